// The output of an XML writing job: the text goes to a new file beside the
// target, every line feed stored as CR LF (the layout of the text files the
// older tools wrote), and only a job that got every byte written renames it
// over the target. A job that fails leaves no file of its own behind.
//
// KRFFormat / KRFFormatText fill the writers' fixed pieces. A format must be
// a literal of the program: KRFFormat is built at compile time only, so no
// text that comes from a file can ever be taken for a format.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

struct KRFFormat {
    // consteval: only a constant expression (a literal) makes a format.
    consteval KRFFormat(const char* format) : text(format) {} // NOLINT: implicit on purpose
    const char* text;
};

namespace krf_detail {
// Numbers go to snprintf with the width it expects for the conversion;
// texts as their bytes, which may hold any value.
inline auto FormatArg(int v) {
    return v;
}
inline auto FormatArg(unsigned v) {
    return v;
}
inline auto FormatArg(long v) {
    return static_cast<int>(v);
}
inline auto FormatArg(long long v) {
    return static_cast<int>(v);
}
inline auto FormatArg(unsigned long v) {
    return static_cast<unsigned>(v);
}
inline auto FormatArg(unsigned long long v) {
    return static_cast<unsigned>(v);
}
inline const char* FormatArg(const char* v) {
    return v;
}
inline const char* FormatArg(const std::string& v) {
    return v.c_str();
}
std::string FormatTextV(const char* format, ...);
} // namespace krf_detail

// The format's %d, %X, %x and %s filled with the values. Numbers are printed
// as 32-bit values, the way the dialect stores them (so -1 with %X is
// FFFFFFFF). A %s text must not hold a NUL byte; the writers only pass
// generated or escaped texts.
template <class... Values> std::string KRFFormatText(KRFFormat format, const Values&... values) {
    return krf_detail::FormatTextV(format.text, krf_detail::FormatArg(values)...);
}

class KRFXmlFile {
public:
    // Opens a new, empty file beside `target` (same folder, so the rename at
    // the end stays on one file system). Nothing when it can't be created.
    static std::unique_ptr<KRFXmlFile> Create(const std::filesystem::path& target);
    ~KRFXmlFile(); // a file not committed is removed
    KRFXmlFile(const KRFXmlFile&) = delete;
    KRFXmlFile& operator=(const KRFXmlFile&) = delete;

    // Appends the text, each "\n" stored as "\r\n". After a failed write the
    // rest is ignored and Failed() stays true.
    void Write(std::string_view text);
    bool Failed() const { return m_failed; }
    // Writes what is buffered, closes the file and renames it over the
    // target; false (and the file removed) when any write failed.
    bool Commit();
    uint64_t BytesWritten() const { return m_written; }

private:
    KRFXmlFile(int fd, std::filesystem::path temp, std::filesystem::path target);
    bool Flush();
    void Discard();

    int m_fd = -1;
    std::filesystem::path m_temp;
    std::filesystem::path m_target;
    std::string m_buffer;
    uint64_t m_written = 0;
    bool m_failed = false;
    bool m_committed = false;
};
