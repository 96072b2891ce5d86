// The import of an older binary ZEV file end to end, as the editor runs it:
// the translator writes the XML document and its bitmaps into a folder, the
// folder is packed as an archive of configuration type 100, and the archive
// is opened into a new network document through the import reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/documents/doc_files.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/files/archive_comment.h"
#include "editor/files/compression.h"
#include "editor/model/model.h"
#include "support/documents/doc_fixture.h"
#include "support/documents/history_checks.h"
#include "support/scripted_notifier.h"
#include "support/translator/zev_builder.h"
#include "translator/config/trx_api.h"
#include "translator/ircode/ircode_api.h"

namespace fs = std::filesystem;
using namespace izav;
using namespace izav::test;

namespace {

constexpr uint32_t kVersions[] = {0x00000001, 0x00020001, 0x00080001, 0x00000A01,
                                  0x00000B01, 0x00060001, 0x00060201, 0x00060301};

fs::path Fixture(uint32_t version) {
    char name[32];
    std::snprintf(name, sizeof name, "v%08x.zev", version);
    return fs::path(IZAV_TEST_DATA) / "zev" / name;
}

CFolderPage* PageOf(CDocBase& doc, int folder, int page) {
    CFolder* f = doc.GetFolder(folder);
    return f ? dynamic_cast<CFolderPage*>(f->GetFolder(page)) : nullptr;
}

template <class T> T* As(CAction* action) {
    return dynamic_cast<T*>(action);
}

// The SIF bytes of an IRDCB, as the translator's own conversion gives them.
std::vector<uint8_t> SifOf(std::vector<uint16_t> words) {
    words.resize(KPS_IRDCB_WORDS, 0);
    std::vector<uint8_t> out(5000);
    uint16_t length = static_cast<uint16_t>(out.size());
    if (Hex2SIF(words.data(), out.data(), &length) != 1)
        return {};
    out.resize(length);
    return out;
}

std::vector<uint8_t> BytesOf(const CCode& code) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < code.GetNrOfCodeElements(); ++i)
        bytes.push_back(code.GetCodeElement(i));
    return bytes;
}

uint32_t Grey(int value) {
    return static_cast<uint32_t>(value) * 0x010101u;
}

class ZevImport : public ::testing::Test {
protected:
    DocFixture f;
    ScriptedNotifier notifier;

    // Translates the file into a folder, packs it and opens the archive into
    // a new document; null when a step fails.
    std::unique_ptr<CDocRIV4100> Import(const fs::path& zev, const char* product = "LZK1700") {
        const fs::path folder = f.home.Root() / "Data";
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path xml = folder / "ConfigEdit.xml";
        const unsigned char translated =
            TRX_ZEV2XML_V_2_0(zev.string().c_str(), xml.string().c_str(), product);
        EXPECT_EQ(translated, 1) << zev;
        if (translated != 1)
            return nullptr;
        const fs::path archive = f.home.Root() / "import.viz";
        CCompression packer;
        EXPECT_TRUE(packer.Compress(folder, archive, MakeArchiveComment(CONFIG_DOC_IMPORTED_ZEV)));
        auto doc = std::make_unique<CDocRIV4100>();
        doc->SetDocTemplateName(kDocTypeNameRIV4100);
        const bool loaded = izav::OpenConfigurationFile(*doc, archive.string(), true);
        EXPECT_TRUE(loaded) << zev;
        return loaded ? std::move(doc) : nullptr;
    }

    // Saves the document as `viz` (Save As, as the user saves an import) and
    // opens the saved file into a new document; null when a step fails.
    std::unique_ptr<CDocRIV4100> SaveAsAndReload(CDocRIV4100& doc, const fs::path& viz) {
        f.app.fileDialogs.answers = {viz.string()};
        EXPECT_TRUE(doc.SaveFile(true));
        EXPECT_TRUE(fs::exists(viz));
        auto loaded = std::make_unique<CDocRIV4100>();
        loaded->SetDocTemplateName(kDocTypeNameRIV4100);
        const bool opened = izav::OpenConfigurationFile(*loaded, viz.string(), false);
        EXPECT_TRUE(opened) << viz;
        return opened ? std::move(loaded) : nullptr;
    }
};

// Every version's fixture holds the same configuration: under the home-page
// rule the translator puts its "home" page into the system module, which
// becomes the root; the page comes to the home device as its only home page
// (in place of the empty one an empty home device gets). "TV" is the first
// device, and the file's "System" module follows it.
TEST_F(ZevImport, EveryVersionsFixtureLoads) {
    for (uint32_t version : kVersions) {
        auto doc = Import(Fixture(version));
        ASSERT_NE(doc, nullptr) << std::hex << version;
        ASSERT_NE(doc->GetFolder(3), nullptr) << std::hex << version;
        EXPECT_EQ(doc->GetFolder(0)->GetFolderType(), FOLDER_ROOT);
        EXPECT_EQ(doc->GetFolder(0)->GetNrOfFolders(), 0) << std::hex << version;
        EXPECT_EQ(doc->GetFolder(1)->GetFolderType(), FOLDER_HOME_DEVICE);
        EXPECT_EQ(doc->GetFolder(1)->GetFolderName(), "Home");
        EXPECT_EQ(doc->GetFolder(2)->GetFolderName(), "TV");
        EXPECT_EQ(doc->GetFolder(3)->GetFolderName(), "System");
        EXPECT_EQ(doc->GetFolder(4), nullptr);
        EXPECT_EQ(doc->GetFolder(1)->GetNrOfFolders(), 1) << std::hex << version;
        CFolderPage* home = PageOf(*doc, 1, 0);
        ASSERT_NE(home, nullptr);
        EXPECT_EQ(home->GetFolderName(), "home");
        EXPECT_EQ(home->GetFolderType(), FOLDER_HOME_PAGE);
        EXPECT_EQ(home->GetNrOfWidgets(), 3)
            << std::hex << version; // Play, the frame's panel, Stop
        CFolderPage* tv = PageOf(*doc, 2, 0);
        ASSERT_NE(tv, nullptr);
        EXPECT_EQ(tv->GetFolderName(), "tv");
        ASSERT_EQ(tv->GetNrOfWidgets(), 1);
    }
}

// The grey 0x60001 fixture in detail: places (the top margin added), labels,
// colours, fonts, a bitmap's pixels, the actions of both lists and the
// links of the aliases.
TEST_F(ZevImport, FixtureContentArrives) {
    auto doc = Import(Fixture(0x00060001));
    ASSERT_NE(doc, nullptr);
    CFolderPage* home = PageOf(*doc, 1, 0);
    CFolderPage* tvPage = PageOf(*doc, 2, 0);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(tvPage, nullptr);

    auto* play = dynamic_cast<CWidgetButton*>(home->GetWidget(0));
    auto* panel = dynamic_cast<CWidgetPanel*>(home->GetWidget(1));
    auto* framed = dynamic_cast<CWidgetButton*>(home->GetWidget(2));
    auto* stop = dynamic_cast<CWidgetButton*>(tvPage->GetWidget(0));
    ASSERT_NE(play, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(framed, nullptr);
    ASSERT_NE(stop, nullptr);

    struct Place {
        CWidget* item;
        int x, y;
    };
    for (const Place& p :
         {Place{play, 10, 71}, Place{panel, 0, 151}, Place{framed, 5, 157}, Place{stop, 30, 91}}) {
        EXPECT_EQ(p.item->GetPosition(false).x, p.x);
        EXPECT_EQ(p.item->GetPosition(false).y, p.y);
    }
    EXPECT_EQ(play->GetLabel(), "Play");
    EXPECT_EQ(stop->GetLabel(), "Stop");
    EXPECT_EQ(framed->GetLabel(), "Stop");
    EXPECT_EQ(panel->GetLabel(), "Group");
    EXPECT_EQ(play->GetFontSize(), 10);
    // Play's active states: text grey 2, background 1; pressed text 0, background 3.
    EXPECT_EQ(play->GetColorText(BUTTON_ACTIVE_RELEASED), Grey(170));
    EXPECT_EQ(play->GetColor(BUTTON_ACTIVE_RELEASED), Grey(85));
    EXPECT_EQ(play->GetColorText(BUTTON_ACTIVE_PRESSED), Grey(0));
    EXPECT_EQ(play->GetColor(BUTTON_ACTIVE_PRESSED), Grey(255));

    // The one-bit bitmap: its first row white, its second alternating.
    const int pressed = play->GetBitmap(BUTTON_ACTIVE_PRESSED);
    ASSERT_GE(pressed, 0);
    const izav::Image* dib = doc->GetBitmap(pressed)->GetDib();
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(dib->GetWidth(), 10);
    ASSERT_EQ(dib->GetHeight(), 2);
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(dib->GetPixelRgb(x, 0) & 0xFFFFFF, 0xFFFFFFu) << x;
        EXPECT_EQ(dib->GetPixelRgb(x, 1) & 0xFFFFFF, x % 2 ? 0xFFFFFFu : 0u) << x;
    }

    // List A: the IR code, a second's delay, the beep; the jump to the next
    // page has no form in the dialect.
    ASSERT_EQ(play->GetNrOfActions(), 3);
    const auto* code = As<CActionIRCode>(play->GetAction(0));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->GetIRCodeType(), IRCODE_LEARNED);
    const std::vector<uint8_t> sif = SifOf({0x5000, 0x0072, 1, 0, 0, 1});
    ASSERT_FALSE(sif.empty());
    EXPECT_EQ(BytesOf(code->GetCode()), sif);
    const auto* delay = As<CActionDelay>(play->GetAction(1));
    ASSERT_NE(delay, nullptr);
    EXPECT_FLOAT_EQ(delay->GetDelay(), 1.0f);
    const auto* beep = As<CActionBeep>(play->GetAction(2));
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->GetFrequency(), 1000);
    EXPECT_FLOAT_EQ(beep->GetDuration(), 1.0f);
    EXPECT_FLOAT_EQ(beep->GetVolume(), 128.0f);

    // List B: the IR code, the alias of Play and the key alias of TV's key
    // 3 (Vol+); the device alias, the timer and the jump to the page the
    // home-page rule leaves out are not written.
    ASSERT_EQ(stop->GetNrOfActions(), 3);
    EXPECT_EQ(BytesOf(As<CActionIRCode>(stop->GetAction(0))->GetCode()), sif);
    const auto* buttonAlias = As<CActionAlias>(stop->GetAction(1));
    ASSERT_NE(buttonAlias, nullptr);
    EXPECT_EQ(buttonAlias->GetAliasType(), ALIAS_BUTTON);
    EXPECT_EQ(buttonAlias->GetWidgetButton(), play);
    const auto* keyAlias = As<CActionAlias>(stop->GetAction(2));
    ASSERT_NE(keyAlias, nullptr);
    EXPECT_EQ(keyAlias->GetAliasType(), ALIAS_HARDKEY);
    auto* tv = dynamic_cast<CFolderDevice*>(doc->GetFolder(2));
    ASSERT_NE(tv, nullptr);
    EXPECT_EQ(keyAlias->GetFolderDevice(), tv);
    ASSERT_NE(keyAlias->GetHardkey(), nullptr);
    EXPECT_EQ(keyAlias->GetHardkey()->GetHardkeyID(), HARDKEY_ID_VOLUME_UP);
    // Both places of Stop (on tv, and in the frame on home) alias Play.
    EXPECT_EQ(play->IsLinked(), 2);
    EXPECT_EQ(keyAlias->GetHardkey()->IsLinked(), 2);
}

// Under the home-page rule the old "home" page arrives in the system module,
// the root; it must come to the home device as a home page with its items,
// and the jump and the button alias aimed at it must name the home device,
// with the link counts of their targets, before and after a VIZ save and
// reload. The fixture's list B jumps to "home" here instead of "second".
TEST_F(ZevImport, HomePageOfTheSystemModuleComesToTheHomeDevice) {
    zev::Fixture fixture = zev::BuildFixture(0x00060001);
    const uint32_t jumpPage = fixture.at["list B"] + 2 + 9 * 5 + 1 + 4;
    const uint32_t homePage = fixture.at["page home"];
    for (int i = 0; i < 4; ++i)
        fixture.bytes[jumpPage + i] = static_cast<uint8_t>(homePage >> (24 - 8 * i));
    const fs::path zev = f.home.Root() / "home.zev";
    std::ofstream(zev, std::ios::binary)
        .write(reinterpret_cast<const char*>(fixture.bytes.data()),
               static_cast<std::streamsize>(fixture.bytes.size()));

    const auto expectHomeContent = [](CDocBase& doc, const char* when) {
        SCOPED_TRACE(when);
        ASSERT_GE(doc.GetNrOfFolders(), 3);
        CFolder* root = doc.GetFolder(0);
        auto* homeDevice = dynamic_cast<CFolderDevice*>(doc.GetFolder(1));
        auto* tv = dynamic_cast<CFolderDevice*>(doc.GetFolder(2));
        ASSERT_NE(homeDevice, nullptr);
        ASSERT_NE(tv, nullptr);
        EXPECT_EQ(root->GetNrOfFolders(), 0);
        ASSERT_EQ(homeDevice->GetNrOfFolders(), 1); // no empty "Home Page" beside it
        CFolderPage* home = PageOf(doc, 1, 0);
        CFolderPage* tvPage = PageOf(doc, 2, 0);
        ASSERT_NE(home, nullptr);
        ASSERT_NE(tvPage, nullptr);
        EXPECT_EQ(home->GetFolderName(), "home");
        EXPECT_EQ(home->GetFolderType(), FOLDER_HOME_PAGE);
        ASSERT_EQ(home->GetNrOfWidgets(), 3);
        auto* play = dynamic_cast<CWidgetButton*>(home->GetWidget(0));
        auto* frame = dynamic_cast<CWidgetPanel*>(home->GetWidget(1));
        auto* framed = dynamic_cast<CWidgetButton*>(home->GetWidget(2));
        auto* stop = dynamic_cast<CWidgetButton*>(tvPage->GetWidget(0));
        ASSERT_NE(play, nullptr);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(framed, nullptr);
        ASSERT_NE(stop, nullptr);
        EXPECT_EQ(play->GetLabel(), "Play");
        EXPECT_EQ(frame->GetLabel(), "Group");
        EXPECT_EQ(framed->GetLabel(), "Stop");
        EXPECT_EQ(play->GetPosition(false).y, 71);
        EXPECT_EQ(play->GetNrOfActions(), 3);

        // Both places of Stop (on tv, in the frame on home): the IR code,
        // the alias of Play, the key alias, the jump to home.
        for (CWidgetButton* button : {stop, framed}) {
            ASSERT_EQ(button->GetNrOfActions(), 4);
            const auto* alias = As<CActionAlias>(button->GetAction(1));
            ASSERT_NE(alias, nullptr);
            EXPECT_EQ(alias->GetAliasType(), ALIAS_BUTTON);
            EXPECT_EQ(alias->GetFolderDevice(), homeDevice);
            EXPECT_EQ(alias->GetFolderPage(), home);
            EXPECT_EQ(alias->GetWidgetButton(), play);
            const auto* jump = As<CActionAlias>(button->GetAction(3));
            ASSERT_NE(jump, nullptr);
            EXPECT_EQ(jump->GetAliasType(), ALIAS_JUMP);
            EXPECT_EQ(jump->GetFolderDevice(), homeDevice);
            EXPECT_EQ(jump->GetFolderPage(), home);
        }
        EXPECT_EQ(play->IsLinked(), 2);
        EXPECT_EQ(home->IsLinked(), 4); // two aliases, two jumps
        EXPECT_EQ(homeDevice->IsLinked(), 4);
        EXPECT_EQ(root->IsLinked(), 0);
        EXPECT_EQ(tv->IsLinked(), 2); // the key aliases
        EXPECT_EQ(CheckLinkInvariant(doc), std::vector<std::string>{});
    };

    auto doc = Import(zev);
    ASSERT_NE(doc, nullptr);
    expectHomeContent(*doc, "imported");

    auto loaded = SaveAsAndReload(*doc, f.home.Root() / "home.viz");
    ASSERT_NE(loaded, nullptr);
    expectHomeContent(*loaded, "reloaded");
}

// The home module's programmed hard keys: the fixture with its key 3 (Vol+)
// running the beep list and its key 6 (Mute) list A, and list B's device
// alias turned into a key alias of the home module's key 3. Under the
// home-page rule the translator gives the key lists to its System module (the
// root, which no VIZ file keeps) and writes an empty "Home"; without the rule
// the home module keeps its keys and the System module gets copies. Either
// way the home device must run the keys, and the key alias must name its
// Vol+ key, with the link counts, before and after a VIZ save and reload.
TEST_F(ZevImport, HomeModuleHardKeysComeToTheHomeDevice) {
    for (const bool homePageRule : {true, false}) {
        SCOPED_TRACE(homePageRule ? "home-page rule" : "no home-page rule");
        zev::Fixture fixture = zev::BuildFixture(0x00060001);
        const auto put32 = [&](uint32_t at, uint32_t value) {
            for (int i = 0; i < 4; ++i)
                fixture.bytes[at + static_cast<uint32_t>(i)] =
                    static_cast<uint8_t>(value >> (24 - 8 * i));
        };
        const uint32_t homeModule = fixture.at["Home"];
        put32(homeModule + 20 + 4 * 3, fixture.at["key list"]);
        put32(homeModule + 20 + 4 * 6, fixture.at["list A"]);
        const uint32_t deviceAlias = fixture.at["list B"] + 2 + 9 * 3;
        fixture.bytes[deviceAlias] = 5; // a key alias
        put32(deviceAlias + 1, homeModule);
        put32(deviceAlias + 5, 3);
        if (!homePageRule)
            fixture.bytes[fixture.at["header"] + 3] &= ~4u;
        const fs::path zev = f.home.Root() / "keys.zev";
        std::ofstream(zev, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(fixture.bytes.data()),
                   static_cast<std::streamsize>(fixture.bytes.size()));

        const auto expectKeys = [homePageRule](CDocBase& doc, const char* when) {
            SCOPED_TRACE(when);
            ASSERT_GE(doc.GetNrOfFolders(), 3);
            auto* homeDevice = dynamic_cast<CFolderDevice*>(doc.GetFolder(1));
            auto* tv = dynamic_cast<CFolderDevice*>(doc.GetFolder(2));
            ASSERT_NE(homeDevice, nullptr);
            ASSERT_NE(tv, nullptr);
            const auto keyOf = [](CFolder* device, int id) -> CHardkey* {
                for (int i = 0; i < device->GetNrOfHardkeys(); ++i)
                    if (device->GetHardkey(i) && device->GetHardkey(i)->GetHardkeyID() == id)
                        return device->GetHardkey(i);
                return nullptr;
            };
            CHardkey* volumeUp = keyOf(homeDevice, HARDKEY_ID_VOLUME_UP);
            CHardkey* mute = keyOf(homeDevice, HARDKEY_ID_MUTE);
            ASSERT_NE(volumeUp, nullptr);
            ASSERT_NE(mute, nullptr);
            ASSERT_EQ(volumeUp->GetNrOfActions(), 1);
            const auto* beep = As<CActionBeep>(volumeUp->GetAction(0));
            ASSERT_NE(beep, nullptr);
            EXPECT_EQ(beep->GetFrequency(), 1000);
            ASSERT_EQ(mute->GetNrOfActions(), 3);
            EXPECT_NE(As<CActionIRCode>(mute->GetAction(0)), nullptr);
            EXPECT_NE(As<CActionDelay>(mute->GetAction(1)), nullptr);
            EXPECT_NE(As<CActionBeep>(mute->GetAction(2)), nullptr);
            // The others run nothing (a save gives each the dummy delay).
            for (int id :
                 {HARDKEY_ID_VOLUME_DOWN, HARDKEY_ID_CHANNEL_UP, HARDKEY_ID_CHANNEL_DOWN}) {
                const CHardkey* key = keyOf(homeDevice, id);
                ASSERT_NE(key, nullptr) << id;
                ASSERT_LE(key->GetNrOfActions(), 1) << id;
                if (key->GetNrOfActions() == 1) {
                    const auto* dummy = As<CActionDelay>(key->GetAction(0));
                    ASSERT_NE(dummy, nullptr) << id;
                    EXPECT_FLOAT_EQ(dummy->GetDelay(), 0.1f) << id;
                }
            }

            // Both places of Stop: the key alias of TV's Vol+, then the one
            // of the home device's.
            CFolderPage* tvPage = PageOf(doc, 2, 0);
            CFolderPage* homePage = PageOf(doc, 1, 0);
            ASSERT_NE(tvPage, nullptr);
            ASSERT_NE(homePage, nullptr);
            auto* stop = dynamic_cast<CWidgetButton*>(tvPage->GetWidget(0));
            auto* framed = dynamic_cast<CWidgetButton*>(homePage->GetWidget(2));
            ASSERT_NE(stop, nullptr);
            ASSERT_NE(framed, nullptr);
            for (CWidgetButton* button : {stop, framed}) {
                ASSERT_GE(button->GetNrOfActions(), 4);
                const auto* tvAlias = As<CActionAlias>(button->GetAction(2));
                const auto* homeAlias = As<CActionAlias>(button->GetAction(3));
                ASSERT_NE(tvAlias, nullptr);
                ASSERT_NE(homeAlias, nullptr);
                EXPECT_EQ(tvAlias->GetFolderDevice(), tv);
                EXPECT_EQ(homeAlias->GetAliasType(), ALIAS_HARDKEY);
                EXPECT_EQ(homeAlias->GetFolderDevice(), homeDevice);
                EXPECT_EQ(homeAlias->GetHardkey(), volumeUp);
            }
            EXPECT_EQ(volumeUp->IsLinked(), 2);
            EXPECT_EQ(mute->IsLinked(), 0);
            EXPECT_EQ(tv->IsLinked(), 2);
            // The home device counts Play's aliases and the key aliases, and
            // without the rule the jumps to "second".
            EXPECT_EQ(homeDevice->IsLinked(), homePageRule ? 4 : 6);
            EXPECT_EQ(doc.GetFolder(0)->IsLinked(), 0);
            if (auto* root = dynamic_cast<CFolderDevice*>(doc.GetFolder(0))) {
                for (int i = 0; i < root->GetNrOfHardkeys(); ++i)
                    EXPECT_EQ(root->GetHardkey(i)->IsLinked(), 0);
            }
            EXPECT_EQ(CheckLinkInvariant(doc), std::vector<std::string>{});
        };

        auto doc = Import(zev);
        ASSERT_NE(doc, nullptr);
        expectKeys(*doc, "imported");

        auto loaded =
            SaveAsAndReload(*doc, f.home.Root() / (homePageRule ? "keys-rule.viz" : "keys.viz"));
        ASSERT_NE(loaded, nullptr);
        expectKeys(*loaded, "reloaded");
    }
}

// A file of our own: hard keys with the network remote's keys, a long
// delay, a key alias, a jump between a device's pages, and database codes
// of the device and of another.
TEST_F(ZevImport, HardKeysDelaysJumpsAndDatabaseCodes) {
    using namespace izav::test::zev;
    ZevBuilder b(0x00060001);
    const uint32_t sStart = b.AddString("Start"), sTv = b.AddString("TV"),
                   sMain = b.AddString("Main"), sExtras = b.AddString("Extras"),
                   sGo = b.AddString("Go"), sDb = b.AddString("Db"), sOne = b.AddString("One");
    // Codes of the database only: no timing words, no SIF form.
    const uint32_t own = b.AddIRCode({0, 0x1A, 0x200, 5, 9, {0, 0, 0, 0}});
    const uint32_t same = b.AddIRCode({0, 0x1A, 0x200, 5, 0x11, {0, 0, 0, 0}});
    const uint32_t other = b.AddIRCode({0, 0x2B, 0x300, 6, 0x12, {0, 0, 0, 0}});
    const uint32_t ownList = b.AddActionList({IRCodeEntry(own)});
    const uint32_t dbList = b.AddActionList({IRCodeEntry(same), IRCodeEntry(other)});
    const uint32_t volList = b.AddActionList({BeepEntry(0x0A07D064)});
    const uint32_t muteList = b.AddActionList({DelayEntry(500)});
    const uint32_t goList =
        b.AddActionList({DelayEntry(70000), KeyAliasEntry(0, 6), JumpEntry(9, 0), DelayEntry(0)});
    const uint32_t go = b.AddButton({60, 30, goList, sGo, 0, 3, {}, {}});
    const uint32_t db = b.AddButton({60, 30, dbList, sDb, 0, 3, {}, {}});
    const uint32_t one = b.AddButton({60, 30, 0, sOne, 0, 3, {}, {}});
    const uint32_t extras = b.AddPanel({0, sExtras, false, {Child{0, 0, db, 1}}});
    const uint32_t main = b.AddPanel({extras, sMain, false, {Child{10, 10, go, 1}}});
    const uint32_t startPage = b.AddPanel({0, sStart, false, {Child{0, 0, one, 1}}});
    ModuleRecord home;
    home.name = sStart;
    home.firstPanel = startPage;
    const uint32_t homeAt = b.AddModule(home);
    ModuleRecord tv;
    tv.name = sTv;
    tv.actionList = ownList;
    tv.keyLists = {{3, volList}, {6, muteList}};
    tv.firstPanel = main;
    const uint32_t tvAt = b.AddModule(tv);
    const auto entryWord = [](uint32_t list, int entry, int word) {
        return list + 2 + 9 * static_cast<uint32_t>(entry) + 1 + 4 * static_cast<uint32_t>(word);
    };
    b.Patch32(entryWord(goList, 1, 0), tvAt);
    b.Patch32(entryWord(goList, 2, 1), extras);
    b.SetHeaderRecord(b.AddHeaderRecord(0));
    b.SetChain(0, homeAt);
    b.SetChain(1, tvAt);
    const fs::path zev = f.home.Root() / "own.zev";
    {
        const std::vector<uint8_t> bytes = b.Bytes();
        std::ofstream(zev, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    auto doc = Import(zev);
    ASSERT_NE(doc, nullptr);
    auto* device = dynamic_cast<CFolderDevice*>(doc->GetFolder(2));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetFolderName(), "TV");
    const CExtendedData ext = device->GetExtendedData();
    EXPECT_EQ(ext.GetDeviceId().GetDeviceId(), 5);
    EXPECT_EQ(ext.GetCodeSetId().GetCodeSetId(), 0x200);
    EXPECT_EQ(ext.GetBrandId().GetBrandId(), 0x1A);
    // The device's own code is written in full, as a code of its module.
    ASSERT_EQ(device->GetNrOfActions(), 1);
    EXPECT_EQ(As<CActionIRCode>(device->GetAction(0))->GetIRCodeType(), IRCODE_SPECIFIC);

    // Slot 3 (Vol+) and slot 6 (Mute) are the remote's keys now.
    ASSERT_EQ(device->GetNrOfHardkeys(), 5);
    CHardkey* volumeUp = nullptr;
    CHardkey* mute = nullptr;
    for (int i = 0; i < device->GetNrOfHardkeys(); ++i) {
        CHardkey* key = device->GetHardkey(i);
        if (key->GetHardkeyID() == HARDKEY_ID_VOLUME_UP)
            volumeUp = key;
        else if (key->GetHardkeyID() == HARDKEY_ID_MUTE)
            mute = key;
        else
            EXPECT_EQ(key->GetNrOfActions(), 0) << key->GetHardkeyID();
    }
    ASSERT_NE(volumeUp, nullptr);
    ASSERT_NE(mute, nullptr);
    ASSERT_EQ(volumeUp->GetNrOfActions(), 1);
    const auto* beep = As<CActionBeep>(volumeUp->GetAction(0));
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->GetFrequency(), 2000);
    EXPECT_FLOAT_EQ(beep->GetDuration(), 1.0f);
    ASSERT_EQ(mute->GetNrOfActions(), 1);
    EXPECT_FLOAT_EQ(As<CActionDelay>(mute->GetAction(0))->GetDelay(), 0.5f);

    // "Go": 70 s as 32 + 32 + 6, the Mute key, the jump to Extras.
    CFolderPage* mainPage = PageOf(*doc, 2, 0);
    CFolderPage* extrasPage = PageOf(*doc, 2, 1);
    ASSERT_NE(mainPage, nullptr);
    ASSERT_NE(extrasPage, nullptr);
    EXPECT_EQ(extrasPage->GetFolderName(), "Extras");
    auto* goButton = dynamic_cast<CWidgetButton*>(mainPage->GetWidget(0));
    ASSERT_NE(goButton, nullptr);
    ASSERT_EQ(goButton->GetNrOfActions(), 5);
    const float seconds[] = {32.0f, 32.0f, 6.0f};
    for (int i = 0; i < 3; ++i) {
        const auto* d = As<CActionDelay>(goButton->GetAction(i));
        ASSERT_NE(d, nullptr) << i;
        EXPECT_FLOAT_EQ(d->GetDelay(), seconds[i]);
    }
    const auto* keyAlias = As<CActionAlias>(goButton->GetAction(3));
    ASSERT_NE(keyAlias, nullptr);
    EXPECT_EQ(keyAlias->GetHardkey(), mute);
    const auto* jump = As<CActionAlias>(goButton->GetAction(4));
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->GetAliasType(), ALIAS_JUMP);
    EXPECT_EQ(jump->GetFolderDevice(), device);
    EXPECT_EQ(jump->GetFolderPage(), extrasPage);
    EXPECT_EQ(mute->IsLinked(), 1);
    EXPECT_EQ(extrasPage->IsLinked(), 1);

    // The device's own database code, and one of another device with its
    // function and identity.
    auto* dbButton = dynamic_cast<CWidgetButton*>(extrasPage->GetWidget(0));
    ASSERT_NE(dbButton, nullptr);
    ASSERT_EQ(dbButton->GetNrOfActions(), 2);
    EXPECT_EQ(As<CActionIRCode>(dbButton->GetAction(0))->GetIRCodeType(), IRCODE_NORMAL);
    const auto* specific = As<CActionIRCode>(dbButton->GetAction(1));
    ASSERT_NE(specific, nullptr);
    EXPECT_EQ(specific->GetIRCodeType(), IRCODE_SPECIFIC);
    EXPECT_EQ(specific->GetFunctionID().GetFunctionId(), 0x12);
    EXPECT_EQ(specific->GetExtendedData().GetBrandId().GetBrandId(), 0x2B);
    EXPECT_EQ(specific->GetExtendedData().GetCodeSetId().GetCodeSetId(), 0x300);
    EXPECT_EQ(specific->GetExtendedData().GetDeviceId().GetDeviceId(), 6);
    EXPECT_EQ(dbButton->GetFunctionID().GetFunctionId(), 0x11);
}

} // namespace
