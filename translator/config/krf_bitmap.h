// CKRFBitmap: one stored bitmap record of a ZEV file, shared by the records
// that show it and counted by use. While it is in use it stands in the
// application's bitmap registry. The image rendered from it is built on
// demand and cached.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "translator/config/krf_lazy_id.h"
#include "translator/config/zev_bitmap.h"

class CKRFBitmap {
public:
    // Reads the record at the start of `data` (the file from the record's
    // position on). A record that is refused leaves its decode status set
    // and no data.
    explicit CKRFBitmap(std::span<const uint8_t> data);
    // As above, for the record at `offset` in `file`: the bitmap keeps the
    // file and views its record there instead of copying it.
    CKRFBitmap(std::shared_ptr<const std::vector<uint8_t>> file, size_t offset);
    CKRFBitmap(const CKRFBitmap&) = delete;
    CKRFBitmap& operator=(const CKRFBitmap&) = delete;

    // Deletes a bitmap that nothing uses; one still in use is kept, with a
    // trace, and false is returned.
    static bool Discard(CKRFBitmap* bitmap);

    void AddUse();
    // Loses a use; below 1 the bitmap leaves the registry and is deleted.
    void Release();
    int32_t UseCount() const { return m_useCount; }
    uint32_t Id() { return m_id.Get(); }

    ZEVDecodeStatus DecodeStatus() const { return m_status; }
    bool IsValid() const { return m_status == ZEVDecodeStatus::kOk; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    uint32_t Size() const { return static_cast<uint32_t>(m_data.size()); }
    std::span<const uint8_t> Data() const { return m_data; }
    uint32_t Checksum() const { return m_checksum; }
    bool Equals(const CKRFBitmap& other) const;

    // The record rendered on the current model (colour or grey); nullptr for
    // a refused record.
    const ZEVImage* DeviceBitmap();
    // Whether DeviceBitmap gives an image, without making it.
    bool Renders() const;
    void ReleaseDeviceBitmap() { m_device.reset(); }

private:
    ~CKRFBitmap();
    // Takes the checked `record`, which lies in `m_bytes`.
    void Take(std::span<const uint8_t> record);

    KRFLazyId m_id;
    int32_t m_useCount = 0;
    ZEVDecodeStatus m_status = ZEVDecodeStatus::kShortRead;
    int m_width = 0;
    int m_height = 0;
    std::shared_ptr<const std::vector<uint8_t>> m_bytes; // what m_data lies in
    std::span<const uint8_t> m_data;                     // the record as stored, header included
    uint32_t m_checksum = 0;
    std::optional<ZEVImage> m_device;
};

// Holders of a shared bitmap: `slot` takes `bitmap` (a use) and lets go of
// the bitmap it held.
void KRFHoldBitmap(CKRFBitmap*& slot, CKRFBitmap* bitmap);
