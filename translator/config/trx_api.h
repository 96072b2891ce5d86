/* Public C surface of the configuration translator inside ZEV_Translate:
 * conversion of an older binary ZEV configuration file into one of three
 * XML dialects (with one .bmp file per bitmap beside it), and the state of
 * the running or last conversion.
 *
 * Paths are zero-terminated UTF-8 file-system paths; NULL counts as empty.
 * Conversions return 1 on success and 0 on failure, with the reason in the
 * last error text. One conversion runs at a time: a conversion called while
 * another runs returns 0 at once and leaves the running one's state alone.
 * TRX_GetProgress may be called from any thread at any time.
 *
 * Texts that the library hands out belong to the caller, who releases them
 * with TRX_FreeString (never with free() or delete). */
#pragma once

#include <stdint.h>

#include "platform/c_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Product names: "LZK1700", "MQ310" or "VB370". */
IZAV_C_EXPORT unsigned char TRX_ZEV2XML_V_2_0(const char* zevPath, const char* xmlPath,
                                              const char* productName);
/* Product names: "LZK3600", "MQ440", "LZK1700", "MQ310" or "VB520". */
IZAV_C_EXPORT unsigned char TRX_ZEV2XML_V_3_0(const char* zevPath, const char* xmlPath,
                                              const char* productName);
IZAV_C_EXPORT unsigned char TRX_ZEV2XML_V_1_0(const char* zevPath, const char* xmlPath);
/* The reverse direction does not exist: always 0, and nothing else happens. */
IZAV_C_EXPORT unsigned char TRX_XML2ZEV(const char* xmlPath, const char* zevPath);

/* A new copy of the last error text, or NULL when it is empty. */
IZAV_C_EXPORT char* TRX_GetLastError(void);
/* A new copy of the running step's name, or NULL when idle. */
IZAV_C_EXPORT char* TRX_GetJobName(void);
/* The running conversion's progress, 0..100; 0 when idle. */
IZAV_C_EXPORT int32_t TRX_GetProgress(void);
/* Releases a text handed out by TRX_GetLastError or TRX_GetJobName; NULL is allowed. */
IZAV_C_EXPORT void TRX_FreeString(char* text);

#ifdef __cplusplus
}
#endif
