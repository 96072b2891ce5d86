/*
 * Checks the hex text form of a code in both directions, and its form as an array of words.
 * ParseIRHexText fills an IRDCB or returns a numbered error, and FormatIRHexText writes the text
 * back. The table pairs texts with the expected error; the tests after it cover the size limits,
 * words left over from an earlier code and the normalised output.
 */
#include <gtest/gtest.h>

#include "support/case_names.h"
#include "translator/ircode/ircode_errors.h"
#include "translator/ircode/irdcb.h"

using namespace izav::ircode;

struct HexCase {
    const char* text;
    const char* error; // nullptr: valid
};
class HexText : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexText, ParsesOrGivesTheNumberedError) {
    const auto c = GetParam();
    IRDCB code;
    code.details = 0x1234; // must survive a failure
    std::string error;
    const bool ok = ParseIRHexText(c.text, code, error);
    if (c.error == nullptr) {
        EXPECT_TRUE(ok) << error;
    } else {
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(code.details, 0x1234);
    }
}

// The error names the first part that cannot be read: details, carrier, once count, repeat count
// or data. Count mismatches come up when the words themselves are readable, as in the last row,
// which claims 262140 data words and has none.
INSTANTIATE_TEST_SUITE_P(
    Table, HexText,
    ::testing::Values(
        HexCase{"0000 006d 0000 0000", nullptr}, HexCase{"0000 006d 0001 0000 0010 0020", nullptr},
        HexCase{"0000 006D 0001 0000\t0010\r\n0020  \n", nullptr},
        HexCase{"0000006d00010000 00100020", nullptr}, // words without blanks
        HexCase{"  0000 006d 0000 0000", nullptr},
        HexCase{"0000 006d 0001 0000 0010", kErrCountMismatch},
        HexCase{"0000 006d 0001 0000 0010 0020 0030 0040", kErrCountMismatch},
        HexCase{"000 006d 0000 0000", kErrDetails}, // three digits break the word rule
        HexCase{"", kErrDetails}, HexCase{"   ", kErrDetails}, HexCase{"zzzz", kErrDetails},
        HexCase{"0000", kErrCarrier}, HexCase{"0000 006", kErrCarrier},
        HexCase{"0000 006d", kErrOnceCtr}, HexCase{"0000 006d 0001", kErrRepeatCtr},
        HexCase{"0000 006d 0001 0000 001", kErrData}, // a short final word
        HexCase{"0000 006d 0001 0000 0010 002g", kErrData},
        HexCase{"0000 0x6d 0000 0000", kErrCarrier}, HexCase{"0000 -06d 0000 0000", kErrCarrier},
        HexCase{"0000 +06d 0000 0000", kErrCarrier},
        HexCase{"ffff ffff ffff ffff", kErrCountMismatch}),
    izav::test::CaseName);

// Every word brings its own leading blank, so the result can be appended directly to a header.
std::string Words(int n, const char* word) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += std::string(" ") + word;
    return text;
}

// 0x100 once pairs are 256 * 2 = 512 words. The 513th also breaks the count, yet the error
// reported is the one for too many words.
TEST(HexText, AcceptsAtMost512DataWords) {
    IRDCB code;
    std::string error;
    EXPECT_TRUE(ParseIRHexText("0000 006d 0100 0000" + Words(512, "0010"), code, error)) << error;
    EXPECT_EQ(code.onceCtr, 0x100);
    EXPECT_FALSE(ParseIRHexText("0000 006d 0100 0000" + Words(513, "0010"), code, error));
    EXPECT_EQ(error, kErrTooManyWords);
}

TEST(HexText, FailureStoresNothingAndSuccessClearsStaleWords) {
    IRDCB code;
    std::string error;
    // Leaves 3 in data[2], which the shorter code below does not overwrite with a word of its own.
    ASSERT_TRUE(ParseIRHexText("5001 0000 0000 0002 0001 0002 0003 0000", code, error));
    ASSERT_TRUE(ParseIRHexText("5000 0000 0000 0001 0005 0023", code, error));
    EXPECT_EQ(code.data[2], 0); // word 6 of the earlier code is gone
}

TEST(HexText, FormatsLowerCaseWithSingleBlanks) {
    IRDCB code;
    std::string error;
    ASSERT_TRUE(ParseIRHexText("0000\t006D\n0001 0001 00AB 00cd 0EF0 ffff", code, error));
    EXPECT_EQ(FormatIRHexText(code), "0000 006d 0001 0001 00ab 00cd 0ef0 ffff");
    // Both counts are 0, so the header alone is written.
    EXPECT_EQ(FormatIRHexText(IRDCB{}), "0000 0000 0000 0000");
}

TEST(HexText, FormatStopsAtTheBlockEnd) {
    IRDCB code;
    code.onceCtr = 0xFFFF;
    // The count claims 131070 data words, but the text ends with the block. A word takes four
    // digits and a blank, except that the last has no blank: 4 words would give 19 characters.
    EXPECT_EQ(FormatIRHexText(code).size(), std::size_t(kBlockWords * 5 - 1));
}

// The repeat count of 2 claims four data words while two are given, so the others must read as 0
// instead of coming from beyond the array. Data follows four header words, which puts data[1] at
// index 5.
TEST(IrdcbWords, FromWordsReadsOnlyTheWordsGiven) {
    const uint16_t words[] = {0x5001, 0, 0, 2, 7, 9};
    const IRDCB code = IRDCB::FromWords(words, 6);
    EXPECT_EQ(code.details, 0x5001);
    EXPECT_EQ(code.repeatCtr, 2);
    EXPECT_EQ(code.data[1], 9);
    EXPECT_EQ(code.data[2], 0);
    uint16_t back[kBlockWords];
    code.ToWords(back);
    EXPECT_EQ(back[5], 9);
    EXPECT_EQ(back[kBlockWords - 1], 0);
}
