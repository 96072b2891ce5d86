// One bitmap of a document's bitmap store (CBitmapSet): the decoded image,
// its reference count, and what the configuration writer needs to choose a
// file format (whether it came from a JPEG file, how large its file was).
//
// A bitmap is of one of two kinds: a DIB (kind 0) loaded from a BMP or JPEG
// file or a resource, drawn opaque; or a PNG image object (kind 1) with its
// alpha values. The image data is screen-independent. The device bitmap that
// draws it is made lazily by the views on the UI thread (SetDeviceBitmap);
// loads run on job threads and never make one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/image_bmp.h"

enum BitmapKind : int {
    BITMAP_KIND_NONE = -1,
    BITMAP_KIND_DIB = 0,
    BITMAP_KIND_PNG = 1,
};

// Height and width of a stored bitmap; -1 by -1 for none.
struct BitmapDimension {
    int height = -1;
    int width = -1;
    int GetHeight() const { return height; }
    int GetWidth() const { return width; }
    friend bool operator==(const BitmapDimension&, const BitmapDimension&) = default;
};

// The GUI's screen-compatible bitmap for a CCeBitmap (a wxBitmap in the
// views), made from MakeDeviceImage(). Made, used and replaced on the UI
// thread only; it is destroyed with its CCeBitmap, which a job may do on its
// thread while the UI thread waits (RemoveAllBitmaps of a reverted load).
class IDeviceBitmap {
public:
    virtual ~IDeviceBitmap() = default;
};

class CCeBitmap {
public:
    CCeBitmap();
    ~CCeBitmap();
    CCeBitmap(const CCeBitmap&) = delete; // copy the image with SetBitmap(const CCeBitmap*)
    CCeBitmap& operator=(const CCeBitmap&) = delete;

    // Loads the program's bitmap resource as a DIB (kind 0).
    bool SetBitmap(int resourceId);
    // Loads a BMP file, or a JPEG file for the extensions "jpg" and "jpeg" (in
    // any case), as a DIB (kind 0). A 4-bit BMP is stored as 24-bit. A JPEG
    // file sets the JPEG flag to 1; another file sets it to 0 unless a size
    // hint is pending. A failed load leaves the bitmap and the flags as they were.
    bool SetBitmap(const std::filesystem::path& path);
    // Copies the image of `source` (kind 0 or 1); the JPEG flag and the file
    // size stay 0. The kept JPEG file bytes are shared with the source.
    // False for a missing source or one without an image.
    bool SetBitmap(const CCeBitmap* source);
    // Loads a PNG file into the image object (kind 1). `makeDevice` asks the
    // views for a device bitmap of it drawn over white.
    bool LoadPNG(const std::filesystem::path& path, bool makeDevice);

    // Writes the image in the format named by the extension: "jpg"/"jpeg"
    // (sets the file size and JPEG flag 1), "bmp" (sets the file size and
    // JPEG flag 0) or "png"; any other extension gives false. A PNG image
    // written as BMP or JPEG is drawn over white first. The file appears
    // whole or not at all. A DIB that still holds the bytes of the JPEG file
    // it was decoded from is written as those bytes, not encoded again, so an
    // unchanged picture loses nothing however often it is saved. When the user
    // must be told of a failure, the text is put into `userMessage` for the UI
    // thread to show.
    // `placement` says whether the file replaces one of the user's or is a
    // scratch file of a working folder.
    bool SaveBitmapToFile(const std::filesystem::path& path, std::string* userMessage = nullptr,
                          int jpegQuality = izav::kDefaultJpegQuality,
                          izav::FilePlacement placement = izav::FilePlacement::Replace);
    // The bytes SaveBitmapToFile would write into the file `path`, put into
    // `bytes` instead, with the same size and JPEG flag recorded, the same
    // traces and the same text for the user.
    bool EncodeBitmapFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes,
                          std::string* userMessage = nullptr,
                          int jpegQuality = izav::kDefaultJpegQuality);

    void IncreaseRef() { ++m_ref; }
    int DecreaseRef() { return --m_ref; }
    int GetRef() const { return m_ref; }
    void SetRef(int ref) { m_ref = ref; }

    // The device bitmap, null until the views made one.
    IDeviceBitmap* GetBitmap() const { return m_device.get(); }
    void SetDeviceBitmap(std::unique_ptr<IDeviceBitmap> device) { m_device = std::move(device); }
    // Whether the views should make a device bitmap: always for a DIB, for a
    // PNG image only when the load asked for one.
    bool WantsDeviceBitmap() const;
    void RequestDeviceBitmap() { m_wantsDevice = true; }
    // The 24-bit picture a device bitmap shows (a PNG image drawn over white).
    izav::Image MakeDeviceImage() const;

    // The image object of a PNG bitmap (kind 1), else null.
    const izav::Image* GetImage() const;
    // The DIB of a kind-0 bitmap, else null.
    const izav::Image* GetDib() const;

    BitmapDimension GetDimension() const;
    // A 40-byte information header of the picture as drawn: 24 bits per
    // pixel, the image size from the full rows. For kind -1 only the
    // header size is set.
    izav::BmpInfoHeader GetBitmapInfoHeader() const;
    // "bmp" for kind 0, "png" for kind 1, empty otherwise.
    std::string GetExtension() const;
    // The text after the last "." of the file name (directories are not
    // looked at), empty when it has none.
    static std::string GetFileExtension(const std::filesystem::path& name);

    // Sets this bitmap's flag and the application's last JPEG flag.
    void SetJpegFlag(int flag);
    int IsJpeg() const { return m_jpegFlag; }
    void SetFileSize(std::uint64_t size) { m_fileSize = size; }
    std::uint64_t GetFileSize() const { return m_fileSize; }

    // The bytes of the JPEG file the DIB was decoded from, shared by the
    // copies of this image; null for any other image. Whatever gives the
    // bitmap a new or changed image drops them.
    const std::shared_ptr<const std::vector<std::uint8_t>>& GetJpegFileBytes() const {
        return m_jpegBytes;
    }

    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }

    // A hash of what the identity tests compare, so that the store compares
    // in full only bitmaps that hash alike.
    std::uint64_t GetContentHash() const { return m_hash; }
    // Identity of two DIBs: same size and the same colour for every pixel.
    static bool SameDib(const CCeBitmap& a, const CCeBitmap& b);
    // Identity of two PNG images: same source bit depth, size, colours and
    // alpha values.
    static bool SamePng(const CCeBitmap& a, const CCeBitmap& b);

private:
    bool LoadFile(const std::filesystem::path& path, bool hintPending);
    // LoadFile and LoadPNG of a file whose bytes were read elsewhere (`read`
    // says how that went); `name` stands for the file.
    bool LoadFileBytes(const std::filesystem::path& name, std::vector<std::uint8_t> bytes,
                       izav::ImageStatus read, bool hintPending);
    bool LoadPNGBytes(const std::filesystem::path& name, const std::vector<std::uint8_t>& bytes,
                      izav::ImageStatus read, bool makeDevice);
    void TakeDib(izav::Image image);
    // The bytes of the file `path` names by its extension: the kept JPEG
    // file, or the image encoded into `encoded`. Null when the image is none
    // or the extension unknown (`st` stays ok), or the encoding failed.
    const std::vector<std::uint8_t>* FileBytes(const std::filesystem::path& path, int jpegQuality,
                                               izav::ImageFormat& format,
                                               std::vector<std::uint8_t>& encoded,
                                               izav::ImageStatus& st) const;
    // The file's bytes (see FileBytes) handed to `put`, and what the outcome
    // records.
    using BitmapFilePut = std::function<izav::ImageStatus(std::vector<std::uint8_t>& encoded,
                                                          const std::vector<std::uint8_t>& bytes)>;
    bool PutBitmapFile(const std::filesystem::path& path, int jpegQuality, std::string* userMessage,
                       const BitmapFilePut& put);
    // What a written file of `size` bytes records, or how a failure is told.
    bool Written(const std::filesystem::path& path, izav::ImageFormat format,
                 const izav::ImageStatus& st, std::uint64_t size, std::string* userMessage);
    friend class CBitmapSet;

    izav::Image m_dib;   // kind 0
    izav::Image m_image; // kind 1
    std::unique_ptr<IDeviceBitmap> m_device;
    int m_ref = 0;
    int m_jpegFlag = 0;
    std::uint64_t m_fileSize = 0;
    int m_kind = BITMAP_KIND_NONE;
    bool m_wantsDevice = false;
    std::uint64_t m_hash = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> m_jpegBytes; // see GetJpegFileBytes
};
