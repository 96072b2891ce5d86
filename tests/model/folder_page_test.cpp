#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/model/model.h"
#include "support/case_names.h"
#include "support/model/config_builder.h"
#include "support/model/fake_model_owner.h"

using izav::test::FakeModelOwner;

namespace {

// A page of named panels; names make the z-order readable in tests.
class PageOrder : public ::testing::Test {
protected:
    CFolderPage page;
    std::map<std::string, CWidget*> item;

    void Fill(const std::string& names) {
        for (char c : names) {
            auto panel = std::make_unique<CWidgetPanel>();
            panel->SetLabel(std::string(1, c));
            item[std::string(1, c)] = panel.get();
            page.AddWidget(std::move(panel));
        }
    }
    std::string Order() const {
        std::string s;
        for (int i = 0; i < page.GetNrOfWidgets(); ++i)
            s +=
                page.GetWidget(i) ? static_cast<CWidgetPanel*>(page.GetWidget(i))->GetLabel() : "_";
        return s;
    }
    CWidgetFrame* Group(const std::string& names) {
        auto frame = std::make_unique<CWidgetFrame>();
        for (char c : names) {
            frame->AddWidget(item[std::string(1, c)]);
            item[std::string(1, c)]->SetGrouped(GROUP_FRAME_MEMBER);
        }
        CWidgetFrame* raw = frame.get();
        page.AddWidgetFrame(std::move(frame));
        return raw;
    }
    CWidget* W(const char* name) { return item[name]; }
};

} // namespace

TEST_F(PageOrder, BringToFrontAndSendToBack) {
    Fill("ABC");
    page.SetLastWidget(W("A"));
    EXPECT_EQ(Order(), "BCA");
    page.SetFirstWidget(W("A"));
    EXPECT_EQ(Order(), "ABC");
    page.SetFirstWidget(W("C"));
    EXPECT_EQ(Order(), "CAB");
}

// Items taken out together leave as if one after another in the order
// given: each with the index it had as it left, so that putting them back
// last first at those indices gives the page back as it was.
TEST_F(PageOrder, DetachWidgetsLeaveAsOneAfterAnother) {
    struct Case {
        const char* leave; // '-' names an item the page does not hold
        const char* left;
        std::vector<int> indices;
    };
    const std::vector<Case> cases = {
        {"CAF", "BDEG", {2, 0, 3}}, {"GFE", "ABCD", {6, 5, 4}}, {"DGA", "BCEF", {3, 5, 0}},
        {"B-B", "ACDEFG", {1}},     {"", "ABCDEFG", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leave);
        page.RemoveAllWidgets();
        item.clear();
        Fill("ABCDEFG");
        CWidgetPanel loose;
        std::vector<CWidget*> leaving;
        for (const char* name = c.leave; *name; ++name)
            leaving.push_back(*name == '-' ? &loose : W(std::string(1, *name).c_str()));
        auto taken = page.DetachWidgets(leaving);
        EXPECT_EQ(Order(), c.left);
        std::vector<int> indices;
        for (const auto& [widget, index] : taken) {
            indices.push_back(index);
            EXPECT_EQ(widget->GetHolderSet(), nullptr);
        }
        EXPECT_EQ(indices, c.indices);
        for (auto it = taken.rbegin(); it != taken.rend(); ++it)
            ASSERT_TRUE(page.GetWidgetSet().InsertElement(it->second, std::move(it->first)));
        EXPECT_EQ(Order(), "ABCDEFG");
    }
}

// Items put back together land where inserting them one after another
// would put them (each index clamped to the list as it is then), and the
// item list's record of where it changed holds for the slots it claims.
TEST_F(PageOrder, InsertWidgetsAtLandAsOneAfterAnother) {
    struct Case {
        const char* on;     // the page before
        const char* coming; // in the order they come; '-' is a null item
        std::vector<int> indices;
    };
    const std::vector<Case> cases = {
        {"BDEG", "FAC", {3, 0, 2}},         // DetachWidgets' first case, reversed
        {"ABCD", "EFG", {4, 5, 6}},         // onto the end
        {"ABCD", "EFG", {0, 0, 0}},         // each in front of the last
        {"", "ABC", {0, 1, 1}},             // onto an empty page
        {"AB", "XYZ", {9, -3, 99}},         // clamped to the list as it is then
        {"ABC", "X-Y", {1, 0, 2}},          // a null item is skipped
        {"ABCDEF", "XY", {3, 3}},           // the second in front of the first
        {"ABCDEFGH", "XYZW", {7, 2, 5, 0}}, // spread over the page
        {"ABC", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.on) + " + " + c.coming);
        const auto made = [](const char* names, std::map<std::string, CWidget*>* named) {
            std::vector<std::unique_ptr<CWidget>> items;
            for (const char* name = names; *name; ++name) {
                if (*name == '-') {
                    items.push_back(nullptr);
                    continue;
                }
                auto panel = std::make_unique<CWidgetPanel>();
                panel->SetLabel(std::string(1, *name));
                if (named)
                    (*named)[std::string(1, *name)] = panel.get();
                items.push_back(std::move(panel));
            }
            return items;
        };
        // One after another on a twin page.
        CFolderPage twin;
        for (auto& panel : made(c.on, nullptr))
            twin.AddWidget(std::move(panel));
        std::vector<std::unique_ptr<CWidget>> one = made(c.coming, nullptr);
        for (size_t k = 0; k < one.size(); ++k)
            if (one[k])
                twin.InsertWidgetAt(std::clamp(c.indices[k], 0, twin.GetNrOfWidgets()),
                                    std::move(one[k]));
        std::string expected;
        for (int i = 0; i < twin.GetNrOfWidgets(); ++i)
            expected += static_cast<CWidgetPanel*>(twin.GetWidget(i))->GetLabel();

        page.RemoveAllWidgets();
        item.clear();
        Fill(c.on);
        std::vector<CWidget*> before;
        for (int i = 0; i < page.GetNrOfWidgets(); ++i)
            before.push_back(page.GetWidget(i));
        const std::uint64_t seen = page.GetWidgetSet().ListChangesMade();
        std::vector<std::pair<std::unique_ptr<CWidget>, int>> coming;
        std::vector<std::unique_ptr<CWidget>> together = made(c.coming, &item);
        for (size_t k = 0; k < together.size(); ++k)
            coming.emplace_back(std::move(together[k]), c.indices[k]);
        page.InsertWidgetsAt(std::move(coming));
        EXPECT_EQ(Order(), expected);
        for (int i = 0; i < page.GetNrOfWidgets(); ++i) {
            EXPECT_EQ(page.GetWidget(i)->GetHolderSet(), &page.GetWidgetSet());
            EXPECT_EQ(page.GetWidget(i)->GetParentFolder(), &page);
        }
        int head = -1, tail = -1;
        ASSERT_TRUE(page.GetWidgetSet().UnchangedEndsSince(seen, head, tail));
        const int now = page.GetNrOfWidgets(), was = static_cast<int>(before.size());
        for (int i = 0; i < head; ++i)
            EXPECT_EQ(page.GetWidget(i), before[static_cast<size_t>(i)]) << "head " << i;
        for (int i = 0; i < tail; ++i)
            EXPECT_EQ(page.GetWidget(now - 1 - i), before[static_cast<size_t>(was - 1 - i)])
                << "tail " << i;
    }
}

// Grouping moves its members next to each other and its Undo moves them
// back, by slots: the order comes back exactly, a slot list that does not
// fit changes nothing, and the list's record of where it changed holds.
TEST_F(PageOrder, GatheredSlotsGoBackWhereTheyWere) {
    struct Case {
        std::vector<int> slots;
        int start;
        const char* gathered; // empty: refused
    };
    const std::vector<Case> cases = {
        {{1, 3, 5}, 0, "BDFACEG"}, {{1, 3, 5}, 2, "ACBDFEG"}, {{1, 3, 5}, 4, "ACEGBDF"},
        {{0, 6}, 1, "BAGCDEF"},    {{2, 3}, 2, "ABCDEFG"},    {{6}, 0, "GABCDEF"},
        {{}, 0, "ABCDEFG"},        {{3, 1}, 0, ""},           {{1, 1}, 0, ""},
        {{1, 7}, 0, ""},           {{-1, 2}, 0, ""},          {{1, 3, 5}, 5, ""},
        {{1, 3}, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.slots) + " at " + std::to_string(c.start));
        page.RemoveAllWidgets();
        item.clear();
        Fill("ABCDEFG");
        CWidgetSet& set = page.GetWidgetSet();
        const auto ends = [&](const std::string& was, std::uint64_t seen) {
            int head = -1, tail = -1;
            ASSERT_TRUE(set.UnchangedEndsSince(seen, head, tail));
            const std::string now = Order();
            EXPECT_EQ(now.substr(0, static_cast<size_t>(head)),
                      was.substr(0, static_cast<size_t>(head)));
            EXPECT_EQ(now.substr(now.size() - static_cast<size_t>(tail)),
                      was.substr(was.size() - static_cast<size_t>(tail)));
        };
        std::uint64_t seen = set.ListChangesMade();
        const bool fits = *c.gathered != '\0';
        EXPECT_EQ(set.GatherSlots(c.slots, c.start), fits);
        EXPECT_EQ(Order(), fits ? c.gathered : "ABCDEFG");
        ends("ABCDEFG", seen);
        if (!fits)
            continue;
        seen = set.ListChangesMade();
        EXPECT_TRUE(set.ScatterRun(c.start, c.slots));
        EXPECT_EQ(Order(), "ABCDEFG");
        ends(c.gathered, seen);
    }
}

TEST_F(PageOrder, AbsentItemChangesNothing) {
    Fill("ABC");
    CWidgetPanel stranger;
    page.SetLastWidget(&stranger);
    page.SetFirstWidget(&stranger);
    page.SetFirstWidget(nullptr);
    EXPECT_EQ(Order(), "ABC");
}

struct ForwardCase {
    const char* start;
    const char* frame1;
    const char* frame2;
    const char* widget;
    const char* next;
    bool moved;
    const char* result;
};
class MoveForward : public PageOrder, public ::testing::WithParamInterface<ForwardCase> {};

TEST_P(MoveForward, MovesWholeFramesAndNeverLosesAnItem) {
    const auto c = GetParam();
    Fill(c.start);
    if (*c.frame1)
        Group(c.frame1);
    if (*c.frame2)
        Group(c.frame2);
    EXPECT_EQ(page.MoveWidgetForward(W(c.widget), W(c.next)), c.moved);
    EXPECT_EQ(Order(), c.result);
    std::string sorted = Order();
    std::sort(sorted.begin(), sorted.end());
    std::string original = c.start;
    std::sort(original.begin(), original.end());
    EXPECT_EQ(sorted, original);
}
INSTANTIATE_TEST_SUITE_P(Cases, MoveForward,
                         ::testing::Values(
                             // neither in a frame: swap with the one in front
                             ForwardCase{"ABCD", "", "", "A", "B", true, "BACD"},
                             // only next in a frame: past the whole block
                             ForwardCase{"ABCD", "BC", "", "A", "B", true, "BCAD"},
                             // only the widget in a frame: the block moves past next
                             ForwardCase{"ABCD", "BC", "", "B", "D", true, "ADBC"},
                             // both in frames
                             ForwardCase{"ABCDE", "AB", "CD", "A", "C", true, "CDABE"},
                             // same frame: refused
                             ForwardCase{"ABCD", "BC", "", "B", "C", false, "ABCD"},
                             // a broken invariant: members not consecutive, refused, nothing lost
                             ForwardCase{"ABCD", "AC", "", "A", "D", false, "ABCD"},
                             // the widget is not the first member of its block: refused
                             ForwardCase{"ABCD", "BC", "", "C", "D", false, "ABCD"}),
                         izav::test::CaseName);

TEST_F(PageOrder, MoveForwardRefusesMissingItems) {
    Fill("AB");
    CWidgetPanel stranger;
    EXPECT_FALSE(page.MoveWidgetForward(W("A"), nullptr));
    EXPECT_FALSE(page.MoveWidgetForward(W("A"), &stranger));
    EXPECT_FALSE(page.MoveWidgetForward(W("A"), W("A")));
    EXPECT_EQ(Order(), "AB");
}

TEST_F(PageOrder, SetWidgetSetRestoresASnapshot) {
    Fill("ABC");
    const CWidgetRefs snapshot = page.GetWidgetSet().CopyWidgets();
    page.SetLastWidget(W("A"));
    ASSERT_EQ(Order(), "BCA");
    EXPECT_TRUE(page.SetWidgetSet(snapshot));
    EXPECT_EQ(Order(), "ABC");
}

TEST_F(PageOrder, SetWidgetSetRefusesWhatIsNotAPermutation) {
    Fill("ABC");
    CWidgetPanel stranger;
    // Shorter than the page: slot 0 would hold C twice.
    EXPECT_FALSE(page.SetWidgetSet(CWidgetRefs({W("C")})));
    EXPECT_FALSE(page.SetWidgetSet(CWidgetRefs({W("A"), W("A"), W("B")})));
    EXPECT_FALSE(page.SetWidgetSet(CWidgetRefs({W("A"), W("B"), &stranger})));
    EXPECT_EQ(Order(), "ABC");
    // A shorter list that keeps every item once is fine.
    EXPECT_TRUE(page.SetWidgetSet(CWidgetRefs({W("A")})));
    EXPECT_EQ(Order(), "ABC");
}

TEST_F(PageOrder, DeleteFromGroupKeepsMembersAndHandsTheFrameBack) {
    Fill("ABC");
    CWidgetFrame* frame = Group("AB");
    EXPECT_EQ(page.FindIndex(W("B")), frame);
    EXPECT_EQ(page.FindIndex(W("C")), nullptr);
    auto kept = page.DeleteFromGroup(frame);
    ASSERT_EQ(kept.get(), frame);
    EXPECT_EQ(page.GetNrOfWidgetFrames(), 0);
    EXPECT_EQ(W("A")->IsGrouped(), GROUP_MULTI_SELECTION);
    EXPECT_EQ(W("B")->IsGrouped(), GROUP_MULTI_SELECTION);
    EXPECT_EQ(Order(), "ABC");
    EXPECT_FALSE(page.DeleteFromGroup(frame));
    // Destroying the kept frame deletes no page item.
    kept.reset();
    EXPECT_EQ(Order(), "ABC");
}

TEST_F(PageOrder, ResetKeepsFrameMembers) {
    Fill("ABC");
    Group("A");
    W("B")->SetGrouped(GROUP_MULTI_SELECTION);
    W("B")->SetSelection(true);
    W("A")->SetSelection(true);
    page.ResetAllWidgetsToUnSelectedState();
    EXPECT_EQ(W("A")->IsGrouped(), GROUP_FRAME_MEMBER);
    EXPECT_EQ(W("B")->IsGrouped(), GROUP_FREE);
    EXPECT_FALSE(W("A")->IsSelected());
    EXPECT_FALSE(W("B")->IsSelected());
}

TEST_F(PageOrder, RemoveAllWidgetsDeletesMembersOnce) {
    Fill("ABCD");
    Group("AB");
    Group("CD");
    page.RemoveAllWidgets();
    EXPECT_EQ(page.GetNrOfWidgets(), 0);
    EXPECT_EQ(page.GetNrOfWidgetFrames(), 0);
}

TEST_F(PageOrder, FrameAccessorsAreRangeChecked) {
    Fill("A");
    Group("A");
    EXPECT_EQ(page.GetWidgetFrame(1), nullptr);
    EXPECT_EQ(page.GetWidgetFrame(-1), nullptr);
    EXPECT_FALSE(page.DeleteWidgetFrame(1));
    EXPECT_FALSE(page.RemoveWidgetElement(1));
    EXPECT_FALSE(page.RemoveWidgetElement(-1));
    EXPECT_EQ(page.AddWidgetFrame(nullptr), -1);
    auto frame = page.DeleteWidgetFrame(0);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetParentFolder(), &page);
}

TEST(Page, AddAndInsertGiveDocumentAndParent) {
    FakeModelOwner doc;
    CFolderPage page;
    page.SetDocument(&doc);
    EXPECT_EQ(page.AddWidget(nullptr), -1);
    ASSERT_TRUE(page.InsertWidgetAt(2, izav::test::MakeButton()));
    EXPECT_EQ(page.GetNrOfWidgets(), 3);
    EXPECT_EQ(page.GetWidget(0), nullptr);
    EXPECT_EQ(page.GetWidget(2)->GetDocument(), &doc);
    EXPECT_EQ(page.GetWidget(2)->GetParentFolder(), &page);
    EXPECT_FALSE(page.InsertWidgetAt(-1, izav::test::MakeButton()));
    // Walks skip the empty slots.
    page.ResetAllWidgetsToUnSelectedState();
    EXPECT_EQ(page.FindIndex(nullptr), nullptr);
}

TEST(Page, SetWidgetExchangesOrEmptiesASlot) {
    CFolderPage page;
    CWidgetButton* first = izav::test::AddButton(page);
    std::unique_ptr<CWidget> other = izav::test::MakeButton();
    CWidget* otherRaw = other.get();
    ASSERT_TRUE(page.SetWidget(0, other));
    EXPECT_EQ(other.get(), first);
    EXPECT_EQ(page.GetWidget(0), otherRaw);
    std::unique_ptr<CWidget> none;
    ASSERT_TRUE(page.SetWidget(0, none));
    EXPECT_EQ(none.get(), otherRaw);
    EXPECT_EQ(page.GetWidget(0), nullptr);
    EXPECT_FALSE(page.SetWidget(1, none));
}

TEST(Page, PositioningAnItemEmptiesTheLastInsertRect) {
    CFolderPage page;
    CWidgetButton* button = izav::test::AddButton(page);
    page.SetLastInsertRect(CRect{0, 0, 40, 20});
    button->SetPosition(5, 5, false);
    EXPECT_TRUE(page.GetLastInsertRect().IsRectEmpty());
    // A detached item no longer reaches the page.
    page.SetLastInsertRect(CRect{0, 0, 40, 20});
    auto detached = page.DetachWidget(0);
    detached->SetPosition(1, 1, false);
    EXPECT_FALSE(page.GetLastInsertRect().IsRectEmpty());
}

TEST(Page, ParentOfAPageHeldOnlyByTheClipboardIsNull) {
    FakeModelOwner doc;
    auto page = izav::test::MakePage("Clip");
    page->SetDocument(&doc);
    EXPECT_EQ(page->GetParentFolder(), nullptr);
    CFolderPage none;
    EXPECT_EQ(none.GetParentFolder(), nullptr);
}

TEST_F(PageOrder, RemovingAMemberDropsItFromItsFrame) {
    Fill("ABC");
    CWidgetFrame* frame = Group("AB");
    ASSERT_TRUE(page.RemoveWidget(0));
    ASSERT_EQ(frame->GetNrOfMembers(), 1);
    EXPECT_EQ(frame->GetMember(0), W("B"));
    frame->RecalculateFrameCoord(); // touches only live members
    EXPECT_FALSE(page.RemoveWidget(5));
}
