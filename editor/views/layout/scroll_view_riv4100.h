// The layout view of a configuration: opens pages as page views and closes
// them, draws the open pages, keeps the page that was last made current and
// follows the update hints of its document (layout_hints.cpp). Its mouse
// (CLayoutMouse), clipboard commands (CLayoutClipboard) and arranging
// commands (CLayoutArrange) are controllers it owns; the view forwards what
// its canvas, the tree and the tests call. UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "editor/documents/drag_drop_data.h"
#include "editor/docview/drag_manager.h"
#include "editor/views/layout/layout_arrange.h"
#include "editor/views/layout/layout_clipboard.h"
#include "editor/views/layout/layout_mouse.h"
#include "editor/views/layout/scroll_view_base.h"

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
    void InvalidateSelectedWidgets() override;
    // What the tree's click in the layout view did: every open page's items
    // lose their selection marks; the selection itself stays.
    void ClearWidgetFlagsFromTree();
    void KeyboardReselect() override;

    // --- Mouse: press, rubber band, drag and drop (CLayoutMouse) ---
    CLayoutMouse& Mouse() { return m_mouse; }
    using CScrollViewBase::OnLButtonDown;
    void OnLButtonDown(int keyFlags, const CPoint& point) override {
        m_mouse.OnLButtonDown(keyFlags, point);
    }
    void OnLButtonDblClk(int x, int y) override { m_mouse.OnLButtonDblClk(x, y); }
    static ClickMode GetClickMode(int previous, int current) {
        return CLayoutMouse::GetClickMode(previous, current);
    }
    static CRect NormalizeRect(int left, int top, int right, int bottom) {
        return CLayoutMouse::NormalizeRect(left, top, right, bottom);
    }
    int GetPreviousKeyFlags() const { return m_mouse.GetPreviousKeyFlags(); }
    CPoint GetLastMouseDown() const { return m_mouse.GetLastMouseDown(); }
    static constexpr int kKeyLeft = CLayoutMouse::kKeyLeft;
    static constexpr int kKeyShift = CLayoutMouse::kKeyShift;
    static constexpr int kKeyCtrl = CLayoutMouse::kKeyCtrl;
    bool StartDrag(int keyFlags, int x, int y, int hitKind, bool wasSelected) {
        return m_mouse.StartDrag(keyFlags, x, y, hitKind, wasSelected);
    }
    izav::DragEffect OnDragOver(int x, int y) { return m_mouse.OnDragOver(x, y); }
    void OnDragLeave() { m_mouse.OnDragLeave(); }
    bool OnDrop(izav::DragEffect effect, int x, int y) { return m_mouse.OnDrop(effect, x, y); }
    void DrawDragOverlay(wxDC& dc) { m_mouse.DrawDragOverlay(dc); }
    static void SetAltKeyReader(std::function<bool()> reader) {
        CLayoutMouse::SetAltKeyReader(std::move(reader));
    }
    // --- IDragSource ---
    void OnDragEnd(const izav::DragEnd& end) override { m_mouse.OnDragEnd(end); }

    // --- Keys and the pop-up ---
    // The right button or the menu key: selects as a press, then shows the
    // pop-up of the selection kind at the client point.
    void OnContextMenu(const CPoint& clientPoint) override;
    // The pop-up for the selection kind with its items grayed, deleted or
    // checked as the current selection asks; null when the kind has none.
    std::unique_ptr<wxMenu> BuildContextMenu(int kind);
    // Alt+Enter: opens the Properties sheet, or closes it when open.
    void OnViewProperties();
    bool OnKeyDown(int keyCode, int modifiers) override;
    // Moves the selection by one real unit in each direction given (-1, 0, 1)
    // when every moved item still overlaps its page; false when nothing moved.
    bool MoveSelection(int dx, int dy);
    // Insert New Page of the page's context menu: a new page after the
    // current one, opened and selected.
    void OnInsertNewPage();
    // The current page when Insert New Page can add after it, else null.
    CFolderPage* PageForNewPage() const;
    // Ctrl+A: every button and panel of the selected open page.
    void OnEditSelectAll();

    // --- Clipboard commands (CLayoutClipboard) ---
    CLayoutClipboard& Clipboard() { return m_clipboard; }

    // --- Insert, centre, group and z-order (CLayoutArrange) ---
    CLayoutArrange& Arrange() { return m_arrange; }
    void InsertWidgetFromTree(int kind) override { m_arrange.InsertWidgetFromTree(kind); }
    void OnLayOutGroup() { m_arrange.OnLayOutGroup(); }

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
    // The controllers work on the view's pages, selection list and anchors.
    friend class CLayoutArrange;
    friend class CLayoutClipboard;
    friend class CLayoutMouse;

    // Menus, tools and keys reach the view's commands through one gate.
    void BindCommands();
    // Drops every reference to the item about to leave its page.
    void ForgetRemovedItem();
    // The page Select All acts on; null when it is disabled.
    CFolderPage* PageForSelectAll() const;
    void SelectPage(CFolderPage* page);
    // The items of `page` still marked as selected become the selection:
    // several, one, or the page itself when none is.
    void SelectMarkedWidgets(CFolderPage* page);
    void Rebuild(CViewPage* view, bool removeSelection);
    CViewPage* PageViewOfHintObject(const CUpdateHint& hint) const;
    void InvalidateBody(CViewPage* view, int captionAllowance);
    // Repaints every selected item of every open page, then visits its model item.
    template <typename Visit> void ForEachSelectedItem(Visit visit);

    // The commands a pop-up of the kind grays beyond the one enable rule;
    // while it is shown, they are held in m_popupGrayed.
    std::vector<int> PopupOnlyGrayed(int kind) const;
    std::vector<int> m_popupGrayed;

    CSelectionPage m_selectionPage;
    CWidget* m_lastSelected = nullptr;
    bool m_modelLent = false;
    CLayoutArrange m_arrange{*this};
    CLayoutClipboard m_clipboard{*this};
    CLayoutMouse m_mouse{*this};
};

namespace izav::views {
// What of the old outline the new one leaves uncovered, to be repainted: a
// vertical strip between the old and the new left or right edge (the old
// height) and a horizontal one between the old and the new top or bottom
// edge; the whole old outline when the two do not meet.
std::vector<CRect> UncoveredStrips(const CRect& old, const CRect& now);
} // namespace izav::views
