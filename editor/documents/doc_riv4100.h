// The document of a configuration for the network remote RIV4100: a new
// configuration with its root, home device and home page; the family's
// colour, font-size and GID tables; the system properties; the protected and
// read-only-file flags; the links to its tree and layout views; the channel
// of RF-controlled devices; the system items of the system page; and the
// commands of its menu with their enable rules.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <string>

#include "editor/documents/doc_base.h"
#include "editor/model/records.h"
#include "platform/file_write.h"
#include "platform/notifier.h"

class CFolderDevice;
class ILoadReader;
class CFolderPage;
class CUndoRedoElement;
class CWidget;
class CWidgetButton;

// The second field of the document template's document string: the type
// name that heads the window title.
inline constexpr const char* kDocTypeNameRIV4100 = "Vevarud";

// The IR code database of the family: data source, user, and the setting
// that holds the data source's password with its installed default.
inline constexpr const char* kIrCodeDataSource = "RIV4100DAT";
inline constexpr const char* kIrCodeUser = "Admin";
inline constexpr const char* kIrCodeDefaultPassword = "k2Rw7Tq8";

class CDocRIV4100 : public CDocBase {
public:
    static constexpr int kNrOfSystemItemCodes = 16;
    static constexpr int kNrOfWatchLabels = 13;
    // "1" .. "9", "0", "START", "ENTER", "DELAY".
    static const std::array<const char*, kNrOfWatchLabels> kWatchLabels;

    CDocRIV4100();
    ~CDocRIV4100() override;

    // The family's connect text "ODBC;UID=Admin;PWD=<password>;DSN=RIV4100DAT"
    // with the password of the settings (letters and digits only; the
    // default when the setting is missing or holds anything else).
    static std::string BuildConnectText();

    bool IsNetworkFamily() const override;
    ILayoutView* GetLayoutView() const override { return m_layoutView; }
    ITreeView* GetTreeView() const { return m_treeView; }
    void ChangeSystemPageIcon() override;
    void InitializePalette() override;
    void InitializeColors() override;
    void InitializeFonts() override;
    void InitializeGIDs() override;

    bool OnNewDocument() override;
    // Finds the layout and the tree view among the document's views; true
    // when both are there.
    bool SetViewPointers();

    CSysPropsZOR120& GetSystemProperties() { return m_systemProperties; }
    const CSysPropsZOR120& GetSystemProperties() const { return m_systemProperties; }

    void SetReadOnlyFile(bool readOnly) { m_readOnlyFile = readOnly; }
    bool IsReadOnlyFile() const { return m_readOnlyFile; }
    void SetProtected(bool isProtected) { m_protected = isProtected; }
    bool GetProtected() const { return m_protected; }
    bool IsProtected() const { return m_protected; }

    // Index among the top folders; the number of top folders when absent, -1 for
    // null.
    int GetFolderIndex(const CFolder* folder) const;
    // Sets the channel of every top folder from index 1 on (home device and
    // devices).
    void PropagateChannelId(int channel);
    // The first channel other than -1 from index 1 on; -1 when none.
    int GetCommonChannelId() const;
    // The real width of a new page: 582 with the tools bar enabled, else 628.
    int GetPageWidth() const;
    // Gives every device and the home device, and each page under them, the
    // page size of that tools status (582 x 468 shown, 628 x 468 hidden),
    // then lets the layout view lay its pages out again. Items keep their
    // places. The header itself is the caller's.
    void ApplyToolsStatus(int toolsStatus);

    // What the jump and link dialogs last chose; each answers null (or -1)
    // once its object has left the document.
    void SetLastJumpPage(CFolderPage* page) { m_lastJumpPage = page; }
    CFolderPage* GetLastJumpPage() const;
    void SetLastLink(CFolderDevice* device, CFolderPage* page, CWidgetButton* button);
    CFolderDevice* GetLastLinkDevice() const;
    CFolderPage* GetLastLinkPage() const;
    CWidgetButton* GetLastLinkButton() const;
    void SetLastHardkeyPosition(int position) { m_lastHardkeyPosition = position; }
    int GetLastHardkeyPosition() const { return m_lastHardkeyPosition; }

    // The work area of the watch-device check: one flag per watch label.
    std::array<int, kNrOfWatchLabels>& GetWatchLabelsMissing() { return m_watchLabelsMissing; }

    // --- System items of the system page (the root's sub-folder 2) ---
    // Buttons 0..2, panels 8 and 9, status fields 10..15; other codes do nothing.
    void InsertSystemButtons(int code);
    void InsertSystemPanels(int code);
    void InsertSystemItems(int code);
    // Deletes every item of the system page whose button, panel or status
    // field type is the code. With `keep`, the items are not deleted but
    // kept in that history entry (a removal the user can undo).
    void RemoveSystemItem(int code, CUndoRedoElement* keep = nullptr);
    // True when an item of the system page has the code as its type.
    bool IsSystemItemPresent(int code) const;
    // The present flag of a code (set by an insert, cleared by a remove); false
    // out of range.
    bool GetSystemItemPresent(int code) const;
    CFolderPage* GetSystemPage() const;
    // Before the first save of a configuration whose root holds pages (the
    // system pages of an imported file): tells the user, once per document,
    // that the file will not keep them. No VIZ file keeps the root.
    void WarnSystemPagesNotKept();

    // --- Saving and loading (doc_files.cpp) ---
    // Save (only a modified document) and Save As, with the status bar's
    // "Saving..." and the recent-file list.
    void OnFileSave();
    void OnFileSaveas();
    void StartSave() override;
    // Asks for a file name when needed (saying first why, when the file or
    // its folder may not be written), and before replacing a file that was
    // changed since the document read or wrote it (Yes replaces it, No asks
    // for another name, Cancel saves nothing); then saves through the save
    // job. A file another program keeps locked through the save is not
    // written: the user may try again, choose another name or cancel. A
    // saved file that had other names (hard links) is said to have them,
    // once per file: they keep the old file. True only when the file was
    // written; otherwise the document stays modified.
    bool SaveFile(bool saveAs) override;
    // The load jobs' work, on the job's worker, after the file name was set:
    // loads the file through `reader`, then has the tree view rebuilt (on the
    // user-interface thread). True when the file was loaded.
    bool LoadFile(ILoadReader& reader);
    bool LoadImportedFile(ILoadReader& reader);
    // The progress of the load (PT_LOAD, PT_LOAD_IMPORTED) or save (PT_SAVE)
    // job, 0..100; 0 for other kinds. Polled from the user-interface thread.
    using CDocBase::GetProgressValue;
    int GetProgressValue(int kind) const;
    // Copies a written configuration file as "recovery.viz" into the folder
    // "RECOVERY", through a temporary file, so a failed copy keeps the
    // previous recovery file. False (traced) when the copy failed.
    static bool CreateRecoveryFile(const std::filesystem::path& file);
    // Marks this document as opened from the recovery copy `file`: the copy
    // stays on the disk until the document is saved or closed, so that a
    // second crash before then still finds it. A newer copy put in its
    // place meanwhile (a download's) is left alone.
    void KeepRecoveryCopy(const std::filesystem::path& file);
    // Notes what `file` is now (its identity, a digest of its bytes and the
    // file its links lead to): when the document was read from it, and
    // after each write of the document to it. `besideRead`: the digest is
    // taken on a thread of its own while the caller reads the file, and
    // counts only where the file is still the one noted once it is taken;
    // otherwise it is there when this returns.
    void RememberFileIdentity(const std::string& file, bool besideRead = false);
    // Waits for the digest RememberFileIdentity took beside a read.
    void AwaitFileDigest() const {
        if (m_rememberedDigest.valid())
            m_rememberedDigest.wait();
    }
    // Whether `target` is the file noted last and something else has
    // changed it since (put another file in its place, written it, removed
    // or renamed it): a write over it would destroy what the document never
    // read, and a write where it was may not be what the user wants. A file
    // of the noted size and modification time whose identity changed
    // otherwise (a chmod, a chown, a hard link, an extended attribute, a
    // time put back, a restore that keeps the time) is changed only when its
    // bytes are not the ones noted.
    bool ChangedSinceRemembered(const std::string& target) const;
    // The question before replacing `target` when it changed since it was
    // noted (or, with `atRename`, when a save found it changed as the new
    // file was to take its place): IDS_FILE_NOW_FOLDER for a folder there
    // (SaveAs: choose another name; Cancel), IDS_FILE_NOW_LINK for a noted
    // name that is now a symbolic link to another file than before (the
    // file a Yes would write named), IDS_FILE_GONE for a noted file that is
    // gone, IDS_FILE_CHANGED else. Yes: write it there all the same; No:
    // keep that file (or its absence) and choose another name; Cancel: write
    // nothing. OK when there is nothing to ask.
    izav::MsgAnswer AskAboutChangedTarget(const std::string& target, bool atRename,
                                          const std::string& caption = {}) const;
    // What the save job's target must still be when the new file takes its
    // place (izav::CCompression::RequireTarget): the file as it was when the
    // user's save went ahead, none when there was none. Set by RunSaveJob.
    const std::optional<std::optional<izav::FileIdentity>>& SaveTargetRequirement() const {
        return m_saveTarget;
    }
    // Set by the save job when the target was found changed at the rename
    // (nothing written, nothing shown); cleared when a save job starts.
    void SetSaveMetChangedTarget(bool met) { m_saveMetChangedTarget = met; }
    bool SaveMetChangedTarget() const { return m_saveMetChangedTarget; }
    // The same when another program kept the target locked.
    void SetSaveMetLockedTarget(bool met) { m_saveMetLockedTarget = met; }
    bool SaveMetLockedTarget() const { return m_saveMetLockedTarget; }
    // Gives every button without actions and every hard key of the home
    // device without actions one delay action of 0.1 seconds (the remote
    // needs an action on each), as one edit that Undo takes back. Does not
    // mark the document modified: one that showed its saved configuration
    // still does.
    void AddDummyDelayAction();
    // What every save, export and download does just before the file is
    // written, once the user has said where (and that a changed file may go):
    // the watch-device check and the dummy delays, together one edit.
    void PrepareForWrite();

    // --- Download, memory-card export and merge ---
    // Sends the configuration to the network remote (the download job).
    void OnDownload();
    void StartDownload() override;
    // The download's transfer progress.
    int GetProgressValue() override;
    // Makes sure the watch device carries its 13 labelled buttons: what it
    // adds (a first page, the missing buttons) is one edit the user can undo.
    void CheckWatchDeviceButtons();
    // Whether that check would add anything (a page, a button); changes nothing.
    bool WatchDeviceButtonsMissing() const;
    static void ResetWatchDeviceLabels(std::array<int, kNrOfWatchLabels>& flags);
    void MarkWatchDeviceLabels(const CFolderPage* page);
    // Puts one watch button on the page at the first free place (page
    // geometry); the caller records the edit. Null without a page.
    CWidgetButton* InsertWatchDeviceButtons(CFolderPage* page, const std::string& label);
    // Saves the configuration into a memory card's configuration folder.
    void OnExportMmc();
    // Appends the devices of another configuration file.
    void OnFileMerge();
    // The merge of `file` into this document, after the file was chosen.
    bool MergeFile(const std::filesystem::path& file);
    // The same, for the file as it was (`chosen`) when the user chose it: a
    // file read otherwise (changed since, or while it was read) is merged
    // only when read again at the user's word.
    bool MergeFile(const std::filesystem::path& file,
                   const std::optional<izav::FileIdentity>& chosen);
    // Moves the devices of `source` (a document read from another file) to
    // the end of this document's tree; `source` keeps its root and bitmaps.
    void MergeDevicesFrom(CDocRIV4100& source);

    // --- Commands ---
    bool OnCommand(int commandId) override;
    std::optional<bool> OnUpdateCommand(int commandId) const override;
    void OnEditLabel();
    void OnEditDeviceSetting();
    void OnViewCloseallpages();
    void OnViewCollapseall();
    void OnViewExpandall();

private:
    enum class SystemItemKind { Button, Panel, StatusField };
    void InsertSystemItem(int code, SystemItemKind kind);
    std::unique_ptr<CWidget> BuildSystemItem(int code, SystemItemKind kind);
    void RefreshAfterSystemItemChange(CFolderPage* systemPage);
    bool HoldsFolder(const CFolder* folder) const;
    bool HoldsWidget(const CWidget* widget) const;
    // The first top folder flagged as the watch device; null when none is.
    CFolderDevice* FindWatchDevice() const;
    // The dummy delays' edits, one entry each, for the caller's history group.
    void AddDummyDelays();
    // Clears the flag of the first watch label that `label` is (any case).
    static void MarkWatchLabel(std::array<int, kNrOfWatchLabels>& flags, const std::string& label);

    ITreeView* m_treeView = nullptr;
    ILayoutView* m_layoutView = nullptr;
    CSysPropsZOR120 m_systemProperties;
    bool m_readOnlyFile = false;
    std::array<bool, kNrOfSystemItemCodes> m_systemItemsPresent{};
    bool m_systemPagesWarned = false;
    bool m_protected = false;
    std::array<int, kNrOfWatchLabels> m_watchLabelsMissing{};

    CFolderPage* m_lastJumpPage = nullptr;
    CFolderDevice* m_lastLinkDevice = nullptr;
    CFolderPage* m_lastLinkPage = nullptr;
    CWidgetButton* m_lastLinkButton = nullptr;
    int m_lastHardkeyPosition = -1;

    bool LoadWith(ILoadReader& reader);
    bool AskSaveFileName(bool saveAs);
    // Whether the regular file `file` leads to has other names (hard links).
    static bool HasOtherNames(const std::string& file);
    // The merge's checks of `file` (type, format) and its read into a
    // temporary document; null after the one message that says why not.
    static std::unique_ptr<CDocRIV4100> ReadMergeSource(const std::filesystem::path& file);
    // Removes the recovery copy this document was opened from, when it is
    // still the one that was opened.
    void ReleaseRecoveryCopy();
    std::filesystem::path m_recoveryCopy;
    std::uint64_t m_recoveryDevice = 0;
    std::uint64_t m_recoveryInode = 0;
    // The file noted by RememberFileIdentity and what it was then.
    std::string m_rememberedFile;
    std::optional<izav::FileIdentity> m_rememberedIdentity;
    std::shared_future<std::optional<izav::ContentDigest>> m_rememberedDigest;
    // The digest of the noted file's bytes, once it is taken; nothing where
    // it could not be.
    std::optional<izav::ContentDigest> RememberedDigest() const;
    std::filesystem::path m_rememberedPlace;
    // The file whose other names the user was told of.
    std::string m_hardLinksToldFor;
    // See SaveTargetRequirement and SetSaveMetChangedTarget.
    std::optional<std::optional<izav::FileIdentity>> m_saveTarget;
    bool m_saveMetChangedTarget = false;
    bool m_saveMetLockedTarget = false;
    // How a save job ended.
    enum class SaveJobResult { Saved, Failed, TargetChanged, TargetLocked };
    // Runs the save job onto the document's file, which must be as it is
    // now (ReadFileIdentity) when the new file takes its place.
    SaveJobResult RunSaveJob();
    // The reader of the running load, for the progress query.
    std::atomic<ILoadReader*> m_loadReader{nullptr};
};
