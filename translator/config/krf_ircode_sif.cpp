// The SIF form of an IR code action, through the IR code library.
#include <algorithm>

#include "translator/config/krf_ircode.h"
#include "translator/ircode/ircode_api.h"

namespace {
constexpr size_t kSifCapacity = 5000;
}

bool CKRFActionIRCode::ToSIF(std::vector<uint8_t>& sif, uint16_t& length) const {
    sif.assign(kSifCapacity, 0);
    length = 0;
    // The whole store, not only the counted words: protocol codes keep their
    // fields in data words whatever their counts say. The rest of the
    // library's block stays 0.
    uint16_t block[KPS_IRDCB_WORDS] = {};
    const std::array<uint16_t, kWords> words = HostWords();
    std::copy(words.begin(), words.end(), block);
    uint16_t len = static_cast<uint16_t>(kSifCapacity);
    if (Hex2SIF(block, sif.data(), &len) != 1 || len == 0 || len > kSifCapacity)
        return false;
    length = len;
    return true;
}
