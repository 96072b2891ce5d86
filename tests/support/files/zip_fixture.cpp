/*
 * Writes and reads zip archives directly through libzip, giving tests control over each entry's
 * method, mode and name, and adds helpers for raw file bytes, folder listings and a temporary file
 * size limit. The two zip functions report failure by throwing std::runtime_error.
 */
#include "support/files/zip_fixture.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/resource.h>
#include <zip.h>

namespace fs = std::filesystem;

namespace izav::test {

void WriteZip(const fs::path& file, const std::vector<ZipEntryDef>& entries,
              const std::string& comment) {
    int err = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        throw std::runtime_error("zip_open failed");
    for (const auto& e : entries) {
        // The buffer is not copied: libzip reads it during zip_close, so `entries` must stay
        // unchanged until then.
        zip_source_t* s = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
        const zip_int64_t i = zip_file_add(za, e.name.c_str(), s, ZIP_FL_ENC_RAW);
        if (i < 0)
            throw std::runtime_error("zip_file_add failed: " + e.name);
        zip_set_file_compression(za, static_cast<zip_uint64_t>(i),
                                 e.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        // Unix modes sit in the upper 16 bits of the attributes: 0x81A4, a regular file with mode
        // 644, becomes 0x81A40000.
        if (e.unixMode)
            zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                             *e.unixMode << 16);
    }
    if (!comment.empty())
        zip_set_archive_comment(za, comment.data(), static_cast<zip_uint16_t>(comment.size()));
    // The archive is written only here, so errors in compressing or saving show up at this call.
    if (zip_close(za) != 0)
        throw std::runtime_error("zip_close failed");
}

std::vector<ZipEntryInfo> ReadZip(const fs::path& file) {
    int err = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_RDONLY, &err);
    if (!za)
        throw std::runtime_error("cannot open " + file.string());
    std::vector<ZipEntryInfo> out;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        ZipEntryInfo info;
        // Raw gives the name's bytes as stored, without conversion to UTF-8.
        info.name = zip_get_name(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        info.method = st.comp_method;
        info.data.resize(st.size);
        zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        // st.size is the uncompressed size, so a short read counts as failure, while an empty
        // entry passes with 0 bytes.
        if (!f || zip_fread(f, info.data.data(), st.size) != static_cast<zip_int64_t>(st.size))
            throw std::runtime_error("cannot read " + info.name);
        zip_fclose(f);
        out.push_back(std::move(info));
    }
    // Closes the archive without writing anything.
    zip_discard(za);
    return out;
}

// A file that can't be opened gives an empty string, the same as an empty file.
std::string ReadFileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

ScopedFileSizeLimit::ScopedFileSizeLimit(std::uint64_t bytes) {
    // Past the limit the default action of this signal ends the process; ignored, it lets the
    // write fail with an error the code under test can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    m_oldSoft = old.rlim_cur;
    m_oldHard = old.rlim_max;
    // Only the soft limit is lowered. An unprivileged process can't raise its hard limit again, so
    // lowering that too would keep the destructor from restoring the old value.
    const rlimit limit{bytes, old.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
    const rlimit old{m_oldSoft, m_oldHard};
    ::setrlimit(RLIMIT_FSIZE, &old);
}

std::vector<std::string> ListTree(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    // A missing folder sets `ec` and gives an empty list rather than an exception.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
         it.increment(ec))
        out.push_back(fs::relative(it->path(), dir).string());
    // Directory order is unspecified; sorting makes listings comparable.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace izav::test
