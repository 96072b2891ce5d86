/*
 * Holds one infrared code as big-endian bytes behind four header words, whatever the byte order of
 * the input or the machine. Both factories turn their input into host-order words and leave the
 * checks and decoding to Build, which picks the protocol from word 0 and returns null for input it
 * refuses. The size, the checksum and the comparison all follow the pair counts in words 2 and 3,
 * so the checksum must be taken after the last change to the words.
 */
#include "translator/config/krf_ircode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint16_t kTypeRC5 = 0x5000;
constexpr uint16_t kTypeRC5x = 0x5001;
constexpr uint16_t kTypeRC6 = 0x6000;
constexpr uint16_t kTypeRC6A = 0x6001;
constexpr uint16_t kTypeRCA = 0x4000;

std::string Format(const char* fmt, unsigned a, unsigned b = 0, unsigned c = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

} // namespace

std::unique_ptr<CKRFActionIRCode> CKRFActionIRCode::Create(std::span<const uint16_t> words,
                                                           const std::string& label, bool fileOrder,
                                                           uint16_t brandId, uint16_t codeSetId,
                                                           uint8_t functionId, uint8_t deviceId) {
    std::vector<uint16_t> host(words.begin(), words.end());
    if (fileOrder)
        for (auto& w : host) {
            // Reads the two bytes in memory order, high byte first, so the result doesn't depend
            // on the machine: bytes 50 01 give 0x5001.
            uint8_t b[2];
            std::memcpy(b, &w, 2);
            w = static_cast<uint16_t>((b[0] << 8) | b[1]);
        }
    return Build(host, label, brandId, codeSetId, functionId, deviceId);
}

std::unique_ptr<CKRFActionIRCode>
CKRFActionIRCode::CreateFromBytes(std::span<const uint8_t> bytes, const std::string& label,
                                  uint16_t brandId, uint16_t codeSetId, uint8_t functionId,
                                  uint8_t deviceId) {
    // An odd last byte is dropped.
    std::vector<uint16_t> host(bytes.size() / 2);
    for (size_t i = 0; i < host.size(); ++i)
        host[i] = static_cast<uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
    return Build(host, label, brandId, codeSetId, functionId, deviceId);
}

std::unique_ptr<CKRFActionIRCode> CKRFActionIRCode::Build(std::span<const uint16_t> host,
                                                          const std::string& label,
                                                          uint16_t brandId, uint16_t codeSetId,
                                                          uint8_t functionId, uint8_t deviceId) {
    if (host.size() < 4)
        return nullptr;
    // Each pair takes two words after the four of the header: counts 0 and 2 need 8 words, so 7
    // are refused, while surplus words are let through.
    const size_t pairs = size_t{host[2]} + host[3];
    if (pairs > kMaxPairs || 4 + 2 * pairs > host.size())
        return nullptr;

    std::unique_ptr<CKRFActionIRCode> code(new CKRFActionIRCode());
    code->m_brandId = brandId;
    code->m_codeSetId = codeSetId;
    code->m_functionId = functionId;
    code->m_deviceId = deviceId;
    const size_t n = std::min(host.size(), kWords);
    for (size_t i = 0; i < n; ++i)
        code->SetWord(i, host[i]);

    const uint16_t type = code->Word(0);
    const unsigned d0 = code->Word(4), d1 = code->Word(5), d2 = code->Word(6);
    switch (type) {
    case kTypeRC5:
        code->m_protocol = "RC5";
        code->m_description = Format("RC5 %u %u", d0, d1);
        break;
    case kTypeRC5x:
        code->m_protocol = "RC5x";
        code->m_description = Format("RC5x %u %u %u", d0, d1, d2);
        break;
    case kTypeRC6:
        code->m_protocol = "RC6";
        code->m_description = Format("RC6 %u %u", d0, d1);
        break;
    case kTypeRC6A:
        code->m_description = Format("RC6A %u %u %u", d0, d1, d2);
        // Both texts are the same because the rewrite sets word 0 to 0: a Clone then takes the
        // default case, which gives both the one label it is handed.
        code->m_protocol = code->m_description;
        code->RewriteRC6A(static_cast<uint16_t>(d0), static_cast<uint16_t>(d1),
                          static_cast<uint16_t>(d2));
        break;
    case kTypeRCA:
        code->m_protocol = "RCA";
        code->m_description = Format("RCA %u", d1);
        break;
    default:
        code->m_protocol = label;
        code->m_description = label;
        break;
    }
    code->m_checksum = code->ComputeChecksum();
    return code;
}

// RC6A has no encoder of its own: the code becomes a timed code of half-bit
// runs, 16 carrier periods a half bit, lasting 3840 periods in all.
void CKRFActionIRCode::RewriteRC6A(uint16_t customer, uint16_t system, uint16_t command) {
    std::vector<uint8_t> levels = {1, 1, 1, 1, 1, 1, 0, 0, // leader
                                   1, 0,                   // start bit
                                   1, 0, 1, 0, 0, 1,       // mode bits
                                   0, 0, 1, 1};            // trailer
    const auto bits = [&levels](unsigned value, int count) {
        // Highest bit first: a 1 becomes levels 1, 0 and a 0 becomes 0, 1. Bits above count are
        // dropped, so system and command keep their low 8.
        for (int b = count - 1; b >= 0; --b) {
            const bool one = (value >> b) & 1;
            levels.push_back(one ? 1 : 0);
            levels.push_back(one ? 0 : 1);
        }
    };
    // Customer 127 takes 16 half bits and 128 takes 32, which makes 68 or 84 levels in all.
    bits(customer, customer <= 127 ? 8 : 16);
    bits(system, 8);
    bits(command, 8);

    std::vector<uint32_t> durations;
    // Runs merge across bit borders: the trailer's 1, 1 before a customer bit of 1 is one run of
    // 3, or 48 periods.
    for (size_t i = 0; i < levels.size();) {
        size_t run = 1;
        while (i + run < levels.size() && levels[i + run] == levels[i])
            ++run;
        durations.push_back(static_cast<uint32_t>(run * 16));
        i += run;
    }
    // Runs alternate from level 1, so an odd count ends on level 1, as when command's lowest bit
    // is 0. The added zero makes the padding below lengthen the closing gap and not the last
    // burst.
    if (durations.size() % 2)
        durations.push_back(0);
    uint32_t sum = 0;
    for (uint32_t d : durations)
        sum += d;
    // 68 levels sum to 1088 periods, so 2752 are added.
    durations.back() += 3840 - sum; // the runs sum to at most 84 x 16

    // Clears what the old code left beyond the new words, as HostWords hands out the whole store.
    m_code.fill(0);
    SetWord(0, 0x0000);
    SetWord(1, 0x0073);
    SetWord(2, 0);
    SetWord(3, static_cast<uint16_t>(durations.size() / 2));
    for (size_t i = 0; i < durations.size(); ++i)
        SetWord(4 + i, static_cast<uint16_t>(durations[i]));
}

void CKRFActionIRCode::SetWord(size_t i, uint16_t value) {
    if (i >= kWords)
        return;
    m_code[2 * i] = static_cast<uint8_t>(value >> 8);
    m_code[2 * i + 1] = static_cast<uint8_t>(value);
}

uint16_t CKRFActionIRCode::Word(size_t i) const {
    if (i >= kWords)
        return 0;
    return static_cast<uint16_t>((m_code[2 * i] << 8) | m_code[2 * i + 1]);
}

std::array<uint16_t, CKRFActionIRCode::kWords> CKRFActionIRCode::HostWords() const {
    std::array<uint16_t, kWords> out{};
    for (size_t i = 0; i < kWords; ++i)
        out[i] = Word(i);
    return out;
}

uint32_t CKRFActionIRCode::Size() const {
    // Create keeps the counts within the store, so this stays within it too.
    return (uint32_t{Word(2)} + Word(3)) * 4 + 8;
}

uint32_t CKRFActionIRCode::ComputeChecksum() const {
    // The 32-bit words as the stored bytes read on a little-endian machine.
    uint32_t sum = 0;
    const uint32_t size = Size();
    // Size is a multiple of 4, so no byte is left over. Bytes 00 00 00 73 add 0x73000000, and the
    // sum wraps at 32 bits.
    for (uint32_t off = 0; off + 4 <= size; off += 4)
        sum += uint32_t{m_code[off]} | (uint32_t{m_code[off + 1]} << 8) |
               (uint32_t{m_code[off + 2]} << 16) | (uint32_t{m_code[off + 3]} << 24);
    return sum;
}

// Labels, ids and bytes beyond Size don't count. The cheap tests come first, and equal sizes let
// one length serve both stores.
bool CKRFActionIRCode::Equals(const CKRFActionIRCode& other) const {
    const uint32_t size = Size();
    return size == other.Size() && m_checksum == other.m_checksum &&
           std::equal(m_code.begin(), m_code.begin() + size, other.m_code.begin());
}

// The object may be gone on return, so the caller must not touch it again, and no unique_ptr may
// still own it.
void CKRFActionIRCode::Release() {
    if (--m_useCount < 1)
        delete this;
}

// Passing the description as label is enough: the named protocols rebuild their texts from the
// words, and the others have it as their protocol too.
std::unique_ptr<CKRFAction> CKRFActionIRCode::Clone() const {
    return CreateFromBytes(m_code, m_description, m_brandId, m_codeSetId, m_functionId, m_deviceId);
}
