/*
 * Turns record structs into the bytes of a ZEV file, with a per-version Layout deciding sizes and
 * offsets. The builder starts with a zeroed header and appends records to one byte vector; a
 * record's position is the vector's size when it begins, and other records store that number as
 * their link. Links to records that come later are written afterwards through the Patch methods,
 * and Bytes() finishes a copy with the size word.
 */
#include "support/translator/zev_builder.h"

#include <cstdio>
#include <stdexcept>

namespace izav::test::zev {

// Fills in the smallest layout first, and the cases then override what differs. Hard key lists
// start at offset 20 with four bytes per key, and the labels follow directly: 8 keys end at 52, 10
// at 60, 16 at 84. A changed key count therefore moves the label, panel and flag offsets too. An
// unknown version throws.
Layout Layout::Of(uint32_t version) {
    Layout l{};
    l.version = version;
    l.extraHeaderWord = (version & 0x00020000) != 0;
    l.moduleSize = 65;
    l.keys = 8;
    l.labelOffsets = {{0, 52}, {1, 56}};
    l.firstPanel = 60;
    l.flags = 64;
    l.extender = -1;
    l.headerRecordSize = 10;
    l.channel = -1;
    l.screenHeight = 219;
    switch (version) {
    case 0x00000001:
    case 0x00080001:
        l.olderFamily = true;
        break;
    case 0x00020001:
    case 0x00060001:
        break;
    case 0x00000A01:
    case 0x00000B01:
        l.moduleSize = 100;
        l.keys = 16;
        l.labelOffsets = {{0, 84}, {1, 88}};
        l.firstPanel = 92;
        l.flags = 96;
        l.extender = 97;
        l.headerRecordSize = version == 0x00000A01 ? 12 : 16;
        l.channel = version == 0x00000A01 ? 10 : 15;
        l.colourRecords = l.colourModel = version == 0x00000B01;
        l.olderFamily = true;
        l.screenHeight = 270;
        break;
    case 0x00060201:
        l.moduleSize = 78;
        l.extender = 65;
        l.headerRecordSize = 16;
        l.channel = 15;
        break;
    case 0x00060301:
        l.moduleSize = 86;
        l.keys = 10;
        l.labelOffsets = {{0, 60}, {1, 64}, {7, 68}, {8, 72}};
        l.firstPanel = 76;
        l.flags = 80;
        l.extender = 81;
        l.headerRecordSize = 16;
        l.channel = 15;
        l.colourRecords = l.colourModel = true;
        break;
    default:
        throw std::invalid_argument("no layout for this version word");
    }
    // Tests the upper half of the word, so 0x00060001, 0x00060201 and 0x00060301 carry the ids,
    // while 0x00020001 does not.
    l.databaseIds = (version & 0xFFFF0000) == 0x00060000;
    return l;
}

// Entries with one operand keep it in the second word and leave the first 0; the device alias
// below is the exception and uses the first word. Code that patches an entry later must pick the
// matching word.
Entry IRCodeEntry(uint32_t code) {
    return {1, 0, code};
}
Entry ButtonAliasEntry(uint32_t button) {
    return {2, 0, button};
}
Entry JumpEntry(uint8_t type, uint32_t target) {
    return {type, 0, target};
}
Entry DelayEntry(uint32_t delay) {
    return {4, 0, delay};
}
Entry KeyAliasEntry(uint32_t module, uint32_t key) {
    return {5, module, key};
}
Entry DeviceAliasEntry(uint32_t module) {
    return {6, module, 0};
}
Entry TimerEntry(uint32_t timer) {
    return {7, 0, timer};
}
Entry BeepEntry(uint32_t word) {
    return {8, 0, word};
}

ModuleRecord ModuleLinkedTo(uint32_t next) {
    ModuleRecord m;
    m.next = next;
    return m;
}

PanelRecord PanelLinkedTo(uint32_t next) {
    PanelRecord p;
    p.next = next;
    return p;
}

ZevBuilder::ZevBuilder(uint32_t version) : m_layout(Layout::Of(version)) {
    // The header ends at 60, after the three chain words at 48, 52 and 56, or at 64 with the extra
    // word. The first record starts right behind it.
    m_bytes.assign(m_layout.extraHeaderWord ? 64 : 60, 0);
    Patch32(32, kMagic);
    Patch32(36, version);
}

// Numbers are stored high byte first; Put32 and the Patch methods build on the same order.
void ZevBuilder::Put16(uint16_t v) {
    Put8(static_cast<uint8_t>(v >> 8));
    Put8(static_cast<uint8_t>(v));
}

void ZevBuilder::Put32(uint32_t v) {
    Put16(static_cast<uint16_t>(v >> 16));
    Put16(static_cast<uint16_t>(v));
}

void ZevBuilder::Patch8(uint32_t at, uint8_t value) {
    // at() throws for a position beyond the bytes appended so far, so a patch can change a record
    // but not extend the file.
    m_bytes.at(at) = value;
}

void ZevBuilder::Patch16(uint32_t at, uint16_t value) {
    Patch8(at, static_cast<uint8_t>(value >> 8));
    Patch8(at + 1, static_cast<uint8_t>(value));
}

void ZevBuilder::Patch32(uint32_t at, uint32_t value) {
    Patch16(at, static_cast<uint16_t>(value >> 16));
    Patch16(at + 2, static_cast<uint16_t>(value));
}

void ZevBuilder::AddBytes(const std::vector<uint8_t>& bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

uint32_t ZevBuilder::AddString(std::string_view text) {
    // 127 is the largest length that leaves bit 7 of the length byte clear. AddRawString takes any
    // length byte, even one that disagrees with the text.
    if (text.size() > 127)
        throw std::invalid_argument("a string record holds at most 127 characters");
    return AddRawString(static_cast<uint8_t>(text.size()), text);
}

// Must run before the record's first byte is appended, since it notes the current end of the file
// as the start. AddBytes does not call it, so bytes added that way are not listed in
// RecordStarts().
uint32_t ZevBuilder::Begin() {
    m_starts.push_back(Position());
    return Position();
}

uint32_t ZevBuilder::AddRawString(uint8_t lengthByte, std::string_view bytes) {
    const uint32_t at = Begin();
    Put8(lengthByte);
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return at;
}

uint32_t ZevBuilder::AddBitmap(const std::vector<uint8_t>& record) {
    const uint32_t at = Begin();
    AddBytes(record);
    return at;
}

uint32_t ZevBuilder::AddSolidBitmap(uint16_t width, uint16_t height, uint8_t level) {
    const uint32_t at = Begin();
    Put16(8);
    Put16(width);
    Put16(height);
    // The level sits in bits 3 and 4 above the fixed low bits: level 1 gives 0x0F, level 3 gives
    // 0x1F. The whole record is the 8 bytes that its first word states.
    Put8(static_cast<uint8_t>(0x07 | ((level & 3) << 3)));
    Put8(0);
    return at;
}

void ZevBuilder::PutEntry(const Entry& e) {
    Put8(e.type);
    Put32(e.first);
    Put32(e.second);
}

uint32_t ZevBuilder::AddActionList(const std::vector<Entry>& entries, int count) {
    const uint32_t at = Begin();
    Put8(0);
    // A negative count means the real number of entries. Any other value is written as given, so a
    // test can make the count byte disagree with the entries that follow.
    Put8(static_cast<uint8_t>(count < 0 ? entries.size() : static_cast<size_t>(count)));
    for (const Entry& e : entries)
        PutEntry(e);
    return at;
}

uint32_t ZevBuilder::AddButton(const ButtonRecord& b) {
    const uint32_t at = Begin();
    Put16(b.width);
    Put16(b.height);
    Put32(b.actionList);
    Put32(b.label);
    Put32(b.secondText);
    Put8(b.fontCode);
    Put8(0);
    for (uint32_t bitmap : b.bitmaps)
        Put32(bitmap);
    // The four states follow one another. Colour records write a byte per entry, from entry 3 down
    // to 0, which makes the button 34 + 16 = 50 bytes. Grey records pack a state into one byte
    // with entry 0 in the top bits, so {3, 2, 1, 0} becomes 0xE4 and the button takes 38 bytes.
    for (const Colours& c : b.colours) {
        if (m_layout.colourRecords) {
            for (int e = 3; e >= 0; --e)
                Put8(c[static_cast<size_t>(e)]);
        } else {
            Put8(static_cast<uint8_t>(((c[0] & 3) << 6) | ((c[1] & 3) << 4) | ((c[2] & 3) << 2) |
                                      (c[3] & 3)));
        }
    }
    return at;
}

void ZevBuilder::PutChildren(const std::vector<Child>& children) {
    for (const Child& c : children) {
        // The cast keeps the two's complement bits, so a coordinate of -1 is stored as 0xFFFF. One
        // child takes 9 bytes.
        Put16(static_cast<uint16_t>(c.x));
        Put16(static_cast<uint16_t>(c.y));
        Put32(c.record);
        Put8(c.kind);
    }
}

uint32_t ZevBuilder::AddFrame(const FrameRecord& f) {
    const uint32_t at = Begin();
    const uint8_t count =
        static_cast<uint8_t>(f.childCount < 0 ? f.children.size() : size_t(f.childCount));
    Put16(f.width);
    Put16(f.height);
    Put32(f.name);
    Put32(f.bitmap);
    Put32(0);
    Put8(f.fontCode);
    if (m_layout.colourRecords) {
        for (int e = 3; e >= 0; --e)
            Put8(f.colours[static_cast<size_t>(e)]);
    } else {
        Put8(static_cast<uint8_t>(((f.colours[0] & 3) << 6) | ((f.colours[1] & 3) << 4) |
                                  ((f.colours[2] & 3) << 2) | (f.colours[3] & 3)));
    }
    Put8(0);
    Put8(count);
    PutChildren(f.children);
    return at;
}

uint32_t ZevBuilder::AddPanel(const PanelRecord& p) {
    const uint32_t at = Begin();
    Put32(p.next);
    // The hidden flag shares this word with the name's position, which is cut to 24 bits, so the
    // name string must lie below 0x01000000.
    Put32((p.hidden ? 0x80000000u : 0u) | (p.name & 0x00FFFFFF));
    Put8(0);
    Put8(static_cast<uint8_t>(p.childCount < 0 ? p.children.size() : size_t(p.childCount)));
    PutChildren(p.children);
    return at;
}

uint32_t ZevBuilder::AddModule(const ModuleRecord& m) {
    const uint32_t at = Begin();
    // The record is filled in a zeroed buffer of the version's size, because its fields sit at
    // varying offsets; whatever is not set stays 0.
    std::vector<uint8_t> record(m_layout.moduleSize, 0);
    auto put32 = [&record](size_t off, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            record.at(off + static_cast<size_t>(i)) = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    put32(0, m.next);
    put32(4, m.name);
    put32(8, m.bitmaps[0]);
    put32(12, m.bitmaps[1]);
    put32(16, m.actionList);
    for (const auto& [key, list] : m.keyLists) {
        // A key list outside the version's range throws, as its slot would overlap the labels:
        // with 8 keys, key 8 would land on offset 52.
        if (key < 0 || key >= m_layout.keys)
            throw std::invalid_argument("the version has no such hard key");
        put32(20 + 4 * static_cast<size_t>(key), list);
    }
    for (const auto& [key, label] : m.keyLabels) {
        // A label for a key without a slot is left out silently, so one ModuleRecord can serve
        // several versions.
        const auto it = m_layout.labelOffsets.find(key);
        if (it != m_layout.labelOffsets.end())
            put32(it->second, label);
    }
    put32(m_layout.firstPanel, m.firstPanel);
    record.at(m_layout.flags) = m.flags;
    if (m_layout.extender >= 0)
        record.at(static_cast<size_t>(m_layout.extender)) = m.extender;
    AddBytes(record);
    return at;
}

uint32_t ZevBuilder::AddIRCode(const IRCodeRecord& c) {
    const uint32_t at = Begin();
    const size_t fields = m_layout.databaseIds ? 12 : 6;
    // The length counts its own two bytes. Six words give 24 bytes with the database ids and 18
    // without.
    const size_t length = fields + 2 * c.words.size();
    Put16(static_cast<uint16_t>(c.length < 0 ? length : static_cast<size_t>(c.length)));
    Put32(c.label);
    if (m_layout.databaseIds) {
        Put16(c.brand);
        Put16(c.codeSet);
        Put8(c.device);
        Put8(c.function);
    }
    for (uint16_t w : c.words)
        Put16(w);
    return at;
}

uint32_t ZevBuilder::AddTimer(const TimerRecord& t) {
    const uint32_t at = Begin();
    Put32(0);
    Put8(t.startDays);
    Put8(0);
    Put16(t.startMinutes);
    Put8(t.stopDays);
    Put8(0);
    Put16(t.stopMinutes);
    // The start entry stands at offset 12 and the stop entry at 21, nine bytes each, which makes
    // the record 30 bytes long.
    PutEntry(t.start);
    PutEntry(t.stop);
    return at;
}

uint32_t ZevBuilder::AddHeaderRecord(uint32_t attributes, uint8_t channel) {
    const uint32_t at = Begin();
    std::vector<uint8_t> record(m_layout.headerRecordSize, 0);
    for (int i = 0; i < 4; ++i)
        record[static_cast<size_t>(i)] = static_cast<uint8_t>(attributes >> (24 - 8 * i));
    // Layouts without a channel byte ignore the argument.
    if (m_layout.channel >= 0)
        record[static_cast<size_t>(m_layout.channel)] = channel;
    AddBytes(record);
    return at;
}

std::vector<uint8_t> ZevBuilder::Bytes() const {
    // Works on a copy, so the builder's own size word stays 0 and more records can be added before
    // the next call.
    std::vector<uint8_t> out = m_bytes;
    const auto size = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i)
        out[40 + static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (24 - 8 * i));
    return out;
}

std::string ZevFixtureName(uint32_t version) {
    char name[32];
    std::snprintf(name, sizeof name, "v%08x.zev", version);
    return name;
}

} // namespace izav::test::zev
