#include "editor/views/drawing/view_drawing.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

#include <cairo.h>

#include <wx/brush.h>
#include <wx/fontenum.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/pen.h>

#include "editor/model/geometry.h"

namespace izav::views {

cairo_t* CairoOf(const wxDC& dc) {
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    if (!gc || gc->GetRenderer() != wxGraphicsRenderer::GetCairoRenderer())
        return nullptr;
    return static_cast<cairo_t*>(gc->GetNativeContext());
}

wxColour ColourFromRef(COLORREF colour) {
    return wxColour(static_cast<unsigned char>(colour & 0xff),
                    static_cast<unsigned char>((colour >> 8) & 0xff),
                    static_cast<unsigned char>((colour >> 16) & 0xff));
}

const wxString& LabelFaceName() {
    static const wxString face = wxFontEnumerator::IsValidFacename("ZazadiPico")
                                     ? wxString("ZazadiPico")
                                     : wxString("DejaVu Sans");
    return face;
}

int LabelPointTenths(int fontSize) {
    switch (fontSize) {
    case 8:
        return 80;
    case 10:
        return 100;
    case 12:
        return 120;
    case 14:
        return 130;
    case 16:
        return 150;
    case 18:
        return 175;
    case 20:
        return 190;
    default:
        // Every other size, inside the table or outside it (a damaged file),
        // has no entry.
        return 0;
    }
}

double LabelPointSize(int fontSize, float zoom) {
    const int tenths = TruncToInt(static_cast<float>(LabelPointTenths(fontSize)) * zoom);
    return tenths > 0 ? tenths / 10.0 : kDefaultLabelPoints;
}

double CaptionPointSize(float zoom) {
    // The caption font is made a little smaller at 200 % and 400 %.
    const float z = (zoom == 2.0f || zoom == 4.0f) ? zoom - 0.3f : zoom;
    const int tenths = TruncToInt(z * 80.0f);
    return tenths > 0 ? tenths / 10.0 : kDefaultLabelPoints;
}

const wxFont& FaceFont(double points) {
    static std::map<int, wxFont> cache;
    const int key = static_cast<int>(points * 10.0 + 0.5);
    auto it = cache.find(key);
    if (it == cache.end()) {
        wxFont font(wxFontInfo(static_cast<float>(key / 10.0)).FaceName(LabelFaceName()));
        it = cache.emplace(key, font).first;
    }
    return it->second;
}

void FillPixels(wxDC& dc, const CRect& rect, const wxColour& colour) {
    if (rect.IsRectEmpty())
        return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(rect.left, rect.top, rect.Width(), rect.Height());
}

void FillPixelRects(wxDC& dc, const std::vector<CRect>& rects, const wxColour& colour) {
    cairo_t* cr = CairoOf(dc);
    if (!cr) {
        for (const CRect& r : rects)
            FillPixels(dc, r, colour);
        return;
    }
    // One path of whole-pixel rectangles fills the same pixels as each
    // filled alone, in the colour a brush of that colour applies.
    bool any = false;
    cairo_new_path(cr);
    for (const CRect& r : rects)
        if (!r.IsRectEmpty()) {
            cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
            any = true;
        }
    if (!any)
        return;
    cairo_set_source_rgba(cr, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                          colour.Alpha() / 255.0);
    cairo_fill(cr);
}

namespace {

struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

// A mask of whole-pixel rectangles (opaque where they lie) and where its
// top left stands relative to the shape's origin. It owns its surface, so
// the kept masks go with the table that keeps them, at the latest at exit.
struct ShapeMask {
    std::unique_ptr<cairo_surface_t, SurfaceRelease> surface;
    int left = 0, top = 0;
};

ShapeMask MakeMask(const std::vector<CRect>& rects) {
    CRect box;
    for (const CRect& r : rects)
        if (!r.IsRectEmpty())
            box = box.IsRectEmpty() ? r : CRect::Union(box, r);
    ShapeMask mask{nullptr, box.left, box.top};
    if (box.IsRectEmpty())
        return mask;
    mask.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_A8, box.Width(), box.Height()));
    cairo_t* cr = cairo_create(mask.surface.get());
    for (const CRect& r : rects)
        if (!r.IsRectEmpty())
            cairo_rectangle(cr, r.left - box.left, r.top - box.top, r.Width(), r.Height());
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 1.0);
    cairo_fill(cr);
    cairo_destroy(cr);
    return mask;
}

} // namespace

void FillPixelShape(wxDC& dc, const PixelShape& shape, int x, int y,
                    const std::function<std::vector<CRect>()>& make, const wxColour& colour) {
    cairo_t* cr = CairoOf(dc);
    if (!cr) {
        std::vector<CRect> rects = make();
        for (CRect& r : rects)
            r = CRect{r.left + x, r.top + y, r.right + x, r.bottom + y};
        FillPixelRects(dc, rects, colour);
        return;
    }
    // A page's items come in a few sizes: the masks of the last shapes are kept.
    static std::map<PixelShape, ShapeMask> masks;
    constexpr size_t kKeptShapes = 64;
    auto it = masks.find(shape);
    if (it == masks.end()) {
        if (masks.size() >= kKeptShapes)
            masks.clear();
        it = masks.emplace(shape, MakeMask(make())).first;
    }
    const ShapeMask& mask = it->second;
    if (!mask.surface)
        return;
    // Opaque where the mask is, untouched elsewhere: the pixels a fill of
    // the rectangles gives, in the colour a brush of that colour applies.
    cairo_set_source_rgba(cr, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                          colour.Alpha() / 255.0);
    cairo_mask_surface(cr, mask.surface.get(), x + mask.left, y + mask.top);
}

void PatternLine(wxDC& dc, int x0, int y0, int x1, int y1, const wxColour& colour, int width,
                 int on, int off) {
    std::vector<CRect> rects;
    PatternLineRects(x0, y0, x1, y1, width, on, off, rects);
    FillPixelRects(dc, rects, colour);
}

void PatternLineRects(int x0, int y0, int x1, int y1, int width, int on, int off,
                      std::vector<CRect>& out) {
    const int w = std::max(width, 1);
    const int lead = (w - 1) / 2; // a wide pen lies centred on the line
    const int sx = (x1 > x0) - (x1 < x0);
    const int sy = (y1 > y0) - (y1 < y0);
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
    const int period = on + off;
    const bool straight = sx == 0 || sy == 0;
    auto pixel = [&](int x, int y, int count) {
        // `count` pixels from (x, y) on in the direction of the line.
        int l = std::min(x, x + sx * (count - 1)), t = std::min(y, y + sy * (count - 1));
        int r = std::max(x, x + sx * (count - 1)) + 1, b = std::max(y, y + sy * (count - 1)) + 1;
        out.push_back(CRect{l - lead, t - lead, r - lead + w - 1, b - lead + w - 1});
    };
    if (off <= 0 || period <= 0) {
        if (straight)
            pixel(x0, y0, n);
        else
            for (int i = 0; i < n; ++i)
                pixel(x0 + sx * i, y0 + sy * i, 1);
        return;
    }
    for (int start = 0; start < n; start += period) {
        const int count = std::min(on, n - start);
        if (straight)
            pixel(x0 + sx * start, y0 + sy * start, count);
        else
            for (int i = 0; i < count; ++i)
                pixel(x0 + sx * (start + i), y0 + sy * (start + i), 1);
    }
}

namespace {

wxImage MakeCloseBoxImage() {
    // A raised grey button with a black cross, in the caption's own style.
    constexpr int w = 16, h = 14;
    wxImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char v = 192;
            if (x == 0 || y == 0)
                v = 255;
            else if (x == w - 1 || y == h - 1)
                v = 0;
            else if (x == w - 2 || y == h - 2)
                v = 128;
            image.SetRGB(x, y, v, v, v);
        }
    for (int i = 0; i < 6; ++i) {
        for (int t = 0; t < 2; ++t) {
            image.SetRGB(4 + i + t, 3 + i, 0, 0, 0);
            image.SetRGB(10 - i + t, 3 + i, 0, 0, 0);
        }
    }
    return image;
}

} // namespace

const wxBitmap& CloseBoxBitmap() {
    static const wxBitmap bitmap(MakeCloseBoxImage());
    return bitmap;
}

const wxBitmap& CloseBoxBitmap(int width, int height) {
    static wxBitmap scaled;
    static int lastW = -1, lastH = -1;
    if (width != lastW || height != lastH) {
        lastW = width;
        lastH = height;
        scaled = width > 0 && height > 0
                     ? wxBitmap(MakeCloseBoxImage().Scale(width, height, wxIMAGE_QUALITY_NEAREST))
                     : wxBitmap();
    }
    return scaled;
}

} // namespace izav::views
