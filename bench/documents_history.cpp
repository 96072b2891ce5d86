// The edit history under load: pages of 200 buttons (each with a bitmap and a
// jump) deleted one after the other, then all undone and all redone. The
// kept pages live in the history only while their entries do: with more
// deletes than the stacks hold, memory stays bounded by the stacks.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include "editor/documents/commands.h"
#include "editor/model/widget_button.h"
#include "support/documents/doc_fixture.h"
#include "support/documents/fake_bitmap_resources.h"
#include "support/scripted_notifier.h"

namespace {

constexpr int kButtonsPerPage = 200;

double PeakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct HistoryBench {
    izav::test::DocFixture f;
    izav::test::FakeResources resources;
    izav::test::ScriptedNotifier notifier;
    CFolderDevice* device = nullptr;

    explicit HistoryBench(int pages) {
        f.NewDocument();
        notifier.AnswerAlways(izav::MsgAnswer::Yes);
        auto owned = std::make_unique<CFolderDevice>();
        owned->SetFolderType(FOLDER_DEVICE);
        owned->SetFolderName("Bench");
        device = owned.get();
        f.doc->AddFolder(std::move(owned));
        auto target = std::make_unique<CFolderPage>();
        target->SetFolderType(FOLDER_PAGE);
        target->SetFolderName("Target");
        CFolderPage* jumpTo = target.get();
        device->AddFolder(std::move(target));
        for (int p = 0; p < pages; ++p) {
            auto page = std::make_unique<CFolderPage>();
            page->SetFolderType(FOLDER_PAGE);
            page->SetFolderName("P" + std::to_string(p));
            CFolderPage* raw = page.get();
            device->AddFolder(std::move(page));
            for (int b = 0; b < kButtonsPerPage; ++b) {
                auto button = std::make_unique<CWidgetButton>();
                button->SetWidgetType(WIDGET_BUTTON);
                button->SetLabel("B");
                CWidgetButton* rawButton = button.get();
                raw->AddWidget(std::move(button));
                const int index = f.doc->SetBitmap(1 + (p * kButtonsPerPage + b) % 1000);
                rawButton->SetBitmap(0, index, f.doc->GetBitmapDimension(index));
                auto jump = std::make_unique<CActionAlias>();
                jump->SetActionType(ACTION_ALIAS);
                jump->SetAliasType(ALIAS_JUMP);
                jump->SetFolderDevice(device);
                jump->SetFolderPage(jumpTo);
                device->IncreaseLink();
                jumpTo->IncreaseLink();
                rawButton->AddAction(std::move(jump));
            }
        }
    }

    // The tree's page delete, as its editor records it.
    void DeleteLastPage() {
        const int index = device->GetNrOfFolders() - 1;
        auto entry = std::make_unique<CUndoRedoElement>();
        entry->SetElementType(UNDO_PAGE_DELETE);
        entry->KeepFolder(device->DetachFolder(index), f.doc.get());
        entry->SetFolderDevice(device);
        entry->SetFolderIndex(index);
        entry->SetDocBase(f.doc.get());
        f.doc->GetUndoRedo().AddElement(std::move(entry), false, false);
    }
};

void BM_DeleteUndoRedoPages(benchmark::State& state) {
    const int deletes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<HistoryBench>(deletes);
        state.ResumeTiming();
        for (int i = 0; i < deletes; ++i)
            bench->DeleteLastPage();
        for (int i = 0; i < 50; ++i)
            bench->f.doc->OnCommand(ID_EDIT_UNDO_DOC);
        for (int i = 0; i < 50; ++i)
            bench->f.doc->OnCommand(ID_EDIT_REDO_DOC);
        state.PauseTiming();
        state.counters["entries_held"] = bench->f.doc->GetUndoRedo().GetNrOfElements(false) +
                                         bench->f.doc->GetUndoRedo().GetNrOfElements(true);
        bench.reset();
        state.ResumeTiming();
    }
    state.counters["peak_rss_MiB"] = PeakRssMiB();
    state.counters["buttons_per_page"] = kButtonsPerPage;
}

// 50 deletes fill the undo stack exactly; 200 deletes drop 150 kept pages on
// the way, so the peak stays that of 50 kept pages (plus the configuration).
BENCHMARK(BM_DeleteUndoRedoPages)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
