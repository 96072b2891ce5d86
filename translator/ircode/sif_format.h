// The packed SIF form of an IR code: header fields, time units, gap codes,
// and the bit-packed symbol stream with its markers.
//
// Stream bits are packed least significant bit first. An item is either a
// data symbol (an index into the timing table, in the current width) or an
// 8-bit marker whose low nibble is 1111. Four data bits 1111 at a symbol
// start are written as the escape marker 0xEF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace izav::ircode {

namespace sif {
// Header offsets.
constexpr int kLeadByte = 0;
constexpr int kFormatTag = 1;
constexpr int kFlags = 2;
constexpr int kTableByte = 3;
constexpr int kMultiplier = 4;
constexpr int kGapCode = 5;
constexpr int kTable = 6;
constexpr int kHeaderSize = 6;
constexpr uint8_t kFormatTagValue = 0x0F;
constexpr int kMaxTableEntries = 15;

// Flags (byte 2).
constexpr uint8_t kKindMask = 0xC0;
constexpr uint8_t kKindModulated = 0x40;
constexpr uint8_t kKindUnmodulated = 0x80;
constexpr uint8_t kBase274 = 0x20;
constexpr uint8_t kLongEntries = 0x10;
constexpr uint8_t kGapFormatA = 0x08;
constexpr uint8_t kGapIsPause = 0x04; // SIF_REPTIME_AS_FRAMESEPTIME
constexpr uint8_t kToggleForm = 0x02;
constexpr uint8_t kPulseOnly = 0x01;

// Table byte (byte 3).
constexpr uint8_t kTableCountMask = 0x1F;
constexpr uint8_t kSectionOffsets = 0x20;
constexpr uint8_t kSectionIds = 0x40;

// Markers.
constexpr uint8_t kSilent = 0x0F;
constexpr uint8_t kBlockStart = 0x1F;
constexpr uint8_t kBlockEnd = 0x2F;
constexpr uint8_t kFrame = 0x3F;
constexpr uint8_t kWidth1 = 0x4F;
constexpr uint8_t kWidth2 = 0x5F;
constexpr uint8_t kWidthVariable = 0x6F;
constexpr uint8_t kWidth4 = 0x7F;
constexpr uint8_t kRepeat = 0xAF;
constexpr uint8_t kGap = 0xBF;
constexpr uint8_t kValue = 0xCF;
constexpr uint8_t kEnd = 0xDF;
constexpr uint8_t kEscape = 0xEF;

constexpr bool IsMarker(unsigned byte) {
    return (byte & 0x0F) == 0x0F;
}
} // namespace sif

// Symbol widths; Variable writes 0..2 in two bits and 3..5 in four.
enum class SymbolWidth : int { One = 1, Two = 2, Variable = 3, Four = 4 };

// The width a stream starts in, by the number of timing table entries.
SymbolWidth WidthForTableSize(int entries);
// The width a width marker (0x4F..0x7F) selects.
SymbolWidth WidthForMarker(uint8_t marker);
// Bits of one data symbol in a fixed width (2 for the variable width's slot).
int SlotBits(SymbolWidth width);

// Time units in nanoseconds, from the flags and the unit multiplier.
int64_t TimeUnit(uint8_t flags, uint8_t multiplier);
int64_t LongUnit(uint8_t flags, uint8_t multiplier);
int CarrierWord(uint8_t flags, uint8_t multiplier);
bool IsUnmodulated(uint8_t flags);

struct GapUnits {
    int64_t small;
    int64_t big;
};
// The units of the gap codes (format A or B, by flags bit 3 and the kind).
GapUnits GapUnitsFor(uint8_t flags);
// Time of a gap code in ns.
int64_t GapTime(uint8_t flags, uint8_t gap);
// Gap code of a time in ns, rounded to the nearest unit; the big unit above
// 127 small units. Saturates at 127 big units.
uint8_t EncodeGap(int64_t time, const GapUnits& units);

// The writer the protocol encoders use: symbols go through a pending window
// of up to 8 bits that applies the 0xEF escape at symbol starts.
class SifStreamWriter {
public:
    // `bytes` holds the header written so far; the stream follows it.
    explicit SifStreamWriter(std::vector<uint8_t>& bytes) : m_bytes(bytes) {}

    void PutBits(unsigned value, int n);
    // n = 8: flush, then the byte as a literal; n = 0: flush; n = 3: the
    // variable width; otherwise a data symbol of n bits.
    void PutSymbol(unsigned value, int n);
    // A padding symbol 0 of `pad` bits (when pad != 0), then the marker.
    void PutLiteral(uint8_t byte, int pad);

private:
    std::vector<uint8_t>& m_bytes;
    int m_freeBits = 0;
    unsigned m_pending = 0;
    int m_pendingBits = 0;
};

// Index of the first entry equal to `value` among the first `count`, or 255.
int LookupTableIndex(const uint8_t* table, int count, unsigned value);

// Bounded reader of a stream: every read past the end fails.
class SifStreamReader {
public:
    SifStreamReader(const uint8_t* bytes, std::size_t length, std::size_t startByte)
        : m_bytes(bytes), m_length(length), m_bit(startByte * 8) {}

    // Reads n (<= 16) bits; false when they run past the end.
    bool GetBits(int n, unsigned& value);
    // Looks at the next n bits without consuming them; missing bits read 0.
    unsigned PeekBits(int n) const;
    bool AtEnd() const { return m_bit >= m_length * 8; }
    std::size_t BitPosition() const { return m_bit; }
    // Bytes touched so far (the position rounded up).
    std::size_t BytePosition() const { return (m_bit + 7) / 8; }

    struct Item {
        bool marker = false; // a marker byte other than the escape
        bool escape = false; // 0xEF: four data bits 1111
        unsigned value = 0;  // symbol value or marker byte
        int bits = 0;        // bits the item took
    };
    // The next item in the given width; false past the end.
    bool GetItem(SymbolWidth width, Item& item);

private:
    const uint8_t* m_bytes;
    std::size_t m_length;
    std::size_t m_bit;
};

} // namespace izav::ircode
