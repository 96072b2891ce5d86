/*
 * Implements the steps of an action list, the set that owns them, and the helpers that downcast
 * and clone them. An alias points at its targets and is also linked into their back-reference
 * lists, so either side may die first: a dying alias lowers its targets' counts through
 * ClearLinks, and a dying target calls ForgetTarget. Both end in LowerCounts, which acts only for
 * an alias with a document and a complete set of targets. CActionSet keeps each action's holder
 * pointer in step through Hold and Release as actions enter, leave or change sets.
 */
#include "editor/model/action.h"

#include <utility>

#include "editor/model/folder.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/hardkey.h"
#include "editor/model/owned_index.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"

// ---- CAction ----

CAction::CAction() {
    IZAV_TRACE_FN("CAction::CAction");
}

CAction::~CAction() = default;

bool CAction::SetActionType(int type) {
    IZAV_TRACE_FN("CAction::SetActionType");
    // The untyped value -1 is refused like other codes outside the range, so an action once typed
    // cannot become untyped again.
    if (type < ACTION_IRCODE || type > ACTION_DELAY)
        return false;
    m_actionType = type;
    return true;
}

// For an alias the document also switches counting on: with one set, ClearLinks and ForgetTarget
// lower the targets' counts. Give an alias a document only together with raising those counts.
void CAction::SetDocument(IModelOwner* document) {
    IZAV_TRACE_FN("CAction::SetDocument");
    m_document = document;
}

// ---- CActionAlias ----

CActionAlias::CActionAlias() {
    IZAV_TRACE_FN("CActionAlias::CActionAlias");
}

CActionAlias::~CActionAlias() {
    IZAV_TRACE_FN("CActionAlias::~CActionAlias");
    ClearLinks();
    // The link nodes unregister from their targets as they are destroyed.
}

// Set the type before the alias is counted. It decides which targets LowerCounts lowers, so a
// later change would lower other targets than were raised.
bool CActionAlias::SetAliasType(int type) {
    IZAV_TRACE_FN("CActionAlias::SetAliasType");
    if (type < ALIAS_JUMP || type > ALIAS_HARDKEY)
        return false;
    m_aliasType = type;
    return true;
}

void CActionAlias::SetFolderPage(CFolderPage* page) {
    IZAV_TRACE_FN("CActionAlias::SetFolderPage");
    if (!page)
        return;
    // Pointer and node are set as a pair: the pointer is what readers use, and the node is how the
    // dying page finds this alias to have the pointer cleared.
    m_page = page;
    m_pageNode.LinkTo(&page->GetAliasLinks());
}

void CActionAlias::SetFolderDevice(CFolderDevice* device) {
    IZAV_TRACE_FN("CActionAlias::SetFolderDevice");
    if (!device)
        return;
    m_device = device;
    m_deviceNode.LinkTo(&device->GetAliasLinks());
}

void CActionAlias::SetHardkey(CHardkey* hardkey) {
    IZAV_TRACE_FN("CActionAlias::SetHardkey");
    if (!hardkey)
        return;
    m_hardkey = hardkey;
    m_hardkeyNode.LinkTo(&hardkey->GetAliasLinks());
}

void CActionAlias::SetWidgetButton(CWidgetButton* button) {
    IZAV_TRACE_FN("CActionAlias::SetWidgetButton");
    if (!button)
        return;
    m_button = button;
    m_buttonNode.LinkTo(&button->GetAliasLinks());
}

// Targets and document stay in place, so a second call lowers the counts again, and the destructor
// makes one. After a call by hand, take the document away before the alias dies.
void CActionAlias::ClearLinks() {
    IZAV_TRACE_FN("CActionAlias::ClearLinks");
    LowerCounts(nullptr);
}

// Must name the same targets as CountsOn. A button alias with a page and a device but no button is
// incomplete, so it counts on neither of the two it has.
bool CActionAlias::IsComplete() const {
    switch (m_aliasType) {
    case ALIAS_JUMP:
        return m_page && m_device;
    case ALIAS_BUTTON:
        return m_page && m_device && m_button;
    case ALIAS_HARDKEY:
        return m_device && m_hardkey;
    default:
        return false;
    }
}

void CActionAlias::LowerCounts(const CAliasLinkNode* except) {
    // Copies held by the clipboard or the history have no document and were
    // never counted; an alias missing a target its type needs counts nowhere.
    if (!GetDocument() || !IsComplete())
        return;
    // CountsOn is tested before `target` is used, and IsComplete has already found each target it
    // admits, so a null field is never dereferenced. A target left from another type is skipped.
    const auto lower = [this, except](auto* target, const CAliasLinkNode& node) {
        if (&node != except && CountsOn(&node))
            target->DecreaseLink();
    };
    lower(m_device, m_deviceNode);
    lower(m_page, m_pageNode);
    lower(m_button, m_buttonNode);
    lower(m_hardkey, m_hardkeyNode);
}

void CActionAlias::ForgetTarget(const CAliasLinkNode* node) {
    IZAV_TRACE_FN("CActionAlias::ForgetTarget");
    // A counted alias loses a target it needs: it stops counting on the other
    // ones now, since it can never lower them later. Every target still named
    // here has not begun its destruction (each forgets its aliases first).
    // A target its type does not count on (left from an earlier type) changes
    // nothing: the alias still counts, and lowers, its own targets later.
    if (CountsOn(node))
        LowerCounts(node);
    // The field is cleared only after the counts are lowered, because LowerCounts needs the alias
    // still complete. When the button of a button alias dies, the page and the device are lowered
    // here; the alias is then incomplete, so its own destructor lowers nothing and no count falls
    // twice.
    if (node == &m_pageNode)
        m_page = nullptr;
    else if (node == &m_deviceNode)
        m_device = nullptr;
    else if (node == &m_hardkeyNode)
        m_hardkey = nullptr;
    else if (node == &m_buttonNode)
        m_button = nullptr;
}

// Compares node addresses, so the answer depends on the role a target plays and not on which
// object is set there.
bool CActionAlias::CountsOn(const CAliasLinkNode* node) const {
    switch (m_aliasType) {
    case ALIAS_JUMP:
        return node == &m_deviceNode || node == &m_pageNode;
    case ALIAS_BUTTON:
        return node == &m_deviceNode || node == &m_pageNode || node == &m_buttonNode;
    case ALIAS_HARDKEY:
        return node == &m_deviceNode || node == &m_hardkeyNode;
    default:
        return false;
    }
}

// Null is refused first, since it would match a field that is not set. Addresses are compared as
// plain pointers, so pass a pointer of the target's own class, not of a base that may sit at
// another address.
bool CActionAlias::Names(const void* target) const {
    if (!target)
        return false;
    return target == static_cast<const void*>(m_page) ||
           target == static_cast<const void*>(m_device) ||
           target == static_cast<const void*>(m_hardkey) ||
           target == static_cast<const void*>(m_button);
}

// ---- CActionBeep ----

CActionBeep::CActionBeep(const CActionBeep& other)
    : CAction(), m_frequency(other.m_frequency), m_duration(other.m_duration),
      m_volume(other.m_volume) {}

// The type, document and holder of the assigned beep stay as they were, so a beep inside a set can
// be overwritten in place.
CActionBeep& CActionBeep::operator=(const CActionBeep& other) {
    IZAV_TRACE_FN("CActionBeep::operator =");
    m_frequency = other.m_frequency;
    m_duration = other.m_duration;
    m_volume = other.m_volume;
    return *this;
}

// ---- CActionIRCode ----

CActionIRCode::CActionIRCode(const CActionIRCode& other)
    : CAction(), m_irCodeType(other.m_irCodeType), m_duration(other.m_duration),
      m_durationType(other.m_durationType), m_code(other.m_code),
      m_extendedData(other.m_extendedData), m_functionID(other.m_functionID), m_name(other.m_name) {
    IZAV_TRACE_FN("CActionIRCode::CActionIRCode");
}

bool CActionIRCode::SetIRCodeType(int type) {
    IZAV_TRACE_FN("CActionIRCode::SetIRCodeType");
    if (type < IRCODE_NORMAL || type > IRCODE_OTHER)
        return false;
    m_irCodeType = type;
    return true;
}

bool CActionIRCode::SetDurationType(int type) {
    IZAV_TRACE_FN("CActionIRCode::SetDurationType");
    if (type != 0 && type != 1)
        return false;
    m_durationType = type;
    return true;
}

void CActionIRCode::SetDuraration(int value) {
    IZAV_TRACE_FN("CActionIRCode::SetDuraration");
    m_duration = value < 0 ? 0 : value;
}

// ---- CActionSet ----

CActionSet::~CActionSet() {
    // Left to the vector's own destructor, the actions would die still pointing at this set as
    // their holder.
    RemoveAllActions();
}

CAction* CActionSet::GetAction(int index) const {
    if (index < 0 || index >= GetNrOfActions())
        return nullptr;
    return m_actions[static_cast<size_t>(index)].get();
}

void CActionSet::Hold(CAction* action) {
    if (action)
        action->m_holder = this;
}

void CActionSet::Release(CAction* action) {
    // An action that another set holds by now keeps that holder.
    if (action && action->m_holder == this)
        action->m_holder = nullptr;
}

int CActionSet::AddAction(std::unique_ptr<CAction> action) {
    IZAV_TRACE_FN("CActionSet::AddAction");
    if (!action)
        return -1;
    // Comes before the move, which leaves `action` empty.
    Hold(action.get());
    m_actions.push_back(std::move(action));
    return GetNrOfActions() - 1;
}

bool CActionSet::SetAction(int index, std::unique_ptr<CAction>& action) {
    IZAV_TRACE_FN("CActionSet::SetAction");
    if (!action || index < 0 || index >= GetNrOfActions())
        return false;
    auto& slot = m_actions[static_cast<size_t>(index)];
    // Both holder changes come before the swap; after it the two names have traded actions, and
    // Hold would mark the one that left.
    Release(slot.get());
    Hold(action.get());
    std::swap(slot, action);
    return true;
}

std::unique_ptr<CAction> CActionSet::SetActionToNULL(int index) {
    IZAV_TRACE_FN("CActionSet::SetActionToNULL");
    if (index < 0 || index >= GetNrOfActions())
        return nullptr;
    // The slot stays, holding null, so later indexes do not shift: emptying index 1 of three
    // actions still leaves a count of 3.
    auto taken = std::move(m_actions[static_cast<size_t>(index)]);
    Release(taken.get());
    return taken;
}

bool CActionSet::RemoveAction(int index) {
    IZAV_TRACE_FN("CActionSet::RemoveAction");
    if (index < 0 || index >= GetNrOfActions())
        return false;
    // The action leaves the list and loses its holder before it is deleted, so its destructor
    // finds a set that no longer contains it.
    DetachAction(index).reset();
    return true;
}

void CActionSet::RemoveAllActions() {
    IZAV_TRACE_FN("CActionSet::RemoveAllActions");
    // Take the list first: an action's destructor may look at this set.
    auto actions = std::move(m_actions);
    m_actions.clear();
    for (auto& action : actions) {
        Release(action.get());
        action.reset();
    }
}

std::unique_ptr<CAction> CActionSet::DetachAction(int index) {
    IZAV_TRACE_FN("CActionSet::DetachAction");
    if (index < 0 || index >= GetNrOfActions())
        return nullptr;
    auto it = m_actions.begin() + index;
    auto taken = std::move(*it);
    // Unlike SetActionToNULL this closes the gap: taking index 1 of three leaves a count of 2,
    // with the former index 2 now at 1.
    m_actions.erase(it);
    Release(taken.get());
    return taken;
}

bool CActionSet::InsertAction(int index, std::unique_ptr<CAction> action) {
    IZAV_TRACE_FN("CActionSet::InsertAction");
    if (!action || index < 0)
        return false;
    Hold(action.get());
    // In a list of three, index 1 moves the former 1 and 2 up by one, while index 3 or 10 appends
    // at 3.
    if (index >= GetNrOfActions())
        m_actions.push_back(std::move(action));
    else
        m_actions.insert(m_actions.begin() + index, std::move(action));
    return true;
}

int CActionSet::FindAction(const CAction* action) const {
    return izav::model::IndexOfOwned(m_actions, action);
}

void CActionSet::SwapActions(CActionSet& other) {
    IZAV_TRACE_FN("CActionSet::SwapActions");
    if (&other == this)
        return;
    // Only the lists trade places; each set keeps its owner. The holders still name the former
    // sets after this, so both walks below rewrite them.
    std::swap(m_actions, other.m_actions);
    for (auto& action : m_actions)
        Hold(action.get());
    for (auto& action : other.m_actions)
        other.Hold(action.get());
}

// Empty slots are copied as null, so a snapshot index matches the set's index. The pointers are
// good only until the actions are deleted.
CActionRefs CActionSet::CopyActions() const {
    IZAV_TRACE_FN("CActionSet::CopyActions");
    CActionRefs refs;
    refs.reserve(m_actions.size());
    for (const auto& action : m_actions)
        refs.push_back(action.get());
    return refs;
}

// Writes this kind's pointer and clears none of the others, so readers must choose the pointer by
// the owner kind.
void CActionSet::SetOwner(CWidgetButton* button) {
    m_ownerKind = OwnerKind::Button;
    m_ownerButton = button;
}

void CActionSet::SetOwner(CHardkey* hardkey) {
    m_ownerKind = OwnerKind::Hardkey;
    m_ownerHardkey = hardkey;
}

void CActionSet::SetOwner(CFolderDevice* device) {
    m_ownerKind = OwnerKind::Device;
    m_ownerDevice = device;
}

// ---- helpers ----

namespace izav {

namespace {

// The type code is tested first, so an action of another kind gives null without a trace. A beep
// whose type is still -1 is also null to AsBeep.
template <class T> T* CheckedAs(CAction* action, int type) {
    if (!action || action->GetActionType() != type)
        return nullptr;
    T* typed = dynamic_cast<T*>(action);
    if (!typed)
        IZAV_TRACE(TRACE_ERROR, "ERROR: an action's type code disagrees with its class");
    return typed;
}

} // namespace

CActionAlias* AsAlias(CAction* action) {
    return CheckedAs<CActionAlias>(action, ACTION_ALIAS);
}
CActionIRCode* AsIRCode(CAction* action) {
    return CheckedAs<CActionIRCode>(action, ACTION_IRCODE);
}
CActionBeep* AsBeep(CAction* action) {
    return CheckedAs<CActionBeep>(action, ACTION_BEEP);
}
CActionDelay* AsDelay(CAction* action) {
    return CheckedAs<CActionDelay>(action, ACTION_DELAY);
}

const CActionIRCode* AsIRCode(const CAction* action) {
    // The cast selects the overload above, which only reads the action; the result is const again
    // on return.
    return AsIRCode(const_cast<CAction*>(action));
}

std::unique_ptr<CAction> CloneAction(const CAction& action) {
    IZAV_TRACE_FN("CloneAction");
    std::unique_ptr<CAction> copy;
    // The branches go by class and not by type code, so an action whose code disagrees with its
    // class still has its real data copied.
    if (const auto* alias = dynamic_cast<const CActionAlias*>(&action)) {
        auto a = std::make_unique<CActionAlias>();
        a->SetAliasType(alias->GetAliasType());
        // The setters ignore null, so targets the source lacks stay unset. The copy is linked to
        // the others and hears of their death, but without a document it lowers no counts.
        a->SetFolderPage(alias->GetFolderPage());
        a->SetFolderDevice(alias->GetFolderDevice());
        a->SetHardkey(alias->GetHardkey());
        a->SetWidgetButton(alias->GetWidgetButton());
        a->SetHardkeyID(alias->GetHardkeyID());
        copy = std::move(a);
    } else if (const auto* beep = dynamic_cast<const CActionBeep*>(&action)) {
        copy = std::make_unique<CActionBeep>(*beep);
    } else if (const auto* delay = dynamic_cast<const CActionDelay*>(&action)) {
        auto d = std::make_unique<CActionDelay>();
        d->SetDelay(delay->GetDelay());
        copy = std::move(d);
    } else if (const auto* ir = dynamic_cast<const CActionIRCode*>(&action)) {
        copy = std::make_unique<CActionIRCode>(*ir);
    } else {
        // A class not tested above becomes a plain action that carries over only the type code.
        copy = std::make_unique<CAction>();
    }
    // Needed because the new object starts at -1. A source still at -1 is refused here, which
    // leaves the copy at -1 as well.
    copy->SetActionType(action.GetActionType());
    return copy;
}

bool HasDatabaseIRCode(const CActionSet& actions) {
    for (int i = 0; i < actions.GetNrOfActions(); ++i) {
        // Empty slots and other kinds come back null and are passed over, so an empty set answers
        // false.
        const CActionIRCode* ir = AsIRCode(actions.GetAction(i));
        if (ir && ir->GetIRCodeType() == IRCODE_NORMAL)
            return true;
    }
    return false;
}

} // namespace izav
