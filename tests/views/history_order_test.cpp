// The order of a page's items is its drawing order and is saved in the file;
// the order of its groups is the page's list. Undo must give both back: after
// grouping, deleting or cutting several items, deleting a group or
// dissolving one. Each case compares the whole item order the saved file
// holds, and the group order, before, after Undo, Redo and Undo again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/docview/command_ids.h"
#include "support/documents/history_checks.h"
#include "support/documents/saved_order.h"
#include "support/gui/gui_environment.h"
#include "support/views/layout_fixture.h"

namespace {

using izav::test::LayoutFixture;

class HistoryOrder : public ::testing::Test {
protected:
    void SetUp() override { IZAV_REQUIRE_GUI(); }
};

// A page of six labelled buttons, Alpha to Foxtrot, side by side, opened.
struct OrderFixture : LayoutFixture {
    CFolderPage* page = nullptr;
    std::vector<CWidget*> items;

    OrderFixture() {
        CFolder* device = AddDevice(0, 0, 0);
        device->SetFolderName("TV");
        page = AddPage(device, 480, 320);
        page->SetFolderName("Picture");
        for (const char* label : {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"}) {
            auto* button = AddItem(page, 5 + 70 * static_cast<int>(items.size()), 10, 60, 30);
            button->SetLabel(label);
            items.push_back(button);
        }
        view->OpenPage(page, true);
        SelectPage();
    }
    void SelectPage() { LayoutFixture::SelectPage(page); }
    // Frames made before the page is opened again, so that it draws them.
    void Groups(const std::vector<std::vector<int>>& groups) {
        for (const auto& members : groups) {
            std::vector<CWidget*> widgets;
            for (int m : members)
                widgets.push_back(items[static_cast<size_t>(m)]);
            Group(page, widgets);
        }
        view->ClosePage(page);
        view->OpenPage(page, true);
        SelectPage();
    }
    void SelectSeveral(const std::vector<int>& which, int anchor) {
        for (int i : which) {
            items[static_cast<size_t>(i)]->SetSelection(true);
            items[static_cast<size_t>(i)]->SetGrouped(GROUP_MULTI_SELECTION);
        }
        Selection().SetSelection(SEL_SEVERAL, doc.get());
        view->SetLastSelectedWidget(items[static_cast<size_t>(anchor)]);
    }
    void SelectGroup(int index) {
        CWidgetFrame* frame = page->GetWidgetFrame(index);
        Selection().GetCtrlFrame().SetWidgetFrame(frame);
        Selection().GetCtrlFrame().SetViewFrame(view->FindViewFrame(frame));
        Selection().SetSelection(SEL_GROUP, doc.get());
    }
    std::string Saved() {
        return izav::test::SavedOrder(*doc, home.Root() / "order.viz") +
               izav::test::GroupOrder(*doc);
    }
};

struct OrderCase {
    const char* name;
    std::vector<std::vector<int>> groups; // the page's groups, in list order
    std::function<void(OrderFixture&)> select;
    int command;
};

TEST_F(HistoryOrder, UndoGivesEveryItemAndGroupItsSavedPlaceBack) {
    const OrderCase cases[] = {
        // Grouping puts the members next to each other; Undo puts them back.
        {"group of the first and the last",
         {},
         [](OrderFixture& f) {
             f.SelectSeveral({0, 3}, 3);
         },
         ID_LAYOUT_GROUP},
        {"group among groups",
         {{1, 2}},
         [](OrderFixture& f) {
             f.SelectSeveral({0, 4}, 0);
         },
         ID_LAYOUT_GROUP},
        // Several items removed together come back at their places, not on
        // top, and so do the groups among them.
        {"delete of three",
         {},
         [](OrderFixture& f) {
             f.SelectSeveral({0, 2, 4}, 4);
         },
         ID_EDIT_DELETE_DOC},
        {"cut of three",
         {},
         [](OrderFixture& f) {
             f.SelectSeveral({1, 3, 5}, 1);
         },
         ID_EDIT_CUT_DOC},
        {"delete of the first and the last group",
         {{0, 1}, {2, 3}, {4, 5}},
         [](OrderFixture& f) {
             f.SelectSeveral({0, 5}, 0);
         },
         ID_EDIT_DELETE_DOC},
        // A group deleted or dissolved comes back at its place in the list.
        {"delete of the first group",
         {{0, 1}, {2, 3}, {4, 5}},
         [](OrderFixture& f) { f.SelectGroup(0); },
         ID_EDIT_DELETE_DOC},
        {"cut of the middle group",
         {{0, 1}, {2, 3}, {4, 5}},
         [](OrderFixture& f) { f.SelectGroup(1); },
         ID_EDIT_CUT_DOC},
        {"ungroup of the first group",
         {{0, 1}, {2, 3}, {4, 5}},
         [](OrderFixture& f) { f.SelectGroup(0); },
         ID_LAYOUT_UNGROUP},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        OrderFixture f;
        f.Groups(c.groups);
        const std::string before = f.Saved();
        c.select(f);
        ASSERT_TRUE(f.view->DoCommand(c.command));
        const std::string after = f.Saved();
        ASSERT_NE(after, before);
        ASSERT_TRUE(f.doc->OnCommand(ID_EDIT_UNDO_DOC));
        EXPECT_EQ(f.Saved(), before) << "undo";
        ASSERT_TRUE(f.doc->OnCommand(ID_EDIT_REDO_DOC));
        EXPECT_EQ(f.Saved(), after) << "redo";
        ASSERT_TRUE(f.doc->OnCommand(ID_EDIT_UNDO_DOC));
        EXPECT_EQ(f.Saved(), before) << "undo again";
        EXPECT_TRUE(izav::test::CheckLinkInvariant(*f.doc).empty());
    }
}

// The example as the user meets it: Alpha, Bravo, Charlie, Delta; Alpha and
// Delta grouped; Undo. The saved order is the one before.
TEST_F(HistoryOrder, UndoOfAGroupKeepsTheDrawingOrder) {
    OrderFixture f;
    f.SelectSeveral({0, 3}, 3);
    ASSERT_TRUE(f.view->DoCommand(ID_LAYOUT_GROUP));
    const std::string grouped = f.Saved();
    EXPECT_NE(grouped.find("items Bravo Charlie Alpha Delta Echo Foxtrot\n"), std::string::npos)
        << grouped;
    EXPECT_NE(grouped.find("page 'Picture' group Alpha Delta\n"), std::string::npos) << grouped;
    ASSERT_TRUE(f.doc->OnCommand(ID_EDIT_UNDO_DOC));
    const std::string undone = f.Saved();
    EXPECT_NE(undone.find("items Alpha Bravo Charlie Delta Echo Foxtrot\n"), std::string::npos)
        << undone;
    EXPECT_EQ(undone.find("group"), std::string::npos) << undone;
}

} // namespace
