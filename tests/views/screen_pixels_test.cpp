// A shown window's pixels can be read back from the screen and compared. The
// screen is shared, so this runs with the views, one test at a time: a window
// of a test running beside it would cover the one read back.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include "support/gui/gui_environment.h"
#include "support/gui/pixels.h"

namespace {

// A small frame filled by a red panel, shown; the panel, or null (and no
// frame) when it did not come up.
wxPanel* ShowRedPanel() {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "pixels", wxPoint(40, 40), wxSize(200, 150));
    auto* panel = new wxPanel(frame);
    panel->SetBackgroundColour(wxColour(200, 30, 60));
    frame->Show();
    if (izav::test::PumpUntil([&] { return panel->IsShownOnScreen(); }))
        return panel;
    frame->Destroy();
    return nullptr;
}

} // namespace

TEST(GuiHarness, ReadsBackWhatAWindowShows) {
    IZAV_REQUIRE_GUI();
    wxPanel* panel = ShowRedPanel();
    ASSERT_NE(panel, nullptr);
    const wxImage shown = izav::test::CaptureWindow(panel);
    ASSERT_TRUE(shown.IsOk());
    wxImage expected(shown.GetWidth(), shown.GetHeight());
    expected.SetRGB(wxRect(0, 0, shown.GetWidth(), shown.GetHeight()), 200, 30, 60);
    const auto diff = izav::test::ComparePixels(shown, expected, 2);
    EXPECT_TRUE(diff.Same()) << diff.Describe() << ", saved as "
                             << izav::test::SaveImage(shown, "GuiHarness.panel");
    expected.SetRGB(3, 4, 0, 0, 0);
    EXPECT_EQ(izav::test::ComparePixels(shown, expected, 2).first, wxPoint(3, 4));
    panel->GetParent()->Destroy();
    izav::test::PumpUntilIdle();
}

// Every read asks the display again: a window read twice, changed in
// between, shows the change (cairo keeps what it last read from the screen
// unless it is told otherwise).
TEST(GuiHarness, EachReadShowsTheWindowAsItIsThen) {
    IZAV_REQUIRE_GUI();
    wxPanel* panel = ShowRedPanel();
    ASSERT_NE(panel, nullptr);
    const wxImage before = izav::test::CaptureWindow(panel);
    panel->SetBackgroundColour(wxColour(20, 160, 90));
    panel->Refresh();
    const wxImage after = izav::test::CaptureWindow(panel);
    ASSERT_TRUE(before.IsOk());
    ASSERT_TRUE(after.IsOk());
    const auto middle = [](const wxImage& image) {
        return izav::test::PixelAt(image, image.GetWidth() / 2, image.GetHeight() / 2)
            .GetAsString(wxC2S_HTML_SYNTAX)
            .utf8_string();
    };
    EXPECT_EQ(middle(before), "#C81E3C");
    EXPECT_EQ(middle(after), "#14A05A")
        << "saved as " << izav::test::SaveImage(after, "GuiHarness.second-read");
    panel->GetParent()->Destroy();
    izav::test::PumpUntilIdle();
}
