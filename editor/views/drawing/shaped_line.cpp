#include "editor/views/drawing/shaped_line.h"

#include <pango/pangocairo.h>

#include <algorithm>

#include <wx/fontutil.h>

#include "editor/views/drawing/view_drawing.h"

namespace izav::views {

namespace {

long long g_shapings = 0;

// The font options Pango lays text out with on `cr`: its surface's, with
// the context's own over them.
cairo_font_options_t* MergedOptions(cairo_t* cr) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_surface_get_font_options(cairo_get_target(cr), options);
    cairo_font_options_t* own = cairo_font_options_create();
    cairo_get_font_options(cr, own);
    cairo_font_options_merge(options, own);
    cairo_font_options_destroy(own);
    return options;
}

void LinearPart(cairo_t* cr, double (&out)[4]) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    out[0] = m.xx;
    out[1] = m.yx;
    out[2] = m.xy;
    out[3] = m.yy;
}

} // namespace

CShapedLine::~CShapedLine() {
    Reset();
}

void CShapedLine::Reset() {
    if (m_layout)
        g_object_unref(m_layout);
    m_layout = nullptr;
    if (m_options)
        cairo_font_options_destroy(m_options);
    m_options = nullptr;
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
    m_options = MergedOptions(cr);
    LinearPart(cr, m_matrix);
    return true;
}

void CShapedLine::Fit(cairo_t* cr) const {
    // pango_cairo_update_layout would lay the line out again at every
    // draw, even for the same options: it is asked only when they differ.
    cairo_font_options_t* options = MergedOptions(cr);
    double matrix[4];
    LinearPart(cr, matrix);
    const bool same = m_options && cairo_font_options_equal(options, m_options) &&
                      std::equal(matrix, matrix + 4, m_matrix);
    if (same) {
        cairo_font_options_destroy(options);
        return;
    }
    ++g_shapings;
    pango_cairo_update_layout(cr, m_layout);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(m_layout, &w, &h);
    m_width = w;
    m_height = h;
    if (m_options)
        cairo_font_options_destroy(m_options);
    m_options = options;
    std::copy(matrix, matrix + 4, m_matrix);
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
    // Shaped for another surface's font options it is laid out again here;
    // for the same ones (every render of a page) it is drawn as it stands.
    Fit(cr);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, m_layout);
}

} // namespace izav::views

namespace izav::views {

void CShapedLine::Draw(wxDC& dc, const wxRect& clip, wxCoord x, wxCoord y,
                       const wxColour& colour) const {
    if (m_line.empty())
        return;
    cairo_t* cr = m_layout ? CairoOf(dc) : nullptr;
    if (!cr) {
        wxDCClipper clipper(dc, clip);
        Draw(dc, x, y, colour);
        return;
    }
    // The context's own clip, narrowed and given back: what a wxDCClipper
    // does, without the device context taking its clipping region apart
    // and making it again.
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
    cairo_clip(cr);
    Draw(dc, x, y, colour);
    cairo_restore(cr);
}

} // namespace izav::views
