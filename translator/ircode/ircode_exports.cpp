// The C exports of the IR code library. Each one locks the library's mutex
// and works on the process-wide IrCodec.
#include <cstring>
#include <mutex>
#include <new>

#include "translator/ircode/ir_codec.h"
#include "translator/ircode/ircode_api.h"
#include "translator/ircode/ircode_errors.h"
#include "translator/ircode/learned_encoder.h"

using izav::ircode::IrCodec;
using izav::ircode::IRDCB;

namespace {

// Wraps the shared codec in C functions that check pointers, run a conversion and copy the result
// out. The text functions clear the last error on entry and set it on failure, so it describes the
// latest of those calls. Results are built in local objects first, and caller memory is written
// only once nothing can fail any more. Functions that use the codec hold the mutex to the end,
// because the toggles, the block and the error text are shared; those that work on constants or
// the caller's data alone take no lock.
constexpr char kVersionText[] = "ZEVTranslate_KPS_V1.7.11";
constexpr std::size_t kVersionBlockSize = 32;
// The text has 24 characters and a NUL, 25 bytes; a longer version text must raise the public size
// with it.
static_assert(sizeof kVersionText == KPS_VERSION_TEXT_SIZE);

// Blocks handed out are raw storage, so that one release function serves
// texts and byte blocks alike.
void* AllocateBlock(std::size_t size) {
    // The nothrow form reports lack of memory as null, which the callers turn into an error text
    // or a null result instead of an exception.
    void* block = ::operator new[](size, std::nothrow);
    if (block != nullptr)
        std::memset(block, 0, size);
    return block;
}

char* CopyText(const std::string& text) {
    // The extra byte carries the terminator that c_str() supplies.
    char* copy = static_cast<char*>(AllocateBlock(text.size() + 1));
    if (copy != nullptr)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Copies the SIF into the caller's buffer when it fits; nothing is written
// otherwise.
int DeliverSIF(const std::vector<uint8_t>& sif, unsigned char* out, uint16_t* length) {
    // On entry *length is the capacity: with 100 there, a SIF of 120 bytes returns 0 and the 100
    // stays. A SIF that passes also fits the 16-bit length.
    if (sif.empty() || sif.size() > *length)
        return 0;
    std::memcpy(out, sif.data(), sif.size());
    *length = uint16_t(sif.size());
    return 1;
}

int Hex2SIFLocked(const uint16_t* irdcb, std::size_t words, unsigned char* out, uint16_t* length) {
    // The test for fewer than 4 words must come first, as words - 4 below is unsigned and would
    // wrap.
    if (irdcb == nullptr || out == nullptr || length == nullptr || words < 4)
        return 0;
    const IRDCB code = IRDCB::FromWords(irdcb, words);
    // A block of 12 words has room for 8 data words: counts 3 and 1 claim 8 and pass, 3 and 2
    // claim 10 and fail.
    if (std::size_t(code.DataWordCount()) > words - 4)
        return 0;
    std::vector<uint8_t> sif;
    std::lock_guard lock(izav::ircode::LibraryMutex());
    if (!izav::ircode::LibraryCodec().Hex2SIF(code, sif))
        return 0;
    return DeliverSIF(sif, out, length);
}

} // namespace

IZAV_C_EXPORT int KPS_IsIRvalid(const char* text) {
    std::lock_guard lock(izav::ircode::LibraryMutex());
    IrCodec& codec = izav::ircode::LibraryCodec();
    codec.LastError().clear();
    if (text == nullptr) {
        codec.LastError() = izav::ircode::kErrNullPointer;
        return 0;
    }
    // The parser writes its numbered message straight into the last error, and on failure the
    // library's block keeps its former code.
    if (!izav::ircode::ParseIRHexText(text, codec.Block(), codec.LastError()))
        return 0;
    // A text of the right form whose code no SIF can hold (an on-time that
    // neither a table entry nor a gap code comes near, a field out of its
    // protocol's range) is refused here for the reason the conversion would
    // give, so that every text this check takes converts. A text without
    // data words stays valid: it is the form's own smallest example, though
    // no SIF stands for it.
    if (codec.Block().DataWordCount() > 0 && !codec.CheckCode(codec.Block())) {
        codec.LastError() = izav::ircode::kErrUnknown;
        return 0;
    }
    return 1;
}

IZAV_C_EXPORT int KPS_IsSIFvalid(const unsigned char* sif, uint32_t length) {
    std::lock_guard lock(izav::ircode::LibraryMutex());
    IrCodec& codec = izav::ircode::LibraryCodec();
    codec.LastError().clear();
    if (sif == nullptr) {
        codec.LastError() = izav::ircode::kErrParameterNull;
        return 0;
    }
    // Works on a copy of the decoding toggle, so a check does not alter what the next KPS_SIF2IR
    // returns.
    if (!codec.CheckSIF(sif, length)) {
        codec.LastError() = izav::ircode::kErrUnknown;
        return 0;
    }
    return 1;
}

IZAV_C_EXPORT int KPS_IR2SIF(const char* text, unsigned char** sifOut, uint32_t* lengthOut) {
    std::lock_guard lock(izav::ircode::LibraryMutex());
    IrCodec& codec = izav::ircode::LibraryCodec();
    codec.LastError().clear();
    if (text == nullptr || sifOut == nullptr || lengthOut == nullptr) {
        codec.LastError() = izav::ircode::kErrParameterNull;
        return 0;
    }
    // The parser's detailed message ends here; the caller gets the general one, unlike in
    // KPS_IsIRvalid.
    std::string parseError;
    if (!izav::ircode::ParseIRHexText(text, codec.Block(), parseError)) {
        codec.LastError() = izav::ircode::kErrIrCodeInvalid;
        return 0;
    }
    std::vector<uint8_t> sif;
    if (!codec.Hex2SIF(codec.Block(), sif) || sif.size() > KPS_SIF_BLOCK_SIZE) {
        codec.LastError() = izav::ircode::kErrUnknown;
        return 0;
    }
    // The block has its full size whatever the SIF's length, and the bytes after the SIF are zero.
    auto* block = static_cast<unsigned char*>(AllocateBlock(KPS_SIF_BLOCK_SIZE));
    if (block == nullptr) {
        codec.LastError() = izav::ircode::kErrNewFailed;
        return 0;
    }
    std::memcpy(block, sif.data(), sif.size());
    *sifOut = block;
    *lengthOut = uint32_t(sif.size());
    return 1;
}

IZAV_C_EXPORT char* KPS_SIF2IR(const unsigned char* sif, uint32_t length) {
    std::lock_guard lock(izav::ircode::LibraryMutex());
    IrCodec& codec = izav::ircode::LibraryCodec();
    codec.LastError().clear();
    if (sif == nullptr) {
        codec.LastError() = izav::ircode::kErrParameterNull;
        return nullptr;
    }
    IRDCB decoded;
    if (!codec.SIF2Hex(sif, length, decoded)) {
        codec.LastError() = izav::ircode::kErrUnknown;
        return nullptr;
    }
    // Stored before the text is allocated, so the block holds the decoded code even when that
    // allocation fails.
    codec.Block() = decoded;
    char* text = CopyText(izav::ircode::FormatIRHexText(decoded));
    if (text == nullptr)
        codec.LastError() = izav::ircode::kErrNewFailed;
    return text;
}

IZAV_C_EXPORT char* KPS_GetLastError(void) {
    std::lock_guard lock(izav::ircode::LibraryMutex());
    const std::string& error = izav::ircode::LibraryCodec().LastError();
    // The error is not cleared, so it can be fetched repeatedly. Null can also mean that the copy
    // could not be allocated.
    return error.empty() ? nullptr : CopyText(error);
}

IZAV_C_EXPORT int KPS_APIVersion(char** versionOut) {
    std::lock_guard lock(izav::ircode::LibraryMutex());
    IrCodec& codec = izav::ircode::LibraryCodec();
    codec.LastError().clear();
    if (versionOut == nullptr) {
        codec.LastError() = izav::ircode::kErrParameterNull;
        return 0;
    }
    // The 25 bytes of text leave 7 zero bytes at the end of the block.
    char* block = static_cast<char*>(AllocateBlock(kVersionBlockSize));
    if (block == nullptr) {
        codec.LastError() = izav::ircode::kErrNewFailed;
        return 0;
    }
    std::memcpy(block, kVersionText, sizeof kVersionText);
    *versionOut = block;
    return 1;
}

IZAV_C_EXPORT int KPS_RequestKPS_APISoftwareVersion(char* buffer) {
    // Passes the required size itself, so only a null buffer makes this fail.
    return KPS_RequestKPS_APISoftwareVersionN(buffer, KPS_VERSION_TEXT_SIZE);
}

IZAV_C_EXPORT int KPS_RequestKPS_APISoftwareVersionN(char* buffer, uint32_t size) {
    if (buffer == nullptr || size < sizeof kVersionText)
        return 0;
    std::memcpy(buffer, kVersionText, sizeof kVersionText);
    return 1;
}

IZAV_C_EXPORT void KPS_FreeMemory(void* block) {
    ::operator delete[](block);
}

IZAV_C_EXPORT int Hex2SIF(const uint16_t* irdcb, unsigned char* out, uint16_t* length) {
    // All 624 words are read, however few the counts claim.
    return Hex2SIFLocked(irdcb, KPS_IRDCB_WORDS, out, length);
}

IZAV_C_EXPORT int Hex2SIFEx(const uint16_t* irdcb, uint32_t words, unsigned char* out,
                            uint16_t* length) {
    return Hex2SIFLocked(irdcb, words, out, length);
}

IZAV_C_EXPORT int ZelSIF2HEX(const unsigned char* sif, uint16_t length, uint16_t* irdcb) {
    if (sif == nullptr || irdcb == nullptr)
        return 0;
    std::lock_guard lock(izav::ircode::LibraryMutex());
    IRDCB decoded;
    if (!izav::ircode::LibraryCodec().SIF2Hex(sif, length, decoded))
        return 0;
    // Writes all 624 words, with zeros where the decoder set nothing.
    decoded.ToWords(irdcb);
    return 1;
}

IZAV_C_EXPORT int CleanupIRCmd(uint16_t* irdcb, const KPS_TolerancePair* tolerance) {
    if (irdcb == nullptr || tolerance == nullptr)
        return 0;
    IRDCB code = IRDCB::FromWords(irdcb, KPS_IRDCB_WORDS);
    // Counts beyond the block are refused here, because CleanupLearned returns 1 for them without
    // doing anything.
    if (code.DataWordCount() > izav::ircode::kDataWords)
        return 0;
    // A frame found at data word 4 with a period of 68 words gives onceCtr 2 and repeatCtr 34. A
    // code that already has a repeat part keeps its counts at this step.
    izav::ircode::CleanupLearned(code, *tolerance, true);
    code.ToWords(irdcb);
    return 1;
}
