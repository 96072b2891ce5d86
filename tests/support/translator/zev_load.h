// Loads ZEV bytes the way a conversion does: from a file, into a CKRFDoc.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class CKRFDoc;

namespace izav::test::zev {

// Writes `bytes` to a temporary file, loads it into `doc` and removes the
// file; the load's result. `error` gets the last error text after it.
bool LoadZevBytes(CKRFDoc& doc, const std::vector<uint8_t>& bytes, std::string* error = nullptr);

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

} // namespace izav::test::zev
