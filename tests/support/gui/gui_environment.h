// The one wx application of a GUI test executable. The harness's main
// registers CGuiEnvironment before the tests run: it starts wx once (under
// Xvfb in CI), and ends it after the last test, so that any number of tests
// share the toolkit as the program does. A test asks for it with
// IZAV_REQUIRE_GUI(), which skips (or fails, under DUVORUDIZAV_NO_SKIP) when
// there is no display. A failed test leaves a screenshot of the screen in
// the screenshot folder (DUVORUDIZAV_SCREENSHOTS, else
// <build>/tests/screenshots).
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/require.h"

class wxApp;
class wxWindow;
class wxPoint;

namespace izav::test {

// The application object a test executable runs: by default a bare wx
// application; the end-to-end tests put the editor's own in its place. The
// factory is set before main (a static initializer); `exit`, when given,
// runs before wx ends (the application's own end); `started`, when given,
// runs once the application has started, before the first test.
struct CApplicationFactory {
    std::function<wxApp*()> make;
    std::function<void()> exit;
    std::function<void()> started;
};
void SetApplicationFactory(CApplicationFactory factory);

class CGuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    // True once wx has started with a display.
    static bool IsStarted();
};

// Runs what is pending for the user-interface thread (events, CallAfter
// calls, idle handlers) until nothing more is; returns at once without wx.
void PumpUntilIdle();

// Pumps until `done` answers true or `limit` has passed (a peer or worker
// that has to answer first); the last answer of `done`.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

// Whether a window manager runs on the display (one that frames, places and
// sizes a window shown anew and gives it the keyboard, as a user's desktop
// does).
bool WindowManagerRuns();

// Shows a new top-level window and pumps until the display holds it: mapped
// by the X server, framed and placed by the window manager when one runs,
// and where and as big as the toolkit says, its children laid out, so that
// it takes the pointer, a mouse capture and the keyboard, and its place and
// client-to-screen coordinates hold. Without a window manager that is at
// once; under one it comes in the manager's own time, after Show has
// returned. False when that has not happened within `limit`.
bool ShowOnScreen(wxWindow* top, std::chrono::milliseconds limit = std::chrono::seconds(10));

// The same for a top-level window shown already (a modal dialog the
// program shows): pumps until the display holds it where and as big as the
// toolkit says.
bool PumpUntilHeld(const wxWindow* top, std::chrono::milliseconds limit = std::chrono::seconds(10));

// Moves a shown top-level window to `to` and pumps until the display holds
// it there: under a window manager the move comes in the manager's own
// time, and a click meant for what the window uncovers would land on it.
bool MoveOnScreen(wxWindow* top, const wxPoint& to,
                  std::chrono::milliseconds limit = std::chrono::seconds(10));

// What the toolkit said in `errors` (a program's standard error) about
// windows or drawings sized below nothing: GTK's warnings and criticals,
// pixman's invalid rectangles; one line each, empty for none.
std::string ToolkitComplaints(const std::string& errors);

// Where failure screenshots go.
std::filesystem::path ScreenshotFolder();
// Saves the whole screen as a PNG; false when there is no display.
bool SaveScreenshot(const std::filesystem::path& file);

} // namespace izav::test

// The test needs the wx application (and so a display).
#define IZAV_REQUIRE_GUI()                                                                         \
    do {                                                                                           \
        if (!::izav::test::CGuiEnvironment::IsStarted())                                           \
            IZAV_SKIP_OR_FAIL("no display");                                                       \
    } while (0)
