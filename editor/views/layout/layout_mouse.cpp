/*
 * Turns left button presses in the layout view into a selection and, where possible, a drag. A
 * press is hit-tested by the view, classified from its own key flags and those of the previous
 * press, and applied as a plain, adding or range selection before it is offered to the drag
 * manager; AfterDrag then settles what stays selected. The selection is spread over the widgets'
 * own marks and grouped state, the view's selection page, the shared CCeSelection and
 * m_lastSelected, the anchor of the next range, so these have to change together. A double click
 * on a page or its caption opens the properties.
 */
#include "editor/views/layout/layout_mouse.h"

#include <algorithm>
#include <vector>

#include "editor/documents/commands.h"
#include "editor/documents/doc_base.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/shell_services.h"
#include "editor/model/folder_page.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/model/widget_status_field.h"
#include "editor/views/items/view_page.h"
#include "editor/views/items/view_widget.h"
#include "editor/views/layout/scroll_view_riv4100.h"
#include "editor/views/selection/ce_selection.h"
#include "editor/views/selection/selection_pages.h"

using izav::App;

// --- Clicks ---

ClickMode CLayoutMouse::GetClickMode(int previous, int current) {
    // Searched top down: a row matches when both flag sets lie within its
    // masks. Rows 16 and 17 take the presses after a right or middle button.
    struct Row {
        int previousMask;
        int currentMask;
        ClickMode mode;
    };
    // The masks combine MK_LBUTTON (1), MK_SHIFT (4) and MK_CONTROL (8). A mask also accepts fewer
    // flags than it names, so narrow rows must stand before wide ones: {1, 5} would take an
    // unmodified press if {1, 1} did not come first. Previous 1 and current 5 fail the first row,
    // because 4 lies outside mask 1, and match the second, a range. Previous 9 and current 5 reach
    // {9, 5}, so Shift directly after Ctrl is a plain click.
    static constexpr Row kRows[] = {
        {1, 1, CLICK_PLAIN},    {1, 5, CLICK_RANGE},  {1, 9, CLICK_ADD},    {1, 13, CLICK_ADD},
        {5, 1, CLICK_PLAIN},    {5, 5, CLICK_RANGE},  {5, 9, CLICK_PLAIN},  {5, 13, CLICK_ADD},
        {9, 1, CLICK_PLAIN},    {9, 5, CLICK_PLAIN},  {9, 9, CLICK_ADD},    {9, 13, CLICK_ADD},
        {13, 1, CLICK_PLAIN},   {13, 5, CLICK_PLAIN}, {13, 9, CLICK_PLAIN}, {65535, 1, CLICK_PLAIN},
        {65535, 13, CLICK_ADD},
    };
    for (const Row& row : kRows)
        if ((previous & ~row.previousMask) == 0 && (current & ~row.currentMask) == 0)
            return row.mode;
    // Reached when the current flags hold a bit outside 13, such as another mouse button held
    // down. ClickModifiers then returns the widget without changing the selection.
    return CLICK_NONE;
}

CRect CLayoutMouse::NormalizeRect(int left, int top, int right, int bottom) {
    return CRect{std::min(left, right), std::min(top, bottom), std::max(left, right),
                 std::max(top, bottom)};
}

namespace {

// Rectangles that do not overlap give crossed edges, for example left 20 and right 10, so an empty
// result is replaced by a default CRect that callers can test or compare.
CRect Intersect(const CRect& a, const CRect& b) {
    const CRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
    return r.IsRectEmpty() ? CRect{} : r;
}

// Shared edges count as inside: 10..20 lies within 10..30 because the intersection equals the
// inner rectangle. An empty inner rectangle is refused first, as it could otherwise equal an empty
// intersection.
bool WhollyInside(const CRect& inner, const CRect& outer) {
    return !inner.IsRectEmpty() && Intersect(inner, outer) == inner;
}

} // namespace

// Adds to the selection without clearing what is already there; callers that want a single
// selection reset first. Kinds other than the three widget kinds and SEL_GROUP, including
// SEL_SEVERAL, change nothing.
void CLayoutMouse::SelectWidgetOrGroup(CWidget* widget, int kind) {
    if (!widget)
        return;
    if (kind == SEL_BUTTON || kind == SEL_PANEL || kind == SEL_STATUS_FIELD) {
        widget->SetSelection(true);
        widget->SetGrouped(GROUP_MULTI_SELECTION);
        izav::views::AddToSelectionPage(m_view.m_selectionPage, widget);
        return;
    }
    if (kind != SEL_GROUP)
        return;
    // The widget's own page: a press on another page's group comes before
    // that page becomes the current one.
    auto* page = dynamic_cast<CFolderPage*>(widget->GetParentFolder());
    CWidgetFrame* frame = page ? page->FindIndex(widget) : nullptr;
    if (!frame)
        return;
    for (int i = 0; i < frame->GetNrOfWidgets(); ++i)
        if (CWidget* member = frame->GetWidget(i)) {
            // The grouped state of a member is left alone here. Overwriting it with
            // GROUP_MULTI_SELECTION would hide the member from the GROUP_FRAME_MEMBER tests in the
            // range code.
            member->SetSelection(true);
            izav::views::AddToSelectionPage(m_view.m_selectionPage, member);
        }
}

// Sets the marks only and, unlike SelectWidgetOrGroup, does not put the members on the selection
// page.
void CLayoutMouse::SelectFrameMembers(CWidgetFrame* frame) {
    if (!frame)
        return;
    for (int i = 0; i < frame->GetNrOfWidgets(); ++i)
        if (CWidget* member = frame->GetWidget(i))
            member->SetSelection(true);
}

void CLayoutMouse::SelectWidgetsInRect(const CRect& rect) {
    izav::views::AddToSelectionPage(m_view.m_selectionPage, nullptr);
    CFolderPage* page =
        m_view.m_currentPageView ? m_view.m_currentPageView->GetFolderPage() : nullptr;
    if (!page)
        return;
    // A group's rectangle is kept relative to its page; the comparison is made
    // in layout coordinates, as the drawn items are.
    const CRect body = m_view.m_currentPageView->GetScrnCoordinates();
    for (int i = 0; i < page->GetNrOfWidgets(); ++i) {
        CWidget* widget = page->GetWidget(i);
        if (!widget)
            continue;
        // A group member is judged by the rectangle of its whole group, so a group is taken
        // completely or not at all. With the page at (100, 50), a group at (10, 20, 60, 40) is
        // compared as (110, 70, 160, 90).
        if (widget->IsGrouped() == GROUP_FRAME_MEMBER) {
            const CWidgetFrame* frame = page->FindIndex(widget);
            if (!frame)
                continue;
            CRect r = frame->GetFrameCoord();
            r = CRect{r.left + body.left, r.top + body.top, r.right + body.left,
                      r.bottom + body.top};
            if (WhollyInside(r, rect)) {
                widget->SetSelection(true);
                izav::views::AddToSelectionPage(m_view.m_selectionPage, widget);
            }
            continue;
        }
        // A loose widget is compared by its drawn rectangle, so one without a view item is
        // skipped.
        const CViewWidget* drawn = m_view.FindViewWidget(widget);
        if (drawn && WhollyInside(drawn->GetScrnCoordinates(), rect)) {
            widget->SetGrouped(GROUP_MULTI_SELECTION);
            widget->SetSelection(true);
            izav::views::AddToSelectionPage(m_view.m_selectionPage, widget);
        }
    }
}

namespace {

// The layout rectangle of a group: its page-relative rectangle moved by the page.
CRect FrameRectInLayout(const CWidgetFrame& frame, const CViewPage& pageView) {
    const CRect r = frame.GetFrameCoord();
    const CRect body = pageView.GetScrnCoordinates();
    return CRect{r.left + body.left, r.top + body.top, r.right + body.left, r.bottom + body.top};
}

} // namespace

// Selects what lies wholly within the rectangle spanned by the anchor and the clicked item on the
// clicked page. The returned widget, the first member for a group, becomes m_lastSelected in
// OnLButtonDown, so the next range starts from this press.
CWidget* CLayoutMouse::RangeClick(int kind) {
    CCeSelection* selection = izav::views::TheSelection();
    CViewPage* pageView = selection->GetCtrlPage().GetViewPage();
    CFolderPage* page = selection->GetFolderPage();
    if (m_view.m_currentPageView) {
        // The anchor is read from m_lastSelected after this call, so a range depends on
        // UnselectAllWidgets leaving that pointer in place.
        m_view.UnselectAllWidgets();
        izav::views::AddToSelectionPage(m_view.m_selectionPage, nullptr);
    }
    // The anchor: the last selected item, or its whole group.
    CRect anchor;
    if (m_view.m_lastSelected) {
        if (const CViewWidget* drawn = m_view.FindViewWidget(m_view.m_lastSelected))
            anchor = drawn->GetScrnCoordinates();
        auto* anchorPage = dynamic_cast<CFolderPage*>(m_view.m_lastSelected->GetParentFolder());
        if (m_view.m_lastSelected->IsGrouped() == GROUP_FRAME_MEMBER && anchorPage)
            if (CWidgetFrame* frame = anchorPage->FindIndex(m_view.m_lastSelected)) {
                SelectFrameMembers(frame);
                const CViewPage* anchorView = m_view.FindPageView(anchorPage);
                anchor = anchorView ? FrameRectInLayout(*frame, *anchorView) : CRect{};
            }
    }
    CRect clicked;
    CWidget* result = nullptr;
    if (kind == SEL_GROUP) {
        CWidgetFrame* frame = selection->GetWidgetFrame();
        SelectFrameMembers(frame);
        if (frame && pageView)
            clicked = FrameRectInLayout(*frame, *pageView);
        result = frame ? frame->GetWidget(0) : nullptr;
    } else {
        result = m_view.Doc()->GetSelectedWidget();
        if (const CViewWidget* drawn = m_view.FindViewWidget(result))
            clicked = drawn->GetScrnCoordinates();
    }
    const CRect body = pageView ? pageView->GetScrnCoordinates() : CRect{};
    // An anchor that is missing or not drawn keeps its default rectangle and ends up here too, as
    // does a press without a page view, whose body is empty.
    if (Intersect(anchor, body).IsRectEmpty() || Intersect(clicked, body).IsRectEmpty()) {
        // The anchor lies outside the clicked page: only the clicked item.
        if (result && result->IsGrouped() != GROUP_FRAME_MEMBER) {
            result->SetSelection(true);
            result->SetGrouped(GROUP_MULTI_SELECTION);
        }
    } else {
        // An anchor at (10, 10, 30, 20) and a click at (50, 40, 80, 60) span (10, 10, 80, 60).
        // Clipping to the page body matters when one of them reaches over its edge.
        const CRect u = CRect::Union(anchor, clicked);
        const CRect spanned = Intersect(NormalizeRect(u.left, u.top, u.right, u.bottom), body);
        if (!spanned.IsRectEmpty())
            SelectWidgetsInRect(spanned);
    }
    // Only the shared selection becomes SEL_SEVERAL; the caller's kind stays that of the pressed
    // item, so AfterDrag does not reduce a fresh range to one widget.
    if (izav::views::IsMultipleSelection(page))
        selection->SetSelection(SEL_SEVERAL, m_view.Doc());
    return result;
}

// Applies the click mode to the item just hit and returns the widget that serves as the next
// anchor, or null if there is neither a selected widget nor a group. kind goes in as the hit kind
// and comes back as SEL_SEVERAL when a plain or adding click leaves a multiple selection.
CWidget* CLayoutMouse::ClickModifiers(int keyFlags, int& kind) {
    CCeSelection* selection = izav::views::TheSelection();
    CViewPage* clickedView = selection->GetCtrlPage().GetViewPage();
    CFolderPage* page = selection->GetFolderPage();
    ClickMode mode = GetClickMode(m_previousKeyFlags, keyFlags);
    // A modifier acts on the current page only.
    if (clickedView != m_view.m_currentPageView)
        mode = CLICK_PLAIN;
    CWidget* widget = m_view.Doc()->GetSelectedWidget();
    if (!widget)
        if (const CWidgetFrame* frame = selection->GetWidgetFrame())
            widget = frame->GetWidget(0);
    if (!widget)
        return nullptr;
    switch (mode) {
    case CLICK_PLAIN: {
        izav::views::AddToSelectionPage(m_view.m_selectionPage, nullptr);
        // Read before the reset below, which clears the marks; both later tests need the state
        // from before the press.
        const bool wasSelected = widget->IsSelected();
        if (!wasSelected && page)
            page->ResetAllWidgetsToUnSelectedState();
        if (!wasSelected && !izav::views::IsMultipleSelection(page)) {
            m_view.UnselectAllWidgets();
            m_view.m_lastSelected = widget;
            SelectWidgetOrGroup(widget, kind);
        } else if (izav::views::IsMultipleSelection(page)) {
            // A press on a member keeps the selection for the drag; the
            // release decides what remains.
            selection->SetSelection(SEL_SEVERAL, m_view.Doc());
            kind = SEL_SEVERAL;
        }
        return widget;
    }
    case CLICK_ADD:
        if (!m_view.m_lastSelected)
            m_view.m_lastSelected = widget;
        // Must run before kind is changed, since SelectWidgetOrGroup ignores SEL_SEVERAL. It only
        // sets marks, so adding an item that is already selected does not remove it.
        SelectWidgetOrGroup(widget, kind);
        if (izav::views::IsMultipleSelection(page)) {
            selection->SetSelection(SEL_SEVERAL, m_view.Doc());
            kind = SEL_SEVERAL;
        }
        return widget;
    case CLICK_RANGE:
        return RangeClick(kind);
    default:
        return widget;
    }
}

void CLayoutMouse::OnLButtonDown(int keyFlags, const CPoint& point) {
    IZAV_TRACE_FN("CLayoutMouse::OnLButtonDown");
    m_lastMouseDown = point;
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || !m_view.Doc() || m_view.m_modelLent)
        return;
    auto* document = dynamic_cast<CDocRIV4100*>(m_view.Doc());
    if (ITreeView* tree = document ? document->GetTreeView() : nullptr)
        tree->ClearSelectedItem();
    // Called here for the old selection and again at the end for the new one, so that both areas
    // are redrawn.
    m_view.InvalidateSelectedWidgets();

    // The hit test also fills the shared selection and the document's selected widget, which the
    // code below reads.
    int kind = m_view.SetSelection(point.x, point.y);
    if (kind == SEL_NONE)
        m_remembered = nullptr;
    const CWidget* hitWidget = m_view.Doc()->GetSelectedWidget();
    // Has to be taken before ClickModifiers marks the widget; AfterDrag uses it to tell a press on
    // an existing member from one that has just added it.
    const bool wasSelected = hitWidget && hitWidget->IsSelected();
    CFolderPage* page = selection->GetFolderPage();
    bool modifiers = false;
    switch (kind) {
    case SEL_NONE:
        selection->SetSelection(SEL_NONE, m_view.Doc());
        break;
    case SEL_STATUS_FIELD:
        if (const CViewWidget* drawn = m_view.FindViewWidget(selection->GetWidgetStatusField()))
            m_view.m_tracker.DrawRectTracker(drawn->GetScrnCoordinates(), &m_view, true);
        modifiers = true;
        break;
    case SEL_BUTTON:
    case SEL_PANEL:
    case SEL_GROUP:
        modifiers = true;
        break;
    case SEL_PAGE:
    case SEL_DEVICE_TEMPLATE_PAGE:
    case SEL_PAGE_TEMPLATE_PAGE:
        m_view.UnselectAllWidgets();
        // Only Ctrl and Shift together skip this reset: flags 13 keep both bits and skip it, while
        // flags 9 or 5 keep one and run it.
        if ((keyFlags & (MK_CONTROL | MK_SHIFT)) != (MK_CONTROL | MK_SHIFT) && page)
            page->ResetAllWidgetsToUnSelectedState();
        break;
    case SEL_SYSTEM_PAGE:
    case SEL_CAPTION:
        m_view.UnselectAllWidgets();
        break;
    case SEL_CLOSE_BOX:
        m_view.UnselectAllWidgets();
        if (page)
            page->ResetAllWidgetsToUnSelectedState();
        m_view.ForgetRemovedItem();
        m_view.ClosePage(page);
        izav::views::AddToSelectionPage(m_view.m_selectionPage, nullptr);
        selection->UnSelectAll();
        // The drag step below then sees an empty press instead of one on the page just closed.
        kind = SEL_NONE;
        break;
    default:
        break;
    }
    CWidget* reported = nullptr;
    CWidget* widget = nullptr;
    if (modifiers) {
        reported = m_view.Doc()->GetSelectedWidget();
        widget = ClickModifiers(keyFlags, kind);
    }
    // A press that hit no widget or group stores null and so drops the range anchor. Both
    // assignments follow ClickModifiers, which needs the old values, and precede StartDrag,
    // because AfterDrag may set m_lastSelected again.
    m_view.m_lastSelected = widget;
    m_previousKeyFlags = keyFlags;
    StartDrag(keyFlags, point, kind, wasSelected);

    // Asked again instead of using kind, because the click handling and AfterDrag may have changed
    // the shared selection.
    const int now = selection->GetSelection();
    if (now == SEL_BUTTON || now == SEL_PANEL || now == SEL_STATUS_FIELD || now == SEL_GROUP)
        m_view.RebuildTabOrder();
    if (now == SEL_GROUP || now == SEL_SEVERAL)
        m_view.SetActivePageView(false);
    // A second press on the same item takes the keyboard focus.
    if (m_remembered && m_remembered == reported) {
        if (m_view.m_canvas)
            m_view.m_canvas->TakeFocus();
    } else {
        // A press elsewhere replaces the remembered item, with null if no widget was reported, so
        // the two presses must follow each other directly.
        m_remembered = reported;
    }
    m_view.InvalidateSelectedWidgets();
    m_view.ReleaseDragImage();
}

void CLayoutMouse::StartDrag(int keyFlags, const CPoint& point, int kind, bool wasSelected) {
    // The drag manager takes the press over when it arms a drag and calls
    // AfterDrag once the drag ended or the button came up without one; a
    // press it does not take counts as released at once, without a drop.
    m_view.SetActivePageView(false);
    if (!StartDrag(keyFlags, point.x, point.y, kind, wasSelected))
        AfterDrag(point, kind, wasSelected);
}

void CLayoutMouse::AfterDrag(const CPoint& point, int kind, bool wasSelected) {
    // All three conditions are needed. Adding a third widget to two gives SEL_SEVERAL as well, but
    // wasSelected is false and the three stay selected.
    if (kind == SEL_SEVERAL && m_lastDropEffect == 0 && wasSelected) {
        // Released on a member of the selection without a drop: the member
        // alone is the selection, and no item of the page keeps its mark.
        // It keeps its own mark, as after any single click, so that the
        // selection shows.
        m_view.InvalidateSelectedWidgets();
        // The hit test is repeated because kind now says SEL_SEVERAL and no longer tells whether a
        // widget or a group lies under the point.
        const int single = m_view.SetSelection(point.x, point.y);
        CCeSelection* selection = izav::views::TheSelection();
        if (CFolderPage* page = selection ? selection->GetFolderPage() : nullptr)
            page->ResetAllWidgetsToUnSelectedState();
        izav::views::AddToSelectionPage(m_view.m_selectionPage, nullptr);
        CWidget* widget = m_view.Doc() ? m_view.Doc()->GetSelectedWidget() : nullptr;
        if (!widget && single == SEL_GROUP && selection->GetWidgetFrame())
            widget = selection->GetWidgetFrame()->GetWidget(0);
        SelectWidgetOrGroup(widget, single);
        m_view.m_lastSelected = widget;
    }
    // Cleared on every path, so the effect of one drop cannot decide how the next press ends.
    m_lastDropEffect = 0;
}

// Does nothing while a properties sheet is already open.
void CLayoutMouse::OnLButtonDblClk(int x, int y) {
    IApplication* app = App();
    IMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    if (!frame || frame->GetPropertiesSheet() || !m_view.Doc())
        return;
    const CPoint at = m_view.RecalculatePoint(x, y);
    auto holds = [&at](const CRect& r) {
        // Right and bottom edges are excluded, so a point at body.top belongs to the body and not
        // to the caption as well.
        return at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom;
    };
    for (int i = 0; i < m_view.GetNrOfFolders(); ++i) {
        const CViewPage* pageView = m_view.GetPageView(i);
        if (!pageView)
            continue;
        const CRect body = pageView->GetScrnCoordinates();
        const CRect caption{body.left, body.top - pageView->GetCaptionHeight(), body.right,
                            body.top};
        // The close box spans the caption's full height at its right end, and its width follows
        // the zoom: 14 at zoom 1.0, 21 at 1.5. Double clicks there do not open the properties for
        // this page.
        const CRect close{body.right - izav::TruncToInt(14.0f * m_view.Zoom()), caption.top,
                          body.right, body.top};
        if ((holds(body) || holds(caption)) && !holds(close)) {
            frame->OnViewProperties();
            return;
        }
    }
}
