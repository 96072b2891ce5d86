/*
 * Keeps the references of a drag and lets go of them when a view closes or a document is
 * destroyed. Each setter records the owning document together with the pointer, while the object
 * can still be asked. The later clean-up compares only these recorded documents and does not
 * follow pointers that may have gone stale.
 */
#include "editor/documents/drag_drop_data.h"

#include "editor/documents/doc_base.h"
#include "editor/documents/view_services.h"
#include "editor/model/folder_page.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_frame.h"

namespace {

// The document of the page a view shows, read while the view is alive.
IModelOwner* DocumentOf(const IPageView* view) {
    const CFolderPage* page = view ? view->GetFolderPage() : nullptr;
    return page ? page->GetDocument() : nullptr;
}

} // namespace

// ---- CSelectionPage ----

int CSelectionPage::AddWidget(CWidget* widget) {
    // The document is taken only while both lists are empty, so a frame listed first decides it
    // for the widgets too, and later items do not change it.
    if (!widget)
        return -1;
    if (m_widgets.GetNrOfWidgets() == 0 && m_frames.empty())
        m_document = widget->GetDocument();
    return m_widgets.AddWidget(widget);
}

CWidgetFrame* CSelectionPage::GetWidgetFrame(int index) const {
    if (index < 0 || index >= GetNrOfWidgetFrames())
        return nullptr;
    return m_frames[static_cast<size_t>(index)];
}

int CSelectionPage::AddWidgetFrame(CWidgetFrame* frame) {
    if (!frame)
        return -1;
    if (m_widgets.GetNrOfWidgets() == 0 && m_frames.empty())
        m_document = frame->GetDocument();
    // The index counts frames only: the third frame gives 2, however many widgets are listed.
    m_frames.push_back(frame);
    return GetNrOfWidgetFrames() - 1;
}

void CSelectionPage::RemoveAllWidgets() {
    m_widgets.DetachAllWidgets();
    // Frames that are still listed keep the document, so that its destruction can still find them.
    if (m_frames.empty())
        m_document = nullptr;
}

void CSelectionPage::RemoveAll() {
    m_widgets.DetachAllWidgets();
    m_frames.clear();
    m_document = nullptr;
}

// ---- CDragDropData ----

CDragDropData::CDragDropData() {
    IZAV_TRACE_FN("CDragDropData::CDragDropData");
    m_drawnRect.SetRectEmpty();
}

CDragDropData::~CDragDropData() {
    IZAV_TRACE_FN("CDragDropData::~CDragDropData");
    m_copy = m_dropped = m_sourceHidden = m_highlight = false;
    m_targetPageView = m_sourcePageView = nullptr;
    m_anchorItem = nullptr;
    m_dragOffset = CPoint{};
    m_drawnRect.SetRectEmpty();
    // The listed items and frames belong to their page: only the references go.
    m_selectionPage.RemoveAll();
    m_surface.reset();
}

void CDragDropData::SetTargetPageView(IPageView* view) {
    m_targetPageView = view;
    m_targetDocument = DocumentOf(view);
}

void CDragDropData::SetSourcePageView(IPageView* view) {
    m_sourcePageView = view;
    m_sourceDocument = DocumentOf(view);
}

void CDragDropData::SetAnchorItem(CWidget* item) {
    m_anchorItem = item;
    m_anchorDocument = item ? item->GetDocument() : nullptr;
}

void CDragDropData::OnPageViewClosing(const IPageView* view) {
    IZAV_TRACE_FN("CDragDropData::OnPageViewClosing");
    if (!view)
        return;
    // Both are checked, since a drag within one page has the same view as source and target.
    if (m_targetPageView == view)
        SetTargetPageView(nullptr);
    if (m_sourcePageView == view)
        SetSourcePageView(nullptr);
}

void CDragDropData::OnDocumentDestroyed(const CDocBase* document) {
    IZAV_TRACE_FN("CDragDropData::OnDocumentDestroyed");
    // A null document would otherwise match each reference whose recorded document is null.
    if (!document)
        return;
    m_clipboard.ForgetDocument(document);
    // Converted once to the type of the recorded pointers, so that the comparisons are between
    // like addresses.
    const IModelOwner* owner = document;
    if (m_targetDocument == owner)
        SetTargetPageView(nullptr);
    if (m_sourceDocument == owner)
        SetSourcePageView(nullptr);
    if (m_anchorDocument == owner)
        SetAnchorItem(nullptr);
    if (m_selectionPage.GetDocument() == owner)
        m_selectionPage.RemoveAll();
}
