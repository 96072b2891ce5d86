/*
 * Sets up a new RIV4100 configuration and runs the document's menu commands. Construction fills
 * the colour, palette, font and GID tables and the connect text; OnNewDocument then finds the two
 * views and adds the root and the home device with its page. The channel functions rely on that
 * order, since they start at top folder 1 and so pass over the root. Pointers to the dialogs' last
 * choices are kept without ownership and looked up in the folder tree before they are handed out.
 * For a command's enabled state, the selection and the open pages are gathered into one state
 * record that the shared rules judge, with the base class as fallback.
 */
#include "editor/documents/doc_riv4100.h"

#include <cctype>
#include <typeinfo>

#include "editor/documents/command_update.h"
#include "editor/documents/commands.h"
#include "editor/documents/property_services.h"
#include "editor/documents/settings_names.h"
#include "editor/documents/shell_services.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/page_geometry.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "platform/registry.h"

namespace {

constexpr int kHomeWidth = izav::geometry::kPageWidthWithTools;
constexpr int kHomeHeight = izav::geometry::kPageHeight;
constexpr const char* kSystemPageName = "System page";

// A password that cannot change what the connect text says: letters and
// digits only, at most 64 of them.
bool IsPlainPassword(const std::string& password) {
    // The password is pasted unescaped into a text whose fields are separated by semicolons, so a
    // ';' in it would end the PWD field and start another. An empty password is refused here too,
    // which sends the caller to the default.
    if (password.empty() || password.size() > 64)
        return false;
    // The loop variable is unsigned because std::isalnum is undefined for negative values, which a
    // plain char above 127 may have.
    for (unsigned char c : password)
        if (!std::isalnum(c))
            return false;
    return true;
}

} // namespace

// The list and kNrOfWatchLabels must change together: too many entries do not compile, but too few
// leave null pointers at the end.
const std::array<const char*, CDocRIV4100::kNrOfWatchLabels> CDocRIV4100::kWatchLabels = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "START", "ENTER", "DELAY"};

// The Initialize calls are virtual, yet inside a constructor they run this class's versions, never
// those of a class derived from it. Colours must come before the palette, which is computed from
// the colour table.
CDocRIV4100::CDocRIV4100() {
    IZAV_TRACE_FN("CDocRIV4100::CDocRIV4100");
    InitializeColors();
    InitializePalette();
    InitializeFonts();
    InitializeGIDs();
    SetDSN(BuildConnectText());
}

CDocRIV4100::~CDocRIV4100() {
    IZAV_TRACE_FN("CDocRIV4100::~CDocRIV4100");
    // Closed on purpose: the user saved or let go of what was recovered.
    ReleaseRecoveryCopy();
    // Torn down here, while the document is still whole, so that the items
    // and history entries that ask their document find every answer.
    DestroyContents();
    // The views are not deleted here, only forgotten, and only after DestroyContents, so that
    // whatever asks for a view during the teardown still gets it.
    m_treeView = nullptr;
    m_layoutView = nullptr;
    m_protected = false;
}

// With the setting "abc123" the result is "ODBC;UID=Admin;PWD=abc123;DSN=RIV4100DAT".
std::string CDocRIV4100::BuildConnectText() {
    std::string password = izav::settings::ReadIrCodePassword();
    if (!IsPlainPassword(password)) {
        // An empty setting falls back to the default silently. Any other refused value is traced
        // by the setting's name only, so the password itself stays out of the log.
        if (!password.empty())
            IZAV_TRACE(TRACE_ERROR, std::string("CDocRIV4100: the setting \"") +
                                        izav::settings::kIrCodePassword +
                                        "\" is not letters and digits; the default is used");
        password = kIrCodeDefaultPassword;
    }
    return std::string("ODBC;UID=") + kIrCodeUser + ";PWD=" + password +
           ";DSN=" + kIrCodeDataSource;
}

bool CDocRIV4100::IsNetworkFamily() const {
    // Compares the exact type: an object of a class derived from this one answers false, where a
    // dynamic_cast would accept it.
    return typeid(*this) == typeid(CDocRIV4100);
}

void CDocRIV4100::InitializeColors() {
    RemoveAllColors();
    // Gives four evenly spaced greys from black to white: 0x000000, 0x555555, 0xAAAAAA and
    // 0xFFFFFF.
    for (std::uint32_t i = 0; i < 4; ++i)
        AddColor(i * 0x555555u);
}

void CDocRIV4100::InitializePalette() {
    auto palette = std::make_unique<CDocPalette>();
    palette->version = 0x300;
    for (int i = 0; i < GetNrOfColors(); ++i) {
        // Red is in the lowest byte: 0x00112233 becomes red 0x33, green 0x22, blue 0x11. The
        // family's greys have three equal bytes, so a swapped order would not show with them.
        const std::uint32_t c = GetColor(i); // 0x00BBGGRR
        palette->entries.push_back({static_cast<std::uint8_t>(c & 0xFF),
                                    static_cast<std::uint8_t>((c >> 8) & 0xFF),
                                    static_cast<std::uint8_t>((c >> 16) & 0xFF), 0});
    }
    m_palette = std::move(palette);
}

void CDocRIV4100::InitializeFonts() {
    RemoveAllFonts();
    for (int size : {0, 8, 10, 12, 14, 16, 18, 20})
        AddFont(size);
}

void CDocRIV4100::InitializeGIDs() {
    RemoveAllGIDs();
    CGID backward;
    backward.SetGID(1033);
    backward.SetName("Browse Backward");
    AddGID(backward);
    CGID forward;
    forward.SetGID(1040);
    forward.SetName("Browse Forward");
    AddGID(forward);
}

bool CDocRIV4100::OnNewDocument() {
    IZAV_TRACE_FN("CDocRIV4100::OnNewDocument");
    if (!CDocBase::OnNewDocument())
        return false;
    // Both views must exist before any folder is added; without them the new document fails while
    // it still has no root.
    if (!SetViewPointers())
        return false;

    // This is a copy, so the two timeouts take effect only through SetZODSettings below; the other
    // settings go back as they were.
    ZODSettings settings = m_systemProperties.GetZODSettings();
    settings.SetBackLightTimeOut(4);
    settings.SetLCDTimeOut(10);
    m_systemProperties.SetZODSettings(settings);

    // The root must be added before the home device: PropagateChannelId and GetCommonChannelId
    // treat index 0 as the root and skip it.
    auto root = std::make_unique<CFolderHome>();
    root->SetDocument(this);
    root->SetFolderType(FOLDER_ROOT);
    root->SetDimension(kHomeWidth, kHomeHeight, false);
    root->SetPosition(0, 0);
    root->SetFolderName("Vevarud");
    AddFolder(std::move(root));

    auto home = std::make_unique<CFolderDevice>();
    home->SetFolderType(FOLDER_HOME_DEVICE);
    home->SetFolderName("Home");
    home->SetDimension(kHomeWidth, kHomeHeight, false);
    home->SetDocument(this);
    auto page = std::make_unique<CFolderPage>();
    page->SetFolderType(FOLDER_HOME_PAGE);
    page->SetFolderName("Home Page");
    page->SetPosition(0, 0);
    page->SetDocument(this);
    page->SetDimension(kHomeWidth, kHomeHeight, false);
    // The parent is set while `home` still owns the device. The address stays right after the move
    // below, because moving a unique_ptr does not move the object.
    page->SetParentFolder(home.get());
    home->AddFolder(std::move(page));
    AddFolder(std::move(home));

    // The welcome dialog's new configuration is as empty as any new one: it
    // has nothing unsaved until its first edit.
    if (IApplication* app = izav::App(); app && app->IsNewConfiguration())
        app->ClearNewConfiguration();
    return true;
}

bool CDocRIV4100::SetViewPointers() {
    for (IDocView* view : GetViews()) {
        // One view may answer to both kinds, so both questions are asked of each. With several
        // views of a kind, the last one in the list is used.
        if (ILayoutView* layout = view->AsLayoutView())
            m_layoutView = layout;
        if (ITreeView* tree = view->AsTreeView())
            m_treeView = tree;
    }
    return m_layoutView && m_treeView;
}

int CDocRIV4100::GetFolderIndex(const CFolder* folder) const {
    if (!folder)
        return -1;
    // Only top folders are compared, not their sub-folders. A caller must check both ends before
    // using the result as an index: with 3 top folders, a result of 3 means not found.
    for (int i = 0; i < GetNrOfFolders(); ++i)
        if (GetFolder(i) == folder)
            return i;
    return GetNrOfFolders();
}

void CDocRIV4100::PropagateChannelId(int channel) {
    IZAV_TRACE_FN("CDocRIV4100::PropagateChannelId");
    for (int i = 1; i < GetNrOfFolders(); ++i) {
        auto* device = dynamic_cast<CFolderDevice*>(GetFolder(i));
        if (!device)
            continue;
        // The extended data is read, changed and written back whole, so that the device's other
        // fields survive the new channel.
        CExtendedData data = device->GetExtendedData();
        CChannelID id;
        id.SetChannelID(channel);
        data.SetChannelId(id);
        device->SetExtendedData(data);
    }
}

int CDocRIV4100::GetCommonChannelId() const {
    if (GetNrOfFolders() < 2)
        return -1;
    // The first channel set wins and later devices are not compared with it: channels -1, 7 and 9
    // give 7.
    for (int i = 1; i < GetNrOfFolders(); ++i) {
        const auto* device = dynamic_cast<const CFolderDevice*>(GetFolder(i));
        if (!device)
            continue;
        const int channel = device->GetExtendedData().GetChannelId().GetChannelID();
        if (channel != -1)
            return channel;
    }
    return -1;
}

int CDocRIV4100::GetPageWidth() const {
    return izav::geometry::PageWidth(m_systemProperties.GetZODSegHeader().GetToolsRadioStatus() !=
                                     0);
}

void CDocRIV4100::ApplyToolsStatus(int toolsStatus) {
    const int width = izav::geometry::PageWidth(toolsStatus != 0);
    for (int i = 0; i < GetNrOfFolders(); ++i) {
        CFolder* top = GetFolder(i);
        // Top folders of other types are passed over together with their pages, which keep their
        // size.
        if (!top || (top->GetFolderType() != 2 && top->GetFolderType() != 10))
            continue;
        top->SetDimension(width, izav::geometry::kPageHeight, false);
        for (int k = 0; k < top->GetNrOfFolders(); ++k)
            if (CFolder* page = top->GetFolder(k))
                page->SetDimension(width, izav::geometry::kPageHeight, false);
    }
    // Done once, after all sizes are set, so the layout never works from a mix of old and new page
    // widths.
    if (ILayoutView* layout = GetLayoutView())
        layout->RefreshLayout();
}

// --- What the dialogs last chose: answered only while still in the document
// ---

bool CDocRIV4100::HoldsFolder(const CFolder* folder) const {
    if (!folder)
        return false;
    // The folder may have been deleted since it was remembered, so its address is only compared
    // here or passed to FindSubFolder. Do not read through `folder` in this function.
    for (int i = 0; i < GetNrOfFolders(); ++i) {
        const CFolder* top = GetFolder(i);
        if (!top)
            continue;
        if (top == folder || top->FindSubFolder(folder) >= 0)
            return true;
    }
    return false;
}

bool CDocRIV4100::HoldsWidget(const CWidget* widget) const {
    if (!widget)
        return false;
    // As in HoldsFolder, the widget may be gone and is not read here. Pages are sought directly
    // under each top folder; a null top folder ends the inner loop at once.
    for (int i = 0; i < GetNrOfFolders(); ++i) {
        const CFolder* top = GetFolder(i);
        for (int p = 0; top && p < top->GetNrOfFolders(); ++p) {
            const auto* page = dynamic_cast<const CFolderPage*>(top->GetFolder(p));
            if (page && page->GetWidgetIndex(widget) >= 0)
                return true;
        }
    }
    return false;
}

void CDocRIV4100::SetLastLink(CFolderDevice* device, CFolderPage* page, CWidgetButton* button) {
    // Each of the three is checked separately when asked for, so deleting the button still leaves
    // the device and page as remembered choices.
    m_lastLinkDevice = device;
    m_lastLinkPage = page;
    m_lastLinkButton = button;
}

CFolderPage* CDocRIV4100::GetLastJumpPage() const {
    return HoldsFolder(m_lastJumpPage) ? m_lastJumpPage : nullptr;
}

CFolderDevice* CDocRIV4100::GetLastLinkDevice() const {
    return HoldsFolder(m_lastLinkDevice) ? m_lastLinkDevice : nullptr;
}

CFolderPage* CDocRIV4100::GetLastLinkPage() const {
    return HoldsFolder(m_lastLinkPage) ? m_lastLinkPage : nullptr;
}

CWidgetButton* CDocRIV4100::GetLastLinkButton() const {
    return HoldsWidget(m_lastLinkButton) ? m_lastLinkButton : nullptr;
}

// --- Commands ---

bool CDocRIV4100::OnCommand(int commandId) {
    // True means the command was recognised, not that it succeeded: a save the user cancels still
    // returns true.
    switch (commandId) {
    case ID_DOWNLOAD:
        OnDownload();
        return true;
    case ID_EXPORT_MMC:
        OnExportMmc();
        return true;
    case ID_FILE_MERGE:
        OnFileMerge();
        return true;
    case ID_FILE_SAVE_DOC:
        OnFileSave();
        return true;
    case ID_FILE_SAVEAS_DOC:
        OnFileSaveas();
        return true;
    case ID_EDIT_LABEL:
        OnEditLabel();
        return true;
    case ID_EDIT_DEVICE_IDS: // the device, brand and code set are on its settings tab
    case ID_EDIT_DEVICE_SETTING:
        OnEditDeviceSetting();
        return true;
    case ID_VIEW_CLOSEALLPAGES:
        OnViewCloseallpages();
        return true;
    case ID_VIEW_COLLAPSEALL:
        OnViewCollapseall();
        return true;
    case ID_VIEW_EXPANDALL:
        OnViewExpandall();
        return true;
    default:
        return CDocBase::OnCommand(commandId);
    }
}

std::optional<bool> CDocRIV4100::OnUpdateCommand(int commandId) const {
    CCommandUiState state;
    if (const IApplication* app = izav::App())
        state.clipboardType = app->GetClipboardType();
    // The one selection of the session may lie in another configuration's
    // window (the user brought this one to the front by its tab): this
    // document's commands then have nothing selected.
    if (const ISelection* selection = izav::Selection();
        selection && selection->GetDocument() == this) {
        // These fields keep their defaults when the selection belongs to another document, and the
        // page fields also when no page is selected.
        state.selectionKind = selection->GetSelection();
        state.homeFolderSelected = selection->GetFolderHome() != nullptr;
        if (const CFolderPage* page = selection->GetFolderPage()) {
            state.pageSelected = true;
            state.pageViewSelected = selection->HasViewPage();
            state.selectedPageType = page->GetFolderType();
            // The system page is known by its name, as configurations carry
            // it, and by its folder type.
            state.selectedPageIsSystemPage = page->GetFolderName() == kSystemPageName ||
                                             page->GetFolderType() == FOLDER_SYSTEM_PAGE;
            state.pageHasWidgets = page->GetNrOfWidgets() > 0;
            // Asked at every key and menu update: the page's list of its
            // selected items, not a walk of the page.
            for (const CWidget* w : page->GetWidgetSet().SelectedItems()) {
                // Multiple selection is counted, while for frame members it is enough to know that
                // one is selected.
                if (w->IsGrouped() == GROUP_MULTI_SELECTION)
                    ++state.selectedInMultipleSelection;
                else if (w->IsGrouped() == GROUP_FRAME_MEMBER)
                    state.selectedFrameMember = true;
            }
        }
    }
    if (m_layoutView) {
        state.hasLayoutView = true;
        state.openPageViews = m_layoutView->GetNrOfFolders();
    }
    // This tests whether a rule gave an answer, not whether the answer is yes: a "disabled" is
    // returned as it is, and only a command without a rule goes on to the base class.
    if (std::optional<bool> enabled = IsCommandEnabled(commandId, state))
        return enabled;
    return CDocBase::OnUpdateCommand(commandId);
}

void CDocRIV4100::OnEditLabel() {
    IZAV_TRACE_FN("CDocRIV4100::OnEditLabel");
    IMainFrame* frame = izav::MainFrame();
    if (!frame)
        return;
    // The sheet's label page takes the keyboard: the command is asked for to
    // type a label, from a menu that hands the focus back to its window.
    if (IPropertiesSheet* sheet = frame->GetPropertiesSheet()) {
        sheet->SetActiveTab(TAB_LABEL);
        sheet->FocusActivePage();
        return;
    }
    ISelection* selection = izav::Selection();
    // A missing selection counts as SEL_NONE, which returns first, so the cases below may use
    // `selection` without a null check.
    const int kind = selection ? selection->GetSelection() : SEL_NONE;
    switch (kind) {
    case SEL_NONE:
        return;
    case SEL_BUTTON:
        selection->LabelButton();
        return;
    case SEL_PANEL:
        selection->LabelPanel();
        return;
    default:
        // No sheet was open above, so it is opened and asked for again; if there is still none,
        // nothing more happens.
        frame->OnViewProperties();
        if (IPropertiesSheet* sheet = frame->GetPropertiesSheet()) {
            sheet->SetActiveTab(TAB_LABEL);
            sheet->FocusActivePage();
        }
        return;
    }
}

void CDocRIV4100::OnEditDeviceSetting() {
    IZAV_TRACE_FN("CDocRIV4100::OnEditDeviceSetting");
    IMainFrame* frame = izav::MainFrame();
    if (!frame)
        return;
    // An open sheet is reused and only its tab changes. Unlike OnEditLabel, this does not move the
    // keyboard focus to the page.
    if (!frame->GetPropertiesSheet())
        frame->OnViewProperties();
    if (IPropertiesSheet* sheet = frame->GetPropertiesSheet())
        sheet->SetActiveTab(TAB_DEVICE_SETTINGS);
}

void CDocRIV4100::OnViewCloseallpages() {
    // The view commands can arrive before SetViewPointers has found a view, and then do nothing.
    if (m_layoutView)
        m_layoutView->CloseAllPages();
}

void CDocRIV4100::OnViewCollapseall() {
    if (m_treeView)
        m_treeView->CollapseAll();
}

void CDocRIV4100::OnViewExpandall() {
    if (m_treeView)
        m_treeView->ExpandAll();
}
