/*
 * Appends time-stamped lines to one file for threads that may write at the same time. A line is
 * built in full before the mutex is taken; the mutex then guards the file descriptor and the
 * write, while the level is atomic, so testing it needs no lock. While no file is open, lines are
 * dropped.
 */
#include "editor/model/trace_log.h"

#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "platform/file_write.h"
#include "platform/trace_hook.h"

namespace {

// A plain function, as the hook stores its address; it passes the text to the global log,
// whichever object installed it.
void PlatformWrite(std::string_view text, int level) {
    GetTraceLog().Write(std::string(text), level);
}

} // namespace

CTraceLog::~CTraceLog() {
    Close();
}

bool CTraceLog::Open(const std::filesystem::path& path, int level) {
    // The level stays set even when opening fails; Write then drops its lines because m_fd is -1.
    m_level.store(level, std::memory_order_relaxed);
    std::lock_guard lock(m_mutex);
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // O_CLOEXEC keeps a started program from inheriting the descriptor; mode 0600 takes effect
    // only when the file is created.
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    return m_fd >= 0;
}

bool CTraceLog::IsOpen() const {
    std::lock_guard lock(m_mutex);
    return m_fd >= 0;
}

void CTraceLog::Close() {
    std::lock_guard lock(m_mutex);
    if (m_fd >= 0)
        ::close(m_fd); // an error while closing is of no use to anyone
    m_fd = -1;
}

void CTraceLog::Write(std::string text, int level) {
    if (!IsWritten(level))
        return;
    // The time stamp changes once a second: keep each thread's last one.
    thread_local std::time_t lastSecond = -1;
    // One buffer per thread, so the stamp is rebuilt and read without the lock.
    thread_local char stamp[32];
    thread_local size_t n = 0;
    const std::time_t now = std::time(nullptr);
    if (now != lastSecond) {
        std::tm tm{};
        ::localtime_r(&now, &tm);
        n = std::strftime(stamp, sizeof stamp, "%d/%m/%Y %H:%M:%S", &tm);
        lastSecond = now;
    }

    std::string line;
    // The 4 covers " - " and the line feed; escapes may still make the line longer.
    line.reserve(n + 4 + text.size());
    line.append(stamp, n);
    line += " - ";
    line += EscapeTraceText(text);
    line += '\n';

    std::lock_guard lock(m_mutex);
    if (m_fd < 0)
        return;
    // On failure this line is lost; the next one is tried again.
    izav::WriteAll(m_fd, line.data(), line.size());
}

// Gives the hook a copy of the level, so call it after Open and again when the level changes.
void CTraceLog::InstallAsPlatformTrace() {
    auto& hook = izav::GetTraceHook();
    hook.write.store(&PlatformWrite, std::memory_order_release);
    hook.level.store(GetLevel(), std::memory_order_relaxed);
}

constinit CTraceLog g_theTraceLog;

std::string TraceLogFileName(const std::filesystem::path& programPath) {
    std::filesystem::path name = programPath.filename();
    // Only the last extension is replaced: "a.b.c" gives "a.b.log".
    if (name.has_extension())
        name.replace_extension(".log");
    else
        name += ".log";
    return name.string();
}

std::string EscapeTraceText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    static const char hex[] = "0123456789ABCDEF";
    for (char ch : text) {
        // A plain char may be signed: without the cast a byte such as 0xE9 would be negative and
        // get escaped, breaking UTF-8 text.
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7F) {
            out += ch;
            continue;
        }
        switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}
