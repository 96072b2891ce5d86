// The Properties window's device "Settings" page shown for a device whose
// type has 2,000 brands: the page loaded again (its three lists filled and
// their entries chosen, the window repainted) against a floor in the same
// run: the same queries on the open database, and a window of three bare
// list boxes filled with the same names in one call each, shown the same
// way. The page should load within twice the floor. Beside it, the load and
// the floor alone at 1,000 and 2,000 brands (what grows with the brands).
// Needs a display.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

// Before any wx header: wx defines UNICODE, which would make the fixture's
// ODBC calls the wide ones.
#include "support/gallery/gallery_fixture.h"

#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/sizer.h>

#include "bench/floor_timing.h"
#include "bench/many_brands.h"
#include "editor/documents/shell_services.h"
#include "editor/gallery/ircode_database.h"
#include "editor/model/folder_device.h"
#include "editor/properties/device_pages.h"
#include "support/gui/pump_events.h"
#include "support/properties/sheet_fixture.h"
#include "support/scripted_notifier.h"

namespace {

constexpr int kManyBrands = 2000;
constexpr int kFewerBrands = 1000;

// External numbers of what the device stands for.
constexpr int kTvType = 101;    // kFewerBrands brands
constexpr int kVideoType = 102; // kManyBrands brands
constexpr int kFirstBrand = 1001;
constexpr int kCodeSet = 9001;

struct World {
    izav::test::GalleryFixture db;
    std::unique_ptr<izav::test::LayoutFixture> f;
    std::unique_ptr<izav::test::SheetApp> app;
    std::unique_ptr<izav::CScopedApp> sheetAppAgain;
    CPropShtProperties* sheet = nullptr;
    izav::test::ScriptedNotifier prompt;
    std::unique_ptr<izav::CScopedNotifier> install;
    CFolderDevice* device = nullptr;
    bool ok = false;

    World() {
        if (!izav::test::StartWx())
            return;
        db.RegisterSources();
        ok = db.MakeIrCodes(
            izav::bench::ManyBrandsRows(kManyBrands, kFewerBrands, "Set A", "Set B"));
        f = std::make_unique<izav::test::LayoutFixture>(1.0f, 1280);
        device = dynamic_cast<CFolderDevice*>(f->AddDevice(1, f->doc->GetPageWidth(), 468));
        f->view->OpenPage(dynamic_cast<CFolderPage*>(device->GetFolder(0)), true);
        app = std::make_unique<izav::test::SheetApp>(f->app);
        // The database fixture's own application came first; the sheet's is the one.
        sheetAppAgain = std::make_unique<izav::CScopedApp>(app.get());
        install = std::make_unique<izav::CScopedNotifier>(&prompt);
        app->openDatabase = [this](const std::string& t) { return db.ircode.OpenDatabase(t); };
        app->closeDatabase = [this] { db.ircode.CloseDatabase(); };
        f->doc->SetDSN("ODBC;UID=Admin;PWD=k2Rw7Tq8;DSN=RIV4100DAT");
        sheet = new CPropShtProperties(nullptr, &app->sheetFrame);
        app->sheetFrame.sheet = sheet;
        app->sheetFrame.document = f->doc.get();
        sheet->Show();
        izav::test::DispatchUntilIdle();
        ok = ok && device;
    }
    ~World() {
        if (sheet)
            sheet->Destroy();
        izav::test::DispatchUntilIdle();
    }

    CPropPgeDeviceSettings& Settings() {
        return *dynamic_cast<CPropPgeDeviceSettings*>(
            sheet->GetPage(CPropShtProperties::PAGE_DEVICE_SETTINGS));
    }
    // The device stands for `type`'s first brand and its first code set.
    void StandFor(int type) {
        CExtendedData data = device->GetExtendedData();
        CDeviceID d;
        d.SetDeviceId(type);
        CBrandID b;
        b.SetBrandId(kFirstBrand);
        CCodeSetID c;
        c.SetCodeSetId(kCodeSet);
        data.SetDeviceId(d);
        data.SetBrandId(b);
        data.SetCodeSetId(c);
        device->SetExtendedData(data);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

bool Ready(benchmark::State& state, World& w) {
    if (!w.ok)
        state.SkipWithError("no display or no IR code database");
    return w.ok;
}

// --- The page as the sheet shows it ---------------------------------------

// The page loaded for the device, until the window is idle again.
void LoadPage(World& w) {
    w.sheet->Refresh(9);
    w.Settings().Update();
    izav::test::DispatchUntilIdle();
}

// The device shown: the sheet on its settings page, the database open.
void ShowDevice(World& w, int type) {
    w.StandFor(type);
    w.sheet->SetSelection(w.device, w.f->doc.get());
    w.sheet->GetNotebook()->SetSelection(
        static_cast<size_t>(w.sheet->GetNotebook()->FindPage(&w.Settings())));
    izav::test::DispatchUntilIdle();
}

// --- The floor: the same queries, bare lists filled in one call --------------

wxDialog* g_floor = nullptr;

wxArrayString Names(const auto& rows, auto nameOf) {
    wxArrayString names;
    names.reserve(rows.size());
    for (const auto& row : rows)
        names.push_back(wxString::FromUTF8(nameOf(row)));
    return names;
}

void OpenFloor(World& w, int type) {
    using namespace izav::ircode;
    ICodeDatabase* db = w.app->GetDatabase();
    const auto ids = InternalIdsOfCodeSet(db, type, kFirstBrand, kCodeSet);
    const int device = ids ? ids->DEV_ID : 0, brand = ids ? ids->BR_ID : 0;
    const auto devices = ReadDeviceTypes(db);
    const auto brands = ReadBrands(db, device);
    const auto codeSets = ReadCodeSets(db, device, brand);
    g_floor = new wxDialog(w.sheet, wxID_ANY, "floor");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto list = [&](const wxArrayString& names) {
        auto* box = new wxListBox(g_floor, wxID_ANY, wxDefaultPosition, wxSize(240, 100));
        box->Set(names);
        if (!names.empty())
            box->SetSelection(0);
        sizer->Add(box, 0, wxALL, 2);
    };
    list(Names(devices, [](auto& r) { return r.DEV_NAME; }));
    list(Names(brands, [](auto& r) { return r.BR_NAME; }));
    list(Names(codeSets, [](auto& r) { return r.CDS_NAME; }));
    g_floor->SetSizerAndFit(sizer);
    g_floor->Show();
    izav::test::DispatchUntilIdle();
}

void CloseFloor() {
    g_floor->Destroy();
    g_floor = nullptr;
    izav::test::DispatchUntilIdle();
}

// The page for a type of 2,000 brands against the floor.
void BM_DeviceSettingsLoad(benchmark::State& state) {
    World& w = TheWorld();
    if (!Ready(state, w))
        return;
    ShowDevice(w, kVideoType);
    if (w.Settings().Brands()->GetCount() != static_cast<unsigned>(kManyBrands)) {
        state.SkipWithError("the page lists other brands");
        return;
    }
    for (auto _ : state)
        LoadPage(w);
    izav::bench::CheckAgainstFloor(
        state, [&] { LoadPage(w); }, [] {}, [&] { OpenFloor(w, kVideoType); }, [] { CloseFloor(); },
        5, 2.0, "the page loads in more than twice the queries and one-call lists");
}
BENCHMARK(BM_DeviceSettingsLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

// The page (range 1 = 0) or the floor (1) alone, at 1,000 and 2,000 brands.
void BM_LoadAt(benchmark::State& state) {
    World& w = TheWorld();
    if (!Ready(state, w))
        return;
    const int type = state.range(0) == kFewerBrands ? kTvType : kVideoType;
    const bool floor = state.range(1) == 1;
    ShowDevice(w, type);
    for (auto _ : state) {
        if (floor)
            OpenFloor(w, type);
        else
            LoadPage(w);
        state.PauseTiming();
        if (floor)
            CloseFloor();
        else if (w.Settings().Brands()->GetCount() != static_cast<unsigned>(state.range(0)))
            state.SkipWithError("the page lists other brands");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAt)
    ->ArgNames({"brands", "floor"})
    ->ArgsProduct({{kFewerBrands, kManyBrands}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
