/*
 * Saves documents built in memory through CFactoryRIV4100 and checks what comes out: the text of
 * ConfigEdit.xml, the bitmap files in the DATA working folder, the entries of a packed .viz
 * archive, and the messages the scripted notifier collected. The fixture supplies a temporary home
 * and one sample bitmap, and its Write helper takes the unpacked path under a fixed clock so that
 * texts can be compared byte for byte. Packed saves are further read back with
 * LoadVizArchitecture, or compared with an archive that CCompression makes of the same files. The
 * failure tests override the bitmap hooks, pass a bad target or lower a size limit, and several of
 * them then check that an existing target kept its bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <pugixml.hpp>

#include "editor/files/archive_comment.h"
#include "editor/files/compression.h"
#include "editor/files/factory.h"
#include "editor/files/factory_riv4100.h"
#include "editor/files/viz_reader.h"
#include "platform/app_paths.h"
#include "platform/image.h"
#include "support/case_names.h"
#include "support/files/tree_compare.h"
#include "support/files/writer_document.h"
#include "support/files/zip_fixture.h"
#include "support/scripted_notifier.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using namespace izav;
using izav::test::ReadFileBytes;
using izav::test::WriterDocument;
using izav::viz::BitmapForm;

namespace {

// gtest builds a new fixture object for each test, so no test sees the files or the notifier texts
// of another. Tests that list the files folder rely on it holding nothing but b.bmp at the start.
class VizWriter : public ::testing::Test {
protected:
    void SetUp() override {
        files = home.Root() / "files";
        fs::create_directories(files);
        bmp = files / "b.bmp";
        test::WriteTestBmp(bmp, 1);
    }

    // The document text as SaveArchitecture writes it, without packing.
    std::string Write(WriterDocument& doc) {
        // A new factory for each call means that no numbering state can carry over from an earlier
        // write. The fixed clock matters because a save stamps the document with its time; with
        // the real clock two texts of one document could differ.
        CFactoryRIV4100 factory;
        factory.SetClock(test::FixedClock);
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile
        // in a function that returns a string. After a failed save the test therefore goes on with
        // whatever the read below gives.
        EXPECT_TRUE(factory.SaveArchitecture(&doc, false));
        return ReadFileBytes(WorkingFolder("DATA") / "ConfigEdit.xml");
    }

    static bool Contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    // Members are built in this order and destroyed in reverse, so the temporary home exists
    // before the notifier and outlives it. The two paths stay empty until SetUp fills them from
    // home.Root().
    test::TempHome home;
    test::ScriptedNotifier notifier;
    fs::path files, bmp;
};

// Walks the text one character at a time: the high bits of the first byte give the length, and
// each following byte must have the form 10xxxxxx. For C3 A9, 0xC3 >> 5 is 6, so the length is 2,
// and 0xA9 & 0xC0 is 0x80, so the pair passes. An empty string is valid.
bool IsValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // A byte that can only continue a character (0x80 to 0xBF) matches none of the cases and
        // gets length 0, as does 0xF8 and above. The cast to unsigned char above is needed for
        // this, since a plain char may be negative and would then count as less than 0x80.
        const int len = c < 0x80         ? 1
                        : (c >> 5) == 6  ? 2
                        : (c >> 4) == 14 ? 3
                        : (c >> 3) == 30 ? 4
                                         : 0;
        // The length is checked against the end first, so a character cut off at the end of the
        // text is refused and the loop below cannot read past it.
        if (len == 0 || i + len > s.size())
            return false;
        for (int k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += len;
    }
    return true;
}

} // namespace

// Compares the complete text with the stored golden file, so a change of a single tab or of the
// order of records fails here. UTF-8 and XML parsing are checked separately, because a golden file
// renewed from bad output would still compare equal.
TEST_F(VizWriter, GoldenFileIsByteIdentical) {
    WriterDocument doc;
    test::BuildGoldenConfiguration(doc, bmp);
    const std::string text = Write(doc);
    const fs::path golden = fs::path(IZAV_TEST_DATA) / "files" / "golden_ConfigEdit.xml";
    // With the variable set, the golden file is overwritten before it is read, so the comparison
    // below then holds by itself. Look through the changed golden file by hand after such a run;
    // only a run without the variable tests anything against it.
    if (std::getenv("IZAV_UPDATE_GOLDEN"))
        test::WriteFileBytes(golden, text);
    EXPECT_TRUE(text == ReadFileBytes(golden)) << "written:\n" << text;
    EXPECT_TRUE(IsValidUtf8(text));
    pugi::xml_document xml;
    EXPECT_TRUE(xml.load_string(text.c_str()));
    EXPECT_TRUE(fs::exists(WorkingFolder("DATA") / "Bitmaps" / "Bitmap_id1.bmp"));
}

// Both writes use the same document object but different factories. They are equal only if a save
// leaves nothing behind in the document that alters the next text, and if numbering starts again
// with each factory.
TEST_F(VizWriter, TwoFreshWritesAreIdentical) {
    WriterDocument doc;
    test::BuildGoldenConfiguration(doc, bmp);
    const std::string first = Write(doc);
    const std::string second = Write(doc);
    EXPECT_TRUE(first == second);
}

// The home device is module 1 with type 8004, and the devices added after it become 2 and 3 with
// type 8008. The tabs and line ends in the searched parts tie each type to its own module record;
// the type alone would also be found under a wrong number.
TEST_F(VizWriter, ModulesAreNumberedByTheirPlaceAndDeviceModuleOnlyWithoutDevices) {
    WriterDocument doc;
    doc.AddRoot();
    test::WriterDocument* d = &doc;
    doc.AddPage(d->AddDevice(FOLDER_HOME_DEVICE, "Home"), "Home Page", FOLDER_HOME_PAGE);
    std::string text = Write(doc);
    EXPECT_TRUE(Contains(text, "\t\t\t<module id=\"1\">\n\t\t\t\t<type>8004</type>"));
    EXPECT_TRUE(Contains(text, "<homemodule id=\"1\"/>"));
    // With no device besides home there is no module to name, so the element is written with id 0.
    // Once devices exist the element disappears altogether, which the search for the bare word
    // further down checks.
    EXPECT_TRUE(Contains(text, "\t\t\t\t<devicemodule id=\"0\"/>\n"));

    doc.AddDevice(FOLDER_DEVICE, "TV");
    doc.AddDevice(FOLDER_DEVICE, "DVD");
    text = Write(doc);
    EXPECT_TRUE(Contains(text, "\t\t\t<module id=\"2\">\n\t\t\t\t<type>8008</type>"));
    EXPECT_TRUE(Contains(text, "\t\t\t<module id=\"3\">\n\t\t\t\t<type>8008</type>"));
    EXPECT_TRUE(Contains(text, "<next id=\"3\"/>"));
    // Module 3 is the last one, so nothing may name a module 4 as its successor.
    EXPECT_FALSE(Contains(text, "<next id=\"4\"/>"));
    EXPECT_TRUE(Contains(text, "<homemodule id=\"1\"/>"));
    EXPECT_FALSE(Contains(text, "devicemodule"));
    // A module without pages points at page 0.
    EXPECT_TRUE(Contains(text, "<Hidden>false</Hidden>\n\t\t\t\t<firstpage id=\"0\"/>"));
}

// One row of the table: the four inputs of ChooseDibForm in the order of its parameters, then the
// form it must give. The rows are filled by position, so a new field or another order means
// changing all of them.
struct FormCase {
    int optimisation, threshold;
    unsigned long size;
    bool jpeg;
    BitmapForm form;
};
class BitmapFormChoice : public ::testing::TestWithParam<FormCase> {};
TEST_P(BitmapFormChoice, FollowsTheThresholdTable) {
    const auto c = GetParam();
    EXPECT_EQ(CFactoryRIV4100::ChooseDibForm(c.optimisation, c.threshold, c.size, c.jpeg), c.form);
}
// With type 1 the size decides: index 4 switches to JPEG at 51'200 bytes (50 * 1024), so 51'199
// stays BMP, and index 1 switches at 5'120. Index 0 gives JPEG even for 10 bytes, index 8 gives
// BMP even for a flagged bitmap. A flagged bitmap below the limit of index 4 stays JPEG. With type
// 0 only the flag counts, whatever the size. An index outside the table is taken as 4 and not as
// the nearest end: 99 as 8 would give BMP, and -3 as 0 would give JPEG, the opposite of what these
// rows expect.
INSTANTIATE_TEST_SUITE_P(Table, BitmapFormChoice,
                         ::testing::Values(FormCase{1, 4, 60'000, false, BitmapForm::JPEG},
                                           FormCase{1, 4, 40'000, false, BitmapForm::BMP},
                                           FormCase{1, 4, 40'000, true, BitmapForm::JPEG},
                                           FormCase{1, 4, 51'200, false, BitmapForm::JPEG},
                                           FormCase{1, 4, 51'199, false, BitmapForm::BMP},
                                           FormCase{1, 0, 10, false, BitmapForm::JPEG},
                                           FormCase{1, 0, 60'000, true, BitmapForm::JPEG},
                                           FormCase{1, 8, 60'000, true, BitmapForm::BMP},
                                           FormCase{1, 8, 40'000, false, BitmapForm::BMP},
                                           FormCase{1, 1, 5'120, false, BitmapForm::JPEG},
                                           FormCase{0, 4, 900'000, false, BitmapForm::BMP},
                                           FormCase{0, 4, 10, true, BitmapForm::JPEG},
                                           FormCase{1, 99, 60'000, false,
                                                    BitmapForm::JPEG}, // bad index: 4
                                           FormCase{1, -3, 40'000, false, BitmapForm::BMP}),
                         izav::test::CaseName);

// The three saves build on each other. The first, with index 8, forces BMP and clears the flag;
// the second, with type 0, follows the flag and so still writes BMP; the third sets the flag again
// and gets a JPEG file under another name. Moving a step changes what the following ones prove.
TEST_F(VizWriter, BitmapFileFormAndJpegFlagFollowTheSegmentHeader) {
    WriterDocument doc;
    doc.AddRoot();
    CFolderDevice* h = doc.AddDevice(FOLDER_HOME_DEVICE, "Home");
    CFolderPage* p = doc.AddPage(h, "P", FOLDER_HOME_PAGE);
    CWidgetButton* b = doc.AddButton(p, "A", 0, 0);
    const int index = doc.SetBitmap(bmp);
    // Index and dimension both come from the document's bitmap set, so the bitmap must be set
    // there before the button can refer to it.
    b->SetBitmap(0, index, doc.GetBitmapDimension(index));
    CCeBitmap* stored = doc.GetBitmapSet()->GetBitmap(index);
    // The source is a BMP file, so the flag set here is the only thing that asks for JPEG.
    stored->SetJpegFlag(1);

    ZODSegHeader header;
    header.SetOptimisationType(1);
    header.SetThresholdIndex(8);
    doc.GetSystemProperties().SetZODSegHeader(header);
    std::string text = Write(doc);
    EXPECT_TRUE(Contains(text, "<data>.\\Bitmaps\\Bitmap_id1.bmp</data>"));
    EXPECT_FALSE(stored->IsJpeg()); // written as BMP, the flag goes

    header.SetOptimisationType(0);
    doc.GetSystemProperties().SetZODSegHeader(header);
    text = Write(doc);
    EXPECT_TRUE(Contains(text, "<data>.\\Bitmaps\\Bitmap_id1.bmp</data>"));

    stored->SetJpegFlag(1);
    text = Write(doc);
    EXPECT_TRUE(Contains(text, "<data>.\\Bitmaps\\Jpg_id1.jpg</data>"));
    EXPECT_TRUE(fs::exists(WorkingFolder("DATA") / "Bitmaps" / "Jpg_id1.jpg"));
}

// Two buttons share b.bmp, and one of them also refers to a slot whose bitmap is removed before
// the save. The output must hold one record for the shared bitmap and two references to it, while
// the empty slot gives a reference with its number but no record.
TEST_F(VizWriter, SharedBitmapIsWrittenOnceAndEmptySlotKeepsItsNumber) {
    WriterDocument doc;
    doc.AddRoot();
    CFolderPage* p = doc.AddPage(doc.AddDevice(FOLDER_HOME_DEVICE, "Home"), "P", FOLDER_HOME_PAGE);
    const fs::path other = files / "c.bmp";
    test::WriteTestBmp(other, 2);
    const int shared = doc.SetBitmap(bmp);
    const int gone = doc.SetBitmap(other);
    const int pressed = doc.SetBitmap(files / "c.bmp");
    // Setting the same path twice must give the same slot. If it did not, the two removals below
    // would not both concern the bitmap the pressed state refers to.
    ASSERT_EQ(gone, pressed);
    CWidgetButton* a = doc.AddButton(p, "A", 0, 0);
    CWidgetButton* b = doc.AddButton(p, "B", 0, 40);
    a->SetBitmap(0, shared, doc.GetBitmapDimension(shared));
    b->SetBitmap(0, shared, doc.GetBitmapDimension(shared));
    // SetBitmap ran once for b.bmp although two buttons use it, so the second use is added by
    // hand.
    doc.AddBitmapReference(shared);
    b->SetBitmap(1, gone, CDimension());
    // c.bmp was set twice above, so it takes two removals before the slot is empty. Button B keeps
    // its index all the same, and that leftover reference is what the last check is about.
    doc.GetBitmapSet()->RemoveBitmap(gone);
    doc.GetBitmapSet()->RemoveBitmap(gone); // the slot is empty now

    const std::string text = Write(doc);
    // Counts by searching again from one place after each hit. A plain Contains could not tell one
    // record from two.
    size_t records = 0;
    for (size_t at = text.find("<bitmap id="); at != std::string::npos;
         at = text.find("<bitmap id=", at + 1))
        ++records;
    EXPECT_EQ(records, 1u);
    size_t normals = 0;
    for (size_t at = text.find("<bitmap_normal id=\"1\"/>"); at != std::string::npos;
         at = text.find("<bitmap_normal id=\"1\"/>", at + 1))
        ++normals;
    EXPECT_EQ(normals, 2u);
    EXPECT_TRUE(Contains(text, "<bitmap_pressed id=\"2\"/>")); // numbered, but no record
}

// Page P holds A, a status field, B and C when the aliases are made, and C is removed again before
// the save. The alias to B must name the item number 2, not B's place on the page, and the alias
// to C must leave no action in the list.
TEST_F(VizWriter, StatusFieldTakesNoNumberAndAliasesResolveToItemNumbers) {
    WriterDocument doc;
    doc.AddRoot();
    CFolderDevice* h = doc.AddDevice(FOLDER_HOME_DEVICE, "Home");
    CFolderPage* p = doc.AddPage(h, "P", FOLDER_HOME_PAGE);
    doc.AddButton(p, "A", 0, 0);
    auto status = std::make_unique<CWidgetStatusField>();
    status->SetWidgetType(WIDGET_STATUSFIELD);
    p->AddWidget(std::move(status));
    CWidgetButton* second = doc.AddButton(p, "B", 0, 40);
    CWidgetButton* doomed = doc.AddButton(p, "C", 0, 80);
    CFolderDevice* tv = doc.AddDevice(FOLDER_DEVICE, "TV");
    CFolderPage* tp = doc.AddPage(tv, "T");
    CWidgetButton* caller = doc.AddButton(tp, "X", 0, 0);
    caller->AddAction(test::MakeButtonAlias(h, p, second));
    caller->AddAction(test::MakeButtonAlias(h, p, doomed));
    // Delays are given in seconds and written in whole milliseconds: 0.0005 is half a millisecond
    // and comes out as 0, so the fraction is dropped and not rounded up.
    caller->AddAction(test::MakeDelay(0.0005f));
    // The links go first, while C is still on its page and the pointer still refers to a widget
    // there. The index is looked up in the call that removes it, and doomed must not be used after
    // that.
    doomed->ClearLinks(h, p);
    p->RemoveWidget(p->GetWidgetIndex(doomed));

    const std::string text = Write(doc);
    // Home has no written keys: items A=1, B=2 (the status field takes none).
    EXPECT_TRUE(Contains(text, "\t\t\t\t<buttonptr id=\"2\"/>\n"));
    // A 3 here would mean that the status field had been counted as an item, or that the alias to
    // the removed button had been written.
    EXPECT_FALSE(Contains(text, "<buttonptr id=\"3\"/>"));
    EXPECT_TRUE(Contains(text, "<moduleptr id=\"1\"/>\n\t\t\t\t<pageptr id=\"1\"/>"));
    EXPECT_TRUE(Contains(text, "<type>0A07</type>\n\t\t\t\t<!-- Action Delay! -->\n"
                               "\t\t\t\t<duration>0</duration>"));
    // The list holds the alias and the delay only (two lines open it).
    const size_t list = text.rfind("<ActionLists>");
    ASSERT_NE(list, std::string::npos);
    const std::string body = text.substr(list, text.find("</actionlist>", list) - list);
    EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 4);
}

// One module written by hand from the record layout: hard keys take their
// item and label numbers first (and pass over a label number each) but are
// written after the pages; actions of no written kind take a number, an
// alias without a place takes none, a jump without a place names 1.
TEST_F(VizWriter, ModuleBlockNumbersAndOrdersItsRecords) {
    WriterDocument doc;
    doc.AddRoot();
    CFolderDevice* h = doc.AddDevice(FOLDER_HOME_DEVICE, "H");
    CFolderPage* first = doc.AddPage(h, "P1", FOLDER_HOME_PAGE);
    doc.AddPage(h, "P2", FOLDER_HOME_PAGE);
    // Hard key 0 takes item 1, action 1 and list 1 and passes over label 1; hard key 2 takes item
    // 2 and passes over label 2. Hard key 1 is left as it is and gets no record. The button
    // therefore starts at item 3 and label 3, although its records come first in the text.
    h->GetHardkey(0)->SetFunctionID(CFunctionID(0x1f));
    h->GetHardkey(0)->AddAction(test::MakeBeep(1000, 50.0f, 3.0f));
    h->GetHardkey(2)->SetGID(0x10);
    CWidgetButton* a = doc.AddButton(first, "A", 7, 8);
    // The button's five actions show the numbering rules. This one is of a kind that is not
    // written but still takes number 2; the specific IR code is 3, the jump without a place is 4,
    // the hard key alias without a place takes none, and the delay is 5. List 2 therefore names 3,
    // 4 and 5.
    a->AddAction(test::MakeIRCode(IRCODE_OTHER, 0, 1));
    a->AddAction(test::MakeIRCode(IRCODE_SPECIFIC, 0, 3));
    auto nowhere = std::make_unique<CActionAlias>();
    nowhere->SetActionType(ACTION_ALIAS);
    nowhere->SetAliasType(ALIAS_JUMP);
    a->AddAction(std::move(nowhere));
    auto noKey = std::make_unique<CActionAlias>();
    noKey->SetActionType(ACTION_ALIAS);
    noKey->SetAliasType(ALIAS_HARDKEY);
    a->AddAction(std::move(noKey));
    a->AddAction(test::MakeDelay(0.25f));

    const std::string text = Write(doc);
    // The expected text of the whole module, compared byte for byte, including the single blank
    // before the tabs of the specific IR action; do not tidy it. Labels continue from the button's
    // 3 with the page names 4 and 5 and the module name 6. Each page follows its own items and
    // label, only P1 has a next element because P2 is the last page, and the module record closes
    // the block because it names the pages and keys written before it.
    const std::string block = "<!--  Start of Module -->\n"
                              "\t\t<Labels>\n"
                              "\t\t\t<label id=\"3\">\n"
                              "\t\t\t\t<type>15</type>\n"
                              "\t\t\t\t<chars>A</chars>\n"
                              "\t\t\t</label>\n"
                              "\t\t</Labels>\n"
                              "\t\t<Actions>\n"
                              " \t\t\t<action id=\"3\">\n"
                              "\t\t\t\t<type>0D33</type>\n"
                              "\t\t\t\t<!-- Action SpecificIR! -->\n"
                              "\t\t\t\t<extdata id=\"3\"/>\n"
                              "\t\t\t\t<duration>0;3</duration>\n"
                              "\t\t\t</action>\n"
                              "\t\t</Actions>\n"
                              "\t\t<Actions>\n"
                              "\t\t\t<action id=\"4\">\n"
                              "\t\t\t\t<type>0D0A</type>\n"
                              "\t\t\t\t<!-- Action Jump Alias! -->\n"
                              "\t\t\t\t<moduleptr id=\"1\"/>\n"
                              "\t\t\t\t<pageptr id=\"1\"/>\n"
                              "\t\t\t</action>\n"
                              "\t\t</Actions>\n"
                              "\t\t<Actions>\n"
                              "\t\t\t<action id=\"5\">\n"
                              "\t\t\t\t<type>0A07</type>\n"
                              "\t\t\t\t<!-- Action Delay! -->\n"
                              "\t\t\t\t<duration>250</duration>\n"
                              "\t\t\t</action>\n"
                              "\t\t</Actions>\n"
                              "\t\t<ActionLists>\n"
                              "\t\t\t<actionlist id=\"2\">\n"
                              "\t\t\t<action id=\"3\"/>\n"
                              "\t\t\t<action id=\"4\"/>\n"
                              "\t\t\t<action id=\"5\"/>\n"
                              "\t\t\t</actionlist>\n"
                              "\t\t</ActionLists>\n"
                              "\t\t<Items>\n"
                              "\t\t\t<item id=\"3\">\n"
                              "\t\t\t\t<type>3101</type>\n"
                              "\t\t\t\t<color_txt_normal_RGB>0 0 0</color_txt_normal_RGB>\n"
                              "\t\t\t\t<color_txt_pressed_RGB>255 255 255</color_txt_pressed_RGB>\n"
                              "\t\t\t\t<color_normal_RGB>17 34 51</color_normal_RGB>\n"
                              "\t\t\t\t<color_pressed_RGB>51 34 17</color_pressed_RGB>\n"
                              "\t\t\t\t<font>10</font>\n"
                              "\t\t\t\t<position_x>7</position_x>\n"
                              "\t\t\t\t<position_y>8</position_y>\n"
                              "\t\t\t\t<dimension_width>60</dimension_width>\n"
                              "\t\t\t\t<dimension_height>36</dimension_height>\n"
                              "\t\t\t\t<label id=\"3\"/>\n"
                              "\t\t\t\t<actionlist id=\"2\"/>\n"
                              "\t\t\t</item>\n"
                              "\t\t</Items>\n"
                              "\t\t<Labels>\n"
                              "\t\t\t<label id=\"4\">\n"
                              "\t\t\t\t<type>15</type>\n"
                              "\t\t\t\t<chars>P1</chars>\n"
                              "\t\t\t</label>\n"
                              "\t\t</Labels>\n"
                              "\t\t<Pages>\n"
                              "\t\t\t<page id=\"1\">\n"
                              "\t\t\t\t<type>4101</type>\n"
                              "\t\t\t\t<name id=\"4\"/>\n"
                              "\t\t\t\t<item id=\"3\"/>\n"
                              "\t\t\t\t<next id=\"2\"/>\n"
                              "\t\t\t</page>\n"
                              "\t\t</Pages>\n"
                              "\n"
                              "\t\t<Labels>\n"
                              "\t\t\t<label id=\"5\">\n"
                              "\t\t\t\t<type>15</type>\n"
                              "\t\t\t\t<chars>P2</chars>\n"
                              "\t\t\t</label>\n"
                              "\t\t</Labels>\n"
                              "\t\t<Pages>\n"
                              "\t\t\t<page id=\"2\">\n"
                              "\t\t\t\t<type>4101</type>\n"
                              "\t\t\t\t<name id=\"5\"/>\n"
                              "\t\t\t</page>\n"
                              "\t\t</Pages>\n"
                              "\n"
                              "\t\t<ExtendedData>\n"
                              "\t\t\t<extdata id=\"6\">\n"
                              "\t\t\t\t<udp_trxcodesetid>2328</udp_trxcodesetid>\n"
                              "\t\t\t\t<udp_trxdeviceid>d</udp_trxdeviceid>\n"
                              "\t\t\t\t<udp_trxbrandid>15b</udp_trxbrandid>\n"
                              "\t\t\t</extdata>\n"
                              "\t\t</ExtendedData>\n"
                              "\t\t<Labels>\n"
                              "\t\t\t<label id=\"6\">\n"
                              "\t\t\t\t<type>15</type>\n"
                              "\t\t\t\t<chars>H</chars>\n"
                              "\t\t\t</label>\n"
                              "\t\t</Labels>\n"
                              "\t\t<Actions>\n"
                              "\t\t\t<action id=\"1\">\n"
                              "\t\t\t\t<type>0A09</type>\n"
                              "\t\t\t\t<!-- Action Beep! -->\n"
                              "\t\t\t\t<frequency>1000</frequency>\n"
                              "\t\t\t\t<volume>50</volume>\n"
                              "\t\t\t\t<duration>3</duration>\n"
                              "\t\t\t</action>\n"
                              "\t\t</Actions>\n"
                              "\t\t<ActionLists>\n"
                              "\t\t\t<actionlist id=\"1\">\n"
                              "\t\t\t<action id=\"1\"/>\n"
                              "\t\t\t</actionlist>\n"
                              "\t\t</ActionLists>\n"
                              "\t\t<Items>\n"
                              "\t\t\t<item id=\"1\">\n"
                              "\t\t\t\t<type>3908</type>\n"
                              "\t\t\t\t<!-- KeyType : Volume + -->\n"
                              "\t\t\t\t<udp_functionid>1f</udp_functionid>\n"
                              "\t\t\t\t<actionlist id=\"1\"/>\n"
                              "\t\t\t</item>\n"
                              "\t\t</Items>\n"
                              "\t\t<Items>\n"
                              "\t\t\t<item id=\"2\">\n"
                              "\t\t\t\t<type>398a</type>\n"
                              "\t\t\t\t<!-- KeyType : Channel + -->\n"
                              "\t\t\t\t<gid>10</gid>\n"
                              "\t\t\t</item>\n"
                              "\t\t</Items>\n"
                              "\t\t<Modules>\n"
                              "\t\t\t<module id=\"1\">\n"
                              "\t\t\t\t<type>8004</type>\n"
                              "\t\t\t\t<position_x>0</position_x>\n"
                              "\t\t\t\t<position_y>0</position_y>\n"
                              "\t\t\t\t<dimension_width>582</dimension_width>\n"
                              "\t\t\t\t<dimension_height>468</dimension_height>\n"
                              "\t\t\t\t<name id=\"6\"/>\n"
                              "\t\t\t\t<firstpage id=\"1\"/>\n"
                              "\t\t\t\t<extdata id=\"6\"/>\n"
                              "\t\t\t\t<key id=\"1\"/>\n"
                              "\t\t\t\t<key id=\"2\"/>\n"
                              "\t\t\t</module>\n"
                              "\t\t</Modules>\n"
                              "<!--  End of Module -->\n"
                              "\n"
                              "\t\t<SegHeaders>\n";
    // The end of the bitmaps in front and the start of the segment headers at the end of the block
    // pin it on both sides. An additional record between the bitmaps and the module, or after it,
    // fails the search too.
    EXPECT_TRUE(Contains(text, "\t\t</Bitmaps>\n\n" + block)) << "written:\n" << text;
}

// Expects exactly the document and its one bitmap, so a temporary file left behind by the save
// would show up in the list. The progress value is read through the class and must have reached
// its end.
TEST_F(VizWriter, WithoutPackingTheFilesStayInTheWorkingFolder) {
    WriterDocument doc;
    test::BuildGoldenConfiguration(doc, bmp);
    CFactoryRIV4100 factory;
    ASSERT_TRUE(factory.SaveArchitecture(&doc, false));
    EXPECT_EQ(test::ListTree(WorkingFolder("DATA")),
              (std::vector<std::string>{"Bitmaps", "Bitmaps/Bitmap_id1.bmp", "ConfigEdit.xml"}));
    EXPECT_EQ(CFactoryRIV4100::GetProgressValue(), 100.0f);
}

// Checks both the packed content and that CFactory recognises the archive, since a file whose type
// cannot be told would not be opened as this format.
TEST_F(VizWriter, PackingWritesATypedArchiveAndEmptiesTheWorkingFolder) {
    WriterDocument doc;
    test::BuildGoldenConfiguration(doc, bmp);
    doc.SetFileName(files / "living.viz");
    CFactoryRIV4100 factory;
    ASSERT_TRUE(factory.SaveArchitecture(&doc, true));
    EXPECT_TRUE(fs::is_empty(WorkingFolder("DATA")));
    const auto entries = test::ReadZip(files / "living.viz");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "ConfigEdit.xml");
    // Entry names inside the archive use a backslash between folder and file, whatever the
    // platform's own separator is. The document is expected as the first entry.
    EXPECT_EQ(entries[1].name, "Bitmaps\\Bitmap_id1.bmp");
    CFactory typing;
    EXPECT_EQ(typing.GetDocumentType(files / "living.viz"), CONFIG_DOC_RIV4100);
    EXPECT_EQ(typing.GetDocumentVersionMajor(files / "living.viz"), 3);
    EXPECT_EQ(typing.GetDocumentVersionMinor(files / "living.viz"), 100);

    // The download passes its own target.
    const fs::path download = WorkingFolder("DATA_DOWNLOAD") / "configedit.viz";
    // The third argument takes precedence over the file name set in the document, which still
    // names living.viz here.
    ASSERT_TRUE(CFactoryRIV4100().SaveArchitecture(&doc, true, download));
    EXPECT_TRUE(fs::exists(download));
}

namespace {
// Fails both ways of producing a bitmap, to a file and into memory, so a save cannot succeed by
// whichever of the two it uses.
class FailingBitmapFactory : public CFactoryRIV4100 {
protected:
    bool SaveBitmapFile(CCeBitmap&, const fs::path&) override { return false; }
    bool EncodeBitmapFile(CCeBitmap&, const fs::path&, std::vector<std::uint8_t>&) override {
        return false;
    }
};
} // namespace

// A bitmap that fails in the middle of a packed save must make the whole save fail. The target is
// filled beforehand with text that is no archive, so a partly written or replaced file cannot be
// mistaken for the old one.
TEST_F(VizWriter, FailedBitmapGivesFalseAndKeepsTheOldTarget) {
    WriterDocument doc;
    test::BuildGoldenConfiguration(doc, bmp);
    const fs::path target = files / "old.viz";
    test::WriteFileBytes(target, "the user's previous file");
    doc.SetFileName(target);
    FailingBitmapFactory factory;
    EXPECT_FALSE(factory.SaveArchitecture(&doc, true));
    EXPECT_EQ(ReadFileBytes(target), "the user's previous file");
    EXPECT_TRUE(fs::is_empty(WorkingFolder("DATA")));
}

namespace {
// A factory that can write no file: a packed save does not need to.
class NoFileFactory : public CFactoryRIV4100 {
protected:
    bool SaveBitmapFile(CCeBitmap&, const fs::path&) override { return false; }
};
} // namespace

TEST_F(VizWriter, APackedSaveWritesNoFileOfItsOwn) {
    WriterDocument doc;
    test::BuildGoldenConfiguration(doc, bmp);
    const fs::path target = files / "living.viz";
    NoFileFactory factory;
    // The document has no file name here; the target comes from the argument alone.
    ASSERT_TRUE(factory.SaveArchitecture(&doc, true, target));
    const auto entries = test::ReadZip(target);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].name, "Bitmaps\\Bitmap_id1.bmp");
    // The unflagged BMP is packed with the very bytes of its source file, not encoded anew.
    EXPECT_EQ(entries[1].data, ReadFileBytes(bmp));
    EXPECT_TRUE(fs::is_empty(WorkingFolder("DATA")));
    // The folder of the target is listed as well as the working folder, because a temporary
    // archive would most likely be left next to the target.
    EXPECT_EQ(test::ListTree(files), (std::vector<std::string>{"b.bmp", "living.viz"}));
}

TEST_F(VizWriter, UnwritableTargetGivesFalseWithTheFileErrorBox) {
    WriterDocument doc;
    test::BuildGoldenConfiguration(doc, bmp);
    // A plain file stands where the target's folder should be, so the path cannot be created even
    // by a user whom file permissions do not stop. Exactly one message is expected, not one from
    // each layer the error passes through.
    test::WriteFileBytes(files / "not-a-folder", "x");
    EXPECT_FALSE(CFactoryRIV4100().SaveArchitecture(&doc, true, files / "not-a-folder" / "a.viz"));
    EXPECT_EQ(notifier.Texts().size(), 1u);
    EXPECT_TRUE(fs::is_empty(WorkingFolder("DATA")));
}

// The file size limit is set so that every single file of the unpacked save would fit and only the
// archive is too big. The failure then comes while the archive is written, after the bitmaps and
// the text were made without trouble.
TEST_F(VizWriter, DiskFullWhilePackingKeepsTheOldTargetByteIdentical) {
    WriterDocument doc;
    test::BuildGoldenConfiguration(doc, bmp);
    // A bitmap of noise makes the archive larger than any file it packs.
    const fs::path noise = files / "noise.bmp";
    test::WriteTestBmp(noise, 7, 96, 96);
    // The cast relies on the layout of the golden configuration, where the second top folder is
    // the home device and its first child is a page.
    CFolderPage* page = static_cast<CFolderPage*>(doc.GetTopFolders()->GetFolder(1)->GetFolder(0));
    const int index = doc.SetBitmap(noise);
    doc.AddButton(page, "N", 300, 300)->SetBitmap(0, index, doc.GetBitmapDimension(index));

    const fs::path target = files / "old.viz";
    ASSERT_TRUE(CFactoryRIV4100().SaveArchitecture(&doc, true, target));
    const std::string before = ReadFileBytes(target);
    // Saves once without packing, only to have the files on disk and measure the largest of them.
    ASSERT_TRUE(CFactoryRIV4100().SaveArchitecture(&doc, false));
    std::uintmax_t largest = 0;
    for (const auto& e : fs::recursive_directory_iterator(WorkingFolder("DATA")))
        if (e.is_regular_file())
            largest = std::max(largest, e.file_size());
    // If the archive were no larger than its largest file, the limit below would not be reached
    // and the test would prove nothing.
    ASSERT_LT(largest, before.size());

    // Starts as true so that the check fails if the save does not set it. The checks stand outside
    // the block because reading and reporting should run without the limit.
    bool saved = true;
    {
        test::ScopedFileSizeLimit limit(largest + 1);
        saved = CFactoryRIV4100().SaveArchitecture(&doc, true, target);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(ReadFileBytes(target) == before);
    EXPECT_EQ(test::ListTree(files), (std::vector<std::string>{"b.bmp", "noise.bmp", "old.viz"}));
}

namespace {

// The archive's bytes with every entry's modification time and date set to
// zero (the two archives compared are written moments apart).
std::string WithoutTimes(std::string zip) {
    // Zip numbers are stored with the low byte first. The cast to uint8_t keeps bytes from 0x80 on
    // from turning negative before they are widened.
    auto at16 = [&](size_t p) {
        return size_t(std::uint8_t(zip[p])) | size_t(std::uint8_t(zip[p + 1])) << 8;
    };
    auto at32 = [&](size_t p) { return at16(p) | at16(p + 2) << 16; };
    // 46 is the size of the fixed part of a central entry, so all offsets read below lie inside
    // the string. The end record has neither signature and ends the walk.
    for (size_t p = 0; p + 46 <= zip.size();) {
        if (at32(p) == 0x04034b50) { // a local header, then its data
            std::fill_n(zip.begin() + long(p) + 10, 4, '\0');
            p += 30 + at16(p + 26) + at16(p + 28) + at32(p + 18);
        } else if (at32(p) == 0x02014b50) { // a central directory entry
            std::fill_n(zip.begin() + long(p) + 12, 4, '\0');
            p += 46 + at16(p + 28) + at16(p + 30) + at16(p + 32);
        } else {
            break;
        }
    }
    return zip;
}

} // namespace

// A packed save makes its archive without the working folder, so this compares it with the archive
// of the files an unpacked save leaves there. Apart from the times the two must be equal byte for
// byte, which covers the order of entries, their names, the compression and the comment.
TEST_F(VizWriter, APackedSaveIsTheArchiveOfItsFilesPackedFromAFolder) {
    WriterDocument doc;
    test::BuildGoldenConfiguration(doc, bmp);
    // Bitmaps of each form, more than nine, so that their names sort apart
    // from their numbers.
    izav::Image image;
    ASSERT_TRUE(image.Allocate(40, 30, 24));
    std::vector<std::uint8_t> png, jpg;
    ASSERT_TRUE(izav::EncodePng(image, png));
    ASSERT_TRUE(izav::EncodeJpeg(image, 80, jpg));
    test::WriteFileBytes(files / "p.png", std::string(png.begin(), png.end()));
    test::WriteFileBytes(files / "j.jpg", std::string(jpg.begin(), jpg.end()));
    std::vector<fs::path> pictures = {files / "p.png", files / "j.jpg"};
    // Ten BMP files join the PNG, the JPEG and the golden bitmap, so ids reach two digits. By name
    // Bitmap_id10 comes before Bitmap_id2, so packing in order of number would give another
    // archive than packing in order of name.
    for (int i = 0; i < 10; ++i) {
        pictures.push_back(files / ("n" + std::to_string(i) + ".bmp"));
        test::WriteTestBmp(pictures.back(), i + 3, 20 + i, 10);
    }
    auto* page = static_cast<CFolderPage*>(doc.GetTopFolders()->GetFolder(1)->GetFolder(0));
    for (const fs::path& picture : pictures) {
        const int index = doc.SetBitmap(picture);
        doc.AddButton(page, "P", 300, 300)->SetBitmap(0, index, doc.GetBitmapDimension(index));
    }

    // Each save stamps the document with the time it was made, to the
    // second: both saves read one fixed clock so that a second turning
    // between them does not tell them apart.
    CFactoryRIV4100 packing, unpacked;
    packing.SetClock(test::FixedClock);
    unpacked.SetClock(test::FixedClock);
    const fs::path packed = files / "packed.viz";
    ASSERT_TRUE(packing.SaveArchitecture(&doc, true, packed));
    // The unpacked save comes second, so that its files are in the working folder when Compress
    // reads it.
    ASSERT_TRUE(unpacked.SaveArchitecture(&doc, false));
    const fs::path fromFolder = files / "folder.viz";
    ASSERT_TRUE(CCompression().Compress(WorkingFolder("DATA"), fromFolder,
                                        MakeArchiveComment(CONFIG_DOC_RIV4100)));
    // The pictures added here, plus the golden configuration's own bitmap and the document: 12 + 2
    // = 14 entries.
    ASSERT_EQ(test::ReadZip(packed).size(), pictures.size() + 2);
    EXPECT_TRUE(WithoutTimes(ReadFileBytes(packed)) == WithoutTimes(ReadFileBytes(fromFolder)));
}

// Saves, loads into a second document and compares the trees. The source document is trimmed only
// after the save, so the file is written with the parts it cannot carry still present, and loading
// must cope with what became of them.
TEST_F(VizWriter, WhatTheFormatCarriesReadsBackUnchanged) {
    WriterDocument doc;
    test::BuildGoldenConfiguration(doc, bmp);
    doc.SetFileName(files / "round.viz");
    ASSERT_TRUE(CFactoryRIV4100().SaveArchitecture(&doc, true));

    test::FakeConfigDocument back;
    back.SetFileName(files / "round.viz");
    ASSERT_TRUE(LoadVizArchitecture(&back, {}));

    // What the file cannot carry: status fields, the actions of a GID
    // button, and hard keys other than the five default ones.
    CFolder* home = doc.GetTopFolders()->GetFolder(1);
    auto* page = static_cast<CFolderPage*>(home->GetFolder(0));
    // Runs from the last widget to the first, because a removal shifts the places of the widgets
    // after it and a forward loop would skip one.
    for (int w = page->GetNrOfWidgets() - 1; w >= 0; --w)
        if (dynamic_cast<CWidgetStatusField*>(page->GetWidget(w)))
            page->RemoveWidget(w);
    // A GID of -1 marks a button without one; such buttons keep their actions and must match in
    // full.
    for (int w = 0; w < page->GetNrOfWidgets(); ++w)
        if (auto* b = dynamic_cast<CWidgetButton*>(page->GetWidget(w)); b && b->GetGID() != -1)
            b->RemoveAllActions();
    home->GetHardkeySet().DetachHardkey(5);
    EXPECT_TRUE(test::TreesEqual(*doc.GetTopFolders(), *back.GetTopFolders()));
    // The name holds an ampersand and angle brackets, so it reads back unchanged only if writing
    // escapes them and reading undoes it.
    EXPECT_EQ(back.GetSystemProperties().GetZODSegHeader().GetVersionString(),
              "Living room & <den>");
}

// Runs both kinds of save under one small limit. The packed save must leave the old target alone,
// and the unpacked one must remove the document it could only write in part, so that no cut off
// ConfigEdit.xml is taken for a complete one.
TEST_F(VizWriter, DocumentThatCannotBeWrittenInFullIsNeitherKeptNorPacked) {
    WriterDocument doc;
    test::BuildGoldenConfiguration(doc, bmp);
    const fs::path target = files / "old.viz";
    test::WriteFileBytes(target, "the user's previous file");
    doc.SetFileName(target);

    bool packed = true, kept = true;
    {
        test::ScopedFileSizeLimit limit(2048); // room for the bitmap, not for the text
        packed = CFactoryRIV4100().SaveArchitecture(&doc, true);
        kept = CFactoryRIV4100().SaveArchitecture(&doc, false);
    }

    EXPECT_FALSE(packed);
    EXPECT_EQ(ReadFileBytes(target), "the user's previous file");
    EXPECT_FALSE(kept);
    EXPECT_FALSE(fs::exists(WorkingFolder("DATA") / "ConfigEdit.xml"));
    // Each time the file that failed is named with its cause: the packed
    // save's archive, the unpacked save's document in the working folder.
    const std::string full = "The disk is full while accessing " +
                             (WorkingFolder("DATA") / "ConfigEdit.xml").string() + ".";
    const std::string archiveFull = "The disk is full while accessing " + target.string() + ".";
    // The order follows the two saves above, and comparing the whole list also shows that neither
    // failure is reported twice.
    EXPECT_EQ(notifier.Texts(), (std::vector<std::string>{archiveFull, full}));
}

// Tries the limit on both sides: one byte less than the text refuses the save, exactly its length
// lets it through. The size measured by Write is valid for both factories only because they use
// the same fixed clock.
TEST_F(VizWriter, ADocumentLargerThanTheReadersOpenIsRefusedBeforeTheTargetIsTouched) {
    WriterDocument doc;
    test::BuildGoldenConfiguration(doc, bmp);
    const std::uint64_t size = Write(doc).size();
    const fs::path target = files / "old.viz";
    test::WriteFileBytes(target, "the user's previous file");
    doc.SetFileName(target);

    CFactoryRIV4100 over;
    over.SetClock(test::FixedClock);
    over.SetDocumentLimit(size - 1);
    const auto working = test::ListTree(WorkingFolder("DATA")); // what Write left
    EXPECT_FALSE(over.SaveArchitecture(&doc, true));
    EXPECT_EQ(ReadFileBytes(target), "the user's previous file");
    // Write left its files in the working folder, and they must still be there: the refusal comes
    // before the save clears or writes anything.
    EXPECT_EQ(test::ListTree(WorkingFolder("DATA")), working);
    ASSERT_EQ(notifier.Texts().size(), 1u);
    EXPECT_TRUE(Contains(notifier.Texts()[0], "too large")) << notifier.Texts()[0];

    // A document of exactly the limit is written, and opens again.
    CFactoryRIV4100 at;
    at.SetClock(test::FixedClock);
    at.SetDocumentLimit(size);
    ASSERT_TRUE(at.SaveArchitecture(&doc, true));
    test::FakeConfigDocument back;
    back.SetFileName(target);
    EXPECT_TRUE(LoadVizArchitecture(&back, {}));
    // Still the one message from the refused save; neither the save at the limit nor the loading
    // added another.
    EXPECT_EQ(notifier.Texts().size(), 1u);
}

// Without a file name in the document and without a target argument there is nowhere to write the
// archive, so the save returns false. A null document is likewise answered with false and not with
// a crash.
TEST_F(VizWriter, PackingWithoutAFileNameFails) {
    WriterDocument doc;
    test::BuildGoldenConfiguration(doc, bmp);
    EXPECT_FALSE(CFactoryRIV4100().SaveArchitecture(&doc, true));
    EXPECT_FALSE(CFactoryRIV4100().SaveArchitecture(nullptr, true));
}
