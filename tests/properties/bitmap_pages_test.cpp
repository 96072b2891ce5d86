// The "Appearance" pages: the rules of SetBitmap as a table, the preview's
// geometry, and on the real pages the file import (JPEG mark and size, a
// damaged file, the same file twice), removal and undo and redo of 111, 112
// and 158.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/weakref.h>

#include "editor/documents/undo_element.h"
#include "editor/gallery/ui/gallery_sheet.h"
#include "editor/model/ce_bitmap.h"
#include "editor/model/image_services.h"
#include "editor/model/widget_button.h"
#include "editor/properties/bitmap_pages.h"
#include "platform/notifier.h"
#include "support/gui/modal_driver.h"
#include "support/image_fixtures.h"
#include "support/properties/sheet_fixture.h"
#include "support/scripted_notifier.h"

namespace {

using namespace izav::properties;
using izav::test::SheetFixture;

// Gives one colour value per pixel. Both factors are widened to size_t before the multiplication,
// so the pixel count is not computed in int.
std::vector<std::uint32_t> Fill(int w, int h, std::uint32_t colour) {
    return std::vector<std::uint32_t>(std::size_t(w) * std::size_t(h), colour);
}

// One row of the rule table. As the rows show, a result of 0 accepts the bitmap, 1 means a pressed
// bitmap larger than the released one, 2 a released bitmap larger than the page in both
// directions, and 3 a bitmap that would not overlap the page.
struct DecideCase {
    const char* what;
    // 0 is a button's released bitmap, 1 its pressed one and -1 a panel's bitmap.
    int state;
    // CDimension takes the height first: the row "released 700 x 300" is written {300, 700}. The
    // size is already multiplied by the zoom, so the page limits have to be scaled before the two
    // are compared.
    CDimension zoomed;
    // When false, the loop passes a null pointer instead of `released`, which is how
    // DecideSetBitmap learns that there is no released bitmap to measure against.
    bool hasReleased;
    CDimension released;
    int pageWidth;
    float zoom;
    bool overlaps;
    int expected;
};

TEST(SetBitmapDecision, FollowsTheSizeAndOverlapRules) {
    // The rows sit on both sides of each limit. On a page 628 wide, 468 x 628 (height first)
    // passes and 469 x 629 gives 2; at zoom 2 the limits double, so 936 x 1256 passes and 937 x
    // 1257 gives 2. One direction over the page is still accepted: 500 high on a limit of 468
    // passes because its width of 300 fits 582.
    const DecideCase cases[] = {
        {"pressed as large as released", 1, {40, 60}, true, {40, 60}, 628, 1.0f, true, 0},
        {"pressed 1 px wider", 1, {40, 61}, true, {40, 60}, 628, 1.0f, true, 1},
        {"pressed 1 px taller", 1, {41, 60}, true, {40, 60}, 628, 1.0f, true, 1},
        {"pressed smaller", 1, {10, 10}, true, {40, 60}, 628, 1.0f, true, 0},
        {"pressed, no released, huge", 1, {2000, 3000}, false, {}, 628, 1.0f, true, 0},
        {"pressed, no released, off the page", 1, {20, 20}, false, {}, 628, 1.0f, false, 3},
        {"released 700 x 300 on 628", 0, {300, 700}, false, {}, 628, 1.0f, true, 0},
        {"released 300 x 500 (taller only)", 0, {500, 300}, false, {}, 582, 1.0f, true, 0},
        {"released both too large", 0, {469, 629}, false, {}, 628, 1.0f, true, 2},
        {"released exactly the page", 0, {468, 628}, false, {}, 628, 1.0f, true, 0},
        {"released both too large at zoom 2", 0, {937, 1257}, false, {}, 628, 2.0f, true, 2},
        {"released page size at zoom 2", 0, {936, 1256}, false, {}, 628, 2.0f, true, 0},
        {"released no overlap", 0, {40, 40}, false, {}, 628, 1.0f, false, 3},
        {"page test before overlap", 0, {500, 700}, false, {}, 628, 1.0f, false, 2},
        {"panel ignores sizes", -1, {5000, 5000}, false, {}, 628, 1.0f, true, 0},
        {"panel no overlap", -1, {10, 10}, false, {}, 628, 1.0f, false, 3},
    };
    for (const DecideCase& c : cases) {
        int asked = 0;
        // The overlap comes in as a callback and not as a value, so the test can count how often
        // it is asked. The counter starts at zero again for each row.
        const int r = DecideSetBitmap(c.state, c.zoomed, c.hasReleased ? &c.released : nullptr,
                                      c.pageWidth, c.zoom, [&] {
                                          ++asked;
                                          return c.overlaps;
                                      });
        EXPECT_EQ(r, c.expected) << c.what;
        EXPECT_LE(asked, 1) << c.what;
        // A size refusal has to come before the overlap question. The row "page test before
        // overlap" breaks both rules, 500 x 700 being too large and outside the page, and must
        // answer 2 and not 3.
        if (r == 1 || r == 2) {
            EXPECT_EQ(asked, 0) << c.what << ": the overlap is asked only when the sizes pass";
        }
    }
}

TEST(BitmapPreview, ShrinksKeepingProportionsOrCentres) {
    // The expected corners are the centre minus half the size in whole numbers. For 400 x 100 the
    // width shrinks to 100 and the height to 25, so y is 45 - 12 = 33. For 4000 x 3000 the height
    // is the tighter limit: 50 high gives a width of 66, cut down from 66.7, and x is 60 - 33 =
    // 27.
    const wxRect area(10, 20, 100, 50); // centre (60, 45)
    struct Case {
        int w, h;
        wxRect expected;
    } cases[] = {
        {40, 20, wxRect(40, 35, 40, 20)},    // fits: own size, centred
        {100, 50, wxRect(10, 20, 100, 50)},  // exactly the area
        {400, 100, wxRect(10, 33, 100, 25)}, // too wide: width W
        {100, 200, wxRect(48, 20, 25, 50)},  // too tall: height H
        {4000, 3000, wxRect(27, 20, 66, 50)},
        {1, 100000, wxRect(60, 20, 1, 50)}, // never narrower than a pixel
        {0, 10, wxRect()},
        {10, 0, wxRect()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreviewRect(c.w, c.h, area), c.expected) << c.w << " x " << c.h;
    // An area without width gives an empty rectangle, even though a picture that does fit nowhere
    // is otherwise kept at least one pixel wide.
    EXPECT_TRUE(PreviewRect(10, 10, wxRect(0, 0, 0, 50)).IsEmpty());
}

TEST(BitmapImport, KindByExtensionWithoutCaseAndUpperCasePatterns) {
    EXPECT_EQ(ImportKindOf("a/b.JPG"), ImportKind::Jpeg);
    EXPECT_EQ(ImportKindOf("b.Jpeg"), ImportKind::Jpeg);
    EXPECT_EQ(ImportKindOf("c.jpeg"), ImportKind::Jpeg);
    EXPECT_EQ(ImportKindOf("d.Png"), ImportKind::Png);
    EXPECT_EQ(ImportKindOf("e.BMP"), ImportKind::Bmp);
    EXPECT_EQ(ImportKindOf("noextension"), ImportKind::None);
    // A dot in a directory name must not count: the last path component, "file", has no extension.
    EXPECT_EQ(ImportKindOf("dir.jpg/file"), ImportKind::None);
    EXPECT_EQ(ImportKindOf("f.gif"), ImportKind::None);
    // The patterns are wanted in both cases because a file dialog may match them with regard to
    // case, unlike ImportKindOf. "*.jp*g" covers both .jpg and .jpeg.
    const std::string filter = ImportBitmapFilter().utf8_string();
    for (const char* pattern : {"*.bmp", "*.BMP", "*.png", "*.PNG", "*.jp*g", "*.JP*G"})
        EXPECT_NE(filter.find(pattern), std::string::npos) << pattern;
}

// Adds to the sheet a notifier that records messages instead of showing them and a directory for
// the picture files. The helpers read the document's bitmap store directly, so a test can tell a
// change in the store from a change on the page.
struct BitmapSheetFixture : SheetFixture {
    izav::test::ScriptedNotifier notifier;
    // Declared after `notifier`, whose address it holds, so it is destroyed first and the
    // installed pointer does not outlive its object.
    izav::CScopedNotifier install{&notifier};
    std::filesystem::path dir = home.Home() / "pictures";

    BitmapSheetFixture() {
        std::filesystem::create_directories(dir);
        // Building the fixture's document may have marked it. Starting from a clear flag makes a
        // later GetModified() evidence of the import itself.
        doc->SetModified(false);
    }
    // Puts the panel and its page into the selection before switching the selected kind to
    // SEL_PANEL, so the kind is not announced while its objects are still unset.
    void SelectPanel() {
        Selection().GetCtrlPanel().SetWidgetPanel(panel);
        Selection().GetCtrlPage().SetFolderPage(page);
        Select(SEL_PANEL);
    }
    // Writes a 24 bit BMP of a single colour and returns its path, so the call can stand directly
    // as an argument of ImportFile. The content is BMP whatever the name says.
    std::filesystem::path Bmp(const std::string& name, int w, int h, std::uint32_t colour) {
        const auto path = dir / name;
        izav::test::WriteBytes(path, izav::test::MakeBmp(w, h, 24, Fill(w, h, colour)));
        return path;
    }
    CPropPgeButtonBitmap& ButtonPage() {
        return Page<CPropPgeButtonBitmap>(CPropShtProperties::PAGE_BUTTON_BITMAP);
    }
    CPropPgePanelBitmap& PanelPage() {
        return Page<CPropPgePanelBitmap>(CPropShtProperties::PAGE_PANEL_BITMAP);
    }
    // Returns the reference count of a slot, or 0 when the store has no bitmap at that index, so a
    // removed bitmap compares as a plain number.
    int Refs(int index) const {
        const CCeBitmap* b = doc->GetBitmap(index);
        return b ? b->GetRef() : 0;
    }
    // Counts the occupied slots. GetNrOfBitmaps() alone will not do, because a slot can be empty:
    // removing a bitmap leaves an index that reads null.
    int LiveBitmaps() const {
        int n = 0;
        for (int i = 0; i < doc->GetNrOfBitmaps(); ++i)
            n += doc->GetBitmap(i) ? 1 : 0;
        return n;
    }
};

// The tests create BitmapSheetFixture as a local variable and not as a member. GoogleTest
// constructs the test class before SetUp runs, so a member would build the sheet before the GUI
// check.
class BitmapPages : public ::testing::Test {
protected:
    void SetUp() override { IZAV_REQUIRE_GUI(); }
};

TEST_F(BitmapPages, JpegEntersTheStoreWithItsMarkAndFileSize) {
    BitmapSheetFixture f;
    f.SelectButton(f.button, f.page);
    const auto path = f.dir / "photo.JPG";
    izav::test::WriteBytes(path, izav::test::MakeJpeg(30, 20, Fill(30, 20, 0xff2050a0)));
    EXPECT_EQ(f.ButtonPage().ImportFile(0, path), 0);
    const int index = f.button->GetBitmap(0);
    // Fatal, because the index is used to fetch a bitmap that the next lines dereference.
    ASSERT_GE(index, 0);
    const CCeBitmap* b = f.doc->GetBitmap(index);
    EXPECT_EQ(b->IsJpeg(), 1);
    EXPECT_EQ(b->GetFileSize(), std::filesystem::file_size(path));
    // The picture is 30 wide and 20 high, and the button takes over its size, height first.
    EXPECT_EQ(f.button->GetDimension(false), CDimension(20, 30));
    EXPECT_EQ(f.Entries(), 1);
    EXPECT_EQ(f.TopType(), UNDO_BUTTON_BITMAP_RELEASED);
    EXPECT_TRUE(f.doc->GetModified());
    // The size hint lives in values shared outside the page. An import has to leave none pending,
    // or it would carry over into the next load.
    EXPECT_FALSE(BitmapLoadValues().IsSizeHintPending());
    EXPECT_TRUE(f.notifier.Texts().empty());
    EXPECT_FALSE(f.ButtonPage().Preview(0)->NoBitmapText()->IsShown());
    EXPECT_TRUE(f.ButtonPage().Preview(1)->NoBitmapText()->IsShown());
    EXPECT_EQ(f.sheetApp.sheetFrame.codes, std::vector<int>{2});

    // A BMP after it is marked as not coming from a JPEG.
    EXPECT_EQ(f.ButtonPage().ImportFile(1, f.Bmp("small.bmp", 10, 10, 0x00ff00)), 0);
    // At 10 x 10 the picture stays inside the released 30 x 20, so the pressed state accepts it.
    // The mark must be 0 even though the import just before it was a JPEG.
    EXPECT_EQ(f.doc->GetBitmap(f.button->GetBitmap(1))->IsJpeg(), 0);
    EXPECT_EQ(f.TopType(), UNDO_BUTTON_BITMAP_PRESSED);
}

TEST_F(BitmapPages, UnreadableOrRefusedFileChangesAndRecordsNothing) {
    BitmapSheetFixture f;
    f.SelectButton(f.button, f.page);
    const auto released = f.Bmp("released.bmp", 30, 20, 0xff0000);
    ASSERT_EQ(f.ButtonPage().ImportFile(0, released), 0);
    // The import above has marked the document. The flag is cleared here so that the loop can
    // check that a refused file does not set it again.
    f.doc->SetModified(false);
    // These baselines hold for the whole loop: its cases run one after another on the same button,
    // so a case that leaves something behind also disturbs the ones that follow.
    const int entries = f.Entries(), live = f.LiveBitmaps();
    const int refs = f.Refs(f.button->GetBitmap(0));
    const CDimension size = f.button->GetDimension(false);

    const auto corrupt = f.dir / "broken.jpg";
    auto bytes = izav::test::MakeJpeg(30, 20, Fill(30, 20, 0xff000000));
    bytes.resize(bytes.size() / 3);
    bytes[2] = 0; // no longer a JPEG marker either
    izav::test::WriteBytes(corrupt, bytes);
    const auto other = f.dir / "notes.txt";
    // Gets the same damaged bytes under a name that is no picture type. The different message
    // shows that it is refused for its name and not for its content.
    izav::test::WriteBytes(other, bytes);
    // A result of -1 stands for a file that could not be taken in at all; 1 and 2 are the size
    // rules of DecideSetBitmap. big.bmp is 31 wide against the released 30, one pixel too many,
    // and huge.bmp exceeds the page in both directions, as result 2 requires.
    struct Case {
        const char* what;
        std::filesystem::path path;
        int state;
        int result;
        const char* message; // the start of the message shown
    } cases[] = {
        {"corrupt JPEG", corrupt, 0, -1, "The file broken.jpg could not be read"},
        {"missing file", f.dir / "gone.bmp", 1, -1, "Could not open the file"},
        {"not a picture name", other, 0, -1, "The file notes.txt is not"},
        {"pressed larger", f.Bmp("big.bmp", 31, 20, 0xff), 1, 1,
         "The dimensions of the new bitmap can not be larger"},
        {"released larger than the page", f.Bmp("huge.bmp", 700, 500, 0xff), 0, 2,
         "The bitmap is wider and taller than the page"},
    };
    for (const Case& c : cases) {
        f.notifier.Clear();
        EXPECT_EQ(f.ButtonPage().ImportFile(c.state, c.path), c.result) << c.what;
        ASSERT_FALSE(f.notifier.Texts().empty()) << c.what;
        // rfind with position 0 finds the text only at the very start, so this is a prefix test
        // and the rest of the message may vary.
        EXPECT_EQ(f.notifier.Texts().front().rfind(c.message, 0), 0u)
            << c.what << ": " << f.notifier.Texts().front();
        EXPECT_EQ(f.Entries(), entries) << c.what;
        EXPECT_EQ(f.LiveBitmaps(), live) << c.what;
        EXPECT_EQ(f.Refs(f.button->GetBitmap(0)), refs) << c.what;
        EXPECT_EQ(f.button->GetBitmap(1), -1) << c.what;
        EXPECT_EQ(f.button->GetDimension(false), size) << c.what;
        EXPECT_FALSE(f.doc->GetModified()) << c.what;
        EXPECT_FALSE(BitmapLoadValues().IsSizeHintPending()) << c.what;
    }

    // A button mostly left of its page: a narrower picture leaves the page.
    f.button->SetPosition(-50, 20, false);
    f.view->IsPageOpen(f.page)->RepositionWidgets();
    f.notifier.Clear();
    EXPECT_EQ(f.ButtonPage().ImportFile(1, f.Bmp("narrow.bmp", 20, 10, 0xff)), 3);
    EXPECT_EQ(f.notifier.Texts(),
              std::vector<std::string>{
                  "The dimensions of the new bitmap are not contained within the current page!"});
    EXPECT_EQ(f.Entries(), entries);
    EXPECT_EQ(f.LiveBitmaps(), live);
}

TEST_F(BitmapPages, SameFileTwiceLeavesTheStoreUnchanged) {
    BitmapSheetFixture f;
    f.SelectButton(f.button, f.page);
    const auto path = f.Bmp("same.bmp", 30, 20, 0x123456);
    ASSERT_EQ(f.ButtonPage().ImportFile(0, path), 0);
    const int index = f.button->GetBitmap(0);
    // The index alone would not show a leak. The slot count catches a second copy of the picture,
    // and the reference count catches a reference taken for the second import without the first
    // one being given back.
    const int slots = f.doc->GetNrOfBitmaps(), refs = f.Refs(index);
    EXPECT_EQ(f.ButtonPage().ImportFile(0, path), 0);
    EXPECT_EQ(f.button->GetBitmap(0), index);
    EXPECT_EQ(f.doc->GetNrOfBitmaps(), slots);
    EXPECT_EQ(f.Refs(index), refs);
}

TEST_F(BitmapPages, UndoAndRedoRestoreBitmapSizeAndCounts) {
    BitmapSheetFixture f;
    f.SelectButton(f.button, f.page);
    // Taken before the first import, since undoing everything must bring back this size and not
    // the 20 x 30 of the red picture.
    const CDimension plain = f.button->GetDimension(false);
    const auto red = f.Bmp("red.bmp", 30, 20, 0xff0000);
    const auto blue = f.Bmp("blue.bmp", 24, 16, 0x0000ff);
    ASSERT_EQ(f.ButtonPage().ImportFile(0, red), 0);  // 112
    ASSERT_EQ(f.ButtonPage().ImportFile(1, blue), 0); // 111
    ASSERT_TRUE(f.ButtonPage().Remove(1));            // 111
    ASSERT_TRUE(f.ButtonPage().Remove(0));            // 112
    EXPECT_EQ(f.button->GetDimension(false), CDimension(20, 30)) << "removal keeps the size";
    EXPECT_EQ(f.LiveBitmaps(), 0);
    EXPECT_EQ(f.Entries(), 4);
    // Removing from a state without a bitmap returns false and must add no history entry;
    // otherwise the four undo steps below would be out of line.
    EXPECT_FALSE(f.ButtonPage().Remove(0)) << "nothing to remove";
    EXPECT_EQ(f.Entries(), 4);

    // Collects what an undo step must restore into one comparable value: which states hold a
    // bitmap, the button's size, the store's occupied slots and the reference counts. A missing
    // bitmap counts as 0 references.
    const auto state = [&] {
        const int r = f.button->GetBitmap(0), p = f.button->GetBitmap(1);
        return std::make_tuple(r >= 0, p >= 0, f.button->GetDimension(false), f.LiveBitmaps(),
                               r >= 0 ? f.Refs(r) : 0, p >= 0 ? f.Refs(p) : 0);
    };
    using State = decltype(state());
    // The index is the number of steps done. Rows 0 and 4 both have no bitmaps but differ in size:
    // before the first import the button has its plain size, after the removals it keeps 20 x 30.
    const std::vector<State> expected = {
        {false, false, plain, 0, 0, 0},             // before everything
        {true, false, CDimension(20, 30), 1, 1, 0}, // red released
        {true, true, CDimension(20, 30), 2, 1, 1},  // blue pressed
        {true, false, CDimension(20, 30), 1, 1, 0}, // pressed removed
        {false, false, CDimension(20, 30), 0, 0, 0},
    };
    // Starts at 3 because the four steps are all done: the first undo goes from row 4 to row 3,
    // the last one reaches row 0.
    for (int step = 3; step >= 0; --step) {
        f.doc->OnEditUndo();
        EXPECT_EQ(state(), expected[std::size_t(step)]) << "undo to " << step;
    }
    EXPECT_EQ(f.doc->GetBitmap(f.button->GetBitmap(0)), nullptr);
    for (int step = 1; step <= 4; ++step) {
        f.doc->OnEditRedo();
        EXPECT_EQ(state(), expected[std::size_t(step)]) << "redo to " << step;
    }
    // The page shows what the model holds after each step.
    f.doc->OnEditUndo();
    // The redo loop ended on row 4 and the undo leads back to row 3, where the red released bitmap
    // is present again, so its preview must not show the "no bitmap" text.
    EXPECT_FALSE(f.ButtonPage().Preview(0)->NoBitmapText()->IsShown());
}

TEST_F(BitmapPages, PanelBitmapSetRemovedAndUndone) {
    BitmapSheetFixture f;
    f.SelectPanel();
    const CDimension plain = f.panel->GetDimension(false);
    // Set directly on the model, so it makes no history entry. It gives the page a choice other
    // than 0, which the removal can reset and the undo can bring back.
    f.panel->SetTransparency(1);
    ASSERT_EQ(f.PanelPage().ImportFile(0, f.Bmp("panel.png.bmp", 80, 30, 0x00ff00)), 0);
    EXPECT_EQ(f.panel->GetDimension(false), CDimension(30, 80));
    EXPECT_EQ(f.TopType(), UNDO_PANEL_BITMAP);
    ASSERT_TRUE(f.PanelPage().Remove(0));
    EXPECT_EQ(f.panel->GetPanelBitmap(), -1);
    EXPECT_EQ(f.panel->GetDimension(false), CDimension(30, 80));
    EXPECT_EQ(f.PanelPage().GetTransparencyChoice(), 0) << "no bitmap left: no transparency";
    EXPECT_EQ(f.Entries(), 2);
    // Undoes the removal. The transparency choice returns with the bitmap, and the second undo
    // then takes back the import together with the size it had set.
    f.doc->OnEditUndo();
    EXPECT_GE(f.panel->GetPanelBitmap(), 0);
    EXPECT_EQ(f.PanelPage().GetTransparencyChoice(), 1);
    f.doc->OnEditUndo();
    EXPECT_EQ(f.panel->GetPanelBitmap(), -1);
    EXPECT_EQ(f.panel->GetDimension(false), plain);
    EXPECT_EQ(f.LiveBitmaps(), 0);
}

TEST_F(BitmapPages, TransparencyControlsStayHidden) {
    BitmapSheetFixture f;
    f.SelectButton(f.button, f.page);
    CPropPgeButtonBitmap& page = f.ButtonPage();
    for (int mode = 0; mode < 3; ++mode)
        EXPECT_FALSE(page.TransparencyRadio(mode)->IsShown());
    EXPECT_FALSE(page.ColorPicker()->IsShown());
    page.UpdateTransparency(2);
    EXPECT_EQ(page.GetTransparencyChoice(), 2);
    // The modes run from 0 to 2, one for each radio button; a value outside that range falls back
    // to 0. The choice works although the controls are hidden.
    page.UpdateTransparency(7);
    EXPECT_EQ(page.GetTransparencyChoice(), 0);
    EXPECT_EQ(page.SelectButton(0)->GetLabel(), "Select Bitmap...");
    EXPECT_EQ(page.SelectButton(0)->GetId(), 1024);
    EXPECT_EQ(page.ImportButton(1)->GetId(), 1102);
    EXPECT_EQ(page.Preview(1)->NoBitmapText()->GetId(), 1076);
}

TEST_F(BitmapPages, PreviewDrawsTheScaledPictureCentred) {
    BitmapSheetFixture f;
    f.SelectButton(f.button, f.page);
    ASSERT_EQ(f.ButtonPage().ImportFile(0, f.Bmp("wide.bmp", 800, 100, 0xff0000)), 0);
    izav::properties::CBitmapPreview* preview = f.ButtonPage().Preview(0);
    const wxSize size = preview->GetClientSize();
    ASSERT_GT(size.x, 20);
    wxBitmap target(size);
    {
        // The inner scope destroys the DC before the bitmap is converted. A bitmap that is still
        // selected into a memory DC must not be read in another way.
        wxMemoryDC dc(target);
        preview->Draw(dc);
    }
    // The picture is eight times as wide as it is high. Shrunk to the preview's width it leaves a
    // band above and below, which is why the centre pixel is red and the pixel in row 1 is
    // background.
    const wxRect r = PreviewRect(800, 100, wxRect(size));
    EXPECT_EQ(preview->Cached().GetWidth(), r.width);
    const wxImage shot = target.ConvertToImage();
    EXPECT_EQ(shot.GetRed(size.x / 2, size.y / 2), 255);
    EXPECT_EQ(shot.GetBlue(size.x / 2, size.y / 2), 0);
    // Above the picture the page's background shows.
    EXPECT_FALSE(shot.GetRed(size.x / 2, 1) == 255 && shot.GetGreen(size.x / 2, 1) == 0);

    // The model drops the bitmap behind the page's back: the next paint asks
    // the model again and draws none.
    const int index = f.button->GetBitmap(0);
    // The button lets go of the index first, then the document frees the slot. Neither call goes
    // through the page, so the preview still holds its scaled copy until it paints.
    f.button->SetBitmap(0, -1, f.button->GetDimension(false));
    f.doc->RemoveBitmap(index);
    ASSERT_EQ(f.doc->GetBitmap(index), nullptr);
    {
        wxMemoryDC dc(target);
        preview->Draw(dc);
    }
    // The second Draw has to drop the cached copy as well. Were it kept, the removed red picture
    // would still be painted from it.
    EXPECT_FALSE(preview->Cached().IsOk());
    EXPECT_NE(target.ConvertToImage().GetRed(size.x / 2, size.y / 2), 255);
}

} // namespace

namespace {

// Sends the click straight to the button's handler. ProcessEvent runs synchronously, so when Press
// returns the handler is done, including any modal dialog it opened.
void Press(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

TEST_F(BitmapPages, ImportButtonRunsTheFileDialogAndCancelChangesNothing) {
    BitmapSheetFixture f;
    f.SelectButton(f.button, f.page);
    izav::test::CModalDriver driver;
    // The answer must be queued before the press, because Press does not return until the file
    // dialog has been closed.
    driver.CancelFile();
    Press(f.ButtonPage().ImportButton(0));
    EXPECT_EQ(f.button->GetBitmap(0), -1);
    EXPECT_EQ(f.Entries(), 0);
    driver.ChooseFile(f.Bmp("chosen.BMP", 16, 12, 0x0000ff));
    Press(f.ButtonPage().ImportButton(1));
    EXPECT_GE(f.button->GetBitmap(1), 0);
    EXPECT_EQ(f.TopType(), UNDO_BUTTON_BITMAP_PRESSED);
    // Two dialogs shown and no answer pending: both presses opened the file dialog, and the
    // cancelled one did not ask again.
    ASSERT_EQ(driver.Shown().size(), 2u);
    EXPECT_EQ(driver.Pending(), 0u);
}

TEST_F(BitmapPages, SelectClosesTheModelessGalleryAndTakesThePickersChoice) {
    BitmapSheetFixture f;
    f.SelectPanel();
    // The weak reference becomes null when the window is destroyed, which lets the test see the
    // closing without owning the window or touching a dead pointer.
    wxWeakRef<CPropShtGallery> modeless = new CPropShtGallery("Gallery", nullptr);
    modeless->Create(nullptr);
    modeless->Show();
    izav::test::PumpUntilIdle();
    const auto picture = f.Bmp("gallery.bmp", 40, 20, 0x00ff00);
    izav::test::CModalDriver driver;
    bool exclusive = false;
    // Runs while the picker is open, inside the Press below. The findings go into `exclusive`,
    // since the picker may be gone by the time Press returns.
    driver.Drive([&](wxDialog* dialog) {
        auto* picker = dynamic_cast<CPropShtGallery*>(dialog);
        ASSERT_NE(picker, nullptr);
        exclusive = picker->IsModalSheet() && picker->Notebook()->GetPageCount() == 1 &&
                    picker->BitmapPage() != nullptr;
        picker->SetFullPathBitmap(picture.string());
        picker->Choose();
    });
    Press(f.PanelPage().SelectButton(0));
    EXPECT_TRUE(exclusive) << "the picker shows its bitmaps alone";
    // wxWidgets puts off the deletion of a top-level window until the event loop is idle, so the
    // weak reference can be checked only after this.
    izav::test::PumpUntilIdle();
    EXPECT_FALSE(modeless) << "the modeless Gallery was closed first";
    EXPECT_GE(f.panel->GetPanelBitmap(), 0);
    EXPECT_EQ(f.panel->GetDimension(false), CDimension(20, 40));
    EXPECT_EQ(f.TopType(), UNDO_PANEL_BITMAP);
}

} // namespace
