// Hard and firm keys of a device, each with the action list the remote runs
// when the key is pressed on that device, and the owning key array.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/model/action.h"
#include "editor/model/links.h"
#include "editor/model/values.h"

class IModelOwner;
class CFolder;
class CFolderDevice;
class CHardkeySet;

class CHardkey {
public:
    CHardkey();
    virtual ~CHardkey(); // forgets the aliases naming it, then deletes its actions
    CHardkey(const CHardkey&) = delete;
    CHardkey& operator=(const CHardkey&) = delete;

    int GetHardkeyType() const { return m_type; }
    // Accepts HARDKEY_HARD (0) and HARDKEY_FIRM (1).
    bool SetHardkeyType(int type);
    int GetHardkeyID() const { return m_id; }
    void SetHardkeyID(int id) { m_id = id; }
    std::string GetHardkeyName() const { return m_name; }
    void SetHardkeyName(const std::string& name) { m_name = name; }
    std::string GetHardkeyLabel() const { return m_label; }
    void SetHardkeyLabel(const std::string& label) { m_label = label; }
    int GetGID() const { return m_gid; }
    void SetGID(int gid) { m_gid = gid; }
    CFunctionID GetFunctionID() const { return m_functionID; }
    void SetFunctionID(const CFunctionID& id) { m_functionID = id; }
    IModelOwner* GetDocument() const { return m_document; }
    // Also gives every action of the key the document.
    void SetDocument(IModelOwner* document);

    bool IsProgrammable() const { return m_programmable; }
    void SetProgramable(bool programmable) { m_programmable = programmable; }

    int GetNrOfActions() const { return m_actions.GetNrOfActions(); }
    CAction* GetAction(int index) const { return m_actions.GetAction(index); }
    // Gives the action the key's document, appends it and returns its index;
    // -1 for null.
    int AddAction(std::unique_ptr<CAction> action);
    // Exchange semantics of CActionSet::SetAction.
    bool SetAction(int index, std::unique_ptr<CAction>& action);
    std::unique_ptr<CAction> SetActionToNULL(int index) { return m_actions.SetActionToNULL(index); }
    // Deletes the action and closes the gap; false out of range.
    bool RemoveAction(int index);
    void RemoveAllActions();
    CActionSet& GetActionSet() { return m_actions; }
    const CActionSet& GetActionSet() const { return m_actions; }

    int IncreaseLink() { return ++m_linkCount; }
    int DecreaseLink() { return --m_linkCount; }
    int IsLinked() const { return m_linkCount; }

    // Keeps the function ID when some action is a database IR code (action
    // type 0, IR code type 0); otherwise sets it to -1.
    void CheckFunctionID();

    // Removes, from the live configuration of the key's document, every alias
    // that names this key, before the key's device goes away. The aliases are
    // matched by the key itself, so one whose stored device is stale is still
    // found. With `removed` the aliases are handed over instead of deleted.
    void ClearLinks(CFolderDevice* device, CRemovedAliases* removed = nullptr);

    // The aliases that name this key (back-references).
    CAliasLinkList& GetAliasLinks() { return m_aliasLinks; }
    // The set holding this key, null while none does. Kept by CHardkeySet.
    CHardkeySet* GetHolderSet() const { return m_holder; }

private:
    friend class CHardkeySet;
    CAliasLinkList m_aliasLinks;
    int m_type = -1;
    int m_id = 0;
    std::string m_name;
    std::string m_label;
    CActionSet m_actions;
    CFunctionID m_functionID;
    IModelOwner* m_document = nullptr;
    int m_gid = -1;
    int m_linkCount = 0;
    bool m_programmable = false;
    CHardkeySet* m_holder = nullptr;
};

// Owns its keys, in order.
class CHardkeySet {
public:
    explicit CHardkeySet(CFolder* ownerFolder = nullptr) : m_ownerFolder(ownerFolder) {}
    ~CHardkeySet();
    CHardkeySet(const CHardkeySet&) = delete;
    CHardkeySet& operator=(const CHardkeySet&) = delete;

    int GetNrOfHardkeys() const { return static_cast<int>(m_keys.size()); }
    CHardkey* GetHardkey(int index) const;
    // Takes ownership and returns the index; -1 for null.
    int AddHardkey(std::unique_ptr<CHardkey> hardkey);
    // Exchanges: for a non-null key and an index inside the array the set
    // takes it and `hardkey` receives the previous key; else false, unchanged.
    bool SetHardkey(int index, std::unique_ptr<CHardkey>& hardkey);
    // Removes the slot and hands the key back; null out of range.
    std::unique_ptr<CHardkey> DetachHardkey(int index);
    void RemoveAllHardkeys();
    int FindHardkey(const CHardkey* hardkey) const;

    CFolder* GetOwnerFolder() const { return m_ownerFolder; }

private:
    std::vector<std::unique_ptr<CHardkey>> m_keys;
    CFolder* m_ownerFolder;
};
