// Properties of the conversions over random codes of every kind, with fixed
// seeds: the check and the conversion agree on every text, and what the
// library writes converts again and reads back as the same kind of code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/ircode/kps_blocks.h"
#include "translator/ircode/ircode_api.h"

using izav::ircode::test::KpsText;

namespace {

constexpr const char* kConversionFailed = "Error 000: Something went wrong, but I don't know what!";

std::string Text(const std::vector<int>& words) {
    std::string text;
    char word[8];
    for (int w : words) {
        std::snprintf(word, sizeof word, text.empty() ? "%04x" : " %04x", unsigned(w & 0xFFFF));
        text += word;
    }
    return text;
}

int Word(const std::string& text, int index) {
    return int(std::stoul(text.substr(std::size_t(5 * index), 4), nullptr, 16));
}

using Round = izav::ircode::test::KpsRound;

Round Convert(const std::string& text) {
    return izav::ircode::test::ConvertThroughTheExports(text);
}

// The kinds of code drawn.
enum class Kind { Unmodulated, Modulated, Multiplier8, PulseForm, Protocol, Table };

// A random code of one kind. Unmodulated and modulated codes: up to 8 + 8
// pairs (sometimes up to 120 once), durations clustered round a few values
// of any scale, with outliers. Multiplier 8: carrier words 9 to 11, the
// remote's long unit. Pulse form: unmodulated pulses with one off-time of
// about 3 ms and no repeat part. Protocol: every typed generator with
// random fields and carriers. Table: protocol-table codes of any id.
std::string RandomCode(std::mt19937& random, Kind kind) {
    std::vector<int> w;
    switch (kind) {
    case Kind::PulseForm: {
        const int pairs = 1 + int(random() % 6), off = 900 + int(random() % 160);
        w = {0x100, 13, pairs, 0};
        for (int i = 0; i < pairs; ++i)
            w.insert(w.end(), {1 + int(random() % 31), off});
        return Text(w);
    }
    case Kind::Protocol: {
        static const int types[] = {0x5000, 0x5001, 0x6000, 0x606A, 0x616A, 0x4000, 0x9000,
                                    0x9001, 0x900A, 0x900B, 0x900C, 0x900D, 0x900E};
        const int carrier = random() % 3 == 0 ? 104 : random() % 2 ? 109 : int(random() % 200);
        w = {types[random() % std::size(types)], carrier, 0, 2};
        for (int i = 0; i < 4; ++i)
            w.push_back(int(random() % 0x10000));
        return Text(w);
    }
    case Kind::Table: {
        const int n = 1 + int(random() % 40);
        w = {0x7000, random() % 2 ? 109 : int(random() % 200), 0, 0, int(random() % 33), n};
        for (int i = 0; i < n; ++i)
            w.push_back(random() % 9 == 0 ? 16 : int(random() % (random() % 4 ? 3 : 9)));
        if (w.size() % 2 != 0)
            w.push_back(0);
        w[3] = int(w.size() - 4) / 2;
        return Text(w);
    }
    case Kind::Multiplier8: {
        int once = int(random() % 4), repeat = int(random() % 4);
        if (once + repeat == 0)
            repeat = 1;
        w = {0, 9 + int(random() % 3), once, repeat};
        for (int i = 0; i < 2 * (once + repeat); ++i)
            w.push_back(1 + int(random() % (random() % 2 ? 20 : 3000)));
        return Text(w);
    }
    default:
        break;
    }
    const bool unmodulated = kind == Kind::Unmodulated;
    const int carrier = unmodulated && random() % 2 ? 13 : 1 + int(random() % 400);
    int once = int(random() % 8), repeat = int(random() % 8);
    if (random() % 5 == 0)
        once = int(random() % 120);
    if (random() % 3 == 0)
        repeat = 0;
    if (once + repeat == 0)
        once = 1;
    w = {unmodulated ? 0x100 : 0, carrier, once, repeat};
    // A few levels of one scale, each drawn with a little jitter; one word
    // in twelve anywhere in the word's range.
    const unsigned range = 3u << (random() % 14);
    const std::size_t levelCount = 1 + random() % 6;
    std::vector<int> levels;
    while (levels.size() < levelCount)
        levels.push_back(1 + int(random() % range));
    for (int i = 0; i < 2 * (once + repeat); ++i) {
        const int jitter = int(random() % 5) - 2;
        const int v = random() % 12 == 0 ? 1 + int(random() % 0xFFFF)
                                         : levels[random() % levels.size()] + jitter;
        w.push_back(std::clamp(v, 1, 0xFFFF));
    }
    return Text(w);
}

// The unmodulated SIF that the decoder turns into a modulated code of
// carrier word 9: one table entry of 168 to 184 long units, no gap code.
bool IsPulseForm(const std::vector<unsigned char>& sif) {
    return sif.size() > 6 && sif[2] == 0x9C && sif[3] == 1 && sif[5] == 0 && sif[6] >= 168 &&
           sif[6] <= 184;
}

struct KindCase {
    const char* name;
    Kind kind;
    unsigned seed;
};

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

class ConversionProperty : public ::testing::TestWithParam<KindCase> {};

// The check takes a text exactly when the conversion does; where it refuses
// a text of the right form, it says what the conversion says.
TEST_P(ConversionProperty, TheCheckAndTheConversionAgree) {
    std::mt19937 random(GetParam().seed);
    int taken = 0, refused = 0;
    for (int i = 0; i < 1500; ++i) {
        const std::string text = RandomCode(random, GetParam().kind);
        const int valid = KPS_IsIRvalid(text.c_str());
        const KpsText error(KPS_GetLastError());
        const Round first = Convert(text);
        ASSERT_EQ(valid, first.converted ? 1 : 0) << text;
        if (valid == 1) {
            ++taken;
            continue;
        }
        ++refused;
        ASSERT_NE(error, nullptr) << text;
        EXPECT_STREQ(error.get(), kConversionFailed) << text;
    }
    EXPECT_GT(taken, 300);
    if (GetParam().kind != Kind::PulseForm) {
        EXPECT_GT(refused, 0); // the draw reaches codes no SIF holds
    }
}

// Every text the library writes converts again and reads back as the same
// kind of code; from its first round (the second where the conversion's own rounding steps
// change the code) its text and its SIF bytes stay what they are.
// Unmodulated codes read back unmodulated, except where the encoder's and
// the decoder's own rules make them modulated: a first pulse of 100 us or
// more is written as long pulses without carrier (carrier word 1), and the
// pulse form is read back as pulses of a 456 kHz carrier (carrier word 9).
TEST_P(ConversionProperty, WhatTheLibraryWritesReadsBackAsTheSameKind) {
    std::mt19937 random(GetParam().seed + 1);
    int taken = 0;
    for (int i = 0; i < 1500; ++i) {
        const std::string text = RandomCode(random, GetParam().kind);
        if (KPS_IsIRvalid(text.c_str()) != 1)
            continue;
        ++taken;
        std::vector<Round> rounds = {Convert(text)};
        for (int r = 1; r < 4; ++r) {
            rounds.push_back(Convert(rounds.back().text));
            ASSERT_TRUE(rounds.back().converted)
                << text << "\nround " << r + 1 << " of " << rounds[std::size_t(r) - 1].text;
            ASSERT_EQ(KPS_IsIRvalid(rounds[std::size_t(r) - 1].text.c_str()), 1);
        }
        const int type = Word(text, 0), typeBack = Word(rounds[0].text, 0);
        bool pulseFormRead = false;
        if (type == 0x0100) {
            const int64_t firstPulse = int64_t(Word(text, 4)) * Word(text, 1) * 241;
            const bool longPulses = firstPulse >= 100000;
            pulseFormRead = !longPulses && typeBack == 0x0000;
            if (longPulses) {
                EXPECT_EQ(typeBack, 0x0000) << text;
                EXPECT_EQ(Word(rounds[0].text, 1), 1) << text;
            }
            if (pulseFormRead) {
                EXPECT_TRUE(IsPulseForm(rounds[0].sif)) << text;
                EXPECT_EQ(Word(rounds[0].text, 1), 9) << text;
            }
        } else if (type == 0x0000) {
            EXPECT_EQ(typeBack, 0x0000) << text;
        }
        // The round from which text and bytes stay: the first, or the
        // second where the first SIF was the pulse form or a typed code
        // came back as another type.
        const bool typed = type != 0x0000 && type != 0x0100;
        const std::size_t from = pulseFormRead || (typed && typeBack != type) ? 1 : 0;
        for (std::size_t r = from + 1; r < rounds.size(); ++r) {
            ASSERT_EQ(Word(rounds[r].text, 0), Word(rounds[from].text, 0)) << text;
            ASSERT_EQ(rounds[r].text, rounds[from].text) << text << "\nround " << r + 1;
            // A 616a code advances its toggle at each conversion: its two
            // variants swap places.
            if (Word(rounds[from].text, 0) != 0x616A) {
                ASSERT_EQ(rounds[r].sif, rounds[from].sif) << text << "\nround " << r + 1;
            }
        }
    }
    EXPECT_GT(taken, 300);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConversionProperty,
                         ::testing::Values(KindCase{"Unmodulated", Kind::Unmodulated, 11},
                                           KindCase{"Modulated", Kind::Modulated, 23},
                                           KindCase{"Multiplier8", Kind::Multiplier8, 37},
                                           KindCase{"PulseForm", Kind::PulseForm, 41},
                                           KindCase{"Protocol", Kind::Protocol, 53},
                                           KindCase{"Table", Kind::Table, 67}),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                             return info.param.name;
                         });

} // namespace
