// Loading ZEV files: a fixture, a large configuration, and hostile files
// that the budgets must end early.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "support/temp_home.h"
#include "support/translator/zev_builder.h"
#include "support/translator/zev_load.h"
#include "translator/config/krf_doc.h"

namespace {

using namespace izav::test::zev;

// Writes the bytes to a file once, then loads it into a new document on each turn. `loads` is the
// result expected: with false, a load that succeeds is the error. Emptying the document is part of
// the measured time.
void LoadEach(benchmark::State& state, const std::vector<uint8_t>& bytes, bool loads) {
    const auto dir = izav::test::MakeTempDir("zevbench");
    const auto file = dir / "in.zev";
    WriteFileBytes(file, bytes);
    for (auto _ : state) {
        CKRFDoc doc;
        if (doc.LoadZEV(file) != loads)
            state.SkipWithError("unexpected load result");
        doc.DeleteContents();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    std::filesystem::remove_all(dir);
}

void BM_LoadFixture(benchmark::State& state) {
    LoadEach(state, ZevFixture(0x00060301), true);
}
BENCHMARK(BM_LoadFixture);

// Modules x 20 pages x 50 buttons, each button with a list of five actions
// of which one names an IR code shared by the module.
std::vector<uint8_t> LargeFile(int modules) {
    ZevBuilder b(0x00060301);
    const uint32_t bitmap = b.AddSolidBitmap(40, 20, 1);
    // Records are built from the inside out, since each one needs the values returned for those it
    // refers to. Each page is given the one built before it, 0 for the first, and the module takes
    // the last one built; modules are linked the same way. Ten modules make 200 pages and 10,000
    // buttons.
    uint32_t next = 0;
    for (int m = 0; m < modules; ++m) {
        const uint32_t code = b.AddIRCode(
            {b.AddString("code"), 1, 2, 3, 4, {0x5000, 0x0072, 1, 0, static_cast<uint16_t>(m), 1}});
        uint32_t page = 0;
        for (int p = 0; p < 20; ++p) {
            std::vector<Child> children;
            for (int i = 0; i < 50; ++i) {
                ButtonRecord button;
                button.label = b.AddString("button");
                button.bitmaps = {bitmap, 0, bitmap, 0};
                button.actionList =
                    b.AddActionList({IRCodeEntry(code), DelayEntry(100), BeepEntry(0x0A03E880),
                                     DelayEntry(5), JumpEntry(3, kNextPage)});
                // Five columns and ten rows: button 49 lands at x = 4 * 48 = 192, y = 9 * 20 =
                // 180.
                children.push_back({static_cast<int16_t>(i % 5 * 48),
                                    static_cast<int16_t>(i / 5 * 20), b.AddButton(button), 1});
            }
            page = b.AddPanel({page, b.AddString("page"), false, children});
        }
        ModuleRecord module;
        module.next = next;
        module.name = b.AddString("module");
        module.firstPanel = page;
        next = b.AddModule(module);
    }
    b.SetChain(1, next);
    return b.Bytes();
}

void BM_LoadLarge(benchmark::State& state) {
    LoadEach(state, LargeFile(static_cast<int>(state.range(0))), true);
}
BENCHMARK(BM_LoadLarge)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// A small file that unfolds into a huge tree: in each of three levels, all 255 children name the
// same inner record. That is 765 child entries, but 255 * 255 * 255 = 16,581,375 innermost items
// when every reference is followed. The flag makes the innermost item a button instead of an empty
// frame.
std::vector<uint8_t> FanOut(bool sharedButtons) {
    ZevBuilder b(0x00020001);
    const uint32_t module = b.AddModule({});
    b.SetChain(0, module);
    uint32_t inner = sharedButtons ? b.AddButton({}) : b.AddFrame({});
    uint8_t kind = sharedButtons ? 1 : 2;
    for (int level = 0; level < 3; ++level) {
        inner =
            b.AddFrame({10, 10, 0, 0, 0, {}, std::vector<Child>(255, Child{0, 0, inner, kind})});
        // Only the innermost record can be a button; from the second level on, the children are
        // frames.
        kind = 2;
    }
    // The module was added before its panel existed, so the panel is set on it afterwards.
    b.SetModuleFirstPanel(module, b.AddPanel({0, 0, false, {Child{0, 0, inner, 2}}}));
    return b.Bytes();
}

void BM_RefuseFrameFanOut(benchmark::State& state) {
    LoadEach(state, FanOut(false), false);
}
BENCHMARK(BM_RefuseFrameFanOut)->Unit(benchmark::kMillisecond);

void BM_RefuseWideFramesOfOneButton(benchmark::State& state) {
    LoadEach(state, FanOut(true), false);
}
BENCHMARK(BM_RefuseWideFramesOfOneButton)->Unit(benchmark::kMillisecond);

} // namespace
