#include "platform/app_paths.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace izav {
namespace {

constexpr std::array<std::string_view, 8> kWorkingFolders = {
    "DATA", "DATA_DOWNLOAD", "DATA_UPLOAD", "SIMULATOR", "RECOVERY", "Import", "Gallery", "Bitmaps",
};

bool MakePrivateDirs(const fs::path& dir) {
    std::error_code ec;
    fs::path built;
    for (const auto& part : dir) {
        built /= part;
        if (built == built.root_path())
            continue;
        if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Empties the directory open as `fd`; closes `fd`. Works on descriptors only,
// so a link swapped in while we walk is never followed.
bool EmptyDirFd(int fd) {
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    while (dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(fd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0 || !EmptyDirFd(sub) || ::unlinkat(fd, e->d_name, AT_REMOVEDIR) != 0)
                ok = false;
        } else if (::unlinkat(fd, e->d_name, 0) != 0) {
            ok = false;
        }
    }
    ::closedir(d);
    return ok;
}

}  // namespace

fs::path ApplicationFolder() {
    fs::path dir;
    if (const char* home = std::getenv("DUVORUDIZAV_HOME"); home && *home) {
        dir = home;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/') {
        dir = fs::path(xdg) / "DuvorudIzav";
    } else if (const char* user = std::getenv("HOME"); user && *user) {
        dir = fs::path(user) / ".local" / "share" / "DuvorudIzav";
    } else {
        return {};
    }
    dir = dir.lexically_normal();
    if (!dir.has_filename())
        dir = dir.parent_path();
    if (!dir.is_absolute() || !MakePrivateDirs(dir))
        return {};
    return dir;
}

std::string WorkingFolderName(std::string_view name) {
    for (auto known : kWorkingFolders) {
        if (known.size() == name.size() &&
            ::strncasecmp(known.data(), name.data(), name.size()) == 0)
            return std::string(known);
    }
    return std::string(name);
}

fs::path WorkingFolder(std::string_view name) {
    fs::path dir = ApplicationFolder();
    if (dir.empty())
        return {};
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        const auto part = name.substr(start, end - start);
        if (part == "..")
            return {};
        if (!part.empty() && part != ".")
            dir /= WorkingFolderName(part);
        start = end + 1;
    }
    if (!MakePrivateDirs(dir))
        return {};
    return dir;
}

bool CleanUpDir(const fs::path& dir) {
    if (dir.empty() || dir == dir.root_path())
        return false;
    const fs::path app = ApplicationFolder();
    if (app.empty())
        return false;
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    std::error_code ec;
    const fs::path real = fs::canonical(dir, ec);
    const fs::path realApp = fs::canonical(app, ec);
    if (ec || real.empty() || real == realApp)
        return false;
    // Confined to the application folder: `real` must start with it.
    auto [a, r] = std::mismatch(realApp.begin(), realApp.end(), real.begin(), real.end());
    if (a != realApp.end())
        return false;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    return EmptyDirFd(fd);
}

}  // namespace izav
