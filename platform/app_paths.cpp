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

// The working folders the editor empties and fills on its own. CleanUpDir
// refuses a link, and a write through one would land outside the application
// folder, so such a folder must be a real one.
constexpr std::array<std::string_view, 6> kScratchFolders = {
    "DATA", "DATA_DOWNLOAD", "DATA_UPLOAD", "SIMULATOR", "RECOVERY", "Import",
};

bool IsScratchFolder(std::string_view name) {
    return std::find(kScratchFolders.begin(), kScratchFolders.end(), name) != kScratchFolders.end();
}

// Replaces the entry `name` of the folder `parent` by a private folder when it
// is a symbolic link. Only the link itself is removed: what it leads to is
// never looked at. False when the link stays.
bool ReplaceLinkByFolder(const fs::path& parent, const std::string& name) {
    const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = true;
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
        ok = ::unlinkat(fd, name.c_str(), 0) == 0 || errno == ENOENT;
        ok = ok && (::mkdirat(fd, name.c_str(), 0700) == 0 || errno == EEXIST);
    }
    ::close(fd);
    return ok;
}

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

// Opens the sub-folder `name` of the folder open as `fd` without following a
// link, first giving it u+rwx: a folder the user made read-only can only be
// walked and emptied once it is writable and searchable again. -1 when it
// cannot be opened.
int OpenSubFolderWritable(int fd, const char* name) {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int sub = ::openat(fd, name, kFlags);
    if (sub < 0 && errno == EACCES) {
        // Unreadable: the mode is changed by name (the caller saw a folder,
        // not a link, there), and the open refuses a link swapped in since.
        // A mode that cannot be changed leaves it unreadable.
        struct stat st {};
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
            ::fchmodat(fd, name, (st.st_mode & 07777) | S_IRWXU, 0) != 0)
            return -1;
        sub = ::openat(fd, name, kFlags);
    }
    if (sub < 0)
        return -1;
    struct stat st {};
    if (::fstat(sub, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmod(sub, (st.st_mode & 07777) | S_IRWXU);
    return sub;
}

// Gives the regular file `name` of the folder open as `fd` u+w (or takes
// it away when `readOnly`). Links and special files are left alone.
void SetFileWritable(int fd, const char* name, bool readOnly) {
    const auto wanted = [readOnly](mode_t mode) {
        mode &= 07777;
        return readOnly ? mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH) : mode | S_IWUSR;
    };
    const int file = ::openat(fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (file >= 0) {
        if (::fstat(file, &st) == 0 && S_ISREG(st.st_mode) &&
            wanted(st.st_mode) != (st.st_mode & 07777))
            ::fchmod(file, wanted(st.st_mode));
        ::close(file);
        return;
    }
    // Unreadable files cannot be opened; they are changed by name. One that
    // cannot be changed either stays as it is, as one that cannot be opened.
    if (errno != EACCES || ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
        return;
    [[maybe_unused]] const int changed = ::fchmodat(fd, name, wanted(st.st_mode), 0);
}

// Walks the folder open as `fd`: every sub-folder gets u+rwx, every regular
// file u+w (or loses its write bits when `readOnly`). Closes `fd`.
void SetAttributesFd(int fd, bool readOnly) {
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return;
    }
    while (dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (const int sub = OpenSubFolderWritable(fd, e->d_name); sub >= 0)
                SetAttributesFd(sub, readOnly);
        } else if (S_ISREG(st.st_mode)) {
            SetFileWritable(fd, e->d_name, readOnly);
        }
    }
    ::closedir(d);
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
            const int sub = OpenSubFolderWritable(fd, e->d_name);
            if (sub < 0 || !EmptyDirFd(sub) || ::unlinkat(fd, e->d_name, AT_REMOVEDIR) != 0)
                ok = false;
        } else if (::unlinkat(fd, e->d_name, 0) != 0) {
            ok = false;
        }
    }
    ::closedir(d);
    return ok;
}

// `dir` opened as a descriptor when it is a real folder (not a link) below
// the application folder; -1 for an empty path, "/", the application folder
// itself and anything outside it.
int OpenConfinedFolder(const fs::path& dir) {
    if (dir.empty() || dir == dir.root_path())
        return -1;
    const fs::path app = ApplicationFolder();
    if (app.empty())
        return -1;
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return -1;
    std::error_code ec;
    const fs::path real = fs::canonical(dir, ec);
    const fs::path realApp = fs::canonical(app, ec);
    if (ec || real.empty() || real == realApp)
        return -1;
    // Confined to the application folder: `real` must start with it.
    auto [a, r] = std::mismatch(realApp.begin(), realApp.end(), real.begin(), real.end());
    if (a != realApp.end())
        return -1;
    return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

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
    const fs::path app = ApplicationFolder();
    if (app.empty())
        return {};
    fs::path dir = app;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        const auto part = name.substr(start, end - start);
        if (part == "..")
            return {};
        if (!part.empty() && part != ".") {
            const std::string folder = WorkingFolderName(part);
            if (dir == app && IsScratchFolder(folder) && !ReplaceLinkByFolder(app, folder))
                return {};
            dir /= folder;
        }
        start = end + 1;
    }
    if (!MakePrivateDirs(dir))
        return {};
    return dir;
}

bool CleanUpDir(const fs::path& dir) {
    const int fd = OpenConfinedFolder(dir);
    if (fd < 0)
        return false;
    return EmptyDirFd(fd);
}

bool SetFileAttributes(const fs::path& dir, unsigned attributes) {
    const int fd = OpenConfinedFolder(dir);
    if (fd < 0)
        return false;
    SetAttributesFd(fd, (attributes & kAttributeReadOnly) != 0);
    return true;
}

} // namespace izav
