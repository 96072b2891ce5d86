// A private application folder and settings file for one test: sets
// DUVORUDIZAV_HOME and DUVORUDIZAV_REGISTRY to fresh temporary paths and
// removes them afterwards. The process-wide settings store follows both
// changes, so every case of a test program run as one process starts afresh.
#pragma once

#include <filesystem>
#include <string>

namespace izav::test {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& Root() const { return m_root; } // holds both
    const std::filesystem::path& Home() const { return m_home; } // the application folder
    const std::filesystem::path& Registry() const { return m_registry; }

    // The innermost TempHome alive now; null when none.
    static const TempHome* Current();

private:
    const TempHome* m_outer = nullptr;
    std::filesystem::path m_root, m_home, m_registry;
    std::string m_oldHome, m_oldRegistry;
    bool m_hadHome = false, m_hadRegistry = false;
};

// A fresh empty temporary folder, removed by the caller.
std::filesystem::path MakeTempDir(const std::string& tag);

} // namespace izav::test
