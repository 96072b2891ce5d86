// Bitmap resources for tests: each resource a 24-bit BMP of its own colour,
// 20 + (id % 7) pixels wide and 12 high; resources marked missing do not
// load. Installs itself while it lives.
#pragma once

#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "editor/model/image_services.h"

namespace izav::test {

// Builds a complete BMP file in memory for each requested id, so tests can tell resources apart by
// size and colour. The constructor saves the resources installed before and the destructor puts
// them back, so nested instances must end in reverse order.
class FakeResources : public IBitmapResources {
public:
    FakeResources() { m_previous = SetBitmapResources(this); }
    ~FakeResources() override { SetBitmapResources(m_previous); }
    std::optional<std::vector<std::uint8_t>> GetBitmapResource(int id) const override {
        // Only the presence of the key counts, so an entry set to false is missing too.
        if (missing.count(id))
            return std::nullopt;
        return Bmp(20 + id % 7, 12, static_cast<std::uint8_t>(id),
                   static_cast<std::uint8_t>(id >> 8));
    }
    static int WidthOf(int id) { return 20 + id % 7; }
    std::map<int, bool> missing;

private:
    static std::vector<std::uint8_t> Bmp(int w, int h, std::uint8_t b, std::uint8_t g) {
        // BMP rows are padded to a multiple of 4 bytes: 21 pixels take 63 bytes, so the row is 64.
        const int row = (w * 3 + 3) / 4 * 4;
        const std::uint32_t image = static_cast<std::uint32_t>(row * h);
        std::vector<std::uint8_t> out(54 + image, 0);
        auto put32 = [&](size_t at, std::uint32_t v) { std::memcpy(&out[at], &v, 4); };
        auto put16 = [&](size_t at, std::uint16_t v) { std::memcpy(&out[at], &v, 2); };
        out[0] = 'B';
        out[1] = 'M';
        put32(2, 54 + image);
        put32(10, 54);
        put32(14, 40);
        put32(18, static_cast<std::uint32_t>(w));
        put32(22, static_cast<std::uint32_t>(h));
        put16(26, 1);
        put16(28, 24);
        put32(34, image);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Pixels are stored blue, green, red. Id 300 gives blue 44, green 1 and a width of
                // 26.
                out[54 + y * row + x * 3] = b;
                out[54 + y * row + x * 3 + 1] = g;
                out[54 + y * row + x * 3 + 2] = 0x40;
            }
        return out;
    }
    const IBitmapResources* m_previous = nullptr;
};

} // namespace izav::test
