// CKRFDoc: the document of one conversion. LoadZEV fills it from a binary
// ZEV file; the XML writers read it. It owns the modules of its three chains:
// 0 the home module, 1 the devices, 2 the system modules.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "translator/config/krf_arena.h"
#include "translator/config/krf_module.h"
#include "translator/config/krf_xml_file.h"

class CKRFAction;
class CKRFActionTimer;
class CKRFActionList;
class CKRFBitmap;
class CKRFButton;
class CKRFFrame;
class CKRFPanel;
class CKRFWidget;
class KRFRecordHolds;
struct KRFXmlV2Job;
struct KRFPlacedItem;

class CKRFDoc {
public:
    static constexpr int kChains = 3;

    CKRFDoc();
    ~CKRFDoc();
    CKRFDoc(const CKRFDoc&) = delete;
    CKRFDoc& operator=(const CKRFDoc&) = delete;

    // Loads a binary file; true when loaded.
    bool LoadZEV(const std::filesystem::path& path);
    // The XML writers of the three dialects; true when the file was written.
    bool WriteXmlV1(const std::filesystem::path& path);
    bool WriteXmlV2(const std::filesystem::path& path, int productIndex);
    bool WriteXmlV3(const std::filesystem::path& path, int productIndex);

    // Takes `module` into chain 0..2; anything else is refused (the module is
    // then deleted) and false returned.
    bool AddModule(int chain, std::unique_ptr<CKRFModule> module);
    // Takes the module out of the chain and deletes it; ignored when it is not there.
    void RemoveModule(int chain, CKRFModule* module);
    CKRFModule* BeginModules(int chain) { return m_modules.Begin(chain); }
    CKRFModule* NextModule(int chain) { return m_modules.Next(chain); }
    CKRFModule* FirstModule(int chain) const { return m_modules.First(chain); }
    int ModuleCount() const { return m_moduleCount; }
    void DeleteContents();

    bool ContainsModule(const CKRFModule* module) const { return m_modules.Contains(module); }
    bool ContainsPage(const CKRFPanel* page) const;
    bool ContainsWidget(const CKRFWidget* widget) const;
    // The home-page flag is set and the home module's first page is named
    // exactly "home".
    bool HomePageRuleApplies() const;
    // The database values of the first IR code action of a list in use.
    static bool FirstCodeIds(CKRFActionList* list, uint16_t& brandId, uint16_t& codeSetId,
                             uint8_t& deviceId, uint8_t& functionId);

    bool IsLoaded() const { return m_loaded; }
    bool HeaderFlag1() const { return m_headerFlag1; }
    bool IsReadOnly() const { return m_readOnly; }
    bool HomePageFlag() const { return m_homePageFlag; }
    void SetHeaderFlags(bool flag1, bool readOnly, bool homePage) {
        m_headerFlag1 = flag1;
        m_readOnly = readOnly;
        m_homePageFlag = homePage;
    }
    bool IsFamilyA01B01() const { return m_family; }
    uint32_t VersionWord() const { return m_versionWord; }
    const std::string& Name() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    uint8_t RfChannel() const { return m_rfChannel; }
    void SetRfChannel(uint8_t channel) { m_rfChannel = channel; }
    int ProductIndex() const { return m_productIndex; }
    // The current model's file version word (0) and second version word (1)
    // when the document was built.
    uint32_t ModelVersionWord(int which) const { return m_modelVersionWords[which & 1]; }
    // The user timer writer's state: two ids (-1: none yet) and a count.
    int32_t& UserTimerState(int which) { return m_userTimerState[std::clamp(which, 0, 2)]; }

    // --- V_2_0 XML writing (krf_xml_*_v2.cpp) ------------------------------
    // The record writers append text pieces to the sections of the running
    // job; `file` is the job's output, only tested for NULL (nothing is
    // written without one). Outside WriteXmlV2 there is no job and they write
    // nothing.

    // Writes `text` as it is (the file turns each line feed into CR LF).
    static void WriteLine(KRFXmlFile* file, std::string_view text);
    // The format is a literal of the program, never text of a file.
    template <class... Values>
    static void WriteLineF(KRFXmlFile* file, KRFFormat format, Values... values) {
        if (file)
            WriteLine(file, KRFFormatText(format, values...));
    }
    // 'A'..'Z', 'a'..'z', '0'..'9' and the blank; no locale is asked.
    static bool IsPlainChar(unsigned char byte);
    // Every byte that is not plain becomes 'x'.
    static std::string MaskName(std::string_view text);
    static std::string FormatPositionV2(int x, int y);
    static std::string FormatDimensionV2(int height, int width);
    static std::string FormatRgbV2(int red, int green, int blue);
    static std::string FormatPositionV3(int x, int y);
    static std::string FormatDimensionV3(int height, int width);
    static std::string FormatRgbV3(int red, int green, int blue);
    // The week days of a timer's days byte (bit 0 Monday .. bit 6 Sunday).
    static std::string RepeatDaysText(uint8_t days);
    // The local date and time the writers stamp (timers, the V_1_0 header):
    // the clock set here, or the local time when none is set.
    static void SetClock(std::function<std::tm()> clock);
    static std::tm Now();
    // The KeyID of a hard-key slot for this document's family and product;
    // 0 (no key) for every slot outside the table.
    int KeyIdOf(int slot) const;
    static int FontSizeOf(int fontCode);
    int TopMargin() const;
    // Files of version 0xA01 or 0xB01; set by the load (and by tests).
    void SetFamilyA01B01(bool family) { m_family = family; }
    void SetProductIndex(int productIndex) { m_productIndex = productIndex; }

    void WriteBitmapV2(KRFXmlFile* file, CKRFBitmap* bitmap, std::string_view folder);
    // The new STRING's id; -1 without a file.
    int64_t WriteStringV2(KRFXmlFile* file, std::string_view text);
    void WriteJumpAliasV2(KRFXmlFile* file, CKRFPanel* page);
    // The id under which the list stands in the document (0: not written).
    uint32_t WriteActionListV2(KRFXmlFile* file, CKRFActionList* list, bool forceSpecific);
    // The item writers answer what they placed, for the page's references.
    KRFPlacedItem WriteWidgetV2(KRFXmlFile* file, CKRFWidget* widget, int x, int y);
    KRFPlacedItem WriteFrameTreeV2(KRFXmlFile* file, CKRFFrame* frame, int x, int y);
    uint32_t WriteButtonV2(KRFXmlFile* file, CKRFButton* button, int x, int y);
    uint32_t WritePanelV2(KRFXmlFile* file, CKRFFrame* frame, int x, int y);
    uint32_t WriteStatusFieldV2(KRFXmlFile* file, CKRFButton* button, int x, int y);
    // Returns the next module of the pass, or none.
    CKRFModule* WriteModuleV2(KRFXmlFile* file, CKRFModule* module, int list, bool templates);
    // Returns the next page of `module` after `page`, or none.
    CKRFPanel* WritePageV2(KRFXmlFile* file, CKRFPanel* page, const CKRFModule* module);
    void WriteKeyV2(KRFXmlFile* file, CKRFActionList* list, uint32_t gid, int slot,
                    const std::string& label);
    void AddItemRefs(const CKRFWidget* item, const KRFPlacedItem& placed);

    // --- V_3_0: the V_2_0 engine, asked of the job's dialect ----------------
    void WriteBitmapV3(KRFXmlFile* file, CKRFBitmap* bitmap, std::string_view folder);
    int64_t WriteStringV3(KRFXmlFile* file, std::string_view text);
    void WriteJumpAliasV3(KRFXmlFile* file, CKRFPanel* page);
    // `timerList`: the list a user timer made for its start or stop action;
    // it goes after every other list.
    uint32_t WriteActionListV3(KRFXmlFile* file, CKRFActionList* list, bool forceSpecific,
                               bool timerList);
    void WriteUserTimerV3(KRFXmlFile* file, CKRFActionTimer* timer, int64_t id);
    KRFPlacedItem WriteWidgetV3(KRFXmlFile* file, CKRFWidget* widget, int x, int y);
    KRFPlacedItem WriteFrameTreeV3(KRFXmlFile* file, CKRFFrame* frame, int x, int y);
    uint32_t WriteButtonV3(KRFXmlFile* file, CKRFButton* button, int x, int y);
    uint32_t WritePanelV3(KRFXmlFile* file, CKRFFrame* frame, int x, int y);
    uint32_t WriteStatusFieldV3(KRFXmlFile* file, CKRFButton* button, int x, int y);
    CKRFModule* WriteModuleV3(KRFXmlFile* file, CKRFModule* module, int list, bool templates);
    CKRFPanel* WritePageV3(KRFXmlFile* file, CKRFPanel* page, const CKRFModule* module);
    void WriteKeyV3(KRFXmlFile* file, CKRFActionList* list, uint32_t gid, int slot,
                    const std::string& label);

    // --- V_1_0: straight to the file (krf_xml_v1.cpp) -----------------------
    void WriteBitmapV1(KRFXmlFile* file, CKRFBitmap* bitmap, std::string_view folder);
    int64_t WriteLabelV1(KRFXmlFile* file, std::string_view text);
    void WriteJumpV1(KRFXmlFile* file, const struct KRFJumpTarget& target);
    void WriteActionsV1(KRFXmlFile* file, CKRFActionList* list);
    uint32_t WriteWidgetV1(KRFXmlFile* file, CKRFWidget* widget, int x, int y);
    uint32_t WriteButtonV1(KRFXmlFile* file, CKRFButton* button, int x, int y);
    uint32_t WriteStatusFieldV1(KRFXmlFile* file, CKRFButton* button, int x, int y);
    CKRFPanel* WritePageV1(KRFXmlFile* file, CKRFPanel* page, const CKRFModule* module);
    uint32_t WriteKeyItemV1(KRFXmlFile* file, CKRFActionList* list, uint32_t gid, int slot,
                            const std::string& label);
    CKRFModule* WriteModuleV1(KRFXmlFile* file, CKRFModule* module, int typeCode, int list,
                              bool templates);

    // The running job, for tests that write single records and read the
    // sections: begun with the folder that gets "Bitmaps", ended after.
    void BeginXmlV2Job(const std::filesystem::path& folder, int productIndex);
    // The same for the other dialects (V_1_0 keeps the id counter going).
    void BeginXmlJob(const std::filesystem::path& folder, int productIndex, int dialect);
    KRFXmlV2Job* XmlV2Job() { return m_xmlJob.get(); }
    void EndXmlV2Job();

private:
    bool WriteXmlJob(const std::filesystem::path& path, int productIndex, int dialect);
    // Items that the V_2_0 and V_3_0 writers will place at least, counted up
    // to `cap` (the job's written sets are made).
    uint64_t LeastItemsWritten(uint64_t cap) const;
    bool WriteXmlV2Document(KRFXmlFile& file);
    // One pass of the two: `numbering`, the first, counts and writes the
    // bitmap files; the second writes the text.
    bool WriteXmlV2Pass(KRFXmlFile& file, bool numbering);
    // Forgets what the first pass wrote, for the second.
    void RestartXmlJob();
    bool WriteXmlV1Document(KRFXmlFile& file);
    uint32_t WriteActionListOf(KRFXmlFile* file, CKRFActionList* list, bool forceSpecific,
                               bool timerList);
    void PrepareWrittenSets(CKRFModule* system);
    CKRFModule* NextOfPass(const CKRFModule* module, int list, bool templates) const;
    CKRFModule* ModuleOfPage(const CKRFPanel* page) const;
    uint32_t BitmapRef(CKRFBitmap* bitmap) const;
    uint32_t ItemId(CKRFWidget* widget);
    // The label's STRING, the ITEM tag, the kind tag, position and dimension,
    // written into the Items, which it answers.
    KRFText& BeginItemV2(KRFXmlFile* file, CKRFWidget* widget, const std::string& text,
                         const char* kind, bool breakAfterTag, int x, int y, uint32_t& id,
                         int64_t& label);
    // The kind's end and the item's fixed tail.
    void EndItemV2(KRFText& out, const char* kind);
    void WriteActionV2(KRFXmlFile* file, CKRFAction* action, bool forceSpecific, KRFText& lists);
    void WriteActionV1(KRFXmlFile* file, CKRFAction* action);
    void StepProgress(int steps = 1);
    // Equal bitmaps are written once: each maps to the first equal one.
    void MergeEqualBitmaps(const std::vector<CKRFBitmap*>& registry);

    std::unique_ptr<KRFXmlV2Job> m_xmlJob;

private:
    bool m_loaded = false;
    bool m_headerFlag1 = false, m_readOnly = false, m_homePageFlag = false;
    bool m_family = false;
    uint32_t m_versionWord = 0;
    std::string m_name;
    uint8_t m_rfChannel = 0;
    uint32_t m_modelVersionWords[2] = {};
    int m_productIndex = 0;
    int m_moduleCount = 0;
    KRFModuleChains m_modules;
    // What the load built beside the chains' modules, kept while the modules
    // may point at it (aliases and jumps hold no use of their targets).
    std::unique_ptr<KRFRecordHolds> m_records;
    // The memory of the records the loads built; released with the contents.
    KRFArena m_arena;
    int32_t m_userTimerState[3] = {-1, -1, 0};
};
