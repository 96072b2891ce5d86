// Window text: UTF-8, as the windows show it and the file system names
// files. Model text (labels, names, the string table) is 8-bit text of the
// code page and stays a plain std::string. The two meet only through the
// named conversions here, so that the compiler refuses a std::string where
// window text is wanted: a file name never goes through the code-page
// conversion, and a label never skips it.
//
// Every interface says which one it carries: UiText for titles, status and
// progress texts and the file dialogs' titles; std::filesystem::path for
// paths; std::string for model text (the notifier's texts are model text).
#pragma once

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

namespace izav {

class UiText {
public:
    UiText() = default;
    // The program's own literals: ASCII, the same text in both encodings.
    template <std::size_t N> UiText(const char (&literal)[N]) : m_utf8(literal) {}

    static UiText FromUtf8(std::string utf8);
    static UiText FromCodePage(std::string_view text);
    static UiText FromPath(const std::filesystem::path& path);
    // The last part of a path (a file name).
    static UiText FileNameOf(const std::filesystem::path& path);

    const std::string& Utf8() const { return m_utf8; }
    // The text in the code page; characters it lacks become '?'.
    std::string ToCodePage() const;
    bool empty() const { return m_utf8.empty(); }

    UiText& operator+=(const UiText& more) {
        m_utf8 += more.m_utf8;
        return *this;
    }
    friend UiText operator+(UiText a, const UiText& b) { return a += b; }
    friend bool operator==(const UiText&, const UiText&) = default;

private:
    std::string m_utf8;
};

// A file-system path (UTF-8) put into model text, such as a message box's
// text: converted to the code page, '?' for what it lacks.
std::string PathInModelText(const std::string& utf8Path);

inline std::ostream& operator<<(std::ostream& out, const UiText& text) {
    return out << text.Utf8();
}

} // namespace izav
