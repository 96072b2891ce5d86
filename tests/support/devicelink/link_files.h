// Small file helpers of the device link tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace izav::test {

std::string ReadFileText(const std::filesystem::path& p);
void WriteFileText(const std::filesystem::path& p, const std::string& text);
// Deterministic bytes of every value, `size` long.
std::string PatternBytes(size_t size);
// The names of the entries of a folder, sorted.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);
// The library's last error text.
std::string LinkLastError();

} // namespace izav::test
