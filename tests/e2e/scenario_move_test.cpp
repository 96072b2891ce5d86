// Scenario 2: configurations written by the writer fixture opened through
// File > Open; a button dragged to another page in the layout and its move
// walked through the history; a page cut in one configuration and pasted in
// another through the tree and the Edit menu; both saved, and each file
// loaded again in a process of its own (vizdump) equal to what the editor
// held after saving.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include <wx/wx.h>

#include "e2e_fixture.h"
#include "e2e_steps.h"
#include "editor/documents/commands.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/docview/command_ids.h"
#include "editor/docview/drag_manager.h"
#include "editor/files/factory_riv4100.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/widget_button.h"
#include "editor/shell/config_edit_app.h"
#include "editor/views/child_frame.h"
#include "editor/views/items/view_page.h"
#include "editor/views/items/view_widget.h"
#include "editor/views/layout/layout_canvas.h"
#include "editor/views/layout/scroll_view_base.h"
#include "editor/views/tree/tree_view.h"
#include "support/documents/history_checks.h"
#include "support/files/writer_document.h"
#include "support/gui/gui_environment.h"

namespace fs = std::filesystem;

using namespace izav::test;

namespace {

// The living room: the writer tests' golden configuration (a home page, a
// TV page whose button "Home" carries a bitmap, a jump, a button link and a
// key link), and a second TV page "TV Menu" with a bitmap button of its own
// and a button that jumps to the first TV page.
void WriteLivingRoom(const fs::path& file, const fs::path& scratch) {
    WriterDocument doc;
    WriteTestBmp(scratch / "living.bmp", 1);
    WriteTestBmp(scratch / "guide.bmp", 3, 12, 10);
    BuildGoldenConfiguration(doc, scratch / "living.bmp");
    auto* tv = dynamic_cast<CFolderDevice*>(doc.GetTopFolders()->GetFolder(2));
    ASSERT_NE(tv, nullptr);
    auto* tvPage = dynamic_cast<CFolderPage*>(tv->GetFolder(0));
    CFolderPage* menu = doc.AddPage(tv, "TV Menu");
    CWidgetButton* guide = doc.AddButton(menu, "Guide", 200, 10);
    const int bitmap = doc.SetBitmap(scratch / "guide.bmp");
    guide->SetBitmap(BUTTON_ACTIVE_RELEASED, bitmap, doc.GetBitmapDimension(bitmap));
    guide->AddAction(MakeIRCode(IRCODE_NORMAL, 0, 5));
    doc.AddButton(menu, "Back", 200, 100)->AddAction(MakeJump(tv, tvPage));
    CFactoryRIV4100 writer;
    writer.SetClock(FixedClock);
    ASSERT_TRUE(writer.SaveArchitecture(&doc, true, file));
}

// The den: a home page and a radio with one page whose button has a bitmap
// of its own and jumps home.
void WriteDen(const fs::path& file, const fs::path& scratch) {
    WriterDocument doc;
    WriteTestBmp(scratch / "den.bmp", 2, 10, 8);
    doc.AddRoot();
    CFolderDevice* home = doc.AddDevice(FOLDER_HOME_DEVICE, "Home");
    CFolderPage* homePage = doc.AddPage(home, "Den Home", FOLDER_HOME_PAGE);
    doc.AddButton(homePage, "Lights", 20, 20)->AddAction(MakeDelay(0.2f));
    CFolderDevice* radio = doc.AddDevice(FOLDER_DEVICE, "Radio");
    CFolderPage* radioPage = doc.AddPage(radio, "Radio Page");
    CWidgetButton* tune = doc.AddButton(radioPage, "Tune", 30, 40);
    const int bitmap = doc.SetBitmap(scratch / "den.bmp");
    tune->SetBitmap(BUTTON_ACTIVE_RELEASED, bitmap, doc.GetBitmapDimension(bitmap));
    tune->AddAction(MakeJump(home, homePage));
    tune->AddAction(MakeIRCode(IRCODE_NORMAL, 0, 3));
    CFactoryRIV4100 writer;
    writer.SetClock(FixedClock);
    ASSERT_TRUE(writer.SaveArchitecture(&doc, true, file));
}

// The model of `file` as a fresh process loads it; empty when it failed.
std::string SnapshotInFreshProcess(const fs::path& file) {
    const std::string command = std::string("'") + IZAV_VIZDUMP + "' '" + file.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    return ::pclose(pipe) == 0 ? out : std::string();
}

// A snapshot less what the file format keeps of no item: the transparency
// (the watch buttons a save adds have one; the file has no field for it) and
// the actions of an item with a GID (the GID stands for them; the file keeps
// only it, while a save gives every actionless button and key its delay).
std::string WithoutFormatDrops(const std::string& snapshot) {
    static const std::regex transparency(" transp -?[0-9]+/-?[0-9]+");
    static const std::regex withGid(" gid [0-9]+ ");
    static const std::regex actions("( ?\\[[^\\]]*\\])*\\s*$");
    std::istringstream in(std::regex_replace(snapshot, transparency, ""));
    std::string out, line;
    while (std::getline(in, line)) {
        if (std::regex_search(line, withGid) && line.rfind("top ", 0) != 0)
            line = std::regex_replace(line, actions, "");
        out += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    }
    return out;
}

// File > Open with `file` chosen in the file dialog; the load runs under its
// progress window.
CDocRIV4100* OpenThroughTheMenu(CModalDriver& modals, const fs::path& file) {
    const size_t before = E2eSession::Documents().size();
    modals.ChooseFile(file).Watch([](wxDialog*) {});
    E2eSession::Send(ID_FILE_OPEN_DOC);
    PumpUntil([&] { return E2eSession::Documents().size() > before && modals.Pending() == 0; });
    const auto docs = E2eSession::Documents();
    return docs.size() == before + 1 ? docs.back() : nullptr;
}

CFolderPage* PageOf(CDocRIV4100& doc, const std::string& device, const std::string& page) {
    for (int t = 0; t < doc.GetNrOfFolders(); ++t)
        if (CFolder* top = doc.GetFolder(t); top && top->GetFolderName() == device)
            for (int p = 0; p < top->GetNrOfFolders(); ++p)
                if (auto* found = dynamic_cast<CFolderPage*>(top->GetFolder(p));
                    found && found->GetFolderName() == page)
                    return found;
    return nullptr;
}

CWidgetButton* ButtonOf(CFolderPage& page, const std::string& label) {
    for (int i = 0; i < page.GetNrOfWidgets(); ++i)
        if (auto* b = dynamic_cast<CWidgetButton*>(page.GetWidget(i)); b && b->GetLabel() == label)
            return b;
    return nullptr;
}

// The page's items as a file keeps them, less the links: label, position,
// the bitmaps by content, the actions that are not aliases.
std::string ItemsOf(CDocBase& doc, CFolderPage& page) {
    std::string out;
    for (int i = 0; i < page.GetNrOfWidgets(); ++i) {
        auto* b = dynamic_cast<CWidgetButton*>(page.GetWidget(i));
        if (!b)
            continue;
        const CPoint at = b->GetPosition(false);
        out += "'" + b->GetLabel() + "' " + std::to_string(at.x) + "," + std::to_string(at.y);
        for (int s = 0; s < 4; ++s) {
            const CCeBitmap* bitmap =
                b->GetBitmap(s) >= 0 ? doc.GetBitmap(b->GetBitmap(s)) : nullptr;
            out += bitmap ? " " + std::to_string(bitmap->GetContentHash()) : " -";
        }
        for (int a = 0; a < b->GetActionSet().GetNrOfActions(); ++a)
            if (CAction* action = b->GetActionSet().GetAction(a);
                action && action->GetActionType() != ACTION_ALIAS)
                out += " [" + std::to_string(action->GetActionType()) + "]";
        out += "\n";
    }
    return out;
}

// The actions of a button as the snapshot names them.
std::string ActionsOf(CDocBase& doc, CWidgetButton& button) {
    const std::string all = ModelSnapshot(doc);
    const std::string key = "button '" + button.GetLabel() + "'";
    const size_t at = all.find(key);
    if (at == std::string::npos)
        return {};
    const size_t end = all.find('\n', at);
    const size_t actions = all.find(" [", at);
    return actions < end ? all.substr(actions, end - actions) : std::string();
}

// The client rectangle of a shown item or page in the layout canvas.
CRect ClientRect(CScrollViewBase& view, const CRect& layout) {
    return view.RecalculateRect(layout);
}

void Mouse(CLayoutCanvas& canvas, wxEventType type, const wxPoint& at, bool left) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetLeftDown(left);
    event.SetEventObject(&canvas);
    canvas.ProcessWindowEvent(event);
}

// A press on the item, the pointer moved past the drag threshold and over
// `to` with the button held, and let go there: the drag manager carries the
// drag to the canvas under the pointer.
void DragInLayout(CFrameBase& child, const CWidget* item, const wxPoint& to) {
    CScrollViewBase& view = *child.GetLayoutView();
    CLayoutCanvas& canvas = *child.GetCanvas();
    CViewWidget* shown = view.FindViewWidget(item);
    ASSERT_NE(shown, nullptr);
    const CRect r = ClientRect(view, shown->GetScrnCoordinates());
    const wxPoint from(r.left + 3, r.top + 3);
    Mouse(canvas, wxEVT_LEFT_DOWN, from, true);
    ASSERT_TRUE(izav::CDragManager::Get().IsArmed());
    Mouse(canvas, wxEVT_MOTION, from + wxPoint(izav::CDragManager::Threshold().x + 2, 0), true);
    ASSERT_TRUE(izav::CDragManager::Get().IsDragging());
    Mouse(canvas, wxEVT_MOTION, to, true);
    Mouse(canvas, wxEVT_LEFT_UP, to, false);
    PumpUntilIdle();
}

void Activate(CDocRIV4100* doc) {
    CFrameBase* child = E2eSession::ChildOf(doc);
    ASSERT_NE(child, nullptr);
    child->Activate();
    PumpUntilIdle();
}

// A click on the item's label in the tree, as the user picks it: the item
// becomes the selection even when the tree showed it selected already (as
// after the user came back to the window).
void ClickInTree(CTreeViewRIV4100& tree, const std::string& text) {
    const wxTreeItemId item = FindItem(tree, tree.GetRootItem(), text);
    ASSERT_TRUE(item.IsOk()) << text;
    tree.EnsureVisible(item);
    PumpUntilIdle();
    wxRect label;
    ASSERT_TRUE(tree.GetBoundingRect(item, label, true)) << text;
    const wxPoint at(label.x + label.width / 2, label.y + label.height / 2);
    for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetLeftDown(type == wxEVT_LEFT_DOWN);
        event.SetEventObject(&tree);
        tree.ProcessWindowEvent(event);
    }
    PumpUntilIdle();
}

// Opens the page through the tree and View > Open Page.
void OpenPage(CFrameBase& child, const std::string& page) {
    SelectInTree(*child.GetTreeView(), page);
    E2eSession::Send(ID_VIEW_OPENPAGE);
}

TEST_F(E2e, AButtonDraggedToAnotherPageAndAPageMovedBetweenConfigurationsLoadAsShown) {
    const fs::path folder = E2eSession::Workspace("scenario2");
    const fs::path living = folder / "living.viz";
    const fs::path den = folder / "den.viz";
    WriteLivingRoom(living, folder);
    WriteDen(den, folder);
    // The fixture files themselves load in a fresh process.
    const std::string livingOnDisk = SnapshotInFreshProcess(living);
    ASSERT_FALSE(livingOnDisk.empty());

    // File > Open: the living room, as a fresh process reads it.
    CDocRIV4100* a = OpenThroughTheMenu(m_modals, living);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ModelSnapshot(*a), livingOnDisk);
    CFrameBase* childA = E2eSession::ChildOf(a);
    ASSERT_NE(childA, nullptr);
    E2eSession::Shot("s2", "opened");

    // Both TV pages shown in the layout; "Home" dragged from the first onto
    // the second. Its bitmap, actions and links go with it.
    CFolderPage* tvPage = PageOf(*a, "TV", "TV Page");
    CFolderPage* menuPage = PageOf(*a, "TV", "TV Menu");
    ASSERT_NE(tvPage, nullptr);
    ASSERT_NE(menuPage, nullptr);
    OpenPage(*childA, "TV Page");
    OpenPage(*childA, "TV Menu");
    CScrollViewBase& layoutA = *childA->GetLayoutView();
    auto* menuShown = dynamic_cast<CViewPage*>(layoutA.FindViewPage(menuPage));
    ASSERT_NE(menuShown, nullptr);
    ASSERT_NE(layoutA.FindViewPage(tvPage), nullptr);
    CWidgetButton* home = ButtonOf(*tvPage, "Home");
    ASSERT_NE(home, nullptr);
    const std::string homeActions = ActionsOf(*a, *home);
    const int tvItems = tvPage->GetNrOfWidgets();
    const int menuItems = menuPage->GetNrOfWidgets();
    const std::string beforeDrag = ModelSnapshot(*a);
    const int entriesBefore = a->GetUndoRedo().GetNrOfElements(false);
    const CRect menuRect = ClientRect(layoutA, menuShown->GetScrnCoordinates());
    E2eSession::Shot("s2", "pages-open");

    DragInLayout(*childA, home, wxPoint(menuRect.left + 60, menuRect.top + 150));
    EXPECT_EQ(tvPage->GetNrOfWidgets(), tvItems - 1);
    ASSERT_EQ(menuPage->GetNrOfWidgets(), menuItems + 1);
    CWidgetButton* moved = ButtonOf(*menuPage, "Home");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(ActionsOf(*a, *moved), homeActions);
    EXPECT_TRUE(CheckLinkInvariant(*a).empty());
    const std::string afterDrag = ModelSnapshot(*a);
    const int dropEntries = a->GetUndoRedo().GetNrOfElements(false) - entriesBefore;
    EXPECT_GE(dropEntries, 1);
    E2eSession::Shot("s2", "dragged");

    // The history: Undo puts it back, Redo moves it again.
    for (int i = 0; i < dropEntries; ++i) {
        ASSERT_TRUE(E2eSession::Enabled(ID_EDIT_UNDO_DOC));
        E2eSession::Send(ID_EDIT_UNDO_DOC);
    }
    EXPECT_EQ(ModelSnapshot(*a), beforeDrag);
    EXPECT_TRUE(CheckLinkInvariant(*a).empty());
    E2eSession::Shot("s2", "drag-undone");
    for (int i = 0; i < dropEntries; ++i) {
        ASSERT_TRUE(E2eSession::Enabled(ID_EDIT_REDO_DOC));
        E2eSession::Send(ID_EDIT_REDO_DOC);
    }
    EXPECT_FALSE(E2eSession::Enabled(ID_EDIT_REDO_DOC));
    EXPECT_EQ(ModelSnapshot(*a), afterDrag);
    E2eSession::Shot("s2", "drag-redone");

    // The den in a second window.
    CDocRIV4100* b = OpenThroughTheMenu(m_modals, den);
    ASSERT_NE(b, nullptr);
    CFrameBase* childB = E2eSession::ChildOf(b);
    ASSERT_NE(childB, nullptr);
    ClickInTree(*childB->GetTreeView(), "Radio");
    E2eSession::Shot("s2", "second-open");

    // Edit > Cut of the TV menu in the living room's tree.
    Activate(a);
    const std::string cutItems = ItemsOf(*a, *menuPage);
    ClickInTree(*childA->GetTreeView(), "TV Menu");
    ASSERT_TRUE(E2eSession::Enabled(ID_EDIT_CUT_DOC));
    const int aEntries = a->GetUndoRedo().GetNrOfElements(false);
    const std::string beforeCut = ModelSnapshot(*a);
    E2eSession::Send(ID_EDIT_CUT_DOC);
    EXPECT_EQ(PageOf(*a, "TV", "TV Menu"), nullptr);
    EXPECT_EQ(a->GetUndoRedo().GetNrOfElements(false), aEntries + 1);
    EXPECT_TRUE(CheckLinkInvariant(*a).empty());
    // The cut is one step of the living room's history.
    const std::string afterCut = ModelSnapshot(*a);
    E2eSession::Send(ID_EDIT_UNDO_DOC);
    EXPECT_EQ(ModelSnapshot(*a), beforeCut);
    E2eSession::Send(ID_EDIT_REDO_DOC);
    EXPECT_EQ(ModelSnapshot(*a), afterCut);
    E2eSession::Shot("s2", "cut");

    // Edit > Paste with the radio selected in the den's tree.
    Activate(b);
    ClickInTree(*childB->GetTreeView(), "Radio");
    ASSERT_TRUE(E2eSession::Enabled(ID_EDIT_PASTE_DOC));
    const int bEntries = b->GetUndoRedo().GetNrOfElements(false);
    const std::string beforePaste = ModelSnapshot(*b);
    E2eSession::Send(ID_EDIT_PASTE_DOC);
    CFolderPage* pasted = PageOf(*b, "Radio", "TV Menu");
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(b->GetUndoRedo().GetNrOfElements(false), bEntries + 1);
    EXPECT_EQ(ItemsOf(*b, *pasted), cutItems);
    EXPECT_EQ(pasted->GetDocument(), b);
    EXPECT_TRUE(CheckLinkInvariant(*b).empty());
    // The paste is one step of the den's history.
    const std::string afterPaste = ModelSnapshot(*b);
    E2eSession::Send(ID_EDIT_UNDO_DOC);
    EXPECT_EQ(PageOf(*b, "Radio", "TV Menu"), nullptr);
    EXPECT_EQ(ModelSnapshot(*b), beforePaste);
    E2eSession::Send(ID_EDIT_REDO_DOC);
    EXPECT_EQ(ModelSnapshot(*b), afterPaste);
    E2eSession::Shot("s2", "pasted");

    // File > Save of each: the file it came from, no question of its name.
    // The living room's TV is a watch device: the save tells that its number
    // buttons are missing and adds them.
    std::string saved[2];
    CDocRIV4100* docs[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        Activate(docs[i]);
        ASSERT_TRUE(docs[i]->GetModified());
        if (docs[i] == a)
            m_modals.AnswerMessage(wxID_OK);
        m_modals.Watch([](wxDialog*) {});
        E2eSession::Send(ID_FILE_SAVE_DOC);
        ASSERT_TRUE(PumpUntil([&] { return !docs[i]->GetModified(); }));
        saved[i] = WithoutFormatDrops(ModelSnapshot(*docs[i]));
    }
    E2eSession::Shot("s2", "saved");

    // Each file, loaded by a fresh process, is what the editor holds.
    EXPECT_EQ(WithoutFormatDrops(SnapshotInFreshProcess(living)), saved[0]);
    EXPECT_EQ(WithoutFormatDrops(SnapshotInFreshProcess(den)), saved[1]);
}

// The home page of `doc` opened in its window with one button inserted and
// that button clicked; null when a step did not give its window or item.
CFolderPage* HomePageWithAButtonSelected(CDocRIV4100& doc) {
    CFrameBase* child = E2eSession::ChildOf(&doc);
    if (!child)
        return nullptr;
    Activate(&doc);
    OpenPage(*child, "Home Page");
    ClickOnPage(*child);
    E2eSession::Send(ID_INSERT_BUTTON);
    auto* homePage = dynamic_cast<CFolderPage*>(doc.GetFolder(1)->GetFolder(0));
    if (!homePage || homePage->GetNrOfWidgets() != 1)
        return nullptr;
    ClickInLayout(*child, homePage->GetWidget(0), false);
    return homePage;
}

// A second window in the same session: with a button of one configuration
// selected, the user brings the other configuration's window to the front
// (its tab, no click in it) and gives Edit > Delete, Cut and Copy. They are
// greyed there, and neither configuration changes.
TEST_F(E2e, TheCommandsOfOneWindowLeaveTheOtherWindowsSelectionAlone) {
    CDocRIV4100* a = NewConfiguration(m_modals);
    ASSERT_NE(a, nullptr);
    CDocRIV4100* b = NewConfiguration(m_modals);
    ASSERT_NE(b, nullptr);
    CFrameBase* childA = E2eSession::ChildOf(a);
    ASSERT_NE(childA, nullptr);
    CFolderPage* homePage = HomePageWithAButtonSelected(*a);
    ASSERT_NE(homePage, nullptr);
    ASSERT_EQ(E2eSession::App().GetSelection()->GetSelection(), SEL_BUTTON);
    EXPECT_TRUE(E2eSession::Enabled(ID_EDIT_DELETE_DOC));

    // The window brought to the front has its own selection (its tree's
    // item), never the other window's button.
    Activate(b);
    ASSERT_NE(E2eSession::App().GetSelection()->GetDocument(), a);
    EXPECT_TRUE(homePage->GetWidget(0)->IsSelected()); // still drawn so in its own window
    const std::string beforeA = ModelSnapshot(*a);
    const std::string beforeB = ModelSnapshot(*b);
    const int entriesA = a->GetUndoRedo().GetNrOfElements(false);
    E2eSession::Shot("s2b", "other-window");
    for (const int command : {ID_EDIT_DELETE_DOC, ID_EDIT_CUT_DOC, ID_EDIT_COPY_DOC}) {
        EXPECT_FALSE(E2eSession::Enabled(command)) << command;
        E2eSession::Send(command);
    }
    EXPECT_EQ(homePage->GetNrOfWidgets(), 1);
    EXPECT_EQ(ModelSnapshot(*a), beforeA);
    EXPECT_EQ(ModelSnapshot(*b), beforeB);
    EXPECT_EQ(a->GetUndoRedo().GetNrOfElements(false), entriesA);
    EXPECT_FALSE(b->GetUndoRedo().CanUndo());

    // Back in the first window, the button is still the selection there.
    Activate(a);
    ClickInLayout(*childA, homePage->GetWidget(0), false);
    EXPECT_TRUE(E2eSession::Enabled(ID_EDIT_DELETE_DOC));
}

// The Edit menu on a button selected in the layout, with the Properties sheet
// open on it as the user left it: Copy and Paste put a second button on the
// page, Delete and Cut take one each, each one step of the history; View >
// Zoom In zooms the page.
TEST_F(E2e, AButtonCopiedAndPastedThroughTheEditMenu) {
    CDocRIV4100* a = NewConfiguration(m_modals);
    ASSERT_NE(a, nullptr);
    CFrameBase* childA = E2eSession::ChildOf(a);
    ASSERT_NE(childA, nullptr);
    ASSERT_NE(OpenProperties(), nullptr);
    CFolderPage* homePage = HomePageWithAButtonSelected(*a);
    ASSERT_NE(homePage, nullptr);
    ASSERT_EQ(E2eSession::App().GetSelection()->GetSelection(), SEL_BUTTON);
    ASSERT_TRUE(E2eSession::Enabled(ID_EDIT_COPY_DOC));
    E2eSession::Send(ID_EDIT_COPY_DOC);
    EXPECT_EQ(E2eSession::App().GetClipboardType(), CB_BUTTON);
    ASSERT_TRUE(E2eSession::Enabled(ID_EDIT_PASTE_DOC));
    const int entries = a->GetUndoRedo().GetNrOfElements(false);
    E2eSession::Send(ID_EDIT_PASTE_DOC);
    EXPECT_EQ(homePage->GetNrOfWidgets(), 2);
    EXPECT_EQ(a->GetUndoRedo().GetNrOfElements(false), entries + 1);

    // Edit > Delete and Edit > Cut take one button each, one step each.
    ClickInLayout(*childA, homePage->GetWidget(1), false);
    E2eSession::Send(ID_EDIT_DELETE_DOC);
    EXPECT_EQ(homePage->GetNrOfWidgets(), 1);
    EXPECT_EQ(a->GetUndoRedo().GetNrOfElements(false), entries + 2);
    ClickInLayout(*childA, homePage->GetWidget(0), false);
    E2eSession::Send(ID_EDIT_CUT_DOC);
    EXPECT_EQ(homePage->GetNrOfWidgets(), 0);
    EXPECT_EQ(E2eSession::App().GetClipboardType(), CB_BUTTON);
    EXPECT_EQ(a->GetUndoRedo().GetNrOfElements(false), entries + 3);
    for (int i = 0; i < 3; ++i)
        E2eSession::Send(ID_EDIT_UNDO_DOC);
    EXPECT_EQ(a->GetUndoRedo().GetNrOfElements(false), entries);

    // View > Zoom In reaches the layout too.
    ASSERT_EQ(homePage->GetNrOfWidgets(), 1);
    ClickInLayout(*childA, homePage->GetWidget(0), false);
    const float zoom = a->GetZoomFactor();
    ASSERT_TRUE(E2eSession::Enabled(ID_ZOOM_IN));
    E2eSession::Send(ID_ZOOM_IN);
    EXPECT_GT(a->GetZoomFactor(), zoom);
    CloseProperties();
}

} // namespace
