/*
 * Paints the items of an open layout page and keeps the lists that hold them. Buttons and panels
 * pass their model's look to one shared routine that draws the outline, then the picture or
 * colour, then the label; a status field has its own shorter path. Painting works from the
 * rectangle last set on the item, so an item must be placed before it is drawn. Static counters of
 * place and member changes, and a counter in the owning set, let other code keep derived data
 * until a number moves.
 */
#include "editor/views/items/view_widget.h"

#include <algorithm>
#include <climits>
#include <vector>

#include <wx/dcclient.h>

#include "editor/documents/doc_base.h"
#include "editor/docview/wx_text.h"
#include "editor/model/ce_bitmap.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_panel.h"
#include "editor/model/widget_status_field.h"
#include "editor/views/drawing/view_bitmap.h"
#include "editor/views/drawing/view_drawing.h"
#include "editor/views/items/view_context.h"
#include "editor/views/items/view_page.h"
#include "editor/views/selection/ce_selection.h"

namespace {

const wxColour kOutlineColour(125, 125, 125);

// A label is one line: line breaks in it are drawn as spaces.
wxString SingleLine(const std::string& text) {
    wxString line = izav::WxFromText(text);
    // Both characters are replaced separately, so a Windows line break becomes two spaces:
    // "A\r\nB" is drawn as "A  B".
    line.Replace("\r", " ");
    line.Replace("\n", " ");
    return line;
}

} // namespace

// --- CViewWidget ---

CViewWidget::~CViewWidget() {
    // The derived parts are already destroyed when this runs, so the selection can use the pointer
    // as an address to look for, not as a button or panel.
    if (CCeSelection* selection = izav::views::TheSelection())
        selection->ForgetViewItem(this);
}

void CViewWidget::SetScrnCoordinates(int left, int top, int right, int bottom) {
    SetScrnCoordinates(CRect{left, top, right, bottom});
}

void CViewWidget::SetScrnCoordinates(const CRect& rect) {
    // The counter is shared by all items and moves only for a real change, so placing an item
    // again where it already stands leaves areas worked out from places valid.
    if (rect != m_rect)
        ++s_placeChanges;
    // Stored before the page is told, because the page gets the item itself and reads the new
    // place from it. The page is told even when the rectangle is the same.
    m_rect = rect;
    if (m_viewPage)
        m_viewPage->NoteItemPlaced(*this);
}

bool CViewWidget::SetWidgetType(int type) {
    if (type < 1 || type > 6)
        return false;
    m_type = type;
    return true;
}

void CViewWidget::Draw(wxDC&) {
    IZAV_TRACE(TRACE_FREQUENT, "CViewWidget::Draw");
}

// INT_MIN for an item on no page makes a std::max with an item's top give back the item's own top,
// so nothing is clipped.
int CViewWidget::PageTop() const {
    return m_viewPage ? m_viewPage->GetScrnCoordinates().top : INT_MIN;
}

void CViewWidget::DrawSelection(wxDC& dc) {
    using izav::views::kDotOff;
    using izav::views::kDotOn;
    // Clipped at the item's own page: an item reaching into the caption
    // shows no top side there (or nothing, wholly inside it).
    const int pageTop = m_viewPage ? PageTop() - 1 : INT_MIN;
    // Right and bottom are exclusive, so the outline's far sides lie on them. An item from (10,
    // 20) to (40, 50) has w = h = 31 and starts at (9, 19), which puts its right side at x = 40
    // and its bottom side at y = 50.
    const int y0 = m_rect.top - 1, y1 = m_rect.bottom;
    if (m_viewPage && y0 < pageTop && y1 < pageTop)
        return;
    const bool cut = m_viewPage && y0 < pageTop;
    // The dots relative to the outline's top left: its size (and where the
    // page cuts it) names them, so an outline costs one composite.
    const int w = m_rect.Width() + 1, h = m_rect.Height() + 1;
    // The number of rows cut off at the top. With the page's top at 100, an item from 90 to 130
    // has y0 = 89 and the limit is 99, so from = 10 and the sides begin at y = 99. An item at 100
    // exactly has y0 = 99 and keeps its top side.
    const int from = cut ? pageTop - y0 : 0;
    constexpr int kOutlineShape = 1;
    // The key must hold whatever the dots depend on: both sizes and the cut. Adding from + 1 keeps
    // a cut outline apart from a whole one, which has 0. A new input to the lambda below has to go
    // into the key as well.
    const izav::views::PixelShape shape{kOutlineShape, w, h, cut ? from + 1 : 0};
    auto dots = [w, h, cut, from] {
        std::vector<CRect> out;
        auto side = [&out](int ax, int ay, int bx, int by) {
            izav::views::PatternLineRects(ax, ay, bx, by, 1, kDotOn, kDotOff, out);
        };
        // A whole outline runs round clockwise, each side starting where the one before ended, so
        // the dot pattern is laid out along that path. A cut one has just the left, bottom and
        // right sides.
        if (!cut) {
            side(0, 0, w, 0);
            side(w, 0, w, h);
            side(w, h, 0, h);
            side(0, h, 0, 0);
        } else {
            side(0, from, 0, h);
            side(w, h, 0, h);
            side(w, from, w, h);
        }
        return out;
    };
    izav::views::FillPixelShape(dc, shape, m_rect.left - 1, y0, dots, kOutlineColour);
}

// Stretches the whole picture to the given size; without a device bitmap or a stretched copy
// nothing is drawn. The last argument of DrawBitmap asks for transparency, which PaintBitmap
// leaves off for the other kind of picture.
void CViewWidget::DrawImage(wxDC& dc, CCeBitmap* bitmap, int left, int top, int right, int bottom) {
    if (!bitmap)
        return;
    izav::views::CWxDeviceBitmap* device = izav::views::CWxDeviceBitmap::For(*bitmap);
    if (!device)
        return;
    if (const wxBitmap* b = device->StretchedWithAlpha(right - left, bottom - top))
        dc.DrawBitmap(*b, left, top, true);
}

void CViewWidget::DrawFace(wxDC& dc, const char* trace, int bitmap, COLORREF back, COLORREF text,
                           const std::string& label) {
    IZAV_TRACE(TRACE_FREQUENT, trace);
    const CWidget* model = GetModelWidget();
    if (!model)
        return;
    // A frame member's outline is its frame's.
    if (model->IsSelected() && model->IsGrouped() != GROUP_FRAME_MEMBER &&
        !izav::views::IsDragOver())
        DrawSelection(dc);
    // Tested after the outline on purpose: a hidden item that is selected must still show where it
    // is.
    if (m_hidden)
        return;
    // An index of -1 means no picture. The colour then starts no higher than the page's top, so it
    // does not run over the caption: an item from 90 on a page at 100 is filled from 100.
    if (bitmap == -1) {
        CRect fill = m_rect;
        fill.top = std::max(fill.top, PageTop());
        izav::views::FillPixels(dc, fill, izav::views::ColourFromRef(back));
    } else {
        PaintBitmap(dc, nullptr, bitmap);
    }
    // A font size of 0 means no label. DrawLabel goes straight to PaintLabel and does not make
    // this test.
    if (model->GetFontSize() != 0)
        PaintLabel(dc, nullptr, text, label);
}

void CViewWidget::PaintLabel(wxDC& dc, const char* trace, COLORREF text, const std::string& label) {
    if (trace)
        IZAV_TRACE(TRACE_FREQUENT, trace);
    const CWidget* model = GetModelWidget();
    if (!model || m_rect.IsRectEmpty())
        return;
    const float zoom = izav::EffectiveZoom(ZoomOf(m_document));
    const double points = izav::views::LabelPointSize(model->GetFontSize(), zoom);
    LabelLayout& layout = m_labelLayout;
    // The raw label is compared, while its one-line form is what gets shaped. Moving the item
    // changes neither text nor size, so the shaped line is used again and just its position is
    // worked out anew.
    if (layout.points != points || layout.text != label) {
        layout.text = label;
        layout.points = points;
        layout.shape.Shape(dc, SingleLine(label), points);
    }
    const izav::views::CShapedLine& shape = layout.shape;
    if (shape.Line().empty())
        return;
    // wxRect's right edge is inclusive, hence the + 1 when centring. An item at 10, 30 wide, ends
    // at 39; a label 20 wide starts at (10 + 39 + 1 - 20) / 2 = 15, with 5 pixels free on both
    // sides. A label 50 wide starts at 0 and loses 10 pixels at either end to the clipping.
    const wxRect r(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
    // Placed as wxDC::DrawLabel places a single line with wxALIGN_CENTER,
    // clipped at the item.
    const wxCoord x = (r.GetLeft() + r.GetRight() + 1 - shape.Width()) / 2;
    const wxCoord y = (r.GetTop() + r.GetBottom() + 1 - shape.Height()) / 2;
    shape.Draw(dc, r, x, y, izav::views::ColourFromRef(text));
}

void CViewWidget::PaintBitmap(wxDC& dc, const char* trace, int index) {
    if (trace)
        IZAV_TRACE(TRACE_FREQUENT, trace);
    if (!m_document || m_rect.IsRectEmpty())
        return;
    CCeBitmap* bitmap = m_document->GetBitmap(index);
    if (!bitmap)
        return;
    // This kind is stretched as a whole to the item's size, whereas the other kind shows a part of
    // the picture at the page's zoom. A picture of neither kind is not drawn.
    if (bitmap->GetKind() == BITMAP_KIND_PNG) {
        DrawImage(dc, bitmap, m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
        return;
    }
    if (bitmap->GetKind() != BITMAP_KIND_DIB)
        return;
    izav::views::CWxDeviceBitmap* device = izav::views::CWxDeviceBitmap::For(*bitmap);
    if (!device)
        return;
    // The source is the bitmap's top-left part that covers the item at 100 %.
    const float zoom = izav::EffectiveZoom(m_document->GetZoomFactor());
    const int w = m_rect.Width(), h = m_rect.Height();
    // At an effective zoom of 1.5 an item 100 pixels wide takes 66 source pixels (66.67
    // truncated), which are stretched back to 100.
    const int sw = izav::TruncToInt(static_cast<float>(w) / zoom);
    const int sh = izav::TruncToInt(static_cast<float>(h) / zoom);
    if (const wxBitmap* b = device->Stretched(sw, sh, w, h))
        dc.DrawBitmap(*b, m_rect.left, m_rect.top, false);
}

// --- CViewButton ---

CViewButton::CViewButton() {
    SetWidgetType(VIEW_BUTTON);
}

void CViewButton::SetWidgetButton(CWidgetButton* button) {
    IZAV_TRACE_FN("CViewButton::SetWidgetButton");
    // The typed pointer and the base's model pointer must name the same button: colours and label
    // come from the first, selection state and font size from the second. A null argument leaves
    // both as they were.
    if (button) {
        m_button = button;
        SetModelWidget(button);
    }
}

void CViewButton::Draw(wxDC& dc) {
    // DrawFace writes the trace line otherwise, so it is written here just for an item without a
    // button.
    if (!m_button) {
        IZAV_TRACE(TRACE_FREQUENT, "CViewButton::Draw");
        return;
    }
    // The layout shows a button as it looks active and not pressed; picture, fill and text colour
    // are taken from that one state.
    DrawFace(dc, "CViewButton::Draw", m_button->GetBitmap(BUTTON_ACTIVE_RELEASED),
             m_button->GetColor(BUTTON_ACTIVE_RELEASED),
             m_button->GetColorText(BUTTON_ACTIVE_RELEASED), m_button->GetLabel());
}

void CViewButton::DrawLabel(wxDC& dc) {
    if (m_button)
        PaintLabel(dc, "CViewButton::DrawLabel", m_button->GetColorText(BUTTON_ACTIVE_RELEASED),
                   m_button->GetLabel());
}

void CViewButton::DrawBitmap(wxDC& dc, int bitmap) {
    PaintBitmap(dc, "CViewButton::DrawBitmap", bitmap);
}

// --- CViewPanel ---

CViewPanel::CViewPanel() {
    SetWidgetType(VIEW_PANEL);
}

void CViewPanel::SetWidgetPanel(CWidgetPanel* panel) {
    IZAV_TRACE_FN("CViewPanel::SetWidgetPanel");
    // As for a button, both pointers change together or not at all.
    if (panel) {
        m_panel = panel;
        SetModelWidget(panel);
    }
}

void CViewPanel::Draw(wxDC& dc) {
    if (!m_panel) {
        IZAV_TRACE(TRACE_FREQUENT, "CViewPanel::Draw");
        return;
    }
    DrawFace(dc, "CViewPanel::Draw", m_panel->GetBitmap(), m_panel->GetColor(),
             m_panel->GetColorText(), m_panel->GetLabel());
}

void CViewPanel::DrawLabel(wxDC& dc) {
    if (m_panel)
        PaintLabel(dc, "CViewPanel::DrawLabel", m_panel->GetColorText(), m_panel->GetLabel());
}

void CViewPanel::DrawBitmap(wxDC& dc, int bitmap) {
    PaintBitmap(dc, "CViewPanel::DrawBitmap", bitmap);
}

// --- CViewStatusField ---

CViewStatusField::CViewStatusField() {
    SetWidgetType(VIEW_STATUSFIELD);
}

void CViewStatusField::SetWidgetStatus(CWidgetStatusField* field) {
    IZAV_TRACE_FN("CViewStatusField::SetWidgetStatus");
    if (field) {
        m_field = field;
        SetModelWidget(field);
    }
}

void CViewStatusField::Draw(wxDC& dc) {
    IZAV_TRACE(TRACE_FREQUENT, "CViewStatusField::Draw");
    if (!m_field)
        return;
    // The same outline rule as in DrawFace, repeated here because a status field has no label
    // step.
    if (m_field->IsSelected() && m_field->IsGrouped() != GROUP_FRAME_MEMBER &&
        !izav::views::IsDragOver())
        DrawSelection(dc);
    if (IsHidden())
        return;
    const int bitmap = m_field->GetBitmap(0);
    if (bitmap != -1)
        PaintBitmap(dc, nullptr, bitmap);
}

// --- CViewWidgetSet ---

CViewWidgetSet::~CViewWidgetSet() {
    RemoveAllWidgets();
}

int CViewWidgetSet::AddWidget(std::unique_ptr<CViewWidget> widget) {
    IZAV_TRACE_FN("CViewWidgetSet::AddWidget");
    if (!widget)
        return -1;
    // Counted after the null test, so a refused call does not make tables kept by slot go stale.
    ++m_listChanges;
    m_widgets.push_back(std::move(widget));
    return GetNrOfWidgets() - 1;
}

bool CViewWidgetSet::RemoveWidget(int index) {
    IZAV_TRACE_FN("CViewWidgetSet::RemoveWidget");
    if (index < 0 || index >= GetNrOfWidgets())
        return false;
    ++m_listChanges;
    // Out of the set before it is deleted, so nothing finds it half gone.
    std::unique_ptr<CViewWidget> gone = std::move(m_widgets[static_cast<size_t>(index)]);
    // Later items move down one index: with 1 removed, the item at 2 is found at 1. The removed
    // item is destroyed on return, when its destructor can no longer meet it in the set.
    m_widgets.erase(m_widgets.begin() + index);
    return true;
}

void CViewWidgetSet::RemoveAllWidgets() {
    IZAV_TRACE_FN("CViewWidgetSet::RemoveAllWidgets");
    ++m_listChanges;
    std::vector<std::unique_ptr<CViewWidget>> gone;
    // The swap empties the set before the first destructor runs, so code reached from one sees no
    // items rather than half of them.
    gone.swap(m_widgets);
    gone.clear();
}

void CViewWidgetSet::ReplaceRange(int from, int to,
                                  std::vector<std::unique_ptr<CViewWidget>> widgets) {
    // Both ends are forced into the list. With 5 slots, 3 to 9 becomes 3 to 5; an end before the
    // start becomes a plain insertion at the start.
    from = std::clamp(from, 0, GetNrOfWidgets());
    to = std::clamp(to, from, GetNrOfWidgets());
    // Nulls go first, so that a list of nothing but nulls counts as empty in the test below.
    std::erase(widgets, nullptr);
    if (from == to && widgets.empty())
        return;
    ++m_listChanges;
    // The old items are moved out and live until the function returns, so they are destroyed after
    // the new ones stand in their slots.
    std::vector<std::unique_ptr<CViewWidget>> gone(
        std::make_move_iterator(m_widgets.begin() + from),
        std::make_move_iterator(m_widgets.begin() + to));
    m_widgets.erase(m_widgets.begin() + from, m_widgets.begin() + to);
    m_widgets.insert(m_widgets.begin() + from, std::make_move_iterator(widgets.begin()),
                     std::make_move_iterator(widgets.end()));
}

std::unique_ptr<CViewWidget> CViewWidgetSet::SetWidgetToNULL(int index) {
    IZAV_TRACE_FN("CViewWidgetSet::SetWidgetToNULL");
    if (index < 0 || index >= GetNrOfWidgets() || !m_widgets[static_cast<size_t>(index)])
        return nullptr;
    ++m_listChanges;
    // The slot stays, empty, so the indexes of the other items do not shift. The caller now owns
    // the item.
    return std::move(m_widgets[static_cast<size_t>(index)]);
}

int CViewWidgetSet::GetWidgetIndex(const CViewWidget* widget) const {
    // Asked for null, this finds the first emptied slot.
    for (int i = 0; i < GetNrOfWidgets(); ++i)
        if (m_widgets[static_cast<size_t>(i)].get() == widget)
            return i;
    return -1;
}

// --- CViewWidgetRefs ---

CViewWidgetRefs& CViewWidgetRefs::operator=(const CViewWidgetRefs& other) {
    m_widgets = other.m_widgets;
    ++s_changes;
    return *this;
}

int CViewWidgetRefs::AddWidget(CViewWidget* widget) {
    if (!widget)
        return -1;
    ++s_changes;
    // Duplicates are not checked for: an item added twice has two entries, and Forget drops both.
    m_widgets.push_back(widget);
    return GetNrOfWidgets() - 1;
}

bool CViewWidgetRefs::Contains(const CViewWidget* widget) const {
    return std::find(m_widgets.begin(), m_widgets.end(), widget) != m_widgets.end();
}

void CViewWidgetRefs::SetWidgetToNULL(int index) {
    if (index >= 0 && index < GetNrOfWidgets()) {
        // The slot remains and still counts in GetNrOfWidgets, so a loop over the list must expect
        // null.
        m_widgets[static_cast<size_t>(index)] = nullptr;
        ++s_changes;
    }
}

void CViewWidgetRefs::Forget(const CViewWidget* widget) {
    // Closes the gaps, unlike SetWidgetToNULL, and counts a change just when an entry was really
    // dropped.
    if (std::erase(m_widgets, widget) > 0)
        ++s_changes;
}

void CViewWidgetRefs::Clear() {
    m_widgets.clear();
    ++s_changes;
}
