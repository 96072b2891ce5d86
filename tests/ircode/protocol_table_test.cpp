#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "support/case_names.h"
#include "translator/ircode/protocol_table.h"
#include "translator/ircode/timing_generators.h"

using namespace izav::ircode;

namespace {

IRDCB Typed(uint16_t details, std::initializer_list<uint16_t> fields, uint16_t carrier = 0) {
    IRDCB code;
    code.details = details;
    code.carrier = carrier;
    std::size_t i = 0;
    for (uint16_t f : fields)
        code.data[i++] = f;
    code.repeatCtr = uint16_t((i + 1) / 2);
    return code;
}

IRDCB Timing(const IRDCB& typed, uint8_t counter = 0) {
    IRDCB out;
    EXPECT_TRUE(TimingCopy(typed, out, counter));
    return out;
}

int Sum(const IRDCB& code, int from, int to) {
    return std::accumulate(code.data.begin() + from, code.data.begin() + to, 0);
}

// A table code built from a row's own pattern: the first character of each
// class, one item for *, + and ?, the extra symbol for $.
IRDCB TableCodeFromPattern(const IRProtocolDef& row) {
    std::vector<uint8_t> list;
    auto indexOf = [&](char ch) {
        for (int i = 0; i < row.symbolCount; ++i)
            if (row.symbols[i].ch == ch)
                return uint8_t(i);
        ADD_FAILURE() << row.name << ": no symbol " << ch;
        return uint8_t(0);
    };
    const char* p = row.pattern;
    while (*p) {
        uint8_t item;
        bool boundary = false;
        if (*p == '[') {
            item = indexOf(p[1]);
            p = std::strchr(p, ']') + 1;
        } else if (*p == '{') {
            item = uint8_t(kListToggleBase + (p + 1 - row.pattern));
            p = std::strchr(p, '}') + 1;
        } else if (*p == '|') {
            item = kListBoundary;
            boundary = true;
            ++p;
        } else {
            item = indexOf(*p++);
        }
        int count = 1;
        if (*p == '%') {
            count = std::atoi(++p);
            while (std::isdigit(static_cast<unsigned char>(*p)))
                ++p;
            if (*p == '%')
                ++p;
        } else if (*p == '*' || *p == '+' || *p == '?') {
            ++p;
        }
        if (*p == '<') {
            ++p;
            while (std::isdigit(static_cast<unsigned char>(*p)))
                ++p;
        }
        if (*p == '$') {
            ++p;
            for (int i = 0; i < row.extraSymbolCount; ++i)
                if (row.symbols[row.symbolCount + i].ch == row.symbols[item].ch)
                    item = uint8_t(row.symbolCount + i);
        }
        (void)boundary;
        list.insert(list.end(), std::size_t(count), item);
    }
    // A code without repeat part ends its list with the boundary.
    if (std::strchr(row.pattern, '|') == nullptr)
        list.push_back(kListBoundary);
    IRDCB code;
    code.details = kTypeProtocol;
    code.data[0] = uint16_t(row.id);
    code.data[1] = uint16_t(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        code.data[2 + i] = list[i];
    code.repeatCtr = uint16_t((list.size() + 3) / 2);
    return code;
}

} // namespace

TEST(ProtocolTable, RowsAreNumberedByTheirIds) {
    for (int r = 0; r < kProtocolCount; ++r) {
        EXPECT_EQ(ProtocolRow(r).id, r);
        EXPECT_EQ(FindProtocol(r), &ProtocolRow(r));
        EXPECT_LE(ProtocolRow(r).symbolCount + ProtocolRow(r).extraSymbolCount, 9);
    }
    EXPECT_EQ(FindProtocol(33), nullptr);
    EXPECT_STREQ(ProtocolRow(30).name, "b&o Slave");
}

struct Rc5Case {
    unsigned system, command, w5;
};
class Rc5Recognition : public ::testing::TestWithParam<Rc5Case> {};
TEST_P(Rc5Recognition, TimingBecomesTheTypedCode) {
    const auto c = GetParam();
    IRDCB code = Timing(Typed(kTypeRC5, {uint16_t(c.system), uint16_t(c.command)}));
    ASSERT_TRUE(RecogniseProtocol(code));
    EXPECT_EQ(code.details, kTypeRC5);
    EXPECT_EQ(code.carrier, 0);
    EXPECT_EQ(code.onceCtr, 0);
    EXPECT_EQ(code.repeatCtr, 1);
    EXPECT_EQ(code.data[0], c.system);
    EXPECT_EQ(code.data[1], c.w5);
}
INSTANTIATE_TEST_SUITE_P(Values, Rc5Recognition,
                         ::testing::Values(Rc5Case{5, 35, 35}, Rc5Case{5, 99, 99}, Rc5Case{0, 0, 0},
                                           Rc5Case{31, 127, 127}, Rc5Case{0, 1, 1}),
                         izav::test::CaseName);

TEST(RecogniseProtocol, CarrierOutsideTheRowsWindowDoesNotMatch) {
    IRDCB code = Timing(Typed(kTypeRC5, {5, 35}));
    code.carrier = 113;
    IRDCB copy = code;
    ASSERT_TRUE(RecogniseProtocol(copy));
    EXPECT_EQ(copy.details, kTypeRC5);
    code.carrier = 112;
    copy = code;
    EXPECT_FALSE(RecogniseProtocol(copy) && copy.details == kTypeRC5);
}

TEST(RecogniseProtocol, NoMatchLeavesTheCodeUnchanged) {
    IRDCB code;
    code.carrier = 109;
    code.repeatCtr = 2;
    code.data = {1000, 3, 7, 5000};
    const IRDCB before = code;
    EXPECT_FALSE(RecogniseProtocol(code));
    EXPECT_EQ(code, before);
}

TEST(RecogniseProtocol, RemapsCrownAndBoSlave) {
    for (auto [from, to] : {std::pair{17, 32}, std::pair{30, 3}}) {
        IRDCB code = TableCodeFromPattern(ProtocolRow(from));
        IRDCB expanded;
        uint8_t counter = 0;
        ASSERT_EQ(ExpandProtocolCode(expanded, code, counter), 0);
        ASSERT_TRUE(RecogniseProtocol(expanded)) << from;
        EXPECT_EQ(expanded.details, kTypeProtocol);
        EXPECT_EQ(expanded.data[0], to);
    }
}

TEST(RecogniseProtocol, CodeWithoutOncePartListsStartWithTheBoundary) {
    IRDCB code = TableCodeFromPattern(ProtocolRow(10)); // thomson1
    IRDCB expanded;
    uint8_t counter = 0;
    ASSERT_EQ(ExpandProtocolCode(expanded, code, counter), 0);
    ASSERT_EQ(expanded.onceCtr, 0);
    ASSERT_TRUE(RecogniseProtocol(expanded));
    EXPECT_EQ(expanded.data[0], 10);
    EXPECT_EQ(expanded.data[2], kListBoundary);
}

TEST(ExpandProtocolCode, ToggleGroupsFollowTheCounterBits) {
    const IRProtocolDef& row = ProtocolRow(11); // thomson2: "|{12}{12}[12]%9[RS]"
    const IRDCB code = TableCodeFromPattern(row);
    uint8_t counter = 0;
    // Group characters '1' (first) and '2' (second) differ in their off-time.
    const int firstOff = 177, secondOff = 274;
    const int expected[4][2] = {
        {firstOff, firstOff}, {secondOff, firstOff}, {firstOff, secondOff}, {secondOff, secondOff}};
    for (const auto& e : expected) {
        IRDCB out;
        ASSERT_EQ(ExpandProtocolCode(out, code, counter), 0);
        EXPECT_EQ(out.data[1], e[0]);
        EXPECT_EQ(out.data[3], e[1]);
    }
    EXPECT_EQ(counter, 4);
}

TEST(ExpandProtocolCode, KenwoodStartsWithTheExtraLeader) {
    IRDCB out;
    uint8_t counter = 0;
    ASSERT_EQ(ExpandProtocolCode(out, TableCodeFromPattern(ProtocolRow(4)), counter), 0);
    EXPECT_EQ(out.data[0], 4112);
    EXPECT_EQ(out.data[1], 2078);
    EXPECT_EQ(out.carrier, 9);
    EXPECT_EQ(counter, 0); // no toggle group
}

TEST(ExpandProtocolCode, UnmodulatedRowsGiveTheUnmodulatedType) {
    IRDCB out;
    uint8_t counter = 0;
    ASSERT_EQ(ExpandProtocolCode(out, TableCodeFromPattern(ProtocolRow(13)), counter), 0);
    EXPECT_EQ(out.details, kTypeLearnedUnmodulated);
    EXPECT_EQ(out.carrier, 12);
}

TEST(ExpandProtocolCode, RefusesUnknownIdsAndMalformedLists) {
    IRDCB out;
    uint8_t counter = 0;
    IRDCB code = TableCodeFromPattern(ProtocolRow(0));
    code.data[0] = 40;
    EXPECT_EQ(ExpandProtocolCode(out, code, counter), 1);
    code = TableCodeFromPattern(ProtocolRow(0));
    code.data[3] = 9; // symbol index beyond the row
    EXPECT_EQ(ExpandProtocolCode(out, code, counter), 1);
    code.data[3] = 18; // neither symbol, boundary nor group
    EXPECT_EQ(ExpandProtocolCode(out, code, counter), 1);
    code.data[3] = 250; // group position beyond the pattern
    EXPECT_EQ(ExpandProtocolCode(out, code, counter), 1);
    code.data[1] = 700; // longer than the block
    EXPECT_EQ(ExpandProtocolCode(out, code, counter), 1);
}

TEST(MatchPattern, BoundaryNeverMatchesAClass) {
    const IRProtocolDef& row = ProtocolRow(15); // "|[01]%5R"
    std::vector<uint8_t> list = {kListBoundary, 1, 1, kListBoundary, 1, 1, 0};
    EXPECT_EQ(MatchPattern(row, list), -1);
    list = {kListBoundary, 1, 2, 1, 2, 1, 0};
    EXPECT_EQ(MatchPattern(row, list), 0);
    list = {kListBoundary, 1, 2, 1, 2, 1, 0, kListBoundary}; // one trailing boundary is fine
    EXPECT_EQ(MatchPattern(row, list), 0);
    list = {kListBoundary, 1, 2, 1};        // the list ends inside an element
    EXPECT_EQ(MatchPattern(row, list), -1); // R is still missing and not optional
}

TEST(MatchSymbols, ListsLongerThanTheAreaFail) {
    // 310 pairs of a thomson1 bit: more list items than the area holds.
    IRDCB code;
    code.carrier = 124;
    code.repeatCtr = 310;
    for (int i = 0; i < 620; i += 2) {
        code.data[std::size_t(i)] = 6;
        code.data[std::size_t(i + 1)] = 187;
    }
    EXPECT_TRUE(MatchSymbols(ProtocolRow(10), code, 1).empty());
}

// Every row's own expansion is recognised again by the first row that
// matches it: earlier rows with the same pattern win. The kenwood and pioneer
// rows are the exception (below).
class ProtocolSelfTest : public ::testing::TestWithParam<int> {};
TEST_P(ProtocolSelfTest, RowRecognisesItsOwnExpansion) {
    const IRProtocolDef& row = ProtocolRow(GetParam());
    IRDCB expanded;
    uint8_t counter = 0;
    ASSERT_EQ(ExpandProtocolCode(expanded, TableCodeFromPattern(row), counter), 0);
    ASSERT_TRUE(RecogniseProtocol(expanded)) << row.name;
    int winner = row.id;
    if (row.id == 29)
        winner = 19;
    if (row.id == 17)
        winner = 32;
    if (row.id == 30)
        winner = 3;
    const IRProtocolDef& expected = ProtocolRow(winner);
    if (expected.fieldMap != nullptr) {
        EXPECT_EQ(expanded.details, expected.mapDetails) << row.name;
    } else {
        EXPECT_EQ(expanded.details, kTypeProtocol) << row.name;
        EXPECT_EQ(expanded.data[0], winner) << row.name;
    }
}
std::vector<int> RowsThatRoundTrip() {
    std::vector<int> rows;
    for (int r = 0; r < kProtocolCount; ++r)
        if (r != 4 && r != 5)
            rows.push_back(r);
    return rows;
}
INSTANTIATE_TEST_SUITE_P(AllRows, ProtocolSelfTest, ::testing::ValuesIn(RowsThatRoundTrip()),
                         izav::test::CaseName);

// Kenwood and pioneer codes are stored with their leader as the extra symbol,
// but matching opens with the row's plain start symbol, so the expansion does
// not match these rows again. Accepting the leader there would let the
// kenwood row, which comes first, take every NEC code.
TEST(ProtocolSelfTest, LeaderRowsDoNotRecogniseTheirOwnExpansion) {
    for (int id : {4, 5}) {
        IRDCB expanded;
        uint8_t counter = 0;
        ASSERT_EQ(ExpandProtocolCode(expanded, TableCodeFromPattern(ProtocolRow(id)), counter), 0);
        IRDCB copy = expanded;
        EXPECT_FALSE(RecogniseProtocol(copy) && copy.details == kTypeProtocol &&
                     copy.data[0] == id);
    }
}

TEST(TimingGenerators, RC5AlternatesItsToggle) {
    uint8_t counter = 0;
    IRDCB first, second;
    ASSERT_TRUE(TimingCopy(Typed(kTypeRC5, {0, 1}), first, counter));
    ASSERT_TRUE(TimingCopy(Typed(kTypeRC5, {0, 1}), second, counter));
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(first.details, kTypeLearned);
    EXPECT_EQ(first.carrier, 115);
    EXPECT_EQ(first.data[0], 32);
    EXPECT_EQ(Sum(first, 0, first.DataWordCount()), 4096);
    EXPECT_EQ(Sum(second, 0, second.DataWordCount()), 4096);
    EXPECT_NE(first, second);
}

TEST(TimingGenerators, NecWithInvertedBytes) {
    IRDCB code;
    uint8_t counter = 0;
    ASSERT_TRUE(TimingCopy(Typed(kTypeNecInverted, {0, 1}), code, counter));
    EXPECT_EQ(code.carrier, 109);
    EXPECT_EQ(code.onceCtr, 34);
    EXPECT_EQ(code.repeatCtr, 2);
    EXPECT_EQ(Sum(code, 0, 68), 4106);
    // A = 0xFF00 least significant bit first: eight 0 bits, then eight 1 bits.
    EXPECT_EQ(code.data[3], 21);
    EXPECT_EQ(code.data[17], 21);
    EXPECT_EQ(code.data[19], 64);
    // B = 0xFE01: bit 0 is 1, bit 1 is 0.
    EXPECT_EQ(code.data[35], 64);
    EXPECT_EQ(code.data[37], 21);
    EXPECT_EQ(std::vector<uint16_t>(code.data.begin() + 68, code.data.begin() + 72),
              (std::vector<uint16_t>{343, 85, 22, 3656}));
}

TEST(TimingGenerators, NecFramesLastTheirPeriod) {
    IRDCB code;
    uint8_t counter = 0;
    ASSERT_TRUE(TimingCopy(Typed(0x900A, {0x1234, 0x5678}, 104), code, counter));
    EXPECT_EQ(code.onceCtr, 34);
    EXPECT_EQ(Sum(code, 0, 68), 3986);
    EXPECT_EQ(code.repeatCtr, 2);
    EXPECT_EQ(code.data[71], 3536);
    ASSERT_TRUE(TimingCopy(Typed(0x900E, {1, 2, 3, 4}, 109), code, counter));
    EXPECT_EQ(code.onceCtr, 0); // both frames repeated, as its row reads them
    EXPECT_EQ(code.repeatCtr, 68);
    EXPECT_EQ(Sum(code, 0, 68), 4106);
    EXPECT_EQ(Sum(code, 68, 136), 4106);
}

TEST(TimingGenerators, NecFramesWithAnotherCarrierPassThrough) {
    const IRDCB typed = Typed(0x900C, {1, 2, 3, 4}, 56);
    IRDCB code;
    uint8_t counter = 0;
    ASSERT_TRUE(TimingCopy(typed, code, counter));
    IRDCB expected = typed;
    expected.details = kTypeLearned;
    EXPECT_EQ(code, expected);
}

// Each NEC frame type is built in the layout its recognition rows read (A
// and B the frames of words 4-5 and 6-7, R the repeat burst, | the start of
// the repeat part), so that the timing comes back as the same type and
// fields at both carriers.
struct NecFrameCase {
    const char* name;
    uint16_t type;
    uint16_t carrier;
    int once, repeat; // burst pairs
};
class NecFrameLayout : public ::testing::TestWithParam<NecFrameCase> {};

TEST_P(NecFrameLayout, IsTheLayoutItsRowReadsBack) {
    const NecFrameCase& c = GetParam();
    IRDCB code;
    uint8_t counter = 0;
    // 15 and 14 bits 1, so that both frame ends lie within the rows' window
    // (below) at both carriers.
    const IRDCB typed = Typed(c.type, {0x1234, 0xABCD, 0x0F0F, 0x81F0}, c.carrier);
    ASSERT_TRUE(TimingCopy(typed, code, counter));
    EXPECT_EQ(code.onceCtr, c.once);
    EXPECT_EQ(code.repeatCtr, c.repeat);
    ASSERT_TRUE(RecogniseProtocol(code));
    EXPECT_EQ(code.details, c.type);
    EXPECT_EQ(code.carrier, c.carrier);
    EXPECT_EQ(code.data[0], 0x1234);
    EXPECT_EQ(code.data[1], 0xABCD);
    if (c.type >= 0x900C) {
        EXPECT_EQ(code.data[2], 0x0F0F);
        EXPECT_EQ(code.data[3], 0x81F0);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, NecFrameLayout,
                         ::testing::Values(NecFrameCase{"A_R_109", 0x900A, 109, 34, 2},
                                           NecFrameCase{"A_R_104", 0x900A, 104, 34, 2},
                                           NecFrameCase{"_A_109", 0x900B, 109, 0, 34},
                                           NecFrameCase{"_A_104", 0x900B, 104, 0, 34},
                                           NecFrameCase{"AB_R_109", 0x900C, 109, 68, 2},
                                           NecFrameCase{"AB_R_104", 0x900C, 104, 68, 2},
                                           NecFrameCase{"A_B_109", 0x900D, 109, 34, 34},
                                           NecFrameCase{"A_B_104", 0x900D, 104, 34, 34},
                                           NecFrameCase{"_AB_109", 0x900E, 109, 0, 68},
                                           NecFrameCase{"_AB_104", 0x900E, 104, 0, 68}),
                         izav::test::CaseName);

// A frame of period P ends (P - 1912 - 43k) periods after its stop burst,
// k being its number of 1 bits; the rows' frame end reads 1511 periods less
// or more 14 % (1300 to 1722). So a frame reads back as its type at carrier
// 109 (2194 - 43k) for k from 11 to 20, and at carrier 104 (2074 - 43k) for
// k from 9 to 18; any other frame reads back as timing.
struct NecFrameEndCase {
    const char* name;
    uint16_t carrier;
    uint16_t a, b;
    int ones;
    bool recognised;
};
class NecFrameEnd : public ::testing::TestWithParam<NecFrameEndCase> {};

TEST_P(NecFrameEnd, DecidesWhetherTheFrameReadsBackAsItsType) {
    const NecFrameEndCase& c = GetParam();
    IRDCB code;
    uint8_t counter = 0;
    ASSERT_TRUE(TimingCopy(Typed(0x900A, {c.a, c.b}, c.carrier), code, counter));
    EXPECT_EQ(code.data[67], (c.carrier == 104 ? 2074 : 2194) - 43 * c.ones);
    EXPECT_EQ(RecogniseProtocol(code), c.recognised);
}

INSTANTIATE_TEST_SUITE_P(
    Carriers, NecFrameEnd,
    ::testing::Values(NecFrameEndCase{"C104_Ones8", 104, 0x00FF, 0x0000, 8, false},
                      NecFrameEndCase{"C104_Ones9", 104, 0x01FF, 0x0000, 9, true},
                      NecFrameEndCase{"C104_Ones18", 104, 0xFFFF, 0x0300, 18, true},
                      NecFrameEndCase{"C104_Ones19", 104, 0xFFFF, 0x0700, 19, false},
                      NecFrameEndCase{"C109_Ones10", 109, 0x03FF, 0x0000, 10, false},
                      NecFrameEndCase{"C109_Ones11", 109, 0x07FF, 0x0000, 11, true},
                      NecFrameEndCase{"C109_Ones20", 109, 0xFFFF, 0x0F00, 20, true},
                      NecFrameEndCase{"C109_Ones21", 109, 0xFFFF, 0x1F00, 21, false}),
    izav::test::CaseName);

TEST(TimingGenerators, Rc6AndRc5xAreRecognisedAgain) {
    IRDCB code = Timing(Typed(kTypeRC6, {0x12, 0x34}));
    ASSERT_TRUE(RecogniseProtocol(code));
    EXPECT_EQ(code.details, kTypeRC6);
    EXPECT_EQ(code.data[0], 0x12);
    EXPECT_EQ(code.data[1], 0x34);
    code = Timing(Typed(kTypeRC5x, {7, 70, 33}));
    ASSERT_TRUE(RecogniseProtocol(code));
    EXPECT_EQ(code.details, kTypeRC5x);
    EXPECT_EQ(code.data[0], 7);
    EXPECT_EQ(code.data[1], 70);
    EXPECT_EQ(code.data[2], 33);
}

TEST(TimingGenerators, Generator4000) {
    IRDCB code = Timing(Typed(kTypeGenerator4000, {0, 0x0ABC}));
    EXPECT_EQ(code.carrier, 72);
    EXPECT_EQ(code.onceCtr, 26);
    EXPECT_EQ(code.repeatCtr, 26);
    EXPECT_EQ(code.data[0], 1120);
    EXPECT_EQ(code.data[52], 224);
    EXPECT_EQ(code.data[3], 56);   // 0xABC starts with bit 1
    EXPECT_EQ(code.data[27], 112); // inverted: bit 0
    EXPECT_EQ(code.data[51], 476);
}

TEST(TimingGenerators, HalfBitsPadAnOddListAndFillThePeriod) {
    IRDCB code;
    HalfBitsToWords({1, 1, 0, 1}, 10, 100, code);
    EXPECT_EQ(code.repeatCtr, 2);
    EXPECT_EQ(std::vector<uint16_t>(code.data.begin(), code.data.begin() + 4),
              (std::vector<uint16_t>{20, 10, 10, 60}));
}

TEST(TimingGenerators, RefuseUnknownTypesAndLongCodes) {
    IRDCB out;
    uint8_t counter = 0;
    EXPECT_FALSE(TimingCopy(Typed(0x1234, {1, 2}), out, counter));
    IRDCB longCode;
    longCode.onceCtr = 257;
    EXPECT_FALSE(TimingCopy(longCode, out, counter));
    longCode.onceCtr = 256;
    EXPECT_TRUE(TimingCopy(longCode, out, counter));
}
