// The gallery factory on real SQLite databases: imports (Merge and Replace)
// from an extracted gallery export, the deletes, the connection rule, and
// what a hostile export can and cannot do.
#include "editor/gallery/factory_gallery.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "editor/gallery/gallery_database.h"
#include "editor/gallery/odbc_connection.h"
#include "support/case_names.h"
#include "support/file_size_limit.h"
#include "support/gallery/gallery_fixture.h"
#include "support/scripted_notifier.h"

namespace fs = std::filesystem;
namespace gal = izav::gallery;
using izav::test::GalleryFixture;

namespace {

// An import with two bitmap categories ("Icons": 2 pictures, "Logos": 1),
// one button category ("Remote") with two buttons: "Play" with a picture
// for two states and an IR action of 3 bytes plus a beep; "Stop" plain.
std::vector<std::string> StandardImport() {
    // The face picture, bitmap 23, is in no category: the bitmap import leaves it behind, and it
    // arrives only with "Play". A full import into an empty gallery therefore gives 3 bitmaps from
    // the categories and 2 from the button's two states. The bytes of action 40 are linked out of
    // order; sorted by their order number they are 7, 255, 0.
    return {
        "INSERT INTO CATEGORIES VALUES (10, 'Icons'), (11, 'Logos'), (12, 'Remote')",
        "INSERT INTO GRP_CAT VALUES (1, 0, 10), (2, 0, 11), (3, 1, 12)",
        "INSERT INTO BITMAPS VALUES (20, 'a.bmp'), (21, 'b.PNG'), (22, 'c.png'), (23, 'face.bmp')",
        "INSERT INTO CAT_BMP VALUES (1, 10, 20), (2, 10, 21), (3, 11, 22)",
        "INSERT INTO BUTTONS (BUT_ID, BUT_LABEL, BUT_BMP_ACT_RELEASED, BUT_BMP_ACT_PRESSED, "
        "BUT_BMP_IACT_RELEASED, BUT_BMP_IACT_PRESSED, BUT_CLR_ACT_BACK_RELEASED, BUT_FONTSIZE, "
        "BUT_WIDTH, BUT_HEIGHT, BUT_GID, BUT_FUNCTION_ID) VALUES "
        "(30, 'Play', 23, 23, -1, -1, 255, 8, 60, 30, 5, 7), "
        "(31, 'Stop', -1, -1, -1, -1, 0, 10, 40, 20, -1, -1)",
        "INSERT INTO CAT_BUT VALUES (1, 30, 12, NULL), (2, 31, 12, NULL)",
        "INSERT INTO ACTIONS VALUES (40, 0, 0, 12, 1, -1, 2, -1), (41, 2, 1, 5, -1, 2000, -1, 50)",
        "INSERT INTO BUT_ACT VALUES (1, 30, 40), (2, 30, 41)",
        "INSERT INTO CODES VALUES (50, 7), (51, 255), (52, 0)",
        "INSERT INTO ACT_COD VALUES (1, 40, 51, 1), (2, 40, 50, 0), (3, 40, 52, 2)",
    };
}

// Gives the tests a gallery and an import, both reached through registered data sources, and ways
// to look at the result from outside the factory. A test first makes the database files and
// pictures, then runs CFactoryGallery, and then compares row counts, picture bytes or a snapshot.
// SetUp registers the sources first, since the factory opens its databases by source name.
class FactoryGalleryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GalleryFixture::DriverInstalled()) << "scripts/install-deps installs it";
        fx.RegisterSources();
    }
    // The contents are single letters, not real images. The import renames the pictures but copies
    // their bytes, so the letter shows which source a stored file came from.
    void PutStandardPictures() {
        fx.PutImportPicture("a.bmp", "A");
        fx.PutImportPicture("b.PNG", "B");
        fx.PutImportPicture("c.png", "C");
        fx.PutImportPicture("face.bmp", "F");
    }
    // The table name goes into the SQL text as it is, so pass a plain table name, optionally with
    // a WHERE clause behind it. The query takes the file's path rather than the factory's
    // connection.
    int Count(const std::string& table) {
        return GalleryFixture::QueryInt(fx.GalleryFile(), "SELECT COUNT(*) FROM " + table);
    }
    // Binary mode keeps the bytes unchanged. A file that is missing or cannot be opened gives an
    // empty string, so comparing with non-empty content also shows that the file exists.
    std::string Read(const std::string& picture) {
        std::ifstream in(fx.GalleryBitmaps() / picture, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The whole gallery as text: every table's rows and the picture files.
    std::string Snapshot() {
        // Tables go in as row counts, such as "CATEGORIES=3", and pictures as name and whole
        // content, such as "bmp0.bmp:zero". Two snapshots are equal when the counts, the file
        // names and the bytes all agree.
        std::string s;
        for (const char* t : {"GENERAL", "CATEGORIES", "GRP_CAT", "BITMAPS", "CAT_BMP", "BUTTONS",
                              "CAT_BUT", "BUT_ACT", "ACTIONS", "ACT_COD", "CODES"})
            s += std::string(t) + "=" + std::to_string(Count(t)) + " ";
        // A folder can stand where a picture would, as bmp4.png does in the failing Replace below.
        // It has no bytes to read, so it is entered as "dir".
        for (const std::string& p : fx.GalleryPictures())
            s += p + ":" + (fs::is_directory(fx.GalleryBitmaps() / p) ? "dir" : Read(p)) + " ";
        return s;
    }

    // Declared before the fixture, so it is built first and destroyed last. Tests that expect a
    // silent run check that its history is empty.
    izav::test::ScriptedNotifier prompt;
    GalleryFixture fx;
};

TEST_F(FactoryGalleryTest, MergeCopiesBitmapsButtonsActionsAndCodes) {
    // Bitmap id 0 and the name bmp0.bmp are taken, so the new pictures must start at id 1. The
    // category differs from the imported "Icons" only in case.
    ASSERT_TRUE(fx.MakeGallery(
        {"INSERT INTO CATEGORIES VALUES (0, 'icons')", "INSERT INTO GRP_CAT VALUES (0, 0, 0)",
         "INSERT INTO BITMAPS VALUES (0, 'bmp0.bmp')", "INSERT INTO CAT_BMP VALUES (0, 0, 0)"}));
    fx.PutGalleryPicture("bmp0.bmp");
    ASSERT_TRUE(fx.MakeImport(StandardImport()));
    PutStandardPictures();
    CFactoryGallery factory(&fx.app, fx.AppFolder());

    // The three category pictures are imported first and get ids 1 to 3; the faces of "Play" come
    // after them with the buttons.
    ASSERT_TRUE(factory.ImportBitmapsInGalleryDB(false));
    ASSERT_TRUE(factory.CanImportButtons());
    ASSERT_TRUE(factory.ImportButtonsInGalleryDB(false));

    // The connection rule: all that was opened is closed again.
    EXPECT_EQ(fx.gallery.GetDatabase(), nullptr);
    EXPECT_EQ(fx.import.GetDatabase(), nullptr);

    // The factory has closed its own connection by now, so the test opens one to read the result
    // through the gallery's own functions.
    fx.gallery.OpenDatabase("DSN=VEVARUD_EDIT_GALLERY");
    COdbcConnection* g = Odbc(fx.gallery.GetDatabase());
    ASSERT_NE(g, nullptr);
    // "Icons" went into the existing "icons" (names compare without case).
    const auto bitmapCategories = gal::ReadCategories(g, 0);
    // "Icons" is merged into "icons" and "Logos" is new, which makes two and not three.
    ASSERT_EQ(bitmapCategories.size(), 2u);
    const auto icons = gal::FindCategory(g, 0, "ICONS");
    ASSERT_TRUE(icons);
    // The existing category keeps its id 0, so what already pointed to it still does.
    EXPECT_EQ(icons->category.CAT_ID, 0);
    // One picture was there and two came from the import.
    EXPECT_EQ(gal::ReadCategoryBitmaps(g, 0).size(), 3u);
    // New names from the new ids; png in any case stays png.
    EXPECT_TRUE(gal::ReadBitmapByName(g, "bmp1.bmp"));
    EXPECT_TRUE(gal::ReadBitmapByName(g, "bmp2.png"));
    EXPECT_TRUE(gal::ReadBitmapByName(g, "bmp3.png"));
    EXPECT_EQ(Read("bmp1.bmp"), "A");
    EXPECT_EQ(Read("bmp2.png"), "B");

    const auto buttons = gal::ReadGroupButtons(g, true);
    ASSERT_EQ(buttons.size(), 2u);
    // This is a reference into the vector, so buttons must stay alive and unchanged while play is
    // used.
    const CRecSetGalButtons& play = buttons[0].button;
    EXPECT_EQ(play.BUT_LABEL, "Play");
    EXPECT_EQ(buttons[0].category.CAT_NAME, "Remote");
    EXPECT_EQ(play.BUT_GID, 5);
    EXPECT_EQ(play.BUT_FUNCTION_ID, 7);
    EXPECT_EQ(play.BUT_CLR_ACT_BACK_RELEASED, 255);
    EXPECT_EQ(play.BUT_WIDTH, 60);
    // Each state's picture is copied (and filed in the button's category).
    EXPECT_GE(play.BUT_BMP_ACT_RELEASED, 0);
    // Both states name bitmap 23 in the import, yet they get different ids here: the picture is
    // copied once for each state that uses it, not shared.
    EXPECT_NE(play.BUT_BMP_ACT_RELEASED, play.BUT_BMP_ACT_PRESSED);
    EXPECT_EQ(play.BUT_BMP_IACT_RELEASED, -1);
    // The two copies of face.bmp, one for the released and one for the pressed state.
    EXPECT_EQ(gal::ReadCategoryBitmaps(g, buttons[0].category.CAT_ID).size(), 2u);
    // The import has NULL as the order number, and it stays without a value rather than turning
    // into 0.
    EXPECT_FALSE(buttons[0].catBut.CBU_ORDERNR.has_value());

    const auto actions = gal::ReadButtonActions(g, play.BUT_ID, true);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].action.ACT_TYPE, 0);
    EXPECT_EQ(actions[0].action.ACT_IRCODE_TYPE, 2);
    EXPECT_DOUBLE_EQ(actions[0].action.ACT_DURATION, 12);
    EXPECT_EQ(actions[1].action.ACT_FREQUENCY, 2000);
    EXPECT_DOUBLE_EQ(actions[1].action.ACT_VOLUME, 50);
    const auto bytes = gal::ReadActionCodes(g, actions[0].action.ACT_ID, true);
    // The codes were linked as 51, 50, 52; reading by order number gives 50, 51, 52, and so the
    // bytes 7, 255, 0.
    ASSERT_EQ(bytes.size(), 3u);
    EXPECT_EQ(bytes[0].code.COD_CODE, 7);
    EXPECT_EQ(bytes[1].code.COD_CODE, 255);
    EXPECT_EQ(bytes[2].code.COD_CODE, 0);
    // A successful import shows the user no message.
    EXPECT_TRUE(prompt.History().empty());
}

TEST_F(FactoryGalleryTest, MergeTwiceAddsNothingTheSecondTime) {
    // Importing the same export again (as the gallery's own export would
    // be) leaves every category, bitmap and button as the first merge did.
    ASSERT_TRUE(fx.MakeGallery());
    ASSERT_TRUE(fx.MakeImport(StandardImport()));
    PutStandardPictures();
    CFactoryGallery factory(&fx.app, fx.AppFolder());
    std::string once;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(factory.ImportBitmapsInGalleryDB(false));
        ASSERT_TRUE(factory.ImportButtonsInGalleryDB(false));
        // The snapshot is taken after the first round, so the check after the loop compares the
        // second round with it.
        if (i == 0)
            once = Snapshot();
    }
    EXPECT_EQ(Snapshot(), once);
    EXPECT_EQ(Count("CATEGORIES"), 3);
    EXPECT_EQ(Count("BUTTONS"), 2);
    // Three pictures from the categories and one copy of face.bmp for each of the two states of
    // "Play".
    EXPECT_EQ(Count("BITMAPS"), 3 + 2);
    // The three bytes of the IR action. The beep and the button "Stop" have no codes.
    EXPECT_EQ(Count("CODES"), 3);
    EXPECT_EQ(fx.GalleryPictures().size(), 5u);
}

TEST_F(FactoryGalleryTest, MergeStillAddsWhatDiffers) {
    // Same names, other content: a changed picture, a button with another
    // label and one with other action bytes are all added.
    ASSERT_TRUE(fx.MakeGallery());
    ASSERT_TRUE(fx.MakeImport(StandardImport()));
    PutStandardPictures();
    CFactoryGallery factory(&fx.app, fx.AppFolder());
    ASSERT_TRUE(factory.ImportBitmapsInGalleryDB(false));
    ASSERT_TRUE(factory.ImportButtonsInGalleryDB(false));

    // The name stays a.bmp and only the bytes change, so this picture is told apart by its
    // content.
    fx.PutImportPicture("a.bmp", "A2");
    // "Stop" becomes "Pause", and the first byte of "Play" goes from 7 to 8 while its label, size
    // and colours stay the same. A button thus counts as known only if its action bytes agree too.
    ASSERT_TRUE(GalleryFixture::Exec(fx.ImportFile(),
                                     {"UPDATE BUTTONS SET BUT_LABEL = 'Pause' WHERE BUT_ID = 31",
                                      "UPDATE CODES SET COD_CODE = 8 WHERE COD_ID = 50"}));
    ASSERT_TRUE(factory.ImportBitmapsInGalleryDB(false));
    ASSERT_TRUE(factory.ImportButtonsInGalleryDB(false));
    // Categories are matched by name, and no name has changed.
    EXPECT_EQ(Count("CATEGORIES"), 3);
    EXPECT_EQ(Count("BUTTONS"), 4);         // "Pause" and the "Play" with other bytes
    EXPECT_EQ(Count("BITMAPS"), 5 + 1 + 2); // "A2", and the new "Play"'s two faces
    // The changed "Play" is stored as a whole new button with all its bytes 8, 255, 0, so 3 + 3 =
    // 6, although two of the bytes equal stored ones.
    EXPECT_EQ(Count("CODES"), 6);
}

TEST_F(FactoryGalleryTest, ReplaceEmptiesTheGroupButLeavesButtonPictures) {
    // Group 0 holds the bitmap categories "Old" and "Empty", group 1 the button category
    // "Buttons". Bitmap 5 belongs to the latter and is the face of button 0, so a Replace of the
    // bitmaps has to leave it alone.
    ASSERT_TRUE(fx.MakeGallery({
        "INSERT INTO CATEGORIES VALUES (0, 'Old'), (1, 'Empty'), (2, 'Buttons')",
        "INSERT INTO GRP_CAT VALUES (0, 0, 0), (1, 0, 1), (2, 1, 2)",
        "INSERT INTO BITMAPS VALUES (0, 'bmp0.bmp'), (5, 'bmp5.png')",
        "INSERT INTO CAT_BMP VALUES (0, 0, 0), (1, 2, 5)",
        "INSERT INTO BUTTONS (BUT_ID, BUT_LABEL, BUT_BMP_ACT_RELEASED) VALUES (0, 'Keep', 5)",
        "INSERT INTO CAT_BUT VALUES (0, 0, 2, 0)",
    }));
    fx.PutGalleryPicture("bmp0.bmp");
    fx.PutGalleryPicture("bmp5.png", "button face");
    ASSERT_TRUE(fx.MakeImport(StandardImport()));
    PutStandardPictures();
    CFactoryGallery factory(&fx.app, fx.AppFolder());

    ASSERT_TRUE(factory.ImportBitmapsInGalleryDB(true));

    EXPECT_EQ(GalleryFixture::QueryInt(fx.GalleryFile(),
                                       "SELECT COUNT(*) FROM CATEGORIES WHERE CAT_NAME IN "
                                       "('Old', 'Empty')"),
              0); // also the empty one
    EXPECT_EQ(
        GalleryFixture::QueryInt(fx.GalleryFile(), "SELECT COUNT(*) FROM BITMAPS WHERE BMP_ID = 0"),
        0);
    // The file goes together with its row; the picture of the button category, checked next, stays
    // with its old bytes.
    EXPECT_FALSE(fs::exists(fx.GalleryBitmaps() / "bmp0.bmp"));
    EXPECT_EQ(Read("bmp5.png"), "button face");
    EXPECT_EQ(Count("BUTTONS"), 1);
    // Only the imported "Icons" and "Logos" are left in group 0.
    EXPECT_EQ(GalleryFixture::QueryInt(fx.GalleryFile(),
                                       "SELECT COUNT(*) FROM GRP_CAT WHERE GC_GRP_ID = 0"),
              2);
    // New ids start above the old ones.
    EXPECT_EQ(GalleryFixture::QueryInt(fx.GalleryFile(), "SELECT MIN(BMP_ID) FROM BITMAPS WHERE "
                                                         "BMP_ID <> 5"),
              6);
}

TEST_F(FactoryGalleryTest, ReplaceFailingAtTheThirdCopyLeavesAllAsItWas) {
    // With ids 0 and 1 taken, the three imported pictures would become bmp2.bmp, bmp3.png and
    // bmp4.png.
    ASSERT_TRUE(fx.MakeGallery({
        "INSERT INTO CATEGORIES VALUES (0, 'Old')",
        "INSERT INTO GRP_CAT VALUES (0, 0, 0)",
        "INSERT INTO BITMAPS VALUES (0, 'bmp0.bmp'), (1, 'bmp1.png')",
        "INSERT INTO CAT_BMP VALUES (0, 0, 0), (1, 0, 1)",
    }));
    fx.PutGalleryPicture("bmp0.bmp", "zero");
    fx.PutGalleryPicture("bmp1.png", "one");
    ASSERT_TRUE(fx.MakeImport(StandardImport()));
    PutStandardPictures();
    // The third new picture (id 4) cannot be written.
    fs::create_directory(fx.GalleryBitmaps() / "bmp4.png");
    // Taken after the blocking folder is made, so that the folder is part of both snapshots.
    const std::string before = Snapshot();
    CFactoryGallery factory(&fx.app, fx.AppFolder());

    // By the third copy two pictures have already been handled and the old ones are due to go, so
    // undoing must cover new rows, new files and the deletes alike.
    EXPECT_FALSE(factory.ImportBitmapsInGalleryDB(true));

    EXPECT_EQ(Snapshot(), before);
    // Neither bmp2.bmp nor bmp3.png remains, and no temporary file with a leading dot either,
    // since those would be listed too.
    EXPECT_EQ(fx.GalleryPictures(), (std::vector<std::string>{"bmp0.bmp", "bmp1.png", "bmp4.png"}));
}

// A picture that cannot be written halfway through a Merge (the disk is
// full for it) leaves the gallery as it was: no row, no picture, no
// temporary file.
TEST_F(FactoryGalleryTest, MergeFailingAtAPictureWriteLeavesAllAsItWas) {
    ASSERT_TRUE(fx.MakeGallery({
        "INSERT INTO CATEGORIES VALUES (0, 'Old')",
        "INSERT INTO GRP_CAT VALUES (0, 0, 0)",
        "INSERT INTO BITMAPS VALUES (0, 'bmp0.bmp')",
        "INSERT INTO CAT_BMP VALUES (0, 0, 0)",
    }));
    fx.PutGalleryPicture("bmp0.bmp", "zero");
    ASSERT_TRUE(fx.MakeImport(StandardImport()));
    PutStandardPictures();
    // The second picture is larger than any file may grow now.
    constexpr rlim_t kLimit = 1 << 20;
    // This is 2 MiB against a limit of 1 MiB. It has to be written before the limit is set, or the
    // test could not make its own picture. The picture before it, a.bmp, is one byte long and
    // fits.
    fx.PutImportPicture("b.PNG", std::string(2 * kLimit, 'B'));
    const std::string before = Snapshot();
    CFactoryGallery factory(&fx.app, fx.AppFolder());
    {
        // The inner block bounds the life of this object, so that the limit does not reach the
        // checks after it.
        const izav::test::FileSizeLimit full(kLimit);
        EXPECT_FALSE(factory.ImportBitmapsInGalleryDB(false));
    }

    EXPECT_EQ(Snapshot(), before);
    // The first picture could be written before the second failed, so its copy had to be taken
    // back as well.
    EXPECT_EQ(fx.GalleryPictures(), (std::vector<std::string>{"bmp0.bmp"}));
}

// A killed import leaves the temporaries of the pictures it had not yet put
// in place; the next import removes those, and only those: its own name, a
// picture's first bytes, and old enough that no import can still be writing.
TEST_F(FactoryGalleryTest, AnImportRemovesOnlyWhatAKilledImportLeft) {
    ASSERT_TRUE(fx.MakeGallery());
    ASSERT_TRUE(fx.MakeImport(StandardImport()));
    PutStandardPictures();
    // Two hours back is old enough to count as left behind; the one file that keeps its fresh time
    // is spared.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    const auto put = [&](const std::string& name, const std::string& bytes, bool aged) {
        fx.PutGalleryPicture(name, bytes);
        // The time is set after the file is written, because writing sets it to now.
        if (aged)
            fs::last_write_time(fx.GalleryBitmaps() / name, old);
    };
    // The first three files meet all the conditions and must go: a PNG start, a BMP start and an
    // empty file. The next three each miss one condition and must stay.
    put(".bmp7.png~DuvorudIzav.Ab12Cd", "\x89PNG\r\n", true);
    put(".bmp8.bmp~DuvorudIzav.xY34zW", "BM6", true);
    // An import can be killed before it writes the first byte, so an empty file under this name is
    // removed as well.
    put(".bmp9.png~DuvorudIzav.Qr56St", "", true);
    put(".bmp5.png~DuvorudIzav.Fresh1", "\x89PNG\r\n", false); // perhaps still being written
    put(".bmp6.png~DuvorudIzav.Notes1", "my notes", true);     // not a picture
    put(".bmp4.png.backup", "\x89PNG\r\n", true);              // not our name
    CFactoryGallery factory(&fx.app, fx.AppFolder());
    ASSERT_TRUE(factory.ImportBitmapsInGalleryDB(false));

    std::vector<std::string> left;
    // The import also adds its own new pictures, whose names begin with "bmp"; the leading dot
    // picks out the others.
    for (const std::string& name : fx.GalleryPictures())
        if (name.starts_with("."))
            left.push_back(name);
    EXPECT_EQ(left, (std::vector<std::string>{".bmp4.png.backup", ".bmp5.png~DuvorudIzav.Fresh1",
                                              ".bmp6.png~DuvorudIzav.Notes1"}));
}

// A picture name in the import and the name under which the gallery must store it.
struct ExtensionCase {
    const char* source;
    const char* stored;
};
// WithParamInterface is used because the fixture already derives from testing::Test; TestWithParam
// would bring in that base a second time.
class PictureExtension : public FactoryGalleryTest,
                         public ::testing::WithParamInterface<ExtensionCase> {};

TEST_P(PictureExtension, PngInAnyCaseStaysPngAllElseIsBmp) {
    ASSERT_TRUE(fx.MakeGallery());
    // The gallery is empty, so the new picture gets id 0 whatever its import id; 7 shows that the
    // old id does not enter the new name.
    ASSERT_TRUE(fx.MakeImport(
        {"INSERT INTO CATEGORIES VALUES (1, 'c')", "INSERT INTO GRP_CAT VALUES (1, 0, 1)",
         "INSERT INTO BITMAPS VALUES (7, '" + std::string(GetParam().source) + "')",
         "INSERT INTO CAT_BMP VALUES (1, 1, 7)"}));
    fx.PutImportPicture(GetParam().source, "P");
    CFactoryGallery factory(&fx.app, fx.AppFolder());
    ASSERT_TRUE(factory.ImportBitmapsInGalleryDB(false));
    EXPECT_EQ(fx.GalleryPictures(), (std::vector<std::string>{GetParam().stored}));
}
// Only the last extension counts: "a.png.txt" ends in .txt and becomes a bmp, and "png" has no dot
// and so no extension at all.
INSTANTIATE_TEST_SUITE_P(
    Names, PictureExtension,
    ::testing::Values(ExtensionCase{"a.png", "bmp0.png"}, ExtensionCase{"a.Png", "bmp0.png"},
                      ExtensionCase{"a.PNG", "bmp0.png"}, ExtensionCase{"a.bmp", "bmp0.bmp"},
                      ExtensionCase{"a.jpg", "bmp0.bmp"}, ExtensionCase{"png", "bmp0.bmp"},
                      ExtensionCase{"a.png.txt", "bmp0.bmp"}),
    izav::test::CaseName);

TEST_F(FactoryGalleryTest, AnImportWithoutButtonsAnswersTrue) {
    ASSERT_TRUE(fx.MakeGallery());
    ASSERT_TRUE(fx.MakeImport());
    CFactoryGallery factory(&fx.app, fx.AppFolder());
    EXPECT_TRUE(factory.ImportBitmapsInGalleryDB(false));
    // Having nothing to import is a success, for a Merge and for a Replace.
    EXPECT_TRUE(factory.ImportButtonsInGalleryDB(true));
    EXPECT_EQ(Count("BUTTONS"), 0);
}

// The database versions of the gallery and the import, and whether buttons may then be imported.
struct VersionCase {
    int gallery;
    int import;
    bool can;
};
class CanImportButtons : public FactoryGalleryTest,
                         public ::testing::WithParamInterface<VersionCase> {};

// The gallery's version must be exactly 1, as both 0 and 2 are refused. The import's version has
// no upper bound among these cases: 1 and 7 pass, 0 does not.
TEST_P(CanImportButtons, NeedsGalleryVersionOneAndAnImportAboveZero) {
    const VersionCase c = GetParam();
    ASSERT_TRUE(fx.MakeGallery({}, c.gallery));
    ASSERT_TRUE(fx.MakeImport({}, c.import));
    CFactoryGallery factory(&fx.app, fx.AppFolder());
    EXPECT_EQ(factory.CanImportButtons(), c.can);
    // Both connections are closed again whether the answer was yes or no.
    EXPECT_EQ(fx.gallery.GetDatabase(), nullptr);
    EXPECT_EQ(fx.import.GetDatabase(), nullptr);
}
INSTANTIATE_TEST_SUITE_P(Versions, CanImportButtons,
                         ::testing::Values(VersionCase{1, 1, true}, VersionCase{1, 0, false},
                                           VersionCase{2, 5, false}, VersionCase{1, 7, true},
                                           VersionCase{0, 1, false}),
                         [](const auto& info) {
                             // GoogleTest wants unique names made of letters, digits and
                             // underscores, so the pair 1 and 7 becomes "1_7".
                             return std::to_string(info.param.gallery) + "_" +
                                    std::to_string(info.param.import);
                         });

TEST_F(FactoryGalleryTest, OpenConnectionsStayOpenAndNoDatabaseMeansFalse) {
    ASSERT_TRUE(fx.MakeGallery());
    CFactoryGallery factory(&fx.app, fx.AppFolder());
    // No import database at all.
    EXPECT_FALSE(factory.ImportBitmapsInGalleryDB(false));
    EXPECT_FALSE(factory.CanImportButtons());
    // A missing import is reported by the return value alone, without a message to the user.
    EXPECT_TRUE(prompt.History().empty());
    // An open gallery connection is used and left open.
    ASSERT_NE(fx.app.OpenDatabaseGallery("DSN=VEVARUD_EDIT_GALLERY"), nullptr);
    // The call returns the id of the new category, which is 0 in an empty gallery.
    EXPECT_EQ(factory.AddNewCategoryToGalleryDB(1, "New"), 0);
    EXPECT_NE(fx.gallery.GetDatabase(), nullptr);
    // "NEW" equals "New" without regard to case and is in the same group, so it is refused with
    // -1. The next call shows that the other group may use the same name.
    EXPECT_EQ(factory.AddNewCategoryToGalleryDB(1, "NEW"), -1);
    EXPECT_EQ(factory.AddNewCategoryToGalleryDB(0, "New"), 1);
    EXPECT_EQ(factory.GetNewCategoryID(), 2);
    // Two categories were added, each with one group row, so ids 0 and 1 are taken in both tables.
    EXPECT_EQ(factory.GetNewCategoryGroupID(), 2);
}

TEST_F(FactoryGalleryTest, HostileNamesAreTakenLiterallyOrRefused) {
    ASSERT_TRUE(fx.MakeGallery());
    // The doubled quotes are SQL escapes for the test's own INSERT. The name is stored with single
    // ones, as O'Brien'); DROP TABLE BUTTONS;-- and would end a statement that pasted it in
    // unescaped.
    const std::string evil = "O''Brien''); DROP TABLE BUTTONS;--";
    ASSERT_TRUE(fx.MakeImport({
        "INSERT INTO CATEGORIES VALUES (1, '" + evil + "')",
        "INSERT INTO GRP_CAT VALUES (1, 0, 1)",
        "INSERT INTO BITMAPS VALUES (1, '../../x'), (2, 'a\\..\\b'), (3, '..'), (4, 'link.bmp'), "
        "(5, 'sub/ok.bmp'), (6, '')",
        "INSERT INTO CAT_BMP VALUES (1, 1, 1), (2, 1, 2), (3, 1, 3), (4, 1, 4), (5, 1, 5), (6, 1, "
        "6)",
    }));
    // What the hostile names would reach, and a link inside Import/Bitmaps.
    std::ofstream(fx.AppFolder() / "x") << "outside";
    // Seen from Import/Bitmaps, the name a\..\b would lead here if its backslashes were followed
    // as a path. The content differs from that of the b inside the folder, so the result tells
    // which one was read.
    std::ofstream(fx.AppFolder() / "Import" / "b") << "outside";
    std::ofstream(fx.AppFolder() / "secret") << "secret";
    // The name link.bmp is harmless in itself; what must be refused is the link that leads out of
    // the folder.
    fs::create_symlink(fx.AppFolder() / "secret", fx.ImportBitmaps() / "link.bmp");
    fx.PutImportPicture("ok.bmp", "ok");
    fx.PutImportPicture("b", "basename b");
    CFactoryGallery factory(&fx.app, fx.AppFolder());

    // A refused picture is left out without failing the import, so the answer is still true.
    EXPECT_TRUE(factory.ImportBitmapsInGalleryDB(false));

    EXPECT_EQ(Count("BUTTONS"), 0); // the table is still there
    ASSERT_EQ(fx.gallery.OpenDatabase("DSN=VEVARUD_EDIT_GALLERY") != nullptr, true);
    // Finding the category under its exact text shows that the name was stored as data, with its
    // quotes.
    const auto found =
        gal::FindCategory(Odbc(fx.gallery.GetDatabase()), 0, "O'Brien'); DROP TABLE BUTTONS;--");
    ASSERT_TRUE(found);
    // "a\..\b" and "sub/ok.bmp" are taken by their last part; the rest is refused.
    std::vector<std::string> contents;
    for (const std::string& p : fx.GalleryPictures())
        contents.push_back(Read(p));
    // Sorting makes the comparison independent of the new names, which follow from the ids.
    std::sort(contents.begin(), contents.end());
    // Neither "outside" nor "secret" is among the contents, so nothing was read from beyond the
    // folder.
    EXPECT_EQ(contents, (std::vector<std::string>{"basename b", "ok"}));
}

TEST_F(FactoryGalleryTest, APictureFolderThatIsALinkGivesNothing) {
    ASSERT_TRUE(fx.MakeGallery());
    ASSERT_TRUE(fx.MakeImport(StandardImport()));
    const fs::path elsewhere = fx.AppFolder() / "elsewhere";
    // The real folder is moved aside and a link takes its name. The pictures are put in
    // afterwards, through the link, so they do exist and can be reached; the link alone is the
    // reason to refuse them.
    fs::rename(fx.ImportBitmaps(), elsewhere);
    fs::create_directory_symlink(elsewhere, fx.ImportBitmaps());
    PutStandardPictures();
    CFactoryGallery factory(&fx.app, fx.AppFolder());
    // As with single refused pictures, the import itself still succeeds; it just adds no bitmaps.
    EXPECT_TRUE(factory.ImportBitmapsInGalleryDB(false));
    EXPECT_EQ(Count("BITMAPS"), 0);
    EXPECT_TRUE(fx.GalleryPictures().empty());
}

TEST_F(FactoryGalleryTest, AViewPosingAsATableIsRefused) {
    ASSERT_TRUE(fx.MakeGallery());
    // The GENERAL row gives version 1, which would be accepted, so the refusal below comes from
    // the view and not from the version.
    ASSERT_TRUE(GalleryFixture::MakeGalleryFile(
        fx.ImportFile(), {"INSERT INTO GENERAL VALUES (0, -1, 1)", "DROP TABLE BUTTONS",
                          "CREATE VIEW BUTTONS AS SELECT * FROM CATEGORIES"}));
    CFactoryGallery factory(&fx.app, fx.AppFolder());
    EXPECT_FALSE(factory.ImportBitmapsInGalleryDB(false));
    EXPECT_FALSE(factory.CanImportButtons());
    // The connection is closed again after a refusal too.
    EXPECT_EQ(fx.import.GetDatabase(), nullptr);
}

TEST_F(FactoryGalleryTest, AnImportIsNeverWritten) {
    ASSERT_TRUE(fx.MakeGallery());
    ASSERT_TRUE(fx.MakeImport(StandardImport()));
    // Opened by the test, so the factory uses this connection and leaves it open, and the DELETE
    // below runs on the very connection that was checked.
    ASSERT_NE(fx.app.OpenDatabaseImport("DSN=VEVARUD_EDIT_IMPORT"), nullptr);
    CFactoryGallery factory(&fx.app, fx.AppFolder());
    ASSERT_TRUE(factory.CanImportButtons()); // checks the import
    COdbcConnection* import = Odbc(fx.import.GetDatabase());
    EXPECT_FALSE(import->Execute("DELETE FROM BUTTONS"));
    // Read from the file itself: both buttons of the standard import are still there.
    EXPECT_EQ(GalleryFixture::QueryInt(fx.ImportFile(), "SELECT COUNT(*) FROM BUTTONS"), 2);
}

TEST_F(FactoryGalleryTest, RowsOutOfRangeAreSkipped) {
    ASSERT_TRUE(fx.MakeGallery());
    // Button 2 has a width of -5 and is left out. Button 1 is kept, but of its two actions only
    // the IR code is stored, and that one's type 3 is out of range.
    ASSERT_TRUE(fx.MakeImport({
        "INSERT INTO CATEGORIES VALUES (1, 'B')",
        "INSERT INTO GRP_CAT VALUES (1, 1, 1)",
        "INSERT INTO BUTTONS (BUT_ID, BUT_LABEL, BUT_WIDTH, BUT_HEIGHT, BUT_FONTSIZE) VALUES "
        "(1, 'good', 10, 10, 8), (2, 'negative', -5, 10, 8)",
        "INSERT INTO CAT_BUT VALUES (1, 1, 1, NULL), (2, 2, 1, NULL)",
        // A jump (type 1) is never stored; an IR code of type 3 is kept as 0.
        "INSERT INTO ACTIONS VALUES (1, 1, 0, 0, -1, -1, -1, -1), (2, 0, 1, 3, 0, -1, 3, -1)",
        "INSERT INTO BUT_ACT VALUES (1, 1, 1), (2, 1, 2)",
    }));
    CFactoryGallery factory(&fx.app, fx.AppFolder());
    // Skipping rows does not make the import fail.
    EXPECT_TRUE(factory.ImportButtonsInGalleryDB(false));
    EXPECT_EQ(Count("BUTTONS"), 1);
    EXPECT_EQ(Count("ACTIONS"), 1);
    // No WHERE is needed, since the check before this one has shown that there is a single action.
    EXPECT_EQ(GalleryFixture::QueryInt(fx.GalleryFile(), "SELECT ACT_IRCODE_TYPE FROM ACTIONS"), 0);
}

TEST_F(FactoryGalleryTest, DeleteButtonsRemovesEveryRowAndTheDefault) {
    // MakeGalleryFile is used so that the test can write the GENERAL row itself, with button 3 as
    // the default. Category 1 is empty, and bitmap 1 has a path for a name.
    ASSERT_TRUE(GalleryFixture::MakeGalleryFile(
        fx.GalleryFile(),
        {"INSERT INTO GENERAL VALUES (0, 3, 1)", "INSERT INTO CATEGORIES VALUES (0, 'B'), (1, 'E')",
         "INSERT INTO GRP_CAT VALUES (0, 1, 0), (1, 1, 1)",
         "INSERT INTO BITMAPS VALUES (0, 'bmp0.bmp'), (1, '../../../precious')",
         "INSERT INTO CAT_BMP VALUES (0, 0, 0), (1, 0, 1)",
         "INSERT INTO BUTTONS (BUT_ID, BUT_LABEL, BUT_BMP_ACT_RELEASED, BUT_BMP_ACT_PRESSED) "
         "VALUES (3, 'x', 0, 1)",
         "INSERT INTO CAT_BUT VALUES (0, 3, 0, 0)",
         "INSERT INTO ACTIONS VALUES (0, 0, 0, 1, 0, -1, 2, -1)",
         "INSERT INTO BUT_ACT VALUES (0, 3, 0)", "INSERT INTO CODES VALUES (0, 1), (1, 2)",
         "INSERT INTO ACT_COD VALUES (0, 0, 0, 0), (1, 0, 1, 1)"}));
    fx.PutGalleryPicture("bmp0.bmp");
    // This file lies outside the application folder and bears the name at the end of bitmap 1's
    // path; it must survive the delete.
    std::ofstream(fx.AppFolder().parent_path() / "precious") << "keep";
    CFactoryGallery factory(&fx.app, fx.AppFolder());

    ASSERT_TRUE(factory.DeleteButtonsFromGalleryDB());

    // All tables but GENERAL end up empty, including the button category that had no buttons.
    for (const char* t : {"CATEGORIES", "GRP_CAT", "BITMAPS", "CAT_BMP", "BUTTONS", "CAT_BUT",
                          "BUT_ACT", "ACTIONS", "ACT_COD", "CODES"})
        EXPECT_EQ(Count(t), 0) << t;
    // The default named button 3, which no longer exists, so it goes back to -1, meaning none.
    EXPECT_EQ(
        GalleryFixture::QueryInt(fx.GalleryFile(), "SELECT GEN_DEFAULT_BUTTON_ID FROM GENERAL"),
        -1);
    EXPECT_TRUE(fx.GalleryPictures().empty());
    // The row with the path name is deleted like the others, but the path is not followed to a
    // file.
    EXPECT_TRUE(fs::exists(fx.AppFolder().parent_path() / "precious"));
}

// An export made by another tool in the gallery's documented form: its own
// column types and order, extra columns, no keys and no case rule, NULL
// where a value does not apply, and empty tables. Categories are taken by
// name without regard to case, so the new ids follow "apple", "Banana",
// "cherry".
TEST_F(FactoryGalleryTest, AnImportMadeByAnotherToolIsRead) {
    ASSERT_TRUE(fx.MakeGallery());
    // The tables are made here and not by MakeImport. The INSERTs name no columns, so their values
    // follow the column order of these CREATE statements: CATEGORIES, for one, has the name before
    // the id.
    ASSERT_TRUE(GalleryFixture::Exec(
        fx.ImportFile(),
        {
            "CREATE TABLE GENERAL (GEN_DB_VERSION LONG, GEN_ID LONG, GEN_DEFAULT_BUTTON_ID LONG)",
            "CREATE TABLE CATEGORIES (CAT_NAME VARCHAR(255), CAT_ID LONG)",
            "CREATE TABLE GRP_CAT (GC_CAT_ID LONG, GC_GRP_ID LONG, GC_ID LONG)",
            "CREATE TABLE BITMAPS (BMP_FILENAME VARCHAR(255), BMP_ID LONG, BMP_NOTE MEMO)",
            "CREATE TABLE CAT_BMP (CBM_BMP_ID LONG, CBM_CAT_ID LONG, CBM_ID LONG)",
            "CREATE TABLE BUTTONS (BUT_LABEL VARCHAR(255), BUT_WIDTH LONG, BUT_HEIGHT LONG, "
            "BUT_FONTSIZE LONG, BUT_GID LONG, BUT_FUNCTION_ID LONG, BUT_BMP_ACT_RELEASED LONG, "
            "BUT_BMP_ACT_PRESSED LONG, BUT_BMP_IACT_RELEASED LONG, BUT_BMP_IACT_PRESSED LONG, "
            "BUT_CLR_ACT_BACK_RELEASED LONG, BUT_CLR_ACT_BACK_PRESSED LONG, "
            "BUT_CLR_IACT_BACK_RELEASED LONG, BUT_CLR_IACT_BACK_PRESSED LONG, "
            "BUT_CLR_ACT_TEXT_RELEASED LONG, BUT_CLR_ACT_TEXT_PRESSED LONG, "
            "BUT_CLR_IACT_TEXT_RELEASED LONG, BUT_CLR_IACT_TEXT_PRESSED LONG, BUT_ID LONG)",
            "CREATE TABLE CAT_BUT (CBU_ORDERNR LONG, CBU_CAT_ID LONG, CBU_BUT_ID LONG, "
            "CBU_ID LONG)",
            "CREATE TABLE BUT_ACT (BA_ACT_ID LONG, BA_BUT_ID LONG, BUT_ACT_ID LONG)",
            "CREATE TABLE ACTIONS (ACT_VOLUME DOUBLE, ACT_TYPE LONG, ACT_IRCODE_TYPE LONG, "
            "ACT_ORDERNR LONG, ACT_ID LONG, ACT_FREQUENCY LONG, ACT_DURATION_TYPE LONG, "
            "ACT_DURATION DOUBLE)",
            "CREATE TABLE ACT_COD (ACO_ORDERNR LONG, ACO_COD_ID LONG, ACO_ACT_ID LONG, "
            "ACO_ID LONG)",
            "CREATE TABLE CODES (COD_CODE BYTE, COD_ID LONG)",
            "INSERT INTO GENERAL VALUES (1, 0, NULL)",
            "INSERT INTO CATEGORIES VALUES ('cherry', 1), ('Banana', 2), ('apple', 3), "
            "('Keys', 4), ('Empty', 5)",
            "INSERT INTO GRP_CAT VALUES (1, 0, 1), (2, 0, 2), (3, 0, 3), (4, 1, 4), (5, 0, 5)",
            "INSERT INTO BITMAPS VALUES ('c.bmp', 7, NULL), ('b.bmp', 8, NULL), "
            "('a.PNG', 9, 'x'), ('k.bmp', 6, NULL)",
            "INSERT INTO CAT_BMP VALUES (7, 1, 1), (8, 2, 2), (9, 3, 3)",
            // No label, no GID and no function: NULL.
            "INSERT INTO BUTTONS VALUES (NULL, 40, 20, 8, NULL, NULL, 6, NULL, NULL, NULL, 255, "
            "NULL, NULL, NULL, 0, NULL, NULL, NULL, 30)",
            "INSERT INTO CAT_BUT VALUES (NULL, 4, 30, 1)",
            "INSERT INTO BUT_ACT VALUES (41, 30, 2), (40, 30, 1)",
            // A delay and an IR code with NULL in what does not apply to them.
            "INSERT INTO ACTIONS VALUES (NULL, 3, NULL, 0, 40, NULL, NULL, 2), "
            "(NULL, 0, 2, 1, 41, NULL, 1, 12)",
            "INSERT INTO ACT_COD VALUES (1, 51, 41, 1), (0, 50, 41, 2)",
            "INSERT INTO CODES VALUES (200, 50), (17, 51)",
        }));
    fx.PutImportPicture("a.PNG", "A");
    fx.PutImportPicture("b.bmp", "B");
    fx.PutImportPicture("c.bmp", "C");
    fx.PutImportPicture("k.bmp", "K");
    CFactoryGallery factory(&fx.app, fx.AppFolder());

    ASSERT_TRUE(factory.ImportBitmapsInGalleryDB(false));
    ASSERT_TRUE(factory.CanImportButtons());
    ASSERT_TRUE(factory.ImportButtonsInGalleryDB(false));

    std::vector<std::vector<std::string>> rows;
    // Joins categories to their pictures by id, so a category without pictures would not show up
    // here.
    ASSERT_TRUE(GalleryFixture::QueryRows(
        fx.GalleryFile(),
        "SELECT CAT_NAME, GC_GRP_ID, BMP_FILENAME FROM CATEGORIES, GRP_CAT, CAT_BMP, BITMAPS "
        "WHERE GC_CAT_ID = CAT_ID AND CBM_CAT_ID = CAT_ID AND CBM_BMP_ID = BMP_ID ORDER BY BMP_ID",
        rows));
    // "apple" comes first although its import id, 3, is higher than those of "cherry" and
    // "Banana"; a comparison by bytes would have put "Banana" first. The picture k.bmp is in no
    // category of the import, comes with the button, and so is filed under "Keys" as the last one.
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"apple", "0", "bmp0.png"},
                                                           {"Banana", "0", "bmp1.bmp"},
                                                           {"cherry", "0", "bmp2.bmp"},
                                                           {"Keys", "1", "bmp3.bmp"}}));
    EXPECT_EQ(Read("bmp0.png"), "A");
    EXPECT_EQ(Read("bmp3.bmp"), "K");
    // The category without bitmaps brings nothing.
    EXPECT_EQ(Count("CATEGORIES"), 4);

    rows.clear();
    ASSERT_TRUE(GalleryFixture::QueryRows(
        fx.GalleryFile(),
        "SELECT BUT_LABEL, BUT_WIDTH, BUT_HEIGHT, BUT_FONTSIZE, BUT_GID, BUT_FUNCTION_ID, "
        "BUT_BMP_ACT_RELEASED, BUT_BMP_ACT_PRESSED, BUT_CLR_ACT_BACK_RELEASED, CBU_ORDERNR "
        "FROM BUTTONS, CAT_BUT WHERE CBU_BUT_ID = BUT_ID",
        rows));
    // A NULL label becomes an empty text, and a NULL GID, function or picture becomes -1. The
    // released picture 6 is now bitmap 3, while the order number stays NULL.
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                        {"", "40", "20", "8", "-1", "-1", "3", "-1", "255", "NULL"}}));
    rows.clear();
    ASSERT_TRUE(GalleryFixture::QueryRows(
        fx.GalleryFile(),
        "SELECT ACT_ORDERNR, ACT_TYPE, ACT_DURATION, ACT_DURATION_TYPE, ACT_FREQUENCY, "
        "ACT_IRCODE_TYPE, ACT_VOLUME FROM ACTIONS ORDER BY ACT_ORDERNR",
        rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "3");
    // Compared as a number, because the text of a DOUBLE may or may not carry decimals.
    EXPECT_EQ(std::stod(rows[0][2]), 2.0);
    // The IR code is second by its order number 1, although its link is stored before that of the
    // delay.
    EXPECT_EQ(rows[1][1], "0");
    EXPECT_EQ(std::stod(rows[1][2]), 12.0);
    EXPECT_EQ(rows[1][3], "1");
    EXPECT_EQ(rows[1][5], "2");
    rows.clear();
    ASSERT_TRUE(GalleryFixture::QueryRows(
        fx.GalleryFile(),
        "SELECT COD_CODE FROM ACT_COD, CODES WHERE ACO_COD_ID = COD_ID ORDER BY ACO_ORDERNR",
        rows));
    // The link to byte 17 is stored first but has order number 1, so 200 leads. A value above 127
    // also comes through as it was.
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"200"}, {"17"}}));
    EXPECT_TRUE(prompt.History().empty());
}

} // namespace
