#include "platform/file_write.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace izav {

namespace fs = std::filesystem;

bool WriteAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

mode_t CurrentUmask() {
    // umask() can only be read by setting it, which races with other threads;
    // the kernel reports it here.
    mode_t mask = 022;
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(f);
    }
    return mask;
}

namespace {

fs::path FolderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Closes `fd`; a failure before it (`ok` false) keeps its errno.
bool CloseKeepingError(int fd, bool ok) {
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    if (!ok) {
        errno = error;
        return false;
    }
    return closed;
}

} // namespace

CReplacementFile::~CReplacementFile() {
    Abandon();
}

bool CReplacementFile::Open(const fs::path& target, mode_t newFileMode,
                            const std::string& pattern) {
    Abandon();
    const std::string name =
        pattern.empty() ? "." + target.filename().string() + ".XXXXXX" : pattern;
    const std::size_t x = name.rfind("XXXXXX");
    if (target.filename().empty() || x == std::string::npos ||
        name.find('/') != std::string::npos) {
        errno = EINVAL;
        return false;
    }
    std::string path = (FolderOf(target) / name).string();
    const int suffix = static_cast<int>(name.size() - x - 6);
    const int fd = ::mkostemps(path.data(), suffix, O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    m_mode = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)
                 ? (st.st_mode & 07777)
                 : (newFileMode & 07777 & ~CurrentUmask());
    m_fd = fd;
    m_path = path;
    m_target = target;
    if (::fchmod(fd, m_mode) != 0) {
        const int error = errno;
        Abandon();
        errno = error;
        return false;
    }
    return true;
}

bool CReplacementFile::Write(const void* data, std::size_t size) {
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    return WriteAll(m_fd, data, size);
}

bool CReplacementFile::Commit() {
    if (m_path.empty()) {
        errno = EBADF;
        return false;
    }
    bool ok = true;
    if (m_fd >= 0) {
        // A late write error (a full disk over NFS) shows up here.
        ok = CloseKeepingError(m_fd, true);
        m_fd = -1;
    }
    // Synced by name: a library that wrote by name may have put a new file there.
    if (ok) {
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        ok = fd >= 0;
        if (ok)
            ok = CloseKeepingError(fd, ::fchmod(fd, m_mode) == 0 && ::fsync(fd) == 0);
    }
    if (ok && ::rename(m_path.c_str(), m_target.c_str()) != 0)
        ok = false;
    if (!ok) {
        const int error = errno;
        Abandon();
        errno = error;
        return false;
    }
    m_path.clear();
    const int dir = ::open(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    // Some file systems cannot sync a folder; their entries are as durable as they get.
    const bool synced = ::fsync(dir) == 0 || errno == EINVAL || errno == ENOTSUP;
    return CloseKeepingError(dir, synced);
}

void CReplacementFile::Abandon() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_path.empty()) {
        ::unlink(m_path.c_str());
        m_path.clear();
    }
}

bool ReplaceFileAtomically(const fs::path& file, const void* bytes, std::size_t size,
                           mode_t newFileMode) {
    CReplacementFile out;
    return out.Open(file, newFileMode) && out.Write(bytes, size) && out.Commit();
}

bool WriteScratchFile(const fs::path& file, const void* bytes, std::size_t size) {
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return false;
    if (CloseKeepingError(fd, WriteAll(fd, bytes, size)))
        return true;
    const int error = errno;
    ::unlink(file.c_str());
    errno = error;
    return false;
}

bool CopyFileAtomically(const fs::path& source, const fs::path& target, mode_t newFileMode) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(in, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        errno = EINVAL;
        ok = false;
    }
    CReplacementFile out;
    ok = ok && out.Open(target, newFileMode);
    std::vector<char> buffer(ok ? std::size_t{1} << 20 : 0);
    while (ok) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = out.Write(buffer.data(), static_cast<std::size_t>(n));
    }
    ok = CloseKeepingError(in, ok);
    return ok && out.Commit();
}

} // namespace izav
