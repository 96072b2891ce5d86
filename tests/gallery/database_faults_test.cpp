// The gallery and the IR code database when another program holds a lock on
// the file, or the file is damaged: the wait is bounded, the user is told
// which file and what it costs, and the data stays as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>

#include "editor/gallery/bitmap_page_logic.h"
#include "editor/gallery/connect_texts.h"
#include "editor/gallery/gallery_database.h"
#include "editor/gallery/ircode_database.h"
#include "editor/gallery/odbc_connection.h"
#include "support/gallery/gallery_fixture.h"
#include "support/scripted_notifier.h"

namespace gal = izav::gallery;
using izav::test::GalleryFixture;

namespace {

// Another program's connection holding the file's exclusive lock while it
// lives.
class ExclusiveLock {
public:
    explicit ExclusiveLock(const std::filesystem::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &m_db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~ExclusiveLock() { Release(); }
    void Release() {
        if (!m_db)
            return;
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
        m_db = nullptr;
    }

private:
    sqlite3* m_db = nullptr;
};

class DatabaseFaults : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GalleryFixture::DriverInstalled()) << "scripts/install-deps installs it";
        fx.RegisterSources();
        ASSERT_TRUE(fx.MakeGallery({"INSERT INTO CATEGORIES VALUES (1, 'Arrows')",
                                    "INSERT INTO GRP_CAT VALUES (1, 0, 1)"}));
    }
    COdbcConnection* OpenGallery() {
        return Odbc(fx.gallery.OpenDatabase(izav::GalleryConnectText()));
    }
    bool Told(const std::string& part) const {
        for (const std::string& text : prompt.Texts())
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }

    izav::test::ScriptedNotifier prompt;
    GalleryFixture fx;
};

} // namespace

TEST_F(DatabaseFaults, ALockedGalleryIsReportedBusyAndChangesNothing) {
    COdbcConnection* c = OpenGallery();
    ASSERT_NE(c, nullptr);
    ExclusiveLock other(fx.GalleryFile());
    gal::CBitmapPageLogic page(c, fx.GalleryBitmaps());
    // The driver's own wait is 100 s; the test's time limit would end it.
    EXPECT_EQ(page.NewCategory("Shapes").kind, gal::CBitmapPageLogic::NewCategoryResult::Failed);
    ASSERT_EQ(prompt.Texts().size(), 1u);
    EXPECT_TRUE(
        Told("The database " + fx.GalleryFile().string() + " is in use by another program"));
    // The rest of the same piece of work neither waits nor asks again.
    EXPECT_TRUE(gal::ReadCategories(c, gal::kBitmapGroup).empty());
    EXPECT_EQ(prompt.Texts().size(), 1u);

    other.Release();
    EXPECT_EQ(GalleryFixture::QueryInt(fx.GalleryFile(), "SELECT COUNT(*) FROM CATEGORIES"), 1);
    EXPECT_EQ(gal::ReadCategories(c, gal::kBitmapGroup).size(), 1u);
    EXPECT_EQ(page.NewCategory("Shapes").kind, gal::CBitmapPageLogic::NewCategoryResult::Added);
    EXPECT_EQ(prompt.Texts().size(), 1u);
}

TEST_F(DatabaseFaults, ADamagedDatabaseIsNamedWithWhatItCosts) {
    struct Case {
        const char* label;
        std::filesystem::path file;
        const char* costs;
        std::function<void(ICodeDatabase*)> use;
    };
    ASSERT_TRUE(fx.MakeIrCodes({}));
    const Case cases[] = {
        {"gallery, New category", fx.GalleryFile(), "The gallery can neither show nor keep",
         [this](ICodeDatabase* db) {
             gal::CBitmapPageLogic page(Odbc(db), fx.GalleryBitmaps());
             EXPECT_NE(page.NewCategory("Shapes").kind,
                       gal::CBitmapPageLogic::NewCategoryResult::Added);
         }},
        {"gallery, its lists", fx.GalleryFile(), "The gallery can neither show nor keep",
         [](ICodeDatabase* db) { EXPECT_TRUE(gal::ReadCategories(Odbc(db), 0).empty()); }},
        {"IR code database", fx.AppFolder() / "Database" / "riv4100dat.db",
         "IR codes cannot be chosen from the database",
         [](ICodeDatabase* db) { EXPECT_TRUE(izav::ircode::ReadDeviceTypes(db).empty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        prompt.Clear();
        std::ofstream(c.file, std::ios::binary | std::ios::trunc) << std::string(8192, '\x5a');
        CCeDatabase database;
        const bool gallery = c.file == fx.GalleryFile();
        ICodeDatabase* db = database.OpenDatabase(
            gallery ? izav::GalleryConnectText()
                    : std::string("ODBC;UID=Admin;PWD=x;DSN=") + izav::kIrCodeDsn);
        ASSERT_NE(db, nullptr); // SQLite reads the file at the first statement
        c.use(db);
        EXPECT_TRUE(Told("The database file " + c.file.string() + " is damaged")) << c.label;
        EXPECT_TRUE(Told(c.costs));
        EXPECT_TRUE(Told("everything else works as before"));
    }
}
