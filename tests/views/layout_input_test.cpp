// The layout view's clicks, arrow keys and clipboard commands, driven through
// the view's handlers and command gate, checked on model and history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstdlib>
#include <filesystem>

#include <wx/dcmemory.h>
#include <wx/defs.h>
#include <wx/frame.h>

#include "editor/documents/undo_element.h"
#include "editor/docview/command_ids.h"
#include "editor/views/layout/layout_canvas.h"
#include "support/gui/gui_environment.h"
#include "support/scripted_notifier.h"
#include "support/views/layout_fixture.h"

namespace {

using izav::MsgAnswer;
using izav::test::LayoutFixture;
using izav::test::ScriptedNotifier;

// Drives the layout view from outside and checks what each input leaves behind. Each test builds
// its own fixture in its body, after SetUp has asked for the GUI, and sends clicks, keys or
// commands to the view. One test sends wx events to a canvas instead, to show that they end in the
// same handlers. The results are then read from the page's items, the selection, the clipboard and
// the undo history. Edits are checked by comparing text snapshots of the page before and after,
// and most are also undone and redone.
class LayoutInput : public ::testing::Test {
protected:
    void SetUp() override { IZAV_REQUIRE_GUI(); }
};

// A 240 x 320 page with four free buttons in a row, opened.
struct InputFixture : LayoutFixture {
    CFolderPage* page = nullptr;
    std::vector<CWidgetButton*> buttons;
    // Read once, after the page is opened. Tests add (200, 300) to its corner to hit bare page: at
    // zoom 1 the row of buttons ends at x 190, y 50. GroupFixture reopens the page without reading
    // this again, so it counts on the page coming back at the same place.
    CRect body;
    explicit InputFixture(float zoom = 1.0f) : LayoutFixture(zoom) {
        page = AddPage(AddDevice(0, 0, 0), 240, 320);
        // The left edges are 10, 60, 110 and 160, with a gap of 10 between neighbours. The
        // positions that the tests expect, such as 61,10 after one step right, follow from these.
        for (int i = 0; i < 4; ++i)
            buttons.push_back(AddItem(page, 10 + 50 * i, 10, 40, 40));
        // Opened only once the items exist. A test that adds an item later closes and reopens the
        // page before it looks up that item's view widget.
        view->OpenPage(page, true);
        body = PageView(page)->GetScrnCoordinates();
    }
    // A client point inside button i (no scrolling in these tests).
    void Click(int i, bool ctrl = false) {
        // Looked up at each click rather than kept, so that the click follows a moved button or a
        // reopened page.
        const CRect r = view->FindViewWidget(buttons[i])->GetScrnCoordinates();
        view->OnLButtonDown(r.left + 2, r.top + 2, ctrl);
    }
    // Counts the marks on the items themselves. The selection object keeps its own record, so the
    // tests check both and notice when the two disagree.
    int SelectedCount() const {
        int n = 0;
        for (int i = 0; i < page->GetNrOfWidgets(); ++i)
            n += page->GetWidget(i)->IsSelected() ? 1 : 0;
        return n;
    }
    // The tests read this before they undo anything, so that it counts just the edits made so far:
    // 0 after a copy, 1 after one move.
    int Entries() { return doc->GetUndoRedo().GetNrOfElements(false); }
    // Every item of the page with its real position and link count.
    std::string Snapshot() const {
        // Items are written in page order, so an Undo that restores an item at another index gives
        // a different text. Groups, labels and selection marks are not in it; tests that care
        // about groups count the frames separately.
        std::string out;
        for (int i = 0; i < page->GetNrOfWidgets(); ++i) {
            const CWidget* w = page->GetWidget(i);
            const CPoint at = w->GetPosition(false);
            out += std::to_string(w->GetWidgetType()) + "@" + std::to_string(at.x) + "," +
                   std::to_string(at.y) + " links " + std::to_string(w->IsLinked()) + ";";
        }
        return out;
    }
    // Undo, Redo, Undo: the model after each step is `before`, `after`, `before`.
    void UndoRedoUndo(const std::string& before, const std::string& after) {
        // A failed ASSERT here leaves only this helper, and the calling test goes on. On success
        // the edit ends up undone, so whatever the caller checks next sees the state of `before`.
        ASSERT_TRUE(doc->OnCommand(ID_EDIT_UNDO_DOC));
        EXPECT_EQ(Snapshot(), before);
        ASSERT_TRUE(doc->OnCommand(ID_EDIT_REDO_DOC));
        EXPECT_EQ(Snapshot(), after);
        ASSERT_TRUE(doc->OnCommand(ID_EDIT_UNDO_DOC));
        EXPECT_EQ(Snapshot(), before);
    }
};

TEST_F(LayoutInput, ClicksSelectAndCtrlExtendsOnTheSamePage) {
    InputFixture f;
    f.Click(0);
    EXPECT_EQ(f.Selection().GetSelection(), SEL_BUTTON);
    EXPECT_EQ(f.Selection().GetWidgetButton(), f.buttons[0]);
    EXPECT_EQ(f.SelectedCount(), 1);
    for (int i = 1; i < 4; ++i)
        f.Click(i, true);
    EXPECT_EQ(f.Selection().GetSelection(), SEL_SEVERAL);
    EXPECT_EQ(f.SelectedCount(), 4);
    // A plain click among four selected leaves one.
    f.Click(2);
    EXPECT_EQ(f.Selection().GetSelection(), SEL_BUTTON);
    EXPECT_EQ(f.Selection().GetWidgetButton(), f.buttons[2]);
    EXPECT_EQ(f.SelectedCount(), 1);
    EXPECT_TRUE(f.buttons[2]->IsSelected());
    // A click on the empty page selects the page and nothing else.
    f.view->OnLButtonDown(f.body.left + 200, f.body.top + 300, false);
    EXPECT_EQ(f.Selection().GetSelection(), SEL_PAGE);
    EXPECT_EQ(f.SelectedCount(), 0);
}

TEST_F(LayoutInput, ArrowsMoveOneRealUnitAndUndoAsOneStep) {
    // A new fixture for each zoom starts with an empty history. The expected step is from 60 to 61
    // at every zoom, which shows that the arrow moves by page units and not by screen pixels.
    for (float zoom : {1.0f, 2.0f, 0.5f}) {
        InputFixture f(zoom);
        f.Click(1);
        const std::string before = f.Snapshot();
        EXPECT_TRUE(f.view->OnKeyDown(WXK_RIGHT, wxMOD_NONE)) << zoom;
        EXPECT_EQ(f.buttons[1]->GetPosition(false), (CPoint{61, 10})) << zoom;
        EXPECT_EQ(f.Entries(), 1) << zoom;
        EXPECT_TRUE(f.doc->GetModified());
        f.UndoRedoUndo(before, [&] {
            // The expected text is made from `before` by changing the one place that may differ.
            // Only button 1 stands at 60,10, so the first match is the right one; without a match,
            // replace would throw.
            std::string s = before;
            return s.replace(s.find("@60,10"), 6, "@61,10");
        }());
    }
}

TEST_F(LayoutInput, AnArrowThatWouldLeaveThePageMovesNothingAndRecordsNothing) {
    InputFixture f;
    // The button covers x from -39 to 1, so a single unit of it is still on the page. One more
    // step left would make that -40 to 0, wholly outside.
    CWidgetButton* edge = f.AddItem(f.page, -39, 100, 40, 40);
    f.view->ClosePage(f.page);
    f.view->OpenPage(f.page, true);
    ASSERT_NE(f.view->FindViewWidget(edge), nullptr);
    // Selected directly, because a click two pixels inside its left edge would land beside the
    // page.
    f.Selection().GetCtrlButton().SetWidgetButton(edge);
    f.Selection().SetSelection(SEL_BUTTON, f.doc.get());
    EXPECT_FALSE(f.view->MoveSelection(-1, 0));
    EXPECT_EQ(edge->GetPosition(false), (CPoint{-39, 100}));
    EXPECT_EQ(f.Entries(), 0);
}

TEST_F(LayoutInput, DeleteThroughTheGateRemovesTheButtonAsOneStep) {
    InputFixture f;
    f.Click(3);
    const std::string before = f.Snapshot();
    EXPECT_TRUE(f.view->DoCommand(ID_EDIT_DELETE_DOC));
    EXPECT_EQ(f.page->GetNrOfWidgets(), 3);
    // With its button gone, the selection falls back to the page that held it.
    EXPECT_EQ(f.Selection().GetSelection(), SEL_PAGE);
    EXPECT_EQ(f.Selection().GetFolderPage(), f.page);
    EXPECT_EQ(f.Entries(), 1);
    const std::string after = f.Snapshot();
    f.UndoRedoUndo(before, after);
}

TEST_F(LayoutInput, CutOfALinkedButtonAnsweredNoChangesNothingButKeepsTheCopy) {
    InputFixture f;
    ScriptedNotifier notifier;
    // The raised link count is what makes the cut ask before it removes the button.
    f.buttons[0]->IncreaseLink();
    f.Click(0);
    const std::string before = f.Snapshot();
    // The answer has to be queued before the command, since the question comes up while the
    // command runs.
    notifier.Answer(MsgAnswer::No);
    f.view->DoCommand(ID_EDIT_CUT_DOC);
    EXPECT_EQ(f.Snapshot(), before);
    EXPECT_EQ(f.Entries(), 0);
    // The clipboard is filled although the removal was refused, so the copying half of a cut does
    // not depend on the answer.
    EXPECT_EQ(f.app.clipboard.GetClipboardType(), CB_BUTTON);
    ASSERT_NE(f.app.clipboard.GetHeldButton(), nullptr);
    EXPECT_EQ(notifier.History().size(), 1u);
}

TEST_F(LayoutInput, CopyThenPasteAddsAButtonAtTheCopiedPosition) {
    InputFixture f;
    f.Click(1);
    // Paste is refused while the clipboard is empty.
    EXPECT_FALSE(f.view->IsCommandEnabled(ID_EDIT_PASTE_DOC).value_or(false));
    EXPECT_FALSE(f.view->DoCommand(ID_EDIT_PASTE_DOC));
    EXPECT_TRUE(f.view->OnKeyDown('C', wxMOD_CONTROL));
    EXPECT_EQ(f.app.clipboard.GetClipboardType(), CB_BUTTON);
    EXPECT_EQ(f.Entries(), 0);                                         // a copy is no edit
    f.view->OnLButtonDown(f.body.left + 200, f.body.top + 300, false); // the page
    const std::string before = f.Snapshot();
    EXPECT_TRUE(f.view->DoCommand(ID_EDIT_PASTE_DOC));
    ASSERT_EQ(f.page->GetNrOfWidgets(), 5);
    // The copy lies exactly on the original and is appended as the last item, at index 4.
    EXPECT_EQ(f.page->GetWidget(4)->GetPosition(false), (CPoint{60, 10}));
    EXPECT_EQ(f.Entries(), 1);
    // The second argument is evaluated before the helper starts undoing, so it still records the
    // page with the copy on it.
    f.UndoRedoUndo(before, f.Snapshot());
}

TEST_F(LayoutInput, APastedButtonIsTheOneSelection) {
    InputFixture f;
    f.Click(1);
    EXPECT_TRUE(f.view->OnKeyDown('C', wxMOD_CONTROL));
    // Pasted while the original is still selected: the copy, lying on it,
    // takes the selection and the original loses its marks.
    EXPECT_TRUE(f.view->DoCommand(ID_EDIT_PASTE_DOC));
    ASSERT_EQ(f.page->GetNrOfWidgets(), 5);
    CWidget* copy = f.page->GetWidget(4);
    EXPECT_EQ(f.Selection().GetSelection(), SEL_BUTTON);
    EXPECT_EQ(f.Selection().GetWidgetButton(), copy);
    // The selection must hold the copy's view widget as well as its model item, which means the
    // paste has already given the copy a place in the open view.
    EXPECT_NE(f.Selection().GetCtrlButton().GetViewButton(), nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.page->GetWidget(i)->IsSelected(), i == 4) << i;
    EXPECT_TRUE(f.view->IsCommandEnabled(ID_EDIT_COPY_DOC).value_or(false));
}

TEST_F(LayoutInput, CutOfAPanelRemovesItAndPasteBringsItBack) {
    InputFixture f;
    auto* panel = f.AddItem<CWidgetPanel>(f.page, 10, 200, 60, 30);
    f.view->ClosePage(f.page);
    f.view->OpenPage(f.page, true);
    ASSERT_NE(f.view->FindViewWidget(panel), nullptr);
    const CRect r = f.view->FindViewWidget(panel)->GetScrnCoordinates();
    f.view->OnLButtonDown(r.left + 2, r.top + 2, false);
    ASSERT_EQ(f.Selection().GetSelection(), SEL_PANEL);
    EXPECT_TRUE(f.view->OnKeyDown('X', wxMOD_CONTROL));
    EXPECT_EQ(f.page->GetNrOfWidgets(), 4);
    EXPECT_EQ(f.app.clipboard.GetClipboardType(), CB_PANEL);
    EXPECT_TRUE(f.view->DoCommand(ID_EDIT_PASTE_DOC));
    ASSERT_EQ(f.page->GetNrOfWidgets(), 5);
    EXPECT_EQ(f.page->GetWidget(4)->GetPosition(false), (CPoint{10, 200}));
    // The cut and the paste are separate steps in the history.
    EXPECT_EQ(f.Entries(), 2);
}

// Two groups of two and one free button; the page is reopened so that the
// groups are drawn.
struct GroupFixture : InputFixture {
    CWidgetFrame* left = nullptr;
    CWidgetFrame* right = nullptr;
    GroupFixture() {
        left = Group(page, {buttons[0], buttons[1]});
        right = Group(page, {buttons[2], buttons[3]});
        // This button is not added to `buttons`, so Click cannot reach it. It is the one item left
        // once both groups are deleted.
        AddItem(page, 10, 200, 40, 40);
        view->ClosePage(page);
        view->OpenPage(page, true);
    }
};

TEST_F(LayoutInput, ArrowsMoveAGroupAsOneStep) {
    GroupFixture f;
    f.Click(0);
    ASSERT_EQ(f.Selection().GetSelection(), SEL_GROUP);
    const std::string before = f.Snapshot();
    EXPECT_TRUE(f.view->OnKeyDown(WXK_DOWN, wxMOD_NONE));
    EXPECT_EQ(f.buttons[0]->GetPosition(false), (CPoint{10, 11}));
    EXPECT_EQ(f.buttons[1]->GetPosition(false), (CPoint{60, 11}));
    // A member of the other group stays where it was.
    EXPECT_EQ(f.buttons[2]->GetPosition(false), (CPoint{110, 10}));
    EXPECT_EQ(f.Entries(), 1);
    f.UndoRedoUndo(before, f.Snapshot());
}

TEST_F(LayoutInput, DeleteOfAGroupTakesItsMembersAndUndoRegroupsThem) {
    GroupFixture f;
    f.Click(1);
    ASSERT_EQ(f.Selection().GetSelection(), SEL_GROUP);
    const std::string before = f.Snapshot();
    EXPECT_TRUE(f.view->DoCommand(ID_EDIT_DELETE_DOC));
    EXPECT_EQ(f.page->GetNrOfWidgets(), 3);
    EXPECT_EQ(f.page->GetNrOfWidgetFrames(), 1);
    EXPECT_EQ(f.Selection().GetSelection(), SEL_PAGE);
    EXPECT_EQ(f.Entries(), 1);
    const std::string after = f.Snapshot();
    // Undo and Redo are spelled out here instead of using UndoRedoUndo, because the number of
    // groups has to be checked between them and the snapshot does not show it.
    ASSERT_TRUE(f.doc->OnCommand(ID_EDIT_UNDO_DOC));
    EXPECT_EQ(f.Snapshot(), before);
    EXPECT_EQ(f.page->GetNrOfWidgetFrames(), 2);
    ASSERT_TRUE(f.doc->OnCommand(ID_EDIT_REDO_DOC));
    EXPECT_EQ(f.Snapshot(), after);
}

TEST_F(LayoutInput, DeleteOfASelectionOverTwoGroupsRemovesBothAndSelectsThePage) {
    GroupFixture f;
    f.Click(0);
    // Each click takes the whole group of the button it hits, so these two clicks select four
    // items and the delete leaves 5 - 4 = 1.
    f.Click(3, true);
    ASSERT_EQ(f.Selection().GetSelection(), SEL_SEVERAL);
    EXPECT_TRUE(f.view->DoCommand(ID_EDIT_DELETE_DOC));
    EXPECT_EQ(f.page->GetNrOfWidgets(), 1);
    EXPECT_EQ(f.page->GetNrOfWidgetFrames(), 0);
    EXPECT_EQ(f.Selection().GetSelection(), SEL_PAGE);
    // The view's own collection of selected items must be emptied too, so that it holds none of
    // the deleted ones.
    EXPECT_EQ(f.view->GetSelectionPage().GetNrOfWidgets(), 0);
    EXPECT_EQ(f.Entries(), 1);
    ASSERT_TRUE(f.doc->OnCommand(ID_EDIT_UNDO_DOC));
    EXPECT_EQ(f.page->GetNrOfWidgets(), 5);
    EXPECT_EQ(f.page->GetNrOfWidgetFrames(), 2);
    ASSERT_TRUE(f.doc->OnCommand(ID_EDIT_REDO_DOC));
    EXPECT_EQ(f.page->GetNrOfWidgets(), 1);
}

// Real wx events on the canvas in a plain frame: a Ctrl-click extends, the
// Delete key removes both buttons in one step, Ctrl+C reaches the clipboard.
TEST_F(LayoutInput, CanvasEventsReachTheViewThroughItsGate) {
    InputFixture f;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "layout", wxPoint(0, 0), wxSize(700, 600));
    auto* canvas = new CLayoutCanvas(frame, f.view.get());
    ASSERT_TRUE(izav::test::ShowOnScreen(frame));
    auto click = [&](int i, bool ctrl) {
        const CRect r = f.view->FindViewWidget(f.buttons[i])->GetScrnCoordinates();
        // The events are handed to the canvas directly and handled before the call returns, so
        // results can be checked without running the event loop.
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        event.SetPosition(wxPoint(r.left + 3, r.top + 3));
        event.SetControlDown(ctrl);
        event.SetEventObject(canvas);
        canvas->ProcessWindowEvent(event);
    };
    auto key = [&](int code, int modifiers) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
        event.SetEventObject(canvas);
        canvas->ProcessWindowEvent(event);
    };
    click(1, false);
    EXPECT_EQ(f.Selection().GetWidgetButton(), f.buttons[1]);
    key('C', wxMOD_CONTROL);
    EXPECT_EQ(f.app.clipboard.GetClipboardType(), CB_BUTTON);
    click(2, true);
    EXPECT_EQ(f.Selection().GetSelection(), SEL_SEVERAL);

    // The selected buttons' outlines are painted.
    const wxSize size = canvas->GetClientSize();
    wxBitmap shot(size.x, size.y, 24);
    {
        // The inner scope ends the DC's hold on the bitmap before the bitmap is saved.
        wxMemoryDC dc(shot);
        canvas->PaintInto(dc, true);
    }
    // The picture is written only when the variable names a folder; nothing is compared with it.
    if (const char* folder = std::getenv("IZAV_VIEWS_SNAPSHOT"))
        shot.SaveFile(wxString(folder) + "/layout_selection.png", wxBITMAP_TYPE_PNG);

    key(WXK_RIGHT, 0);
    EXPECT_EQ(f.buttons[1]->GetPosition(false), (CPoint{61, 10}));
    EXPECT_EQ(f.buttons[2]->GetPosition(false), (CPoint{111, 10}));
    key(WXK_DELETE, 0);
    EXPECT_EQ(f.page->GetNrOfWidgets(), 2);
    // One entry for moving both buttons and one for deleting both. The copy and the clicks add
    // none.
    EXPECT_EQ(f.Entries(), 2);
    // The menu command reaches the same gate: with the page selected Paste runs.
    wxCommandEvent paste(wxEVT_MENU, izav::WxIdOfCommand(ID_EDIT_PASTE_DOC));
    paste.SetEventObject(canvas);
    canvas->ProcessWindowEvent(paste);
    // Two buttons were left, and the clipboard still holds the single button copied before the
    // second was selected, so 2 + 1 = 3.
    EXPECT_EQ(f.page->GetNrOfWidgets(), 3);
    frame->Destroy();
    // wx defers the deletion of a top-level window to idle time. Pumping here lets the canvas go
    // while the view it points to is still alive.
    izav::test::PumpUntilIdle();
}

TEST_F(LayoutInput, CopyOfAGroupOrASelectionPastesNewItemsAsOneStep) {
    for (bool several : {false, true}) {
        GroupFixture f;
        f.Click(0);
        if (several)
            f.Click(2, true); // the second group too
        ASSERT_EQ(f.Selection().GetSelection(), several ? SEL_SEVERAL : SEL_GROUP);
        EXPECT_TRUE(f.view->DoCommand(ID_EDIT_COPY_DOC));
        EXPECT_EQ(f.app.clipboard.GetClipboardType(), several ? CB_SELECTION : CB_FRAME);
        f.view->OnLButtonDown(f.body.left + 200, f.body.top + 300, false);
        const std::string before = f.Snapshot();
        EXPECT_TRUE(f.view->DoCommand(ID_EDIT_PASTE_DOC)) << several;
        // The page starts with 5 items and 2 groups. Copying one group adds 2 items and 1 group,
        // giving 7 and 3; copying both adds 4 and 2, giving 9 and 4.
        EXPECT_EQ(f.page->GetNrOfWidgets(), several ? 9 : 7) << several;
        EXPECT_EQ(f.page->GetNrOfWidgetFrames(), several ? 4 : 3) << several;
        EXPECT_EQ(f.Entries(), 1);
        const std::string after = f.Snapshot();
        f.UndoRedoUndo(before, after);
        EXPECT_EQ(f.page->GetNrOfWidgetFrames(), 2) << several;
    }
}

TEST_F(LayoutInput, SelectAllTakesEveryItemOfTheSelectedPageAndIsGatedByItsRule) {
    InputFixture f;
    f.Selection().UnSelectAll();
    // The fallback is the opposite of what is expected, so a view that gives no answer at all
    // fails the check too.
    EXPECT_FALSE(f.view->IsCommandEnabled(ID_EDIT_SELECT_ALL).value_or(true));
    EXPECT_FALSE(f.view->DoCommand(ID_EDIT_SELECT_ALL));
    f.Click(0);
    EXPECT_TRUE(f.view->IsCommandEnabled(ID_EDIT_SELECT_ALL).value_or(false));
    EXPECT_TRUE(f.view->OnKeyDown('A', wxMOD_CONTROL));
    EXPECT_EQ(f.Selection().GetSelection(), SEL_SEVERAL);
    EXPECT_EQ(f.SelectedCount(), 4);
    EXPECT_EQ(f.Entries(), 0);
}

TEST_F(LayoutInput, ADoubleClickSelectsAndOpensThePropertiesSheet) {
    InputFixture f;
    // Beside every page nothing opens.
    f.view->OnLButtonDblClk(f.body.right + 30, f.body.top + 2);
    EXPECT_FALSE(f.app.log.Contains("OnViewProperties"));
    // The press before the double click selected the button.
    const CRect r = f.view->FindViewWidget(f.buttons[2])->GetScrnCoordinates();
    f.Click(2);
    f.view->OnLButtonDblClk(r.left + 2, r.top + 2);
    EXPECT_EQ(f.Selection().GetWidgetButton(), f.buttons[2]);
    EXPECT_TRUE(f.app.log.Contains("OnViewProperties"));
    // An open sheet stays open.
    f.app.log.Clear();
    // The log was just cleared, so an entry found now could only come from this second double
    // click.
    f.view->OnLButtonDblClk(r.left + 2, r.top + 2);
    EXPECT_FALSE(f.app.log.Contains("OnViewProperties"));
}

} // namespace

TEST_F(LayoutInput, SelectAllMarksEveryFreeItemAsPartOfTheSelectionSoThatItCanBeGrouped) {
    InputFixture f;
    f.Click(2);
    ASSERT_TRUE(f.view->OnKeyDown('A', wxMOD_CONTROL));
    ASSERT_EQ(f.Selection().GetSelection(), SEL_SEVERAL);
    for (CWidgetButton* b : f.buttons) {
        EXPECT_TRUE(b->IsSelected());
        // Grouping works on items that carry this mark. Select All has to set it just as
        // Ctrl-clicks do, not merely show the items as selected.
        EXPECT_EQ(b->IsGrouped(), GROUP_MULTI_SELECTION);
    }
    // Select All then Group gathers the whole page into one group.
    EXPECT_TRUE(f.view->IsCommandEnabled(ID_LAYOUT_GROUP).value_or(false));
    ASSERT_TRUE(f.view->DoCommand(ID_LAYOUT_GROUP));
    ASSERT_EQ(f.page->GetNrOfWidgetFrames(), 1);
    EXPECT_EQ(f.page->GetWidgetFrame(0)->GetNrOfMembers(), 4);
    EXPECT_EQ(f.Selection().GetSelection(), SEL_GROUP);
}

TEST_F(LayoutInput, SelectAllIsOfferedOnlyForTheSelectionsOfAnOpenPage) {
    InputFixture f;
    f.Click(0);
    // The page's items, its area, a group and several items allow it; the
    // caption and the close box do not.
    for (int kind : {SEL_BUTTON, SEL_PANEL, SEL_STATUS_FIELD, SEL_PAGE, SEL_SYSTEM_PAGE, SEL_GROUP,
                     SEL_SEVERAL, SEL_DEVICE_TEMPLATE_PAGE, SEL_PAGE_TEMPLATE_PAGE}) {
        // Only the kind is changed, without selecting a matching item, so the answer is tested
        // against the kind alone.
        f.Selection().SetSelection(kind, f.doc.get());
        EXPECT_TRUE(f.view->IsCommandEnabled(ID_EDIT_SELECT_ALL).value_or(false)) << kind;
    }
    for (int kind : {SEL_CAPTION, SEL_CLOSE_BOX, SEL_OTHER_PAGE}) {
        f.Selection().SetSelection(kind, f.doc.get());
        EXPECT_FALSE(f.view->IsCommandEnabled(ID_EDIT_SELECT_ALL).value_or(true)) << kind;
    }
}
