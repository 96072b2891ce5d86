/*
 * Builds window text from UTF-8, code-page text and paths, each factory ending in FromUtf8, and
 * converts it back to code-page text.
 */
#include "platform/ui_text.h"

#include "platform/codepage.h"

namespace izav {

UiText UiText::FromUtf8(std::string utf8) {
    UiText t;
    t.m_utf8 = std::move(utf8);
    return t;
}

UiText UiText::FromCodePage(std::string_view text) {
    return FromUtf8(CodePageToUtf8(text));
}

UiText UiText::FromPath(const std::filesystem::path& path) {
    const std::u8string s = path.u8string();
    return FromUtf8(std::string(s.begin(), s.end()));
}

UiText UiText::FileNameOf(const std::filesystem::path& path) {
    // Names that come from the original platform separate with '\'.
    std::string s = FromPath(path).Utf8();
    const auto cut = s.find_last_of("/\\");
    // Without a separator the whole text is the name; "dir/" gives an empty one, because the cut
    // is its last character.
    return FromUtf8(cut == std::string::npos ? s : s.substr(cut + 1));
}

std::string UiText::ToCodePage() const {
    return Utf8ToCodePage(m_utf8);
}

std::string PathInModelText(const std::string& utf8Path) {
    return Utf8ToCodePage(utf8Path);
}

} // namespace izav
