// The button list decodes what it shows and keeps it: after scrolls and
// category switches every row shows its own two faces, and the same pixels
// as before for the same rows; only the rows on screen are decoded, a
// category clicked again reads and decodes nothing it showed before, and a
// row's whole button (actions, pictures) is made only when it is chosen.
// A click reads the category's button ids; a row's face is read when the
// row is first drawn, with its block of rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Before any wx header: wx defines UNICODE, which would make the fixture's
// ODBC calls the wide ones.
#include "support/gallery/gallery_fixture.h"

#include <wx/notebook.h>
#include <wx/treectrl.h>

#include "editor/documents/shell_services.h"
#include "editor/gallery/gallery_database.h"
#include "editor/gallery/odbc_connection.h"
#include "editor/gallery/ui/gallery_controls.h"
#include "editor/gallery/ui/gallery_sheet.h"
#include "editor/model/bitmap_set.h"
#include "editor/model/widget_button.h"
#include "support/gui/gui_environment.h"
#include "support/gui/pixels.h"
#include "support/image_fixtures.h"
#include "support/scripted_notifier.h"

namespace fs = std::filesystem;
using izav::test::GalleryFixture;

namespace {

constexpr int kButtons = 40; // of the first category; button b shows bmp2b and bmp2b+1
constexpr int kSide = 40;    // drawn at their own size in a row of 50 pixels

wxColour ColourOf(int picture) {
    return {static_cast<unsigned char>(picture * 53 % 256),
            static_cast<unsigned char>((picture * 97 + 40) % 256),
            static_cast<unsigned char>((picture * 29 + 80) % 256)};
}

class ButtonListTest : public ::testing::Test {
protected:
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        ASSERT_TRUE(GalleryFixture::DriverInstalled());
        fx.RegisterSources();
        const std::string n = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < " +
                              std::to_string(kButtons + 1) + ") ";
        ASSERT_TRUE(fx.MakeGallery(
            {"INSERT INTO CATEGORIES VALUES (1, 'Colours'), (2, 'Others')",
             "INSERT INTO GRP_CAT VALUES (1, 1, 1), (2, 1, 2)",
             n + "INSERT INTO BITMAPS SELECT 2 * i, 'bmp' || (2 * i) || '.png' FROM n",
             n + "INSERT INTO BITMAPS SELECT 2 * i + 1, 'bmp' || (2 * i + 1) || '.png' FROM n",
             n + "INSERT INTO BUTTONS (BUT_ID, BUT_LABEL, BUT_BMP_ACT_RELEASED, "
                 "BUT_BMP_ACT_PRESSED, BUT_BMP_IACT_RELEASED, BUT_BMP_IACT_PRESSED, "
                 "BUT_FONTSIZE, BUT_WIDTH, BUT_HEIGHT) "
                 "SELECT i, 'B' || i, 2 * i, 2 * i + 1, -1, -1, 8, 40, 40 FROM n",
             n + "INSERT INTO CAT_BUT SELECT i, i, CASE WHEN i < " + std::to_string(kButtons) +
                 " THEN 1 ELSE 2 END, 0 FROM n",
             n + "INSERT INTO ACTIONS SELECT i, 0, 0, 5, 0, 2000, -1, 50 FROM n",
             n + "INSERT INTO BUT_ACT SELECT i, i, i FROM n"}));
        fs::create_directories(fx.GalleryBitmaps());
        for (int p = 0; p < 2 * (kButtons + 2); ++p) {
            const wxColour c = ColourOf(p);
            const std::uint32_t argb = 0xff000000u | (std::uint32_t(c.Red()) << 16) |
                                       (std::uint32_t(c.Green()) << 8) | c.Blue();
            izav::test::WriteBytes(
                fx.GalleryBitmaps() / ("bmp" + std::to_string(p) + ".png"),
                izav::test::MakePng(kSide, kSide, std::vector<std::uint32_t>(kSide * kSide, argb),
                                    false));
        }
        sheet = new CPropShtGallery("Gallery", nullptr);
        sheet->Create(nullptr);
        // The list's size (its rows) holds once the window manager has sized the sheet.
        ASSERT_TRUE(izav::test::ShowOnScreen(sheet));
        ASSERT_NE(sheet->Connection(), nullptr);
        sheet->Notebook()->SetSelection(1);
        izav::test::PumpUntilIdle();
        page = sheet->ButtonPage();
        list = page->List();
    }
    void TearDown() override {
        if (sheet)
            sheet->Destroy();
        izav::test::PumpUntilIdle();
    }
    void Select(const std::string& category) {
        page->Tree()->SelectItem(page->Tree()->FindItem(category));
        izav::test::PumpUntilIdle();
        list->Update();
        izav::test::PumpUntilIdle();
    }
    void ScrollTo(int row) {
        list->ScrollToRow(static_cast<size_t>(row));
        izav::test::PumpUntilIdle();
        list->Update();
        izav::test::PumpUntilIdle();
    }
    int Rows() const { return list->GetClientSize().y / CGalleryListBox::kEntryHeight + 1; }
    // The whole rows on screen, as one picture.
    wxImage WholeRows() const {
        const wxImage shot = izav::test::CaptureWindow(list);
        const int whole = list->GetClientSize().y / CGalleryListBox::kEntryHeight;
        return shot.GetSubImage(
            wxRect(0, 0, shot.GetWidth(), whole * CGalleryListBox::kEntryHeight));
    }
    // Every whole row on screen shows its button's two faces (the first
    // category's button b: pictures 2b and 2b + 1).
    ::testing::AssertionResult ShowsOwnFaces() const {
        const wxImage shot = izav::test::CaptureWindow(list);
        if (!shot.IsOk())
            return ::testing::AssertionFailure() << "no picture of the list";
        const int first = static_cast<int>(list->GetVisibleRowsBegin());
        const int whole = list->GetClientSize().y / CGalleryListBox::kEntryHeight;
        const int third = list->GetClientSize().x / 3;
        for (int n = first; n < list->Count() && n < first + whole; ++n) {
            const int y = (n - first) * CGalleryListBox::kEntryHeight;
            for (int state = 0; state < 2; ++state) {
                const wxColour want = ColourOf(2 * n + state);
                const wxColour got = izav::test::PixelAt(shot, state * third + 2 + kSide / 2,
                                                         y + CGalleryListBox::kEntryHeight / 2);
                if (std::abs(got.Red() - want.Red()) > 8 ||
                    std::abs(got.Green() - want.Green()) > 8 ||
                    std::abs(got.Blue() - want.Blue()) > 8)
                    return ::testing::AssertionFailure()
                           << "row " << n << " state " << state << " shows "
                           << got.GetAsString(wxC2S_CSS_SYNTAX) << " for "
                           << want.GetAsString(wxC2S_CSS_SYNTAX);
            }
        }
        return ::testing::AssertionSuccess();
    }

    izav::test::ScriptedNotifier prompt;
    GalleryFixture fx;
    izav::CScopedApp scopedApp{&fx.app};
    CPropShtGallery* sheet = nullptr;
    CPropPgeGalButton* page = nullptr;
    CListBoxODButtons* list = nullptr;
};

TEST_F(ButtonListTest, RowsShowTheirFacesAfterScrollsAndSwitchesAndOnlyWhatIsShownIsDecoded) {
    Select("Colours");
    ASSERT_EQ(list->Count(), kButtons);
    ASSERT_TRUE(list->GetClientSize().y < kButtons * CGalleryListBox::kEntryHeight);
    EXPECT_TRUE(ShowsOwnFaces());
    const wxImage top = WholeRows();
    const int shownFirst = list->Pictures().Decodes();
    EXPECT_GT(shownFirst, 0);
    EXPECT_LE(shownFirst, 2 * Rows()) << "only the rows on screen are decoded";
    EXPECT_EQ(list->Store().GetNrOfBitmaps(), 0) << "no whole button was made to draw a row";

    ScrollTo(30);
    ASSERT_EQ(list->GetVisibleRowsBegin(), 30u);
    EXPECT_TRUE(ShowsOwnFaces());
    const int afterScroll = list->Pictures().Decodes();
    EXPECT_LE(afterScroll, 4 * Rows());
    ScrollTo(0);
    const auto back = izav::test::ComparePixels(WholeRows(), top);
    EXPECT_TRUE(back.Same()) << "the same rows, the same pixels: " << back.Describe();
    EXPECT_EQ(list->Pictures().Decodes(), afterScroll) << "kept from the first time";

    // Another category and back: nothing read or decoded again.
    Select("Others");
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->GetButtonId(0), kButtons);
    const int others = list->Pictures().Decodes() - afterScroll;
    EXPECT_EQ(others, 4);
    const int reads = page->KeptFaces().Reads();
    Select("Colours");
    EXPECT_EQ(page->KeptFaces().Reads(), reads) << "the faces were kept";
    EXPECT_EQ(list->Pictures().Decodes(), afterScroll + others);
    const auto again = izav::test::ComparePixels(WholeRows(), top);
    EXPECT_TRUE(again.Same()) << again.Describe();

    // A chosen row's whole button: its pictures and its action.
    list->SetSelection(3);
    page->OnSelchangeListButtons();
    const CWidgetButton* chosen = list->GetButton(3);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->GetLabel(), "B3");
    EXPECT_EQ(chosen->GetNrOfActions(), 1);
    ASSERT_GE(chosen->GetBitmap(1), 0);
    const wxImage face = list->Picture(chosen->GetBitmap(1)).ConvertToImage();
    EXPECT_EQ(izav::test::PixelAt(face, kSide / 2, kSide / 2), ColourOf(7));
    EXPECT_EQ(list->Store().GetNrOfBitmaps(), 2) << "the chosen button's alone";
}

TEST_F(ButtonListTest, AClickReadsTheFacesOfTheRowsDrawnOnlyAndEachOnce) {
    // The page's reader, counted: the ids asked for at each read.
    std::vector<std::vector<int>> asked;
    list->SetFaceReader([this, &asked](const std::vector<int>& ids) {
        asked.push_back(ids);
        return izav::gallery::CButtonPageLogic(sheet->Connection(),
                                               CPropShtGallery::GetPathBitmaps())
            .FacesOf(ids);
    });
    Select("Colours");
    ASSERT_EQ(list->Count(), kButtons);
    EXPECT_TRUE(ShowsOwnFaces());
    ASSERT_EQ(asked.size(), 1u) << "one read for the rows on screen";
    EXPECT_EQ(asked[0].size(), izav::gallery::kButtonsAtOnce) << "their block";
    EXPECT_EQ(asked[0].front(), 0);

    // A button deleted behind the list's back: its row shows empty, and it
    // is no button to choose.
    ASSERT_TRUE(sheet->Connection()->Execute("DELETE FROM BUTTONS WHERE BUT_ID = 37"));
    ScrollTo(34);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].size(), static_cast<std::size_t>(kButtons) - izav::gallery::kButtonsAtOnce)
        << "the rest of the rows, in one read";
    EXPECT_EQ(list->GetButton(37), nullptr);
    EXPECT_EQ(list->GetButtonId(37), 37);
    ASSERT_NE(list->GetButton(36), nullptr);
    EXPECT_EQ(list->GetButton(36)->GetLabel(), "B36");
    ScrollTo(0);
    EXPECT_EQ(asked.size(), 2u) << "faces read are kept";
    EXPECT_TRUE(ShowsOwnFaces());
}

TEST_F(ButtonListTest, AChangedGalleryIsReadAgain) {
    Select("Colours");
    const int reads = page->KeptFaces().Reads();
    sheet->Connection()->Execute("UPDATE BUTTONS SET BUT_LABEL = 'Renamed' WHERE BUT_ID = 0");
    Select("Others");
    Select("Colours");
    EXPECT_GT(page->KeptFaces().Reads(), reads + 1);
    ASSERT_NE(list->GetButton(0), nullptr);
    EXPECT_EQ(list->GetButton(0)->GetLabel(), "Renamed");
}

} // namespace
