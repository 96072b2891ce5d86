// The engine of the progress window: runs one background job on a worker
// thread and answers what the window shows and how it ends. CJobRunner is
// the window's state without the window (job code, document or main frame,
// result, end signal, import fields, progress text and value); the GUI's
// CDlgProgress drives it from its 500 ms timer, and a starter without a GUI
// runs it to its end with RunBlocking.
//
// Threads: the user-interface thread calls everything but the worker-side
// operations (SetResult, RunOnUiThread, IsCancelRequested). The worker is the
// only one to change the document during the job; it writes its result
// before it signals the end, and signalling is its last act. Whatever the
// worker must show or do in a window is queued with RunOnUiThread and run by
// the user-interface thread in Poll (message boxes of the readers and the
// writer take that path by themselves while a job runs); that queue is the
// program's one marshaller, which the device link's windows use as well.
// While the worker runs, the document is marked as owned by the job and its
// views are told (IDocView::OnJobOwnsModel). Cancel is cooperative: the reader is asked to stop and
// the window keeps polling until the worker has ended; the thread is never killed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "editor/documents/load_reader.h"
#include "editor/documents/progress_jobs.h"
#include "platform/event.h"
#include "platform/scoped_install.h"
#include "platform/ui_text.h"

class CDocBase;
class CDocRIV4100;
class CFactoryRIV4100;
class CJobRunner;
class IMainFrame;

// A worker of one job. Run does the job and returns; the runner signals the
// end after it.
class CJobWorker {
public:
    explicit CJobWorker(CJobRunner* owner) : m_owner(owner) {}
    virtual ~CJobWorker() = default;
    CJobWorker(const CJobWorker&) = delete;
    CJobWorker& operator=(const CJobWorker&) = delete;

    virtual bool InitInstance() { return true; }
    virtual void Run() = 0;

protected:
    CJobRunner* m_owner; // not owned
};

// The download worker: the document's StartDownload.
class CThreadDownload : public CJobWorker {
public:
    CThreadDownload(CJobRunner* owner, CDocBase* document)
        : CJobWorker(owner), m_document(document) {}
    void Run() override;

private:
    CDocBase* m_document;
};

// The upload worker: the main frame's OnStartUpload, whose answer is the result.
class CThreadUpload : public CJobWorker {
public:
    CThreadUpload(CJobRunner* owner, IMainFrame* frame) : CJobWorker(owner), m_mainFrame(frame) {}
    void Run() override;

private:
    IMainFrame* m_mainFrame;
};

// The worker of the load, save, import and wait jobs. Its factory and
// reader are built and destroyed with it, on the user-interface thread.
class CProgressThread : public CJobWorker {
public:
    explicit CProgressThread(CJobRunner* owner);
    ~CProgressThread() override;

    void SetDocument(CDocBase* document) { m_document = document; }
    void SetKind(eProgressType kind) { m_kind = kind; }
    eProgressType GetKind() const { return m_kind; }
    void SetPack(bool pack) { m_pack = pack; }
    // The event a PT_WAIT job signals (the learn-IR wait's own).
    void SetLearnEvent(izav::CManualResetEvent* event) { m_learnEvent = event; }
    // The reader of a load job; made on first use unless one was given.
    ILoadReader* GetLoadReader();
    void SetLoadReader(std::unique_ptr<ILoadReader> reader) { m_reader = std::move(reader); }

    void Run() override;

private:
    CDocBase* m_document = nullptr;
    eProgressType m_kind = PT_LOAD;
    bool m_pack = true;
    izav::CManualResetEvent* m_learnEvent = nullptr;
    std::unique_ptr<CFactoryRIV4100> m_factory;
    std::unique_ptr<ILoadReader> m_reader;
};

class CJobRunner {
public:
    enum class State { Built, Running, Ended };

    CJobRunner();
    // Waits for a worker that is still running (it never is once the window
    // has seen the end).
    ~CJobRunner();
    CJobRunner(const CJobRunner&) = delete;
    CJobRunner& operator=(const CJobRunner&) = delete;

    void SetProgressType(int code) { m_type = code; }
    int GetProgressType() const { return m_type; }
    void SetDocument(CDocBase* document) { m_document = document; }
    CDocBase* GetDocument() const { return m_document; }
    void SetMainFrame(IMainFrame* frame) { m_mainFrame = frame; }
    IMainFrame* GetMainFrame() const { return m_mainFrame; }

    // The import job's fields: the older binary file, the XML file the
    // translator writes, and the remote model (1 "LZK1700", 2 "MQ310").
    void SetImportSource(std::string path) { m_importSource = std::move(path); }
    const std::string& GetImportSource() const { return m_importSource; }
    void SetImportTarget(std::string path) { m_importTarget = std::move(path); }
    const std::string& GetImportTarget() const { return m_importTarget; }
    void SetModelKind(int kind) { m_modelKind = kind; }
    int GetModelKind() const { return m_modelKind; }

    // A load job's reader in place of the one the job would make (tests).
    void SetLoadReader(std::unique_ptr<ILoadReader> reader) { m_givenReader = std::move(reader); }

    // The job's result; true from construction. The worker writes it.
    void SetResult(bool result) { m_result.store(result); }
    bool GetResult() const { return m_result.load(); }

    // What the window shows. The bar is visible only while the value is above 0.
    // Window text (UTF-8): a file's name stays as the file system has it.
    void SetProgressText(const izav::UiText& text);
    izav::UiText GetProgressText() const;
    void SetProgressValue(int value);
    int GetProgressValue() const { return m_value; }
    bool IsBarVisible() const { return m_value > 0; }

    // The job's row of the table; null for a code outside it.
    const CProgressJobInfo* GetJobInfo() const { return FindProgressJob(m_type); }

    // --- The window's side (user-interface thread) ---

    // Starts the job: false (the window ends with Cancel at once) for a code
    // outside the table, a missing document or main frame, or a worker that
    // cannot be started.
    bool Start();
    // One tick: runs what the worker queued for the user-interface thread,
    // then waits at most 1 ms for the end. Once the end is seen the worker is
    // gone and the state is Ended; otherwise the progress is read.
    State Poll();
    State GetState() const { return m_state; }
    // The modal answer once Ended: kProgressOK for result true, else
    // kProgressCancel (also after a Cancel and for a job that did not start).
    int GetAnswer() const { return m_answer; }

    // The Cancel button, which only the two loads show. Ignored (false) while
    // the reader is in a step that must not be interrupted; otherwise the
    // reader is asked to stop, and once the worker has ended the document is
    // closed without a save prompt, the working folder "DATA" is emptied and
    // the answer is Cancel.
    bool RequestCancel();
    bool IsCancelRequested() const { return m_cancelRequested.load(); }
    bool CanCancel() const;

    // Called (from any thread) when the worker queued something for the
    // user-interface thread, so that a window can poll at once.
    void SetWakeUp(std::function<void()> wakeUp);

    // Start, then Poll until the end; the modal answer.
    int RunBlocking();
    // Poll until the end; the modal answer.
    int WaitForEnd();

    // --- The worker's side ---

    // Runs `task` on the user-interface thread and waits until it has run
    // (at once when called there), through the program's one marshaller
    // (platform/ui_marshaller.h): what the task throws is rethrown here, and
    // a shut-down application ends the wait with CUiShutdown, which fails
    // the job.
    void RunOnUiThread(const std::function<void()>& task);
    bool IsUiThread() const;

private:
    class MarshallingNotifier;

    bool StartWorker();
    void RunWorker();
    void WakeUp();
    void Finish();
    void ReadProgress();
    void EndWith(int answer);

    int m_type = -1;
    CDocBase* m_document = nullptr;
    IMainFrame* m_mainFrame = nullptr;
    std::string m_importSource, m_importTarget;
    int m_modelKind = 0;
    std::unique_ptr<ILoadReader> m_givenReader;

    std::atomic<bool> m_result{true};
    izav::CManualResetEvent m_endEvent; // private to this process and this job
    std::unique_ptr<CJobWorker> m_worker;
    ILoadReader* m_loadReader = nullptr; // the load worker's, while it lives
    std::thread m_thread;
    std::unique_ptr<MarshallingNotifier> m_notifier;

    mutable std::mutex m_textMutex;
    izav::UiText m_text;
    int m_value = 0;

    std::mutex m_wakeMutex;
    std::function<void()> m_wakeUp;

    std::atomic<bool> m_cancelRequested{false};
    State m_state = State::Built;
    int m_answer = kProgressCancel;
};

namespace izav {

// How a starter shows the progress window: the GUI installs a host that runs
// CDlgProgress modally around the runner. Without one, the job runs to its
// end on the calling thread (RunBlocking).
class IProgressHost {
public:
    virtual ~IProgressHost() = default;
    // Runs the job modally; the modal answer.
    virtual int RunModal(CJobRunner& job) = 0;
};
IProgressHost* SetProgressHost(IProgressHost* host); // not owned; returns the previous one
using CScopedProgressHost = CScopedInstall<IProgressHost, &SetProgressHost>;
// Runs the job through the installed host (or RunBlocking); the modal answer.
int RunProgressJob(CJobRunner& job);

// Runs `task` on the user-interface thread when called on a job's worker
// (waiting until it has run), at once otherwise.
void RunOnJobUiThread(const std::function<void()>& task);

} // namespace izav
