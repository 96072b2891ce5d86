/*
 * Adds the pictures a configuration names to the bitmap store, decoding a file once and counting
 * decoded pixels against a budget. The public overloads turn a folder file or an archive entry
 * into a key and a decoding callback; the private one shares the index stored under the key or
 * runs the callback. The map and the pixel count last as long as the object, so one object serves
 * one load.
 */
#include "editor/files/bitmap_file_loads.h"

#include <algorithm>
#include <vector>

#include "editor/files/compression.h"
#include "editor/files/viz_reader_records.h"
#include "editor/model/bitmap_set.h"
#include "editor/model/trace_log.h"

namespace izav {

int CBitmapFileLoads::Add(CBitmapSet& store, const std::filesystem::path& file) {
    return Add(store, file.string(), [&] { return store.AddBitmap(file, false); });
}

int CBitmapFileLoads::Add(CBitmapSet& store, const ConfigurationFiles& files,
                          std::string_view documentPath) {
    if (!files.archive) {
        const std::filesystem::path file = viz::ConfinedFile(files.folder, documentPath);
        return file.empty() ? -1 : Add(store, file);
    }
    CArchiveReader& archive = *files.archive;
    const std::string relative = viz::ConfinedEntryPath(documentPath);
    const int entry = relative.empty() ? -1 : archive.Find(relative);
    if (entry < 0)
        return -1;
    // The entry's own path is the key, so spellings that Find resolves to one entry share one
    // bitmap.
    const std::string& name = archive.PathOf(entry);
    return Add(store, name, [&] {
        return store.AddBitmap(name, [&](std::vector<std::uint8_t>& bytes) {
            // As large a file as could be read from a folder, and no larger.
            if (archive.SizeOf(entry) > kMaxImageFileBytes)
                return ImageStatus::Fail("file too large");
            bytes = archive.ReadEntry(entry);
            return ImageStatus::Ok();
        });
    });
}

int CBitmapFileLoads::Add(CBitmapSet& store, const std::string& key,
                          const std::function<int()>& decode) {
    // The -1 goes in before decoding, so a failure, an exception or a spent budget leaves the file
    // marked as not to be tried again.
    const auto [it, first] = m_indexByFile.try_emplace(key, -1);
    if (!first) {
        CCeBitmap* bitmap = it->second < 0 ? nullptr : store.GetBitmap(it->second);
        if (!bitmap)
            return -1;
        bitmap->IncreaseRef();
        return it->second;
    }
    // Tested before decoding, so the last picture decoded may overshoot the budget.
    if (m_decoded >= m_budget) {
        if (!m_budgetTraced) {
            IZAV_TRACE(TRACE_ERROR, "ERROR: the configuration's bitmaps exceed " +
                                        std::to_string(m_budget) +
                                        " pixels; the rest are left out, starting with " + key);
            m_budgetTraced = true;
        }
        return -1;
    }
    const int index = decode();
    if (index >= 0) {
        const BitmapDimension d = store.GetDimension(index);
        m_decoded += std::uint64_t(std::max(d.width, 0)) * std::uint64_t(std::max(d.height, 0));
    }
    it->second = index;
    return index;
}

} // namespace izav
