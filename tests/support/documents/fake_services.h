// Recording fakes of the services the documents use: the application with
// its main frame and selection, the Properties sheet, the layout view with
// its page views, the tree view and a document view. Each records what was
// asked as a line of text ("OpenPage Home Page show=1"), in order, in one
// shared log, so a test states the expected conversation as a list.
#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "editor/documents/code_database.h"
#include "editor/documents/property_services.h"
#include "editor/documents/shell_services.h"
#include "editor/documents/view_services.h"
#include "editor/model/folder.h"
#include "editor/model/widget_button.h"

namespace izav::test {

// Keeps the lines in the order they arrive. The fakes hold it by reference, so it must outlive
// each fake built on it.
struct CallLog {
    std::vector<std::string> calls;
    void Add(std::string line) { calls.push_back(std::move(line)); }
    // Matches a whole line, not a part of it: after "OpenPage TV show=1" was added, asking for
    // "OpenPage TV" gives false.
    bool Contains(const std::string& line) const {
        return std::find(calls.begin(), calls.end(), line) != calls.end();
    }
    // Counts whole equal lines, as Contains does; a line that differs in one argument is not
    // counted.
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), line));
    }
    // Lets a test drop the lines of its setup, so that the list it compares starts at the step
    // under test.
    void Clear() { calls.clear(); }
};

// Puts its name in front of each line, since the button page and the panel page share one log:
// mode 1 on the first gives "ButtonBitmap UpdateTransparency 1".
class FakeBitmapPage : public IBitmapPage {
public:
    FakeBitmapPage(CallLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void UpdateTransparency(int mode) override {
        m_log.Add(m_name + " UpdateTransparency " + std::to_string(mode));
    }

private:
    CallLog& m_log;
    std::string m_name;
};

// Each SetSelection overload first logs which kind of object it was given and then calls Seen, so
// the log line is already there when the hook in whileSetting runs.
class FakePropertiesSheet : public IPropertiesSheet {
public:
    explicit FakePropertiesSheet(CallLog& log)
        : m_log(log), m_button(log, "ButtonBitmap"), m_panel(log, "PanelBitmap") {}
    int GetSelection() const override { return m_set; }
    void SetSet(int set) { m_set = set; }
    // Logs " none" when the button or the page is null, so a button without a page also gives
    // "Sheet Button none"; lastObject still receives the button pointer.
    void SetSelection(CWidgetButton* button, CFolderPage* page, CDocBase* document) override {
        m_log.Add(std::string("Sheet Button") + (button && page ? "" : " none"));
        Seen(button, document);
    }
    void SetSelection(CWidgetPanel* panel, CFolderPage* page, CDocBase* document) override {
        m_log.Add(std::string("Sheet Panel") + (panel && page ? "" : " none"));
        Seen(panel, document);
    }
    void SetSelection(CFolderPage* page, CDocBase* document) override {
        m_log.Add(std::string("Sheet Page") + (page ? "" : " none"));
        Seen(page, document);
    }
    void SetSelection(CFolderDevice* device, CDocBase* document) override {
        m_log.Add(std::string("Sheet Device") + (device ? "" : " none"));
        Seen(device, document);
    }
    // The overloads differ by static type alone: a page passed through a plain CFolder pointer
    // lands here and is logged as "Sheet Home", not "Sheet Page".
    void SetSelection(CFolder* root, CDocBase* document) override {
        m_log.Add(std::string("Sheet Home") + (root ? "" : " none"));
        Seen(root, document);
    }
    // Writes the flag as 0 or 1 and leaves lastObject and lastDocument alone, so these still name
    // the object of the last SetSelection.
    void ClearSelection(bool leaveEmpty) override {
        m_log.Add("ClearSelection " + std::to_string(leaveEmpty));
    }
    // Stores the code as well as logging it, so that GetActiveTab answers with it; before the
    // first call that answer is -1.
    void SetActiveTab(int code) override {
        m_log.Add("SetActiveTab " + std::to_string(code));
        activeTab = code;
    }
    int GetActiveTab() const override { return activeTab; }
    void FocusActivePage() override { m_log.Add("FocusActivePage"); }
    int activeTab = -1;
    void Refresh(int code) override { m_log.Add("Refresh " + std::to_string(code)); }
    // Hands out a member of the sheet. The caller must not delete it or keep it longer than the
    // sheet.
    IBitmapPage* GetPageButtonBitmap() override { return &m_button; }
    IBitmapPage* GetPagePanelBitmap() override { return &m_panel; }

    // What the last SetSelection named; `whileSetting` runs inside each call.
    const void* lastObject = nullptr;
    CDocBase* lastDocument = nullptr;
    std::function<void(CDocBase*)> whileSetting;

private:
    // Fills both fields before it runs the hook, so the hook can read them. A hook that calls
    // SetSelection itself comes back here and needs its own stop, or the calls recurse without
    // end. An empty hook is skipped, because calling an empty std::function throws.
    void Seen(const void* object, CDocBase* document) {
        lastObject = object;
        lastDocument = document;
        if (whileSetting)
            whileSetting(document);
    }
    CallLog& m_log;
    FakeBitmapPage m_button, m_panel;
    int m_set = 0; // a recorder: the set stays as a test sets it
};

// The sheet lives as long as the frame does; opening and closing changes just the flag that
// decides whether GetPropertiesSheet gives it out.
class FakeMainFrame : public IMainFrame {
public:
    explicit FakeMainFrame(CallLog& log) : m_log(log), m_sheet(log) {}

    int GetUntitledCount() const override { return m_untitled; }
    void IncrementUntitledCount() override { ++m_untitled; }
    void OnRecentFileSelect(int id) override {
        m_log.Add("OnRecentFileSelect " + std::to_string(id));
    }
    // Works as a toggle: from the closed start, one call makes GetPropertiesSheet return the sheet
    // and a second call makes it return null again.
    void OnViewProperties() override {
        m_log.Add("OnViewProperties");
        m_sheetOpen = !m_sheetOpen;
    }
    // Callers get null while the sheet is closed. A test that must look at the sheet in either
    // state uses Sheet() instead.
    IPropertiesSheet* GetPropertiesSheet() override { return m_sheetOpen ? &m_sheet : nullptr; }
    void SetStatusText(const izav::UiText& text) override { m_log.Add("Status " + text.Utf8()); }
    bool IsRecoveryOpened() const override { return m_recovery; }
    void ClearRecoveryOpened() override { m_recovery = false; }
    // Fixed at 0 and not tied to FakeTreeView, which keeps a progress counter of its own.
    int GetProgressValue() override { return 0; }
    izav::UiText GetProgressText() const override { return m_progress; }
    // Keeps the text for GetProgressText without a log line, so progress messages do not show up
    // in an expected conversation.
    void SetProgressText(const izav::UiText& text) override { m_progress = text; }
    bool OnStartUpload() override {
        m_log.Add("OnStartUpload");
        return uploadResult;
    }
    // Logs before it decides, so a refused load appears in the log too. On refusal toolbar keeps
    // the id of the last load that succeeded.
    bool LoadToolbar(int toolbarId) override {
        m_log.Add("LoadToolbar " + std::to_string(toolbarId));
        if (!toolbarLoads)
            return false;
        toolbar = toolbarId;
        return true;
    }
    // Knows the ids 341 and 342, each with its own flag, and answers false for other ids.
    bool IsToolboxShown(int toolboxId) const override {
        return toolboxId == 341 ? objectToolbox : toolboxId == 342 ? layoutToolbox : false;
    }
    // Logs the id and then 0 or 1, so hiding 341 gives "ShowToolbox 341 0"; IsToolboxShown(341) is
    // false from then on.
    void ShowToolbox(int toolboxId, bool show) override {
        m_log.Add("ShowToolbox " + std::to_string(toolboxId) + " " + std::to_string(show));
        (toolboxId == 341 ? objectToolbox : layoutToolbox) = show;
    }
    bool uploadResult = true;
    bool toolbarLoads = true;
    int toolbar = 128;
    bool objectToolbox = true;
    bool layoutToolbox = true;

    // Sets the state directly and without a log line, for a test's setup; OnViewProperties toggles
    // and logs.
    void OpenSheet(bool open) { m_sheetOpen = open; }
    FakePropertiesSheet& Sheet() { return m_sheet; }
    void SetRecoveryOpened(bool set) { m_recovery = set; }

private:
    CallLog& m_log;
    FakePropertiesSheet m_sheet;
    // Counting starts at 1, so the first untitled document sees 1 before anything has been
    // incremented.
    int m_untitled = 1;
    bool m_sheetOpen = false;
    bool m_recovery = false;
    izav::UiText m_progress;
};

// The selection's kind, document and controllers are plain fields a test sets.
class FakeSelection : public ISelection {
public:
    explicit FakeSelection(CallLog& log) : m_log(log) {}

    int GetSelection() const override { return kind; }
    // Changes the kind and the document only. The button, panel, page and other object fields stay
    // as the test set them, and the log line does not show the document.
    void SetSelection(int k, CDocBase* doc) override {
        m_log.Add("SetSelection " + std::to_string(k));
        kind = k;
        document = doc;
    }
    CDocBase* GetDocument() const override { return document; }
    // Nulls the fields in place, so a caller that still needs the selected button, panel, frame,
    // page or device must fetch it before this call.
    void UnSelectAll() override {
        m_log.Add("UnSelectAll");
        kind = 0;
        document = nullptr;
        button = nullptr;
        panel = nullptr;
        frame = nullptr;
        page = nullptr;
        device = nullptr;
        viewPage = false;
    }
    CWidgetButton* GetWidgetButton() const override { return button; }
    CWidgetPanel* GetWidgetPanel() const override { return panel; }
    CWidgetStatusField* GetWidgetStatusField() const override { return statusField; }
    CWidgetFrame* GetWidgetFrame() const override { return frame; }
    CFolderPage* GetFolderPage() const override { return page; }
    CFolderDevice* GetFolderDevice() const override { return device; }
    CFolder* GetFolderHome() const override { return home; }
    bool HasViewPage() const override { return viewPage; }
    // Opens no editor: it reports success exactly when a button is set, so a test picks the
    // outcome through the button field.
    bool LabelButton() override {
        m_log.Add("LabelButton");
        return button != nullptr;
    }
    bool LabelPanel() override {
        m_log.Add("LabelPanel");
        return panel != nullptr;
    }
    // Drops the frame pointer alone and logs nothing; the kind and the document still describe the
    // selection as before.
    void ForgetFrame() override { frame = nullptr; }

    int kind = 0;
    // This and the object pointers below are not owned. The test keeps the objects alive for as
    // long as code may read the selection.
    CDocBase* document = nullptr;
    CWidgetButton* button = nullptr;
    CWidgetPanel* panel = nullptr;
    CWidgetStatusField* statusField = nullptr;
    CWidgetFrame* frame = nullptr;
    CFolderPage* page = nullptr;
    CFolderDevice* device = nullptr;
    CFolderHome* home = nullptr;
    bool viewPage = false;

private:
    CallLog& m_log;
};

// File dialogs that answer from a script: each call takes the next answer
// (nothing = cancelled) and records what it was asked.
class FakeFileDialogs : public IFileDialogs {
public:
    explicit FakeFileDialogs(CallLog& log) : m_log(log) {}
    // Logs the title, the folder and the proposed name, separated by " | "; the last argument is
    // left out of the line.
    std::optional<std::string> AskSaveFileName(const izav::UiText& title, const std::string& folder,
                                               const std::string& proposed,
                                               const std::string&) override {
        m_log.Add("AskSave " + title.Utf8() + " | " + folder + " | " + proposed);
        return Next();
    }
    std::optional<std::string> AskOpenFileName(const izav::UiText& title, const std::string& folder,
                                               const std::string&) override {
        m_log.Add("AskOpen " + title.Utf8() + " | " + folder);
        return Next();
    }
    // One queue for both dialogs, used up from the front, so the answers must stand in the order
    // in which the dialogs will be asked.
    std::vector<std::optional<std::string>> answers;

private:
    // Copies the front answer before erasing it, since erase would leave a reference dangling.
    // With answers {"a", nullopt} the first call gives "a", the second takes the scripted cancel,
    // and a third gives nullopt because the list is empty.
    std::optional<std::string> Next() {
        if (answers.empty())
            return std::nullopt;
        std::optional<std::string> a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    CallLog& m_log;
};

// The target path and the answer are fixed at construction. SetFileName is only logged and does
// not change what GetTargetPath returns, and DoModal leaves no line.
class FakeMmcExportDialog : public IMmcExportDialog {
public:
    FakeMmcExportDialog(CallLog& log, std::string target, bool answer)
        : m_log(log), m_target(std::move(target)), m_answer(answer) {}
    void SetFileName(const std::string& name) override { m_log.Add("MmcSetFileName " + name); }
    bool DoModal() override { return m_answer; }
    std::string GetTargetPath() const override { return m_target; }

private:
    CallLog& m_log;
    std::string m_target;
    bool m_answer;
};

// The application; installs itself while it lives.
class FakeApplication : public IApplication {
public:
    FakeApplication() : frame(log), selection(log) {}
    // A copy's frame, selection and dialogs would still write to the first object's log, and its
    // m_install would hold a pointer to the first object, so copying is ruled out.
    FakeApplication(const FakeApplication&) = delete;
    FakeApplication& operator=(const FakeApplication&) = delete;

    // With hasMainFrame false, code under test runs as if there were no main window, while the
    // test can still reach frame directly.
    IMainFrame* GetMainFrame() override { return hasMainFrame ? &frame : nullptr; }
    ISelection* GetSelection() override { return &selection; }
    // The connect text goes to lastConnectText and not into the log line. The result is stored
    // even when it is null, so after a failed open GetDatabase gives null too, whatever was open
    // before.
    ICodeDatabase* OpenDatabase(const std::string& connectText) override {
        log.Add("OpenDatabase");
        lastConnectText = connectText;
        database = openDatabase ? openDatabase(connectText) : nullptr;
        return database;
    }
    ICodeDatabase* GetDatabase() override { return database; }
    // The hook runs before the pointer is cleared, so it can still look at database. The line is
    // logged even when nothing was open.
    void CloseDatabase() override {
        log.Add("CloseDatabase");
        if (closeDatabase)
            closeDatabase();
        database = nullptr;
    }
    ICodeDatabase* GetDatabaseGallery() override { return galleryDatabase; }
    // Same steps as OpenDatabase but on fields of its own, so opening the gallery leaves database
    // untouched and both can be open at once.
    ICodeDatabase* OpenDatabaseGallery(const std::string& connectText) override {
        log.Add("OpenDatabaseGallery");
        lastGalleryConnectText = connectText;
        galleryDatabase = openDatabaseGallery ? openDatabaseGallery(connectText) : nullptr;
        return galleryDatabase;
    }
    void CloseDatabaseGallery() override {
        log.Add("CloseDatabaseGallery");
        if (closeDatabaseGallery)
            closeDatabaseGallery();
        galleryDatabase = nullptr;
    }
    ICodeDatabase* GetDatabaseImport() override { return importDatabase; }
    // The third connection, again with its own pointer, text and hooks; its distinct log line
    // tells a test which of the three was opened.
    ICodeDatabase* OpenDatabaseImport(const std::string& connectText) override {
        log.Add("OpenDatabaseImport");
        lastImportConnectText = connectText;
        importDatabase = openDatabaseImport ? openDatabaseImport(connectText) : nullptr;
        return importDatabase;
    }
    void CloseDatabaseImport() override {
        log.Add("CloseDatabaseImport");
        if (closeDatabaseImport)
            closeDatabaseImport();
        importDatabase = nullptr;
    }
    bool IsNewConfiguration() const override { return newConfiguration; }
    void ClearNewConfiguration() override { newConfiguration = false; }
    void SetNewConfiguration() override { newConfiguration = true; }
    void AddToRecentFileList(const std::string& path) override { log.Add("AddToRecent " + path); }
    int GetClipboardType() const override { return clipboardType; }
    // Each call asks the factory again and passes ownership of the result to the caller; the
    // application keeps no button.
    std::unique_ptr<CWidgetButton> GetDefaultButton(CDocBase* document) override {
        return defaultButton ? defaultButton(document) : nullptr;
    }
    // What GetDefaultButton hands out; none when unset.
    std::function<std::unique_ptr<CWidgetButton>(CDocBase*)> defaultButton;
    CClipboard* GetEditorClipboard() override { return editorClipboard; }
    CDragDropData* GetTransferObject() override { return transfer; }
    IFileDialogs* GetFileDialogs() override { return &fileDialogs; }
    // Stores the bare address, which does not keep the document alive. Compare the entries with
    // known pointers and do not read through them.
    void OnDocumentDestroyed(CDocBase* document) override {
        log.Add("OnDocumentDestroyed");
        destroyed.push_back(document);
    }
    std::vector<CDocBase*> destroyed;
    // Logs the request even when it returns null. The dialog copies mmcTarget and mmcAnswer, so
    // changing them later has no effect on a dialog already made, and it refers to this log, so it
    // must not outlive the application.
    std::unique_ptr<IMmcExportDialog> CreateMmcExportDialog() override {
        log.Add("CreateMmcExportDialog");
        if (!mmcTarget)
            return nullptr;
        return std::make_unique<FakeMmcExportDialog>(log, *mmcTarget, mmcAnswer);
    }

    // Must stay declared ahead of frame, selection and fileDialogs: members are built in
    // declaration order, and those three take a reference to it.
    CallLog log;
    FakeMainFrame frame;
    FakeSelection selection;
    FakeFileDialogs fileDialogs{log};
    std::optional<std::string> mmcTarget; // no dialog when unset
    bool mmcAnswer = true;
    bool hasMainFrame = true;
    bool newConfiguration = false;
    int clipboardType = -1;
    // What the test lends the application (not owned); null by default.
    CClipboard* editorClipboard = nullptr;
    CDragDropData* transfer = nullptr;
    std::string lastConnectText;
    // Stands in for the application's database wrapper.
    std::function<ICodeDatabase*(const std::string&)> openDatabase;
    std::function<void()> closeDatabase;
    // Not owned: whatever openDatabase returned must live until the test or closeDatabase disposes
    // of it.
    ICodeDatabase* database = nullptr;
    // The gallery and gallery import connections, the same way.
    std::string lastGalleryConnectText, lastImportConnectText;
    std::function<ICodeDatabase*(const std::string&)> openDatabaseGallery, openDatabaseImport;
    std::function<void()> closeDatabaseGallery, closeDatabaseImport;
    ICodeDatabase* galleryDatabase = nullptr;
    ICodeDatabase* importDatabase = nullptr;

private:
    // Members are destroyed in reverse order, so this one goes first, while log, frame and
    // selection still exist.
    izav::CScopedApp m_install{this}; // last: installed once whole
};

// The page is not owned and is used for its address. The name is copied at construction, so
// renaming the page later does not change the lines of a view that is already open.
class FakePageView : public IPageView {
public:
    FakePageView(CallLog& log, CFolderPage* page, std::string name)
        : m_log(log), m_page(page), m_name(std::move(name)) {}
    CFolderPage* GetFolderPage() const override { return m_page; }
    void AddAllWidgets() override { m_log.Add("AddAllWidgets " + m_name); }
    void RepositionWidgets() override { m_log.Add("RepositionWidgets " + m_name); }
    CRect GetScrnCoordinates() const override { return rect; }
    void Invalidate() override { m_log.Add("Invalidate " + m_name); }
    void InvalidateTitle() override { m_log.Add("InvalidateTitle " + m_name); }
    CRect rect{0, 0, 582, 468};

private:
    CallLog& m_log;
    CFolderPage* m_page;
    std::string m_name;
};

// A layout view that keeps a list of open pages; page views are named by
// the page's name as `nameOf` gives it (the fake cannot see model classes).
class FakeLayoutView : public ILayoutView, public IDocView {
public:
    using NameOf = std::function<std::string(const CFolderPage*)>;
    // OpenPage and ClosePage call nameOf without testing it, so it must not be empty and must cope
    // with each page pointer the test lets through.
    FakeLayoutView(CallLog& log, NameOf nameOf) : m_log(log), m_nameOf(std::move(nameOf)) {}

    ILayoutView* AsLayoutView() override { return this; }
    // Logs the hint's code alone; the sender and the rest of the hint do not show in the line.
    void OnUpdate(IDocView*, const CUpdateHint& hint) override {
        m_log.Add("Layout OnUpdate " + std::to_string(hint.code));
    }
    // The layout, tree and plain views write the same text here, so a Count of "PostCloseFrame"
    // covers all views that share the log. A test sets hasFrame for the outcome it needs.
    bool PostCloseFrame() override {
        m_log.Add("PostCloseFrame");
        return hasFrame;
    }

    // std::to_string writes six decimals, so a factor of 1.5 is logged as "ZoomPage 1.500000"; the
    // page is not part of the line.
    void ZoomPage(float factor, CFolderPage* page) override {
        m_log.Add("ZoomPage " + std::to_string(factor));
    }
    int GetNrOfFolders() const override { return static_cast<int>(m_open.size()); }
    // The test for a negative index comes before the cast to size_t, which would turn -1 into a
    // huge index. With two open pages, 0 and 1 give a view, and -1 or 2 give null.
    IPageView* GetFolder(int index) const override {
        return index >= 0 && index < GetNrOfFolders() ? m_open[static_cast<size_t>(index)].get()
                                                      : nullptr;
    }
    IPageView* FindViewPage(const CFolderPage* page) const override { return IsPageOpen(page); }
    // Applies no zoom: the rectangle comes back as it went in, so tests see unscaled coordinates.
    CRect RecalculateRect(const CRect& r) const override { return r; }
    void RefreshLayout() override { m_log.Add("RefreshLayout"); }
    void InsertWidgetFromTree(int kind) override {
        m_log.Add("InsertWidgetFromTree " + std::to_string(kind));
    }
    // Logs each request but adds a view only for a page that has none, so a page stays in the list
    // once. Opening the same page twice gives two log lines and GetNrOfFolders() of 1.
    void OpenPage(CFolderPage* page, bool show) override {
        m_log.Add("OpenPage " + m_nameOf(page) + " show=" + std::to_string(show));
        if (!IsPageOpen(page))
            m_open.push_back(std::make_unique<FakePageView>(m_log, page, m_nameOf(page)));
    }
    // Finds the page by address. The view returned belongs to this list and is gone after
    // ClosePage for that page or CloseAllPages.
    IPageView* IsPageOpen(const CFolderPage* page) const override {
        for (const auto& v : m_open)
            if (v->GetFolderPage() == page)
                return v.get();
        return nullptr;
    }
    // Logs before it removes; for a page that is not open the line appears and the list stays as
    // it is.
    void ClosePage(CFolderPage* page) override {
        m_log.Add("ClosePage " + m_nameOf(page));
        std::erase_if(m_open, [&](const auto& v) { return v->GetFolderPage() == page; });
    }
    // Leaves a single line, with no ClosePage line for the pages it drops.
    void CloseAllPages() override {
        m_log.Add("CloseAllPages");
        m_open.clear();
    }
    CPoint FindFreePlace(CFolderPage*, int, int) override { return freePlace; }

    bool hasFrame = true;
    CPoint freePlace{0, 0};

private:
    CallLog& m_log;
    NameOf m_nameOf;
    std::vector<std::unique_ptr<FakePageView>> m_open;
};

// Holds no items. Populating, moving and expanding leave a log line and nothing else, so a test
// checks the requests and not a resulting tree.
class FakeTreeView : public ITreeView, public IDocView {
public:
    explicit FakeTreeView(CallLog& log) : m_log(log) {}

    ITreeView* AsTreeView() override { return this; }
    void OnUpdate(IDocView*, const CUpdateHint& hint) override {
        m_log.Add("Tree OnUpdate " + std::to_string(hint.code));
    }
    bool PostCloseFrame() override {
        m_log.Add("PostCloseFrame");
        return true;
    }
    void ClearSelectedItem() override { m_log.Add("Tree ClearSelectedItem"); }

    void PopulateTree() override { m_log.Add("PopulateTree"); }
    void PopulateHome() override { m_log.Add("PopulateHome"); }
    void ResetData() override { m_log.Add("ResetData"); }
    // Writes no log line. The worker thread resets the counter, and the vector in CallLog has no
    // lock, so adding a line here could race with one from the window's thread.
    void ResetProgressValue() override { progress = 0; }
    int GetProgressValue() const override { return progress; }
    // Makes no page and returns null, so a caller under test takes its path for a page that was
    // not added.
    CFolderPage* AddNewPageAtEnd(CFolder*) override {
        m_log.Add("AddNewPageAtEnd");
        return nullptr;
    }
    void SwapWithPrevItem(int d, int p) override {
        m_log.Add("SwapWithPrevItem " + std::to_string(d) + " " + std::to_string(p));
    }
    void SwapWithNextItem(int d, int p) override {
        m_log.Add("SwapWithNextItem " + std::to_string(d) + " " + std::to_string(p));
    }
    // Logs the old and new numbers in argument order; the bool is left out, so a test cannot tell
    // its value from the log.
    void MoveDevice(int o, int n, bool r) override {
        m_log.Add("MoveDevice " + std::to_string(o) + " " + std::to_string(n));
    }
    void MovePage(int d, int o, int n, bool r) override {
        m_log.Add("MovePage " + std::to_string(d) + " " + std::to_string(o) + " " +
                  std::to_string(n));
    }
    void ExpandAll() override { m_log.Add("ExpandAll"); }
    void CollapseAll() override { m_log.Add("CollapseAll"); }
    // Succeeds for each handle except kNoTreeItem, without checking that such an item was ever
    // added.
    bool SelectItem(TreeItemHandle item) override {
        m_log.Add("SelectItem " + std::to_string(item));
        return item != kNoTreeItem;
    }
    std::atomic<int> progress{0}; // the worker resets it, the window reads it

private:
    CallLog& m_log;
};

// A plain document view (neither layout nor tree), e.g. the frame's first view.
class FakeDocView : public IDocView {
public:
    explicit FakeDocView(CallLog& log) : m_log(log) {}
    void OnUpdate(IDocView*, const CUpdateHint& hint) override {
        m_log.Add("View OnUpdate " + std::to_string(hint.code));
    }
    // Keeps just the latest title and logs nothing, so tests compare the title field.
    void OnTitleChanged(const izav::UiText& t) override { title = t.Utf8(); }
    bool PostCloseFrame() override {
        m_log.Add("PostCloseFrame");
        return hasFrame;
    }
    bool hasFrame = true;
    std::string title;

private:
    CallLog& m_log;
};

// An IR code database with a fixed table of (device, brand, code set,
// function) -> name rows.
class FakeCodeDatabase : public ICodeDatabase {
public:
    struct Key {
        int device, brand, codeSet, function;
        // std::map finds rows through this ordering. Fields count from left to right, so {1,2,3,4}
        // comes before {1,2,3,5}. A field added to Key must join both ties, or rows that differ
        // only in it would count as one.
        bool operator<(const Key& o) const {
            return std::tie(device, brand, codeSet, function) <
                   std::tie(o.device, o.brand, o.codeSet, o.function);
        }
    };
    // Use goes filter, Open, then IsEOF and GetFunName: the lookup happens in Open, so a new
    // filter shows no effect until the next Open. The database is held by reference and must
    // outlive the record set.
    class RecordSet : public ICodeSetRecordSet {
    public:
        RecordSet(FakeCodeDatabase& db) : m_db(db) {}
        void SetStoredFunctionFilter(int d, int b, int c, int f) override { m_key = {d, b, c, f}; }
        // Returns true even when no row matches; the miss shows in IsEOF. With one row {1,2,3,4}
        // -> "Power", that filter gives IsEOF false and the name "Power", while {1,2,3,5} gives
        // IsEOF true and an empty name.
        bool Open() override {
            ++m_db.opened;
            const auto it = m_db.rows.find(m_key);
            m_eof = it == m_db.rows.end();
            m_name = m_eof ? std::string() : it->second;
            return true;
        }
        bool IsEOF() const override { return m_eof; }
        std::string GetFunName() const override { return m_name; }
        // Counts the call and leaves the result in place, so IsEOF and GetFunName still answer
        // from the last Open.
        void Close() override { ++m_db.closed; }

    private:
        FakeCodeDatabase& m_db;
        Key m_key{};
        bool m_eof = true;
        std::string m_name;
    };
    std::unique_ptr<ICodeSetRecordSet> CreateCodeSetRecordSet() override {
        return std::make_unique<RecordSet>(*this);
    }
    std::map<Key, std::string> rows;
    // Totals over all record sets of this database; a test can compare it with closed to see that
    // opens and closes pair up.
    int opened = 0;
    int closed = 0;
};

} // namespace izav::test
