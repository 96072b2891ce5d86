// The bitmap list decodes what it shows and keeps it: after a scroll and
// after switching categories the rows show their own pictures, a category
// clicked again decodes nothing it showed before, a file changed under the
// same name shows its new picture, and the kept pictures stay within their
// bound (the least recently shown going first).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Before any wx header: wx defines UNICODE, which would make the fixture's
// ODBC calls the wide ones.
#include "support/gallery/gallery_fixture.h"

#include "editor/documents/shell_services.h"
#include "editor/gallery/ui/gallery_controls.h"
#include "editor/gallery/ui/gallery_sheet.h"
#include "editor/gallery/ui/picture_cache.h"
#include "support/gui/gui_environment.h"
#include "support/gui/pixels.h"
#include "support/image_fixtures.h"
#include "support/scripted_notifier.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using izav::gallery::ui::CPictureCache;
using izav::test::GalleryFixture;

namespace {

constexpr int kColours = 40; // pictures of the first category, bmp0 ... bmp39
constexpr int kSide = 40;    // drawn at their own size in a row of 50 pixels

wxColour ColourOf(int picture) {
    return {static_cast<unsigned char>(picture * 53 % 256),
            static_cast<unsigned char>((picture * 97 + 40) % 256),
            static_cast<unsigned char>((picture * 29 + 80) % 256)};
}

void WritePicture(const fs::path& file, const wxColour& colour, int side = kSide) {
    const std::uint32_t argb = 0xff000000u | (std::uint32_t(colour.Red()) << 16) |
                               (std::uint32_t(colour.Green()) << 8) | colour.Blue();
    izav::test::WriteBytes(
        file,
        izav::test::MakePng(side, side, std::vector<std::uint32_t>(side * side, argb), false));
}

class BitmapListTest : public ::testing::Test {
protected:
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        ASSERT_TRUE(GalleryFixture::DriverInstalled());
        fx.RegisterSources();
        ASSERT_TRUE(fx.MakeGallery(
            {"INSERT INTO CATEGORIES VALUES (1, 'Colours'), (2, 'Others')",
             "INSERT INTO GRP_CAT VALUES (1, 0, 1), (2, 0, 2)",
             "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                 std::to_string(kColours + 2) +
                 ") INSERT INTO BITMAPS SELECT i, 'bmp' || i || '.png' FROM n",
             "INSERT INTO CAT_BMP SELECT BMP_ID, CASE WHEN BMP_ID < " + std::to_string(kColours) +
                 " THEN 1 ELSE 2 END, BMP_ID FROM BITMAPS"}));
        fs::create_directories(fx.GalleryBitmaps());
        for (int p = 0; p < kColours + 3; ++p)
            WritePicture(Picture(p), ColourOf(p));
        sheet = new CPropShtGallery("Gallery", nullptr);
        sheet->Create(nullptr);
        EXPECT_TRUE(izav::test::ShowOnScreen(sheet));
        ASSERT_NE(sheet->Connection(), nullptr);
        list = sheet->BitmapPage()->List();
    }
    void TearDown() override {
        if (sheet)
            sheet->Destroy();
        izav::test::PumpUntilIdle();
    }
    fs::path Picture(int p) const {
        return fx.GalleryBitmaps() / ("bmp" + std::to_string(p) + ".png");
    }
    void Select(const std::string& category) {
        CTreeCtrlCategories* tree = sheet->BitmapPage()->Tree();
        tree->SelectItem(tree->FindItem(category));
        izav::test::PumpUntilIdle();
        list->Update();
        izav::test::PumpUntilIdle();
    }
    int Rows() const { return list->GetClientSize().y / CGalleryListBox::kEntryHeight + 1; }
    // Every row on screen shows the picture of its own entry (the first
    // category's entry n is picture n, `changed` aside).
    ::testing::AssertionResult ShowsOwnPictures(int changed = -1, wxColour now = {}) {
        const wxImage shot = izav::test::CaptureWindow(list);
        if (!shot.IsOk())
            return ::testing::AssertionFailure() << "no picture of the list";
        const int first = static_cast<int>(list->GetVisibleRowsBegin());
        const int end = std::min<int>(static_cast<int>(list->GetVisibleRowsEnd()), list->Count());
        // Only whole rows: the last one may be cut by the list's bottom.
        const int whole = list->GetClientSize().y / CGalleryListBox::kEntryHeight;
        for (int n = first; n < end && n < first + whole; ++n) {
            const int y = (n - first) * CGalleryListBox::kEntryHeight;
            const wxColour want = n == changed ? now : ColourOf(n);
            // The picture, 2 pixels in and centred in its row: its centre.
            const wxColour got =
                izav::test::PixelAt(shot, 2 + kSide / 2, y + CGalleryListBox::kEntryHeight / 2);
            if (std::abs(got.Red() - want.Red()) > 8 || std::abs(got.Green() - want.Green()) > 8 ||
                std::abs(got.Blue() - want.Blue()) > 8)
                return ::testing::AssertionFailure()
                       << "row of entry " << n << " shows " << got.GetAsString(wxC2S_CSS_SYNTAX)
                       << " for " << want.GetAsString(wxC2S_CSS_SYNTAX);
        }
        return ::testing::AssertionSuccess();
    }

    izav::test::ScriptedNotifier prompt;
    GalleryFixture fx;
    izav::CScopedApp scopedApp{&fx.app};
    CPropShtGallery* sheet = nullptr;
    CListBoxODBitmaps* list = nullptr;
};

TEST_F(BitmapListTest, RowsShowTheirPicturesAfterScrollsAndSwitchesAndOnlyWhatIsShownIsDecoded) {
    Select("Colours");
    ASSERT_EQ(list->Count(), kColours);
    EXPECT_TRUE(ShowsOwnPictures());
    const int shownFirst = list->Pictures().Decodes();
    EXPECT_GT(shownFirst, 0);
    EXPECT_LE(shownFirst, Rows()) << "only the rows on screen are decoded";

    list->ScrollToRow(30);
    izav::test::PumpUntilIdle();
    list->Update();
    ASSERT_EQ(list->GetVisibleRowsBegin(), 30u);
    EXPECT_TRUE(ShowsOwnPictures());
    const int afterScroll = list->Pictures().Decodes();
    EXPECT_LE(afterScroll, 2 * Rows());

    // Another category and back: the first rows were decoded before.
    Select("Others");
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->GetText(0), "bmp40.png");
    const int others = list->Pictures().Decodes() - afterScroll;
    EXPECT_EQ(others, 3);
    const int reads = sheet->BitmapPage()->KeptNames().Reads();
    Select("Colours");
    EXPECT_EQ(sheet->BitmapPage()->KeptNames().Reads(), reads) << "the names were kept too";
    EXPECT_EQ(list->GetVisibleRowsBegin(), 0u);
    EXPECT_TRUE(ShowsOwnPictures());
    EXPECT_EQ(list->Pictures().Decodes(), afterScroll + others) << "kept from the first click";

    // A picture file replaced under its name shows its new picture.
    const wxColour replaced(250, 250, 10);
    WritePicture(Picture(0), replaced);
    fs::last_write_time(Picture(0), fs::last_write_time(Picture(0)) + std::chrono::seconds(5));
    Select("Others");
    Select("Colours");
    EXPECT_TRUE(ShowsOwnPictures(0, replaced));
    EXPECT_EQ(list->GetPicture(0).GetWidth(), kSide);
}

TEST_F(BitmapListTest, AnEntryChosenAfterAScrollIsTheOneThePathNames) {
    Select("Colours");
    list->ScrollToRow(25);
    list->SetSelection(27);
    sheet->BitmapPage()->OnSelchangeListBitmaps();
    EXPECT_EQ(fs::path(sheet->GetFullPathBitmap()), Picture(27));
    EXPECT_EQ(list->GetPicture(27).GetWidth(), kSide);
}

// --- The bound on what is kept ----------------------------------------------------

class PictureCacheBound : public ::testing::Test {
protected:
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        for (int p = 0; p < 4; ++p) {
            files.push_back((dir / ("p" + std::to_string(p) + ".png")).string());
            WritePicture(files.back(), ColourOf(p), 10); // 400 bytes each
        }
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir = izav::test::MakeTempDir("picture-cache");
    std::vector<std::string> files;
};

TEST_F(PictureCacheBound, TheLeastRecentlyShownGoFirstAndTheBytesStayWithinTheBound) {
    CPictureCache cache(1200); // three pictures of 10 x 10
    for (int p = 0; p < 3; ++p)
        EXPECT_TRUE(cache.Picture(files[p]).IsOk());
    EXPECT_EQ(cache.Count(), 3u);
    EXPECT_EQ(cache.Bytes(), 1200u);
    EXPECT_EQ(cache.Decodes(), 3);
    EXPECT_TRUE(cache.Picture(files[0]).IsOk()); // now the most recent
    EXPECT_EQ(cache.Decodes(), 3);
    EXPECT_TRUE(cache.Picture(files[3]).IsOk()); // gives up p1
    EXPECT_EQ(cache.Count(), 3u);
    EXPECT_LE(cache.Bytes(), cache.Bound());
    cache.Picture(files[2]);
    cache.Picture(files[0]);
    EXPECT_EQ(cache.Decodes(), 4) << "p2 and p0 were kept";
    cache.Picture(files[1]);
    EXPECT_EQ(cache.Decodes(), 5) << "p1 was given up";

    // A shrunk copy counts too.
    const wxBitmap half = cache.Scaled(files[1], wxSize(5, 5));
    EXPECT_EQ(half.GetSize(), wxSize(5, 5));
    EXPECT_LE(cache.Bytes(), cache.Bound());
    EXPECT_EQ(cache.Scaled(files[1], wxSize(10, 10)).GetSize(), wxSize(10, 10));
    EXPECT_EQ(cache.Decodes(), 5);
}

TEST_F(PictureCacheBound, APictureLargerThanTheBoundIsKeptAloneAndAMissingFileIsNone) {
    CPictureCache cache(100);
    EXPECT_TRUE(cache.Picture(files[0]).IsOk());
    EXPECT_TRUE(cache.Picture(files[0]).IsOk());
    EXPECT_EQ(cache.Decodes(), 1);
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_TRUE(cache.Picture(files[1]).IsOk());
    EXPECT_EQ(cache.Count(), 1u) << "the one just shown stays";
    EXPECT_FALSE(cache.Picture((dir / "none.png").string()).IsOk());
    EXPECT_FALSE(cache.Scaled((dir / "none.png").string(), wxSize(4, 4)).IsOk());
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(cache.Bytes(), 0u);
}

} // namespace
