/*
 * Rewrites an uncompressed BMP as a 24-bit one by moving pixels between two row layouts, without
 * building an image. The source is read whole and parsed, and the new headers are derived from the
 * parsed ones. Rows then go through in blocks: GetBmpPixel turns a position into a packed colour
 * and SetBmpPixelColor stores that colour at the target's stride. The output grows in memory and
 * is written in one step at the end, so an earlier failure never touches the target.
 */
#include "editor/model/bitmap_file_utils.h"

#include <algorithm>
#include <vector>

#include "editor/model/trace_log.h"
#include "platform/image.h"

namespace {

constexpr int kRowsPerBlock = 100;

// The palette index of a pixel of 1, 4 or 8 bits: the leftmost pixel sits in
// the high bits of its byte.
unsigned PaletteIndex(const std::uint8_t* row, int column, unsigned bits) {
    // `bits` must divide 8 and not be zero. With 4 bits a byte holds 2 pixels: column 4 is in byte
    // 2 with shift 4, the high half, and column 5 is in the same byte with shift 0.
    const unsigned perByte = 8 / bits;
    const unsigned shift = 8 - bits * (1 + unsigned(column) % perByte);
    return (row[unsigned(column) / perByte] >> shift) & ((1u << bits) - 1u);
}

} // namespace

std::uint32_t GetBmpPixel(const izav::BmpLayout& source, int row, int column,
                          std::span<const std::uint8_t> block) {
    const unsigned bits = source.info.biBitCount;
    // `row` counts from the start of `block`, not of the image. A zero stride is refused because
    // it would let any row pass the size test.
    if (row < 0 || column < 0 || column >= source.width || source.stride == 0 ||
        (std::size_t(row) + 1) * source.stride > block.size())
        return 0;
    const std::uint8_t* r = block.data() + std::size_t(row) * source.stride;
    if (bits == 1 || bits == 4 || bits == 8) {
        const unsigned index = PaletteIndex(r, column, bits);
        if (index >= source.palette.size())
            return 0;
        const izav::PaletteEntry& e = source.palette[index];
        return std::uint32_t(e.red) << 16 | std::uint32_t(e.green) << 8 | e.blue;
    }
    if (bits == 24 || bits == 32) {
        // Both depths store blue, green, red in that order; the fourth byte of a 32-bit pixel is
        // ignored.
        const std::uint8_t* p = r + std::size_t(column) * (bits / 8);
        return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
    return 0;
}

void SetBmpPixelColor(const izav::BmpInfoHeader& target, int row, int column,
                      std::span<std::uint8_t> block, std::uint32_t colour) {
    // A negative width counts as 0, as the unsigned cast would otherwise give a huge stride; the
    // column test below then refuses the position.
    const std::size_t stride = izav::BmpStride(std::uint32_t(std::max(target.biWidth, 0)), 24);
    if (row < 0 || column < 0 || column >= target.biWidth ||
        (std::size_t(row) + 1) * stride > block.size())
        return;
    std::uint8_t* p = block.data() + std::size_t(row) * stride + std::size_t(column) * 3;
    p[0] = std::uint8_t(colour);
    p[1] = std::uint8_t(colour >> 8);
    p[2] = std::uint8_t(colour >> 16);
}

bool ConvertBmpBitDepth(const std::filesystem::path& source, const std::filesystem::path& target,
                        int bitCount) {
    IZAV_TRACE_FN("ConvertBmpBitDepth");
    if (bitCount != 24)
        return false;
    std::vector<std::uint8_t> bytes;
    izav::BmpLayout src;
    izav::ImageStatus st = izav::ReadFileBytes(source, bytes);
    // Each step runs only while `st` is good, so the trace shows the first failure.
    if (st)
        st = izav::ParseBmpLayout(bytes, src);
    if (st && src.info.biCompression != izav::kBiRgb)
        st = izav::ImageStatus::Fail("compressed BMP file");
    if (!st) {
        IZAV_TRACE(TRACE_ERROR, "ERROR: ConvertBmpBitDepth: " + source.string() + ": " + st.error);
        return false;
    }

    // Starting from the source's header carries over the height with its sign. Rows are copied in
    // file order, so top-down and bottom-up files need no separate handling.
    izav::BmpInfoHeader info = src.info;
    info.biSize = izav::kBmpInfoHeaderSize;
    info.biBitCount = 24;
    info.biCompression = izav::kBiRgb;
    info.biClrUsed = 0;
    info.biClrImportant = 0;
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets a stride of
    // 16.
    const std::size_t targetStride = izav::BmpStride(std::uint32_t(src.width), 24);
    info.biSizeImage = std::uint32_t(targetStride * std::size_t(src.height));
    izav::BmpFileHeader file = src.file;
    file.bfOffBits = izav::kBmpFileHeaderSize + izav::kBmpInfoHeaderSize;
    file.bfSize = file.bfOffBits + info.biSizeImage;

    std::vector<std::uint8_t> out;
    out.reserve(file.bfSize);
    izav::AppendBmpHeaders(out, file, info);
    std::vector<std::uint8_t> block;
    const bool paletted = src.info.biBitCount <= 8;
    for (int first = 0; first < src.height; first += kRowsPerBlock) {
        // The last block may be shorter: 250 rows go as 100, 100 and 50.
        const int rows = std::min(kRowsPerBlock, src.height - first);
        const std::span<const std::uint8_t> in(bytes.data() + src.pixelOffset +
                                                   std::size_t(first) * src.stride,
                                               std::size_t(rows) * src.stride);
        // Zeroing the block also sets the padding at the row ends, which the pixel loop doesn't
        // write.
        block.assign(std::size_t(rows) * targetStride, 0);
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t* row = in.data() + std::size_t(r) * src.stride;
            for (int x = 0; x < src.width; ++x) {
                // Tested here because GetBmpPixel answers 0 for such an index, which can't be told
                // from real black.
                if (paletted && PaletteIndex(row, x, src.info.biBitCount) >= src.palette.size()) {
                    IZAV_TRACE(TRACE_ERROR, "ERROR: ConvertBmpBitDepth: " + source.string() +
                                                ": palette index past the palette");
                    return false;
                }
                SetBmpPixelColor(info, r, x, block, GetBmpPixel(src, r, x, in));
            }
        }
        out.insert(out.end(), block.begin(), block.end());
    }
    if (st = izav::WriteFileBytes(target, out); !st) {
        IZAV_TRACE(TRACE_ERROR, "ERROR: ConvertBmpBitDepth: " + target.string() + ": " + st.error);
        return false;
    }
    return true;
}
