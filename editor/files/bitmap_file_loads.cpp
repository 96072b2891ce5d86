#include "editor/files/bitmap_file_loads.h"

#include <algorithm>

#include "editor/model/bitmap_set.h"
#include "editor/model/trace_log.h"

namespace izav {

int CBitmapFileLoads::Add(CBitmapSet& store, const std::filesystem::path& file) {
    const auto [it, first] = m_indexByFile.try_emplace(file.string(), -1);
    if (!first) {
        CCeBitmap* bitmap = it->second < 0 ? nullptr : store.GetBitmap(it->second);
        if (!bitmap)
            return -1;
        bitmap->IncreaseRef();
        return it->second;
    }
    if (m_decoded >= m_budget) {
        if (!m_budgetTraced) {
            IZAV_TRACE(TRACE_ERROR,
                       "ERROR: the configuration's bitmaps exceed " + std::to_string(m_budget) +
                           " pixels; the rest are left out, starting with " + file.string());
            m_budgetTraced = true;
        }
        return -1;
    }
    const int index = store.AddBitmap(file, false);
    if (index >= 0) {
        const BitmapDimension d = store.GetDimension(index);
        m_decoded += std::uint64_t(std::max(d.width, 0)) * std::uint64_t(std::max(d.height, 0));
    }
    it->second = index;
    return index;
}

} // namespace izav
