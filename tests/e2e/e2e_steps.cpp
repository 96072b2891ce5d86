/*
 * Scenario steps are built here from a few moves: find the item, set the selection, send the
 * command or event a user's action would send, then pump until the program is idle so the next
 * step meets a settled state. The configuration makers stack on each other, and each insert
 * command works on the tree selection made just before it. Where a step asserts, a failure ends
 * that helper alone and the calling scenario runs on, so pointers it gets back still need a check.
 */
#include "e2e_steps.h"

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include <wx/uiaction.h>
#include <wx/wx.h>

#include "e2e_fixture.h"
#include "editor/dialogs/dlg_create_jump.h"
#include "editor/dialogs/dlg_label.h"
#include "editor/dialogs/drop_down_list.h"
#include "editor/dialogs/name_list.h"
#include "editor/documents/commands.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/docview/command_ids.h"
#include "editor/docview/drag_manager.h"
#include "editor/model/folder_page.h"
#include "editor/model/widget_button.h"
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
#include "support/files/viz_fixture.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_driver.h"
#include "support/translator/zev_builder.h"

namespace fs = std::filesystem;

namespace izav::test {

void E2e::SetUp() {
    IZAV_REQUIRE_GUI();
}

void E2e::TearDown() {
    E2eSession::CloseAll();
    // An answer still pending means a window the scenario expected did not open.
    EXPECT_EQ(m_modals.Pending(), 0u);
}

std::string ReadAll(const fs::path& file) {
    // A file that can't be opened gives an empty string, just as an empty file does. Binary mode
    // keeps the bytes exact for comparisons.
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

FilesToOpen MakeFilesToOpen(const fs::path& folder) {
    FilesToOpen files{folder / "opened.viz", folder / "imported.zev"};
    viz::MakeViz(files.viz, viz::Doc(viz::Label(1, "Home")));
    const std::vector<uint8_t> bytes = zev::ZevFixture(0x00060001);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(files.zev, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return files;
}

// File > New answers the welcome dialog with Create.
CDocRIV4100* NewConfiguration(CModalDriver& modals) {
    // With two configurations open before, only a count of three yields the last one; a count
    // still at two yields null.
    const size_t before = E2eSession::Documents().size();
    // The answer has to be scripted before the command is sent, since the modal dialog holds up
    // Send until it ends.
    modals.Drive([](wxDialog* d) {
        auto* welcome = dynamic_cast<CDlgRIV4100Welcome*>(d);
        ASSERT_NE(welcome, nullptr);
        welcome->OnCreate();
        welcome->OnOK();
    });
    E2eSession::Send(ID_FILE_NEW_DOC);
    const auto docs = E2eSession::Documents();
    return docs.size() == before + 1 ? docs.back() : nullptr;
}

CDocRIV4100* NewConfigurationWithDevice(CModalDriver& modals) {
    CDocRIV4100* doc = NewConfiguration(modals);
    CFrameBase* child = doc ? E2eSession::ChildOf(doc) : nullptr;
    // This also catches a null document, for which no window was looked up.
    if (!child)
        return nullptr;
    SelectInTree(*child->GetTreeView(), "Home");
    E2eSession::Send(ID_INSERT_DEVICE);
    return doc;
}

CDocRIV4100* NewConfigurationWithDevicePage(CModalDriver& modals) {
    CDocRIV4100* doc = NewConfigurationWithDevice(modals);
    if (!doc)
        return nullptr;
    // The window needs no check: the call above returns a document only after finding its window.
    SelectInTree(*E2eSession::ChildOf(doc)->GetTreeView(), "New Device");
    E2eSession::Send(ID_INSERT_PAGE);
    return doc;
}

// The index goes to the document as it is; keeping it in range is up to the caller.
CFolder* Device(CDocRIV4100& doc, int index) {
    return doc.GetFolder(index);
}

// The item of the tree whose text is `text`, searched depth first.
wxTreeItemId FindItem(CTreeViewRIV4100& tree, const wxTreeItemId& from, const std::string& text) {
    // The whole text must match, case included. With equal names the first one from the top wins,
    // so a scenario with two devices of one name reaches only the first.
    if (from.IsOk() && tree.GetItemText(from).utf8_string() == text)
        return from;
    // The cookie holds the place among the children of one item, so each level of the recursion
    // needs its own.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(from, cookie); c.IsOk();
         c = tree.GetNextChild(from, cookie))
        if (const wxTreeItemId found = FindItem(tree, c, text); found.IsOk())
            return found;
    return {};
}

// A click on the item in the tree, as the user selects it.
void SelectInTree(CTreeViewRIV4100& tree, const std::string& text) {
    const wxTreeItemId item = FindItem(tree, tree.GetRootItem(), text);
    ASSERT_TRUE(item.IsOk()) << text;
    tree.SelectItem(item);
    PumpUntilIdle();
}

// A left click at the canvas point (with Ctrl: added to the selection). The
// button comes up where it went down: a press on an item armed a drag, which
// a release without motion ends as a click.
void ClickAt(CLayoutCanvas& canvas, const CPoint& at, bool ctrl) {
    wxMouseEvent event(wxEVT_LEFT_DOWN);
    event.SetPosition(wxPoint(at.x, at.y));
    event.SetLeftDown(true);
    event.SetControlDown(ctrl);
    event.SetEventObject(&canvas);
    canvas.ProcessWindowEvent(event);
    // The press was handled before ProcessWindowEvent returned, so the drag is already armed if an
    // item was hit; free space may arm none. Release takes screen coordinates, unlike the event,
    // and gets Ctrl again so that both halves of the click agree.
    if (izav::CDragManager::Get().IsArmed())
        izav::CDragManager::Get().Release(canvas.ClientToScreen(wxPoint(at.x, at.y)),
                                          ctrl ? wxMOD_CONTROL : 0);
    PumpUntilIdle();
}

void ClickInLayout(CFrameBase& child, const CWidget* item, bool ctrl) {
    CViewWidget* shown = child.GetLayoutView()->FindViewWidget(item);
    ASSERT_NE(shown, nullptr);
    const CRect r = shown->GetScrnCoordinates();
    // Three pixels in from the corner: a widget at left 40, top 20 is clicked at 43, 23. It must
    // be larger than that inset, and nothing may cover the spot.
    ClickAt(*child.GetCanvas(), CPoint{r.left + 3, r.top + 3}, ctrl);
}

// A click on the open page's free space, as the user selects the page.
void ClickOnPage(CFrameBase& child) {
    const CRect r = child.GetLayoutView()->GetCurrentPageView()->GetScrnCoordinates();
    // A page ending at 300, 200 is clicked at 297, 197. A widget placed over that corner would
    // take the click instead.
    ClickAt(*child.GetCanvas(), CPoint{r.right - 3, r.bottom - 3}, false);
}

void ClickOnScreen(wxWindow* window, const wxPoint& at) {
    auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window));
    ASSERT_NE(top, nullptr);
    // A new window takes its place on the display in its own time.
    ASSERT_TRUE(PumpUntil([&] { return window->IsShownOnScreen(); }));
    if (!top->IsActive()) {
        top->Raise();
        ASSERT_TRUE(PumpUntil([&] { return top->IsActive(); }))
            << "the window " << top->GetTitle().utf8_string() << " does not become active";
    }
    wxUIActionSimulator sim;
    // The simulator moves the real pointer, so the click goes to whatever lies at that screen
    // point; hence the waits above. Pumping between move and click lets the window handle the
    // motion first.
    sim.MouseMove(window->ClientToScreen(at));
    PumpUntilIdle();
    sim.MouseClick();
    PumpUntilIdle();
}

bool HasFocus(const wxWindow* window) {
    // Null when no window of this program has the keyboard, which counts as no focus.
    const wxWindow* focus = wxWindow::FindFocus();
    return focus && (focus == window || window->IsDescendant(const_cast<wxWindow*>(focus)));
}

// --- The Properties sheet and the controls of its pages and dialogs ---

CPropShtProperties* PropertiesSheet() {
    return dynamic_cast<CPropShtProperties*>(E2eSession::Frame().GetPropertiesSheet());
}

CPropShtProperties* OpenProperties() {
    // One command both opens and closes the sheet, so sending it with the sheet open would close
    // it.
    if (!PropertiesSheet()) {
        E2eSession::Send(ID_VIEW_PROPERTIES);
        // A window manager frames, places and sizes the sheet shown anew in
        // its own time: its places and sizes hold once the display has it.
        if (CPropShtProperties* sheet = PropertiesSheet()) {
            EXPECT_TRUE(PumpUntilHeld(sheet)) << "the Properties window is not on the screen";
        }
    }
    return PropertiesSheet();
}

void CloseProperties() {
    if (PropertiesSheet())
        E2eSession::Send(ID_VIEW_PROPERTIES);
}

void ShowTab(CPropShtProperties& sheet, int page) {
    wxNotebook* book = sheet.GetNotebook();
    // `page` is a value of the sheet's enum, not a tab position; the position is looked up because
    // it depends on which pages are inserted.
    const int index = book->FindPage(sheet.GetPage(static_cast<CPropShtProperties::Page>(page)));
    ASSERT_NE(index, wxNOT_FOUND) << "page " << page << " is not on the sheet";
    // As a click on the tab: the book tells its pages of the change.
    book->SetSelection(static_cast<size_t>(index));
    PumpUntilIdle();
}

wxButton* ButtonLabelled(wxWindow* parent, const std::string& label) {
    for (wxWindow* child : parent->GetChildren()) {
        // The label is compared with its mnemonic mark, so "Retry" does not match "&Retry". A
        // disabled match is passed over and the search goes on.
        if (auto* button = dynamic_cast<wxButton*>(child);
            button && button->GetLabel().utf8_string() == label && button->IsEnabled())
            return button;
        if (wxButton* found = ButtonLabelled(child, label))
            return found;
    }
    return nullptr;
}

void Click(wxButton* button) {
    ASSERT_NE(button, nullptr);
    // An event sent by hand would reach the handler even of a disabled button, which no user could
    // press.
    ASSERT_TRUE(button->IsEnabled());
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
    PumpUntilIdle();
}

void ClickOK(wxDialog* dialog) {
    // A dialog without an OK button gives null here, which Click reports as a failure.
    Click(dynamic_cast<wxButton*>(dialog->FindWindow(wxID_OK)));
}

namespace {

// The entry selected, then the event the control sends for a user's choice.
template <class List> void ChooseEntry(List* list, wxEventType type, int index) {
    ASSERT_GE(index, 0);
    ASSERT_LT(index, static_cast<int>(list->GetCount()));
    // Selecting from code does not notify the handlers as a user's choice does, so the event
    // follows by hand. The selection comes first because a handler may read it from the control
    // instead of the event.
    list->SetSelection(index);
    wxCommandEvent event(type, list->GetId());
    event.SetEventObject(list);
    event.SetInt(index);
    list->ProcessWindowEvent(event);
    PumpUntilIdle();
}

} // namespace

void Choose(izav::dialogs::CNameList* list, int index) {
    ChooseEntry(list, wxEVT_LISTBOX, index);
}

void Choose(izav::dialogs::CDropDownList* list, int index) {
    ChooseEntry(list, wxEVT_COMBOBOX, index);
}

void Type(wxTextCtrl* edit, const std::string& text) {
    // SetValue sends a text event, which ChangeValue would not, so handlers react as to typing,
    // but once for the whole text rather than per key.
    edit->SetValue(wxString::FromUTF8(text));
    PumpUntilIdle();
}

void ChooseTarget(wxTreeCtrl* tree, const CFolderPage* target) {
    std::function<wxTreeItemId(wxTreeItemId)> walk = [&](wxTreeItemId parent) -> wxTreeItemId {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId i = tree->GetFirstChild(parent, cookie); i.IsOk();
             i = tree->GetNextChild(parent, cookie)) {
            auto* data = dynamic_cast<izav::dialogs::CTargetItem*>(tree->GetItemData(i));
            // An item can carry a page together with a button or hardkey; only the one with
            // neither stands for the page itself.
            if (data && data->page == target && !data->button && !data->hardkey)
                return i;
            if (const wxTreeItemId found = walk(i); found.IsOk())
                return found;
        }
        return {};
    };
    const wxTreeItemId item = walk(tree->GetRootItem());
    ASSERT_TRUE(item.IsOk()) << "the target is not in the tree";
    tree->SelectItem(item);
    PumpUntilIdle();
}

std::string WhatAFileKeeps(const std::string& snapshot) {
    // Each pattern takes its leading space along, so "a frames 3 s2(x) refs 1 b" becomes "a b".
    // The s pattern ends at the first closing bracket, and s1 stays. Apply this to both snapshots
    // of a comparison.
    static const std::regex kept[] = {std::regex(" frames [0-9]+"), std::regex(" group [0-9]+"),
                                      std::regex(" s[23]\\([^)]*\\)"), std::regex(" refs [0-9]+")};
    std::string out = snapshot;
    for (const std::regex& r : kept)
        out = std::regex_replace(out, r, "");
    return out;
}

} // namespace izav::test
