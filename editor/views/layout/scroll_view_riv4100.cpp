/*
 * Builds page views for model pages, makes one of them the active one, keeps the selection marks
 * and their outlines in step, draws the pages and answers the menu commands. The page view that is
 * to be active is named by the shared selection: SetActivePageView reads it there and compares it
 * with m_currentPageView, so the selection has to be set first. The selected state lives in the
 * model items, and ForEachSelectedItem reaches those that are drawn through the open page views.
 * Changes mark and invalidate page views; the rendering itself happens in Draw, which leaves at
 * once while a job holds the model.
 */
#include "editor/views/layout/scroll_view_riv4100.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include <wx/event.h>

#include "editor/documents/doc_riv4100.h"
#include "editor/docview/command_ids.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/page_geometry.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/model/widget_status_field.h"
#include "editor/views/drawing/view_drawing.h"
#include "editor/views/items/view_page.h"
#include "editor/views/selection/ce_selection.h"
#include "editor/views/selection/selection_pages.h"

using izav::TruncToInt;

namespace {

// The third child of the document's first folder. Null without a document or a root folder, and
// also when that child is not a CFolderPage.
CFolderPage* SystemPageOf(CDocBase* document) {
    CFolder* root = document ? document->GetFolder(0) : nullptr;
    return root ? dynamic_cast<CFolderPage*>(root->GetFolder(2)) : nullptr;
}

} // namespace

CScrollViewRIV4100::CScrollViewRIV4100() {
    BindCommands();
}

// References into the page views go first, then the page views themselves, so that nothing points
// to a deleted one. This cannot be left to the base destructor: m_mouse and m_selectionPage are
// already destroyed when that runs.
CScrollViewRIV4100::~CScrollViewRIV4100() {
    m_mouse.ForgetDrag();
    m_selectionPage.RemoveAll();
    m_currentPageView = nullptr;
    RemoveAllFolders();
}

// --- Pages ---

IPageView* CScrollViewRIV4100::IsPageOpen(const CFolderPage* page) const {
    return FindPageView(page);
}

// Only compares the address and never reads through `view`, so it can be asked about a remembered
// pointer before that pointer is used.
bool CScrollViewRIV4100::IsViewPageOpen(const CViewPage* view) const {
    if (!view)
        return false;
    for (int i = 0; i < GetNrOfFolders(); ++i)
        if (GetPageView(i) == view)
            return true;
    return false;
}

// A page that is already open is not built again: it gets the document's zoom and becomes the
// active one. Without a document nothing is built, and a page that is not open leaves the current
// page view null.
void CScrollViewRIV4100::OpenPage(CFolderPage* page, bool relayout) {
    IZAV_TRACE_FN("CScrollViewRIV4100::OpenPage");
    if (!page)
        return;
    CViewPage* view = FindPageView(page);
    if (!view && Doc()) {
        auto made = std::make_unique<CViewPage>();
        made->SetFolderPage(page);
        made->SetFolderType(izav::views::PageViewKindOf(page->GetFolderType()));
        made->SetDocument(Doc());
        made->SetCanvas(this);
        // The caption grows with the zoom and is cut to whole pixels: 16 at zoom 1, 8 at 0.5, 24
        // at 1.5.
        made->SetCaptionHeight(TruncToInt(16.0f * Zoom()));
        made->AddAllWidgets();
        view = made.get();
        AddFolder(std::move(made));
        if (relayout)
            RepositionPages();
        // Comes after the placing, because it unites the screen rectangles the items have at this
        // moment.
        RecalculateFrameRects(view);
        if (IsViewPageOpen(m_currentPageView))
            m_currentPageView->SetRepaint(true);
        InvalidateAll(true);
    }
    if (Doc()) {
        ZoomPage(Doc()->GetZoomFactor(), page);
        // The system page takes the same factor along with the opened page, and one layout refresh
        // then serves both.
        ZoomPage(Doc()->GetZoomFactor(), SystemPageOf(Doc()));
        RefreshLayout();
    }
    // Has to come before SetActivePageView, which takes the page view to activate from the
    // selection. m_currentPageView still names the former page there, so that page is unselected
    // and redrawn.
    if (CCeSelection* selection = izav::views::TheSelection())
        selection->GetCtrlPage().SetViewPage(view);
    SetActivePageView(false);
    // Matters when there is no selection object: SetActivePageView then finds no selected page
    // view and has set the current one to null.
    m_currentPageView = view;
}

void CScrollViewRIV4100::ClosePage(CFolderPage* page) {
    IZAV_TRACE_FN("CScrollViewRIV4100::ClosePage");
    if (!page || GetNrOfFolders() == 0)
        return;
    for (int i = 0; i < GetNrOfFolders(); ++i) {
        CViewPage* view = GetPageView(i);
        if (!view || view->GetFolderPage() != page)
            continue;
        // The selection lets go of the page view while it still exists; RemoveFolder deletes it.
        RemoveSelection(view);
        RemoveFolder(i);
        RepositionPages();
        InvalidateAll(true);
        // The loop must not go on: the page view is deleted and the later ones have moved down by
        // one index.
        return;
    }
}

void CScrollViewRIV4100::CloseAllPages() {
    IZAV_TRACE_FN("CScrollViewRIV4100::CloseAllPages");
    while (GetNrOfFolders() > 0) {
        const int before = GetNrOfFolders();
        CViewPage* view = GetPageView(0);
        if (view && view->GetFolderPage())
            ClosePage(view->GetFolderPage());
        // ClosePage finds its page view by the page, so it cannot remove one that has none. An
        // unchanged count shows this case, and index 0 is then removed directly; otherwise the
        // loop would meet the same entry for ever.
        if (GetNrOfFolders() == before) // a page view without a page
            RemoveFolder(0);
    }
}

// Asks for the page's rectangle and the `c` pixels above it, where the caption lies. The strip is
// added in layout coordinates, before the conversion to client ones: a body starting at 100 with
// `c` 16 is redrawn from 84.
void CScrollViewRIV4100::InvalidateBody(CViewPage* view, int c) {
    CRect body = view->GetScrnCoordinates();
    body.top -= c;
    InvalidateRect(RecalculateRect(body), false);
}

// Brings m_currentPageView in line with the selection. If the page stays the same, only the
// outlines of its selected items are redrawn; if it changes, both the new and the former page are
// rendered again. With no open page selected, the former one is still unselected and the current
// page view becomes null.
void CScrollViewRIV4100::SetActivePageView(bool skipErase) {
    CCeSelection* selection = izav::views::TheSelection();
    const int kind = selection ? selection->GetSelection() : SEL_NONE;
    if (skipErase && kind != SEL_GROUP && kind != SEL_SEVERAL)
        SetSkipErase(true);
    int c = 0;
    if (Doc()) {
        const float z = Doc()->GetZoomFactor();
        // The height of the strip above the page: 32 at zoom 2, 12 at 0.75, but a fixed 14 at 0.5
        // and below. Without a document it stays 0.
        c = z > 0.5f ? TruncToInt(16.0f * z) : 14;
    }
    CViewPage* selected = selection ? selection->GetCtrlPage().GetViewPage() : nullptr;
    // The selection is shared, so its page view may not be one of this view's. Such a one counts
    // as none and is not touched.
    if (!IsViewPageOpen(selected))
        selected = nullptr;
    if (selected && selected == m_currentPageView) {
        // The active page stays the active one: its caption and items read
        // as before but for the selected items' outlines, which are all
        // that is rendered again (a whole render of a large page would cost
        // every click and edit on it time in proportion to the page).
        InvalidateSelectedWidgets();
        return;
    }
    if (selected) {
        selected->SetRepaint(true);
        InvalidateBody(selected, c);
    }
    if (IsViewPageOpen(m_currentPageView) && m_currentPageView != selected) {
        // The page that loses the active state drops the selected state of its items in the model
        // before it is marked for rendering, so that it is drawn without them.
        if (CFolderPage* page = m_currentPageView->GetFolderPage())
            page->ResetAllWidgetsToUnSelectedState();
        m_currentPageView->SetRepaint(true);
        InvalidateBody(m_currentPageView, c);
    }
    m_currentPageView = selected;
}

// Writes into each model frame the smallest rectangle around its drawn members: members from 10 to
// 50 and from 40 to 90 across give a frame from 10 to 90. Frames and their views are paired by
// index, so both lists must be in the same order. The result is in screen coordinates and is out
// of date once the items are placed anew.
void CScrollViewRIV4100::RecalculateFrameRects(CViewPage* view) {
    if (!view || !view->GetFolderPage())
        return;
    CFolderPage* page = view->GetFolderPage();
    for (int i = 0; i < page->GetNrOfWidgetFrames(); ++i) {
        CWidgetFrame* frame = page->GetWidgetFrame(i);
        CViewFrame* frameView = view->GetViewFrameSet(i);
        if (!frame || !frameView)
            continue;
        CRect united;
        const CViewWidgetRefs& members = frameView->GetViewWidgetSet();
        for (int m = 0; m < members.GetNrOfWidgets(); ++m)
            if (CViewWidget* member = members.GetWidget(m))
                united = CRect::Union(united, member->GetScrnCoordinates());
        frame->SetFrameCoord(united.left, united.top, united.right, united.bottom);
    }
}

void CScrollViewRIV4100::ReleaseDragImage() {
    if (CDragDropData* transfer = izav::views::TransferObject())
        transfer->ReleaseDrawingSurface();
}

// --- Items ---

CPoint CScrollViewRIV4100::FindFreePlace(CFolderPage* page, int w, int h) {
    // Without a page the answer is (-1, -1).
    return page ? izav::geometry::FindFreePlace(*page, w, h) : CPoint{-1, -1};
}

void CScrollViewRIV4100::RebuildTabOrder() {
    // Every open page works its order out again when the Tab key asks.
    for (int i = 0; i < GetNrOfFolders(); ++i)
        if (CViewPage* view = GetPageView(i))
            view->InvalidateTabOrder();
    CViewPage* view = IsViewPageOpen(m_currentPageView) ? m_currentPageView : nullptr;
    CFolderPage* page = view ? view->GetFolderPage() : nullptr;
    if (!page)
        return;
    const int type = page->GetFolderType();
    if (type != FOLDER_DEVICE_OVERVIEW_TEMPLATE && type != FOLDER_PAGE_OVERVIEW_TEMPLATE)
        return;
    // Template pages are kept in position order: each entry, followed by the
    // rest of its group's block, written back only when it differs.
    std::vector<CWidget*> items = izav::geometry::PositionOrder(*page);
    std::vector<CWidget*> current;
    for (int i = 0; i < page->GetNrOfWidgets(); ++i)
        if (CWidget* item = page->GetWidget(i))
            current.push_back(item);
    // Guards against losing items, as the whole set is replaced. The sorted list must be as long
    // as the page's own count: with 5 entries of which one is null, both lists hold 4 and nothing
    // is written back.
    if (items != current && items.size() == current.size() &&
        static_cast<int>(items.size()) == page->GetNrOfWidgets())
        page->SetWidgetSet(CWidgetRefs{std::move(items)});
}

// The model's overlap rule for the page and item drawn: (x, y) is the place
// on the screen the item's corner would take.
bool CScrollViewRIV4100::IsPositionAllowed(const CViewPage* page, const CViewWidget* item, int x,
                                           int y) const {
    // The overlap rule wants a distance, not a place: an item drawn at left 100 and asked about x
    // = 112 is tested for a move by 12. A null item gets an empty rectangle, which goes unused
    // because the test below fails first.
    const CRect r = item ? item->GetScrnCoordinates() : CRect{};
    return page && page->GetFolderPage() && item && item->GetModelWidget() &&
           izav::geometry::MayMove(*page->GetFolderPage(), *item->GetModelWidget(), x - r.left,
                                   y - r.top);
}

bool CScrollViewRIV4100::IsPositionAllowed(const CViewPage* page, const CViewWidget* item,
                                           const CDimension& size) const {
    // The order of the tests matters: each pointer is checked before it is followed, and a missing
    // page or item means not allowed.
    return page && page->GetFolderPage() && item && item->GetModelWidget() &&
           izav::geometry::MayResize(*page->GetFolderPage(), *item->GetModelWidget(), size);
}

// Invalidates every selected, drawn item of the open pages and then calls `visit` with its model
// item. The batch lasts for the whole walk, so the canvas may join the many small parts, and it
// copes with a missing canvas.
template <typename Visit> void CScrollViewRIV4100::ForEachSelectedItem(Visit visit) {
    const CInvalidationBatch batch(GetCanvas());
    for (int i = 0; i < GetNrOfFolders(); ++i) {
        CViewPage* view = GetPageView(i);
        if (!view || !view->GetFolderPage())
            continue;
        // The page's list of its selected items, not a walk of the page
        // (a copy: the visit may unselect them). Only the drawn ones count.
        const std::vector<CWidget*> selected =
            view->GetFolderPage()->GetWidgetSet().SelectedItems();
        for (CWidget* model : selected) {
            CViewWidget* item = view->FindItemView(model);
            if (!item)
                continue;
            // The item and its one-pixel outline around it (its group's).
            view->InvalidateItem(*item);
            // Runs after the invalidation, as the visit may change the selected and group state
            // that the outline depends on.
            visit(*model);
        }
    }
}

void CScrollViewRIV4100::UnselectAllWidgets() {
    ForEachSelectedItem([](CWidget& model) {
        model.SetSelection(false);
        // Only the passing group of a multiple selection is dissolved; members of a frame stay in
        // it.
        if (model.IsGrouped() == GROUP_MULTI_SELECTION)
            model.SetGrouped(GROUP_FREE);
    });
}

void CScrollViewRIV4100::InvalidateSelectedWidgets() {
    // The empty visit leaves just the invalidation, so no item changes its state.
    ForEachSelectedItem([](CWidget&) {});
}

// Resets the model pages themselves, so it also reaches items that have no drawn view, which
// UnselectAllWidgets passes over.
void CScrollViewRIV4100::ClearWidgetFlagsFromTree() {
    m_mouse.ForgetRemembered();
    for (int i = 0; i < GetNrOfFolders(); ++i)
        if (CViewPage* view = GetPageView(i); view && view->GetFolderPage())
            view->GetFolderPage()->ResetAllWidgetsToUnSelectedState();
    UnselectAllWidgets();
}

void CScrollViewRIV4100::KeyboardReselect() {
    SetActivePageView(false);
    if (m_canvas)
        m_canvas->TakeFocus();
    // SetActivePageView asks for the outlines item by item only when the active page stays the
    // same, so they are asked for here in either case.
    InvalidateSelectedWidgets();
    ReleaseDragImage();
}

// Clears the places where an item may still be remembered: the marks, the selection page, the last
// selected item, the mouse state and the selection's button, panel and frame. The selection kind
// and its page are left as they are, so a caller that needs another selection sets it afterwards.
void CScrollViewRIV4100::ForgetRemovedItem() {
    UnselectAllWidgets();
    izav::views::AddToSelectionPage(m_selectionPage, nullptr);
    m_lastSelected = nullptr;
    m_mouse.ForgetRemembered();
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection)
        return;
    selection->GetCtrlButton().SetWidgetButton(nullptr);
    selection->GetCtrlButton().SetViewButton(nullptr);
    selection->GetCtrlPanel().SetWidgetPanel(nullptr);
    selection->GetCtrlPanel().SetViewPanel(nullptr);
    selection->GetCtrlFrame().SetWidgetFrame(nullptr);
    selection->GetCtrlFrame().SetViewFrame(nullptr);
}

// Makes the shared selection again from the marks in the model, in the page's item order. The
// first marked item fills the selection's button, panel or status field entry, and the last one
// becomes m_lastSelected. Without a marked item the page itself is selected.
void CScrollViewRIV4100::SelectMarkedWidgets(CFolderPage* page) {
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || !page)
        return;
    std::vector<CWidget*> marked;
    for (int i = 0; i < page->GetNrOfWidgets(); ++i)
        if (CWidget* item = page->GetWidget(i); item && item->IsSelected())
            marked.push_back(item);
    if (marked.empty()) {
        SelectPage(page);
        return;
    }
    izav::views::AddToSelectionPage(m_selectionPage, nullptr);
    for (CWidget* item : marked) {
        // A frame member keeps its group. Any other item joins the multiple selection, even when
        // it is the only one marked.
        if (item->IsGrouped() != GROUP_FRAME_MEMBER)
            item->SetGrouped(GROUP_MULTI_SELECTION);
        izav::views::AddToSelectionPage(m_selectionPage, item);
    }
    m_lastSelected = marked.back();
    CWidget* first = marked.front();
    // Null when the item is not drawn; the casts below then give null view entries, while the
    // model entries are still set.
    CViewWidget* shown = FindViewWidget(first);
    int kind = SEL_SEVERAL;
    if (auto* button = dynamic_cast<CWidgetButton*>(first)) {
        selection->GetCtrlButton().SetWidgetButton(button);
        selection->GetCtrlButton().SetViewButton(dynamic_cast<CViewButton*>(shown));
        kind = SEL_BUTTON;
    } else if (auto* panel = dynamic_cast<CWidgetPanel*>(first)) {
        selection->GetCtrlPanel().SetWidgetPanel(panel);
        selection->GetCtrlPanel().SetViewPanel(dynamic_cast<CViewPanel*>(shown));
        kind = SEL_PANEL;
    } else if (auto* field = dynamic_cast<CWidgetStatusField*>(first)) {
        selection->GetCtrlStatusField().SetWidgetStatusField(field);
        selection->GetCtrlStatusField().SetViewStatusField(dynamic_cast<CViewStatusField*>(shown));
        kind = SEL_STATUS_FIELD;
    }
    selection->GetCtrlPage().SetFolderPage(page);
    selection->GetCtrlPage().SetViewPage(FindPageView(page));
    // The kind found above counts only for a single item. Three marked items of which the first is
    // a button give SEL_SEVERAL, with the button entry still naming the first.
    selection->SetSelection(marked.size() > 1 ? SEL_SEVERAL : kind, Doc());
    InvalidateSelectedWidgets();
}

void CScrollViewRIV4100::SelectPage(CFolderPage* page) {
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection)
        return;
    selection->GetCtrlPage().SetFolderPage(page);
    selection->GetCtrlPage().SetViewPage(FindPageView(page));
    // A null page selects nothing and hands over no document. Otherwise the folder type gives the
    // page view kind, and that gives the selection kind.
    selection->SetSelection(
        page ? izav::views::PageSelectionKind(izav::views::PageViewKindOf(page->GetFolderType()))
             : SEL_NONE,
        page ? Doc() : nullptr);
}

// --- Drawing ---

void CScrollViewRIV4100::OnInitialUpdate() {
    IZAV_TRACE_FN("CScrollViewRIV4100::OnInitialUpdate");
    CScrollViewBase::OnInitialUpdate();
    SetTopMargin(40);
    SetLeftMargin(20);
}

void CScrollViewRIV4100::OnDraw(wxDC* dc) {
    if (dc)
        Draw(*dc);
}

void CScrollViewRIV4100::Draw(wxDC& dc) {
    IZAV_TRACE(TRACE_FREQUENT, "CScrollViewRIV4100::OnDraw");
    if (!Doc() || m_modelLent)
        return; // the pages are the document's, or a job's just now
    const wxColour black(0, 0, 0);
    for (int i = 0; i < GetNrOfFolders(); ++i) {
        CViewPage* view = GetPageView(i);
        if (!view)
            continue;
        view->Draw(dc);
        const CRect r = view->GetScrnCoordinates();
        // Right, bottom and left edges; the top lies under the caption.
        izav::views::FillPixels(dc, CRect{r.right, r.top, r.right + 1, r.bottom}, black);
        // The edges are one pixel thick and lie just outside the page. For a page (10, 20, 110,
        // 70) they are (110, 20, 111, 70), (10, 70, 111, 71) and (9, 21, 10, 71), so the bottom
        // edge also fills the lower right corner.
        izav::views::FillPixels(dc, CRect{r.left, r.bottom, r.right + 1, r.bottom + 1}, black);
        izav::views::FillPixels(dc, CRect{r.left - 1, r.top + 1, r.left, r.bottom + 1}, black);
    }
    // Comes after all the pages, so that the drag is drawn over them.
    DrawDragOverlay(dc);
}

void CScrollViewRIV4100::OnActivateView(bool activate, wxView* activated, wxView* deactivated) {
    if (activate && activated == this) {
        InvalidateAll(true);
        // Paints at once instead of waiting for the next paint event.
        if (m_canvas)
            m_canvas->UpdateNow();
    }
    wxView::OnActivateView(activate, activated, deactivated);
}

void CScrollViewRIV4100::OnJobOwnsModel(bool owned) {
    // Set before anything else: while it is true Draw leaves the pages alone, and it must be false
    // again before the refresh below leads to a paint.
    m_modelLent = owned;
    if (owned)
        return;
    // The job may have changed the model, so every open page is rendered anew rather than shown as
    // it was.
    for (int i = 0; i < GetNrOfFolders(); ++i)
        if (CViewPage* view = GetPageView(i))
            view->SetRepaint(true);
    RefreshLayout();
}

void CScrollViewRIV4100::BindCommands() {
    // Menus, tools and keys reach the view through the window's view and
    // document routing; each passes the one gate in DoCommand. The canvas
    // binds the edit and zoom commands for its own pop-up only: the menu
    // bar's and the toolbar's reach the view here.
    for (int command : std::initializer_list<int>{
             ID_EDIT_CUT_DOC, ID_EDIT_COPY_DOC, ID_EDIT_PASTE_DOC, ID_EDIT_DELETE_DOC,
             ID_EDIT_SELECT_ALL, ID_EDIT_SELECT_NEXT, ID_EDIT_SELECT_PREV, ID_INSERT_BUTTON,
             ID_INSERT_NEW_BUTTON, ID_INSERT_PANEL, ID_INSERT_NEW_PANEL, ID_LAYOUT_CENTER_VERTICAL,
             ID_LAYOUT_CENTER_HORIZONTAL, ID_LAYOUT_GROUP, ID_LAYOUT_UNGROUP,
             ID_LAYOUT_BRING_TO_FRONT, ID_LAYOUT_BRING_FORWARD, ID_LAYOUT_SEND_BACKWARD,
             ID_LAYOUT_SEND_TO_BACK,
             // the view's own zoom, which the menu and the layout toolbox
             // ask for as well as the canvas
             ID_ZOOM_IN, ID_ZOOM_OUT, ID_VIEW_ZOOM50, ID_VIEW_ZOOM100, ID_VIEW_ZOOM200,
             ID_VIEW_ZOOM300, ID_VIEW_ZOOM400}) {
        const int wxId = izav::WxIdOfCommand(command);
        Bind(
            wxEVT_MENU,
            [this](wxCommandEvent& event) {
                // A command that was not run is skipped, which lets wxWidgets offer the event to
                // the next handler.
                if (!DoCommand(izav::CommandOfWxId(event.GetId())))
                    event.Skip();
            },
            wxId);
        Bind(
            wxEVT_UPDATE_UI,
            [this](wxUpdateUIEvent& event) {
                std::optional<bool> checked;
                const std::optional<bool> enabled =
                    IsCommandEnabled(izav::CommandOfWxId(event.GetId()), &checked);
                // No answer is not the same as disabled: the event goes on, so that another
                // handler may set the state of the item.
                if (!enabled) {
                    event.Skip();
                    return;
                }
                event.Enable(*enabled);
                // The check mark is set only if the rule gave one and the menu or toolbar item can
                // show it.
                if (checked && event.IsCheckable())
                    event.Check(*checked);
            },
            wxId);
    }
}
