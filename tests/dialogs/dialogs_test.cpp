// The small dialogs and edit controls on real windows: the label keyboard,
// the input dialog's OK rule, the two edit controls' keys, the grid and
// border tool window against the settings, and the gallery question.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "editor/dialogs/dlg_grid_border.h"
#include "editor/dialogs/dlg_import_gallery.h"
#include "editor/dialogs/dlg_input_string.h"
#include "editor/dialogs/dlg_label.h"
#include "editor/dialogs/edit_controls.h"
#include "editor/docview/window_title.h"
#include "editor/docview/wx_notifier.h"
#include "editor/docview/wx_text.h"
#include "platform/codepage.h"
#include "platform/registry.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_driver.h"
#include "support/temp_home.h"

using namespace izav::dialogs;
using izav::test::CModalDriver;
using izav::test::PumpUntilHeld;
using izav::test::PumpUntilIdle;

namespace {

// Sends the event straight to the button's handlers, without mouse or focus. The handlers have run
// when this returns, so a test can check the result on its next line.
void Click(wxWindow* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// A real click changes the button's state before its event goes out, and SetValue sends no event
// of its own. So the state is set first and the event sent by hand, with 1 for "pressed".
void Toggle(wxToggleButton* button) {
    button->SetValue(true);
    wxCommandEvent click(wxEVT_TOGGLEBUTTON, button->GetId());
    click.SetEventObject(button);
    click.SetInt(1);
    button->GetEventHandler()->ProcessEvent(click);
}

TEST(LabelDialog, EveryKeyOfEveryModeReachesTheLabelAsItsByte) {
    IZAV_REQUIRE_GUI();
    CDlgLabel dialog;
    dialog.SetLabelText("");
    // Collected in the same order of modes and keys in which the driver clicks below; the two
    // loops must stay alike.
    std::string expected;
    for (int mode = 0; mode < kKeyboardModes; ++mode)
        for (int key = 0; key < kKeyboardKeys; ++key)
            expected += static_cast<char>(kLabelKeyboard[mode][key]);
    CModalDriver driver;
    // Handed over before ShowModal, which does not return until the dialog has ended. The steps
    // run inside it and must end it themselves, here with OK.
    driver.Drive([&](wxDialog*) {
        for (int mode = 0; mode < kKeyboardModes; ++mode) {
            Toggle(dialog.GetModeButton(mode));
            EXPECT_EQ(dialog.GetMode(), mode);
            // Pressing one mode must release the others; the dialog does this itself, as Toggle
            // only touches the button it is given.
            for (int m = 0; m < kKeyboardModes; ++m)
                EXPECT_EQ(dialog.GetModeButton(m)->GetValue(), m == mode);
            for (int key = 0; key < kKeyboardKeys; ++key)
                Click(dialog.GetKey(key));
        }
        Click(dialog.FindWindow(wxID_OK));
    });
    ASSERT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.GetLabelText(), expected);
}

TEST(LabelDialog, KeysTypeAtTheCaretAndCancelKeepsTheLabel) {
    IZAV_REQUIRE_GUI();
    CDlgLabel dialog;
    dialog.SetLabelText("Play");
    CModalDriver driver;
    driver.Drive([&](wxDialog*) {
        // A key replaces the selection, as a typed character does.
        PumpUntilIdle();
        // In wxWidgets (-1, -1) selects the whole text, so the next key replaces "Play" and does
        // not add to it.
        dialog.GetEdit()->SetSelection(-1, -1);
        Toggle(dialog.GetModeButton(1));
        Click(dialog.GetKey(6)); // '&'
        // A single '&' in a button label marks the shortcut letter and is not shown, so the
        // caption doubles it. The byte typed is still one '&'.
        EXPECT_EQ(dialog.GetKey(6)->GetLabel(), "&&");
        EXPECT_EQ(dialog.GetEdit()->GetValue(), "&");
        Click(dialog.GetKey(7)); // '*', after the caret's place
        EXPECT_EQ(dialog.GetEdit()->GetValue(), "&*");
        dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    // The field already held "&*"; the label takes the field's text only on OK.
    EXPECT_EQ(dialog.GetLabelText(), "Play");
    EXPECT_EQ(KeyCaption(2, 0), izav::WxFromText("\x85"));
}

// The length must stay below max: with 255, 254 characters pass and 255 do not, and with 3 "ab"
// passes and "abc" does not. An empty text and a leading blank are refused, a trailing blank is
// not, and '-' and 'ä' are not among the allowed characters.
TEST(InputString, OkRule) {
    struct Case {
        wxString text;
        int max;
        bool ok;
    } cases[] = {
        {"", 255, false},
        {" lead", 255, false},
        {"trail ", 255, true},
        {"a", 255, true},
        {wxString('x', 254), 255, true},
        {wxString('x', 255), 255, false},
        {"abc", 3, false},
        {"ab", 3, true},
        {"a-b", 255, false},
        {wxString::FromUTF8("ä"), 255, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInputStringAcceptable(c.text, c.max), c.ok) << c.text << " " << c.max;
}

TEST(InputString, OkFollowsTheFieldAndGivesTheText) {
    IZAV_REQUIRE_GUI();
    CDlgInputString dialog;
    dialog.SetDlgHeader("Add category");
    dialog.SetLabel("Enter new category");
    CModalDriver driver;
    driver.Drive([&](wxDialog*) {
        EXPECT_EQ(dialog.GetTitle(), "Add category");
        EXPECT_FALSE(dialog.GetOkButton()->IsEnabled());
        // SetValue sends a text event, unlike ChangeValue, so the button's state follows at once.
        dialog.GetEdit()->SetValue(" x");
        EXPECT_FALSE(dialog.GetOkButton()->IsEnabled());
        dialog.GetEdit()->SetValue("Lights 2");
        EXPECT_TRUE(dialog.GetOkButton()->IsEnabled());
        Click(dialog.GetOkButton());
    });
    ASSERT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.GetInputString(), "Lights 2");
}

TEST(InputString, APastedForeignCharacterCannotBeConfirmed) {
    IZAV_REQUIRE_GUI();
    CDlgInputString dialog;
    CModalDriver driver;
    driver.Drive([&](wxDialog*) {
        dialog.GetEdit()->ChangeValue("a.b"); // as a paste that skipped the key filter
        // The button is enabled by hand to get past the first barrier, so that only the check made
        // on OK itself can refuse the text.
        dialog.GetOkButton()->Enable(true);
        Click(dialog.GetOkButton());
        EXPECT_TRUE(dialog.IsModal()) << "OK checks the text once more";
        // OK was refused, so the dialog has to be ended here or ShowModal would never return.
        dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
}

// Besides letters, digits and the blank, the control codes in the table must pass, or Backspace
// and the clipboard keys would stop working in the field. 0xE4 is a letter but not one of the
// plain ones, so it is refused.
TEST(EditAlphaNum, KeyTable) {
    struct Case {
        int key;
        bool passes;
    } cases[] = {{'a', true},
                 {'Z', true},
                 {'7', true},
                 {' ', true},
                 {8, true} /*backspace*/,
                 {3, true} /*Ctrl+C*/,
                 {22, true} /*Ctrl+V*/,
                 {WXK_NONE, true} /*arrows*/,
                 {'-', false},
                 {'.', false},
                 {0xE4, false} /*ä*/,
                 {'_', false}};
    for (const Case& c : cases)
        EXPECT_EQ(CEditAlphaNum::AcceptsKey(c.key), c.passes) << c.key;
}

// A top window that counts the commands it gets.
struct CommandSink : wxFrame {
    CommandSink() : wxFrame(nullptr, wxID_ANY, "sink") {
        // Bound without an id, so it catches the menu command of every id in the order of arrival.
        Bind(wxEVT_MENU, [this](wxCommandEvent& e) { ids.push_back(e.GetId()); });
    }
    std::vector<int> ids;
};

TEST(EditNoUndo, CtrlZAndCtrlYQueueUndoAndRedoToTheMainWindow) {
    IZAV_REQUIRE_GUI();
    // Made with new because wxWidgets deletes a top-level window itself after Destroy().
    auto* sink = new CommandSink();
    wxWindow* oldTop = wxTheApp->GetTopWindow();
    // The control sends its commands to the application's top window, so the sink has to stand in
    // that place for the test.
    wxTheApp->SetTopWindow(sink);
    auto* edit = new CEditNoUndo(sink, wxID_ANY, "text");
    // Control characters carry the letter's place in the alphabet: 26 is Ctrl+Z, 25 is Ctrl+Y.
    for (int key : {26, 25}) {
        wxKeyEvent event(wxEVT_CHAR);
        event.m_keyCode = key;
        event.SetEventObject(edit);
        edit->GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_TRUE(sink->ids.empty()) << "queued, not run inside the key";
    PumpUntilIdle();
    EXPECT_EQ(sink->ids, (std::vector<int>{wxID_UNDO, wxID_REDO}));
    // The field neither undid anything itself nor took the control characters as text.
    EXPECT_EQ(edit->GetValue(), "text");
    // Put back before the sink goes, so the application is not left pointing at a destroyed
    // window. Destroy() only marks the frame; the pump after it lets the deletion happen.
    wxTheApp->SetTopWindow(oldTop);
    sink->Destroy();
    PumpUntilIdle();
}

// Runs the tool window on stored numbers and records each code it reports: 2 for columns, 3 for
// rows, 4 for margin and 1 for closing.
class GridBorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        izav::CRegistryStore::Instance().CreateKey(CRegistry::GetSettingsKey());
        // The settings must be stored before the dialog is made, as it fills its fields and finds
        // its place from them.
        registry.SaveRegistryValue("Grid Columns", 12);
        registry.SaveRegistryValue("Grid Rows", 8);
        registry.SaveRegistryValue("Border Margin", 5);
        registry.SaveRegistryValue("GridBorder_X", 40);
        registry.SaveRegistryValue("GridBorder_Y", 60);
        dialog = new CDlgGridBorderSettings(nullptr, [this](int code) { codes.push_back(code); });
        dialog->Show();
        // Its size and place hold once the window manager has placed it.
        ASSERT_TRUE(PumpUntilHeld(dialog));
    }
    void TearDown() override {
        // Null when the test has closed the window itself; destroying it again would use a deleted
        // object.
        if (dialog)
            dialog->Destroy();
        PumpUntilIdle();
    }
    wxString Field(CDlgGridBorderSettings::Field f) { return dialog->GetField(f)->GetValue(); }

    izav::test::TempHome home;
    // The program's message boxes, which the modal driver answers.
    izav::CWxNotifier notifier;
    // Declared after the notifier it points to and so destroyed before it.
    izav::CScopedNotifier notifierInstall{&notifier};
    CRegistry registry;
    CDlgGridBorderSettings* dialog = nullptr;
    // Filled by the dialog's callback, which holds a pointer to this fixture. TearDown destroys
    // the dialog while the list still exists.
    std::vector<int> codes;
};

TEST_F(GridBorderTest, StartsWithTheStoredNumbersAtTheStoredPlace) {
    EXPECT_EQ(Field(CDlgGridBorderSettings::Columns), "12");
    EXPECT_EQ(Field(CDlgGridBorderSettings::Rows), "8");
    EXPECT_EQ(Field(CDlgGridBorderSettings::Margin), "5");
    EXPECT_TRUE(codes.empty()) << "filling the fields is no change";
}

// The window is wide enough for its whole title beside the title bar's
// buttons: its fields alone would make it narrower.
TEST_F(GridBorderTest, TheWholeTitleFits) {
    EXPECT_EQ(dialog->GetTitle(), "Grid & Border settings");
    EXPECT_GE(dialog->GetSize().x, izav::TitleBarWidth(*dialog, dialog->GetTitle()));
    // The minimum size counts as well, so that the user cannot shrink the window until the title
    // is cut.
    EXPECT_GE(dialog->GetMinSize().x, izav::TitleBarWidth(*dialog, dialog->GetTitle()));
}

TEST_F(GridBorderTest, NumbersInsideTheRangeAreStoredAndReported) {
    // Each SetValue sends a text event, and the number is stored at once without any OK. 45, 0 and
    // 40 are bounds of the ranges and belong to them.
    dialog->GetField(CDlgGridBorderSettings::Columns)->SetValue("45");
    dialog->GetField(CDlgGridBorderSettings::Rows)->SetValue("0");
    dialog->GetField(CDlgGridBorderSettings::Margin)->SetValue("40");
    EXPECT_EQ(registry.GetRegistryValue("Grid Columns"), 45u);
    EXPECT_EQ(registry.GetRegistryValue("Grid Rows"), 0u);
    EXPECT_EQ(registry.GetRegistryValue("Border Margin"), 40u);
    EXPECT_EQ(codes, (std::vector<int>{2, 3, 4}));
}

TEST_F(GridBorderTest, OutOfRangeIsRefusedWithItsMessageAndRestored) {
    struct Case {
        CDlgGridBorderSettings::Field field;
        const char* text;
        const char* value;
        uint32_t stored;
        const char* message;
        int code;
    } cases[] = {
        {CDlgGridBorderSettings::Columns, "46", "Grid Columns", 12,
         "Please Enter an Integer between 0 and 45", 2},
        {CDlgGridBorderSettings::Rows, "-1", "Grid Rows", 8,
         "Please Enter an Integer between 0 and 45", 3},
        {CDlgGridBorderSettings::Margin, "41", "Border Margin", 5,
         "Please Enter an Integer between 0 and 40", 4},
    };
    for (const Case& c : cases) {
        codes.clear();
        CModalDriver driver;
        // The answer must be ready first: the message box opens inside SetValue, which does not
        // return until the box is closed.
        driver.AnswerMessage(wxID_OK);
        dialog->GetField(c.field)->SetValue(c.text);
        ASSERT_EQ(driver.Shown().size(), 1u) << c.text;
        EXPECT_EQ(driver.Shown()[0].message, c.message);
        EXPECT_EQ(registry.GetRegistryValue(c.value), c.stored);
        // The field goes back to the stored number, 12 for the refused 46.
        EXPECT_EQ(Field(c.field), wxString::Format("%u", c.stored));
        // The code comes exactly once even though the stored number did not change, so putting the
        // old text back must not report a second time.
        EXPECT_EQ(codes, std::vector<int>{c.code});
    }
}

TEST_F(GridBorderTest, TextWithoutANumberStoresNothing) {
    CModalDriver driver; // any message box would fail the test
    // Such texts occur while a number is being typed, "-" on the way to "-1" for example, so they
    // give no message and change nothing. "1x" is not read as 1.
    for (const char* text : {"", "abc", "-", "1x"})
        dialog->GetField(CDlgGridBorderSettings::Columns)->SetValue(text);
    EXPECT_EQ(registry.GetRegistryValue("Grid Columns"), 12u);
    EXPECT_TRUE(codes.empty());
    EXPECT_TRUE(driver.Shown().empty());
}

TEST_F(GridBorderTest, EnterAndEscKeepItOpenAndCloseStoresThePosition) {
    // By default Escape would close a dialog and Enter would press its default button; this window
    // has to stay open on both.
    for (int key : {WXK_ESCAPE, WXK_RETURN}) {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = key;
        event.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(event);
        PumpUntilIdle();
        EXPECT_TRUE(dialog->IsShown()) << key;
    }
    dialog->Move(100, 120);
    // The position is read back and not taken as (100, 120), since the window manager may have put
    // the window somewhere else.
    const wxPoint at = dialog->GetPosition();
    dialog->Close();
    // The closed window deletes itself, so TearDown must not touch it.
    dialog = nullptr; // destroys itself
    PumpUntilIdle();
    EXPECT_EQ(codes, std::vector<int>{1});
    // The store returns an unsigned number. The cast brings back a negative coordinate, as occurs
    // on a display left of the main one.
    EXPECT_EQ(static_cast<int>(registry.GetRegistryValue("GridBorder_X")), at.x);
    EXPECT_EQ(static_cast<int>(registry.GetRegistryValue("GridBorder_Y")), at.y);
}

TEST(GridBorderPosition, AStoredCornerOffEveryDisplayComesBack) {
    IZAV_REQUIRE_GUI();
    // Far outside on both axes; the result only has to lie on some display, whichever is there.
    const wxPoint far =
        CDlgGridBorderSettings::ClampToDisplay(wxPoint(-30000, 90000), wxSize(200, 100));
    EXPECT_EQ(wxDisplay::GetFromPoint(far) != wxNOT_FOUND, true);
    // A corner that is already on a display must come back unchanged, or the window would wander
    // each time it is opened.
    const wxPoint near = CDlgGridBorderSettings::ClampToDisplay(wxPoint(10, 20), wxSize(200, 100));
    EXPECT_EQ(near, wxPoint(10, 20));
}

TEST(ImportGallery, AnswersMergeReplaceOrCancel) {
    IZAV_REQUIRE_GUI();
    // The null entry stands for closing by the caption. The list's type is written out because
    // nullptr beside string literals gives no common type to deduce.
    for (const char* button :
         std::initializer_list<const char*>{"Merge", "Replace", "Cancel", nullptr}) {
        CDlgImportGallery dialog;
        CModalDriver driver;
        driver.Drive([&](wxDialog* shown) {
            if (!button) {
                shown->Close(); // the caption's close button
                return;
            }
            // The buttons are found by their label, so a changed caption leaves the dialog without
            // an answer here.
            for (wxWindow* child : shown->GetChildren())
                if (auto* b = dynamic_cast<wxButton*>(child); b && b->GetLabel() == button)
                    Click(b);
        });
        const int answer = dialog.DoModal();
        // Merge answers 7, Replace 6 and Cancel 2. Closing by the caption must give the same 2 as
        // Cancel, so that it never changes a gallery.
        const int expected = !button                            ? 2
                             : std::string(button) == "Merge"   ? 7
                             : std::string(button) == "Replace" ? 6
                                                                : 2;
        EXPECT_EQ(answer, expected) << (button ? button : "close");
    }
}

} // namespace
