/*
 * Keeps the page views of one document and turns points, Tab steps and zoom commands into
 * selection, layout and repaints. Whatever picks an item first fills the selection's controllers
 * and then sets the selection kind. A zoom command pushes its history entry while the old factor
 * still stands, rescales the open pages and the system page, and then goes through OnSize, which
 * places the pages in rows and moves the tracker. Page and item rectangles are in layout
 * coordinates, so client points get the scroll position added before a hit test, and rectangles
 * lose it before a repaint.
 */
#include "editor/views/layout/scroll_view_base.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "editor/documents/commit.h"
#include "editor/documents/undo_element.h"
#include "editor/docview/command_ids.h"
#include "editor/model/folder_page.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/model/widget_status_field.h"
#include "editor/views/items/view_page.h"
#include "editor/views/selection/ce_selection.h"

using izav::TruncToInt;

namespace izav::views {

// A kind without a case of its own counts as an ordinary page, so the result can be passed to
// SetSelection as it is.
SelectionKind PageSelectionKind(int pageViewKind) {
    switch (pageViewKind) {
    case PAGEVIEW_SYSTEM_PAGE:
        return SEL_SYSTEM_PAGE;
    case PAGEVIEW_DEVICE_TEMPLATE:
        return SEL_DEVICE_TEMPLATE_PAGE;
    case PAGEVIEW_PAGE_TEMPLATE:
        return SEL_PAGE_TEMPLATE_PAGE;
    default:
        return SEL_PAGE;
    }
}

PageViewKind PageViewKindOf(int folderType) {
    switch (folderType) {
    case FOLDER_SYSTEM_PAGE:
        return PAGEVIEW_SYSTEM_PAGE;
    case FOLDER_DEVICE_OVERVIEW_TEMPLATE:
        return PAGEVIEW_DEVICE_TEMPLATE;
    case FOLDER_PAGE_OVERVIEW_TEMPLATE:
        return PAGEVIEW_PAGE_TEMPLATE;
    default:
        return PAGEVIEW_PAGE;
    }
}

} // namespace izav::views

namespace {

// The right and bottom edges lie outside. A caption ends at the y where its page body begins, so a
// point on that line belongs to the body and not to both.
bool Holds(const CRect& r, const CPoint& p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The zoom targets of the five fixed zoom commands.
std::optional<float> ZoomTarget(int command) {
    switch (command) {
    case ID_VIEW_ZOOM50:
        return 0.5f;
    case ID_VIEW_ZOOM100:
        return 1.0f;
    case ID_VIEW_ZOOM200:
        return 2.0f;
    case ID_VIEW_ZOOM300:
        return 3.0f;
    case ID_VIEW_ZOOM400:
        return 4.0f;
    default:
        return std::nullopt;
    }
}

// The system page is taken by position: child 2 of the root folder. The result is null without a
// document, without a root, or when that child is not a page; ZoomPage ignores a null page, so
// callers pass the result on unchecked.
CFolderPage* SystemPage(CDocBase* document) {
    CFolder* root = document ? document->GetFolder(0) : nullptr;
    return root ? dynamic_cast<CFolderPage*>(root->GetFolder(2)) : nullptr;
}

} // namespace

CScrollViewBase::CScrollViewBase() {
    m_tracker.SetRectTracker(CRect{});
}

CScrollViewBase::~CScrollViewBase() {
    // wxView's own destructor closes the frame, whose canvas would call back
    // into this part of the view after it is gone.
    if (m_canvas)
        m_canvas->ForgetView();
    // Both pointers are cleared before the page views are removed, so the removals below find
    // neither a canvas to call nor a current page view.
    m_canvas = nullptr;
    m_currentPageView = nullptr;
    RemoveAllFolders();
}

void CScrollViewBase::SetDocument(CDocBase* document) {
    // The old registration is dropped before the new one is made, so the view is not listed with
    // two documents at once. A null document leaves it unregistered.
    m_registration.Reset();
    if (document)
        m_registration = document->RegisterView(this);
}

float CScrollViewBase::Zoom() const {
    // Without a document, or with one outside the network family, the layout counts as unzoomed
    // whatever factor is stored.
    if (!Doc() || !Doc()->IsNetworkFamily())
        return 1.0f;
    return izav::EffectiveZoom(Doc()->GetZoomFactor());
}

// --- Page view list ---

CViewPage* CScrollViewBase::GetPageView(int index) const {
    return dynamic_cast<CViewPage*>(m_pageViews.GetFolder(index));
}

IPageView* CScrollViewBase::GetFolder(int index) const {
    return GetPageView(index);
}

int CScrollViewBase::AddFolder(std::unique_ptr<CViewFolder> view) {
    return m_pageViews.AddFolder(std::move(view));
}

// Compares the address and does not look into the page view. It must run before the view is
// destroyed, or m_currentPageView would be left dangling.
void CScrollViewBase::ForgetPageView(const CViewPage* view) {
    if (!view)
        return;
    if (m_currentPageView == view)
        m_currentPageView = nullptr;
    // The page view's own destructor tells the selection and the transfer
    // object; the tracker only keeps a rectangle.
}

bool CScrollViewBase::RemoveFolder(int index) {
    ForgetPageView(GetPageView(index));
    return m_pageViews.RemoveFolder(index);
}

void CScrollViewBase::RemoveAllFolders() {
    // Removes from the end, so no remaining page view changes its index. Going through
    // RemoveFolder rather than clearing the set makes sure that each view is forgotten first.
    while (GetNrOfFolders() > 0)
        RemoveFolder(GetNrOfFolders() - 1);
}

// --- Margins and size ---

void CScrollViewBase::SetScreenSize(int width, int height) {
    IZAV_TRACE(TRACE_FUNCTION, "CScrollViewBase::SetScreenSize - (" + std::to_string(width) + "," +
                                   std::to_string(height) + ")");
    m_screenSize = CPoint{width, height};
    if (m_canvas)
        m_canvas->SetVirtualSize(width, height);
}

// --- Coordinates ---

CPoint CScrollViewBase::RecalculatePoint(int x, int y) const {
    // Client to layout: with the surface scrolled down by 300, the client point 10,20 becomes
    // 10,320. Without a canvas the scroll position counts as 0,0.
    const CPoint scroll = m_canvas ? m_canvas->GetScrollPosition() : CPoint{};
    return CPoint{x + scroll.x, y + scroll.y};
}

CRect CScrollViewBase::RecalculateRect(const CRect& r) const {
    // Despite the similar name this goes the opposite way to RecalculatePoint, from layout to
    // client: a top of 320 with a scroll of 300 becomes 20. Use it for rectangles handed to
    // InvalidateRect.
    const CPoint scroll = m_canvas ? m_canvas->GetScrollPosition() : CPoint{};
    return CRect{r.left - scroll.x, r.top - scroll.y, r.right - scroll.x, r.bottom - scroll.y};
}

void CScrollViewBase::InvalidateRect(const CRect& clientRect, bool erase) {
    // The request is noted even when there is no canvas, and a later call without erase does not
    // take it back. It stands until TakeEraseRequest reads it.
    if (erase)
        m_eraseRequested = true;
    if (m_canvas)
        m_canvas->InvalidateRect(clientRect, erase);
}

void CScrollViewBase::InvalidateAll(bool erase) {
    if (erase)
        m_eraseRequested = true;
    if (m_canvas)
        m_canvas->InvalidateAll(erase);
}

// Reading consumes both flags: a pending skip suppresses this one erase and is then used up, so
// the next request counts again.
bool CScrollViewBase::TakeEraseRequest() {
    const bool erase = m_eraseRequested && !m_skipErase;
    m_skipErase = false;
    m_eraseRequested = false;
    return erase;
}

// --- Finders ---

namespace {

// The first page view's view of `model` that `match` takes.
template <typename Match>
CViewWidget* FindItem(const CViewFolderSet& views, const CWidget* model, Match match) {
    // Each page offers one view of the model. When `match` refuses that view the search goes on
    // with the next page, so a model drawn on several pages is still found where its view has the
    // wanted type.
    for (int i = 0; i < views.GetNrOfFolders(); ++i) {
        auto* page = dynamic_cast<CViewPage*>(views.GetFolder(i));
        if (!page)
            continue;
        if (CViewWidget* item = page->FindItemView(model); item && match(*item))
            return item;
    }
    return nullptr;
}

} // namespace

CViewWidget* CScrollViewBase::FindViewButton(const CWidget* item) const {
    if (!item)
        return nullptr;
    // Status fields are accepted as well as buttons, so a caller that needs a real button view has
    // to check the type of what it gets.
    return FindItem(m_pageViews, item, [](const CViewWidget& v) {
        return v.GetWidgetType() == VIEW_BUTTON || v.GetWidgetType() == VIEW_STATUSFIELD;
    });
}

CViewWidget* CScrollViewBase::FindViewPanel(const CWidget* item) const {
    if (!item)
        return nullptr;
    return FindItem(m_pageViews, item,
                    [](const CViewWidget& v) { return v.GetWidgetType() == VIEW_PANEL; });
}

CViewWidget* CScrollViewBase::FindViewStatusField(const CWidget* item) const {
    if (!item)
        return nullptr;
    return FindItem(m_pageViews, item,
                    [](const CViewWidget& v) { return v.GetWidgetType() == VIEW_STATUSFIELD; });
}

CViewFrame* CScrollViewBase::FindViewFrame(const CWidgetFrame* frame) const {
    if (!frame)
        return nullptr;
    for (int i = 0; i < GetNrOfFolders(); ++i) {
        CViewPage* page = GetPageView(i);
        if (!page)
            continue;
        for (int k = 0; k < page->GetNrOfViewFrames(); ++k)
            if (CViewFrame* v = page->GetViewFrameSet(k); v && v->GetWidgetFrame() == frame)
                return v;
    }
    return nullptr;
}

CViewWidget* CScrollViewBase::FindViewWidget(const CWidget* item) const {
    if (!item)
        return nullptr;
    // The model's type picks the finder, and a type with no case gives null. SelectGroupAt relies
    // on this to leave out members that are not drawn on an open page.
    switch (item->GetWidgetType()) {
    case WIDGET_BUTTON:
        return FindViewButton(item);
    case WIDGET_PANEL:
        return FindViewPanel(item);
    case WIDGET_STATUSFIELD:
        return FindViewStatusField(item);
    default:
        return nullptr;
    }
}

CViewPage* CScrollViewBase::FindPageView(const CFolderPage* page) const {
    if (!page)
        return nullptr;
    for (int i = 0; i < GetNrOfFolders(); ++i)
        if (CViewPage* v = GetPageView(i); v && v->GetFolderPage() == page)
            return v;
    return nullptr;
}

IPageView* CScrollViewBase::FindViewPage(const CFolderPage* page) const {
    return FindPageView(page);
}

namespace {

CViewPage* HolderOf(const CViewFolderSet& views, const CViewWidget* item, int onlyKind,
                    int notKind) {
    // A filter of -1 is off; otherwise `onlyKind` limits the search to pages of that kind and
    // `notKind` passes over pages of that kind. The item is compared by address and not looked
    // into.
    if (!item)
        return nullptr;
    for (int i = 0; i < views.GetNrOfFolders(); ++i) {
        auto* page = dynamic_cast<CViewPage*>(views.GetFolder(i));
        if (!page || (onlyKind >= 0 && page->GetFolderType() != onlyKind) ||
            (notKind >= 0 && page->GetFolderType() == notKind))
            continue;
        for (int k = 0; k < page->GetNrOfWidgets(); ++k)
            if (page->GetWidget(k) == item)
                return page;
    }
    return nullptr;
}

} // namespace

CViewPage* CScrollViewBase::FindViewPage(const CViewButton* item) const {
    return HolderOf(m_pageViews, item, -1, -1);
}
// Panels are looked for on all pages but the system page, and status fields on the system page
// alone.
CViewPage* CScrollViewBase::FindViewPage(const CViewPanel* item) const {
    return HolderOf(m_pageViews, item, -1, PAGEVIEW_SYSTEM_PAGE);
}
CViewPage* CScrollViewBase::FindViewPage(const CViewStatusField* item) const {
    return HolderOf(m_pageViews, item, PAGEVIEW_SYSTEM_PAGE, -1);
}

// --- Selection ---

namespace {

// Puts the item and its drawn item into the item's own controller.
void FillItemController(CCeSelection& selection, CViewWidget& view) {
    // One controller is written, the one for the view's type; the others keep what they held. The
    // selection kind set afterwards therefore has to match this type, or readers would look at an
    // older item.
    CWidget* item = view.GetModelWidget();
    switch (view.GetWidgetType()) {
    case VIEW_BUTTON:
        selection.GetCtrlButton().SetWidgetButton(dynamic_cast<CWidgetButton*>(item));
        selection.GetCtrlButton().SetViewButton(dynamic_cast<CViewButton*>(&view));
        break;
    case VIEW_PANEL:
        selection.GetCtrlPanel().SetWidgetPanel(dynamic_cast<CWidgetPanel*>(item));
        selection.GetCtrlPanel().SetViewPanel(dynamic_cast<CViewPanel*>(&view));
        break;
    case VIEW_STATUSFIELD:
        selection.GetCtrlStatusField().SetWidgetStatusField(
            dynamic_cast<CWidgetStatusField*>(item));
        selection.GetCtrlStatusField().SetViewStatusField(dynamic_cast<CViewStatusField*>(&view));
        break;
    default:
        break;
    }
}

// Anything that is neither a button nor a panel comes out as a status field, so callers rule out
// other view types, such as frames, beforehand.
SelectionKind ItemKind(int viewType) {
    switch (viewType) {
    case VIEW_BUTTON:
        return SEL_BUTTON;
    case VIEW_PANEL:
        return SEL_PANEL;
    default:
        return SEL_STATUS_FIELD;
    }
}

void FillPageController(CCeSelection& selection, CViewPage& view) {
    selection.GetCtrlPage().SetFolderPage(view.GetFolderPage());
    selection.GetCtrlPage().SetViewPage(&view);
}

} // namespace

// Selects the whole group through one of its members. The frame, item and page controllers are
// filled before SetSelection, so whoever reads the selection from then on finds them complete. The
// pressed member stays in its own controller beside the group.
void CScrollViewBase::SelectGroupAt(CCeSelection& selection, CViewPage& pageView, CViewWidget& item,
                                    CWidgetFrame& frame) {
    selection.GetCtrlFrame().SetWidgetFrame(&frame);
    FillItemController(selection, item);
    FillPageController(selection, pageView);
    selection.GetCtrlFrame().SetViewFrame(pageView.FindIndex(&item));
    selection.SetSelection(SEL_GROUP, Doc());
    // The group's rectangle is the union of its members' zoomed rectangles, leaving out members
    // without a drawn view. Members at 10,10,50,30 and 40,20,90,60 give 10,10,90,60.
    CRect united;
    for (int m = 0; m < frame.GetNrOfMembers(); ++m)
        if (CWidget* member = frame.GetMember(m); member && FindViewWidget(member))
            united = CRect::Union(united, member->GetZoomedRect());
    frame.SetFrameCoord(united.left, united.top, united.right, united.bottom);
}

void CScrollViewBase::RememberSelection() {
    CCeSelection* selection = izav::views::TheSelection();
    // Only this configuration's own selection is remembered: one already
    // taken or given up by the configuration coming to the front (which may
    // hear of the switch first, and has this one remember it then) leaves
    // what was remembered alone.
    if (!selection || !Doc() || selection->GetDocument() != Doc())
        return;
    // Emptied first, so a kind that names no item below leaves a null item and RestoreSelection
    // goes by the page instead of an earlier item.
    m_left = {};
    m_left.kind = selection->GetSelection();
    m_left.page = selection->GetFolderPage();
    switch (m_left.kind) {
    case SEL_BUTTON:
        m_left.item = selection->GetWidgetButton();
        break;
    case SEL_PANEL:
        m_left.item = selection->GetWidgetPanel();
        break;
    case SEL_STATUS_FIELD:
        m_left.item = selection->GetWidgetStatusField();
        break;
    case SEL_GROUP:
        // A group is remembered by its first widget. RestoreSelection asks the page for the frame
        // again from that widget, so the frame itself may have been replaced in the meantime.
        m_left.item =
            selection->GetWidgetFrame() ? selection->GetWidgetFrame()->GetWidget(0) : nullptr;
        break;
    default:
        break;
    }
}

bool CScrollViewBase::RestoreSelection() {
    CCeSelection* selection = izav::views::TheSelection();
    // Taking the value empties m_left, so one remembered selection is tried once: a second call
    // finds SEL_NONE and returns false, even if the first one failed.
    const LeftSelection left = std::exchange(m_left, {});
    if (!selection || !Doc() || left.kind == SEL_NONE)
        return false;
    // Only what is drawn here now counts: the remembered pointers are
    // compared, never followed, until a drawn item or page view confirms them.
    for (int i = 0; i < GetNrOfFolders(); ++i) {
        CViewPage* pageView = GetPageView(i);
        CFolderPage* page = pageView ? pageView->GetFolderPage() : nullptr;
        if (!page)
            continue;
        // With an item remembered, the item alone decides. If no open page draws it any more, the
        // loop runs out and the result is false; its page is not selected in its place.
        if (left.item) {
            for (int k = 0; k < pageView->GetNrOfWidgets(); ++k) {
                CViewWidget* item = pageView->GetWidget(k);
                CWidget* model = item ? item->GetModelWidget() : nullptr;
                const int type = item ? item->GetWidgetType() : 0;
                if (!model || model != left.item ||
                    (type != VIEW_BUTTON && type != VIEW_PANEL && type != VIEW_STATUSFIELD))
                    continue;
                if (left.kind == SEL_GROUP) {
                    CWidgetFrame* frame = page->FindIndex(model);
                    // The widget is still drawn but belongs to no group now, so there is no group
                    // to bring back and nothing is selected.
                    if (!frame)
                        return false;
                    SelectGroupAt(*selection, *pageView, *item, *frame);
                    return true;
                }
                FillPageController(*selection, *pageView);
                FillItemController(*selection, *item);
                // The kind comes from the view found now, so it agrees with the controller that
                // was just filled.
                selection->SetSelection(ItemKind(type), Doc());
                return true;
            }
            continue;
        }
        if (page != left.page)
            continue;
        const bool pageKind = left.kind == SEL_PAGE || left.kind == SEL_SYSTEM_PAGE ||
                              left.kind == SEL_CAPTION || left.kind == SEL_DEVICE_TEMPLATE_PAGE ||
                              left.kind == SEL_PAGE_TEMPLATE_PAGE || left.kind == SEL_OTHER_PAGE;
        // The page is open, but the remembered kind was not a page kind, as with several selected
        // items. Selecting the page instead would be a different selection, so nothing is
        // restored.
        if (!pageKind)
            return false;
        FillPageController(*selection, *pageView);
        if (left.kind == SEL_SYSTEM_PAGE)
            if (CFolder* root = Doc()->GetFolder(0))
                selection->GetCtrlHome().SetFolderHome(root);
        selection->SetSelection(left.kind, Doc());
        return true;
    }
    return false;
}

// Hit test for a client point. Page views are tried in list order, each with its body first and
// then the caption above it. In the body an item wins over the page, and a group member selects
// its group. The result is the selection kind in force afterwards, which may be the earlier one
// when nothing was hit.
int CScrollViewBase::SetSelection(int x, int y) {
    IZAV_TRACE_FN("CScrollViewBase::SetSelection");
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection)
        return SEL_NONE;
    CPoint point{x, y};
    const bool origin = x == 0 && y == 0;
    if (Doc()) {
        point = RecalculatePoint(x, y);
        const float z = Zoom();
        bool selected = false;
        for (int i = 0; i < GetNrOfFolders() && !selected; ++i) {
            CViewPage* pageView = GetPageView(i);
            if (!pageView)
                continue;
            const CRect body = pageView->GetScrnCoordinates();
            if (Holds(body, point)) {
                selected = true;
                bool itemTook = false;
                // The table of places (each a pixel wider) passes over the
                // items far from the point without a visit to each.
                const std::vector<CRect>& places = pageView->ItemPlaces();
                // Runs from the last item to the first, so where items overlap the one later in
                // the list takes the hit.
                for (int k = pageView->GetNrOfWidgets() - 1; k >= 0 && !itemTook; --k) {
                    // The table is read with the item's own index, so it has to hold an entry for
                    // each widget in the same order. It is a coarse test; the item's exact
                    // rectangle decides below.
                    if (!Holds(places[static_cast<size_t>(k)], point))
                        continue;
                    CViewWidget* item = pageView->GetWidget(k);
                    if (!item || !Holds(item->GetScrnCoordinates(), point))
                        continue;
                    const int type = item->GetWidgetType();
                    if (type != VIEW_BUTTON && type != VIEW_PANEL && type != VIEW_STATUSFIELD)
                        continue; // a frame view takes no hit
                    itemTook = true;
                    CWidget* model = item->GetModelWidget();
                    CFolderPage* page = pageView->GetFolderPage();
                    if (model && model->IsGrouped() == GROUP_FRAME_MEMBER) {
                        if (CWidgetFrame* frame = page ? page->FindIndex(model) : nullptr)
                            SelectGroupAt(*selection, *pageView, *item, *frame);
                        else
                            selected = false; // a member without a group selects nothing
                    } else {
                        FillPageController(*selection, *pageView);
                        FillItemController(*selection, *item);
                        selection->SetSelection(ItemKind(type), Doc());
                    }
                }
                if (!itemTook) {
                    FillPageController(*selection, *pageView);
                    const SelectionKind kind =
                        izav::views::PageSelectionKind(pageView->GetFolderType());
                    // The system page also needs the home controller, which is filled with the
                    // root folder before the kind is set.
                    if (kind == SEL_SYSTEM_PAGE)
                        if (CFolder* root = Doc()->GetFolder(0))
                            selection->GetCtrlHome().SetFolderHome(root);
                    selection->SetSelection(kind, Doc());
                }
                // Leaves the page loop even when a member without a group has cleared `selected`;
                // that press is then handled as a miss below.
                break;
            }
            // The caption sits directly above the body: with the body's top at 50 and a height of
            // 16 it covers y 34 to 49. Both rectangles are stored on the page view for each page
            // whose body was missed.
            const int captionHeight = pageView->GetCaptionHeight();
            const CRect caption{body.left, body.top - captionHeight, body.right, body.top};
            // The close box is the right end of the caption, 14 pixels wide times the zoom: 28 at
            // 2.0 and 7 at 0.5.
            const CRect close{body.right - TruncToInt(14.0f * z), body.top - captionHeight,
                              body.right, body.top};
            pageView->SetRectCaption(caption);
            pageView->SetRectClose(close);
            if (Holds(caption, point)) {
                selected = true;
                FillPageController(*selection, *pageView);
                // The close box lies inside the caption, so it is tested once the caption has the
                // point. The page controller is filled in both cases.
                selection->SetSelection(Holds(close, point) ? SEL_CLOSE_BOX : SEL_CAPTION, Doc());
            }
        }
        if (selected)
            return selection->GetSelection();
        // A call with 0,0 that hits nothing keeps the current selection.
        if (origin)
            return selection->GetSelection();
    }
    // Uses the scrolled point: a miss clears the selection when both coordinates differ from zero.
    // Client point 0,40 without scrolling therefore leaves it alone.
    if (point.x != 0 && point.y != 0)
        selection->UnSelectAll();
    return selection->GetSelection();
}

void CScrollViewBase::RemoveSelection(CViewPage* view) {
    IZAV_TRACE_FN("CScrollViewBase::RemoveSelection");
    CCeSelection* selection = izav::views::TheSelection();
    if (!Doc() || !view || !selection)
        return;
    const int kind = selection->GetSelection();
    bool clear = false;
    // Compares addresses against the page view's own list, so it works on the item view the
    // controller still names without looking into it.
    auto holds = [view](const CViewWidget* item) {
        if (!item)
            return false;
        for (int k = 0; k < view->GetNrOfWidgets(); ++k)
            if (view->GetWidget(k) == item)
                return true;
        return false;
    };
    if (kind == SEL_BUTTON)
        clear = holds(selection->GetCtrlButton().GetViewButton());
    else if (kind == SEL_PANEL)
        clear = holds(selection->GetCtrlPanel().GetViewPanel());
    else if (kind == SEL_PAGE || kind == SEL_DEVICE_TEMPLATE_PAGE ||
             kind == SEL_PAGE_TEMPLATE_PAGE || kind == SEL_OTHER_PAGE)
        clear = selection->GetCtrlPage().GetViewPage() == view;
    if (clear) {
        selection->UnSelectAll();
        // The empty rectangle takes the tracker off the item, and the redraw repaints the area it
        // covered last.
        m_tracker.DrawRectTracker(CRect{}, this, true);
    }
}

namespace {

CWidget* StepTab(CViewPage* view, CWidget* item, bool next) {
    const int n = view ? view->GetNrOfTabOrderWidgets() : 0;
    if (n == 0)
        return nullptr;
    // An item outside the list keeps -1, and the walk then enters at an end: forward at the first
    // entry, backward at the last. The list wraps as well: with three entries, forward from 2
    // gives 0 and backward from 0 gives 2.
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (view->GetTabOrderWidget(i) == item) {
            at = i;
            break;
        }
    if (next)
        return view->GetTabOrderWidget(at < 0 || at == n - 1 ? 0 : at + 1);
    return view->GetTabOrderWidget(at <= 0 ? n - 1 : at - 1);
}

} // namespace

// More than a lookup: it clears the selection marks of the selected page before stepping. The list
// walked is that of the page controller's view, and null comes back when there is none or it is
// empty.
CWidget* CScrollViewBase::GetNextTabWidget(CWidget* item) {
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection)
        return nullptr;
    if (CFolderPage* page = selection->GetFolderPage())
        page->ResetAllWidgetsToUnSelectedState();
    return StepTab(selection->GetCtrlPage().GetViewPage(), item, true);
}

CWidget* CScrollViewBase::GetPreviousTabWidget(CWidget* item) {
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection)
        return nullptr;
    if (CFolderPage* page = selection->GetFolderPage())
        page->ResetAllWidgetsToUnSelectedState();
    return StepTab(selection->GetCtrlPage().GetViewPage(), item, false);
}

// Moves the selection to the next or previous tab stop. It walks the tab order to an item, fills
// the controllers for it or its group, renews the selection marks on the page and ends with
// KeyboardReselect.
void CScrollViewBase::SelectByTab(bool next) {
    IZAV_TRACE(TRACE_COMMAND,
               next ? "CScrollViewBase::OnEditSelectNext" : "CScrollViewBase::OnEditSelectPrev");
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection)
        return;
    auto step = [&](CWidget* item) {
        return next ? GetNextTabWidget(item) : GetPreviousTabWidget(item);
    };
    // The walk clears the selection marks; the outlines they drew go too.
    InvalidateSelectedWidgets();
    CViewPage* pageView = selection->GetCtrlPage().GetViewPage();
    // Every walk is bounded by the list's length: an item outside the list
    // or a list without tab stops ends the walk instead of looping.
    const int bound = (pageView ? pageView->GetNrOfTabOrderWidgets() : 0) + 1;
    CWidget* found = nullptr;
    const int kind = selection->GetSelection();
    if (kind == SEL_BUTTON || kind == SEL_PANEL || kind == SEL_STATUS_FIELD) {
        CWidget* start = kind == SEL_BUTTON  ? static_cast<CWidget*>(selection->GetWidgetButton())
                         : kind == SEL_PANEL ? static_cast<CWidget*>(selection->GetWidgetPanel())
                                             : selection->GetWidgetStatusField();
        if (!start)
            return;
        // The start item is the fallback: when the walk comes round or finds no other tab stop,
        // the same item is selected and marked again.
        found = start;
        CWidget* at = start;
        for (int i = 0; i < bound; ++i) {
            at = step(at);
            if (!at || at == start)
                break;
            if (at->GetTabStop()) {
                found = at;
                break;
            }
        }
    } else if (kind == SEL_GROUP) {
        CWidgetFrame* frame = selection->GetWidgetFrame();
        // The walk out of a group begins at its first member. Unlike above there is no fallback,
        // so a list without tab stops leaves the selection kind as it was.
        CWidget* start = frame ? frame->GetMember(0) : nullptr;
        if (!start)
            return;
        CWidget* at = start;
        for (int i = 0; i < bound && !found; ++i) {
            at = step(at);
            if (!at)
                return;
            if (at->GetTabStop())
                found = at;
        }
        if (!found)
            return;
    } else {
        return;
    }

    CViewWidget* view = nullptr;
    switch (found->GetWidgetType()) {
    case WIDGET_BUTTON:
        view = FindViewButton(found);
        break;
    case WIDGET_PANEL:
        view = FindViewPanel(found);
        break;
    case WIDGET_STATUSFIELD:
        view = FindViewStatusField(found);
        break;
    default:
        break;
    }
    CFolderPage* page = selection->GetFolderPage();
    CWidgetFrame* group = nullptr;
    // Landing on a group member selects its whole group, as a click on it would.
    if (found->IsGrouped() == GROUP_FRAME_MEMBER && page)
        group = page->FindIndex(found);
    // Without a drawn view the controllers and the selection kind stay as they are, since there is
    // nothing to point them at.
    if (view) {
        if (group) {
            selection->GetCtrlFrame().SetWidgetFrame(group);
            FillItemController(*selection, *view);
            selection->GetCtrlPage().SetFolderPage(page);
            selection->GetCtrlFrame().SetViewFrame(pageView ? pageView->FindIndex(view) : nullptr);
            selection->SetSelection(SEL_GROUP, Doc());
        } else {
            FillItemController(*selection, *view);
            selection->SetSelection(ItemKind(view->GetWidgetType()), Doc());
        }
    }
    // Clears the page's marks before the new ones are set, so that the found item or group is what
    // remains marked.
    if (page)
        page->ResetAllWidgetsToUnSelectedState();
    if (pageView) {
        found->SetSelection(true);
        if (group) {
            for (int m = 0; m < group->GetNrOfMembers(); ++m)
                if (CWidget* member = group->GetMember(m))
                    member->SetSelection(true);
        } else {
            // Done for a lone item and not for group members, whose GROUP_FRAME_MEMBER value is
            // what the group lookup above and the hit test go by.
            found->SetGrouped(GROUP_MULTI_SELECTION);
        }
    }
    KeyboardReselect();
}

// --- Zoom ---

void CScrollViewBase::ZoomPage(float factor, CFolderPage* page) {
    IZAV_TRACE(TRACE_COMMAND, "CScrollViewBase::ZoomPage");
    // Written as a negated range so that a NaN is refused too. 0.5 and 4.0 themselves are
    // accepted; a refused call leaves the document's factor untouched.
    if (!page || !(factor >= 0.5f && factor <= 4.0f) || !Doc())
        return;
    // The factor is stored on the document before the items are recalculated, because
    // RecalculateZoomedCoord is not given one.
    Doc()->SetZoomFactor(factor);
    // Drops a pending skip, so the erase asked for at the end really reaches the next paint.
    m_skipErase = false;
    page->SetDimension(page->GetDimension(false), false);
    CViewPage* view = FindPageView(page);
    // The caption scales with the page: 16 pixels at 1.0, 8 at 0.5 and 48 at 3.0.
    if (view)
        view->SetCaptionHeight(TruncToInt(16.0f * factor));
    // The model items are recalculated even when the page is not open, as can be the case for the
    // system page. The drawn items follow afterwards, once the models have their new coordinates.
    for (int i = 0; i < page->GetNrOfWidgets(); ++i)
        if (CWidget* item = page->GetWidget(i))
            item->RecalculateZoomedCoord();
    if (view) {
        view->RepositionWidgets();
        view->SetRepaint(true);
    }
    InvalidateAll(true);
}

// Records the factor the document has now, so it must be called before the factor changes. Without
// a selected page nothing is recorded, though the callers still zoom.
void CScrollViewBase::FillUndoElementforZoom() {
    IZAV_TRACE(TRACE_COMMAND, "CScrollViewBase::FillUndoElementforZoom");
    CCeSelection* selection = izav::views::TheSelection();
    if (!Doc() || !selection || !selection->GetFolderPage())
        return;
    // A zoom step is not an edit of the configuration.
    CCommit commit(*Doc());
    commit.Modify(UNDO_ZOOM).SetZoomFactor(Doc()->GetZoomFactor());
    commit.KeepRedo().NotModifying().Push();
}

void CScrollViewBase::RefreshLayout() {
    InvalidateAll(true);
    // Without a canvas the last surface size stands in for the client size, so the pages are still
    // laid out.
    const CPoint size = m_canvas ? m_canvas->ClientSize() : m_screenSize;
    OnSize(size.x, size.y);
}

void CScrollViewBase::ZoomAllOpen(float factor) {
    for (int i = 0; i < GetNrOfFolders(); ++i)
        if (CViewPage* view = GetPageView(i))
            ZoomPage(factor, view->GetFolderPage());
}

void CScrollViewBase::OnViewZoom(float target) {
    IZAV_TRACE(TRACE_COMMAND, "CScrollViewBase::OnViewZoom");
    CCeSelection* selection = izav::views::TheSelection();
    if (!Doc())
        return;
    // Without a selected page the current factor is taken as 1.0, so the 100% command then returns
    // without doing anything.
    const float z = selection && selection->GetFolderPage() ? Doc()->GetZoomFactor() : 1.0f;
    if (z == target)
        return;
    FillUndoElementforZoom();
    ZoomAllOpen(target);
    // The system page is zoomed on its own because it need not be among the open pages.
    ZoomPage(target, SystemPage(Doc()));
    RefreshLayout();
}

void CScrollViewBase::OnZoomIn() {
    IZAV_TRACE(TRACE_COMMAND, "CScrollViewBase::OnZoomIn");
    if (!Doc())
        return;
    const float z = Doc()->GetZoomFactor();
    // The steps are 0.5, 1, 2, 3 and 4. Adding 1 to 0.5 would give 1.5, hence the special case;
    // from 4 the result is 5, which is refused below. Comparing floats exactly works because these
    // values have exact representations.
    const float factor = z == 0.5f ? 1.0f : z + 1.0f;
    if (factor > 4.0f)
        return; // a refused factor records nothing
    FillUndoElementforZoom();
    ZoomAllOpen(factor);
    // Sets the factor directly, so it changes even when no page is open for ZoomAllOpen to work
    // on.
    Doc()->SetZoomFactor(factor);
    ZoomPage(factor, SystemPage(Doc()));
    RefreshLayout();
}

void CScrollViewBase::OnZoomOut() {
    IZAV_TRACE(TRACE_COMMAND, "CScrollViewBase::OnZoomOut");
    if (!Doc())
        return;
    const float z = Doc()->GetZoomFactor();
    // The same steps backwards: 1 goes to 0.5 instead of 0, and from 0.5 the result is -0.5, which
    // the test below refuses before anything is recorded.
    const float factor = z == 1.0f ? 0.5f : z - 1.0f;
    if (factor < 0.5f)
        return;
    FillUndoElementforZoom();
    ZoomAllOpen(factor);
    ZoomPage(factor, SystemPage(Doc()));
    RefreshLayout();
}

// --- Arrangement ---

void CScrollViewBase::RepositionPages(const CViewPage* alreadyPlaced) {
    // Lays the pages out from left to right and starts a new row when one would pass the surface's
    // width, then sets the surface to the size used. The width starts from m_screenSize, so OnSize
    // stores the window's size there first.
    IZAV_TRACE_FN("CScrollViewBase::RepositionPages");
    const float z = Zoom();
    int width = m_screenSize.x;
    int height = m_screenSize.y;
    if (GetNrOfFolders() == 0 || !Doc()) {
        // With nothing to place, the surface shrinks back to the client area, so no scroll range
        // of closed pages is left.
        const CPoint client = m_canvas ? m_canvas->ClientSize() : m_screenSize;
        SetScreenSize(client.x, client.y);
        return;
    }
    // Room for the first page at the zoom it is drawn at now. Its rectangle
    // still holds the size of the last layout, which after a zoom change is
    // the old zoom's; scaling that again would make the surface too narrow
    // (the page then wraps below an empty row) or far too wide.
    int w0 = 0;
    if (const CFolderPage* page = GetPageView(0) ? GetPageView(0)->GetFolderPage() : nullptr)
        w0 = page->GetDimension(true).GetWidth();
    else
        w0 = TruncToInt(static_cast<float>(m_pageViews.GetFolder(0)->GetScrnCoordinates().Width()) *
                        z);
    // The surface is at least as wide as the first page with a margin on both sides, so the first
    // page does not wrap.
    if (w0 + 2 * m_leftMargin > width)
        width = w0 + 2 * m_leftMargin;
    // Minus c is what the caption has grown over its height at 1.0: c is 0 at 1.0, -16 at 2.0 and
    // 8 at 0.5. The first row thus starts at the top margin plus 10, 26 or 2, which leaves room
    // for the caption above it.
    const int c = TruncToInt((z - 1.0f) * -16.0f);
    int y = m_topMargin + 10 - c;
    int r = 0;
    bool placed = false;
    int lastBottom = 0;
    for (int i = 0; i < GetNrOfFolders(); ++i) {
        CViewPage* view = GetPageView(i);
        CFolderPage* page = view ? view->GetFolderPage() : nullptr;
        if (!page)
            continue;
        const CDimension size = page->GetDimension(true);
        int left = r + m_leftMargin;
        int right = left + size.GetWidth();
        int bottom = y + size.GetHeight();
        // With a width of 1000, a margin of 20 and pages 400 wide, the first covers 20 to 420 and
        // the second 440 to 840. The third would end at 1260, so it goes to 20 in a new row.
        if (width < right) {
            left = m_leftMargin;
            y = bottom - c + m_topMargin;
            right = left + size.GetWidth();
            bottom = y + size.GetHeight();
        }
        const CRect was = view->GetScrnCoordinates();
        view->SetScrnCoordinates(left, y, right, bottom);
        // Placing the items again is spared for the page the caller has already placed, as long as
        // its rectangle did not change here.
        if (view != alreadyPlaced || view->GetScrnCoordinates() != was)
            view->RepositionWidgets();
        r = right;
        placed = true;
        lastBottom = bottom;
    }
    // When no page could be placed, the height passed in through m_screenSize is kept.
    if (placed)
        height = lastBottom + 10;
    SetScreenSize(width, height);
}

void CScrollViewBase::UpdateTracker() {
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection)
        return;
    // The tracker follows a single button or panel. For other kinds it stays where it was.
    const int kind = selection->GetSelection();
    CViewWidget* item = nullptr;
    if (kind == SEL_BUTTON)
        item = selection->GetCtrlButton().GetViewButton();
    else if (kind == SEL_PANEL)
        item = selection->GetCtrlPanel().GetViewPanel();
    if (item)
        m_tracker.DrawRectTracker(item->GetScrnCoordinates(), this, true);
}

void CScrollViewBase::OnSize(int width, int height) {
    IZAV_TRACE(TRACE_FREQUENT, "CScrollViewBase::OnSize");
    // The order matters: the arrangement reads the new size as its starting width and then
    // replaces it with the size it needs, and the tracker comes last because it reads the item
    // rectangles the arrangement has just set.
    SetScreenSize(width, height);
    RepositionPages();
    UpdateTracker();
}

void CScrollViewBase::OnInitialUpdate() {
    const CPoint client = m_canvas ? m_canvas->ClientSize() : CPoint{};
    SetScreenSize(client.x, client.y);
}

bool CScrollViewBase::OnScrollBy() {
    // The tracker is kept in client coordinates, so a scroll shifts it even though the item's
    // layout rectangle stays the same.
    UpdateTracker();
    return true;
}

bool CScrollViewBase::OnMouseWheel(int delta) {
    if (!m_canvas)
        return false;
    const CPoint at = m_canvas->GetScrollPosition();
    // Kept at zero or above, since std::clamp needs an upper bound that is not below the lower
    // one. A surface of 900 in a client area of 600 gives 300.
    const int maxY = std::max(0, m_screenSize.y - m_canvas->ClientSize().y);
    // The delta is read as a signed 16-bit value, so 65416 counts as -120 and scrolls down by 120
    // pixels; a positive delta scrolls up. From 250 with a limit of 300 that step ends at 300.
    const int y = std::clamp(at.y - static_cast<int>(static_cast<int16_t>(delta)), 0, maxY);
    m_canvas->ScrollToPosition(at.x, y);
    OnScrollBy();
    return true;
}

// --- Commands ---

std::optional<bool> CScrollViewBase::OwnCommandRule(int command,
                                                    std::optional<bool>* checked) const {
    // Three answers: true or false for the commands handled here, and no value for the rest, which
    // tells IsCommandEnabled to ask the document.
    CCeSelection* selection = izav::views::TheSelection();
    const int kind = selection ? selection->GetSelection() : SEL_NONE;
    if (command == ID_EDIT_SELECT_NEXT || command == ID_EDIT_SELECT_PREV)
        return kind != SEL_NONE;
    const std::optional<float> target = ZoomTarget(command);
    if (!target && command != ID_ZOOM_IN && command != ID_ZOOM_OUT)
        return std::nullopt;
    const bool pageKind = kind == SEL_BUTTON || kind == SEL_PANEL || kind == SEL_PAGE ||
                          kind == SEL_SYSTEM_PAGE || kind == SEL_CAPTION || kind == SEL_GROUP ||
                          kind == SEL_SEVERAL;
    // A page picked in the tree counts as well when it is open here: the
    // user zooms what the layout shows of it, whichever side has the focus.
    const bool treePageKind = kind == SEL_TREE_PAGE || kind == SEL_TREE_HOME_PAGE ||
                              kind == SEL_TREE_SYSTEM_PAGE || kind == SEL_TREE_DEVICE_TEMPLATE ||
                              kind == SEL_TREE_PAGE_TEMPLATE;
    CFolderPage* page = selection ? selection->GetFolderPage() : nullptr;
    const bool openHere = page && selection->GetDocument() == Doc() && IsPageOpen(page);
    if (!Doc() || !page || !(pageKind || (treePageKind && openHere)))
        return false;
    const float z = Doc()->GetZoomFactor();
    if (target) {
        // The check mark is reported for an enabled fixed zoom command; in the other cases
        // `checked` is left as the caller set it.
        if (checked)
            *checked = z == *target;
        return true;
    }
    // The same limits at which OnZoomIn and OnZoomOut refuse a step, so an enabled command has a
    // step left to take.
    return command == ID_ZOOM_IN ? z < 4.0f : z > 0.5f;
}

std::optional<bool> CScrollViewBase::IsCommandEnabled(int command,
                                                      std::optional<bool>* checked) const {
    // A rule found here is final, even when it says disabled; the document is asked about commands
    // this view does not know.
    if (std::optional<bool> own = OwnCommandRule(command, checked))
        return own;
    if (Doc())
        return Doc()->OnUpdateCommand(command);
    return std::nullopt;
}

// True means that the command belongs to this view, not that something changed: a zoom to the
// factor already in force also returns true. False lets DoCommand pass the command to the
// document.
bool CScrollViewBase::RunOwnCommand(int command) {
    if (std::optional<float> target = ZoomTarget(command)) {
        OnViewZoom(*target);
        return true;
    }
    switch (command) {
    case ID_ZOOM_IN:
        OnZoomIn();
        return true;
    case ID_ZOOM_OUT:
        OnZoomOut();
        return true;
    case ID_EDIT_SELECT_NEXT:
        OnEditSelectNext();
        return true;
    case ID_EDIT_SELECT_PREV:
        OnEditSelectPrev();
        return true;
    default:
        return false;
    }
}

bool CScrollViewBase::DoCommand(int command) {
    const std::optional<bool> enabled = IsCommandEnabled(command);
    // An explicit "disabled" stops the command. No answer does not, so a command without a rule is
    // still offered to the view and then to the document.
    if (enabled && !*enabled)
        return false;
    if (RunOwnCommand(command))
        return true;
    return Doc() && Doc()->OnCommand(command);
}

void CScrollViewBase::OnDraw(wxDC*) {}

void CScrollViewBase::OnUpdate(wxView*, wxObject*) {}
