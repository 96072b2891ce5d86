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

#include "platform/file_write.h"

// clang (15 and 16 alike) crashes making the code of a function that hands
// an immediately evaluated format on as a temporary; built with clang (the
// fuzz targets) the formats are plain constant expressions, which the
// optimizer still folds. GCC, which builds the program, keeps the check that
// only a literal makes a format.
#if defined(__clang__)
#define KRF_CONSTEVAL constexpr
#else
#define KRF_CONSTEVAL consteval
#endif

namespace krf_detail {
// A literal cut, when the program is built, into runs of text as they go
// into the file (each line feed already CR LF), each followed by what ends
// it: a conversion (formats only), "%%" or nothing. Filling it then copies
// the runs whole and never looks for a percent sign or a line feed in the
// text again; a literal without conversions is one copy.
struct Pieces {
    struct Piece {
        uint16_t at = 0;  // where the run starts in `stored`
        uint8_t size = 0; // how long it is
        char end = 0;     // a conversion letter, '%' for "%%", or 0
    };
    static constexpr int kMaxPieces = 16;
    static constexpr size_t kMaxStored = 384;

    KRF_CONSTEVAL Pieces(const char* literal, bool format)
        : text(literal), length(std::char_traits<char>::length(literal)) {
        Piece piece;
        size_t at = 0;
        const auto close = [&](char end) {
            piece.end = end;
            if (count == kMaxPieces) {
                count = kTooMany; // filled the slow way
                return;
            }
            pieces[count++] = piece;
            room += piece.size + (end == '%' ? 1 : 0);
            piece = Piece{};
            piece.at = static_cast<uint16_t>(at);
        };
        for (size_t i = 0; i < length && count != kTooMany;) {
            if (at + 2 > kMaxStored) {
                count = kTooMany;
                break;
            }
            const char c = literal[i];
            if (format && c == '%') {
                if (i + 1 < length) { // a lone percent sign at the end is left out
                    close(literal[i + 1]);
                    ++conversions;
                }
                i += 2;
                continue;
            }
            if (c == '\n')
                stored[at++] = '\r';
            stored[at++] = c;
            piece.size = static_cast<uint8_t>(at - piece.at);
            ++i;
            if (piece.size >= 254)
                close(0);
        }
        if (count != kTooMany && piece.size > 0)
            close(0);
    }
    static constexpr uint8_t kTooMany = 0xFF;
    const char* text;
    size_t length;   // counted when the program is built
    size_t room = 0; // the fixed text's length, each line feed as CR LF
    uint8_t count = 0;
    uint8_t conversions = 0;
    Piece pieces[kMaxPieces] = {};
    char stored[kMaxStored] = {}; // the runs, one after the other
};
} // namespace krf_detail

struct KRFFormat : krf_detail::Pieces {
    // consteval: only a constant expression (a literal) makes a format.
    KRF_CONSTEVAL KRFFormat(const char* format) // NOLINT: implicit on purpose
        : Pieces(format, true) {}
};

// A fixed text of the program, a percent sign being nothing but itself.
struct KRFLiteral : krf_detail::Pieces {
    KRF_CONSTEVAL KRFLiteral(const char* literal) // NOLINT: implicit on purpose
        : Pieces(literal, false) {}
};

// Text stored as it goes into the XML file: each "\n" appended is kept as
// "\r\n" at once, so the text is written out as it is, never converted in
// a pass of its own. Its room grows but is never filled before use.
//
// Text written out (Drop) or only counted (a counting text keeps nothing)
// still counts in Total(): a writer's numbering pass learns from it how
// large each section will be.
class KRFText {
public:
    KRFText() = default;
    KRFText(const KRFText&) = delete;
    KRFText& operator=(const KRFText&) = delete;

    // A fixed text, cut into lines when the program is built.
    KRFText& operator+=(const KRFLiteral& literal);
    // Any other text: file data, made texts.
    void Append(std::string_view text);

    // The text held.
    std::string_view View() const { return {m_data.get(), m_size}; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear() { m_size = 0; }
    void reserve(size_t capacity);
    void Release() { // gives its room back and forgets what was dropped
        m_data.reset();
        m_size = m_capacity = 0;
        m_dropped = 0;
    }
    // What was appended since the text was made or released.
    uint64_t Total() const { return m_dropped + m_size; }
    // What was appended but is not held (written out, or only counted).
    uint64_t Dropped() const { return m_dropped; }
    // Lets go of the text held (it has been written out); its room stays.
    void Drop() {
        m_dropped += m_size;
        m_size = 0;
    }
    // A counting text drops everything appended at once.
    void SetCounting(bool counting) {
        Drop();
        m_counting = counting;
    }
    bool Counting() const { return m_counting; }
    // Counts `n` bytes appended (a counting text's).
    void Count(uint64_t n) { m_dropped += n; }
    // The room of a text, with what it holds.
    struct Storage {
        std::unique_ptr<char[]> data;
        size_t size = 0;
        size_t capacity = 0;
    };
    // Gives the text held, with its room, and takes `spare` (empty) as its
    // room from now on: what it held counts as dropped. No byte is copied.
    Storage Exchange(Storage spare) {
        Storage held{std::move(m_data), m_size, m_capacity};
        m_dropped += m_size;
        m_data = std::move(spare.data);
        m_capacity = m_data ? spare.capacity : 0;
        m_size = 0;
        return held;
    }
    // Room for `n` more bytes at the end, and where what was put there ends.
    char* Room(size_t n) {
        if (m_capacity - m_size < n)
            Grow(n);
        return m_data.get() + m_size;
    }
    void SetEnd(const char* end) {
        m_size = static_cast<size_t>(end - m_data.get());
        if (m_counting)
            Drop();
    }

private:
    void Grow(size_t n);
    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
    uint64_t m_dropped = 0;
    bool m_counting = false;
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
void AppendFormat(std::string& out, const Pieces& format, const FormatArg* args, size_t count);
void AppendFormat(KRFText& out, const Pieces& format, const FormatArg* args, size_t count);
} // namespace krf_detail

// Appends the format with its %d, %u, %X, %x and %s filled with the values,
// in order; "%%" is a percent sign. Texts are copied byte for byte (into a
// KRFText, their line feeds as CR LF like the format's own).
template <class Out, class... Values>
void KRFAppend(Out& out, const KRFFormat& format, const Values&... values) {
    if constexpr (sizeof...(Values) == 0) {
        krf_detail::AppendFormat(out, format, nullptr, 0);
    } else {
        const krf_detail::FormatArg args[] = {krf_detail::FormatArg(values)...};
        krf_detail::AppendFormat(out, format, args, sizeof...(Values));
    }
}

namespace krf_detail {
// A literal as a template argument: its pieces are then cut once, into a
// constant of the program, instead of being built at every call.
template <size_t N> struct Literal {
    consteval Literal(const char (&literal)[N]) { // NOLINT: implicit on purpose
        for (size_t i = 0; i < N; ++i)
            text[i] = literal[i];
    }
    char text[N];
};
template <Literal L> inline constexpr Pieces kFormatPieces{L.text, true};
} // namespace krf_detail

// KRFAppend<"format">(out, values...): the same for the writers that run
// for every record.
template <krf_detail::Literal L, class Out, class... Values>
void KRFAppend(Out& out, const Values&... values) {
    if constexpr (sizeof...(Values) == 0) {
        krf_detail::AppendFormat(out, krf_detail::kFormatPieces<L>, nullptr, 0);
    } else {
        const krf_detail::FormatArg args[] = {krf_detail::FormatArg(values)...};
        krf_detail::AppendFormat(out, krf_detail::kFormatPieces<L>, args, sizeof...(Values));
    }
}

// KRFPut<"text">(out): a fixed text, cut into lines once.
template <krf_detail::Literal L> void KRFPut(KRFText& out) {
    static constexpr krf_detail::Pieces kPieces{L.text, false};
    krf_detail::AppendFormat(out, kPieces, nullptr, 0);
}

template <class... Values> std::string KRFFormatText(KRFFormat format, const Values&... values) {
    std::string out;
    KRFAppend(out, format, values...);
    return out;
}

// Appends `text` with each "\n" stored as "\r\n".
void KRFAppendCrLf(std::string& out, std::string_view text);

class KRFXmlFile {
public:
    // Opens a new, empty file beside `target` (through the file it leads to
    // when it is a link): the one way a file that replaces another is made,
    // synced and renamed. Nothing when it can't be created.
    static std::unique_ptr<KRFXmlFile> Create(const std::filesystem::path& target);
    ~KRFXmlFile(); // a file not committed is removed
    KRFXmlFile(const KRFXmlFile&) = delete;
    KRFXmlFile& operator=(const KRFXmlFile&) = delete;

    // Appends the text, each "\n" stored as "\r\n". After a failed write the
    // rest is ignored and Failed() stays true.
    void Write(std::string_view text);
    // Appends text already in the file's form (a KRFText's).
    void WriteStored(std::string_view bytes);
    // Writes text in the file's form at `at`, ahead of what is appended (a
    // place the appending later passes with Skip).
    void WriteAt(uint64_t at, std::string_view bytes);
    // The same for the whole text `text` holds, which is handed over
    // without a copy: `text` is left empty, with other room.
    void WriteAt(uint64_t at, KRFText& text);
    // Passes `n` bytes that WriteAt fills.
    void Skip(uint64_t n);
    // A counting file writes nothing: it only counts what it is given, to
    // learn where each part of the text will stand. Ending the count starts
    // the file again at its first byte.
    void SetCounting(bool counting);
    bool Failed() const;
    // Writes what is buffered, syncs the file and renames it over the
    // target; false (and the file removed) when any write failed.
    bool Commit();
    // What the file holds so far (or has counted), the buffered bytes included.
    uint64_t Size() const { return m_at + m_buffer.size(); }

    // Writes are made on a thread of the file's own, in the order they are
    // given; false makes every write in the caller's thread (tests).
    static bool& WriteBehind() {
        static bool on = true;
        return on;
    }

private:
    class Flusher;
    class Writer;
    explicit KRFXmlFile(std::unique_ptr<izav::CReplacementFile> file);
    bool Flush();
    // The writer thread, started at the first write; nullptr when it could
    // not be had (the writes are then made here).
    Writer* TheWriter();
    void WriteNow(uint64_t at, std::string_view bytes);

    std::unique_ptr<izav::CReplacementFile> m_file;
    std::unique_ptr<Writer> m_writer;
    bool m_noWriter = false;
    std::string m_buffer;
    uint64_t m_at = 0; // where the buffered bytes go
    bool m_counting = false;
    bool m_failed = false;
    bool m_committed = false;
};
