/*
 * Builds small configuration documents from record helpers, packs them into .viz archives, loads
 * them and checks the resulting tree, system properties, bitmaps, messages, progress and flags.
 * The VizRead fixture packs and loads, then finds devices, pages and buttons by index; the root
 * folder sits at index 0 of the top folders, so devices start at 1. Parameterised fixtures derive
 * from it and run one check over a table of documents. The order of records in a document matters,
 * because some records change what was read before them and others are overwritten by what
 * follows.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "editor/files/archive_comment.h"
#include "editor/files/compression.h"
#include "editor/files/factory_riv4100.h"
#include "editor/files/file_error.h"
#include "editor/files/viz_reader.h"
#include "editor/model/model.h"
#include "platform/app_paths.h"
#include "platform/image.h"
#include "platform/message_ids.h"
#include "platform/string_table.h"
#include "support/case_names.h"
#include "support/files/fake_config_document.h"
#include "support/files/trace_capture.h"
#include "support/files/tree_compare.h"
#include "support/files/viz_fixture.h"
#include "support/files/zip_fixture.h"
#include "support/scripted_notifier.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using namespace izav;
using namespace izav::test;
using namespace izav::test::viz;

namespace viz_reader_test {

namespace {

// Each test gets a fresh document and fresh flags. Load fills doc and the accessors look into doc,
// so they have something to find only after a load that succeeded.
class VizRead : public ::testing::Test {
public: // the case tables' checks reach the document through the fixture
    TempHome home;
    ScriptedNotifier notifier;
    FakeConfigDocument doc;
    std::atomic<float> progress{0.0f};
    // The two flags run opposite ways: a test raises cancel to ask for a stop, while noCancel is
    // written by the load and read by the test.
    std::atomic<bool> noCancel{false};
    std::atomic<bool> cancel{false};

    // The map gives further archive entries, name to bytes. The result is handed back unchecked,
    // because several tests expect a load to fail.
    bool Load(const std::string& xml, const std::map<std::string, std::string>& files = {}) {
        const fs::path file = home.Root() / "test.viz";
        MakeViz(file, xml, files);
        doc.SetFileName(file);
        return LoadVizArchitecture(&doc, {&progress, &noCancel, &cancel});
    }
    bool DataEmpty() const { return fs::is_empty(WorkingFolder("DATA")); }
    // Counts the root folder as well: a home and two devices give 4.
    int Folders() { return doc.GetTopFolders()->GetNrOfFolders(); }
    // The index counts the root folder at 0, so Device(1) is the home. A folder that is not a
    // device gives null.
    CFolderDevice* Device(int i) {
        return dynamic_cast<CFolderDevice*>(doc.GetTopFolders()->GetFolder(i));
    }
    // Both numbers are positions in the tree, not ids from the records: a device whose chain
    // starts at page record 4 has that page at position 0.
    CFolderPage* PageOf(int device, int page) {
        CFolderDevice* d = Device(device);
        return d ? dynamic_cast<CFolderPage*>(d->GetFolder(page)) : nullptr;
    }
    // A missing page, or a widget of another class such as a panel, gives null, so a test can
    // assert on the pointer before using it.
    CWidgetButton* ButtonAt(int device, int page, int item) {
        CFolderPage* p = PageOf(device, page);
        return p ? dynamic_cast<CWidgetButton*>(p->GetWidget(item)) : nullptr;
    }
};

// A home module (1, named by label 1) with one page (1, label 2) holding `items`.
std::string HomeWith(const std::vector<int>& items, const std::string& records = "") {
    // The extra records stand ahead of the page that names them. Labels 1 and 2, page 1 and module
    // 1 are taken here, so a test adding its own starts labels at 3 and pages and modules at 2.
    return Label(1, "Home") + Label(2, "Main") + records + Page(1, 2, items) +
           Module(1, "8004", 1, 1);
}

} // namespace

// The four top folders are the root and modules 1, 2 and 3, in file order. Of the two Hidden texts
// only TRUE hides its device; yes leaves it shown.
TEST_F(VizRead, HomeAndDevicesInFileOrderWithDefaultKeys) {
    ASSERT_TRUE(Load(Doc(HomeWith({}) + Label(3, "Tuner") + Page(2, 0, {}) +
                         Module(2, "8008", 3, 2, "<Hidden>TRUE</Hidden>\n") + Label(4, "Amp") +
                         Page(3, 0, {}) + Module(3, "8008", 4, 3, "<Hidden>yes</Hidden>\n"))));
    ASSERT_EQ(Folders(), 4);
    const CFolder* root = doc.GetTopFolders()->GetFolder(0);
    EXPECT_EQ(root->GetFolderType(), FOLDER_ROOT);
    EXPECT_EQ(root->GetFolderName(), "Vevarud");
    EXPECT_EQ(root->GetNrOfHardkeys(), 0);
    EXPECT_EQ(Device(1)->GetFolderType(), FOLDER_HOME_DEVICE);
    EXPECT_EQ(Device(1)->GetFolderName(), "Home");
    EXPECT_EQ(PageOf(1, 0)->GetFolderType(), FOLDER_HOME_PAGE);
    EXPECT_EQ(Device(2)->GetFolderName(), "Tuner");
    EXPECT_EQ(Device(2)->GetFolderType(), FOLDER_DEVICE);
    EXPECT_TRUE(Device(2)->IsHidden());
    EXPECT_FALSE(Device(3)->IsHidden());
    EXPECT_EQ(PageOf(2, 0)->GetFolderType(), FOLDER_PAGE);
    for (int i = 1; i <= 3; ++i) {
        // None of these modules names a key, so the five hard keys come from the defaults every
        // device is given.
        ASSERT_EQ(Device(i)->GetNrOfHardkeys(), 5);
        EXPECT_EQ(Device(i)->GetHardkey(0)->GetHardkeyID(), 14600);
    }
    EXPECT_FLOAT_EQ(progress.load(), 90.0f);
    EXPECT_FALSE(noCancel.load());
    EXPECT_TRUE(DataEmpty());
    EXPECT_TRUE(notifier.Texts().empty());
}

// The last argument of Page names the next page, so the chain runs 4, 5, 6. A page with label 0 is
// named after its device and its place in the chain. Labelled pages count too: the third page is
// Tuner 3 although Extra stands between the numbered ones.
TEST_F(VizRead, PageChainNamesFromTheDeviceAndCounter) {
    ASSERT_TRUE(Load(Doc(HomeWith({}) + Label(3, "Tuner") + Label(9, "Extra") + Page(4, 0, {}, 5) +
                         Page(5, 9, {}, 6) + Page(6, 0, {}) + Module(2, "8008", 3, 4))));
    ASSERT_EQ(Device(2)->GetNrOfFolders(), 3);
    EXPECT_EQ(PageOf(2, 0)->GetFolderName(), "Tuner 1");
    EXPECT_EQ(PageOf(2, 1)->GetFolderName(), "Extra");
    EXPECT_EQ(PageOf(2, 2)->GetFolderName(), "Tuner 3");
}

TEST_F(VizRead, ButtonAndPanelFieldsAreRead) {
    const std::string items =
        Label(5, "Power") +
        Button(1, 5,
               "<color_normal_RGB>17 34 51</color_normal_RGB>\n"
               "<color_pressed_RGB>1</color_pressed_RGB>\n<udp_functionid>1a</udp_functionid>\n") +
        LabelCodes(6, {86, 111, 108, 43}) + Panel(2, 6, "", "f000");
    ASSERT_TRUE(Load(Doc(HomeWith({1, 2}, items))));
    ASSERT_EQ(PageOf(1, 0)->GetNrOfWidgets(), 2);
    CWidgetButton* b = ButtonAt(1, 0, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetLabel(), "Power");
    EXPECT_EQ(b->GetButtonType(), BUTTON_TYPE_ORDINARY);
    // The numbers 17, 34 and 51 are 0x11, 0x22 and 0x33, and the first goes into the lowest byte,
    // which gives 0x00332211.
    EXPECT_EQ(b->GetColor(0), 0x00332211u);
    EXPECT_EQ(b->GetColor(1), 0x00332201u); // the other two numbers carry over
    EXPECT_EQ(b->GetFontSize(), 12);
    EXPECT_EQ(b->GetPosition(false).x, 10);
    EXPECT_EQ(b->GetDimension(false).GetWidth(), 100);
    // The text 1a is read as hexadecimal, which is 26.
    EXPECT_EQ(b->GetFunctionID().GetFunctionId(), 0x1a);
    auto* p = dynamic_cast<CWidgetPanel*>(PageOf(1, 0)->GetWidget(1));
    ASSERT_NE(p, nullptr); // "f000" in lower case is a panel
    // The codes 86, 111, 108 and 43 are the characters V, o, l and +.
    EXPECT_EQ(p->GetLabel(), "Vol+");
    EXPECT_EQ(p->GetColor(), 0x00030201u);
}

// Places and sizes near the ends of int, by hand and as the fuzzer found
// them: read as the bound, and no rectangle turned inside out.
TEST_F(VizRead, PositionsAndSizesBeyondAnyPageAreTakenAsTheBound) {
    // Taken as read, the y position plus the height would be 4294967247, beyond the largest int of
    // 2147483647. The numbers have to be bounded before an edge is computed from them.
    const std::string far = "<position_x>-2147483648</position_x>\n<position_y>2147483600"
                            "</position_y>\n<dimension_width>2147483647</dimension_width>\n"
                            "<dimension_height>2147483647</dimension_height>\n";
    ASSERT_TRUE(Load(Doc(HomeWith({1}, Label(5, "Far") + Button(1, 5, far)))));
    CWidgetButton* b = ButtonAt(1, 0, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetPosition(false).x, -kMaxFileCoordinate);
    EXPECT_EQ(b->GetPosition(false).y, kMaxFileCoordinate);
    EXPECT_EQ(b->GetDimension(false).GetWidth(), kMaxFileCoordinate);
    EXPECT_EQ(b->GetDimension(false).GetHeight(), kMaxFileCoordinate);
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // entries that are out of bounds.
    EXPECT_EQ(GeometryOutOfBounds(*doc.GetTopFolders()), std::vector<std::string>{});

    const fs::path found = home.Root() / "huge.viz";
    // The load works on a copy inside the temporary home and not on the shared test data.
    fs::copy_file(fs::path(IZAV_TEST_DATA) / "files" / "viz-huge-position.viz", found);
    doc.SetFileName(found);
    // The result is left unchecked because either outcome is accepted. What counts is that the
    // tree doc holds afterwards has no geometry out of bounds.
    LoadVizArchitecture(&doc, {&progress, &noCancel, &cancel}); // read or refused
    EXPECT_EQ(GeometryOutOfBounds(*doc.GetTopFolders()), std::vector<std::string>{});
}

// The record is placed ahead of button 1, which refers to label 7; text is the label expected on
// that button, as bytes.
struct LabelCase {
    const char* name;
    std::string record;
    const char* text;
};
// VizRead already derives from testing::Test. WithParamInterface adds only the parameter, where
// TestWithParam would bring in a second Test base.
class VizLabels : public VizRead, public ::testing::WithParamInterface<LabelCase> {};
// The button must exist in each case, also when label 7 has no record; its label is then empty.
TEST_P(VizLabels, ReadAsTheButtonLabel) {
    ASSERT_TRUE(Load(Doc(HomeWith({1}, GetParam().record + Button(1, 7)))));
    ASSERT_NE(ButtonAt(1, 0, 0), nullptr);
    EXPECT_EQ(ButtonAt(1, 0, 0)->GetLabel(), GetParam().text);
}
// Codes become single bytes: 233 and 128 give \xE9 and \x80. A code out of range is skipped
// without ending the text, so 86, 1234, 0, 111 gives Vo. An extended_char replaces the chars of
// its record: 88 is X, and Abc is dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, VizLabels,
    ::testing::Values(
        LabelCase{"chars", Label(7, "Power"), "Power"},
        LabelCase{"codes", LabelCodes(7, {86, 111, 108, 43}), "Vol+"},
        LabelCase{"cp1252", LabelCodes(7, {233, 128}), "\xE9\x80"},
        LabelCase{"codeOutOfRangeIgnored", LabelCodes(7, {86, 1234, 0, 111}), "Vo"},
        LabelCase{"extendedWins",
                  "<Labels><label id=\"7\"><chars>Abc</chars><extended_char>88</extended_char>"
                  "</label></Labels>\n",
                  "X"},
        LabelCase{"laterRecordWins", Label(7, "First") + Label(7, "Second"), "Second"},
        LabelCase{"missing", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A negative type means that no action may come out of the record. The check is null in those
// cases and must not be called.
struct ActionCase {
    const char* name;
    std::string action;
    int type;
    std::function<void(const CAction*)> check;
};
class VizActions : public VizRead, public ::testing::WithParamInterface<ActionCase> {};
TEST_P(VizActions, BuiltFromTheRecord) {
    // The path under test runs from button 1 through action list 1 to action 1. The list always
    // names action 1, even in the case where that record is missing.
    const std::string records =
        GetParam().action + ActionList(1, {1}) + Button(1, 0, Ref("actionlist", 1));
    ASSERT_TRUE(Load(Doc(HomeWith({1}, records))));
    CWidgetButton* b = ButtonAt(1, 0, 0);
    ASSERT_NE(b, nullptr);
    // An entry that cannot be built is left out of the list and puts no empty place in it.
    // Returning here also keeps the null check from being called, which would throw
    // std::bad_function_call.
    if (GetParam().type < 0) {
        EXPECT_EQ(b->GetNrOfActions(), 0);
        return;
    }
    ASSERT_EQ(b->GetNrOfActions(), 1);
    EXPECT_EQ(b->GetAction(0)->GetActionType(), GetParam().type);
    GetParam().check(b->GetAction(0));
}
// The first text of each record selects the class of the action. Durations differ by class: a
// delay's is divided by 1000, so 100 becomes 0.1, while a beep's is kept, so 5 stays 5.0.
INSTANTIATE_TEST_SUITE_P(
    Table, VizActions,
    ::testing::Values(
        ActionCase{"delay", Action(1, "0A07", "<duration>100</duration>\n"), ACTION_DELAY,
                   [](const CAction* a) {
                       EXPECT_FLOAT_EQ(dynamic_cast<const CActionDelay*>(a)->GetDelay(), 0.1f);
                   }},
        ActionCase{"beep",
                   Action(1, "0A09",
                          "<frequency>7000</frequency><volume>128</volume><duration>5</duration>"),
                   ACTION_BEEP,
                   [](const CAction* a) {
                       auto* b = dynamic_cast<const CActionBeep*>(a);
                       EXPECT_EQ(b->GetFrequency(), 7000);
                       EXPECT_FLOAT_EQ(b->GetDuration(), 5.0f);
                       EXPECT_FLOAT_EQ(b->GetVolume(), 128.0f);
                   }},
        ActionCase{"learned",
                   Action(1, "0D30",
                          "<duration>1;250</duration><code>f</code><code>a0</code><code>0</code>"
                          "<code>1ff</code>"),
                   ACTION_IRCODE,
                   [](const CAction* a) {
                       auto* ir = dynamic_cast<const CActionIRCode*>(a);
                       EXPECT_EQ(ir->GetIRCodeType(), IRCODE_LEARNED);
                       // The duration splits at the semicolon: 1;250 gives the duration type 1 and
                       // the duration 250.
                       EXPECT_EQ(ir->GetDurationType(), 1);
                       EXPECT_EQ(ir->GetDuration(), 250);
                       const CCode c = ir->GetCode();
                       ASSERT_EQ(c.GetNrOfCodeElements(), 4);
                       // Code elements are hexadecimal text and come back as single bytes, so a0
                       // is 0xa0 and 1ff loses its upper part and gives 0xff.
                       EXPECT_EQ(c.GetCodeElement(1), 0xa0);
                       EXPECT_EQ(c.GetCodeElement(3), 0xff);
                   }},
        ActionCase{"oldLearnedCode", Action(1, "0C30", "<duration>250</duration>"), ACTION_IRCODE,
                   [](const CAction* a) {
                       auto* ir = dynamic_cast<const CActionIRCode*>(a);
                       // Without a semicolon the whole text is the duration, and the duration type
                       // is 0.
                       EXPECT_EQ(ir->GetDurationType(), 0);
                       EXPECT_EQ(ir->GetDuration(), 250);
                   }},
        ActionCase{"database", Action(1, "0D31", "<duration>0;3</duration>"), ACTION_IRCODE,
                   [](const CAction* a) {
                       auto* ir = dynamic_cast<const CActionIRCode*>(a);
                       EXPECT_EQ(ir->GetIRCodeType(), IRCODE_NORMAL);
                       EXPECT_EQ(ir->GetDuration(), 3);
                       // The record holds no code elements, and none are made up for it.
                       EXPECT_EQ(ir->GetCode().GetNrOfCodeElements(), 0);
                   }},
        ActionCase{"specificRebuilt",
                   Action(1, "0D33", "<extdata id=\"1\"/><duration>1;7</duration>"), ACTION_IRCODE,
                   [](const CAction* a) {
                       // The extended data record 1 named here does not exist in the document. The
                       // action is still built as a specific code, with its duration type and
                       // duration intact.
                       auto* ir = dynamic_cast<const CActionIRCode*>(a);
                       EXPECT_EQ(ir->GetIRCodeType(), IRCODE_SPECIFIC);
                       EXPECT_EQ(ir->GetDurationType(), 1);
                       EXPECT_EQ(ir->GetDuration(), 7);
                   }},
        ActionCase{"unknownTypeLeftOut", Action(1, "0D99", ""), -1, nullptr},
        ActionCase{"missingRecord", "", -1, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The home's actions name module 2, which stands later in the file, so their targets can be found
// only after that module has been read.
TEST_F(VizRead, AliasesFindTheirTargetsAndCountLinks) {
    // Button 1 on home page 1 jumps to page 2 of device 2, links to button 2
    // there and to the device's second hard key.
    const std::string records =
        Action(1, "0D0A", Ref("moduleptr", 2) + Ref("pageptr", 2)) +
        Action(2, "0D05", Ref("moduleptr", 2) + Ref("pageptr", 2) + Ref("buttonptr", 2)) +
        Action(3, "0D06", Ref("moduleptr", 2) + Ref("keyid", 2)) +
        Action(4, "0D05", Ref("moduleptr", 9) + Ref("pageptr", 2) + Ref("buttonptr", 2)) +
        ActionList(1, {1, 2, 3, 4}) + Button(1, 0, Ref("actionlist", 1)) + Button(2, 0);
    ASSERT_TRUE(Load(Doc(HomeWith({1}, records) + Label(3, "Tuner") + Page(2, 0, {2}) +
                         Module(2, "8008", 3, 2))));
    CWidgetButton* b = ButtonAt(1, 0, 0);
    CWidgetButton* target = ButtonAt(2, 0, 0);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(b->GetNrOfActions(), 4);
    auto* jump = dynamic_cast<CActionAlias*>(b->GetAction(0));
    EXPECT_EQ(jump->GetAliasType(), ALIAS_JUMP);
    EXPECT_EQ(jump->GetFolderDevice(), Device(2));
    EXPECT_EQ(jump->GetFolderPage(), PageOf(2, 0));
    auto* link = dynamic_cast<CActionAlias*>(b->GetAction(1));
    EXPECT_EQ(link->GetWidgetButton(), target);
    auto* key = dynamic_cast<CActionAlias*>(b->GetAction(2));
    // The record counts keys from 1 and GetHardkey counts from 0, so keyid 2 is GetHardkey(1).
    EXPECT_EQ(key->GetHardkey(), Device(2)->GetHardkey(1));
    // A button alias whose module is missing still gets its page and button,
    // but counts on none of them: an alias lowers the counts only when it has
    // every target its type needs, so counting it would link them for good.
    auto* orphan = dynamic_cast<CActionAlias*>(b->GetAction(3));
    EXPECT_EQ(orphan->GetFolderDevice(), nullptr);
    EXPECT_EQ(orphan->GetWidgetButton(), target);
    // Device 2 is a target of the jump, the button link and the key link, hence 3; its page is a
    // target of the first two, hence 2. Had the orphan been counted, the page would show 3 and the
    // button 2.
    EXPECT_EQ(Device(2)->IsLinked(), 3);
    EXPECT_EQ(PageOf(2, 0)->IsLinked(), 2);
    EXPECT_EQ(target->IsLinked(), 1);
    EXPECT_EQ(Device(2)->GetHardkey(1)->IsLinked(), 1);
}

TEST_F(VizRead, TwoModulesWithOneNumberBothLoadAndAnAliasFindsTheFirst) {
    const std::string records = Action(1, "0D0A", Ref("moduleptr", 2) + Ref("pageptr", 2)) +
                                ActionList(1, {1}) + Button(1, 0, Ref("actionlist", 1));
    ASSERT_TRUE(
        Load(Doc(HomeWith({1}, records) + Label(3, "A") + Page(2, 0, {}) + Module(2, "8008", 3, 2) +
                 Label(4, "B") + Page(3, 0, {}) + Module(2, "8008", 4, 3))));
    // The root, the home, A and B make four, so the repeated number drops neither module.
    // Device(2) is A, which comes first in the file.
    ASSERT_EQ(Folders(), 4);
    auto* jump = dynamic_cast<CActionAlias*>(ButtonAt(1, 0, 0)->GetAction(0));
    EXPECT_EQ(jump->GetFolderDevice(), Device(2));
}

// One item type and what it must do to the home's five default keys. The extra text goes into the
// item's record, and gid tells whether the filled key carries a GID in place of actions.
struct KeyCase {
    const char* type;
    std::string extra;
    int key; // index of the filled default key, -1 none
    bool gid;
};
class VizHardkeys : public VizRead, public ::testing::WithParamInterface<KeyCase> {};
// The module names item 7 as a key, and the item's type alone decides which default key it fills.
// For type 3909 key 1 gets the action and the other four stay empty. An item used this way never
// appears on the page.
TEST_P(VizHardkeys, ItemTypeSelectsTheDefaultKey) {
    const auto c = GetParam();
    const std::string records = Action(1, "0A07", "<duration>100</duration>") + ActionList(1, {1}) +
                                Button(7, 0, c.extra, c.type);
    ASSERT_TRUE(Load(
        Doc(Label(1, "Home") + Page(1, 0, {}) + records + Module(1, "8004", 1, 1, Ref("key", 7)))));
    CFolderDevice* home = Device(1);
    ASSERT_EQ(home->GetNrOfHardkeys(), 5);
    for (int k = 0; k < 5; ++k) {
        const CHardkey* key = home->GetHardkey(k);
        const bool filled = k == c.key;
        // The conditional operator binds more loosely than &&, so this reads as (filled && !c.gid)
        // ? 1 : 0. A key with a GID has no actions even though its record names a list.
        EXPECT_EQ(key->GetNrOfActions(), filled && !c.gid ? 1 : 0) << k;
        // The GID text 502 is hexadecimal, and -1 marks a key that has none.
        EXPECT_EQ(key->GetGID(), filled && c.gid ? 0x502 : -1) << k;
    }
    EXPECT_EQ(PageOf(1, 0)->GetNrOfWidgets(), 0);
}
// The last two types belong to no default key, so all five keys must stay empty. Key indexes are
// written as GetHardkey counts them, from 0.
INSTANTIATE_TEST_SUITE_P(
    Table, VizHardkeys,
    ::testing::Values(KeyCase{"3909", Ref("actionlist", 1), 1, false},
                      KeyCase{"398a", "<gid>502</gid>\n" + Ref("actionlist", 1), 2, true},
                      KeyCase{"3908", Ref("actionlist", 1), 0, false},
                      KeyCase{"390c", Ref("actionlist", 1), 4, false},
                      KeyCase{"3920", Ref("actionlist", 1), -1, false},
                      KeyCase{"3101", Ref("actionlist", 1), -1, false}),
    izav::test::CaseName);

// Zero is a value of its own here and must not be mistaken for a missing field, which for a GID
// reads as -1.
TEST_F(VizRead, GidAndFunctionIdZeroAreKept) {
    ASSERT_TRUE(Load(
        Doc(HomeWith({1, 2}, Action(1, "0A07", "<duration>1</duration>") + ActionList(1, {1}) +
                                 Button(1, 0, "<gid>0</gid>\n" + Ref("actionlist", 1), "3181") +
                                 Button(2, 0, "<udp_functionid>0</udp_functionid>\n")))));
    EXPECT_EQ(ButtonAt(1, 0, 0)->GetGID(), 0);
    EXPECT_EQ(ButtonAt(1, 0, 0)->GetNrOfActions(), 0); // a GID button runs no actions
    EXPECT_EQ(ButtonAt(1, 0, 1)->GetFunctionID().GetFunctionId(), 0);
}

// SegHeaders comes before CFRoots, and both fill the same header. This order lets the optimisation
// values survive; the next test turns it round.
TEST_F(VizRead, SystemRecordsInWriterOrder) {
    const std::string sys =
        "\t\t<SegHeaders>\n\t\t\t<segheader id=\"0\">\n\t\t\t\t<version>A&amp;B</version>\n"
        "\t\t\t\t<toolsenable>1</toolsenable>\n\t\t\t</segheader>\n\t\t</SegHeaders>\n"
        "\t\t<Settings>\n\t\t\t<settings id=\"0\">\n\t\t\t\t<lcdtimeout>a</lcdtimeout>\n"
        "\t\t\t\t<lcdbacklighttimeout>4</lcdbacklighttimeout>\n\t\t\t</settings>\n"
        "\t\t</Settings>\n\t\t<CFRoots>\n\t\t\t<cfroot id=\"0\">\n"
        "\t\t\t\t<Optimization_type>1</Optimization_type>\n"
        "\t\t\t\t<threshold_size>7</threshold_size>\n\t\t\t</cfroot>\n\t\t</CFRoots>\n";
    ASSERT_TRUE(Load(Doc(HomeWith({}) + sys)));
    const ZODSegHeader h = doc.GetSystemProperties().GetZODSegHeader();
    EXPECT_EQ(h.GetVersionString(), "A&B");
    EXPECT_EQ(h.GetToolsRadioStatus(), 1);
    EXPECT_EQ(h.GetSliderPos(), 1);
    EXPECT_EQ(h.GetSliderPosn(), 7);
    const ZODSettings s = doc.GetSystemProperties().GetZODSettings();
    // The timeout a is hexadecimal for 10.
    EXPECT_EQ(s.GetLCDTimeOut(), 10);
    EXPECT_EQ(s.GetBackLightTimeOut(), 4);
}

// The values 1 and 7 are the ones the test above gets back. Here the header read afterwards
// replaces them, and the positions return to 0 and 4.
TEST_F(VizRead, CFRootsBeforeSegHeadersLosesTheOptimisation) {
    const std::string sys =
        "<CFRoots><cfroot id=\"0\"><Optimization_type>1</Optimization_type>"
        "<threshold_size>7</threshold_size></cfroot></CFRoots>"
        "<SegHeaders><segheader id=\"0\"><version>v</version></segheader></SegHeaders>\n";
    ASSERT_TRUE(Load(Doc(HomeWith({}) + sys)));
    const ZODSegHeader h = doc.GetSystemProperties().GetZODSegHeader();
    EXPECT_EQ(h.GetSliderPos(), 0);
    EXPECT_EQ(h.GetSliderPosn(), 4);
}

// A threshold of 99 is dropped, not clamped to the nearest allowed one: the position stays at 4,
// its value when nothing was taken.
TEST_F(VizRead, ThresholdOutOfRangeIsNotTaken) {
    ASSERT_TRUE(Load(Doc(HomeWith({}) + "<CFRoots><cfroot id=\"0\"><threshold_size>99"
                                        "</threshold_size></cfroot></CFRoots>\n")));
    EXPECT_EQ(doc.GetSystemProperties().GetZODSegHeader().GetSliderPosn(), 4);
}

// The text goes into toolsenable as it stands. The earlierWidth is what a page read ahead of that
// record must measure once the load is over.
struct ToolsCase {
    const char* text;
    int status;
    int earlierWidth;
};
class VizToolsEnable : public VizRead, public ::testing::WithParamInterface<ToolsCase> {};
// The record acts on the pages already read and not on later ones. With the text 0 page 1 ends up
// 628 wide while page 2 keeps 582; the height of page 1 is 468 in each case.
TEST_P(VizToolsEnable, ZeroResizesPagesReadBefore) {
    const auto c = GetParam();
    const std::string seg = std::string("<SegHeaders><segheader id=\"0\"><toolsenable>") + c.text +
                            "</toolsenable></segheader></SegHeaders>\n";
    // Page 1 names page 2 as its next, so the home holds both and one load shows a page from
    // before the record and one from after it.
    ASSERT_TRUE(Load(Doc(Label(1, "Home") + Page(1, 0, {}, 2) + seg + Page(2, 0, {}) +
                         Module(1, "8004", 1, 1))));
    EXPECT_EQ(doc.GetSystemProperties().GetZODSegHeader().GetToolsRadioStatus(), c.status);
    EXPECT_EQ(PageOf(1, 0)->GetDimension(false).GetWidth(), c.earlierWidth);
    EXPECT_EQ(PageOf(1, 1)->GetDimension(false).GetWidth(), 582);
    EXPECT_EQ(PageOf(1, 0)->GetDimension(false).GetHeight(), 468);
}
// The text 00 is a zero by value, yet it gives status 1 and resizes nothing, so only the exact
// text 0 switches the tools off.
INSTANTIATE_TEST_SUITE_P(Table, VizToolsEnable,
                         ::testing::Values(ToolsCase{"0", 0, 628}, ToolsCase{"00", 1, 582},
                                           ToolsCase{"1", 1, 582}),
                         izav::test::CaseName);

// The ids are hexadecimal: 2328 is 9000, d is 13 and 15b is 347. The signal type becomes 1
// although the record does not write it, and the channel id, which is not written either, stays at
// -1.
TEST_F(VizRead, ExtendedDataOfAModule) {
    const std::string ext =
        "<ExtendedData><extdata id=\"4\"><udp_trxcodesetid>2328</udp_trxcodesetid>"
        "<udp_trxdeviceid>d</udp_trxdeviceid><udp_trxbrandid>15b</udp_trxbrandid>"
        "<hubbo_hostname>hub-1</hubbo_hostname></extdata></ExtendedData>\n";
    ASSERT_TRUE(Load(
        Doc(HomeWith({}) + ext + Label(3, "TV") + Module(2, "8008", 3, 0, Ref("extdata", 4)))));
    const CExtendedData e = Device(2)->GetExtendedData();
    EXPECT_EQ(e.GetCodeSetId().GetCodeSetId(), 9000);
    EXPECT_EQ(e.GetDeviceId().GetDeviceId(), 13);
    EXPECT_EQ(e.GetBrandId().GetBrandId(), 347);
    EXPECT_EQ(e.GetHostName(), "hub-1");
    EXPECT_EQ(e.GetSignalType(), 1);
    EXPECT_EQ(e.GetChannelId().GetChannelID(), -1);
    EXPECT_EQ(Device(1)->GetExtendedData().GetSignalType(), 0); // no record: defaults
    EXPECT_EQ(Device(2)->GetNrOfFolders(), 0);                  // a device without pages stays so
}

// Two bitmap records serve four uses on three widgets. The second path differs from its archive
// entry in upper and lower case and must still be found.
TEST_F(VizRead, BitmapsAreSharedAndDecodedOnce) {
    const std::string bitmaps = "<Bitmaps>\n" + Bitmap(1, ".\\Bitmaps\\Bitmap_id1.bmp") +
                                Bitmap(2, ".\\BITMAPS\\bitmap_id2.bmp") + "</Bitmaps>\n";
    const std::string items = Button(1, 0, Ref("bitmap_normal", 1) + Ref("bitmap_pressed", 2)) +
                              Button(2, 0, Ref("bitmap_normal", 1)) + Button(3, 0) +
                              Panel(4, 0, Ref("bitmap_normal", 2));
    ASSERT_TRUE(Load(Doc(bitmaps + HomeWith({1, 2, 3, 4}, items)),
                     {{"Bitmaps/Bitmap_id1.bmp", TinyBmp(30, 20, 10)},
                      {"Bitmaps/Bitmap_id2.bmp", TinyBmp(8, 4, 200)}}));
    CWidgetButton* a = ButtonAt(1, 0, 0);
    CWidgetButton* b = ButtonAt(1, 0, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetBitmap(0), b->GetBitmap(0));
    // Bitmap 1 is the normal picture of buttons 1 and 2, which makes two references to one index.
    // Bitmap 2 is shared by button 1, when pressed, and the panel, so only two bitmaps are alive.
    EXPECT_EQ(doc.BitmapRefs(a->GetBitmap(0)), 2);
    EXPECT_EQ(doc.LiveBitmaps(), 2);
    // The released-state bitmap gives the button its size; the pressed one doesn't.
    EXPECT_EQ(a->GetDimension(false).GetWidth(), 30);
    EXPECT_EQ(a->GetDimension(false).GetHeight(), 20);
    EXPECT_GE(a->GetBitmap(1), 0);
    // Without a bitmap reference the size is as read.
    EXPECT_EQ(ButtonAt(1, 0, 2)->GetDimension(false).GetWidth(), 100);
    EXPECT_EQ(ButtonAt(1, 0, 2)->GetBitmap(0), -1);
    auto* panel = dynamic_cast<CWidgetPanel*>(PageOf(1, 0)->GetWidget(3));
    EXPECT_EQ(panel->GetPanelBitmap(), a->GetBitmap(1));
}

// The process's peak resident size since ResetPeakResident, in bytes; 0 when
// the kernel does not say.
void ResetPeakResident() {
    // On Linux, writing 5 here sets the peak, VmHWM, back to the current resident size. Where the
    // file cannot be opened the write does nothing and reports nothing.
    std::ofstream("/proc/self/clear_refs") << "5";
}
// Returns the number on the status line that begins with the given field, which the caller writes
// with its colon. The kernel gives it in KiB. A result of 0 means not known.
std::uint64_t ResidentKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // With a start position of 0, rfind can match only at the beginning of the line, so this
        // is a prefix test. After it, stoull skips the blanks and stops at the unit.
        if (line.rfind(field, 0) == 0)
            return std::stoull(line.substr(std::strlen(field)));
    }
    return 0;
}

// A thousand bitmap records with different ids name one file. Sharing has to go by the file and
// not by the record, or each id would cost another decoded picture.
TEST_F(VizRead, ManyRecordsNamingOneLargeImageDecodeItOnce) {
    // 4096 by 4096 pixels: 48 MB decoded, a few kilobytes as a PNG file.
    std::string png;
    {
        // The source picture is freed at the end of this block, before the resident size is
        // sampled, so it is not alive during the measurement.
        izav::Image image;
        ASSERT_TRUE(image.Allocate(4096, 4096, 24));
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(izav::EncodePng(image, bytes));
        png.assign(bytes.begin(), bytes.end());
    }
    constexpr int kRecords = 1000;
    std::string bitmaps = "<Bitmaps>\n";
    std::string items;
    std::vector<int> ids;
    for (int i = 1; i <= kRecords; ++i) {
        bitmaps += Bitmap(i, ".\\Bitmaps\\big.png");
        items += Button(i, 0, Ref("bitmap_normal", i));
        ids.push_back(i);
    }
    bitmaps += "</Bitmaps>\n";
    const std::string xml = Doc(bitmaps + HomeWith(ids, items));

    // The order matters: the document and the PNG are already built, then the peak is reset, the
    // starting size is read, and the load runs last. The peak then belongs to the load.
    ResetPeakResident();
    const std::uint64_t before = ResidentKiB("VmRSS:");
    ASSERT_TRUE(Load(xml, {{"Bitmaps/big.png", png}}));
    const std::uint64_t peak = ResidentKiB("VmHWM:");

    const int index = ButtonAt(1, 0, 0)->GetBitmap(0);
    ASSERT_GE(index, 0);
    EXPECT_EQ(doc.GetBitmapSet()->GetDimension(index).width, 4096);
    for (int i = 0; i < kRecords; ++i)
        ASSERT_EQ(ButtonAt(1, 0, i)->GetBitmap(0), index) << i;
    // One reference for each button, though only one bitmap is alive.
    EXPECT_EQ(doc.BitmapRefs(index), kRecords);
    EXPECT_EQ(doc.LiveBitmaps(), 1);
    // One decoded picture and its working copies, never one per record.
    if (before > 0 && peak > 0) {
        // The min keeps the unsigned subtraction from wrapping: a peak below the starting size
        // gives 0. A decoded picture takes 49152 KiB, so the limit of 163840 KiB leaves room for
        // three of them and no more. When either reading is 0, the limit is not checked.
        EXPECT_LT(peak - std::min(peak, before), 160u * 1024) << "KiB above " << before;
    }
}

struct PathCase {
    const char* name;
    const char* path;
};
class VizBitmapPaths : public VizRead, public ::testing::WithParamInterface<PathCase> {};
// Whatever is wrong with the path, the load succeeds and the button gets the bitmap of resource
// 464, which is then the only one alive.
TEST_P(VizBitmapPaths, OutsideTheArchiveGivesTheDefaultBitmap) {
    // A real image sits right beside the working folder; none of these may reach it.
    const fs::path outside = fs::path(WorkingFolder("DATA")).parent_path() / "x.bmp";
    { std::ofstream(outside, std::ios::binary) << TinyBmp(9, 9, 1); }
    const std::string bitmaps = "<Bitmaps>" + Bitmap(1, GetParam().path) + "</Bitmaps>\n";
    ASSERT_TRUE(Load(Doc(bitmaps + HomeWith({1}, Button(1, 0, Ref("bitmap_normal", 1))))));
    CWidgetButton* b = ButtonAt(1, 0, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetBitmap(0), doc.ResourceIndex(464));
    EXPECT_EQ(doc.LiveBitmaps(), 1);
    // The picture beside the working folder is 9 by 9 and the button's record says 100 wide, so 60
    // by 36 shows that neither of them set the size.
    EXPECT_EQ(b->GetDimension(false).GetWidth(), 60);
    EXPECT_EQ(b->GetDimension(false).GetHeight(), 36);
}
// The paths climb out with dots, start at a drive or at a root with either slash, or name an entry
// the archive lacks. Reading /dev/zero never reaches an end, so a load that opened it would not
// finish.
INSTANTIATE_TEST_SUITE_P(
    Table, VizBitmapPaths,
    ::testing::Values(PathCase{"dotDot", "..\\..\\x.bmp"}, PathCase{"dotThenUp", ".\\..\\x.bmp"},
                      PathCase{"drive", "C:\\x.bmp"}, PathCase{"absolute", "/etc/x.png"},
                      PathCase{"backslashRoot", "\\x.bmp"}, PathCase{"device", "/dev/zero"},
                      PathCase{"missingFile", ".\\Bitmaps\\Bitmap_id9.bmp"}, PathCase{"empty", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VizRead, UnknownModuleTypeIsReportedOnceAndDropped) {
    // Samples the load's progress at the moment the box comes up, then passes the call on so that
    // the base class still records it and gives the answer.
    struct ProgressNotifier : ScriptedNotifier {
        std::atomic<float>* progress;
        std::vector<float> seen;
        MsgAnswer MessageBox(const izav::CMessageText& text, MsgButtons b, MsgIcon i,
                             const std::string& c) override {
            seen.push_back(progress->load());
            return ScriptedNotifier::MessageBox(text, b, i, c);
        }
    } boxes;
    // The pointer has no value until this line, so it must be set before a load can raise a box.
    boxes.progress = &progress;
    ASSERT_TRUE(Load(Doc(HomeWith({}) + Label(3, "A") + Module(2, "8010", 3, 0) + Label(4, "B") +
                         Module(3, "8008", 4, 0))));
    ASSERT_EQ(boxes.History().size(), 1u);
    EXPECT_EQ(boxes.History()[0].text, izav::LoadString(izav::IDS_VIZ_UNKNOWN_MODULE));
    EXPECT_EQ(boxes.History()[0].buttons, MsgButtons::OK);
    EXPECT_EQ(boxes.History()[0].icon, MsgIcon::None);
    EXPECT_FLOAT_EQ(boxes.seen[0], 50.0f); // the walk is done, the assembly starts
    // The root, the home and B remain. The dropped module leaves no gap, so B moves up to index 2.
    ASSERT_EQ(Folders(), 3);
    EXPECT_EQ(Device(2)->GetFolderName(), "B");
}

// Files a hand editor or an attacker could make. Each must load (or fail) as
// listed, place nothing twice and leave DATA empty.
struct HostileCase {
    const char* name;
    std::string xml;
    bool loads;
    // Runs after the load whatever its outcome, and gets the fixture so that it can use the
    // accessors and doc. It is null where the load's result says enough.
    std::function<void(VizRead&)> check;
};
class VizHostile : public VizRead, public ::testing::WithParamInterface<HostileCase> {};
TEST_P(VizHostile, LoadsOrFailsCleanly) {
    const auto& c = GetParam();
    EXPECT_EQ(Load(c.xml), c.loads);
    EXPECT_TRUE(DataEmpty());
    // A failed load leaves the tree empty, without even the root folder.
    if (!c.loads) {
        EXPECT_EQ(Folders(), 0);
    }
    if (c.check)
        c.check(*this);
}
// The first two documents fail as a whole: one does not parse and one has another root element.
// The others load, and only the record at odds with the rest is ignored or replaced.
INSTANTIATE_TEST_SUITE_P(
    Table, VizHostile,
    ::testing::Values(
        HostileCase{"notWellFormed", "<ConfigurationFile><Labels></ConfigurationFile>", false,
                    nullptr},
        HostileCase{"wrongRoot", "<?xml version=\"1.0\"?><Config/>", false, nullptr},
        HostileCase{"cycleInNext",
                    Doc(Label(1, "Home") + Page(1, 0, {}, 2) + Page(2, 0, {}, 1) +
                        Module(1, "8004", 1, 1)),
                    true,
                    [](VizRead& t) {
                        auto& h = t;
                        // The next pages run from 1 to 2 and back to 1. The chain ends at a page
                        // that is already placed, which leaves two.
                        EXPECT_EQ(h.Device(1)->GetNrOfFolders(), 2);
                    }},
        HostileCase{"selfLoop",
                    Doc(Label(1, "Home") + Page(1, 0, {}, 1) + Module(1, "8004", 1, 1)), true,
                    [](VizRead& t) {
                        EXPECT_EQ(t.Device(1)->GetNrOfFolders(), 1);
                    }},
        HostileCase{"pagePlacedTwice",
                    Doc(Label(1, "Home") + Page(1, 0, {}) + Module(1, "8004", 1, 1) +
                        Label(2, "Dev") + Module(2, "8008", 2, 1)),
                    true,
                    [](VizRead& t) {
                        auto& h = t;
                        // Page 1 goes to the first module that names it, the home. Module 2 then
                        // has no page left and stays a device without pages.
                        EXPECT_EQ(h.Device(1)->GetNrOfFolders(), 1);
                        EXPECT_EQ(h.Device(2)->GetNrOfFolders(), 0);
                    }},
        HostileCase{"itemPlacedTwice",
                    Doc(HomeWith({1, 1}, Button(1, 0)) + Page(2, 0, {1}) +
                        Module(2, "8008", 0, 2, Ref("key", 1))),
                    true,
                    [](VizRead& t) {
                        auto& h = t;
                        // Item 1 is named twice by page 1, once by page 2 and once as a key of
                        // module 2. It keeps its first place on page 1, and page 2 stays empty.
                        EXPECT_EQ(h.PageOf(1, 0)->GetNrOfWidgets(), 1);
                        EXPECT_EQ(h.PageOf(2, 0)->GetNrOfWidgets(), 0);
                    }},
        HostileCase{"hugeIds",
                    Doc(Label(2147483647, "Big") + Page(2147483646, 2147483647, {}) +
                        Module(2147483647, "8004", 2147483647, 2147483646) +
                        Label(-5, "Neg") + Page(-1, -5, {})),
                    true,
                    [](VizRead& t) {
                        auto& h = t;
                        // Ids at the upper end of int are found like others: module 2147483647
                        // takes its name from the label of that number and its first page from
                        // 2147483646. No module names the records with negative ids.
                        EXPECT_EQ(h.Device(1)->GetFolderName(), "Big");
                        EXPECT_EQ(h.PageOf(1, 0)->GetFolderName(), "Big");
                    }},
        HostileCase{"unknownModuleBetweenGoodOnes",
                    Doc(HomeWith({}) + Module(2, "8010", 0, 0) + Module(3, "8008", 0, 0)), true,
                    [](VizRead& t) { EXPECT_EQ(t.Folders(), 3); }},
        HostileCase{"panelInLowerCase", Doc(HomeWith({1}, Panel(1, 0, "", "f000"))), true,
                    [](VizRead& t) {
                        auto& h = t;
                        EXPECT_NE(dynamic_cast<CWidgetPanel*>(h.PageOf(1, 0)->GetWidget(0)),
                                  nullptr);
                    }},
        HostileCase{"itemStartingWithAComment",
                    Doc(HomeWith({1}, "<Items><item id=\"1\"><!-- c --><type>3101</type>"
                                      "</item></Items>\n")),
                    true,
                    [](VizRead& t) {
                        // The first child of this item is a comment and not its type, and the item
                        // is not taken. The page's reference to it then finds nothing.
                        EXPECT_EQ(t.PageOf(1, 0)->GetNrOfWidgets(), 0);
                    }},
        HostileCase{"typeDisagreesWithElement",
                    Doc(HomeWith({1, 2}, Button(1, 0, "", "F000x") + Panel(2, 0, "", "F000") +
                                             "<Items><item id=\"2\"><type>3101</type></item>"
                                             "</Items>\n")),
                    true,
                    [](VizRead& t) {
                        auto& h = t;
                        // The page names two items and ends up with one widget, a button. The
                        // check does not settle which of the two items it came from.
                        ASSERT_EQ(h.PageOf(1, 0)->GetNrOfWidgets(), 1);
                        EXPECT_NE(dynamic_cast<CWidgetButton*>(h.PageOf(1, 0)->GetWidget(0)),
                                  nullptr);
                    }},
        HostileCase{"bitmapPathUp",
                    Doc("<Bitmaps>" + Bitmap(1, "..\\..\\x") + "</Bitmaps>" +
                        HomeWith({1}, Button(1, 0, Ref("bitmap_normal", 1)))),
                    true,
                    [](VizRead& t) {
                        auto& h = t;
                        auto* b = dynamic_cast<CWidgetButton*>(h.PageOf(1, 0)->GetWidget(0));
                        EXPECT_EQ(b->GetBitmap(0), h.doc.ResourceIndex(464));
                    }},
        HostileCase{"invalidUtf8IsWindows1252",
                    Doc(Label(1, "Home") + Page(1, 0, {}) + Module(1, "8004", 1, 1) +
                        "<SegHeaders><segheader id=\"0\"><version>caf\xE9</version>"
                        "</segheader></SegHeaders>\n"),
                    true,
                    [](VizRead& t) {
                        // The byte \xE9 followed by a tag is not valid UTF-8, so the text is taken
                        // as Windows-1252 and the byte reaches the property unchanged.
                        EXPECT_EQ(t
                                      .doc.GetSystemProperties()
                                      .GetZODSegHeader()
                                      .GetVersionString(),
                                  "caf\xE9");
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VizRead, ParseFailureIsAFailedLoadWithTwoTraceLines) {
    TraceCapture trace;
    EXPECT_FALSE(Load("<ConfigurationFile>\n<Labels>\n</ConfigurationFile>\n"));
    const auto lines = trace.Lines();
    // With fewer than two lines the index size() - 2 below would wrap round to a huge number, so
    // the test has to stop here.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "ERROR: Start-end tags mismatch");
    EXPECT_NE(lines.back().find("ERROR: on line 3, position 3 in \""), std::string::npos);
    // The text searched for ends in a backslash and the letter n, not in a line break.
    EXPECT_NE(lines.back().find("ConfigEdit.xml\".\\n"), std::string::npos);
    EXPECT_EQ(Folders(), 0);
    EXPECT_TRUE(DataEmpty());
    // A document that does not parse is told through the trace alone; no message box comes up.
    EXPECT_TRUE(notifier.Texts().empty());
}

struct RepairCase {
    const char* name;
    std::string body;
    std::vector<std::string> expected; // top folders: "type name pages"
};
class VizRepair : public VizRead, public ::testing::WithParamInterface<RepairCase> {};
// The tree is flattened to one line of text for each top folder, so a single comparison covers
// order, type, name and page count.
TEST_P(VizRepair, TakesTheShapeOfANewDocument) {
    ASSERT_TRUE(Load(Doc(GetParam().body)));
    std::vector<std::string> got;
    for (int i = 0; i < Folders(); ++i) {
        const CFolder* f = doc.GetTopFolders()->GetFolder(i);
        // The line holds the type number, the name and the page count, followed by the first
        // page's name if there is one. So "10 Home 1 Home Page" is a folder of type 10 called
        // Home, with one page called Home Page.
        std::string s = std::to_string(f->GetFolderType()) + " " + f->GetFolderName() + " " +
                        std::to_string(f->GetNrOfFolders());
        if (f->GetNrOfFolders() > 0)
            s += " " + f->GetFolder(0)->GetFolderName();
        got.push_back(s);
    }
    EXPECT_EQ(got, GetParam().expected);
    EXPECT_FLOAT_EQ(progress.load(), 90.0f);
}
// A missing home is made up, with a page called Home Page, and a home without pages gets that page
// too. A home that stands after a device moves ahead of it. Of two home modules the first stays
// the home, and the second becomes a device of type 2 with its own name and page.
INSTANTIATE_TEST_SUITE_P(
    Table, VizRepair,
    ::testing::Values(RepairCase{"empty", "", {"0 Vevarud 0", "10 Home 1 Home Page"}},
                      RepairCase{"noHome",
                                 Label(3, "TV") + Page(1, 0, {}) + Module(2, "8008", 3, 1),
                                 {"0 Vevarud 0", "10 Home 1 Home Page", "2 TV 1 TV 1"}},
                      RepairCase{"homeWithoutPages",
                                 Label(1, "Home") + Module(1, "8004", 1, 0),
                                 {"0 Vevarud 0", "10 Home 1 Home Page"}},
                      RepairCase{"homeAfterDevice",
                                 Label(3, "TV") + Module(2, "8008", 3, 0) + Label(1, "Home") +
                                     Page(1, 0, {}) + Module(1, "8004", 1, 1),
                                 {"0 Vevarud 0", "10 Home 1 Home 1", "2 TV 0"}},
                      RepairCase{"twoHomes",
                                 Label(1, "Home") + Page(1, 0, {}) + Module(1, "8004", 1, 1) +
                                     Label(2, "Other") + Page(2, 0, {}) + Module(2, "8004", 2, 2),
                                 {"0 Vevarud 0", "10 Home 1 Home 1", "2 Other 1 Other 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VizRead, CancelDuringTheWalkStopsTheLoad) {
    // The flag is up before the load begins, so the load has to notice it by itself, without a box
    // or another thread to raise it midway.
    cancel = true;
    EXPECT_FALSE(Load(Doc(HomeWith({1}, Button(1, 0)))));
    EXPECT_EQ(Folders(), 0);
    EXPECT_TRUE(DataEmpty());
}

TEST_F(VizRead, CancelDuringTheAssemblyStopsAtTheNextModule) {
    // The unknown-module box comes up as the assembly starts; Cancel is
    // pressed meanwhile.
    struct CancellingNotifier : ScriptedNotifier {
        std::atomic<bool>* cancel;
        MsgAnswer MessageBox(const izav::CMessageText& text, MsgButtons b, MsgIcon i,
                             const std::string& c) override {
            // Raised before the box returns, so the assembly finds the flag set when it goes on.
            // The walk is over by then and can no longer be what stops the load.
            cancel->store(true);
            return ScriptedNotifier::MessageBox(text, b, i, c);
        }
    } boxes;
    boxes.cancel = &cancel;
    EXPECT_FALSE(Load(Doc(HomeWith({1}, Button(1, 0)) + Module(2, "8010", 0, 0))));
    // The one box proves that the load got past the walk before it stopped. The home, though it is
    // complete in the file, must not be left in the tree.
    EXPECT_EQ(boxes.History().size(), 1u);
    EXPECT_EQ(Folders(), 0);
    EXPECT_TRUE(DataEmpty());
}

TEST_F(VizRead, FactoryLoadHonoursItsCancelRequest) {
    const fs::path file = home.Root() / "test.viz";
    MakeViz(file, Doc(HomeWith({})));
    doc.SetFileName(file);
    CFactoryRIV4100 factory;
    // The request comes before the load starts, so LoadArchitecture must not clear it on its way
    // in.
    factory.RequestCancel();
    EXPECT_FALSE(factory.LoadArchitecture(&doc));
    EXPECT_FALSE(factory.IsNoCancel());
    EXPECT_EQ(Folders(), 0);
    // The request belongs to the first factory: a new one loads the same file into the same
    // document without being stopped. The progress is read through the class, with no object.
    CFactoryRIV4100 again;
    EXPECT_TRUE(again.LoadArchitecture(&doc));
    EXPECT_FLOAT_EQ(CFactoryRIV4100::GetProgressValue(), 90.0f);
}

TEST_F(VizRead, NoDocumentIsRefused) {
    EXPECT_FALSE(LoadVizArchitecture(nullptr, {&progress, &noCancel, &cancel}));
}

TEST_F(VizRead, ArchiveThatCannotBeOpenedFailsWithTheFileErrorBox) {
    doc.SetFileName(home.Root() / "missing.viz");
    EXPECT_FALSE(LoadVizArchitecture(&doc, {&progress, &noCancel, &cancel}));
    EXPECT_EQ(notifier.Texts().size(), 1u);
    EXPECT_TRUE(noCancel.load()); // stays set: the job ends right after
    EXPECT_TRUE(DataEmpty());
}

// Archives that no extraction would have taken: each fails the load with
// what is wrong with it, whether or not the load needs the entry, and
// nothing is written anywhere.
struct DamagedCase {
    const char* name;
    // Written to the archive in this order. The names use both kinds of slash.
    std::vector<ZipEntryDef> entries;
    std::string flipped; // the stored bytes changed, so that their CRC fails
    // The word clash stands for a message that contains the path of the working folder. That path
    // is known only when the test runs, so the test builds the message itself.
    std::string failure; // what the load says is wrong
    bool shown;          // a file-error box too
};
class VizDamagedArchive : public VizRead, public ::testing::WithParamInterface<DamagedCase> {};
TEST_P(VizDamagedArchive, FailsTheLoad) {
    const DamagedCase& c = GetParam();
    const fs::path file = home.Root() / "damaged.viz";
    // The archive is first written intact, so its checksums belong to the original bytes. The
    // change made afterwards is what puts the two at odds.
    WriteZip(file, c.entries, MakeArchiveComment(CONFIG_DOC_RIV4100));
    if (!c.flipped.empty()) {
        std::string bytes = ReadFileBytes(file);
        // The marker must stand in the archive literally for this to find it. The assertion after
        // it keeps a marker that was not found from being used as an index.
        const size_t at = bytes.find(c.flipped);
        ASSERT_NE(at, std::string::npos);
        // Flips a single bit and keeps the length: the D of DOCUMENT-TEXT becomes a d. The
        // structure of the archive stays readable, and only the checksum can tell.
        bytes[at] ^= 0x20;
        WriteFileBytes(file, bytes);
    }
    doc.SetFileName(file);
    // The failure text is kept outside the document, so an earlier load's text could otherwise be
    // taken for this one's.
    ClearLoadFailure();
    EXPECT_FALSE(LoadVizArchitecture(&doc, {&progress, &noCancel, &cancel}));
    EXPECT_EQ(Folders(), 0);
    EXPECT_TRUE(DataEmpty());
    // A name clash is told as the extraction into the working folder told it.
    const std::string clash =
        FileErrorText(MakeFileException(ENOTDIR, (WorkingFolder("DATA") / "Bitmaps").string()));
    // For a clash, the recorded failure is the text of the box without its last character.
    EXPECT_EQ(LoadFailure(), c.failure == "clash" ? clash.substr(0, clash.size() - 1) : c.failure);
    EXPECT_EQ(notifier.Texts(),
              c.shown ? std::vector<std::string>{clash} : std::vector<std::string>{});
}
// The marker sits in an XML comment, so a changed byte leaves the document well formed. A load
// that skipped the checksum would succeed and fail the test.
const std::string kDamagedDoc =
    Doc("<!-- DOCUMENT-TEXT -->" + HomeWith({1}, Button(1, 0, Ref("bitmap_normal", 1))) +
        "<Bitmaps>" + Bitmap(1, ".\\Bitmaps\\Bitmap_id1.bmp") + "</Bitmaps>");
// Damage fails the load in the document, in a bitmap it reads and in an entry it never names. When
// the document does not parse either, the checksum error is the one reported. In the last case
// nothing is flipped: Bitmaps is both a file and the folder of another entry, and only this case
// shows a box.
INSTANTIATE_TEST_SUITE_P(
    Table, VizDamagedArchive,
    ::testing::Values(DamagedCase{"document",
                                  {{"ConfigEdit.xml", kDamagedDoc},
                                   {"Bitmaps\\Bitmap_id1.bmp", TinyBmp(4, 4, 1)}},
                                  "DOCUMENT-TEXT",
                                  "the archive is damaged (CRC error)",
                                  false},
                      DamagedCase{"bitmapTheLoadReads",
                                  {{"ConfigEdit.xml", kDamagedDoc},
                                   {"Bitmaps\\Bitmap_id1.bmp", TinyBmp(4, 4, 1) + "BITMAP-TAIL"}},
                                  "BITMAP-TAIL",
                                  "the archive is damaged (CRC error)",
                                  false},
                      DamagedCase{"entryTheLoadDoesNotNeed",
                                  {{"ConfigEdit.xml", kDamagedDoc},
                                   {"Bitmaps\\Bitmap_id1.bmp", TinyBmp(4, 4, 1)},
                                   {"notes.txt", "NOTES-TEXT"}},
                                  "NOTES-TEXT",
                                  "the archive is damaged (CRC error)",
                                  false},
                      DamagedCase{
                          "documentThatDoesNotParseBesideADamagedEntry",
                          {{"ConfigEdit.xml", "<ConfigurationFile><Labels></ConfigurationFile>"},
                           {"notes.txt", "NOTES-TEXT"}},
                          "NOTES-TEXT",
                          "the archive is damaged (CRC error)",
                          false},
                      DamagedCase{"fileAndFolderOfOneName",
                                  {{"ConfigEdit.xml", kDamagedDoc},
                                   {"Bitmaps", "a file"},
                                   {"Bitmaps/Bitmap_id1.bmp", TinyBmp(4, 4, 1)}},
                                  "",
                                  "clash",
                                  true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VizRead, ALoadWritesNothingIntoTheWorkingFolder) {
    // The working folder is a link the editor never follows: the load does
    // not need it.
    const fs::path data = WorkingFolder("DATA");
    const fs::path elsewhere = MakeTempDir("data-elsewhere");
    // The folder has to go first, because the link cannot be created where something of that name
    // exists. Anything written through the link would land in elsewhere.
    fs::remove_all(data);
    fs::create_directory_symlink(elsewhere, data);
    const std::string bitmaps =
        "<Bitmaps>" + Bitmap(1, ".\\Bitmaps\\Bitmap_id1.bmp") + "</Bitmaps>\n";
    // From here on the checks are EXPECT and not ASSERT, so a failure does not skip the removal of
    // the link and its target at the end.
    const bool loaded = Load(Doc(bitmaps + HomeWith({1}, Button(1, 0, Ref("bitmap_normal", 1)))),
                             {{"Bitmaps/Bitmap_id1.bmp", TinyBmp(30, 20, 10)}});
    CWidgetButton* button = ButtonAt(1, 0, 0);
    EXPECT_TRUE(loaded);
    // A missing button counts as width 0 and fails the comparison, where using the null pointer
    // would end the run. The expected 30 comes from the bitmap, so the picture was read without
    // the working folder.
    EXPECT_EQ(button ? button->GetDimension(false).GetWidth() : 0, 30);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_TRUE(notifier.Texts().empty());
    // Removes the link itself and not the folder it points to, which is why the folder is removed
    // separately.
    fs::remove(data);
    fs::remove_all(elsewhere);
}

TEST_F(VizRead, ConfigEditInOtherCaseIsFound) {
    const fs::path dir = MakeTempDir("case");
    // The entry takes its name from this file, so the lower-case spelling ends up in the archive.
    // The unnamed stream closes the file before it is compressed.
    std::ofstream(dir / "configedit.xml") << Doc(HomeWith({}));
    const fs::path file = home.Root() / "case.viz";
    CCompression().Compress(dir, file, MakeArchiveComment(CONFIG_DOC_RIV4100));
    // Once the archive exists the source folder is deleted, so the load can find the document only
    // in the archive.
    fs::remove_all(dir);
    doc.SetFileName(file);
    EXPECT_TRUE(LoadVizArchitecture(&doc, {&progress, &noCancel, &cancel}));
    EXPECT_EQ(Device(1)->GetFolderName(), "Home");
}

} // namespace viz_reader_test
