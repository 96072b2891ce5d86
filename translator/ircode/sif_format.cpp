// Units, gap codes and the stream writer and reader of the SIF form.
#include "translator/ircode/sif_format.h"

namespace izav::ircode {

// Packs timing-table indexes and marker bytes into the SIF bit stream and reads them back, and
// converts header flags, multiplier and gap codes into times. On writing, symbols collect in a
// pending window until a nibble can be tested for the escape, then go out bit by bit; on reading,
// each item is classified by peeking before bits are consumed. Both sides must use the same symbol
// width at the same point, since the stream carries no per-symbol length.
SymbolWidth WidthForTableSize(int entries) {
    if (entries <= 2)
        return SymbolWidth::One;
    if (entries <= 4)
        return SymbolWidth::Two;
    if (entries <= 6)
        return SymbolWidth::Variable;
    return SymbolWidth::Four;
}

SymbolWidth WidthForMarker(uint8_t marker) {
    switch (marker) {
    case sif::kWidth1:
        return SymbolWidth::One;
    case sif::kWidth2:
        return SymbolWidth::Two;
    case sif::kWidthVariable:
        return SymbolWidth::Variable;
    default:
        return SymbolWidth::Four;
    }
}

int SlotBits(SymbolWidth width) {
    // The enum value 3 of Variable is a tag, not a bit count, so it cannot be cast like the
    // others.
    return width == SymbolWidth::Variable ? 2 : int(width);
}

bool IsUnmodulated(uint8_t flags) {
    return (flags & sif::kKindMask) == sif::kKindUnmodulated;
}

int64_t TimeUnit(uint8_t flags, uint8_t multiplier) {
    const bool base274 = IsUnmodulated(flags) || (flags & sif::kBase274) != 0;
    return int64_t(multiplier) * (base274 ? 274 : 250);
}

int64_t LongUnit(uint8_t flags, uint8_t multiplier) {
    const bool modulated = !IsUnmodulated(flags);
    return (modulated && multiplier == 8) ? 97544 : 17536;
}

int CarrierWord(uint8_t flags, uint8_t multiplier) {
    const uint8_t kind = flags & sif::kKindMask;
    // This test comes first because an unmodulated code returns 13 whatever its multiplier or base
    // flag.
    if (kind == sif::kKindUnmodulated)
        return 13;
    if ((flags & sif::kBase274) != 0 && kind != sif::kKindModulated)
        return 1;
    // Integer division: multiplier 8 on base 250 gives 2000 / 241 = 8. A multiplier of 0 gives 0,
    // so check before dividing by the result.
    return int(TimeUnit(flags, multiplier) / 241);
}

GapUnits GapUnitsFor(uint8_t flags) {
    if ((flags & sif::kGapFormatA) == 0)
        return {500000, 4000000};
    if (IsUnmodulated(flags))
        return {140288, 2244608};
    return {561152, 2244608};
}

int64_t GapTime(uint8_t flags, uint8_t gap) {
    const GapUnits units = GapUnitsFor(flags);
    return int64_t(gap & 0x7F) * ((gap & 0x80) ? units.big : units.small);
}

uint8_t EncodeGap(int64_t time, const GapUnits& units) {
    if (time < 0)
        time = 0;
    if (time > 127 * units.small) {
        // Adding half a unit rounds to nearest. With units of 0.5 and 4 ms, 70 ms exceeds 63.5 ms,
        // so it becomes 72 / 4 = 18, stored as 0x92 and read back as 72 ms.
        const int64_t v = (units.big / 2 + time) / units.big;
        return uint8_t((v > 127 ? 127 : v) | 0x80);
    }
    const int64_t v = (units.small / 2 + time) / units.small;
    return uint8_t(v > 127 ? 127 : v);
}

void SifStreamWriter::PutBits(unsigned value, int n) {
    while (n > 0) {
        // Zero free bits means the last byte is full or belongs to the header, so a new one
        // starts. Nothing else may append to the vector while a byte is partly filled.
        if (m_freeBits == 0) {
            m_bytes.push_back(0);
            m_freeBits = 8;
        }
        const int used = 8 - m_freeBits;
        const int take = n < m_freeBits ? n : m_freeBits;
        m_bytes.back() = uint8_t(m_bytes.back() | ((value & ((1u << take) - 1)) << used));
        value >>= take;
        n -= take;
        m_freeBits -= take;
    }
}

void SifStreamWriter::PutSymbol(unsigned value, int n) {
    if (n == 8 || n == 0) {
        // Fewer than four bits are pending here, so no escape can be due.
        PutBits(m_pending, m_pendingBits);
        m_pending = 0;
        m_pendingBits = 0;
        if (n == 8)
            PutBits(value & 0xFF, 8);
        return;
    }
    if (n == 3) {
        if (value > 2) {
            // Values 3, 4 and 5 become 1100, 1101 and 1110; the set upper two bits tell the reader
            // that the symbol is four bits long.
            value = (value - 3) | 12;
            n = 4;
        } else {
            n = 2;
        }
    }
    m_pending |= (value & ((1u << n) - 1)) << m_pendingBits;
    m_pendingBits += n;
    if (m_pendingBits < 4)
        return;
    // Two-bit symbols 3 and 3 fill the nibble with 1111 and leave as 0xEF; written raw, they would
    // read as the start of a marker.
    if ((m_pending & 0x0F) == 0x0F) {
        PutBits(sif::kEscape, 8);
        m_pending >>= 4;
        m_pendingBits -= 4;
        return;
    }
    PutBits(m_pending & ((1u << n) - 1), n);
    m_pending >>= n;
    m_pendingBits -= n;
}

void SifStreamWriter::PutLiteral(uint8_t byte, int pad) {
    // The zero symbol breaks a run of ones. In two-bit width, symbol 3 directly followed by 0xDF
    // would show the reader 1111 two bits too early.
    if (pad != 0)
        PutSymbol(0, pad);
    PutSymbol(byte, 8);
}

int LookupTableIndex(const uint8_t* table, int count, unsigned value) {
    for (int i = 0; i < count; ++i) {
        if (table[i] == value)
            return i;
    }
    return 255;
}

bool SifStreamReader::GetBits(int n, unsigned& value) {
    // A failed read leaves both the position and `value` unchanged.
    if (m_bit + std::size_t(n) > m_length * 8)
        return false;
    value = PeekBits(n);
    m_bit += std::size_t(n);
    return true;
}

unsigned SifStreamReader::PeekBits(int n) const {
    unsigned value = 0;
    for (int i = 0; i < n; ++i) {
        const std::size_t bit = m_bit + std::size_t(i);
        if (bit >= m_length * 8)
            break;
        value |= unsigned((m_bytes[bit / 8] >> (bit % 8)) & 1) << i;
    }
    return value;
}

bool SifStreamReader::GetItem(SymbolWidth width, Item& item) {
    item = Item{};
    if ((PeekBits(4) & 0x0F) == 0x0F) {
        if (!GetBits(8, item.value))
            return false;
        item.bits = 8;
        // The value stays 0xEF; the caller has to split the four one-bits into symbols of its
        // width.
        item.escape = item.value == sif::kEscape;
        item.marker = !item.escape;
        return true;
    }
    int n = int(width);
    if (width == SymbolWidth::Variable) {
        const unsigned look = PeekBits(6);
        // Four ones after the first two bits are a following marker's low nibble, so the symbol is
        // a short one and those ones are not its length flag.
        if (((look >> 2) & 0x0F) == 0x0F)
            n = 2;
        else
            n = ((look >> 2) & 0x03) == 0x03 ? 4 : 2;
    }
    if (!GetBits(n, item.value))
        return false;
    item.bits = n;
    // Undoes the writer's mapping: 1101 keeps its low bits 01 and gives 4.
    if (width == SymbolWidth::Variable && n == 4)
        item.value = (item.value & 0x03) + 3;
    return true;
}

} // namespace izav::ircode
