// The GUI test harness itself: a shown window's pixels can be read back and
// compared, and the modal driver answers message boxes and file dialogs in
// order and records them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>

#include "support/gui/gui_environment.h"
#include "support/gui/modal_driver.h"
#include "support/gui/pixels.h"
#include "support/temp_home.h"

using izav::test::CModalDriver;

TEST(GuiHarness, ReadsBackWhatAWindowShows) {
    IZAV_REQUIRE_GUI();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "pixels", wxPoint(40, 40), wxSize(200, 150));
    auto* panel = new wxPanel(frame);
    panel->SetBackgroundColour(wxColour(200, 30, 60));
    frame->Show();
    ASSERT_TRUE(izav::test::PumpUntil([&] { return panel->IsShownOnScreen(); }));
    const wxImage shown = izav::test::CaptureWindow(panel);
    ASSERT_TRUE(shown.IsOk());
    wxImage expected(shown.GetWidth(), shown.GetHeight());
    expected.SetRGB(wxRect(0, 0, shown.GetWidth(), shown.GetHeight()), 200, 30, 60);
    const auto diff = izav::test::ComparePixels(shown, expected, 2);
    EXPECT_TRUE(diff.Same()) << diff.Describe() << ", saved as "
                             << izav::test::SaveImage(shown, "GuiHarness.panel");
    expected.SetRGB(3, 4, 0, 0, 0);
    EXPECT_EQ(izav::test::ComparePixels(shown, expected, 2).first, wxPoint(3, 4));
    frame->Destroy();
    izav::test::PumpUntilIdle();
}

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
