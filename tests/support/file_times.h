// Changing a file as the programs that keep its times do (cp -p, rsync -t,
// unzip): what only its status-change time tells.
#pragma once

#include <filesystem>
#include <string>

namespace izav::test {

// Waits (a clock tick at most, a second at worst) until the clock the file
// system stamps with has passed the status-change time of `file`, so that
// a change made next shows in it.
void PassStatusChangeTimeOf(const std::filesystem::path& file);

// Writes `bytes` into `file` in place and puts its old access and
// modification times back. False when the file cannot be read or written.
bool RewriteKeepingTheTime(const std::filesystem::path& file, const std::string& bytes);

} // namespace izav::test
