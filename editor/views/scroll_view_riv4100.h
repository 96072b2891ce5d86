// The layout view of a configuration: opens pages as page views and closes
// them, draws the open pages, keeps the page that was last made current and
// follows the update hints of its document. The mouse, keyboard, clipboard,
// drag-and-drop and insert commands build on it. UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "editor/documents/drag_drop_data.h"
#include "editor/docview/drag_manager.h"
#include "editor/views/scroll_view_base.h"

class CCeBitmap;
class CClipboard;
class wxMenu;
namespace izav {
class Image;
}

class CScrollViewRIV4100 : public CScrollViewBase, public izav::IDragSource {
public:
    CScrollViewRIV4100();
    ~CScrollViewRIV4100() override;

    // --- Pages ---
    void OpenPage(CFolderPage* page, bool relayout) override;
    void ClosePage(CFolderPage* page) override;
    IPageView* IsPageOpen(const CFolderPage* page) const override;
    void CloseAllPages() override;
    bool IsViewPageOpen(const CViewPage* view) const;
    // Makes the selected page's view current; the old and new highlight
    // are repainted.
    void SetActivePageView(bool skipErase);
    void RecalculateFrameRects(CViewPage* view);
    void ReleaseDragImage();

    // --- Items ---
    // A free place for an item of that zoomed size on the page, in zoomed
    // page coordinates; (-1, -1) when none.
    CPoint FindFreePlace(CFolderPage* page, int width, int height) override;
    // The current page view's Tab order, by position.
    void RebuildTabOrder();
    // Whether the item, moved to (x, y) or given that size, still overlaps the page.
    bool IsPositionAllowed(const CViewPage* page, const CViewWidget* item, int x, int y) const;
    bool IsPositionAllowed(const CViewPage* page, const CViewWidget* item,
                           const CDimension& size) const;
    void UnselectAllWidgets();
    void InvalidateSelectedWidgets();
    // What the tree's click in the layout view did: every open page's items
    // lose their selection marks; the selection itself stays.
    void ClearWidgetFlagsFromTree();
    void KeyboardReselect() override;

    // --- Mouse, keys and clipboard commands ---
    using CScrollViewBase::OnLButtonDown;
    void OnLButtonDown(int keyFlags, const CPoint& point) override;
    // The click mode of a press with `current` flags after one with
    // `previous` flags: 0 plain, 1 add, 2 range, -1 none.
    static int GetClickMode(int previous, int current);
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
    // The right button or the menu key: selects as a press, then shows the
    // pop-up of the selection kind at the client point.
    void OnContextMenu(const CPoint& clientPoint) override;
    // The pop-up for the selection kind with its items grayed, deleted or
    // checked as the current selection asks; null when the kind has none.
    std::unique_ptr<wxMenu> BuildContextMenu(int kind);
    // Alt+Enter: opens the Properties sheet, or closes it when open.
    void OnViewProperties();
    int GetPreviousKeyFlags() const { return m_previousKeyFlags; }
    void SetPreviousKeyFlags(int flags) { m_previousKeyFlags = flags; }
    CPoint GetLastMouseDown() const { return m_lastMouseDown; }
    int GetLastDropEffect() const { return m_lastDropEffect; }
    void SetLastDropEffect(int effect) { m_lastDropEffect = effect; }
    void OnLButtonDblClk(int x, int y) override;
    bool OnKeyDown(int keyCode, int modifiers) override;
    // Moves the selection by one real unit in each direction given (-1, 0, 1)
    // when every moved item still overlaps its page; false when nothing moved.
    bool MoveSelection(int dx, int dy);
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditDelete();
    // Insert New Page of the page's context menu: a new page after the
    // current one, opened and selected.
    void OnInsertNewPage();
    // The current page when Insert New Page can add after it, else null.
    CFolderPage* PageForNewPage() const;
    // Ctrl+A: every button and panel of the selected open page.
    void OnEditSelectAll();
    // The selected item or items into the editor clipboard; false when
    // nothing was copied.
    bool CopySelectionToClipboard();
    // Removes the button or panel from its page into one history entry;
    // false (nothing changed, nothing pushed) when it was refused.
    bool DeleteWidget(CWidget* widget);
    // A group with its members, or every selected item of the page with the
    // groups among them, into one history entry.
    bool DeleteFrame(CWidgetFrame* frame);
    bool DeleteSelection(CFolderPage* page);

    // --- Insert, centre, group and z-order (layout_commands.cpp) ---
    // A new button (the gallery's default one, else the built-in "New") at
    // the first free place of the current page, selected.
    void OnInsertButton();
    // A new panel at the current page's top left corner, selected.
    void OnInsertPanel();
    // The tree's Insert New Button (kind SEL_BUTTON) or Panel (SEL_PANEL):
    // opens the selected page and inserts there.
    void InsertWidgetFromTree(int kind) override;
    void OnToolsCenterHorz();
    void OnToolsCenterVert();
    bool CenterButtonHorz() { return CenterWidget(true); }
    bool CenterButtonVert() { return CenterWidget(false); }
    bool CenterPanelHorz() { return CenterWidget(true); }
    bool CenterPanelVert() { return CenterWidget(false); }
    // Moves the selected group to the middle of its page along one axis;
    // false when it did not move.
    bool CenterFrame(bool horizontal);
    void OnLayOutGroup();
    void OnLayoutUngroup();
    void OnLayoutBringToFront();
    void OnLayoutBringForward();
    void OnLayoutSendBackward();
    void OnLayoutSendToBack();
    // Records the page's present drawing order in the history.
    void FillUndoForZOrder(CFolderPage* page);

    // --- Drag and drop (layout_drag.cpp) ---
    // Mouse key flags of a press (MK_-style: 1 left, 4 Shift, 8 Ctrl).
    static constexpr int kKeyLeft = 1;
    static constexpr int kKeyShift = 4;
    static constexpr int kKeyCtrl = 8;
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
    // The button (kind 1) or panel (kind 2) under the outline's corner on
    // the target page, the dragged one excepted; null when none.
    CWidget* FindDropTargetWidget(int kind) const;
    // The receiver takes the dropped widget's bitmaps and transparency (one
    // history entry).
    void ApplyDroppedBitmaps(CWidget* dropped, CWidget* receiver);
    void InsertDroppedFrame(int x, int y);
    void InsertDroppedSelection(int x, int y);
    // Alt is read at the drop; tests put their own reader in.
    static void SetAltKeyReader(std::function<bool()> reader);
    // --- IDragSource ---
    void OnDragEnd(const izav::DragEnd& end) override;

    CSelectionPage& GetSelectionPage() { return m_selectionPage; }
    CWidget* GetLastSelectedWidget() const { return m_lastSelected; }
    void SetLastSelectedWidget(CWidget* widget) { m_lastSelected = widget; }

    // --- Drawing and hints ---
    void OnInitialUpdate() override;
    void OnDraw(wxDC* dc) override;
    void Draw(wxDC& dc);
    void OnUpdate(IDocView* sender, const CUpdateHint& hint) override;
    using CScrollViewBase::OnUpdate;
    void OnActivateView(bool activate, wxView* activated, wxView* deactivated) override;
    // While a job owns the model the view paints nothing from it; afterwards
    // every open page is repainted.
    void OnJobOwnsModel(bool owned) override;
    bool IsModelLent() const { return m_modelLent; }

protected:
    bool RunOwnCommand(int command) override;
    std::optional<bool> OwnCommandRule(int command, std::optional<bool>* checked) const override;

private:
    // The command rules and handlers of layout_commands.cpp; nullopt and
    // false for the other commands.
    std::optional<bool> ArrangeCommandRule(int command) const;
    bool RunArrangeCommand(int command);
    void BindArrangeCommands();
    // The current page's view when a new item may go there; null otherwise.
    CViewPage* InsertTarget() const;
    // The new item, just put on the page at `index`, becomes the selection
    // and goes into the history.
    void SelectInserted(CWidget* item, CViewPage* pageView, int index);
    // Makes a new item of the page the one selection (its drawn item must exist).
    void SelectNewItem(CWidget* item, CViewPage* pageView);
    bool CenterWidget(bool horizontal);
    // Replaces the selected page's drawing order, recorded first; false
    // (nothing recorded) when the order stays as it is.
    bool ApplyZOrder(CFolderPage* page, const std::vector<CWidget*>& order);
    // The drawn items of the selection after its page view was rebuilt.
    void RefillSelectionViews();
    // Drops every reference to the item about to leave its page.
    void ForgetRemovedItem();
    // The page Select All acts on; null when it is disabled.
    CFolderPage* PageForSelectAll() const;
    void PasteFrame(CClipboard& clipboard, CFolderPage* page);
    void PasteSelection(CClipboard& clipboard, CFolderPage* page);
    // A copy of a button or panel the clipboard holds, made for this
    // document (its pictures added here); null for any other item.
    std::unique_ptr<CWidget> CopyHeldWidget(CClipboard& clipboard, const CWidget* source);
    void SelectPage(CFolderPage* page);
    void Rebuild(CViewPage* view, bool removeSelection);
    CViewPage* PageViewOfHintObject(const CUpdateHint& hint) const;
    void InvalidateBody(CViewPage* view, int captionAllowance);
    // Repaints every selected item of every open page, then visits its model item.
    template <typename Visit> void ForEachSelectedItem(Visit visit);

    // Drags (layout_drag.cpp). The view is going: no drag names it any more.
    void ForgetDrag();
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
    // The commands a pop-up of the kind grays beyond the one enable rule;
    // while it is shown, they are held in m_popupGrayed.
    std::vector<int> PopupOnlyGrayed(int kind) const;
    std::vector<int> m_popupGrayed;

    CSelectionPage m_selectionPage;
    PendingDrag m_pendingDrag;
    CPoint m_lastMouseDown;
    int m_previousKeyFlags = 0;
    int m_lastDropEffect = 0;
    CWidget* m_lastSelected = nullptr;
    CWidget* m_remembered = nullptr;
    bool m_modelLent = false;
};

namespace izav::views {
// What of the old outline the new one leaves uncovered, to be repainted: a
// vertical strip between the old and the new left or right edge (the old
// height) and a horizontal one between the old and the new top or bottom
// edge; the whole old outline when the two do not meet.
std::vector<CRect> UncoveredStrips(const CRect& old, const CRect& now);
} // namespace izav::views
