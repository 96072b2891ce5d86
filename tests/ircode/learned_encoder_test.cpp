#include <gtest/gtest.h>

#include <random>

#include "support/case_names.h"
#include "support/ircode/kps_blocks.h"
#include "translator/ircode/ircode_api.h"
#include "translator/ircode/learned_encoder.h"
#include "translator/ircode/protocol_table.h"
#include "translator/ircode/sif_decoder.h"
#include "translator/ircode/sif_format.h"
#include "translator/ircode/timing_generators.h"

using namespace izav::ircode;
using izav::ircode::test::ThroughTheExports;

namespace {

IRDCB Learned(uint16_t carrier, uint16_t once, uint16_t repeat, std::vector<uint16_t> words,
              uint16_t details = kTypeLearned) {
    IRDCB code;
    code.details = details;
    code.carrier = carrier;
    code.onceCtr = once;
    code.repeatCtr = repeat;
    std::copy(words.begin(), words.end(), code.data.begin());
    return code;
}

// The decoded burst pairs without the protocol recognition at the end.
IRDCB DecodeTiming(std::vector<uint8_t> sif) {
    uint8_t toggle = 0;
    IRDCB code;
    EXPECT_TRUE(UnpackSIF(sif, toggle));
    EXPECT_TRUE(SIFToIRDCB(sif, code));
    return code;
}

std::vector<uint16_t> RandomPairs(std::mt19937& random, int pairs, int lowOn, int highOn,
                                  int lowOff, int highOff) {
    std::vector<uint16_t> words;
    for (int i = 0; i < pairs; ++i) {
        words.push_back(uint16_t(lowOn + int(random() % unsigned(highOn - lowOn + 1))));
        words.push_back(uint16_t(lowOff + int(random() % unsigned(highOff - lowOff + 1))));
    }
    return words;
}

int64_t Ns(const IRDCB& code, int i) {
    return int64_t(code.data[std::size_t(i)]) * code.carrier * 241;
}

// The escape markers of a stream without explicit gaps.
int EscapeCount(const std::vector<uint8_t>& sif) {
    const int entries = sif[3] & 0x1F;
    SifStreamReader reader(sif.data(), sif.size(), std::size_t(6 + entries));
    SymbolWidth width = WidthForTableSize(entries);
    SifStreamReader::Item item;
    int escapes = 0;
    while (reader.GetItem(width, item) && !(item.marker && item.value == sif::kEnd)) {
        escapes += item.escape ? 1 : 0;
        if (item.marker && item.value >= sif::kWidth1 && item.value <= sif::kWidth4)
            width = WidthForMarker(uint8_t(item.value));
    }
    return escapes;
}

} // namespace

TEST(FindRepetition, FourFramesOfEightWords) {
    std::vector<uint16_t> words;
    for (int frame = 0; frame < 4; ++frame)
        for (uint16_t w : {10, 20, 30, 40, 10, 50, 30, 900})
            words.push_back(w);
    words.back() = 3000; // the final gap
    int start = -1, period = -1;
    ASSERT_TRUE(FindRepetition(words.data(), int(words.size()), 2, CleanupTolerance(0).modulated,
                               start, period));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(period, 8);
}

TEST(FindRepetition, ShortensAPeriodMadeOfRepeats) {
    std::vector<uint16_t> words = {100, 100};
    for (int i = 0; i < 8; ++i)
        for (uint16_t w : {10, 20})
            words.push_back(w);
    int start = -1, period = -1;
    ASSERT_TRUE(FindRepetition(words.data(), int(words.size()), 2, CleanupTolerance(0).modulated,
                               start, period));
    EXPECT_EQ(start, 2);
    EXPECT_EQ(period, 2);
}

TEST(FindRepetition, NoRepetition) {
    std::mt19937 random(5);
    auto words = RandomPairs(random, 20, 10, 500, 10, 500);
    int start = -1, period = -1;
    EXPECT_FALSE(FindRepetition(words.data(), int(words.size()), 2, CleanupTolerance(0).modulated,
                                start, period));
}

TEST(CleanupLearned, CodeWithRepeatPartIsUnchanged) {
    IRDCB code = Learned(100, 1, 1, {10, 20, 30, 40});
    const IRDCB before = code;
    EXPECT_EQ(CleanupLearned(code, CleanupTolerance(2), true), 1);
    EXPECT_EQ(code, before);
}

TEST(CleanupLearned, RepeatedFramesBecomeTheRepeatPart) {
    std::vector<uint16_t> words = {400, 200};
    for (int frame = 0; frame < 3; ++frame)
        for (uint16_t w : {20, 60, 20, 20, 20, 60, 20, 800})
            words.push_back(w);
    IRDCB code = Learned(100, uint16_t(words.size() / 2), 0, words);
    EXPECT_EQ(CleanupLearned(code, CleanupTolerance(0), false), 1);
    EXPECT_EQ(code.onceCtr, 1);
    EXPECT_EQ(code.repeatCtr, 4);
}

TEST(CleanupLearned, NoisyRC5TimingBecomesTheProtocolCode) {
    IRDCB rc5;
    uint8_t counter = 0;
    IRDCB typed;
    typed.details = kTypeRC5;
    typed.repeatCtr = 1;
    typed.data[0] = 5;
    typed.data[1] = 35;
    ASSERT_TRUE(TimingCopy(typed, rc5, counter));
    // Three frames without repeat part, each word off by up to 2 periods.
    std::mt19937 random(3);
    const int n = rc5.DataWordCount();
    IRDCB noisy = Learned(115, uint16_t(3 * n / 2), 0, {});
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < n; ++i)
            noisy.data[std::size_t(f * n + i)] =
                uint16_t(rc5.data[std::size_t(i)] + random() % 3 - 1);
    EXPECT_EQ(CleanupLearned(noisy, CleanupTolerance(0), true), 1);
    EXPECT_EQ(noisy.details, kTypeRC5);
    EXPECT_EQ(noisy.data[0], 5);
    EXPECT_EQ(noisy.data[1], 35);
}

TEST(EncodeLearned, CarrierGivesTheUnitMultiplier) {
    uint8_t counter = 0;
    std::vector<uint8_t> sif;
    ASSERT_TRUE(EncodeLearned(Learned(115, 0, 2, {32, 32, 64, 3000}), counter, sif));
    EXPECT_EQ(sif[0], 0x00);
    EXPECT_EQ(sif[1], 0x0F);
    EXPECT_EQ(sif[4], 101);
    EXPECT_EQ(sif[2] & 0xC0, 0x40);
}

// The unit multiplier is the carrier period in 274 ns units, rounded to the
// nearest, for every code as learned or typed: also for one whose words are
// each a word that a SIF with the next multiplier gives (20 to 79 and the
// gap word 100 at multiplier 102) but whose SIF, of at most 15 entries,
// would not give them all. Only a code that such a SIF reads back as word
// for word is its text, and gets the next multiplier again.
// 20 pairs of 40 different words (on-times 20 to 39, off-times 60 to 79)
// and the last off-time `last`: more than a table of 15 entries holds.
std::vector<uint16_t> Spread(uint16_t last) {
    std::vector<uint16_t> words;
    for (uint16_t i = 0; i < 20; ++i)
        words.insert(words.end(), {uint16_t(20 + i), uint16_t(60 + i)});
    words.back() = last;
    return words;
}

struct MultiplierCase {
    const char* name;
    uint16_t carrier;
    uint16_t once, repeat;
    std::vector<uint16_t> words;
    int multiplier;
};
class UnitMultiplier : public ::testing::TestWithParam<MultiplierCase> {};

TEST_P(UnitMultiplier, IsTheNearest) {
    const MultiplierCase& c = GetParam();
    uint8_t counter = 0;
    std::vector<uint8_t> sif;
    ASSERT_TRUE(EncodeLearned(Learned(c.carrier, c.once, c.repeat, c.words), counter, sif));
    EXPECT_EQ(sif[4], c.multiplier);
}

INSTANTIATE_TEST_SUITE_P(
    Carriers, UnitMultiplier,
    ::testing::Values(MultiplierCase{"36kHz", 115, 0, 2, {32, 32, 64, 3000}, 101},
                      MultiplierCase{"36kHzJittered", 115, 0, 20, Spread(100), 101},
                      MultiplierCase{"36kHzOnceJittered", 115, 20, 0, Spread(20), 101},
                      MultiplierCase{"36kHzReadBackOfTheNext", 115, 0, 2, {32, 32, 64, 100}, 102},
                      MultiplierCase{"38kHz", 109, 0, 2, {22, 21, 22, 1500}, 96},
                      MultiplierCase{"40kHz", 104, 0, 2, {22, 21, 22, 1500}, 91},
                      MultiplierCase{"39kHz", 105, 0, 2, {22, 21, 22, 1500}, 92},
                      MultiplierCase{"56kHz", 74, 0, 2, {22, 21, 22, 1500}, 65}),
    izav::test::CaseName);

// A code read back from a SIF whose multiplier lies above the nearest for
// the carrier word it reads back as (101 gives carrier word 114, whose
// nearest is 100) gets the multiplier and the SIF it was read from.
TEST(EncodeLearned, ACodeReadBackGetsItsMultiplierAgain) {
    std::mt19937 random(115);
    for (int i = 0; i < 50; ++i) {
        std::vector<uint16_t> words = RandomPairs(random, 12, 20, 40, 20, 90);
        words.back() = 3000;
        uint8_t counter = 0;
        std::vector<uint8_t> first, second;
        ASSERT_TRUE(EncodeLearned(Learned(115, 4, 8, words), counter, first));
        ASSERT_EQ(first[4], 101);
        const IRDCB back = DecodeTiming(first);
        ASSERT_EQ(back.carrier, 114);
        ASSERT_TRUE(EncodeLearned(back, counter, second));
        EXPECT_EQ(second, first);
    }
}

// Long codes as learned (up to eight frames, jittered, no repeat part) whose
// SIF stays above the size goal without repeat part, with room below the
// hard limit: what the library wrote is stored as it is, not cleaned
// again, and an edit of one word never changes the code's layout; an edit
// of a short duration changes that word only. (Every distinct duration is
// an entry of its own, so only a jitter of a period or two leaves an edit
// room in the table.)
TEST(EncodeLearned, AnEditOfOneWordOfALongCodeKeepsItsLayout) {
    std::mt19937 random(8);
    int tried = 0, wordChecks = 0;
    for (int n = 0; n < 40000 && tried < 3; ++n) {
        const int frames = 1 + int(random() % 8), bits = 4 + int(random() % 20);
        const int one = 20 + int(random() % 40), jitter = 1 + int(random() % 2);
        std::vector<int> frame = {150 + int(random() % 200), 80 + int(random() % 100)};
        for (int bit = 0; bit < bits; ++bit)
            frame.insert(frame.end(), {30, random() % 2 ? one : 3 * one});
        frame.insert(frame.end(), {30, 1000 + int(random() % 2000)});
        std::vector<uint16_t> words;
        for (int f = 0; f < frames; ++f)
            for (int w : frame)
                words.push_back(
                    uint16_t(std::max(1, w + int(random() % unsigned(2 * jitter + 1)) - jitter)));
        uint8_t counter = 0;
        std::vector<uint8_t> first, again;
        const uint16_t pairs = uint16_t(words.size() / 2);
        if (!EncodeLearned(Learned(uint16_t(100 + random() % 20), pairs, 0, words), counter, first))
            continue;
        const IRDCB written = DecodeTiming(first);
        // (A SIF at the hard limit has no room for an edit: the code is
        // shortened then. A full table has no room for the edited word's
        // value: its rarest value joins the nearest.)
        if (first.size() < kLearnedGoalSize || first.size() > kLearnedLimitSize - 8 ||
            written.repeatCtr != 0 || (first[3] & 0x1F) >= 14)
            continue;
        ++tried;
        ASSERT_TRUE(EncodeLearned(written, counter, again));
        EXPECT_EQ(again, first);
        for (int at : {5, written.DataWordCount() / 2, written.DataWordCount() - 1}) {
            IRDCB edited = written;
            ++edited.data[std::size_t(at)];
            std::vector<uint8_t> sif;
            ASSERT_TRUE(EncodeLearned(edited, counter, sif));
            const IRDCB back = DecodeTiming(sif);
            ASSERT_EQ(back.onceCtr, written.onceCtr) << at;
            ASSERT_EQ(back.repeatCtr, written.repeatCtr) << at;
            // An edit of a table entry's word (a short duration, not the
            // unstored last off-time) changes no other word.
            if (written.data[std::size_t(at)] >= 250 || at + 1 == written.DataWordCount())
                continue;
            ++wordChecks;
            for (int i = 0; i < written.DataWordCount(); ++i) {
                if (i != at) {
                    EXPECT_EQ(back.data[std::size_t(i)], written.data[std::size_t(i)])
                        << at << " " << i;
                }
            }
        }
    }
    EXPECT_EQ(tried, 3);
    EXPECT_GT(wordChecks, 0);
}

// A text the library wrote with the multiplier one above the nearest (a
// code learned at carrier word 116 gets multiplier 102 and reads back as
// carrier word 115), with one short duration edited to 119, a word no
// entry of that SIF reads back as: the code keeps its multiplier and every
// other word, and the edited word gets the nearest entry.
TEST(EncodeLearned, AnEditedTextKeepsTheMultiplierItWasWrittenWith) {
    std::mt19937 random(116);
    for (int n = 0; n < 20; ++n) {
        std::vector<uint16_t> words;
        for (int pair = 0; pair < 12; ++pair)
            words.insert(words.end(), {uint16_t(random() % 2 ? 20 : 30),
                                       uint16_t(random() % 2 ? 25 : 60 + 30 * (random() % 2))});
        words.back() = 3000;
        uint8_t counter = 0;
        std::vector<uint8_t> first, sif;
        ASSERT_TRUE(EncodeLearned(Learned(116, 0, 12, words), counter, first));
        ASSERT_EQ(first[4], 102);
        const IRDCB written = DecodeTiming(first);
        ASSERT_EQ(written.carrier, 115);
        IRDCB edited = written;
        edited.data[4] = 119;
        ASSERT_TRUE(EncodeLearned(edited, counter, sif));
        EXPECT_EQ(sif[4], 102);
        const IRDCB back = DecodeTiming(sif);
        ASSERT_EQ(back.carrier, 115);
        EXPECT_NEAR(back.data[4], 119, 1);
        for (int i = 0; i < written.DataWordCount(); ++i) {
            if (i != 4) {
                EXPECT_EQ(back.data[std::size_t(i)], written.data[std::size_t(i)]) << i;
            }
        }
    }
}

TEST(EncodeLearned, ModulatedTimingComesBackWithinOneTimeUnit) {
    std::mt19937 random(11);
    for (int trial = 0; trial < 50; ++trial) {
        const uint16_t carrier = uint16_t(95 + random() % 30);
        const int once = int(random() % 4), repeat = 1 + int(random() % 8);
        // Durations from a few distinct values, as a real code has.
        auto words = RandomPairs(random, once + repeat, 0, 0, 0, 0);
        const uint16_t ons[] = {20, 40, 60}, offs[] = {20, 60, 120, 2000};
        for (std::size_t i = 0; i < words.size(); i += 2) {
            words[i] = ons[random() % 3];
            words[i + 1] = offs[random() % 4];
        }
        words.back() = 2500;
        const IRDCB code = Learned(carrier, uint16_t(once), uint16_t(repeat), words);
        uint8_t counter = 0;
        std::vector<uint8_t> sif;
        ASSERT_TRUE(EncodeLearned(code, counter, sif)) << trial;
        const IRDCB back = DecodeTiming(sif);
        ASSERT_EQ(back.onceCtr, code.onceCtr) << trial;
        ASSERT_EQ(back.repeatCtr, code.repeatCtr) << trial;
        const int64_t unit = TimeUnit(sif[2], sif[4]);
        for (int i = 0; i < code.DataWordCount(); ++i) {
            int64_t expected = Ns(code, i);
            if (i % 2 == 1 && expected < 250000)
                expected = 250000; // off-times are made at least 250 us long
            // Off-times beyond the table travel as gap codes of 561 us units.
            // (their decoding divides by the time unit but counts in carrier periods).
            const int64_t gapUnit = expected > 127 * 561152 ? 2244608 : 561152;
            const int64_t slack =
                expected > 254 * unit ? expected / 100 + gapUnit / 2 + unit : 2 * unit;
            if (i % 2 == 0 && i + 1 < code.DataWordCount() && Ns(code, i + 1) < 250000)
                continue; // this on-time gave its time to the off-time
            EXPECT_NEAR(double(Ns(back, i)), double(expected), double(slack))
                << "trial " << trial << " word " << i;
        }
    }
}

// Runs of the second table entry give the data bits 1111 in width 1 (and
// 3, 3 in width 2): the writer escapes them only where its reader looks.
TEST(EncodeLearned, EscapedRunsComeBack) {
    for (int entries : {2, 4}) {
        std::vector<uint16_t> words;
        auto pairs = [&](int n, uint16_t on, uint16_t off) {
            for (int i = 0; i < n; ++i)
                words.insert(words.end(), {on, off});
        };
        pairs(8, 20, 20);
        if (entries == 2) {
            pairs(3, 40, 40); // index 1 four times and more in width 1
        } else {
            pairs(4, 80, 80);
            pairs(3, 40, 40);
            pairs(2, 60, 60); // index 3 twice and more in width 2
        }
        pairs(1, 20, 900);
        const IRDCB code = Learned(100, 0, uint16_t(words.size() / 2), words);
        uint8_t counter = 0;
        std::vector<uint8_t> sif;
        ASSERT_TRUE(EncodeLearned(code, counter, sif));
        ASSERT_EQ(sif[3], entries);
        EXPECT_GT(EscapeCount(sif), 0);
        const IRDCB back = DecodeTiming(sif);
        ASSERT_EQ(back.DataWordCount(), code.DataWordCount());
        for (int i = 0; i + 1 < code.DataWordCount(); ++i)
            EXPECT_NEAR(double(Ns(back, i)), double(Ns(code, i)), 2.0 * TimeUnit(sif[2], sif[4]))
                << i;
    }
}

TEST(EncodeLearned, CodeWithoutRepeatPartRepeatsItsFirstOffTimeAtTheEnd) {
    const IRDCB code = Learned(100, 3, 0, {40, 20, 20, 60, 40, 900});
    uint8_t counter = 0;
    std::vector<uint8_t> sif;
    ASSERT_TRUE(EncodeLearned(code, counter, sif));
    EXPECT_EQ(sif[5], 0);
    const IRDCB back = DecodeTiming(sif);
    EXPECT_EQ(back.onceCtr, 3);
    EXPECT_EQ(back.repeatCtr, 0);
    EXPECT_EQ(back.data[5], back.data[1]);
}

TEST(EncodeLearned, UnmodulatedPulsesFollowTheDecoderFormulas) {
    // Carrier word 13: 3,133 ns per word; pulses of 10 words (31 us).
    const IRDCB code = Learned(13, 0, 3, {10, 300, 10, 600, 10, 5000}, kTypeLearnedUnmodulated);
    uint8_t counter = 0;
    std::vector<uint8_t> sif;
    ASSERT_TRUE(EncodeLearned(code, counter, sif));
    EXPECT_EQ(sif[2] & 0xC0, 0x80);
    EXPECT_EQ(sif[4], 3);
    const IRDCB back = DecodeTiming(sif);
    EXPECT_EQ(back.details, kTypeLearnedUnmodulated);
    EXPECT_EQ(back.carrier, 13);
    for (int pair = 0; pair < 2; ++pair) {
        // The pulse became 35 us; the rest of the pair went to the off-time,
        // stored in long units of 17,536 ns and read back as words of 3,133 ns.
        const int64_t total = (code.data[2 * pair] + code.data[2 * pair + 1]) * 3133;
        const int64_t entry = (total - 35000 + 17536 / 2) / 17536;
        EXPECT_EQ(back.data[std::size_t(2 * pair)], 822 / 241);
        EXPECT_EQ(back.data[std::size_t(2 * pair + 1)], 17536 * entry / 3133);
    }
}

TEST(EncodeLearned, LongUnmodulatedPulsesKeepTheirLength) {
    // Pulses of 40 words (125 us) without carrier: kind 00, carrier word 1.
    const IRDCB code = Learned(13, 0, 2, {40, 200, 80, 3000}, kTypeLearnedUnmodulated);
    uint8_t counter = 0;
    std::vector<uint8_t> sif;
    ASSERT_TRUE(EncodeLearned(code, counter, sif));
    EXPECT_EQ(sif[2] & 0xC0, 0x00);
    const IRDCB back = DecodeTiming(sif);
    EXPECT_EQ(back.carrier, 1);
    const int64_t unit = TimeUnit(sif[2], sif[4]);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(double(Ns(back, i)), double(Ns(code, i)), double(unit)) << i;
}

TEST(EncodeLearned, MultiplierEightCountsInTheLongUnit) {
    // Carrier word 9 (about 455 kHz): on-times of 434 us, off-times of 4.3 ms.
    const IRDCB code = Learned(9, 0, 2, {200, 2000, 200, 30000});
    uint8_t counter = 0;
    std::vector<uint8_t> sif;
    ASSERT_TRUE(EncodeLearned(code, counter, sif));
    EXPECT_EQ(sif[2] & 0xF8, 0x78);
    EXPECT_EQ(sif[4], 8);
    const IRDCB back = DecodeTiming(sif);
    EXPECT_EQ(back.carrier, 9);
    // Entries of 97,544 ns, read back as 97,544 * e / (9 * 274) words.
    for (int i = 0; i < 3; ++i) {
        const int64_t entry = (Ns(code, i) + 97544 / 2) / 97544;
        EXPECT_EQ(back.data[std::size_t(i)], 97544 * entry / (9 * 274)) << i;
    }
}

TEST(EncodeLearned, SizeRules) {
    std::mt19937 random(21);
    // A short code stays as its first encoding.
    const IRDCB small = Learned(100, 6, 0, RandomPairs(random, 6, 20, 22, 20, 22));
    uint8_t counter = 0;
    std::vector<uint8_t> first, result;
    ASSERT_TRUE(EncodeCore(small, counter, first));
    ASSERT_LT(first.size(), kLearnedGoalSize);
    ASSERT_TRUE(EncodeLearned(small, counter, result));
    EXPECT_EQ(result, first);

    // A long noisy code ends below the hard limit.
    for (bool withRepeat : {false, true}) {
        auto words = RandomPairs(random, 256, 10, 200, 10, 250);
        const IRDCB big = Learned(100, withRepeat ? 100 : 256, withRepeat ? 156 : 0, words);
        ASSERT_TRUE(EncodeLearned(big, counter, result));
        EXPECT_LT(result.size(), kLearnedLimitSize);
    }
}

TEST(EncodeLearned, RefusesWhatTheFormCannotHold) {
    uint8_t counter = 0;
    std::vector<uint8_t> sif;
    EXPECT_FALSE(EncodeLearned(Learned(0, 0, 1, {10, 10}), counter, sif)); // carrier 0
    EXPECT_FALSE(EncodeLearned(Learned(100, 0, 1, {0, 0}), counter, sif)); // all zero
    EXPECT_FALSE(EncodeLearned(Learned(100, 0, 0, {}), counter, sif));     // no pairs
    // An on-time beyond the largest gap code (127 big units, about 285 ms).
    EXPECT_FALSE(EncodeLearned(Learned(109, 0, 1, {65535, 171}), counter, sif));
    // 0.8 ms at about 380 kHz: too long for the table, and the nearest gap
    // code (0.56 ms) is far off.
    EXPECT_FALSE(EncodeLearned(Learned(11, 0, 1, {302, 100}), counter, sif));
    EXPECT_FALSE(EncodeLearned(Learned(2000, 0, 1, {10, 10}), counter, sif)); // multiplier > 255
    EXPECT_TRUE(sif.empty());
}

// NEC's 9 ms leader is longer than any table entry at its carrier (343
// periods): it travels as an explicit gap code and comes back within the
// gap code's resolution.
TEST(EncodeLearned, LongOnTimesTravelAsGapCodes) {
    uint8_t counter = 0;
    std::vector<uint8_t> sif;
    ASSERT_TRUE(EncodeLearned(Learned(109, 0, 2, {343, 171, 22, 3000}), counter, sif));
    const IRDCB back = DecodeTiming(sif);
    EXPECT_EQ(back.carrier, 109);
    ASSERT_EQ(back.DataWordCount(), 4);
    EXPECT_NEAR(back.data[0], 343, 343 * 3 / 100);
    EXPECT_NEAR(back.data[1], 171, 171 * 3 / 100);
    EXPECT_NEAR(back.data[2], 22, 3);

    IRDCB nec; // typed NEC with inverted bytes, fields 0 and 0
    nec.details = kTypeNecInverted;
    nec.repeatCtr = 1;
    EXPECT_TRUE(EncodeLearned(nec, counter, sif));
}

TEST(EncodeLearned, LearnedNecCodeIsRecognisedAfterDecoding) {
    IRDCB timing;
    uint8_t counter = 0;
    IRDCB typed;
    typed.details = 0x900A;
    typed.carrier = 109;
    typed.repeatCtr = 1;
    typed.data[0] = 0x1234;
    typed.data[1] = 0x5678;
    ASSERT_TRUE(TimingCopy(typed, timing, counter));
    std::vector<uint8_t> sif;
    ASSERT_TRUE(EncodeLearned(timing, counter, sif));
    uint8_t toggle = 0;
    IRDCB back;
    ASSERT_TRUE(DecodeSIF(sif.data(), sif.size(), toggle, back));
    EXPECT_EQ(back.details, 0x900A);
    EXPECT_EQ(back.data[0], 0x1234);
    EXPECT_EQ(back.data[1], 0x5678);
}

TEST(EncodeLearned, ToggleCodesGetTheToggleForm) {
    IRDCB thomson; // "|{12}{12}[12]%9[RS]"
    thomson.details = kTypeProtocol;
    thomson.carrier = 124;
    const std::vector<uint16_t> list = {16, 22, 26, 2, 2, 3, 2, 3, 2, 2, 3, 2, 0};
    thomson.data[0] = 11;
    thomson.data[1] = uint16_t(list.size());
    std::copy(list.begin(), list.end(), thomson.data.begin() + 2);
    thomson.repeatCtr = uint16_t((list.size() + 3) / 2);
    uint8_t counter = 0;
    std::vector<uint8_t> sif;
    ASSERT_TRUE(EncodeLearned(thomson, counter, sif));
    EXPECT_EQ(sif[2] & 0x02, 0x02);
    std::vector<uint8_t> a, b;
    ASSERT_TRUE(DecompressSIF(sif, 1, 0, a));
    ASSERT_TRUE(DecompressSIF(sif, 1, 1, b));
    EXPECT_NE(a, b);
}

struct TextCase {
    const char* text;
};
class LearnedRoundTrip : public ::testing::TestWithParam<TextCase> {};
TEST_P(LearnedRoundTrip, HexToSifToHexGivesTheSameCode) {
    EXPECT_EQ(ThroughTheExports(GetParam().text), GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(
    Codes, LearnedRoundTrip,
    ::testing::Values(
        // RC6 mode 6 with customer code through the generator.
        TextCase{"616a 0000 0000 0001 0012 0034"},
        // NEC with its 9 ms leader.
        TextCase{"900a 006d 0000 0001 1234 5678"},
        // The other NEC frame types play the frames their text shows.
        TextCase{"900b 006d 0000 0001 1234 abcd"},
        TextCase{"900c 0068 0000 0002 1234 abcd 0f0f 81f0"},
        TextCase{"900d 006d 0000 0002 8d8b fd30 8d8b fd30"},
        TextCase{"900d 0068 0000 0002 1234 abcd 0f0f 81f0"},
        TextCase{"900e 006d 0000 0002 1234 abcd 0f0f 81f0"},
        // A thomson1 table code.
        TextCase{"7000 007b 0000 0008 000a 000d 0010 0001 0017 0002 0001 0002 0002 0001 0002 "
                 "0001 0002 0001 0000 0000"}),
    izav::test::CaseName);

TEST(LearnedRoundTrip, TimingCodeThroughTheExports) {
    const std::string text = "0000 0064 0001 0003 0050 0028 0014 0014 0014 003c 0014 0a00";
    const std::string back = ThroughTheExports(text);
    ASSERT_EQ(back.substr(0, 19), "0000 0064 0001 0003"); // carrier word 100 stays 100
    EXPECT_EQ(back.size(), text.size());
}

TEST(CleanupIRCmd, ExportCleansInPlace) {
    std::vector<uint16_t> words(KPS_IRDCB_WORDS, 0);
    words[0] = 0x0000;
    words[1] = 100;
    const uint16_t frame[] = {20, 60, 20, 20, 20, 60, 20, 800};
    for (int f = 0; f < 3; ++f)
        std::copy(std::begin(frame), std::end(frame), words.begin() + 4 + 8 * f);
    words[2] = 12;
    EXPECT_EQ(CleanupIRCmd(words.data(), &CleanupTolerance(0)), 1);
    EXPECT_EQ(words[2], 0);
    EXPECT_EQ(words[3], 4); // one frame of four pairs
    EXPECT_EQ(CleanupIRCmd(nullptr, &CleanupTolerance(0)), 0);
    EXPECT_EQ(CleanupIRCmd(words.data(), nullptr), 0);
}
