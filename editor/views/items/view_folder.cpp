/*
 * Keeps an ordered list of owned folders, addressed by index, where a folder carries a rectangle
 * and a checked kind. Removing a folder shifts the later ones down by one, so indexes held by
 * callers go stale.
 */
#include "editor/views/items/view_folder.h"

#include "editor/model/trace_log.h"

void CViewFolder::SetScrnCoordinates(int left, int top, int right, int bottom) {
    m_rect = CRect{left, top, right, bottom};
}

bool CViewFolder::SetFolderType(int kind) {
    IZAV_TRACE_FN("CViewFolder::SetFolderType");
    switch (kind) {
    case PAGEVIEW_PAGE:
    case PAGEVIEW_SYSTEM_PAGE:
    case PAGEVIEW_HOME_PAGE:
    case PAGEVIEW_DEVICE_TEMPLATE:
    case PAGEVIEW_PAGE_TEMPLATE:
    case PAGEVIEW_OTHER:
        m_kind = kind;
        return true;
    default:
        // An unknown kind is refused and the folder keeps the one it had.
        return false;
    }
}

void CViewFolder::Draw(wxDC&) {
    IZAV_TRACE(TRACE_FREQUENT, "CViewFolder::Draw");
}

CViewFolderSet::~CViewFolderSet() {
    RemoveAllFolders();
}

int CViewFolderSet::AddFolder(std::unique_ptr<CViewFolder> folder) {
    IZAV_TRACE_FN("CViewFolderSet::AddFolder");
    if (!folder)
        return -1;
    m_folders.push_back(std::move(folder));
    // The new folder is last, so its index is the count less one: 2 for the third.
    return GetNrOfFolders() - 1;
}

bool CViewFolderSet::RemoveFolder(int index) {
    IZAV_TRACE_FN("CViewFolderSet::RemoveFolder");
    if (index < 0 || index >= GetNrOfFolders())
        return false;
    // Moved out first, so the folder is destroyed on return, after its slot has left the list.
    std::unique_ptr<CViewFolder> gone = std::move(m_folders[static_cast<size_t>(index)]);
    m_folders.erase(m_folders.begin() + index);
    return true;
}

void CViewFolderSet::RemoveAllFolders() {
    IZAV_TRACE_FN("CViewFolderSet::RemoveAllFolders");
    std::vector<std::unique_ptr<CViewFolder>> gone;
    // The swap empties the set before the folders are destroyed with `gone`.
    gone.swap(m_folders);
}

CViewFolder* CViewFolderSet::GetFolder(int index) const {
    return index >= 0 && index < GetNrOfFolders() ? m_folders[static_cast<size_t>(index)].get()
                                                  : nullptr;
}
