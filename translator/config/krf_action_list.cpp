/*
 * Keeps the ordered actions of a list in a counted body that several lists can hold at once.
 * Reading goes straight to the body, while each change first goes through OwnActions, which gives
 * the list a body of its own. Two counts work side by side: the use count decides when a list is
 * deleted, the holders count when its body is. Copying for a document instead makes a new list
 * with clones of the actions that still have a valid target there.
 */
#include "translator/config/krf_action_list.h"

#include <algorithm>

#include "translator/config/krf_doc.h"
#include "translator/config/krf_module.h"
#include "translator/config/krf_widgets.h"

namespace {
// A template because Body is a private type that a free function cannot name. The caller's pointer
// is cleared in every case, whether or not this was the last holder.
template <class Body> void DropBody(Body*& body) {
    if (body && --body->holders == 0)
        delete body;
    body = nullptr;
}
} // namespace

CKRFActionList::~CKRFActionList() {
    DropBody(m_body);
}

// Gives back what Add and OwnActions took with KRFTakeAction, one drop for each entry.
CKRFActionList::Body::~Body() {
    for (CKRFAction* a : actions)
        KRFDropAction(a);
}

// Lets Actions() return a reference even when the list has no body yet, so that reading an empty
// list allocates nothing.
const std::vector<CKRFAction*>& CKRFActionList::NoActions() {
    static const std::vector<CKRFAction*> none;
    return none;
}

// After a copy, the actions other than IR codes have new addresses, so pointers and positions
// taken from the shared body no longer fit this list.
std::vector<CKRFAction*>& CKRFActionList::OwnActions() {
    if (!m_body) {
        m_body = new Body();
    } else if (m_body->holders > 1) {
        // Copy on write: IR codes are shared anyway, the others are copied.
        auto own = std::make_unique<Body>();
        own->actions.reserve(m_body->actions.size());
        for (CKRFAction* a : m_body->actions) {
            if (a->Type() == ACTION_IRCODE) {
                KRFTakeAction(a);
                own->actions.push_back(a);
            } else {
                own->actions.push_back(a->Clone().release());
            }
        }
        // Only lowers the count, since other lists still hold the old body: 3 holders become 2.
        // The copy starts with 1.
        DropBody(m_body);
        m_body = own.release();
    }
    return m_body->actions;
}

CKRFActionList* CKRFActionList::SharingActionsOf(const CKRFActionList& list) {
    auto* copy = new CKRFActionList();
    copy->m_body = list.m_body;
    if (copy->m_body)
        ++copy->m_body->holders;
    copy->m_jumpTarget = list.m_jumpTarget;
    return copy;
}

// A new list starts at 0, so a Release without an AddUse deletes it too.
void CKRFActionList::Release() {
    if (--m_useCount < 1)
        delete this;
}

// The new use is added before the old one is let go: if slot already holds this list with a count
// of 1, the other order would delete it first.
void KRFHoldList(CKRFActionList*& slot, CKRFActionList* list) {
    if (list)
        list->AddUse();
    if (slot)
        slot->Release();
    slot = list;
}

bool CKRFActionList::Add(CKRFAction* action, CKRFAction* before) {
    // The cursor is 8 bits wide. With 255 actions it stops at 255, but with 256 it would wrap to 0
    // and a walk by Next would not end.
    if (!action || Count() >= kMaxActions)
        return false;
    // `before` is one of the shared actions: its place is found first.
    const auto place =
        before ? std::find(Actions().begin(), Actions().end(), before) - Actions().begin()
               : Count();
    // The place is kept as a number because this call may replace the body. An unknown `before`
    // gives Count(), which appends.
    std::vector<CKRFAction*>& actions = OwnActions();
    KRFTakeAction(action);
    actions.insert(actions.begin() + place, action);
    return true;
}

bool CKRFActionList::Add(std::unique_ptr<CKRFAction> action, CKRFAction* before) {
    if (!Add(action.get(), before))
        return false;
    action.release();
    return true;
}

// The list has a single cursor, so a second walk started inside the first one resets it.
CKRFAction* CKRFActionList::Begin() {
    m_cursor = 0;
    return Next();
}

CKRFAction* CKRFActionList::Next() {
    return m_cursor < Actions().size() ? Actions()[m_cursor++] : nullptr;
}

CKRFAction* CKRFActionList::At(int i) const {
    return i >= 0 && i < Count() ? Actions()[static_cast<size_t>(i)] : nullptr;
}

bool CKRFActionList::IsLast(const CKRFAction* action) const {
    return action && !Actions().empty() && Actions().back() == action;
}

void CKRFActionList::RemapJumps(const std::map<KRFJumpTarget, KRFJumpTarget>& map) {
    // Looks before it copies: a list without a jump goes on sharing its body.
    const bool anyJump = std::any_of(Actions().begin(), Actions().end(),
                                     [](const CKRFAction* a) { return a->Type() == ACTION_JUMP; });
    if (!anyJump)
        return;
    for (CKRFAction* a : OwnActions()) {
        if (a->Type() != ACTION_JUMP)
            continue;
        auto* jump = static_cast<CKRFActionJump*>(a);
        // Each target is looked up once. With A to B and B to C in the map, a jump to A ends at B,
        // not at C.
        const auto it = map.find(jump->Target());
        if (it != map.end())
            jump->SetTarget(it->second);
    }
}

namespace {

// A button alias survives a copy only when its target is still in the
// document on a page of a module that is neither a template nor the home
// module that the home-page rule replaces.
bool KeepButtonAlias(const CKRFActionAlias& alias, const CKRFDoc& doc, const CKRFModule* home) {
    if (!alias.TargetButton() || !doc.ContainsWidget(alias.TargetButton()))
        return false;
    const CKRFPanel* page = alias.TargetPage();
    const CKRFModule* module = page ? page->Module() : nullptr;
    if (!module || module->IsTemplate())
        return false;
    return !(module == home && doc.HomePageRuleApplies());
}

bool KeepModuleAlias(const CKRFActionAlias& alias, const CKRFDoc& doc) {
    const CKRFModule* module = alias.TargetModule();
    return module && doc.ContainsModule(module) && !module->IsTemplate();
}

} // namespace

// Without a document the result is an empty list that has no jump target either.
CKRFActionList* CKRFActionList::CopyFor(const CKRFDoc* doc) const {
    auto* copy = new CKRFActionList();
    if (!doc)
        return copy;
    const CKRFModule* home = doc->FirstModule(0);
    for (const CKRFAction* a : Actions()) {
        bool keep = false;
        switch (a->Type()) {
        case ACTION_IRCODE:
        case ACTION_DELAY:
        case ACTION_TIMER:
        case ACTION_BEEP:
        case ACTION_JUMP:
            keep = true;
            break;
        case ACTION_BUTTONALIAS:
            keep = KeepButtonAlias(static_cast<const CKRFActionAlias&>(*a), *doc, home);
            break;
        case ACTION_KEYALIAS:
        case ACTION_DEVICEALIAS:
            keep = KeepModuleAlias(static_cast<const CKRFActionAlias&>(*a), *doc);
            break;
        default:
            break;
        }
        if (keep)
            copy->Add(a->Clone());
    }
    // Room is judged by the copy: if one of 255 actions was left out, the jump still fits as the
    // 255th.
    if (TranslateApp().IsOlderFamily()) {
        // The older models keep their page jump as the list's last action;
        // in a full list it finds no room and is dropped.
        if (m_jumpTarget.IsSet())
            copy->Add(std::make_unique<CKRFActionJump>(m_jumpTarget));
    } else {
        copy->m_jumpTarget = m_jumpTarget;
    }
    return copy;
}
