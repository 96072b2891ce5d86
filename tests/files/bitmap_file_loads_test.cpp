/*
 * Checks how one CBitmapFileLoads object turns file paths into bitmap indexes in a store: a path
 * is decoded once, a failure is remembered, and a pixel budget stops further decoding. The tests
 * write tiny BMPs to a temporary folder, pass the paths to Add, then compare the returned index
 * with the pixel and bitmap counts.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "editor/files/bitmap_file_loads.h"
#include "editor/model/bitmap_set.h"
#include "support/files/viz_fixture.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using namespace izav;
using namespace izav::test;
using namespace izav::test::viz;

namespace {

class BitmapFileLoadsTest : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path File(const std::string& name, int width, int height, unsigned char shade) {
        const fs::path file = m_dir / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(file, std::ios::binary) << TinyBmp(width, height, shade);
        return file;
    }
    fs::path m_dir = MakeTempDir("bitmap_loads");
    CBitmapSet m_store;
};

TEST_F(BitmapFileLoadsTest, AFileNamedManyTimesIsDecodedOnceAndShared) {
    CBitmapFileLoads loads;
    const fs::path file = File("a.bmp", 30, 20, 10);
    const int index = loads.Add(m_store, file);
    ASSERT_GE(index, 0);
    for (int i = 1; i < 50; ++i)
        ASSERT_EQ(loads.Add(m_store, file), index);
    EXPECT_EQ(loads.GetDecodedPixels(), 30u * 20u);
    // One reference for each Add: the first call plus 49 in the loop.
    EXPECT_EQ(m_store.GetBitmap(index)->GetRef(), 50);
    EXPECT_EQ(m_store.GetNrOfBitmaps(), 1);
}

TEST_F(BitmapFileLoadsTest, AFileThatCannotBeReadIsNotTriedAgain) {
    CBitmapFileLoads loads;
    const fs::path file = m_dir / "late.bmp";
    EXPECT_EQ(loads.Add(m_store, file), -1);
    // Appearing later does not count: the load has decided on this file.
    std::ofstream(file, std::ios::binary) << TinyBmp(4, 4, 1);
    EXPECT_EQ(loads.Add(m_store, file), -1);
    EXPECT_EQ(loads.GetDecodedPixels(), 0u);
    EXPECT_EQ(m_store.GetNrOfBitmaps(), 0);
}

TEST_F(BitmapFileLoadsTest, PastThePixelBudgetNewFilesAreLeftOutAndDecodedOnesShared) {
    CBitmapFileLoads loads(100);
    const fs::path first = File("1.bmp", 8, 8, 1);
    const fs::path second = File("2.bmp", 8, 8, 2);
    const fs::path third = File("3.bmp", 8, 8, 3);
    const int a = loads.Add(m_store, first);
    const int b = loads.Add(m_store, second); // 64 pixels are still below 100
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // The budget is compared with the pixels already decoded, so the second file may overshoot it:
    // 64 + 64 = 128, and only then is a new file refused.
    EXPECT_EQ(loads.Add(m_store, third), -1);
    EXPECT_EQ(loads.Add(m_store, first), a);
    EXPECT_EQ(loads.GetDecodedPixels(), 128u);
    EXPECT_EQ(m_store.GetNrOfBitmaps(), 2);
}

} // namespace
