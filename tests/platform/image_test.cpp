/*
 * Checks the BMP, PNG and JPEG decoders and encoders against small files built in memory, so what
 * each pixel must be is known beforehand. Accepted forms are decoded and compared pixel by pixel,
 * and for BMP also encoded and read again. Malformed files must give a false status and an empty
 * image. Fixed-seed mutations of good files then look for inputs that break either outcome. The
 * tests share no state beyond a volatile sink that keeps pixel reads alive, and those that touch
 * the disk each get their own temporary folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <climits>
#include <cstring>

#include "platform/image.h"
#include "platform/image_bmp.h"
#include "support/case_names.h"
#include "support/image_fixtures.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

// Keeps a computed value alive so the reads are not optimised away.
static volatile std::uint32_t g_sink;
static void KeepValue(std::uint32_t v) {
    // A store to a volatile counts as observable behaviour, so the compiler has to work out v and
    // everything it was summed from.
    g_sink = v;
}
using izav::Image;
using izav::ImageStatus;
using izav::PaletteEntry;
using izav::test::BmpOptions;
using izav::test::MakeBmp;

namespace {

// A non-zero modulo gives palette indices below it: for 16 they run 1, 8, 15, 6. Zero gives
// colours in steps of 0x102030, which pass 24 bits from the sixteenth pixel on (0x1020300), so
// compare them through a mask as ExpectedRgb does.
std::vector<std::uint32_t> Pattern(int w, int h, std::uint32_t modulo) {
    std::vector<std::uint32_t> px;
    for (int i = 0; i < w * h; ++i)
        px.push_back(modulo ? std::uint32_t(i * 7 + 1) % modulo : 0x102030u * std::uint32_t(i + 1));
    return px;
}

// Up to 8 bits v is an index and must be below pal.size(), since the lookup is unchecked. Above
// that v is the colour itself and its top byte is dropped.
std::uint32_t ExpectedRgb(int bits, std::uint32_t v, const std::vector<PaletteEntry>& pal) {
    if (bits <= 8)
        return std::uint32_t(pal[v].red) << 16 | std::uint32_t(pal[v].green) << 8 | pal[v].blue;
    return v & 0xFFFFFF;
}

// ---- BMP decoding of the accepted forms -----------------------------------

struct BmpForm {
    int bits;
    int width, height;
    bool topDown;
    // Size of the info header in bytes, without the 14-byte file header before it.
    std::uint32_t headerSize;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BmpForm. A top-down 4-bit form reads "4bit_5x4_topdown_40".
void PrintTo(const BmpForm& c, std::ostream* os) {
    *os << c.bits << "bit_" << c.width << "x" << c.height << (c.topDown ? "_topdown_" : "_")
        << c.headerSize;
}

// The plain TESTs further down use the same suite name but do not derive from this class, so
// GetParam() is not available in them. The parameterised runs are listed under the prefix Forms/.
class BmpDecode : public ::testing::TestWithParam<BmpForm> {};

TEST_P(BmpDecode, GivesEveryPixelAndKeepsTheDepth) {
    const BmpForm f = GetParam();
    // A full palette of 1 << bits entries makes every index the depth can hold valid. At 24 and 32
    // bits there is none, and the zero modulo below makes Pattern give colours instead.
    const auto pal =
        f.bits <= 8 ? izav::test::TestPalette(1 << f.bits) : std::vector<PaletteEntry>{};
    const auto px = Pattern(f.width, f.height, f.bits <= 8 ? (1u << f.bits) : 0);
    BmpOptions opt;
    opt.topDown = f.topDown;
    opt.headerSize = f.headerSize;
    const auto bytes = MakeBmp(f.width, f.height, f.bits, px, pal, opt);

    Image img;
    // The streamed message is evaluated only when the assertion fails, so the second decode, done
    // to get the error text, costs nothing on success.
    ASSERT_TRUE(izav::DecodeBmp(bytes, img)) << izav::DecodeBmp(bytes, img).error;
    EXPECT_EQ(img.GetWidth(), f.width);
    EXPECT_EQ(img.GetHeight(), f.height);
    EXPECT_EQ(img.GetBitCount(), f.bits);
    EXPECT_EQ(img.m_sourceBitCount, f.bits);
    EXPECT_FALSE(img.HasAlpha());
    // px is in reading order from the top-left pixel for both row orders, so a decoder that
    // ignored topDown would show up as swapped rows.
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            ASSERT_EQ(img.GetPixelRgb(x, y), ExpectedRgb(f.bits, px[y * f.width + x], pal))
                << x << "," << y;

    // Written back and read again: the same picture, with a 40-byte header.
    std::vector<std::uint8_t> again;
    ASSERT_TRUE(izav::EncodeBmp(img, again));
    izav::BmpLayout layout;
    ASSERT_TRUE(izav::ParseBmpLayout(again, layout));
    EXPECT_EQ(layout.info.biSize, 40u);
    // Top-down input and the 108 and 124 byte headers are not carried over: the encoder writes the
    // rows bottom-up under the plain header, whatever the source had.
    EXPECT_FALSE(layout.topDown);
    Image back;
    ASSERT_TRUE(izav::DecodeBmp(again, back));
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            ASSERT_EQ(back.GetPixelRgb(x, y), img.GetPixelRgb(x, y));
}

// Row lengths matter here. Nine 1-bit pixels spill one bit into a second byte, and 77 need 10
// bytes padded to 12. For 4 bits, 64 pixels fill exactly 32 bytes while 71 end on half a byte.
INSTANTIATE_TEST_SUITE_P(
    Forms, BmpDecode,
    ::testing::Values(BmpForm{1, 9, 3, false, 40}, BmpForm{4, 3, 2, false, 40},
                      BmpForm{4, 5, 4, true, 40}, BmpForm{8, 7, 5, false, 40},
                      BmpForm{24, 2, 2, false, 40}, BmpForm{24, 5, 3, true, 40},
                      BmpForm{32, 3, 3, false, 40}, BmpForm{24, 4, 2, false, 108},
                      BmpForm{8, 4, 2, false, 124}, BmpForm{24, 3, 3, true, 124},
                      // Rows long enough for the sixteen-byte steps, with tails.
                      BmpForm{1, 77, 3, false, 40}, BmpForm{4, 71, 3, true, 40},
                      BmpForm{4, 64, 2, false, 40}, BmpForm{8, 37, 3, false, 40},
                      BmpForm{24, 23, 3, false, 40}, BmpForm{24, 16, 2, true, 40},
                      BmpForm{32, 19, 2, false, 40}),
    izav::test::CaseName);

TEST(BmpDecode, EveryRowWidthReadsAndWritesTheBytesOfAnIndependentFile) {
    // Widths around every step size of the row loops, at every bit count:
    // the file the test builder lays out byte by byte decodes, and encodes
    // back to the same pixel bytes.
    for (int bits : {1, 4, 8, 24, 32}) {
        const auto pal =
            bits <= 8 ? izav::test::TestPalette(1 << bits) : std::vector<PaletteEntry>{};
        // Widths 1 to 99 at five depths make 495 pictures. Two rows each are enough to show a
        // wrong row stride, because the second row would then start at the wrong byte.
        for (int w = 1; w < 100; ++w) {
            const auto px = Pattern(w, 2, bits <= 8 ? (1u << bits) : 0);
            const auto file = MakeBmp(w, 2, bits, px, pal);
            Image img;
            ASSERT_TRUE(izav::DecodeBmp(file, img)) << bits << " bits, width " << w;
            std::vector<std::uint8_t> again;
            ASSERT_TRUE(izav::EncodeBmp(img, again));
            izav::BmpLayout a, b;
            ASSERT_TRUE(izav::ParseBmpLayout(file, a));
            ASSERT_TRUE(izav::ParseBmpLayout(again, b));
            // Each file is cut at its own pixel offset, so the headers may differ. The rest is
            // compared to the end, so the padding after each row has to match as well.
            ASSERT_EQ(std::vector<std::uint8_t>(file.begin() + a.pixelOffset, file.end()),
                      std::vector<std::uint8_t>(again.begin() + b.pixelOffset, again.end()))
                << bits << " bits, width " << w;
        }
    }
}

TEST(BmpDecode, FourBitPixelTwoIsTheHighNibbleOfByteOne) {
    // Width 3: a row of 2 pixel bytes padded to 4. Pixel 2 = high half of byte 1.
    const auto pal = izav::test::TestPalette(16);
    const auto bytes = MakeBmp(3, 1, 4, {1, 2, 9}, pal);
    // 14 bytes of file header, 40 of info header, 16 palette entries of 4 bytes and one padded
    // row: 122 in all.
    ASSERT_EQ(bytes.size(), 14u + 40 + 64 + 4);
    // Pixels 1 and 2 pack into 0x12. The 9 goes into the high half of the next byte and the unused
    // low half stays 0, hence 0x90.
    EXPECT_EQ(bytes[14 + 40 + 64 + 1], 0x90);
    Image img;
    ASSERT_TRUE(izav::DecodeBmp(bytes, img));
    EXPECT_EQ(img.GetPixelRgb(2, 0), ExpectedRgb(4, 9, pal));
}

// The fourth mask covers alpha, so 0x80112233 splits into alpha 0x80 and colour 0x112233. With a
// 124-byte header the masks are fields of the header itself.
TEST(BmpDecode, BitFieldsWithAlphaMaskOfAVersion5Header) {
    BmpOptions opt;
    opt.headerSize = 124;
    opt.compression = izav::kBiBitFields;
    opt.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    const auto bytes = MakeBmp(2, 1, 32, {0x80112233, 0xFF445566}, {}, opt);
    Image img;
    ASSERT_TRUE(izav::DecodeBmp(bytes, img)) << izav::DecodeBmp(bytes, img).error;
    EXPECT_TRUE(img.HasAlpha());
    EXPECT_EQ(img.GetPixelRgb(0, 0), 0x112233u);
    EXPECT_EQ(img.GetPixelAlpha(0, 0), 0x80);
    EXPECT_EQ(img.GetPixelAlpha(1, 0), 0xFF);
}

// After a 40-byte header the masks are stored separately, between header and pixels. Red is taken
// from the low byte, so 0x00112233 gives red 0x33, green 0x22, blue 0x11. With three masks and
// none for alpha the image must report no alpha.
TEST(BmpDecode, BitFieldsAfterA40ByteHeader) {
    BmpOptions opt;
    opt.compression = izav::kBiBitFields;
    opt.masks = {0x000000FF, 0x0000FF00, 0x00FF0000}; // red in the low byte
    const auto bytes = MakeBmp(1, 1, 32, {0x00112233}, {}, opt);
    Image img;
    ASSERT_TRUE(izav::DecodeBmp(bytes, img)) << izav::DecodeBmp(bytes, img).error;
    EXPECT_EQ(img.GetPixelRgb(0, 0), 0x332211u);
    EXPECT_FALSE(img.HasAlpha());
}

// A count of zero stands for the full 256 entries of an 8-bit file, but the pixels start at 14 +
// 40 + 16 = 70. The decoder has to stop at the 4 entries that fit before them, or it would read
// pixel bytes as colours.
TEST(BmpDecode, ShortPaletteWithCountZeroIsTakenUpToThePixels) {
    const auto pal = izav::test::TestPalette(4);
    const auto bytes = MakeBmp(2, 1, 8, {3, 1}, pal, [] {
        BmpOptions o;
        o.clrUsed = 0; // says 256 entries; 4 are stored before the pixels
        return o;
    }());
    Image img;
    ASSERT_TRUE(izav::DecodeBmp(bytes, img)) << izav::DecodeBmp(bytes, img).error;
    EXPECT_EQ(img.Palette().size(), 4u);
    EXPECT_EQ(img.GetPixelRgb(0, 0), ExpectedRgb(8, 3, pal));
}

TEST(BmpEncode, IndexedFileHasItsPaletteSizeAsColoursUsed) {
    // The layout the translator writes: 16 entries, 4 bits, offset 118.
    Image img;
    ASSERT_TRUE(img.Allocate(5, 2, 4));
    img.Palette() = izav::test::TestPalette(16);
    // Row() is indexed by pixel even at 4 bits, so [4] is the fifth and last pixel of the row. 15
    // is the highest index the palette allows.
    img.Row(0)[4] = 15;
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(izav::EncodeBmp(img, out));
    izav::BmpLayout l;
    ASSERT_TRUE(izav::ParseBmpLayout(out, l));
    EXPECT_EQ(l.file.bfOffBits, 118u);
    EXPECT_EQ(l.info.biClrUsed, 16u);
    EXPECT_EQ(l.info.biClrImportant, 16u);
    // Five 4-bit pixels take 3 bytes, padded to 4, times two rows.
    EXPECT_EQ(l.info.biSizeImage, 8u);
    EXPECT_EQ(l.file.bfSize, 118u + 8);
    EXPECT_EQ(out.size(), 126u);
}

TEST(BmpEncode, TwoHundredFiftySixColoursStartAt1078) {
    Image img;
    ASSERT_TRUE(img.Allocate(3, 2, 8));
    img.Palette() = izav::test::TestPalette(16);
    // The 240 added entries are value-initialised. What counts is the size, as 14 + 40 + 256 * 4
    // puts the pixels at 1078.
    img.Palette().resize(256);
    img.Row(1)[2] = 7;
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(izav::EncodeBmp(img, out));
    ASSERT_EQ(out.size(), 1078u + 2 * 4);
    // Read straight from the bytes, not through ParseBmpLayout, so an error shared by writer and
    // parser cannot hide. Offset 10 is the pixel offset, and 46 is 14 + 32, the colours-used
    // field. Both are little-endian, and only their low two bytes are looked at.
    EXPECT_EQ(out[10] | out[11] << 8, 1078);
    EXPECT_EQ(out[46] | out[47] << 8, 256); // colours used
    EXPECT_EQ(out[1078 + 2], 7);            // bottom row first
}

// Index 5 fits in 8 bits but the palette has only entries 0 and 1. The encoder must refuse it and
// hand back no partly written file.
TEST(BmpEncode, RefusesAnIndexPastThePalette) {
    Image img;
    ASSERT_TRUE(img.Allocate(2, 1, 8));
    img.Palette() = izav::test::TestPalette(2);
    img.Row(0)[1] = 5;
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(izav::EncodeBmp(img, out));
    EXPECT_TRUE(out.empty());
}

// A bad index anywhere in a long row, for palettes of a power of two and not.
struct PastPalette {
    int bits;
    int paletteSize;
    // Column of the bad pixel, below the row width of 45 used by the test.
    int at;
    std::uint32_t index;
};
class BmpIndexPastThePalette : public ::testing::TestWithParam<PastPalette> {};

TEST_P(BmpIndexPastThePalette, IsRefusedByTheEncoderAndTheDecoder) {
    const PastPalette c = GetParam();
    constexpr int kWidth = 45;
    const auto pal = izav::test::TestPalette(c.paletteSize);
    std::vector<std::uint32_t> px(kWidth * 2, 0);
    // Puts the bad index in the second row, which is row 1 of the image filled by hand below. All
    // the other pixels use index 0, valid even in a palette of one entry.
    px[std::size_t(kWidth + c.at)] = c.index;
    Image decoded;
    const izav::ImageStatus st = izav::DecodeBmp(MakeBmp(kWidth, 2, c.bits, px, pal, {}), decoded);
    EXPECT_FALSE(st);
    // The reason has to name the offending index, which shows that the palette check refused the
    // file and not some other check.
    EXPECT_NE(st.error.find("palette index " + std::to_string(c.index)), std::string::npos)
        << st.error;

    Image img;
    ASSERT_TRUE(img.Allocate(kWidth, 2, c.bits));
    img.Palette() = pal;
    img.Row(1)[c.at] = std::uint8_t(c.index);
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(izav::EncodeBmp(img, out));
    EXPECT_TRUE(out.empty());
}
// With 8 entries a bad index always has a bit that no valid one has. With 5 it need not: 7 fits in
// the three bits that the valid 4 already needs, so looking at bits alone would miss it. In the
// 8-bit rows, columns 33 and 44 lie in the 13 bytes left after two blocks of sixteen.
INSTANTIATE_TEST_SUITE_P(Rows, BmpIndexPastThePalette,
                         ::testing::Values(PastPalette{8, 4, 33, 4}, PastPalette{8, 3, 44, 200},
                                           PastPalette{4, 5, 17, 7}, PastPalette{4, 8, 40, 15},
                                           PastPalette{1, 1, 20, 1}),
                         izav::test::CaseName);

// ---- BMP files that must be refused ---------------------------------------

struct BadBmp {
    // Also becomes the last part of the test name, so it may hold only letters, digits and
    // underscores and must be unique in the list.
    const char* name;
    std::vector<std::uint8_t> bytes;
};
void PrintTo(const BadBmp& c, std::ostream* os) {
    *os << c.name;
}

// Two rows of 6 bytes padded to 8 after 54 bytes of headers: 70 bytes.
std::vector<std::uint8_t> Good24() {
    return MakeBmp(2, 2, 24, {1, 2, 3, 4});
}
// Applies edit to the options before the file is built, so a case differs from a good file only in
// what it sets. The pixels use indices 0 and 1 only, which are valid at every depth.
template <class Edit> std::vector<std::uint8_t> With(Edit edit, int bits = 24) {
    BmpOptions opt;
    edit(opt);
    const auto pal = bits <= 8 ? izav::test::TestPalette(1 << bits) : std::vector<PaletteEntry>{};
    return MakeBmp(2, 2, bits, {0, 1, 1, 0}, pal, opt);
}
// Works on its own copy. An n above the size would append zeros instead of cutting.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> b, std::size_t n) {
    b.resize(n);
    return b;
}

std::vector<BadBmp> BadBmps() {
    std::vector<BadBmp> v;
    v.push_back({"empty", {}});
    v.push_back({"only_signature", {'B', 'M'}});
    // 70 is the full length of this file, so nothing is lost and the changed first byte is the
    // only thing wrong with it.
    v.push_back({"not_bm", Cut(MakeBmp(2, 2, 24, {1, 2, 3, 4}), 70)});
    v.back().bytes[0] = 'X';
    v.push_back({"header_truncated", Cut(Good24(), 30)});
    // The missing byte is padding of the last stored row, not colour. A file short of even that is
    // refused.
    v.push_back({"pixels_truncated", Cut(Good24(), Good24().size() - 1)});
    v.push_back({"huge_offbits", With([](BmpOptions& o) { o.offBits = 0x7FFFFFF0; })});
    v.push_back({"offbits_inside_header", With([](BmpOptions& o) { o.offBits = 20; })});
    // Offset 58 leaves room for a single palette entry, while the pixels also use index 1.
    v.push_back(
        {"offbits_inside_palette", With([](BmpOptions& o) { o.offBits = 14 + 40 + 4; }, 8)});
    v.push_back({"width_zero", With([](BmpOptions& o) { o.width = 0; })});
    v.push_back({"width_negative", With([](BmpOptions& o) { o.width = -2; })});
    v.push_back({"height_zero", With([](BmpOptions& o) { o.height = 0; })});
    // The one negative height whose magnitude does not fit in an int, so negating it as an int
    // would overflow.
    v.push_back({"height_int_min", With([](BmpOptions& o) { o.height = INT_MIN; })});
    v.push_back({"huge_dimensions", With([](BmpOptions& o) {
                     o.width = 100000;
                     o.height = 100000;
                 })});
    v.push_back({"width_past_cap", With([](BmpOptions& o) {
                     o.width = 8193;
                     o.height = 1;
                 })});
    // A negative height marks top-down rows, so this asks for 8193 of them. The limit has to apply
    // to the magnitude, not to the signed value.
    v.push_back({"rows_past_cap", With([](BmpOptions& o) {
                     o.width = 1;
                     o.height = -8193;
                 })});
    v.push_back({"planes_two", With([](BmpOptions& o) { o.planes = 2; })});
    v.push_back({"rle8", With([](BmpOptions& o) { o.compression = izav::kBiRle8; }, 8)});
    v.push_back({"rle4", With([](BmpOptions& o) { o.compression = izav::kBiRle4; }, 4)});
    // Bit fields are defined for 16 and 32 bits per pixel only.
    v.push_back({"bitfields_24", With([](BmpOptions& o) { o.compression = izav::kBiBitFields; })});
    v.push_back({"bitfields_zero_masks", With(
                                             [](BmpOptions& o) {
                                                 o.compression = izav::kBiBitFields;
                                                 o.masks = {0, 0, 0};
                                             },
                                             32)});
    v.push_back({"jpeg_compression", With([](BmpOptions& o) { o.compression = 4; })});
    v.push_back({"palette_count_17_for_4_bits", With([](BmpOptions& o) { o.clrUsed = 17; }, 4)});
    // Four bytes for each of 0xFFFFFFFF entries wraps to 0xFFFFFFFC in 32 bits, so the count has
    // to be checked before it is multiplied.
    v.push_back({"palette_count_huge", With([](BmpOptions& o) { o.clrUsed = 0xFFFFFFFF; }, 8)});
    v.push_back({"header_size_12", With([](BmpOptions& o) { o.headerSize = 12; })});
    v.push_back({"header_size_64", With([](BmpOptions& o) { o.headerSize = 64; })});
    // Taken as a signed 32-bit number this is -16, which would pass a check for an upper bound
    // alone.
    v.push_back({"header_size_huge", With([](BmpOptions& o) { o.headerSize = 0xFFFFFFF0; })});
    {
        // A palette of 2 entries while the pixels use index 3.
        const auto pal = izav::test::TestPalette(2);
        v.push_back({"index_past_palette", MakeBmp(2, 1, 8, {0, 3}, pal)});
    }
    {
        auto b = MakeBmp(2, 2, 16, {0, 0, 0, 0});
        v.push_back({"bits_16", b});
        auto c = Good24();
        // Byte 28 is 14 + 14, the low byte of the bit count. It held 24.
        c[28] = 7; // bit count 7
        v.push_back({"bits_7", c});
    }
    return v;
}

class BmpRefusal : public ::testing::TestWithParam<BadBmp> {};

// The image starts out holding a pixel, so the last check shows that a failed decode clears
// earlier content and does not merely leave a new image untouched.
TEST_P(BmpRefusal, FailsCleanlyWithAReason) {
    Image img;
    ASSERT_TRUE(img.Allocate(1, 1, 24)); // a failed decode leaves it empty
    const ImageStatus st = izav::DecodeBmp(GetParam().bytes, img);
    EXPECT_FALSE(st);
    EXPECT_FALSE(st.error.empty());
    EXPECT_TRUE(img.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Hostile, BmpRefusal, ::testing::ValuesIn(BadBmps()),
                         [](const auto& info) { return std::string(info.param.name); });

// The list above asks only for some reason. Here the text must tell the user that the compression
// is the cause.
TEST(BmpRefusal, RunLengthIsNamedInTheReason) {
    Image img;
    const ImageStatus st =
        izav::DecodeBmp(With([](BmpOptions& o) { o.compression = izav::kBiRle8; }, 8), img);
    EXPECT_NE(st.error.find("run-length"), std::string::npos);
}

// ---- PNG ------------------------------------------------------------------

TEST(Png, AlphaIsKept) {
    // The first pixel is fully transparent red: its colour has to survive although nothing of it
    // is visible, so the decoder may neither clear nor premultiply it.
    const std::vector<std::uint32_t> px = {0x00FF0000, 0x8000FF00, 0xFF0000FF, 0x40102030};
    Image img;
    ASSERT_TRUE(izav::DecodePng(izav::test::MakePng(2, 2, px, true), img));
    EXPECT_TRUE(img.HasAlpha());
    EXPECT_EQ(img.m_sourceBitCount, 32);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(img.GetPixelRgb(i % 2, i / 2), px[i] & 0xFFFFFF);
        EXPECT_EQ(img.GetPixelAlpha(i % 2, i / 2), px[i] >> 24);
    }
}

TEST(Png, OpaqueImageHasNoAlpha) {
    Image img;
    ASSERT_TRUE(izav::DecodePng(izav::test::MakePng(3, 1, {1, 2, 3}, false), img));
    EXPECT_FALSE(img.HasAlpha());
    EXPECT_EQ(img.m_sourceBitCount, 24);
    EXPECT_EQ(img.GetPixelRgb(2, 0), 3u);
}

// Takes the two ends of the blend: alpha 0 shows only the white behind it, and alpha 0xFF leaves
// black as it was.
TEST(Png, CompositeOverWhite) {
    Image img = izav::test::MakeRgbaImage(2, 1, {0x00000000, 0xFF000000}, true);
    const Image flat = img.CompositeOverWhite();
    EXPECT_EQ(flat.GetPixelRgb(0, 0), 0xFFFFFFu);
    EXPECT_EQ(flat.GetPixelRgb(1, 0), 0x000000u);
}

// Sets the width in a PNG's IHDR and fixes its CRC.
std::vector<std::uint8_t> WithPngSize(std::vector<std::uint8_t> b, std::uint32_t w,
                                      std::uint32_t h) {
    // Width sits at byte 16, after the 8-byte signature and the length and type of the first
    // chunk, with height right after it. Both are big-endian: 100000 becomes 00 01 86 A0.
    for (int i = 0; i < 4; ++i) {
        b[16 + i] = std::uint8_t(w >> (24 - 8 * i));
        b[20 + i] = std::uint8_t(h >> (24 - 8 * i));
    }
    // The CRC covers the 4 type bytes and 13 data bytes from offset 12 and is stored at 29.
    // Without a fresh one the file would be refused for its checksum and the size would never be
    // tested.
    const uLong crc = crc32(0, b.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        b[29 + i] = std::uint8_t(crc >> (24 - 8 * i));
    return b;
}

TEST(Png, HostileFilesFailCleanly) {
    const auto good = izav::test::MakePng(16, 16, Pattern(16, 16, 0), true);
    std::vector<std::vector<std::uint8_t>> bad;
    // 8 leaves just the signature and 20 ends between width and height. Dropping 13 bytes removes
    // the 12-byte end chunk and the last CRC byte of the chunk before it.
    for (std::size_t n : {std::size_t(0), std::size_t(8), std::size_t(20), std::size_t(40),
                          good.size() / 2, good.size() - 13})
        bad.push_back(Cut(good, n));
    auto crc = good;
    crc[30] ^= 0xFF; // IHDR CRC
    bad.push_back(crc);
    bad.push_back(WithPngSize(good, 100000, 100000));
    bad.push_back(WithPngSize(good, 8193, 1));
    bad.push_back(WithPngSize(good, 4096, 4096)); // claims more rows than its data holds
    for (std::size_t i = 0; i < bad.size(); ++i) {
        Image img;
        const ImageStatus st = izav::DecodePng(bad[i], img);
        EXPECT_FALSE(st) << "case " << i;
        EXPECT_FALSE(st.error.empty()) << "case " << i;
        EXPECT_TRUE(img.IsEmpty());
    }
}

// ---- JPEG -----------------------------------------------------------------

TEST(Jpeg, DecodesCloseToTheSource) {
    std::vector<std::uint32_t> px(64, 0x3080C0);
    Image img;
    ASSERT_TRUE(izav::DecodeJpeg(izav::test::MakeJpeg(8, 8, px, 95), img));
    EXPECT_EQ(img.GetWidth(), 8);
    EXPECT_EQ(img.GetLayout(), izav::PixelLayout::Rgb);
    const std::uint32_t c = img.GetPixelRgb(3, 3);
    // JPEG is lossy, so even a flat colour comes back only approximately. Each channel may be off
    // by 4.
    EXPECT_NEAR(int(c >> 16), 0x30, 4);
    EXPECT_NEAR(int(c >> 8 & 0xFF), 0x80, 4);
    EXPECT_NEAR(int(c & 0xFF), 0xC0, 4);
}

TEST(Jpeg, QualityChangesTheSize) {
    const auto px = Pattern(64, 64, 0);
    EXPECT_LT(izav::test::MakeJpeg(64, 64, px, 10).size(),
              izav::test::MakeJpeg(64, 64, px, 95).size());
    std::vector<std::uint8_t> out;
    // Quality 0 is an error, not a request for the smallest file.
    EXPECT_FALSE(izav::EncodeJpeg(izav::test::MakeRgbaImage(1, 1, {0}, false), 0, out));
}

// For 800 x 600 the reductions give 400 x 300, 200 x 150 and 100 x 75. The smallest whose width
// and height both reach the area is taken, so one side falling short is enough to move up a step.
TEST(Jpeg, ToFitDecodesTheSmallestReductionThatStillCoversTheArea) {
    const auto file = izav::test::MakeJpeg(800, 600, Pattern(800, 600, 0), 90);
    // (area) -> decoded size
    const struct {
        int w, h, outW, outH;
    } cases[] = {
        {0, 0, 800, 600},     // no area: the whole picture
        {240, 180, 400, 300}, // 1/4 (200 x 150) is too small: 1/2
        {100, 75, 100, 75},   // exactly 1/8
        {101, 75, 200, 150},  // a pixel more: 1/4
        {900, 10, 800, 600},  // wider than the picture: no reduction
    };
    for (const auto& c : cases) {
        Image img;
        ASSERT_TRUE(izav::DecodeJpegToFit(file, c.w, c.h, img)) << c.w << "x" << c.h;
        EXPECT_EQ(img.GetWidth(), c.outW) << c.w << "x" << c.h;
        EXPECT_EQ(img.GetHeight(), c.outH) << c.w << "x" << c.h;
    }
    Image img;
    // A reduced decode has to notice a truncated file just as a full one does, and leave the image
    // empty.
    EXPECT_FALSE(izav::DecodeJpegToFit(Cut(file, file.size() / 2), 100, 75, img));
    EXPECT_TRUE(img.IsEmpty());
}

TEST(Jpeg, HostileFilesFailCleanly) {
    const auto good = izav::test::MakeJpeg(32, 32, Pattern(32, 32, 0));
    std::vector<std::vector<std::uint8_t>> bad;
    // 2 bytes are just the start marker. Dropping the last 2 removes only the end marker, and that
    // already counts as a failure.
    for (std::size_t n :
         {std::size_t(2), std::size_t(3), std::size_t(100), good.size() / 2, good.size() - 2})
        bad.push_back(Cut(good, n));
    auto garbage = good;
    // The first 20 bytes stay intact, so the data still begins like a JPEG and fails in its
    // content, not at the signature.
    for (std::size_t i = 20; i < garbage.size(); ++i)
        garbage[i] = std::uint8_t(i * 37);
    bad.push_back(garbage);
    for (std::size_t i = 0; i < bad.size(); ++i) {
        Image img;
        EXPECT_FALSE(izav::DecodeJpeg(bad[i], img)) << "case " << i;
        EXPECT_TRUE(img.IsEmpty());
    }
}

TEST(Jpeg, DimensionsPastTheCapAreRefused) {
    auto b = izav::test::MakeJpeg(8, 8, Pattern(8, 8, 0));
    // The frame header (SOF0: FF C0) holds height and width as 16-bit values.
    for (std::size_t i = 0; i + 8 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            // After the two marker bytes come two of length and one of precision, so height is at
            // +5 and +6. The width stays 8. Were no such marker found, the file would remain valid
            // and the test would fail at the status check.
            b[i + 5] = 0xFF, b[i + 6] = 0xFF; // height 65535
            break;
        }
    Image img;
    const ImageStatus st = izav::DecodeJpeg(b, img);
    EXPECT_FALSE(st);
}

// ---- formats and files ----------------------------------------------------

TEST(ImageFormat, DetectedBySignature) {
    EXPECT_EQ(izav::DetectImageFormat(Good24()), izav::ImageFormat::Bmp);
    EXPECT_EQ(izav::DetectImageFormat(izav::test::MakePng(1, 1, {0}, false)),
              izav::ImageFormat::Png);
    EXPECT_EQ(izav::DetectImageFormat(izav::test::MakeJpeg(1, 1, {0})), izav::ImageFormat::Jpeg);
    // Empty input must give Unknown without reading a first byte.
    EXPECT_EQ(izav::DetectImageFormat({}), izav::ImageFormat::Unknown);
}

class ImageFiles : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each one starts with its own
    // folder, removed again in TearDown.
    fs::path dir = izav::test::MakeTempDir("image");
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(ImageFiles, WriteLeavesOnlyTheTarget) {
    const Image img = izav::test::MakeRgbaImage(2, 2, {1, 2, 3, 4}, false);
    std::uint64_t written = 0;
    ASSERT_TRUE(izav::WriteImageFile(dir / "a.bmp", izav::ImageFormat::Bmp, img, 75, &written));
    EXPECT_EQ(written, fs::file_size(dir / "a.bmp"));
    // Counts the folder's entries. A temporary file left beside the target would make it 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    Image back;
    ASSERT_TRUE(izav::ReadImageFile(dir / "a.bmp", back));
    EXPECT_EQ(back.GetPixelRgb(1, 1), 4u);
}

// The writer reports the missing parent folder as a failure. It must not create the folder.
TEST_F(ImageFiles, WriteIntoAMissingFolderFails) {
    const Image img = izav::test::MakeRgbaImage(1, 1, {0}, false);
    EXPECT_FALSE(izav::WriteImageFile(dir / "no" / "a.png", izav::ImageFormat::Png, img));
}

TEST_F(ImageFiles, FifoAndFolderAreRefusedWithoutBlocking) {
    // Opening a FIFO for reading normally waits until some process opens it for writing. None does
    // here, so a reader without a guard would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((dir / "fifo.bmp").c_str(), 0600), 0);
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(izav::ReadFileBytes(dir / "fifo.bmp", bytes));
    EXPECT_FALSE(izav::ReadFileBytes(dir, bytes));
    EXPECT_FALSE(izav::ReadFileBytes(dir / "missing.bmp", bytes));
}

} // namespace

namespace {

// ---- mutated files: no decoder may crash, leak or read out of bounds -------

struct Corpus {
    const char* name;
    // A plain function pointer, so the lambdas in the list of seeds cannot capture anything.
    std::vector<std::uint8_t> (*make)();
};
void PrintTo(const Corpus& c, std::ostream* os) {
    *os << c.name;
}

class Mutations : public ::testing::TestWithParam<Corpus> {};

TEST_P(Mutations, DecodeFailsOrGivesAConsistentImage) {
    const std::vector<std::uint8_t> seed = GetParam().make();
    // The fixed start value gives the same edits on each run, so a failing round can be
    // reproduced.
    std::uint32_t rng = 12345;
    const auto next = [&rng] {
        rng = rng * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a few steps, and the callers take small
        // remainders, so the lowest 8 are dropped.
        return rng >> 8;
    };
    for (int round = 0; round < 400; ++round) {
        // Each round starts from the unchanged seed, so edits add up only within a round, at most
        // four of them.
        auto bytes = seed;
        const int edits = 1 + int(next() % 4);
        for (int e = 0; e < edits; ++e) {
            // Mostly the headers, sometimes anywhere; sometimes cut the file.
            const std::size_t span =
                next() % 3 ? std::min<std::size_t>(bytes.size(), 160) : bytes.size();
            const std::size_t at = next() % span;
            switch (next() % 4) {
            case 0:
                bytes[at] ^= std::uint8_t(1u << (next() % 8));
                break;
            case 1:
                bytes[at] = std::uint8_t(next());
                break;
            case 2:
                bytes[at] = 0xFF;
                break;
            default:
                // Keeping at least 2 bytes means span is never 0 when a later edit of the same
                // round takes a remainder by it.
                bytes.resize(std::max<std::size_t>(at, 2));
                break;
            }
        }
        Image img;
        // Either result is fine, as some edits leave a valid file. What is tested is that success
        // comes with sizes that agree and failure with an empty image.
        if (izav::DecodeImage(bytes, img)) {
            ASSERT_GT(img.GetWidth(), 0);
            ASSERT_GT(img.GetHeight(), 0);
            ASSERT_EQ(img.GetPixelBytes(), img.GetRowBytes() * std::size_t(img.GetHeight()));
            // Every pixel can be read.
            std::uint32_t sum = 0;
            for (int y = 0; y < img.GetHeight(); ++y)
                for (int x = 0; x < img.GetWidth(); ++x)
                    sum += img.GetPixelRgb(x, y) + img.GetPixelAlpha(x, y);
            KeepValue(sum);
        } else {
            ASSERT_TRUE(img.IsEmpty());
        }
    }
}

// The seeds cover different decoding paths. The 8-bit one has 200 palette entries, so a changed
// pixel byte of 200 or more runs into the palette check, which a full palette of 256 could never
// trigger.
INSTANTIATE_TEST_SUITE_P(
    Seeds, Mutations,
    ::testing::Values(
        Corpus{"bmp4",
               [] { return MakeBmp(5, 3, 4, Pattern(5, 3, 16), izav::test::TestPalette(16)); }},
        Corpus{"bmp8_v5",
               [] {
                   BmpOptions o;
                   o.headerSize = 124;
                   return MakeBmp(4, 4, 8, Pattern(4, 4, 200), izav::test::TestPalette(200), o);
               }},
        Corpus{"bmp32_fields",
               [] {
                   BmpOptions o;
                   o.compression = izav::kBiBitFields;
                   o.masks = {0xFF0000, 0xFF00, 0xFF};
                   return MakeBmp(3, 3, 32, Pattern(3, 3, 0), {}, o);
               }},
        Corpus{"png_alpha", [] { return izav::test::MakePng(6, 5, Pattern(6, 5, 0), true); }},
        Corpus{"jpeg", [] { return izav::test::MakeJpeg(16, 8, Pattern(16, 8, 0)); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
