// The bitmap files one configuration load adds to the document's store.
//
// A file may be named by any number of records; it is decoded once and every
// later naming shares the stored bitmap. A load also decodes no more than a
// budget of pixels in all, so a small archive of well-compressed huge
// pictures cannot make the editor hold gigabytes of decoded images.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

class CBitmapSet;

namespace izav {

class CArchiveReader;

// About what the archive's own size cap lets plain 24-bit BMP files hold, so
// only compressed pictures can reach it; far beyond any real configuration.
inline constexpr std::uint64_t kMaxLoadPixels = 256ull * 1024 * 1024;

// Where the files a configuration document names are: its archive read in
// place, or the folder the archive was extracted into.
struct ConfigurationFiles {
    ConfigurationFiles() = default;
    // A folder (readers are handed the one their files were written into).
    ConfigurationFiles(std::filesystem::path folder) : folder(std::move(folder)) {} // NOLINT
    explicit ConfigurationFiles(CArchiveReader& archive) : archive(&archive) {}

    std::filesystem::path folder;
    CArchiveReader* archive = nullptr;
};

class CBitmapFileLoads {
public:
    explicit CBitmapFileLoads(std::uint64_t pixelBudget = kMaxLoadPixels) : m_budget(pixelBudget) {}

    // The store index of `file` with one more reference taken on it, as
    // CBitmapSet::AddBitmap gives it. The first naming of a file decodes it
    // (a file that cannot be read is not tried again); once the load has
    // decoded its budget, files not yet decoded give -1.
    int Add(CBitmapSet& store, const std::filesystem::path& file);

    // The same for the file a document names by `documentPath`
    // (".\Bitmaps\Bitmap_id1.bmp"), looked for among `files` and nowhere else
    // (see viz::ConfinedFile); -1 when it is not there. An archive's entry
    // is read when it is decoded; a damaged one raises CArchiveException.
    int Add(CBitmapSet& store, const ConfigurationFiles& files, std::string_view documentPath);

    // Pixels decoded so far: each file's width times height, once.
    std::uint64_t GetDecodedPixels() const { return m_decoded; }

private:
    // Add of the file known as `key`, which `decode` adds to the store.
    int Add(CBitmapSet& store, const std::string& key, const std::function<int()>& decode);

    std::unordered_map<std::string, int> m_indexByFile; // -1: the file could not be loaded
    std::uint64_t m_budget;
    std::uint64_t m_decoded = 0;
    bool m_budgetTraced = false;
};

} // namespace izav
