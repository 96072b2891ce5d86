// The picture import dialog: which names it takes, how a preview is scaled,
// the order of the chosen names, and the check after OK.
#include "editor/dialogs/dlg_import_bitmap.h"

#include <gtest/gtest.h>

#include <fstream>

#include "editor/docview/wx_notifier.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_driver.h"
#include "support/image_fixtures.h"
#include "support/temp_home.h"

using namespace izav::dialogs;

namespace {

// The match ignores case and goes by what follows the last dot, so "x.bmp.png" is a png and not a
// bmp as well. The dot in "/a.png/b" belongs to a folder and gives the name no type. Each row
// checks all three functions, so a name that two of them accept fails too.
TEST(ImportBitmap, ExtensionTable) {
    struct Case {
        const char* name;
        bool bmp, jpg, png;
    } cases[] = {
        {"pic.bmp", true, false, false},      {"photo.JPEG", false, true, false},
        {"photo.jpg", false, true, false},    {"logo.Png", false, false, true},
        {"readme.txt", false, false, false},  {"bmp", true, false, false}, // no dot: the whole name
        {"noextension", false, false, false}, {"/a.png/b", false, false, false},
        {"x.bmp.png", false, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsBitmapName(c.name), c.bmp) << c.name;
        EXPECT_EQ(IsJpgName(c.name), c.jpg) << c.name;
        EXPECT_EQ(IsPngName(c.name), c.png) << c.name;
    }
}

// A picture is shrunk to fit the area with its proportions kept, and never enlarged: 50 x 40 stays
// as it is. For 100 x 300 the height decides, and the width 100 * 100 / 300 = 33.3 is cut to 33;
// for 101 x 100 the height 100 * 100 / 101 = 99.01 becomes 99. A side of zero gives an empty size.
TEST(ImportBitmap, ScaleTable) {
    struct Case {
        wxSize picture, area, shown;
    } cases[] = {
        {{50, 40}, {100, 100}, {50, 40}},    {{200, 100}, {100, 100}, {100, 50}},
        {{100, 300}, {100, 100}, {33, 100}}, {{100, 100}, {100, 100}, {100, 100}},
        {{101, 100}, {100, 100}, {100, 99}}, {{0, 10}, {100, 100}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreviewSize(c.picture, c.area), c.shown) << c.picture.x << "x" << c.picture.y;
}

TEST(ImportBitmap, SortIsCaseBlindAndStable) {
    EXPECT_EQ(SortFileNamesOnName({"/d/b.bmp", "/d/A.bmp", "/d/c.png"}),
              (std::vector<std::string>{"/d/A.bmp", "/d/b.bmp", "/d/c.png"}));
    // By byte value X (0x58) would come before a (0x61), so this order needs a comparison without
    // case. X and x then compare equal and keep the order they were given in.
    EXPECT_EQ(SortFileNamesOnName({"/d/X.bmp", "/d/x.bmp", "/d/a.bmp"}),
              (std::vector<std::string>{"/d/a.bmp", "/d/X.bmp", "/d/x.bmp"}));
}

TEST(ImportBitmap, APreviewTakesABigJpegAtAReductionAndRefusesADamagedOne) {
    const auto folder = izav::test::MakeTempDir("import-preview");
    const auto jpeg =
        izav::test::MakeJpeg(1600, 1200, std::vector<std::uint32_t>(1600 * 1200, 0x2060A0));
    // The stream is a temporary, closed at the end of the statement, so the whole file is on disk
    // before it is loaded.
    std::ofstream(folder / "big.JPG", std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    // Only the first third of the bytes is written, so the picture data breaks off early.
    std::ofstream(folder / "cut.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size() / 3));
    const wxImage big = LoadPreviewPicture((folder / "big.JPG").string(), wxSize(240, 180));
    ASSERT_TRUE(big.IsOk());
    // 1600 x 1200 at 1/4 is 400 x 300; at 1/8 it would be 200 x 150, too small for the area.
    EXPECT_EQ(big.GetSize(), wxSize(400, 300)); // 1/4, the smallest covering 240 x 180
    // JPEG is lossy, so the colour 0x2060A0 is compared with a tolerance.
    EXPECT_NEAR(big.GetRed(10, 10), 0x20, 4);
    EXPECT_NEAR(big.GetBlue(10, 10), 0xA0, 4);
    EXPECT_FALSE(LoadPreviewPicture((folder / "cut.jpg").string(), wxSize(240, 180)).IsOk());
    EXPECT_FALSE(LoadPreviewPicture((folder / "none.png").string(), wxSize(240, 180)).IsOk());
    std::filesystem::remove_all(folder);
}

TEST(ImportBitmap, AnUnacceptedNameWarnsAndAsksAgain) {
    IZAV_REQUIRE_GUI();
    const auto folder = izav::test::MakeTempDir("import-bitmap");
    std::ofstream(folder / "readme.txt") << "text";
    // The content is no bitmap, yet the dialog takes the file: the check after OK goes by the
    // name.
    std::ofstream(folder / "pic.BMP") << "not really";
    CDlgImportBitmap dialog(nullptr, wxString(), "Bitmaps (*.bmp)|*.bmp|All Files (*.*)|*.*",
                            false);
    izav::CWxNotifier notifier; // the program's message boxes, which the driver answers
    izav::CScopedNotifier notifierInstall(&notifier);
    izav::test::CModalDriver driver;
    // The answers are queued before ShowModal, which does not return until the dialog is done.
    driver.ChooseFile(folder / "readme.txt").AnswerMessage(wxID_OK).ChooseFile(folder / "pic.BMP");
    ASSERT_EQ(dialog.ShowModal(), wxID_OK);
    // The three are the file choice, the warning and the second file choice, so the warning is at
    // index 1.
    ASSERT_EQ(driver.Shown().size(), 3u);
    EXPECT_EQ(driver.Shown()[1].message, "It is not possible to import the selected file(s)");
    EXPECT_EQ(dialog.GetFileNames(), std::vector<std::string>{(folder / "pic.BMP").string()});
    std::filesystem::remove_all(folder);
}

TEST(ImportBitmap, CancelTakesNothing) {
    IZAV_REQUIRE_GUI();
    CDlgImportBitmap dialog(nullptr, wxString(), "*.*", true);
    izav::test::CModalDriver driver;
    driver.CancelFile();
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(dialog.GetFileNames().empty());
}

} // namespace
