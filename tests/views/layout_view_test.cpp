// The layout view: how open pages are laid out, the hit test, Tab, the zoom
// commands with their enable rules and their history, opening and closing
// pages, the update-hint reactions, the drawing of the page frames, the
// free-place search and the Tab order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "editor/documents/undo_element.h"
#include "editor/docview/command_ids.h"
#include "editor/views/layout/hint_rules.h"
#include "editor/views/layout/layout_canvas.h"
#include "support/gui/gui_environment.h"
#include "support/views/layout_fixture.h"

namespace {

using izav::test::LayoutFixture;

// Drives the layout view through clicks, commands, update hints and drawing, and checks what
// follows in the page rectangles, the selection, the undo history and the repaint requests. The
// fixtures build a document, a view and a stand-alone canvas whose log records every invalidation
// together with its erase flag, so a test usually clears that log just before the step it
// examines. The hit-test fixture holds one page with a free button and a group, the hint fixture
// three pages on two devices. Tests that need real window events attach a real canvas in a frame
// to the same view and must let that frame die before the fixture does.
class LayoutView : public ::testing::Test {
protected:
    void SetUp() override { IZAV_REQUIRE_GUI(); }
};

// A missing page view yields a rectangle no layout produces, so a failed lookup shows up as a
// mismatch in the comparison instead of a null dereference.
CRect Body(const CViewPage* v) {
    return v ? v->GetScrnCoordinates() : CRect{-9, -9, -9, -9};
}

TEST_F(LayoutView, PagesAreLaidOutInRows) {
    struct Case {
        float zoom;
        int pages, width, height;
        std::vector<CRect> expected;
    };
    // The body's top is 34 plus a caption of 16 times the zoom: 50 at zoom 1, 66 at zoom 2, 42 at
    // zoom 0.5. Pages stand 20 apart, so the second starts at 260 + 20 = 280. A third would end at
    // 780, past the 600 pixels of the default layout, and wraps to the next row at the left
    // margin.
    const std::vector<Case> cases = {
        {1.0f, 1, 240, 320, {{20, 50, 260, 370}}},
        {1.0f, 3, 240, 320, {{20, 50, 260, 370}, {280, 50, 520, 370}, {20, 410, 260, 730}}},
        {2.0f, 1, 240, 320, {{20, 66, 500, 706}}},
        {0.5f, 1, 240, 320, {{20, 42, 140, 202}}},
    };
    for (const Case& c : cases) {
        LayoutFixture f(c.zoom);
        CFolder* device = f.AddDevice(c.pages, c.width, c.height);
        for (int i = 0; i < c.pages; ++i)
            f.view->OpenPage(dynamic_cast<CFolderPage*>(device->GetFolder(i)), true);
        ASSERT_EQ(f.view->GetNrOfFolders(), c.pages);
        for (int i = 0; i < c.pages; ++i)
            EXPECT_EQ(Body(f.view->GetPageView(i)), c.expected[static_cast<size_t>(i)])
                << "zoom " << c.zoom << " page " << i;
        // The layout ends 10 pixels below the last page, for example at 740 when the third page
        // ends at 730, and the same size must reach the canvas as its scrollable area.
        EXPECT_EQ(f.view->GetScreenSize().y, c.expected.back().bottom + 10);
        EXPECT_EQ(f.canvas.virtualSize, f.view->GetScreenSize());
    }
}

TEST_F(LayoutView, OpeningAtZoomTwoGivesA32PixelCaptionAndOneViewPerPage) {
    LayoutFixture f(2.0f);
    CFolder* device = f.AddDevice(1, 240, 320);
    auto* page = dynamic_cast<CFolderPage*>(device->GetFolder(0));
    f.view->OpenPage(page, true);
    // Opening a page that is already open must not add a second view of it; the count below stays
    // at 1.
    f.view->OpenPage(page, true);
    ASSERT_EQ(f.view->GetNrOfFolders(), 1);
    CViewPage* v = f.PageView(page);
    EXPECT_EQ(v->GetCaptionHeight(), 32);
    EXPECT_EQ(Body(v).Width(), 480);
    EXPECT_EQ(f.view->GetCurrentPageView(), v);
    // The current page view and the page controller are two separate references to the same view.
    // Both have to follow an open, and both have to be cleared on a close.
    EXPECT_EQ(f.Selection().GetCtrlPage().GetViewPage(), v);
    EXPECT_EQ(v->GetCanvas(), f.view.get());
}

// The page is opened at (20, 50); items in model coordinates.
struct HitFixture : LayoutFixture {
    CFolderPage* page = nullptr;
    CWidgetButton* free = nullptr;
    CWidgetButton* a = nullptr;
    CWidgetButton* b = nullptr;
    CWidgetFrame* frame = nullptr;
    // The page is filled and grouped before it is opened, so the view finds the finished model and
    // needs no hint. The device is created with no pages of its own, which makes this page its
    // only one.
    HitFixture() {
        page = AddPage(AddDevice(0, 0, 0), 240, 320);
        // Covers (100, 100) to (140, 140) in the page, so (120, 150) to (160, 190) in the layout
        // at zoom 1. Clicks at (130, 160) rely on this.
        free = AddItem(page, 100, 100, 40, 40);
        a = AddItem(page, 0, 0, 30, 30);
        b = AddItem(page, 60, 0, 30, 30);
        // The members end at x 30 and start again at x 60. The gap between them lies inside the
        // frame but on no item, which the hit test uses.
        frame = Group(page, {a, b});
        view->OpenPage(page, true);
    }
};

TEST_F(LayoutView, HitTestTable) {
    struct Case {
        const char* what;
        int x, y;
        int kind;
    };
    // The body starts at (20, 50), so x 60 is page x 40, in the gap between the two members, and
    // counts as the page. The caption takes the 16 pixels above the body, y 34 to 50, with the
    // close box at its right end near x 260.
    const std::vector<Case> cases = {
        {"a group member", 25, 55, SEL_GROUP},
        {"inside the frame, on no member", 60, 55, SEL_PAGE},
        {"a free button", 130, 160, SEL_BUTTON},
        {"the caption", 100, 40, SEL_CAPTION},
        {"the close box", 255, 40, SEL_CLOSE_BOX},
        {"empty space", 400, 600, SEL_NONE},
    };
    for (const Case& c : cases) {
        HitFixture f;
        // Each row starts from a selected page, so a click on empty space has to replace that kind
        // with SEL_NONE and not merely leave things alone.
        f.Selection().SetSelection(SEL_PAGE, f.doc.get());
        EXPECT_EQ(f.view->SetSelection(c.x, c.y), c.kind) << c.what;
    }
    HitFixture f;
    f.view->SetSelection(25, 55);
    EXPECT_EQ(f.Selection().GetWidgetFrame(), f.frame);
    // The frame spans its members: from a's corner (0, 0) to b's far corner at 60 + 30 = 90 and
    // 30.
    EXPECT_EQ(f.frame->GetFrameCoord(), (CRect{0, 0, 90, 30}));
    f.view->SetSelection(130, 160);
    EXPECT_EQ(f.Selection().GetWidgetButton(), f.free);
    EXPECT_EQ(f.Selection().GetFolderPage(), f.page);
    // (0, 0) re-reads the kind.
    EXPECT_EQ(f.view->SetSelection(0, 0), SEL_BUTTON);
}

TEST_F(LayoutView, SystemPageClickPutsItsDocumentRootIntoTheHomeController) {
    LayoutFixture f;
    CFolder* root = f.doc->GetFolder(0);
    // The two template pages go in first so that the system page lands at index 2 of the root
    // folder, which the assertion below confirms before anything depends on it.
    f.AddPage(root, 240, 320, FOLDER_DEVICE_OVERVIEW_TEMPLATE);
    f.AddPage(root, 240, 320, FOLDER_PAGE_OVERVIEW_TEMPLATE);
    CFolderPage* system = f.AddPage(root, 240, 320, FOLDER_SYSTEM_PAGE);
    ASSERT_EQ(root->GetFolder(2), system);
    f.view->OpenPage(system, true);
    const CRect r = Body(f.PageView(system));
    EXPECT_EQ(f.view->SetSelection(r.left + 1, r.top + 1), SEL_SYSTEM_PAGE);
    // The controller receives the document's first folder, which holds the system page, and not
    // the page that was clicked.
    EXPECT_EQ(static_cast<CFolder*>(f.Selection().GetFolderHome()), f.doc->GetFolder(0));
}

TEST_F(LayoutView, TabWalksTheTabOrderAndStopsWhenNothingHasATabStop) {
    HitFixture f;
    f.view->SetSelection(130, 160); // the free button
    f.view->RebuildTabOrder();
    CViewPage* v = f.PageView(f.page);
    ASSERT_EQ(v->GetNrOfTabOrderWidgets(), 2); // the group counts once
    // The group lies at y 0 and the free button at y 100, so the button is the last entry. The
    // step forward therefore wraps round to the group, and the next one comes back to the button.
    f.view->OnEditSelectNext();
    EXPECT_EQ(f.Selection().GetSelection(), SEL_GROUP);
    EXPECT_TRUE(f.a->IsSelected());
    EXPECT_TRUE(f.b->IsSelected());
    f.view->OnEditSelectNext();
    EXPECT_EQ(f.Selection().GetSelection(), SEL_BUTTON);
    EXPECT_EQ(f.Selection().GetWidgetButton(), f.free);
    // A button reached by Tab is marked as a multi-selection of one, not left as a free item.
    EXPECT_EQ(f.free->IsGrouped(), GROUP_MULTI_SELECTION);

    // A button that is not in the list (a stale list): the walk ends at
    // the list's first item instead of looping.
    v->ClearTabOrder();
    v->AddToTabOrder(f.a);
    f.view->SetSelection(130, 160);
    f.view->OnEditSelectNext();
    EXPECT_EQ(f.Selection().GetSelection(), SEL_GROUP);

    // A page selected: Tab does nothing.
    f.view->SetSelection(200, 300);
    // The point (200, 300) is (180, 250) in the page, past the free button that ends at (140,
    // 140), so it hits the bare page. Other tests use the same point to select the page.
    ASSERT_EQ(f.Selection().GetSelection(), SEL_PAGE);
    f.view->OnEditSelectNext();
    EXPECT_EQ(f.Selection().GetSelection(), SEL_PAGE);
}

TEST_F(LayoutView, TabOnTheOnlyButtonSelectsItAgain) {
    LayoutFixture f;
    CFolderPage* page = f.AddPage(f.AddDevice(0, 0, 0), 240, 320);
    CWidgetButton* only = f.AddItem(page, 10, 10, 40, 40);
    f.view->OpenPage(page, true);
    f.view->SetSelection(35, 65);
    f.view->RebuildTabOrder();
    ASSERT_EQ(f.Selection().GetWidgetButton(), only);
    // With a single entry the step back wraps onto the same button, which must end up selected and
    // not toggled off.
    f.view->OnEditSelectPrev();
    EXPECT_EQ(f.Selection().GetSelection(), SEL_BUTTON);
    EXPECT_EQ(f.Selection().GetWidgetButton(), only);
    EXPECT_TRUE(only->IsSelected());
    EXPECT_EQ(f.canvas.focus, 1);
}

TEST_F(LayoutView, ZoomCommandsRecordOnlyRealChangesAndUndoRestoresThem) {
    HitFixture f;
    f.view->SetSelection(200, 300); // a page is selected
    CUndoRedo& history = f.doc->GetUndoRedo();
    f.view->DoCommand(ID_VIEW_ZOOM100); // already at 1
    EXPECT_EQ(history.GetNrOfElements(false), 0);

    struct Step {
        int command;
        float after;
    };
    // Zooming in and out moves along the levels 0.5, 1, 2, 3 and 4 and does not double or halve:
    // from 4 one step out gives 3. The fixed commands jump straight to their level.
    const std::vector<Step> steps = {{ID_ZOOM_OUT, 0.5f}, {ID_ZOOM_IN, 1.0f},
                                     {ID_ZOOM_IN, 2.0f},  {ID_VIEW_ZOOM400, 4.0f},
                                     {ID_ZOOM_OUT, 3.0f}, {ID_VIEW_ZOOM50, 0.5f}};
    int pushed = 0;
    for (const Step& s : steps) {
        EXPECT_TRUE(f.view->DoCommand(s.command)) << s.command;
        EXPECT_FLOAT_EQ(f.doc->GetZoomFactor(), s.after) << s.command;
        // Each accepted command adds exactly one undo element, so six steps leave six.
        EXPECT_EQ(history.GetNrOfElements(false), ++pushed);
    }
    EXPECT_FALSE(f.view->DoCommand(ID_ZOOM_OUT)); // disabled at 0.5
    EXPECT_EQ(history.GetNrOfElements(false), pushed);
    // Zoom changes can be undone but are not edits of the document, so they must not mark it as
    // modified.
    EXPECT_FALSE(f.doc->GetModified());

    const CRect atHalf = Body(f.PageView(f.page));
    EXPECT_EQ(atHalf.Width(), 120);
    // Takes back only the last step, the jump from 3 to 0.5, so the zoom returns to 3.
    f.doc->OnEditUndo();
    EXPECT_FLOAT_EQ(f.doc->GetZoomFactor(), 3.0f);
    // All sizes follow the restored factor of 3: the page is 240 * 3 = 720 wide, the caption 16 *
    // 3 = 48 high, and the button's zoomed x is 100 * 3 = 300.
    EXPECT_EQ(Body(f.PageView(f.page)).Width(), 720);
    EXPECT_EQ(f.PageView(f.page)->GetCaptionHeight(), 48);
    EXPECT_EQ(f.free->GetPosition(true).x, 300);
    f.doc->OnEditRedo();
    EXPECT_FLOAT_EQ(f.doc->GetZoomFactor(), 0.5f);
    EXPECT_EQ(Body(f.PageView(f.page)), atHalf);
}

// A single open page stays in the first row whatever zoom it came from, and
// the layout is as wide as the page needs, not wider.
TEST_F(LayoutView, AZoomedPageStaysInTheFirstRowAndTheLayoutFitsIt) {
    struct Case {
        float from, to;
        CRect body;
    };
    // Each expected body depends on the target zoom alone. At zoom 4 the top is 34 + 64 = 98, the
    // right edge 20 + 960 = 980 and the bottom 98 + 1280 = 1378, whichever zoom the page came
    // from.
    const std::vector<Case> cases = {
        {0.5f, 4.0f, {20, 98, 980, 1378}}, {0.5f, 2.0f, {20, 66, 500, 706}},
        {1.0f, 3.0f, {20, 82, 740, 1042}}, {3.0f, 1.0f, {20, 50, 260, 370}},
        {2.0f, 4.0f, {20, 98, 980, 1378}}, {4.0f, 0.5f, {20, 42, 140, 202}},
    };
    // Looking up by float works because the keys and the table's values are the same literals. A
    // zoom without an entry makes at() throw.
    const std::map<float, int> command = {{0.5f, ID_VIEW_ZOOM50},
                                          {1.0f, ID_VIEW_ZOOM100},
                                          {2.0f, ID_VIEW_ZOOM200},
                                          {3.0f, ID_VIEW_ZOOM300},
                                          {4.0f, ID_VIEW_ZOOM400}};
    for (const Case& c : cases) {
        HitFixture f;
        // The zoom commands are disabled while nothing is selected, so a page has to be selected
        // before any of them is sent.
        f.view->SetSelection(200, 300);
        // The fixture already stands at zoom 1, so a row starting there needs no command to reach
        // its first zoom.
        if (c.from != 1.0f) {
            ASSERT_TRUE(f.view->DoCommand(command.at(c.from)));
        }
        ASSERT_TRUE(f.view->DoCommand(command.at(c.to)));
        EXPECT_EQ(Body(f.PageView(f.page)), c.body) << c.from << " to " << c.to;
        f.view->RefreshLayout(); // a later resize lays out alike
        EXPECT_EQ(Body(f.PageView(f.page)), c.body) << c.from << " to " << c.to;
        // The layout never gets narrower than the 600 pixel window. Going to zoom 4 gives 980 + 20
        // = 1000, going to zoom 0.5 gives 600 and not 160.
        EXPECT_EQ(f.view->GetScreenSize().x, std::max(600, c.body.right + 20))
            << c.from << " to " << c.to;
    }
}

TEST_F(LayoutView, ZoomEnableAndCheckMarksFollowUpdateUiEvents) {
    HitFixture f;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "layout");
    // The frame owns this canvas, while the view belongs to the fixture. Events sent to the canvas
    // reach the view through it.
    auto* canvas = new CLayoutCanvas(frame, f.view.get());
    // Sends the canvas the same event wxWidgets uses to refresh a menu item and returns whether
    // the command is enabled and whether it is checked. The check mark counts only if a handler
    // set one at all.
    auto ask = [&](int command) {
        wxUpdateUIEvent event(izav::WxIdOfCommand(command));
        event.SetEventObject(canvas);
        canvas->ProcessWindowEvent(event);
        return std::pair{event.GetEnabled(), event.GetSetChecked() && event.GetChecked()};
    };
    const std::vector<int> zooms = {ID_VIEW_ZOOM50,  ID_VIEW_ZOOM100, ID_VIEW_ZOOM200,
                                    ID_VIEW_ZOOM300, ID_VIEW_ZOOM400, ID_ZOOM_IN,
                                    ID_ZOOM_OUT};
    f.Selection().UnSelectAll();
    for (int c : zooms)
        EXPECT_FALSE(ask(c).first) << "nothing selected " << c;
    EXPECT_FALSE(ask(ID_EDIT_SELECT_NEXT).first);

    struct Case {
        float zoom;
        int checked;
        bool in, out;
    };
    for (const Case& c : std::vector<Case>{{0.5f, ID_VIEW_ZOOM50, true, false},
                                           {1.0f, ID_VIEW_ZOOM100, true, true},
                                           {4.0f, ID_VIEW_ZOOM400, false, true}}) {
        // Sets the zoom directly and not by a command, so nothing enters the undo history. The
        // count of zero at the end of the test depends on that.
        f.doc->SetZoomFactor(c.zoom);
        f.view->SetSelection(200, 300);
        // The loop steps through the command ids by number, so it needs the fixed zoom commands to
        // be numbered without a gap. Exactly one of them may carry the check mark at each level.
        for (int z = ID_VIEW_ZOOM50; z <= ID_VIEW_ZOOM400; ++z) {
            EXPECT_TRUE(ask(z).first);
            EXPECT_EQ(ask(z).second, z == c.checked) << c.zoom << " " << z;
        }
        // Zooming in is refused at the top level 4 and zooming out at the bottom level 0.5;
        // between them both are enabled.
        EXPECT_EQ(ask(ID_ZOOM_IN).first, c.in) << c.zoom;
        EXPECT_EQ(ask(ID_ZOOM_OUT).first, c.out) << c.zoom;
        EXPECT_TRUE(ask(ID_EDIT_SELECT_NEXT).first);
    }
    // Tab reaches the view as its command: from the group to the button.
    f.doc->SetZoomFactor(1.0f);
    f.view->SetSelection(25, 55);
    f.view->RebuildTabOrder();
    wxKeyEvent tab(wxEVT_KEY_DOWN);
    tab.m_keyCode = WXK_TAB;
    tab.SetEventObject(canvas);
    canvas->ProcessWindowEvent(tab);
    EXPECT_EQ(f.Selection().GetSelection(), SEL_BUTTON);
    EXPECT_EQ(f.Selection().GetWidgetButton(), f.free);
    // With Shift held the same key event walks to the previous entry, so the selection returns
    // from the button to the group.
    tab.m_shiftDown = true;
    canvas->ProcessWindowEvent(tab);
    EXPECT_EQ(f.Selection().GetSelection(), SEL_GROUP);

    // A disabled command sent as a menu event does not run.
    f.doc->SetZoomFactor(4.0f);
    // Zooming in is disabled at 4. The event is sent directly, as an accelerator might, so the
    // enable rule has to be applied when the command runs and not only when the menu is shown.
    wxCommandEvent in(wxEVT_MENU, izav::WxIdOfCommand(ID_ZOOM_IN));
    canvas->ProcessWindowEvent(in);
    EXPECT_FLOAT_EQ(f.doc->GetZoomFactor(), 4.0f);
    EXPECT_EQ(f.doc->GetUndoRedo().GetNrOfElements(false), 0);
    // Destroy only schedules a top-level window for deletion, which happens when the event loop is
    // idle. Pumping here removes the canvas while the fixture's view still exists; otherwise the
    // canvas would outlive the view it points to.
    frame->Destroy();
    izav::test::PumpUntilIdle();
}

struct HintFixture : LayoutFixture {
    CFolder* device = nullptr;
    CFolder* other = nullptr;
    CFolderPage* p0 = nullptr;
    CFolderPage* p1 = nullptr;
    CFolderPage* q0 = nullptr;
    CWidgetButton* button = nullptr;
    // Three pages need 20 + 3 * 240 + 2 * 20 = 780 pixels, so a width of 1200 keeps them all in
    // one row. They are opened in the order p0, p1, q0.
    HintFixture() : LayoutFixture(1.0f, 1200) {
        device = AddDevice(2, 240, 320);
        other = AddDevice(1, 240, 320);
        p0 = dynamic_cast<CFolderPage*>(device->GetFolder(0));
        p1 = dynamic_cast<CFolderPage*>(device->GetFolder(1));
        q0 = dynamic_cast<CFolderPage*>(other->GetFolder(0));
        button = AddItem(p0, 10, 10, 40, 40);
        for (CFolderPage* p : {p0, p1, q0})
            view->OpenPage(p, true);
    }
    // Drops the repaint requests and page flags left by opening or by earlier steps, so that what
    // a test reads afterwards comes from its own step.
    void Reset() {
        canvas.log.clear();
        for (int i = 0; i < view->GetNrOfFolders(); ++i)
            view->GetPageView(i)->SetRepaint(false);
    }
    // Passes the hint through the document, so the view gets it on the same route as after an
    // edit. Folder and widget stay null for hints that name neither.
    void Send(int code, CFolder* folder = nullptr, CWidget* widget = nullptr) {
        doc->UpdateAllViews(nullptr, CUpdateHint{code, folder, widget});
    }
};

TEST_F(LayoutView, ItemsThatComeOrGoRenderOnlyTheirPlacesAndKeepTheOtherViews) {
    HintFixture f;
    CWidgetButton* second = f.AddItem(f.p0, 100, 10, 40, 40);
    // Adding an item changes only the model. The page view gets its item views when this hint
    // arrives, and the count below relies on it.
    f.Send(HINT_BUTTON_INSERTED, f.p0);
    CViewPage* v = f.PageView(f.p0);
    ASSERT_EQ(v->GetNrOfWidgets(), 2);
    CViewWidget* kept = f.view->FindViewWidget(f.button);
    // Copied now because the item's view is gone once the item is removed, while its old place is
    // still needed to check the repaint.
    const CRect secondPlace = v->GetWidget(1)->GetScrnCoordinates();
    // The page's picture as a paint leaves it.
    wxBitmap picture(1200, 900, 24);
    auto paint = [&] {
        wxMemoryDC dc(picture);
        v->Draw(dc);
    };

    // A third item comes: the others keep their views, its place alone is rendered.
    paint();
    f.Reset();
    CWidgetButton* third = f.AddItem(f.p0, 10, 100, 40, 40);
    f.Send(HINT_BUTTON_INSERTED, f.p0);
    ASSERT_EQ(v->GetNrOfWidgets(), 3);
    EXPECT_EQ(f.view->FindViewWidget(f.button), kept);
    EXPECT_EQ(v->GetWidget(2)->GetModelWidget(), third);
    // Taken together, these three checks say that something was invalidated, but neither the whole
    // picture nor the whole body.
    EXPECT_FALSE(v->NeedsRepaint());
    EXPECT_FALSE(f.canvas.Invalidated(Body(v)));
    EXPECT_FALSE(f.canvas.log.empty());

    // The second goes: its view with it, its place rendered again.
    paint();
    f.Reset();
    // The page hands over ownership, and keeping the item here leaves the pointer in second valid
    // for the lookup after its view has gone.
    std::unique_ptr<CWidget> gone = f.p0->DetachWidget(f.p0->GetWidgetIndex(second));
    f.Send(HINT_BUTTON_REMOVED, f.p0);
    ASSERT_EQ(v->GetNrOfWidgets(), 2);
    EXPECT_EQ(f.view->FindViewWidget(second), nullptr);
    EXPECT_EQ(f.view->FindViewWidget(f.button), kept);
    EXPECT_FALSE(v->NeedsRepaint());
    // The place is widened by one pixel on each side for the outline around the item, so no trace
    // of the outline stays behind.
    EXPECT_TRUE(f.canvas.Invalidated(
        f.view->RecalculateRect(CRect{secondPlace.left - 1, secondPlace.top - 1,
                                      secondPlace.right + 1, secondPlace.bottom + 1})));

    // The items that stay drawn in another order: the whole picture.
    paint();
    f.Reset();
    // Taking the button out and adding it again moves it from the first to the last place, so the
    // order changes from button, third to third, button while the set of items stays the same.
    std::unique_ptr<CWidget> first = f.p0->DetachWidget(f.p0->GetWidgetIndex(f.button));
    f.p0->AddWidget(std::move(first));
    f.Send(HINT_ZORDER, f.p0);
    EXPECT_EQ(v->GetWidget(1)->GetModelWidget(), f.button);
    EXPECT_TRUE(v->NeedsRepaint());
}

TEST_F(LayoutView, TheTabOrderFollowsEveryEditOfAnyOpenPage) {
    HintFixture f;
    // The order goes by y first: this item at y 5 comes before the one at y 60, until it is moved
    // to y 100 below.
    CWidgetButton* above = f.AddItem(f.p1, 50, 5, 20, 20);
    CWidgetButton* below = f.AddItem(f.p1, 10, 60, 20, 20);
    f.Send(HINT_BUTTON_INSERTED, f.p1);
    CViewPage* v = f.PageView(f.p1);
    ASSERT_EQ(v->GetNrOfTabOrderWidgets(), 2);
    EXPECT_EQ(v->GetTabOrderWidget(0), above);
    // Moved on a page that is not the current one: the order is the new one.
    above->SetPosition(10, 100, false);
    // The hint names only the item, so the view has to find the page that holds it and rebuild
    // that page's order, even though q0 was opened last.
    f.Send(HINT_BUTTON_POSITION, nullptr, above);
    ASSERT_EQ(v->GetNrOfTabOrderWidgets(), 2);
    EXPECT_EQ(v->GetTabOrderWidget(0), below);
    EXPECT_EQ(v->GetTabOrderWidget(1), above);
}

TEST_F(LayoutView, HintTable) {
    struct Case {
        const char* what;
        int code;
        int object; // 0 none, 1 page p0, 2 the button, 3 device
        bool p0Repainted;
        bool p0Invalidated;
        int openAfter;
    };
    // Three pages are open at the start. Removing a page leaves two, and removing the first device
    // takes both of its pages and leaves one.
    const std::vector<Case> cases = {
        // Items came or went: only their places are rendered again (here
        // none did, so nothing is).
        {"item views brought in line", HINT_BUTTON_REMOVED, 1, false, false, 3},
        {"301 with a button only re-lays out", HINT_BUTTON_REMOVED, 2, false, false, 3},
        // A position hint repaints only what moved: here nothing did.
        {"button position", HINT_BUTTON_POSITION, 2, false, false, 3},
        {"page changed", HINT_PAGE_CHANGED, 1, true, true, 3},
        {"z-order in the same order", HINT_ZORDER, 1, false, false, 3},
        {"page removed", HINT_PAGE_REMOVED, 1, false, false, 2},
        {"device removed", HINT_DEVICE_REMOVED, 3, false, false, 1},
        // The device's name stands in its pages' captions: they are drawn
        // anew, caption and body (not the body alone).
        {"device changed", HINT_DEVICE_CHANGED, 3, true, false, 3},
        {"general", HINT_NONE, 0, false, false, 3},
    };
    for (const Case& c : cases) {
        HintFixture f;
        f.Reset();
        // Read before the hint is sent, because the page view may no longer exist afterwards.
        const CRect body = Body(f.PageView(f.p0));
        CFolder* folder = c.object == 1 ? f.p0 : c.object == 3 ? f.device : nullptr;
        CWidget* widget = c.object == 2 ? f.button : nullptr;
        f.Send(c.code, folder, widget);
        EXPECT_EQ(f.view->GetNrOfFolders(), c.openAfter) << c.what;
        // In the two removal rows p0 has no view any more, so there the count of open pages is the
        // check and the flags are skipped.
        if (CViewPage* v = f.PageView(f.p0)) {
            EXPECT_EQ(v->NeedsRepaint(), c.p0Repainted) << c.what;
            EXPECT_EQ(f.canvas.Invalidated(body), c.p0Invalidated) << c.what;
        }
        // Only closing a page may ask for an erase, since it uncovers background. For the other
        // hints an erase would just make the window flicker.
        if (c.code != HINT_PAGE_REMOVED && c.code != HINT_DEVICE_REMOVED) {
            EXPECT_FALSE(f.canvas.AnyErase()) << c.what;
        }
        // The page of the other device must survive the removal of the first one.
        if (c.code == HINT_DEVICE_REMOVED) {
            EXPECT_NE(f.PageView(f.q0), nullptr);
        }
    }
}

// Every code the documents send has its row in the layout view's table of
// what a hint reaches: a new code without one would find no page and repaint
// nothing of what it changed.
TEST(LayoutHints, EveryCodeHasItsRowAndEachRowItsCode) {
    std::set<int> codes;
    for (const int code : kAllUpdateHints) {
        const izav::views::HintRule* rule = izav::views::FindHintRule(code);
        ASSERT_NE(rule, nullptr) << "hint " << code << " has no row in the layout view's table";
        EXPECT_EQ(rule->code, code);
        // The insert reports false for a code already in the set, which catches a code listed
        // twice.
        EXPECT_TRUE(codes.insert(code).second) << "hint " << code << " listed twice";
    }
    EXPECT_EQ(izav::views::FindHintRule(12345), nullptr);
}

TEST_F(LayoutView, PositionHintsRepositionTheItemsOfTheirPage) {
    HintFixture f;
    const CRect body = Body(f.PageView(f.p0));
    // A point 15 pixels into the body lies on the button, which covers 10 to 50. The button has to
    // be selected because the first hint names neither page nor item, so only the selection tells
    // what moved.
    f.view->SetSelection(body.left + 15, body.top + 15);
    ASSERT_EQ(f.Selection().GetSelection(), SEL_BUTTON);
    CViewWidget* item = f.view->FindViewWidget(f.button);
    struct Case {
        int code;
        CFolder* folder;
        int x;
    };
    wxBitmap shot(f.canvas.client.x, f.canvas.client.y, 24);
    for (const Case& c : std::vector<Case>{{HINT_SELECTION_POSITION, nullptr, 30},
                                           {HINT_SELECTION_MOVED, f.p0, 50}}) {
        {
            // Drawing first brings the page's picture up to date. Without it a pending full
            // repaint would hide whether the move asks only for the two places.
            wxMemoryDC dc(shot);
            f.view->Draw(dc);
        }
        const CRect was = item->GetScrnCoordinates();
        f.button->SetPosition(c.x, 10, false);
        // The zoomed coordinate is brought up to date before the hint goes out, so that the view
        // places its item from the new position.
        f.button->RecalculateZoomedCoord();
        f.canvas.log.clear();
        f.Send(c.code, c.folder);
        const CRect now = item->GetScrnCoordinates();
        EXPECT_EQ(now.left, body.left + c.x) << c.code;
        // Only the old and the new place (with the outline) are repainted.
        EXPECT_FALSE(f.PageView(f.p0)->NeedsRepaint()) << c.code;
        // The two flags differ here: part of the picture has to be rendered again, yet the page is
        // not marked for a full repaint.
        EXPECT_TRUE(f.PageView(f.p0)->NeedsRender()) << c.code;
        EXPECT_FALSE(f.canvas.Invalidated(body)) << c.code;
        // Both places matter: the old one to remove the item's image and the new one to show it.
        for (const CRect& r : {was, now})
            EXPECT_TRUE(f.canvas.Invalidated(
                f.view->RecalculateRect(CRect{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1})))
                << c.code;
        EXPECT_FALSE(f.canvas.AnyErase()) << c.code;
    }
}

TEST_F(LayoutView, ActivationRepaintsTheWholeWindowWithErase) {
    HintFixture f;
    f.Reset();
    // Losing the activation must request nothing; only gaining it repaints, with a single request
    // for the whole window.
    f.view->OnActivateView(false, f.view.get(), nullptr);
    EXPECT_TRUE(f.canvas.log.empty());
    f.view->OnActivateView(true, f.view.get(), nullptr);
    ASSERT_EQ(f.canvas.log.size(), 1u);
    EXPECT_TRUE(f.canvas.log[0].whole);
    EXPECT_TRUE(f.canvas.log[0].erase);
}

TEST_F(LayoutView, GridAndBorderRepaintEveryPageWithoutErase) {
    for (int code : {HINT_BORDER, HINT_GRID}) {
        HintFixture f;
        f.Reset();
        // The hint names no page, so it has to reach all the open ones.
        f.Send(code);
        for (int i = 0; i < f.view->GetNrOfFolders(); ++i)
            EXPECT_TRUE(f.view->GetPageView(i)->NeedsRepaint()) << code;
        EXPECT_FALSE(f.canvas.AnyErase());
        ASSERT_FALSE(f.canvas.log.empty());
    }
}

TEST_F(LayoutView, SelectionHintsRepaintTheSelectedPage) {
    HintFixture f;
    const CRect body = Body(f.PageView(f.p1));
    // Five pixels into p1 there is no item, so the page itself becomes the selection. The hints
    // below name nothing and have to find p1 through it.
    f.view->SetSelection(body.left + 5, body.top + 5);
    ASSERT_EQ(f.Selection().GetSelection(), SEL_PAGE);
    for (int code : {HINT_SELECTION_BITMAP, HINT_SELECTION_LABEL, HINT_SELECTION_COLOR,
                     HINT_DEVICE_SHOWHIDE}) {
        f.Reset();
        f.Send(code);
        EXPECT_TRUE(f.PageView(f.p1)->NeedsRepaint()) << code;
        EXPECT_FALSE(f.PageView(f.p0)->NeedsRepaint()) << code;
        EXPECT_TRUE(f.canvas.Invalidated(body)) << code;
    }
    // A page selected in the tree: the page controller names it.
    f.Selection().GetCtrlPage().SetFolderPage(f.q0);
    f.Selection().SetSelection(SEL_TREE_PAGE, f.doc.get());
    f.Reset();
    f.Send(HINT_SELECTION_LABEL);
    EXPECT_TRUE(f.PageView(f.q0)->NeedsRepaint());
}

TEST_F(LayoutView, ClosingPagesClearsEveryReferenceIntoThem) {
    HintFixture f;
    // A button of p0 selected, then its caption (a kind that removing the
    // selection leaves alone), then the page goes by the undo of its insert.
    const CRect body = Body(f.PageView(f.p0));
    // This click fills the button controller with a view item of p0. That reference outlives the
    // next click, which only changes the selection to the caption.
    f.view->SetSelection(body.left + 15, body.top + 15);
    ASSERT_EQ(f.Selection().GetSelection(), SEL_BUTTON);
    ASSERT_NE(f.Selection().GetCtrlButton().GetViewButton(), nullptr);
    // Five pixels above the body lies in the 16 pixel caption, and 100 pixels from its left edge
    // is well clear of the close box at the right.
    f.view->SetSelection(body.left + 100, body.top - 5);
    ASSERT_EQ(f.Selection().GetSelection(), SEL_CAPTION);
    f.view->OpenPage(f.p0, true); // the current page view is p0's
    ASSERT_EQ(f.view->GetCurrentPageView(), f.PageView(f.p0));
    f.Send(HINT_PAGE_REMOVED, f.p0);
    EXPECT_EQ(f.PageView(f.p0), nullptr);
    EXPECT_EQ(f.view->GetCurrentPageView(), nullptr);
    EXPECT_EQ(f.Selection().GetCtrlPage().GetViewPage(), nullptr);
    // This reference dates from the click on the button, before the caption was selected. If
    // closing the page left it in place, it would point to an item view destroyed with its page.
    EXPECT_EQ(f.Selection().GetCtrlButton().GetViewButton(), nullptr);
    // Further hints and a new open do not touch the closed page view.
    f.Send(HINT_SELECTION_LABEL);
    f.view->SetActivePageView(true);
    f.view->OpenPage(f.p1, true);
    EXPECT_EQ(f.view->GetCurrentPageView(), f.PageView(f.p1));
    f.view->CloseAllPages();
    EXPECT_EQ(f.view->GetNrOfFolders(), 0);
    EXPECT_EQ(f.view->GetCurrentPageView(), nullptr);
}

TEST_F(LayoutView, DrawingFramesEveryPageOnThreeSides) {
    HintFixture f;
    const CRect r = Body(f.PageView(f.p0));
    wxBitmap target(r.right + 40, r.bottom + 40, 24);
    {
        wxMemoryDC dc(target);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        f.view->OnDraw(&dc);
    }
    const wxImage image = target.ConvertToImage();
    auto px = [&](int x, int y) { return izav::test::ViewsFixture::Pixel(image, x, y); };
    const int midY = (r.top + r.bottom) / 2;
    const int midX = (r.left + r.right) / 2;
    // The frame lies just outside the body. The right and bottom edges are exclusive, so r.right
    // and r.bottom are already the first column and row beyond it, and the frame is one pixel
    // thick.
    EXPECT_EQ(px(r.left - 1, midY), 0x000000u);
    EXPECT_EQ(px(r.right, midY), 0x000000u);
    EXPECT_EQ(px(midX, r.bottom), 0x000000u);
    EXPECT_EQ(px(r.right + 1, midY), 0xffffffu);
    EXPECT_EQ(px(midX, r.bottom + 1), 0xffffffu);
    EXPECT_EQ(px(midX, r.top), 0xffffffu) << "no top edge: the body's first row stays white";
}

TEST_F(LayoutView, FreePlaceSearch) {
    LayoutFixture f;
    CFolderPage* page = f.AddPage(f.AddDevice(0, 0, 0), 240, 320);
    f.view->OpenPage(page, true);
    EXPECT_EQ(f.view->FindFreePlace(page, 60, 36), (CPoint{0, 0}));
    f.AddItem(page, 0, 0, 60, 36);
    // The first item ends at x 60 and the search leaves one pixel between, giving 61. The new item
    // then ends at 121, within the 240 of the page.
    EXPECT_EQ(f.view->FindFreePlace(page, 60, 36), (CPoint{61, 0}));
    // After a paste the last insert is marked with -1: the search starts on row 0.
    page->SetLastInsertRect(CRect{0, 0, -1, -1});
    EXPECT_EQ(f.view->FindFreePlace(page, 60, 36), (CPoint{61, 0}));
    // A damaged item with a negative size cannot hold the search.
    f.AddItem(page, 70, 0, -500, 36);
    const CPoint after = f.view->FindFreePlace(page, 60, 36);
    // The exact place is left open here; what counts is that the search ends and still returns a
    // valid position.
    EXPECT_GE(after.x, 0);
    // A covered page has no place.
    f.AddItem(page, 0, 0, 240, 320);
    // The point (-1, -1) means that no place was found, and a missing page gives the same answer.
    EXPECT_EQ(f.view->FindFreePlace(page, 60, 36), (CPoint{-1, -1}));
    EXPECT_EQ(f.view->FindFreePlace(nullptr, 60, 36), (CPoint{-1, -1}));
}

TEST_F(LayoutView, TabOrderByPositionAndTemplateWriteBack) {
    LayoutFixture f;
    CFolderPage* templ = f.AddPage(f.doc->GetFolder(0), 240, 320, FOLDER_PAGE_OVERVIEW_TEMPLATE);
    CWidget* a = f.AddItem(templ, 10, 50, 5, 5);
    CWidget* b = f.AddItem(templ, 5, 50, 5, 5);
    CWidget* c = f.AddItem(templ, 0, 20, 5, 5);
    f.view->OpenPage(templ, true);
    f.view->RebuildTabOrder();
    CViewPage* v = f.PageView(templ);
    ASSERT_EQ(v->GetNrOfTabOrderWidgets(), 3);
    // Items are ordered by y and then by x: c at y 20, then b and a on the same row at x 5 and x
    // 10, although they were added as a, b, c.
    EXPECT_EQ(v->GetTabOrderWidget(0), c);
    EXPECT_EQ(v->GetTabOrderWidget(1), b);
    EXPECT_EQ(v->GetTabOrderWidget(2), a);
    // On a template page the rebuilt order is also written into the page, so the items themselves
    // change places in the model.
    EXPECT_EQ(templ->GetWidget(0), c);
    EXPECT_EQ(templ->GetWidget(1), b);
    EXPECT_EQ(templ->GetWidget(2), a);

    // A group stays one block in the written order.
    CWidget* d = f.AddItem(templ, 0, 0, 5, 5);
    f.Group(templ, {a, d});
    f.view->RebuildTabOrder();
    ASSERT_EQ(templ->GetNrOfWidgets(), 4);
    std::vector<CWidget*> order;
    for (int i = 0; i < 4; ++i)
        order.push_back(templ->GetWidget(i));
    // The member d at (0, 0) brings the whole group ahead of c at y 20, although a lies at y 50.
    // Inside the block a keeps its place before d, and the ungrouped c and b follow in their own
    // order.
    EXPECT_EQ(order, (std::vector<CWidget*>{a, d, c, b}));
}

TEST_F(LayoutView, TabOrderKeysShareOneSpaceAtAnyZoom) {
    // At zoom 2 a free item at real (20, 0) lies right of a group whose
    // first member is at real 15 only when both are compared zoomed (40 >
    // 30), whatever space the group's stored rectangle is in.
    LayoutFixture f(2.0f);
    CFolderPage* page = f.AddPage(f.AddDevice(0, 0, 0), 240, 320);
    CWidget* single = f.AddItem(page, 20, 0, 5, 5);
    CWidget* m1 = f.AddItem(page, 15, 0, 5, 5);
    CWidget* m2 = f.AddItem(page, 30, 0, 5, 5);
    CWidgetFrame* g = f.Group(page, {m1, m2});
    f.view->OpenPage(page, true);
    g->SetFrameCoord(0, 0, 1, 1);
    f.view->RebuildTabOrder();
    CViewPage* v = f.PageView(page);
    // Three items give two entries: the group counts once and is represented by its first member.
    ASSERT_EQ(v->GetNrOfTabOrderWidgets(), 2);
    EXPECT_EQ(v->GetTabOrderWidget(0), m1);
    EXPECT_EQ(v->GetTabOrderWidget(1), single);
}

TEST_F(LayoutView, PositionTestsAndWheel) {
    HitFixture f;
    CViewPage* v = f.PageView(f.page);
    CViewWidget* item = f.view->FindViewWidget(f.free);
    ASSERT_NE(item, nullptr);
    const CRect p = Body(v);
    // The right edge is exclusive: the last column of the page is accepted, and one pixel further
    // is refused.
    EXPECT_TRUE(f.view->IsPositionAllowed(v, item, p.right - 1, p.top));
    EXPECT_FALSE(f.view->IsPositionAllowed(v, item, p.right, p.top));
    EXPECT_FALSE(f.view->IsPositionAllowed(v, nullptr, p.left, p.top));
    EXPECT_TRUE(f.view->IsPositionAllowed(v, item, CDimension(10, 10)));
    EXPECT_FALSE(f.view->IsPositionAllowed(nullptr, item, CDimension(10, 10)));

    // The layout is 370 + 10 = 380 pixels high, so a window of 100 leaves room to scroll by 280.
    // Without the smaller window there would be nothing to scroll.
    f.canvas.client = CPoint{600, 100};
    f.view->OnSize(600, 100);
    // A negative turn scrolls down, here by 120 pixels in a single scroll. The large positive turn
    // that follows would go far above the top and has to stop at 0.
    f.view->OnMouseWheel(-120);
    EXPECT_EQ(f.canvas.scroll.y, 120);
    EXPECT_EQ(f.canvas.scrolls, 1);
    f.view->OnMouseWheel(120 * 100);
    EXPECT_EQ(f.canvas.scroll.y, 0);
}

TEST_F(LayoutView, TreeClickClearsItemMarksButKeepsTheSelection) {
    HitFixture f;
    f.view->SetSelection(130, 160);
    f.free->SetSelection(true);
    f.free->SetGrouped(GROUP_MULTI_SELECTION);
    f.a->SetSelection(true);
    f.canvas.log.clear();
    f.view->ClearWidgetFlagsFromTree();
    EXPECT_FALSE(f.free->IsSelected());
    // The mark of a multi-selection goes with the selection, whereas membership in a frame belongs
    // to the document and stays, as the check on a shows.
    EXPECT_EQ(f.free->IsGrouped(), GROUP_FREE);
    EXPECT_FALSE(f.a->IsSelected());
    EXPECT_EQ(f.a->IsGrouped(), GROUP_FRAME_MEMBER);
    EXPECT_EQ(f.Selection().GetSelection(), SEL_BUTTON);
}

} // namespace

namespace {

// The view in a plain frame, as a configuration window will host it.
TEST_F(LayoutView, HostedInAFramePaintsThroughItsCanvas) {
    HintFixture f;
    f.button->SetLabel("Hello");
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "layout", wxPoint(0, 0), wxSize(700, 600));
    auto* canvas = new CLayoutCanvas(frame, f.view.get());
    ASSERT_TRUE(izav::test::ShowOnScreen(frame));
    EXPECT_TRUE(canvas->HasFlag(wxWANTS_CHARS));
    EXPECT_EQ(canvas->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    int rateX = 0, rateY = 0;
    canvas->GetScrollPixelsPerUnit(&rateX, &rateY);
    EXPECT_EQ(rateX, 10);
    EXPECT_EQ(rateY, 10);
    // The real size reached the view: three pages do not fit in 700 pixels.
    EXPECT_EQ(Body(f.PageView(f.q0)).left, 20);
    EXPECT_EQ(f.view->GetScreenSize().y, Body(f.PageView(f.q0)).bottom + 10);
    EXPECT_GE(canvas->GetVirtualSize().y, f.view->GetScreenSize().y);

    // Marks every page by hand so that a cleared flag afterwards proves that the paint really
    // rendered it.
    for (int i = 0; i < f.view->GetNrOfFolders(); ++i)
        f.view->GetPageView(i)->SetRepaint(true);
    auto painted = [&] {
        for (int i = 0; i < f.view->GetNrOfFolders(); ++i)
            if (f.view->GetPageView(i)->NeedsRepaint())
                return false;
        return true;
    };
    canvas->Refresh();
    canvas->Update();
    // The paint may arrive only through the event loop, so the test waits until no page is marked
    // any more before it checks them one by one.
    izav::test::PumpUntil(painted);
    for (int i = 0; i < f.view->GetNrOfFolders(); ++i)
        EXPECT_FALSE(f.view->GetPageView(i)->NeedsRepaint()) << "painted page " << i;

    // What the paint draws, for a look.
    const wxSize size = canvas->GetClientSize();
    wxBitmap shot(size.x, size.y, 24);
    {
        wxMemoryDC dc(shot);
        canvas->PaintInto(dc, true);
    }
    const wxImage image = shot.ConvertToImage();
    const CRect r = Body(f.PageView(f.p0));
    EXPECT_EQ(izav::test::ViewsFixture::Pixel(image, r.right, r.top + 10), 0x000000u);
    // Without an erase the gaps between the pages are still cleared.
    {
        wxMemoryDC dc(shot);
        // Red appears nowhere in the expected result, so any area the paint leaves untouched
        // stands out. The first point checked, 10 pixels right of p0, lies in the 20 pixel gap
        // between two pages.
        dc.SetBackground(*wxRED_BRUSH);
        dc.Clear();
        canvas->PaintInto(dc, false);
    }
    const wxImage unerased = shot.ConvertToImage();
    EXPECT_EQ(izav::test::ViewsFixture::Pixel(unerased, r.right + 10, r.top + 50), 0xffffffu);
    EXPECT_EQ(izav::test::ViewsFixture::Pixel(unerased, r.right, r.top + 10), 0x000000u);
    // This point is inside the page and clear of the button, so the page's own picture must have
    // covered the red.
    EXPECT_EQ(izav::test::ViewsFixture::Pixel(unerased, r.left + 100, r.top + 100), 0xffffffu);
    // Pictures are written only when this environment variable names a folder; an ordinary run
    // leaves no files behind.
    if (const char* folder = std::getenv("IZAV_VIEWS_SNAPSHOT")) {
        image.SaveFile(wxString(folder) + "/layout_view.png", wxBITMAP_TYPE_PNG);
        izav::test::SaveScreenshot(std::filesystem::path(folder) / "layout_screen.png");
    }
    // The canvas goes with its frame once the loop is idle, and it has to detach itself from the
    // view, which lives on in the fixture.
    frame->Destroy();
    izav::test::PumpUntilIdle();
    EXPECT_EQ(f.view->GetCanvas(), nullptr);
}

TEST_F(LayoutView, AViewThatOutlivesItsDocumentTouchesNothingOfIt) {
    HintFixture f;
    // The document goes first while three pages are still open in the view, so from here on the
    // page views refer to model pages that no longer exist.
    f.doc.reset();
    EXPECT_EQ(f.view->GetDocBase(), nullptr);
    wxBitmap target(100, 100, 24);
    {
        wxMemoryDC dc(target);
        f.view->OnDraw(&dc);
    }
    f.view->RefreshLayout();
    EXPECT_FALSE(f.view->DoCommand(ID_ZOOM_IN));
    // This point lay on p0's button while the document existed; now it must hit nothing.
    EXPECT_EQ(f.view->SetSelection(30, 60), SEL_NONE);
    f.view->CloseAllPages();
    EXPECT_EQ(f.view->GetNrOfFolders(), 0);
}

TEST_F(LayoutView, RemovingTheSelectionKeepsStatusFieldsAndCaptions) {
    HintFixture f;
    CViewPage* v = f.PageView(f.p0);
    const CRect body = Body(v);
    f.view->SetSelection(body.left + 15, body.top + 15);
    f.view->RemoveSelection(v);
    EXPECT_EQ(f.Selection().GetSelection(), SEL_NONE) << "a button of the page";
    f.view->SetSelection(body.left + 100, body.top - 5);
    // A caption selection is not removed with the page's contents, so the kind stays as the click
    // left it.
    f.view->RemoveSelection(v);
    EXPECT_EQ(f.Selection().GetSelection(), SEL_CAPTION);
    f.view->SetSelection(body.left + 100, body.top + 100);
    // Only the page that holds the selection may clear it. The same call with p0's view does so
    // two lines further on.
    f.view->RemoveSelection(f.PageView(f.p1));
    EXPECT_EQ(f.Selection().GetSelection(), SEL_PAGE) << "another page";
    f.view->RemoveSelection(v);
    EXPECT_EQ(f.Selection().GetSelection(), SEL_NONE);
}

TEST_F(LayoutView, NothingIsPaintedWhileAJobOwnsTheModel) {
    HintFixture f;
    f.Reset();
    f.view->OnJobOwnsModel(true);
    // Rendering a page clears this flag, so finding it still set after the draw proves that the
    // model was not read.
    f.PageView(f.p0)->SetRepaint(true);
    wxBitmap target(300, 400, 24);
    {
        wxMemoryDC dc(target);
        f.view->OnDraw(&dc);
    }
    EXPECT_TRUE(f.PageView(f.p0)->NeedsRepaint()) << "not rendered from the lent model";
    // The flags are cleared again so that the ones found below can only come from handing the
    // model back.
    f.Reset();
    // The job may have changed anything in the model, so getting it back marks each page for
    // repaint and invalidates the whole window.
    f.view->OnJobOwnsModel(false);
    for (int i = 0; i < f.view->GetNrOfFolders(); ++i)
        EXPECT_TRUE(f.view->GetPageView(i)->NeedsRepaint());
    ASSERT_FALSE(f.canvas.log.empty());
    EXPECT_TRUE(f.canvas.log.front().whole);
}

TEST_F(LayoutView, SkipEraseSuppressesOneErase) {
    LayoutFixture f;
    f.view->InvalidateAll(true);
    f.view->SetSkipErase(true);
    // The skip suppresses the request made before it and is used up by that, so the next request
    // gets through.
    EXPECT_FALSE(f.view->TakeEraseRequest());
    f.view->InvalidateAll(true);
    EXPECT_TRUE(f.view->TakeEraseRequest());
    // Taking a request also clears it, so one invalidation leads to one erase at most.
    EXPECT_FALSE(f.view->TakeEraseRequest()) << "nothing asked since";
    f.view->InvalidateAll(false);
    EXPECT_FALSE(f.view->TakeEraseRequest());
}

} // namespace
