/*
 * Tests the undo and redo stacks on their own, without a document. Most tests push entries that
 * note their destruction in a list owned by the fixture, so they can check which entries a step
 * destroyed and in which order. AddElement takes the entry, then whether it goes to the redo
 * stack, then whether an undo push keeps the redo entries. GetElement takes the top entry off and
 * hands it over, so counts and destructions are checked before it is called. The last two tests
 * use real entries to check discarding and merging.
 */
#include "editor/documents/undo_redo.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editor/model/widget_button.h"

namespace {

// An entry that records its own destruction and refers to one object.
class RecordingElement : public CUndoRedoElement {
public:
    RecordingElement(int id, std::vector<int>& destroyed, const void* refersTo = nullptr)
        : m_id(id), m_destroyed(destroyed), m_refersTo(refersTo) {
        // Makes an entry recognizable once it comes back from the history: entry 4 has type 104.
        SetElementType(100 + id);
    }
    ~RecordingElement() override { m_destroyed.push_back(m_id); }
    bool RefersTo(const void* object) const override { return object == m_refersTo; }

private:
    int m_id;
    // Refers to the fixture's list, which must outlive each entry because the destructor writes to
    // it.
    std::vector<int>& m_destroyed;
    const void* m_refersTo;
};

class UndoRedoTest : public ::testing::Test {
protected:
    std::unique_ptr<CUndoRedoElement> Entry(int id, const void* refersTo = nullptr) {
        return std::make_unique<RecordingElement>(id, destroyed, refersTo);
    }
    std::vector<int> destroyed;
};

TEST_F(UndoRedoTest, StartsEmptyWithLimitsOfFive) {
    CUndoRedo history;
    EXPECT_EQ(history.GetNrOfElements(false), 0);
    EXPECT_EQ(history.GetNrOfElements(true), 0);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.GetMaxUndo(), 5);
    EXPECT_EQ(history.GetMaxRedo(), 5);
    EXPECT_EQ(history.GetElement(false), nullptr);
    EXPECT_EQ(history.GetElement(true), nullptr);
}

TEST_F(UndoRedoTest, AFullStackDropsItsOldestAndAnswersMinusOne) {
    CUndoRedo history;
    history.SetMaxUndo(50);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(history.AddElement(Entry(i), false, false), i);
    // Here -1 does not mean refused. The new entry is stored, the count stays at 50 and entry 0 is
    // destroyed to make room.
    EXPECT_EQ(history.AddElement(Entry(50), false, false), -1);
    EXPECT_EQ(history.GetNrOfElements(false), 50);
    EXPECT_EQ(destroyed, std::vector<int>{0});
    // Comes last because it takes entry 50 off the stack, and the temporary pointer destroys it at
    // the end of the statement.
    EXPECT_EQ(history.GetElement(false)->GetElementType(), 150);
}

TEST_F(UndoRedoTest, ANewEditEmptiesRedoUnlessItKeepsIt) {
    CUndoRedo history;
    history.AddElement(Entry(1), true, false);
    history.AddElement(Entry(2), true, false);
    history.AddElement(Entry(3), false, true); // zoom: redo kept
    EXPECT_EQ(history.GetNrOfElements(true), 2);
    history.AddElement(Entry(4), false, false); // an ordinary edit
    // Entry 3 left both redo entries alone, while entry 4 destroys them, the oldest first.
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
    EXPECT_EQ(history.GetNrOfElements(false), 2);
}

TEST_F(UndoRedoTest, ARedoPushNeverTouchesTheUndoStack) {
    CUndoRedo history;
    history.SetMaxRedo(2);
    history.AddElement(Entry(1), false, false);
    history.AddElement(Entry(2), true, false);
    history.AddElement(Entry(3), true, false);
    // The redo limit is 2, so entry 4 pushes out entry 2; the undo entry 1 must not be affected.
    EXPECT_EQ(history.AddElement(Entry(4), true, false), -1);
    EXPECT_EQ(destroyed, std::vector<int>{2});
    EXPECT_EQ(history.GetNrOfElements(false), 1);
    EXPECT_EQ(history.GetElement(true)->GetElementType(), 104);
}

TEST_F(UndoRedoTest, GetElementHandsTheTopEntryOver) {
    CUndoRedo history;
    history.AddElement(Entry(1), false, false);
    history.AddElement(Entry(2), false, false);
    std::unique_ptr<CUndoRedoElement> top = history.GetElement(false);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetElementType(), 102);
    EXPECT_EQ(history.GetNrOfElements(false), 1);
    // The caller owns the entry now, so it has left the history without being destroyed.
    EXPECT_TRUE(destroyed.empty());
}

TEST_F(UndoRedoTest, ANullEntryIsRefused) {
    CUndoRedo history;
    history.AddElement(Entry(1), true, false);
    // The last argument would normally empty the redo stack, but a null entry must be turned down
    // before that happens. Unlike on a full stack, -1 here means that nothing was stored.
    EXPECT_EQ(history.AddElement(nullptr, false, false), -1);
    EXPECT_EQ(history.GetNrOfElements(false), 0);
    EXPECT_TRUE(history.CanRedo());
}

TEST_F(UndoRedoTest, RemoveAllDestroysOldestFirstAndTheDestructorEmptiesBoth) {
    {
        CUndoRedo history;
        history.AddElement(Entry(1), false, false);
        history.AddElement(Entry(2), false, false);
        history.AddElement(Entry(3), true, false);
        history.RemoveAllElements(false);
        EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
        // Keeps redo, so entry 3 is still there when the history goes out of scope. The destructor
        // then empties undo before redo, which adds 4 and then 3 to the list.
        history.AddElement(Entry(4), false, true);
    }
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 4, 3}));
}

TEST_F(UndoRedoTest, EntriesReferringToAnObjectAreTakenFromBothStacks) {
    int item = 0, other = 0;
    CUndoRedo history;
    history.AddElement(Entry(1, &item), false, false);
    history.AddElement(Entry(2, &other), false, false);
    history.AddElement(Entry(3, &item), false, false);
    history.AddElement(Entry(4, &item), true, false);
    history.AddElement(Entry(5), true, false);
    // Entries 1 and 3 go from undo and entry 4 from redo, which makes three.
    EXPECT_EQ(history.RemoveElementsReferringTo(&item), 3);
    // Entry 5 was made with a null object and would answer true to RefersTo(nullptr), so the
    // history itself has to turn a null object down.
    EXPECT_EQ(history.RemoveElementsReferringTo(nullptr), 0);
    EXPECT_EQ(history.GetNrOfElements(false), 1);
    EXPECT_EQ(history.GetNrOfElements(true), 1);
    EXPECT_EQ(history.GetElement(false)->GetElementType(), 102);
    EXPECT_EQ(history.GetElement(true)->GetElementType(), 105);
}

} // namespace

// An entry taken off (or never pushed) that is destroyed through Discard
// takes with it every entry that names what it kept, so that none is left
// naming freed memory; entries naming nothing of it stay.
TEST(UndoRedoDiscard, TheEntriesNamingWhatADiscardedEntryKeptGoWithIt) {
    CUndoRedo history;
    history.SetMaxUndo(10);
    auto kept = std::make_unique<CWidgetButton>();
    CWidgetButton* button = kept.get();
    CWidgetButton other;
    auto naming = std::make_unique<CUndoRedoElement>();
    naming->SetWidgetButton(button);
    history.AddElement(std::move(naming), false, false);
    auto unrelated = std::make_unique<CUndoRedoElement>();
    unrelated->SetWidgetButton(&other);
    history.AddElement(std::move(unrelated), false, false);
    auto keeper = std::make_unique<CUndoRedoElement>();
    // The keeper takes ownership of the button, while the entry pushed first merely names it.
    // Discarding the keeper destroys the button, so that entry must leave the history with it; the
    // button pointer may not be used afterwards.
    keeper->KeepWidget(std::move(kept), nullptr);
    history.Discard(std::move(keeper));
    ASSERT_EQ(history.GetNrOfElements(false), 1);
    std::unique_ptr<CUndoRedoElement> left = history.GetElement(false);
    EXPECT_EQ(left->GetWidgetButton(), &other);
    history.Discard(nullptr); // nothing
}

// The newest entries of one user action become one compound entry that
// still names and keeps what its parts did.
TEST(UndoRedoGroup, TheNewestEntriesMergeIntoOneCompoundEntry) {
    CUndoRedo history;
    history.SetMaxUndo(10);
    CWidgetButton button;
    for (int i = 0; i < 3; ++i) {
        auto entry = std::make_unique<CUndoRedoElement>();
        entry->SetElementType(UNDO_BUTTON_LABEL);
        entry->SetWidgetButton(&button);
        history.AddElement(std::move(entry), false, false);
    }
    const long pushes = history.GetNrOfUndoPushes();
    EXPECT_EQ(pushes, 3);
    // Merges the newest two of three entries, leaving the oldest label entry below one compound
    // entry with two parts.
    history.MergeNewest(2, nullptr);
    ASSERT_EQ(history.GetNrOfElements(false), 2);
    std::unique_ptr<CUndoRedoElement> top = history.GetElement(false);
    EXPECT_EQ(top->GetElementType(), UNDO_COMPOUND);
    EXPECT_EQ(top->GetNrOfParts(), 2);
    EXPECT_TRUE(top->RefersTo(&button));
    // The compound entry was taken off above, so one label entry remains; merging it alone must
    // not wrap it in a compound.
    history.MergeNewest(1, nullptr); // one entry stays as it is
    EXPECT_EQ(history.GetElement(false)->GetElementType(), UNDO_BUTTON_LABEL);
}
