/*
 * Exercises the base document class without a document family behind it, covering titles, file
 * names, zoom, tables, folders, closing, commands, selection, teardown and database lookup. Where
 * a test needs the running program, a FakeApplication on the stack plays that part and its log
 * records the calls the document makes. A ScriptedNotifier hands out answers queued beforehand and
 * keeps a history of the prompts shown. The close tests declare application, view and notifier
 * before the document, so C++ destroys the document first, while the things it uses still exist.
 */
#include "editor/documents/doc_base.h"

#include <gtest/gtest.h>

#include <thread>

#include "editor/documents/commands.h"
#include "editor/model/folder.h"
#include "editor/model/folder_device.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_panel.h"
#include "editor/model/widget_status_field.h"
#include "support/case_names.h"
#include "support/documents/fake_services.h"
#include "support/scripted_notifier.h"

using izav::MsgAnswer;
using izav::test::FakeApplication;
using izav::test::FakeCodeDatabase;
using izav::test::FakeDocView;
using izav::test::ScriptedNotifier;

namespace {

// A document whose save answers as the test says and counts its calls.
class SavingDoc : public CDocBase {
public:
    // The count rises before the result is looked at, so a failed save still counts as one
    // attempt. The modified mark goes only on success, which lets the close tests tell a failed
    // save from a good one.
    bool SaveFile(bool saveAs) override {
        ++saves;
        if (saveResult)
            SetModified(false);
        return saveResult;
    }
    bool saveResult = true;
    int saves = 0;
};

// The expected numbers are fixed, so numbering has to start at 1 here even if earlier tests in the
// same process made new documents.
TEST(DocBaseTitle, NewDocumentsCountUpAndCarryTheModifiedMarkOnce) {
    FakeApplication app;
    CDocBase first, second;
    first.SetDocTemplateName("Vevarud");
    second.SetDocTemplateName("Vevarud");
    ASSERT_TRUE(first.OnNewDocument());
    ASSERT_TRUE(second.OnNewDocument());
    EXPECT_EQ(first.GetTitle(), "Vevarud - [Untitled1]");
    EXPECT_EQ(second.GetTitle(), "Vevarud - [Untitled2]");
    EXPECT_TRUE(first.IsUntitled());

    // Setting the mark twice must not give two stars, and clearing it twice must not cut anything
    // more from the title.
    first.SetModified(true);
    first.SetModified(true);
    EXPECT_EQ(first.GetTitle(), "Vevarud - [Untitled1] *");
    first.SetModified(false);
    EXPECT_EQ(first.GetTitle(), "Vevarud - [Untitled1]");
    first.SetModified(false);
    EXPECT_EQ(first.GetTitle(), "Vevarud - [Untitled1]");
}

TEST(DocBaseTitle, WithoutMainWindowTheDocumentKeepsItsName) {
    FakeApplication app;
    // Must be set before OnNewDocument. Creation still succeeds without a main window, but no
    // "UntitledN" name is given.
    app.hasMainFrame = false;
    CDocBase doc;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetFileName(), "");
    EXPECT_TRUE(doc.IsUntitled());
}

TEST(DocBaseTitle, TitleNamesTheLastPathPartAndTellsTheViews) {
    FakeApplication app;
    FakeDocView view(app.log);
    CDocBase doc;
    // The view is added before the name is set, so it has to receive the new title through the
    // document.
    doc.AddView(&view);
    doc.SetDocTemplateName("Vevarud");
    ASSERT_TRUE(doc.SetFileName("/home/u/configs/Living room.viz"));
    EXPECT_EQ(doc.GetTitle(), "Vevarud - [Living room.viz]");
    EXPECT_EQ(view.title, doc.GetTitle().Utf8());
    // A backslash separates path parts too, although on Linux it is an ordinary file name
    // character: only "Kitchen.viz" may reach the title.
    ASSERT_TRUE(doc.SetFileName("C:\\Old\\Kitchen.viz"));
    EXPECT_EQ(doc.GetTitle(), "Vevarud - [Kitchen.viz]");
}

TEST(DocBaseTitle, WithoutTemplateTheTypeNameIsEmpty) {
    CDocBase doc;
    ASSERT_TRUE(doc.SetFileName("a.viz"));
    // The separator is kept when the type name is empty, hence the leading space.
    EXPECT_EQ(doc.GetTitle(), " - [a.viz]");
}

// The name itself holds a star, so the mark cannot be found by searching the title for one. Such a
// search would take "best*.viz" as already marked, and cutting at the first star would leave
// "Vevarud - [best".
TEST(DocBaseTitle, AStarInTheFileNameNeitherHidesNorLosesTheMark) {
    CDocBase doc;
    doc.SetDocTemplateName("Vevarud");
    ASSERT_TRUE(doc.SetFileName("/tmp/best*.viz"));
    doc.SetModified(false);
    EXPECT_EQ(doc.GetTitle(), "Vevarud - [best*.viz]");
    doc.SetModified(true);
    EXPECT_EQ(doc.GetTitle(), "Vevarud - [best*.viz] *");
    doc.SetModified(false);
    EXPECT_EQ(doc.GetTitle(), "Vevarud - [best*.viz]");
}

struct FileNameCase {
    size_t length;
    bool accepted;
};
class DocBaseFileName : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(DocBaseFileName, AcceptsOneTo260Characters) {
    CDocBase doc;
    // A valid name comes first so that a refusal is visible: with 0 or 261 characters the call
    // answers false and "old.viz" stays.
    ASSERT_TRUE(doc.SetFileName("old.viz"));
    const std::string name(GetParam().length, 'n');
    EXPECT_EQ(doc.SetFileName(name), GetParam().accepted);
    EXPECT_EQ(doc.GetFileName(), GetParam().accepted ? name : "old.viz");
}
// Both limits are tried from each side: 0 and 261 are refused, 1 and 260 accepted.
INSTANTIATE_TEST_SUITE_P(Lengths, DocBaseFileName,
                         ::testing::Values(FileNameCase{0, false}, FileNameCase{1, true},
                                           FileNameCase{260, true}, FileNameCase{261, false}),
                         izav::test::CaseName);

struct ZoomCase {
    float factor;
    float kept;
};
class DocBaseZoom : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(DocBaseZoom, KeepsOnlyFactorsFromHalfToFour) {
    CDocBase doc;
    // Starts from 2.0 and not the default 1.0, so a refused factor that keeps the old value
    // differs from one that resets to the default.
    doc.SetZoomFactor(2.0f);
    doc.SetZoomFactor(GetParam().factor);
    EXPECT_EQ(doc.GetZoomFactor(), GetParam().kept);
    // Zooming is not an edit: neither an accepted nor a refused factor may cause a save prompt
    // later.
    EXPECT_FALSE(doc.GetModified());
}
// NaN compares false with every number, so a check that refuses values below 0.5 or above 4 would
// let it in; a factor has to be proven inside the range.
INSTANTIATE_TEST_SUITE_P(Bounds, DocBaseZoom,
                         ::testing::Values(ZoomCase{0.5f, 0.5f}, ZoomCase{4.0f, 4.0f},
                                           ZoomCase{0.49f, 2.0f}, ZoomCase{4.01f, 2.0f},
                                           ZoomCase{0.0f, 2.0f}, ZoomCase{-1.0f, 2.0f},
                                           ZoomCase{std::numeric_limits<float>::quiet_NaN(), 2.0f}),
                         izav::test::CaseName);

TEST(DocBaseZoom, NewDocumentIsAtOneAndNoDocumentAnswersZero) {
    CDocBase doc;
    EXPECT_EQ(doc.GetZoomFactor(), 1.0f);
    EXPECT_EQ(ZoomOf(&doc), 1.0f);
    // Zero lies outside the accepted range of 0.5 to 4, so it cannot be mistaken for a real
    // document's zoom.
    EXPECT_EQ(ZoomOf(nullptr), 0.0f);
}

TEST(DocBaseUndoInProgress, TheGuardRestoresTheFlagOnEveryPath) {
    CDocBase doc;
    {
        // The guard has to put back the value it found, not simply clear the flag: when the inner
        // guard ends, the outer one still needs it set.
        CUndoInProgressGuard guard(doc);
        EXPECT_TRUE(doc.IsUndoInProgress());
        { CUndoInProgressGuard inner(doc); }
        EXPECT_TRUE(doc.IsUndoInProgress());
    }
    EXPECT_FALSE(doc.IsUndoInProgress());
    try {
        CUndoInProgressGuard guard(doc);
        // Stack unwinding runs the guard's destructor, so a failing step cannot leave the flag
        // set.
        throw std::runtime_error("step failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(doc.IsUndoInProgress());
}

TEST(DocBaseTables, GettersOutOfRangeAnswerZeroOrAnEmptyGID) {
    CDocBase doc;
    EXPECT_EQ(doc.AddColor(0x112233), 0);
    EXPECT_EQ(doc.AddColor(0x445566), 1);
    EXPECT_EQ(doc.AddFont(8), 0);
    CGID gid;
    gid.SetGID(1033);
    gid.SetName("Browse Backward");
    EXPECT_EQ(doc.AddGID(gid), 0);

    // The tables hold two colours, one font and one GID, so 2 is exactly one past the last colour.
    for (int bad : {-1, 2, 1000}) {
        EXPECT_EQ(doc.GetColor(bad), 0u) << bad;
        EXPECT_EQ(doc.GetFontSize(bad), 0) << bad;
        EXPECT_EQ(doc.GetGID(bad), CGID()) << bad;
    }
    EXPECT_EQ(doc.GetGID(0), gid);
    // The name is looked up by the GID's number, 1033, not by its place in the table, 0.
    EXPECT_EQ(doc.GetGIDName(1033), "Browse Backward");
    EXPECT_EQ(doc.GetGIDName(1040), "");
    // Gives the index AddColor returned for this value. As a missing colour answers 0 as well, a
    // caller cannot tell a miss from a hit on the first entry.
    EXPECT_EQ(doc.GetNomColor(0x445566), 1);
    EXPECT_EQ(doc.GetNomColor(0x999999), 0); // not found reads as the first entry
}

TEST(DocBaseTables, ConstructionLeavesEverythingEmpty) {
    CDocBase doc;
    EXPECT_EQ(doc.GetNrOfFolders(), 0);
    EXPECT_EQ(doc.GetNrOfBitmaps(), 0);
    EXPECT_EQ(doc.GetNrOfColors(), 0);
    EXPECT_EQ(doc.GetNrOfFonts(), 0);
    EXPECT_EQ(doc.GetNrOfGIDs(), 0);
    EXPECT_EQ(doc.GetPalette(), nullptr);
    EXPECT_EQ(doc.GetDSN(), "");
    EXPECT_FALSE(doc.GetModified());
    EXPECT_TRUE(doc.IsUntitled());
    EXPECT_FALSE(doc.IsSaveAsRequired());
    EXPECT_FALSE(doc.IsClosing());
    EXPECT_FALSE(doc.IsUndoInProgress());
    EXPECT_EQ(doc.GetUndoRedo().GetMaxUndo(), 50);
    EXPECT_EQ(doc.GetUndoRedo().GetMaxRedo(), 50);
    EXPECT_EQ(doc.GetLayoutView(), nullptr);
    // Nothing is modified, so the answer is yes without a prompt; no notifier is installed here.
    EXPECT_TRUE(doc.SaveModified());
}

TEST(DocBaseFolders, ForwardsGiveTheDocumentAndRefuseNull) {
    CDocBase doc;
    EXPECT_EQ(doc.AddFolder(nullptr), -1);
    EXPECT_FALSE(doc.InserFolderAt(0, nullptr));
    auto root = std::make_unique<CFolderHome>();
    // Ownership moves into the document, but the object itself stays where it is, so the raw
    // pointer can still be used for the checks.
    CFolder* rootRaw = root.get();
    EXPECT_EQ(doc.AddFolder(std::move(root)), 0);
    EXPECT_EQ(rootRaw->GetDocument(), &doc);
    EXPECT_EQ(doc.FindSubFolder(rootRaw), 0);
    EXPECT_EQ(doc.FindSubFolder(nullptr), -1);
    EXPECT_EQ(doc.GetFolder(1), nullptr);
    EXPECT_EQ(doc.GetFolder(-1), nullptr);
    EXPECT_FALSE(doc.RemoveFolder(3));

    // A plain document is not of the network family: no default keys.
    auto device = std::make_unique<CFolderDevice>();
    device->SetFolderType(FOLDER_DEVICE);
    CFolder* deviceRaw = device.get();
    EXPECT_TRUE(doc.InserFolderAt(1, std::move(device)));
    EXPECT_EQ(deviceRaw->GetNrOfHardkeys(), 0);

    // Detaching hands ownership back to the caller and keeps the same object alive, whereas
    // RemoveFolder below returns only whether it succeeded.
    std::unique_ptr<CFolder> detached = doc.DetachFolder(1);
    EXPECT_EQ(detached.get(), deviceRaw);
    EXPECT_EQ(doc.GetNrOfFolders(), 1);
    EXPECT_TRUE(doc.RemoveFolder(0));
    EXPECT_EQ(doc.GetNrOfFolders(), 0);
}

struct FilterCase {
    std::string filter;
    int index;
    int type;
};
class DocBaseFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(DocBaseFilter, CountsDescriptionPatternPairsFromOne) {
    EXPECT_EQ(CDocBase::GetDocTypeFromFilter(GetParam().filter, GetParam().index), GetParam().type);
}
// The index picks a pair, counted from 1, and the pattern in it decides the type. In the two-pair
// filter, index 2 reaches "*.viz" and gives 4, while index 1 reaches "*.*", which has no type, and
// gives -1. A pattern without its closing bar does not count, so the same text cut short gives -1.
INSTANTIATE_TEST_SUITE_P(
    Pairs, DocBaseFilter,
    ::testing::Values(
        FilterCase{"Vevarud Configuration Files (*.viz)|*.viz|", 1, 4},
        FilterCase{"Vevarud Configuration Files (*.viz)|*.viz|", 2, -1},
        FilterCase{"Vevarud Configuration Files (*.viz)|*.viz|", 0, -1},
        FilterCase{"All Files (*.*)|*.*|Vevarud Configuration Files (*.viz)|*.viz|", 2, 4},
        FilterCase{"All Files (*.*)|*.*|Vevarud Configuration Files (*.viz)|*.viz|", 1, -1},
        FilterCase{"Vevarud Configuration Files (*.viz)|*.viz", 1, -1}, FilterCase{"", 1, -1}),
    izav::test::CaseName);

TEST(DocBaseFilter, UsesTheApplicationsFilter) {
    FakeApplication app;
    EXPECT_EQ(CDocBase::GetDocTypeFromFilter(1), 4);
    EXPECT_EQ(CDocBase::GetDocTypeFromFilter(2), -1);
}

TEST(DocBaseProgress, TextIsReadWholeWhileAnotherThreadReplacesIt) {
    CDocBase doc;
    // Different letters and lengths make a torn read show, either as mixed letters or as a wrong
    // length.
    const std::string a(1000, 'a'), b(2000, 'b');
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i)
            doc.SetProgressText(izav::UiText::FromUtf8(i % 2 ? a : b));
    });
    for (int i = 0; i < 2000; ++i) {
        const std::string t = doc.GetProgressText().Utf8();
        // Empty is allowed because the reader may run before the first write. EXPECT is used and
        // not ASSERT, since leaving the test early would destroy a thread not yet joined, which
        // ends the process.
        EXPECT_TRUE(t.empty() || t == a || t == b);
    }
    // The writer uses the document and both strings by reference, so it must finish before they go
    // out of scope.
    writer.join();
}

// The close prompt of a modified document, by answer and save result.
struct CloseCase {
    MsgAnswer answer;
    bool saveResult;
    bool closes; // OnFileCloseFromFrame's answer
    bool staysModified;
    // Expected number of SaveFile calls, failed ones included.
    int saves;
};
class DocBaseClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(DocBaseClose, FrameCloseFollowsTheAnswer) {
    const CloseCase c = GetParam();
    FakeApplication app;
    ScriptedNotifier prompt;
    // The answer is queued ahead because the prompt is asked and answered inside the close call.
    prompt.Answer(c.answer);
    SavingDoc doc;
    doc.saveResult = c.saveResult;
    ASSERT_TRUE(doc.SetFileName("/tmp/room.viz"));
    doc.SetModified(true);

    EXPECT_EQ(doc.OnFileCloseFromFrame(), c.closes);
    EXPECT_EQ(doc.GetModified(), c.staysModified);
    EXPECT_EQ(doc.saves, c.saves);
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History()[0].text,
              "Do you want to save the changes you made to /tmp/room.viz?");
    EXPECT_EQ(prompt.History()[0].buttons, izav::MsgButtons::YesNoCancel);
    EXPECT_EQ(prompt.History()[0].icon, izav::MsgIcon::Warning);
    // The file joins the recent list only after a save that succeeded; answering No closes the
    // document without listing it.
    EXPECT_EQ(app.log.Contains("AddToRecent /tmp/room.viz"),
              c.answer == MsgAnswer::Yes && c.saveResult);
}

TEST_P(DocBaseClose, CloseCommandClosesTheFrameOnlyWhenTheAnswerAllows) {
    const CloseCase c = GetParam();
    FakeApplication app;
    FakeDocView view(app.log);
    ScriptedNotifier prompt;
    prompt.Answer(c.answer);
    SavingDoc doc;
    doc.AddView(&view);
    doc.saveResult = c.saveResult;
    ASSERT_TRUE(doc.SetFileName("/tmp/room.viz"));
    doc.SetModified(true);

    doc.OnFileClose();
    // OnFileClose returns nothing, so its decision is read from the log: the frame is asked to
    // close only when the answer allows it.
    EXPECT_EQ(app.log.Contains("PostCloseFrame"), c.closes);
    // After No the mark is cleared although nothing was saved, so the frame's own close finds an
    // unmodified document and does not ask again.
    EXPECT_EQ(doc.GetModified(), !c.closes);
    EXPECT_EQ(doc.saves, c.saves);
}
INSTANTIATE_TEST_SUITE_P(
    Answers, DocBaseClose,
    ::testing::Values(CloseCase{MsgAnswer::Cancel, true, false, true, 0},
                      CloseCase{MsgAnswer::Yes, true, true, false, 1},
                      // The save was cancelled in its file dialog: the window stays.
                      CloseCase{MsgAnswer::Yes, false, false, true, 1},
                      CloseCase{MsgAnswer::No, true, true, false, 0}),
    izav::test::CaseName);

TEST(DocBaseClose, AnUnmodifiedDocumentClosesWithoutAsking) {
    FakeApplication app;
    FakeDocView view(app.log);
    ScriptedNotifier prompt;
    SavingDoc doc;
    doc.AddView(&view);
    EXPECT_TRUE(doc.OnFileCloseFromFrame());
    doc.OnFileClose();
    EXPECT_TRUE(prompt.History().empty());
    EXPECT_TRUE(app.log.Contains("PostCloseFrame"));
    EXPECT_EQ(doc.saves, 0);
}

TEST(DocBaseClose, ADocumentThatCannotSaveIsNotClosedOnYes) {
    FakeApplication app;
    FakeDocView view(app.log);
    ScriptedNotifier prompt;
    // Two answers are queued because both ways of closing below ask their own question.
    prompt.Answer(MsgAnswer::Yes);
    prompt.Answer(MsgAnswer::Yes);
    CDocBase doc; // no family: nothing can write it
    doc.AddView(&view);
    doc.SetModified(true);
    EXPECT_FALSE(doc.SaveFile(false));
    EXPECT_FALSE(doc.OnFileCloseFromFrame());
    doc.OnFileClose();
    EXPECT_TRUE(doc.GetModified());
    EXPECT_FALSE(app.log.Contains("PostCloseFrame"));
}

TEST(DocBaseClose, AViewWithoutFrameKeepsTheModifiedMark) {
    FakeApplication app;
    FakeDocView view(app.log);
    // With no frame to close, the document stays open after No, so its unsaved changes must stay
    // marked.
    view.hasFrame = false;
    ScriptedNotifier prompt;
    prompt.Answer(MsgAnswer::No);
    SavingDoc doc;
    doc.AddView(&view);
    doc.SetModified(true);
    doc.OnFileClose();
    EXPECT_TRUE(doc.GetModified());
}

TEST(DocBaseCommands, RecentFilesGoToTheMainFrameAndUndoFollowsTheHistory) {
    FakeApplication app;
    CDocBase doc;
    EXPECT_TRUE(doc.OnCommand(ID_FILE_MRU_FIRST + 3));
    EXPECT_TRUE(app.log.Contains("OnRecentFileSelect 57619"));
    EXPECT_FALSE(doc.OnCommand(ID_FILE_MRU_LAST + 1));
    // An optional holding false means the command is known but disabled, here because the history
    // is empty; nullopt means this class does not handle the command.
    EXPECT_EQ(doc.OnUpdateCommand(ID_EDIT_UNDO_DOC), std::optional<bool>(false));
    EXPECT_EQ(doc.OnUpdateCommand(ID_EDIT_REDO_DOC), std::optional<bool>(false));
    EXPECT_EQ(doc.OnUpdateCommand(ID_INSERT_DEVICE), std::nullopt);
}

TEST(DocBaseSelection, SelectedWidgetFollowsTheSelectionKind) {
    FakeApplication app;
    CDocBase doc;
    CWidgetButton button;
    CWidgetPanel panel;
    CWidgetStatusField field;
    app.selection.button = &button;
    app.selection.panel = &panel;
    app.selection.statusField = &field;
    // All three widget pointers are set throughout, so only the kind decides which is returned: 2
    // the button, 3 the panel, 4 the status field, and 5 none of them.
    app.selection.kind = 2;
    EXPECT_EQ(doc.GetSelectedWidget(), &button);
    app.selection.kind = 3;
    EXPECT_EQ(doc.GetSelectedWidget(), &panel);
    app.selection.kind = 4;
    EXPECT_EQ(doc.GetSelectedWidget(), &field);
    app.selection.kind = 5;
    EXPECT_EQ(doc.GetSelectedWidget(), nullptr);
}

TEST(DocBaseSelection, DestroyingTheSelectedDocumentClearsTheSelectionFirst) {
    FakeApplication app;
    auto doc = std::make_unique<CDocBase>();
    CDocBase other;
    // The selection belongs to another document, so destroying this one must leave it alone.
    app.selection.SetSelection(5, &other);
    doc.reset();
    EXPECT_FALSE(app.log.Contains("UnSelectAll"));

    doc = std::make_unique<CDocBase>();
    CDocBase* raw = doc.get();
    app.selection.SetSelection(2, raw);
    // Clears earlier entries so that the exact comparison below sees only the calls made by the
    // destruction.
    app.log.Clear();
    doc.reset();
    // The order matters: the selection still points at the document, so it is dropped before the
    // application hears that the document is gone.
    EXPECT_EQ(app.log.calls, (std::vector<std::string>{"UnSelectAll", "OnDocumentDestroyed"}));
    EXPECT_EQ(app.selection.GetDocument(), nullptr);
    // Only the address is compared; the object behind it no longer exists.
    EXPECT_EQ(app.destroyed.back(), raw);
}

// A history entry that, as it is destroyed, looks at the tree it referred to.
class TreeWatchingElement : public CUndoRedoElement {
public:
    // Holds references only: the document must still be usable when this entry is destroyed, and
    // the counter must outlive both.
    TreeWatchingElement(CDocBase& doc, int& foldersSeen) : m_doc(doc), m_seen(foldersSeen) {}
    // Runs from within the document's own destruction. Reading the folder count and the first
    // folder's name works only if the tree has not been torn down yet.
    ~TreeWatchingElement() override {
        m_seen = m_doc.GetNrOfFolders();
        m_closing = m_doc.IsClosing();
        if (m_doc.GetFolder(0))
            m_doc.GetFolder(0)->GetFolderName(); // must still be alive
    }
    bool RefersTo(const void*) const override { return false; }
    bool m_closing = false;

private:
    CDocBase& m_doc;
    int& m_seen;
};

TEST(DocBaseDestruction, TheHistoryGoesBeforeTheTree) {
    // Lives outside the inner scope so it can be read after the document is gone. Starting at -1
    // shows whether an entry's destructor ran at all; 1 means it still saw the root folder.
    int seen = -1;
    {
        CDocBase doc;
        auto root = std::make_unique<CFolderHome>();
        root->SetFolderName("Vevarud");
        doc.AddFolder(std::move(root));
        doc.GetUndoRedo().AddElement(std::make_unique<TreeWatchingElement>(doc, seen), false,
                                     false);
        // Both entries write to the same counter, so the final check sees the one destroyed last.
        doc.GetUndoRedo().AddElement(std::make_unique<TreeWatchingElement>(doc, seen), true, false);
    }
    EXPECT_EQ(seen, 1);
}

TEST(DocBaseFunctionName, LooksTheNameUpThroughTheApplicationsDatabase) {
    FakeApplication app;
    FakeCodeDatabase database;
    // The key is the three numbers of the extended data followed by the function number, so asking
    // for 6 finds no row and gives an empty name.
    database.rows[{13, 347, 9000, 5}] = "Power";
    int opens = 0;
    app.openDatabase = [&](const std::string&) -> ICodeDatabase* {
        ++opens;
        return &database;
    };
    CDocBase doc;
    doc.SetDSN("ODBC;UID=Admin;PWD=x1;DSN=RIV4100DAT");
    CExtendedData data; // 13, 347, 9000
    EXPECT_EQ(doc.GetFunctionName(data, 5), "Power");
    EXPECT_EQ(app.lastConnectText, "ODBC;UID=Admin;PWD=x1;DSN=RIV4100DAT");
    EXPECT_EQ(doc.GetFunctionName(data, 6), "");
    EXPECT_EQ(opens, 1); // the open connection is used again
    // Two lookups open and close the database object twice, the one without a result included,
    // while the application is asked for a connection once.
    EXPECT_EQ(database.opened, 2);
    EXPECT_EQ(database.closed, 2);
}

TEST(DocBaseFunctionName, NoDatabaseGivesAnEmptyName) {
    CDocBase doc;
    EXPECT_EQ(doc.GetFunctionName(CExtendedData(), 5), ""); // no application
    FakeApplication app;                                    // database cannot be opened
    EXPECT_EQ(doc.GetFunctionName(CExtendedData(), 5), "");
    // Shows that the second lookup did reach the application, so its empty name comes from the
    // failed open.
    EXPECT_TRUE(app.log.Contains("OpenDatabase"));
}

} // namespace
