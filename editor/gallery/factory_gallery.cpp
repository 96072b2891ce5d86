/*
 * Copies categories, pictures, buttons and their actions from an import database into the gallery,
 * and deletes them from it. An operation that writes opens its Connection objects, starts a Batch,
 * calls a private worker for the rows and ends with Batch::Finish. Workers report hard errors
 * through m_failed, which makes the outermost Finish roll back; unfit items are only skipped. The
 * factory holds what one transaction shares: id counters, pictures waiting to be placed, copied
 * files to remove on a rollback and replaced files to remove after the commit.
 */
#include "editor/gallery/factory_gallery.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <system_error>

#include "editor/documents/shell_services.h"
#include "editor/gallery/connect_texts.h"
#include "editor/gallery/odbc_connection.h"
#include "editor/model/trace_log.h"
#include "platform/app_paths.h"
#include "platform/file_write.h"

namespace fs = std::filesystem;
namespace gal = izav::gallery;
using gal::IdTable;

namespace {

// Pictures larger than this are not taken from an import.
constexpr std::uintmax_t kMaxPictureBytes = 64u << 20;
// Sizes beyond any screen of the remote are not a button's.
constexpr int kMaxButtonSize = 10000;

// Always at least eight hex digits, filled with zeros: error 2 is traced as "00000002".
std::string Hex8(int value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%8.8x", static_cast<unsigned>(value));
    return text;
}

// The import's columns, each table read once with nothing fetched: a
// table that lacks one of them is not an import.
constexpr const char* kImportTables[] = {"GENERAL", "CATEGORIES", "GRP_CAT", "BITMAPS",
                                         "CAT_BMP", "BUTTONS",    "CAT_BUT", "BUT_ACT",
                                         "ACTIONS", "ACT_COD",    "CODES"};
// One query for each name in kImportTables. SQLite resolves the column names when it prepares a
// query, so a missing column fails even though LIMIT 0 returns no row. A column newly read from
// the import belongs here too.
constexpr const char* kImportColumns[] = {
    "SELECT GEN_ID, GEN_DEFAULT_BUTTON_ID, GEN_DB_VERSION FROM GENERAL LIMIT 0",
    "SELECT CAT_ID, CAT_NAME FROM CATEGORIES LIMIT 0",
    "SELECT GC_ID, GC_GRP_ID, GC_CAT_ID FROM GRP_CAT LIMIT 0",
    "SELECT BMP_ID, BMP_FILENAME FROM BITMAPS LIMIT 0",
    "SELECT CBM_ID, CBM_CAT_ID, CBM_BMP_ID FROM CAT_BMP LIMIT 0",
    "SELECT BUT_ID, BUT_LABEL, BUT_BMP_ACT_RELEASED, BUT_BMP_ACT_PRESSED, BUT_BMP_IACT_RELEASED, "
    "BUT_BMP_IACT_PRESSED, BUT_CLR_ACT_BACK_RELEASED, BUT_CLR_ACT_BACK_PRESSED, "
    "BUT_CLR_IACT_BACK_RELEASED, BUT_CLR_IACT_BACK_PRESSED, BUT_CLR_ACT_TEXT_RELEASED, "
    "BUT_CLR_ACT_TEXT_PRESSED, BUT_CLR_IACT_TEXT_RELEASED, BUT_CLR_IACT_TEXT_PRESSED, "
    "BUT_FONTSIZE, BUT_WIDTH, BUT_HEIGHT, BUT_GID, BUT_FUNCTION_ID FROM BUTTONS LIMIT 0",
    "SELECT CBU_ID, CBU_BUT_ID, CBU_CAT_ID, CBU_ORDERNR FROM CAT_BUT LIMIT 0",
    "SELECT BUT_ACT_ID, BA_BUT_ID, BA_ACT_ID FROM BUT_ACT LIMIT 0",
    "SELECT ACT_ID, ACT_TYPE, ACT_ORDERNR, ACT_DURATION, ACT_DURATION_TYPE, ACT_FREQUENCY, "
    "ACT_IRCODE_TYPE, ACT_VOLUME FROM ACTIONS LIMIT 0",
    "SELECT ACO_ID, ACO_ACT_ID, ACO_COD_ID, ACO_ORDERNR FROM ACT_COD LIMIT 0",
    "SELECT COD_ID, COD_CODE FROM CODES LIMIT 0",
};

// Makes the import database safe to read: nothing it holds may run as
// trusted code or write, each of the eleven names must be a real table with
// the columns read, and the file must pass SQLite's quick check.
bool CheckImportDatabase(COdbcConnection* c) {
    // The mark is on the connection, so a later operation on the same open import skips the
    // checks, of which quick_check reads through the file. It is set only at the very end, so an
    // import that failed is checked again next time.
    if (c->m_checkedAsImport)
        return true;
    // Both settings belong to this connection and must come before the first query on what the
    // import holds. With query_only on, a write through this connection fails.
    if (!c->Execute("PRAGMA trusted_schema = OFF") || !c->Execute("PRAGMA query_only = 1")) {
        IZAV_TRACE(TRACE_ERROR, "CFactoryGallery: the import database cannot be made read-only");
        return false;
    }
    // sqlite_master lists views and indexes as well, so the type is compared too: a view named
    // BUTTONS gives "view" and is refused. NOCASE matches SQLite's own handling of table names.
    izav::db::CStatement* type =
        c->Statement("SELECT type FROM sqlite_master WHERE name = ? COLLATE NOCASE");
    if (!type)
        return false;
    for (const char* table : kImportTables) {
        const auto types = izav::db::QueryRows<std::string>(
            *type, {std::string(table)}, [](izav::db::CStatement& s) { return s.GetText(1); });
        if (!types || types->size() != 1 || (*types)[0] != "table") {
            IZAV_TRACE(TRACE_ERROR,
                       std::string("CFactoryGallery: the import has no table ") + table);
            return false;
        }
    }
    for (const char* columns : kImportColumns) {
        if (!c->Execute(columns)) {
            IZAV_TRACE(TRACE_ERROR, "CFactoryGallery: an import table lacks its columns");
            return false;
        }
    }
    izav::db::CStatement* check = c->Statement("PRAGMA quick_check");
    // quick_check answers with the single row "ok" or with rows that describe problems. A
    // statement that could not be prepared gives nullopt and counts as a failure as well.
    const auto result = check
                            ? izav::db::QueryRows<std::string>(
                                  *check, {}, [](izav::db::CStatement& s) { return s.GetText(1); })
                            : std::nullopt;
    if (!result || result->size() != 1 || (*result)[0] != "ok") {
        IZAV_TRACE(TRACE_ERROR, "CFactoryGallery: the import database is damaged");
        return false;
    }
    c->m_checkedAsImport = true;
    return true;
}

bool ValidButton(const CRecSetGalButtons& b) {
    // -1 stands for a state without a picture, so it is the lowest id that passes. Whether an id
    // names a row is found out later, in AddButtonBitmap.
    for (int state = 0; state < 4; ++state)
        if (b.GetBitmapId(state) < -1)
            return false;
    // Both ends are included: a width of 0 or 10000 passes, 10001 does not. A group id of -1
    // passes too.
    return b.BUT_FONTSIZE >= 0 && b.BUT_FONTSIZE <= 1000 && b.BUT_WIDTH >= 0 &&
           b.BUT_WIDTH <= kMaxButtonSize && b.BUT_HEIGHT >= 0 && b.BUT_HEIGHT <= kMaxButtonSize &&
           b.BUT_GID >= -1;
}

bool ValidAction(const CRecSetGalActions& a) {
    // The isfinite tests are needed beside the comparisons: every comparison with NaN is false, so
    // "ACT_DURATION < 0" alone would let NaN through.
    if (!std::isfinite(a.ACT_DURATION) || a.ACT_DURATION < 0 || !std::isfinite(a.ACT_VOLUME) ||
        a.ACT_ORDERNR < 0)
        return false;
    switch (a.ACT_TYPE) {
    case 0:
        // Code type 3 is accepted here although the gallery does not store it from an import;
        // AddActions turns it into 0 after this check.
        return a.ACT_IRCODE_TYPE >= 0 && a.ACT_IRCODE_TYPE <= 3 && a.ACT_DURATION_TYPE >= -1 &&
               a.ACT_DURATION_TYPE <= 1;
    case 2:
        return a.ACT_FREQUENCY >= 0 && a.ACT_VOLUME >= 0;
    case 3:
        return true;
    // Any other type, 1 included, is refused. AddActions then skips that action, and the button is
    // imported without it.
    default:
        return false;
    }
}

// What makes two pictures the same: their bytes (size and hash); empty when
// the file cannot be read.
std::string PictureKey(const fs::path& file) {
    std::error_code ec;
    // symlink_status does not follow a link, so a link gets the empty key just as a missing file
    // does.
    if (!fs::is_regular_file(fs::symlink_status(file, ec)))
        return std::string();
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size > kMaxPictureBytes)
        return std::string();
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators read the stream's buffer directly and do not set its state, so a failure seen
    // here is that of opening the file.
    if (!in.eof() && in.fail())
        return std::string();
    // std::hash promises equal results only within one run of the program, so these keys are for
    // comparing in memory and must not be stored.
    return std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>()(bytes));
}

// What makes two buttons the same: every field but the ids, the bytes of
// each state's picture, and the actions with their bytes in order.
std::string ButtonKey(COdbcConnection* c, const fs::path& pictures, const CRecSetGalButtons& b) {
    // The separators keep neighbouring numbers apart: without them 1 and 23 would read the same as
    // 12 and 3.
    std::string key = b.BUT_LABEL + '\n';
    for (int v :
         {b.BUT_CLR_ACT_BACK_PRESSED, b.BUT_CLR_ACT_BACK_RELEASED, b.BUT_CLR_IACT_BACK_PRESSED,
          b.BUT_CLR_IACT_BACK_RELEASED, b.BUT_CLR_ACT_TEXT_PRESSED, b.BUT_CLR_ACT_TEXT_RELEASED,
          b.BUT_CLR_IACT_TEXT_PRESSED, b.BUT_CLR_IACT_TEXT_RELEASED, b.BUT_FONTSIZE,
          b.BUT_FUNCTION_ID, b.BUT_GID, b.BUT_HEIGHT, b.BUT_WIDTH})
        key += std::to_string(v) + ',';
    for (int state = 0; state < 4; ++state) {
        const int id = b.GetBitmapId(state);
        // The two databases number their pictures independently, so the key holds the file's bytes
        // in place of the id. A state without a bitmap row adds "-"; a row whose file gives no key
        // adds nothing after the '|'.
        const auto bitmap = id >= 0 ? gal::ReadBitmap(c, id) : std::nullopt;
        key +=
            '|' +
            (bitmap ? PictureKey(pictures / CFactoryGallery::ImportBaseName(bitmap->BMP_FILENAME))
                    : std::string("-"));
    }
    for (const CRecSetGalJoinButActActions& row : gal::ReadButtonActions(c, b.BUT_ID, true)) {
        const CRecSetGalActions& a = row.action;
        key += "|a" + std::to_string(a.ACT_TYPE) + ',' + std::to_string(a.ACT_ORDERNR) + ',' +
               std::to_string(a.ACT_DURATION) + ',' + std::to_string(a.ACT_DURATION_TYPE) + ',' +
               std::to_string(a.ACT_FREQUENCY) + ',' + std::to_string(a.ACT_IRCODE_TYPE) + ',' +
               std::to_string(a.ACT_VOLUME) + ':';
        // The code values follow one another in the order they are read, so two actions with the
        // same codes in another order get different keys.
        for (const CRecSetGalJoinCodesActCod& code : gal::ReadActionCodes(c, a.ACT_ID, true))
            key += std::to_string(code.code.COD_CODE) + ' ';
    }
    return key;
}

// What a copied picture starts with, as far as the gallery shows it: a PNG
// or a BMP (empty: the copy was killed before its first write).
bool IsPictureStart(std::string_view head) {
    return head.empty() || head.starts_with(std::string_view("\x89PNG", 4)) ||
           head.starts_with("BM");
}

// An import killed before its commit leaves the temporaries of the pictures
// it had not yet put in place. They are removed at the next import, once old
// enough that no import of another instance can still be writing them (a
// large one takes seconds, so an hour is far beyond it).
void RemoveKilledImportFiles(const fs::path& bitmaps) {
    constexpr auto kMinAge = std::chrono::hours(1);
    std::size_t stale = 0;
    // AddBitmap gives gallery pictures only these two extensions, hence one name for each.
    for (const char* any : {"x.png", "x.bmp"})
        stale += izav::RemoveStaleReplacementFiles(bitmaps / any, IsPictureStart, kMinAge);
    if (stale)
        IZAV_TRACE(TRACE_ERROR, "CFactoryGallery: removed " + std::to_string(stale) +
                                    " pictures a killed import left in " + bitmaps.string());
}

} // namespace

// The connection rule: an operation uses the application's connection and
// opens it when it is closed; it closes exactly what it opened.
class CFactoryGallery::Connection {
public:
    enum Which { GALLERY, IMPORT };
    // get() is null when there is no application, the database cannot be opened or the import
    // fails its check. The constructor reports nothing else, so each caller has to test get()
    // before it goes on.
    Connection(CFactoryGallery& f, Which which) : m_app(f.m_app), m_which(which) {
        if (!m_app)
            return;
        ICodeDatabase* db =
            which == GALLERY ? m_app->GetDatabaseGallery() : m_app->GetDatabaseImport();
        if (!db) {
            db = which == GALLERY ? m_app->OpenDatabaseGallery(izav::GalleryConnectText())
                                  : m_app->OpenDatabaseImport(izav::ImportConnectText());
            // Stays false for a database that was already open, so an operation called while
            // another holds the connection does not close it under the outer one.
            m_opened = db != nullptr;
        }
        m_connection = Odbc(db);
        // Only the pointer is cleared. m_opened keeps its value, so an import that was opened here
        // and then refused is still closed by the destructor.
        if (m_connection && which == IMPORT && !CheckImportDatabase(m_connection))
            m_connection = nullptr;
    }
    ~Connection() {
        if (!m_opened)
            return;
        if (m_which == GALLERY)
            m_app->CloseDatabaseGallery();
        else
            m_app->CloseDatabaseImport();
    }
    // A copy would close the same database a second time.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    COdbcConnection* get() const { return m_connection; }

private:
    IApplication* m_app;
    Which m_which;
    bool m_opened = false;
    COdbcConnection* m_connection = nullptr;
};

// One transaction on the gallery; the outermost batch ends it. Files copied
// in are removed when it rolls back; replaced files go once it committed.
//
// The copied pictures cost one round of syncs per batch, not two syncs per
// picture: each is written beside its name unsynced, and all are synced,
// renamed into place and their folder synced just before the database
// commits. The database so never names a picture that a crash could still
// take back or leave half-written; a crash before the commit leaves the
// database as it was, and at most pictures that no row names (ids above
// those committed, so the next import writes over them).
class CFactoryGallery::Batch {
public:
    // A batch is the outermost one when no transaction is running on the gallery. A batch inside a
    // running transaction leaves the begin, the commit and the shared lists alone, so several
    // operations can land or fail together.
    Batch(CFactoryGallery& f, COdbcConnection* gallery) : m_f(f), m_gallery(gallery) {
        m_outer = gallery && !gallery->InTransaction();
        if (!m_outer)
            return;
        // This also clears the failure of an earlier operation. When Begin fails the flag is set,
        // and Finish can then only return false.
        m_f.m_failed = !gallery->Begin();
        if (!m_f.m_failed)
            RemoveKilledImportFiles(m_f.m_galleryBitmaps);
        // Counters from an earlier transaction may be out of date, since others may have added
        // rows in between; NewId reads them again on first use. The file lists start empty so that
        // Finish touches only this batch's files.
        m_f.m_nextIds.clear();
        m_f.m_pictures.Abandon();
        m_f.m_copied.clear();
        m_f.m_replaced.clear();
    }
    // Ends a batch that a return left open as failed. After an explicit Finish, m_done makes this
    // call do nothing.
    ~Batch() { Finish(false); }
    // False when the transaction could not be begun: nothing may be written.
    bool Started() const { return !m_outer || !m_f.m_failed; }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // Ends the batch; true when it landed.
    bool Finish(bool ok) {
        if (m_done)
            return ok && !m_f.m_failed;
        m_done = true;
        // m_failed outweighs the caller's ok. The two group imports pass true and rely on this for
        // errors met in their loops.
        ok = ok && !m_f.m_failed;
        // Pictures go in place before any commit, also before the commit of
        // a transaction this batch did not begin: its rows may name them
        // even when this batch failed.
        const bool placed = (!ok && m_outer) || m_f.m_pictures.Empty() || m_f.m_pictures.Commit();
        // Read straight after Commit, before another call can change errno.
        const int error = errno;
        // Pictures already renamed must be on the removal list even when a later one failed, or
        // the rollback below would leave them behind.
        m_f.m_copied.insert(m_f.m_copied.end(), m_f.m_pictures.Placed().begin(),
                            m_f.m_pictures.Placed().end());
        m_f.m_pictures.Abandon();
        if (!placed) {
            IZAV_TRACE(TRACE_FUNCTION, "The gallery's new pictures could not be put in place (" +
                                           Hex8(error) + ")");
            ok = false;
        }
        // An inner batch stops here. Its rows, and the files noted in the two lists, wait for
        // whoever ends the transaction.
        if (!m_outer)
            return ok;
        // The replaced files are removed only after the commit: on a rollback the old rows come
        // back and still need them. A file that cannot be removed is just traced and ok stays
        // true, because the commit can no longer be undone.
        if (ok && m_gallery->Commit()) {
            for (const fs::path& file : m_f.m_replaced) {
                std::error_code ec;
                if (!fs::remove(file, ec) && ec)
                    IZAV_TRACE(TRACE_FUNCTION, "File " + file.string() + " could not be removed (" +
                                                   Hex8(ec.value()) + ")");
            }
        } else {
            // There may be nothing to roll back: Begin can have failed, or a failed Commit can
            // have ended the transaction already.
            if (m_gallery->InTransaction())
                m_gallery->Rollback();
            // These files carry ids drawn in this batch. In a Replace, PrimeIds has put those
            // above the old ones, so no picture that the restored rows name is removed here.
            for (const fs::path& file : m_f.m_copied) {
                std::error_code ec;
                fs::remove(file, ec);
            }
            ok = false;
        }
        m_f.m_copied.clear();
        m_f.m_replaced.clear();
        m_f.m_nextIds.clear();
        m_f.m_failed = false;
        return ok;
    }

private:
    CFactoryGallery& m_f;
    COdbcConnection* m_gallery;
    // True for the batch that began the transaction, or tried to; only that one commits, rolls
    // back and clears the shared state.
    bool m_outer = false;
    bool m_done = false;
};

CFactoryGallery::CFactoryGallery(IApplication* app, fs::path appFolder)
    : m_app(app ? app : izav::App()) {
    IZAV_TRACE_FN("CFactoryGallery::CFactoryGallery()");
    if (appFolder.empty())
        appFolder = izav::ApplicationFolder();
    m_galleryBitmaps = appFolder / "Gallery" / "Bitmaps";
    m_importBitmaps = appFolder / "Import" / "Bitmaps";
}

CFactoryGallery::~CFactoryGallery() {
    IZAV_TRACE_FN("CFactoryGallery::~CFactoryGallery()");
}

bool CFactoryGallery::IsGalleryFileName(const std::string& name) {
    // The shortest name that passes is "bmp0.bmp", with 8 characters.
    if (name.size() < 8 || name.compare(0, 3, "bmp") != 0)
        return false;
    // The digits run from 3 to the first dot. At 3 there would be none, and 13 allows ten of them,
    // enough for the largest 32-bit int, 2147483647. In "bmp12.png" the dot is at 5 and the digits
    // are at 3 and 4.
    const size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 3 || dot > 13)
        return false;
    for (size_t i = 3; i < dot; ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    // Taken from the first dot on, so "bmp1.png.bmp" gives ".png.bmp" and is refused.
    const std::string ext = name.substr(dot);
    return ext == ".bmp" || ext == ".png";
}

std::string CFactoryGallery::ImportBaseName(const std::string& name) {
    // Both separators count, so "pics/a.bmp" and "pics\a.bmp" each give "a.bmp".
    const size_t slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // These names do not stand for a file in the folder, and a NUL would cut the name short in a
    // system call. The empty result tells the caller that there is no usable name.
    if (base.empty() || base == "." || base == ".." || base.find('\0') != std::string::npos)
        return std::string();
    return base;
}

int CFactoryGallery::NewId(COdbcConnection* gallery, IdTable table) {
    // Without a transaction another writer may add rows between two calls, so the database is
    // asked each time and nothing is cached.
    if (!gallery || !gallery->InTransaction())
        return gal::NewId(gallery, table);
    // Inside a transaction this object is the only writer: read each counter
    // once and count up.
    auto it = m_nextIds.find(table);
    // If the database offers 41, this call returns 41 and 42 is kept for the next. A failed read
    // is not cached, so the next call asks again.
    if (it == m_nextIds.end()) {
        const int first = gal::NewId(gallery, table);
        if (first < 0)
            return -1;
        it = m_nextIds.emplace(table, first).first;
    }
    return it->second++;
}

// NewId reads the counter and uses up one id; the decrement gives it back, so with 41 as the first
// free id the map goes to 42 and returns to 41. This must run inside a transaction, because NewId
// fills the map only there.
void CFactoryGallery::PrimeIds(COdbcConnection* gallery) {
    // Before a Replace deletes rows: the new rows get ids above the old ones,
    // so no new picture takes the name of one that goes only after the commit.
    for (IdTable t :
         {IdTable::Categories, IdTable::GrpCat, IdTable::Bitmaps, IdTable::CatBmp, IdTable::Buttons,
          IdTable::CatBut, IdTable::Actions, IdTable::ButAct, IdTable::ActCod, IdTable::Codes})
        if (NewId(gallery, t) >= 0)
            --m_nextIds[t];
}

// Serves the GetNew methods below. While a transaction runs on the gallery, the id comes from its
// counter and is used up, whether or not a row is then written with it.
int CFactoryGallery::GalleryNewId(IdTable table) {
    Connection gallery(*this, Connection::GALLERY);
    return NewId(gallery.get(), table);
}

int CFactoryGallery::GetNewCategoryID() {
    IZAV_TRACE_FN("CFactoryGallery::GetNewCategoryID");
    return GalleryNewId(IdTable::Categories);
}
int CFactoryGallery::GetNewCategoryGroupID() {
    IZAV_TRACE_FN("CFactoryGallery::GetNewCategoryGroupID");
    return GalleryNewId(IdTable::GrpCat);
}
int CFactoryGallery::GetNewBitmapID() {
    IZAV_TRACE_FN("CFactoryGallery::GetNewBitmapID");
    return GalleryNewId(IdTable::Bitmaps);
}
int CFactoryGallery::GetNewCategoryBitmapID() {
    IZAV_TRACE_FN("CFactoryGallery::GetNewCategoryBitmapID");
    return GalleryNewId(IdTable::CatBmp);
}
int CFactoryGallery::GetNewButtonID() {
    IZAV_TRACE_FN("CFactoryGallery::GetNewButtonID");
    return GalleryNewId(IdTable::Buttons);
}
int CFactoryGallery::GetNewCategoryButtonID() {
    IZAV_TRACE_FN("CFactoryGallery::GetNewCategoryButtonID");
    return GalleryNewId(IdTable::CatBut);
}
int CFactoryGallery::GetNewActionId() {
    IZAV_TRACE_FN("CFactoryGallery::GetNewActionId");
    return GalleryNewId(IdTable::Actions);
}
int CFactoryGallery::GetNewButtonActionID() {
    IZAV_TRACE_FN("CFactoryGallery::GetNewButtonActionID");
    return GalleryNewId(IdTable::ButAct);
}
int CFactoryGallery::GetNewCodesID() {
    IZAV_TRACE_FN("CFactoryGallery::GetNewCodesID");
    return GalleryNewId(IdTable::Codes);
}
int CFactoryGallery::GetNewActionCodeID() {
    IZAV_TRACE_FN("CFactoryGallery::GetNewActionCodeID");
    return GalleryNewId(IdTable::ActCod);
}

bool CFactoryGallery::RemoveGalleryFile(const std::string& name) {
    // The gallery database names the file; only a name the gallery itself
    // gives is ever deleted, so a changed database cannot reach other files.
    if (!IsGalleryFileName(name)) {
        IZAV_TRACE(TRACE_FUNCTION, "File " + name + " is not a gallery picture; it stays");
        return false;
    }
    const fs::path file = m_galleryBitmaps / name;
    // Nothing is deleted yet; the outermost Finish removes the file once the transaction has
    // committed. True therefore means only that the file is noted.
    m_replaced.push_back(file);
    return true;
}

bool CFactoryGallery::CopyIntoGallery(const fs::path& source, const fs::path& target) {
    // The source is read through a descriptor opened without following a
    // link; the target is written beside itself and renamed into place when
    // the batch ends.
    int error = 0;
    std::vector<char> bytes;
    // O_NOFOLLOW looks only at the last part of the path. That the folder itself is not a link is
    // tested in AddBitmap.
    const int fd = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // fstat asks about the opened descriptor, so the type and size are those of the file that is
    // read, even if the name has come to mean another one.
    struct stat st {};
    if (fd < 0) {
        error = errno;
    } else if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
               static_cast<std::uintmax_t>(st.st_size) > kMaxPictureBytes) {
        error = EINVAL;
    } else {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        // A read may return less than asked for, so it goes on until the size from fstat is
        // reached. An interrupted read is repeated; an end before that size means the file shrank
        // and becomes EIO. An empty file skips the loop and is copied as empty.
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error = n < 0 ? errno : EIO;
                break;
            }
            got += static_cast<size_t>(n);
        }
    }
    if (fd >= 0)
        ::close(fd);
    // Add only queues the picture under its final name; Finish puts it in place. EIO stands in
    // when errno is 0, since an error of 0 would pass for success below.
    if (!error && !m_pictures.Add(target, bytes.data(), bytes.size(), 0600))
        error = errno ? errno : EIO;
    if (error) {
        IZAV_TRACE(TRACE_FUNCTION, "File copying failed with error " + Hex8(error) + " (Source: " +
                                       source.string() + ", Destination: " + target.string() + ")");
        return false;
    }
    return true;
}

// --- Imports ----------------------------------------------------------------

int CFactoryGallery::TargetCategory(COdbcConnection* gallery, int group, const std::string& name) {
    // The lookup has to come first because AddCategory refuses a name the group already has. So
    // items go into an existing category of the same name, and the first item of a new name
    // creates it.
    if (const auto found = gal::FindCategory(gallery, group, name))
        return found->category.CAT_ID;
    return AddCategory(gallery, group, name);
}

bool CFactoryGallery::ImportBitmapsInGalleryDB(bool replace) {
    IZAV_TRACE_FN("CFactoryGallery::ImportBitmapsInGalleryDB");
    Connection import(*this, Connection::IMPORT);
    Connection gallery(*this, Connection::GALLERY);
    if (!import.get() || !gallery.get())
        return false;
    // Declared after the connections and so destroyed before them: an unfinished batch rolls back
    // while the gallery is still open.
    Batch batch(*this, gallery.get());
    if (!batch.Started())
        return false;
    if (replace) {
        PrimeIds(gallery.get());
        // A failed delete stops the loop below at its first row, and Finish then brings the old
        // pictures back.
        if (!DeleteBitmapsOfGroup(gallery.get()))
            m_failed = true;
    }
    std::map<int, std::set<std::string>> pictures; // per category, before the import
    for (const CRecSetImpGalJoinGrpCatBmp& row : gal::ReadGroupBitmaps(import.get())) {
        if (m_failed)
            break;
        const int category =
            TargetCategory(gallery.get(), GALLERY_GROUP_BITMAPS, row.category.CAT_NAME);
        if (category < 0) {
            IZAV_TRACE(TRACE_FUNCTION, "CFactoryGallery: no category for import bitmap " +
                                           std::to_string(row.bitmap.BMP_ID) + "; skipped");
            continue;
        }
        // A Merge leaves out the pictures a category already holds, so that
        // importing the gallery's own export adds nothing.
        if (!replace) {
            auto held = pictures.find(category);
            // Filled at the category's first row, before anything is added to it, and not extended
            // afterwards. Two equal pictures in the import itself are therefore both taken.
            if (held == pictures.end()) {
                held = pictures.emplace(category, std::set<std::string>()).first;
                for (const auto& own : gal::ReadCategoryBitmaps(gallery.get(), category))
                    held->second.insert(PictureKey(m_galleryBitmaps / own.bitmap.BMP_FILENAME));
                // Gallery files that cannot be read all share the empty key, which says nothing
                // about equality. An import picture without a key goes on to AddBitmap, which
                // decides about it.
                held->second.erase(std::string());
            }
            const std::string key =
                PictureKey(m_importBitmaps / ImportBaseName(row.bitmap.BMP_FILENAME));
            if (!key.empty() && held->second.count(key))
                continue;
        }
        // The result is not needed: -1 for an unfit picture just skips it, and a hard error shows
        // in m_failed at the next row and in Finish.
        AddBitmap(gallery.get(), category, row.bitmap.BMP_FILENAME);
    }
    return batch.Finish(true);
}

bool CFactoryGallery::ImportButtonsInGalleryDB(bool replace) {
    IZAV_TRACE_FN("CFactoryGallery::ImportButtonsInGalleryDB");
    Connection import(*this, Connection::IMPORT);
    Connection gallery(*this, Connection::GALLERY);
    if (!import.get() || !gallery.get())
        return false;
    Batch batch(*this, gallery.get());
    if (!batch.Started())
        return false;
    if (replace) {
        PrimeIds(gallery.get());
        if (!DeleteButtonsOfGroup(gallery.get()))
            m_failed = true;
    }
    std::map<int, std::set<std::string>> buttons; // per category, before the import
    for (const CRecSetImpGalJoinButCategoriesGrp& row :
         gal::ReadGroupButtons(import.get(), false)) {
        if (m_failed)
            break;
        const int category =
            TargetCategory(gallery.get(), GALLERY_GROUP_BUTTONS, row.category.CAT_NAME);
        if (category < 0) {
            IZAV_TRACE(TRACE_FUNCTION, "CFactoryGallery: no category for import button " +
                                           std::to_string(row.button.BUT_ID) + "; skipped");
            continue;
        }
        // A Merge leaves out the buttons a category already holds.
        if (!replace) {
            auto held = buttons.find(category);
            if (held == buttons.end()) {
                held = buttons.emplace(category, std::set<std::string>()).first;
                for (const auto& own : gal::ReadButtons(gallery.get(), category))
                    held->second.insert(ButtonKey(gallery.get(), m_galleryBitmaps, own.button));
            }
            // The import's key uses the import's own connection and picture folder, the held keys
            // those of the gallery. A button that cannot be read is not dropped here; AddButton
            // refuses and traces it.
            const auto source = gal::ReadButton(import.get(), row.button.BUT_ID);
            if (source && held->second.count(ButtonKey(import.get(), m_importBitmaps, *source)))
                continue;
        }
        // False for a button out of range only skips it; hard errors come back through m_failed.
        AddButton(gallery.get(), import.get(), category, row.button.BUT_ID);
    }
    return batch.Finish(true);
}

bool CFactoryGallery::CanImportButtons() {
    IZAV_TRACE_FN("CfactoryGallery::CanImportButtons");
    Connection gallery(*this, Connection::GALLERY);
    if (!gallery.get())
        return false;
    const auto own = gal::ReadGeneral(gallery.get());
    // The gallery must have exactly version 1, the import any version above 0. The gallery is
    // looked at first, so an unfit one ends the question before the import is opened.
    if (!own || own->GEN_DB_VERSION != 1)
        return false;
    Connection import(*this, Connection::IMPORT);
    if (!import.get())
        return false;
    const auto theirs = gal::ReadGeneral(import.get());
    return theirs && theirs->GEN_DB_VERSION > 0;
}

int CFactoryGallery::AddNewCategoryToGalleryDB(int group, const std::string& name) {
    IZAV_TRACE_FN("CFactoryGallery::AddNewCategoryToGalleryDB");
    Connection gallery(*this, Connection::GALLERY);
    if (!gallery.get())
        return -1;
    Batch batch(*this, gallery.get());
    const int id = AddCategory(gallery.get(), group, name);
    // The id is given out only when the batch landed; after a rollback it would name no row.
    return batch.Finish(id >= 0) ? id : -1;
}

int CFactoryGallery::AddCategory(COdbcConnection* gallery, int group, const std::string& name) {
    // A name already in the group gives -1 without setting m_failed, so within a larger batch it
    // does not undo the rest.
    if (gal::FindCategory(gallery, group, name))
        return -1;
    const int id = NewId(gallery, IdTable::Categories);
    if (id < 0 || !gal::InsertCategory(gallery, {id, name}))
        return m_failed = true, -1;
    // A category belongs to a group only through its GRP_CAT row. If that row cannot be written,
    // m_failed is set so that the category is not committed without it.
    const int link = NewId(gallery, IdTable::GrpCat);
    if (link < 0 || !gal::InsertGrpCat(gallery, {link, group, id}))
        return m_failed = true, -1;
    return id;
}

int CFactoryGallery::AddNewBitmapToGalleryDB(int category, const std::string& fileName) {
    IZAV_TRACE_FN("CFactoryGallery::AddNewBitmapToGalleryDB");
    Connection gallery(*this, Connection::GALLERY);
    if (!gallery.get())
        return -1;
    Batch batch(*this, gallery.get());
    const int id = AddBitmap(gallery.get(), category, fileName);
    return batch.Finish(id >= 0) ? id : -1;
}

int CFactoryGallery::AddBitmap(COdbcConnection* gallery, int category,
                               const std::string& fileName) {
    // Folders in the import's file name are dropped; the picture is looked for only directly in
    // the import's picture folder.
    const std::string base = ImportBaseName(fileName);
    const fs::path source = m_importBitmaps / base;
    std::error_code ec;
    // Neither the picture nor the import's picture folder may lead elsewhere.
    if (base.empty() || !fs::is_directory(fs::symlink_status(m_importBitmaps, ec)) ||
        !fs::is_regular_file(fs::symlink_status(source, ec))) {
        IZAV_TRACE(TRACE_FUNCTION, "CFactoryGallery: import picture " + fileName +
                                       " is not a file of the import; skipped");
        return -1;
    }
    // The id is drawn before the copy because the new file is named after it: "Logo.PNG" with id
    // 12 becomes "bmp12.png".
    const int id = NewId(gallery, IdTable::Bitmaps);
    if (id < 0)
        return m_failed = true, -1;
    const size_t dot = base.find_last_of('.');
    // The extension is compared without regard to case, and anything but png is stored as ".bmp".
    // The result is a name IsGalleryFileName accepts, which a later delete depends on.
    const bool png = dot != std::string::npos && ::strcasecmp(base.c_str() + dot + 1, "png") == 0;
    const std::string name = "bmp" + std::to_string(id) + (png ? ".png" : ".bmp");
    // A failed copy of a fit source is a hard error and rolls the whole batch back, unlike the
    // unfit source above, which is merely skipped.
    if (!CopyIntoGallery(source, m_galleryBitmaps / name))
        return m_failed = true, -1;
    const int link = NewId(gallery, IdTable::CatBmp);
    if (!gal::InsertBitmap(gallery, {id, name}) || link < 0 ||
        !gal::InsertCatBmp(gallery, {link, category, id}))
        return m_failed = true, -1;
    return id;
}

bool CFactoryGallery::AddNewButtonToGalleryDB(int category, int importButton) {
    IZAV_TRACE_FN("CFactoryGallery::AddNewButtonToGalleryDB");
    Connection import(*this, Connection::IMPORT);
    Connection gallery(*this, Connection::GALLERY);
    if (!import.get() || !gallery.get())
        return false;
    Batch batch(*this, gallery.get());
    const bool added = AddButton(gallery.get(), import.get(), category, importButton);
    return batch.Finish(added);
}

bool CFactoryGallery::AddButton(COdbcConnection* gallery, COdbcConnection* import, int category,
                                int importButton) {
    const auto source = gal::ReadButton(import, importButton);
    if (!source || !ValidButton(*source)) {
        IZAV_TRACE(TRACE_FUNCTION, "CFactoryGallery: import button " +
                                       std::to_string(importButton) + " is out of range; skipped");
        return false;
    }
    // The copy carries over label, colours, sizes and function. Its button id and four picture ids
    // still belong to the import and are all replaced below before the row is written.
    CRecSetGalButtons button = *source;
    button.BUT_ID = NewId(gallery, IdTable::Buttons);
    const int link = NewId(gallery, IdTable::CatBut);
    if (button.BUT_ID < 0 || link < 0 ||
        !gal::InsertCatBut(gallery, {button.BUT_ID, category, link, std::nullopt}))
        return m_failed = true, false;
    // The ids are read from source, since button is being overwritten. Each state gets its own
    // copy: an import picture used by all four states becomes four gallery pictures. A picture
    // that cannot be taken leaves -1, and the button is kept without it.
    for (int state = 0; state < 4; ++state)
        button.SetBitmapId(state,
                           AddButtonBitmap(gallery, import, category, source->GetBitmapId(state)));
    // AddButtonBitmap returns -1 for a skipped picture and for a hard error alike; m_failed tells
    // them apart.
    if (m_failed || !gal::InsertButton(gallery, button))
        return m_failed = true, false;
    return AddActions(gallery, import, button.BUT_ID, importButton);
}

int CFactoryGallery::AddButtonBitmapToGalleryDB(int category, int importBitmap) {
    IZAV_TRACE_FN("CFactoryGallery::AddButtonBitmapToGalleryDB");
    // A negative id means a state without a picture. It is handed back unchanged before any
    // database is opened.
    if (importBitmap < 0)
        return importBitmap;
    Connection import(*this, Connection::IMPORT);
    Connection gallery(*this, Connection::GALLERY);
    if (!import.get() || !gallery.get())
        return -1;
    Batch batch(*this, gallery.get());
    const int id = AddButtonBitmap(gallery.get(), import.get(), category, importBitmap);
    return batch.Finish(id >= 0) ? id : -1;
}

int CFactoryGallery::AddButtonBitmap(COdbcConnection* gallery, COdbcConnection* import,
                                     int category, int importBitmap) {
    // Tested here as well because AddButton calls this worker directly, with -1 for its empty
    // states.
    if (importBitmap < 0)
        return importBitmap;
    const auto bitmap = gal::ReadBitmap(import, importBitmap);
    if (!bitmap)
        return -1;
    return AddBitmap(gallery, category, bitmap->BMP_FILENAME);
}

bool CFactoryGallery::AddButtonActionsToGalleryDB(int newButton, int importButton) {
    IZAV_TRACE_FN("CFactoryGallery::AddButtonActionsToGalleryDB");
    Connection import(*this, Connection::IMPORT);
    Connection gallery(*this, Connection::GALLERY);
    if (!import.get() || !gallery.get())
        return false;
    Batch batch(*this, gallery.get());
    // newButton is an id of the gallery, importButton one of the import; the two must not be
    // swapped.
    const bool added = AddActions(gallery.get(), import.get(), newButton, importButton);
    return batch.Finish(added);
}

bool CFactoryGallery::AddActions(COdbcConnection* gallery, COdbcConnection* import, int newButton,
                                 int importButton) {
    for (const CRecSetGalJoinButActActions& row :
         gal::ReadButtonActions(import, importButton, true)) {
        CRecSetGalActions action = row.action;
        // Read now, while ACT_ID is still the import's id; it is replaced by a gallery id further
        // down.
        const auto codes = gal::ReadActionCodes(import, action.ACT_ID, true);
        bool valid = ValidAction(action);
        // One code outside 0 to 255, or a negative order number, refuses the whole action, so no
        // action is stored with part of its codes. An action without codes is judged by its own
        // fields.
        for (const CRecSetGalJoinCodesActCod& code : codes)
            valid = valid && code.code.COD_CODE >= 0 && code.code.COD_CODE <= 255 &&
                    code.actCod.ACO_ORDERNR >= 0;
        if (!valid) {
            IZAV_TRACE(TRACE_FUNCTION, "CFactoryGallery: import action " +
                                           std::to_string(action.ACT_ID) +
                                           " is out of range; skipped");
            continue;
        }
        // Done after ValidAction, which lets 3 through; the code types 0 to 2 are stored as they
        // are.
        if (action.ACT_TYPE == 0 && action.ACT_IRCODE_TYPE == 3)
            action.ACT_IRCODE_TYPE = 0;
        action.ACT_ID = NewId(gallery, IdTable::Actions);
        const int link = NewId(gallery, IdTable::ButAct);
        if (action.ACT_ID < 0 || link < 0 ||
            !gal::InsertButAct(gallery, {link, newButton, action.ACT_ID}) ||
            !gal::InsertAction(gallery, action))
            return m_failed = true, false;
        // Each code becomes a CODES row for the value and an ACT_COD row that ties it to the
        // action. The order number is carried over, so the sequence survives the new ids.
        for (const CRecSetGalJoinCodesActCod& code : codes) {
            const int actCod = NewId(gallery, IdTable::ActCod);
            const int codeId = NewId(gallery, IdTable::Codes);
            if (actCod < 0 || codeId < 0 ||
                !gal::InsertActCod(gallery,
                                   {actCod, action.ACT_ID, codeId, code.actCod.ACO_ORDERNR}) ||
                !gal::InsertCode(gallery, {codeId, code.code.COD_CODE}))
                return m_failed = true, false;
        }
    }
    // Skipped actions do not count as failure: a button whose actions were all out of range is
    // still added, without any.
    return !m_failed;
}

// --- Deletes ----------------------------------------------------------------

bool CFactoryGallery::DeleteBitmapsFromGalleryDB() {
    IZAV_TRACE_FN("CFactoryGallery::DeleteBitmapsFromGalleryDB");
    Connection gallery(*this, Connection::GALLERY);
    if (!gallery.get())
        return false;
    Batch batch(*this, gallery.get());
    // The files noted during the delete are removed only if this Finish commits the rows.
    return batch.Finish(DeleteBitmapsOfGroup(gallery.get()));
}

bool CFactoryGallery::DeleteBitmapsOfGroup(COdbcConnection* gallery) {
    bool ok = true;
    for (const CRecSetImpGalJoinGrpCatBmp& row : gal::ReadGroupBitmaps(gallery)) {
        // The result is ignored on purpose of the row: a name that is not the gallery's keeps its
        // file, but the row below is deleted all the same.
        RemoveGalleryFile(row.bitmap.BMP_FILENAME);
        // The call stands before "&& ok", so every row is tried even after one has failed, and ok
        // still remembers the failure.
        ok = gal::DeleteBitmapRow(gallery, row.bitmap.BMP_ID) && ok;
    }
    // Every category of the group goes, also those without a bitmap.
    return gal::DeleteCategoriesOfGroup(gallery, GALLERY_GROUP_BITMAPS) && ok;
}

bool CFactoryGallery::DeleteButtonsFromGalleryDB() {
    IZAV_TRACE_FN("CFactoryGallery::DeleteButtonsFromGalleryDB");
    Connection gallery(*this, Connection::GALLERY);
    if (!gallery.get())
        return false;
    Batch batch(*this, gallery.get());
    return batch.Finish(DeleteButtonsOfGroup(gallery.get()));
}

bool CFactoryGallery::DeleteButtonsOfGroup(COdbcConnection* gallery) {
    bool ok = true;
    for (const CRecSetImpGalJoinButCategoriesGrp& row : gal::ReadGroupButtons(gallery, true)) {
        for (int state = 0; state < 4; ++state) {
            const int id = row.button.GetBitmapId(state);
            if (id < 0)
                continue;
            // Two states may name the same picture. Once its row is deleted, the second lookup
            // finds nothing and the file is not noted twice.
            if (const auto bitmap = gal::ReadBitmap(gallery, id)) {
                RemoveGalleryFile(bitmap->BMP_FILENAME);
                ok = gal::DeleteBitmapRow(gallery, id) && ok;
            }
        }
        // Has to come while the button's BUT_ACT rows exist, since they are the way to its
        // actions.
        ok = DeleteActionsOf(gallery, row.button.BUT_ID) && ok;
        ok = gal::DeleteButtonRow(gallery, row.button.BUT_ID) && ok;
    }
    return gal::DeleteCategoriesOfGroup(gallery, GALLERY_GROUP_BUTTONS) && ok;
}

bool CFactoryGallery::DeleteBitmapCategoryFromGalleryDB(int category) {
    IZAV_TRACE_FN("CFactoryGallery::DeleteBitmapCategoryFromGalleryDB");
    Connection gallery(*this, Connection::GALLERY);
    if (!gallery.get())
        return false;
    Batch batch(*this, gallery.get());
    // The links go first, and if that fails the category row is not touched. No picture file is
    // noted for removal here, so the files of the category stay on disk.
    return batch.Finish(gal::DeleteCatBmpOfCategory(gallery.get(), category) &&
                        gal::DeleteCategoryRow(gallery.get(), category));
}

bool CFactoryGallery::DeleteButtonCategoryFromGalleryDB(int category) {
    IZAV_TRACE_FN("CFactoryGallery::DeleteButtonCategoryFromGalleryDB");
    Connection gallery(*this, Connection::GALLERY);
    if (!gallery.get())
        return false;
    Batch batch(*this, gallery.get());
    // The same order for buttons: first the CAT_BUT links, then the category. The button's actions
    // and picture files are not touched by this method.
    return batch.Finish(gal::DeleteCatButOfCategory(gallery.get(), category) &&
                        gal::DeleteCategoryRow(gallery.get(), category));
}

bool CFactoryGallery::DeleteButtonActionsFromGalleryDB(int button) {
    IZAV_TRACE_FN("CFactoryGallery::DeleteButtonActionsFromGalleryDB");
    Connection gallery(*this, Connection::GALLERY);
    if (!gallery.get())
        return false;
    Batch batch(*this, gallery.get());
    return batch.Finish(DeleteActionsOf(gallery.get(), button));
}

bool CFactoryGallery::DeleteActionsOf(COdbcConnection* gallery, int button) {
    bool ok = true;
    for (const CRecSetGalJoinButActActions& row : gal::ReadButtonActions(gallery, button, false)) {
        const int action = row.action.ACT_ID;
        // Codes go before the ACT_COD rows: CODES has no column for the action, so only ACT_COD
        // tells which codes belong to it.
        ok = gal::DeleteCodesOfAction(gallery, action) && ok;
        ok = gal::DeleteActCodOfAction(gallery, action) && ok;
        ok = gal::DeleteAction(gallery, action) && ok;
    }
    // BUT_ACT goes last because the loop above finds the actions through it. It is also run when
    // an earlier delete failed; ok then makes the caller's batch roll back.
    return gal::DeleteButActOfButton(gallery, button) && ok;
}
