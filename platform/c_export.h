// Marks a plain C function exported from one of the shared libraries; all
// other symbols stay hidden.
#pragma once

#ifdef __cplusplus
#define IZAV_C_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define IZAV_C_EXPORT __attribute__((visibility("default")))
#endif
