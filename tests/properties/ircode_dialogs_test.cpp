// The IR code dialogs: the id translations and the lists against a real
// SQLite IR code database through ODBC, adding and editing codes from the
// button page (one database code per button; none without a database), the
// live hex formatting, and learned codes through the real IR code library.
#include <gtest/gtest.h>

#include <functional>
#include <string>

// Before any wx header: wx defines UNICODE, which would make the fixture's
// ODBC calls the wide ones.
#include "support/gallery/ir_code_db_fixture.h"

#include "editor/dialogs/action_values.h"
#include "editor/gallery/ce_database.h"
#include "editor/model/folder.h"
#include "editor/model/folder_device.h"
#include "editor/model/hardkey.h"
#include "editor/properties/action_pages.h"
#include "editor/properties/dlg_add_ircode.h"
#include "platform/message_ids.h"
#include "platform/string_table.h"
#include "support/case_names.h"
#include "support/gui/modal_driver.h"
#include "support/properties/sheet_fixture.h"
#include "support/scripted_notifier.h"
#include "translator/ircode/ircode_api.h"

namespace {

using izav::dialogs::IRNumbers;
using izav::test::CheckLinkInvariant;
using izav::test::IrCodeDbFixture;

// Hex text that the real library converts without a message or an error. One test types it into
// the edit dialog, and another sends it through both conversions without a window.
constexpr const char* kRC5Text = "5000 0000 0000 0001 0005 0023";

// Ties the property sheet to a real database file. The two callbacks below capture this object and
// are called whenever a dialog opens or closes the database, so the fixture must stay where it was
// built and must not be copied or moved.
struct IRFixture : izav::test::SheetFixture {
    IrCodeDbFixture db;
    CCeDatabase database;
    izav::test::CModalDriver modals;
    izav::test::ScriptedNotifier notifier;
    // Read at the time of the call, so a test can turn the database off after construction and
    // before it opens a dialog.
    bool open = true;
    // Counts only closings that go through the sheet's callback. A test that calls CloseDatabase()
    // on the database member itself leaves it untouched.
    int closes = 0;

    // The callbacks are in place before a button is selected and its actions tab is activated, so
    // nothing the sheet does from then on can find them missing.
    IRFixture() {
        // Function ids 5, 6 and 7 are the numbers the tests look for later on buttons and keys.
        // Sorted by name they read Mute, Power, Vol +, so a list's first entry is not the first
        // one created. EXPECT is used because a googletest ASSERT cannot stand in a constructor.
        EXPECT_TRUE(db.Create({{5, "Power"}, {6, "Vol +"}, {7, "Mute"}}));
        // Returning null stands for a database that cannot be opened; the dialogs then have to
        // work with empty lists.
        sheetApp.openDatabase = [this](const std::string& connect) {
            return open ? database.OpenDatabase(connect) : nullptr;
        };
        sheetApp.closeDatabase = [this] {
            ++closes;
            database.CloseDatabase();
        };
        SelectButton(button, page);
        sheet->SetActiveTab(TAB_BUTTON_ACTIONS);
    }
    CPropPgeButtonActions& ButtonPage() {
        return Page<CPropPgeButtonActions>(CPropShtProperties::PAGE_BUTTON_ACTIONS);
    }
    // Gives null for a device of another class. The callers use the result unchecked, which holds
    // as long as the base fixture's device is a CFolderDevice.
    CFolderDevice* Device() { return dynamic_cast<CFolderDevice*>(device); }
    // The next "Edit IR Code" window: `act` works on it, then its OK closes
    // it (as Cancel when the text is unchanged, which `unchanged` tells).
    void AcceptEdit(std::function<void(CDlgEditIRCode&)> act, bool* unchanged = nullptr) {
        // The handler runs later, when the window opens, so `act` is captured by value.
        // `unchanged` is kept as a bare pointer, and the variable behind it must still exist when
        // the edit window closes.
        modals.Drive([act, unchanged](wxDialog* inner) {
            auto* e = dynamic_cast<CDlgEditIRCode*>(inner);
            // A failed ASSERT returns from this lambda only, before EndModal is reached; the test
            // around it carries on.
            ASSERT_NE(e, nullptr);
            act(*e);
            bool same = false;
            ASSERT_TRUE(e->OnOK(same));
            if (unchanged)
                *unchanged = same;
            // The result has to follow what OnOK reported, because the caller of the window tells
            // an accepted code from an untouched one by it.
            e->EndModal(same ? wxID_CANCEL : wxID_OK);
        });
    }
    // Reads the label the user sees rather than the model. A list without entries gives an empty
    // string, so a comparison fails plainly instead of using an invalid item.
    std::string FirstItem() {
        wxTreeCtrl* tree = ButtonPage().Tree();
        wxTreeItemIdValue cookie;
        const wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie);
        return item.IsOk() ? tree->GetItemText(item).utf8_string() : std::string();
    }
};

class IRCodeDialogs : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test starts to build its
    // fixture without the ODBC driver.
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        ASSERT_TRUE(IrCodeDbFixture::DriverInstalled()) << "scripts/install-deps installs it";
    }
};

TEST_F(IRCodeDialogs, NumbersTranslateBothWaysThroughTheDatabase) {
    IRFixture f;
    ICodeDatabase* db = f.database.OpenDatabase(f.doc->GetDSN());
    ASSERT_NE(db, nullptr);
    // The order is device, brand, code set, function: 13 becomes 1, 347 becomes 7, 9000 becomes
    // 30, and function 6, "Vol +", becomes 502. The next check takes the same four back.
    const IRNumbers full = izav::dialogs::FillInternalIDs(db, {13, 347, 9000, 6});
    EXPECT_EQ(full, (IRNumbers{1, 7, 30, 502}));
    EXPECT_EQ(izav::dialogs::FillIDs(db, full), (IRNumbers{13, 347, 9000, 6}));
    // No such function in the code set: the code set's ids, function -1.
    EXPECT_EQ(izav::dialogs::FillInternalIDs(db, {13, 347, 9000, 99}), (IRNumbers{1, 7, 30, -1}));
    // An unknown device empties the whole result, although brand and code set exist. This differs
    // from an unknown function, which only turns its own number into -1.
    EXPECT_EQ(izav::dialogs::FillInternalIDs(db, {77, 347, 9000, 5}), IRNumbers{});
    // The way back has no partial answer: the -1 that the other direction can produce gives empty
    // numbers here, even though the first three are valid.
    EXPECT_EQ(izav::dialogs::FillIDs(db, {1, 7, 30, -1}), IRNumbers{});
    // The same holds for a code set that is not there, 31 instead of 30.
    EXPECT_EQ(izav::dialogs::FillIDs(db, {1, 7, 31, 501}), IRNumbers{});
    f.database.CloseDatabase();
}

TEST_F(IRCodeDialogs, OneDatabaseCodePerButtonAndItFixesTheDeviceCodeSet) {
    IRFixture f;
    auto& page = f.ButtonPage();
    // A device id of -1 stands for a device that has no code set yet. The model is changed
    // directly, before the snapshot, so the undo steps checked below lead back to exactly this
    // state.
    CExtendedData none;
    CDeviceID noDevice;
    noDevice.SetDeviceId(-1);
    none.SetDeviceId(noDevice);
    f.Device()->SetExtendedData(none);
    const std::string before = izav::test::ModelSnapshot(*f.doc);
    // The handler is queued before the call that opens the window, because OnAddircode does not
    // return until the window has closed.
    f.modals.Drive([](wxDialog* dialog) {
        auto* d = dynamic_cast<CDlgAddIRCodeRIV4100*>(dialog);
        ASSERT_NE(d, nullptr);
        // No code set yet: the first device, brand, code set and function.
        EXPECT_EQ(d->Devices()->GetStringSelection(), "TV");
        EXPECT_EQ(d->Brands()->GetStringSelection(), "Brand");
        EXPECT_EQ(d->CodeSets()->GetStringSelection(), "Set");
        EXPECT_EQ(d->Functions()->GetCount(), 3u);
        // For a database code the name is the function's own and follows the selection, which is
        // why the field is disabled.
        EXPECT_EQ(d->NameEdit()->GetValue(), d->Functions()->GetStringSelection());
        EXPECT_FALSE(d->NameEdit()->IsEnabled());
        d->Functions()->SetStringSelection("Vol +");
        // Setting a wx list's selection from code sends no event, so the handler is called by
        // hand. Without this call the name would still be that of the earlier function.
        d->OnSelchangeFunctions();
        EXPECT_EQ(d->NameEdit()->GetValue(), "Vol +");
        // The handler does what the button would: OnOK takes over the choice and must agree first,
        // then EndModal lets the waiting OnAddircode continue.
        ASSERT_TRUE(d->OnOK());
        d->EndModal(wxID_OK);
    });
    page.OnAddircode();
    EXPECT_EQ(f.TopType(), UNDO_BUTTON_ACTIONS);
    EXPECT_EQ(f.FirstItem(), "IR Code    - Vol +");
    // The function id is kept on the button and the code set on the device, so one added code
    // changes two objects. The checks here cover both.
    EXPECT_EQ(f.button->GetFunctionID().GetFunctionId(), 6);
    const CExtendedData data = f.Device()->GetExtendedData();
    EXPECT_EQ(data.GetCodeSetId().GetCodeSetId(), 9000);
    EXPECT_EQ(data.GetDeviceId().GetDeviceId(), 13);
    EXPECT_TRUE(page.HasDatabaseCode());
    EXPECT_EQ(f.closes, 1) << "OK closes the database";

    // A second database code is dropped: the list is disabled and OK adds nothing.
    const int entries = f.Entries();
    f.modals.Drive([](wxDialog* dialog) {
        auto* d = dynamic_cast<CDlgAddIRCodeRIV4100*>(dialog);
        EXPECT_FALSE(d->Functions()->IsEnabled());
        EXPECT_EQ(d->Devices()->GetStringSelection(), "TV"); // the device's code set now
        // OK is still accepted although there is nothing to add. The action count and the number
        // of history entries below show that the page did not even record an empty step.
        ASSERT_TRUE(d->OnOK());
        d->EndModal(wxID_OK);
    });
    page.OnAddircode();
    EXPECT_EQ(f.button->GetNrOfActions(), 1);
    EXPECT_EQ(f.Entries(), entries);

    // Cancel closes the database too.
    f.modals.Drive(
        [](wxDialog* dialog) { dynamic_cast<CDlgAddIRCodeRIV4100*>(dialog)->OnCancel(); });
    page.OnAddircode();
    // One closing for each of the three windows so far: the OK that added a code, the OK that
    // added nothing, and the Cancel.
    EXPECT_EQ(f.closes, 3);

    // Deleting it allows a new one; undo brings it back.
    page.Tree()->SelectItem(page.FindItem(0));
    // The page deletes the item selected in its tree. With the code gone the button's function id
    // falls back to -1, or it would still name a function it no longer sends.
    page.OnDelete();
    EXPECT_FALSE(page.HasDatabaseCode());
    EXPECT_EQ(f.button->GetFunctionID().GetFunctionId(), -1);
    // Undoes the deletion. The function id must return together with the action, since the label
    // "Vol +" is found through it.
    f.doc->OnEditUndo();
    EXPECT_EQ(f.FirstItem(), "IR Code    - Vol +");
    EXPECT_EQ(f.button->GetFunctionID().GetFunctionId(), 6);
    // Undoes the adding. Two steps reach the start because neither the dropped second code nor the
    // Cancel left an entry in the history.
    f.doc->OnEditUndo();
    EXPECT_EQ(f.button->GetNrOfActions(), 0);
    EXPECT_TRUE(CheckLinkInvariant(*f.doc).empty());
    // That step gives the device its earlier code set back as well, and its
    // redo the code set of the code.
    EXPECT_EQ(izav::test::ModelSnapshot(*f.doc), before);
    // The redo has to set the device's ids again as well; with only the action restored, function
    // 6 would have no code set to be looked up in.
    f.doc->OnEditRedo();
    EXPECT_EQ(f.button->GetNrOfActions(), 1);
    EXPECT_EQ(f.Device()->GetExtendedData().GetCodeSetId().GetCodeSetId(), 9000);
    EXPECT_EQ(f.Device()->GetExtendedData().GetDeviceId().GetDeviceId(), 13);
}

TEST_F(IRCodeDialogs, AHardKeysFirstDatabaseCodeUndoesWithTheDeviceCodeSet) {
    IRFixture f;
    // The keys must exist before the device is selected and the snapshot is taken; they are part
    // of the starting state and not of the step under test.
    CFolderSet::AddHardkeysRIV4100(f.device);
    CExtendedData none;
    CCodeSetID noCodeSet;
    // Here the code set id is -1 and the device id keeps its default, the reverse of the test
    // above. Either one counts as having no code set.
    noCodeSet.SetCodeSetId(-1);
    none.SetCodeSetId(noCodeSet);
    f.Device()->SetExtendedData(none);
    // The selection gets its device first, then the sheet is switched to the device, and only then
    // is the hard key tab activated, because that page works on the selected device.
    f.Selection().GetCtrlDevice().SetFolderDevice(f.Device());
    f.Select(SEL_TREE_DEVICE);
    f.sheet->SetActiveTab(TAB_HARDKEYS);
    auto& page = f.Page<CPropPgeRIV4100Hardkeys>(CPropShtProperties::PAGE_HARDKEYS);
    // The sheet has to offer the page for this selection. Stopping here avoids driving a page the
    // user could not reach.
    ASSERT_TRUE(page.IsInserted());
    const std::string before = izav::test::ModelSnapshot(*f.doc);
    f.modals.Drive([](wxDialog* dialog) {
        auto* d = dynamic_cast<CDlgAddIRCodeRIV4100*>(dialog);
        ASSERT_NE(d, nullptr);
        d->Functions()->SetStringSelection("Mute");
        d->OnSelchangeFunctions();
        ASSERT_TRUE(d->OnOK());
        d->EndModal(wxID_OK);
    });
    // No key is chosen, and the code lands on key 0. The entry is of the device kind, as the keys
    // belong to the device and not to a button.
    page.OnAddircode();
    EXPECT_EQ(f.TopType(), UNDO_DEVICE_ACTIONS);
    EXPECT_EQ(f.Device()->GetHardkey(0)->GetFunctionID().GetFunctionId(), 7);
    EXPECT_EQ(f.Device()->GetExtendedData().GetCodeSetId().GetCodeSetId(), 9000);
    // Comparing whole snapshots on both sides of the step catches an undo or redo that handles the
    // key but forgets the device's code set, or the reverse.
    const std::string after = izav::test::ModelSnapshot(*f.doc);
    f.doc->OnEditUndo();
    EXPECT_EQ(izav::test::ModelSnapshot(*f.doc), before);
    f.doc->OnEditRedo();
    EXPECT_EQ(izav::test::ModelSnapshot(*f.doc), after);
}

// A device still with the ids every new device starts with, in a database
// that has no such code set: the dialog offers the database's first one, and
// the device's first database code gives the device that code set in the
// same step of the history, so that the code names its function.
TEST_F(IRCodeDialogs, TheStartingIdsGiveWayToTheCodeSetOfTheFirstDatabaseCode) {
    IRFixture f;
    // A new CExtendedData carries code set 9000, as the last check of this test shows. Renumbering
    // the fixture's code set to 9100 leaves that id without a match, and it has to happen before
    // the dialog reads the database.
    ASSERT_TRUE(f.db.Execute({"UPDATE CODESETS SET CDS_VUV_ID = 9100"}));
    auto& page = f.ButtonPage();
    f.Device()->SetExtendedData(CExtendedData());
    const std::string before = izav::test::ModelSnapshot(*f.doc);
    const int entries = f.Entries();
    // Kept in a variable because both halves of the test make the same choice, so that only the
    // state of the device differs between them.
    auto choosePower = [](wxDialog* dialog) {
        auto* d = dynamic_cast<CDlgAddIRCodeRIV4100*>(dialog);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->CodeSets()->GetStringSelection(), "Set");
        d->Functions()->SetStringSelection("Power");
        d->OnSelchangeFunctions();
        ASSERT_TRUE(d->OnOK());
        d->EndModal(wxID_OK);
    };
    f.modals.Drive(choosePower);
    page.OnAddircode();
    // Exactly one more entry: the new action and the change of code set from 9000 to 9100 share
    // it. Two entries would let a single undo leave the code with the wrong code set.
    EXPECT_EQ(f.Entries(), entries + 1);
    EXPECT_EQ(f.FirstItem(), "IR Code    - Power");
    EXPECT_EQ(f.button->GetFunctionID().GetFunctionId(), 5);
    EXPECT_EQ(f.Device()->GetExtendedData().GetCodeSetId().GetCodeSetId(), 9100);
    EXPECT_EQ(f.Device()->GetExtendedData().GetDeviceId().GetDeviceId(), 13);
    EXPECT_EQ(f.Device()->GetExtendedData().GetBrandId().GetBrandId(), 347);
    const std::string after = izav::test::ModelSnapshot(*f.doc);
    f.doc->OnEditUndo();
    EXPECT_EQ(izav::test::ModelSnapshot(*f.doc), before);
    f.doc->OnEditRedo();
    EXPECT_EQ(izav::test::ModelSnapshot(*f.doc), after);
    // Brings back the starting ids for the second half, where they must survive.
    f.doc->OnEditUndo();

    // Once the device sends a database code its ids stand: they give that
    // code its meaning.
    auto sent = std::make_unique<CActionIRCode>();
    sent->SetActionType(ACTION_IRCODE);
    sent->SetIRCodeType(IRCODE_NORMAL);
    // Added straight to the model, without the page, so it leaves no history entry and does not
    // touch the device's ids. It only makes the device one that already sends a database code.
    f.second->AddAction(std::move(sent));
    f.modals.Drive(choosePower);
    page.OnAddircode();
    EXPECT_EQ(f.button->GetNrOfActions(), 1);
    // The new code is added, but the device stays at 9000 although the dialog offered 9100.
    // Changing it would give the code on the other button a different meaning.
    EXPECT_EQ(f.Device()->GetExtendedData().GetCodeSetId().GetCodeSetId(), 9000);
}

TEST_F(IRCodeDialogs, TypingAFunctionsFirstLettersChoosesItAndNamesTheCode) {
    IRFixture f;
    f.modals.Drive([](wxDialog* dialog) {
        auto* d = dynamic_cast<CDlgAddIRCodeRIV4100*>(dialog);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->Functions()->GetStringSelection(), "Mute"); // the first, by name
        // Mixed case shows that capitals do not matter. The second letter must continue the first:
        // no function begins with "O", so a search that started afresh would find nothing for it.
        for (const char c : std::string("vO")) {
            // The event is made by hand and therefore needs its source window and both forms of
            // the character, the Unicode one and the key code. The cast to unsigned char keeps the
            // key code from becoming negative.
            wxKeyEvent key(wxEVT_CHAR);
            key.SetEventObject(d->Functions());
            key.m_uniChar = static_cast<wxChar>(c);
            key.m_keyCode = static_cast<unsigned char>(c);
            EXPECT_TRUE(d->Functions()->GetEventHandler()->ProcessEvent(key));
        }
        EXPECT_EQ(d->Functions()->GetStringSelection(), "Vol +");
        // The test does not call OnSelchangeFunctions here, so the key handling itself must have
        // brought the name up to date.
        EXPECT_EQ(d->NameEdit()->GetValue(), "Vol +");
        EXPECT_FALSE(d->NameEdit()->IsEnabled());
        ASSERT_TRUE(d->OnOK());
        d->EndModal(wxID_OK);
    });
    f.ButtonPage().OnAddircode();
    EXPECT_EQ(f.FirstItem(), "IR Code    - Vol +");
    EXPECT_EQ(f.button->GetFunctionID().GetFunctionId(), 6);
}

TEST_F(IRCodeDialogs, WithoutADatabaseNothingIsAdded) {
    IRFixture f;
    f.open = false;
    f.modals.Drive([](wxDialog* dialog) {
        auto* d = dynamic_cast<CDlgAddIRCodeRIV4100*>(dialog);
        EXPECT_EQ(d->Functions()->GetCount(), 0u);
        // OK does not fail without a database. It leaves mode 0 and empty numbers, and for that
        // result the page adds neither an action nor a history entry.
        ASSERT_TRUE(d->OnOK());
        EXPECT_EQ(d->GetMode(), 0);
        EXPECT_EQ(d->GetNumbers(), IRNumbers{});
        d->EndModal(wxID_OK);
    });
    const int entries = f.Entries();
    f.ButtonPage().OnAddircode();
    EXPECT_EQ(f.button->GetNrOfActions(), 0);
    EXPECT_EQ(f.Entries(), entries);
}

TEST_F(IRCodeDialogs, ATypedCodeBecomesALearnedCodeAndEditsBackToItsText) {
    IRFixture f;
    auto& page = f.ButtonPage();
    f.modals.Drive([&](wxDialog* dialog) {
        auto* d = dynamic_cast<CDlgAddIRCodeRIV4100*>(dialog);
        // Queued from inside the outer handler, because the edit window opens on top of the add
        // window when OnEditIr is called below. Both handlers are then active at once, the inner
        // one finishing first.
        f.modals.Drive([](wxDialog* inner) {
            auto* e = dynamic_cast<CDlgEditIRCode*>(inner);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->Edit()->GetValue(), "");
            bool unchanged = false;
            // ChangeValue sends no text event in wx, so the live formatting stays out of the way
            // and OnOK itself has to refuse the "G".
            e->Edit()->ChangeValue("0000 G");
            EXPECT_FALSE(e->OnOK(unchanged)); // "Invalid IR Code given"
            e->Edit()->ChangeValue(kRC5Text);
            ASSERT_TRUE(e->OnOK(unchanged));
            EXPECT_FALSE(unchanged);
            e->EndModal(wxID_OK);
        });
        d->OnEditIr();
        // A typed code belongs to no database function, so the list loses its selection, and the
        // name becomes free text with a default the user can change.
        EXPECT_EQ(d->GetMode(), CDlgAddIRCodeRIV4100::MODE_LEARNED);
        EXPECT_EQ(d->NameEdit()->GetValue(), "Learned IR Code");
        EXPECT_TRUE(d->NameEdit()->IsEnabled());
        EXPECT_EQ(d->Functions()->GetSelection(), wxNOT_FOUND);
        d->NameEdit()->SetValue("Tuner");
        ASSERT_TRUE(d->OnOK());
        d->EndModal(wxID_OK);
    });
    page.OnAddircode();
    ASSERT_EQ(f.button->GetNrOfActions(), 1);
    // The whole list is compared: the refused text gave its one message, and accepting the good
    // code said nothing.
    EXPECT_EQ(f.notifier.Texts(), std::vector<std::string>{"Invalid IR Code given"});
    const CActionIRCode* code = izav::AsIRCode(f.button->GetAction(0));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->GetIRCodeType(), IRCODE_LEARNED);
    EXPECT_EQ(code->GetIRCodeName(), "Tuner");
    EXPECT_GT(code->GetCode().GetNrOfCodeElements(), 0);
    EXPECT_EQ(f.FirstItem(), "Tuner");
    // A learned code does not take the button's single place for a database code.
    EXPECT_FALSE(page.HasDatabaseCode());

    // Editing opens on its hex text and name; leaving the text unchanged
    // counts as Cancel and keeps the mode.
    const std::string text = izav::dialogs::SIFToIRText(code->GetCode());
    ASSERT_FALSE(text.empty());
    f.modals.Drive([&](wxDialog* dialog) {
        auto* d = dynamic_cast<CDlgAddIRCodeRIV4100*>(dialog);
        EXPECT_EQ(d->NameEdit()->GetValue(), "Tuner");
        bool unchanged = false;
        // The address of the local flag is safe to hand over because OnEditIr returns only after
        // the edit window has closed.
        f.AcceptEdit(
            [&](CDlgEditIRCode& e) {
                // The window shows the text formatted, so the expected text goes through the same
                // formatter before the comparison.
                EXPECT_EQ(izav::actions::FormatIRText(text, 0).text, e.Edit()->GetValue());
            },
            &unchanged);
        d->OnEditIr();
        EXPECT_TRUE(unchanged);
        EXPECT_EQ(d->GetMode(), CDlgAddIRCodeRIV4100::MODE_LEARNED);
        ASSERT_TRUE(d->OnOK());
        d->EndModal(wxID_OK);
    });
    page.Tree()->SelectItem(page.FindItem(0));
    page.OnDblclkActions();
    EXPECT_EQ(izav::AsIRCode(f.button->GetAction(0))->GetIRCodeName(), "Tuner");
    // A handler that was never used would mean a window that never opened, and its checks would
    // have been skipped without a failure. An empty queue rules that out.
    EXPECT_EQ(f.modals.Pending(), 0u);
}

// A learned code the user opens and accepts as it was keeps its bytes, also
// when its text was changed and typed back in between: a new conversion of
// the same text need not give the same bytes (here a SIF that counts its gap
// from frame start to frame start, which this library never writes).
TEST_F(IRCodeDialogs, ALearnedCodeAcceptedAsItWasOpenedKeepsItsBytes) {
    IRFixture f;
    CCode sif;
    // Starts from bytes the library made itself, so that changing two of them gives a code that is
    // still valid but that the library would write differently.
    ASSERT_EQ(izav::dialogs::IRTextToSIF("0000 006d 0000 0002 0014 0014 0028 0800", sif),
              izav::dialogs::IRConversion::Ok);
    std::vector<unsigned char> bytes = sif.Bytes();
    bytes[2] &= ~0x04; // the gap code is the repetition period ...
    bytes[5] = 0xA8;   // ... of 89.8 ms
    // CCode is filled one element at a time here, so the changed bytes go into a new object and
    // `sif` keeps its own.
    CCode foreign;
    for (unsigned char b : bytes)
        foreign.AddCodeElement(b);
    const std::string text = izav::dialogs::SIFToIRText(foreign);
    ASSERT_FALSE(text.empty());
    auto learned = std::make_unique<CActionIRCode>();
    learned->SetActionType(ACTION_IRCODE);
    learned->SetIRCodeType(IRCODE_LEARNED);
    learned->SetCode(foreign);
    learned->SetIRCodeName("Tuner");
    f.button->AddAction(std::move(learned));
    // The action was added behind the sheet's back; selecting the button again makes the page list
    // it.
    f.SelectButton(f.button, f.page);
    auto& page = f.ButtonPage();

    // What the user types into the edit dialog, one entry per opening.
    const std::vector<std::vector<std::string>> sessions = {
        {},                                                // OK only
        {text},                                            // the edit dialog left as it was
        {"0000 006D 0000 0002 0014 0014 0014 0800", text}, // changed, then typed back
        {text + "\n"},                                     // the same words, another layout
    };
    // The sessions follow each other on the same action without a reset, so bytes lost in one of
    // them would show in the later ones as well.
    for (const auto& typed : sessions) {
        f.modals.Drive([&](wxDialog* dialog) {
            auto* d = dynamic_cast<CDlgAddIRCodeRIV4100*>(dialog);
            for (const std::string& t : typed) {
                // Capturing `t` by reference is enough, since the window it is meant for opens and
                // closes within the next call. AcceptEdit also requires that the first OK is
                // accepted.
                f.AcceptEdit([&](CDlgEditIRCode& e) { e.Edit()->ChangeValue(t); });
                d->OnEditIr();
            }
            EXPECT_EQ(d->GetMode(), CDlgAddIRCodeRIV4100::MODE_LEARNED);
            ASSERT_TRUE(d->OnOK());
            d->EndModal(wxID_OK);
        });
        page.Tree()->SelectItem(page.FindItem(0));
        page.OnDblclkActions();
        const CActionIRCode* code = izav::AsIRCode(f.button->GetAction(0));
        ASSERT_NE(code, nullptr);
        // Compares bytes and not text, because two codes can read the same and still be stored
        // differently. The number of edits tells which session failed.
        EXPECT_EQ(code->GetCode(), foreign) << typed.size() << " edits";
    }
    EXPECT_EQ(f.modals.Pending(), 0u);
}

TEST_F(IRCodeDialogs, TheEditRegroupsWhileTypingAndRefusesOtherCharacters) {
    IRFixture f;
    CDlgEditIRCode dialog;
    dialog.Show(); // a hidden multi-line field has no caret to read
    izav::test::PumpUntilIdle();
    // Unlike ChangeValue, WriteText sends the text event that starts the formatting. The events
    // are pumped before the field is read so that the result has settled.
    dialog.Edit()->WriteText("0000006d0022"); // typed at once
    izav::test::PumpUntilIdle();
    EXPECT_EQ(dialog.Edit()->GetValue(), "0000 006D 0022");
    // Twelve digits in three groups plus two spaces make 14 characters, so the caret is still
    // behind the last digit although the text grew.
    EXPECT_EQ(dialog.Edit()->GetInsertionPoint(), 14);
    // Position 4 is the end of the first group. The refused letter must neither remain in the text
    // nor push the caret on by one or to the end.
    dialog.Edit()->SetInsertionPoint(4);
    dialog.Edit()->WriteText("G");
    izav::test::PumpUntilIdle();
    EXPECT_EQ(dialog.Edit()->GetValue(), "0000 006D 0022");
    EXPECT_EQ(dialog.Edit()->GetInsertionPoint(), 4) << "the caret stays where it was";
    dialog.Hide();
}

TEST_F(IRCodeDialogs, EditingATypeThreeCodeRenewsItsOwnItem) {
    IRFixture f;
    auto code = std::make_unique<CActionIRCode>();
    code->SetActionType(ACTION_IRCODE);
    code->SetIRCodeType(IRCODE_OTHER);
    f.button->AddAction(std::move(code));
    // The action holds no function of its own here. Its label comes from the button's function id,
    // and 5 is "Power".
    f.button->SetFunctionID(CFunctionID(5));
    f.SelectButton(f.button, f.page);
    auto& page = f.ButtonPage();
    EXPECT_EQ(f.FirstItem(), "IR Code    - Power");
    EXPECT_TRUE(page.HasDatabaseCode());
    f.modals.Drive([](wxDialog* dialog) {
        auto* d = dynamic_cast<CDlgAddIRCodeRIV4100*>(dialog);
        // The button already has a database code, which would disable the list when adding. When
        // that very code is edited, the list has to stay usable.
        EXPECT_TRUE(d->Functions()->IsEnabled()) << "the edited code is not another one";
        EXPECT_EQ(d->Functions()->GetStringSelection(), "Power");
        d->Functions()->SetStringSelection("Mute");
        d->OnSelchangeFunctions();
        ASSERT_TRUE(d->OnOK());
        d->EndModal(wxID_OK);
    });
    page.Tree()->SelectItem(page.FindItem(0));
    page.OnDblclkActions();
    EXPECT_EQ(f.button->GetNrOfActions(), 1);
    // Counts the tree items as well as the actions: the edited code must replace its item, not
    // leave the old one beside a new one.
    EXPECT_EQ(page.Tree()->GetChildrenCount(page.Tree()->GetRootItem()), 1u);
    EXPECT_EQ(f.FirstItem(), "IR Code    - Mute");
    EXPECT_EQ(f.button->GetFunctionID().GetFunctionId(), 7);
    EXPECT_EQ(f.TopType(), UNDO_BUTTON_ACTIONS);
    f.doc->OnEditUndo();
    EXPECT_EQ(f.FirstItem(), "IR Code    - Power");
    // The undo restores the action itself and not just the function id; its type is again the one
    // it had before the edit.
    EXPECT_EQ(izav::AsIRCode(f.button->GetAction(0))->GetIRCodeType(), IRCODE_OTHER);
}

// What the edit dialog says about a code stored otherwise than typed, and
// where it stays silent: the rounding of durations to the remote's steps
// (a word or the carrier a unit or two off) is not told.
struct StoredOtherwiseCase {
    const char* name;
    const char* typed;
    // What the converted code reads back as. Case is ignored in the comparison, as the first entry
    // of the list shows with 006d and 006D.
    const char* stored;
    // The text the edit began with, or empty for a new code. It lets an edit that was lost be told
    // apart from an ordinary rounding.
    const char* opened;
    int message; // 0: nothing told
    // Fills the message's placeholders from left to right. A shortened or rearranged code names
    // the stored pair counts before the typed ones: stored 2 and 0 against typed 1 and 2 gives
    // "2", "0", "1", "2". A lost edit names the word's position counted from 1, then the stored
    // and the typed value.
    std::vector<std::string> values;
};

class StoredOtherwise : public ::testing::TestWithParam<StoredOtherwiseCase> {};

TEST_P(StoredOtherwise, IsToldWithItsReason) {
    const StoredOtherwiseCase& c = GetParam();
    const auto why = izav::dialogs::WhyStoredOtherwise(c.typed, c.stored, c.opened);
    if (c.message == 0) {
        // The streamed text is only evaluated when the check fails, and then there is a reason to
        // read it from.
        EXPECT_FALSE(why.has_value()) << why->Text();
        return;
    }
    std::vector<std::string_view> values(c.values.begin(), c.values.end());
    std::string expected = izav::LoadString(c.message);
    // Each value replaces the first placeholder still left. An entry with more values than
    // placeholders would throw here, because find then returns a position past the end of the
    // string.
    for (const std::string& v : c.values)
        expected.replace(expected.find("%s"), 2, v);
    ASSERT_TRUE(why.has_value());
    EXPECT_EQ(why->Text(), expected);
}

// The silent entries mark the limits. RoundedOnly moves the long gap from 0c00 to 0c0a, ten units
// in 3072, and still says nothing, while 0c01 falling back to 0c00 is told because the opened text
// had 0c00 too. A last off time of 0100 stored as 0030 is told; 0031 stored as 0030 is within the
// rounding.
INSTANTIATE_TEST_SUITE_P(
    Codes, StoredOtherwise,
    ::testing::Values(StoredOtherwiseCase{"SameCode",
                                          "0000 006d 0000 0002 0020 0020 0020 0c00",
                                          "0000 006D 0000 0002 0020 0020 0020 0C00",
                                          "",
                                          0,
                                          {}},
                      StoredOtherwiseCase{"RoundedOnly",
                                          "0000 0073 0000 0002 0021 001f 0020 0c00",
                                          "0000 0072 0000 0002 0020 0020 0020 0c0a",
                                          "",
                                          0,
                                          {}},
                      StoredOtherwiseCase{"OtherType",
                                          "0100 000d 0002 0000 000f 0401 000f 0401",
                                          "0000 0009 0002 0000 0002 053b 0002 053b",
                                          "",
                                          izav::IDS_IR_STORED_AS_TYPE,
                                          {"0000", "0100"}},
                      StoredOtherwiseCase{"RepeatPartFolded",
                                          "0000 006d 0001 0002 0020 0020 0020 0020 0020 0c00",
                                          "0000 006d 0002 0000 0020 0020 0020 0020",
                                          "",
                                          izav::IDS_IR_STORED_SHORTENED,
                                          {"2", "0", "1", "2"}},
                      StoredOtherwiseCase{
                          "RepeatedFrameFound",
                          "0000 006d 0004 0000 0020 0040 0020 0c00 0020 0040 0020 0c00",
                          "0000 006d 0000 0002 0020 0040 0020 0c00",
                          "",
                          izav::IDS_IR_STORED_REARRANGED,
                          {"0", "2", "4", "0"}},
                      StoredOtherwiseCase{"EditComesBackAtItsOldValue",
                                          "0000 006d 0000 0002 0020 0020 0020 0c01",
                                          "0000 006d 0000 0002 0020 0020 0020 0c00",
                                          "0000 006d 0000 0002 0020 0020 0020 0c00",
                                          izav::IDS_IR_EDIT_NOT_KEPT,
                                          {"8", "0c00", "0c01"}},
                      StoredOtherwiseCase{"EditKept",
                                          "0000 006d 0000 0002 0021 0020 0020 0c00",
                                          "0000 006d 0000 0002 0021 0020 0020 0c00",
                                          "0000 006d 0000 0002 0020 0020 0020 0c00",
                                          0,
                                          {}},
                      StoredOtherwiseCase{"LastOffTimeNotStored",
                                          "0000 006d 0002 0000 0020 0030 0020 0100",
                                          "0000 006d 0002 0000 0020 0030 0020 0030",
                                          "",
                                          izav::IDS_IR_LAST_OFF_NOT_KEPT,
                                          {"0030"}},
                      StoredOtherwiseCase{"LastOffTimeAboutTheFirst",
                                          "0000 006d 0002 0000 0020 0030 0020 0031",
                                          "0000 006d 0002 0000 0020 0030 0020 0030",
                                          "",
                                          0,
                                          {}}),
    izav::test::CaseName);

// A long repeated code the remote cannot hold: 110 pairs of ten durations.
std::string LongRepeatedCode() {
    std::string text = "0000 006d 0000 006e";
    // A space, four hex digits and the closing zero need six bytes. The largest value, 3000, is
    // 0bb8 and keeps to four digits.
    char word[8];
    for (int i = 0; i < 220; ++i) {
        // Since 7 and 10 share no factor, i * 7 % 10 runs through all ten digits before it
        // repeats: i = 0, 1, 2 give 20, 160, 100. The durations lie between 20 and 200, and the
        // last one is a long gap of 3000. The count 006e in the head is 110 pairs, which matches
        // the 220 words.
        std::snprintf(word, sizeof word, " %04x",
                      i == 219 ? 3000u : unsigned(20 * (1 + i * 7 % 10)));
        text += word;
    }
    return text;
}

// OK on a code that would be stored otherwise than typed shows the stored
// code in its place with the reason and stays; OK on the code shown takes
// it, and what the dialog then holds is what its bytes read back as. A
// code stored as typed is taken at once, silently.
TEST_F(IRCodeDialogs, ACodeStoredOtherwiseIsShownWithItsReasonBeforeOKTakesIt) {
    izav::test::ScriptedNotifier notifier;
    const std::string opened = "0000 006d 0000 0002 0020 0020 0020 0c00";
    // An empty `opened` stands for a new code, and message 0 for one that is taken at the first
    // OK.
    struct Case {
        std::string opened, typed;
        int message;
    };
    for (const Case& c :
         {Case{opened, "0000 006d 0000 0002 0020 0020 0020 0c01", izav::IDS_IR_EDIT_NOT_KEPT},
          Case{"", LongRepeatedCode(), izav::IDS_IR_STORED_SHORTENED},
          Case{"", "0100 000d 0002 0000 000f 0401 000f 0401", izav::IDS_IR_STORED_AS_TYPE},
          Case{opened, "0000 006d 0000 0002 0021 0020 0020 0c00", 0}}) {
        CDlgEditIRCode dialog;
        dialog.SetText(c.opened);
        dialog.Edit()->ChangeValue(c.typed);
        // The notifier collects messages across all cases, so only the growth since this point
        // belongs to the current one.
        const std::size_t told = notifier.Texts().size();
        bool unchanged = true;
        if (c.message != 0) {
            EXPECT_FALSE(dialog.OnOK(unchanged)) << c.typed;
            ASSERT_EQ(notifier.Texts().size(), told + 1);
            const std::string text = notifier.Texts().back();
            const std::string& entry = izav::LoadString(c.message);
            // Only the fixed wording before the first and after the last placeholder is compared,
            // as the values between them depend on the conversion. The 2 skips the "%s" itself.
            const std::string head = entry.substr(0, entry.find("%s"));
            const std::string tail = entry.substr(entry.rfind("%s") + 2);
            EXPECT_EQ(text.substr(0, head.size()), head) << text;
            // The size is checked first because the subtraction below is unsigned and would wrap
            // around for a text shorter than the tail.
            ASSERT_GE(text.size(), tail.size());
            EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
            EXPECT_NE(dialog.Edit()->GetValue().utf8_string(), c.typed);
        }
        const std::string shown = dialog.Edit()->GetValue().utf8_string();
        // For a case with a message this is the second OK, now on the stored code; for the silent
        // case it is the first. The count after it shows that the second OK does not repeat the
        // message.
        ASSERT_TRUE(dialog.OnOK(unchanged)) << shown;
        EXPECT_EQ(notifier.Texts().size(), told + (c.message != 0 ? 1 : 0));
        // An edit can fall back to the code it started from: 0c01 becomes the 0c00 that was
        // opened. That counts as unchanged, and the text shown must then be the opened one.
        if (unchanged) {
            EXPECT_EQ(izav::actions::FormatIRText(c.opened, 0).text, shown);
            continue;
        }
        CCode sif;
        ASSERT_EQ(izav::dialogs::IRTextToSIF(dialog.GetText(), sif),
                  izav::dialogs::IRConversion::Ok);
        // The accepted text has to be a fixed point: converted to bytes and read back it gives
        // itself, so opening the code again shows nothing new. Both sides are formatted to leave
        // case and layout out of it.
        EXPECT_EQ(izav::actions::FormatIRText(izav::dialogs::SIFToIRText(sif), 0).text,
                  izav::actions::FormatIRText(dialog.GetText(), 0).text);
    }
}

// Needs neither a window nor a database, so it is a plain test that also runs where the fixture's
// requirements are not met.
TEST(IRCodeLibrary, ALearnedCodeGoesToSIFAndBackToTheSameCode) {
    CCode sif;
    ASSERT_EQ(izav::dialogs::IRTextToSIF(kRC5Text, sif), izav::dialogs::IRConversion::Ok);
    const std::string text = izav::dialogs::SIFToIRText(sif);
    ASSERT_FALSE(text.empty());
    CCode again;
    // The bytes of the two conversions are compared, not the texts, because the library may word
    // the same code differently from what was typed.
    ASSERT_EQ(izav::dialogs::IRTextToSIF(text, again), izav::dialogs::IRConversion::Ok);
    EXPECT_EQ(again, sif);
    // Starts from a filled code so that a failed conversion which cleared or half filled its
    // output would be noticed. The edit dialog's callers can keep the old code after a failure.
    CCode untouched = sif;
    EXPECT_EQ(izav::dialogs::IRTextToSIF("nonsense", untouched),
              izav::dialogs::IRConversion::Failed);
    EXPECT_EQ(untouched, sif);
    // A code without elements reads back as empty text and not as an error.
    EXPECT_EQ(izav::dialogs::SIFToIRText(CCode{}), "");
}

} // namespace
