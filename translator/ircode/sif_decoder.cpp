// The SIF decoder: variant selection, gap normalisation, protocol rebuilding
// and the stream walk that writes the burst pairs.
#include "translator/ircode/sif_decoder.h"

#include <algorithm>

#include "translator/ircode/protocol_encoders.h"
#include "translator/ircode/protocol_table.h"
#include "translator/ircode/sif_format.h"

namespace izav::ircode {

namespace {

// A range test, so it depends on the width marker constants lying between kWidth1 and kWidth4.
bool IsWidthMarker(unsigned m) {
    return m >= sif::kWidth1 && m <= sif::kWidth4;
}

// Markers that the protocol readers step over: they carry no duration.
bool IsPassedOver(unsigned m) {
    return m == sif::kBlockStart || m == sif::kBlockEnd || m == sif::kFrame || IsWidthMarker(m) ||
           m == sif::kRepeat;
}

// Reads the stream's items: markers (width markers applied) and data
// symbols, with the escape expanded and the padding symbol marked.
class ItemReader {
public:
    // The reader works on the vector's own buffer, so the SIF must stay alive and keep its size
    // while items are read.
    ItemReader(const std::vector<uint8_t>& sif, std::size_t start, SymbolWidth width)
        : m_reader(sif.data(), sif.size(), start), m_width(width) {}

    struct Item {
        bool marker = false;
        unsigned value = 0;   // symbol value or marker byte
        bool padding = false; // a 0 symbol right before a marker other than 0xEF
    };

    // False past the end, and for an escape in the variable width, which
    // stands for no symbol value.
    bool Next(Item& item) {
        item = Item{};
        if (m_escapeLeft > 0) {
            --m_escapeLeft;
            // The escape stands for symbols whose bits are all ones: value 1 in width 1, 3 in
            // width 2, 15 in width 4.
            item.value = (1u << int(m_width)) - 1;
            return true;
        }
        SifStreamReader::Item raw;
        if (!m_reader.GetItem(m_width, raw))
            return false;
        if (raw.escape) {
            if (m_width == SymbolWidth::Variable)
                return false;
            // An escape covers four bits of symbols, this one included: width 1 leaves 3 more to
            // hand out, width 2 leaves 1 and width 4 none.
            m_escapeLeft = 4 / int(m_width) - 1;
            item.value = (1u << int(m_width)) - 1;
            return true;
        }
        item.marker = raw.marker;
        item.value = raw.value;
        // The new width applies from the next item on. The marker itself is still returned, so
        // callers have to pass over it.
        if (item.marker && IsWidthMarker(item.value))
            m_width = WidthForMarker(uint8_t(item.value));
        if (!item.marker && item.value == 0) {
            const unsigned next = m_reader.PeekBits(8);
            // Looks ahead without consuming. A 0 symbol followed by a byte with low half F is
            // filler before a marker, and counting it as data would add a duration that is not
            // there.
            item.padding = (next & 0x0F) == 0x0F && next != sif::kEscape;
        }
        return true;
    }

    // Reads the byte that follows a kGap or kValue marker. It has to be fetched before the next
    // call of Next, which would otherwise take it for symbols.
    bool GetByte(unsigned& value) { return m_reader.GetBits(8, value); }

private:
    SifStreamReader m_reader;
    SymbolWidth m_width;
    int m_escapeLeft = 0;
};

// The index must be below layout.entries; the caller checks that, since a symbol value can be
// larger than the table.
int64_t EntryDuration(const SifLayout& layout, const std::vector<uint8_t>& sif, unsigned index) {
    const int64_t e = sif[layout.tableAt + index];
    return (layout.flags & sif::kLongEntries) ? e * LongUnit(layout.flags, layout.multiplier)
                                              : e * TimeUnit(layout.flags, layout.multiplier);
}

} // namespace

bool ParseSifLayout(const std::vector<uint8_t>& sif, SifLayout& layout) {
    // Makes the fixed header fields below readable without further size checks.
    if (sif.size() <= std::size_t(sif::kHeaderSize))
        return false;
    if (sif[sif::kLeadByte] != 0x00 || sif[sif::kFormatTag] != sif::kFormatTagValue)
        return false;
    layout.flags = sif[sif::kFlags];
    layout.entries = sif[sif::kTableByte] & sif::kTableCountMask;
    layout.multiplier = sif[sif::kMultiplier];
    layout.gap = sif[sif::kGapCode];
    if (layout.entries > sif::kMaxTableEntries || layout.multiplier == 0)
        return false;
    layout.tableAt = sif::kTable;
    layout.sectionAt = layout.tableAt + std::size_t(layout.entries);
    std::size_t at = layout.sectionAt;
    // The top bits of the table byte tell which section lists follow the duration table: sizes,
    // ids or both.
    const uint8_t sections = sif[sif::kTableByte] & (sif::kSectionOffsets | sif::kSectionIds);
    if (sections != 0) {
        if (at >= sif.size())
            return false;
        const std::size_t each = sections == (sif::kSectionOffsets | sif::kSectionIds) ? 2 : 1;
        // One count byte, then one or two bytes per section: 3 sections with ids and sizes take 1
        // + 2 * 3 = 7 bytes.
        at += 1 + each * sif[at];
    }
    layout.streamAt = at;
    // The stream lies behind the table and the section list, so this one test also proves that
    // both are inside the SIF.
    return at < sif.size();
}

// Cuts one section and one toggle variant out of a SIF and writes them as a plain SIF without a
// section list. `out` is assigned at the very end, so a failure leaves it as it was.
bool DecompressSIF(const std::vector<uint8_t>& sif, int sectionId, uint8_t toggle,
                   std::vector<uint8_t>& out) {
    SifLayout layout;
    if (!ParseSifLayout(sif, layout))
        return false;
    std::vector<uint8_t> result(sif.begin(), sif.begin() + long(layout.sectionAt));
    // The section list is not copied, so its flags must go too, or ParseSifLayout would read the
    // start of the stream as a list.
    result[sif::kTableByte] &= sif::kTableCountMask;

    // Where the wanted section starts.
    std::size_t start = layout.streamAt;
    const uint8_t sections = sif[sif::kTableByte] & (sif::kSectionOffsets | sif::kSectionIds);
    if (sections != 0) {
        const std::size_t count = sif[layout.sectionAt];
        const std::size_t first = layout.sectionAt + 1;
        // Sizes without ids: the section number counts from 0 and the sizes before it are added
        // up. With sizes 10 and 12, section 1 starts 10 bytes into the stream and section 2,
        // behind the last size, 22 bytes.
        if (sections == sif::kSectionOffsets) {
            if (count < std::size_t(sectionId))
                return false;
            for (int i = 0; i < sectionId; ++i)
                start += sif[first + std::size_t(i)];
        } else if (sections == sif::kSectionIds) {
            // Ids without sizes: the id must be listed, but the start stays at the beginning of
            // the stream.
            if (std::find(sif.begin() + long(first), sif.begin() + long(first + count),
                          uint8_t(sectionId)) == sif.begin() + long(first + count))
                return false;
        } else {
            std::size_t i = 0;
            for (; i < count; ++i) {
                // Each distance counts from the previous section's start and is added before the
                // id is compared: with the pairs (1, 0) and (2, 9), id 2 starts at 9.
                start += sif[first + 2 * i + 1];
                if (sif[first + 2 * i] == sectionId)
                    break;
            }
            if (i == count)
                return false;
        }
        if (start >= sif.size())
            return false;
    }

    // The block before the variants and the variants the toggle selects,
    // copied bit for bit.
    SifStreamReader reader(sif.data(), sif.size(), start);
    SymbolWidth width = WidthForTableSize(layout.entries);
    // The width that a reader of the output would be in at this point. It drifts from `width` when
    // a width marker sits in a variant that is not copied.
    SymbolWidth outWidth = width;
    SifStreamWriter copy(result);
    int variant = 0; // variants opened so far
    bool inBlock = false;
    for (;;) {
        SifStreamReader::Item item;
        if (!reader.GetItem(width, item))
            return false;
        const bool marker = item.marker;
        unsigned value = 0;
        const bool takesValue = marker && (item.value == sif::kGap || item.value == sif::kValue);
        // The value byte is read before the decision to copy, so a skipped variant's values are
        // not mistaken for items.
        if (takesValue && !reader.GetBits(8, value))
            return false;
        // The end marker is written whichever variant is current, as the last variant may be a
        // skipped one.
        if (marker && item.value == sif::kEnd) {
            copy.PutBits(sif::kEnd, 8);
            break;
        }
        if (marker && item.value == sif::kBlockStart)
            inBlock = true;
        // Frame markers inside a block do not open a variant, since a block belongs to every
        // toggle.
        if (marker && item.value == sif::kFrame && !inBlock)
            ++variant;
        if (marker && IsWidthMarker(item.value))
            width = WidthForMarker(uint8_t(item.value));
        // Variant 0 is what precedes the first frame. Toggle 0 takes variant 1, toggle 1 takes
        // variant 2, and 0xFF takes them all.
        const bool wanted = inBlock || variant == 0 || toggle == 0xFF || variant == toggle + 1;
        // Cleared after `wanted` is worked out, so the block's end marker is still copied with its
        // block.
        if (marker && item.value == sif::kBlockEnd)
            inBlock = false;
        if (!wanted)
            continue;
        unsigned bits = item.value;
        // The reader returns four-bit symbols of the variable width as values from 3 up. They are
        // turned back into their bit form: 3 becomes 12, 4 becomes 13.
        if (!marker && !item.escape && item.bits == 4 && width == SymbolWidth::Variable)
            bits = (item.value - 3) | 12;
        copy.PutBits(bits, item.bits);
        if (takesValue)
            copy.PutBits(value, 8);
        if (marker && IsWidthMarker(item.value))
            outWidth = width;
        // A variant read in another width than the output stands in gets
        // its width marker.
        if (marker && item.value == sif::kFrame && outWidth != width) {
            // Indexed by the numeric value of SymbolWidth, so the order has to follow that enum;
            // entry 0 is unused.
            static const uint8_t kWidthMarkers[] = {0, sif::kWidth1, sif::kWidth2,
                                                    sif::kWidthVariable, sif::kWidth4};
            copy.PutBits(kWidthMarkers[int(width)], 8);
            outWidth = width;
        }
        // Tested after each item, so the output cannot grow far past the limit on a long stream.
        if (result.size() > kDecompressArea)
            return false;
    }
    if (result.size() > kDecompressArea)
        return false;
    out = std::move(result);
    return true;
}

// Turns a gap given as a whole frame period into the pause left after the frame. With a period of
// 100, entries adding up to 60 and an explicit gap of 10, the pause is 30. The SIF is changed at
// the end marker alone, so a failure leaves it untouched.
bool NormaliseGap(std::vector<uint8_t>& sif) {
    SifLayout layout;
    if (!ParseSifLayout(sif, layout))
        return false;
    // The flag set below ends a second call here; DecodeSIF depends on this, as it may pass the
    // same SIF through twice.
    if (layout.flags & sif::kGapIsPause)
        return true;
    const int64_t period = GapTime(layout.flags, layout.gap);
    int64_t rest = period;
    ItemReader reader(sif, layout.streamAt, WidthForTableSize(layout.entries));
    ItemReader::Item item;
    while (reader.Next(item)) {
        if (!item.marker) {
            if (item.padding)
                continue;
            // A symbol outside the table has no duration. That is acceptable in a pulse-only code
            // and an error in others.
            if (int(item.value) < layout.entries)
                rest -= EntryDuration(layout, sif, item.value);
            else if (!(layout.flags & sif::kPulseOnly))
                return false;
            continue;
        }
        unsigned value = 0;
        switch (item.value) {
        case sif::kRepeat:
            // The period spans the repeat part, so what was subtracted for the symbols before it
            // is given back.
            rest = period;
            break;
        case sif::kGap:
            if (!reader.GetByte(value))
                return false;
            rest -= GapTime(layout.flags, uint8_t(value));
            break;
        case sif::kValue:
            if (!reader.GetByte(value))
                return false;
            break;
        case sif::kEnd:
            sif[sif::kGapCode] = EncodeGap(rest, GapUnitsFor(layout.flags));
            sif[sif::kFlags] |= sif::kGapIsPause;
            return true;
        default:
            break;
        }
    }
    return false;
}

bool UnpackSIF(std::vector<uint8_t>& sif, uint8_t& toggle) {
    if (sif.size() > std::size_t(sif::kFlags) && (sif[sif::kFlags] & sif::kToggleForm)) {
        std::vector<uint8_t> variant;
        // When no variant can be cut out, the SIF and the toggle stay as they are and the gap step
        // still runs.
        if (DecompressSIF(sif, 1, toggle, variant) && !variant.empty()) {
            // Without clearing the flag, the next UnpackSIF would try to select a variant from an
            // already selected one.
            variant[sif::kFlags] &= uint8_t(~sif::kToggleForm);
            sif = std::move(variant);
            // Flips between 0 and 1, so successive calls with the same counter deliver the two
            // variants in turn.
            toggle ^= 1;
        }
    }
    return NormaliseGap(sif);
}

namespace {

// The table values of the data symbols of the stream's first variant, up to
// 0xDF; false for a marker that an RC5 or RC6 code does not carry, or 50 runs.
bool ProtocolRuns(const std::vector<uint8_t>& sif, const SifLayout& layout,
                  std::vector<int>& runs) {
    ItemReader reader(sif, layout.streamAt, WidthForTableSize(layout.entries));
    ItemReader::Item item;
    while (reader.Next(item)) {
        if (!item.marker) {
            if (int(item.value) >= layout.entries)
                return false;
            // Collects the raw table byte, not a time. The callers have limited the multiplier
            // beforehand, so their windows can be given in table units.
            runs.push_back(sif[layout.tableAt + item.value]);
            // The 50th run fails the code, so at most 49 are handed back.
            if (runs.size() >= 50)
                return false;
            continue;
        }
        if (IsPassedOver(item.value))
            continue;
        unsigned value = 0;
        switch (item.value) {
        case sif::kGap:
        case sif::kValue:
            if (!reader.GetByte(value))
                return false;
            break;
        case sif::kEnd:
            return true;
        default:
            return false;
        }
    }
    return false;
}

// Value ranges (in table units) of runs of 1, 2, ... half-bits; an empty
// range for a length that may not occur.
struct Window {
    // Both ends are included. {0, -1} holds no number and serves as the empty range, keeping later
    // windows at the right index.
    int low, high;
};

bool RunsToHalfBits(const std::vector<int>& runs, const std::vector<Window>& windows,
                    std::vector<uint8_t>& half) {
    // The first run is an on-time and the level flips after each one. The window's index plus 1 is
    // the run's length: with {31, 33} and {61, 67}, the runs 32 and 64 give the half-bits 1, 0, 0.
    uint8_t level = 1;
    for (int run : runs) {
        std::size_t n = 0;
        while (n < windows.size() && !(run >= windows[n].low && run <= windows[n].high))
            ++n;
        if (n == windows.size())
            return false;
        half.insert(half.end(), n + 1, level);
        level ^= 1;
    }
    return true;
}

// Manchester bits (`one` is the first half of a 1); the dropped final
// off-run reads as off. False for a pair of equal halves.
bool HalfBitsToValue(const std::vector<uint8_t>& half, std::size_t from, int bits, uint8_t one,
                     uint32_t& value) {
    // The first bit read becomes the highest. The half-bits 1, 0, 0, 1 give binary 10 when `one`
    // is 1 and 01 when it is 0.
    value = 0;
    for (int i = 0; i < bits; ++i) {
        const std::size_t at = from + std::size_t(2 * i);
        const uint8_t first = at < half.size() ? half[at] : 0;
        const uint8_t second = at + 1 < half.size() ? half[at + 1] : 0;
        if (first == second)
            return false;
        value = (value << 1) | (first == one ? 1u : 0u);
    }
    return true;
}

bool InAny(int v, std::initializer_list<Window> windows) {
    for (const Window& w : windows) {
        if (v >= w.low && v <= w.high)
            return true;
    }
    return false;
}

} // namespace

// Returns 0xF1 for plain RC5, 0xF2 for RC5x and 0 for neither. The table is tested before the
// stream, and `value` is written on success alone.
int RecogniseRC5(const std::vector<uint8_t>& sif, uint32_t& value) {
    SifLayout layout;
    if (!ParseSifLayout(sif, layout) || layout.multiplier < 97 || layout.multiplier > 105)
        return 0;
    int pauses = 0;
    for (int i = 0; i < layout.entries; ++i) {
        const int e = sif[layout.tableAt + std::size_t(i)];
        if (InAny(e, {{30, 34}, {60, 68}}))
            continue;
        // Lets a single long entry through; a second one makes the count 2 and the SIF is refused.
        if (e >= 118 && e <= 202 && ++pauses == 1)
            continue;
        return 0;
    }
    std::vector<int> runs;
    if (!ProtocolRuns(sif, layout, runs))
        return 0;
    // The frame's half-bits with the unsent first half of the start bit.
    std::vector<uint8_t> half = {0};
    // One half-bit is about 32 units. The RC5x pause of four half-bits can merge with an off half
    // on either side, which gives runs of 4, 5 or 6 half-bits, around 128, 160 and 192. Three
    // cannot occur.
    const std::vector<Window> windows =
        pauses == 0
            ? std::vector<Window>{{31, 33}, {61, 67}}
            : std::vector<Window>{{31, 33}, {61, 67}, {0, -1}, {119, 137}, {151, 169}, {183, 201}};
    if (!RunsToHalfBits(runs, windows, half))
        return 0;
    uint32_t bits = 0;
    if (pauses == 0) {
        // In RC5 a 1 is off then on, hence `one` is 0. The 14 bits must open with a start bit of
        // 1.
        if (!HalfBitsToValue(half, 0, 14, 0, bits) || (bits >> 13) != 1)
            return 0;
        const uint32_t s2 = (bits >> 12) & 1;
        const uint32_t system = (bits >> 6) & 31;
        // The second start bit is the inverted seventh command bit. With system 5 and low command
        // bits 12, s2 = 1 gives command 12 and value 5 * 256 + 12 = 1292, while s2 = 0 gives
        // command 76 and value 1356. The toggle bit, bit 11, is left out.
        const uint32_t command = (bits & 63) + (s2 ? 0 : 64);
        value = (system << 8) | command;
        return 0xF1;
    }
    // RC5x: 8 bits, a pause of four off half-bits, 12 bits.
    uint32_t tail = 0;
    // The first 8 bits fill half-bits 0 to 15, the pause 16 to 19, and the 12 bits start at 20.
    // The size test has to come before the iterators that reach to 20.
    if (!HalfBitsToValue(half, 0, 8, 0, bits) || (bits >> 7) != 1 || half.size() < 20 ||
        std::any_of(half.begin() + 16, half.begin() + 20, [](uint8_t h) { return h != 0; }) ||
        !HalfBitsToValue(half, 20, 12, 0, tail))
        return 0;
    const uint32_t s2 = (bits >> 6) & 1;
    const uint32_t system = bits & 31;
    const uint32_t command = ((tail >> 6) & 63) + (s2 ? 0 : 64);
    // The tail holds six command bits above six data bits. ExpandProtocolSIF takes the three
    // fields apart again at the same shifts.
    value = (system << 16) | (command << 8) | (tail & 63);
    return 0xF2;
}

// Returns 0xF0 or 0. One half-bit is about 16 table units, so the ranges stand for 1, 2, 3 and 6
// half-bits.
int RecogniseRC6(const std::vector<uint8_t>& sif, uint32_t& value) {
    SifLayout layout;
    if (!ParseSifLayout(sif, layout) || layout.multiplier < 97 || layout.multiplier > 105)
        return 0;
    for (int i = 0; i < layout.entries; ++i) {
        if (!InAny(sif[layout.tableAt + std::size_t(i)], {{14, 18}, {28, 36}, {42, 54}, {90, 102}}))
            return 0;
    }
    std::vector<int> runs;
    std::vector<uint8_t> half;
    if (!ProtocolRuns(sif, layout, runs) ||
        !RunsToHalfBits(runs, {{14, 18}, {28, 36}, {42, 54}, {0, -1}, {0, -1}, {90, 102}}, half))
        return 0;
    // Leader, start bit 1, mode 000, the trailer of either toggle, 16 bits.
    static const uint8_t kHead[] = {1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 1};
    if (half.size() < 20 || !std::equal(std::begin(kHead), std::end(kHead), half.begin()))
        return 0;
    // The trailer bit is twice as long as the others, two half-bits per half, so HalfBitsToValue
    // cannot read it. Its value is the toggle and is dropped: both forms yield the same code.
    const bool trailer0 = half[16] == 0 && half[17] == 0 && half[18] == 1 && half[19] == 1;
    const bool trailer1 = half[16] == 1 && half[17] == 1 && half[18] == 0 && half[19] == 0;
    uint32_t data = 0;
    // In RC6 a 1 is on then off, the reverse of RC5, hence `one` is 1. The upper 8 bits are the
    // system and the lower 8 the command.
    if (!(trailer0 || trailer1) || !HalfBitsToValue(half, 20, 16, 1, data))
        return 0;
    value = data;
    return 0xF0;
}

// Rewrites one narrow form of pulse-only SIF, with a single table entry and no sections, into
// another form with its own gap codes. Anything outside the expected shape gives an empty result,
// and ExpandProtocolSIF then keeps the original.
std::vector<uint8_t> ConvertPulseCode(const std::vector<uint8_t>& sif) {
    SifLayout layout;
    if (!ParseSifLayout(sif, layout) || layout.flags != 0x9C || sif[sif::kTableByte] != 1 ||
        layout.gap != 0 || sif[layout.tableAt] < 168 || sif[layout.tableAt] > 184)
        return {};
    // The writer appends behind these bytes, so header, table and the opening markers have to be
    // in place first.
    std::vector<uint8_t> out = {0x00, 0x0F, 0x6C,        0x01,        0x08,
                                0x00, 0x02, sif::kFrame, sif::kWidth1};
    SifStreamWriter writer(out);
    auto pulse = [&](unsigned gap) {
        writer.PutBits(0, 1); // the pulse
        // The stream reader takes a 0 symbol right before a marker for padding, so without this
        // second 0 the pulse itself would be lost.
        writer.PutBits(0, 1); // padding before the marker
        writer.PutBits(sif::kGap, 8);
        writer.PutBits(gap, 8);
    };
    ItemReader reader(sif, layout.streamAt, SymbolWidth::One);
    ItemReader::Item item;
    while (reader.Next(item)) {
        if (!item.marker) {
            if (item.value != 0)
                return {};
            // A plain symbol is a pulse with the default gap code 19; a padding symbol belongs to
            // the marker behind it.
            if (!item.padding)
                pulse(19);
            continue;
        }
        if (IsPassedOver(item.value))
            continue;
        unsigned value = 0;
        switch (item.value) {
        case sif::kValue:
            if (!reader.GetByte(value))
                return {};
            break;
        case sif::kGap: {
            if (!reader.GetByte(value))
                return {};
            static const struct {
                // Each range of measured gaps maps to one code: 45 becomes 39 and 70 becomes 59. A
                // gap between the ranges, such as 50, refuses the whole SIF.
                unsigned low, high, code;
            } kGapMap[] = {{42, 48, 39}, {62, 72, 59}, {82, 96, 79}, {100, 120, 99}};
            const auto* m =
                std::find_if(std::begin(kGapMap), std::end(kGapMap),
                             [&](const auto& g) { return value >= g.low && value <= g.high; });
            if (m == std::end(kGapMap))
                return {};
            pulse(m->code);
            break;
        }
        case sif::kEnd:
            // The closing pulse and its padding, as the end marker follows directly.
            writer.PutBits(0, 1);
            writer.PutBits(0, 1);
            writer.PutBits(sif::kEnd, 8);
            return out;
        default:
            return {};
        }
    }
    return {};
}

// Replaces a recognised RC5, RC5x or RC6 code with a freshly encoded SIF that holds both toggle
// frames, so the caller has to run UnpackSIF on the result.
std::vector<uint8_t> ExpandProtocolSIF(const std::vector<uint8_t>& sif) {
    uint32_t value = 0;
    int kind = RecogniseRC5(sif, value);
    if (kind == 0)
        kind = RecogniseRC6(sif, value);
    std::vector<uint8_t> rebuilt;
    if (kind == 0xF0)
        rebuilt = EncodeRC6(value >> 8, value & 0xFF);
    else if (kind == 0xF1)
        rebuilt = EncodeRC5(value);
    else if (kind == 0xF2)
        rebuilt = EncodeRC5x((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    else
        rebuilt = ConvertPulseCode(sif);
    // Also covers an encoder that refuses its fields: the SIF then goes on as it was read.
    return rebuilt.empty() ? sif : rebuilt;
}

WordUnits::WordUnits(uint8_t flags_, uint8_t multiplier_)
    : flags(flags_), multiplier(multiplier_), timeUnit(TimeUnit(flags_, multiplier_)),
      longUnit(LongUnit(flags_, multiplier_)), carrierWord(CarrierWord(flags_, multiplier_)),
      carrierDivisor(0), unmodulated(IsUnmodulated(flags_)) {
    const uint8_t kind = flags & sif::kKindMask;
    // The quotient is cut to a whole number, so a time unit below 274 gives 0. DurationWord and
    // GapWord test the divisor before they use it.
    if ((flags & sif::kBase274) == 0)
        carrierDivisor = unmodulated ? 13 : timeUnit / 274;
    else if (kind == sif::kKindModulated)
        carrierDivisor = carrierWord * 274;
    else
        carrierDivisor = unmodulated ? 13 : 1;
}

bool WordUnits::DurationWord(int64_t entry, int64_t& word) const {
    // Divisor and dividend for short entries, both replaced below when the table holds long ones.
    int64_t divisor = carrierWord * 241;
    int64_t dividend = timeUnit * entry;
    if (flags & sif::kLongEntries) {
        divisor = unmodulated ? 13 * 241 : carrierDivisor;
        dividend = longUnit * entry;
    }
    if (divisor <= 0)
        return false;
    word = dividend / divisor;
    return true;
}

bool WordUnits::GapWord(uint8_t gap, int64_t& word) const {
    // The low seven bits are the count and the top bit picks the larger unit. In the first form,
    // with divisor 13, gap 0x05 gives 5 * 500000 / 13 = 192307, and 0x85 counts 4000000 per step.
    const int64_t v = gap & 0x7F;
    const bool big = (gap & 0x80) != 0;
    if ((flags & sif::kGapFormatA) == 0) {
        if (carrierDivisor <= 0)
            return false;
        word = v * (big ? 4000000 : 500000) / carrierDivisor;
    } else if (unmodulated) {
        word = v * (big ? 2244608 : 140288) / 3562;
    } else if (multiplier == 8) {
        word = v * (big ? 558960 : 154536) / timeUnit;
    } else {
        word = v * (big ? 2244608 : 561152) / timeUnit;
    }
    return true;
}

namespace {

// The walk of SIFToIRDCB over one stream.
class StreamWalk {
public:
    // Keeps references to the SIF and its layout, so both must outlive the walk.
    StreamWalk(const std::vector<uint8_t>& sif, const SifLayout& layout)
        : m_sif(sif), m_layout(layout), m_units(layout.flags, layout.multiplier) {}

    bool Run(IRDCB& out) {
        ItemReader reader(m_sif, m_layout.streamAt, WidthForTableSize(m_layout.entries));
        ItemReader::Item item;
        while (reader.Next(item)) {
            if (!item.marker) {
                if (!item.padding && !Symbol(item.value))
                    return false;
                continue;
            }
            unsigned value = 0;
            switch (item.value) {
            case sif::kSilent:
                m_state = State::Silent;
                break;
            case sif::kFrame:
                // In a SIF that still carries section ids a frame marker does not count, and
                // Finish then fails. DecompressSIF clears that flag.
                if ((m_sif[sif::kTableByte] & sif::kSectionIds) == 0) {
                    m_state = State::Frame;
                    m_frameSeen = true;
                }
                break;
            case sif::kRepeat:
                // A repeat marker inside a silent stretch does not start the repeat part.
                if (m_state != State::Silent)
                    m_repeatPart = true;
                break;
            case sif::kGap:
                // The byte is consumed even while silent, or it would be read as symbols.
                if (!reader.GetByte(value))
                    return false;
                if (m_state != State::Silent && !ExplicitGap(uint8_t(value)))
                    return false;
                break;
            case sif::kValue:
                if (!reader.GetByte(value))
                    return false;
                break;
            case sif::kEnd:
                return Finish(out);
            default:
                break; // width markers are applied by the reader; the rest carry nothing
            }
        }
        return false;
    }

private:
    // Silent suppresses symbols, gaps and repeat markers until the next frame marker; the other
    // two states both write.
    enum class State { Initial, Frame, Silent };

    // Also the index of the next free word. The repeat words follow the once words without a gap,
    // because m_repeatPart is never reset.
    int Words() const { return m_onceWords + m_repeatWords; }

    bool Write(int64_t word) {
        if (Words() >= kDataWords)
            return false;
        m_code.data[std::size_t(Words())] = WordUnits::Stored(word);
        ++(m_repeatPart ? m_repeatWords : m_onceWords);
        return true;
    }

    bool Symbol(unsigned v) {
        if (m_state == State::Silent)
            return true;
        // An unmodulated symbol is a fixed pulse and then the off-time from the table, or the
        // pulse alone in a pulse-only code. A modulated symbol writes one word, so on and off
        // times come from separate symbols.
        if (m_units.unmodulated && !Write(m_units.FixedPulse()))
            return false;
        if (m_layout.flags & sif::kPulseOnly)
            return true;
        int64_t word = 0;
        // The table bound is tested first, as the lookup behind it relies on it.
        return int(v) < m_layout.entries &&
               m_units.DurationWord(m_sif[m_layout.tableAt + v], word) && Write(word);
    }

    bool ExplicitGap(uint8_t gap) {
        if (m_units.unmodulated && !Write(m_units.FixedPulse()))
            return false;
        int64_t word = 0;
        return m_units.GapWord(gap, word) && Write(word);
    }

    bool Finish(IRDCB& out) {
        if (!m_frameSeen)
            return false;
        // The closing off-time needs an on-time in front of it, which the stream does not hold for
        // unmodulated codes.
        if (m_units.unmodulated && !Write(m_units.FixedPulse()))
            return false;
        if (m_repeatPart && (m_layout.gap & 0x7F) != 0) {
            int64_t w = 0;
            if (!m_units.GapWord(m_layout.gap, w))
                return false;
            // Here the gap is still a whole period, so the repeat words written so far, the
            // closing pulse included, are taken off. A SIF that went through NormaliseGap has the
            // flag set and skips this.
            if ((m_layout.flags & sif::kGapIsPause) == 0) {
                for (int i = m_onceWords; i < Words(); ++i)
                    w -= m_code.data[std::size_t(i)];
            }
            if (!Write(w))
                return false;
        } else {
            // With no repeat part, or a gap count of 0, the code closes with the off-time of its
            // first pair, or 0 when there is none.
            const int64_t firstOff = Words() > 1 ? m_code.data[1] : 0;
            if (!Write(firstOff))
                return false;
        }
        // A part that ends inside a pair keeps the word order. A last word
        // left without a partner is no burst pair and is not played.
        int total = Words();
        if (total % 2 != 0)
            m_code.data[std::size_t(--total)] = 0;
        m_code.details = m_units.unmodulated ? kTypeLearnedUnmodulated : kTypeLearned;
        m_code.carrier = uint16_t(m_units.carrierWord);
        m_code.onceCtr = uint16_t(m_onceWords / 2);
        // Derived from the total, so the two counts always add up to the pairs written: 5 once
        // words of 12 give 2 once pairs and 6 - 2 = 4 repeat pairs.
        m_code.repeatCtr = uint16_t(total / 2 - m_onceWords / 2);
        out = m_code;
        return true;
    }

    const std::vector<uint8_t>& m_sif;
    const SifLayout& m_layout;
    WordUnits m_units;
    IRDCB m_code;
    State m_state = State::Initial;
    bool m_repeatPart = false;
    bool m_frameSeen = false;
    int m_onceWords = 0;
    int m_repeatWords = 0;
};

} // namespace

bool SIFToIRDCB(const std::vector<uint8_t>& sif, IRDCB& out) {
    SifLayout layout;
    return ParseSifLayout(sif, layout) && StreamWalk(sif, layout).Run(out);
}

bool DecodeSIF(const uint8_t* sif, std::size_t length, uint8_t& unpackToggle, IRDCB& out) {
    if (sif == nullptr)
        return false;
    // All steps work on this copy, so the caller's bytes stay unchanged.
    std::vector<uint8_t> work(sif, sif + length);
    if (!UnpackSIF(work, unpackToggle))
        return false;
    std::vector<uint8_t> rebuilt = ExpandProtocolSIF(work);
    IRDCB code;
    // A rebuilt SIF has not had its toggle variant chosen or its gap converted. unpackToggle may
    // have moved on even when false is returned, while `out` is left alone.
    if (!UnpackSIF(rebuilt, unpackToggle) || !SIFToIRDCB(rebuilt, code))
        return false;
    // The result is ignored on purpose: a code that no row matches stays a learned timing code and
    // is still a valid result.
    RecogniseProtocol(code);
    out = code;
    return true;
}

} // namespace izav::ircode
