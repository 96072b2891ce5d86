// The page view's structure: its kinds, its items and frames built from the
// model page, positions, the painting order with groups, the grid points,
// the repaint requests, and the owning sets.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/model/widget_status_field.h"
#include "support/gui/gui_environment.h"
#include "support/views/views_fixture.h"

namespace {

using izav::test::RecordingCanvas;
using izav::test::SetSetting;
using izav::test::ViewsFixture;

// Compares the page view with the model page it is drawn from. Tests that need a model fill a
// ViewsFixture's page and let the view build its items and frame views from it, while a few put
// hand-made items into a bare CViewPage to control the painting or the grouping. The view owns its
// items, and frame views merely refer to them, so an item that goes has to leave its frame view as
// well. Model changes made after the view is open reach it through calls such as SyncWidgets or
// AddFinalWidget, and the tests then read places, groups and repaint requests back.
class PageView : public ::testing::Test {
protected:
    void SetUp() override { IZAV_REQUIRE_GUI(); }
};

TEST_F(PageView, KindsAndCaptionHeight) {
    CViewPage view;
    EXPECT_EQ(view.GetFolderType(), -1);
    EXPECT_EQ(view.GetCaptionHeight(), 16);
    EXPECT_TRUE(view.NeedsRepaint());
    // The range runs one past both ends of the accepted kinds and crosses the gap at 8. The last
    // two rounds set 11 and then refuse 12, so 11 is the kind still held after the loop.
    for (int kind = -1; kind <= 12; ++kind) {
        const bool accepted =
            kind == 5 || kind == 6 || kind == 7 || kind == 9 || kind == 10 || kind == 11;
        EXPECT_EQ(view.SetFolderType(kind), accepted) << kind;
    }
    EXPECT_EQ(view.GetFolderType(), 11) << "a refused kind keeps the last one";
    view.SetCaptionHeight(8);
    // A height below the lower limit is raised to 14 rather than refused, while 32 is taken as
    // given.
    EXPECT_EQ(view.GetCaptionHeight(), 14);
    view.SetCaptionHeight(32);
    EXPECT_EQ(view.GetCaptionHeight(), 32);
}

TEST_F(PageView, ItemsAndFramesFollowTheModelPage) {
    // At zoom 2 the model values double: the button at 10, 20 with size 40 by 30 covers 20 to 100
    // across and 40 to 100 down, measured from the page's corner.
    ViewsFixture f(2.0f);
    CWidgetButton* a = f.AddButton(10, 20, 40, 30);
    auto panel = std::make_unique<CWidgetPanel>();
    panel->SetWidgetType(WIDGET_PANEL);
    CWidgetPanel* p = panel.get();
    f.page->AddWidget(std::move(panel));
    p->SetDimension(50, 10, false);
    p->SetPosition(100, 5, false);
    auto field = std::make_unique<CWidgetStatusField>();
    field->SetWidgetType(WIDGET_STATUSFIELD);
    f.page->AddWidget(std::move(field));
    // The panel and the status field lie between the two buttons, so b has index 3 on the page but
    // index 1 in the frame. A mix-up of the two numberings shows in the checks below.
    CWidgetButton* b = f.AddButton(200, 20, 40, 30);
    // Membership is stored twice in the model, as this mark on the item and as an entry in the
    // frame's list. Both are set before the view is built.
    for (CWidgetButton* m : {a, b})
        m->SetGrouped(GROUP_FRAME_MEMBER);
    auto frame = std::make_unique<CWidgetFrame>();
    frame->AddWidget(a);
    frame->AddWidget(b);
    f.page->AddWidgetFrame(std::move(frame));
    // The view is opened once the model page is complete, because its items and frame views are
    // built from what the page holds at that time.
    f.OpenView();

    ASSERT_EQ(f.view->GetNrOfWidgets(), 4);
    EXPECT_EQ(f.view->GetWidget(0)->GetWidgetType(), VIEW_BUTTON);
    EXPECT_EQ(f.view->GetWidget(1)->GetWidgetType(), VIEW_PANEL);
    EXPECT_EQ(f.view->GetWidget(2)->GetWidgetType(), VIEW_STATUSFIELD);
    EXPECT_EQ(f.view->GetWidget(4), nullptr);
    // Placed from the zoomed values, relative to the page.
    const int L = ViewsFixture::kLeft, T = ViewsFixture::kTop;
    EXPECT_EQ(f.view->GetWidget(0)->GetScrnCoordinates(),
              (CRect{L + 20, T + 40, L + 100, T + 100}));
    EXPECT_EQ(f.view->GetWidget(1)->GetScrnCoordinates(),
              (CRect{L + 200, T + 10, L + 300, T + 30}));

    ASSERT_EQ(f.view->GetNrOfViewFrames(), 1);
    CViewFrame* frameView = f.view->GetViewFrameSet(0);
    EXPECT_EQ(f.view->GetViewFrameSet(1), nullptr);
    ASSERT_EQ(frameView->GetNrOfWidgets(), 2);
    EXPECT_EQ(frameView->GetWidget(0), f.view->GetWidget(0));
    EXPECT_EQ(frameView->GetWidget(1), f.view->GetWidget(3));
    // Despite its name, FindIndex returns the frame view that holds the item, or null for an item
    // outside the groups.
    EXPECT_EQ(f.view->FindIndex(f.view->GetWidget(3)), frameView);
    EXPECT_EQ(f.view->FindIndex(f.view->GetWidget(1)), nullptr);
    EXPECT_TRUE(CViewPage::IsFrameMember(f.view->GetWidget(0)));
    EXPECT_FALSE(CViewPage::IsFrameMember(f.view->GetWidget(1)));
    frameView->UpdateScrnCoordinates();
    // The frame's area encloses its members: a spans 20 to 100 and b spans 400 to 480, which gives
    // 20 to 480 across, including the empty space between them.
    EXPECT_EQ(frameView->GetScrnCoordinates(), (CRect{L + 20, T + 40, L + 480, T + 100}));

    // Ungrouping hands the frame view over; the items stay where they are,
    // and only the group's area with its outline is rendered again.
    f.view->SetRepaint(false);
    // The caller receives ownership here. Keeping the result in out leaves frameView a valid
    // pointer for the second ungroup call at the end of the test.
    std::unique_ptr<CViewFrame> out = f.view->UnGroupFrame(frameView);
    EXPECT_EQ(out.get(), frameView);
    EXPECT_FALSE(f.view->NeedsRepaint());
    // The dirty part is the group's area grown by one pixel on each side for the outline, so 20 to
    // 480 becomes 19 to 481. The flag for a full repaint stays down.
    EXPECT_EQ(f.view->DirtyParts(), (std::vector<CRect>{{L + 19, T + 39, L + 481, T + 101}}));
    EXPECT_EQ(f.view->GetNrOfViewFrames(), 0);
    EXPECT_EQ(f.view->GetNrOfWidgets(), 4);
    EXPECT_EQ(f.view->GetWidget(3)->GetScrnCoordinates(),
              (CRect{L + 400, T + 40, L + 480, T + 100}));
    // The frame view has already left the page, so a second request finds nothing and returns
    // null.
    EXPECT_EQ(f.view->UnGroupFrame(frameView), nullptr);
}

TEST_F(PageView, AddingAndRemovingSingleItems) {
    ViewsFixture f;
    f.AddButton(10, 10, 40, 20);
    f.OpenView();
    // This button joins the model after the view was built, so the view knows nothing of it until
    // AddFinalWidget makes an item for the page's last widget and returns its index, 1.
    f.AddButton(60, 10, 40, 20);
    f.view->SetRepaint(false);
    EXPECT_EQ(f.view->AddFinalWidget(), 1);
    EXPECT_TRUE(f.view->NeedsRepaint());
    f.view->RepositionFinalWidget();
    EXPECT_EQ(f.view->GetWidget(1)->GetScrnCoordinates().left, ViewsFixture::kLeft + 60);
    f.view->SetRepaint(false);
    EXPECT_TRUE(f.view->RemoveWidget(0));
    EXPECT_TRUE(f.view->NeedsRepaint());
    // An index past the end is refused and leaves the count alone, so one item remains of the two.
    EXPECT_FALSE(f.view->RemoveWidget(5));
    EXPECT_EQ(f.view->GetNrOfWidgets(), 1);

    CViewPage empty;
    EXPECT_EQ(empty.AddFinalWidget(), 0) << "no model page";
    EXPECT_EQ(empty.AddWidget(nullptr), -1);
}

// The Undo of a delete brings its items back: each gets the view it had
// (with its label shaped already) if it comes back at the next sync, not a
// view made anew; the view waiting for it is drawn by nobody meanwhile.
TEST_F(PageView, AnItemThatComesBackAtTheNextSyncGetsItsViewAgain) {
    ViewsFixture f;
    f.AddButton(10, 10, 40, 20);
    CWidgetButton* b = f.AddButton(60, 10, 40, 20);
    f.AddButton(110, 10, 40, 20);
    f.OpenView();
    // The address serves as the item's identity. It is not followed again until the view has
    // handed the same object back, because the item is off the page in between.
    const CViewWidget* was = f.view->FindItemView(b);
    ASSERT_NE(was, nullptr);
    const CRect place = was->GetScrnCoordinates();

    // The model widget stays alive in taken, so b is still a valid key for FindItemView while the
    // widget is off the page.
    std::unique_ptr<CWidget> taken = f.page->DetachWidget(1);
    f.view->SyncWidgets();
    EXPECT_EQ(f.view->FindItemView(b), nullptr);
    ASSERT_EQ(f.view->GetNrOfWidgets(), 2);
    for (int i = 0; i < f.view->GetNrOfWidgets(); ++i)
        EXPECT_NE(f.view->GetWidget(i), was);
    // A view made meanwhile takes any place a deleted view freed.
    const auto other = std::make_unique<CViewButton>();

    // The widget returns to its old index before the next sync. That sync is the point at which
    // the waiting view can be matched to it again.
    f.page->InsertWidgetAt(1, std::move(taken));
    f.view->SyncWidgets();
    EXPECT_EQ(f.view->FindItemView(b), was);
    EXPECT_EQ(f.view->GetWidget(1), was);
    EXPECT_EQ(was->GetScrnCoordinates(), place);
    f.Render();
}

TEST_F(PageView, RemovingAMemberLeavesItsFrameView) {
    ViewsFixture f;
    CWidgetButton* a = f.AddButton(10, 10, 40, 20);
    a->SetGrouped(GROUP_FRAME_MEMBER);
    auto frame = std::make_unique<CWidgetFrame>();
    frame->AddWidget(a);
    f.page->AddWidgetFrame(std::move(frame));
    f.OpenView();
    ASSERT_EQ(f.view->GetViewFrameSet(0)->GetNrOfWidgets(), 1);
    // Removing the item from the page destroys it, while the frame view holds a plain pointer to
    // it. That entry must go too, or the render below would follow a dead pointer.
    f.view->RemoveWidget(0);
    EXPECT_EQ(f.view->GetViewFrameSet(0)->GetNrOfWidgets(), 0);
    f.Render(); // paints the empty frame without touching the gone item
}

// Records the order in which items are painted.
class SpyItem : public CViewButton {
public:
    // The log is held by reference and must outlive the item. In the test below painted is
    // declared before the view, so it is destroyed after the view and its items.
    SpyItem(std::vector<int>& log, int id, CWidgetButton* model) : m_log(log), m_id(id) {
        SetWidgetButton(model);
    }
    // Overrides the drawing to note the id, so the test sees the order of calls without looking at
    // pixels.
    void Draw(wxDC&) override { m_log.push_back(m_id); }

private:
    std::vector<int>& m_log;
    int m_id;
};

TEST_F(PageView, AGroupIsPaintedAtItsFirstMemberWithExactlyItsMembers) {
    ViewsFixture f;
    std::vector<CWidgetButton*> models;
    for (int i = 0; i < 7; ++i)
        models.push_back(f.AddButton(10 * i, 0, 5, 5));
    std::vector<int> painted;
    CViewPage view;
    auto frame = std::make_unique<CViewFrame>();
    for (int i = 0; i < 7; ++i) {
        auto item = std::make_unique<SpyItem>(painted, i + 1, models[static_cast<size_t>(i)]);
        // Items 3 to 5 are the group's members.
        if (i >= 2 && i <= 4) {
            models[static_cast<size_t>(i)]->SetGrouped(GROUP_FRAME_MEMBER);
            // The group takes the plain pointer before the item is moved into the view, since item
            // is empty after the move.
            frame->GetViewWidgetSet().AddWidget(item.get());
        }
        view.AddWidget(std::move(item));
    }
    // A member that stands apart from the others is still painted with its group.
    models[6]->SetGrouped(GROUP_FRAME_MEMBER);
    frame->GetViewWidgetSet().AddWidget(view.GetWidget(6));
    view.AddViewFrame(std::move(frame));
    wxBitmap target(10, 10, 24);
    wxMemoryDC dc(target);
    view.DrawAllWidgets(dc);
    // Items 1 and 2 come first, then item 3 brings its whole group, 3, 4, 5 and 7. Item 6 follows,
    // and 7 is not painted again when its own turn comes.
    EXPECT_EQ(painted, (std::vector<int>{1, 2, 3, 4, 5, 7, 6}));
}

// A group's area and which group holds an item are kept between edits, so
// that each member of a large group does not walk the group again: every
// change of a member's place, of a member list or of the list of groups
// must show in both at once.
TEST_F(PageView, AGroupsAreaAndAnItemsGroupFollowEachChange) {
    ViewsFixture f;
    CViewPage view;
    for (int i = 0; i < 4; ++i) {
        CWidgetButton* model = f.AddButton(10 * i, 0, 5, 5);
        model->SetGrouped(GROUP_FRAME_MEMBER);
        auto item = std::make_unique<CViewButton>();
        item->SetWidgetButton(model);
        item->SetScrnCoordinates(10 * i, 0, 10 * i + 5, 5);
        view.AddWidget(std::move(item));
    }
    CViewWidget* a = view.GetWidget(0);
    CViewWidget* b = view.GetWidget(1);
    CViewWidget* c = view.GetWidget(2);
    CViewWidget* d = view.GetWidget(3);
    auto owned = std::make_unique<CViewFrame>();
    owned->GetViewWidgetSet().AddWidget(a);
    owned->GetViewWidgetSet().AddWidget(b);
    view.AddViewFrame(std::move(owned));
    CViewFrame* first = view.GetViewFrameSet(0);
    CViewFrame* second = nullptr;
    // Declared outside the steps so that the ungrouped frame view stays alive after the step that
    // takes it out.
    std::unique_ptr<CViewFrame> ungrouped;

    struct Step {
        const char* what;
        std::function<void()> change;
        CRect area;                       // a's, with its group's outline
        // These are addresses of the pointer variables, not the pointers themselves, because
        // second is still null when the table is built. The loop reads them after the change has
        // run.
        std::vector<CViewFrame**> groups; // of a, b, c and d (null: none)
    };
    CViewFrame* none = nullptr;
    // The steps build on each other, so their order matters. At first a and b span 0 to 15 across
    // and 0 to 5 down, which with the one-pixel outline gives -1, -1, 16, 6.
    const std::vector<Step> steps = {
        {"as made", [] {}, {-1, -1, 16, 6}, {&first, &first, &none, &none}},
        {"a member moves",
         [&] { b->SetScrnCoordinates(12, 20, 17, 25); },
         {-1, -1, 18, 26},
         {&first, &first, &none, &none}},
        {"an item joins",
         [&] { first->GetViewWidgetSet().AddWidget(c); },
         {-1, -1, 26, 26},
         {&first, &first, &first, &none}},
        {"a member leaves",
         [&] { first->GetViewWidgetSet().Forget(b); },
         {-1, -1, 26, 6},
         {&first, &none, &first, &none}},
        {"the members are replaced",
         [&] {
             // With a at 0 to 5 and d at 30 to 35 the area ends at 36. The local list is gone
             // after this step, yet the group must go on holding a and d.
             CViewWidgetRefs members;
             members.AddWidget(a);
             members.AddWidget(d);
             first->SetViewWidgetSet(members);
         },
         {-1, -1, 36, 6},
         {&first, &none, &none, &first}},
        {"another group holds a member too",
         [&] {
             // Item d is now in two groups, and the one added to the page first is reported. Once
             // the next step empties d's slot there, the lookup must move on to the second group.
             auto other = std::make_unique<CViewFrame>();
             other->GetViewWidgetSet().AddWidget(d);
             other->GetViewWidgetSet().AddWidget(c);
             second = other.get();
             view.AddViewFrame(std::move(other));
         },
         {-1, -1, 36, 6},
         {&first, &none, &second, &first}},
        {"a member's slot is emptied",
         [&] { first->GetViewWidgetSet().SetWidgetToNULL(1); },
         {-1, -1, 6, 6},
         {&first, &none, &second, &second}},
        {"the first group goes",
         [&] { ungrouped = view.UnGroupFrame(first); },
         {-1, -1, 6, 6},
         {&none, &none, &second, &second}},
    };
    for (const Step& step : steps) {
        step.change();
        // Both answers are read straight after the change with no refresh in between, so a kept
        // value that was not dropped fails here under the name of its step.
        EXPECT_EQ(view.ItemArea(*a), step.area) << step.what;
        const std::vector<CViewWidget*> items{a, b, c, d};
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(view.FindIndex(items[i]), *step.groups[i]) << step.what << ", item " << i;
    }
}

TEST_F(PageView, GridPoints) {
    ViewsFixture f;
    SetSetting("Grid Columns", 1);
    SetSetting("Grid Rows", 1);
    // The settings are read when the points are calculated. One column and one row divide the page
    // in halves, which puts a single point at 50, 30.
    f.view->CalculateGridPoints(0, 0, 100, 60);
    EXPECT_EQ(f.view->GetGridPoints(), (std::vector<CPoint>{{50, 30}}));

    SetSetting("Grid Columns", 0);
    f.view->CalculateGridPoints(0, 0, 100, 60);
    EXPECT_TRUE(f.view->GetGridPoints().empty());
    // With no points to choose from, the search answers 0, 0 instead of failing.
    EXPECT_EQ(f.view->GetNearestGridPoint(CPoint{40, 40}), (CPoint{0, 0}));

    // A damaged setting cannot ask for billions of points.
    SetSetting("Grid Columns", 0xffffffffu);
    SetSetting("Grid Rows", 0xffffffffu);
    f.view->CalculateGridPoints(0, 0, 100, 60);
    EXPECT_EQ(f.view->GetGridPoints().size(),
              static_cast<size_t>(CViewPage::kMaxGridDivisions * CViewPage::kMaxGridDivisions));

    SetSetting("Grid Columns", 3);
    SetSetting("Grid Rows", 1);
    f.view->CalculateGridPoints(0, 0, 100, 60); // (25,30), (50,30), (75,30)
    // From 60, 10 the squared distance to 50, 30 is 100 + 400 = 500, and to 75, 30 it is 225 + 400
    // = 625, so the middle point wins.
    EXPECT_EQ(f.view->GetNearestGridPoint(CPoint{60, 10}), (CPoint{50, 30}));
    EXPECT_EQ(f.view->GetNearestGridPoint(CPoint{0, 0}), (CPoint{25, 30}));
    // 37 lies 12 from the point at 25 and 13 from the one at 50.
    EXPECT_EQ(f.view->GetNearestGridPoint(CPoint{37, 30}), (CPoint{25, 30}));
    SetSetting("Grid Columns", 4);
    f.view->CalculateGridPoints(0, 0, 100, 60); // (20,30), (40,30), (60,30), (80,30)
    // A tie goes to the later point.
    EXPECT_EQ(f.view->GetNearestGridPoint(CPoint{30, 30}), (CPoint{40, 30}));
}

TEST_F(PageView, InvalidateAsksForThePageAndItsCaption) {
    ViewsFixture f;
    RecordingCanvas canvas;
    canvas.scroll = CPoint{0, 10};
    f.view->SetCanvas(&canvas);
    // Rendering clears the repaint flag, so the checks below see what the two invalidate calls do
    // to it.
    f.Render();
    ASSERT_FALSE(f.view->NeedsRepaint());
    const CRect r = f.view->GetScrnCoordinates();
    // The title request reaches the canvas without raising the repaint flag, whereas Invalidate
    // does both.
    f.view->InvalidateTitle();
    EXPECT_FALSE(f.view->NeedsRepaint());
    f.view->Invalidate();
    EXPECT_TRUE(f.view->NeedsRepaint());
    ASSERT_EQ(canvas.rects.size(), 2u);
    // The area starts above the page by the caption's 16 and is moved up by the scroll offset of
    // 10. It reaches down over the top fifth of the page and is one pixel wider on either side.
    EXPECT_EQ(canvas.rects[0],
              (CRect{r.left - 1, r.top - 16 - 10, r.right + 1, r.top + r.Height() / 5 - 10}));
    EXPECT_EQ(canvas.rects[1],
              (CRect{r.left - 1, r.top - 16 - 10, r.right + 1, r.bottom + 1 - 10}));
}

TEST_F(PageView, OwningSets) {
    CViewWidgetSet items;
    EXPECT_EQ(items.AddWidget(nullptr), -1);
    EXPECT_EQ(items.AddWidget(std::make_unique<CViewButton>()), 0);
    EXPECT_EQ(items.AddWidget(std::make_unique<CViewPanel>()), 1);
    // Emptying a slot hands the item out but keeps the slot, so the count stays 2 and the panel
    // keeps index 1. RemoveWidget closes the gap and moves the panel to index 0.
    std::unique_ptr<CViewWidget> taken = items.SetWidgetToNULL(0);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(items.GetWidget(0), nullptr);
    EXPECT_EQ(items.GetNrOfWidgets(), 2);
    EXPECT_FALSE(items.RemoveWidget(2));
    EXPECT_TRUE(items.RemoveWidget(0));
    EXPECT_EQ(items.GetWidget(0)->GetWidgetType(), VIEW_PANEL);

    CViewFolderSet pages;
    EXPECT_EQ(pages.AddFolder(nullptr), -1);
    EXPECT_EQ(pages.AddFolder(std::make_unique<CViewPage>()), 0);
    EXPECT_EQ(pages.GetFolder(1), nullptr);
    EXPECT_FALSE(pages.RemoveFolder(1));
    EXPECT_TRUE(pages.RemoveFolder(0));
    EXPECT_EQ(pages.GetNrOfFolders(), 0);

    CViewButton item;
    EXPECT_EQ(item.GetWidgetType(), VIEW_BUTTON);
    EXPECT_FALSE(item.SetWidgetType(0));
    EXPECT_FALSE(item.SetWidgetType(7));
    EXPECT_TRUE(item.SetWidgetType(4));
    item.SetWidgetButton(nullptr); // ignored
    EXPECT_EQ(item.GetWidgetButton(), nullptr);
}

} // namespace
