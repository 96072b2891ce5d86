// The table of IR protocols that learned timing codes are recognised by,
// and the matching of a code's durations against its rows: a code that fits
// a row becomes a typed protocol code (RC5, RC6, NEC, ...) or a table code
// (type 0x7000) holding the row's id and the matched symbol list.
#pragma once

#include <cstdint>
#include <vector>

#include "translator/ircode/irdcb.h"

namespace izav::ircode {

// One symbol of a row: a character and up to four durations (+ on, - off;
// the list ends at the first 0). |d| >= 100000 stands for |d| - 100000; above
// 100000 the duration also absorbs any longer measured value at a symbol end.
struct ProtocolSymbol {
    char ch;
    int32_t durations[4];
};

struct IRProtocolDef {
    const char* name;
    const char* pattern;
    uint16_t mapDetails;  // `details` of a field-mapped result; 0 with no map
    const char* fieldMap; // nullptr: the result is a 0x7000 table code
    uint16_t unmodulated;
    int32_t id;
    int32_t carrier;     // > 0: checked, durations in periods; <= 0: |carrier| units
    int32_t startSymbol; // -1: each symbol is tried
    int32_t symbolCount;
    int32_t extraSymbolCount;
    int32_t tolerance; // percent
    ProtocolSymbol symbols[9];
};

constexpr int kProtocolCount = 33;
// Symbol list bytes besides symbol indexes.
constexpr uint8_t kListBoundary = 16;
constexpr uint8_t kListToggleBase = 20; // + pattern position of the group's first symbol
constexpr std::size_t kSymbolListCapacity = 512;

const IRProtocolDef& ProtocolRow(int index);
// The row with this id, or nullptr.
const IRProtocolDef* FindProtocol(int id);

// The symbol list of the code's durations under a row, starting with the
// given symbol; an empty list when they do not fit.
std::vector<uint8_t> MatchSymbols(const IRProtocolDef& row, const IRDCB& code, int startSymbol);
// 0 when the list matches the row's pattern (the list may be rewritten and
// shortened), -1 when not.
int MatchPattern(const IRProtocolDef& row, std::vector<uint8_t>& list);
// Writes the typed protocol code of a field-mapped row.
void ApplyFieldMap(IRDCB& out, const IRProtocolDef& row, const std::vector<uint8_t>& list);
// Rewrites the code as a protocol code when a row matches; true then, false
// (code unchanged) otherwise.
bool RecogniseProtocol(IRDCB& code);
// Table codes of the rows 17 and 30 are stored as 32 and 3.
void MapProtocolId(IRDCB& code);
// Rebuilds the durations of a 0x7000 code. The toggle groups take their
// values from the bits of `toggleCounter`, which advances when one was used.
// 0 on success, 1 when the id is unknown or the list is malformed.
int ExpandProtocolCode(IRDCB& out, const IRDCB& code, uint8_t& toggleCounter);

} // namespace izav::ircode
