/*
 * Runs one long document job on a worker thread while the user-interface thread polls it. Start
 * resets the runner's state, and StartWorker builds the worker, its reader and the notifier before
 * it launches the thread. The worker leaves its outcome in m_result and sets m_endEvent; Poll runs
 * queued tasks, copies progress and, on seeing that event, lets Finish join the thread and settle
 * the answer. Polling must go on until the end, because a worker waiting for a box or a queued
 * task cannot finish otherwise. The functions at the end choose between an installed host and
 * blocking on the calling thread.
 */
#include "editor/documents/job_runner.h"

#include <chrono>
#include <exception>
#include <system_error>

#include "editor/documents/doc_config_adapter.h"
#include "editor/documents/doc_files.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/shell_services.h"
#include "editor/documents/shown_messages.h"
#include "editor/documents/translator_services.h"
#include "editor/files/factory_riv4100.h"
#include "editor/files/file_error.h"
#include "editor/model/trace_log.h"
#include "platform/app_paths.h"
#include "platform/exceptions.h"
#include "platform/notifier.h"
#include "platform/ui_marshaller.h"

namespace {

// Set by RunWorker for the length of a job. Each thread has its own copy, so it stays null on a
// thread that runs no job, and RunOnJobUiThread decides by that.
thread_local CJobRunner* t_currentJob = nullptr;
// Not owned; whoever installs a host must remove it before destroying it.
std::atomic<izav::IProgressHost*> g_host{nullptr};

} // namespace

// Shows the boxes asked for on the job's worker on the user-interface
// thread, through the notifier that was in force when the job started.
class CJobRunner::MarshallingNotifier : public izav::INotifier {
public:
    explicit MarshallingNotifier(CJobRunner& runner)
        : m_runner(runner), m_target(&izav::Notifier()) {}

    using INotifier::MessageBox;
    izav::MsgAnswer MessageBox(const izav::CMessageText& text, izav::MsgButtons buttons,
                               izav::MsgIcon icon, const std::string& caption) override {
        izav::MsgAnswer answer = izav::CancellingAnswer(buttons);
        // Capturing locals by reference works because the call returns only after the task has
        // run. If the wait ends in an exception instead, no answer is returned and the exception
        // goes on up through the worker.
        m_runner.RunOnUiThread(
            [&] { answer = m_target->MessageBox(text, buttons, icon, caption); });
        return answer;
    }

private:
    CJobRunner& m_runner;
    izav::INotifier* m_target;
    izav::CScopedNotifier m_install{this}; // after m_target, which it replaces
};

// ---- workers ----

void CThreadDownload::Run() {
    // Stores no result here, so a download that returns normally keeps the true that Start stored.
    IZAV_TRACE_FN("CThreadDownload::Run");
    if (m_document && m_owner)
        m_document->StartDownload();
}

void CThreadUpload::Run() {
    IZAV_TRACE_FN("CThreadUpload::Run");
    if (m_mainFrame && m_owner)
        m_owner->SetResult(m_mainFrame->OnStartUpload());
}

CProgressThread::CProgressThread(CJobRunner* owner)
    : CJobWorker(owner), m_factory(std::make_unique<CFactoryRIV4100>()) {}

// Defined here because the header only forward-declares CFactoryRIV4100, and destroying its
// unique_ptr needs the complete type.
CProgressThread::~CProgressThread() = default;

// The kind must be set before the first call, since it selects the maker. For kinds other than the
// two loads the answer is null unless a reader was given. StartWorker calls this before the thread
// exists, so a reader made there is ready when Run asks for it.
ILoadReader* CProgressThread::GetLoadReader() {
    if (!m_reader) {
        if (m_kind == PT_LOAD)
            m_reader = izav::MakeVizLoadReader();
        else if (m_kind == PT_LOAD_IMPORTED)
            m_reader = izav::MakeImportLoadReader();
    }
    return m_reader.get();
}

void CProgressThread::Run() {
    IZAV_TRACE_FN("CProgressThread::Run");
    // Handled before the owner check, because a wait job needs nothing but its event.
    if (m_kind == PT_WAIT) {
        if (m_learnEvent)
            m_learnEvent->Set();
        return;
    }
    if (!m_owner)
        return;
    // Null for a missing document as well as for one of another type; a load or save then ends
    // with result false.
    auto* document = dynamic_cast<CDocRIV4100*>(m_document);
    switch (m_kind) {
    case PT_LOAD:
    case PT_LOAD_IMPORTED: {
        IZAV_TRACE(TRACE_FUNCTION, m_kind == PT_LOAD ? "RIV4100LoadCF" : "RIV4100LoadImportedCF");
        ILoadReader* reader = GetLoadReader();
        // A load that did not run loaded nothing: the opener must know.
        if (!document || !reader) {
            m_owner->SetResult(false);
            break;
        }
        reader->ResetProgressValue();
        m_owner->SetResult(m_kind == PT_LOAD ? document->LoadFile(*reader)
                                             : document->LoadImportedFile(*reader));
        break;
    }
    case PT_SAVE: {
        IZAV_TRACE(TRACE_FUNCTION, "RIV4100SaveCF");
        bool saved = false;
        if (document) {
            CDocConfigAdapter config(*document);
            // Must exist before the write starts: the fallback report further down asks it whether
            // the user has already seen a message.
            izav::CShownMessages shown;
            // Both flags are cleared first, so that after the job they describe this save and not
            // an earlier one. At most one is set again below, with the changed target taking
            // precedence over the locked one.
            document->SetSaveMetChangedTarget(false);
            document->SetSaveMetLockedTarget(false);
            if (const auto& required = document->SaveTargetRequirement())
                m_factory->RequireTarget(*required);
            // Caught here and not left to RunWorker, so that the target checks and the fallback
            // message below still run after a throw.
            try {
                saved = m_factory->SaveArchitecture(&config, m_pack);
            } catch (const CFileException& e) {
                izav::ReportFileException(e);
            } catch (const std::exception& e) {
                IZAV_TRACE(TRACE_ERROR, std::string("ERROR: save failed: ") + e.what());
                izav::Notifier().MessageBox(izav::CMessageText::Composed(e.what()),
                                            izav::MsgButtons::OK, izav::MsgIcon::Error);
            }
            // A target another program changed meanwhile is the command's
            // question, not an error.
            if (!saved && m_factory->TargetChanged())
                document->SetSaveMetChangedTarget(true);
            else if (!saved && m_factory->TargetLocked())
                document->SetSaveMetLockedTarget(true);
            // A failure the writer only traced still reaches the user once.
            else if (!saved && !shown.Any())
                izav::ReportFileException(izav::MakeFileException(0, document->GetFileName()));
        }
        // The real outcome, so that a failed write keeps the document modified.
        m_owner->SetResult(saved);
        break;
    }
    case PT_IMPORT: {
        IZAV_TRACE(TRACE_FUNCTION, "RIV4100ImportZEV");
        const int model = m_owner->GetModelKind();
        ITranslator* translator = izav::Translator();
        // The runner's model starts at 0, so an import whose starter set no model fails here.
        // Model 1 passes "LZK1700" to the translator and 2 passes "MQ310".
        if ((model != 1 && model != 2) || !translator) {
            m_owner->SetResult(false);
            break;
        }
        m_owner->SetResult(translator->ZEV2XML(m_owner->GetImportSource(),
                                               m_owner->GetImportTarget(),
                                               model == 1 ? "LZK1700" : "MQ310"));
        break;
    }
    default:
        break;
    }
}

// ---- runner ----

CJobRunner::CJobRunner() {
    IZAV_TRACE_FN("CDlgProgress::CDlgProgress");
}

CJobRunner::~CJobRunner() {
    // Not joinable when no thread was started or Finish has already joined it. A bare join on a
    // running worker could hang, as the worker may itself be waiting for this thread to run a
    // queued task.
    if (m_thread.joinable()) {
        // Only reached when the window went away without seeing the end:
        // keep serving the worker until it is done, then let it go.
        while (!m_endEvent.WaitFor(std::chrono::milliseconds(5)))
            izav::DrainUiTasks();
        m_thread.join();
        if (m_document)
            m_document->SetJobOwnsModel(false);
    }
    // Done explicitly while the runner is still whole, because the notifier holds a reference to
    // it.
    m_notifier.reset();
}

void CJobRunner::SetProgressText(const izav::UiText& text) {
    std::lock_guard lock(m_textMutex);
    m_text = text;
}

izav::UiText CJobRunner::GetProgressText() const {
    std::lock_guard lock(m_textMutex);
    return m_text;
}

void CJobRunner::SetProgressValue(int value) {
    // Clamped to 0..100: -5 becomes 0 and 130 becomes 100. Unlike the text, the value has no lock,
    // so it is written on the user-interface thread alone.
    m_value = value < 0 ? 0 : (value > 100 ? 100 : value);
}

void CJobRunner::SetWakeUp(std::function<void()> wakeUp) {
    std::lock_guard lock(m_wakeMutex);
    m_wakeUp = std::move(wakeUp);
}

void CJobRunner::WakeUp() {
    // The callback is copied under the lock and called outside it, so it may call SetWakeUp itself
    // without deadlocking.
    std::function<void()> wakeUp;
    {
        std::lock_guard lock(m_wakeMutex);
        wakeUp = m_wakeUp;
    }
    if (wakeUp)
        wakeUp();
}

bool CJobRunner::IsUiThread() const {
    return izav::IsUiThread();
}

bool CJobRunner::CanCancel() const {
    const CProgressJobInfo* info = GetJobInfo();
    return info && info->cancel;
}

void CJobRunner::EndWith(int answer) {
    m_answer = answer;
    m_state = State::Ended;
}

bool CJobRunner::Start() {
    IZAV_TRACE_FN("CDlgProgress::OnInitDialog");
    // A running job is left untouched. A runner that has ended may be started again, which is why
    // the fields below are reset.
    if (m_state == State::Running)
        return false;
    m_value = 0;
    SetProgressText(izav::UiText());
    // True is the starting point because some workers store no result; failures have to write
    // false.
    m_result.store(true);
    m_cancelRequested.store(false);
    const CProgressJobInfo* info = GetJobInfo();
    if (!info || (info->needsDocument && !m_document) || (info->needsMainFrame && !m_mainFrame)) {
        EndWith(kProgressCancel);
        return false;
    }
    IZAV_TRACE(TRACE_FUNCTION, std::string("CDlgProgress case ") + info->name);
    // The event stays set after an earlier job. Without this reset the first Poll would take the
    // new job for finished.
    m_endEvent.Reset();
    if (!StartWorker()) {
        m_worker.reset();
        // This pointer refers to a reader owned by the worker just destroyed, so it must not
        // outlive it.
        m_loadReader = nullptr;
        m_notifier.reset();
        EndWith(kProgressCancel);
        return false;
    }
    m_state = State::Running;
    return true;
}

// Prepares everything the worker will use and launches the thread last. On false, Start discards
// the worker and the notifier.
bool CJobRunner::StartWorker() {
    switch (m_type) {
    case PROG_DOWNLOAD:
        m_worker = std::make_unique<CThreadDownload>(this, m_document);
        break;
    case PROG_UPLOAD:
        m_worker = std::make_unique<CThreadUpload>(this, m_mainFrame);
        break;
    default: {
        auto worker = std::make_unique<CProgressThread>(this);
        worker->SetKind(static_cast<eProgressType>(GetJobInfo()->kind));
        // An import works from the runner's source and target paths and gets no document.
        if (m_type != PROG_IMPORT)
            worker->SetDocument(m_document);
        if (m_type == PROG_SAVE) {
            worker->SetPack(true);
            // Shows the name without its folder: a path ending in "/home.cfg" gives "Saving
            // home.cfg...". ReadProgress sets no text for a save, so this stays up until the end.
            SetProgressText("Saving " +
                            izav::UiText::FromUtf8(izav::FileNamePart(m_document->GetFileName())) +
                            "...");
        }
        if (m_type == PROG_LOAD || m_type == PROG_LOAD_IMPORTED_ZEV) {
            // The given reader is moved out, so it serves one job; a later load on this runner
            // makes its own.
            if (m_givenReader)
                worker->SetLoadReader(std::move(m_givenReader));
            m_loadReader = worker->GetLoadReader();
        }
        // The readers' and the writer's progress is one process-wide value
        // that the last job left at its end: start from 0 before the first
        // poll can show the stale value.
        if (m_type == PROG_LOAD || m_type == PROG_LOAD_IMPORTED_ZEV || m_type == PROG_SAVE) {
            CFactoryRIV4100::ResetProgressValue();
            if (m_loadReader)
                m_loadReader->ResetProgressValue();
        }
        m_worker = std::move(worker);
        break;
    }
    }
    // Installed before the thread starts, so that even the worker's first message box is shown on
    // the user-interface thread.
    m_notifier = std::make_unique<MarshallingNotifier>(*this);
    // From here until the end the worker owns the document's model: the
    // views neither paint nor refresh the Properties sheet from it.
    if (m_document)
        m_document->SetJobOwnsModel(true);
    try {
        m_thread = std::thread(&CJobRunner::RunWorker, this);
    } catch (const std::system_error& e) {
        IZAV_TRACE(TRACE_ERROR, std::string("ERROR: the job's thread cannot start: ") + e.what());
        // No worker will run, so ownership goes back to the views at once; Finish is not reached
        // on this path.
        if (m_document)
            m_document->SetJobOwnsModel(false);
        return false;
    }
    return true;
}

void CJobRunner::RunWorker() {
    t_currentJob = this;
    // An exception that left a thread's function would terminate the program, so each one is
    // turned into a false result here.
    try {
        if (m_worker->InitInstance())
            m_worker->Run();
    } catch (const std::exception& e) {
        IZAV_TRACE(TRACE_ERROR, std::string("ERROR: the job failed: ") + e.what());
        m_result.store(false);
    } catch (...) {
        IZAV_TRACE(TRACE_ERROR, "ERROR: the job failed");
        m_result.store(false);
    }
    t_currentJob = nullptr;
    // Comes before the signal, since the worker may do nothing after it. A poll landing in between
    // waits up to 1 ms for the event and otherwise leaves the end to the next tick.
    WakeUp();
    m_endEvent.Set(); // the worker's last act
}

void CJobRunner::RunOnUiThread(const std::function<void()>& task) {
    // The window polls at once, also where the toolkit's loop is not woken.
    if (!IsUiThread())
        WakeUp();
    // The izav:: is needed: the bare name would find this member function and recurse.
    izav::RunOnUiThread(task);
}

CJobRunner::State CJobRunner::Poll() {
    IZAV_TRACE(TRACE_FREQUENT, "CDlgProgress::OnTimer");
    // A tick that arrives before the start or after the end changes nothing.
    if (m_state != State::Running)
        return m_state;
    // Drained before looking for the end, because a worker blocked on a queued task cannot signal
    // until that task has run.
    izav::DrainUiTasks();
    if (m_endEvent.WaitFor(std::chrono::milliseconds(1)))
        Finish();
    else
        ReadProgress();
    return m_state;
}

void CJobRunner::Finish() {
    // The event is set while the thread is still returning; the join makes sure it is gone before
    // its worker is destroyed below.
    if (m_thread.joinable())
        m_thread.join();
    // Runs tasks queued since Poll's own drain while the worker and the notifier still exist.
    izav::DrainUiTasks();
    // A job that ended before any poll read its progress still leaves its
    // last value and text behind, for the window's last picture and for
    // whoever asks the runner afterwards.
    ReadProgress();
    if (m_document)
        m_document->SetJobOwnsModel(false);
    m_loadReader = nullptr;
    m_worker.reset();
    m_notifier.reset();
    // Cancel wins over the result: a load that still completed with true after the request is
    // closed and answered with Cancel.
    if (!m_cancelRequested.load()) {
        EndWith(m_result.load() ? kProgressOK : kProgressCancel);
        return;
    }
    // A cancelled load: the half-loaded document goes without asking to be
    // saved over its own file.
    if (m_document) {
        m_document->SetModified(false);
        m_document->OnFileClose();
    }
    izav::CleanUpDir(izav::WorkingFolder("DATA"));
    EndWith(kProgressCancel);
}

void CJobRunner::ReadProgress() {
    // Null for another document type; loads and saves then report 0, which keeps the bar hidden.
    auto* network = dynamic_cast<CDocRIV4100*>(m_document);
    switch (m_type) {
    case PROG_DOWNLOAD:
        if (m_document) {
            SetProgressValue(m_document->GetProgressValue());
            SetProgressText(m_document->GetProgressText());
        }
        break;
    case PROG_UPLOAD:
        if (m_mainFrame) {
            SetProgressValue(m_mainFrame->GetProgressValue());
            SetProgressText(m_mainFrame->GetProgressText());
        }
        break;
    case PROG_LOAD:
    case PROG_LOAD_IMPORTED_ZEV:
        if (m_document) {
            SetProgressValue(network ? network->GetProgressValue(
                                           m_type == PROG_LOAD ? PT_LOAD : PT_LOAD_IMPORTED)
                                     : 0);
            SetProgressText(m_document->GetProgressText());
        }
        break;
    case PROG_SAVE:
        if (m_document)
            SetProgressValue(network ? network->GetProgressValue(PT_SAVE) : 0);
        break;
    // Sets the value only, so the text stays empty as Start left it. Without a translator the
    // value is not touched.
    case PROG_IMPORT:
        if (ITranslator* translator = izav::Translator())
            SetProgressValue(translator->GetProgress());
        break;
    default:
        break;
    }
}

bool CJobRunner::RequestCancel() {
    IZAV_TRACE(TRACE_FREQUENT, "CDlgProgress::OnProgressCancel");
    // A second request while the first is pending is refused, so the reader is asked once per job.
    if (m_state != State::Running || !CanCancel() || m_cancelRequested.load())
        return false;
    if (m_loadReader && m_loadReader->IsNoCancel()) {
        IZAV_TRACE(TRACE_FREQUENT, "CDlgProgress::OnProgressCancel: the load cannot stop now");
        return false;
    }
    // True means the request was accepted, not that the job has stopped: the state stays Running
    // until a later Poll finds the end, and Finish then reads this flag.
    m_cancelRequested.store(true);
    if (m_loadReader)
        m_loadReader->RequestCancel();
    return true;
}

// Returns at once when no job is running, with the last answer, or Cancel if none was ever
// started.
int CJobRunner::WaitForEnd() {
    while (m_state == State::Running) {
        izav::WaitForUiTasks(std::chrono::milliseconds(10));
        // Needed after each wait, since the state leaves Running only through Poll.
        Poll();
    }
    return m_answer;
}

int CJobRunner::RunBlocking() {
    if (!Start())
        return m_answer;
    return WaitForEnd();
}

namespace izav {

IProgressHost* SetProgressHost(IProgressHost* host) {
    return g_host.exchange(host);
}

int RunProgressJob(CJobRunner& job) {
    // Loaded once into a local, so the host tested is the host called even if another thread swaps
    // it meanwhile.
    if (IProgressHost* host = g_host.load())
        return host->RunModal(job);
    return job.RunBlocking();
}

// Runs `task` on the user-interface thread when called on a job's worker,
// at once otherwise.
void RunOnJobUiThread(const std::function<void()>& task) {
    // Goes by the job, not by the thread's role: a background thread that is no job's worker also
    // runs the task itself.
    if (t_currentJob)
        t_currentJob->RunOnUiThread(task);
    else
        task();
}

} // namespace izav
