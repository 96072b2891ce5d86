/*
 * Checks the readers that turn XML text into numbers, colours, truth values, node ids and code
 * page strings, and the loader they rest on. The number readers run over tables of text and
 * expected value. The tests on nodes parse a small document from memory with XmlLoadText and
 * assert that it loaded before they touch a node. The last two tests take the failing path and
 * look at the trace lines a failed load writes.
 */
#include <gtest/gtest.h>

#include "editor/files/xml_reading.h"
#include "support/case_names.h"
#include "support/files/trace_capture.h"

using namespace izav;

namespace xml_reading_test {

struct NumberCase {
    const char* text;
    int32_t value;
};
// gtest prints a failing parameter with this operator and finds it through the namespace of
// NumberCase, so the two must stay together. Without it a failure shows the raw bytes of the
// struct.
std::ostream& operator<<(std::ostream& os, const NumberCase& c) {
    return os << '"' << c.text << "\" -> " << c.value;
}

class DecimalForms : public ::testing::TestWithParam<NumberCase> {};
TEST_P(DecimalForms, ReadLikeAtoi) {
    EXPECT_EQ(ReadDecimal(GetParam().text), GetParam().value);
}
// Leading white space is skipped, one sign is taken, and reading stops at the first character that
// is no digit: "1;250" gives 1, and "- 5" gives 0 because a space follows the sign. Numbers out of
// range clamp instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Table, DecimalForms,
    ::testing::Values(NumberCase{"42", 42}, NumberCase{"  -7x", -7}, NumberCase{"+3", 3},
                      NumberCase{"", 0}, NumberCase{"abc", 0}, NumberCase{"- 5", 0},
                      NumberCase{"\n\t12\n", 12}, NumberCase{"2147483647", 2147483647},
                      NumberCase{"99999999999999999999", INT32_MAX},
                      NumberCase{"-99999999999999999999", INT32_MIN}, NumberCase{"1;250", 1}),
    izav::test::CaseName);

class HexForms : public ::testing::TestWithParam<NumberCase> {};
TEST_P(HexForms, ReadLikeA32BitStrtoul) {
    EXPECT_EQ(ReadHex(GetParam().text), GetParam().value);
}
// The result is an unsigned 32-bit value seen as int32_t, so "ffffffff" is -1 and "-10" is minus
// 0x10, that is -16. The nine digits of "123456789" overflow to 0xFFFFFFFF, which is -1 again.
INSTANTIATE_TEST_SUITE_P(Table, HexForms,
                         ::testing::Values(NumberCase{"8004", 0x8004}, NumberCase{"F000", 0xF000},
                                           NumberCase{"f000", 0xF000}, NumberCase{"0x1A", 0x1A},
                                           NumberCase{" 398a", 0x398A}, NumberCase{"ffffffff", -1},
                                           NumberCase{"123456789", -1}, NumberCase{"-1", -1},
                                           NumberCase{"-10", -16}, NumberCase{"0x", 0},
                                           NumberCase{"zz", 0}, NumberCase{"", 0},
                                           NumberCase{"a0g", 0xA0}),
                         izav::test::CaseName);

TEST(XmlRgb, ScansUpToThreeNumbersAndKeepsTheRest) {
    XmlRgb c;
    c.Scan("17 34 51");
    EXPECT_EQ(c.Value(), 0x00332211u);
    c.Scan("1"); // fewer numbers change only those given
    EXPECT_EQ(c.Value(), 0x00332201u);
    // The fields keep the full numbers while Value() takes the low byte of each: 256 gives 00 and
    // -1 gives FF. The x ends the scan, so blue is still 51 (0x33) from the first Scan.
    c.Scan("256 -1 x");
    EXPECT_EQ(c.r, 256);
    EXPECT_EQ(c.g, -1);
    EXPECT_EQ(c.Value(), 0x0033FF00u);
}

TEST(XmlTruth, TrueInAnyCaseOnly) {
    EXPECT_TRUE(ReadTruth("TRUE"));
    EXPECT_TRUE(ReadTruth("true"));
    EXPECT_FALSE(ReadTruth("yes"));
    EXPECT_FALSE(ReadTruth("1"));
    EXPECT_FALSE(ReadTruth("truex"));
}

TEST(XmlNodeId, FirstAttributeWhateverItsName) {
    pugi::xml_document doc;
    ASSERT_TRUE(
        XmlLoadText(doc, "<r><a id=\"5\"/><b num=\"7\" id=\"9\"/><c/><d x=\"q\"/></r>", "t"));
    const auto r = doc.child("r");
    EXPECT_EQ(XmlNodeId(r.child("a")), 5);
    // Document order decides: num stands before id, so the answer is 7 and not 9. A node without
    // attributes, or whose first one is no number, gives 0.
    EXPECT_EQ(XmlNodeId(r.child("b")), 7);
    EXPECT_EQ(XmlNodeId(r.child("c")), 0);
    EXPECT_EQ(XmlNodeId(r.child("d")), 0);
}

TEST(XmlText, AllTextContentConvertedToTheCodePage) {
    pugi::xml_document doc;
    ASSERT_TRUE(XmlLoadText(
        doc, "<r><v>A<!--c-->B<![CDATA[<C>]]><i>D</i></v><u>\xC3\xA9\xE2\x82\xAC</u></r>", "t"));
    EXPECT_EQ(XmlText(doc.child("r").child("v")), "AB<C>D");
    EXPECT_EQ(XmlText(doc.child("r").child("u")), "\xE9\x80");
}

TEST(XmlText, InvalidUtf8IsReadAsWindows1252) {
    pugi::xml_document doc;
    // E9 followed by a space is no valid UTF-8 sequence, so the text counts as Windows-1252 and
    // its bytes come back unchanged.
    ASSERT_TRUE(XmlLoadText(doc, "<r><v>caf\xE9 \x80</v></r>", "t"));
    EXPECT_EQ(XmlText(doc.child("r").child("v")), "caf\xE9 \x80");
}

TEST(XmlText, TokenTrimsXmlWhiteSpaceTextKeepsIt) {
    pugi::xml_document doc;
    ASSERT_TRUE(XmlLoadText(doc, "<r><v>\n\t f000 \n</v></r>", "t"));
    EXPECT_EQ(XmlToken(doc.child("r").child("v")), "f000");
    EXPECT_EQ(XmlText(doc.child("r").child("v")), "\n\t f000 \n");
}

TEST(XmlLoad, CommentsAreChildNodes) {
    pugi::xml_document doc;
    ASSERT_TRUE(XmlLoadText(doc, "<r>\n\t<!-- x -->\n\t<a/>\n</r>", "t"));
    // White space between the tags makes no node, but the comment does, so a walk over children
    // has to step past comments.
    const auto first = doc.child("r").first_child();
    EXPECT_EQ(first.type(), pugi::node_comment);
    EXPECT_EQ(std::string(first.next_sibling().name()), "a");
}

TEST(XmlOffsetToPosition, LinesAndPositionsFromOne) {
    const std::string t = "ab\ncd\nef";
    EXPECT_EQ(XmlOffsetToPosition(t, 0).line, 1);
    EXPECT_EQ(XmlOffsetToPosition(t, 0).column, 1);
    EXPECT_EQ(XmlOffsetToPosition(t, 4).line, 2);
    // Offset 4 is the d: "ab" and its line end take offsets 0 to 2, and c is at 3. An offset past
    // the end, as below, gives the last line.
    EXPECT_EQ(XmlOffsetToPosition(t, 4).column, 2);
    EXPECT_EQ(XmlOffsetToPosition(t, 100).line, 3);
}

TEST(XmlLoad, ParseErrorTracesReasonThenPositionAtLevelZero) {
    izav::test::TraceCapture trace;
    pugi::xml_document doc;
    EXPECT_FALSE(XmlLoadText(doc, "<a>\n<b></a>", "/x/ConfigEdit.xml"));
    EXPECT_FALSE(doc.first_child()); // no partial tree is left behind
    const auto lines = trace.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ERROR: Start-end tags mismatch");
    // Position 6 of the second line "<b></a>" is the name in the closing tag, where the mismatch
    // shows. The expected text ends in a backslash and the letter n, not in a line break.
    EXPECT_EQ(lines[1], "ERROR: on line 2, position 6 in \"/x/ConfigEdit.xml\".\\n");
}

TEST(XmlLoad, MissingFileFailsWithTrace) {
    izav::test::TraceCapture trace;
    pugi::xml_document doc;
    EXPECT_FALSE(XmlLoadFile(doc, "/nonexistent/ConfigEdit.xml"));
    EXPECT_FALSE(trace.Lines().empty());
}

} // namespace xml_reading_test
