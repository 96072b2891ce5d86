/*
 * Checks the conversion of palette BMP files to 24 bits, down to the bytes written. The fixture
 * supplies source and target paths in a temporary folder; tests build a source, convert it, and
 * read the result by offset or by decoding it. Some load both files into a CBitmapSet, which
 * answers with the same index only if its own conversion gives the same picture. Refused sources
 * must leave no output behind.
 */
#include <gtest/gtest.h>

#include "editor/model/bitmap_file_utils.h"
#include "editor/model/bitmap_set.h"
#include "support/image_fixtures.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using izav::test::MakeBmp;

namespace {

// Reads a little-endian field, the byte order of BMP headers. There is no bounds check: at + 3
// must lie inside b.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

class ConvertBmp : public ::testing::Test {
protected:
    // dir has to be declared first, because members are initialised in declaration order and src
    // and dst are built from it.
    fs::path dir = izav::test::MakeTempDir("convert");
    fs::path src = dir / "src.bmp";
    fs::path dst = dir / "dst.bmp";
    void TearDown() override { fs::remove_all(dir); }
};

// Three pixels of 3 bytes are 9, padded to a multiple of 4 that is 12. The file has 14 + 40 header
// bytes and no palette, so pixels start at 54 and the size is 54 + 2 * 12 = 78.
TEST_F(ConvertBmp, FourBitWidthThreeGivesTwelveByteRows) {
    const auto pal = izav::test::TestPalette(16);
    izav::test::WriteBytes(src, MakeBmp(3, 2, 4, {1, 2, 9, 15, 0, 7}, pal));
    ASSERT_TRUE(ConvertBmpBitDepth(src, dst, 24));
    const auto out = izav::test::ReadBytes(dst);
    ASSERT_EQ(out.size(), 54u + 2 * 12);
    EXPECT_EQ(Le32(out, 2), 54u + 24); // file size
    EXPECT_EQ(Le32(out, 10), 54u);     // pixel offset
    EXPECT_EQ(Le32(out, 14), 40u);
    EXPECT_EQ(out[28], 24);
    EXPECT_EQ(Le32(out, 34), 24u);   // image size
    EXPECT_EQ(Le32(out, 38), 2835u); // resolution kept
    EXPECT_EQ(Le32(out, 46), 0u);    // colours used
    // Bottom-up stays bottom-up: the file's first row is the picture's last.
    const std::uint8_t* row0 = out.data() + 54;
    EXPECT_EQ(row0[0], pal[15].blue);
    EXPECT_EQ(row0[1], pal[15].green);
    EXPECT_EQ(row0[2], pal[15].red);
    const std::uint8_t* row1 = out.data() + 54 + 12;
    EXPECT_EQ(row1[6], pal[9].blue); // pixel 2: the high half of source byte 1
    EXPECT_EQ(row1[8], pal[9].red);
    // Bytes 9 to 11 are row padding and must be written as 0.
    for (int i = 9; i < 12; ++i) {
        EXPECT_EQ(row0[i], 0);
        EXPECT_EQ(row1[i], 0);
    }
}

// The colour index runs on across rows of 5, so a row repeats only after 16 rows. A row lost or
// shifted between blocks would therefore show as wrong colours.
TEST_F(ConvertBmp, TwoHundredFiftyRowsInBlocks) {
    std::vector<std::uint32_t> px;
    for (int i = 0; i < 5 * 250; ++i)
        px.push_back(std::uint32_t(i % 16));
    izav::test::WriteBytes(src, MakeBmp(5, 250, 4, px, izav::test::TestPalette(16)));
    ASSERT_TRUE(ConvertBmpBitDepth(src, dst, 24));
    izav::Image a, b;
    ASSERT_TRUE(izav::ReadImageFile(src, a));
    ASSERT_TRUE(izav::ReadImageFile(dst, b));
    ASSERT_EQ(b.GetHeight(), 250);
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(b.GetPixelRgb(x, y), a.GetPixelRgb(x, y)) << x << "," << y;
}

// A negative height marks rows stored top first, so the sign has to survive. Without it the target
// would be the picture upside down, and the store would give it index 1.
TEST_F(ConvertBmp, TopDownStaysTopDownAndMatchesTheStoresOwnConversion) {
    izav::test::BmpOptions opt;
    opt.topDown = true;
    izav::test::WriteBytes(
        src, MakeBmp(3, 3, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8}, izav::test::TestPalette(16), opt));
    ASSERT_TRUE(ConvertBmpBitDepth(src, dst, 24));
    EXPECT_EQ(std::int32_t(Le32(izav::test::ReadBytes(dst), 22)), -3);
    CBitmapSet set;
    ASSERT_EQ(set.AddBitmap(src), 0);
    EXPECT_EQ(set.AddBitmap(dst), 0); // the same picture
}

// The target header is shorter than the 124 bytes of the source, so the pixel offset must be
// computed anew and not copied. Two pixels are 6 bytes, padded to 8.
TEST_F(ConvertBmp, Version5HeaderBecomesAFortyByteHeader) {
    izav::test::BmpOptions opt;
    opt.headerSize = 124;
    izav::test::WriteBytes(src, MakeBmp(2, 2, 8, {0, 1, 2, 3}, izav::test::TestPalette(4), opt));
    ASSERT_TRUE(ConvertBmpBitDepth(src, dst, 24));
    const auto out = izav::test::ReadBytes(dst);
    EXPECT_EQ(Le32(out, 10), 54u);
    EXPECT_EQ(Le32(out, 14), 40u);
    EXPECT_EQ(out.size(), 54u + 2 * 8);
    izav::Image img;
    EXPECT_TRUE(izav::DecodeBmp(out, img));
}

// An uncompressed BMP may leave its image size field at 0, so the amount of pixel data has to come
// from width, height and depth.
TEST_F(ConvertBmp, ZeroImageSizeFieldStillConvertsTheRows) {
    izav::test::BmpOptions opt;
    opt.sizeImage = 0;
    izav::test::WriteBytes(src,
                           MakeBmp(3, 2, 4, {1, 2, 3, 4, 5, 6}, izav::test::TestPalette(16), opt));
    ASSERT_TRUE(ConvertBmpBitDepth(src, dst, 24));
    CBitmapSet set;
    ASSERT_EQ(set.AddBitmap(src), 0);
    EXPECT_EQ(set.AddBitmap(dst), 0);
}

// A 4-bit file written byte by byte: 3 x 2 pixels, rows of 4 bytes, a
// palette of 16 entries (blue 0x10+i, green 0x20+i, red 0x30+i) and reserved
// header words that the copy must keep.
std::vector<std::uint8_t> HandWrittenFourBitFile() {
    // Pixels start at 14 + 40 + 16 * 4 = 118 and take two rows of 4 bytes, 126 in all. In a pixel
    // byte the left pixel is the high half: 0x1A is index 1, then index 10.
    std::vector<std::uint8_t> f = {
        'B', 'M', 126, 0, 0,    0,    0x34, 0x12, 0x78, 0x56, 118, 0, 0,  0, // file header
        40,  0,   0,   0, 3,    0,    0,    0,    2,    0,    0,   0, 1,  0,
        4,   0,   0,   0, 0,    0, // size .. compression
        8,   0,   0,   0, 0x13, 0x0B, 0,    0,    0x13, 0x0B, 0,   0, 16, 0,
        0,   0,   16,  0, 0,    0,
    };
    for (std::uint8_t i = 0; i < 16; ++i)
        f.insert(f.end(),
                 {std::uint8_t(0x10 + i), std::uint8_t(0x20 + i), std::uint8_t(0x30 + i), 0});
    f.insert(f.end(), {0x1A, 0x50, 0, 0, 0xF0, 0x30, 0, 0}); // pixels 1 10 5, then 15 0 3
    return f;
}

TEST_F(ConvertBmp, HandWrittenFourBitFileGivesTheseBytes) {
    const std::vector<std::uint8_t> file = HandWrittenFourBitFile();
    ASSERT_EQ(file.size(), 126u);
    izav::test::WriteBytes(src, file);
    ASSERT_TRUE(ConvertBmpBitDepth(src, dst, 24));
    // The first pixel, index 1, becomes 0x11, 0x21, 0x31 in the order blue, green, red. The two
    // palette counts, 16 in the source, become 0 because the target has no palette.
    const std::vector<std::uint8_t>
        expected =
            {
                'B',  'M',  78,   0,    0,    0,    0x34, 0x12, 0x78, 0x56, 54,   0,
                0,    0, // size and offset changed
                40,   0,    0,    0,    3,    0,    0,    0,    2,    0,    0,    0,
                1,    0,    24,   0,    0,    0,    0,    0, // 24 bits
                24,   0,    0,    0,    0x13, 0x0B, 0,    0,    0x13, 0x0B, 0,    0,
                0,    0,    0,    0,    0,    0,    0,    0,    0x11, 0x21, 0x31, 0x1A,
                0x2A, 0x3A, 0x15, 0x25, 0x35, 0,    0,    0,                         // file row 0
                0x1F, 0x2F, 0x3F, 0x10, 0x20, 0x30, 0x13, 0x23, 0x33, 0,    0,    0, // file row 1
            };
    EXPECT_EQ(izav::test::ReadBytes(dst), expected);
}

TEST_F(ConvertBmp, TheStoreReadsTheHandWrittenFileWithThePaletteColours) {
    izav::test::WriteBytes(src, HandWrittenFourBitFile());
    CBitmapSet set;
    ASSERT_EQ(set.AddBitmap(src), 0);
    const izav::Image* dib = set.GetBitmap(0)->GetDib();
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->GetBitCount(), 24);
    // Bottom-up: the file's first row is the picture's lower one.
    EXPECT_EQ(dib->GetPixelRgb(0, 1), 0x312111u);
    // GetPixelRgb has red in the highest byte, so the file's 0x1A, 0x2A, 0x3A reads as 0x3A2A1A.
    EXPECT_EQ(dib->GetPixelRgb(1, 1), 0x3A2A1Au);
    EXPECT_EQ(dib->GetPixelRgb(2, 1), 0x352515u);
    EXPECT_EQ(dib->GetPixelRgb(0, 0), 0x3F2F1Fu);
    EXPECT_EQ(dib->GetPixelRgb(2, 0), 0x332313u);
}

struct Refused {
    const char* name;
    std::vector<std::uint8_t> bytes; // empty: no source file
    int bitCount;
};
// GoogleTest finds PrintTo by argument-dependent lookup, so a failure names the case instead of
// dumping its bytes.
void PrintTo(const Refused& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from ConvertBmp.
class ConvertRefusal : public ConvertBmp, public ::testing::WithParamInterface<Refused> {};

TEST_P(ConvertRefusal, GivesFalseAndNoTarget) {
    if (!GetParam().bytes.empty())
        izav::test::WriteBytes(src, GetParam().bytes);
    EXPECT_FALSE(ConvertBmpBitDepth(src, dst, GetParam().bitCount));
    EXPECT_FALSE(fs::exists(dst));
    // The folder may hold nothing but the source, so a temporary file left over fails the test as
    // well.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()),
              GetParam().bytes.empty() ? 0 : 1);
}

// The last entry is a valid source, refused only for its target depth of 8. IndexPastPalette uses
// index 9 with a palette of 3 entries.
std::vector<Refused> RefusedSources() {
    const auto pal = izav::test::TestPalette(16);
    izav::test::BmpOptions rle;
    rle.compression = izav::kBiRle4;
    auto truncated = MakeBmp(3, 2, 4, {1, 2, 3, 4, 5, 6}, pal);
    truncated.resize(truncated.size() - 2);
    return {
        {"Unopenable", {}, 24},
        {"RunLength", MakeBmp(3, 2, 4, {1, 2, 3, 4, 5, 6}, pal, rle), 24},
        {"Truncated", truncated, 24},
        {"IndexPastPalette", MakeBmp(2, 1, 4, {1, 9}, izav::test::TestPalette(3)), 24},
        {"TargetDepthNot24", MakeBmp(3, 2, 4, {1, 2, 3, 4, 5, 6}, pal), 8},
    };
}

INSTANTIATE_TEST_SUITE_P(Sources, ConvertRefusal, ::testing::ValuesIn(RefusedSources()),
                         [](const auto& info) { return std::string(info.param.name); });

// Row and column are checked separately: row 1 lies past the 8-byte block, while column 2 would
// fall on padding bytes 6 and 7, inside the block but outside the width. Such reads give 0 and
// such writes change nothing.
TEST(BmpPixels, OutsideTheBlockGiveNothing) {
    izav::BmpLayout l;
    l.info.biBitCount = 24;
    l.width = 2;
    l.stride = 8;
    const std::vector<std::uint8_t> block = {1, 2, 3, 4, 5, 6, 0, 0};
    EXPECT_EQ(GetBmpPixel(l, 0, 1, block), 0x060504u);
    EXPECT_EQ(GetBmpPixel(l, 1, 0, block), 0u);
    EXPECT_EQ(GetBmpPixel(l, 0, 2, block), 0u);
    izav::BmpInfoHeader t;
    t.biWidth = 2;
    std::vector<std::uint8_t> out(8, 0);
    SetBmpPixelColor(t, 0, 1, out, 0x112233);
    EXPECT_EQ(out[3], 0x33);
    EXPECT_EQ(out[5], 0x11);
    SetBmpPixelColor(t, 1, 0, out, 0xFFFFFF); // past the block: ignored
    SetBmpPixelColor(t, 0, 2, out, 0xFFFFFF);
    EXPECT_EQ(out[6], 0);
}

} // namespace
