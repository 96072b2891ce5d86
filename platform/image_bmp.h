// The BMP file layout (file header, information header, palette, rows) for
// code that works on BMP files directly. DecodeBmp and EncodeBmp (image.h)
// are built on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/image.h"

namespace izav {

inline constexpr std::uint32_t kBmpFileHeaderSize = 14;
inline constexpr std::uint32_t kBmpInfoHeaderSize = 40;
inline constexpr std::uint32_t kBiRgb = 0;
inline constexpr std::uint32_t kBiRle8 = 1;
inline constexpr std::uint32_t kBiRle4 = 2;
inline constexpr std::uint32_t kBiBitFields = 3;

struct BmpFileHeader {
    std::uint16_t bfType = 0x4D42; // "BM"
    std::uint32_t bfSize = 0;
    std::uint16_t bfReserved1 = 0;
    std::uint16_t bfReserved2 = 0;
    std::uint32_t bfOffBits = 0;
};

// The 40-byte information header; longer headers of a source file are read
// into it and their extra fields dropped.
struct BmpInfoHeader {
    std::uint32_t biSize = kBmpInfoHeaderSize;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = kBiRgb;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

// A BMP file whose headers have been checked against the file: every offset
// and size below lies inside the data it was parsed from.
struct BmpLayout {
    BmpFileHeader file;
    BmpInfoHeader info;
    std::vector<PaletteEntry> palette; // bit counts 1, 4 and 8 only
    std::uint32_t masks[4] = {};       // red, green, blue, alpha (bit fields)
    int width = 0;
    int height = 0; // rows, always positive
    bool topDown = false;
    std::size_t stride = 0;      // bytes per row in the file, from width and bit count
    std::size_t pixelOffset = 0; // first byte of the first row
};

// Checks the headers of `data` (see DecodeBmp for what is accepted) and fills
// `out`. The rows' palette indexes are not checked here.
ImageStatus ParseBmpLayout(std::span<const std::uint8_t> data, BmpLayout& out);

// Appends the 14-byte file header and the 40-byte information header in file byte order.
void AppendBmpHeaders(std::vector<std::uint8_t>& out, const BmpFileHeader& file,
                      const BmpInfoHeader& info);

// Bytes in a row of `width` pixels of `bitCount` bits, padded to 4 bytes.
inline std::size_t BmpStride(std::uint32_t width, std::uint32_t bitCount) {
    return ((std::uint64_t(width) * bitCount + 31) / 32) * 4;
}

} // namespace izav
