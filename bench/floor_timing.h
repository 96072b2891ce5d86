// Benchmarks that hold an operation against a floor measured in the same
// run: the mean time of both over many runs, the two as counters, and an
// error when the operation costs more than `limit` times the floor.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace izav::bench {

template <class F> double SecondsPerRun(F&& run, int runs) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

template <class Op, class Floor>
void CheckAgainstFloor(benchmark::State& state, Op&& op, Floor&& floor, int runs, double limit,
                       const char* failure) {
    const double f = SecondsPerRun(floor, runs);
    const double o = SecondsPerRun(op, runs);
    state.counters["floor_us"] = f * 1e6;
    state.counters["ratio"] = o / f;
    if (o > limit * f)
        state.SkipWithError(failure);
}

} // namespace izav::bench
