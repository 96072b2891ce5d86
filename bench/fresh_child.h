// Measurements in processes of their own, so that no measurement pays or
// profits for what another left behind (its pages, caches and freed memory,
// threads still winding down): a child forked for a measurement (before wx
// starts in this process), or a program started afresh.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/floor_timing.h"

extern char** environ;

namespace izav::bench {

// `measure()` run in a forked child, its result sent back through a pipe; a
// value-initialised result when the child could not run or answer.
template <class Measure> auto InFreshChild(Measure measure) -> decltype(measure()) {
    using Result = decltype(measure());
    static_assert(std::is_trivially_copyable_v<Result>);
    Result result{};
    int fds[2];
    if (pipe(fds) != 0)
        return result;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const Result measured = measure();
        const ssize_t written = write(fds[1], &measured, sizeof measured);
        _exit(written == static_cast<ssize_t>(sizeof measured) ? 0 : 1);
    }
    close(fds[1]);
    if (child > 0) {
        size_t got = 0;
        auto* bytes = reinterpret_cast<char*>(&result);
        while (got < sizeof result) {
            const ssize_t n = read(fds[0], bytes + got, sizeof result - got);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (got != sizeof result)
            result = Result{};
    }
    close(fds[0]);
    return result;
}

// Runs `program` (this program's own image by default) as a fresh process
// with `extra` ("NAME=value") added to the environment and waits until it
// ends; true when it exited with 0.
inline bool RunFresh(const std::vector<std::string>& extra,
                     const std::string& program = "/proc/self/exe") {
    std::vector<std::string> strings;
    for (char** e = environ; *e; ++e)
        strings.emplace_back(*e);
    strings.insert(strings.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (auto& s : strings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};
    std::fflush(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A side's own time in a fresh process: the wall and processor seconds of
// its work alone (not the process's start or end), and whether it did it.
struct AloneTimes {
    double wall = 0.0, cpu = 0.0;
    bool ok = false;
};

// In a process started by TimeAlone: runs `work` (true when it did what it
// should), timed, and writes the times where the environment says; the
// process's exit code.
template <class Work> int TimeHere(Work&& work) {
    const char* times = std::getenv("IZAV_BENCH_TIMES");
    if (!times)
        return 2;
    bool ok = false;
    double wall = 0.0, cpu = 0.0;
    TimeOneRun([&] { ok = work(); }, [] {}, wall, cpu);
    std::ofstream(times) << wall << ' ' << cpu << ' ' << ok << '\n';
    return ok ? 0 : 1;
}

// Starts this program afresh with `extra` in its environment (which names
// the side it is to run through TimeHere) and reads back its times, through
// the file `times`.
inline AloneTimes TimeAlone(std::vector<std::string> extra, const std::filesystem::path& times) {
    std::filesystem::remove(times);
    extra.push_back("IZAV_BENCH_TIMES=" + times.string());
    AloneTimes t;
    if (RunFresh(extra))
        std::ifstream(times) >> t.wall >> t.cpu >> t.ok;
    return t;
}

// What the benchmark library's own main does, for a program whose main
// first runs a side that its environment names (TimeHere) when started so.
inline int RunBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace izav::bench
