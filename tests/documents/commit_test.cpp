/*
 * Checks that CCommit gathers undo entries and view hints and lets them take effect only on Push.
 * The effects are read in three places: the document's undo history, its modified mark and the
 * call log of a registered fake view. KeepRedo and NotModifying each hold back one side effect,
 * and a CHistoryGroup turns the pushes made during its lifetime into one compound entry.
 */
#include "editor/documents/commit.h"

#include <gtest/gtest.h>

#include "editor/documents/doc_base.h"
#include "support/documents/fake_services.h"

using izav::test::CallLog;
using izav::test::FakeApplication;
using izav::test::FakeDocView;

namespace {

// The order of the members matters: view is built with log, and registration with doc and view.
// Destruction runs backwards, so the registration ends while both still exist.
struct CommitTest : ::testing::Test {
    FakeApplication app;
    CDocBase doc;
    CallLog log;
    FakeDocView view{log};
    CViewRegistration registration = doc.RegisterView(&view);
};

TEST_F(CommitTest, APushRecordsTheEntriesMarksModifiedAndSendsEachHintOnce) {
    // Puts an entry on the redo side first; without it, the later check that redo is gone would
    // prove nothing.
    doc.GetUndoRedo().AddElement(std::make_unique<CUndoRedoElement>(), true, false);
    ASSERT_TRUE(doc.GetUndoRedo().CanRedo());

    CCommit commit(doc);
    // The reference leads to an entry the commit still holds, so it can be filled in until the
    // push.
    CUndoRedoElement& entry = commit.Modify(UNDO_BUTTON_LABEL);
    entry.SetButtonLabel("old");
    commit.Hint({HINT_SELECTION_LABEL}).Hint({HINT_SELECTION_LABEL}).Hint({HINT_FRAME_CHANGED});
    EXPECT_FALSE(doc.GetUndoRedo().CanUndo()) << "nothing is recorded before the push";
    EXPECT_TRUE(log.calls.empty());
    commit.Push();

    ASSERT_EQ(doc.GetUndoRedo().GetNrOfElements(false), 1);
    EXPECT_FALSE(doc.GetUndoRedo().CanRedo()) << "an edit ends the redo history";
    EXPECT_TRUE(doc.GetModified());
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"View OnUpdate " + std::to_string(HINT_SELECTION_LABEL),
                                        "View OnUpdate " + std::to_string(HINT_FRAME_CHANGED)}));
    // Also takes the entry off the history, which is why CanUndo must be false after the second
    // push.
    auto top = doc.GetUndoRedo().GetElement(false);
    EXPECT_EQ(top->GetElementType(), UNDO_BUTTON_LABEL);
    EXPECT_EQ(top->GetButtonLabel(), "old");
    EXPECT_EQ(top->GetDocBase(), &doc);

    log.Clear();
    commit.Push();
    EXPECT_FALSE(doc.GetUndoRedo().CanUndo()) << "a second push records nothing";
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(CommitTest, AZoomStepKeepsTheRedoHistoryAndTheModifiedMark) {
    doc.GetUndoRedo().AddElement(std::make_unique<CUndoRedoElement>(), true, false);
    CCommit commit(doc);
    commit.Modify(UNDO_ZOOM).SetZoomFactor(2.0f);
    commit.KeepRedo().NotModifying().Push();
    EXPECT_TRUE(doc.GetUndoRedo().CanUndo());
    EXPECT_TRUE(doc.GetUndoRedo().CanRedo());
    EXPECT_FALSE(doc.GetModified());
}

// The inner block destroys the commit before the checks, so they also cover its destructor.
TEST_F(CommitTest, ACommitNeverPushedRecordsNothing) {
    {
        CCommit commit(doc);
        commit.Modify(UNDO_BUTTON_LABEL);
        commit.Hint({HINT_SELECTION_LABEL});
    }
    EXPECT_FALSE(doc.GetUndoRedo().CanUndo());
    EXPECT_FALSE(doc.GetModified());
    EXPECT_TRUE(log.calls.empty());
}

// At the history's limit a group of edits costs the user one old entry, as
// any single edit does: its parts wait for the group's end, become one
// entry, and only then does the oldest entry go.
TEST_F(CommitTest, AGroupAtTheLimitDropsOneOldEntryNotOnePerPart) {
    CUndoRedo& history = doc.GetUndoRedo();
    // The loops below count on this limit of 50.
    ASSERT_EQ(history.GetMaxUndo(), 50);
    for (int i = 0; i < 50; ++i) {
        CCommit commit(doc);
        commit.Modify(UNDO_BUTTON_LABEL).SetButtonLabel("edit " + std::to_string(i));
        commit.Push();
    }
    {
        CHistoryGroup group(doc);
        for (int part = 0; part < 3; ++part) {
            CCommit commit(doc);
            commit.Modify(UNDO_BUTTON_LABEL).SetButtonLabel("part " + std::to_string(part));
            commit.Push();
        }
    }
    // The group makes 51 entries and "edit 0" goes, leaving 50. One dropped per part would leave
    // 47 old entries and the compound, 48.
    ASSERT_EQ(history.GetNrOfElements(false), 50);
    std::unique_ptr<CUndoRedoElement> top = history.GetElement(false);
    ASSERT_EQ(top->GetElementType(), UNDO_COMPOUND);
    EXPECT_EQ(top->GetNrOfParts(), 3);
    // Below it every edit but the oldest, newest first.
    for (int i = 49; i >= 1; --i) {
        // Each call removes the entry it returns, so the loop walks down the history.
        std::unique_ptr<CUndoRedoElement> entry = history.GetElement(false);
        ASSERT_NE(entry, nullptr) << i;
        EXPECT_EQ(entry->GetButtonLabel(), "edit " + std::to_string(i));
    }
    EXPECT_FALSE(history.CanUndo());
}

} // namespace
