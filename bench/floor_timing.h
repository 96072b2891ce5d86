// Benchmarks that hold an operation against a floor measured in the same
// run, the two taking turns: the mean time of both over many runs, the two
// as counters, and an error when the operation costs more than `limit` times
// the floor.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace izav::bench {

// The process's processor time so far (every thread, user and kernel): the
// wall time of work spread over threads says what the user waits for on an
// idle machine, this what it costs on a busy one.
inline double ProcessCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The middle of the samples (the upper one of an even count); 0 for none.
inline double Median(std::vector<double> v) {
    if (v.empty())
        return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// One run of `run` then `after`: adds the run's wall and processor time
// (not the untimed `after`'s) to `wall` and `cpu`.
template <class F, class After> void TimeOneRun(F&& run, After&& after, double& wall, double& cpu) {
    const double cpu0 = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    run();
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += ProcessCpuSeconds() - cpu0;
    after();
}

// The counters of an operation that took `op` seconds (`opCpu` of processor
// time) against a floor of `floor` (`floorCpu`): the floor's time, the wall
// and processor ratios, and an error when the operation costs more than
// `limit` times the floor.
inline void ReportAgainstFloor(benchmark::State& state, double op, double opCpu, double floor,
                               double floorCpu, double limit, const char* failure) {
    const double cpuRatio = floorCpu > 0.0 ? opCpu / floorCpu : 0.0;
    state.counters["floor_us"] = floor * 1e6;
    state.counters["ratio"] = op / floor;
    state.counters["cpu_ratio"] = cpuRatio;
    if (op > limit * floor) {
        // The table shows no counters of a failed run: the message says the ratio.
        static std::string message;
        message = std::string(failure) + " (ratio " + std::to_string(op / floor) + ", " +
                  std::to_string(op * 1e3) + " ms against " + std::to_string(floor * 1e3) +
                  " ms; processor time ratio " + std::to_string(cpuRatio) + ")";
        state.SkipWithError(message.c_str());
    }
}

// The same where each run of the operation and of the floor leaves
// something that `opAfter` and `floorAfter` undo, untimed, before the next.
// The two take turns, so that a machine that is busier for a while weighs
// on both alike. Beside the wall-time ratio the ratio of their processor
// times (every thread's) is reported as cpu_ratio.
template <class Op, class OpAfter, class Floor, class FloorAfter>
void CheckAgainstFloor(benchmark::State& state, Op&& op, OpAfter&& opAfter, Floor&& floor,
                       FloorAfter&& floorAfter, int runs, double limit, const char* failure) {
    double f = 0.0, o = 0.0, fCpu = 0.0, oCpu = 0.0;
    for (int i = 0; i < runs; ++i) {
        TimeOneRun(floor, floorAfter, f, fCpu);
        TimeOneRun(op, opAfter, o, oCpu);
    }
    ReportAgainstFloor(state, o / runs, oCpu, f / runs, fCpu, limit, failure);
}

// The same for an operation and a floor that leave nothing to undo.
template <class Op, class Floor>
void CheckAgainstFloor(benchmark::State& state, Op&& op, Floor&& floor, int runs, double limit,
                       const char* failure) {
    CheckAgainstFloor(
        state, op, [] {}, floor, [] {}, runs, limit, failure);
}

} // namespace izav::bench
