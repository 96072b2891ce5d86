// Keyboard focus and refresh as a user meets them: real clicks, menus and
// keys through the display, with the Properties sheet and the layout's
// pages checked on what they show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/wx.h>

#include "e2e_fixture.h"
#include "e2e_steps.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/docview/command_ids.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/properties/prop_pages.h"
#include "editor/properties/prop_sheet.h"
#include "editor/shell/main_frame.h"
#include "editor/views/child_frame.h"
#include "editor/views/items/view_page.h"
#include "editor/views/layout/layout_canvas.h"
#include "editor/views/layout/scroll_view_base.h"
#include "editor/views/tree/tree_view.h"
#include "support/files/viz_fixture.h"
#include "support/gui/gui_environment.h"
#include "support/gui/pixels.h"
#include "support/translator/zev_builder.h"

using namespace izav::test;

namespace {

// How many presses of Down reach the item `command` in an opened menu: the
// toolkit steps over separators and disabled items.
int DownsTo(wxMenu& menu, int command) {
    menu.UpdateUI();
    int downs = 0;
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator() || !item->IsEnabled())
            continue;
        ++downs;
        if (izav::CommandOfWxId(item->GetId()) == command)
            return downs;
    }
    return -1;
}

// The middle of a tree item's text, in the tree's client coordinates.
wxPoint ItemPoint(CTreeViewRIV4100& tree, const std::string& text) {
    // A new window takes its size from the display in its own time.
    EXPECT_TRUE(PumpUntil([&] { return tree.GetClientSize().y > 100; }));
    const wxTreeItemId item = FindItem(tree, tree.GetRootItem(), text);
    EXPECT_TRUE(item.IsOk()) << text;
    tree.EnsureVisible(item);
    PumpUntilIdle(); // the tree places its items when idle
    wxRect rect;
    EXPECT_TRUE(item.IsOk() && tree.GetBoundingRect(item, rect, true)) << text;
    return {rect.x + rect.width / 2, rect.y + rect.height / 2};
}

// A right click on the tree's item `text`, then the pop-up's item `command`
// chosen with the keyboard, as a user does.
void ChooseFromTreeMenu(CTreeViewRIV4100& tree, const std::string& text, int command) {
    auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(&tree));
    ASSERT_NE(top, nullptr);
    if (!top->IsActive()) {
        top->Raise();
        ASSERT_TRUE(PumpUntil([&] { return top->IsActive(); }));
    }
    const wxTreeItemId item = FindItem(tree, tree.GetRootItem(), text);
    ASSERT_TRUE(item.IsOk()) << text;
    // The window manager can still be placing the window when its items are
    // first laid out: the pointer is moved again until it is over the item
    // as the display has it, so the click cannot land on a neighbour.
    wxPoint at = ItemPoint(tree, text);
    wxUIActionSimulator sim;
    const auto pointerOnItem = [&] {
        int flags = 0;
        if (tree.HitTest(tree.ScreenToClient(wxGetMousePosition()), flags) == item)
            return true;
        if (wxRect rect; tree.GetBoundingRect(item, rect, true))
            at = {rect.x + rect.width / 2, rect.y + rect.height / 2};
        sim.MouseMove(tree.ClientToScreen(at));
        return false;
    };
    ASSERT_TRUE(PumpUntil(pointerOnItem)) << "the pointer does not reach " << text;
    bool opened = false;
    int downs = -1;
    const auto keys = [&](wxMenuEvent& event) {
        event.Skip();
        if (!event.IsPopup() || opened || !event.GetMenu())
            return;
        opened = true;
        downs = DownsTo(*event.GetMenu(), command);
        wxTheApp->CallAfter([downs] {
            wxUIActionSimulator sim;
            for (int i = 0; i < downs; ++i)
                sim.Char(WXK_DOWN);
            // A menu without the item is closed.
            sim.Char(downs > 0 ? WXK_RETURN : WXK_ESCAPE);
        });
    };
    tree.Bind(wxEVT_MENU_OPEN, keys);
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    PumpUntil([&] { return opened; });
    PumpUntilIdle();
    tree.Unbind(wxEVT_MENU_OPEN, keys);
    EXPECT_TRUE(opened) << "no pop-up menu came";
    EXPECT_GT(downs, 0) << "the menu has no enabled item " << command
                        << "; the tree's selection is "
                        << (tree.GetSelection().IsOk()
                                ? tree.GetItemText(tree.GetSelection()).utf8_string()
                                : "none");
}

// Label ... from the tree's pop-up opens the sheet on the Label page with
// the keyboard in its field: what the user types renames the device.
TEST_F(E2e, LabelFromTheTreesMenuPutsTheKeyboardIntoTheNameField) {
    CDocRIV4100* doc = NewConfigurationWithDevice(m_modals);
    ASSERT_NE(doc, nullptr);
    CTreeViewRIV4100& tree = *E2eSession::ChildOf(doc)->GetTreeView();
    CloseProperties();
    tree.SetFocus();
    PumpUntilIdle();

    ChooseFromTreeMenu(tree, "New Device", ID_EDIT_LABEL);
    CPropShtProperties* sheet = PropertiesSheet();
    ASSERT_NE(sheet, nullptr);
    auto* label = dynamic_cast<CPropPgeLabel*>(sheet->GetPage(CPropShtProperties::PAGE_LABEL));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(sheet->GetActiveTab(), 0);
    EXPECT_TRUE(PumpUntil([&] { return HasFocus(label->LabelEdit()); }))
        << "the focus is in "
        << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetName().utf8_string() : "nothing");

    // The field's text is selected: a typed name replaces it.
    wxUIActionSimulator().Text("TV");
    PumpUntilIdle();
    EXPECT_EQ(Device(*doc, 2)->GetFolderName(), "TV");
    CloseProperties();
    doc->SetModified(false);
}

// With the Properties sheet open, a click in the tree leaves the keyboard in
// the tree: the keys typed next do not rename the item. The sheet takes the
// keyboard when the user clicks into it.
TEST_F(E2e, AClickInTheTreeLeavesTheKeyboardInTheTree) {
    CDocRIV4100* doc = NewConfigurationWithDevice(m_modals);
    ASSERT_NE(doc, nullptr);
    CTreeViewRIV4100& tree = *E2eSession::ChildOf(doc)->GetTreeView();
    CPropShtProperties* sheet = OpenProperties();
    ASSERT_NE(sheet, nullptr);
    const wxPoint home = ItemPoint(tree, "Home");
    const wxPoint device = ItemPoint(tree, "New Device");

    for (const wxPoint& at : {home, device}) {
        ClickOnScreen(&tree, at);
        EXPECT_TRUE(PumpUntil([&] { return HasFocus(&tree); }))
            << "the focus is in "
            << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetName().utf8_string() : "nothing");
    }
    ASSERT_EQ(sheet->GetDevice(), Device(*doc, 2));
    wxUIActionSimulator().Text("ppe");
    PumpUntilIdle();
    EXPECT_EQ(Device(*doc, 2)->GetFolderName(), "New Device");
    EXPECT_FALSE(HasFocus(sheet));

    // Delete takes the device away; the sheet, closed while it goes and
    // opened again, leaves the keyboard in the tree for the next key.
    // A window manager gives a window shown anew the keyboard first: the
    // tree's window has to take it back.
    bool reopenedActive = false;
    const auto watch = [&](wxWindowCreateEvent& event) {
        event.Skip();
        if (auto* opened = dynamic_cast<CPropShtProperties*>(event.GetEventObject()))
            opened->Bind(wxEVT_ACTIVATE, [&](wxActivateEvent& activated) {
                activated.Skip();
                reopenedActive = reopenedActive || activated.GetActive();
            });
    };
    wxTheApp->Bind(wxEVT_CREATE, watch);
    wxUIActionSimulator().Char(WXK_DELETE);
    PumpUntilIdle();
    wxTheApp->Unbind(wxEVT_CREATE, watch);
    ASSERT_EQ(doc->GetNrOfFolders(), 2);
    sheet = PropertiesSheet();
    ASSERT_NE(sheet, nullptr);
    const bool manager = WindowManagerRuns();
    EXPECT_TRUE(PumpUntil([&] {
        return (reopenedActive || !manager) && !sheet->IsActive() && HasFocus(&tree);
    })) << "the focus is in "
        << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetName().utf8_string() : "nothing");
    wxUIActionSimulator().Text("x");
    PumpUntilIdle();
    EXPECT_EQ(Device(*doc, 1)->GetFolderName(), "Home");

    auto* label = dynamic_cast<CPropPgeLabel*>(sheet->GetPage(CPropShtProperties::PAGE_LABEL));
    ASSERT_NE(label, nullptr);
    const wxSize field = label->LabelEdit()->GetClientSize();
    ClickOnScreen(label->LabelEdit(), wxPoint(field.x / 2, field.y / 2));
    EXPECT_TRUE(PumpUntil([&] { return HasFocus(label->LabelEdit()); }))
        << "the focus is in "
        << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetName().utf8_string() : "nothing");
    CloseProperties();
    doc->SetModified(false);
}

// What the canvas shows of the open page's caption now, without drawing
// anything anew but what is pending, and what the page drawn anew from the
// model shows there.
struct CaptionPixels {
    wxImage shown, repainted;
};
CaptionPixels ReadCaption(CFrameBase& child) {
    CLayoutCanvas& canvas = *child.GetCanvas();
    CViewPage* view = child.GetLayoutView()->GetCurrentPageView();
    if (!view)
        return {};
    const CRect r = view->GetScrnCoordinates();
    const wxRect caption(r.left, r.top - view->GetCaptionHeight(), r.Width(),
                         view->GetCaptionHeight());
    const auto read = [&] {
        return ReadScreen(wxRect(canvas.ClientToScreen(caption.GetTopLeft()), caption.GetSize()));
    };
    // The pending paint runs; nothing else is invalidated.
    CaptureWindow(child.GetTreeView()); // the window on top, its frame cycle run
    PumpUntilIdle();
    canvas.Update();
    PumpUntilIdle();
    CaptionPixels pixels;
    pixels.shown = read();
    view->SetRepaint(true); // drawn anew from the model
    CaptureWindow(&canvas);
    pixels.repainted = read();
    return pixels;
}

struct RenameCase {
    const char* label;
    bool device; // the page's device is renamed, else the page
    bool undo;   // and the rename undone
};

class CaptionRefresh : public E2e, public ::testing::WithParamInterface<RenameCase> {};

// A rename of the open page or its device, and its undo, is drawn in the
// page's caption at once, as a full repaint draws it.
TEST_P(CaptionRefresh, TheCaptionShowsTheNameAtOnce) {
    const RenameCase c = GetParam();
    CDocRIV4100* doc = NewConfigurationWithDevicePage(m_modals);
    ASSERT_NE(doc, nullptr);
    CFrameBase* child = E2eSession::ChildOf(doc);
    ASSERT_NE(child, nullptr);
    auto* device = dynamic_cast<CFolderDevice*>(Device(*doc, 2));
    ASSERT_TRUE(device && device->GetNrOfFolders() >= 1);
    const std::string page = device->GetFolder(0)->GetFolderName();
    CTreeViewRIV4100& tree = *child->GetTreeView();
    SelectInTree(tree, page);
    E2eSession::Send(ID_VIEW_OPENPAGE);
    ASSERT_NE(child->GetLayoutView()->GetCurrentPageView(), nullptr);
    ReadCaption(*child);

    SelectInTree(tree, c.device ? device->GetFolderName() : page);
    CPropShtProperties* sheet = OpenProperties();
    ASSERT_NE(sheet, nullptr);
    // The sheet stays open, away from the caption: nothing it uncovers is
    // drawn anew.
    ASSERT_TRUE(MoveOnScreen(sheet, wxPoint(640, 480)));
    ReadCaption(*child);
    auto* label = dynamic_cast<CPropPgeLabel*>(sheet->GetPage(CPropShtProperties::PAGE_LABEL));
    ASSERT_NE(label, nullptr);
    label->LabelEdit()->SetInsertionPointEnd();
    label->LabelEdit()->WriteText("WWW");
    if (c.undo) {
        ReadCaption(*child);
        E2eSession::Send(ID_EDIT_UNDO_DOC);
    }
    const CaptionPixels pixels = ReadCaption(*child);
    CloseProperties();
    ASSERT_TRUE(pixels.shown.IsOk());
    const CPixelDiff diff = ComparePixels(pixels.shown, pixels.repainted, 2);
    EXPECT_TRUE(diff.Same()) << diff.Describe() << ", shown "
                             << SaveImage(pixels.shown, std::string("caption-") + c.label)
                             << ", repainted "
                             << SaveImage(pixels.repainted,
                                          std::string("caption-") + c.label + "-repainted");
    doc->SetModified(false);
}

INSTANTIATE_TEST_SUITE_P(Renames, CaptionRefresh,
                         ::testing::Values(RenameCase{"page", false, false},
                                           RenameCase{"page-undone", false, true},
                                           RenameCase{"device", true, false},
                                           RenameCase{"device-undone", true, true}),
                         [](const auto& info) {
                             std::string name = info.param.label;
                             std::erase(name, '-');
                             return name;
                         });

// Ctrl+Tab and Ctrl+Page Down bring the next configuration to the front,
// Ctrl+Shift+Tab and Ctrl+Page Up the previous one, round the tabs' order;
// the keyboard goes along into the configuration brought forward.
TEST_F(E2e, TheTabKeysSwitchBetweenTheOpenConfigurations) {
    std::vector<CFrameBase*> windows;
    for (int i = 0; i < 3; ++i) {
        CDocRIV4100* doc = NewConfiguration(m_modals);
        ASSERT_NE(doc, nullptr);
        windows.push_back(E2eSession::ChildOf(doc));
        ASSERT_NE(windows.back(), nullptr);
    }
    CloseProperties();
    windows.back()->GetTreeView()->SetFocus();
    PumpUntilIdle();
    ASSERT_EQ(E2eSession::Frame().GetActiveChild(), windows[2]);
    const struct {
        int key, modifiers;
        int shown; // the window in front after the key
    } steps[] = {
        {WXK_TAB, wxMOD_CONTROL, 0},               // past the last tab to the first
        {WXK_TAB, wxMOD_CONTROL, 1},               //
        {WXK_TAB, wxMOD_CONTROL | wxMOD_SHIFT, 0}, //
        {WXK_PAGEUP, wxMOD_CONTROL, 2},            // before the first to the last
        {WXK_PAGEDOWN, wxMOD_CONTROL, 0},          //
        {WXK_TAB, wxMOD_CONTROL | wxMOD_SHIFT, 2}, //
    };
    wxUIActionSimulator sim;
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "key " << step.key << " modifiers " << step.modifiers);
        sim.Char(step.key, step.modifiers);
        CFrameBase* expected = windows[static_cast<size_t>(step.shown)];
        EXPECT_TRUE(PumpUntil([&] { return E2eSession::Frame().GetActiveChild() == expected; }));
        PumpUntilIdle();
        EXPECT_TRUE(HasFocus(expected))
            << "the focus is in "
            << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetName().utf8_string() : "nothing");
    }
    for (const CDocRIV4100* doc : E2eSession::Documents())
        const_cast<CDocRIV4100*>(doc)->SetModified(false);
}

// With the Properties window open and the keyboard in it, a configuration
// opened through File > Open or File > Import ZEV... takes the keyboard:
// the window keys act at once on the configurations.
TEST_F(E2e, AConfigurationOpenedWithThePropertiesOpenTakesTheKeyboard) {
    const std::filesystem::path folder = E2eSession::Workspace("focus-open");
    const auto [viz, zev] = MakeFilesToOpen(folder);
    CDocRIV4100* first = NewConfiguration(m_modals);
    ASSERT_NE(first, nullptr);
    const struct {
        const char* label;
        void (*open)(CModalDriver& modals, const std::filesystem::path& file);
        std::filesystem::path file;
    } cases[] = {
        {"File > Open",
         [](CModalDriver& modals, const std::filesystem::path& file) {
             modals.ChooseFile(file).Watch([](wxDialog*) {}); // the load's progress
             E2eSession::Send(ID_FILE_OPEN_DOC);
         },
         viz},
        {"File > Import ZEV",
         [](CModalDriver& modals, const std::filesystem::path& file) {
             // The file, the warning, the conversion's and the load's progress.
             modals.ChooseFile(file).AnswerMessage(wxID_OK).Watch([](wxDialog*) {});
             modals.Watch([](wxDialog*) {});
             E2eSession::Send(ID_FILE_IMPORT_ZEV);
         },
         zev},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CPropShtProperties* sheet = OpenProperties();
        ASSERT_NE(sheet, nullptr);
        sheet->Raise();
        sheet->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return HasFocus(sheet); }));
        const size_t before = E2eSession::Documents().size();
        c.open(m_modals, c.file);
        ASSERT_TRUE(PumpUntil([&] {
            return E2eSession::Documents().size() == before + 1 && m_modals.Pending() == 0;
        }));
        CFrameBase* opened = E2eSession::ChildOf(E2eSession::Documents().back());
        ASSERT_NE(opened, nullptr);
        ASSERT_NE(PropertiesSheet(), nullptr); // opened again with the configuration
        EXPECT_TRUE(PumpUntil([&] {
            return HasFocus(opened) && E2eSession::Frame().IsActive() &&
                   !PropertiesSheet()->IsActive();
        })) << "the focus is in "
            << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetName().utf8_string() : "nothing");
        // Ctrl+Tab goes on to the next configuration at once.
        wxUIActionSimulator().Char(WXK_TAB, wxMOD_CONTROL);
        EXPECT_TRUE(PumpUntil([&] { return E2eSession::Frame().GetActiveChild() != opened; }));
        PumpUntilIdle();
    }
    CloseProperties();
    for (const CDocRIV4100* doc : E2eSession::Documents())
        const_cast<CDocRIV4100*>(doc)->SetModified(false);
}

} // namespace
