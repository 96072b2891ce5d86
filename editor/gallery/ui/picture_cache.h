// The pictures of the gallery's bitmap list: a file is decoded when a row
// first shows it and kept for the next time (a category clicked again, a
// scroll back), with its copy shrunk to the row's place. What is kept is
// bounded by its decoded pixels, counted at 4 bytes a pixel for the picture
// and its shrunk copy: past the bound the picture shown longest ago goes
// first; the picture just asked for always stays, so one larger than the
// bound is kept alone. A file that changed since it was decoded (a bitmap's
// name comes back after a delete, an import replaces a file) is decoded again.
// A file is decoded as a wx image, or by the decoder the owner gives (the
// button list draws its faces as the model's pictures).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

#include <wx/bitmap.h>

namespace izav::gallery::ui {

class CPictureCache {
public:
    // 32 MiB: some 300 rows of 128 x 128 pictures, 3,000 of 48 x 48 ones.
    static constexpr std::size_t kDefaultBound = std::size_t(32) << 20;

    // A file's picture; an invalid bitmap when it does not decode.
    using Decode = std::function<wxBitmap(const std::string& path)>;

    explicit CPictureCache(std::size_t bound = kDefaultBound, Decode decode = {})
        : m_bound(bound), m_decode(std::move(decode)) {}
    CPictureCache(const CPictureCache&) = delete; // holds the one copy of each picture
    CPictureCache& operator=(const CPictureCache&) = delete;

    // The picture of a file as decoded; an invalid bitmap when it does not load.
    wxBitmap Picture(const std::string& path);
    // The picture at `size`: itself at its own size, else shrunk (or grown)
    // smoothly, made once and kept for that size.
    wxBitmap Scaled(const std::string& path, const wxSize& size);

    std::size_t Bound() const { return m_bound; }
    // The bytes kept now, counted as above.
    std::size_t Bytes() const { return m_bytes; }
    // The files kept now (one that did not decode counts too, with no bytes).
    std::size_t Count() const { return m_entries.size(); }
    // The files decoded so far (asking again for a kept one decodes none).
    int Decodes() const { return m_decodes; }
    void Clear();

private:
    // What tells a file's content changed without reading it.
    struct Stamp {
        std::filesystem::file_time_type time{};
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        Stamp stamp;
        wxBitmap picture;
        wxBitmap scaled;
        std::size_t bytes = 0;
        std::list<std::string>::iterator order;
    };
    static Stamp StampOf(const std::string& path);
    static std::size_t BytesOf(const wxBitmap& bitmap);
    // The entry of a file, decoded when missing or changed, now the most recent.
    Entry& Find(const std::string& path);
    void Account(Entry& entry);
    // Gives up the least recent pictures past the bound, never the most recent.
    void Trim();

    std::size_t m_bound;
    Decode m_decode;
    std::size_t m_bytes = 0;
    int m_decodes = 0;
    std::list<std::string> m_order; // most recently asked first
    std::unordered_map<std::string, Entry> m_entries;
};

} // namespace izav::gallery::ui
