// Writing whole files safely: every byte or a clear failure, and a target
// that is either the old file or the complete new one.
//
// Every file that replaces another is built beside its target and renamed
// over it, with one durability rule: the new file's data and the folder's
// entry are synced to the disk before success is reported, and the new file
// keeps the permissions of the file it replaces (a first file gets the
// writer's mode under the umask).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "platform/content_digest.h"

namespace izav {

// What tells one state of a file from another: a file put in its place (a
// new device or inode), or one written in place (its size or its
// modification time, to the nanosecond). The status-change time, which no
// program can set, catches what the others miss: a rewrite of the same size
// that puts the old modification time back (cp -p, rsync -t, unzip), or a
// file made anew that got the freed inode number back.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `path` leads to (links followed); nothing when no
// file is there.
std::optional<FileIdentity> ReadFileIdentity(const std::filesystem::path& path);

// What the file `path` leads to is now and what it holds, read through one
// descriptor (links followed; nothing when no file is there). The digest is
// missing for what is no regular file, one that cannot be read, and one that
// changed while it was read.
struct FileState {
    FileIdentity identity;
    std::optional<ContentDigest> digest;
    std::uint64_t links = 0;
    bool regular = false;
    bool folder = false;
};
std::optional<FileState> ReadFileState(const std::filesystem::path& path);

// The file a save through `path` replaces: the end of its chain of symbolic
// links (`path` itself when it is none). A link into nothing names the file
// to be made; a chain that does not end gives an empty path.
std::filesystem::path ReplacedFile(const std::filesystem::path& path);

// Writes all `size` bytes to `fd`, retrying when a signal interrupts the
// write. On failure returns false with errno set (ENOSPC when the file
// accepted nothing).
bool WriteAll(int fd, const void* data, std::size_t size);

// Makes a write past the file-size limit (RLIMIT_FSIZE) fail with EFBIG,
// like a full disk, instead of ending the process with SIGXFSZ. Called once
// at the program's start, before any file is written.
void IgnoreFileSizeSignal();

// The process's umask, read without changing it.
mode_t CurrentUmask();

// A file under construction beside its target. Write through Fd() or Write(),
// or hand Path() to a library that writes by name (it may even replace the
// file at that path); Commit() then puts it in the target's place. Until
// committed, the target is untouched and the destructor removes the file.
class CReplacementFile {
public:
    CReplacementFile() = default;
    ~CReplacementFile();
    CReplacementFile(const CReplacementFile&) = delete; // owns a file on the disk
    CReplacementFile& operator=(const CReplacementFile&) = delete;

    // Creates the file in the target's folder, named
    // ".<target name>~DuvorudIzav.XXXXXX" (kReplacementMark: a name that
    // says who made it, so that a clean-up never takes a user's file for
    // one), or after `pattern` when given ("tmp-XXXXXX.zip": the six X, before an
    // optional suffix, are made unique). `newFileMode` applies only when no
    // target exists yet. A target that is a symbolic link stays one: the
    // file it leads to (through every link of the chain) is replaced, and
    // the new file is built beside that one. False with errno set on failure.
    bool Open(const std::filesystem::path& target, mode_t newFileMode = 0666,
              const std::string& pattern = {});

    int Fd() const { return m_fd; }
    const std::filesystem::path& Path() const { return m_path; }

    // Appends to the file through Fd(); false with errno set.
    bool Write(const void* data, std::size_t size);

    // Makes Commit put the file in place only while the target is still the
    // file `identity` describes (none: while there is no file there), checked
    // at the moment of the rename itself. See Commit.
    void RequireTarget(const std::optional<FileIdentity>& identity);

    // Syncs what is at Path() with the target's mode, renames it over the
    // target and syncs the folder. On failure returns false with errno set,
    // the file is removed and the target is untouched (only a failing sync of
    // the folder after the rename leaves the new file in place, unconfirmed).
    //
    // After RequireTarget, a target that is not the required one fails the
    // commit with errno ESTALE (TargetChanged() tells it), the target left as
    // it is. The check holds against every writer, up to the rename: the
    // target is locked (flock, which every commit takes, so two commits onto
    // one file run one after the other and the second sees the first's
    // file), its identity compared, and the new file swapped in
    // (RENAME_EXCHANGE); the file that came out must be the one compared,
    // unchanged, or the two are swapped back. Where the file system cannot
    // swap two names, the target is moved aside to a name of this commit's
    // own, checked there, and the new file put in only where no other file
    // took the name meanwhile (RENAME_NOREPLACE, or link); a moved file that
    // is not the one compared goes back. Without a file there, the new one
    // is put in place only if none appeared (RENAME_NOREPLACE).
    //
    // A lock that another program keeps for longer than a commit takes
    // (kTargetLockWait) fails the commit with errno EWOULDBLOCK
    // (TargetLocked() tells it), the target left as it is: going on without
    // the lock could replace what that program is just putting there.
    bool Commit();
    bool TargetChanged() const { return m_targetChanged; }
    bool TargetLocked() const { return m_targetLocked; }

    // Removes the file now; the target stays as it is.
    void Abandon();

    // Closes the file unsynced and hands it over: what was Path() is the
    // caller's to put in place or remove. False with errno set (a late write
    // error), the file then removed.
    bool Release(std::filesystem::path& file, std::filesystem::path& target);

private:
    bool CheckedRename();
    // CheckedRename's way where the file system cannot swap two names.
    bool MovedAsideRename(const std::function<bool(const std::filesystem::path&)>& isCompared);

    std::filesystem::path m_target;
    std::filesystem::path m_path;
    mode_t m_mode = 0;
    int m_fd = -1;
    bool m_checkTarget = false;
    std::optional<FileIdentity> m_required;
    bool m_targetChanged = false;
    bool m_targetLocked = false;
};

// How long a commit waits for its target's lock. Another commit holds it
// for its rename and the sync of the folder; a lock held longer is another
// program's.
inline constexpr std::chrono::milliseconds kTargetLockWait{3000};

// What the file system is taken to offer a commit, and how long it waits for
// a lock: all of it, and kTargetLockWait, unless a test makes it offer less
// (the file systems without RENAME_EXCHANGE, without flock) or wait less.
struct CommitSupport {
    bool exchange = true;  // renameat2 RENAME_EXCHANGE
    bool noReplace = true; // renameat2 RENAME_NOREPLACE
    bool link = true;      // link(2)
    bool locks = true;     // flock(2)
    std::chrono::milliseconds lockWait = kTargetLockWait;
};
void SetCommitSupportForTesting(const CommitSupport& support);

// Many new files put in place together, with the durability of
// CReplacementFile for all of them at a cost per group, not per file: Add
// writes each beside its target, unsynced and closed (a group may hold more
// files than a process may keep open); Commit syncs them all, then renames
// each over its target, then syncs each folder once.
//
// Why that order is safe: a target is only ever renamed onto once its new
// bytes are on the disk, so a crash leaves each target either as it was or
// complete, never half-written. When Commit reports success every new file
// and its name are durable, so whatever records the files after it (a
// database commit) never names one that a crash could take back. A crash
// before that leaves at most unsynced temporaries named as CReplacementFile
// names them, which no one reads.
class CReplacementFiles {
public:
    CReplacementFiles() = default;
    ~CReplacementFiles();
    CReplacementFiles(const CReplacementFiles&) = delete; // owns files on the disk
    CReplacementFiles& operator=(const CReplacementFiles&) = delete;

    // Writes `bytes` to a new file beside `target` (named, and with the
    // mode, as CReplacementFile::Open gives). False with errno set, nothing
    // of it left.
    bool Add(const std::filesystem::path& target, const void* bytes, std::size_t size,
             mode_t newFileMode = 0666);

    // Puts every file added in place. On failure returns false with errno
    // set and removes the files not yet renamed; Placed() then tells which
    // targets were already replaced (unsynced for a failing folder sync).
    bool Commit();
    const std::vector<std::filesystem::path>& Placed() const { return m_placed; }
    bool Empty() const { return m_pending.empty(); }

    // Removes every file not yet committed (the targets stay as they are)
    // and forgets Placed(): the group starts anew.
    void Abandon();

private:
    void RemovePending();

    struct Pending {
        std::filesystem::path file;
        std::filesystem::path target;
    };
    std::vector<Pending> m_pending;
    std::vector<std::filesystem::path> m_placed;
};

// What the name of every replacement file carries after its target's name.
inline constexpr const char* kReplacementMark = "~DuvorudIzav";

// Removes what replacements that never ended (a killed save) left beside
// the file `target` leads to: the files ".<name>~DuvorudIzav.XXXXXX" of
// every name there with the target's extension (any case), and
// ".<name>~DuvorudIzav.XXXXXX.XXXXXX", which a library writing by name makes
// of one, where `madeHere` confirms from the file's first bytes (up to 64)
// that it is what the writer makes. Spared are every other name, what is no
// regular file, a file its writer holds locked (flock, on a descriptor of
// its own; a library's file counts as held with the one it was made of), one
// written in the last `minAge` (one may be just being renamed) and one whose
// bytes `madeHere` does not know. Returns how many files were removed.
std::size_t RemoveStaleReplacementFiles(const std::filesystem::path& target,
                                        const std::function<bool(std::string_view)>& madeHere,
                                        std::chrono::seconds minAge = std::chrono::minutes(2));

// Writes `bytes` through a CReplacementFile: the whole new `file`, or false
// with errno set and `file` untouched.
bool ReplaceFileAtomically(const std::filesystem::path& file, const void* bytes, std::size_t size,
                           mode_t newFileMode = 0666);

// Writes a file of a working folder that is packed or sent right after: in
// place and not synced (what is made of it is). A failed write removes the
// file. False with errno set.
bool WriteScratchFile(const std::filesystem::path& file, const void* bytes, std::size_t size);

// Copies the regular file `source` to `target` through a CReplacementFile;
// false with errno set and `target` untouched.
bool CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target,
                        mode_t newFileMode = 0666);

} // namespace izav
