// A bounded random-mutation run over the ZEV fixtures of every version:
// each mutant (bytes flipped, words pointed at other records or past the
// end, runs dropped, copied or swapped, the file cut) is loaded into a fresh
// document. Nothing may crash, hang, leak or touch freed memory (run under
// the sanitizers); a document that loads is walked through every reference
// it holds, and after it is emptied no bitmap may be left registered.
//
// A run loads a fixed number of mutants from a fixed seed, so it covers the
// same ground every time; IZAV_FUZZ_RUNS and IZAV_FUZZ_SEED change them.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdlib>
#include <iostream>
#include <random>
#include <set>

#include "support/temp_home.h"
#include "support/translator/zev_builder.h"
#include "support/translator/zev_load.h"
#include "translator/config/krf_action_list.h"
#include "translator/config/krf_bitmap.h"
#include "translator/config/krf_doc.h"
#include "translator/config/krf_ircode.h"
#include "translator/config/krf_module.h"
#include "translator/config/krf_widgets.h"
#include "translator/config/translate_app.h"

namespace {

using namespace izav::test::zev;
namespace fs = std::filesystem;

double EnvNumber(const char* name, double fallback) {
    const char* v = std::getenv(name);
    return v ? std::atof(v) : fallback;
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4 && at + static_cast<size_t>(i) < b.size(); ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

std::vector<uint8_t> Mutate(const Fixture& seed, std::vector<uint8_t> s, std::mt19937& rng) {
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    const int steps = 1 + static_cast<int>(pick(4));
    for (int i = 0; i < steps && s.size() > 64; ++i) {
        // Mostly past the file header, which has its own tests; sometimes
        // one of its positions (name, header record, chain heads).
        static const size_t kHeaderWords[] = {0, 44, 48, 52, 56};
        const size_t at =
            pick(16) == 0 ? kHeaderWords[pick(std::size(kHeaderWords))] : 64 + pick(s.size() - 64);
        switch (pick(7)) {
        case 0:
            s[at] ^= static_cast<uint8_t>(1 << pick(8));
            break;
        case 1: // a word pointing at another record: reads one kind as another
            Put32(s, at, seed.recordStarts[pick(seed.recordStarts.size())]);
            break;
        case 2: {
            static const uint32_t kWords[] = {0,          1,          0xFFFFFFFF, 0x7FFFFFFF,
                                              0x80000000, 0xEEEEEEEE, 0x0000FFFF, 64};
            Put32(s, at, kWords[pick(std::size(kWords))] ^ (pick(2) ? 0 : uint32_t(s.size())));
            break;
        }
        case 3: // a count or length byte at its limit
            s[at] = pick(2) ? 0xFF : 0x7F;
            break;
        case 4:
            s.erase(s.begin() + static_cast<std::ptrdiff_t>(at),
                    s.begin() + static_cast<std::ptrdiff_t>(std::min(s.size(), at + 1 + pick(40))));
            break;
        case 5: { // copy a run elsewhere
            const size_t len = std::min(s.size() - at, 1 + pick(60));
            const std::vector<uint8_t> run(s.begin() + static_cast<std::ptrdiff_t>(at),
                                           s.begin() + static_cast<std::ptrdiff_t>(at + len));
            s.insert(s.begin() + static_cast<std::ptrdiff_t>(64 + pick(s.size() - 64)), run.begin(),
                     run.end());
            break;
        }
        default:
            s.resize(at);
        }
    }
    // Mostly keep the size word true, so that the records are what is read.
    if (pick(8) != 0)
        Put32(s, 40, static_cast<uint32_t>(s.size()));
    return s;
}

// Touches everything a loaded document refers to, as the writers will.
class Walker {
public:
    void Module(CKRFModule* m) {
        (void)m->Name().size();
        List(m->ActionList());
        for (int k = 0; k < CKRFModule::kKeySlots; ++k)
            List(m->KeyActionList(k));
        for (CKRFPanel* p : m->Pages()) {
            EXPECT_EQ(p->Module(), m);
            Widget(p, 0);
        }
        for (int i = 0; i < 2; ++i) {
            if (CKRFBitmap* b = m->Bitmap(i)) {
                EXPECT_TRUE(TranslateApp().IsRegistered(b));
            }
        }
    }

private:
    void Widget(CKRFWidget* w, int depth) {
        ASSERT_LT(depth, 80);
        if (w->Kind() == CB_BUTTON) {
            auto* b = static_cast<CKRFButton*>(w);
            if (!m_buttons.insert(b).second)
                return;
            (void)b->Label().size();
            List(b->ActionList());
            return;
        }
        auto* f = static_cast<CKRFFrame*>(w);
        (void)f->FrameText().size();
        for (int i = 0; i < f->ChildCount(); ++i)
            Widget(f->ChildAt(i), depth + 1);
    }
    void Action(CKRFAction* a) {
        switch (a->Type()) {
        case ACTION_BUTTONALIAS:
            if (CKRFButton* b = static_cast<CKRFActionAlias*>(a)->TargetButton())
                (void)b->Label().size();
            (void)static_cast<CKRFActionAlias*>(a)->TargetPage();
            break;
        case ACTION_KEYALIAS:
        case ACTION_DEVICEALIAS:
            if (CKRFModule* m = static_cast<CKRFActionAlias*>(a)->TargetModule())
                (void)m->PageCount();
            break;
        case ACTION_JUMP:
            if (CKRFPanel* p = static_cast<CKRFActionJump*>(a)->Target().page)
                (void)p->PageName().size();
            break;
        case ACTION_TIMER: {
            auto* t = static_cast<CKRFActionTimer*>(a);
            for (CKRFAction* inner : {t->Start().action, t->Stop().action}) {
                if (!inner)
                    continue;
                EXPECT_NE(inner->Type(), ACTION_TIMER);
                Action(inner);
            }
            break;
        }
        case ACTION_IRCODE:
            EXPECT_GE(static_cast<CKRFActionIRCode*>(a)->UseCount(), 1);
            break;
        default:
            break;
        }
    }
    void List(CKRFActionList* l) {
        if (!l)
            return;
        for (int i = 0; i < l->Count(); ++i)
            Action(l->At(i));
        if (CKRFPanel* p = l->JumpTarget().page)
            (void)p->PageName().size();
    }
    std::set<CKRFButton*> m_buttons;
};

TEST(ZevReaderFuzz, MutatedFixturesNeverCrashOrLeak) {
    std::vector<Fixture> seeds;
    for (uint32_t v : kVersions)
        seeds.push_back(BuildFixture(v));
    const fs::path dir = izav::test::MakeTempDir("zevfuzz");
    const fs::path file = dir / "in.zev";

    std::mt19937 rng(static_cast<unsigned>(EnvNumber("IZAV_FUZZ_SEED", 20261219)));
    // About six seconds in the sanitizer build.
    const int total = static_cast<int>(EnvNumber("IZAV_FUZZ_RUNS", 36000));
    int runs = 0, loaded = 0;
    std::vector<uint8_t> input;
    while (runs < total) {
        const Fixture& seed = seeds[static_cast<size_t>(runs) % seeds.size()];
        // Mostly mutate a seed; sometimes keep mutating the last mutant.
        input = Mutate(seed, runs % 4 == 3 && input.size() > 64 ? input : seed.bytes, rng);
        ++runs;
        // A new file each time: truncating the last one would wait for its
        // data to reach the disk.
        fs::remove(file);
        WriteFileBytes(file, input);
        CKRFDoc doc;
        const bool read = doc.LoadZEV(file);
        // A load ends at 100 whatever it met.
        ASSERT_EQ(TranslateApp().GetProgress(), 100) << "run " << runs;
        if (read) {
            ++loaded;
            Walker walker;
            for (int chain = 0; chain < CKRFDoc::kChains; ++chain)
                for (CKRFModule* m = doc.BeginModules(chain); m; m = doc.NextModule(chain))
                    walker.Module(m);
            ASSERT_FALSE(::testing::Test::HasFailure()) << "run " << runs;
            // The writer takes whatever the reader accepted (the import
            // reader's side runs in the integration tests). Its files are
            // made durable, which costs far more than a load: one loaded
            // document in eight is written, so the reader still sees many.
            // The three dialects take turns; each document must parse.
            if (loaded % 8 == 1) {
                const fs::path out = dir / "out";
                const fs::path xml = out / "ConfigEdit.xml";
                fs::create_directories(out);
                const int dialect = static_cast<int>(loaded / 8 % 3);
                const bool written = dialect == 0   ? doc.WriteXmlV2(xml, 0)
                                     : dialect == 1 ? doc.WriteXmlV3(xml, 5)
                                                    : doc.WriteXmlV1(xml);
                EXPECT_TRUE(written) << "run " << runs << " dialect " << dialect;
                pugi::xml_document parsed;
                EXPECT_TRUE(parsed.load_file(xml.c_str())) << "run " << runs << " " << dialect;
                // The writer counts 96 steps for each module of its lists it
                // plans to write; a damaged document whose lists hold a
                // module no pass reaches ends short of 100, never beyond.
                const int progress = TranslateApp().GetProgress();
                EXPECT_TRUE(progress > 0 && progress <= 100) << "run " << runs;
                fs::remove_all(out);
            }
        }
        doc.DeleteContents();
        ASSERT_EQ(TranslateApp().RegisteredBitmapCount(), 0u) << "run " << runs;
    }
    fs::remove_all(dir);
    RecordProperty("runs", runs);
    std::cout << "fuzz: " << runs << " inputs, " << loaded << " loaded\n";
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, runs);
}

} // namespace
