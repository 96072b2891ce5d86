// C++ side of the PNG and JPEG codecs; the library calls sit in
// image_codec_c.c so that their longjmp error exits stay inside C code.
#include <new>

#include "platform/image.h"
#include "platform/image_codec_c.h"

namespace izav {
namespace {

// Handed through the C decoder as its ctx pointer; it only points at the image, which the calling
// function owns.
struct DecodeTarget {
    Image* image;
};

// Allocates the image the decoder fills. Never throws (called from C).
extern "C" unsigned char* AllocateDecoded(void* ctx, const izav_image_header* header,
                                          size_t* stride) noexcept {
    auto* target = static_cast<DecodeTarget*>(ctx);
    // Channels become bits per pixel: 3 gives 24, 4 gives 32. The null result makes the C decoder
    // report the image as refused.
    if (!target->image->Allocate(header->width, header->height, header->channels * 8))
        return nullptr;
    // The depth of the file, not of the rows: a PNG with an 8-bit palette records 8 here though
    // its rows have 24 or 32 bits.
    target->image->m_sourceBitCount = header->source_bits;
    target->image->SetAlphaUsed(header->channels == 4);
    *stride = target->image->GetRowBytes();
    return target->image->Row(0);
}

// Growing the vector can throw, and an exception must not pass through the C library's frames, so
// it is turned into 0, which the encoders report as out of memory.
extern "C" int AppendEncoded(void* ctx, const unsigned char* data, size_t size) noexcept {
    try {
        auto* out = static_cast<std::vector<std::uint8_t>*>(ctx);
        out->insert(out->end(), data, data + size);
        return 1;
    } catch (...) {
        return 0;
    }
}

using CDecodeFn = int (*)(const unsigned char*, size_t, int, izav_image_alloc_fn, void*, char*,
                          size_t);

// Decodes into a local image and moves it to `out` only on success, so a failure halfway leaves
// `out` cleared rather than partly filled.
ImageStatus Decode(CDecodeFn fn, std::span<const std::uint8_t> data, Image& out) {
    out.Clear();
    Image img;
    DecodeTarget target{&img};
    char error[200] = {};
    if (fn(data.data(), data.size(), kMaxImageSide, AllocateDecoded, &target, error,
           sizeof error) != 0)
        return ImageStatus::Fail(error[0] ? error : "cannot decode image");
    out = std::move(img);
    return ImageStatus::Ok();
}

} // namespace

ImageStatus DecodePng(std::span<const std::uint8_t> data, Image& out) {
    return Decode(izav_png_decode, data, out);
}

ImageStatus DecodeJpeg(std::span<const std::uint8_t> data, Image& out) {
    return Decode(izav_jpeg_decode, data, out);
}

// Repeats the steps of Decode because the C function takes two more arguments and does not match
// CDecodeFn.
ImageStatus DecodeJpegToFit(std::span<const std::uint8_t> data, int fitWidth, int fitHeight,
                            Image& out) {
    out.Clear();
    Image img;
    DecodeTarget target{&img};
    char error[200] = {};
    if (izav_jpeg_decode_to_fit(data.data(), data.size(), kMaxImageSide, fitWidth, fitHeight,
                                AllocateDecoded, &target, error, sizeof error) != 0)
        return ImageStatus::Fail(error[0] ? error : "cannot decode image");
    out = std::move(img);
    return ImageStatus::Ok();
}

ImageStatus EncodePng(const Image& image, std::vector<std::uint8_t>& out) {
    out.clear();
    if (image.IsEmpty())
        return ImageStatus::Fail("empty image");
    // An image with alpha is encoded from its own rows; any other is first converted to 24 bits,
    // and `src` refers to whichever applies.
    const Image rgb = image.HasAlpha() ? Image() : image.ToRgb24();
    const Image& src = image.HasAlpha() ? image : rgb;
    if (src.IsEmpty())
        return ImageStatus::Fail("out of memory");
    char error[200] = {};
    if (izav_png_encode(src.Row(0), src.GetRowBytes(), src.GetWidth(), src.GetHeight(),
                        src.GetBytesPerPixel(), AppendEncoded, &out, error, sizeof error) != 0) {
        // The sink may already have appended part of the file before the error.
        out.clear();
        return ImageStatus::Fail(error[0] ? error : "cannot encode PNG");
    }
    return ImageStatus::Ok();
}

ImageStatus EncodeJpeg(const Image& image, int quality, std::vector<std::uint8_t>& out) {
    out.clear();
    if (image.IsEmpty())
        return ImageStatus::Fail("empty image");
    if (quality < 1 || quality > 100)
        return ImageStatus::Fail("JPEG quality outside 1 to 100");
    // JPEG stores no alpha, so the rows are converted to 24 bits in every case, matching the 3
    // components the C encoder expects.
    const Image rgb = image.ToRgb24();
    if (rgb.IsEmpty())
        return ImageStatus::Fail("out of memory");
    char error[200] = {};
    if (izav_jpeg_encode(rgb.Row(0), rgb.GetRowBytes(), rgb.GetWidth(), rgb.GetHeight(), quality,
                         AppendEncoded, &out, error, sizeof error) != 0) {
        out.clear();
        return ImageStatus::Fail(error[0] ? error : "cannot encode JPEG");
    }
    return ImageStatus::Ok();
}

} // namespace izav
