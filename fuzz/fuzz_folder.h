// The one place a fuzz target may write: a private temporary folder, made
// at the first call and removed when the process ends. Before anything runs,
// the application folder, the settings file, the ODBC sources and the
// temporary folder of the process all point into it, so that no input can
// touch the user's files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace izav::fuzz {

const std::filesystem::path& PrivateFolder();

// Writes the bytes to `file` (replacing it).
void WriteBytes(const std::filesystem::path& file, const uint8_t* data, size_t size);

// Copies `from` over `to`. libFuzzer's timer interrupts system calls; the
// copy is tried again when it was cut short so.
void CopyFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Ends the run with a report when a property of the code under test fails.
[[noreturn]] void Fail(std::string_view what);

} // namespace izav::fuzz
