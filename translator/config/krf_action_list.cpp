#include "translator/config/krf_action_list.h"

#include <algorithm>

#include "translator/config/krf_doc.h"
#include "translator/config/krf_module.h"
#include "translator/config/krf_widgets.h"

CKRFActionList::~CKRFActionList() {
    for (CKRFAction* a : m_actions)
        KRFDropAction(a);
}

void CKRFActionList::Release() {
    if (--m_useCount < 1)
        delete this;
}

void KRFHoldList(CKRFActionList*& slot, CKRFActionList* list) {
    if (list)
        list->AddUse();
    if (slot)
        slot->Release();
    slot = list;
}

bool CKRFActionList::Add(CKRFAction* action, CKRFAction* before) {
    if (!action || static_cast<int>(m_actions.size()) >= kMaxActions)
        return false;
    auto at = m_actions.end();
    if (before)
        at = std::find(m_actions.begin(), m_actions.end(), before);
    KRFTakeAction(action);
    m_actions.insert(at, action);
    return true;
}

bool CKRFActionList::Add(std::unique_ptr<CKRFAction> action, CKRFAction* before) {
    if (!Add(action.get(), before))
        return false;
    action.release();
    return true;
}

CKRFAction* CKRFActionList::Begin() {
    m_cursor = 0;
    return Next();
}

CKRFAction* CKRFActionList::Next() {
    return m_cursor < m_actions.size() ? m_actions[m_cursor++] : nullptr;
}

CKRFAction* CKRFActionList::At(int i) const {
    return i >= 0 && i < Count() ? m_actions[static_cast<size_t>(i)] : nullptr;
}

bool CKRFActionList::IsLast(const CKRFAction* action) const {
    return action && !m_actions.empty() && m_actions.back() == action;
}

void CKRFActionList::RemapJumps(const std::map<KRFJumpTarget, KRFJumpTarget>& map) {
    for (CKRFAction* a : m_actions) {
        if (a->Type() != ACTION_JUMP)
            continue;
        auto* jump = static_cast<CKRFActionJump*>(a);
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

CKRFActionList* CKRFActionList::CopyFor(const CKRFDoc* doc) const {
    auto* copy = new CKRFActionList();
    if (!doc)
        return copy;
    const CKRFModule* home = doc->FirstModule(0);
    for (const CKRFAction* a : m_actions) {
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
