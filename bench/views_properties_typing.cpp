// Typing in the Properties window of a configuration of 50 devices with 20
// pages each: what the editor does for 100 keystrokes in the configuration's
// comment (the version text, one history entry each) against 100 in a
// button's label in the same run. The comment touches the whole
// configuration's header, the label one item; a keystroke in the comment may
// cost at most twice one in the label. The times with the toolkit's own text
// views are reported beside. Needs a display (make bench runs it under Xvfb).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include "editor/properties/prop_pages.h"
#include "editor/properties/prop_sheet.h"
#include "platform/codepage.h"
#include "support/properties/sheet_fixture.h"

namespace {

constexpr int kDevices = 50;
constexpr int kPages = 20;
constexpr int kKeys = 100;

using izav::test::SheetApp;

struct TypingFixture {
    std::unique_ptr<izav::test::LayoutFixture> f;
    std::unique_ptr<SheetApp> app;
    CPropShtProperties* sheet = nullptr;
    CWidgetButton* button = nullptr;
    CFolderPage* page = nullptr;

    TypingFixture() {
        if (!izav::test::StartWx())
            return;
        f = std::make_unique<izav::test::LayoutFixture>(1.0f, 1280);
        for (int d = 0; d < kDevices; ++d) {
            CFolder* device = f->AddDevice(kPages, f->doc->GetPageWidth(), 468);
            for (int p = 0; p < kPages; ++p) {
                auto* pg = dynamic_cast<CFolderPage*>(device->GetFolder(p));
                for (int i = 0; i < 10; ++i)
                    f->AddItem(pg, (i % 5) * 70, (i / 5) * 50, 60, 40);
            }
        }
        page = dynamic_cast<CFolderPage*>(f->doc->GetFolder(2)->GetFolder(0));
        button = dynamic_cast<CWidgetButton*>(page->GetWidget(0));
        f->view->OpenPage(page, true);
        app = std::make_unique<SheetApp>(f->app);
        sheet = new CPropShtProperties(nullptr, &app->sheetFrame);
        app->sheetFrame.sheet = sheet;
        app->sheetFrame.document = f->doc.get();
        sheet->Show();
    }
    ~TypingFixture() {
        if (sheet)
            sheet->Destroy();
    }

    void SelectRoot() {
        f->Selection().GetCtrlHome().SetFolderHome(
            dynamic_cast<CFolderHome*>(f->doc->GetFolder(0)));
        f->Selection().SetSelection(SEL_TREE_ROOT, f->doc.get());
    }
    void SelectButton() {
        f->Selection().GetCtrlButton().SetWidgetButton(button);
        f->Selection().GetCtrlPage().SetFolderPage(page);
        f->Selection().SetSelection(SEL_BUTTON, f->doc.get());
    }
    wxTextCtrl* Comment() {
        return dynamic_cast<CPropPgeZOR120General*>(
                   sheet->GetPage(CPropShtProperties::PAGE_GENERAL))
            ->VersionEdit();
    }
    wxTextCtrl* Label() {
        return dynamic_cast<CPropPgeLabel*>(sheet->GetPage(CPropShtProperties::PAGE_LABEL))
            ->LabelEdit();
    }
};

// Processor time of this thread: a busy machine's other work is not counted.
double ThreadSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

TypingFixture& Fixture() {
    static TypingFixture fixture;
    return fixture;
}

// Seconds for 100 keystrokes into the field, each as the field reports it;
// the field starts empty every time so that its text stays short.
double TypeInto(wxTextCtrl* field) {
    field->ChangeValue(wxString());
    const double start = ThreadSeconds();
    for (int k = 0; k < kKeys; ++k) {
        if (field->GetLastPosition() >= 90)
            field->ChangeValue(wxString());
        field->SetInsertionPointEnd();
        field->WriteText("x");
    }
    return ThreadSeconds() - start;
}

// Seconds for what the editor does on 100 keystrokes: the field's text
// grows by one character (without the toolkit's notification) and the page
// takes the change as it takes each notification.
template <class Changed> double HandleKeys(wxTextCtrl* field, Changed changed) {
    wxString text;
    double seconds = 0;
    for (int k = 0; k < kKeys; ++k) {
        text = text.length() >= 90 ? wxString("x") : text + "x";
        field->ChangeValue(text);
        const double start = ThreadSeconds();
        changed();
        seconds += ThreadSeconds() - start;
    }
    return seconds;
}

void BM_100KeysInTheCommentAgainstALabel(benchmark::State& state) {
    TypingFixture& fx = Fixture();
    if (!fx.f || !fx.sheet) {
        state.SkipWithError("no display");
        return;
    }
    // The best of the rounds for each, so that a busy machine does not tilt
    // the ratio.
    const double none = 1e9;
    double comment = none, label = none, readComment = none, readLabel = none;
    double commentTyped = none, labelTyped = none;
    const auto best = [](double& slot, double seconds) { slot = std::min(slot, seconds); };
    const auto read = [](wxTextCtrl* field) {
        // As the pages read it: UTF-8 from the toolkit, then the remote's code page.
        return [field] {
            benchmark::DoNotOptimize(izav::Utf8ToCodePage(field->GetValue().utf8_string()));
        };
    };
    for (auto _ : state) {
        fx.SelectRoot();
        auto* general = dynamic_cast<CPropPgeZOR120General*>(
            fx.sheet->GetPage(CPropShtProperties::PAGE_GENERAL));
        wxTextCtrl* version = general->VersionEdit();
        best(comment, HandleKeys(version, [&] { general->OnChangeVersionstring(); }));
        best(readComment, HandleKeys(version, read(version)));
        best(commentTyped, TypeInto(version));
        fx.SelectButton();
        auto* page =
            dynamic_cast<CPropPgeLabel*>(fx.sheet->GetPage(CPropShtProperties::PAGE_LABEL));
        wxTextCtrl* edit = page->LabelEdit();
        best(label, HandleKeys(edit, [&] { page->OnChangeLabel(); }));
        best(readLabel, HandleKeys(edit, read(edit)));
        best(labelTyped, TypeInto(edit));
    }
    state.counters["comment_ms"] = comment * 1e3;
    state.counters["label_ms"] = label * 1e3;
    // With the toolkit's own text views: the comment's is a multi-line view,
    // many times slower to type into and to read than the label's one-line
    // field, whatever the editor does.
    state.counters["comment_typed_ms"] = commentTyped * 1e3;
    state.counters["label_typed_ms"] = labelTyped * 1e3;
    // What the editor does beyond reading its field's text from the toolkit.
    const double ratio = (comment - readComment) / (label - readLabel);
    state.counters["comment_over_label"] = ratio;
    if (ratio > 2.0)
        state.SkipWithError("a keystroke in the comment costs more than twice one in a label");
}
BENCHMARK(BM_100KeysInTheCommentAgainstALabel)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
