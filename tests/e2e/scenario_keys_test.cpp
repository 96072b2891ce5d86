// The configuration window's menu bar as the toolkit updates it when a menu
// opens: every item shows the same enable state as the command's rule that
// the toolbar, the keys and the scenarios' own checks ask.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/wx.h>

#include "e2e_fixture.h"
#include "e2e_steps.h"
#include "editor/documents/commands.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/property_services.h"
#include "editor/docview/command_ids.h"
#include "editor/model/folder_device.h"
#include "editor/properties/device_pages.h"
#include "editor/properties/prop_sheet.h"
#include "editor/shell/command_table.h"
#include "editor/shell/main_frame.h"
#include "editor/views/child_frame.h"
#include "editor/views/layout/scroll_view_base.h"
#include "editor/views/tree/tree_view.h"
#include "platform/registry.h"
#include "support/gui/gui_environment.h"

using namespace izav::test;

namespace {

// Every command item of the bar's menus and their submenus, in menu order.
void ForEachMenuItem(wxMenuBar& bar, const std::function<void(wxMenuItem*)>& visit) {
    const std::function<void(wxMenu*)> walk = [&](wxMenu* menu) {
        for (wxMenuItem* item : menu->GetMenuItems()) {
            if (item->GetSubMenu())
                walk(item->GetSubMenu());
            else if (!item->IsSeparator())
                visit(item);
        }
    };
    for (size_t m = 0; m < bar.GetMenuCount(); ++m)
        walk(bar.GetMenu(m));
}

// Each item of the window's menus, updated the way an opened menu is,
// against the rule asked through the window.
void ExpectMenusFollowTheRules(CFrameBase& child, const std::string& where) {
    wxMenuBar* bar = child.GetMenuBar();
    ASSERT_NE(bar, nullptr);
    for (size_t m = 0; m < bar->GetMenuCount(); ++m)
        bar->GetMenu(m)->UpdateUI(); // submenus with their menu
    ForEachMenuItem(*bar, [&](wxMenuItem* item) {
        const int command = izav::CommandOfWxId(item->GetId());
        EXPECT_EQ(item->IsEnabled(), E2eSession::Enabled(command))
            << where << ": " << item->GetItemLabelText().utf8_string();
    });
    wxToolBar* tools = E2eSession::Frame().GetToolBar();
    ASSERT_NE(tools, nullptr);
    tools->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
    for (size_t t = 0; t < tools->GetToolsCount(); ++t) {
        const wxToolBarToolBase* tool = tools->GetToolByPos(static_cast<int>(t));
        if (tool->IsSeparator())
            continue;
        const int command = izav::CommandOfWxId(tool->GetId());
        EXPECT_EQ(tool->IsEnabled(), E2eSession::Enabled(command)) << where << ": tool " << command;
    }
}

// The state an opened menu shows for one command.
bool MenuShowsEnabled(CFrameBase& child, int command) {
    wxMenuItem* item = child.GetMenuBar()->FindItem(izav::WxIdOfCommand(command));
    return item && item->IsEnabled();
}

TEST_F(E2e, AnOpenedMenuShowsTheSameEnableStateAsItsCommandsRule) {
    CDocRIV4100* doc = NewConfiguration(m_modals);
    ASSERT_NE(doc, nullptr);
    CFrameBase* child = E2eSession::ChildOf(doc);
    ASSERT_NE(child, nullptr);
    CTreeViewRIV4100& tree = *child->GetTreeView();
    ExpectMenusFollowTheRules(*child, "new");
    EXPECT_FALSE(MenuShowsEnabled(*child, ID_EDIT_UNDO_DOC));
    SelectInTree(tree, "Home");
    ExpectMenusFollowTheRules(*child, "Home");
    EXPECT_TRUE(MenuShowsEnabled(*child, ID_INSERT_PAGE));
    EXPECT_TRUE(MenuShowsEnabled(*child, ID_EDIT_LABEL));
    E2eSession::Send(ID_INSERT_DEVICE);
    SelectInTree(tree, "New Device");
    ExpectMenusFollowTheRules(*child, "New Device");
    EXPECT_TRUE(MenuShowsEnabled(*child, ID_EDIT_UNDO_DOC));
    EXPECT_TRUE(MenuShowsEnabled(*child, ID_EDIT_DELETE_DOC));
    doc->SetModified(false);
}

// View > Zoom In and Zoom Out and the layout toolbox's zoom buttons, with a
// page open and selected: enabled as the zoom rule says, and they zoom.
TEST_F(E2e, TheMenuAndTheToolboxZoomTheOpenPage) {
    CDocRIV4100* doc = NewConfigurationWithDevicePage(m_modals);
    ASSERT_NE(doc, nullptr);
    CFrameBase* child = E2eSession::ChildOf(doc);
    ASSERT_NE(child, nullptr);
    auto* device = dynamic_cast<CFolderDevice*>(Device(*doc, 2));
    ASSERT_NE(device, nullptr);
    ASSERT_GE(device->GetNrOfFolders(), 1);
    SelectInTree(*child->GetTreeView(), device->GetFolder(0)->GetFolderName());
    E2eSession::Send(ID_VIEW_OPENPAGE);
    ASSERT_NE(child->GetLayoutView()->GetCurrentPageView(), nullptr);
    ClickOnPage(*child);
    ExpectMenusFollowTheRules(*child, "page");
    ASSERT_EQ(doc->GetZoomFactor(), 1.0f);
    EXPECT_TRUE(MenuShowsEnabled(*child, ID_ZOOM_IN));
    EXPECT_TRUE(MenuShowsEnabled(*child, ID_ZOOM_OUT));
    E2eSession::Send(ID_ZOOM_IN);
    EXPECT_GT(doc->GetZoomFactor(), 1.0f);
    E2eSession::Send(ID_ZOOM_OUT);
    EXPECT_EQ(doc->GetZoomFactor(), 1.0f);

    // The toolbox's buttons ask the same rule.
    auto* toolbox = dynamic_cast<wxAuiToolBar*>(E2eSession::Frame().FindWindow(IDR_LAYOUT_TOOLBOX));
    ASSERT_NE(toolbox, nullptr);
    toolbox->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
    EXPECT_TRUE(toolbox->GetToolEnabled(izav::WxIdOfCommand(ID_ZOOM_IN)));
    EXPECT_TRUE(toolbox->GetToolEnabled(izav::WxIdOfCommand(ID_ZOOM_OUT)));
    doc->SetModified(false);
}

TEST_F(E2e, DeviceIdsOpenTheDevicesSettingsTab) {
    CDocRIV4100* doc = NewConfiguration(m_modals);
    ASSERT_NE(doc, nullptr);
    CTreeViewRIV4100& tree = *E2eSession::ChildOf(doc)->GetTreeView();
    SelectInTree(tree, "Home");
    E2eSession::Send(ID_INSERT_DEVICE);
    SelectInTree(tree, "New Device");
    ASSERT_TRUE(E2eSession::Enabled(ID_EDIT_DEVICE_IDS));
    E2eSession::Send(ID_EDIT_DEVICE_IDS);
    IPropertiesSheet* sheet = E2eSession::Frame().GetPropertiesSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetActiveTab(), TAB_DEVICE_SETTINGS);
    doc->SetModified(false);
}

TEST_F(E2e, AdvancedModeFromTheToolsMenuReachesTheOpenPropertiesAtOnce) {
    CRegistry().SaveRegistryValue("Advanced Mode", 0);
    CDocRIV4100* doc = NewConfiguration(m_modals);
    ASSERT_NE(doc, nullptr);
    CTreeViewRIV4100& tree = *E2eSession::ChildOf(doc)->GetTreeView();
    SelectInTree(tree, "Home");
    E2eSession::Send(ID_INSERT_DEVICE);
    SelectInTree(tree, "New Device");
    E2eSession::Send(ID_EDIT_DEVICE_SETTING);
    auto* sheet = dynamic_cast<CPropShtProperties*>(
        E2eSession::Frame().GetModeless(CMainFrame::Modeless::Properties));
    ASSERT_NE(sheet, nullptr);
    auto* settings = dynamic_cast<CPropPgeDeviceSettings*>(
        sheet->GetPage(CPropShtProperties::PAGE_DEVICE_SETTINGS));
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->TemplateBox()->IsShown());
    E2eSession::Send(ID_TOOLS_ADVANCED_MODE);
    EXPECT_EQ(CRegistry().GetRegistryValue("Advanced Mode"), 1u);
    EXPECT_TRUE(settings->TemplateBox()->IsShown()); // the device template box of the mode
    E2eSession::Send(ID_TOOLS_ADVANCED_MODE);
    EXPECT_FALSE(settings->TemplateBox()->IsShown());
    doc->SetModified(false);
}

// Every modal window is refused as it comes up (a file chooser, a
// question, the About box): it came, so a handler ran.
class RefuseEveryModal : public wxModalDialogHook {
public:
    RefuseEveryModal() { Register(); }
    ~RefuseEveryModal() override { Unregister(); }
    int shown = 0;

private:
    int Enter(wxDialog*) override {
        ++shown;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// The commands of the window's menus, submenus included.
std::vector<int> MenuCommands(wxMenuBar& bar) {
    std::vector<int> commands;
    ForEachMenuItem(
        bar, [&](wxMenuItem* item) { commands.push_back(izav::CommandOfWxId(item->GetId())); });
    return commands;
}

// A menu item as the user chooses it; true when a handler took it.
bool Handled(int command) {
    wxCommandEvent event(wxEVT_MENU, izav::WxIdOfCommand(command));
    event.SetEventObject(&E2eSession::Frame());
    const bool handled = E2eSession::Frame().ProcessWindowEvent(event);
    PumpUntilIdle();
    return handled;
}

TEST_F(E2e, EveryEnabledMenuItemReachesAHandler) {
    CDocRIV4100* doc = NewConfiguration(m_modals);
    ASSERT_NE(doc, nullptr);
    CFrameBase* child = E2eSession::ChildOf(doc);
    ASSERT_NE(child, nullptr);
    CTreeViewRIV4100& tree = *child->GetTreeView();
    SelectInTree(tree, "Home");
    E2eSession::Send(ID_INSERT_DEVICE);
    doc->GetUndoRedo().RemoveAllElements(false);
    tree.UnselectAll();
    RefuseEveryModal refuse;
    // Those that end the program, close or replace the window, or start a
    // transfer to the remote; their handlers have scenarios of their own.
    const std::set<int> leaving = {ID_FILE_EXIT,  ID_FILE_CLOSE_DOC, ID_FILE_NEW_DOC,
                                   ID_DOWNLOAD,   ID_FILE_UPLOAD,    ID_HELP_CONTENTS,
                                   ID_FILE_MERGE, ID_FILE_IMPORT_ZEV};
    for (const char* item : {"", "Home", "New Device", "Vevarud Properties"}) {
        for (int command : MenuCommands(*child->GetMenuBar())) {
            if (leaving.count(command))
                continue;
            // The selection again before each: the command before may have moved it.
            if (*item)
                SelectInTree(tree, item);
            if (!E2eSession::Enabled(command))
                continue;
            const int before = doc->GetUndoRedo().GetNrOfElements(false);
            EXPECT_TRUE(Handled(command)) << (*item ? item : "new") << ": command " << command;
            // What the command changed goes back, for the next one.
            while (doc->GetUndoRedo().GetNrOfElements(false) > before)
                doc->OnEditUndo();
        }
    }
    EXPECT_GT(refuse.shown, 0);
    doc->SetModified(false);
}

} // namespace
