#include "translator/config/krf_xml_file.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_write.h"

namespace {
constexpr size_t kFlushSize = 1 << 16;
}

std::string krf_detail::FormatTextV(const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    if (n < 0) {
        va_end(again);
        return text;
    }
    if (static_cast<size_t>(n) < sizeof small) {
        text.assign(small, static_cast<size_t>(n));
    } else {
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return text;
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
