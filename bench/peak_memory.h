// What a benchmark reports of the memory it took: the process's peak
// resident set, and the peak of one stretch of work above what was resident
// when it began (Linux keeps the peak per process and lets it be restarted).
#pragma once

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace izav::bench {

// The process's peak resident set since it started, in MiB.
inline double PeakRssMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A field of /proc/self/status ("VmRSS:", "VmHWM:") in MiB; 0 when unknown.
inline double StatusMiB(const char* key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key, 0) == 0)
            return std::strtod(line.c_str() + std::strlen(key), nullptr) / 1024.0;
    }
    return 0.0;
}

// Starts the peak (VmHWM) afresh from the present resident set.
inline void ResetPeakRss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The peak of `work` above the resident set it started from, in MiB.
template <class F> double PeakAbove(F&& work) {
    const double before = StatusMiB("VmRSS:");
    ResetPeakRss();
    work();
    return StatusMiB("VmHWM:") - before;
}

} // namespace izav::bench
