// A click of a category in the Gallery window's "Buttons" page: the button
// list emptied, filled with the category's buttons and painted, until
// nothing is pending. A category whose buttons show 5,000 distinct pictures
// (2,500 buttons, two faces each, a beep each) against one of 30 (15
// buttons), the two in turns in the same run (each click starts from an
// empty category): the large one should cost at most twice the small one,
// since the list shows about seven rows either way. The same for the first
// click after the gallery changed (nothing of it kept), of a category of
// 10,000 buttons (20,000 distinct pictures) against the 15 buttons. Beside
// them, each click alone, and a click after the gallery changed. Needs a
// display.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Before any wx header: wx defines UNICODE, which would make the fixture's
// ODBC calls the wide ones.
#include "support/gallery/gallery_fixture.h"

#include <wx/image.h>
#include <wx/notebook.h>

#include "bench/floor_timing.h"
#include "editor/documents/shell_services.h"
#include "editor/gallery/odbc_connection.h"
#include "editor/gallery/ui/gallery_controls.h"
#include "editor/gallery/ui/gallery_sheet.h"
#include "support/gui/pump_events.h"
#include "support/image_fixtures.h"
#include "support/scripted_notifier.h"
#include "support/views/views_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFewButtons = 15;
constexpr int kManyButtons = 2500;
constexpr int kMostButtons = 10000;
constexpr int kSide = 96;

struct World {
    izav::test::ScriptedNotifier prompt;
    izav::test::GalleryFixture fx;
    std::unique_ptr<izav::CScopedApp> scopedApp;
    CPropShtGallery* sheet = nullptr;
    bool ok = false;

    World() {
        if (!izav::test::StartWx())
            return;
        wxInitAllImageHandlers();
        fx.RegisterSources();
        // The pictures of the few and the many buttons are files of their
        // own; the most buttons' pictures are rows of their own whose files
        // are those again (the list decodes the few rows it shows).
        const int drawn = kFewButtons + kManyButtons;
        const int all = drawn + kMostButtons;
        const std::string n = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < " +
                              std::to_string(all - 1) + ") ";
        ok = fx.MakeGallery(
            {"INSERT INTO CATEGORIES VALUES (1, 'Few'), (2, 'Many'), (3, 'None'), (4, 'Most')",
             "INSERT INTO GRP_CAT VALUES (1, 1, 1), (2, 1, 2), (3, 1, 3), (4, 1, 4)",
             "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                 std::to_string(2 * all - 1) + ") INSERT INTO BITMAPS SELECT i, 'bmp' || (i % " +
                 std::to_string(2 * drawn) + ") || '.png' FROM n",
             n + "INSERT INTO BUTTONS (BUT_ID, BUT_LABEL, BUT_BMP_ACT_RELEASED, "
                 "BUT_BMP_ACT_PRESSED, BUT_BMP_IACT_RELEASED, BUT_BMP_IACT_PRESSED, "
                 "BUT_FONTSIZE, BUT_WIDTH, BUT_HEIGHT) "
                 "SELECT i, 'Button ' || i, 2 * i, 2 * i + 1, -1, -1, 8, 96, 96 FROM n",
             n + "INSERT INTO CAT_BUT SELECT i, i, CASE WHEN i < " + std::to_string(kFewButtons) +
                 " THEN 1 WHEN i < " + std::to_string(drawn) + " THEN 2 ELSE 4 END, 0 FROM n",
             n + "INSERT INTO ACTIONS SELECT i, 0, 0, 5, 0, 2000, -1, 50 FROM n",
             n + "INSERT INTO BUT_ACT SELECT i, i, i FROM n"});
        izav::test::WriteGalleryPictures(fx.GalleryBitmaps(), 2 * drawn, kSide);
        scopedApp = std::make_unique<izav::CScopedApp>(&fx.app);
        sheet = new CPropShtGallery("Gallery", nullptr);
        sheet->Create(nullptr);
        sheet->Show();
        izav::test::DispatchUntilIdle();
        sheet->Notebook()->SetSelection(1);
        izav::test::DispatchUntilIdle();
        ok = ok && sheet->Connection() && sheet->ButtonPage();
    }
    ~World() {
        if (sheet)
            sheet->Destroy();
        izav::test::DispatchUntilIdle();
    }

    // Selects a category in the tree and lets the list fill and paint.
    void Click(const std::string& category) {
        CTreeCtrlCategories* tree = sheet->ButtonPage()->Tree();
        tree->SelectItem(tree->FindItem(category));
        izav::test::DispatchUntilIdle();
        // The rows painted now, not at the toolkit's next frame.
        sheet->ButtonPage()->List()->Update();
        izav::test::DispatchUntilIdle();
    }
    int Count() const { return sheet->ButtonPage()->List()->Count(); }
    // A change of the gallery: the page reads the buttons again at the next click.
    void Change() {
        sheet->Connection()->Execute("UPDATE GENERAL SET GEN_DB_VERSION = 1 WHERE GEN_ID = 0");
    }
};

World& TheWorld() {
    static World world;
    return world;
}

bool Ready(benchmark::State& state, World& w) {
    if (!w.ok)
        state.SkipWithError("no display or no gallery");
    return w.ok;
}

void BM_ButtonsClick5000Against30(benchmark::State& state) {
    World& w = TheWorld();
    if (!Ready(state, w))
        return;
    for (auto _ : state) {
        w.Click("Many");
        state.PauseTiming();
        w.Click("None");
        state.ResumeTiming();
    }
    izav::bench::CheckAgainstFloor(
        state, [&] { w.Click("Many"); }, [&] { w.Click("None"); }, [&] { w.Click("Few"); },
        [&] { w.Click("None"); }, 5, 2.0,
        "a click of 5,000 pictures costs more than twice a click of 30");
}
BENCHMARK(BM_ButtonsClick5000Against30)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FirstButtonsClick10000Against15(benchmark::State& state) {
    World& w = TheWorld();
    if (!Ready(state, w))
        return;
    auto reset = [&] {
        w.Click("None");
        w.Change();
    };
    for (auto _ : state) {
        w.Click("Most");
        state.PauseTiming();
        reset();
        state.ResumeTiming();
    }
    izav::bench::CheckAgainstFloor(
        state, [&] { w.Click("Most"); }, reset, [&] { w.Click("Few"); }, reset, 9, 2.0,
        "a first click of 10,000 buttons costs more than twice a first click of 15");
}
BENCHMARK(BM_FirstButtonsClick10000Against15)->Unit(benchmark::kMillisecond)->Iterations(1);

// One category's click alone (range 0: its buttons), from an empty category;
// with range 1 = 1 after the gallery changed (a first click).
void BM_ButtonsClick(benchmark::State& state) {
    World& w = TheWorld();
    if (!Ready(state, w))
        return;
    const char* category = state.range(0) == kMostButtons   ? "Most"
                           : state.range(0) == kManyButtons ? "Many"
                                                            : "Few";
    // A click that keeps what it read finds it kept from its first run on,
    // whatever the benchmark before it changed.
    if (state.range(1) == 0) {
        w.Click(category);
        w.Click("None");
    }
    for (auto _ : state) {
        w.Click(category);
        state.PauseTiming();
        if (w.Count() != state.range(0))
            state.SkipWithError("the list shows another number of buttons");
        w.Click("None");
        if (state.range(1) == 1)
            w.Change();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ButtonsClick)
    ->ArgNames({"buttons", "changed"})
    ->ArgsProduct({{kFewButtons, kManyButtons, kMostButtons}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
