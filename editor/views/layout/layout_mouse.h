// The layout view's mouse: a press selects what lies under the pointer (a
// Ctrl-press adds to the selection of the same page, a Shift-press selects
// the range), the rubber band selects what it wholly encloses, and a press on
// an item arms its drag: the outline follows the pointer over the open pages
// and the drop moves, copies or inserts the dragged items (one history entry
// each). The controller owns the press and drag state; the view forwards the
// canvas's calls to it. UI thread only.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "editor/docview/drag_manager.h"
#include "editor/model/geometry.h"

class CCeBitmap;
class CScrollViewRIV4100;
class CViewPage;
class CViewWidget;
class CWidget;
class CWidgetFrame;
class wxDC;
namespace izav {
class Image;
}

// The click mode of a press after the one before it.
enum ClickMode : int {
    CLICK_NONE = -1,
    CLICK_PLAIN = 0, // the pressed item alone
    CLICK_ADD = 1,   // added to (or taken from) the selection
    CLICK_RANGE = 2, // the items between the anchor and the pressed one
};

class CLayoutMouse {
public:
    // Mouse key flags of a press (MK_-style: 1 left, 4 Shift, 8 Ctrl).
    static constexpr int kKeyLeft = 1;
    static constexpr int kKeyShift = 4;
    static constexpr int kKeyCtrl = 8;

    explicit CLayoutMouse(CScrollViewRIV4100& view) : m_view(view) {}
    CLayoutMouse(const CLayoutMouse&) = delete;
    CLayoutMouse& operator=(const CLayoutMouse&) = delete;

    // --- Press ---
    // A left press with its mouse key flags (MK_LBUTTON, MK_SHIFT, ...).
    void OnLButtonDown(int keyFlags, const CPoint& point);
    // A double click: selects as a click, then opens the Properties sheet.
    void OnLButtonDblClk(int x, int y);
    // The click mode of a press with `current` flags after one with
    // `previous` flags.
    static ClickMode GetClickMode(int previous, int current);
    // Marks the item (kinds 2, 3, 4) or every member of its group (kind 10)
    // selected and lists it in the selection list.
    void SelectWidgetOrGroup(CWidget* widget, int kind);
    static void SelectFrameMembers(CWidgetFrame* frame);
    // Selects every item of the current page wholly inside the layout rectangle
    // (a group member only with its whole group).
    void SelectWidgetsInRect(const CRect& rect);
    static CRect NormalizeRect(int left, int top, int right, int bottom);
    // Where a press hands its item to the drag (the drag manager hooks in here).
    void StartDrag(int keyFlags, const CPoint& point, int kind, bool wasSelected);
    // What a press leaves behind once its drag has ended, or when it was
    // released without one: a press on a member of a multiple selection that
    // dropped nothing narrows the selection to that member.
    void AfterDrag(const CPoint& point, int kind, bool wasSelected);
    int GetPreviousKeyFlags() const { return m_previousKeyFlags; }
    void SetPreviousKeyFlags(int flags) { m_previousKeyFlags = flags; }
    CPoint GetLastMouseDown() const { return m_lastMouseDown; }
    int GetLastDropEffect() const { return m_lastDropEffect; }
    void SetLastDropEffect(int effect) { m_lastDropEffect = effect; }
    // The item the last press remembered is gone (or the tree took over).
    void ForgetRemembered() { m_remembered = nullptr; }

    // --- Drag and drop ---
    // The drag start of a press at the client point on an item of that hit
    // kind (2 button, 3 panel, 10 group, 11 several): fills the transfer
    // object and arms the drag; it begins once the pointer moves past the
    // threshold. A release without a drag ends it as a click (the selection
    // of several items then narrows to the pressed one when `wasSelected`).
    // False when nothing was armed.
    bool StartDrag(int keyFlags, int x, int y, int hitKind, bool wasSelected);
    // The drop side, in client coordinates; the canvas passes the manager's
    // calls on to these.
    izav::DragEffect OnDragOver(int x, int y);
    void OnDragLeave();
    bool OnDrop(izav::DragEffect effect, int x, int y);
    void OnDragEnd(const izav::DragEnd& end);
    // The drag outline over the page pictures (the canvas paints it last).
    void DrawDragOverlay(wxDC& dc);
    // Placement tests (client points; the rectangle is placed at the point
    // plus the grab offset): any overlap with an open page, or wholly inside
    // one; the first two set the target page view.
    bool IsDropOverPage(const CPoint& point);
    bool IsMemberDropAllowed(const CPoint& point, const CWidget* member);
    const CViewPage* IsDropAllowed(const CPoint& point) const;
    // The nearest grid point of the page that wholly holds the dragged item;
    // none without such a page or without grid points.
    std::optional<CPoint> GetSnappedPoint(const CPoint& point) const;
    void DrawDraggedWidget(const CPoint& point);
    void DrawDraggedFrame(const CPoint& point);
    void DrawDraggedSelection(const CPoint& point);
    // The stored bitmap of the widget's state 0 in the drag source's document.
    CCeBitmap* GetSourceWidgetBitmap(const CWidget* widget) const;
    const izav::Image* GetSourceWidgetImage(const CWidget* widget) const;
    void HideButton();
    void HidePanel();
    void HideFrame();
    void HideSelectedWidgets();
    // What a dropped copy that only hands over its bitmaps or actions was
    // made from (the dragged item of that kind is not its own receiver).
    enum class DropOnto { Button = 1, Panel = 2 };
    // The button or panel under the outline's corner on the target page, the
    // dragged one excepted; null when none.
    CWidget* FindDropTargetWidget(DropOnto kind) const;
    // The receiver takes the dropped widget's bitmaps and transparency (one
    // history entry).
    void ApplyDroppedBitmaps(CWidget* dropped, CWidget* receiver);
    void InsertDroppedFrame(int x, int y);
    void InsertDroppedSelection(int x, int y);
    // Alt is read at the drop; tests put their own reader in.
    static void SetAltKeyReader(std::function<bool()> reader);
    // The view is going: no drag names it any more.
    void ForgetDrag();

private:
    // What the drag start kept for the end of its drag.
    struct PendingDrag {
        int kind = 0;
        int x = 0, y = 0;
        bool wasSelected = false;
    };
    // The press's modifier handling (plain, add, range); the widget it made
    // the anchor, null when none.
    CWidget* ClickModifiers(int keyFlags, int& kind);
    CWidget* RangeClick(int kind);

    CPoint MemberOffset(const CWidget* member, const CWidget* anchor, CPoint& previous) const;
    CRect MemberRect(const CWidget* member) const;
    std::vector<CWidget*> DraggedMembers() const;
    void DrawDraggedGroup(const CPoint& point);
    void MoveOutline(const CRect& now, bool sourceOutside);
    // The zoomed page position the dropped item's outline stands for.
    CPoint DropPosition(const CViewPage* target) const;
    // Whether the item of the widget lies partly outside the target page.
    bool IsOutside(const CWidget* widget, const CViewPage* target) const;
    enum class DropRun { Done, Aborted };
    DropRun DispatchDrop(int x, int y, CViewPage* source, CViewPage* target, bool& outside);
    void MoveWidgetInPage(CViewPage* target, bool& outside);
    void DropWidget(CViewPage* target, bool samePage, bool selectIt, bool& outside);
    bool RemoveDragged(CViewPage* source);
    void MoveGroupInPage(int x, int y, CViewPage* target);
    // Places `placed` as the held `held` were placed around the anchor.
    void PlaceGroup(int x, int y, const CViewPage* target, const std::vector<CWidget*>& placed,
                    const std::vector<const CWidget*>& held);
    void InsertFrame(int x, int y, CViewPage* target, bool clearLinks);
    void InsertSelection(int x, int y, CViewPage* target);

    CScrollViewRIV4100& m_view;
    PendingDrag m_pendingDrag;
    CPoint m_lastMouseDown;
    int m_previousKeyFlags = 0;
    int m_lastDropEffect = 0;
    CWidget* m_remembered = nullptr;
};
