// The drawing tools the page views and their items share: the label face,
// the label and caption fonts (cached by size, so a re-render makes no
// font), the fixed caption colours, exact pixel fills that do not depend on
// the toolkit's line rasterising, the dotted and dashed patterns, and the
// close-box picture. UI thread only.
#pragma once

#include <compare>
#include <functional>
#include <vector>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/font.h>

#include "editor/model/geometry.h"
#include "editor/model/widget.h"

struct _cairo;

namespace izav::views {

// The cairo context a device context draws through (every window and
// picture of the GTK 3 build), or null when it draws otherwise.
_cairo* CairoOf(const wxDC& dc);

// A model colour (0x00BBGGRR) as a window colour.
wxColour ColourFromRef(COLORREF colour);

// "ZazadiPico" when that face is installed, else "DejaVu Sans". Asked once:
// a font made for a missing face still reports its name while fontconfig
// draws another, so only the enumerator can tell.
const wxString& LabelFaceName();

// Tenths of a point of a label font size (0 to 20); 0 for a size without an
// entry, which draws at the default height.
int LabelPointTenths(int fontSize);
// The point size a label of that font size is drawn at, at that zoom: the
// entry times the zoom, truncated, in tenths; the default height for 0.
double LabelPointSize(int fontSize, float zoom);
// The point size of a page caption at that zoom.
double CaptionPointSize(float zoom);
// The height a label without a size entry is drawn at.
inline constexpr double kDefaultLabelPoints = 9.0;

// The label face at a point size; the same object for the same size.
const wxFont& FaceFont(double points);

// Caption colours: fixed, not the theme's, so that the selected page stays
// visible under any theme.
inline const wxColour kActiveCaption{0, 0, 128};
inline const wxColour kInactiveCaption{128, 128, 128};
inline const wxColour kCaptionText{255, 255, 255};

// Fills exactly the pixels of `rect` (right and bottom exclusive), in logical
// coordinates; nothing for an empty rectangle.
void FillPixels(wxDC& dc, const CRect& rect, const wxColour& colour);

// Fills exactly the pixels of each rectangle, as FillPixels fills them one
// by one, in one fill (rectangles that overlap are filled once).
void FillPixelRects(wxDC& dc, const std::vector<CRect>& rects, const wxColour& colour);

// The name of a set of rectangles FillPixelShape keeps: the same name
// always stands for the same rectangles (an outline's size, for one).
struct PixelShape {
    int kind = 0, width = 0, height = 0, variant = 0;
    auto operator<=>(const PixelShape&) const = default;
};
// The same for rectangles given relative to (x, y) that `make` lists and
// `shape` names: they are filled through a mask kept for the last shapes
// asked, so that many outlines of a few sizes cost one composite each.
void FillPixelShape(wxDC& dc, const PixelShape& shape, int x, int y,
                    const std::function<std::vector<CRect>()>& make, const wxColour& colour);

// A line of `width` pixels (0 counts as 1) from (x0, y0) to (x1, y1), both
// ends included, that is horizontal, vertical or diagonal at 45 degrees,
// drawn in runs of `on` pixels separated by `off` pixels; off 0 draws it
// solid. The pattern starts at (x0, y0).
void PatternLine(wxDC& dc, int x0, int y0, int x1, int y1, const wxColour& colour, int width,
                 int on, int off);
// The rectangles of the pixels PatternLine fills, appended to `out`.
void PatternLineRects(int x0, int y0, int x1, int y1, int width, int on, int off,
                      std::vector<CRect>& out);

// The pen patterns, in pixels on and off.
inline constexpr int kDotOn = 3, kDotOff = 3;
inline constexpr int kDashOn = 18, kDashOff = 6;

// The close box of a page caption (16 x 14 pixels).
const wxBitmap& CloseBoxBitmap();
// The close box stretched to `width` x `height` (nearest neighbour); kept
// for the last size asked.
const wxBitmap& CloseBoxBitmap(int width, int height);

} // namespace izav::views
