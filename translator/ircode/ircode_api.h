// Public C surface of the IR code library inside ZEV_Translate: checking IR
// codes and converting them between hex word text, the IRDCB word block and
// the packed SIF byte form.
//
// All functions are plain C, return 1 for success and 0 for failure (unless
// said otherwise) and keep the reason for a failure as the library's last
// error text ("Error NNN: ..."), fetched with KPS_GetLastError. The library's
// state is process-wide and guarded by one mutex, so the functions may be
// called from any thread; calls are served one at a time.
//
// Ownership: every block or text that a function hands out was allocated by
// the library and belongs to the caller, who releases it with KPS_FreeMemory
// (never with free() or delete).
#pragma once

#include <stdint.h>

#include "platform/c_export.h"

#ifdef __cplusplus
extern "C" {
#endif

// An IRDCB is a block of 16-bit words in host byte order: word 0 `details`
// (code type), word 1 `carrier`, word 2 `onceCtr`, word 3 `repeatCtr`, then
// 2 * (onceCtr + repeatCtr) data words. A full block holds KPS_IRDCB_WORDS
// words (4 header words and 620 data words).
#define KPS_IRDCB_HEADER_WORDS 4
#define KPS_IRDCB_DATA_WORDS 620
#define KPS_IRDCB_WORDS (KPS_IRDCB_HEADER_WORDS + KPS_IRDCB_DATA_WORDS)

// Size of the SIF block that KPS_IR2SIF hands out.
#define KPS_SIF_BLOCK_SIZE 10000
// Buffer size that KPS_RequestKPS_APISoftwareVersion needs (text and NUL).
#define KPS_VERSION_TEXT_SIZE 25

// One tolerance block: two words count as equal when their difference lies
// in [min, max] or |difference| * 100 <= percent * the larger word.
typedef struct KPS_Tolerance {
    int8_t onMin;           // on-time minimum difference
    int8_t onMax;           // on-time maximum difference
    uint16_t onPercent;     // on-time percentage
    int8_t pairMin;         // burst-pair (on + off) minimum difference
    int8_t pairMax;         // burst-pair maximum difference
    uint16_t pairPercent;   // burst-pair percentage
    uint8_t carrierPercent; // carrier comparison percentage
} KPS_Tolerance;

// The block for modulated codes and the one for unmodulated codes (0x0100).
typedef struct KPS_TolerancePair {
    KPS_Tolerance modulated;
    KPS_Tolerance unmodulated;
} KPS_TolerancePair;

// Parses the hex word text into the library's IRDCB. 1 valid, 0 not (the
// parser's message stays as the last error). A text of the right form whose
// code does not convert to a SIF is not valid either, with the message
// KPS_IR2SIF gives for it; a text without data words is valid and does not
// convert.
IZAV_C_EXPORT int KPS_IsIRvalid(const char* text);

// Checks SIF bytes by decoding them without keeping the result. 1 when they
// decode, 0 with the last error otherwise.
IZAV_C_EXPORT int KPS_IsSIFvalid(const unsigned char* sif, uint32_t length);

// Hex word text -> SIF. On 1, *sifOut receives a new KPS_SIF_BLOCK_SIZE-byte
// block holding the SIF and *lengthOut its length; on 0 both stay untouched.
IZAV_C_EXPORT int KPS_IR2SIF(const char* text, unsigned char** sifOut, uint32_t* lengthOut);

// SIF -> hex word text. Returns a new zero-terminated text, or NULL on
// failure (reason in the last error). The caller's bytes are not changed.
IZAV_C_EXPORT char* KPS_SIF2IR(const unsigned char* sif, uint32_t length);

// A new copy of the last error text, or NULL when there is none.
IZAV_C_EXPORT char* KPS_GetLastError(void);

// *versionOut receives a new 32-byte block holding "ZEVTranslate_KPS_V1.7.11".
IZAV_C_EXPORT int KPS_APIVersion(char** versionOut);

// Copies the version text with its terminator (KPS_VERSION_TEXT_SIZE bytes)
// into a buffer that must hold at least that many bytes.
IZAV_C_EXPORT int KPS_RequestKPS_APISoftwareVersion(char* buffer);

// Sized form of the above: 0 (nothing written) when size is too small.
IZAV_C_EXPORT int KPS_RequestKPS_APISoftwareVersionN(char* buffer, uint32_t size);

// Releases a block or text that one of these functions handed out. NULL is
// allowed.
IZAV_C_EXPORT void KPS_FreeMemory(void* block);

// IRDCB -> SIF into the caller's buffer. *length is the buffer's capacity on
// entry and the SIF length on return. `irdcb` must point at a full block of
// KPS_IRDCB_WORDS words; callers that hold fewer words use Hex2SIFEx. On 0
// nothing is written and *length is unchanged.
IZAV_C_EXPORT int Hex2SIF(const uint16_t* irdcb, unsigned char* out, uint16_t* length);

// As Hex2SIF, for a block of `words` words (header included). Words that a
// protocol type reads beyond `words` count as 0; counts that claim more data
// words than supplied fail.
IZAV_C_EXPORT int Hex2SIFEx(const uint16_t* irdcb, uint32_t words, unsigned char* out,
                            uint16_t* length);

// SIF -> IRDCB. `irdcb` must hold KPS_IRDCB_WORDS words; it is written only on
// success. The SIF bytes are not changed.
IZAV_C_EXPORT int ZelSIF2HEX(const unsigned char* sif, uint16_t length, uint16_t* irdcb);

// Cleans a learned code in place (finds its repeated frame and rewrites it as
// a protocol code when one matches). `irdcb` must hold KPS_IRDCB_WORDS words.
IZAV_C_EXPORT int CleanupIRCmd(uint16_t* irdcb, const KPS_TolerancePair* tolerance);

#ifdef __cplusplus
}
#endif
