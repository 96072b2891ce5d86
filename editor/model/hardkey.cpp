/*
 * Implements a hard key with its actions and alias links, and the set that owns such keys. A key
 * hands its document on to its actions, both when the document changes and when an action is
 * added. The set records itself in a key's m_holder when the key comes in and clears that pointer
 * when it hands the key out, so the two have to change together.
 */
#include "editor/model/hardkey.h"

#include <utility>

#include "editor/model/owned_index.h"
#include "editor/model/trace_log.h"

CHardkey::CHardkey() {
    IZAV_TRACE_FN("CHardkey::CHardkey");
    m_actions.SetOwner(this);
}

CHardkey::~CHardkey() {
    IZAV_TRACE_FN("CHardkey::~CHardkey");
    m_aliasLinks.ForgetAll();
    m_actions.RemoveAllActions();
}

bool CHardkey::SetHardkeyType(int type) {
    IZAV_TRACE_FN("CHardkey::SetHardkeyType");
    // An unknown type is refused and the former one stays.
    if (type != HARDKEY_HARD && type != HARDKEY_FIRM)
        return false;
    m_type = type;
    return true;
}

void CHardkey::SetDocument(IModelOwner* document) {
    IZAV_TRACE_FN("CHardkey::SetDocument");
    m_document = document;
    for (int i = 0; i < m_actions.GetNrOfActions(); ++i)
        if (CAction* action = m_actions.GetAction(i))
            action->SetDocument(document);
}

int CHardkey::AddAction(std::unique_ptr<CAction> action) {
    IZAV_TRACE_FN("CHardkey::AddAction");
    if (!action)
        return -1;
    action->SetDocument(m_document);
    return m_actions.AddAction(std::move(action));
}

bool CHardkey::SetAction(int index, std::unique_ptr<CAction>& action) {
    IZAV_TRACE_FN("CHardkey::SetAction");
    return m_actions.SetAction(index, action);
}

bool CHardkey::RemoveAction(int index) {
    IZAV_TRACE_FN("CHardkey::RemoveAction");
    return m_actions.RemoveAction(index);
}

void CHardkey::RemoveAllActions() {
    IZAV_TRACE_FN("CHardkey::RemoveAllActions");
    m_actions.RemoveAllActions();
}

void CHardkey::CheckFunctionID() {
    IZAV_TRACE_FN("CHardkey::CheckFunctionID");
    // This only ever resets the ID; it does not look one up when the test succeeds.
    if (!izav::HasDatabaseIRCode(m_actions))
        m_functionID.SetFunctionId(-1);
}

void CHardkey::ClearLinks(CFolderDevice* device, CRemovedAliases* removed) {
    IZAV_TRACE_FN("CHardkey::ClearLinks");
    if (!m_document)
        return;
    // Either sign of a link is enough to go on: a count of 0 does not stop the removal while the
    // list still has entries.
    if (m_linkCount <= 0 && m_aliasLinks.IsEmpty())
        return;
    izav::RemoveLiveAliases(m_aliasLinks, izav::LinkRole::Hardkey, m_document, removed);
}

// ---- CHardkeySet ----

CHardkeySet::~CHardkeySet() {
    RemoveAllHardkeys();
}

CHardkey* CHardkeySet::GetHardkey(int index) const {
    if (index < 0 || index >= GetNrOfHardkeys())
        return nullptr;
    return m_keys[static_cast<size_t>(index)].get();
}

int CHardkeySet::AddHardkey(std::unique_ptr<CHardkey> hardkey) {
    IZAV_TRACE_FN("CHardkeySet::AddHardkey");
    if (!hardkey)
        return -1;
    hardkey->m_holder = this;
    m_keys.push_back(std::move(hardkey));
    return GetNrOfHardkeys() - 1;
}

bool CHardkeySet::SetHardkey(int index, std::unique_ptr<CHardkey>& hardkey) {
    IZAV_TRACE_FN("CHardkeySet::SetHardkey");
    if (!hardkey || index < 0 || index >= GetNrOfHardkeys())
        return false;
    auto& slot = m_keys[static_cast<size_t>(index)];
    // Has to happen before the swap, while the slot still refers to the outgoing key. The
    // comparison leaves a key alone that already names another holder. Afterwards the caller's
    // pointer owns the former key, or is null if the slot was empty.
    if (slot && slot->m_holder == this)
        slot->m_holder = nullptr;
    hardkey->m_holder = this;
    std::swap(slot, hardkey);
    return true;
}

std::unique_ptr<CHardkey> CHardkeySet::DetachHardkey(int index) {
    IZAV_TRACE_FN("CHardkeySet::DetachHardkey");
    if (index < 0 || index >= GetNrOfHardkeys())
        return nullptr;
    auto it = m_keys.begin() + index;
    auto taken = std::move(*it);
    // The erase closes the gap, so keys behind this one move down by one index.
    m_keys.erase(it);
    if (taken && taken->m_holder == this)
        taken->m_holder = nullptr;
    return taken;
}

void CHardkeySet::RemoveAllHardkeys() {
    IZAV_TRACE_FN("CHardkeySet::RemoveAllHardkeys");
    // The keys are destroyed from a local list, so the set already counts as empty while their
    // destructors run.
    auto keys = std::move(m_keys);
    m_keys.clear();
    for (auto& key : keys)
        key.reset();
}

int CHardkeySet::FindHardkey(const CHardkey* hardkey) const {
    return izav::model::IndexOfOwned(m_keys, hardkey);
}
