// CKRFActionList: the ordered actions of a button, a module or a hard key,
// with the list's jump target. Shared by its holders and counted by use.
//
// Lists read from one record of the file share their actions (each list
// stays a list of its own, with its own id and record in the XML): the
// actions are a body that the lists hold together and that none of them
// changes; a list that is changed first takes a copy of its own.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "translator/config/krf_actions.h"
#include "translator/config/krf_arena.h"

class CKRFDoc;

class CKRFActionList : public KRFArenaRecord {
public:
    static constexpr int kMaxActions = 255; // the cursor's range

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
    int Count() const { return static_cast<int>(Actions().size()); }
    CKRFAction* At(int i) const;

    bool IsUsed() const { return !Actions().empty() || m_jumpTarget.IsSet(); }
    bool IsLast(const CKRFAction* action) const;

    KRFJumpTarget JumpTarget() const { return m_jumpTarget; }
    void SetJumpTarget(KRFJumpTarget target) { m_jumpTarget = target; }

    // Every jump action whose target is a key of `map` gets the mapped target.
    void RemapJumps(const std::map<KRFJumpTarget, KRFJumpTarget>& map);

    // A new list (use count 0) with copies of the actions that still make
    // sense in `doc`.
    CKRFActionList* CopyFor(const CKRFDoc* doc) const;

    // A new list (use count 0) that holds the same actions as `list`, and
    // its jump target.
    static CKRFActionList* SharingActionsOf(const CKRFActionList& list);
    // True when another list holds the same actions.
    bool SharesActions() const { return m_body && m_body->holders > 1; }

    // The record an XML writing pass made of this list, kept on the list
    // itself (which the writer reads anyway: a table of a hundred thousand
    // lists missed the cache at every look-up). It counts for the pass
    // `pass` only (a number above 0 that no earlier pass had).
    struct WrittenAs {
        uint32_t id = 0;
        uint16_t identity = 0; // the identity's number in the pass
        bool forceSpecific = false;
    };
    std::optional<WrittenAs> WrittenIn(uint32_t pass) const {
        if (pass == 0 || m_writtenPass != pass)
            return std::nullopt;
        return WrittenAs{m_writtenId, m_writtenIdentity, m_writtenForceSpecific};
    }
    void SetWritten(uint32_t pass, WrittenAs as) {
        m_writtenPass = pass;
        m_writtenId = as.id;
        m_writtenIdentity = as.identity;
        m_writtenForceSpecific = as.forceSpecific;
    }

private:
    ~CKRFActionList();

    // The actions, each held through KRFTakeAction, let go of with the last
    // list that holds them.
    struct Body {
        std::vector<CKRFAction*> actions;
        int32_t holders = 1;
        Body() = default;
        Body(const Body&) = delete;
        Body& operator=(const Body&) = delete;
        ~Body();
    };
    static const std::vector<CKRFAction*>& NoActions();
    const std::vector<CKRFAction*>& Actions() const {
        return m_body ? m_body->actions : NoActions();
    }
    // The body, made or copied so that this list alone holds it.
    std::vector<CKRFAction*>& OwnActions();

    // A load makes a list for each button: the fields are packed.
    KRFLazyId m_id;
    int32_t m_useCount = 0;
    uint8_t m_cursor = 0; // at most the 255 actions
    bool m_writtenForceSpecific = false;
    uint16_t m_writtenIdentity = 0;
    uint32_t m_writtenId = 0;
    uint32_t m_writtenPass = 0;
    Body* m_body = nullptr; // counted by its holders (one pointer, not two)
    KRFJumpTarget m_jumpTarget;
};

// Holders of a shared list: `slot` takes `list` (a use) and lets go of the
// list it held.
void KRFHoldList(CKRFActionList*& slot, CKRFActionList* list);
