// The factory of the network remote's configuration files (VIZ). Its writing
// side turns a document into the XML document "ConfigEdit.xml" and one image
// file per referenced bitmap, packed into a VIZ archive typed
// "Type:004\nVersion:003.100\n" (or left in the working folder for a caller
// that asks for the files).
//
// A factory serves one job and is destroyed after it: its record counters,
// lookup lists and bitmap map are never reset. The record emitters append to
// a buffer that goes to ConfigEdit.xml (or, when packing, to its deflated
// form in memory) as it grows; numbering and bitmaps are settled first, so
// the document is written front to back once. Writing costs time in
// proportion to the configuration's size and little memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "editor/files/factory.h"
#include "editor/files/viz_format.h"
#include "platform/file_write.h"

class CAction;
class CActionSet;
class CCeBitmap;
class CFolder;
class CFolderPage;
class CHardkey;
class CWidget;
class CWidgetButton;
class CWidgetPanel;
class IConfigDocument;
namespace izav {
class CDeflater;
}

class CFactoryRIV4100 : public CFactory {
public:
    // The local time the segment header records as the creation time.
    using Clock = std::function<std::tm()>;

    CFactoryRIV4100();
    ~CFactoryRIV4100() override;

    // With `compress`, writes the document's XML and bitmap files straight
    // into the archive `target` (the document's file name when none is
    // given): built beside it and renamed over it when complete. Without,
    // writes them into the working folder ("DATA" under the application
    // folder), where they stay for the caller; that folder is emptied first
    // (a failure is reported, naming it). A packed save neither uses nor
    // looks at the working folder. True only
    // when everything was written: a bitmap or the XML that cannot be written
    // in full, or a packing that fails, gives false, and then an existing
    // target is never replaced. A file error while packing is shown in the
    // standard file-error box; an archive error raises CArchiveException to
    // the caller.
    bool SaveArchitecture(IConfigDocument* document, bool compress,
                          std::optional<std::filesystem::path> target = std::nullopt);

    // Loads the document's file (its GetFileName) into the document: see
    // izav::LoadVizArchitecture. Runs on the load job's thread, or on the UI
    // thread for a merge.
    bool LoadArchitecture(IConfigDocument* document);

    // True while the load is in a step that must not be interrupted (the
    // progress dialog ignores Cancel then).
    bool IsNoCancel() const { return m_noCancel.load(); }
    // Asks a running load to stop at its next check; safe from any thread.
    void RequestCancel() { m_cancel.store(true); }

    // Files of this family need no translation before a download.
    bool TranslateToCF() { return true; }

    // The job's progress in percent, shared by all factories of this kind;
    // the user-interface thread polls it while a job runs.
    static float GetProgressValue() { return s_progress.load(std::memory_order_relaxed); }
    static void ResetProgressValue() { s_progress.store(0.0f, std::memory_order_relaxed); }

    // Makes the next packed save replace its target only while it is still
    // the file `identity` describes (none: while there is no file there),
    // checked at the rename itself (izav::CCompression::RequireTarget). A
    // target found changed is left as it is, with no message: the save
    // returns false and TargetChanged() tells why, for the caller to ask.
    void RequireTarget(const std::optional<izav::FileIdentity>& identity) {
        m_requireTarget = true;
        m_required = identity;
    }
    bool TargetChanged() const { return m_targetChanged; }
    // Likewise when another program kept the target locked.
    bool TargetLocked() const { return m_targetLocked; }

    // Replaces the clock (tests write with a fixed time).
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    // The largest document a save writes: what the readers open
    // (izav::kMaxDocumentBytes); tests lower it.
    void SetDocumentLimit(std::uint64_t bytes) { m_documentLimit = bytes; }

    // The whole document text for `document` (writing the bitmap files into
    // the working folder's Bitmaps folder, which must exist). False in
    // `complete` when a bitmap could not be written.
    std::string MakeXMLStream(IConfigDocument* document, bool* complete = nullptr);

    // The bitmap form chosen for a DIB bitmap: optimisation type 1 looks the
    // threshold index up in {-1, 5, 10, 20, 50, 100, 200, 500, 0} KiB (0: BMP,
    // -1: JPEG, else JPEG from that file size up, smaller ones JPEG only with
    // the JPEG flag); any other type follows the JPEG flag alone. An index
    // outside 0..8 counts as the default 4.
    static izav::viz::BitmapForm ChooseDibForm(int optimisationType, int thresholdIndex,
                                               std::uint64_t fileSize, bool jpegFlag);

protected:
    // Writes one bitmap file, or (when packing) encodes it as that file
    // into `bytes`; records the file's size and JPEG flag in the document's
    // bitmap. Tests override them to make a write fail.
    virtual bool SaveBitmapFile(CCeBitmap& bitmap, const std::filesystem::path& file);
    virtual bool EncodeBitmapFile(CCeBitmap& bitmap, const std::filesystem::path& file,
                                  std::vector<std::uint8_t>& bytes);

    static std::atomic<float> s_progress;

private:
    struct DocumentParts {
        std::string head;    // declaration and the bitmaps section
        std::string modules; // the module blocks
        std::string tail;    // the system sections and the closing tag
    };
    bool BuildDocument(DocumentParts& parts);
    // SaveArchitecture with `compress`.
    bool SavePacked(const std::filesystem::path& archive);
    void TellDocumentTooLarge();
    // Writes ConfigEdit.xml as it is made; false (and no file) when it could
    // not be written in full or would exceed what the readers open.
    bool WriteDocumentFile(const std::filesystem::path& file, bool& bitmapsWritten);
    // While the document file is open, writes `out` to it and empties it
    // (with `all`, or once a megabyte is waiting); else `out` keeps growing.
    void Drain(std::string& out, bool all);

    void GenerateJumps();
    void WriteModules(std::string& out);
    void WriteHardkeys(CFolder* module, std::string& out, std::vector<int>& keyItems);
    void WritePage(CFolderPage* page, std::string& out, std::vector<izav::viz::PageItemRef>& items);
    void WriteItem(CWidgetButton* button, std::string& out);
    void WriteItem(CWidgetPanel* panel, std::string& out);
    int WriteLabel(const std::string& text, std::string& out);
    int WriteActionList(const CActionSet& actions, std::string& out);
    // Appends the action's record and returns its number; 0 when the action
    // is dropped (no text, no number) or takes a number without text.
    int WriteAction(CAction* action, std::string& out);
    int ExportBitmap(int index);
    void WriteSegHeader(std::string& out);
    void WriteSettings(std::string& out);
    void WriteCFRoots(std::string& out);

    // The number a reference to the object takes; `missing` when the object
    // is not written.
    int ModuleNumber(const CFolder* folder, int missing) const;
    int PageNumber(const CFolder* page, int missing) const;
    int ItemNumber(const CWidget* item, int missing) const;

    Clock m_clock;
    std::atomic<bool> m_noCancel{false};
    std::atomic<bool> m_cancel{false};

    // Record counters; a record's number is the counter when it is written.
    int m_module = 1;
    int m_page = 1;
    int m_item = 1;
    int m_label = 1;
    int m_actionExt = 1; // actions and extended data share one count
    int m_actionList = 1;
    int m_bitmapCount = 0; // a new bitmap's number is this plus 1
    int m_homeModule = 0;
    int m_firstDeviceModule = 0;
    bool m_deviceModuleMet = false;

    // The numbers references take, filled before writing: modules and pages
    // by folder, buttons and panels by item.
    std::unordered_map<const CFolder*, int> m_moduleNumbers;
    std::unordered_map<const CFolder*, int> m_pageNumbers;
    std::unordered_map<const CWidget*, int> m_itemNumbers;

    std::uint64_t m_documentLimit;
    int m_documentFd = -1;
    std::uint64_t m_documentBytes = 0;
    bool m_documentFailed = false; // a write failed or the size passed the limit
    bool m_documentTooLarge = false;
    int m_documentErrno = 0; // the system's cause of the first failed write, 0 for none

    // While packing: the document goes to its deflated form, and each bitmap
    // waits, by its entry name, to be encoded when the archive takes it.
    bool m_packing = false;
    bool m_requireTarget = false;
    std::optional<izav::FileIdentity> m_required;
    bool m_targetChanged = false;
    bool m_targetLocked = false;
    izav::CDeflater* m_deflater = nullptr;
    struct PackedBitmap {
        std::string entry; // "Bitmaps\Bitmap_id1.bmp"
        std::filesystem::path file;
        CCeBitmap* bitmap;
    };
    std::vector<PackedBitmap> m_packedBitmaps;

    std::unordered_map<int, int> m_bitmapNumbers; // document bitmap index -> number
    std::string m_bitmapRecords;
    bool m_bitmapsComplete = true;
    int m_optimisationType = 0;
    int m_thresholdIndex = 4;
};
