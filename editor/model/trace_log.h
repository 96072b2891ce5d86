// The editor's trace log: one text file in the application folder, created
// anew at every start, into which operations write one line on entry and
// error paths write what went wrong. A line is written only when its level is
// not above the configured level.
//
// Call sites use IZAV_TRACE, which tests the level before the text is even
// built, so a suppressed line costs one comparison.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

enum TraceLevel : int {
    TRACE_ERROR = 0,
    TRACE_BITMAPS = 5,
    TRACE_COMMAND = 10,
    TRACE_STARTUP = 20,
    TRACE_FUNCTION = 40,
    TRACE_FREQUENT = 50,
};

class CTraceLog {
public:
    constexpr CTraceLog() = default;
    virtual ~CTraceLog();
    CTraceLog(const CTraceLog&) = delete;
    CTraceLog& operator=(const CTraceLog&) = delete;

    // Stores `level`, then creates (or truncates) the file. The file is
    // private to the user and a symbolic link in its place is refused.
    bool Open(const std::filesystem::path& path, int level);

    // Writes "dd/mm/yyyy hh:mm:ss - text\n" in one write call. Control
    // characters in `text` are escaped, so no text can split or forge a line.
    // A failed write is dropped silently.
    void Write(std::string text, int level);

    bool IsWritten(int level) const { return level <= m_level.load(std::memory_order_relaxed); }
    int GetLevel() const { return m_level.load(std::memory_order_relaxed); }
    bool IsOpen() const;
    void Close();

    // Routes the platform layer's traces into this log.
    void InstallAsPlatformTrace();

private:
    std::atomic<int> m_level{0};
    mutable std::mutex m_mutex;
    int m_fd = -1;
};

// The application's one trace log, reachable from every layer. Constant
// initialised, so it is usable from any static constructor and a call site
// costs no initialisation check.
extern constinit CTraceLog g_theTraceLog;
inline CTraceLog& GetTraceLog() {
    return g_theTraceLog;
}

// The log file's name for a program path: the extension replaced by "log",
// or ".log" appended when the name has none ("DuvorudIzav" -> "DuvorudIzav.log").
std::string TraceLogFileName(const std::filesystem::path& programPath);

// Escapes CR, LF and the other control characters of `text` as \r, \n, \t or \xHH.
std::string EscapeTraceText(std::string_view text);

#define IZAV_TRACE(level, text)                                                                    \
    do {                                                                                           \
        CTraceLog& izav_trace_log_ = ::GetTraceLog();                                              \
        if (izav_trace_log_.IsWritten(level))                                                      \
            izav_trace_log_.Write((text), (level));                                                \
    } while (0)

// Entry trace of an ordinary operation: IZAV_TRACE_FN("CFolder::AddFolder").
#define IZAV_TRACE_FN(name) IZAV_TRACE(TRACE_FUNCTION, (name))
