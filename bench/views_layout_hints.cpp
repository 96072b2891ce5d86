// Update hint 104 (the selected item moved) with 10 open pages of 50 items
// each, against a floor measured in turns in the same run: repositioning the items
// of those 10 page views, which any reaction that re-lays the pages out must
// do. The hint may cost at most three times the floor; a run above that is
// reported as an error. Needs a display (make bench runs it under Xvfb).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/floor_timing.h"
#include "support/views/layout_fixture.h"

namespace {

constexpr int kPages = 10;
constexpr int kItems = 50;

struct HintFixture {
    std::unique_ptr<izav::test::LayoutFixture> f;

    HintFixture() {
        if (!izav::test::StartWx())
            return;
        f = std::make_unique<izav::test::LayoutFixture>(1.0f, 1280);
        CFolder* device = f->AddDevice(kPages, 240, 320);
        for (int p = 0; p < kPages; ++p) {
            auto* page = dynamic_cast<CFolderPage*>(device->GetFolder(p));
            for (int i = 0; i < kItems; ++i)
                f->AddItem(page, (i % 5) * 48, (i / 5) * 32, 40, 30);
            f->view->OpenPage(page, true);
        }
        // A button of the last page is selected, as after an arrow-key move.
        CViewPage* last = f->view->GetPageView(kPages - 1);
        const CRect r = last->GetWidget(0)->GetScrnCoordinates();
        f->view->SetSelection(r.left + 1, r.top + 1);
    }

    void Hint() { f->doc->UpdateAllViews(nullptr, CUpdateHint{HINT_SELECTION_POSITION}); }

    void Floor() {
        for (int i = 0; i < f->view->GetNrOfFolders(); ++i)
            f->view->GetPageView(i)->RepositionWidgets();
    }
};

HintFixture& Fixture() {
    static HintFixture fixture;
    return fixture;
}

void BM_Hint104TenPagesOf50Items(benchmark::State& state) {
    HintFixture& fx = Fixture();
    if (!fx.f) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state)
        fx.Hint();
    izav::bench::CheckAgainstFloor(
        state, [&] { fx.Hint(); }, [&] { fx.Floor(); }, 2000, 3.0,
        "the hint costs more than three times the floor");
}
BENCHMARK(BM_Hint104TenPagesOf50Items)->Unit(benchmark::kMicrosecond);

void BM_FloorRepositionTenPages(benchmark::State& state) {
    HintFixture& fx = Fixture();
    if (!fx.f) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state)
        fx.Floor();
}
BENCHMARK(BM_FloorRepositionTenPages)->Unit(benchmark::kMicrosecond);

} // namespace
