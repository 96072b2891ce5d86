// Moving a gallery between machines: the export file's comment gate, an
// export packed on one machine and imported on another through the real
// databases, and what a hostile or broken export file can do.
#include "editor/gallery/gallery_transfer.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <set>

#include "editor/files/compression.h"
#include "support/gallery/gallery_fixture.h"
#include "support/scripted_notifier.h"

namespace fs = std::filesystem;
using izav::GalleryImportResult;
using izav::test::GalleryFixture;

namespace {

// What counts is that the comment begins with V_1 in either case; the rest is not looked at, so
// "v_1x" passes. "V_" stops too early and "V1_0" lacks the underscore in second place.
TEST(GalleryComment, OnlyAFirstV1InAnyCaseIsImported) {
    struct Case {
        const char* comment;
        bool accepted;
    } cases[] = {{"V_1_0_0_0", true}, {"v_1x", true}, {"V_1", true},   {"V_2_0_0_0", false},
                 {"", false},         {"V_", false},  {"V1_0", false}, {"W_1", false}};
    for (const Case& c : cases)
        EXPECT_EQ(izav::IsImportableGalleryComment(c.comment), c.accepted) << c.comment;
}

// A file that cannot be opened gives the same empty text as a file without a comment, and the gate
// above refuses that text.
TEST(GalleryComment, AnUnreadableFileHasNoComment) {
    EXPECT_EQ(izav::ReadGalleryComment("/nonexistent/x.gef"), "");
}

// The names inside an archive.
std::set<std::string> EntryNames(const fs::path& archive) {
    std::set<std::string> names;
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    // An archive that cannot be opened gives an empty set, so a check that a name is present
    // fails.
    if (!z)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        names.insert(zip_get_name(z, static_cast<zip_uint64_t>(i), 0));
    zip_close(z);
    return names;
}

// An archive with the given entries (name, bytes) and comment.
void WriteArchive(const fs::path& file,
                  const std::vector<std::pair<std::string, std::string>>& entries,
                  const std::string& comment) {
    int error = 0;
    // With both flags an existing file is replaced by an empty archive, so no older entries
    // remain.
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // A failed ASSERT returns without a value, so a helper that uses it has to return void.
    ASSERT_NE(z, nullptr);
    for (const auto& [name, bytes] : entries) {
        // The last argument, 0, leaves the bytes with the caller. libzip reads them only in
        // zip_close, so entries must live until then; the loop takes references for this reason,
        // as a copy would be gone too early.
        zip_source_t* s = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        ASSERT_GE(zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_RAW), 0) << name;
    }
    zip_set_archive_comment(z, comment.data(), static_cast<zip_uint16_t>(comment.size()));
    // Closing writes the archive to disk, so entries and comment must be set before, and an error
    // in writing shows up here.
    ASSERT_EQ(zip_close(z), 0);
}

// Category 10 in group 0 holds two pictures and category 12 in group 1 holds button 31, whose four
// picture ids are -1. An import into an empty gallery should therefore add two CAT_BMP rows and
// one CAT_BUT row.
std::vector<std::string> OtherMachine() {
    return {
        "INSERT INTO CATEGORIES VALUES (10, 'Icons'), (12, 'Remote')",
        "INSERT INTO GRP_CAT VALUES (1, 0, 10), (3, 1, 12)",
        "INSERT INTO BITMAPS VALUES (20, 'a.bmp'), (21, 'b.png')",
        "INSERT INTO CAT_BMP VALUES (1, 10, 20), (2, 10, 21)",
        "INSERT INTO BUTTONS (BUT_ID, BUT_LABEL, BUT_BMP_ACT_RELEASED, BUT_BMP_ACT_PRESSED, "
        "BUT_BMP_IACT_RELEASED, BUT_BMP_IACT_PRESSED, BUT_CLR_ACT_BACK_RELEASED, BUT_FONTSIZE, "
        "BUT_WIDTH, BUT_HEIGHT, BUT_GID, BUT_FUNCTION_ID) VALUES "
        "(31, 'Stop', -1, -1, -1, -1, 0, 10, 40, 20, -1, -1)",
        "INSERT INTO CAT_BUT VALUES (2, 31, 12, NULL)",
    };
}

// One application folder plays both machines in turn. MakeExport builds a gallery, packs it and
// removes it; a test then creates the receiving gallery with MakeGallery, runs
// ImportGalleryArchive on the archive and checks rows, picture files and what is left in Import.
class GalleryTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GalleryFixture::DriverInstalled());
        fx.RegisterSources();
    }
    // Packs a gallery "of another machine" (made in Import, then moved out)
    // into `gef`.
    void MakeExport(const fs::path& gef, int version = 1, bool pictures = true) {
        // The version ends up in the packed database and decides about the buttons: with 0 the
        // import brings the pictures only.
        ASSERT_TRUE(fx.MakeImport(OtherMachine(), version));
        if (pictures) {
            fx.PutImportPicture("a.bmp", "A");
            fx.PutImportPicture("b.png", "B");
        }
        // A picture one folder further down, which the export must leave out.
        fs::create_directories(fx.ImportBitmaps() / "deeper");
        std::ofstream(fx.ImportBitmaps() / "deeper" / "x.bmp") << "deep";
        const fs::path other = fx.AppFolder() / "other";
        // Moving the folder away frees the name Import, so the later import does not meet the
        // files that were just packed.
        fs::rename(fx.AppFolder() / "Import", other);
        ASSERT_TRUE(izav::ExportGalleryFolder(other, gef));
        // With the source gone, the pictures can reach the gallery only out of the archive.
        fs::remove_all(other);
    }
    int Count(const std::string& table) {
        return GalleryFixture::QueryInt(fx.GalleryFile(), "SELECT COUNT(*) FROM " + table);
    }
    // A missing folder and an empty one both count as cleaned up. The test for existence comes
    // first because is_empty throws on a missing path.
    bool ImportIsEmpty() {
        return !fs::exists(fx.AppFolder() / "Import") || fs::is_empty(fx.AppFolder() / "Import");
    }

    izav::test::ScriptedNotifier prompt;
    GalleryFixture fx;
};

TEST_F(GalleryTransferTest, ExportThenImportBringsBitmapsAndButtons) {
    const fs::path gef = fx.AppFolder() / "Gallery.gef";
    MakeExport(gef);
    EXPECT_EQ(izav::ReadGalleryComment(gef), "V_1_0_0_0");
    const std::set<std::string> names = EntryNames(gef);
    EXPECT_TRUE(names.count("gallery.db"));
    // The names carry a backslash between folder and file, whatever the separator of the platform.
    EXPECT_TRUE(names.count("Bitmaps\\a.bmp"));
    EXPECT_FALSE(names.count("Bitmaps\\deeper\\x.bmp")) << "only the first level is packed";

    ASSERT_TRUE(fx.MakeGallery());
    EXPECT_EQ(izav::ImportGalleryArchive(&fx.app, fx.AppFolder(), gef, false),
              GalleryImportResult::Imported);
    // Both pictures and the one button arrive with their links, as OtherMachine defines them.
    EXPECT_EQ(Count("CAT_BMP"), 2);
    EXPECT_EQ(Count("CAT_BUT"), 1);
    EXPECT_EQ(fx.GalleryPictures().size(), 2u);
    EXPECT_TRUE(ImportIsEmpty());
    EXPECT_EQ(fx.app.GetDatabaseGallery(), nullptr) << "connections closed again";
    EXPECT_EQ(fx.app.GetDatabaseImport(), nullptr);
}

TEST_F(GalleryTransferTest, MergingTheGallerysOwnExportAddsNothing) {
    const fs::path gef = fx.AppFolder() / "Gallery.gef";
    MakeExport(gef);
    ASSERT_TRUE(fx.MakeGallery());
    ASSERT_EQ(izav::ImportGalleryArchive(&fx.app, fx.AppFolder(), gef, false),
              GalleryImportResult::Imported);
    // Packs the gallery as the first import left it, so everything in this archive is already
    // there when it is imported again.
    const fs::path own = fx.AppFolder() / "Own.gef";
    ASSERT_TRUE(izav::ExportGalleryFolder(fx.GalleryFile().parent_path(), own));

    // Finding nothing new is still a success. The counts below stay at two categories, two
    // pictures and one button, so known entries are recognised and not added again.
    EXPECT_EQ(izav::ImportGalleryArchive(&fx.app, fx.AppFolder(), own, false),
              GalleryImportResult::Imported);
    EXPECT_EQ(Count("CATEGORIES"), 2);
    EXPECT_EQ(Count("CAT_BMP"), 2);
    EXPECT_EQ(Count("BITMAPS"), 2);
    EXPECT_EQ(Count("BUTTONS"), 1);
    EXPECT_EQ(Count("CAT_BUT"), 1);
    EXPECT_EQ(fx.GalleryPictures().size(), 2u);
}

TEST_F(GalleryTransferTest, LeftoversOfAnEarlierImportAreRemovedFirst) {
    const fs::path gef = fx.AppFolder() / "Gallery.gef";
    MakeExport(gef);
    ASSERT_TRUE(fx.MakeGallery());
    // Puts a picture where the import unpacks, one that the archive does not contain. The gallery
    // must end up with the archive's two pictures and not three.
    fs::create_directories(fx.ImportBitmaps());
    std::ofstream(fx.ImportBitmaps() / "stale.bmp") << "stale";
    EXPECT_EQ(izav::ImportGalleryArchive(&fx.app, fx.AppFolder(), gef, true),
              GalleryImportResult::Imported);
    EXPECT_EQ(fx.GalleryPictures().size(), 2u);
}

TEST_F(GalleryTransferTest, ButtonsNotAllowedStillImportsTheBitmaps) {
    const fs::path gef = fx.AppFolder() / "Gallery.gef";
    // Version 0 bars the buttons. The result is still Imported, with both picture links and no
    // button link.
    MakeExport(gef, /*version=*/0);
    ASSERT_TRUE(fx.MakeGallery());
    EXPECT_EQ(izav::ImportGalleryArchive(&fx.app, fx.AppFolder(), gef, false),
              GalleryImportResult::Imported);
    EXPECT_EQ(Count("CAT_BMP"), 2);
    EXPECT_EQ(Count("CAT_BUT"), 0);
}

TEST_F(GalleryTransferTest, ABitmapFailureFailsTheImport) {
    const fs::path gef = fx.AppFolder() / "Gallery.gef";
    MakeExport(gef);
    // A gallery that cannot take the rows: its link table is gone.
    ASSERT_TRUE(fx.MakeGallery());
    // Without CAT_BMP the link of a picture cannot be written, while BITMAPS itself still accepts
    // rows.
    ASSERT_TRUE(GalleryFixture::Exec(fx.GalleryFile(), {"DROP TABLE CAT_BMP"}));
    EXPECT_EQ(izav::ImportGalleryArchive(&fx.app, fx.AppFolder(), gef, false),
              GalleryImportResult::Failed);
    // No bitmap row may remain without its link, so the count must be 0 after the failure. The
    // unpacked files are cleared away as well.
    EXPECT_EQ(Count("BITMAPS"), 0);
    EXPECT_TRUE(ImportIsEmpty());
}

TEST_F(GalleryTransferTest, AHostileArchiveWritesNothingOutsideImport) {
    const fs::path gef = fx.AppFolder() / "evil.gef";
    // Both names lead out of Import into the application folder: the first starts with "..", the
    // second goes into Bitmaps and then two levels up. An ordinary entry comes first, to show that
    // it does not stay behind either.
    WriteArchive(gef, {{"gallery.db", "x"}, {"../escaped.txt", "evil"}, {"Bitmaps/../../e2", "e"}},
                 "V_1_0_0_0");
    ASSERT_TRUE(fx.MakeGallery());
    EXPECT_EQ(izav::ImportGalleryArchive(&fx.app, fx.AppFolder(), gef, false),
              GalleryImportResult::ExtractFailed);
    EXPECT_FALSE(fs::exists(fx.AppFolder() / "escaped.txt"));
    EXPECT_FALSE(fs::exists(fx.AppFolder() / "e2"));
    EXPECT_TRUE(ImportIsEmpty());
}

// An export file packed elsewhere: names relative to the gallery folder with
// a backslash before the picture names, a folder entry of its own, files
// marked read-only by a DOS packer, and the comment in lower case.
TEST_F(GalleryTransferTest, AnExportPackedElsewhereIsImported) {
    const fs::path made = fx.AppFolder() / "made" / "gallery.db";
    // The ids 3 to 8 differ from those a fresh gallery hands out, so the import has to number
    // everything anew.
    ASSERT_TRUE(GalleryFixture::MakeGalleryFile(
        made, {"INSERT INTO GENERAL VALUES (0, -1, 1)",
               "INSERT INTO CATEGORIES VALUES (3, 'Icons')", "INSERT INTO GRP_CAT VALUES (4, 0, 3)",
               "INSERT INTO BITMAPS VALUES (5, 'bmp5.bmp'), (6, 'bmp6.png')",
               "INSERT INTO CAT_BMP VALUES (7, 3, 5), (8, 3, 6)"}));
    std::ifstream in(made, std::ios::binary);
    // The extra parentheses around the first iterator keep the compiler from reading this as the
    // declaration of a function.
    const std::string database((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    const fs::path gef = fx.AppFolder() / "Elsewhere.gef";
    {
        // Built by hand because WriteArchive sets no attributes. The block ends before the import,
        // by which time zip_close has written the file.
        int error = 0;
        zip_t* z = zip_open(gef.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(z, nullptr);
        // Name, bytes and MS-DOS attributes (0x10 folder, 0x01 read-only, 0x20 archive).
        const struct {
            const char* name;
            std::string bytes;
            zip_uint32_t attributes;
        } entries[] = {{"gallery.db", database, 0x21},
                       {"Bitmaps\\", "", 0x10},
                       {"Bitmaps\\bmp5.bmp", "five", 0x21},
                       {"Bitmaps\\bmp6.png", "six", 0x21}};
        // The reference matters: the sources point into e.bytes, which must stay in place until
        // zip_close below.
        for (const auto& e : entries) {
            zip_source_t* source = zip_source_buffer(z, e.bytes.data(), e.bytes.size(), 0);
            const zip_int64_t at = zip_file_add(z, e.name, source, ZIP_FL_ENC_RAW);
            ASSERT_GE(at, 0) << e.name;
            // The attributes belong to an entry, so they are set by the index that zip_file_add
            // returned.
            ASSERT_EQ(zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(at), 0,
                                                       ZIP_OPSYS_DOS, e.attributes),
                      0);
        }
        const std::string comment = "v_1_0_0_0";
        zip_set_archive_comment(z, comment.data(), static_cast<zip_uint16_t>(comment.size()));
        ASSERT_EQ(zip_close(z), 0);
    }
    ASSERT_TRUE(izav::IsImportableGalleryComment(izav::ReadGalleryComment(gef)));
    ASSERT_TRUE(fx.MakeGallery());

    EXPECT_EQ(izav::ImportGalleryArchive(&fx.app, fx.AppFolder(), gef, false),
              GalleryImportResult::Imported);

    EXPECT_EQ(Count("CAT_BMP"), 2);
    // The pictures take their new ids as names and keep their extensions: 5 becomes bmp0.bmp and 6
    // becomes bmp1.png.
    EXPECT_EQ(fx.GalleryPictures(), (std::vector<std::string>{"bmp0.bmp", "bmp1.png"}));
    // The content shows that the right file got the new name: "six" was packed as bmp6.png.
    std::ifstream picture(fx.GalleryBitmaps() / "bmp1.png", std::ios::binary);
    EXPECT_EQ(
        std::string((std::istreambuf_iterator<char>(picture)), std::istreambuf_iterator<char>()),
        "six");
    // Files marked read-only must not stop the folder from being emptied.
    EXPECT_TRUE(ImportIsEmpty());
}

TEST_F(GalleryTransferTest, ADamagedDatabaseIsNoImport) {
    const fs::path gef = fx.AppFolder() / "junk.gef";
    WriteArchive(gef, {{"gallery.db", "not a database"}}, "V_1_0_0_0");
    ASSERT_TRUE(fx.MakeGallery());
    const GalleryImportResult result =
        izav::ImportGalleryArchive(&fx.app, fx.AppFolder(), gef, false);
    // Which kind of failure is reported is left open; it must not be a success, and the gallery
    // must gain no picture links.
    EXPECT_NE(result, GalleryImportResult::Imported);
    EXPECT_EQ(Count("CAT_BMP"), 0);
}

TEST_F(GalleryTransferTest, AFailedExportKeepsTheOldFile) {
    const fs::path gef = fx.AppFolder() / "Gallery.gef";
    std::ofstream(gef) << "old";
    // The source folder does not exist. The export has to find that out without emptying the
    // target, so the earlier file still reads "old".
    EXPECT_FALSE(izav::ExportGalleryFolder(fx.AppFolder() / "missing", gef));
    std::ifstream in(gef);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "old");
}

} // namespace
