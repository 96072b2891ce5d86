// Every test program runs in a home of its own: before any other code of
// the program runs, HOME, the XDG folders, the settings file
// (DUVORUDIZAV_REGISTRY), the ODBC data source file (ODBCINI) and the
// application folder (DUVORUDIZAV_HOME) are pointed into a fresh temporary
// folder, removed again when the program ends. The programs a test starts
// inherit it. Nothing a test does, on purpose or by mistake, reaches the
// user's own settings, data sources, desktop files or caches.
#pragma once

#include <filesystem>

namespace izav::test {

// The private home of this test program (the folder HOME names); set up
// before main, whichever main the program has.
const std::filesystem::path& PrivateHome();

} // namespace izav::test
