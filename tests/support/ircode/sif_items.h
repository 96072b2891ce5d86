// Test helper: reads a SIF stream into a flat list of symbols and markers,
// with escapes expanded, so that tests can compare streams item by item.
#pragma once

#include <cstdint>
#include <vector>

#include "translator/ircode/sif_format.h"

namespace izav::ircode::test {

struct StreamItem {
    bool marker;
    unsigned value;
    bool operator==(const StreamItem&) const = default;
};

inline StreamItem Sym(unsigned v) {
    return {false, v};
}
inline StreamItem Mark(unsigned v) {
    return {true, v};
}

// Reads from byte `start` until 0xDF (included) or the end. Width markers
// switch the width; 0xBF and 0xCF take their value byte as a symbol item.
// Returns false on a read past the end.
inline bool ReadStreamItems(const std::vector<uint8_t>& sif, std::size_t start, SymbolWidth width,
                            std::vector<StreamItem>& items) {
    SifStreamReader reader(sif.data(), sif.size(), start);
    SifStreamReader::Item item;
    while (reader.GetItem(width, item)) {
        if (item.escape) {
            const int count = width == SymbolWidth::Variable ? 1 : 4 / int(width);
            const unsigned value = width == SymbolWidth::Variable ? 15 : (1u << int(width)) - 1;
            for (int i = 0; i < count; ++i)
                items.push_back(Sym(value));
            continue;
        }
        if (!item.marker) {
            items.push_back(Sym(item.value));
            continue;
        }
        items.push_back(Mark(item.value));
        if (item.value == sif::kEnd)
            return true;
        if (item.value >= sif::kWidth1 && item.value <= sif::kWidth4)
            width = WidthForMarker(uint8_t(item.value));
        if (item.value == sif::kGap || item.value == sif::kValue) {
            unsigned v = 0;
            if (!reader.GetBits(8, v))
                return false;
            items.push_back(Sym(v));
        }
    }
    return reader.AtEnd();
}

// The items with every padding symbol (a 0 right before a marker) removed.
inline std::vector<StreamItem> WithoutPadding(const std::vector<StreamItem>& items) {
    std::vector<StreamItem> out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].marker && items[i].value == 0 && i + 1 < items.size() && items[i + 1].marker)
            continue;
        out.push_back(items[i]);
    }
    return out;
}

} // namespace izav::ircode::test
