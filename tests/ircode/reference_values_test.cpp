// Byte-exact and word-exact values of the IR code forms, each written out by
// hand from the format rules (never taken from the library's own output):
// protocol SIFs bit by bit, the unit conversions of the decoder, the
// counting of the decoded words, the tolerance of protocol matching, the
// messages, the tolerance blocks and the order of a learned timing table.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/case_names.h"
#include "support/ircode/kps_blocks.h"
#include "translator/ircode/ircode_api.h"
#include "translator/ircode/irdcb.h"
#include "translator/ircode/learned_encoder.h"
#include "translator/ircode/protocol_table.h"
#include "translator/ircode/sif_decoder.h"

using namespace izav::ircode;
using izav::ircode::test::KpsText;

namespace {

std::vector<uint8_t> Hex2SIFOf(const std::string& text) {
    IRDCB code;
    std::string error;
    EXPECT_TRUE(ParseIRHexText(text, code, error)) << error;
    uint16_t words[KPS_IRDCB_WORDS];
    code.ToWords(words);
    std::vector<uint8_t> out(KPS_SIF_BLOCK_SIZE);
    uint16_t length = uint16_t(out.size());
    if (Hex2SIF(words, out.data(), &length) != 1)
        return {};
    out.resize(length);
    return out;
}

std::vector<uint8_t> Cat(std::vector<uint8_t> head, const std::vector<uint8_t>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

} // namespace

// Header, table and frame markers, then the two toggle frames as runs of
// half-bits, least significant bit first, with the 0xEF escape where four
// data bits 1111 stand at a symbol start.
struct ProtocolSifCase {
    const char* text;
    std::vector<uint8_t> sif;
};
class ProtocolSifBytes : public ::testing::TestWithParam<ProtocolSifCase> {};
TEST_P(ProtocolSifBytes, AreTheEncodersExactBytes) {
    EXPECT_EQ(Hex2SIFOf(GetParam().text), GetParam().sif);
}
INSTANTIATE_TEST_SUITE_P(
    Codes, ProtocolSifBytes,
    ::testing::Values(
        // RC5 system 0, command 0: frame 0 is 0,0,1 and 22 times 0, frame 1
        // 0,0,0,0,1 and 20 times 0.
        ProtocolSifCase{"5000 0000 0000 0001 0000 0000",
                        {0x00, 0x0F, 0x6E, 0x02, 0x65, 0xA8, 0x20, 0x40, 0x3F, 0x4F, 0xAF,
                         0x04, 0x00, 0x00, 0xFC, 0x3C, 0xBD, 0x42, 0x00, 0x00, 0xF0, 0x0D}},
        ProtocolSifCase{"5000 0000 0000 0001 0005 0023",
                        {0x00, 0x0F, 0x6E, 0x02, 0x65, 0xA8, 0x20, 0x40, 0x3F, 0x4F, 0xAF,
                         0x84, 0x13, 0xC2, 0xCF, 0xD3, 0x2B, 0xE4, 0x84, 0xF0, 0x0D}},
        // Command 127: the second start bit is 0.
        ProtocolSifCase{"5000 0000 0000 0001 001f 007f",
                        {0x00, 0x0F, 0x6E, 0x02, 0x65, 0xA8, 0x20, 0x40, 0x3F, 0x4F, 0xAF,
                         0x09, 0x00, 0x00, 0xFC, 0x3C, 0xBD, 0x0E, 0x00, 0x00, 0xF0, 0x0D}},
        // RC5x: the pause with its neighbouring off half-bits is 5 half-bits
        // (0xA0) here.
        ProtocolSifCase{"5001 0000 0000 0002 0001 0020 0005 0000",
                        {0x00, 0x0F, 0x6E, 0x03, 0x64, 0xA2, 0x20, 0x40, 0xA0, 0x3F, 0x5F,
                         0xAF, 0x10, 0x00, 0x40, 0x18, 0x00, 0x00, 0x00, 0x54, 0xF0, 0xF3,
                         0xF5, 0x0A, 0x10, 0x00, 0x84, 0x01, 0x00, 0x00, 0x40, 0x05, 0xDF}},
        ProtocolSifCase{"6000 0000 0000 0001 0012 0034",
                        {0x00, 0x0F, 0x6E, 0x04, 0x64, 0xA8, 0x10, 0x20, 0x30, 0x60, 0x3F, 0x5F,
                         0xAF, 0x47, 0x00, 0x14, 0x00, 0x05, 0x05, 0x10, 0x54, 0x00, 0x3F, 0x5F,
                         0xAF, 0x47, 0x00, 0x0A, 0x50, 0x50, 0x00, 0x41, 0x05, 0xF0, 0x0D}},
        ProtocolSifCase{"6000 0000 0000 0001 00ff 00ff",
                        {0x00, 0x0F, 0x6E, 0x04, 0x64, 0xA8, 0x10, 0x20, 0x30, 0x60,
                         0x3F, 0x5F, 0xAF, 0x47, 0x00, 0x24, 0x00, 0x00, 0x00, 0x00,
                         0x00, 0x00, 0x00, 0xF0, 0xF3, 0xF5, 0x7A, 0x04, 0x60, 0x00,
                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xDF}}),
    izav::test::CaseName);

// One frame of a single symbol 0 in the repeat part: 0x3F, 0xAF, the symbol,
// a padding 0 and 0xDF (bits 0,0 then 0xDF: bytes 0x7C 0x03). The words are
// the decoder's integer formulas: the table entry as carrier periods, then
// the final gap.
struct DecodedUnitCase {
    const char* what;
    std::vector<uint8_t> head; // bytes 0 to 5 and the timing table
    const char* text;          // the decoded words, before recognition
};
class DecodedUnits : public ::testing::TestWithParam<DecodedUnitCase> {};
TEST_P(DecodedUnits, FollowTheConversionFormulas) {
    const auto& c = GetParam();
    IRDCB code;
    ASSERT_TRUE(SIFToIRDCB(Cat(c.head, {0x3F, 0xAF, 0x7C, 0x03}), code)) << c.what;
    EXPECT_EQ(FormatIRHexText(code), c.text) << c.what;
}
INSTANTIATE_TEST_SUITE_P(
    Formats, DecodedUnits,
    ::testing::Values(
        // 27,400 ns units, carrier word 113: 27400*32/(113*241) = 32 and the
        // format A gap 8 * 2,244,608 / 27,400 = 655.
        DecodedUnitCase{"modulated, format A",
                        {0x00, 0x0F, 0x6C, 0x01, 100, 0x88, 0x20},
                        "0000 0071 0000 0001 0020 028f"},
        // A repetition period: the repeat part's 32 comes off the 655.
        DecodedUnitCase{"repetition period",
                        {0x00, 0x0F, 0x68, 0x01, 100, 0x88, 0x20},
                        "0000 0071 0000 0001 0020 026f"},
        // Format B with bit 5: divisor 113 * 274; 2 * 4,000,000 / 30,962 = 258.
        DecodedUnitCase{"format B, 274 ns",
                        {0x00, 0x0F, 0x64, 0x01, 100, 0x82, 0x20},
                        "0000 0071 0000 0001 0020 0102"},
        // 250 ns base: 25,000 ns units, carrier word 103, divisor 25,000 / 274
        // = 91; 2 * 500,000 / 91 = 10,989.
        DecodedUnitCase{"format B, 250 ns",
                        {0x00, 0x0F, 0x44, 0x01, 100, 0x02, 0x20},
                        "0000 0067 0000 0001 0020 2aed"},
        // Unmodulated: a fixed pulse of 822 / 241 = 3 before every off-time,
        // entries in 17,536 ns (175,360 / 3,133 = 55), gaps divided by 3,562.
        DecodedUnitCase{"unmodulated, small gap",
                        {0x00, 0x0F, 0x9C, 0x01, 3, 0x05, 10},
                        "0100 000d 0000 0002 0003 0037 0003 00c4"},
        DecodedUnitCase{"unmodulated, big gap",
                        {0x00, 0x0F, 0x9C, 0x01, 3, 0x81, 10},
                        "0100 000d 0000 0002 0003 0037 0003 0276"},
        // Multiplier 8: long entries of 97,544 ns over 9 * 274; gaps in
        // 154,536 ns over the 2,192 ns unit.
        DecodedUnitCase{
            "multiplier 8", {0x00, 0x0F, 0x7C, 0x01, 8, 0x0A, 1}, "0000 0009 0000 0001 0027 02c1"},
        // Kind bits 00 with bit 5: carrier word and divisor 1.
        DecodedUnitCase{
            "no carrier", {0x00, 0x0F, 0x2C, 0x01, 100, 0x03, 4}, "0000 0001 0000 0001 01c6 003d"}),
    izav::test::CaseName);

// A code without 0xAF and without gap: every word is once part, and one more
// word, the first off-time, closes it. When that word is left without a
// partner it is not part of any pair. Table 0x20, 0x40 (width 1); symbols
// 0,1,0,... then a padding 0 and 0xDF.
struct OncePartCase {
    std::vector<uint8_t> stream;
    const char* text;
};
class OncePartWithoutGap : public ::testing::TestWithParam<OncePartCase> {};
TEST_P(OncePartWithoutGap, CountsEveryPairAsOncePart) {
    const auto sif = Cat({0x00, 0x0F, 0x6C, 0x02, 100, 0x00, 0x20, 0x40}, GetParam().stream);
    IRDCB code;
    ASSERT_TRUE(SIFToIRDCB(sif, code));
    EXPECT_EQ(FormatIRHexText(code), GetParam().text);
    KpsText text(KPS_SIF2IR(sif.data(), uint32_t(sif.size())));
    ASSERT_TRUE(text);
    EXPECT_STREQ(text.get(), GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(
    Symbols, OncePartWithoutGap,
    ::testing::Values(OncePartCase{{0x3F, 0xFA, 0x06}, "0000 0071 0001 0000 0020 0040"},
                      OncePartCase{{0x3F, 0xF2, 0x0D}, "0000 0071 0002 0000 0020 0040 0020 0040"},
                      OncePartCase{{0x3F, 0xEA, 0x1B}, "0000 0071 0002 0000 0020 0040 0020 0040"},
                      OncePartCase{{0x3F, 0xCA, 0x37},
                                   "0000 0071 0003 0000 0020 0040 0020 0040 0020 0040"}),
    izav::test::CaseName);

// An RC5 code as timing (carrier 115, S2 1, system 5, command 35): half-bits
// of 32 periods, no once part, the frame filled to 4,096 periods. A first
// on-time a little longer than 32 leaves a remainder that the tolerance of
// the start symbol (10 % of 32, that is 3) takes up.
struct FirstOnTimeCase {
    uint16_t firstOnTime;
    bool rc5;
};
class Rc5FirstOnTime : public ::testing::TestWithParam<FirstOnTimeCase> {};
TEST_P(Rc5FirstOnTime, IsRecognisedWithinTheTolerance) {
    IRDCB code;
    std::string error;
    ASSERT_TRUE(ParseIRHexText("0000 0073 0000 000b 0020 0020 0040 0020 0020 0020 0020 0040 0040 "
                               "0040 0020 0020 0040 0020 0020 0020 0020 0040 0020 0020 0020 0ca0",
                               code, error))
        << error;
    code.data[0] = GetParam().firstOnTime;
    const bool recognised = RecogniseProtocol(code) && code.details == kTypeRC5;
    EXPECT_EQ(recognised, GetParam().rc5);
    if (GetParam().rc5) {
        EXPECT_EQ(FormatIRHexText(code), "5000 0000 0000 0001 0005 0023");
    }
}
INSTANTIATE_TEST_SUITE_P(Values, Rc5FirstOnTime,
                         ::testing::Values(FirstOnTimeCase{28, false}, FirstOnTimeCase{29, true},
                                           FirstOnTimeCase{32, true}, FirstOnTimeCase{33, true},
                                           FirstOnTimeCase{35, true}, FirstOnTimeCase{36, false}),
                         izav::test::CaseName);

// The library's messages, letter for letter, from each export that gives them.
struct MessageCase {
    const char* what;
    std::function<void()> call;
    const char* message;
};
class LastErrorTexts : public ::testing::TestWithParam<MessageCase> {};
TEST_P(LastErrorTexts, AreTheLibrarysOwnWords) {
    GetParam().call();
    KpsText error(KPS_GetLastError());
    ASSERT_TRUE(error) << GetParam().what;
    EXPECT_STREQ(error.get(), GetParam().message) << GetParam().what;
}
std::string Text513Words() {
    std::string text = "0000 006d 0100 0000";
    for (int i = 0; i < 513; ++i)
        text += " 0010";
    return text;
}
void IR2SIF(const char* text) {
    unsigned char* sif = nullptr;
    uint32_t length = 0;
    if (KPS_IR2SIF(text, &sif, &length) == 1)
        KPS_FreeMemory(sif);
}
INSTANTIATE_TEST_SUITE_P(
    Exports, LastErrorTexts,
    ::testing::Values(
        MessageCase{"IsIRvalid without text", [] { KPS_IsIRvalid(nullptr); },
                    "Error 000: NULL pointer as parameter!"},
        MessageCase{"details", [] { KPS_IsIRvalid(""); }, "Error 001: IRDCB.details not correct"},
        MessageCase{"carrier", [] { KPS_IsIRvalid("0000"); },
                    "Error 002: IRDCB.carrier not correct"},
        MessageCase{"onceCtr", [] { KPS_IsIRvalid("0000 006d"); },
                    "Error 003: IRDCB.onceCtr not correct"},
        MessageCase{"repeatCtr", [] { KPS_IsIRvalid("0000 006d 0001"); },
                    "Error 004: IRDCB.repeatCtr not correct"},
        MessageCase{"513 data words", [] { KPS_IsIRvalid(Text513Words().c_str()); },
                    "Error 005: Number of data bytes has to be less or equal to 512."},
        MessageCase{"counts", [] { KPS_IsIRvalid("0000 006d 0001 0000 0010"); },
                    "Error 006: 2 * (onceCtr + repeatCtr) is not equal to number of data groups."},
        MessageCase{"data word", [] { KPS_IsIRvalid("0000 006d 0001 0000 0010 00zz"); },
                    "Error 007: IRDCB.data not correct"},
        MessageCase{"IR2SIF without text", [] { IR2SIF(nullptr); },
                    "Error 000: Parameter is NULL!"},
        MessageCase{"IR2SIF of a bad text", [] { IR2SIF("0000 006d 0001 0000 0010"); },
                    "Error 000: The IR-Code is not valid!"},
        MessageCase{"IR2SIF of an RC5 command of 128",
                    [] { IR2SIF("5000 0000 0000 0001 0000 0080"); },
                    "Error 000: Something went wrong, but I don't know what!"},
        MessageCase{"SIF2IR without bytes", [] { KPS_FreeMemory(KPS_SIF2IR(nullptr, 0)); },
                    "Error 000: Parameter is NULL!"},
        MessageCase{"SIF2IR of a stream without frame",
                    [] {
                        const uint8_t sif[] = {0x00, 0x0F, 0x6C, 0x01, 100, 0x00, 0x20, 0xF8, 0x06};
                        KPS_FreeMemory(KPS_SIF2IR(sif, sizeof sif));
                    },
                    "Error 000: Something went wrong, but I don't know what!"}),
    izav::test::CaseName);

// The tolerance blocks: (on min, on max, on %, pair min, pair max, pair %,
// carrier %), modulated then unmodulated.
struct ToleranceCase {
    const char* what;
    const KPS_TolerancePair& blocks;
    int modulated[7];
    int unmodulated[7];
};
class ToleranceBlocks : public ::testing::TestWithParam<ToleranceCase> {};
TEST_P(ToleranceBlocks, HoldTheirValues) {
    const auto& c = GetParam();
    auto fields = [](const KPS_Tolerance& t) {
        return std::vector<int>{t.onMin,   t.onMax,       t.onPercent,     t.pairMin,
                                t.pairMax, t.pairPercent, t.carrierPercent};
    };
    EXPECT_EQ(fields(c.blocks.modulated), std::vector<int>(c.modulated, c.modulated + 7)) << c.what;
    EXPECT_EQ(fields(c.blocks.unmodulated), std::vector<int>(c.unmodulated, c.unmodulated + 7))
        << c.what;
}
INSTANTIATE_TEST_SUITE_P(Levels, ToleranceBlocks,
                         ::testing::Values(ToleranceCase{"level 1",
                                                         CleanupTolerance(0),
                                                         {-4, 4, 12, -4, 4, 12, 5},
                                                         {-100, 100, 12, -4, 4, 12, 5}},
                                           ToleranceCase{"level 2",
                                                         CleanupTolerance(1),
                                                         {-5, 5, 14, -5, 5, 14, 10},
                                                         {-113, 113, 14, -5, 5, 14, 10}},
                                           ToleranceCase{"level 3",
                                                         CleanupTolerance(2),
                                                         {-6, 6, 16, -6, 6, 16, 15},
                                                         {-127, 127, 16, -6, 6, 16, 15}},
                                           ToleranceCase{"toggle variants",
                                                         ToggleTolerance(),
                                                         {-4, 4, 15, -4, 4, 15, 25},
                                                         {-100, 100, 1000, -4, 4, 15, 25}}),
                         izav::test::CaseName);

// Equal within the window, or when |a - b| * 100 <= percent * the larger.
struct EqualCase {
    int a, b;
    bool equal;
};
class FifteenPercent : public ::testing::TestWithParam<EqualCase> {};
TEST_P(FifteenPercent, DecidesWhetherTwoWordsAreEqual) {
    const auto c = GetParam();
    const KPS_Tolerance& t = ToggleTolerance().modulated;
    EXPECT_EQ(WordsEqual(c.a, c.b, t.onMin, t.onMax, t.onPercent), c.equal) << c.a << " " << c.b;
}
INSTANTIATE_TEST_SUITE_P(Words, FifteenPercent,
                         ::testing::Values(EqualCase{100, 115, true}, EqualCase{115, 100, true},
                                           EqualCase{100, 118, false}, EqualCase{20, 24, true},
                                           EqualCase{24, 20, true}, EqualCase{20, 25, false},
                                           EqualCase{200, 235, true}, EqualCase{200, 236, false}),
                         izav::test::CaseName);

// Table entries are the code's distinct durations, the most frequent first;
// carrier 109 gives the unit multiplier round(109 * 241 / 274) = 96.
TEST(LearnedTimingTable, MostFrequentDurationFirst) {
    const auto sif = Hex2SIFOf(
        "0000 006d 0006 0000 0014 00c8 0014 0028 0014 0028 0014 0028 0014 0028 0014 0028");
    ASSERT_GE(sif.size(), 9u);
    EXPECT_EQ(std::vector<uint8_t>(sif.begin(), sif.begin() + 9),
              (std::vector<uint8_t>{0x00, 0x0F, 0x6C, 0x03, 96, 0x00, 20, 40, 200}));
}

// 0xEF stands for the data bits 1111 in the current width: four symbols 1 in
// width 1, two symbols 3 in width 2. Streams: 0x3F, 0xAF, a symbol, 0xEF,
// 0xDF, packed by hand.
struct EscapeCase {
    const char* what;
    std::vector<uint8_t> sif;
    const char* text;
};
class EscapedStreams : public ::testing::TestWithParam<EscapeCase> {};
TEST_P(EscapedStreams, DecodeIntoTheirSymbols) {
    IRDCB code;
    ASSERT_TRUE(SIFToIRDCB(GetParam().sif, code)) << GetParam().what;
    EXPECT_EQ(FormatIRHexText(code), GetParam().text) << GetParam().what;
}
INSTANTIATE_TEST_SUITE_P(Widths, EscapedStreams,
                         ::testing::Values(
                             // Symbol 0 (0x20), then 1,1,1,1 (0x40), then the gap.
                             EscapeCase{"width 1",
                                        {0x00, 0x0F, 0x6C, 0x02, 100, 0x88, 0x20, 0x40, 0x3F, 0xAF,
                                         0xDE, 0xBF, 0x01},
                                        "0000 0071 0000 0003 0020 0040 0040 0040 0040 028f"},
                             // Symbol 1 (0x40), then 3,3 (0x80).
                             EscapeCase{"width 2",
                                        {0x00, 0x0F, 0x6C, 0x04, 100, 0x88, 0x20, 0x40, 0x60, 0x80,
                                         0x3F, 0xAF, 0xBD, 0x7F, 0x03},
                                        "0000 0071 0000 0002 0040 0080 0080 028f"}),
                         izav::test::CaseName);
