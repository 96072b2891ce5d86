// Action lists: what the remote runs, step by step, when a button or a hard key
// is pressed or a device is selected. CAction is one step; its kinds send an IR
// code, jump or link elsewhere (alias), beep or wait. CActionSet owns a list.
//
// The kinds' constructors leave the action type at -1: the creator sets the
// type that matches the class. Readers of action lists dispatch on the type
// code but downcast with a check (izav::AsAlias ...), skipping a mismatch.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/model/links.h"
#include "editor/model/model_codes.h"
#include "editor/model/values.h"

class IModelOwner;
class CActionSet;
class CFolderDevice;
class CFolderPage;
class CHardkey;
class CWidgetButton;

class CAction {
public:
    CAction();
    virtual ~CAction();
    CAction(const CAction&) = delete;
    CAction& operator=(const CAction&) = delete;

    int GetActionType() const { return m_actionType; }
    // Accepts ACTION_IRCODE..ACTION_DELAY; a refused code keeps the old one.
    bool SetActionType(int type);
    IModelOwner* GetDocument() const { return m_document; }
    void SetDocument(IModelOwner* document);

    // The set that holds this action, null while it is held by none. Kept by
    // CActionSet; never stale.
    CActionSet* GetHolderSet() const { return m_holder; }

private:
    friend class CActionSet;
    int m_actionType = -1;
    IModelOwner* m_document = nullptr;
    CActionSet* m_holder = nullptr;
};

// A jump to a page, or a link to a button or a hard key. The targets are not
// owned. Each target field is registered in its target's back-reference list,
// so a dying target clears the field and a dying alias unregisters itself.
class CActionAlias : public CAction {
public:
    CActionAlias();
    ~CActionAlias() override; // runs ClearLinks, then unregisters

    int GetAliasType() const { return m_aliasType; }
    // Accepts ALIAS_JUMP..ALIAS_HARDKEY.
    bool SetAliasType(int type);

    // A null target is ignored and the old one kept.
    void SetFolderPage(CFolderPage* page);
    void SetFolderDevice(CFolderDevice* device);
    void SetHardkey(CHardkey* hardkey);
    void SetWidgetButton(CWidgetButton* button);
    CFolderPage* GetFolderPage() const { return m_page; }
    CFolderDevice* GetFolderDevice() const { return m_device; }
    CHardkey* GetHardkey() const { return m_hardkey; }
    CWidgetButton* GetWidgetButton() const { return m_button; }

    // Hard key ID of a hard-key alias read before the keys exist (import).
    void SetHardkeyID(int id) { m_pendingHardkeyID = id; }
    int GetHardkeyID() const { return m_pendingHardkeyID; }

    // True when every target the alias type needs is set: only such an
    // alias counts on its targets (readers raise, ClearLinks lowers).
    bool IsComplete() const;

    // Lowers the link counts of the targets by the alias type's rule: nothing
    // without a document, or when a target the type needs is not set (or is
    // gone). The destructor calls it.
    void ClearLinks();

    // Called by a dying target through its back-reference list: clears the
    // field that named it; a counted alias (with a document and every target
    // its type needs) losing one of those targets first lowers the counts of
    // its other targets, since it can never lower them later.
    void ForgetTarget(const CAliasLinkNode* node);

    // True when the alias's target fields name `target` (any role).
    bool Names(const void* target) const;

private:
    // Lowers the counts of the targets the type needs, all set, except the
    // one behind `except`.
    void LowerCounts(const CAliasLinkNode* except);
    // True when the alias type counts on the target behind `node`.
    bool CountsOn(const CAliasLinkNode* node) const;

    int m_aliasType = -1;
    CFolderPage* m_page = nullptr;
    CFolderDevice* m_device = nullptr;
    CHardkey* m_hardkey = nullptr;
    CWidgetButton* m_button = nullptr;
    int m_pendingHardkeyID = -1;
    CAliasLinkNode m_pageNode{this};
    CAliasLinkNode m_deviceNode{this};
    CAliasLinkNode m_hardkeyNode{this};
    CAliasLinkNode m_buttonNode{this};
};

// A tone. Duration in tenths of a second as a float.
class CActionBeep : public CAction {
public:
    CActionBeep() = default;
    // Copies frequency, duration and volume only (not the type or document).
    CActionBeep(const CActionBeep& other);
    CActionBeep& operator=(const CActionBeep& other);

    int GetFrequency() const { return m_frequency; }
    void SetFrequency(int hertz) { m_frequency = hertz; }
    float GetDuration() const { return m_duration; }
    // Integer tenths (readers, clipboard, history) and float tenths (the beep
    // dialog); the double overload exists so a double literal is not ambiguous.
    void SetDuration(int tenths) { m_duration = static_cast<float>(tenths); }
    void SetDuration(float tenths) { m_duration = tenths; }
    void SetDuration(double tenths) { m_duration = static_cast<float>(tenths); }
    float GetVolume() const { return m_volume; }
    void SetVolume(float volume) { m_volume = volume; }

private:
    int m_frequency = 0;
    float m_duration = 0.0f;
    float m_volume = 0.0f;
};

// A pause, in seconds.
class CActionDelay : public CAction {
public:
    float GetDelay() const { return m_delay; }
    void SetDelay(float seconds) { m_delay = seconds; }

private:
    float m_delay = 0.0f;
};

class CActionIRCode : public CAction {
public:
    CActionIRCode() = default;
    // Copies the IR code type, duration, duration type, code, extended data,
    // function ID and name; the copy's action type is -1 and it has no document.
    CActionIRCode(const CActionIRCode& other);

    int GetIRCodeType() const { return m_irCodeType; }
    // Accepts IRCODE_NORMAL..IRCODE_OTHER.
    bool SetIRCodeType(int type);
    int GetDurationType() const { return m_durationType; }
    // Accepts 0 or 1.
    bool SetDurationType(int type);
    int GetDuration() const { return m_duration; }
    // A negative value is stored as 0.
    void SetDuraration(int value);
    CCode GetCode() const { return m_code; }
    void SetCode(const CCode& code) { m_code = code; }
    CExtendedData GetExtendedData() const { return m_extendedData; }
    void SetExtendedData(const CExtendedData& data) { m_extendedData = data; }
    CFunctionID GetFunctionID() const { return m_functionID; }
    void SetFunctionID(const CFunctionID& id) { m_functionID = id; }
    void SetIRCodeName(const std::string& name) { m_name = name; }
    std::string GetIRCodeName() const { return m_name; }

private:
    int m_irCodeType = -1;
    int m_duration = 0;
    int m_durationType = 0;
    CCode m_code;
    CExtendedData m_extendedData;
    CFunctionID m_functionID;
    std::string m_name;
};

// A non-owning snapshot of an action list (what the sharing copies of the
// original design were for). Holding it never deletes anything.
using CActionRefs = std::vector<CAction*>;

// An owned, ordered action list. Slots may be empty after SetActionToNULL;
// every walk skips them.
class CActionSet {
public:
    enum class OwnerKind { None, Button, Hardkey, Device };

    CActionSet() = default;
    ~CActionSet();
    CActionSet(const CActionSet&) = delete; // owning: copy with CloneActions
    CActionSet& operator=(const CActionSet&) = delete;

    int GetNrOfActions() const { return static_cast<int>(m_actions.size()); }
    // Null outside 0..count-1 and for an empty slot.
    CAction* GetAction(int index) const;
    // Takes ownership and returns the index; -1 for null.
    int AddAction(std::unique_ptr<CAction> action);
    // Exchanges: for a non-null `action` and an index inside the list the set
    // takes it and `action` receives the previous occupant (possibly null);
    // otherwise false and `action` is left as it was.
    bool SetAction(int index, std::unique_ptr<CAction>& action);
    // Empties the slot and hands its action back; null out of range.
    std::unique_ptr<CAction> SetActionToNULL(int index);
    // Deletes the action and closes the gap; false out of range.
    bool RemoveAction(int index);
    // Deletes every action and empties the set.
    void RemoveAllActions();
    // Removes the slot and hands its action back; null out of range.
    std::unique_ptr<CAction> DetachAction(int index);
    // Inserts at the index (at or past the end: appended); false for null or
    // a negative index.
    bool InsertAction(int index, std::unique_ptr<CAction> action);
    // Index of the slot holding `action`, -1 when none.
    int FindAction(const CAction* action) const;

    // Exchanges the whole contents of two sets (the sound form of the sharing
    // CopyActions/operator=: no action is ever held twice).
    void SwapActions(CActionSet& other);
    // Non-owning snapshot of the current order.
    CActionRefs CopyActions() const;

    // Who holds this set; set once by the owner's constructor.
    OwnerKind GetOwnerKind() const { return m_ownerKind; }
    CWidgetButton* GetOwnerButton() const { return m_ownerButton; }
    CHardkey* GetOwnerHardkey() const { return m_ownerHardkey; }
    CFolderDevice* GetOwnerDevice() const { return m_ownerDevice; }
    void SetOwner(CWidgetButton* button);
    void SetOwner(CHardkey* hardkey);
    void SetOwner(CFolderDevice* device);

private:
    void Hold(CAction* action);
    void Release(CAction* action);

    std::vector<std::unique_ptr<CAction>> m_actions;
    OwnerKind m_ownerKind = OwnerKind::None;
    CWidgetButton* m_ownerButton = nullptr;
    CHardkey* m_ownerHardkey = nullptr;
    CFolderDevice* m_ownerDevice = nullptr;
};

// An alias a removal walk took out of an action list: the object that holds
// the list (a CWidgetButton, CHardkey or CFolderDevice, by `ownerKind`), the
// alias's place in it, and the alias itself, counted nowhere and without a
// document. The owner is not owned.
struct CRemovedAlias {
    CActionSet::OwnerKind ownerKind = CActionSet::OwnerKind::None;
    void* owner = nullptr;
    int index = -1;
    std::unique_ptr<CAction> alias;
};

namespace izav {

// Checked downcasts by type code and class; null (with a level-0 trace when
// the code and the class disagree) for anything else.
CActionAlias* AsAlias(CAction* action);
CActionIRCode* AsIRCode(CAction* action);
CActionBeep* AsBeep(CAction* action);
CActionDelay* AsDelay(CAction* action);
const CActionIRCode* AsIRCode(const CAction* action);

// A deep copy of one action of any kind, type code included, with no document
// and (for an alias) the same targets, not counted on them.
std::unique_ptr<CAction> CloneAction(const CAction& action);

// True when some action of the set is an IR code action (type 0) with IR code
// type 0: the rule by which buttons and hard keys keep their function ID.
bool HasDatabaseIRCode(const CActionSet& actions);

} // namespace izav
