/*
 * Builds picture files in memory from packed integer pixels given top-down, and moves byte blocks
 * to and from disk. The BMP path computes its own rows, offsets and header fields, so a caller can
 * override fields one by one, while PNG and JPEG go through a shared image and the project's
 * encoders. Failures to allocate, encode or write throw, which ends a test at its setup.
 */
#include "support/image_fixtures.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace izav::test {
namespace {

void Put16(std::vector<std::uint8_t>& o, std::uint32_t v) {
    o.push_back(std::uint8_t(v));
    o.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& o, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        o.push_back(std::uint8_t(v >> (8 * i)));
}

} // namespace

// Each value is cut to a byte, so the first one wraps: entry 16 gives 259, stored as 3 like entry
// 0, and the other two values keep the entries apart.
std::vector<PaletteEntry> TestPalette(int count) {
    std::vector<PaletteEntry> p;
    for (int i = 0; i < count; ++i)
        p.push_back({std::uint8_t(i * 16 + 3), std::uint8_t(255 - i * 7), std::uint8_t(i * 11), 0});
    return p;
}

std::vector<std::uint8_t> MakeBmp(int width, int height, int bits,
                                  const std::vector<std::uint32_t>& pixels,
                                  const std::vector<PaletteEntry>& palette, const BmpOptions& opt) {
    // Rows are padded to whole 32-bit units: 7 pixels of 4 bits are 28 bits, (28 + 31) / 32 = 1
    // unit, so 4 bytes.
    const std::size_t stride = ((std::size_t(width) * bits + 31) / 32) * 4;
    std::vector<std::uint8_t> rows(stride * std::size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        // BMP rows run bottom-up unless the stored height is negative, so with height 3 the first
        // row given lands in file row 2.
        const int fileRow = opt.topDown ? y : height - 1 - y;
        std::uint8_t* r = rows.data() + std::size_t(fileRow) * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = pixels.at(std::size_t(y) * width + x);
            if (bits <= 8) {
                const int perByte = 8 / bits;
                // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x =
                // 1 by 0. The value is not masked, so an index must fit in `bits` or it spills
                // into its neighbour.
                const int shift = 8 - bits * (1 + x % perByte);
                r[x / perByte] |= std::uint8_t(v << shift);
            } else {
                std::uint8_t* p = r + std::size_t(x) * (bits / 8);
                p[0] = std::uint8_t(v);
                p[1] = std::uint8_t(v >> 8);
                if (bits >= 24)
                    p[2] = std::uint8_t(v >> 16);
                if (bits == 32)
                    p[3] = std::uint8_t(v >> 24);
            }
        }
    }
    // Masks add to the offset only after a 40-byte header; a longer one counts them in its own
    // size. Three masks and 16 colours give 14 + 40 + 12 + 64 = 130.
    const std::uint32_t masksAfter = opt.headerSize == 40 ? std::uint32_t(opt.masks.size()) * 4 : 0;
    const std::uint32_t offBits =
        opt.offBits.value_or(14 + opt.headerSize + masksAfter + std::uint32_t(palette.size()) * 4);
    std::vector<std::uint8_t> o;
    o.push_back('B');
    o.push_back('M');
    Put32(o, std::uint32_t(offBits + rows.size()));
    Put32(o, 0);
    Put32(o, offBits);
    Put32(o, opt.headerSize);
    Put32(o, std::uint32_t(opt.width.value_or(width)));
    // An override replaces the sign too; the rows stay laid out by the real height and `topDown`.
    Put32(o, std::uint32_t(opt.height.value_or(opt.topDown ? -height : height)));
    Put16(o, opt.planes);
    Put16(o, std::uint32_t(bits));
    Put32(o, opt.compression);
    Put32(o, opt.sizeImage == 0xFFFFFFFF ? std::uint32_t(rows.size()) : opt.sizeImage);
    Put32(o, 2835);
    Put32(o, 2835);
    Put32(o, opt.clrUsed.value_or(std::uint32_t(palette.size())));
    Put32(o, 0);
    if (opt.headerSize > 40)
        for (std::uint32_t m : opt.masks)
            Put32(o, m);
    // The cap keeps an overridden, huge header size from filling memory.
    while (o.size() < 14 + std::min<std::uint32_t>(opt.headerSize, 4096))
        o.push_back(0); // V4/V5 fields: colour space and the rest, all zero
    if (opt.headerSize == 40)
        for (std::uint32_t m : opt.masks)
            Put32(o, m);
    for (const PaletteEntry& e : palette)
        o.insert(o.end(), {e.blue, e.green, e.red, 0});
    // An offset smaller than what is already written cuts nothing off: the pixels simply follow.
    while (o.size() < offBits && o.size() < 4096) // a hostile offset is not padded to
        o.push_back(0);
    o.insert(o.end(), rows.begin(), rows.end());
    return o;
}

Image MakeRgbaImage(int width, int height, const std::vector<std::uint32_t>& pixels, bool alpha) {
    Image img;
    if (!img.Allocate(width, height, alpha ? 32 : 24))
        throw std::runtime_error("bad test image");
    img.SetAlphaUsed(alpha);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = pixels.at(std::size_t(y) * width + x);
            std::uint8_t* p = img.Row(y) + std::size_t(x) * img.GetBytesPerPixel();
            // The image holds red first, the reverse of the BMP byte order; without alpha the top
            // byte of the pixel is dropped.
            p[0] = std::uint8_t(v >> 16);
            p[1] = std::uint8_t(v >> 8);
            p[2] = std::uint8_t(v);
            if (alpha)
                p[3] = std::uint8_t(v >> 24);
        }
    return img;
}

std::vector<std::uint8_t> MakePng(int width, int height, const std::vector<std::uint32_t>& pixels,
                                  bool alpha) {
    std::vector<std::uint8_t> out;
    if (!EncodePng(MakeRgbaImage(width, height, pixels, alpha), out))
        throw std::runtime_error("cannot encode test PNG");
    return out;
}

std::vector<std::uint8_t> MakeJpeg(int width, int height, const std::vector<std::uint32_t>& pixels,
                                   int quality) {
    std::vector<std::uint8_t> out;
    if (!EncodeJpeg(MakeRgbaImage(width, height, pixels, false), quality, out))
        throw std::runtime_error("cannot encode test JPEG");
    return out;
}

void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open also leaves the stream failed, so this one check covers opening and writing.
    if (!f)
        throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    // A file that cannot be opened reads as empty, without an error.
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::vector<std::filesystem::path> WriteGalleryPictures(const std::filesystem::path& folder,
                                                        int count, int side) {
    std::filesystem::create_directories(folder);
    std::vector<std::filesystem::path> files;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side);
    // The picture's number sits above the blue byte: picture 2 at x = 1, y = 1 is 0xff00020a. From
    // 256 on it carries into red, so pictures stay distinct up to 65536.
    for (int p = 0; p < count; ++p) {
        // Distinct pictures: nothing can be shared between them.
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                pixels[static_cast<std::size_t>(y) * side + x] =
                    0xff000000u | (static_cast<std::uint32_t>(p) << 8) |
                    static_cast<std::uint32_t>((x * 7 + y * 3) & 0xff);
        files.push_back(folder / ("bmp" + std::to_string(p) + ".png"));
        WriteBytes(files.back(), MakePng(side, side, pixels, false));
    }
    return files;
}

} // namespace izav::test
