/*
 * Keeps one folder per process in a function-local static: its construction makes the folder and
 * redirects the environment, its destructor deletes it. The redirection takes place in the first
 * PrivateFolder call, so make that call before code that reads those variables. Failures of the
 * helpers end in Fail, whose abort skips static destructors and so leaves the folder on disk.
 */
#include "fuzz/fuzz_folder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace izav::fuzz {

namespace {

fs::path MakeFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/izav-fuzz-XXXXXX";
    // mkdtemp replaces the six X in place, so the buffer must be writable and root is taken from
    // it only afterwards.
    if (!::mkdtemp(pattern.data()))
        Fail("cannot make the private folder");
    const fs::path root = pattern;
    fs::create_directories(root / "app");
    fs::create_directories(root / "config");
    fs::create_directories(root / "tmp");
    ::setenv("DUVORUDIZAV_HOME", (root / "app").c_str(), 1);
    ::setenv("DUVORUDIZAV_REGISTRY", (root / "config" / "registry.ini").c_str(), 1);
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "app").c_str(), 1);
    ::setenv("ODBCINI", (root / "odbc.ini").c_str(), 1);
    ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
    return root;
}

struct Folder {
    fs::path root = MakeFolder();
    ~Folder() {
        // With an error code, a failed removal does not throw out of the destructor, which would
        // terminate the process.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

} // namespace

const fs::path& PrivateFolder() {
    static Folder folder;
    return folder.root;
}

void WriteBytes(const fs::path& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out)
        Fail("cannot write " + file.string());
}

void CopyFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
        // Success and other errors leave at once.
        if (ec != std::errc::interrupted)
            break;
    }
    if (ec)
        Fail("cannot copy " + from.string() + ": " + ec.message());
}

void Fail(std::string_view what) {
    std::fprintf(stderr, "fuzz target: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

} // namespace izav::fuzz
