/*
 * Connects a wx scrolled window to the scroll view that draws on it. The constructor registers the
 * canvas with its view, and DetachView clears that link from both sides, so the handlers test
 * m_view before they use it. Paint, size, wheel, scroll and menu events arrive here and are passed
 * to the view, which does the drawing and decides on commands. In the other direction the view
 * asks the canvas for its size and scroll position, scrolls it and marks areas for repainting.
 */
#include "editor/views/layout_canvas.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/region.h>

#include "editor/documents/drag_drop_data.h"
#include "editor/docview/command_ids.h"
#include "editor/views/view_drawing.h"

CLayoutCanvas::CLayoutCanvas(wxWindow* parent, CScrollViewBase* view, wxWindowID id)
    : wxScrolledCanvas(parent, id, wxDefaultPosition, wxDefaultSize,
                       wxWANTS_CHARS | wxHSCROLL | wxVSCROLL),
      m_view(view) {
    // wxAutoBufferedPaintDC, used in OnPaint, requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetScrollRate(CScrollViewBase::kScrollStep, CScrollViewBase::kScrollStep);
    Bind(wxEVT_PAINT, &CLayoutCanvas::OnPaint, this);
    Bind(wxEVT_SIZE, &CLayoutCanvas::OnSizeEvent, this);
    Bind(wxEVT_MOUSEWHEEL, &CLayoutCanvas::OnWheel, this);
    Bind(wxEVT_SCROLLWIN_TOP, &CLayoutCanvas::OnScrollEvent, this);
    Bind(wxEVT_SCROLLWIN_BOTTOM, &CLayoutCanvas::OnScrollEvent, this);
    Bind(wxEVT_SCROLLWIN_LINEUP, &CLayoutCanvas::OnScrollEvent, this);
    Bind(wxEVT_SCROLLWIN_LINEDOWN, &CLayoutCanvas::OnScrollEvent, this);
    Bind(wxEVT_SCROLLWIN_PAGEUP, &CLayoutCanvas::OnScrollEvent, this);
    Bind(wxEVT_SCROLLWIN_PAGEDOWN, &CLayoutCanvas::OnScrollEvent, this);
    Bind(wxEVT_SCROLLWIN_THUMBTRACK, &CLayoutCanvas::OnScrollEvent, this);
    Bind(wxEVT_SCROLLWIN_THUMBRELEASE, &CLayoutCanvas::OnScrollEvent, this);
    for (int command :
         {ID_VIEW_ZOOM50, ID_VIEW_ZOOM100, ID_VIEW_ZOOM200, ID_VIEW_ZOOM300, ID_VIEW_ZOOM400,
          ID_ZOOM_IN, ID_ZOOM_OUT, ID_EDIT_SELECT_NEXT, ID_EDIT_SELECT_PREV}) {
        const int wxId = izav::WxIdOfCommand(command);
        Bind(wxEVT_MENU, &CLayoutCanvas::OnCommand, this, wxId);
        Bind(wxEVT_UPDATE_UI, &CLayoutCanvas::OnUpdateCommand, this, wxId);
    }
    if (m_view)
        m_view->SetCanvas(this);
}

CLayoutCanvas::~CLayoutCanvas() {
    DetachView();
}

void CLayoutCanvas::DetachView() {
    // The view may have been given another canvas meanwhile; that newer link must not be cleared.
    if (m_view && m_view->GetCanvas() == this)
        m_view->SetCanvas(nullptr);
    m_view = nullptr;
}

CPoint CLayoutCanvas::ClientSize() const {
    const wxSize size = wxWindow::GetClientSize();
    return CPoint{size.x, size.y};
}

CPoint CLayoutCanvas::GetScrollPosition() const {
    const wxPoint at = CalcUnscrolledPosition(wxPoint(0, 0));
    return CPoint{at.x, at.y};
}

void CLayoutCanvas::ScrollToPosition(int x, int y) {
    int unitX = 1, unitY = 1;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    // Scroll counts in scroll units, so pixels are divided and rounded down: with a unit of 10, x
    // = 25 scrolls to pixel 20. An axis without a unit passes its value through.
    Scroll(unitX > 0 ? x / unitX : x, unitY > 0 ? y / unitY : y);
}

void CLayoutCanvas::SetVirtualSize(int width, int height) {
    wxScrolledCanvas::SetVirtualSize(width, height);
}

// The erase argument is ignored, because OnPaint decides about clearing the background.
void CLayoutCanvas::InvalidateRect(const CRect& r, bool) {
    if (r.IsRectEmpty())
        return;
    RefreshRect(wxRect(r.left, r.top, r.Width(), r.Height()), false);
}

void CLayoutCanvas::InvalidateAll(bool) {
    Refresh(false);
}

void CLayoutCanvas::PaintInto(wxDC& dc, bool erase) {
    if (erase) {
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
    }
    if (m_view)
        m_view->OnDraw(&dc);
}

void CLayoutCanvas::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    DoPrepareDC(dc);
    const bool erase = m_view ? m_view->TakeEraseRequest() : true;
    // A region without a page picture would show what was there before: the
    // background is cleared when the view asks for it, and always on the
    // buffered DC, which starts from nothing.
    PaintInto(dc, erase || !IsDoubleBuffered());
}

void CLayoutCanvas::OnSizeEvent(wxSizeEvent& event) {
    event.Skip();
    if (m_view) {
        const CPoint size = ClientSize();
        m_view->OnSize(size.x, size.y);
    }
}

void CLayoutCanvas::OnWheel(wxMouseEvent& event) {
    // Handled once here; the default wheel scrolling would scroll again.
    if (m_view)
        m_view->OnMouseWheel(event.GetWheelRotation());
}

void CLayoutCanvas::OnScrollEvent(wxScrollWinEvent& event) {
    // Skipping lets wx do the scrolling itself, after this handler returns. The view is therefore
    // told through CallAfter, when the new position is in place.
    event.Skip();
    if (m_view)
        CallAfter([this] {
            // Tested again because DetachView may have run between the event and this deferred
            // call.
            if (m_view)
                m_view->OnScrollBy();
        });
}

void CLayoutCanvas::OnCommand(wxCommandEvent& event) {
    // A command the view does not take is skipped, so that wx goes on looking for another handler.
    if (!m_view || !m_view->DoCommand(izav::CommandOfWxId(event.GetId())))
        event.Skip();
}

void CLayoutCanvas::OnUpdateCommand(wxUpdateUIEvent& event) {
    if (!m_view) {
        event.Enable(false);
        return;
    }
    std::optional<bool> checked;
    // A command for which the view has no rule (an empty result) is shown disabled. The check mark
    // is left alone unless the view supplied a state.
    const std::optional<bool> enabled =
        m_view->IsCommandEnabled(izav::CommandOfWxId(event.GetId()), &checked);
    event.Enable(enabled.value_or(false));
    if (checked)
        event.Check(*checked);
}
