#include "editor/shell/config_edit_app.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/docview.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/socket.h>
#include <wx/uilocale.h>

#include "editor/documents/commands.h"
#include "editor/documents/doc_base.h"
#include "editor/documents/settings_names.h"
#include "editor/documents/translator_services.h"
#include "editor/docview/command_ids.h"
#include "editor/docview/wx_document.h"
#include "editor/docview/wx_ui_thread.h"
#include "editor/gallery/database_setup.h"
#include "editor/gallery/default_button.h"
#include "editor/gallery/ui/gallery_controls.h"
#include "editor/gallery/ui/gallery_sheet.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/properties/prop_sheet.h"
#include "editor/shell/desktop_registration.h"
#include "editor/shell/device_link_riv4100.h"
#include "editor/shell/device_link_ui.h"
#include "editor/shell/dlg_mmc.h"
#include "editor/shell/dlg_progress.h"
#include "editor/shell/help_context.h"
#include "editor/shell/import_rules.h"
#include "editor/shell/main_frame.h"
#include "editor/shell/open_rules.h"
#include "editor/shell/program_data.h"
#include "editor/shell/recent_menu.h"
#include "editor/shell/recovery_file.h"
#include "editor/shell/single_instance.h"
#include "editor/shell/wnd_splash.h"
#include "editor/views/child_frame.h"
#include "editor/views/items/view_context.h"
#include "editor/views/tree/tree_view.h"
#include "platform/app_paths.h"
#include "platform/file_write.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"
#include "platform/string_table.h"

namespace fs = std::filesystem;

namespace {

// Set by the tests, the start-up benchmark and the package's check: messages
// go to standard error instead of a window, and a started editor writes what
// it shows into this file and ends as soon as its main window is on the
// screen and the files of its command line have opened.
constexpr const char* kBatchVariable = "DUVORUDIZAV_BATCH";
constexpr const char* kStartReportVariable = "DUVORUDIZAV_START_REPORT";

// The recent-file list: four entries under the unversioned key, as the
// class library of the original platform kept them.
constexpr size_t kRecentFiles = 4;
constexpr const char* kRecentFileSection = "Recent File List";

std::string RecentFileKey() {
    return CRegistry::GetUnversionedKey() + "\\" + kRecentFileSection;
}

bool IsBatch() {
    const char* v = std::getenv(kBatchVariable);
    return v && *v && std::string(v) != "0";
}

fs::path ProgramPath() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path("DuvorudIzav") : exe;
}

} // namespace

CConfigEditApp::CConfigEditApp() {
    SetAppName("DuvorudIzav");
}

CConfigEditApp::~CConfigEditApp() = default;

bool CConfigEditApp::CheckOtherInstance() {
    IZAV_TRACE_FN("CConfigEditApp::CheckOtherInstance");
    m_instance = std::make_unique<izav::CSingleInstance>();
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i].utf8_string());
    std::error_code ec;
    m_commandLineFiles = izav::CommandLineFiles(arguments, fs::current_path(ec));
    if (!m_instance->IsAnotherRunning())
        return false;
    // The first start opens the files and comes to the front; this one ends
    // quietly.
    if (!m_commandLineFiles.empty())
        m_instance->SendOpen(m_commandLineFiles);
    m_instance->SendRaise();
    return true;
}

bool CConfigEditApp::InitRegistry() {
    // At every start the installed defaults fill in what the user's settings
    // lack: the whole key at a first start of this version, and any value a
    // key has lost (a key made without values, a value removed by hand). A
    // value the user has is never changed.
    const fs::path defaults = izav::ProgramDataFolder() / "registry-defaults.ini";
    if (!fs::is_regular_file(defaults))
        return m_registry.InitRegistry();
    // A settings file that cannot be read or written is no fault of the
    // installation: the run goes on with the defaults and says why.
    izav::CRegistryStore& store = izav::CRegistryStore::Instance();
    std::string failure;
    if (!store.ImportMissing(defaults, &failure) && !failure.empty()) {
        const fs::path file = store.GetFile();
        std::error_code ec;
        m_settingsFailure =
            izav::FormatStrings(izav::IDS_SETTINGS_UNUSABLE, {file.string(), failure});
        if (fs::exists(fs::symlink_status(file, ec)))
            m_settingsFailure += izav::LoadString(izav::IDS_SETTINGS_LEFT_AS_IT_IS);
    }
    return m_registry.InitRegistry();
}

void CConfigEditApp::InitLogFile() {
    const int level = static_cast<int>(izav::settings::ReadLogLevel());
    const fs::path folder = izav::ApplicationFolder();
    if (folder.empty())
        return; // the editor runs without a log
    GetTraceLog().Open(folder / TraceLogFileName(ProgramPath()), level);
    GetTraceLog().InstallAsPlatformTrace();
    IZAV_TRACE(TRACE_STARTUP, "CConfigEditApp::InitLogFile: level " + std::to_string(level));
}

void CConfigEditApp::InitFilters() {
    IZAV_TRACE_FN("CConfigEditApp::InitFilters");
    m_filter = std::string(kVizFileFilter) + "All Files (*.*)|*.*||";
    m_extension = kVizExtension;
}

bool CConfigEditApp::InitializeApplicationPath() {
    IZAV_TRACE_FN("CConfigEditApp::InitializeApplicationPath");
    m_applicationPath = izav::ApplicationFolder();
    return !m_applicationPath.empty();
}

void CConfigEditApp::ShowStartupError(izav::StringId stringId) {
    const std::string& text = izav::LoadString(stringId);
    IZAV_TRACE(TRACE_ERROR, "ERROR: start-up: " + text);
    if (IsBatch()) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return;
    }
    // Before the services are installed: the program's own box, directly.
    m_notifier.MessageBox(stringId, izav::MsgButtons::OK, izav::MsgIcon::Error, {});
}

bool CConfigEditApp::OnInit() {
    // A file-size limit makes a write fail like a full disk (each write
    // checks), never ends the editor with its unsaved work.
    izav::IgnoreFileSizeSignal();
    // 1. One editor per user. A second start has done its part once the
    // first is told, and ends without an error and without touching anything.
    if (CheckOtherInstance()) {
        m_secondInstance = true;
        return true;
    }
    // 2. The settings key, made from the installed defaults on a first start.
    if (!InitRegistry()) {
        ShowStartupError(izav::IDS_REGISTRY_FAILED);
        return false;
    }
    // 3. The toolkit's own profile lies under the same maker's name.
    SetVendorName("Direruv Electronics");
    // 4., 5.
    InitLogFile();
    InitFilters();
    // 6. From here on the working folders are ours to empty at the end.
    if (!InitializeApplicationPath()) {
        ShowStartupError(izav::IDS_APP_PATH_FAILED);
        return false;
    }
    // The desktop opens configurations with this program: the user's entry,
    // MIME type and icon point at it, refreshed at every start as the
    // program may have moved.
    const izav::DesktopRegistration desktop = izav::RegisterDesktopForThisProgram();
    if (desktop.Changed())
        IZAV_TRACE(TRACE_STARTUP, "CConfigEditApp::InitInstance: desktop files written");
    m_recoveryLeftOver =
        !izav::FindRecoveryFile(m_applicationPath / izav::WorkingFolderName("RECOVERY")).empty();
    // What the installation provides for each user: the gallery and the IR
    // code database with their data sources, made once from the installed
    // schemas; what exists stays as it is. The editor runs without them.
    if (!izav::SetUpDatabases(izav::ProgramDataFolder(), m_applicationPath))
        IZAV_TRACE(TRACE_ERROR,
                   "ERROR: CConfigEditApp::InitInstance: the databases are not set up");

    // 8. Texts in the user's language and conventions; numbers in files keep
    // the C form whatever the locale says.
    wxUILocale::UseDefault();
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");

    wxSocketBase::Initialize();
    wxInitAllImageHandlers();
    m_docManager = std::make_unique<izav::CDocManagerRIV4100>();
    LoadTemplates();
    m_recent =
        std::make_unique<wxFileHistory>(kRecentFiles, izav::WxIdOfCommand(ID_FILE_MRU_FIRST));
    LoadRecentFileList();

    // The Gallery window behind the Gallery command; its drags fill the
    // application's transfer object.
    izav::gallery::ui::SetDragData(&GetDragDropData());
    CMainFrame::SetModelessFactory(CMainFrame::Modeless::Gallery, [](CMainFrame& owner) {
        auto* sheet = new CPropShtGallery("Gallery", &owner);
        sheet->Create(&owner);
        // The frame's code 1 closes the window; it keeps its selection first.
        sheet->Bind(EVT_TRX_MODELESS_CODE,
                    [sheet](wxCommandEvent& event) { sheet->OwnMessageHandler(event.GetInt()); });
        return static_cast<wxWindow*>(sheet);
    });
    CPropShtGallery::SetOpenDocuments([] {
        auto* frame = dynamic_cast<CMainFrame*>(izav::MainFrame());
        return frame ? frame->GetOpenDocuments() : std::vector<CDocBase*>();
    });

    // The Properties sheet: made when the command opens it, filled from the
    // selection; the frame's code 1 closes it (saving its place).
    CMainFrame::SetModelessFactory(CMainFrame::Modeless::Properties, [](CMainFrame& owner) {
        auto* sheet = new CPropShtProperties(&owner, &owner);
        sheet->Bind(EVT_TRX_MODELESS_CODE,
                    [sheet](wxCommandEvent& event) { sheet->Refresh(event.GetInt()); });
        sheet->FillFromSelection();
        return static_cast<wxWindow*>(sheet);
    });

    // 12. The main window.
    izav::InstallShellDialogs();
    auto* frame = new CMainFrame(m_docManager.get(), m_registry);
    if (!frame->Create()) {
        IZAV_TRACE(TRACE_ERROR, "ERROR: CConfigEditApp::InitInstance: main frame not created");
        frame->Destroy();
        CleanUp();
        return false;
    }
    m_frame = frame;
    SetTopWindow(frame);
    InstallServices();
    frame->RefreshRecentFileMenus();
    m_helpKeys = std::make_unique<izav::CHelpKeyFilter>([](izav::HelpTopicId id, wxWindow* from) {
        if (auto* main = dynamic_cast<CMainFrame*>(izav::MainFrame()))
            main->ShowHelpTopic(id, from);
    });
    if (m_instance)
        m_instance->StartServer(
            [this] {
                if (m_frame)
                    m_frame->BringToFront();
            },
            [this](const std::string& path) { QueueOpen(path); });

    // 16. Shown maximised, whatever the start asked for. The window first
    // takes the whole work area, so that it fills the screen also where no
    // window manager carries out the maximising.
    frame->SetSize(wxDisplay(frame).GetClientArea());
    frame->Maximize(true);
    frame->Show(true);
    frame->Update();
    if (!m_settingsFailure.empty()) {
        IZAV_TRACE(TRACE_ERROR, "ERROR: start-up: " + m_settingsFailure);
        izav::Notifier().MessageBox(izav::CMessageText::Composed(m_settingsFailure),
                                    izav::MsgButtons::OK, izav::MsgIcon::Warning);
    }

    // 17. The configuration format this editor writes, and the range it reads.
    izav::SetVizSupportRIV4100(3, 1, 0, 0, 3, 1);

    // The picture, then the welcome step (at once without the picture). A
    // run that nobody watches shows neither the picture nor the dialog.
    frame->SetCommandLineFiles(!m_commandLineFiles.empty());
    frame->SetRecoveryOffer([this] { return OpenRecoveryFile(); });
    frame->SetWelcomeDialogEnabled(!IsBatch());
    CWndSplash::EnableSplashScreen(!IsBatch());
    CWndSplash::ShowSplashScreen(frame);

    // Files given on the command line (a .viz opened from the desktop) open
    // once the welcome step has run.
    for (const std::string& file : m_commandLineFiles)
        QueueOpen(file);
    m_commandLineFiles.clear();

    if (std::getenv(kStartReportVariable))
        ReportShownWindow();
    IZAV_TRACE(TRACE_STARTUP, "CConfigEditApp::InitInstance: started");
    return true;
}

void CConfigEditApp::ReportShownWindow() {
    // Waits (on idle, never sleeping) until the window is on the screen and
    // the files given at the start are open (or refused).
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        event.Skip();
        if (!m_frame || !m_frame->IsShownOnScreen() || !m_pendingOpen.empty() ||
            m_frame->IsLoading())
            return event.RequestMore();
        static bool reported = false;
        if (reported)
            return;
        reported = true;
        if (std::ofstream out(std::getenv(kStartReportVariable)); out) {
            const bool fills = m_frame->GetRect().Contains(wxDisplay(m_frame).GetClientArea());
            out << "maximized=" << (m_frame->IsMaximized() || fills ? 1 : 0) << "\n";
            out << "loglevel=" << GetTraceLog().GetLevel() << "\n";
            out << "log=" << (GetTraceLog().IsOpen() ? 1 : 0) << "\n";
            for (const CDocBase* doc : m_frame->GetOpenDocuments())
                out << "document=" << doc->GetFileName() << "\n";
        }
        m_frame->Close();
    });
}

void CConfigEditApp::InstallServices() {
    // In the order the services lean on each other; RemoveServices undoes
    // them the other way round.
    m_uiThread = std::make_unique<izav::CWxUiThread>();
    m_appInstall = std::make_unique<izav::CScopedApp>(this);
    if (!IsBatch())
        m_notifierInstall = std::make_unique<izav::CScopedNotifier>(&m_notifier);
    m_progressHost = std::make_unique<CProgressDialogHost>(m_frame);
    m_fileDialogs = std::make_unique<izav::CWxFileDialogs>(m_frame);
    m_translatorInstall = std::make_unique<izav::CScopedTranslator>(&m_translator);
    m_deviceLink.reset(new izav::CScopedDeviceLink(izav::InstallDeviceLinkRIV4100()));
    izav::CDeviceLinkUi::Install();
    m_resourcesInstall = std::make_unique<CScopedBitmapResources>(&m_bitmapResources);
    izav::views::SetTransferObject(&m_dragDropData);
    m_servicesInstalled = true;
}

void CConfigEditApp::RemoveServices() {
    if (!m_servicesInstalled)
        return;
    m_servicesInstalled = false;
    izav::views::SetTransferObject(nullptr);
    m_resourcesInstall.reset();
    izav::CDeviceLinkUi::Uninstall();
    m_deviceLink.reset();
    m_translatorInstall.reset();
    m_fileDialogs.reset();
    m_progressHost.reset();
    m_notifierInstall.reset();
    m_appInstall.reset();
    // Last: its end lets every worker that still waits for a window go.
    m_uiThread.reset();
}

IMainFrame* CConfigEditApp::GetMainFrame() {
    return m_frame;
}

ICodeDatabase* CConfigEditApp::OpenDatabase(const std::string& connectText) {
    return m_database.OpenDatabase(connectText);
}

ICodeDatabase* CConfigEditApp::GetDatabase() {
    return m_database.GetDatabase();
}

void CConfigEditApp::CloseDatabase() {
    m_database.CloseDatabase();
}

ICodeDatabase* CConfigEditApp::GetDatabaseGallery() {
    return m_databaseGallery.GetDatabase();
}

ICodeDatabase* CConfigEditApp::OpenDatabaseGallery(const std::string& connectText) {
    return m_databaseGallery.OpenDatabase(connectText);
}

void CConfigEditApp::CloseDatabaseGallery() {
    m_databaseGallery.CloseDatabase();
}

ICodeDatabase* CConfigEditApp::GetDatabaseImport() {
    return m_databaseImport.GetDatabase();
}

ICodeDatabase* CConfigEditApp::OpenDatabaseImport(const std::string& connectText) {
    return m_databaseImport.OpenDatabase(connectText);
}

void CConfigEditApp::CloseDatabaseImport() {
    m_databaseImport.CloseDatabase();
}

std::unique_ptr<CWidgetButton> CConfigEditApp::GetDefaultButton(CDocBase* document) {
    IZAV_TRACE_FN("CConfigEditApp::GetDefaultButton");
    return izav::GetDefaultButton(this, document, GetApplicationPath(),
                                  izav::settings::ReadGalleryIncludeActions() == 1);
}

void CConfigEditApp::OnDocumentDestroyed(CDocBase* document) {
    m_clipboard.ForgetDocument(document);
    m_dragDropData.OnDocumentDestroyed(document);
    TreeDragState().OnDocumentDestroyed(document);
    m_selection.OnDocumentDestroyed(document);
}

namespace {

bool IsModalDialogShown() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
            return true;
    return false;
}

} // namespace

void CConfigEditApp::QueueOpen(const std::string& path) {
    m_pendingOpen.push_back(path);
    if (m_pendingBound)
        return;
    m_pendingBound = true;
    // Opened on idle, never from under a modal dialog: a file asked for
    // while one runs waits until it has closed.
    Bind(wxEVT_IDLE, &CConfigEditApp::OnIdleOpen, this);
}

void CConfigEditApp::OnIdleOpen(wxIdleEvent& event) {
    event.Skip();
    if (m_pendingOpen.empty() || !m_frame)
        return;
    // The welcome step wakes the idle handling up when it is done.
    if (!m_frame->IsWelcomeStepDone())
        return;
    if (IsModalDialogShown() || m_frame->IsLoading()) {
        event.RequestMore();
        return;
    }
    const std::vector<std::string> files = std::move(m_pendingOpen);
    m_pendingOpen.clear();
    for (const std::string& file : files)
        if (m_frame)
            m_frame->OpenFileByPath(file);
}

void CConfigEditApp::LoadTemplates() {
    // The manager owns the template.
    new izav::CDocTemplateRIV4100(m_docManager.get(), CLASSINFO(CVevarudView));
}

wxDocument* CConfigEditApp::OpenNewDocument(const std::string& typeName) {
    return m_frame ? m_frame->OpenNewDocument(typeName) : nullptr;
}

void CConfigEditApp::LoadRecentFileList() {
    // Read from the last entry to the first, so that File1 ends up on top.
    auto& store = izav::CRegistryStore::Instance();
    for (size_t i = kRecentFiles; i > 0; --i) {
        std::optional<std::string> raw = store.ReadRaw(RecentFileKey(), "File" + std::to_string(i));
        if (!raw)
            continue;
        std::string path = *raw;
        while (!path.empty() && path.back() == '\0')
            path.pop_back();
        if (!path.empty())
            m_recent->AddFileToHistory(wxString::FromUTF8(path));
    }
}

void CConfigEditApp::SaveRecentFileList() {
    auto& store = izav::CRegistryStore::Instance();
    for (size_t i = 0; i < kRecentFiles; ++i) {
        const std::string path =
            i < m_recent->GetCount() ? m_recent->GetHistoryFile(i).utf8_string() : std::string();
        store.WriteText(RecentFileKey(), "File" + std::to_string(i + 1), path, true);
    }
}

void CConfigEditApp::AddToRecentFileList(const std::string& path) {
    if (!m_recent || path.empty())
        return;
    m_recent->AddFileToHistory(wxString::FromUTF8(path));
    SaveRecentFileList();
    if (m_frame)
        m_frame->RefreshRecentFileMenus();
}

std::string CConfigEditApp::GetRecentFile(int commandId) {
    return m_recent ? izav::RecentFileEntry(*m_recent, commandId) : std::string();
}

void CConfigEditApp::RemoveFromRecentFileList(const std::string& path) {
    if (!m_recent || !izav::RemoveRecentFileEntry(*m_recent, path))
        return;
    SaveRecentFileList();
    if (m_frame)
        m_frame->RefreshRecentFileMenus();
}

void CConfigEditApp::CleanUp() {
    if (m_cleanedUp)
        return;
    m_cleanedUp = true;
    IZAV_TRACE_FN("CConfigEditApp::ExitInstance");
    CloseDatabase();
    CloseDatabaseGallery();
    CloseDatabaseImport();
    if (m_applicationPath.empty())
        return;
    for (const char* name : {"DATA", "SIMULATOR", "DATA_UPLOAD"})
        CleanUpDir(m_applicationPath / izav::WorkingFolderName(name));
    if (!KeepsRecoveryAtExit())
        CleanUpDir(m_applicationPath / izav::WorkingFolderName("RECOVERY"));
}

int CConfigEditApp::OnRun() {
    if (m_secondInstance)
        return 0;
    return wxApp::OnRun();
}

int CConfigEditApp::OnExit() {
    m_frame = nullptr;
    m_helpKeys.reset();
    RemoveServices();
    CleanUp();
    m_docManager.reset();
    m_recent.reset();
    m_instance.reset();
    GetTraceLog().Close();
    return wxApp::OnExit();
}

std::unique_ptr<IMmcExportDialog> CConfigEditApp::CreateMmcExportDialog() {
    return std::make_unique<CMmcExportDialogWx>(m_frame);
}

void CConfigEditApp::AddToImportFileList(const std::string& path) {
    izav::AddToImportFileList(m_registry, path);
}
