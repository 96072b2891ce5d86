#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zip.h>

#include "bench/big_configuration.h"
#include "bench/floor_timing.h"
#include "bench/peak_memory.h"
#include "editor/files/factory_riv4100.h"
#include "platform/app_paths.h"
#include "support/files/writer_document.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using izav::bench::FreshBaselineMiB;
using izav::bench::PeakRssMiB;
using izav::bench::StatusMiB;

namespace {

// 100 modules x 20 pages x 30 buttons, each button with a delay and one of
// 500 distinct 120 x 80 bitmaps.
struct BigConfiguration {
    fs::path root;
    izav::test::WriterDocument doc;

    explicit BigConfiguration(int bitmaps = izav::bench::kBigBitmaps) {
        root = fs::temp_directory_path() / ("izav-bench-viz-writer-" + std::to_string(bitmaps) +
                                            "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        ::setenv("DUVORUDIZAV_HOME", (root / "home").c_str(), 1);
        izav::bench::BuildBigConfiguration(doc, root / "images", bitmaps);
    }
    ~BigConfiguration() { fs::remove_all(root); }
};

BigConfiguration& Config() {
    static BigConfiguration config;
    return config;
}

BigConfiguration& ManyBitmaps() {
    static BigConfiguration config(5000);
    return config;
}

struct Entry {
    std::string name;
    std::string bytes;
};

// The entries a save packs, read from an unpacked save in the archive's order.
std::vector<Entry> EntriesOf(BigConfiguration& config) {
    CFactoryRIV4100().SaveArchitecture(&config.doc, false);
    const fs::path dir = izav::WorkingFolder("DATA");
    std::vector<Entry> entries;
    auto read = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    entries.push_back({"ConfigEdit.xml", read(dir / "ConfigEdit.xml")});
    std::vector<fs::path> bitmaps;
    for (const auto& e : fs::directory_iterator(dir / "Bitmaps"))
        bitmaps.push_back(e.path());
    std::sort(bitmaps.begin(), bitmaps.end());
    for (const fs::path& b : bitmaps)
        entries.push_back({"Bitmaps\\" + b.filename().string(), read(b)});
    izav::CleanUpDir(dir);
    return entries;
}

// The floor: libzip alone writes the same entries from memory, as the save
// packs them (deflate level 3, the archive comment).
bool LibzipWrites(const std::vector<Entry>& entries, const fs::path& target) {
    int code = 0;
    zip_t* za = zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        return false;
    for (const Entry& e : entries) {
        zip_source_t* s = zip_source_buffer(za, e.bytes.data(), e.bytes.size(), 0);
        const zip_int64_t i = zip_file_add(za, e.name.c_str(), s, 0);
        if (i < 0 || zip_set_file_compression(za, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 3))
            return zip_discard(za), false;
    }
    const std::string comment = "DuvorudIzav";
    zip_set_archive_comment(za, comment.data(), static_cast<zip_uint16_t>(comment.size()));
    if (zip_close(za) != 0)
        return zip_discard(za), false;
    const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return synced;
}

// The save and the floor in turns, the ratio against 1.15 (the save's
// archive is synced to disk as it is renamed; the floor's is synced too).
void SaveAgainstLibzip(benchmark::State& state, BigConfiguration& config) {
    const std::vector<Entry> entries = EntriesOf(config);
    const fs::path target = config.root / "saved.viz";
    const fs::path floorTarget = config.root / "libzip.zip";
    bool ok = true;
    for (auto _ : state) {
        izav::bench::CheckAgainstFloor(
            state,
            [&] { ok = CFactoryRIV4100().SaveArchitecture(&config.doc, true, target) && ok; },
            [] {}, [&] { ok = LibzipWrites(entries, floorTarget) && ok; }, [] {}, 5, 1.15,
            "the save costs more than 1.15 times libzip writing the same entries");
    }
    if (!ok)
        state.SkipWithError("a save or the floor failed");
    state.counters["archive_MiB"] = static_cast<double>(fs::file_size(target)) / (1 << 20);
}

// What a save adds to the resident set at its peak, above a fresh baseline.
void SavePeak(benchmark::State& state, BigConfiguration& config) {
    const fs::path target = config.root / "peak.viz";
    double adds = 0;
    for (auto _ : state) {
        adds = izav::bench::PeakAbove([&] {
            if (!CFactoryRIV4100().SaveArchitecture(&config.doc, true, target))
                state.SkipWithError("SaveArchitecture failed");
        });
    }
    state.counters["save_adds_MiB"] = adds;
}

} // namespace

// The full save (XML, 500 bitmap files, packing) against `zip -3 -r` of the
// same working folder, measured in the same run; the ratio is what counts.
static void BM_SaveArchitectureVersusZip(benchmark::State& state) {
    BigConfiguration& config = Config();
    const fs::path target = config.root / "big.viz";
    const fs::path zipped = config.root / "zip-cli.zip";
    double saveSeconds = 0, zipSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool ok = CFactoryRIV4100().SaveArchitecture(&config.doc, true, target);
        const auto t1 = Clock::now();
        state.PauseTiming();
        if (!ok)
            state.SkipWithError("SaveArchitecture failed");
        CFactoryRIV4100().SaveArchitecture(&config.doc, false); // leaves the files
        fs::remove(zipped);
        const std::string command = "cd '" + izav::WorkingFolder("DATA").string() +
                                    "' && zip -3 -r -q '" + zipped.string() + "' .";
        const auto t2 = Clock::now();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("zip failed");
        const auto t3 = Clock::now();
        state.ResumeTiming();
        saveSeconds += std::chrono::duration<double>(t1 - t0).count();
        zipSeconds += std::chrono::duration<double>(t3 - t2).count();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["save_s"] = saveSeconds / runs;
    state.counters["zip_cli_s"] = zipSeconds / runs;
    state.counters["save_over_zip"] = saveSeconds / zipSeconds;
    state.counters["peak_rss_MiB"] = PeakRssMiB();
    state.counters["archive_MiB"] = static_cast<double>(fs::file_size(target)) / (1 << 20);
}
BENCHMARK(BM_SaveArchitectureVersusZip)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_SaveAgainstLibzip(benchmark::State& state) {
    SaveAgainstLibzip(state, Config());
}
BENCHMARK(BM_SaveAgainstLibzip)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_SaveOf5000BitmapsAgainstLibzip(benchmark::State& state) {
    SaveAgainstLibzip(state, ManyBitmaps());
}
BENCHMARK(BM_SaveOf5000BitmapsAgainstLibzip)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_SavePeak(benchmark::State& state) {
    SavePeak(state, Config());
}
BENCHMARK(BM_SavePeak)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_SaveOf5000BitmapsPeak(benchmark::State& state) {
    SavePeak(state, ManyBitmaps());
}
BENCHMARK(BM_SaveOf5000BitmapsPeak)->Unit(benchmark::kMillisecond)->Iterations(1);

// The document text alone, to see that it grows linearly with the size.
static void BM_MakeXMLStream(benchmark::State& state) {
    BigConfiguration& config = Config();
    size_t bytes = 0;
    for (auto _ : state) {
        CFactoryRIV4100 factory;
        const std::string text = factory.MakeXMLStream(&config.doc);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["xml_MiB"] = static_cast<double>(bytes) / (1 << 20);
    state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_MakeXMLStream)->Unit(benchmark::kMillisecond)->Iterations(3);

// The save's own peak beside the model's: the resident size with the model
// built, and how much the save adds on top at its peak. Streaming keeps the
// addition near the bitmaps' and the packer's buffers, whatever the XML size.
static void BM_SavePeakBesideTheModel(benchmark::State& state) {
    BigConfiguration& config = Config();
    const fs::path target = config.root / "peak.viz";
    double model = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model = FreshBaselineMiB();
        state.ResumeTiming();
        if (!CFactoryRIV4100().SaveArchitecture(&config.doc, true, target))
            state.SkipWithError("SaveArchitecture failed");
        peak = std::max(peak, StatusMiB("VmHWM:"));
    }
    CFactoryRIV4100 factory;
    const double xml = static_cast<double>(factory.MakeXMLStream(&config.doc).size()) / (1 << 20);
    state.counters["model_rss_MiB"] = model;
    state.counters["save_peak_MiB"] = peak;
    state.counters["save_adds_MiB"] = peak - model;
    state.counters["xml_MiB"] = xml;
}
BENCHMARK(BM_SavePeakBesideTheModel)->Unit(benchmark::kMillisecond)->Iterations(3);
