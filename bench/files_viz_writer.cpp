#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <sys/resource.h>

#include "editor/files/factory_riv4100.h"
#include "platform/app_paths.h"
#include "support/files/writer_document.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// 100 modules x 20 pages x 30 buttons, each button with a delay and one of
// 500 distinct 120 x 80 bitmaps.
struct BigConfiguration {
    fs::path root;
    izav::test::WriterDocument doc;

    BigConfiguration() {
        root = fs::temp_directory_path() / "izav-bench-viz-writer";
        fs::remove_all(root);
        fs::create_directories(root / "images");
        ::setenv("DUVORUDIZAV_HOME", (root / "home").c_str(), 1);
        std::vector<int> bitmaps;
        for (int b = 0; b < 500; ++b) {
            const fs::path file = root / "images" / ("b" + std::to_string(b) + ".bmp");
            izav::test::WriteTestBmp(file, b + 1, 120, 80);
            bitmaps.push_back(doc.SetBitmap(file));
        }
        doc.AddRoot();
        int n = 0;
        for (int m = 0; m < 100; ++m) {
            CFolderDevice* device = doc.AddDevice(m == 0 ? FOLDER_HOME_DEVICE : FOLDER_DEVICE,
                                                  "Device " + std::to_string(m));
            for (int p = 0; p < 20; ++p) {
                CFolderPage* page = doc.AddPage(device, "Page" + std::to_string(p),
                                                m == 0 ? FOLDER_HOME_PAGE : FOLDER_PAGE);
                for (int b = 0; b < 30; ++b, ++n) {
                    CWidgetButton* button =
                        doc.AddButton(page, "B" + std::to_string(b), (b % 6) * 90, (b / 6) * 50);
                    const int index = bitmaps[static_cast<size_t>(n % 500)];
                    button->SetBitmap(0, index, doc.GetBitmapDimension(index));
                    doc.AddBitmapReference(index);
                    button->AddAction(izav::test::MakeDelay(0.1f));
                }
            }
        }
    }
    ~BigConfiguration() { fs::remove_all(root); }
};

BigConfiguration& Config() {
    static BigConfiguration config;
    return config;
}

double PeakRssMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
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
