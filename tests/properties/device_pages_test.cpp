// The device pages on the real sheet: "Settings" over a small IR code
// database through the SQLite ODBC driver (the id round trip, the chain of
// lists, one history entry per choice, hidden and template excluding each
// other, one watch device), and "RF" (IR keeps the name, the name's rules,
// "Auto Detect" through the program's device link and its library against the
// fake extender).
#include <gtest/gtest.h>

#include <cstring>

#include "devicelink/riv4100.h"
#include "editor/docview/command_ids.h"
#include "editor/model/folder_device.h"
#include "editor/properties/device_pages.h"
#include "editor/shell/device_link_riv4100.h"
#include "platform/notifier.h"
#include "platform/registry.h"
#include "support/devicelink/fake_udp_peers.h"
#include "support/devicelink/link_test_env.h"
#include "support/gallery/gallery_fixture.h"
#include "support/properties/sheet_fixture.h"
#include "support/scripted_notifier.h"
#include "support/views/tree_dump.h"

namespace {

using izav::MsgAnswer;
using izav::test::GalleryFixture;

// The connect text stored in the document. The settings page hands it on to openDatabase; a
// different text makes the page open the source again, while the same one leaves it open.
constexpr const char* kConnect = "ODBC;UID=Admin;PWD=k2Rw7Tq8;DSN=RIV4100DAT";

// Starts from default data and sets the three ids alone. Storing the result on a device therefore
// also resets its other extended data, such as the signal type and the host name.
CExtendedData Ids(int device, int brand, int codeSet) {
    CExtendedData data;
    CDeviceID d;
    d.SetDeviceId(device);
    CBrandID b;
    b.SetBrandId(brand);
    CCodeSetID c;
    c.SetCodeSetId(codeSet);
    data.SetDeviceId(d);
    data.SetBrandId(b);
    data.SetCodeSetId(c);
    return data;
}

// The ids as the device stores them, in the order device, brand, code set. These are the
// database's id columns (101, 301, 9002) and not the row keys the page works with while its lists
// are shown.
std::tuple<int, int, int> IdsOf(const CFolderDevice& device) {
    const CExtendedData d = device.GetExtendedData();
    return {d.GetDeviceId().GetDeviceId(), d.GetBrandId().GetBrandId(),
            d.GetCodeSetId().GetCodeSetId()};
}

// The text of the selected entry, or an empty string without a selection. wxNOT_FOUND is negative,
// so it is tested before the index is turned into an unsigned number.
std::string Shown(const CPropPgeDeviceSettings::List* list) {
    const int at = list->GetSelection();
    return at == wxNOT_FOUND ? "" : list->GetString(static_cast<unsigned>(at)).utf8_string();
}

// A sheet whose application opens a real IR code database: TV (101) with the
// brands Zeta (301: code sets S1 9001, S2 9002) and alpha (302: S1), VCR
// (102) with Zeta (S1), and Amp (103) without brands.
struct DeviceFixture : izav::test::SheetFixture {
    GalleryFixture db;
    // The database fixture's own application came last; the sheet's is the one.
    izav::CScopedApp sheetAppAgain{&sheetApp};
    izav::test::ScriptedNotifier notifier;
    izav::CScopedNotifier install{&notifier};
    CFolderDevice* tv = nullptr;

    DeviceFixture() {
        db.RegisterSources();
        // The link tables join by row key, not by id. DEVICE_BRAND row 10 joins device 1 (TV) with
        // brand 1 (Zeta), and CODESET_BRAND rows 20 and 22 give that pair code sets 1 and 2. Row
        // 12 joins VCR with Zeta, and row 21 gives it code set 1. Device 3 has no row in
        // DEVICE_BRAND, so Amp has no brands.
        EXPECT_TRUE(db.MakeIrCodes({
            "INSERT INTO DEVICES VALUES (1, 101, 'TV'), (2, 102, 'VCR'), (3, 103, 'Amp')",
            "INSERT INTO BRANDS VALUES (1, 301, 'Zeta'), (2, 302, 'alpha')",
            "INSERT INTO DEVICE_BRAND VALUES (10, 1, 1), (11, 1, 2), (12, 2, 1)",
            "INSERT INTO CODESETS VALUES (1, 9001, 'S1'), (2, 9002, 'S2')",
            "INSERT INTO CODESET_BRAND VALUES (20, 10, 1), (21, 12, 1), (22, 10, 2), (23, 11, 1)",
        }));
        // The sheet's application opens and closes through these hooks. They reach the database by
        // way of `this`, so they must not be called once `db` has been destroyed.
        sheetApp.openDatabase = [this](const std::string& t) { return db.ircode.OpenDatabase(t); };
        sheetApp.closeDatabase = [this] { db.ircode.CloseDatabase(); };
        doc->SetDSN(kConnect);
        tv = dynamic_cast<CFolderDevice*>(device);
        tv->SetFolderName("TV");
        // S2 is the second code set of TV and Zeta. A page that fell back to the first entry of a
        // list would show S1 and be noticed.
        tv->SetExtendedData(Ids(101, 301, 9002));
        doc->SetModified(false);
    }
    // The sheet goes first: its settings page closes the database it opened.
    ~DeviceFixture() {
        // A test that destroys the sheet itself sets this pointer to null, which keeps the sheet
        // from being destroyed twice.
        if (sheetApp.sheetFrame.sheet)
            sheet->Destroy();
        sheetApp.sheetFrame.sheet = nullptr;
        // Destroy may only mark the window for deletion. Running the events here finishes it while
        // `db` is still alive; the base class, which holds the sheet, is torn down after this
        // class's members.
        izav::test::PumpUntilIdle();
    }
    // Writes to the program-wide registry store and not to the fixture, so the tests that turn the
    // mode on also turn it off. A page that is already shown follows the change at its next
    // refresh.
    static void SetAdvanced(bool on) {
        izav::CRegistryStore::Instance().WriteDword(CRegistry::GetSettingsKey(), "Advanced Mode",
                                                    on ? 1 : 0, true);
    }
    // Adds a device and names it directly in the model. The watch flag stays off; the tests set it
    // themselves on the devices they need.
    CFolderDevice* AddWatchable(const std::string& name) {
        auto* d = dynamic_cast<CFolderDevice*>(AddDevice(1, doc->GetPageWidth(), 468));
        d->SetFolderName(name);
        return d;
    }
    void SelectDevice(CFolderDevice* d) { sheet->SetSelection(d, doc.get()); }
    CPropPgeDeviceSettings& Settings() {
        return Page<CPropPgeDeviceSettings>(CPropShtProperties::PAGE_DEVICE_SETTINGS);
    }
    CPropPgeHUBBO& Rf() { return Page<CPropPgeHUBBO>(CPropShtProperties::PAGE_HUBBO); }
    // The user picks the entry named `name` of a list.
    void Pick(CPropPgeDeviceSettings::List* list, const std::string& name) {
        int at = wxNOT_FOUND;
        std::string all;
        for (unsigned i = 0; i < list->GetCount(); ++i) {
            all += list->GetString(i).utf8_string() + ";";
            if (list->GetString(i).utf8_string() == name)
                at = static_cast<int>(i);
        }
        ASSERT_NE(at, wxNOT_FOUND) << name << " in " << all;
        list->SetSelection(at);
        wxCommandEvent event(wxEVT_COMBOBOX, list->GetId());
        event.SetInt(at);
        event.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(event);
    }
    void Click(wxCheckBox* box, bool value) {
        // The box gets its new value before the event, as with a real click, because the handler
        // may read the control as well as the event. SetValue itself sends nothing.
        box->SetValue(value);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetInt(value ? 1 : 0);
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
    }
};

class DevicePages : public ::testing::Test {
protected:
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        // Fatal in SetUp, so the test body does not run without the driver and its lists are not
        // compared against a database that could not open.
        ASSERT_TRUE(GalleryFixture::DriverInstalled()) << "scripts/install-deps installs it";
    }
};

TEST_F(DevicePages, StoredIdsShowTheirEntriesAndTranslateBack) {
    DeviceFixture f;
    f.SelectDevice(f.tv);
    CPropPgeDeviceSettings& page = f.Settings();
    EXPECT_EQ(Shown(page.Devices()), "TV");
    EXPECT_EQ(Shown(page.Brands()), "Zeta");
    EXPECT_EQ(Shown(page.CodeSets()), "S2");
    EXPECT_EQ(page.Devices()->GetCount(), 3u);
    EXPECT_EQ(page.Brands()->GetCount(), 2u) << "the brands of TV only";
    // While shown, the page holds row keys: TV is row 1, Zeta row 1 and S2 row 2. FillIDs then
    // translates them into the ids the device stores, 101, 301 and 9002.
    EXPECT_EQ((std::tuple{page.DeviceId(), page.BrandId(), page.CodeSetId()}),
              (std::tuple{1, 1, 2}));
    ASSERT_TRUE(page.FillIDs());
    EXPECT_EQ((std::tuple{page.DeviceId(), page.BrandId(), page.CodeSetId()}),
              (std::tuple{101, 301, 9002}));
    EXPECT_EQ(f.Entries(), 0) << "showing records nothing";

    // Ids the database does not know: no selection, and the device keeps them.
    f.tv->SetExtendedData(Ids(555, 301, 9002));
    f.sheet->Refresh(9);
    EXPECT_EQ(Shown(page.Devices()), "");
    EXPECT_EQ(IdsOf(*f.tv), (std::tuple{555, 301, 9002}));
    EXPECT_EQ(f.Entries(), 0);
}

TEST_F(DevicePages, NewTypeStoresItsFirstBrandAndCodeSetInOneEntry) {
    DeviceFixture f;
    f.SelectDevice(f.tv);
    CPropPgeDeviceSettings& page = f.Settings();
    ASSERT_NE(f.sheetApp.GetDatabase(), nullptr);
    // One choice fills three values: VCR brings its first brand, Zeta, and that pair's first code
    // set, S1. All three go into a single history entry, so one undo takes the whole choice back.
    f.Pick(page.Devices(), "VCR");
    EXPECT_EQ(Shown(page.Brands()), "Zeta");
    EXPECT_EQ(Shown(page.CodeSets()), "S1");
    EXPECT_EQ(IdsOf(*f.tv), (std::tuple{102, 301, 9001}));
    EXPECT_EQ(f.Entries(), 1);
    EXPECT_EQ(f.TopType(), UNDO_DEVICE_RF);
    EXPECT_TRUE(f.doc->GetModified());

    // alpha comes first although Zeta has the lower row key and an upper case letter, so the brand
    // list is ordered by name without regard to case.
    f.Pick(page.Devices(), "TV"); // its first brand (alpha) and that one's first code set
    EXPECT_EQ(IdsOf(*f.tv), (std::tuple{101, 302, 9001}));
    // Choosing the brand again gives its first code set, 9001, and not the 9002 the device had at
    // the start.
    f.Pick(page.Brands(), "Zeta");
    EXPECT_EQ(IdsOf(*f.tv), (std::tuple{101, 301, 9001}));
    EXPECT_EQ(f.Entries(), 3);

    // Undo gives the whole data back, step by step, and the lists follow.
    f.doc->OnEditUndo();
    EXPECT_EQ(IdsOf(*f.tv), (std::tuple{101, 302, 9001}));
    EXPECT_EQ(Shown(page.Brands()), "alpha");
    // The first undo has reached the state after "TV" was picked. This one leads back to VCR and
    // the next to the stored start, with S2 selected again.
    f.doc->OnEditUndo();
    f.doc->OnEditUndo();
    EXPECT_EQ(IdsOf(*f.tv), (std::tuple{101, 301, 9002}));
    EXPECT_EQ(Shown(page.Devices()), "TV");
    EXPECT_EQ(Shown(page.CodeSets()), "S2");
    // With the whole history undone, one redo applies the oldest entry, the choice of VCR.
    f.doc->OnEditRedo();
    EXPECT_EQ(IdsOf(*f.tv), (std::tuple{102, 301, 9001}));
    EXPECT_EQ(Shown(page.Devices()), "VCR");
}

TEST_F(DevicePages, TypingAnEntrysFirstLettersChoosesItAsAClickDoes) {
    DeviceFixture f;
    f.SelectDevice(f.tv);
    CPropPgeDeviceSettings& page = f.Settings();
    // Each key as the keyboard sends it to the closed list.
    const auto type = [](wxWindow* list, const std::string& letters) {
        for (const char c : letters) {
            // Character and key code are both filled in, so the list finds the letter whichever of
            // the two it reads.
            wxKeyEvent key(wxEVT_CHAR);
            key.SetEventObject(list);
            key.m_uniChar = static_cast<wxChar>(c);
            key.m_keyCode = static_cast<unsigned char>(c);
            list->GetEventHandler()->ProcessEvent(key);
        }
    };
    // Upper case letters find the lower case "alpha". The second letter still matches the entry
    // found by the first, so two keys must leave a single history entry.
    type(page.Brands(), "AL");
    EXPECT_EQ(Shown(page.Brands()), "alpha");
    EXPECT_EQ(Shown(page.CodeSets()), "S1") << "the brand's first code set follows";
    EXPECT_EQ(IdsOf(*f.tv), (std::tuple{101, 302, 9001}));
    EXPECT_EQ(f.Entries(), 1) << "one choice, one entry";
    // A letter typed in another list starts a search of its own. The new type pulls brand and code
    // set along, just as Pick does in the test above.
    type(page.Devices(), "v");
    EXPECT_EQ(Shown(page.Devices()), "VCR");
    EXPECT_EQ(IdsOf(*f.tv), (std::tuple{102, 301, 9001}));
    EXPECT_EQ(f.Entries(), 2);
    f.doc->OnEditUndo();
    EXPECT_EQ(IdsOf(*f.tv), (std::tuple{101, 302, 9001}));
    EXPECT_EQ(Shown(page.Devices()), "TV");
}

TEST_F(DevicePages, TypeWithoutBrandsStopsTheChain) {
    DeviceFixture f;
    f.SelectDevice(f.tv);
    CPropPgeDeviceSettings& page = f.Settings();
    // Without a brand there is no complete set of ids. The device therefore keeps its old three
    // together, and neither the history nor the modified flag changes.
    f.Pick(page.Devices(), "Amp");
    EXPECT_EQ(page.Brands()->GetCount(), 0u);
    EXPECT_EQ(IdsOf(*f.tv), (std::tuple{101, 301, 9002}));
    EXPECT_EQ(f.Entries(), 0);
    EXPECT_FALSE(f.doc->GetModified());
}

TEST_F(DevicePages, HiddenAndTemplateExcludeEachOtherAndHidingBrackets) {
    DeviceFixture f;
    // Switched on before the device is selected, so the page finds the mode when it first shows
    // its controls.
    DeviceFixture::SetAdvanced(true);
    f.SelectDevice(f.tv);
    CPropPgeDeviceSettings& page = f.Settings();
    EXPECT_TRUE(page.TemplateBox()->IsShown());
    EXPECT_TRUE(page.TemplateBox()->IsEnabled());
    // Hiding is visible in the name, which gets brackets, and it locks the template box. The
    // reverse click has to undo both, so that "TV" does not keep a bracket.
    f.Click(page.HiddenBox(), true);
    EXPECT_EQ(f.tv->GetFolderName(), "[TV]");
    EXPECT_TRUE(f.tv->IsHidden());
    EXPECT_FALSE(page.TemplateBox()->IsEnabled());
    EXPECT_EQ(f.TopType(), UNDO_DEVICE_SHOWHIDE);
    f.Click(page.HiddenBox(), false);
    EXPECT_EQ(f.tv->GetFolderName(), "TV");
    EXPECT_TRUE(page.TemplateBox()->IsEnabled());

    f.Click(page.TemplateBox(), true);
    EXPECT_TRUE(f.tv->IsDeviceTemplate());
    EXPECT_FALSE(page.HiddenBox()->IsEnabled());
    EXPECT_EQ(f.TopType(), UNDO_DEVICE_TEMPLATE);
    EXPECT_EQ(f.Entries(), 3);

    // The page comes back from the model: a template cannot be hidden.
    f.sheet->Refresh(9);
    EXPECT_FALSE(page.HiddenBox()->IsEnabled());
    // Three entries exist: hide, show, template. This undo takes back the template and frees the
    // hidden box; the next one takes back the showing, so the device is hidden again under its
    // bracketed name.
    f.doc->OnEditUndo();
    EXPECT_FALSE(f.tv->IsDeviceTemplate());
    EXPECT_TRUE(page.HiddenBox()->IsEnabled());
    f.doc->OnEditUndo();
    EXPECT_EQ(f.tv->GetFolderName(), "[TV]");
    EXPECT_TRUE(page.HiddenBox()->GetValue());
    EXPECT_FALSE(page.TemplateBox()->IsEnabled());

    DeviceFixture::SetAdvanced(false);
    // The registry value alone changes nothing on a page that is already shown. The refresh makes
    // it read the mode again.
    f.sheet->Refresh(9);
    EXPECT_FALSE(page.TemplateBox()->IsShown()) << "only in advanced mode";
}

// The configuration's tree beside the sheet: hidden from its Properties item,
// a watch device's item takes the bracketed name. The tree renumbers its
// items by their texts, so a device inserted before it leaves the item naming
// its device: the tree's Delete on its page takes that page, none of another
// device's.
TEST_F(DevicePages, HidingAWatchDeviceFromItsPropertiesItemRenamesItsTreeItem) {
    DeviceFixture f;
    // Set before the tree is built, so the item starts out as a watch device and hiding it leads
    // to the image for both together.
    f.tv->SetWatchDevice(true);
    izav::test::SheetTree shown(f);
    CTreeViewRIV4100* tree = shown.tree;
    tree->OnInitialUpdate();
    tree->ExpandAll();
    // Looks the item up by its text anew at each call, since texts and indices change during the
    // test.
    auto item = [&](const std::string& text) {
        return izav::test::FindTreeItem(*tree, tree->GetRootItem(), text);
    };
    ASSERT_TRUE(item("TV Properties").IsOk());
    tree->CTreeViewBase::SelectItem(item("TV Properties"));
    ASSERT_EQ(f.Selection().GetSelection(), SEL_TREE_PROPERTIES);
    f.Click(f.Settings().HiddenBox(), true);
    EXPECT_EQ(f.tv->GetFolderName(), "[TV]");
    // This item id is kept through the insertion below, to check that the same item is renumbered
    // and still stands for TV.
    const wxTreeItemId tv = tree->TopItemAt(2); // after the root and the home device
    EXPECT_EQ(tree->GetItemText(tv).utf8_string(), "[TV]");
    EXPECT_EQ(tree->GetItemImage(tv), TREE_IMG_HIDDEN_WATCH_DEVICE);
    EXPECT_TRUE(item("TV Properties").IsOk());

    // A device with a page inserted after the home device, right before TV.
    tree->CTreeViewBase::SelectItem(item("Home"));
    tree->DoTreeCommand(ID_INSERT_DEVICE);
    ASSERT_EQ(f.doc->FindSubFolder(f.tv), 3);
    CFolder* inserted = f.doc->GetFolder(2);
    tree->DoTreeCommand(ID_INSERT_PAGE); // the new device is the selection
    auto pages = [](const CFolder* d) { return d->GetNrOfFolders(); };
    ASSERT_EQ(pages(inserted), 1);
    EXPECT_EQ(tree->GetIndex(tv), 3);
    wxTreeItemIdValue cookie;
    // The first child is the properties item, so the device's page is the next one. The cookie
    // carries the position from one call to the other.
    tree->GetFirstChild(tv, cookie); // the properties item
    const wxTreeItemId page = tree->GetNextChild(tv, cookie);
    ASSERT_TRUE(page.IsOk());
    tree->CTreeViewBase::SelectItem(page);
    // Both devices have one page here. If the item still carried the old index 2, the command
    // would delete the inserted device's page; the two counts afterwards tell which one was taken.
    tree->DoTreeCommand(ID_EDIT_DELETE_DOC);
    EXPECT_EQ(pages(f.tv), 0);
    EXPECT_EQ(pages(inserted), 1);
    f.ExpectSound();
}

TEST_F(DevicePages, OneWatchDeviceAskedOnceNoLeavesBoth) {
    DeviceFixture f;
    CFolderDevice* radio = f.AddWatchable("Radio");
    CFolderDevice* amp = f.AddWatchable("Amp");
    // The flag is set in the model, past the page's question, so the history is still empty when
    // the first click comes.
    radio->SetWatchDevice(true);
    f.SelectDevice(f.tv);
    CPropPgeDeviceSettings& page = f.Settings();
    const std::string question =
        "There is already a device set as a watch device (Radio).\nThere can only be one device "
        "assigned as watch device.\nDo you want to replace by current device (TV)?";

    // The answer is queued before the click because the question is asked while Click is running.
    // After No the page must also take back the tick that Click has put into the box.
    f.notifier.Answer(MsgAnswer::No);
    f.Click(page.WatchBox(), true);
    EXPECT_EQ(f.notifier.Texts(), std::vector<std::string>{question});
    EXPECT_TRUE(radio->GetWatchDevice());
    EXPECT_FALSE(f.tv->GetWatchDevice());
    EXPECT_FALSE(page.WatchBox()->GetValue());
    EXPECT_EQ(f.Entries(), 0);

    f.notifier.Clear();
    f.notifier.Answer(MsgAnswer::Yes);
    // Yes moves the flag from Radio to TV as one history entry, so a single undo gives it back to
    // Radio and clears it on TV.
    f.Click(page.WatchBox(), true);
    EXPECT_FALSE(radio->GetWatchDevice());
    EXPECT_TRUE(f.tv->GetWatchDevice());
    EXPECT_EQ(f.TopType(), UNDO_WATCH_DEVICE);
    f.doc->OnEditUndo();
    EXPECT_TRUE(radio->GetWatchDevice());
    EXPECT_FALSE(f.tv->GetWatchDevice());
    EXPECT_FALSE(page.WatchBox()->GetValue());

    // A damaged file with two: one question, and Yes clears both.
    amp->SetWatchDevice(true);
    f.notifier.Clear();
    f.notifier.Answer(MsgAnswer::Yes);
    f.Click(page.WatchBox(), true);
    ASSERT_EQ(f.notifier.Texts().size(), 1u);
    EXPECT_NE(f.notifier.Texts()[0].find("(Radio, Amp)"), std::string::npos);
    EXPECT_FALSE(radio->GetWatchDevice());
    EXPECT_FALSE(amp->GetWatchDevice());
    EXPECT_TRUE(f.tv->GetWatchDevice());

    // Clearing the flag is a step too.
    const int entries = f.Entries();
    f.Click(page.WatchBox(), false);
    EXPECT_FALSE(f.tv->GetWatchDevice());
    EXPECT_EQ(f.Entries(), entries + 1);
    f.doc->OnEditUndo();
    EXPECT_TRUE(f.tv->GetWatchDevice());
    EXPECT_TRUE(page.WatchBox()->GetValue());
}

TEST_F(DevicePages, HomeDeviceShowsOnlyTheLists) {
    DeviceFixture f;
    // With advanced mode on, a hidden template box can be put down to the home device and not to
    // the mode.
    DeviceFixture::SetAdvanced(true);
    auto* home = dynamic_cast<CFolderDevice*>(f.Home());
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(home->GetFolderType(), 10);
    f.SelectDevice(home);
    CPropPgeDeviceSettings& page = f.Settings();
    EXPECT_FALSE(page.HiddenBox()->IsShown());
    EXPECT_FALSE(page.WatchBox()->IsShown());
    EXPECT_FALSE(page.WatchText()->IsShown());
    EXPECT_FALSE(page.TemplateBox()->IsShown());
    EXPECT_TRUE(page.Devices()->IsShown());
    // The same page is used for both devices, so the controls hidden for the home device have to
    // be shown again for an ordinary one.
    f.SelectDevice(f.tv);
    EXPECT_TRUE(page.HiddenBox()->IsShown());
    EXPECT_TRUE(page.WatchText()->IsShown());
    DeviceFixture::SetAdvanced(false);
}

TEST_F(DevicePages, DatabaseReopenedOnANewConnectTextAndClosedWithThePage) {
    DeviceFixture f;
    f.SelectDevice(f.tv);
    // Counts attempts, successful or not, which is why the unknown source below raises it to 2.
    const auto opens = [&] { return f.sheetApp.log.Count("OpenDatabase"); };
    EXPECT_EQ(opens(), 1);
    f.sheet->Refresh(9);
    EXPECT_EQ(opens(), 1) << "the same source stays open";
    // The page compares connect texts: a new one leads to another attempt. When that fails, the
    // entries already loaded stay, so the device's type can still be read.
    f.doc->SetDSN("ODBC;DSN=NOSUCHSOURCE");
    f.sheet->Refresh(9);
    EXPECT_EQ(opens(), 2);
    EXPECT_EQ(f.sheetApp.lastConnectText, "ODBC;DSN=NOSUCHSOURCE");
    EXPECT_EQ(Shown(f.Settings().Devices()), "TV") << "a failed open keeps the lists";
    f.doc->SetDSN(kConnect);
    f.sheet->Refresh(9);
    EXPECT_NE(f.sheetApp.GetDatabase(), nullptr);
    f.sheet->Destroy();
    // Cleared so that the fixture's destructor does not destroy the sheet a second time.
    f.sheetApp.sheetFrame.sheet = nullptr;
    izav::test::PumpUntilIdle();
    EXPECT_EQ(f.sheetApp.GetDatabase(), nullptr);
}

// --- RF ---

TEST(HubboName, RecordCopyIsBoundedAndTheCharacterSetChecked) {
    HubboInfo record;
    // Fills the whole record with letters and leaves no terminating zero in it, so the copy has to
    // stop at the limit of 17 characters by itself. After the strcpy the zero behind "hub-1" ends
    // the name, although letters still follow it.
    std::memset(&record, 'a', sizeof record);
    EXPECT_EQ(izav::HostNameOfRecord(record), std::string(17, 'a'));
    std::strcpy(record.hostName, "hub-1");
    EXPECT_EQ(izav::HostNameOfRecord(record), "hub-1");
    // The longest name has 17 letters, A to Q; the refused one ends in R and has 18. An empty name
    // is allowed, so the field can be cleared.
    for (const char* good : {"", "hub-1", "a.b-c", "ABCDEFGHIJKLMNOPQ"})
        EXPECT_TRUE(izav::properties::IsHubboNameText(good)) << good;
    for (const char* bad : {"hub 1", "hub_1", "ABCDEFGHIJKLMNOPQR", "h\xe9", "a;b", "a/b"})
        EXPECT_FALSE(izav::properties::IsHubboNameText(bad)) << bad;
}

// A device already set to RF with a name. It changes a copy of the existing data, so the three ids
// stay, and it selects the device last, so the page shows these values from the start.
struct RfFixture : DeviceFixture {
    RfFixture() {
        CExtendedData data = tv->GetExtendedData();
        data.SetSignalType(1);
        data.SetHostName("hub-1");
        tv->SetExtendedData(data);
        SelectDevice(tv);
    }
    // Selecting a radio button from code sends no event in wxWidgets, so the event is sent by hand
    // after the value has changed.
    static void Choose(wxRadioButton* radio) {
        radio->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
        event.SetEventObject(radio);
        radio->GetEventHandler()->ProcessEvent(event);
    }
    // Signal type (1 for RF, 0 for IR) and host name as stored in the model. The function hides
    // the base fixture's Rf(), which returns the page; the tests therefore write
    // DeviceFixture::Rf() when they want that one.
    std::pair<int, std::string> Rf() const {
        const CExtendedData d = tv->GetExtendedData();
        return {d.GetSignalType(), d.GetHostName()};
    }
};

TEST_F(DevicePages, IrKeepsTheNameAndRfShowsItAgain) {
    RfFixture f;
    CPropPgeHUBBO& page = f.DeviceFixture::Rf();
    EXPECT_TRUE(page.RfEnabled()->GetValue());
    EXPECT_EQ(page.HubboName()->GetValue(), "hub-1");
    EXPECT_TRUE(page.HubboName()->IsEnabled());
    // Switching to IR changes the signal type alone. The name stays in the model behind the
    // disabled field, which is what lets the way back to RF show it again.
    RfFixture::Choose(page.IrEnabled());
    EXPECT_EQ(f.Rf(), (std::pair<int, std::string>{0, "hub-1"}));
    EXPECT_FALSE(page.HubboName()->IsEnabled());
    EXPECT_FALSE(page.AutoDetect()->IsEnabled());
    EXPECT_EQ(f.TopType(), UNDO_DEVICE_RF);
    RfFixture::Choose(page.RfEnabled());
    EXPECT_EQ(page.HubboName()->GetValue(), "hub-1");
    EXPECT_TRUE(page.HubboName()->IsEnabled());
    EXPECT_EQ(f.Entries(), 2);
    f.doc->OnEditUndo();
    EXPECT_EQ(f.Rf().first, 0);
    EXPECT_TRUE(page.IrEnabled()->GetValue()) << "undo refreshes the page";
    EXPECT_FALSE(page.HubboName()->IsEnabled());
}

TEST_F(DevicePages, TypedNameIsStoredPerKeystrokeAndABadOneRefused) {
    RfFixture f;
    CPropPgeHUBBO& page = f.DeviceFixture::Rf();
    page.HubboName()->SetInsertionPointEnd();
    // WriteText raises the text event as typing does, so the new name is in the model, with its
    // own history entry, as soon as the call returns.
    page.HubboName()->WriteText("x");
    EXPECT_EQ(f.Rf().second, "hub-1x");
    EXPECT_EQ(f.Entries(), 1);
    // The refused character is taken out of the field again. That reset changes the text too, so
    // the single message and the unchanged entry count also show that it is not treated as new
    // input.
    page.HubboName()->WriteText(" ");
    EXPECT_EQ(f.Rf().second, "hub-1x");
    EXPECT_EQ(page.HubboName()->GetValue(), "hub-1x");
    ASSERT_EQ(f.notifier.Texts().size(), 1u);
    EXPECT_EQ(f.Entries(), 1);
    f.doc->OnEditUndo();
    EXPECT_EQ(f.Rf().second, "hub-1");
    EXPECT_EQ(page.HubboName()->GetValue(), "hub-1");
}

TEST_F(DevicePages, AutoDetectThroughTheLibraryAgainstTheFakeExtender) {
    RfFixture f;
    const izav::CScopedDeviceLink link = izav::InstallDeviceLinkRIV4100();
    izav::test::LinkTestEnv env;
    // The reply port has to be known before the extender starts, since its options carry it. The
    // extender's own port is known only once it runs and is therefore written afterwards.
    const int replyPort = izav::test::FreeUdpPort();
    env.SetDword("ExtenderReplyPort", static_cast<uint32_t>(replyPort));
    izav::test::FakeExtender::Options o;
    // A name longer than the record's field: the field ends without a NUL
    // of its own as far as the page's bound is concerned.
    o.announcements = {izav::test::FakeExtender::Announcement("living-room-hubbo-2", "m1"),
                       izav::test::FakeExtender::Announcement("den", "m2")};
    o.replyPort = replyPort;
    izav::test::FakeExtender extender(o);
    env.SetDword("ExtenderPort", static_cast<uint32_t>(extender.Port()));
    izav::test::ScriptedLinkUi ui;
    CPropPgeHUBBO& page = f.DeviceFixture::Rf();

    ui.extenderAnswer = 0; // Cancel: nothing changes
    page.OnAutoDetect();
    EXPECT_EQ(f.Rf().second, "hub-1");
    EXPECT_EQ(page.HubboName()->GetValue(), "hub-1");
    EXPECT_EQ(f.Entries(), 0);
    EXPECT_FALSE(f.doc->GetModified());

    ui.extenderAnswer = 1;
    // Picks the first announcement, whose 19 characters do not fit the limit of 17. The check asks
    // for its first 16, "living-room-hubb", and at most 17 in all, so it holds with or without the
    // last character.
    ui.extenderSelect = 0;
    page.OnAutoDetect();
    ASSERT_FALSE(ui.extenderHosts.empty());
    EXPECT_EQ(ui.extenderHosts.back(), "den") << "the library's own choice window lists both";
    const std::string got = f.Rf().second;
    EXPECT_EQ(got.rfind("living-room-hubb", 0), 0u) << got;
    EXPECT_LE(got.size(), 17u);
    EXPECT_EQ(page.HubboName()->GetValue().utf8_string(), got);
    EXPECT_EQ(f.Entries(), 1);

    // A second detection replaces the name and adds an entry of its own, so one undo returns to
    // the shortened first name and not to "hub-1".
    ui.extenderSelect = 1;
    page.OnAutoDetect();
    EXPECT_EQ(f.Rf().second, "den");
    f.doc->OnEditUndo();
    EXPECT_EQ(f.Rf().second, got);
}

TEST_F(DevicePages, AutoDetectRefusesABadNameFromThePeer) {
    RfFixture f;
    CPropPgeHUBBO& page = f.DeviceFixture::Rf();
    // The chooser takes the place of the device link's search, so no peer is needed. The name
    // contains a semicolon and a space, both outside the allowed set, and must be turned down with
    // one message before it reaches the model.
    page.SetChooser([] { return izav::properties::HubboChoice{0, "evil;rm -rf"}; });
    page.OnAutoDetect();
    EXPECT_EQ(f.Rf().second, "hub-1");
    EXPECT_EQ(f.notifier.Texts().size(), 1u);
    EXPECT_EQ(f.Entries(), 0);
}

} // namespace
