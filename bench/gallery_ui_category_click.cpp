// A click of a category in the Gallery window's "Bitmaps" page: the list
// emptied, filled with the category's pictures and painted, until nothing is
// pending. A category of 5,000 distinct pictures against one of 30, the two
// in turns in the same run (each click starts from an empty category): the
// large one should cost at most twice the small one, since the list shows
// about seven rows either way. Beside it, each click alone, a click after
// the gallery changed (its names read again), the query alone, and decoding
// every one of the 5,030 files once in a bare loop. Needs a display.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Before any wx header: wx defines UNICODE, which would make the fixture's
// ODBC calls the wide ones.
#include "support/gallery/gallery_fixture.h"

#include <wx/image.h>
#include <wx/log.h>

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

constexpr int kFew = 30;
constexpr int kMany = 5000;
constexpr int kSide = 96;

struct World {
    izav::test::ScriptedNotifier prompt;
    izav::test::GalleryFixture fx;
    std::unique_ptr<izav::CScopedApp> scopedApp;
    CPropShtGallery* sheet = nullptr;
    std::vector<fs::path> files;
    bool ok = false;

    World() {
        if (!izav::test::StartWx())
            return;
        wxInitAllImageHandlers();
        fx.RegisterSources();
        const int all = kFew + kMany;
        ok = fx.MakeGallery(
            {"INSERT INTO CATEGORIES VALUES (1, 'Few'), (2, 'Many'), (3, 'None')",
             "INSERT INTO GRP_CAT VALUES (1, 0, 1), (2, 0, 2), (3, 0, 3)",
             "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                 std::to_string(all - 1) +
                 ") INSERT INTO BITMAPS SELECT i, 'bmp' || i || '.png' FROM n",
             "INSERT INTO CAT_BMP SELECT BMP_ID, CASE WHEN BMP_ID < " + std::to_string(kFew) +
                 " THEN 1 ELSE 2 END, BMP_ID FROM BITMAPS"});
        files = izav::test::WriteGalleryPictures(fx.GalleryBitmaps(), all, kSide);
        scopedApp = std::make_unique<izav::CScopedApp>(&fx.app);
        sheet = new CPropShtGallery("Gallery", nullptr);
        sheet->Create(nullptr);
        sheet->Show();
        izav::test::DispatchUntilIdle();
        ok = ok && sheet->Connection() && sheet->BitmapPage();
    }
    ~World() {
        if (sheet)
            sheet->Destroy();
        izav::test::DispatchUntilIdle();
    }

    // Selects a category in the tree and lets the list fill and paint.
    void Click(const std::string& category) {
        CTreeCtrlCategories* tree = sheet->BitmapPage()->Tree();
        tree->SelectItem(tree->FindItem(category));
        izav::test::DispatchUntilIdle();
        // The rows painted now, not at the toolkit's next frame.
        sheet->BitmapPage()->List()->Update();
        izav::test::DispatchUntilIdle();
    }
    int Count() const { return sheet->BitmapPage()->List()->Count(); }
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

void BM_CategoryClick5000Against30(benchmark::State& state) {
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
BENCHMARK(BM_CategoryClick5000Against30)->Unit(benchmark::kMillisecond)->Iterations(1);

// One category's click alone (range 0: its size), from an empty category;
// with range 1 = 1 after the gallery changed, so that its names are read
// again (the first click of a category).
void BM_CategoryClick(benchmark::State& state) {
    World& w = TheWorld();
    if (!Ready(state, w))
        return;
    const bool many = state.range(0) == kMany;
    for (auto _ : state) {
        w.Click(many ? "Many" : "Few");
        state.PauseTiming();
        if (w.Count() != state.range(0))
            state.SkipWithError("the list shows another number of pictures");
        w.Click("None");
        if (state.range(1) == 1)
            w.sheet->Connection()->Execute(
                "UPDATE GENERAL SET GEN_DB_VERSION = 1 WHERE GEN_ID = 0");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CategoryClick)
    ->ArgNames({"pictures", "changed"})
    ->ArgsProduct({{kFew, kMany}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The category's query alone (range 0: its size), as the click runs it.
void BM_CategoryQuery(benchmark::State& state) {
    World& w = TheWorld();
    if (!Ready(state, w))
        return;
    const izav::gallery::CBitmapPageLogic logic(w.sheet->Connection(),
                                                CPropShtGallery::GetPathBitmaps());
    for (auto _ : state)
        if (logic.Bitmaps(state.range(0) == kMany ? 2 : 1).size() !=
            static_cast<std::size_t>(state.range(0)))
            state.SkipWithError("the query answers another number of pictures");
}
BENCHMARK(BM_CategoryQuery)->Arg(kFew)->Arg(kMany)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every file decoded once, as the window's picture loader does.
void BM_DecodeEveryFile(benchmark::State& state) {
    World& w = TheWorld();
    if (!Ready(state, w))
        return;
    for (auto _ : state) {
        int decoded = 0;
        wxLogNull quiet;
        for (const fs::path& file : w.files) {
            wxImage image;
            decoded += image.LoadFile(file.string()) ? 1 : 0;
        }
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_DecodeEveryFile)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
