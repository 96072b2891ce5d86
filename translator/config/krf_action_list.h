// CKRFActionList: the ordered actions of a button, a module or a hard key,
// with the list's jump target. Shared by its holders and counted by use.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "translator/config/krf_actions.h"

class CKRFDoc;

class CKRFActionList {
public:
    static constexpr int kMaxActions = 255;

    CKRFActionList() = default;
    CKRFActionList(const CKRFActionList&) = delete;
    CKRFActionList& operator=(const CKRFActionList&) = delete;

    void AddUse() { ++m_useCount; }
    // Loses a use; deletes the list when none is left.
    void Release();
    int32_t UseCount() const { return m_useCount; }
    uint32_t Id() { return m_id.Get(); }
    bool HasId() const { return m_id.IsGiven(); }

    // Puts `action` in front of `before` when that is in the list, else at
    // the end, and takes it (KRFTakeAction). Refuses NULL and a list that
    // already holds 255 actions; the caller then keeps the action.
    bool Add(CKRFAction* action, CKRFAction* before = nullptr);
    // As Add; a refused action is deleted (it must not be a shared IR code).
    bool Add(std::unique_ptr<CKRFAction> action, CKRFAction* before = nullptr);

    CKRFAction* Begin();
    CKRFAction* Next();
    int Count() const { return static_cast<int>(m_actions.size()); }
    CKRFAction* At(int i) const;

    bool IsUsed() const { return !m_actions.empty() || m_jumpTarget.IsSet(); }
    bool IsLast(const CKRFAction* action) const;

    KRFJumpTarget JumpTarget() const { return m_jumpTarget; }
    void SetJumpTarget(KRFJumpTarget target) { m_jumpTarget = target; }

    // Every jump action whose target is a key of `map` gets the mapped target.
    void RemapJumps(const std::map<KRFJumpTarget, KRFJumpTarget>& map);

    // A new list (use count 0) with copies of the actions that still make
    // sense in `doc`.
    CKRFActionList* CopyFor(const CKRFDoc* doc) const;

private:
    ~CKRFActionList();

    KRFLazyId m_id;
    int32_t m_useCount = 0;
    std::vector<CKRFAction*> m_actions; // held through KRFTakeAction
    size_t m_cursor = 0;
    KRFJumpTarget m_jumpTarget;
};

// Holders of a shared list: `slot` takes `list` (a use) and lets go of the
// list it held.
void KRFHoldList(CKRFActionList*& slot, CKRFActionList* list);
