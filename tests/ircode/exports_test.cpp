/*
 * Calls the library's C exports as a client would and checks return values, output parameters and
 * the last error text together. That text is state shared between calls, so LastError has to be
 * read before the next call that empties or replaces it. Blocks and texts handed out by the
 * library are owned through smart pointers that return them with KPS_FreeMemory. Two parameter
 * tables feed in texts that cannot be converted and SIF bytes with damaged headers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "support/case_names.h"
#include "translator/ircode/ircode_api.h"
#include "translator/ircode/ircode_errors.h"

using namespace izav::ircode;

namespace {

// The library allocates these blocks, so they go back through its own release function and not
// through delete. unique_ptr skips the deleter for a null pointer.
struct Freed {
    void operator()(void* p) const { KPS_FreeMemory(p); }
};
using Text = std::unique_ptr<char, Freed>;
using Block = std::unique_ptr<unsigned char, Freed>;

// Takes ownership of the returned copy and frees it on return. A null result becomes an empty
// string, so a comparison with "" does not tell the two apart.
std::string LastError() {
    Text text(KPS_GetLastError());
    return text ? std::string(text.get()) : std::string();
}

// No once pair and one repeat pair, hence two data words: system 5 and command 0x23 (35). The word
// arrays below hold the same code.
constexpr const char* kRC5Text = "5000 0000 0000 0001 0005 0023";

} // namespace

// A code with no burst pairs passes this check, although KPS_IR2SIF refuses the same text in the
// failure table below.
TEST(KpsExports, IsIRvalidKeepsTheParserMessage) {
    EXPECT_EQ(KPS_IsIRvalid("0000 006d 0000 0000"), 1);
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(KPS_IsIRvalid("0000 006d 0001 0000 0010"), 0);
    EXPECT_EQ(LastError(), kErrCountMismatch);
    EXPECT_EQ(KPS_IsIRvalid(nullptr), 0);
    EXPECT_EQ(LastError(), kErrNullPointer);
    EXPECT_EQ(KPS_IsIRvalid("0000 006d 0001 0000 0010 0020"), 1);
    EXPECT_EQ(LastError(), ""); // emptied at entry
}

TEST(KpsExports, GetLastErrorReturnsAFreshCopyEachTime) {
    unsigned char* sif = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(KPS_IR2SIF("nonsense", &sif, &length), 0);
    Text first(KPS_GetLastError());
    Text second(KPS_GetLastError());
    ASSERT_TRUE(first && second);
    // Both copies are still held here, so the allocator cannot have reused the address. Equal
    // texts also show that reading the error does not empty it.
    EXPECT_NE(first.get(), second.get());
    EXPECT_STREQ(first.get(), kErrIrCodeInvalid);
    EXPECT_STREQ(second.get(), kErrIrCodeInvalid);
}

// The message of the failed check has to survive two successful calls, the version request and
// Hex2SIF, and disappear only with KPS_APIVersion.
TEST(KpsExports, OnlyTheFiveEntryExportsEmptyTheLastError) {
    EXPECT_EQ(KPS_IsIRvalid("bad"), 0);
    char version[KPS_VERSION_TEXT_SIZE];
    EXPECT_EQ(KPS_RequestKPS_APISoftwareVersion(version), 1);
    uint16_t words[KPS_IRDCB_WORDS] = {0x5000, 0, 0, 1, 5, 35};
    unsigned char out[100];
    // Carries the capacity in and the number of bytes written out.
    uint16_t length = sizeof out;
    EXPECT_EQ(Hex2SIF(words, out, &length), 1);
    EXPECT_EQ(LastError(), kErrDetails);
    char* text = nullptr;
    EXPECT_EQ(KPS_APIVersion(&text), 1);
    KPS_FreeMemory(text);
    EXPECT_EQ(LastError(), "");
}

TEST(KpsExports, IR2SIFHandsOutATenThousandByteBlock) {
    unsigned char* sif = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(KPS_IR2SIF(kRC5Text, &sif, &length), 1);
    Block block(sif);
    EXPECT_GT(length, 10u);
    EXPECT_EQ(sif[0], 0x00);
    EXPECT_EQ(sif[1], 0x0F);
    EXPECT_EQ(sif[KPS_SIF_BLOCK_SIZE - 1], 0); // the whole block is ours to read
    EXPECT_EQ(LastError(), "");
}

struct IR2SIFFailure {
    const char* text;
    const char* error;
};
class KpsIR2SIFFailures : public ::testing::TestWithParam<IR2SIFFailure> {};
// The address of marker and the value 77 are sentinels: a call that cleared its outputs on entry
// would fail here just like one that handed out a block.
TEST_P(KpsIR2SIFFailures, LeaveTheOutputsUntouched) {
    const auto c = GetParam();
    unsigned char marker = 0;
    unsigned char* sif = &marker;
    uint32_t length = 77;
    EXPECT_EQ(KPS_IR2SIF(c.text, &sif, &length), 0);
    EXPECT_EQ(sif, &marker);
    EXPECT_EQ(length, 77u);
    EXPECT_EQ(LastError(), c.error);
}
// The rows cover three kinds of refusal: a null text, a text of the wrong form, and a well-formed
// text that cannot be converted. The last kind gives kErrUnknown.
INSTANTIATE_TEST_SUITE_P(
    Table, KpsIR2SIFFailures,
    ::testing::Values(IR2SIFFailure{nullptr, kErrParameterNull},
                      IR2SIFFailure{"0000 006d 0001 0000 0010", kErrIrCodeInvalid},
                      IR2SIFFailure{"000 006d 0000 0000", kErrIrCodeInvalid},
                      IR2SIFFailure{"5000 0000 0000 0001 0000 0080", kErrUnknown}, // RC5 command
                      IR2SIFFailure{"5000 0000 0000 0001 0020 0001", kErrUnknown}, // RC5 system
                      IR2SIFFailure{"0000 006d 0000 0000", kErrUnknown},           // no data
                      IR2SIFFailure{"1234 006d 0000 0000", kErrUnknown}),
    izav::test::CaseName); // unknown type

// The text converts when both outputs are given, so the null pointer is the sole reason for the
// refusal.
TEST(KpsExports, IR2SIFRefusesNullOutputs) {
    uint32_t length = 0;
    unsigned char* sif = nullptr;
    EXPECT_EQ(KPS_IR2SIF(kRC5Text, nullptr, &length), 0);
    EXPECT_EQ(KPS_IR2SIF(kRC5Text, &sif, nullptr), 0);
    EXPECT_EQ(LastError(), kErrParameterNull);
}

// The first call measures the size needed. One byte less must leave both the length and the buffer
// alone, and exactly that size must succeed with the same bytes.
TEST(KpsExports, Hex2SIFCapacityTooSmallWritesNothing) {
    uint16_t words[KPS_IRDCB_WORDS] = {0x6000, 0, 0, 1, 0x12, 0x34};
    unsigned char out[200];
    uint16_t length = sizeof out;
    ASSERT_EQ(Hex2SIF(words, out, &length), 1);
    const uint16_t needed = length;

    unsigned char small[200];
    std::memset(small, 0xCC, sizeof small);
    length = uint16_t(needed - 1);
    EXPECT_EQ(Hex2SIF(words, small, &length), 0);
    EXPECT_EQ(length, needed - 1);
    for (unsigned char b : small)
        ASSERT_EQ(b, 0xCC);
    length = needed;
    EXPECT_EQ(Hex2SIF(words, small, &length), 1);
    EXPECT_EQ(std::memcmp(small, out, needed), 0);
}

TEST(KpsExports, Hex2SIFExBoundsTheCountsByTheWordsGiven) {
    const uint16_t rc5[6] = {0x5000, 0, 0, 1, 5, 35};
    unsigned char out[200];
    uint16_t length = sizeof out;
    EXPECT_EQ(Hex2SIFEx(rc5, 6, out, &length), 1);
    // The successful call stored the written size here. Without the reset the next call would
    // start with a smaller capacity and could fail for the wrong reason.
    length = sizeof out;
    EXPECT_EQ(Hex2SIFEx(rc5, 5, out, &length), 0);     // counts claim 2 words, 1 given
    const uint16_t rc5x[6] = {0x5001, 0, 0, 1, 5, 35}; // data word missing: reads as 0
    length = sizeof out;
    EXPECT_EQ(Hex2SIFEx(rc5x, 6, out, &length), 1);
    // The counts claim 2 * (65535 + 65535) = 262140 data words, a sum that would wrap in 16 bits.
    const uint16_t huge[4] = {0x5000, 0, 0xFFFF, 0xFFFF};
    length = sizeof out;
    EXPECT_EQ(Hex2SIFEx(huge, 4, out, &length), 0);
    // Three words do not even fill the header of four.
    EXPECT_EQ(Hex2SIFEx(rc5, 3, out, &length), 0);
    EXPECT_EQ(Hex2SIFEx(nullptr, 6, out, &length), 0);
    EXPECT_EQ(Hex2SIFEx(rc5, 6, nullptr, &length), 0);
    EXPECT_EQ(Hex2SIFEx(rc5, 6, out, nullptr), 0);
}

// Hex2SIF is not told how many words it gets, so the counts inside the block are what it must hold
// against the block size.
TEST(KpsExports, Hex2SIFRefusesCountsBeyondTheBlock) {
    uint16_t words[KPS_IRDCB_WORDS] = {0x5000, 0, 300, 11, 5, 35}; // 622 data words
    unsigned char out[200];
    uint16_t length = sizeof out;
    EXPECT_EQ(Hex2SIF(words, out, &length), 0);
}

TEST(KpsExports, VersionText) {
    char* text = nullptr;
    ASSERT_EQ(KPS_APIVersion(&text), 1);
    // Owns the block from here on; text stays usable as long as owned lives.
    Text owned(text);
    EXPECT_STREQ(text, "ZEVTranslate_KPS_V1.7.11");
    EXPECT_EQ(std::strlen(text), 24u);
    EXPECT_EQ(KPS_APIVersion(nullptr), 0);
    EXPECT_EQ(LastError(), kErrParameterNull);

    char buffer[40];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(KPS_RequestKPS_APISoftwareVersion(buffer), 1);
    EXPECT_STREQ(buffer, "ZEVTranslate_KPS_V1.7.11");
    EXPECT_EQ(buffer[25], 'x'); // 25 bytes copied, no more
    // The text needs 24 characters and a terminator, 25 bytes, so 24 is one short and is refused.
    EXPECT_EQ(KPS_RequestKPS_APISoftwareVersionN(buffer, 24), 0);
    EXPECT_EQ(KPS_RequestKPS_APISoftwareVersionN(nullptr, 40), 0);
}

TEST(KpsExports, FreeMemoryAcceptsNull) {
    KPS_FreeMemory(nullptr);
}

TEST(KpsExports, IsSIFvalidChecksTheStructure) {
    unsigned char* sif = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(KPS_IR2SIF(kRC5Text, &sif, &length), 1);
    Block block(sif);
    EXPECT_EQ(KPS_IsSIFvalid(sif, length), 1);
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(KPS_IsSIFvalid(nullptr, 0), 0);
    EXPECT_EQ(LastError(), kErrParameterNull);
    // The same block passed with its full length, so the verdict follows the length given and not
    // the bytes lying behind it.
    EXPECT_EQ(KPS_IsSIFvalid(sif, 6), 0);
    EXPECT_EQ(LastError(), kErrUnknown);
}

struct BadSif {
    std::vector<uint8_t> bytes;
};
class KpsIsSIFvalidRefuses : public ::testing::TestWithParam<BadSif> {};
// data() of an empty vector may be null, so the first row can be refused as a null pointer or for
// its length. The test therefore looks at the result and not at the error text.
TEST_P(KpsIsSIFvalidRefuses, HostileHeaders) {
    const auto& b = GetParam().bytes;
    EXPECT_EQ(KPS_IsSIFvalid(b.data(), uint32_t(b.size())), 0);
}
// After three inputs of at most five bytes, four rows each change one byte of 00 0F 6E 00 65 A8
// DF. The "table cut" row claims two entries in its fourth byte but carries one.
INSTANTIATE_TEST_SUITE_P(
    Table, KpsIsSIFvalidRefuses,
    ::testing::Values(BadSif{{}}, BadSif{{0x00}}, BadSif{{0x00, 0x0F, 0x6E, 0x02, 0x65}},
                      BadSif{{0x01, 0x0F, 0x6E, 0x00, 0x65, 0xA8, 0xDF}}, // lead byte
                      BadSif{{0x00, 0x0E, 0x6E, 0x00, 0x65, 0xA8, 0xDF}}, // format tag
                      BadSif{{0x00, 0x0F, 0x6E, 0x10, 0x65, 0xA8, 0xDF}}, // 16 entries
                      BadSif{{0x00, 0x0F, 0x6E, 0x00, 0x00, 0xA8, 0xDF}}, // multiplier 0
                      BadSif{{0x00, 0x0F, 0x6E, 0x02, 0x65, 0xA8, 0x20}}, // table cut
                      BadSif{{0x00, 0x0F, 0x6E, 0x21, 0x65, 0xA8, 0x20, 0x09, 0x01}}, // sections
                      BadSif{{0x00, 0x0F, 0x6E, 0x61, 0x65, 0xA8, 0x20, 0x01, 0x01, 0x05}}),
    izav::test::CaseName);

// The length of 10 shows that a null pointer is refused whatever length comes with it.
TEST(KpsExports, SIF2IRRefusesNull) {
    EXPECT_EQ(KPS_SIF2IR(nullptr, 10), nullptr);
    EXPECT_EQ(LastError(), kErrParameterNull);
}
