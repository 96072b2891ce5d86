// Benchmarks that hold an operation against a floor measured in the same
// run: the mean time of both over many runs, the two as counters, and an
// error when the operation costs more than `limit` times the floor.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace izav::bench {

template <class F> double SecondsPerRun(F&& run, int runs) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

// The same for an operation that leaves something to undo before the next
// run (a document to close): `after` runs between the runs, untimed.
template <class F, class After> double SecondsPerRun(F&& run, After&& after, int runs) {
    std::chrono::steady_clock::duration spent{};
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        spent += std::chrono::steady_clock::now() - start;
        after();
    }
    return std::chrono::duration<double>(spent).count() / runs;
}

// The same where each run of the operation and of the floor leaves
// something that `opAfter` and `floorAfter` undo, untimed, before the next.
// The two take turns, so that a machine that is busier for a while weighs
// on both alike.
template <class Op, class OpAfter, class Floor, class FloorAfter>
void CheckAgainstFloor(benchmark::State& state, Op&& op, OpAfter&& opAfter, Floor&& floor,
                       FloorAfter&& floorAfter, int runs, double limit, const char* failure) {
    double f = 0.0, o = 0.0;
    for (int i = 0; i < runs; ++i) {
        f += SecondsPerRun(floor, floorAfter, 1);
        o += SecondsPerRun(op, opAfter, 1);
    }
    f /= runs;
    o /= runs;
    state.counters["floor_us"] = f * 1e6;
    state.counters["ratio"] = o / f;
    if (o > limit * f) {
        // The table shows no counters of a failed run: the message says the ratio.
        static std::string message;
        message = std::string(failure) + " (ratio " + std::to_string(o / f) + ", " +
                  std::to_string(o * 1e3) + " ms against " + std::to_string(f * 1e3) + " ms)";
        state.SkipWithError(message.c_str());
    }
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
