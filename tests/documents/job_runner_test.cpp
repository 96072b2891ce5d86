// The job runner behind the progress window: the job table, the answer of
// every job for a good and a failing job, the start refusals, Cancel of the
// loads (ignored in a no-cancel step, else cooperative), the progress shown,
// boxes from the worker shown on the user-interface thread, two jobs in a row.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "editor/documents/job_runner.h"
#include "editor/files/factory_riv4100.h"
#include "platform/app_paths.h"
#include "support/case_names.h"
#include "support/documents/doc_fixture.h"
#include "support/documents/fake_jobs.h"
#include "support/scripted_notifier.h"

namespace fs = std::filesystem;
using izav::test::FakeLoad;
using izav::test::FakeLoadReader;
using izav::test::PollToEnd;
using izav::test::PollUntil;

namespace {

// One expected row of the job table. The strings and numbers are repeated here by hand, so a
// change to a caption, clip or cancel flag in the table has to be made here too.
struct JobRow {
    int code;
    const char* caption;
    int clip;
    bool cancel;
};

class JobTable : public ::testing::TestWithParam<JobRow> {};

TEST_P(JobTable, CaptionClipAndCancel) {
    const JobRow row = GetParam();
    const CProgressJobInfo* info = FindProgressJob(row.code);
    // ASSERT rather than EXPECT, because the lines below read through the pointer and a missing
    // row would crash the whole test program.
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->caption, row.caption);
    EXPECT_EQ(info->clip, row.clip);
    EXPECT_EQ(info->cancel, row.cancel);
}

// Of these rows the two loads alone allow cancel, and download and upload alone have a clip other
// than 0.
INSTANTIATE_TEST_SUITE_P(
    Codes, JobTable,
    ::testing::Values(JobRow{PROG_DOWNLOAD, "Download Process", 152, false},
                      JobRow{PROG_UPLOAD, "Uploading configuration", 203, false},
                      JobRow{PROG_LOAD, "Loading configuration", 0, true},
                      JobRow{PROG_SAVE, "Saving configuration", 0, false},
                      JobRow{PROG_IMPORT, "Importing configuration...", 0, false},
                      JobRow{PROG_LOAD_IMPORTED_ZEV, "Loading configuration", 0, true}),
    izav::test::CaseName);

// An unknown code must give null, not a neighbouring row. The start test further down uses 4 and
// -1 as well and expects Start to refuse them.
TEST(JobTableEdges, CodesOutsideTheTableHaveNoRow) {
    for (int code : {-1, 4, 6, 8, 100})
        EXPECT_EQ(FindProgressJob(code), nullptr) << code;
}

// A network document in a private home, with the fakes the jobs talk to.
struct JobFixture : ::testing::Test {
    izav::test::DocFixture fx;
    // Already installed as the global notifier while a test runs, which is why the jobs reach it
    // without being handed it. One test below checks that izav::Notifier() is this object again
    // after a job.
    izav::test::ScriptedNotifier notifier;
    izav::test::FakeTranslator translator;
    // Shared with the reader that the job owns, so a test can steer the load while it runs and
    // still read its counters once the job and its reader are gone.
    std::shared_ptr<FakeLoad> load = std::make_shared<FakeLoad>();

    JobFixture() { fx.NewDocument(); }

    // Gives each kind of job just the objects it works on and returns it unstarted, so that a test
    // can still change the file name, the model or the fakes before Start.
    std::unique_ptr<CJobRunner> MakeJob(int code) {
        auto job = std::make_unique<CJobRunner>();
        job->SetProgressType(code);
        if (code == PROG_UPLOAD)
            job->SetMainFrame(&fx.app.frame);
        else if (code == PROG_IMPORT) {
            job->SetImportSource("/in/old.zev");
            job->SetImportTarget("/out/ConfigEdit.xml");
            // Kind 1 is one that translates. Tests of other models call SetModelKind again before
            // the run, which replaces it.
            job->SetModelKind(1);
        } else
            job->SetDocument(fx.doc.get());
        // Both loads get the fake reader directly, so neither depends on the global import reader
        // maker. The test of a missing import reader therefore builds its job by hand.
        if (code == PROG_LOAD || code == PROG_LOAD_IMPORTED_ZEV)
            job->SetLoadReader(std::make_unique<FakeLoadReader>(load));
        return job;
    }
};

// Each job once with work that succeeds and once with work that fails: only
// the download ends with OK whatever happens (it reports its own failures).
struct Outcome {
    int code;
    bool workSucceeds;
    int answer;
};

class JobOutcome : public JobFixture, public ::testing::WithParamInterface<Outcome> {};

TEST_P(JobOutcome, AnswerFollowsTheJobsRealResult) {
    const Outcome c = GetParam();
    auto job = MakeJob(c.code);
    // All fakes get the same result whatever the job is, so that one body serves every row. A job
    // reads the one it uses and the others do no harm.
    fx.app.frame.uploadResult = c.workSucceeds;
    translator.result = c.workSucceeds;
    load->result = c.workSucceeds;
    // Save has no fake to fail, so its failure comes from the disk: the folder "missing" is not
    // created, and a file cannot be written into it. With "" the path stays the home folder
    // itself.
    const fs::path folder = fx.home.Root() / (c.workSucceeds ? "" : "missing");
    fx.doc->SetFileName((folder / "saved.viz").string());

    EXPECT_EQ(job->RunBlocking(), c.answer);
    // A failed job reaches Ended too. The state tells that the work is over, the answer tells how
    // it went.
    EXPECT_EQ(job->GetState(), CJobRunner::State::Ended);
    if (c.code == PROG_SAVE) {
        EXPECT_EQ(fs::exists(folder / "saved.viz"), c.workSucceeds);
    }
}

INSTANTIATE_TEST_SUITE_P(Matrix, JobOutcome,
                         ::testing::Values(Outcome{PROG_DOWNLOAD, true, kProgressOK},
                                           Outcome{PROG_DOWNLOAD, false, kProgressOK},
                                           Outcome{PROG_UPLOAD, true, kProgressOK},
                                           Outcome{PROG_UPLOAD, false, kProgressCancel},
                                           Outcome{PROG_LOAD, true, kProgressOK},
                                           Outcome{PROG_LOAD, false, kProgressCancel},
                                           Outcome{PROG_SAVE, true, kProgressOK},
                                           Outcome{PROG_SAVE, false, kProgressCancel},
                                           Outcome{PROG_IMPORT, true, kProgressOK},
                                           Outcome{PROG_IMPORT, false, kProgressCancel},
                                           Outcome{PROG_LOAD_IMPORTED_ZEV, true, kProgressOK},
                                           Outcome{PROG_LOAD_IMPORTED_ZEV, false, kProgressCancel}),
                         izav::test::CaseName);

TEST_F(JobFixture, FailingSaveShowsTheFileErrorOnTheUiThread) {
    auto job = MakeJob(PROG_SAVE);
    fx.doc->SetFileName((fx.home.Root() / "missing" / "x.viz").string());
    EXPECT_EQ(job->RunBlocking(), kProgressCancel);
    // Exactly one box: a second report of the same error from another layer would break this as
    // surely as none.
    EXPECT_EQ(notifier.History().size(), 1u);
}

TEST_F(JobFixture, ImportPassesTheProductOfTheModel) {
    for (int model : {1, 2}) {
        auto job = MakeJob(PROG_IMPORT);
        // Replaces the 1 set by MakeJob. Model 1 must reach the translator as LZK1700 and model 2
        // as MQ310.
        job->SetModelKind(model);
        EXPECT_EQ(job->RunBlocking(), kProgressOK);
    }
    // The translator belongs to the fixture and outlives both jobs, so its list holds the two
    // calls in the order of the loop.
    EXPECT_EQ(translator.Calls(),
              (std::vector<std::string>{"/in/old.zev > /out/ConfigEdit.xml as LZK1700",
                                        "/in/old.zev > /out/ConfigEdit.xml as MQ310"}));
}

TEST_F(JobFixture, ImportOfAnotherModelEndsWithCancelAndNeverTranslates) {
    // 0 and 3 lie right beside the valid kinds 1 and 2, so a range check that is off by one shows
    // up here.
    for (int model : {0, 3, -1}) {
        auto job = MakeJob(PROG_IMPORT);
        job->SetModelKind(model);
        EXPECT_EQ(job->RunBlocking(), kProgressCancel);
    }
    EXPECT_TRUE(translator.Calls().empty());
}

TEST_F(JobFixture, ImportWithoutATranslatorEndsWithCancel) {
    // Replaces the fixture's translator with none. It is declared before the job and so stays in
    // force until the job is destroyed.
    izav::CScopedTranslator none(nullptr);
    auto job = MakeJob(PROG_IMPORT);
    EXPECT_EQ(job->RunBlocking(), kProgressCancel);
}

TEST_F(JobFixture, LoadImportedWithoutAnImportReaderFails) {
    // The maker yields an empty pointer, and the job below gets no reader of its own, so the load
    // has nothing to read with and must answer Cancel instead of using null.
    izav::SetImportReaderMaker([] { return std::unique_ptr<ILoadReader>(); });
    CJobRunner job;
    job.SetProgressType(PROG_LOAD_IMPORTED_ZEV);
    job.SetDocument(fx.doc.get());
    EXPECT_EQ(job.RunBlocking(), kProgressCancel);
    // The maker is a global setting, so it is cleared for the tests that follow. The check above
    // is an EXPECT, so this line is reached even when it fails.
    izav::SetImportReaderMaker(nullptr);
}

TEST_F(JobFixture, JobsThatCannotStartEndWithCancelAtOnce) {
    for (int code : {4, 99, -1}) {
        CJobRunner job;
        job.SetProgressType(code);
        job.SetDocument(fx.doc.get());
        EXPECT_FALSE(job.Start());
        // The answer is already there although nothing was polled: a refused start must not leave
        // the caller waiting for an end.
        EXPECT_EQ(job.GetAnswer(), kProgressCancel);
    }
    // These codes are known, but each of these jobs works on a document, and without one it must
    // end in Cancel.
    for (int code : {PROG_DOWNLOAD, PROG_LOAD, PROG_SAVE, PROG_LOAD_IMPORTED_ZEV}) {
        CJobRunner job; // no document
        job.SetProgressType(code);
        EXPECT_EQ(job.RunBlocking(), kProgressCancel) << code;
    }
    // The document set below does not stand in for the frame, and the empty log shows that the
    // upload was refused before any call to it.
    CJobRunner upload; // no main frame
    upload.SetProgressType(PROG_UPLOAD);
    upload.SetDocument(fx.doc.get());
    EXPECT_EQ(upload.RunBlocking(), kProgressCancel);
    EXPECT_FALSE(fx.app.log.Contains("OnStartUpload"));
}

// CanCancel is asked of jobs that were not started: it follows from the kind of job, not from how
// far the work has come.
TEST_F(JobFixture, CancelIsOnlyForTheLoads) {
    for (int code : {PROG_DOWNLOAD, PROG_UPLOAD, PROG_SAVE, PROG_IMPORT})
        EXPECT_FALSE(MakeJob(code)->CanCancel()) << code;
    for (int code : {PROG_LOAD, PROG_LOAD_IMPORTED_ZEV})
        EXPECT_TRUE(MakeJob(code)->CanCancel()) << code;

    load->holdAtGate = true;
    auto save = MakeJob(PROG_SAVE);
    fx.doc->SetFileName((fx.home.Root() / "s.viz").string());
    ASSERT_TRUE(save->Start());
    EXPECT_FALSE(save->RequestCancel());
    // A refused cancel leaves no trace, so the save still ends with OK.
    EXPECT_EQ(PollToEnd(*save), kProgressOK);
}

TEST_F(JobFixture, CancelDuringANoCancelStepIsIgnoredAndTheLoadEndsOK) {
    // Set before Start, so that the worker is sure to stop at the gate and the cancel below meets
    // a load in the middle of its work.
    load->holdAtGate = true;
    load->noCancel = true;
    auto job = MakeJob(PROG_LOAD);
    ASSERT_TRUE(job->Start());
    // Waiting for the entered signal proves that the worker is inside the load. The job is polled
    // meanwhile, since the worker may need this thread to go on.
    ASSERT_TRUE(PollUntil(*job, [&] { return load->entered.IsSet(); }));
    EXPECT_FALSE(job->RequestCancel());
    EXPECT_FALSE(load->cancel.load());
    // The no-cancel step ends before the gate opens. The load could be cancelled from here on, so
    // its OK shows that the earlier request was dropped and not kept for later.
    load->noCancel = false;
    load->gate.Set();
    EXPECT_EQ(PollToEnd(*job), kProgressOK);
    EXPECT_FALSE(fx.app.log.Contains("PostCloseFrame"));
}

class CancelledLoad : public JobFixture, public ::testing::WithParamInterface<int> {};

TEST_P(CancelledLoad, ClosesTheDocumentWithoutAskingAndEmptiesData) {
    const fs::path data = izav::WorkingFolder("DATA");
    std::ofstream(data / "ConfigEdit.xml") << "<half/>";
    // A file inside a subfolder, so that the check at the end also covers nested content and not
    // just the files at the top.
    fs::create_directories(data / "Bitmaps");
    std::ofstream(data / "Bitmaps" / "Bitmap_id1.bmp") << "BM";
    load->holdAtGate = true;
    fx.doc->SetModified(true); // as a half-made load may leave it
    auto job = MakeJob(GetParam());
    ASSERT_TRUE(job->Start());
    ASSERT_TRUE(PollUntil(*job, [&] { return load->entered.IsSet(); }));

    EXPECT_TRUE(job->RequestCancel());
    EXPECT_TRUE(load->cancel.load()); // asked, not killed
    // The gate is not opened in this test: the held load has to leave through the cancel flag
    // alone.
    EXPECT_EQ(PollToEnd(*job), kProgressCancel);

    EXPECT_TRUE(fx.app.log.Contains("PostCloseFrame"));
    EXPECT_TRUE(notifier.History().empty()); // no save prompt
    EXPECT_FALSE(fx.doc->GetModified());
    // The folder itself must survive, since is_empty throws for a path that does not exist.
    EXPECT_TRUE(fs::is_empty(data));
}

INSTANTIATE_TEST_SUITE_P(Loads, CancelledLoad, ::testing::Values(PROG_LOAD, PROG_LOAD_IMPORTED_ZEV),
                         izav::test::CaseName);

TEST_F(JobFixture, ProgressOfALoadComesFromItsReaderAndTheDocumentsText) {
    load->holdAtGate = true;
    auto job = MakeJob(PROG_LOAD);
    fx.doc->SetFileName("/configs/Living room.viz");
    ASSERT_TRUE(job->Start());
    ASSERT_TRUE(PollUntil(*job, [&] { return load->entered.IsSet(); }));
    EXPECT_EQ(job->Poll(), CJobRunner::State::Running);
    // The reader has reported no progress yet, so the bar stays hidden while the text is already
    // shown.
    EXPECT_FALSE(job->IsBarVisible());
    EXPECT_EQ(job->GetProgressText(), "Loading Living room.viz...");

    load->progress = 42.5f;
    job->Poll();
    EXPECT_TRUE(job->IsBarVisible());
    // The fraction is not rounded up: 42.5 shows as 42.
    EXPECT_EQ(job->GetProgressValue(), 42);

    // At the reader's 90 the tree view's filling adds to it.
    load->progress = 90.0f;
    fx.tree.progress = 4;
    job->Poll();
    // 90 from the reader plus 4 from the tree gives 94.
    EXPECT_EQ(job->GetProgressValue(), 94);
    fx.tree.progress = 30;
    job->Poll();
    // 90 plus 30 would be 120, so the sum is held at 100.
    EXPECT_EQ(job->GetProgressValue(), 100);

    load->gate.Set();
    EXPECT_EQ(PollToEnd(*job), kProgressOK);
    // The document's own text has moved on from Loading to Opening by the time the job has ended.
    EXPECT_EQ(fx.doc->GetProgressText(), "Opening Living room.viz...");
}

TEST_F(JobFixture, ProgressValueAtOrBelowZeroHidesTheBar) {
    // One unstarted job takes all the values in turn, so the bar must also come back after it was
    // hidden. The edge lies between 0 and 1.
    CJobRunner job;
    for (auto [value, visible] :
         {std::pair{-5, false}, std::pair{0, false}, std::pair{1, true}, std::pair{100, true}}) {
        job.SetProgressValue(value);
        EXPECT_EQ(job.IsBarVisible(), visible) << value;
    }
}

TEST_F(JobFixture, ImportProgressIsTheTranslatorsAndItsTextStaysEmpty) {
    translator.holdAtGate = true;
    auto job = MakeJob(PROG_IMPORT);
    ASSERT_TRUE(job->Start());
    ASSERT_TRUE(PollUntil(*job, [&] { return translator.entered.IsSet(); }));
    translator.progress = 37;
    // The translator's number reaches the job through this Poll, so the value is read after it.
    job->Poll();
    EXPECT_EQ(job->GetProgressValue(), 37);
    EXPECT_EQ(job->GetProgressText(), "");
    translator.gate.Set();
    EXPECT_EQ(PollToEnd(*job), kProgressOK);
}

struct SaveText {
    const char* fileName;
    const char* text;
};

class SaveProgressText : public JobFixture, public ::testing::WithParamInterface<SaveText> {};

TEST_P(SaveProgressText, NamesTheFileAfterItsLastSeparator) {
    // Names without a folder are written where the test runs: in its home.
    const fs::path before = fs::current_path();
    // The current folder belongs to the whole process, so it is put back at the end, after the
    // worker has finished writing.
    fs::current_path(fx.home.Root());
    fx.doc->SetFileName(GetParam().fileName);
    auto job = MakeJob(PROG_SAVE);
    ASSERT_TRUE(job->Start());
    // Read straight after Start without a Poll, so the text must already be in place when Start
    // returns.
    EXPECT_EQ(job->GetProgressText().Utf8(), GetParam().text);
    // The answer is left unchecked because the row with /no/such/dir cannot be written. What
    // counts is that the worker is done before the folder changes back.
    PollToEnd(*job);
    fs::current_path(before);
}

// Slash and backslash both count as separators on any platform, and the extension keeps its case.
INSTANTIATE_TEST_SUITE_P(Names, SaveProgressText,
                         ::testing::Values(SaveText{"/no/such/dir/Den.viz", "Saving Den.viz..."},
                                           SaveText{"C:\\old\\Den.VIZ", "Saving Den.VIZ..."},
                                           SaveText{"plain.viz", "Saving plain.viz..."}),
                         izav::test::CaseName);

TEST_F(JobFixture, BoxesAskedOnTheWorkerAreShownOnTheUiThread) {
    const std::thread::id ui = std::this_thread::get_id();
    // A default id stands for no thread, so the check below also fails if the box is never shown.
    std::thread::id shownOn;
    struct Recorder : izav::INotifier {
        std::thread::id* on;
        izav::MsgAnswer MessageBox(const izav::CMessageText&, izav::MsgButtons, izav::MsgIcon,
                                   const std::string&) override {
            *on = std::this_thread::get_id();
            return izav::MsgAnswer::Yes;
        }
    } recorder;
    recorder.on = &shownOn;
    // Held in an optional so that it can be removed before the end of the test, when the last
    // check needs the fixture's notifier to be the current one again.
    std::optional<izav::CScopedNotifier> installed(&recorder);
    izav::MsgAnswer answer = izav::MsgAnswer::No;
    std::thread::id workerId;
    // Runs on the worker. The variables it writes are read after RunBlocking has returned, so they
    // need no lock.
    load->body = [&](IConfigDocument*) {
        workerId = std::this_thread::get_id();
        // The worker waits here for the answer given on the other thread. It starts as No, so the
        // Yes at the end must have come back from the recorder.
        answer = izav::Notifier().MessageBox(izav::CMessageText::Composed("Go on?"),
                                             izav::MsgButtons::YesNo);
    };
    auto job = MakeJob(PROG_LOAD);
    EXPECT_EQ(job->RunBlocking(), kProgressOK);
    installed.reset();
    EXPECT_NE(workerId, ui);
    EXPECT_EQ(shownOn, ui);
    EXPECT_EQ(answer, izav::MsgAnswer::Yes);
    EXPECT_EQ(&izav::Notifier(), &notifier); // the job put the notifier back
}

TEST_F(JobFixture, TheTreeIsRebuiltOnTheUiThreadAfterALoad) {
    const std::thread::id ui = std::this_thread::get_id();
    // Records the thread of each call instead of doing any tree work; an id left at its default
    // means the call did not happen.
    struct Tree : izav::test::FakeTreeView {
        using FakeTreeView::FakeTreeView;
        void PopulateTree() override { populatedOn = std::this_thread::get_id(); }
        void SelectFirstRootItem() override { selectedOn = std::this_thread::get_id(); }
        std::thread::id populatedOn, selectedOn;
    } tree(fx.app.log);
    // The fixture's tree is swapped for the recording one, and SetViewPointers makes the document
    // look up its views again. Without that it could still hold the removed tree.
    fx.doc->RemoveView(&fx.tree);
    fx.doc->AddView(&tree);
    ASSERT_TRUE(fx.doc->SetViewPointers());
    auto job = MakeJob(PROG_LOAD);
    EXPECT_EQ(job->RunBlocking(), kProgressOK);
    EXPECT_EQ(tree.populatedOn, ui);
    EXPECT_EQ(tree.selectedOn, ui);

    // A failed load selects the root but rebuilds nothing.
    tree.populatedOn = tree.selectedOn = {};
    // The ids were cleared just above, so what they hold after the second job comes from the
    // failed load and not from the first one.
    load->result = false;
    auto failed = MakeJob(PROG_LOAD);
    EXPECT_EQ(failed->RunBlocking(), kProgressCancel);
    EXPECT_EQ(tree.populatedOn, std::thread::id());
    EXPECT_EQ(tree.selectedOn, ui);
    // The tree is a local and dies before the fixture's document, which must not keep a pointer to
    // it.
    fx.doc->RemoveView(&tree);
}

// The same runner fails first and succeeds next, so a result left over from the first run would
// show as Cancel in the second.
TEST_F(JobFixture, TwoJobsInARowEachStartReset) {
    CJobRunner job;
    job.SetProgressType(PROG_UPLOAD);
    job.SetMainFrame(&fx.app.frame);
    fx.app.frame.uploadResult = false;
    EXPECT_EQ(job.RunBlocking(), kProgressCancel);
    fx.app.frame.uploadResult = true;
    EXPECT_EQ(job.RunBlocking(), kProgressOK); // result and end signal start afresh
    // Two calls prove that the second run did its work and did not just return at an end signal
    // that was still set.
    EXPECT_EQ(fx.app.log.Count("OnStartUpload"), 2);

    auto second = MakeJob(PROG_LOAD);
    EXPECT_EQ(second->RunBlocking(), kProgressOK);
    // The counter is shared by all readers of the fixture, so 1 also shows that the uploads did
    // not touch the load.
    EXPECT_EQ(load->loads.load(), 1);
}

TEST(LearnWait, AWaitJobOnlySignalsTheLearnEvent) {
    izav::CManualResetEvent learned;
    // The thread object gets null and later just a kind and an event: waiting to learn needs no
    // document, frame or reader.
    CProgressThread worker(nullptr);
    worker.SetKind(PT_WAIT);
    worker.SetLearnEvent(&learned);
    std::thread t([&] { worker.Run(); });
    // Join makes sure Run has returned before the event is checked, and that the worker no longer
    // uses it when it is destroyed.
    t.join();
    EXPECT_TRUE(learned.IsSet());
}

} // namespace
