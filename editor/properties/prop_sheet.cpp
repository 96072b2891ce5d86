#include "editor/properties/prop_sheet.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include <wx/display.h>
#include <wx/mdi.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include "editor/documents/doc_riv4100.h"
#include "editor/documents/settings_names.h"
#include "editor/documents/shell_services.h"
#include "editor/documents/view_services.h"
#include "editor/model/folder.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/trace_log.h"
#include "editor/properties/action_pages.h"
#include "editor/properties/bitmap_pages.h"
#include "editor/properties/device_pages.h"
#include "editor/properties/menu_bar_keys.h"
#include "editor/properties/prop_pages.h"
#include "editor/properties/system_pages.h"
#include "platform/notifier.h"
#include "platform/registry.h"

CPropPage::CPropPage(CPropShtProperties& sheet, const wxString& title)
    : wxPanel(sheet.GetNotebook()), m_sheet(sheet), m_title(title) {
    Hide();
}

void CPropPage::SetFocus() {
    if (!m_sheet.KeepsFocusAway())
        wxPanel::SetFocus();
}

void CPropPage::FocusOnLoad(wxWindow* control) {
    if (control && !m_sheet.KeepsFocusAway())
        control->SetFocus();
}

void CPropPage::RefuseValue(wxWindow* field, const izav::CMessageText& warning) {
    m_sheet.ActivatePage(this);
    izav::Notifier().MessageBox(warning, izav::MsgButtons::OK, izav::MsgIcon::Warning);
    m_sheet.Raise();
    field->SetFocus();
}

CPropShtProperties::CPropShtProperties(wxWindow* parent, IMainFrame* owner, const wxString& caption)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_owner(owner) {
    m_book = new wxNotebook(this, wxID_ANY);
    m_pages[PAGE_BUTTON_BITMAP] = new CPropPgeButtonBitmap(*this);
    m_pages[PAGE_BUTTON_ACTIONS] = new CPropPgeButtonActions(*this);
    m_pages[PAGE_BUTTON_DIMENSION] = new CPropPgeButtonDimension(*this);
    m_pages[PAGE_LABEL] = new CPropPgeLabel(*this);
    m_pages[PAGE_BUTTON_COLOR] = new CPropPgeButtonColor(*this);
    m_pages[PAGE_DEVICE_SETTINGS] = new CPropPgeDeviceSettings(*this);
    m_pages[PAGE_GENERAL] = new CPropPgeZOR120General(*this);
    m_pages[PAGE_HARDKEYS] = new CPropPgeRIV4100Hardkeys(*this);
    m_pages[PAGE_NO_PROPS] = new CPropPgeNoProps(*this);
    m_pages[PAGE_PANEL_DIMENSION] = new CPropPgePanelDimension(*this);
    m_pages[PAGE_PANEL_BITMAP] = new CPropPgePanelBitmap(*this);
    m_pages[PAGE_PANEL_COLOR] = new CPropPgePanelColor(*this);
    m_pages[PAGE_HUBBO] = new CPropPgeHUBBO(*this);
    m_pages[PAGE_SETTINGS] = new CPropPgeZOR120Settings(*this);
    m_pages[PAGE_SYSTEM] = new CPropPgeSystemPage(*this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_book, 1, wxEXPAND | wxALL, 6);
    SetSizer(sizer);
    // Every page's size counts, inserted or not: the window keeps one size.
    wxSize best(0, 0);
    for (CPropPage* page : m_pages)
        best.IncTo(page->GetBestSize());
    // The book says what its tabs and frame take around a page of that size.
    m_book->SetMinSize(m_book->CalcSizeFromPage(best));
    // A page comes into the book at that size, laid out: one that came at
    // the toolkit's first small size would have its framed groups given less
    // than their frames take, until the book sized it.
    for (CPropPage* page : m_pages) {
        page->SetSize(best);
        page->Layout();
    }
    Insert({PAGE_NO_PROPS});
    // What the pages need is the inside of the window: a window manager's
    // frame comes on top of it, not out of the pages' bottom edge.
    SetMinClientSize(sizer->GetMinSize());
    SetClientSize(sizer->GetMinSize());
    // A page shows the item as it is now whenever it becomes the active tab:
    // a change on another page (a new label) is on it too.
    m_book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
        event.Skip();
        if (event.GetEventObject() != m_book)
            return;
        const int index = event.GetSelection();
        if (index != wxNOT_FOUND)
            if (auto* page = dynamic_cast<CPropPage*>(m_book->GetPage(static_cast<size_t>(index))))
                page->UpdatePage();
    });
    Bind(wxEVT_CLOSE_WINDOW, &CPropShtProperties::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &CPropShtProperties::OnCharHook, this);
    Bind(wxEVT_MOVE, &CPropShtProperties::OnMove, this);
    RestorePosition();
}

CPropShtProperties::~CPropShtProperties() = default;

IBitmapPage* CPropShtProperties::GetPageButtonBitmap() {
    return dynamic_cast<IBitmapPage*>(m_pages[PAGE_BUTTON_BITMAP]);
}

IBitmapPage* CPropShtProperties::GetPagePanelBitmap() {
    return dynamic_cast<IBitmapPage*>(m_pages[PAGE_PANEL_BITMAP]);
}

bool CPropShtProperties::IsPageOpen() const {
    const ILayoutView* layout = m_document ? m_document->GetLayoutView() : nullptr;
    return m_page && layout && layout->IsPageOpen(m_page);
}

CDocRIV4100* CPropShtProperties::GetNetworkDocument() const {
    return dynamic_cast<CDocRIV4100*>(m_document);
}

void CPropShtProperties::Notify(int code) {
    if (m_owner)
        m_owner->OnModelessProperties(code);
}

void CPropShtProperties::RemoveAllPages() {
    while (m_book->GetPageCount() > 0) {
        if (auto* page = dynamic_cast<CPropPage*>(m_book->GetPage(0)))
            page->SetInserted(false);
        m_book->RemovePage(0);
    }
    for (CPropPage* page : m_pages)
        page->Hide();
}

void CPropShtProperties::Insert(std::initializer_list<Page> pages) {
    bool first = true;
    for (Page p : pages) {
        m_pages[p]->SetInserted(true);
        m_pages[p]->Show(); // GTK does not switch to a hidden page
        m_book->AddPage(m_pages[p], m_pages[p]->GetTitle(), first);
        first = false;
    }
}

void CPropShtProperties::ActivatePage(CPropPage* page) {
    if (!page || !page->IsInserted())
        return;
    const int index = m_book->FindPage(page);
    if (index != wxNOT_FOUND && index != m_book->GetSelection())
        m_book->ChangeSelection(index);
}

void CPropShtProperties::ClearSelection(bool keep) {
    IZAV_TRACE_FN("CPropShtProperties::ClearSelection");
    RemoveAllPages();
    m_buttonLayout = ButtonLayout::None;
    if (!keep) {
        m_document = nullptr;
        m_button = nullptr;
        m_panel = nullptr;
        m_page = nullptr;
        m_device = nullptr;
        m_home = nullptr;
        m_set = SET_NOTHING;
        Insert({PAGE_NO_PROPS});
    }
    Caption("Properties");
}

void CPropShtProperties::SetSelection(CWidgetButton* button, CFolderPage* page,
                                      CDocBase* document) {
    IZAV_TRACE_FN("CPropShtProperties::SetSelection(button)");
    if (!button || !page) {
        ClearSelection(false);
        return;
    }
    m_button = button;
    m_page = page;
    m_document = document;
    m_panel = nullptr;
    m_device = nullptr;
    m_home = nullptr;
    const bool overview = page->GetFolderType() == 11 || page->GetFolderType() == 12;
    const ButtonLayout wanted = overview ? ButtonLayout::Template : ButtonLayout::Full;
    if (m_set != SET_BUTTON || m_buttonLayout != wanted) {
        ClearSelection(true);
        m_set = SET_BUTTON;
        m_buttonLayout = wanted;
        if (overview)
            Insert({PAGE_BUTTON_BITMAP, PAGE_BUTTON_COLOR, PAGE_BUTTON_DIMENSION});
        else
            Insert({PAGE_BUTTON_ACTIONS, PAGE_LABEL, PAGE_BUTTON_BITMAP, PAGE_BUTTON_COLOR,
                    PAGE_BUTTON_DIMENSION});
    }
    for (Page p : {PAGE_BUTTON_ACTIONS, PAGE_LABEL, PAGE_BUTTON_BITMAP, PAGE_BUTTON_COLOR,
                   PAGE_BUTTON_DIMENSION})
        m_pages[p]->UpdatePage();
    Caption("Button Properties");
}

void CPropShtProperties::SetSelection(CWidgetPanel* panel, CFolderPage* page, CDocBase* document) {
    IZAV_TRACE_FN("CPropShtProperties::SetSelection(panel)");
    if (!panel || !page) {
        ClearSelection(false);
        return;
    }
    m_panel = panel;
    m_page = page;
    m_document = document;
    m_button = nullptr;
    m_device = nullptr;
    m_home = nullptr;
    if (m_set != SET_PANEL) {
        ClearSelection(true);
        m_set = SET_PANEL;
        Insert({PAGE_LABEL, PAGE_PANEL_BITMAP, PAGE_PANEL_COLOR, PAGE_PANEL_DIMENSION});
    }
    for (Page p : {PAGE_LABEL, PAGE_PANEL_BITMAP, PAGE_PANEL_COLOR, PAGE_PANEL_DIMENSION})
        m_pages[p]->UpdatePage();
    Caption("Panel Properties");
}

void CPropShtProperties::SetSelection(CFolderPage* page, CDocBase* document) {
    IZAV_TRACE_FN("CPropShtProperties::SetSelection(page)");
    if (!page) {
        ClearSelection(false);
        return;
    }
    int set = SET_NOTHING;
    const char* caption = "Page Properties";
    switch (page->GetFolderType()) {
    case 5:
        set = SET_PAGE;
        break;
    case 7:
        set = SET_HOME_PAGE;
        caption = "Home Page Properties";
        break;
    case 13:
        set = SET_OTHER_HOME_PAGE;
        caption = "Home Page Properties";
        break;
    case 6:
        set = SET_SYSTEM_PAGE;
        caption = "System Properties";
        break;
    default:
        ClearSelection(false);
        return;
    }
    m_page = page;
    m_document = document;
    m_button = nullptr;
    m_panel = nullptr;
    m_device = nullptr;
    m_home = nullptr;
    if (set == SET_SYSTEM_PAGE) {
        InsertSystemSet(set);
        Caption(caption);
        return;
    }
    if (m_set != set) {
        ClearSelection(true);
        m_set = set;
        Insert({PAGE_LABEL});
    }
    Caption(caption);
    m_pages[PAGE_LABEL]->UpdatePage();
}

bool CPropShtProperties::WantsSystemTab() const {
    const CDocRIV4100* network = GetNetworkDocument();
    return network && network->GetSystemPage() && izav::settings::ReadAdvancedMode();
}

void CPropShtProperties::InsertSystemSet(int set) {
    const bool systemTab = WantsSystemTab();
    if (m_set != set || m_systemTab != systemTab) {
        ClearSelection(true);
        m_set = set;
        m_systemTab = systemTab;
        if (systemTab)
            Insert({PAGE_GENERAL, PAGE_SETTINGS, PAGE_SYSTEM});
        else
            Insert({PAGE_GENERAL, PAGE_SETTINGS});
    }
    for (Page p : {PAGE_GENERAL, PAGE_SETTINGS, PAGE_SYSTEM})
        m_pages[p]->UpdatePage();
}

void CPropShtProperties::Reload() {
    // The rebuilt set opens on the tab that was shown, when it still has it.
    const int index = m_book->GetSelection();
    auto* shown = index == wxNOT_FOUND
                      ? nullptr
                      : dynamic_cast<CPropPage*>(m_book->GetPage(static_cast<size_t>(index)));
    m_set = SET_NOTHING; // every page set is built anew
    FillFromSelection();
    ActivatePage(shown);
}

void CPropShtProperties::SetSelection(CFolderDevice* device, CDocBase* document) {
    IZAV_TRACE_FN("CPropShtProperties::SetSelection(device)");
    if (!device)
        return;
    m_device = device;
    m_document = document;
    m_button = nullptr;
    m_panel = nullptr;
    m_page = nullptr;
    m_home = nullptr;
    if (!document) {
        ClearSelection(false);
        return;
    }
    if (!GetNetworkDocument())
        return;
    const int set = device->GetFolderType() == 10 ? SET_HOME_DEVICE : SET_DEVICE;
    if (m_set != set) {
        ClearSelection(true);
        m_set = set;
        Insert({PAGE_LABEL, PAGE_DEVICE_SETTINGS, PAGE_HARDKEYS, PAGE_HUBBO});
    }
    for (Page p : {PAGE_LABEL, PAGE_DEVICE_SETTINGS, PAGE_HARDKEYS, PAGE_HUBBO})
        m_pages[p]->UpdatePage();
    Caption("Device Properties");
}

void CPropShtProperties::SetSelection(CFolder* root, CDocBase* document) {
    IZAV_TRACE_FN("CPropShtProperties::SetSelection(home)");
    if (!root) {
        ClearSelection(false);
        return;
    }
    m_home = root;
    m_document = document;
    m_button = nullptr;
    m_panel = nullptr;
    m_page = nullptr;
    m_device = nullptr;
    if (!document || !GetNetworkDocument())
        return;
    InsertSystemSet(SET_HOME);
    ActivatePage(m_pages[PAGE_GENERAL]);
    Caption("System Properties");
}

void CPropShtProperties::SetActiveTab(int code) {
    if (code < 0 || code > 9)
        return;
    if (code != 0 && code != 2 && !GetNetworkDocument())
        return;
    CPropPage* page = nullptr;
    switch (code) {
    case 0:
        page = m_pages[PAGE_LABEL];
        break;
    case 1:
        page = m_set == SET_BUTTON  ? m_pages[PAGE_BUTTON_BITMAP]
               : m_set == SET_PANEL ? m_pages[PAGE_PANEL_BITMAP]
                                    : nullptr;
        break;
    case 2:
        page = m_pages[PAGE_BUTTON_ACTIONS];
        break;
    case 3:
        page = m_pages[PAGE_HARDKEYS];
        break;
    case 5:
        page = m_set == SET_BUTTON  ? m_pages[PAGE_BUTTON_COLOR]
               : m_set == SET_PANEL ? m_pages[PAGE_PANEL_COLOR]
                                    : nullptr;
        break;
    case 6:
        page = m_pages[PAGE_DEVICE_SETTINGS];
        break;
    case 7:
        page = m_pages[PAGE_GENERAL];
        break;
    case 8:
        page = m_pages[PAGE_BUTTON_DIMENSION];
        break;
    case 4:
        page = m_pages[PAGE_SYSTEM];
        break;
    case 9:
        page = m_pages[PAGE_HUBBO];
        break;
    default:
        break;
    }
    ActivatePage(page);
}

void CPropShtProperties::FocusActivePage() {
    const bool wanted = std::exchange(m_focusWanted, true);
    FocusShownPage();
    m_focusWanted = wanted;
}

void CPropShtProperties::FocusShownPage() {
    Raise();
    wxWindow* page = m_book ? m_book->GetCurrentPage() : nullptr;
    if (!page)
        return;
    // The label page's field, its text selected, so that typing replaces it.
    if (page == m_pages[PAGE_LABEL]) {
        wxTextCtrl* edit = static_cast<CPropPgeLabel*>(m_pages[PAGE_LABEL])->LabelEdit();
        edit->SetFocus();
        edit->SelectAll();
        return;
    }
    page->SetFocus();
}

int CPropShtProperties::GetActiveTab() const {
    const int index = m_book ? m_book->GetSelection() : wxNOT_FOUND;
    if (index == wxNOT_FOUND)
        return -1;
    const wxWindow* shown = m_book->GetPage(static_cast<size_t>(index));
    const std::pair<Page, int> codes[] = {
        {PAGE_LABEL, 0},        {PAGE_BUTTON_BITMAP, 1},
        {PAGE_PANEL_BITMAP, 1}, {PAGE_BUTTON_ACTIONS, 2},
        {PAGE_HARDKEYS, 3},     {PAGE_BUTTON_COLOR, 5},
        {PAGE_PANEL_COLOR, 5},  {PAGE_DEVICE_SETTINGS, 6},
        {PAGE_GENERAL, 7},      {PAGE_BUTTON_DIMENSION, 8},
        {PAGE_SYSTEM, 4},
    };
    for (auto [page, code] : codes)
        if (m_pages[page] && static_cast<const wxWindow*>(m_pages[page]) == shown)
            return code;
    return -1;
}

void CPropShtProperties::Refresh(int code) {
    switch (code) {
    case 1:
        if (m_closing)
            return;
        m_closing = true;
        SavePosition();
        Destroy();
        return;
    case 2:
        m_pages[PAGE_BUTTON_BITMAP]->UpdatePage();
        m_pages[PAGE_PANEL_BITMAP]->UpdatePage();
        return;
    case 3:
        m_pages[PAGE_LABEL]->UpdatePage();
        return;
    case 4: // a move refreshes the position fields as a resize does
    case 5:
        m_pages[PAGE_BUTTON_DIMENSION]->UpdatePage();
        m_pages[PAGE_PANEL_DIMENSION]->UpdatePage();
        return;
    case 6:
        m_pages[PAGE_BUTTON_COLOR]->UpdatePage();
        m_pages[PAGE_PANEL_COLOR]->UpdatePage();
        return;
    case 7:
        m_pages[PAGE_GENERAL]->UpdatePage();
        return;
    case 8:
        m_pages[PAGE_SETTINGS]->UpdatePage();
        return;
    case 9:
        m_pages[PAGE_DEVICE_SETTINGS]->UpdatePage();
        return;
    case 10: // the device's extended data: both pages show parts of it
        m_pages[PAGE_DEVICE_SETTINGS]->UpdatePage();
        m_pages[PAGE_HUBBO]->UpdatePage();
        return;
    case 12:
        m_pages[PAGE_BUTTON_ACTIONS]->UpdatePage();
        m_pages[PAGE_HARDKEYS]->UpdatePage();
        return;
    case 14:
        m_pages[PAGE_SYSTEM]->UpdatePage();
        return;
    default:
        return;
    }
}

void CPropShtProperties::FillFromSelection() {
    ISelection* selection = izav::Selection();
    if (!selection) {
        ClearSelection(false);
        return;
    }
    CDocBase* document = selection->GetDocument();
    const int kind = selection->GetSelection();
    switch (kind) {
    case 2:
        SetSelection(selection->GetWidgetButton(), selection->GetFolderPage(), document);
        return;
    case 3:
        SetSelection(selection->GetWidgetPanel(), selection->GetFolderPage(), document);
        return;
    case 5:
    case 7:
    case 12:
    case 13:
    case 14:
    case 15:
    case 101:
    case 108:
    case 109:
    case 110:
    case 111:
        SetSelection(selection->GetFolderPage(), document);
        return;
    case 6:
    case 102:
    case 104: {
        CFolder* root = selection->GetFolderHome();
        if (!root && document)
            root = document->GetFolder(0);
        SetSelection(root, document);
        if (kind != 104)
            SetActiveTab(4);
        return;
    }
    case 103:
    case 107:
        SetSelection(selection->GetFolderDevice(), document);
        return;
    case 105:
        if (selection->GetFolderDevice())
            SetSelection(selection->GetFolderDevice(), document);
        else
            SetSelection(selection->GetFolderHome(), document);
        SetActiveTab(3);
        return;
    default:
        ClearSelection(false);
        return;
    }
}

namespace {
// Where the sheet stood when it last closed in this run.
std::optional<wxPoint> g_lastPlace;
} // namespace

void CPropShtProperties::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    wxDialog::DoSetSize(x, y, width, height, sizeFlags);
    if (x != wxDefaultCoord || y != wxDefaultCoord)
        m_place = GetPosition();
}

void CPropShtProperties::OnMove(wxMoveEvent& event) {
    event.Skip();
    const wxPoint reported = GetPosition();
    if (m_placed) {
        m_place = reported;
        return;
    }
    // Framed: shown, with a frame the toolkit knows, its inside below and
    // not left of the reported corner, and not the bare window's inside at
    // the screen's corner. The toolkit's guess of the frame's size is no
    // measure of the frame (it took a title bar of 20 pixels for 24 at one
    // time and 20 at another), so only the inside's side is asked.
    const wxPoint client = ClientToScreen(wxPoint(0, 0));
    const wxPoint inside = client - reported;
    if (!IsShownOnScreen() || GetSize() == GetClientSize() || inside.x < 0 || inside.y <= 0 ||
        client == wxPoint(0, 0))
        return;
    // Placed: reported framed at the place it was put at; or moved, framed,
    // with its inside no longer at that place (the bare window's inside
    // stands there before the manager frames it). A manager that puts the
    // window where asked need not report that place again.
    if (reported == m_place || client != m_place) {
        m_placed = true;
        m_place = reported;
    }
}

void CPropShtProperties::SavePosition() {
    const wxPoint p = m_place;
    g_lastPlace = p;
    // The settings key is made when missing: a first close keeps its place too.
    izav::settings::WritePropertiesPlace(
        {static_cast<uint32_t>(std::max(0, p.x)), static_cast<uint32_t>(std::max(0, p.y))});
}

void CPropShtProperties::RestorePosition() {
    // Values beyond an int come from a damaged setting: they clamp like others.
    const auto clamped = [](uint32_t value) {
        return static_cast<int>(std::min<uint32_t>(value, 1u << 20));
    };
    const izav::settings::StoredPlace stored = izav::settings::ReadPropertiesPlace();
    wxPoint p(clamped(stored.x), clamped(stored.y));
    if (g_lastPlace) {
        p = *g_lastPlace;
    } else if (stored.x == 0 && stored.y == 0 && GetParent()) {
        // No place kept yet: beside the tree, over the right of the layout,
        // below the menus and toolbars.
        const wxRect owner = GetParent()->GetScreenRect();
        p = wxPoint(owner.GetRight() + 1 - GetSize().x - 24, owner.y + 160);
    }
    // A saved place off every display (a display removed since) comes back
    // onto the nearest one, the whole window on it where it fits.
    int index = wxDisplay::GetFromPoint(p);
    if (index == wxNOT_FOUND)
        index = 0;
    if (static_cast<unsigned>(index) < wxDisplay::GetCount()) {
        const wxRect area = wxDisplay(static_cast<unsigned>(index)).GetClientArea();
        const wxSize size = GetSize();
        p.x = std::clamp(p.x, area.x, std::max(area.x, area.GetRight() + 1 - size.x));
        p.y = std::clamp(p.y, area.y, std::max(area.y, area.GetBottom() + 1 - size.y));
    }
    Move(p);
}

void CPropShtProperties::OnClose(wxCloseEvent& event) {
    if (!m_owner && event.CanVeto()) {
        event.Veto();
        return;
    }
    if (m_closing)
        return;
    m_closing = true;
    SavePosition();
    Notify(1);
    Destroy();
}

void CPropShtProperties::OnCharHook(wxKeyEvent& event) {
    // The fields keep no undo of their own: Ctrl+Z and Ctrl+Y are the
    // document's history, which then refreshes the page.
    if (event.GetModifiers() == wxMOD_CONTROL && m_document) {
        if (event.GetKeyCode() == 'Z') {
            m_document->OnEditUndo();
            return;
        }
        if (event.GetKeyCode() == 'Y') {
            m_document->OnEditRedo();
            return;
        }
    }
    if (SendToMainMenus(event))
        return;
    event.Skip();
}

namespace {

// The item of `menu` (or of its submenus) that `key` with `modifiers` chooses.
wxMenuItem* ItemOfKey(wxMenu& menu, int key, int modifiers) {
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (wxMenu* sub = item->GetSubMenu()) {
            if (wxMenuItem* found = ItemOfKey(*sub, key, modifiers))
                return found;
            continue;
        }
        const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        if (accel && accel->GetKeyCode() == key && accel->GetFlags() == modifiers)
            return item;
    }
    return nullptr;
}

// Whether the focused window edits text with the key: the letters, the
// clipboard's and the selection's keys, Return, Tab, the arrows and the like.
bool EditsTextWith(const wxWindow* focus, int key, int modifiers) {
    if (!dynamic_cast<const wxTextEntry*>(focus))
        return false;
    if ((modifiers & (wxMOD_CONTROL | wxMOD_ALT)) == 0)
        return key < WXK_F1 || key > WXK_F24;
    return modifiers == wxMOD_CONTROL &&
           (key == 'A' || key == 'C' || key == 'V' || key == 'X' || key == 'Z' || key == 'Y' ||
            key == WXK_INSERT || key == WXK_LEFT || key == WXK_RIGHT || key == WXK_HOME ||
            key == WXK_END || key == WXK_BACK || key == WXK_DELETE);
}

} // namespace

bool CPropShtProperties::SendToMainMenus(const wxKeyEvent& event) {
    // The main window's menu keys work here as they do there, as in any
    // window of a program: only the keys the focused field edits its text
    // with, and the keys of this window's own controls, stay here.
    const int key = event.GetKeyCode();
    const int modifiers = event.GetModifiers() & (wxMOD_CONTROL | wxMOD_ALT | wxMOD_SHIFT);
    const bool functionKey = key >= WXK_F1 && key <= WXK_F24;
    if (!m_owner || key == WXK_F1 || (!functionKey && !(modifiers & (wxMOD_CONTROL | wxMOD_ALT))))
        return false;
    if (EditsTextWith(wxWindow::FindFocus(), key, modifiers))
        return false;
    auto* main = dynamic_cast<wxMDIParentFrame*>(GetParent());
    if (!main)
        return false;
    // The menus shown are the configuration window's while one is open.
    wxFrame* shown = main;
    if (wxMDIChildFrame* child = main->GetActiveChild(); child && child->GetMenuBar())
        shown = child;
    wxMenuBar* bar = shown->GetMenuBar();
    if (!bar)
        return false;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        wxMenu* menu = bar->GetMenu(i);
        wxMenuItem* item = menu ? ItemOfKey(*menu, key, modifiers) : nullptr;
        if (!item)
            continue;
        // As when the menu opens: the item's rule says whether it is on now.
        item->GetMenu()->UpdateUI(shown);
        if (item->IsEnabled())
            item->GetMenu()->SendEvent(item->GetId(),
                                       item->IsCheckable() ? !item->IsChecked() : -1);
        return true;
    }
    // Alt and a menu's letter opens that menu of the main window, which
    // comes to the front with it; the key never reaches the field. A letter
    // of a control of this window stays its own.
    if (modifiers == wxMOD_ALT && !izav::properties::HoldsMnemonic(*this, key)) {
        if (wxMenu* menu = izav::properties::MenuOfMnemonic(*bar, key)) {
            main->Raise();
            izav::properties::OpenFromKeyboard(*menu);
            return true;
        }
    }
    return false;
}
