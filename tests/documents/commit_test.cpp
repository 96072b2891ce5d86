#include "editor/documents/commit.h"

#include <gtest/gtest.h>

#include "editor/documents/doc_base.h"
#include "support/documents/fake_services.h"

using izav::test::CallLog;
using izav::test::FakeApplication;
using izav::test::FakeDocView;

namespace {

struct CommitTest : ::testing::Test {
    FakeApplication app;
    CDocBase doc;
    CallLog log;
    FakeDocView view{log};
    CViewRegistration registration = doc.RegisterView(&view);
};

TEST_F(CommitTest, APushRecordsTheEntriesMarksModifiedAndSendsEachHintOnce) {
    doc.GetUndoRedo().AddElement(std::make_unique<CUndoRedoElement>(), true, false);
    ASSERT_TRUE(doc.GetUndoRedo().CanRedo());

    CCommit commit(doc);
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

} // namespace
