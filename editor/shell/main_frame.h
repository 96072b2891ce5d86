// The editor's main window: menu bar, main toolbar, the two dockable
// toolboxes, the status bar and the area of the configuration windows. It
// toggles the three modeless windows (Properties, Gallery, grid and border)
// and hears back from them through their codes, turns the grid, border and
// snap settings on and off, opens the help, keeps the texts the upload job
// shares with the progress window, and closes the program in order.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/aui/aui.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>

#include "editor/documents/shell_services.h"
#include "editor/shell/frame_bases.h"
#include "editor/shell/frame_rules.h"

class CDocBase;
class CRegistry;
class CStatusBarPosition;
class wxConfigBase;
class wxHtmlHelpController;

// The event that carries a code between the main window and a modeless
// window, in GetInt(); sent with ProcessWindowEvent, so it is handled before
// the sender goes on. Towards a modeless window, code 1 asks it to close; a
// window that does not handle the event is destroyed instead.
wxDECLARE_EVENT(EVT_TRX_MODELESS_CODE, wxCommandEvent);

namespace izav {
// Puts the shell's dialogs behind the views' label seam and the grid and
// border toggle.
void InstallShellDialogs();
} // namespace izav

class CMainFrame : public CMainFrameBase, public IMainFrame {
public:
    enum class Modeless { Properties, Gallery, GridBorder };
    // Makes a modeless window owned by the main window; null when it cannot be made.
    using ModelessFactory = std::function<wxWindow*(CMainFrame& owner)>;
    // The toolkit documents as the editor's documents; null for one that is
    // not. The configuration documents unless another is set (null puts
    // that back).
    using DocumentResolver = std::function<CDocBase*(wxDocument*)>;

    CMainFrame(wxDocManager* manager, CRegistry& registry);
    ~CMainFrame() override;

    // Creates the window with its bars; false when a part cannot be made.
    bool Create();

    // The windows behind the three toggles come with their own parts of the
    // program; until one is set its command stays disabled.
    static void SetModelessFactory(Modeless which, ModelessFactory factory);
    static void SetDocumentResolver(DocumentResolver resolver);

    // --- IMainFrame ---
    int GetUntitledCount() const override { return m_untitledCount; }
    void IncrementUntitledCount() override { ++m_untitledCount; }
    void OnRecentFileSelect(int commandId) override;
    void OnViewProperties() override;
    IPropertiesSheet* GetPropertiesSheet() override;
    void SetStatusText(const izav::UiText& text) override;
    bool IsRecoveryOpened() const override { return m_saveAsMark; }
    void ClearRecoveryOpened() override { m_saveAsMark = false; }
    int GetProgressValue() override;
    izav::UiText GetProgressText() const override;
    void SetProgressText(const izav::UiText& text) override;
    bool OnStartUpload() override;
    int OnModelessProperties(int code) override;
    int OnModelessGallery(int code) override;
    int OnModelessGridBorderSettings(int code) override;

    std::string GetConnectedOEM() const;
    void SetConnectedOEM(const std::string& text);
    std::string GetConnectedPID() const;
    void SetConnectedPID(const std::string& text);

    // --- Opening, creating and closing configurations ---
    void OnFileNew();
    void OnFileOpen();
    void OnDropFiles(const std::vector<std::string>& files);
    // A new, empty document of the template named `typeName` in its window.
    wxDocument* OpenNewDocument(const std::string& typeName);
    // Opens `path`, or activates or reverts it when it is open already. A
    // failed open takes the path off the recent-file list.
    void OpenFileByPath(const std::string& path);
    // Opens one configuration file through the gate on its type and format;
    // true when a document was made and loaded.
    bool OpenFile(const std::string& path, bool asUntitled, bool saveAsRequired, bool useGivenName,
                  const std::string& givenName);
    // Brings `configuration`'s window to the front with the keyboard in it
    // (in its tree), away from whatever window the manager gave it to.
    void FocusConfiguration(const CDocBase& configuration);
    // Opens the recovery file as an untitled configuration that must be
    // saved under a new name; no welcome dialog after it.
    bool OpenRecoveredFile(const std::string& path);
    bool IsWelcomeAllowed() const { return m_welcomeAllowed; }
    void SetRecentFileMark(bool mark) { m_recentFileMark = mark; }

    // --- Welcome, upload and imports (main_frame_welcome.cpp) ---
    // Runs the welcome step once, after the events that are waiting; later
    // calls do nothing.
    void PostWelcomeStep();
    bool IsWelcomeStepDone() const { return m_welcomeDone; }
    // The recovery offer, the welcome dialog when the start asks for it, the
    // modeless windows of the last run and the layout toolbox.
    void OnShowWelcome();
    // A start with files to open shows no welcome dialog.
    void SetCommandLineFiles(bool given) { m_commandLineFiles = given; }
    // Whether the welcome step may show its dialog (not in a run that no
    // one answers).
    void SetWelcomeDialogEnabled(bool enabled) { m_welcomeDialogEnabled = enabled; }
    // The recovery offer the welcome step makes first; true when a file was
    // reopened.
    void SetRecoveryOffer(std::function<bool()> offer);
    // The welcome dialog and what its choice asks for.
    void SelectNewFile();
    void OnFileImportZEV();
    // Translates the older binary `source` and packs it into `target`; no
    // target is left when the translation fails or is cancelled.
    void ConvertZEVToVIZ(const std::string& target, const std::string& source);
    void SetImportKind(int kind) { m_importKind = kind; }
    int GetImportKind() const { return m_importKind; }
    void OnFileUpload();
    void OnImportMmc();
    // Opens a converted import under its file name alone, modified and
    // untitled, kept out of the recent list, then deletes it.
    void OpenImportedFile(const std::string& target);

    // --- Commands ---
    void OnToolsGallery();
    void OnFileGalleryExport();
    void OnFileGalleryImport();
    void OnOptionsGridBorder();
    void OnToolsGrid();
    void OnToolsBorder();
    void OnLayoutSnapGrid();
    // Switches the advanced mode; the tree, the layout and the Properties
    // window of every configuration follow at once.
    void ChangeAdvancedMode();
    void OnHelpContents();
    // The help book at topic `id` (help_topics.h), for F1 pressed in `from`:
    // above a modal dialog as a modal window of its own, else in the book's
    // usual window.
    void ShowHelpTopic(int id, wxWindow* from);
    void OnAppAbout();
    void OnFileExit();
    // The close request: asks every document, records the modeless windows
    // and the bar layout, then closes; false when a document said Cancel.
    bool CloseMainFrame();

    // The state of one of the main window's commands now.
    std::optional<CCommandState> GetCommandState(int id) const;
    CFrameUiState GetUiState() const;

    // Puts the buttons of toolbar resource 128 or 137 into the main toolbar.
    bool LoadToolbar(int toolbarId) override;
    wxToolBar* GetMainToolbar() const { return m_toolbar; }
    wxAuiToolBar* GetObjectToolbox() const { return m_objectToolbox; }
    wxAuiToolBar* GetLayoutToolbox() const { return m_layoutToolbox; }
    // Shows or hides a toolbox (341 or 342) where it is docked.
    void ShowToolbox(int toolboxId, bool show) override;
    void ShowConfigurationArea() override;
    bool IsToolboxShown(int toolboxId) const override;
    wxAuiManager& GetAuiManager() { return m_aui; }
    CStatusBarPosition* GetStatusBarPosition() const { return m_statusBar; }

    // The modeless windows while they are open, else null.
    wxWindow* GetModeless(Modeless which) const;

    // Every open document, in the document manager's order.
    std::vector<CDocBase*> GetOpenDocuments() const;
    // Sends `hint` to every view of every open document.
    void UpdateAllDocuments(int hint);

    // Puts the application's recent files into the File menus of this
    // window and of every configuration window.
    void RefreshRecentFileMenus();

    // Brings the next (or, with `forward` false, the previous) configuration
    // window to the front, round the order of the tabs, and gives the
    // keyboard back to the window of it that had it last. False, and nothing
    // changes, with fewer than two configuration windows.
    bool ActivateNextConfiguration(bool forward);

    // A second start of the program asked for this window: brings it, or the
    // dialog open in front of it, to the front.
    void BringToFront();

    // Marks of the opening and the upload (set by those commands).
    void SetLoading(bool loading) { m_loading = loading; }
    bool IsLoading() const { return m_loading; }
    void SetSaveAsMark(bool mark) { m_saveAsMark = mark; }

private:
    void BuildToolboxes();
    void FillToolbar(wxToolBarBase* bar, int toolbarId);
    void FillToolbar(wxAuiToolBar* bar, int toolbarId);
    void OnIdleBackground(wxIdleEvent& event);
    // The configuration windows' area in place of the background, or back.
    void ShowClientArea(bool show);
    void RestoreBarLayout();
    void SaveBarLayout();
    std::string BarStateKey() const;
    void ToggleModeless(Modeless which);
    int ForgetOnClose(Modeless which, int code);
    void CloseModeless(Modeless which);
    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnModelessCode(wxCommandEvent& event);
    // The keys that switch between the configuration windows.
    void OnCharHook(wxKeyEvent& event);
    void OnChildFocus(wxChildFocusEvent& event);
    void OnFrameCommand(int command);
    bool LoadIntoNewDocument(const std::string& path, bool imported, bool saveAsRequired,
                             CDocBase** loaded);

    CRegistry& m_registry;
    wxAuiManager m_aui;
    wxToolBar* m_toolbar = nullptr;
    int m_toolbarId = 0;
    wxAuiToolBar* m_objectToolbox = nullptr;
    wxAuiToolBar* m_layoutToolbox = nullptr;
    CStatusBarPosition* m_statusBar = nullptr;
    wxWindow* m_background = nullptr;
    wxWeakRef<wxWindow> m_properties, m_gallery, m_gridBorder;
    // The window of each configuration window that had the keyboard last.
    std::map<wxWindow*, wxWeakRef<wxWindow>> m_lastFocus;
    // Where the help window keeps its size, place and sash while the
    // program runs; declared before the controllers that write to it.
    std::unique_ptr<wxConfigBase> m_helpLayout;
    std::unique_ptr<wxHtmlHelpController> m_help;
    // The book read into `help`; false, with a message, when it cannot be.
    bool LoadHelpBook(wxHtmlHelpController& help);
    bool EnsureHelp();
    void KeepHelpEventsHome();
    // The help window's first size, place and contents pane, kept for `help`.
    void UseHelpLayout(wxHtmlHelpController& help);

    int m_untitledCount = 1;
    bool m_welcomeAllowed = true;
    bool m_loading = false;
    bool m_saveAsMark = false;
    bool m_recentFileMark = false;
    bool m_closing = false;
    bool m_welcomePosted = false, m_welcomeDone = false;
    bool m_commandLineFiles = false;
    bool m_welcomeDialogEnabled = true;
    std::function<bool()> m_recoveryOffer;
    bool m_importTempMark = false;
    int m_importKind = 0;
    std::string m_uploadTarget, m_uploadedName;
    std::filesystem::path m_uploadFolder, m_workFolder;

    mutable std::mutex m_textMutex; // the upload job writes these from its worker
    izav::UiText m_progressText;
    std::string m_connectedOEM, m_connectedPID;
};
