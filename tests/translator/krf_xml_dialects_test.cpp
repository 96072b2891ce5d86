// The V_3_0 and V_1_0 dialects: their value helpers, user timers, the pieces
// where they differ from V_2_0, whole documents and golden documents of the
// generator's fixtures under a fixed clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_size_limit.h"
#include "support/temp_home.h"
#include "support/translator/xml_text.h"
#include "translator/config/krf_action_list.h"
#include "translator/config/krf_actions.h"
#include "translator/config/krf_doc.h"
#include "translator/config/krf_ircode.h"
#include "translator/config/krf_module.h"
#include "translator/config/krf_widgets.h"
#include "translator/config/krf_xml_v2.h"
#include "translator/config/translate_app.h"
#include "translator/config/trx_api.h"

namespace fs = std::filesystem;

namespace {

using izav::test::Count;
using izav::test::ReadFile;

constexpr uint32_t kGrey = 0x00060001;   // LZK1400: grey, key names
constexpr uint32_t kColour = 0x00060301; // LZK2900: colour

// Gives an empty string when the piece is found and "missing: ..." otherwise, so that
// EXPECT_EQ(Contains(...), "") prints the piece that was looked for when it fails.
std::string Contains(const std::string& text, const std::string& what) {
    return text.find(what) == std::string::npos ? "missing: " + what : "";
}

// tm counts years from 1900 and months from 0, hence 2026 - 1900 and 2 for March. The day, hour,
// minute and second all have one digit, which shows who pads: V_3_0 writes 2026/3/4, V_1_0 writes
// 2026/03/04 and 07:05:09.
std::tm FixedTime() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2; // March
    t.tm_mday = 4;
    t.tm_hour = 7;
    t.tm_min = 5;
    t.tm_sec = 9;
    return t;
}

// The caller owns the code until it goes into a list. A test that puts the same code into two
// lists has to release the pointer first.
std::unique_ptr<CKRFActionIRCode> SifCode() {
    return CKRFActionIRCode::Create(std::vector<uint16_t>{0x6001, 0x0073, 2, 0, 5, 0, 12, 0},
                                    "Power", false, 0x1A, 0x200, 7, 5);
}

// Holds one document and one fragment file in a temporary folder. A test builds modules, pages and
// action lists, starts a job with Begin, calls a single writer and then looks at the result: the
// V_3_0 writers fill the job's sections, read with Section, while the V_1_0 writers put their text
// into the fragment file, read with Written. The selected model and the clock belong to the whole
// program, so they are set before each test and put back after it.
class KRFXmlDialects : public ::testing::Test {
protected:
    // Runs after m_doc has been made, so that document exists before the model is selected. The
    // folder must be there before the fragment file can be created in it.
    void SetUp() override {
        TranslateApp().SelectModel(kGrey);
        CKRFDoc::SetClock(FixedTime);
        m_dir = izav::test::MakeTempDir("krfdialects");
        m_file = KRFXmlFile::Create(m_dir / "fragment.xml");
        ASSERT_TRUE(m_file);
    }
    // The document and the file go first, because a job may still be open on m_dir and the file
    // lies in it; only then is the folder removed. Model and clock are put back because tests
    // outside this fixture share them.
    void TearDown() override {
        m_doc.reset();
        m_file.reset();
        CKRFDoc::SetClock(nullptr);
        TranslateApp().SelectModel(kGrey);
        fs::remove_all(m_dir);
    }
    // One job type serves all the dialects; the dialect number tells the writers which one is
    // meant. The reference is valid only as long as m_doc keeps this job, so it must not be held
    // over EndXmlV2Job or a new m_doc.
    KRFXmlV2Job& Begin(int dialect, int product = 0) {
        m_doc->BeginXmlJob(m_dir, product, dialect);
        return *m_doc->XmlV2Job();
    }
    // Needs a running job, since the job pointer is used without a check. Call it after the writer
    // and before EndXmlV2Job.
    std::string Section(int s) {
        return izav::test::SectionLines(m_doc->XmlV2Job()->sections[s].View());
    }
    // What the V_1_0 writers wrote straight to the fragment file (CR LF kept).
    std::string Written() {
        // The text is read under the file's final name, so the commit has to come first. Tests
        // call this once, after their last write.
        EXPECT_TRUE(m_file->Commit());
        return ReadFile(m_dir / "fragment.xml");
    }
    // The plain pointer is taken before the module moves into the document, which owns it from
    // then on; it dangles once m_doc is replaced. Chain 1 is the device list, chain 2 the system
    // list.
    CKRFModule* AddDevice(const std::string& name, int chain = 1) {
        auto module = std::make_unique<CKRFModule>();
        module->SetName(name);
        CKRFModule* m = module.get();
        m_doc->AddModule(chain, std::move(module));
        return m;
    }
    CKRFPanel* AddPage(CKRFModule* module, const std::string& name) {
        auto* page = new CKRFPanel();
        page->SetName(name);
        module->AddPage(page);
        return page;
    }
    // The use added here belongs to the test and is given back with Release. A list handed to a
    // button or a key lives on after that through the use its new holder took.
    static CKRFActionList* NewList() {
        auto* list = new CKRFActionList();
        list->AddUse();
        return list;
    }
    // Start and stop are minutes after midnight: 450 is 7:30, 65 is 1:05 and 1439 is 23:59. The
    // day bits travel with the start only; the stop gets 0. Without stopAction the timer has a
    // start action alone and so needs one action list instead of two.
    static std::unique_ptr<CKRFActionTimer> Timer(uint8_t days, uint16_t start, uint16_t stop,
                                                  bool stopAction = true) {
        auto t = std::make_unique<CKRFActionTimer>();
        t->SetStart(days, start);
        t->SetStop(0, stop);
        t->SetStartAction(new CKRFActionBeep(4000, 20, 128));
        if (stopAction)
            t->SetStopAction(new CKRFActionDelay(500));
        return t;
    }

    fs::path m_dir;
    std::unique_ptr<KRFXmlFile> m_file;
    // Made together with the fixture, so that a test can add modules at once. Tests that loop over
    // cases put a fresh document here for each pass.
    std::unique_ptr<CKRFDoc> m_doc = std::make_unique<CKRFDoc>();
};

// --- helpers --------------------------------------------------------------

TEST(KRFXmlDialectHelpers, CompactFormsAndWeekDays) {
    EXPECT_EQ(CKRFDoc::FormatPositionV3(110, -3), "<Position>110 -3</Position>\n");
    // Unlike the position, the dimension comes out with its arguments swapped: 160, 100 gives "100
    // 160". Callers have to pass them in that order.
    EXPECT_EQ(CKRFDoc::FormatDimensionV3(160, 100), "<Dimension>100 160</Dimension>\n");
    EXPECT_EQ(CKRFDoc::FormatRgbV3(32, 64, 192), "32 64 192");
    // Bit 0 is Monday and bit 6 is Sunday, so 0x41 names these two. Each day but Sunday brings its
    // own trailing space, which is why 0x03 ends in one and 0x41 does not. Bit 7 names no day:
    // 0x81 reads like 0x01, and 0xFF like 0x7F.
    const std::pair<int, const char*> days[] = {
        {0x41, "Monday Sunday"},
        {0x03, "Monday Tuesday "},
        {0x7F, "Monday Tuesday Wednesday Thursday Friday Saturday Sunday"},
        {0xFF, "Monday Tuesday Wednesday Thursday Friday Saturday Sunday"},
        {0x81, "Monday "},
        {0x80, ""},
        {0, ""}};
    for (const auto& [byte, text] : days)
        EXPECT_EQ(CKRFDoc::RepeatDaysText(static_cast<uint8_t>(byte)), text) << byte;
}

// --- V_3_0 ----------------------------------------------------------------

TEST_F(KRFXmlDialects, UserTimersFormOneChain) {
    Begin(KRFXmlV2Job::kV3);
    // One delay and four timers. The day bytes are picked to reach each repeat rate: 0xFF, 0x7F,
    // 0x81 and 0.
    CKRFActionList* list = NewList();
    list->Add(std::make_unique<CKRFActionDelay>(100));
    auto first = Timer(0xFF, 450, 65);
    // The id is known only after writing, and the unique_ptr is moved into the list before that,
    // so a plain pointer is kept to ask for it later.
    CKRFActionTimer* t1 = first.get();
    list->Add(std::move(first));
    list->Add(Timer(0x7F, 0, 1439, false));
    list->Add(Timer(0x81, 60, 61));
    list->Add(Timer(0, 5, 6));
    const uint32_t listId = m_doc->WriteActionListV3(m_file.get(), list, false, false);
    ASSERT_NE(listId, 0u);

    const std::string timers = Section(KRFXmlV2Job::kUserTimers);
    // The first timer is written under its own action's id, without Next.
    const std::string firstId = std::to_string(t1->Id());
    // rfind with position 0 can match only at the very start, so this is a prefix test: nothing
    // may stand before the first timer. The piece stops at the label's id, whose number is of no
    // interest here. Hours and minutes are not padded: 65 minutes give 1:5:00.
    EXPECT_EQ(timers.rfind("\t\t\t<USERTIMER id=\"" + firstId +
                               "\">\t\t\t\t<StartTime>7:30:00</StartTime>"
                               "\t\t\t\t<StopTime>1:5:00</StopTime>"
                               "\t\t\t\t<StartDate>000;2026/3/4</StartDate>"
                               "\t\t\t\t<RepeatEndDate>000;2026/3/4</RepeatEndDate>"
                               "\t\t\t\t<RepeatEndDateUsed>false</RepeatEndDateUsed>"
                               "\t\t\t\t<RepeatRate>DAILY</RepeatRate>"
                               "\t\t\t\t<RepeatDays>Monday Tuesday Wednesday Thursday Friday "
                               "Saturday Sunday</RepeatDays>\t\t\t\t<Label id=\"",
                           0),
              0u)
        << timers;
    // The job's timer state goes on from timer to timer: entry 0 keeps the id of the first one,
    // and entry 2 stands at 4 after four timers.
    EXPECT_EQ(m_doc->UserTimerState(0), static_cast<int32_t>(t1->Id()));
    EXPECT_EQ(m_doc->UserTimerState(2), 4);
    // Every later timer is opened after the Next naming it and the close of
    // the one before; the last stays open for the document writer.
    EXPECT_EQ(Count(timers, "<USERTIMER id="), 4u);
    EXPECT_EQ(Count(timers, "\t\t\t\t<Next id="), 3u);
    EXPECT_EQ(Count(timers, "</USERTIMER>"), 3u);
    EXPECT_EQ(Count(timers, "\t\t\t</USERTIMER>\t\t\t<USERTIMER id="), 3u);
    // 0x7F names the same seven days as 0xFF and still counts as WEEKLY; of the four timers only
    // the one with 0xFF is DAILY.
    EXPECT_EQ(Contains(timers, "<RepeatRate>WEEKLY</RepeatRate>\t\t\t\t<RepeatDays>Monday "
                               "Tuesday Wednesday Thursday Friday Saturday Sunday</RepeatDays>"),
              "");
    // 0x81 has the top bit set too, but that alone does not make it DAILY: it stays WEEKLY with
    // Monday as its one day.
    EXPECT_EQ(Contains(timers, "<RepeatRate>WEEKLY</RepeatRate>\t\t\t\t<RepeatDays>Monday "
                               "</RepeatDays>"),
              "");
    // With no day bit set the rate is NONE, and RepeatDays is still written, empty.
    EXPECT_EQ(Contains(timers, "<RepeatRate>NONE</RepeatRate>\t\t\t\t<RepeatDays></RepeatDays>"),
              "");
    EXPECT_EQ(Contains(timers, "<StartTime>0:0:00</StartTime>\t\t\t\t<StopTime>23:59:00"), "");
    EXPECT_EQ(Count(timers, "<StartActionList id="), 4u);
    EXPECT_EQ(Count(timers, "<StopActionList id="), 3u); // the second has no stop action
    EXPECT_EQ(Count(timers, "<Active>false</Active>"), 4u);
    const std::string strings = Section(KRFXmlV2Job::kStrings);
    // The labels are numbered in writing order, starting from 1. The closing tag is left out of
    // the search, so only the start of each value is checked.
    for (const char* label : {"Timer 1", "Timer 2", "Timer 3", "Timer 4"})
        EXPECT_EQ(Contains(strings, std::string("<Value>") + label), "");

    // The list references its delay only; the timers' lists go apart.
    const std::string lists = Section(KRFXmlV2Job::kActionLists);
    EXPECT_EQ(Count(lists, "<Action id="), 1u) << lists;
    // Four start lists and three stop lists make seven. They have a section of their own, so the
    // list being written is not broken up by the lists of its timers.
    EXPECT_EQ(Count(Section(KRFXmlV2Job::kTimerLists), "<ACTIONLIST id="), 7u);
    list->Release();
}

TEST_F(KRFXmlDialects, V3PiecesThatDiffer) {
    CKRFModule* tv = AddDevice("TV");
    Begin(KRFXmlV2Job::kV3);
    CKRFActionList* list = NewList();
    list->Add(SifCode());
    list->Add(std::make_unique<CKRFActionAlias>(tv, 3)); // KeyID 8
    m_doc->WriteActionListV3(m_file.get(), list, false, false);
    const std::string actions = Section(KRFXmlV2Job::kActions);
    // The code's name follows its Code piece; the key alias names the KeyId.
    EXPECT_NE(actions.find("</Code>\n\t\t\t\t\t<Name id="), std::string::npos) << actions;
    EXPECT_EQ(Contains(actions, "\t\t\t\t\t<KeyId>8</KeyId>\t\t\t\t</KEYALIAS>"), "");
    // V_3_0 names the key by KeyId alone; a KeyRef anywhere in the section would mean that the
    // piece of another dialect got in.
    EXPECT_EQ(Count(actions, "KeyRef"), 0u);
    list->Release();
}

TEST_F(KRFXmlDialects, V3ItemsPlaceAndColour) {
    struct Case {
        uint32_t model;
        uint32_t colour; // the stored text colour entry
        const char* rgb;
    };
    // Palette index 222 on a colour model; grey level 2 on a grey one.
    for (const Case c : {Case{kColour, 222, "32 64 192"}, Case{kGrey, 2, "170 170 170"}}) {
        // The model is selected before the document is built and written, because it decides how
        // the stored text colour is read: 222 is looked up in a palette and gives 32 64 192, while
        // 2 is a grey level and gives 170 three times.
        TranslateApp().SelectModel(c.model);
        m_doc = std::make_unique<CKRFDoc>();
        CKRFModule* tv = AddDevice("TV");
        CKRFPanel* page = AddPage(tv, "Main");
        // The button sits inside a frame, so its written place has to include the frame's. Across
        // that is 100 + 10 = 110. Down, the plain sum is 50 + 20 = 70 and the expected value is
        // 97, 27 more.
        auto* frame = new CKRFFrame();
        frame->SetSize(200, 100);
        page->AddChild(frame, 100, 50);
        auto* b = new CKRFButton();
        b->SetSize(60, 30);
        b->SetColour(1, 0, 3, c.colour);
        b->SetFontSizeCode(2);
        frame->AddChild(b, 10, 20);
        Begin(KRFXmlV2Job::kV3, 5);
        m_doc->WritePageV3(m_file.get(), page, tv);
        const std::string items = Section(KRFXmlV2Job::kItems);
        // Place, size and text colour follow each other directly after the opening tag, and one
        // search for the joined piece checks their order as well. The button's size keeps the
        // order in which it was set, 60 30.
        EXPECT_EQ(Contains(items, "<BUTTON>\n<Position>110 97</Position>\n<Dimension>60 "
                                  "30</Dimension>\n<TextColor>" +
                                      std::string(c.rgb) + "</TextColor>\n"),
                  "")
            << items;
        EXPECT_EQ(Contains(items, "\t\t\t\t<Font>STANDARD 10</Font>\n"), "");
        EXPECT_EQ(Contains(items, "<TextAlignment>CENTER CENTER</TextAlignment>\t\t\t</ITEM>"), "");
        // The page names its name before Hidden.
        EXPECT_EQ(Contains(Section(KRFXmlV2Job::kPages), "\"/>\n\t\t\t\t<Hidden>false</Hidden>"),
                  "");
        // The job is ended here because the next pass replaces the document and begins a new job
        // in the same folder.
        m_doc->EndXmlV2Job();
    }
}

TEST_F(KRFXmlDialects, V3DocumentWithoutModules) {
    const fs::path xml = m_dir / "v3.xml";
    ASSERT_TRUE(m_doc->WriteXmlV3(xml, 0));
    const std::string text = ReadFile(xml);
    EXPECT_EQ(Contains(text, "<ConfigurationFile Mode=\"STANDARD\" Version=\"3\">"), "");
    // A document without modules still gets one module record. Its parts draw their ids first, 1
    // for ModuleExtData, 2 for the key and 3 for the name, and the module takes 4. Nothing resets
    // the ids here although earlier tests may have drawn some, so V_3_0 has to start from 1
    // itself. Line ends that are a bare LF in the helpers' strings are CR LF in the file.
    EXPECT_EQ(Contains(text, "\t\t<Modules>\t\t\t<MODULE id=\"4\">\r\n<Position>0 0</Position>\r\n"
                             "<Dimension>100 160</Dimension>\r\n\t\t\t\t<ReadOnly>false</"
                             "ReadOnly>\r\n\t\t\t\t<Name id=\"3\"/>\r\n\t\t\t\t<ModuleExtData "
                             "id=\"1\"/>\r\n\t\t\t\t<Key id=\"2\"/>\r\n\t\t\t</MODULE>\r\n"
                             "\t\t</Modules>\r\n\r\n\t\t<UserTimers>\t\t</UserTimers>\r\n\r\n"
                             "\t\t<Roots>"),
              "")
        << text;
    // The settings point to module 4, the one written for the empty document, so the reference has
    // a record to name.
    EXPECT_EQ(Contains(text, "</SETTINGS>\t\t\t\t\t<SystemModule id=\"4\"/>"
                             "\t\t\t\t\t<UserAreaTopMargin>0</UserAreaTopMargin>"
                             "\t\t\t\t\t<UserAreaBottomMargin>0</UserAreaBottomMargin>"
                             "\t\t\t\t</UserCF>"),
              "");
    // Each product number picks a pair of maker and model names. Number 4 has none: both elements
    // are written empty and the conversion still succeeds.
    const std::pair<int, const char*> products[] = {
        {0, "<OEMID>DIRERUV</OEMID>\t\t\t\t<ProductID>LZK1700</ProductID>"},
        {2, "<OEMID>DIRERUV</OEMID>\t\t\t\t<ProductID>LZK3600</ProductID>"},
        {3, "<OEMID>DIRERUV</OEMID>\t\t\t\t<ProductID>MQ440</ProductID>"},
        {4, "<OEMID></OEMID>\t\t\t\t<ProductID></ProductID>"},
        {5, "<OEMID>BELMOR</OEMID>\t\t\t\t<ProductID>VB520</ProductID>"}};
    for (const auto& [product, piece] : products) {
        // Written to the same path each time, so every pass also replaces the file of the pass
        // before.
        ASSERT_TRUE(m_doc->WriteXmlV3(xml, product));
        EXPECT_EQ(Contains(ReadFile(xml), piece), "") << product;
    }
}

// The Next of each pass: device modules link on and the last one to the
// first module of the system list (V_2_0, V_3_0 only); templates and the
// system list end on their own.
TEST_F(KRFXmlDialects, NextModuleOfEachPass) {
    // The element names are kept per case because V_1_0 writes them in small letters.
    struct Case {
        int dialect;
        const char *open, *next;
        std::string lastDeviceNext; // "" none, else the module whose id it names
    };
    const Case cases[] = {{KRFXmlV2Job::kV2, "<MODULE id=\"", "<Next id=\"", "S1"},
                          {KRFXmlV2Job::kV3, "<MODULE id=\"", "<Next id=\"", "S1"},
                          {KRFXmlV2Job::kV1, "<module id=\"", "<next id=\"", ""}};
    for (const Case& c : cases) {
        m_doc = std::make_unique<CKRFDoc>();
        std::map<std::string, CKRFModule*> m;
        // The template stands between the two devices on purpose: D1 has to skip T1 and name D2 as
        // its next module.
        for (const char* name : {"D1", "T1", "D2"}) {
            m[name] = AddDevice(name);
            m[name]->SetFlag(CKRFModule::kTemplate, name[0] == 'T');
        }
        m["S1"] = AddDevice("S1", 2);
        const fs::path xml = m_dir / "next.xml";
        // V_1_0 does not start its numbers anew, so they are reset to give each dialect the same
        // start.
        TranslateApp().ResetIds();
        ASSERT_TRUE(c.dialect == KRFXmlV2Job::kV1   ? m_doc->WriteXmlV1(xml)
                    : c.dialect == KRFXmlV2Job::kV2 ? m_doc->WriteXmlV2(xml, 0)
                                                    : m_doc->WriteXmlV3(xml, 0));
        const std::string text = ReadFile(xml);
        // The record of a module, from its open tag to its close.
        const auto record = [&](const std::string& name) {
            // The closing quote belongs to the search; without it id 1 would also match id 10. The
            // ids are asked for after writing, when the modules have them.
            const size_t at = text.find(c.open + std::to_string(m[name]->Id()) + "\"");
            EXPECT_NE(at, std::string::npos) << name;
            return text.substr(at, text.find("ODULE>", at) - at);
        };
        // Turns the id in a module's Next back into the name used in this test. An empty string
        // means there is no Next, and "?" an id that belongs to none of the four modules, so a
        // wrong link cannot pass for a missing one.
        const auto nextOf = [&](const std::string& name) {
            const std::string r = record(name);
            const size_t at = r.find(c.next);
            if (at == std::string::npos)
                return std::string();
            const std::string id = r.substr(at + std::string(c.next).size());
            for (const auto& [other, module] : m)
                if (id.starts_with(std::to_string(module->Id()) + "\""))
                    return other;
            return std::string("?");
        };
        EXPECT_EQ(nextOf("D1"), "D2") << c.dialect;
        EXPECT_EQ(nextOf("D2"), c.lastDeviceNext) << c.dialect;
        EXPECT_EQ(nextOf("T1"), "") << c.dialect;
        EXPECT_EQ(nextOf("S1"), "") << c.dialect;
    }
}

// --- V_1_0 ----------------------------------------------------------------

TEST_F(KRFXmlDialects, V1LabelsAndJumps) {
    // The slash shows the masking of names in comments: the jump's comment reads TVxDVD.
    CKRFModule* tv = AddDevice("TV/DVD");
    CKRFPanel* main = AddPage(tv, "Main");
    CKRFModule outside;
    // Belongs to no module, so a jump to it has no module to name.
    CKRFPanel stray;
    Begin(KRFXmlV2Job::kV1);
    // The three labels take three forms. "TV 1" is written whole as chars; the hyphen in "TV-1"
    // makes the entire label go out as character codes, 84 86 45 49; the empty one has its type
    // and nothing else.
    m_doc->WriteLabelV1(m_file.get(), "TV 1");
    m_doc->WriteLabelV1(m_file.get(), "TV-1");
    m_doc->WriteLabelV1(m_file.get(), "");
    using T = KRFJumpTarget;
    for (const T target :
         {T::Special(T::kNextPage), T::Special(T::kPreviousPage), T::Special(T::kGoForward),
          T::Special(T::kGoBack), T::Page(main), T::Page(&stray), T{}, T::Special(T::kNoTarget)})
        m_doc->WriteJumpV1(m_file.get(), target);
    const std::string text = Written();
    EXPECT_EQ(Contains(text, "\t\t\t\t<type>15</type>\t\t\t\t<chars>TV 1</chars>\t\t\t</label>"),
              "");
    EXPECT_EQ(Contains(text, "<extended_char>84</extended_char>\t\t\t\t<extended_char>86</"
                             "extended_char>\t\t\t\t<extended_char>45</extended_char>\t\t\t\t<"
                             "extended_char>49</extended_char>\t\t\t</label>"),
              "");
    EXPECT_EQ(Contains(text, "<type>15</type>\t\t\t</label>"), ""); // the empty label
    // Searched for as one piece, so the jumps must follow in the order they were written with
    // nothing between them. A special target is a type alone, while a page also names its module
    // and itself by id.
    EXPECT_EQ(Contains(text, "\t\t\t\t<type>A11</type>\t\t\t\t<!-- NextPage -->"
                             "\t\t\t\t<type>A12</type>\t\t\t\t<!-- PreviousPage -->"
                             "\t\t\t\t<type>A15</type>\t\t\t\t<!-- Go Forward -->"
                             "\t\t\t\t<type>A16</type>\t\t\t\t<!-- Go Back -->"
                             "\t\t\t\t<type>0D0A</type>"
                             "\t\t\t\t<!-- jumpalias to TVxDVD - page: Main -->"
                             "\t\t\t\t<moduleptr id=\"" +
                                 std::to_string(tv->Id()) + "\"/>\t\t\t\t<pageptr id=\"" +
                                 std::to_string(main->Id()) + "\"/>"),
              "")
        << text;
    EXPECT_EQ(Count(text, "0D0A"), 1u); // a page of no written module is left out
    (void)outside;
}

TEST_F(KRFXmlDialects, V1ActionsOnceAndTheirBodies) {
    // Left as it is, the --> in this name would end the XML comment it is put into.
    CKRFModule* tv = AddDevice("TV-->x");
    AddPage(tv, "Main");
    Begin(KRFXmlV2Job::kV1);
    // Released from its unique_ptr because two lists are to share the one object; the overload of
    // Add that takes a plain pointer is used for that.
    CKRFActionIRCode* code = SifCode().release(); // the lists hold it
    CKRFActionList* a = NewList();
    CKRFActionList* b = NewList();
    a->Add(std::make_unique<CKRFActionBeep>(4000, 0, 128));
    a->Add(static_cast<CKRFAction*>(code));
    // The largest signed 32-bit number, 2147483647. The key id written is one more and no longer
    // fits a signed int.
    a->Add(std::make_unique<CKRFActionAlias>(tv, 0x7FFFFFFF));
    // More than 16 bits hold: cut to 16 bits, 70000 would come out as 4464.
    a->Add(std::make_unique<CKRFActionDelay>(70000));
    b->Add(static_cast<CKRFAction*>(code));
    // Both lists are written in the same job, which is what lets the second call know that the
    // shared code already has its record.
    m_doc->WriteActionsV1(m_file.get(), a);
    m_doc->WriteActionsV1(m_file.get(), b);
    const std::string text = Written();
    const std::string codeId = std::to_string(code->Id());
    EXPECT_EQ(Contains(text, "<type>0A09</type>\t\t\t\t<!-- beep -->\t\t\t\t<duration>0</"
                             "duration>\t\t\t\t<frequency>4000</frequency>"),
              "");
    // The shared code is written once and named by both lists.
    EXPECT_EQ(Count(text, "<action id=\"" + codeId + "\">"), 1u);
    EXPECT_EQ(Count(text, "<action id=\"" + codeId + "\"/>"), 2u);
    EXPECT_EQ(Contains(text, "<type>0D30</type>\t\t\t\t<!-- ActionAlias normal IRCode "
                             "-->\t\t\t\t<duration>0;0</duration>\t\t\t\t<code>"),
              "");
    // The comment is masked; the key number plus one doesn't wrap.
    EXPECT_EQ(Contains(text, "<!-- key alias to TVxxxx x keyx 2147483647 -->"), "");
    EXPECT_EQ(Contains(text, "<keyid id=\"2147483648\"/>"), "");
    EXPECT_EQ(Contains(text, "<type>0A07</type>\t\t\t\t<!-- Delay -->\t\t\t\t<duration>70000<"),
              "");
    a->Release();
    b->Release();
}

// V_1_0 ids in the order the records ask for them: a list takes its id after
// its actions and its jump took theirs; a module its first page's before the
// page's items and labels draw theirs.
TEST_F(KRFXmlDialects, V1IdsInWritingOrder) {
    CKRFModule* tv = AddDevice("TV");
    CKRFPanel* main = AddPage(tv, "Main");
    auto* b = new CKRFButton();
    b->SetLabel("A");
    main->AddChild(b, 0, 0);
    CKRFActionList* list = NewList();
    list->Add(std::make_unique<CKRFActionBeep>(4000, 200, 128));
    list->Add(std::make_unique<CKRFActionDelay>(500));
    list->SetJumpTarget(KRFJumpTarget::Special(KRFJumpTarget::kGoBack));
    b->SetActionList(list);
    // The test gives its use back before writing; the button's use keeps the list alive.
    list->Release();
    Begin(KRFXmlV2Job::kV1);
    // Reset right before the writer runs, so that ids drawn while the objects were built cannot
    // shift the expected numbers.
    TranslateApp().ResetIds();
    m_doc->WriteModuleV1(m_file.get(), tv, 0x8008, 1, false);
    // Every piece has to occur exactly once, so a record written twice fails just like a missing
    // one. The text is compared to the letter, down to the blank in the module's name id ="9".
    const std::string text = Written();
    // Page 1, label 2, beep 3, delay 4, jump 5, list 6, item 7, page name 8,
    // module name 9, module 10.
    for (const char* piece :
         {"\t\t\t<label id=\"2\">\t\t\t\t<type>15</type>\t\t\t\t<chars>A</chars>",
          "\t\t\t<action id=\"3\">\t\t\t\t<type>0A09</type>",
          "\t\t\t<action id=\"4\">\t\t\t\t<type>0A07</type>",
          "\t\t\t<action id=\"5\">\t\t\t\t<type>A16</type>",
          "\t\t\t<actionlist id=\"6\">\t\t\t\t<action id=\"3\"/>\t\t\t\t<action "
          "id=\"4\"/>\t\t\t\t<action id=\"5\"/>\t\t\t</actionlist>",
          "\t\t\t<item id=\"7\">", "\t\t\t\t<actionlist id=\"6\"/>",
          "\t\t\t<label id=\"8\">\t\t\t\t<type>15</type>\t\t\t\t<chars>Main</chars>",
          "\t\t\t<page id=\"1\">\t\t\t\t<!-- Main page -->\t\t\t\t<type>4101</"
          "type>\t\t\t\t<name id=\"8\"/>\t\t\t\t<item id=\"7\"/>\t\t\t</page>",
          "\t\t\t<label id=\"9\">\t\t\t\t<type>15</type>\t\t\t\t<chars>TV</chars>",
          "\t\t\t<module id=\"10\">\t\t\t\t<type>8008</type>",
          "\t\t\t\t<name id =\"9\"/>\t\t\t\t<firstpage id=\"1\"/>"})
        EXPECT_EQ(Count(text, piece), 1u) << piece << "\n" << text;
}

TEST_F(KRFXmlDialects, V1KeyItemsAreNamedByTheModel) {
    CKRFModule* tv = AddDevice("TV");
    tv->SetKeyActionList(2, NewList());
    // Gives back the use from NewList through the module's own pointer; the key still holds the
    // list afterwards. Both lists are empty, and an empty list is enough for a key to be written.
    tv->KeyActionList(2)->Release();
    tv->SetKeyActionList(4, NewList());
    tv->KeyActionList(4)->Release();
    // Only key 4 gets a label. Its comment below still says Chan-, since that name comes from the
    // selected model and not from the label.
    tv->SetKeyLabel(4, "Up");
    Begin(KRFXmlV2Job::kV1);
    m_doc->WriteModuleV1(m_file.get(), tv, 0x8008, 1, false);
    const std::string text = Written();
    EXPECT_EQ(Contains(text, "<type>3903</type>\t\t\t\t<!-- Hardkey: Vol- -->"), "") << text;
    EXPECT_EQ(Contains(text, "<type>3505</type>\t\t\t\t<!-- Firmkey: Chan- -->"), "");
    EXPECT_EQ(Contains(text, "<chars>Up</chars>"), "");
    EXPECT_EQ(Contains(text, "<type>8008</type>\t\t\t\t<!-- TV module -->"), "");
    EXPECT_EQ(Contains(text, "<!-- START OF MODULE TV -->"), "");
    // Two keys have an action list and two key records appear; the other keys leave none.
    EXPECT_EQ(Count(text, "<key id="), 2u);
}

TEST_F(KRFXmlDialects, V1DocumentsNumberOnAndStayWellFormed) {
    struct Case {
        std::string name, version;
    };
    // An empty name falls back to v1.0. The name of thirty characters is cut after twenty, at the
    // t. In the third, each of the characters -, >, <, & and the byte E9 turns into one x, so -->
    // becomes xxx and the length stays the same.
    const Case cases[] = {{"", "v1.0"},
                          {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrst"},
                          {"a-->b<c>&\xE9", "axxxbxcxxx"}};
    uint32_t last = 0;
    for (const Case& c : cases) {
        m_doc = std::make_unique<CKRFDoc>();
        m_doc->SetName(c.name);
        // The same awkward text goes into the module, page and button names, since each of them
        // can end up in a comment or in an element and must not break the parse below.
        CKRFModule* tv = AddDevice("TV --> <b>" + c.name);
        CKRFPanel* page = AddPage(tv, "Main-->" + c.name);
        auto* b = new CKRFButton();
        b->SetLabel("On-->&");
        page->AddChild(b, 0, 0);
        auto* frame = new CKRFFrame();
        page->AddChild(frame, 5, 5);
        // The name has two dots: only the last extension is dropped for the bitmap folder, which
        // gives Old.Config_bmp. The folder is made although this document has no bitmaps.
        const fs::path xml = m_dir / "Old.Config.xml";
        ASSERT_TRUE(m_doc->WriteXmlV1(xml));
        EXPECT_TRUE(fs::is_directory(m_dir / "Old.Config_bmp"));
        const std::string text = ReadFile(xml);
        EXPECT_EQ(Contains(text, "<version>" + c.version + "</version>"), "") << c.name;
        EXPECT_EQ(Contains(text, "<creationdate>000;2026/03/04</creationdate>\t\t\t\t"
                                 "<creationtime>07:05:09</creationtime>"),
                  "");
        EXPECT_EQ(Contains(text, "<oemid>d1e</oemid>\t\t\t\t<productid>4100</productid>"), "");
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(text.c_str())) << text;
        // A frame has no record and so no reference.
        EXPECT_EQ(Count(text, "<item id=\"" + std::to_string(b->Id()) + "\""), 2u);
        EXPECT_EQ(Count(text, "<item id=\"" + std::to_string(frame->Id()) + "\""), 0u);
        // Ids go on from the previous document.
        const uint32_t first = tv->Id();
        // The document before ended below this number, so ids are not used again from one V_1_0
        // document to the next. On the first pass last is 0 and any id will do.
        EXPECT_GT(first, last);
        last = TranslateApp().NextId();
        EXPECT_GT(last, first);
    }
}

// --- golden documents -----------------------------------------------------

// The fixtures of the generator written in both dialects under a fixed
// clock. IZAV_UPDATE_GOLDEN=1 writes the expected files anew.
TEST(KRFXmlDialectGolden, FixtureDocuments) {
    // A plain TEST without the fixture, so the clock is set here and put back at the end. Without
    // it the dates in the documents would differ from the golden files on every run.
    CKRFDoc::SetClock(FixedTime);
    struct Case {
        const char* zev;
        int dialect;
        const char* golden;
    };
    const Case cases[] = {{"v00060001.zev", 3, "v00060001_v3.xml"},
                          {"v00060301.zev", 3, "v00060301_v3.xml"},
                          {"v00060001.zev", 1, "v00060001_v1.xml"},
                          {"v00060301.zev", 1, "v00060301_v1.xml"}};
    // Only the presence of the variable counts, not its value: setting it to 0 updates the files
    // too.
    const bool update = std::getenv("IZAV_UPDATE_GOLDEN") != nullptr;
    for (const Case& c : cases) {
        const fs::path zev = fs::path(IZAV_TEST_DATA) / "zev" / c.zev;
        const fs::path dir = izav::test::MakeTempDir("krfgolden");
        const fs::path xml = dir / "ConfigEdit.xml";
        TranslateApp().ResetIds(); // V_1_0 numbers on; start it from 1 here
        const unsigned char ok = c.dialect == 3
                                     ? TRX_ZEV2XML_V_3_0(zev.c_str(), xml.c_str(), "LZK3600")
                                     : TRX_ZEV2XML_V_1_0(zev.c_str(), xml.c_str());
        ASSERT_EQ(ok, 1) << c.golden;
        const std::string text = ReadFile(xml);
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(text.c_str())) << c.golden;
        const fs::path golden = fs::path(IZAV_TEST_DATA) / "translator" / c.golden;
        if (update) {
            fs::create_directories(golden.parent_path());
            // The stream is a temporary, closed at the end of the statement, so the comparison
            // below reads a complete file. Binary mode keeps the CR LF line ends as they are.
            // After an update the comparison reads back what was just written.
            std::ofstream(golden, std::ios::binary) << text;
        }
        EXPECT_EQ(text, ReadFile(golden)) << c.golden;
        if (c.dialect == 3) {
            // There may be many timer records but only one reference to them: it names the head of
            // the chain, and the rest are reached through Next.
            EXPECT_GE(Count(text, "<USERTIMER id="), 1u) << c.golden;
            EXPECT_EQ(Count(text, "<UserTimer id="), 1u) << c.golden;
        }
        fs::remove_all(dir);
    }
    CKRFDoc::SetClock(nullptr);
}

} // namespace

namespace {

// Every fixture translates in both dialects; V_3_0 ids are unique and its
// references name records of their sections.
TEST(KRFXmlDialectExports, EveryFixtureTranslates) {
    for (const char* name : {"v00000001.zev", "v00020001.zev", "v00080001.zev", "v00000a01.zev",
                             "v00000b01.zev", "v00060001.zev", "v00060201.zev", "v00060301.zev"}) {
        const fs::path zev = fs::path(IZAV_TEST_DATA) / "zev" / name;
        const fs::path dir = izav::test::MakeTempDir("krfexports");
        const fs::path xml = dir / "ConfigEdit.xml";
        ASSERT_EQ(TRX_ZEV2XML_V_3_0(zev.c_str(), xml.c_str(), "VB520"), 1) << name;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(xml.c_str())) << name;
        const pugi::xml_node root = doc.child("ConfigurationFile");
        // The ids seen, kept per section. insert gives false for an id that is already there,
        // which catches a duplicate within a section; the same number in two sections is not
        // reported.
        std::map<std::string, std::set<unsigned>> records;
        for (const pugi::xml_node section : root.children())
            for (const pugi::xml_node r : section.children())
                if (r.attribute("id")) {
                    EXPECT_TRUE(records[section.name()].insert(r.attribute("id").as_uint()).second)
                        << name << " " << section.name();
                }
        // Several elements can point into one section, such as ActionList, StartActionList and
        // StopActionList. XPath tells capitals from small letters, so //ActionList finds the
        // references and not the ACTIONLIST records.
        const std::pair<const char*, const char*> refs[] = {{"Action", "Actions"},
                                                            {"ActionList", "ActionLists"},
                                                            {"Label", "Strings"},
                                                            {"Item", "Items"},
                                                            {"Key", "Keys"},
                                                            {"FirstPage", "Pages"},
                                                            {"ModuleRef", "Modules"},
                                                            {"StartActionList", "ActionLists"},
                                                            {"StopActionList", "ActionLists"},
                                                            {"UserTimer", "UserTimers"},
                                                            {"SystemModule", "Modules"}};
        // A section that is absent from the document yields an empty set, so a reference into it
        // fails. An element that a fixture does not use gives no hits and passes.
        for (const auto& [element, section] : refs)
            for (const auto& hit :
                 doc.select_nodes((std::string("//") + element + "[@id]").c_str()))
                EXPECT_TRUE(records[section].count(hit.node().attribute("id").as_uint()))
                    << name << " " << element;
        // V_1_0 is written over the V_3_0 file, and load_file below replaces the tree that was
        // parsed from it.
        ASSERT_EQ(TRX_ZEV2XML_V_1_0(zev.c_str(), xml.c_str()), 1) << name;
        EXPECT_TRUE(doc.load_file(xml.c_str())) << name;
        EXPECT_TRUE(fs::is_directory(dir / "ConfigEdit_bmp")) << name;
        fs::remove_all(dir);
    }
}

// A bitmap folder that is a file fails the conversion and leaves the
// folder as it was, in both dialects.
TEST(KRFXmlDialectExports, FailuresLeaveNothing) {
    const fs::path zev = fs::path(IZAV_TEST_DATA) / "zev" / "v00060001.zev";
    // Each name is the bitmap folder of one dialect, Bitmaps for V_3_0 and ConfigEdit_bmp for
    // V_1_0, and so it also chooses which conversion to run.
    for (const char* blocker : {"Bitmaps", "ConfigEdit_bmp"}) {
        const fs::path dir = izav::test::MakeTempDir("krffail");
        std::ofstream(dir / blocker) << "x";
        const fs::path xml = dir / "ConfigEdit.xml";
        const unsigned char ok = std::string(blocker) == "Bitmaps"
                                     ? TRX_ZEV2XML_V_3_0(zev.c_str(), xml.c_str(), "MQ440")
                                     : TRX_ZEV2XML_V_1_0(zev.c_str(), xml.c_str());
        EXPECT_EQ(ok, 0) << blocker;
        std::vector<fs::path> left;
        for (const auto& e : fs::directory_iterator(dir))
            left.push_back(e.path().filename());
        // The blocking file must be the only entry: neither the document nor a temporary file may
        // stay after the failure.
        EXPECT_EQ(left, std::vector<fs::path>{blocker});
        fs::remove_all(dir);
    }
}

} // namespace

namespace {

// Sections written to their place in the file piece by piece while the
// document is written give the same bytes as sections held whole, in every
// dialect, whether the pieces are written on the file's own thread or in
// the writer's.
TEST(KRFXmlDialectExports, SpilledSectionsGiveTheSameBytes) {
    CKRFDoc::SetClock(FixedTime);
    const fs::path zev = fs::path(IZAV_TEST_DATA) / "zev" / "v00060301.zev";
    // FlushSize and WriteBehind return references to settings shared by the whole program, so they
    // are assigned through the call and have to be put back for the tests that follow.
    const size_t kept = KRFXmlV2Job::FlushSize();
    struct Run {
        size_t flushSize;
        bool writeBehind;
    };
    // The first run is the one the others are compared with: 2 to the power of 40 bytes is never
    // reached, so its sections stay whole. A size of 1 sends pieces out as early as possible, once
    // on each thread, and 64 lets a few small ones gather first.
    const Run runs[] = {{size_t{1} << 40, false}, {1, true}, {1, false}, {64, true}};
    for (int dialect : {1, 2, 3}) {
        std::vector<std::string> texts;
        for (const Run& run : runs) {
            KRFXmlV2Job::FlushSize() = run.flushSize;
            KRFXmlFile::WriteBehind() = run.writeBehind;
            const fs::path dir = izav::test::MakeTempDir("krfspill");
            const fs::path xml = dir / "ConfigEdit.xml";
            // Every run has to start from the same id, or the V_1_0 texts would differ by their
            // numbers alone.
            TranslateApp().ResetIds();
            const unsigned char ok = dialect == 1 ? TRX_ZEV2XML_V_1_0(zev.c_str(), xml.c_str())
                                     : dialect == 2
                                         ? TRX_ZEV2XML_V_2_0(zev.c_str(), xml.c_str(), "LZK1700")
                                         : TRX_ZEV2XML_V_3_0(zev.c_str(), xml.c_str(), "LZK3600");
            ASSERT_EQ(ok, 1) << dialect;
            texts.push_back(ReadFile(xml));
            // Counts regular files only, since the bitmap folder may rightly be there. The one
            // file allowed is the document.
            size_t files = 0;
            for (const auto& e : fs::directory_iterator(dir))
                files += e.is_regular_file() ? 1 : 0;
            EXPECT_EQ(files, 1u) << "a temporary file stayed behind";
            fs::remove_all(dir);
        }
        for (size_t r = 1; r < texts.size(); ++r)
            EXPECT_EQ(texts[0], texts[r]) << dialect << " run " << r;
        // Equal texts prove little if they are all empty or cut short, so the document must also
        // have some length.
        EXPECT_GT(texts[0].size(), 1000u);
    }
    KRFXmlV2Job::FlushSize() = kept;
    KRFXmlFile::WriteBehind() = true;
    CKRFDoc::SetClock(nullptr);
}

// A piece the file's thread cannot write (the disk full, here a file size
// limit) fails the conversion: the file that was there stays as it was and
// nothing of the job is left beside it.
TEST(KRFXmlDialectExports, AWriteThatFailsOnTheFilesThreadFailsTheConversion) {
    const fs::path zev = fs::path(IZAV_TEST_DATA) / "zev" / "v00060301.zev";
    const size_t kept = KRFXmlV2Job::FlushSize();
    KRFXmlV2Job::FlushSize() = 64; // many pieces, each through the file's thread
    const fs::path dir = izav::test::MakeTempDir("krffull");
    const fs::path xml = dir / "ConfigEdit.xml";
    // A file already at the target, with a text no conversion would write, so that any touch of it
    // shows in the comparison below.
    std::ofstream(xml) << "the user's own";
    // What the fixture's bitmaps need, and far less than its document.
    {
        // The limit holds for this block only, so that reading the message and the folder
        // afterwards is not affected by it.
        const izav::test::FileSizeLimit limit(2048);
        EXPECT_EQ(TRX_ZEV2XML_V_2_0(zev.c_str(), xml.c_str(), "LZK1700"), 0);
    }
    // The message belongs to the caller and goes back through TRX_FreeString, so it is compared
    // before it is freed.
    char* message = TRX_GetLastError();
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message, "Error 011: Conversion Failed");
    TRX_FreeString(message);
    EXPECT_EQ(ReadFile(xml), "the user's own");
    std::vector<fs::path> left;
    // Searched with all subfolders, so that a bitmap folder left behind would show up as well,
    // along with anything in it.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"ConfigEdit.xml"});
    KRFXmlV2Job::FlushSize() = kept;
    fs::remove_all(dir);
}

} // namespace
