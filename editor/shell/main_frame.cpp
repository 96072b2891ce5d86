/*
 * Runs the editor's main window: it builds the menus, toolbars, dockable toolboxes and status bar,
 * and carries out the commands that belong to the frame. Create must succeed before the window is
 * used, since it makes the bars the rest relies on. Menu updates and command handling judge a
 * command by the same snapshot of settings, selection and open windows, so they agree. Modeless
 * windows come from registered factories, are held by weak references and report back through one
 * event carrying a number, which the frame turns into update hints for the open documents.
 */
#include "editor/shell/main_frame.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/fs_zip.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpdata.h>
#include <wx/html/helpdlg.h>
#include <wx/html/helpfrm.h>
#include <wx/memconf.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/toolbar.h>
#include <wx/wx.h>

#include "editor/documents/commit.h"
#include "editor/documents/communicator.h"
#include "editor/documents/doc_base.h"
#include "editor/documents/property_services.h"
#include "editor/documents/settings_names.h"
#include "editor/documents/view_services.h"
#include "editor/docview/first_show.h"
#include "editor/docview/wx_document.h"
#include "editor/model/trace_log.h"
#include "editor/properties/prop_sheet.h"
#include "editor/shell/command_table.h"
#include "editor/shell/dlg_about.h"
#include "editor/shell/program_data.h"
#include "editor/shell/recent_menu.h"
#include "editor/shell/status_bar_position.h"
#include "editor/views/child_frame.h"
#include "editor/views/tree/tree_view.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"
#include "platform/registry.h"
#include "platform/string_table.h"
#include "platform/ui_text.h"

// Carries a code in GetInt and travels both ways: a modeless window sends it to this frame to
// report, and CloseModeless sends it to the window with code 1 to ask it to close.
wxDEFINE_EVENT(EVT_TRX_MODELESS_CODE, wxCommandEvent);

namespace {

// Update hints the main window sends (the views read the settings again).
enum : int {
    // Page codes 2 to 6 become hints 102 to 106, which stay clear of the border and grid hints
    // below.
    kHintSelectionBase = 100, // + the code of the Properties pages (2..6)
    kHintBorder = 201,
    kHintGrid = 202,
};

// The pane names are written into the saved layout, so renaming one makes layouts already stored
// miss that toolbox.
constexpr const char* kLayoutToolboxPane = "LayoutToolbox";
constexpr const char* kObjectToolboxPane = "ObjectToolbox";
constexpr const char* kPerspectiveValue = "Perspective";

// The array lives inside the function so that a factory can be registered before any frame exists.
// It is indexed by the enum's value, so a further kind of window needs a larger array. An entry
// nobody set is an empty function, which ToggleModeless and GetUiState test for.
CMainFrame::ModelessFactory& Factory(CMainFrame::Modeless which) {
    static CMainFrame::ModelessFactory factories[3];
    return factories[static_cast<int>(which)];
}

// By default the documents are the editor's configuration documents.
CDocBase* EditorDocument(wxDocument* document) {
    return izav::CWxDocRIV4100::DocOf(document);
}

// Shared by all frames and filled with the default on first use. SetDocumentResolver puts the
// default back when it is given an empty function, so callers normally find something to call
// here.
CMainFrame::DocumentResolver& Resolver() {
    static CMainFrame::DocumentResolver resolver = EditorDocument;
    return resolver;
}

// The empty area behind the configuration windows: gray, with the program's
// picture in the middle.
class CMDIBackground : public wxWindow {
public:
    // The full repaint on resize is needed because the plate is centred: any change of size moves
    // it, and repainting just the newly exposed strip would leave pieces of the old one.
    explicit CMDIBackground(wxWindow* parent)
        : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE) {
        // wxAutoBufferedPaintDC requires this style. The system then no longer erases the
        // background, so OnPaint has to cover the whole client area itself.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &CMDIBackground::OnPaint, this);
    }

private:
    void OnPaint(wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(this);
        const wxSize client = GetClientSize();
        dc.SetBackground(wxBrush(wxColour(192, 192, 192)));
        dc.Clear();
        // The picture: the program's name on a plate, centred unscaled.
        const wxSize plate(FromDIP(320), FromDIP(96));
        // A client area of 1000 by 600 with a plate of 320 by 96 gives left 340 and top 252. In an
        // area narrower than the plate the value turns negative and both sides are cut off
        // equally.
        const int left = (client.x - plate.x) / 2, top = (client.y - plate.y) / 2;
        dc.SetPen(wxPen(wxColour(128, 128, 128)));
        dc.SetBrush(wxBrush(wxColour(208, 208, 208)));
        dc.DrawRoundedRectangle(left, top, plate.x, plate.y, FromDIP(8));
        dc.SetFont(wxFontInfo(20).Bold());
        dc.SetTextForeground(wxColour(96, 96, 96));
        const wxString name = wxString::FromUTF8(izav::LoadString(izav::IDS_APP_TITLE));
        const wxSize ext = dc.GetTextExtent(name);
        dc.DrawText(name, left + (plate.x - ext.x) / 2, top + (plate.y - ext.y) / 2);
    }
};

// The help book's windows, made by the toolkit's controller, appear at
// their own size from the first (see ShowAtOwnSizeFirst).
class CHelpController : public wxHtmlHelpController {
public:
    CHelpController(int style, wxWindow* parent) : wxHtmlHelpController(style, parent) {}

protected:
    // The controller calls this hook, or the dialog one below when its style asks for a dialog,
    // before it shows the new window. That is the moment to prepare the size, for afterwards the
    // window is already on screen.
    wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* data) override {
        wxHtmlHelpFrame* frame = wxHtmlHelpController::CreateHelpFrame(data);
        if (frame)
            izav::ShowAtOwnSizeFirst(*frame);
        return frame;
    }
    wxHtmlHelpDialog* CreateHelpDialog(wxHtmlHelpData* data) override {
        wxHtmlHelpDialog* dialog = wxHtmlHelpController::CreateHelpDialog(data);
        if (dialog)
            izav::ShowAtOwnSizeFirst(*dialog);
        return dialog;
    }
};

} // namespace

// Keeps the arguments and makes no window yet; Create does that and can report failure, which a
// constructor could not do by a return value.
CMainFrame::CMainFrame(wxDocManager* manager, CRegistry& registry) : m_registry(registry) {
    m_docManager = manager;
}

CMainFrame::~CMainFrame() {
    // The layout manager hooks itself into the frame's event handling and must let go before the
    // frame is destroyed.
    m_aui.UnInit();
    m_welcomeAllowed = true;
}

void CMainFrame::SetModelessFactory(Modeless which, ModelessFactory factory) {
    Factory(which) = std::move(factory);
}

void CMainFrame::SetDocumentResolver(DocumentResolver resolver) {
    Resolver() = resolver ? std::move(resolver) : DocumentResolver(EditorDocument);
}

bool CMainFrame::Create() {
    IZAV_TRACE_FN("CMainFrame::OnCreate");
    if (!CMainFrameBase::Create(m_docManager, nullptr, wxID_ANY,
                                wxString::FromUTF8(izav::LoadString(izav::IDS_APP_TITLE)),
                                wxDefaultPosition, wxSize(1024, 768)))
        return false;
    SetBackgroundColour(wxColour(192, 192, 192));
    izav::ShowAtOwnSizeFirst(*this);

    wxMenu* file = nullptr;
    SetMenuBar(BuildMenuBar(IDR_MAINFRAME, &file));
    izav::FillRecentFileMenu(file, izav::CurrentRecentFiles());
    // Each configuration window brings menu 137 along.
    CFrameBase::SetMenuBarMaker(&izav::BuildDocumentMenuBar);
    // New, Open and the recent files reach the document manager first; it
    // hands them here.
    if (auto* manager = dynamic_cast<izav::CDocManagerRIV4100*>(m_docManager))
        manager->SetFrameCommands([this](int command) { OnFrameCommand(command); });
    // Files dropped from a file manager: the first one opens.
    DragAcceptFiles(true);
    // The file names belong to the event, so they are copied into UTF-8 strings before being
    // handed on.
    Bind(wxEVT_DROP_FILES, [this](wxDropFilesEvent& event) {
        std::vector<std::string> files;
        for (int i = 0; i < event.GetNumberOfFiles(); ++i)
            files.push_back(event.GetFiles()[i].utf8_string());
        OnDropFiles(files);
    });

    m_toolbar = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL | wxTB_NODIVIDER, wxID_ANY);
    if (!m_toolbar || !LoadToolbar(IDR_MAINFRAME))
        return false;

    m_statusBar = new CStatusBarPosition(this);
    SetStatusBar(m_statusBar);
    SetStatusBarPane(CStatusBarPosition::kPaneMessage);
    // The status bar asks for the loading flag whenever it needs it, so m_loading can change
    // without anyone telling the bar. The lambda holds this frame's pointer, which is fine for a
    // child window of the frame.
    m_statusBar->SetLoadingQuery([this] { return m_loading; });

    // The configuration windows' area is the centre of the dockable layout;
    // the toolboxes dock on any side of it.
    m_aui.SetManagedWindow(this);
    wxWindow* client = GetClientWindow();
    if (!client)
        return false;
    client->SetBackgroundColour(wxColour(192, 192, 192));
    // Two panes share the centre, and one of them is hidden at a time. ShowClientArea flips both
    // together; showing one without hiding the other would split the area.
    m_aui.AddPane(client, wxAuiPaneInfo().Name("Client").CenterPane().Hide());
    // While no configuration window is open the area shows the background.
    m_background = new CMDIBackground(this);
    m_aui.AddPane(m_background, wxAuiPaneInfo().Name("Background").CenterPane());
    Bind(wxEVT_IDLE, &CMainFrame::OnIdleBackground, this);
    BuildToolboxes();
    // Must follow the adding of the panes, because a stored layout is matched to existing panes by
    // their names.
    RestoreBarLayout();

    // Bound without an id, so each menu or tool command that reaches the frame arrives in
    // OnCommand, which skips the ones that are not the frame's. OnUpdateCommand works the same way
    // for the enabled state.
    Bind(wxEVT_MENU, &CMainFrame::OnCommand, this);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnCloseWindow, this);
    Bind(EVT_TRX_MODELESS_CODE, &CMainFrame::OnModelessCode, this);
    Bind(wxEVT_CHAR_HOOK, &CMainFrame::OnCharHook, this);
    Bind(wxEVT_CHILD_FOCUS, &CMainFrame::OnChildFocus, this);
    // The event is skipped first so that the toolkit's own menu handling still runs. A context
    // menu does not count as an open menu for the status bar.
    Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
        event.Skip();
        if (!event.IsPopup() && m_statusBar)
            m_statusBar->SetMenuOpen(true);
    });
    Bind(wxEVT_MENU_CLOSE, [this](wxMenuEvent& event) {
        event.Skip();
        if (m_statusBar)
            m_statusBar->SetMenuOpen(false);
    });
    return true;
}

void CMainFrame::BuildToolboxes() {
    const long style = wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER;
    m_layoutToolbox =
        new wxAuiToolBar(this, IDR_LAYOUT_TOOLBOX, wxDefaultPosition, wxDefaultSize, style);
    m_objectToolbox =
        new wxAuiToolBar(this, IDR_OBJECT_TOOLBOX, wxDefaultPosition, wxDefaultSize, style);
    FillToolbar(m_layoutToolbox, IDR_LAYOUT_TOOLBOX);
    FillToolbar(m_objectToolbox, IDR_OBJECT_TOOLBOX);
    // Realize works out the size and place of the tools, so it comes after the filling and before
    // the panes are added with the bars' sizes.
    m_layoutToolbox->Realize();
    m_objectToolbox->Realize();
    // The layout toolbox docks first, then the object toolbox beside it.
    m_aui.AddPane(m_layoutToolbox, wxAuiPaneInfo()
                                       .Name(kLayoutToolboxPane)
                                       .Caption("Layout Toolbox")
                                       .ToolbarPane()
                                       .Top()
                                       .Row(0)
                                       .Position(0)
                                       .Hide());
    m_aui.AddPane(m_objectToolbox, wxAuiPaneInfo()
                                       .Name(kObjectToolboxPane)
                                       .Caption("Object Toolbox")
                                       .ToolbarPane()
                                       .Top()
                                       .Row(0)
                                       .Position(1)
                                       .Hide());
}

namespace {

// The main toolbar and the toolboxes take their buttons alike.
template <typename Bar> void AddButtons(Bar* bar, int toolbarId) {
    for (int id : ToolbarButtons(toolbarId)) {
        // An id of 0 in the table stands for a separator.
        if (id == 0) {
            bar->AddSeparator();
            continue;
        }
        const wxString tip = wxString::FromUTF8(ToolTipText(id));
        // These two show a setting that is on or off. They must be check items for OnUpdateCommand
        // to be able to set their mark.
        const bool check = id == ID_TOOLS_GRID || id == ID_TOOLS_BORDER;
        bar->AddTool(izav::WxIdOfCommand(id), tip, CommandImage(id), tip,
                     check ? wxITEM_CHECK : wxITEM_NORMAL);
    }
}

} // namespace

void CMainFrame::FillToolbar(wxToolBarBase* bar, int toolbarId) {
    AddButtons(bar, toolbarId);
}

void CMainFrame::FillToolbar(wxAuiToolBar* bar, int toolbarId) {
    AddButtons(bar, toolbarId);
}

// Swaps the buttons of the one main toolbar. An id without buttons is refused before the old ones
// are cleared, so a wrong id leaves the bar as it was. Asking for the set already loaded succeeds
// without rebuilding, which avoids flicker when windows change often.
bool CMainFrame::LoadToolbar(int toolbarId) {
    if (!m_toolbar || ToolbarButtons(toolbarId).empty())
        return false;
    if (toolbarId == m_toolbarId)
        return true;
    m_toolbar->ClearTools();
    FillToolbar(m_toolbar, toolbarId);
    m_toolbarId = toolbarId;
    return m_toolbar->Realize();
}

void CMainFrame::ShowToolbox(int toolboxId, bool show) {
    // An id other than IDR_OBJECT_TOOLBOX means the layout toolbox. For an unknown name GetPane
    // returns an empty pane that IsOk rejects, so a call before the toolboxes are built does
    // nothing. Leaving early when nothing changes saves a new layout of the whole window.
    wxAuiPaneInfo& pane =
        m_aui.GetPane(toolboxId == IDR_OBJECT_TOOLBOX ? kObjectToolboxPane : kLayoutToolboxPane);
    if (!pane.IsOk() || pane.IsShown() == show)
        return;
    pane.Show(show);
    m_aui.Update();
}

bool CMainFrame::IsToolboxShown(int toolboxId) const {
    // The toolkit offers GetPane on a non-const manager alone; the cast is acceptable since the
    // pane is just read.
    const wxAuiPaneInfo& pane = const_cast<wxAuiManager&>(m_aui).GetPane(
        toolboxId == IDR_OBJECT_TOOLBOX ? kObjectToolboxPane : kLayoutToolboxPane);
    return pane.IsOk() && pane.IsShown();
}

// Checks on idle whether the client window has children, so opening and closing a configuration
// need not tell the frame. It runs often but costs little, as ShowClientArea returns at once while
// the state is unchanged.
void CMainFrame::OnIdleBackground(wxIdleEvent& event) {
    event.Skip();
    wxWindow* client = GetClientWindow();
    ShowClientArea(client && !client->GetChildren().empty());
}

// Shows the area at once instead of at the next idle event. If no configuration window has been
// made by then, that idle event brings the background back.
void CMainFrame::ShowConfigurationArea() {
    ShowClientArea(true);
}

void CMainFrame::ShowClientArea(bool show) {
    wxAuiPaneInfo& clientPane = m_aui.GetPane("Client");
    if (!clientPane.IsOk() || clientPane.IsShown() == show)
        return;
    // Both panes change before the single Update, so the layout is never computed with two centres
    // or none.
    clientPane.Show(show);
    m_aui.GetPane("Background").Show(!show);
    m_aui.Update();
}

// --- Switching between configuration windows ---

namespace {

// The configuration window `window` lies in; null for none.
wxMDIChildFrame* ConfigurationWindowOf(wxWindow* window) {
    // The window itself counts, so passing a configuration window returns that same window.
    for (; window; window = window->GetParent())
        if (auto* child = dynamic_cast<wxMDIChildFrame*>(window))
            return child;
    return nullptr;
}

} // namespace

void CMainFrame::OnCharHook(wxKeyEvent& event) {
    // The keys GTK's tabs know: Ctrl+Tab and Ctrl+Page Down go to the next
    // configuration, Ctrl+Shift+Tab and Ctrl+Page Up to the previous one.
    // Only for keys typed in this window: the Properties window's tabs and
    // the dialogs keep theirs.
    const int key = event.GetKeyCode();
    const int modifiers = event.GetModifiers();
    auto* from = dynamic_cast<wxWindow*>(event.GetEventObject());
    int step = 0;
    if (key == WXK_TAB && modifiers == wxMOD_CONTROL)
        step = 1;
    else if (key == WXK_TAB && modifiers == (wxMOD_CONTROL | wxMOD_SHIFT))
        step = -1;
    else if ((key == WXK_PAGEDOWN || key == WXK_NUMPAD_PAGEDOWN) && modifiers == wxMOD_CONTROL)
        step = 1;
    else if ((key == WXK_PAGEUP || key == WXK_NUMPAD_PAGEUP) && modifiers == wxMOD_CONTROL)
        step = -1;
    // The tests run from left to right, so the switch is tried just for a matching key typed in
    // this window. In the other cases, and when fewer than two configurations are open, the key is
    // skipped and keeps its usual meaning.
    if (step == 0 || (from && wxGetTopLevelParent(from) != this) ||
        !ActivateNextConfiguration(step > 0))
        event.Skip();
}

// Records which control last had the keyboard in each configuration window, so that
// ActivateNextConfiguration can return to it. Focus outside a configuration, such as in a toolbar,
// leaves the records alone.
void CMainFrame::OnChildFocus(wxChildFocusEvent& event) {
    event.Skip();
    wxWindow* focused = event.GetWindow();
    if (wxMDIChildFrame* child = ConfigurationWindowOf(focused))
        m_lastFocus[child] = focused;
}

// Moves to the neighbouring configuration, wrapping round at both ends, and gives it the keyboard.
// Returns false without touching anything on screen when there is no other window to go to; the
// caller then lets the key pass.
bool CMainFrame::ActivateNextConfiguration(bool forward) {
    wxWindow* client = GetClientWindow();
    if (!client)
        return false;
    // The tabs are in the order the windows were made, which is the order
    // of the client window's children.
    std::vector<wxMDIChildFrame*> windows;
    // A window waiting for its deletion may still be listed as a child, and activating it would be
    // wrong, so it is left out.
    for (wxWindow* w : client->GetChildren())
        if (auto* child = dynamic_cast<wxMDIChildFrame*>(w); child && !child->IsBeingDeleted())
            windows.push_back(child);
    // Forget the windows that are gone.
    for (auto it = m_lastFocus.begin(); it != m_lastFocus.end();)
        it = std::find(windows.begin(), windows.end(), it->first) == windows.end()
                 ? m_lastFocus.erase(it)
                 : std::next(it);
    const int count = static_cast<int>(windows.size());
    if (count < 2)
        return false;
    const auto active = std::find(windows.begin(), windows.end(), GetActiveChild());
    // With no active window the count starts at the first one, so a step forward goes to the
    // second.
    const int at = active == windows.end() ? 0 : static_cast<int>(active - windows.begin());
    // Adding count - 1 instead of subtracting 1 keeps the sum from going negative. With three
    // windows, forward from index 2 gives 3 % 3 = 0, and backward from index 0 gives 2 % 3 = 2.
    wxMDIChildFrame* next = windows[static_cast<size_t>((at + (forward ? 1 : count - 1)) % count)];
    IZAV_TRACE(TRACE_COMMAND, "CMainFrame::ActivateNextConfiguration");
    next->Activate();
    // The keyboard must not stay in the window just hidden.
    const auto last = m_lastFocus.find(next);
    // The control remembered for that window comes first, but it may have been destroyed since.
    // Then the tree view takes the keyboard, or the frame itself if it has no tree view.
    wxWindow* target = last != m_lastFocus.end() ? last->second.get() : nullptr;
    if (!target)
        if (auto* frame = dynamic_cast<CFrameBase*>(next))
            target = frame->GetTreeView() ? static_cast<wxWindow*>(frame->GetTreeView()) : frame;
    if (target)
        target->SetFocus();
    return true;
}

// --- Bar layout ---

std::string CMainFrame::BarStateKey() const {
    // Restoring and saving both build the key here, so they cannot come to use different places.
    return CRegistry::GetUnversionedKey() + "\\" + m_registry.GetToolBarStateKey();
}

void CMainFrame::RestoreBarLayout() {
    auto& store = izav::CRegistryStore::Instance();
    const auto raw = store.ReadRaw(BarStateKey(), kPerspectiveValue);
    // A value of one byte or less can hold no layout beyond a terminator. The text is cut at the
    // first zero byte; without one, find returns npos and substr keeps it whole. The load is told
    // not to update the screen, since the toolboxes are hidden next and a single Update at the end
    // covers everything.
    if (raw && raw->size() > 1) {
        const std::string text = raw->substr(0, raw->find('\0'));
        // A layout that names panes we do not have is refused by the toolkit
        // and the default stays.
        m_aui.LoadPerspective(wxString::FromUTF8(text), false);
    }
    // The toolboxes come up with a configuration window; where they dock is
    // what the layout kept.
    m_aui.GetPane(kLayoutToolboxPane).Hide();
    m_aui.GetPane(kObjectToolboxPane).Hide();
    m_aui.Update();
}

void CMainFrame::SaveBarLayout() {
    const std::string text = m_aui.SavePerspective().utf8_string();
    izav::CRegistryStore::Instance().WriteText(BarStateKey(), kPerspectiveValue, text, true);
}

// --- Modeless windows ---

wxWindow* CMainFrame::GetModeless(Modeless which) const {
    switch (which) {
    case Modeless::Properties:
        return m_properties.get();
    case Modeless::Gallery:
        return m_gallery.get();
    case Modeless::GridBorder:
        return m_gridBorder.get();
    }
    return nullptr;
}

void CMainFrame::CloseModeless(Modeless which) {
    wxWeakRef<wxWindow>& ref = which == Modeless::Properties ? m_properties
                               : which == Modeless::Gallery  ? m_gallery
                                                             : m_gridBorder;
    wxWindow* window = ref.get();
    // Cleared before the window is told to close. A report the window sends while closing then
    // matches no reference in OnModelessCode, and GetModeless already answers that it is closed.
    ref = nullptr;
    if (!window)
        return;
    // The window may handle code 1 and close in its own way, saving what it needs. If nothing
    // handles the event, the frame destroys the window itself.
    wxCommandEvent close(EVT_TRX_MODELESS_CODE, window->GetId());
    close.SetInt(1);
    close.SetEventObject(this);
    if (!window->GetEventHandler()->ProcessEvent(close))
        window->Destroy();
}

// Closes the window if it is open, otherwise makes it with its factory. A missing factory or one
// that returns null leaves things as they are.
void CMainFrame::ToggleModeless(Modeless which) {
    if (GetModeless(which)) {
        CloseModeless(which);
        return;
    }
    const ModelessFactory& make = Factory(which);
    if (!make)
        return;
    wxWindow* window = make(*this);
    if (!window)
        return;
    switch (which) {
    case Modeless::Properties:
        m_properties = window;
        break;
    case Modeless::Gallery:
        m_gallery = window;
        break;
    case Modeless::GridBorder:
        m_gridBorder = window;
        break;
    }
    // Shown after the reference is stored, so anything that runs during Show already finds the
    // window counted as open.
    window->Show();
}

void CMainFrame::OnViewProperties() {
    IZAV_TRACE(TRACE_COMMAND, "CMainFrame::OnViewProperties");
    // Views call this directly too (a double click): the rule holds there as well.
    if (!GetModeless(Modeless::Properties) && !GetCommandState(ID_VIEW_PROPERTIES)->enabled)
        return;
    ToggleModeless(Modeless::Properties);
}

void CMainFrame::OnToolsGallery() {
    IZAV_TRACE(TRACE_COMMAND, "CMainFrame::OnToolsGallery");
    if (!GetModeless(Modeless::Gallery) && !GetCommandState(ID_TOOLS_GALLERY)->enabled)
        return;
    ToggleModeless(Modeless::Gallery);
}

void CMainFrame::OnOptionsGridBorder() {
    IZAV_TRACE(TRACE_COMMAND, "CMainFrame::OnOptionsGridBorder");
    if (!GetModeless(Modeless::GridBorder) && !GetCommandState(ID_OPTIONS_GRID_BORDER)->enabled)
        return;
    ToggleModeless(Modeless::GridBorder);
}

IPropertiesSheet* CMainFrame::GetPropertiesSheet() {
    // Null both when no window is open and when the open one does not offer this interface, so
    // callers must test the result.
    return dynamic_cast<IPropertiesSheet*>(m_properties.get());
}

// Forgets the window without closing it, since code 1 comes from a window that is closing by
// itself. Other codes change nothing, and the result is 1 in either case.
int CMainFrame::ForgetOnClose(Modeless which, int code) {
    if (code == 1) {
        switch (which) {
        case Modeless::Properties:
            m_properties = nullptr;
            break;
        case Modeless::Gallery:
            m_gallery = nullptr;
            break;
        case Modeless::GridBorder:
            m_gridBorder = nullptr;
            break;
        }
    }
    return 1;
}

int CMainFrame::OnModelessProperties(int code) {
    IZAV_TRACE_FN("CMainFrame::OnModelessProperties");
    if (code == 1)
        return ForgetOnClose(Modeless::Properties, code);
    // Codes outside the range of the pages are ignored. Otherwise code 3, for example, would reach
    // the views as hint 103, and a stray code 101 would be taken for the border hint 201.
    if (code < 2 || code > 6)
        return 1;
    ISelection* selection = izav::Selection();
    CDocBase* document = selection ? selection->GetDocument() : nullptr;
    if (!document)
        return 1;
    // The page recorded its edit; the views hear of it here. A bitmap page's
    // code only shows the change, the other pages' codes mark the document.
    CCommit commit(*document);
    if (code == 2)
        commit.NotModifying();
    commit.Hint(CUpdateHint{kHintSelectionBase + code}).Push();
    return 1;
}

int CMainFrame::OnModelessGallery(int code) {
    IZAV_TRACE_FN("CMainFrame::OnModelessGallery");
    return ForgetOnClose(Modeless::Gallery, code);
}

// Codes 2 and 3 redraw the grid and 4 the border. These settings are shared by all documents, so
// the hint goes to each open one and not just to the current selection's.
int CMainFrame::OnModelessGridBorderSettings(int code) {
    IZAV_TRACE_FN("CMainFrame::OnModelessGridBorderSettings");
    if (code == 1)
        return ForgetOnClose(Modeless::GridBorder, code);
    if (code == 2 || code == 3)
        UpdateAllDocuments(kHintGrid);
    else if (code == 4)
        UpdateAllDocuments(kHintBorder);
    return 1;
}

void CMainFrame::OnModelessCode(wxCommandEvent& event) {
    // A modeless window reports to its owner; which one it is, its place says.
    wxWindow* from = dynamic_cast<wxWindow*>(event.GetEventObject());
    // The test of `from` is needed because a closed window's reference is null too: an event
    // without a window would otherwise match the first closed one.
    if (from && from == m_properties.get())
        OnModelessProperties(event.GetInt());
    else if (from && from == m_gallery.get())
        OnModelessGallery(event.GetInt());
    else if (from && from == m_gridBorder.get())
        OnModelessGridBorderSettings(event.GetInt());
}

// --- Documents ---

std::vector<CDocBase*> CMainFrame::GetOpenDocuments() const {
    std::vector<CDocBase*> docs;
    if (!m_docManager || !Resolver())
        return docs;
    // Documents of another kind resolve to null and are left out, so callers can use each entry
    // without a test.
    for (wxDocument* d : m_docManager->GetDocumentsVector())
        if (CDocBase* doc = Resolver()(d))
            docs.push_back(doc);
    return docs;
}

void CMainFrame::UpdateAllDocuments(int hint) {
    for (CDocBase* doc : GetOpenDocuments())
        doc->UpdateAllViews(nullptr, CUpdateHint{hint});
}

// --- Settings toggles ---

void CMainFrame::OnToolsGrid() {
    IZAV_TRACE(TRACE_COMMAND, "CMainFrame::OnToolsGrid");
    // The second line reads the setting back after the change, so the on-top value follows the new
    // state: turning the grid on writes 1, turning it off writes 0.
    izav::settings::WriteShowGrid(!izav::settings::ReadShowGrid());
    izav::settings::WriteGridOnTop(izav::settings::ReadShowGrid() ? 1 : 0);
    UpdateAllDocuments(kHintGrid);
}

void CMainFrame::OnToolsBorder() {
    IZAV_TRACE(TRACE_COMMAND, "CMainFrame::OnToolsBorder");
    izav::settings::WriteShowBorder(!izav::settings::ReadShowBorder());
    UpdateAllDocuments(kHintBorder);
}

// Checks the rule itself so that a direct call obeys it as well as the menu. Unlike the grid and
// border commands it sends the views no hint.
void CMainFrame::OnLayoutSnapGrid() {
    IZAV_TRACE(TRACE_COMMAND, "CMainFrame::OnLayoutSnapGrid");
    if (!GetCommandState(ID_LAYOUT_SNAP_GRID)->enabled)
        return;
    izav::settings::WriteGridSnap(!izav::settings::ReadGridSnap());
}

void CMainFrame::ChangeAdvancedMode() {
    IZAV_TRACE(TRACE_COMMAND, "CMainFrame::ChangeAdvancedMode");
    // Written before the documents and the sheet are told, because they would otherwise refresh
    // themselves while the old mode is still in force.
    izav::settings::WriteAdvancedMode(!izav::settings::ReadAdvancedMode());
    for (CDocBase* doc : GetOpenDocuments())
        doc->ChangeSystemPageIcon();
    // The sheet's page sets and the device page's template box depend on it.
    if (auto* sheet = dynamic_cast<CPropShtProperties*>(m_properties.get()))
        sheet->Reload();
}

// --- Help ---

bool CMainFrame::LoadHelpBook(wxHtmlHelpController& help) {
    const std::filesystem::path book =
        izav::ProgramDataFolder() / (izav::LoadString(izav::IDS_APP_TITLE) + ".htb");
    // The book is a zip archive, which the toolkit reads through its file
    // system once it knows the format.
    static const bool zipKnown = [] {
        wxFileSystem::AddHandler(new wxZipFSHandler);
        return true;
    }();
    (void)zipKnown;
    if (std::filesystem::is_regular_file(book) &&
        help.AddBook(wxFileName(wxString::FromUTF8(book.string())), false)) {
        // Comes after the book is added, because the layout is measured from the book's contents.
        UseHelpLayout(help);
        return true;
    }
    IZAV_TRACE(TRACE_ERROR, "CMainFrame::LoadHelpBook: no help book " + book.string());
    izav::Notifier().MessageBox(izav::CMessageText::Formatted(izav::IDS_HELP_BOOK_FAILED,
                                                              izav::PathInModelText(book.string())),
                                izav::MsgButtons::OK, izav::MsgIcon::Error);
    return false;
}

// The toolkit's first help window is small, at the top left, its contents
// pane cutting off the longer titles. It opens instead at a readable size
// centred on this window, the pane as wide as the widest title; the window
// keeps what the user makes of it afterwards while the program runs.
void CMainFrame::UseHelpLayout(wxHtmlHelpController& help) {
    // Worked out for the first controller alone and then shared by later ones, so a size the user
    // chose carries over between the lasting and the modal help window. The configuration is held
    // in memory and ends with this frame.
    if (!m_helpLayout) {
        m_helpLayout = std::make_unique<wxMemoryConfig>();
        const wxRect area = wxDisplay(this).GetClientArea();
        // A large display gives 900 by 650; one with 800 by 600 free gives just that. Since the
        // size never exceeds the area, the limits of the two position clamps below stay in order.
        const wxSize size(std::min(900, area.width), std::min(650, area.height));
        const wxPoint centre = GetScreenRect().GetPosition() + GetSize() / 2;
        // On an area from 0 to 1919, a window 900 wide may start at 1020 at the latest. With this
        // frame's centre at 1700 the plain result would be 1250, so 1020 is taken and nothing
        // hangs off the screen.
        const int x = std::clamp(centre.x - size.x / 2, area.x, area.GetRight() + 1 - size.x);
        const int y = std::clamp(centre.y - size.y / 2, area.y, area.GetBottom() + 1 - size.y);
        // Room for each title behind its level's indent, its icon and the
        // tree's expander, margin and scroll bar.
        wxClientDC dc(this);
        dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        constexpr int kStep = 24;
        int widest = 0;
        const wxHtmlHelpDataItems& contents = help.GetHelpData()->GetContentsArray();
        // A title of 200 pixels at level 1 needs 200 + (1 + 4) * 24 = 320 pixels; deeper titles
        // need 24 more for each level.
        for (size_t i = 0; i < contents.size(); ++i)
            widest = std::max(widest, dc.GetTextExtent(contents[i].name).x +
                                          (contents[i].level + 4) * kStep);
        // In a window 900 wide the pane gets between 240 and 450 pixels, so one very long title
        // cannot take more than half of it.
        const int sash = std::clamp(widest, 240, size.x / 2);
        m_helpLayout->Write("/Help/hcX", x);
        m_helpLayout->Write("/Help/hcY", y);
        m_helpLayout->Write("/Help/hcW", size.x);
        m_helpLayout->Write("/Help/hcH", size.y);
        m_helpLayout->Write("/Help/hcSashPos", sash);
    }
    help.UseConfig(m_helpLayout.get(), "Help");
}

// The controller is kept only once its book has loaded. After a failure m_help stays empty, so the
// next request tries again and works if the book has been put in place meanwhile.
bool CMainFrame::EnsureHelp() {
    if (m_help)
        return true;
    std::unique_ptr<wxHtmlHelpController> help =
        std::make_unique<CHelpController>(wxHF_DEFAULT_STYLE, this);
    if (!LoadHelpBook(*help))
        return false;
    m_help = std::move(help);
    return true;
}

void CMainFrame::OnHelpContents() {
    IZAV_TRACE(TRACE_COMMAND, "CMainFrame::OnHelpContents");
    if (EnsureHelp()) {
        m_help->DisplayContents();
        KeepHelpEventsHome();
    }
}

void CMainFrame::ShowHelpTopic(int id, wxWindow* from) {
    IZAV_TRACE(TRACE_COMMAND, "CMainFrame::ShowHelpTopic " + std::to_string(id));
    // Without a window to start from there is no dialog, and the topic opens in the lasting help
    // window.
    auto* dialog = dynamic_cast<wxDialog*>(from ? wxGetTopLevelParent(from) : nullptr);
    if (dialog && dialog->IsModal()) {
        // A modal dialog keeps every other window disabled, the book's own
        // window too: the book opens as a modal window above the dialog.
        CHelpController help(wxHF_DEFAULT_STYLE | wxHF_DIALOG | wxHF_MODAL, dialog);
        // The display of a modal help window returns when the user closes it, so the local
        // controller lives long enough.
        if (LoadHelpBook(help))
            help.Display(id);
        return;
    }
    if (EnsureHelp()) {
        m_help->Display(id);
        KeepHelpEventsHome();
    }
}

// The help window's commands and update requests would otherwise go on to
// this window, whose enable rules, answering for commands that share their
// ids, disabled the help window's contents tree.
void CMainFrame::KeepHelpEventsHome() {
    // Called after each display because the frame exists only once something has been shown, and a
    // closed help window may be replaced by a new frame without the flag. Setting the flag again
    // does no harm.
    if (wxWindow* frame = m_help->GetFrame())
        frame->SetExtraStyle(frame->GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
}

void CMainFrame::OnAppAbout() {
    IZAV_TRACE(TRACE_COMMAND, "CMainFrame::OnAppAbout");
    CDlgAbout about(this);
    about.ShowModal();
}

// --- Texts shared with the upload job ---

izav::UiText CMainFrame::GetProgressText() const {
    // The getters return copies, for a reference would be read after the lock is released while
    // the upload job may be writing. Each setter takes the same mutex.
    std::lock_guard lock(m_textMutex);
    return m_progressText;
}
void CMainFrame::SetProgressText(const izav::UiText& text) {
    std::lock_guard lock(m_textMutex);
    m_progressText = text;
}
std::string CMainFrame::GetConnectedOEM() const {
    std::lock_guard lock(m_textMutex);
    return m_connectedOEM;
}
void CMainFrame::SetConnectedOEM(const std::string& text) {
    std::lock_guard lock(m_textMutex);
    m_connectedOEM = text;
}
std::string CMainFrame::GetConnectedPID() const {
    std::lock_guard lock(m_textMutex);
    return m_connectedPID;
}
void CMainFrame::SetConnectedPID(const std::string& text) {
    std::lock_guard lock(m_textMutex);
    m_connectedPID = text;
}

int CMainFrame::GetProgressValue() {
    // The transfer's progress while the remote the upload works with is connected.
    if (GetConnectedOEM() == CCommunicator::kFamilyOEM && GetConnectedPID() == "RIV4100")
        return CCommunicatorRIV4100().GetProgress();
    return 0;
}

void CMainFrame::SetStatusText(const izav::UiText& text) {
    // Before Create has made the status bar the text is simply dropped.
    if (m_statusBar)
        m_statusBar->SetStatusText(wxString::FromUTF8(text.Utf8()),
                                   CStatusBarPosition::kPaneMessage);
}

// --- Command routing ---

CFrameUiState CMainFrame::GetUiState() const {
    CFrameUiState s;
    s.showGrid = izav::settings::ReadShowGrid();
    s.showBorder = izav::settings::ReadShowBorder();
    s.gridSnap = izav::settings::ReadGridSnap();
    if (ISelection* selection = izav::Selection())
        s.selectionKind = selection->GetSelection();
    s.advancedMode = izav::settings::ReadAdvancedMode();
    s.propertiesOpen = m_properties.get() != nullptr;
    s.galleryOpen = m_gallery.get() != nullptr;
    s.gridBorderOpen = m_gridBorder.get() != nullptr;
    s.propertiesAvailable = static_cast<bool>(Factory(Modeless::Properties));
    s.galleryAvailable = static_cast<bool>(Factory(Modeless::Gallery));
    s.gridBorderAvailable = static_cast<bool>(Factory(Modeless::GridBorder));
    s.toolbarShown = m_toolbar && m_toolbar->IsShown();
    s.statusBarShown = m_statusBar && m_statusBar->IsShown();
    s.newAvailable = m_docManager && !m_docManager->GetTemplatesVector().empty();
    return s;
}

// An empty result means the id is not one of the frame's commands, which differs from a command
// that is known but disabled.
std::optional<CCommandState> CMainFrame::GetCommandState(int id) const {
    return FrameCommandState(id, GetUiState());
}

void CMainFrame::OnUpdateCommand(wxUpdateUIEvent& event) {
    const int id = izav::CommandOfWxId(event.GetId());
    // The frame's own commands take their state from the rules. An id the rules do not cover is
    // disabled if the command table knows it, and otherwise passed on to other handlers.
    if (const auto state = GetCommandState(id)) {
        event.Enable(state->enabled);
        if (event.IsCheckable())
            event.Check(state->checked);
        return;
    }
    // Nobody before us took it: a configuration window's command with no
    // configuration window to carry it out.
    if (FindCommand(id))
        event.Enable(false);
    else
        event.Skip();
}

void CMainFrame::OnCommand(wxCommandEvent& event) {
    const int id = izav::CommandOfWxId(event.GetId());
    const auto state = GetCommandState(id);
    if (!state) {
        event.Skip();
        return;
    }
    // The commands named here go on even when disabled, because they also close their window.
    // Their handlers check again and refuse only the opening. The others stop here, which also
    // covers a shortcut pressed while its menu item is gray.
    if (!state->enabled && id != ID_VIEW_PROPERTIES && id != ID_TOOLS_GALLERY &&
        id != ID_OPTIONS_GRID_BORDER && id != ID_OPTIONS_GRID_BORDER_DOC)
        return;
    switch (id) {
    case ID_FILE_NEW_DOC:
        OnFileNew();
        break;
    case ID_FILE_OPEN_DOC:
        OnFileOpen();
        break;
    case ID_FILE_EXIT:
        OnFileExit();
        break;
    case ID_SHOW_WELCOME:
        OnShowWelcome();
        break;
    case ID_FILE_IMPORT_ZEV:
        OnFileImportZEV();
        break;
    case ID_FILE_UPLOAD:
        OnFileUpload();
        break;
    case ID_IMPORT_MMC:
        OnImportMmc();
        break;
    case ID_HELP_CONTENTS:
        OnHelpContents();
        break;
    case ID_APP_ABOUT:
        OnAppAbout();
        break;
    case ID_VIEW_TOOLBAR:
        m_toolbar->Show(!m_toolbar->IsShown());
        // Hiding or showing a bar does not rearrange the frame by itself; the size event makes the
        // other parts take or give up the space.
        SendSizeEvent();
        break;
    case ID_VIEW_STATUS_BAR:
        m_statusBar->Show(!m_statusBar->IsShown());
        SendSizeEvent();
        break;
    case ID_TOOLS_GRID:
        OnToolsGrid();
        break;
    case ID_TOOLS_BORDER:
        OnToolsBorder();
        break;
    case ID_LAYOUT_SNAP_GRID:
        OnLayoutSnapGrid();
        break;
    case ID_TOOLS_ADVANCED_MODE:
        ChangeAdvancedMode();
        break;
    case ID_VIEW_PROPERTIES:
        OnViewProperties();
        break;
    case ID_TOOLS_GALLERY:
        OnToolsGallery();
        break;
    case ID_FILE_GALLERY_EXPORT:
        OnFileGalleryExport();
        break;
    case ID_FILE_GALLERY_IMPORT:
        OnFileGalleryImport();
        break;
    case ID_OPTIONS_GRID_BORDER:
    case ID_OPTIONS_GRID_BORDER_DOC:
        OnOptionsGridBorder();
        break;
    default:
        break;
    }
}

// --- Closing ---

bool CMainFrame::CloseMainFrame() {
    IZAV_TRACE_FN("CMainFrame::OnClose");
    std::vector<wxDocument*> agreed;
    if (m_docManager && Resolver()) {
        for (wxDocument* d : m_docManager->GetDocumentsVector()) {
            CDocBase* doc = Resolver()(d);
            if (!doc)
                continue;
            doc->SetClosing(true);
            if (!doc->OnFileCloseFromFrame()) {
                // Cancel: this one stays as it was; those asked before go.
                doc->SetClosing(false);
                // Deleting a document's last view deletes the document too, so the pointers in
                // `agreed` must not be used after this loop.
                for (wxDocument* gone : agreed)
                    gone->DeleteAllViews();
                return false;
            }
            // The question has been answered, so the document manager must not ask about the same
            // changes again when it closes the document later.
            doc->SetModified(false);
            agreed.push_back(d);
        }
    }
    using izav::settings::StartWindow;
    const std::pair<Modeless, StartWindow> windows[] = {
        {Modeless::Properties, StartWindow::Properties},
        {Modeless::Gallery, StartWindow::Gallery},
        {Modeless::GridBorder, StartWindow::GridBorder}};
    for (const auto& [which, window] : windows) {
        // Read before closing, because CloseModeless empties the reference and the window would be
        // recorded as not open.
        const bool open = GetModeless(which) != nullptr;
        if (open)
            CloseModeless(which);
        izav::settings::WriteOpenOnStart(window, open);
    }
    SaveBarLayout();
    // Set on success alone: a refused close is asked again next time, while a second close event
    // after an agreed one goes straight through.
    m_closing = true;
    return true;
}

void CMainFrame::OnCloseWindow(wxCloseEvent& event) {
    if (!m_closing && !CloseMainFrame()) {
        // When the system does not allow a veto, the close goes on even though a document refused.
        if (event.CanVeto()) {
            event.Veto();
            return;
        }
    }
    event.Skip(); // the document manager closes what is left, then the window goes
}

void CMainFrame::OnFileExit() {
    IZAV_TRACE(TRACE_COMMAND, "CMainFrame::OnFileExit");
    CloseModeless(Modeless::Properties);
    CloseModeless(Modeless::Gallery);
    Close();
}

// Each configuration window carries a menu bar of its own, so the list is filled in there as well
// as in the frame's bar. The File menu must stay first in each bar, since it is found by index 0.
void CMainFrame::RefreshRecentFileMenus() {
    const std::vector<std::string> files = izav::CurrentRecentFiles();
    if (wxMenuBar* bar = GetMenuBar(); bar && bar->GetMenuCount() > 0)
        izav::FillRecentFileMenu(bar->GetMenu(0), files);
    wxWindow* client = GetClientWindow();
    if (!client)
        return;
    for (wxWindow* child : client->GetChildren())
        if (auto* frame = dynamic_cast<wxMDIChildFrame*>(child))
            if (wxMenuBar* bar = frame->GetMenuBar(); bar && bar->GetMenuCount() > 0)
                izav::FillRecentFileMenu(bar->GetMenu(0), files);
}

void CMainFrame::BringToFront() {
    // Restored first, as raising a minimised window would not bring it into view.
    if (IsIconized())
        Iconize(false);
    Raise();
    // A dialog open in front of the window comes first.
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(w); dialog && dialog->IsModal())
            dialog->Raise();
}
