// Builds binary ZEV files record by record, for the reader's tests and the
// committed fixtures. Each Add... appends one record in the layout of the
// builder's file version and returns its position; positions that are not
// known yet (the next module, the next page) are patched in afterwards.
// Bytes() sets the size word to the file's length.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace izav::test::zev {

constexpr uint32_t kMagic = 0x4B524600;
// Every version word that a reader belongs to, in the order of the fixtures.
constexpr uint32_t kVersions[] = {0x00000001, 0x00020001, 0x00080001, 0x00000A01,
                                  0x00000B01, 0x00060001, 0x00060201, 0x00060301};

// Where the fields of a version's records stand.
struct Layout {
    uint32_t version;
    bool extraHeaderWord; // bit 17: one more header word at 60
    size_t moduleSize;
    int keys;
    std::map<int, size_t> labelOffsets; // hard key slot -> offset
    size_t firstPanel;
    size_t flags;
    int extender; // -1: none
    size_t headerRecordSize;
    int channel;        // -1: none
    bool colourRecords; // 50-byte buttons, 23-byte frames, a byte per colour
    bool databaseIds;   // IR code records carry brand, code set, device, function
    bool olderFamily;   // older page-jump rules
    bool colourModel;
    int screenHeight;

    static Layout Of(uint32_t version);
};

struct Entry {
    uint8_t type = 0;
    uint32_t first = 0;
    uint32_t second = 0;
};
Entry IRCodeEntry(uint32_t code);
Entry ButtonAliasEntry(uint32_t button);
Entry JumpEntry(uint8_t type, uint32_t target); // type 3 or 9
Entry DelayEntry(uint32_t delay);
Entry KeyAliasEntry(uint32_t module, uint32_t key);
Entry DeviceAliasEntry(uint32_t module);
Entry TimerEntry(uint32_t timer);
Entry BeepEntry(uint32_t word);

constexpr uint32_t kNextPage = 0xEEEEEEEE;
constexpr uint32_t kPreviousPage = 0xDDDDDDDD;
constexpr uint32_t kGoBack = 0xCCCCCCCC;
constexpr uint32_t kGoForward = 0xBBBBBBBB;
constexpr uint32_t kNoTarget = 0xFFFFFFFF;

// Colour entries 0..3 of a state (2-bit values in the grey records, bytes in
// the colour records).
using Colours = std::array<uint8_t, 4>;

struct ButtonRecord {
    uint16_t width = 40, height = 20;
    uint32_t actionList = 0, label = 0, secondText = 0;
    uint8_t fontCode = 3;
    // inactive released, inactive pressed, active released, active pressed
    std::array<uint32_t, 4> bitmaps{};
    std::array<Colours, 4> colours{};
};

struct Child {
    int16_t x = 0, y = 0;
    uint32_t record = 0;
    uint8_t kind = 1; // 1 a button, bit 7 skipped, anything else a frame
};

struct FrameRecord {
    uint16_t width = 100, height = 50;
    uint32_t name = 0, bitmap = 0;
    uint8_t fontCode = 0;
    Colours colours{};
    std::vector<Child> children;
    int childCount = -1; // the count byte; -1: the number of children
};

struct PanelRecord {
    uint32_t next = 0;
    uint32_t name = 0;
    bool hidden = false;
    std::vector<Child> children;
    int childCount = -1;
};

struct ModuleRecord {
    uint32_t next = 0, name = 0;
    std::array<uint32_t, 2> bitmaps{};
    uint32_t actionList = 0;
    std::map<int, uint32_t> keyLists;  // hard key -> action list
    std::map<int, uint32_t> keyLabels; // hard key -> string (only the version's slots)
    uint32_t firstPanel = 0;
    uint8_t flags = 0;
    uint8_t extender = 0;
};

// A module or page record that only links to the next one.
ModuleRecord ModuleLinkedTo(uint32_t next);
PanelRecord PanelLinkedTo(uint32_t next);

struct IRCodeRecord {
    uint32_t label = 0;
    uint16_t brand = 0, codeSet = 0;
    uint8_t device = 0, function = 0;
    std::vector<uint16_t> words;
    int length = -1; // the length word; -1: the record's own length
};

struct TimerRecord {
    uint8_t startDays = 0;
    uint16_t startMinutes = 0;
    uint8_t stopDays = 0;
    uint16_t stopMinutes = 0;
    Entry start, stop;
};

class ZevBuilder {
public:
    explicit ZevBuilder(uint32_t version);

    const Layout& Of() const { return m_layout; }
    uint32_t Position() const { return static_cast<uint32_t>(m_bytes.size()); }

    uint32_t AddString(std::string_view text);
    uint32_t AddRawString(uint8_t lengthByte, std::string_view bytes = {});
    uint32_t AddBitmap(const std::vector<uint8_t>& record);
    // A solid grey bitmap record of the given size and level.
    uint32_t AddSolidBitmap(uint16_t width, uint16_t height, uint8_t level);
    uint32_t AddActionList(const std::vector<Entry>& entries, int count = -1);
    uint32_t AddButton(const ButtonRecord& b);
    uint32_t AddFrame(const FrameRecord& f);
    uint32_t AddPanel(const PanelRecord& p);
    uint32_t AddModule(const ModuleRecord& m);
    uint32_t AddIRCode(const IRCodeRecord& c);
    uint32_t AddTimer(const TimerRecord& t);
    uint32_t AddHeaderRecord(uint32_t attributes, uint8_t channel = 0);
    void AddBytes(const std::vector<uint8_t>& bytes);

    void SetName(uint32_t string) { Patch32(0, string); }
    void SetHeaderRecord(uint32_t record) { Patch32(44, record); }
    void SetChain(int chain, uint32_t module) { Patch32(48 + 4 * chain, module); }
    void SetModuleNext(uint32_t module, uint32_t next) { Patch32(module, next); }
    void SetPanelNext(uint32_t panel, uint32_t next) { Patch32(panel, next); }
    void SetModuleFirstPanel(uint32_t module, uint32_t panel) {
        Patch32(module + m_layout.firstPanel, panel);
    }
    void Patch8(uint32_t at, uint8_t value);
    void Patch16(uint32_t at, uint16_t value);
    void Patch32(uint32_t at, uint32_t value);

    // The file, its size word set to its length.
    std::vector<uint8_t> Bytes() const;
    // Where each record added so far starts, in file order.
    const std::vector<uint32_t>& RecordStarts() const { return m_starts; }

private:
    void Put8(uint8_t v) { m_bytes.push_back(v); }
    void Put16(uint16_t v);
    void Put32(uint32_t v);
    void PutEntry(const Entry& e);
    void PutChildren(const std::vector<Child>& children);

    uint32_t Begin();

    Layout m_layout;
    std::vector<uint8_t> m_bytes;
    std::vector<uint32_t> m_starts;
};

// The fixture of one version word, the same configuration in each version's
// layout:
// - chain 0: "Home" (own list empty, key 0 a beep, the last key list A,
//   labels "K0" "K1" "K7" "K8" where the version has them, bitmap 0 solid)
//   with the pages "home" (button "Play" at 10,20 and frame "Group" at 0,100)
//   and "second" (hidden; "Play" again at 0,0);
// - chain 1: "TV" (flags 0x22, extender byte 3, key 1 list B) with page "tv"
//   ("Stop" at 30,40); it is first reached through an alias of list B;
// - chain 2: "Off" (flags 0x80: not built), then "System" (flags 0x11).
// Button "Play": 60 x 30, list A, second text "more", font 2, bitmaps solid
// (active released) and 1-bit (active pressed). Button "Stop": 50 x 25, list
// B, font 9, bitmap solid (inactive released). Frame "Group": 100 x 50, font
// 200, children "Stop" at 5,6, an entry at position 0 and one marked skipped.
// List A: IR code "Power" (RC5 0 1; ids 0x0102 0x0304 5 6 in the 0x6xxxx
// family), delay 1000, beep 0x0A03E880, type-9 jump to the next page.
// List B: the same IR code, alias of "Play", key alias TV key 3, device alias
// TV, a timer (start daily 480 with a beep 0x0A0FA064, stop 0x1F 1020 with
// the IR code) and a type-3 jump to page "second".
// Header record: attributes 5, RF channel byte 3; name "Fixture config".
struct Fixture {
    std::vector<uint8_t> bytes;
    std::map<std::string, uint32_t> at; // record name -> position
    std::vector<uint32_t> recordStarts;
};
Fixture BuildFixture(uint32_t version);
std::vector<uint8_t> ZevFixture(uint32_t version);
// The committed fixture's file name of a version word: "v00060301.zev".
std::string ZevFixtureName(uint32_t version);

} // namespace izav::test::zev
