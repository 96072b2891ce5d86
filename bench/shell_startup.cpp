// Time from starting the editor to its main window being on the screen,
// against a bare wx frame started the same way: both are child processes
// under the same X display, each ending as soon as its window is mapped.
// The counter "ratio" is the editor's time over the bare frame's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "bench/fresh_child.h"
#include "platform/registry.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

namespace {

// Runs `program` with `extra` added to the environment; the seconds until
// it ended, or a negative number when it failed.
double TimedRun(const fs::path& program, const std::vector<std::string>& extra) {
    const auto start = std::chrono::steady_clock::now();
    if (!izav::bench::RunFresh(extra, program.string()))
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_TimeToMappedMainWindow(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const fs::path root = izav::test::MakeTempDir("bench-start");
    fs::create_directories(root / "run");
    ::chmod((root / "run").c_str(), 0700);
    const fs::path settings = root / "cfg" / "registry.ini";
    {
        izav::CRegistryStore store(settings);
        store.CreateKey(CRegistry::GetSettingsKey());
    }
    const std::vector<std::string> env = {"DUVORUDIZAV_HOME=" + (root / "home").string(),
                                          "DUVORUDIZAV_REGISTRY=" + settings.string(),
                                          "XDG_RUNTIME_DIR=" + (root / "run").string(),
                                          "DUVORUDIZAV_BATCH=1",
                                          "ODBCINI=" + (root / "odbc.ini").string(),
                                          "DUVORUDIZAV_START_REPORT=" + (root / "report").string()};
    const fs::path editor = fs::path(IZAV_BUILD_DIR) / "bin" / "DuvorudIzav";
    const fs::path bare = fs::path(IZAV_BUILD_DIR) / "bench" / "bench_bare_frame";
    double editorTotal = 0, bareTotal = 0;
    for (auto _ : state) {
        const double e = TimedRun(editor, env);
        const double b = TimedRun(bare, env);
        if (e < 0 || b < 0) {
            state.SkipWithError("a program did not start and end cleanly");
            break;
        }
        editorTotal += e;
        bareTotal += b;
        state.SetIterationTime(e);
    }
    if (bareTotal > 0) {
        const double n = static_cast<double>(state.iterations());
        state.counters["editor_ms"] = 1000 * editorTotal / n;
        state.counters["bare_frame_ms"] = 1000 * bareTotal / n;
        state.counters["ratio"] = editorTotal / bareTotal;
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}
BENCHMARK(BM_TimeToMappedMainWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
