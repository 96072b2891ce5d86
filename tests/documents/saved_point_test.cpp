// The modified mark follows the saved point in the history: a document is
// modified exactly when the configuration it shows is not the one last saved.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/documents/commands.h"
#include "editor/documents/commit.h"
#include "editor/model/widget_button.h"
#include "support/documents/doc_fixture.h"
#include "support/documents/history_checks.h"
#include "support/scripted_notifier.h"

namespace {

// A new document named walk1.viz with one button on the home page; labels
// are changed the way the label editors record them.
class SavedPoint : public ::testing::Test {
public:
    SavedPoint() {
        f.NewDocument();
        f.doc->SetFileName("walk1.viz");
        auto b = std::make_unique<CWidgetButton>();
        b->SetWidgetType(WIDGET_BUTTON);
        b->SetLabel("Start");
        b->SetDimension(40, 60, false);
        button = b.get();
        HomePage()->AddWidget(std::move(b));
        Save();
        f.app.frame.OpenSheet(false);
    }
    CFolderPage* HomePage() const {
        return dynamic_cast<CFolderPage*>(f.doc->GetFolder(1)->GetFolder(0));
    }
    // What a successful save does to the document.
    void Save() { f.doc->SetModified(false); }
    void Label(const std::string& label) {
        CCommit commit(*f.doc);
        CUndoRedoElement& e = commit.Modify(UNDO_BUTTON_LABEL);
        e.SetWidgetButton(button);
        e.SetFolderPage(HomePage());
        e.SetButtonLabel(button->GetLabel());
        button->SetLabel(label);
        commit.Hint({HINT_SELECTION_LABEL, nullptr, button}).Push();
    }
    void Zoom(float factor) {
        CCommit commit(*f.doc);
        commit.Modify(UNDO_ZOOM).SetZoomFactor(f.doc->GetZoomFactor());
        f.doc->SetZoomFactor(factor);
        commit.KeepRedo().NotModifying().Push();
    }
    void Undo(int times = 1) {
        for (int i = 0; i < times; ++i)
            ASSERT_TRUE(f.doc->OnCommand(ID_EDIT_UNDO_DOC));
    }
    void Redo(int times = 1) {
        for (int i = 0; i < times; ++i)
            ASSERT_TRUE(f.doc->OnCommand(ID_EDIT_REDO_DOC));
    }
    bool Modified() const { return f.doc->GetModified(); }
    std::string Title() const { return f.doc->GetTitle().Utf8(); }

    izav::test::DocFixture f;
    izav::test::ScriptedNotifier notifier;
    CWidgetButton* button = nullptr;
};

TEST_F(SavedPoint, SevenEditsAndSevenUndosAreTheSavedFileAgain) {
    const std::string saved = izav::test::ModelSnapshot(*f.doc);
    for (int i = 0; i < 7; ++i)
        Label("Edit " + std::to_string(i));
    EXPECT_TRUE(Modified());
    EXPECT_EQ(Title(), "Vevarud - [walk1.viz] *");
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(Modified()) << "still " << 7 - i << " edits away";
        Undo();
    }
    EXPECT_EQ(izav::test::ModelSnapshot(*f.doc), saved);
    EXPECT_FALSE(Modified());
    EXPECT_EQ(Title(), "Vevarud - [walk1.viz]");
    // Closing asks nothing: there is nothing to save.
    EXPECT_TRUE(f.doc->OnFileCloseFromFrame());
    EXPECT_TRUE(notifier.History().empty());
    Redo();
    EXPECT_TRUE(Modified());
    EXPECT_EQ(Title(), "Vevarud - [walk1.viz] *");
}

// Where the history stands against the saved point, walked both ways.
TEST_F(SavedPoint, TheMarkIsSetExactlyWhereTheHistoryStandsElsewhere) {
    Label("A");
    Label("B");
    Save(); // saved after B
    Label("C");
    struct Step {
        const char* what;
        int command;
        bool modified;
    };
    const Step steps[] = {
        {"undo C: the saved point", ID_EDIT_UNDO_DOC, false},
        {"undo B: before it", ID_EDIT_UNDO_DOC, true},
        {"undo A", ID_EDIT_UNDO_DOC, true},
        {"redo A", ID_EDIT_REDO_DOC, true},
        {"redo B: the saved point again", ID_EDIT_REDO_DOC, false},
        {"redo C: past it", ID_EDIT_REDO_DOC, true},
        {"undo C", ID_EDIT_UNDO_DOC, false},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(f.doc->OnCommand(s.command)) << s.what;
        EXPECT_EQ(Modified(), s.modified) << s.what;
        EXPECT_EQ(Title().ends_with(" *"), s.modified) << s.what;
    }
}

// The saved point can be lost for good: behind a new edit that ended the redo
// history, or off the bottom of a full undo stack; the document then stays
// modified whatever is undone.
TEST_F(SavedPoint, ASavedPointNoEntryLeadsToStaysOutOfReach) {
    struct Case {
        const char* name;
        void (*run)(SavedPoint&);
    };
    const Case cases[] = {
        {"the redo history holding it was ended",
         [](SavedPoint& t) {
             t.Label("A");
             t.Save();
             t.Undo();
             t.Label("B"); // ends the redo entry that led to the save
             t.Undo();
         }},
        {"the oldest entries were dropped",
         [](SavedPoint& t) {
             t.f.doc->GetUndoRedo().SetMaxUndo(3);
             for (const char* label : {"A", "B", "C", "D"})
                 t.Label(label);
             t.Undo(3);
         }},
        {"an import or merge changed it without an entry",
         [](SavedPoint& t) {
             t.f.doc->SetModified(true);
             t.Label("A");
             t.Undo();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavedPoint& t = *this;
        t.Label("reset");
        t.Save();
        c.run(t);
        EXPECT_TRUE(Modified());
        EXPECT_TRUE(Title().ends_with(" *"));
        f.doc->GetUndoRedo().SetMaxUndo(50);
    }
}

// A zoom step is no edit: neither it nor its undo moves the document away
// from its saved point, and the hints-only notice that follows a page's
// recorded change does not either.
TEST_F(SavedPoint, ZoomStepsAndHintNoticesLeaveTheSavedPointWhereItIs) {
    Zoom(2.0f);
    EXPECT_FALSE(Modified());
    Undo();
    EXPECT_FALSE(Modified());
    Label("A");
    CCommit notice(*f.doc);
    notice.Hint(CUpdateHint{HINT_SELECTION_LABEL}).Push();
    Zoom(3.0f);
    EXPECT_TRUE(Modified());
    Undo(2); // the zoom, then the label
    EXPECT_FALSE(Modified());
    Redo(2); // the label, then the zoom
    EXPECT_TRUE(Modified());
    Undo(); // the zoom
    EXPECT_TRUE(Modified());
    Undo(); // the label
    EXPECT_FALSE(Modified());
}

// A notice without an entry on a document at its saved point marks it: a
// change that no entry recorded must never look saved.
TEST_F(SavedPoint, AChangeRecordedWithoutAnEntryMarksTheDocument) {
    CCommit notice(*f.doc);
    notice.Hint(CUpdateHint{HINT_SELECTION_LABEL}).Push();
    EXPECT_TRUE(Modified());
}

} // namespace
