#include "platform/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <wx/fileconf.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include "platform/codepage.h"
#include "platform/file_write.h"
#include "platform/trace_hook.h"

namespace fs = std::filesystem;

namespace izav {
namespace {

constexpr const char* kDwordPrefix = "dword:";
constexpr const char* kTextPrefix = "sz:";

// "Software\A\B" -> "/Software/A/B"
wxString GroupOf(const std::string& key) {
    std::string g = "/";
    for (char c : key)
        g += (c == '\\') ? '/' : c;
    while (g.size() > 1 && g.back() == '/')
        g.pop_back();
    return wxString::FromUTF8(CodePageToUtf8(g).c_str());
}

wxString NameOf(const std::string& name) {
    // A value name is one component: keep separators out of it.
    std::string n = name;
    for (char& c : n)
        if (c == '/')
            c = '\\';
    return wxString::FromUTF8(CodePageToUtf8(n).c_str());
}

std::string ToCodePage(const wxString& s) {
    const wxScopedCharBuffer utf8 = s.utf8_str();
    return Utf8ToCodePage(std::string_view(utf8.data(), utf8.length()));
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

FileStamp StampOf(const fs::path& file) {
    FileStamp s;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
        s.exists = true, s.dev = st.st_dev, s.ino = st.st_ino, s.size = st.st_size;
        s.mtime = st.st_mtim;
    }
    return s;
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

// The configuration is read from and written to streams, so that wxWidgets
// never looks for files of its own (and needs no application object).
std::unique_ptr<wxFileConfig> OpenConfig(const fs::path& file) {
    std::unique_ptr<wxFileConfig> cfg;
    if (fs::is_regular_file(file)) {
        wxFileInputStream in(wxString::FromUTF8(file.c_str()));
        if (in.IsOk())
            cfg = std::make_unique<wxFileConfig>(in, wxConvUTF8);
    }
    if (!cfg) {
        wxMemoryInputStream empty("", 0);
        cfg = std::make_unique<wxFileConfig>(empty, wxConvUTF8);
    }
    cfg->SetExpandEnvVars(false);
    return cfg;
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
    std::unique_ptr<wxFileConfig> cfg; // null until the file is first read
    FileStamp stamp;
};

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
    m_impl->cfg.reset();
    m_impl->stamp = {};
}

fs::path CRegistryStore::GetFile() {
    std::lock_guard lock(m_mutex);
    return m_file;
}

bool CRegistryStore::ReloadIfChanged() {
    const FileStamp now = StampOf(m_file);
    if (m_impl->cfg && now == m_impl->stamp)
        return true;
    m_impl->cfg = OpenConfig(m_file);
    m_impl->stamp = now;
    return true;
}

bool CRegistryStore::Flush() {
    wxMemoryOutputStream out;
    bool ok = m_impl->cfg->Save(out, wxConvUTF8);
    if (ok) {
        const size_t size = out.GetSize();
        std::string bytes(size, '\0');
        out.CopyTo(bytes.data(), size);
        ok = ReplaceFileAtomically(m_file, bytes.data(), bytes.size(), 0600);
    }
    m_impl->stamp = StampOf(m_file);
    return ok;
}

bool CRegistryStore::KeyExists(const std::string& key) {
    std::lock_guard lock(m_mutex);
    FileLock fileLock(m_file);
    ReloadIfChanged();
    return m_impl->cfg->HasGroup(GroupOf(key));
}

bool CRegistryStore::CreateKey(const std::string& key) {
    std::lock_guard lock(m_mutex);
    EnsureFolder(m_file);
    FileLock fileLock(m_file);
    ReloadIfChanged();
    auto& cfg = *m_impl->cfg;
    if (cfg.HasGroup(GroupOf(key)))
        return true;
    // wxFileConfig keeps a group only when it holds something: mark it.
    cfg.Write(GroupOf(key) + "/.key", wxString(""));
    return Flush() && cfg.HasGroup(GroupOf(key));
}

std::optional<std::string> CRegistryStore::ReadRaw(const std::string& key, const std::string& name,
                                                   bool* isDword) {
    std::lock_guard lock(m_mutex);
    FileLock fileLock(m_file);
    ReloadIfChanged();
    auto& cfg = *m_impl->cfg;
    const wxString group = GroupOf(key);
    if (!cfg.HasGroup(group))
        return std::nullopt;
    wxString value;
    if (!cfg.Read(group + "/" + NameOf(name), &value))
        return std::nullopt;
    const std::string v = ToCodePage(value);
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

bool CRegistryStore::WriteDword(const std::string& key, const std::string& name, uint32_t value,
                                bool create) {
    std::lock_guard lock(m_mutex);
    EnsureFolder(m_file);
    FileLock fileLock(m_file);
    ReloadIfChanged();
    auto& cfg = *m_impl->cfg;
    const wxString group = GroupOf(key);
    if (!create && !cfg.HasGroup(group))
        return false;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%08x", kDwordPrefix, value);
    cfg.Write(group + "/" + NameOf(name), wxString(buf));
    return Flush();
}

bool CRegistryStore::WriteText(const std::string& key, const std::string& name,
                               const std::string& text, bool create) {
    std::lock_guard lock(m_mutex);
    EnsureFolder(m_file);
    FileLock fileLock(m_file);
    ReloadIfChanged();
    auto& cfg = *m_impl->cfg;
    const wxString group = GroupOf(key);
    if (!create && !cfg.HasGroup(group))
        return false;
    std::string stored = text;
    if (text.rfind(kDwordPrefix, 0) == 0 || text.rfind(kTextPrefix, 0) == 0)
        stored = kTextPrefix + text;
    cfg.Write(group + "/" + NameOf(name), wxString::FromUTF8(CodePageToUtf8(stored).c_str()));
    return Flush();
}

bool CRegistryStore::ImportMissing(const fs::path& defaults) {
    if (!fs::is_regular_file(defaults))
        return false;
    wxFileInputStream in(wxString::FromUTF8(defaults.c_str()));
    if (!in.IsOk())
        return false;
    wxFileConfig src(in, wxConvUTF8);
    src.SetExpandEnvVars(false);

    std::lock_guard lock(m_mutex);
    EnsureFolder(m_file);
    FileLock fileLock(m_file);
    ReloadIfChanged();
    auto& dst = *m_impl->cfg;
    // Walk every group of the defaults, depth first.
    std::vector<wxString> pending{"/"};
    while (!pending.empty()) {
        const wxString group = pending.back();
        pending.pop_back();
        src.SetPath(group);
        wxString entry;
        long cookie = 0;
        for (bool more = src.GetFirstEntry(entry, cookie); more;
             more = src.GetNextEntry(entry, cookie)) {
            const wxString full = (group == "/" ? wxString("/") : group + "/") + entry;
            if (!dst.HasEntry(full))
                dst.Write(full, src.Read(entry, wxString()));
        }
        wxString sub;
        for (bool more = src.GetFirstGroup(sub, cookie); more; more = src.GetNextGroup(sub, cookie))
            pending.push_back((group == "/" ? wxString("/") : group + "/") + sub);
    }
    dst.SetPath("/");
    return Flush();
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
