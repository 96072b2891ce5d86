// The bitmap files one configuration load adds to the document's store.
//
// A file may be named by any number of records; it is decoded once and every
// later naming shares the stored bitmap. A load also decodes no more than a
// budget of pixels in all, so a small archive of well-compressed huge
// pictures cannot make the editor hold gigabytes of decoded images.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>

class CBitmapSet;

namespace izav {

// About what the archive's own size cap lets plain 24-bit BMP files hold, so
// only compressed pictures can reach it; far beyond any real configuration.
inline constexpr std::uint64_t kMaxLoadPixels = 256ull * 1024 * 1024;

class CBitmapFileLoads {
public:
    explicit CBitmapFileLoads(std::uint64_t pixelBudget = kMaxLoadPixels) : m_budget(pixelBudget) {}

    // The store index of `file` with one more reference taken on it, as
    // CBitmapSet::AddBitmap gives it. The first naming of a file decodes it
    // (a file that cannot be read is not tried again); once the load has
    // decoded its budget, files not yet decoded give -1.
    int Add(CBitmapSet& store, const std::filesystem::path& file);

    // Pixels decoded so far: each file's width times height, once.
    std::uint64_t GetDecodedPixels() const { return m_decoded; }

private:
    std::unordered_map<std::string, int> m_indexByFile; // -1: the file could not be loaded
    std::uint64_t m_budget;
    std::uint64_t m_decoded = 0;
    bool m_budgetTraced = false;
};

} // namespace izav
