// What the toolkit says on the terminal while a user walks the windows: a
// window or a drawing sized below nothing makes GTK warn and pixman report
// an invalid rectangle. The walk: the main window's menus opened one by
// one, the tree expanded, a group centred, a device's Properties pages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <wx/uiaction.h>
#include <wx/wx.h>

#include "e2e_fixture.h"
#include "e2e_steps.h"
#include "editor/documents/commands.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/docview/command_ids.h"
#include "editor/model/folder_page.h"
#include "editor/properties/prop_sheet.h"
#include "editor/shell/main_frame.h"
#include "editor/views/child_frame.h"
#include "editor/views/tree/tree_view.h"
#include "support/gui/gui_environment.h"
#include "support/temp_home.h"

using namespace izav::test;

namespace {

// What is written to the standard error while `steps` run.
std::string ErrorsOf(const std::function<void()>& steps) {
    const std::filesystem::path file = izav::test::MakeTempDir("stderr") / "errors.txt";
    std::fflush(stderr);
    const int saved = ::dup(2);
    FILE* out = std::fopen(file.c_str(), "w");
    if (saved < 0 || !out) {
        ADD_FAILURE() << "the standard error cannot be caught";
        return {};
    }
    ::dup2(::fileno(out), 2);
    steps();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(out);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // Passed on, so that a failing run still shows all of it.
    std::fputs(text.str().c_str(), stderr);
    return text.str();
}

// Every menu of the menu bar opened in turn from the keyboard (F10, then
// Right), then closed.
void OpenEveryMenu(wxFrame& frame, size_t menus) {
    frame.Raise();
    PumpUntil([&] { return frame.IsActive(); });
    size_t opened = 0;
    const auto count = [&](wxMenuEvent& event) {
        event.Skip();
        if (!event.IsPopup())
            ++opened;
    };
    frame.Bind(wxEVT_MENU_OPEN, count);
    wxUIActionSimulator sim;
    sim.Char(WXK_F10);
    EXPECT_TRUE(PumpUntil([&] { return opened >= 1; })) << "F10 opened no menu";
    for (size_t i = 1; i < menus; ++i) {
        sim.Char(WXK_RIGHT);
        PumpUntil([&] { return opened >= i + 1; });
        PumpUntilIdle();
    }
    sim.Char(WXK_ESCAPE);
    PumpUntilIdle();
    frame.Unbind(wxEVT_MENU_OPEN, count);
}

TEST_F(E2e, TheWindowsShowWithoutToolkitWarnings) {
    std::string errors = ErrorsOf([&] {
        CDocRIV4100* doc = NewConfigurationWithDevicePage(m_modals);
        ASSERT_NE(doc, nullptr);
        CFrameBase* child = E2eSession::ChildOf(doc);
        ASSERT_NE(child, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return E2eSession::Frame().IsShownOnScreen(); }));
        PumpUntilIdle();
        wxMenuBar* bar =
            child->GetMenuBar() ? child->GetMenuBar() : E2eSession::Frame().GetMenuBar();
        ASSERT_NE(bar, nullptr);
        OpenEveryMenu(E2eSession::Frame(), bar->GetMenuCount());
        E2eSession::Send(ID_VIEW_EXPANDALL);
        PumpUntilIdle();

        // Two buttons grouped on the device's page, the group centred.
        CTreeViewRIV4100& tree = *child->GetTreeView();
        auto* page = dynamic_cast<CFolderPage*>(Device(*doc, 2)->GetFolder(0));
        ASSERT_NE(page, nullptr);
        SelectInTree(tree, page->GetFolderName());
        E2eSession::Send(ID_VIEW_OPENPAGE);
        for (int i = 0; i < 2; ++i) {
            ClickOnPage(*child);
            E2eSession::Send(ID_INSERT_BUTTON);
        }
        ASSERT_EQ(page->GetNrOfWidgets(), 2);
        ClickInLayout(*child, page->GetWidget(0), false);
        ClickInLayout(*child, page->GetWidget(1), true);
        E2eSession::Send(ID_LAYOUT_GROUP);
        ASSERT_EQ(page->GetNrOfWidgetFrames(), 1);
        E2eSession::Send(ID_LAYOUT_CENTER_HORIZONTAL);
        E2eSession::Send(ID_LAYOUT_CENTER_VERTICAL);
        PumpUntilIdle();

        // The device's Properties, shown twice with another thing between.
        CPropShtProperties* sheet = OpenProperties();
        ASSERT_NE(sheet, nullptr);
        for (int round = 0; round < 2; ++round) {
            SelectInTree(tree, "Home");
            SelectInTree(tree, "New Device");
            ASSERT_EQ(sheet->GetSelection(), SET_DEVICE);
            for (int tab :
                 {CPropShtProperties::PAGE_DEVICE_SETTINGS, CPropShtProperties::PAGE_HARDKEYS,
                  CPropShtProperties::PAGE_HUBBO, CPropShtProperties::PAGE_LABEL})
                ShowTab(*sheet, tab);
            PumpUntilIdle();
        }
        CloseProperties();
        doc->SetModified(false);
    });
    EXPECT_EQ(ToolkitComplaints(errors), "");
}

} // namespace
