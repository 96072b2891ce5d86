// Scenarios of a user's session with the whole editor: each ends with the
// model, the history and the file on disk checked.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <wx/wx.h>

#include "e2e_fixture.h"
#include "e2e_steps.h"
#include "editor/dialogs/dlg_label.h"
#include "editor/documents/commands.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/docview/command_ids.h"
#include "editor/docview/drag_manager.h"
#include "editor/model/folder_page.h"
#include "editor/model/widget_button.h"
#include "editor/shell/config_edit_app.h"
#include "editor/shell/dlg_welcome.h"
#include "editor/shell/main_frame.h"
#include "editor/views/child_frame.h"
#include "editor/views/layout_canvas.h"
#include "editor/views/scroll_view_base.h"
#include "editor/views/tree_view.h"
#include "editor/views/view_page.h"
#include "editor/views/view_widget.h"
#include "support/documents/history_checks.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_driver.h"

namespace fs = std::filesystem;

using namespace izav::test;

namespace {

// Scenario 1: a new configuration built through the tree, the layout and the
// label dialog, saved, closed, reopened from the recent list; then the whole
// history walked back and forth.
TEST_F(E2e, NewConfigurationBuiltSavedAndReopenedFromTheRecentList) {
    const fs::path folder = E2eSession::Workspace("scenario1");
    const fs::path file = folder / "x.viz";
    CDocRIV4100* doc = NewConfiguration(m_modals);
    ASSERT_NE(doc, nullptr);
    CFrameBase* child = E2eSession::ChildOf(doc);
    ASSERT_NE(child, nullptr);
    CTreeViewRIV4100& tree = *child->GetTreeView();
    const std::string start = izav::test::ModelSnapshot(*doc);
    E2eSession::Shot("s1", "new");

    // The tree: a device after the home device, and a page in it.
    SelectInTree(tree, "Home");
    E2eSession::Send(ID_INSERT_DEVICE);
    ASSERT_EQ(doc->GetNrOfFolders(), 3);
    CFolder* tv = Device(*doc, 2);
    EXPECT_EQ(tv->GetFolderName(), "New Device");
    SelectInTree(tree, "New Device");
    E2eSession::Send(ID_INSERT_PAGE);
    ASSERT_EQ(tv->GetNrOfFolders(), 1);
    auto* page = dynamic_cast<CFolderPage*>(tv->GetFolder(0));
    ASSERT_NE(page, nullptr);
    E2eSession::Shot("s1", "device-and-page");

    // The layout: the page opened, three buttons.
    SelectInTree(tree, page->GetFolderName());
    E2eSession::Send(ID_VIEW_OPENPAGE);
    ASSERT_NE(child->GetLayoutView()->GetCurrentPageView(), nullptr);
    ClickOnPage(*child);
    EXPECT_TRUE(E2eSession::Enabled(ID_INSERT_BUTTON));
    for (int i = 0; i < 3; ++i)
        E2eSession::Send(ID_INSERT_BUTTON);
    ASSERT_EQ(page->GetNrOfWidgets(), 3);
    E2eSession::Shot("s1", "three-buttons");

    // The first button's label through the label dialog.
    auto* first = dynamic_cast<CWidgetButton*>(page->GetWidget(0));
    ASSERT_NE(first, nullptr);
    ClickInLayout(*child, first, false);
    ASSERT_EQ(E2eSession::App().GetSelection()->GetSelection(), SEL_BUTTON);
    EXPECT_EQ(E2eSession::App().GetSelection()->GetWidgetButton(), first);
    const std::string label = "Vol+ \xe9 & <1>"; // model text, Windows-1252
    m_modals.Drive([&](wxDialog* d) {
        auto* dialog = dynamic_cast<izav::dialogs::CDlgLabel*>(d);
        ASSERT_NE(dialog, nullptr);
        dialog->GetEdit()->SetValue(wxString::FromUTF8("Vol+ \xc3\xa9 & <1>"));
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(dialog->FindWindow(wxID_OK));
        dialog->ProcessWindowEvent(ok);
    });
    E2eSession::Send(ID_EDIT_LABEL);
    EXPECT_EQ(first->GetLabel(), label);
    E2eSession::Shot("s1", "label");

    const std::string built = izav::test::ModelSnapshot(*doc);
    EXPECT_TRUE(izav::test::CheckLinkInvariant(*doc).empty());

    // The history, walked to the start and back to the end.
    int steps = 0;
    while (E2eSession::Enabled(ID_EDIT_UNDO_DOC) && steps < 100) {
        E2eSession::Send(ID_EDIT_UNDO_DOC);
        ++steps;
    }
    EXPECT_EQ(izav::test::ModelSnapshot(*doc), start);
    E2eSession::Shot("s1", "undone");
    for (int i = 0; i < steps; ++i)
        E2eSession::Send(ID_EDIT_REDO_DOC);
    EXPECT_FALSE(E2eSession::Enabled(ID_EDIT_REDO_DOC));
    EXPECT_EQ(izav::test::ModelSnapshot(*doc), built);
    E2eSession::Shot("s1", "redone");

    // A selected button carries its selection mark in the model, which a
    // file does not keep: the comparison below is of what is saved.
    for (int t = 0; t < doc->GetNrOfFolders(); ++t)
        for (int k = 0; k < doc->GetFolder(t)->GetNrOfFolders(); ++k)
            if (auto* p = dynamic_cast<CFolderPage*>(doc->GetFolder(t)->GetFolder(k)))
                p->ResetAllWidgetsToUnSelectedState();

    // Save As, close, reopen from the recent list.
    // The writing runs as a job under its progress window.
    m_modals.ChooseFile(file).Watch([](wxDialog*) {});
    E2eSession::Send(ID_FILE_SAVEAS_DOC);
    ASSERT_TRUE(izav::test::PumpUntil([&] { return !doc->GetModified(); }));
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_FALSE(doc->GetModified());
    // Saving gives every button and key without actions its dummy delay.
    const std::string saved = izav::test::ModelSnapshot(*doc);

    E2eSession::Send(ID_FILE_CLOSE_DOC);
    ASSERT_TRUE(E2eSession::Documents().empty());
    m_modals.Watch([](wxDialog*) {});
    E2eSession::Send(ID_FILE_MRU_FIRST);
    izav::test::PumpUntil([] { return !E2eSession::Documents().empty(); });
    ASSERT_EQ(E2eSession::Documents().size(), 1u);
    CDocRIV4100* reopened = E2eSession::Documents().front();
    EXPECT_EQ(FileKept(izav::test::ModelSnapshot(*reopened)), FileKept(saved));
    EXPECT_FALSE(reopened->GetModified());
    EXPECT_FALSE(reopened->GetUndoRedo().CanUndo());
    E2eSession::Shot("s1", "reopened");
}

// Scenario 6: bad input through the windows. A damaged VIZ chosen in the open
// dialog: one message, no window, nothing changed. Save As into a folder the
// write fails in (a path below a regular file, which fails even for root):
// one message, the document still modified, the old file untouched.
TEST_F(E2e, BadInputGivesOneMessageAndKeepsEverything) {
    const fs::path folder = E2eSession::Workspace("scenario6");
    const fs::path damaged = folder / "damaged.viz";
    {
        std::ofstream out(damaged, std::ios::binary);
        out << "PK\x03\x04 this is no configuration";
    }
    // Refused before any job starts: the file dialog, then one message.
    m_modals.ChooseFile(damaged).AnswerMessage(wxID_OK);
    E2eSession::Send(ID_FILE_OPEN_DOC);
    izav::test::PumpUntil([&] { return m_modals.Pending() == 0; });
    EXPECT_TRUE(E2eSession::Documents().empty());
    size_t messages = 0;
    for (const auto& shown : m_modals.Shown())
        messages += shown.className == "wxMessageDialog";
    EXPECT_EQ(messages, 1u);
    EXPECT_EQ(m_modals.Shown().size(), 2u);
    E2eSession::Shot("s6", "damaged-refused");

    // A configuration saved once, then a Save As below a regular file.
    CDocRIV4100* doc = NewConfiguration(m_modals);
    ASSERT_NE(doc, nullptr);
    const fs::path good = folder / "good.viz";
    m_modals.ChooseFile(good).Watch([](wxDialog*) {});
    E2eSession::Send(ID_FILE_SAVEAS_DOC);
    ASSERT_TRUE(izav::test::PumpUntil([&] { return !doc->GetModified(); }));
    const std::string before = ReadAll(good);
    ASSERT_FALSE(before.empty());
    doc->SetModified(true);
    // /proc takes no new file, whoever asks (the tests run as root, where a
    // read-only folder of our own would still be written).
    const fs::path blocked = "/proc";
    const size_t shownBefore = m_modals.Shown().size();
    m_modals.ChooseFile(blocked / "x.viz").Watch([](wxDialog*) {}).AnswerMessage(wxID_OK);
    E2eSession::Send(ID_FILE_SAVEAS_DOC);
    izav::test::PumpUntil([&] { return m_modals.Pending() == 0; });
    EXPECT_EQ(m_modals.Shown().size(),
              shownBefore + 3); // the file dialog, the progress, one message
    EXPECT_TRUE(doc->GetModified());
    EXPECT_EQ(ReadAll(good), before);
    E2eSession::Shot("s6", "save-refused");
}

} // namespace
