// Bitmap records: reading and checking, the three codecs, rendering and the
// .bmp files written from them.
#include "translator/config/zev_bitmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/case_names.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A record of the given header fields and data; the size word counts the
// header and the data unless `size` says otherwise.
Bytes Record(int width, int height, uint8_t form, uint8_t depth, const Bytes& data, int size = -1) {
    // The 8 header bytes count themselves: four data bytes give a size word of 12. Passing `size`
    // lets a case claim a length that its data does not have.
    const int s = size < 0 ? static_cast<int>(data.size()) + 8 : size;
    // The three words are stored high byte first: a height of 320 becomes 01 40. The form byte
    // lands at offset 6 and the depth at offset 7, where later tests look for them.
    Bytes r = {static_cast<uint8_t>(s >> 8),
               static_cast<uint8_t>(s),
               static_cast<uint8_t>(width >> 8),
               static_cast<uint8_t>(width),
               static_cast<uint8_t>(height >> 8),
               static_cast<uint8_t>(height),
               form,
               depth};
    r.insert(r.end(), data.begin(), data.end());
    return r;
}

// Drops the record that the reader returns and keeps the status it reports through the reference.
ZEVDecodeStatus StatusOf(const Bytes& data) {
    ZEVDecodeStatus status = ZEVDecodeStatus::kOk;
    ZEVBitmapRead(data, status);
    return status;
}

// One input and the status its read must end with; `what` tells the cases apart.
struct ReadCase {
    const char* what;
    Bytes data;
    ZEVDecodeStatus status;
};
class ZEVBitmapReadCheck : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ZEVBitmapReadCheck, Status) {
    EXPECT_EQ(StatusOf(GetParam().data), GetParam().status);
}

// Two kinds of shortage give different statuses. A size word of 12 over 11 bytes present is a
// short read, while a truthful size of 11 for a 10 x 2 one-bit picture, which needs 2 rows of 2
// bytes, is unsupported. The compressed cases fail on the pixels: 0x80 fills only the first row of
// an 8 x 2 picture, and the control 0x83 asks for three units of two bytes where one is left.
INSTANTIATE_TEST_SUITE_P(
    Records, ZEVBitmapReadCheck,
    ::testing::Values(
        ReadCase{"solid white", Record(40, 20, 0x18 | 7, 0, {}), ZEVDecodeStatus::kOk},
        ReadCase{"one bit 10x2", Record(10, 2, 0x18, 0, {0, 0, 0, 0}), ZEVDecodeStatus::kOk},
        ReadCase{"largest", Record(240, 320, 0x07, 0, {}), ZEVDecodeStatus::kOk},
        ReadCase{"five header bytes", {0, 8, 0, 1, 0}, ZEVDecodeStatus::kShortRead},
        ReadCase{"data short by one", Record(10, 2, 0x18, 0, {0, 0, 0}, 12),
                 ZEVDecodeStatus::kShortRead},
        ReadCase{"depth 2", Record(1, 1, 0x07, 2, {}), ZEVDecodeStatus::kUnsupported},
        ReadCase{"width 241", Record(241, 1, 0x07, 0, {}), ZEVDecodeStatus::kUnsupported},
        ReadCase{"height 321", Record(1, 321, 0x07, 0, {}), ZEVDecodeStatus::kUnsupported},
        ReadCase{"width 0", Record(0, 1, 0x07, 0, {}), ZEVDecodeStatus::kUnsupported},
        ReadCase{"height 0", Record(1, 0, 0x07, 0, {}), ZEVDecodeStatus::kUnsupported},
        ReadCase{"size below the header", Record(1, 1, 0x07, 0, {}, 7),
                 ZEVDecodeStatus::kUnsupported},
        ReadCase{"size 0", Record(1, 1, 0x07, 0, {}, 0), ZEVDecodeStatus::kUnsupported},
        ReadCase{"depth 1 without the colour form", Record(4, 1, 0x01, 1, {0, 0}),
                 ZEVDecodeStatus::kUnsupported},
        ReadCase{"data too short for its rows", Record(10, 2, 0x18, 0, {0, 0, 0}),
                 ZEVDecodeStatus::kUnsupported},
        ReadCase{"colour data too short", Record(5, 2, 0x07, 1, Bytes(9, 0)),
                 ZEVDecodeStatus::kUnsupported},
        ReadCase{"compressed stream ends early", Record(8, 2, 0x98, 0, {0x80}),
                 ZEVDecodeStatus::kUnsupported},
        ReadCase{"compressed colour without data", Record(2, 1, 0x87, 1, {0x01}),
                 ZEVDecodeStatus::kUnsupported},
        ReadCase{"colour stream ends at its terminator",
                 Record(6, 1, 0x87, 1, {0x01, 0x80, 1, 2, 0, 0}), ZEVDecodeStatus::kUnsupported},
        ReadCase{"colour literal runs past the record", Record(6, 1, 0x87, 1, {0x80, 0x83, 1, 2}),
                 ZEVDecodeStatus::kUnsupported}),
    izav::test::CaseName);

TEST(ZEVBitmapRead, KeepsTheRecordAsStoredAndNoMore) {
    // The size word says 12, so the reader has to stop there even though the buffer goes on.
    Bytes file = Record(10, 2, 0x18, 0, {1, 2, 3, 4});
    file.insert(file.end(), {9, 9, 9}); // the next record of the file
    ZEVDecodeStatus status;
    const auto record = ZEVBitmapRead(file, status);
    ASSERT_TRUE(record);
    EXPECT_EQ(status, ZEVDecodeStatus::kOk);
    // The kept copy still has its header and ends before the three nines.
    EXPECT_EQ(*record, Bytes(file.begin(), file.end() - 3));
}

// Every cut and every changed byte of valid compressed records is either
// refused or read within its bounds (the sanitizers watch the reads), and
// what is taken in always renders.
class ZEVBitmapHostile : public ::testing::TestWithParam<Bytes> {};
TEST_P(ZEVBitmapHostile, CutsAndFlipsNeverReadPastTheRecord) {
    const Bytes valid = GetParam();
    // Runs one altered record through the renderers first and then through the reader, so the
    // renderers also have to cope with data that the reader would refuse.
    const auto check = [](const Bytes& data) {
        // Whether a record renders is known without rendering it, alike.
        EXPECT_EQ(ZEVBitmapRenders(data, false), ZEVBitmapGreyToDevice(data).has_value());
        EXPECT_EQ(ZEVBitmapRenders(data, true), ZEVBitmapColourToDevice(data).has_value());
        ZEVDecodeStatus status;
        const auto record = ZEVBitmapRead(data, status);
        // A refused record ends the check, as nothing more is asked of it. One that was taken in
        // has to render both ways and decompress, or a later step would fail on a record already
        // accepted.
        if (!record)
            return;
        EXPECT_TRUE(ZEVBitmapGreyToDevice(*record));
        EXPECT_TRUE(ZEVBitmapColourToDevice(*record));
        EXPECT_TRUE(ZEVBitmapDecompress(*record));
    };
    // The bound is inclusive: the last pass checks the whole, uncut record.
    for (size_t cut = 0; cut <= valid.size(); ++cut) {
        Bytes data(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(cut));
        // With no spare capacity behind the data, a read one byte too far leaves the allocation,
        // where the address sanitizer can see it.
        data.shrink_to_fit();
        check(data);
    }
    for (size_t at = 0; at < valid.size(); ++at)
        for (uint8_t v : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            // Each pass starts again from the valid record, so exactly one byte is set at a time.
            // The header bytes take their turn too, which gives wrong sizes, dimensions, forms and
            // depths.
            Bytes data = valid;
            data[at] = v;
            check(data);
        }
}
// The seeds cover one-bit, two-bit and colour data in compressed form, then plain colour and plain
// one-bit rows. The compressed grey ones spell out whole rows: 0x1B gives 3 pixels and 0x82 gives
// 4, which makes the 7 of a row.
INSTANTIATE_TEST_SUITE_P(
    Records, ZEVBitmapHostile,
    ::testing::Values(Record(35, 2, 0x98, 0, {0x99, 0x80, 0x55, 0x99, 0x80, 0x55}),
                      Record(7, 3, 0x81, 0, {0x1B, 0x82, 0x1B, 0x82, 0x1B, 0x82}),
                      Record(6, 2, 0x87, 1,
                             {0x03, 0x80, 0x0A, 0x0B, 0x83, 0x00, 1, 2, 3, 4, 5, 6, 0x00, 0x00}),
                      Record(5, 2, 0x07, 1, Bytes(10, 7)), Record(9, 2, 0x18, 0, Bytes(4, 0x5A))),
    izav::test::CaseName);

// One-bit rows round up to whole bytes: 10 pixels take 2. Two-bit rows round up to an even number
// of bytes: 10 pixels are 20 bits, so 3 bytes, stored as 4. Colour takes a byte a pixel, and solid
// stores no rows.
TEST(ZEVBitmapRows, BytesPerRow) {
    EXPECT_EQ(ZEVRowBytes(ZEVBitmapForm::kOneBit, 10), 2u);
    EXPECT_EQ(ZEVRowBytes(ZEVBitmapForm::kTwoBit, 10), 4u);
    EXPECT_EQ(ZEVRowBytes(ZEVBitmapForm::kTwoBit, 4), 2u);
    EXPECT_EQ(ZEVRowBytes(ZEVBitmapForm::kColour, 5), 5u);
    EXPECT_EQ(ZEVRowBytes(ZEVBitmapForm::kSolid, 5), 0u);
}

Bytes Pixels(const ZEVImage& image) {
    return image.pixels;
}

TEST(ZEVBitmapCodec, OneBitRunsAndLiterals) {
    // 0x99: 20 pixels of 1; 0x80: 8 of 0; 0x55: 1 0 1 0 1 0 1. Rows of 35
    // pixels take exactly these three codes.
    const auto image = ZEVBitmapGreyToDevice(Record(35, 1, 0x98, 0, {0x99, 0x80, 0x55}));
    ASSERT_TRUE(image);
    // The pixels are grey levels and not the stored bits: form 0x98 maps 1-bits to level 3 and
    // 0-bits to level 0. The three codes give 20 + 8 + 7 = 35 pixels.
    Bytes expected(20, 3);
    expected.insert(expected.end(), 8, 0);
    expected.insert(expected.end(), {3, 0, 3, 0, 3, 0, 3});
    EXPECT_EQ(Pixels(*image), expected);
}

TEST(ZEVBitmapCodec, OneBitRunCarriesOnIntoTheNextRow) {
    // 0x81 is a run of 8 ones over two rows of 5; each row starts on a byte.
    const auto record = ZEVBitmapDecompress(Record(5, 2, 0x98, 0, {0x81, 0x83}));
    ASSERT_TRUE(record);
    // The run of 8 fills the first row and three pixels of the second, and 0x83 supplies the last
    // two. Five ones and three padding bits make 0xF8 in each row. The form loses its compression
    // bit, 0x98 becoming 0x18, so the result can be read as a plain record.
    EXPECT_EQ(*record, Record(5, 2, 0x18, 0, {0xF8, 0xF8}));
}

TEST(ZEVBitmapCodec, TwoBitRunsAndLiterals) {
    // 0x1B: literal 1 2 3; 0x82: run of 4 of level 2. Rows pad to 2 bytes.
    const auto image = ZEVBitmapGreyToDevice(Record(7, 1, 0x81, 0, {0x1B, 0x82}));
    ASSERT_TRUE(image);
    EXPECT_EQ(Pixels(*image), (Bytes{1, 2, 3, 2, 2, 2, 2}));
    const auto record = ZEVBitmapDecompress(Record(7, 1, 0x81, 0, {0x1B, 0x82}));
    ASSERT_TRUE(record);
    // Levels 1 2 3 2 pack into 01 10 11 10, which is 0x6E; the other three 2s and a padding pair
    // make 10 10 10 00, which is 0xA8.
    EXPECT_EQ(*record, Record(7, 1, 0x01, 0, {0x6E, 0xA8}));
}

TEST(ZEVBitmapCodec, EightBitUnits) {
    // The control bytes come in pairs ahead of their units. 03 repeats the unit 0A 0B three times,
    // 80 adds no literal units, and the pair 00 00 ends the stream.
    const Bytes stream = {0x03, 0x80, 0x0A, 0x0B, 0x00, 0x00};
    const auto image = ZEVBitmapColourToDevice(Record(6, 1, 0x87, 1, stream));
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->colour);
    EXPECT_EQ(Pixels(*image), (Bytes{0x0A, 0x0B, 0x0A, 0x0B, 0x0A, 0x0B}));
    // Decompressed size: ((6 + 7) / 8) x 8 x 1 + 8.
    const auto record = ZEVBitmapDecompress(Record(6, 1, 0x87, 1, stream));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->size(), 16u);
    // Only the compression bit is cleared, 0x87 becoming 0x07; the depth stays 1, without which
    // the form would mean a solid picture.
    EXPECT_EQ((*record)[6], 0x07);
    EXPECT_EQ((*record)[7], 1);
}

TEST(ZEVBitmapCodec, EightBitControlZeroStillTakesItsUnit) {
    // Control 00 82: the 0 repeats its unit no time, then two units follow.
    const auto image =
        ZEVBitmapColourToDevice(Record(4, 1, 0x87, 1, {0x00, 0x82, 9, 9, 1, 2, 3, 4}));
    ASSERT_TRUE(image);
    // The unit 9 9 is used up without being drawn. If it were left in the stream, the literals
    // would start two bytes early and give 9 9 1 2.
    EXPECT_EQ(Pixels(*image), (Bytes{1, 2, 3, 4}));
}

TEST(ZEVBitmapCodec, EightBitOddImageAndDataAfterTheImage) {
    // Three pixels take two units; what follows the full image is not read.
    const auto image =
        ZEVBitmapColourToDevice(Record(3, 1, 0x87, 1, {0x82, 0x80, 1, 2, 3, 4, 0xFF, 0xFF}));
    ASSERT_TRUE(image);
    // The fourth byte of the two units has no pixel to go to and is dropped. The 0xFF pair behind
    // them would ask for data that is not there, so decoding must stop once the image is full.
    EXPECT_EQ(Pixels(*image), (Bytes{1, 2, 3}));
}

TEST(ZEVBitmapRender, SolidOneBitAndTwoBitLevels) {
    // A solid picture takes its level from bits 3..4 of the form, here 2, and needs no data for
    // its six pixels.
    const auto solid = ZEVBitmapGreyToDevice(Record(3, 2, 0x10 | 7, 0, {}));
    ASSERT_TRUE(solid);
    EXPECT_EQ(Pixels(*solid), Bytes(6, 2));
    // Solid ignores its compression bit.
    EXPECT_TRUE(ZEVBitmapGreyToDevice(Record(3, 2, 0x97, 0, {})));
    // 0-bits dark grey (bits 1..2 = 1), 1-bits white (bits 3..4 = 3).
    const auto one = ZEVBitmapGreyToDevice(Record(10, 1, 0x1A, 0, {0xA5, 0x40}));
    ASSERT_TRUE(one);
    // 0xA5 is 1 0 1 0 0 1 0 1 and the top two bits of 0x40 are 0 1; the other six bits pad the row
    // and must not show up as pixels.
    EXPECT_EQ(Pixels(*one), (Bytes{3, 1, 3, 1, 1, 3, 1, 3, 1, 3}));
    // Whole bytes of a wider picture, row after row (0-bits black, 1-bits white).
    const auto wide = ZEVBitmapGreyToDevice(Record(16, 2, 0x18, 0, {0xF0, 0x0F, 0x81, 0x7E}));
    ASSERT_TRUE(wide);
    EXPECT_EQ(Pixels(*wide), (Bytes{3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 3,
                                    3, 0, 0, 0, 0, 0, 0, 3, 0, 3, 3, 3, 3, 3, 3, 0}));
    const auto two = ZEVBitmapGreyToDevice(Record(5, 1, 0x01, 0, {0x1B, 0xC0}));
    ASSERT_TRUE(two);
    // 0x1B holds the levels 0 1 2 3 and the top pair of 0xC0 the fifth pixel, 3.
    EXPECT_EQ(Pixels(*two), (Bytes{0, 1, 2, 3, 3}));
}

TEST(ZEVBitmapRender, ColourRecordOnTheGreyWayIsSolid) {
    // The grey way goes by the form alone: 0x0F reads as solid with level 1 in bits 3..4, and the
    // data bytes 5 and 6 are not used.
    const auto image = ZEVBitmapGreyToDevice(Record(2, 1, 0x0F, 1, {5, 6}));
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->colour);
    EXPECT_EQ(Pixels(*image), (Bytes{1, 1}));
}

TEST(ZEVBitmapRender, GreyRecordOnTheColourWayStaysGrey) {
    const auto image = ZEVBitmapColourToDevice(Record(2, 1, 0x18, 0, {0x80}));
    ASSERT_TRUE(image);
    // The flag describes the image, not the function that made it, so a caller has to look at
    // `colour` before treating the pixels as palette indexes.
    EXPECT_FALSE(image->colour);
    EXPECT_EQ(Pixels(*image), (Bytes{3, 0}));
}

TEST(ZEVBitmapRender, RefusesWhatTheReaderRefuses) {
    EXPECT_FALSE(ZEVBitmapGreyToDevice(Bytes{0, 8, 0}));
    EXPECT_FALSE(ZEVBitmapGreyToDevice(Record(10, 2, 0x18, 0, {0})));
    EXPECT_FALSE(ZEVBitmapColourToDevice(Record(4, 1, 0x01, 1, {0, 0})));
    EXPECT_FALSE(ZEVBitmapDecompress(Record(8, 2, 0x98, 0, {0x80})));
    for (const Bytes& refused : {Bytes{0, 8, 0}, Record(10, 2, 0x18, 0, {0})})
        EXPECT_FALSE(ZEVBitmapRenders(refused, false));
    // The flag picks the way that is asked about: a depth of 1 without the colour form is checked
    // here on the colour way.
    EXPECT_FALSE(ZEVBitmapRenders(Record(4, 1, 0x01, 1, {0, 0}), true));
}

// --- .bmp files -----------------------------------------------------------

Bytes Le(uint32_t v, int n) {
    Bytes b;
    for (int i = 0; i < n; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return b;
}

// Builds the 54 bytes ahead of the palette. `row` is the stored row length, already padded to a
// multiple of 4 by the caller, since the file and image sizes are computed from it.
Bytes BmpHeaders(uint32_t w, uint32_t h, uint32_t row, bool colour) {
    // The pixels start after 54 header bytes and 4 bytes for each palette entry: 54 + 16 x 4 =
    // 118, or 54 + 256 x 4 = 1078.
    const uint32_t offset = colour ? 1078 : 118, colours = colour ? 256 : 16;
    Bytes b = {'B', 'M'};
    for (const Bytes& part : {Le(row * h + offset, 4), Le(0, 4), Le(offset, 4), Le(40, 4), Le(w, 4),
                              Le(h, 4), Le(1, 2), Le(colour ? 8 : 4, 2), Le(0, 4), Le(row * h, 4),
                              Le(0, 4), Le(0, 4), Le(colours, 4), Le(colours, 4)})
        b.insert(b.end(), part.begin(), part.end());
    return b;
}

TEST(ZEVWriteBmp, SixteenColoursGolden) {
    // One bit a pixel, 3 x 2: 0-bits black, 1-bits white; rows 101 and 010.
    const auto image = ZEVBitmapGreyToDevice(Record(3, 2, 0x18, 0, {0xA0, 0x40}));
    ASSERT_TRUE(image);
    // Three pixels of 4 bits take 2 bytes, which pad to a row of 4.
    Bytes expected = BmpHeaders(3, 2, 4, false);
    // The four grey levels are the first palette entries, so a level serves directly as its
    // pixel's index; the twelve entries after them stay zero.
    const Bytes palette = {0,    0,    0,    0, 0x55, 0x55, 0x55, 0,
                           0xAA, 0xAA, 0xAA, 0, 0xFF, 0xFF, 0xFF, 0};
    expected.insert(expected.end(), palette.begin(), palette.end());
    expected.insert(expected.end(), 12 * 4, 0);
    // Bottom row first, the left pixel in the high half.
    expected.insert(expected.end(), {0x03, 0x00, 0x00, 0x00, 0x30, 0x30, 0x00, 0x00});
    const Bytes bytes = ZEVBmpBytes(*image, false);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.size(), 4u * 2 + 118);
}

TEST(ZEVWriteBmp, TwoHundredFiftySixColoursGolden) {
    // Indexes 236 and 240 come back as the first palette entries of their colours.
    const auto image = ZEVBitmapColourToDevice(Record(5, 1, 0x07, 1, {0, 86, 236, 240, 255}));
    ASSERT_TRUE(image);
    const Bytes bytes = ZEVBmpBytes(*image, true);
    // Five one-byte pixels pad to a row of 8.
    ASSERT_EQ(bytes.size(), 8u + 1078);
    const Bytes headers = BmpHeaders(5, 1, 8, true);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 54), headers);
    // Entry 222 starts at 54 + 4 x 222 = 942, and its bytes run blue, green, red, zero.
    EXPECT_EQ(Bytes(bytes.begin() + 54 + 4 * 222, bytes.begin() + 54 + 4 * 223),
              (Bytes{192, 64, 32, 0}));
    EXPECT_EQ(Bytes(bytes.begin() + 54 + 4 * 255, bytes.begin() + 1078), (Bytes{16, 16, 16, 0}));
    // 236 is written as 234 and 240 as 215, while the other three indexes stay as they are; three
    // zeros pad the row.
    EXPECT_EQ(Bytes(bytes.begin() + 1078, bytes.end()), (Bytes{0, 86, 234, 215, 255, 0, 0, 0}));
}

TEST(ZEVWriteBmp, GreyImageInTheColourForm) {
    const auto image = ZEVBitmapGreyToDevice(Record(4, 1, 0x01, 0, {0x1B, 0x00}));
    ASSERT_TRUE(image);
    const Bytes bytes = ZEVBmpBytes(*image, true);
    // The levels 0, 1, 2 and 3 become palette indexes here, because in a 256-colour file a level
    // used as an index would pick some other colour.
    EXPECT_EQ(Bytes(bytes.begin() + 1078, bytes.end()), (Bytes{0, 251, 245, 215}));
}

TEST(ZEVWriteBmp, ColourImageInTheGreyForm) {
    // The luminance of each palette colour picks the grey.
    const auto image = ZEVBitmapColourToDevice(Record(4, 1, 0x07, 1, {0, 86, 172, 215}));
    ASSERT_TRUE(image);
    const Bytes bytes = ZEVBmpBytes(*image, false);
    // The indexes 0, 86, 172 and 215 give the levels 0, 1, 3 and 3, packed two to a byte with the
    // left pixel high; two zero bytes pad the row to 4.
    EXPECT_EQ(Bytes(bytes.begin() + 118, bytes.end()), (Bytes{0x01, 0x33, 0x00, 0x00}));
}

// Gives each test a directory of its own, so that what is found in it afterwards was put there by
// the write under test.
class ZEVWriteBmpFile : public ::testing::Test {
protected:
    void SetUp() override { m_dir = izav::test::MakeTempDir("bmp"); }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_F(ZEVWriteBmpFile, WritesTheBytesAndNothingElse) {
    const auto image = ZEVBitmapGreyToDevice(Record(3, 2, 0x18, 0, {0xA0, 0x40}));
    ASSERT_TRUE(image);
    const fs::path path = m_dir / "bitmap_id7.bmp";
    ASSERT_TRUE(ZEVWriteBmp(path, *image, false));
    std::ifstream in(path, std::ios::binary);
    const Bytes written{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(written, ZEVBmpBytes(*image, false));
    // The distance between the iterators counts the directory's entries: one means that no helper
    // file was left beside the bitmap.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(ZEVWriteBmpFile, UnwritablePathGivesFalseAndLeavesNoFile) {
    const auto image = ZEVBitmapGreyToDevice(Record(3, 2, 0x18, 0, {0xA0, 0x40}));
    ASSERT_TRUE(image);
    EXPECT_FALSE(ZEVWriteBmp(m_dir / "missing" / "b.bmp", *image, false));
    EXPECT_TRUE(fs::is_empty(m_dir));
    // Five pixels for a 3 x 2 image: the pixel count no longer matches the dimensions, so the
    // write must be refused although the path itself is fine.
    ZEVImage broken = *image;
    broken.pixels.pop_back();
    EXPECT_FALSE(ZEVWriteBmp(m_dir / "b.bmp", broken, false));
    EXPECT_TRUE(fs::is_empty(m_dir));
}

} // namespace
