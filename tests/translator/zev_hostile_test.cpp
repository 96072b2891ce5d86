// Hostile ZEV files: cut short, lying about counts and lengths, or looping
// and blowing up through their references. Each must fail its load cleanly,
// without a message of its own (the export then reports "Conversion Failed")
// but for the object budget, which names itself, and leave nothing behind:
// run under the sanitizers, with a CTest time limit as the guard against
// hangs.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "support/temp_home.h"
#include "support/translator/zev_builder.h"
#include "support/translator/zev_load.h"
#include "translator/config/krf_doc.h"
#include "translator/config/translate_app.h"
#include "translator/config/trx_api.h"

namespace {

using namespace izav::test::zev;

// Builds damaged or oversized ZEV files in memory and checks how the loader turns them down. Most
// inputs come from a ZevBuilder, which can write counts, lengths and positions that do not match
// the data, and go through ExpectRefused, the common check for an empty error text, an empty
// document and no registered bitmaps. The object budget is tested apart, since it has a message of
// its own. Two tests repeat a refusal through the exported conversion, and a last one shows that
// moderate nesting still loads. This version word is the default for cases that do not depend on
// an older layout.
constexpr uint32_t kNewer = 0x00020001;

void ExpectRefused(const std::vector<uint8_t>& bytes, const std::string& what) {
    CKRFDoc doc;
    // Starts with a text that the loader has to replace: an empty string afterwards shows that it
    // was cleared, not just left alone.
    std::string error = "unset";
    EXPECT_FALSE(LoadZevBytes(doc, bytes, &error)) << what;
    EXPECT_EQ(error, "") << what;
    EXPECT_EQ(doc.ModuleCount(), 0) << what;
    EXPECT_EQ(TranslateApp().RegisteredBitmapCount(), 0u) << what;
    // The loader ends its progress at 100 even when it refuses a file; the exported conversion is
    // the one that goes back to 0 after a failure.
    EXPECT_EQ(TranslateApp().GetProgress(), 100) << what;
}

// Every fixture cut at the start of each record, and one byte into it, with
// its size word telling the truth about the cut file.
class ZevCutFixture : public ::testing::TestWithParam<uint32_t> {};
TEST_P(ZevCutFixture, FailsAtEveryRecord) {
    const Fixture f = BuildFixture(GetParam());
    // Without any record starts the loop below would pass without testing a thing.
    ASSERT_FALSE(f.recordStarts.empty());
    for (uint32_t start : f.recordStarts) {
        // The first cut leaves the record out entirely, and the second leaves a single byte of it,
        // so both a position at the end of the file and a read running over the end are tried.
        for (uint32_t cut : {start, start + 1}) {
            std::vector<uint8_t> bytes(f.bytes.begin(), f.bytes.begin() + cut);
            // The file's size word is at offset 40, high byte first: a cut at 0x1234 writes 00 00
            // 12 34. With the old size left in, the file could be refused for the mismatch alone,
            // and the record reads would not be tested.
            for (int i = 0; i < 4; ++i)
                bytes[40 + static_cast<size_t>(i)] = static_cast<uint8_t>(cut >> (24 - 8 * i));
            ExpectRefused(bytes, "cut at " + std::to_string(cut));
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Versions, ZevCutFixture, ::testing::ValuesIn(kVersions),
                         [](const auto& info) { return ZevFixtureName(info.param).substr(0, 9); });

// One damaged file as a recipe: the builder is made for `version`, then `build` fills it. `what`
// labels the failures and is also turned into the test's name.
struct HostileCase {
    const char* what;
    uint32_t version;
    std::function<void(ZevBuilder&)> build; // sets the chain heads itself
};
class ZevHostile : public ::testing::TestWithParam<HostileCase> {};
TEST_P(ZevHostile, IsRefused) {
    ZevBuilder b(GetParam().version);
    GetParam().build(b);
    ExpectRefused(b.Bytes(), GetParam().what);
}

// A home module (chain 0) whose first page is added by `page` afterwards, so
// that the page can be the file's last record.
std::function<void(ZevBuilder&)> LastPage(std::function<uint32_t(ZevBuilder&)> page) {
    return [page](ZevBuilder& b) {
        const uint32_t module = b.AddModule({});
        b.SetChain(0, module);
        // The page is added before its position is stored in the module. Were the module written
        // last, a read past the page's children would run into the module's bytes and not off the
        // end of the file.
        b.SetModuleFirstPanel(module, page(b));
    };
}

// A home module whose own action list position is the word `list`
// returns; the list is added last.
std::function<void(ZevBuilder&)> LastList(std::function<uint32_t(ZevBuilder&)> list) {
    return [list](ZevBuilder& b) {
        const uint32_t module = b.AddModule({});
        b.SetChain(0, module);
        // The list is appended first, and its position is then written back into the module, 16
        // bytes from the module's start.
        b.Patch32(module + 16, list(b));
    };
}

// Frames `depth` deep on the home page, each the only child of the one before.
void NestedFrames(ZevBuilder& b, int depth) {
    const uint32_t module = b.AddModule({});
    b.SetChain(0, module);
    // Works from the inside out, because a frame has to know its child's position when it is
    // added.
    uint32_t inner = b.AddButton({});
    // The kind of the child about to be placed: 1 for the button in the middle, then 2 once a
    // frame has been wrapped around it.
    uint8_t kind = 1;
    for (int i = 0; i < depth; ++i) {
        inner = b.AddFrame({10, 10, 0, 0, 0, {}, {Child{0, 0, inner, kind}}});
        kind = 2;
    }
    // The page holds the outermost frame; with a depth of 0 it would hold the button itself, which
    // is why `kind` is passed on.
    b.SetModuleFirstPanel(module, b.AddPanel({0, 0, false, {Child{0, 0, inner, kind}}}));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ZevHostile,
    ::testing::Values(
        // --- counts and lengths past the end of the file
        HostileCase{"page child count past the end", kNewer, LastPage([](ZevBuilder& b) {
                        // The last argument replaces the true child count: one child is stored and
                        // 255 are claimed.
                        return b.AddPanel({0, 0, false, {Child{0, 0, b.AddButton({}), 1}}, 255});
                    })},
        HostileCase{"frame child count past the end", kNewer, LastPage([](ZevBuilder& b) {
                        // The page names the frame that follows it and ends the file.
                        const uint32_t frame = b.Position() + 10 + 9;
                        // The frame's position is worked out ahead of time: 10 bytes for the page
                        // and 9 for its one child lie between here and the frame, which is written
                        // next.
                        const uint32_t page = b.AddPanel({0, 0, false, {Child{0, 0, frame, 2}}});
                        b.AddFrame({10, 10, 0, 0, 0, {}, {}, 200});
                        return page;
                    })},
        HostileCase{"action entry count past the end", kNewer, LastList([](ZevBuilder& b) {
                        // Two entries are stored and 100 claimed, so reading on runs off the end
                        // of the file.
                        return b.AddActionList({DelayEntry(1), DelayEntry(2)}, 100);
                    })},
        HostileCase{"string length past the end", kNewer,
                    [](ZevBuilder& b) {
                        const uint32_t module = b.AddModule({});
                        b.SetChain(0, module);
                        // The string claims 100 characters and has three, and nothing follows it
                        // in the file.
                        b.Patch32(module + 4, b.AddRawString(100, "abc"));
                    }},
        HostileCase{"IR code length past the end", kNewer, LastList([](ZevBuilder& b) {
                        const uint32_t list = b.Position();
                        // A list with one entry takes 11 bytes, so list + 11 is where the IR code
                        // added next begins.
                        b.AddActionList({IRCodeEntry(list + 11)});
                        b.AddIRCode({0, 0, 0, 0, 0, {0x5000, 0x0072, 1, 0, 0, 1}, 2000});
                        return list;
                    })},
        HostileCase{"IR code counts past its words", kNewer, LastList([](ZevBuilder& b) {
                        const uint32_t list = b.Position();
                        b.AddActionList({IRCodeEntry(list + 11)});
                        // Here the record's length is true but its contents are not: the fourth
                        // word claims 9, and only two words follow it.
                        b.AddIRCode({0, 0, 0, 0, 0, {0x0000, 0x0073, 0, 9, 1, 2}});
                        return list;
                    })},
        HostileCase{"bitmap size past the end", kNewer,
                    [](ZevBuilder& b) {
                        ModuleRecord m;
                        m.bitmaps[0] = b.Position();
                        // The size word 01 F4 claims 500 bytes, where 9 are written and only a
                        // module comes after them.
                        b.AddBytes({0x01, 0xF4, 0x00, 0x0A, 0x00, 0x02, 0x18, 0x00, 0xFF});
                        // The chain head is set to the current position just before the module is
                        // added there.
                        b.SetChain(0, b.Position());
                        b.AddModule(m);
                    }},
        HostileCase{"bitmap at the last byte", kNewer,
                    [](ZevBuilder& b) {
                        const uint32_t module = b.AddModule({});
                        b.SetChain(0, module);
                        b.Patch32(module + 8, b.Position());
                        // One byte is not even enough for the record's two-byte size word.
                        b.AddBytes({0x00});
                    }},
        HostileCase{
            "bitmap the converter refuses", kNewer,
            [](ZevBuilder& b) {
                ModuleRecord m;
                // The record is complete, but its width of 0x00F1 is 241, one more than the 240
                // that the bitmap reader takes.
                m.bitmaps[1] = b.AddBitmap({0x00, 0x08, 0x00, 0xF1, 0x00, 0x02, 0x07, 0x00});
                b.SetChain(0, b.AddModule(m));
            }},
        HostileCase{"key list at the top of the position range", 0x00000A01,
                    [](ZevBuilder& b) {
                        ModuleRecord m;
                        // Adding 16 or more to 0xFFFFFFF0 wraps round in 32 bits to a small
                        // number, so a bounds check done on such a sum would let the position
                        // through.
                        m.keyLists = {{15, 0xFFFFFFF0}};
                        b.SetChain(0, b.AddModule(m));
                    }},
        HostileCase{"child at position 0xFFFFFFFF", kNewer, LastPage([](ZevBuilder& b) {
                        // The highest 32-bit position: one more wraps round to 0.
                        return b.AddPanel({0, 0, false, {Child{0, 0, 0xFFFFFFFF, 1}}});
                    })},
        HostileCase{"header record past the end", kNewer,
                    [](ZevBuilder& b) {
                        b.SetChain(0, b.AddModule({}));
                        // The record begins within the file, but just two bytes are left for it.
                        b.SetHeaderRecord(b.Position() - 2);
                    }},
        HostileCase{"name past the end", kNewer,
                    [](ZevBuilder& b) {
                        b.SetChain(0, b.AddModule({}));
                        b.SetName(0x7FFFFFFF);
                    }},
        HostileCase{"module cut at 77 of 78 bytes", 0x00060201,
                    [](ZevBuilder& b) {
                        // Chain 2 gets a sound module, so the short one at the end of the file is
                        // what causes the refusal.
                        b.SetChain(2, b.AddModule({}));
                        b.SetChain(1, b.Position());
                        b.AddBytes(std::vector<uint8_t>(77, 0));
                    }},
        HostileCase{"module cut at 99 of 100 bytes", 0x00000B01,
                    [](ZevBuilder& b) {
                        // One byte short of the layout's 100. All bytes are zero, so no position
                        // in it can cause the refusal before the length does.
                        b.SetChain(1, b.Position());
                        b.AddBytes(std::vector<uint8_t>(99, 0));
                    }},
        // --- loops
        HostileCase{"a module naming itself as next", kNewer,
                    [](ZevBuilder& b) {
                        const uint32_t m = b.AddModule({});
                        // The link can only be set after the module has been added, when its
                        // position is known.
                        b.SetModuleNext(m, m);
                        b.SetChain(1, m);
                    }},
        HostileCase{"modules A, B, A", kNewer,
                    [](ZevBuilder& b) {
                        const uint32_t a = b.AddModule({});
                        const uint32_t second = b.AddModule(ModuleLinkedTo(a));
                        // The second module was linked to the first as it was made; closing the
                        // loop needs this later patch, since the second one's position was not
                        // known before.
                        b.SetModuleNext(a, second);
                        b.SetChain(2, a);
                    }},
        HostileCase{"a module in two chains", kNewer,
                    [](ZevBuilder& b) {
                        // There is no loop in the links here: each chain would end by itself, but
                        // the same module would belong to both.
                        const uint32_t m = b.AddModule({});
                        b.SetChain(0, m);
                        b.SetChain(2, m);
                    }},
        HostileCase{"a chain running into another", kNewer,
                    [](ZevBuilder& b) {
                        const uint32_t shared = b.AddModule({});
                        b.SetChain(0, shared);
                        // Only the second module of this chain is shared, so checking the chain
                        // heads against each other would not find it.
                        b.SetChain(1, b.AddModule(ModuleLinkedTo(shared)));
                    }},
        HostileCase{"a page in two modules' chains", kNewer,
                    [](ZevBuilder& b) {
                        // Both modules name the same first page. A button may be placed twice and
                        // stays one object, but a page belongs to one module.
                        const uint32_t page = b.AddPanel({});
                        ModuleRecord m;
                        m.firstPanel = page;
                        b.SetChain(0, b.AddModule(m));
                        b.SetChain(1, b.AddModule(m));
                    }},
        HostileCase{"pages P, Q, P", kNewer,
                    [](ZevBuilder& b) {
                        const uint32_t p = b.AddPanel({});
                        b.SetPanelNext(p, b.AddPanel(PanelLinkedTo(p)));
                        ModuleRecord m;
                        m.firstPanel = p;
                        b.SetChain(0, b.AddModule(m));
                    }},
        HostileCase{"a page naming itself as next", kNewer,
                    [](ZevBuilder& b) {
                        const uint32_t p = b.AddPanel({});
                        b.SetPanelNext(p, p);
                        ModuleRecord m;
                        m.firstPanel = p;
                        b.SetChain(0, b.AddModule(m));
                    }},
        HostileCase{"a frame its own child", kNewer, LastPage([](ZevBuilder& b) {
                        // The position is taken before the frame is added, so the frame can name
                        // itself as its child.
                        const uint32_t f = b.Position();
                        b.AddFrame({10, 10, 0, 0, 0, {}, {Child{0, 0, f, 2}}});
                        return b.AddPanel({0, 0, false, {Child{0, 0, f, 2}}});
                    })},
        HostileCase{
            "frames A, B, A", 0x00060301, LastPage([](ZevBuilder& b) {
                const uint32_t a = b.Position();
                b.AddFrame({10, 10, 0, 0, 0, {}, {Child{0, 0, 0, 2}}});
                const uint32_t second = b.AddFrame({10, 10, 0, 0, 0, {}, {Child{0, 0, a, 2}}});
                // The child list starts 23 bytes into a frame of this version, and the child's
                // position comes after 4 bytes of coordinates; the placeholder 0 stored above is
                // replaced by the second frame.
                b.Patch32(a + 23 + 4, second);
                return b.AddPanel({0, 0, false, {Child{0, 0, a, 2}}});
            })},
        // --- blow-ups
        HostileCase{
            "a 255-way frame fan-out", kNewer, LastPage([](ZevBuilder& b) {
                // Frames are read anew for every reference: 255 to the power of
                // the depth of them, each with the room for its children.
                uint32_t inner = b.AddFrame({});
                // Four frame records are enough for 255 x 255 x 255 = 16,581,375 readings of the
                // innermost one, so the size of the file says nothing about the work it asks for.
                for (int level = 0; level < 3; ++level)
                    inner = b.AddFrame(
                        {10, 10, 0, 0, 0, {}, std::vector<Child>(255, Child{0, 0, inner, 2})});
                return b.AddPanel({0, 0, false, {Child{0, 0, inner, 2}}});
            })},
        HostileCase{"frames nested 70 deep", kNewer, [](ZevBuilder& b) { NestedFrames(b, 70); }},
        HostileCase{"modules nested through key aliases", kNewer,
                    [](ZevBuilder& b) {
                        // Each module's own list names the next module: built inside
                        // the one before, deeper than the stack may go.
                        uint32_t inner = b.AddModule({});
                        // Built from the innermost module outwards: each list needs the position
                        // of the module it names, and each module the position of its list.
                        for (int i = 0; i < 1100; ++i) {
                            ModuleRecord m;
                            m.actionList = b.AddActionList({KeyAliasEntry(inner, 0)});
                            inner = b.AddModule(m);
                        }
                        // Only the outermost module is in a chain; the others can be reached
                        // through the aliases alone.
                        b.SetChain(1, inner);
                    }}),
    [](const auto& info) {
        std::string name = info.param.what;
        // Test names take only letters, digits and underscores, so any other character becomes an
        // underscore; two labels that differ in nothing else would clash. The cast is needed
        // because isalnum is undefined for negative char values.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// Buttons on `pages` pages of 255, each reading one list of 255 actions
// anew: about 66,000 objects a page.
std::vector<uint8_t> ButtonsOfOneLongList(int pages) {
    ZevBuilder b(kNewer);
    // The list is stored once and each button refers to it, which keeps the file small while the
    // loaded objects multiply.
    const uint32_t list = b.AddActionList(std::vector<Entry>(255, DelayEntry(1)));
    ButtonRecord button;
    button.actionList = list;
    ModuleRecord m;
    uint32_t next = 0;
    for (int page = 0; page < pages; ++page) {
        std::vector<Child> children;
        for (int i = 0; i < 255; ++i)
            children.push_back({0, 0, b.AddButton(button), 1});
        // Each page names the one added before it as its next, and the first gets 0, which ends
        // the chain.
        next = b.AddPanel({next, 0, false, children});
    }
    // The page added last is therefore the module's first.
    m.firstPanel = next;
    b.SetChain(0, b.AddModule(m));
    return b.Bytes();
}

// The exact text that the loader gives and the export has to pass on unchanged; both budget tests
// compare against it.
constexpr const char* kTooManyObjects =
    "Error 013: The ZEV file would make more than 1,000,000 objects!";

// A file that asks for more objects than one load builds may be sound: it
// is refused with the budget's own message, not as a damaged file; a little
// less still loads.
TEST(ZevObjectBudget, IsRefusedWithItsOwnMessage) {
    std::string error;
    {
        CKRFDoc doc;
        // Fifteen pages at about 66,000 objects make 990,000, just below the limit.
        EXPECT_TRUE(LoadZevBytes(doc, ButtonsOfOneLongList(15), &error)) << error;
        doc.DeleteContents();
    }
    CKRFDoc doc;
    // Seventeen pages make about 1,122,000, over the limit by little more than a page, so the two
    // loads hold the limit between them.
    EXPECT_FALSE(LoadZevBytes(doc, ButtonsOfOneLongList(17), &error));
    EXPECT_EQ(error, kTooManyObjects);
    EXPECT_EQ(doc.ModuleCount(), 0);
    EXPECT_EQ(TranslateApp().RegisteredBitmapCount(), 0u);
    EXPECT_EQ(TranslateApp().GetProgress(), 100);
}

// Through the export, a refused record ends as the conversion's failure.
TEST(ZevHostileExport, ACutFileEndsAsConversionFailed) {
    const auto dir = izav::test::MakeTempDir("trx");
    auto bytes = ZevFixture(0x00000B01);
    // Takes 20 bytes off the end, after which the size word is rewritten so that the file does not
    // contradict its own length.
    bytes.resize(bytes.size() - 20);
    for (int i = 0; i < 4; ++i)
        bytes[40 + static_cast<size_t>(i)] = static_cast<uint8_t>(bytes.size() >> (24 - 8 * i));
    WriteFileBytes(dir / "in.zev", bytes);
    const std::string zev = (dir / "in.zev").string(), xml = (dir / "out.xml").string();
    EXPECT_EQ(TRX_ZEV2XML_V_2_0(zev.c_str(), xml.c_str(), "MQ310"), 0);
    char* error = TRX_GetLastError();
    ASSERT_NE(error, nullptr);
    // The loader gives no text for a damaged record, so the export reports its general message.
    EXPECT_STREQ(error, "Error 011: Conversion Failed");
    TRX_FreeString(error);
    EXPECT_EQ(TRX_GetProgress(), 0);
    // A refused file must not leave a partly written result at the output path.
    EXPECT_FALSE(std::filesystem::exists(xml));
    std::filesystem::remove_all(dir);
}

// The export keeps the budget's message and writes nothing.
TEST(ZevHostileExport, TheObjectBudgetKeepsItsMessage) {
    const auto dir = izav::test::MakeTempDir("trx");
    WriteFileBytes(dir / "in.zev", ButtonsOfOneLongList(17));
    const std::string zev = (dir / "in.zev").string(), xml = (dir / "out.xml").string();
    EXPECT_EQ(TRX_ZEV2XML_V_2_0(zev.c_str(), xml.c_str(), "LZK1700"), 0);
    char* error = TRX_GetLastError();
    ASSERT_NE(error, nullptr);
    // A message set by the loader has to win over the general "Conversion Failed".
    EXPECT_STREQ(error, kTooManyObjects);
    TRX_FreeString(error);
    EXPECT_EQ(TRX_GetProgress(), 0);
    EXPECT_FALSE(std::filesystem::exists(xml));
    std::filesystem::remove_all(dir);
}

TEST(ZevNesting, FramesThirtyDeepStillLoad) {
    ZevBuilder b(kNewer);
    // Thirty frames load while the seventy tried above are refused, so a change to the nesting
    // limit has to stay between the two.
    NestedFrames(b, 30);
    CKRFDoc doc;
    std::string error;
    EXPECT_TRUE(LoadZevBytes(doc, b.Bytes(), &error)) << error;
}

} // namespace
