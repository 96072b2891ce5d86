// What a measurement returns, measured in a fresh child process forked for
// it (before wx starts in this process), so that no measurement pays for
// what another left behind: its pages, caches and freed memory.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <type_traits>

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

} // namespace izav::bench
