// The reading half of the network remote's configuration files: turns a VIZ
// archive's ConfigEdit.xml into a document's folder tree.
//
// CVizReader walks the parsed document section by section into temporary
// records (viz_reader_records.h), then assembles the tree from them: the root
// "Vevarud", the home device and the devices with their default keys, their
// page chains with buttons and panels, the programmed hard keys, actions,
// labels, bitmaps and extended data, and the segment header and settings.
//
// A hand-edited or hostile file never makes it crash, hang or place one
// object twice: page chains are followed with a visited set, every record is
// placed at most once, records are kept in maps (a huge id allocates
// nothing), a type code that disagrees with the element is skipped, and
// bitmap paths are confined to the archive's own files. A file without a home
// device is repaired to the shape a new document has (see GetModule).
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <pugixml.hpp>

#include "editor/files/bitmap_file_loads.h"
#include "editor/files/viz_reader_records.h"

class CAction;
class CFolderDevice;
class CHardkey;
class CExtendedData;
class IConfigDocument;

namespace izav {

// What a running load shares with the job that runs it. The progress is a
// percentage the UI thread polls; the no-cancel flag is set while the load is
// in a step that must not be interrupted; `cancel`, when given, asks the load
// to stop at its next check (per section of the document and per module).
struct VizLoadControl {
    std::atomic<float>* progress = nullptr;
    std::atomic<bool>* noCancel = nullptr;
    const std::atomic<bool>* cancel = nullptr;

    bool Cancelled() const { return cancel && cancel->load(); }
    void SetProgress(float value) const {
        if (progress)
            progress->store(value);
    }
    void AddProgress(float step) const {
        if (progress)
            progress->store(progress->load() + step);
    }
};

// The section walk of a "ConfigurationFile" element: sets the progress to
// `from`, then for each child node (comments count) checks for a cancel,
// adds an equal share of `to` - `from` and hands an element to `walk`; sets
// `to` at the end. False when cancelled.
bool WalkSections(const pugi::xml_node& cf, const VizLoadControl& control, float from, float to,
                  const std::function<void(const pugi::xml_node&)>& walk);

// The whole load of `document`'s file (its GetFileName): empties its
// folders, reads ConfigEdit.xml and the bitmap files from the archive in
// place and builds the tree. False when there is no document, the archive
// is refused or damaged, ConfigEdit.xml is missing or does not parse, it
// holds no "ConfigurationFile" element, or the load was cancelled; the
// document then holds no folders.
bool LoadVizArchitecture(IConfigDocument* document, const VizLoadControl& control);

// What a configuration reader does with the parsed ConfigEdit.xml of an
// archive whose other files are `files`: true when it built the tree.
using ConfigurationRead =
    std::function<bool(const pugi::xml_document& xml, const ConfigurationFiles& files)>;

// The next bytes of a document being read: up to `size` into `data`, 0 at
// its end. A damaged archive's entry raises CArchiveException.
using DocumentRead = std::function<std::size_t(char* data, std::size_t size)>;

// The load that both configuration readers share: empties the document's
// folders, opens its file as an archive read in place (refused as an
// extraction would refuse it), parses ConfigEdit.xml (parse errors go to
// the trace log) and hands the tree to `read`, which takes its bitmaps from
// the archive too; nothing is written into a working folder. The entries
// the load did not need are read to their end, so that a damaged or
// oversized one fails the load as when every entry was extracted. The
// no-cancel flag is set while the archive is opened and the document parsed
// and while the parsed tree is freed. False when there is no document, the
// archive is refused or damaged, the document is missing or does not parse,
// or `read` says so; the document then holds no folders.
//
// A reader that can read ConfigEdit.xml a slice at a time, without holding
// the whole parsed tree, passes `sliced`: it is tried first, on the
// document's `bytes` bytes as `read` gives them, and answers whether it
// loaded, or nothing when it gave up (then the system properties are put
// back and the whole document is parsed and handed to `read`).
using SlicedConfigurationRead = std::function<std::optional<bool>(
    const DocumentRead& read, std::uintmax_t bytes, const ConfigurationFiles& files)>;
bool LoadConfigurationArchive(IConfigDocument* document, const VizLoadControl& control,
                              const ConfigurationRead& read,
                              const SlicedConfigurationRead& sliced = {});

class CVizReader {
public:
    // `files` are the archive's (read in place, or the folder it was
    // extracted into); bitmap paths of the document are resolved among them
    // and nowhere else.
    CVizReader(IConfigDocument& document, ConfigurationFiles files,
               const VizLoadControl& control = {});
    ~CVizReader();
    CVizReader(const CVizReader&) = delete;
    CVizReader& operator=(const CVizReader&) = delete;

    enum class Result { Loaded, NoConfiguration, Cancelled };

    // Walks `xml` and assembles the folder tree into the document, which
    // should hold no folders. With a result other than Loaded the document
    // may hold a partial tree; the caller removes it.
    Result Read(const pugi::xml_document& xml);

    // The same on the file `xmlFile`, read a slice of top-level sections at
    // a time so that the whole document is never held parsed at once. Empty
    // when the file is not one this way can read exactly as Read would (it
    // does not parse, declares another encoding, has more than one root
    // element, ...): nothing was assembled then, and the caller reads the
    // whole document with a new reader.
    std::optional<Result> ReadInSlices(const std::filesystem::path& xmlFile);
    // The same on a document of `bytes` bytes that `read` gives. What `read`
    // raises for a damaged archive goes through.
    std::optional<Result> ReadInSlices(const DocumentRead& read, std::uintmax_t bytes);

private:
    using ItemRecord = viz::ItemRecord;
    using ModuleRecord = viz::ModuleRecord;
    using PageRecord = viz::PageRecord;

    // One page of a module's chain as the assembly will place it.
    struct PagePlan {
        PageRecord* record = nullptr;
        int counter = 0; // 1 for the chain's first page
        std::vector<ItemRecord*> items;
    };

    bool Cancelled() const;
    void SetProgress(float value);
    void AddProgress(float step);

    // Section walk.
    bool WalkCF(const pugi::xml_node& cf);
    // The child nodes of `parent` (the root element, or a slice of its
    // content parsed alone), worth `share` percent of progress.
    bool WalkSlice(const pugi::xml_node& parent, float share);
    Result Assemble();
    void WalkSection(const pugi::xml_node& section);
    void WalkCFRoot(const pugi::xml_node& node);
    void WalkSegHeader(const pugi::xml_node& node);
    void WalkSettings(const pugi::xml_node& node);

    // Record readers.
    void WalkBitmap(const pugi::xml_node& node);
    void WalkModule(const pugi::xml_node& node);
    void WalkModuleExtData(const pugi::xml_node& node);
    void WalkPage(const pugi::xml_node& node);
    void WalkItem(const pugi::xml_node& node);
    void WalkItemPanel(const pugi::xml_node& node);
    void WalkLabel(const pugi::xml_node& node);
    void WalkActionlist(const pugi::xml_node& node);
    void WalkAction(const pugi::xml_node& node);

    // Lookups.
    std::string GetLabel(int32_t number);
    CExtendedData GetExtData(int32_t number);
    CFolderDevice* GetDevicePtr(int32_t number);
    CFolderPage* GetPagePtr(int32_t number);
    CWidgetButton* GetWidgetPtr(int32_t number);
    std::unique_ptr<CAction> GetAction(int32_t number);
    std::unique_ptr<CAction> MakeAlias(int aliasType, const viz::ActionRecord& record);
    void GetActionlist(int32_t number, CWidgetButton* button);
    void GetActionlist(int32_t number, CHardkey* hardkey);
    CWidgetButton* GetItem(ItemRecord& record);
    CWidgetPanel* GetItemPanel(ItemRecord& record);
    int LoadItemBitmap(int32_t number, int resource);
    CDimension GetBitmapDimension(int index);
    void GetPage(ModuleRecord& module, const std::vector<PagePlan>& chain);
    void GetHardkey(int32_t number, CFolderDevice* device);

    // Assembly.
    bool GetModule();
    std::vector<PagePlan> PlanChain(const ModuleRecord& module);
    void AddHomePage(CFolderDevice* home);
    void CleanUp();

    IConfigDocument& m_document;
    ConfigurationFiles m_files;
    VizLoadControl m_control;

    viz::CRecordTable<viz::BitmapRecord> m_bitmaps;
    std::vector<ModuleRecord> m_modules; // in reading order
    viz::CRecordTable<viz::ExtDataRecord> m_extData;
    viz::CRecordTable<PageRecord> m_pages;
    viz::CRecordTable<ItemRecord> m_items;
    viz::CRecordTable<viz::ActionListRecord> m_actionLists;
    viz::CRecordTable<viz::ActionRecord> m_actions;
    viz::CRecordTable<viz::LabelRecord> m_labels;

    // What the assembly is going to place; lookups that give alias targets
    // answer only these, so no alias ever names an object the document
    // won't hold.
    std::unordered_set<const PageRecord*> m_plannedPages;
    std::unordered_set<const ItemRecord*> m_plannedItems;

    CBitmapFileLoads m_bitmapFiles;
    std::unordered_map<int32_t, int> m_bitmapIndex; // bitmap number -> store index
    std::unordered_map<int, int> m_resourceIndex;   // resource id -> store index
    size_t m_actionsBuilt = 0;
    bool m_budgetTraced = false;
};

} // namespace izav
