#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "editor/model/bitmap_set.h"
#include "editor/model/trace_log.h"
#include "platform/image.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 120, kHeight = 60, kMaxCount = 2000;

// kMaxCount 120 x 60 24-bit BMP files that differ only in their last pixel,
// the hardest case for an identity test, written once per run.
struct Fixture {
    fs::path dir;
    std::vector<fs::path> files;
    Fixture() {
        dir = fs::temp_directory_path() / ("izav-bench-bitmaps-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        izav::Image img;
        img.Allocate(kWidth, kHeight, 24);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth * 3; ++x)
                img.Row(y)[x] = std::uint8_t(x * 7 + y);
        for (int i = 0; i < kMaxCount; ++i) {
            std::uint8_t* last = img.Row(kHeight - 1) + (kWidth - 1) * 3;
            last[0] = std::uint8_t(i);
            last[1] = std::uint8_t(i >> 8);
            files.push_back(dir / ("b" + std::to_string(i) + ".bmp"));
            izav::WriteImageFile(files.back(), izav::ImageFormat::Bmp, img);
        }
    }
    ~Fixture() { fs::remove_all(dir); }
};

Fixture& Files() {
    static Fixture f;
    return f;
}

void ReportPeak(benchmark::State& state) {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    state.counters["peak_rss_MB"] = double(u.ru_maxrss) / 1024.0;
}

} // namespace

// Adding n bitmaps from files: distinct ones (second argument 1) must grow
// about linearly; the same file n times (0) is one slot and n full compares.
static void BM_AddFiles(benchmark::State& state) {
    GetTraceLog().Open("/dev/null", TRACE_ERROR);
    const int n = int(state.range(0));
    const bool distinct = state.range(1) != 0;
    auto& f = Files();
    for (auto _ : state) {
        CBitmapSet set;
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(set.AddBitmap(f.files[distinct ? std::size_t(i) : 0]));
    }
    state.SetComplexityN(n);
    ReportPeak(state);
}
BENCHMARK(BM_AddFiles)
    ->ArgsProduct({{250, 500, 1000, 2000}, {1, 0}})
    ->ArgNames({"n", "distinct"})
    ->Unit(benchmark::kMillisecond);

// The store's own cost without file input: copies of loaded bitmaps, as the
// clipboard, the history and a merge add them.
static void BM_AddDistinctCopies(benchmark::State& state) {
    GetTraceLog().Open("/dev/null", TRACE_ERROR);
    const int n = int(state.range(0));
    auto& f = Files();
    std::vector<std::unique_ptr<CCeBitmap>> sources;
    for (int i = 0; i < n; ++i) {
        sources.push_back(std::make_unique<CCeBitmap>());
        sources.back()->SetBitmap(f.files[std::size_t(i)]);
    }
    for (auto _ : state) {
        CBitmapSet set;
        for (const auto& s : sources)
            benchmark::DoNotOptimize(set.AddBitmap(s.get()));
    }
    state.SetComplexityN(n);
    ReportPeak(state);
}
BENCHMARK(BM_AddDistinctCopies)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
