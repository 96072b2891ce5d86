// 8-bit text of the system code page (Windows-1252) to and from UTF-8.
// Model text is 8-bit; XML documents and the GUI speak UTF-8. Every byte
// round-trips: the five bytes that Windows-1252 leaves undefined map to the
// C1 code points of the same value.
#pragma once

#include <string>
#include <string_view>

namespace izav {

// The Unicode code point of one code-page byte.
char32_t CodePageToUnicode(unsigned char byte);

// The code-page byte of a code point; false when the code page has none.
bool UnicodeToCodePage(char32_t cp, unsigned char& byte);

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view text);

// Code-page text to UTF-8. Never fails.
std::string CodePageToUtf8(std::string_view text);

// UTF-8 to code-page text. Invalid UTF-8 sequences and code points outside
// the code page become `replacement`; `lossless`, when given, tells whether
// nothing had to be replaced.
std::string Utf8ToCodePage(std::string_view utf8, char replacement = '?', bool* lossless = nullptr);

} // namespace izav
