// BMP encoding and decoding of a full remote screen (240 x 320) at the bit
// counts the editor and the translator write, each beside a plain loop over
// the same pixel bytes measured in the same run: the ratio is what counts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/image.h"

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 320;
constexpr int kReps = 400;

izav::Image Screen(int bits) {
    izav::Image image;
    image.Allocate(kWidth, kHeight, bits);
    if (image.GetLayout() == izav::PixelLayout::Indexed)
        image.Palette().resize(std::size_t{1} << bits);
    const unsigned levels = bits >= 8 ? 256u : 1u << bits;
    for (int y = 0; y < kHeight; ++y)
        for (std::size_t x = 0; x < image.GetRowBytes(); ++x)
            image.Row(y)[x] = std::uint8_t((x * 7 + std::size_t(y) * 3) % levels);
    return image;
}

double ThreadSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// CPU time, the best of a few rounds, so that a busy machine does not tilt
// the ratio.
template <class F> double SecondsFor(F&& f) {
    double best = 0;
    for (int round = 0; round < 5; ++round) {
        const double t0 = ThreadSeconds();
        for (int i = 0; i < kReps; ++i)
            f();
        const double t = ThreadSeconds() - t0;
        best = round == 0 ? t : std::min(best, t);
    }
    return best;
}

// The baseline: every pixel byte of the image read once and written once,
// by the library's copy (a loop of single bytes is not vectorised at the
// build's optimisation level and took several times as long as the copy).
double PlainLoopSeconds(const izav::Image& image) {
    const std::size_t n = image.GetPixelBytes();
    std::vector<std::uint8_t> from(n, 1), to(n);
    return SecondsFor([&] {
        std::memcpy(to.data(), from.data(), n);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    });
}

void BM_EncodeBmp(benchmark::State& state) {
    const izav::Image image = Screen(int(state.range(0)));
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        if (!izav::EncodeBmp(image, out))
            state.SkipWithError("encoding failed");
        benchmark::DoNotOptimize(out.data());
    }
    const double codec = SecondsFor([&] {
        izav::EncodeBmp(image, out);
        benchmark::DoNotOptimize(out.data());
    });
    state.counters["over_plain_loop"] = codec / PlainLoopSeconds(image);
}
BENCHMARK(BM_EncodeBmp)->ArgName("bits")->Arg(4)->Arg(8)->Arg(24);

void BM_DecodeBmp(benchmark::State& state) {
    const izav::Image image = Screen(int(state.range(0)));
    std::vector<std::uint8_t> file;
    izav::EncodeBmp(image, file);
    izav::Image back;
    for (auto _ : state) {
        if (!izav::DecodeBmp(file, back))
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(back.Row(0));
    }
    const double codec = SecondsFor([&] {
        izav::DecodeBmp(file, back);
        benchmark::DoNotOptimize(back.Row(0));
    });
    state.counters["over_plain_loop"] = codec / PlainLoopSeconds(image);
}
BENCHMARK(BM_DecodeBmp)->ArgName("bits")->Arg(4)->Arg(8)->Arg(24);

} // namespace
