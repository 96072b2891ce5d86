// A full render of a page of 200 buttons with bitmaps and labels at 200 %,
// against a floor measured in the same run: 200 blits of the same
// pre-scaled bitmaps and 200 labels drawn into a memory DC of the page's
// size. The render may cost at most twice the floor; a run above that is
// reported as an error. Needs a display (make bench runs it under Xvfb).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/floor_timing.h"
#include "editor/views/drawing/view_bitmap.h"
#include "support/views/views_fixture.h"

namespace {

constexpr int kButtons = 200;
constexpr float kZoom = 2.0f;

struct RenderFixture {
    std::unique_ptr<izav::test::ViewsFixture> f;
    std::unique_ptr<wxBitmap> target;

    RenderFixture() {
        if (!izav::test::StartWx())
            return;
        f = std::make_unique<izav::test::ViewsFixture>(kZoom);
        std::vector<std::uint32_t> pixels(40 * 30);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xffffff;
        const int index = f->AddBitmapFile("button.bmp", izav::test::MakeBmp(40, 30, 24, pixels));
        for (int i = 0; i < kButtons; ++i) {
            CWidgetButton* b = f->AddButton((i % 14) * 41, (i / 14) * 31, 40, 30);
            b->SetBitmap(BUTTON_ACTIVE_RELEASED, index, CDimension(30, 40));
            b->SetLabel("Button " + std::to_string(i));
            b->SetFontSize(10);
        }
        f->OpenView();
        const CRect r = f->view->GetScrnCoordinates();
        target = std::make_unique<wxBitmap>(r.right + 2, r.bottom + 2, 24);
    }

    void Render() {
        wxMemoryDC dc(*target);
        f->view->SetRepaint(true);
        f->view->Draw(dc);
    }

    // What any render of the same page must at least do.
    void Floor() {
        wxMemoryDC dc(*target);
        for (int i = 0; i < f->view->GetNrOfWidgets(); ++i) {
            auto* item = static_cast<CViewButton*>(f->view->GetWidget(i));
            const CRect r = item->GetScrnCoordinates();
            CCeBitmap* bitmap = f->doc->GetBitmap(item->GetWidgetButton()->GetBitmap(0));
            izav::views::CWxDeviceBitmap* device = izav::views::CWxDeviceBitmap::For(*bitmap);
            dc.DrawBitmap(*device->Stretched(40, 30, r.Width(), r.Height()), r.left, r.top, false);
            item->DrawLabel(dc);
        }
    }
};

RenderFixture& Fixture() {
    static RenderFixture fixture;
    return fixture;
}

void BM_RenderPage200Buttons(benchmark::State& state) {
    RenderFixture& fx = Fixture();
    if (!fx.f) {
        state.SkipWithError("no display");
        return;
    }
    fx.Render(); // the device bitmaps and fonts are made once
    for (auto _ : state)
        fx.Render();
    // The floor and the render once more, side by side, for the ratio.
    const double floor = izav::bench::SecondsPerRun([&] { fx.Floor(); }, 20);
    const double render = izav::bench::SecondsPerRun([&] { fx.Render(); }, 20);
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["ratio"] = render / floor;
    if (render > 2.0 * floor)
        state.SkipWithError("the render costs more than twice the floor");
}
BENCHMARK(BM_RenderPage200Buttons)->Unit(benchmark::kMillisecond);

void BM_Floor200BlitsAndLabels(benchmark::State& state) {
    RenderFixture& fx = Fixture();
    if (!fx.f) {
        state.SkipWithError("no display");
        return;
    }
    fx.Floor();
    for (auto _ : state)
        fx.Floor();
}
BENCHMARK(BM_Floor200BlitsAndLabels)->Unit(benchmark::kMillisecond);

} // namespace
