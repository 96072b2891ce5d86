// The settings of the current user, kept in one INI file that stands in for
// the registry: $DUVORUDIZAV_REGISTRY when set, else
// $XDG_CONFIG_HOME/DuvorudIzav/registry.ini. Keys are written as registry
// paths ("Software\Direruv Electronics\DuvorudIzav"); values are either
// DWORDs (32-bit numbers) or texts (8-bit code-page text).
//
// Every call is safe from several threads. Writes reach the file before the
// call returns (written to a temporary file and renamed into place); a file
// changed by another program is read again on the next call. A write that
// fails answers false, and the next read gives what the file holds.
//
// A damaged file costs only its damaged lines: the rest is read, and before
// such a file is written again its bytes are kept beside it in
// "registry.ini.bad"; both are traced at error level. A file that cannot be
// read at all, or one above kMaxFileSize, gives the defaults and is never
// written over.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace izav {

// The store under CRegistry and the device link library's values.
class CRegistryStore {
public:
    // The process-wide store on the file named above. It follows a change of
    // that name (a test that sets another settings file) at the next call.
    static CRegistryStore& Instance();
    // Binds the process-wide store to the file the environment names now and
    // forgets what it read. For tests that give each case a settings file of
    // its own while the whole test program runs in one process.
    static void ResetInstanceForTests();

    explicit CRegistryStore(std::filesystem::path file);
    ~CRegistryStore();
    CRegistryStore(const CRegistryStore&) = delete;
    CRegistryStore& operator=(const CRegistryStore&) = delete;

    std::filesystem::path GetFile();

    bool KeyExists(const std::string& key);
    // Creates the key (and its parents); true when it exists afterwards.
    bool CreateKey(const std::string& key);

    // A value's raw data as the registry would hand it over: a DWORD as its
    // four little-endian bytes, a text as its bytes with the terminating zero.
    std::optional<std::string> ReadRaw(const std::string& key, const std::string& name,
                                       bool* isDword = nullptr);

    // Write a value, creating the key when `create` is set; false when the
    // key does not exist (and is not to be created) or the file cannot be written.
    bool WriteDword(const std::string& key, const std::string& name, uint32_t value,
                    bool create = false);
    bool WriteText(const std::string& key, const std::string& name, const std::string& text,
                   bool create = false);

    // A settings file larger than this is not read: its values read as
    // missing and writes are refused, so that the file stays as it is. A
    // write that would make the file larger fails as on a full disk.
    static constexpr size_t kMaxFileSize = 1u << 20;

    // Merges every key and value of another INI file of the same form that is
    // not there yet (used to install the defaults). False when it cannot be
    // read, or when the settings file cannot be read or written: then the
    // merged values serve the reads for the rest of the run, the file stays
    // as it is, and `failure` (when given) says what failed, as "could not
    // be read (it is a folder)" or "could not be written (Permission denied)".
    // A settings file that lacks nothing is not written again.
    bool ImportMissing(const std::filesystem::path& defaults, std::string* failure = nullptr);

private:
    struct Impl;
    void Bind(std::filesystem::path file); // m_mutex held
    bool ReloadIfChanged();
    bool KeepDamagedCopy();
    void TraceError(const std::string& what); // at error level, once the trace log is open
    bool Flush();
    bool WriteValue(const std::string& key, const std::string& name, const std::string& stored,
                    bool create);

    std::filesystem::path m_file;
    std::mutex m_mutex;
    std::unique_ptr<Impl> m_impl;
};

// The number formed by a value's raw data, as a DWORD read sees it: 0 when
// the data is longer than four bytes.
uint32_t RawToDword(const std::string& raw);

} // namespace izav

// The editor's settings key:
// Software\Direruv Electronics\DuvorudIzav\<product version>\Settings.
class CRegistry {
public:
    CRegistry();
    virtual ~CRegistry() = default;

    // The key paths.
    static std::string GetUnversionedKey(); // Software\Direruv Electronics\DuvorudIzav
    static std::string GetSettingsKey();
    static std::string GetProductVersion(); // the program's product version text

    bool InitRegistry();
    bool SaveRegistryValue(const std::string& name, uint32_t value);
    bool SaveRegistryText(const std::string& name, const std::string& text);
    uint32_t GetRegistryValue(const std::string& name);
    std::string GetRegistryText(const std::string& name);
    bool SaveImportFilePath(const std::string& name, const std::string& text);
    std::string GetImportFilePath(const std::string& name);
    std::string GetToolBarStateKey();

private:
    izav::CRegistryStore& m_store;
};
