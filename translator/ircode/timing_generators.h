// The timing copy: every code type as plain burst pairs in carrier periods,
// the form the learned-code encoder analyses. Typed protocol codes are
// expanded by fixed generators, table codes through the protocol table.
#pragma once

#include <cstdint>
#include <vector>

#include "translator/ircode/irdcb.h"

namespace izav::ircode {

// Most burst pairs a learned code may have to be encoded.
constexpr int kMaxTimingPairs = 256;

// Copies `code` into timing form; false for an unknown type, an unknown
// protocol id or too many pairs. The toggle generators read and advance
// `toggleCounter`.
bool TimingCopy(const IRDCB& code, IRDCB& out, uint8_t& toggleCounter);

// Writes a half-bit list (1 carrier on, 0 off) as one repeated frame of
// `period` periods, each half-bit `unit` periods long.
void HalfBitsToWords(const std::vector<uint8_t>& halfBits, int unit, int period, IRDCB& out);

} // namespace izav::ircode
