// The temporary records of a VIZ load: one per record element of
// ConfigEdit.xml, holding what the element said and, for modules, pages and
// items, the model object made for it.
//
// A record owns its model object until the assembly places it (the object
// then passes to the document, its device or its page); the raw pointer stays
// for lookups. A record whose object was placed no longer owns it, so no
// object can be placed twice, whatever the references in the file say.
// Objects that nothing placed are deleted with their records.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "editor/files/xml_reading.h"
#include "editor/model/action.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/page_geometry.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_panel.h"
#include "platform/viz_type_codes.h"

namespace izav::viz {

// Sizes the reader relies on.
inline constexpr int kDefaultReleasedBitmap = 464; // built-in 60 by 36 button bitmaps
inline constexpr int kDefaultPressedBitmap = 462;
inline constexpr int kPageWidth = geometry::kPageWidthWithTools;
inline constexpr int kPageWidthNoTools = geometry::kPageWidthWithoutTools;
inline constexpr int kPageHeight = geometry::kPageHeight;

// Element names are compared exactly; most candidates differ in the first
// character, which is checked before the call.
inline bool Is(const char* own, const char* name) {
    return own[0] == name[0] && std::strcmp(own, name) == 0;
}
inline bool Is(const pugi::xml_node& node, const char* name) {
    return Is(node.name(), name);
}

// The child elements of a node, comments and text passed over.
template <class F> void ForEachElement(const pugi::xml_node& node, F&& f) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            f(child);
    }
}

// `dir`/`name`, or else the entry of `dir` whose name matches without regard
// to case (archives made on Windows may say "BITMAPS" or "configedit.xml").
std::filesystem::path FindNoCase(const std::filesystem::path& dir, const std::string& name);

// The regular file that a path from a configuration document names inside
// `folder` (the extracted archive): a leading "." stands for the folder,
// '\' and '/' both separate, names are matched without regard to case when
// the exact one is missing. Empty for an empty path, an absolute path, a
// drive prefix, a ".." part, or when no regular file is there (a link, a
// device or a folder is never taken).
std::filesystem::path ConfinedFile(const std::filesystem::path& folder, std::string_view path);
// The same path as a relative one, its parts separated by '/' and without
// "." parts ("Bitmaps/Bitmap_id1.bmp"), to be found in the archive itself;
// empty when ConfinedFile refuses it.
std::string ConfinedEntryPath(std::string_view path);

// Raises the link counts of the targets `alias` counts on, by the rule the
// model lowers them by: only when it has every target its type needs
// (CActionAlias::IsComplete), so a partial alias leaves no target linked
// for good.
void RaiseAliasLinks(const CActionAlias& alias);

struct BitmapRecord {
    int32_t number = 0;
    std::string data; // the file path as written (".\Bitmaps\Bitmap_id1.bmp")
};

struct ModuleRecord {
    std::unique_ptr<CFolderDevice> owned;
    CFolderDevice* device = nullptr;
    int32_t type = 0;
    int32_t number = 0;
    int32_t firstPage = 0;
    int32_t nameLabel = 0;
    int32_t extData = 0;
    bool watchDevice = false;
    bool hidden = false;
    std::vector<int32_t> keys; // item numbers of the hard-key items
};

struct ExtDataRecord {
    int32_t number = 0;
    int32_t codeSet = 0;
    int32_t device = 0;
    int32_t brand = 0;
    std::string hostName;
    int32_t extender = 0; // 1 when a host name element was read
};

struct PageRecord {
    std::unique_ptr<CFolderPage> owned;
    CFolderPage* page = nullptr;
    int32_t number = 0;
    int32_t next = 0;
    int32_t nameLabel = 0;
    std::vector<int32_t> items;
};

struct ItemRecord {
    std::unique_ptr<CWidgetButton> ownedButton;
    CWidgetButton* button = nullptr;
    std::unique_ptr<CWidgetPanel> ownedPanel;
    CWidgetPanel* panel = nullptr;
    int32_t type = 0;
    int32_t number = 0;
    int32_t label = 0;
    int32_t bitmapNormal = 0;
    int32_t bitmapPressed = 0;
    int32_t actionList = 0;
    int32_t gid = 0;
    int32_t functionId = 0;
    bool hasGid = false;        // a "gid" element was read
    bool hasFunctionId = false; // a "udp_functionid" element was read
    XmlRgb rgb;                 // the numbers carry over between colour elements
};

struct LabelRecord {
    int32_t number = 0;
    std::string chars;
    bool hasExtended = false;      // at least one "extended_char" element
    std::vector<uint8_t> extended; // the character codes 1..255 in order
};

struct ActionListRecord {
    int32_t number = 0;
    std::vector<int32_t> actions;
};

struct ActionRecord {
    int32_t number = 0;
    int32_t type = 0;
    int32_t module = 0;
    int32_t page = 0;
    int32_t button = 0; // button item number or hard-key position
    int32_t duration = 0;
    int32_t durationType = 0;
    int32_t frequency = 0;
    int32_t volume = 0;
    std::vector<uint8_t> code;
};

// Records of one kind by their own number. A later record with the same
// number replaces the earlier one; numbers of 0 and below are never stored
// (the writer numbers from 1 and a reference of 0 means "none").
//
// Writers number each kind from 1 without gaps, so records are kept in a
// table indexed by number while the numbers stay close to the count; a
// number far beyond it (a hand-edited or hostile file) goes to a map and
// allocates nothing in proportion. Pointers from Find stay valid until the
// next Store.
template <class Record> class CRecordTable {
public:
    void Store(Record record) {
        if (record.number <= 0)
            return;
        const auto n = static_cast<size_t>(record.number);
        if (n > m_dense.size() && n <= std::max<size_t>(kDenseSlack, 2 * m_count))
            m_dense.resize(std::max(n, m_dense.size() + m_dense.size() / 2));
        if (n <= m_dense.size()) {
            Record& slot = m_dense[n - 1];
            if (slot.number == 0)
                ++m_count;
            slot = std::move(record);
            if (!m_sparse.empty())
                m_sparse.erase(static_cast<int32_t>(n));
            return;
        }
        m_sparse.insert_or_assign(static_cast<int32_t>(n), std::move(record));
    }
    Record* Find(int32_t number) {
        if (number <= 0)
            return nullptr;
        const auto n = static_cast<size_t>(number);
        if (n <= m_dense.size() && m_dense[n - 1].number != 0)
            return &m_dense[n - 1];
        if (m_sparse.empty())
            return nullptr;
        auto it = m_sparse.find(number);
        return it == m_sparse.end() ? nullptr : &it->second;
    }
    template <class F> void ForEach(F&& f) {
        for (Record& record : m_dense) {
            if (record.number != 0)
                f(record);
        }
        for (auto& [number, record] : m_sparse) {
            if (Find(number) == &record)
                f(record);
        }
    }
    void Clear() {
        m_dense = std::vector<Record>();
        m_sparse.clear();
        m_count = 0;
    }

private:
    static constexpr size_t kDenseSlack = 4096;
    std::vector<Record> m_dense; // record n at n-1; number 0 marks a free slot
    std::unordered_map<int32_t, Record> m_sparse;
    size_t m_count = 0; // records in m_dense
};

} // namespace izav::viz
