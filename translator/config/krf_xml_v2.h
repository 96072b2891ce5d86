// The state of one XML writing job: the text of each section, gathered
// while the records are written and written out in the fixed section order
// at the end, and the maps that tie records to their ids. One engine writes
// the three dialects; where they differ the writers ask `dialect`.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/document_limits.h"
#include "translator/config/krf_action_list.h"
#include "translator/config/krf_table.h"
#include "translator/config/krf_xml_file.h"

class CKRFActionList;
class CKRFBitmap;
class CKRFModule;
class CKRFPanel;
class CKRFWidget;
class KRFBitmapFiles;

// What one placement of a widget was written as: its ITEM id (0 when nothing
// was written) and, for a frame, what each of its slots became.
struct KRFPlacedItem {
    uint32_t id = 0;
    std::vector<KRFPlacedItem> slots; // by slot number
};

// The device, code set and brand that a module's database codes are taken
// to mean when they carry no identity of their own.
struct KRFModuleIdentity {
    uint8_t device = 0;
    uint16_t codeSet = 0;
    uint16_t brand = 0;
    auto operator<=>(const KRFModuleIdentity&) const = default;
};

// Ids of one job: they are drawn from 1 upwards, so a bit each is enough.
class KRFIdSet {
public:
    // True when the id was not in the set yet.
    bool insert(uint32_t id) {
        if (id >= m_bits.size())
            m_bits.resize(std::max<size_t>(size_t{id} + 1, m_bits.size() * 2));
        if (m_bits[id])
            return false;
        m_bits[id] = true;
        return true;
    }
    bool count(uint32_t id) const { return id < m_bits.size() && m_bits[id]; }

private:
    std::vector<bool> m_bits;
};

struct KRFXmlV2Job {
    KRFXmlV2Job();
    ~KRFXmlV2Job(); // the bitmap files' helpers are stopped
    KRFXmlV2Job(const KRFXmlV2Job&) = delete;
    KRFXmlV2Job& operator=(const KRFXmlV2Job&) = delete;

    enum Dialect : int { kV1, kV2, kV3 };
    Dialect dialect = kV2;
    bool V3() const { return dialect == kV3; }

    enum Section : int {
        kBitmaps,
        kModuleExtDatas,
        kActions,
        kActionLists,
        kStrings,
        kItems,
        kKeys,
        kPages,
        kModules,
        kSections,               // the sections every dialect has
        kUserTimers = kSections, // V_3_0: after Modules
        kTimerLists,             // V_3_0: the timers' lists, at the end of ActionLists
        kAllSections
    };
    static constexpr const char* kSectionNames[kAllSections] = {
        "Bitmaps", "ModuleExtDatas", "Actions", "ActionLists", "Strings", "Items",
        "Keys",    "Pages",          "Modules", "UserTimers",  ""};

    // The sections' text, each line feed stored as CR LF already.
    KRFText sections[kAllSections];
    KRFText& operator[](Section s) { return sections[s]; }

    // A V_2_0 or V_3_0 document is written in two passes. The first numbers
    // the records and counts the text of each section without keeping it
    // (`counting`), so that each section's place in the file is known; the
    // second writes every section straight to its place (`sink`), a piece
    // at a time as it grows past FlushSize(), and so the text of a large
    // document is neither held whole nor written twice.
    bool counting = false;
    KRFXmlFile* sink = nullptr;              // the second pass's file; none: sections stay held
    uint64_t sectionAt[kAllSections] = {};   // where each section starts in the file
    uint64_t sectionSize[kAllSections] = {}; // and how long it is, by the first pass
    static size_t& FlushSize() {
        static size_t size = size_t{1} << 16; // tests make it small
        return size;
    }
    // Called after every item and page: no section grows large in memory,
    // and a document that outgrows the limit is noticed at once.
    void FlushLargeSections() {
        CheckSize();
        if (!sink)
            return;
        for (int s = 0; s < kAllSections; ++s) {
            if (sections[s].size() < FlushSize() || sections[s].empty())
                continue;
            // The text goes to the file's writer, the section gets other room.
            sink->WriteAt(sectionAt[s] + sections[s].Dropped(), sections[s]);
        }
    }
    // Starts the sections of a pass: counted only, or written to `file`.
    void BeginSections(bool count, KRFXmlFile* file) {
        counting = count;
        sink = file;
        for (auto& section : sections) {
            section.Release();
            section.SetCounting(count);
        }
    }

    // The editor opens no larger document (its import would refuse the
    // result), so a job whose text grows past this stops writing items and
    // fails. Shared records placed many times are written once for each
    // placement, so a small file can ask for far more.
    static uint64_t& MaxOutputBytes() {
        static uint64_t size = izav::kMaxConfigDocumentBytes; // tests make it small
        return size;
    }
    // The least text one placed item costs (its record and its reference in
    // the page): an empty frame with a one-digit id takes 471 bytes in V_2_0
    // and 292 in V_3_0; every other item takes more.
    static constexpr uint64_t MinItemBytes(Dialect d) { return d == kV3 ? 280 : 448; }
    const KRFXmlFile* output = nullptr;
    bool tooLarge = false;
    // The text of the document so far: the file and the sections. True
    // while it is within the limit.
    bool CheckSize() {
        if (tooLarge)
            return false;
        uint64_t size = output ? output->Size() : 0;
        for (int s = 0; s < kAllSections; ++s)
            size += sections[s].Total();
        tooLarge = size > MaxOutputBytes();
        return !tooLarge;
    }
    // The whole text of a section, in its place after what the file holds:
    // counted, written there, or (outside the two passes) appended. The
    // text is the file's now and let go of.
    void WriteSection(KRFXmlFile& file, int s) {
        if (counting) {
            sectionAt[s] = file.Size();
            sectionSize[s] = sections[s].Total();
            file.Skip(sectionSize[s]);
        } else if (sink) {
            if (file.Size() != sectionAt[s] || sections[s].Total() != sectionSize[s])
                failed = true; // the passes differ: the file would be wrong
            const uint64_t total = sections[s].Total();
            file.WriteAt(sectionAt[s] + sections[s].Dropped(), sections[s]);
            file.Skip(total);
        } else {
            file.WriteStored(sections[s].View());
        }
        sections[s].Release();
    }

    // The folder the bitmap files go to ("Bitmaps" beside the XML file) and
    // whether this job made it.
    std::filesystem::path bitmapFolder;
    std::string bitmapFolderText = ".\\Bitmaps"; // as the records name it
    bool madeBitmapFolder = false;
    std::vector<std::filesystem::path> writtenBitmapFiles;
    bool failed = false; // a bitmap file could not be written (or the passes differ)
    // Renders `bitmap` and writes it to `target`, noting the file and the
    // id (a failed write fails the job).
    enum class BitmapFile { kWritten, kNoImage, kFailed };
    BitmapFile WriteBitmapFile(CKRFBitmap& bitmap, const std::filesystem::path& target,
                               bool colour);
    // The numbering pass's files of `bitmaps` (their ids drawn), rendered
    // and written by a few helpers while the records are numbered; the
    // records take a bitmap that renders as written (BitmapWritten).
    // FinishBitmapFiles makes the rest (`rest`), or none more, and notes each
    // file as written, in the bitmaps' order; what each bitmap became then
    // waits in `madeBitmapFiles` for its record, which fails the job for a
    // file that could not be written as WriteBitmapFile does.
    void StartBitmapFiles(const std::vector<CKRFBitmap*>& bitmaps, bool colour);
    void FinishBitmapFiles(bool rest = true);
    // Whether `bitmap` has its file (or will have, while they are made).
    bool BitmapWritten(CKRFBitmap* bitmap);
    std::unique_ptr<KRFBitmapFiles> bitmapFiles;
    std::unordered_map<const CKRFBitmap*, BitmapFile> madeBitmapFiles;

    // Bitmaps that got their record, by id.
    KRFIdSet writtenBitmaps;
    // BitmapRef's answers, kept once the Bitmaps section is complete: which
    // bitmap stands for which and which were written are fixed from then on.
    bool bitmapsComplete = false;
    KRFTable<const CKRFBitmap*, uint32_t> bitmapRefs;
    // Action list -> id of the KEY record that owns it.
    std::unordered_map<const CKRFActionList*, uint32_t> keyRecords;
    // Action ids already written; one met again is written under a fresh id.
    KRFIdSet writtenActions;
    // An action list is written once for each module identity and mode it
    // is written with; later owners refer to that record. The id of that
    // record, or nothing when there is none yet.
    std::optional<uint32_t> WrittenList(const CKRFActionList* list, bool forceSpecific) {
        if (const std::optional<CKRFActionList::WrittenAs> first = list->WrittenIn(listPass)) {
            const std::optional<uint16_t> number = IdentityNumber();
            if (number && first->identity == *number && first->forceSpecific == forceSpecific)
                return first->id;
        }
        if (moreWrittenLists.empty())
            return std::nullopt;
        const auto it = moreWrittenLists.find(std::make_tuple(list, identity, forceSpecific));
        if (it == moreWrittenLists.end())
            return std::nullopt;
        return it->second;
    }
    void AddWrittenList(CKRFActionList* list, bool forceSpecific, uint32_t id) {
        const std::optional<uint16_t> number = IdentityNumber();
        if (number && !list->WrittenIn(listPass))
            list->SetWritten(listPass, {id, *number, forceSpecific});
        else
            moreWrittenLists.emplace(std::make_tuple(list, identity, forceSpecific), id);
    }
    // Nearly every list is written with one identity and mode: the first
    // is kept on the list, its identity by number; the others in a map.
    // Each pass has a number of its own (drawn by BeginListPass), so what an
    // earlier pass or job left on a list counts for nothing.
    void BeginListPass() {
        static uint32_t passes = 0;
        listPass = ++passes == 0 ? ++passes : passes;
        listIdentities.clear();
        moreWrittenLists.clear();
        numberedIdentity.reset();
    }
    // The number of the current identity, drawn when it is first asked;
    // nothing once every number is taken (its lists go to the map).
    std::optional<uint16_t> IdentityNumber() {
        if (!numberedIdentity || numberedIdentity->first != identity) {
            auto known = listIdentities.find(identity);
            if (known == listIdentities.end()) {
                if (listIdentities.size() >= UINT16_MAX)
                    return std::nullopt;
                known =
                    listIdentities.emplace(identity, static_cast<uint16_t>(listIdentities.size()))
                        .first;
            }
            numberedIdentity.emplace(identity, known->second);
        }
        return numberedIdentity->second;
    }
    uint32_t listPass = 0;
    std::optional<std::pair<KRFModuleIdentity, uint16_t>> numberedIdentity;
    std::map<KRFModuleIdentity, uint16_t> listIdentities;
    std::map<std::tuple<const CKRFActionList*, KRFModuleIdentity, bool>, uint32_t> moreWrittenLists;
    KRFIdSet usedListIds;
    // ITEM ids already written: a widget placed again gets a fresh id.
    KRFIdSet writtenItems;
    // The SIF form of each IR code met (none: it has none), made once, and
    // the text a V_2_0 or V_3_0 Code element gives it (its count and its
    // bytes in hexadecimal), made when first written: the same code is
    // written for every list that holds it.
    struct SifForm {
        bool basic = false;
        std::vector<uint8_t> bytes;
        std::string codeText;
    };
    std::unordered_map<const void*, SifForm> sifCache;

    // What the document writes: every page with the module it is written
    // under, and the modules written (a home module replaced by the
    // home-page rule stands for the System module that takes its keys).
    std::unordered_map<const CKRFPanel*, CKRFModule*> pageModules;
    std::unordered_map<const CKRFModule*, CKRFModule*> writtenModules;

    KRFModuleIdentity identity;

    // V_3_0: a user timer is being written (the document keeps the timer
    // ids and count); a timer inside a timer has no form.
    bool inTimer = false;
    // The date the timers are stamped with, taken once.
    std::optional<std::tm> today;

    int64_t progressPlanned = 1;
    int64_t progressDone = 0;
};
