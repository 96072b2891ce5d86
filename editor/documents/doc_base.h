// The document of one open configuration: owner of the configuration's folder
// tree, its bitmap store, its edit history and the colour, font-size and GID
// tables offered to the editors; keeper of the file name and title, the
// modified, untitled, save-as-required and closing flags, the zoom factor,
// the IR code database's connect text and the progress text of a running job.
// It has no GUI: the views attach through IDocView and the shell through
// the services of shell_services.h; the GUI wraps it in its document class.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "editor/documents/undo_redo.h"
#include "editor/documents/view_services.h"
#include "editor/model/bitmap_set.h"
#include "editor/model/folder.h"
#include "editor/model/model_owner.h"
#include "editor/model/values.h"
#include "platform/ui_text.h"

class CDocBase;
class CWidget;

// A view's place in its document's view list for as long as the view keeps
// it: the view leaves the list when the registration goes, and a
// registration that outlives its document does nothing. Views register
// through this rather than AddView, so that the list never names a view
// that is gone.
class CViewRegistration {
public:
    CViewRegistration() = default;
    ~CViewRegistration() { Reset(); }
    CViewRegistration(CViewRegistration&& other) noexcept;
    CViewRegistration& operator=(CViewRegistration&& other) noexcept;
    CViewRegistration(const CViewRegistration&) = delete; // one removal per registration
    CViewRegistration& operator=(const CViewRegistration&) = delete;

    // Removes the view now (once).
    void Reset();
    // The document while it lives and the view is registered; else null.
    CDocBase* GetDocument() const;

private:
    friend class CDocBase;
    CViewRegistration(std::weak_ptr<CDocBase*> document, IDocView* view)
        : m_document(std::move(document)), m_view(view) {}
    std::weak_ptr<CDocBase*> m_document;
    IDocView* m_view = nullptr;
};

// The document's logical palette: one entry per colour of its colour table.
struct CDocPalette {
    int version = 0x300;
    struct Entry {
        std::uint8_t red = 0, green = 0, blue = 0, flags = 0;
    };
    std::vector<Entry> entries;
};

class CDocBase : public IModelOwner {
public:
    CDocBase();
    ~CDocBase() override;
    CDocBase(const CDocBase&) = delete; // owns the whole configuration
    CDocBase& operator=(const CDocBase&) = delete;

    // --- Operations of the jobs and editors (overridden by the family) ---
    virtual void StartDownload() {}
    virtual void StartLoad() {}
    virtual void StartSave() {}
    virtual void StartRevert() {}
    virtual void ChangeSystemPageIcon() {}
    virtual int GetProgressValue() { return 0; }
    // Writes the document (asking for a name first with `saveAs`). A
    // document that cannot be saved answers false, so that no close prompt
    // takes "Yes" for a save that never happened.
    virtual bool SaveFile(bool /*saveAs*/) { return false; }
    virtual int Reserved() { return 0; }
    virtual ILayoutView* GetLayoutView() const { return nullptr; }
    virtual void InitializePalette() {}
    virtual void InitializeColors() {}
    virtual void InitializeFonts() {}
    virtual void InitializeGIDs() {}

    // The class library's new-document step: names the document "Untitled<n>"
    // with the main frame's counter (when there is a main window).
    virtual bool OnNewDocument();
    // Never asks: the Close commands ask instead.
    virtual bool SaveModified() { return true; }

    // --- What the model asks of its document ---
    float GetZoomFactor() const override { return m_zoomFactor; }
    bool RemoveBitmap(int index) override;
    CFolderSet* GetTopFolders() override { return &m_folders; }
    bool IsNetworkFamily() const override { return false; }
    CBitmapSet* GetBitmapSet() override { return &m_bitmaps; }

    // --- Top folders: 0 the root, then the home device and the devices ---
    int GetNrOfFolders() const { return m_folders.GetNrOfFolders(); }
    CFolder* GetFolder(int index) const { return m_folders.GetFolder(index); } // null out of range
    void RemoveAllFolders() { m_folders.RemoveAllFolders(); }
    // Deletes the folder; false out of range.
    bool RemoveFolder(int index) { return m_folders.RemoveFolder(index); }
    // Takes the slot out (the gap closes) and hands the folder back; null out of
    // range.
    std::unique_ptr<CFolder> DetachFolder(int index) { return m_folders.DetachFolder(index); }
    // Empties the slot and hands the folder back; null out of range.
    std::unique_ptr<CFolder> SetFolderToNULL(int index) { return m_folders.SetFolderToNULL(index); }
    // Gives the folder this document, then appends it (a device of the
    // network family receives the default hard keys unless the flag is set);
    // the index, -1 for null.
    int AddFolder(std::unique_ptr<CFolder> folder, bool noDefaultHardkeys = false);
    bool InserFolderAt(int index, std::unique_ptr<CFolder> folder, bool noDefaultHardkeys = false);
    // The index of the top folder that is this folder; -1 when none or null.
    int FindSubFolder(const CFolder* folder) const;

    // --- Bitmaps (indexes into the document's store) ---
    CCeBitmap* GetBitmap(int index) const { return m_bitmaps.GetBitmap(index); }
    int SetBitmap(const std::filesystem::path& path) { return m_bitmaps.AddBitmap(path, false); }
    int SetBitmap(int resourceId) { return m_bitmaps.AddBitmap(resourceId); }
    int SetBitmap(const CCeBitmap* bitmap) { return m_bitmaps.AddBitmap(bitmap); }
    CDimension GetBitmapDimension(int index) const; // -1 by -1 for an empty slot
    int GetNrOfBitmaps() const { return m_bitmaps.GetNrOfBitmaps(); }
    // Empties the store and hands its bitmaps over.
    std::vector<std::unique_ptr<CCeBitmap>> SetBitmapsToNULL() {
        return m_bitmaps.SetBitmapsToNULL();
    }

    // --- File name and title ---
    std::string GetFileName() const { return m_fileName; }
    // Accepted for 1 to 260 characters; false (and nothing changed) otherwise.
    bool SetFileName(const std::string& name);
    void SetDocTitle();
    void SetDocTitleModified(bool modified);
    // Window text: the template's type name and the file's name (UTF-8).
    const izav::UiText& GetTitle() const { return m_title; }
    // The class library's title operation: stores it and tells the views.
    void SetTitle(const izav::UiText& title);
    // The type name of the document template ("Vevarud"); empty without one.
    void SetDocTemplateName(const std::string& typeName) { m_templateName = typeName; }
    const std::string& GetDocTemplateName() const { return m_templateName; }

    // Modified exactly when the configuration shown is not the one last saved
    // or opened: an edit and its undo leave the document unmodified again.
    bool GetModified() const { return m_modified; }
    // False: the configuration shown is the saved one (a save, an open, a
    // close). True: it differs from it in a way no history step leads back
    // from (an import, a merge, a change without a history entry).
    void SetModified(bool modified);

    // --- Where the configuration stands in its history ---
    // Every configuration the history passes through gets a number once; the
    // saved one is remembered by its number, so Undo and Redo find it again,
    // and one whose entries are gone (the redo history ended, the oldest
    // entries dropped) can never be reached again.
    std::uint64_t GetHistoryState() const { return m_historyState; }
    // A new edit is recorded: `entry` leads back to the present configuration,
    // the edited one gets a new number.
    void RecordEdit(CUndoRedoElement& entry);
    // Undo or Redo brought back the configuration numbered `state`.
    void ReachHistoryState(std::uint64_t state);
    // The configuration changed to one no entry leads to (a history step that
    // failed half-way or changed the model without recording its counter-entry).
    void LeaveHistoryState();
    bool IsUntitled() const { return m_untitled; }
    void SetUntitled(bool untitled) { m_untitled = untitled; }
    bool IsSaveAsRequired() const { return m_saveAsRequired; }
    void SetSaveAsRequired(bool required) { m_saveAsRequired = required; }
    bool IsClosing() const { return m_closing; }
    void SetClosing(bool closing) { m_closing = closing; }

    // A job's worker owns the model (the job runner marks it on the
    // user-interface thread before the worker starts and after it ended);
    // the views are told of each change.
    bool IsJobOwningModel() const { return m_jobOwnsModel; }
    void SetJobOwnsModel(bool owned);

    // Raised while Undo/Redo or the selection drive the Properties sheet
    // themselves; the bitmap pages' transparency handlers do nothing then.
    bool IsUndoInProgress() const { return m_undoInProgress; }
    void SetUndoInProgress(bool inProgress) { m_undoInProgress = inProgress; }

    // --- History ---
    CUndoRedo& GetUndoRedo() { return m_history; }
    const CUndoRedo& GetUndoRedo() const { return m_history; }

    // --- Tables ---
    const CDocPalette* GetPalette() const { return m_palette.get(); }
    int AddColor(std::uint32_t color);
    std::uint32_t GetColor(int index) const; // 0 out of range
    int GetNrOfColors() const { return static_cast<int>(m_colors.size()); }
    int GetNomColor(std::uint32_t color) const; // index of the first match, 0 when none
    void RemoveAllColors() { m_colors.clear(); }

    int AddFont(int size);
    int GetFontSize(int index) const; // 0 out of range
    int GetNrOfFonts() const { return static_cast<int>(m_fonts.size()); }
    void RemoveAllFonts() { m_fonts.clear(); }

    int AddGID(const CGID& gid);
    CGID GetGID(int index) const;             // number 0 and no name out of range
    std::string GetGIDName(int number) const; // the first entry's name, empty when none
    int GetNrOfGIDs() const { return static_cast<int>(m_gids.size()); }
    void RemoveAllGIDs() { m_gids.clear(); }

    // --- Other ---
    // The IR code database connect text (holds a password: never traced).
    const std::string& GetDSN() const { return m_dsn; }
    void SetDSN(const std::string& connectText) { m_dsn = connectText; }

    // A copy of the running job's text, taken under the document's lock.
    izav::UiText GetProgressText() const;
    void SetProgressText(const izav::UiText& text);

    // Kept only for 0.5 <= factor <= 4.0; neither marks modified nor sends a
    // hint.
    bool SetZoomFactor(float factor);

    // The button, panel or status field of the current selection (kinds 2, 3, 4).
    CWidget* GetSelectedWidget() const;

    // The name of an IR function in the IR code database, from the device,
    // brand and code-set numbers of `data` and the function number; empty when
    // the database cannot be opened or no row matches.
    std::string GetFunctionName(const CExtendedData& data, int functionNumber) const;

    // 4 when the n-th (from 1) description/pattern pair of the application's
    // open-file filter is the configuration filter, else -1.
    static int GetDocTypeFromFilter(int filterIndex);
    static int GetDocTypeFromFilter(const std::string& filter, int filterIndex);

    // --- Views ---
    // Adds the view (not owned) until the answer goes.
    [[nodiscard]] CViewRegistration RegisterView(IDocView* view);
    void AddView(IDocView* view); // not owned; RemoveView before the view goes
    void RemoveView(IDocView* view);
    const std::vector<IDocView*>& GetViews() const { return m_views; }
    void UpdateAllViews(IDocView* sender, const CUpdateHint& hint);

    // --- Commands ---
    // Carries out a command of the document; false when it is not one.
    virtual bool OnCommand(int commandId);
    // The enable state of a command; no value when the document leaves it alone.
    virtual std::optional<bool> OnUpdateCommand(int commandId) const;

    void OnFileClose();
    // The Undo (32781) and Redo (32782) commands: apply the top entry of the
    // undo or redo stack and push its counter-entry onto the other one.
    void OnEditUndo();
    void OnEditRedo();
    // Asked by the configuration window before it closes; false keeps it open.
    bool OnFileCloseFromFrame();
    void OnRecentFileSelect(int commandId);

protected:
    // Frees the history, then the tree, then the bitmaps and the tables, in
    // that order, so that nothing a history entry or an item refers to is
    // gone before it. Runs once; the family calls it from its own destructor
    // so that the tree is torn down while the document is still whole.
    void DestroyContents();

    // The close prompt (IDS_SAVE_CHANGES) for a modified document.
    enum { kAnswerYes, kAnswerNo, kAnswerCancel };
    int AskSaveChanges() const;

private:
    void DestroyModel();

    // Declared so that, whatever the destructor body did, the history goes
    // first, then the tree, then the bitmaps the tree's items refer to.
    CBitmapSet m_bitmaps;
    CFolderSet m_folders;
    CUndoRedo m_history;
    std::vector<CGID> m_gids;
    std::string m_fileName;
    bool m_undoInProgress = false;
    std::string m_dsn;

protected:
    std::unique_ptr<CDocPalette> m_palette;

private:
    std::vector<std::uint32_t> m_colors;
    std::vector<int> m_fonts;
    bool m_modified = false;
    // 0 names no configuration: a saved point that cannot be reached.
    static constexpr std::uint64_t kUnreachable = 0;
    std::uint64_t m_historyState = 1;
    std::uint64_t m_savedState = 1;
    std::uint64_t m_nextHistoryState = 2;
    void ShowModified();
    bool m_untitled = true;
    bool m_saveAsRequired = false;
    bool m_closing = false;
    bool m_jobOwnsModel = false;
    float m_zoomFactor = 1.0f;
    mutable std::mutex m_progressMutex;
    izav::UiText m_progressText;

    izav::UiText m_title;
    std::string m_templateName;
    std::vector<IDocView*> m_views;
    bool m_contentsDestroyed = false;
    // What registrations hold of the document: emptied when it dies.
    std::shared_ptr<CDocBase*> m_alive = std::make_shared<CDocBase*>(this);
};

// Raises a document's undo-in-progress flag for its lifetime, so that an
// early return or an exception cannot leave the flag raised.
class CUndoInProgressGuard {
public:
    explicit CUndoInProgressGuard(CDocBase& document)
        : m_document(document), m_previous(document.IsUndoInProgress()) {
        m_document.SetUndoInProgress(true);
    }
    ~CUndoInProgressGuard() { m_document.SetUndoInProgress(m_previous); }
    CUndoInProgressGuard(const CUndoInProgressGuard&) = delete;
    CUndoInProgressGuard& operator=(const CUndoInProgressGuard&) = delete;

private:
    CDocBase& m_document;
    bool m_previous;
};

// The zoom factor of a document as the model uses it: 0 without a document.
float ZoomOf(const CDocBase* document);
