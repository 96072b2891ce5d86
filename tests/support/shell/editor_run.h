// Makes ready for the editor's own application object to run in this
// process (the end-to-end tests, the opening benchmark): in the private
// `home`, with a one-editor-per-user lock apart from any other editor and a
// data source file of its own, the program's installed data laid out by the
// build in `buildDir`, and no welcome question. Call it before the
// application starts: it reads its folders once.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/registry.h"
#include "support/temp_home.h"

namespace izav::test {

inline void PrepareEditorRun(const TempHome& home, const std::filesystem::path& buildDir) {
    namespace fs = std::filesystem;
    const fs::path runtime = home.Root() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // GTK's own settings of this run: no fades and no overlay scroll bars,
    // whose indicators come and go with the clock. A picture then shows
    // what the program drew only, the same at every run.
    const fs::path config = home.Root() / "config";
    fs::create_directories(config / "gtk-3.0");
    std::ofstream(config / "gtk-3.0" / "settings.ini")
        << "[Settings]\ngtk-enable-animations=0\ngtk-overlay-scrolling=0\n";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The desktop entry and MIME type each start writes go here, not into
    // the user's data folder.
    ::setenv("XDG_DATA_HOME", (home.Root() / "data").c_str(), 1);
    // The user's data source file of this run; the editor's own sources go
    // into its application folder.
    ::setenv("ODBCINI", (home.Root() / "odbc.ini").c_str(), 1);
    ::setenv("DUVORUDIZAV_SHARE", (buildDir / "share" / "DuvorudIzav").c_str(), 1);
    CRegistryStore::Instance().CreateKey(CRegistry::GetSettingsKey());
    CRegistry().SaveRegistryValue("Welcome", 0);
    // A user who has picked a label font on the label page before: new
    // buttons get it, so their labels show in the layout (at 0 they don't).
    CRegistry().SaveRegistryValue("Label-Font Size", 10);
}

} // namespace izav::test
