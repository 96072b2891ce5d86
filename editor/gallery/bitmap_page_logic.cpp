/*
 * Carries out the commands of the picture page on the gallery database and the picture folder
 * together. A picture is a row that names a file in the folder, plus one CAT_BMP link for each
 * category it is filed in. Work that adds a picture copies the file first and then writes the rows
 * in one transaction, removing the copy if that fails. Deletes go the other way, rows first and
 * file last, because a file removal cannot be rolled back. The free functions decide what a drag
 * means and supply the change stamp by which kept name lists are dropped.
 */
#include "editor/gallery/bitmap_page_logic.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "editor/gallery/gallery_database.h"
#include "editor/gallery/odbc_connection.h"
#include "editor/model/ce_bitmap.h"
#include "editor/model/trace_log.h"
#include "platform/file_write.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"

namespace fs = std::filesystem;

namespace izav::gallery {

namespace {

// Compares without regard to case and without the dot: "photo.PNG" matches "png". The size test
// keeps out names without an extension, and a lone dot.
bool HasExtension(const fs::path& file, const char* ext) {
    const std::string e = file.extension().string();
    return e.size() > 1 && strcasecmp(e.c_str() + 1, ext) == 0;
}

// The number of CAT_BMP links of a picture (-1 when it cannot be read).
int LinkCount(COdbcConnection* c, int bitmap) {
    // Counts the links over all categories, the one being deleted included, so 1 means that no
    // other category holds the picture.
    izav::db::CStatement* s = c->Statement("SELECT COUNT(*) FROM CAT_BMP WHERE CBM_BMP_ID = ?");
    if (!s)
        return -1;
    const auto n = izav::db::QueryRows<int>(*s, {bitmap},
                                            [](izav::db::CStatement& st) { return st.GetInt(1); });
    return n && !n->empty() ? (*n)[0] : -1;
}

// A picture file decodes as what its extension says.
bool Decodes(const fs::path& file) {
    CCeBitmap picture;
    if (HasExtension(file, "png"))
        return picture.LoadPNG(file, false);
    if (HasExtension(file, "bmp"))
        return picture.SetBitmap(file);
    return false;
}

} // namespace

// Works byte by byte: "a-b_2" becomes "ab2". A leading space survives, so a text such as " All"
// passes here and is refused later by IsAllItem.
std::string FilterCategoryLabel(const std::string& text) {
    static const std::string kept =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 \b";
    std::string out;
    for (char ch : text)
        if (kept.find(ch) != std::string::npos)
            out += ch;
    return out;
}

// The refusals come first and hold for both pages. Ctrl then chooses between copy and move, except
// for a layout's button, which gives Copy with or without it.
DropEffect DecideDrop(const DropQuery& q) {
    if (q.inSourceRect || !q.overItem || IsAllItem(q.itemText))
        return DropEffect::None;
    const DropEffect chosen = q.ctrl ? DropEffect::Copy : DropEffect::Move;
    if (q.bitmapPage)
        return q.content == DragContent::GalleryBitmap ? chosen : DropEffect::None;
    // A layout's button is copied; a gallery button is copied or re-filed.
    if (q.content == DragContent::Button)
        return q.fromGallery ? chosen : DropEffect::Copy;
    return q.content == DragContent::GalleryButton ? chosen : DropEffect::None;
}

CBitmapPageLogic::CBitmapPageLogic(COdbcConnection* connection, fs::path bitmapFolder, int group)
    : m_c(connection), m_folder(std::move(bitmapFolder)), m_group(group) {}

std::vector<CategoryItem> CBitmapPageLogic::Categories() const {
    std::vector<CategoryItem> out;
    if (!m_c)
        return out;
    for (const auto& row : ReadCategories(m_c, m_group))
        out.push_back({row.category.CAT_ID, row.category.CAT_NAME});
    return out;
}

std::vector<std::string> CBitmapPageLogic::Bitmaps(std::optional<int> category) const {
    if (!m_c)
        return {};
    return category ? ReadCategoryBitmapNames(m_c, *category) : ReadAllBitmapNames(m_c);
}

// The pair holds the stamp's part for other connections first and this connection's own part
// second; a change in either makes it unequal to the kept one.
std::optional<std::pair<long long, unsigned long long>> GalleryStamp(COdbcConnection* connection) {
    if (connection)
        if (const auto s = connection->GetChangeStamp())
            return std::make_pair(s->others, s->own);
    return std::nullopt;
}

const std::vector<std::string>& CKeptBitmapNames::Bitmaps(COdbcConnection* connection,
                                                          std::optional<int> category) {
    // m_shown shares ownership of the list, so the returned reference outlives its removal from
    // m_kept, until the next call replaces m_shown. The lambda runs only when the names are not
    // kept; reading names needs no folder, hence the empty path.
    m_shown = m_kept.Get(connection, category, [](COdbcConnection* c, std::optional<int> which) {
        return CBitmapPageLogic(c, {}).Bitmaps(which);
    });
    return *m_shown;
}

std::optional<int> CBitmapPageLogic::FindCategory(const std::string& name) const {
    // Qualified because the member of the same name hides the namespace's function.
    const auto found = izav::gallery::FindCategory(m_c, m_group, name);
    if (!found)
        return std::nullopt;
    return found->category.CAT_ID;
}

CBitmapPageLogic::NewCategoryResult CBitmapPageLogic::NewCategory(const std::string& name) {
    IZAV_TRACE(TRACE_COMMAND, "CPropPgeGalBitmap::OnNewCat");
    if (name.empty() || IsAllItem(name) || !m_c)
        return {};
    if (const auto existing = FindCategory(name))
        return {NewCategoryResult::Existing, *existing};
    if (!m_c->Begin())
        return {NewCategoryResult::Failed, -1};
    // Both numbers are fetched inside the transaction that uses them. The category row and its
    // GRP_CAT link must be stored together, so a failure at any step, the commit included, rolls
    // both back.
    const int id = GetNewCategoryId(m_c);
    const int link = GetNewGrpCatId(m_c);
    if (id < 0 || link < 0 || !InsertCategory(m_c, {id, name}) ||
        !InsertGrpCat(m_c, {link, m_group, id}) || !m_c->Commit()) {
        m_c->Rollback();
        return {NewCategoryResult::Failed, -1};
    }
    return {NewCategoryResult::Added, id};
}

bool CBitmapPageLogic::RenameCategory(int category, const std::string& name) {
    IZAV_TRACE(TRACE_COMMAND, "CPropPgeGalBitmap::RenameCategory");
    if (!m_c || name.empty() || IsAllItem(name))
        return false;
    // The lookup ignores case, so it may find the category itself: changing "icons" to "Icons" is
    // allowed, while a name held by another category of the group is refused.
    const auto existing = FindCategory(name);
    if (existing && *existing != category)
        return false;
    return izav::gallery::RenameCategory(m_c, category, name);
}

bool CBitmapPageLogic::RemovePicture(const std::string& fileName) const {
    std::error_code ec;
    // Only the last part of the name is used, so "sub/bmp5.png" means bmp5.png directly in
    // m_folder.
    const fs::path file = m_folder / fs::path(fileName).filename();
    // For a file that does not exist, remove answers false but sets no error; that counts as
    // removed.
    if (fs::remove(file, ec) || !ec)
        return true;
    char text[64];
    std::snprintf(text, sizeof(text), " could not be removed (%8.8x)",
                  static_cast<unsigned>(ec.value()));
    IZAV_TRACE(TRACE_FUNCTION, "File " + file.string() + text);
    return false;
}

bool CBitmapPageLogic::DeleteCategory(int category) {
    IZAV_TRACE(TRACE_COMMAND, "CPropPgeGalBitmap::DeleteCategory");
    if (Notifier().MessageBox(IDS_DELETE_CATEGORY, MsgButtons::YesNo, MsgIcon::Question) !=
        MsgAnswer::Yes)
        return false;
    if (!m_c)
        return true;
    // The names are collected before their rows go, since they are needed after the commit.
    std::vector<std::string> files;
    if (!m_c->Begin())
        return false;
    bool ok = true;
    for (const auto& row : ReadCategoryBitmapsWithGroup(m_c, category)) {
        const int bitmap = row.bitmap.BMP_ID;
        // A picture that another category still holds keeps its row and file.
        if (LinkCount(m_c, bitmap) > 1)
            continue;
        files.push_back(row.bitmap.BMP_FILENAME);
        // After the first failure no further row is deleted, and the whole transaction is rolled
        // back below.
        ok = ok && DeleteBitmapRow(m_c, bitmap);
    }
    ok = ok && DeleteCategoryRow(m_c, category) && m_c->Commit();
    if (!ok) {
        m_c->Rollback();
        return false;
    }
    // Files go only once the rows are gone for good.
    for (const auto& file : files)
        RemovePicture(file);
    return true;
}

bool CBitmapPageLogic::DeleteBitmap(const std::string& fileName) {
    IZAV_TRACE(TRACE_COMMAND, "CPropPgeGalBitmap::DeleteBitmap");
    if (Notifier().MessageBox(IDS_DELETE_BITMAP, MsgButtons::YesNo, MsgIcon::Question) !=
            MsgAnswer::Yes ||
        !m_c)
        return false;
    const auto row = ReadBitmapByName(m_c, fileName);
    return row && DeleteBitmap(row->BMP_ID);
}

bool CBitmapPageLogic::DeleteBitmap(int bitmap) {
    if (!m_c)
        return false;
    // The row is read before it is deleted because it holds the file name. A file that cannot be
    // removed is only traced; the answer stays true.
    const auto row = ReadBitmap(m_c, bitmap);
    if (!row || !DeleteBitmapRow(m_c, bitmap))
        return false;
    RemovePicture(row->BMP_FILENAME);
    return true;
}

bool CBitmapPageLogic::DragBitmap(int category, const std::string& fileName, bool copy,
                                  std::optional<int> shownCategory) {
    IZAV_TRACE(TRACE_COMMAND, "CPropPgeGalBitmap::DragBitmap");
    if (!m_c)
        return false;
    const auto row = ReadBitmapByName(m_c, fileName);
    if (!row)
        return false;
    if (copy) {
        const int id = GetNewBitmapId(m_c);
        const int link = GetNewCatBmpId(m_c);
        if (id < 0 || link < 0)
            return false;
        char name[32];
        // The new name comes from the new id, keeping the kind of picture: id 42 gives "bmp42.png"
        // for a PNG and "bmp42.bmp" for anything else.
        std::snprintf(name, sizeof(name), HasExtension(fileName, "png") ? "bmp%d.png" : "bmp%d.bmp",
                      id);
        if (!CopyFileAtomically(m_folder / fs::path(fileName).filename(), m_folder / name))
            return false;
        if (!m_c->Begin() || !InsertBitmap(m_c, {id, name}) ||
            !InsertCatBmp(m_c, {link, category, id}) || !m_c->Commit()) {
            m_c->Rollback();
            RemovePicture(name);
        }
        return false;
    }
    // Collects the categories to move from. For a picture filed in 3 and 5 and dropped on 7, a
    // shown category 3 gives {3}, and " All" gives {3, 5}. Dropped on 5, it moves nothing,
    // whichever category is shown.
    const auto links = ReadAllBitmaps(m_c);
    bool moved = false;
    bool already = false;
    std::vector<int> from;
    for (const auto& l : links) {
        if (l.bitmap.BMP_ID != row->BMP_ID)
            continue;
        if (l.catBmp.CBM_CAT_ID == category)
            already = true;
        else if (!shownCategory || l.catBmp.CBM_CAT_ID == *shownCategory)
            from.push_back(l.catBmp.CBM_CAT_ID);
    }
    if (already)
        return false; // dropped onto a category that holds it already
    // MoveBitmap stands before the "or" so that it runs for each source, even after one has
    // succeeded; one success is enough for true.
    for (int source : from)
        moved = MoveBitmap(m_c, row->BMP_ID, source, category) || moved;
    return moved;
}

std::vector<std::string> CBitmapPageLogic::Import(std::vector<fs::path> files, int category) {
    IZAV_TRACE(TRACE_COMMAND, "CPropPgeGalBitmap::OnImport");
    std::vector<std::string> added;
    if (!m_c)
        return added;
    // Sorting first makes the ids follow the order of the paths, not the order in which the files
    // were chosen.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        const bool png = HasExtension(file, "png");
        if ((!png && !HasExtension(file, "bmp")) || !Decodes(file)) {
            IZAV_TRACE(TRACE_COMMAND,
                       "CPropPgeGalBitmap::OnImport -> not a BMP or PNG picture: " + file.string());
            continue;
        }
        const int id = GetNewBitmapId(m_c);
        const int link = GetNewCatBmpId(m_c);
        // Without new ids the import ends here, but the pictures added so far stay and are
        // returned. A file that fails in another way is skipped and the next one is tried.
        if (id < 0 || link < 0)
            break;
        char name[32];
        std::snprintf(name, sizeof(name), png ? "bmp%d.png" : "bmp%d.bmp", id);
        if (!CopyFileAtomically(file, m_folder / name)) {
            char text[96];
            std::snprintf(text, sizeof(text), "%s (%d)",
                          "CPropPgeGalBitmap::OnImport -> Filecopy failure", errno);
            IZAV_TRACE(TRACE_COMMAND, text);
            continue;
        }
        // Each picture has its own transaction, so a failure undoes only this picture's rows and
        // copied file.
        if (!m_c->Begin() || !InsertBitmap(m_c, {id, name}) ||
            !InsertCatBmp(m_c, {link, category, id}) || !m_c->Commit()) {
            m_c->Rollback();
            RemovePicture(name);
            continue;
        }
        added.push_back(name);
    }
    return added;
}

} // namespace izav::gallery
