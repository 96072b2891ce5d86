// The one place where the editor touches ZIP archives: packing a working
// folder into an archive with a global comment, unpacking an archive into a
// folder, and reading an archive's global comment. Configuration files (VIZ),
// gallery exports and the archives made from imported files are all such
// archives.
//
// Each call opens and closes its own archive; the object keeps nothing
// between calls but its extraction limits. Errors follow the file/archive
// split of the callers: a file that cannot be opened, read or written raises
// CFileException, a damaged or unsafe archive raises CArchiveException or
// gives false, as each operation says.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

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
    // it are removed first (RemoveStaleReplacementFiles). Raises
    // CFileException for file errors (missing folder,
    // unreadable file, unwritable target) and CArchiveException for archive
    // errors; false when the written archive could not be flushed to disk.
    bool Compress(std::filesystem::path folder, std::filesystem::path archive, std::string comment);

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

private:
    ExtractLimits m_limits;
};

} // namespace izav
