// Bitmap records of a full screen: decoding a compressed colour record and a
// one-bit record, and building the .bmp bytes from the image.
#include <benchmark/benchmark.h>

#include <vector>

#include "translator/config/zev_bitmap.h"

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 320;

// Writes the final length, high byte first, over the two bytes at the front, so it has to run
// after the last append. The colour record's 51214 bytes give 0xC8, 0x0E.
void SetSize(std::vector<uint8_t>& r) {
    r[0] = static_cast<uint8_t>(r.size() >> 8);
    r[1] = static_cast<uint8_t>(r.size());
}

// A compressed 8-bit record: groups of one repeated unit and 4 literal units.
std::vector<uint8_t> ColourRecord() {
    std::vector<uint8_t> r = {0, 0, 0, kWidth, kHeight >> 8, kHeight & 0xFF, 0x87, 1};
    size_t units = 0;
    // The bound takes a unit as two pixels. At 9 units per group, 4267 groups give 38403 units,
    // just past the 38400 of a full screen. n may wrap after 255, because units alone ends the
    // loop.
    for (uint8_t n = 0; units < kWidth * kHeight / 2; ++n) {
        r.insert(r.end(), {0x05, 0x84, n, static_cast<uint8_t>(n + 1)});
        for (int u = 0; u < 4; ++u)
            r.insert(r.end(), {static_cast<uint8_t>(u * 40), static_cast<uint8_t>(n)});
        units += 9;
    }
    r.insert(r.end(), {0, 0});
    SetSize(r);
    return r;
}

void BM_DecodeColour(benchmark::State& state) {
    const auto record = ColourRecord();
    if (!ZEVBitmapColourToDevice(record))
        state.SkipWithError("record refused");
    for (auto _ : state)
        benchmark::DoNotOptimize(ZEVBitmapColourToDevice(record));
}
BENCHMARK(BM_DecodeColour);

void BM_DecodeOneBitCompressed(benchmark::State& state) {
    std::vector<uint8_t> r = {0, 0, 0, kWidth, kHeight >> 8, kHeight & 0xFF, 0x98, 0};
    // Seven pixels per byte, rounded up: 76800 / 7 + 1 gives 10972 bytes, enough for 76804 pixels.
    // Both fill values keep the top bit clear and alternate the lower seven.
    for (int i = 0; i < kWidth * kHeight / 7 + 1; ++i)
        r.push_back(static_cast<uint8_t>(i % 2 ? 0x55 : 0x2A));
    SetSize(r);
    if (!ZEVBitmapGreyToDevice(r))
        state.SkipWithError("record refused");
    for (auto _ : state)
        benchmark::DoNotOptimize(ZEVBitmapGreyToDevice(r));
}
BENCHMARK(BM_DecodeOneBitCompressed);

void BM_BmpBytes(benchmark::State& state) {
    // Decoded once before the loop, so that only the building of the file bytes is timed.
    const auto image = ZEVBitmapColourToDevice(ColourRecord());
    const bool colour = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ZEVBmpBytes(*image, colour));
}
BENCHMARK(BM_BmpBytes)->Arg(0)->Arg(1);

} // namespace
