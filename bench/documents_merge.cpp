// The merge of a configuration file whose items show n distinct bitmaps into
// a document that already stores n others (half of the merged ones equal to
// stored ones): reading the file plus sharing every bitmap.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "editor/documents/doc_riv4100.h"
#include "editor/documents/download_files.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/widget_button.h"
#include "support/documents/fake_bitmap_resources.h"
#include "support/scripted_notifier.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

namespace {

constexpr int kButtonsPerPage = 50;

// A device whose pages hold `count` buttons, button i showing resource
// `firstResource` + i.
void AddButtons(CDocRIV4100& doc, int count, int firstResource) {
    auto device = std::make_unique<CFolderDevice>();
    device->SetFolderType(FOLDER_DEVICE);
    device->SetFolderName("Bench");
    CFolderDevice* raw = device.get();
    doc.AddFolder(std::move(device));
    CFolderPage* page = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % kButtonsPerPage == 0) {
            auto made = std::make_unique<CFolderPage>();
            made->SetFolderType(FOLDER_PAGE);
            made->SetFolderName("Page");
            made->SetDimension(628, 468, false);
            page = made.get();
            raw->AddFolder(std::move(made));
            page->SetDocument(&doc);
        }
        auto button = std::make_unique<CWidgetButton>();
        button->SetDocument(&doc);
        button->SetWidgetType(WIDGET_BUTTON);
        button->SetButtonType(21);
        const int bitmap = doc.SetBitmap(firstResource + i);
        button->SetBitmap(0, bitmap, doc.GetBitmapDimension(bitmap));
        page->AddWidget(std::move(button));
    }
}

void BM_MergeFile(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    izav::test::TempHome home;
    izav::test::FakeResources resources;
    izav::test::ScriptedNotifier notifier;
    const fs::path file = home.Root() / "merge.viz";
    {
        CDocRIV4100 source;
        auto root = std::make_unique<CFolderHome>();
        root->SetFolderType(FOLDER_ROOT);
        source.AddFolder(std::move(root));
        AddButtons(source, n, 1000);
        if (!izav::WriteConfigurationFile(source, file)) {
            state.SkipWithError("the file was not written");
            return;
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<CDocRIV4100>();
        AddButtons(*target, n, 1000 + n / 2); // the first half of the merged ones is new
        target->SetModified(false);
        state.ResumeTiming();
        benchmark::DoNotOptimize(target->MergeFile(file));
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}

BENCHMARK(BM_MergeFile)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
