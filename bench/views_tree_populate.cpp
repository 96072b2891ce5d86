// PopulateTree for a configuration of 100 devices of 20 pages each, against
// a floor measured in turns in the same run: the same items (texts, images,
// item data) appended to a bare tree control in one Freeze/Thaw. The fill may
// cost at most twice the floor; a run above that is reported as an error.
// Needs a display (make bench runs it under Xvfb).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <wx/frame.h>

#include "bench/floor_timing.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/views/tree/tree_view.h"
#include "support/views/views_fixture.h"

namespace {

constexpr int kDevices = 100;
constexpr int kPages = 20;

struct PopulateFixture {
    std::unique_ptr<izav::test::TempHome> home;
    std::unique_ptr<izav::test::ViewsApplication> app;
    // The document does not own its layout view: the fixture does, and
    // keeps it until the document has gone.
    std::unique_ptr<izav::test::FakeLayoutView> layout;
    std::unique_ptr<CDocRIV4100> doc;
    wxFrame* frame = nullptr;
    CTreeViewRIV4100* tree = nullptr;
    wxTreeCtrl* bare = nullptr;
    wxImageList images{16, 16, false, 8};

    PopulateFixture() {
        if (!izav::test::StartWx())
            return;
        home = std::make_unique<izav::test::TempHome>();
        app = std::make_unique<izav::test::ViewsApplication>();
        doc = std::make_unique<CDocRIV4100>();
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(300, 600));
        tree = new CTreeViewRIV4100(frame);
        bare = new wxTreeCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT);
        for (int i = 0; i < 20; ++i)
            images.Add(wxBitmap(16, 16));
        bare->SetImageList(&images);
        doc->SetDocTemplateName(kDocTypeNameRIV4100);
        layout = std::make_unique<izav::test::FakeLayoutView>(
            app->log, [](const CFolderPage*) { return ""; });
        doc->AddView(layout.get());
        tree->SetDocument(doc.get());
        doc->OnNewDocument();
        for (int d = 0; d < kDevices; ++d) {
            auto device = std::make_unique<CFolderDevice>();
            device->SetFolderType(2);
            device->SetFolderName("Device " + std::to_string(d));
            for (int p = 0; p < kPages; ++p) {
                auto page = std::make_unique<CFolderPage>();
                page->SetFolderType(5);
                page->SetFolderName("Page " + std::to_string(p));
                device->AddFolder(std::move(page));
            }
            doc->AddFolder(std::move(device));
        }
        frame->Show();
    }
    // The windows go before the document their tree shows (at once: the
    // frame was never laid out, and need not be now).
    ~PopulateFixture() { delete frame; }
    PopulateFixture(const PopulateFixture&) = delete;
    PopulateFixture& operator=(const PopulateFixture&) = delete;

    void Populate() { tree->PopulateTree(); }

    // The same items in a bare control.
    void Floor() {
        bare->Freeze();
        bare->DeleteAllItems();
        const wxTreeItemId root = bare->AddRoot(wxString());
        for (int h = 0; h < doc->GetNrOfFolders(); ++h) {
            CFolder* folder = doc->GetFolder(h);
            const wxTreeItemId item = bare->AppendItem(
                root, wxString::FromUTF8(folder->GetFolderName()), 1, 1, new wxTreeItemData);
            bare->AppendItem(item, wxString::FromUTF8(folder->GetFolderName() + " Properties"), 3,
                             3, new wxTreeItemData);
            for (int i = 0; i < folder->GetNrOfFolders(); ++i)
                bare->AppendItem(item, wxString::FromUTF8(folder->GetFolder(i)->GetFolderName()), 2,
                                 2, new wxTreeItemData);
        }
        bare->Thaw();
    }
};

PopulateFixture& Fixture() {
    static PopulateFixture fixture;
    return fixture;
}

void BM_PopulateTree100DevicesOf20Pages(benchmark::State& state) {
    PopulateFixture& fx = Fixture();
    if (!fx.tree) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state)
        fx.Populate();
    izav::bench::CheckAgainstFloor(
        state, [&] { fx.Populate(); }, [&] { fx.Floor(); }, 40, 2.0,
        "PopulateTree costs more than twice the floor");
}
BENCHMARK(BM_PopulateTree100DevicesOf20Pages)->Unit(benchmark::kMillisecond);

void BM_FloorBareTree(benchmark::State& state) {
    PopulateFixture& fx = Fixture();
    if (!fx.tree) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state)
        fx.Floor();
}
BENCHMARK(BM_FloorBareTree)->Unit(benchmark::kMillisecond);

} // namespace
