// ZEV files written byte by byte from the record layouts of each file
// version, without the fixture builder: every offset, width and bit of the
// file header, the header, module, panel, frame, button, action list, IR code
// and timer records lands in the field it names.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/translator/zev_load.h"
#include "translator/config/krf_action_list.h"
#include "translator/config/krf_actions.h"
#include "translator/config/krf_bitmap.h"
#include "translator/config/krf_doc.h"
#include "translator/config/krf_ircode.h"
#include "translator/config/krf_module.h"
#include "translator/config/krf_widgets.h"

namespace {

using izav::test::zev::LoadZevBytes;

// Big-endian bytes appended one field at a time; positions are offsets.
class Bytes {
public:
    // The offset of the next byte to be written, so calling it just before a record gives that
    // record's position, and the difference of two calls gives a record's length.
    uint32_t At() const { return static_cast<uint32_t>(b.size()); }
    Bytes& U8(uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // The high part goes first, and U8 keeps just the low eight bits of what it gets. 1320 is
    // 0x0528, so U8 receives 0x05 and then 0x0528, which it cuts to 0x28.
    Bytes& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    Bytes& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    Bytes& Zero(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    // A 9-byte action entry.
    Bytes& Entry(uint8_t type, uint32_t first, uint32_t second) {
        return U8(type).U32(first).U32(second);
    }
    // A 9-byte child entry of a frame or page.
    Bytes& Child(int16_t x, int16_t y, uint32_t pos, uint8_t kind) {
        return U16(static_cast<uint16_t>(x)).U16(static_cast<uint16_t>(y)).U32(pos).U8(kind);
    }
    // Overwrites four bytes that are already in the buffer, high byte first (shifts 24, 16, 8, 0).
    // There is no range check, so the word must have been appended as a placeholder before. This
    // is how records that point forward or at themselves get their positions.
    void Patch32(uint32_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<uint32_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
    }
    // A string record: its length byte and the characters.
    uint32_t Str(const std::string& s) {
        // The position is taken before the length byte goes in, so references point at the length
        // byte and not at the first character. The length has one byte, so a text must stay within
        // 255 characters; no terminator follows it.
        const uint32_t at = At();
        U8(static_cast<uint32_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return at;
    }

    std::vector<uint8_t> b;
};

// Offsets of words in the file header, used as targets for Patch32. The name word lies in the
// zeroed leading block; the header record word and the three chain heads follow the size word at
// 40.
constexpr uint32_t kNameWord = 0;
constexpr uint32_t kHeaderRecordWord = 44;
constexpr uint32_t kChainWord[3] = {48, 52, 56};

// The file header: the leading block, the magic word 4B 52 46 00, the
// version word, the size (patched by Finish), the header record and three
// chain heads (patched), and the extra word of versions with bit 17.
Bytes FileHeader(uint32_t version, uint32_t magic = 0x4B524600) {
    Bytes f;
    // The 32 zero bytes put the magic at 32, the version at 36 and the size at 40. With the four
    // position words at 44 to 56 the header ends at 60, or at 64 when the extra word follows.
    f.Zero(32).U32(magic).U32(version).U32(0).U32(0).U32(0).U32(0).U32(0);
    if (version & 0x00020000)
        f.U32(0xA5A5A5A5);
    return f;
}

std::vector<uint8_t> Finish(Bytes f) {
    // The size word must equal the full length of the file, so records have to be complete before
    // this call. The builder comes in by value: the caller's copy keeps its unpatched size word.
    f.Patch32(40, f.At());
    return f.b;
}

// A solid white 40 x 20 bitmap record: no pixel data.
uint32_t SolidWhite(Bytes& f) {
    const uint32_t at = f.At();
    // The first word, 8, is also the length of the record in bytes: three words of two bytes and
    // two single bytes.
    f.U16(8).U16(40).U16(20).U8(0x1F).U8(0);
    return at;
}

struct Loaded {
    // Loading happens during construction, so a test can check ok, error and doc right after it.
    // The default values of ok and error are set before this body runs and cannot overwrite the
    // result.
    explicit Loaded(const std::vector<uint8_t>& bytes) { ok = LoadZevBytes(doc, bytes, &error); }
    CKRFModule* Home() const { return doc.FirstModule(0); }
    CKRFDoc doc;
    bool ok = false;
    std::string error;
};

// The cast gives null both for a null action and for an action of another class, so one ASSERT_NE
// on the result covers a missing entry and a wrongly typed one.
template <class T> T* As(CKRFAction* a) {
    return dynamic_cast<T*>(a);
}

// --- the base layouts (version 1, an older model) ---------------------------

TEST(ZevLayouts, BaseRecordsFieldByField) {
    // Version 1 has bit 17 clear, so the file header is 60 bytes long and the name string starts
    // at offset 60. The records below go in before whatever refers to them where possible;
    // references that cannot be known yet are written as 0 and patched.
    Bytes f = FileHeader(0x00000001);
    f.Patch32(kNameWord, f.Str("Cfg"));
    const uint32_t header = f.At();
    // Ten bytes with bits 1 and 2 set and bit 0 clear. The checks on HeaderFlag1, IsReadOnly and
    // HomePageFlag below therefore expect false, true and true.
    f.U32(0x00000006).Zero(6); // header record: flags 2 and 3
    f.Patch32(kHeaderRecordWord, header);

    const uint32_t moduleName = f.Str("Home"), k0 = f.Str("K0"), k1 = f.Str("K1");
    const uint32_t pageName = f.Str("Main"), label = f.Str("Ok"), second = f.Str("Alt");
    const uint32_t boxName = f.Str("Box"), codeLabel = f.Str("Power");
    // The bitmap is smaller than the 50 x 30 button that uses it, which is what makes the size
    // limit visible in the width and height checks further down.
    const uint32_t bitmap = SolidWhite(f);

    const uint32_t code = f.At(); // IR code: length 18, label, six words
    f.U16(18).U32(codeLabel).U16(0x5000).U16(0x0072).U16(1).U16(0).U16(0).U16(1);

    const uint32_t timer = f.At();
    // Twelve bytes precede the two action entries: four zeros, then day byte, zero byte and 16-bit
    // minutes for the start and again for the stop.
    f.Zero(4).U8(0x81).U8(0).U16(480).U8(0x7F).U8(0).U16(1320);
    f.Entry(4, 0, 10);         // start: delay 10
    // The second word packs three values: 0x0A in the top byte is the duration in steps of 10 ms
    // (10 x 10 = 100), 0x03E8 is 1000 Hz and 0x80 is volume 128.
    f.Entry(8, 0, 0x0A03E880); // stop: beep 1000 Hz, 100 ms, volume 128

    const uint32_t ownList = f.At();
    // The second byte counts the entries that follow, nine here. Seven of them come back as
    // actions: the type-3 entry becomes the jump target of the list and the empty entry is
    // dropped.
    f.U8(0).U8(9);
    f.Entry(8, 0, 0x0A0FA064); // beep 4000 Hz, 100 ms, volume 100
    f.Entry(4, 0, 1000);       // delay
    f.Entry(9, 0, 0xEEEEEEEE); // older model: a jump action to the next page
    f.Entry(3, 0, 0xCCCCCCCC); // older model: the list goes back
    f.Entry(1, 0, code);
    f.Entry(0, 0xFFFFFFFF, 0xFFFFFFFF); // empty entry
    // Position of the entry itself, whose type byte is at +0, first word at +1 and second word at
    // +5. The module is written last, so the first word is filled in through this position.
    const uint32_t keyAlias = f.At();
    f.Entry(5, 0, 3); // key 3 of the module (patched below)
    const uint32_t deviceAlias = f.At();
    f.Entry(6, 0, 0); // the module (patched below)
    f.Entry(7, 0, timer);

    const uint32_t keyList = f.At();
    f.U8(0).U8(1).Entry(4, 0, 7);

    const uint32_t buttonList = f.At();
    f.U8(0).U8(1);
    // The list has to name the button and the button has to name the list, so one of the two
    // positions is unknown when its record is written. The list goes first and its second word, at
    // +5, is patched once the button exists.
    const uint32_t selfAlias = f.At();
    f.Entry(2, 0, 0); // the button itself (patched below)

    const uint32_t button = f.At();
    // This part takes 18 bytes. Four bitmap words bring it to 34 and four colour bytes, one for
    // each state, to 38.
    f.U16(50).U16(30).U32(buttonList).U32(label).U32(second).U8(9).U8(0);
    f.U32(0).U32(0).U32(bitmap).U32(0); // bitmaps: active released only
    // Each byte holds four colour entries of two bits: E4 is 11 10 01 00, that is 3, 2, 1, 0, and
    // 1B is the reverse. Two bytes with mixed entries catch a swapped bit order, while 00 and FF
    // mark the last two states.
    f.U8(0xE4).U8(0x1B).U8(0x00).U8(0xFF);
    ASSERT_EQ(f.At() - button, 38u);
    f.Patch32(selfAlias + 5, button);

    const uint32_t frame = f.At();
    // The 20 bytes end with the font size code, one packed colour byte, a zero byte and the child
    // count, and the 9-byte child entries follow directly.
    f.U16(100).U16(60).U32(boxName).U32(0).Zero(4).U8(2).U8(0x1B).U8(0).U8(1);
    f.Child(3, 4, button, 1);
    ASSERT_EQ(f.At() - frame, 20u + 9);

    const uint32_t page = f.At();
    // Bit 31 of the name word marks the page as hidden and has to be masked off before the rest is
    // used as the string's position. The last byte counts three children, including the one that
    // the loader skips.
    f.U32(0).U32(0x80000000 | pageName).U8(0).U8(3);
    // The negative x is stored as two's complement, FF FB for -5, so this entry checks that the
    // coordinate is read as signed.
    f.Child(-5, 7, button, 1);
    f.Child(0, 0, frame, 2);
    f.Child(1, 1, button, 0x81); // skipped

    const uint32_t module = f.At();
    // Five words, eight key words, two label words and the page word put the flag byte at offset
    // 64. In 0x41, bit 0 is the read-only flag and bit 6 the template flag.
    f.U32(0).U32(moduleName).U32(bitmap).U32(0).U32(ownList);
    for (int k = 0; k < 8; ++k)
        f.U32(k == 7 ? keyList : 0);
    f.U32(k0).U32(k1).U32(page).U8(0x41);
    ASSERT_EQ(f.At() - module, 65u);
    // Both aliases carry the module in the first word of their entry, at +1. The key alias keeps
    // its key number, 3, in the second word, which stays untouched.
    f.Patch32(keyAlias + 1, module);
    f.Patch32(deviceAlias + 1, module);
    f.Patch32(kChainWord[0], module);

    const Loaded l(Finish(f));
    ASSERT_TRUE(l.ok) << l.error;
    EXPECT_EQ(l.doc.Name(), "Cfg");
    EXPECT_EQ(l.doc.VersionWord(), 0x00000001u);
    EXPECT_FALSE(l.doc.HeaderFlag1());
    EXPECT_TRUE(l.doc.IsReadOnly());
    EXPECT_TRUE(l.doc.HomePageFlag());
    EXPECT_FALSE(l.doc.IsFamilyA01B01());

    CKRFModule* home = l.Home();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->Name(), "Home");
    EXPECT_TRUE(home->IsTemplate());
    EXPECT_TRUE(home->IsReadOnly());
    EXPECT_FALSE(home->GetFlag(CKRFModule::kFlag2));
    EXPECT_FALSE(home->GetFlag(CKRFModule::kFlag3));
    EXPECT_EQ(home->KeyLabel(0), "K0");
    EXPECT_EQ(home->KeyLabel(1), "K1");
    ASSERT_NE(home->Bitmap(0), nullptr);
    EXPECT_EQ(home->Bitmap(0)->Width(), 40);
    EXPECT_EQ(home->Bitmap(1), nullptr);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(home->KeyActionList(k), nullptr) << k;
    ASSERT_NE(home->KeyActionList(7), nullptr);
    ASSERT_EQ(home->KeyActionList(7)->Count(), 1);
    // The delay of 7 belongs to the list in the last of the eight key words, so a shifted read of
    // the key table would show up here or in the null checks above.
    EXPECT_EQ(As<CKRFActionDelay>(home->KeyActionList(7)->At(0))->Delay(), 7u);

    CKRFActionList* list = home->ActionList();
    ASSERT_NE(list, nullptr);
    // The entries behind a dropped one move up: the IR code was the fifth entry in the file and is
    // action 3 here.
    ASSERT_EQ(list->Count(), 7);
    const auto* beep = As<CKRFActionBeep>(list->At(0));
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->Frequency(), 4000u);
    EXPECT_EQ(beep->Duration(), 100u);
    EXPECT_EQ(beep->Volume(), 100u);
    EXPECT_EQ(As<CKRFActionDelay>(list->At(1))->Delay(), 1000u);
    ASSERT_NE(As<CKRFActionJump>(list->At(2)), nullptr);
    EXPECT_EQ(As<CKRFActionJump>(list->At(2))->Target().kind, KRFJumpTarget::kNextPage);
    EXPECT_EQ(list->JumpTarget().kind, KRFJumpTarget::kGoBack);
    const auto* ir = As<CKRFActionIRCode>(list->At(3));
    ASSERT_NE(ir, nullptr);
    EXPECT_EQ(ir->Word(0), 0x5000);
    EXPECT_EQ(ir->Word(5), 1);
    // The two numbers in the text are the last two words of the code in decimal, 0 and 1 in this
    // record.
    EXPECT_EQ(ir->Text(1), "RC5 0 1");
    // This version's 18-byte record has no room for ids, so the brand id stays 0. The 24-byte
    // record in the 0x60001 test does carry them.
    EXPECT_EQ(ir->BrandId(), 0);
    const auto* key = As<CKRFActionAlias>(list->At(4));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->Type(), 5u);
    EXPECT_EQ(key->TargetModule(), home);
    EXPECT_EQ(key->KeyNumber(), 3);
    const auto* device = As<CKRFActionAlias>(list->At(5));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Type(), 6u);
    EXPECT_EQ(device->TargetModule(), home);
    const auto* t = As<CKRFActionTimer>(list->At(6));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Start().days, 0x81);
    EXPECT_EQ(t->Start().minutes, 480);
    EXPECT_EQ(t->Stop().days, 0x7F);
    EXPECT_EQ(t->Stop().minutes, 1320);
    ASSERT_NE(As<CKRFActionDelay>(t->Start().action), nullptr);
    EXPECT_EQ(As<CKRFActionDelay>(t->Start().action)->Delay(), 10u);
    const auto* stopBeep = As<CKRFActionBeep>(t->Stop().action);
    ASSERT_NE(stopBeep, nullptr);
    EXPECT_EQ(stopBeep->Frequency(), 1000u);
    EXPECT_EQ(stopBeep->Duration(), 100u);
    EXPECT_EQ(stopBeep->Volume(), 128u);

    CKRFPanel* p = home->FirstPage();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(home->PageCount(), 1);
    EXPECT_EQ(p->PageName(), "Main");
    EXPECT_TRUE(p->IsHidden());
    // The page record holds no size. The height depends on the file version: 219 here, 270 in the
    // 0xA01 and 0xB01 tests.
    EXPECT_EQ(p->Width(), 240);
    EXPECT_EQ(p->Height(), 219);
    ASSERT_EQ(p->ChildCount(), 2); // the entry of kind 0x81 is skipped
    int32_t x = 0, y = 0;
    // The frame was written after the button but is child 0, so the order of children differs from
    // the order of the entries in the file.
    auto* box = dynamic_cast<CKRFFrame*>(p->ChildAt(0, &x, &y));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsPage());
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    auto* b = dynamic_cast<CKRFButton*>(p->ChildAt(1, &x, &y));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, 7);

    EXPECT_EQ(box->Width(), 100);
    EXPECT_EQ(box->Height(), 60);
    EXPECT_EQ(box->FrameText(), "Box");
    EXPECT_EQ(box->FontSizeCode(), 2);
    EXPECT_EQ(box->Bitmap(), nullptr);
    const uint32_t boxColours[4] = {0, 1, 2, 3}; // 0x1B
    for (int e = 0; e < 4; ++e)
        EXPECT_EQ(box->Colour(e), boxColours[e]) << e;
    ASSERT_EQ(box->ChildCount(), 1);
    // Comparing pointers checks that a record reached from two places is built once and shared,
    // not read into a second object.
    EXPECT_EQ(box->ChildAt(0, &x, &y), b); // one button, placed twice
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);

    EXPECT_EQ(b->Width(), 40); // at most its bitmap's size
    EXPECT_EQ(b->Height(), 20);
    EXPECT_EQ(b->Label(), "Ok");
    EXPECT_EQ(b->SecondText(), "Alt");
    EXPECT_EQ(b->FontSizeCode(), 6); // 9: the last font
    EXPECT_EQ(b->Bitmap(0, 0), nullptr);
    EXPECT_EQ(b->Bitmap(0, 1), nullptr);
    EXPECT_EQ(b->Bitmap(1, 0), home->Bitmap(0)); // one bitmap record, one object
    EXPECT_EQ(b->Bitmap(1, 1), nullptr);
    // E4, 1B, 00, FF: entry 0 in the top two bits.
    const uint32_t colours[4][4] = {{3, 2, 1, 0}, {0, 1, 2, 3}, {0, 0, 0, 0}, {3, 3, 3, 3}};
    // The state number splits into the two state arguments: bit 1 is the first and bit 0 the
    // second. State 2 is therefore (1, 0), matching the third colour byte and the third bitmap
    // word.
    for (int s = 0; s < 4; ++s)
        for (int e = 0; e < 4; ++e)
            EXPECT_EQ(b->Colour(s >> 1, s & 1, e), colours[s][e]) << s << "," << e;
    ASSERT_NE(b->ActionList(), nullptr);
    ASSERT_EQ(b->ActionList()->Count(), 1);
    const auto* self = As<CKRFActionAlias>(b->ActionList()->At(0));
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->Type(), 2u);
    // The list refers back to the button that owns it, so the loader must be able to resolve a
    // button that is still being read, and resolve it to the same object.
    EXPECT_EQ(self->TargetButton(), b);
}

// --- 0xA01 and 0xB01 ---------------------------------------------------------

// A 0xA01 or 0xB01 module record of 100 bytes.
uint32_t Module100(Bytes& f, uint32_t name, uint32_t key15, uint32_t label0, uint32_t label1,
                   uint32_t page, uint8_t flags, uint8_t extender) {
    const uint32_t at = f.At();
    // Twenty bytes, then sixteen key words up to 84, two labels, the page word at 92, flags at 96,
    // extender at 97 and two bytes of padding.
    f.U32(0).U32(name).U32(0).U32(0).U32(0);
    for (int k = 0; k < 16; ++k)
        f.U32(k == 15 ? key15 : 0);
    f.U32(label0).U32(label1).U32(page).U8(flags).U8(extender).Zero(2);
    // EXPECT and not ASSERT, because the fatal form returns without a value and does not compile
    // in a function that returns one.
    EXPECT_EQ(f.At() - at, 100u);
    return at;
}

TEST(ZevLayouts, A01ModuleHeaderAndBaseWidgets) {
    Bytes f = FileHeader(0x00000A01);
    const uint32_t header = f.At();
    f.U32(0x00000001).Zero(6).U8(1).U8(0); // channel byte at 10
    f.Patch32(kHeaderRecordWord, header);
    const uint32_t name = f.Str("TV"), l0 = f.Str("A"), l1 = f.Str("B");
    const uint32_t keyList = f.At();
    f.U8(0).U8(1).Entry(4, 0, 15);
    const uint32_t button = f.At();
    // The same 38-byte layout as in version 1, with four packed colour bytes at the end; the 0xB01
    // version uses the 50-byte button instead.
    f.U16(20).U16(10).U32(0).U32(0).U32(0).U8(1).U8(0).Zero(16);
    f.U8(0xE4).U8(0xE4).U8(0xE4).U8(0xE4);
    const uint32_t frame = f.At();
    f.U16(30).U16(20).U32(0).U32(0).Zero(4).U8(0).U8(0xE4).U8(0).U8(1);
    f.Child(1, 2, button, 1);
    const uint32_t page = f.At();
    // The child kind is 0 here, while the other tests write frames as kind 2. The cast to
    // CKRFFrame below checks that 0 is read as a frame too.
    f.U32(0).U32(0).U8(0).U8(1).Child(0, 0, frame, 0);
    // Flag bit 4 is no flag before the 0x60001 family.
    f.Patch32(kChainWord[1], Module100(f, name, keyList, l0, l1, page, 0x10, 3));

    const Loaded l(Finish(f));
    ASSERT_TRUE(l.ok) << l.error;
    EXPECT_TRUE(l.doc.IsFamilyA01B01());
    EXPECT_TRUE(l.doc.HeaderFlag1());
    EXPECT_FALSE(l.doc.IsReadOnly());
    EXPECT_EQ(l.doc.RfChannel(), 1);
    CKRFModule* m = l.doc.FirstModule(1);
    ASSERT_NE(m, nullptr);
    // The record hangs on the second chain, so the first chain must stay empty: the three chain
    // heads are kept apart.
    EXPECT_EQ(l.doc.FirstModule(0), nullptr);
    EXPECT_EQ(m->Name(), "TV");
    EXPECT_EQ(m->RfExtender(), 3);
    EXPECT_EQ(m->KeyLabel(0), "A");
    EXPECT_EQ(m->KeyLabel(1), "B");
    for (int flag = 0; flag < 5; ++flag)
        EXPECT_FALSE(m->GetFlag(flag)) << flag;
    ASSERT_NE(m->KeyActionList(15), nullptr);
    EXPECT_EQ(As<CKRFActionDelay>(m->KeyActionList(15)->At(0))->Delay(), 15u);
    CKRFPanel* p = m->FirstPage();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Height(), 270);
    ASSERT_EQ(p->ChildCount(), 1);
    auto* fr = dynamic_cast<CKRFFrame*>(p->ChildAt(0)); // kind 0: a frame
    ASSERT_NE(fr, nullptr);
    EXPECT_EQ(fr->Width(), 30);
    for (int e = 0; e < 4; ++e)
        EXPECT_EQ(fr->Colour(e), uint32_t(3 - e)) << e;
    ASSERT_EQ(fr->ChildCount(), 1);
    auto* b = dynamic_cast<CKRFButton*>(fr->ChildAt(0));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Width(), 20);
    EXPECT_EQ(b->Height(), 10);
    EXPECT_EQ(b->FontSizeCode(), 1);
    for (int e = 0; e < 4; ++e)
        EXPECT_EQ(b->Colour(1, 1, e), uint32_t(3 - e)) << e;
}

// A 50-byte colour button: colour bytes 1..16 from offset 34.
uint32_t ColourButton(Bytes& f) {
    const uint32_t at = f.At();
    f.U16(20).U16(10).U32(0).U32(0).U32(0).U8(0).U8(0).Zero(16);
    // Sixteen different values, 10 to 160, all within one byte. A read that is off by a single
    // byte gives a wrong number instead of a matching one.
    for (uint32_t v = 1; v <= 16; ++v)
        f.U8(v * 10);
    EXPECT_EQ(f.At() - at, 50u);
    return at;
}

// Bytes 10, 20, 30, 40 of a state are its entries 3, 2, 1 and 0.
void ExpectColourBytes(const CKRFButton& b) {
    // State 0, entry 0 expects 10 * (0 + 3 + 1) = 40, the fourth byte. State 3, entry 0 expects 10
    // * (12 + 3 + 1) = 160, the last byte.
    for (int s = 0; s < 4; ++s)
        for (int e = 0; e < 4; ++e)
            EXPECT_EQ(b.Colour(s >> 1, s & 1, e), uint32_t(10 * (4 * s + (3 - e) + 1)))
                << s << "," << e;
}

TEST(ZevLayouts, B01ColourButtonFrameAndHeader) {
    Bytes f = FileHeader(0x00000B01);
    const uint32_t header = f.At();
    f.U32(0x00000004).Zero(11).U8(2); // channel byte at 15
    f.Patch32(kHeaderRecordWord, header);
    const uint32_t button = ColourButton(f);
    const uint32_t frame = f.At();
    // Four whole colour bytes stand where the base frame has one packed byte, which makes the
    // record 23 bytes instead of 20 and moves the child count to offset 22.
    f.U16(30).U16(20).U32(0).U32(0).Zero(4).U8(0).U8(50).U8(60).U8(70).U8(80).U8(0).U8(1);
    EXPECT_EQ(f.At() - frame, 23u);
    f.Child(2, 2, button, 1);
    const uint32_t page = f.At();
    f.U32(0).U32(0).U8(0).U8(1).Child(0, 0, frame, 2);
    f.Patch32(kChainWord[0], Module100(f, 0, 0, 0, 0, page, 0, 0));

    const Loaded l(Finish(f));
    ASSERT_TRUE(l.ok) << l.error;
    EXPECT_TRUE(l.doc.HomePageFlag());
    EXPECT_EQ(l.doc.RfChannel(), 2);
    ASSERT_NE(l.Home(), nullptr);
    EXPECT_EQ(l.Home()->RfExtender(), 0);
    CKRFPanel* p = l.Home()->FirstPage();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Height(), 270);
    auto* fr = dynamic_cast<CKRFFrame*>(p->ChildAt(0));
    ASSERT_NE(fr, nullptr);
    // The bytes 50, 60, 70, 80 come back in reverse, as in the button: the first byte in the file
    // is entry 3.
    const uint32_t frameColours[4] = {80, 70, 60, 50};
    for (int e = 0; e < 4; ++e)
        EXPECT_EQ(fr->Colour(e), frameColours[e]) << e;
    ASSERT_EQ(fr->ChildCount(), 1);
    auto* b = dynamic_cast<CKRFButton*>(fr->ChildAt(0));
    ASSERT_NE(b, nullptr);
    ExpectColourBytes(*b);
}

// --- the 0x60001 family ------------------------------------------------------

// A base-sized module record of 65 bytes (0x60001).
uint32_t Module65(Bytes& f, uint32_t list, uint32_t key0, uint8_t flags) {
    const uint32_t at = f.At();
    f.U32(0).U32(0).U32(0).U32(0).U32(list);
    for (int k = 0; k < 8; ++k)
        f.U32(k == 0 ? key0 : 0);
    // The page word, the third of these, is at offset 60. The test with the jumping pages relies
    // on that position when it patches its first page in.
    f.U32(0).U32(0).U32(0).U8(flags);
    EXPECT_EQ(f.At() - at, 65u);
    return at;
}

TEST(ZevLayouts, F60001IRCodeIdsFlagFourAndNewerJumps) {
    Bytes f = FileHeader(0x00060001);
    ASSERT_EQ(f.At(), 64u); // the extra word at 60
    const uint32_t header = f.At();
    f.U32(0x00000001).Zero(6);
    f.Patch32(kHeaderRecordWord, header);
    const uint32_t label = f.Str("Vol");
    const uint32_t code = f.At();
    // The ids, two of 16 bits and two of 8 bits, sit between the label and the six code words and
    // add six bytes to the 18 of the older record.
    f.U16(24).U32(label).U16(0x0102).U16(0x0304).U8(5).U8(6);
    f.U16(0x5000).U16(0x0072).U16(1).U16(0).U16(0x0011).U16(0x0022);
    const uint32_t list = f.At();
    // Four entries but just one action after loading: the three jump entries leave nothing in the
    // list, and the last of them decides its target.
    f.U8(0).U8(4);
    f.Entry(1, 0, code);
    f.Entry(3, 0, 0xCCCCCCCC); // newer model: going back is ignored
    f.Entry(9, 0, 0xEEEEEEEE); // newer model: a type-9 entry sets the target
    f.Entry(3, 0, 0xDDDDDDDD); // and the last one wins
    const uint32_t keyList = f.At();
    f.U8(0).U8(1).Entry(1, 0, code);
    f.Patch32(kChainWord[2], Module65(f, list, keyList, 0x10));

    const Loaded l(Finish(f));
    ASSERT_TRUE(l.ok) << l.error;
    EXPECT_TRUE(l.doc.HeaderFlag1());
    EXPECT_EQ(l.doc.RfChannel(), 0);
    CKRFModule* m = l.doc.FirstModule(2);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->GetFlag(CKRFModule::kFlag4));
    EXPECT_FALSE(m->IsTemplate());
    EXPECT_FALSE(m->IsReadOnly());
    EXPECT_FALSE(m->GetFlag(CKRFModule::kFlag2));
    EXPECT_FALSE(m->GetFlag(CKRFModule::kFlag3));
    CKRFActionList* a = m->ActionList();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->Count(), 1);
    EXPECT_EQ(a->JumpTarget().kind, KRFJumpTarget::kPreviousPage);
    auto* ir = As<CKRFActionIRCode>(a->At(0));
    ASSERT_NE(ir, nullptr);
    EXPECT_EQ(ir->BrandId(), 0x0102);
    EXPECT_EQ(ir->CodeSetId(), 0x0304);
    EXPECT_EQ(ir->DeviceId(), 5);
    EXPECT_EQ(ir->FunctionId(), 6);
    EXPECT_EQ(ir->Word(0), 0x5000);
    EXPECT_EQ(ir->Word(4), 0x0011);
    // 0x0011 and 0x0022 are 17 and 34, so the text again shows the last two code words in decimal.
    EXPECT_EQ(ir->Text(1), "RC5 17 34");
    ASSERT_NE(m->KeyActionList(0), nullptr);
    EXPECT_EQ(m->KeyActionList(0)->At(0), ir); // one record, one shared code
    // One use by the module's own list and one by the list of key 0.
    EXPECT_EQ(ir->UseCount(), 2);
}

// A 0x60201 module record of 78 bytes as the last record of the file, or
// cut by one byte.
std::vector<uint8_t> File60201(bool cut) {
    Bytes f = FileHeader(0x00060201);
    const uint32_t header = f.At();
    f.U32(0).Zero(11).U8(4);
    f.Patch32(kHeaderRecordWord, header);
    const uint32_t module = f.At();
    // The page word is at 60, the flags at 64 and the extender at 65; twelve more bytes complete
    // the 78. The flag byte 0x22 has bits 5 and 1 set.
    f.U32(0).Zero(56).U32(0).U8(0x22).U8(2).Zero(12);
    EXPECT_EQ(f.At() - module, 78u);
    f.Patch32(kChainWord[1], module);
    // The byte is removed before Finish, so the size word agrees with the shorter file. The load
    // then fails on the module record that runs past the end, and not on the size check of the
    // file header.
    if (cut)
        f.b.pop_back();
    return Finish(f);
}

TEST(ZevLayouts, F60201ModuleOfSeventyEightBytes) {
    const Loaded l(File60201(false));
    ASSERT_TRUE(l.ok) << l.error;
    EXPECT_EQ(l.doc.RfChannel(), 4);
    CKRFModule* m = l.doc.FirstModule(1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->RfExtender(), 2);
    EXPECT_TRUE(m->GetFlag(CKRFModule::kFlag2)); // bit 5
    EXPECT_TRUE(m->GetFlag(CKRFModule::kFlag3)); // bit 1
    EXPECT_FALSE(m->GetFlag(CKRFModule::kFlag4));

    const Loaded cut(File60201(true));
    EXPECT_FALSE(cut.ok);
    EXPECT_EQ(cut.error, ""); // a record error sets no message of its own
}

TEST(ZevLayouts, F60301TenKeysFourLabelsAndColourRecords) {
    Bytes f = FileHeader(0x00060301);
    const uint32_t header = f.At();
    f.U32(0).Zero(11).U8(7);
    f.Patch32(kHeaderRecordWord, header);
    std::vector<uint32_t> lists;
    for (uint32_t k = 0; k < 10; ++k) {
        lists.push_back(f.At());
        // Each list holds a different delay, 100 to 109, so the check below can tell which of the
        // ten key words a list came from.
        f.U8(0).U8(1).Entry(4, 0, 100 + k);
    }
    const uint32_t l0 = f.Str("L0"), l1 = f.Str("L1"), l7 = f.Str("L7"), l8 = f.Str("L8");
    const uint32_t button = ColourButton(f);
    const uint32_t page = f.At();
    f.U32(0).U32(0).U8(0).U8(1).Child(0, 0, button, 1);
    const uint32_t module = f.At();
    f.U32(0).U32(0).U32(0).U32(0).U32(0);
    for (uint32_t at : lists)
        f.U32(at);
    // The four label words belong to keys 0, 1, 7 and 8, not to four keys in a row. The page word
    // follows at 76, the flags at 80 and the extender at 81.
    f.U32(l0).U32(l1).U32(l7).U32(l8).U32(page).U8(0x01).U8(1).Zero(4);
    ASSERT_EQ(f.At() - module, 86u);
    f.Patch32(kChainWord[0], module);

    const Loaded l(Finish(f));
    ASSERT_TRUE(l.ok) << l.error;
    EXPECT_EQ(l.doc.RfChannel(), 7);
    CKRFModule* m = l.Home();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsReadOnly());
    EXPECT_EQ(m->RfExtender(), 1);
    for (int k = 0; k < 10; ++k) {
        ASSERT_NE(m->KeyActionList(k), nullptr) << k;
        EXPECT_EQ(As<CKRFActionDelay>(m->KeyActionList(k)->At(0))->Delay(), uint32_t(100 + k));
    }
    EXPECT_EQ(m->KeyActionList(10), nullptr);
    const char* labels[10] = {"L0", "L1", "", "", "", "", "", "L7", "L8", ""};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(m->KeyLabel(k), labels[k]) << k;
    ASSERT_NE(m->FirstPage(), nullptr);
    EXPECT_EQ(m->FirstPage()->Height(), 219);
    auto* b = dynamic_cast<CKRFButton*>(m->FirstPage()->ChildAt(0));
    ASSERT_NE(b, nullptr);
    ExpectColourBytes(*b);
}

// --- the file header ---------------------------------------------------------

struct HeaderCase {
    // Becomes the last part of the test's name, so it may contain just letters, digits and
    // underscores and must differ from case to case.
    const char* name;
    uint32_t version;
    uint32_t magic;
    int sizeDelta; // added to the size word
    size_t cutTo;  // the file cut to this many bytes; 0: not cut
    // The exact message expected; an empty text means that the load fails without setting one.
    const char* error;
};
class ZevHeaderBytes : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ZevHeaderBytes, RefusedWithTheirMessage) {
    const HeaderCase& c = GetParam();
    Bytes f = FileHeader(c.version, c.magic);
    f.Zero(16); // room for a header record of every version, all zero
    f.Patch32(kHeaderRecordWord, 64);
    std::vector<uint8_t> bytes = Finish(f);
    // Computed from the finished file and written after Finish, which would otherwise replace it
    // with the true size. A delta of 1 makes the word claim one byte more than the file has.
    const uint32_t size = static_cast<uint32_t>(static_cast<int>(bytes.size()) + c.sizeDelta);
    bytes[40] = static_cast<uint8_t>(size >> 24);
    bytes[41] = static_cast<uint8_t>(size >> 16);
    bytes[42] = static_cast<uint8_t>(size >> 8);
    bytes[43] = static_cast<uint8_t>(size);
    // Cutting comes last, since the size bytes at 40 to 43 must still exist when they are written.
    // At 39 bytes the version word has lost its last byte; at 50 the first chain head is cut in
    // half.
    if (c.cutTo)
        bytes.resize(c.cutTo);
    const Loaded l(bytes);
    EXPECT_FALSE(l.ok);
    EXPECT_EQ(l.error, c.error);
}

// The cases separate the stages of refusal. An unknown version or a cut version word gives no
// message, a wrong magic gives 007, a size word larger than the file 005, and header words that
// end too early 001.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZevHeaderBytes,
    ::testing::Values(HeaderCase{"UnknownVersion", 0x00060401, 0x4B524600, 0, 0, ""},
                      HeaderCase{"VersionZero", 0x00000000, 0x4B524600, 0, 0, ""},
                      HeaderCase{"VersionCut", 0x00000001, 0x4B524600, 0, 39, ""},
                      HeaderCase{"MagicLastByte", 0x00000001, 0x4B524601, 0, 0,
                                 "Error 007: Magic-id of file is wrong!"},
                      HeaderCase{"MagicAsText", 0x00000B01, 0x5A455600, 0, 0,
                                 "Error 007: Magic-id of file is wrong!"},
                      HeaderCase{"ShorterThanItsSize", 0x00060301, 0x4B524600, 1, 0,
                                 "Error 005: Headers of this file have wrong size!"},
                      HeaderCase{"HeaderWordsCut", 0x00000A01, 0x4B524600, 0, 50,
                                 "Error 001: Error occured during load of ZEV file!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZevLayouts, EmptyFileHeaderLoadsWithoutModules) {
    for (uint32_t version : {0x00000001u, 0x00020001u, 0x00080001u, 0x00000A01u, 0x00000B01u,
                             0x00060001u, 0x00060201u, 0x00060301u}) {
        Bytes f = FileHeader(version);
        // All position words are still 0, the header record's included, so this checks that 0
        // means no record and not a record at the start of the file.
        const Loaded l(Finish(f));
        EXPECT_TRUE(l.ok) << std::hex << version << " " << l.error;
        EXPECT_EQ(l.doc.VersionWord(), version);
        EXPECT_EQ(l.doc.ModuleCount(), 0);
    }
}

} // namespace

namespace {

// --- long chains of references -----------------------------------------------

// A device of `pages` pages, each with a button whose list jumps to the next
// page by its position: each page is first read through the jump on the
// page before it, inside that page's button (`inFrame`: inside a frame that
// holds the button).
std::vector<uint8_t> ForwardJumpPages(int pages, bool inFrame = false) {
    Bytes f = FileHeader(0x00020001);
    std::vector<uint32_t> pageAt(static_cast<size_t>(pages)), listAt(pageAt.size());
    for (size_t k = 0; k < pageAt.size(); ++k) {
        // A list here is 11 bytes, two of header and one 9-byte entry. Its position is kept
        // because the page it jumps to has not been written yet.
        listAt[k] = f.At();
        f.U8(0).U8(1).Entry(3, 0, 0); // the next page, patched below
        const uint32_t button = f.At();
        f.U16(20).U16(10).U32(listAt[k]).U32(0).U32(0).U8(0).U8(0).Zero(16).Zero(4);
        uint32_t child = button;
        // The page then holds the frame and the frame holds the button, which adds one more level
        // to every step from a page to the next.
        if (inFrame) {
            child = f.At();
            f.U16(30).U16(20).U32(0).U32(0).Zero(4).U8(0).U8(0).U8(0).U8(1);
            f.Child(0, 0, button, 1);
        }
        pageAt[k] = f.At();
        f.U32(0).U32(0).U8(0).U8(1).Child(0, 0, child, inFrame ? 2 : 1);
    }
    // Written as k + 1 < size so that an empty vector does not underflow. The last page keeps 0
    // both as its next page and as its jump target.
    for (size_t k = 0; k + 1 < pageAt.size(); ++k) {
        f.Patch32(pageAt[k], pageAt[k + 1]);         // the page chain
        // The 2 skips the list header and the 5 skips the entry's type byte and first word: a jump
        // has its page in the second word.
        f.Patch32(listAt[k] + 2 + 5, pageAt[k + 1]); // the jump
    }
    const uint32_t module = Module65(f, 0, 0, 0);
    f.Patch32(module + 60, pageAt[0]);
    f.Patch32(kChainWord[1], module);
    return Finish(f);
}

TEST(ZevLayouts, PagesFirstReachedByForwardJumpsLoad) {
    // With 600 pages, a loader that followed each jump as soon as it met it would nest 600 pages
    // deep, several calls for each. The third case reaches the pages through frames.
    for (const auto& [pages, inFrame] : {std::pair{40, false}, {600, false}, {100, true}}) {
        const Loaded l(ForwardJumpPages(pages, inFrame));
        ASSERT_TRUE(l.ok) << pages;
        CKRFModule* m = l.doc.FirstModule(1);
        ASSERT_NE(m, nullptr);
        // Every page is reachable both by the chain and by a jump, so the count also shows that
        // none is entered twice or left out.
        ASSERT_EQ(m->PageCount(), pages);
        CKRFWidget* first = m->Pages()[0]->ChildAt(0);
        if (inFrame)
            first = dynamic_cast<CKRFFrame*>(first)->ChildAt(0);
        const auto* b = dynamic_cast<CKRFButton*>(first);
        ASSERT_NE(b, nullptr);
        // The target has to be the very page object in the module's page list, not a second copy
        // made while the jump was read.
        EXPECT_EQ(b->ActionList()->JumpTarget().page, m->Pages()[1]);
    }
}

// `devices` device modules, each whose own list switches to the next one:
// each device is first built inside the one before.
TEST(ZevLayouts, DevicesFirstReachedByAliasesLoad) {
    constexpr int kDevices = 300;
    Bytes f = FileHeader(0x00000001);
    std::vector<uint32_t> moduleAt, listAt;
    for (int k = 0; k < kDevices; ++k) {
        listAt.push_back(f.At());
        // Type 6 takes its device from the first word of the entry, unlike the page jump above, so
        // the patch below goes to 2 + 1 and not 2 + 5.
        f.U8(0).U8(1).Entry(6, 0, 0); // the next device, patched below
        moduleAt.push_back(Module65(f, listAt.back(), 0, 0));
    }
    // The last device stays unpatched: the word 0 ends the chain, and its alias has no target
    // position.
    for (size_t k = 0; k + 1 < moduleAt.size(); ++k) {
        f.Patch32(moduleAt[k], moduleAt[k + 1]);       // the chain
        f.Patch32(listAt[k] + 2 + 1, moduleAt[k + 1]); // the alias
    }
    f.Patch32(kChainWord[1], moduleAt[0]);
    const Loaded l(Finish(f));
    ASSERT_TRUE(l.ok) << l.error;
    EXPECT_EQ(l.doc.ModuleCount(), kDevices);
    const auto* alias = As<CKRFActionAlias>(l.doc.FirstModule(1)->ActionList()->At(0));
    ASSERT_NE(alias, nullptr);
    // The target was built while the first device was being read, and must still end up among the
    // document's own modules.
    EXPECT_TRUE(l.doc.ContainsModule(alias->TargetModule()));
}

} // namespace
