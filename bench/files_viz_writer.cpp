#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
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

// A field of /proc/self/status ("VmRSS:", "VmHWM:") in MiB, 0 if missing.
double StatusMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return static_cast<double>(std::stoull(line.substr(std::strlen(field)))) / 1024.0;
    return 0;
}

// Starts a new peak (VmHWM) from the present resident size.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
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
        ResetPeak();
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
