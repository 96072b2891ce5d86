// What a benchmark reports of the memory it took: the process's peak
// resident set, and the peak of one stretch of work above what was resident
// when it began (Linux keeps the peak per process and lets it be restarted).
//
// Memory that earlier runs freed stays with the allocator and would be
// reused unseen, so a stretch is measured from a fresh baseline: the free
// memory is handed back to the system first, and what the work takes shows
// as growth again, as in a process that never ran it before.
#pragma once

#include <malloc.h>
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

// Hands the allocator's free memory back to the system and starts the peak
// afresh; the resident set left, in MiB, is the baseline of what follows.
inline double FreshBaselineMiB() {
    ::malloc_trim(0);
    ResetPeakRss();
    return StatusMiB("VmRSS:");
}

// The peak of `work` above a fresh baseline, in MiB.
template <class F> double PeakAbove(F&& work) {
    const double before = FreshBaselineMiB();
    work();
    return StatusMiB("VmHWM:") - before;
}

} // namespace izav::bench
