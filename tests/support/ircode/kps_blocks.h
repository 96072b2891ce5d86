// Test helpers for the C exports: owners of the blocks they hand out, and a
// conversion of hex word text to SIF and back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "translator/ircode/ircode_api.h"

namespace izav::ircode::test {

struct KpsFreed {
    void operator()(void* p) const { KPS_FreeMemory(p); }
};
using KpsText = std::unique_ptr<char, KpsFreed>;
using KpsBlock = std::unique_ptr<unsigned char, KpsFreed>;

// Hex text -> KPS_IR2SIF -> KPS_SIF2IR -> hex text, or which step failed.
inline std::string ThroughTheExports(const std::string& text) {
    unsigned char* sif = nullptr;
    uint32_t length = 0;
    if (KPS_IR2SIF(text.c_str(), &sif, &length) != 1)
        return "IR2SIF failed";
    KpsBlock block(sif);
    KpsText back(KPS_SIF2IR(sif, length));
    return back ? back.get() : "SIF2IR failed";
}

// One conversion through the exports: the SIF bytes and what they read
// back as; `converted` is false when either step failed.
struct KpsRound {
    bool converted = false;
    std::vector<unsigned char> sif;
    std::string text;
};
inline KpsRound ConvertThroughTheExports(const std::string& text) {
    KpsRound out;
    unsigned char* sif = nullptr;
    uint32_t length = 0;
    if (KPS_IR2SIF(text.c_str(), &sif, &length) != 1)
        return out;
    KpsBlock block(sif);
    out.sif.assign(sif, sif + length);
    KpsText back(KPS_SIF2IR(sif, length));
    out.converted = back != nullptr;
    if (back)
        out.text = back.get();
    return out;
}

} // namespace izav::ircode::test
