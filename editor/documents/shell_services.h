// What the documents use of the application object and its main frame. The
// shell installs its application with izav::SetApp; until then (and in the
// layers' own tests unless a fake is installed) there is none, which the
// documents treat as "no main window": no selection, no database, no prompt
// beyond the notifier.
#pragma once

#include <string>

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

    // Status bar pane 0.
    virtual void SetStatusText(const std::string& text) = 0;

    // Set when the recovery file was opened at start-up.
    virtual bool IsRecoveryOpened() const = 0;
    virtual void ClearRecoveryOpened() = 0;

    // The upload's progress, polled by the progress dialog; the text is a copy
    // taken under the frame's lock.
    virtual int GetProgressValue() = 0;
    virtual std::string GetProgressText() const = 0;
    virtual void SetProgressText(const std::string& text) = 0;
};

// The application object (CConfigEditApp).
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

    // The new-configuration flag of the welcome dialog.
    virtual bool IsNewConfiguration() const = 0;
    virtual void ClearNewConfiguration() = 0;

    // The class library's recent-file list.
    virtual void AddToRecentFileList(const std::string& path) = 0;

    // The content type of the editor clipboard (a ClipboardType code; -1 empty).
    virtual int GetClipboardType() const = 0;
};

namespace izav {

// The application in force, null when none is installed.
IApplication* App();
// Installs `app` (not owned; nullptr removes it) and returns the previous one.
IApplication* SetApp(IApplication* app);

// Shortcuts that answer null when there is no application.
IMainFrame* MainFrame();
ISelection* Selection();
IPropertiesSheet* PropertiesSheet();

} // namespace izav
