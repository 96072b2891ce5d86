/*
 * Builds a folder tree for one test scope, points two environment variables into it and undoes
 * both on destruction. Scopes nest like a stack: the constructor keeps the previous innermost
 * object and the old values, and the destructor puts them back, so objects must be destroyed in
 * reverse order of construction.
 */
#include "support/temp_home.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

#include "platform/registry.h"

namespace fs = std::filesystem;

namespace izav::test {

fs::path MakeTempDir(const std::string& tag) {
    std::string tmpl = (fs::temp_directory_path() / ("izav-" + tag + "-XXXXXX")).string();
    // mkdtemp replaces the six X characters in place, so tmpl afterwards holds the real folder
    // name.
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    return tmpl;
}

namespace {
const TempHome* g_current = nullptr;
} // namespace

const TempHome* TempHome::Current() {
    return g_current;
}

TempHome::TempHome() : m_outer(g_current) {
    g_current = this;
    m_root = MakeTempDir("home");
    m_home = m_root / "app";
    m_registry = m_root / "config" / "registry.ini";
    if (const char* h = std::getenv("DUVORUDIZAV_HOME"))
        m_hadHome = true, m_oldHome = h;
    if (const char* r = std::getenv("DUVORUDIZAV_REGISTRY"))
        m_hadRegistry = true, m_oldRegistry = r;
    ::setenv("DUVORUDIZAV_HOME", m_home.c_str(), 1);
    ::setenv("DUVORUDIZAV_REGISTRY", m_registry.c_str(), 1);
    CRegistryStore::ResetInstanceForTests();
}

TempHome::~TempHome() {
    g_current = m_outer;
    if (m_hadHome)
        ::setenv("DUVORUDIZAV_HOME", m_oldHome.c_str(), 1);
    else
        ::unsetenv("DUVORUDIZAV_HOME");
    if (m_hadRegistry)
        ::setenv("DUVORUDIZAV_REGISTRY", m_oldRegistry.c_str(), 1);
    else
        ::unsetenv("DUVORUDIZAV_REGISTRY");
    CRegistryStore::ResetInstanceForTests();
    std::error_code ec;
    // The error_code overload reports a failed removal through ec, so the destructor does not
    // throw for it.
    fs::remove_all(m_root, ec);
}

} // namespace izav::test
