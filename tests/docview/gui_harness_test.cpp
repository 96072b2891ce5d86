// The GUI test harness itself: the modal driver answers message boxes and file
// dialogs in order and records them; the fields' screen order the Tab walk
// compares with. (Reading pixels back is tested with the views, whose tests
// have the display to themselves, and the Tab walk itself with the dialogs.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "support/gui/gui_environment.h"
#include "support/gui/modal_driver.h"
#include "support/gui/tab_order.h"
#include "support/temp_home.h"

using izav::test::CModalDriver;

TEST(GuiHarness, AnswersModalWindowsInOrderAndRecordsThem) {
    IZAV_REQUIRE_GUI();
    const auto folder = izav::test::MakeTempDir("harness");
    const auto file = folder / "Wohnzimmer-ä.viz";
    std::ofstream(file) << "viz";
    CModalDriver driver;
    driver.AnswerMessage(wxID_NO).ChooseFile(file);
    EXPECT_EQ(wxMessageBox("Save it?", "Caption", wxYES_NO | wxCANCEL), wxNO);
    wxFileDialog files(nullptr, "Open", "", "", "*.viz", wxFD_OPEN);
    ASSERT_EQ(files.ShowModal(), wxID_OK);
    EXPECT_EQ(files.GetPath().utf8_string(), file.string());
    ASSERT_EQ(driver.Shown().size(), 2u);
    EXPECT_EQ(driver.Shown()[0].className, "wxMessageDialog");
    EXPECT_EQ(driver.Shown()[0].message, "Save it?");
    EXPECT_EQ(driver.Shown()[1].className, "wxFileDialog");
    EXPECT_EQ(driver.Pending(), 0u);
    std::filesystem::remove_all(folder);
}

namespace {

std::vector<std::string> Names(const std::vector<wxWindow*>& fields) {
    std::vector<std::string> names;
    for (const wxWindow* w : fields)
        names.push_back(izav::test::FieldName(w));
    return names;
}

std::vector<std::string> ScreenOrderShown(wxDialog& dialog) {
    // Under a window manager the dialog is framed and placed in its own time
    // after it is shown: its fields are read once the display holds it.
    EXPECT_TRUE(izav::test::ShowOnScreen(&dialog));
    izav::test::PumpUntilIdle();
    return Names(izav::test::ScreenOrder(dialog));
}

} // namespace

// A column of buttons at the right comes after the fields, top to bottom,
// even where its buttons stand level with the fields' rows.
TEST(GuiHarness, ScreenOrderPutsAButtonColumnAfterTheFields) {
    IZAV_REQUIRE_GUI();
    wxDialog dialog(nullptr, wxID_ANY, "Column");
    auto* fields = new wxFlexGridSizer(2, wxSize(8, 6));
    fields->Add(new wxStaticText(&dialog, wxID_ANY, "Drive"));
    fields->Add(
        new wxChoice(&dialog, 1, wxDefaultPosition, wxDefaultSize, wxArrayString(1, "one")));
    fields->Add(new wxStaticText(&dialog, wxID_ANY, "Name"));
    fields->Add(new wxTextCtrl(&dialog, 2, ""));
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(fields);
    left->Add(new wxListBox(&dialog, 3, wxDefaultPosition, wxSize(-1, 120)), 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(new wxButton(&dialog, wxID_OK, "OK"), 0, wxBOTTOM, 6);
    buttons->Add(new wxButton(&dialog, 4, "Refresh"), 0, wxBOTTOM, 6);
    buttons->Add(new wxButton(&dialog, wxID_CANCEL, "Cancel"));
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(left, 1, wxEXPAND | wxALL, 10);
    top->Add(buttons, 0, wxALL, 10);
    dialog.SetSizerAndFit(top);
    EXPECT_EQ(ScreenOrderShown(dialog),
              (std::vector<std::string>{"wxChoice 1", "wxTextCtrl 2", "wxListBox 3",
                                        "wxButton 5100 \"OK\"", "wxButton 4 \"Refresh\"",
                                        "wxButton 5101 \"Cancel\""}));
}

// A button at the end of each field's row is no column: it stays in its row.
TEST(GuiHarness, ScreenOrderKeepsAButtonInItsFieldsRow) {
    IZAV_REQUIRE_GUI();
    wxDialog dialog(nullptr, wxID_ANY, "Rows");
    auto* rows = new wxFlexGridSizer(2, wxSize(8, 6));
    rows->Add(new wxTextCtrl(&dialog, 1, ""));
    rows->Add(new wxButton(&dialog, 2, "Browse"));
    rows->Add(new wxTextCtrl(&dialog, 3, ""));
    rows->Add(new wxButton(&dialog, 4, "Browse"));
    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(rows, 0, wxALL, 10);
    all->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    dialog.SetSizerAndFit(all);
    const std::vector<std::string> order = ScreenOrderShown(dialog);
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4),
              (std::vector<std::string>{"wxTextCtrl 1", "wxButton 2 \"Browse\"", "wxTextCtrl 3",
                                        "wxButton 4 \"Browse\""}));
}
