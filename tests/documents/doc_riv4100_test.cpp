/*
 * Checks a CDocRIV4100 configuration from its creation to its destruction: the folder tree it
 * starts with, its fixed tables, the connect text built from the registry, its flags, its memory
 * of last choices and its commands. Most tests go through DocFixture, which supplies the
 * application, the selection and both views; once its new document is made, folder 0 is the root
 * and folder 1 the home device, and the tests address them by those indexes. The fakes write their
 * calls to one log, so a command test can compare the whole sequence. Tests that need no views use
 * a bare document instead.
 */
#include "editor/documents/doc_riv4100.h"

#include <gtest/gtest.h>

#include "editor/documents/commands.h"
#include "editor/documents/settings_names.h"
#include "editor/model/hardkey.h"
#include "editor/model/widget_button.h"
#include "platform/registry.h"
#include "support/documents/doc_fixture.h"
#include "support/documents/fake_bitmap_resources.h"

using izav::test::DocFixture;

namespace {

// ASSERT stands where later lines depend on the result, such as a cast pointer or a count used for
// indexing; EXPECT stands elsewhere, so one run reports as many differences as it can.
TEST(DocRIV4100New, HasTheRootAndTheHomeDeviceWithItsPageAndKeys) {
    DocFixture f;
    ASSERT_TRUE(f.doc->OnNewDocument());
    CDocRIV4100& doc = *f.doc;
    ASSERT_EQ(doc.GetNrOfFolders(), 2);

    CFolder* root = doc.GetFolder(0);
    ASSERT_NE(dynamic_cast<CFolderHome*>(root), nullptr);
    EXPECT_EQ(root->GetFolderType(), FOLDER_ROOT);
    EXPECT_EQ(root->GetFolderName(), "Vevarud");
    EXPECT_EQ(root->GetDimension(false), CDimension(468, 582));
    // The root carries no keys, while the home device below has five, so the default keys belong
    // to devices and not to folders in general.
    EXPECT_EQ(root->GetNrOfHardkeys(), 0);
    EXPECT_EQ(root->GetDocument(), &doc);

    auto* home = dynamic_cast<CFolderDevice*>(doc.GetFolder(1));
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->GetFolderType(), FOLDER_HOME_DEVICE);
    EXPECT_EQ(home->GetFolderName(), "Home");
    // The ids run on from the first key: position 0 has 14600, so position 4 has 14604. The count
    // is asserted because position 4 is read next.
    ASSERT_EQ(home->GetNrOfHardkeys(), 5);
    EXPECT_EQ(home->GetHardkey(0)->GetHardkeyID(), 14600);
    EXPECT_EQ(home->GetHardkey(4)->GetHardkeyID(), 14604);

    ASSERT_EQ(home->GetNrOfFolders(), 1);
    auto* page = dynamic_cast<CFolderPage*>(home->GetFolder(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetFolderType(), FOLDER_HOME_PAGE);
    EXPECT_EQ(page->GetFolderName(), "Home Page");
    EXPECT_EQ(page->GetDimension(false), CDimension(468, 582));
    EXPECT_EQ(page->GetDocument(), &doc);
    // The page must know its holder as well as be held by it; this checks the upward pointer, the
    // casts above the downward one.
    EXPECT_EQ(page->GetHoldingFolder(), home);

    const ZODSettings settings = doc.GetSystemProperties().GetZODSettings();
    EXPECT_EQ(settings.GetBackLightTimeOut(), 4);
    EXPECT_EQ(settings.GetLCDTimeOut(), 10);
    EXPECT_EQ(doc.GetTitle(), "Vevarud - [Untitled1]");
    // Building the folders and keys must not count as an edit, otherwise closing an untouched
    // configuration would look like losing work.
    EXPECT_FALSE(doc.GetModified());
    EXPECT_EQ(doc.GetLayoutView(), &f.layout);
    EXPECT_EQ(doc.GetTreeView(), &f.tree);
}

// The welcome dialog's new configuration has nothing unsaved before its
// first edit, like any new one.
TEST(DocRIV4100New, TheWelcomeDialogsNewConfigurationIsUnmodifiedUntilItsFirstEdit) {
    DocFixture f;
    // The flag is a one-time request: OnNewDocument takes it and leaves it false, so a later new
    // document is not taken for the dialog's.
    f.app.newConfiguration = true;
    ASSERT_TRUE(f.doc->OnNewDocument());
    EXPECT_FALSE(f.doc->GetModified());
    EXPECT_EQ(f.doc->GetTitle(), "Vevarud - [Untitled1]");
    EXPECT_FALSE(f.app.newConfiguration);
}

TEST(DocRIV4100New, FailsWithoutBothViews) {
    izav::test::FakeApplication app;
    // Only the tree is attached, so the layout view is missing. The document must refuse before it
    // adds a folder, hence the count of 0. The document is declared last and so is destroyed while
    // the view it points to still exists.
    izav::test::FakeTreeView tree(app.log);
    CDocRIV4100 doc;
    doc.AddView(&tree);
    EXPECT_FALSE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetNrOfFolders(), 0);
}

TEST(DocRIV4100New, IsOfTheNetworkFamilyAndADerivedClassIsNot) {
    // Derived overrides nothing, so a false answer can only come from the exact class of the
    // object. A subclass does not inherit membership of the family.
    struct Derived : CDocRIV4100 {};
    CDocRIV4100 doc;
    Derived derived;
    EXPECT_TRUE(doc.IsNetworkFamily());
    EXPECT_FALSE(derived.IsNetworkFamily());
    EXPECT_FALSE(CDocBase().IsNetworkFamily());
}

// None of these tables needs OnNewDocument or a view; they are there as soon as the document is
// constructed.
TEST(DocRIV4100Tables, AreTheFamilysColoursFontsGIDsAndPalette) {
    CDocRIV4100 doc;
    ASSERT_EQ(doc.GetNrOfColors(), 4);
    // The four entries are greys in equal steps of 0x55: 0x00, 0x55, 0xAA, 0xFF. The palette
    // further down repeats them in the same order, so its entry 2 has red 0xAA, as colour 2 does.
    EXPECT_EQ(doc.GetColor(0), 0x000000u);
    EXPECT_EQ(doc.GetColor(1), 0x555555u);
    EXPECT_EQ(doc.GetColor(2), 0xAAAAAAu);
    EXPECT_EQ(doc.GetColor(3), 0xFFFFFFu);
    // Index and size differ: index 0 is size 0 and index 1 is size 8. The table's first entry is
    // therefore not a size at which a label shows.
    const std::vector<int> fonts = {0, 8, 10, 12, 14, 16, 18, 20};
    ASSERT_EQ(doc.GetNrOfFonts(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(doc.GetFontSize(i), fonts[static_cast<size_t>(i)]);
    ASSERT_EQ(doc.GetNrOfGIDs(), 2);
    // The two lookups take different keys: GetGID takes a position in the table, GetGIDName takes
    // the id itself.
    EXPECT_EQ(doc.GetGID(0).GetGID(), 1033);
    EXPECT_EQ(doc.GetGIDName(1040), "Browse Forward");
    ASSERT_NE(doc.GetPalette(), nullptr);
    EXPECT_EQ(doc.GetPalette()->version, 0x300);
    ASSERT_EQ(doc.GetPalette()->entries.size(), 4u);
    EXPECT_EQ(doc.GetPalette()->entries[2].red, 0xAA);
    EXPECT_EQ(doc.GetPalette()->entries[3].blue, 0xFF);
}

TEST(DocRIV4100ConnectText, UsesThePasswordSettingAndItsDefault) {
    DocFixture f;
    EXPECT_EQ(f.doc->GetDSN(), "ODBC;UID=Admin;PWD=k2Rw7Tq8;DSN=RIV4100DAT");
    // Both steps of storing the password are asserted, because a failed save would leave the
    // default in use and the next comparison would then blame the connect text.
    ASSERT_TRUE(izav::CRegistryStore::Instance().CreateKey(CRegistry::GetSettingsKey()));
    CRegistry registry;
    ASSERT_TRUE(registry.SaveRegistryText(izav::settings::kIrCodePassword, "Zz9Yy8Xx"));
    EXPECT_EQ(CDocRIV4100::BuildConnectText(), "ODBC;UID=Admin;PWD=Zz9Yy8Xx;DSN=RIV4100DAT");
    // A password that would change what the connect text names is not used.
    ASSERT_TRUE(registry.SaveRegistryText(izav::settings::kIrCodePassword, "x;DSN=OTHER"));
    // Semicolons separate the parts of the connect text, so this password would add a second DSN
    // part. The result falls back to the default password, not to the valid one saved before it.
    EXPECT_EQ(CDocRIV4100::BuildConnectText(), "ODBC;UID=Admin;PWD=k2Rw7Tq8;DSN=RIV4100DAT");
}

TEST(DocRIV4100Folders, IndexChannelAndPageWidth) {
    DocFixture f;
    CDocRIV4100& doc = f.NewDocument();
    EXPECT_EQ(doc.GetFolderIndex(doc.GetFolder(1)), 1);
    // Null is answered with -1, but a folder that is not in the document gets the number of
    // folders, here 2. A caller has to test for both before it uses the result as an index.
    EXPECT_EQ(doc.GetFolderIndex(nullptr), -1);
    CDocRIV4100 other;
    auto foreign = std::make_unique<CFolderDevice>();
    EXPECT_EQ(doc.GetFolderIndex(foreign.get()), 2); // not -1

    EXPECT_EQ(doc.GetCommonChannelId(), -1);
    auto device = std::make_unique<CFolderDevice>();
    device->SetFolderType(FOLDER_DEVICE);
    doc.AddFolder(std::move(device));
    // The channel is written into each device, the home device included. The loop starts at 1 to
    // pass over the root.
    doc.PropagateChannelId(7);
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(dynamic_cast<CFolderDevice*>(doc.GetFolder(i))
                      ->GetExtendedData()
                      .GetChannelId()
                      .GetChannelID(),
                  7);
    EXPECT_EQ(doc.GetCommonChannelId(), 7);

    EXPECT_EQ(doc.GetPageWidth(), 582);
    // The header is a copy, so the change takes effect only when it is handed back with
    // SetZODSegHeader. With the radio status at 0 the page width goes from 582 to 628.
    ZODSegHeader header = doc.GetSystemProperties().GetZODSegHeader();
    header.SetToolsRadioStatus(0);
    doc.GetSystemProperties().SetZODSegHeader(header);
    EXPECT_EQ(doc.GetPageWidth(), 628);
}

TEST(DocRIV4100Flags, ProtectedAndReadOnlyFileAreKeptAsSet) {
    CDocRIV4100 doc;
    EXPECT_FALSE(doc.IsProtected());
    EXPECT_FALSE(doc.IsReadOnlyFile());
    doc.SetProtected(true);
    doc.SetReadOnlyFile(true);
    EXPECT_TRUE(doc.IsProtected());
    EXPECT_TRUE(doc.GetProtected());
    EXPECT_TRUE(doc.IsReadOnlyFile());
    // A bare document has no system items, whichever code is asked for; the loop covers each code
    // from 0 up to the limit.
    for (int code = 0; code < CDocRIV4100::kNrOfSystemItemCodes; ++code)
        EXPECT_FALSE(doc.GetSystemItemPresent(code));
    EXPECT_EQ(CDocRIV4100::kWatchLabels.front(), std::string("1"));
    EXPECT_EQ(CDocRIV4100::kWatchLabels.back(), std::string("DELAY"));
}

TEST(DocRIV4100Folders, CommonChannelWithOnlyTheRootIsMinusOne) {
    CDocRIV4100 doc;
    // The root gives no channel, so the answer is -1 as for an unset one, and propagating must get
    // through a document that has no device.
    doc.AddFolder(std::make_unique<CFolderHome>());
    EXPECT_EQ(doc.GetCommonChannelId(), -1);
    doc.PropagateChannelId(3); // nothing to set
}

TEST(DocRIV4100Folders, DevicesAddedLaterGetTheDefaultKeysUnlessAskedNot) {
    DocFixture f;
    CDocRIV4100& doc = f.NewDocument();
    auto with = std::make_unique<CFolderDevice>();
    with->SetFolderType(FOLDER_DEVICE);
    // The raw pointer is taken before the move. Ownership passes to the document but the object
    // stays where it is, so the pointer remains good for the checks at the end.
    CFolder* withRaw = with.get();
    doc.AddFolder(std::move(with));
    auto without = std::make_unique<CFolderDevice>();
    without->SetFolderType(FOLDER_DEVICE);
    CFolder* withoutRaw = without.get();
    // The third argument holds back the default keys. Inserting at 2 moves the first device to 3,
    // which is why both are checked through pointers and not by index.
    doc.InserFolderAt(2, std::move(without), true);
    EXPECT_EQ(withRaw->GetNrOfHardkeys(), 5);
    EXPECT_EQ(withoutRaw->GetNrOfHardkeys(), 0);
}

TEST(DocRIV4100LastChoices, ForgetObjectsThatLeftTheDocument) {
    DocFixture f;
    CDocRIV4100& doc = f.NewDocument();
    auto* home = dynamic_cast<CFolderDevice*>(doc.GetFolder(1));
    auto* page = dynamic_cast<CFolderPage*>(home->GetFolder(0));
    auto button = std::make_unique<CWidgetButton>();
    CWidgetButton* b = button.get();
    page->AddWidget(std::move(button));
    doc.SetLastJumpPage(page);
    // The link is made from a button, so the position of a hardkey stays at -1.
    doc.SetLastLink(home, page, b);
    EXPECT_EQ(doc.GetLastJumpPage(), page);
    EXPECT_EQ(doc.GetLastLinkButton(), b);
    EXPECT_EQ(doc.GetLastHardkeyPosition(), -1);

    // Removing the button clears only the remembered button. The page goes next, and the device,
    // which stays in the document, must still be remembered at the end.
    page->RemoveWidget(0);
    EXPECT_EQ(doc.GetLastLinkButton(), nullptr);
    // The page lives on in the returned pointer, so the document has to forget it because it left
    // the tree, not because it was destroyed.
    std::unique_ptr<CFolder> detached = home->DetachFolder(0);
    EXPECT_EQ(doc.GetLastJumpPage(), nullptr);
    EXPECT_EQ(doc.GetLastLinkPage(), nullptr);
    EXPECT_EQ(doc.GetLastLinkDevice(), home);
}

// --- Commands ---

TEST(DocRIV4100Commands, EditLabelByKindWhenTheSheetIsClosed) {
    struct Case {
        int kind;
        std::vector<std::string> calls;
    };
    for (const Case& c : std::vector<Case>{
             {0, {}},
             {2, {"LabelButton"}},
             {3, {"LabelPanel"}},
             // The label page takes the keyboard.
             {103, {"OnViewProperties", "SetActiveTab 0", "FocusActivePage"}},
         }) {
        // A fresh fixture for each case gives it an empty log, so the recorded calls belong to
        // that case alone.
        DocFixture f;
        f.NewDocument();
        f.app.selection.kind = c.kind;
        // The command counts as handled even for kind 0, where nothing is called.
        EXPECT_TRUE(f.doc->OnCommand(ID_EDIT_LABEL));
        EXPECT_EQ(f.app.log.calls, c.calls) << c.kind;
    }
}

TEST(DocRIV4100Commands, EditLabelWithTheSheetOpenActivatesItsFirstTab) {
    DocFixture f;
    f.NewDocument();
    // An open sheet takes precedence over the kind: kind 2 would otherwise go to LabelButton.
    // OnViewProperties must not appear here, since it would toggle the sheet shut.
    f.app.frame.OpenSheet(true);
    f.app.selection.kind = 2;
    f.doc->OnEditLabel();
    EXPECT_EQ(f.app.log.calls, (std::vector<std::string>{"SetActiveTab 0", "FocusActivePage"}));
}

TEST(DocRIV4100Commands, DeviceSettingOpensTheSheetOnTheDevicePage) {
    DocFixture f;
    f.NewDocument();
    f.doc->OnCommand(ID_EDIT_DEVICE_SETTING);
    EXPECT_EQ(f.app.log.calls, (std::vector<std::string>{"OnViewProperties", "SetActiveTab 6"}));
    f.app.log.Clear();
    f.doc->OnCommand(ID_EDIT_DEVICE_SETTING); // already open: not toggled shut
    EXPECT_EQ(f.app.log.calls, std::vector<std::string>{"SetActiveTab 6"});
}

TEST(DocRIV4100Commands, ViewCommandsReachTheViews) {
    DocFixture f;
    f.NewDocument();
    f.doc->OnCommand(ID_VIEW_EXPANDALL);
    f.doc->OnCommand(ID_VIEW_COLLAPSEALL);
    f.doc->OnCommand(ID_VIEW_CLOSEALLPAGES);
    EXPECT_EQ(f.app.log.calls,
              (std::vector<std::string>{"ExpandAll", "CollapseAll", "CloseAllPages"}));
}

TEST(DocRIV4100Commands, UpdateReadsTheSelectionTheClipboardAndTheLayoutView) {
    DocFixture f;
    CDocRIV4100& doc = f.NewDocument();
    auto* page = dynamic_cast<CFolderPage*>(doc.GetFolder(1)->GetFolder(0));
    f.app.selection.kind = SEL_TREE_PAGE;
    f.app.clipboardType = CB_PAGE;
    // Another configuration's selection leaves this one's commands nothing.
    const auto other = std::make_unique<CDocRIV4100>();
    f.app.selection.document = other.get();
    // The comparison is with an optional holding false, which an empty optional does not equal, so
    // the command has to give a definite answer.
    EXPECT_EQ(doc.OnUpdateCommand(ID_EDIT_PASTE_DOC), std::optional<bool>(false));
    EXPECT_EQ(doc.OnUpdateCommand(ID_EDIT_DELETE_DOC), std::optional<bool>(false));
    f.app.selection.document = &doc;
    EXPECT_EQ(doc.OnUpdateCommand(ID_EDIT_PASTE_DOC), std::optional<bool>(true));
    EXPECT_EQ(doc.OnUpdateCommand(ID_EDIT_DELETE_DOC), std::optional<bool>(true));
    f.app.selection.kind = SEL_PAGE;
    f.app.selection.page = page;
    f.app.selection.viewPage = true;
    f.app.clipboardType = CB_BUTTON;
    EXPECT_EQ(doc.OnUpdateCommand(ID_EDIT_PASTE_DOC), std::optional<bool>(true));
    EXPECT_EQ(doc.OnUpdateCommand(ID_INSERT_BUTTON), std::optional<bool>(true));
    // The same page accepts a button from the clipboard but not a device: what can be pasted
    // depends on the target together with the clipboard's type.
    f.app.clipboardType = CB_DEVICE;
    EXPECT_EQ(doc.OnUpdateCommand(ID_EDIT_PASTE_DOC), std::optional<bool>(false));

    // Grouping counts the page's selected items.
    for (int i = 0; i < 2; ++i) {
        auto button = std::make_unique<CWidgetButton>();
        button->SetSelection(true);
        button->SetGrouped(GROUP_MULTI_SELECTION);
        page->AddWidget(std::move(button));
    }
    EXPECT_EQ(doc.OnUpdateCommand(ID_LAYOUT_GROUP), std::optional<bool>(true));
    // Both items are still selected; one of them being a frame member is enough to turn grouping
    // off.
    page->GetWidget(1)->SetGrouped(GROUP_FRAME_MEMBER);
    EXPECT_EQ(doc.OnUpdateCommand(ID_LAYOUT_GROUP), std::optional<bool>(false));

    // A page named "System page" takes no new items from its caption.
    f.app.selection.kind = SEL_CAPTION;
    page->SetFolderName("System page");
    EXPECT_EQ(doc.OnUpdateCommand(ID_INSERT_BUTTON), std::optional<bool>(false));

    EXPECT_EQ(doc.OnUpdateCommand(ID_VIEW_CLOSEALLPAGES), std::optional<bool>(false));
    f.layout.OpenPage(page, true);
    EXPECT_EQ(doc.OnUpdateCommand(ID_VIEW_CLOSEALLPAGES), std::optional<bool>(true));
    // The widgets were added straight to the page, past the history, so there is nothing to undo.
    EXPECT_EQ(doc.OnUpdateCommand(ID_EDIT_UNDO_DOC), std::optional<bool>(false));
    f.app.selection.UnSelectAll();
}

TEST(DocRIV4100Destruction, AFullTreeGoesCleanly) {
    // Declared before the fixture and so destroyed after it, which keeps the store there while the
    // document lets go of its items.
    izav::test::FakeResources resources; // the items hold bitmaps of the store
    DocFixture f;
    CDocRIV4100& doc = f.NewDocument();
    auto* home = dynamic_cast<CFolderDevice*>(doc.GetFolder(1));
    for (int d = 0; d < 3; ++d) {
        auto device = std::make_unique<CFolderDevice>();
        device->SetFolderType(FOLDER_DEVICE);
        device->SetDocument(&doc);
        for (int p = 0; p < 3; ++p) {
            auto page = std::make_unique<CFolderPage>();
            page->SetFolderType(FOLDER_PAGE);
            page->SetDocument(&doc);
            for (int b = 0; b < 4; ++b) {
                auto button = std::make_unique<CWidgetButton>();
                button->SetDocument(&doc);
                button->SetButtonType(BUTTON_TYPE_ORDINARY);
                // The ids overlap on purpose of the sum: button 1 in state 2 and button 2 in state
                // 1 both use 403. The range is 400 to 406, so many buttons share a bitmap while
                // the tree is torn down.
                for (int state = 0; state < 4; ++state)
                    button->SetBitmap(state, doc.SetBitmap(400 + b + state), CDimension(12, 20));
                button->AddAction(std::make_unique<CActionDelay>());
                page->AddWidget(std::move(button));
            }
            device->AddFolder(std::move(page));
        }
        doc.AddFolder(std::move(device));
    }
    // Every button of a device jumps to the next device's first page and
    // links to its first button, so the teardown crosses links both ways.
    for (int d = 0; d < 3; ++d) {
        auto* device = dynamic_cast<CFolderDevice*>(doc.GetFolder(2 + d));
        // The targets form a ring over folders 2, 3 and 4: for d = 2 the sum is 2 + 3 % 3 = 2, so
        // the last device points back at the first.
        auto* target = dynamic_cast<CFolderDevice*>(doc.GetFolder(2 + (d + 1) % 3));
        auto* targetPage = dynamic_cast<CFolderPage*>(target->GetFolder(0));
        auto* targetButton = dynamic_cast<CWidgetButton*>(targetPage->GetWidget(0));
        for (int p = 0; p < device->GetNrOfFolders(); ++p) {
            auto* page = dynamic_cast<CFolderPage*>(device->GetFolder(p));
            for (int b = 0; b < page->GetNrOfWidgets(); ++b) {
                auto* button = dynamic_cast<CWidgetButton*>(page->GetWidget(b));
                auto jump = std::make_unique<CActionAlias>();
                jump->SetActionType(ACTION_ALIAS);
                jump->SetAliasType(ALIAS_JUMP);
                jump->SetFolderDevice(target);
                jump->SetFolderPage(targetPage);
                // The link counts are raised by hand, once for each object an action points to. A
                // target device is reached from 12 buttons with two actions each, which makes 24
                // for the device and its first page and 12 for the button.
                target->IncreaseLink();
                targetPage->IncreaseLink();
                button->AddAction(std::move(jump));
                auto link = std::make_unique<CActionAlias>();
                link->SetActionType(ACTION_ALIAS);
                link->SetAliasType(ALIAS_BUTTON);
                link->SetFolderDevice(target);
                link->SetFolderPage(targetPage);
                link->SetWidgetButton(targetButton);
                target->IncreaseLink();
                targetPage->IncreaseLink();
                targetButton->IncreaseLink();
                button->AddAction(std::move(link));
            }
        }
    }
    f.AddSystemPages();
    doc.InsertSystemItems(STATUS_TIME);
    doc.InsertSystemItems(STATUS_BATTERY_LEVEL);
    f.app.selection.SetSelection(SEL_TREE_DEVICE, &doc);
    // Root, home device and three devices make 5, so the system pages have not become top-level
    // folders.
    EXPECT_EQ(doc.GetNrOfFolders(), 5);
    EXPECT_GT(doc.GetNrOfBitmaps(), 4);
    EXPECT_EQ(home->GetNrOfHardkeys(), 5);
    // The document is destroyed explicitly while the application is still alive, so that its
    // selection can be examined: it must no longer point to the document.
    f.doc.reset();
    EXPECT_EQ(f.app.selection.GetDocument(), nullptr);
}

} // namespace

namespace {

// The settings the installation writes.
std::filesystem::path InstalledDefaults() {
    // Goes up two levels from the test data folder. The path must not end in a slash, because
    // parent_path() would spend one of the two steps on removing it.
    return std::filesystem::path(IZAV_TEST_DATA).parent_path().parent_path() / "install" /
           "registry-defaults.ini";
}

TEST(DocRIV4100ConnectText, TheInstalledDefaultsCarryThePassword) {
    izav::test::TempHome home;
    ASSERT_TRUE(izav::CRegistryStore::Instance().ImportMissing(InstalledDefaults()));
    // This line is what ties the installed file to the constant in the code: the connect text
    // below would come out the same from the built-in default. Whoever changes one has to change
    // the other.
    EXPECT_EQ(CRegistry().GetRegistryText(izav::settings::kIrCodePassword), kIrCodeDefaultPassword);
    EXPECT_EQ(CDocRIV4100::BuildConnectText(), "ODBC;UID=Admin;PWD=k2Rw7Tq8;DSN=RIV4100DAT");
}

// New panels and buttons take the label size chosen last: at first the
// installed one, the first real size a configuration offers, so that their
// labels show (at 0 they draw none).
TEST(DocRIV4100LabelSize, TheInstalledDefaultIsTheFirstSizeOffered) {
    izav::test::TempHome home;
    ASSERT_TRUE(izav::CRegistryStore::Instance().ImportMissing(InstalledDefaults()));
    CDocRIV4100 doc;
    // The loop stops at the first size that is not 0: index 0 gives 0, index 1 gives 8, so 8 is
    // what the installed value has to be.
    int first = 0;
    for (int i = 0; i < doc.GetNrOfFonts() && first == 0; ++i)
        first = doc.GetFontSize(i);
    // Without this check, a table of zeros and an installed value of 0 would agree and pass.
    EXPECT_NE(first, 0);
    EXPECT_EQ(CRegistry().GetRegistryValue("Label-Font Size"), static_cast<uint32_t>(first));
}

} // namespace
