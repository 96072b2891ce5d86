// The first-run set-up of the databases and data sources, from an empty
// home and over what a user already has.
#include "editor/gallery/database_setup.h"

#include <gtest/gtest.h>
#include <odbcinst.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "editor/gallery/ce_database.h"
#include "editor/gallery/connect_texts.h"
#include "editor/gallery/gallery_database.h"
#include "editor/gallery/ircode_database.h"
#include "editor/gallery/odbc_connection.h"
#include "editor/model/values.h"
#include "platform/file_write.h"
#include "platform/image.h"
#include "platform/message_ids.h"
#include "platform/string_table.h"
#include "support/files/trace_capture.h"
#include "support/gallery/gallery_fixture.h"
#include "support/scripted_notifier.h"

namespace fs = std::filesystem;
namespace gal = izav::gallery;
using izav::test::GalleryFixture;

namespace {

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file below `dir` with its bytes.
std::map<std::string, std::string> Tree(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            files[fs::relative(e.path(), dir).string()] = ReadAll(e.path());
    return files;
}

class DatabaseSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GalleryFixture::DriverInstalled()) << "scripts/install-deps installs it";
        fs::remove_all(fx.AppFolder());
    }
    izav::test::ScriptedNotifier prompt;
    GalleryFixture fx; // its ODBCINI does not exist yet
};

TEST_F(DatabaseSetupTest, AnEmptyHomeGetsDatabasesPicturesAndSources) {
    ASSERT_TRUE(izav::SetUpDatabases(GalleryFixture::InstallFolder(), fx.AppFolder()));

    // The sources are the editor's own, named for its process only; the
    // user's file is not made.
    const fs::path own = izav::EditorOdbcIni(fx.AppFolder());
    EXPECT_EQ(own, fx.AppFolder() / "odbc.ini");
    EXPECT_EQ(std::string(std::getenv("ODBCINI")), own.string());
    EXPECT_FALSE(fs::exists(fx.OdbcIni()));
    const std::string ini = ReadAll(own);
    struct stat st {};
    ASSERT_EQ(::stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (const std::string& entry :
         {"[VEVARUD_EDIT_GALLERY]\nDescription=DuvorudIzav VEVARUD_EDIT_GALLERY\nDriver=SQLite3\n"
          "Database=" +
              fx.GalleryFile().string() + "\nNoCreat=1\n",
          "[VEVARUD_EDIT_IMPORT]\nDescription=DuvorudIzav VEVARUD_EDIT_IMPORT\nDriver=SQLite3\n"
          "Database=" +
              fx.ImportFile().string() + "\nNoCreat=1\n",
          "[RIV4100DAT]\nDescription=DuvorudIzav RIV4100DAT\nDriver=SQLite3\nDatabase=" +
              (fx.AppFolder() / "Database" / "riv4100dat.db").string() + "\nNoCreat=1\n"})
        EXPECT_NE(ini.find(entry), std::string::npos) << entry;
    EXPECT_FALSE(fs::exists(fx.ImportFile())); // made by each import
    // Nothing half-made is left beside the databases.
    for (const auto& [name, bytes] : Tree(fx.AppFolder()))
        EXPECT_EQ(name.find(".db."), std::string::npos) << name;

    // The starter gallery through its data source.
    COdbcConnection* g = Odbc(fx.gallery.OpenDatabase(izav::GalleryConnectText()));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(gal::ReadCategories(g, 0).size(), 2u);
    EXPECT_EQ(gal::ReadCategories(g, 1).size(), 1u);
    const auto general = gal::ReadGeneral(g);
    ASSERT_TRUE(general);
    EXPECT_EQ(general->GEN_DB_VERSION, 1);
    const auto def = gal::ReadDefaultButton(g);
    ASSERT_TRUE(def);
    EXPECT_EQ(def->button.BUT_ID, general->GEN_DEFAULT_BUTTON_ID);
    const auto bitmaps = gal::ReadAllBitmaps(g);
    EXPECT_EQ(bitmaps.size(), 7u);
    // A list reads the names alone: the same ones, in the same order.
    std::vector<std::string> names;
    for (const auto& row : bitmaps)
        names.push_back(row.bitmap.BMP_FILENAME);
    EXPECT_EQ(gal::ReadAllBitmapNames(g), names);
    for (const auto& category : gal::ReadCategories(g, 0)) {
        names.clear();
        for (const auto& row : gal::ReadCategoryBitmaps(g, category.category.CAT_ID))
            names.push_back(row.bitmap.BMP_FILENAME);
        EXPECT_FALSE(names.empty());
        EXPECT_EQ(gal::ReadCategoryBitmapNames(g, category.category.CAT_ID), names);
    }
    // Every picture the gallery names is there and is a picture.
    for (const auto& row : gal::ReadButtons(g, std::nullopt)) {
        for (int state = 0; state < 4; ++state) {
            if (const int id = row.button.GetBitmapId(state); id >= 0) {
                EXPECT_TRUE(gal::ReadBitmap(g, id));
            }
        }
    }
    int pictures = 0;
    for (const auto& e : fs::directory_iterator(fx.GalleryBitmaps())) {
        izav::Image image;
        EXPECT_TRUE(izav::ReadImageFile(e.path(), image)) << e.path();
        EXPECT_FALSE(image.IsEmpty());
        ++pictures;
    }
    EXPECT_EQ(pictures, 9);

    // The sample IR code database.
    ICodeDatabase* ir = fx.ircode.OpenDatabase("ODBC;UID=Admin;PWD=k2Rw7Tq8;DSN=RIV4100DAT");
    ASSERT_NE(ir, nullptr);
    const auto devices = izav::ircode::ReadDeviceTypes(ir);
    ASSERT_EQ(devices.size(), 5u);
    ASSERT_FALSE(izav::ircode::ReadBrands(ir, devices[0].DEV_ID).empty());
    // The ids every new device starts with name one of its code sets.
    const CExtendedData starting;
    EXPECT_TRUE(izav::ircode::InternalIdsOfCodeSet(ir, starting.GetDeviceId().GetDeviceId(),
                                                   starting.GetBrandId().GetBrandId(),
                                                   starting.GetCodeSetId().GetCodeSetId()));
    EXPECT_TRUE(prompt.History().empty());
}

TEST_F(DatabaseSetupTest, ARerunAndTheUsersOwnEntriesChangeNothing) {
    // The user's own file with a gallery source, a comment and another
    // program's source, and a gallery of theirs.
    const std::string mine = "; my sources\n[vevarud_edit_gallery]\nDriver=SQLite3\nDatabase=" +
                             fx.GalleryFile().string() + "\n[Mine]\nX=1";
    std::ofstream(fx.OdbcIni()) << mine;
    ASSERT_TRUE(fx.MakeGallery({"INSERT INTO CATEGORIES VALUES (0, 'mine')"}));
    const std::string gallery = ReadAll(fx.GalleryFile());

    ASSERT_TRUE(izav::SetUpDatabases(GalleryFixture::InstallFolder(), fx.AppFolder()));
    EXPECT_EQ(ReadAll(fx.OdbcIni()), mine);
    const std::string ini = ReadAll(izav::EditorOdbcIni(fx.AppFolder()));
    for (const char* section : {"[VEVARUD_EDIT_GALLERY]", "[VEVARUD_EDIT_IMPORT]", "[RIV4100DAT]"})
        EXPECT_NE(ini.find(section), std::string::npos) << section;
    EXPECT_EQ(ini.find("[Mine]"), std::string::npos);
    EXPECT_EQ(ReadAll(fx.GalleryFile()), gallery);
    EXPECT_TRUE(fs::is_empty(fx.GalleryBitmaps())); // no starter pictures for their gallery

    const auto before = Tree(fx.AppFolder());
    ASSERT_TRUE(izav::SetUpDatabases(GalleryFixture::InstallFolder(), fx.AppFolder()));
    EXPECT_EQ(ReadAll(fx.OdbcIni()), mine);
    EXPECT_EQ(Tree(fx.AppFolder()), before);
}

// HOME need not be the account's home folder (a test home, sudo -E), and
// ODBCINI need not be set: the sources the editor writes are the ones the
// driver manager reads, and nothing goes into HOME.
TEST_F(DatabaseSetupTest, SourcesAreFoundWhenHomeIsNotTheAccountsFolder) {
    const std::string oldIni = std::getenv("ODBCINI") ? std::getenv("ODBCINI") : "";
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const fs::path home = fx.OdbcIni().parent_path() / "other-home";
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("ODBCINI");
    izav::ForgetOdbcIniCache();

    const bool made = izav::SetUpDatabases(GalleryFixture::InstallFolder(), fx.AppFolder());
    const char* named = std::getenv("ODBCINI");
    const std::string seen = named ? named : "";
    const bool opened = Odbc(fx.gallery.OpenDatabase(izav::GalleryConnectText())) != nullptr;
    fx.gallery.CloseDatabase();

    ::setenv("HOME", oldHome.c_str(), 1);
    ::setenv("ODBCINI", oldIni.c_str(), 1);
    izav::ForgetOdbcIniCache();
    EXPECT_TRUE(made);
    EXPECT_EQ(seen, izav::EditorOdbcIni(fx.AppFolder()).string());
    EXPECT_TRUE(fs::is_empty(home));
    EXPECT_TRUE(opened);
}

// One run in another application folder (DUVORUDIZAV_HOME), then a run in
// the usual one: each run's databases are its own folder's, whatever the
// user's file holds. The sections an earlier version of the editor appended
// there (naming the other folder) are taken out, and nothing else of it.
TEST_F(DatabaseSetupTest, TheDatabasesAreAlwaysThoseOfTheCurrentApplicationFolder) {
    const fs::path other = fx.AppFolder().parent_path() / "moved";
    const std::string mine = "; my sources\n[Mine]\nDriver=SQLite3\nDatabase=/data/mine.db\n";
    const std::string users = "[VEVARUD_EDIT_GALLERY]\nDriver=SQLite3\nDatabase=/data/g.db\n";
    std::string stale = mine;
    for (const char* dsn : {"VEVARUD_EDIT_GALLERY", "VEVARUD_EDIT_IMPORT", "RIV4100DAT"})
        stale += std::string("\n[") + dsn + "]\nDescription=DuvorudIzav " + dsn +
                 "\nDriver=SQLite3\nDatabase=" + (other / "Gallery" / "gallery.db").string() +
                 "\nNoCreat=1\n";
    std::ofstream(fx.OdbcIni()) << stale << "\n" << users;

    struct Run {
        fs::path folder;
        const char* category;
    };
    for (const Run& run :
         {Run{other, "other"}, Run{fx.AppFolder(), "usual"}, Run{other, "other"}}) {
        SCOPED_TRACE(run.folder.string());
        const fs::path file = run.folder / "Gallery" / "gallery.db";
        if (!fs::exists(file)) {
            ASSERT_TRUE(GalleryFixture::MakeGalleryFile(
                file, {"INSERT INTO GENERAL VALUES (0, -1, 1)",
                       std::string("INSERT INTO CATEGORIES VALUES (0, '") + run.category + "')"}));
        }
        ASSERT_TRUE(izav::SetUpDatabases(GalleryFixture::InstallFolder(), run.folder));
        COdbcConnection* g = Odbc(fx.gallery.OpenDatabase(izav::GalleryConnectText()));
        ASSERT_NE(g, nullptr);
        izav::db::CStatement* names = g->Statement("SELECT CAT_NAME FROM CATEGORIES");
        ASSERT_NE(names, nullptr);
        const auto categories = izav::db::QueryRows<std::string>(
            *names, {}, [](izav::db::CStatement& st) { return st.GetText(1); });
        ASSERT_TRUE(categories);
        EXPECT_EQ(*categories, std::vector<std::string>{run.category});
        EXPECT_EQ(fx.gallery.GetDatabaseDirectory(), (run.folder / "Gallery").string());
        fx.gallery.CloseDatabase();
        // A section the user wrote under the editor's name stays.
        EXPECT_EQ(ReadAll(fx.OdbcIni()), mine + "\n" + users);
        // The next run starts as the editor does, from the user's ODBCINI.
        ::setenv("ODBCINI", fx.OdbcIni().c_str(), 1);
    }
    EXPECT_TRUE(prompt.History().empty());
}

// A section as an earlier version of the editor appended it to the user's
// file (after a blank line).
std::string EarlierSection(const std::string& dsn) {
    return "\n[" + dsn + "]\nDescription=DuvorudIzav " + dsn +
           "\nDriver=SQLite3\nDatabase=/home/old/.local/share/DuvorudIzav/x.db\nNoCreat=1\n";
}

struct UserIniCase {
    const char* name;
    std::string before, after;
    bool traced; // the trace says why a section under the editor's name stays
};

void PrintTo(const UserIniCase& c, std::ostream* os) {
    *os << c.name;
}

class UserOdbcIni : public DatabaseSetupTest, public ::testing::WithParamInterface<UserIniCase> {};

// A start takes out of the user's ~/.odbc.ini the sections an earlier
// version wrote, only when all of each is what it wrote; anything else of
// the file, a section under the editor's name that holds a line of the
// user's included, stays byte for byte, and the file keeps its mode.
TEST_P(UserOdbcIni, OnlyWhatEarlierVersionsWroteIsTakenOut) {
    const UserIniCase& c = GetParam();
    std::ofstream(fx.OdbcIni(), std::ios::binary) << c.before;
    ASSERT_EQ(::chmod(fx.OdbcIni().c_str(), 0640), 0);
    izav::test::TraceCapture trace;

    ASSERT_TRUE(izav::SetUpDatabases(GalleryFixture::InstallFolder(), fx.AppFolder()));

    EXPECT_EQ(ReadAll(fx.OdbcIni()), c.after);
    struct stat st {};
    ASSERT_EQ(::stat(fx.OdbcIni().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    int said = 0;
    for (const std::string& line : trace.Lines())
        said += line.find("left as they are") != std::string::npos;
    EXPECT_EQ(said, c.traced ? 1 : 0);
    for (const auto& entry : fs::directory_iterator(fx.OdbcIni().parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(izav::kReplacementMark), std::string::npos)
            << entry.path();
}

const std::string kForeign = "[Foreign]\nDriver=Other\nDatabase=/srv/foreign.db\n";
const std::string kRiv = EarlierSection("RIV4100DAT");

INSTANTIATE_TEST_SUITE_P(
    Cases, UserOdbcIni,
    ::testing::Values(
        UserIniCase{"AnExactEarlierSection", kForeign + kRiv, kForeign, false},
        UserIniCase{"AllThreeEarlierSections",
                    kForeign + EarlierSection("VEVARUD_EDIT_GALLERY") +
                        EarlierSection("VEVARUD_EDIT_IMPORT") + kRiv,
                    kForeign, false},
        UserIniCase{"ASectionWithAUsersLine", kForeign + kRiv + "ReadOnly=1\n",
                    kForeign + kRiv + "ReadOnly=1\n", true},
        UserIniCase{"ASectionWithAComment",
                    kForeign + "\n[RIV4100DAT]\n; the remote's codes\n" +
                        kRiv.substr(kRiv.find("Description=")),
                    kForeign + "\n[RIV4100DAT]\n; the remote's codes\n" +
                        kRiv.substr(kRiv.find("Description=")),
                    true},
        UserIniCase{"ACommentAfterASection", kForeign + kRiv + "; keep\n",
                    kForeign + kRiv + "; keep\n", true},
        UserIniCase{"FollowedByAnotherProgramsSection", kForeign + kRiv + "[Next]\nDriver=Next\n",
                    kForeign + "[Next]\nDriver=Next\n", false},
        UserIniCase{"FollowedByABlankLineAndAnotherSection",
                    kForeign + kRiv + "\n[Next]\nDriver=Next\n",
                    kForeign + "\n[Next]\nDriver=Next\n", false},
        UserIniCase{"AnEarlierSectionWithoutItsLastLineEnd",
                    kForeign + kRiv.substr(0, kRiv.size() - 1), kForeign, false},
        UserIniCase{"AUsersLineWithoutALineEnd", kForeign + kRiv + "ReadOnly=1",
                    kForeign + kRiv + "ReadOnly=1", true},
        UserIniCase{"AFileOfTheUsersOwnWithoutALineEnd", kForeign + "Trace=1", kForeign + "Trace=1",
                    false},
        UserIniCase{
            "AnotherDescription",
            kForeign + "\n[RIV4100DAT]\nDescription=mine\n" + kRiv.substr(kRiv.find("Driver=")),
            kForeign + "\n[RIV4100DAT]\nDescription=mine\n" + kRiv.substr(kRiv.find("Driver=")),
            true}),
    [](const auto& info) { return std::string(info.param.name); });

// Why a database cannot be opened names its file and the reason; the open
// itself stays quiet about it (it runs at every look-up), and once put
// right the database opens again.
TEST_F(DatabaseSetupTest, WhyADatabaseCannotBeOpenedNamesItsFileAndTheReason) {
    const std::string opening = izav::LoadString(izav::IDS_DATABASE_OPEN_FAILED);
    struct Case {
        const char* label;
        std::function<void()> spoil;
        std::string file, reason;
    };
    const Case cases[] = {
        {"removed", [&] { fs::remove(fx.GalleryFile()); }, fx.GalleryFile().string(),
         std::strerror(ENOENT)},
        {"a folder",
         [&] {
             fs::remove(fx.GalleryFile());
             fs::create_directories(fx.GalleryFile());
         },
         fx.GalleryFile().string(), "It is a folder"},
        {"no data source", [&] { std::ofstream(izav::EditorOdbcIni(fx.AppFolder())) << ""; }, "",
         "The data source VEVARUD_EDIT_GALLERY is not set up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(izav::SetUpDatabases(GalleryFixture::InstallFolder(), fx.AppFolder()));
        EXPECT_EQ(izav::DatabaseOpenFailure(izav::GalleryConnectText()), "");
        c.spoil();
        izav::ForgetOdbcIniCache();
        EXPECT_EQ(fx.gallery.OpenDatabase(izav::GalleryConnectText()), nullptr);
        EXPECT_EQ(izav::DatabaseOpenFailure(izav::GalleryConnectText()),
                  opening + "\n" + c.file + (c.file.empty() ? "" : ": ") + c.reason +
                      ".\nThe gallery can neither show nor keep buttons and bitmaps.");
        // Put right, it opens again.
        std::error_code ec;
        fs::remove_all(fx.GalleryFile(), ec);
        ASSERT_TRUE(izav::SetUpDatabases(GalleryFixture::InstallFolder(), fx.AppFolder()));
        EXPECT_NE(fx.gallery.OpenDatabase(izav::GalleryConnectText()), nullptr);
        fx.gallery.CloseDatabase();
    }
    EXPECT_TRUE(prompt.History().empty());
}

TEST_F(DatabaseSetupTest, MissingSchemasMakeNoDatabase) {
    const fs::path nowhere = fx.AppFolder().parent_path() / "no-install";
    EXPECT_FALSE(izav::SetUpDatabases(nowhere, fx.AppFolder()));
    EXPECT_FALSE(fs::exists(fx.GalleryFile()));
    EXPECT_FALSE(fs::exists(fx.AppFolder() / "Database" / "riv4100dat.db"));
    EXPECT_TRUE(fs::is_empty(fx.AppFolder() / "Database"));
}

} // namespace

namespace {

std::string DatabaseOf(const char* dsn) {
    char value[512] = {};
    SQLGetPrivateProfileString(dsn, "Database", "", value, sizeof value, "odbc.ini");
    return value;
}

} // namespace

TEST(OdbcIniCache, ASourceWrittenByHandIsSeenAfterwardsAndTheFileIsLeftAlone) {
    GalleryFixture fx;
    const std::string before = "; the user's own comment\n[IZAV_CACHED]\nDatabase=/first.db\n";
    std::ofstream(fx.OdbcIni()) << before;
    GalleryFixture::FlushOdbcIniCache();
    ASSERT_EQ(DatabaseOf("IZAV_CACHED"), "/first.db");
    const std::string after = "; the user's own comment\n[IZAV_CACHED]\nDatabase=/second.db\n";
    std::ofstream(fx.OdbcIni()) << after;
    izav::ForgetOdbcIniCache();
    EXPECT_EQ(DatabaseOf("IZAV_CACHED"), "/second.db");
    EXPECT_EQ(ReadAll(fx.OdbcIni()), after); // comments and all
}
