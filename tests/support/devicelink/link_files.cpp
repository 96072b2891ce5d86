/*
 * Reads and writes whole files in binary mode, so line ends stay as they are, and makes test data,
 * sorted folder listings and error text for comparisons.
 */
#include "support/devicelink/link_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "devicelink/riv4100.h"

namespace izav::test {

std::string ReadFileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileText(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

std::string PatternBytes(size_t size) {
    std::string s(size, '\0');
    // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte 256
    // is 1.
    for (size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>((i * 131 + i / 251) & 0xff);
    return s;
}

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // The directory iterator gives no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string LinkLastError() {
    char buf[RIV4100_LAST_ERROR_SIZE] = {};
    RIV4100_GetLastError(buf);
    return buf;
}

} // namespace izav::test
