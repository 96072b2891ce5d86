// The layout view's Insert New Page: a new page right after the current one,
// made by the tree (which records it), opened at the document's zoom and
// selected.
#include "editor/documents/doc_riv4100.h"
#include "editor/model/folder_page.h"
#include "editor/model/trace_log.h"
#include "editor/views/items/view_context.h"
#include "editor/views/items/view_page.h"
#include "editor/views/layout/scroll_view_riv4100.h"
#include "editor/views/selection/ce_selection.h"

CFolderPage* CScrollViewRIV4100::PageForNewPage() const {
    if (!IsViewPageOpen(m_currentPageView))
        return nullptr;
    CFolderPage* page = m_currentPageView->GetFolderPage();
    auto* doc = dynamic_cast<CDocRIV4100*>(Doc());
    CFolder* device = page ? page->GetParentFolder() : nullptr;
    // Only pages of a device or of the home device: the root's pages are
    // not the tree's to add to.
    if (!doc || !device || doc->FindSubFolder(device) < 1 || !doc->GetTreeView())
        return nullptr;
    return page;
}

void CScrollViewRIV4100::OnInsertNewPage() {
    IZAV_TRACE_FN("CScrollViewRIV4100::OnInsertNewPage");
    CFolderPage* page = PageForNewPage();
    if (!page)
        return;
    auto* doc = dynamic_cast<CDocRIV4100*>(Doc());
    CFolder* device = page->GetParentFolder();
    CFolderPage* made = doc->GetTreeView()->InsertPageForLayout(doc->FindSubFolder(device),
                                                                device->FindSubFolder(page));
    if (!made)
        return;
    OpenPage(made, true);
    ZoomPage(doc->GetZoomFactor(), made);
    InvalidateAll(true);
    if (GetCanvas()) {
        const CPoint client = GetCanvas()->ClientSize();
        OnSize(client.x, client.y);
    }
    doc->UpdateAllViews(nullptr, CUpdateHint{HINT_NONE});
    if (CCeSelection* selection = izav::views::TheSelection()) {
        selection->GetCtrlPage().SetFolderPage(made);
        selection->GetCtrlPage().SetViewPage(FindPageView(made));
        selection->SetSelection(SEL_PAGE, doc);
    }
}
