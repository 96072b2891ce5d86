// The layout view's window: a scrolled canvas that takes every key (Tab and
// the arrows included), paints only in its paint handler (it clears the
// uncovered background itself when the view asks for an erase, blits the
// page pictures and draws the drag outline on top), scrolls in steps of 10
// pixels and passes sizes, wheel turns, scrolls and the view's commands to
// the view. The view's logic reaches it only through ILayoutCanvas.
#pragma once

#include <vector>

#include <wx/scrolwin.h>

#include "editor/docview/drag_manager.h"
#include "editor/views/layout/scroll_view_base.h"

// It is also the drop target of the editor's drags over the layout (the
// view decides; see drag_manager.h).
class CLayoutCanvas : public wxScrolledCanvas, public ILayoutCanvas, public izav::IDropTarget {
public:
    // Attaches itself to the view (and detaches when it goes).
    CLayoutCanvas(wxWindow* parent, CScrollViewBase* view, wxWindowID id = wxID_ANY);
    ~CLayoutCanvas() override;

    CScrollViewBase* GetView() const { return m_view; }
    // The view goes before its window: nothing is passed on afterwards.
    void DetachView();

    // --- ILayoutCanvas ---
    void ForgetView() override { m_view = nullptr; }
    CPoint ClientSize() const override;
    CPoint GetScrollPosition() const override;
    void ScrollToPosition(int x, int y) override;
    void SetVirtualSize(int width, int height) override;
    void InvalidateRect(const CRect& clientRect, bool erase) override;
    void InvalidateAll(bool erase) override;
    void BeginInvalidations() override;
    void EndInvalidations() override;
    void UpdateNow() override { wxWindow::Update(); }
    void TakeFocus() override { SetFocus(); }
    wxWindow* GetWindow() override { return this; }

    // --- IDropTarget ---
    izav::DragEffect OnDragOver(const wxPoint& client, int modifiers) override;
    void OnDragLeave() override;
    izav::DragEffect OnDrop(const wxPoint& client, izav::DragEffect effect, int modifiers) override;

    // Paints the view into `dc` as the paint handler does (for captures).
    void PaintInto(wxDC& dc, bool erase);

private:
    void OnPaint(wxPaintEvent& event);
    void OnSizeEvent(wxSizeEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnContextMenuEvent(wxContextMenuEvent& event);
    static int KeyFlagsOf(const wxMouseEvent& event);
    void OnLeftDoubleClick(wxMouseEvent& event);
    void OnScrollEvent(wxScrollWinEvent& event);
    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);

    CScrollViewBase* m_view = nullptr;
    // The parts invalidated in a batch, within the window; told to the
    // window one by one while they are few, else as their bounds.
    int m_batchDepth = 0;
    wxSize m_batchClientSize;
    std::vector<wxRect> m_batchParts;
    wxRect m_batchBounds;
    izav::CDropTargetRegistration m_dropTarget;
};
