// Builds and inspects small ZIP archives for the file tests, including ones
// no well-behaved writer makes (hostile names, links, damaged data).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace izav::test {

struct ZipEntryDef {
    ZipEntryDef(std::string n, std::string d, std::optional<std::uint32_t> mode = std::nullopt,
                bool store = true)
        : name(std::move(n)), data(std::move(d)), unixMode(mode), stored(store) {}
    std::string name; // stored byte for byte
    std::string data;
    std::optional<std::uint32_t> unixMode; // e.g. S_IFLNK | 0777
    bool stored = true;                    // no compression: the data is visible in the file
};

// Writes an archive with these entries and comment; throws on failure.
void WriteZip(const std::filesystem::path& file, const std::vector<ZipEntryDef>& entries,
              const std::string& comment = std::string());

struct ZipEntryInfo {
    std::string name;
    std::string data;
    int method = -1; // ZIP_CM_*
};

// The entries of an archive in stored order; throws when it cannot be read.
std::vector<ZipEntryInfo> ReadZip(const std::filesystem::path& file);

std::string ReadFileBytes(const std::filesystem::path& file);
void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes);

// While it lives, no file of this process can grow beyond `bytes`: a write
// past that fails as on a full disk (SIGXFSZ is ignored).
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(std::uint64_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    std::uint64_t m_oldSoft, m_oldHard;
};

// Every path below `dir`, relative to it, sorted ("a", "b/c").
std::vector<std::string> ListTree(const std::filesystem::path& dir);

} // namespace izav::test
