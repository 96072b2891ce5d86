// Points, rectangles and the zoom arithmetic shared by folders and page items.
// Zooming is done in 32-bit float, truncating toward zero, and every result is
// clamped to the int range (values from files may be huge).
#pragma once

#include "editor/model/values.h"

struct CPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const CPoint&, const CPoint&) = default;
};

// Left/top inclusive, right/bottom exclusive. A rectangle whose width or height
// is not positive is empty and adds nothing to a union.
struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    void SetRectEmpty() { left = top = right = bottom = 0; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // The smallest rectangle holding both; an empty side is left out.
    static CRect Union(const CRect& a, const CRect& b);
    friend bool operator==(const CRect&, const CRect&) = default;
};

namespace izav {

// A zoom factor of 0 (no document) counts as 1.
inline float EffectiveZoom(float factor) {
    return factor == 0.0f ? 1.0f : factor;
}

// Truncates toward zero and clamps to int; NaN gives 0.
int TruncToInt(float value);

// a + b clamped to int: the far edge of a position and a size.
int AddClamped(int a, int b);

// The farthest from the origin, either way and in real pixels, that a file
// may place or size an item, a page or a device. A page is at most 628 x 468
// and an item may overhang it by its whole size, up to the largest picture
// the editor loads (8192 pixels a side): twice that leaves room. The readers
// take a value beyond it as the bound, so that zoomed positions plus sizes
// (zoom at most 4) stay far inside int.
inline constexpr int kMaxFileCoordinate = 16384;
int ClampFileCoordinate(int value);

// real -> zoomed: trunc(value * factor).
int ZoomIn(int real, float factor);
// zoomed -> real: trunc(value / factor).
int ZoomOut(int zoomed, float factor);
// Both sides of a dimension.
CDimension ZoomIn(const CDimension& real, float factor);
CDimension ZoomOut(const CDimension& zoomed, float factor);

} // namespace izav
