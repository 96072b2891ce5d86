// SHA-256 of bytes that come piece by piece: the digest a document keeps of
// the file it read or wrote.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace izav {

// A digest of a file's bytes (SHA-256). An identity that changed tells only
// that something happened to the file; a chmod, a hard link made by a
// backup or a time put back leave its bytes as they were, and the digest
// tells those from a change of what the file holds.
using ContentDigest = std::array<std::uint8_t, 32>;

class CContentDigester {
public:
    CContentDigester();
    void Add(const void* data, std::size_t size);
    // The digest of all bytes added; the digester starts anew.
    ContentDigest Finish();

private:
    void Block(const std::uint8_t* block);
    std::array<std::uint32_t, 8> m_state{};
    std::array<std::uint8_t, 64> m_pending{};
    std::size_t m_pendingSize = 0;
    std::uint64_t m_total = 0;
};

} // namespace izav
