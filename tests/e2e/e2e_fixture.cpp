#include "e2e_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>

#include <wx/docview.h>
#include <wx/wx.h>

#include "editor/docview/command_ids.h"
#include "editor/docview/wx_document.h"
#include "editor/shell/config_edit_app.h"
#include "editor/shell/main_frame.h"
#include "editor/shell/wnd_splash.h"
#include "editor/views/child_frame.h"
#include "platform/registry.h"
#include "support/gui/gui_environment.h"
#include "support/gui/pixels.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

namespace izav::test {
namespace {

// The run's private home, made before the application starts (it reads its
// folders once) and removed after it ended.
std::unique_ptr<TempHome> g_home;
fs::path g_runtime;

wxApp* MakeEditor() {
    g_home = std::make_unique<TempHome>();
    // The one-editor-per-user lock of this run, apart from any other editor.
    g_runtime = g_home->Root() / "runtime";
    fs::create_directories(g_runtime);
    fs::permissions(g_runtime, fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("XDG_RUNTIME_DIR", g_runtime.c_str(), 1);
    // GTK's own settings of this run: no fades and no overlay scroll bars,
    // whose indicators come and go with the clock. A step's picture then
    // shows the step only, the same at every run.
    const fs::path config = g_home->Root() / "config";
    fs::create_directories(config / "gtk-3.0");
    std::ofstream(config / "gtk-3.0" / "settings.ini")
        << "[Settings]\ngtk-enable-animations=0\ngtk-overlay-scrolling=0\n";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The data sources the first start registers go into this run's own
    // file, not the user's.
    ::setenv("ODBCINI", (g_home->Root() / "odbc.ini").c_str(), 1);
    ::setenv("DUVORUDIZAV_SHARE", (fs::path(IZAV_BUILD_DIR) / "share" / "DuvorudIzav").c_str(), 1);
    // The scenarios open their files themselves: no welcome question.
    CRegistryStore::Instance().CreateKey(CRegistry::GetSettingsKey());
    CRegistry().SaveRegistryValue("Welcome", 0);
    // A user who has picked a label font on the label page before: new
    // buttons get it, so their labels show in the layout (at 0 they don't).
    CRegistry().SaveRegistryValue("Label-Font Size", 10);
    return new CConfigEditApp;
}

void EndEditor() {
    auto* app = static_cast<CConfigEditApp*>(wxTheApp);
    E2eSession::CloseAll();
    if (CMainFrame* frame = app->GetFrame())
        frame->Destroy();
    PumpUntilIdle();
    app->OnExit();
}

// The splash clicked away and the start's last step (the welcome step: the
// layout toolbox shown) taken before the first scenario; else the splash's
// timer takes it at some step of a scenario, sooner or later as the machine
// is fast, and moves the windows under that step.
void FinishStart() {
    CWndSplash::HideSplashScreen();
    PumpUntil([] { return E2eSession::Frame().IsWelcomeStepDone(); }, std::chrono::seconds(30));
    PumpUntilIdle();
}

const bool g_registered = [] {
    SetApplicationFactory({MakeEditor,
                           [] {
                               EndEditor();
                               PumpUntilIdle();
                               // Before the settings store ends with the
                               // program's statics.
                               g_home.reset();
                           },
                           FinishStart});
    return true;
}();

} // namespace

CConfigEditApp& E2eSession::App() {
    return *static_cast<CConfigEditApp*>(wxTheApp);
}

CMainFrame& E2eSession::Frame() {
    return *App().GetFrame();
}

std::vector<CDocRIV4100*> E2eSession::Documents() {
    auto* manager = dynamic_cast<CDocManagerRIV4100*>(Frame().GetDocumentManager());
    return manager ? manager->GetEditorDocuments() : std::vector<CDocRIV4100*>{};
}

CFrameBase* E2eSession::ChildOf(const CDocRIV4100* doc) {
    for (wxDocument* d : Frame().GetDocumentManager()->GetDocumentsVector()) {
        auto* wxdoc = dynamic_cast<CWxDocRIV4100*>(d);
        if (!wxdoc || &wxdoc->GetDoc() != doc)
            continue;
        for (wxView* view : wxdoc->GetViewsVector())
            if (auto* child = dynamic_cast<CFrameBase*>(view->GetFrame()))
                return child;
    }
    return nullptr;
}

fs::path E2eSession::Workspace(const std::string& name) {
    const fs::path dir = g_home->Root() / "work" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void E2eSession::Send(int command) {
    wxCommandEvent event(wxEVT_MENU, WxIdOfCommand(command));
    event.SetEventObject(&Frame());
    Frame().ProcessWindowEvent(event);
    PumpUntilIdle();
}

bool E2eSession::Enabled(int command) {
    wxUpdateUIEvent event(WxIdOfCommand(command));
    event.SetEventObject(&Frame());
    Frame().ProcessWindowEvent(event);
    return event.GetSetEnabled() ? event.GetEnabled() : true;
}

void E2eSession::Shot(const std::string& scenario, const std::string& step) {
    static std::map<std::string, int> counts;
    char number[16];
    std::snprintf(number, sizeof number, "%02d", ++counts[scenario]);
    SaveImage(CaptureWindow(&Frame()), "e2e-" + scenario + "-" + number + "-" + step);
}

void E2eSession::CloseAll() {
    for (CDocRIV4100* doc : Documents())
        doc->SetModified(false);
    if (wxDocManager* manager = Frame().GetDocumentManager())
        manager->CloseDocuments(true);
    PumpUntilIdle();
}

} // namespace izav::test
