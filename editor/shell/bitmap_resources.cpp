/*
 * Draws the button and panel bitmaps in memory when the object is constructed, encodes them as BMP
 * files and keeps the bytes under their resource ids. A drawing or encoding failure leaves an
 * empty entry, which the lookup reports the same way as an unknown id.
 */
#include "editor/shell/bitmap_resources.h"

#include <algorithm>

#include "platform/image.h"

namespace izav {
namespace {

// A raised gray plate with a one-pixel rim; pressed, it is darker and its
// light and dark edges swap.
std::vector<std::uint8_t> ButtonBitmap(bool pressed) {
    constexpr int kWidth = 60, kHeight = 36;
    Image image;
    if (!image.Allocate(kWidth, kHeight, 24))
        return {};
    // `light` is the top and left edge and `dark` the bottom and right one, whatever their
    // brightness: pressed, 110 is darker than the face and 230 brighter.
    const std::uint8_t face = pressed ? 150 : 200, light = pressed ? 110 : 240,
                       dark = pressed ? 230 : 120;
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = image.Row(y);
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t v = face;
            if (x == 0 || y == 0)
                v = light;
            // Tested last, so the bottom and right edges win the corners they share with the
            // others, such as x 59, y 0.
            if (x == kWidth - 1 || y == kHeight - 1)
                v = dark;
            // Three equal bytes per pixel make a grey, so the channel order does not matter.
            std::fill_n(row + 3 * x, 3, v);
        }
    }
    std::vector<std::uint8_t> file;
    return EncodeBmp(image, file).ok ? file : std::vector<std::uint8_t>{};
}

// A white square with a thin grey rim.
std::vector<std::uint8_t> PanelBitmap() {
    constexpr int kSide = 119;
    Image image;
    if (!image.Allocate(kSide, kSide, 24))
        return {};
    for (int y = 0; y < kSide; ++y) {
        std::uint8_t* row = image.Row(y);
        for (int x = 0; x < kSide; ++x) {
            // Columns and rows 0 and 118 form the rim, leaving 117 by 117 white pixels inside.
            const bool rim = x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1;
            std::fill_n(row + 3 * x, 3, rim ? std::uint8_t{160} : std::uint8_t{255});
        }
    }
    std::vector<std::uint8_t> file;
    return EncodeBmp(image, file).ok ? file : std::vector<std::uint8_t>{};
}

} // namespace

CBitmapResources::CBitmapResources() {
    m_files[IDB_PANEL] = PanelBitmap();
    m_files[IDB_BUTTON_PRESSED] = ButtonBitmap(true);
    m_files[IDB_BUTTON_RELEASED] = ButtonBitmap(false);
}

std::optional<std::vector<std::uint8_t>> CBitmapResources::GetBitmapResource(int resourceId) const {
    const auto it = m_files.find(resourceId);
    if (it == m_files.end() || it->second.empty())
        return std::nullopt;
    // Returned by value, so the caller gets its own copy of the file.
    return it->second;
}

} // namespace izav
