// What the gallery's bitmap page does, without its windows: the categories
// of the bitmap group, the pictures of one category or of all (" All"), new
// and renamed categories, deletes, imports and drags between categories.
// Questions go through the notifier; every operation answers false (or
// nothing) without an open gallery connection.
#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class COdbcConnection;

namespace izav::gallery {

// The bitmap group's number in GRP_CAT.
inline constexpr int kBitmapGroup = 0;
inline constexpr int kButtonGroup = 1;

struct CategoryItem {
    int id = -1;
    std::string name;
};

// A category name the user typed into the tree: only letters, digits, space
// and backspace are kept.
std::string FilterCategoryLabel(const std::string& text);
// A text that begins with a space never names a category (" All").
inline bool IsAllItem(const std::string& text) {
    return !text.empty() && text[0] == ' ';
}

// What a drag over a category item may become.
enum class DropEffect { None, Copy, Move };
// The clipboard's content types a gallery drag carries.
enum class DragContent { Other, Button, GalleryBitmap, GalleryButton };
// The decision of the category tree's drop target.
struct DropQuery {
    bool bitmapPage = true;
    DragContent content = DragContent::Other;
    bool ctrl = false;
    bool inSourceRect = false; // the cursor lies over the list the drag started from
    bool overItem = false;     // there is an item under the cursor
    std::string itemText;      // its text
    bool fromGallery = false;  // a button of the gallery's list (a gallery id, no source view)
};
DropEffect DecideDrop(const DropQuery& q);

// The change stamp of the gallery behind `connection`
// (COdbcConnection::GetChangeStamp); none when it cannot tell.
std::optional<std::pair<long long, unsigned long long>> GalleryStamp(COdbcConnection* connection);

// What a page read for the categories it showed, kept while the gallery
// stays as it was: a click on a category of thousands of entries reads it
// only once. Any statement of this program that may write, or a commit of
// another connection, drops them all; so does a connection that cannot tell
// (GalleryStamp), which reads at every click. At most `maxRows` rows are
// kept, of the categories asked for last. What was handed out stays valid
// for whoever holds it.
template <class Row> class CKeptCategoryRows {
public:
    using Rows = std::shared_ptr<const std::vector<Row>>;

    explicit CKeptCategoryRows(std::size_t maxRows) : m_maxRows(maxRows) {}

    // The rows of `category` (empty: of every category), read with
    // `read(connection, category)` when not kept.
    template <class Read>
    Rows Get(COdbcConnection* connection, std::optional<int> category, Read&& read) {
        const auto stamp = GalleryStamp(connection);
        if (connection != m_connection || !stamp || stamp != m_stamp) {
            m_kept.clear();
            m_count = 0;
        }
        m_connection = connection;
        m_stamp = stamp;
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
            if (it->category != category)
                continue;
            std::rotate(it, it + 1, m_kept.end()); // now the most recent
            return m_kept.back().rows;
        }
        Rows rows = std::make_shared<const std::vector<Row>>(read(connection, category));
        ++m_reads;
        while (!m_kept.empty() && m_count + rows->size() > m_maxRows) {
            m_count -= m_kept.front().rows->size();
            m_kept.erase(m_kept.begin());
        }
        m_count += rows->size();
        m_kept.push_back({category, rows});
        return rows;
    }
    // The times rows were read from the database.
    int Reads() const { return m_reads; }

private:
    struct Kept {
        std::optional<int> category;
        Rows rows;
    };
    std::size_t m_maxRows;
    COdbcConnection* m_connection = nullptr;
    std::optional<std::pair<long long, unsigned long long>> m_stamp;
    std::vector<Kept> m_kept; // the most recently asked last
    std::size_t m_count = 0;
    int m_reads = 0;
};

// The file names of the categories a page showed (see
// CBitmapPageLogic::Bitmaps), kept as above, at most kMaxNames of them.
class CKeptBitmapNames {
public:
    static constexpr std::size_t kMaxNames = 100000;

    // The names of `category`, or of every bitmap category when it is empty.
    // The list is the one kept: the next call may drop or move it, so a
    // caller that keeps the names copies them.
    const std::vector<std::string>& Bitmaps(COdbcConnection* connection,
                                            std::optional<int> category);
    // The times the names were read from the database.
    int Reads() const { return m_kept.Reads(); }

private:
    CKeptCategoryRows<std::string> m_kept{kMaxNames};
    CKeptCategoryRows<std::string>::Rows m_shown; // the names last handed out
};

class CBitmapPageLogic {
public:
    // `group` is the GRP_CAT group the categories belong to (the button page
    // shares the category work with group 1).
    CBitmapPageLogic(COdbcConnection* connection, std::filesystem::path bitmapFolder,
                     int group = kBitmapGroup);

    COdbcConnection* Connection() const { return m_c; }
    const std::filesystem::path& BitmapFolder() const { return m_folder; }

    // The categories of the bitmap group.
    std::vector<CategoryItem> Categories() const;
    // The file names of one category's pictures, or of every bitmap category
    // (a picture filed twice comes twice) when `category` is empty.
    std::vector<std::string> Bitmaps(std::optional<int> category) const;

    // A new category. A name beginning with a space (or empty) is refused;
    // an existing name (without case) answers that category.
    struct NewCategoryResult {
        enum Kind { Refused, Existing, Added, Failed } kind = Refused;
        int id = -1;
    };
    NewCategoryResult NewCategory(const std::string& name);
    bool RenameCategory(int category, const std::string& name);

    // Asks "Are you sure to delete this category"; deletes the category with
    // the pictures filed only in it. A picture also filed in another
    // category is only unlinked.
    bool DeleteCategory(int category);
    // Asks "Are you sure to delete this bitmap", then deletes it by name.
    bool DeleteBitmap(const std::string& fileName);
    // Deletes the bitmap's links, rows and file; true when a row was found.
    bool DeleteBitmap(int bitmap);

    // A bitmap dropped on a category. Copy: a new picture file and row in
    // `category`, answers false. Move: the link of the shown category
    // (every link under " All", `shownCategory` empty) is re-filed; a move
    // onto a category it is already in is none (false).
    bool DragBitmap(int category, const std::string& fileName, bool copy,
                    std::optional<int> shownCategory);

    // Imports picture files into `category`, in sorted order; each file is
    // decoded first, and what is not a readable BMP or PNG is refused and
    // traced. Answers the new file names in the order added.
    std::vector<std::string> Import(std::vector<std::filesystem::path> files, int category);

private:
    std::optional<int> FindCategory(const std::string& name) const;
    bool RemovePicture(const std::string& fileName) const;

    COdbcConnection* m_c;
    std::filesystem::path m_folder;
    int m_group = kBitmapGroup;
};

} // namespace izav::gallery
