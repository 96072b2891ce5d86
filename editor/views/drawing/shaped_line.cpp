#include "editor/views/drawing/shaped_line.h"

#include <pango/pangocairo.h>

#include <wx/fontutil.h>
#include <wx/graphics.h>

#include "editor/views/drawing/view_drawing.h"

namespace izav::views {

namespace {

long long g_shapings = 0;

// The cairo context a device context draws through, or null when it draws
// otherwise (then the device context itself draws the text).
cairo_t* CairoOf(const wxDC& dc) {
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    if (!gc || gc->GetRenderer() != wxGraphicsRenderer::GetCairoRenderer())
        return nullptr;
    return static_cast<cairo_t*>(gc->GetNativeContext());
}

} // namespace

CShapedLine::~CShapedLine() {
    Reset();
}

void CShapedLine::Reset() {
    if (m_layout)
        g_object_unref(m_layout);
    m_layout = nullptr;
    m_line.clear();
    m_points = -1.0;
    m_width = m_height = 0;
}

long long CShapedLine::Shapings() {
    return g_shapings;
}

bool CShapedLine::Shape(wxDC& dc, const wxString& line, double points) {
    if (IsShaped() && points == m_points && line == m_line)
        return false;
    Reset();
    m_line = line;
    m_points = points;
    if (line.empty())
        return true;
    ++g_shapings;
    const wxFont& font = FaceFont(points);
    cairo_t* cr = CairoOf(dc);
    if (!cr || !font.IsOk() || !font.GetNativeFontInfo()) {
        dc.SetFont(font);
        dc.GetTextExtent(line, &m_width, &m_height);
        return true;
    }
    // Laid out as wxGraphicsContext lays out a line it draws or measures.
    m_layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(m_layout, font.GetNativeFontInfo()->description);
    const wxScopedCharBuffer utf8 = line.utf8_str();
    pango_layout_set_text(m_layout, utf8.data(), static_cast<int>(utf8.length()));
    font.GTKSetPangoAttrs(m_layout);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(m_layout, &w, &h);
    m_width = w;
    m_height = h;
    return true;
}

void CShapedLine::Draw(wxDC& dc, wxCoord x, wxCoord y, const wxColour& colour) const {
    if (m_line.empty())
        return;
    cairo_t* cr = m_layout ? CairoOf(dc) : nullptr;
    if (!cr) {
        dc.SetFont(FaceFont(m_points));
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.SetTextForeground(colour);
        dc.DrawText(m_line, x, y);
        return;
    }
    // The text colour as the graphics context applies a font's colour.
    cairo_set_source_rgba(cr, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                          colour.Alpha() / 255.0);
    cairo_move_to(cr, x, y);
    // Shaped for another surface's font options it is laid out again here;
    // for the same ones (every render of a page) it is drawn as it stands.
    pango_cairo_update_layout(cr, m_layout);
    pango_cairo_show_layout(cr, m_layout);
}

} // namespace izav::views
