/*
 * Holds the pixel buffer behind Image and carries pictures between files and memory. Loading goes
 * from a path to a bounded byte vector, then by signature to a codec that fills the Image; saving
 * encodes into memory first and touches the disk only when that worked. Rows lie top-down without
 * padding, so the address of a pixel follows from the width and the layout alone, and the
 * conversions and pixel getters here rely on that. Failures come back as an ImageStatus or as an
 * empty Image.
 */
#include "platform/image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/file_write.h"

namespace izav {

int Image::GetBytesPerPixel() const {
    switch (m_layout) {
    case PixelLayout::Indexed:
        return 1;
    case PixelLayout::Rgb:
        return 3;
    case PixelLayout::Rgba:
        return 4;
    }
    return 1;
}

// Clearing first also resets the palette, resolution and alpha flag, so callers set those after
// this call. The product is taken in 64 bits; 8192 x 8192 equals kMaxImagePixels exactly and still
// passes.
bool Image::Allocate(int width, int height, int bitCount) {
    Clear();
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        std::uint64_t(width) * std::uint64_t(height) > kMaxImagePixels)
        return false;
    PixelLayout layout;
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
        layout = PixelLayout::Indexed;
        break;
    case 24:
        layout = PixelLayout::Rgb;
        break;
    case 32:
        layout = PixelLayout::Rgba;
        break;
    default:
        return false;
    }
    try {
        // The layout must be set before the buffer is sized, because GetBytesPerPixel reads it: 10
        // x 2 at 24 bits gives 60 bytes.
        m_layout = layout;
        m_pixels.assign(std::size_t(width) * std::size_t(height) * GetBytesPerPixel(), 0);
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
    // The dimensions are stored only once the buffer exists. IsEmpty looks at the width, so a
    // failed allocation reads as empty.
    m_width = width;
    m_height = height;
    m_bitCount = bitCount;
    return true;
}

// The coordinates are not checked; the caller keeps them inside the image. A palette entry with
// red 3, green 2 and blue 1 gives 0x030201.
std::uint32_t Image::GetPixelRgb(int x, int y) const {
    const std::uint8_t* p = Row(y) + std::size_t(x) * GetBytesPerPixel();
    if (m_layout == PixelLayout::Indexed) {
        if (*p >= m_palette.size())
            return 0;
        const PaletteEntry& e = m_palette[*p];
        return std::uint32_t(e.red) << 16 | std::uint32_t(e.green) << 8 | e.blue;
    }
    return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

std::uint8_t Image::GetPixelAlpha(int x, int y) const {
    if (!HasAlpha())
        return 255;
    return Row(y)[std::size_t(x) * 4 + 3];
}

// Returns an empty image when the source is empty or memory runs out, so callers test IsEmpty on
// the result.
Image Image::ToRgb24() const {
    Image out;
    if (IsEmpty() || !out.Allocate(m_width, m_height, 24))
        return out;
    out.m_xPelsPerMeter = m_xPelsPerMeter;
    out.m_yPelsPerMeter = m_yPelsPerMeter;
    out.m_sourceBitCount = m_sourceBitCount;
    for (int y = 0; y < m_height; ++y) {
        std::uint8_t* d = out.Row(y);
        // Both images have the same layout and width here, so a whole row can be copied as it is.
        if (m_layout == PixelLayout::Rgb) {
            std::memcpy(d, Row(y), GetRowBytes());
            continue;
        }
        for (int x = 0; x < m_width; ++x, d += 3) {
            const std::uint32_t c = GetPixelRgb(x, y);
            d[0] = std::uint8_t(c >> 16);
            d[1] = std::uint8_t(c >> 8);
            d[2] = std::uint8_t(c);
        }
    }
    return out;
}

Image Image::CompositeOverWhite() const {
    Image out = ToRgb24();
    if (!HasAlpha() || out.IsEmpty())
        return out;
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t* s = Row(y);
        std::uint8_t* d = out.Row(y);
        for (int x = 0; x < m_width; ++x, s += 4, d += 3) {
            // Adding 127 before the division rounds to nearest. With value 100 and alpha 128 the
            // sum is 12800 + 32385 + 127 = 45312, which gives 177; alpha 255 returns the value
            // itself and alpha 0 gives 255.
            const unsigned a = s[3];
            for (int c = 0; c < 3; ++c)
                d[c] = std::uint8_t((s[c] * a + 255u * (255u - a) + 127u) / 255u);
        }
    }
    return out;
}

// The length is tested before the bytes are read, so empty or very short data gives Unknown.
ImageFormat DetectImageFormat(std::span<const std::uint8_t> data) {
    static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data.size() >= 8 && std::memcmp(data.data(), kPng, 8) == 0)
        return ImageFormat::Png;
    if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return ImageFormat::Jpeg;
    if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M')
        return ImageFormat::Bmp;
    return ImageFormat::Unknown;
}

namespace {

// Closes the descriptor on every way out of ReadFileBytes. A return value is built before the
// destructor runs, so the close cannot disturb the errno text.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Reads errno at the time of the call, so it has to follow the failed operation directly.
std::string ErrnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

ImageStatus ReadFileBytes(const std::filesystem::path& path, std::vector<std::uint8_t>& out) {
    out.clear();
    // Non-blocking, so that a FIFO in the file's place cannot hang the load.
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (f.fd < 0)
        return ImageStatus::Fail(ErrnoText("cannot open file"));
    // The status comes from the open descriptor, not the path, so the file that is checked is the
    // one that is read.
    struct stat st {};
    if (::fstat(f.fd, &st) != 0)
        return ImageStatus::Fail(ErrnoText("cannot read file status"));
    if (!S_ISREG(st.st_mode))
        return ImageStatus::Fail("not a regular file");
    // Tested before the buffer is sized, so the file's length cannot ask for more memory than the
    // cap.
    if (std::uint64_t(st.st_size) > kMaxImageFileBytes)
        return ImageStatus::Fail("file too large");
    try {
        out.resize(std::size_t(st.st_size));
    } catch (const std::bad_alloc&) {
        return ImageStatus::Fail("out of memory");
    }
    std::size_t done = 0;
    // A read may return fewer bytes than asked for, so the loop goes on from `done`. Bytes added
    // to the file after the status call are not read.
    while (done < out.size()) {
        const ssize_t n = ::read(f.fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.clear();
            return ImageStatus::Fail(ErrnoText("cannot read file"));
        }
        if (n == 0)
            break; // shrank while reading: keep what is there
        done += std::size_t(n);
    }
    out.resize(done);
    return ImageStatus::Ok();
}

ImageStatus WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                           FilePlacement placement) {
    if (placement == FilePlacement::Scratch) {
        if (!WriteScratchFile(path, bytes.data(), bytes.size()))
            return ImageStatus::Fail(ErrnoText("cannot write file"));
        return ImageStatus::Ok();
    }
    CReplacementFile out;
    if (!out.Open(path))
        return ImageStatus::Fail(ErrnoText("cannot create file"));
    // The short circuit matters: after a failed Write, Commit is not called.
    if (!out.Write(bytes.data(), bytes.size()) || !out.Commit())
        return ImageStatus::Fail(ErrnoText("cannot write file"));
    return ImageStatus::Ok();
}

ImageStatus DecodeImage(std::span<const std::uint8_t> data, Image& out) {
    switch (DetectImageFormat(data)) {
    case ImageFormat::Bmp:
        return DecodeBmp(data, out);
    case ImageFormat::Png:
        return DecodePng(data, out);
    case ImageFormat::Jpeg:
        return DecodeJpeg(data, out);
    case ImageFormat::Unknown:
        break;
    }
    // Clearing keeps a caller from going on with the picture that `out` held before.
    out.Clear();
    return ImageStatus::Fail("unknown image format");
}

ImageStatus ReadImageFile(const std::filesystem::path& path, Image& out) {
    std::vector<std::uint8_t> bytes;
    if (ImageStatus st = ReadFileBytes(path, bytes); !st) {
        out.Clear();
        return st;
    }
    return DecodeImage(bytes, out);
}

ImageStatus EncodeImage(ImageFormat format, const Image& image, int jpegQuality,
                        std::vector<std::uint8_t>& out) {
    switch (format) {
    case ImageFormat::Bmp:
        return EncodeBmp(image, out);
    case ImageFormat::Png:
        return EncodePng(image, out);
    case ImageFormat::Jpeg:
        return EncodeJpeg(image, jpegQuality, out);
    case ImageFormat::Unknown:
        break;
    }
    return ImageStatus::Fail("unknown image format");
}

// `written` is set only on success and keeps its old value otherwise; null means the caller does
// not want the size.
ImageStatus WriteImageFile(const std::filesystem::path& path, ImageFormat format,
                           const Image& image, int jpegQuality, std::uint64_t* written,
                           FilePlacement placement) {
    std::vector<std::uint8_t> bytes;
    ImageStatus st = EncodeImage(format, image, jpegQuality, bytes);
    if (st)
        st = WriteFileBytes(path, bytes, placement);
    if (st && written)
        *written = bytes.size();
    return st;
}

} // namespace izav
