#include "translator/config/krf_xml_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_write.h"

namespace {
constexpr size_t kFlushSize = 1 << 16;
}

void krf_detail::AppendFormat(std::string& out, const char* format, const FormatArg* args,
                              size_t count) {
    static constexpr char kLower[] = "0123456789abcdef";
    static constexpr char kUpper[] = "0123456789ABCDEF";
    size_t next = 0;
    const char* run = format;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        out.append(run, static_cast<size_t>(p - run));
        const char conversion = p[1];
        if (conversion == '\0') {
            run = p + 1;
            break;
        }
        run = p + 2;
        ++p;
        if (conversion == '%') {
            out += '%';
            continue;
        }
        if (next >= count)
            continue; // a value too few: the conversion is left out
        const FormatArg& a = args[next++];
        if (conversion == 's') {
            out.append(a.text);
            continue;
        }
        char digits[12];
        char* end = digits + sizeof digits;
        char* d = end;
        const auto word = static_cast<uint32_t>(a.number);
        if (conversion == 'x' || conversion == 'X') {
            const char* set = conversion == 'x' ? kLower : kUpper;
            uint32_t v = word;
            do {
                *--d = set[v & 15];
                v >>= 4;
            } while (v);
        } else {
            const bool negative = conversion == 'd' && static_cast<int32_t>(word) < 0;
            uint32_t v = negative ? 0u - word : word;
            do {
                *--d = static_cast<char>('0' + v % 10);
                v /= 10;
            } while (v);
            if (negative)
                *--d = '-';
        }
        out.append(d, static_cast<size_t>(end - d));
    }
    out.append(run);
}

std::unique_ptr<KRFXmlFile> KRFXmlFile::Create(const std::filesystem::path& target) {
    if (target.empty() || !target.has_filename())
        return nullptr;
    std::string pattern = target.string() + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return nullptr;
    ::fchmod(fd, 0644);
    return std::unique_ptr<KRFXmlFile>(new KRFXmlFile(fd, pattern, target));
}

KRFXmlFile::KRFXmlFile(int fd, std::filesystem::path temp, std::filesystem::path target)
    : m_fd(fd), m_temp(std::move(temp)), m_target(std::move(target)) {
    m_buffer.reserve(kFlushSize + 4096);
}

KRFXmlFile::~KRFXmlFile() {
    if (!m_committed)
        Discard();
}

void KRFXmlFile::Write(std::string_view text) {
    if (m_failed)
        return;
    size_t start = 0;
    while (start < text.size()) {
        const size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            m_buffer.append(text.substr(start));
            break;
        }
        m_buffer.append(text.substr(start, lf - start));
        m_buffer.append("\r\n", 2);
        start = lf + 1;
    }
    if (m_buffer.size() >= kFlushSize)
        Flush();
}

bool KRFXmlFile::Flush() {
    if (m_failed || m_fd < 0)
        return false;
    if (!izav::WriteAll(m_fd, m_buffer.data(), m_buffer.size())) {
        m_failed = true;
        return false;
    }
    m_written += m_buffer.size();
    m_buffer.clear();
    return true;
}

bool KRFXmlFile::Commit() {
    if (m_committed)
        return true;
    const bool flushed = Flush();
    const int fd = m_fd;
    m_fd = -1;
    const bool closed = ::close(fd) == 0;
    if (!flushed || !closed) {
        m_failed = true;
        Discard();
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(m_temp, m_target, ec);
    if (ec) {
        m_failed = true;
        Discard();
        return false;
    }
    m_committed = true;
    return true;
}

void KRFXmlFile::Discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        std::error_code ec;
        std::filesystem::remove(m_temp, ec);
    }
}
