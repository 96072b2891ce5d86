// The IR code library's state and its conversions, as one context object.
// The C exports run on one process-wide instance behind a mutex; tests make
// their own instances.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "translator/ircode/irdcb.h"

namespace izav::ircode {

// Capacity of the work area in which a SIF is built.
constexpr std::size_t kSifWorkArea = 5000;

class IrCodec {
public:
    IrCodec() = default;
    IrCodec(const IrCodec&) = delete; // one state per library instance
    IrCodec& operator=(const IrCodec&) = delete;

    // Converts a code into SIF; false (sif untouched) when the code's type or
    // values cannot be encoded or the SIF would not fit the work area.
    bool Hex2SIF(const IRDCB& code, std::vector<uint8_t>& sif);

    // Decodes a SIF into `out`; false (out untouched) when it does not decode.
    bool SIF2Hex(const uint8_t* sif, std::size_t length, IRDCB& out);

    // True when the code converts; changes no state (the protocol toggle
    // stays where it was).
    bool CheckCode(const IRDCB& code);

    // True when the SIF decodes; changes no state.
    bool CheckSIF(const uint8_t* sif, std::size_t length);

    // Checks the SIF's header and section data against its length.
    static bool CheckSIFStructure(const uint8_t* sif, std::size_t length);

    // State of the exports.
    std::string& LastError() { return m_lastError; }
    IRDCB& Block() { return m_block; }
    // Toggle state of decoding (the SIF variant due next) and of protocol
    // expansion; results depend on them, so tests reset them.
    uint8_t& UnpackToggle() { return m_unpackToggle; }
    uint8_t& ProtocolToggle() { return m_protocolToggle; }

private:
    std::string m_lastError;
    IRDCB m_block;
    uint8_t m_unpackToggle = 0;
    uint8_t m_protocolToggle = 0;
};

// The instance behind the C exports and the mutex that guards it.
IrCodec& LibraryCodec();
std::mutex& LibraryMutex();

} // namespace izav::ircode
