// The protocol encoders build the half-bit pattern of each frame and write
// its runs of equal half-bits as timing table indexes.
#include "translator/ircode/protocol_encoders.h"

#include "translator/ircode/sif_format.h"

namespace izav::ircode {

namespace {

using HalfBits = std::vector<uint8_t>; // 1 carrier on, 0 off

// Bit 1 is sent off then on, bit 0 on then off (RC5 and RC5x).
void AppendManchesterRC5(HalfBits& half, unsigned value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
        const bool one = (value >> i) & 1;
        half.push_back(one ? 0 : 1);
        half.push_back(one ? 1 : 0);
    }
}

// Bit 1 is sent on then off, bit 0 off then on (RC6).
void AppendManchesterRC6(HalfBits& half, unsigned value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
        const bool one = (value >> i) & 1;
        half.push_back(one ? 1 : 0);
        half.push_back(one ? 0 : 1);
    }
}

struct Run {
    uint8_t level;
    int length;
};

// Runs of equal half-bits; a final off-run is dropped (the gap follows).
std::vector<Run> Runs(const HalfBits& half) {
    std::vector<Run> runs;
    for (uint8_t h : half) {
        if (!runs.empty() && runs.back().level == h)
            ++runs.back().length;
        else
            runs.push_back({h, 1});
    }
    if (!runs.empty() && runs.back().level == 0)
        runs.pop_back();
    return runs;
}

std::vector<uint8_t> Header(uint8_t tableByte, uint8_t multiplier, uint8_t gap,
                            std::initializer_list<uint8_t> table, uint8_t widthMarker) {
    std::vector<uint8_t> bytes;
    bytes.reserve(64);
    for (uint8_t b :
         {uint8_t(0x00), sif::kFormatTagValue, uint8_t(0x6E), tableByte, multiplier, gap})
        bytes.push_back(b);
    for (uint8_t entry : table)
        bytes.push_back(entry);
    bytes.push_back(sif::kFrame);
    bytes.push_back(widthMarker);
    return bytes;
}

HalfBits RC5Frame(unsigned system, unsigned command, unsigned toggle) {
    unsigned word = 0x2000 | (system << 6) | (command & 63);
    if (command < 0x40)
        word |= 0x1000;
    if (toggle)
        word |= 0x800;
    HalfBits half;
    AppendManchesterRC5(half, word, 14);
    half.erase(half.begin()); // the first half of the start bit is not sent
    return half;
}

HalfBits RC5xFrame(unsigned system, unsigned command, unsigned data, unsigned toggle) {
    const unsigned lead =
        0x80 | ((command & 0x40) ? 0 : 0x40) | (toggle ? 0x20 : 0) | (system & 31);
    HalfBits half;
    AppendManchesterRC5(half, lead, 8);
    half.insert(half.end(), 4, 0);
    AppendManchesterRC5(half, ((command & 63) << 6) | (data & 63), 12);
    half.erase(half.begin());
    return half;
}

HalfBits RC6Frame(unsigned system, unsigned command, unsigned toggle) {
    HalfBits half = {1, 1, 1, 1, 1, 1, 0, 0};
    AppendManchesterRC6(half, 1, 1); // start bit
    AppendManchesterRC6(half, 0, 3); // mode 0
    const HalfBits trailer = toggle ? HalfBits{1, 1, 0, 0} : HalfBits{0, 0, 1, 1};
    half.insert(half.end(), trailer.begin(), trailer.end());
    AppendManchesterRC6(half, ((system & 0xFF) << 8) | (command & 0xFF), 16);
    return half;
}

// The stream of both toggle frames: each opens with the repeat marker, the
// second after a frame marker and the width marker again; `pad` is the width
// of the symbols that precede a marker.
template <class WriteFrame>
void WriteToggleFrames(std::vector<uint8_t>& bytes, uint8_t widthMarker, int pad,
                       WriteFrame writeFrame) {
    SifStreamWriter out(bytes);
    for (unsigned toggle = 0; toggle < 2; ++toggle) {
        if (toggle == 1) {
            out.PutLiteral(sif::kFrame, pad);
            out.PutLiteral(widthMarker, 0);
        }
        out.PutLiteral(sif::kRepeat, 0);
        writeFrame(out, toggle);
    }
    out.PutLiteral(sif::kEnd, pad);
}

} // namespace

std::vector<uint8_t> EncodeRC5(unsigned value) {
    const unsigned system = value >> 8;
    const unsigned command = value & 0xFF;
    if (command >= 0x80 || value >= 0x2000)
        return {};
    std::vector<uint8_t> bytes = Header(0x02, 101, 0xA8, {0x20, 0x40}, sif::kWidth1);
    WriteToggleFrames(bytes, sif::kWidth1, 1, [&](SifStreamWriter& out, unsigned toggle) {
        for (const Run& run : Runs(RC5Frame(system, command, toggle)))
            out.PutSymbol(run.length == 1 ? 0 : 1, 1);
    });
    return bytes;
}

std::vector<uint8_t> EncodeRC5x(unsigned system, unsigned command, unsigned data) {
    std::vector<uint8_t> bytes = Header(0x03, 100, 0xA2, {0x20, 0x40, 0x00}, sif::kWidth2);
    int lookupCount = 2;
    WriteToggleFrames(bytes, sif::kWidth2, 2, [&](SifStreamWriter& out, unsigned toggle) {
        for (const Run& run : Runs(RC5xFrame(system, command, data, toggle))) {
            // The pause run with its neighbours becomes the third entry.
            if (toggle == 0 && run.length > 3 && lookupCount == 2) {
                bytes[sif::kTable + 2] = uint8_t(run.length * 32);
                lookupCount = 3;
            }
            const int index =
                LookupTableIndex(&bytes[sif::kTable], lookupCount, unsigned(run.length * 32));
            out.PutSymbol(unsigned(index), 2);
        }
    });
    return bytes;
}

std::vector<uint8_t> EncodeRC6(unsigned system, unsigned command) {
    std::vector<uint8_t> bytes = Header(0x04, 100, 0xA8, {0x10, 0x20, 0x30, 0x60}, sif::kWidth2);
    WriteToggleFrames(bytes, sif::kWidth2, 2, [&](SifStreamWriter& out, unsigned toggle) {
        for (const Run& run : Runs(RC6Frame(system, command, toggle))) {
            const int index = LookupTableIndex(&bytes[sif::kTable], 4, unsigned(run.length * 16));
            out.PutSymbol(unsigned(index), 2);
        }
    });
    return bytes;
}

} // namespace izav::ircode
