#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "platform/app_paths.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using namespace izav;

TEST(ApplicationFolder, IsCreatedPrivate) {
    test::TempHome home;
    const fs::path app = ApplicationFolder();
    ASSERT_EQ(app, home.Home());
    struct stat st {};
    ASSERT_EQ(::stat(app.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(WorkingFolder, OneSpellingPerFolder) {
    test::TempHome home;
    EXPECT_EQ(WorkingFolderName("Data"), "DATA");
    EXPECT_EQ(WorkingFolderName("data_download"), "DATA_DOWNLOAD");
    EXPECT_EQ(WorkingFolderName("IMPORT"), "Import");
    EXPECT_EQ(WorkingFolderName("Other"), "Other");
    EXPECT_EQ(WorkingFolder("Data"), WorkingFolder("DATA"));
    EXPECT_EQ(WorkingFolder("gallery\\bitmaps"), home.Home() / "Gallery" / "Bitmaps");
    EXPECT_TRUE(fs::is_directory(home.Home() / "Gallery" / "Bitmaps"));
    EXPECT_TRUE(WorkingFolder("..\\escape").empty());
}

// A working folder the editor empties that was made a link (by the user, by
// a copied home folder) becomes a real private folder again; the link alone
// goes, and what it led to keeps every file.
TEST(WorkingFolder, AScratchFolderThatIsALinkBecomesARealPrivateFolder) {
    test::TempHome home;
    ASSERT_EQ(ApplicationFolder(), home.Home());
    const fs::path outside = home.Root() / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "keep.txt") << "precious";
    for (const char* name : {"DATA", "DATA_DOWNLOAD", "DATA_UPLOAD", "RECOVERY", "Import"}) {
        SCOPED_TRACE(name);
        const fs::path link = home.Home() / name;
        fs::create_directory_symlink(outside, link);
        EXPECT_EQ(WorkingFolder(name), link);
        EXPECT_FALSE(fs::is_symlink(link));
        ASSERT_TRUE(fs::is_directory(link));
        EXPECT_TRUE(fs::is_empty(link));
        struct stat st {};
        ASSERT_EQ(::stat(link.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_TRUE(CleanUpDir(link));
    }
    std::string kept;
    std::getline(std::ifstream(outside / "keep.txt"), kept);
    EXPECT_EQ(kept, "precious");
    // A link into nothing goes the same way.
    fs::create_directory_symlink(home.Root() / "nowhere", home.Home() / "SIMULATOR");
    EXPECT_TRUE(fs::is_directory(WorkingFolder("SIMULATOR")));
    EXPECT_FALSE(fs::is_symlink(home.Home() / "SIMULATOR"));
    // The gallery's folders are the user's to place: a link there stays.
    fs::create_directory_symlink(outside, home.Home() / "Gallery");
    EXPECT_EQ(WorkingFolder("Gallery"), home.Home() / "Gallery");
    EXPECT_TRUE(fs::is_symlink(home.Home() / "Gallery"));
}

class CleanUp : public ::testing::Test {
protected:
    test::TempHome home;
    fs::path data;
    fs::path outside;
    void SetUp() override {
        data = WorkingFolder("DATA");
        outside = home.Root() / "outside";
        fs::create_directories(outside);
        std::ofstream(outside / "keep.txt") << "precious";
    }
};

TEST_F(CleanUp, EmptiesNestedFoldersAndKeepsTheFolder) {
    fs::create_directories(data / "Bitmaps" / "deep");
    std::ofstream(data / "ConfigEdit.xml") << "x";
    std::ofstream(data / "Bitmaps" / "deep" / "b.bmp") << "x";
    ::chmod((data / "Bitmaps" / "deep" / "b.bmp").c_str(), 0400);
    EXPECT_TRUE(CleanUpDir(data));
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_TRUE(fs::is_empty(data));
}

TEST_F(CleanUp, RemovesLinksButNeverTheirTargets) {
    fs::create_symlink(outside, data / "link-to-dir");
    fs::create_symlink(outside / "keep.txt", data / "link-to-file");
    EXPECT_TRUE(CleanUpDir(data));
    EXPECT_TRUE(fs::is_empty(data));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

TEST_F(CleanUp, RefusesUnsafeFolders) {
    const fs::path linked = home.Home() / "RECOVERY";
    fs::create_directory_symlink(outside, linked);
    for (const fs::path& p : {fs::path(), fs::path("/"), home.Home(), outside, linked,
                              data / ".." / ".." / "outside", home.Home() / "missing"}) {
        EXPECT_FALSE(CleanUpDir(p)) << p;
    }
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_TRUE(fs::exists(data));
}

TEST_F(CleanUp, EmptiesReadOnlyAndUnreadableSubFolders) {
    // What a copied read-only medium leaves: folders the walk may not write
    // into, one it may not even read.
    fs::create_directories(data / "ro" / "inner");
    std::ofstream(data / "ro" / "inner" / "a.bmp") << "x";
    std::ofstream(data / "ro" / "b.xml") << "x";
    fs::create_directories(data / "locked");
    std::ofstream(data / "locked" / "c.bmp") << "x";
    ::chmod((data / "ro" / "inner").c_str(), 0500);
    ::chmod((data / "ro").c_str(), 0500);
    ::chmod((data / "locked").c_str(), 0000);
    EXPECT_TRUE(CleanUpDir(data));
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_TRUE(fs::is_empty(data));
}

mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 07777;
}

TEST_F(CleanUp, SetFileAttributesMakesFilesWritableAndFoldersSearchable) {
    fs::create_directories(data / "sub");
    std::ofstream(data / "top.bmp") << "x";
    std::ofstream(data / "sub" / "deep.bmp") << "x";
    std::ofstream(outside / "linked.txt") << "x";
    ::chmod((outside / "linked.txt").c_str(), 0400);
    fs::create_symlink(outside / "linked.txt", data / "link");
    fs::create_directory_symlink(outside, data / "dirlink");
    ::chmod(outside.c_str(), 0750);
    ASSERT_EQ(::mkfifo((data / "pipe").c_str(), 0400), 0);
    ::chmod((data / "top.bmp").c_str(), 0400);
    ::chmod((data / "sub" / "deep.bmp").c_str(), 0000);
    ::chmod((data / "sub").c_str(), 0500);

    EXPECT_TRUE(SetFileAttributes(data, 0));
    EXPECT_EQ(ModeOf(data / "top.bmp"), 0600u);
    EXPECT_EQ(ModeOf(data / "sub"), 0700u);
    EXPECT_EQ(ModeOf(data / "sub" / "deep.bmp"), 0200u);
    // Links lead nowhere; the FIFO is no file to change.
    EXPECT_EQ(ModeOf(outside / "linked.txt"), 0400u);
    EXPECT_EQ(ModeOf(outside), 0750u);
    EXPECT_EQ(ModeOf(data / "pipe"), 0400u);

    // The read-only bit takes the write bits away again.
    ::chmod((data / "top.bmp").c_str(), 0664);
    EXPECT_TRUE(SetFileAttributes(data, kAttributeReadOnly));
    EXPECT_EQ(ModeOf(data / "top.bmp"), 0444u);
    EXPECT_EQ(ModeOf(outside / "linked.txt"), 0400u);
}

TEST_F(CleanUp, SetFileAttributesRefusesWhatCleanUpRefuses) {
    ::chmod((outside / "keep.txt").c_str(), 0400);
    for (const fs::path& p :
         {fs::path(), fs::path("/"), home.Home(), outside, home.Home() / "missing"})
        EXPECT_FALSE(SetFileAttributes(p, 0)) << p;
    EXPECT_EQ(ModeOf(outside / "keep.txt"), 0400u);
}
