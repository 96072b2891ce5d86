// A label's line shaped once in the label face at one point size and kept:
// painting it again only puts its glyphs down, where measuring and shaping
// it cost more than everything else an item's paint does. On a device
// context that draws through cairo (every window and picture of the GTK 3
// build) the shape is a Pango layout of its own, and its pixels are the ones
// wxDC::DrawText paints for the same line, font and colour; on any other
// device context the line is measured once and drawn by the context. UI
// thread only.
#pragma once

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

struct _PangoLayout;
struct _cairo;
struct _cairo_font_options;

namespace izav::views {

class CShapedLine {
public:
    CShapedLine() = default;
    ~CShapedLine();
    CShapedLine(const CShapedLine&) = delete; // owns its layout
    CShapedLine& operator=(const CShapedLine&) = delete;

    // Shapes and measures `line` in the label face at `points` on `dc`,
    // unless that is what it holds already; true when it shaped. An empty
    // line is never shaped and measures 0 x 0.
    bool Shape(wxDC& dc, const wxString& line, double points);
    bool IsShaped() const { return m_points >= 0.0; }
    const wxString& Line() const { return m_line; }
    // As wxDC::GetTextExtent measures the line in that font.
    wxCoord Width() const { return m_width; }
    wxCoord Height() const { return m_height; }
    // Paints the line in `colour` with its top left at (x, y), as
    // wxDC::DrawText does with a transparent background, inside the
    // context's clipping region. The context's font and text colour may be
    // left as they were.
    void Draw(wxDC& dc, wxCoord x, wxCoord y, const wxColour& colour) const;
    // The same within `clip` too, as inside a wxDCClipper of it.
    void Draw(wxDC& dc, const wxRect& clip, wxCoord x, wxCoord y, const wxColour& colour) const;
    // Lets go of the shape; the next Shape shapes again.
    void Reset();

    // How many lines were shaped so far in this process (tests count them).
    static long long Shapings();

private:
    // Whether the layout was laid out for what `cr` draws with (its
    // surface's and its own font options and its transformation but for
    // the offset); when not, it is laid out for it.
    void Fit(_cairo* cr) const;

    wxString m_line;
    double m_points = -1.0;
    mutable wxCoord m_width = 0, m_height = 0;
    _PangoLayout* m_layout = nullptr;
    // What the layout was laid out for.
    mutable _cairo_font_options* m_options = nullptr;
    mutable double m_matrix[4] = {1.0, 0.0, 0.0, 1.0};
};

} // namespace izav::views
