// The editor's and the translator's image layer: a pixel buffer with a bit
// depth and a palette, and the BMP, PNG and JPEG codecs that fill and write
// it. No display is involved; the GUI turns an Image into a wxBitmap only to
// draw it.
//
// Every decoder treats its input as hostile: header fields are checked before
// use, sizes are capped (kMaxImageSide, kMaxImagePixels), and a damaged file
// gives a failed ImageStatus with a reason, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace izav {

inline constexpr int kMaxImageSide = 8192;
inline constexpr std::uint64_t kMaxImagePixels = 64ull * 1024 * 1024;
// Largest image file read into memory (a 32-bit BMP at the caps, plus headers).
inline constexpr std::uint64_t kMaxImageFileBytes = 4 * kMaxImagePixels + 64 * 1024;
// libjpeg's own default quality.
inline constexpr int kDefaultJpegQuality = 75;

// The result of a codec call: ok, or the reason it failed.
struct ImageStatus {
    bool ok = true;
    std::string error;

    static ImageStatus Ok() { return {}; }
    static ImageStatus Fail(std::string why) { return {false, std::move(why)}; }
    explicit operator bool() const { return ok; }
};

enum class ImageFormat { Unknown, Bmp, Png, Jpeg };

// One colour table entry, in the byte order of a BMP file.
struct PaletteEntry {
    std::uint8_t blue = 0, green = 0, red = 0, reserved = 0;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

// How the pixels sit in memory: one palette index per byte (bit counts 1, 4
// and 8), three bytes red, green, blue (24) or four bytes red, green, blue,
// alpha (32). Rows are stored top-down without padding.
enum class PixelLayout : std::uint8_t { Indexed, Rgb, Rgba };

class Image {
public:
    Image() = default;

    // Makes a zero-filled image. False, leaving the image empty, when the size
    // lies outside the caps or the bit count is not 1, 4, 8, 24 or 32.
    bool Allocate(int width, int height, int bitCount);
    void Clear() { *this = Image(); }

    bool IsEmpty() const { return m_width == 0; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetBitCount() const { return m_bitCount; }
    PixelLayout GetLayout() const { return m_layout; }
    int GetBytesPerPixel() const;
    std::size_t GetRowBytes() const { return std::size_t(m_width) * GetBytesPerPixel(); }
    std::size_t GetPixelBytes() const { return m_pixels.size(); }

    std::uint8_t* Row(int y) { return m_pixels.data() + std::size_t(y) * GetRowBytes(); }
    const std::uint8_t* Row(int y) const {
        return m_pixels.data() + std::size_t(y) * GetRowBytes();
    }

    // The colour table of an indexed image. Decoders guarantee that every
    // index stored in the pixels lies inside it.
    std::vector<PaletteEntry>& Palette() { return m_palette; }
    const std::vector<PaletteEntry>& Palette() const { return m_palette; }

    // The colour of one pixel with blue in the low byte, green in the next and
    // red in the third; an index outside the palette gives black.
    std::uint32_t GetPixelRgb(int x, int y) const;
    // 255 except for images with an alpha channel.
    std::uint8_t GetPixelAlpha(int x, int y) const;
    bool HasAlpha() const { return m_layout == PixelLayout::Rgba && m_alphaUsed; }
    // Whether the fourth byte of a 32-bit image is an alpha value (PNG, BMP
    // with an alpha mask) or unused padding (plain 32-bit BMP).
    void SetAlphaUsed(bool used) { m_alphaUsed = used; }

    // Resolution in pixels per metre, kept for BMP files (0 when unknown).
    int m_xPelsPerMeter = 0;
    int m_yPelsPerMeter = 0;
    // Bits per pixel of the file the image was decoded from (for a PNG its
    // bit depth times its channels); 0 for an image made in memory.
    int m_sourceBitCount = 0;

    // A 24-bit copy with the same colours (alpha dropped).
    Image ToRgb24() const;
    // A 24-bit copy drawn over white with its alpha values.
    Image CompositeOverWhite() const;

private:
    int m_width = 0, m_height = 0, m_bitCount = 0;
    PixelLayout m_layout = PixelLayout::Rgb;
    bool m_alphaUsed = false;
    std::vector<std::uint8_t> m_pixels;
    std::vector<PaletteEntry> m_palette;
};

// The format named by a file's first bytes.
ImageFormat DetectImageFormat(std::span<const std::uint8_t> data);

// BMP: uncompressed files of 1, 4, 8, 24 and 32 bits per pixel with a 40, 52,
// 56, 108 or 124-byte information header, and 32-bit files with bit-field
// masks. Run-length compressed files are refused. Indexed files stay indexed
// (4-bit ones included); 32-bit files keep their fourth byte.
ImageStatus DecodeBmp(std::span<const std::uint8_t> data, Image& out);
// Writes a bottom-up file with a 40-byte information header. An indexed
// image is written with its bit count and all of its palette entries (colours
// used and important = palette size); 24 and 32-bit images without palette.
ImageStatus EncodeBmp(const Image& image, std::vector<std::uint8_t>& out);

// PNG through libpng: any PNG is decoded to 8 bits per channel, RGB, or RGBA
// when it carries alpha (an alpha channel or a transparency chunk).
ImageStatus DecodePng(std::span<const std::uint8_t> data, Image& out);
ImageStatus EncodePng(const Image& image, std::vector<std::uint8_t>& out);

// JPEG through libjpeg-turbo, decoded to 24-bit RGB. A file that ends early is
// refused rather than padded with grey.
ImageStatus DecodeJpeg(std::span<const std::uint8_t> data, Image& out);
// The same file decoded at the smallest of 1/1, 1/2, 1/4 and 1/8 of its size
// that still covers fitWidth x fitHeight: for previews of large photographs.
ImageStatus DecodeJpegToFit(std::span<const std::uint8_t> data, int fitWidth, int fitHeight,
                            Image& out);
// Quality 1 to 100; alpha is dropped.
ImageStatus EncodeJpeg(const Image& image, int quality, std::vector<std::uint8_t>& out);

// Reads a regular file of at most kMaxImageFileBytes.
ImageStatus ReadFileBytes(const std::filesystem::path& path, std::vector<std::uint8_t>& out);
// How an image file is put in place: replacing a file of the user's through
// a CReplacementFile (file_write.h: a failed write leaves no partial file, a
// replaced file keeps its mode), or as a scratch file of a working folder
// that is packed right after (WriteScratchFile).
enum class FilePlacement { Replace, Scratch };

ImageStatus WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                           FilePlacement placement = FilePlacement::Replace);

// Decodes bytes of any of the three formats (by their signature).
ImageStatus DecodeImage(std::span<const std::uint8_t> data, Image& out);
ImageStatus ReadImageFile(const std::filesystem::path& path, Image& out);
// Encodes in `format` (BMP, PNG or JPEG at `jpegQuality`).
ImageStatus EncodeImage(ImageFormat format, const Image& image, int jpegQuality,
                        std::vector<std::uint8_t>& out);
// Encodes in `format` and writes the file as WriteFileBytes does; `written`
// receives the file's size.
ImageStatus WriteImageFile(const std::filesystem::path& path, ImageFormat format,
                           const Image& image, int jpegQuality = kDefaultJpegQuality,
                           std::uint64_t* written = nullptr,
                           FilePlacement placement = FilePlacement::Replace);

} // namespace izav
