// Opening a page of 5,000 and of 10,000 labelled buttons in the layout view
// of a shown window (the page opened, until the window's paint event has
// run), and a whole-window repaint of it (the page's picture asked for
// anew, until the paint has run), against the same on a page that holds
// only what the window shows (its buttons, on a page the window's size).
// The window shows about an eighth of the 5,000-button page; each may cost
// at most twice the small page's, in processor time (the machine may be
// busy; the wall times are reported beside). Every page runs in a process
// of its own (forked before wx starts), with its page alone in a layout
// view of its own; the figures are medians. Needs a display (make bench
// runs it under Xvfb).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/floor_timing.h"
#include "bench/fresh_child.h"
#include "bench/layout_window.h"
#include "support/views/layout_fixture.h"

namespace {

constexpr int kColumns = 100;
constexpr int kSamples = 9;
// The window's size, and a size that stands for a page holding only what it shows.
constexpr int kWindowWidth = 1200, kWindowHeight = 900, kShownOnly = 0;

enum Figure { kOpenCpu, kOpenWall, kRepaintCpu, kRepaintWall, kFigures };
using Figures = std::array<double, kFigures>;

struct OpenFixture {
    std::unique_ptr<izav::test::LayoutFixture> f;
    izav::bench::LayoutWindow window;
    CFolderPage* page = nullptr;

    // `items` buttons in rows of kColumns, or (kShownOnly) those of them
    // that the window shows, on a page no larger than the window.
    explicit OpenFixture(int items) {
        if (!izav::test::StartWx())
            return;
        f = std::make_unique<izav::test::LayoutFixture>(1.0f, kWindowWidth);
        window.Show(f->view.get(), "open", wxSize(kWindowWidth, kWindowHeight));
        const wxSize client = window.canvas->GetClientSize();
        const int all = items == kShownOnly ? 10000 : items;
        int width = kColumns * 48 + 100, height = (all / kColumns) * 32 + 100;
        if (items == kShownOnly) {
            width = std::min(width, client.x);
            height = std::min(height, client.y);
        }
        page = f->AddPage(f->AddDevice(0, 0, 0), width, height);
        for (int i = 0; i < all; ++i) {
            const int x = 50 + (i % kColumns) * 48, y = 50 + (i / kColumns) * 32;
            if (x >= width || y >= height)
                continue;
            CWidgetButton* b = f->AddItem(page, x, y, 40, 30);
            b->SetLabel("Button " + std::to_string(i));
            b->SetFontSize(10);
        }
    }
    ~OpenFixture() { window.Close(); }
    OpenFixture(const OpenFixture&) = delete;
    OpenFixture& operator=(const OpenFixture&) = delete;

    bool Shown() const { return f && window.canvas->IsShownOnScreen(); }
    void Paint() { window.Paint(); }
    void Open() {
        f->view->OpenPage(page, true);
        Paint();
    }
    void Close() {
        f->view->ClosePage(page);
        Paint();
    }
    void Repaint() {
        if (CViewPage* view = f->PageView(page))
            view->Invalidate();
        Paint();
    }
};

// Processor and wall time of `run`, in milliseconds.
template <class Run> std::pair<double, double> Time(Run&& run) {
    double wall = 0.0, cpu = 0.0;
    izav::bench::TimeOneRun(
        run, [] {}, wall, cpu);
    return {cpu * 1e3, wall * 1e3};
}

// The medians of the opening and the repaint of a page of `items`, in this process.
Figures Measure(int items) {
    Figures result{};
    OpenFixture fx(items);
    if (!fx.Shown())
        return result;
    // The first opening makes what every later one shares (fonts, the
    // toolkit's caches): it is not measured.
    fx.Open();
    fx.Close();
    std::array<std::vector<double>, kFigures> samples;
    for (int i = 0; i < kSamples; ++i) {
        const auto [openCpu, openWall] = Time([&] { fx.Open(); });
        samples[kOpenCpu].push_back(openCpu);
        samples[kOpenWall].push_back(openWall);
        const auto [repaintCpu, repaintWall] = Time([&] { fx.Repaint(); });
        samples[kRepaintCpu].push_back(repaintCpu);
        samples[kRepaintWall].push_back(repaintWall);
        fx.Close();
    }
    for (int e = 0; e < kFigures; ++e)
        result[static_cast<size_t>(e)] = izav::bench::Median(samples[static_cast<size_t>(e)]);
    return result;
}

const Figures& ResultsFor(int items) {
    static std::map<int, Figures> results;
    auto it = results.find(items);
    if (it == results.end())
        it =
            results.emplace(items, izav::bench::InFreshChild([=] { return Measure(items); })).first;
    return it->second;
}

void BM_OpenAndRepaintPage(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    const Figures& small = ResultsFor(kShownOnly);
    Figures now{};
    for (auto _ : state)
        now = ResultsFor(items);
    if (now[kOpenCpu] <= 0.0 || small[kOpenCpu] <= 0.0) {
        state.SkipWithError("no display");
        return;
    }
    const double openRatio = now[kOpenCpu] / small[kOpenCpu];
    const double repaintRatio = now[kRepaintCpu] / small[kRepaintCpu];
    state.counters["open_ms"] = now[kOpenCpu];
    state.counters["open_ratio"] = openRatio;
    state.counters["repaint_ms"] = now[kRepaintCpu];
    state.counters["repaint_ratio"] = repaintRatio;
    state.counters["open_wall_ratio"] = now[kOpenWall] / small[kOpenWall];
    state.counters["repaint_wall_ratio"] = now[kRepaintWall] / small[kRepaintWall];
    // A failed run's counters are not shown: every figure goes to the log too.
    std::fprintf(stderr,
                 "%5d buttons: open %.2f ms (%.2fx; wall %.2f ms, %.2fx), repaint %.2f ms "
                 "(%.2fx; wall %.2f ms, %.2fx); the page the window shows: open %.2f ms, "
                 "repaint %.2f ms\n",
                 items, now[kOpenCpu], openRatio, now[kOpenWall], now[kOpenWall] / small[kOpenWall],
                 now[kRepaintCpu], repaintRatio, now[kRepaintWall],
                 now[kRepaintWall] / small[kRepaintWall], small[kOpenCpu], small[kRepaintCpu]);
    if (openRatio > 2.0 || repaintRatio > 2.0)
        state.SkipWithError("opening or repainting the page costs more than twice the same on a "
                            "page of what the window shows");
}
BENCHMARK(BM_OpenAndRepaintPage)
    ->ArgName("items")
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
