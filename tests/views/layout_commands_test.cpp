// The layout view's insert, centre, group and z-order commands, run through
// the view's command gate and checked on the model snapshot, the link
// invariant and the history (Undo, Redo, Undo).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/docmdi.h>
#include <wx/docview.h>

#include "editor/documents/undo_element.h"
#include "editor/docview/command_ids.h"
#include "editor/docview/wx_document.h"
#include "editor/model/image_services.h"
#include "editor/views/child_frame.h"
#include "editor/views/layout/layout_canvas.h"
#include "editor/views/tree/tree_view.h"
#include "platform/image.h"
#include "support/documents/history_checks.h"
#include "support/gui/gui_environment.h"
#include "support/views/layout_fixture.h"

namespace {

using izav::test::LayoutFixture;

// The program's pictures as the shell has them: 462 and 464 are 60 x 36, 269
// is 119 x 119; `missing` ones do not load.
class SizedResources : public IBitmapResources {
public:
    // Installs this object as the picture source and keeps the one it replaces, which the
    // destructor puts back. Instances therefore have to end in the reverse order of their
    // creation; a local or member object does so by itself.
    SizedResources() { m_previous = SetBitmapResources(this); }
    ~SizedResources() override { SetBitmapResources(m_previous); }
    std::optional<std::vector<std::uint8_t>> GetBitmapResource(int id) const override {
        // Looked up on each call, so a test may fill `missing` after construction, as long as it
        // does so before the command that reads the picture.
        if (missing.count(id))
            return std::nullopt;
        // The small size is the fallback for any id other than 269, not just for the two button
        // pictures.
        const int w = id == 269 ? 119 : 60, h = id == 269 ? 119 : 36;
        izav::Image image;
        if (!image.Allocate(w, h, 24))
            return std::nullopt;
        // The whole picture is one grey level, the low byte of its id: 462 gives 206, 464 gives
        // 208 and 269 gives 13. The two button pictures therefore differ in content. At 24 bits a
        // row holds 3 * w bytes of pixels.
        for (int y = 0; y < h; ++y)
            std::fill_n(image.Row(y), 3 * w, static_cast<std::uint8_t>(id));
        std::vector<std::uint8_t> file;
        // Callers get the bytes of an encoded BMP file, not raw pixels, so the code under test has
        // to decode them as it would a real resource.
        izav::EncodeBmp(image, file);
        return file;
    }
    std::set<int> missing;

private:
    // Not owned; it only waits here to be reinstalled.
    const IBitmapResources* m_previous = nullptr;
};

// Holds no state of its own. The tests build their fixtures as locals, so the document and views
// of one case are gone before the next case of a loop begins.
class LayoutCommands : public ::testing::Test {
protected:
    // Runs before the test body, hence before any fixture creates a document, a view or a window.
    void SetUp() override { IZAV_REQUIRE_GUI(); }
};

// A 240 x 320 page of a new device, opened and selected.
struct CommandFixture : LayoutFixture {
    // Being a member, it is installed before the constructor body opens the page, and removed
    // before the LayoutFixture base with its view is destroyed.
    SizedResources resources;
    CFolderPage* page = nullptr;

    // With the default zoom of 1 a model unit is one screen pixel. Tests that must tell the two
    // apart pass 2.
    explicit CommandFixture(float zoom = 1.0f, int pageType = FOLDER_PAGE) : LayoutFixture(zoom) {
        CFolder* device = AddDevice(0, 0, 0);
        page = AddPage(device, 240, 320, pageType);
        view->OpenPage(page, true);
        SelectPage();
    }
    // Hides the base's overload that takes a page, which is why the call inside is qualified.
    void SelectPage() { LayoutFixture::SelectPage(page); }
    // Selects the item as a click on it does.
    void Click(CWidget* item) {
        // The item must already have a drawn counterpart, so tests that add items call Reopen
        // before clicking. The point lies one pixel inside the top left corner, clear of the
        // item's edge.
        const CRect r = view->FindViewWidget(item)->GetScrnCoordinates();
        view->OnLButtonDown(r.left + 1, r.top + 1, false);
    }
    // The items as a multiple selection, `anchor` the last one picked.
    void SelectSeveral(const std::vector<CWidget*>& items, CWidget* anchor) {
        // Sets by hand what a series of clicks would leave: the marks on the items, the kind of
        // selection and the anchor. The anchor matters to the Group command, which places the new
        // block by it, and it need not be one of `items`.
        for (CWidget* item : items) {
            item->SetSelection(true);
            item->SetGrouped(GROUP_MULTI_SELECTION);
        }
        Selection().SetSelection(SEL_SEVERAL, doc.get());
        view->SetLastSelectedWidget(anchor);
    }
    void SelectGroup(CWidgetFrame* frame) {
        // The control gets both the model frame and its drawn counterpart before the selection
        // kind changes. The page has to be open with the group already drawn, or there is no
        // counterpart to find.
        Selection().GetCtrlFrame().SetWidgetFrame(frame);
        Selection().GetCtrlFrame().SetViewFrame(view->FindViewFrame(frame));
        Selection().SetSelection(SEL_GROUP, doc.get());
    }
    // Builds the page's view anew from the model, for items and groups that a test added to the
    // model directly. Tests that need the page as the selection call SelectPage again afterwards.
    void Reopen() {
        view->ClosePage(page);
        view->OpenPage(page, true);
    }

    // The argument false picks the undo side of the history, the same side that TopEntry looks at.
    int Entries() { return doc->GetUndoRedo().GetNrOfElements(false); }
    int TopEntry() {
        // Reading the top entry takes it out of the history, so it is put back below; otherwise
        // the next Undo would skip a step. The type is read before the entry is moved away, and an
        // empty history gives 0.
        auto entry = doc->GetUndoRedo().GetElement(false);
        const int type = entry ? entry->GetElementType() : 0;
        if (entry)
            doc->GetUndoRedo().AddElement(std::move(entry), false, true);
        return type;
    }
    // The model as text; the multiple-selection mark is view state, not an edit.
    std::string Model() {
        // Both marks are nine characters long and a replacement never creates a new match, so the
        // loop ends once the last mark is gone. Membership of a frame has another value and stays
        // in the text, so grouping still shows up as a difference.
        std::string text = izav::test::ModelSnapshot(*doc);
        for (std::string::size_type at; (at = text.find(" group 1 ")) != std::string::npos;)
            text.replace(at, 9, " group 0 ");
        return text;
    }
    // The page's items by their index in `items`.
    std::vector<int> Order(const std::vector<CWidget*>& items) const {
        // Lists the page from back to front. {0, 2, 1, 3, 4} means that items[2] now lies at page
        // index 1, behind items[1]. A widget that is not in `items` shows up as items.size(), one
        // past the last valid index.
        std::vector<int> order;
        for (int i = 0; i < page->GetNrOfWidgets(); ++i)
            order.push_back(static_cast<int>(
                std::find(items.begin(), items.end(), page->GetWidget(i)) - items.begin()));
        return order;
    }
    // Undo, Redo, Undo: the model is `before`, `after`, `before`, and the
    // links hold throughout.
    void UndoRedoUndo(const std::string& before, const std::string& after) {
        // The step from `before` to `after` must be the newest entry when this is called. It ends
        // undone, with the model at `before`, so a further Undo goes back one step earlier and a
        // Redo returns to `after`. The first pair names its type, which settles the element type
        // for the other two.
        for (const auto& [command, expected] : {std::pair{ID_EDIT_UNDO_DOC, &before},
                                                {ID_EDIT_REDO_DOC, &after},
                                                {ID_EDIT_UNDO_DOC, &before}}) {
            // A fatal failure leaves only this helper; the test that called it runs on.
            ASSERT_TRUE(doc->OnCommand(command));
            EXPECT_EQ(Model(), *expected) << command;
            EXPECT_TRUE(izav::test::CheckLinkInvariant(*doc).empty());
        }
    }
};

// Covers the whole result of one insertion: the item's defaults, the stored pictures, the new
// selection and the history entry. A second insertion then shows how the free place is chosen.
TEST_F(LayoutCommands, InsertButtonPlacesTheBuiltInButtonAtTheFirstFreePlace) {
    CommandFixture f;
    const int bitmapsBefore = f.doc->GetNrOfBitmaps();
    ASSERT_TRUE(f.view->DoCommand(ID_INSERT_BUTTON));
    ASSERT_EQ(f.page->GetNrOfWidgets(), 1);
    auto* first = dynamic_cast<CWidgetButton*>(f.page->GetWidget(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPosition(false), (CPoint{0, 0}));
    // CDimension is height first, then width: the picture of 60 x 36 gives {36, 60}.
    EXPECT_EQ(first->GetDimension(false), (CDimension{36, 60}));
    EXPECT_EQ(first->GetLabel(), "New");
    EXPECT_EQ(first->GetButtonType(), BUTTON_TYPE_ORDINARY);
    EXPECT_GE(first->GetBitmap(BUTTON_ACTIVE_RELEASED), 0);
    EXPECT_GE(first->GetBitmap(BUTTON_ACTIVE_PRESSED), 0);
    EXPECT_EQ(first->GetColor(BUTTON_ACTIVE_RELEASED), 0xAAAAAAu);
    EXPECT_EQ(first->GetColor(BUTTON_ACTIVE_PRESSED), 0x000000u);
    // One picture for the released and one for the pressed state are added to the document. A new
    // panel, by contrast, stores none.
    EXPECT_EQ(f.doc->GetNrOfBitmaps(), bitmapsBefore + 2);
    EXPECT_EQ(f.Selection().GetSelection(), SEL_BUTTON);
    EXPECT_EQ(f.Selection().GetWidgetButton(), first);
    // The selection must also hold the drawn button, not just the model's, so the view of the new
    // item exists by the time the command returns.
    EXPECT_NE(f.Selection().GetCtrlButton().GetViewButton(), nullptr);
    EXPECT_TRUE(first->IsSelected());
    EXPECT_EQ(f.TopEntry(), UNDO_BUTTON_ADD);
    EXPECT_TRUE(f.doc->GetModified());
    // Taken with one button on the page; it is the state that undoing the second insertion has to
    // restore.
    const std::string one = f.Model();

    // Touching counts as overlap: the next one keeps a pixel of gap.
    ASSERT_TRUE(f.view->DoCommand(ID_INSERT_NEW_BUTTON));
    ASSERT_EQ(f.page->GetNrOfWidgets(), 2);
    // The first button is 60 wide from x = 0. At x = 60 the second would touch it, so 61 is the
    // first place accepted, still on the top row.
    EXPECT_EQ(f.page->GetWidget(1)->GetPosition(false), (CPoint{61, 0}));
    EXPECT_FALSE(first->IsSelected());
    EXPECT_EQ(f.Entries(), 2);
    // The argument f.Model() is evaluated before the helper starts, so it holds the model with
    // both buttons.
    f.UndoRedoUndo(one, f.Model());
}

// Goes back over two insertions to the empty page, so each entry has to remove its own button and
// leave the other alone.
TEST_F(LayoutCommands, InsertButtonUndoRedoRestoreTheModel) {
    CommandFixture f;
    const std::string empty = f.Model();
    ASSERT_TRUE(f.view->DoCommand(ID_INSERT_BUTTON));
    const std::string one = f.Model();
    ASSERT_TRUE(f.view->DoCommand(ID_INSERT_BUTTON));
    const std::string two = f.Model();
    f.UndoRedoUndo(one, two);
    // The helper ended with the second insertion undone, so this Undo takes back the first.
    ASSERT_TRUE(f.doc->OnCommand(ID_EDIT_UNDO_DOC));
    EXPECT_EQ(f.Model(), empty);
    EXPECT_EQ(f.page->GetNrOfWidgets(), 0);
}

// Runs the insertion under conditions that change its place, size or label. Whatever the source of
// the button, its type must come out as ordinary.
TEST_F(LayoutCommands, InsertButtonCases) {
    struct Case {
        const char* name;
        int pageType;
        bool fullPage;
        bool gallery;
        bool noPictures;
        // Expected results from here on; the fields above set up the case.
        CPoint at;
        CDimension size;
        const char* label;
    };
    const Case cases[] = {
        {"template page: no label",
         FOLDER_DEVICE_OVERVIEW_TEMPLATE,
         false,
         false,
         false,
         {0, 0},
         {36, 60},
         ""},
        {"full page: on top at the corner",
         FOLDER_PAGE,
         true,
         false,
         false,
         {0, 0},
         {36, 60},
         "New"},
        {"the gallery's default button",
         FOLDER_PAGE,
         false,
         true,
         false,
         {0, 0},
         {20, 30},
         "Gallery"},
        {"pictures that cannot be read", FOLDER_PAGE, false, false, true, {0, 0}, {10, 10}, "New"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandFixture f(1.0f, c.pageType);
        // An item as large as the page leaves no free place, so the new button falls back to the
        // corner and overlaps it.
        if (c.fullPage)
            f.AddItem(f.page, 0, 0, 240, 320);
        // With neither picture readable there is no size to take over, and the button gets 10 x
        // 10.
        if (c.noPictures)
            f.resources.missing = {462, 464};
        // The hook hands over a newly made button, owned by the caller through the unique_ptr. Its
        // label and its size, 30 wide and 20 high, are to be kept, while type 5 is there to show
        // that the command replaces it.
        if (c.gallery)
            f.app.defaultButton = [](CDocBase*) {
                auto b = std::make_unique<CWidgetButton>();
                b->SetLabel("Gallery");
                b->SetDimension(30, 20, false);
                b->SetButtonType(5);
                return b;
            };
        // Set up after the constructor opened the page, the item only reaches the view by opening
        // the page again; the selection is then made anew.
        f.Reopen();
        f.SelectPage();
        const int before = f.page->GetNrOfWidgets();
        ASSERT_TRUE(f.view->DoCommand(ID_INSERT_BUTTON));
        ASSERT_EQ(f.page->GetNrOfWidgets(), before + 1);
        // A new item goes to the end of the page's list, which is the front, so its index equals
        // the old count.
        auto* b = dynamic_cast<CWidgetButton*>(f.page->GetWidget(before));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetPosition(false), c.at);
        EXPECT_EQ(b->GetDimension(false), c.size);
        EXPECT_EQ(b->GetLabel(), c.label);
        EXPECT_EQ(b->GetButtonType(), BUTTON_TYPE_ORDINARY);
        if (c.gallery) {
            // The hook sets no font size, so this value does not come from the test's own button.
            EXPECT_EQ(b->GetFontSize(), 8);
        }
        if (c.noPictures) {
            // A negative index stands for no picture; the insertion itself still succeeds.
            EXPECT_LT(b->GetBitmap(BUTTON_ACTIVE_RELEASED), 0);
        }
        EXPECT_TRUE(izav::test::CheckLinkInvariant(*f.doc).empty());
    }
}

// The panel borrows only the dimensions of its picture. Zoom 2 separates model units from screen
// pixels: 119 becomes 238, and the fallback of 10 becomes 20.
TEST_F(LayoutCommands, InsertPanelTakesThePanelPicturesSizeWithoutStoringIt) {
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "picture missing" : "picture read");
        CommandFixture f(2.0f);
        if (missing)
            f.resources.missing = {269};
        // Lies at 50 to 70 in both directions, inside the 119 x 119 panel to come. The panel's
        // position (0, 0) thus shows that overlap is accepted.
        f.AddItem(f.page, 50, 50, 20, 20);
        f.Reopen();
        f.SelectPage();
        const int bitmaps = f.doc->GetNrOfBitmaps();
        const std::string before = f.Model();
        ASSERT_TRUE(f.view->DoCommand(ID_INSERT_NEW_PANEL));
        ASSERT_EQ(f.page->GetNrOfWidgets(), 2);
        auto* panel = dynamic_cast<CWidgetPanel*>(f.page->GetWidget(1));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetPosition(false), (CPoint{0, 0})); // no free place is searched
        EXPECT_EQ(panel->GetDimension(false),
                  (missing ? CDimension{10, 10} : CDimension{119, 119}));
        EXPECT_EQ(panel->GetDimension(true), (missing ? CDimension{20, 20} : CDimension{238, 238}));
        // The panel refers to no picture, and the document's count stays as it was even when the
        // picture could be read.
        EXPECT_EQ(panel->GetBitmap(), -1);
        EXPECT_EQ(panel->GetColor(), 0xFFFFFFu);
        EXPECT_EQ(panel->GetLabel(), "New");
        EXPECT_EQ(f.doc->GetNrOfBitmaps(), bitmaps);
        EXPECT_EQ(f.Selection().GetSelection(), SEL_PANEL);
        EXPECT_EQ(f.Selection().GetWidgetPanel(), panel);
        EXPECT_NE(f.Selection().GetCtrlPanel().GetViewPanel(), nullptr);
        EXPECT_EQ(f.TopEntry(), UNDO_PANEL_ADD);
        f.UndoRedoUndo(before, f.Model());
    }
}

// Checks the gate both ways for the four insert commands: closed without a selection, open with
// the page selected. Only the closed state also runs the command, so the page must stay empty to
// the end.
TEST_F(LayoutCommands, InsertIsRefusedWithoutAnOpenSelectedPage) {
    CommandFixture f;
    for (const int command : std::initializer_list<int>{ID_INSERT_BUTTON, ID_INSERT_NEW_BUTTON,
                                                        ID_INSERT_PANEL, ID_INSERT_NEW_PANEL}) {
        SCOPED_TRACE(command);
        // Needed in each round, because the round before ended with the page selected.
        f.Selection().UnSelectAll();
        // Comparing with a filled optional rejects an empty answer as well as the wrong one.
        EXPECT_EQ(f.view->IsCommandEnabled(command), std::optional<bool>(false));
        EXPECT_FALSE(f.view->DoCommand(command));
        f.SelectPage();
        EXPECT_EQ(f.view->IsCommandEnabled(command), std::optional<bool>(true));
    }
    EXPECT_EQ(f.page->GetNrOfWidgets(), 0);
    EXPECT_EQ(f.Entries(), 0);
}

// The selection names the page but holds no view for it, as the page is closed.
// InsertWidgetFromTree has to open it before there is a view to insert into.
TEST_F(LayoutCommands, InsertFromTheTreeOpensThePageFirst) {
    CommandFixture f;
    f.view->ClosePage(f.page);
    f.Selection().GetCtrlPage().SetFolderPage(f.page);
    f.Selection().GetCtrlPage().SetViewPage(nullptr);
    f.Selection().SetSelection(SEL_TREE_PAGE, f.doc.get());
    f.view->InsertWidgetFromTree(SEL_PANEL);
    ASSERT_NE(f.PageView(f.page), nullptr);
    ASSERT_EQ(f.page->GetNrOfWidgets(), 1);
    EXPECT_NE(dynamic_cast<CWidgetPanel*>(f.page->GetWidget(0)), nullptr);
    // The first insertion selected its new panel, so the tree selection is set again. This time
    // the page is already open.
    f.Selection().SetSelection(SEL_TREE_PAGE, f.doc.get());
    // Called through the interface, so both the concrete class and ILayoutView are shown to offer
    // the same command.
    static_cast<ILayoutView*>(f.view.get())->InsertWidgetFromTree(SEL_BUTTON);
    ASSERT_EQ(f.page->GetNrOfWidgets(), 2);
    EXPECT_NE(dynamic_cast<CWidgetButton*>(f.page->GetWidget(1)), nullptr);
    EXPECT_EQ(f.Entries(), 2);
}

// The item is 60 x 36 at (5, 7) on a page of 240 x 320. Horizontally it goes to (240 - 60) / 2 =
// 90, vertically to (320 - 36) / 2 = 142, and the other coordinate keeps its value.
TEST_F(LayoutCommands, CentringMovesToThePagesMiddleOnceAndUndoes) {
    struct Case {
        const char* name;
        bool panel;
        int command;
        CPoint to;
    };
    const Case cases[] = {
        {"button, horizontally", false, ID_LAYOUT_CENTER_HORIZONTAL, {90, 7}},
        {"button, vertically", false, ID_LAYOUT_CENTER_VERTICAL, {5, 142}},
        {"panel, horizontally", true, ID_LAYOUT_CENTER_HORIZONTAL, {90, 7}},
        {"panel, vertically", true, ID_LAYOUT_CENTER_VERTICAL, {5, 142}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandFixture f;
        CWidget* item = c.panel
                            ? static_cast<CWidget*>(f.AddItem<CWidgetPanel>(f.page, 5, 7, 60, 36))
                            : f.AddItem(f.page, 5, 7, 60, 36);
        // Gives the added item its drawn counterpart, which Click looks up.
        f.Reopen();
        f.Click(item);
        ASSERT_EQ(f.Selection().GetSelection(), c.panel ? SEL_PANEL : SEL_BUTTON);
        const std::string before = f.Model();
        ASSERT_TRUE(f.view->DoCommand(c.command));
        EXPECT_EQ(item->GetPosition(false), c.to);
        EXPECT_EQ(f.TopEntry(), c.panel ? UNDO_PANEL_POSITION : UNDO_BUTTON_POSITION);
        // The drawn item must have moved too. At zoom 1 its distance from the page's left edge
        // equals the model coordinate.
        EXPECT_EQ(f.view->FindViewWidget(item)->GetScrnCoordinates().left,
                  f.PageView(f.page)->GetScrnCoordinates().left + c.to.x);
        // Centred already: nothing is recorded.
        ASSERT_TRUE(f.view->DoCommand(c.command));
        // The second run succeeds but leaves the single entry of the first, so Undo never meets a
        // step that changes nothing.
        EXPECT_EQ(f.Entries(), 1);
        f.UndoRedoUndo(before, f.Model());
    }
}

// The group is centred by its common bounds, not item by item. At zoom 2 the expected numbers
// remain model units, so the calculation must not mix in screen pixels.
TEST_F(LayoutCommands, CentringAGroupMovesItsMembersTogether) {
    CommandFixture f(2.0f);
    CWidget* a = f.AddItem(f.page, 0, 10, 20, 20);
    CWidget* b = f.AddItem(f.page, 30, 40, 30, 20);
    CWidget* wide1 = f.AddItem(f.page, 0, 200, 100, 20);
    // Together with the item before it this spans x = 0 to 240, the full page, so the centred left
    // edge is the present one.
    CWidget* wide2 = f.AddItem(f.page, 100, 230, 140, 20);
    CWidgetFrame* group = f.Group(f.page, {a, b});
    CWidgetFrame* pageWide = f.Group(f.page, {wide1, wide2});
    f.Reopen();
    f.SelectGroup(group);
    f.doc->SetModified(false);
    const std::string before = f.Model();
    ASSERT_TRUE(f.view->DoCommand(ID_LAYOUT_CENTER_HORIZONTAL));
    // 60 wide on a 240 page: the group's left edge goes to 90.
    EXPECT_EQ(a->GetPosition(false), (CPoint{90, 10}));
    // Both members shift by the same 90: x goes from 0 to 90 for the first and from 30 to 120 for
    // this one, so the gap of 10 between them is kept.
    EXPECT_EQ(b->GetPosition(false), (CPoint{120, 40}));
    EXPECT_EQ(f.TopEntry(), UNDO_FRAME_POSITION);
    const std::string after = f.Model();
    f.UndoRedoUndo(before, after);

    // A group as wide as the page does not move and records nothing.
    f.SelectGroup(pageWide);
    // Read here because the helper left the move undone, so the count is no longer that of the
    // command before it.
    const int entries = f.Entries();
    // Cleared so that the check below concerns this command alone.
    f.doc->SetModified(false);
    ASSERT_TRUE(f.view->DoCommand(ID_LAYOUT_CENTER_HORIZONTAL));
    EXPECT_EQ(wide1->GetPosition(false), (CPoint{0, 200}));
    EXPECT_EQ(f.Entries(), entries);
    EXPECT_FALSE(f.doc->GetModified());
}

// The anchor keeps its index and the other members close up around it. Here the anchor has index 3
// and is the second of three members, so the block starts at 3 - 1 = 2.
TEST_F(LayoutCommands, GroupGathersTheSelectionAtTheAnchorAndUngroupDissolvesIt) {
    CommandFixture f;
    std::vector<CWidget*> items;
    for (int i = 0; i < 7; ++i)
        items.push_back(f.AddItem(f.page, 10 + 30 * i, 10, 20, 20));
    f.Reopen();
    f.SelectPage();
    f.SelectSeveral({items[1], items[3], items[5]}, items[3]);
    ASSERT_EQ(f.view->IsCommandEnabled(ID_LAYOUT_GROUP), std::optional<bool>(true));
    const std::string before = f.Model();
    ASSERT_TRUE(f.view->DoCommand(ID_LAYOUT_GROUP));
    // The members take indexes 2, 3, 4 in their old order.
    EXPECT_EQ(f.Order(items), (std::vector<int>{0, 2, 1, 3, 5, 4, 6}));
    ASSERT_EQ(f.page->GetNrOfWidgetFrames(), 1);
    CWidgetFrame* frame = f.page->GetWidgetFrame(0);
    EXPECT_EQ(frame->GetMembers().Items(), (std::vector<CWidget*>{items[1], items[3], items[5]}));
    // The mark changes from multiple selection to frame member. The two are values of one field,
    // so an item carries one or the other.
    EXPECT_EQ(items[3]->IsGrouped(), GROUP_FRAME_MEMBER);
    EXPECT_EQ(f.Selection().GetSelection(), SEL_GROUP);
    EXPECT_EQ(f.Selection().GetWidgetFrame(), frame);
    EXPECT_NE(f.Selection().GetCtrlFrame().GetViewFrame(), nullptr);
    // The anchor belongs to the multiple selection and is given up with it.
    EXPECT_EQ(f.view->GetLastSelectedWidget(), nullptr);
    EXPECT_EQ(f.TopEntry(), UNDO_FRAME_GROUP);
    // Reordering the items and creating the frame are one entry, so one Undo takes back both.
    EXPECT_EQ(f.Entries(), 1);
    EXPECT_EQ(f.view->IsCommandEnabled(ID_LAYOUT_UNGROUP), std::optional<bool>(true));
    const std::string grouped = f.Model();
    // Guards the comparisons that follow: were the two snapshots equal, checking Undo against them
    // would prove nothing.
    EXPECT_NE(grouped, before);

    // Ungroup: the members keep their places, become the multiple selection,
    // and the drawn group is gone.
    ASSERT_TRUE(f.view->DoCommand(ID_LAYOUT_UNGROUP));
    EXPECT_EQ(f.page->GetNrOfWidgetFrames(), 0);
    EXPECT_EQ(f.PageView(f.page)->GetNrOfViewFrames(), 0);
    // Ungroup does not restore the order from before the grouping; only Undo of the group does
    // that.
    EXPECT_EQ(f.Order(items), (std::vector<int>{0, 2, 1, 3, 5, 4, 6}));
    EXPECT_EQ(f.Selection().GetSelection(), SEL_SEVERAL);
    EXPECT_EQ(f.Selection().GetWidgetFrame(), nullptr);
    EXPECT_EQ(items[5]->IsGrouped(), GROUP_MULTI_SELECTION);
    EXPECT_TRUE(items[5]->IsSelected());
    EXPECT_EQ(f.TopEntry(), UNDO_FRAME_UNGROUP);
    const std::string ungrouped = f.Model();
    // Ends with the ungrouping undone, so the page has its group again and the next entry to undo
    // is the grouping.
    f.UndoRedoUndo(grouped, ungrouped);
    EXPECT_EQ(f.page->GetNrOfWidgetFrames(), 1);
    // The group itself undoes: the page holds no group again.
    ASSERT_TRUE(f.doc->OnCommand(ID_EDIT_UNDO_DOC));
    EXPECT_EQ(f.page->GetNrOfWidgetFrames(), 0);
    ASSERT_TRUE(f.doc->OnCommand(ID_EDIT_REDO_DOC));
    EXPECT_EQ(f.page->GetNrOfWidgetFrames(), 1);
}

// The entry of a group's move must find the group again after Ungroup and
// its Undo: every step back gives the model of that step, and so does every
// step forward.
TEST_F(LayoutCommands, UndoPastAnUngroupTakesTheGroupsMovesBackToo) {
    CommandFixture f;
    CWidget* a = f.AddItem(f.page, 10, 10, 20, 20);
    CWidget* b = f.AddItem(f.page, 60, 30, 20, 20);
    f.Reopen();
    f.SelectPage();
    f.SelectSeveral({a, b}, b);
    // steps[i] is the model after i commands, so with four commands the list ends up with five
    // states, from 0 to 4.
    std::vector<std::string> steps{f.Model()};
    ASSERT_TRUE(f.view->DoCommand(ID_LAYOUT_GROUP));
    steps.push_back(f.Model());
    // The members span 10 to 50 vertically, 40 high, so the group's top goes to 140. The next
    // command finds them 70 wide and moves the left edge to 85. Both commands change the model, so
    // both record an entry.
    ASSERT_TRUE(f.view->DoCommand(ID_LAYOUT_CENTER_VERTICAL));
    ASSERT_EQ(f.TopEntry(), UNDO_FRAME_POSITION);
    steps.push_back(f.Model());
    ASSERT_TRUE(f.view->DoCommand(ID_LAYOUT_CENTER_HORIZONTAL));
    steps.push_back(f.Model());
    ASSERT_TRUE(f.view->DoCommand(ID_LAYOUT_UNGROUP));
    steps.push_back(f.Model());
    // The second round shows that a full run of Undo and Redo leaves the history usable, with the
    // entries still finding the group that was dissolved and recreated.
    for (int round = 0; round < 2; ++round) {
        // The test comes before the decrement, so the body sees 3, 2, 1, 0 for five steps and the
        // unsigned index is not used after it wraps.
        for (size_t i = steps.size() - 1; i-- > 0;) {
            ASSERT_TRUE(f.doc->OnCommand(ID_EDIT_UNDO_DOC));
            EXPECT_EQ(f.Model(), steps[i]) << "undo to step " << i << ", round " << round;
        }
        EXPECT_EQ(a->GetPosition(false), (CPoint{10, 10}));
        for (size_t i = 1; i < steps.size(); ++i) {
            ASSERT_TRUE(f.doc->OnCommand(ID_EDIT_REDO_DOC));
            EXPECT_EQ(f.Model(), steps[i]) << "redo to step " << i << ", round " << round;
        }
    }
    EXPECT_TRUE(izav::test::CheckLinkInvariant(*f.doc).empty());
}

// Makes the selection with real clicks instead of SelectSeveral, so the anchor that the view
// itself records is what Group uses.
TEST_F(LayoutCommands, ClicksThenGroupThenBringForwardMoveTheBlock) {
    CommandFixture f;
    std::vector<CWidget*> items;
    for (int i = 0; i < 4; ++i)
        items.push_back(f.AddItem(f.page, 10 + 50 * i, 10, 40, 40));
    f.Reopen();
    // Click the first, Ctrl-click the third: the anchor is the third.
    auto click = [&](CWidget* item, bool ctrl) {
        // Like the fixture's Click, but with the Ctrl state as a parameter. The items stand 10
        // apart, so a point inside one hits no other.
        const CRect r = f.view->FindViewWidget(item)->GetScrnCoordinates();
        f.view->OnLButtonDown(r.left + 2, r.top + 2, ctrl);
    };
    click(items[0], false);
    click(items[2], true);
    ASSERT_EQ(f.Selection().GetSelection(), SEL_SEVERAL);
    ASSERT_EQ(f.view->IsCommandEnabled(ID_LAYOUT_GROUP), std::optional<bool>(true));
    ASSERT_TRUE(f.view->DoCommand(ID_LAYOUT_GROUP));
    // The anchor is at index 2 and second of two members, so the block starts at 1: item 1 slips
    // behind it and item 3 stays in front.
    EXPECT_EQ(f.Order(items), (std::vector<int>{1, 0, 2, 3}));
    ASSERT_EQ(f.Selection().GetSelection(), SEL_GROUP);
    ASSERT_TRUE(f.view->DoCommand(ID_LAYOUT_BRING_FORWARD));
    // One step forward takes the whole block past item 3; the members stay together and keep their
    // order.
    EXPECT_EQ(f.Order(items), (std::vector<int>{1, 3, 0, 2}));
    EXPECT_TRUE(izav::test::CheckLinkInvariant(*f.doc).empty());
}

// The expected orders follow from one rule: the block starts at the anchor's index less the
// anchor's place among the members, and no lower than 0. For members 0, 2, 4 with anchor 4 that is
// 4 - 2 = 2, giving {1, 3, 0, 2, 4}.
TEST_F(LayoutCommands, GroupKeepsEveryItemOnThePageWhereverTheAnchorIs) {
    struct Case {
        const char* name;
        std::vector<int> members;
        // An index into the page's items, not into `members`.
        int anchor;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"anchor first", {0, 2, 4}, 0, {0, 2, 4, 1, 3}},
        {"anchor last", {0, 2, 4}, 4, {1, 3, 0, 2, 4}},
        // An anchor outside the members counts as the last member.
        {"anchor not a member", {1, 2}, 4, {0, 3, 4, 1, 2}},
        // ... which would start the block before index 0: every member still goes back.
        {"anchor not a member, before them", {2, 3}, 0, {2, 3, 0, 1, 4}},
        {"members at the front", {0, 1}, 1, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandFixture f;
        std::vector<CWidget*> items;
        for (int i = 0; i < 5; ++i)
            items.push_back(f.AddItem(f.page, 10 + 40 * i, 10, 30, 30));
        f.Reopen();
        f.SelectPage();
        std::vector<CWidget*> members;
        for (int m : c.members)
            members.push_back(items[m]);
        f.SelectSeveral(members, items[c.anchor]);
        // True for the two cases whose anchor lies outside the members. The first comparison alone
        // would not do, as the anchor may be a member without being the last.
        if (c.anchor != c.members.back() &&
            std::find(c.members.begin(), c.members.end(), c.anchor) == c.members.end())
            items[c.anchor]->SetSelection(true); // selected, but not of the multiple selection
        ASSERT_TRUE(f.view->DoCommand(ID_LAYOUT_GROUP));
        EXPECT_EQ(f.Order(items), c.order);
        // Grouping takes the members out and puts them back, so the count shows that none was lost
        // or doubled.
        EXPECT_EQ(f.page->GetNrOfWidgets(), 5);
        EXPECT_EQ(f.page->GetNrOfWidgetFrames(), 1);
    }
}

TEST_F(LayoutCommands, GroupIsRefusedOnTemplatesAndForASingleItem) {
    // The page type is the only obstacle here: two items are selected, which is enough on an
    // ordinary page.
    CommandFixture f(1.0f, FOLDER_PAGE_OVERVIEW_TEMPLATE);
    CWidget* a = f.AddItem(f.page, 0, 0, 20, 20);
    CWidget* b = f.AddItem(f.page, 40, 0, 20, 20);
    f.Reopen();
    f.SelectPage();
    f.Selection().SetSelection(SEL_PAGE, f.doc.get());
    f.SelectSeveral({a, b}, b);
    EXPECT_EQ(f.view->IsCommandEnabled(ID_LAYOUT_GROUP), std::optional<bool>(false));
    EXPECT_FALSE(f.view->DoCommand(ID_LAYOUT_GROUP));
    // Run directly, the handler refuses as well.
    f.view->OnLayOutGroup();
    EXPECT_EQ(f.page->GetNrOfWidgetFrames(), 0);
    // A refused command must leave no entry, or Undo would later take back something that never
    // happened.
    EXPECT_EQ(f.Entries(), 0);
}

TEST_F(LayoutCommands, ZOrderCommandsMoveItemsAndGroupsAsBlocks) {
    // Pages of five items a..e; `group` lists the members of one group (by
    // index); the selection is one item, or the group when `selectGroup`.
    struct Case {
        const char* name;
        int command;
        std::vector<int> group;
        bool selectGroup;
        // Read only when `selectGroup` is false; with a selected group the frame made from `group`
        // is used instead.
        int selected;
        std::vector<int> order; // empty: nothing changes, nothing is recorded
    };
    // Index 0 is the back and index 4 the front. A group counts as one step: item 1 brought
    // forward past the group {2, 3} goes over both members and gives {0, 2, 3, 1, 4}, never
    // landing between them.
    const Case cases[] = {
        {"front of the front item", ID_LAYOUT_BRING_TO_FRONT, {}, false, 4, {}},
        {"front", ID_LAYOUT_BRING_TO_FRONT, {}, false, 1, {0, 2, 3, 4, 1}},
        {"forward of the front item", ID_LAYOUT_BRING_FORWARD, {}, false, 4, {}},
        {"forward", ID_LAYOUT_BRING_FORWARD, {}, false, 1, {0, 2, 1, 3, 4}},
        {"forward past a group", ID_LAYOUT_BRING_FORWARD, {2, 3}, false, 1, {0, 2, 3, 1, 4}},
        {"backward of the back item", ID_LAYOUT_SEND_BACKWARD, {}, false, 0, {}},
        {"backward", ID_LAYOUT_SEND_BACKWARD, {}, false, 3, {0, 1, 3, 2, 4}},
        {"backward past a group", ID_LAYOUT_SEND_BACKWARD, {1, 2}, false, 3, {0, 3, 1, 2, 4}},
        {"back of the back item", ID_LAYOUT_SEND_TO_BACK, {}, false, 0, {}},
        {"back", ID_LAYOUT_SEND_TO_BACK, {}, false, 3, {3, 0, 1, 2, 4}},
        {"group already in front", ID_LAYOUT_BRING_TO_FRONT, {3, 4}, true, 3, {}},
        {"group to front", ID_LAYOUT_BRING_TO_FRONT, {1, 2}, true, 1, {0, 3, 4, 1, 2}},
        {"group to back", ID_LAYOUT_SEND_TO_BACK, {2, 3}, true, 2, {2, 3, 0, 1, 4}},
        {"group already at the back", ID_LAYOUT_SEND_TO_BACK, {0, 1}, true, 0, {}},
        {"group forward", ID_LAYOUT_BRING_FORWARD, {1, 2}, true, 1, {0, 3, 1, 2, 4}},
        {"group backward", ID_LAYOUT_SEND_BACKWARD, {1, 2}, true, 1, {1, 2, 0, 3, 4}},
        {"a member moves its whole group",
         ID_LAYOUT_SEND_TO_BACK,
         {2, 3},
         false,
         3,
         {2, 3, 0, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandFixture f;
        std::vector<CWidget*> items;
        for (int i = 0; i < 5; ++i)
            items.push_back(f.AddItem(f.page, 10 + 20 * i, 10 + 20 * i, 30, 30));
        CWidgetFrame* frame = nullptr;
        if (!c.group.empty()) {
            std::vector<CWidget*> members;
            for (int m : c.group)
                members.push_back(items[m]);
            // Made before Reopen, so that the new view includes the drawn group SelectGroup asks
            // for.
            frame = f.Group(f.page, members);
        }
        f.Reopen();
        if (c.selectGroup)
            f.SelectGroup(frame);
        else {
            // Selects the single item directly, even when it belongs to a group, as the last case
            // needs. Only the model button is set; its view is left for the command to find.
            f.Selection().GetCtrlButton().SetWidgetButton(
                dynamic_cast<CWidgetButton*>(items[c.selected]));
            f.Selection().SetSelection(SEL_BUTTON, f.doc.get());
        }
        // The gate is open even for the cases where nothing can move. It judges the kind of
        // selection, not the item's place in the order.
        ASSERT_EQ(f.view->IsCommandEnabled(c.command), std::optional<bool>(true));
        f.doc->SetModified(false);
        const std::string before = f.Model();
        ASSERT_TRUE(f.view->DoCommand(c.command));
        // At the end of its travel the command still reports success, but it touches neither the
        // order, the history nor the modified flag.
        if (c.order.empty()) {
            EXPECT_EQ(f.Order(items), (std::vector<int>{0, 1, 2, 3, 4}));
            EXPECT_EQ(f.Entries(), 0);
            EXPECT_FALSE(f.doc->GetModified());
            continue;
        }
        EXPECT_EQ(f.Order(items), c.order);
        EXPECT_EQ(f.TopEntry(), UNDO_ZORDER);
        EXPECT_EQ(f.Entries(), 1);
        EXPECT_TRUE(f.doc->GetModified());
        // The drawn items follow the new order; the selection's drawn item is found again.
        CViewPage* pageView = f.PageView(f.page);
        // Model and view keep separate lists, so a reordering has to reach both; otherwise items
        // would be drawn in the old order.
        for (int i = 0; i < pageView->GetNrOfWidgets(); ++i)
            EXPECT_EQ(pageView->GetWidget(i)->GetModelWidget(), f.page->GetWidget(i));
        if (!c.selectGroup) {
            EXPECT_NE(f.Selection().GetCtrlButton().GetViewButton(), nullptr);
        }
        const std::string after = f.Model();
        f.UndoRedoUndo(before, after);
        EXPECT_EQ(f.Order(items), (std::vector<int>{0, 1, 2, 3, 4}));
    }
}

// The commands are refused for two separate reasons: first the selected page is nothing to
// arrange, then an item is selected but a job owns the model.
TEST_F(LayoutCommands, ArrangingIsDisabledForOtherSelectionsAndWhileAJobHoldsTheModel) {
    CommandFixture f;
    CWidget* a = f.AddItem(f.page, 0, 0, 20, 20);
    f.AddItem(f.page, 40, 0, 20, 20);
    f.Reopen();
    const int commands[] = {ID_LAYOUT_CENTER_HORIZONTAL,
                            ID_LAYOUT_CENTER_VERTICAL,
                            ID_LAYOUT_BRING_TO_FRONT,
                            ID_LAYOUT_BRING_FORWARD,
                            ID_LAYOUT_SEND_BACKWARD,
                            ID_LAYOUT_SEND_TO_BACK,
                            ID_LAYOUT_UNGROUP};
    f.SelectPage();
    for (int command : commands)
        EXPECT_EQ(f.view->IsCommandEnabled(command), std::optional<bool>(false)) << command;
    // With an item selected, the centring and z-order commands would be available, so their
    // refusal below is due to the job.
    f.Click(a);
    f.view->OnJobOwnsModel(true);
    for (int command : commands) {
        EXPECT_EQ(f.view->IsCommandEnabled(command), std::optional<bool>(false)) << command;
        EXPECT_FALSE(f.view->DoCommand(command));
    }
    // The job blocks inserting as well, not just arranging.
    EXPECT_EQ(f.view->IsCommandEnabled(ID_INSERT_BUTTON), std::optional<bool>(false));
    f.view->OnJobOwnsModel(false);
    EXPECT_EQ(f.Entries(), 0);
}

// --- Through a real configuration window ---

struct WindowFixture {
    // Members are destroyed in reverse order, after the destructor body has closed the documents
    // and the window, so this home outlasts the application, the pictures and the windows.
    izav::test::TempHome home;
    izav::test::ViewsApplication app;
    SizedResources resources;
    // Deleted by hand at the end of the destructor, since the main window built on it has to go
    // first.
    wxDocManager* manager = new wxDocManager;
    wxDocMDIParentFrame* parent = nullptr;
    // Stays null if no document or view could be created. A constructor cannot hold a fatal
    // assertion, so the test checks this before using it.
    CFrameRIV4100* frame = nullptr;

    WindowFixture() {
        // The template registers itself with the manager, which owns it from then on; that is why
        // the pointer is not kept.
        new izav::CDocTemplateRIV4100(manager, CLASSINFO(CVevarudView));
        parent = new wxDocMDIParentFrame(manager, nullptr, wxID_ANY, "main", wxPoint(0, 0),
                                         wxSize(1000, 700));
        wxTheApp->SetTopWindow(parent);
        EXPECT_TRUE(izav::test::ShowOnScreen(parent));
        izav::test::SetSetting("VEVARUD_LastDocumentType", 0);
        // An empty path with wxDOC_NEW makes a new document without asking for a file, and with a
        // single template there is no type to choose.
        wxDocument* d = manager->CreateDocument(wxString(), wxDOC_NEW);
        izav::test::PumpUntilIdle();
        if (d && d->GetFirstView())
            frame = dynamic_cast<CFrameRIV4100*>(d->GetFirstView()->GetFrame());
    }
    ~WindowFixture() {
        // Clears the modified flags first, so that closing has no changes to ask about and the
        // test cannot stop at a dialog.
        for (wxDocument* d : manager->GetDocumentsVector())
            if (auto* doc = izav::CWxDocRIV4100::DocOf(d))
                doc->SetModified(false);
        manager->CloseDocuments(true);
        izav::test::PumpUntilIdle();
        // Destroying a top level window is deferred in wxWidgets; the pumping that follows lets it
        // really happen before the manager is deleted.
        parent->Destroy();
        izav::test::PumpUntilIdle();
        wxTheApp->SetTopWindow(nullptr);
        delete manager;
    }
    // The destructor deletes the manager and destroys the window, so a copy would do both twice.
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    // A menu command as the main window's menu bar, toolbar or keys send it.
    void Menu(int command) {
        // The event enters at the main window and has to find its way to the layout view by
        // itself, which is what the test is about. Pumping afterwards lets pending work finish
        // before the caller checks anything.
        wxCommandEvent event(wxEVT_MENU, izav::WxIdOfCommand(command));
        event.SetEventObject(parent);
        parent->ProcessWindowEvent(event);
        izav::test::PumpUntilIdle();
    }
    std::optional<bool> MenuEnabled(int command) {
        wxUpdateUIEvent event(izav::WxIdOfCommand(command));
        event.SetEventObject(parent);
        parent->ProcessWindowEvent(event);
        // No handler called Enable, so the command has no answer at all, which is not the same as
        // being disabled.
        if (!event.GetSetEnabled())
            return std::nullopt;
        return event.GetEnabled();
    }
};

TEST_F(LayoutCommands, MenuCommandsOfTheMainWindowReachTheLayoutViewThroughItsGate) {
    WindowFixture w;
    ASSERT_NE(w.frame, nullptr);
    // Gives the window a definite size and forces a layout, so that the canvas has an area to show
    // and to paint later.
    w.frame->SetSize(900, 600);
    w.frame->SendSizeEvent();
    izav::test::PumpUntilIdle();
    CDocRIV4100* doc = w.frame->GetDocument();
    auto* layout = dynamic_cast<CScrollViewRIV4100*>(w.frame->GetLayoutView());
    ASSERT_NE(layout, nullptr);
    CTreeViewRIV4100* tree = w.frame->GetTreeView();
    auto* home = dynamic_cast<CFolderPage*>(doc->GetFolder(1)->GetFolder(0));
    const wxTreeItemId item = tree->FindItem(home, {}, nullptr);
    ASSERT_TRUE(item.IsOk());
    // Opens the page the way a user does, by selecting it in the tree and double-clicking.
    tree->SelectItem(item);
    tree->OnDblclk();
    izav::test::PumpUntilIdle();
    ASSERT_NE(layout->FindPageView(home), nullptr);
    // The opened page, selected as a click on its body selects it.
    auto& selection = w.app.views;
    selection.GetCtrlPage().SetFolderPage(home);
    selection.GetCtrlPage().SetViewPage(layout->FindPageView(home));
    selection.SetSelection(SEL_PAGE, doc);

    // With the page itself selected there is nothing to arrange, while inserting is possible.
    EXPECT_EQ(w.MenuEnabled(ID_LAYOUT_BRING_TO_FRONT), std::optional<bool>(false));
    EXPECT_EQ(w.MenuEnabled(ID_INSERT_NEW_BUTTON), std::optional<bool>(true));
    const int before = home->GetNrOfWidgets();
    w.Menu(ID_INSERT_BUTTON);
    w.Menu(ID_INSERT_NEW_BUTTON);
    w.Menu(ID_INSERT_PANEL);
    ASSERT_EQ(home->GetNrOfWidgets(), before + 3);
    // The third insertion is the last in the list and thus in front; the panel serves as the
    // marker for the moves that follow.
    CWidget* panel = home->GetWidget(before + 2);
    EXPECT_EQ(selection.GetSelection(), SEL_PANEL);
    // The panel, in front, goes to the back; a refused command changes nothing.
    EXPECT_EQ(w.MenuEnabled(ID_LAYOUT_SEND_TO_BACK), std::optional<bool>(true));
    w.Menu(ID_LAYOUT_SEND_TO_BACK);
    EXPECT_EQ(home->GetWidget(0), panel);
    EXPECT_EQ(w.MenuEnabled(ID_LAYOUT_UNGROUP), std::optional<bool>(false));
    // Sent although the menu item is disabled, so the refusal has to come from the view's gate and
    // not from the menu.
    w.Menu(ID_LAYOUT_UNGROUP);
    EXPECT_EQ(home->GetWidget(0), panel);
    // Three insertions and one z-order step; the refused Ungroup added nothing.
    EXPECT_EQ(doc->GetUndoRedo().GetNrOfElements(false), 4);

    // The keys on the layout canvas: the window's scrolling does not take them.
    CLayoutCanvas* canvas = w.frame->GetCanvas();
    // Builds the key event by hand and gives it straight to the canvas, so the result does not
    // depend on which window has the focus.
    auto key = [&](int code, int modifiers) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetShiftDown((modifiers & wxMOD_SHIFT) != 0);
        event.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
        event.SetEventObject(canvas);
        canvas->ProcessWindowEvent(event);
    };
    // The four keys are pressed in an order that makes each one move the panel: from the back to
    // the front, one step back, one step forward, and to the back again.
    key(WXK_PAGEUP, wxMOD_SHIFT);
    EXPECT_EQ(home->GetWidget(home->GetNrOfWidgets() - 1), panel);
    key(WXK_DOWN, wxMOD_SHIFT);
    EXPECT_EQ(home->GetWidget(home->GetNrOfWidgets() - 2), panel);
    key(WXK_UP, wxMOD_SHIFT);
    EXPECT_EQ(home->GetWidget(home->GetNrOfWidgets() - 1), panel);
    key(WXK_PAGEDOWN, wxMOD_SHIFT);
    EXPECT_EQ(home->GetWidget(0), panel);
    // The four entries from the menu commands plus one for each of the four keys.
    EXPECT_EQ(doc->GetUndoRedo().GetNrOfElements(false), 8);
    // Takes back the last key's step, so the panel returns from the back to the front.
    key('Z', wxMOD_CONTROL);
    EXPECT_EQ(home->GetWidget(home->GetNrOfWidgets() - 1), panel);

    // The new items on the page (IZAV_VIEWS_SNAPSHOT=<dir> keeps the picture).
    const wxSize size = canvas->wxWindow::GetClientSize();
    wxBitmap shot(size.x, size.y, 24);
    {
        // The inner block ends the memory DC before the bitmap is saved, as a bitmap should not be
        // written while still selected into a DC.
        wxMemoryDC dc(shot);
        // Painting runs whether or not a picture is wanted, so drawing the new items is exercised
        // on each run.
        canvas->PaintInto(dc, true);
    }
    if (const char* folder = std::getenv("IZAV_VIEWS_SNAPSHOT"))
        shot.SaveFile(wxString::FromUTF8(folder) + "/layout_commands.png", wxBITMAP_TYPE_PNG);
}

} // namespace
