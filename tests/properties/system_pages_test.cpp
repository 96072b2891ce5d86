// The configuration's Settings page (LCD and backlight time-outs) and the
// system page's page of system items, in the real sheet over a real network
// document: what they load, what they refuse, one history entry per change
// that undo and redo take back and forth, and the time-outs through a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/documents/doc_config_adapter.h"
#include "editor/documents/load_reader.h"
#include "editor/files/factory_riv4100.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_panel.h"
#include "editor/model/widget_status_field.h"
#include "editor/properties/system_pages.h"
#include "platform/registry.h"
#include "support/properties/sheet_fixture.h"
#include "support/scripted_notifier.h"

namespace {

using izav::test::SheetFixture;
using F = CPropPgeZOR120Settings::Field;

// The GUI requirement stands in SetUp so that it is dealt with before a test body builds its
// SheetFixture, which holds a real property sheet.
class SystemPages : public ::testing::Test {
protected:
    void SetUp() override { IZAV_REQUIRE_GUI(); }
};

// Puts folder 0 in the selection as the home folder first, then selects the tree root, so the
// sheet reacts to a selection that already has its target. The cast gives null if folder 0 is not
// a CFolderHome.
void SelectRoot(SheetFixture& f) {
    f.Selection().GetCtrlHome().SetFolderHome(dynamic_cast<CFolderHome*>(f.doc->GetFolder(0)));
    f.Select(SEL_TREE_ROOT);
}

// Reads the pair from the document rather than from the page's fields, so a test can tell a value
// that was stored from one that is merely displayed. The order is LCD first, backlight second, as
// in the case tables.
std::pair<int, int> TimeOuts(CDocRIV4100& doc) {
    const ZODSettings s = doc.GetSystemProperties().GetZODSettings();
    return {s.GetLCDTimeOut(), s.GetBackLightTimeOut()};
}

// Runs one table of edits against a single sheet. The rows build on each other: each starts from
// the time-outs the row before left behind, so reordering or inserting a row changes what the
// later ones must expect.
TEST_F(SystemPages, SettingsRefuseBadTimeOutsAndRecordEachChangeOnce) {
    SheetFixture f;
    izav::test::ScriptedNotifier notifier;
    SelectRoot(f);
    auto& page = f.Page<CPropPgeZOR120Settings>(CPropShtProperties::PAGE_SETTINGS);
    ASSERT_TRUE(page.IsInserted());
    EXPECT_EQ(page.FieldCtrl(F::LCD)->GetValue(), "10"); // a new configuration's
    EXPECT_EQ(page.FieldCtrl(F::BACKLIGHT)->GetValue(), "4");
    const std::string badLCD = "The LCD time-out must be a whole number of seconds from 3 to 120.";
    const std::string badBacklight = "The backlight time-out must be a whole number of seconds "
                                     "from 1 to 120, and not above the LCD time-out.";
    struct Case {
        F field;
        const char* value;
        std::pair<int, int> after; // LCD, backlight; unchanged when refused
        const std::string* refusal;
    };
    // The upper bound of the backlight moves with the LCD value: 11 is refused while the LCD
    // stands at 10, yet 120 passes once the LCD has been raised to 120. Setting the LCD to 3 then
    // turns {120, 120} into {3, 3}. The text "1O" ends in a letter O, so it is not a number.
    const std::vector<Case> cases = {
        {F::LCD, "2", {10, 4}, &badLCD},
        {F::LCD, "121", {10, 4}, &badLCD},
        {F::LCD, "1O", {10, 4}, &badLCD},
        {F::LCD, "", {10, 4}, &badLCD},
        {F::BACKLIGHT, "0", {10, 4}, &badBacklight},
        {F::BACKLIGHT, "11", {10, 4}, &badBacklight}, // above the LCD time-out
        {F::LCD, "120", {120, 4}, nullptr},
        {F::BACKLIGHT, "120", {120, 120}, nullptr},
        {F::BACKLIGHT, "121", {120, 120}, &badBacklight},
        {F::LCD, "3", {3, 3}, nullptr}, // the backlight comes down with it
        {F::BACKLIGHT, "1", {3, 1}, nullptr},
    };
    // Starts with the values of a new configuration, so element 0 is the state before any history
    // entry and element i the state after entry i. The four accepted rows bring it to five
    // elements.
    std::vector<std::pair<int, int>> accepted{{10, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + "=" + c.value);
        notifier.Clear();
        const std::string before = izav::test::ModelSnapshot(*f.doc);
        const int entries = f.Entries();
        // Taken before the edit, because a refused commit has to put this text back in the field
        // in place of the bad one.
        const wxString old = page.FieldCtrl(c.field)->GetValue();
        page.FieldCtrl(c.field)->SetValue(c.value); // the user's edit
        EXPECT_EQ(page.Commit(c.field), c.refusal == nullptr);
        EXPECT_EQ(TimeOuts(*f.doc), c.after);
        if (c.refusal) {
            EXPECT_EQ(f.Entries(), entries);
            EXPECT_EQ(izav::test::ModelSnapshot(*f.doc), before);
            EXPECT_EQ(page.FieldCtrl(c.field)->GetValue(), old);
            EXPECT_EQ(notifier.Texts(), std::vector<std::string>{*c.refusal});
        } else {
            EXPECT_EQ(f.Entries(), entries + 1);
            EXPECT_EQ(f.TopType(), UNDO_SETTINGS_TIMEOUTS);
            EXPECT_TRUE(notifier.Texts().empty());
            EXPECT_TRUE(f.doc->GetModified());
            accepted.push_back(c.after);
        }
    }
    // The same value again is no change.
    page.FieldCtrl(F::LCD)->SetValue("3");
    EXPECT_TRUE(page.Commit(F::LCD));
    // Four entries for five accepted states, which also shows that the unchanged "3" committed
    // just above added nothing.
    EXPECT_EQ(f.Entries(), static_cast<int>(accepted.size()) - 1);
    // Undo walks back through every accepted value, the page showing each;
    // redo walks forward again.
    for (size_t i = accepted.size() - 1; i > 0; --i) {
        // Each undo must restore both values, even where the user edited one. Going from
        // accepted[3], {3, 3}, back to accepted[2], {120, 120}, takes back the LCD edit and the
        // lowering of the backlight that came with it.
        f.doc->OnEditUndo();
        EXPECT_EQ(TimeOuts(*f.doc), accepted[i - 1]);
        EXPECT_EQ(page.FieldCtrl(F::LCD)->GetValue(), std::to_string(accepted[i - 1].first));
        EXPECT_EQ(page.FieldCtrl(F::BACKLIGHT)->GetValue(), std::to_string(accepted[i - 1].second));
    }
    // Starts at 1 because the undo loop has ended on accepted[0].
    for (size_t i = 1; i < accepted.size(); ++i) {
        f.doc->OnEditRedo();
        EXPECT_EQ(TimeOuts(*f.doc), accepted[i]);
    }
    EXPECT_EQ(page.FieldCtrl(F::BACKLIGHT)->GetValue(), "1");
    // Refresh code 8 loads the page from the model.
    ZODSettings settings = f.doc->GetSystemProperties().GetZODSettings();
    // Changes a local copy, which reaches the model through SetZODSettings below. This goes round
    // the page and its Commit, so the field can show 77 only if the refresh reads the model again.
    settings.SetLCDTimeOut(77);
    f.doc->GetSystemProperties().SetZODSettings(settings);
    f.sheet->Refresh(REFRESH_SETTINGS_PAGE);
    EXPECT_EQ(page.FieldCtrl(F::LCD)->GetValue(), "77");
    f.ExpectSound();
}

// Uses 45 and 12 because both differ from the initial 10 and 4; a load that left the defaults in
// place would fail the final comparison.
TEST_F(SystemPages, TheTimeOutsReachTheSavedFileAndComeBack) {
    SheetFixture f;
    izav::test::ScriptedNotifier notifier;
    SelectRoot(f);
    auto& page = f.Page<CPropPgeZOR120Settings>(CPropShtProperties::PAGE_SETTINGS);
    // The LCD has to be committed first: a backlight of 12 would be refused while the LCD is still
    // at 10.
    page.FieldCtrl(F::LCD)->SetValue("45");
    ASSERT_TRUE(page.Commit(F::LCD));
    page.FieldCtrl(F::BACKLIGHT)->SetValue("12");
    ASSERT_TRUE(page.Commit(F::BACKLIGHT));

    const std::filesystem::path file = f.home.Root() / "timeouts.viz";
    {
        // The block ends the life of the adapter and the writer before the file is read back.
        CDocConfigAdapter config(*f.doc);
        CFactoryRIV4100 writer;
        ASSERT_TRUE(writer.SaveArchitecture(&config, true, file));
    }
    CDocRIV4100 read;
    read.SetDocTemplateName(kDocTypeNameRIV4100);
    // LoadArchitecture receives nothing but the adapter, so the document must carry its file name
    // before the load starts.
    ASSERT_TRUE(read.SetFileName(file.string()));
    {
        CDocConfigAdapter config(read);
        ASSERT_TRUE(izav::MakeVizLoadReader()->LoadArchitecture(&config));
    }
    EXPECT_EQ(TimeOuts(read), (std::pair{45, 12}));
}

// A configuration with the system pages of an imported one, in advanced mode.
struct SystemPageFixture : SheetFixture {
    CFolderPage* system = nullptr;
    SystemPageFixture() {
        // Written before SelectRoot at the end of the constructor, since the set of tabs depends
        // on this value.
        CRegistry().SaveRegistryValue("Advanced Mode", 1);
        CFolder* root = doc->GetFolder(0);
        // Type 6 must stay last: each pass overwrites the system pointer, and it has to end on the
        // page named "System page", not on a template.
        for (int type : {11, 12, 6}) {
            CFolderPage* page = AddPage(root, 582, 468, type);
            page->SetFolderName(type == 6 ? "System page" : "Template");
            system = page;
        }
        SelectRoot(*this);
    }
    // This name hides the base class's Page template, hence the explicit SheetFixture
    // qualification in the call.
    CPropPgeSystemPage& Page() {
        return SheetFixture::Page<CPropPgeSystemPage>(CPropShtProperties::PAGE_SYSTEM);
    }
    // The item codes on the system page, in page order.
    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (int i = 0; i < system->GetNrOfWidgets(); ++i) {
            const CWidget* w = system->GetWidget(i);
            // Each widget class keeps its code behind a getter of its own, so the class is found
            // by casting. A widget of another class adds nothing, and the result is then shorter
            // than the widget count.
            if (auto* b = dynamic_cast<const CWidgetButton*>(w))
                codes.push_back(b->GetButtonType());
            else if (auto* p = dynamic_cast<const CWidgetPanel*>(w))
                codes.push_back(p->GetPanelType());
            else if (auto* s = dynamic_cast<const CWidgetStatusField*>(w))
                codes.push_back(s->GetStatusFieldType());
        }
        return codes;
    }
    void Switch(size_t item, bool on) {
        // The box is set first because OnItem is given only the index, not the wanted state.
        Page().Box(item)->SetValue(on);
        Page().OnItem(item);
    }
};

size_t ItemNamed(const char* label) {
    const auto& items = CPropPgeSystemPage::Items();
    for (size_t i = 0; i < items.size(); ++i)
        if (std::string(items[i].label) == label)
            return i;
    // A non-fatal failure: the test is marked as failed with the unknown label but goes on with
    // item 0, so later mismatches may merely follow from this one.
    ADD_FAILURE() << label;
    return 0;
}

TEST_F(SystemPages, TheSystemPageTabComesWithTheSystemPageAndTheAdvancedMode) {
    SystemPageFixture f;
    EXPECT_EQ(f.Tabs(), (std::vector<std::string>{"General", "Settings", "System Page"}));
    f.sheet->SetActiveTab(TAB_SYSTEM);
    EXPECT_EQ(f.Active(), 2);
    EXPECT_EQ(f.sheet->GetActiveTab(), TAB_SYSTEM);
    // Without the advanced mode the sheet shows the configuration's two pages.
    CRegistry().SaveRegistryValue("Advanced Mode", 0);
    // The tabs are compared after a Reload, which makes the open sheet take up the changed
    // registry value.
    f.sheet->Reload();
    EXPECT_EQ(f.Tabs(), (std::vector<std::string>{"General", "Settings"}));
    // The system page itself shows the same set.
    CRegistry().SaveRegistryValue("Advanced Mode", 1);
    f.Selection().GetCtrlPage().SetFolderPage(f.system);
    f.Select(SEL_TREE_PAGE);
    EXPECT_EQ(f.Tabs(), (std::vector<std::string>{"General", "Settings", "System Page"}));
}

TEST_F(SystemPages, SwitchingTheAdvancedModeKeepsTheShownTabWhileItIsThere) {
    SystemPageFixture f;
    f.sheet->GetNotebook()->SetSelection(1); // "Settings"
    // Settings sits at index 1 in both tab sets, so the same index is right with the mode off and
    // on again.
    for (int advanced : {0, 1}) {
        CRegistry().SaveRegistryValue("Advanced Mode", advanced);
        f.sheet->Reload();
        EXPECT_EQ(f.Active(), 1) << advanced;
    }
    // The system page's tab goes with the advanced mode: the sheet opens on its first.
    f.sheet->SetActiveTab(TAB_SYSTEM);
    CRegistry().SaveRegistryValue("Advanced Mode", 0);
    f.sheet->Reload();
    EXPECT_EQ(f.Tabs(), (std::vector<std::string>{"General", "Settings"}));
    EXPECT_EQ(f.Active(), 0);
}

// Compares whole model snapshots as well as item codes, so an undo that restored the widgets but
// left some other trace in the model would fail.
TEST_F(SystemPages, EachItemSwitchesItsCodesAsOneEntryThatUndoAndRedoTakeBack) {
    SystemPageFixture f;
    izav::test::ScriptedNotifier notifier;
    CPropPgeSystemPage& page = f.Page();
    for (size_t i = 0; i < CPropPgeSystemPage::Items().size(); ++i)
        EXPECT_FALSE(page.Box(i)->GetValue()) << i;
    struct Case {
        const char* item;
        bool on;
        std::vector<int> codes; // on the page afterwards
    };
    // New codes go to the end of the page, and switching an item off takes out just its own.
    // Switching "Time and date" off turns {10, 11, 8, 2, 15, 0} into {8, 2, 15, 0}. The activity
    // icon adds three widgets, yet must still cost one history entry.
    const std::vector<Case> cases = {
        {"Time and date", true, {10, 11}},
        {"Activity icon", true, {10, 11, 8, 2, 15}},
        {"Device left button", true, {10, 11, 8, 2, 15, 0}},
        {"Time and date", false, {8, 2, 15, 0}},
        {"Activity icon", false, {0}},
    };
    // models[0] is the state before the first case and models[i] the state after i cases; both
    // loops below index by this.
    std::vector<std::string> models{izav::test::ModelSnapshot(*f.doc)};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + (c.on ? " on" : " off"));
        const int entries = f.Entries();
        f.Switch(ItemNamed(c.item), c.on);
        EXPECT_EQ(f.Codes(), c.codes);
        EXPECT_EQ(f.Entries(), entries + 1);
        EXPECT_EQ(page.Box(ItemNamed(c.item))->GetValue(), c.on);
        models.push_back(izav::test::ModelSnapshot(*f.doc));
    }
    EXPECT_TRUE(f.doc->IsSystemItemPresent(0));
    EXPECT_FALSE(f.doc->IsSystemItemPresent(15));
    // Undo restores each model before it, the page's boxes following.
    for (size_t i = cases.size(); i > 0; --i) {
        f.doc->OnEditUndo();
        EXPECT_EQ(izav::test::ModelSnapshot(*f.doc), models[i - 1]) << i;
        // Undoing a case must leave its box in the opposite state: taking back "Activity icon" off
        // shows it checked again.
        EXPECT_EQ(page.Box(ItemNamed(cases[i - 1].item))->GetValue(), !cases[i - 1].on) << i;
    }
    EXPECT_TRUE(f.Codes().empty());
    for (size_t i = 1; i <= cases.size(); ++i) {
        f.doc->OnEditRedo();
        EXPECT_EQ(izav::test::ModelSnapshot(*f.doc), models[i]) << i;
    }
    EXPECT_EQ(f.Codes(), std::vector<int>{0});
    // Refresh code 14 loads the boxes from the page.
    f.doc->RemoveSystemItem(0);
    // The item was removed directly in the document, not through the page, so this refresh is what
    // has to clear the box.
    f.sheet->Refresh(REFRESH_SYSTEM_PAGE);
    EXPECT_FALSE(page.Box(ItemNamed("Device left button"))->GetValue());
    EXPECT_TRUE(notifier.Texts().empty());
    f.ExpectSound();
}

} // namespace
