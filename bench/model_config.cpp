// Building and destroying a large configuration, and deleting a heavily
// linked device in it. The size 100 devices x 20 pages x 30 buttons (5 actions
// each) is the reference configuration of the later benchmarks.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include "tests/support/model/config_builder.h"
#include "tests/support/model/fake_model_owner.h"

namespace {

using izav::test::FakeModelOwner;

double PeakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_BuildAndDestroyConfiguration(benchmark::State& state) {
    const izav::test::ConfigShape shape{static_cast<int>(state.range(0)), 20, 30, 5};
    for (auto _ : state) {
        auto doc = std::make_unique<FakeModelOwner>();
        izav::test::BuildConfiguration(*doc, shape);
        benchmark::DoNotOptimize(doc->top.GetNrOfFolders());
        doc.reset();
    }
    state.counters["peak_rss_MiB"] = PeakRssMiB();
    state.counters["buttons"] = shape.devices * shape.pages * shape.buttons;
}
BENCHMARK(BM_BuildAndDestroyConfiguration)->Arg(100)->Unit(benchmark::kMillisecond);

// Points `aliases` aliases, spread over the whole configuration, at pages and
// buttons of device 0, then deletes device 0 as the tree view does (ClearLinks,
// then remove). Only the delete is timed.
void BM_DeleteLinkedDevice(benchmark::State& state) {
    const int devices = static_cast<int>(state.range(0));
    const int aliases = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<FakeModelOwner>();
        izav::test::BuildConfiguration(*doc, {devices, 20, 30, 5});
        CFolderDevice* target = izav::test::DeviceAt(*doc, 0);
        for (int i = 0; i < aliases; ++i) {
            CFolderDevice* from = izav::test::DeviceAt(*doc, 1 + i % (devices - 1));
            auto* fromPage = static_cast<CFolderPage*>(from->GetFolder(i % 20));
            auto* button = static_cast<CWidgetButton*>(fromPage->GetWidget((i / 20) % 30));
            auto* toPage = static_cast<CFolderPage*>(target->GetFolder(i % 20));
            auto* toButton = static_cast<CWidgetButton*>(toPage->GetWidget(i % 30));
            if (i % 2)
                izav::test::AddCountedAlias(*button, ALIAS_JUMP, target, toPage);
            else
                izav::test::AddCountedAlias(*button, ALIAS_BUTTON, target, toPage, toButton);
        }
        state.ResumeTiming();
        target->ClearLinks();
        doc->top.RemoveFolder(doc->top.FindFolder(target));
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["aliases"] = aliases;
    state.counters["configuration_actions"] = devices * 20 * 30 * 5;
}
BENCHMARK(BM_DeleteLinkedDevice)
    ->Args({100, 100})
    ->Args({100, 1000})
    ->Args({100, 10000})
    ->Args({25, 1000})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(5);

} // namespace
