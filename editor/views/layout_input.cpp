// The layout view's mouse, key and clipboard handling: a click selects, a
// Ctrl-click adds to the selection of the same page, the arrows move the
// selection by one real unit, Delete, Cut, Copy and Paste go through the
// editor clipboard. Every edit is one history entry, pushed only after the
// change happened.
#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/defs.h>
#include <wx/menu.h>
#include <wx/window.h>

#include "editor/documents/clipboard.h"
#include "editor/documents/commands.h"
#include "editor/documents/doc_base.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/property_services.h"
#include "editor/documents/shell_services.h"
#include "editor/documents/undo_element.h"
#include "editor/docview/command_ids.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/model/widget_status_field.h"
#include "editor/views/ce_selection.h"
#include "editor/views/context_menu.h"
#include "editor/views/scroll_view_riv4100.h"
#include "editor/views/selection_pages.h"
#include "editor/views/view_page.h"
#include "editor/views/view_widget.h"
#include "platform/notifier.h"

using izav::App;
using izav::MsgAnswer;
using izav::MsgButtons;
using izav::MsgIcon;
using izav::Notifier;

namespace {

// Message id of the yes/no question asked before linked buttons are removed. DeleteWidget,
// DeleteFrame and DeleteSelection share it, and an answer other than Yes leaves the page
// unchanged.
constexpr int kLinksQuestion = 61452;

CClipboard* EditorClipboard() {
    IApplication* app = App();
    return app ? app->GetEditorClipboard() : nullptr;
}

// The one button or panel the selection names.
CWidget* SingleItem(const CCeSelection& selection) {
    // Several items, a group or a page give null here, which is how SelectedItems knows that it
    // has to collect the items in another way.
    switch (selection.GetSelection()) {
    case SEL_BUTTON:
        return selection.GetWidgetButton();
    case SEL_PANEL:
        return selection.GetWidgetPanel();
    case SEL_STATUS_FIELD:
        return selection.GetWidgetStatusField();
    default:
        return nullptr;
    }
}

// The items a move or a removal acts on: the one item, a group's members or
// every selected item of the current page.
std::vector<CWidget*> SelectedItems(const CCeSelection& selection) {
    std::vector<CWidget*> items;
    if (CWidget* one = SingleItem(selection)) {
        items.push_back(one);
        return items;
    }
    // A group is listed from its frame and not from the selection marks, so its members are
    // returned whether or not they are marked. Without a frame the list is empty, and callers
    // treat that as nothing to do.
    if (selection.GetSelection() == SEL_GROUP) {
        if (const CWidgetFrame* frame = selection.GetWidgetFrame())
            for (int i = 0; i < frame->GetNrOfWidgets(); ++i)
                if (CWidget* member = frame->GetWidget(i))
                    items.push_back(member);
        return items;
    }
    if (selection.GetSelection() == SEL_SEVERAL)
        if (const CFolderPage* page = selection.GetFolderPage())
            for (int i = 0; i < page->GetNrOfWidgets(); ++i)
                if (CWidget* item = page->GetWidget(i); item && item->IsSelected())
                    items.push_back(item);
    return items;
}

} // namespace

// --- Clicks ---

int CScrollViewRIV4100::GetClickMode(int previous, int current) {
    // Searched top down: a row matches when both flag sets lie within its
    // masks. Rows 16 and 17 take the presses after a right or middle button.
    struct Row {
        int previousMask;
        int currentMask;
        int mode;
    };
    // The flag bits are 1 for the left button, 4 for Shift and 8 for Ctrl. Mode 0 is a plain
    // click, 1 adds to the selection and 2 selects a range. Example: previous 1 and current 5 fail
    // row {1, 1, 0}, because bit 4 lies outside its current mask, and match {1, 5, 2}, a range.
    // Previous 9 and current 5 reach {9, 5, 0}, a plain click. The first match wins, so the order
    // of the rows matters.
    static constexpr Row kRows[] = {
        {1, 1, 0},  {1, 5, 2},  {1, 9, 1},  {1, 13, 1},    {5, 1, 0},      {5, 5, 2},
        {5, 9, 0},  {5, 13, 1}, {9, 1, 0},  {9, 5, 0},     {9, 9, 1},      {9, 13, 1},
        {13, 1, 0}, {13, 5, 0}, {13, 9, 0}, {65535, 1, 0}, {65535, 13, 1},
    };
    for (const Row& row : kRows)
        if ((previous & ~row.previousMask) == 0 && (current & ~row.currentMask) == 0)
            return row.mode;
    // Reached when the current flags carry a bit outside 13, for example 16. ClickModifiers then
    // leaves the selection marks as they are.
    return -1;
}

CRect CScrollViewRIV4100::NormalizeRect(int left, int top, int right, int bottom) {
    // Lets a rectangle be given by two opposite corners in either order: (30, 5, 10, 20) becomes
    // (10, 5, 30, 20).
    return CRect{std::min(left, right), std::min(top, bottom), std::max(left, right),
                 std::max(top, bottom)};
}

namespace {

CRect Intersect(const CRect& a, const CRect& b) {
    const CRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet would give inverted edges; they are turned into the one default
    // rectangle, so that callers can test the result with IsRectEmpty or compare it.
    return r.IsRectEmpty() ? CRect{} : r;
}

bool WhollyInside(const CRect& inner, const CRect& outer) {
    // The inner rectangle is contained when cutting it by the outer one changes nothing.
    // Horizontally, 10 to 20 cut by 0 to 15 gives 10 to 15, so it is not contained. An empty
    // rectangle is refused first; otherwise an item without a size would count as inside.
    return !inner.IsRectEmpty() && Intersect(inner, outer) == inner;
}

} // namespace

// Marks what was hit and adds it to the selection page. It does not clear earlier marks, so
// callers that want a fresh selection must unselect first; the adding click relies on this to
// extend the selection.
void CScrollViewRIV4100::SelectWidgetOrGroup(CWidget* widget, int kind) {
    if (!widget)
        return;
    if (kind == SEL_BUTTON || kind == SEL_PANEL || kind == SEL_STATUS_FIELD) {
        widget->SetSelection(true);
        // A single item is put into the multiple selection state at once, so that a later adding
        // click finds it there. Members of a group, handled below, keep their frame membership
        // instead.
        widget->SetGrouped(GROUP_MULTI_SELECTION);
        izav::views::AddToSelectionPage(m_selectionPage, widget);
        return;
    }
    if (kind != SEL_GROUP)
        return;
    // The widget's own page: a press on another page's group comes before
    // that page becomes the current one.
    auto* page = dynamic_cast<CFolderPage*>(widget->GetParentFolder());
    CWidgetFrame* frame = page ? page->FindIndex(widget) : nullptr;
    // A widget that is in no frame, or whose parent is not a page, leaves the selection unchanged.
    if (!frame)
        return;
    for (int i = 0; i < frame->GetNrOfWidgets(); ++i)
        if (CWidget* member = frame->GetWidget(i)) {
            member->SetSelection(true);
            izav::views::AddToSelectionPage(m_selectionPage, member);
        }
}

// Sets the marks without touching the selection page, unlike SelectWidgetOrGroup. RangeClick uses
// it for the groups at both ends of the range; the selection page is then filled by
// SelectWidgetsInRect.
void CScrollViewRIV4100::SelectFrameMembers(CWidgetFrame* frame) {
    if (!frame)
        return;
    for (int i = 0; i < frame->GetNrOfWidgets(); ++i)
        if (CWidget* member = frame->GetWidget(i))
            member->SetSelection(true);
}

// Selects the items of the current page that lie wholly inside the rectangle, which is given in
// layout coordinates. Items that are merely touched stay out. It adds marks and does not remove
// those of items outside, so the caller unselects beforehand.
void CScrollViewRIV4100::SelectWidgetsInRect(const CRect& rect) {
    izav::views::AddToSelectionPage(m_selectionPage, nullptr);
    CFolderPage* page = m_currentPageView ? m_currentPageView->GetFolderPage() : nullptr;
    if (!page)
        return;
    // A group's rectangle is kept relative to its page; the comparison is made
    // in layout coordinates, as the drawn items are.
    const CRect body = m_currentPageView->GetScrnCoordinates();
    for (int i = 0; i < page->GetNrOfWidgets(); ++i) {
        CWidget* widget = page->GetWidget(i);
        if (!widget)
            continue;
        // A group member is judged by the rectangle of its whole group and not by its own. Since
        // the members of a group are tested against the same rectangle, a group is selected as a
        // whole or not at all.
        if (widget->IsGrouped() == GROUP_FRAME_MEMBER) {
            const CWidgetFrame* frame = page->FindIndex(widget);
            if (!frame)
                continue;
            CRect r = frame->GetFrameCoord();
            // Example: with the page body at left 100, a group kept at 5 to 25 lies at 105 to 125
            // in the layout.
            r = CRect{r.left + body.left, r.top + body.top, r.right + body.left,
                      r.bottom + body.top};
            if (WhollyInside(r, rect)) {
                widget->SetSelection(true);
                izav::views::AddToSelectionPage(m_selectionPage, widget);
            }
            continue;
        }
        // A free item is judged by the rectangle it is drawn at; one without a drawn counterpart
        // cannot be selected by area.
        const CViewWidget* drawn = FindViewWidget(widget);
        if (drawn && WhollyInside(drawn->GetScrnCoordinates(), rect)) {
            widget->SetGrouped(GROUP_MULTI_SELECTION);
            widget->SetSelection(true);
            izav::views::AddToSelectionPage(m_selectionPage, widget);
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

// Range selection: the rectangles of the last selected item and of the clicked one are joined, cut
// to the clicked page, and what lies wholly inside is selected. With an anchor at 10 to 30 and a
// click on an item at 50 to 70, the range spans 10 to 70. Selection and document must exist, which
// OnLButtonDown has tested. The returned item becomes the anchor of the next range, because
// OnLButtonDown stores it in m_lastSelected.
CWidget* CScrollViewRIV4100::RangeClick(int kind) {
    CCeSelection* selection = izav::views::TheSelection();
    CViewPage* pageView = selection->GetCtrlPage().GetViewPage();
    CFolderPage* page = selection->GetFolderPage();
    if (m_currentPageView) {
        UnselectAllWidgets();
        izav::views::AddToSelectionPage(m_selectionPage, nullptr);
    }
    // The anchor: the last selected item, or its whole group.
    CRect anchor;
    if (m_lastSelected) {
        if (const CViewWidget* drawn = FindViewWidget(m_lastSelected))
            anchor = drawn->GetScrnCoordinates();
        auto* anchorPage = dynamic_cast<CFolderPage*>(m_lastSelected->GetParentFolder());
        if (m_lastSelected->IsGrouped() == GROUP_FRAME_MEMBER && anchorPage)
            if (CWidgetFrame* frame = anchorPage->FindIndex(m_lastSelected)) {
                // When the anchor belongs to a group, the range starts from the group's rectangle.
                // If the group's page has no view, the anchor becomes empty and the test below
                // falls back to the clicked item.
                SelectFrameMembers(frame);
                const CViewPage* anchorView = FindPageView(anchorPage);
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
        // The first member stands for the group, so the caller gets a widget to remember in either
        // case.
        result = frame ? frame->GetWidget(0) : nullptr;
    } else {
        result = Doc()->GetSelectedWidget();
        if (const CViewWidget* drawn = FindViewWidget(result))
            clicked = drawn->GetScrnCoordinates();
    }
    const CRect body = pageView ? pageView->GetScrnCoordinates() : CRect{};
    if (Intersect(anchor, body).IsRectEmpty() || Intersect(clicked, body).IsRectEmpty()) {
        // The anchor lies outside the clicked page: only the clicked item.
        if (result && result->IsGrouped() != GROUP_FRAME_MEMBER) {
            result->SetSelection(true);
            result->SetGrouped(GROUP_MULTI_SELECTION);
        }
    } else {
        // Both rectangles reach the page here, so their union is a real span; cutting it to the
        // body keeps the range on the clicked page.
        const CRect u = CRect::Union(anchor, clicked);
        const CRect spanned = Intersect(NormalizeRect(u.left, u.top, u.right, u.bottom), body);
        if (!spanned.IsRectEmpty())
            SelectWidgetsInRect(spanned);
    }
    // The marks alone do not change the kind; clipboard, delete and pop-up decide by it, so it is
    // raised to SEL_SEVERAL here. The kind parameter is a copy, so the caller keeps the kind of
    // the item hit. AfterDrag then does not take the press for one on a multiple selection and
    // leaves the range in place.
    if (izav::views::IsMultipleSelection(page))
        selection->SetSelection(SEL_SEVERAL, Doc());
    return result;
}

// Turns a press on an item or a group into a selection, using the key flags of this press and the
// previous one. On return, kind may have become SEL_SEVERAL, which the drag start and AfterDrag
// depend on. The result is the widget that OnLButtonDown keeps as the next anchor, or null when
// the hit names neither a widget nor a group with a member.
CWidget* CScrollViewRIV4100::ClickModifiers(int keyFlags, int& kind) {
    CCeSelection* selection = izav::views::TheSelection();
    CViewPage* clickedView = selection->GetCtrlPage().GetViewPage();
    CFolderPage* page = selection->GetFolderPage();
    // The previous flags are still those of the last press, because OnLButtonDown stores the new
    // ones after this call.
    int mode = GetClickMode(m_previousKeyFlags, keyFlags);
    // A modifier acts on the current page only.
    if (clickedView != m_currentPageView)
        mode = 0;
    // The document may name no single widget, as for a press on a group; the frame's first member
    // then stands in for it.
    CWidget* widget = Doc()->GetSelectedWidget();
    if (!widget)
        if (const CWidgetFrame* frame = selection->GetWidgetFrame())
            widget = frame->GetWidget(0);
    if (!widget)
        return nullptr;
    switch (mode) {
    case 0: {
        izav::views::AddToSelectionPage(m_selectionPage, nullptr);
        // Read before the marks are reset, because the branches below depend on whether the press
        // hit a selected item. A press on an unselected item clears the page's marks and selects
        // that item or its group. A press on an item that is already the whole selection leaves
        // its mark as it is.
        const bool wasSelected = widget->IsSelected();
        if (!wasSelected && page)
            page->ResetAllWidgetsToUnSelectedState();
        if (!wasSelected && !izav::views::IsMultipleSelection(page)) {
            UnselectAllWidgets();
            m_lastSelected = widget;
            SelectWidgetOrGroup(widget, kind);
        } else if (izav::views::IsMultipleSelection(page)) {
            // A press on a member keeps the selection for the drag; the
            // release decides what remains.
            selection->SetSelection(SEL_SEVERAL, Doc());
            kind = SEL_SEVERAL;
        }
        return widget;
    }
    // An adding click sets marks without clearing the others, and it does not toggle a marked item
    // off. The item becomes the anchor if there was none.
    case 1:
        if (!m_lastSelected)
            m_lastSelected = widget;
        SelectWidgetOrGroup(widget, kind);
        if (izav::views::IsMultipleSelection(page)) {
            selection->SetSelection(SEL_SEVERAL, Doc());
            kind = SEL_SEVERAL;
        }
        return widget;
    case 2:
        return RangeClick(kind);
    default:
        return widget;
    }
}

// Handles a press in a fixed order: repaint the old selection, hit-test the point, clear or extend
// the marks, start the drag, then bring Tab order, current page, focus and repainting up to date.
// Nothing happens without a selection or document, or while the model is lent to a job.
// OnContextMenu also calls it, with no key flags.
void CScrollViewRIV4100::OnLButtonDown(int keyFlags, const CPoint& point) {
    IZAV_TRACE_FN("CScrollViewRIV4100::OnLButtonDown");
    m_lastMouseDown = point;
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || !Doc() || m_modelLent)
        return;
    auto* document = dynamic_cast<CDocRIV4100*>(Doc());
    if (ITreeView* tree = document ? document->GetTreeView() : nullptr)
        tree->ClearSelectedItem();
    // Done before the hit test changes the selection, so that the places losing their marks are
    // repainted. The second call near the end covers the places that gained them.
    InvalidateSelectedWidgets();

    // Performs the hit test at the client point, stores what was hit in the selection and returns
    // its kind. The document's selected widget and the selection's page are read after this,
    // because they describe the new hit.
    int kind = SetSelection(point.x, point.y);
    if (kind == SEL_NONE)
        m_remembered = nullptr;
    const CWidget* hitWidget = Doc()->GetSelectedWidget();
    // Taken now, because ClickModifiers below sets the mark. AfterDrag needs to know whether the
    // item was part of the selection before the press.
    const bool wasSelected = hitWidget && hitWidget->IsSelected();
    CFolderPage* page = selection->GetFolderPage();
    bool modifiers = false;
    switch (kind) {
    case SEL_NONE:
        selection->SetSelection(SEL_NONE, Doc());
        break;
    case SEL_STATUS_FIELD:
        if (const CViewWidget* drawn = FindViewWidget(selection->GetWidgetStatusField()))
            m_tracker.DrawRectTracker(drawn->GetScrnCoordinates(), this, true);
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
        UnselectAllWidgets();
        // The page-wide reset is left out when Ctrl and Shift are both held. With flags 9 (left
        // and Ctrl), 9 & 12 is 8 and the marks are reset; with 13, the result is 12 and the reset
        // is skipped.
        if ((keyFlags & (MK_CONTROL | MK_SHIFT)) != (MK_CONTROL | MK_SHIFT) && page)
            page->ResetAllWidgetsToUnSelectedState();
        break;
    case SEL_SYSTEM_PAGE:
    case SEL_CAPTION:
        UnselectAllWidgets();
        break;
    case SEL_CLOSE_BOX:
        UnselectAllWidgets();
        if (page)
            page->ResetAllWidgetsToUnSelectedState();
        // References to items and their views are dropped before the page view goes away, so that
        // nothing keeps pointing at views of a closed page. The page pointer was read earlier and
        // is still needed for ClosePage.
        ForgetRemovedItem();
        ClosePage(page);
        izav::views::AddToSelectionPage(m_selectionPage, nullptr);
        selection->UnSelectAll();
        // The rest of the method then runs as for a press on empty space, and no drag is started
        // for the closed page.
        kind = SEL_NONE;
        break;
    default:
        break;
    }
    CWidget* reported = nullptr;
    CWidget* widget = nullptr;
    if (modifiers) {
        // This is what the document reports for the hit, taken before ClickModifiers can choose a
        // group member in its place. The focus test below compares it with the previous press.
        reported = Doc()->GetSelectedWidget();
        widget = ClickModifiers(keyFlags, kind);
    }
    // A press that hit no item leaves widget null and so drops the anchor; a range click after it
    // has nothing to start from.
    m_lastSelected = widget;
    // Stored after ClickModifiers, which compares the flags of this press with those of the one
    // before.
    m_previousKeyFlags = keyFlags;
    StartDrag(keyFlags, point, kind, wasSelected);

    // Read again from the selection, because ClickModifiers or AfterDrag may have changed the kind
    // since the hit test.
    const int now = selection->GetSelection();
    if (now == SEL_BUTTON || now == SEL_PANEL || now == SEL_STATUS_FIELD || now == SEL_GROUP)
        RebuildTabOrder();
    if (now == SEL_GROUP || now == SEL_SEVERAL)
        SetActivePageView(false);
    // A second press on the same item takes the keyboard focus.
    if (m_remembered && m_remembered == reported) {
        if (m_canvas)
            m_canvas->TakeFocus();
    } else {
        m_remembered = reported;
    }
    InvalidateSelectedWidgets();
    ReleaseDragImage();
}

void CScrollViewRIV4100::StartDrag(int keyFlags, const CPoint& point, int kind, bool wasSelected) {
    // The drag manager takes the press over when it arms a drag and calls
    // AfterDrag once the drag ended or the button came up without one; a
    // press it does not take counts as released at once, without a drop.
    SetActivePageView(false);
    // A false result means that no drag was armed, so no later call would finish the press; it is
    // finished here.
    if (!StartDrag(keyFlags, point.x, point.y, kind, wasSelected))
        AfterDrag(point, kind, wasSelected);
}

// Finishes a press after the drag or without one. A press on a member of a multiple selection had
// to keep the others marked in case a drag followed. When no drop came of it, this reduces the
// selection to the item under the point. A press on an item that was not marked before keeps the
// selection it has just made.
void CScrollViewRIV4100::AfterDrag(const CPoint& point, int kind, bool wasSelected) {
    if (kind == SEL_SEVERAL && m_lastDropEffect == 0 && wasSelected) {
        // Released on a member of the selection without a drop: the member
        // alone is the selection, and no item of the page keeps its mark.
        // It keeps its own mark, as after any single click, so that the
        // selection shows.
        InvalidateSelectedWidgets();
        // The hit test is repeated because the selection kind was raised to SEL_SEVERAL; it yields
        // the kind of the single item or group at that point. The marks are cleared after it and
        // then set for that item, in this order, so that its own mark survives.
        const int single = SetSelection(point.x, point.y);
        CCeSelection* selection = izav::views::TheSelection();
        if (CFolderPage* page = selection ? selection->GetFolderPage() : nullptr)
            page->ResetAllWidgetsToUnSelectedState();
        izav::views::AddToSelectionPage(m_selectionPage, nullptr);
        CWidget* widget = Doc() ? Doc()->GetSelectedWidget() : nullptr;
        if (!widget && single == SEL_GROUP && selection->GetWidgetFrame())
            widget = selection->GetWidgetFrame()->GetWidget(0);
        SelectWidgetOrGroup(widget, single);
        m_lastSelected = widget;
    }
    // Cleared on both paths, so that the effect of one drop is not taken for that of the next
    // press.
    m_lastDropEffect = 0;
}

// Opens the Properties sheet for a double click on the body or caption of a page. While a sheet is
// already open nothing is done, because the frame's command would close it.
void CScrollViewRIV4100::OnLButtonDblClk(int x, int y) {
    IApplication* app = App();
    IMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    if (!frame || frame->GetPropertiesSheet() || !Doc())
        return;
    const CPoint at = RecalculatePoint(x, y);
    // The right and bottom edges do not belong to the rectangle: with edges 10 and 20, x = 10 is
    // inside and x = 20 is outside.
    auto holds = [&at](const CRect& r) {
        return at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom;
    };
    for (int i = 0; i < GetNrOfFolders(); ++i) {
        const CViewPage* pageView = GetPageView(i);
        if (!pageView)
            continue;
        const CRect body = pageView->GetScrnCoordinates();
        // The page's rectangle covers the body alone. The caption lies directly above it, so its
        // bottom edge is the top of the body.
        const CRect caption{body.left, body.top - pageView->GetCaptionHeight(), body.right,
                            body.top};
        // The close box is 14 units wide and grows with the zoom. At zoom 2 with the right edge at
        // 200 it spans 172 to 200. It is left out below, because a press there closes the page and
        // must not open the sheet as well.
        const CRect close{body.right - izav::TruncToInt(14.0f * Zoom()), caption.top, body.right,
                          body.top};
        if ((holds(body) || holds(caption)) && !holds(close)) {
            frame->OnViewProperties();
            return;
        }
    }
}

void CScrollViewRIV4100::OnViewProperties() {
    IApplication* app = App();
    if (IMainFrame* frame = app ? app->GetMainFrame() : nullptr)
        frame->OnViewProperties();
}

// Returns whether the key was taken, not whether it had an effect: an arrow counts as taken even
// when the selection could not move. Edit keys go through DoCommand, so that the enable rules of
// the menus hold for them too; the arrows call MoveSelection, which does its own checks.
bool CScrollViewRIV4100::OnKeyDown(int keyCode, int modifiers) {
    if (!Doc())
        return false;
    // The modifiers are compared for equality, so an arrow pressed with Shift, for example, is not
    // handled here and returns false.
    if (modifiers == wxMOD_NONE) {
        switch (keyCode) {
        case WXK_LEFT:
            MoveSelection(-1, 0);
            return true;
        case WXK_RIGHT:
            MoveSelection(1, 0);
            return true;
        case WXK_UP:
            MoveSelection(0, -1);
            return true;
        case WXK_DOWN:
            MoveSelection(0, 1);
            return true;
        case WXK_DELETE:
            DoCommand(ID_EDIT_DELETE_DOC);
            return true;
        // One key press scrolls by the height of the visible area. With a position of 100 and a
        // height of 400, Page Down asks for 500 and Page Up for max(0, -300), the top.
        case WXK_PAGEUP:
        case WXK_PAGEDOWN:
            if (m_canvas) {
                const CPoint at = m_canvas->GetScrollPosition();
                const int step = m_canvas->ClientSize().y;
                m_canvas->ScrollToPosition(
                    at.x, std::max(0, at.y + (keyCode == WXK_PAGEUP ? -step : step)));
                // The canvas reports scroll bar events to the view, but not a scroll made through
                // ScrollToPosition, so the view is told here.
                OnScrollBy();
            }
            return true;
        default:
            return false;
        }
    }
    if (modifiers == wxMOD_ALT && (keyCode == WXK_RETURN || keyCode == WXK_NUMPAD_ENTER)) {
        DoCommand(ID_VIEW_PROPERTIES);
        return true;
    }
    if (modifiers == wxMOD_CONTROL) {
        switch (keyCode) {
        case 'C':
            DoCommand(ID_EDIT_COPY_DOC);
            return true;
        case 'X':
            DoCommand(ID_EDIT_CUT_DOC);
            return true;
        case 'V':
            DoCommand(ID_EDIT_PASTE_DOC);
            return true;
        case 'A':
            DoCommand(ID_EDIT_SELECT_ALL);
            return true;
        default:
            return false;
        }
    }
    return false;
}

// Moves the selected items together or not at all. The first pass tests the target place of each
// item and changes nothing; then the old positions are recorded, and after that the items move.
// The step is given in real units, while the test works on drawn, zoomed rectangles.
bool CScrollViewRIV4100::MoveSelection(int dx, int dy) {
    IZAV_TRACE_FN("CScrollViewRIV4100::MoveSelection");
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || !Doc() || selection->GetDocument() != Doc() || m_modelLent)
        return false;
    const int kind = selection->GetSelection();
    const std::vector<CWidget*> items = SelectedItems(*selection);
    if (items.empty())
        return false;
    // One real unit on the screen: a pixel at half size, else the zoom's whole part.
    const float z = Zoom();
    // Example: at zoom 2, s is 2 and a step of one real unit shifts the drawn rectangle by 2
    // pixels. At 0.5 truncation would give 0 and the test would look at the unmoved place, so 1 is
    // used there.
    const int s = z == 0.5f ? 1 : static_cast<int>(std::trunc(z));
    for (CWidget* item : items) {
        const CViewWidget* drawn = FindViewWidget(item);
        const CViewPage* pageView =
            FindPageView(dynamic_cast<const CFolderPage*>(item->GetParentFolder()));
        // An item without a drawn counterpart or an open page cannot be tested, so the whole move
        // is refused.
        if (!drawn || !pageView)
            return false;
        const CRect r = drawn->GetScrnCoordinates();
        if (!IsPositionAllowed(pageView, drawn, r.left + dx * s, r.top + dy * s))
            return false; // nothing moves, nothing is recorded
    }

    // The entry has to take the positions before the loop below changes them, because they are
    // what an undo restores. The entry type follows the selection kind: a single item stores its
    // own point, a group the positions of its members and a multiple selection those of its items.
    auto entry = std::make_unique<CUndoRedoElement>();
    entry->SetDocBase(Doc());
    if (kind == SEL_BUTTON) {
        const CPoint at = items[0]->GetPosition(false);
        entry->SetElementType(UNDO_BUTTON_POSITION);
        entry->SetWidgetButton(selection->GetWidgetButton());
        entry->SetButtonPosition(at.x, at.y);
    } else if (kind == SEL_PANEL) {
        const CPoint at = items[0]->GetPosition(false);
        entry->SetElementType(UNDO_PANEL_POSITION);
        entry->SetWidgetPanel(selection->GetWidgetPanel());
        entry->SetPanelPosition(at.x, at.y);
    } else if (kind == SEL_STATUS_FIELD) {
        const CPoint at = items[0]->GetPosition(false);
        entry->SetElementType(UNDO_STATUSFIELD_POSITION);
        entry->SetWidgetStatusField(selection->GetWidgetStatusField());
        entry->SetStatusFieldPosition(at.x, at.y);
    } else if (kind == SEL_GROUP && selection->GetWidgetFrame()) {
        entry->SetElementType(UNDO_FRAME_POSITION);
        entry->SetWidgetFrame(selection->GetWidgetFrame());
        entry->SetFrameWidgetPositions(*selection->GetWidgetFrame());
    } else {
        entry->SetElementType(UNDO_SELECTION_POSITION);
        entry->SetFolderPage(selection->GetFolderPage());
        entry->SetSelection(items, {});
        entry->SetSelectionPositions();
    }
    // Repaints the places the items are about to leave; the call after the move repaints where
    // they have arrived.
    InvalidateSelectedWidgets();
    for (CWidget* item : items) {
        const CPoint at = item->GetPosition(false);
        // The real position is changed by the bare step, without the zoom factor. The zoomed
        // coordinates are derived from it and must be recalculated before drawing.
        item->SetPosition(at.x + dx, at.y + dy, false);
        item->RecalculateZoomedCoord();
    }
    // The group's rectangle follows from its members, so it is recalculated after they have moved.
    // The frame exists here, because a group without one gave an empty item list above.
    if (kind == SEL_GROUP)
        selection->GetWidgetFrame()->RecalculateFrameCoord();
    Doc()->GetUndoRedo().AddElement(std::move(entry), false, false);
    // The open sheet shows the new position (a status field has no page of it).
    if (kind != SEL_STATUS_FIELD)
        if (IPropertiesSheet* sheet = izav::PropertiesSheet())
            for (size_t i = 0; i < items.size(); ++i)
                sheet->Refresh(REFRESH_POSITION);
    // Called on this view directly, not through the document. The list is known not to be empty,
    // so its first item can stand for the move in the hint.
    OnUpdate(nullptr, CUpdateHint{HINT_SELECTION_POSITION, nullptr, items[0]});
    InvalidateSelectedWidgets();
    Doc()->SetModified(true);
    return true;
}

// Puts the selection on the editor clipboard and reports whether that happened; OnEditCut removes
// nothing after a false. The object is tested before the clipboard is touched, so a failed copy
// leaves the former content in place.
bool CScrollViewRIV4100::CopySelectionToClipboard() {
    CCeSelection* selection = izav::views::TheSelection();
    CClipboard* clipboard = EditorClipboard();
    if (!selection || !clipboard || !Doc() || selection->GetDocument() != Doc())
        return false;
    switch (selection->GetSelection()) {
    case SEL_BUTTON:
        if (!selection->GetWidgetButton())
            return false;
        clipboard->SetClipboardType(CB_BUTTON);
        clipboard->SetWidgetButton(Doc(), selection->GetWidgetButton());
        return true;
    case SEL_PANEL:
        if (!selection->GetWidgetPanel())
            return false;
        clipboard->SetClipboardType(CB_PANEL);
        clipboard->SetWidgetPanel(Doc(), selection->GetWidgetPanel());
        return true;
    case SEL_GROUP:
        if (!selection->GetWidgetFrame())
            return false;
        clipboard->SetClipboardType(CB_FRAME);
        clipboard->SetWidgetFrame(Doc(), selection->GetWidgetFrame());
        return true;
    // For several items the page is handed over in place of a list, because the marks on its
    // widgets say which ones are meant.
    case SEL_SEVERAL:
        if (!selection->GetFolderPage())
            return false;
        clipboard->SetClipboardType(CB_SELECTION);
        clipboard->SetSelectedWidgets(Doc(), selection->GetFolderPage());
        return true;
    // Status fields and pages end here: they are not copied and therefore not cut either.
    default:
        return false;
    }
}

// Clears the marks, the anchor, the focus memory and the selection's button, panel and frame
// together with their views. It must run before an item is detached or a page is closed; otherwise
// a later click could use a pointer to something that has left the page. The page entry of the
// selection is left alone. Callers must already hold the pointers they still need.
void CScrollViewRIV4100::ForgetRemovedItem() {
    UnselectAllWidgets();
    izav::views::AddToSelectionPage(m_selectionPage, nullptr);
    m_lastSelected = nullptr;
    m_remembered = nullptr;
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

// Page and page view are stored before the kind is set, so that the kind describes a page that is
// already in place. The kind follows from the folder type of the page. A null page gives SEL_NONE
// without a document.
void CScrollViewRIV4100::SelectPage(CFolderPage* page) {
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection)
        return;
    selection->GetCtrlPage().SetFolderPage(page);
    selection->GetCtrlPage().SetViewPage(FindPageView(page));
    selection->SetSelection(
        page ? izav::views::PageSelectionKind(izav::views::PageViewKindOf(page->GetFolderType()))
             : SEL_NONE,
        page ? Doc() : nullptr);
}

// Removes one button or panel and keeps it in a history entry. Everything that can refuse comes
// first: a missing page, an index that is not found, another type of widget and the question about
// links. From ForgetRemovedItem on the removal is carried through.
bool CScrollViewRIV4100::DeleteWidget(CWidget* widget) {
    IZAV_TRACE_FN("CScrollViewRIV4100::DeleteWidget");
    if (!Doc() || !widget)
        return false;
    auto* page = dynamic_cast<CFolderPage*>(widget->GetParentFolder());
    if (!page)
        return false;
    const int index = page->GetWidgetIndex(widget);
    if (index < 0)
        return false;
    auto* button = dynamic_cast<CWidgetButton*>(widget);
    auto* panel = dynamic_cast<CWidgetPanel*>(widget);
    // Status fields fail both casts and so cannot be deleted this way.
    if (!button && !panel)
        return false;
    // Links are asked about for buttons alone. The result is kept, because the same condition
    // decides below whether links have to be cleared.
    const bool linked = button && button->IsLinked() > 0;
    if (linked && Notifier().MessageBox(kLinksQuestion, MsgButtons::YesNo, MsgIcon::Warning) !=
                      MsgAnswer::Yes)
        return false;
    ForgetRemovedItem();
    // Links that name the button are cleared; its own aliases leave the
    // counts as the history entry takes it over.
    if (linked)
        button->ClearLinks(dynamic_cast<CFolderDevice*>(page->GetParentFolder()), page);
    // The frame still refers to the widget, so it must forget it before the widget leaves the
    // page. The loop ends when no frame of the page claims the widget any more.
    while (CWidgetFrame* frame = page->FindIndex(widget))
        frame->ForgetMember(widget);
    auto entry = std::make_unique<CUndoRedoElement>();
    entry->SetElementType(button ? UNDO_BUTTON_DELETE : UNDO_PANEL_DELETE);
    // Ownership passes from the page to the history entry, so the widget lives on for an undo. The
    // index stored with it was taken before the detach and tells where it belonged.
    entry->KeepWidget(page->DetachWidget(index), Doc());
    entry->SetFolderPage(page);
    entry->SetWidgetIndex(index);
    entry->SetDocBase(Doc());
    Doc()->GetUndoRedo().AddElement(std::move(entry), false, false);
    // Sent after the page has changed, so that views rebuild from the new state.
    Doc()->UpdateAllViews(
        nullptr, CUpdateHint{button ? HINT_BUTTON_REMOVED : HINT_PANEL_REMOVED, page, nullptr});
    // The page rebuild above dropped the selection; the page is selected.
    SelectPage(page);
    Doc()->SetModified(true);
    return true;
}

namespace {

bool AnyLinked(const std::vector<CWidget*>& items) {
    for (const CWidget* item : items)
        if (dynamic_cast<const CWidgetButton*>(item) && item->IsLinked() > 0)
            return true;
    return false;
}

// Clears the links that name these buttons; panels and unlinked buttons are passed over. It has to
// run while the items are still on the page.
void ClearIncomingLinks(const std::vector<CWidget*>& items, CFolderPage* page) {
    auto* device = dynamic_cast<CFolderDevice*>(page->GetParentFolder());
    for (CWidget* item : items)
        if (auto* button = dynamic_cast<CWidgetButton*>(item); button && button->IsLinked() > 0)
            button->ClearLinks(device, page);
}

// Gives -1 for a frame the page does not hold, which DeleteFrame uses as its membership test.
int FrameIndex(const CFolderPage& page, const CWidgetFrame* frame) {
    for (int i = 0; i < page.GetNrOfWidgetFrames(); ++i)
        if (page.GetWidgetFrame(i) == frame)
            return i;
    return -1;
}

} // namespace

// Removes a group together with its members in one history entry. The frame is taken off the page
// first, then its members one by one. Both end up owned by the entry, so that a single undo can
// bring the group back.
bool CScrollViewRIV4100::DeleteFrame(CWidgetFrame* frame) {
    IZAV_TRACE_FN("CScrollViewRIV4100::DeleteFrame");
    auto* page = frame ? dynamic_cast<CFolderPage*>(frame->GetParentFolder()) : nullptr;
    if (!Doc() || !page || FrameIndex(*page, frame) < 0)
        return false;
    // A copy is needed, because DetachAllMembers below takes the members from the frame while the
    // last loop still has to visit them.
    const std::vector<CWidget*> members = frame->GetMembers().Items();
    // A group's members are asked about as a single button is.
    if (AnyLinked(members) && Notifier().MessageBox(kLinksQuestion, MsgButtons::YesNo,
                                                    MsgIcon::Warning) != MsgAnswer::Yes)
        return false;
    ForgetRemovedItem();
    ClearIncomingLinks(members, page);
    std::unique_ptr<CWidgetFrame> taken = page->DeleteFromGroup(frame);
    if (!taken)
        return false;
    auto entry = std::make_unique<CUndoRedoElement>();
    entry->SetElementType(UNDO_FRAME_DELETE);
    entry->SetFolderPage(page);
    // The places are recorded while the members are still on the page; once the first one is
    // detached, the indexes of those after it would be wrong.
    entry->SetFrameWidgetIndexes(*taken, *page);
    entry->SetDocBase(Doc());
    taken->DetachAllMembers();
    entry->KeepFrame(std::move(taken));
    for (CWidget* member : members) {
        // Looked up afresh for each member, since a detach shifts the later ones: with members at
        // 2 and 5, removing the first leaves the other at 4.
        const int index = member ? page->GetWidgetIndex(member) : -1;
        if (index >= 0)
            entry->KeepFrameMember(page->DetachWidget(index), Doc());
    }
    Doc()->GetUndoRedo().AddElement(std::move(entry), false, false);
    Doc()->UpdateAllViews(nullptr, CUpdateHint{HINT_FRAME_CHANGED, page, nullptr});
    SelectPage(page);
    Doc()->SetModified(true);
    return true;
}

// Removes the marked items of a page. A group with at least one marked member is taken whole, so
// no group is left behind in part. The list is completed before the question about links, which
// therefore also covers members that were not marked themselves.
bool CScrollViewRIV4100::DeleteSelection(CFolderPage* page) {
    IZAV_TRACE_FN("CScrollViewRIV4100::DeleteSelection");
    if (!Doc() || !page)
        return false;
    std::vector<CWidget*> widgets;
    for (int i = 0; i < page->GetNrOfWidgets(); ++i)
        if (CWidget* item = page->GetWidget(i); item && item->IsSelected())
            widgets.push_back(item);
    if (widgets.empty())
        return false;
    // Every group with a selected member leaves whole.
    std::vector<CWidgetFrame*> frames;
    for (int i = 0; i < page->GetNrOfWidgetFrames(); ++i) {
        CWidgetFrame* frame = page->GetWidgetFrame(i);
        if (!frame)
            continue;
        bool touched = false;
        for (CWidget* member : frame->GetMembers().Items())
            touched = touched || (member && member->IsSelected());
        if (!touched)
            continue;
        frames.push_back(frame);
        // Example: with A and B marked and a group of B and C, the list A, B grows to A, B, C. The
        // search keeps B from being entered twice, as a widget can be handed to the history entry
        // only once.
        for (CWidget* member : frame->GetMembers().Items())
            if (member && std::find(widgets.begin(), widgets.end(), member) == widgets.end())
                widgets.push_back(member);
    }
    if (AnyLinked(widgets) && Notifier().MessageBox(kLinksQuestion, MsgButtons::YesNo,
                                                    MsgIcon::Warning) != MsgAnswer::Yes)
        return false;
    ForgetRemovedItem();
    ClearIncomingLinks(widgets, page);
    auto entry = std::make_unique<CUndoRedoElement>();
    entry->SetElementType(UNDO_SELECTION_DELETE);
    entry->SetFolderPage(page);
    entry->SetDocBase(Doc());
    // The frames leave the page before their members do. Indexes are looked up inside both loops,
    // because each removal shifts the ones behind it.
    for (CWidgetFrame* frame : frames)
        if (const int i = FrameIndex(*page, frame); i >= 0)
            entry->KeepSelectionFrame(page->DeleteWidgetFrame(i));
    for (CWidget* widget : widgets)
        if (const int index = page->GetWidgetIndex(widget); index >= 0)
            entry->KeepSelectionWidget(page->DetachWidget(index), Doc());
    Doc()->GetUndoRedo().AddElement(std::move(entry), false, false);
    Doc()->UpdateAllViews(nullptr, CUpdateHint{HINT_SELECTION_CHANGED, page, nullptr});
    SelectPage(page);
    Doc()->SetModified(true);
    return true;
}

void CScrollViewRIV4100::OnEditCopy() {
    CopySelectionToClipboard();
}

// Chooses the removal by selection kind and ignores a selection that belongs to another document.
// The frame is read as an argument before DeleteFrame calls ForgetRemovedItem, which clears it in
// the selection.
void CScrollViewRIV4100::OnEditDelete() {
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || selection->GetDocument() != Doc())
        return;
    switch (selection->GetSelection()) {
    case SEL_BUTTON:
    case SEL_PANEL:
        DeleteWidget(SingleItem(*selection));
        break;
    case SEL_GROUP:
        DeleteFrame(selection->GetWidgetFrame());
        break;
    case SEL_SEVERAL:
        DeleteSelection(selection->GetFolderPage());
        break;
    default:
        break;
    }
}

void CScrollViewRIV4100::OnEditCut() {
    // The copy stays in the clipboard even when the removal is refused.
    if (CopySelectionToClipboard())
        OnEditDelete();
}

// Pastes onto the page of the current selection. One button or panel is handled here and ends up
// selected; groups and multiple selections have their own methods, because several items and their
// frames have to go into one history entry.
void CScrollViewRIV4100::OnEditPaste() {
    IZAV_TRACE_FN("CScrollViewRIV4100::OnEditPaste");
    CCeSelection* selection = izav::views::TheSelection();
    CClipboard* clipboard = EditorClipboard();
    if (!selection || !clipboard || !Doc() || selection->GetDocument() != Doc())
        return;
    CFolderPage* page = selection->GetFolderPage();
    if (!page)
        return;
    std::unique_ptr<CWidget> item;
    int entryType = 0;
    int hint = 0;
    switch (clipboard->GetClipboardType()) {
    case CB_BUTTON:
    case CB_GALLERY_BUTTON:
        item = clipboard->GetWidgetButton(Doc());
        entryType = UNDO_BUTTON_ADD;
        hint = HINT_BUTTON_INSERTED;
        break;
    case CB_PANEL:
        item = clipboard->GetWidgetPanel(Doc());
        entryType = UNDO_PANEL_ADD;
        hint = HINT_PANEL_INSERTED;
        break;
    case CB_FRAME:
        PasteFrame(*clipboard, page);
        return;
    case CB_SELECTION:
        PasteSelection(*clipboard, page);
        return;
    default:
        return;
    }
    // The clipboard may return no item; nothing has been changed up to this point.
    if (!item)
        return;
    // Kept because the page takes over ownership in the next step, while the history entry and the
    // selection still need the item.
    CWidget* raw = item.get();
    const int index = page->AddWidget(std::move(item));
    if (index < 0)
        return;
    // The zoomed coordinates must be ready before the update hint below leads to the item being
    // drawn.
    raw->RecalculateZoomedCoord();
    auto entry = std::make_unique<CUndoRedoElement>();
    entry->SetElementType(entryType);
    if (entryType == UNDO_BUTTON_ADD)
        entry->SetWidgetButton(dynamic_cast<CWidgetButton*>(raw));
    else
        entry->SetWidgetPanel(dynamic_cast<CWidgetPanel*>(raw));
    entry->SetFolderPage(page);
    entry->SetWidgetIndex(index);
    entry->SetDocBase(Doc());
    Doc()->GetUndoRedo().AddElement(std::move(entry), false, false);
    Doc()->UpdateAllViews(nullptr, CUpdateHint{hint, page, nullptr});
    Doc()->SetModified(true);
    // The copy is what the user works on next (it lies on the original when
    // pasted into the same page): it alone is selected.
    // (The insert hint has rebuilt the page's drawn items and dropped the
    // selection.)
    CViewPage* pageView = FindPageView(page);
    // The page can be the target without being open as a page view; the item is then added but not
    // selected here.
    if (IsViewPageOpen(pageView)) {
        SelectNewItem(raw, pageView);
        SetActivePageView(false);
        RebuildTabOrder();
        InvalidateSelectedWidgets();
    }
}

// Adds a copied group: the page becomes the owner of the members, and the frame is filled again
// with plain pointers to them. A group that comes without members is not pasted.
void CScrollViewRIV4100::PasteFrame(CClipboard& clipboard, CFolderPage* page) {
    std::unique_ptr<CWidgetFrame> frame = clipboard.GetWidgetFrame(Doc());
    if (!frame)
        return;
    std::vector<std::unique_ptr<CWidget>> members = frame->ReleaseOwnedMembers();
    if (members.empty())
        return;
    CWidgetFrame* raw = frame.get();
    for (auto& member : members) {
        if (!member)
            continue;
        CWidget* m = member.get();
        // Marks the copy as belonging to a group before it is added, since selection by click and
        // by area treats members differently from free items.
        m->SetGrouped(GROUP_FRAME_MEMBER);
        page->AddWidget(std::move(member));
        m->RecalculateZoomedCoord();
        raw->AddWidget(m);
    }
    // Calculated after the loop, because the rectangle depends on the complete set of members and
    // on their recalculated coordinates.
    raw->RecalculateFrameCoord();
    page->AddWidgetFrame(std::move(frame));
    auto entry = std::make_unique<CUndoRedoElement>();
    entry->SetElementType(UNDO_FRAME_ADD);
    entry->SetFolderPage(page);
    entry->SetWidgetFrame(raw);
    entry->SetDocBase(Doc());
    Doc()->GetUndoRedo().AddElement(std::move(entry), false, false);
    Doc()->UpdateAllViews(nullptr, CUpdateHint{HINT_FRAME_CHANGED, page, nullptr});
    Doc()->SetModified(true);
}

std::unique_ptr<CWidget> CScrollViewRIV4100::CopyHeldWidget(CClipboard& clipboard,
                                                            const CWidget* source) {
    // The new item is filled from the one the clipboard holds, which stays there for further
    // pastes. A source that is neither button nor panel, or that is null, fails both casts and
    // gives null; PasteSelection passes over such an entry.
    if (auto* button = dynamic_cast<const CWidgetButton*>(source)) {
        auto b = std::make_unique<CWidgetButton>();
        clipboard.CopyWidgetButton(button, b.get(), Doc(), CClipboard::Direction::Out);
        return b;
    }
    if (auto* panel = dynamic_cast<const CWidgetPanel*>(source)) {
        auto p = std::make_unique<CWidgetPanel>();
        clipboard.CopyWidgetPanel(panel, p.get(), Doc(), CClipboard::Direction::Out);
        return p;
    }
    return nullptr;
}

// Works in two passes: first the items are copied and added to the page, then the groups are
// rebuilt over the copies. The pairs in copies lead from a held item to its new counterpart. Items
// and frames go into one history entry, so that they are undone together.
void CScrollViewRIV4100::PasteSelection(CClipboard& clipboard, CFolderPage* page) {
    // Asks about links only when pasting into another document.
    const CFolderPage* held = clipboard.GetPageForPaste(Doc());
    if (!held)
        return;
    std::vector<CWidget*> added;
    std::vector<std::pair<const CWidget*, CWidget*>> copies;
    for (int i = 0; i < held->GetNrOfWidgets(); ++i) {
        const CWidget* source = held->GetWidget(i);
        std::unique_ptr<CWidget> copy = CopyHeldWidget(clipboard, source);
        if (!copy)
            continue;
        CWidget* raw = copy.get();
        page->AddWidget(std::move(copy));
        // Group membership is carried over from the source. Other states become free, so that a
        // copy does not arrive as part of a multiple selection that existed when it was taken.
        raw->SetGrouped(source->IsGrouped() == GROUP_FRAME_MEMBER ? GROUP_FRAME_MEMBER
                                                                  : GROUP_FREE);
        raw->RecalculateZoomedCoord();
        added.push_back(raw);
        copies.emplace_back(source, raw);
    }
    if (added.empty())
        return;
    // The groups among them, rebuilt over the new items.
    std::vector<CWidgetFrame*> frames;
    for (int f = 0; f < held->GetNrOfWidgetFrames(); ++f) {
        const CWidgetFrame* source = held->GetWidgetFrame(f);
        if (!source)
            continue;
        auto frame = std::make_unique<CWidgetFrame>();
        // Example: a held group of a and b, copied as a2 and b2, becomes a new frame of a2 and b2.
        // A member that was not copied finds no pair and is left out.
        for (const CWidget* member : source->GetMembers().Items())
            for (const auto& [from, to] : copies)
                if (from == member)
                    frame->AddWidget(to);
        // A frame for which no member was copied would be empty and is dropped before it reaches
        // the page.
        if (frame->GetNrOfMembers() == 0)
            continue;
        frame->RecalculateFrameCoord();
        // The plain pointer is noted for the history entry before ownership moves to the page.
        frames.push_back(frame.get());
        page->AddWidgetFrame(std::move(frame));
    }
    auto entry = std::make_unique<CUndoRedoElement>();
    entry->SetElementType(UNDO_SELECTION_ADD);
    entry->SetFolderPage(page);
    entry->SetDocBase(Doc());
    entry->SetSelection(added, frames);
    Doc()->GetUndoRedo().AddElement(std::move(entry), false, false);
    Doc()->UpdateAllViews(nullptr, CUpdateHint{HINT_SELECTION_CHANGED, page, nullptr});
    Doc()->SetModified(true);
}

namespace {

// Status fields are left out of Select All. A null item gives false, so the loops need no test of
// their own.
bool IsSelectable(const CWidget* item) {
    return dynamic_cast<const CWidgetButton*>(item) || dynamic_cast<const CWidgetPanel*>(item);
}

} // namespace

// Decides whether Select All is possible and on which page. The enable rule and the command both
// ask it, so a command shown as enabled finds a page to work on. The page must have an open view
// and hold at least one button or panel.
CFolderPage* CScrollViewRIV4100::PageForSelectAll() const {
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || !Doc() || selection->GetDocument() != Doc() || m_modelLent)
        return nullptr;
    // Not for a caption or a close box.
    const int kind = selection->GetSelection();
    if (kind != SEL_BUTTON && kind != SEL_PANEL && kind != SEL_STATUS_FIELD && kind != SEL_PAGE &&
        kind != SEL_SYSTEM_PAGE && kind != SEL_GROUP && kind != SEL_SEVERAL &&
        kind != SEL_DEVICE_TEMPLATE_PAGE && kind != SEL_PAGE_TEMPLATE_PAGE)
        return nullptr;
    CFolderPage* page = selection->GetFolderPage();
    if (!page || !FindPageView(page))
        return nullptr;
    for (int i = 0; i < page->GetNrOfWidgets(); ++i)
        if (IsSelectable(page->GetWidget(i)))
            return page;
    return nullptr;
}

void CScrollViewRIV4100::OnEditSelectAll() {
    CFolderPage* page = PageForSelectAll();
    if (!page)
        return;
    InvalidateSelectedWidgets();
    // Clears the previous marks and anchor first, so that the result consists of the items of this
    // page.
    UnselectAllWidgets();
    izav::views::AddToSelectionPage(m_selectionPage, nullptr);
    m_lastSelected = nullptr;
    for (int i = 0; i < page->GetNrOfWidgets(); ++i)
        if (CWidget* item = page->GetWidget(i); IsSelectable(item)) {
            // A free item joins the multiple selection (what Group gathers);
            // a group member stays in its group.
            if (item->IsGrouped() != GROUP_FRAME_MEMBER)
                item->SetGrouped(GROUP_MULTI_SELECTION);
            item->SetSelection(true);
            izav::views::AddToSelectionPage(m_selectionPage, item);
            if (!m_lastSelected)
                m_lastSelected = item; // the page's first item anchors a group
        }
    // Used without a null test, since PageForSelectAll returned a page and so has found a
    // selection. The kind is set after the marks are in place. It is SEL_SEVERAL even when the
    // page holds a single button or panel.
    izav::views::TheSelection()->SetSelection(SEL_SEVERAL, Doc());
    if (CDragDropData* transfer = izav::views::TransferObject())
        izav::views::FillSelectionPage(transfer->GetSelectionPage(), page);
    InvalidateSelectedWidgets();
}

// --- Context menu and the rules it shares with the menus, toolbar and keys ---

namespace {

bool IsSystemPage(const CFolderPage* page) {
    return page && page->GetFolderType() == FOLDER_SYSTEM_PAGE;
}

bool IsOverviewTemplatePage(const CFolderPage* page) {
    return page && (page->GetFolderType() == FOLDER_DEVICE_OVERVIEW_TEMPLATE ||
                    page->GetFolderType() == FOLDER_PAGE_OVERVIEW_TEMPLATE);
}

// The items of the system page that the editor keeps in place: every status
// field, the system buttons (types up to 16) and the system panels (7 to 9).
bool IsBuiltInWidget(const CWidget* widget) {
    if (dynamic_cast<const CWidgetStatusField*>(widget))
        return true;
    if (auto* button = dynamic_cast<const CWidgetButton*>(widget))
        return button->GetButtonType() <= 16;
    if (auto* panel = dynamic_cast<const CWidgetPanel*>(widget))
        return panel->GetPanelType() >= 7 && panel->GetPanelType() <= 9;
    return false;
}

bool AnyBuiltIn(const std::vector<CWidget*>& items) {
    return std::any_of(items.begin(), items.end(), IsBuiltInWidget);
}

// A group of the system page whose third member is the play status field
// cannot be taken apart.
bool IsFixedSystemGroup(const CWidgetFrame* frame, const CFolderPage* page) {
    // The third member is read below at index 2, so smaller groups are turned away first.
    if (!frame || !IsSystemPage(page) || frame->GetNrOfWidgets() < 3)
        return false;
    auto* field = dynamic_cast<const CWidgetStatusField*>(frame->GetWidget(2));
    return field && field->GetStatusFieldType() == STATUS_ACTION_PLAY;
}

constexpr int kZoomCommands[] = {ID_VIEW_ZOOM50, ID_VIEW_ZOOM100, ID_VIEW_ZOOM200, ID_VIEW_ZOOM300,
                                 ID_VIEW_ZOOM400};

int ZoomCommandOf(float zoom) {
    const float levels[] = {0.5f, 1.0f, 2.0f, 3.0f, 4.0f};
    // The comparison is exact, which works because these five values have exact float
    // representations. The entry at the same position in kZoomCommands is returned, so both lists
    // must keep the same order. Another zoom, such as 1.5, gives 0, for no command.
    for (int i = 0; i < 5; ++i)
        if (zoom == levels[i])
            return kZoomCommands[i];
    return 0;
}

} // namespace

// The one place where this view decides whether a command is enabled; menus, pop-ups and keys come
// here through IsCommandEnabled or DoCommand. The grays of a shown pop-up come first, then
// commands with a rule of their own, then refusals that depend on the selection. What is not
// refused goes on to the arranging rules and last to the base class.
std::optional<bool> CScrollViewRIV4100::OwnCommandRule(int command,
                                                       std::optional<bool>* checked) const {
    if (std::find(m_popupGrayed.begin(), m_popupGrayed.end(), command) != m_popupGrayed.end())
        return false;
    if (command == ID_EDIT_SELECT_ALL)
        return PageForSelectAll() != nullptr;
    if (command == ID_INSERT_NEW_PAGE)
        return PageForNewPage() != nullptr;
    if (command == ID_VIEW_PROPERTIES) {
        IApplication* app = App();
        IMainFrame* frame = app ? app->GetMainFrame() : nullptr;
        // The check mark shows whether the sheet is open. It is written only when the caller asked
        // for it and a main frame exists; the command itself needs just the main frame.
        if (checked && frame)
            *checked = frame->GetPropertiesSheet() != nullptr;
        return frame != nullptr;
    }
    // What the pop-ups gray, the menu bar, the toolbar and the keys refuse too.
    CCeSelection* selection = izav::views::TheSelection();
    // The cases below can refuse but do not enable: a break means that the question passes on to
    // the rules after the block. A selection in another document has no influence.
    if (selection && Doc() && selection->GetDocument() == Doc()) {
        const int kind = selection->GetSelection();
        const CFolderPage* page = selection->GetFolderPage();
        const bool layoutItems = kind == SEL_BUTTON || kind == SEL_PANEL ||
                                 kind == SEL_STATUS_FIELD || kind == SEL_GROUP ||
                                 kind == SEL_SEVERAL;
        switch (command) {
        // One built-in item among the selected ones is enough to refuse the whole command on the
        // system page, because cut and copy act on the selection as a unit.
        case ID_EDIT_CUT_DOC:
        case ID_EDIT_COPY_DOC:
            if (layoutItems && IsSystemPage(page) && AnyBuiltIn(SelectedItems(*selection)))
                return false;
            break;
        case ID_EDIT_LABEL:
            if ((kind == SEL_BUTTON || kind == SEL_PANEL) && IsSystemPage(page) &&
                AnyBuiltIn(SelectedItems(*selection)))
                return false;
            break;
        case ID_EDIT_PASTE_DOC: {
            // A group never goes onto an overview template page.
            IApplication* app = App();
            if (layoutItems && IsOverviewTemplatePage(page) && app &&
                app->GetClipboardType() == CB_FRAME)
                return false;
            break;
        }
        case ID_LAYOUT_UNGROUP:
            if (kind == SEL_GROUP && IsFixedSystemGroup(selection->GetWidgetFrame(), page))
                return false;
            break;
        default:
            break;
        }
    }
    if (std::optional<bool> rule = ArrangeCommandRule(command))
        return rule;
    return CScrollViewBase::OwnCommandRule(command, checked);
}

// Builds the menu in steps that depend on their order: load it for the kind, delete or rename
// entries, enable them by the common rule, then apply the grays and marks that belong to the
// pop-up alone. Null means that this kind has no pop-up. The caller owns the menu.
std::unique_ptr<wxMenu> CScrollViewRIV4100::BuildContextMenu(int kind) {
    using namespace izav::views;
    CCeSelection* selection = TheSelection();
    if (!selection || !Doc())
        return nullptr;
    CFolderPage* page = selection->GetFolderPage();
    int index = -1;
    switch (kind) {
    case SEL_BUTTON:
    case SEL_PANEL:
    case SEL_STATUS_FIELD:
        index = CONTEXTMENU_OBJECT;
        break;
    case SEL_PAGE: {
        // Not for the system page (the root's sub-folder 2).
        CFolder* root = Doc()->GetFolder(0);
        // The count is tested before sub-folder 2 is read, so a root with fewer folders is not
        // asked for one it does not have.
        if (!page || !root || (root->GetNrOfFolders() > 2 && root->GetFolder(2) == page))
            return nullptr;
        index = CONTEXTMENU_VIEW_PAGE;
        break;
    }
    case SEL_DEVICE_TEMPLATE_PAGE:
    case SEL_PAGE_TEMPLATE_PAGE:
        index = CONTEXTMENU_VIEW_PAGE;
        break;
    case SEL_GROUP:
    case SEL_SEVERAL:
        index = CONTEXTMENU_MULTIPLE_OBJECTS;
        break;
    default:
        return nullptr;
    }
    std::unique_ptr<wxMenu> menu = LoadContextMenu(index);
    if (!menu)
        return nullptr;
    const bool templatePage = IsOverviewTemplatePage(page);
    if ((kind == SEL_BUTTON || kind == SEL_STATUS_FIELD) && templatePage)
        DeleteContextMenuItem(*menu, ID_EDIT_LABEL);
    if (kind == SEL_DEVICE_TEMPLATE_PAGE || kind == SEL_PAGE_TEMPLATE_PAGE)
        for (int command :
             std::initializer_list<int>{ID_INSERT_NEW_PAGE, ID_EDIT_CUT_DOC, ID_EDIT_COPY_DOC,
                                        ID_EDIT_DELETE_DOC, ID_EDIT_LABEL})
            DeleteContextMenuItem(*menu, command);
    // A group that may be taken apart gets Ungroup in place of Group. This happens before the
    // enabling pass below, which then asks the rule for the new command. A fixed system group
    // keeps the Group entry.
    if (kind == SEL_GROUP && !IsFixedSystemGroup(selection->GetWidgetFrame(), page))
        if (wxMenuItem* group = FindContextMenuItem(*menu, ID_LAYOUT_GROUP)) {
            group->SetId(izav::WxIdOfCommand(ID_LAYOUT_UNGROUP));
            group->SetItemLabel("Ungroup");
        }
    // Every item as the one rule has it (the shown pop-up's update events
    // ask the same rule).
    std::vector<wxMenuItem*> items;
    // Entries are gathered one level deep: a sub-menu contributes its inner items, and its own
    // title is neither enabled nor disabled by a rule.
    for (int c = 0; c < static_cast<int>(menu->GetMenuItemCount()); ++c) {
        wxMenuItem* item = menu->FindItemByPosition(c);
        if (wxMenu* sub = item->GetSubMenu())
            for (wxMenuItem* inner : sub->GetMenuItems())
                items.push_back(inner);
        else
            items.push_back(item);
    }
    for (wxMenuItem* item : items) {
        if (item->IsSeparator())
            continue;
        std::optional<bool> check;
        const int command = ContextMenuCommand(*item);
        // A command without a rule gives an empty result and is shown disabled.
        item->Enable(IsCommandEnabled(command, &check).value_or(false));
        if (check && item->IsCheckable())
            item->Check(*check);
    }
    // Must follow the loop above, which would otherwise enable these entries again.
    for (int command : PopupOnlyGrayed(kind))
        if (wxMenuItem* item = FindContextMenuItem(*menu, command))
            item->Enable(false);
    // A template page's pop-up marks the zoom it is shown at.
    if (kind == SEL_DEVICE_TEMPLATE_PAGE || kind == SEL_PAGE_TEMPLATE_PAGE)
        if (wxMenuItem* item = FindContextMenuItem(*menu, ZoomCommandOf(Doc()->GetZoomFactor()));
            item && item->IsCheckable())
            item->Check(true);
    return menu;
}

// Example: at zoom 2 the result is the 200 percent command. At a zoom outside the fixed levels, or
// for another kind than a page, the list is empty. BuildContextMenu uses it for the finished menu,
// and OnContextMenu holds it while the pop-up is shown.
std::vector<int> CScrollViewRIV4100::PopupOnlyGrayed(int kind) const {
    // The page's pop-up offers no zoom to the zoom it is at.
    if (kind == SEL_PAGE && Doc())
        if (const int current = ZoomCommandOf(Doc()->GetZoomFactor()))
            return {current};
    return {};
}

// Brings the selection into line with the point first and then shows the pop-up for the resulting
// kind. Outside a multiple selection this runs the full left press, including its change of the
// anchor and of the current page.
void CScrollViewRIV4100::OnContextMenu(const CPoint& clientPoint) {
    IZAV_TRACE_FN("CScrollViewRIV4100::OnContextMenu");
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || !Doc())
        return;
    if (selection->GetSelection() != SEL_SEVERAL) {
        // Flags of 0 match a row with mode 0 whatever the previous flags were, so an item under
        // the point is treated as plainly clicked.
        OnLButtonDown(0, clientPoint);
    } else if (SetSelection(clientPoint.x, clientPoint.y) != SEL_PAGE) {
        // A right click keeps a multiple selection unless it hits the bare page.
        selection->SetSelection(SEL_SEVERAL, Doc());
    }
    // Read after the press, which may have changed the selection or, on a close box, emptied it.
    const int kind = selection->GetSelection();
    std::unique_ptr<wxMenu> menu = BuildContextMenu(kind);
    auto* window = dynamic_cast<wxWindow*>(m_canvas);
    if (!menu || !window)
        return;
    // The shown pop-up's update events ask the same rule, with its own grays.
    m_popupGrayed = PopupOnlyGrayed(kind);
    // PopupMenu returns once the menu is closed, so the menu object and m_popupGrayed last for as
    // long as its update events arrive. The list is cleared afterwards; otherwise the current zoom
    // would stay refused in menu bar, toolbar and keys too.
    window->PopupMenu(menu.get(), wxPoint(clientPoint.x, clientPoint.y));
    m_popupGrayed.clear();
}

// Returns true when the command was taken, even if the method behind it found nothing to do.
// Arranging commands are tried first, then those that do not depend on the kind of selection, then
// the clipboard commands. What remains goes to the base class.
bool CScrollViewRIV4100::RunOwnCommand(int command) {
    if (RunArrangeCommand(command))
        return true;
    if (command == ID_EDIT_SELECT_ALL) {
        OnEditSelectAll();
        return true;
    }
    if (command == ID_INSERT_NEW_PAGE) {
        OnInsertNewPage();
        return true;
    }
    if (command == ID_VIEW_PROPERTIES) {
        OnViewProperties();
        return true;
    }
    CCeSelection* selection = izav::views::TheSelection();
    const int kind = selection ? selection->GetSelection() : SEL_NONE;
    // Tree selections keep the document's own handling.
    const bool layoutKind = kind > SEL_NONE && kind < SEL_TREE_PAGE;
    // The test for layout kinds relies on their values lying between SEL_NONE and SEL_TREE_PAGE; a
    // new kind has to be placed accordingly. For other kinds the break leads to the base class
    // below.
    switch (command) {
    case ID_EDIT_COPY_DOC:
        if (!layoutKind)
            break;
        OnEditCopy();
        return true;
    case ID_EDIT_CUT_DOC:
        if (!layoutKind)
            break;
        OnEditCut();
        return true;
    case ID_EDIT_DELETE_DOC:
        if (!layoutKind)
            break;
        OnEditDelete();
        return true;
    case ID_EDIT_PASTE_DOC:
        if (!layoutKind)
            break;
        OnEditPaste();
        return true;
    default:
        break;
    }
    return CScrollViewBase::RunOwnCommand(command);
}
