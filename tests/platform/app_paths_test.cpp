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
