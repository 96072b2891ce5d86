// The Gallery window's button page on the starter gallery of a temporary
// home: the category fills the button list (pixels of an entry), a chosen
// button shows its actions, a button dragged from the list onto another
// category through the drag manager is re-filed (or copied with Ctrl), the
// "Include action list" setting decides what a drag carries, Delete with Yes
// removes the button, the default-button preview draws a too-large button
// scaled down and nothing without a default button, and the window keeps its
// selection when the main frame closes it.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/treectrl.h>

#include "editor/documents/clipboard.h"
#include "editor/documents/commands.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/drag_drop_data.h"
#include "editor/gallery/database_setup.h"
#include "editor/gallery/ui/gallery_controls.h"
#include "editor/gallery/ui/gallery_sheet.h"
#include "editor/model/widget_button.h"
#include "gallery_ui/picture_checks.h"
#include "platform/registry.h"
#include "support/documents/fake_services.h"
#include "support/gallery/gallery_fixture.h"
#include "support/gui/gui_environment.h"
#include "support/gui/pixels.h"
#include "support/scripted_notifier.h"

namespace ui = izav::gallery::ui;
using izav::test::GalleryFixture;

namespace {

// Each test works on a real gallery sheet over databases set up in the fixture's temporary folder.
// It drives the page through its controls and handlers, then checks the widgets and, by SQL, what
// reached the gallery file.
class ButtonPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        // A failed ASSERT leaves SetUp at once and the test body is skipped, but TearDown still
        // runs, so sheet may be null there.
        ASSERT_TRUE(GalleryFixture::DriverInstalled());
        ASSERT_TRUE(izav::SetUpDatabases(GalleryFixture::InstallFolder(), fx.AppFolder()));
        ASSERT_TRUE(izav::CRegistryStore::Instance().CreateKey(CRegistry::GetSettingsKey()));
        sheet = new CPropShtGallery("Gallery", nullptr);
        sheet->Create(nullptr);
        EXPECT_TRUE(izav::test::ShowOnScreen(sheet));
        // Tab 1 is the button page. The events of the switch are handled before the page is used.
        sheet->Notebook()->SetSelection(1);
        izav::test::PumpUntilIdle();
        page = sheet->ButtonPage();
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override {
        if (sheet)
            sheet->Destroy();
        // Destroying a top-level window in wx is completed from the event loop, so the pump lets
        // the sheet go while fx and scopedApp still exist.
        izav::test::PumpUntilIdle();
    }
    // Asks the gallery file itself, not the page, so a check sees what was stored. It returns the
    // single integer of any query, so it also reads ids such as the default button's, where -1
    // means none.
    int Count(const std::string& sql) { return GalleryFixture::QueryInt(fx.GalleryFile(), sql); }
    // Selecting the tree item makes the page fill its list. The pump lets that finish before a
    // test looks at the list.
    void Select(const std::string& category) {
        page->Tree()->SelectItem(page->Tree()->FindItem(category));
        izav::test::PumpUntilIdle();
    }
    // Gives one "text/image index" string for each direct child of the hidden or shown root, in
    // tree order; deeper items are not visited. An action with the text "Delay 1.0 sec" and image
    // 1 becomes "Delay 1.0 sec/1".
    std::vector<std::string> ActionTexts() {
        std::vector<std::string> texts;
        wxTreeCtrl* tree = page->ActionTree();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId it = tree->GetFirstChild(tree->GetRootItem(), cookie); it.IsOk();
             it = tree->GetNextChild(tree->GetRootItem(), cookie))
            texts.push_back(tree->GetItemText(it).ToStdString() + "/" +
                            std::to_string(tree->GetItemImage(it)));
        return texts;
    }

    izav::test::ScriptedNotifier prompt;
    GalleryFixture fx;
    // Holds the address of fx.app, so it must be declared after fx: members are destroyed in
    // reverse order, and this one then goes first.
    izav::CScopedApp scopedApp{&fx.app};
    // Null means there is nothing for TearDown to destroy. A test whose sheet closes itself has to
    // set it back to null.
    CPropShtGallery* sheet = nullptr;
    CPropPgeGalButton* page = nullptr;
};

TEST_F(ButtonPageTest, ACategoryFillsTheListAndAChosenButtonShowsItsActions) {
    const auto items = page->Tree()->Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(page->Tree()->GetText(items[1]), "Standard");
    Select("Standard");
    CListBoxODButtons* list = page->List();
    ASSERT_EQ(list->Count(), 3);
    EXPECT_TRUE(page->ImportButtonControl()->IsEnabled());
    EXPECT_EQ(list->GetButton(0)->GetLabel(), "Button");
    EXPECT_EQ(list->GetButtonId(1), 1);
    // Nothing is chosen yet, so the preview area is off; it comes on below once the handler has
    // run for a chosen entry.
    EXPECT_FALSE(page->PreviewArea()->IsEnabled());

    list->SetSelection(1);
    // The selection was set from code, so the test runs the page's handler itself, as a user's
    // click would.
    page->OnSelchangeListButtons();
    EXPECT_EQ(ActionTexts(), std::vector<std::string>{"Beep: 0.5 sec/0"});
    EXPECT_TRUE(page->PreviewArea()->IsEnabled());
    list->SetSelection(2);
    page->OnSelchangeListButtons();
    EXPECT_EQ(ActionTexts(), std::vector<std::string>{"Delay 1.0 sec/1"});

    // The first entry shows the state-0 face in its first third.
    list->SetSelection(wxNOT_FOUND);
    // Refresh only marks the list for repainting; the pump does the painting, and the capture must
    // come after it.
    list->Refresh();
    izav::test::PumpUntilIdle();
    const wxImage shot = izav::test::CaptureWindow(list);
    ASSERT_TRUE(shot.IsOk());
    const CWidgetButton* button = list->GetButton(0);
    // The button holds an index into the list's picture store, not a bitmap, so the list has to
    // turn it into one.
    const wxBitmap& face = list->Picture(button->GetBitmap(0));
    ASSERT_TRUE(face.IsOk());
    EXPECT_TRUE(ShowsPictureIn(shot, face, wxRect(0, 0, list->GetClientSize().x / 3, 50)));
    EXPECT_TRUE(page->ImportButtonControl()->IsEnabled());
    izav::test::SaveScreenshot(izav::test::ScreenshotFolder() / "gallery_buttons.png");

    // The name begins with a space. The entry lists the same three buttons, but unlike "Standard"
    // it leaves importing switched off.
    Select(" All");
    EXPECT_EQ(list->Count(), 3);
    EXPECT_FALSE(page->ImportButtonControl()->IsEnabled());
}

TEST_F(ButtonPageTest, AButtonDraggedOntoACategoryIsMovedAndWithCtrlCopied) {
    // The new category gets id 3, which the CBU_CAT_ID checks below rely on.
    page->NewCategory("Mine");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM GRP_CAT WHERE GC_GRP_ID = 1"), 2);
    Select("Standard");
    CListBoxODButtons* list = page->List();
    CTreeCtrlCategories* tree = page->Tree();
    list->SetSelection(1);
    wxRect mine;
    // The rectangle covers the label only, and there is none for an item that is out of view,
    // hence the ASSERT before it is used as a drop point.
    ASSERT_TRUE(tree->GetBoundingRect(tree->FindItem("Mine"), mine, true));
    izav::CDragManager& manager = izav::CDragManager::Get();
    // The drag manager is shared by the whole process. Capture is turned off and the window lookup
    // replaced, so the made-up events find the tree by position alone, whatever else is on the
    // screen. Both settings are put back at the end of the drags.
    manager.SetCaptureEnabled(false);
    manager.SetWindowFinder([&](const wxPoint& at) -> wxWindow* {
        return tree->GetScreenRect().Contains(at) ? tree : nullptr;
    });
    // Hands a mouse event straight to the list. The button state must be set by hand, since a
    // motion event made in code does not report the left button as held.
    auto mouse = [&](wxEventType type, const wxPoint& at, bool left, bool ctrl) {
        wxMouseEvent e(type);
        e.SetEventObject(list);
        e.SetPosition(at);
        e.m_leftDown = left;
        e.SetControlDown(ctrl);
        list->ProcessWindowEvent(e);
    };
    // The list receives every event of the drag, even those over the tree, so the drop point goes
    // from tree to screen to list coordinates and may lie outside the list.
    const wxPoint over = list->ScreenToClient(
        tree->ClientToScreen(mine.GetPosition() + wxPoint(4, mine.height / 2)));
    // Presses in the given row, moves one pixel past the threshold to start the drag, moves over
    // the category and releases. Rows are 50 pixels high, so entry 1 is pressed at y = 60; this
    // holds only while the list is not scrolled.
    auto drag = [&](int entry, bool ctrl) {
        const wxPoint press(10, 50 * entry + 10);
        mouse(wxEVT_LEFT_DOWN, press, true, ctrl);
        // The drag data is filled from the selected entry, so the selection has to be in place
        // before the drag starts.
        list->SetSelection(entry);
        mouse(wxEVT_MOTION, press + wxPoint(izav::CDragManager::Threshold().x + 1, 0), true, ctrl);
        mouse(wxEVT_MOTION, over, true, ctrl);
        // Read before the release, because the release ends the drag.
        const izav::DragEffect effect = manager.GetCurrentEffect();
        mouse(wxEVT_LEFT_UP, over, false, ctrl);
        izav::test::PumpUntilIdle();
        return effect;
    };
    // The drag carries a copy of the button and its gallery id.
    EXPECT_EQ(drag(1, false), izav::DragEffect::Move);
    EXPECT_FALSE(manager.IsDragging());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CAT_BUT WHERE CBU_BUT_ID = 1 AND CBU_CAT_ID = 3"), 1);
    EXPECT_EQ(list->Count(), 2); // the list of "Standard" was redone
    EXPECT_EQ(drag(0, true), izav::DragEffect::Copy);
    // The copy is a new button, so three become four. "Mine" then holds the moved one and the
    // copy, while "Standard" stays at two.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM BUTTONS"), 4);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CAT_BUT WHERE CBU_CAT_ID = 3"), 2);
    EXPECT_EQ(list->Count(), 2);
    // The finder refers to locals of this test, so it must not stay in the shared manager.
    manager.SetWindowFinder({});
    manager.SetCaptureEnabled(true);

    Select("Mine");
    ASSERT_EQ(list->Count(), 2);
}

TEST_F(ButtonPageTest, IncludeActionListDecidesWhatADragCarries) {
    Select("Standard");
    CListBoxODButtons* list = page->List();
    list->SetSelection(1);
    wxCheckBox* include = page->IncludeActionsControl();
    include->SetValue(false);
    // Setting the box from code sends no event, so the handler is called to take over and store
    // the new value.
    page->OnIncludeActionList();
    CRegistry reg;
    EXPECT_EQ(reg.GetRegistryValue("Gallery_LastIncludeActions"), 0u);
    ASSERT_TRUE(list->FillDragData());
    // A reference into the shared drag data, so it also shows what the second FillDragData puts
    // there.
    CClipboard& clip = ui::DragData().GetClipboard();
    EXPECT_EQ(clip.GetClipboardType(), CB_BUTTON);
    EXPECT_EQ(clip.GetOriginalID(), 1);
    ASSERT_NE(clip.GetHeldButton(), nullptr);
    // Button 1 has one action in the gallery; the carried copy has lost it.
    EXPECT_EQ(clip.GetHeldButton()->GetNrOfActions(), 0);
    EXPECT_EQ(ui::DragData().GetDragOffset(), (CPoint{-32, -16}));
    EXPECT_TRUE(ui::DragData().IsCopy());

    include->SetValue(true);
    page->OnIncludeActionList();
    EXPECT_EQ(reg.GetRegistryValue("Gallery_LastIncludeActions"), 1u);
    EXPECT_EQ(page->GetIncludeActions(), 1);
    ASSERT_TRUE(list->FillDragData());
    EXPECT_EQ(clip.GetHeldButton()->GetNrOfActions(), 1);
    EXPECT_EQ(list->GetButton(1)->GetNrOfActions(), 1); // the list's button keeps its own
    // The drag data outlives the test, so it is emptied for the next one.
    clip.SetClipboardType(CB_EMPTY);
}

TEST_F(ButtonPageTest, AGalleryDragStartsWithoutTheHighlightOfALayoutDrag) {
    Select("Standard");
    CListBoxODButtons* list = page->List();
    list->SetSelection(1);
    CDragDropData& data = ui::DragData();
    data.SetHighlight(true); // what a Ctrl+Shift drag on a page left behind
    ASSERT_TRUE(list->FillDragData());
    // Dropped on a page, a highlighted button would hand its actions to the
    // button under it instead of being added.
    EXPECT_FALSE(data.IsHighlight());
    // A source page view marks a drag from a layout; a drag from the gallery must have none.
    EXPECT_EQ(data.GetSourcePageView(), nullptr);
    data.GetClipboard().SetClipboardType(CB_EMPTY);
}

TEST_F(ButtonPageTest, DeleteWithYesRemovesTheButtonAndSetAsDefaultNamesTheChosenOne) {
    Select("Standard");
    CListBoxODButtons* list = page->List();
    list->SetSelection(2);
    page->OnSetAsDefault();
    // Entry 2 is the button with id 2, so the same number serves in the queries below.
    EXPECT_EQ(Count("SELECT GEN_DEFAULT_BUTTON_ID FROM GENERAL"), 2);
    ASSERT_TRUE(page->Preview());
    EXPECT_EQ(page->Preview()->label, "Wait");

    // The answer is queued before the question is asked, so the delete does not wait for a user.
    prompt.Answer(izav::MsgAnswer::No);
    list->DeleteSelected();
    EXPECT_EQ(list->Count(), 3);
    prompt.Answer(izav::MsgAnswer::Yes);
    list->DeleteSelected();
    EXPECT_EQ(prompt.Texts().back(), "Are you sure to delete this button ?");
    EXPECT_EQ(list->Count(), 2);
    // The last row was deleted, so the selection moves from 2 to the new last row, 1.
    EXPECT_EQ(list->GetSelection(), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM BUTTONS WHERE BUT_ID = 2"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ACTIONS WHERE ACT_ID = 1"), 0);
    // Deleting the default button also resets the stored default to -1; otherwise it would name a
    // button that no longer exists.
    EXPECT_EQ(Count("SELECT GEN_DEFAULT_BUTTON_ID FROM GENERAL"), -1);
    EXPECT_FALSE(page->Preview()); // no default button any more
}

TEST_F(ButtonPageTest, AButtonWithoutPicturesShowsItsColoursAndLabel) {
    // Red when released, green when pressed, a white label; no picture.
    ASSERT_TRUE(GalleryFixture::Exec(
        fx.GalleryFile(),
        {"INSERT INTO BUTTONS (BUT_ID, BUT_LABEL, BUT_BMP_ACT_RELEASED, BUT_BMP_ACT_PRESSED, "
         "BUT_BMP_IACT_RELEASED, BUT_BMP_IACT_PRESSED, BUT_CLR_ACT_BACK_RELEASED, "
         "BUT_CLR_ACT_BACK_PRESSED, BUT_CLR_ACT_TEXT_RELEASED, BUT_CLR_ACT_TEXT_PRESSED, "
         "BUT_FONTSIZE, BUT_WIDTH, BUT_HEIGHT, BUT_GID, BUT_FUNCTION_ID) VALUES (900, 'MMMM', -1, "
         "-1, -1, -1, 255, 65280, 16777215, 16777215, 12, 60, 30, -1, -1)",
         "INSERT INTO CAT_BUT (CBU_ID, CBU_BUT_ID, CBU_CAT_ID) SELECT 900, 900, CAT_ID FROM "
         "CATEGORIES WHERE CAT_NAME = 'Standard'"}));
    // The row was written behind the page's back, so the category is selected only now, to read
    // it. Colours are stored with red in the lowest byte: 255 is red, 65280 green and 16777215
    // white.
    Select("Standard");
    CListBoxODButtons* list = page->List();
    // The button is looked up by its label, so the test does not depend on the order of the list.
    int entry = -1;
    for (int i = 0; i < list->Count(); ++i)
        if (list->GetButton(i)->GetLabel() == "MMMM")
            entry = i;
    ASSERT_GE(entry, 0);
    list->SetSelection(wxNOT_FOUND);
    list->ScrollToRow(entry);
    list->Refresh();
    izav::test::PumpUntilIdle();
    const wxImage shot = izav::test::CaptureWindow(list);
    ASSERT_TRUE(shot.IsOk());
    // Scrolling to a late row need not bring it to the top, so its real place is asked for.
    const wxRect row = list->GetItemRect(entry);
    const int third = row.width / 3;
    const wxColour want[2] = {*wxRED, *wxGREEN};
    for (int state = 0; state < 2; ++state) {
        const wxRect area(row.x + state * third, row.y, third, row.height);
        // Each state has its own third of the row; this gives the place of a 60 x 30 face within
        // that third.
        const wxRect face = ui::OutputBitmap(area, wxSize(60, 30), area.x);
        ASSERT_FALSE(face.IsEmpty());
        // Two opposite corners, one pixel in, lie clear of the label and so show the bare
        // background.
        EXPECT_EQ(izav::test::PixelAt(shot, face.x + 1, face.y + 1), want[state]) << state;
        EXPECT_EQ(izav::test::PixelAt(shot, face.GetRight() - 1, face.GetBottom() - 1), want[state])
            << state;
        // Only pure white counts, so blended edges of the letters are left out; more than ten such
        // pixels show that a label was drawn.
        int white = 0;
        for (int y = face.y; y <= face.GetBottom(); ++y)
            for (int x = face.x; x <= face.GetRight(); ++x)
                white += izav::test::PixelAt(shot, x, y) == *wxWHITE;
        EXPECT_GT(white, 10) << "the label, state " << state;
    }
    izav::test::SaveScreenshot(izav::test::ScreenshotFolder() / "gallery_colour_button.png");
}

TEST_F(ButtonPageTest, TheDefaultButtonIsDrawnScaledDownAndNothingWithoutOne) {
    // The starter default: 80 x 40 with its face picture.
    ASSERT_TRUE(page->Preview());
    EXPECT_EQ(page->Preview()->width, 80);
    // Draws the preview on a black bitmap, so any pixel that is not black came from DrawPreview.
    // The bitmap is taken out of the DC before it is read.
    auto draw = [&](const wxSize& size, const wxRect& area) {
        wxBitmap target(size);
        wxMemoryDC dc(target);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        page->DrawPreview(dc, area);
        dc.SelectObject(wxNullBitmap);
        return target.ConvertToImage();
    };
    auto colour = [](const wxImage& image, int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    // An area of 40 x 20: scale 2, the button fills it.
    const wxImage half = draw(wxSize(60, 40), wxRect(10, 10, 40, 20));
    EXPECT_NE(colour(half, 12, 12), *wxBLACK); // inside the face
    EXPECT_NE(colour(half, 47, 27), *wxBLACK);
    EXPECT_EQ(colour(half, 51, 20), *wxBLACK); // right of the area
    EXPECT_EQ(colour(half, 30, 31), *wxBLACK); // below it
    // The face's colour near the top (90, 100, 120 shaded lighter).
    const wxColour top = colour(half, 30, 12);
    EXPECT_GT(top.Blue(), top.Red());
    // A large area: the button at its own size, centred.
    const wxImage full = draw(wxSize(200, 100), wxRect(0, 0, 200, 100));
    EXPECT_EQ(colour(full, 59, 50), *wxBLACK);
    EXPECT_NE(colour(full, 61, 50), *wxBLACK);
    EXPECT_NE(colour(full, 138, 50), *wxBLACK);
    EXPECT_EQ(colour(full, 141, 50), *wxBLACK);
    // No area: nothing.
    const wxImage none = draw(wxSize(20, 20), wxRect(0, 0, 0, 20));
    EXPECT_EQ(colour(none, 10, 10), *wxBLACK);

    // A label wider than the button stays inside its face.
    ASSERT_TRUE(GalleryFixture::Exec(fx.GalleryFile(),
                                     {"UPDATE BUTTONS SET BUT_LABEL = 'WWWWWWWWWWWWWWWWWWWWWWWW', "
                                      "BUT_CLR_ACT_TEXT_RELEASED = 16777215 WHERE BUT_ID = (SELECT "
                                      "GEN_DEFAULT_BUTTON_ID FROM GENERAL)"}));
    // The preview is held by the page, so a change made directly in the file shows only after this
    // call.
    page->ShowDefaultButton();
    ASSERT_TRUE(page->Preview());
    const wxImage wide = draw(wxSize(200, 100), wxRect(0, 0, 200, 100));
    // Three columns to the left of the face and three to its right are checked over the full
    // height.
    for (int y = 0; y < 100; ++y)
        for (int x : {0, 30, 59, 141, 170, 199})
            ASSERT_EQ(colour(wide, x, y), *wxBLACK) << x << "," << y;

    // Without a default button nothing is drawn.
    GalleryFixture::Exec(fx.GalleryFile(), {"UPDATE GENERAL SET GEN_DEFAULT_BUTTON_ID = -1"});
    page->ShowDefaultButton();
    EXPECT_FALSE(page->Preview());
    const wxImage empty = draw(wxSize(60, 40), wxRect(10, 10, 40, 20));
    EXPECT_EQ(colour(empty, 30, 20), *wxBLACK);
}

TEST_F(ButtonPageTest, TheWindowKeepsItsSelectionWhenTheMainFrameClosesIt) {
    Select("Standard");
    page->SetIncludeActions(1);
    // The sheet stores its tab, category and action setting as it closes. The category is kept by
    // name, not by position.
    sheet->OwnMessageHandler(1);
    // Without this TearDown would destroy the sheet a second time.
    sheet = nullptr; // it destroys itself
    izav::test::PumpUntilIdle();
    CRegistry reg;
    EXPECT_EQ(reg.GetRegistryValue("Gallery_LastSelectedTab"), 1u);
    EXPECT_EQ(reg.GetRegistryText("Gallery_LastSelectedIndex"), "Standard");
    EXPECT_EQ(reg.GetRegistryValue("Gallery_LastIncludeActions"), 1u);
}

} // namespace

namespace {

// A layout's button dropped on a category: stored as a copy with the face
// from its document's store, whatever Ctrl says.
TEST_F(ButtonPageTest, ALayoutsButtonDroppedOnACategoryIsStoredAsACopy) {
    Select("Standard");
    CDocRIV4100 doc;
    CWidgetButton button;
    button.SetDocument(&doc);
    button.SetLabel("From layout");
    // Loads the picture into the document's store and gives its index there, negative on failure.
    // The index means something only together with this document.
    const int face = doc.SetBitmap(fx.GalleryBitmaps() / "bmp7.png");
    ASSERT_GE(face, 0);
    button.SetBitmap(0, face, CDimension(40, 80));
    CDragDropData& data = ui::DragData();
    CClipboard& clip = data.GetClipboard();
    // The clipboard is filled by hand, as a drag from a layout would leave it: with the document
    // that owns the pictures, and -1 because the button has no gallery id.
    clip.SetClipboardType(CB_BUTTON);
    clip.SetWidgetButton(&doc, &button);
    clip.SetOriginalID(-1);
    izav::test::CallLog log;
    izav::test::FakePageView view(log, nullptr, "page");
    // The source view is what tells this drag from one within the gallery, where a drop without
    // Ctrl would be a move.
    data.SetSourcePageView(&view);

    CTreeCtrlCategories* tree = page->Tree();
    wxRect standard;
    ASSERT_TRUE(tree->GetBoundingRect(tree->FindItem("Standard"), standard, true));
    const wxPoint at = standard.GetPosition() + wxPoint(4, standard.height / 2);
    EXPECT_EQ(tree->GetDragTarget()->Decide(at, false), wxDragCopy);
    EXPECT_EQ(tree->GetDragTarget()->Decide(at, true), wxDragCopy);
    // The false result does not mean that nothing was stored; the queries below find the new
    // button.
    EXPECT_FALSE(tree->GetDragTarget()->Drop(at, wxDragCopy));
    // The view and the document are locals, so the shared drag data must let go of both before the
    // test ends.
    data.SetSourcePageView(nullptr);
    clip.ForgetDocument(&doc);

    EXPECT_EQ(Count("SELECT COUNT(*) FROM BUTTONS WHERE BUT_LABEL = 'From layout'"), 1);
    // The join finds a row only if the face was stored as a gallery picture and the new button
    // refers to it.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM BUTTONS b JOIN BITMAPS p ON "
                    "p.BMP_ID = b.BUT_BMP_ACT_RELEASED WHERE BUT_LABEL = 'From layout'"),
              1);
    EXPECT_EQ(page->List()->Count(), 4); // the list shows it
    // The three starter buttons come first, so the new one is entry 3, with the size it had in the
    // layout.
    EXPECT_EQ(page->List()->GetButton(3)->GetDimension(false), CDimension(40, 80));
}

} // namespace
