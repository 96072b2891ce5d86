/*
 * Stores each distinct picture once and hands out slot indexes for it. An add loads a new
 * CCeBitmap and passes it to Store, which asks Find for an equal one and then either raises that
 * one's count or appends the newcomer. m_slots owns the bitmaps and m_byHash finds them by content
 * hash, so the two must change together. A stored bitmap's kind and hash must not change while it
 * is indexed, or Unindex would look in the wrong place.
 */
#include "editor/model/bitmap_set.h"

#include <algorithm>
#include <system_error>

#include "editor/model/image_services.h"
#include "editor/model/trace_log.h"

namespace {

bool IsPngName(const std::filesystem::path& path) {
    // Only A to Z are folded, by hand, so the result doesn't depend on the locale.
    std::string ext = CCeBitmap::GetFileExtension(path);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return ext == "png";
}

// Anything but PNG falls to map 0, which is why Find turns other kinds away before asking.
int KindSlot(int kind) {
    return kind == BITMAP_KIND_PNG ? 1 : 0;
}

} // namespace

int CBitmapSet::Find(const CCeBitmap& bitmap) const {
    if (bitmap.GetKind() != BITMAP_KIND_DIB && bitmap.GetKind() != BITMAP_KIND_PNG)
        return -1;
    const auto& map = m_byHash[KindSlot(bitmap.GetKind())];
    const auto it = map.find(bitmap.GetContentHash());
    if (it == map.end())
        return -1;
    // An equal hash only makes a candidate; the pixel comparison decides. Store appends growing
    // indexes to the list, so the first match is the lowest one.
    for (int index : it->second) {
        const CCeBitmap* stored = m_slots[std::size_t(index)].get();
        if (stored && (bitmap.GetKind() == BITMAP_KIND_PNG ? ComparePNG(*stored, bitmap)
                                                           : Compare(*stored, bitmap)))
            return index;
    }
    return -1;
}

int CBitmapSet::CheckBitmaps(const CCeBitmap& bitmap) const {
    return bitmap.GetKind() == BITMAP_KIND_DIB ? Find(bitmap) : -1;
}

int CBitmapSet::CheckPNGFiles(const CCeBitmap& bitmap) const {
    return bitmap.GetKind() == BITMAP_KIND_PNG ? Find(bitmap) : -1;
}

// Takes a loaded bitmap whose kind is already set, since the kind selects the map. When an equal
// one is stored, the new object is dropped on return: adding one picture twice to an empty store
// gives index 0 both times and a count of 2.
int CBitmapSet::Store(std::unique_ptr<CCeBitmap> bitmap, const std::string& what,
                      bool wantsDevice) {
    if (const int found = Find(*bitmap); found >= 0) {
        CCeBitmap* stored = m_slots[std::size_t(found)].get();
        stored->IncreaseRef();
        // The same pixels from a JPEG file: a later JPEG save of the stored
        // bitmap can write that file instead of encoding it again.
        if (!stored->m_jpegBytes && stored->GetKind() == BITMAP_KIND_DIB)
            stored->m_jpegBytes = bitmap->m_jpegBytes;
        if (wantsDevice)
            stored->RequestDeviceBitmap();
        IZAV_TRACE(TRACE_BITMAPS, "Bitmap INCREASED: " + what);
        return found;
    }
    // The index is the position push_back is about to fill. Count and hash entry are set first
    // because the pointer is empty after the move. `wantsDevice` isn't needed on this path:
    // loading has already recorded the choice in the bitmap.
    const int index = int(m_slots.size());
    bitmap->SetRef(1);
    m_byHash[KindSlot(bitmap->GetKind())][bitmap->GetContentHash()].push_back(index);
    m_slots.push_back(std::move(bitmap));
    IZAV_TRACE(TRACE_BITMAPS, "Bitmap ADDED: " + what);
    return index;
}

int CBitmapSet::AddBitmap(int resourceId) {
    IZAV_TRACE_FN("CBitmapSet::AddBitmap");
    auto bitmap = std::make_unique<CCeBitmap>();
    if (!bitmap->SetBitmap(resourceId))
        return -1;
    bitmap->SetKind(BITMAP_KIND_DIB);
    return Store(std::move(bitmap), "res_id " + std::to_string(resourceId), false);
}

int CBitmapSet::AddBitmap(const std::filesystem::path& path, bool makeDevice) {
    return AddBitmap(
        path, [&](std::vector<std::uint8_t>& bytes) { return izav::ReadFileBytes(path, bytes); },
        makeDevice);
}

int CBitmapSet::AddBitmap(const std::filesystem::path& name, const BitmapFileRead& read,
                          bool makeDevice) {
    IZAV_TRACE_FN("CBitmapSet::AddBitmap");
    IBitmapLoadValues& values = BitmapLoadValues();
    // Taken now, so the hint is cleared by this load even when it fails.
    const std::optional<std::uint64_t> hint = values.TakeSizeHint();
    std::vector<std::uint8_t> bytes;
    const izav::ImageStatus readStatus = read(bytes);
    // Measured before the bytes are moved into the DIB load below.
    const std::uint64_t size = hint ? *hint : std::uint64_t(bytes.size());
    auto bitmap = std::make_unique<CCeBitmap>();
    if (IsPngName(name)) {
        if (!bitmap->LoadPNGBytes(name, bytes, readStatus, makeDevice))
            return -1;
        bitmap->SetKind(BITMAP_KIND_PNG);
    } else {
        // The hint has already been taken, so the load is told about it by argument. With a hint,
        // a BMP leaves the last JPEG flag as it was; without one the load sets it to 0, and a JPEG
        // file sets it to 1. The flag read below depends on this order.
        if (!bitmap->LoadFileBytes(name, std::move(bytes), readStatus, hint.has_value()))
            return -1;
        // A file the user imported from JPEG through a converted BMP keeps
        // the JPEG mark that the bitmap page set.
        bitmap->m_jpegFlag = values.GetLastJpegFlag();
        bitmap->SetFileSize(size);
        bitmap->SetKind(BITMAP_KIND_DIB);
    }
    return Store(std::move(bitmap), name.string(), makeDevice);
}

int CBitmapSet::AddBitmap(const CCeBitmap* source) {
    IZAV_TRACE_FN("CBitmapSet::AddBitmap");
    auto bitmap = std::make_unique<CCeBitmap>();
    // The copy brings the source's hash along, so the pixels aren't hashed again before the
    // lookup.
    if (!bitmap->SetBitmap(source))
        return -1;
    return Store(std::move(bitmap), "CCeBitmap", false);
}

// Must run while the slot still holds its bitmap, because the kind and hash that lead to the entry
// are read from it.
void CBitmapSet::Unindex(int index) {
    const CCeBitmap* bitmap = m_slots[std::size_t(index)].get();
    auto& map = m_byHash[KindSlot(bitmap->GetKind())];
    const auto it = map.find(bitmap->GetContentHash());
    if (it == map.end())
        return;
    std::erase(it->second, index);
    // Dropping an empty list keeps hashes of released pictures from piling up in the map.
    if (it->second.empty())
        map.erase(it);
}

bool CBitmapSet::RemoveBitmap(int index) {
    IZAV_TRACE_FN("CBitmapSet::RemoveBitmap");
    if (index < 0 || index >= GetNrOfBitmaps() || !m_slots[std::size_t(index)])
        return false;
    CCeBitmap* bitmap = m_slots[std::size_t(index)].get();
    if (bitmap->GetRef() < 2) {
        Unindex(index);
        // The slot is emptied, not erased: after releasing 1 of slots 0, 1 and 2, index 2 still
        // fits and the next new picture gets 3.
        m_slots[std::size_t(index)].reset();
    } else {
        bitmap->DecreaseRef();
    }
    return true;
}

void CBitmapSet::RemoveAllBitmaps() {
    IZAV_TRACE_FN("CBitmapSet::RemoveAllBitmaps");
    // Indexes handed out earlier mean nothing after this, as numbering starts again at 0.
    m_slots.clear();
    m_byHash[0].clear();
    m_byHash[1].clear();
}

std::vector<std::unique_ptr<CCeBitmap>> CBitmapSet::SetBitmapsToNULL() {
    IZAV_TRACE_FN("CBitmapSet::SetBitmapsToNULL");
    std::vector<std::unique_ptr<CCeBitmap>> taken = std::move(m_slots);
    m_slots.clear();
    // Entries left here would send Find to slots that no longer exist.
    m_byHash[0].clear();
    m_byHash[1].clear();
    return taken;
}

CCeBitmap* CBitmapSet::GetBitmap(int index) const {
    if (index < 0 || index >= GetNrOfBitmaps())
        return nullptr;
    return m_slots[std::size_t(index)].get();
}

BitmapDimension CBitmapSet::GetDimension(int index) const {
    const CCeBitmap* bitmap = GetBitmap(index);
    return bitmap ? bitmap->GetDimension() : BitmapDimension{};
}
