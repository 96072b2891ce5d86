// Scenarios of a user's session with the whole editor: each ends with the
// model, the history and the file on disk checked.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <wx/wx.h>

#include "e2e_fixture.h"
#include "e2e_steps.h"
#include "editor/dialogs/dlg_add_beep.h"
#include "editor/dialogs/dlg_create_jump.h"
#include "editor/dialogs/dlg_label.h"
#include "editor/documents/commands.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/docview/command_ids.h"
#include "editor/docview/drag_manager.h"
#include "editor/model/action.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/widget_button.h"
#include "editor/properties/action_pages.h"
#include "editor/properties/device_pages.h"
#include "editor/properties/dlg_add_ircode.h"
#include "editor/properties/prop_pages.h"
#include "editor/properties/prop_sheet.h"
#include "editor/shell/config_edit_app.h"
#include "editor/shell/dlg_welcome.h"
#include "editor/shell/main_frame.h"
#include "editor/views/child_frame.h"
#include "editor/views/items/view_page.h"
#include "editor/views/items/view_widget.h"
#include "editor/views/layout/layout_canvas.h"
#include "editor/views/layout/scroll_view_base.h"
#include "editor/views/tree/tree_view.h"
#include "support/documents/history_checks.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_driver.h"

namespace fs = std::filesystem;

using namespace izav::test;

namespace {

// The items of an action page's list, in order.
std::vector<std::string> ActionTexts(CPropPgeActionList& page) {
    std::vector<std::string> texts;
    wxTreeCtrl* tree = page.Tree();
    if (tree->IsEmpty())
        return texts;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId i = tree->GetFirstChild(tree->GetRootItem(), cookie); i.IsOk();
         i = tree->GetNextChild(tree->GetRootItem(), cookie))
        texts.push_back(tree->GetItemText(i).utf8_string());
    return texts;
}

// Scenario 1: a new configuration built through the tree, the layout, the
// label dialog and the Properties sheet (the device's name, a button's IR
// code from the sample database, a beep and a jump), two buttons grouped;
// saved, closed, reopened from the recent list; then the whole history
// walked back and forth.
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

    // The tree: a device after the home device, named "TV" on the label
    // page of the Properties sheet, and two pages in it.
    SelectInTree(tree, "Home");
    E2eSession::Send(ID_INSERT_DEVICE);
    ASSERT_EQ(doc->GetNrOfFolders(), 3);
    auto* tv = dynamic_cast<CFolderDevice*>(Device(*doc, 2));
    ASSERT_NE(tv, nullptr);
    EXPECT_EQ(tv->GetFolderName(), "New Device");
    SelectInTree(tree, "New Device");
    ASSERT_TRUE(E2eSession::Enabled(ID_VIEW_PROPERTIES));
    CPropShtProperties* sheet = OpenProperties();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetSelection(), SET_DEVICE);
    EXPECT_EQ(sheet->GetDevice(), tv);
    ShowTab(*sheet, CPropShtProperties::PAGE_LABEL);
    auto* labelPage = dynamic_cast<CPropPgeLabel*>(sheet->GetPage(CPropShtProperties::PAGE_LABEL));
    ASSERT_NE(labelPage, nullptr);
    EXPECT_EQ(labelPage->LabelEdit()->GetValue(), "New Device");
    Type(labelPage->LabelEdit(), "TV");
    EXPECT_EQ(tv->GetFolderName(), "TV");
    EXPECT_TRUE(FindItem(tree, tree.GetRootItem(), "TV").IsOk()) << "the tree shows the new name";
    E2eSession::Shot("s1", "device-named");
    // The equipment it stands for, from the sample IR code database: the
    // type chosen, its first brand and code set follow.
    ShowTab(*sheet, CPropShtProperties::PAGE_DEVICE_SETTINGS);
    auto* settings = dynamic_cast<CPropPgeDeviceSettings*>(
        sheet->GetPage(CPropShtProperties::PAGE_DEVICE_SETTINGS));
    ASSERT_NE(settings, nullptr);
    const int tvType = settings->Devices()->FindString("TV");
    ASSERT_NE(tvType, wxNOT_FOUND);
    Choose(settings->Devices(), tvType);
    EXPECT_EQ(settings->Brands()->GetStringSelection(), "Kestrelvox");
    EXPECT_EQ(settings->CodeSets()->GetStringSelection(), "TV-A");
    EXPECT_EQ(tv->GetExtendedData().GetDeviceId().GetDeviceId(), 101);
    EXPECT_EQ(tv->GetExtendedData().GetBrandId().GetBrandId(), 301);
    EXPECT_EQ(tv->GetExtendedData().GetCodeSetId().GetCodeSetId(), 9001);
    E2eSession::Shot("s1", "device-settings");
    CloseProperties();
    EXPECT_EQ(PropertiesSheet(), nullptr);

    for (int i = 0; i < 2; ++i) {
        SelectInTree(tree, "TV");
        E2eSession::Send(ID_INSERT_PAGE);
    }
    ASSERT_EQ(tv->GetNrOfFolders(), 2);
    auto* page = dynamic_cast<CFolderPage*>(tv->GetFolder(0));
    auto* other = dynamic_cast<CFolderPage*>(tv->GetFolder(1));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(other, nullptr);
    E2eSession::Shot("s1", "device-and-pages");

    // The layout: the first page opened, three buttons.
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
        ClickOK(dialog);
    });
    E2eSession::Send(ID_EDIT_LABEL);
    EXPECT_EQ(first->GetLabel(), label);
    E2eSession::Shot("s1", "label");

    // The button's actions in the Properties sheet, opened on the button.
    sheet = OpenProperties();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->GetSelection(), SET_BUTTON);
    EXPECT_EQ(sheet->GetButton(), first);
    ShowTab(*sheet, CPropShtProperties::PAGE_BUTTON_ACTIONS);
    auto* actions = dynamic_cast<CPropPgeButtonActions*>(
        sheet->GetPage(CPropShtProperties::PAGE_BUTTON_ACTIONS));
    ASSERT_NE(actions, nullptr);

    // An IR code of the sample database, from the device's code set.
    const std::string beforeCode = izav::test::ModelSnapshot(*doc);
    m_modals.Drive([&](wxDialog* d) {
        auto* dialog = dynamic_cast<CDlgAddIRCodeRIV4100*>(d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Devices()->GetStringSelection(), "TV");
        EXPECT_EQ(dialog->Brands()->GetStringSelection(), "Kestrelvox");
        EXPECT_EQ(dialog->CodeSets()->GetStringSelection(), "TV-A");
        const int volume = dialog->Functions()->FindString("Volume +");
        ASSERT_NE(volume, wxNOT_FOUND);
        Choose(dialog->Functions(), volume);
        EXPECT_EQ(dialog->NameEdit()->GetValue(), "Volume +");
        ClickOK(dialog);
    });
    Click(ButtonLabelled(actions, "Add IR Code ..."));
    ASSERT_EQ(first->GetNrOfActions(), 1);
    const CActionIRCode* code = izav::AsIRCode(first->GetAction(0));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->GetIRCodeType(), IRCODE_NORMAL);
    EXPECT_EQ(code->GetIRCodeName(), "Volume +");
    EXPECT_EQ(first->GetFunctionID().GetFunctionId(), 3);
    EXPECT_EQ(tv->GetExtendedData().GetCodeSetId().GetCodeSetId(), 9001);
    const std::string withCode = izav::test::ModelSnapshot(*doc);
    // One step of the history takes the code and the device's code set back.
    E2eSession::Send(ID_EDIT_UNDO_DOC);
    EXPECT_EQ(izav::test::ModelSnapshot(*doc), beforeCode);
    E2eSession::Send(ID_EDIT_REDO_DOC);
    EXPECT_EQ(izav::test::ModelSnapshot(*doc), withCode);
    E2eSession::Shot("s1", "ir-code");

    // A beep of 1000 Hz, then a jump to the other page.
    m_modals.Drive([&](wxDialog* d) {
        auto* dialog = dynamic_cast<CDlgAddBeep*>(d);
        ASSERT_NE(dialog, nullptr);
        Type(dialog->FrequencyEdit(), "1000");
        ClickOK(dialog);
    });
    Click(ButtonLabelled(actions, "Add Beep ..."));
    ASSERT_EQ(first->GetNrOfActions(), 2);
    const CActionBeep* beep = izav::AsBeep(first->GetAction(1));
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->GetFrequency(), 1000);
    m_modals.Drive([&](wxDialog* d) {
        auto* dialog = dynamic_cast<CDlgCreateJump*>(d);
        ASSERT_NE(dialog, nullptr);
        ChooseTarget(dialog->Tree(), other);
        ClickOK(dialog);
    });
    Click(ButtonLabelled(actions, "Create Jump ..."));
    ASSERT_EQ(first->GetNrOfActions(), 3);
    const CActionAlias* jump = izav::AsAlias(first->GetAction(2));
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->GetAliasType(), ALIAS_JUMP);
    EXPECT_EQ(jump->GetFolderDevice(), tv);
    EXPECT_EQ(jump->GetFolderPage(), other);
    EXPECT_EQ(other->IsLinked(), 1);
    EXPECT_EQ(tv->IsLinked(), 1);
    const std::vector<std::string> shownActions = ActionTexts(*actions);
    EXPECT_EQ(shownActions, (std::vector<std::string>{"IR Code    - Volume +", "Beep: 0.6 sec",
                                                      "Jump to TV - New Page"}));
    E2eSession::Shot("s1", "actions");

    // Two buttons grouped: a click on one, a Ctrl+click on the other.
    auto* second = page->GetWidget(1);
    auto* third = page->GetWidget(2);
    EXPECT_FALSE(E2eSession::Enabled(ID_LAYOUT_GROUP));
    ClickInLayout(*child, second, false);
    ClickInLayout(*child, third, true);
    ASSERT_EQ(E2eSession::App().GetSelection()->GetSelection(), SEL_SEVERAL);
    ASSERT_TRUE(E2eSession::Enabled(ID_LAYOUT_GROUP));
    E2eSession::Send(ID_LAYOUT_GROUP);
    ASSERT_EQ(page->GetNrOfWidgetFrames(), 1);
    EXPECT_TRUE(second->IsGrouped());
    EXPECT_TRUE(third->IsGrouped());
    EXPECT_FALSE(first->IsGrouped());
    E2eSession::Shot("s1", "grouped");

    const std::string built = izav::test::ModelSnapshot(*doc);
    EXPECT_TRUE(izav::test::CheckLinkInvariant(*doc).empty());

    // The history, walked to the start and back to the end, with the sheet
    // open.
    int steps = 0;
    while (E2eSession::Enabled(ID_EDIT_UNDO_DOC) && steps < 100) {
        E2eSession::Send(ID_EDIT_UNDO_DOC);
        EXPECT_TRUE(izav::test::CheckLinkInvariant(*doc).empty()) << "undo " << steps;
        ++steps;
    }
    EXPECT_EQ(izav::test::ModelSnapshot(*doc), start);
    E2eSession::Shot("s1", "undone");
    for (int i = 0; i < steps; ++i)
        E2eSession::Send(ID_EDIT_REDO_DOC);
    EXPECT_FALSE(E2eSession::Enabled(ID_EDIT_REDO_DOC));
    EXPECT_EQ(izav::test::ModelSnapshot(*doc), built);
    EXPECT_TRUE(izav::test::CheckLinkInvariant(*doc).empty());
    E2eSession::Shot("s1", "redone");
    CloseProperties();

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
    EXPECT_EQ(WhatAFileKeeps(izav::test::ModelSnapshot(*reopened)), WhatAFileKeeps(saved));
    EXPECT_FALSE(reopened->GetModified());
    EXPECT_FALSE(reopened->GetUndoRedo().CanUndo());
    E2eSession::Shot("s1", "reopened");

    // What the snapshot holds, said once more where it matters.
    ASSERT_EQ(reopened->GetNrOfFolders(), 3);
    auto* tv2 = dynamic_cast<CFolderDevice*>(Device(*reopened, 2));
    ASSERT_NE(tv2, nullptr);
    EXPECT_EQ(tv2->GetFolderName(), "TV");
    EXPECT_EQ(tv2->GetExtendedData().GetCodeSetId().GetCodeSetId(), 9001);
    ASSERT_EQ(tv2->GetNrOfFolders(), 2);
    auto* page2 = dynamic_cast<CFolderPage*>(tv2->GetFolder(0));
    auto* other2 = dynamic_cast<CFolderPage*>(tv2->GetFolder(1));
    ASSERT_NE(page2, nullptr);
    ASSERT_NE(other2, nullptr);
    ASSERT_EQ(page2->GetNrOfWidgets(), 3);
    auto* first2 = dynamic_cast<CWidgetButton*>(page2->GetWidget(0));
    ASSERT_NE(first2, nullptr);
    EXPECT_EQ(first2->GetLabel(), label);
    EXPECT_EQ(first2->GetFunctionID().GetFunctionId(), 3);
    ASSERT_EQ(first2->GetNrOfActions(), 3);
    ASSERT_NE(izav::AsIRCode(first2->GetAction(0)), nullptr);
    EXPECT_EQ(izav::AsIRCode(first2->GetAction(0))->GetIRCodeType(), IRCODE_NORMAL);
    ASSERT_NE(izav::AsBeep(first2->GetAction(1)), nullptr);
    EXPECT_EQ(izav::AsBeep(first2->GetAction(1))->GetFrequency(), 1000);
    const CActionAlias* jump2 = izav::AsAlias(first2->GetAction(2));
    ASSERT_NE(jump2, nullptr);
    EXPECT_EQ(jump2->GetFolderDevice(), tv2);
    EXPECT_EQ(jump2->GetFolderPage(), other2);
    EXPECT_EQ(other2->IsLinked(), 1);
    EXPECT_EQ(page2->IsLinked(), 0);
    EXPECT_EQ(tv2->IsLinked(), 1);
    EXPECT_TRUE(izav::test::CheckLinkInvariant(*reopened).empty());

    // The reopened button in the sheet: the code is named from the database
    // by the device's code set and the button's function.
    CFrameBase* child2 = E2eSession::ChildOf(reopened);
    ASSERT_NE(child2, nullptr);
    SelectInTree(*child2->GetTreeView(), page2->GetFolderName());
    E2eSession::Send(ID_VIEW_OPENPAGE);
    ASSERT_NE(child2->GetLayoutView()->GetCurrentPageView(), nullptr);
    ClickInLayout(*child2, first2, false);
    sheet = OpenProperties();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->GetButton(), first2);
    ShowTab(*sheet, CPropShtProperties::PAGE_BUTTON_ACTIONS);
    actions = dynamic_cast<CPropPgeButtonActions*>(
        sheet->GetPage(CPropShtProperties::PAGE_BUTTON_ACTIONS));
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(ActionTexts(*actions), shownActions);
    E2eSession::Shot("s1", "reopened-actions");
    CloseProperties();
}

// A new device's first IR code from the sample database, its Settings tab
// never opened: the dialog offers the code set a new device starts with, the
// code is listed by its name before and after saving, and the Settings tab
// names that code set.
TEST_F(E2e, ANewDevicesFirstDatabaseCodeNamesItsCodeSet) {
    const fs::path file = E2eSession::Workspace("scenario1-codeset") / "codes.viz";
    CDocRIV4100* doc = NewConfigurationWithDevicePage(m_modals);
    ASSERT_NE(doc, nullptr);
    CFrameBase* child = E2eSession::ChildOf(doc);
    auto* device = dynamic_cast<CFolderDevice*>(Device(*doc, 2));
    ASSERT_NE(device, nullptr);
    auto* page = dynamic_cast<CFolderPage*>(device->GetFolder(0));
    ASSERT_NE(page, nullptr);
    SelectInTree(*child->GetTreeView(), page->GetFolderName());
    E2eSession::Send(ID_VIEW_OPENPAGE);
    ClickOnPage(*child);
    E2eSession::Send(ID_INSERT_BUTTON);
    ASSERT_EQ(page->GetNrOfWidgets(), 1);
    auto* button = dynamic_cast<CWidgetButton*>(page->GetWidget(0));
    ASSERT_NE(button, nullptr);

    // The button's actions, Add IR Code, "Power".
    auto openActions = [](CFrameBase& frame, CWidgetButton* item) -> CPropPgeButtonActions* {
        ClickInLayout(frame, item, false);
        CPropShtProperties* sheet = OpenProperties();
        if (!sheet || sheet->GetButton() != item)
            return nullptr;
        ShowTab(*sheet, CPropShtProperties::PAGE_BUTTON_ACTIONS);
        return dynamic_cast<CPropPgeButtonActions*>(
            sheet->GetPage(CPropShtProperties::PAGE_BUTTON_ACTIONS));
    };
    CPropPgeButtonActions* actions = openActions(*child, button);
    ASSERT_NE(actions, nullptr);
    const std::string before = izav::test::ModelSnapshot(*doc);
    m_modals.Drive([&](wxDialog* d) {
        auto* dialog = dynamic_cast<CDlgAddIRCodeRIV4100*>(d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Devices()->GetStringSelection(), "Universal");
        EXPECT_EQ(dialog->Brands()->GetStringSelection(), "Generic");
        EXPECT_EQ(dialog->CodeSets()->GetStringSelection(), "Standard");
        const int power = dialog->Functions()->FindString("Power");
        ASSERT_NE(power, wxNOT_FOUND);
        Choose(dialog->Functions(), power);
        ClickOK(dialog);
    });
    Click(ButtonLabelled(actions, "Add IR Code ..."));
    const std::vector<std::string> listed{"IR Code    - Power"};
    EXPECT_EQ(ActionTexts(*actions), listed);
    EXPECT_EQ(button->GetFunctionID().GetFunctionId(), 1);
    const CExtendedData ids = device->GetExtendedData();
    EXPECT_EQ(ids.GetDeviceId().GetDeviceId(), 13);
    EXPECT_EQ(ids.GetBrandId().GetBrandId(), 347);
    EXPECT_EQ(ids.GetCodeSetId().GetCodeSetId(), 9000);
    const std::string withCode = izav::test::ModelSnapshot(*doc);
    E2eSession::Send(ID_EDIT_UNDO_DOC);
    EXPECT_EQ(izav::test::ModelSnapshot(*doc), before);
    E2eSession::Send(ID_EDIT_REDO_DOC);
    EXPECT_EQ(izav::test::ModelSnapshot(*doc), withCode);
    E2eSession::Shot("s1-codeset", "code-added");
    CloseProperties();

    m_modals.ChooseFile(file).Watch([](wxDialog*) {});
    E2eSession::Send(ID_FILE_SAVEAS_DOC);
    ASSERT_TRUE(izav::test::PumpUntil([&] { return !doc->GetModified(); }));
    E2eSession::Send(ID_FILE_CLOSE_DOC);
    ASSERT_TRUE(E2eSession::Documents().empty());
    m_modals.ChooseFile(file).Watch([](wxDialog*) {});
    E2eSession::Send(ID_FILE_OPEN_DOC);
    izav::test::PumpUntil([] { return !E2eSession::Documents().empty(); });
    ASSERT_EQ(E2eSession::Documents().size(), 1u);
    CDocRIV4100* reopened = E2eSession::Documents().front();
    CFrameBase* child2 = E2eSession::ChildOf(reopened);
    ASSERT_NE(child2, nullptr);
    auto* device2 = dynamic_cast<CFolderDevice*>(Device(*reopened, 2));
    ASSERT_NE(device2, nullptr);
    auto* page2 = dynamic_cast<CFolderPage*>(device2->GetFolder(0));
    ASSERT_NE(page2, nullptr);
    SelectInTree(*child2->GetTreeView(), page2->GetFolderName());
    E2eSession::Send(ID_VIEW_OPENPAGE);
    actions = openActions(*child2, dynamic_cast<CWidgetButton*>(page2->GetWidget(0)));
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(ActionTexts(*actions), listed);

    // The device's Settings tab shows the code set the code is of.
    SelectInTree(*child2->GetTreeView(), device2->GetFolderName());
    CPropShtProperties* sheet = OpenProperties();
    ASSERT_NE(sheet, nullptr);
    ShowTab(*sheet, CPropShtProperties::PAGE_DEVICE_SETTINGS);
    auto* settings = dynamic_cast<CPropPgeDeviceSettings*>(
        sheet->GetPage(CPropShtProperties::PAGE_DEVICE_SETTINGS));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->Devices()->GetStringSelection(), "Universal");
    EXPECT_EQ(settings->Brands()->GetStringSelection(), "Generic");
    EXPECT_EQ(settings->CodeSets()->GetStringSelection(), "Standard");
    E2eSession::Shot("s1-codeset", "settings");
    CloseProperties();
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
    // Still unsaved, and the window's title says so.
    EXPECT_EQ(doc->GetTitle(), "Vevarud - [good.viz] *");
    ASSERT_NE(E2eSession::ChildOf(doc), nullptr);
    EXPECT_EQ(E2eSession::ChildOf(doc)->GetTitle().utf8_string(), "Vevarud - [good.viz] *");
    E2eSession::Shot("s6", "save-refused");
}

} // namespace
