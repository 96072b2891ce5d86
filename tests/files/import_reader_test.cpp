/*
 * Loads imported configuration documents from archives made on the fly and compares the resulting
 * folder tree with what the XML describes. The ImportRead fixture packs XML and bitmaps into a
 * file, points a fake document at it and runs CFactoryHJV; most other parts only vary the XML,
 * using small generators that fill a fixed skeleton. References go by id in the XML and become
 * pointers, link counts and bitmap reference counts in the tree, which is what the checks look at.
 * Tables cover text encodings, value forms, code parsing and malformed documents, and the last
 * tests take single rules one by one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <sstream>

#include "editor/files/archive_comment.h"
#include "editor/files/factory_hjv.h"
#include "editor/files/import_reader.h"
#include "editor/model/model.h"
#include "platform/app_paths.h"
#include "support/files/fake_config_document.h"
#include "support/files/trace_capture.h"
#include "support/files/tree_compare.h"
#include "support/files/viz_fixture.h"
#include "support/scripted_notifier.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using namespace izav;
using namespace izav::test;

namespace import_reader_test {

namespace {

// Reads the bytes unchanged, CR LF included. A name that cannot be opened gives an empty string,
// so a wrong fixture name shows up as a failed load and not as an error here.
std::string ReadFixture(const char* name) {
    std::ifstream in(fs::path(IZAV_TEST_DATA) / "import" / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The bitmap files the fixtures name: 6 x 4 and 3 x 5.
std::map<std::string, std::string> FixtureBitmaps() {
    return {{"Bitmaps/Bitmap_id1.bmp", test::viz::TinyBmp(6, 4, 1)},
            {"Bitmaps/Bitmap_id2.bmp", test::viz::TinyBmp(3, 5, 2)}};
}

// A document of the dialect: a system module (1) and a home module (2) whose
// page (2) holds `homeItems`, with `records` placed before the Modules
// section and `modules` inside it.
std::string Dialect(const std::string& records, const std::string& homeItems = "",
                    const std::string& modules = "", const char* version = "") {
    // The version text is pasted straight behind the Mode attribute, so it has to start with a
    // blank, as in " Version=\"2\"". Records come before the pages because a page takes only items
    // that were read before it. The root names device 3 whether or not the caller supplies a
    // module 3, so without one that reference leads nowhere, which the loader must bear.
    return std::string("<?xml version=\"1.0\"?>\n<ConfigurationFile Mode=\"STANDARD\"") + version +
           ">\n" + records + "<Pages><PAGE id=\"2\"><Name id=\"0\"/>" + homeItems +
           "</PAGE></Pages>\n<Modules><MODULE id=\"1\"/><MODULE id=\"2\"><FirstPage "
           "id=\"2\"/></MODULE>" +
           modules +
           "</Modules>\n<Roots><ROOT id=\"1\"><UserCF><Home id=\"2\"/><SystemModule "
           "id=\"1\"/><Device id=\"3\"/></UserCF></ROOT></Roots>\n</ConfigurationFile>\n";
}

// `links` holds a jump to `page` of `device`, an alias of `button` (which
// lies on that page) and an alias of `key` of that device; each target is
// linked once per alias naming it (the device by all three).
void ExpectAliases(const CWidgetButton& links, const CFolderDevice* device, const CFolderPage* page,
                   const CWidgetButton* button, const CHardkey* key) {
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller goes on
    // with its own checks. The order of the three actions is part of what is expected: jump,
    // button alias, key alias.
    ASSERT_EQ(links.GetNrOfActions(), 3);
    const CActionAlias* jump = AsAlias(links.GetAction(0));
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->GetAliasType(), ALIAS_JUMP);
    EXPECT_EQ(jump->GetFolderDevice(), device);
    EXPECT_EQ(jump->GetFolderPage(), page);
    const CActionAlias* toButton = AsAlias(links.GetAction(1));
    ASSERT_NE(toButton, nullptr);
    EXPECT_EQ(toButton->GetWidgetButton(), button);
    EXPECT_EQ(toButton->GetFolderPage(), page);
    const CActionAlias* toKey = AsAlias(links.GetAction(2));
    ASSERT_NE(toKey, nullptr);
    EXPECT_EQ(toKey->GetHardkey(), key);
    // The jump names the device and the page, the button alias names the device, the page and the
    // button, and the key alias names the device and the key. That makes 3 for the device, 2 for
    // the page and 1 each for button and key.
    EXPECT_EQ(device->IsLinked(), 3);
    EXPECT_EQ(page->IsLinked(), 2);
    EXPECT_EQ(button->IsLinked(), 1);
    EXPECT_EQ(key->IsLinked(), 1);
}

// The device's first key is its Volume + key, running one database code
// for function `functionId`.
void ExpectVolumeUpRunsADatabaseCode(const CFolderDevice& device, int functionId) {
    // A device has five hard keys even when the file names fewer; Volume + is in slot 0.
    ASSERT_EQ(device.GetNrOfHardkeys(), 5);
    const CHardkey* volumeUp = device.GetHardkey(0);
    EXPECT_EQ(volumeUp->GetHardkeyName(), "Volume +");
    EXPECT_EQ(volumeUp->GetFunctionID().GetFunctionId(), functionId);
    ASSERT_EQ(volumeUp->GetNrOfActions(), 1);
    EXPECT_EQ(AsIRCode(volumeUp->GetAction(0))->GetIRCodeType(), IRCODE_NORMAL);
}

// The members are public because the check functions in the HostileCase table get the fixture by
// reference and call its helpers from outside the class.
class ImportRead : public ::testing::Test {
public:
    // Declared first, so it is constructed before the notifier and the document and destroyed
    // after them.
    TempHome home;
    ScriptedNotifier notifier;
    FakeConfigDocument doc;

    // Packs `xml` with `files` as the file of `target` (the test's document
    // unless given).
    fs::path Pack(const std::string& xml, const std::map<std::string, std::string>& files,
                  ConfigDocumentType type = CONFIG_DOC_IMPORTED_ZEV,
                  FakeConfigDocument* target = nullptr) {
        // The same path is used each time, so a second Pack in one test overwrites the first
        // archive. That is fine for documents already loaded, but a document still waiting to be
        // loaded would get the newer content.
        const fs::path file = home.Root() / "import.viz";
        test::viz::MakeViz(file, xml, files, type);
        (target ? *target : doc).SetFileName(file);
        return file;
    }
    // Runs a complete load through the factory and returns its result. Without `into` the
    // fixture's own document is filled, and the helpers below look only at that one; tests that
    // load several documents pass their own and walk the tree themselves.
    bool Load(const std::string& xml, const std::map<std::string, std::string>& files = {},
              FakeConfigDocument* into = nullptr) {
        FakeConfigDocument& target = into ? *into : doc;
        Pack(xml, files, CONFIG_DOC_IMPORTED_ZEV, &target);
        // The progress value is static, so it would otherwise still hold what an earlier load in
        // the same process left.
        CFactoryHJV::ResetProgressValue();
        CFactoryHJV factory;
        const bool loaded = factory.LoadArchitecture(&target);
        // Must hold after a failed load as well as after a successful one, since both come through
        // here.
        EXPECT_FALSE(factory.IsNoCancel());
        return loaded;
    }
    // Tells whether a load has cleared its working folder behind it. is_empty throws when the
    // folder does not exist, so this also expects the folder itself to stay.
    bool DataEmpty() const { return fs::is_empty(WorkingFolder("DATA")); }
    // The top level is a flat list: index 0 is the root, 1 the home device, and further devices
    // follow from 2. The indexes passed to Device, PageOf and ItemAt count in this list.
    int Folders() { return doc.GetTopFolders()->GetNrOfFolders(); }
    CFolderDevice* Device(int i) {
        return dynamic_cast<CFolderDevice*>(doc.GetTopFolders()->GetFolder(i));
    }
    // Gives null instead of failing when the device is missing or the folder found is no page, so
    // that a test can assert on the result.
    CFolderPage* PageOf(int device, int page) {
        CFolder* d = doc.GetTopFolders()->GetFolder(device);
        return d ? dynamic_cast<CFolderPage*>(d->GetFolder(page)) : nullptr;
    }
    CWidget* ItemAt(int device, int page, int item) {
        CFolderPage* p = PageOf(device, page);
        return p ? p->GetWidget(item) : nullptr;
    }
    // The first item of the home page.
    CWidget* HomeItem(int item = 0) { return ItemAt(1, 0, item); }
};

} // namespace

// The broad check of a complete document: folder order, names and types, extended data, each kind
// of widget, actions, aliases, keys and frames. Later tests take up single rules; when this one
// fails alone, look at how the parts work together.
TEST_F(ImportRead, TranslatorFormLoadsTheExpectedTree) {
    ASSERT_TRUE(Load(ReadFixture("translated_v0.xml"), FixtureBitmaps()));
    // A finished load stops at 90, not 100; the reader's own range is checked in
    // ProgressStartsAtFiveAndEndsAtNinety.
    EXPECT_FLOAT_EQ(CFactoryHJV::GetProgressValue(), 90.0f);
    EXPECT_TRUE(DataEmpty());
    EXPECT_TRUE(notifier.Texts().empty());

    // Root, home, the device chain (Tuner, then the hidden Amplifier), the
    // template: whatever order the modules have in the file. The system
    // module's page "Setup" became a home page after the home module's own.
    ASSERT_EQ(Folders(), 5);
    CFolder* root = doc.GetTopFolders()->GetFolder(0);
    EXPECT_EQ(root->GetFolderType(), FOLDER_ROOT);
    EXPECT_EQ(root->GetFolderName(), "Vevarud");
    // The page of the system module must not stay below the root; it turns up further down as the
    // home device's second page.
    EXPECT_EQ(root->GetNrOfFolders(), 0);
    CFolderDevice* home = Device(1);
    EXPECT_EQ(home->GetFolderType(), FOLDER_HOME_DEVICE);
    EXPECT_EQ(home->GetFolderName(), "Home");
    CFolderDevice* tuner = Device(2);
    EXPECT_EQ(tuner->GetFolderType(), FOLDER_DEVICE);
    EXPECT_EQ(tuner->GetFolderName(), "Tuner");
    EXPECT_EQ(tuner->GetPosition().x, 7);
    // A hidden device is shown by brackets around its name as well as by the flag, and the two
    // have to agree.
    EXPECT_EQ(Device(3)->GetFolderName(), "[Amplifier]");
    EXPECT_TRUE(Device(3)->IsHidden());
    EXPECT_FALSE(Device(3)->IsDeviceTemplate());
    EXPECT_EQ(Device(4)->GetFolderName(), "Template");
    EXPECT_TRUE(Device(4)->IsDeviceTemplate());
    EXPECT_EQ(PageOf(4, 0)->GetFolderName(), "Fav");

    // Home: its extended data, its page and the programmed Volume + key.
    const CExtendedData ext = home->GetExtendedData();
    EXPECT_EQ(ext.GetDeviceId().GetDeviceId(), 0x1A);
    EXPECT_EQ(ext.GetCodeSetId().GetCodeSetId(), 9000);
    EXPECT_EQ(ext.GetBrandId().GetBrandId(), 0x15B);
    EXPECT_EQ(ext.GetExtenderId().GetExtenderID(), 2);
    EXPECT_EQ(ext.GetChannelId().GetChannelID(), 5);
    ASSERT_EQ(home->GetNrOfFolders(), 2);
    CFolderPage* main = PageOf(1, 0);
    EXPECT_EQ(main->GetFolderName(), "Main");
    EXPECT_EQ(main->GetFolderType(), FOLDER_HOME_PAGE);
    EXPECT_EQ(PageOf(1, 1)->GetFolderName(), "Setup");
    EXPECT_EQ(PageOf(1, 1)->GetFolderType(), FOLDER_HOME_PAGE);
    EXPECT_EQ(main->GetDimension(false), CDimension(468, 582));
    // The home device's own first key, with the function it was given in the file.
    ExpectVolumeUpRunsADatabaseCode(*home, 0x2A);

    // The ordinary button.
    ASSERT_EQ(main->GetNrOfWidgets(), 4);
    auto* power = dynamic_cast<CWidgetButton*>(main->GetWidget(0));
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->GetWidgetType(), WIDGET_BUTTON);
    EXPECT_EQ(power->GetButtonType(), BUTTON_TYPE_ORDINARY);
    EXPECT_EQ(power->GetLabel(), "Power On");
    EXPECT_EQ(power->GetPosition(false).x, 10);
    EXPECT_EQ(power->GetPosition(false).y, 20);
    // TinyBmp(6, 4, ...) comes back as CDimension(4, 6): the two classes take the sides in
    // opposite order, which is easy to get wrong when adding a bitmap here.
    EXPECT_EQ(power->GetDimension(false), CDimension(4, 6)); // the bitmap's size
    EXPECT_EQ(power->GetFontSize(), 12);
    EXPECT_EQ(power->GetColorText(0), 0x0000FFu);
    EXPECT_EQ(power->GetColor(0), 0x00FF00u);
    EXPECT_EQ(power->GetColorText(1), 0x030201u);
    EXPECT_EQ(power->GetColor(1), 0xFF0100u); // each part modulo 256
    EXPECT_EQ(power->GetFunctionID().GetFunctionId(), 0x1F);
    EXPECT_EQ(power->GetTransparentColorIndex(), 3);
    EXPECT_EQ(power->GetTransparency(), 2);
    ASSERT_EQ(power->GetNrOfActions(), 3);
    EXPECT_FLOAT_EQ(AsDelay(power->GetAction(0))->GetDelay(), 0.5f);
    // The action list keeps its order: delay, beep, then the learned code. AsBeep and its
    // relatives give null for an action of another kind, hence the assertion before the pointer is
    // used.
    const CActionBeep* beep = AsBeep(power->GetAction(1));
    ASSERT_NE(beep, nullptr);
    EXPECT_FLOAT_EQ(beep->GetDuration(), 1.0f);
    EXPECT_EQ(beep->GetFrequency(), 1000);
    EXPECT_FLOAT_EQ(beep->GetVolume(), 100.0f);
    const CActionIRCode* learned = AsIRCode(power->GetAction(2));
    ASSERT_NE(learned, nullptr);
    EXPECT_EQ(learned->GetIRCodeType(), IRCODE_LEARNED);
    EXPECT_EQ(learned->GetCode().Bytes(), (std::vector<std::uint8_t>{0x1A, 0x2B, 0x3C}));

    // Panel and status field.
    auto* panel = dynamic_cast<CWidgetPanel*>(main->GetWidget(1));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetPanelType(), 9);
    EXPECT_EQ(panel->GetLabel(), "A B");
    EXPECT_EQ(panel->GetColor(), 0xFF0000u);
    EXPECT_EQ(panel->GetFontSize(), 0);
    EXPECT_EQ(panel->GetDimension(false), CDimension(5, 3));
    EXPECT_EQ(panel->GetTransparency(), 0);
    auto* status = dynamic_cast<CWidgetStatusField*>(main->GetWidget(2));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetStatusFieldType(), STATUS_TIME);
    // The status field uses the same two bitmaps as the panel and the button. Equal indexes mean
    // that each bitmap was loaded once and is shared.
    EXPECT_EQ(status->GetBitmap(0), panel->GetBitmap());
    EXPECT_EQ(status->GetBitmap(1), power->GetBitmap(0));
    EXPECT_EQ(status->GetTransparentColorIndex(), 3);
    // Two holders each: the button and the status field for one bitmap, the panel and the status
    // field for the other. Only two bitmaps exist in all, so a widget that loaded its own copy
    // would raise the live count and lower these.
    EXPECT_EQ(doc.BitmapRefs(power->GetBitmap(0)), 2);
    EXPECT_EQ(doc.BitmapRefs(panel->GetBitmap()), 2);
    EXPECT_EQ(doc.LiveBitmaps(), 2);

    // The aliases on the home page and the link counts they raise.
    auto* links = dynamic_cast<CWidgetButton*>(main->GetWidget(3));
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(links->GetNrOfActions(), 3);
    CFolderPage* tuner2 = PageOf(2, 1);
    ASSERT_NE(tuner2, nullptr);
    // A hidden page's name in brackets, as a hidden device's.
    EXPECT_EQ(tuner2->GetFolderName(), "[Tuner 2]");
    EXPECT_TRUE(tuner2->IsHidden());
    auto* gidButton = dynamic_cast<CWidgetButton*>(tuner2->GetWidget(0));
    ASSERT_NE(gidButton, nullptr);
    EXPECT_EQ(gidButton->GetGID(), 0x416);
    EXPECT_EQ(gidButton->GetButtonType(), 0);
    EXPECT_EQ(gidButton->GetLabel(), "Vol+");
    EXPECT_EQ(gidButton->GetDimension(false), CDimension(40, 70)); // "Depth" is a dimension
    CHardkey* volumeDown = tuner->GetHardkey(1);
    // The aliases lie on the home page and aim at the Tuner device, which comes later in the tree,
    // so targets can only be resolved once the tree is built.
    ExpectAliases(*links, tuner, tuner2, gidButton, volumeDown);
    // The device's first page is named by no alias. A count here would mean that links to the
    // device were also given to its first page.
    EXPECT_EQ(PageOf(2, 0)->IsLinked(), 0);

    // The firm key took the default key's place and name; the key with an
    // unknown ID was not placed.
    ASSERT_EQ(tuner->GetNrOfHardkeys(), 5);
    EXPECT_EQ(volumeDown->GetHardkeyName(), "Volume -");
    EXPECT_EQ(volumeDown->GetHardkeyType(), HARDKEY_HARD);
    EXPECT_EQ(volumeDown->GetHardkeyLabel(), "Vol+");
    EXPECT_EQ(volumeDown->GetGID(), 0x100);
    EXPECT_EQ(volumeDown->GetDocument(), &doc);
    // The ids run from 14600 to 14604 in slot order, and placing a key from the file must not
    // disturb that: the key takes over an existing slot instead of being appended.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tuner->GetHardkey(i)->GetHardkeyID(), 14600 + i);
    ASSERT_EQ(tuner->GetNrOfActions(), 1);

    // One action list named by the device, a key and two buttons: each owner
    // holds its own delay.
    CFolderPage* tuner1 = PageOf(2, 0);
    ASSERT_EQ(tuner1->GetNrOfWidgets(), 2);
    auto* first = dynamic_cast<CWidgetButton*>(tuner1->GetWidget(0));
    auto* second = dynamic_cast<CWidgetButton*>(tuner1->GetWidget(1));
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->GetNrOfActions(), 1);
    ASSERT_EQ(second->GetNrOfActions(), 1);
    // Compares pointers, not contents. The owners' actions must be separate objects, because an
    // action shared between two lists would be changed or deleted through one owner while another
    // still holds it.
    EXPECT_NE(first->GetAction(0), second->GetAction(0));
    EXPECT_NE(first->GetAction(0), tuner->GetAction(0));
    EXPECT_NE(first->GetAction(0), volumeDown->GetAction(0));
    EXPECT_EQ(first->GetAction(0)->GetDocument(), &doc);

    // The frame on the first Tuner page groups its two buttons.
    ASSERT_EQ(tuner1->GetNrOfWidgetFrames(), 1);
    CWidgetFrame* frame = tuner1->GetWidgetFrame(0);
    EXPECT_EQ(frame->GetWidgetType(), WIDGET_FRAME);
    ASSERT_EQ(frame->GetNrOfMembers(), 2);
    EXPECT_EQ(frame->GetMember(0), first);
    // Membership is recorded on both sides, in the frame's member list and in the button's group
    // state.
    EXPECT_EQ(first->IsGrouped(), GROUP_FRAME_MEMBER);
}

// The translator's own text, made by hand piece by piece: CR LF line ends,
// several elements on one line, the lower-case bitmap file names, a ROOT
// without id, "ActionList id =" with a blank, frames written as PANEL items
// followed by their children, ids drawn as they are asked for, so that
// references go forward and backward.
TEST_F(ImportRead, TranslatorTextWithItsOwnLayoutLoads) {
    // The bitmaps are packed under lower-case names, unlike those of the other fixture. The
    // expected tree has the same outline as before: root, home, two devices and a template.
    ASSERT_TRUE(Load(ReadFixture("translator_crlf.xml"),
                     {{"Bitmaps/bitmap_id4.bmp", test::viz::TinyBmp(6, 4, 1)},
                      {"Bitmaps/bitmap_id5.bmp", test::viz::TinyBmp(3, 5, 2)}}));
    ASSERT_EQ(Folders(), 5);
    EXPECT_EQ(doc.GetTopFolders()->GetFolder(0)->GetFolderName(), "Vevarud");
    EXPECT_EQ(doc.GetTopFolders()->GetFolder(0)->GetNrOfFolders(), 0);
    CFolderDevice* home = Device(1);
    CFolderDevice* tv = Device(2);
    EXPECT_EQ(home->GetFolderName(), "Home");
    EXPECT_EQ(home->GetFolderType(), FOLDER_HOME_DEVICE);
    EXPECT_EQ(tv->GetFolderName(), "TV");
    EXPECT_EQ(Device(3)->GetFolderName(), "Amp");
    EXPECT_EQ(Device(3)->GetNrOfFolders(), 0);
    EXPECT_EQ(Device(4)->GetFolderName(), "Tpl");
    EXPECT_TRUE(Device(4)->IsDeviceTemplate());
    EXPECT_EQ(PageOf(4, 0)->GetFolderName(), "Fav");

    // Home: the page, the key with the older Vol+ number, the firm key that
    // the network remotes don't have.
    ASSERT_EQ(home->GetNrOfFolders(), 1);
    CFolderPage* main = PageOf(1, 0);
    EXPECT_EQ(main->GetFolderName(), "Main");
    EXPECT_EQ(main->GetFolderType(), FOLDER_HOME_PAGE);
    ExpectVolumeUpRunsADatabaseCode(*home, 0x2A);
    // The other four keys stay without actions, so the firm key was dropped and did not land in a
    // neighbouring slot.
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(home->GetHardkey(i)->GetNrOfActions(), 0);

    ASSERT_EQ(main->GetNrOfWidgets(), 2);
    auto* power = dynamic_cast<CWidgetButton*>(main->GetWidget(0));
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->GetLabel(), "TV-1");
    EXPECT_EQ(power->GetFunctionID().GetFunctionId(), 0x1F);
    EXPECT_EQ(power->GetFontSize(), 10);
    EXPECT_EQ(power->GetColor(0), 0xFFFFFFu);
    EXPECT_EQ(power->GetColorText(1), 0xFFFFFFu);
    EXPECT_EQ(power->GetColor(1), 0u);
    // The y holds the older remote's top margin; the bitmap gives the size.
    EXPECT_EQ(power->GetPosition(false).y, 71);
    EXPECT_EQ(power->GetDimension(false), CDimension(4, 6));
    ASSERT_EQ(power->GetNrOfActions(), 3);
    const CActionIRCode* learned = AsIRCode(power->GetAction(0));
    // A learned code keeps its own bytes, in contrast to the specific code of the TV device below,
    // which is described by a function and extended data.
    ASSERT_TRUE(learned && learned->GetIRCodeType() == IRCODE_LEARNED);
    EXPECT_EQ(learned->GetCode().Bytes(), (std::vector<std::uint8_t>{0x1A, 0x2B, 0x3C}));
    const CActionBeep* beep = AsBeep(power->GetAction(1));
    ASSERT_NE(beep, nullptr);
    EXPECT_FLOAT_EQ(beep->GetDuration(), 1.0f);
    EXPECT_EQ(beep->GetFrequency(), 1000);
    EXPECT_FLOAT_EQ(beep->GetVolume(), 50.0f);
    ASSERT_NE(AsDelay(power->GetAction(2)), nullptr);
    EXPECT_FLOAT_EQ(AsDelay(power->GetAction(2))->GetDelay(), 0.5f);
    auto* links = dynamic_cast<CWidgetButton*>(main->GetWidget(1));
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->GetFontSize(), 0);

    // TV: its identity, its own specific code and its Mute key.
    const CExtendedData ext = tv->GetExtendedData();
    EXPECT_EQ(ext.GetDeviceId().GetDeviceId(), 5);
    EXPECT_EQ(ext.GetCodeSetId().GetCodeSetId(), 0x200);
    EXPECT_EQ(ext.GetBrandId().GetBrandId(), 0x1A);
    ASSERT_EQ(tv->GetNrOfActions(), 1);
    const CActionIRCode* specific = AsIRCode(tv->GetAction(0));
    ASSERT_NE(specific, nullptr);
    // The code names a device identity of its own, 7 with code set 1000, and must not take over
    // the identity of the device it sits in, which is 5 with code set 0x200.
    EXPECT_EQ(specific->GetIRCodeType(), IRCODE_SPECIFIC);
    EXPECT_EQ(specific->GetFunctionID().GetFunctionId(), 0x1C);
    EXPECT_EQ(specific->GetExtendedData().GetDeviceId().GetDeviceId(), 7);
    EXPECT_EQ(specific->GetExtendedData().GetCodeSetId().GetCodeSetId(), 1000);
    ASSERT_EQ(tv->GetNrOfHardkeys(), 5);
    EXPECT_EQ(tv->GetHardkey(4)->GetHardkeyID(), HARDKEY_ID_MUTE);
    EXPECT_EQ(tv->GetHardkey(4)->GetNrOfActions(), 1);
    EXPECT_EQ(tv->GetHardkey(4)->GetFunctionID().GetFunctionId(), 0x0D);

    ASSERT_EQ(tv->GetNrOfFolders(), 2);
    CFolderPage* tv1 = PageOf(2, 0);
    CFolderPage* tv2 = PageOf(2, 1);
    EXPECT_EQ(tv1->GetFolderName(), "TV 1");
    EXPECT_FALSE(tv1->IsHidden());
    EXPECT_EQ(tv2->GetFolderName(), "[TV 2]");
    EXPECT_TRUE(tv2->IsHidden());
    ASSERT_EQ(tv1->GetNrOfWidgets(), 1);
    auto* status = dynamic_cast<CWidgetStatusField*>(tv1->GetWidget(0));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetGID(), 0x107);
    EXPECT_EQ(status->GetStatusFieldType(), STATUS_ACTION_PLAY);
    // Slots 0 and 2 name the same bitmap file as the button, slot 1 is compared with the panel's
    // bitmap below, and slot 3 is filled too. -1 marks a slot without a bitmap.
    EXPECT_EQ(status->GetBitmap(0), power->GetBitmap(0));
    EXPECT_EQ(status->GetBitmap(2), power->GetBitmap(0));
    EXPECT_NE(status->GetBitmap(3), -1);
    EXPECT_EQ(status->GetBitmap(4), -1);

    // The frame came as a panel, then its two buttons, in the page's order.
    ASSERT_EQ(tv2->GetNrOfWidgets(), 3);
    // Written as a panel, so it is a plain widget at index 0, with no entry in the frame list and
    // no grouping of the buttons after it.
    auto* panel = dynamic_cast<CWidgetPanel*>(tv2->GetWidget(0));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetLabel(), "Frame");
    EXPECT_EQ(panel->GetColor(), 0x555555u);
    EXPECT_EQ(panel->GetFontSize(), 8);
    EXPECT_EQ(panel->GetBitmap(), status->GetBitmap(1));
    auto* volume = dynamic_cast<CWidgetButton*>(tv2->GetWidget(1));
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->GetLabel(), "Vol+");
    EXPECT_EQ(volume->GetGID(), 0x416);
    EXPECT_EQ(volume->GetButtonType(), 0);
    EXPECT_EQ(volume->GetPosition(false).x, 110);
    EXPECT_EQ(dynamic_cast<CWidgetButton*>(tv2->GetWidget(2))->GetFontSize(), 12);

    // The aliases named the TV module, its second page, its button and its
    // key before any of them was read.
    ExpectAliases(*links, tv, tv2, volume, tv->GetHardkey(0));
    EXPECT_TRUE(DataEmpty());
}

namespace {

// The same small document in the text forms other writers give it: a byte
// order mark, UTF-16, a declared 8-bit encoding, values broken over lines,
// single quotes and blanks around "=".
struct TextFormCase {
    const char* name;
    // A function instead of a ready string, so that the text is built when the case runs.
    std::function<std::string()> xml;
};

// `label` is the STRING value's text as the document's encoding has it;
// `nl` breaks the lines, also inside the number and truth values.
std::string TextFormDoc(const std::string& declaration, const std::string& label,
                        const std::string& nl) {
    // The break text goes between elements and also into the values: the position becomes "10",
    // break, "20", and GID and Hidden have breaks on both sides. The reader therefore has to trim
    // values and accept any white space between two numbers. The ROOT has no id, which must not
    // matter.
    return declaration + "<ConfigurationFile Mode=\"STANDARD\">" + nl +
           "<Strings><STRING id=\"1\"><ReadOnly>false</ReadOnly><Value>" + label +
           "</Value></STRING></Strings>" + nl + "<Items><ITEM id=\"1\">" + nl + "\t<BUTTON>" + nl +
           "\t\t<Position>" + nl + "\t\t\t<PosXPosY>" + nl + "10" + nl + "20" + nl + "</PosXPosY>" +
           nl + "\t\t</Position>" + nl + "\t\t<Label id=\"1\"/>" + nl + "\t\t<GID>" + nl + "416" +
           nl + "</GID>" + nl + "\t</BUTTON>" + nl + "</ITEM></Items>" + nl +
           "<Pages><PAGE id=\"2\"><Hidden>" + nl + "true" + nl + "</Hidden><Item id=\"1\"/>" +
           "</PAGE></Pages>" + nl +
           "<Modules><MODULE id=\"1\"/><MODULE id=\"2\"><FirstPage id=\"2\"/></MODULE></Modules>" +
           nl + "<Roots><ROOT><UserCF><Home id=\"2\"/><SystemModule id=\"1\"/></UserCF></ROOT>" +
           "</Roots>" + nl + "</ConfigurationFile>" + nl;
}

// UTF-16 little-endian with its byte order mark, from ASCII and two-byte
// UTF-8 sequences.
std::string Utf16Le(const std::string& utf8) {
    // The mark FF FE tells the reader that the low byte comes first, and the loop below writes the
    // code units in that order.
    std::string out = "\xFF\xFE";
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned code = static_cast<unsigned char>(utf8[i]);
        // A lead byte of 0xC0 or more starts a two-byte sequence. For C3 A9 the low five bits give
        // 3, shifted to 0xC0, and the next byte adds 0x29, which makes 0xE9. The index moves past
        // the second byte here. Longer sequences would come out wrong, so the texts passed in must
        // stay below U+0800.
        if (code >= 0xC0) {
            code = ((code & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
        }
        out += static_cast<char>(code & 0xFF);
        out += static_cast<char>(code >> 8);
    }
    return out;
}

// Joins the loading fixture with a table parameter; deriving from TestWithParam would bring in a
// second testing::Test base.
class ImportTextForms : public ImportRead, public ::testing::WithParamInterface<TextFormCase> {};

} // namespace

// Each form of the text has to give the same button and page. The label is the sensitive part,
// since its accented letter arrives as UTF-8, as UTF-16, as Latin-1 or as an escape, and has to
// end up as the single byte E9.
TEST_P(ImportTextForms, ReadTheSame) {
    ASSERT_TRUE(Load(GetParam().xml()));
    auto* button = dynamic_cast<CWidgetButton*>(HomeItem());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetLabel(), "Caf\xE9 -"); // the editor's code page
    EXPECT_EQ(button->GetPosition(false).x, 10);
    EXPECT_EQ(button->GetPosition(false).y, 20);
    // Written as 416 in the file and read as hexadecimal. This GID also makes the button type 0.
    EXPECT_EQ(button->GetGID(), 0x416);
    EXPECT_EQ(button->GetButtonType(), 0);
    EXPECT_TRUE(PageOf(1, 0)->IsHidden());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportTextForms,
    ::testing::Values(
        TextFormCase{"CrLf",
                     [] {
                         // The doubled backslashes put the escapes \x20 and \x2d into the file as
                         // text, for the reader to decode after the XML parser is done.
                         return TextFormDoc("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n",
                                            "Caf\xC3\xA9\\x20\\x2d", "\r\n");
                     }},
        TextFormCase{"Utf8WithByteOrderMark",
                     [] {
                         return TextFormDoc("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n",
                                            "Caf\xC3\xA9 -", "\n");
                     }},
        TextFormCase{"Utf16",
                     [] {
                         // The declaration names UTF-16 as well, so mark and declaration agree.
                         // Utf16Le converts the whole text, declaration included.
                         return Utf16Le(TextFormDoc("<?xml version=\"1.0\" encoding=\"UTF-16\"?>",
                                                    "Caf\xC3\xA9\\x20-", "\r\n"));
                     }},
        TextFormCase{"Latin1Declared",
                     [] {
                         // The bare byte E9 is not valid UTF-8 here. It can be read only because
                         // the declaration names the encoding.
                         return TextFormDoc("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n",
                                            "Caf\xE9 \\x2D", "\n");
                     }},
        TextFormCase{"SingleQuotesAndBlanksAroundEquals",
                     [] {
                         // No declaration and nothing but ASCII, so the accented letter has to
                         // come from its escape. The break text has blanks around the line feed.
                         std::string xml = TextFormDoc("", "Caf\\xe9\\x20\\x2d", " \n ");
                         // Rewrites each id attribute from double to single quotes with blanks
                         // around the equals sign. The search can start again at the same place
                         // because the rewritten attribute no longer matches the pattern.
                         for (size_t at = 0; (at = xml.find(" id=\"", at)) != std::string::npos;) {
                             const size_t end = xml.find('"', at + 5);
                             // The closing quote goes first: the new opening is two characters
                             // longer than the old one, so replacing it first would move the
                             // closing quote away from `end`.
                             xml.replace(end, 1, "'");
                             xml.replace(at, 5, " id = '");
                         }
                         return xml;
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// Loads the same configuration in the nested and in the compact notation and compares the two
// trees as a whole. The first load goes into a document of its own, since both loads would
// otherwise fill the fixture's document.
TEST_F(ImportRead, CompactFormsOfVersionTwoGiveTheSameTree) {
    FakeConfigDocument nested;
    ASSERT_TRUE(Load(ReadFixture("translated_v0.xml"), FixtureBitmaps(), &nested));
    ASSERT_TRUE(Load(ReadFixture("translated_v2.xml"), FixtureBitmaps()));
    EXPECT_TRUE(TreesEqual(*nested.GetTopFolders(), *doc.GetTopFolders()));
    // The one expected difference outside the tree: the version string is present only in the file
    // of version 2.
    EXPECT_EQ(doc.GetSystemProperties().GetZODSegHeader().GetVersionString(), "Translated 2026");
    EXPECT_EQ(nested.GetSystemProperties().GetZODSegHeader().GetVersionString(), "");
}

namespace {

// One value read in both dialect versions.
struct ValueFormCase {
    const char* name;
    // Starts with a blank when not empty, because Dialect pastes it behind another attribute.
    const char* version;  // attribute text on the root element
    const char* children; // of the BUTTON element
    // Gets the button after a successful load. A value that isn't accepted is expected to leave
    // the default, not to fail the load.
    std::function<void(const CWidgetButton&)> check;
};

class ImportValueForms : public ImportRead, public ::testing::WithParamInterface<ValueFormCase> {};

} // namespace

// The case's elements go into the only button of the home page, so each check sees the effect of
// one value on an otherwise empty button.
TEST_P(ImportValueForms, AreReadOnlyInTheirVersion) {
    const ValueFormCase& c = GetParam();
    ASSERT_TRUE(Load(Dialect(std::string("<Items><ITEM id=\"1\"><BUTTON>") + c.children +
                                 "</BUTTON></ITEM></Items>\n",
                             "<Item id=\"1\"/>", "", c.version)));
    auto* button = dynamic_cast<CWidgetButton*>(HomeItem());
    ASSERT_NE(button, nullptr);
    c.check(*button);
}

// The compact position counts only with Version 2; without the attribute it leaves the position at
// 0, and Version 3 reads the nested form. A font name may have 19 letters; with 20 the whole value
// is refused and the size stays at -1, while a negative size becomes 0. GID 415 and 502 set the
// button types 1 and 2, other numbers keep the ordinary type. An id that no bitmap has leaves the
// slot at -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportValueForms,
    ::testing::Values(
        ValueFormCase{"NestedPosition", "", "<Position><PosXPosY>3 4</PosXPosY></Position>",
                      [](const CWidgetButton& b) { EXPECT_EQ(b.GetPosition(false).y, 4); }},
        ValueFormCase{"CompactPositionIgnoredInVersion0", "", "<Position>3 4</Position>",
                      [](const CWidgetButton& b) { EXPECT_EQ(b.GetPosition(false).y, 0); }},
        ValueFormCase{"CompactPosition", " Version=\"2\"", "<Position>3 4</Position>",
                      [](const CWidgetButton& b) { EXPECT_EQ(b.GetPosition(false).x, 3); }},
        ValueFormCase{"OtherVersionReadsNested", " Version=\"3\"",
                      "<Position><PosXPosY>3 4</PosXPosY></Position>",
                      [](const CWidgetButton& b) { EXPECT_EQ(b.GetPosition(false).x, 3); }},
        ValueFormCase{"OneNumberIsNoPosition", "", "<Position><PosXPosY>3</PosXPosY></Position>",
                      [](const CWidgetButton& b) { EXPECT_EQ(b.GetPosition(false).x, 0); }},
        ValueFormCase{"FontNameOfNineteen", "",
                      "<Font><NameSize>ABCDEFGHIJKLMNOPQRS 14</NameSize></Font>",
                      [](const CWidgetButton& b) { EXPECT_EQ(b.GetFontSize(), 14); }},
        ValueFormCase{"FontNameTooLongIsRefused", "",
                      "<Font><NameSize>ABCDEFGHIJKLMNOPQRST 14</NameSize></Font>",
                      [](const CWidgetButton& b) { EXPECT_EQ(b.GetFontSize(), -1); }},
        ValueFormCase{"FontSizeBelowOneIsZero", "", "<Font><NameSize>STANDARD -3</NameSize></Font>",
                      [](const CWidgetButton& b) { EXPECT_EQ(b.GetFontSize(), 0); }},
        ValueFormCase{"GID415", "", "<GID>415</GID>",
                      [](const CWidgetButton& b) { EXPECT_EQ(b.GetButtonType(), 1); }},
        ValueFormCase{"GID502", "", "<GID>502</GID>",
                      [](const CWidgetButton& b) { EXPECT_EQ(b.GetButtonType(), 2); }},
        ValueFormCase{"OtherGIDKeepsOrdinary", "", "<GID>417</GID>",
                      [](const CWidgetButton& b) {
                          // The number is kept even though it does not select a special type: 417
                          // in the file is 0x417 here.
                          EXPECT_EQ(b.GetButtonType(), BUTTON_TYPE_ORDINARY);
                          EXPECT_EQ(b.GetGID(), 0x417);
                      }},
        ValueFormCase{"TextAlignmentSkipped", "", "<TextAlignment>1</TextAlignment>",
                      [](const CWidgetButton& b) { EXPECT_EQ(b.GetColorText(0), 0u); }},
        ValueFormCase{"UndefinedBitmapIgnored", "", "<BitmapNormal id=\"9\"/>",
                      [](const CWidgetButton& b) { EXPECT_EQ(b.GetBitmap(0), -1); }}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

struct TextCase {
    const char* name;
    const char* in;
    const char* out;
};
class ImportUnescape : public ::testing::TestWithParam<TextCase> {};

} // namespace

// An escape is a backslash, an x and exactly two hexadecimal digits in either case.
TEST_P(ImportUnescape, DecodesOnlyWholeEscapes) {
    EXPECT_EQ(CImportReader::UnescapeText(GetParam().in), GetParam().out);
}

// Incomplete or non-hexadecimal sequences stay in the text as they are, so nothing the user wrote
// is lost. An escaped zero byte is dropped, since it would end the label early wherever it is used
// as a C string. Values above 7F become one byte of the editor's code page, not UTF-8.
INSTANTIATE_TEST_SUITE_P(Cases, ImportUnescape,
                         ::testing::Values(TextCase{"Blank", "A\\x20B", "A B"},
                                           TextCase{"PlainLeftAlone", "Power On 2", "Power On 2"},
                                           TextCase{"OtherCharactersNoEscape", "a-b_c", "a-b_c"},
                                           TextCase{"UpperHex", "Vol\\x2B", "Vol+"},
                                           TextCase{"HighByteIsCodePage", "Caf\\xE9", "Caf\xE9"},
                                           TextCase{"NulDropped", "a\\x00b", "ab"},
                                           TextCase{"NotHex", "a\\xzzb", "a\\xzzb"},
                                           TextCase{"CutShort", "ab\\x2", "ab\\x2"},
                                           TextCase{"TwoInARow", "\\x41\\x42", "AB"}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct CodeCase {
    const char* name;
    std::string text;
    // The expected return value; a refused text also has to give an empty byte list.
    bool accepted;
    std::vector<std::uint8_t> bytes;
};
class ImportCode : public ::testing::TestWithParam<CodeCase> {};

} // namespace

TEST_P(ImportCode, IsParsedWithBounds) {
    // Starts with a value in it, so a parser that returns without clearing the output is caught in
    // the refused cases and one that appends in the accepted ones.
    std::vector<std::uint8_t> bytes{9};
    EXPECT_EQ(CImportReader::ParseCode(GetParam().text, bytes), GetParam().accepted);
    EXPECT_EQ(bytes, GetParam().bytes);
}

// A code is a count followed by hexadecimal numbers. Fewer numbers than the count refuse the whole
// text, more are ignored, and each number is cut to its low eight bits, so 1FF gives FF. A count
// of two thousand million must be refused and not reserved in memory. The length bound lies at
// 9999 characters: "1 " with 9997 zeros passes, with 9998 zeros it does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportCode,
    ::testing::Values(CodeCase{"ThreeBytes", "3 1A 2B 3C", true, {0x1A, 0x2B, 0x3C}},
                      CodeCase{"CountZero", "0", false, {}},
                      CodeCase{"MoreNumbersThanCount", "2 1 2 3", true, {1, 2}},
                      CodeCase{"CountLargerThanNumbers", "4 1A 2B", false, {}},
                      CodeCase{"HugeCount", "2000000000 1", false, {}},
                      CodeCase{"LowEightBits", "1 1FF", true, {0xFF}},
                      CodeCase{"StopsAtSemicolon", "3 1 2;3", false, {}},
                      CodeCase{"NotHex", "2 1 zz", false, {}},
                      CodeCase{"Negative", "-1 5", false, {}},
                      CodeCase{"TooLong", "1 " + std::string(9998, '0'), false, {}},
                      CodeCase{"LongestAccepted", "1 " + std::string(9997, '0'), true, {0}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Hostile documents: each loads or fails cleanly (under the sanitizers too)
// and leaves what the check says.

namespace {

// Kept in the unnamed namespace, apart from the struct of the same name in the archive tests,
// which has other members.
struct HostileCase {
    const char* name;
    std::string xml;
    // The expected result of the load. Much malformed content is skipped while the rest still
    // loads, so true is common here.
    bool loads;
    // May be null when the general checks of the test are enough.
    std::function<void(ImportRead&)> check;
};

class ImportHostile : public ImportRead, public ::testing::WithParamInterface<HostileCase> {};

// One action holding two kinds, a delay of 200 and a beep, together with a list that names it.
// Only one kind can win, which the hostile table and KindClashIsSkippedWithATrace look at from two
// sides.
const char* const kDelayAndBeep =
    "<Actions><ACTION id=\"1\"><Delay>200</Delay><Beep><DurationFrequencyVolume>300 1 1"
    "</DurationFrequencyVolume></Beep></ACTION></Actions>"
    "<ActionLists><ACTIONLIST id=\"1\"><Action id=\"1\"/></ACTIONLIST></ActionLists>";

// Builds an item whose children are pasted in unchecked, so that cases can give it references that
// lead nowhere.
std::string Button(int id, const std::string& children = "") {
    return "<ITEM id=\"" + std::to_string(id) + "\"><BUTTON>" + children + "</BUTTON></ITEM>";
}

} // namespace

// The part common to the cases: the expected result, an empty working folder either way, and no
// half-built tree after a failure. The case's own check runs last and can count on the load's
// result.
TEST_P(ImportHostile, FailsOrLoadsCleanly) {
    const HostileCase& c = GetParam();
    EXPECT_EQ(Load(c.xml, FixtureBitmaps()), c.loads);
    EXPECT_TRUE(DataEmpty());
    if (!c.loads) {
        EXPECT_EQ(Folders(), 0);
    }
    if (c.check)
        c.check(*this);
}

// The first five cases lack something a document can't do without: the ConfigurationFile element,
// well-formed XML, the Roots section, a home module, or a home module distinct from the system
// module. The others load. In PageChainCycle pages 3 and 4 point to each other and must each
// appear once; in PageBeforeItems the page is read before its item exists, so it stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportHostile,
    ::testing::Values(
        HostileCase{"MissingRoots",
                    "<ConfigurationFile><Modules><MODULE id=\"1\"/></Modules></ConfigurationFile>",
                    false, nullptr},
        HostileCase{"NoConfigurationFile", "<Other/>", false, nullptr},
        HostileCase{"NotXml", "<ConfigurationFile><Roots>", false, nullptr},
        HostileCase{"RootsWithoutHome",
                    "<ConfigurationFile><Modules><MODULE id=\"1\"/></Modules><Roots><ROOT "
                    "id=\"1\"><UserCF><SystemModule id=\"1\"/></UserCF></ROOT></Roots>"
                    "</ConfigurationFile>",
                    false, nullptr},
        HostileCase{"SystemModuleIsHome",
                    "<ConfigurationFile><Modules><MODULE id=\"1\"/></Modules><Roots><ROOT "
                    "id=\"1\"><UserCF><Home id=\"1\"/><SystemModule id=\"1\"/></UserCF></ROOT>"
                    "</Roots></ConfigurationFile>",
                    false, nullptr},
        HostileCase{"EmptyRootWhenNoSystemModule",
                    "<ConfigurationFile><Modules><MODULE id=\"2\"/></Modules><Roots><ROOT "
                    "id=\"1\"><UserCF><Home id=\"2\"/></UserCF></ROOT></Roots>"
                    "</ConfigurationFile>",
                    true,
                    [](ImportRead& t) {
                        // Just the root and the home device. No module describes the root, so it
                        // is made with its default name.
                        ASSERT_EQ(t.Folders(), 2);
                        EXPECT_EQ(t.doc.GetTopFolders()->GetFolder(0)->GetFolderName(), "Vevarud");
                        // A home without pages gets its home page.
                        CFolderPage* page = t.PageOf(1, 0);
                        ASSERT_NE(page, nullptr);
                        EXPECT_EQ(page->GetFolderName(), "Home Page");
                        EXPECT_EQ(page->GetFolderType(), FOLDER_HOME_PAGE);
                        EXPECT_EQ(page->GetDimension(false), CDimension(468, 582));
                    }},
        HostileCase{"ActionWithTwoKinds",
                    Dialect(std::string(kDelayAndBeep) + "<Items>" +
                                Button(1, "<ActionList id=\"1\"/>") + "</Items>",
                            "<Item id=\"1\"/>"),
                    true,
                    [](ImportRead& t) {
                        auto* b = dynamic_cast<CWidgetButton*>(t.HomeItem());
                        ASSERT_NE(b, nullptr);
                        // The delay comes first in the action and wins; 200 in the file is in
                        // milliseconds and becomes 0.2 seconds. The beep is dropped, not added as
                        // a second action.
                        ASSERT_EQ(b->GetNrOfActions(), 1);
                        ASSERT_NE(AsDelay(b->GetAction(0)), nullptr);
                        EXPECT_FLOAT_EQ(AsDelay(b->GetAction(0))->GetDelay(), 0.2f);
                    }},
        HostileCase{"ButtonRefNamesAPanel",
                    Dialect("<Items><ITEM id=\"5\"><PANEL/></ITEM></Items>"
                            "<Actions><ACTION id=\"1\"><BUTTONALIAS><ModuleRef id=\"2\"/>"
                            "<ButtonRef id=\"5\"/></BUTTONALIAS></ACTION></Actions>"
                            "<ActionLists><ACTIONLIST id=\"1\"><Action id=\"1\"/></ACTIONLIST>"
                            "</ActionLists><Items>" +
                                Button(1, "<ActionList id=\"1\"/>") + "</Items>",
                            "<Item id=\"1\"/><Item id=\"5\"/>"),
                    true,
                    [](ImportRead& t) {
                        auto* b = dynamic_cast<CWidgetButton*>(t.HomeItem());
                        ASSERT_NE(b, nullptr);
                        // The alias stays in the list although its button reference names a panel.
                        // It has no target, and the module it names is not counted as linked
                        // either, since a link is counted only for a complete alias.
                        ASSERT_EQ(b->GetNrOfActions(), 1);
                        const CActionAlias* a = AsAlias(b->GetAction(0));
                        ASSERT_NE(a, nullptr);
                        EXPECT_EQ(a->GetWidgetButton(), nullptr);
                        EXPECT_EQ(t.Device(1)->IsLinked(), 0);
                        EXPECT_NE(dynamic_cast<CWidgetPanel*>(t.HomeItem(1)), nullptr);
                    }},
        HostileCase{"OneItemIdForTwoKinds",
                    Dialect("<Items>" + Button(1, "<GID>416</GID>") +
                                "<ITEM id=\"1\"><PANEL><GID>420</GID></PANEL></ITEM></Items>",
                            "<Item id=\"1\"/>"),
                    true,
                    [](ImportRead& t) {
                        // The first record with the id is kept. Had the panel replaced it, the
                        // cast would give null; had both been taken, the page would have two
                        // widgets.
                        auto* b = dynamic_cast<CWidgetButton*>(t.HomeItem());
                        ASSERT_NE(b, nullptr);
                        EXPECT_EQ(b->GetGID(), 0x416);
                        EXPECT_EQ(t.PageOf(1, 0)->GetNrOfWidgets(), 1);
                    }},
        HostileCase{"ItemNamedByTwoPages",
                    Dialect("<Items>" + Button(1) +
                                "</Items><Pages><PAGE id=\"3\"><Item id=\"1\"/></PAGE></Pages>",
                            "<Item id=\"1\"/>", "<MODULE id=\"3\"><FirstPage id=\"3\"/></MODULE>"),
                    true,
                    [](ImportRead& t) {
                        // The section with page 3 stands before the skeleton's own page 2, so page
                        // 3 is read first and takes the item. An item can lie on one page only,
                        // otherwise two pages would own the same widget.
                        EXPECT_EQ(t.PageOf(1, 0)->GetNrOfWidgets(), 0);
                        EXPECT_EQ(t.PageOf(2, 0)->GetNrOfWidgets(), 1);
                    }},
        HostileCase{"PageChainCycle",
                    Dialect("<Pages><PAGE id=\"3\"><Next id=\"4\"/></PAGE><PAGE id=\"4\"><Next "
                            "id=\"3\"/></PAGE></Pages>",
                            "", "<MODULE id=\"3\"><FirstPage id=\"3\"/></MODULE>"),
                    true, [](ImportRead& t) { EXPECT_EQ(t.Device(2)->GetNrOfFolders(), 2); }},
        HostileCase{"PageInTwoChains",
                    Dialect("", "",
                            "<MODULE id=\"3\"><FirstPage id=\"2\"/><Next id=\"4\"/></MODULE>"
                            "<MODULE id=\"4\"><FirstPage id=\"2\"/></MODULE>"),
                    true,
                    [](ImportRead& t) {
                        // Page 2 is named by the home device and by both modules. The home device
                        // gets it, and the other two are still created, without pages.
                        ASSERT_EQ(t.Folders(), 4);
                        EXPECT_EQ(t.Device(1)->GetNrOfFolders(), 1);
                        EXPECT_EQ(t.Device(2)->GetNrOfFolders(), 0);
                        EXPECT_EQ(t.Device(3)->GetNrOfFolders(), 0);
                    }},
        HostileCase{"ModuleChainCycleThroughHome",
                    Dialect("", "",
                            "<MODULE id=\"3\"><Next id=\"4\"/></MODULE><MODULE id=\"4\"><Next "
                            "id=\"2\"/></MODULE><MODULE id=\"2\"><Next id=\"3\"/></MODULE>"),
                    true,
                    [](ImportRead& t) {
                        // Home once, then 3 and 4 once each.
                        ASSERT_EQ(t.Folders(), 4);
                        // Module 2 appears twice in the section, and its second record adds the
                        // Next that closes the ring 2, 3, 4 and back to 2. A walk that did not
                        // remember the modules it has placed would run on without end.
                        EXPECT_EQ(t.Device(1)->GetFolderType(), FOLDER_HOME_DEVICE);
                    }},
        HostileCase{"KeyNamedByTwoModules",
                    Dialect("<Actions><ACTION id=\"1\"><Delay>1</Delay></ACTION></Actions>"
                            "<ActionLists><ACTIONLIST id=\"1\"><Action id=\"1\"/></ACTIONLIST>"
                            "</ActionLists><Keys><KEY id=\"1\"><HARDKEY><KeyActionList id=\"1\"/>"
                            "</HARDKEY><KeyID>14602</KeyID></KEY><KEY id=\"2\"><KeyID>14602"
                            "</KeyID></KEY></Keys>",
                            "", "<MODULE id=\"3\"><Key id=\"1\"/><Key id=\"2\"/></MODULE>"),
                    true,
                    [](ImportRead& t) {
                        // The home module (2) has no Key; module 3 takes key 1 and
                        // refuses key 2, whose ID is placed already.
                        CFolderDevice* d = t.Device(2);
                        // Id 14602 belongs to slot 2, counted from 14600. Key 1 brings one action
                        // and key 2 none, so the count of 1 shows which of them was placed.
                        ASSERT_EQ(d->GetNrOfHardkeys(), 5);
                        EXPECT_EQ(d->GetHardkey(2)->GetNrOfActions(), 1);
                        EXPECT_EQ(d->GetHardkey(2)->GetHardkeyName(), "Channel +");
                    }},
        HostileCase{"OversizedCodeCount",
                    Dialect("<Actions><ACTION id=\"1\"><IRCODE><BASICIRCODE><Code>9 1 2</Code>"
                            "</BASICIRCODE></IRCODE></ACTION></Actions><ActionLists><ACTIONLIST "
                            "id=\"1\"><Action id=\"1\"/></ACTIONLIST></ActionLists><Items>" +
                                Button(1, "<ActionList id=\"1\"/>") + "</Items>",
                            "<Item id=\"1\"/>"),
                    true,
                    [](ImportRead& t) {
                        auto* b = dynamic_cast<CWidgetButton*>(t.HomeItem());
                        ASSERT_NE(b, nullptr);
                        const CActionIRCode* ir = AsIRCode(b->GetAction(0));
                        ASSERT_NE(ir, nullptr);
                        // The code announces 9 bytes and brings 2, so it is refused as a whole.
                        // The action itself stays, as a learned code without bytes.
                        EXPECT_EQ(ir->GetIRCodeType(), IRCODE_LEARNED);
                        EXPECT_EQ(ir->GetCode().GetNrOfCodeElements(), 0);
                    }},
        HostileCase{"BitmapPathsOutsideTheFolder",
                    Dialect("<Bitmaps><BITMAP id=\"1\"><FileName>.\\..\\..\\x.bmp</FileName>"
                            "</BITMAP><BITMAP id=\"2\"><FileName>/etc/passwd</FileName></BITMAP>"
                            "<BITMAP id=\"3\"><FileName>C:\\x.bmp</FileName></BITMAP><BITMAP "
                            "id=\"4\"><FileName>.\\Bitmaps</FileName></BITMAP></Bitmaps><Items>" +
                                Button(1, "<BitmapNormal id=\"1\"/><BitmapPressed id=\"2\"/>"
                                          "<BitmapNormal id=\"3\"/><BitmapNormal id=\"4\"/>") +
                                "</Items>",
                            "<Item id=\"1\"/>"),
                    true,
                    [](ImportRead& t) {
                        // The four names climb out of the folder, start at the file system's root,
                        // carry a drive letter, or name a folder instead of a file. None may be
                        // loaded, so the slot stays empty and no bitmap is left registered.
                        EXPECT_EQ(t.HomeItem()->GetBitmap(0), -1);
                        EXPECT_EQ(t.doc.LiveBitmaps(), 0);
                    }},
        HostileCase{"NineStatusBitmaps",
                    Dialect(
                        "<Bitmaps><BITMAP id=\"1\"><FileName>.\\BITMAPS\\bitmap_ID1.bmp"
                        "</FileName></BITMAP></Bitmaps><Items><ITEM id=\"1\"><STATUSFIELD>" +
                            [] {
                                std::string s;
                                // One reference more than the status field has slots for.
                                for (int i = 0; i < 9; ++i)
                                    s += "<Bitmap id=\"1\"/>";
                                return s;
                            }() +
                            "<GID>107</GID></STATUSFIELD></ITEM></Items>",
                        "<Item id=\"1\"/>"),
                    true,
                    [](ImportRead& t) {
                        // The first eight references fill slots 0 to 7 and the ninth is dropped
                        // without a reference being counted. The file name in this case differs
                        // from the packed one in upper and lower case and uses backslashes, and it
                        // is found all the same.
                        auto* f = dynamic_cast<CWidgetStatusField*>(t.HomeItem());
                        ASSERT_NE(f, nullptr);
                        EXPECT_EQ(f->GetStatusFieldType(), STATUS_ACTION_PLAY);
                        EXPECT_GE(f->GetBitmap(7), 0);
                        EXPECT_EQ(t.doc.BitmapRefs(f->GetBitmap(0)), 8);
                    }},
        HostileCase{"FrameBeforeItsMembersAndStrayMembers",
                    Dialect("<Items><ITEM id=\"3\"><FRAME><Item id=\"1\"/></FRAME></ITEM>" +
                                Button(1) + Button(2) +
                                "<ITEM id=\"4\"><FRAME><Item id=\"2\"/><Item id=\"4\"/>"
                                "<Item id=\"3\"/><Item id=\"5\"/></FRAME></ITEM>" +
                                Button(5) + "</Items>",
                            "<Item id=\"1\"/><Item id=\"3\"/><Item id=\"4\"/>"),
                    true,
                    [](ImportRead& t) {
                        // Frame 3 names button 1 before that button was read, so it gets no
                        // member. Frame 4 names a button without a page, itself, another frame and
                        // a button that is read later; none of these may be a member. Both frames
                        // stay on the page, empty.
                        CFolderPage* p = t.PageOf(1, 0);
                        ASSERT_EQ(p->GetNrOfWidgets(), 1);
                        ASSERT_EQ(p->GetNrOfWidgetFrames(), 2);
                        EXPECT_EQ(p->GetWidgetFrame(0)->GetNrOfMembers(), 0);
                        // Button 2 lies on no page: it leaves frame 4.
                        EXPECT_EQ(p->GetWidgetFrame(1)->GetNrOfMembers(), 0);
                        EXPECT_EQ(p->GetWidget(0)->IsGrouped(), GROUP_FREE);
                    }},
        HostileCase{"PageBeforeItems",
                    "<ConfigurationFile><Pages><PAGE id=\"2\"><Item id=\"1\"/></PAGE></Pages>"
                    "<Items>" +
                        Button(1) +
                        "</Items><Modules><MODULE id=\"2\"><FirstPage id=\"2\"/></MODULE>"
                        "</Modules><Roots><ROOT id=\"1\"><UserCF><Home id=\"2\"/></UserCF></ROOT>"
                        "</Roots></ConfigurationFile>",
                    true, [](ImportRead& t) { EXPECT_EQ(t.PageOf(1, 0)->GetNrOfWidgets(), 0); }},
        HostileCase{"AliasTargetsThatAreNotPlaced",
                    Dialect("<Actions><ACTION id=\"1\"><JUMPALIAS><ModuleRef id=\"8\"/><PageRef "
                            "id=\"9\"/></JUMPALIAS></ACTION><ACTION id=\"2\"><KEYALIAS><ModuleRef "
                            "id=\"2\"/><KeyRef id=\"777\"/></KEYALIAS></ACTION><ACTION id=\"3\">"
                            "<BUTTONALIAS><ModuleRef id=\"2\"/><ButtonRef id=\"6\"/></BUTTONALIAS>"
                            "</ACTION></Actions><ActionLists><ACTIONLIST id=\"1\"><Action "
                            "id=\"1\"/><Action id=\"2\"/><Action id=\"3\"/></ACTIONLIST>"
                            "</ActionLists><Items>" +
                                Button(1, "<ActionList id=\"1\"/>") +
                                Button(7, "<ActionList id=\"1\"/>") + "</Items>",
                            "<Item id=\"1\"/>"),
                    true,
                    [](ImportRead& t) {
                        auto* b = dynamic_cast<CWidgetButton*>(t.HomeItem());
                        ASSERT_NE(b, nullptr);
                        // The three aliases name a missing module and page, an unknown key and an
                        // undefined button. They stay as actions without a target, so the list
                        // keeps its length. The last two name the home module, which does exist,
                        // but an alias that is not resolved does not count as a link to it. Button
                        // 7 uses the same list without lying on a page.
                        ASSERT_EQ(b->GetNrOfActions(), 3);
                        EXPECT_EQ(AsAlias(b->GetAction(0))->GetFolderDevice(), nullptr);
                        EXPECT_EQ(AsAlias(b->GetAction(0))->GetFolderPage(), nullptr);
                        EXPECT_EQ(AsAlias(b->GetAction(1))->GetHardkey(), nullptr);
                        EXPECT_EQ(AsAlias(b->GetAction(2))->GetWidgetButton(), nullptr);
                        EXPECT_EQ(t.Device(1)->IsLinked(), 0);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// The translator can write the old home page into the system module, which
// becomes the root; no tree or VIZ file shows ordinary pages there. They come
// to the home device as home pages, in their chain's order, after its own
// pages (or in place of the empty page an empty home device would get), and
// the aliases aimed at them through the system module follow them.
TEST_F(ImportRead, SystemModulePagesBecomeHomePages) {
    // Module 1 is the system module with the page chain 5, 6, named Old and Older. Button 21, on
    // module 3's page, holds a jump to page 6 and an alias of button 20 on page 5, both naming
    // module 1. `homeFirst` goes into module 2 and decides whether the home device has a page of
    // its own.
    const auto xml = [](const std::string& homeFirst) {
        return "<ConfigurationFile><Strings><STRING id=\"1\"><Value>Old</Value></STRING>"
               "<STRING id=\"2\"><Value>Older</Value></STRING><STRING id=\"3\"><Value>Own"
               "</Value></STRING></Strings><Actions><ACTION id=\"1\"><JUMPALIAS><ModuleRef "
               "id=\"1\"/><PageRef id=\"6\"/></JUMPALIAS></ACTION><ACTION id=\"2\">"
               "<BUTTONALIAS><ModuleRef id=\"1\"/><ButtonRef id=\"20\"/></BUTTONALIAS>"
               "</ACTION></Actions><ActionLists><ACTIONLIST id=\"1\"><Action id=\"1\"/>"
               "<Action id=\"2\"/></ACTIONLIST></ActionLists><Items>" +
               Button(20) + Button(21, "<ActionList id=\"1\"/>") +
               "</Items><Pages><PAGE id=\"5\"><Name id=\"1\"/><Next id=\"6\"/><Item "
               "id=\"20\"/></PAGE><PAGE id=\"6\"><Name id=\"2\"/></PAGE><PAGE id=\"7\"><Name "
               "id=\"3\"/></PAGE><PAGE id=\"8\"><Item id=\"21\"/></PAGE></Pages><Modules><MODULE "
               "id=\"1\"><FirstPage id=\"5\"/></MODULE><MODULE "
               "id=\"2\">" +
               homeFirst +
               "</MODULE><MODULE id=\"3\"><FirstPage id=\"8\"/></MODULE></Modules><Roots>"
               "<ROOT id=\"1\"><UserCF><Home id=\"2\"/><SystemModule id=\"1\"/><Device "
               "id=\"3\"/></UserCF></ROOT></Roots></ConfigurationFile>";
    };
    const struct {
        const char* name;
        std::string homeFirst;
        std::vector<std::string> pages;
    } cases[] = {
        {"empty home device", "", {"Old", "Older"}},
        {"home device with a page", "<FirstPage id=\"7\"/>", {"Own", "Old", "Older"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeConfigDocument into;
        // Made for each round, so that the lines counted at the end belong to this load alone.
        TraceCapture trace(TRACE_COMMAND);
        ASSERT_TRUE(Load(xml(c.homeFirst), {}, &into));
        CFolder* root = into.GetTopFolders()->GetFolder(0);
        auto* home = dynamic_cast<CFolderDevice*>(into.GetTopFolders()->GetFolder(1));
        auto* device = dynamic_cast<CFolderDevice*>(into.GetTopFolders()->GetFolder(2));
        ASSERT_TRUE(root && home && device);
        EXPECT_EQ(root->GetNrOfFolders(), 0);
        ASSERT_EQ(home->GetNrOfFolders(), static_cast<int>(c.pages.size()));
        for (int i = 0; i < home->GetNrOfFolders(); ++i) {
            EXPECT_EQ(home->GetFolder(i)->GetFolderName(), c.pages[static_cast<size_t>(i)]);
            EXPECT_EQ(home->GetFolder(i)->GetFolderType(), FOLDER_HOME_PAGE);
        }
        // The two moved pages are the last ones, so this is the index of the first: 0 when the
        // home device had no page, 1 when it had one.
        const int moved = home->GetNrOfFolders() - 2;
        auto* old = dynamic_cast<CFolderPage*>(home->GetFolder(moved));
        auto* older = dynamic_cast<CFolderPage*>(home->GetFolder(moved + 1));
        ASSERT_TRUE(old && older);
        ASSERT_EQ(old->GetNrOfWidgets(), 1);
        auto* target = dynamic_cast<CWidgetButton*>(old->GetWidget(0));

        auto* button = dynamic_cast<CWidgetButton*>(
            dynamic_cast<CFolderPage*>(device->GetFolder(0))->GetWidget(0));
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(button->GetNrOfActions(), 2);
        const CActionAlias* jump = AsAlias(button->GetAction(0));
        const CActionAlias* alias = AsAlias(button->GetAction(1));
        ASSERT_TRUE(jump && alias);
        // The file names the system module, but the alias has to give the home device, because
        // that is where the page lies now. An alias still holding the root would name a device
        // that does not have the page.
        EXPECT_EQ(jump->GetFolderDevice(), home);
        EXPECT_EQ(jump->GetFolderPage(), older);
        EXPECT_EQ(alias->GetFolderDevice(), home);
        EXPECT_EQ(alias->GetFolderPage(), old);
        EXPECT_EQ(alias->GetWidgetButton(), target);
        // Counts have to move along with the targets: 2 for the home device, 1 for each page and
        // for the button, and none left on the root.
        EXPECT_EQ(root->IsLinked(), 0);
        EXPECT_EQ(home->IsLinked(), 2);
        EXPECT_EQ(old->IsLinked(), 1);
        EXPECT_EQ(older->IsLinked(), 1);
        EXPECT_EQ(target->IsLinked(), 1);

        const std::vector<std::string> lines = trace.Lines();
        // One line for each moved page and none for the home device's own page, so the expected
        // number is the same in both cases.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) {
                                    return l.find("moved to the home device") != std::string::npos;
                                }),
                  2);
    }
}

// A system module with its full set of system pages keeps them at the root
// as the device and page overview templates and the system page, which the
// system properties edit; only a page after them is a home page. A jump to
// the system page still names the root.
TEST_F(ImportRead, SystemModuleKeepsItsSystemPagesAtTheRoot) {
    // Page 7 of the generated document is the system page, the third one kept at the root; the
    // jump on module 3's page aims at it. Button 20 is the item placed on it, and page 9 is the
    // extra page that carries button 21.
    const std::string xml = test::viz::SystemPagesImportXml(
        "<Actions><ACTION id=\"1\"><JUMPALIAS><ModuleRef id=\"1\"/><PageRef id=\"7\"/>"
        "</JUMPALIAS></ACTION></Actions><ActionLists><ACTIONLIST id=\"1\"><Action id=\"1\"/>"
        "</ACTIONLIST></ActionLists><Items>" +
            Button(20) + Button(21, "<ActionList id=\"1\"/>") + "</Items>",
        "<Item id=\"20\"/>", "<PAGE id=\"9\"><Item id=\"21\"/></PAGE>",
        "<MODULE id=\"3\"><FirstPage id=\"9\"/></MODULE>", "<Device id=\"3\"/>");
    ASSERT_TRUE(Load(xml));
    CFolder* root = doc.GetTopFolders()->GetFolder(0);
    CFolderDevice* home = Device(1);
    ASSERT_TRUE(root && home && Device(2));

    // Order matters as well as type: the folders at the root are found by their position in the
    // loop below.
    const std::pair<const char*, int> kept[] = {{"Devices", FOLDER_DEVICE_OVERVIEW_TEMPLATE},
                                                {"Pages", FOLDER_PAGE_OVERVIEW_TEMPLATE},
                                                {"System", FOLDER_SYSTEM_PAGE}};
    ASSERT_EQ(root->GetNrOfFolders(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(root->GetFolder(i)->GetFolderName(), kept[i].first);
        EXPECT_EQ(root->GetFolder(i)->GetFolderType(), kept[i].second);
    }
    ASSERT_EQ(home->GetNrOfFolders(), 1); // in place of the empty "Home Page"
    EXPECT_EQ(home->GetFolder(0)->GetFolderName(), "home");
    EXPECT_EQ(home->GetFolder(0)->GetFolderType(), FOLDER_HOME_PAGE);

    auto* system = dynamic_cast<CFolderPage*>(root->GetFolder(2));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetNrOfWidgets(), 1);
    auto* button = dynamic_cast<CWidgetButton*>(PageOf(2, 0)->GetWidget(0));
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->GetNrOfActions(), 1);
    const CActionAlias* jump = AsAlias(button->GetAction(0));
    ASSERT_NE(jump, nullptr);
    // The opposite of SystemModulePagesBecomeHomePages: the page stays, so the alias keeps the
    // root as its device, and the link count goes to the page where it is.
    EXPECT_EQ(jump->GetFolderDevice(), root);
    EXPECT_EQ(jump->GetFolderPage(), system);
    EXPECT_EQ(system->IsLinked(), 1);
}

// Under the translator's home-page rule the old home module's key lists are
// the system module's (the root's) and the home module comes without them;
// the actions move to the home device's keys of the same ids and the key
// aliases naming the root follow. When the home device's keys run anything,
// the root holds copies and nothing moves.
TEST_F(ImportRead, SystemModuleKeysComeToAnEmptyHomeDevice) {
    // Keys 4 and 5 both carry the older number 8, which is Vol+. Key 4 sits in the system module
    // and runs list 1, which names action 1 twice, so it has two delays of 500 ms and the function
    // 6. Key 5 runs a single delay of 700 ms and is given to the home module only in the second
    // case. Button 21 holds an alias of the system module's key.
    const auto xml = [](const std::string& homeKeys) {
        return "<ConfigurationFile><Actions><ACTION id=\"1\"><Delay>500</Delay></ACTION>"
               "<ACTION id=\"2\"><Delay>700</Delay></ACTION><ACTION id=\"3\"><KEYALIAS>"
               "<ModuleRef id=\"1\"/><KeyRef id=\"8\"/></KEYALIAS></ACTION></Actions>"
               "<ActionLists><ACTIONLIST id=\"1\"><Action id=\"1\"/><Action id=\"1\"/>"
               "</ACTIONLIST><ACTIONLIST id=\"2\"><Action id=\"2\"/></ACTIONLIST>"
               "<ACTIONLIST id=\"3\"><Action id=\"3\"/></ACTIONLIST></ActionLists><Items>" +
               Button(21, "<ActionList id=\"3\"/>") +
               "</Items><Keys><KEY id=\"4\"><HARDKEY><KeyActionList id=\"1\"/></HARDKEY>"
               "<KeyID>8</KeyID><UDP_FunctionID>6</UDP_FunctionID></KEY><KEY id=\"5\"><HARDKEY>"
               "<KeyActionList id=\"2\"/></HARDKEY><KeyID>8</KeyID></KEY></Keys><Pages>"
               "<PAGE id=\"8\"><Item id=\"21\"/></PAGE></Pages><Modules><MODULE id=\"1\">"
               "<Key id=\"4\"/></MODULE><MODULE id=\"2\">" +
               homeKeys +
               "</MODULE><MODULE id=\"3\"><FirstPage id=\"8\"/></MODULE></Modules><Roots>"
               "<ROOT id=\"1\"><UserCF><Home id=\"2\"/><SystemModule id=\"1\"/><Device "
               "id=\"3\"/></UserCF></ROOT></Roots></ConfigurationFile>";
    };
    // In the first case the home device's Vol+ ends up with the two moved actions and the root's
    // with none. In the second it keeps its single action and the root keeps its two. The first
    // delay tells whose actions they are: 0.5 s from key 4, 0.7 s from key 5.
    const struct {
        const char* name;
        std::string homeKeys;
        int homeActions, rootActions; // on Vol+
        float firstDelay;             // of the home device's Vol+
    } cases[] = {
        {"the home-page rule", "", 2, 0, 0.5f},
        {"keys on the home module", "<Key id=\"5\"/>", 1, 2, 0.7f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeConfigDocument into;
        TraceCapture trace(TRACE_COMMAND);
        ASSERT_TRUE(Load(xml(c.homeKeys), {}, &into));
        auto* root = dynamic_cast<CFolderDevice*>(into.GetTopFolders()->GetFolder(0));
        auto* home = dynamic_cast<CFolderDevice*>(into.GetTopFolders()->GetFolder(1));
        auto* device = dynamic_cast<CFolderDevice*>(into.GetTopFolders()->GetFolder(2));
        ASSERT_TRUE(root && home && device);
        CHardkey* rootKey = root->GetHardkey(0);
        CHardkey* homeKey = home->GetHardkey(0);
        ASSERT_TRUE(rootKey && homeKey);
        ASSERT_EQ(homeKey->GetHardkeyID(), HARDKEY_ID_VOLUME_UP);
        ASSERT_EQ(homeKey->GetNrOfActions(), c.homeActions);
        EXPECT_EQ(rootKey->GetNrOfActions(), c.rootActions);
        const auto* delay = dynamic_cast<const CActionDelay*>(homeKey->GetAction(0));
        ASSERT_NE(delay, nullptr);
        EXPECT_FLOAT_EQ(delay->GetDelay(), c.firstDelay);
        for (int i = 1; i < home->GetNrOfHardkeys(); ++i)
            EXPECT_EQ(home->GetHardkey(i)->GetNrOfActions(), 0) << i;

        auto* button = dynamic_cast<CWidgetButton*>(
            dynamic_cast<CFolderPage*>(device->GetFolder(0))->GetWidget(0));
        ASSERT_NE(button, nullptr);
        const CActionAlias* alias = AsAlias(button->GetAction(0));
        ASSERT_NE(alias, nullptr);
        // A root key without actions means that they were moved; the expectations below all follow
        // from this one flag.
        const bool moved = c.rootActions == 0;
        // Device and key of the alias have to change together, since a key of one device under the
        // name of another would be no valid target.
        EXPECT_EQ(alias->GetFolderDevice(), moved ? home : root);
        EXPECT_EQ(alias->GetHardkey(), moved ? homeKey : rootKey);
        EXPECT_EQ((moved ? homeKey : rootKey)->IsLinked(), 1);
        EXPECT_EQ((moved ? rootKey : homeKey)->IsLinked(), 0);
        EXPECT_EQ(home->IsLinked(), moved ? 1 : 0);
        EXPECT_EQ(root->IsLinked(), moved ? 0 : 1);
        // The function id goes with the actions, and the root's key falls back to the default one,
        // so it is not left looking programmed.
        if (moved) {
            EXPECT_EQ(homeKey->GetFunctionID().GetFunctionId(), 6);
            EXPECT_EQ(rootKey->GetFunctionID(), CFunctionID());
        }

        const std::vector<std::string> lines = trace.Lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) {
                                    return l.find("hard key \"Volume +\" of the system module "
                                                  "moved to the home device") != std::string::npos;
                                }),
                  moved ? 1 : 0);
    }
}

TEST_F(ImportRead, ProgressStartsAtFiveAndEndsAtNinety) {
    std::string xml = Dialect("");
    // Dialect gives 3 sections; 14 comments make 17 children.
    const std::string comments = [] {
        std::string s;
        for (int i = 0; i < 14; ++i)
            s += "<!-- c -->";
        return s;
    }();
    // Put inside the root element, directly before its first section. Comments are child nodes to
    // the parser, so they take part in the reader's progress steps without holding anything to
    // load.
    xml.insert(xml.find("<Pages>"), comments);
    std::atomic<float> progress{0.0f};
    std::atomic<bool> cancel{false};
    pugi::xml_document parsed;
    // The reader is driven directly here, without an archive or the factory, so that progress and
    // cancel can be watched through the test's own atomics.
    ASSERT_TRUE(XmlLoadText(parsed, xml, "test"));
    // A cancel is seen before the first section.
    CImportReader reader(doc, home.Root(), {&progress, nullptr, &cancel});
    cancel.store(true);
    EXPECT_EQ(reader.Read(parsed), CImportReader::Result::Cancelled);
    // 5 is the value set before the first section. A higher one would mean that a section was read
    // in spite of the cancel.
    EXPECT_FLOAT_EQ(progress.load(), 5.0f);
    // A second reader on the same document and the same parsed text, this time without a cancel
    // flag, which is allowed to be null. The cancelled run must not have left anything behind that
    // hinders this one.
    CImportReader again(doc, home.Root(), {&progress, nullptr, nullptr});
    EXPECT_EQ(again.Read(parsed), CImportReader::Result::Loaded);
    EXPECT_FLOAT_EQ(progress.load(), 90.0f);
}

// The type in the archive's comment differs from the usual import type, but the content is read by
// the same path and gives the same five top folders.
TEST_F(ImportRead, ArchiveOfTheOlderFamilyLoadsTheSameWay) {
    const fs::path file =
        Pack(ReadFixture("translated_v0.xml"), FixtureBitmaps(), CONFIG_DOC_OLDER_FAMILY);
    CFactoryHJV factory;
    EXPECT_EQ(factory.GetDocumentType(file), CONFIG_DOC_OLDER_FAMILY);
    ASSERT_TRUE(factory.LoadArchitecture(&doc));
    EXPECT_EQ(Folders(), 5);
    EXPECT_EQ(factory.GetDocument(), &doc);
}

TEST_F(ImportRead, CancelBeforeTheWalkFailsWithAnEmptyDocument) {
    Pack(ReadFixture("translated_v0.xml"), FixtureBitmaps());
    CFactoryHJV factory;
    // Requested before the load begins, so LoadArchitecture must not reset the request when it
    // starts.
    factory.RequestCancel();
    EXPECT_FALSE(factory.LoadArchitecture(&doc));
    EXPECT_EQ(Folders(), 0);
    EXPECT_TRUE(DataEmpty());
}

TEST_F(ImportRead, ArchiveThatCannotBeExtractedLeavesTheDocumentEmpty) {
    // Fills the document first. The empty tree after the failed second load then shows that the
    // old content was removed, and not merely that nothing was added.
    ASSERT_TRUE(Load(ReadFixture("translated_v0.xml"), FixtureBitmaps()));
    const fs::path broken = home.Root() / "broken.viz";
    std::ofstream(broken, std::ios::binary) << "not a zip archive";
    doc.SetFileName(broken);
    CFactoryHJV factory;
    EXPECT_FALSE(factory.LoadArchitecture(&doc));
    EXPECT_EQ(Folders(), 0);
    EXPECT_TRUE(DataEmpty());
    // A missing document is reported by the return value, not by a crash or an exception.
    EXPECT_FALSE(factory.LoadArchitecture(nullptr));
}

TEST_F(ImportRead, ParseErrorIsTracedAndFails) {
    TraceCapture trace;
    // The closing tag that matches nothing stands on the third line of this text, after two line
    // feeds, which is the line the trace has to name.
    EXPECT_FALSE(Load("<ConfigurationFile>\n<Roots>\n</Bad>"));
    bool reason = false, where = false;
    for (const std::string& line : trace.Lines()) {
        // rfind with position 0 matches only at the start of the line, while the place is searched
        // for anywhere in it. One line may satisfy both.
        reason |= line.rfind("ERROR: ", 0) == 0;
        where |= line.find("ERROR: on line 3, position") != std::string::npos;
    }
    EXPECT_TRUE(reason);
    EXPECT_TRUE(where);
    EXPECT_EQ(Folders(), 0);
}

// Places and sizes near the ends of int, by hand and as the fuzzer found
// them: read as the bound, and no item's or frame's rectangle turned inside
// out.
TEST_F(ImportRead, PositionsAndSizesBeyondAnyPageAreTakenAsTheBound) {
    // x is 47 below the largest int and y is the smallest one. Adding a width to such an x
    // overflows, and the smallest int has no positive counterpart. Item 3 is a frame around the
    // button, so its rectangle is worked out from these values.
    const std::string items =
        "<Items><ITEM id=\"1\"><BUTTON><Position><PosXPosY>2147483600 -2147483648</PosXPosY>"
        "</Position><Dimension><WidthHeight>2147483647 2147483647</WidthHeight></Dimension>"
        "</BUTTON></ITEM><ITEM id=\"3\"><FRAME><Item id=\"1\"/></FRAME></ITEM></Items>";
    ASSERT_TRUE(Load(Dialect(items, "<Item id=\"1\"/><Item id=\"3\"/>")));
    CWidget* far = HomeItem();
    ASSERT_NE(far, nullptr);
    // The bound is the same in both directions, so y becomes its negative. Width and height are
    // clamped separately from the position.
    EXPECT_EQ(far->GetPosition(false).x, kMaxFileCoordinate);
    EXPECT_EQ(far->GetPosition(false).y, -kMaxFileCoordinate);
    EXPECT_EQ(far->GetDimension(false).GetWidth(), kMaxFileCoordinate);
    EXPECT_EQ(far->GetDimension(false).GetHeight(), kMaxFileCoordinate);
    EXPECT_EQ(PageOf(1, 0)->GetNrOfWidgetFrames(), 1);
    // The helper lists the offending objects; comparing with an empty list prints them when the
    // check fails.
    EXPECT_EQ(GeometryOutOfBounds(*doc.GetTopFolders()), std::vector<std::string>{});

    for (const char* found : {"import-frame-overflow.min.xml", "import-frame-overflow.hand.xml"}) {
        SCOPED_TRACE(found);
        FakeConfigDocument other;
        // The result is ignored on purpose. Whether such a file loads is left open; what is fixed
        // is that a tree it leaves behind has sane geometry.
        Load(ReadFixture(found), {}, &other); // read or refused
        EXPECT_EQ(GeometryOutOfBounds(*other.GetTopFolders()), std::vector<std::string>{});
    }
}

TEST_F(ImportRead, KindClashIsSkippedWithATrace) {
    TraceCapture trace;
    // No button uses the action list here, and the trace is expected nevertheless: the clash
    // between the delay and the beep is found while the actions are read. The load itself must
    // succeed.
    ASSERT_TRUE(Load(Dialect(kDelayAndBeep)));
    bool traced = false;
    for (const std::string& line : trace.Lines())
        traced |= line.find("ERROR: action 1 of kind 3 is named as kind 2; skipped") == 0;
    EXPECT_TRUE(traced);
}

TEST_F(ImportRead, HardKeyReadsOnlyItsFirstChildAndFirmKeyAll) {
    // Both keys carry a GID, an action list and a label in different order. In the HARDKEY the GID
    // comes first and is the only child read; in the FIRMKEY all three count. The numbers are
    // hexadecimal, so 12 becomes 0x12 and ff becomes 0xff.
    const std::string keys =
        "<Actions><ACTION id=\"1\"><Delay>1</Delay></ACTION></Actions><ActionLists><ACTIONLIST "
        "id=\"1\"><Action id=\"1\"/></ACTIONLIST></ActionLists><Strings><STRING "
        "id=\"1\"><Value>OK</Value></STRING></Strings><Keys><KEY id=\"1\"><HARDKEY><GID>12"
        "</GID><KeyActionList id=\"1\"/><Label id=\"1\"/></HARDKEY><KeyID>14603</KeyID></KEY>"
        "<KEY id=\"2\"><FIRMKEY><KeyActionList id=\"1\"/><Label id=\"1\"/><GID>13</GID>"
        "</FIRMKEY><KeyID>14604</KeyID><UDP_FunctionID>ff</UDP_FunctionID></KEY></Keys>";
    ASSERT_TRUE(
        Load(Dialect(keys, "", "<MODULE id=\"3\"><Key id=\"1\"/><Key id=\"2\"/></MODULE>")));
    CFolderDevice* d = Device(2);
    // The two KeyIDs, 14603 and 14604, lead to slots 3 and 4 of the five.
    ASSERT_EQ(d->GetNrOfHardkeys(), 5);
    CHardkey* hard = d->GetHardkey(3);
    EXPECT_EQ(hard->GetGID(), 0x12);
    // The key itself exists and has its GID, but the list and the label behind the first child
    // were not taken, so both stay empty.
    EXPECT_EQ(hard->GetNrOfActions(), 0);
    EXPECT_EQ(hard->GetHardkeyLabel(), "");
    CHardkey* firm = d->GetHardkey(4);
    EXPECT_EQ(firm->GetHardkeyName(), "Mute");
    EXPECT_EQ(firm->GetGID(), 0x13);
    EXPECT_EQ(firm->GetNrOfActions(), 1);
    EXPECT_EQ(firm->GetHardkeyLabel(), "OK");
    EXPECT_EQ(firm->GetFunctionID().GetFunctionId(), 0xff);
    EXPECT_TRUE(firm->IsProgrammable());
}

// The translator numbers keys by the older remotes' table: Vol+ 8, Vol- 9,
// Chan+ 10, Chan- 11 and Mute 17 are the network remote's five keys, in KEY
// records and in key aliases; other numbers place nothing.
TEST_F(ImportRead, OlderKeyIdsBecomeTheNetworkKeys) {
    struct Case {
        // The number in the file, the id it has to become, and the slot that id has in the device.
        // The last row gives a network id directly, which must pass unchanged.
        int older, network, index;
    };
    const Case cases[] = {{8, 14600, 0},  {9, 14601, 1},  {10, 14602, 2},
                          {11, 14603, 3}, {17, 14604, 4}, {14602, 14602, 2}};
    for (const Case& c : cases) {
        const std::string older = std::to_string(c.older);
        // The same number is used twice, in the key record and in the alias on the home page, so
        // both ways of reading it have to be translated alike. Key 2 has the number 25, which
        // belongs to none of the five keys.
        const std::string records =
            "<Actions><ACTION id=\"1\"><Delay>1</Delay></ACTION><ACTION id=\"2\"><KEYALIAS>"
            "<ModuleRef id=\"3\"/><KeyRef id=\"" +
            older +
            "\"/></KEYALIAS></ACTION></Actions><ActionLists><ACTIONLIST id=\"1\"><Action "
            "id=\"1\"/></ACTIONLIST><ACTIONLIST id=\"2\"><Action id=\"2\"/></ACTIONLIST>"
            "</ActionLists><Items>" +
            Button(1, "<ActionList id=\"2\"/>") +
            "</Items><Keys><KEY id=\"1\"><HARDKEY><KeyActionList id=\"1\"/></HARDKEY><KeyID>" +
            older +
            "</KeyID></KEY><KEY id=\"2\"><HARDKEY><GID>401</GID></HARDKEY><KeyID>25</KeyID>"
            "</KEY></Keys>";
        FakeConfigDocument into;
        ASSERT_TRUE(Load(Dialect(records, "<Item id=\"1\"/>",
                                 "<MODULE id=\"3\"><Key id=\"1\"/><Key id=\"2\"/></MODULE>"),
                         {}, &into))
            << c.older;
        // The helpers of the fixture look at its own document, so the tree of this round's
        // document is walked by hand; index 2 is module 3.
        auto* device = dynamic_cast<CFolderDevice*>(into.GetTopFolders()->GetFolder(2));
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(device->GetNrOfHardkeys(), 5);
        // One slot has the action and the other four have none. This also shows that key 2 was not
        // placed, nor key 1 placed twice.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(device->GetHardkey(i)->GetNrOfActions(), i == c.index ? 1 : 0)
                << c.older << " key " << i;
        EXPECT_EQ(device->GetHardkey(c.index)->GetHardkeyID(), c.network);
        auto* page = dynamic_cast<CFolderPage*>(into.GetTopFolders()->GetFolder(1)->GetFolder(0));
        ASSERT_NE(page, nullptr);
        auto* b = dynamic_cast<CWidgetButton*>(page->GetWidget(0));
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->GetNrOfActions(), 1);
        // Compares the key objects themselves: the alias has to reach the very key that the record
        // filled.
        EXPECT_EQ(AsAlias(b->GetAction(0))->GetHardkey(), device->GetHardkey(c.index)) << c.older;
    }
}

TEST_F(ImportRead, SpecificDatabaseCodeKeepsItsFunctionAndDevice) {
    // The action and the extended data both have the id 7. Ids count within their own kind, so the
    // two must not be mixed up.
    const std::string records =
        "<ModuleExtDatas><MODULEEXTDATA id=\"7\"><UDP_TRXDeviceID>5</UDP_TRXDeviceID>"
        "<UDP_TRXCodeSetID>200</UDP_TRXCodeSetID><UDP_TRXBrandID>1A</UDP_TRXBrandID>"
        "</MODULEEXTDATA></ModuleExtDatas><Actions><ACTION id=\"7\"><IRCODE><SPECIFICDBCODE>"
        "<UDP_FunctionID>2F</UDP_FunctionID><ModuleExtData id=\"7\"/><Duration><WhilePressed/>"
        "</Duration></SPECIFICDBCODE></IRCODE></ACTION></Actions><ActionLists><ACTIONLIST "
        "id=\"1\"><Action id=\"7\"/></ACTIONLIST></ActionLists><Items>" +
        Button(1, "<ActionList id=\"1\"/>") + "</Items>";
    ASSERT_TRUE(Load(Dialect(records, "<Item id=\"1\"/>")));
    auto* b = dynamic_cast<CWidgetButton*>(HomeItem());
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->GetNrOfActions(), 1);
    const CActionIRCode* code = AsIRCode(b->GetAction(0));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->GetIRCodeType(), IRCODE_SPECIFIC);
    EXPECT_EQ(code->GetFunctionID().GetFunctionId(), 0x2F);
    const CExtendedData ext = code->GetExtendedData();
    // The ids are hexadecimal in the file: 200 is 0x200 and 1A is 0x1A. They come from the
    // extended data record that the code names, not from the device that holds the button.
    EXPECT_EQ(ext.GetDeviceId().GetDeviceId(), 5);
    EXPECT_EQ(ext.GetCodeSetId().GetCodeSetId(), 0x200);
    EXPECT_EQ(ext.GetBrandId().GetBrandId(), 0x1A);
}

TEST(ImportNodeId, FirstAttributeWhateverItsName) {
    pugi::xml_document d;
    // Four elements for four rules: the first attribute counts even if it isn't called id, no
    // attribute gives 0, a negative number gives 0, and a number followed by other text is read up
    // to that text, so "7z" is 7.
    ASSERT_TRUE(d.load_string("<r><a x=\"12\" id=\"3\"/><b/><c id=\"-4\"/><e id=\"7z\"/></r>"));
    const pugi::xml_node r = d.first_child();
    EXPECT_EQ(CImportReader::GetNodeID(r.child("a")), 12);
    EXPECT_EQ(CImportReader::GetNodeID(r.child("b")), 0);
    EXPECT_EQ(CImportReader::GetNodeID(r.child("c")), 0);
    EXPECT_EQ(CImportReader::GetNodeID(r.child("e")), 7);
}

} // namespace import_reader_test
