#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/big_configuration.h"
#include "bench/peak_memory.h"
#include "editor/files/factory_riv4100.h"
#include "platform/app_paths.h"
#include "support/files/writer_document.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using izav::bench::PeakRssMiB;
using izav::bench::StatusMiB;

namespace {

// 100 modules x 20 pages x 30 buttons, each button with a delay and one of
// 500 distinct 120 x 80 bitmaps.
struct BigConfiguration {
    fs::path root;
    izav::test::WriterDocument doc;

    BigConfiguration() {
        root = fs::temp_directory_path() / "izav-bench-viz-writer";
        fs::remove_all(root);
        ::setenv("DUVORUDIZAV_HOME", (root / "home").c_str(), 1);
        izav::bench::BuildBigConfiguration(doc, root / "images");
    }
    ~BigConfiguration() { fs::remove_all(root); }
};

BigConfiguration& Config() {
    static BigConfiguration config;
    return config;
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
        model = StatusMiB("VmRSS:");
        izav::bench::ResetPeakRss();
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
