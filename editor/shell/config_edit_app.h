// The application object: starts the editor (one per user; settings, trace
// log, application folder, locale, main window), installs the real side of
// every service the lower layers reach through an interface, and at the end
// removes them again in reverse order and empties the working folders.
// It owns what the whole editor shares: the clipboard, the drag-and-drop
// transfer object, the settings access and the IR code database.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>

#include "editor/documents/clipboard.h"
#include "editor/documents/device_link.h"
#include "editor/documents/drag_drop_data.h"
#include "editor/documents/shell_services.h"
#include "editor/documents/translator_services.h"
#include "editor/docview/wx_notifier.h"
#include "editor/gallery/ce_database.h"
#include "editor/shell/bitmap_resources.h"
#include "editor/shell/shell_services_wx.h"
#include "editor/views/selection/ce_selection.h"
#include "platform/notifier.h"
#include "platform/registry.h"
#include "platform/scoped_install.h"

class CMainFrame;
class CWidgetButton;
class CProgressDialogHost;
class wxDocManager;
class wxDocument;
class wxFileHistory;
class wxIdleEvent;

namespace izav {
class CHelpKeyFilter;
class CSingleInstance;
class CWxUiThread;
} // namespace izav

using CScopedBitmapResources = izav::CScopedInstall<const IBitmapResources, &SetBitmapResources>;

class CConfigEditApp : public wxApp, public IApplication {
public:
    CConfigEditApp();
    ~CConfigEditApp() override;

    // wxApp
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

    // IApplication
    IMainFrame* GetMainFrame() override;
    ISelection* GetSelection() override { return &m_selection; }
    std::string GetFilter() const override { return m_filter; }
    std::string GetExtension() const override { return m_extension; }
    ICodeDatabase* OpenDatabase(const std::string& connectText) override;
    ICodeDatabase* GetDatabase() override;
    void CloseDatabase() override;
    ICodeDatabase* GetDatabaseGallery() override;
    ICodeDatabase* OpenDatabaseGallery(const std::string& connectText) override;
    void CloseDatabaseGallery() override;
    ICodeDatabase* GetDatabaseImport() override;
    ICodeDatabase* OpenDatabaseImport(const std::string& connectText) override;
    void CloseDatabaseImport() override;
    // A new button made from the gallery's default button, owned by the
    // caller; null when none can be made. Actions come along only when
    // "Gallery_LastIncludeActions" is 1.
    std::unique_ptr<CWidgetButton> GetDefaultButton(CDocBase* document) override;
    bool IsNewConfiguration() const override { return m_newConfiguration; }
    void ClearNewConfiguration() override { m_newConfiguration = false; }
    void SetNewConfiguration() override { m_newConfiguration = true; }
    // Puts `path` first in "Import File1" to "Import File4".
    void AddToImportFileList(const std::string& path);
    void AddToRecentFileList(const std::string& path) override;
    std::string GetRecentFile(int commandId) override;
    void RemoveFromRecentFileList(const std::string& path) override;
    int GetClipboardType() const override { return m_clipboard.GetClipboardType(); }
    IFileDialogs* GetFileDialogs() override { return m_fileDialogs.get(); }
    std::unique_ptr<IMmcExportDialog> CreateMmcExportDialog() override;
    void OnDocumentDestroyed(CDocBase* document) override;

    CClipboard& GetClipboard() { return m_clipboard; }
    CClipboard* GetEditorClipboard() override { return &m_clipboard; }
    CDragDropData& GetDragDropData() { return m_dragDropData; }
    CDragDropData* GetTransferObject() override { return &m_dragDropData; }
    CRegistry& GetRegistry() { return m_registry; }
    const std::filesystem::path& GetApplicationPath() const { return m_applicationPath; }
    void SetKeepRecovery(bool keep) { m_keepRecovery = keep; }
    CMainFrame* GetFrame() const { return m_frame; }

    // The start-up steps, each answering false when the start must end.
    bool CheckOtherInstance();
    bool InitRegistry();
    void InitLogFile();
    void InitFilters();
    bool InitializeApplicationPath();

    // The end: closes the IR code database and empties the working folders
    // (RECOVERY unless KeepsRecoveryAtExit). Nothing is emptied before the
    // application folder is known.
    void CleanUp();

    // The one document template ("Vevarud", *.viz) joining the configuration
    // window to the document.
    void LoadTemplates();
    // A new, empty document of the template named `typeName`, in its window;
    // null when there is no such template or the document cannot be made.
    wxDocument* OpenNewDocument(const std::string& typeName);
    wxFileHistory& GetFileHistory() { return *m_recent; }

    // Marks that this run offered the recovery file (the opening does).
    void SetRecoveryOffered() { m_recoveryOffered = true; }
    // Whether the end leaves RECOVERY as it is: when the user kept its file,
    // or when an earlier run's file was never offered (a start without the
    // welcome step). The copy of this run's own download goes.
    bool KeepsRecoveryAtExit() const {
        return m_keepRecovery || (m_recoveryLeftOver && !m_recoveryOffered);
    }

    // Empties `folder` (made writable first) and keeps it; a folder outside
    // the application folder is refused.
    static void CleanUpDir(const std::filesystem::path& folder);
    // Gives every file below `folder` the attribute byte (0: writable).
    static void SetFileAttributes(const std::filesystem::path& folder, unsigned attributes);
    // Offers the configuration an earlier run left in RECOVERY (found there
    // at this start; never the copy of a download of this run); true when it
    // was reopened (or accepted while there is no main window). What is not
    // reopened or let go stays for the next start.
    bool OpenRecoveryFile();

private:
    void InstallServices();
    void RemoveServices();
    void ShowStartupError(izav::StringId stringId);
    void ReportShownWindow();
    void LoadRecentFileList();
    // Opens `path` once no modal dialog runs (a later start's request, a
    // file of the command line).
    void QueueOpen(const std::string& path);
    void OnIdleOpen(wxIdleEvent& event);
    void SaveRecentFileList();

    // In the order the editor's parts rely on: what others refer to first.
    CClipboard m_clipboard;
    CDragDropData m_dragDropData;
    CRegistry m_registry;
    std::vector<std::string> m_commandLineFiles; // opened once the window is shown
    std::vector<std::string> m_pendingOpen;
    bool m_pendingBound = false;
    bool m_keepRecovery = false;
    bool m_newConfiguration = false; // the welcome dialog's Create, until the document takes it
    bool m_recoveryOffered = false;
    // A configuration an earlier run left in RECOVERY at this start: the
    // only one to offer (a download of this run writes its own copy there).
    bool m_recoveryLeftOver = false;
    // Set when the settings file could not take the installed defaults: the
    // run goes on with them, and the user is told once the window is up.
    std::string m_settingsFailure;
    CCeDatabase m_database; // the IR code database
    CCeDatabase m_databaseGallery;
    CCeDatabase m_databaseImport;
    std::filesystem::path m_applicationPath;
    std::string m_filter;
    std::string m_extension;

    std::unique_ptr<izav::CSingleInstance> m_instance;
    // F1 in a dialog or a page of the modeless windows: the help at its topic.
    std::unique_ptr<izav::CHelpKeyFilter> m_helpKeys;
    // The one selection, which the tree and the layout view fill; it outlives
    // the documents, which tell it when they go.
    CCeSelection m_selection;
    std::unique_ptr<wxDocManager> m_docManager;
    std::unique_ptr<wxFileHistory> m_recent; // "Recent File List", four entries
    CMainFrame* m_frame = nullptr;

    // The installed services, removed in reverse order.
    izav::CWxNotifier m_notifier;
    izav::CTrxTranslator m_translator;
    izav::CBitmapResources m_bitmapResources;
    std::unique_ptr<izav::CWxUiThread> m_uiThread;
    std::unique_ptr<izav::CScopedApp> m_appInstall;
    std::unique_ptr<izav::CScopedNotifier> m_notifierInstall;
    std::unique_ptr<CProgressDialogHost> m_progressHost;
    std::unique_ptr<izav::CWxFileDialogs> m_fileDialogs;
    std::unique_ptr<izav::CScopedTranslator> m_translatorInstall;
    std::unique_ptr<izav::CScopedDeviceLink> m_deviceLink;
    std::unique_ptr<CScopedBitmapResources> m_resourcesInstall;
    bool m_servicesInstalled = false;
    bool m_secondInstance = false; // this start only asked the first to come forward
    bool m_cleanedUp = false;
};
