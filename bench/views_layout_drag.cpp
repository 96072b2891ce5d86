// One drag-over step of 100 selected items with 20 pages open (the outline
// moved by a pixel, the placement tests of every item over the open pages,
// and the outline painted), against a floor measured in turns in the same run: one
// blit of the same group picture and the two strip refreshes that any
// moving outline needs. The step may cost at most three times the floor; a
// run above that is reported as an error. Needs a display.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include <wx/dcmemory.h>

#include "bench/floor_timing.h"
#include "editor/documents/drag_drop_data.h"
#include "editor/views/items/view_page.h"
#include "support/views/layout_fixture.h"

namespace {

constexpr int kPages = 20;
constexpr int kItems = 100;

struct DragFixture {
    std::unique_ptr<izav::test::LayoutFixture> f;
    wxBitmap target;
    wxBitmap group;
    CRect outline;
    // Each side's own pixel back and forth: in turns, one toggle shared by
    // both would leave the drag at the same place at every step.
    int step = 0, floorStep = 0;
    wxPoint grab;

    DragFixture() {
        if (!izav::test::StartWx())
            return;
        f = std::make_unique<izav::test::LayoutFixture>(1.0f, 1280);
        CFolder* device = f->AddDevice(kPages, 240, 320);
        CFolderPage* last = nullptr;
        for (int p = 0; p < kPages; ++p) {
            last = dynamic_cast<CFolderPage*>(device->GetFolder(p));
            f->view->OpenPage(last, true);
        }
        for (int i = 0; i < kItems; ++i)
            f->AddItem(last, (i % 10) * 24, (i / 10) * 30, 20, 20);
        f->doc->UpdateAllViews(nullptr, CUpdateHint{HINT_SELECTION_CHANGED, last, nullptr});
        // Every item of the last page selected, the drag grabbed on the first.
        CViewPage* view = f->view->FindPageView(last);
        const CRect first = view->GetWidget(0)->GetScrnCoordinates();
        const CRect client = f->view->RecalculateRect(first);
        f->view->SetSelection(client.left + 1, client.top + 1);
        f->view->OnEditSelectAll();
        grab = wxPoint(client.left + 1, client.top + 1);
        f->view->StartDrag(CScrollViewRIV4100::kKeyLeft, grab.x, grab.y, SEL_SEVERAL, true);
        target.Create(f->canvas.client.x, f->canvas.client.y, 24);
        Step();
        outline = f->app.dragData.GetDrawnRect();
        group.Create(std::max(1, outline.Width()), std::max(1, outline.Height()), 24);
    }

    // The pointer one pixel further (back and forth), and the paint.
    void Step() {
        step ^= 1;
        f->canvas.log.clear();
        f->view->OnDragOver(grab.x + step, grab.y);
        wxMemoryDC dc(target);
        f->view->DrawDragOverlay(dc);
    }

    void Floor() {
        floorStep ^= 1;
        f->canvas.log.clear();
        f->canvas.InvalidateRect(CRect{outline.left, outline.top, outline.left + 1, outline.bottom},
                                 true);
        f->canvas.InvalidateRect(outline, false);
        wxMemoryDC dc(target);
        dc.DrawBitmap(group, outline.left + floorStep, outline.top, false);
    }
};

DragFixture& Fixture() {
    static DragFixture fixture;
    return fixture;
}

void BM_DragOverStep100ItemsTwentyPages(benchmark::State& state) {
    DragFixture& fx = Fixture();
    if (!fx.f) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state)
        fx.Step();
    izav::bench::CheckAgainstFloor(
        state, [&] { fx.Step(); }, [&] { fx.Floor(); }, 500, 3.0,
        "the drag-over step costs more than three times the floor");
}
BENCHMARK(BM_DragOverStep100ItemsTwentyPages)->Unit(benchmark::kMicrosecond);

void BM_FloorBlitAndTwoStrips(benchmark::State& state) {
    DragFixture& fx = Fixture();
    if (!fx.f) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state)
        fx.Floor();
}
BENCHMARK(BM_FloorBlitAndTwoStrips)->Unit(benchmark::kMicrosecond);

} // namespace
