/*
 * Converts stored pictures to wxWidgets images and keeps a few stretched copies of them for
 * drawing. For hands out the device bitmap and rebuilds it when the content hash or kind no longer
 * matches. The two stretch methods look among the kept copies first, and on a miss scale the
 * picture and store the result. The pointers they return lead into that list, so they must be used
 * before the next stretch request.
 */
#include "editor/views/drawing/view_bitmap.h"

#include <algorithm>

namespace izav::views {

namespace {
// A page draws a bitmap at one size per zoom; two or three zooms in turn
// are what a user flips between.
constexpr size_t kMaxScaledCopies = 4;
} // namespace

wxImage WxImageFromImage(const izav::Image& image, bool withAlpha) {
    const int w = image.GetWidth(), h = image.GetHeight();
    if (w <= 0 || h <= 0)
        return wxImage();
    // The pixels start uninitialised (no clearing), so the loops below have to write all of them,
    // alpha included.
    wxImage out(w, h, false);
    unsigned char* rgb = out.GetData();
    const bool alpha = withAlpha && image.HasAlpha();
    if (alpha)
        out.SetAlpha();
    unsigned char* a = alpha ? out.GetAlpha() : nullptr;
    const bool direct = image.GetLayout() != izav::PixelLayout::Indexed;
    const int bpp = image.GetBytesPerPixel();
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = image.Row(y);
        for (int x = 0; x < w; ++x) {
            if (direct) {
                // A direct layout holds red, green and blue in a pixel's first three bytes;
                // stepping by bpp skips any bytes after them.
                rgb[0] = row[x * bpp];
                rgb[1] = row[x * bpp + 1];
                rgb[2] = row[x * bpp + 2];
            } else {
                // The packed colour has red on top: 0xff8000 gives 255, 128, 0.
                const std::uint32_t c = image.GetPixelRgb(x, y);
                rgb[0] = static_cast<unsigned char>((c >> 16) & 0xff);
                rgb[1] = static_cast<unsigned char>((c >> 8) & 0xff);
                rgb[2] = static_cast<unsigned char>(c & 0xff);
            }
            rgb += 3;
            if (a)
                *a++ = image.GetPixelAlpha(x, y);
        }
    }
    return out;
}

CWxDeviceBitmap::CWxDeviceBitmap(const CCeBitmap& bitmap)
    : m_hash(bitmap.GetContentHash()), m_kind(bitmap.GetKind()) {
    m_opaque = WxImageFromImage(bitmap.MakeDeviceImage(), false);
    // For other kinds m_alpha stays invalid, which StretchedWithAlpha takes as the sign to use the
    // opaque picture.
    if (m_kind == BITMAP_KIND_PNG && bitmap.GetImage())
        m_alpha = WxImageFromImage(*bitmap.GetImage(), true);
    if (m_opaque.IsOk())
        m_device = wxBitmap(m_opaque);
}

CWxDeviceBitmap* CWxDeviceBitmap::For(CCeBitmap& bitmap) {
    auto* device = dynamic_cast<CWxDeviceBitmap*>(bitmap.GetBitmap());
    if (!device || device->m_hash != bitmap.GetContentHash() ||
        device->m_kind != bitmap.GetKind()) {
        if (bitmap.GetKind() != BITMAP_KIND_DIB && bitmap.GetKind() != BITMAP_KIND_PNG)
            return nullptr;
        std::unique_ptr<CWxDeviceBitmap> made(new CWxDeviceBitmap(bitmap));
        // Nothing is installed on failure, so the next call tries again.
        if (!made->m_device.IsOk())
            return nullptr;
        // The pointer is taken before the move empties `made`; from then on the bitmap owns the
        // object.
        device = made.get();
        bitmap.SetDeviceBitmap(std::move(made));
    }
    return device;
}

const CWxDeviceBitmap::Scaled* CWxDeviceBitmap::Find(int srcWidth, int srcHeight, int width,
                                                     int height, bool alpha) const {
    for (const Scaled& s : m_scaled)
        if (s.srcWidth == srcWidth && s.srcHeight == srcHeight && s.width == width &&
            s.height == height && s.alpha == alpha)
            return &s;
    return nullptr;
}

const wxBitmap* CWxDeviceBitmap::Keep(Scaled scaled) {
    // The copy made first goes, however recently it was used, since Find does not reorder. Erasing
    // and appending move the entries, which ends the life of pointers handed out earlier.
    if (m_scaled.size() >= kMaxScaledCopies)
        m_scaled.erase(m_scaled.begin());
    m_scaled.push_back(std::move(scaled));
    // An invalid bitmap is kept as well, so repeating a request that yields nothing answers null
    // without scaling again.
    return m_scaled.back().bitmap.IsOk() ? &m_scaled.back().bitmap : nullptr;
}

const wxBitmap* CWxDeviceBitmap::Stretched(int srcWidth, int srcHeight, int width, int height) {
    if (srcWidth <= 0 || srcHeight <= 0 || width <= 0 || height <= 0)
        return nullptr;
    if (const Scaled* kept = Find(srcWidth, srcHeight, width, height, false))
        return kept->bitmap.IsOk() ? &kept->bitmap : nullptr;
    // Only the picture's own pixels are stretched; the rest of the target
    // keeps what lies below.
    const int cw = std::min(srcWidth, GetWidth()), ch = std::min(srcHeight, GetHeight());
    // The target shrinks in proportion to the clamped source: a picture 100 wide, asked for 150
    // stretched to 300, gives 300 * 100 / 150 = 200. The product is taken in 64 bits as it could
    // overflow an int, and a result truncated to 0 leaves the bitmap invalid.
    const int dw = static_cast<int>(static_cast<long long>(width) * cw / srcWidth);
    const int dh = static_cast<int>(static_cast<long long>(height) * ch / srcHeight);
    wxBitmap bitmap;
    if (cw > 0 && ch > 0 && dw > 0 && dh > 0) {
        wxImage part = (cw == GetWidth() && ch == GetHeight())
                           ? m_opaque
                           : m_opaque.GetSubImage(wxRect(0, 0, cw, ch));
        bitmap = (dw == cw && dh == ch) ? wxBitmap(part)
                                        : wxBitmap(part.Scale(dw, dh, wxIMAGE_QUALITY_NEAREST));
    }
    return Keep({srcWidth, srcHeight, width, height, false, bitmap});
}

const wxBitmap* CWxDeviceBitmap::StretchedWithAlpha(int width, int height) {
    if (width <= 0 || height <= 0)
        return nullptr;
    const wxImage& source = m_alpha.IsOk() ? m_alpha : m_opaque;
    // The alpha flag in the key keeps this copy apart from an opaque one of the same sizes.
    if (const Scaled* kept = Find(source.GetWidth(), source.GetHeight(), width, height, true))
        return kept->bitmap.IsOk() ? &kept->bitmap : nullptr;
    wxBitmap bitmap((width == source.GetWidth() && height == source.GetHeight())
                        ? source
                        : source.Scale(width, height, wxIMAGE_QUALITY_NEAREST));
    return Keep({source.GetWidth(), source.GetHeight(), width, height, true, bitmap});
}

} // namespace izav::views
