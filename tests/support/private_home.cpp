#include "support/private_home.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace izav::test {
namespace {

// Set before the program's dynamic initialisation, so plain pointers: a
// path object's own initialisation would run after it and empty it.
const fs::path* g_root = nullptr; // holds the home and the application folder
const fs::path* g_home = nullptr;
pid_t g_owner = 0;

void RemovePrivateHome() {
    // A child that leaves through exit() must not take its parent's home.
    if (!g_root || ::getpid() != g_owner)
        return;
    std::error_code ec;
    fs::remove_all(*g_root, ec);
}

void Set(const char* name, const fs::path& value) {
    ::setenv(name, value.c_str(), 1);
}

// Runs before every static constructor of default priority, so that not
// even a global object of a test sees the caller's home.
__attribute__((constructor(101))) void EnterPrivateHome() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/izav-test-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        // Running in the caller's home is what this is here to prevent.
        std::perror("izav tests: no private home in the temporary folder");
        std::_Exit(2);
    }
    const fs::path root = pattern;
    const fs::path home = root / "home";
    g_root = new fs::path(root);
    g_home = new fs::path(home);
    g_owner = ::getpid();
    const fs::path runtime = root / "runtime";
    std::error_code ec;
    for (const fs::path& dir : {home, home / ".config", home / ".local" / "share",
                                home / ".local" / "state", home / ".cache", runtime})
        fs::create_directories(dir, ec);
    ::chmod(runtime.c_str(), 0700);
    Set("HOME", home);
    Set("XDG_CONFIG_HOME", home / ".config");
    Set("XDG_DATA_HOME", home / ".local" / "share");
    Set("XDG_STATE_HOME", home / ".local" / "state");
    Set("XDG_CACHE_HOME", home / ".cache");
    Set("XDG_RUNTIME_DIR", runtime);
    Set("DUVORUDIZAV_REGISTRY", home / ".config" / "DuvorudIzav" / "registry.ini");
    Set("ODBCINI", home / ".odbc.ini");
    Set("DUVORUDIZAV_HOME", root / "app");
    std::atexit(RemovePrivateHome);
}

} // namespace

const fs::path& PrivateHome() {
    static const fs::path none;
    return g_home ? *g_home : none;
}

} // namespace izav::test
