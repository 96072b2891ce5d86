// The V_2_0 translation of a large older file (100 modules of 20 pages of 50
// buttons, 2000 full-screen bitmaps of which half repeat another, action
// lists of 255 actions, one on each page) against a bare loop that reads the
// same bytes and writes as many bytes into as many files on the same disk,
// unsynced: the translation should take at most three times as long on a
// free machine and four times with both sides on the same two cores
// (`taskset -c 0,1`) (the headline `ratio`, wall time, the median of five
// turns' own ratios; `cpu_ratio` is the processor time's), and its
// peak memory, each side measured in a fresh process, be at most twice the
// loop's. The same loop with the XML file's share synced to the disk, as the
// translator's replacement file is, is reported beside it (`synced_ratio`):
// the disk's writeback dilutes that one, so it is not the measure.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/floor_timing.h"
#include "bench/fresh_child.h"
#include "support/temp_home.h"
#include "support/translator/zev_builder.h"
#include "translator/config/trx_api.h"

namespace {

namespace fs = std::filesystem;
using namespace izav::test::zev;

// The sizes can be made smaller for a quick run: IZAV_BENCH_MODULES,
// IZAV_BENCH_PAGES, IZAV_BENCH_BUTTONS, IZAV_BENCH_BITMAPS, IZAV_BENCH_ACTIONS.
// With IZAV_BENCH_TURNS set, each turn's three times go to the error output.
// With IZAV_BENCH_KEEP set to a folder, each benchmark leaves its input and
// what it translated there (to compare the output of two builds).
int Env(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : fallback;
}
const int kModules = Env("IZAV_BENCH_MODULES", 100), kPages = Env("IZAV_BENCH_PAGES", 20),
          kButtons = Env("IZAV_BENCH_BUTTONS", 50), kBitmaps = Env("IZAV_BENCH_BITMAPS", 2000),
          kActions = Env("IZAV_BENCH_ACTIONS", 255);

std::vector<uint8_t> LargeFile(int modules = kModules) {
    ZevBuilder b(0x00060001);
    // 240 x 320, one bit a pixel, uncompressed; bitmap i repeats bitmap i - 1000.
    std::vector<uint32_t> bitmaps;
    for (int i = 0; i < kBitmaps; ++i) {
        const int pattern = i % (kBitmaps / 2);
        std::vector<uint8_t> r = {0, 0, 0, 240, 320 >> 8, 320 & 0xFF, 0x18, 0};
        // The first two picture bytes are the pattern's number, so that no
        // two patterns are equal.
        for (int n = 0; n < 240 * 320 / 8; ++n)
            r.push_back(n < 2 ? static_cast<uint8_t>(pattern >> (8 * n))
                              : static_cast<uint8_t>((n * 7 + pattern * 13) ^ (n >> 5)));
        r[0] = static_cast<uint8_t>(r.size() >> 8);
        r[1] = static_cast<uint8_t>(r.size());
        bitmaps.push_back(b.AddBitmap(r));
    }
    const uint32_t code = b.AddIRCode({0, 0x1A, 0x200, 5, 9, {0x5000, 0x0072, 1, 0, 0, 1}});
    const uint32_t label = b.AddString("Button");
    uint32_t nextModule = 0;
    size_t bitmap = 0;
    for (int m = modules - 1; m >= 0; --m) {
        std::vector<Entry> entries;
        for (int a = 0; a < kActions; ++a)
            entries.push_back(a % 3 == 0   ? IRCodeEntry(code)
                              : a % 3 == 1 ? DelayEntry(500 + static_cast<uint32_t>(a))
                                           : BeepEntry(0x0A03E880));
        const uint32_t list = b.AddActionList(entries);
        // Each button's list is a list of its own (whose actions the reader
        // shares): the long list goes to the first button of each page, the
        // others get three actions.
        const uint32_t shortList =
            b.AddActionList({IRCodeEntry(code), DelayEntry(300), BeepEntry(0x0A03E880)});
        uint32_t nextPage = 0;
        for (int p = kPages - 1; p >= 0; --p) {
            std::vector<Child> children;
            for (int i = 0; i < kButtons; ++i) {
                const uint32_t bm = bitmaps[bitmap++ % bitmaps.size()];
                const uint32_t button = b.AddButton(
                    {40, 20, i == 0 ? list : shortList, label, 0, 3, {0, 0, bm, 0}, {}});
                children.push_back(Child{static_cast<int16_t>(i % 5 * 45),
                                         static_cast<int16_t>(i / 5 * 20), button, 1});
            }
            nextPage = b.AddPanel({nextPage, label, false, children});
        }
        ModuleRecord module;
        module.next = nextModule;
        module.name = label;
        module.firstPanel = nextPage;
        nextModule = b.AddModule(module);
    }
    ModuleRecord home;
    home.name = label;
    b.SetChain(0, b.AddModule(home));
    b.SetChain(1, nextModule);
    b.SetHeaderRecord(b.AddHeaderRecord(0));
    return b.Bytes();
}

// The floor: the same bytes in, whole, as the translator reads them (a
// byte-by-byte stream read costs as much as all the writes and would make the
// floor too high), and `outBytes` out in `outFiles` files: a first file of
// `syncedBytes`, synced when `sync` (the XML file), and the rest spread over
// the others (the bitmaps).
void BareCopy(const fs::path& zev, const fs::path& out, uintmax_t outBytes, uintmax_t outFiles,
              uintmax_t syncedBytes, bool sync) {
    std::vector<char> input(static_cast<size_t>(fs::file_size(zev)));
    std::ifstream(zev, std::ios::binary)
        .read(input.data(), static_cast<std::streamsize>(input.size()));
    benchmark::DoNotOptimize(input.data());
    syncedBytes = std::min(syncedBytes, outBytes);
    const uintmax_t rest = outBytes - syncedBytes, others = outFiles > 1 ? outFiles - 1 : 1;
    const uintmax_t each = rest / others;
    // Large files are written a piece at a time, as the translator does.
    std::vector<char> chunk(static_cast<size_t>(std::max<uintmax_t>(each + others, 1 << 20)), 'x');
    const auto write = [&](const fs::path& file, uintmax_t size, bool synced) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        for (uintmax_t done = 0; done < size;) {
            const ssize_t n = ::write(fd, chunk.data(), std::min(chunk.size(), size - done));
            if (n <= 0)
                break;
            done += static_cast<uintmax_t>(n);
        }
        if (synced)
            ::fsync(fd);
        ::close(fd);
    };
    write(out / "0", syncedBytes, sync);
    for (uintmax_t f = 1; f < outFiles; ++f)
        write(out / std::to_string(f), f + 1 == outFiles ? rest - each * (others - 1) : each,
              false);
}

// Peak memory is measured in a fresh process of this program for each side:
// the parent's own peak holds the generated file and what earlier runs freed.
// The child is told what to run through its environment and does it before
// main.
const char* Arg(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}
// Copies the input and the translation's folder to IZAV_BENCH_KEEP/<name>.
void Keep(const char* name, const fs::path& zev, const fs::path& out) {
    const char* keep = std::getenv("IZAV_BENCH_KEEP");
    if (!keep || !*keep)
        return;
    const fs::path to = fs::path(keep) / name;
    fs::remove_all(to);
    fs::create_directories(to);
    fs::copy_file(zev, to / zev.filename());
    if (fs::exists(out))
        fs::copy(out, to / "out", fs::copy_options::recursive);
}

const bool kChildRan = [] {
    const std::string mode = Arg("IZAV_BENCH_CHILD");
    if (mode.empty())
        return false;
    const fs::path zev = Arg("IZAV_BENCH_ZEV"), out = Arg("IZAV_BENCH_OUT");
    bool ok = true;
    if (mode == "translate")
        ok = TRX_ZEV2XML_V_2_0(zev.c_str(), (out / "ConfigEdit.xml").c_str(), "LZK1700") == 1;
    else
        BareCopy(zev, out, std::strtoull(Arg("IZAV_BENCH_OUT_BYTES"), nullptr, 10),
                 std::strtoull(Arg("IZAV_BENCH_OUT_FILES"), nullptr, 10),
                 std::strtoull(Arg("IZAV_BENCH_OUT_SYNCED"), nullptr, 10), true);
    // The peak of this program's own image: the resource usage would also
    // count the parent's, which the spawn ran in until the exec.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            std::ofstream(Arg("IZAV_BENCH_PEAK_FILE"))
                << std::strtol(line.c_str() + 6, nullptr, 10);
    std::_Exit(ok ? 0 : 1);
}();

// The peak resident memory of a fresh process that runs `mode` (-1 when it failed).
double FreshPeakMB(const char* mode, const fs::path& zev, const fs::path& out, uintmax_t outBytes,
                   uintmax_t outFiles, uintmax_t syncedBytes) {
    fs::remove_all(out);
    fs::create_directories(out);
    const fs::path peakFile = out.parent_path() / "peak";
    if (!izav::bench::RunFresh({std::string("IZAV_BENCH_CHILD=") + mode,
                                "IZAV_BENCH_ZEV=" + zev.string(), "IZAV_BENCH_OUT=" + out.string(),
                                "IZAV_BENCH_OUT_BYTES=" + std::to_string(outBytes),
                                "IZAV_BENCH_OUT_FILES=" + std::to_string(outFiles),
                                "IZAV_BENCH_OUT_SYNCED=" + std::to_string(syncedBytes),
                                "IZAV_BENCH_PEAK_FILE=" + peakFile.string()}))
        return -1;
    long kb = -1024;
    std::ifstream(peakFile) >> kb;
    return static_cast<double>(kb) / 1024.0;
}

void BM_TranslateV2AgainstBareCopy(benchmark::State& state) {
    const fs::path dir = izav::test::MakeTempDir("benchzev");
    const fs::path zev = dir / "large.zev";
    {
        const std::vector<uint8_t> bytes = LargeFile();
        std::ofstream(zev, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    const fs::path out = dir / "out";
    // Each turn's times; the ratios are the medians of the turns' own (a
    // translation against the floor run right after it), which a busy
    // machine's slow spells disturb less than sums.
    std::vector<double> ratios, cpuRatios, syncedRatios, translated, bare, synced, translateCpus;
    uintmax_t outBytes = 0, outFiles = 0, xmlBytes = 0;
    // The bytes and files under `out`.
    const auto count = [&](uintmax_t& bytes, uintmax_t& files) {
        bytes = files = 0;
        for (const auto& e : fs::recursive_directory_iterator(out))
            if (e.is_regular_file()) {
                bytes += e.file_size();
                ++files;
            }
    };
    const auto measureOutput = [&] {
        xmlBytes = fs::file_size(out / "ConfigEdit.xml");
        count(outBytes, outFiles);
    };
    // Whether the floor wrote what the translation did: a floor that fails
    // to write is fast, and the ratio would say nothing.
    const auto floorWroteItAll = [&] {
        uintmax_t bytes = 0, files = 0;
        count(bytes, files);
        return bytes == outBytes && files == outFiles;
    };
    // Each side starts in an empty folder, right after as many bytes as it
    // writes went through the page cache and were freed again. A page the
    // kernel hands out is zeroed first; in a virtual machine that gives the
    // memory it frees back to the host, a page the host took back costs a
    // fault on the host as well, several times the page's copy. Memory freed
    // a while ago has gone back, memory freed just now has not: without this
    // the floor after the translation wrote its pages into memory gone back
    // in some turns (and took up to ten times as long) while the synced floor
    // after it reused the floor's own, and either side's time hung on that.
    const auto freshFolder = [&] {
        fs::remove_all(out);
        fs::create_directories(out);
        if (outBytes == 0)
            return;
        BareCopy(zev, out, outBytes, outFiles, xmlBytes, false);
        fs::remove_all(out);
        fs::create_directories(out);
    };
    // A first translation, untimed, tells how many bytes and files to write.
    fs::remove_all(out);
    fs::create_directories(out);
    if (TRX_ZEV2XML_V_2_0(zev.c_str(), (out / "ConfigEdit.xml").c_str(), "LZK1700") == 1)
        measureOutput();
    for (auto _ : state) {
        freshFolder();
        const double c0 = izav::bench::ProcessCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        const unsigned char ok =
            TRX_ZEV2XML_V_2_0(zev.c_str(), (out / "ConfigEdit.xml").c_str(), "LZK1700");
        const auto t1 = std::chrono::steady_clock::now();
        const double translateCpu = izav::bench::ProcessCpuSeconds() - c0;
        if (ok != 1) {
            char* error = TRX_GetLastError();
            state.SkipWithError(error ? error : "the translation failed");
            TRX_FreeString(error);
            break;
        }
        Keep("large", zev, out);
        measureOutput();

        // The bare loop: the same bytes in, as many bytes out in as many files.
        freshFolder();
        const double d0 = izav::bench::ProcessCpuSeconds();
        const auto u0 = std::chrono::steady_clock::now();
        BareCopy(zev, out, outBytes, outFiles, xmlBytes, false);
        const auto u1 = std::chrono::steady_clock::now();
        const double unsyncedCpu = izav::bench::ProcessCpuSeconds() - d0;
        if (!floorWroteItAll()) {
            state.SkipWithError("the floor did not write as many bytes and files");
            break;
        }
        freshFolder();
        const auto b0 = std::chrono::steady_clock::now();
        BareCopy(zev, out, outBytes, outFiles, xmlBytes, true);
        const auto b1 = std::chrono::steady_clock::now();

        const double t = std::chrono::duration<double>(t1 - t0).count();
        const double u = std::chrono::duration<double>(u1 - u0).count();
        const double b = std::chrono::duration<double>(b1 - b0).count();
        translated.push_back(t);
        bare.push_back(u);
        synced.push_back(b);
        translateCpus.push_back(translateCpu);
        ratios.push_back(u > 0 ? t / u : 0);
        cpuRatios.push_back(unsyncedCpu > 0 ? translateCpu / unsyncedCpu : 0);
        syncedRatios.push_back(b > 0 ? t / b : 0);
        state.SetIterationTime(t);
        if (std::getenv("IZAV_BENCH_TURNS"))
            std::fprintf(stderr, "turn: translate %.3f s, floor %.3f s, synced floor %.3f s\n", t,
                         u, b);
    }
    using izav::bench::Median;
    state.counters["input_MB"] = static_cast<double>(fs::file_size(zev)) / 1e6;
    state.counters["output_MB"] = static_cast<double>(outBytes) / 1e6;
    state.counters["output_files"] = static_cast<double>(outFiles);
    state.counters["translate_s"] = Median(translated);
    state.counters["bare_s"] = Median(bare);
    state.counters["ratio"] = Median(ratios);
    state.counters["cpu_ratio"] = Median(cpuRatios);
    state.counters["synced_bare_s"] = Median(synced);
    state.counters["synced_ratio"] = Median(syncedRatios);
    state.counters["translate_cpu_s"] = Median(translateCpus);
    state.counters["peak_rss_MB"] =
        FreshPeakMB("translate", zev, out, outBytes, outFiles, xmlBytes);
    state.counters["floor_peak_rss_MB"] =
        FreshPeakMB("bare", zev, out, outBytes, outFiles, xmlBytes);
    state.counters["peak_ratio_to_floor"] =
        state.counters["floor_peak_rss_MB"] > 0
            ? state.counters["peak_rss_MB"] / state.counters["floor_peak_rss_MB"]
            : 0;
    fs::remove_all(dir);
}
BENCHMARK(BM_TranslateV2AgainstBareCopy)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The same shape with 1.9 times as many modules: a valid file of 28.6 MB,
// under the input limit, that asks for more objects than one load builds.
// It must be translated, or refused with the budget's own message.
void BM_TranslateOverTheObjectBudget(benchmark::State& state) {
    const fs::path dir = izav::test::MakeTempDir("benchzev");
    const fs::path zev = dir / "larger.zev";
    {
        const std::vector<uint8_t> bytes = LargeFile(kModules * 19 / 10);
        std::ofstream(zev, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    const fs::path out = dir / "out";
    bool translated = false;
    for (auto _ : state) {
        fs::remove_all(out);
        fs::create_directories(out);
        translated =
            TRX_ZEV2XML_V_2_0(zev.c_str(), (out / "ConfigEdit.xml").c_str(), "LZK1700") == 1;
        char* error = TRX_GetLastError();
        const std::string text = error ? error : "";
        TRX_FreeString(error);
        Keep("larger", zev, out);
        if (!translated && text.rfind("Error 013:", 0) != 0) {
            state.SkipWithError(("refused without the budget's message: " + text).c_str());
            break;
        }
    }
    state.counters["input_MB"] = static_cast<double>(fs::file_size(zev)) / 1e6;
    state.counters["translated"] = translated ? 1 : 0;
    fs::remove_all(dir);
}
BENCHMARK(BM_TranslateOverTheObjectBudget)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
