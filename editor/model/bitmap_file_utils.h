// Conversion of an uncompressed BMP file to 24 bits per pixel, working on the
// file layout (file header, information header, palette, rows) directly, and
// the two pixel helpers it is built on.
//
// The bitmap store itself converts 4-bit images in memory; this is the
// file-to-file form for callers that need a 24-bit file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/image_bmp.h"

// Writes `target` as an uncompressed 24-bit copy of `source` (1, 4, 8, 24 or
// 32 bits per pixel, uncompressed). The copy keeps the source's width,
// height, row order and resolution and has a 40-byte information header and
// no palette. `bitCount` must be 24. False, with no target file written, when
// the source cannot be read, is compressed or damaged (a palette index past
// the palette included), or the target cannot be written.
bool ConvertBmpBitDepth(const std::filesystem::path& source, const std::filesystem::path& target,
                        int bitCount);

// The colour of pixel `column` of row `row` of `block` (rows of the source
// file's stride), blue in the low byte, green in the next, red in the third;
// palette files look the colour up in the palette. 0 for a position outside
// the block or an index past the palette.
std::uint32_t GetBmpPixel(const izav::BmpLayout& source, int row, int column,
                          std::span<const std::uint8_t> block);

// Stores `colour` (as GetBmpPixel gives it) as pixel `column` of row `row` of
// `block`, rows of a 24-bit file of `target`'s width. Nothing for a position
// outside the block.
void SetBmpPixelColor(const izav::BmpInfoHeader& target, int row, int column,
                      std::span<std::uint8_t> block, std::uint32_t colour);
