// Bitmap records of ZEV files and their conversion to .bmp files, without a
// display. A record is an 8-byte big-endian header (size, width, height, form
// byte, depth byte) and pixel data in one of four forms: one bit per pixel,
// two bits per pixel, eight bits per pixel (palette indexes) or one solid
// grey, the first three optionally compressed.
//
// The rendered image ("device bitmap") holds one byte per pixel: a grey
// level 0..3 or a ZEVPaletteRgb index, as a screen of 24 bits would give them
// back. The .bmp writer then maps the colours to its own palette.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "translator/config/translate_app.h"

enum class ZEVDecodeStatus : int {
    kOk = 0,
    kShortRead = 1,   // the record is cut short
    kUnsupported = 2, // unknown form, too large, or data that does not fit the form
    kNoMemory = 3,
};

enum class ZEVBitmapForm { kOneBit, kTwoBit, kColour, kSolid };

struct ZEVBitmapHeader {
    uint16_t size = 0; // of the record, these 8 bytes included
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t form = 0;
    uint8_t depth = 0;

    static constexpr int kMaxWidth = 240;
    static constexpr int kMaxHeight = 320;
    static ZEVBitmapHeader Parse(std::span<const uint8_t, 8> bytes);
    bool IsCompressed() const { return (form & 0x80) != 0; }
    // The form as the renderer of the given kind reads it: a record whose
    // form bits 0..2 are all set is the colour form only on the colour way
    // and with depth 1; on the grey way it is the solid form.
    ZEVBitmapForm Form(bool colourWay) const;
    uint8_t SolidLevel() const { return (form >> 3) & 3; }
    uint8_t ZeroLevel() const { return (form >> 1) & 3; }
    uint8_t OneLevel() const { return (form >> 3) & 3; }
};

// Bytes of one uncompressed row of the given form and width.
size_t ZEVRowBytes(ZEVBitmapForm form, int width);

struct ZEVImage {
    int width = 0;
    int height = 0;
    bool colour = false;         // pixels are palette indexes, else grey levels
    std::vector<uint8_t> pixels; // top row first, width x height

    uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // The colour of a pixel as the screen shows it.
    ZEVRgb RgbAt(int x, int y) const;
};

// Checks the record at the start of `data`; its bytes exactly as stored
// (a part of `data`), or nothing with `status` saying why.
std::optional<std::span<const uint8_t>> ZEVBitmapCheck(std::span<const uint8_t> data,
                                                       ZEVDecodeStatus& status);
// As ZEVBitmapCheck, with a copy of the record's bytes.
std::optional<std::vector<uint8_t>> ZEVBitmapRead(std::span<const uint8_t> data,
                                                  ZEVDecodeStatus& status);

// An uncompressed copy of a record (compression bit cleared; the 8-bit form
// gets depth 1). The 16-bit size word of the copy cannot hold every size; the
// copy's length is its size. Nothing for a stream that does not fill the image.
std::optional<std::vector<uint8_t>> ZEVBitmapDecompress(std::span<const uint8_t> record);

// The image of a record as grey levels (solid, one or two bits a pixel).
std::optional<ZEVImage> ZEVBitmapGreyToDevice(std::span<const uint8_t> record);
// The image of a colour record as palette indexes; a record of depth 0 goes
// the grey way.
std::optional<ZEVImage> ZEVBitmapColourToDevice(std::span<const uint8_t> record);

// Whether the record gives an image on the grey or the colour model, as
// ZEVBitmapGreyToDevice or ZEVBitmapColourToDevice would, without making it.
bool ZEVBitmapRenders(std::span<const uint8_t> record, bool colourModel);

// Writes `image` as a .bmp file: 256 colours of ZEVPaletteRgb when `colour`,
// else 16 colours of which the first four are the greys. The file appears
// only when it is complete; false when it could not be written.
bool ZEVWriteBmp(const std::filesystem::path& path, const ZEVImage& image, bool colour);
// The same for an XML job's bitmap folder: what stood under the name is
// replaced (a folder there fails), without waiting for the disk; the job
// removes its files when it fails and nobody reads them before it ends.
bool ZEVWriteJobBmp(const std::filesystem::path& path, const ZEVImage& image, bool colour);
// The bytes ZEVWriteBmp writes.
std::vector<uint8_t> ZEVBmpBytes(const ZEVImage& image, bool colour);
