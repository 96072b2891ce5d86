/*
 * Checks how a document's type and version are found from its file name and the archive's global
 * comment, and that the comment the program writes is read back as the same type. The Typing table
 * builds one file for each case in a temporary folder and asks CFactory about it; the plain tests
 * cover the writer, missing files and odd paths. A type of -1 means that the file is not
 * recognised, while 0 means that an archive comment is there but holds no type.
 */
#include <gtest/gtest.h>

#include "editor/files/archive_comment.h"
#include "editor/files/compression.h"
#include "editor/files/factory.h"
#include "platform/exceptions.h"
#include "support/files/zip_fixture.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using namespace izav;

TEST(ArchiveComment, ExactBytesOfTheThreeForms) {
    EXPECT_EQ(MakeArchiveComment(CONFIG_DOC_RIV4100), "Type:004\nVersion:003.100\n");
    EXPECT_EQ(MakeArchiveComment(CONFIG_DOC_IMPORTED_ZEV), "Type:100\nVersion:002.000\n");
    EXPECT_EQ(MakeArchiveComment(CONFIG_DOC_OLDER_FAMILY), "Type:005\nVersion:001.000\n");
    EXPECT_EQ(MakeArchiveComment(CONFIG_DOC_RIV4100).size(), 25u);
    // A value outside the three known types gives an empty comment instead of a made-up number.
    EXPECT_EQ(MakeArchiveComment(static_cast<ConfigDocumentType>(7)), "");
}

// A name that is nothing but a dot and an extension still counts as having that extension, and a
// dot at the very end gives an empty one, the same as no dot.
TEST(FileExtension, IsTheTextAfterTheLastDot) {
    EXPECT_EQ(CFactory::GetFileExtension("a.viz"), "viz");
    EXPECT_EQ(CFactory::GetFileExtension("a.viz.bak"), "bak");
    EXPECT_EQ(CFactory::GetFileExtension(".viz"), "viz");
    EXPECT_EQ(CFactory::GetFileExtension("a."), "");
    EXPECT_EQ(CFactory::GetFileExtension("noext"), "");
}

struct TypingCase {
    const char* label;
    const char* fileName;
    // Says what is put on disk under fileName before the factory is asked; None leaves the path
    // missing, and comment matters only for ZipWithComment.
    enum Content { None, ZipWithComment, ZipWithoutComment, Text, Folder } content;
    const char* comment;
    int type, major, minor; // major/minor -2: not asked
};
void PrintTo(const TypingCase& c, std::ostream* os) {
    *os << c.label;
}

class Typing : public ::testing::TestWithParam<TypingCase> {
protected:
    void SetUp() override { dir = test::MakeTempDir("typing"); }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// The type is asked for in each case, the version only where major is not -2, because a version
// question about a missing file throws instead of returning a number.
TEST_P(Typing, FromExtensionAndComment) {
    const auto& c = GetParam();
    const fs::path file = dir / c.fileName;
    switch (c.content) {
    case TypingCase::None:
        break;
    case TypingCase::ZipWithComment:
        test::WriteZip(file, {{"ConfigEdit.xml", "<x/>"}}, c.comment);
        break;
    case TypingCase::ZipWithoutComment:
        test::WriteZip(file, {{"ConfigEdit.xml", "<x/>"}});
        break;
    case TypingCase::Text:
        test::WriteFileBytes(file, "plain text, no archive");
        break;
    case TypingCase::Folder:
        fs::create_directories(file / "inner");
        break;
    }
    CFactory factory;
    EXPECT_EQ(factory.GetDocumentType(file), c.type);
    if (c.major != -2) {
        EXPECT_EQ(factory.GetDocumentVersionMajor(file), c.major);
        EXPECT_EQ(factory.GetDocumentVersionMinor(file), c.minor);
    }
}

// Numbers are read as decimal with leading zeros allowed, so "042" is 42. A comment without the
// expected keys gives 0, no comment at all gives -1. In "abcdefg123x456" there is no version key,
// yet the digits at offsets 7 and 11 are taken as 123 and 456. The extension is compared without
// regard to case, and it must be the last one: "a.viz.bak" is not recognised despite its valid
// comment.
INSTANTIATE_TEST_SUITE_P(
    Files, Typing,
    ::testing::Values(
        TypingCase{"network", "a.viz", TypingCase::ZipWithComment, "Type:004\nVersion:003.100\n", 4,
                   3, 100},
        TypingCase{"upper_case_extension", "A.VIZ", TypingCase::ZipWithComment,
                   "Type:004\nVersion:003.100\n", 4, 3, 100},
        TypingCase{"imported", "i.viz", TypingCase::ZipWithComment, "Type:100\nVersion:002.000\n",
                   100, 2, 0},
        TypingCase{"older_family", "o.Viz", TypingCase::ZipWithComment,
                   "Type:005\nVersion:001.000\n", 5, 1, 0},
        TypingCase{"newer_minor", "n.viz", TypingCase::ZipWithComment,
                   "Type:004\nVersion:003.101\n", 4, 3, 101},
        TypingCase{"newer_major", "m.viz", TypingCase::ZipWithComment,
                   "Type:004\nVersion:004.000\n", 4, 4, 0},
        TypingCase{"foreign_type", "f.viz", TypingCase::ZipWithComment,
                   "Type:042\nVersion:009.009\n", 42, 9, 9},
        TypingCase{"no_leading_zeros", "z.viz", TypingCase::ZipWithComment, "Type:4\n", 4, 0, 0},
        TypingCase{"gallery_comment", "g.viz", TypingCase::ZipWithComment, "V_1_0_0_0", 0, 0, 0},
        TypingCase{"short_comment", "s.viz", TypingCase::ZipWithComment, "Ty", 0, 0, 0},
        TypingCase{"version_without_key", "k.viz", TypingCase::ZipWithComment, "abcdefg123x456", 0,
                   123, 456},
        TypingCase{"no_comment", "c.viz", TypingCase::ZipWithoutComment, "", -1, -1, -1},
        TypingCase{"not_a_zip", "t.viz", TypingCase::Text, "", -1, -1, -1},
        TypingCase{"missing", "missing.viz", TypingCase::None, "", -1, -2, -2},
        TypingCase{"other_extension", "a.viz.bak", TypingCase::ZipWithComment,
                   "Type:004\nVersion:003.100\n", -1, -2, -2},
        TypingCase{"no_extension", "noext", TypingCase::ZipWithComment,
                   "Type:004\nVersion:003.100\n", -1, -2, -2},
        TypingCase{"folder_named_viz", "d.viz", TypingCase::Folder, "", -1, -2, -2}),
    [](const auto& info) { return std::string(info.param.label); });

// Joins the writing and the reading side: a change to the comment's format on one side alone fails
// here.
TEST(Typing, WriterCommentTypesAsNetworkConfiguration) {
    const fs::path dir = test::MakeTempDir("typing");
    fs::create_directories(dir / "Data");
    test::WriteFileBytes(dir / "Data" / "ConfigEdit.xml", "<x/>");
    ASSERT_TRUE(CCompression().Compress(dir / "Data", dir / "w.viz",
                                        MakeArchiveComment(CONFIG_DOC_RIV4100)));
    CFactory f;
    EXPECT_EQ(f.GetDocumentType(dir / "w.viz"), CONFIG_DOC_RIV4100);
    EXPECT_EQ(f.GetDocumentVersionMajor(dir / "w.viz"), 3);
    EXPECT_EQ(f.GetDocumentVersionMinor(dir / "w.viz"), 100);
    fs::remove_all(dir);
}

// Unlike the type, which is -1 for a missing file, the version has no quiet answer, so callers
// should find out the type first.
TEST(Typing, VersionOfAMissingFileRaisesAFileError) {
    CFactory f;
    EXPECT_THROW(f.GetDocumentVersionMajor("/nonexistent/x.viz"), CFileException);
    EXPECT_THROW(f.GetDocumentVersionMinor("/nonexistent/x.viz"), CFileException);
}

TEST(Typing, ExtensionOfTheFileNameNotOfTheFolder) {
    const fs::path dir = test::MakeTempDir("typing");
    fs::create_directories(dir / "dir.viz");
    // The file itself has no extension, only its folder does. Its comment would type it as 4, so
    // -1 shows that the folder's name was not used.
    test::WriteZip(dir / "dir.viz" / "file", {{"a", "b"}}, "Type:004\nVersion:003.100\n");
    EXPECT_EQ(CFactory().GetDocumentType(dir / "dir.viz" / "file"), -1);
    fs::remove_all(dir);
}
