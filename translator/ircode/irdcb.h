// The IRDCB word block that describes one IR code, and its text form: words
// as 4-digit lower-case hex numbers separated by single blanks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "translator/ircode/ircode_api.h"

namespace izav::ircode {

constexpr int kHeaderWords = KPS_IRDCB_HEADER_WORDS;
constexpr int kDataWords = KPS_IRDCB_DATA_WORDS;
constexpr int kBlockWords = KPS_IRDCB_WORDS;
// The text form accepts fewer data words than the block holds.
constexpr int kMaxTextDataWords = 512;

// Code types (`details`).
constexpr uint16_t kTypeLearned = 0x0000;
constexpr uint16_t kTypeLearnedUnmodulated = 0x0100;
constexpr uint16_t kTypeGenerator4000 = 0x4000;
constexpr uint16_t kTypeRC5 = 0x5000;
constexpr uint16_t kTypeRC5x = 0x5001;
constexpr uint16_t kTypeRC6 = 0x6000;
constexpr uint16_t kTypeRC6Mode6 = 0x606A;
constexpr uint16_t kTypeRC6Mode6Customer = 0x616A;
constexpr uint16_t kTypeProtocol = 0x7000;
constexpr uint16_t kTypeNec = 0x9000;
constexpr uint16_t kTypeNecInverted = 0x9001;
constexpr uint16_t kTypeNecFrameFirst = 0x900A;
constexpr uint16_t kTypeNecFrameLast = 0x900E;

// Header words, then the data words: the once part's burst pairs, then the
// repeat part's (on-time, off-time in carrier periods). Protocol types keep
// their fields in data words 0.. (block words 4..) instead.
struct IRDCB {
    uint16_t details = 0;
    uint16_t carrier = 0;
    uint16_t onceCtr = 0;
    uint16_t repeatCtr = 0;
    std::array<uint16_t, kDataWords> data{};

    // 2 * (onceCtr + repeatCtr), without 16-bit overflow.
    int DataWordCount() const { return 2 * (int(onceCtr) + int(repeatCtr)); }
    // Word i of the whole block (0..3 header, 4.. data); 0 outside the block.
    uint16_t Word(int i) const;

    // Reads `count` words (the header included); words beyond count are 0.
    static IRDCB FromWords(const uint16_t* words, std::size_t count);
    // Writes all kBlockWords words.
    void ToWords(uint16_t* words) const;

    bool operator==(const IRDCB&) const = default;
};

// Parses hex word text. On success stores into `out` (its words beyond the
// parsed ones become 0) and returns true; otherwise leaves `out` as it is and
// sets `error` to the numbered message.
bool ParseIRHexText(std::string_view text, IRDCB& out, std::string& error);

// "%04x %04x %04x %04x" and " %04x" per data word. Counts that claim more
// words than the block holds are cut at the block's end.
std::string FormatIRHexText(const IRDCB& code);

} // namespace izav::ircode
