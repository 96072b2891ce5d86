// CKRFReader: reads the records of a binary ZEV file into the translator's
// record model. One reader serves one load. The base class reads the record
// layouts of file versions 1, 0x20001 and 0x80001; the version readers
// (krf_reader_versions.h) replace single record readers where their records
// differ, and every reader calls the others through their virtual
// operations, so a replaced reader serves wherever its kind is named.
//
// The file is untrusted: every position, count and length comes from it.
// Each read is a bounds-checked slice of the file in memory; chains keep a
// visited set, frames the set of frames on the read path; nesting is limited
// and so is the number of objects one load builds. Any failure sets the
// abort code, after which every record reader returns nothing at once and
// the load fails.
//
// Ownership while the load runs: the reader owns the modules it built until
// a chain takes them, and holds a use of every bitmap, button, page and IR
// code in its position maps, so that every pointer it hands out stays valid
// for the whole load. A good load hands modules outside the chains and the
// uses of pages and buttons to the load context (KRFRecordHolds).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "translator/config/krf_load_context.h"
#include "translator/config/krf_table.h"

class CKRFAction;
class CKRFActionIRCode;
class CKRFActionList;
class CKRFActionTimer;
class CKRFBitmap;
class CKRFButton;
class CKRFFrame;
class CKRFModule;
class CKRFPanel;

class CKRFReader : public IKRFRecordReader {
public:
    static constexpr int kAbortCode = 5;
    // Records nested inside one another on the read path (modules, pages,
    // frames, buttons, action lists, timers) at most this deep. A page first
    // reached through a jump is read inside the button that jumps, so pages
    // that each jump on to the next nest three levels a page: the limit only
    // keeps the stack safe.
    static constexpr int kMaxNesting = 2048;
    // Frames inside frames of one page at most this deep (the writers walk
    // them recursively).
    static constexpr int kMaxFrameDepth = 64;
    // Objects that one load builds and children it places at most, and
    // frames and pages among the objects (each carries the room for its 255
    // children). A load over the object budget says so in its own message
    // (IDS_TRX_TOO_MANY_OBJECTS, whose text names this number).
    static constexpr size_t kObjectBudget = 1'000'000;
    static constexpr size_t kFrameBudget = 16'384;
    static constexpr size_t kActionEntrySize = 9;
    static constexpr size_t kChildEntrySize = 9;

    // Where the fields of a module record stand in one file version.
    struct ModuleLayout {
        size_t size;
        int keys; // hard-key action lists from offset 20, 4 bytes each
        struct Label {
            int slot;
            size_t offset;
        };
        Label labels[4];
        int labelCount;
        size_t firstPanel;
        size_t flags;
        int extender;     // offset of the RF extender byte; -1: none
        bool familyFlags; // flag bit 4 counts as well
    };

    explicit CKRFReader(CKRFLoadContext& context);
    ~CKRFReader() override;
    CKRFReader(const CKRFReader&) = delete; // holds uses of what it built
    CKRFReader& operator=(const CKRFReader&) = delete;

    // Reads the header, walks the three module chains twice (counting, then
    // building) and reads the configuration's name. False on any failure:
    // the header failures set their message, a failed record read sets none.
    bool Load(std::span<const uint8_t> file) override;

    int AbortCode() const { return m_abort; }

    // The record readers. Position 0 and a set abort code give nothing (the
    // string reader the empty text). Objects that are not shared come back
    // new, without a use: the caller takes them.
    virtual std::string ReadString(uint32_t pos);
    virtual CKRFBitmap* ReadBitmap(uint32_t pos);
    // One 9-byte action entry. With a list, the action goes into the list
    // and jump entries set the list's jump target; without one (a timer's
    // entries) the caller takes the action, and entries that need a list, or
    // that would nest a timer in a timer, yield nothing.
    virtual CKRFAction* ReadActions(std::span<const uint8_t, kActionEntrySize> entry,
                                    CKRFActionList* list);
    virtual CKRFActionList* ReadActionList(uint32_t pos);
    virtual CKRFButton* ReadButton(uint32_t pos);
    virtual CKRFFrame* ReadFrame(uint32_t pos);
    // `pos` becomes the next page of the chain, or 0 when the page could not
    // be read.
    virtual CKRFPanel* ReadPanel(uint32_t& pos);
    // `pos` becomes the next module of the chain, or 0 on failure. With
    // `create` false, or for a module marked as not built, only the chain
    // link is read and nothing is returned.
    virtual CKRFModule* ReadModule(uint32_t& pos, bool create);
    virtual CKRFActionIRCode* ReadIRCode(uint32_t pos);
    virtual CKRFActionTimer* ReadTimer(uint32_t pos);
    // True when the abort code is still 0 afterwards.
    virtual bool ReadHeaderRecord(uint32_t pos);

protected:
    static const ModuleLayout kBaseModule;

    // The record readers of the layouts that several versions share.
    CKRFModule* ReadModuleOf(uint32_t& pos, bool create, const ModuleLayout& layout);
    // `colourBytes`: one byte per colour entry in reverse order, as the
    // colour records have them; else four 2-bit entries in one byte.
    CKRFButton* ReadButtonOf(uint32_t pos, bool colourBytes);
    CKRFFrame* ReadFrameOf(uint32_t pos, bool colourBytes);
    // `channelOffset`: where the RF channel byte stands; -1: none.
    bool ReadHeaderRecordOf(uint32_t pos, size_t size, int channelOffset);
    // `databaseIds`: the record carries brand, code set, device and function.
    CKRFActionIRCode* ReadIRCodeOf(uint32_t pos, bool databaseIds);

    CKRFLoadContext& Context() { return m_context; }

private:
    class Nesting;

    void Abort() { m_abort = kAbortCode; }
    // The `size` bytes at `pos`, or an empty span with the abort code set
    // when they are not all inside the file.
    std::span<const uint8_t> Slice(uint64_t pos, uint64_t size);
    // Counts objects against the budgets; false (abort set) when over.
    bool Spend(bool frame = false);
    // The children of a frame or page: `count` entries from `at`.
    void ReadChildren(CKRFFrame& parent, uint64_t at, unsigned count);
    void ReadJump(uint32_t target, CKRFActionList* list);
    CKRFModule* BuildModule(uint32_t pos, std::span<const uint8_t> head,
                            const ModuleLayout& layout);
    void ReleaseMaps();

    CKRFLoadContext& m_context;
    std::span<const uint8_t> m_file;
    int m_abort = 0;
    int m_depth = 0;
    int m_frameDepth = 0; // frames inside frames, from the page being read
    size_t m_objects = 0;
    size_t m_frames = 0;

    // One map per kind, so that a position read as two kinds never yields
    // an object of the wrong class. Each entry holds a use (modules: owned
    // until a chain takes them).
    // (A load meets a hundred thousand buttons and looks each bitmap up four
    // times a button: open tables, not a node for each entry.)
    KRFTable<uint32_t, CKRFBitmap*> m_bitmaps;
    KRFTable<uint32_t, CKRFButton*> m_buttons;
    KRFTable<uint32_t, CKRFPanel*> m_panels;
    KRFTable<uint32_t, CKRFActionIRCode*> m_codes;
    // Action lists whose actions a list read again from the same record
    // shares, and how many objects reading it costs the budget.
    struct SharedList {
        CKRFActionList* list;
        size_t spends;
    };
    KRFTable<uint32_t, SharedList> m_lists;
    std::unordered_map<uint32_t, CKRFModule*> m_modules;
    std::unordered_map<uint32_t, std::unique_ptr<CKRFModule>> m_unchained;

    std::unordered_set<uint32_t> m_chainModules; // positions met in the module chains
    std::unordered_set<uint32_t> m_chainPanels;  // positions met in the page chains
    std::unordered_set<uint32_t> m_framePath;    // frames being read, outermost first
};
