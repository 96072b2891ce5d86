/*
 * Packs folders or in-memory entries into ZIP archives and reads archives back, into a folder or
 * in place. Writing goes through Replace, which fills a temporary file and then commits it over
 * the target. Reading first has PlanExtraction check names, kinds and declared sizes, and only
 * then inflates through EntryInflater, which holds the real bytes to that plan. CDeflater makes
 * raw deflate streams on a worker thread, in the form Pack can hand to libzip as ready data.
 * Extract turns damage into false with a load note, while CArchiveReader's reads raise it.
 */
#include "editor/files/compression.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>
#include <zip.h>
#include <zlib.h>

#include "editor/files/file_error.h"
#include "editor/model/trace_log.h"
#include "platform/exceptions.h"
#include "platform/file_write.h"

namespace fs = std::filesystem;

namespace izav {
namespace {

// Used both for libzip's own compression and by CDeflater; the two must agree, or the same data
// would pack differently depending on the way it took.
constexpr int kDeflateLevel = 3;
// Entries are unpacked in pieces this large; fewer, larger pieces make the
// inflating and the writing of a large ConfigEdit.xml a quarter faster.
constexpr size_t kBufferSize = size_t{1} << 20;

// Discarding drops the archive without writing it, which is what an exception halfway through
// needs. After a successful zip_close the pointer has to be released instead.
struct ZipDiscard {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscard>;

// The deleter ignores zip_fclose's result, so it serves reads given up midway;
// EntryInflater::Finish closes by hand to see the code.
struct ZipFileClose {
    void operator()(zip_file_t* zf) const { zip_fclose(zf); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileClose>;

// Owns one descriptor, with -1 for none. Reset closes the old descriptor only after its argument
// has been evaluated, so a new one may be opened relative to the old.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : m_fd(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int Get() const { return m_fd; }
    int Release() { return std::exchange(m_fd, -1); }
    void Reset(int fd = -1) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// libzip's codes that stand for a failing file or system call; every other
// code means the archive itself is damaged, unsupported or refused.
bool IsFileErrorCode(int zipCode) {
    switch (zipCode) {
    case ZIP_ER_RENAME:
    case ZIP_ER_CLOSE:
    case ZIP_ER_SEEK:
    case ZIP_ER_READ:
    case ZIP_ER_WRITE:
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_MEMORY:
    case ZIP_ER_REMOVE:
    case ZIP_ER_TELL:
        return true;
    default:
        return false;
    }
}

std::string ZipErrorText(int zipCode, int sysCode) {
    zip_error_t e;
    zip_error_init_with_code(&e, zipCode);
    if (sysCode)
        zip_error_set(&e, zipCode, sysCode);
    // Copied before zip_error_fini, which frees the string that zip_error_strerror returned.
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

// Throws the exception that matches a libzip error.
[[noreturn]] void ThrowZipError(const zip_error_t* err, const std::string& fileName) {
    const int code = zip_error_code_zip(err);
    // The second code is an errno only for ZIP_ET_SYS errors; for zlib errors it is a zlib code,
    // which would name a wrong cause if read as errno, so 0 is used.
    const int sys = zip_error_system_type(err) == ZIP_ET_SYS ? zip_error_code_system(err) : 0;
    if (IsFileErrorCode(code)) {
        CFileException e = MakeFileException(sys, fileName);
        // ZIP_ER_NOENT means a missing file even when no errno comes with it, so the cause is set
        // from the libzip code.
        throw CFileException(code == ZIP_ER_NOENT ? CFileException::fileNotFound : e.GetCause(),
                             fileName, fileName + ": " + ZipErrorText(code, sys));
    }
    throw CArchiveException(fileName, fileName + ": " + ZipErrorText(code, sys));
}

// Opens an existing archive for reading. Raises CFileException when the file
// cannot be opened or is not a regular file (a FIFO would block, a folder is
// no archive); nullptr when the file is no readable ZIP archive.
ZipPtr OpenForReading(const fs::path& archive) {
    // The checks below use this same descriptor, so the file that was examined is the one libzip
    // reads, even if the path is given to another file meanwhile.
    UniqueFd fd(::open(archive.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0)
        throw MakeFileException(errno, archive.string());
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        throw MakeFileException(errno, archive.string());
    if (!S_ISREG(st.st_mode))
        throw CFileException(CFileException::badPath, archive.string(),
                             archive.string() + ": not a regular file");
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    int code = 0;
    // On failure the descriptor stays with `fd`, whose destructor closes it. On success it must be
    // given up below, or it would be closed twice.
    zip_t* za = zip_fdopen(fd.Get(), ZIP_RDONLY, &code);
    if (!za) {
        if (IsFileErrorCode(code))
            throw CFileException(CFileException::generic, archive.string(),
                                 archive.string() + ": " + ZipErrorText(code, 0));
        IZAV_TRACE(TRACE_ERROR, "CCompression: " + archive.string() + ": " + ZipErrorText(code, 0));
        NoteLoadFailure("it is not a readable ZIP archive (" + ZipErrorText(code, 0) + ")");
        return nullptr;
    }
    fd.Release(); // the archive owns the descriptor now
    return ZipPtr(za);
}

// An exception's text without the "<file>: " it starts with.
std::string WithoutFileName(const std::string& text, const std::string& fileName) {
    const std::string prefix = fileName + ": ";
    return text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text;
}

// Keeps the archive out of its own sources when it lies in the folder being packed. Where
// equivalent() does not find one file, the absolute normalised paths are compared, so
// "/a/b/../Out.viz" and "/a/out.viz" count as the same.
bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec))
        return true;
    // The archive may not exist yet; an entry of the same name in another
    // case is taken as the archive too, as on the file system it was made for.
    const std::string sa = fs::absolute(a, ec).lexically_normal().string();
    const std::string sb = fs::absolute(b, ec).lexically_normal().string();
    return sa.size() == sb.size() && ::strcasecmp(sa.c_str(), sb.c_str()) == 0;
}

struct SourceFile {
    std::string entryName;
    fs::path path;
};

// The regular files of `dir` sorted by name and its subfolders sorted by name.
// Symbolic links, pipes and devices are not packed.
void ListFolder(const fs::path& dir, std::vector<fs::path>& files, std::vector<fs::path>* subdirs) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec)
        throw MakeFileException(ec.value(), dir.string());
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        const fs::file_status st = it->symlink_status(ec);
        if (ec)
            break;
        if (fs::is_regular_file(st))
            files.push_back(it->path());
        else if (subdirs && fs::is_directory(st))
            subdirs->push_back(it->path());
    }
    // A failed status and a failed increment both end the loop with `ec` set, so a listing cut
    // short raises instead of being packed as if it were whole.
    if (ec)
        throw MakeFileException(ec.value(), dir.string());
    // Directory order depends on the file system; sorting gives the archive a repeatable order of
    // entries.
    std::sort(files.begin(), files.end());
    if (subdirs)
        std::sort(subdirs->begin(), subdirs->end());
}

// Goes one folder deep: the folder's own files come first under their bare names, then each
// subfolder's files with the subfolder's name in front. The second listing asks for no subfolders,
// so anything deeper is left out, and an empty subfolder leaves no entry.
std::vector<SourceFile> CollectSources(const fs::path& folder, const fs::path& archive) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw MakeFileException(ec ? ec.value() : ENOENT, folder.string());
    std::vector<SourceFile> sources;
    std::vector<fs::path> files, subdirs;
    ListFolder(folder, files, &subdirs);
    for (const auto& f : files)
        if (!SameFile(f, archive))
            sources.push_back({f.filename().string(), f});
    for (const auto& sub : subdirs) {
        std::vector<fs::path> subFiles;
        ListFolder(sub, subFiles, nullptr);
        const std::string prefix = sub.filename().string() + kZipEntrySeparator;
        for (const auto& f : subFiles)
            if (!SameFile(f, archive))
                sources.push_back({prefix + f.filename().string(), f});
    }
    return sources;
}

// The qualified call reaches the outer izav::WriteAll; without the qualifier this function would
// call itself.
void WriteAll(int fd, const void* data, size_t size, const std::string& fileName) {
    if (!izav::WriteAll(fd, data, size))
        throw MakeFileException(errno, fileName);
}

// An archive without entries: only the end-of-central-directory record with
// the comment. libzip removes an archive that it would leave empty, so this
// one is written by hand.
void WriteEmptyArchive(CReplacementFile& out, const std::string& comment,
                       const std::string& fileName) {
    // The bytes not set stay zero, which gives no entries and an empty directory. Bytes 20 and 21
    // hold the comment's length, low byte first: 25 characters give 0x19 and 0x00. Two bytes can
    // tell no more than 0xFFFF, which is why Compress and Pack refuse a longer comment beforehand.
    unsigned char eocd[22] = {0x50, 0x4B, 0x05, 0x06};
    eocd[20] = static_cast<unsigned char>(comment.size() & 0xFF);
    eocd[21] = static_cast<unsigned char>(comment.size() >> 8);
    WriteAll(out.Fd(), eocd, sizeof eocd, fileName);
    WriteAll(out.Fd(), comment.data(), comment.size(), fileName);
}

// A new archive at `file` for libzip to write; raises as ThrowZipError.
ZipPtr CreateArchive(const fs::path& file, const std::string& fileName) {
    int code = 0;
    // Without ZIP_CREATE the file has to exist already, as the temporary file opened by Replace
    // does. Its contents are ignored, and the archive is written only in zip_close.
    ZipPtr za(zip_open(file.c_str(), ZIP_TRUNCATE, &code));
    if (!za) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        ThrowZipError(&e, fileName);
    }
    return za;
}

// The cast keeps just 16 bits of the length, so the caller must have checked the comment against
// 0xFFFF.
void SetComment(zip_t* za, const std::string& comment, const std::string& fileName) {
    if (zip_set_archive_comment(za, comment.data(), static_cast<zip_uint16_t>(comment.size())) != 0)
        ThrowZipError(zip_get_error(za), fileName);
}

// libzip reads the files' bytes in zip_close and not while they are added, so the sources must
// stay in place until then and their read errors come up there.
void WriteZipArchive(const fs::path& file, const std::vector<SourceFile>& sources,
                     const std::string& comment, const fs::path& folder,
                     const std::string& fileName) {
    ZipPtr za = CreateArchive(file, fileName);
    for (const auto& src : sources) {
        zip_source_t* s = zip_source_file(za.get(), src.path.c_str(), 0, -1);
        if (!s)
            ThrowZipError(zip_get_error(za.get()), src.path.string());
        const zip_int64_t index = zip_file_add(za.get(), src.entryName.c_str(), s, 0);
        // zip_file_add takes the source over only when it succeeds; after a failure it is still
        // ours to free.
        if (index < 0) {
            zip_source_free(s);
            ThrowZipError(zip_get_error(za.get()), fileName);
        }
        if (zip_set_file_compression(za.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                     kDeflateLevel) != 0)
            ThrowZipError(zip_get_error(za.get()), fileName);
    }
    SetComment(za.get(), comment, fileName);
    if (zip_close(za.get()) != 0) {
        // A source file that vanished or cannot be read is named by its folder.
        const int zc = zip_error_code_zip(zip_get_error(za.get()));
        const bool sourceSide = zc == ZIP_ER_OPEN || zc == ZIP_ER_READ || zc == ZIP_ER_NOENT;
        ThrowZipError(zip_get_error(za.get()), sourceSide ? folder.string() : fileName);
    }
    za.release(); // zip_close freed it
}

// Opens (creating when `create`) the folder `name` below `dirfd` without
// following a symbolic link.
int OpenSubdir(int dirfd, const std::string& name, const std::string& shownName) {
    // EEXIST is passed over whatever holds the name; the openat below then fails if that is a file
    // and not a folder.
    if (::mkdirat(dirfd, name.c_str(), 0777) != 0 && errno != EEXIST)
        throw MakeFileException(errno, shownName);
    const int fd = ::openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw MakeFileException(errno, shownName);
    return fd;
}

struct PlannedEntry {
    zip_uint64_t index;
    std::string relPath; // from SafeEntryPath; ends in '/' for a folder entry
    // False when the archive declares no size; `size` is then 0 and only the limits bound the
    // entry.
    bool sizeKnown;
    zip_uint64_t size;
};

// Inflates one entry piece by piece, holding it to what it declares and to
// the limits; `total` counts the bytes of all entries read so far.
class EntryInflater {
public:
    EntryInflater(zip_t* za, const PlannedEntry& entry, const ExtractLimits& limits,
                  std::uint64_t& total, const std::string& archiveName)
        : m_entry(entry), m_limits(limits), m_total(total), m_archiveName(archiveName),
          m_file(zip_fopen_index(za, entry.index, 0)) {
        if (!m_file)
            ThrowZipError(zip_get_error(za), archiveName);
    }

    // Up to `size` bytes into `data`; 0 once the entry is read whole and sound.
    size_t Read(void* data, size_t size) {
        // After Finish the file is closed, so further reads give 0 without touching it. A size of
        // 0 must not reach zip_fread, whose 0 would be taken for the end of the entry.
        if (!m_file || size == 0)
            return 0;
        const zip_int64_t n = zip_fread(m_file.get(), data, size);
        if (n < 0)
            ThrowZipError(zip_file_get_error(m_file.get()), m_archiveName);
        if (n == 0) {
            Finish();
            return 0;
        }
        m_read += static_cast<zip_uint64_t>(n);
        m_total += static_cast<zip_uint64_t>(n);
        // Tested on the bytes really inflated, since a declared size may be false. The piece that
        // goes over is not handed to the caller: an entry declared as 10 bytes that yields 12
        // raises before those bytes are written anywhere.
        if ((m_entry.sizeKnown && m_read > m_entry.size) || m_read > m_limits.maxEntrySize ||
            m_total > m_limits.maxTotalSize)
            throw CArchiveException(m_archiveName, m_archiveName + ": entry " + m_entry.relPath +
                                                       " is larger than it declares or allowed");
        return static_cast<size_t>(n);
    }

    std::uint64_t BytesRead() const { return m_read; }

private:
    // Runs when zip_fread reports the end. An entry declared as 100 bytes that ends after 60
    // raises here, and so does an error that zip_fclose returns.
    void Finish() {
        if (m_entry.sizeKnown && m_read != m_entry.size)
            throw CArchiveException(m_archiveName, m_archiveName + ": entry " + m_entry.relPath +
                                                       " is shorter than it declares");
        const int closeCode = zip_fclose(m_file.release());
        if (closeCode != 0) {
            zip_error_t e;
            zip_error_init_with_code(&e, closeCode);
            ThrowZipError(&e, m_archiveName);
        }
    }

    // References, not copies: the plan, the limits, the running total and the archive's name must
    // outlive the inflater.
    const PlannedEntry& m_entry;
    const ExtractLimits& m_limits;
    std::uint64_t& m_total;
    const std::string& m_archiveName;
    ZipFilePtr m_file;
    zip_uint64_t m_read = 0;
};

// Streams one entry into its file below `root`.
void ExtractEntry(zip_t* za, const PlannedEntry& entry, int root, const fs::path& folder,
                  std::vector<char>& buffer, const ExtractLimits& limits,
                  std::uint64_t& totalWritten, const std::string& archiveName) {
    // "Bitmaps/a.bmp" gives two parts, of which one is a folder. "Bitmaps/" gives one part,
    // because the loop ends at the trailing slash, and that part is a folder too.
    std::vector<std::string> parts;
    for (size_t start = 0; start < entry.relPath.size();) {
        size_t end = entry.relPath.find('/', start);
        if (end == std::string::npos)
            end = entry.relPath.size();
        parts.push_back(entry.relPath.substr(start, end - start));
        start = end + 1;
    }
    const bool isFolder = entry.relPath.back() == '/';
    const size_t dirCount = isFolder ? parts.size() : parts.size() - 1;

    // The walk starts from a copy, so that closing descriptors on the way down leaves `root` open
    // for the next entry.
    UniqueFd dir(::dup(root));
    if (dir.Get() < 0)
        throw MakeFileException(errno, folder.string());
    fs::path shown = folder;
    for (size_t i = 0; i < dirCount; ++i) {
        shown /= parts[i];
        // Each step opens one name relative to the folder just reached, so O_NOFOLLOW holds for
        // each part of the path and not just for the last.
        dir.Reset(OpenSubdir(dir.Get(), parts[i], shown.string()));
    }
    if (isFolder)
        return;

    const std::string& leaf = parts.back();
    shown /= leaf;
    // O_TRUNC lets a later entry of the same path overwrite an earlier one, which
    // CArchiveReader::Place imitates in its tree.
    UniqueFd out(::openat(dir.Get(), leaf.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (out.Get() < 0)
        throw MakeFileException(errno, shown.string());
    // From here on a failure removes the half-written file.
    struct Remover {
        // Borrows the descriptor of `dir` and the name in `parts`, so it must be declared after
        // both: it is then destroyed first, while they are still usable.
        int dirfd;
        const std::string& name;
        bool keep = false;
        ~Remover() {
            if (!keep)
                ::unlinkat(dirfd, name.c_str(), 0);
        }
    } remover{dir.Get(), leaf};

    EntryInflater inflater(za, entry, limits, totalWritten, archiveName);
    while (const size_t n = inflater.Read(buffer.data(), buffer.size()))
        WriteAll(out.Get(), buffer.data(), n, shown.string());
    // close may be the first call to report a failed write, so the file is kept only after it
    // succeeds. Release comes first so that the destructor does not close the descriptor again.
    if (::close(out.Release()) != 0)
        throw MakeFileException(errno, shown.string());
    remover.keep = true;
}

// Checks every entry before anything is written. Returns false (with a trace)
// when the archive must not be extracted.
bool PlanExtraction(zip_t* za, bool havePassword, const ExtractLimits& limits,
                    const std::string& archiveName, std::vector<PlannedEntry>& plan) {
    const auto refuse = [&](const std::string& why) {
        IZAV_TRACE(TRACE_ERROR, "CCompression::Extract: " + archiveName + ": " + why);
        NoteLoadFailure("the archive was refused: " + why);
        return false;
    };
    const zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > limits.maxEntries)
        return refuse("too many entries (" + std::to_string(count) + ")");
    std::uint64_t total = 0;
    plan.reserve(static_cast<size_t>(count));
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        // The raw bytes are taken without conversion, so the name that SafeEntryPath checks is
        // made of the same bytes that the extraction uses.
        const char* rawName = zip_get_name(za, i, ZIP_FL_ENC_RAW);
        if (!rawName)
            return refuse("entry " + std::to_string(i) + " has no name");
        const std::string rel = SafeEntryPath(rawName);
        if (rel.empty())
            return refuse("unsafe entry name \"" + EscapeTraceText(rawName) + "\"");
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(za, i, 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            // Archives made on Unix keep the file mode in the upper 16 bits. A type of 0 says
            // nothing about the kind of file and is let through.
            const mode_t type = static_cast<mode_t>(attributes >> 16) & S_IFMT;
            if (type != 0 && type != S_IFREG && type != S_IFDIR)
                return refuse("entry " + rel + " is a link, pipe or device");
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, i, 0, &st) != 0)
            return refuse("entry " + rel + " cannot be read");
        // CArchiveReader::Open has no password to give and so refuses an encrypted entry here;
        // Extract lets it pass when it was handed one.
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE &&
            !havePassword)
            return refuse("entry " + rel + " is encrypted");
        const bool sizeKnown = (st.valid & ZIP_STAT_SIZE) != 0;
        if (sizeKnown) {
            if (st.size > limits.maxEntrySize)
                return refuse("entry " + rel + " is too large");
            // The sum is tested at each entry, and each size has already passed its own limit, so
            // `total` goes at most one such size beyond maxTotalSize.
            total += st.size;
            if (total > limits.maxTotalSize)
                return refuse("entries are too large in total");
        }
        // No entry is skipped, so a place in the plan equals the entry's index in the ZIP file.
        // CArchiveReader relies on this and uses the place as its entry number.
        plan.push_back({i, rel, sizeKnown, sizeKnown ? st.size : 0});
    }
    return true;
}

} // namespace

// Gives the name with '/' between its parts and without "." parts, or an empty string to refuse
// it. "a\b.bmp" becomes "a/b.bmp" and "./a/" becomes "a/", while "/a", "a/../b" and "C:x" are
// refused. A trailing slash survives because later code tells a folder entry by it.
std::string SafeEntryPath(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\')
        return {};
    std::string out;
    bool folder = false;
    size_t start = 0;
    for (;;) {
        const size_t end = name.find_first_of("/\\", start);
        const bool last = end == std::string_view::npos;
        const std::string_view part =
            name.substr(start, last ? std::string_view::npos : end - start);
        if (part.empty()) {
            if (!last)
                return {}; // "a//b"
            folder = true; // "a/" names a folder
            break;
        }
        // A Linux file name holds at most 255 bytes, so a longer part could not be created anyway.
        if (part == ".." || part.size() > 255)
            return {};
        for (const char c : part) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7F || c == ':')
                return {};
        }
        if (part != ".") {
            if (!out.empty())
                out += '/';
            out += part;
        }
        if (last)
            break;
        start = end + 1;
    }
    // A name made only of "." parts, such as "./", would stand for the target folder itself.
    if (out.empty())
        return {};
    if (folder)
        out += '/';
    return out;
}

bool CCompression::Compress(fs::path folder, fs::path archive, std::string comment) {
    IZAV_TRACE_FN("CCompression::Compress");
    const std::string archiveName = archive.string();
    if (comment.size() > 0xFFFF)
        throw CArchiveException(archiveName, archiveName + ": archive comment too long");
    // Listed before Replace makes its temporary file, which would otherwise be picked up as a
    // source when the archive lies in the packed folder.
    const std::vector<SourceFile> sources = CollectSources(folder, archive);
    // The callback returns true or raises, so a false from Compress means that the target was
    // locked or changed by another program.
    return Replace(archive, [&](CReplacementFile& temp) {
        if (sources.empty())
            WriteEmptyArchive(temp, comment, archiveName);
        else
            WriteZipArchive(temp.Path(), sources, comment, folder, archiveName);
        return true;
    });
}

// Judges by a file's first bytes whether RemoveStaleReplacementFiles may take it for an unfinished
// archive.
bool IsArchiveStart(std::string_view head) {
    // Empty is the file libzip has not yet put its archive in place of; a
    // local header starts what libzip writes, an end record the empty
    // archive written here.
    return head.empty() || head.starts_with(std::string_view("PK\x03\x04", 4)) ||
           head.starts_with(std::string_view("PK\x05\x06", 4));
}

std::size_t RemoveKilledSaveFiles(const fs::path& file) {
    const std::size_t stale = RemoveStaleReplacementFiles(file, IsArchiveStart);
    if (stale)
        IZAV_TRACE(TRACE_ERROR, "CCompression: removed " + std::to_string(stale) +
                                    " temporary files a killed save left beside " + file.string());
    return stale;
}

// Lets `write` fill a temporary file and then commits it over `archive`. False means that `write`
// gave up or that the target was locked or changed; the two flags tell which, and they describe
// the latest call only. Other file errors are raised.
bool CCompression::Replace(const fs::path& archive,
                           const std::function<bool(CReplacementFile&)>& write) {
    m_targetChanged = false;
    m_targetLocked = false;
    const std::string archiveName = archive.string();
    // What a killed save into this folder left behind goes first.
    RemoveKilledSaveFiles(archive);

    // libzip writes the archive by name, the empty one is written here; either
    // way the finished file replaces the target in one rename.
    CReplacementFile temp;
    if (!temp.Open(archive))
        throw MakeFileException(errno, archiveName);
    // Locked while it is written, so that another save's clean-up passes it by.
    const UniqueFd held(::open(temp.Path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    // The lock lasts until `held` closes on return, which is after the commit. Failing to get it
    // does not stop the save.
    if (held.Get() >= 0)
        ::flock(held.Get(), LOCK_EX | LOCK_NB);
    // The target has not been replaced yet, so giving up here leaves it as it was.
    if (!write(temp))
        return false;
    if (m_requireTarget)
        temp.RequireTarget(m_required);
    m_targetChanged = false;
    m_targetLocked = false;
    if (!temp.Commit()) {
        if (temp.TargetLocked()) {
            IZAV_TRACE(TRACE_ERROR, "CCompression: " + archiveName +
                                        " stayed locked by another program; it is left as it is");
            m_targetLocked = true;
            return false;
        }
        if (temp.TargetChanged()) {
            IZAV_TRACE(TRACE_ERROR, "CCompression: " + archiveName +
                                        " was changed by another program during the save; "
                                        "it is left as it is");
            m_targetChanged = true;
            return false;
        }
        throw MakeFileException(errno, archiveName);
    }
    return true;
}

// Holds for each later Replace of this object. The separate flag is needed because an empty
// identity is passed on as a requirement of its own, which differs from requiring nothing.
void CCompression::RequireTarget(const std::optional<FileIdentity>& identity) {
    m_requireTarget = true;
    m_required = identity;
}

namespace {

// Why an archive of the entries `sizes` (name and size, in the archive's
// order) would be refused under `limits`; empty when it would be taken.
std::string WhyRefused(const ExtractLimits& limits, std::size_t entries,
                       const std::vector<std::pair<std::string, std::uint64_t>>& sizes) {
    // Rounds up to whole megabytes, so a size one byte over a 64 MB limit reads as 65 MB and not
    // as the limit itself.
    auto mb = [](std::uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20); };
    // These tests mirror the ones in PlanExtraction. Change them together, or a save could write
    // an archive that the next opening refuses.
    if (entries > limits.maxEntries)
        return "it would hold " + std::to_string(entries) + " files, more than the " +
               std::to_string(limits.maxEntries) + " that can be opened again";
    std::uint64_t total = 0;
    for (const auto& [name, size] : sizes) {
        if (size > limits.maxEntrySize)
            return name + " would take " + mb(size) + " MB, more than the " +
                   mb(limits.maxEntrySize) + " MB that can be opened again";
        total += size;
    }
    if (total > limits.maxTotalSize)
        return "its files would take " + mb(total) + " MB, more than the " +
               mb(limits.maxTotalSize) + " MB that can be opened again";
    return {};
}

// Where the packing of entries stands, shared by their sources.
struct PackState {
    // One state serves a whole Pack call. It carries what cannot pass through libzip's C
    // callbacks: the exception, the reason for stopping, and the sizes that Pack needs afterwards
    // to describe an archive that is too large.
    PackState(const ExtractLimits& l, std::time_t t) : limits(l), now(t) {}
    const ExtractLimits& limits;
    std::time_t now;
    std::uint64_t total = 0;
    std::vector<std::uint64_t> sizes; // of the entries made so far
    bool stopped = false;             // an entry could not be made, or went over a limit
    bool overLimit = false;
    std::exception_ptr error;
};

// The source of one packed entry: its bytes are made when libzip first asks
// for the entry's size, which it does right before it writes the entry, and
// freed once written.
struct PackSource {
    const PackedEntry* entry = nullptr;
    PackState* state = nullptr;
    PackedEntryBytes bytes;
    // These two flags fix the order of a source's life: STAT makes the bytes, OPEN requires them,
    // CLOSE drops them.
    bool made = false;
    bool written = false;
    std::uint64_t size = 0;
    std::uint64_t compressedSize = 0;
    std::size_t at = 0;
    zip_error_t error{};

    PackSource() { zip_error_init(&error); }
    ~PackSource() { zip_error_fini(&error); }
    PackSource(const PackSource&) = delete;
    PackSource& operator=(const PackSource&) = delete;

    // libzip sees only ZIP_ER_INTERNAL; the real cause stays in PackState, where
    // WritePackedArchive looks first.
    zip_int64_t Fail() {
        zip_error_set(&error, ZIP_ER_INTERNAL, 0);
        return -1;
    }

    // False, with the packing stopped, when the entry cannot be made or
    // takes the archive over a limit.
    bool Make() {
        PackState& st = *state;
        if (st.stopped)
            return false;
        bool ok = false;
        // An exception must not travel through libzip's C frames, so it is kept here and rethrown
        // once zip_close has returned.
        try {
            ok = entry->make(bytes);
        } catch (...) {
            st.error = std::current_exception();
        }
        if (!ok) {
            st.stopped = true;
            return false;
        }
        made = true;
        // For deflated data `bytes.size` is the size before deflating, which is what the limits
        // are about; data.size() is then the compressed size.
        size = bytes.deflated ? bytes.size : bytes.data.size();
        compressedSize = bytes.data.size();
        // Recorded before the limit test, so the entry that goes over has its size in the list too
        // and Pack need not make it a second time.
        st.sizes.push_back(size);
        st.total += size;
        if (size > st.limits.maxEntrySize || st.total > st.limits.maxTotalSize) {
            st.stopped = st.overLimit = true;
            return false;
        }
        return true;
    }

    zip_int64_t Command(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
        case ZIP_SOURCE_STAT: {
            if (length < sizeof(zip_stat_t) || (!made && !Make()))
                return Fail();
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            // Taken from the field and not from `bytes`, so that a STAT after CLOSE, when the data
            // is gone, still gives the right answer.
            st->size = size;
            st->mtime = state->now;
            if (bytes.deflated) {
                // Already deflated as libzip would: it copies the stream as it is.
                st->valid |= ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
                st->comp_size = compressedSize;
                st->comp_method = ZIP_CM_DEFLATE;
                st->crc = bytes.crc;
            }
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_OPEN:
            // A second reading fails, because the bytes were freed by the first CLOSE and would
            // otherwise come out as an empty entry.
            if (!made || written)
                return Fail();
            at = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            // Falls to 0 once all bytes are handed out, which tells libzip that the data has
            // ended.
            const std::size_t n =
                std::min<std::size_t>(static_cast<std::size_t>(length), bytes.data.size() - at);
            std::memcpy(data, bytes.data.data() + at, n);
            at += n;
            return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE:
            written = true;
            // clear() would keep the allocation; swapping with an empty vector gives the memory
            // back before the next entry is made.
            std::vector<std::uint8_t>().swap(bytes.data);
            return 0;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error, data, length);
        // The PackSource belongs to the vector in WritePackedArchive, so libzip's release of the
        // source has nothing to free.
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // No seek is offered, so libzip has to read the data in one pass from the start, which
            // fits bytes that exist only once. The -1 ends the list.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            return Fail();
        }
    }

    static zip_int64_t Callback(void* self, void* data, zip_uint64_t length,
                                zip_source_cmd_t command) {
        return static_cast<PackSource*>(self)->Command(data, length, command);
    }
};

// Writes `entries` into the archive `file`; false when the packing stopped
// (see PackState).
bool WritePackedArchive(const fs::path& file, const std::vector<PackedEntry>& entries,
                        const std::string& comment, PackState& state, const std::string& fileName) {
    // The sources outlive the archive, which frees them when it goes.
    std::vector<PackSource> sources(entries.size());
    ZipPtr za = CreateArchive(file, fileName);
    // The attributes a file written into a folder and packed from there has.
    const zip_uint32_t attributes = static_cast<zip_uint32_t>(S_IFREG | (0666 & ~CurrentUmask()))
                                    << 16;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // libzip keeps a pointer to this element, so the vector got its full size at the start and
        // must not grow.
        sources[i].entry = &entries[i];
        sources[i].state = &state;
        zip_source_t* s = zip_source_function(za.get(), &PackSource::Callback, &sources[i]);
        if (!s)
            ThrowZipError(zip_get_error(za.get()), fileName);
        const zip_int64_t index = zip_file_add(za.get(), entries[i].name.c_str(), s, 0);
        if (index < 0) {
            zip_source_free(s);
            ThrowZipError(zip_get_error(za.get()), fileName);
        }
        const auto at = static_cast<zip_uint64_t>(index);
        // Deflate is also the method that STAT declares for ready streams, which is what lets
        // libzip copy them; plain bytes are deflated by libzip at this level. The attributes put
        // the file type where PlanExtraction reads it back.
        if (zip_set_file_compression(za.get(), at, ZIP_CM_DEFLATE, kDeflateLevel) != 0 ||
            zip_file_set_external_attributes(za.get(), at, 0, ZIP_OPSYS_UNIX, attributes) != 0)
            ThrowZipError(zip_get_error(za.get()), fileName);
    }
    SetComment(za.get(), comment, fileName);
    if (zip_close(za.get()) != 0) {
        // The exception goes before libzip's own error, which is then merely the one set by Fail.
        // Stopped without an exception means that `make` returned false or a limit was passed.
        if (state.error)
            std::rethrow_exception(state.error);
        if (state.stopped)
            return false;
        ThrowZipError(zip_get_error(za.get()), fileName);
    }
    za.release(); // zip_close freed it
    return true;
}

} // namespace

// False comes with a reason in `whyNotExtractable` when the archive would break a limit. It comes
// without one, and the string is left alone, when an entry could not be made or the target was
// locked or changed.
bool CCompression::Pack(const std::vector<PackedEntry>& entries, fs::path archive,
                        std::string comment, std::string* whyNotExtractable) {
    IZAV_TRACE_FN("CCompression::Pack");
    const std::string archiveName = archive.string();
    if (comment.size() > 0xFFFF)
        throw CArchiveException(archiveName, archiveName + ": archive comment too long");
    const auto refuse = [&](const std::string& why) {
        IZAV_TRACE(TRACE_ERROR, "CCompression::Pack: " + archiveName + ": " + why);
        if (whyNotExtractable)
            *whyNotExtractable = why;
        return false;
    };
    // The number of entries is known before any is made, so this refusal costs nothing and needs
    // no sizes.
    if (entries.size() > m_limits.maxEntries)
        return refuse(WhyRefused(m_limits, entries.size(), {}));

    PackState state(m_limits, std::time(nullptr));
    const bool written = Replace(archive, [&](CReplacementFile& temp) {
        if (!entries.empty())
            return WritePackedArchive(temp.Path(), entries, comment, state, archiveName);
        WriteEmptyArchive(temp, comment, archiveName);
        return true;
    });
    if (written || !state.overLimit)
        return written;
    // The rest are made only to tell how large the archive would be.
    std::vector<std::pair<std::string, std::uint64_t>> sizes;
    // The recorded sizes belong to the first entries, in order. If five entries were given and the
    // third went over, three sizes are known and only the last two entries are made here, each
    // freed again before the next.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::uint64_t size = 0;
        if (i < state.sizes.size()) {
            size = state.sizes[i];
        } else {
            PackedEntryBytes bytes;
            if (!entries[i].make(bytes))
                return false;
            size = bytes.deflated ? bytes.size : bytes.data.size();
        }
        sizes.emplace_back(entries[i].name, size);
    }
    return refuse(WhyRefused(m_limits, entries.size(), sizes));
}

// Judges the folder as Compress would pack it, without writing anything; an empty result means no
// limit is broken. With too many files the sizes are not gathered, since the count alone decides.
std::string CCompression::WhyNotExtractable(const fs::path& folder, const fs::path& archive) const {
    const std::vector<SourceFile> sources = CollectSources(folder, archive);
    std::vector<std::pair<std::string, std::uint64_t>> sizes;
    if (sources.size() <= m_limits.maxEntries) {
        for (const SourceFile& source : sources) {
            std::error_code ec;
            const std::uint64_t size = fs::file_size(source.path, ec);
            if (!ec) // packing names the file that cannot be read
                sizes.emplace_back(source.entryName, size);
        }
    }
    return WhyRefused(m_limits, sources.size(), sizes);
}

// ---- Deflating into memory ----------------------------------------------

struct CDeflater::State {
    // The stream, touched by the worker alone while it runs.
    z_stream stream{};
    // Its size is the room made so far; the filled part ends at stream.total_out until Finish cuts
    // the rest off.
    std::vector<std::uint8_t> out;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    bool open = false;

    // The pieces waiting for the worker, and those it is done with.
    static constexpr std::size_t kInFlight = 4;
    // Guards the queue, the spare pieces, `closing` and `error` while the worker runs. The stream,
    // `out`, `size` and `crc` have no lock: they belong to the thread that deflates and return to
    // the caller when the worker is joined.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<std::uint8_t>> waiting;
    std::vector<std::vector<std::uint8_t>> spare;
    bool closing = false;
    std::exception_ptr error;
    std::thread worker;

    void Start() {
        stream = z_stream{};
        // Raw deflate with libzip's own settings, so that the stream is the
        // one libzip would write.
        if (deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL,
                         Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::bad_alloc();
        // From here on a deflateEnd is owed, which Finish or the destructor pays.
        open = true;
        out.clear();
        size = 0;
        crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
        closing = false;
        error = nullptr;
        // The next pieces are made while this one is deflated; without a
        // thread to be had, each is deflated as it comes.
        try {
            worker = std::thread([this] { Work(); });
        } catch (const std::system_error&) {
        }
    }
    // With Z_NO_FLUSH this ends once the input is taken in, though zlib may still hold back
    // output. With Z_FINISH it ends only at Z_STREAM_END, when the last bytes are out.
    void Run(const void* data, std::size_t length, int flush) {
        stream.next_in = static_cast<Bytef*>(const_cast<void*>(data));
        stream.avail_in = static_cast<uInt>(length);
        for (;;) {
            // Keeps at least 64 KiB of room. An empty buffer becomes 256 KiB; with 200 KiB of that
            // filled, the larger of 384 and 456 KiB is taken.
            if (out.size() - stream.total_out < 64 * 1024)
                out.resize(std::max<std::size_t>(out.size() + out.size() / 2,
                                                 stream.total_out + 256 * 1024));
            // Set again in each round because resize may have moved the buffer. The room is capped
            // since avail_out is narrower than size_t.
            stream.next_out = out.data() + stream.total_out;
            stream.avail_out =
                static_cast<uInt>(std::min<std::size_t>(out.size() - stream.total_out, 1u << 30));
            const int result = deflate(&stream, flush);
            if (result == Z_STREAM_END)
                return;
            // Z_BUF_ERROR only says that no progress was possible in this round, so it is not
            // treated as a failure.
            if (result != Z_OK && result != Z_BUF_ERROR)
                throw std::bad_alloc();
            if (flush == Z_NO_FLUSH && stream.avail_in == 0)
                return;
        }
    }
    void Deflate(const std::uint8_t* bytes, std::size_t length) {
        // zlib takes at most 4 GiB at a time.
        while (length > 0) {
            const std::size_t piece = std::min<std::size_t>(length, 1u << 30);
            // A ZIP entry records the checksum and the size of the data before deflating, so both
            // are counted on the input.
            crc = static_cast<std::uint32_t>(crc32(crc, bytes, static_cast<uInt>(piece)));
            Run(bytes, piece, Z_NO_FLUSH);
            size += piece;
            bytes += piece;
            length -= piece;
        }
    }
    // Takes the pieces in the order they were added, which the stream depends on. `closing` ends
    // the loop only when the queue is empty, so what was added before Stop is still deflated.
    void Work() {
        for (;;) {
            std::vector<std::uint8_t> piece;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return !waiting.empty() || closing; });
                if (waiting.empty())
                    return;
                piece = std::move(waiting.front());
                waiting.pop_front();
            }
            try {
                Deflate(piece.data(), piece.size());
            } catch (...) {
                // The worker ends at its first error and drops what waits. The notification wakes
                // an Add that is blocked on a full queue, so that it finds the error instead of
                // waiting forever.
                std::lock_guard lock(mutex);
                error = std::current_exception();
                waiting.clear();
                changed.notify_all();
                return;
            }
            std::lock_guard lock(mutex);
            piece.clear();
            // An emptied piece keeps its memory, which Add reuses for the next one.
            spare.push_back(std::move(piece));
            changed.notify_all();
        }
    }
    // Lets the worker finish what waits and end; raises what it met.
    void Stop() {
        // After a join the thread is no longer joinable, so a second Stop, such as the
        // destructor's after Finish, has nothing to wait for.
        if (worker.joinable()) {
            {
                std::lock_guard lock(mutex);
                closing = true;
                changed.notify_all();
            }
            worker.join();
        }
        if (error)
            std::rethrow_exception(std::exchange(error, nullptr));
    }
};

CDeflater::CDeflater() : m_state(std::make_unique<State>()) {}

// The worker uses the stream, so it is ended before deflateEnd. What it met is dropped, because a
// destructor must not throw.
CDeflater::~CDeflater() {
    try {
        m_state->Stop();
    } catch (...) {
    }
    if (m_state->open)
        deflateEnd(&m_state->stream);
}

// The first call after construction or Finish starts a new stream. The bytes are copied for the
// worker, or deflated at once when there is none, so the caller may reuse its buffer on return.
void CDeflater::Add(const void* data, std::size_t size) {
    State& st = *m_state;
    if (!st.open)
        st.Start();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (!st.worker.joinable()) {
        st.Deflate(bytes, size);
        return;
    }
    std::unique_lock lock(st.mutex);
    // At most four pieces wait. A caller that is faster than the worker is held here, which bounds
    // the memory.
    st.changed.wait(lock, [&] { return st.waiting.size() < State::kInFlight || st.error; });
    // Stop locks the same mutex, so this lock has to go first. Stop then raises the stored error,
    // and nothing below runs.
    if (st.error) {
        lock.unlock();
        st.Stop();
    }
    std::vector<std::uint8_t> piece;
    if (!st.spare.empty()) {
        piece = std::move(st.spare.back());
        st.spare.pop_back();
    }
    // The copying is done without the lock so that the worker can go on. It only takes pieces out,
    // so the room found above is still there for a single caller.
    lock.unlock();
    piece.assign(bytes, bytes + size);
    lock.lock();
    st.waiting.push_back(std::move(piece));
    st.changed.notify_all();
}

// Ends the worker first, because the closing Z_FINISH runs on the caller's thread and uses the
// same stream. Without any Add it still starts a stream, so the result is a valid deflate stream
// of no bytes.
PackedEntryBytes CDeflater::Finish() {
    State& st = *m_state;
    if (!st.open)
        st.Start();
    st.Stop();
    st.spare.clear();
    st.Run(nullptr, 0, Z_FINISH);
    PackedEntryBytes bytes;
    st.out.resize(st.stream.total_out);
    bytes.data = std::move(st.out);
    bytes.deflated = true;
    bytes.size = st.size;
    bytes.crc = st.crc;
    deflateEnd(&st.stream);
    st.open = false;
    st.out = {};
    return bytes;
}

// The whole plan is checked before the first write, so a refused archive leaves nothing in the
// folder. Damage found while inflating removes just the file being written; entries finished
// earlier stay. An archive file that cannot be opened raises, while file errors during the writing
// are reported and give false.
bool CCompression::Extract(const fs::path& archive, const fs::path& folder,
                           const std::string& password) {
    IZAV_TRACE_FN("CCompression::Extract");
    const std::string archiveName = archive.string();
    ZipPtr za = OpenForReading(archive);
    if (!za)
        return false;
    if (!password.empty())
        zip_set_default_password(za.get(), password.c_str());

    std::vector<PlannedEntry> plan;
    if (!PlanExtraction(za.get(), !password.empty(), m_limits, archiveName, plan))
        return false;

    try {
        std::error_code ec;
        // The error is not looked at here: if there is no usable folder, the open below fails and
        // its errno is reported.
        fs::create_directories(folder, ec);
        UniqueFd root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (root.Get() < 0)
            throw MakeFileException(errno, folder.string());
        std::vector<char> buffer(kBufferSize);
        std::uint64_t total = 0;
        for (const auto& entry : plan)
            ExtractEntry(za.get(), entry, root.Get(), folder, buffer, m_limits, total, archiveName);
    } catch (const CArchiveException& e) {
        return ArchiveDamaged(e, archiveName, "CCompression::Extract: ");
    } catch (const CFileException& e) {
        IZAV_TRACE(TRACE_ERROR, std::string("CCompression::Extract: ") + e.what());
        ReportFileException(e);
        NoteLoadFailure(e);
        return false;
    }
    return true;
}

// Returns false in all cases, so that a catch block can return its result directly. The file name
// is taken off for the load note but kept in the trace.
bool ArchiveDamaged(const CArchiveException& e, const std::string& archiveName, const char* who) {
    IZAV_TRACE(TRACE_ERROR, std::string(who) + e.what());
    NoteLoadFailure("the archive is damaged (" + WithoutFileName(e.what(), archiveName) + ")");
    return false;
}

// ---- Reading an archive in place ------------------------------------------

struct CArchiveReader::Archive {
    ZipPtr zip;
    // The plan and the two vectors below run in parallel, indexed by entry number. An open
    // inflater refers into the plan and to `total`, so neither may move while a stream is alive.
    std::vector<PlannedEntry> plan;
    std::vector<std::uint64_t> counted; // bytes of each entry counted in `total`
    std::vector<bool> whole;            // each entry read to its end
    std::uint64_t total = 0;
};

struct CArchiveReader::Stream::Inflater {
    // Refers to the reader's Archive, so a stream must be gone before the reader is destroyed or
    // opens another file.
    Archive& archive;
    int entry;
    EntryInflater inflater;
};

namespace {

// Folds the ASCII letters only; other bytes stay as they are, whatever the locale.
std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// The '/'-separated parts of a relative path, empty ones left out.
std::vector<std::string_view> PathParts(std::string_view path) {
    std::vector<std::string_view> parts;
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

CArchiveReader::CArchiveReader(const ExtractLimits& limits) : m_limits(limits) {}

CArchiveReader::~CArchiveReader() = default;

// An unreadable or refused archive gives false and leaves the reader empty, so Find answers -1.
// `folder` is not touched: it only supplies the paths for the errors that Place raises.
bool CArchiveReader::Open(const fs::path& archive, const fs::path& folder) {
    IZAV_TRACE_FN("CArchiveReader::Open");
    m_name = archive.string();
    m_archive.reset();
    m_nodes.assign(1, Node{});
    m_nodes[0].folder = true;
    auto opened = std::make_unique<Archive>();
    opened->zip = OpenForReading(archive);
    if (!opened->zip)
        return false;
    if (!PlanExtraction(opened->zip.get(), false, m_limits, m_name, opened->plan))
        return false;
    opened->counted.assign(opened->plan.size(), 0);
    opened->whole.assign(opened->plan.size(), false);
    m_archive = std::move(opened);
    for (size_t i = 0; i < m_archive->plan.size(); ++i)
        Place(static_cast<int>(i), folder);
    return true;
}

// An exact name goes before one that differs in case. With "A.bmp" and "a.bmp" both present each
// finds itself, and "A.BMP" finds the one that came first in the archive.
int CArchiveReader::Child(int node, std::string_view name) const {
    const Node& n = m_nodes[static_cast<size_t>(node)];
    if (const auto it = n.children.find(std::string(name)); it != n.children.end())
        return it->second;
    if (const auto it = n.foldedChildren.find(Folded(name)); it != n.foldedChildren.end())
        return it->second;
    return -1;
}

void CArchiveReader::Place(int entry, const fs::path& folder) {
    // The tree the extraction into an empty folder would make, and the file
    // errors it would meet where a file and a folder take one name.
    const std::string& path = m_archive->plan[static_cast<size_t>(entry)].relPath;
    const bool isFolder = path.back() == '/';
    const std::vector<std::string_view> parts = PathParts(path);
    int node = 0;
    fs::path shown = folder;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string name(parts[i]);
        shown /= name;
        const bool leafFile = !isFolder && i + 1 == parts.size();
        const auto it = m_nodes[static_cast<size_t>(node)].children.find(name);
        int child = it == m_nodes[static_cast<size_t>(node)].children.end() ? -1 : it->second;
        // True exactly when the kinds clash. With a file "a" already placed, "a/b" needs a folder
        // there and raises ENOTDIR; the other way round, a file over a folder raises EISDIR.
        if (child >= 0 && m_nodes[static_cast<size_t>(child)].folder == leafFile)
            throw MakeFileException(leafFile ? EISDIR : ENOTDIR, shown.string());
        if (child < 0) {
            child = static_cast<int>(m_nodes.size());
            Node made;
            made.name = name;
            made.folder = !leafFile;
            m_nodes.push_back(std::move(made));
            // Taken only after the push_back, which may move the nodes; for the same reason nodes
            // are named by index and not by pointer.
            Node& parent = m_nodes[static_cast<size_t>(node)];
            parent.children.emplace(name, child);
            parent.foldedChildren.emplace(Folded(name), child); // the first of a case stays
        }
        if (leafFile)
            m_nodes[static_cast<size_t>(child)].entry = entry; // a later entry overwrites
        node = child;
    }
}

int CArchiveReader::Find(std::string_view relativePath, bool* isFolder) const {
    if (isFolder)
        *isFolder = false;
    if (!m_archive)
        return -1;
    int node = 0;
    for (const std::string_view part : PathParts(relativePath)) {
        if (!m_nodes[static_cast<size_t>(node)].folder)
            return -1;
        node = Child(node, part);
        if (node < 0)
            return -1;
    }
    const Node& found = m_nodes[static_cast<size_t>(node)];
    // A folder gives -1 like a missing path, and the flag tells the two apart. The root, which an
    // empty path reaches, is not reported as a folder.
    if (found.folder) {
        if (isFolder)
            *isFolder = node != 0;
        return -1;
    }
    return found.entry;
}

const std::string& CArchiveReader::PathOf(int entry) const {
    return m_archive->plan[static_cast<size_t>(entry)].relPath;
}

std::uint64_t CArchiveReader::SizeOf(int entry) const {
    const PlannedEntry& planned = m_archive->plan[static_cast<size_t>(entry)];
    // A 0 can mean an empty entry or one whose size is not declared.
    return planned.sizeKnown ? planned.size : 0;
}

CArchiveReader::Stream::Stream(std::unique_ptr<Inflater> inflater)
    : m_inflater(std::move(inflater)) {}

CArchiveReader::Stream::~Stream() = default;

std::size_t CArchiveReader::Stream::Read(void* data, std::size_t size) {
    Inflater& in = *m_inflater;
    const std::size_t n = in.inflater.Read(data, size);
    const auto at = static_cast<size_t>(in.entry);
    in.archive.counted[at] = in.inflater.BytesRead();
    // Only a 0 for a nonzero request marks the end. The inflater has by then checked the length
    // and closed the entry, so ReadTheRest can pass it over.
    if (n == 0 && size > 0)
        in.archive.whole[at] = true;
    return n;
}

std::unique_ptr<CArchiveReader::Stream> CArchiveReader::OpenEntry(int entry) {
    Archive& archive = *m_archive;
    const auto at = static_cast<size_t>(entry);
    // An entry read again counts once towards the limits.
    archive.total -= archive.counted[at];
    archive.counted[at] = 0;
    auto inflater = std::unique_ptr<Stream::Inflater>(new Stream::Inflater{
        archive, entry,
        EntryInflater(archive.zip.get(), archive.plan[at], m_limits, archive.total, m_name)});
    return std::unique_ptr<Stream>(new Stream(std::move(inflater)));
}

std::vector<std::uint8_t> CArchiveReader::ReadEntry(int entry) {
    const std::unique_ptr<Stream> stream = OpenEntry(entry);
    // The room grows as the bytes come, so that a size an entry only claims
    // takes no memory; one byte more than it declares shows a longer entry.
    const std::uint64_t declared = SizeOf(entry);
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
    for (;;) {
        // An entry declared as 10 bytes gets room for 11; a sound one fills 10, and the next round
        // asks for 1 and gets 0. The request is never 0, because the 0 it returns would end the
        // loop early.
        const std::uint64_t left = declared + 1 > at ? declared + 1 - at : 1;
        bytes.resize(at + static_cast<std::size_t>(std::min<std::uint64_t>(left, kPiece)));
        const std::size_t n = stream->Read(bytes.data() + at, bytes.size() - at);
        at += n;
        bytes.resize(at);
        if (n == 0)
            return bytes;
    }
}

// Inflates what has not been read to its end and throws the bytes away, so that damage in an
// unused entry is raised as well. A partly read entry is started again, and OpenEntry first takes
// its earlier bytes off the total.
void CArchiveReader::ReadTheRest() {
    if (!m_archive)
        return;
    std::vector<char> buffer;
    for (size_t i = 0; i < m_archive->plan.size(); ++i) {
        if (m_archive->whole[i] || m_archive->plan[i].relPath.back() == '/')
            continue;
        buffer.resize(kBufferSize);
        const std::unique_ptr<Stream> stream = OpenEntry(static_cast<int>(i));
        while (stream->Read(buffer.data(), buffer.size()) != 0) {
        }
    }
}

// An empty result stands for a file that is no ZIP archive as well as for an archive without a
// comment; a file that cannot be opened raises. The entries are not checked, so an archive that
// Extract would refuse can still give its comment.
std::string CCompression::GetGlobalComment(const fs::path& archive) {
    IZAV_TRACE_FN("CCompression::GetGlobalComment");
    ZipPtr za = OpenForReading(archive);
    if (!za)
        return {};
    int length = 0;
    const char* comment = zip_get_archive_comment(za.get(), &length, ZIP_FL_ENC_RAW);
    if (!comment || length <= 0)
        return {};
    // Built from the length because the comment need not end in a zero, and copied because
    // libzip's pointer goes with the archive.
    return std::string(comment, static_cast<size_t>(length));
}

} // namespace izav
