#include "support/gui/gui_environment.h"

#include "platform/ui_marshaller.h"
#include "support/gui/modal_driver.h"
#include "support/gui/pixels.h"
#include "support/gui/pump_events.h"
#include "support/private_home.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/window.h>

namespace izav::test {
namespace {

bool g_started = false;
CApplicationFactory& Factory() {
    static CApplicationFactory factory;
    return factory;
}
// Workers' tasks run in wx's loop, as in the program (CWxUiThread).
std::unique_ptr<izav::CUiThreadScope> g_uiThread;

class CTestApp : public wxApp {
public:
    bool OnInit() override {
        wxInitAllImageHandlers();
        return true;
    }
};

std::string SafeName(std::string name) {
    for (char& c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.'))
            c = '_';
    return name;
}

// Saves the screen after every failed test.
class CScreenshotOnFailure : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& info) override {
        if (!g_started || !info.result()->Failed())
            return;
        const auto file =
            ScreenshotFolder() /
            (SafeName(std::string(info.test_suite_name()) + "." + info.name()) + ".png");
        if (SaveScreenshot(file))
            std::printf("screenshot of the failure: %s\n", file.c_str());
    }
};

// A failed wx assertion fails the test instead of opening a message box that
// nobody answers.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_string().c_str(), line)
        << "wx assertion " << cond.utf8_string() << " in " << func.utf8_string() << ": "
        << msg.utf8_string();
}

} // namespace

void SetApplicationFactory(CApplicationFactory factory) {
    Factory() = std::move(factory);
}

void CGuiEnvironment::SetUp() {
    wxSetAssertHandler(FailOnAssert);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return;
    // A test run has no session bus, accessibility bus or settings daemon:
    // GTK is told so up front instead of trying to reach (or start) them at
    // every start and every file dialog.
    setenv("NO_AT_BRIDGE", "1", 0);
    setenv("GSETTINGS_BACKEND", "memory", 0);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    static int argc = 1;
    static char arg0[] = "izav-gui-test";
    static char* argv[] = {arg0, nullptr};
    // Under a full parallel run the display can refuse one connection now and
    // then; a test must not turn into a skip (or a failure in CI) for it. A
    // failed start deletes its application object, so each try makes one.
    bool entered = false;
    for (int attempt = 0; attempt < 5 && !entered; ++attempt) {
        if (attempt > 0) {
            std::fprintf(stderr, "the display refused the connection; trying again\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
        }
        // What a failed start logs goes to stderr: wx would show it in a
        // message box at the next start, which nobody answers here.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        wxApp::SetInstance(Factory().make ? Factory().make() : new CTestApp);
        entered = wxEntryStart(argc, argv);
    }
    if (!entered)
        return;
    if (!wxTheApp->CallOnInit()) {
        wxEntryCleanup();
        return;
    }
    wxTheApp->SetExitOnFrameDelete(false);
    g_uiThread = std::make_unique<izav::CUiThreadScope>([] {
        if (wxTheApp)
            wxTheApp->CallAfter([] { izav::DrainUiTasks(); });
    });
    g_started = true;
    InstallUnexpectedModalGuard();
    PumpUntilIdle();
    if (Factory().started)
        Factory().started();
}

void CGuiEnvironment::TearDown() {
    if (!g_started)
        return;
    if (Factory().exit)
        Factory().exit();
    // Windows a test left behind go with the application.
    for (wxWindow* w : wxTopLevelWindows)
        w->Destroy();
    PumpUntilIdle();
    g_uiThread.reset();
    g_started = false;
    wxEntryCleanup();
}

bool CGuiEnvironment::IsStarted() {
    return g_started;
}

void PumpUntilIdle() {
    if (!g_started || !wxTheApp)
        return;
    DispatchUntilIdle();
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return done();
        PumpUntilIdle();
        // Another thread has to answer first: give it the core.
        std::this_thread::yield();
    }
    return true;
}

namespace {

// The GDK and GTK calls that tell whether the X server has mapped a widget,
// looked up in the libraries wx has loaded (the build has wx's headers, not
// theirs).
template <class Function> Function Lookup(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_DEFAULT, name));
}

bool HeldByDisplay(const wxWindow* top, const std::vector<wxSize>& sizes) {
    using WidgetFlag = int (*)(void* widget);
    using WidgetWindow = void* (*)(void* widget);
    using WindowState = unsigned (*)(void* gdkWindow);
    using WindowLength = int (*)(void* gdkWindow);
    struct Rectangle {
        int x, y, width, height;
    };
    using FrameExtents = void (*)(void* gdkWindow, Rectangle* rect);
    static const auto mapped = Lookup<WidgetFlag>("gtk_widget_get_mapped");
    static const auto gdkWindow = Lookup<WidgetWindow>("gtk_widget_get_window");
    static const auto state = Lookup<WindowState>("gdk_window_get_state");
    static const auto width = Lookup<WindowLength>("gdk_window_get_width");
    static const auto height = Lookup<WindowLength>("gdk_window_get_height");
    static const auto extents = Lookup<FrameExtents>("gdk_window_get_frame_extents");
    constexpr unsigned kWithdrawn = 1u << 0; // GDK_WINDOW_STATE_WITHDRAWN
    if (!mapped || !gdkWindow || !state || !width || !height || !extents)
        return true; // not GTK: Show has done what it can
    void* topWidget = top->GetHandle();
    if (!topWidget || !mapped(topWidget))
        return false;
    // GTK maps the widget when asked; the toplevel's GDK window leaves the
    // withdrawn state only once the X server says it is mapped.
    void* topWindow = gdkWindow(topWidget);
    if (!topWindow || (state(topWindow) & kWithdrawn) != 0)
        return false;
    // The window with its frame as the X server has it now must be where and
    // as big as the toolkit says. A window manager puts the window into a
    // frame of its own, then places and sizes that; until the toolkit has
    // heard of all of it, it reports other places and sizes (for a moment a
    // few pixels only). The window's size, with its frame or without it (a
    // window shown at its own size first gets the frame around it), is one
    // of `sizes` when they are given.
    Rectangle frame{};
    extents(topWindow, &frame);
    const bool framed = frame.width != width(topWindow) || frame.height != height(topWindow);
    const wxSize inside(width(topWindow), height(topWindow));
    const auto sized = [&](const wxSize& size) { return size == top->GetSize() || size == inside; };
    return (framed || !WindowManagerRuns()) &&
           wxRect(frame.x, frame.y, frame.width, frame.height) == top->GetRect() &&
           (sizes.empty() || std::any_of(sizes.begin(), sizes.end(), sized));
}

} // namespace

bool WindowManagerRuns() {
    // GDK's own, loaded with the toolkit; "unknown" when none runs.
    using DefaultScreen = void* (*)();
    using ManagerName = const char* (*)(void* screen);
    static const auto screen =
        reinterpret_cast<DefaultScreen>(::dlsym(RTLD_DEFAULT, "gdk_screen_get_default"));
    static const auto name = reinterpret_cast<ManagerName>(
        ::dlsym(RTLD_DEFAULT, "gdk_x11_screen_get_window_manager_name"));
    if (!screen || !name || !screen())
        return false;
    const char* manager = name(screen());
    return manager && std::string(manager) != "unknown";
}

bool PumpUntilHeld(const wxWindow* top, std::chrono::milliseconds limit) {
    if (!g_started || !top)
        return false;
    const bool held =
        PumpUntil([&] { return top->IsShownOnScreen() && HeldByDisplay(top, {}); }, limit);
    PumpUntilIdle();
    return held;
}

bool MoveOnScreen(wxWindow* top, const wxPoint& to, std::chrono::milliseconds limit) {
    if (!g_started || !top)
        return false;
    top->Move(to);
    // Until the manager has moved the frame, the toolkit's place is not the
    // display's; once it has, the toolkit hears of the place it chose.
    return PumpUntilHeld(top, limit);
}

bool ShowOnScreen(wxWindow* top, std::chrono::milliseconds limit) {
    if (!g_started || !top)
        return false;
    // The size it was made with, or under a window manager the part of it
    // that fits the screen's free area, as a manager may keep it there.
    const wxSize made = top->GetSize();
    const wxRect free = wxDisplay(top).GetClientArea();
    const std::vector<wxSize> sizes{
        made, wxSize(std::min(made.x, free.width), std::min(made.y, free.height))};
    top->Show();
    const bool shown =
        PumpUntil([&] { return top->IsShownOnScreen() && HeldByDisplay(top, sizes); }, limit);
    PumpUntilIdle();
    return shown;
}

std::filesystem::path ScreenshotFolder() {
    if (const char* v = std::getenv("DUVORUDIZAV_SCREENSHOTS"); v && *v)
        return v;
#ifdef IZAV_BUILD_DIR
    return std::filesystem::path(IZAV_BUILD_DIR) / "tests" / "screenshots";
#else
    return std::filesystem::temp_directory_path() / "izav-screenshots";
#endif
}

bool SaveScreenshot(const std::filesystem::path& file) {
    if (!g_started)
        return false;
    PumpUntilIdle();
    const wxSize size = wxScreenDC().GetSize();
    const wxImage shot = ReadScreen(wxRect(size));
    if (!shot.IsOk())
        return false;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    return shot.SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG);
}

std::string ToolkitComplaints(const std::string& errors) {
    std::string said;
    std::istringstream in(errors);
    for (std::string line; std::getline(in, line);)
        if (line.find("Gtk-WARNING") != std::string::npos ||
            line.find("Gtk-CRITICAL") != std::string::npos ||
            line.find("*** BUG ***") != std::string::npos ||
            line.find("Invalid rectangle") != std::string::npos)
            said += line + "\n";
    return said;
}

} // namespace izav::test

int main(int argc, char** argv) {
    // The windows' toolkit, too, keeps its files in the private home.
    if (izav::test::PrivateHome().empty())
        return 2;
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new izav::test::CGuiEnvironment);
    ::testing::UnitTest::GetInstance()->listeners().Append(new izav::test::CScreenshotOnFailure);
    return RUN_ALL_TESTS();
}
