/*
 * Rewrites a file in place and restores the times read beforehand. The wait has to come before the
 * write: a change stamped in the same clock tick would leave the status-change time as it was.
 */
#include "support/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <fstream>

namespace izav::test {

void PassStatusChangeTimeOf(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return;
    // The limit runs on the steady clock, so setting the wall clock back cannot make the wait
    // endless.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (timespec now{}; std::chrono::steady_clock::now() < giveUp;) {
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        // Nanoseconds decide only within the same second: after a stamp of 5 s 900 ns, both 5 s
        // 901 ns and 6 s 0 ns end the wait.
        if (now.tv_sec > st.st_ctim.tv_sec ||
            (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec > st.st_ctim.tv_nsec))
            return;
    }
}

bool RewriteKeepingTheTime(const std::filesystem::path& file, const std::string& bytes) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return false;
    PassStatusChangeTimeOf(file);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out.flush())
            return false;
    }
    const timespec times[2] = {st.st_atim, st.st_mtim};
    return ::utimensat(AT_FDCWD, file.c_str(), times, 0) == 0;
}

} // namespace izav::test
