// Repainting the bitmap page's preview of a 4000 x 3000 picture against the
// same repaint of a 100 x 100 one, in turns in the same run: the preview keeps the
// shrunk picture, so a repaint of the large one may cost at most twice the
// small one's; a run above that is reported as an error. The first paint of
// each (the shrinking) is outside the measured loop. Needs a display.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "bench/floor_timing.h"
#include "editor/model/bitmap_set.h"
#include "editor/properties/bitmap_pages.h"
#include "support/image_fixtures.h"
#include "support/temp_home.h"
#include "support/views/views_fixture.h"

namespace {

struct PreviewFixture {
    std::filesystem::path dir;
    CBitmapSet store;
    wxFrame* frame = nullptr;
    // A preview keeps the scaled copy of the one picture it shows: each
    // picture has a preview of its own, so that the two can take turns.
    izav::properties::CBitmapPreview* largePreview = nullptr;
    izav::properties::CBitmapPreview* smallPreview = nullptr;
    const CCeBitmap* large = nullptr;
    const CCeBitmap* small = nullptr;
    std::unique_ptr<wxBitmap> target;

    PreviewFixture() {
        if (!izav::test::StartWx())
            return;
        dir = izav::test::MakeTempDir("preview-bench");
        large = Load("large.bmp", 4000, 3000);
        small = Load("small.bmp", 100, 100);
        frame = new wxFrame(nullptr, wxID_ANY, "preview");
        const auto make = [this](const CCeBitmap* const* shown) {
            auto* preview = new izav::properties::CBitmapPreview(frame, 1075, wxSize(150, 110),
                                                                 [shown] { return *shown; });
            preview->SetSize(150, 110);
            return preview;
        };
        largePreview = make(&large);
        smallPreview = make(&small);
        target = std::make_unique<wxBitmap>(150, 110, 24);
    }
    ~PreviewFixture() {
        if (frame)
            frame->Destroy();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    const CCeBitmap* Load(const std::string& name, int w, int h) {
        std::vector<std::uint32_t> pixels(std::size_t(w) * std::size_t(h));
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xffffff;
        izav::test::WriteBytes(dir / name, izav::test::MakeBmp(w, h, 24, pixels));
        return store.GetBitmap(store.AddBitmap(dir / name));
    }
    void Repaint(izav::properties::CBitmapPreview* preview) {
        wxMemoryDC dc(*target);
        preview->Draw(dc);
    }
};

PreviewFixture& Fixture() {
    static PreviewFixture fixture;
    return fixture;
}

void RepaintOf(benchmark::State& state, bool large) {
    PreviewFixture& fx = Fixture();
    if (!fx.largePreview || !fx.large || !fx.small) {
        state.SkipWithError("no display");
        return;
    }
    izav::properties::CBitmapPreview* preview = large ? fx.largePreview : fx.smallPreview;
    fx.Repaint(preview); // the shrunk picture is made once
    for (auto _ : state)
        fx.Repaint(preview);
    if (!large)
        return;
    fx.Repaint(fx.smallPreview);
    // The small picture's repaint is the floor (floor_us), the two in turns.
    izav::bench::CheckAgainstFloor(
        state, [&] { fx.Repaint(fx.largePreview); }, [&] { fx.Repaint(fx.smallPreview); }, 400, 2.0,
        "a repaint of the large picture costs more than twice the small one");
}

void BM_RepaintPreview4000x3000(benchmark::State& state) {
    RepaintOf(state, true);
}
BENCHMARK(BM_RepaintPreview4000x3000)->Unit(benchmark::kMicrosecond);

void BM_RepaintPreview100x100(benchmark::State& state) {
    RepaintOf(state, false);
}
BENCHMARK(BM_RepaintPreview100x100)->Unit(benchmark::kMicrosecond);

} // namespace
