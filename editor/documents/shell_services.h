// What the documents use of the application object and its main frame. The
// shell installs its application with izav::SetApp; until then (and in the
// layers' own tests unless a fake is installed) there is none, which the
// documents treat as "no main window": no selection, no database, no prompt
// beyond the notifier. The shell removes its application (SetApp(nullptr))
// only after the last document is gone, since a dying document clears the
// selection through it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/scoped_install.h"
#include "platform/ui_text.h"

class CDocBase;
class ICodeDatabase;
class IPropertiesSheet;
class ISelection;

// The open-file filter of the application and the configuration extension.
inline constexpr const char* kVizFileFilter = "Vevarud Configuration Files (*.viz)|*.viz|";
inline constexpr const char* kVizExtension = "VIZ";

// The main frame (CMainFrame).
class IMainFrame {
public:
    virtual ~IMainFrame() = default;

    // The number for the next "Untitled" name of a new document.
    virtual int GetUntitledCount() const = 0;
    virtual void IncrementUntitledCount() = 0;

    // The recent-file commands 57616 to 57631.
    virtual void OnRecentFileSelect(int commandId) = 0;

    // Opens or closes the Properties sheet; the sheet while it is open, else null.
    virtual void OnViewProperties() = 0;
    virtual IPropertiesSheet* GetPropertiesSheet() = 0;

    // Status bar pane 0 (window text).
    virtual void SetStatusText(const izav::UiText& text) = 0;

    // Set when the recovery file was opened at start-up.
    virtual bool IsRecoveryOpened() const = 0;
    virtual void ClearRecoveryOpened() = 0;

    // The upload's progress, polled by the progress dialog; the text is a copy
    // taken under the frame's lock.
    virtual int GetProgressValue() = 0;
    virtual izav::UiText GetProgressText() const = 0;
    virtual void SetProgressText(const izav::UiText& text) = 0;

    // The upload job's work, run on the job's worker thread; the job's result.
    virtual bool OnStartUpload() = 0;

    // The codes the modeless windows send to the main frame: 1 the window
    // closed; from the Properties pages 2 to 6 something of the selection
    // changed; from the grid-and-border dialog 2, 3 (grid) and 4 (border).
    // Carried out before the call returns; the answer is always 1.
    // Puts the buttons of toolbar resource 128 (no configuration window) or
    // 137 (a configuration window) into the main toolbar; false when the
    // resource cannot be loaded.
    virtual bool LoadToolbar(int toolbarId) = 0;
    // The object toolbox (341) and the layout toolbox (342): whether it is
    // shown, and showing or hiding it where it is docked.
    virtual bool IsToolboxShown(int toolboxId) const = 0;
    virtual void ShowToolbox(int toolboxId, bool show) = 0;
    // Shows and lays out the area that holds the configuration windows
    // before one is made in it: the window starts at the area's size, never
    // inside an area still hidden and a few pixels small.
    virtual void ShowConfigurationArea() {}

    virtual int OnModelessProperties(int code) { return 1; }
    virtual int OnModelessGallery(int code) { return 1; }
    virtual int OnModelessGridBorderSettings(int code) { return 1; }
};

// The file dialogs the documents show (Save As, the merge's Open). Each
// answers the chosen path, or nothing when the user cancelled. The title is
// window text; folders, names and the answer are file-system paths (UTF-8);
// `filter` is the application's filter text ("description|pattern|...",
// ASCII).
class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    virtual std::optional<std::string> AskSaveFileName(const izav::UiText& title,
                                                       const std::string& initialFolder,
                                                       const std::string& proposedName,
                                                       const std::string& filter) = 0;
    virtual std::optional<std::string> AskOpenFileName(const izav::UiText& title,
                                                       const std::string& initialFolder,
                                                       const std::string& filter) = 0;
};

// The memory-card export dialog (CDlgMmcExport).
class IMmcExportDialog {
public:
    virtual ~IMmcExportDialog() = default;
    virtual void SetFileName(const std::string& name) = 0; // presets the name
    virtual bool DoModal() = 0;                            // true for OK
    // The card's configuration folder followed by the chosen file name.
    virtual std::string GetTargetPath() const = 0;
};

// The application object (CConfigEditApp).
class CClipboard;
class CWidgetButton;
class CDragDropData;
class IApplication {
public:
    virtual ~IApplication() = default;

    // The main frame; null while there is no main window.
    virtual IMainFrame* GetMainFrame() = 0;
    // The application's one selection; null when the application keeps none.
    virtual ISelection* GetSelection() = 0;

    virtual std::string GetFilter() const { return kVizFileFilter; }
    virtual std::string GetExtension() const { return kVizExtension; }

    // The IR code database: OpenDatabase closes an open one first and answers
    // the open connection, or null (after its own message) when it cannot be
    // opened. The application owns the connection.
    virtual ICodeDatabase* OpenDatabase(const std::string& connectText) = 0;
    virtual ICodeDatabase* GetDatabase() = 0;
    virtual void CloseDatabase() = 0;
    // The same for the gallery and for the gallery import database (each an
    // open connection of the same kind, whatever its tables).
    virtual ICodeDatabase* GetDatabaseGallery() = 0;
    virtual ICodeDatabase* OpenDatabaseGallery(const std::string& connectText) = 0;
    virtual void CloseDatabaseGallery() = 0;
    virtual ICodeDatabase* GetDatabaseImport() = 0;
    virtual ICodeDatabase* OpenDatabaseImport(const std::string& connectText) = 0;
    virtual void CloseDatabaseImport() = 0;

    // The new-configuration flag of the welcome dialog.
    virtual bool IsNewConfiguration() const = 0;
    virtual void ClearNewConfiguration() = 0;
    virtual void SetNewConfiguration() {}

    // The class library's recent-file list.
    virtual void AddToRecentFileList(const std::string& path) = 0;
    // The path of recent-file command 57616 + i; empty when there is none.
    virtual std::string GetRecentFile(int commandId) { return {}; }
    virtual void RemoveFromRecentFileList(const std::string& path) {}

    // The content type of the editor clipboard (a ClipboardType code; -1 empty).
    virtual int GetClipboardType() const = 0;
    // The editor clipboard itself; null where the application keeps none.
    virtual CClipboard* GetEditorClipboard() { return nullptr; }
    // A new button made from the gallery's default button for the document,
    // owned by the caller; null when there is no gallery or no default button.
    virtual std::unique_ptr<CWidgetButton> GetDefaultButton(CDocBase* document);
    // The transfer object of layout and gallery drags; null where the
    // application keeps none.
    virtual CDragDropData* GetTransferObject() { return nullptr; }

    // The file dialogs; null when the application shows none.
    virtual IFileDialogs* GetFileDialogs() = 0;
    // A new memory-card export dialog; null when none can be shown.
    virtual std::unique_ptr<IMmcExportDialog> CreateMmcExportDialog() = 0;

    // A document is being destroyed (after the selection was cleared, before
    // its tree goes): whatever the application keeps that names it or its
    // objects (the clipboard's source, the drag object's page views) lets go.
    virtual void OnDocumentDestroyed(CDocBase* document) = 0;
};

namespace izav {

// The application in force, null when none is installed.
IApplication* App();
// Installs `app` (not owned; nullptr removes it) and returns the previous one.
IApplication* SetApp(IApplication* app);
// The application for a scope (the shell's lifetime, a test).
using CScopedApp = CScopedInstall<IApplication, &SetApp>;

// Shortcuts that answer null when there is no application.
IMainFrame* MainFrame();
ISelection* Selection();
IPropertiesSheet* PropertiesSheet();

} // namespace izav
