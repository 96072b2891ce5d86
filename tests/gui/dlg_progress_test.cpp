// The progress window around the load of a real configuration file: it
// appears with the job's caption and Cancel, the bar shows only once the
// load reports progress and then advances, Escape and the close request
// leave it open, the job ends it with OK, and Cancel ends a load with
// Cancel after closing the half-made document.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/wx.h>

#include "editor/documents/doc_files.h"
#include "editor/documents/job_runner.h"
#include "editor/model/folder_page.h"
#include "editor/model/model_codes.h"
#include "editor/model/widget_button.h"
#include "editor/shell/dlg_progress.h"
#include "editor/shell/shell_services_wx.h"
#include "platform/app_paths.h"
#include "platform/event.h"
#include "support/documents/doc_fixture.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_driver.h"
#include "support/gui/tab_order.h"
#include "support/scripted_notifier.h"

namespace fs = std::filesystem;

namespace {

// The real VIZ reader behind two gates the test opens: the load reports 40
// at the first, and reads the file after the second (or stops on Cancel).
class GatedReader : public ILoadReader {
public:
    // Runs on another thread than the window, which has to stay alive to open the gates. Progress
    // is 0 up to the first gate and 40 from there on, so the test decides when the window sees
    // each value.
    bool LoadArchitecture(IConfigDocument* document) override {
        // The deadline is taken once and shared by both gates. At 20 s it lies beyond the 15 s
        // guard of Driver, so a stuck window is ended first.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        auto wait = [&](izav::CManualResetEvent& gate) {
            // Waiting in slices of 2 ms lets a cancel be noticed while the gate is still closed;
            // one long wait would hold the job until the deadline.
            while (!gate.WaitFor(std::chrono::milliseconds(2)))
                if (m_cancel || std::chrono::steady_clock::now() > until)
                    return false;
            return true;
        };
        if (!wait(first))
            return false;
        m_progress = 40.0f;
        if (!wait(second))
            return false;
        return m_real->LoadArchitecture(document);
    }
    bool IsNoCancel() const override { return m_real->IsNoCancel(); }
    // Both parts are needed: the flag releases a load waiting at a gate, and the forwarded call
    // reaches the real reader if it is already at work.
    void RequestCancel() override {
        m_cancel = true;
        m_real->RequestCancel();
    }
    float GetProgressValue() const override { return m_progress; }
    void ResetProgressValue() override { m_progress = 0.0f; }

    izav::CManualResetEvent first, second;

private:
    std::unique_ptr<ILoadReader> m_real = izav::MakeVizLoadReader();
    // Atomic, like the cancel flag, because the loading thread and the window's side both use it.
    std::atomic<float> m_progress{0.0f};
    std::atomic<bool> m_cancel{false};
};

// Null until the window is up and modal; the steps answer false on null and so are called again at
// the next tick.
CDlgProgress* ShownDialog() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<CDlgProgress*>(w); d && d->IsModal())
            return d;
    return nullptr;
}

// Calls `step` every 20 ms while the window runs; `step` answers true when
// it is done. A guard ends any modal window after 15 s.
struct Driver {
    explicit Driver(std::function<bool()> step) : m_step(std::move(step)) {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (m_step())
                m_timer.Stop();
        });
        m_guard.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal())
                    d->EndModal(wxID_CANCEL);
        });
        m_timer.Start(20);
        m_guard.StartOnce(15000);
    }
    // The step refers to local variables of the test, so no tick may come after the driver is
    // gone.
    ~Driver() {
        m_timer.Stop();
        m_guard.Stop();
    }

private:
    std::function<bool()> m_step;
    wxTimer m_timer, m_guard;
};

// SetUp saves a document with one button, "Lights", and prepares `job` to load that file into the
// separate document `target`. A test then only has to run the job and open the gates; what it
// finds in `target` must have come through the file.
struct ProgressWindow : ::testing::Test {
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        // A real configuration file to load.
        fx.NewDocument();
        auto* page = dynamic_cast<CFolderPage*>(fx.doc->GetFolder(1)->GetFolder(0));
        auto button = std::make_unique<CWidgetButton>();
        button->SetWidgetType(WIDGET_BUTTON);
        button->SetLabel("Lights");
        page->AddWidget(std::move(button));
        file = fx.home.Root() / "real.viz";
        fx.doc->SetFileName(file.string());
        CJobRunner save;
        save.SetProgressType(PROG_SAVE);
        save.SetDocument(fx.doc.get());
        // Saved without a window, and fatal on failure, since the load has nothing to read without
        // this file.
        ASSERT_EQ(save.RunBlocking(), kProgressOK);

        target.SetDocTemplateName(kDocTypeNameRIV4100);
        target.AddView(&layout);
        target.AddView(&tree);
        target.SetViewPointers();
        target.SetFileName(file.string());
        job.SetProgressType(PROG_LOAD);
        job.SetDocument(&target);
        auto owned = std::make_unique<GatedReader>();
        // The plain pointer is taken before the move, which leaves `owned` empty; the job owns the
        // reader, and the tests use the pointer to open its gates.
        reader = owned.get();
        job.SetLoadReader(std::move(owned));
    }
    izav::test::DocFixture fx;
    izav::test::ScriptedNotifier notifier;
    izav::test::FakeLayoutView layout{fx.app.log, izav::test::PageNameOf};
    izav::test::FakeTreeView tree{fx.app.log};
    // Its place matters: it comes after the views it is given and before the job that points to
    // it, so destruction in reverse order takes the user of each object first.
    CDocRIV4100 target;
    CJobRunner job;
    GatedReader* reader = nullptr; // the job's, until the job ends
    fs::path file;
    CProgressDialogHost host;
};

TEST_F(ProgressWindow, ShowsTheLoadIgnoresEscapeAndEndsWithOK) {
    wxString caption;
    bool cancelShown = false, barBefore = true, barAfter = false, stillOpen = false;
    int barValue = -1;
    // Phase 0 looks at the window before any progress and tries to close it; phase 1 runs on later
    // ticks and sees what came of that.
    int phase = 0;
    Driver driver([&] {
        CDlgProgress* d = ShownDialog();
        if (!d)
            return false;
        auto* bar = dynamic_cast<wxGauge*>(d->FindWindow(CDlgProgress::IDC_PROGRESS_BAR));
        auto* cancel = d->FindWindow(CDlgProgress::IDC_PROGRESS_CANCEL);
        switch (phase) {
        case 0: {
            caption = d->GetTitle();
            cancelShown = cancel && cancel->IsShown();
            barBefore = bar && bar->IsShown();
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            escape.SetEventObject(d);
            d->GetEventHandler()->ProcessEvent(escape);
            d->Close(); // the close request
            // Opened only after barBefore is noted. Opening it earlier could let the 40 arrive and
            // show the bar too soon.
            reader->first.Set();
            phase = 1;
            return false;
        }
        case 1:
            stillOpen = d->IsModal();
            if (!bar || !bar->IsShown())
                return false; // the next poll shows it
            barAfter = true;
            barValue = bar->GetValue();
            // The second gate waits until the value 40 has been read, because the load may then
            // finish and take the window away.
            reader->second.Set();
            return true;
        }
        return true;
    });
    // Blocks until the window has ended, so the driver must exist beforehand; its timers do their
    // work from inside this call.
    const int answer = izav::RunProgressJob(job);

    EXPECT_EQ(answer, kProgressOK);
    EXPECT_EQ(caption, "Loading configuration");
    EXPECT_TRUE(cancelShown);
    EXPECT_FALSE(barBefore);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(barAfter);
    EXPECT_EQ(barValue, 40);
    EXPECT_EQ(target.GetProgressText(), "Opening real.viz...");
    EXPECT_TRUE(fx.app.log.Contains("PopulateTree"));
    auto* page = dynamic_cast<CFolderPage*>(target.GetFolder(1)->GetFolder(0));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetNrOfWidgets(), 1);
    EXPECT_EQ(dynamic_cast<CWidgetButton*>(page->GetWidget(0))->GetLabel(), "Lights");
}

TEST_F(ProgressWindow, CancelEndsTheLoadAndClosesTheDocument) {
    bool clicked = false;
    Driver driver([&] {
        CDlgProgress* d = ShownDialog();
        if (!d)
            return false;
        auto* cancel = dynamic_cast<wxButton*>(d->FindWindow(CDlgProgress::IDC_PROGRESS_CANCEL));
        if (!cancel)
            return false;
        wxCommandEvent click(wxEVT_BUTTON, cancel->GetId());
        click.SetEventObject(cancel);
        cancel->GetEventHandler()->ProcessEvent(click);
        clicked = true;
        return true;
    });
    // Removes what SetUp logged, so that a PostCloseFrame found below belongs to this run. Neither
    // gate is opened here, so the cancel meets the load waiting at the first one.
    fx.app.log.Clear();
    const int answer = izav::RunProgressJob(job);

    EXPECT_TRUE(clicked);
    EXPECT_EQ(answer, kProgressCancel);
    EXPECT_TRUE(job.IsCancelRequested());
    EXPECT_TRUE(fx.app.log.Contains("PostCloseFrame"));
    EXPECT_TRUE(notifier.History().empty());
    EXPECT_TRUE(fs::is_empty(izav::WorkingFolder("DATA")));
}

TEST(WxFileFilter, PatternsMatchBothCases) {
    EXPECT_EQ(izav::MakeWxFileFilter("Vevarud Configuration Files (*.viz)|*.viz|"),
              "Vevarud Configuration Files (*.viz)|*.viz;*.VIZ");
    // The other case is added after the pattern as given: "*.ZEV" becomes "*.ZEV;*.zev". "*.*"
    // turns into "*", and the closing bar is dropped.
    EXPECT_EQ(izav::MakeWxFileFilter("A (*.zev)|*.ZEV|All|*.*|"), "A (*.zev)|*.ZEV;*.zev|All|*");
}

} // namespace

// The keyboard rests on Cancel, the window's one field, and Tab keeps it
// there (tests/support/gui/tab_order.h).
TEST_F(ProgressWindow, TheKeyboardRestsOnCancel) {
    izav::test::CModalDriver modals;
    bool walked = false;
    modals.Drive([&](wxDialog* d) {
        walked = true;
        izav::test::ExpectTabWalksTheStops(
            *d, izav::test::TabStart::Field(CDlgProgress::IDC_PROGRESS_CANCEL));
        // Both gates open only after the walk, so the load cannot end the window while the Tab key
        // is being tested.
        reader->first.Set();
        reader->second.Set();
    });
    EXPECT_EQ(izav::RunProgressJob(job), kProgressOK);
    EXPECT_TRUE(walked);
}
