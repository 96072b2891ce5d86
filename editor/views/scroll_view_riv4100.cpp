/*
 * Shows a document's open pages as page views held in the view's folder list, and keeps them in
 * step with the document. Opening a page builds a CViewPage, adds it to that list and hands it to
 * the shared selection's page controller; closing takes the selection off the view before removing
 * it. Document changes arrive as hints in OnUpdate, which finds the page concerned, repositions,
 * rebuilds or closes its view, then redoes the Tab order and arrangement. Changes set a view's
 * repaint flag or invalidate an area, and Draw paints later. m_currentPageView is a plain pointer
 * into the list, so it is checked with IsViewPageOpen before it is followed.
 */
#include "editor/views/scroll_view_riv4100.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "editor/documents/doc_riv4100.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/views/ce_selection.h"
#include "editor/views/view_drawing.h"
#include "editor/views/view_page.h"

using izav::TruncToInt;

namespace {

// Both comparisons are strict, so rectangles that merely share an edge do not intersect, and
// neither does an empty one: with a right edge at 10 and a left edge at 10, the test is 10 < 10.
bool Intersects(const CRect& a, const CRect& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// Compares the dynamic type, so an object of a derived class does not match, unlike with
// dynamic_cast. The null test must come first, because typeid on a dereferenced null pointer of a
// polymorphic type throws. A true result is what makes the static_cast calls further down valid.
template <typename T> bool IsExactly(const auto* object) {
    return object && typeid(*object) == typeid(T);
}

// What a hint changed on its page: anything (the page's picture is rendered
// again whole), only where items stand (the page view repaints where each
// one was and is as it repositions them), or only the face of the one item
// it names.
enum class HintReach { Page, Places, Face };

// Sorts a hint by how little has to be repainted. A code not listed here counts as Page, which
// costs the most but leaves nothing stale; a new hint code therefore works without an entry, just
// more slowly.
HintReach ReachOf(const CUpdateHint& hint) {
    switch (hint.code) {
    case HINT_SELECTION_POSITION:
    case HINT_SELECTION_DIMENSION:
    case HINT_BUTTON_POSITION:
    case HINT_STATUSFIELD_POSITION:
    case HINT_BUTTON_DIMENSION:
    case HINT_PANEL_POSITION:
    case HINT_PANEL_DIMENSION:
    case HINT_FRAME_POSITION:
    case HINT_SELECTION_MOVED:
        return HintReach::Places;
    case HINT_SELECTION_LABEL:
    case HINT_SELECTION_COLOR:
    case HINT_BUTTON_CHANGED:
    case HINT_BUTTON_COLORS:
    case HINT_PANEL_LABEL:
    case HINT_PANEL_COLORS:
        // One face is enough only when the hint names a widget and no folder. With a folder given,
        // or without a widget, the change cannot be pinned to one item and the whole page is
        // rendered.
        return hint.widget && !hint.folder ? HintReach::Face : HintReach::Page;
    default:
        return HintReach::Page;
    }
}

// Finds the page by its place in the tree, child 2 of the document's folder 0. The result is null
// when the document or a step on the way is missing, or when that child is not a page.
CFolderPage* SystemPageOf(CDocBase* document) {
    CFolder* root = document ? document->GetFolder(0) : nullptr;
    return root ? dynamic_cast<CFolderPage*>(root->GetFolder(2)) : nullptr;
}

} // namespace

CScrollViewRIV4100::CScrollViewRIV4100() {
    BindArrangeCommands();
}

CScrollViewRIV4100::~CScrollViewRIV4100() {
    // The drag and the selection page let go of their references first, and the current page
    // pointer is cleared before the page views it points into are removed.
    ForgetDrag();
    m_selectionPage.RemoveAll();
    m_currentPageView = nullptr;
    RemoveAllFolders();
}

// --- Pages ---

IPageView* CScrollViewRIV4100::IsPageOpen(const CFolderPage* page) const {
    // The answer is the page's view itself, so callers can use it both as a yes or no and as the
    // view to work with.
    return FindPageView(page);
}

bool CScrollViewRIV4100::IsViewPageOpen(const CViewPage* view) const {
    // Compares addresses and never follows the pointer, so it may be asked about a view that has
    // already been removed. That is why the selection's page view and m_currentPageView go through
    // here before use.
    if (!view)
        return false;
    for (int i = 0; i < GetNrOfFolders(); ++i)
        if (GetPageView(i) == view)
            return true;
    return false;
}

void CScrollViewRIV4100::OpenPage(CFolderPage* page, bool relayout) {
    IZAV_TRACE_FN("CScrollViewRIV4100::OpenPage");
    // A page that is already open gets no second view: it is just zoomed again and made current.
    // Without a document no view can be made, and the current page view ends up null.
    if (!page)
        return;
    CViewPage* view = FindPageView(page);
    if (!view && Doc()) {
        auto made = std::make_unique<CViewPage>();
        made->SetFolderPage(page);
        made->SetFolderType(izav::views::PageViewKindOf(page->GetFolderType()));
        made->SetDocument(Doc());
        made->SetCanvas(this);
        // Truncated, not rounded: at zoom 0.8 the caption is 12 pixels high, from 12.8.
        made->SetCaptionHeight(TruncToInt(16.0f * Zoom()));
        made->AddAllWidgets();
        // The plain pointer is taken before the move, since `made` is empty once the folder list
        // owns the view.
        view = made.get();
        AddFolder(std::move(made));
        if (relayout)
            RepositionPages();
        // Comes after the arrangement because the group rectangles are computed from the items'
        // screen rectangles.
        RecalculateFrameRects(view);
        if (IsViewPageOpen(m_currentPageView))
            m_currentPageView->SetRepaint(true);
        InvalidateAll(true);
    }
    if (Doc()) {
        ZoomPage(Doc()->GetZoomFactor(), page);
        ZoomPage(Doc()->GetZoomFactor(), SystemPageOf(Doc()));
        RefreshLayout();
    }
    // The page controller must hold the new view before SetActivePageView runs, because that
    // method reads the selected view from there and compares it with the old m_currentPageView to
    // repaint both.
    if (CCeSelection* selection = izav::views::TheSelection())
        selection->GetCtrlPage().SetViewPage(view);
    SetActivePageView(false);
    // Set again here, since SetActivePageView leaves null when there is no selection object to
    // read the view from.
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
        // The selection is taken off while the view still exists. The loop ends after the removal
        // because the indexes behind `i` have shifted by then.
        RemoveSelection(view);
        RemoveFolder(i);
        RepositionPages();
        InvalidateAll(true);
        return;
    }
}

void CScrollViewRIV4100::CloseAllPages() {
    IZAV_TRACE_FN("CScrollViewRIV4100::CloseAllPages");
    // Each pass must shrink the list or the loop would not end. ClosePage does it for a view with
    // a page; when the count has not changed, the view is removed directly.
    while (GetNrOfFolders() > 0) {
        const int before = GetNrOfFolders();
        CViewPage* view = GetPageView(0);
        if (view && view->GetFolderPage())
            ClosePage(view->GetFolderPage());
        if (GetNrOfFolders() == before) // a page view without a page
            RemoveFolder(0);
    }
}

void CScrollViewRIV4100::InvalidateBody(CViewPage* view, int c) {
    // Raises the top edge by `c`, so that the caption above the page body is repainted along with
    // it.
    CRect body = view->GetScrnCoordinates();
    body.top -= c;
    InvalidateRect(RecalculateRect(body), false);
}

void CScrollViewRIV4100::SetActivePageView(bool skipErase) {
    // Moves the highlight from m_currentPageView to the view in the selection's page controller.
    // Both are repainted, and the old page's items lose their selection marks, but only when the
    // two views differ. Without an open selected view the current page view becomes null.
    CCeSelection* selection = izav::views::TheSelection();
    const int kind = selection ? selection->GetSelection() : SEL_NONE;
    if (skipErase && kind != SEL_GROUP && kind != SEL_SEVERAL)
        SetSkipErase(true);
    int c = 0;
    if (Doc()) {
        const float z = Doc()->GetZoomFactor();
        // The caption allowance follows the zoom above one half and is a fixed 14 from there down:
        // zoom 1.0 gives 16, 0.75 gives 12, and both 0.5 and 0.25 give 14.
        c = z > 0.5f ? TruncToInt(16.0f * z) : 14;
    }
    CViewPage* selected = selection ? selection->GetCtrlPage().GetViewPage() : nullptr;
    if (!IsViewPageOpen(selected))
        selected = nullptr;
    if (selected) {
        selected->SetRepaint(true);
        InvalidateBody(selected, c);
    }
    if (IsViewPageOpen(m_currentPageView) && m_currentPageView != selected) {
        if (CFolderPage* page = m_currentPageView->GetFolderPage())
            page->ResetAllWidgetsToUnSelectedState();
        m_currentPageView->SetRepaint(true);
        InvalidateBody(m_currentPageView, c);
    }
    m_currentPageView = selected;
}

void CScrollViewRIV4100::RecalculateFrameRects(CViewPage* view) {
    if (!view || !view->GetFolderPage())
        return;
    CFolderPage* page = view->GetFolderPage();
    // The page's groups and the view's drawn groups are matched by index, so both must be in the
    // same order. Each group's rectangle becomes the union of its drawn members' screen
    // rectangles.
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
    // Scans downwards row by row from the bottom of the last insert and, within a row, from left
    // to right. It does not go back to rows above the start, so (-1, -1) can come back although
    // there is a gap higher up.
    const CPoint none{-1, -1};
    if (!page)
        return none;
    const CDimension size = page->GetDimension(true);
    const int W = size.GetWidth();
    const int H = size.GetHeight();
    const CRect last = page->GetLastInsertRect();
    // A search never starts above the page's first row (a paste marks the
    // last insert with -1).
    for (int y = std::max(0, last.bottom); y + h <= H; ++y) {
        // Just the top row continues to the right of the last insert; lower rows start at the left
        // edge.
        int x = y == 0 ? std::max(0, last.right) : 0;
        while (x + w <= W) {
            if (page->GetNrOfWidgets() == 0)
                return CPoint{x, y};
            int next = -1;
            for (int i = 0; i < page->GetNrOfWidgets() && next < 0; ++i) {
                const CWidget* item = page->GetWidget(i);
                if (!item)
                    continue;
                const CPoint p = item->GetPosition(true);
                const CDimension d = item->GetDimension(true);
                // Touching counts as overlap, so a free place keeps a gap to its neighbours. With
                // an item at x 10, 20 wide, in the same rows, a new item 15 wide tried at x 0 is
                // blocked, as 15 < 10 fails, and the search jumps to 10 + 20 + 1 = 31.
                const bool apart =
                    x + w < p.x || x > p.x + d.GetWidth() || y + h < p.y || y > p.y + d.GetHeight();
                if (!apart)
                    next = p.x + d.GetWidth() + 1;
            }
            if (next < 0)
                return CPoint{x, y};
            // Always forward, also past an item with a damaged negative size.
            x = std::max(x + 1, next);
        }
    }
    return none;
}

void CScrollViewRIV4100::RebuildTabOrder() {
    // Sorts the items by top edge, then by left edge, with each group standing in the list once
    // through its first member. The old order is cleared before the page is checked, so a view
    // without a page keeps an empty one.
    CViewPage* view = IsViewPageOpen(m_currentPageView) ? m_currentPageView : nullptr;
    if (!view)
        return;
    view->ClearTabOrder();
    CFolderPage* page = view->GetFolderPage();
    if (!page)
        return;
    // Keys in zoomed coordinates: the group rectangle is kept zoomed, so
    // free items use their zoomed positions too.
    struct Entry {
        CWidget* item;
        CWidgetFrame* group;
        CPoint key;
    };
    std::vector<Entry> order;
    for (int i = 0; i < page->GetNrOfWidgets(); ++i) {
        CWidget* item = page->GetWidget(i);
        if (!item)
            continue;
        CWidgetFrame* group =
            item->IsGrouped() == GROUP_FRAME_MEMBER ? page->FindIndex(item) : nullptr;
        if (group && std::any_of(order.begin(), order.end(),
                                 [group](const Entry& e) { return e.group == group; }))
            continue; // the group is represented by its first member
        // The group's key is the corner of its members' zoomed union: the
        // stored group rectangle is sometimes in layout coordinates.
        CRect united;
        for (int m = 0; group && m < group->GetNrOfMembers(); ++m)
            if (const CWidget* member = group->GetMember(m))
                united = CRect::Union(united, member->GetZoomedRect());
        const CPoint key = group ? CPoint{united.left, united.top} : item->GetPosition(true);
        // Inserts before the first entry with a strictly greater key, so items with equal keys
        // stay in page order. Keys (50, 0), (10, 20), (0, 0) end up as (0, 0), (50, 0), (10, 20).
        auto at = std::find_if(order.begin(), order.end(), [key](const Entry& e) {
            return e.key.y > key.y || (e.key.y == key.y && e.key.x > key.x);
        });
        order.insert(at, Entry{item, group, key});
    }
    for (const Entry& e : order)
        view->AddToTabOrder(e.item);

    const int type = page->GetFolderType();
    if (type != FOLDER_DEVICE_OVERVIEW_TEMPLATE && type != FOLDER_PAGE_OVERVIEW_TEMPLATE)
        return;
    // Template pages are kept in position order: each entry, followed by the
    // rest of its group's block, written back only when it differs.
    std::vector<CWidget*> items;
    for (const Entry& e : order) {
        if (!e.group) {
            items.push_back(e.item);
            continue;
        }
        // Walks the page instead of the group, so the members keep their present order relative to
        // each other.
        for (int i = 0; i < page->GetNrOfWidgets(); ++i)
            if (CWidget* item = page->GetWidget(i); item && e.group->IsMember(item))
                items.push_back(item);
    }
    std::vector<CWidget*> current;
    for (int i = 0; i < page->GetNrOfWidgets(); ++i)
        if (CWidget* item = page->GetWidget(i))
            current.push_back(item);
    // The counts guard against losing an item: `current` skips null slots, so a page with one has
    // fewer entries than GetNrOfWidgets and is left as it is. Equal lists are not written back
    // either.
    if (items != current && items.size() == current.size() &&
        static_cast<int>(items.size()) == page->GetNrOfWidgets())
        page->SetWidgetSet(CWidgetRefs{items});
}

bool CScrollViewRIV4100::IsPositionAllowed(const CViewPage* page, const CViewWidget* item, int x,
                                           int y) const {
    if (!page || !item)
        return false;
    // The item keeps its size and is tested at the new place in screen coordinates; a partial
    // overlap is enough. On a page starting at x 100, an item 30 wide is refused at x 70, where
    // its right edge just touches, and accepted at 71.
    const CRect r = item->GetScrnCoordinates();
    const CRect moved{x, y, x + r.Width(), y + r.Height()};
    return Intersects(moved, page->GetScrnCoordinates());
}

bool CScrollViewRIV4100::IsPositionAllowed(const CViewPage* page, const CViewWidget* item,
                                           const CDimension& size) const {
    if (!page || !item)
        return false;
    // Here the top left corner stays and the size changes. A zero or negative width or height is
    // refused, as such a rectangle overlaps nothing.
    const CRect r = item->GetScrnCoordinates();
    const CRect sized{r.left, r.top, r.left + size.GetWidth(), r.top + size.GetHeight()};
    return Intersects(sized, page->GetScrnCoordinates());
}

template <typename Visit> void CScrollViewRIV4100::ForEachSelectedItem(Visit visit) {
    for (int i = 0; i < GetNrOfFolders(); ++i) {
        CViewPage* view = GetPageView(i);
        if (!view)
            continue;
        // Selection is read from the model item, not from the drawn one. The area is invalidated
        // before the visitor runs, because the visitor may change the very selection and group
        // state that the outline shows.
        for (int k = 0; k < view->GetNrOfWidgets(); ++k) {
            CViewWidget* item = view->GetWidget(k);
            CWidget* model = item ? item->GetModelWidget() : nullptr;
            if (!model || !model->IsSelected())
                continue;
            // The item and its one-pixel outline around it (its group's).
            view->InvalidateItem(*item);
            visit(*model);
        }
    }
}

void CScrollViewRIV4100::UnselectAllWidgets() {
    // Only the temporary grouping of a multiple selection is dissolved; members of a real group
    // keep their group state.
    ForEachSelectedItem([](CWidget& model) {
        model.SetSelection(false);
        if (model.IsGrouped() == GROUP_MULTI_SELECTION)
            model.SetGrouped(GROUP_FREE);
    });
}

void CScrollViewRIV4100::InvalidateSelectedWidgets() {
    // The visitor does nothing, as the walk itself already invalidates each selected item.
    ForEachSelectedItem([](CWidget&) {});
}

void CScrollViewRIV4100::ClearWidgetFlagsFromTree() {
    m_remembered = nullptr;
    for (int i = 0; i < GetNrOfFolders(); ++i)
        if (CViewPage* view = GetPageView(i); view && view->GetFolderPage())
            view->GetFolderPage()->ResetAllWidgetsToUnSelectedState();
    UnselectAllWidgets();
}

void CScrollViewRIV4100::KeyboardReselect() {
    SetActivePageView(false);
    if (m_canvas)
        m_canvas->TakeFocus();
    InvalidateSelectedWidgets();
    ReleaseDragImage();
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
        // The edges are one-pixel strips just outside the page. For a page from (20, 40) to (120,
        // 140) the right one is column 120, the bottom one row 140 and the left one column 19. The
        // bottom strip runs one pixel further right, and the left one a pixel further down, to
        // close the corners.
        const CRect r = view->GetScrnCoordinates();
        // Right, bottom and left edges; the top lies under the caption.
        izav::views::FillPixels(dc, CRect{r.right, r.top, r.right + 1, r.bottom}, black);
        izav::views::FillPixels(dc, CRect{r.left, r.bottom, r.right + 1, r.bottom + 1}, black);
        izav::views::FillPixels(dc, CRect{r.left - 1, r.top + 1, r.left, r.bottom + 1}, black);
    }
    // Drawn after the pages, so that the drag outline lies on top of them.
    DrawDragOverlay(dc);
}

void CScrollViewRIV4100::OnActivateView(bool activate, wxView* activated, wxView* deactivated) {
    if (activate && activated == this) {
        InvalidateAll(true);
        if (m_canvas)
            m_canvas->UpdateNow();
    }
    wxView::OnActivateView(activate, activated, deactivated);
}

void CScrollViewRIV4100::OnJobOwnsModel(bool owned) {
    // The flag changes before anything is refreshed, since Draw returns at once while it is set.
    // When the model comes back, the views are marked for repainting because the job may have
    // changed what they show.
    m_modelLent = owned;
    if (owned)
        return;
    for (int i = 0; i < GetNrOfFolders(); ++i)
        if (CViewPage* view = GetPageView(i))
            view->SetRepaint(true);
    RefreshLayout();
}

// --- Update hints ---

CViewPage* CScrollViewRIV4100::PageViewOfHintObject(const CUpdateHint& hint) const {
    // The code's range decides which widget type the hint may name: 300 to 399 a button, 400 to
    // 499 a panel, 500 to 549 a frame. From 550 to 699 only the folder counts, and other codes
    // find no page here.
    const int code = hint.code;
    const CFolder* folder = hint.folder;
    const CWidget* widget = hint.widget;
    // A widget of the right type wins over the folder. `widgetMatches` is true only for a widget
    // that is not null, so following it is valid; otherwise the folder must be exactly a page.
    auto pageOr = [&](bool widgetMatches) -> CViewPage* {
        if (widgetMatches)
            return FindPageView(widget->GetParentFolder());
        if (IsExactly<CFolderPage>(folder))
            return FindPageView(static_cast<const CFolderPage*>(folder));
        return nullptr;
    };
    if (code >= 300 && code <= 399)
        return pageOr(IsExactly<CWidgetButton>(widget));
    if (code >= 400 && code <= 499)
        return pageOr(IsExactly<CWidgetPanel>(widget));
    if (code >= 500 && code <= 549)
        return pageOr(IsExactly<CWidgetFrame>(widget));
    if (code >= 550 && code <= 699)
        return pageOr(false);
    return nullptr;
}

void CScrollViewRIV4100::Rebuild(CViewPage* view, bool removeSelection) {
    if (!view)
        return;
    // The selection goes first, while the drawn items it may refer to still exist. The items are
    // then made anew from the page and positioned before the repaint is requested.
    if (removeSelection)
        RemoveSelection(view);
    view->RemoveAllWidgets();
    view->AddAllWidgets();
    view->RepositionWidgets();
    view->SetRepaint(true);
}

// Handles a hint in five steps around `R`, the page view to repaint, which a later step may
// replace or clear. Steps 1 and 2 find it from the selection and from the hint's object, step 3
// acts on the code, step 4 redoes the Tab order and arrangement, and step 5 repaints the page if
// it is still open.
void CScrollViewRIV4100::OnUpdate(IDocView*, const CUpdateHint& hint) {
    IZAV_TRACE(TRACE_FREQUENT, "CScrollViewRIV4100::OnUpdate");
    CCeSelection* selection = izav::views::TheSelection();
    const int kind = selection ? selection->GetSelection() : SEL_NONE;
    const int code = hint.code;
    CViewPage* R = nullptr;
    const HintReach reach = ReachOf(hint);
    // The face of the hint's item is rendered again where it stands now.
    const CViewWidget* face = reach == HintReach::Face ? FindViewWidget(hint.widget) : nullptr;
    // When a face hint names an item that has no drawn counterpart, `face` is null and the update
    // falls back to repainting the whole page.
    const bool partial = reach == HintReach::Places || face;
    if (face && face->GetViewPage() && IsViewPageOpen(face->GetViewPage()))
        face->GetViewPage()->InvalidateItem(*face);

    // 1. The selected page for the selection hints.
    if (code >= 100 && code <= 199 && selection) {
        if (kind == SEL_BUTTON || kind == SEL_PANEL || kind == SEL_STATUS_FIELD ||
            kind == SEL_PAGE || kind == SEL_CAPTION) {
            CViewPage* selected = selection->GetCtrlPage().GetViewPage();
            R = IsViewPageOpen(selected) ? selected : nullptr;
        } else if (kind == SEL_TREE_PAGE || kind == SEL_TREE_HOME_PAGE) {
            // The tree puts the page it selects into the page controller.
            R = FindPageView(selection->GetFolderPage());
        }
        // A partial update leaves the flag alone, because setting it would make step 5 repaint the
        // whole page.
        if (R && !partial)
            R->SetRepaint(true);
    }
    // 2. The page of the hint's object.
    if (hint.folder || hint.widget) {
        // The page of the hint's own object takes precedence over the selected one, which may be a
        // different page.
        if (CViewPage* found = PageViewOfHintObject(hint)) {
            R = found;
            if (!partial)
                R->SetRepaint(true);
        }
    }
    // 3. The code's own action.
    switch (code) {
    case HINT_SELECTION_POSITION:
        // Looks the page up again because groups and multiple selections, which step 1 does not
        // handle, can be moved too.
        if (selection && (kind == SEL_BUTTON || kind == SEL_PANEL || kind == SEL_STATUS_FIELD ||
                          kind == SEL_GROUP || kind == SEL_SEVERAL)) {
            CViewPage* selected = selection->GetCtrlPage().GetViewPage();
            R = IsViewPageOpen(selected) ? selected : nullptr;
            if (R)
                R->RepositionWidgets();
        }
        break;
    case HINT_BORDER:
    case HINT_GRID:
        for (int i = 0; i < GetNrOfFolders(); ++i)
            if (CViewPage* view = GetPageView(i))
                view->SetRepaint(true);
        InvalidateAll(false);
        break;
    case HINT_BUTTON_REMOVED:
    case HINT_BUTTON_INSERTED:
    case HINT_STATUSFIELD_REMOVED:
    case HINT_STATUSFIELD_INSERTED:
    case HINT_PANEL_REMOVED:
    case HINT_PANEL_INSERTED:
    case HINT_FRAME_CHANGED:
    case HINT_SELECTION_CHANGED:
    case HINT_ZORDER: {
        // These codes add, remove or reorder items, so moving the drawn ones is not enough and the
        // view is rebuilt. Only an exact page in the hint's folder counts here, replacing whatever
        // steps 1 and 2 found. A change of drawing order keeps the selection.
        const auto* page = IsExactly<CFolderPage>(hint.folder)
                               ? static_cast<const CFolderPage*>(hint.folder)
                               : nullptr;
        R = FindPageView(page);
        Rebuild(R, code != HINT_ZORDER);
        break;
    }
    case HINT_FRAME_POSITION:
    case HINT_SELECTION_MOVED:
        if (R)
            R->RepositionWidgets();
        break;
    case HINT_PAGE_REMOVED:
        if (IsExactly<CFolderPage>(hint.folder)) {
            auto* page = const_cast<CFolderPage*>(static_cast<const CFolderPage*>(hint.folder));
            // `R` is dropped before ClosePage removes the view it points to, so that the later
            // steps do not follow it.
            if (R && R->GetFolderPage() == page)
                R = nullptr;
            ClosePage(page);
        }
        break;
    case HINT_DEVICE_REMOVED:
        if (hint.folder) {
            // Closes the open views of the device's direct child pages; children that are not
            // pages are passed over.
            for (int i = 0; i < hint.folder->GetNrOfFolders(); ++i) {
                auto* page = dynamic_cast<CFolderPage*>(hint.folder->GetFolder(i));
                if (!page)
                    continue;
                if (R && R->GetFolderPage() == page)
                    R = nullptr;
                ClosePage(page);
            }
        }
        break;
    default:
        break;
    }
    // A device's name stands in the caption of each of its open pages.
    const CFolder* renamed = nullptr;
    // A device hint names the device itself. A label hint may name it as its folder; if that
    // folder is missing or is a page, the device selected in the tree is used, and without one no
    // captions are touched.
    if (code == HINT_DEVICE_CHANGED)
        renamed = hint.folder;
    else if (code == HINT_SELECTION_LABEL)
        renamed = hint.folder && !IsExactly<CFolderPage>(hint.folder) ? hint.folder
                  : selection && (kind == SEL_TREE_DEVICE || kind == SEL_TREE_HOME_DEVICE)
                      ? selection->GetFolderDevice()
                      : nullptr;
    if (renamed)
        for (int i = 0; i < GetNrOfFolders(); ++i)
            if (CViewPage* view = GetPageView(i);
                view && view->GetFolderPage() &&
                view->GetFolderPage()->GetParentFolder() == renamed) {
                view->SetRepaint(true);
                InvalidateRect(RecalculateRect(view->GetBufferRect()), false);
            }
    // 4. Tab order and arrangement.
    RebuildTabOrder();
    // Runs for every hint, and before step 5, because it can move the page views and step 5 needs
    // the screen rectangle where the page finally stands.
    RepositionPages();
    // 5. The page to repaint, when it is still open.
    // After a hint that changed items only, their areas are invalidated
    // already; a whole repaint asked for before still repaints the whole page.
    if (R && IsViewPageOpen(R) && (!partial || R->NeedsRepaint())) {
        // For example, HINT_SELECTION_DIMENSION is partial: unless the page was already flagged,
        // no whole repaint is added here. HINT_BUTTON_INSERTED is not partial, so its page is
        // repainted whole.
        R->SetRepaint(true);
        InvalidateRect(RecalculateRect(R->GetScrnCoordinates()), false);
    }
}
