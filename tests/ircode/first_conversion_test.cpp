// The bytes of first conversions of learned codes, worked out from the
// analysis steps: the unit multiplier, pulse shaping, the timing table and
// the stream; and what the SIF reads back as.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/case_names.h"
#include "support/ircode/kps_blocks.h"

using izav::ircode::test::ConvertThroughTheExports;

namespace {

std::string Hex(const std::vector<unsigned char>& bytes) {
    std::string out;
    char byte[4];
    for (unsigned char b : bytes) {
        std::snprintf(byte, sizeof byte, out.empty() ? "%02x" : " %02x", unsigned(b));
        out += byte;
    }
    return out;
}

struct FirstConversionCase {
    const char* name;
    const char* text;
    const char* sif;  // the first conversion's bytes
    const char* back; // what they read back as
};

class FirstConversion : public ::testing::TestWithParam<FirstConversionCase> {};

TEST_P(FirstConversion, GivesTheBytesOfTheAnalysisSteps) {
    const auto round = ConvertThroughTheExports(GetParam().text);
    ASSERT_TRUE(round.converted);
    EXPECT_EQ(Hex(round.sif), GetParam().sif);
    EXPECT_EQ(round.text, GetParam().back);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, FirstConversion,
    ::testing::Values(
        // Carrier word 115 (27.7 us): multiplier round(27,715 / 274) = 101
        // (0x65); the 887 us bursts are 32 units of 27,674 ns.
        FirstConversionCase{"Carrier36kHz", "0000 0073 0000 0002 0020 0020 0020 0c00",
                            "00 0f 6c 01 65 a6 20 3f af f0 0d",
                            "0000 0072 0000 0002 0020 0020 0020 0c0a"},
        // An off-time of 139 us is shaped to 250 us, taken from its burst
        // (887 - 111 = 776 us, 28 units); 250 us is then the nearest entry,
        // 9 units (249 us), not the 10 that would play at least 250 us.
        FirstConversionCase{
            "ShortOffTimeGetsTheNearestEntry", "0000 0073 0000 0002 0020 0005 0020 0c00",
            "00 0f 6c 03 65 a6 09 1c 20 3f af 21 df", "0000 0072 0000 0002 001c 0009 0020 0c0a"},
        // Durations of 21 and 22 units (581 and 609 us) are two entries.
        FirstConversionCase{"EntriesOneUnitApartStayTwo",
                            "0000 0073 0000 0003 0015 0016 0016 0015 0016 0c00",
                            "00 0f 6c 02 65 a6 16 15 3f af c9 37",
                            "0000 0072 0000 0003 0015 0016 0016 0015 0016 0c0a"},
        // Unmodulated: the pulse is 35 us and its rest goes to the off-time
        // (31 + 929 - 35 us = 925 us, 53 long units of 17,536 ns); the
        // decoder's fixed pulse is 3 words.
        FirstConversionCase{"UnmodulatedPulsesOf35us", "0100 000d 0000 0002 000a 012c 000a 1388",
                            "00 0f 9c 01 03 70 35 3f af 7c 03",
                            "0100 000d 0000 0002 0003 0128 0003 113b"},
        // A first pulse of 100 us (32 words of 3.1 us) or more: long pulses
        // without carrier, kind 00, which the decoder reads as a modulated
        // code of carrier word 1.
        FirstConversionCase{"UnmodulatedLongPulses", "0100 000d 0001 0000 0020 0100",
                            "00 0f 2c 01 ff 00 01 3f 7c 03", "0000 0001 0001 0000 0121 0000"},
        // Pulses and one off-time of 3.23 ms (184 long units) without repeat
        // part: the decoder's pulse form, read back as pulses of 2 units of
        // 2,192 ns (carrier word 9) with gap code 19 (19 x 154,536 ns).
        FirstConversionCase{"UnmodulatedPulseForm", "0100 000d 0002 0000 000f 0401 000f 0401",
                            "00 0f 9c 01 03 00 b8 3f 7c 03",
                            "0000 0009 0002 0000 0002 053b 0002 053b"},
        // That text again: multiplier 8 and its long unit (97,544 ns), the
        // pulses shaped to 49 us, the last one too (1 unit), the off-times
        // 2.904 - 0.045 ms = 29 units; each unit reads back as 39 words.
        FirstConversionCase{"PulseFormReadBack", "0000 0009 0002 0000 0002 053b 0002 053b",
                            "00 0f 7c 02 08 00 01 1d 3f f2 0d",
                            "0000 0009 0002 0000 0027 047b 0027 047b"}),
    izav::test::CaseName);

} // namespace
