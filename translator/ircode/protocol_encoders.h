// Encoders of the RC5, RC5x and RC6 protocol codes into SIF. Each SIF holds
// two frames, toggle bit 0 and toggle bit 1, that the remote alternates.
#pragma once

#include <cstdint>
#include <vector>

namespace izav::ircode {

// (system << 8) | command; empty when the command is 0x80 or more or the
// system 32 or more.
std::vector<uint8_t> EncodeRC5(unsigned value);
// The low bits of the three fields are used as they are.
std::vector<uint8_t> EncodeRC5x(unsigned system, unsigned command, unsigned data);
std::vector<uint8_t> EncodeRC6(unsigned system, unsigned command);

} // namespace izav::ircode
