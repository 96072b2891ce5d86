/*
 * Covers the items of a page and the containers that hold them. Items keep a real and a zoomed
 * rectangle, tied together by the document's zoom factor, and release their bitmap indexes to the
 * document when destroyed. CWidgetSet owns its items and is told by them when place, size or
 * selection changes, so that views can ask what changed since a count they remember; CWidgetRefs
 * and a plain CWidgetFrame refer to items without owning them. Most tests build items directly or
 * with MakeButton and look at the state after each step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include "editor/model/model.h"
#include "support/case_names.h"
#include "support/model/config_builder.h"
#include "support/model/fake_model_owner.h"

using izav::test::FakeModelOwner;

// The zoomed flag tells in which coordinates the given point is; the other two points are what the
// getters must return afterwards.
struct WidgetZoomCase {
    float factor;
    bool zoomed;
    CPoint given;
    CPoint real;
    CPoint zoomedPos;
};
class WidgetZoom : public ::testing::TestWithParam<WidgetZoomCase> {};

// The coordinate not given is derived and cut towards zero: at 0.5 the real 101 becomes 50, and at
// 1.5 the real -3 becomes -4, not -5. A zoomed 25 at 0.5 is stored as real 50, so an odd real
// position does not survive a trip through the zoomed one. A factor of 0 works as 1, which avoids
// a division by zero, and 2000000000 doubled stops at the largest int.
TEST_P(WidgetZoom, PositionFollowsTheDocumentFactor) {
    const auto c = GetParam();
    FakeModelOwner doc;
    doc.zoom = c.factor;
    CWidgetButton button;
    button.SetDocument(&doc);
    button.SetPosition(c.given, c.zoomed);
    EXPECT_EQ(button.GetPosition(false), c.real);
    EXPECT_EQ(button.GetPosition(true), c.zoomedPos);
}
INSTANTIATE_TEST_SUITE_P(
    Factors, WidgetZoom,
    ::testing::Values(WidgetZoomCase{0.5f, false, {101, 51}, {101, 51}, {50, 25}},
                      WidgetZoomCase{0.5f, true, {25, 25}, {50, 50}, {25, 25}},
                      WidgetZoomCase{1.5f, false, {-3, 7}, {-3, 7}, {-4, 10}},
                      WidgetZoomCase{1.1f, true, {110, 11}, {100, 10}, {110, 11}},
                      WidgetZoomCase{0.0f, true, {9, 9}, {9, 9}, {9, 9}},
                      WidgetZoomCase{
                          2.0f, false, {2000000000, 0}, {2000000000, 0}, {2147483647, 0}}),
    izav::test::CaseName);

// With no document to ask, the factor counts as 1. The setter takes width 56 and height 78, while
// CDimension lists the height first.
TEST(Widget, WithoutDocumentRealAndZoomedAgree) {
    CWidgetPanel panel;
    panel.SetPosition(12, 34, true);
    panel.SetDimension(56, 78, false);
    EXPECT_EQ(panel.GetPosition(false), (CPoint{12, 34}));
    EXPECT_EQ(panel.GetDimension(true), CDimension(78, 56));
}

// The zoomed rectangle is stored, not worked out on reading, so a new factor shows after this
// call. Left 10 and width 30 at factor 2 give 20 and 80; top 20 and height 40 give 40 and 120.
TEST(Widget, RecalculateZoomedCoordFollowsANewFactor) {
    FakeModelOwner doc;
    CWidgetButton button;
    button.SetDocument(&doc);
    button.SetPosition(10, 20, false);
    button.SetDimension(30, 40, false);
    doc.zoom = 2.0f;
    button.RecalculateZoomedCoord();
    EXPECT_EQ(button.GetZoomedRect(), (CRect{20, 40, 80, 120}));
}

// -1 means unset and can be read but not set: the setters refuse it, so a type or font size once
// given cannot be put back to unset this way. A refused call leaves the earlier value, as the 12
// and the 21 show.
TEST(Widget, InitialValuesAndRefusals) {
    CWidgetButton button;
    EXPECT_EQ(button.GetWidgetType(), -1);
    EXPECT_TRUE(button.GetTabStop());
    EXPECT_EQ(button.GetFontSize(), -1);
    EXPECT_EQ(button.GetTransparentColorIndex(), -1);
    EXPECT_EQ(button.GetGID(), -1);
    EXPECT_EQ(button.GetNrOfWidgets(), 0);
    EXPECT_EQ(button.GetParentWidget(), nullptr);
    EXPECT_FALSE(button.SetWidgetType(5));
    EXPECT_TRUE(button.SetWidgetType(4));
    EXPECT_TRUE(button.SetFontSize(12));
    EXPECT_FALSE(button.SetFontSize(-1));
    EXPECT_EQ(button.GetFontSize(), 12);
    EXPECT_FALSE(button.SetButtonType(-1));
    EXPECT_TRUE(button.SetButtonType(21));
    EXPECT_FALSE(button.SetButtonType(-1));
    EXPECT_EQ(button.GetButtonType(), 21);
}

TEST(Widget, BaseAccessorsServeStateZeroOnly) {
    CWidgetPanel panel; // does not override the state accessors
    // The panel has bitmap functions of its own without a state argument, so the versions with a
    // state are called through the base class.
    CWidget& base = panel;
    EXPECT_FALSE(base.SetBitmap(1, 3, CDimension(1, 1)));
    EXPECT_EQ(base.GetBitmap(1), -1);
    EXPECT_TRUE(base.SetBitmap(0, 3, CDimension(10, 20)));
    EXPECT_EQ(base.GetBitmap(0), 3);
    // Setting the bitmap of state 0 also gives the item the bitmap's size.
    EXPECT_EQ(base.GetDimension(false), CDimension(10, 20));
    EXPECT_FALSE(base.SetColor(1, 5));
    EXPECT_EQ(base.GetColor(1), 0u);
    EXPECT_FALSE(base.SetColorText(2, 5));
    // The panel's own fields are separate.
    EXPECT_EQ(panel.GetBitmap(), -1);
    EXPECT_FALSE(panel.SetPanelType(-1));
    EXPECT_TRUE(panel.SetPanelType(8));
}

// Used by two suites with different limits: buttons accept states 0 to 3, status fields 0 to 7.
struct StateCase {
    int state;
    bool accepted;
};
class ButtonStates : public ::testing::TestWithParam<StateCase> {};
// The values differ per state, so a setter writing to the wrong state would show. Reading a
// refused state gives -1 for a bitmap and 0 for a colour, not the value of a neighbour.
TEST_P(ButtonStates, PerStateBitmapsAndColours) {
    const auto c = GetParam();
    CWidgetButton button;
    button.SetDimension(5, 5, false);
    EXPECT_EQ(button.SetBitmap(c.state, 10 + c.state, CDimension(30, 60)), c.accepted);
    EXPECT_EQ(button.SetColor(c.state, 0x100u + c.state), c.accepted);
    EXPECT_EQ(button.SetColorText(c.state, 0x200u + c.state), c.accepted);
    EXPECT_EQ(button.GetBitmap(c.state), c.accepted ? 10 + c.state : -1);
    EXPECT_EQ(button.GetColor(c.state), c.accepted ? 0x100u + c.state : 0u);
    EXPECT_EQ(button.GetColorText(c.state), c.accepted ? 0x200u + c.state : 0u);
    // Only state 0 sets the dimension.
    EXPECT_EQ(button.GetDimension(false), c.state == 0 ? CDimension(30, 60) : CDimension(5, 5));
}
INSTANTIATE_TEST_SUITE_P(States, ButtonStates,
                         ::testing::Values(StateCase{0, true}, StateCase{1, true},
                                           StateCase{2, true}, StateCase{3, true},
                                           StateCase{4, false}, StateCase{-1, false}),
                         izav::test::CaseName);

class StatusFieldStates : public ::testing::TestWithParam<StateCase> {};
// Same rule as for buttons, but with eight states. 7 is the last one accepted and 8 the first
// refused.
TEST_P(StatusFieldStates, EightBitmapStates) {
    const auto c = GetParam();
    CWidgetStatusField field;
    EXPECT_EQ(field.SetBitmap(c.state, 20 + c.state, CDimension(8, 8)), c.accepted);
    EXPECT_EQ(field.GetBitmap(c.state), c.accepted ? 20 + c.state : -1);
}
INSTANTIATE_TEST_SUITE_P(States, StatusFieldStates,
                         ::testing::Values(StateCase{0, true}, StateCase{1, true},
                                           StateCase{7, true}, StateCase{8, false},
                                           StateCase{-1, false}),
                         izav::test::CaseName);

TEST(StatusField, TypeAndSampleText) {
    CWidgetStatusField field;
    EXPECT_FALSE(field.SetStatusFieldType(-1));
    EXPECT_TRUE(field.SetStatusFieldType(STATUS_DATE));
    field.SetLabel("Sat Jan 01");
    EXPECT_EQ(field.GetLabel(), "Sat Jan 01");
}

// State s holds index s + 1. RemoveBitmaps hands back 2, 3 and 4 from states 1 to 3 and resets
// them to -1, so the destructor has just index 1 of state 0 left. Without the reset those three
// would be released twice.
TEST(Bitmaps, DestroyingAButtonReleasesFourIndexesOnce) {
    FakeModelOwner doc;
    {
        auto button = std::make_unique<CWidgetButton>();
        button->SetDocument(&doc);
        for (int s = 0; s < 4; ++s)
            button->SetBitmap(s, s + 1, CDimension(10, 10));
        button->RemoveBitmaps(); // states 1..3, reset to -1
        EXPECT_EQ(button->GetBitmap(1), -1);
        EXPECT_EQ(button->GetBitmap(0), 1);
    }
    EXPECT_EQ(doc.released, (std::vector<int>{2, 3, 4, 1}));
}

// RemoveBitmaps leaves state 0 alone, so the first call releases the 7 and the second finds
// nothing. Locals are destroyed in reverse order of declaration: the field then releases its 6,
// and the panel its 5.
TEST(Bitmaps, PanelAndStatusFieldReleaseTheirOwnOnDestruction) {
    FakeModelOwner doc;
    {
        CWidgetPanel panel;
        panel.SetDocument(&doc);
        panel.SetBitmap(5, CDimension(1, 1));
        CWidgetStatusField field;
        field.SetDocument(&doc);
        field.SetBitmap(0, 6, CDimension(1, 1));
        field.SetBitmap(7, 7, CDimension(1, 1));
        field.RemoveBitmaps();
        field.RemoveBitmaps();
    }
    EXPECT_EQ(doc.released, (std::vector<int>{7, 6, 5}));
}

// A bitmap index has meaning just within the store it came from. Once the item is bound to another
// store, its destructor must not release 3 and 4 into this document, where the same numbers could
// belong to other bitmaps.
TEST(Bitmaps, IndexesOfAnotherStoreAreNotReleasedIntoTheDocument) {
    FakeModelOwner doc;
    {
        CWidgetButton kept;
        kept.SetDocument(&doc);
        kept.SetBitmap(0, 3, CDimension(1, 1));
        kept.SetBitmap(2, 4, CDimension(1, 1));
        // Has to come after the bitmaps are set and before the item is destroyed, since the
        // destructor compares this store with the document's.
        kept.SetBitmapStore(FakeModelOwner::OtherStore());
    }
    EXPECT_TRUE(doc.released.empty());
}

TEST(WidgetSet, OwnershipOperations) {
    CWidgetSet set;
    EXPECT_EQ(set.AddWidget(nullptr), -1);
    set.AddWidget(izav::test::MakeButton());
    // Inserting at 3 into a set of one item fills slots 1 and 2 with null, so the count becomes 4.
    // Code that walks a set has to expect empty slots.
    ASSERT_TRUE(set.InsertElement(3, izav::test::MakeButton()));
    EXPECT_EQ(set.GetNrOfWidgets(), 4);
    EXPECT_EQ(set.GetWidget(1), nullptr);
    CWidget* last = set.GetWidget(3);
    EXPECT_EQ(set.GetWidgetIndex(last), 3);
    EXPECT_EQ(set.GetWidgetIndex(nullptr), -1);
    // DeleteWidget hands the item to the caller and does not destroy it; the slot goes too, so
    // index 3 no longer exists for the second call.
    auto taken = set.DeleteWidget(3);
    EXPECT_EQ(taken.get(), last);
    EXPECT_EQ(taken->GetHolderSet(), nullptr);
    EXPECT_FALSE(set.DeleteWidget(3));
    // An empty slot can be removed like a filled one; the index just has to be in range.
    EXPECT_TRUE(set.RemoveWidget(2));
    EXPECT_FALSE(set.RemoveWidget(5));
    EXPECT_FALSE(set.SetWidgetToNULL(-1));
    set.RemoveAllWidgets();
    EXPECT_EQ(set.GetNrOfWidgets(), 0);
}

// The set logs the held items whose place or size changed, for a reader
// that keeps the count it has read; an item it does not hold is not logged,
// and a reader that fell behind the log's cut is told so.
TEST(WidgetSet, LogsTheItemsWhosePlaceOrSizeChanged) {
    CWidgetSet set;
    set.AddWidget(izav::test::MakeButton());
    set.AddWidget(izav::test::MakeButton());
    CWidget* a = set.GetWidget(0);
    CWidget* b = set.GetWidget(1);
    CWidgetButton loose;
    std::vector<const CWidget*> changed;
    // A reader remembers this count and passes it to ChangedSince later. Several readers can do so
    // independently, as asking takes nothing out of the log.
    const std::uint64_t start = set.ChangesMade();
    ASSERT_TRUE(set.ChangedSince(start, changed));
    EXPECT_TRUE(changed.empty());
    a->SetPosition(5, 5, false);
    b->SetDimension(20, 10, true);
    a->RecalculateZoomedCoord();
    loose.SetPosition(1, 1, false);
    ASSERT_TRUE(set.ChangedSince(start, changed));
    // Entries come in the order of the changes and repeat when an item changes twice.
    // Recalculating the zoomed coordinates counts as a change as well, and the loose button's move
    // left no entry.
    EXPECT_EQ(changed, (std::vector<const CWidget*>{a, b, a}));
    const std::uint64_t read = set.ChangesMade();
    *b = loose; // a copy takes the other's real place and size
    ASSERT_TRUE(set.ChangedSince(read, changed));
    // The vector is replaced and not added to, so the entries of the earlier call are gone.
    EXPECT_EQ(changed, (std::vector<const CWidget*>{b}));
    // A count ahead of the set's own cannot come from this set's past, so the call fails rather
    // than report no changes.
    EXPECT_FALSE(set.ChangedSince(set.ChangesMade() + 1, changed));
    // Far more changes than the set holds cut the log: the first reader
    // has to place everything, one that read lately still gets its part.
    for (int i = 0; i < 100; ++i)
        a->SetPosition(i, i, false);
    // Taken after the hundred moves, so this reader's part of the log is the single change to b.
    const std::uint64_t late = set.ChangesMade();
    b->SetPosition(3, 3, false);
    EXPECT_FALSE(set.ChangedSince(start, changed));
    ASSERT_TRUE(set.ChangedSince(late, changed));
    EXPECT_EQ(changed, (std::vector<const CWidget*>{b}));
    auto taken = set.DeleteWidget(1);
    // Moving the item after it was taken out adds no entry. The earlier entry for b stays in the
    // log as a bare pointer, so a reader may get an item that the set no longer holds and must not
    // assume that it still exists.
    taken->SetPosition(9, 9, false);
    ASSERT_TRUE(set.ChangedSince(late, changed));
    EXPECT_EQ(changed, (std::vector<const CWidget*>{b}));
}

// Three buttons in a set, and lists compared as sets.
struct ThreeItems : ::testing::Test {
    ThreeItems() {
        for (int i = 0; i < 3; ++i)
            set.AddWidget(izav::test::MakeButton());
        a = set.GetWidget(0);
        b = set.GetWidget(1);
        c = set.GetWidget(2);
    }
    // Takes a copy and orders it by address. The set promises no order for its lists, so comparing
    // them directly could fail on equal contents.
    static std::vector<CWidget*> sorted(std::vector<CWidget*> items) {
        std::sort(items.begin(), items.end());
        return items;
    }
    // Owns the buttons; a, b and c are plain pointers into it and remain usable while an item is
    // held by the set or by the pointer that DeleteWidget returned.
    CWidgetSet set;
    CWidget* a = nullptr;
    CWidget* b = nullptr;
    CWidget* c = nullptr;
};

// The set keeps a list of its selected items: an item selected, unselected,
// taken out or put back (still selected) is listed while held and selected.
TEST_F(ThreeItems, AreListedWhileSelected) {
    const auto listed = [&] { return sorted(set.SelectedItems()); };
    EXPECT_TRUE(set.SelectedItems().empty());
    a->SetSelection(true);
    b->SetSelection(true);
    c->SetSelection(true);
    // Selecting an item twice must not list it twice, or one unselect would leave a stale entry
    // behind.
    c->SetSelection(true);
    EXPECT_EQ(listed(), sorted({a, b, c}));
    a->SetSelection(false);
    EXPECT_EQ(listed(), sorted({b, c}));
    auto taken = set.DeleteWidget(1);
    // The flag belongs to the item and survives the removal; just the listing ends.
    EXPECT_TRUE(taken->IsSelected());
    EXPECT_EQ(listed(), sorted({c}));
    taken->SetSelection(false);
    taken->SetSelection(true);
    // Changing the flag while the item is outside reaches no set, so b does not reappear here. It
    // is listed again when InsertElement finds it selected.
    EXPECT_EQ(listed(), sorted({c}));
    ASSERT_TRUE(set.InsertElement(0, std::move(taken)));
    EXPECT_EQ(listed(), sorted({b, c}));
    *c = *a; // a copy takes the other's selected flag
    // a is unselected at this point, so the copy clears the flag of c. The assignment has to
    // update the list like a setter would.
    EXPECT_EQ(listed(), sorted({b}));
    set.RemoveAllWidgets();
    EXPECT_TRUE(set.SelectedItems().empty());
}

// Clearing a selection touches only the items selected or marked as part
// of a multiple selection: the set lists them as their flags change.
TEST_F(ThreeItems, AreListedWhileSelectedOrMarked) {
    const auto marked = [&] { return sorted(set.MarkedItems()); };
    a->SetGrouped(GROUP_MULTI_SELECTION);
    b->SetGrouped(GROUP_FRAME_MEMBER);
    b->SetSelection(true);
    c->SetGrouped(GROUP_FRAME_MEMBER); // a member, neither selected nor marked
    // a is listed for its mark and b for its selection. Being a frame member alone is not enough,
    // so c is absent.
    EXPECT_EQ(marked(), sorted({a, b}));
    b->SetSelection(false);
    a->SetSelection(true);
    a->SetGrouped(GROUP_FREE); // still selected
    // Either reason keeps an item on the list. b lost its only one when it was unselected; a lost
    // its mark but had been selected before that.
    EXPECT_EQ(marked(), sorted({a}));
    *c = *a; // a copy takes the other's flags
    // c takes over the selected flag of a and with it a place on the list.
    EXPECT_EQ(marked(), sorted({a, c}));
    auto taken = set.DeleteWidget(0);
    EXPECT_EQ(marked(), sorted({c}));
    ASSERT_TRUE(set.InsertElement(1, std::move(taken)));
    EXPECT_EQ(marked(), sorted({a, c}));
    set.RemoveAllWidgets();
    EXPECT_TRUE(set.MarkedItems().empty());
}

// The slots of the items asked for, in the set's order; an item the set does
// not hold, or none, has none.
TEST_F(ThreeItems, IndicesOfFollowTheDrawingOrder) {
    CWidgetButton loose;
    // The order asked for does not matter: c comes first in the request, yet slot 0 is returned
    // before slot 2. Items not found are left out, so results cannot be paired with the request by
    // position.
    EXPECT_EQ(set.IndicesOf({c, &loose, nullptr, a}), (std::vector<int>{0, 2}));
    EXPECT_EQ(set.IndicesOf({b}), (std::vector<int>{1}));
    EXPECT_TRUE(set.IndicesOf({}).empty());
    // Empties the slot and hands b to the caller. The slot stays, but b is no longer found in it.
    std::unique_ptr<CWidget> none = set.SetWidgetToNULL(1);
    EXPECT_TRUE(set.IndicesOf({none.get()}).empty());
}

// Each change of the list says which slots at both ends it left as they
// were, so that a page view kept in step looks only at the run between.
// A claim may be short of the truth, never beyond it.
TEST(WidgetSet, RecordsWhereTheListChanged) {
    // A change is run on a set of six buttons, and head and tail are the lengths that
    // UnchangedEndsSince must claim.
    struct Case {
        const char* name;
        std::function<void(CWidgetSet&)> change;
        int head, tail; // what six items keep at both ends
    };
    // Head counts from the front and tail from the back, so an insertion at 2 among six keeps 2
    // and 4. Swapping 4 and 1 leaves slot 0 and slot 5. Moving 1 to 3 shifts slots 1 to 3, which
    // keeps 1 and 2. An insertion at 8 fills slots 6 and 7 with null first, so the six old items
    // stay as the head and nothing counts as tail.
    const std::vector<Case> cases = {
        {"add", [](CWidgetSet& s) { s.AddWidget(izav::test::MakeButton()); }, 6, 0},
        {"insert", [](CWidgetSet& s) { s.InsertElement(2, izav::test::MakeButton()); }, 2, 4},
        {"insert past the end", [](CWidgetSet& s) { s.InsertElement(8, izav::test::MakeButton()); },
         6, 0},
        {"delete", [](CWidgetSet& s) { s.DeleteWidget(2); }, 2, 3},
        {"replace",
         [](CWidgetSet& s) {
             std::unique_ptr<CWidget> other = izav::test::MakeButton();
             s.SetWidget(4, other);
         },
         4, 1},
        {"empty a slot", [](CWidgetSet& s) { s.SetWidgetToNULL(0); }, 0, 5},
        {"swap", [](CWidgetSet& s) { s.SwapWidgets(4, 1); }, 1, 1},
        {"move", [](CWidgetSet& s) { s.MoveWidget(1, 3); }, 1, 2},
        {"reorder",
         [](CWidgetSet& s) {
             // Reorder gets the full list of held items in the new order. Just slots 2 and 3
             // differ here, so the claim has to come from comparing the lists, not from their
             // length.
             std::vector<CWidget*> order;
             for (int i = 0; i < s.GetNrOfWidgets(); ++i)
                 order.push_back(s.GetWidget(i));
             std::swap(order[2], order[3]);
             s.Reorder(order);
         },
         2, 2},
        {"two changes",
         [](CWidgetSet& s) {
             // The deletion keeps 4 at the front and 1 at the back, the insertion 1 and 4.
             // Together the smaller of each holds: 1 and 1.
             s.DeleteWidget(4);
             s.InsertElement(1, izav::test::MakeButton());
         },
         1, 1},
        {"remove all", [](CWidgetSet& s) { s.RemoveAllWidgets(); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWidgetSet set;
        for (int i = 0; i < 6; ++i)
            set.AddWidget(izav::test::MakeButton());
        std::vector<CWidget*> before;
        // Bare pointers, some of which a change leaves dangling. They are compared with current
        // slots and not followed.
        for (int i = 0; i < set.GetNrOfWidgets(); ++i)
            before.push_back(set.GetWidget(i));
        // Counts changes of the list itself and is separate from ChangesMade, which counts moved
        // or resized items.
        const std::uint64_t seen = set.ListChangesMade();
        c.change(set);
        int head = -1, tail = -1;
        ASSERT_TRUE(set.UnchangedEndsSince(seen, head, tail));
        EXPECT_EQ(head, c.head);
        EXPECT_EQ(tail, c.tail);
        // The two lengths differ after an insertion or removal, so the tail is matched from each
        // list's own end. After the deletion, the last item is slot 4 now and was slot 5 before.
        const int n = set.GetNrOfWidgets(), was = static_cast<int>(before.size());
        for (int i = 0; i < head; ++i)
            EXPECT_EQ(set.GetWidget(i), before[static_cast<size_t>(i)]) << "head slot " << i;
        for (int i = 1; i <= tail; ++i)
            EXPECT_EQ(set.GetWidget(n - i), before[static_cast<size_t>(was - i)])
                << "tail slot " << i;
        // Nothing since the change: all of the list is as it was.
        ASSERT_TRUE(set.UnchangedEndsSince(set.ListChangesMade(), head, tail));
        // The sum must not exceed the length, so the two ends do not overlap. How it is split
        // between them is left open.
        EXPECT_EQ(head + tail, n);
    }
    // A reader from the future, or one the record's cut left behind, is told
    // it cannot know.
    CWidgetSet set;
    set.AddWidget(izav::test::MakeButton());
    const std::uint64_t start = set.ListChangesMade();
    int head = 0, tail = 0;
    EXPECT_FALSE(set.UnchangedEndsSince(start + 1, head, tail));
    for (int i = 0; i < 100; ++i)
        set.SwapWidgets(0, 0);
    // Swapping a slot with itself alters nothing, but a hundred such calls are enough to cut the
    // record, so the first reader gets no answer below while this later one does.
    const std::uint64_t late = set.ListChangesMade();
    set.AddWidget(izav::test::MakeButton());
    EXPECT_FALSE(set.UnchangedEndsSince(start, head, tail));
    ASSERT_TRUE(set.UnchangedEndsSince(late, head, tail));
    // The one item from before the addition is still in front.
    EXPECT_EQ(head, 1);
}

// CWidgetRefs holds plain pointers. Emptying the copy leaves the set's items alone, and the
// snapshot outlives them without deleting them again.
TEST(WidgetSet, ASnapshotNeverOwns) {
    CWidgetRefs snapshot;
    {
        CWidgetSet set;
        set.AddWidget(izav::test::MakeButton());
        set.AddWidget(izav::test::MakeButton());
        snapshot = set.CopyWidgets();
        CWidgetRefs copy;
        copy.CopyWidgets(set);
        copy.DetachAllWidgets();
        EXPECT_EQ(set.GetNrOfWidgets(), 2);
        EXPECT_EQ(set.GetWidget(0), snapshot.GetWidget(0));
    }
    // The items are gone by now, so the count may be read but the pointers must not be followed.
    EXPECT_EQ(snapshot.GetNrOfWidgets(), 2);
}

// The search runs from the back: of the slots 0 and 2 that hold a, it gives 2.
TEST(WidgetRefs, IndexOfAnItemHeldTwiceIsTheHigher) {
    CWidgetButton a, b;
    CWidgetRefs refs({&a, &b, &a});
    EXPECT_EQ(refs.GetWidgetIndex(&a), 2);
    EXPECT_EQ(refs.GetWidgetIndex(&b), 1);
}

TEST(Frame, RectangleIsTheUnionOfMembers) {
    CWidgetButton a, b, unset;
    a.SetPosition(10, 10, false);
    a.SetDimension(10, 10, false);
    b.SetPosition(30, 5, false);
    b.SetDimension(10, 10, false);
    // An item without a size must not pull the frame out to 100, 100.
    unset.SetPosition(100, 100, false); // dimension -1: adds nothing
    CWidgetFrame frame;
    frame.RecalculateFrameCoord();
    EXPECT_EQ(frame.GetFrameCoord(), CRect{});
    frame.AddWidget(&a);
    frame.AddWidget(nullptr);
    frame.AddWidget(&b);
    frame.AddWidget(&unset);
    // Four were added, but the null is not taken in. The unset button is a member even though it
    // adds nothing to the rectangle.
    EXPECT_EQ(frame.GetNrOfWidgets(), 3);
    frame.RecalculateFrameCoord();
    // a covers 10,10 to 20,20 and b covers 30,5 to 40,15. The smallest left and top with the
    // largest right and bottom give 10,5 to 40,20. The rectangle is stored, so it follows the
    // members when it is recalculated.
    EXPECT_EQ(frame.GetFrameCoord(), (CRect{10, 5, 40, 20}));
    frame.RemoveAllWidgets(); // refers only: nothing deleted
    EXPECT_EQ(frame.GetNrOfWidgets(), 0);
}

// Members at the ends of int: the far edges stop at the end of int, and no
// rectangle turns inside out.
TEST(Frame, MembersAtTheEndsOfIntGiveAnUprightRectangle) {
    CWidgetButton low, high;
    // 2^31 - 128: the zoom's float arithmetic keeps it exactly.
    low.SetPosition(2, 2147483520, false);
    low.SetDimension(10, 2147483647, false);
    high.SetPosition(2147483520, -5, false);
    high.SetDimension(2147483647, 10, false);
    // Top plus height would pass the largest int and wrap to a negative bottom; it is held at
    // INT_MAX instead. The right edge is the plain sum, 2 + 10.
    EXPECT_EQ(low.GetZoomedRect(), (CRect{2, 2147483520, 12, INT_MAX}));
    CWidgetFrame frame;
    frame.AddWidget(&low);
    frame.AddWidget(&high);
    frame.RecalculateFrameCoord();
    // The left edge comes from low and the top from high. The far right is held at the limit for
    // high, the bottom for low.
    EXPECT_EQ(frame.GetFrameCoord(), (CRect{2, -5, INT_MAX, INT_MAX}));
    frame.RemoveAllWidgets();
}

TEST(Frame, AnOwningCopyDeletesAndHandsBackItsMembers) {
    FakeModelOwner doc;
    auto frame = std::make_unique<CWidgetFrame>();
    auto member = izav::test::MakeButton();
    CWidget* raw = member.get();
    // A frame normally refers to items that a set owns. Members added this way belong to the
    // frame, which deletes them unless they are released first.
    frame->AddOwnedWidget(std::move(member));
    frame->AddOwnedWidget(izav::test::MakeButton());
    EXPECT_TRUE(frame->OwnsMembers());
    // Ownership moves to the returned vector in the order of adding, and the frame is left empty,
    // so its destructor has nothing to delete twice.
    auto released = frame->ReleaseOwnedMembers();
    ASSERT_EQ(released.size(), 2u);
    EXPECT_EQ(released[0].get(), raw);
    EXPECT_EQ(frame->GetNrOfWidgets(), 0);
    // The second button goes back into the frame and dies with it, while the first is freed by the
    // vector at the end of the test.
    frame->AddOwnedWidget(std::move(released[1]));
    frame.reset(); // deletes the one owned member, under the sanitizers
}

TEST(Widget, AssignmentCopiesTheListedFieldsOnly) {
    FakeModelOwner doc;
    CWidgetFrame source;
    source.SetDocument(&doc);
    source.SetWidgetType(4);
    source.SetPosition(5, 6, false);
    source.SetTransparency(2);
    source.SetGID(9);
    source.IncreaseLink();
    CWidgetFrame copy;
    // The cast selects the assignment of CWidget, so nothing that CWidgetFrame adds takes part.
    static_cast<CWidget&>(copy) = source;
    EXPECT_EQ(copy.GetWidgetType(), 4);
    EXPECT_EQ(copy.GetPosition(false), (CPoint{5, 6}));
    // The real position is copied but the zoomed one is not, and neither is the document that
    // supplies the factor. A copy needs a document and a recalculation before its zoomed position
    // can be used.
    EXPECT_EQ(copy.GetPosition(true), (CPoint{0, 0}));
    EXPECT_EQ(copy.GetTransparency(), 0);
    EXPECT_EQ(copy.GetGID(), 9);
    // The link count is copied along with the fields, so the copy reports a link although
    // IncreaseLink was called on the source.
    EXPECT_EQ(copy.IsLinked(), 1);
    EXPECT_EQ(copy.GetDocument(), nullptr);
}

// The setter name picks which of the three items is tested; a name other than widget, button or
// panel goes to the status field.
struct ItemTypeCase {
    const char* setter;
    int value;
    bool accepted;
};
class ItemTypeSetters : public ::testing::TestWithParam<ItemTypeCase> {};
TEST_P(ItemTypeSetters, RefusedValueKeepsTheOldOne) {
    const auto c = GetParam();
    // Made a string so that the comparisons below look at the text and not at the address of a
    // literal.
    const std::string setter = c.setter;
    CWidgetButton button;
    CWidgetPanel panel;
    CWidgetStatusField field;
    // The starting values are accepted ones and differ from the table's values for the same
    // setter, so a refusal that still wrote its value, or an acceptance that did not, would be
    // seen.
    ASSERT_TRUE(button.SetWidgetType(0) && button.SetButtonType(21));
    ASSERT_TRUE(panel.SetPanelType(7) && field.SetStatusFieldType(9));
    if (setter == "widget") {
        EXPECT_EQ(button.SetWidgetType(c.value), c.accepted);
        EXPECT_EQ(button.GetWidgetType(), c.accepted ? c.value : 0);
    } else if (setter == "button") {
        EXPECT_EQ(button.SetButtonType(c.value), c.accepted);
        EXPECT_EQ(button.GetButtonType(), c.accepted ? c.value : 21);
    } else if (setter == "panel") {
        EXPECT_EQ(panel.SetPanelType(c.value), c.accepted);
        EXPECT_EQ(panel.GetPanelType(), c.accepted ? c.value : 7);
    } else {
        EXPECT_EQ(field.SetStatusFieldType(c.value), c.accepted);
        EXPECT_EQ(field.GetStatusFieldType(), c.accepted ? c.value : 9);
    }
}
// Widget types have an upper limit, 4 accepted and 5 refused. For the other three setters the
// table checks just the lower end, where -1 is refused.
INSTANTIATE_TEST_SUITE_P(
    Codes, ItemTypeSetters,
    ::testing::Values(ItemTypeCase{"widget", 4, true}, ItemTypeCase{"widget", 3, true},
                      ItemTypeCase{"widget", 5, false}, ItemTypeCase{"widget", -1, false},
                      ItemTypeCase{"button", 0, true}, ItemTypeCase{"button", 6, true},
                      ItemTypeCase{"button", -1, false}, ItemTypeCase{"panel", 9, true},
                      ItemTypeCase{"panel", -1, false}, ItemTypeCase{"status", 15, true},
                      ItemTypeCase{"status", -1, false}),
    izav::test::CaseName);
