// Writing whole files safely: every byte or a clear failure, and a target
// that is either the old file or the complete new one.
#pragma once

#include <cstddef>
#include <filesystem>
#include <sys/types.h>

namespace izav {

// Writes all `size` bytes to `fd`, retrying when a signal interrupts the
// write. On failure returns false with errno set (ENOSPC when the file
// accepted nothing).
bool WriteAll(int fd, const void* data, std::size_t size);

// Writes `bytes` to a temporary file "<file>.XXXXXX" beside `file`, gives it
// `mode`, optionally syncs it to the disk and renames it over `file`. On
// failure the temporary file is removed, `file` is untouched and errno holds
// the cause.
bool ReplaceFileAtomically(const std::filesystem::path& file, const void* bytes, std::size_t size,
                           mode_t mode, bool sync);

} // namespace izav
