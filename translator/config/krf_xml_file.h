// The output of an XML writing job: the text goes to a new file beside the
// target, every line feed stored as CR LF (the layout of the text files the
// older tools wrote), and only a job that got every byte written renames it
// over the target. A job that fails leaves no file of its own behind.
//
// KRFFormat / KRFAppend fill the writers' fixed pieces. A format must be a
// literal of the program: KRFFormat is built at compile time only, so no
// text that comes from a file can ever be taken for a format.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct KRFFormat {
    // consteval: only a constant expression (a literal) makes a format.
    consteval KRFFormat(const char* format) // NOLINT: implicit on purpose
        : text(format), length(std::char_traits<char>::length(format)) {}
    const char* text;
    size_t length; // counted when the program is built
};

namespace krf_detail {
// One value of a format: a number (printed as the 32-bit value the dialect
// stores, so -1 with %X is FFFFFFFF) or a text.
struct FormatArg {
    FormatArg(int v) : number(v) {}                                        // NOLINT
    FormatArg(unsigned v) : number(v) {}                                   // NOLINT
    FormatArg(long v) : number(v) {}                                       // NOLINT
    FormatArg(long long v) : number(v) {}                                  // NOLINT
    FormatArg(unsigned long v) : number(static_cast<long long>(v)) {}      // NOLINT
    FormatArg(unsigned long long v) : number(static_cast<long long>(v)) {} // NOLINT
    FormatArg(const char* v) : text(v ? v : ""), isText(true) {}           // NOLINT
    FormatArg(const std::string& v) : text(v), isText(true) {}             // NOLINT
    long long number = 0;
    std::string_view text;
    bool isText = false;
};
void AppendFormat(std::string& out, std::string_view format, const FormatArg* args, size_t count);
} // namespace krf_detail

// Appends the format with its %d, %u, %X, %x and %s filled with the values,
// in order; "%%" is a percent sign. Texts are copied byte for byte.
template <class... Values>
void KRFAppend(std::string& out, KRFFormat format, const Values&... values) {
    if constexpr (sizeof...(Values) == 0) {
        krf_detail::AppendFormat(out, {format.text, format.length}, nullptr, 0);
    } else {
        const krf_detail::FormatArg args[] = {krf_detail::FormatArg(values)...};
        krf_detail::AppendFormat(out, {format.text, format.length}, args, sizeof...(Values));
    }
}

template <class... Values> std::string KRFFormatText(KRFFormat format, const Values&... values) {
    std::string out;
    KRFAppend(out, format, values...);
    return out;
}

// Appends `text` with each "\n" stored as "\r\n".
void KRFAppendCrLf(std::string& out, std::string_view text);

// Text kept aside on disk while a job runs (a section that grows large): an
// unnamed file in the output's folder, gone when closed, so nothing of it
// can stay behind.
class KRFSpillFile {
public:
    KRFSpillFile() = default;
    ~KRFSpillFile();
    KRFSpillFile(const KRFSpillFile&) = delete;
    KRFSpillFile& operator=(const KRFSpillFile&) = delete;
    // Appends bytes as they are; false (and nothing more taken) after a failure.
    bool Append(const std::filesystem::path& folder, std::string_view bytes);
    int Fd() const { return m_fd; }
    uint64_t Size() const { return m_size; }
    bool Failed() const { return m_failed; }

private:
    int m_fd = -1;
    uint64_t m_size = 0;
    bool m_failed = false;
};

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
    // Appends what a spill file holds, byte for byte (its line feeds are
    // already stored as CR LF).
    void WriteSpilled(const KRFSpillFile& spill);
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
