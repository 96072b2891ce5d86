// The layout view's edits on one page of labelled buttons, at 30, 5,000 and
// 10,000 buttons, with 1 and with 30 buttons selected: the click that makes
// the selection (a Ctrl+click adding the 30th), an arrow-key move, its Undo
// and Redo, a mouse drag of the selection, a paste of a copy of it and the
// deletion of what was pasted, and Center Vertically (of the selection
// grouped, for 30). Each step ends when the shown window's paint event has
// run.
//
// Every size runs in a process of its own (forked before wx starts), with its
// page alone in a layout view of its own, so that no size pays for another's
// page. The 30-button page with as many buttons selected is the floor: each
// edit at 5,000 and at 10,000 buttons may cost at most twice the same edit
// there (and a move at most 16 ms), and the Undo of a move of 30 buttons at
// most one and a half times the move; a run above that is reported as an
// error. Needs a display (make bench runs it under Xvfb).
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
#include "editor/docview/drag_manager.h"
#include "editor/views/layout/layout_canvas.h"
#include "support/gui/pump_events.h"
#include "support/views/layout_fixture.h"

namespace {

using izav::CDragManager;

constexpr int kColumns = 100;
constexpr int kSamples = 15;
constexpr int kManySamples = 5;
constexpr std::chrono::milliseconds kUntimed{100};

enum Edit { kClick, kMove, kUndo, kRedo, kDrag, kPaste, kDelete, kAlign, kEdits };
constexpr std::array<const char*, kEdits> kNames = {"click", "move",  "undo",   "redo",
                                                    "drag",  "paste", "delete", "align"};

template <class F> double Milliseconds(F&& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

struct EditFixture {
    std::unique_ptr<izav::test::LayoutFixture> f;
    izav::bench::LayoutWindow window;
    CLayoutCanvas* canvas = nullptr;
    CFolderPage* page = nullptr;
    std::vector<CWidgetButton*> buttons;
    int selected = 1;

    EditFixture(int items, int selectedItems) : selected(selectedItems) {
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
            buttons.push_back(b);
        }
        window.Show(f->view.get(), "edits", wxSize(1200, 900));
        canvas = window.canvas;
        CDragManager& m = CDragManager::Get();
        m.SetCaptureEnabled(false);
        m.SetWindowFinder([this](const wxPoint& at) -> wxWindow* {
            return canvas->GetScreenRect().Contains(at) ? canvas : nullptr;
        });
        f->view->OpenPage(page, true);
        Paint();
        Select();
    }
    ~EditFixture() {
        if (window.frame) {
            CDragManager::Get().SetWindowFinder({});
            window.Close();
        }
    }
    EditFixture(const EditFixture&) = delete;
    EditFixture& operator=(const EditFixture&) = delete;

    wxPoint InClient(int index, int dx = 2, int dy = 2) const {
        const CRect r = f->view->RecalculateRect(
            f->view->FindViewWidget(buttons[static_cast<size_t>(index)])->GetScrnCoordinates());
        return wxPoint(r.left + dx, r.top + dy);
    }

    void Click(int index, bool control) {
        const wxPoint at = InClient(index);
        Mouse(wxEVT_LEFT_DOWN, at, true, control);
        Mouse(wxEVT_LEFT_UP, at, false, control);
    }
    // The first `selected` buttons of the first row selected as a click on
    // the first and a Ctrl+click on each of the others do; the time of the
    // last click and its paint.
    double Select() {
        for (int i = 0; i + 1 < selected; ++i) {
            Click(i, i > 0);
            Paint(kUntimed);
        }
        return Milliseconds([&] {
            Click(selected - 1, selected > 1);
            Paint();
        });
    }

    // Asks the window to paint now and waits until its paint event has run
    // (an untimed step waits less: what it changed may lie outside the window).
    void Paint(std::chrono::milliseconds limit = std::chrono::seconds(2)) { window.Paint(limit); }

    void Mouse(wxEventType type, wxPoint at, bool left, bool control = false) {
        wxMouseEvent e(type);
        e.SetEventObject(canvas);
        e.SetPosition(at);
        e.m_leftDown = left;
        e.m_controlDown = control;
        canvas->ProcessWindowEvent(e);
    }
    // The selection dragged by its first button 8 pixels to the right and dropped.
    void Drag() {
        const int before = window.paints;
        const wxPoint from = InClient(0);
        Mouse(wxEVT_LEFT_DOWN, from, true);
        Mouse(wxEVT_MOTION, from + wxPoint(CDragManager::Threshold().x + 1, 0), true);
        const wxPoint to = from + wxPoint(8, 0);
        Mouse(wxEVT_MOTION, to, true);
        Mouse(wxEVT_LEFT_UP, to, false);
        canvas->Update();
        if (window.paints == before)
            izav::test::DispatchUntil([&] { return window.paints != before; },
                                      std::chrono::seconds(2));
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

// The medians of every edit on a page of `items` buttons with `selected`
// of them selected, in this process.
std::array<double, kEdits> MeasureEdits(int items, int selected) {
    std::array<double, kEdits> result{};
    EditFixture fx(items, selected);
    if (!fx.f || !fx.canvas->IsShownOnScreen())
        return result;
    std::array<std::vector<double>, kEdits> samples;
    for (int i = 0; i < kSamples; ++i) {
        samples[kClick].push_back(fx.Select());
        samples[kMove].push_back(Milliseconds([&] { fx.Key(WXK_RIGHT); }));
        samples[kUndo].push_back(Milliseconds([&] { fx.Undo(); }));
        samples[kRedo].push_back(Milliseconds([&] { fx.Redo(); }));
        fx.Undo(kUntimed);
        samples[kDrag].push_back(Milliseconds([&] { fx.Drag(); }));
        fx.Undo(kUntimed);
        fx.Select();
        fx.f->view->Clipboard().OnEditCopy();
        samples[kPaste].push_back(Milliseconds([&] {
            fx.f->view->Clipboard().OnEditPaste();
            fx.Paint();
        }));
        // The pasted buttons are the selection now.
        samples[kDelete].push_back(Milliseconds([&] { fx.Key(WXK_DELETE); }));
        fx.Undo(kUntimed);
        fx.Undo(kUntimed);
        fx.Select();
        // Several buttons are centred as a group: they are grouped first.
        if (selected > 1) {
            fx.f->view->Arrange().OnLayOutGroup();
            fx.Paint(kUntimed);
        }
        samples[kAlign].push_back(Milliseconds([&] {
            fx.f->view->Arrange().OnToolsCenterVert();
            fx.Paint();
        }));
        fx.Undo(kUntimed);
        if (selected > 1)
            fx.Undo(kUntimed);
    }
    for (int e = 0; e < kEdits; ++e)
        result[static_cast<size_t>(e)] = izav::bench::Median(samples[static_cast<size_t>(e)]);
    return result;
}

// A paste of a copy of every button of a page of `items` (Select All, Copy,
// Paste) and its Undo: the medians, as kPaste and kUndo.
std::array<double, kEdits> MeasurePasteAll(int items) {
    std::array<double, kEdits> result{};
    EditFixture fx(items, 1);
    if (!fx.f || !fx.canvas->IsShownOnScreen())
        return result;
    std::vector<double> paste, undo;
    for (int i = 0; i < kManySamples; ++i) {
        fx.Select();
        fx.f->view->OnEditSelectAll();
        fx.Paint(kUntimed);
        fx.f->view->Clipboard().OnEditCopy();
        paste.push_back(Milliseconds([&] {
            fx.f->view->Clipboard().OnEditPaste();
            fx.Paint();
        }));
        undo.push_back(Milliseconds([&] { fx.Undo(); }));
    }
    result[kPaste] = izav::bench::Median(paste);
    result[kUndo] = izav::bench::Median(undo);
    return result;
}

using izav::bench::InFreshChild;

std::map<std::pair<int, int>, std::array<double, kEdits>>& Results() {
    static std::map<std::pair<int, int>, std::array<double, kEdits>> results;
    return results;
}

const std::array<double, kEdits>& ResultsFor(int items, int selected) {
    const std::pair<int, int> key{items, selected};
    auto it = Results().find(key);
    if (it == Results().end())
        it = Results()
                 .emplace(key, InFreshChild([=] { return MeasureEdits(items, selected); }))
                 .first;
    return it->second;
}

void BM_LayoutEdits(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    const int selected = static_cast<int>(state.range(1));
    const std::array<double, kEdits>& small = ResultsFor(30, selected);
    std::array<double, kEdits> now{};
    for (auto _ : state)
        now = ResultsFor(items, selected);
    if (now[kMove] <= 0.0 || small[kMove] <= 0.0) {
        state.SkipWithError("no display");
        return;
    }
    std::string over;
    // A failed run's counters are not shown: every figure goes to the log too.
    std::fprintf(stderr, "%5d items, %2d selected:", items, selected);
    for (int e = 0; e < kEdits; ++e) {
        const auto i = static_cast<size_t>(e);
        std::fprintf(stderr, " %s %.2f ms (%.2fx)", kNames[i], now[i], now[i] / small[i]);
        state.counters[std::string(kNames[i]) + "_ms"] = now[i];
        state.counters[std::string(kNames[i]) + "_ratio"] = now[i] / small[i];
        if (items > 30 && now[i] > 2.0 * small[i])
            over += std::string(" ") + kNames[i] + " " + std::to_string(now[i]) + " ms against " +
                    std::to_string(small[i]) + " ms;";
    }
    state.counters["undo_to_move"] = now[kUndo] / now[kMove];
    std::fprintf(stderr, "; undo/move %.2f\n", now[kUndo] / now[kMove]);
    if (now[kMove] > 16.0)
        over += " a move above 16 ms;";
    if (selected > 1 && now[kUndo] > 1.5 * now[kMove])
        over += " an undo above 1.5 times the move;";
    if (!over.empty()) {
        static std::string message;
        message = "more than twice the 30-button page, or a slow move:" + over;
        state.SkipWithError(message.c_str());
    }
}
BENCHMARK(BM_LayoutEdits)
    ->ArgNames({"items", "selected"})
    ->ArgsProduct({{30, 5000, 10000}, {1, 30}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

// A paste of 1,000 buttons and its Undo cost at most twice as much per
// button as a paste of 30 and its Undo (each on a page of as many buttons,
// in a process of its own).
namespace {

void BM_PasteAllButtons(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    static const std::array<double, kEdits> small =
        InFreshChild([] { return MeasurePasteAll(30); });
    std::array<double, kEdits> now{};
    for (auto _ : state)
        now = items == 30 ? small : InFreshChild([=] { return MeasurePasteAll(items); });
    if (now[kPaste] <= 0.0 || small[kPaste] <= 0.0) {
        state.SkipWithError("no display");
        return;
    }
    const double scale = items / 30.0;
    const double pasteRatio = now[kPaste] / (small[kPaste] * scale);
    const double undoRatio = now[kUndo] / (small[kUndo] * scale);
    state.counters["paste_ms"] = now[kPaste];
    state.counters["undo_ms"] = now[kUndo];
    state.counters["paste_per_item_ratio"] = pasteRatio;
    state.counters["undo_per_item_ratio"] = undoRatio;
    std::fprintf(stderr, "paste of %d: %.2f ms (%.2fx per item of 30), its undo %.2f ms (%.2fx)\n",
                 items, now[kPaste], pasteRatio, now[kUndo], undoRatio);
    if (pasteRatio > 2.0 || undoRatio > 2.0)
        state.SkipWithError("a paste or its undo costs more per button than twice the paste of 30");
}
BENCHMARK(BM_PasteAllButtons)
    ->ArgName("items")
    ->Arg(30)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

// A group of every button of a page against the same page's buttons selected
// without a group (Select All), at 2,500, 5,000 and 10,000 buttons, each size
// in a process of its own: the click that selects the group against Select
// All, a move of the group (Right) and Group, its Undo and Ungroup against a
// move of all the selected buttons; and the Undo of a delete of every button
// against the delete. Each may cost at most twice its floor, and each grows
// in proportion to the page: at 10,000 buttons at most one and a half times
// four times its cost at 2,500.
namespace {

enum GroupEdit {
    kSelectAll,
    kMoveAll,
    kGroup,
    kGroupClick,
    kGroupMove,
    kGroupUndo,
    kUngroup,
    kDeleteAll,
    kDeleteAllUndo,
    kGroupEdits
};
constexpr std::array<const char*, kGroupEdits> kGroupNames = {
    "select_all", "move_all", "group",      "group_click",    "group_move",
    "group_undo", "ungroup",  "delete_all", "delete_all_undo"};
// Each edit's floor: the same edit of as many buttons selected without a group.
constexpr std::array<GroupEdit, kGroupEdits> kGroupFloors = {kSelectAll, kMoveAll,   kMoveAll,
                                                             kSelectAll, kMoveAll,   kMoveAll,
                                                             kMoveAll,   kDeleteAll, kDeleteAll};

std::array<double, kGroupEdits> MeasureGroupOfAll(int items) {
    std::array<double, kGroupEdits> result{};
    EditFixture fx(items, 1);
    if (!fx.f || !fx.canvas->IsShownOnScreen())
        return result;
    std::array<std::vector<double>, kGroupEdits> samples;
    const auto timed = [&](GroupEdit e, auto&& run) {
        samples[static_cast<size_t>(e)].push_back(Milliseconds([&] {
            run();
            fx.Paint();
        }));
    };
    const auto selectAll = [&] { fx.f->view->OnEditSelectAll(); };
    // A click on the page beside the first button: nothing is selected then.
    const auto clickBeside = [&] {
        const wxPoint at = fx.InClient(0, -20, -20);
        fx.Mouse(wxEVT_LEFT_DOWN, at, true);
        fx.Mouse(wxEVT_LEFT_UP, at, false);
        fx.Paint(kUntimed);
    };
    for (int i = 0; i < kManySamples; ++i) {
        clickBeside();
        timed(kSelectAll, selectAll);
        timed(kMoveAll, [&] { fx.f->view->OnKeyDown(WXK_RIGHT, wxMOD_NONE); });
        fx.Undo(kUntimed);
        selectAll();
        fx.Paint(kUntimed);
        timed(kGroup, [&] { fx.f->view->Arrange().OnLayOutGroup(); });
        clickBeside();
        timed(kGroupClick, [&] { fx.Click(0, false); });
        timed(kGroupMove, [&] { fx.f->view->OnKeyDown(WXK_RIGHT, wxMOD_NONE); });
        fx.Undo(kUntimed);
        timed(kGroupUndo, [&] { fx.f->doc->OnEditUndo(); });
        fx.Redo();
        clickBeside();
        fx.Click(0, false);
        fx.Paint(kUntimed);
        timed(kUngroup, [&] { fx.f->view->Arrange().OnLayoutUngroup(); });
        fx.Undo(kUntimed);
        fx.Undo(kUntimed);
        clickBeside();
        selectAll();
        fx.Paint(kUntimed);
        timed(kDeleteAll, [&] { fx.f->view->OnKeyDown(WXK_DELETE, wxMOD_NONE); });
        timed(kDeleteAllUndo, [&] { fx.f->doc->OnEditUndo(); });
    }
    for (int e = 0; e < kGroupEdits; ++e)
        result[static_cast<size_t>(e)] = izav::bench::Median(samples[static_cast<size_t>(e)]);
    return result;
}

const std::array<double, kGroupEdits>& GroupResultsFor(int items) {
    static std::map<int, std::array<double, kGroupEdits>> results;
    auto it = results.find(items);
    if (it == results.end())
        it = results.emplace(items, InFreshChild([=] { return MeasureGroupOfAll(items); })).first;
    return it->second;
}

constexpr int kGroupSmallest = 2500;

void BM_GroupOfAll(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    std::array<double, kGroupEdits> now{};
    for (auto _ : state)
        now = GroupResultsFor(items);
    const std::array<double, kGroupEdits>& smallest = GroupResultsFor(kGroupSmallest);
    if (now[kMoveAll] <= 0.0 || smallest[kMoveAll] <= 0.0) {
        state.SkipWithError("no display");
        return;
    }
    const double scale = static_cast<double>(items) / kGroupSmallest;
    std::string over;
    std::fprintf(stderr, "%5d items, all selected:", items);
    for (int e = 0; e < kGroupEdits; ++e) {
        const auto i = static_cast<size_t>(e);
        const double floor = now[static_cast<size_t>(kGroupFloors[i])];
        const double growth = now[i] / (smallest[i] * scale);
        std::fprintf(stderr, " %s %.2f ms (%.2fx, growth %.2f)", kGroupNames[i], now[i],
                     now[i] / floor, growth);
        state.counters[std::string(kGroupNames[i]) + "_ms"] = now[i];
        state.counters[std::string(kGroupNames[i]) + "_ratio"] = now[i] / floor;
        state.counters[std::string(kGroupNames[i]) + "_growth"] = growth;
        if (now[i] > 2.0 * floor)
            over += std::string(" ") + kGroupNames[i] + " " + std::to_string(now[i]) +
                    " ms against " + std::to_string(floor) + " ms;";
        if (growth > 1.5)
            over += std::string(" ") + kGroupNames[i] + " grows " + std::to_string(growth) +
                    " times faster than the page;";
    }
    std::fprintf(stderr, "\n");
    if (!over.empty()) {
        static std::string message;
        message = "a group costs more than twice its floor, or grows faster than the page:" + over;
        state.SkipWithError(message.c_str());
    }
}
BENCHMARK(BM_GroupOfAll)
    ->ArgName("items")
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
