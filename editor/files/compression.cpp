#include "editor/files/compression.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <zip.h>

#include "editor/files/file_error.h"
#include "editor/model/trace_log.h"
#include "platform/exceptions.h"
#include "platform/file_write.h"

namespace fs = std::filesystem;

namespace izav {
namespace {

constexpr int kDeflateLevel = 3;
// Entries are unpacked in pieces this large; fewer, larger pieces make the
// inflating and the writing of a large ConfigEdit.xml a quarter faster.
constexpr size_t kBufferSize = size_t{1} << 20;

struct ZipDiscard {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose {
    void operator()(zip_file_t* zf) const { zip_fclose(zf); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileClose>;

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
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

// Throws the exception that matches a libzip error.
[[noreturn]] void ThrowZipError(const zip_error_t* err, const std::string& fileName) {
    const int code = zip_error_code_zip(err);
    const int sys = zip_error_system_type(err) == ZIP_ET_SYS ? zip_error_code_system(err) : 0;
    if (IsFileErrorCode(code)) {
        CFileException e = MakeFileException(sys, fileName);
        throw CFileException(code == ZIP_ER_NOENT ? CFileException::fileNotFound : e.GetCause(),
                             fileName, fileName + ": " + ZipErrorText(code, sys));
    }
    throw CArchiveException(fileName, fileName + ": " + ZipErrorText(code, sys));
}

// Opens an existing archive for reading. Raises CFileException when the file
// cannot be opened or is not a regular file (a FIFO would block, a folder is
// no archive); nullptr when the file is no readable ZIP archive.
ZipPtr OpenForReading(const fs::path& archive) {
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
    if (ec)
        throw MakeFileException(ec.value(), dir.string());
    std::sort(files.begin(), files.end());
    if (subdirs)
        std::sort(subdirs->begin(), subdirs->end());
}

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

void WriteAll(int fd, const void* data, size_t size, const std::string& fileName) {
    if (!izav::WriteAll(fd, data, size))
        throw MakeFileException(errno, fileName);
}

// An archive without entries: only the end-of-central-directory record with
// the comment. libzip removes an archive that it would leave empty, so this
// one is written by hand.
void WriteEmptyArchive(CReplacementFile& out, const std::string& comment,
                       const std::string& fileName) {
    unsigned char eocd[22] = {0x50, 0x4B, 0x05, 0x06};
    eocd[20] = static_cast<unsigned char>(comment.size() & 0xFF);
    eocd[21] = static_cast<unsigned char>(comment.size() >> 8);
    WriteAll(out.Fd(), eocd, sizeof eocd, fileName);
    WriteAll(out.Fd(), comment.data(), comment.size(), fileName);
}

void WriteZipArchive(const fs::path& file, const std::vector<SourceFile>& sources,
                     const std::string& comment, const fs::path& folder,
                     const std::string& fileName) {
    int code = 0;
    ZipPtr za(zip_open(file.c_str(), ZIP_TRUNCATE, &code));
    if (!za) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        ThrowZipError(&e, fileName);
    }
    for (const auto& src : sources) {
        zip_source_t* s = zip_source_file(za.get(), src.path.c_str(), 0, -1);
        if (!s)
            ThrowZipError(zip_get_error(za.get()), src.path.string());
        const zip_int64_t index = zip_file_add(za.get(), src.entryName.c_str(), s, 0);
        if (index < 0) {
            zip_source_free(s);
            ThrowZipError(zip_get_error(za.get()), fileName);
        }
        if (zip_set_file_compression(za.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                     kDeflateLevel) != 0)
            ThrowZipError(zip_get_error(za.get()), fileName);
    }
    if (zip_set_archive_comment(za.get(), comment.data(),
                                static_cast<zip_uint16_t>(comment.size())) != 0)
        ThrowZipError(zip_get_error(za.get()), fileName);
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
    bool sizeKnown;
    zip_uint64_t size;
};

// Streams one entry into its file below `root`.
void ExtractEntry(zip_t* za, const PlannedEntry& entry, int root, const fs::path& folder,
                  std::vector<char>& buffer, const ExtractLimits& limits,
                  std::uint64_t& totalWritten, const std::string& archiveName) {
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

    UniqueFd dir(::dup(root));
    if (dir.Get() < 0)
        throw MakeFileException(errno, folder.string());
    fs::path shown = folder;
    for (size_t i = 0; i < dirCount; ++i) {
        shown /= parts[i];
        dir.Reset(OpenSubdir(dir.Get(), parts[i], shown.string()));
    }
    if (isFolder)
        return;

    const std::string& leaf = parts.back();
    shown /= leaf;
    UniqueFd out(::openat(dir.Get(), leaf.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (out.Get() < 0)
        throw MakeFileException(errno, shown.string());
    // From here on a failure removes the half-written file.
    struct Remover {
        int dirfd;
        const std::string& name;
        bool keep = false;
        ~Remover() {
            if (!keep)
                ::unlinkat(dirfd, name.c_str(), 0);
        }
    } remover{dir.Get(), leaf};

    ZipFilePtr zf(zip_fopen_index(za, entry.index, 0));
    if (!zf)
        ThrowZipError(zip_get_error(za), archiveName);
    zip_uint64_t written = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(zf.get(), buffer.data(), buffer.size());
        if (n < 0)
            ThrowZipError(zip_file_get_error(zf.get()), archiveName);
        if (n == 0)
            break;
        written += static_cast<zip_uint64_t>(n);
        totalWritten += static_cast<zip_uint64_t>(n);
        if ((entry.sizeKnown && written > entry.size) || written > limits.maxEntrySize ||
            totalWritten > limits.maxTotalSize)
            throw CArchiveException(archiveName, archiveName + ": entry " + entry.relPath +
                                                     " is larger than it declares or allowed");
        WriteAll(out.Get(), buffer.data(), static_cast<size_t>(n), shown.string());
    }
    if (entry.sizeKnown && written != entry.size)
        throw CArchiveException(archiveName, archiveName + ": entry " + entry.relPath +
                                                 " is shorter than it declares");
    const int closeCode = zip_fclose(zf.release());
    if (closeCode != 0) {
        zip_error_t e;
        zip_error_init_with_code(&e, closeCode);
        ThrowZipError(&e, archiveName);
    }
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
            const mode_t type = static_cast<mode_t>(attributes >> 16) & S_IFMT;
            if (type != 0 && type != S_IFREG && type != S_IFDIR)
                return refuse("entry " + rel + " is a link, pipe or device");
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, i, 0, &st) != 0)
            return refuse("entry " + rel + " cannot be read");
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE &&
            !havePassword)
            return refuse("entry " + rel + " is encrypted");
        const bool sizeKnown = (st.valid & ZIP_STAT_SIZE) != 0;
        if (sizeKnown) {
            if (st.size > limits.maxEntrySize)
                return refuse("entry " + rel + " is too large");
            total += st.size;
            if (total > limits.maxTotalSize)
                return refuse("entries are too large in total");
        }
        plan.push_back({i, rel, sizeKnown, sizeKnown ? st.size : 0});
    }
    return true;
}

} // namespace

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
    const std::vector<SourceFile> sources = CollectSources(folder, archive);

    // What a killed save into this folder left behind goes first: nothing
    // else ever removes it.
    if (const std::size_t stale = RemoveStaleReplacementFiles(archive))
        IZAV_TRACE(TRACE_ERROR, "CCompression::Compress: removed " + std::to_string(stale) +
                                    " temporary files a killed save left beside " + archiveName);

    // libzip writes the archive by name, the empty one is written here; either
    // way the finished file replaces the target in one rename.
    CReplacementFile temp;
    if (!temp.Open(archive))
        throw MakeFileException(errno, archiveName);
    // Locked while it is written, so that another save's clean-up passes it by.
    const UniqueFd held(::open(temp.Path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (held.Get() >= 0)
        ::flock(held.Get(), LOCK_EX | LOCK_NB);
    if (sources.empty())
        WriteEmptyArchive(temp, comment, archiveName);
    else
        WriteZipArchive(temp.Path(), sources, comment, folder, archiveName);
    if (!temp.Commit())
        throw MakeFileException(errno, archiveName);
    return true;
}

std::string CCompression::WhyNotExtractable(const fs::path& folder, const fs::path& archive) const {
    const std::vector<SourceFile> sources = CollectSources(folder, archive);
    auto mb = [](std::uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20); };
    if (sources.size() > m_limits.maxEntries)
        return "it would hold " + std::to_string(sources.size()) + " files, more than the " +
               std::to_string(m_limits.maxEntries) + " that can be opened again";
    std::uint64_t total = 0;
    for (const SourceFile& source : sources) {
        std::error_code ec;
        const std::uint64_t size = fs::file_size(source.path, ec);
        if (ec)
            continue; // packing names the file that cannot be read
        if (size > m_limits.maxEntrySize)
            return source.entryName + " would take " + mb(size) + " MB, more than the " +
                   mb(m_limits.maxEntrySize) + " MB that can be opened again";
        total += size;
    }
    if (total > m_limits.maxTotalSize)
        return "its files would take " + mb(total) + " MB, more than the " +
               mb(m_limits.maxTotalSize) + " MB that can be opened again";
    return {};
}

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
        fs::create_directories(folder, ec);
        UniqueFd root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (root.Get() < 0)
            throw MakeFileException(errno, folder.string());
        std::vector<char> buffer(kBufferSize);
        std::uint64_t total = 0;
        for (const auto& entry : plan)
            ExtractEntry(za.get(), entry, root.Get(), folder, buffer, m_limits, total, archiveName);
    } catch (const CArchiveException& e) {
        IZAV_TRACE(TRACE_ERROR, std::string("CCompression::Extract: ") + e.what());
        NoteLoadFailure("the archive is damaged (" + WithoutFileName(e.what(), archiveName) + ")");
        return false;
    } catch (const CFileException& e) {
        IZAV_TRACE(TRACE_ERROR, std::string("CCompression::Extract: ") + e.what());
        ReportFileException(e);
        NoteLoadFailure(e);
        return false;
    }
    return true;
}

std::string CCompression::GetGlobalComment(const fs::path& archive) {
    IZAV_TRACE_FN("CCompression::GetGlobalComment");
    ZipPtr za = OpenForReading(archive);
    if (!za)
        return {};
    int length = 0;
    const char* comment = zip_get_archive_comment(za.get(), &length, ZIP_FL_ENC_RAW);
    if (!comment || length <= 0)
        return {};
    return std::string(comment, static_cast<size_t>(length));
}

} // namespace izav
