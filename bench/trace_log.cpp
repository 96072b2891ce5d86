/*
 * Measures what a trace call costs when its level filters it out and when it is written. The
 * suppressed case runs on the log that GetTraceLog() returns, and the empty loop of equally many
 * turns gives the loop cost to set it against. The written case shares one log of its own among
 * four threads.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <thread>

#include "editor/model/trace_log.h"

// A suppressed trace call should cost about one comparison.
static void BM_SuppressedTrace(benchmark::State& state) {
    GetTraceLog().Open("/dev/null", TRACE_ERROR);
    for (auto _ : state) {
        for (int i = 0; i < 10'000'000; ++i)
            IZAV_TRACE(TRACE_FUNCTION, std::string("CFolder::AddFolder"));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SuppressedTrace)->Unit(benchmark::kMillisecond);

static void BM_EmptyLoop(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < 10'000'000; ++i)
            benchmark::DoNotOptimize(i);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EmptyLoop)->Unit(benchmark::kMillisecond);

// One million written lines from four threads; reports lines per second.
static void BM_WrittenLinesFourThreads(benchmark::State& state) {
    const auto file = std::filesystem::temp_directory_path() / "izav-bench-trace.log";
    CTraceLog log;
    log.Open(file, TRACE_FUNCTION);
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&log] {
                for (int i = 0; i < 250'000; ++i)
                    log.Write("CFolder::AddFolder", TRACE_FUNCTION);
            });
        for (auto& th : threads)
            th.join();
    }
    state.counters["lines/s"] =
        benchmark::Counter(1'000'000.0 * state.iterations(), benchmark::Counter::kIsRate);
    log.Close();
    std::filesystem::remove(file);
}
// The lines are written by threads that the loop starts and joins, so the rate is taken over wall
// time; the main thread's processor time would leave their work out.
BENCHMARK(BM_WrittenLinesFourThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
