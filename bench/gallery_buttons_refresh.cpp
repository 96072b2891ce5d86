// Every whole button of " All" rebuilt at once (CButtonPageLogic::Buttons,
// as a copy of a gallery button reads them; the button page itself shows
// faces and decodes only the rows it draws, bench/gallery_ui_buttons_click)
// on a gallery of 1000 buttons whose two active faces are 2000 distinct
// pictures of 256 x 256 (PNG), each button with a beep and an IR code of 50
// bytes: rows, actions, bytes and every picture decoded into the store,
// against decoding the same 2000 files once in a bare loop, in the same run.
// The rebuild should stay within twice the bare loop's time, and its peak of
// allocated memory within twice the decoded pictures' size.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "bench/floor_timing.h"
#include "editor/gallery/button_page_logic.h"
#include "editor/gallery/odbc_connection.h"
#include "editor/model/bitmap_set.h"
#include "editor/model/ce_bitmap.h"
#include "editor/model/widget_button.h"
#include "support/gallery/gallery_fixture.h"
#include "support/image_fixtures.h"
#include "support/scripted_notifier.h"

namespace fs = std::filesystem;
namespace gal = izav::gallery;
using izav::test::GalleryFixture;

// --- Allocation meter: the bytes held now and their peak since a reset ------

namespace {
std::atomic<long long> g_held{0};
std::atomic<long long> g_peak{0};

void Count(long long bytes) {
    const long long now = g_held.fetch_add(bytes) + bytes;
    long long peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}
} // namespace

// Each block carries its size in front, so a delete knows what it gives back.
void* operator new(std::size_t size) {
    void* block = std::malloc(size + 16);
    if (!block)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    Count(static_cast<long long>(size));
    return static_cast<char*>(block) + 16;
}
void operator delete(void* p) noexcept {
    if (!p)
        return;
    void* block = static_cast<char*>(p) - 16;
    Count(-static_cast<long long>(*static_cast<std::size_t*>(block)));
    std::free(block);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete[](void* p) noexcept {
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

constexpr int kButtons = 1000;
constexpr int kPictures = 2 * kButtons;
constexpr int kSide = 256;
constexpr int kCodeBytes = 50;

class World {
public:
    World() {
        fx.RegisterSources();
        const std::string n =
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ";
        const std::string buttons = std::to_string(kButtons - 1) + ") ";
        GalleryFixture::MakeGalleryFile(
            fx.GalleryFile(),
            {"INSERT INTO GENERAL VALUES (0, -1, 1)", "INSERT INTO CATEGORIES VALUES (1, 'Bench')",
             "INSERT INTO GRP_CAT VALUES (1, 1, 1)",
             n + std::to_string(kPictures - 1) +
                 ") INSERT INTO BITMAPS SELECT i, 'bmp' || i || '.png' FROM n",
             n + buttons +
                 "INSERT INTO BUTTONS (BUT_ID, BUT_LABEL, BUT_BMP_ACT_RELEASED, "
                 "BUT_BMP_ACT_PRESSED, BUT_BMP_IACT_RELEASED, BUT_BMP_IACT_PRESSED, "
                 "BUT_FONTSIZE, BUT_WIDTH, BUT_HEIGHT) "
                 "SELECT i, 'Button ' || i, 2 * i, 2 * i + 1, -1, -1, 8, 256, 256 FROM n",
             n + buttons + "INSERT INTO CAT_BUT SELECT i, i, 1, 0 FROM n",
             n + std::to_string(2 * kButtons - 1) +
                 ") INSERT INTO ACTIONS SELECT i, CASE i % 2 WHEN 0 THEN 2 ELSE 0 END, i % 2, "
                 "5, 0, 2000, CASE i % 2 WHEN 0 THEN -1 ELSE 2 END, 50 FROM n",
             n + std::to_string(2 * kButtons - 1) +
                 ") INSERT INTO BUT_ACT SELECT i, i / 2, i FROM n",
             n + std::to_string(kButtons * kCodeBytes - 1) +
                 ") INSERT INTO CODES SELECT i, i % 256 FROM n",
             n + std::to_string(kButtons * kCodeBytes - 1) +
                 ") INSERT INTO ACT_COD SELECT i, 2 * (i / " + std::to_string(kCodeBytes) +
                 ") + 1, i, i % " + std::to_string(kCodeBytes) + " FROM n"});
        files = izav::test::WriteGalleryPictures(fx.GalleryBitmaps(), kPictures, kSide);
        c = Odbc(fx.gallery.OpenDatabase("DSN=VEVARUD_EDIT_GALLERY"));
    }

    izav::test::ScriptedNotifier prompt;
    GalleryFixture fx;
    COdbcConnection* c = nullptr;
    std::vector<fs::path> files;
};

World& TheWorld() {
    static World world;
    return world;
}

// Decodes every file once; the bytes of the decoded pictures.
long long BareDecode(const std::vector<fs::path>& files) {
    long long bytes = 0;
    for (const fs::path& file : files) {
        CCeBitmap picture;
        if (picture.LoadPNG(file, false))
            bytes += 4LL * picture.GetDimension().GetWidth() * picture.GetDimension().GetHeight();
    }
    return bytes;
}

// The " All" rebuild of the button list.
std::size_t Refresh(World& w) {
    CBitmapSet store;
    const auto buttons =
        gal::CButtonPageLogic(w.c, w.fx.GalleryBitmaps()).Buttons(std::nullopt, store);
    return buttons.size() + static_cast<std::size_t>(store.GetNrOfBitmaps());
}

void BM_BareDecode(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state)
        benchmark::DoNotOptimize(BareDecode(w.files));
}
BENCHMARK(BM_BareDecode)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ButtonsAllRefresh(benchmark::State& state) {
    World& w = TheWorld();
    if (!w.c) {
        state.SkipWithError("no gallery connection");
        return;
    }
    long long decodedBytes = 0;
    for (auto _ : state) {
        const long long before = g_held.load();
        g_peak = before;
        if (Refresh(w) != kButtons + kPictures)
            state.SkipWithError("the rebuild lost buttons or pictures");
        state.PauseTiming();
        state.counters["peak_MB"] = static_cast<double>(g_peak.load() - before) / 1e6;
        decodedBytes = BareDecode(w.files);
        state.counters["pictures_MB"] = static_cast<double>(decodedBytes) / 1e6;
        state.ResumeTiming();
    }
    // A floor that failed to decode would be fast.
    if (decodedBytes != 4LL * kSide * kSide * kPictures)
        state.SkipWithError("the bare loop did not decode every picture");
    if (state.counters["peak_MB"] > 2 * state.counters["pictures_MB"])
        state.SkipWithError("the rebuild holds more than twice the decoded pictures");
    izav::bench::CheckAgainstFloor(
        state, [&] { benchmark::DoNotOptimize(Refresh(w)); },
        [&] { benchmark::DoNotOptimize(BareDecode(w.files)); }, 2, 2.0,
        "the rebuild takes more than twice the bare decoding");
}
BENCHMARK(BM_ButtonsAllRefresh)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
