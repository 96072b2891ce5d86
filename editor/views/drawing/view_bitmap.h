// The screen side of a stored bitmap: the wxBitmap the views draw a
// CCeBitmap with, made on the UI thread the first time the bitmap is drawn
// and kept with it (CCeBitmap::SetDeviceBitmap), so it dies with the bitmap.
// It also keeps the stretched copies that the items draw at the current zoom,
// so that a re-render scales nothing.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/bitmap.h>
#include <wx/image.h>

#include "editor/model/ce_bitmap.h"

namespace izav::views {

// The picture of an image as a window image: 24-bit colours, and its alpha
// values when it has them (and `withAlpha` asks for them).
wxImage WxImageFromImage(const izav::Image& image, bool withAlpha);

class CWxDeviceBitmap : public IDeviceBitmap {
public:
    // The device bitmap of `bitmap`, made (or made again, when the picture
    // changed since) on first use; null for a bitmap without a picture.
    static CWxDeviceBitmap* For(CCeBitmap& bitmap);

    // The opaque picture (a PNG image drawn over white).
    const wxBitmap& GetDevice() const { return m_device; }
    int GetWidth() const { return m_opaque.GetWidth(); }
    int GetHeight() const { return m_opaque.GetHeight(); }

    // The part (0, 0, srcWidth, srcHeight) of the opaque picture stretched by
    // nearest neighbour to width x height; where the part reaches past the
    // picture, only the picture's own pixels are stretched (so the result may
    // be smaller). Null when nothing is left to draw.
    const wxBitmap* Stretched(int srcWidth, int srcHeight, int width, int height);
    // The whole picture with its alpha values, stretched to width x height.
    const wxBitmap* StretchedWithAlpha(int width, int height);

private:
    CWxDeviceBitmap(const CCeBitmap& bitmap);

    struct Scaled {
        int srcWidth, srcHeight, width, height;
        bool alpha;
        wxBitmap bitmap;
    };
    const Scaled* Find(int srcWidth, int srcHeight, int width, int height, bool alpha) const;
    const wxBitmap* Keep(Scaled scaled);

    std::uint64_t m_hash;
    int m_kind;
    wxImage m_opaque;
    wxImage m_alpha; // kind 1 only
    wxBitmap m_device;
    std::vector<Scaled> m_scaled; // the few sizes in use, latest last
};

} // namespace izav::views
