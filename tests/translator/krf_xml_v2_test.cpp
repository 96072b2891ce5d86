// The V_2_0 XML writers: value helpers, the record pieces of bitmaps,
// strings, actions, items, keys and modules, and whole documents, on record
// models built by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_home.h"
#include "support/translator/xml_text.h"
#include "translator/config/krf_action_list.h"
#include "translator/config/krf_bitmap.h"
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

constexpr uint32_t kGrey = 0x00060001; // LZK1400: grey, screen 219

std::vector<uint8_t> SolidRecord(int width, int height, uint8_t level = 3) {
    return {0,
            8,
            0,
            static_cast<uint8_t>(width),
            0,
            static_cast<uint8_t>(height),
            static_cast<uint8_t>(0x07 | (level << 3)),
            0};
}

// A code the IR library turns into SIF, and one it refuses (a database
// code: no timing words at all).
std::unique_ptr<CKRFActionIRCode> SifCode(const std::string& label = "") {
    return CKRFActionIRCode::Create(std::vector<uint16_t>{0x6001, 0x0073, 2, 0, 5, 0, 12, 0}, label,
                                    false, 0x1A, 0x200, 7, 5);
}
std::unique_ptr<CKRFActionIRCode> DbCode(uint16_t brand, uint16_t codeSet, uint8_t device,
                                         uint8_t function) {
    return CKRFActionIRCode::Create(std::vector<uint16_t>{0, 0, 0, 0}, "", false, brand, codeSet,
                                    function, device);
}

CKRFActionList* NewList() {
    return new CKRFActionList();
}

class KRFXmlV2 : public ::testing::Test {
protected:
    void SetUp() override {
        TranslateApp().SelectModel(kGrey);
        m_dir = izav::test::MakeTempDir("krfxml");
        m_file = KRFXmlFile::Create(m_dir / "fragment.xml");
        ASSERT_TRUE(m_file);
    }
    void TearDown() override {
        m_doc.reset();
        m_file.reset();
        fs::remove_all(m_dir);
    }
    // A job for writing single records into the job's sections.
    KRFXmlV2Job& Begin(int product = 0) {
        m_doc->BeginXmlV2Job(m_dir, product);
        return *m_doc->XmlV2Job();
    }
    std::string Section(KRFXmlV2Job::Section s) {
        return izav::test::SectionLines(m_doc->XmlV2Job()->sections[s].View());
    }

    // A device module with one page, added to the document.
    CKRFModule* AddDevice(const std::string& name, bool templ = false, int chain = 1) {
        auto module = std::make_unique<CKRFModule>();
        module->SetName(name);
        module->SetFlag(CKRFModule::kTemplate, templ);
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
    CKRFButton* AddButton(CKRFFrame* frame, int x, int y, const std::string& label = "") {
        auto* b = new CKRFButton();
        b->SetSize(60, 30);
        b->SetLabel(label);
        frame->AddChild(b, x, y);
        return b;
    }

    fs::path m_dir;
    std::unique_ptr<KRFXmlFile> m_file;
    std::unique_ptr<CKRFDoc> m_doc = std::make_unique<CKRFDoc>();
};

// --- value helpers --------------------------------------------------------

TEST(KRFXmlHelpers, PlainCharsAndMasks) {
    for (int b = 0; b < 256; ++b) {
        const bool plain =
            (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == ' ';
        EXPECT_EQ(CKRFDoc::IsPlainChar(static_cast<unsigned char>(b)), plain) << b;
    }
    EXPECT_EQ(CKRFDoc::MaskName("TV/DVD"), "TVxDVD");
    EXPECT_EQ(CKRFDoc::MaskName("a-->\xE9 1"), "axxxx 1");
}

TEST(KRFXmlHelpers, Forms) {
    EXPECT_EQ(CKRFDoc::FormatPositionV2(10, -3),
              "<Position>\n\t<PosXPosY>10 -3</PosXPosY>\n</Position>\n");
    EXPECT_EQ(CKRFDoc::FormatDimensionV2(160, 100),
              "<Dimension>\n\t<WidthHeight>100 160</WidthHeight>\n</Dimension>\n");
    EXPECT_EQ(CKRFDoc::FormatRgbV2(170, 170, 170), "<RGB>170 170 170</RGB>\n");
    const std::pair<int, int> fonts[] = {{0, 0},  {1, 8},  {2, 10}, {3, 12}, {4, 14},
                                         {5, 16}, {6, 16}, {7, 10}, {-1, 10}};
    for (const auto& [code, size] : fonts)
        EXPECT_EQ(CKRFDoc::FontSizeOf(code), size) << code;
}

// Fifty characters of a literal.
#define KRF_TEST_R50 "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr"

// A format fills the same into a text and into a section, which stores each
// line feed (the format's own and a value's) as CR LF, and a counting
// section counts as many bytes; formats of many pieces and long runs (of
// values and of the format's own text) take the same road as short ones.
TEST(KRFXmlHelpers, FormatsFillTextsAndSectionsAlike) {
    const std::string longRun(300, 'r');
    struct Case {
        std::string text;    // KRFFormatText's answer
        std::string section; // what a section holds after KRFAppend
        uint64_t counted;    // what a counting section counts
    };
    const auto both = [](KRFFormat format, const auto&... values) {
        KRFText section, counting;
        counting.SetCounting(true);
        KRFAppend(section, format, values...);
        KRFAppend(counting, format, values...);
        return Case{KRFFormatText(format, values...), std::string(section.View()),
                    counting.Total()};
    };
    const std::pair<Case, std::string> cases[] = {
        {both("%d|%u|%X|%x", -1, -1, -1, 255), "-1|4294967295|FFFFFFFF|ff"},
        {both("<%s id=\"%d\">\n", "ITEM", 0), "<ITEM id=\"0\">\n"},
        {both("100%%\n"), "100%\n"},
        {both("cut%"), "cut"},
        {both("%d and %d\n", 7), "7 and \n"},
        {both("%s|%s", std::string("a\nb"), ""), "a\nb|"},
        {both("\n%d\n%d\n%d\n%d\n%d\n%d\n%d\n%d\n%d%%", 1, 2, 3, 4, 5, 6, 7, 8, 9),
         "\n1\n2\n3\n4\n5\n6\n7\n8\n9%"},
        {both("%s\n%d", longRun, 2147483647), longRun + "\n2147483647"},
        {both(KRF_TEST_R50 KRF_TEST_R50 KRF_TEST_R50 KRF_TEST_R50 KRF_TEST_R50 "\n" KRF_TEST_R50
                                                                               "<%d>\n",
              12),
         std::string(250, 'r') + "\n" + std::string(50, 'r') + "<12>\n"},
        {both(KRF_TEST_R50 KRF_TEST_R50 KRF_TEST_R50 KRF_TEST_R50 KRF_TEST_R50 KRF_TEST_R50
                  KRF_TEST_R50 KRF_TEST_R50 "\n%x"),
         std::string(400, 'r') + "\n"},
        {both("\t\t\t</ACTION>\n\t\t\t\t<Action/>\n"), "\t\t\t</ACTION>\n\t\t\t\t<Action/>\n"},
    };
    for (const auto& [got, want] : cases) {
        EXPECT_EQ(got.text, want);
        std::string crlf;
        KRFAppendCrLf(crlf, want);
        EXPECT_EQ(got.section, crlf) << want;
        EXPECT_EQ(got.counted, crlf.size()) << want;
    }
    const std::string literal = std::string(260, 'x') + "\n%d\n";
    KRFText section;
    section += "\t\t\t<ACTION>\n100%\n";
    section.Append(literal);
    EXPECT_EQ(section.View(), "\t\t\t<ACTION>\r\n100%\r\n" + std::string(260, 'x') + "\r\n%d\r\n");
}

TEST(KRFXmlHelpers, WriteLineNeedsAFile) {
    CKRFDoc::WriteLine(nullptr, "nothing");
    CKRFDoc::WriteLineF(nullptr, "%d", 1);
}

TEST(KRFXmlHelpers, TopMarginByProduct) {
    CKRFDoc doc;
    const std::pair<int, int> margins[] = {{0, 51}, {1, 51}, {2, 51}, {3, 51}, {4, 31}, {5, 27}};
    for (const auto& [product, margin] : margins) {
        doc.SetProductIndex(product);
        EXPECT_EQ(doc.TopMargin(), margin) << product;
    }
}

// KeyIDs of slots -1..27: family (A01/B01 or other) x product 0, 4, 5.
TEST(KRFXmlHelpers, KeyIdOfFamilyAndProduct) {
    struct Row {
        int slot;
        int a01[3]; // products 0, 4, 5
        int other[3];
    };
    const Row rows[] = {
        {-1, {0, 0, 0}, {0, 0, 0}},       {0, {5, 4, 4}, {5, 4, 4}},
        {1, {6, 5, 5}, {6, 5, 5}},        {2, {17, 17, 17}, {9, 9, 9}},
        {3, {11, 11, 11}, {8, 8, 8}},     {4, {10, 10, 10}, {11, 11, 11}},
        {5, {9, 9, 9}, {10, 10, 10}},     {6, {8, 8, 8}, {17, 17, 17}},
        {7, {22, 22, 20}, {4, 0, 0}},     {8, {24, 24, 24}, {7, 0, 0}},
        {9, {23, 23, 19}, {1, 1, 1}},     {10, {12, 12, 12}, {0, 0, 0}},
        {11, {14, 14, 14}, {0, 0, 0}},    {12, {15, 15, 15}, {0, 0, 0}},
        {13, {13, 13, 13}, {0, 0, 0}},    {14, {0, 0, 0}, {0, 0, 0}},
        {15, {0, 0, 0}, {0, 0, 0}},       {24, {0, 0, 0}, {0, 0, 0}},
        {25, {25, 25, 25}, {25, 25, 25}}, {26, {0, 0, 0}, {0, 0, 0}},
        {1 << 30, {0, 0, 0}, {0, 0, 0}},
    };
    const int products[3] = {0, 4, 5};
    CKRFDoc doc;
    for (const Row& r : rows) {
        for (int p = 0; p < 3; ++p) {
            doc.SetProductIndex(products[p]);
            doc.SetFamilyA01B01(true);
            EXPECT_EQ(doc.KeyIdOf(r.slot), r.a01[p])
                << "A01 slot " << r.slot << " product " << products[p];
            doc.SetFamilyA01B01(false);
            EXPECT_EQ(doc.KeyIdOf(r.slot), r.other[p])
                << "slot " << r.slot << " product " << products[p];
        }
    }
}

// --- strings, actions -----------------------------------------------------

TEST_F(KRFXmlV2, StringValuesAreEscaped) {
    struct Case {
        std::string text, value;
    };
    const Case cases[] = {{"TV-1", "TV\\x2d1"},
                          {"\xE9", "\\xe9"},
                          {"", ""},
                          {"A b 9", "A b 9"},
                          {"<&>\"", "\\x3c\\x26\\x3e\\x22"}};
    for (const Case& c : cases) {
        Begin();
        const int64_t id = m_doc->WriteStringV2(m_file.get(), c.text);
        EXPECT_EQ(id, 1);
        EXPECT_EQ(Section(KRFXmlV2Job::kStrings),
                  "\t\t\t<STRING id=\"1\">\n\t\t\t\t<ReadOnly>false</ReadOnly>\n\t\t\t\t<Value>" +
                      c.value + "</Value>\n\t\t\t</STRING>\n")
            << c.text;
    }
    EXPECT_EQ(m_doc->WriteStringV2(nullptr, "x"), -1);
}

TEST_F(KRFXmlV2, DelaysAreCutInto32SecondPieces) {
    struct Case {
        uint32_t delay;
        std::vector<int> pieces;
    };
    std::vector<int> hour(112, 32000);
    hour.push_back(16000);
    const Case cases[] = {{70000, {32000, 32000, 6000}},
                          {64000, {32000, 32000}},
                          {0, {}},
                          {500, {500}},
                          {0xFFFFFFFF, hour}};
    for (const Case& c : cases) {
        Begin();
        CKRFActionList* list = NewList();
        list->AddUse();
        list->Add(std::make_unique<CKRFActionDelay>(c.delay));
        m_doc->WriteActionListV2(m_file.get(), list, false);
        const std::string actions = Section(KRFXmlV2Job::kActions);
        const std::string lists = Section(KRFXmlV2Job::kActionLists);
        std::regex element(
            "\t\t\t<ACTION id=\"(\\d+)\">\n\t\t\t\t<Delay>(\\d+)</Delay>\n\t\t\t</ACTION>\n");
        std::vector<int> pieces;
        std::string refs;
        for (auto it = std::sregex_iterator(actions.begin(), actions.end(), element);
             it != std::sregex_iterator(); ++it) {
            pieces.push_back(std::stoi((*it)[2]));
            refs += "\t\t\t\t<Action id=\"" + (*it)[1].str() + "\"/>\n";
        }
        EXPECT_EQ(pieces, c.pieces) << c.delay;
        EXPECT_EQ(lists, "\t\t\t<ACTIONLIST id=\"" + std::to_string(list->Id()) + "\">" + refs +
                             "\t\t\t</ACTIONLIST>")
            << c.delay;
        // Each piece has its own id.
        EXPECT_EQ(Count(actions, "<ACTION id="), c.pieces.size());
        list->Release();
        m_doc->EndXmlV2Job();
    }
}

TEST_F(KRFXmlV2, BeepOfNoDurationLastsATenth) {
    Begin();
    CKRFActionList* list = NewList();
    list->AddUse();
    list->Add(std::make_unique<CKRFActionBeep>(1000, 0, 100));
    list->Add(std::make_unique<CKRFActionBeep>(2000, 500, 7));
    m_doc->WriteActionListV2(m_file.get(), list, false);
    const std::string actions = Section(KRFXmlV2Job::kActions);
    EXPECT_NE(actions.find(
                  "\t\t\t<ACTION id=\"2\">\n\t\t\t\t<Beep>\t\t\t\t\t<DurationFrequencyVolume>100 "
                  "1000 100</DurationFrequencyVolume>\n\t\t\t\t</Beep>\n\t\t\t</ACTION>\n"),
              std::string::npos)
        << actions;
    EXPECT_NE(actions.find("<DurationFrequencyVolume>500 2000 7</"), std::string::npos);
    list->Release();
}

TEST_F(KRFXmlV2, BasicIRCodeCarriesTheSifBytes) {
    Begin();
    auto code = SifCode("Power");
    std::vector<uint8_t> sif;
    uint16_t length = 0;
    ASSERT_TRUE(code->ToSIF(sif, length));
    std::string bytes = std::to_string(length);
    for (int i = 0; i < length; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %x", sif[static_cast<size_t>(i)]);
        bytes += hex;
    }
    const std::string description = code->Text(1);
    ASSERT_FALSE(description.empty());
    CKRFActionList* list = NewList();
    list->AddUse();
    list->Add(std::move(code));
    m_doc->WriteActionListV2(m_file.get(), list, false);
    const std::string actions = Section(KRFXmlV2Job::kActions);
    EXPECT_NE(actions.find(
                  "\t\t\t\t<IRCODE>\t\t\t\t<BASICIRCODE>\t\t\t\t\t<Name id=\"3\"/>\n\t\t\t\t\t"
                  "<Duration>\n\t\t\t\t\t\t<WhilePressed/>\t\t\t\t\t</Duration>\n\t\t\t\t\t<Code>" +
                  bytes + "</Code>\n\t\t\t\t</BASICIRCODE>\t\t\t\t</IRCODE>\t\t\t</ACTION>\n"),
              std::string::npos)
        << actions;
    EXPECT_NE(Section(KRFXmlV2Job::kStrings)
                  .find("<Value>" + CKRFDoc::MaskName(description) + "</Value>"),
              std::string::npos);
    list->Release();
}

// The same IR code in two lists is two ACTION elements; the second has a
// fresh id.
TEST_F(KRFXmlV2, SharedIRCodeGetsAFreshIdTheSecondTime) {
    Begin();
    CKRFActionIRCode* code = SifCode().release();
    CKRFActionList* a = NewList();
    CKRFActionList* b = NewList();
    a->AddUse();
    b->AddUse();
    a->Add(static_cast<CKRFAction*>(code));
    b->Add(static_cast<CKRFAction*>(code));
    m_doc->WriteActionListV2(m_file.get(), a, false);
    m_doc->WriteActionListV2(m_file.get(), b, false);
    const std::string actions = Section(KRFXmlV2Job::kActions);
    EXPECT_EQ(Count(actions, "<IRCODE>"), 2u);
    const uint32_t first = code->Id();
    EXPECT_EQ(Count(actions, "<ACTION id=\"" + std::to_string(first) + "\">"), 1u);
    const std::string lists = Section(KRFXmlV2Job::kActionLists);
    EXPECT_EQ(Count(lists, "<Action id=\"" + std::to_string(first) + "\"/>"), 1u);
    EXPECT_EQ(Count(lists, "<Action id="), 2u);
    a->Release();
    b->Release();
}

// A list is one record for each module identity and mode it is written
// with: met again with the same, it is referred to; with another, it gets a
// record under a fresh id. That holds for the identities past the numbers
// the writer keeps on the list too.
TEST_F(KRFXmlV2, AListIsOneRecordForEachIdentityAndMode) {
    for (const bool manyIdentities : {false, true}) {
        KRFXmlV2Job& job = Begin();
        if (manyIdentities) {
            // Every number taken by identities met before.
            CKRFActionList* other = NewList();
            other->AddUse();
            for (uint32_t i = 0; i < UINT16_MAX; ++i) {
                job.identity = KRFModuleIdentity{9, static_cast<uint16_t>(i), 9};
                m_doc->WriteActionListV2(m_file.get(), other, false);
            }
            other->Release();
        }
        CKRFActionList* list = NewList();
        list->AddUse();
        list->Add(std::make_unique<CKRFActionDelay>(10));
        const KRFModuleIdentity a{5, 0x200, 0x1A}, b{5, 0x200, 0x1B};
        struct Step {
            KRFModuleIdentity identity;
            bool force;
            int record; // which record it is (the first, second, ... made)
        };
        const Step steps[] = {{a, false, 0}, {a, false, 0}, {b, false, 1}, {a, true, 2},
                              {b, false, 1}, {a, true, 2},  {a, false, 0}};
        std::vector<uint32_t> records;
        for (const Step& step : steps) {
            job.identity = step.identity;
            const uint32_t id = m_doc->WriteActionListV2(m_file.get(), list, step.force);
            if (static_cast<size_t>(step.record) == records.size())
                records.push_back(id);
            ASSERT_LT(static_cast<size_t>(step.record), records.size());
            EXPECT_EQ(id, records[static_cast<size_t>(step.record)]) << manyIdentities;
        }
        EXPECT_EQ(std::set<uint32_t>(records.begin(), records.end()).size(), 3u);
        const std::string lists = Section(KRFXmlV2Job::kActionLists);
        for (const uint32_t id : records)
            EXPECT_EQ(Count(lists, "<ACTIONLIST id=\"" + std::to_string(id) + "\">"), 1u) << id;
        list->Release();
        m_doc->EndXmlV2Job();
    }
}

// A database code is the device's own (DBCODE) unless the list is a
// module's or its identity differs; a SPECIFICDBCODE's extended data has
// the ACTION's id.
TEST_F(KRFXmlV2, DatabaseCodeFormByForceFlagAndIdentity) {
    struct Case {
        bool force;
        uint16_t brand;
        const char* form;
    };
    const Case cases[] = {
        {false, 0x1A, "DBCODE"}, {true, 0x1A, "SPECIFICDBCODE"}, {false, 0x1B, "SPECIFICDBCODE"}};
    for (const Case& c : cases) {
        KRFXmlV2Job& job = Begin();
        job.identity = KRFModuleIdentity{5, 0x200, 0x1A};
        CKRFActionList* list = NewList();
        list->AddUse();
        list->Add(DbCode(c.brand, 0x200, 5, 0x2F));
        m_doc->WriteActionListV2(m_file.get(), list, c.force);
        const std::string actions = Section(KRFXmlV2Job::kActions);
        const std::string ext = Section(KRFXmlV2Job::kModuleExtDatas);
        const std::string id = std::to_string(list->At(0)->Id());
        if (std::string(c.form) == "DBCODE") {
            EXPECT_EQ(actions,
                      "\t\t\t<ACTION id=\"" + id +
                          "\">\n\t\t\t\t<IRCODE>\t\t\t\t<DBCODE>\t\t\t\t\t<Duration>\n\t\t\t\t\t\t"
                          "<WhilePressed/>\t\t\t\t\t</Duration>\n\t\t\t\t</DBCODE>\t\t\t\t</"
                          "IRCODE>\t\t\t</ACTION>\n");
            EXPECT_EQ(ext, "");
        } else {
            EXPECT_EQ(
                actions,
                "\t\t\t<ACTION id=\"" + id +
                    "\">\n\t\t\t\t<IRCODE>\t\t\t\t<SPECIFICDBCODE>\t\t\t\t\t<UDP_FunctionID>2F</"
                    "UDP_FunctionID>\n\t\t\t\t<ModuleExtData id=\"" +
                    id +
                    "\"/>\n\t\t\t\t\t<Duration>\n\t\t\t\t\t\t<WhilePressed/>\t\t\t\t\t</"
                    "Duration>\n\t\t\t\t</SPECIFICDBCODE>\t\t\t\t</IRCODE>\t\t\t</ACTION>\n");
            char brand[8];
            std::snprintf(brand, sizeof brand, "%X", c.brand);
            EXPECT_EQ(ext, "\t\t\t<MODULEEXTDATA id=\"" + id +
                               "\">\n\t\t\t\t<UDP_TRXDeviceID>5</UDP_TRXDeviceID>\n\t\t\t\t<UDP_"
                               "TRXCodeSetID>200</UDP_TRXCodeSetID>\n\t\t\t\t<UDP_TRXBrandID>" +
                               brand + "</UDP_TRXBrandID>\n\t\t\t</MODULEEXTDATA>");
        }
        list->Release();
        m_doc->EndXmlV2Job();
    }
}

// Jumps: a page of the document gets a JUMPALIAS; special targets and pages
// outside the document get nothing, not even a reference.
TEST_F(KRFXmlV2, JumpsToPagesOnly) {
    CKRFModule* tv = AddDevice("TV");
    CKRFPanel* main = AddPage(tv, "Main");
    auto* stray = new CKRFPanel();
    stray->AddUse();
    Begin();
    CKRFActionList* list = NewList();
    list->AddUse();
    for (auto kind : {KRFJumpTarget::kNextPage, KRFJumpTarget::kPreviousPage,
                      KRFJumpTarget::kGoForward, KRFJumpTarget::kGoBack, KRFJumpTarget::kNoTarget})
        list->Add(std::make_unique<CKRFActionJump>(KRFJumpTarget::Special(kind)));
    list->Add(std::make_unique<CKRFActionJump>(KRFJumpTarget::Page(stray)));
    list->Add(std::make_unique<CKRFActionJump>(KRFJumpTarget::Page(main)));
    list->SetJumpTarget(KRFJumpTarget::Page(main));
    m_doc->WriteActionListV2(m_file.get(), list, false);
    const std::string module = std::to_string(tv->Id()), page = std::to_string(main->Id());
    const std::string jump = "\t\t\t<JUMPALIAS>\t\t\t\t<ModuleRef id=\"" + module +
                             "\"/>\n\t\t\t\t<PageRef id=\"" + page +
                             "\"/>\n\t\t\t</JUMPALIAS>\t\t\t</ACTION>";
    const std::string actions = Section(KRFXmlV2Job::kActions);
    EXPECT_EQ(Count(actions, "<ACTION id="), 2u) << actions;
    EXPECT_EQ(Count(actions, jump), 2u) << actions;
    EXPECT_EQ(Count(Section(KRFXmlV2Job::kActionLists), "<Action id="), 2u);
    list->Release();
    stray->Release();
}

TEST_F(KRFXmlV2, KeyAliasNamesTheKeyId) {
    CKRFModule* tv = AddDevice("TV");
    CKRFModule outside;
    Begin(0);
    CKRFActionList* list = NewList();
    list->AddUse();
    list->Add(std::make_unique<CKRFActionAlias>(tv, 3));  // KeyID 8
    list->Add(std::make_unique<CKRFActionAlias>(tv, 12)); // KeyID 0
    list->Add(std::make_unique<CKRFActionAlias>(&outside, 3));
    m_doc->WriteActionListV2(m_file.get(), list, false);
    const std::string actions = Section(KRFXmlV2Job::kActions);
    const std::string id0 = std::to_string(list->At(0)->Id()),
                      id1 = std::to_string(list->At(1)->Id());
    EXPECT_EQ(actions, "\t\t\t<ACTION id=\"" + id0 +
                           "\">\n\t\t\t\t<KEYALIAS>\t\t\t\t\t<ModuleRef id=\"" +
                           std::to_string(tv->Id()) +
                           "\"/>\t\t\t\t\t<KeyRef id=\"8\"/>\t\t\t\t</KEYALIAS>\t\t\t</ACTION>\n"
                           "\t\t\t<ACTION id=\"" +
                           id1 + "\">\n\t\t\t</ACTION>\n");
    EXPECT_EQ(Count(Section(KRFXmlV2Job::kActionLists), "<Action id="), 2u);
    list->Release();
}

// --- items ----------------------------------------------------------------

TEST_F(KRFXmlV2, FramedButtonPositionsAddTheTopMargin) {
    struct Case {
        int product;
        const char* at;
    };
    for (const Case c : {Case{0, "110 121"}, Case{4, "110 101"}, Case{5, "110 97"}}) {
        m_doc = std::make_unique<CKRFDoc>();
        CKRFModule* tv = AddDevice("TV");
        CKRFPanel* page = AddPage(tv, "Main");
        auto* frame = new CKRFFrame();
        frame->SetSize(200, 100);
        page->AddChild(frame, 100, 50);
        CKRFButton* b = AddButton(frame, 10, 20);
        Begin(c.product);
        m_doc->WritePageV2(m_file.get(), page, tv);
        const std::string items = Section(KRFXmlV2Job::kItems);
        EXPECT_NE(items.find("<PosXPosY>" + std::string(c.at) + "</PosXPosY>"), std::string::npos)
            << c.product << items;
        // The panel comes first; the page lists the frame, then its button.
        EXPECT_LT(items.find("<PANEL>"), items.find("<BUTTON>"));
        EXPECT_NE(Section(KRFXmlV2Job::kPages)
                      .find("\t\t\t\t<Item id=\"" + std::to_string(frame->Id()) +
                            "\"/>\n\t\t\t\t<Item id=\"" + std::to_string(b->Id()) + "\"/>\n"),
                  std::string::npos);
        m_doc->EndXmlV2Job();
    }
}

TEST_F(KRFXmlV2, ButtonPieces) {
    CKRFModule* tv = AddDevice("TV");
    CKRFPanel* page = AddPage(tv, "Main");
    CKRFButton* b = AddButton(page, 4, 5, "On");
    b->SetColour(1, 0, 3, 2); // text grey 2
    b->SetColour(1, 0, 0, 0);
    b->SetColour(1, 1, 3, 3);
    b->SetColour(1, 1, 0, 1);
    b->SetFontSizeCode(2);
    CKRFActionList* list = NewList();
    list->Add(std::make_unique<CKRFActionBeep>(1000, 100, 100));
    b->SetActionList(list);
    CKRFButton* bare = AddButton(page, 100, 5);
    bare->SetFontSizeCode(0);
    bare->SetActionList(NewList()); // not in use
    Begin();
    m_doc->WritePageV2(m_file.get(), page, tv);
    const std::string items = Section(KRFXmlV2Job::kItems);
    const std::string expected =
        "\t\t\t<ITEM id=\"" + std::to_string(b->Id()) +
        "\"><BUTTON>\n<Position>\n\t<PosXPosY>4 "
        "56</PosXPosY>\n</Position>\n<Dimension>\n\t<WidthHeight>60 "
        "30</WidthHeight>\n</Dimension>\n<TextColor>\n<RGB>170 170 "
        "170</RGB>\n</TextColor>\n<BGColor>\n<RGB>0 0 "
        "0</RGB>\n</BGColor>\n<TextColorPressed>\n<RGB>255 255 "
        "255</RGB>\n</TextColorPressed>\n<BGColorPressed>\n"
        "<RGB>85 85 85</RGB>\n</BGColorPressed>\n\t\t\t\t<Font>\t\t\t\t\t<NameSize>STANDARD "
        "10</NameSize>\n\t\t\t\t"
        "</Font>\t\t\t\t<Label id=\"1\"/>\n\t\t\t\t<ActionList id=\"" +
        std::to_string(list->Id()) +
        "\"/>\n</BUTTON>\n<ReadOnly>false</ReadOnly><Hidden>false</"
        "Hidden><TextAlignment><HorizontalVerticalAlignment>"
        "CENTER CENTER</HorizontalVerticalAlignment></TextAlignment>\n\t\t\t</ITEM>";
    EXPECT_EQ(items.substr(0, expected.size()), expected) << items;
    const std::string second = items.substr(expected.size());
    EXPECT_NE(second.find("<NameSize>NONE 0</NameSize>"), std::string::npos);
    EXPECT_EQ(second.find("<Label"), std::string::npos);
    EXPECT_EQ(second.find("<ActionList"), std::string::npos);
    EXPECT_EQ(Count(Section(KRFXmlV2Job::kStrings), "<STRING"), 2u); // the label and the page name
}

// The reader places an item once: a button placed twice is two items.
TEST_F(KRFXmlV2, ButtonPlacedTwiceIsTwoItems) {
    CKRFModule* tv = AddDevice("TV");
    CKRFPanel* one = AddPage(tv, "One");
    CKRFPanel* two = AddPage(tv, "Two");
    CKRFButton* b = AddButton(one, 0, 0, "Shared");
    two->AddChild(b, 10, 10);
    CKRFActionList* list = NewList();
    list->Add(std::make_unique<CKRFActionDelay>(100));
    b->SetActionList(list);
    Begin();
    m_doc->WritePageV2(m_file.get(), one, tv);
    m_doc->WritePageV2(m_file.get(), two, tv);
    const std::string items = Section(KRFXmlV2Job::kItems);
    std::regex item("<ITEM id=\"(\\d+)\">");
    std::vector<std::string> ids;
    for (auto it = std::sregex_iterator(items.begin(), items.end(), item);
         it != std::sregex_iterator(); ++it)
        ids.push_back((*it)[1]);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], std::to_string(b->Id()));
    EXPECT_NE(ids[0], ids[1]);
    const std::string pages = Section(KRFXmlV2Job::kPages);
    EXPECT_NE(pages.find("<Item id=\"" + ids[1] + "\"/>"), std::string::npos);
    // The shared list is one record that both items name.
    EXPECT_EQ(Count(Section(KRFXmlV2Job::kActionLists), "<ACTIONLIST"), 1u);
    EXPECT_EQ(Count(items, "<ActionList id=\"" + std::to_string(list->Id()) + "\"/>"), 2u);
}

TEST_F(KRFXmlV2, ButtonAliasToAButtonOnNoPageIsLeftOut) {
    CKRFModule* tv = AddDevice("TV");
    CKRFPanel* page = AddPage(tv, "Main");
    CKRFButton* target = AddButton(page, 0, 0);
    auto* unplaced = new CKRFButton();
    unplaced->AddUse();
    Begin();
    CKRFActionList* list = NewList();
    list->AddUse();
    list->Add(std::make_unique<CKRFActionAlias>(unplaced));
    list->Add(std::make_unique<CKRFActionAlias>(target));
    m_doc->WriteActionListV2(m_file.get(), list, false);
    const std::string actions = Section(KRFXmlV2Job::kActions);
    EXPECT_EQ(actions, "\t\t\t<ACTION id=\"" + std::to_string(list->At(1)->Id()) +
                           "\">\n\t\t\t\t<BUTTONALIAS>\t\t\t\t<ModuleRef id=\"" +
                           std::to_string(tv->Id()) + "\"/>\n\t\t\t\t<ButtonRef id=\"" +
                           std::to_string(target->Id()) +
                           "\"/>\n\t\t\t\t</BUTTONALIAS>\t\t\t</ACTION>\n");
    EXPECT_EQ(Count(Section(KRFXmlV2Job::kActionLists), "<Action id="), 1u);
    list->Release();
    unplaced->Release();
}

TEST_F(KRFXmlV2, StatusFieldAndPanelPaths) {
    CKRFModule* tv = AddDevice("TV");
    CKRFPanel* page = AddPage(tv, "Main");
    CKRFButton* field = AddButton(page, 0, 0, "T");
    field->SetStatusFieldProperties(3, 0x100, 0);
    CKRFButton* firm = AddButton(page, 0, 40);
    firm->SetStatusFieldProperties(0, 0x416, 2);
    firm->SetActionList(NewList());
    auto* frame = new CKRFFrame();
    frame->SetGid(0x420);
    frame->SetFrameText("Box");
    page->AddChild(frame, 0, 80);
    Begin();
    m_doc->WritePageV2(m_file.get(), page, tv);
    const std::string items = Section(KRFXmlV2Job::kItems);
    EXPECT_NE(items.find("\">\n<STATUSFIELD>\n"), std::string::npos);
    EXPECT_NE(items.find("\t\t\t\t<GID>100</GID>\n</STATUSFIELD>\n"), std::string::npos);
    EXPECT_NE(items.find("\t\t\t\t<GID>416</GID>\n</BUTTON>\n"), std::string::npos);
    EXPECT_NE(items.find("\t\t\t\t<GID>420</GID>\n</PANEL>\n"), std::string::npos);
    EXPECT_EQ(items.find("<ActionList"), std::string::npos);
}

// --- whole documents ------------------------------------------------------

class KRFXmlV2Document : public KRFXmlV2 {
protected:
    std::string Write(int product = 0) {
        const fs::path xml = m_dir / "ConfigEdit.xml";
        EXPECT_TRUE(m_doc->WriteXmlV2(xml, product));
        return ReadFile(xml);
    }
};

TEST_F(KRFXmlV2Document, NoModules) {
    std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!--written by ZEVTranslate "
        "--><ConfigurationFile "
        "Mode=\"STANDARD\">"
        "\t\t<Bitmaps>\t\t</Bitmaps>\n\n"
        "\t\t<ModuleExtDatas>\t\t\t<MODULEEXTDATA "
        "id=\"1\">\n\t\t\t</MODULEEXTDATA>\n\t\t</ModuleExtDatas>\n\n"
        "\t\t<Actions>\t\t</Actions>\n\n"
        "\t\t<ActionLists>\t\t</ActionLists>\n\n"
        "\t\t<Strings>\t\t\t<STRING "
        "id=\"3\">\n\t\t\t\t<ReadOnly>false</ReadOnly>\n\t\t\t\t<Value>System</"
        "Value>\n\t\t\t</STRING>\n\t\t</Strings>\n\n"
        "\t\t<Items>\t\t</Items>\n\n"
        "\t\t<Keys>\t\t\t<KEY "
        "id=\"2\">\n<HARDKEY>\n\t\t\t\t<GID>401</GID></HARDKEY>\n\t\t\t\t<KeyID>25</"
        "KeyID>\n\t\t\t\t<ReadOnly>false</ReadOnly>\n\t\t\t</KEY>\n\t\t</Keys>\n\n"
        "\t\t<Pages>\t\t</Pages>\n\n"
        "\t\t<Modules>\t\t\t<MODULE id=\"4\">\n<Position>\n\t<PosXPosY>0 0</PosXPosY>\n</"
        "Position>\n<Dimension>\n\t<WidthHeight>100 160</WidthHeight>\n</"
        "Dimension>\n\t\t\t\t<ReadOnly>false</ReadOnly>\n\t\t\t\t<Name id=\"3\"/>\n\t\t\t\t<Key "
        "id=\"2\"/>\n\t\t\t\t<ModuleExtData id=\"1\"/>\n\t\t\t</MODULE>\n\t\t</Modules>\n\n"
        "\t\t<Roots>\t\t\t<ROOT>\t\t\t\t<OEMID>DIRERUV</OEMID>\t\t\t\t<ProductID>LZK1700</"
        "ProductID>\t\t\t\t<UserCF>\t\t\t\t\t<SETTINGS>\t\t\t\t\t\t<CFReadOnly>false</"
        "CFReadOnly>\t\t\t\t\t\t<CFModified>false</CFModified>\t\t\t\t\t</"
        "SETTINGS>\t\t\t\t\t<SystemModule "
        "id=\"4\"/>\t\t\t\t</UserCF>\t\t\t</ROOT>\t\t</Roots></ConfigurationFile>";
    std::string crlf;
    for (char c : expected) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    EXPECT_EQ(Write(0), crlf);
    EXPECT_TRUE(fs::is_directory(m_dir / "Bitmaps"));
    EXPECT_EQ(Count(Write(4), "<OEMID>BELMOR</OEMID>\t\t\t\t<ProductID>VB370</ProductID>"), 1u);
    EXPECT_EQ(Count(Write(2), "<OEMID></OEMID>\t\t\t\t<ProductID></ProductID>"), 1u);
}

// With the flag set and a first home page named exactly "home", an empty
// Home module stands for the home module, and System owns that page and
// the home keys under their first ids.
TEST_F(KRFXmlV2Document, HomePageRule) {
    for (const char* name : {"home", "Home"}) {
        m_doc = std::make_unique<CKRFDoc>();
        m_doc->SetHeaderFlags(false, false, true);
        CKRFModule* home = AddDevice("Start", false, 0);
        CKRFPanel* homePage = AddPage(home, name);
        AddButton(homePage, 0, 0, "Go");
        AddPage(home, "Other");
        CKRFActionList* vol = NewList();
        vol->Add(std::make_unique<CKRFActionDelay>(100));
        home->SetKeyActionList(3, vol); // KeyID 8
        CKRFModule* tv = AddDevice("TV");
        CKRFActionList* jump = NewList();
        jump->Add(std::make_unique<CKRFActionJump>(KRFJumpTarget::Page(homePage)));
        tv->SetActionList(jump);
        const std::string xml = Write();
        const bool rule = std::string(name) == "home";
        const std::string homeName = "<Value>Home</Value>", startName = "<Value>Start</Value>";
        EXPECT_EQ(Count(xml, homeName), 1u) << name; // the new module's or the page's name
        EXPECT_EQ(Count(xml, startName), rule ? 0u : 1u) << name;
        EXPECT_EQ(Count(xml, "<Value>Other</Value>"), rule ? 0u : 1u) << name;
        EXPECT_EQ(Count(xml, "<Value>Go</Value>"), 1u) << name;
        // The Vol+ key: once under System with the rule, on both without.
        EXPECT_EQ(Count(xml, "<KeyID>8</KeyID>"), rule ? 1u : 2u) << name;
        // The jump to the home page names the module that is written with it.
        std::smatch m;
        ASSERT_TRUE(std::regex_search(
            xml, m, std::regex("<ModuleRef id=\"(\\d+)\"/>\r\n\t\t\t\t<PageRef")));
        std::smatch system;
        ASSERT_TRUE(std::regex_search(xml, system, std::regex("<SystemModule id=\"(\\d+)\"/>")));
        if (rule)
            EXPECT_EQ(m[1], system[1]);
        else
            EXPECT_EQ(m[1].str(), std::to_string(home->Id()));
        // The page is the home module's again afterwards.
        EXPECT_EQ(homePage->Module(), home);
    }
}

TEST_F(KRFXmlV2Document, AllTemplateDevicesLeaveTheDeviceToTheSystemList) {
    CKRFModule* t1 = AddDevice("T1", true);
    AddDevice("T2", true);
    CKRFModule* sys = AddDevice("Setup", false, 2);
    const std::string xml = Write();
    EXPECT_NE(xml.find("<Device id=\"" + std::to_string(sys->Id()) + "\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<TemplateModule id=\"" + std::to_string(t1->Id()) + "\"/>"),
              std::string::npos);
    EXPECT_EQ(xml.find("<Home id="), std::string::npos);
    EXPECT_EQ(Count(xml, "<MODULE id="), 4u); // two templates, Setup, System
}

TEST_F(KRFXmlV2Document, EqualBitmapsAreWrittenOnce) {
    CKRFModule* tv = AddDevice("TV");
    CKRFPanel* page = AddPage(tv, "Main");
    CKRFButton* a = AddButton(page, 0, 0);
    CKRFButton* b = AddButton(page, 100, 0);
    a->SetBitmap(1, 0, new CKRFBitmap(SolidRecord(20, 10, 2)));
    b->SetBitmap(1, 0, new CKRFBitmap(SolidRecord(20, 10, 2)));
    b->SetBitmap(1, 1, new CKRFBitmap(SolidRecord(20, 10, 1)));
    const std::string xml = Write();
    EXPECT_EQ(Count(xml, "<BITMAP id="), 2u);
    const uint32_t kept = a->Bitmap(1, 0)->Id();
    EXPECT_EQ(Count(xml, "<BitmapNormal id=\"" + std::to_string(kept) + "\"/>"), 2u);
    EXPECT_NE(
        xml.find("<FileName>.\\Bitmaps\\bitmap_id" + std::to_string(kept) + ".bmp</FileName>"),
        std::string::npos);
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(m_dir / "Bitmaps")) {
        EXPECT_EQ(entry.path().extension(), ".bmp");
        ++files;
    }
    EXPECT_EQ(files, 2u);
    EXPECT_TRUE(fs::exists(m_dir / "Bitmaps" / ("bitmap_id" + std::to_string(kept) + ".bmp")));
}

// A bitmap that can't be rendered has no record and no file, and the items
// that show it name none; the records are numbered while the files are
// still being made, so the two passes must agree on it.
TEST_F(KRFXmlV2Document, ABitmapThatDoesNotRenderIsLeftOutOfRecordsAndItems) {
    CKRFModule* tv = AddDevice("TV");
    CKRFPanel* page = AddPage(tv, "Main");
    std::vector<CKRFButton*> buttons;
    // Enough bitmaps for the files to be made by helpers.
    for (int i = 0; i < 40; ++i) {
        CKRFButton* b = AddButton(page, i % 8 * 20, i / 8 * 20);
        b->SetBitmap(1, 0,
                     new CKRFBitmap(i % 10 == 3 ? std::vector<uint8_t>{0, 8, 0}
                                                : SolidRecord(20, 10 + i, 2)));
        buttons.push_back(b);
    }
    const std::string xml = Write();
    EXPECT_EQ(Count(xml, "<BITMAP id="), 36u);
    EXPECT_EQ(Count(xml, "<BitmapNormal id="), 36u);
    for (CKRFButton* b : buttons) {
        const std::string id = std::to_string(b->Bitmap(1, 0)->Id());
        const bool renders = b->Bitmap(1, 0)->IsValid();
        EXPECT_EQ(xml.find("<BITMAP id=\"" + id + "\">") != std::string::npos, renders) << id;
        EXPECT_EQ(xml.find("<BitmapNormal id=\"" + id + "\"/>") != std::string::npos, renders);
        EXPECT_EQ(fs::exists(m_dir / "Bitmaps" / ("bitmap_id" + id + ".bmp")), renders);
    }
}

TEST_F(KRFXmlV2Document, ModuleExtendedDataAndKeys) {
    m_doc->SetRfChannel(1);
    CKRFModule* tv = AddDevice("TV");
    tv->SetRfExtender(3);
    CKRFActionList* own = NewList();
    own->Add(std::make_unique<CKRFActionDelay>(10));
    own->Add(DbCode(0x1A, 0x200, 5, 9));
    tv->SetActionList(own);
    CKRFActionList* power = NewList();
    power->Add(DbCode(0x1A, 0x200, 5, 0x11));
    tv->SetKeyActionList(0, power); // firm key 5
    tv->SetKeyLabel(0, "Pwr");
    tv->SetKeyLabel(12, "none"); // KeyID 0: no KEY
    const std::string xml = Write();
    EXPECT_NE(xml.find("<UDP_TRXDeviceID>5</UDP_TRXDeviceID>\r\n\t\t\t\t<UDP_TRXCodeSetID>200</"
                       "UDP_TRXCodeSetID>\r\n\t\t\t\t<UDP_TRXBrandID>1A</"
                       "UDP_TRXBrandID>\r\n\t\t\t\t<ExtenderID>2</"
                       "ExtenderID>\r\n\t\t\t\t<ChannelID>0</ChannelID>"),
              std::string::npos);
    // The key's code is the device's own; the module's list names it in full.
    EXPECT_EQ(Count(xml, "<DBCODE>"), 1u);
    EXPECT_EQ(Count(xml, "<SPECIFICDBCODE>"), 1u);
    EXPECT_NE(xml.find("<FIRMKEY>\r\n\t\t\t\t<Label id=\""), std::string::npos);
    EXPECT_NE(
        xml.find(
            "<KeyID>5</KeyID>\r\n\t\t\t\t<ReadOnly>false</ReadOnly>\r\n\t\t\t\t<UDP_FunctionID>11</"
            "UDP_FunctionID>"),
        std::string::npos);
    EXPECT_EQ(Count(xml, "<KeyID>0</KeyID>"), 0u);
    EXPECT_NE(xml.find("<ActionList id =\""), std::string::npos);
}

// A module takes its first page's id right after its extended data's, before
// the page's items and strings draw theirs: device 1, extended data 2, page
// 3, the label 4, the button 5, the page name 6, the extra key 7, the module
// name 8.
TEST_F(KRFXmlV2Document, FirstPageIdComesBeforeItsItems) {
    CKRFModule* tv = AddDevice("TV");
    AddButton(AddPage(tv, "Main"), 10, 20, "A");
    const std::string xml = Write();
    for (const char* piece : {"\t\t\t<MODULEEXTDATA id=\"2\">", "\t\t\t<PAGE id=\"3\">\r\n",
                              "<STRING id=\"4\">\r\n"
                              "\t\t\t\t<ReadOnly>false</ReadOnly>\r\n\t\t\t\t<Value>A</Value>",
                              "\t\t\t<ITEM id=\"5\"><BUTTON>",
                              "<STRING id=\"6\">\r\n\t\t\t\t<ReadOnly>false</"
                              "ReadOnly>\r\n\t\t\t\t<Value>Main</Value>",
                              "\t\t\t<KEY id=\"7\">", "\t\t\t<MODULE id=\"1\">",
                              "\t\t\t\t<Name id=\"8\"/>\r\n\t\t\t\t<FirstPage id=\"3\"/>\r\n",
                              "\t\t\t\t<Item id=\"5\"/>\r\n"})
        EXPECT_EQ(Count(xml, piece), 1u) << piece << "\n" << xml;
}

TEST_F(KRFXmlV2Document, ProgressReachesTheEnd) {
    AddDevice("TV");
    Write();
    // The job ends at 100 before the export resets it.
    EXPECT_EQ(TranslateApp().GetProgress(), 100);
}

// --- failures -------------------------------------------------------------

struct FailureCase {
    const char* name;
    void (*prepare)(const fs::path& dir, uint32_t bitmapId);
};

TEST_F(KRFXmlV2Document, WriteFailuresLeaveNothingOfTheJob) {
    const FailureCase cases[] = {
        {"Bitmaps is a file",
         [](const fs::path& dir, uint32_t) { std::ofstream(dir / "Bitmaps") << "x"; }},
        {"a bmp name is a folder",
         [](const fs::path& dir, uint32_t id) {
             fs::create_directories(dir / "Bitmaps" / ("bitmap_id" + std::to_string(id) + ".bmp") /
                                    "x");
         }},
        {"no folder", [](const fs::path& dir, uint32_t) { fs::remove_all(dir); }},
        {"Bitmaps links elsewhere",
         [](const fs::path& dir, uint32_t) {
             fs::create_directories(dir / "elsewhere");
             fs::create_directory_symlink(dir / "elsewhere", dir / "Bitmaps");
         }},
    };
    for (const FailureCase& c : cases) {
        m_doc = std::make_unique<CKRFDoc>();
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        CKRFModule* tv = AddDevice("TV");
        CKRFPanel* page = AddPage(tv, "Main");
        CKRFButton* a = AddButton(page, 0, 0);
        a->SetBitmap(1, 0, new CKRFBitmap(SolidRecord(20, 10, 1)));
        a->SetBitmap(1, 1, new CKRFBitmap(SolidRecord(20, 10, 2)));
        // Enough more for the files to be made on several threads: those
        // made after the one that fails go too.
        for (int i = 0; i < 40; ++i)
            AddButton(page, 0, 0)->SetBitmap(1, 0, new CKRFBitmap(SolidRecord(21 + i, 10, 1)));
        // Ids are drawn from 1 again by the job; the pre-pass draws only the
        // extra key's, so bitmaps are numbered in registry order from 1.
        c.prepare(m_dir, 2);
        const std::vector<fs::path> before = [&] {
            std::vector<fs::path> all;
            if (fs::exists(m_dir))
                for (const auto& e : fs::recursive_directory_iterator(m_dir))
                    all.push_back(e.path());
            return all;
        }();
        EXPECT_FALSE(m_doc->WriteXmlV2(m_dir / "ConfigEdit.xml", 0)) << c.name;
        std::vector<fs::path> after;
        if (fs::exists(m_dir))
            for (const auto& e : fs::recursive_directory_iterator(m_dir))
                after.push_back(e.path());
        EXPECT_EQ(after, before) << c.name;
    }
    fs::create_directories(m_dir);
}

// Every fixture's document parses, its records have ids unique across the
// whole document, and every reference names a record of its section.
TEST(KRFXmlV2Export, FixtureDocumentsHaveUniqueIdsAndResolvableReferences) {
    for (const char* name : {"v00000001.zev", "v00020001.zev", "v00080001.zev", "v00000a01.zev",
                             "v00000b01.zev", "v00060001.zev", "v00060201.zev", "v00060301.zev"}) {
        const fs::path zev = fs::path(IZAV_TEST_DATA) / "zev" / name;
        const fs::path dir = izav::test::MakeTempDir("krfids");
        const fs::path xml = dir / "ConfigEdit.xml";
        ASSERT_EQ(TRX_ZEV2XML_V_2_0(zev.c_str(), xml.c_str(), "MQ310"), 1) << name;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(xml.c_str())) << name;
        const pugi::xml_node root = doc.child("ConfigurationFile");
        std::map<std::string, std::set<unsigned>> records; // section -> ids
        std::set<unsigned> all;
        for (const char* section : {"Bitmaps", "ModuleExtDatas", "Actions", "ActionLists",
                                    "Strings", "Items", "Keys", "Pages", "Modules"}) {
            for (const pugi::xml_node r : root.child(section).children()) {
                const unsigned id = r.first_attribute().as_uint();
                EXPECT_TRUE(records[section].insert(id).second)
                    << name << " " << section << " " << id;
                // A SPECIFICDBCODE's extended data shares its ACTION's number.
                if (std::string(section) != "ModuleExtDatas" || !records["Actions"].count(id)) {
                    EXPECT_TRUE(all.insert(id).second) << name << " " << section << " " << id;
                }
            }
        }
        const std::pair<const char*, const char*> refs[] = {{"Action", "Actions"},
                                                            {"ActionList", "ActionLists"},
                                                            {"KeyActionList", "ActionLists"},
                                                            {"Label", "Strings"},
                                                            {"Name", "Strings"},
                                                            {"Item", "Items"},
                                                            {"Key", "Keys"},
                                                            {"FirstPage", "Pages"},
                                                            {"PageRef", "Pages"},
                                                            {"ModuleRef", "Modules"},
                                                            {"Next", ""},
                                                            {"ModuleExtData", "ModuleExtDatas"},
                                                            {"BitmapNormal", "Bitmaps"},
                                                            {"BitmapPressed", "Bitmaps"},
                                                            {"Bitmap", "Bitmaps"},
                                                            {"ButtonRef", "Items"}};
        for (const auto& [element, section] : refs) {
            if (!*section)
                continue;
            for (const auto& hit :
                 doc.select_nodes((std::string("//") + element + "[@id]").c_str())) {
                const unsigned id = hit.node().first_attribute().as_uint();
                EXPECT_TRUE(records[section].count(id)) << name << " " << element << " " << id;
            }
        }
        fs::remove_all(dir);
    }
}

// The export answers 0 with "Conversion Failed" and leaves nothing: a
// fixture whose bitmaps can't be written.
TEST(KRFXmlV2Export, BitmapWriteFailureFailsTheConversion) {
    const fs::path zev = fs::path(IZAV_TEST_DATA) / "zev" / "v00060001.zev";
    for (int blocked = 0; blocked < 2; ++blocked) {
        const fs::path dir = izav::test::MakeTempDir("krfexport");
        if (blocked == 0) {
            std::ofstream(dir / "Bitmaps") << "a file";
        } else {
            // Every name a bitmap of the fixture can get is a folder.
            for (int id = 1; id < 60; ++id)
                fs::create_directories(dir / "Bitmaps" /
                                       ("bitmap_id" + std::to_string(id) + ".bmp"));
        }
        const auto before = [&] {
            std::vector<fs::path> all;
            for (const auto& e : fs::recursive_directory_iterator(dir))
                all.push_back(e.path());
            return all;
        }();
        const std::string xml = (dir / "ConfigEdit.xml").string();
        EXPECT_EQ(TRX_ZEV2XML_V_2_0(zev.c_str(), xml.c_str(), "LZK1700"), 0) << blocked;
        char* message = TRX_GetLastError();
        ASSERT_NE(message, nullptr);
        EXPECT_STREQ(message, "Error 011: Conversion Failed");
        TRX_FreeString(message);
        std::vector<fs::path> after;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            after.push_back(e.path());
        EXPECT_EQ(after, before) << blocked;
        fs::remove_all(dir);
    }
}

} // namespace
