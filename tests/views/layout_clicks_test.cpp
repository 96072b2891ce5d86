// The layout view's presses with their modifier keys (as mouse events on the
// real canvas), the click-mode table, range clicks in layout coordinates,
// the context menus built unshown with the rule they share with the menus
// and keys, and clipboard edits checked against the link invariant.
#include <gtest/gtest.h>

#include "editor/docview/drag_manager.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "editor/docview/command_ids.h"
#include "editor/model/widget_status_field.h"
#include "editor/views/context_menu.h"
#include "editor/views/layout/layout_canvas.h"
#include "support/documents/fake_bitmap_resources.h"
#include "support/documents/history_checks.h"
#include "support/gui/gui_environment.h"
#include "support/model/config_builder.h"
#include "support/scripted_notifier.h"
#include "support/views/layout_fixture.h"

namespace {

using izav::MsgAnswer;
using izav::test::CheckLinkInvariant;
using izav::test::LayoutFixture;
using izav::test::ModelSnapshot;
using izav::test::ScriptedNotifier;

// The base of the tests that create views, menus or frames. The ClickMode tests are plain TESTs
// instead, because they call static functions with numbers and need no display.
class LayoutClicks : public ::testing::Test {
protected:
    // Runs before each TEST_F body, so the check for a usable GUI comes before any fixture struct
    // in that body creates a frame or a view.
    void SetUp() override { IZAV_REQUIRE_GUI(); }
};

// GetClickMode is given the flags of the previous press and of the current one and answers 0 for a
// plain click, 1 for adding, 2 for a range and -1 when no row fits. The numbers are sums of the
// MK_ flags: 1 left, 2 right, 4 Shift, 8 Ctrl. So {1, 5, 2} is a plain press followed by a Shift
// press, which gives a range, while {9, 5, 0} is Shift after Ctrl, which falls back to a plain
// click.
TEST(ClickMode, TheSeventeenRowsAndNoMatch) {
    struct Case {
        int previous, current, mode;
    };
    // Each row's own masks (a right button before for rows 16 and 17).
    const Case rows[] = {
        {1, 1, 0},  {1, 5, 2},  {1, 9, 1},  {1, 13, 1}, {5, 1, 0},  {5, 5, 2},
        {5, 9, 0},  {5, 13, 1}, {9, 1, 0},  {9, 5, 0},  {9, 9, 1},  {9, 13, 1},
        {13, 1, 0}, {13, 5, 0}, {13, 9, 0}, {2, 1, 0},  {2, 13, 1},
    };
    // The two flag values are streamed into the message, since a failure in a loop would otherwise
    // not tell which row broke.
    for (const Case& c : rows)
        EXPECT_EQ(CScrollViewRIV4100::GetClickMode(c.previous, c.current), c.mode)
            << c.previous << " then " << c.current;
    // No press yet counts as a plain one; a context-menu press has no flags.
    EXPECT_EQ(CScrollViewRIV4100::GetClickMode(0, MK_LBUTTON | MK_SHIFT), 2);
    // Here both sides are without flags, and the answer is still 0 and not -1: a press without any
    // button flag has to match the plain row.
    EXPECT_EQ(CScrollViewRIV4100::GetClickMode(0, 0), 0);
    // Unmatched: a right button now.
    EXPECT_EQ(CScrollViewRIV4100::GetClickMode(1, MK_RBUTTON), -1);
    // The left button does not rescue the match: 2 + 1 = 3 contains the right button, and that
    // alone makes the current press fit no row.
    EXPECT_EQ(CScrollViewRIV4100::GetClickMode(13, MK_RBUTTON | MK_LBUTTON), -1);
    // After Ctrl+Shift only Ctrl+Shift adds (row 17 takes any previous flags).
    EXPECT_EQ(CScrollViewRIV4100::GetClickMode(13, 13), 1);
    // The same Shift press that gives 2 after a plain press gives 1 here, because the previous
    // flags hold only the middle button. Rows for the previous flags therefore cannot be merged
    // without changing this answer.
    EXPECT_EQ(CScrollViewRIV4100::GetClickMode(MK_MBUTTON, 5), 1);
}

// The arguments are two opposite corners as x, y, x, y. The first call has both axes reversed, the
// second only the vertical one, so each axis has to be ordered by itself; swapping the corners as
// whole points would fail the second.
TEST(ClickMode, NormalizeRectOrdersTheCorners) {
    EXPECT_EQ(CScrollViewRIV4100::NormalizeRect(50, 60, 10, 20), (CRect{10, 20, 50, 60}));
    EXPECT_EQ(CScrollViewRIV4100::NormalizeRect(10, 60, 50, 20), (CRect{10, 20, 50, 60}));
}

// Page A: four buttons in a row and one below; page B beside it with one.
// The view runs on a real canvas in a plain frame; presses are mouse events.
struct ClickFixture : LayoutFixture {
    // The pages and buttons are plain pointers to objects held by the model, so they are valid
    // only while the base fixture's document lives and the item has not been removed.
    CFolderPage* a = nullptr;
    CFolderPage* b = nullptr;
    std::vector<CWidgetButton*> items;
    wxFrame* frame = nullptr;
    CLayoutCanvas* canvas = nullptr;

    // Builds the model first, then the canvas, and opens the pages last, so that both pages are
    // opened with their items already in them and with a canvas attached to the view.
    ClickFixture() : LayoutFixture(1.0f, 700) {
        CFolder* device = AddDevice(0, 0, 0);
        a = AddPage(device, 240, 320);
        b = AddPage(device, 240, 320);
        // Items 0 to 3 get the left edges 10, 60, 110 and 160 at top 10, each 40 wide, so there is
        // a gap of 10 between neighbours. Item 4 lies under item 0 at top 100, and item 5 is the
        // only one on page B. The tests name items by these indices.
        for (int i = 0; i < 4; ++i)
            items.push_back(AddItem(a, 10 + 50 * i, 10, 40, 40));
        items.push_back(AddItem(a, 10, 100, 40, 40));
        items.push_back(AddItem(b, 10, 10, 40, 40));
        // The frame is not deleted by hand: wxWidgets top-level windows go through Destroy(), and
        // the canvas, being its child, goes with it.
        frame = new wxFrame(nullptr, wxID_ANY, "layout", wxPoint(0, 0), wxSize(800, 600));
        canvas = new CLayoutCanvas(frame, view.get());
        view->OpenPage(a, true);
        view->OpenPage(b, true);
        EXPECT_TRUE(izav::test::ShowOnScreen(frame));
    }
    // The view belongs to the base fixture and is destroyed after this body. The canvas has to let
    // go of it first, and the pump then gives wxWidgets the idle time in which it carries out the
    // delayed deletion of the frame, so no window is left over for the next fixture.
    ~ClickFixture() {
        canvas->DetachView();
        frame->Destroy();
        izav::test::PumpUntilIdle();
    }

    // Sends one complete click through the canvas's own event handling, not directly to the view.
    // Only the Ctrl and Shift bits of the flags are carried over; the left button is set in any
    // case. ProcessWindowEvent runs the handlers before it returns, so the drag manager's state
    // can be read right after it.
    void PressAt(const CPoint& at, int flags) {
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        event.SetPosition(wxPoint(at.x, at.y));
        event.SetLeftDown(true);
        event.SetControlDown((flags & MK_CONTROL) != 0);
        event.SetShiftDown((flags & MK_SHIFT) != 0);
        event.SetEventObject(canvas);
        // The event position is relative to the canvas, while the drag manager's Release takes
        // screen coordinates, which is why the same point is converted below.
        canvas->ProcessWindowEvent(event);
        // The button comes up where it went down: a press on an item armed a
        // drag, which a release without motion ends as a click.
        if (izav::CDragManager::Get().IsArmed())
            izav::CDragManager::Get().Release(canvas->ClientToScreen(wxPoint(at.x, at.y)), 0);
    }
    // A point 3 pixels in from the item's top left corner, as drawn now. It is worked out anew for
    // each press, as opening or closing a page may move things. The item's page must be open,
    // since the found view widget is used without a null check.
    CPoint Inside(const CWidget* item) const {
        const CRect r = view->FindViewWidget(item)->GetScrnCoordinates();
        return CPoint{r.left + 3, r.top + 3};
    }
    // The point lies 4 pixels above the page body and 4 in from its right edge, so it hits the
    // caption strip over the body and no item. The page must be open.
    CPoint CloseBox(const CFolderPage* page) const {
        const CRect body = PageView(page)->GetScrnCoordinates();
        return CPoint{body.right - 4, body.top - 4};
    }
    // The marked items by index, as "0 2 3".
    std::string Marked() const {
        // Reads the marks on the model's buttons and not the selection object, so the tests can
        // compare the two: a selection of one button with marks left on others would show up here.
        std::string out;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i]->IsSelected())
                out += (out.empty() ? "" : " ") + std::to_string(i);
        return out;
    }
};

constexpr int kPlain = MK_LBUTTON;
constexpr int kCtrl = MK_LBUTTON | MK_CONTROL;
constexpr int kShift = MK_LBUTTON | MK_SHIFT;
// Stands in the same field as an item index and therefore has to stay outside the range of
// indices, which ends at 5.
constexpr int kCloseA = 100; // the close box of page A

// Runs whole sequences of presses and compares the outcome, because the result depends on the
// previous press's flags and last item as well as on the current press.
TEST_F(LayoutClicks, PressesWithModifiersAsATable) {
    struct Press {
        int target, flags;
    };
    struct Case {
        const char* what;
        std::vector<Press> presses;
        int kind;
        std::string marked;
        // For a selection of several or of nothing there is no single button to compare, and -1
        // switches that check off.
        int selected; // the selected button's index, -1 none
    };
    // The spans follow from the item positions. Items 0 and 2 span x 10 to 150 and y 10 to 50,
    // which takes in item 1 (60 to 100) but not item 3, which starts at 160. In the second Shift
    // case the anchor is item 2, so with item 4 the span is x 10 to 150 and y 10 to 140 and covers
    // 0, 1, 2 and 4. The row with item 5 shows that the click mode alone does not decide: Ctrl
    // after a plain press is mode 1, yet on another page it replaces the selection.
    const std::vector<Case> cases = {
        {"a plain click among four selected leaves one",
         {{0, kPlain}, {1, kCtrl}, {2, kCtrl}, {3, kCtrl}, {4, kPlain}},
         SEL_BUTTON,
         "4",
         4},
        {"press and release on a member leaves that member",
         {{0, kPlain}, {1, kCtrl}, {2, kCtrl}, {3, kCtrl}, {2, kPlain}},
         SEL_BUTTON,
         "2",
         2},
        {"Ctrl on a member, released, ends the selection there",
         {{0, kPlain}, {1, kCtrl}, {2, kCtrl}, {1, kCtrl}},
         SEL_BUTTON,
         "1",
         1},
        {"Ctrl adds on the same page", {{0, kPlain}, {2, kCtrl}}, SEL_SEVERAL, "0 2", -1},
        {"Ctrl on another page acts plain", {{0, kPlain}, {5, kCtrl}}, SEL_BUTTON, "5", 5},
        {"Shift spans the rectangle of anchor and click",
         {{0, kPlain}, {2, kShift}},
         SEL_SEVERAL,
         "0 1 2",
         -1},
        {"Shift again spans from the last click",
         {{0, kPlain}, {2, kShift}, {4, kShift}},
         SEL_SEVERAL,
         "0 1 2 4",
         -1},
        {"Shift after Ctrl acts plain", {{0, kPlain}, {1, kCtrl}, {3, kShift}}, SEL_BUTTON, "3", 3},
        {"the close box closes the page with nothing selected",
         {{0, kPlain}, {1, kCtrl}, {kCloseA, kPlain}},
         SEL_NONE,
         "",
         -1},
    };
    for (const Case& c : cases) {
        // A new fixture for each row, since the view remembers the previous flags and the last
        // selected item, and one row's end would otherwise change the mode of the next row's first
        // press.
        ClickFixture f;
        // The position is asked for just before each press, after the earlier presses have had
        // their effect on the layout.
        for (const Press& p : c.presses)
            f.PressAt(p.target == kCloseA ? f.CloseBox(f.a) : f.Inside(f.items[p.target]), p.flags);
        EXPECT_EQ(f.Selection().GetSelection(), c.kind) << c.what;
        EXPECT_EQ(f.Marked(), c.marked) << c.what;
        if (c.selected >= 0) {
            EXPECT_EQ(f.Selection().GetWidgetButton(), f.items[c.selected]) << c.what;
        }
        // With the page closed, both the view of the page and the list of selected items must be
        // gone; a list that still held buttons would let a later command act on items no longer
        // shown.
        if (c.kind == SEL_NONE) {
            EXPECT_EQ(f.view->IsPageOpen(f.a), nullptr) << c.what;
            EXPECT_EQ(f.view->GetSelectionPage().GetNrOfWidgets(), 0) << c.what;
        }
        // Selecting, and closing a page, are not edits: none of the sequences may leave an undo
        // step.
        EXPECT_EQ(f.doc->GetUndoRedo().GetNrOfElements(false), 0) << c.what;
    }
}

TEST_F(LayoutClicks, APressTakesTheTreesCurrentItemAwayAndASecondOneTheFocus) {
    ClickFixture f;
    // Building the fixture may already have logged calls of the tree; the log is emptied so that
    // the entry looked for can only come from the press.
    f.app.log.Clear();
    f.PressAt(f.Inside(f.items[0]), kPlain);
    EXPECT_TRUE(f.app.log.Contains("Tree ClearSelectedItem"));
    // These three values are what the next press is judged by: the flags select the click mode and
    // the last selected item is the anchor of a range.
    EXPECT_EQ(f.view->GetLastMouseDown(), f.Inside(f.items[0]));
    EXPECT_EQ(f.view->GetPreviousKeyFlags(), kPlain);
    EXPECT_EQ(f.view->GetLastSelectedWidget(), f.items[0]);
    // A press on the page area leaves no last selected item.
    const CRect body = f.PageView(f.a)->GetScrnCoordinates();
    // The point near the lower right corner of the 240 by 320 page is clear of the items, the
    // lowest of which ends at 140. Although Ctrl is held, the page press replaces the button
    // selection instead of adding to it, and the Ctrl flags are still remembered.
    f.PressAt(CPoint{body.right - 5, body.bottom - 5}, kCtrl);
    EXPECT_EQ(f.Selection().GetSelection(), SEL_PAGE);
    EXPECT_EQ(f.view->GetLastSelectedWidget(), nullptr);
    EXPECT_EQ(f.view->GetPreviousKeyFlags(), kCtrl);
    EXPECT_EQ(f.Marked(), "");
}

// Pressing one member has to select the whole group, also when the press changes the current page
// on its way, and the old page's button must lose its mark.
TEST_F(LayoutClicks, AGroupPressedOnAnotherPageMarksAllItsMembers) {
    ClickFixture f;
    CWidgetButton* second = f.AddItem(f.b, 60, 10, 40, 40);
    f.Group(f.b, {f.items[5], second});
    // Page B was opened in the fixture's constructor, before this button and the group existed.
    // Opening it again builds its view from the model as it is now; without that, the new button
    // could have no view widget to press.
    f.view->ClosePage(f.b);
    f.view->OpenPage(f.b, true);
    f.PressAt(f.Inside(f.items[0]), kPlain); // page A is current
    f.PressAt(f.Inside(second), kPlain);
    EXPECT_EQ(f.Selection().GetSelection(), SEL_GROUP);
    EXPECT_TRUE(f.items[5]->IsSelected() && second->IsSelected());
    EXPECT_FALSE(f.items[0]->IsSelected());
    // The current page has to follow the press, or later commands would be aimed at page A while
    // the selection is on page B.
    EXPECT_EQ(f.view->GetCurrentPageView(), f.PageView(f.b));
}

// Checks the pixels and not only the marks: after four items are narrowed to one, the outlines of
// the others must have been wiped from the drawn page.
TEST_F(LayoutClicks, TheNarrowedSelectionShowsItsOutlineInThePageBitmap) {
    ClickFixture f;
    // The first press is plain to start a new selection, and the other three add to it, so all
    // four items are outlined before the narrowing press on item 2.
    for (int i = 0; i < 4; ++i)
        f.PressAt(f.Inside(f.items[i]), i == 0 ? kPlain : kCtrl);
    f.PressAt(f.Inside(f.items[2]), kPlain);
    const wxSize size = f.canvas->GetClientSize();
    wxBitmap shot(size.x, size.y, 24);
    {
        // The inner scope ends the memory DC before the bitmap is converted, because wxWidgets
        // requires a bitmap to be released from its DC before it is used elsewhere.
        wxMemoryDC dc(shot);
        f.canvas->PaintInto(dc, true);
    }
    const wxImage image = shot.ConvertToImage();
    // Dots of the outline colour on the line above the item.
    auto dots = [&](const CWidget* item) {
        // Counts the pixels of the row just above the item, from one left of it to its right edge,
        // that have exactly the outline's grey in all three channels. Each comparison adds 0 or 1.
        const CRect r = f.view->FindViewWidget(item)->GetScrnCoordinates();
        const wxColour c(125, 125, 125); // the outline's grey
        int n = 0;
        for (int x = r.left - 1; x <= r.right; ++x)
            n += image.GetRed(x, r.top - 1) == c.Red() &&
                 image.GetGreen(x, r.top - 1) == c.Green() &&
                 image.GetBlue(x, r.top - 1) == c.Blue();
        return n;
    };
    // The outline is dotted, so only part of the row is grey, and the test asks for more than 5
    // hits instead of a full line. Item 1 was outlined before the last press and must now show
    // none.
    EXPECT_GT(dots(f.items[2]), 5);
    EXPECT_EQ(dots(f.items[1]), 0);
}

// An anchor that is not on the visible page must not stretch the range. If the item at -400 were
// used, the span from there to item 3's right edge at 200 would mark items 0 to 3; the expected
// mark is item 3 alone.
TEST_F(LayoutClicks, ARangeWithItsAnchorOutsideThePageSelectsOnlyTheClickedItem) {
    ClickFixture f;
    CWidgetButton* away = f.AddItem(f.a, -400, 10, 40, 40);
    f.view->ClosePage(f.a);
    f.view->OpenPage(f.a, true);
    f.PressAt(f.Inside(f.items[1]), kPlain);
    // The anchor is set by hand because an item from -400 to -360 lies wholly off the page and
    // cannot be pressed. The plain press before it is still needed: with those previous flags the
    // Shift press is a range (mode 2).
    f.view->SetLastSelectedWidget(away);
    f.PressAt(f.Inside(f.items[3]), kShift);
    EXPECT_EQ(f.Selection().GetSelection(), SEL_BUTTON);
    EXPECT_EQ(f.Marked(), "3");
    EXPECT_FALSE(away->IsSelected());
}

// A group inside the spanned rectangle in layout coordinates, but not when
// its page-relative rectangle is compared as it is.
TEST_F(LayoutClicks, ARangeTakesAGroupWhollyInsideItInLayoutCoordinates) {
    // The anchor and the clicked button span 100 to 220 on both axes. The group covers x 110 to
    // 155 and y 125 to 145 and so lies wholly inside, while the last button starts at x 250 and
    // stays out.
    LayoutFixture f;
    CFolderPage* page = f.AddPage(f.AddDevice(0, 0, 0), 300, 300);
    CWidgetButton* m1 = f.AddItem(page, 110, 125, 20, 20);
    CWidgetButton* m2 = f.AddItem(page, 135, 125, 20, 20);
    CWidgetButton* anchor = f.AddItem(page, 100, 100, 20, 20);
    CWidgetButton* clicked = f.AddItem(page, 200, 200, 20, 20);
    CWidgetButton* outside = f.AddItem(page, 250, 10, 20, 20);
    f.Group(page, {m1, m2});
    f.view->OpenPage(page, true);
    const CRect body = f.PageView(page)->GetScrnCoordinates();
    // These offsets give the test its force. With the page body at 20 or more, the span starts at
    // layout x 120 or beyond at 100 %, so the group's page-relative left of 110 would fall outside
    // if it were compared without adding the body's position.
    ASSERT_GE(body.left, 20);
    ASSERT_GE(body.top, 20);
    auto press = [&](CWidget* w, int flags) {
        const CRect r = f.view->FindViewWidget(w)->GetScrnCoordinates();
        // This fixture has no window of its own, so the press goes straight to the view's handler,
        // in canvas coordinates and without a release.
        f.view->OnLButtonDown(flags, CPoint{r.left + 2, r.top + 2});
    };
    press(anchor, kPlain);
    press(clicked, kShift);
    EXPECT_EQ(f.Selection().GetSelection(), SEL_SEVERAL);
    EXPECT_TRUE(anchor->IsSelected() && clicked->IsSelected());
    EXPECT_TRUE(m1->IsSelected() && m2->IsSelected());
    EXPECT_FALSE(outside->IsSelected());
}

// For looking at, not a check (it needs ImageMagick's import): run with
// --gtest_also_run_disabled_tests and IZAV_VIEWS_SNAPSHOT=<folder>; the
// pop-ups of a button and of several are shown on the canvas and the screen
// saved as layout_popup_*.png.
TEST_F(LayoutClicks, DISABLED_ShownPopupSnapshot) {
    // The folder doubles as a switch: without it the test is skipped, so running all disabled
    // tests by chance writes no pictures.
    const char* folder = std::getenv("IZAV_VIEWS_SNAPSHOT");
    if (!folder)
        GTEST_SKIP() << "IZAV_VIEWS_SNAPSHOT not set";
    ClickFixture f;
    f.PressAt(f.Inside(f.items[0]), kPlain);
    f.PressAt(f.Inside(f.items[1]), kCtrl);
    // Only the type is set, which is enough for the Paste items to be drawn as they are with a
    // button held.
    f.app.clipboard.SetClipboardType(CB_BUTTON);
    // Several buttons, then one button: the pop-ups of both kinds.
    struct Shot {
        const char* name;
        int target, kind;
    };
    // The order matters: the shot of several uses the selection made above, and the second round
    // then ends it with a plain press on item 4.
    for (const Shot& one : {Shot{"layout_popup_several.png", 1, SEL_SEVERAL},
                            Shot{"layout_popup_object.png", 4, SEL_BUTTON}}) {
        const char* name = one.name;
        wxTimer timer;
        bool shot = false;
        // The pop-up keeps OnContextMenu from returning, so the picture has to be taken from a
        // timer that fires while the menu is open. Escape then closes the menu and lets the test
        // go on. The captured locals outlive the handler's use, as the call returns in the same
        // loop round.
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            const wxString path = wxString(folder) + "/" + name;
            // With wxEXEC_SYNC the result is the program's exit code, so 0 means that the picture
            // was written; a failure to start gives another value and fails the check after the
            // menu.
            shot = wxExecute("import -window root " + path, wxEXEC_SYNC) == 0;
            wxUIActionSimulator().Char(WXK_ESCAPE);
        });
        // The delay of 800 ms leaves the menu time to open and be drawn. The timer has to be
        // started before OnContextMenu, since nothing after that call runs until the menu is
        // closed.
        timer.StartOnce(800);
        // A right click keeps the several selection; a plain press ends it.
        if (one.kind != SEL_SEVERAL)
            f.PressAt(f.Inside(f.items[one.target]), kPlain);
        f.view->OnContextMenu(f.Inside(f.items[one.target]));
        EXPECT_TRUE(shot) << name;
        EXPECT_EQ(f.Selection().GetSelection(), one.kind) << name;
        izav::test::PumpUntilIdle();
    }
}

// --- Arrow keys ---

TEST_F(LayoutClicks, ArrowsOnThePageEdgeByZoom) {
    struct Case {
        float zoom;
        int x;        // real left of a 40-wide button
        bool allowed; // may it move one unit further left
    };
    // The test shifts the drawn rectangle by 2 pixels at 200 %, 1 at 50 %.
    for (const Case& c : {Case{2.0f, -39, false}, Case{2.0f, -38, true}, Case{0.5f, -38, false},
                          Case{0.5f, -36, true}}) {
        LayoutFixture f(c.zoom);
        CFolderPage* page = f.AddPage(f.AddDevice(0, 0, 0), 240, 320);
        CWidgetButton* edge = f.AddItem(page, c.x, 100, 40, 40);
        f.view->OpenPage(page, true);
        // The selection is put together by hand: only a strip of a few pixels of the button is on
        // the page, too little for a press inside its corner. The button and page controls are
        // filled first, so that SetSelection finds both in place.
        f.Selection().GetCtrlButton().SetWidgetButton(edge);
        f.Selection().GetCtrlPage().SetFolderPage(page);
        f.Selection().SetSelection(SEL_BUTTON, f.doc.get());
        const std::string before = ModelSnapshot(*f.doc);
        // The key counts as handled even when the move is refused, so the return value says
        // nothing about whether the button moved; the position and the undo count do.
        EXPECT_TRUE(f.view->OnKeyDown(WXK_LEFT, wxMOD_NONE));
        EXPECT_EQ(edge->GetPosition(false).x, c.allowed ? c.x - 1 : c.x) << c.zoom << " " << c.x;
        EXPECT_EQ(f.doc->GetUndoRedo().GetNrOfElements(false), c.allowed ? 1 : 0);
        // The snapshot covers what the position check cannot: a refused move may not change
        // anything else in the model either.
        if (!c.allowed) {
            EXPECT_EQ(ModelSnapshot(*f.doc), before);
        }
    }
}

// One member that may not move holds back the whole group, so the members' distances are kept. The
// edge button spans y -39 to 1, which at 200 % leaves 2 pixels, just what a step up would take
// away, while the inner one at 100 would have room.
TEST_F(LayoutClicks, AGroupWithAMemberAtTheEdgeDoesNotMove) {
    LayoutFixture f(2.0f);
    CFolderPage* page = f.AddPage(f.AddDevice(0, 0, 0), 240, 320);
    CWidgetButton* inner = f.AddItem(page, 50, 100, 40, 40);
    CWidgetButton* edge = f.AddItem(page, 50, -39, 40, 40);
    f.Group(page, {inner, edge});
    f.view->OpenPage(page, true);
    const CRect r = f.view->FindViewWidget(inner)->GetScrnCoordinates();
    // The press is on the inner member, which is well inside the page; the group is selected
    // through it.
    f.view->OnLButtonDown(kPlain, CPoint{r.left + 2, r.top + 2});
    ASSERT_EQ(f.Selection().GetSelection(), SEL_GROUP);
    const std::string before = ModelSnapshot(*f.doc);
    EXPECT_TRUE(f.view->OnKeyDown(WXK_UP, wxMOD_NONE));
    EXPECT_EQ(ModelSnapshot(*f.doc), before);
    EXPECT_EQ(f.doc->GetUndoRedo().GetNrOfElements(false), 0);
    // Downwards both move, as one step.
    EXPECT_TRUE(f.view->OnKeyDown(WXK_DOWN, wxMOD_NONE));
    EXPECT_EQ(inner->GetPosition(false).y, 101);
    EXPECT_EQ(edge->GetPosition(false).y, -38);
    // Two buttons moved, but a single undo step: one Undo has to bring back both.
    EXPECT_EQ(f.doc->GetUndoRedo().GetNrOfElements(false), 1);
}

// The open property sheet is refreshed after a move only if the selected kind has a page in it, so
// the same key is tried with a status field and with a button.
TEST_F(LayoutClicks, ArrowMovesOfAStatusFieldAndTheOpenSheet) {
    LayoutFixture f;
    CFolderPage* page = f.AddPage(f.AddDevice(0, 0, 0), 240, 320, FOLDER_SYSTEM_PAGE);
    auto* field = f.AddItem<CWidgetStatusField>(page, 10, 10, 60, 20);
    field->SetWidgetType(WIDGET_STATUSFIELD);
    CWidgetButton* button = f.AddItem(page, 10, 100, 40, 40);
    f.view->OpenPage(page, true);
    f.app.frame.OnViewProperties(); // the sheet is open
    // Opening the sheet may log a refresh of its own, which would spoil the check that the field's
    // move logs none.
    f.app.log.Clear();
    auto press = [&](CWidget* w) {
        const CRect r = f.view->FindViewWidget(w)->GetScrnCoordinates();
        f.view->OnLButtonDown(kPlain, CPoint{r.left + 2, r.top + 2});
    };

    press(field);
    ASSERT_EQ(f.Selection().GetSelection(), SEL_STATUS_FIELD);
    // Taken after the press, so that the field's selection mark is the same in both snapshots and
    // the move is the only difference.
    const std::string before = ModelSnapshot(*f.doc);
    EXPECT_TRUE(f.view->OnKeyDown(WXK_RIGHT, wxMOD_NONE));
    EXPECT_EQ(field->GetPosition(false), (CPoint{11, 10}));
    ASSERT_EQ(f.doc->GetUndoRedo().GetNrOfElements(false), 1);
    EXPECT_FALSE(f.app.log.Contains("Refresh 4")); // a status field has no sheet page of it
    const std::string after = ModelSnapshot(*f.doc);
    // Undo, Redo, Undo shows that the step can be run in both directions more than once, and
    // leaves the field at its old place.
    for (int command : {ID_EDIT_UNDO_DOC, ID_EDIT_REDO_DOC, ID_EDIT_UNDO_DOC}) {
        ASSERT_TRUE(f.doc->OnCommand(command));
        EXPECT_EQ(ModelSnapshot(*f.doc), command == ID_EDIT_REDO_DOC ? after : before);
    }

    press(button);
    // Cleared again after the press, so the refresh found below belongs to the arrow key and not
    // to the change of selection.
    f.app.log.Clear();
    EXPECT_TRUE(f.view->OnKeyDown(WXK_DOWN, wxMOD_NONE));
    EXPECT_TRUE(f.app.log.Contains("Refresh 4"));
    // Alt+Enter closes the sheet again, through the view's own command.
    EXPECT_TRUE(f.view->OnKeyDown(WXK_RETURN, wxMOD_ALT));
    EXPECT_EQ(f.app.frame.GetPropertiesSheet(), nullptr);
}

// --- Context menus ---

// What the pop-up does with a command: "+" enabled, "-" grayed, "x" absent,
// "v" checked and enabled.
// "c" checked and grayed.
std::string ItemState(wxMenu& menu, int command) {
    wxMenuItem* item = izav::views::FindContextMenuItem(menu, command);
    if (!item)
        return "x";
    if (item->IsCheckable() && item->IsChecked())
        return item->IsEnabled() ? "v" : "c";
    return item->IsEnabled() ? "+" : "-";
}

enum ItemOfCase { kArea, kButton, kSystemButton, kSystemPanel, kStatusField };

// A model with one page of each kind that the menu rules tell apart: ordinary, system and overview
// template. The pages are filled by the test and opened after that. The members are initialized in
// the order they are written, so the device must stay above the pages that are added to it.
struct MenuFixture : LayoutFixture {
    explicit MenuFixture(float zoom = 1.0f) : LayoutFixture(zoom) {}
    CFolder* device = AddDevice(0, 0, 0);
    CFolderPage* page = AddPage(device, 240, 320);
    CFolderPage* system = AddPage(device, 240, 320, FOLDER_SYSTEM_PAGE);
    CFolderPage* overview = AddPage(device, 240, 320, FOLDER_DEVICE_OVERVIEW_TEMPLATE);

    // Adds an item of the given kind to the model only. If the page is already open, Reopen must
    // follow before the item can be pressed. All items share top 10 and size 30, so callers have
    // to choose x values at least 30 apart to avoid overlaps.
    CWidget* Add(CFolderPage* on, int type, int x) {
        CWidget* w = nullptr;
        if (type == kStatusField) {
            auto* field = AddItem<CWidgetStatusField>(on, x, 10, 30, 30);
            field->SetWidgetType(WIDGET_STATUSFIELD);
            w = field;
        } else if (type == kSystemPanel) {
            auto* panel = AddItem<CWidgetPanel>(on, x, 10, 30, 30);
            panel->SetPanelType(8); // a system panel
            w = panel;
        } else {
            auto* button = AddItem(on, x, 10, 30, 30);
            if (type == kSystemButton)
                button->SetButtonType(5);
            w = button;
        }
        return w;
    }
    // Closes and opens the page so that its view is made again from the model, including items and
    // groups added since it was first opened.
    void Reopen(CFolderPage* p) {
        view->ClosePage(p);
        view->OpenPage(p, true);
    }
    void Press(CWidget* w, int flags = kPlain) {
        const CRect r = view->FindViewWidget(w)->GetScrnCoordinates();
        view->OnLButtonDown(flags, CPoint{r.left + 2, r.top + 2});
    }
    // Presses 5 pixels in from the lower right corner, far from the items at the top, to select
    // the page itself.
    void PressArea(CFolderPage* p) {
        const CRect r = PageView(p)->GetScrnCoordinates();
        view->OnLButtonDown(kPlain, CPoint{r.right - 5, r.bottom - 5});
    }
    // The states of the commands of interest, in this order; for centring
    // and the insert command only "o" there or "x" absent (their rules are
    // the commands' own).
    std::string States(wxMenu& menu) {
        // Builds one character per command, ten in all, in the order of the list; the expected
        // strings in the tests depend on that order. For example "++-++xxoxx" reads: Cut and Copy
        // enabled, Paste grayed, Delete and Label enabled, Group and Ungroup absent, centring
        // there, insert page and zoom absent.
        std::string out;
        for (int command : std::initializer_list<int>{
                 ID_EDIT_CUT_DOC, ID_EDIT_COPY_DOC, ID_EDIT_PASTE_DOC, ID_EDIT_DELETE_DOC,
                 ID_EDIT_LABEL, ID_LAYOUT_GROUP, ID_LAYOUT_UNGROUP, ID_LAYOUT_CENTER_VERTICAL,
                 ID_INSERT_NEW_PAGE, ID_VIEW_ZOOM100}) {
            const std::string state = ItemState(menu, command);
            // Centring and inserting a page are reduced to present or absent, so that a change in
            // the rules of those two commands does not break every string here.
            const bool presenceOnly =
                command == ID_LAYOUT_CENTER_VERTICAL || command == ID_INSERT_NEW_PAGE;
            out += presenceOnly && state != "x" ? "o" : state;
        }
        return out;
    }
};

// Each row selects one thing, sets what the clipboard holds and compares the whole pop-up. Grayed
// and absent are different results: on an overview template Label is removed ("x"), while on the
// system button it is only grayed ("-").
TEST_F(LayoutClicks, ContextMenuStatesByKindPageBuiltInAndClipboard) {
    enum Where { kPage, kSystem, kOverview };
    struct Case {
        const char* what;
        Where where;
        ItemOfCase item;
        int clipboard;
        int menu;
        // Cut Copy Paste Delete Label Group Ungroup CenterV InsertPage Zoom100
        const char* states;
    };
    using namespace izav::views;
    // Rows that differ in one input show which rule is at work. On the overview template Paste is
    // "-" with a group held and "+" with a panel or a button, while on the ordinary page's area it
    // is "+" with a group. The zoom command ends the area rows with "c", as the fixture's zoom is
    // 100 %.
    const std::vector<Case> cases = {
        {"button", kPage, kButton, CB_EMPTY, CONTEXTMENU_OBJECT, "++-++xxoxx"},
        {"button, a button held", kPage, kButton, CB_BUTTON, CONTEXTMENU_OBJECT, "+++++xxoxx"},
        {"system button on the system page", kSystem, kSystemButton, CB_BUTTON, CONTEXTMENU_OBJECT,
         "--++-xxoxx"},
        {"ordinary button on the system page", kSystem, kButton, CB_PANEL, CONTEXTMENU_OBJECT,
         "+++++xxoxx"},
        {"system panel on the system page", kSystem, kSystemPanel, CB_EMPTY, CONTEXTMENU_OBJECT,
         "---+-xxoxx"},
        {"button on an overview template, a group held", kOverview, kButton, CB_FRAME,
         CONTEXTMENU_OBJECT, "++-+xxxoxx"},
        {"button on an overview template, a panel held", kOverview, kButton, CB_PANEL,
         CONTEXTMENU_OBJECT, "++++xxxoxx"},
        // A status field is never cut, copied, pasted over, deleted or labelled.
        {"status field on the system page", kSystem, kStatusField, CB_BUTTON, CONTEXTMENU_OBJECT,
         "-----xxoxx"},
        {"status field on an overview template", kOverview, kStatusField, CB_BUTTON,
         CONTEXTMENU_OBJECT, "----xxxoxx"},
        {"page area, a group held", kPage, kArea, CB_FRAME, CONTEXTMENU_VIEW_PAGE, "--+-+xxxoc"},
        {"overview template area, a group held", kOverview, kArea, CB_FRAME, CONTEXTMENU_VIEW_PAGE,
         "xx-xxxxxxc"},
        {"overview template area, a button held", kOverview, kArea, CB_BUTTON,
         CONTEXTMENU_VIEW_PAGE, "xx+xxxxxxc"},
    };
    for (const Case& c : cases) {
        MenuFixture f;
        CFolderPage* on = c.where == kPage ? f.page : c.where == kSystem ? f.system : f.overview;
        CWidget* w = c.item != kArea ? f.Add(on, c.item, 10) : nullptr;
        // Opened only after the item was added, so the view has a widget for it.
        f.view->OpenPage(on, true);
        if (w)
            f.Press(w);
        else
            f.PressArea(on);
        // Set after the press and before the menu is built, since the state of Paste is decided
        // while building.
        f.app.clipboard.SetClipboardType(c.clipboard);
        const int kind = f.Selection().GetSelection();
        std::unique_ptr<wxMenu> menu = f.view->BuildContextMenu(kind);
        ASSERT_TRUE(menu) << c.what;
        EXPECT_EQ(f.States(*menu), c.states) << c.what;
        // Only the deleted items are missing from the pop-up of its position.
        const int deleted = c.where != kOverview ? 0 : c.item == kArea ? 5 : 1;
        EXPECT_EQ(static_cast<int>(menu->GetMenuItemCount()),
                  static_cast<int>(izav::views::LoadContextMenu(c.menu)->GetMenuItemCount()) -
                      deleted)
            << c.what;
        // The pop-up's own items of its position are all there.
        EXPECT_NE(izav::views::FindContextMenuItem(*menu, ID_VIEW_PROPERTIES), nullptr) << c.what;
    }
}

TEST_F(LayoutClicks, GroupAndSeveralMenusAndThePagesWithoutOne) {
    MenuFixture f;
    // The system page gets a group with a system button in it and the ordinary page one without,
    // while e and g stay free, for the menu of several.
    CWidget* a = f.Add(f.system, kSystemButton, 10);
    CWidget* b = f.Add(f.system, kButton, 60);
    CWidget* c = f.Add(f.page, kButton, 10);
    CWidget* d = f.Add(f.page, kButton, 60);
    CWidget* e = f.Add(f.page, kButton, 110);
    CWidget* g = f.Add(f.page, kButton, 160);
    f.Group(f.system, {a, b});
    f.Group(f.page, {c, d});
    f.view->OpenPage(f.system, true);
    f.view->OpenPage(f.page, true);

    // A group: Ungroup in place of Group; a system member grays Cut and Copy.
    f.Press(c);
    ASSERT_EQ(f.Selection().GetSelection(), SEL_GROUP);
    std::unique_ptr<wxMenu> menu = f.view->BuildContextMenu(SEL_GROUP);
    ASSERT_TRUE(menu);
    EXPECT_EQ(f.States(*menu), "++-+xx+oxx");
    f.Press(a);
    menu = f.view->BuildContextMenu(SEL_GROUP);
    EXPECT_EQ(f.States(*menu), "---+xx+oxx");
    // The key refuses what the pop-up grays.
    EXPECT_TRUE(f.view->OnKeyDown('C', wxMOD_CONTROL));
    EXPECT_EQ(f.app.clipboard.GetClipboardType(), CB_EMPTY);

    // The system group around the play field stays a group.
    CWidget* x1 = f.Add(f.system, kButton, 10);
    CWidget* x2 = f.Add(f.system, kButton, 60);
    auto* field = f.AddItem<CWidgetStatusField>(f.system, 110, 100, 30, 30);
    field->SetWidgetType(WIDGET_STATUSFIELD);
    // The type of the status field is what sets this group apart. With the play field among its
    // members, Group is shown grayed and Ungroup is absent, unlike the system group above, which
    // can be ungrouped.
    ASSERT_TRUE(field->SetStatusFieldType(STATUS_ACTION_PLAY));
    x1->SetPosition(10, 100, false);
    x2->SetPosition(60, 100, false);
    f.Group(f.system, {x1, x2, field});
    // The page is already open with its first group; it has to be opened again before the new
    // members can be pressed.
    f.Reopen(f.system);
    f.Press(x1);
    ASSERT_EQ(f.Selection().GetSelection(), SEL_GROUP);
    menu = f.view->BuildContextMenu(SEL_GROUP);
    EXPECT_EQ(f.States(*menu), "---+x-xoxx");
    // IsCommandEnabled may give no answer at all. value_or(true) turns a missing answer into a
    // failure here, so the view must really say no.
    EXPECT_FALSE(f.view->IsCommandEnabled(ID_LAYOUT_UNGROUP).value_or(true));

    // Several: centring and z-order grayed, Group for free items.
    f.Press(e);
    f.Press(g, kCtrl);
    ASSERT_EQ(f.Selection().GetSelection(), SEL_SEVERAL);
    menu = f.view->BuildContextMenu(SEL_SEVERAL);
    EXPECT_EQ(f.States(*menu), "++-+x+xoxx");
    // Centring shows as "o" in the string above, so its grayed state is asked for by itself.
    EXPECT_EQ(ItemState(*menu, ID_LAYOUT_CENTER_VERTICAL), "-");
    EXPECT_EQ(ItemState(*menu, ID_LAYOUT_BRING_TO_FRONT), "-");

    // The system page's area and the caption have no menu.
    f.PressArea(f.system);
    EXPECT_EQ(f.view->BuildContextMenu(f.Selection().GetSelection()), nullptr);
    EXPECT_EQ(f.view->BuildContextMenu(SEL_CAPTION), nullptr);
}

// Menu state, keys, direct commands and update events must agree on a system button: what is
// grayed in one place must not get through in another.
TEST_F(LayoutClicks, ABuiltInsGrayedCommandsAreRefusedFromEveryRoad) {
    MenuFixture f;
    CWidget* builtIn = f.Add(f.system, kSystemButton, 10);
    f.view->OpenPage(f.system, true);
    f.Press(builtIn);
    const std::string before = ModelSnapshot(*f.doc);
    for (int command : {ID_EDIT_CUT_DOC, ID_EDIT_COPY_DOC, ID_EDIT_LABEL})
        EXPECT_FALSE(f.view->IsCommandEnabled(command).value_or(true)) << command;
    // The key handler reports the keys as taken, while DoCommand reports that the refused command
    // did nothing. Either way the clipboard, the model and the undo history stay as they were.
    EXPECT_TRUE(f.view->OnKeyDown('X', wxMOD_CONTROL));
    EXPECT_TRUE(f.view->OnKeyDown('C', wxMOD_CONTROL));
    EXPECT_FALSE(f.view->DoCommand(ID_EDIT_CUT_DOC));
    EXPECT_EQ(f.app.clipboard.GetClipboardType(), CB_EMPTY);
    EXPECT_EQ(ModelSnapshot(*f.doc), before);
    EXPECT_EQ(f.doc->GetUndoRedo().GetNrOfElements(false), 0);

    // The update events a shown pop-up or the menu bar sends the canvas get
    // the same answer, so nothing re-enables the grayed items.
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "layout");
    auto* canvas = new CLayoutCanvas(frame, f.view.get());
    for (int command : {ID_EDIT_CUT_DOC, ID_EDIT_COPY_DOC, ID_EDIT_LABEL, ID_EDIT_DELETE_DOC}) {
        // Update events carry wxWidgets ids and not the view's command numbers, so the command is
        // translated first, or the canvas would not recognize the event.
        wxUpdateUIEvent update(izav::WxIdOfCommand(command));
        update.SetEventObject(canvas);
        canvas->ProcessWindowEvent(update);
        // GetSetEnabled tells whether a handler answered at all. Without this check an unanswered
        // event could pass for a grayed command. Delete, which a system button allows, is the
        // counterexample that has to come out enabled.
        EXPECT_TRUE(update.GetSetEnabled()) << command;
        EXPECT_EQ(update.GetEnabled(), command == ID_EDIT_DELETE_DOC) << command;
    }
    // The frame was never shown, but it needs the same ending as a shown one: detach the canvas,
    // destroy the frame, then let the pending deletion run while the view still exists.
    canvas->DetachView();
    frame->Destroy();
    izav::test::PumpUntilIdle();
}

// A real copy of a group is offered to the template both with an item and with the bare page
// selected, as these two take different pop-ups but share the rule.
TEST_F(LayoutClicks, AGroupIsNeverPastedOntoAnOverviewTemplate) {
    MenuFixture f;
    CWidget* m1 = f.Add(f.page, kButton, 10);
    CWidget* m2 = f.Add(f.page, kButton, 60);
    CWidget* there = f.Add(f.overview, kButton, 10);
    f.Group(f.page, {m1, m2});
    f.view->OpenPage(f.page, true);
    f.view->OpenPage(f.overview, true);
    f.Press(m1);
    ASSERT_TRUE(f.view->DoCommand(ID_EDIT_COPY_DOC));
    ASSERT_EQ(f.app.clipboard.GetClipboardType(), CB_FRAME);
    for (bool onItem : {true, false}) {
        if (onItem)
            f.Press(there);
        else
            f.PressArea(f.overview);
        // Taken after the press, which changes the selection marks, and before the key, so any
        // difference comes from the paste.
        const std::string before = ModelSnapshot(*f.doc);
        EXPECT_FALSE(f.view->IsCommandEnabled(ID_EDIT_PASTE_DOC).value_or(true)) << onItem;
        EXPECT_TRUE(f.view->OnKeyDown('V', wxMOD_CONTROL));
        EXPECT_EQ(ModelSnapshot(*f.doc), before) << onItem;
        EXPECT_EQ(f.doc->GetUndoRedo().GetNrOfElements(false), 0) << onItem;
    }
}

// The fixture runs at 200 %, so that is the entry which must be checked and grayed, while 100 %
// stays free to choose.
TEST_F(LayoutClicks, APageMenuGraysItsCurrentZoomAndItsUpdateEventsAgree) {
    MenuFixture f(2.0f);
    f.view->OpenPage(f.page, true);
    f.PressArea(f.page);
    std::unique_ptr<wxMenu> menu = f.view->BuildContextMenu(SEL_PAGE);
    ASSERT_TRUE(menu);
    EXPECT_EQ(ItemState(*menu, ID_VIEW_ZOOM200), "c");
    EXPECT_EQ(ItemState(*menu, ID_VIEW_ZOOM100), "+");
    // Only the pop-up grays it: the menu bar's zoom command stays.
    EXPECT_TRUE(f.view->IsCommandEnabled(ID_VIEW_ZOOM200).value_or(false));
}

// --- Clipboard edits against the link invariant ---

// A second document with its own layout view beside the fixture's, and in
// the first a button that jumps to a page of its device.
struct TwoDocuments : LayoutFixture {
    izav::test::FakeTreeView tree2{app.log};
    izav::test::RecordingLayoutCanvas canvas2;
    std::unique_ptr<CDocRIV4100> doc2 = std::make_unique<CDocRIV4100>();
    std::unique_ptr<CScrollViewRIV4100> view2 = std::make_unique<CScrollViewRIV4100>();
    CFolderPage* page = nullptr;
    CFolderPage* target = nullptr;
    CFolderPage* other = nullptr;
    CWidgetButton* jumper = nullptr;
    CWidgetButton* plain = nullptr;

    // The second document gets its canvas, layout view and tree before OnNewDocument, and the
    // layout view's initial update comes after it. Only then are the two models filled and one
    // page opened in each view.
    TwoDocuments() {
        doc2->SetDocTemplateName(kDocTypeNameRIV4100);
        view2->SetCanvas(&canvas2);
        view2->SetDocument(doc2.get());
        doc2->AddView(&tree2);
        doc2->OnNewDocument();
        view2->OnInitialUpdate();

        CFolder* device = AddDevice(0, 0, 0);
        page = AddPage(device, 240, 320);
        target = AddPage(device, 240, 320);
        jumper = AddItem(page, 10, 10, 40, 40);
        plain = AddItem(page, 60, 10, 40, 40);
        // The jump counts as a link on its target page: the tests start from IsLinked() == 1 on
        // it. The alias is also given its document, as the items of the model refer to the one
        // they belong to.
        CActionAlias* jump = izav::test::AddCountedAlias(
            *jumper, ALIAS_JUMP, dynamic_cast<CFolderDevice*>(device), target);
        jump->SetDocument(doc.get());
        view->OpenPage(page, true);

        auto device2 = std::make_unique<CFolderDevice>();
        device2->SetFolderType(FOLDER_DEVICE);
        device2->SetFolderName("Device");
        device2->SetDocument(doc2.get());
        auto page2 = std::make_unique<CFolderPage>();
        page2->SetFolderType(FOLDER_PAGE);
        page2->SetFolderName("Page");
        page2->SetDocument(doc2.get());
        // The plain pointer is taken before the page is moved into its device, because page2 is
        // empty after that. From then on the document's tree of folders owns the page.
        other = page2.get();
        device2->AddFolder(std::move(page2));
        doc2->AddFolder(std::move(device2), true);
        other->SetDimension(240, 320, false);
        view2->OpenPage(other, true);
    }
    // The layout view goes before the document it shows, and the tree is taken off the document
    // before that is deleted. The tree itself is a member and lives until after this body.
    ~TwoDocuments() {
        view2.reset();
        doc2->RemoveView(&tree2);
        doc2.reset();
    }

    static void Press(CScrollViewRIV4100& v, const CWidget* w, int flags = kPlain) {
        const CRect r = v.FindViewWidget(w)->GetScrnCoordinates();
        v.OnLButtonDown(flags, CPoint{r.left + 2, r.top + 2});
    }
    static void PressArea(CScrollViewRIV4100& v, const CFolderPage* p) {
        const CRect r = v.FindPageView(p)->GetScrnCoordinates();
        v.OnLButtonDown(kPlain, CPoint{r.right - 5, r.bottom - 5});
    }
    // Counts the jumps and other aliases among a button's actions. An action slot may be null, so
    // that is tested before its type is asked.
    static int Aliases(const CWidgetButton& b) {
        int n = 0;
        for (int i = 0; i < b.GetNrOfActions(); ++i)
            n += b.GetAction(i) && b.GetAction(i)->GetActionType() == ACTION_ALIAS;
        return n;
    }
    // Undo, Redo, Undo on the document: its model after each step is
    // `before`, `after`, `before`, and the link invariant holds throughout.
    static void UndoRedoUndo(CDocRIV4100& d, const std::string& before, const std::string& after) {
        for (const auto& [command, expected] :
             {std::pair{ID_EDIT_UNDO_DOC, &before}, std::pair{ID_EDIT_REDO_DOC, &after},
              std::pair{ID_EDIT_UNDO_DOC, &before}}) {
            ASSERT_TRUE(d.OnCommand(command));
            EXPECT_EQ(ModelSnapshot(d), *expected) << command;
            EXPECT_TRUE(CheckLinkInvariant(d).empty()) << command;
        }
    }
};

// A link count is kept on the target page, away from the button that causes it, so deleting the
// button has to lower it from 1 to 0, and Undo has to raise it again.
TEST_F(LayoutClicks, DeleteOfAButtonWithAJumpLowersItsTargetAndUndoRaisesItAgain) {
    TwoDocuments f;
    ASSERT_TRUE(CheckLinkInvariant(*f.doc).empty());
    // The starting value matters: with a count that was 0 already, the check after the delete
    // would prove nothing.
    ASSERT_EQ(f.target->IsLinked(), 1);
    // Taken before the press: a removed item leaves its selection mark behind.
    const std::string before = ModelSnapshot(*f.doc);
    TwoDocuments::Press(*f.view, f.jumper);
    ScriptedNotifier notifier; // its own jump asks nothing
    EXPECT_TRUE(f.view->OnKeyDown(WXK_DELETE, wxMOD_NONE));
    // Nothing was scripted as an answer, and no question may have been asked.
    EXPECT_TRUE(notifier.History().empty());
    EXPECT_EQ(f.page->GetNrOfWidgets(), 1);
    EXPECT_EQ(f.target->IsLinked(), 0);
    EXPECT_TRUE(CheckLinkInvariant(*f.doc).empty());
    const std::string after = ModelSnapshot(*f.doc);
    TwoDocuments::UndoRedoUndo(*f.doc, before, after);
    EXPECT_EQ(f.target->IsLinked(), 1);
}

TEST_F(LayoutClicks, PasteKeepsTheJumpInItsDocumentAndDropsItInAnother) {
    // Declared before the documents, so that it is there when pictures are fetched and is
    // destroyed only after they are gone.
    izav::test::FakeResources resources;
    TwoDocuments f;
    // The button's picture goes with it into the other document's store.
    const int up = f.doc->SetBitmap(300);
    ASSERT_GE(up, 0);
    // The picture is given to the button before the copy, so that it is part of what goes to the
    // clipboard.
    f.jumper->SetBitmap(0, up, f.doc->GetBitmapDimension(up));
    TwoDocuments::Press(*f.view, f.jumper);
    ASSERT_TRUE(f.view->DoCommand(ID_EDIT_COPY_DOC));

    // Into its own document: the copy jumps too, and counts.
    TwoDocuments::PressArea(*f.view, f.page);
    const std::string first = ModelSnapshot(*f.doc);
    ASSERT_TRUE(f.view->DoCommand(ID_EDIT_PASTE_DOC));
    // The page had two buttons, so the copy is the third and is found at index 2. Its own jump
    // brings the target's count from 1 to 2.
    ASSERT_EQ(f.page->GetNrOfWidgets(), 3);
    EXPECT_EQ(TwoDocuments::Aliases(*dynamic_cast<CWidgetButton*>(f.page->GetWidget(2))), 1);
    EXPECT_EQ(f.target->IsLinked(), 2);
    EXPECT_TRUE(CheckLinkInvariant(*f.doc).empty());
    // The second snapshot is made while the arguments are evaluated, before the first Undo, so it
    // holds the model with the copy in it.
    TwoDocuments::UndoRedoUndo(*f.doc, first, ModelSnapshot(*f.doc));
    EXPECT_EQ(f.target->IsLinked(), 1);

    // Into another: the jump names nothing there and is dropped.
    TwoDocuments::PressArea(*f.view2, f.other);
    const std::string second = ModelSnapshot(*f.doc2);
    ASSERT_TRUE(f.view2->DoCommand(ID_EDIT_PASTE_DOC));
    ASSERT_EQ(f.other->GetNrOfWidgets(), 1);
    auto* pasted = dynamic_cast<CWidgetButton*>(f.other->GetWidget(0));
    EXPECT_EQ(TwoDocuments::Aliases(*pasted), 0);
    // The picture's index is that of the second document's own store and may differ from `up`, so
    // the pictures are compared by their dimensions and not by index.
    ASSERT_GE(pasted->GetBitmap(0), 0);
    ASSERT_NE(f.doc2->GetBitmap(pasted->GetBitmap(0)), nullptr);
    EXPECT_EQ(f.doc2->GetBitmapDimension(pasted->GetBitmap(0)), f.doc->GetBitmapDimension(up));
    EXPECT_TRUE(CheckLinkInvariant(*f.doc2).empty());
    // The first document was left in its undone state, so it has to equal `first` now, and again
    // after the other document's undo steps: pasting elsewhere must not touch the source or its
    // link counts.
    EXPECT_EQ(ModelSnapshot(*f.doc), first);
    const std::string afterPaste = ModelSnapshot(*f.doc2);
    TwoDocuments::UndoRedoUndo(*f.doc2, second, afterPaste);
    EXPECT_EQ(ModelSnapshot(*f.doc), first);
}

// Within one document the two buttons are pasted without a question. Across documents the user is
// asked first, and No must leave the second document and its history untouched.
TEST_F(LayoutClicks, ASeveralPasteAsksOnlyAcrossDocuments) {
    TwoDocuments f;
    TwoDocuments::Press(*f.view, f.jumper);
    TwoDocuments::Press(*f.view, f.plain, kCtrl);
    ASSERT_EQ(f.Selection().GetSelection(), SEL_SEVERAL);
    ASSERT_TRUE(f.view->DoCommand(ID_EDIT_COPY_DOC));
    ASSERT_EQ(f.app.clipboard.GetClipboardType(), CB_SELECTION);
    ScriptedNotifier notifier;

    TwoDocuments::PressArea(*f.view, f.page);
    ASSERT_TRUE(f.view->DoCommand(ID_EDIT_PASTE_DOC));
    EXPECT_TRUE(notifier.History().empty());
    // Two buttons were there and two were added. Only one of the copies has a jump, so the
    // target's count goes from 1 to 2 and not to 3.
    EXPECT_EQ(f.page->GetNrOfWidgets(), 4);
    EXPECT_EQ(f.target->IsLinked(), 2);
    EXPECT_TRUE(CheckLinkInvariant(*f.doc).empty());

    TwoDocuments::PressArea(*f.view2, f.other);
    const std::string second = ModelSnapshot(*f.doc2);
    notifier.Answer(MsgAnswer::No);
    f.view2->DoCommand(ID_EDIT_PASTE_DOC);
    // Exactly one question for the whole paste, not one for each of the two buttons.
    EXPECT_EQ(notifier.History().size(), 1u);
    EXPECT_EQ(ModelSnapshot(*f.doc2), second); // No pastes nothing
    EXPECT_EQ(f.doc2->GetUndoRedo().GetNrOfElements(false), 0);
    // The refused paste must not have used up the clipboard: the same content is pasted now, and
    // both buttons arrive.
    notifier.Answer(MsgAnswer::Yes);
    ASSERT_TRUE(f.view2->DoCommand(ID_EDIT_PASTE_DOC));
    EXPECT_EQ(f.other->GetNrOfWidgets(), 2);
    EXPECT_TRUE(CheckLinkInvariant(*f.doc2).empty());
    // `second` was taken before the refused attempt. That it still serves as the undone state
    // shows that the Yes paste is a single step on top of an unchanged document.
    TwoDocuments::UndoRedoUndo(*f.doc2, second, ModelSnapshot(*f.doc2));
}

} // namespace
