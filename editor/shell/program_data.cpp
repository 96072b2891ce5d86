/*
 * Locates the read-only data through an environment variable or, when that is unset or empty, from
 * the running executable.
 */
#include "editor/shell/program_data.h"

#include <cstdlib>
#include <system_error>

#include <unistd.h>

namespace izav {

std::filesystem::path ProgramDataFolder() {
    if (const char* share = std::getenv("DUVORUDIZAV_SHARE"); share && *share)
        return share;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty())
        return {};
    // Drops the program's name and its folder: /opt/x/bin/editor gives /opt/x/share/DuvorudIzav.
    return exe.parent_path().parent_path() / "share" / "DuvorudIzav";
}

} // namespace izav
