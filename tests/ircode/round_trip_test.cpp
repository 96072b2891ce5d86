// Repeated conversion of hex word text to SIF and back through the exports.
// After its first round a code reads back as the same text and the same SIF
// however often it is converted again, and the library never refuses a text
// it wrote itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/ircode/kps_blocks.h"
#include "translator/ircode/ircode_api.h"

using izav::ircode::test::KpsBlock;
using izav::ircode::test::KpsText;

namespace {

struct Conversion {
    std::string text; // what the SIF reads back as
    std::vector<unsigned char> sif;
    std::string error; // the library's message when it refused
};

Conversion Convert(const std::string& text) {
    Conversion out;
    unsigned char* sif = nullptr;
    uint32_t length = 0;
    if (KPS_IR2SIF(text.c_str(), &sif, &length) != 1) {
        const KpsText error(KPS_GetLastError());
        out.error = "KPS_IR2SIF: " + std::string(error ? error.get() : "");
        return out;
    }
    const KpsBlock block(sif);
    out.sif.assign(sif, sif + length);
    const KpsText back(KPS_SIF2IR(sif, length));
    if (!back)
        out.error = "KPS_SIF2IR failed";
    else
        out.text = back.get();
    return out;
}

// `rounds` conversions, each of the text the one before gave; fewer when
// one is refused (its message in the last one).
std::vector<Conversion> Rounds(const std::string& text, int rounds) {
    std::vector<Conversion> out;
    std::string next = text;
    for (int i = 0; i < rounds; ++i) {
        out.push_back(Convert(next));
        if (!out.back().error.empty())
            break;
        next = out.back().text;
    }
    return out;
}

struct RoundTripCase {
    const char* name;
    const char* text;
    // The round from which the SIF bytes stay: 1 for a learned code that
    // reads back as a protocol code, whose own timing replaces the learned
    // one in the second round.
    std::size_t bytesFrom = 0;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

class RepeatedConversion : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RepeatedConversion, ReachesAFixedPointAfterTheFirstRound) {
    const std::vector<Conversion> rounds = Rounds(GetParam().text, 5);
    ASSERT_EQ(rounds.size(), 5u) << "round " << rounds.size() << ": " << rounds.back().error;
    const std::size_t from = GetParam().bytesFrom;
    for (std::size_t i = 1; i < rounds.size(); ++i) {
        EXPECT_EQ(rounds[i].text, rounds[0].text) << "round " << i + 1;
        if (i > from) {
            EXPECT_EQ(rounds[i].sif, rounds[from].sif) << "round " << i + 1;
        }
    }
    if (from > 0) {
        EXPECT_NE(rounds[0].text.compare(0, 4, GetParam().text, 0, 4), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, RepeatedConversion,
    ::testing::Values(
        // One burst of 3.3 ms at a carrier word of 13: its last off-time is
        // not stored, and the burst travels as a gap code.
        RoundTripCase{"OneLongBurst", "0000 000d 0001 0000 0410 0020"},
        // Off-times under 250 us get their time from the burst before them.
        RoundTripCase{"ShortOffTimes", "0000 006d 0000 0003 0014 0005 0014 0028 0014 0800"},
        // 36 kHz: the nearest multiplier reads back as carrier word 114.
        RoundTripCase{"Carrier36kHz",
                      "0000 0073 0002 0002 0020 0020 0040 0080 0020 0020 0040 0c00"},
        // A NEC code learned with a few periods of jitter, repeat frame
        // included: its durations keep their jitter and read back as a NEC
        // code (900a), whose generator timing the second round writes.
        RoundTripCase{"LearnedNec",
                      "0000 006d 0022 0002 0156 00ac 0016 0017 0016 0040 0015 0017 0017 0040 "
                      "0018 0013 0014 0015 0016 0016 0018 0041 0018 003f 0015 003f 0018 0015 "
                      "0018 0042 0018 003e 0016 003f 0016 0041 0017 0015 0014 0015 0015 0041 "
                      "0017 0015 0017 0017 0016 0040 0015 0017 0018 0016 0018 0041 0014 0013 "
                      "0016 0016 0016 0042 0018 0013 0014 0016 0018 003f 0015 003e 0018 003e "
                      "0014 05cf 0156 0056 0015 0e39",
                      1},
        // The same without repeat part and at another carrier.
        RoundTripCase{"LearnedNecOnce",
                      "0000 006b 0022 0000 0159 00ad 0017 0041 0017 0014 0015 0042 0016 0016 "
                      "0018 0014 0017 0041 0014 0015 0015 0015 0015 0013 0017 0014 0018 0041 "
                      "0015 0017 0016 0042 0018 0041 0015 0040 0017 0040 0017 0041 0015 0015 "
                      "0014 0013 0018 0013 0017 0016 0014 0016 0018 003f 0018 0042 0014 0016 "
                      "0014 003f 0017 0014 0018 0040 0017 0014 0018 0042 0017 0041 0017 0014 "
                      "0016 05f8"},
        // A carrier word of 3 with saturated words: the off-times under
        // 250 us, which no entry or gap code of this unit can lengthen to
        // 250 us, take no more from their on-times at each conversion.
        RoundTripCase{"ShortUnitSaturatedWords",
                      "0000 0003 0002 0007 010f ffff 0120 0104 ffff 0110 0001 ffff 010f 0104 "
                      "ffff 0120 0110 ffff 010f 0104 ffff 0120"},
        // Unmodulated: the remote's fixed pulse reads back as 3 words.
        RoundTripCase{"UnmodulatedPulses", "0100 000d 0000 0003 000a 012c 000a 0258 000a 1388"},
        RoundTripCase{"UnmodulatedLongPulses", "0100 000d 0000 0002 0028 00c8 0050 0bb8"},
        // About 455 kHz: table entries in the long unit.
        RoundTripCase{"Carrier455kHz", "0000 0009 0000 0002 00c8 07d0 00c8 7530"},
        RoundTripCase{"RC5", "5000 0000 0000 0001 0005 0023"},
        RoundTripCase{"Nec900a", "900a 006d 0000 0001 1234 5678"},
        // Every NEC frame type plays the frames its text shows, and reads
        // back as that text and that SIF.
        RoundTripCase{"Nec900b", "900b 006d 0000 0001 1234 abcd"},
        RoundTripCase{"Nec900c", "900c 0068 0000 0002 1234 abcd 0f0f 81f0"},
        RoundTripCase{"Nec900d", "900d 006d 0000 0002 8d8b fd30 8d8b fd30"},
        RoundTripCase{"Nec900dCarrier104", "900d 0068 0000 0002 1234 abcd 0f0f 81f0"},
        RoundTripCase{"Nec900e", "900e 006d 0000 0002 1234 abcd 0f0f 81f0"}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

// Any timing code the library takes: its first round's text is never refused
// and stays what it is. Carriers from no carrier (13) to 1.6 us, durations
// from a few periods to the largest word.
TEST(RepeatedConversion, EveryTextTheLibraryWroteStaysWhatItIs) {
    std::mt19937 random(53);
    const int carriers[] = {9, 13, 40, 72, 95, 104, 109, 115, 124, 200, 400};
    const int scales[] = {1, 5, 20, 100, 1000};
    int taken = 0;
    for (int i = 0; i < 3000; ++i) {
        const bool unmodulated = random() % 4 == 0;
        int once = int(random() % 6), repeat = int(random() % 6);
        if (once + repeat == 0)
            repeat = 1;
        std::vector<int> words = {unmodulated ? 0x100 : 0,
                                  unmodulated ? 13 : carriers[random() % std::size(carriers)], once,
                                  repeat};
        const int scale = scales[random() % std::size(scales)];
        for (int w = 0; w < 2 * (once + repeat); ++w)
            words.push_back(random() % 10 == 0 ? 1 + int(random() % 60000)
                                               : 1 + int(random() % unsigned(3 * scale)));
        std::string text;
        char word[8];
        for (int w : words) {
            std::snprintf(word, sizeof word, text.empty() ? "%04x" : " %04x", unsigned(w));
            text += word;
        }
        const std::vector<Conversion> rounds = Rounds(text, 4);
        if (!rounds[0].error.empty())
            continue; // a code the form cannot hold, refused at once
        ++taken;
        ASSERT_EQ(rounds.size(), 4u)
            << text << "\nround " << rounds.size() << ": " << rounds.back().error;
        for (std::size_t r = 1; r < rounds.size(); ++r) {
            ASSERT_EQ(rounds[r].text, rounds[0].text) << text << "\nround " << r + 1;
            ASSERT_EQ(rounds[r].sif, rounds[0].sif) << text << "\nround " << r + 1;
        }
    }
    EXPECT_GT(taken, 1500);
}

// Any text of a form the parser takes: learned and unmodulated codes with
// carrier words from 1 to 0xffff, up to 256 pairs, durations clustered
// around a few values with outliers and saturated words (ffff), and typed
// protocol codes with random fields.
std::string AnyText(std::mt19937& random) {
    static const int typed[] = {0x5000, 0x5001, 0x6000, 0x606A, 0x616A, 0x4000, 0x9000,
                                0x9001, 0x900A, 0x900B, 0x900C, 0x900D, 0x900E};
    std::vector<int> words;
    if (random() % 8 == 0) {
        const int type = typed[random() % std::size(typed)];
        const int carrier = random() % 3 == 0 ? 104 : random() % 2 == 0 ? 109 : 0;
        words = {type, carrier, 0, 2};
        for (int i = 0; i < 4; ++i)
            words.push_back(int(random() % 0x10000));
    } else {
        const bool unmodulated = random() % 4 == 0;
        int carrier = 13 + int(random() % 400);
        if (random() % 6 == 0)
            carrier = 1 + int(random() % 20);
        else if (random() % 6 == 0)
            carrier = int(random() % 0x10000);
        int once = int(random() % 8), repeat = int(random() % 8);
        if (random() % 5 == 0)
            once = int(random() % 120);
        if (random() % 7 == 0)
            repeat = int(random() % 60);
        if (once + repeat == 0)
            repeat = 1;
        once = std::min(once, 256 - repeat);
        words = {unmodulated ? 0x100 : 0, unmodulated && random() % 2 ? 13 : carrier, once, repeat};
        const int scale = 1 << (random() % 14);
        std::vector<int> values(1 + random() % 6);
        for (int& v : values)
            v = 1 + int(random() % unsigned(3 * scale));
        for (int i = 0; i < 2 * (once + repeat); ++i) {
            int v = values[random() % values.size()] + int(random() % 5) - 2;
            switch (random() % 12) {
            case 0:
                v = 0xFFFF;
                break;
            case 1:
                v = 1 + int(random() % 0xFFFF);
                break;
            case 2:
                v = 1;
                break;
            default:
                break;
            }
            words.push_back(std::clamp(v, 1, 0xFFFF));
        }
    }
    std::string text;
    char word[8];
    for (int w : words) {
        std::snprintf(word, sizeof word, text.empty() ? "%04x" : " %04x", unsigned(w));
        text += word;
    }
    return text;
}

// Whatever text the library takes, the text and the SIF bytes it writes
// convert to themselves again: the second round equals the first, and no
// later round refuses a text the library wrote. A learned code that reads
// back as a protocol code, or a typed one that reads back as timing, is
// another code in its first round's text: from there its text and bytes
// stay what the second round gave. A code with a toggle that each encoding
// advances (the 0x616A code) starts its two variants the other way round
// each time, so only its text is compared.
TEST(RepeatedConversion, EveryAcceptedTextConvertsToItsFirstRoundAgain) {
    std::mt19937 random(20261226);
    int taken = 0;
    for (int i = 0; i < 6000; ++i) {
        const std::string text = AnyText(random);
        const std::vector<Conversion> rounds = Rounds(text, 3);
        if (!rounds[0].error.empty())
            continue;
        ++taken;
        ASSERT_EQ(rounds.size(), 3u)
            << text << "\nround " << rounds.size() << ": " << rounds.back().error;
        ASSERT_EQ(rounds[1].text, rounds[0].text) << text;
        const bool sameType = rounds[0].text.compare(0, 4, text, 0, 4) == 0;
        const std::size_t from = sameType ? 0 : 1;
        const bool toggles = (rounds[from].sif[2] & 0x02) != 0 && text.compare(0, 4, "616a") == 0;
        if (!toggles) {
            ASSERT_EQ(rounds[from + 1].sif, rounds[from].sif) << text;
        }
        ASSERT_EQ(rounds[2].text, rounds[1].text) << text;
    }
    EXPECT_GT(taken, 1800);
}

// A NEC-like code as a learner records it: leader, 32 bits, stop burst and
// the rest of the 108 ms frame, every word off by up to `jitter` periods,
// the carrier measured anywhere between 36 and 40 kHz. Shape 0: the frame
// alone; 1: the frame and the repeat frame as repeat part; 2: the frame
// recorded twice, without repeat part.
std::string JitteredNec(std::mt19937& random, int shape, int jitter) {
    auto j = [&](int v) { return v + int(random() % unsigned(2 * jitter + 1)) - jitter; };
    const int carrier = 104 + int(random() % 13);
    const uint32_t bits = random();
    std::vector<int> frame = {j(343), j(171)};
    for (int i = 0; i < 32; ++i)
        frame.insert(frame.end(), {j(22), j((bits >> i & 1) ? 64 : 21)});
    int sum = 0;
    for (int w : frame)
        sum += w;
    frame.insert(frame.end(), {j(22), j(4106 - sum - 22)});
    std::vector<int> once = frame, repeat;
    if (shape == 1)
        repeat = {j(343), j(85), j(22), j(3643)};
    if (shape == 2)
        for (int w : frame)
            once.push_back(j(w));
    std::string text;
    char word[8];
    auto put = [&](int w) {
        std::snprintf(word, sizeof word, text.empty() ? "%04x" : " %04x", unsigned(w));
        text += word;
    };
    for (int w : {0, carrier, int(once.size() / 2), int(repeat.size() / 2)})
        put(w);
    for (int w : once)
        put(w);
    for (int w : repeat)
        put(w);
    return text;
}

// 2,000 learned NEC codes with two periods of jitter. Every one whose first
// round reads back as a learned code stays that text and that SIF. One that
// the decoder reads back as a NEC protocol code may change once or twice
// more: the table's fixed frame end does not match every frame the NEC
// generator builds, so the generator's timing can read back as a learned
// code (or as another variant) again; it settles all the same.
TEST(RepeatedConversion, JitteredNecCodesStayWhatTheirFirstRoundGave) {
    std::mt19937 random(20261225);
    int learned = 0, settledLater = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::string text = JitteredNec(random, i % 3, 2);
        const std::vector<Conversion> rounds = Rounds(text, 6);
        ASSERT_EQ(rounds.size(), 6u)
            << text << "\nround " << rounds.size() << ": " << rounds.back().error;
        if (rounds[0].text.compare(0, 4, "0000") == 0) {
            ++learned;
            for (std::size_t r = 1; r < rounds.size(); ++r) {
                ASSERT_EQ(rounds[r].text, rounds[0].text) << text << "\nround " << r + 1;
                ASSERT_EQ(rounds[r].sif, rounds[0].sif) << text << "\nround " << r + 1;
            }
        } else {
            settledLater += rounds[1].text != rounds[0].text ? 1 : 0;
            ASSERT_EQ(rounds[4].text, rounds[3].text) << text;
            ASSERT_EQ(rounds[5].text, rounds[3].text) << text;
        }
    }
    // Most of them are read back as learned codes. (Durations that keep
    // their jitter in the table are recognised as NEC a little more often
    // than merged ones, which the merge could push beyond a row's
    // tolerance: about 1,270 of the 2,000 stay learned.)
    EXPECT_GT(learned, 1200);
    EXPECT_LT(settledLater, 667);
}

} // namespace
