/*
 * Keeps a device's own action list and clears the aliases that point into it. Actions get the
 * device's document before they enter m_actions, whose owner is set in the constructor. ClearLinks
 * works from the inside out: pages, which clear their buttons, then hard keys, and last the links
 * left on the device itself.
 */
#include "editor/model/folder_device.h"

#include <utility>

#include "editor/model/folder_page.h"
#include "editor/model/trace_log.h"

CFolderDevice::CFolderDevice() {
    IZAV_TRACE_FN("CFolderDevice::CFolderDevice");
    m_actions.SetOwner(this);
}

CFolderDevice::~CFolderDevice() {
    IZAV_TRACE_FN("CFolderDevice::~CFolderDevice");
    ForgetAliases();
    m_actions.RemoveAllActions();
}

int CFolderDevice::AddAction(std::unique_ptr<CAction> action) {
    IZAV_TRACE_FN("CFolderDevice::AddAction");
    if (!action)
        return -1;
    action->SetDocument(GetDocument());
    return m_actions.AddAction(std::move(action));
}

bool CFolderDevice::SetAction(int index, std::unique_ptr<CAction>& action) {
    IZAV_TRACE_FN("CFolderDevice::SetAction");
    return m_actions.SetAction(index, action);
}

void CFolderDevice::AssignActions(CFolderDevice& other) {
    IZAV_TRACE_FN("CFolderDevice::AssignActions");
    if (&other == this)
        return;
    // The extended data and the three flags are not exchanged; they stay with their own device.
    m_actions.SwapActions(other.m_actions);
    std::swap(m_functionID, other.m_functionID);
    std::swap(m_gid, other.m_gid);
}

int CFolderDevice::GetFolderIndex(const CFolderPage* page) const {
    IZAV_TRACE_FN("CFolderDevice::GetFolderIndex");
    if (!page)
        return -1;
    const int index = FindSubFolder(page);
    // With 3 sub-folders, a page that is not among them gives 3, which is no valid index, so a
    // caller has to compare with GetNrOfFolders() as well as test for -1.
    return index < 0 ? GetNrOfFolders() : index;
}

void CFolderDevice::ClearLinks(CRemovedAliases* removed) {
    IZAV_TRACE_FN("CFolderDevice::ClearLinks");
    if (!GetDocument())
        return;
    for (int i = 0; i < GetNrOfFolders(); ++i) {
        auto* page = dynamic_cast<CFolderPage*>(GetFolder(i));
        if (page && (page->IsLinked() > 0 || !page->GetAliasLinks().IsEmpty()))
            page->ClearLinks(this, removed);
    }
    for (int i = 0; i < GetNrOfHardkeys(); ++i) {
        CHardkey* key = GetHardkey(i);
        if (key && (key->IsLinked() > 0 || !key->GetAliasLinks().IsEmpty()))
            key->ClearLinks(this, removed);
    }
    // Aliases that name this device with a page or key it no longer holds.
    if (!GetAliasLinks().IsEmpty())
        izav::RemoveLiveAliases(GetAliasLinks(), izav::LinkRole::Device, GetDocument(), removed);
}
