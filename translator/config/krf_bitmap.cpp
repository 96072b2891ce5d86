#include "translator/config/krf_bitmap.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/trace_hook.h"

CKRFBitmap::CKRFBitmap(std::span<const uint8_t> data) {
    auto record = ZEVBitmapRead(data, m_status);
    if (!record)
        return;
    try {
        m_bytes = std::make_shared<const std::vector<uint8_t>>(std::move(*record));
    } catch (const std::bad_alloc&) {
        m_status = ZEVDecodeStatus::kNoMemory;
        return;
    }
    Take(*m_bytes);
}

CKRFBitmap::CKRFBitmap(std::shared_ptr<const std::vector<uint8_t>> file, size_t offset)
    : m_bytes(std::move(file)) {
    const auto record = m_bytes && offset <= m_bytes->size()
                            ? ZEVBitmapCheck(std::span(*m_bytes).subspan(offset), m_status)
                            : std::nullopt;
    if (!record) {
        m_bytes.reset(); // a refused record keeps nothing
        return;
    }
    Take(*record);
}

namespace {
// The 32-bit little-endian word at `p`: one load where the machine is
// little-endian, which lets the sum run over several words at a time.
uint32_t KRFLittleEndianWord(const uint8_t* p) {
    if constexpr (std::endian::native == std::endian::little) {
        uint32_t word;
        std::memcpy(&word, p, sizeof word);
        return word;
    } else {
        return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) |
               (uint32_t{p[3]} << 24);
    }
}
} // namespace

void CKRFBitmap::Take(std::span<const uint8_t> record) {
    const auto header = ZEVBitmapHeader::Parse(record.first<8>());
    m_width = header.width;
    m_height = header.height;
    m_data = record;
    // Sum of the record's 32-bit words as they lie in memory on a
    // little-endian machine; only equal records need equal sums.
    for (size_t off = 0; off + 4 <= m_data.size(); off += 4)
        m_checksum += KRFLittleEndianWord(m_data.data() + off);
}

CKRFBitmap::~CKRFBitmap() = default;

bool CKRFBitmap::Discard(CKRFBitmap* bitmap) {
    if (!bitmap)
        return true;
    if (bitmap->m_useCount != 0) {
        izav::PlatformTrace("Error, delete from bitmap, while refcount != 0", 0);
        return false;
    }
    delete bitmap;
    return true;
}

void CKRFBitmap::AddUse() {
    if (++m_useCount == 1)
        TranslateApp().RegisterBitmap(this);
}

void CKRFBitmap::Release() {
    if (--m_useCount < 1) {
        TranslateApp().UnregisterBitmap(this);
        m_useCount = 0;
        delete this;
    }
}

void KRFHoldBitmap(CKRFBitmap*& slot, CKRFBitmap* bitmap) {
    if (bitmap)
        bitmap->AddUse();
    if (slot)
        slot->Release();
    slot = bitmap;
}

bool CKRFBitmap::Equals(const CKRFBitmap& other) const {
    // Equal sizes and sums first: the byte comparison runs only for likely twins.
    if (Size() != other.Size() || m_checksum != other.m_checksum)
        return false;
    const size_t words = m_data.size() / 2 * 2; // whole 16-bit words
    return std::equal(m_data.begin(), m_data.begin() + static_cast<std::ptrdiff_t>(words),
                      other.m_data.begin());
}

const ZEVImage* CKRFBitmap::DeviceBitmap() {
    if (!IsValid())
        return nullptr;
    if (!m_device) {
        m_device = TranslateApp().IsColourModel() ? ZEVBitmapColourToDevice(m_data)
                                                  : ZEVBitmapGreyToDevice(m_data);
    }
    return m_device ? &*m_device : nullptr;
}

bool CKRFBitmap::Renders() const {
    return IsValid() && ZEVBitmapRenders(m_data, TranslateApp().IsColourModel());
}
