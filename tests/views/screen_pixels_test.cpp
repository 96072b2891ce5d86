// A shown window's pixels can be read back from the screen and compared. The
// screen is shared, so this runs with the views, one test at a time: a window
// of a test running beside it would cover the one read back.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include "support/gui/gui_environment.h"
#include "support/gui/pixels.h"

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
