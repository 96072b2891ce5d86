#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "support/case_names.h"

using namespace izav;

TEST(CodePage, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = CodePageToUtf8(all);
    bool lossless = false;
    EXPECT_EQ(Utf8ToCodePage(utf8, '?', &lossless), all);
    EXPECT_TRUE(lossless);
}

struct CpCase {
    unsigned char byte;
    const char* utf8;
};
class CodePageBytes : public ::testing::TestWithParam<CpCase> {};
TEST_P(CodePageBytes, MapsToWindows1252) {
    const auto c = GetParam();
    EXPECT_EQ(CodePageToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8);
}
INSTANTIATE_TEST_SUITE_P(Table, CodePageBytes,
                         ::testing::Values(CpCase{0x41, "A"}, CpCase{0x80, "\xE2\x82\xAC"},
                                           CpCase{0x81, "\xC2\x81"}, CpCase{0x8D, "\xC2\x8D"},
                                           CpCase{0x9D, "\xC2\x9D"}, CpCase{0x9F, "\xC5\xB8"},
                                           CpCase{0xE9, "\xC3\xA9"}, CpCase{0xFF, "\xC3\xBF"}),
                         izav::test::CaseName);

TEST(CodePage, BadUtf8AndForeignCharactersAreReplaced) {
    bool lossless = true;
    // A lone continuation byte, an overlong '/', a surrogate, and a CJK letter.
    EXPECT_EQ(Utf8ToCodePage("a\x80"
                             "b\xC0\xAF"
                             "c\xED\xA0\x80"
                             "d\xE4\xB8\xAD",
                             '?', &lossless),
              "a?b??c???d?");
    EXPECT_FALSE(lossless);
    EXPECT_EQ(Utf8ToCodePage("truncated \xE2\x82"), "truncated ??");
}

TEST(CodePage, Utf8Validity) {
    EXPECT_TRUE(IsValidUtf8("plain \xC3\xA9\xE2\x82\xAC"));
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_FALSE(IsValidUtf8("caf\xE9"));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));
    EXPECT_FALSE(IsValidUtf8("\xE2\x82"));
}
