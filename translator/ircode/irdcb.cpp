// Parsing and formatting of the hex word text.
#include "translator/ircode/irdcb.h"

#include <algorithm>
#include <cstdio>

#include "translator/ircode/ircode_errors.h"

namespace izav::ircode {

// Moves a code between three forms: the struct, a flat array of words and hex text. Both readers
// fill a fresh, zeroed struct through a table of header field pointers, so words not supplied stay
// 0. The parser consumes its text from the front word by word and stores the code only after the
// counts agree with the words read. Both writers go through Word, which gives the struct its flat
// numbering.
static_assert(sizeof(IRDCB) == kBlockWords * sizeof(uint16_t),
              "IRDCB must be the plain word block");

uint16_t IRDCB::Word(int i) const {
    switch (i) {
    case 0:
        return details;
    case 1:
        return carrier;
    case 2:
        return onceCtr;
    case 3:
        return repeatCtr;
    default:
        // Word 5 is data[1]; an index outside the block gives 0.
        return (i >= kHeaderWords && i < kBlockWords) ? data[i - kHeaderWords] : 0;
    }
}

IRDCB IRDCB::FromWords(const uint16_t* words, std::size_t count) {
    IRDCB code;
    if (words == nullptr)
        return code;
    // Extra input words are ignored, which keeps the data index within the array.
    count = std::min<std::size_t>(count, kBlockWords);
    uint16_t* header[kHeaderWords] = {&code.details, &code.carrier, &code.onceCtr, &code.repeatCtr};
    for (std::size_t i = 0; i < count; ++i) {
        if (i < kHeaderWords)
            *header[i] = words[i];
        else
            code.data[i - kHeaderWords] = words[i];
    }
    return code;
}

void IRDCB::ToWords(uint16_t* words) const {
    // The target must hold all 624 words, whatever the counts say.
    for (int i = 0; i < kBlockWords; ++i)
        words[i] = Word(i);
}

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One word of exactly four hex digits after optional white space; words may
// also follow each other without blanks. No sign, no "0x".
bool ReadHexWord(std::string_view& rest, uint16_t& word) {
    std::size_t i = 0;
    while (i < rest.size() && IsSpace(rest[i]))
        ++i;
    // The loop stops at the size at the latest, so this subtraction cannot wrap.
    if (rest.size() - i < 4)
        return false;
    unsigned value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const int d = HexDigit(rest[i + k]);
        if (d < 0)
            return false;
        value = (value << 4) | unsigned(d);
    }
    word = uint16_t(value);
    // Consumed only on success; a failed read leaves the text where it was.
    rest.remove_prefix(i + 4);
    return true;
}

} // namespace

bool ParseIRHexText(std::string_view text, IRDCB& out, std::string& error) {
    // Without this, trailing blanks would count as a further word and fail as bad data.
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);

    IRDCB code;
    uint16_t* header[kHeaderWords] = {&code.details, &code.carrier, &code.onceCtr, &code.repeatCtr};
    static const char* const kHeaderErrors[kHeaderWords] = {kErrDetails, kErrCarrier, kErrOnceCtr,
                                                            kErrRepeatCtr};
    for (int i = 0; i < kHeaderWords; ++i) {
        if (!ReadHexWord(text, *header[i])) {
            error = kHeaderErrors[i];
            return false;
        }
    }
    int words = 0;
    // The limit of 512 also keeps the index inside the 620-word array.
    while (!text.empty() && words < kMaxTextDataWords) {
        if (!ReadHexWord(text, code.data[words])) {
            error = kErrData;
            return false;
        }
        ++words;
    }
    if (!text.empty()) {
        error = kErrTooManyWords;
        return false;
    }
    // Counts 0 and 2 require 4 data words; 3 or 5 are refused.
    if (code.DataWordCount() != words) {
        error = kErrCountMismatch;
        return false;
    }
    out = code;
    return true;
}

std::string FormatIRHexText(const IRDCB& code) {
    // Counts can claim up to 262140 words, so they are cut to 620 before the loop.
    const int words = std::min(code.DataWordCount(), kDataWords);
    std::string text;
    // Four digits and a blank per word; the first word has no blank.
    text.reserve(std::size_t(kHeaderWords + words) * 5);
    char buffer[8];
    for (int i = 0; i < kHeaderWords + words; ++i) {
        std::snprintf(buffer, sizeof buffer, i == 0 ? "%04x" : " %04x", unsigned(code.Word(i)));
        text += buffer;
    }
    return text;
}

} // namespace izav::ircode
