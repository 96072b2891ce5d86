#include "editor/views/layout/layout_canvas.h"

#include <vector>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/region.h>

#include "editor/documents/drag_drop_data.h"
#include "editor/docview/command_ids.h"
#include "editor/views/drawing/view_drawing.h"
#include "editor/views/items/view_page.h"
#include "editor/views/layout/scroll_view_riv4100.h"

CLayoutCanvas::CLayoutCanvas(wxWindow* parent, CScrollViewBase* view, wxWindowID id)
    : wxScrolledCanvas(parent, id, wxDefaultPosition, wxDefaultSize,
                       wxWANTS_CHARS | wxHSCROLL | wxVSCROLL),
      m_view(view) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetScrollRate(CScrollViewBase::kScrollStep, CScrollViewBase::kScrollStep);
    Bind(wxEVT_PAINT, &CLayoutCanvas::OnPaint, this);
    Bind(wxEVT_SIZE, &CLayoutCanvas::OnSizeEvent, this);
    Bind(wxEVT_MOUSEWHEEL, &CLayoutCanvas::OnWheel, this);
    Bind(wxEVT_KEY_DOWN, &CLayoutCanvas::OnKey, this);
    Bind(wxEVT_LEFT_DOWN, &CLayoutCanvas::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CLayoutCanvas::OnLeftDoubleClick, this);
    Bind(wxEVT_CONTEXT_MENU, &CLayoutCanvas::OnContextMenuEvent, this);
    Bind(wxEVT_SCROLLWIN_TOP, &CLayoutCanvas::OnScrollEvent, this);
    Bind(wxEVT_SCROLLWIN_BOTTOM, &CLayoutCanvas::OnScrollEvent, this);
    Bind(wxEVT_SCROLLWIN_LINEUP, &CLayoutCanvas::OnScrollEvent, this);
    Bind(wxEVT_SCROLLWIN_LINEDOWN, &CLayoutCanvas::OnScrollEvent, this);
    Bind(wxEVT_SCROLLWIN_PAGEUP, &CLayoutCanvas::OnScrollEvent, this);
    Bind(wxEVT_SCROLLWIN_PAGEDOWN, &CLayoutCanvas::OnScrollEvent, this);
    Bind(wxEVT_SCROLLWIN_THUMBTRACK, &CLayoutCanvas::OnScrollEvent, this);
    Bind(wxEVT_SCROLLWIN_THUMBRELEASE, &CLayoutCanvas::OnScrollEvent, this);
    for (int command : std::initializer_list<int>{
             ID_VIEW_ZOOM50, ID_VIEW_ZOOM100, ID_VIEW_ZOOM200, ID_VIEW_ZOOM300, ID_VIEW_ZOOM400,
             ID_ZOOM_IN, ID_ZOOM_OUT, ID_EDIT_SELECT_NEXT, ID_EDIT_SELECT_PREV, ID_EDIT_CUT_DOC,
             ID_EDIT_COPY_DOC, ID_EDIT_PASTE_DOC, ID_EDIT_DELETE_DOC, ID_EDIT_SELECT_ALL,
             // the pop-ups' other items, so that their state is the view's rule
             ID_VIEW_PROPERTIES, ID_EDIT_LABEL, ID_INSERT_NEW_PAGE, ID_INSERT_NEW_BUTTON,
             ID_INSERT_NEW_PANEL, ID_LAYOUT_BRING_TO_FRONT, ID_LAYOUT_BRING_FORWARD,
             ID_LAYOUT_SEND_BACKWARD, ID_LAYOUT_SEND_TO_BACK, ID_LAYOUT_CENTER_VERTICAL,
             ID_LAYOUT_CENTER_HORIZONTAL, ID_LAYOUT_GROUP, ID_LAYOUT_UNGROUP}) {
        const int wxId = izav::WxIdOfCommand(command);
        Bind(wxEVT_MENU, &CLayoutCanvas::OnCommand, this, wxId);
        Bind(wxEVT_UPDATE_UI, &CLayoutCanvas::OnUpdateCommand, this, wxId);
    }
    if (m_view)
        m_view->SetCanvas(this);
    m_dropTarget.Set(this, this);
}

CLayoutCanvas::~CLayoutCanvas() {
    m_dropTarget.Set(nullptr, nullptr);
    DetachView();
}

void CLayoutCanvas::DetachView() {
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
    Scroll(unitX > 0 ? x / unitX : x, unitY > 0 ? y / unitY : y);
}

void CLayoutCanvas::SetVirtualSize(int width, int height) {
    wxScrolledCanvas::SetVirtualSize(width, height);
}

namespace {
// More parts than this in one batch are told to the window as their bounds:
// the toolkit merges each part into its region at a cost that grows with
// the parts already there.
constexpr std::size_t kBatchPartsTold = 64;
} // namespace

void CLayoutCanvas::InvalidateRect(const CRect& r, bool) {
    if (r.IsRectEmpty())
        return;
    // Only what the window shows: a part of the page far outside it (the
    // place an item was centred to) would make the next paint cost more.
    const wxSize client = m_batchDepth > 0 ? m_batchClientSize : wxWindow::GetClientSize();
    const wxRect shown = wxRect(client).Intersect(wxRect(r.left, r.top, r.Width(), r.Height()));
    if (shown.IsEmpty())
        return;
    if (m_batchDepth == 0) {
        RefreshRect(shown, false);
        return;
    }
    m_batchBounds = m_batchBounds.IsEmpty() ? shown : m_batchBounds.Union(shown);
    if (m_batchParts.size() <= kBatchPartsTold)
        m_batchParts.push_back(shown);
}

void CLayoutCanvas::BeginInvalidations() {
    if (m_batchDepth++ > 0)
        return;
    m_batchClientSize = wxWindow::GetClientSize();
    m_batchParts.clear();
    m_batchBounds = wxRect();
}

void CLayoutCanvas::EndInvalidations() {
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return;
    if (m_batchParts.size() > kBatchPartsTold)
        RefreshRect(m_batchBounds, false);
    else
        for (const wxRect& part : m_batchParts)
            RefreshRect(part, false);
    m_batchParts.clear();
    m_batchBounds = wxRect();
}

void CLayoutCanvas::InvalidateAll(bool) {
    Refresh(false);
}

void CLayoutCanvas::PaintInto(wxDC& dc, bool erase) {
    dc.SetBackground(*wxWHITE_BRUSH);
    if (erase || !m_view) {
        dc.Clear();
    } else {
        // Without an erase only what no page picture covers is cleared: the
        // pages repaint their own areas, and nothing stale shows between them.
        const CPoint at = GetScrollPosition();
        const CPoint size = ClientSize();
        wxRegion bare(at.x, at.y, size.x, size.y);
        for (int i = 0; i < m_view->GetNrOfFolders(); ++i)
            if (const CViewPage* page = m_view->GetPageView(i)) {
                const CRect r = page->GetBufferRect();
                bare.Subtract(wxRect(r.left, r.top, r.Width(), r.Height()));
            }
        for (wxRegionIterator it(bare); it; ++it) {
            const wxRect r = it.GetRect();
            izav::views::FillPixels(dc, CRect{r.x, r.y, r.x + r.width, r.y + r.height}, *wxWHITE);
        }
    }
    if (m_view)
        m_view->OnDraw(&dc);
}

void CLayoutCanvas::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    DoPrepareDC(dc);
    PaintInto(dc, m_view ? m_view->TakeEraseRequest() : true);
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

namespace {

// The command of a key of the configuration window's table; 0 when none.
int DocumentKeyCommand(int keyCode, int modifiers) {
    static const std::vector<wxAcceleratorEntry> keys =
        izav::MakeAcceleratorEntries(izav::KeyTable::Document);
    for (const wxAcceleratorEntry& key : keys)
        if (key.GetKeyCode() == keyCode && key.GetFlags() == modifiers)
            return izav::CommandOfWxId(key.GetCommand());
    return 0;
}

} // namespace

void CLayoutCanvas::OnKey(wxKeyEvent& event) {
    // Tab and Shift+Tab are the select-next and select-previous commands;
    // the canvas takes every key, so they do not move the focus.
    const int modifiers = event.GetModifiers();
    if (m_view && event.GetKeyCode() == WXK_TAB &&
        (modifiers == wxMOD_NONE || modifiers == wxMOD_SHIFT)) {
        m_view->DoCommand(modifiers == wxMOD_SHIFT ? ID_EDIT_SELECT_PREV : ID_EDIT_SELECT_NEXT);
        return;
    }
    if (m_view && m_view->OnKeyDown(event.GetKeyCode(), modifiers))
        return;
    // A key of the configuration window's table runs its command here:
    // left to go on, the window's own scrolling would take Shift+Up, Shift+Page
    // Up and the like before the menu's keys see them.
    if (m_view && modifiers != wxMOD_NONE)
        if (const int command = DocumentKeyCommand(event.GetKeyCode(), modifiers);
            command && m_view->DoCommand(command))
            return;
    event.Skip();
}

void CLayoutCanvas::OnLeftDoubleClick(wxMouseEvent& event) {
    event.Skip();
    if (m_view)
        m_view->OnLButtonDblClk(event.GetX(), event.GetY());
}

int CLayoutCanvas::KeyFlagsOf(const wxMouseEvent& event) {
    return (event.LeftIsDown() || event.LeftDown() ? MK_LBUTTON : 0) |
           (event.RightIsDown() ? MK_RBUTTON : 0) | (event.MiddleIsDown() ? MK_MBUTTON : 0) |
           (event.ShiftDown() ? MK_SHIFT : 0) | (event.ControlDown() ? MK_CONTROL : 0);
}

void CLayoutCanvas::OnLeftDown(wxMouseEvent& event) {
    event.Skip(); // the default handling gives the canvas the focus
    if (m_view)
        m_view->OnLButtonDown(KeyFlagsOf(event), CPoint{event.GetX(), event.GetY()});
}

void CLayoutCanvas::OnContextMenuEvent(wxContextMenuEvent& event) {
    if (!m_view)
        return;
    // The menu key gives no position: the pop-up opens at the pointer.
    const wxPoint at = ScreenToClient(
        event.GetPosition() == wxDefaultPosition ? wxGetMousePosition() : event.GetPosition());
    m_view->OnContextMenu(CPoint{at.x, at.y});
}

void CLayoutCanvas::OnScrollEvent(wxScrollWinEvent& event) {
    event.Skip();
    if (m_view)
        CallAfter([this] {
            if (m_view)
                m_view->OnScrollBy();
        });
}

void CLayoutCanvas::OnCommand(wxCommandEvent& event) {
    if (!m_view || !m_view->DoCommand(izav::CommandOfWxId(event.GetId())))
        event.Skip();
}

void CLayoutCanvas::OnUpdateCommand(wxUpdateUIEvent& event) {
    if (!m_view) {
        event.Enable(false);
        return;
    }
    std::optional<bool> checked;
    const std::optional<bool> enabled =
        m_view->IsCommandEnabled(izav::CommandOfWxId(event.GetId()), &checked);
    event.Enable(enabled.value_or(false));
    if (checked)
        event.Check(*checked);
}

// --- Drops ---

izav::DragEffect CLayoutCanvas::OnDragOver(const wxPoint& client, int) {
    // The view decides copy or move at the drag start; the keys held now
    // do not change it.
    auto* view = dynamic_cast<CScrollViewRIV4100*>(m_view);
    return view ? view->OnDragOver(client.x, client.y) : izav::DragEffect::None;
}

void CLayoutCanvas::OnDragLeave() {
    if (auto* view = dynamic_cast<CScrollViewRIV4100*>(m_view))
        view->OnDragLeave();
}

izav::DragEffect CLayoutCanvas::OnDrop(const wxPoint& client, izav::DragEffect effect, int) {
    auto* view = dynamic_cast<CScrollViewRIV4100*>(m_view);
    if (!view || !view->OnDrop(effect, client.x, client.y))
        return izav::DragEffect::None;
    return effect;
}
