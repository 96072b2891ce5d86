/*
 * Translates between BMP files and the top-down, red-first Image buffer. For decoding,
 * ParseBmpLayout checks the header fields, the palette and the extent of the pixel data against
 * the file's length, and the row loop in DecodeBmp then reads without further bounds checks
 * because of that. Encoding works out all sizes first, then appends headers, palette and rows to
 * one vector. Rows pass through shared helpers that have vector paths for long rows and plain
 * loops for the rest, both giving the same bytes.
 */
#include "platform/image_bmp.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string>

#if defined(__x86_64__) || defined(__i386__) || defined(__SSE2__)
#include <immintrin.h>
#endif

namespace izav {
namespace {

// Built from single bytes, low byte first, so neither the host's byte order nor the alignment of
// the address matters: 0x28 0x00 gives 40.
std::uint16_t Get16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}
std::uint32_t Get32(const std::uint8_t* p) {
    // Each byte is widened before its shift; the top one, shifted by 24 as a plain int, could run
    // into the sign bit.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

bool IsKnownInfoHeaderSize(std::uint32_t size) {
    // BITMAPINFOHEADER, the two Adobe extensions, BITMAPV4HEADER, BITMAPV5HEADER.
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// A contiguous, non-empty channel mask.
bool MaskUsable(std::uint32_t mask) {
    // Zero has to go first: countr_zero would give 32 for it, and shifting a 32-bit value by 32 is
    // undefined.
    if (mask == 0)
        return false;
    // With the trailing zeros gone, an unbroken run of ones plus one shares no bit with itself.
    // 0x00FF0000 becomes 0xFF, and 0xFF & 0x100 is 0; 0x05 fails because 5 & 6 is 4. A mask of all
    // 32 bits wraps to 0 and passes.
    const std::uint32_t shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

// Scales the masked field to 0..255. The mask must be zero or have passed MaskUsable, since the
// bit count is taken as the width of one unbroken field.
std::uint8_t ExtractChannel(std::uint32_t pixel, std::uint32_t mask) {
    // A missing mask reads as full value, which makes pixels without an alpha mask opaque.
    if (mask == 0)
        return 255;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const std::uint32_t v = (pixel & mask) >> shift;
    // Wide fields keep their top eight bits: the 10-bit value 512 becomes 128.
    if (bits >= 8)
        return std::uint8_t(v >> (bits - 8));
    // Narrow fields are stretched so that their largest value reaches 255: for five bits, 31 gives
    // 255 and 16 gives 4080 / 31 = 131.
    return std::uint8_t(v * 255u / ((1u << bits) - 1u));
}

// Rows of three or four bytes per pixel with the first and third byte of
// each pixel exchanged (BMP files store blue first, images red first). With
// SSSE3, sixteen bytes are rearranged at a time; the rest goes byte by byte.
void SwapRedBlueBytes(const std::uint8_t* s, std::uint8_t* d, std::size_t from, std::size_t bytes,
                      unsigned bpp) {
    // `from` must lie on a pixel boundary. Source and destination must not be the same row,
    // because the first store would overwrite the byte that the third one reads.
    for (std::size_t i = from; i + bpp <= bytes; i += bpp) {
        d[i] = s[i + 2];
        d[i + 1] = s[i + 1];
        d[i + 2] = s[i];
        if (bpp == 4)
            d[i + 3] = s[i + 3];
    }
}

#if defined(__x86_64__) || defined(__i386__)
// The target attribute allows SSSE3 in this function alone, so callers must ask HasSsse3 first.
// The load and the store are the unaligned kind, as rows may start at any address.
__attribute__((target("ssse3"))) inline void Swap16(const std::uint8_t* s, std::uint8_t* d,
                                                    std::size_t at, __m128i order) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at), _mm_shuffle_epi8(v, order));
}

// The bytes done: five whole pixels of three bytes, or four of four, per
// sixteen bytes; the sixteenth byte of a three-byte step is written again by
// the next step or the bytes after.
__attribute__((target("ssse3"))) std::size_t
SwapRedBlueSsse3(const std::uint8_t* s, std::uint8_t* d, std::size_t bytes, unsigned bpp) {
    // Each number names the source byte that lands in that place: output byte 0 takes source byte
    // 2. In the three-byte order, byte 15 starts a sixth pixel and is copied unswapped for the
    // moment.
    const __m128i order = bpp == 3
                              ? _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15)
                              : _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    const std::size_t step = bpp == 3 ? 15 : 16;
    std::size_t i = 0;
    for (; i + 16 <= bytes; i += step)
        Swap16(s, d, i, order);
    // The last whole pixels that sixteen bytes reach are taken again rather
    // than one by one.
    if (i < bytes && bytes >= 16) {
        // The offset is rounded down to a whole pixel. For seven pixels of three bytes (21 bytes)
        // the loop stops at 15; the extra step starts at 3 and ends at 18, and the scalar loop
        // does the last pixel. With three bytes per pixel at least one pixel is left over this
        // way, which overwrites the unswapped sixteenth byte.
        const std::size_t at = (bytes - 16) / bpp * bpp;
        if (at + step >= i) {
            Swap16(s, d, at, order);
            i = at + step;
        }
    }
    return i;
}

// The processor is asked once and the answer kept, since this runs for every row.
bool HasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

// The exchange is its own inverse, so decoding and encoding both use it. The vector part reports
// how many bytes are final and the scalar part goes on from there, or from 0 when there is no
// SSSE3 or the row is under sixteen bytes.
void SwapRedBlue(const std::uint8_t* s, std::uint8_t* d, int width, unsigned bpp) {
    const std::size_t bytes = std::size_t(width) * bpp;
    std::size_t done = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (HasSsse3())
        done = SwapRedBlueSsse3(s, d, bytes, bpp);
#endif
    SwapRedBlueBytes(s, d, done, bytes, bpp);
}

// One palette index per byte from a row of `bits`-bit indexes, the first
// pixel in the high bits of each byte. Whole bytes at a time, so no pixel
// costs a division.
void UnpackIndexes(const std::uint8_t* s, std::uint8_t* d, int width, unsigned bits) {
    const std::size_t w = std::size_t(width);
    if (bits == 8) {
        std::memcpy(d, s, w);
        return;
    }
    const unsigned perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1u;
    // Only source bytes whose pixels all lie inside the width count as whole; a partly used last
    // byte is handled at the end.
    const std::size_t whole = w / perByte;
    if (bits == 4) {
        std::size_t i = 0;
#ifdef __SSE2__
        const __m128i low = _mm_set1_epi8(0x0F);
        // The last sixteen bytes are taken again rather than one by one.
        const auto unpack16 = [&](std::size_t at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
            // The shift works on 16-bit lanes and drags bits in from the neighbouring byte; the
            // mask removes them.
            const __m128i first = _mm_and_si128(_mm_srli_epi16(v, 4), low);
            const __m128i second = _mm_and_si128(v, low);
            // Interleaving restores the pixel order, high half first: a source byte 0x12 becomes
            // the indexes 1 and 2. Sixteen bytes in make thirty-two out.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * at),
                             _mm_unpacklo_epi8(first, second));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * at + 16),
                             _mm_unpackhi_epi8(first, second));
        };
        for (; i + 16 <= whole; i += 16)
            unpack16(i);
        // With 20 whole bytes, the loop does 0 to 15 and this step does 4 to 19. Doing some twice
        // is harmless, as the source is unchanged.
        if (i < whole && whole >= 16) {
            unpack16(whole - 16);
            i = whole;
        }
#endif
        for (; i < whole; ++i) {
            d[2 * i] = std::uint8_t(s[i] >> 4);
            d[2 * i + 1] = std::uint8_t(s[i] & 0x0F);
        }
        d += 2 * whole;
    } else {
        // Only one-bit rows get here, so eight pixels per byte is fixed; the leftmost one is in
        // bit 7.
        for (std::size_t i = 0; i < whole; ++i, d += 8)
            for (unsigned k = 0; k < 8; ++k)
                d[k] = std::uint8_t((s[i] >> (7 - k)) & 1u);
    }
    // The remaining pixels sit in the high bits of the next byte. Eleven one-bit pixels leave
    // three, taken with shifts 7, 6 and 5. With nothing left over, s[whole] is not touched, as it
    // may lie past the row.
    const std::size_t rest = w - whole * perByte;
    for (std::size_t k = 0; k < rest; ++k)
        d[k] = std::uint8_t((s[whole] >> (8 - bits * (k + 1))) & mask);
}

// The reverse: `width` indexes packed into a zeroed row of `bits`-bit ones.
void PackIndexes(const std::uint8_t* s, std::uint8_t* d, int width, unsigned bits) {
    const std::size_t w = std::size_t(width);
    if (bits == 8) {
        std::memcpy(d, s, w);
        return;
    }
    const unsigned perByte = 8 / bits;
    const std::size_t whole = w / perByte;
    if (bits == 4) {
        std::size_t i = 0;
#ifdef __SSE2__
        // Each pair of indexes (below 16, checked before) as one 16-bit lane.
        const __m128i low = _mm_set1_epi16(0x00FF);
        const auto pack16 = [&](std::size_t at) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * at));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * at + 16));
            // On this little-endian platform the first index of a pair is the low byte of its
            // lane. Indexes 1 and 2 form 0x0201; shifted left by 4 that is 0x2010, shifted right
            // by 8 it is 0x02, and their union masked to the low byte is 0x12.
            const __m128i pa =
                _mm_and_si128(_mm_or_si128(_mm_slli_epi16(a, 4), _mm_srli_epi16(a, 8)), low);
            const __m128i pb =
                _mm_and_si128(_mm_or_si128(_mm_slli_epi16(b, 4), _mm_srli_epi16(b, 8)), low);
            // The pack saturates, but the mask has already kept the lanes within 255, so no value
            // changes.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at), _mm_packus_epi16(pa, pb));
        };
        for (; i + 16 <= whole; i += 16)
            pack16(i);
        if (i < whole && whole >= 16) {
            pack16(whole - 16);
            i = whole;
        }
#endif
        for (; i < whole; ++i)
            d[i] = std::uint8_t(s[2 * i] << 4 | s[2 * i + 1]);
        s += 2 * whole;
    } else {
        // One-bit rows: the first index is shifted up the furthest and ends in bit 7.
        for (std::size_t i = 0; i < whole; ++i, s += 8) {
            unsigned byte = 0;
            for (unsigned k = 0; k < 8; ++k)
                byte = byte << 1 | s[k];
            d[i] = std::uint8_t(byte);
        }
    }
    const std::size_t rest = w - whole * perByte;
    // Bits are only added here, hence the need for a zeroed row. Those past the last pixel stay 0.
    for (std::size_t k = 0; k < rest; ++k)
        d[whole] |= std::uint8_t(s[k] << (8 - bits * (k + 1)));
}

// The first of `width` indexes that lies past a palette of `size` entries,
// or null. A valid row, the common case, costs one pass that needs no
// branch per pixel: for a palette of a power of two the bits above it are
// collected eight indexes at a time, else the largest index is found.
const std::uint8_t* FirstIndexPast(const std::uint8_t* row, int width, std::size_t size) {
    // An index is one byte, so a table of 256 entries or more covers every value.
    if (size >= 256)
        return nullptr;
    const std::size_t w = std::size_t(width);
    bool past = false;
    if (size != 0 && (size & (size - 1)) == 0) {
        std::uint64_t high = 0;
        // For 16 entries the mask is 0xF0 in each of the eight bytes. Valid indexes have none of
        // those bits, so combining them cannot raise a false alarm, while 17 (0x11) sets one. The
        // tail is collected in the lowest byte, which the mask covers too.
        const std::uint64_t above = 0x0101010101010101ull * std::uint64_t(0xFF & ~(size - 1));
        std::size_t x = 0;
        for (; x + 8 <= w; x += 8) {
            std::uint64_t eight;
            std::memcpy(&eight, row + x, 8);
            high |= eight;
        }
        for (; x < w; ++x)
            high |= row[x];
        past = (high & above) != 0;
    } else {
        // Also handles an empty palette: any largest index is then >= 0, so the row is reported as
        // bad from its first pixel.
        unsigned largest = 0;
        for (std::size_t x = 0; x < w; ++x)
            largest = std::max<unsigned>(largest, row[x]);
        past = largest >= size;
    }
    if (!past)
        return nullptr;
    // The second pass runs only for a bad row, to find the index that the error message names.
    return std::find_if(row, row + w, [size](std::uint8_t i) { return i >= size; });
}

} // namespace

// `out` is filled in as the checks go on, so after a failure it may hold part of a header and must
// not be used.
ImageStatus ParseBmpLayout(std::span<const std::uint8_t> data, BmpLayout& out) {
    out = BmpLayout();
    const std::size_t size = data.size();
    const std::uint8_t* p = data.data();
    // The extra four bytes make the information header's size field at offset 14 readable.
    if (size < kBmpFileHeaderSize + 4)
        return ImageStatus::Fail("BMP file too short");
    if (p[0] != 'B' || p[1] != 'M')
        return ImageStatus::Fail("not a BMP file");
    out.file.bfType = Get16(p);
    out.file.bfSize = Get32(p + 2);
    out.file.bfReserved1 = Get16(p + 6);
    out.file.bfReserved2 = Get16(p + 8);
    out.file.bfOffBits = Get32(p + 10);

    const std::uint32_t headerSize = Get32(p + 14);
    if (!IsKnownInfoHeaderSize(headerSize))
        return ImageStatus::Fail("unsupported BMP information header size " +
                                 std::to_string(headerSize));
    // After this test the fixed offsets below are within the data, as the smallest accepted header
    // has 40 bytes.
    if (kBmpFileHeaderSize + std::uint64_t(headerSize) > size)
        return ImageStatus::Fail("BMP information header truncated");
    const std::uint8_t* h = p + kBmpFileHeaderSize;
    BmpInfoHeader& info = out.info;
    info.biSize = headerSize;
    info.biWidth = std::int32_t(Get32(h + 4));
    info.biHeight = std::int32_t(Get32(h + 8));
    info.biPlanes = Get16(h + 12);
    info.biBitCount = Get16(h + 14);
    info.biCompression = Get32(h + 16);
    info.biSizeImage = Get32(h + 20);
    info.biXPelsPerMeter = std::int32_t(Get32(h + 24));
    info.biYPelsPerMeter = std::int32_t(Get32(h + 28));
    info.biClrUsed = Get32(h + 32);
    info.biClrImportant = Get32(h + 36);

    if (info.biWidth <= 0)
        return ImageStatus::Fail("BMP width not positive");
    // The sign of the height gives the row order, so negative values are valid. INT32_MIN is
    // refused because its magnitude does not fit in 32 bits.
    if (info.biHeight == 0 || info.biHeight == INT32_MIN)
        return ImageStatus::Fail("BMP height invalid");
    const std::int64_t rows = info.biHeight < 0 ? -std::int64_t(info.biHeight) : info.biHeight;
    if (info.biWidth > kMaxImageSide || rows > kMaxImageSide ||
        std::uint64_t(info.biWidth) * std::uint64_t(rows) > kMaxImagePixels)
        return ImageStatus::Fail("BMP dimensions too large");
    if (info.biPlanes != 1)
        return ImageStatus::Fail("BMP plane count not 1");
    const unsigned bits = info.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return ImageStatus::Fail("unsupported BMP bit count " + std::to_string(bits));
    if (info.biCompression == kBiRle4 || info.biCompression == kBiRle8)
        return ImageStatus::Fail("run-length compressed BMP files are not supported");
    std::uint64_t tableEnd = kBmpFileHeaderSize + std::uint64_t(headerSize);
    if (info.biCompression == kBiBitFields) {
        if (bits != 32)
            return ImageStatus::Fail("BMP bit fields only supported for 32 bits per pixel");
        // Headers longer than 40 bytes hold the red, green and blue masks at offset 40.
        const std::uint8_t* m = h + 40;
        if (headerSize == 40) {
            // The three masks follow the 40-byte header.
            if (tableEnd + 12 > size)
                return ImageStatus::Fail("BMP bit-field masks truncated");
            m = p + tableEnd;
            // Moving the end of the tables past the masks makes the later offset check cover them
            // as well.
            tableEnd += 12;
        }
        out.masks[0] = Get32(m);
        out.masks[1] = Get32(m + 4);
        out.masks[2] = Get32(m + 8);
        // Only headers of 56 bytes or more have room for an alpha mask at offset 52; otherwise 0
        // stands for no alpha.
        out.masks[3] = headerSize >= 56 ? Get32(h + 52) : 0;
        for (int i = 0; i < 3; ++i)
            if (!MaskUsable(out.masks[i]))
                return ImageStatus::Fail("BMP bit-field mask unusable");
        if (out.masks[3] != 0 && !MaskUsable(out.masks[3]))
            return ImageStatus::Fail("BMP alpha mask unusable");
    } else if (info.biCompression != kBiRgb) {
        return ImageStatus::Fail("unsupported BMP compression " +
                                 std::to_string(info.biCompression));
    }

    if (bits <= 8) {
        const std::uint32_t maxColours = 1u << bits;
        std::uint32_t count = info.biClrUsed == 0 ? maxColours : info.biClrUsed;
        // Some writers leave the count 0 and store a shorter table: take the
        // entries that lie before the pixel data (the indexes are checked).
        if (info.biClrUsed == 0 && out.file.bfOffBits >= tableEnd && out.file.bfOffBits <= size)
            count =
                std::min<std::uint32_t>(count, std::uint32_t((out.file.bfOffBits - tableEnd) / 4));
        // Only a count given by the file can be too large here. The limit keeps the table at 256
        // entries or fewer before it is allocated.
        if (count > maxColours)
            return ImageStatus::Fail("BMP palette count " + std::to_string(info.biClrUsed) +
                                     " too large");
        if (tableEnd + std::uint64_t(count) * 4 > size)
            return ImageStatus::Fail("BMP palette truncated");
        out.palette.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* e = p + tableEnd + i * 4;
            out.palette[i] = {e[0], e[1], e[2], e[3]};
        }
        tableEnd += std::uint64_t(count) * 4;
    }

    // A gap between the tables and the pixels is accepted, an overlap is not. The upper bound also
    // keeps the subtraction in the last size check from wrapping.
    if (out.file.bfOffBits < tableEnd || out.file.bfOffBits > size)
        return ImageStatus::Fail("BMP pixel data offset " + std::to_string(out.file.bfOffBits) +
                                 " outside the file");
    out.width = info.biWidth;
    out.height = int(rows);
    out.topDown = info.biHeight < 0;
    out.stride = BmpStride(std::uint32_t(info.biWidth), bits);
    out.pixelOffset = out.file.bfOffBits;
    // Every row counts with its full stride, padding included, so a file cut within the last row
    // is refused. The row loop in DecodeBmp depends on this.
    if (out.stride * std::uint64_t(rows) > size - out.pixelOffset)
        return ImageStatus::Fail("BMP pixel data truncated");
    return ImageStatus::Ok();
}

ImageStatus DecodeBmp(std::span<const std::uint8_t> data, Image& out) {
    out.Clear();
    BmpLayout layout;
    if (ImageStatus st = ParseBmpLayout(data, layout); !st)
        return st;
    const unsigned bits = layout.info.biBitCount;
    // Pixels go into a local image that is moved out at the end, so a bad index halfway leaves
    // `out` empty, not half drawn.
    Image img;
    // The size and bit count have already passed the same limits in the parser, so failure here
    // means that memory ran out.
    if (!img.Allocate(layout.width, layout.height, int(bits)))
        return ImageStatus::Fail("out of memory");
    img.Palette() = layout.palette;
    img.m_xPelsPerMeter = layout.info.biXPelsPerMeter;
    img.m_yPelsPerMeter = layout.info.biYPelsPerMeter;
    img.m_sourceBitCount = int(bits);
    const bool fields = layout.info.biCompression == kBiBitFields;
    // Must come after Allocate, which resets the flag. A plain 32-bit file keeps its fourth byte
    // in the pixels, but it is not treated as alpha.
    img.SetAlphaUsed(fields && layout.masks[3] != 0);
    const std::size_t paletteSize = layout.palette.size();

    for (int r = 0; r < layout.height; ++r) {
        const std::uint8_t* s = data.data() + layout.pixelOffset + std::size_t(r) * layout.stride;
        // File rows run from the bottom unless the height was negative: with three rows, file row
        // 0 lands in image row 2.
        std::uint8_t* d = img.Row(layout.topDown ? r : layout.height - 1 - r);
        const int w = layout.width;
        if (bits <= 8) {
            UnpackIndexes(s, d, w, bits);
            // A full palette holds every index the bit count can give.
            const std::uint8_t* bad = paletteSize < (std::size_t{1} << bits)
                                          ? FirstIndexPast(d, w, paletteSize)
                                          : nullptr;
            if (bad)
                return ImageStatus::Fail("BMP palette index " + std::to_string(*bad) +
                                         " past the palette");
        } else if (bits == 24 || !fields) {
            SwapRedBlue(s, d, w, bits / 8);
        } else {
            for (int x = 0; x < w; ++x, s += 4, d += 4) {
                const std::uint32_t px = Get32(s);
                // The masks are stored as red, green, blue, alpha, which is also the byte order of
                // an image pixel.
                for (int c = 0; c < 4; ++c)
                    d[c] = ExtractChannel(px, layout.masks[c]);
            }
        }
    }
    out = std::move(img);
    return ImageStatus::Ok();
}

// Fields go out one by one in file order, so struct padding cannot get in. The header size written
// is the constant, not info.biSize, so a header parsed from a longer variant comes out in the
// short form.
void AppendBmpHeaders(std::vector<std::uint8_t>& out, const BmpFileHeader& file,
                      const BmpInfoHeader& info) {
    Put16(out, file.bfType);
    Put32(out, file.bfSize);
    Put16(out, file.bfReserved1);
    Put16(out, file.bfReserved2);
    Put32(out, file.bfOffBits);
    Put32(out, kBmpInfoHeaderSize);
    Put32(out, std::uint32_t(info.biWidth));
    Put32(out, std::uint32_t(info.biHeight));
    Put16(out, info.biPlanes);
    Put16(out, info.biBitCount);
    Put32(out, info.biCompression);
    Put32(out, info.biSizeImage);
    Put32(out, std::uint32_t(info.biXPelsPerMeter));
    Put32(out, std::uint32_t(info.biYPelsPerMeter));
    Put32(out, info.biClrUsed);
    Put32(out, info.biClrImportant);
}

ImageStatus EncodeBmp(const Image& image, std::vector<std::uint8_t>& out) {
    out.clear();
    if (image.IsEmpty())
        return ImageStatus::Fail("empty image");
    const unsigned bits = unsigned(image.GetBitCount());
    const bool indexed = image.GetLayout() == PixelLayout::Indexed;
    const std::size_t paletteSize = indexed ? image.Palette().size() : 0;
    // An indexed file needs at least one colour and no more than its bits can address. This bound
    // also ensures that indexes inside the palette fit when they are packed.
    if (indexed && (paletteSize == 0 || paletteSize > (1u << bits)))
        return ImageStatus::Fail("palette size does not fit the bit count");
    const std::size_t stride = BmpStride(std::uint32_t(image.GetWidth()), bits);
    const std::uint64_t imageSize = std::uint64_t(stride) * std::uint64_t(image.GetHeight());
    const std::uint64_t offset =
        kBmpFileHeaderSize + kBmpInfoHeaderSize + std::uint64_t(paletteSize) * 4;

    BmpFileHeader file;
    file.bfOffBits = std::uint32_t(offset);
    // At the image caps the pixels take 256 MiB at most, so the total fits the 32-bit field.
    file.bfSize = std::uint32_t(offset + imageSize);
    BmpInfoHeader info;
    info.biWidth = image.GetWidth();
    info.biHeight = image.GetHeight();
    info.biBitCount = std::uint16_t(bits);
    info.biSizeImage = std::uint32_t(imageSize);
    info.biXPelsPerMeter = image.m_xPelsPerMeter;
    info.biYPelsPerMeter = image.m_yPelsPerMeter;
    info.biClrUsed = info.biClrImportant = std::uint32_t(paletteSize);
    try {
        // Reserving the final size up front means that the appends and row-wise growth below do
        // not reallocate.
        out.reserve(std::size_t(offset + imageSize));
        AppendBmpHeaders(out, file, info);
        for (const PaletteEntry& e : image.Palette()) {
            if (!indexed)
                break;
            out.insert(out.end(), {e.blue, e.green, e.red, 0});
        }
        const int w = image.GetWidth();
        // The positive height in the header means bottom-up, so the last image row is written
        // first.
        for (int y = image.GetHeight() - 1; y >= 0; --y) {
            // Grown a row at a time: the zeroing (the padding stays so) is
            // done in the cache the row is then written in.
            out.resize(out.size() + stride);
            std::uint8_t* row = out.data() + out.size() - stride;
            const std::uint8_t* s = image.Row(y);
            if (indexed) {
                // Has to come before packing, where an index that is too large would damage the
                // pixels next to it.
                if (FirstIndexPast(s, w, paletteSize))
                    return out.clear(), ImageStatus::Fail("palette index past the palette");
                PackIndexes(s, row, w, bits);
            } else {
                // For 32-bit images the fourth byte is written as it stands, whether or not it
                // counts as alpha.
                SwapRedBlue(s, row, w, unsigned(image.GetBytesPerPixel()));
            }
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        return ImageStatus::Fail("out of memory");
    }
    return ImageStatus::Ok();
}

} // namespace izav
