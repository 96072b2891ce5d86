// The main window under Xvfb: the settings toggles and their rules through
// the window's own command and update events, the codes of the modeless
// windows, what closing records, the bar layout across two windows, the
// status bar's position pane and the help book.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include <wx/docview.h>
#include <wx/html/helpfrm.h>
#include <wx/wx.h>

#include "editor/documents/doc_base.h"
#include "editor/model/widget_button.h"
#include "editor/shell/command_table.h"
#include "editor/shell/main_frame.h"
#include "editor/shell/recent_menu.h"
#include "editor/shell/status_bar_position.h"
#include "platform/registry.h"
#include "shell_env.h"
#include "support/documents/fake_services.h"
#include "support/gui/gui_environment.h"
#include "support/scripted_notifier.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using izav::test::CallLog;
using izav::test::PumpUntilIdle;

namespace {

// Configuration documents as the document manager holds them: each wx
// document stands for one CDocBase with a recording view.
struct OpenDocuments {
    explicit OpenDocuments(wxDocManager& manager, int count) {
        for (int i = 0; i < count; ++i) {
            auto doc = std::make_unique<CDocBase>();
            auto view = std::make_unique<izav::test::FakeDocView>(logs.emplace_back());
            doc->AddView(view.get());
            auto* wxdoc = new wxDocument;
            manager.AddDocument(wxdoc);
            map[wxdoc] = doc.get();
            docs.push_back(std::move(doc));
            views.push_back(std::move(view));
            wxdocs.push_back(wxdoc);
        }
        CMainFrame::SetDocumentResolver([this](wxDocument* d) {
            const auto it = map.find(d);
            return it == map.end() ? nullptr : it->second;
        });
    }
    ~OpenDocuments() {
        CMainFrame::SetDocumentResolver(nullptr);
        for (size_t i = 0; i < docs.size(); ++i)
            docs[i]->RemoveView(views[i].get());
    }
    std::deque<CallLog> logs;
    std::vector<std::unique_ptr<CDocBase>> docs;
    std::vector<std::unique_ptr<izav::test::FakeDocView>> views;
    std::vector<wxDocument*> wxdocs;
    std::map<wxDocument*, CDocBase*> map;
};

// A modeless window that closes itself on code 1, as the real ones do.
class StandInWindow : public wxDialog {
public:
    explicit StandInWindow(wxWindow* owner) : wxDialog(owner, wxID_ANY, "stand-in") {
        Bind(EVT_TRX_MODELESS_CODE, [this](wxCommandEvent& e) {
            if (e.GetInt() == 1)
                Destroy();
        });
    }
};

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        ASSERT_TRUE(izav::CRegistryStore::Instance().CreateKey(CRegistry::GetSettingsKey()));
        m_manager = std::make_unique<wxDocManager>();
        OpenFrame();
        for (auto which : {CMainFrame::Modeless::Properties, CMainFrame::Modeless::Gallery,
                           CMainFrame::Modeless::GridBorder})
            CMainFrame::SetModelessFactory(
                which, [](CMainFrame& owner) -> wxWindow* { return new StandInWindow(&owner); });
    }
    void TearDown() override {
        for (auto which : {CMainFrame::Modeless::Properties, CMainFrame::Modeless::Gallery,
                           CMainFrame::Modeless::GridBorder})
            CMainFrame::SetModelessFactory(which, nullptr);
        CloseFrame();
        m_manager.reset();
        PumpUntilIdle();
    }
    void OpenFrame() {
        m_frame = new CMainFrame(m_manager.get(), m_registry);
        ASSERT_TRUE(m_frame->Create());
        m_frame->Show();
        PumpUntilIdle();
    }
    void CloseFrame() {
        if (!m_frame)
            return;
        m_frame->Destroy();
        m_frame = nullptr;
        PumpUntilIdle();
    }
    // A command as a menu item, a tool or a key sends it.
    void Send(int command) {
        wxCommandEvent event(wxEVT_MENU, izav::WxIdOfCommand(command));
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
        PumpUntilIdle();
    }
    struct Ui {
        bool enabled, checked;
    };
    // What the menus and toolbars ask before they show the command.
    Ui Update(int command) {
        wxUpdateUIEvent event(izav::WxIdOfCommand(command));
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
        return {event.GetSetEnabled() ? event.GetEnabled() : true,
                event.GetSetChecked() && event.GetChecked()};
    }
    uint32_t Value(const char* name) { return m_registry.GetRegistryValue(name); }

    izav::test::TempHome m_home;
    CRegistry m_registry;
    std::unique_ptr<wxDocManager> m_manager;
    CMainFrame* m_frame = nullptr;
};

TEST_F(MainFrameTest, GridTwiceIsBackAndGridOnTopFollowsIt) {
    OpenDocuments open(*m_manager, 2);
    const uint32_t before = Value("Show Grid");
    Send(ID_TOOLS_GRID);
    EXPECT_NE(Value("Show Grid"), before);
    EXPECT_EQ(Value("Grid on top"), Value("Show Grid"));
    EXPECT_EQ(Update(ID_TOOLS_GRID).checked, Value("Show Grid") == 1);
    Send(ID_TOOLS_GRID);
    EXPECT_EQ(Value("Show Grid"), before);
    EXPECT_EQ(Value("Grid on top"), Value("Show Grid"));
    // Every open document is repainted, each time.
    for (const CallLog& log : open.logs)
        EXPECT_EQ(log.Count("View OnUpdate 202"), 2);
}

TEST_F(MainFrameTest, BorderFlipsAndRepaintsEveryDocument) {
    OpenDocuments open(*m_manager, 3);
    Send(ID_TOOLS_BORDER);
    EXPECT_EQ(Value("Show Border"), 1u);
    EXPECT_TRUE(Update(ID_TOOLS_BORDER).checked);
    for (const CallLog& log : open.logs)
        EXPECT_TRUE(log.Contains("View OnUpdate 201"));
}

TEST_F(MainFrameTest, SnapIsDisabledWithTheGridOffAndKeepsItsCheck) {
    m_registry.SaveRegistryValue("Show Grid", 0);
    m_registry.SaveRegistryValue("Grid Snap", 1);
    const Ui off = Update(ID_LAYOUT_SNAP_GRID);
    EXPECT_FALSE(off.enabled);
    EXPECT_TRUE(off.checked);
    Send(ID_LAYOUT_SNAP_GRID); // a key or a stale menu: not carried out
    EXPECT_EQ(Value("Grid Snap"), 1u);

    m_registry.SaveRegistryValue("Show Grid", 1);
    EXPECT_TRUE(Update(ID_LAYOUT_SNAP_GRID).enabled);
    Send(ID_LAYOUT_SNAP_GRID);
    EXPECT_EQ(Value("Grid Snap"), 0u);
}

TEST_F(MainFrameTest, PropertiesIsDisabledForTheSystemItemWithoutAdvancedMode) {
    izav::test::FakeApplication app;
    app.selection.kind = SEL_TREE_SYSTEM_PAGE;
    m_registry.SaveRegistryValue("Advanced Mode", 0);
    EXPECT_FALSE(Update(ID_VIEW_PROPERTIES).enabled);
    Send(ID_VIEW_PROPERTIES);
    m_frame->OnViewProperties(); // a view's double click goes the same way
    EXPECT_EQ(m_frame->GetModeless(CMainFrame::Modeless::Properties), nullptr);

    m_registry.SaveRegistryValue("Advanced Mode", 1);
    EXPECT_TRUE(Update(ID_VIEW_PROPERTIES).enabled);
    Send(ID_VIEW_PROPERTIES);
    EXPECT_NE(m_frame->GetModeless(CMainFrame::Modeless::Properties), nullptr);
    EXPECT_TRUE(Update(ID_VIEW_PROPERTIES).checked);
    Send(ID_VIEW_PROPERTIES); // the toggle closes it again
    EXPECT_EQ(m_frame->GetModeless(CMainFrame::Modeless::Properties), nullptr);
}

// A configuration that counts the calls of the mode's consequence.
class ModeDocument : public CDocBase {
public:
    void ChangeSystemPageIcon() override { ++changes; }
    int changes = 0;
};

TEST_F(MainFrameTest, AdvancedModeIsSwitchedFromTheMenuAndEveryConfigurationFollows) {
    std::vector<std::unique_ptr<ModeDocument>> docs;
    std::map<wxDocument*, CDocBase*> map;
    for (int i = 0; i < 2; ++i) {
        docs.push_back(std::make_unique<ModeDocument>());
        auto* wxdoc = new wxDocument;
        m_manager->AddDocument(wxdoc);
        map[wxdoc] = docs.back().get();
    }
    CMainFrame::SetDocumentResolver([&](wxDocument* d) {
        const auto it = map.find(d);
        return it == map.end() ? nullptr : it->second;
    });
    m_registry.SaveRegistryValue("Advanced Mode", 0);
    for (int menu : {IDR_MAINFRAME, IDR_RIV4100TYPE}) {
        std::unique_ptr<wxMenuBar> bar(BuildMenuBar(menu));
        const wxMenuItem* item = bar->FindItem(izav::WxIdOfCommand(ID_TOOLS_ADVANCED_MODE));
        ASSERT_NE(item, nullptr) << menu;
        EXPECT_TRUE(item->IsCheckable());
    }
    EXPECT_EQ(Update(ID_TOOLS_ADVANCED_MODE).enabled, true);
    EXPECT_FALSE(Update(ID_TOOLS_ADVANCED_MODE).checked);
    Send(ID_TOOLS_ADVANCED_MODE);
    EXPECT_EQ(Value("Advanced Mode"), 1u);
    EXPECT_TRUE(Update(ID_TOOLS_ADVANCED_MODE).checked);
    for (const auto& doc : docs)
        EXPECT_EQ(doc->changes, 1);
    Send(ID_TOOLS_ADVANCED_MODE);
    EXPECT_EQ(Value("Advanced Mode"), 0u);
    EXPECT_FALSE(Update(ID_TOOLS_ADVANCED_MODE).checked);
    for (const auto& doc : docs)
        EXPECT_EQ(doc->changes, 2);
    CMainFrame::SetDocumentResolver(nullptr);
}

// Whether the toolkit draws the image of `item` (GTK: the item is told to
// show it always; its desktop setting hides menu images).
bool GtkShowsImage(const wxMenuItem& item) {
    using GetAlways = int (*)(GtkWidget*);
    static const auto getAlways = reinterpret_cast<GetAlways>(
        dlsym(RTLD_DEFAULT, "gtk_image_menu_item_get_always_show_image"));
    return getAlways && item.GetMenuItem() && getAlways(item.GetMenuItem()) != 0;
}

// The menus show the commands' toolbar images: in both menu bars every item
// of the image table carries its image, but for a checkable one (GTK draws
// none beside a check mark), and no other item carries one.
TEST_F(MainFrameTest, MenuItemsOfTheImageTableShowTheirToolbarImage) {
    const std::vector<int>& table = MenuIconCommands();
    for (int menu : {IDR_MAINFRAME, IDR_RIV4100TYPE}) {
        std::unique_ptr<wxMenuBar> bar(BuildMenuBar(menu));
        int images = 0;
        const std::function<void(wxMenu*)> walk = [&](wxMenu* m) {
            for (wxMenuItem* item : m->GetMenuItems()) {
                if (item->GetSubMenu()) {
                    walk(item->GetSubMenu());
                    continue;
                }
                if (item->IsSeparator())
                    continue;
                const int command = izav::CommandOfWxId(item->GetId());
                const bool expected = !item->IsCheckable() &&
                                      std::find(table.begin(), table.end(), command) != table.end();
                EXPECT_EQ(item->GetBitmap().IsOk(), expected)
                    << menu << " " << item->GetItemLabelText().utf8_string();
                // GTK 3 draws it only for an item that asks for it always.
                if (expected) {
                    EXPECT_TRUE(GtkShowsImage(*item))
                        << menu << " " << item->GetItemLabelText().utf8_string();
                }
                images += expected;
            }
        };
        for (size_t m = 0; m < bar->GetMenuCount(); ++m)
            walk(bar->GetMenu(m));
        // New, Open, Upload, Import from MMC, Help; and the configuration
        // window's file, edit, insert and layout commands.
        EXPECT_EQ(images, menu == IDR_MAINFRAME ? 5 : 28) << menu;
    }
}

TEST_F(MainFrameTest, CommandsWithoutTheirWindowsStayDisabled) {
    CMainFrame::SetModelessFactory(CMainFrame::Modeless::Gallery, nullptr);
    EXPECT_FALSE(Update(ID_TOOLS_GALLERY).enabled);
    Send(ID_TOOLS_GALLERY);
    EXPECT_EQ(m_frame->GetModeless(CMainFrame::Modeless::Gallery), nullptr);
    for (int id : std::initializer_list<int>{ID_EDIT_CUT_DOC, ID_INSERT_BUTTON})
        EXPECT_FALSE(Update(id).enabled) << id;
    // The ways in from outside need no configuration window.
    for (int id : std::initializer_list<int>{ID_FILE_IMPORT_ZEV, ID_FILE_UPLOAD, ID_IMPORT_MMC})
        EXPECT_TRUE(Update(id).enabled) << id;
    EXPECT_TRUE(Update(ID_FILE_EXIT).enabled);
    EXPECT_TRUE(Update(ID_HELP_CONTENTS).enabled);
}

TEST_F(MainFrameTest, CodesOfThePropertiesPagesReachTheSelectionsDocument) {
    izav::test::FakeApplication app;
    OpenDocuments open(*m_manager, 2);
    app.selection.document = open.docs[1].get();
    struct Case {
        int code;
        bool modified;
        const char* hint;
    };
    for (const Case c : {Case{2, false, "View OnUpdate 102"}, Case{3, true, "View OnUpdate 103"},
                         Case{6, true, "View OnUpdate 106"}}) {
        open.docs[1]->SetModified(false);
        open.logs[1].Clear();
        EXPECT_EQ(m_frame->OnModelessProperties(c.code), 1);
        EXPECT_EQ(open.docs[1]->GetModified(), c.modified) << c.code;
        EXPECT_TRUE(open.logs[1].Contains(c.hint)) << c.code;
    }
    EXPECT_TRUE(open.logs[0].calls.empty());
    open.logs[1].Clear();
    EXPECT_EQ(m_frame->OnModelessProperties(10), 1); // the RF page: nothing
    EXPECT_TRUE(open.logs[1].calls.empty());
}

TEST_F(MainFrameTest, CodesArriveFromTheOpenWindowsThemselves) {
    izav::test::FakeApplication app;
    OpenDocuments open(*m_manager, 2);
    app.selection.document = open.docs[0].get();
    Send(ID_VIEW_PROPERTIES);
    Send(ID_OPTIONS_GRID_BORDER);
    wxWindow* properties = m_frame->GetModeless(CMainFrame::Modeless::Properties);
    wxWindow* gridBorder = m_frame->GetModeless(CMainFrame::Modeless::GridBorder);
    ASSERT_NE(properties, nullptr);
    ASSERT_NE(gridBorder, nullptr);
    // As a window sends a code: an event to its owner, with itself as the sender.
    auto send = [&](wxWindow* from, int code) {
        wxCommandEvent event(EVT_TRX_MODELESS_CODE, from->GetId());
        event.SetInt(code);
        event.SetEventObject(from);
        m_frame->ProcessWindowEvent(event);
    };
    send(properties, 4);
    EXPECT_TRUE(open.docs[0]->GetModified());
    EXPECT_TRUE(open.logs[0].Contains("View OnUpdate 104"));
    EXPECT_TRUE(open.logs[1].calls.empty());
    send(gridBorder, 3);
    for (const CallLog& log : open.logs)
        EXPECT_TRUE(log.Contains("View OnUpdate 202"));
    // A code from a window the frame does not know changes nothing.
    StandInWindow stranger(m_frame);
    open.logs[0].Clear();
    send(&stranger, 4);
    EXPECT_TRUE(open.logs[0].calls.empty());
    // Code 1 from each: forgotten, not destroyed by the frame.
    send(properties, 1);
    send(gridBorder, 1);
    EXPECT_EQ(m_frame->GetModeless(CMainFrame::Modeless::Properties), nullptr);
    EXPECT_EQ(m_frame->GetModeless(CMainFrame::Modeless::GridBorder), nullptr);
    properties->Destroy();
    gridBorder->Destroy();
    PumpUntilIdle();
}

TEST_F(MainFrameTest, GridBorderCodesRepaintEveryDocumentAndCodeOneForgets) {
    OpenDocuments open(*m_manager, 2);
    EXPECT_EQ(m_frame->OnModelessGridBorderSettings(2), 1);
    EXPECT_EQ(m_frame->OnModelessGridBorderSettings(4), 1);
    for (const CallLog& log : open.logs) {
        EXPECT_TRUE(log.Contains("View OnUpdate 202"));
        EXPECT_TRUE(log.Contains("View OnUpdate 201"));
    }
    Send(ID_OPTIONS_GRID_BORDER);
    wxWindow* dialog = m_frame->GetModeless(CMainFrame::Modeless::GridBorder);
    ASSERT_NE(dialog, nullptr);
    // The dialog tells it closed: the main window only forgets it.
    EXPECT_EQ(m_frame->OnModelessGridBorderSettings(1), 1);
    EXPECT_EQ(m_frame->GetModeless(CMainFrame::Modeless::GridBorder), nullptr);
    dialog->Destroy();
}

TEST_F(MainFrameTest, OpenOnStartValuesDifferAfterCloseAndExit) {
    Send(ID_VIEW_PROPERTIES);
    Send(ID_TOOLS_GALLERY);
    Send(ID_OPTIONS_GRID_BORDER);
    ASSERT_TRUE(m_frame->CloseMainFrame());
    EXPECT_EQ(Value("Properties open on start"), 1u);
    EXPECT_EQ(Value("Gallery open on start"), 1u);
    EXPECT_EQ(Value("GridBorder open on start"), 1u);
    EXPECT_EQ(m_frame->GetModeless(CMainFrame::Modeless::Gallery), nullptr);
    CloseFrame();

    OpenFrame();
    Send(ID_VIEW_PROPERTIES);
    Send(ID_TOOLS_GALLERY);
    Send(ID_OPTIONS_GRID_BORDER);
    wxWeakRef<wxWindow> frame = m_frame;
    Send(ID_FILE_EXIT);
    EXPECT_EQ(Value("Properties open on start"), 0u);
    EXPECT_EQ(Value("Gallery open on start"), 0u);
    EXPECT_EQ(Value("GridBorder open on start"), 1u);
    PumpUntilIdle();
    EXPECT_EQ(frame.get(), nullptr); // Exit closed the window
    m_frame = nullptr;
}

TEST_F(MainFrameTest, CancelInTheSecondSaveQuestionStopsClosingAndResetsItsMark) {
    OpenDocuments open(*m_manager, 3);
    for (auto& doc : open.docs)
        doc->SetModified(true);
    izav::test::ScriptedNotifier notifier;
    notifier.Answer(izav::MsgAnswer::No);
    notifier.Answer(izav::MsgAnswer::Cancel);
    Send(ID_TOOLS_GALLERY);

    EXPECT_FALSE(m_frame->CloseMainFrame());
    EXPECT_EQ(notifier.History().size(), 2u); // the third was not asked
    EXPECT_FALSE(open.docs[0]->GetModified());
    EXPECT_TRUE(open.docs[1]->GetModified());
    EXPECT_FALSE(open.docs[1]->IsClosing()); // a later close asks it again
    EXPECT_TRUE(open.docs[2]->GetModified());
    EXPECT_FALSE(open.docs[2]->IsClosing());
    // The window stays, and so does what it shows.
    EXPECT_NE(m_frame->GetModeless(CMainFrame::Modeless::Gallery), nullptr);
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, m_frame->GetId());
    close.SetCanVeto(true);
    notifier.Answer(izav::MsgAnswer::Cancel);
    m_frame->ProcessWindowEvent(close);
    EXPECT_TRUE(close.GetVeto());
}

TEST_F(MainFrameTest, BarLayoutIsKeptAcrossStartsAndToolboxesStartHidden) {
    EXPECT_FALSE(m_frame->IsToolboxShown(IDR_LAYOUT_TOOLBOX));
    EXPECT_FALSE(m_frame->IsToolboxShown(IDR_OBJECT_TOOLBOX));
    m_frame->GetAuiManager().GetPane(m_frame->GetLayoutToolbox()).Left().Layer(1);
    m_frame->ShowToolbox(IDR_LAYOUT_TOOLBOX, true);
    EXPECT_TRUE(m_frame->IsToolboxShown(IDR_LAYOUT_TOOLBOX));
    ASSERT_TRUE(m_frame->CloseMainFrame());
    CloseFrame();

    OpenFrame();
    const wxAuiPaneInfo& pane = m_frame->GetAuiManager().GetPane(m_frame->GetLayoutToolbox());
    EXPECT_EQ(pane.dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_FALSE(pane.IsShown()); // it comes up with a configuration window
    m_frame->ShowToolbox(IDR_LAYOUT_TOOLBOX, true);
    EXPECT_TRUE(m_frame->GetLayoutToolbox()->IsShownOnScreen());
}

TEST_F(MainFrameTest, ToolbarsLoadTheirResources) {
    EXPECT_EQ(m_frame->GetMainToolbar()->GetToolsCount(), ToolbarButtons(IDR_MAINFRAME).size());
    ASSERT_TRUE(m_frame->LoadToolbar(IDR_RIV4100TYPE));
    EXPECT_EQ(m_frame->GetMainToolbar()->GetToolsCount(), ToolbarButtons(IDR_RIV4100TYPE).size());
    EXPECT_NE(m_frame->GetMainToolbar()->FindById(izav::WxIdOfCommand(ID_FILE_SAVE_DOC)), nullptr);
    ASSERT_TRUE(m_frame->LoadToolbar(IDR_MAINFRAME));
    EXPECT_EQ(m_frame->GetMainToolbar()->FindById(izav::WxIdOfCommand(ID_FILE_SAVE_DOC)), nullptr);
    EXPECT_FALSE(m_frame->LoadToolbar(4711));
    EXPECT_EQ(m_frame->GetLayoutToolbox()->GetToolCount(), 16);
}

TEST_F(MainFrameTest, TheConfigurationMenusCarryTheLayoutCommandsWithTheirKeys) {
    // Without a configuration window there is no Layout menu; a configuration
    // window's menus have its commands with their keys.
    EXPECT_EQ(m_frame->GetMenuBar()->FindMenu("Layout"), wxNOT_FOUND);
    std::unique_ptr<wxMenuBar> bar(izav::BuildDocumentMenuBar());
    ASSERT_NE(bar->FindMenu("Layout"), wxNOT_FOUND);
    const wxMenuItem* front = bar->FindItem(izav::WxIdOfCommand(ID_LAYOUT_BRING_TO_FRONT));
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->GetItemLabel(), "&Bring to Front\tShift+PgUp");
    EXPECT_NE(bar->FindItem(izav::WxIdOfCommand(ID_INSERT_PANEL)), nullptr);
    // View > Zoom, the item selection of Edit, and no Window menu among tabs.
    const int view = bar->FindMenu("View");
    ASSERT_NE(view, wxNOT_FOUND);
    wxMenuItem* zoom = bar->GetMenu(static_cast<size_t>(view))
                           ->FindItem(bar->GetMenu(static_cast<size_t>(view))->FindItem("Zoom"));
    ASSERT_NE(zoom, nullptr);
    ASSERT_NE(zoom->GetSubMenu(), nullptr);
    std::vector<std::string> zooms;
    for (const wxMenuItem* item : zoom->GetSubMenu()->GetMenuItems())
        zooms.push_back(item->GetItemLabel().utf8_string());
    EXPECT_EQ(zooms, (std::vector<std::string>{"&50%\tCtrl+0", "&100%\tCtrl+1", "&200%\tCtrl+2",
                                               "&300%\tCtrl+3", "&400%\tCtrl+4"}));
    // Tab is the layout view's own key, which a GTK menu cannot show.
    for (auto [id, label] : {std::pair{ID_EDIT_SELECT_NEXT, "Select Ne&xt Item"},
                             std::pair{ID_EDIT_SELECT_PREV, "Select Previous &Item"},
                             std::pair{ID_EDIT_SELECT_ALL, "Select &All Items\tCtrl+A"}}) {
        const wxMenuItem* item = bar->FindItem(izav::WxIdOfCommand(id));
        ASSERT_NE(item, nullptr) << label;
        EXPECT_EQ(item->GetItemLabel().utf8_string(), label);
    }
    EXPECT_EQ(bar->FindMenu("Window"), wxNOT_FOUND);
}

TEST_F(MainFrameTest, StatusBarHasSevenPanesAndTheTime) {
    CStatusBarPosition* bar = m_frame->GetStatusBarPosition();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetFieldsCount(), 7);
    EXPECT_EQ(bar->GetStatusText(CStatusBarPosition::kPaneMessage), "Ready");
    EXPECT_EQ(bar->GetStatusText(CStatusBarPosition::kPaneTime).Length(),
              wxDateTime::Now().Format("%X").Length());
    // A place text shows in full, however narrow the font's blanks are.
    EXPECT_GE(bar->GetStatusWidth(CStatusBarPosition::kPanePosition),
              bar->GetTextExtent("Panel Position(-150 ,-125)").x);
    EXPECT_GE(bar->GetStatusWidth(CStatusBarPosition::kPanePosition),
              bar->GetTextExtent(CStatusBarPosition::kWidestPosition).x);
    // An open menu's prompts take the whole bar until it closes.
    const int timeWidth = bar->GetStatusWidth(CStatusBarPosition::kPaneTime);
    wxMenuEvent open(wxEVT_MENU_OPEN, 0, m_frame->GetMenuBar()->GetMenu(0));
    m_frame->ProcessWindowEvent(open);
    EXPECT_EQ(bar->GetStatusWidth(CStatusBarPosition::kPaneTime), 0);
    EXPECT_EQ(bar->GetStatusWidth(CStatusBarPosition::kPaneMessage), -1);
    bar->RefreshPanes(); // the clock does not take its room back meanwhile
    EXPECT_EQ(bar->GetStatusWidth(CStatusBarPosition::kPaneTime), 0);
    wxMenuEvent close(wxEVT_MENU_CLOSE, 0, m_frame->GetMenuBar()->GetMenu(0));
    m_frame->ProcessWindowEvent(close);
    EXPECT_EQ(bar->GetStatusWidth(CStatusBarPosition::kPaneTime), timeWidth);

    m_frame->SetLoading(true);
    bar->RefreshPanes();
    EXPECT_EQ(bar->GetStatusText(CStatusBarPosition::kPaneMessage), "Loading");
    m_frame->SetLoading(false);
}

TEST(StatusBarPosition, PositionTextFollowsTheSelection) {
    CallLog log;
    izav::test::FakeSelection selection(log);
    CWidgetButton button;
    button.SetPosition(12, 40, false);
    selection.kind = SEL_BUTTON;
    selection.button = &button;
    EXPECT_EQ(CStatusBarPosition::PositionText(&selection), "Button Position(12 ,40)");
    selection.kind = SEL_GROUP;
    EXPECT_EQ(CStatusBarPosition::PositionText(&selection), std::nullopt);
    selection.kind = SEL_PANEL; // no panel held
    EXPECT_EQ(CStatusBarPosition::PositionText(&selection), "");
    selection.kind = SEL_NONE;
    EXPECT_EQ(CStatusBarPosition::PositionText(&selection), "");
    EXPECT_EQ(CStatusBarPosition::PositionText(nullptr), "");
}

TEST_F(MainFrameTest, HelpOpensTheBook) {
    ::setenv("DUVORUDIZAV_SHARE", (fs::path(IZAV_BUILD_DIR) / "share" / "DuvorudIzav").c_str(), 1);
    Send(ID_HELP_CONTENTS);
    ::unsetenv("DUVORUDIZAV_SHARE");
    wxHtmlHelpFrame* help = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* f = dynamic_cast<wxHtmlHelpFrame*>(w))
            help = f;
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->IsShown());
    help->Close(true);
    PumpUntilIdle();
}

// A configuration window takes the area in place of the background, with
// the toolboxes docked beside it.
TEST_F(MainFrameTest, ConfigurationWindowTakesTheAreaBesideTheToolboxes) {
    m_frame->ShowToolbox(IDR_LAYOUT_TOOLBOX, true);
    m_frame->ShowToolbox(IDR_OBJECT_TOOLBOX, true);
    auto* child = new CChildFrameBase;
    ASSERT_TRUE(child->Create(nullptr, nullptr, m_frame, wxID_ANY, "Untitled1"));
    auto* panel = new wxPanel(child);
    panel->SetBackgroundColour(*wxWHITE);
    child->Show();
    izav::test::PumpUntil([&] { return panel->IsShownOnScreen(); }, std::chrono::seconds(5));
    PumpUntilIdle();
    EXPECT_TRUE(panel->IsShownOnScreen());
    EXPECT_TRUE(m_frame->GetAuiManager().GetPane("Client").IsShown());
    EXPECT_FALSE(m_frame->GetAuiManager().GetPane("Background").IsShown());
    EXPECT_TRUE(m_frame->GetLayoutToolbox()->IsShownOnScreen());
    // The window lies inside the main window's client area, below the
    // toolboxes: compared in the main window's coordinates, which hold while
    // a window manager still moves it.
    ASSERT_EQ(m_frame->GetClientWindow()->GetParent(), m_frame);
    ASSERT_EQ(m_frame->GetLayoutToolbox()->GetParent(), m_frame);
    const wxRect area = m_frame->GetClientWindow()->GetRect();
    const wxRect tools = m_frame->GetLayoutToolbox()->GetRect();
    EXPECT_GE(area.GetTop(), tools.GetBottom());
    EXPECT_GT(area.GetHeight(), 100);
    if (const char* shot = std::getenv("DUVORUDIZAV_TEST_SHOT")) {
        wxScreenDC screen;
        const wxSize size = screen.GetSize();
        wxBitmap bitmap(size.x, size.y);
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
        memory.SelectObject(wxNullBitmap);
        bitmap.SaveFile(shot, wxBITMAP_TYPE_PNG);
    }
    child->Destroy();
    PumpUntilIdle();
    EXPECT_TRUE(m_frame->GetAuiManager().GetPane("Background").IsShown());
}

TEST_F(MainFrameTest, RaiseBringsTheIconisedWindowBack) {
    // A window manager iconises and restores the window in its own time;
    // without one nothing iconises a window.
    m_frame->Iconize(true);
    if (izav::test::WindowManagerRuns()) {
        ASSERT_TRUE(izav::test::PumpUntil([&] { return m_frame->IsIconized(); }));
    }
    m_frame->BringToFront();
    EXPECT_TRUE(izav::test::PumpUntil([&] { return !m_frame->IsIconized(); }));
}

} // namespace
