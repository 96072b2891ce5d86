/*
 * Reads the link's settings from the registry store and replaces what is missing, of the wrong
 * type or out of range by a default. CLinkSettings::Read starts from the members' initial values
 * and passes each one to ReadInt or ReadText as the fallback, so a default is written down just
 * once, in the struct. The last address and the size limit have functions of their own.
 */
#include "devicelink/link_settings.h"

#include <algorithm>

#include "platform/registry.h"

namespace riv4100 {
namespace {

std::optional<std::string> ReadValue(const char* name, bool* isDword) {
    return izav::CRegistryStore::Instance().ReadRaw(CRegistry::GetUnversionedKey(), name, isDword);
}

// Both bounds must be 0 or more, since they are compared as unsigned. A stored 0xFFFFFFFF is then
// above any hi and gives the fallback, not -1.
int ReadInt(const char* name, int fallback, int lo, int hi) {
    bool isDword = false;
    const auto raw = ReadValue(name, &isDword);
    if (!raw || !isDword)
        return fallback;
    const uint32_t v = izav::RawToDword(*raw);
    return (v >= static_cast<uint32_t>(lo) && v <= static_cast<uint32_t>(hi)) ? static_cast<int>(v)
                                                                              : fallback;
}

// A text value as a registry read into a 200-byte buffer gives it.
std::string ReadText(const char* name, const std::string& fallback) {
    bool isDword = false;
    const auto raw = ReadValue(name, &isDword);
    // A text over 200 bytes is refused as a whole, not shortened.
    if (!raw || isDword || raw->size() > 200)
        return fallback;
    std::string text = *raw;
    if (const auto z = text.find('\0'); z != std::string::npos)
        text.resize(z);
    return text;
}

} // namespace

CLinkSettings CLinkSettings::Read() {
    CLinkSettings s;
    s.searchGroup = ReadText("SearchGroup", s.searchGroup);
    s.searchPort = ReadInt("SearchPort", s.searchPort, 1, 65535);
    s.replyPort = ReadInt("ReplyPort", s.replyPort, 0, 65535);
    s.transferPort = ReadInt("TransferPort", s.transferPort, 1, 65535);
    s.extenderGroup = ReadText("ExtenderGroup", s.extenderGroup);
    s.extenderPort = ReadInt("ExtenderPort", s.extenderPort, 1, 65535);
    // Falls back to the extenderPort read just above, so the order matters: with ExtenderPort
    // 30000 and no ExtenderReplyPort, both are 30000.
    s.extenderReplyPort = ReadInt("ExtenderReplyPort", s.extenderPort, 1, 65535);
    s.multicastInterface = ReadText("MulticastInterface", s.multicastInterface);
    s.searchRounds = ReadInt("SearchRounds", s.searchRounds, 1, 100);
    s.searchIntervalMs = ReadInt("SearchIntervalMs", s.searchIntervalMs, 1, 600000);
    s.receiveTimeoutMs = ReadInt("ReceiveTimeoutMs", s.receiveTimeoutMs, 1, 3600000);
    s.extenderWaitMs = ReadInt("ExtenderWaitMs", s.extenderWaitMs, 1, 600000);
    s.minDataRate = ReadInt("MinDataRate", s.minDataRate, 1, 1 << 30);
    return s;
}

int CLinkSettings::FragmentGapMs() const {
    // A quarter of the time-out, held between 1 ms and one second: 90000 gives 1000, 2000 gives
    // 500, and 3 gives 1 where the division alone gives 0.
    return std::clamp(receiveTimeoutMs / 4, 1, 1000);
}

// A value of another type counts as missing. A stored 0 is returned as 0, so the caller can tell
// it from nullopt.
std::optional<uint32_t> ReadVizMaxSize() {
    bool isDword = false;
    const auto raw = ReadValue("VIZMaxSize", &isDword);
    if (!raw || !isDword)
        return std::nullopt;
    return izav::RawToDword(*raw);
}

std::string ReadLastAddress() {
    return ReadText("VevarudIpAddress", {});
}

// Uses the same key and value name as ReadLastAddress; the two must change together.
bool WriteLastAddress(const std::string& address) {
    return izav::CRegistryStore::Instance().WriteText(CRegistry::GetUnversionedKey(),
                                                      "VevarudIpAddress", address, true);
}

} // namespace riv4100
