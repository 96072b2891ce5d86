/*
 * Checks the SIF bit stream in both directions: byte-exact cases pin down what SifStreamWriter
 * produces, round trips feed its output to the reader, and short buffers test where
 * SifStreamReader stops. Bits fill a byte from the least significant end. A run of four 1 bits
 * opens a marker, so symbol data that forms such a run is written as the escape 0xEF. The other
 * tests fix the numbers around the stream: gap codes, time units, carrier words and the symbol
 * width for a table size.
 */
#include <gtest/gtest.h>

#include <random>

#include "support/case_names.h"
#include "support/ircode/sif_items.h"
#include "translator/ircode/sif_format.h"

using namespace izav::ircode;
using izav::ircode::test::Mark;
using izav::ircode::test::Sym;

namespace {

// The writer appends to the vector it is given. A callback that ends with PutSymbol(0, 0) flushes
// the bits still left over.
std::vector<uint8_t> Stream(const std::function<void(SifStreamWriter&)>& write) {
    std::vector<uint8_t> bytes;
    SifStreamWriter out(bytes);
    write(out);
    return bytes;
}

} // namespace

// Two 3s at two bits each are 1111, which a reader would take for the start of a marker.
TEST(SifWriter, WidthTwoSymbolsThreeThreeBecomeTheEscape) {
    const auto bytes = Stream([](SifStreamWriter& w) {
        w.PutSymbol(3, 2);
        w.PutSymbol(3, 2);
        w.PutSymbol(0, 0);
    });
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xEF}));
}

// Six bytes are already in the vector, so the marker must land behind them at index 6. With 0
// padding bits it fills that byte by itself.
TEST(SifWriter, FirstMarkerLandsInTheFirstStreamByte) {
    std::vector<uint8_t> bytes = {0x00, 0x0F, 0x6E, 0x02, 0x65, 0xA8};
    SifStreamWriter w(bytes);
    w.PutLiteral(0xAF, 0);
    EXPECT_EQ(bytes.size(), 7u);
    EXPECT_EQ(bytes[6], 0xAF);
}

// An index v from 3 up takes four bits, (v - 3) | 12. For 4 that is 1 | 12 = 13 = 0x0D.
TEST(SifWriter, VariableWidthIndexFourIsBits1011) {
    const auto bytes = Stream([](SifStreamWriter& w) {
        w.PutSymbol(4, 3);
        w.PutSymbol(0, 0);
    });
    ASSERT_EQ(bytes.size(), 1u);
    EXPECT_EQ(bytes[0], 0x0D); // bits 1,0,1,1 least significant first
}

// 5 | 0x1FF << 3 is 0xFFD, twelve bits split into 0xFD and 0x0F. The partly filled second byte is
// in the vector without a flush, and PutBits passes nine 1 bits through unescaped.
TEST(SifWriter, BitsArePackedLeastSignificantFirstAcrossBytes) {
    const auto bytes = Stream([](SifStreamWriter& w) {
        w.PutBits(0x5, 3);
        w.PutBits(0x1FF, 9);
    });
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xFD, 0x0F}));
}

// 0xEF shifted up by one is 0x1DE, hence 0xDE, 0x01. Had the four 1 bits stayed in front of the
// escape, the stream would be 14 bits long instead of 10.
TEST(SifWriter, EscapeDropsExactlyFourPendingBits) {
    // Width 1: 0,1,1,1,1,0 -> bit 0, then 0xEF, then the 0 flushed.
    const auto bytes = Stream([](SifStreamWriter& w) {
        for (unsigned v : {0u, 1u, 1u, 1u, 1u, 0u})
            w.PutSymbol(v, 1);
        w.PutSymbol(0, 0);
    });
    // bit 0 = 0, bits 1..8 = 0xEF, bit 9 = 0
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xDE, 0x01}));
}

TEST(SifLookup, FirstEqualEntryOr255) {
    const uint8_t table[] = {0x20, 0x40, 0x20};
    EXPECT_EQ(LookupTableIndex(table, 3, 0x20), 0);
    EXPECT_EQ(LookupTableIndex(table, 3, 0x40), 1);
    EXPECT_EQ(LookupTableIndex(table, 2, 0x60), 255);
}

struct WidthCase {
    SymbolWidth width;
    int code; // the n argument of PutSymbol
    int pad;  // padding bits before a marker
    unsigned maxValue;
};
class SifRoundTrip : public ::testing::TestWithParam<WidthCase> {};

// The fixed seed makes a failing trial repeatable. The same list, which can be empty, is written
// before and after a frame marker, so the second half shows that writer and reader carry on
// correctly behind one.
TEST_P(SifRoundTrip, RandomSymbolListsComeBack) {
    const auto c = GetParam();
    std::mt19937 random(1234);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<unsigned> symbols(random() % 60);
        for (auto& s : symbols)
            s = random() % (c.maxValue + 1);
        std::vector<uint8_t> bytes;
        SifStreamWriter w(bytes);
        for (unsigned s : symbols)
            w.PutSymbol(s, c.code);
        w.PutLiteral(sif::kFrame, c.pad);
        for (unsigned s : symbols)
            w.PutSymbol(s, c.code);
        w.PutLiteral(sif::kEnd, c.pad);

        std::vector<test::StreamItem> items;
        ASSERT_TRUE(test::ReadStreamItems(bytes, 0, c.width, items));
        std::vector<test::StreamItem> expected;
        // The padding in front of a marker comes back as one extra symbol 0, so it has to be part
        // of the expected list.
        for (int part = 0; part < 2; ++part) {
            for (unsigned s : symbols)
                expected.push_back(Sym(s));
            expected.push_back(Sym(0)); // padding
            expected.push_back(Mark(part == 0 ? sif::kFrame : sif::kEnd));
        }
        ASSERT_EQ(items, expected) << "trial " << trial;
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, SifRoundTrip,
                         ::testing::Values(WidthCase{SymbolWidth::One, 1, 1, 1},
                                           WidthCase{SymbolWidth::Two, 2, 2, 3},
                                           WidthCase{SymbolWidth::Variable, 3, 3, 5},
                                           WidthCase{SymbolWidth::Four, 4, 4, 15}),
                         izav::test::CaseName);

// 0x0F is enough for one marker item; the next call finds no bits left and must return false
// instead of reading on. In 0xFF the first GetBits takes four bits, and the other four open a
// marker whose second half lies past the buffer.
TEST(SifReader, StopsAtTheEndOfTheBuffer) {
    const std::vector<uint8_t> bytes = {0x0F}; // a marker start cut short: 4 bits of 1, then 0s
    SifStreamReader reader(bytes.data(), bytes.size(), 0);
    SifStreamReader::Item item;
    ASSERT_TRUE(reader.GetItem(SymbolWidth::Four, item));
    EXPECT_TRUE(item.marker);
    EXPECT_FALSE(reader.GetItem(SymbolWidth::Four, item));
    const std::vector<uint8_t> cut = {0xFF};
    SifStreamReader half(cut.data(), cut.size(), 0);
    unsigned v;
    EXPECT_TRUE(half.GetBits(4, v));
    EXPECT_FALSE(half.GetItem(SymbolWidth::Two, item)); // 1111 then nothing
}

struct VariableCase {
    unsigned sixBits;
    int bits;
    unsigned value;
};
class VariableReader : public ::testing::TestWithParam<VariableCase> {};
// A symbol takes four bits when bits 2 and 3 are both 1, unless bits 2 to 5 are all 1, which is a
// marker behind a two-bit symbol. So 0b111101 gives 1 in two bits, although its low four bits,
// 1101, would read as 4.
TEST_P(VariableReader, TakesTwoOrFourBitsByTheSixBitRule) {
    const auto c = GetParam();
    const std::vector<uint8_t> bytes = {uint8_t(c.sixBits), 0};
    SifStreamReader reader(bytes.data(), bytes.size(), 0);
    SifStreamReader::Item item;
    ASSERT_TRUE(reader.GetItem(SymbolWidth::Variable, item));
    EXPECT_FALSE(item.marker);
    EXPECT_EQ(item.bits, c.bits);
    EXPECT_EQ(item.value, c.value);
}
INSTANTIATE_TEST_SUITE_P(Rule, VariableReader,
                         ::testing::Values(VariableCase{0b111101, 2, 1}, // marker follows
                                           VariableCase{0b001100, 4, 3}, // (v-3)|12 with v = 3
                                           VariableCase{0b001110, 4, 5},
                                           VariableCase{0b000110, 2, 2},
                                           VariableCase{0b001000, 2, 0}),
                         izav::test::CaseName);

struct GapCase {
    uint8_t flags;
    uint8_t code;
    int64_t time;
};
class GapTimes : public ::testing::TestWithParam<GapCase> {};
// The top bit of the code picks the larger unit and the low seven bits count it: 0xA8 with flags
// 0x6E is 40 * 2244608 = 89784320. The flags choose the units; the small one is 561152 for 0x48
// but 140288 for 0x88.
TEST_P(GapTimes, FollowTheFormatAndKind) {
    const auto c = GetParam();
    EXPECT_EQ(GapTime(c.flags, c.code), c.time);
}
INSTANTIATE_TEST_SUITE_P(
    Table, GapTimes,
    ::testing::Values(GapCase{0x6E, 0xA8, 89784320}, GapCase{0x40, 0x7F, 63500000},
                      GapCase{0x40, 0x81, 4000000}, GapCase{0x80, 0x02, 1000000},
                      GapCase{0x48, 0x01, 561152}, GapCase{0x08, 0x01, 561152},
                      GapCase{0xC8, 0x02, 1122304}, GapCase{0x88, 0x01, 140288},
                      GapCase{0x88, 0x81, 2244608}, GapCase{0x48, 0x00, 0}),
    izav::test::CaseName);

// The switch compares the time before rounding: 63500001 / 500000 would still round to 127, yet
// the larger unit is used and 15.9 becomes 16. Half a unit rounds up, a negative time gives 0, and
// a count above seven bits is held at 127, which makes 0xFF.
TEST(GapCodes, EncodeRoundsToTheNearestUnitAndSwitchesAbove127) {
    const GapUnits a{561152, 2244608};
    const GapUnits b{500000, 4000000};
    EXPECT_EQ(EncodeGap(88889000, a), 0xA8);
    EXPECT_EQ(EncodeGap(127 * 500000, b), 0x7F);
    EXPECT_EQ(EncodeGap(127 * 500000 + 1, b), 0x80 | 16);
    EXPECT_EQ(EncodeGap(249999, b), 0);
    EXPECT_EQ(EncodeGap(250000, b), 1);
    EXPECT_EQ(EncodeGap(int64_t(1) << 40, b), 0xFF); // saturates
    EXPECT_EQ(EncodeGap(-5, b), 0);
}

struct UnitCase {
    uint8_t flags;
    uint8_t multiplier;
    int64_t timeUnit;
    int carrierWord;
};
class SifUnits : public ::testing::TestWithParam<UnitCase> {};
// The time unit is the multiplier times 250 or 274, chosen by the flags: 100 gives 25000 for 0x40
// and 27400 for 0x6E. The carrier word depends on both arguments too, as multiplier 4 gives 4 for
// 0xC0 and 1 for 0xE0.
TEST_P(SifUnits, TimeUnitAndCarrierWord) {
    const auto c = GetParam();
    EXPECT_EQ(TimeUnit(c.flags, c.multiplier), c.timeUnit);
    EXPECT_EQ(CarrierWord(c.flags, c.multiplier), c.carrierWord);
}
INSTANTIATE_TEST_SUITE_P(Table, SifUnits,
                         ::testing::Values(UnitCase{0x6E, 101, 27674, 114},
                                           UnitCase{0x6E, 100, 27400, 113},
                                           UnitCase{0x40, 100, 25000, 103},
                                           UnitCase{0x80, 3, 822, 13}, UnitCase{0x9C, 3, 822, 13},
                                           UnitCase{0x28, 4, 1096, 1}, UnitCase{0xC0, 4, 1000, 4},
                                           UnitCase{0xE0, 4, 1096, 1}),
                         izav::test::CaseName);

TEST(SifUnits, LongUnit) {
    EXPECT_EQ(LongUnit(0x40, 8), 97544);
    EXPECT_EQ(LongUnit(0x40, 9), 17536);
    EXPECT_EQ(LongUnit(0x80, 8), 17536);
}

// The limits follow from the highest index, one less than the size. Six entries need index 5, the
// last one the variable width can write; a seventh would need (6 - 3) | 12 = 15, the four 1 bits
// of a marker.
TEST(SifWidths, ByTableSize) {
    EXPECT_EQ(WidthForTableSize(1), SymbolWidth::One);
    EXPECT_EQ(WidthForTableSize(2), SymbolWidth::One);
    EXPECT_EQ(WidthForTableSize(3), SymbolWidth::Two);
    EXPECT_EQ(WidthForTableSize(4), SymbolWidth::Two);
    EXPECT_EQ(WidthForTableSize(5), SymbolWidth::Variable);
    EXPECT_EQ(WidthForTableSize(6), SymbolWidth::Variable);
    EXPECT_EQ(WidthForTableSize(7), SymbolWidth::Four);
    EXPECT_EQ(WidthForTableSize(15), SymbolWidth::Four);
}
