// Opening the "Add IR Code" dialog on a device type of 2,000 brands and a
// code set of 10,000 functions, against a floor in the same run: the same
// queries on a fresh connection, and a window with the cheapest lists of the
// same names, each filled in one call (wx-drawn drop-downs, a virtual list
// for the functions), shown the same way. The dialog should open within
// twice the floor and in at most 100 ms of processor time. Beside it, the
// dialog at 1,000 and 2,000 brands with few functions (what grows with the
// brands alone), and bare lists of each kind filled one item at a time or in
// one call, so that a list whose cost grows faster than its rows shows (a
// list box of 10,000 names against the virtual list at 10,000 and 100,000).
// Needs a display.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

// Before any wx header: wx defines UNICODE, which would make the fixture's
// ODBC calls the wide ones.
#include "support/gallery/gallery_fixture.h"

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/odcombo.h>
#include <wx/sizer.h>

#include "bench/floor_timing.h"
#include "bench/many_brands.h"
#include "editor/dialogs/name_list.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/shell_services.h"
#include "editor/gallery/ircode_database.h"
#include "editor/properties/dlg_add_ircode.h"
#include "support/gui/pump_events.h"
#include "support/scripted_notifier.h"
#include "support/views/views_fixture.h"

namespace {

constexpr int kManyBrands = 2000;
constexpr int kFewerBrands = 1000;
constexpr int kManyFunctions = 10000;
constexpr int kFewFunctions = 10;
constexpr int kVeryManyNames = 100000;
// The most processor time the dialog may take to open on kManyFunctions.
constexpr double kOpenGoalSeconds = 0.100;

// External numbers of what the dialog opens on.
constexpr int kTvType = 101;    // kFewerBrands brands
constexpr int kVideoType = 102; // kManyBrands brands
constexpr int kFirstBrand = 1001;
constexpr int kSmallSet = 9001; // kFewFunctions functions
constexpr int kLargeSet = 9002; // kManyFunctions functions

struct World {
    izav::test::ScriptedNotifier prompt;
    izav::test::GalleryFixture fx;
    std::unique_ptr<izav::CScopedApp> scopedApp;
    std::unique_ptr<CDocRIV4100> doc;
    wxWindow* parent = nullptr;
    bool ok = false;

    World() {
        if (!izav::test::StartWx())
            return;
        fx.RegisterSources();
        using izav::bench::CountTo;
        std::vector<std::string> rows =
            izav::bench::ManyBrandsRows(kManyBrands, kFewerBrands, "Small", "Large");
        rows.push_back(CountTo(kManyFunctions) +
                       " INSERT INTO FUNCTIONS SELECT i, i, 'Function ' || ((i * 7919) % " +
                       std::to_string(kManyFunctions) + ") || ' ' || i FROM n");
        rows.push_back(CountTo(kFewFunctions) + " INSERT INTO FUNCTION_CODESET SELECT c, i FROM "
                                                "n, (SELECT 1 AS c UNION SELECT 2)");
        rows.push_back(CountTo(kManyFunctions) +
                       " INSERT INTO FUNCTION_CODESET SELECT 3, i FROM n");
        ok = fx.MakeIrCodes(rows);
        scopedApp = std::make_unique<izav::CScopedApp>(&fx.app);
        doc = std::make_unique<CDocRIV4100>();
        parent = new wxDialog(nullptr, wxID_ANY, "parent");
    }
    ~World() {
        if (parent)
            parent->Destroy();
        izav::test::DispatchUntilIdle();
    }
};

World& TheWorld() {
    static World world;
    return world;
}

wxArrayString Names(const auto& rows, auto nameOf) {
    wxArrayString names;
    names.reserve(rows.size());
    for (const auto& row : rows)
        names.push_back(wxString::FromUTF8(nameOf(row)));
    return names;
}

// --- The dialog as the action pages open it -----------------------------------

CDlgAddIRCodeRIV4100* g_dialog = nullptr;

void OpenDialog(World& w, int type, int codeSet) {
    g_dialog = new CDlgAddIRCodeRIV4100(w.parent, false);
    g_dialog->SetDocument(w.doc.get());
    g_dialog->SetNumbers(type, kFirstBrand, codeSet);
    g_dialog->SetFunction(-1);
    g_dialog->InitDialog_();
    g_dialog->Show();
    izav::test::DispatchUntilIdle();
}

void CloseDialog(World& w) {
    g_dialog->Destroy();
    g_dialog = nullptr;
    w.fx.app.CloseDatabase();
    izav::test::DispatchUntilIdle();
}

// --- The floor: the same queries, the cheapest lists filled in one call ------

wxDialog* g_floor = nullptr;

void OpenFloor(World& w, int type, int codeSet) {
    using namespace izav::ircode;
    ICodeDatabase* db = w.fx.app.OpenDatabase(w.doc->GetDSN());
    const izav::dialogs::IRNumbers ids =
        izav::dialogs::FillInternalIDs(db, {type, kFirstBrand, codeSet, -1});
    const auto devices = ReadDeviceTypes(db);
    const auto brands = ReadBrands(db, ids.device);
    const auto codeSets = ReadCodeSets(db, ids.device, ids.brand);
    const auto functions = ReadFunctions(db, ids.device, ids.brand, ids.codeSet);
    g_floor = new wxDialog(w.parent, wxID_ANY, "floor");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto drop = [&](const wxArrayString& names) {
        auto* list = new wxOwnerDrawnComboBox(g_floor, wxID_ANY, wxString(), wxDefaultPosition,
                                              wxSize(220, -1), 0, nullptr, wxCB_READONLY);
        list->Set(names);
        if (!names.empty())
            list->SetSelection(0);
        sizer->Add(list, 0, wxALL, 2);
    };
    drop(Names(devices, [](auto& r) { return r.DEV_NAME; }));
    drop(Names(brands, [](auto& r) { return r.BR_NAME; }));
    drop(Names(codeSets, [](auto& r) { return r.CDS_NAME; }));
    auto* list = new izav::dialogs::CNameList(g_floor, wxID_ANY, wxSize(220, 160));
    list->Set(Names(functions, [](auto& r) { return r.FUN_NAME; }));
    if (!functions.empty())
        list->SetSelection(0);
    sizer->Add(list, 0, wxALL, 2);
    g_floor->SetSizerAndFit(sizer);
    g_floor->Show();
    izav::test::DispatchUntilIdle();
}

void CloseFloor(World& w) {
    g_floor->Destroy();
    g_floor = nullptr;
    w.fx.app.CloseDatabase();
    izav::test::DispatchUntilIdle();
}

bool Ready(benchmark::State& state, World& w) {
    if (!w.ok)
        state.SkipWithError("no display or no IR code database");
    return w.ok;
}

// The dialog on 2,000 brands and 10,000 functions against the floor, and
// its median processor time against the goal.
void BM_AddIRCodeOpen(benchmark::State& state) {
    World& w = TheWorld();
    if (!Ready(state, w))
        return;
    for (auto _ : state) {
        OpenDialog(w, kVideoType, kLargeSet);
        state.PauseTiming();
        CloseDialog(w);
        state.ResumeTiming();
    }
    std::vector<double> cpu;
    for (int i = 0; i < 5; ++i) {
        double wall = 0.0, seconds = 0.0;
        izav::bench::TimeOneRun([&] { OpenDialog(w, kVideoType, kLargeSet); },
                                [&] { CloseDialog(w); }, wall, seconds);
        cpu.push_back(seconds);
    }
    const double median = izav::bench::Median(cpu);
    state.counters["cpu_ms"] = median * 1e3;
    if (median > kOpenGoalSeconds) {
        static std::string message;
        message = "the dialog takes " + std::to_string(median * 1e3) +
                  " ms of processor time to open, more than its goal";
        state.SkipWithError(message.c_str());
        return;
    }
    izav::bench::CheckAgainstFloor(
        state, [&] { OpenDialog(w, kVideoType, kLargeSet); }, [&] { CloseDialog(w); },
        [&] { OpenFloor(w, kVideoType, kLargeSet); }, [&] { CloseFloor(w); }, 5, 2.0,
        "the dialog opens in more than twice the queries and one-call lists");
}
BENCHMARK(BM_AddIRCodeOpen)->Unit(benchmark::kMillisecond)->Iterations(1);

// The dialog alone (range 2 = 0) or the floor alone (1), at 1,000 and
// 2,000 brands with few functions and at 2,000 brands with 10,000 functions.
void BM_OpenAt(benchmark::State& state) {
    World& w = TheWorld();
    if (!Ready(state, w))
        return;
    const int type = state.range(0) == kFewerBrands ? kTvType : kVideoType;
    const int set = state.range(1) == kManyFunctions ? kLargeSet : kSmallSet;
    const bool floor = state.range(2) == 1;
    for (auto _ : state) {
        if (floor)
            OpenFloor(w, type, set);
        else
            OpenDialog(w, type, set);
        state.PauseTiming();
        if (floor) {
            CloseFloor(w);
        } else {
            if (g_dialog->Functions()->GetCount() != static_cast<unsigned>(state.range(1)))
                state.SkipWithError("the dialog lists other functions");
            CloseDialog(w);
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenAt)
    ->ArgNames({"brands", "functions", "floor"})
    ->Args({kFewerBrands, kFewFunctions, 0})
    ->Args({kManyBrands, kFewFunctions, 0})
    ->Args({kManyBrands, kManyFunctions, 0})
    ->Args({kFewerBrands, kFewFunctions, 1})
    ->Args({kManyBrands, kFewFunctions, 1})
    ->Args({kManyBrands, kManyFunctions, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// --- Bare lists: n names, one at a time (range 1 = 0) or in one call -----------

template <class List> List* MakeList(wxWindow* parent) {
    return new List(parent, wxID_ANY, wxDefaultPosition, wxSize(220, 160));
}
template <> wxOwnerDrawnComboBox* MakeList(wxWindow* parent) {
    return new wxOwnerDrawnComboBox(parent, wxID_ANY, wxString(), wxDefaultPosition,
                                    wxSize(220, -1), 0, nullptr, wxCB_READONLY);
}
template <> izav::dialogs::CNameList* MakeList(wxWindow* parent) {
    return new izav::dialogs::CNameList(parent, wxID_ANY, wxSize(220, 160));
}

// The names one at a time, or all in one call (the one way a name list takes them).
template <class List> void Fill(List* list, const wxArrayString& names, bool oneCall) {
    if (oneCall) {
        list->Append(names);
        return;
    }
    for (const wxString& name : names)
        list->Append(name);
}
template <>
void Fill(izav::dialogs::CNameList* list, const wxArrayString& names, bool /*oneCall*/) {
    list->Set(names);
}

template <class List> void BareList(benchmark::State& state) {
    World& w = TheWorld();
    if (!Ready(state, w))
        return;
    wxArrayString names;
    for (int i = 0; i < state.range(0); ++i)
        names.push_back(wxString::Format("Name %d", (i * 7919) % static_cast<int>(state.range(0))));
    for (auto _ : state) {
        auto* window = new wxDialog(w.parent, wxID_ANY, "bare");
        List* list = MakeList<List>(window);
        Fill(list, names, state.range(1) == 1);
        list->SetSelection(0);
        window->Show();
        izav::test::DispatchUntilIdle();
        state.PauseTiming();
        window->Destroy();
        izav::test::DispatchUntilIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(BareList<wxChoice>)
    ->ArgsProduct({{kFewerBrands, kManyBrands}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BareList<wxOwnerDrawnComboBox>)
    ->ArgsProduct({{kFewerBrands, kManyBrands}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BareList<wxListBox>)
    ->ArgsProduct({{kManyBrands, kManyFunctions}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BareList<izav::dialogs::CNameList>)
    ->ArgsProduct({{kManyBrands, kManyFunctions, kVeryManyNames}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
