// Decoding of a SIF back into an IRDCB. Every step works on its own copy of
// the bytes and reads them through a bounded reader: damaged or hostile SIFs
// fail cleanly.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "translator/ircode/irdcb.h"

namespace izav::ircode {

// Largest variant that DecompressSIF writes.
constexpr std::size_t kDecompressArea = 119;

// The parsed fixed part of a SIF.
struct SifLayout {
    uint8_t flags = 0;
    int entries = 0;
    uint8_t multiplier = 0;
    uint8_t gap = 0;
    std::size_t tableAt = 6;
    std::size_t sectionAt = 0; // section data (when byte 3 bit 5 or 6 is set)
    std::size_t streamAt = 0;  // first stream byte, after any section data
};
// False when the header, table or section data do not fit the length, the
// table claims more than 15 entries or the unit multiplier is 0.
bool ParseSifLayout(const std::vector<uint8_t>& sif, SifLayout& layout);

// The variant of a toggle form that `toggle` selects (0 the first, 1 the
// second, 0xFF both), with the block that precedes every variant.
bool DecompressSIF(const std::vector<uint8_t>& sif, int sectionId, uint8_t toggle,
                   std::vector<uint8_t>& out);
// Turns a repetition period (flags bit 2 clear) into the pause after the frame.
bool NormaliseGap(std::vector<uint8_t>& sif);
// Reduces a toggle form to the variant that `toggle` selects (flipping it),
// then normalises the gap.
bool UnpackSIF(std::vector<uint8_t>& sif, uint8_t& toggle);

// 0xF1 with (system << 8) | command, 0xF2 with (system << 16) | (command << 8)
// | data, or 0.
int RecogniseRC5(const std::vector<uint8_t>& sif, uint32_t& value);
// 0xF0 with (system << 8) | command, or 0.
int RecogniseRC6(const std::vector<uint8_t>& sif, uint32_t& value);
// The modulated form of one unmodulated pulse form; empty when it does not apply.
std::vector<uint8_t> ConvertPulseCode(const std::vector<uint8_t>& sif);
// Rebuilds a recognised RC5, RC5x or RC6 code with its encoder, converts the
// pulse form, or returns the SIF as it is.
std::vector<uint8_t> ExpandProtocolSIF(const std::vector<uint8_t>& sif);

// How the decoder turns SIF units into data words (carrier periods of
// `carrierWord`). The encoder reads its own SIFs back through it, so that a
// text the library wrote comes back as the same SIF.
struct WordUnits {
    uint8_t flags;
    uint8_t multiplier;
    int64_t timeUnit;
    int64_t longUnit;
    int64_t carrierWord;
    int64_t carrierDivisor;
    bool unmodulated;

    WordUnits(uint8_t flags, uint8_t multiplier);
    // The word of table entry `entry` and of gap code `gap`; false where a
    // zero divisor would be needed.
    bool DurationWord(int64_t entry, int64_t& word) const;
    bool GapWord(uint8_t gap, int64_t& word) const;
    // The word written for the unmodulated kind's fixed pulse.
    int64_t FixedPulse() const { return timeUnit / 241; }
    // A word as the block stores it.
    static uint16_t Stored(int64_t word) { return uint16_t(std::clamp<int64_t>(word, 0, 0xFFFF)); }
};

// Walks the stream and writes the burst pairs; false on any damage.
bool SIFToIRDCB(const std::vector<uint8_t>& sif, IRDCB& out);

// The whole pipeline: unpack, rebuild protocols, unpack, walk, recognise.
// `out` is written only on success.
bool DecodeSIF(const uint8_t* sif, std::size_t length, uint8_t& unpackToggle, IRDCB& out);

} // namespace izav::ircode
