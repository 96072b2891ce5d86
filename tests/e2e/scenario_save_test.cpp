// A save and the history: what a save adds to the configuration (the delay
// of a button left without actions) is taken back by Undo with the rest, so
// that Undo past a save gives back what was there before it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <wx/wx.h>

#include "e2e_fixture.h"
#include "e2e_steps.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/undo_redo.h"
#include "editor/docview/command_ids.h"
#include "editor/model/action.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/model_codes.h"
#include "editor/model/widget_button.h"
#include "editor/views/child_frame.h"
#include "support/files/zip_fixture.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_driver.h"

namespace fs = std::filesystem;

using namespace izav::test;

namespace {

CWidgetButton* ButtonLabelledOn(CFolder* page, const std::string& label) {
    auto* p = dynamic_cast<CFolderPage*>(page);
    for (int i = 0; p && i < p->GetNrOfWidgets(); ++i)
        if (auto* b = dynamic_cast<CWidgetButton*>(p->GetWidget(i)); b && b->GetLabel() == label)
            return b;
    return nullptr;
}

std::vector<int> ActionTypes(const CWidgetButton* button) {
    std::vector<int> types;
    for (int i = 0; button && i < button->GetNrOfActions(); ++i)
        types.push_back(button->GetAction(i)->GetActionType());
    return types;
}

// A file's text with the time of its writing left out.
std::string WithoutTimes(const std::string& text) {
    static const std::regex kTimes("<(creationdate|creationtime)>[^<]*</");
    return std::regex_replace(text, kTimes, "<$1></");
}

// The editor saves what it shows under `file`: Save As, the name, the job.
void SaveAs(CModalDriver& modals, CDocRIV4100& doc, const fs::path& file) {
    modals.ChooseFile(file).Watch([](wxDialog*) {});
    E2eSession::Send(ID_FILE_SAVEAS_DOC);
    ASSERT_TRUE(PumpUntil([&] { return !doc.GetModified() && modals.Pending() == 0; }));
}

// A configuration whose button Delta has one action, a jump to TV > Picture,
// saved under `file` by the editor.
void MakeConfigurationWithAJump(CModalDriver& modals, const fs::path& file) {
    CDocRIV4100* made = NewConfigurationWithDevicePage(modals);
    ASSERT_NE(made, nullptr);
    auto* tv = dynamic_cast<CFolderDevice*>(Device(*made, 2));
    ASSERT_NE(tv, nullptr);
    ASSERT_EQ(tv->GetNrOfFolders(), 1);
    auto* picture = dynamic_cast<CFolderPage*>(tv->GetFolder(0));
    tv->SetFolderName("TV");
    picture->SetFolderName("Picture");
    auto delta = std::make_unique<CWidgetButton>();
    delta->SetDocument(made);
    delta->SetWidgetType(WIDGET_BUTTON);
    delta->SetButtonType(BUTTON_TYPE_ORDINARY);
    delta->SetLabel("Delta");
    delta->SetFontSize(12);
    delta->SetDimension(60, 40, false);
    delta->SetPosition(10, 10, false);
    auto jump = std::make_unique<CActionAlias>();
    jump->SetActionType(ACTION_ALIAS);
    jump->SetAliasType(ALIAS_JUMP);
    jump->SetFolderDevice(tv);
    jump->SetFolderPage(picture);
    tv->IncreaseLink();
    picture->IncreaseLink();
    delta->AddAction(std::move(jump));
    dynamic_cast<CFolderPage*>(made->GetFolder(1)->GetFolder(0))->AddWidget(std::move(delta));
    made->SetModified(true);
    SaveAs(modals, *made, file);
}

// Delete the device TV (Yes to its links), Ctrl+S, then Undo as far as the
// history goes and Save As: the file is the one opened, entry for entry.
TEST_F(E2e, UndoPastASaveGivesBackTheConfigurationAsItWas) {
    const fs::path folder = E2eSession::Workspace("save-undo");
    const fs::path original = folder / "original.viz";
    const fs::path opened = folder / "remote.viz";
    const fs::path again = folder / "again.viz";
    MakeConfigurationWithAJump(m_modals, original);
    if (HasFatalFailure())
        return;
    fs::copy_file(original, opened);

    m_modals.ChooseFile(opened).Watch([](wxDialog*) {});
    E2eSession::Send(ID_FILE_OPEN_DOC);
    CDocRIV4100* doc = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        for (CDocRIV4100* d : E2eSession::Documents())
            if (fs::path(d->GetFileName()) == opened)
                doc = d;
        return doc && m_modals.Pending() == 0;
    }));
    CFrameBase* child = E2eSession::ChildOf(doc);
    ASSERT_NE(child, nullptr);
    CFolder* home = doc->GetFolder(1)->GetFolder(0);
    ASSERT_EQ(ActionTypes(ButtonLabelledOn(home, "Delta")), std::vector<int>{ACTION_ALIAS});

    SelectInTree(*child->GetTreeView(), "TV");
    m_modals.AnswerMessage(wxID_YES); // the device is linked
    E2eSession::Send(ID_EDIT_DELETE_DOC);
    ASSERT_TRUE(PumpUntil([&] { return m_modals.Pending() == 0; }));
    ASSERT_EQ(ActionTypes(ButtonLabelledOn(home, "Delta")), std::vector<int>{});

    m_modals.Watch([](wxDialog*) {}); // the save's progress
    E2eSession::Send(ID_FILE_SAVE_DOC);
    ASSERT_TRUE(PumpUntil([&] { return !doc->GetModified() && m_modals.Pending() == 0; }));
    ASSERT_EQ(ActionTypes(ButtonLabelledOn(home, "Delta")), std::vector<int>{ACTION_DELAY});

    while (doc->GetUndoRedo().CanUndo()) {
        const int depth = doc->GetUndoRedo().GetNrOfElements(false);
        E2eSession::Send(ID_EDIT_UNDO_DOC);
        ASSERT_EQ(doc->GetUndoRedo().GetNrOfElements(false), depth - 1);
    }
    EXPECT_EQ(ActionTypes(ButtonLabelledOn(home, "Delta")), std::vector<int>{ACTION_ALIAS});
    EXPECT_TRUE(doc->GetModified()); // its file holds the save's configuration

    SaveAs(m_modals, *doc, again);
    const std::vector<ZipEntryInfo> was = ReadZip(original);
    const std::vector<ZipEntryInfo> is = ReadZip(again);
    ASSERT_EQ(is.size(), was.size());
    for (size_t i = 0; i < was.size(); ++i) {
        EXPECT_EQ(is[i].name, was[i].name);
        EXPECT_TRUE(WithoutTimes(is[i].data) == WithoutTimes(was[i].data))
            << was[i].name << " differs";
    }
}

} // namespace
