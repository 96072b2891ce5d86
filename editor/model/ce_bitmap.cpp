/*
 * Holds one picture, either a DIB in m_dib or a PNG image in m_image, with m_kind telling which
 * one counts. Loads decode into a local image and replace the members only on success, storing a
 * hash of the pixels along with them. The hash and the identity tests read pixels through
 * CanonicalRow, so equal pictures get equal hashes. Saving runs through PutBitmapFile: FileBytes
 * chooses or encodes the bytes, a passed function delivers them, and Written records the outcome.
 * The JPEG flag is also passed to the application-wide load values, so the order of loads and
 * saves matters.
 */
#include "editor/model/ce_bitmap.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "editor/model/image_services.h"
#include "editor/model/trace_log.h"
#include "platform/message_ids.h"
#include "platform/string_table.h"

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return s;
}

void TraceFailure(const char* where, const std::filesystem::path& path, const std::string& why) {
    IZAV_TRACE(TRACE_ERROR, std::string("ERROR: ") + where + ": " + path.string() + ": " + why);
}

// The bytes the identity tests compare, one row at a time: red, green, blue
// for a DIB; red, green, blue, alpha for a PNG image. Independent of how the
// pixels are held, so an 8-bit and a 24-bit picture of the same colours match.
void CanonicalRow(const izav::Image& img, int y, bool withAlpha, std::vector<std::uint8_t>& out) {
    const int w = img.GetWidth();
    const int n = withAlpha ? 4 : 3;
    // Callers pass the same vector for row after row, so its storage is reused.
    out.resize(std::size_t(w) * n);
    // An Rgb row already has the wanted byte order, so it can be copied whole.
    if (!withAlpha && img.GetLayout() == izav::PixelLayout::Rgb) {
        std::memcpy(out.data(), img.Row(y), out.size());
        return;
    }
    // An Rgba image without alpha takes the slow path, where GetPixelAlpha supplies the fourth
    // byte instead of the stored one.
    if (withAlpha && img.GetLayout() == izav::PixelLayout::Rgba && img.HasAlpha()) {
        std::memcpy(out.data(), img.Row(y), out.size());
        return;
    }
    std::uint8_t* d = out.data();
    for (int x = 0; x < w; ++x, d += n) {
        const std::uint32_t c = img.GetPixelRgb(x, y);
        d[0] = std::uint8_t(c >> 16);
        d[1] = std::uint8_t(c >> 8);
        d[2] = std::uint8_t(c);
        if (withAlpha)
            d[3] = img.GetPixelAlpha(x, y);
    }
}

// Folds one value into the running hash. The rotation and multiplication after each value make the
// order of values count, and unsigned overflow is part of the mixing.
std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    v *= 0xFF51AFD7ED558CCDull;
    v ^= v >> 33;
    h ^= v;
    return std::rotl(h, 27) * 0x9E3779B97F4A7C15ull + 0x52DCE729ull;
}

// Words are read in the machine's byte order, so the result serves comparison in memory, not
// storage in files that move between machines. `extra` takes in a property besides the pixels that
// the identity test also checks.
std::uint64_t HashImage(const izav::Image& img, bool withAlpha, int extra) {
    // The size goes in first, so a 2 by 6 and a 3 by 4 picture of one colour already differ here.
    std::uint64_t h = Mix(0x6A09E667F3BCC908ull,
                          std::uint64_t(img.GetWidth()) << 32 | std::uint32_t(img.GetHeight()));
    h = Mix(h, std::uint64_t(std::uint32_t(extra)) << 1 | (withAlpha ? 1 : 0));
    std::vector<std::uint8_t> row;
    for (int y = 0; y < img.GetHeight(); ++y) {
        CanonicalRow(img, y, withAlpha, row);
        std::size_t i = 0;
        for (; i + 8 <= row.size(); i += 8) {
            std::uint64_t v;
            std::memcpy(&v, row.data() + i, 8);
            h = Mix(h, v);
        }
        // The remaining 0 to 7 bytes go in with their number in the top byte. A row of 5 RGB
        // pixels has 15 bytes: one word of 8, then a tail of 7 marked with 7. A row that divides
        // evenly still mixes in a zero tail.
        std::uint64_t tail = 0;
        std::memcpy(&tail, row.data() + i, row.size() - i);
        h = Mix(h, tail ^ (std::uint64_t(row.size() - i) << 56));
    }
    return h;
}

bool SamePixels(const izav::Image& a, const izav::Image& b, bool withAlpha) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    // Going row by row needs extra memory for two rows only and stops at the first difference.
    std::vector<std::uint8_t> ra, rb;
    for (int y = 0; y < a.GetHeight(); ++y) {
        CanonicalRow(a, y, withAlpha, ra);
        CanonicalRow(b, y, withAlpha, rb);
        if (ra != rb)
            return false;
    }
    return true;
}

} // namespace

CCeBitmap::CCeBitmap() = default;
CCeBitmap::~CCeBitmap() = default;

// Replaces whatever picture was held. It drops the JPEG bytes and leaves m_kind alone, so a caller
// must set the kind, and attach any JPEG bytes, after this call.
void CCeBitmap::TakeDib(izav::Image image) {
    // The drawing code is never given 4-bit images; they are held as 24-bit.
    if (image.GetBitCount() == 4)
        image = image.ToRgb24();
    m_dib = std::move(image);
    m_image.Clear();
    m_jpegBytes.reset();
    // Hashed after the 4-bit conversion, from the pixels actually held. The arguments must match
    // what SameDib compares: if the bit count went in, equal pictures of different depth would
    // never meet in CBitmapSet's lookup.
    m_hash = HashImage(m_dib, false, 0);
    m_device.reset();
    m_wantsDevice = true;
}

bool CCeBitmap::SetBitmap(int resourceId) {
    IZAV_TRACE_FN("CCeBitmap::SetBitmap");
    const IBitmapResources* resources = BitmapResources();
    // A missing resource provider and an unknown id both end as an empty optional and are reported
    // the same way.
    auto bytes = resources ? resources->GetBitmapResource(resourceId) : std::nullopt;
    if (!bytes) {
        IZAV_TRACE(TRACE_ERROR,
                   "ERROR: CCeBitmap::SetBitmap: no bitmap resource " + std::to_string(resourceId));
        return false;
    }
    izav::Image img;
    if (izav::ImageStatus st = izav::DecodeImage(*bytes, img); !st) {
        IZAV_TRACE(TRACE_ERROR, "ERROR: CCeBitmap::SetBitmap: bitmap resource " +
                                    std::to_string(resourceId) + ": " + st.error);
        return false;
    }
    TakeDib(std::move(img));
    m_kind = BITMAP_KIND_DIB;
    return true;
}

bool CCeBitmap::SetBitmap(const std::filesystem::path& path) {
    return LoadFile(path, BitmapLoadValues().IsSizeHintPending());
}

bool CCeBitmap::LoadFile(const std::filesystem::path& path, bool hintPending) {
    std::vector<std::uint8_t> bytes;
    // The read status is handed on untested, so that LoadFileBytes reports read and decode
    // failures in one place.
    const izav::ImageStatus read = izav::ReadFileBytes(path, bytes);
    return LoadFileBytes(path, std::move(bytes), read, hintPending);
}

bool CCeBitmap::LoadFileBytes(const std::filesystem::path& name, std::vector<std::uint8_t> bytes,
                              izav::ImageStatus st, bool hintPending) {
    IZAV_TRACE_FN("CCeBitmap::SetBitmap");
    const std::string ext = Lower(GetFileExtension(name));
    // The name alone picks the decoder: anything but jpg or jpeg is decoded as BMP, whatever the
    // bytes hold.
    const bool jpeg = ext == "jpg" || ext == "jpeg";
    // A file that was read but has no bytes gets its own error text and never reaches a decoder.
    if (st && bytes.empty())
        st = izav::ImageStatus::Fail("empty file");
    izav::Image img;
    if (st)
        st = jpeg ? izav::DecodeJpeg(bytes, img) : izav::DecodeBmp(bytes, img);
    if (!st) {
        TraceFailure("CCeBitmap::SetBitmap", name, st.error);
        return false;
    }
    TakeDib(std::move(img));
    m_kind = BITMAP_KIND_DIB;
    // This must follow TakeDib, which clears m_jpegBytes, and the decoding, which reads the bytes
    // moved away here. The buffer is const and shared, so copies of the bitmap can point to the
    // same one.
    if (jpeg) {
        // Kept, so that an unchanged picture is saved as the user's own file.
        m_jpegBytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
        SetJpegFlag(1);
    } else if (!hintPending) {
        SetJpegFlag(0);
    }
    return true;
}

// Copies the picture, its kind and its hash, but not the reference count, file size or JPEG flag.
// A source without a picture fails before any member changes.
bool CCeBitmap::SetBitmap(const CCeBitmap* source) {
    IZAV_TRACE_FN("CCeBitmap::SetBitmap");
    // Null gives false; copying a bitmap onto itself changes nothing and succeeds if it holds a
    // picture.
    if (!source || source == this)
        return source == this && m_kind != BITMAP_KIND_NONE;
    if (source->m_kind == BITMAP_KIND_DIB && !source->m_dib.IsEmpty()) {
        m_dib = source->m_dib;
        m_image.Clear();
        m_jpegBytes = source->m_jpegBytes;
        m_wantsDevice = true;
    } else if (source->m_kind == BITMAP_KIND_PNG && !source->m_image.IsEmpty()) {
        m_image = source->m_image;
        m_dib.Clear();
        m_jpegBytes.reset();
        m_wantsDevice = false;
    } else {
        return false;
    }
    m_kind = source->m_kind;
    // The pixels are the same, so the source's hash still holds and needs no new pass over them.
    m_hash = source->m_hash;
    m_device.reset();
    return true;
}

bool CCeBitmap::LoadPNG(const std::filesystem::path& path, bool makeDevice) {
    std::vector<std::uint8_t> bytes;
    const izav::ImageStatus read = izav::ReadFileBytes(path, bytes);
    return LoadPNGBytes(path, bytes, read, makeDevice);
}

bool CCeBitmap::LoadPNGBytes(const std::filesystem::path& name,
                             const std::vector<std::uint8_t>& bytes, izav::ImageStatus st,
                             bool makeDevice) {
    IZAV_TRACE_FN("CCeBitmap::LoadPNG");
    izav::Image img;
    if (st)
        st = izav::DecodePng(bytes, img);
    if (!st) {
        TraceFailure("CCeBitmap::LoadPNG", name, st.error);
        return false;
    }
    m_image = std::move(img);
    m_dib.Clear();
    m_jpegBytes.reset();
    m_kind = BITMAP_KIND_PNG;
    // The source bit count goes into the hash because SamePng tells pictures apart by it; the two
    // must stay in step.
    m_hash = HashImage(m_image, true, m_image.m_sourceBitCount);
    m_device.reset();
    // A DIB sets this wish itself, while a PNG image has a device bitmap only on request.
    m_wantsDevice = makeDevice;
    return true;
}

// Gives the file content for `path`, its format chosen by the extension. The result points either
// to the kept JPEG bytes or to `encoded`, so it lasts only as long as those do. Null has two
// meanings: with `st` still good there is no picture or the extension is unknown, and with `st`
// failed the encoding went wrong.
const std::vector<std::uint8_t>* CCeBitmap::FileBytes(const std::filesystem::path& path,
                                                      int jpegQuality, izav::ImageFormat& format,
                                                      std::vector<std::uint8_t>& encoded,
                                                      izav::ImageStatus& st) const {
    const std::string ext = Lower(GetFileExtension(path));
    const izav::Image* source = m_kind == BITMAP_KIND_DIB   ? &m_dib
                                : m_kind == BITMAP_KIND_PNG ? &m_image
                                                            : nullptr;
    if (!source || source->IsEmpty())
        return nullptr;
    if (ext == "jpg" || ext == "jpeg")
        format = izav::ImageFormat::Jpeg;
    else if (ext == "bmp")
        format = izav::ImageFormat::Bmp;
    else if (ext == "png")
        format = izav::ImageFormat::Png;
    else
        return nullptr;
    // Encoding again would lose detail on every save.
    if (format == izav::ImageFormat::Jpeg && m_kind == BITMAP_KIND_DIB && m_jpegBytes)
        return m_jpegBytes.get();
    // A BMP or JPEG file of a PNG image shows it as the device bitmap does.
    izav::Image flat;
    // `flat` is declared outside this block because `source` points to it until the encoding is
    // done.
    if (m_kind == BITMAP_KIND_PNG && format != izav::ImageFormat::Png) {
        flat = m_image.CompositeOverWhite();
        source = &flat;
    }
    st = izav::EncodeImage(format, *source, jpegQuality, encoded);
    return st ? &encoded : nullptr;
}

// Only a JPEG failure gives the user a message; the other formats are just traced. A failure
// leaves size and flag as they were, and so does a successful PNG save.
bool CCeBitmap::Written(const std::filesystem::path& path, izav::ImageFormat format,
                        const izav::ImageStatus& st, std::uint64_t size, std::string* userMessage) {
    if (!st) {
        TraceFailure("CCeBitmap::SaveBitmapToFile", path, st.error);
        if (format == izav::ImageFormat::Jpeg && userMessage)
            *userMessage = izav::LoadString(izav::IDS_WRITTEN_FILE_NOT_OPENED);
        return false;
    }
    if (format == izav::ImageFormat::Jpeg) {
        SetFileSize(size);
        SetJpegFlag(1);
    } else if (format == izav::ImageFormat::Bmp) {
        SetFileSize(size);
        SetJpegFlag(0);
    }
    return true;
}

bool CCeBitmap::SaveBitmapToFile(const std::filesystem::path& path, std::string* userMessage,
                                 int jpegQuality, izav::FilePlacement placement) {
    IZAV_TRACE_FN("CCeBitmap::SaveBitmapToFile");
    return PutBitmapFile(path, jpegQuality, userMessage,
                         [&](std::vector<std::uint8_t>&, const std::vector<std::uint8_t>& bytes) {
                             return izav::WriteFileBytes(path, bytes, placement);
                         });
}

// Nothing is written to disk, yet the file size and JPEG flag change just as after a real save,
// because Written runs here too.
bool CCeBitmap::EncodeBitmapFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out,
                                 std::string* userMessage, int jpegQuality) {
    IZAV_TRACE_FN("CCeBitmap::EncodeBitmapFile");
    return PutBitmapFile(
        path, jpegQuality, userMessage,
        [&](std::vector<std::uint8_t>& encoded, const std::vector<std::uint8_t>& bytes) {
            // The addresses tell the two sources apart: freshly encoded bytes can be moved out,
            // while the kept JPEG bytes belong to the bitmap and must be copied.
            if (&bytes == &encoded)
                out = std::move(encoded);
            else
                out = bytes;
            return izav::ImageStatus::Ok();
        });
}

bool CCeBitmap::PutBitmapFile(const std::filesystem::path& path, int jpegQuality,
                              std::string* userMessage, const BitmapFilePut& put) {
    izav::ImageFormat format = izav::ImageFormat::Unknown;
    std::vector<std::uint8_t> encoded;
    izav::ImageStatus st;
    const std::vector<std::uint8_t>* bytes = FileBytes(path, jpegQuality, format, encoded, st);
    // Nothing to save or an unknown extension ends here, without trace or message. An encoding
    // failure goes on to Written, which reports it.
    if (!bytes && st)
        return false;
    // Taken before `put`, which may move the encoded bytes away and leave `*bytes` without its
    // content.
    const std::uint64_t size = bytes ? bytes->size() : 0;
    if (bytes)
        st = put(encoded, *bytes);
    return Written(path, format, st, size, userMessage);
}

bool CCeBitmap::WantsDeviceBitmap() const {
    return m_kind == BITMAP_KIND_DIB || (m_kind == BITMAP_KIND_PNG && m_wantsDevice);
}

// Builds a new image on each call and leaves the held picture as it is.
izav::Image CCeBitmap::MakeDeviceImage() const {
    if (m_kind == BITMAP_KIND_DIB)
        return m_dib.ToRgb24();
    if (m_kind == BITMAP_KIND_PNG)
        return m_image.CompositeOverWhite();
    return {};
}

// GetImage and GetDib never both give a picture. The pointer leads to the member itself, so a
// later load changes what it shows.
const izav::Image* CCeBitmap::GetImage() const {
    return m_kind == BITMAP_KIND_PNG ? &m_image : nullptr;
}

const izav::Image* CCeBitmap::GetDib() const {
    return m_kind == BITMAP_KIND_DIB ? &m_dib : nullptr;
}

BitmapDimension CCeBitmap::GetDimension() const {
    const izav::Image* img = m_kind == BITMAP_KIND_DIB   ? &m_dib
                             : m_kind == BITMAP_KIND_PNG ? &m_image
                                                         : nullptr;
    if (!img || img->IsEmpty())
        return {};
    // Height comes first in BitmapDimension, unlike the usual width and height order.
    return {img->GetHeight(), img->GetWidth()};
}

izav::BmpInfoHeader CCeBitmap::GetBitmapInfoHeader() const {
    izav::BmpInfoHeader h;
    const BitmapDimension d = GetDimension();
    // A width below 0 is GetDimension's sign for no picture, and the header then has 0 planes.
    if (d.width < 0) {
        h.biPlanes = 0;
        return h;
    }
    h.biWidth = d.width;
    h.biHeight = d.height;
    // Describes the picture as 24-bit even when m_dib holds another depth, in line with
    // MakeDeviceImage's DIB result. A 10 by 4 picture has rows of 30 bytes padded to 32, so
    // biSizeImage is 128.
    h.biBitCount = 24;
    h.biSizeImage = std::uint32_t(izav::BmpStride(std::uint32_t(d.width), 24) * d.height);
    return h;
}

std::string CCeBitmap::GetExtension() const {
    if (m_kind == BITMAP_KIND_DIB)
        return "bmp";
    if (m_kind == BITMAP_KIND_PNG)
        return "png";
    return {};
}

std::string CCeBitmap::GetFileExtension(const std::filesystem::path& name) {
    // Cutting to the file name first keeps dots in folder names out. The case is kept: "a.b.PNG"
    // gives "PNG" and "name." gives an empty text. ".bmp" gives "bmp", where the standard
    // path::extension would give nothing.
    const std::string file = name.filename().string();
    const auto dot = file.rfind('.');
    if (dot == std::string::npos)
        return {};
    return file.substr(dot + 1);
}

void CCeBitmap::SetJpegFlag(int flag) {
    m_jpegFlag = flag;
    // CBitmapSet::AddBitmap reads this shared value right after a DIB load, so setting only the
    // member would give the new bitmap a stale flag.
    BitmapLoadValues().SetLastJpegFlag(flag);
}

// Bit depth plays no part: an 8-bit and a 24-bit DIB with the same colours are the same.
bool CCeBitmap::SameDib(const CCeBitmap& a, const CCeBitmap& b) {
    return a.m_kind == BITMAP_KIND_DIB && b.m_kind == BITMAP_KIND_DIB &&
           SamePixels(a.m_dib, b.m_dib, false);
}

// Stricter than SameDib: the same pixels from a 24-bit and a 32-bit source count as two pictures,
// and alpha is compared as well.
bool CCeBitmap::SamePng(const CCeBitmap& a, const CCeBitmap& b) {
    return a.m_kind == BITMAP_KIND_PNG && b.m_kind == BITMAP_KIND_PNG &&
           a.m_image.m_sourceBitCount == b.m_image.m_sourceBitCount &&
           SamePixels(a.m_image, b.m_image, true);
}
