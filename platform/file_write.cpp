#include "platform/file_write.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/file.h>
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

void IgnoreFileSizeSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

namespace {

FileIdentity IdentityOf(const struct stat& st) {
    FileIdentity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::uint64_t>(st.st_size);
    id.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 +
                    static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    id.changedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 +
                   static_cast<std::int64_t>(st.st_ctim.tv_nsec);
    return id;
}

} // namespace

std::optional<FileIdentity> ReadFileIdentity(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return IdentityOf(st);
}

namespace {

// Reads `fd` to its end in pieces of up to `piece` bytes, each handed to
// `take`; false when a read fails (errno set) or `take` refuses a piece.
bool ReadEach(int fd, std::size_t piece,
              const std::function<bool(const char* data, std::size_t size)>& take) {
    std::vector<char> buffer(piece);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        if (!take(buffer.data(), static_cast<std::size_t>(n)))
            return false;
    }
}

} // namespace

std::optional<FileState> ReadFileState(const fs::path& path) {
    struct stat st {};
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0 && ::fstat(fd, &st) != 0) {
        ::close(fd);
        fd = -1;
    }
    // What cannot be opened still has an identity, only no digest.
    if (fd < 0 && ::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    FileState state;
    state.identity = IdentityOf(st);
    state.links = static_cast<std::uint64_t>(st.st_nlink);
    state.regular = S_ISREG(st.st_mode);
    state.folder = S_ISDIR(st.st_mode);
    if (fd < 0)
        return state;
    CContentDigester digester;
    const bool read = state.regular &&
                      ReadEach(fd, std::size_t{1} << 16, [&](const char* data, std::size_t size) {
                          digester.Add(data, size);
                          return true;
                      });
    // A file written while it was read holds neither what was read nor
    // necessarily what is there now.
    struct stat after {};
    if (read && ::fstat(fd, &after) == 0 && IdentityOf(after) == state.identity)
        state.digest = digester.Finish();
    ::close(fd);
    return state;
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

// Syncs the folder `folder`; some file systems cannot sync a folder, and
// their entries are as durable as they get.
bool SyncFolder(const fs::path& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    const bool synced = ::fsync(dir) == 0 || errno == EINVAL || errno == ENOTSUP;
    return CloseKeepingError(dir, synced);
}

// The file a save through `target` must replace: the end of its chain of
// symbolic links (the link itself stays a link and keeps pointing there).
// A link into nothing names the file to be made; a chain that does not end
// gives an empty path with errno ELOOP.
fs::path FinalTarget(const fs::path& target) {
    constexpr int kMaxLinks = 40; // as the kernel follows them
    fs::path file = target;
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(file, ec)))
            return file;
        const fs::path next = fs::read_symlink(file, ec);
        if (ec)
            return file;
        file = next.is_absolute() ? next : FolderOf(file) / next;
    }
    errno = ELOOP;
    return {};
}

} // namespace

fs::path ReplacedFile(const fs::path& path) {
    return FinalTarget(path);
}

CReplacementFile::~CReplacementFile() {
    Abandon();
}

bool CReplacementFile::Open(const fs::path& linkOrTarget, mode_t newFileMode,
                            const std::string& pattern) {
    Abandon();
    const fs::path target = FinalTarget(linkOrTarget);
    if (target.empty())
        return false;
    const std::string name =
        pattern.empty() ? "." + target.filename().string() + kReplacementMark + ".XXXXXX" : pattern;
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
    m_checkTarget = false;
    m_required.reset();
    m_targetChanged = false;
    m_targetLocked = false;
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
    if (ok)
        ok = m_checkTarget ? CheckedRename() : ::rename(m_path.c_str(), m_target.c_str()) == 0;
    if (!ok) {
        const int error = errno;
        Abandon();
        errno = error;
        return false;
    }
    m_path.clear();
    return SyncFolder(FolderOf(m_target));
}

void CReplacementFile::RequireTarget(const std::optional<FileIdentity>& identity) {
    m_checkTarget = true;
    m_required = identity;
}

namespace {

// What the file system is taken to offer; see SetCommitSupportForTesting.
std::atomic<bool> s_exchange{true};
std::atomic<bool> s_noReplace{true};
std::atomic<bool> s_link{true};
std::atomic<bool> s_locks{true};
std::atomic<std::int64_t> s_lockWaitMs{kTargetLockWait.count()};

// Locks `fd` as flock(LOCK_EX) does, waiting until `deadline` at the most;
// 0, or -1 with errno set (EWOULDBLOCK when the wait ran out).
int LockUntil(int fd, std::chrono::steady_clock::time_point deadline) {
    if (!s_locks.load()) {
        errno = ENOLCK;
        return -1;
    }
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The file at `path` opened and locked against every other commit onto it:
// when the lock was waited for, the holder may have put another file there,
// which is then locked in its place. -1 with errno ENOENT when there is no
// file, and with errno set when it cannot be opened or locked (EWOULDBLOCK
// when it stayed locked for the whole wait).
int LockTarget(const fs::path& path, struct stat* st) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(s_lockWaitMs.load());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return -1;
        const int locked = LockUntil(fd, deadline);
        struct stat now {};
        if (locked == 0 && ::fstat(fd, st) == 0 && ::stat(path.c_str(), &now) == 0 &&
            now.st_dev == st->st_dev && now.st_ino == st->st_ino)
            return fd;
        const int error = errno;
        ::close(fd);
        if (locked != 0) {
            errno = error;
            return -1;
        }
    }
    errno = EBUSY;
    return -1;
}

bool Unsupported() {
    errno = EINVAL;
    return false;
}

bool IsUnsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EPERM;
}

bool Exchange(const fs::path& a, const fs::path& b) {
    if (!s_exchange.load())
        return Unsupported();
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

// Renames `from` to `to` only while no file has that name: RENAME_NOREPLACE,
// or where the file system lacks it, a link (which fails as well on a name
// taken) and the removal of the old name. False with errno EEXIST when the
// name is taken, EINVAL when the file system offers neither.
bool RenameNoReplace(const fs::path& from, const fs::path& to) {
    if (s_noReplace.load()) {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (!IsUnsupported(errno) || errno == EPERM)
            return false;
    }
    if (!s_link.load())
        return Unsupported();
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno == EPERM ? Unsupported() : false;
    ::unlink(from.c_str());
    return true;
}

bool SameContentState(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// A name beside `target` that no one else uses, for the target while a
// commit checks it: ".<name>~DuvorudIzav-replaced.XXXXXX". Unlike a
// replacement file's name, no clean-up takes it for a killed save's: after a
// crash right there it holds the user's file. Empty when none can be made.
fs::path AsideName(const fs::path& target) {
    std::string path = (FolderOf(target) /
                        ("." + target.filename().string() + kReplacementMark + "-replaced.XXXXXX"))
                           .string();
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        return {};
    ::close(fd);
    return path;
}

} // namespace

void SetCommitSupportForTesting(const CommitSupport& support) {
    s_exchange = support.exchange;
    s_noReplace = support.noReplace;
    s_link = support.link;
    s_locks = support.locks;
    s_lockWaitMs = support.lockWait.count();
}

bool CReplacementFile::CheckedRename() {
    const auto changed = [this] {
        m_targetChanged = true;
        errno = ESTALE;
        return false;
    };
    struct stat before {};
    const int fd = LockTarget(m_target, &before);
    bool there = fd >= 0;
    if (fd < 0 && errno == EWOULDBLOCK) {
        // Another program keeps the lock: it may be putting its file there.
        m_targetLocked = true;
        return false;
    }
    if (fd < 0 && errno != ENOENT) {
        // A file this process may not read or a file system without locks:
        // checked as below, only without the lock.
        if (::stat(m_target.c_str(), &before) == 0)
            there = true;
        else if (errno != ENOENT)
            return false;
    }
    if (!there) {
        if (m_required)
            return changed();
        // No file: the new one goes there only if none has appeared since.
        if (RenameNoReplace(m_path, m_target))
            return true;
        return errno == EEXIST ? changed() : false;
    }
    struct Unlock {
        int fd;
        ~Unlock() {
            if (fd >= 0)
                ::close(fd);
        }
    } unlock{fd};
    if (!S_ISREG(before.st_mode) || !m_required || IdentityOf(before) != *m_required)
        return changed();
    // The file that came out of the target's place must be the one compared,
    // unchanged (its status-change time changes with the move, not its
    // content), and unwritten through the lock's descriptor.
    const auto isCompared = [&](const fs::path& out) {
        struct stat moved {};
        struct stat after {};
        return ::lstat(out.c_str(), &moved) == 0 && SameContentState(before, moved) &&
               (fd < 0 || (::fstat(fd, &after) == 0 && SameContentState(before, after)));
    };
    if (Exchange(m_path, m_target)) {
        if (isCompared(m_path)) {
            ::unlink(m_path.c_str()); // the file replaced
            return true;
        }
        // Another program put its file there (or wrote into the one
        // compared) after the check: it goes back, this one stays the
        // replacement.
        if (!Exchange(m_path, m_target))
            m_path.clear(); // what is at that name now is not this program's to remove
        return changed();
    }
    if (!IsUnsupported(errno))
        return false;
    return MovedAsideRename(isCompared);
}

bool CReplacementFile::MovedAsideRename(const std::function<bool(const fs::path&)>& isCompared) {
    const auto changed = [this] {
        m_targetChanged = true;
        errno = ESTALE;
        return false;
    };
    // A file system that cannot swap two names: whatever is at the target is
    // taken out of its place in one rename onto a name of this commit's own,
    // so that another program's file renamed there meanwhile is never
    // overwritten, only moved, and put back.
    const fs::path aside = AsideName(m_target);
    if (aside.empty())
        return false;
    if (::rename(m_target.c_str(), aside.c_str()) != 0) {
        const int error = errno;
        ::unlink(aside.c_str());
        if (error == ENOENT)
            return changed(); // gone since the check
        errno = error;
        return false;
    }
    if (!isCompared(aside)) {
        // Not the file compared: it goes back where it was, unless another
        // file took that place meanwhile, and then it stays beside it.
        // Where the file system offers no such rename, a plain one.
        if (!RenameNoReplace(aside, m_target) && IsUnsupported(errno))
            ::rename(aside.c_str(), m_target.c_str());
        return changed();
    }
    if (RenameNoReplace(m_path, m_target)) {
        ::unlink(aside.c_str()); // the file replaced
        return true;
    }
    const int error = errno;
    if (error == EEXIST) {
        // Another program put a file there after the move: it stays; the
        // file moved aside was the one this commit was to replace.
        ::unlink(aside.c_str());
        return changed();
    }
    if (IsUnsupported(error)) {
        // Neither no-replace nor link: a plain rename, which a rename-over
        // in the moment since the move would lose.
        if (::rename(m_path.c_str(), m_target.c_str()) == 0) {
            ::unlink(aside.c_str());
            return true;
        }
    }
    const int failure = errno;
    ::rename(aside.c_str(), m_target.c_str());
    errno = failure;
    return false;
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

bool CReplacementFile::Release(fs::path& file, fs::path& target) {
    if (m_fd >= 0) {
        const bool closed = ::close(m_fd) == 0;
        m_fd = -1;
        if (!closed) {
            const int error = errno;
            Abandon();
            errno = error;
            return false;
        }
    }
    if (m_path.empty()) {
        errno = EBADF;
        return false;
    }
    file = m_path;
    target = m_target;
    m_path.clear();
    return true;
}

namespace {

bool SyncFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    return fd >= 0 && CloseKeepingError(fd, ::fsync(fd) == 0);
}

} // namespace

CReplacementFiles::~CReplacementFiles() {
    Abandon();
}

bool CReplacementFiles::Add(const fs::path& target, const void* bytes, std::size_t size,
                            mode_t newFileMode) {
    CReplacementFile out;
    Pending p;
    if (!out.Open(target, newFileMode) || !out.Write(bytes, size) || !out.Release(p.file, p.target))
        return false;
    m_pending.push_back(std::move(p));
    return true;
}

bool CReplacementFiles::Commit() {
    m_placed.clear();
    const auto fail = [this] {
        const int error = errno;
        RemovePending();
        errno = error;
        return false;
    };
    for (const Pending& p : m_pending)
        if (!SyncFile(p.file))
            return fail();
    std::vector<fs::path> folders;
    for (const Pending& p : m_pending) {
        if (::rename(p.file.c_str(), p.target.c_str()) != 0) {
            m_pending.erase(m_pending.begin(),
                            m_pending.begin() + static_cast<std::ptrdiff_t>(m_placed.size()));
            return fail();
        }
        m_placed.push_back(p.target);
        const fs::path folder = FolderOf(p.target);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    m_pending.clear();
    for (const fs::path& folder : folders)
        if (!SyncFolder(folder))
            return false;
    return true;
}

void CReplacementFiles::RemovePending() {
    for (const Pending& p : m_pending)
        ::unlink(p.file.c_str());
    m_pending.clear();
}

void CReplacementFiles::Abandon() {
    RemovePending();
    m_placed.clear();
}

namespace {

// The six characters mkstemp and its kin put in place of "XXXXXX".
bool IsUniquePart(std::string_view part) {
    return part.size() == 6 && std::all_of(part.begin(), part.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) != 0;
           });
}

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() &&
           ::strncasecmp(text.data() + text.size() - tail.size(), tail.data(), tail.size()) == 0;
}

// How many ".XXXXXX" parts `name` carries after
// ".<stem><extension>~DuvorudIzav" (1 for a replacement file, 2 for what a
// library made of one); 0 for any other name.
int ReplacementDepth(std::string_view name, std::string_view extension) {
    if (name.size() < 2 || name.front() != '.')
        return 0;
    name.remove_prefix(1);
    const std::string_view mark = kReplacementMark;
    for (int depth = 1; depth <= 2; ++depth) {
        if (name.size() < 7 || name[name.size() - 7] != '.' ||
            !IsUniquePart(name.substr(name.size() - 6)))
            return 0;
        name.remove_suffix(7);
        if (name.size() > mark.size() + extension.size() && name.ends_with(mark) &&
            EndsWithNoCase(name.substr(0, name.size() - mark.size()), extension))
            return depth;
    }
    return 0;
}

// The first bytes of the regular file `path`, up to `count`; nothing when
// it cannot be read.
std::optional<std::string> FirstBytes(const fs::path& path, std::size_t count) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, bytes.data() + got, count - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

// Whether a running replacement holds the regular file `path` (a writer's
// lock on it); false for a file that is gone.
bool IsHeld(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace

std::size_t RemoveStaleReplacementFiles(const fs::path& target,
                                        const std::function<bool(std::string_view)>& madeHere,
                                        std::chrono::seconds minAge) {
    const fs::path file = FinalTarget(target);
    const std::string extension = file.extension().string();
    if (file.empty() || extension.size() < 2)
        return 0;
    const fs::path folder = FolderOf(file);
    const auto now = fs::file_time_type::clock::now();
    std::size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const int depth = ReplacementDepth(name, extension);
        std::error_code statError;
        if (depth == 0 || !fs::is_regular_file(it->symlink_status(statError)) || statError)
            continue;
        const auto written = fs::last_write_time(it->path(), statError);
        if (statError || now - written < minAge)
            continue;
        // The replacement file a library's file belongs to holds the lock.
        const fs::path holder = depth == 1 ? it->path() : folder / name.substr(0, name.size() - 7);
        if (IsHeld(holder))
            continue;
        const std::optional<std::string> head = FirstBytes(it->path(), 64);
        if (!head || !madeHere(*head))
            continue;
        if (::unlink(it->path().c_str()) == 0)
            ++removed;
    }
    return removed;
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
    ok = ok && ReadEach(in, std::size_t{1} << 20, [&out](const char* data, std::size_t size) {
             return out.Write(data, size);
         });
    ok = CloseKeepingError(in, ok);
    return ok && out.Commit();
}

} // namespace izav
