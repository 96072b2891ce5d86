// Opening the large configuration (a root and 100 devices of 20 pages of 30
// buttons, 500 bitmaps) the way a user does, until its first page is drawn,
// against a floor measured in the same run: the VIZ reader's load of the
// same file into a bare document. The opening is the editor's own: its
// application object and main window in this process, File Open's path
// (the load runs as a job under the progress window, the configuration
// window comes up with its tree filled), then the home page opened as a
// double click in the tree opens it, until the layout canvas's own paint
// has drawn it. The two take turns; the opening may cost at most 1.3 times
// the floor, a run above that is reported as an error. What each adds to
// the resident set at its peak is reported beside the process's peak.
// Needs a display (make bench runs it under Xvfb).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "bench/big_configuration.h"
#include "bench/floor_timing.h"
#include "bench/load_document.h"
#include "bench/peak_memory.h"
#include "editor/docview/wx_document.h"
#include "editor/files/factory_riv4100.h"
#include "editor/files/viz_reader.h"
#include "editor/shell/config_edit_app.h"
#include "editor/shell/main_frame.h"
#include "editor/views/layout/layout_canvas.h"
#include "editor/views/layout/scroll_view_riv4100.h"
#include "editor/views/tree/tree_view.h"
#include "support/gui/pump_events.h"
#include "support/shell/editor_run.h"
#include "support/temp_home.h"
#include "support/views/views_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 7;

struct OpenFixture {
    std::unique_ptr<izav::test::TempHome> home;
    fs::path file;
    CMainFrame* frame = nullptr;
    izav::CDocManagerRIV4100* manager = nullptr;
    std::string failure;

    OpenFixture() {
        // As the tests run the editor: messages go to standard error, no
        // picture and no welcome step; a test display has no desktop services.
        ::setenv("DUVORUDIZAV_BATCH", "1", 1);
        ::setenv("NO_AT_BRIDGE", "1", 0);
        ::setenv("GSETTINGS_BACKEND", "memory", 0);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
        home = std::make_unique<izav::test::TempHome>();
        izav::test::PrepareEditorRun(*home, IZAV_BUILD_DIR);
        file = home->Root() / "big.viz";
        {
            // The file as the editor's writer writes it; the model it was
            // written from goes before anything is measured.
            izav::test::WriterDocument doc;
            izav::bench::BuildBigConfiguration(doc, home->Root() / "images");
            if (!CFactoryRIV4100().SaveArchitecture(&doc, true, file)) {
                failure = "the configuration was not written";
                return;
            }
        }
        fs::remove_all(home->Root() / "images");
        if (!izav::test::StartWx([]() -> wxApp* { return new CConfigEditApp; })) {
            failure = "no display, or the editor did not start";
            return;
        }
        wxTheApp->SetExitOnFrameDelete(false);
        izav::test::DispatchUntilIdle();
        frame = static_cast<CConfigEditApp*>(wxTheApp)->GetFrame();
        manager =
            frame ? dynamic_cast<izav::CDocManagerRIV4100*>(frame->GetDocumentManager()) : nullptr;
        if (!manager)
            failure = "the editor has no main window";
    }

    // The editor goes down before its home does: it keeps its settings and
    // its instance lock there.
    ~OpenFixture() { izav::test::StopWx(); }
    OpenFixture(const OpenFixture&) = delete;
    OpenFixture& operator=(const OpenFixture&) = delete;

    // File Open of the file, then the home page opened and painted. False
    // when a step found nothing to go on with.
    bool Open() {
        frame->OpenFileByPath(file.string());
        izav::test::DispatchUntilIdle();
        const std::vector<CDocRIV4100*> docs = manager->GetEditorDocuments();
        if (docs.size() != 1)
            return false;
        CDocRIV4100* doc = docs.front();
        auto* tree = dynamic_cast<CTreeViewRIV4100*>(doc->GetTreeView());
        auto* layout = dynamic_cast<CScrollViewRIV4100*>(doc->GetLayoutView());
        auto* canvas = layout ? dynamic_cast<CLayoutCanvas*>(layout->GetCanvas()) : nullptr;
        CFolder* homeDevice = doc->GetNrOfFolders() > 1 ? doc->GetFolder(1) : nullptr;
        if (!tree || !canvas || !homeDevice || homeDevice->GetNrOfFolders() == 0)
            return false;
        const wxTreeItemId item = tree->FindItem(homeDevice->GetFolder(0), {}, nullptr);
        if (!item.IsOk())
            return false;
        tree->SelectItem(item);
        // The first paint of the canvas after the page is open draws it.
        // (The canvas goes with the document; the fixture outlives it.)
        m_painted = false;
        canvas->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
            m_painted = true;
            event.Skip();
        });
        tree->OnDblclk();
        const bool drawn =
            izav::test::DispatchUntil([&] { return m_painted; }, std::chrono::seconds(10));
        m_canvas = canvas;
        m_layout = layout;
        return drawn;
    }

    void Close() {
        for (CDocRIV4100* doc : manager->GetEditorDocuments())
            doc->SetModified(false);
        manager->CloseDocuments(true);
        izav::test::DispatchUntilIdle();
    }

    // The floor: the same file read into a bare document.
    std::unique_ptr<izav::bench::BenchDocument> Load() {
        auto doc = std::make_unique<izav::bench::BenchDocument>();
        doc->m_file = file;
        std::atomic<float> progress{0.0f};
        std::atomic<bool> noCancel{false};
        if (!izav::LoadVizArchitecture(doc.get(), {&progress, &noCancel, nullptr}))
            doc.reset();
        return doc;
    }

    // Whether the open page is the home page and its buttons reach the
    // canvas's picture: their bitmaps are no plain grey.
    bool PictureShowsThePage() {
        if (!m_canvas || !m_layout || m_layout->GetNrOfFolders() != 1)
            return false;
        const wxSize size = m_canvas->wxWindow::GetClientSize();
        if (size.x <= 0 || size.y <= 0)
            return false;
        wxBitmap picture(size.x, size.y, 24);
        {
            wxMemoryDC dc(picture);
            m_canvas->DoPrepareDC(dc);
            m_canvas->PaintInto(dc, true);
        }
        const wxImage image = picture.ConvertToImage();
        int coloured = 0;
        for (int y = 0; y < image.GetHeight(); y += 2)
            for (int x = 0; x < image.GetWidth(); x += 2)
                if (image.GetRed(x, y) != image.GetGreen(x, y) ||
                    image.GetGreen(x, y) != image.GetBlue(x, y))
                    ++coloured;
        return coloured > 1000;
    }

    bool m_painted = false;
    CLayoutCanvas* m_canvas = nullptr;
    CScrollViewRIV4100* m_layout = nullptr;
};

OpenFixture& Fixture() {
    static OpenFixture fixture;
    return fixture;
}

void BM_OpenUntilFirstPageDrawn(benchmark::State& state) {
    OpenFixture& fx = Fixture();
    if (!fx.failure.empty()) {
        state.SkipWithError(fx.failure.c_str());
        return;
    }
    for (auto _ : state) {
        const bool opened = fx.Open();
        state.PauseTiming();
        const bool shown = opened && fx.PictureShowsThePage();
        fx.Close();
        state.ResumeTiming();
        if (!shown) {
            state.SkipWithError("the opening did not end with the home page drawn");
            return;
        }
    }
    // What each adds at its peak to what is resident with the editor up.
    const double openPeak = izav::bench::PeakAbove([&] { fx.Open(); });
    fx.Close();
    const double loadPeak = izav::bench::PeakAbove([&] { fx.Load(); });
    std::unique_ptr<izav::bench::BenchDocument> loaded;
    izav::bench::CheckAgainstFloor(
        state, [&] { fx.Open(); }, [&] { fx.Close(); }, [&] { loaded = fx.Load(); },
        [&] { loaded.reset(); }, kRuns, 1.3,
        "opening costs more than 1.3 times the reader's load of the same file");
    state.counters["open_peak_MiB"] = openPeak;
    state.counters["load_peak_MiB"] = loadPeak;
    state.counters["peak_rss_MiB"] = izav::bench::PeakRssMiB();
    state.counters["file_MiB"] = static_cast<double>(fs::file_size(fx.file)) / (1 << 20);
}
BENCHMARK(BM_OpenUntilFirstPageDrawn)->Unit(benchmark::kMillisecond)->Iterations(2);

// The floor alone, for the table.
void BM_ReaderLoadAlone(benchmark::State& state) {
    OpenFixture& fx = Fixture();
    if (!fx.failure.empty()) {
        state.SkipWithError(fx.failure.c_str());
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<izav::bench::BenchDocument> doc = fx.Load();
        state.PauseTiming();
        if (!doc)
            state.SkipWithError("the reader did not load the file");
        doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReaderLoadAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
