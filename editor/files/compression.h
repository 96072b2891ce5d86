// The one place where the editor touches ZIP archives: packing a working
// folder (or entries made in memory) into an archive with a global comment,
// unpacking an archive into a folder or reading its entries in place, and
// reading an archive's global comment. Configuration files (VIZ), gallery
// exports and the archives made from imported files are all such archives.
//
// Each call opens and closes its own archive; the object keeps nothing
// between calls but its extraction limits and what a replaced target must
// still be (RequireTarget). Errors follow the file/archive
// split of the callers: a file that cannot be opened, read or written raises
// CFileException, a damaged or unsafe archive raises CArchiveException or
// gives false, as each operation says.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_write.h"

class CArchiveException;

namespace izav {

// The separator written inside entry names ("Bitmaps\Bitmap_id1.bmp"): the
// form the remote and the older tools were made for, which read these
// archives too. Our readers accept both '/' and '\'.
inline constexpr char kZipEntrySeparator = '\\';

// Caps that keep a hostile archive from filling the disk.
struct ExtractLimits {
    std::uint64_t maxEntries = 20'000;
    std::uint64_t maxEntrySize = std::uint64_t{256} << 20; // uncompressed bytes
    std::uint64_t maxTotalSize = std::uint64_t{1} << 30;   // uncompressed bytes
};

// The relative path under which an entry name may be extracted: separators
// '/' or '\', "." parts dropped, a trailing separator kept as '/' (a folder
// entry). Empty when the name is unsafe: empty, absolute, a drive prefix,
// a ".." part, an empty inner part, a control character, a ':' or a part
// longer than 255 bytes.
std::string SafeEntryPath(std::string_view entryName);

// What one entry that CCompression::Pack writes holds: its bytes, which the
// packing deflates, or the raw deflate stream of them made beforehand at the
// packing's level (CDeflater), with their size and CRC.
struct PackedEntryBytes {
    std::vector<std::uint8_t> data;
    bool deflated = false;
    std::uint64_t size = 0; // of the bytes before deflating, when `deflated`
    std::uint32_t crc = 0;  // of the bytes before deflating, when `deflated`
};

// One entry for CCompression::Pack: its name in the archive and what makes
// its bytes. False from `make` when the entry cannot be made.
struct PackedEntry {
    std::string name;
    std::function<bool(PackedEntryBytes&)> make;
};

// Deflates bytes as they come into memory, exactly as the packing would
// deflate them, so that a large entry made piece by piece is never held whole.
class CDeflater {
public:
    CDeflater();
    ~CDeflater();
    CDeflater(const CDeflater&) = delete;
    CDeflater& operator=(const CDeflater&) = delete;

    // Raises std::bad_alloc when memory runs out.
    void Add(const void* data, std::size_t size);
    // The entry's bytes: the deflate stream, the size and CRC of what was
    // added. The deflater starts afresh.
    PackedEntryBytes Finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

class CArchiveReader;

class CCompression {
public:
    CCompression() = default;
    explicit CCompression(const ExtractLimits& limits) : m_limits(limits) {}
    CCompression(const CCompression&) = delete;
    CCompression& operator=(const CCompression&) = delete;

    // Packs the regular files of `folder` and of its first-level subfolders
    // (deeper files are not packed) into `archive` with deflate level 3 and
    // `comment` as the global comment. Names are relative to the folder
    // ("ConfigEdit.xml", "Bitmaps\\Bitmap_id1.bmp"), sorted by name within
    // each level. The archive itself is left out when it lies in the folder.
    // An empty folder gives an archive holding only the comment.
    //
    // The archive is written to a temporary file beside `archive` and renamed
    // over it only when complete, so a failed call leaves an existing file
    // untouched. A target that is a symbolic link stays one: the file it
    // leads to is replaced. The temporary files a killed call left beside
    // it are removed first (RemoveKilledSaveFiles). Raises
    // CFileException for file errors (missing folder,
    // unreadable file, unwritable target) and CArchiveException for archive
    // errors; false when the written archive could not be flushed to disk.
    bool Compress(std::filesystem::path folder, std::filesystem::path archive, std::string comment);

    // Writes `entries`, in their order, into `archive` as Compress writes a
    // folder's files: deflate level 3, `comment`, a temporary file beside
    // the target renamed over it when complete, the temporaries of a killed
    // call removed first, the same errors. Each entry's bytes are made when
    // the writing reaches it and freed once written, so one entry is held at
    // a time. False, with the target untouched, when an entry cannot be made
    // or when the archive would be refused by Extract under this object's
    // limits: `whyNotExtractable` then says why, in the words of
    // WhyNotExtractable (the rest of the entries are made to tell it).
    bool Pack(const std::vector<PackedEntry>& entries, std::filesystem::path archive,
              std::string comment, std::string* whyNotExtractable = nullptr);

    // Why the archive Compress would make of `folder` (leaving `archive`
    // out) would be refused by Extract under this object's limits: too many
    // files, a file or all of them too large. Empty when it would be taken.
    // Raises CFileException when the folder cannot be listed.
    std::string WhyNotExtractable(const std::filesystem::path& folder,
                                  const std::filesystem::path& archive) const;

    // Extracts every entry into `folder` (created when missing) under its
    // stored relative path. Before anything is written, every entry is checked:
    // an unsafe name (see SafeEntryPath), a symbolic link, pipe or device
    // file, an encrypted entry without password, or an archive over the
    // limits makes the call return false with nothing extracted. A damaged
    // entry met while extracting returns false without a message; the entries
    // before it stay on disk. A file error while writing is shown in the
    // standard file-error box and gives false. Nothing is ever written
    // outside `folder`. Raises CFileException when the archive cannot be
    // opened at all (missing, unreadable, not a regular file).
    bool Extract(const std::filesystem::path& archive, const std::filesystem::path& folder,
                 const std::string& password = std::string());

    // The archive's global comment, byte for byte; empty when the file is not
    // a ZIP archive or has no comment. Raises CFileException when the file
    // cannot be opened (missing, unreadable, not a regular file).
    std::string GetGlobalComment(const std::filesystem::path& archive);

    // Makes Compress and Pack replace their target only while it is still
    // the file `identity` describes (none: while there is no file there),
    // checked at the rename itself (CReplacementFile::RequireTarget). A
    // target found changed is left as it is: the call returns false, and
    // TargetChanged() tells why.
    void RequireTarget(const std::optional<FileIdentity>& identity);
    bool TargetChanged() const { return m_targetChanged; }
    // The same for a target another program kept locked
    // (CReplacementFile::TargetLocked).
    bool TargetLocked() const { return m_targetLocked; }

private:
    // Puts the archive that `write` writes into the temporary file in place
    // of `archive`, as Compress and Pack do; false when `write` says so or
    // the target was found changed.
    bool Replace(const std::filesystem::path& archive,
                 const std::function<bool(CReplacementFile&)>& write);

    ExtractLimits m_limits;
    bool m_requireTarget = false;
    std::optional<FileIdentity> m_required;
    bool m_targetChanged = false;
    bool m_targetLocked = false;
};

// An archive read in place: the checks Extract makes before it writes
// anything are made once, and then each entry is found by its path and read
// into memory or piece by piece, with the limits and the damage checks of an
// extraction; nothing is written anywhere. Entries are read on one thread at
// a time.
class CArchiveReader {
public:
    explicit CArchiveReader(const ExtractLimits& limits = {});
    ~CArchiveReader();
    CArchiveReader(const CArchiveReader&) = delete;
    CArchiveReader& operator=(const CArchiveReader&) = delete;

    // Opens `archive` and checks its entries as Extract does; false (traced,
    // the load failure noted) when it must not be read. Raises CFileException
    // when the file cannot be opened at all, and, naming the path below
    // `folder`, when the archive could not be extracted into an empty folder
    // because an entry would have to be both a file and a folder.
    bool Open(const std::filesystem::path& archive, const std::filesystem::path& folder);

    // The entry at `relativePath` (parts separated by '/', none empty, "."
    // or ".."), each part found as stored or else as the first in the
    // archive that matches it without regard to case (archives made on
    // Windows may say "BITMAPS" or "configedit.xml"); of two entries with one
    // path the later counts, as it would overwrite the earlier. -1 when there
    // is none or it names a folder; `isFolder` then tells which.
    int Find(std::string_view relativePath, bool* isFolder = nullptr) const;
    // The entry's path as extracted ("Bitmaps/Bitmap_id1.bmp") and the size
    // its directory declares.
    const std::string& PathOf(int entry) const;
    std::uint64_t SizeOf(int entry) const;
    // The archive's path.
    const std::string& Name() const { return m_name; }

    // One entry read piece by piece.
    class Stream {
    public:
        ~Stream();
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;
        // Up to `size` bytes into `data`; 0 once the entry is read whole and
        // found sound. Raises CArchiveException when the entry is damaged,
        // larger or shorter than it declares, or over the limits, and
        // CFileException when the archive cannot be read.
        std::size_t Read(void* data, std::size_t size);

    private:
        friend class CArchiveReader;
        struct Inflater;
        explicit Stream(std::unique_ptr<Inflater> inflater);
        std::unique_ptr<Inflater> m_inflater;
    };
    // Reading `entry` from its start; raises as Stream::Read.
    std::unique_ptr<Stream> OpenEntry(int entry);
    // The whole entry; raises as Stream::Read.
    std::vector<std::uint8_t> ReadEntry(int entry);
    // Reads to their end the entries not yet read whole (and those an entry
    // of the same path overwrites), so that a damaged or oversized one fails
    // as it would have failed the extraction; raises as Stream::Read.
    void ReadTheRest();

private:
    struct Node {
        std::string name;
        bool folder = false;
        int entry = -1; // a file's entry
        std::unordered_map<std::string, int> children, foldedChildren;
    };
    int Child(int node, std::string_view name) const;
    void Place(int entry, const std::filesystem::path& folder);

    ExtractLimits m_limits;
    std::string m_name;
    struct Archive;
    std::unique_ptr<Archive> m_archive;
    std::vector<Node> m_nodes; // [0] is the archive's top
};

// How a reading that met a damaged archive ends: the trace (`who` first)
// and the noted load failure. False.
bool ArchiveDamaged(const CArchiveException& e, const std::string& archiveName, const char* who);

// Whether `head`, the first bytes of a file, begins as the temporary
// files of an archive's save do: empty, or a ZIP archive.
bool IsArchiveStart(std::string_view head);

// Removes what killed saves left beside `file` (RemoveStaleReplacementFiles:
// this program's temporaries only, known by their name and by their first
// bytes (IsArchiveStart), none locked or written in the last two minutes)
// and traces how many went. Every save runs it before it writes, and
// every opening of a configuration file, so that a folder the user only
// opens from is cleared too. Returns how many files were removed.
std::size_t RemoveKilledSaveFiles(const std::filesystem::path& file);

} // namespace izav
