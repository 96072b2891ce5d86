// A button moved by one arrow-key press (history entry, hints and the real
// repaint of the shown window) and the Undo of that move, on a page of 5,000
// labelled buttons, against the same move on a page of 30 buttons in the same
// run. Both pages are open in one shown layout view; each step ends when its
// paint event has run. The medians of the large page may be at most 16 ms
// and at most twice the small page's move; a run above that is reported as
// an error. Needs a display (make bench runs it under Xvfb).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "editor/views/layout/layout_canvas.h"
#include "support/gui/pump_events.h"
#include "support/views/layout_fixture.h"

namespace {

constexpr int kColumns = 100;
constexpr int kLargeItems = 5000;
constexpr int kSmallItems = 30;
constexpr int kSamples = 25;

struct MoveFixture {
    std::unique_ptr<izav::test::LayoutFixture> f;
    wxFrame* frame = nullptr;
    CLayoutCanvas* canvas = nullptr;
    CFolderPage* small = nullptr;
    CFolderPage* large = nullptr;
    int paints = 0;

    MoveFixture() {
        if (!izav::test::StartWx())
            return;
        f = std::make_unique<izav::test::LayoutFixture>(1.0f, 1200);
        CFolder* device = f->AddDevice(0, 0, 0);
        // The small page first, so that both pages' first rows are on the screen.
        small = f->AddPage(device, 240, 320);
        large = f->AddPage(device, kColumns * 48, (kLargeItems / kColumns) * 32);
        Fill(small, kSmallItems, 5);
        Fill(large, kLargeItems, kColumns);
        frame = new wxFrame(nullptr, wxID_ANY, "move", wxPoint(0, 0), wxSize(1200, 900));
        canvas = new CLayoutCanvas(frame, f->view.get());
        canvas->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
            ++paints;
            event.Skip();
        });
        frame->Show();
        izav::test::DispatchUntil([&] { return canvas->IsShownOnScreen(); },
                                  std::chrono::seconds(5));
        f->view->OpenPage(small, true);
        f->view->OpenPage(large, true);
        Paint();
    }
    ~MoveFixture() {
        if (frame) {
            canvas->DetachView();
            frame->Destroy();
            izav::test::DispatchUntilIdle();
        }
    }
    MoveFixture(const MoveFixture&) = delete;
    MoveFixture& operator=(const MoveFixture&) = delete;

    void Fill(CFolderPage* page, int count, int columns) {
        for (int i = 0; i < count; ++i) {
            CWidgetButton* b = f->AddItem(page, (i % columns) * 48, (i / columns) * 32, 40, 30);
            b->SetLabel("Button " + std::to_string(i));
            b->SetFontSize(10);
        }
    }

    // Scrolls the page's caption to the window's top and selects the page's
    // first button as a click on it does.
    void SelectFirst(CFolderPage* page) {
        CViewPage* view = f->PageView(page);
        canvas->ScrollToPosition(0, std::max(0, view->GetBufferRect().top - 10));
        f->view->OnScrollBy();
        Paint();
        const CRect r = view->GetWidget(0)->GetScrnCoordinates();
        const CRect client = f->view->RecalculateRect(r);
        f->view->SetSelection(client.left + 2, client.top + 2);
        Paint();
    }

    // Asks the window to paint now and waits until its paint event has run.
    void Paint() {
        const int before = paints;
        canvas->Update();
        if (paints == before)
            izav::test::DispatchUntil([&] { return paints != before; }, std::chrono::seconds(2));
    }

    void Move() {
        f->view->OnKeyDown(WXK_RIGHT, wxMOD_NONE);
        Paint();
    }
    void Undo() {
        f->doc->OnEditUndo();
        Paint();
    }
};

MoveFixture& Fixture() {
    static MoveFixture fixture;
    return fixture;
}

template <class F> double Milliseconds(F&& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The medians of a move and of its Undo of the page's first button.
std::pair<double, double> MoveAndUndo(MoveFixture& fx, CFolderPage* page) {
    fx.SelectFirst(page);
    std::vector<double> moves, undos;
    for (int i = 0; i < kSamples; ++i) {
        moves.push_back(Milliseconds([&] { fx.Move(); }));
        undos.push_back(Milliseconds([&] { fx.Undo(); }));
    }
    return {Median(moves), Median(undos)};
}

void BM_ArrowMoveAndUndo5000Buttons(benchmark::State& state) {
    MoveFixture& fx = Fixture();
    if (!fx.f || !fx.canvas->IsShownOnScreen()) {
        state.SkipWithError("no display");
        return;
    }
    std::pair<double, double> large, small;
    for (auto _ : state) {
        small = MoveAndUndo(fx, fx.small);
        large = MoveAndUndo(fx, fx.large);
    }
    state.counters["move_ms"] = large.first;
    state.counters["undo_ms"] = large.second;
    state.counters["small_move_ms"] = small.first;
    state.counters["small_undo_ms"] = small.second;
    state.counters["ratio"] = large.first / small.first;
    if (std::max(large.first, large.second) > 16.0 ||
        std::max(large.first, large.second) > 2.0 * small.first) {
        static std::string message;
        message = "a move and its Undo on 5,000 buttons take " + std::to_string(large.first) +
                  " and " + std::to_string(large.second) + " ms against " +
                  std::to_string(small.first) + " ms on 30 (at most 16 ms and twice that)";
        state.SkipWithError(message.c_str());
    }
}
BENCHMARK(BM_ArrowMoveAndUndo5000Buttons)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
