// The bitmaps of one document (or of a history entry, or of the clipboard),
// each stored once and shared by reference count. Items hold an index into
// the store; indexes never shift: new bitmaps are appended, and the slot of a
// released bitmap stays empty for good.
//
// Adding an image identical to a stored one answers the stored one's index
// and raises its count. Identity compares the full decoded pixels; a content
// hash is compared first, so adding n bitmaps costs about n hash lookups.
//
// The store belongs to its document: loads fill it on a job thread while the
// UI thread waits in the progress dialog, and nothing locks it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "editor/model/ce_bitmap.h"

class CBitmapSet {
public:
    CBitmapSet() = default;
    ~CBitmapSet() = default;
    CBitmapSet(const CBitmapSet&) = delete; // owns its bitmaps
    CBitmapSet& operator=(const CBitmapSet&) = delete;

    // Each returns the index of the identical stored bitmap (its count
    // raised) or of a new slot at the end (count 1), and -1 when the image
    // cannot be loaded; a failed add leaves the store unchanged.
    int AddBitmap(int resourceId);
    // A PNG file ("png" in any case) becomes a PNG image, any other file a
    // DIB. The size recorded for a DIB is the pending size hint, else the
    // file's length; the hint is cleared by this load whatever its outcome.
    // The JPEG flag of a new DIB is the application's last JPEG flag. A JPEG
    // file the user chose is added as it is (no conversion to a BMP file
    // first): it gets JPEG flag 1 and its own size, as the conversion did.
    int AddBitmap(const std::filesystem::path& path, bool makeDevice = false);
    // The same for a file whose bytes `read` gives (an archive's entry read
    // in place); `name` stands for the file, and the size recorded for a DIB
    // is the hint, else the bytes' length. What `read` raises goes through,
    // nothing stored.
    using BitmapFileRead = std::function<izav::ImageStatus(std::vector<std::uint8_t>&)>;
    int AddBitmap(const std::filesystem::path& name, const BitmapFileRead& read,
                  bool makeDevice = false);
    // Stores a copy of `source`'s image (JPEG flag and file size 0).
    int AddBitmap(const CCeBitmap* source);

    // Drops one reference; the last one deletes the bitmap and empties its
    // slot. False for an index outside the slots or an empty slot.
    bool RemoveBitmap(int index);
    void RemoveAllBitmaps();
    // Empties the store and hands its bitmaps (nulls for empty slots) to the caller.
    std::vector<std::unique_ptr<CCeBitmap>> SetBitmapsToNULL();

    // Number of slots, empty ones included.
    int GetNrOfBitmaps() const { return int(m_slots.size()); }
    // Null for an index outside the slots or an empty slot.
    CCeBitmap* GetBitmap(int index) const;
    // -1 by -1 for an empty slot or an index outside the slots.
    BitmapDimension GetDimension(int index) const;

    // The first stored DIB (CheckBitmaps) or PNG image (CheckPNGFiles)
    // identical to `bitmap`, in index order; -1 when there is none.
    int CheckBitmaps(const CCeBitmap& bitmap) const;
    int CheckPNGFiles(const CCeBitmap& bitmap) const;
    static bool Compare(const CCeBitmap& a, const CCeBitmap& b) { return CCeBitmap::SameDib(a, b); }
    static bool ComparePNG(const CCeBitmap& a, const CCeBitmap& b) {
        return CCeBitmap::SamePng(a, b);
    }

private:
    int Find(const CCeBitmap& bitmap) const;
    // Answers the identical stored bitmap's index or appends `bitmap`;
    // `what` completes the trace texts ("res_id 5", the path, "CCeBitmap").
    int Store(std::unique_ptr<CCeBitmap> bitmap, const std::string& what, bool wantsDevice);
    void Unindex(int index);

    std::vector<std::unique_ptr<CCeBitmap>> m_slots;
    // Content hash -> slot indexes in ascending order, one map per kind.
    std::unordered_map<std::uint64_t, std::vector<int>> m_byHash[2];
};
