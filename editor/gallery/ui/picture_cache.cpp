/*
 * Serves decoded and resized bitmaps by path, from a recency list paired with a map. Both public
 * lookups go through Find, which compares the file's stamp, decodes on a miss or a change and
 * moves the path to the front of the list. Account keeps the running byte total in step with an
 * entry's bitmaps, and Trim then drops entries from the back. List, map and total must change
 * together, since Trim looks up the last path in the map without checking the result.
 */
#include "editor/gallery/ui/picture_cache.h"

#include <system_error>

#include <wx/image.h>
#include <wx/log.h>

namespace izav::gallery::ui {

// A file whose time or size cannot be read gets the default stamp. Asked for again, it matches its
// kept entry and is not decoded until it can be read.
CPictureCache::Stamp CPictureCache::StampOf(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::u8path(path);
    Stamp stamp;
    stamp.time = std::filesystem::last_write_time(file, ec);
    if (ec)
        return {};
    stamp.size = std::filesystem::file_size(file, ec);
    return ec ? Stamp{} : stamp;
}

std::size_t CPictureCache::BytesOf(const wxBitmap& bitmap) {
    return bitmap.IsOk() ? std::size_t(4) * static_cast<std::size_t>(bitmap.GetWidth()) *
                               static_cast<std::size_t>(bitmap.GetHeight())
                         : 0;
}

// Swaps the entry's old share of the total for its new one: a 100 x 50 picture with a 50 x 25 copy
// counts 20000 + 5000 = 25000 bytes.
void CPictureCache::Account(Entry& entry) {
    m_bytes -= entry.bytes;
    entry.bytes = BytesOf(entry.picture) + BytesOf(entry.scaled);
    m_bytes += entry.bytes;
}

CPictureCache::Entry& CPictureCache::Find(const std::string& path) {
    const Stamp stamp = StampOf(path);
    auto found = m_entries.find(path);
    if (found != m_entries.end()) {
        Entry& entry = found->second;
        m_order.splice(m_order.begin(), m_order, entry.order);
        if (entry.stamp == stamp)
            return entry;
        // The shrunk copy came from the old pixels, and a failed decode must not leave the old
        // picture showing.
        entry.picture = wxBitmap();
        entry.scaled = wxBitmap();
        Account(entry);
    } else {
        m_order.push_front(path);
        found = m_entries.emplace(path, Entry{}).first;
        found->second.order = m_order.begin();
    }
    Entry& entry = found->second;
    entry.stamp = stamp;
    {
        wxLogNull quiet; // a damaged file is drawn empty, not announced
        if (m_decode) {
            entry.picture = m_decode(path);
        } else {
            wxImage image;
            if (image.LoadFile(wxString::FromUTF8(path)))
                entry.picture = wxBitmap(image);
        }
    }
    ++m_decodes;
    Account(entry);
    // The entry is at the front by now, so the reference returned below survives the trim.
    Trim();
    return entry;
}

void CPictureCache::Trim() {
    while (m_bytes > m_bound && m_order.size() > 1) {
        const auto last = m_entries.find(m_order.back());
        m_bytes -= last->second.bytes;
        m_entries.erase(last);
        m_order.pop_back();
    }
}

wxBitmap CPictureCache::Picture(const std::string& path) {
    return Find(path).picture;
}

wxBitmap CPictureCache::Scaled(const std::string& path, const wxSize& size) {
    Entry& entry = Find(path);
    if (!entry.picture.IsOk() || size.x <= 0 || size.y <= 0)
        return {};
    if (entry.picture.GetSize() == size)
        return entry.picture;
    if (!entry.scaled.IsOk() || entry.scaled.GetSize() != size) {
        entry.scaled = wxBitmap(
            entry.picture.ConvertToImage().Scale(size.x, size.y, wxIMAGE_QUALITY_BILINEAR));
        Account(entry);
        const wxBitmap scaled = entry.scaled; // Trim may give this entry's neighbours up
        Trim();
        return scaled;
    }
    return entry.scaled;
}

void CPictureCache::Clear() {
    m_entries.clear();
    m_order.clear();
    m_bytes = 0;
}

} // namespace izav::gallery::ui
