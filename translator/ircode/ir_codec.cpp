// Dispatch of the conversions by code type.
#include "translator/ircode/ir_codec.h"

#include "translator/ircode/learned_encoder.h"
#include "translator/ircode/protocol_encoders.h"
#include "translator/ircode/sif_decoder.h"
#include "translator/ircode/sif_format.h"

namespace izav::ircode {

// Picks an encoder by the code's type word and gates both directions before anything reaches the
// caller. Hex2SIF builds into a local buffer and hands it over only at 1 to 5000 bytes; decoding
// runs only after the structure check has passed. Each direction carries a toggle from call to
// call, and the two check methods run the same paths without leaving it changed. The codec takes
// no lock itself, so the exports hold LibraryMutex while they use the shared instance.
bool IrCodec::Hex2SIF(const IRDCB& code, std::vector<uint8_t>& sif) {
    if (code.DataWordCount() > kDataWords)
        return false;
    std::vector<uint8_t> result;
    switch (code.details) {
    case kTypeRC5:
        // Only the low bytes count: data words 0005 and 000c make 0x050c.
        result = EncodeRC5((unsigned(code.data[0] & 0xFF) << 8) | (code.data[1] & 0xFF));
        break;
    case kTypeRC5x:
        result = EncodeRC5x(code.data[0] & 0xFF, code.data[1] & 0xFF, code.data[2] & 0xFF);
        break;
    case kTypeRC6:
        result = EncodeRC6(code.data[0] & 0xFF, code.data[1] & 0xFF);
        break;
    default:
        if (!EncodeLearned(code, m_protocolToggle, result))
            return false;
        break;
    }
    if (result.empty() || result.size() > kSifWorkArea)
        return false;
    sif = std::move(result);
    return true;
}

bool IrCodec::SIF2Hex(const uint8_t* sif, std::size_t length, IRDCB& out) {
    if (sif == nullptr || !CheckSIFStructure(sif, length))
        return false;
    return DecodeSIF(sif, length, m_unpackToggle, out);
}

bool IrCodec::CheckCode(const IRDCB& code) {
    const uint8_t toggle = m_protocolToggle;
    std::vector<uint8_t> sif;
    const bool ok = Hex2SIF(code, sif);
    // Restored after a failure too, since the encoder gets the toggle by reference.
    m_protocolToggle = toggle;
    return ok;
}

bool IrCodec::CheckSIF(const uint8_t* sif, std::size_t length) {
    // A dry run: the toggle state stays as it is.
    uint8_t toggle = m_unpackToggle;
    IRDCB decoded;
    return sif != nullptr && CheckSIFStructure(sif, length) &&
           DecodeSIF(sif, length, toggle, decoded);
}

bool IrCodec::CheckSIFStructure(const uint8_t* sif, std::size_t length) {
    if (sif == nullptr || length <= std::size_t(sif::kHeaderSize))
        return false;
    if (sif[sif::kLeadByte] != 0x00 || sif[sif::kFormatTag] != sif::kFormatTagValue)
        return false;
    const int entries = sif[sif::kTableByte] & sif::kTableCountMask;
    if (entries > sif::kMaxTableEntries || sif[sif::kMultiplier] == 0)
        return false;
    std::size_t at = std::size_t(sif::kTable) + std::size_t(entries);
    const uint8_t sections = sif[sif::kTableByte] & (sif::kSectionOffsets | sif::kSectionIds);
    if (sections != 0) {
        if (at >= length)
            return false;
        const std::size_t perSection =
            sections == (sif::kSectionOffsets | sif::kSectionIds) ? 2 : 1;
        // A count byte of 3 skips 1 + 3 bytes with one section and 1 + 2 * 3 with both.
        at += 1 + perSection * sif[at];
    }
    return at < length; // the stream must hold at least one byte
}

IrCodec& LibraryCodec() {
    // Built on the first call; the language makes that step thread-safe, not later use of the
    // object.
    static IrCodec codec;
    return codec;
}

std::mutex& LibraryMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace izav::ircode
