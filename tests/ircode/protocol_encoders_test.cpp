/*
 * Checks the RC5, RC5x and RC6 encoders by taking apart the byte streams they return. Header and
 * table bytes are compared directly. For the fields, SplitFrames separates the run symbols of the
 * two frames, HalfBits expands them into on and off levels through the stream's own duration
 * table, and Decode reads the bits back. Both frames of a stream must carry the same fields and
 * differ in the toggle.
 */
#include <gtest/gtest.h>

#include "support/case_names.h"
#include "support/ircode/sif_items.h"
#include "translator/ircode/protocol_encoders.h"

using namespace izav::ircode;
using izav::ircode::test::Mark;
using izav::ircode::test::StreamItem;
using izav::ircode::test::Sym;

namespace {

// Six header bytes, the table and two marker bytes come before the first item read, so a two-entry
// RC5 stream is read from byte 10, its 0xAF. The width marker is among the bytes passed over,
// which is why callers must supply the symbol width themselves.
constexpr std::size_t kStreamStart(int tableEntries) {
    return 6 + tableEntries + 2;
}

// The data symbols of the two frames, padding included, split at the markers.
struct Frames {
    std::vector<unsigned> first, second;
};

Frames SplitFrames(const std::vector<uint8_t>& sif, int tableEntries, SymbolWidth width) {
    std::vector<StreamItem> items;
    EXPECT_TRUE(test::ReadStreamItems(sif, kStreamStart(tableEntries), width, items));
    Frames frames;
    int frame = -1;
    for (const auto& item : test::WithoutPadding(items)) {
        if (item.marker) {
            // The first kRepeat marker opens the first frame and the next one the second. Other
            // markers, such as a width change, leave the current frame as it is.
            if (item.value == sif::kRepeat)
                ++frame;
            continue;
        }
        (frame == 0 ? frames.first : frames.second).push_back(item.value);
    }
    return frames;
}

// Half-bits of a frame from its run symbols: runs alternate on and off.
std::vector<uint8_t> HalfBits(const std::vector<unsigned>& runs, const uint8_t* table,
                              unsigned unit) {
    std::vector<uint8_t> half;
    uint8_t level = 1;
    for (unsigned index : runs) {
        // A table entry divided by the unit is the run length in half-bits. With entries 0x20 and
        // 0x40 and unit 0x20, the runs 0, 0, 1 give the levels 1, 0, 1, 1.
        half.insert(half.end(), table[index] / unit, level);
        level ^= 1;
    }
    return half;
}

// Bits of a Manchester list where `one` is the first half of a 1.
unsigned Decode(const std::vector<uint8_t>& half, std::size_t from, int bits, uint8_t one) {
    unsigned value = 0;
    for (int i = 0; i < bits; ++i) {
        // Bits are read highest first, two half-bits each, so `half` must reach from + 2 * bits;
        // the callers pad it for that. With `one` 0, the levels 0, 1, 1, 0 read as binary 10.
        const std::size_t at = from + std::size_t(2 * i);
        EXPECT_NE(half[at], half[at + 1]) << "not a Manchester pair at " << at;
        value = (value << 1) | (half[at] == one ? 1u : 0u);
    }
    return value;
}

std::vector<unsigned> Repeat(std::vector<unsigned> head, std::size_t n, unsigned v) {
    head.insert(head.end(), n, v);
    return head;
}

} // namespace

TEST(EncodeRC5, HeaderAndTable) {
    const auto sif = EncodeRC5(0x0001);
    ASSERT_GE(sif.size(), 10u);
    EXPECT_EQ(std::vector<uint8_t>(sif.begin(), sif.begin() + 10),
              (std::vector<uint8_t>{0x00, 0x0F, 0x6E, 0x02, 0x65, 0xA8, 0x20, 0x40, 0x3F, 0x4F}));
    EXPECT_EQ(sif[10], 0xAF);
}

TEST(EncodeRC5, SystemZeroCommandZeroRuns) {
    const Frames f = SplitFrames(EncodeRC5(0), 2, SymbolWidth::One);
    // The word is 1, 1, toggle 0 and eleven zeros, with a 1 sent as off-on and a 0 as on-off. The
    // second 1 and the toggle bit meet in an on-run of two half-bits, index 1. After it come 23
    // single half-bits, of which the final off is not sent, leaving 22.
    EXPECT_EQ(f.first, Repeat({0, 0, 1}, 22, 0));
    // Toggle 1 moves the double on-run one bit later: two more single runs before it and two fewer
    // after it.
    EXPECT_EQ(f.second, Repeat({0, 0, 0, 0, 1}, 20, 0));
}

TEST(EncodeRC5, StreamMarkersInOrder) {
    std::vector<StreamItem> items;
    ASSERT_TRUE(test::ReadStreamItems(EncodeRC5(0), kStreamStart(2), SymbolWidth::One, items));
    std::vector<StreamItem> markers;
    for (const auto& item : items)
        if (item.marker)
            markers.push_back(item);
    EXPECT_EQ(markers, (std::vector<StreamItem>{Mark(0xAF), Mark(0x3F), Mark(0x4F), Mark(0xAF),
                                                Mark(0xDF)}));
}

struct RC5Case {
    unsigned system, command;
};
class RC5Fields : public ::testing::TestWithParam<RC5Case> {};
TEST_P(RC5Fields, BothFramesCarryTheFieldsAndDifferInTheToggle) {
    const auto c = GetParam();
    const auto sif = EncodeRC5((c.system << 8) | c.command);
    ASSERT_FALSE(sif.empty());
    const Frames f = SplitFrames(sif, 2, SymbolWidth::One);
    for (int toggle = 0; toggle < 2; ++toggle) {
        auto half = HalfBits(toggle ? f.second : f.first, &sif[6], 0x20);
        // Without this half-bit every pair would straddle two bits and Decode would read the wrong
        // halves.
        half.insert(half.begin(), 0); // the unsent first half of the start bit
        half.resize(28, 0);           // the dropped final off-run
        const unsigned word = Decode(half, 0, 14, 0);
        EXPECT_EQ(word >> 13, 1u);
        // Bit 12 is the inverse of command bit 6, so commands from 0x40 to 0x7F send it as 0 while
        // the low six bits travel at the end of the word.
        EXPECT_EQ((word >> 12) & 1, c.command < 0x40 ? 1u : 0u);
        EXPECT_EQ((word >> 11) & 1, unsigned(toggle));
        EXPECT_EQ((word >> 6) & 31, c.system);
        EXPECT_EQ(word & 63, c.command & 63);
    }
}
INSTANTIATE_TEST_SUITE_P(Values, RC5Fields,
                         ::testing::Values(RC5Case{0, 0}, RC5Case{0, 1}, RC5Case{5, 35},
                                           RC5Case{31, 63}, RC5Case{0, 0x40}, RC5Case{17, 0x7F}),
                         izav::test::CaseName);

TEST(EncodeRC5, OutOfRangeFails) {
    // Failure shows as an empty vector. The largest accepted value, 0x1F7F, is system 31 with
    // command 0x7F.
    EXPECT_TRUE(EncodeRC5(0x0080).empty()); // command 0x80
    EXPECT_TRUE(EncodeRC5(0x2000).empty()); // system 32
    EXPECT_FALSE(EncodeRC5(0x1F7F).empty());
}

struct RC5xCase {
    unsigned system, command, data;
    // The pause lasts four half-bits of 0x20 and merges with an off half on either side. A system
    // ending in 0 adds one before it and a command whose bit 5 is set adds one after it, giving
    // 128, 160 or 192.
    uint8_t pauseEntry;
};
class RC5xFields : public ::testing::TestWithParam<RC5xCase> {};
TEST_P(RC5xFields, PauseEntryAndFields) {
    const auto c = GetParam();
    const auto sif = EncodeRC5x(c.system, c.command, c.data);
    EXPECT_EQ(std::vector<uint8_t>(sif.begin(), sif.begin() + 6),
              (std::vector<uint8_t>{0x00, 0x0F, 0x6E, 0x03, 0x64, 0xA2}));
    EXPECT_EQ(sif[6], 0x20);
    EXPECT_EQ(sif[7], 0x40);
    EXPECT_EQ(sif[8], c.pauseEntry);
    const Frames f = SplitFrames(sif, 3, SymbolWidth::Two);
    for (int toggle = 0; toggle < 2; ++toggle) {
        auto half = HalfBits(toggle ? f.second : f.first, &sif[6], 0x20);
        half.insert(half.begin(), 0);
        // 44 half-bits are 8 lead bits, the pause of 4 half-bits at 16 to 19, and 12 bits of
        // command and data from 20 on.
        half.resize(44, 0);
        const unsigned lead = Decode(half, 0, 8, 0);
        EXPECT_EQ(lead >> 7, 1u);
        EXPECT_EQ((lead >> 6) & 1, (c.command & 0x40) ? 0u : 1u);
        EXPECT_EQ((lead >> 5) & 1, unsigned(toggle));
        EXPECT_EQ(lead & 31, c.system & 31);
        for (int i = 16; i < 20; ++i)
            EXPECT_EQ(half[std::size_t(i)], 0);
        EXPECT_EQ(Decode(half, 20, 12, 0), ((c.command & 63) << 6) | (c.data & 63));
    }
}
INSTANTIATE_TEST_SUITE_P(Values, RC5xFields,
                         ::testing::Values(RC5xCase{0, 0, 0, 160},    // bit 0 then pause then 0
                                           RC5xCase{1, 0, 0, 128},    // system ends in 1
                                           RC5xCase{0, 0x20, 0, 192}, // command starts with 1
                                           RC5xCase{1, 0x20, 5, 160}, RC5xCase{31, 0x7F, 63, 160}),
                         izav::test::CaseName);

TEST(EncodeRC6, HeaderTableAndLeader) {
    const auto sif = EncodeRC6(0x12, 0x34);
    EXPECT_EQ(std::vector<uint8_t>(sif.begin(), sif.begin() + 12),
              (std::vector<uint8_t>{0x00, 0x0F, 0x6E, 0x04, 0x64, 0xA8, 0x10, 0x20, 0x30, 0x60,
                                    0x3F, 0x5F}));
    const Frames f = SplitFrames(sif, 4, SymbolWidth::Two);
    ASSERT_GE(f.first.size(), 2u);
    // Entry 3 is 0x60 and entry 1 is 0x20, so with a half-bit of 0x10 the leader is six on and two
    // off.
    EXPECT_EQ(f.first[0], 3u);
    EXPECT_EQ(f.first[1], 1u);
    EXPECT_EQ(f.second[0], 3u);
    EXPECT_EQ(f.second[1], 1u);
}

struct RC6Case {
    unsigned system, command;
};
class RC6Fields : public ::testing::TestWithParam<RC6Case> {};
TEST_P(RC6Fields, BothFramesCarryTheFieldsAndTheToggleTrailer) {
    const auto c = GetParam();
    const auto sif = EncodeRC6(c.system, c.command);
    const Frames f = SplitFrames(sif, 4, SymbolWidth::Two);
    for (int toggle = 0; toggle < 2; ++toggle) {
        auto half = HalfBits(toggle ? f.second : f.first, &sif[6], 0x10);
        // 52 half-bits are the leader (8), a start bit and three zero bits (8), the double-length
        // toggle (4) and 16 field bits (32).
        half.resize(52, 0);
        EXPECT_EQ(std::vector<uint8_t>(half.begin(), half.begin() + 8),
                  (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 0, 0}));
        // RC6 has the opposite polarity to RC5: a 1 is on-off, hence the last argument 1.
        EXPECT_EQ(Decode(half, 8, 1, 1), 1u);
        EXPECT_EQ(Decode(half, 10, 3, 1), 0u);
        const std::vector<uint8_t> trailer(half.begin() + 16, half.begin() + 20);
        EXPECT_EQ(trailer,
                  toggle ? (std::vector<uint8_t>{1, 1, 0, 0}) : (std::vector<uint8_t>{0, 0, 1, 1}));
        // Only the low byte of each field is sent: system 0x1FF with command 0x100 reads back as
        // 0xFF00.
        EXPECT_EQ(Decode(half, 20, 16, 1), ((c.system & 0xFF) << 8) | (c.command & 0xFF));
    }
}
INSTANTIATE_TEST_SUITE_P(Values, RC6Fields,
                         ::testing::Values(RC6Case{0, 0}, RC6Case{0x12, 0x34}, RC6Case{0xFF, 0xFF},
                                           RC6Case{0x80, 0x01}, RC6Case{0x1FF, 0x100}),
                         izav::test::CaseName);

TEST(ProtocolEncoders, PaddingAndMarkersSitBetweenTheFrames) {
    for (const auto& sif : {EncodeRC5x(3, 9, 1), EncodeRC6(3, 9)}) {
        const int entries = sif[3];
        std::vector<StreamItem> items;
        ASSERT_TRUE(test::ReadStreamItems(sif, kStreamStart(entries), SymbolWidth::Two, items));
        // Reading starts after the opening markers, so the first 0x3F found is the one between the
        // frames.
        auto frame = std::find(items.begin(), items.end(), Mark(0x3F));
        ASSERT_NE(frame, items.end());
        EXPECT_EQ(*(frame - 1), Sym(0));
        EXPECT_EQ(*(frame + 1), Mark(0x5F));
        EXPECT_EQ(*(frame + 2), Mark(0xAF));
        EXPECT_EQ(items.back(), Mark(0xDF));
        EXPECT_EQ(items[items.size() - 2], Sym(0));
    }
}
