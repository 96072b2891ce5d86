// Small image files built in memory for the image and bitmap-store tests.
// The BMP builder writes the file layout byte by byte (independent of the
// project's encoder) and can damage any header field on request.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/image.h"

namespace izav::test {

struct BmpOptions {
    std::uint32_t headerSize = 40;             // 40, 108 or 124 are written properly
    bool topDown = false;                      // negative height
    std::optional<std::uint32_t> clrUsed;      // default: the palette's size
    std::optional<std::uint32_t> offBits;      // default: right after the palette
    std::optional<std::int32_t> width, height; // default: the real ones
    std::uint32_t compression = 0;
    std::uint16_t planes = 1;
    std::uint32_t sizeImage = 0xFFFFFFFF; // default: stride x rows
    // Bit-field masks (red, green, blue[, alpha]): inside a longer header, or
    // after a 40-byte one.
    std::vector<std::uint32_t> masks;
};

// A BMP file of `width` x `height` pixels given top-down, row by row: palette
// indexes for 1, 4 and 8 bits, 0xRRGGBB for 24 bits and 0xAARRGGBB for 32.
std::vector<std::uint8_t> MakeBmp(int width, int height, int bits,
                                  const std::vector<std::uint32_t>& pixels,
                                  const std::vector<PaletteEntry>& palette = {},
                                  const BmpOptions& options = {});

// PNG and JPEG files through the project's encoders; pixels 0xAARRGGBB.
std::vector<std::uint8_t> MakePng(int width, int height, const std::vector<std::uint32_t>& pixels,
                                  bool alpha);
std::vector<std::uint8_t> MakeJpeg(int width, int height, const std::vector<std::uint32_t>& pixels,
                                   int quality = 90);

// An image of the same layout as MakePng's input, 0xAARRGGBB.
Image MakeRgbaImage(int width, int height, const std::vector<std::uint32_t>& pixels, bool alpha);

void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
// `count` distinct opaque PNG pictures of `side` x `side` in `folder`, named
// as the gallery names its files ("bmp0.png", "bmp1.png", ...); their paths.
std::vector<std::filesystem::path> WriteGalleryPictures(const std::filesystem::path& folder,
                                                        int count, int side);
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);

// 16 distinct grey-blue colours.
std::vector<PaletteEntry> TestPalette(int count);

} // namespace izav::test
