// The Gallery window on the starter gallery of a temporary home: the chosen
// category fills the list (pixels of an entry), a bitmap dropped on another
// category moves its link, Delete with Yes removes rows and file, the
// picker answers cancel and then the chosen path, and the geometry of a
// picture in its entry.
#include "editor/gallery/ui/gallery_sheet.h"

#include <gtest/gtest.h>

#include <fstream>

#include <wx/button.h>
#include <wx/dialog.h>

#include "editor/dialogs/dlg_input_string.h"
#include "editor/dialogs/edit_controls.h"
#include "editor/documents/clipboard.h"
#include "editor/documents/commands.h"
#include "editor/documents/drag_drop_data.h"
#include "editor/gallery/database_setup.h"
#include "editor/gallery/ui/gallery_controls.h"
#include "gallery_ui/picture_checks.h"
#include "platform/registry.h"
#include "support/gallery/gallery_fixture.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_driver.h"
#include "support/gui/pixels.h"
#include "support/image_fixtures.h"
#include "support/scripted_notifier.h"

namespace ui = izav::gallery::ui;
using izav::test::GalleryFixture;

namespace {

// Tests of the Gallery window over a real gallery file in a temporary home. The fixture sets up
// the databases, and each fixture test opens a modeless sheet on the heap or a modal picker on the
// stack, drives its pages through their own methods or sent events, and compares what the window
// shows with the rows and files left behind. Questions and dialogs are answered from scripts
// queued beforehand, so an answer has to be in place before the call that asks. The last tests
// need no fixture and check plain return values and geometry.
class GallerySheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // driver and on filled databases.
        ASSERT_TRUE(GalleryFixture::DriverInstalled());
        ASSERT_TRUE(izav::SetUpDatabases(GalleryFixture::InstallFolder(), fx.AppFolder()));
    }
    // Asks the gallery file itself and not the window, so a check sees what was stored. The query
    // must yield one number, be it a COUNT or a single column such as a category id.
    int Count(const std::string& sql) { return GalleryFixture::QueryInt(fx.GalleryFile(), sql); }

    // A modeless sheet shown on screen.
    CPropShtGallery* OpenModeless() {
        // On the heap because Destroy() deletes a modeless window; the caller must call it before
        // the test ends. The show is checked with EXPECT, since ASSERT cannot be used in a
        // function that returns a value.
        auto* sheet = new CPropShtGallery("Gallery", nullptr);
        sheet->Create(nullptr);
        EXPECT_TRUE(izav::test::ShowOnScreen(sheet));
        return sheet;
    }
    // Finds the category by its exact text, so " All" needs its leading space. Events are pumped
    // before returning, so the caller reads the list after the change of selection has been
    // handled.
    void Select(CPropShtGallery* sheet, const std::string& category) {
        CTreeCtrlCategories* tree = sheet->BitmapPage()->Tree();
        tree->SelectItem(tree->FindItem(category));
        izav::test::PumpUntilIdle();
    }

    izav::test::ScriptedNotifier prompt;
    GalleryFixture fx;
    // Declared after fx because it points to fx.app: members are destroyed in reverse order, so
    // this one is gone before the app it refers to.
    izav::CScopedApp scopedApp{&fx.app};
};

TEST_F(GallerySheetTest, AChosenCategoryFillsTheListAndDrawsItsPictures) {
    CPropShtGallery* sheet = OpenModeless();
    ASSERT_NE(sheet->Connection(), nullptr);
    CTreeCtrlCategories* tree = sheet->BitmapPage()->Tree();
    const auto items = tree->Items();
    ASSERT_EQ(items.size(), 3u);
    // The leading space belongs to the text and keeps this entry apart from the user's categories,
    // whose names may not start with one, as the rename and new category tests check.
    EXPECT_EQ(tree->GetText(items[0]), " All");
    EXPECT_EQ(tree->GetText(items[1]), "Arrows");
    EXPECT_EQ(sheet->Notebook()->GetPageCount(), 2u);

    Select(sheet, "Shapes");
    CListBoxODBitmaps* list = sheet->BitmapPage()->List();
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->GetText(0), "bmp4.png");
    Select(sheet, " All");
    // The four bitmaps of Arrows and the three of Shapes make seven.
    EXPECT_EQ(list->Count(), 7); // the bitmap group only
    EXPECT_FALSE(sheet->BitmapPage()->ImportButton()->IsEnabled());

    // The first entry shows its picture at the left, 2 pixels in.
    const wxBitmap& picture = list->GetPicture(0);
    ASSERT_TRUE(picture.IsOk());
    const wxImage shot = izav::test::CaptureWindow(list);
    ASSERT_TRUE(shot.IsOk());
    // The area is the first entry's left half, 50 pixels high, in the list's client coordinates.
    // The check derives the picture's place from it with OutputBitmap, the function the geometry
    // table tests, and compares the centre pixel.
    EXPECT_TRUE(ShowsPictureIn(shot, picture, wxRect(0, 0, list->GetClientSize().x / 2, 50)));
    izav::test::SaveImage(shot, "gallery_bitmap_list.png");
    izav::test::SaveScreenshot(izav::test::ScreenshotFolder() / "gallery_sheet.png");
    // Destroy() on a top-level window only queues the deletion. Pumping until idle carries it out
    // while the fixture's app and gallery still exist.
    sheet->Destroy();
    izav::test::PumpUntilIdle();
}

TEST_F(GallerySheetTest, ABitmapDroppedOnAnotherCategoryMovesItsLink) {
    CPropShtGallery* sheet = OpenModeless();
    Select(sheet, "Arrows");
    CListBoxODBitmaps* list = sheet->BitmapPage()->List();
    ASSERT_EQ(list->Count(), 4);
    list->SetSelection(0);
    // A stale flag is set on purpose: filling the drag data for a list entry must clear it, or
    // this drag would pass for the earlier one.
    ui::DragData().SetHighlight(true); // left by a Ctrl+Shift drag on a page
    ASSERT_TRUE(list->FillDragData());
    EXPECT_EQ(ui::DragData().GetClipboard().GetClipboardType(), CB_GALLERY_BITMAP);
    EXPECT_FALSE(ui::DragData().IsHighlight());

    CTreeCtrlCategories* tree = sheet->BitmapPage()->Tree();
    COleTreeCtrlDropTarget* target = tree->GetDragTarget();
    wxRect shapes;
    ASSERT_TRUE(tree->GetBoundingRect(tree->FindItem("Shapes"), shapes, true));
    wxRect all;
    ASSERT_TRUE(tree->GetBoundingRect(tree->FindItem(" All"), all, true));
    const wxPoint over = shapes.GetPosition() + wxPoint(4, shapes.height / 2);
    // The point lies 4 pixels into the item's label, at half its height. " All" is no real
    // category that a link could point to, so it refuses the drop.
    EXPECT_EQ(target->Decide(all.GetPosition() + wxPoint(4, all.height / 2), false), wxDragNone);
    // The second argument asks for a copy; the same point without it gives a move.
    EXPECT_EQ(target->Decide(over, true), wxDragCopy);
    EXPECT_EQ(target->Decide(over, false), wxDragMove);
    // Image 1 marks the category under the pointer; after the drop it must be back at 0.
    EXPECT_EQ(tree->GetItemImage(tree->FindItem("Shapes")), 1);
    EXPECT_TRUE(target->Drop(over, wxDragMove)); // the source list removes the entry
    EXPECT_EQ(tree->GetItemImage(tree->FindItem("Shapes")), 0);
    EXPECT_EQ(ui::DragData().GetClipboard().GetClipboardType(), CB_EMPTY);
    // The query returns the category id of bitmap 0's link. It was listed under Arrows and must
    // now read 1, the id of Shapes.
    EXPECT_EQ(Count("SELECT CBM_CAT_ID FROM CAT_BMP WHERE CBM_BMP_ID = 0"), 1);
    sheet->Destroy();
    izav::test::PumpUntilIdle();
}

TEST_F(GallerySheetTest, ABitmapDraggedFromTheListOntoACategoryThroughTheDragManager) {
    CPropShtGallery* sheet = OpenModeless();
    Select(sheet, "Arrows");
    CListBoxODBitmaps* list = sheet->BitmapPage()->List();
    CTreeCtrlCategories* tree = sheet->BitmapPage()->Tree();
    ASSERT_EQ(list->Count(), 4);
    list->SetSelection(0);
    wxRect shapes;
    ASSERT_TRUE(tree->GetBoundingRect(tree->FindItem("Shapes"), shapes, true));
    izav::CDragManager& manager = izav::CDragManager::Get();
    // The manager is shared by the whole program, so both settings are put back at the end. Keep
    // to EXPECT in between: a failing ASSERT would return early and leave them changed for later
    // tests.
    manager.SetCaptureEnabled(false);
    // Stands in for the search of the window under the pointer, so the result does not depend on
    // other windows on the screen. It refers to the local tree pointer and must not outlive this
    // test.
    manager.SetWindowFinder([&](const wxPoint& at) -> wxWindow* {
        return tree->GetScreenRect().Contains(at) ? tree : nullptr;
    });
    // Sends a mouse event straight to the list, handled before the call returns. Positions are in
    // the list's client coordinates even when they lie over the tree, and the button state must be
    // set by hand because no real button is down.
    auto mouse = [&](wxEventType type, const wxPoint& at, bool left) {
        wxMouseEvent e(type);
        e.SetEventObject(list);
        e.SetPosition(at);
        e.m_leftDown = left;
        list->ProcessWindowEvent(e);
    };
    const wxPoint press(10, 10);
    mouse(wxEVT_LEFT_DOWN, press, true);
    // One pixel beyond the horizontal threshold, enough for the press to become a drag.
    mouse(wxEVT_MOTION, press + wxPoint(izav::CDragManager::Threshold().x + 1, 0), true);
    // Over the category: a move, the item marked.
    const wxPoint over = list->ScreenToClient(
        tree->ClientToScreen(shapes.GetPosition() + wxPoint(4, shapes.height / 2)));
    mouse(wxEVT_MOTION, over, true);
    EXPECT_EQ(manager.GetCurrentEffect(), izav::DragEffect::Move);
    EXPECT_EQ(tree->GetItemImage(tree->FindItem("Shapes")), 1);
    mouse(wxEVT_LEFT_UP, over, false);
    izav::test::PumpUntilIdle();
    EXPECT_FALSE(manager.IsDragging());
    // The list still shows Arrows, so its four entries are down to three.
    EXPECT_EQ(list->Count(), 3); // the moved entry left the list
    EXPECT_EQ(Count("SELECT CBM_CAT_ID FROM CAT_BMP WHERE CBM_BMP_ID = 0"), 1);
    manager.SetWindowFinder({});
    manager.SetCaptureEnabled(true);
    sheet->Destroy();
    izav::test::PumpUntilIdle();
}

TEST_F(GallerySheetTest, DeleteWithYesRemovesRowsAndFile) {
    CPropShtGallery* sheet = OpenModeless();
    Select(sheet, "Shapes");
    CListBoxODBitmaps* list = sheet->BitmapPage()->List();
    list->SetSelection(2); // the last entry
    // Queued before the deletion, which asks its question while DeleteSelected runs.
    prompt.Answer(izav::MsgAnswer::Yes);
    list->DeleteSelected();
    EXPECT_EQ(list->Count(), 2);
    // Index 2 no longer exists, so the selection falls back to index 1.
    EXPECT_EQ(list->GetSelection(), 1); // the new last entry
    EXPECT_EQ(Count("SELECT COUNT(*) FROM BITMAPS WHERE BMP_ID = 6"), 0);
    EXPECT_FALSE(std::filesystem::exists(fx.GalleryBitmaps() / "bmp6.png"));

    // The category goes too; its pictures with it, " All" cannot go.
    CTreeCtrlCategories* tree = sheet->BitmapPage()->Tree();
    // The category asks anew, so it needs an answer of its own.
    prompt.Answer(izav::MsgAnswer::Yes);
    tree->DeleteSelected();
    EXPECT_FALSE(tree->FindItem("Shapes").IsOk());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CAT_BMP WHERE CBM_CAT_ID = 1"), 0);
    // This bitmap was never deleted by itself; its file goes because its category does.
    EXPECT_FALSE(std::filesystem::exists(fx.GalleryBitmaps() / "bmp4.png"));
    Select(sheet, " All");
    tree->DeleteSelected();
    EXPECT_TRUE(tree->FindItem(" All").IsOk());
    EXPECT_FALSE(tree->EndLabelEdit(tree->FindItem("Arrows"), " x"));
    // The rename is accepted, but the exclamation mark is dropped: the item is then found as
    // "Pointers".
    EXPECT_TRUE(tree->EndLabelEdit(tree->FindItem("Arrows"), "Pointers!"));
    EXPECT_TRUE(tree->FindItem("Pointers").IsOk());
    sheet->Destroy();
    izav::test::PumpUntilIdle();
}

TEST_F(GallerySheetTest, ThePickerAnswersCancelThenTheChosenPath) {
    izav::test::CModalDriver driver;
    {
        CPropShtGallery picker("Gallery", nullptr);
        EXPECT_EQ(picker.ShowTab(0, true), 0);
        // The handler is queued first because DoModal returns only after the dialog has ended. It
        // chooses without having selected a bitmap, which counts as cancel.
        driver.Drive([](wxDialog* d) { static_cast<CPropShtGallery*>(d)->Choose(); });
        EXPECT_EQ(picker.DoModal(), wxID_CANCEL);
        // The second argument of ShowTab limits the picker to the requested page; the modeless
        // sheet has two.
        EXPECT_EQ(picker.Notebook()->GetPageCount(), 1u);
    }
    {
        CPropShtGallery picker("Gallery", nullptr);
        picker.ShowTab(0, true);
        driver.Drive([](wxDialog* d) {
            auto* sheet = static_cast<CPropShtGallery*>(d);
            CTreeCtrlCategories* tree = sheet->BitmapPage()->Tree();
            tree->SelectItem(tree->FindItem("Shapes"));
            // The handlers are called by hand after each selection, in the order a user would
            // cause them: the category has to fill the list before entry 1 can be picked from it.
            sheet->BitmapPage()->OnSelchangedCategories();
            sheet->BitmapPage()->List()->SetSelection(1);
            sheet->BitmapPage()->OnSelchangeListBitmaps();
            sheet->Choose();
        });
        EXPECT_EQ(picker.DoModal(), wxID_OK);
        // Shapes holds bmp4, bmp5 and bmp6, so entry 1 is bmp5.png. The picker answers with the
        // full path and not the bare name.
        EXPECT_EQ(picker.GetFullPathBitmap(),
                  (CPropShtGallery::GetPathBitmaps() / "bmp5.png").string());
    }
    // Nothing left pending proves that both dialogs really opened and ran their handlers.
    EXPECT_EQ(driver.Pending(), 0u);
}

TEST_F(GallerySheetTest, NewCategoryAndImportRunTheirDialogs) {
    CPropShtGallery* sheet = OpenModeless();
    CPropPgeGalBitmap* page = sheet->BitmapPage();
    izav::test::CModalDriver driver;
    const auto click = [](wxButton* button) {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    };
    // The returned handler keeps its own copy of the text, because it runs later, when this call's
    // parameter is gone.
    const auto answer = [](std::string text) {
        return [text](wxDialog* d) {
            auto* ask = static_cast<izav::dialogs::CDlgInputString*>(d);
            ask->GetEdit()->ChangeValue(text);
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ask->GetEventHandler()->ProcessEvent(ok);
            // Without this way out a refused text would leave the dialog open, and the click that
            // opened it would never return.
            if (ask->IsModal()) // the field's own rule refused the text
                ask->EndModal(wxID_CANCEL);
        };
    };
    // A name with a leading space adds nothing; a new one is added and shown.
    driver.Drive(answer(" Lead"));
    click(page->NewCategoryButton());
    EXPECT_EQ(page->Tree()->Items().size(), 3u);
    driver.Drive(answer("Logos"));
    click(page->NewCategoryButton());
    const wxTreeItemId logos = page->Tree()->FindItem("Logos");
    ASSERT_TRUE(logos.IsOk());
    // The new category is also selected, so the import below goes into it.
    EXPECT_EQ(page->Tree()->GetSelection(), logos);
    EXPECT_EQ(driver.Shown()[0].title, "Add category");
    izav::test::PumpUntilIdle();

    // Import waits for a real category, then copies the chosen picture in.
    EXPECT_TRUE(page->ImportButton()->IsEnabled());
    const auto folder = fx.AppFolder() / "pictures";
    std::filesystem::create_directories(folder);
    // 6 by 4 pixels, hence 24 values of one colour.
    const auto png = izav::test::MakePng(6, 4, std::vector<std::uint32_t>(24, 0xFF204060), false);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // import reads it. The upper-case extension must be accepted too.
    std::ofstream(folder / "logo.PNG", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    driver.ChooseFile(folder / "logo.PNG");
    click(page->ImportButton());
    ASSERT_EQ(page->List()->Count(), 1);
    // The stored name is taken from the list, so the test does not assume that the copy keeps the
    // name logo.PNG.
    EXPECT_TRUE(std::filesystem::exists(fx.GalleryBitmaps() / page->List()->GetText(0)));
    EXPECT_EQ(driver.Pending(), 0u);
    Select(sheet, " All");
    EXPECT_FALSE(page->ImportButton()->IsEnabled());
    sheet->Destroy();
    izav::test::PumpUntilIdle();
}

TEST_F(GallerySheetTest, AClosingPickerLeavesTheModelessSheetsConnection) {
    CPropShtGallery* sheet = OpenModeless();
    {
        // The inner scope destroys the picker while the modeless sheet is still open; the sheet
        // must keep its connection.
        CPropShtGallery picker("Gallery", nullptr);
        EXPECT_NE(picker.Connection(), nullptr);
    }
    EXPECT_NE(sheet->Connection(), nullptr);
    sheet->Destroy();
    izav::test::PumpUntilIdle();
    // Holds only after the pump, when the last sheet has really been deleted and the database is
    // let go.
    EXPECT_EQ(fx.gallery.GetDatabase(), nullptr);
}

TEST_F(GallerySheetTest, TheStoredSelectionComesBackAndATabBeyondThePagesIsTheFirst) {
    {
        CRegistry reg;
        // The program makes its settings key at its first start.
        ASSERT_TRUE(izav::CRegistryStore::Instance().CreateKey(CRegistry::GetSettingsKey()));
        // Tab 1 is valid for the two-page window but lies beyond the single page of this picker,
        // which must fall back to tab 0.
        reg.SaveRegistryValue("Gallery_LastSelectedTab", 1);
        reg.SaveRegistryText("Gallery_LastSelectedIndex", "Shapes");
    }
    izav::test::CModalDriver driver;
    CPropShtGallery picker("Gallery", nullptr);
    picker.ShowTab(0, true);
    std::string shown;
    // Start values that no check below accepts, so the test fails if the handler never runs.
    int tab = -1;
    driver.Drive([&](wxDialog* d) {
        auto* sheet = static_cast<CPropShtGallery*>(d);
        tab = sheet->Notebook()->GetSelection();
        CTreeCtrlCategories* tree = sheet->BitmapPage()->Tree();
        shown = tree->GetText(tree->GetSelection());
        // Changed before closing, so the value read back at the end can only come from this close
        // and not from the text stored above.
        tree->SelectItem(tree->FindItem("Arrows"));
        sheet->Close(); // the window's close: cancel, the selection stored
    });
    EXPECT_EQ(picker.DoModal(), wxID_CANCEL);
    EXPECT_EQ(tab, 0);
    EXPECT_EQ(shown, "Shapes");
    CRegistry reg;
    EXPECT_EQ(reg.GetRegistryValue("Gallery_LastSelectedTab"), 0u);
    // The close has replaced both stored values: tab 1 by 0 and Shapes by Arrows.
    EXPECT_EQ(reg.GetRegistryText("Gallery_LastSelectedIndex"), "Arrows");
}

TEST_F(GallerySheetTest, WithoutADatabaseTheWindowOpensWithOnlyAllAndSaysWhy) {
    std::filesystem::remove(izav::EditorOdbcIni(fx.AppFolder()));
    // Follows the removal, so that a cached copy of the settings cannot still supply the data
    // source.
    GalleryFixture::FlushOdbcIniCache();
    fx.app.openDatabaseGallery = [](const std::string&) { return nullptr; };
    CPropShtGallery* sheet = OpenModeless();
    EXPECT_EQ(sheet->Connection(), nullptr);
    CTreeCtrlCategories* tree = sheet->BitmapPage()->Tree();
    ASSERT_EQ(tree->Items().size(), 1u);
    EXPECT_EQ(tree->GetText(tree->Items()[0]), " All");
    EXPECT_EQ(sheet->BitmapPage()->List()->Count(), 0);
    EXPECT_FALSE(sheet->BitmapPage()->DragBitmap(0, "bmp0.png", false));
    // Comparing the whole list also proves that the user is told exactly once.
    EXPECT_EQ(prompt.Texts(),
              std::vector<std::string>{"Could not open the database.\nThe data source "
                                       "VEVARUD_EDIT_GALLERY is not set up.\nThe gallery can "
                                       "neither show nor keep buttons and bitmaps."});
    sheet->Destroy();
    izav::test::PumpUntilIdle();
}

// The gallery goes empty when its file is gone: the window names the file
// and the reason instead of showing nothing without a word.
TEST_F(GallerySheetTest, AMissingGalleryFileIsNamedWithTheReasonWhenTheWindowOpens) {
    // Removed after SetUp has made it, so the data source is still set up and only the file behind
    // it is absent.
    std::filesystem::remove(fx.GalleryFile());
    CPropShtGallery* sheet = OpenModeless();
    EXPECT_EQ(sheet->Connection(), nullptr);
    ASSERT_EQ(sheet->BitmapPage()->Tree()->Items().size(), 1u);
    const auto texts = prompt.Texts();
    // Fatal, because the next check reads the first text.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Could not open the database.\n" + fx.GalleryFile().string() +
                            ": No such file or directory.\nThe gallery can neither show nor keep "
                            "buttons and bitmaps.");
    sheet->Destroy();
    izav::test::PumpUntilIdle();
}

TEST_F(GallerySheetTest, ADamagedGalleryIsNamedOnceWhenTheWindowOpens) {
    // Truncates and overwrites the file with 8192 equal bytes: it exists and can be opened, but it
    // is no database.
    std::ofstream(fx.GalleryFile(), std::ios::binary | std::ios::trunc)
        << std::string(8192, '\x5a');
    CPropShtGallery* sheet = OpenModeless();
    CPropPgeGalBitmap* page = sheet->BitmapPage();
    ASSERT_EQ(page->Tree()->Items().size(), 1u);
    // Every page read the gallery in vain; the user hears of it once.
    ASSERT_EQ(prompt.Texts().size(), 1u);
    // Searches for the sentence inside the message, so other text around it does not matter; the
    // streamed text shows the whole message on failure.
    EXPECT_NE(prompt.Texts()[0].find("The database file " + fx.GalleryFile().string() +
                                     " is damaged and cannot be read.\nThe gallery can neither "
                                     "show nor keep buttons and bitmaps; everything else works "
                                     "as before."),
              std::string::npos)
        << prompt.Texts()[0];
    EXPECT_EQ(prompt.History()[0].icon, izav::MsgIcon::Error);
    sheet->Destroy();
    izav::test::PumpUntilIdle();
}

TEST(ShowTab, AnswersAndFlags) {
    // No window is made: only the flags.
    CPropShtGallery sheet("Gallery", nullptr);
    // The answers here are one less than the given tab: 1 gives 0, 3 gives 2 and -1 gives -2. Tab
    // 0 does not follow this; the picker test expects 0 for it.
    EXPECT_EQ(sheet.ShowTab(1, false), 0);
    EXPECT_EQ(sheet.ShowTab(3, true), 2);
    EXPECT_EQ(sheet.ShowTab(-1, false), -2);
}

TEST(OutputBitmapGeometry, Table) {
    struct Case {
        wxRect area;
        wxSize picture;
        wxRect want;
    };
    // An unscaled picture starts 2 pixels from the left and is centred in height: 10 high in 50
    // gives y = (50 - 10) / 2 = 20. It stays unscaled up to 98 by 48 in an area of 100 by 50.
    // Beyond that the limits are 96 by 46: for 400 by 400 the scales are 96/400 = 0.24 and 46/400
    // = 0.115, and the smaller gives 46 by 46. A picture without width yields an empty rectangle.
    const Case cases[] = {
        {{0, 0, 100, 50}, {20, 10}, {2, 20, 20, 10}},      // fits: unscaled, centred
        {{0, 0, 100, 50}, {98, 48}, {2, 1, 98, 48}},       // just fits
        {{0, 0, 100, 50}, {200, 20}, {2, 22, 96, 10}},     // wide: width w - 4
        {{0, 0, 100, 50}, {400, 400}, {2, 2, 46, 46}},     // both too large: the smaller scale
        {{0, 0, 100, 50}, {40, 200}, {2, 2, 6, 46}},       // tall: height h - 4
        {{10, 100, 100, 50}, {20, 10}, {12, 120, 20, 10}}, // the area's place counts
        {{0, 0, 100, 50}, {0, 10}, {}},                    // no picture
    };
    for (const auto& k : cases) {
        // The third argument is the left edge to measure from. Here it is the area's own, so the
        // row with x = 10 expects 12.
        const wxRect got = ui::OutputBitmap(k.area, k.picture, k.area.x);
        EXPECT_EQ(got, k.want) << k.picture.x << "x" << k.picture.y << " got " << got.x << ","
                               << got.y << " " << got.width << "x" << got.height;
    }
}

} // namespace
