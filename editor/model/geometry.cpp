/*
 * Holds the arithmetic for rectangles and zooming. Both zoom directions compute in float and go
 * through TruncToInt, so out-of-range results end at the int limits.
 */
#include "editor/model/geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

CRect CRect::Union(const CRect& a, const CRect& b) {
    // Two empty sides give the all-zero rectangle, not the coordinates of either.
    if (a.IsRectEmpty())
        return b.IsRectEmpty() ? CRect{} : b;
    if (b.IsRectEmpty())
        return a;
    return CRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
}

namespace izav {

int TruncToInt(float value) {
    // Has to come first: NaN fails both comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(value))
        return 0;
    // 2^31 is exactly representable; INT_MAX is not.
    if (value >= 2147483648.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}

int AddClamped(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

int ClampFileCoordinate(int value) {
    return std::clamp(value, -kMaxFileCoordinate, kMaxFileCoordinate);
}

int ZoomIn(int real, float factor) {
    // 3 at factor 0.5 gives 1, and ZoomOut turns that 1 into 2: a round trip can lose pixels.
    const float product = static_cast<float>(real) * EffectiveZoom(factor);
    return TruncToInt(product);
}

int ZoomOut(int zoomed, float factor) {
    const float quotient = static_cast<float>(zoomed) / EffectiveZoom(factor);
    return TruncToInt(quotient);
}

} // namespace izav

CDimension izav::ZoomIn(const CDimension& real, float factor) {
    // CDimension takes the height first, then the width.
    return CDimension(ZoomIn(real.GetHeight(), factor), ZoomIn(real.GetWidth(), factor));
}

CDimension izav::ZoomOut(const CDimension& zoomed, float factor) {
    return CDimension(ZoomOut(zoomed.GetHeight(), factor), ZoomOut(zoomed.GetWidth(), factor));
}
