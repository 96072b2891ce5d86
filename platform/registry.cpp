#include "platform/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/codepage.h"
#include "platform/file_write.h"
#include "platform/registry_ini.h"
#include "platform/trace_hook.h"

namespace fs = std::filesystem;

namespace izav {
namespace {

constexpr const char* kDwordPrefix = "dword:";
constexpr const char* kTextPrefix = "sz:";

// "Software\A\B" -> "Software/A/B"
std::string GroupOf(const std::string& key) {
    std::string g;
    for (char c : key)
        g += (c == '\\') ? '/' : c;
    return CRegistryIni::NormalGroup(CodePageToUtf8(g));
}

std::string NameOf(const std::string& name) {
    // A value name is one component: keep separators out of it.
    std::string n = name;
    for (char& c : n)
        if (c == '/')
            c = '\\';
    return CodePageToUtf8(n);
}

// A name that cannot stand on one line of the file is refused.
bool Writable(const std::string& name) {
    return !name.empty() && name.find_first_of(std::string("\n\r\0", 3)) == std::string::npos;
}

struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    bool operator==(const FileStamp& o) const {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

FileStamp StampOf(const struct stat& st) {
    FileStamp s;
    s.exists = true, s.dev = st.st_dev, s.ino = st.st_ino, s.size = st.st_size;
    s.mtime = st.st_mtim;
    return s;
}

FileStamp StampOf(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? StampOf(st) : FileStamp{};
}

fs::path DefaultRegistryFile() {
    if (const char* f = std::getenv("DUVORUDIZAV_REGISTRY"); f && *f)
        return f;
    fs::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".config";
    else
        base = "/tmp";
    return base / "DuvorudIzav" / "registry.ini";
}

// The settings are read before the trace log opens (it reads its level
// from them): what went wrong waits until an error can be traced.
void FlushErrors(std::vector<std::string>* pending) {
    if (pending->empty() || !PlatformTraceOn(0) || !GetTraceHook().write.load())
        return;
    for (const std::string& text : *pending)
        PlatformTrace(text, 0);
    pending->clear();
}

std::string LineList(const std::vector<size_t>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size() && i < 10; ++i)
        out += (i ? ", " : "") + std::to_string(lines[i]);
    if (lines.size() > 10)
        out += ", ...";
    return out;
}

// The whole of a file that is at most `cap` bytes long. False with errno
// set (EFBIG when it is longer).
bool ReadSmallFile(const fs::path& file, size_t cap, std::string* bytes, struct stat* st) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool ok = ::fstat(fd, st) == 0;
    if (ok && !S_ISREG(st->st_mode)) {
        ok = false;
        errno = EISDIR;
    }
    if (ok && static_cast<uintmax_t>(st->st_size) > cap) {
        ok = false;
        errno = EFBIG;
    }
    bytes->clear();
    char buf[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        bytes->append(buf, static_cast<size_t>(n));
        if (bytes->size() > cap) {
            ok = false;
            errno = EFBIG;
        }
    }
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

// Why ReadSmallFile failed, for the user.
std::string ReadFailure(int error, const struct stat& st, size_t cap) {
    if (error == EFBIG)
        return "it is larger than " + std::to_string(cap) + " bytes";
    if (error == EISDIR) // ReadSmallFile's word for anything but a regular file
        return S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
    return std::strerror(error);
}

// The settings folder is private to the user; made at the first write.
void EnsureFolder(const fs::path& file) {
    if (!file.has_parent_path() || fs::is_directory(file.parent_path()))
        return;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    ::chmod(file.parent_path().c_str(), 0700);
}

// Serialises readers and writers of one settings file across every store on
// it: the editor and each shared library hold a store of their own.
class FileLock {
public:
    explicit FileLock(const fs::path& file) {
        m_fd = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                      0600);
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FileLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace

struct CRegistryStore::Impl {
    bool loaded = false;             // false: read the file at the next call
    FileStamp stamp;                 // of the file as read
    CRegistryIni ini;                // what could be read of it
    bool writable = true;            // false: the file is kept as it is (unreadable, too large)
    bool damaged = false;            // lines were lost or changed in reading
    std::string original;            // the bytes read, while damaged
    std::vector<std::string> errors; // not traced yet
    std::string failure;             // why the last read or write of the file failed
    // Defaults that stand in for a file that could not take them (kept
    // across reloads, for the rest of the run).
    std::shared_ptr<const CRegistryIni> fallback;

    const std::string* Find(const std::string& group, const std::string& name) const {
        const std::string* value = ini.Find(group, name);
        return value || !fallback ? value : fallback->Find(group, name);
    }
    bool HasGroup(const std::string& group) const {
        return ini.HasGroup(group) || (fallback && fallback->HasGroup(group));
    }
};

void CRegistryStore::TraceError(const std::string& what) {
    auto& errors = m_impl->errors;
    if (errors.size() < 16)
        errors.push_back("Settings file " + m_file.string() + ": " + what);
    FlushErrors(&errors);
}

CRegistryStore& CRegistryStore::Instance() {
    static CRegistryStore store(DefaultRegistryFile());
    fs::path wanted = DefaultRegistryFile();
    std::lock_guard lock(store.m_mutex);
    if (wanted != store.m_file)
        store.Bind(std::move(wanted));
    return store;
}

void CRegistryStore::ResetInstanceForTests() {
    CRegistryStore& store = Instance();
    std::lock_guard lock(store.m_mutex);
    store.Bind(DefaultRegistryFile());
}

CRegistryStore::CRegistryStore(fs::path file) : m_impl(std::make_unique<Impl>()) {
    Bind(std::move(file));
}

CRegistryStore::~CRegistryStore() = default;

// The file is read at the first call that needs it, and its folder made at
// the first write.
void CRegistryStore::Bind(fs::path file) {
    m_file = std::move(file);
    *m_impl = Impl{};
}

fs::path CRegistryStore::GetFile() {
    std::lock_guard lock(m_mutex);
    return m_file;
}

bool CRegistryStore::ReloadIfChanged() {
    FlushErrors(&m_impl->errors);
    const FileStamp now = StampOf(m_file);
    if (m_impl->loaded && now == m_impl->stamp)
        return true;
    Impl fresh;
    fresh.loaded = true;
    fresh.stamp = now;
    fresh.errors = std::move(m_impl->errors);
    fresh.fallback = m_impl->fallback;
    auto report = [&](const std::string& what) {
        if (fresh.errors.size() < 16)
            fresh.errors.push_back("Settings file " + m_file.string() + ": " + what);
    };
    std::string bytes;
    struct stat st {};
    if (!ReadSmallFile(m_file, kMaxFileSize, &bytes, &st)) {
        if (errno == ENOENT) {
            // No file yet: every value is missing, the first write makes it.
            *m_impl = std::move(fresh);
            return true;
        }
        fresh.writable = false;
        fresh.failure = "could not be read (" + ReadFailure(errno, st, kMaxFileSize) + ")";
        report(fresh.failure + "; the default settings are used");
    } else {
        fresh.stamp = StampOf(st);
        CRegistryIni::Damage damage;
        fresh.ini = CRegistryIni::Parse(bytes, &damage);
        if (damage.Any()) {
            fresh.damaged = true;
            fresh.original = std::move(bytes);
            std::string what;
            if (!damage.droppedLines.empty())
                what += "unreadable lines left out: " + LineList(damage.droppedLines) + ". ";
            if (!damage.recodedLines.empty())
                what += "lines read as Windows-1252 text: " + LineList(damage.recodedLines) + ". ";
            if (damage.unterminated)
                what += "the last line has no line end. ";
            report(what + "A copy is kept beside it before it is written again.");
        }
    }
    *m_impl = std::move(fresh);
    FlushErrors(&m_impl->errors);
    return m_impl->writable;
}

// Before a damaged file is rewritten, its bytes go beside it: into the
// first free of "<file>.bad", "<file>.bad.1" ... "<file>.bad.9" (the last
// one is replaced when none is free), unless one of them holds them already.
bool CRegistryStore::KeepDamagedCopy() {
    const std::string base = m_file.string() + ".bad";
    fs::path target;
    for (int i = 0; i < 10 && target.empty(); ++i) {
        const fs::path candidate = i == 0 ? base : base + "." + std::to_string(i);
        std::string existing;
        struct stat st {};
        if (!fs::exists(candidate) || i == 9)
            target = candidate;
        else if (ReadSmallFile(candidate, kMaxFileSize, &existing, &st) &&
                 existing == m_impl->original)
            return true;
    }
    const std::string& bytes = m_impl->original;
    if (!ReplaceFileAtomically(target, bytes.data(), bytes.size(), 0600)) {
        TraceError("the copy " + target.string() + " cannot be written (" + std::strerror(errno) +
                   "); the file is not changed");
        return false;
    }
    TraceError("the file as it was is kept in " + target.string());
    return true;
}

bool CRegistryStore::Flush() {
    bool ok = m_impl->writable;
    if (!ok)
        TraceError("not written: it was not read");
    const std::string bytes = ok ? m_impl->ini.Serialize() : std::string();
    // A file this store would not read again is not written: it fails as
    // a full disk does, and the file stays as it is.
    if (ok && bytes.size() > kMaxFileSize) {
        ok = false;
        m_impl->failure = "could not be written (it would be larger than " +
                          std::to_string(kMaxFileSize) + " bytes)";
        TraceError("cannot be written (it would be larger than " + std::to_string(kMaxFileSize) +
                   " bytes)");
    }
    if (ok && m_impl->damaged)
        ok = KeepDamagedCopy();
    if (ok) {
        ok = ReplaceFileAtomically(m_file, bytes.data(), bytes.size(), 0600);
        if (!ok) {
            m_impl->failure = std::string("could not be written (") + std::strerror(errno) + ")";
            TraceError(std::string("cannot be written (") + std::strerror(errno) + ")");
        }
    }
    if (!ok) {
        // What was not saved must not be believed: read the file again.
        m_impl->loaded = false;
        return false;
    }
    m_impl->stamp = StampOf(m_file);
    m_impl->failure.clear();
    m_impl->damaged = false;
    m_impl->original.clear();
    return true;
}

bool CRegistryStore::KeyExists(const std::string& key) {
    std::lock_guard lock(m_mutex);
    FileLock fileLock(m_file);
    ReloadIfChanged();
    return m_impl->HasGroup(GroupOf(key));
}

bool CRegistryStore::CreateKey(const std::string& key) {
    std::lock_guard lock(m_mutex);
    EnsureFolder(m_file);
    FileLock fileLock(m_file);
    ReloadIfChanged();
    const std::string group = GroupOf(key);
    if (m_impl->ini.HasGroup(group))
        return true;
    m_impl->ini.AddGroup(group);
    return Flush() && m_impl->ini.HasGroup(group);
}

std::optional<std::string> CRegistryStore::ReadRaw(const std::string& key, const std::string& name,
                                                   bool* isDword) {
    std::lock_guard lock(m_mutex);
    // Every write replaces the file whole: while it is the file that was
    // read, the copy in memory is what it holds and a read needs no lock
    // on it (the windows read settings at every update of their commands).
    if (!m_impl->loaded || !m_impl->errors.empty() || StampOf(m_file) != m_impl->stamp) {
        FileLock fileLock(m_file);
        ReloadIfChanged();
    }
    const std::string* value = m_impl->Find(GroupOf(key), NameOf(name));
    if (!value)
        return std::nullopt;
    const std::string v = Utf8ToCodePage(*value);
    if (v.rfind(kDwordPrefix, 0) == 0) {
        char* end = nullptr;
        const std::string digits = v.substr(6);
        const unsigned long n = std::strtoul(digits.c_str(), &end, 16);
        if (!digits.empty() && end && *end == '\0' && digits.size() <= 8) {
            if (isDword)
                *isDword = true;
            std::string raw(4, '\0');
            for (int i = 0; i < 4; ++i)
                raw[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
            return raw;
        }
    }
    if (isDword)
        *isDword = false;
    std::string text = v.rfind(kTextPrefix, 0) == 0 ? v.substr(3) : v;
    text.push_back('\0');
    return text;
}

bool CRegistryStore::WriteValue(const std::string& key, const std::string& name,
                                const std::string& stored, bool create) {
    if (!Writable(name) || key.find_first_of(std::string("\n\r\0", 3)) != std::string::npos)
        return false;
    std::lock_guard lock(m_mutex);
    EnsureFolder(m_file);
    FileLock fileLock(m_file);
    ReloadIfChanged();
    const std::string group = GroupOf(key);
    if (!create && !m_impl->ini.HasGroup(group))
        return false;
    m_impl->ini.Set(group, NameOf(name), CodePageToUtf8(stored));
    return Flush();
}

bool CRegistryStore::WriteDword(const std::string& key, const std::string& name, uint32_t value,
                                bool create) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%08x", kDwordPrefix, value);
    return WriteValue(key, name, buf, create);
}

bool CRegistryStore::WriteText(const std::string& key, const std::string& name,
                               const std::string& text, bool create) {
    // A text value ends at its first zero byte, as a registry text does.
    std::string stored = text.substr(0, text.find('\0'));
    if (text.rfind(kDwordPrefix, 0) == 0 || text.rfind(kTextPrefix, 0) == 0)
        stored = kTextPrefix + text;
    return WriteValue(key, name, stored, create);
}

bool CRegistryStore::ImportMissing(const fs::path& defaults, std::string* failure) {
    if (failure)
        failure->clear();
    std::string bytes;
    struct stat st {};
    if (!ReadSmallFile(defaults, kMaxFileSize, &bytes, &st))
        return false;
    const CRegistryIni src = CRegistryIni::Parse(bytes);

    std::lock_guard lock(m_mutex);
    EnsureFolder(m_file);
    FileLock fileLock(m_file);
    ReloadIfChanged();
    CRegistryIni& dst = m_impl->ini;
    bool added = false;
    src.ForEach(
        [&](const std::string& group) {
            if (!dst.HasGroup(group)) {
                dst.AddGroup(group);
                added = true;
            }
        },
        [&](const std::string& group, const std::string& name, const std::string& value) {
            if (!dst.Find(group, name)) {
                dst.Set(group, name, value);
                added = true;
            }
        });
    // Runs at every start: a file that lacks nothing is not written again.
    if (!added && m_impl->writable)
        return true;
    auto merged = std::make_shared<const CRegistryIni>(dst);
    if (Flush())
        return true;
    // The program still starts on the defaults; the file, when there is
    // one, stays as it is.
    if (failure)
        *failure = m_impl->failure.empty() ? "could not be written" : m_impl->failure;
    m_impl->fallback = std::move(merged);
    return false;
}

uint32_t RawToDword(const std::string& raw) {
    if (raw.size() > 4)
        return 0;
    uint32_t n = 0;
    for (size_t i = 0; i < raw.size(); ++i)
        n |= static_cast<uint32_t>(static_cast<unsigned char>(raw[i])) << (8 * i);
    return n;
}

} // namespace izav

#ifndef IZAV_PRODUCT_VERSION
#define IZAV_PRODUCT_VERSION "1, 0, 0, 0"
#endif

CRegistry::CRegistry() : m_store(izav::CRegistryStore::Instance()) {}

std::string CRegistry::GetUnversionedKey() {
    return "Software\\Direruv Electronics\\DuvorudIzav";
}
std::string CRegistry::GetProductVersion() {
    return IZAV_PRODUCT_VERSION;
}
std::string CRegistry::GetSettingsKey() {
    return GetUnversionedKey() + "\\" + GetProductVersion() + "\\Settings";
}

bool CRegistry::InitRegistry() {
    izav::PlatformTrace("CRegistry::InitRegistry", 40);
    return m_store.KeyExists(GetSettingsKey());
}

bool CRegistry::SaveRegistryValue(const std::string& name, uint32_t value) {
    izav::PlatformTrace("CRegistry::SaveRegistryValue", 40);
    return m_store.WriteDword(GetSettingsKey(), name, value);
}

bool CRegistry::SaveRegistryText(const std::string& name, const std::string& text) {
    izav::PlatformTrace("CRegistry::SaveRegistryText", 40);
    return m_store.WriteText(GetSettingsKey(), name, text);
}

uint32_t CRegistry::GetRegistryValue(const std::string& name) {
    izav::PlatformTrace("CRegistry::GetRegistryValue", 40);
    const auto raw = m_store.ReadRaw(GetSettingsKey(), name);
    return raw ? izav::RawToDword(*raw) : 0;
}

std::string CRegistry::GetRegistryText(const std::string& name) {
    izav::PlatformTrace("CRegistry::GetRegistryText", 40);
    const auto raw = m_store.ReadRaw(GetSettingsKey(), name);
    // Texts of any length read back whole (long paths, the bar layout); the
    // text ends at its first zero byte.
    if (!raw)
        return {};
    std::string text = *raw;
    if (const auto z = text.find('\0'); z != std::string::npos)
        text.resize(z);
    return text;
}

bool CRegistry::SaveImportFilePath(const std::string& name, const std::string& text) {
    izav::PlatformTrace("CRegistry::SaveImportFilePath", 40);
    return m_store.WriteText(GetSettingsKey(), name, text);
}

std::string CRegistry::GetImportFilePath(const std::string& name) {
    izav::PlatformTrace("CRegistry::GetImportFilePath", 40);
    return GetRegistryText(name);
}

std::string CRegistry::GetToolBarStateKey() {
    izav::PlatformTrace("CRegistry::GetToolBarStateKey", 40);
    return GetProductVersion() + "\\Settings\\ToolbarState";
}
