// The layout view's edits on one page of labelled buttons, at 30, 5,000 and
// 10,000 buttons: an arrow-key move, its Undo and Redo, a mouse drag of one
// button, a paste of one button and its deletion, and Center Vertically.
// Each step ends when the shown window's paint event has run.
//
// Every size runs in a process of its own (forked before wx starts), with its
// page alone in a layout view of its own, so that no size pays for another's
// page. The 30-button page is the floor: each edit at 5,000 and at 10,000
// buttons may cost at most twice the same edit there (and a move at most
// 16 ms); a run above that is reported as an error. Needs a display (make
// bench runs it under Xvfb).
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "bench/floor_timing.h"
#include "editor/docview/drag_manager.h"
#include "editor/views/layout/layout_canvas.h"
#include "support/gui/pump_events.h"
#include "support/views/layout_fixture.h"

namespace {

using izav::CDragManager;

constexpr int kColumns = 100;
constexpr int kSamples = 15;
constexpr std::chrono::milliseconds kUntimed{100};

enum Edit { kMove, kUndo, kRedo, kDrag, kPaste, kDelete, kAlign, kEdits };
constexpr std::array<const char*, kEdits> kNames = {"move",  "undo",   "redo", "drag",
                                                    "paste", "delete", "align"};

template <class F> double Milliseconds(F&& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

struct EditFixture {
    std::unique_ptr<izav::test::LayoutFixture> f;
    wxFrame* frame = nullptr;
    CLayoutCanvas* canvas = nullptr;
    CFolderPage* page = nullptr;
    CWidgetButton* first = nullptr;
    int paints = 0;

    explicit EditFixture(int items) {
        if (!izav::test::StartWx())
            return;
        f = std::make_unique<izav::test::LayoutFixture>(1.0f, 1200);
        CFolder* device = f->AddDevice(0, 0, 0);
        const int columns = std::min(items, kColumns);
        page = f->AddPage(device, columns * 48 + 100, ((items + columns - 1) / columns) * 32 + 100);
        for (int i = 0; i < items; ++i) {
            CWidgetButton* b =
                f->AddItem(page, 50 + (i % columns) * 48, 50 + (i / columns) * 32, 40, 30);
            b->SetLabel("Button " + std::to_string(i));
            b->SetFontSize(10);
            if (i == 0)
                first = b;
        }
        frame = new wxFrame(nullptr, wxID_ANY, "edits", wxPoint(0, 0), wxSize(1200, 900));
        canvas = new CLayoutCanvas(frame, f->view.get());
        canvas->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
            ++paints;
            event.Skip();
        });
        frame->Show();
        izav::test::DispatchUntil([&] { return canvas->IsShownOnScreen(); },
                                  std::chrono::seconds(5));
        CDragManager& m = CDragManager::Get();
        m.SetCaptureEnabled(false);
        m.SetWindowFinder([this](const wxPoint& at) -> wxWindow* {
            return canvas->GetScreenRect().Contains(at) ? canvas : nullptr;
        });
        f->view->OpenPage(page, true);
        Paint();
        SelectFirst();
    }
    ~EditFixture() {
        if (frame) {
            CDragManager::Get().SetWindowFinder({});
            canvas->DetachView();
            frame->Destroy();
            izav::test::DispatchUntilIdle();
        }
    }
    EditFixture(const EditFixture&) = delete;
    EditFixture& operator=(const EditFixture&) = delete;

    wxPoint FirstInClient(int dx = 2, int dy = 2) const {
        const CRect r =
            f->view->RecalculateRect(f->view->FindViewWidget(first)->GetScrnCoordinates());
        return wxPoint(r.left + dx, r.top + dy);
    }

    // The first button selected as a click on it does.
    void SelectFirst() {
        const wxPoint at = FirstInClient();
        f->view->SetSelection(at.x, at.y);
        Paint(kUntimed);
    }

    // Asks the window to paint now and waits until its paint event has run
    // (an untimed step waits less: what it changed may lie outside the window).
    void Paint(std::chrono::milliseconds limit = std::chrono::seconds(2)) {
        const int before = paints;
        canvas->Update();
        if (paints == before)
            izav::test::DispatchUntil([&] { return paints != before; }, limit);
    }

    void Mouse(wxEventType type, wxPoint at, bool left) {
        wxMouseEvent e(type);
        e.SetEventObject(canvas);
        e.SetPosition(at);
        e.m_leftDown = left;
        canvas->ProcessWindowEvent(e);
    }
    // The first button dragged 8 pixels to the right and dropped.
    void Drag() {
        const int before = paints;
        const wxPoint from = FirstInClient();
        Mouse(wxEVT_LEFT_DOWN, from, true);
        Mouse(wxEVT_MOTION, from + wxPoint(CDragManager::Threshold().x + 1, 0), true);
        const wxPoint to = from + wxPoint(8, 0);
        Mouse(wxEVT_MOTION, to, true);
        Mouse(wxEVT_LEFT_UP, to, false);
        canvas->Update();
        if (paints == before)
            izav::test::DispatchUntil([&] { return paints != before; }, std::chrono::seconds(2));
    }
    void Key(int code) {
        f->view->OnKeyDown(code, wxMOD_NONE);
        Paint();
    }
    void Undo(std::chrono::milliseconds limit = std::chrono::seconds(2)) {
        f->doc->OnEditUndo();
        Paint(limit);
    }
    void Redo() {
        f->doc->OnEditRedo();
        Paint();
    }
};

// The medians of every edit on a page of `items` buttons, in this process.
std::array<double, kEdits> MeasureEdits(int items) {
    std::array<double, kEdits> result{};
    EditFixture fx(items);
    if (!fx.f || !fx.canvas->IsShownOnScreen())
        return result;
    std::array<std::vector<double>, kEdits> samples;
    for (int i = 0; i < kSamples; ++i) {
        fx.SelectFirst();
        samples[kMove].push_back(Milliseconds([&] { fx.Key(WXK_RIGHT); }));
        samples[kUndo].push_back(Milliseconds([&] { fx.Undo(); }));
        samples[kRedo].push_back(Milliseconds([&] { fx.Redo(); }));
        fx.Undo(kUntimed);
        samples[kDrag].push_back(Milliseconds([&] { fx.Drag(); }));
        fx.Undo(kUntimed);
        fx.SelectFirst();
        fx.f->view->Clipboard().OnEditCopy();
        samples[kPaste].push_back(Milliseconds([&] {
            fx.f->view->Clipboard().OnEditPaste();
            fx.Paint();
        }));
        // The pasted button is the selection now.
        samples[kDelete].push_back(Milliseconds([&] { fx.Key(WXK_DELETE); }));
        fx.Undo(kUntimed);
        fx.Undo(kUntimed);
        fx.SelectFirst();
        samples[kAlign].push_back(Milliseconds([&] {
            fx.f->view->Arrange().OnToolsCenterVert();
            fx.Paint();
        }));
        fx.Undo(kUntimed);
    }
    for (int e = 0; e < kEdits; ++e)
        result[static_cast<size_t>(e)] = izav::bench::Median(samples[static_cast<size_t>(e)]);
    return result;
}

// The same in a fresh child process; zeros when it could not run.
std::array<double, kEdits> MeasureInChild(int items) {
    std::array<double, kEdits> result{};
    int fds[2];
    if (pipe(fds) != 0)
        return result;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const std::array<double, kEdits> measured = MeasureEdits(items);
        const ssize_t written = write(fds[1], measured.data(), sizeof measured);
        _exit(written == static_cast<ssize_t>(sizeof measured) ? 0 : 1);
    }
    close(fds[1]);
    if (child > 0) {
        size_t got = 0;
        auto* bytes = reinterpret_cast<char*>(result.data());
        while (got < sizeof result) {
            const ssize_t n = read(fds[0], bytes + got, sizeof result - got);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (got != sizeof result)
            result = {};
    }
    close(fds[0]);
    return result;
}

std::map<int, std::array<double, kEdits>>& Results() {
    static std::map<int, std::array<double, kEdits>> results;
    return results;
}

const std::array<double, kEdits>& ResultsFor(int items) {
    auto it = Results().find(items);
    if (it == Results().end())
        it = Results().emplace(items, MeasureInChild(items)).first;
    return it->second;
}

void BM_LayoutEdits(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    const std::array<double, kEdits>& small = ResultsFor(30);
    std::array<double, kEdits> now{};
    for (auto _ : state)
        now = ResultsFor(items);
    if (now[kMove] <= 0.0 || small[kMove] <= 0.0) {
        state.SkipWithError("no display");
        return;
    }
    std::string over;
    for (int e = 0; e < kEdits; ++e) {
        const auto i = static_cast<size_t>(e);
        state.counters[std::string(kNames[i]) + "_ms"] = now[i];
        state.counters[std::string(kNames[i]) + "_ratio"] = now[i] / small[i];
        if (items > 30 && now[i] > 2.0 * small[i])
            over += std::string(" ") + kNames[i] + " " + std::to_string(now[i]) + " ms against " +
                    std::to_string(small[i]) + " ms;";
    }
    if (now[kMove] > 16.0)
        over += " a move above 16 ms;";
    if (!over.empty()) {
        static std::string message;
        message = "more than twice the 30-button page:" + over;
        state.SkipWithError(message.c_str());
    }
}
BENCHMARK(BM_LayoutEdits)
    ->Arg(30)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
