// The GUI test harness itself: the modal driver answers message boxes and file
// dialogs in order and records them. (Reading pixels back is tested with the
// views, whose tests have the display to themselves.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "support/gui/gui_environment.h"
#include "support/gui/modal_driver.h"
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
