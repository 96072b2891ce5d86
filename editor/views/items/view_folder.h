// The drawn pages of the layout view: CViewFolder is the common base (the
// page view kind, the page body's rectangle in layout coordinates, the
// document), CViewFolderSet the owning list in which the layout view keeps
// its open page views. UI thread only.
#pragma once

#include <memory>
#include <vector>

#include <wx/dc.h>

#include "editor/model/geometry.h"

class CDocBase;

// The kinds of open page views.
enum PageViewKind : int {
    PAGEVIEW_PAGE = 5,
    PAGEVIEW_SYSTEM_PAGE = 6,
    PAGEVIEW_HOME_PAGE = 7,
    PAGEVIEW_DEVICE_TEMPLATE = 9,
    PAGEVIEW_PAGE_TEMPLATE = 10,
    PAGEVIEW_OTHER = 11,
};

class CViewFolder {
public:
    CViewFolder() = default;
    virtual ~CViewFolder() = default;
    CViewFolder(const CViewFolder&) = delete; // one drawn page per open page
    CViewFolder& operator=(const CViewFolder&) = delete;

    CDocBase* GetDocument() const { return m_document; }
    void SetDocument(CDocBase* document) { m_document = document; }

    // The page body in layout coordinates; the caption lies above it.
    CRect GetScrnCoordinates() const { return m_rect; }
    void SetScrnCoordinates(int left, int top, int right, int bottom);
    void SetScrnCoordinates(const CRect& rect) { m_rect = rect; }

    // A PageViewKind; -1 until set.
    int GetFolderType() const { return m_kind; }
    // Accepts 5, 6, 7, 9, 10 and 11; false (and the kind kept) otherwise.
    bool SetFolderType(int kind);

    virtual void Draw(wxDC& dc);

private:
    int m_kind = -1;
    CRect m_rect;
    CDocBase* m_document = nullptr;
};

// Owns its page views, in the order the layout view lays them out.
class CViewFolderSet {
public:
    CViewFolderSet() = default;
    virtual ~CViewFolderSet();
    CViewFolderSet(const CViewFolderSet&) = delete; // owning
    CViewFolderSet& operator=(const CViewFolderSet&) = delete;

    // Takes ownership and appends; the index, -1 for null.
    int AddFolder(std::unique_ptr<CViewFolder> folder);
    // Deletes the page view and closes the gap; false out of range.
    bool RemoveFolder(int index);
    void RemoveAllFolders();
    int GetNrOfFolders() const { return static_cast<int>(m_folders.size()); }
    CViewFolder* GetFolder(int index) const; // null out of range

private:
    std::vector<std::unique_ptr<CViewFolder>> m_folders;
};
