// A gallery import of 500 buttons, each with 4 pictures and 5 IR actions of
// 200 code bytes, by Merge into an empty gallery and by Replace of a gallery
// that already holds them; against the bare work: copying the 2000 pictures
// and inserting the same rows in one transaction with prepared statements.
// The import should stay within twice the bare work (the Merge is held
// against it in turns in one run; a run above that is reported as an error).
// The bare work makes nothing durable while the import syncs its pictures
// and its folder before it commits; that cost is left in the ratio on
// purpose, so that the goal also holds what making the pictures safe costs
// (the import pays it once for all of them, not per picture).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/floor_timing.h"
#include "editor/gallery/factory_gallery.h"
#include "editor/gallery/gallery_database.h"
#include "editor/gallery/odbc_connection.h"
#include "support/gallery/gallery_fixture.h"
#include "support/scripted_notifier.h"

namespace fs = std::filesystem;
namespace gal = izav::gallery;
using izav::test::GalleryFixture;

namespace {

constexpr int kButtons = 500;
constexpr int kPicturesPerButton = 4;
constexpr int kActionsPerButton = 5;
constexpr int kBytesPerAction = 200;
constexpr int kPictures = kButtons * kPicturesPerButton;
constexpr int kActions = kButtons * kActionsPerButton;
constexpr int kBytes = kActions * kBytesPerAction;

// The import: one button category; rows made by SQLite itself.
std::vector<std::string> ImportRows() {
    const std::string n =
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ";
    return {
        "INSERT INTO CATEGORIES VALUES (1, 'Bench')",
        "INSERT INTO GRP_CAT VALUES (1, 1, 1)",
        n + std::to_string(kPictures - 1) +
            ") INSERT INTO BITMAPS SELECT i, 'p' || i || '.bmp' FROM n",
        n + std::to_string(kButtons - 1) +
            ") INSERT INTO BUTTONS (BUT_ID, BUT_LABEL, BUT_BMP_ACT_RELEASED, BUT_BMP_ACT_PRESSED, "
            "BUT_BMP_IACT_RELEASED, BUT_BMP_IACT_PRESSED, BUT_FONTSIZE, BUT_WIDTH, BUT_HEIGHT) "
            "SELECT i, 'Button ' || i, 4 * i, 4 * i + 1, 4 * i + 2, 4 * i + 3, 8, 60, 30 FROM n",
        n + std::to_string(kButtons - 1) + ") INSERT INTO CAT_BUT SELECT i, i, 1, NULL FROM n",
        n + std::to_string(kActions - 1) +
            ") INSERT INTO ACTIONS SELECT i, 0, i % 5, 1, 0, -1, 2, -1 FROM n",
        n + std::to_string(kActions - 1) + ") INSERT INTO BUT_ACT SELECT i, i / 5, i FROM n",
        n + std::to_string(kBytes - 1) + ") INSERT INTO CODES SELECT i, i % 256 FROM n",
        n + std::to_string(kBytes - 1) +
            ") INSERT INTO ACT_COD SELECT i, i / 200, i, i % 200 FROM n",
    };
}

// One prepared world: the import, an empty gallery and a full one.
class World {
public:
    World() {
        fx.RegisterSources();
        GalleryFixture::MakeGalleryFile(fx.ImportFile(), [] {
            auto rows = ImportRows();
            rows.insert(rows.begin(), "INSERT INTO GENERAL VALUES (0, -1, 1)");
            return rows;
        }());
        const std::string picture(2048, 'p');
        for (int i = 0; i < kPictures; ++i)
            fx.PutImportPicture("p" + std::to_string(i) + ".bmp", picture);
        m_empty = fx.AppFolder() / "empty.db";
        GalleryFixture::MakeGalleryFile(m_empty, {"INSERT INTO GENERAL VALUES (0, -1, 1)"});
        // The full gallery: the empty one after one Merge.
        ResetGallery(false);
        CFactoryGallery(&fx.app, fx.AppFolder()).ImportButtonsInGalleryDB(false);
        m_full = fx.AppFolder() / "full.db";
        fs::copy_file(fx.GalleryFile(), m_full);
        m_fullPictures = fx.AppFolder() / "full-pictures";
        fs::copy(fx.GalleryBitmaps(), m_fullPictures);
    }

    // Puts the empty or the full gallery in place.
    void ResetGallery(bool full) {
        fx.gallery.CloseDatabase();
        fs::remove_all(fx.GalleryBitmaps());
        if (full)
            fs::copy(m_fullPictures, fx.GalleryBitmaps());
        else
            fs::create_directories(fx.GalleryBitmaps());
        fs::copy_file(full ? m_full : m_empty, fx.GalleryFile(),
                      fs::copy_options::overwrite_existing);
    }

    // The bare work: copy every picture, insert every row.
    bool BareLoop() {
        COdbcConnection* g = Odbc(fx.gallery.OpenDatabase("DSN=VEVARUD_EDIT_GALLERY"));
        if (!g || !g->Begin())
            return false;
        bool ok = gal::InsertCategory(g, {0, "Bench"}) && gal::InsertGrpCat(g, {0, 1, 0});
        for (int p = 0; ok && p < kPictures; ++p) {
            const std::string name = "bmp" + std::to_string(p) + ".bmp";
            ok = fs::copy_file(fx.ImportBitmaps() / ("p" + std::to_string(p) + ".bmp"),
                               fx.GalleryBitmaps() / name, fs::copy_options::overwrite_existing) &&
                 gal::InsertBitmap(g, {p, name}) && gal::InsertCatBmp(g, {p, 0, p});
        }
        int code = 0;
        for (int b = 0; ok && b < kButtons; ++b) {
            CRecSetGalButtons button;
            button.BUT_ID = b;
            button.BUT_LABEL = "Button " + std::to_string(b);
            for (int s = 0; s < 4; ++s)
                button.SetBitmapId(s, 4 * b + s);
            ok = gal::InsertCatBut(g, {b, 0, b, std::nullopt}) && gal::InsertButton(g, button);
            for (int a = b * kActionsPerButton; ok && a < (b + 1) * kActionsPerButton; ++a) {
                CRecSetGalActions action;
                action.ACT_ID = a;
                action.ACT_ORDERNR = a % 5;
                action.ACT_IRCODE_TYPE = 2;
                ok = gal::InsertButAct(g, {a, b, a}) && gal::InsertAction(g, action);
                for (int i = 0; ok && i < kBytesPerAction; ++i, ++code)
                    ok = gal::InsertActCod(g, {code, a, code, i}) &&
                         gal::InsertCode(g, {code, code % 256});
            }
        }
        ok = ok && g->Commit();
        fx.gallery.CloseDatabase();
        return ok;
    }

    izav::test::ScriptedNotifier prompt;
    GalleryFixture fx;

private:
    fs::path m_empty, m_full, m_fullPictures;
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_BareCopyAndInsert(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        state.PauseTiming();
        w.ResetGallery(false);
        state.ResumeTiming();
        if (!w.BareLoop())
            state.SkipWithError("the bare loop failed");
    }
}
BENCHMARK(BM_BareCopyAndInsert)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_MergeImport(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        state.PauseTiming();
        w.ResetGallery(false);
        state.ResumeTiming();
        CFactoryGallery factory(&w.fx.app, w.fx.AppFolder());
        if (!factory.ImportBitmapsInGalleryDB(false) || !factory.ImportButtonsInGalleryDB(false))
            state.SkipWithError("the import failed");
    }
}
BENCHMARK(BM_MergeImport)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReplaceImport(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        state.PauseTiming();
        w.ResetGallery(true);
        state.ResumeTiming();
        CFactoryGallery factory(&w.fx.app, w.fx.AppFolder());
        if (!factory.ImportBitmapsInGalleryDB(true) || !factory.ImportButtonsInGalleryDB(true))
            state.SkipWithError("the import failed");
    }
}
BENCHMARK(BM_ReplaceImport)->Unit(benchmark::kMillisecond)->Iterations(2);

// The Merge against the bare work in turns, each into an empty gallery: the
// ratio the goal counts.
void BM_MergeImportAgainstBareWork(benchmark::State& state) {
    World& w = TheWorld();
    bool ok = true;
    const auto merge = [&] {
        CFactoryGallery factory(&w.fx.app, w.fx.AppFolder());
        ok = factory.ImportBitmapsInGalleryDB(false) && factory.ImportButtonsInGalleryDB(false) &&
             ok;
    };
    const auto empty = [&] { w.ResetGallery(false); };
    empty();
    for (auto _ : state)
        izav::bench::CheckAgainstFloor(
            state, merge, empty, [&] { ok = w.BareLoop() && ok; }, empty, 2, 2.0,
            "the import costs more than twice copying the pictures and inserting the rows");
    if (!ok)
        state.SkipWithError("the import or the bare loop failed");
}
BENCHMARK(BM_MergeImportAgainstBareWork)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
