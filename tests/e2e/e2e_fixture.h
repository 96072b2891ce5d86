// The editor as a user runs it: the program's own application object and
// main window in this process (the GUI harness starts it in place of its
// bare application), in a private home, driven through menu commands and the
// windows' handlers; modal windows are answered by CModalDriver. Each step
// can leave a PNG of the main window in the screenshot folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class CConfigEditApp;
class CMainFrame;
class CDocRIV4100;
class CFrameBase;

namespace izav::test {

class E2eSession {
public:
    static CConfigEditApp& App();
    static CMainFrame& Frame();
    // The configurations open now, in the order they were opened.
    static std::vector<CDocRIV4100*> Documents();
    // The configuration window of `doc`; null when it has none.
    static CFrameBase* ChildOf(const CDocRIV4100* doc);
    // The home of this run: a fresh folder for the scenario's files.
    static std::filesystem::path Workspace(const std::string& name);

    // A command as its menu item, tool or key sends it to the main window.
    static void Send(int command);
    // Whether the command is enabled now, as the menus ask before showing it.
    static bool Enabled(int command);
    // Saves the main window as "<scenario>-<nn>-<step>.png".
    static void Shot(const std::string& scenario, const std::string& step);
    // Closes every configuration without questions (the end of a scenario).
    static void CloseAll();
};

} // namespace izav::test
