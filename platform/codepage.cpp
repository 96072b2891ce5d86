/*
 * Converts text between the 8-bit code page and UTF-8, one code point at a time. Going out, each
 * byte becomes a code point and is appended as UTF-8; coming back, each sequence is decoded
 * strictly and then looked up in the same kHigh table, which keeps the two directions in step.
 * IsValidUtf8 shares that decoder, so it accepts exactly the sequences the conversion can decode.
 * No state is kept between calls.
 */
#include "platform/codepage.h"

#include <algorithm>

namespace izav {
namespace {

// Code points of bytes 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Does not check for surrogates or values above 0x10FFFF; the caller passes only CodePageToUnicode
// results. For example, 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; returns false (and advances by one)
// on an invalid, overlong or surrogate sequence.
bool DecodeUtf8(std::string_view text, size_t& i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    int len = 0;
    // Smallest code point that needs `len` bytes: C0 80 decodes to 0, below 0x80, and is refused
    // as overlong.
    char32_t min = 0;
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return false;
    }
    // Must precede the loop, which reads up to text[i + len - 1].
    if (i + len > text.size()) {
        ++i;
        return false;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so in E2 41 the 41 is still decoded as "A".
            ++i;
            return false;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += len;
    return true;
}

} // namespace

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    char32_t cp;
    while (i < text.size()) {
        if (!DecodeUtf8(text, i, cp))
            return false;
    }
    return true;
}

char32_t CodePageToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0)
        return kHigh[byte - 0x80];
    return byte;
}

bool UnicodeToCodePage(char32_t cp, unsigned char& byte) {
    // 0x80..0x9F must go through the table: 0x81 is found there, but 0x80 is not, since that byte
    // means 0x20AC.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        byte = static_cast<unsigned char>(cp);
        return true;
    }
    for (int k = 0; k < 32; ++k) {
        if (kHigh[k] == cp) {
            byte = static_cast<unsigned char>(0x80 + k);
            return true;
        }
    }
    return false;
}

std::string CodePageToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char c : text)
        AppendUtf8(out, CodePageToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCodePage(std::string_view utf8, char replacement, bool* lossless) {
    // ASCII, most text read from files and databases, is the same in both.
    if (std::all_of(utf8.begin(), utf8.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        if (lossless)
            *lossless = true;
        return std::string(utf8);
    }
    std::string out;
    out.reserve(utf8.size());
    bool clean = true;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        unsigned char byte = 0;
        if (DecodeUtf8(utf8, i, cp) && UnicodeToCodePage(cp, byte)) {
            out += static_cast<char>(byte);
        } else {
            // A malformed sequence costs one replacement per byte skipped, so a final E2 82 gives
            // two; a valid code point outside the page gives one.
            out += replacement;
            clean = false;
        }
    }
    if (lossless)
        *lossless = clean;
    return out;
}

} // namespace izav
