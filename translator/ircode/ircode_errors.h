// The numbered messages of the IR code library, exactly as callers show them.
#pragma once

namespace izav::ircode {

// Holds the fixed texts that the parser and the exports store as the last error. Several share
// number 000, so only the wording tells those apart.
inline constexpr char kErrParameterNull[] = "Error 000: Parameter is NULL!";
inline constexpr char kErrIrCodeInvalid[] = "Error 000: The IR-Code is not valid!";
inline constexpr char kErrUnknown[] = "Error 000: Something went wrong, but I don't know what!";
inline constexpr char kErrNewFailed[] = "Error 000: new failed!";
inline constexpr char kErrNotImplemented[] = "Error 000: Not Implemented Yet!";
inline constexpr char kErrNullPointer[] = "Error 000: NULL pointer as parameter!";
// The parser picks 001 to 004 by the position of the header word it could not read.
inline constexpr char kErrDetails[] = "Error 001: IRDCB.details not correct";
inline constexpr char kErrCarrier[] = "Error 002: IRDCB.carrier not correct";
inline constexpr char kErrOnceCtr[] = "Error 003: IRDCB.onceCtr not correct";
inline constexpr char kErrRepeatCtr[] = "Error 004: IRDCB.repeatCtr not correct";
// Given when text is left over after 512 data words.
inline constexpr char kErrTooManyWords[] =
    "Error 005: Number of data bytes has to be less or equal to 512.";
// Counts 1 and 1 call for exactly 4 data words.
inline constexpr char kErrCountMismatch[] =
    "Error 006: 2 * (onceCtr + repeatCtr) is not equal to number of data groups.";
inline constexpr char kErrData[] = "Error 007: IRDCB.data not correct";

} // namespace izav::ircode
