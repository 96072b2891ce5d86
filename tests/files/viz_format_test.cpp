/*
 * Pins the text that the viz_format functions produce, byte for byte, down to tabs, stray blanks
 * and lines at column zero. The value tests call the small Append functions for numbers, colours
 * and escaping. The record tests fill a field struct or pass arguments, let a Write function add
 * to a string, and compare the result. Two table-driven suites cover labels and escaping, where
 * the input bytes decide the form. Since output is appended to the string passed in, a test clears
 * it before reuse or lets several sections pile up in the order of the calls.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "editor/files/viz_format.h"
#include "support/case_names.h"

using namespace izav::viz;

namespace {

// One row of the label table: label only names the test, text holds single-byte characters, and
// lines has the expected children complete with tabs and line ends.
struct LabelCase {
    const char* label;
    std::string text;
    const char* lines; // the children after <type>
};
// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// LabelCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.label;
}

class LabelEncoding : public ::testing::TestWithParam<LabelCase> {};

} // namespace

TEST_P(LabelEncoding, CharsOrOneExtendedCharPerByte) {
    std::string out;
    WriteLabelRecord(out, 7, GetParam().text);
    // The frame is the same in each case, so the table lists only what lies between the type
    // element and the closing label tag.
    const std::string expected = std::string("\t\t<Labels>\n"
                                             "\t\t\t<label id=\"7\">\n"
                                             "\t\t\t\t<type>15</type>\n") +
                                 GetParam().lines +
                                 "\t\t\t</label>\n"
                                 "\t\t</Labels>\n";
    EXPECT_EQ(out, expected);
}

// A single plus sign, blank or byte above 0x7F switches the whole label to extended_char: Vol+
// becomes 86, 111, 108, 43, letters included, while Vol1 stays one chars element. An empty text
// still gets an empty chars element. Bytes count as unsigned, so 0xE9 must come out as 233 and not
// as -23 where char is signed. The labels become test name suffixes, which must be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, LabelEncoding,
    ::testing::Values(LabelCase{"vol_plus", "Vol+",
                                "\t\t\t\t<extended_char>86</extended_char>\n"
                                "\t\t\t\t<extended_char>111</extended_char>\n"
                                "\t\t\t\t<extended_char>108</extended_char>\n"
                                "\t\t\t\t<extended_char>43</extended_char>\n"},
                      LabelCase{"vol_one", "Vol1", "\t\t\t\t<chars>Vol1</chars>\n"},
                      LabelCase{"empty", "", "\t\t\t\t<chars></chars>\n"},
                      LabelCase{"e_acute", "\xE9", "\t\t\t\t<extended_char>233</extended_char>\n"},
                      LabelCase{"euro", "\x80", "\t\t\t\t<extended_char>128</extended_char>\n"},
                      LabelCase{"blank", "a b",
                                "\t\t\t\t<extended_char>97</extended_char>\n"
                                "\t\t\t\t<extended_char>32</extended_char>\n"
                                "\t\t\t\t<extended_char>98</extended_char>\n"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ValueForms, NumbersAndColours) {
    std::string s;
    // The lowest byte is written first: 0x11, 0x22, 0x33 give 17, 34, 51.
    AppendColour(s, 0x00332211);
    EXPECT_EQ(s, "17 34 51");
    s.clear();
    // The top byte is set here and must not show up as a fourth number.
    AppendColour(s, 0xFFFFFFFF);
    EXPECT_EQ(s, "255 255 255");
    s.clear();
    AppendHex(s, 0xA0);
    s += ',';
    // Zero still needs its one digit; an empty result would leave two commas in a row.
    AppendHex(s, 0);
    s += ',';
    AppendHex(s, static_cast<std::uint32_t>(-1));
    s += ',';
    // 14600 is 3 * 4096 + 9 * 256 + 8, hence 3908. The 0xF after it shows the padding to four
    // digits, which AppendHex does not add.
    AppendHex4(s, 14600);
    s += ',';
    AppendHex4(s, 0xF);
    s += ',';
    AppendDecimal(s, -12);
    EXPECT_EQ(s, "a0,0,ffffffff,3908,000f,-12");
}

// The input is single-byte text; text and comment are the UTF-8 expected in element content and
// inside an XML comment.
struct EscapeCase {
    std::string in;
    std::string text;
    std::string comment;
};
class Escaping : public ::testing::TestWithParam<EscapeCase> {};
TEST_P(Escaping, TextAndComment) {
    std::string t, c;
    AppendXmlText(t, GetParam().in);
    AppendXmlComment(c, GetParam().in);
    EXPECT_EQ(t, GetParam().text);
    EXPECT_EQ(c, GetParam().comment);
}
// The two forms differ in what they guard. Element text escapes the ampersand and angle brackets
// but keeps hyphens; a comment keeps the markup characters but may not contain two hyphens in a
// row, so a blank goes between each pair and three hyphens become "- - -". Both drop control byte
// 0x01 and keep tab and newline. High bytes are read as Windows-1252: 0x80 is the euro sign,
// U+20AC, and 0x81, which has no character there, passes through as U+0081.
INSTANTIATE_TEST_SUITE_P(Table, Escaping,
                         ::testing::Values(EscapeCase{"A&B", "A&amp;B", "A&B"},
                                           EscapeCase{"<tv>", "&lt;tv&gt;", "<tv>"},
                                           EscapeCase{"a--b", "a--b", "a- -b"},
                                           EscapeCase{"--->", "---&gt;", "- - ->"},
                                           EscapeCase{"x\x01y\tz\n", "xy\tz\n", "xy\tz\n"},
                                           EscapeCase{"caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC",
                                                      "caf\xC3\xA9 \xE2\x82\xAC"},
                                           EscapeCase{"\x81", "\xC2\x81", "\xC2\x81"}),
                         izav::test::CaseName);

TEST(Records, IrActionsOpenWithABlankBeforeTheTabs) {
    std::string out;
    // Codes are written in hex without padding, so 0x0f is f and 0x00 is 0. The blank ahead of the
    // action tag is part of the expected output, and tidying it away breaks the match.
    WriteIrAction(out, 5, IrForm::Learned, 1, 20, {0x0f, 0xa0, 0x00});
    EXPECT_EQ(out, "\t\t<Actions>\n"
                   " \t\t\t<action id=\"5\">\n"
                   "\t\t\t\t<type>0D30</type>\n"
                   "\t\t\t\t<!-- Action Learned IR! -->\n"
                   "\t\t\t\t<duration>1;20</duration>\n"
                   "\t\t\t\t<code>f</code>\n"
                   "\t\t\t\t<code>a0</code>\n"
                   "\t\t\t\t<code>0</code>\n"
                   "\t\t\t</action>\n"
                   "\t\t</Actions>\n");
    out.clear();
    // The specific form refers to extdata under the action's own number, ahead of the duration. An
    // empty code list leaves no code element.
    WriteIrAction(out, 9, IrForm::Specific, 0, 3, {});
    EXPECT_EQ(out, "\t\t<Actions>\n"
                   " \t\t\t<action id=\"9\">\n"
                   "\t\t\t\t<type>0D33</type>\n"
                   "\t\t\t\t<!-- Action SpecificIR! -->\n"
                   "\t\t\t\t<extdata id=\"9\"/>\n"
                   "\t\t\t\t<duration>0;3</duration>\n"
                   "\t\t\t</action>\n"
                   "\t\t</Actions>\n");
}

TEST(Records, DeviceModuleWritesHiddenAtColumnZero) {
    ModuleFields m;
    m.number = 2;
    m.x = 1, m.y = 2, m.width = 3, m.height = 4;
    m.nameLabel = 11;
    // Only the Hidden line loses its tabs; its neighbours keep theirs.
    m.hidden = true;
    m.firstPage = 3;
    m.next = 3;
    m.extData = 8;
    // Keys come after the other references, one element each, in the order of the vector.
    m.keys = {5, 6};
    std::string out;
    WriteModuleRecord(out, m);
    EXPECT_EQ(out, "\t\t<Modules>\n"
                   "\t\t\t<module id=\"2\">\n"
                   "\t\t\t\t<type>8008</type>\n"
                   "\t\t\t\t<position_x>1</position_x>\n"
                   "\t\t\t\t<position_y>2</position_y>\n"
                   "\t\t\t\t<dimension_width>3</dimension_width>\n"
                   "\t\t\t\t<dimension_height>4</dimension_height>\n"
                   "\t\t\t\t<name id=\"11\"/>\n"
                   "\t\t\t\t<watchdevice>0</watchdevice>\n"
                   "<Hidden>true</Hidden>\n"
                   "\t\t\t\t<firstpage id=\"3\"/>\n"
                   "\t\t\t\t<next id=\"3\"/>\n"
                   "\t\t\t\t<extdata id=\"8\"/>\n"
                   "\t\t\t\t<key id=\"5\"/>\n"
                   "\t\t\t\t<key id=\"6\"/>\n"
                   "\t\t\t</module>\n"
                   "\t\t</Modules>\n");
}

TEST(Records, PageWritesPanelReferencesAtColumnZero) {
    std::string out;
    // The flag in each item pair decides the indent: item 1 keeps its four tabs, item 2 starts at
    // column zero. The section also ends with an empty line, which the module section does not
    // have.
    WritePageRecord(out, {4, 9, {{1, false}, {2, true}}, 5});
    EXPECT_EQ(out, "\t\t<Pages>\n"
                   "\t\t\t<page id=\"4\">\n"
                   "\t\t\t\t<type>4101</type>\n"
                   "\t\t\t\t<name id=\"9\"/>\n"
                   "\t\t\t\t<item id=\"1\"/>\n"
                   "<item id=\"2\"/>\n"
                   "\t\t\t\t<next id=\"5\"/>\n"
                   "\t\t\t</page>\n"
                   "\t\t</Pages>\n"
                   "\n");
}

TEST(Records, HardkeyCommentIsSafeForAnyName) {
    HardkeyItemFields k;
    k.number = 1;
    // 14600 is 0x3908, while the record's type reads 3988, which is 0x80 more, in an item that
    // also carries a gid.
    k.keyId = 14600;
    // The name holds a comment end, a control byte and a tag. In the output the hyphens are split
    // and 0x02 is gone, while the tag stays as plain comment text.
    k.name = "Vol -->\x02<x/>";
    k.gid = 0x401;
    std::string out;
    WriteHardkeyItem(out, k);
    EXPECT_EQ(out, "\t\t<Items>\n"
                   "\t\t\t<item id=\"1\">\n"
                   "\t\t\t\t<type>3988</type>\n"
                   "\t\t\t\t<!-- KeyType : Vol - -><x/> -->\n"
                   "\t\t\t\t<gid>401</gid>\n"
                   "\t\t\t</item>\n"
                   "\t\t</Items>\n");
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(out.c_str()));
    // The default parse of pugixml discards comments, so the Items element is the only top-level
    // node left.
    EXPECT_EQ(std::distance(doc.children().begin(), doc.children().end()), 1);
}

TEST(Records, SystemSections) {
    std::tm when{};
    // tm_year counts from 1900 and tm_mon from 0, so this is 5 January 2026. All date and time
    // parts have one digit, which makes the zero padding visible.
    when.tm_year = 2026 - 1900, when.tm_mon = 0, when.tm_mday = 5;
    when.tm_hour = 7, when.tm_min = 8, when.tm_sec = 9;
    std::string out;
    WriteSegHeaderSection(out, "A&B", when, 1);
    // Both timeouts are written in hex: 30 becomes 1e, and 10 becomes a in the two backlight
    // elements.
    WriteSettingsSection(out, 30, 10);
    WriteCFRootsSection(out, 1, 1, 4, true);
    EXPECT_EQ(out, "\t\t<SegHeaders>\n"
                   "\t\t\t<segheader id=\"0\">\n"
                   "\t\t\t\t<version>A&amp;B</version>\n"
                   "\t\t\t\t<size>AAAA</size>\n"
                   "\t\t\t\t<creationdate>000;2026/01/05</creationdate>\n"
                   "\t\t\t\t<creationtime>07:08:09</creationtime>\n"
                   "\t\t\t\t<toolsenable>1</toolsenable>\n"
                   "\t\t\t</segheader>\n"
                   "\t\t</SegHeaders>\n"
                   "\t\t<Settings>\n"
                   "\t\t\t<settings id=\"0\">\n"
                   "\t\t\t\t<flags>18</flags>\n"
                   "\t\t\t\t<lcdtimeout>1e</lcdtimeout>\n"
                   "\t\t\t\t<settings>98</settings>\n"
                   "\t\t\t\t<buttonbacklighttimeout>a</buttonbacklighttimeout>\n"
                   "\t\t\t\t<lcdbacklighttimeout>a</lcdbacklighttimeout>\n"
                   "\t\t\t\t<keypresssound_duration>2</keypresssound_duration>\n"
                   "\t\t\t\t<keypresssound_frequency>7000</keypresssound_frequency>\n"
                   "\t\t\t\t<keypresssound_volume>128</keypresssound_volume>\n"
                   "\t\t\t\t<successsound_duration>2</successsound_duration>\n"
                   "\t\t\t\t<successsound_frequency>9000</successsound_frequency>\n"
                   "\t\t\t\t<successsound_volume>128</successsound_volume>\n"
                   "\t\t\t\t<failuresound_duration>4</failuresound_duration>\n"
                   "\t\t\t\t<failuresound_frequency>4000</failuresound_frequency>\n"
                   "\t\t\t\t<failuresound_volume>128</failuresound_volume>\n"
                   "\t\t\t</settings>\n"
                   "\t\t</Settings>\n"
                   "\t\t<CFRoots>\n"
                   "\t\t\t<cfroot id=\"0\">\n"
                   "\t\t\t\t<version_major>1</version_major>\n"
                   "\t\t\t\t<version_minor>8</version_minor>\n"
                   "\t\t\t\t<oemid>0d1e</oemid>\n"
                   "\t\t\t\t<productid>4100</productid>\n"
                   "\t\t\t\t<segheader id=\"0\"/>\n"
                   "\t\t\t\t<settings id=\"0\"/>\n"
                   "\t\t\t\t<homemodule id=\"1\"/>\n"
                   "\t\t\t\t<Optimization_type>1</Optimization_type>\n"
                   "\t\t\t\t<threshold_size>4</threshold_size>\n"
                   "\t\t\t\t<devicemodule id=\"0\"/>\n"
                   "\t\t\t</cfroot>\n"
                   "\t\t</CFRoots>\n");
}

TEST(Records, HostNameIsEscapedAndValidUtf8) {
    std::string out;
    // 9000 is 0x2328, the form in which the code set number is looked for below. The host name is
    // escaped like element text, so 0xE9 becomes two UTF-8 bytes.
    WriteExtDataRecord(out, {3, 9000, 13, 347, true, "hub<1>&\xE9"});
    EXPECT_NE(out.find("\t\t\t\t<hubbo_hostname>hub&lt;1&gt;&amp;\xC3\xA9</hubbo_hostname>\n"),
              std::string::npos);
    EXPECT_NE(out.find("<udp_trxcodesetid>2328</udp_trxcodesetid>"), std::string::npos);
    out.clear();
    // With the flag off the name must be left out altogether, even though one is given.
    WriteExtDataRecord(out, {3, 9000, 13, 347, false, "ignored"});
    EXPECT_EQ(out.find("hubbo_hostname"), std::string::npos);
}

TEST(Records, BitmapFileNamesAndRecord) {
    // BMP and PNG share a prefix and differ in the extension, while JPEG changes both.
    EXPECT_EQ(BitmapFileName(3, BitmapForm::BMP), "Bitmap_id3.bmp");
    EXPECT_EQ(BitmapFileName(4, BitmapForm::PNG), "Bitmap_id4.png");
    EXPECT_EQ(BitmapFileName(5, BitmapForm::JPEG), "Jpg_id5.jpg");
    std::string records;
    // Records are collected in a string of their own, and the section writer then wraps them.
    WriteBitmapRecord(records, 5, BitmapForm::JPEG);
    std::string out;
    WriteBitmapsSection(out, records);
    EXPECT_EQ(out, "\t\t<Bitmaps>\n"
                   "\t\t\t<bitmap id=\"5\">\n"
                   "\t\t\t\t<type>1800</type>\n"
                   "\t\t\t\t<data>.\\Bitmaps\\Jpg_id5.jpg</data>\n"
                   "\t\t\t</bitmap>\n"
                   "\t\t</Bitmaps>\n"
                   "\n");
}

TEST(TypeCodes, AreWrittenExactlyAsListed) {
    // These four pin upper case, leading zeros and the two-digit label code. The numeric loop
    // below cannot see those, since 0a09 and A09 parse to the same value as 0A09.
    EXPECT_EQ(TypeCodeText(XML_TYPE_ITEM_PANEL), "F000");
    EXPECT_EQ(TypeCodeText(XML_TYPE_ACTION_BEEP), "0A09");
    EXPECT_EQ(TypeCodeText(XML_TYPE_ACTION_JUMP), "0D0A");
    EXPECT_EQ(TypeCodeText(XML_TYPE_LABEL), "15");
    for (const XmlTypeCode code :
         {XML_TYPE_MODULE_HOME, XML_TYPE_MODULE_DEVICE, XML_TYPE_PAGE, XML_TYPE_ITEM_BUTTON,
          XML_TYPE_ITEM_BUTTON_GID, XML_TYPE_ITEM_PANEL, XML_TYPE_LABEL, XML_TYPE_BITMAP,
          XML_TYPE_ACTION_BEEP, XML_TYPE_ACTION_DELAY, XML_TYPE_ACTION_IR_DATABASE,
          XML_TYPE_ACTION_IR_SPECIFIC, XML_TYPE_ACTION_IR_LEARNED, XML_TYPE_ACTION_JUMP,
          XML_TYPE_ACTION_BUTTON_ALIAS, XML_TYPE_ACTION_HARDKEY_ALIAS})
        EXPECT_EQ(std::stoul(std::string(TypeCodeText(code)), nullptr, 16), code);
}
