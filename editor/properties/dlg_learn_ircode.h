// The learn-IR wait: a small modal window that stands while a wait job runs
// on a worker thread and closes by itself once the job has signalled its
// done event. The job itself does nothing but signal; the window joins and
// deletes the worker on the user-interface thread when it sees the event.
#pragma once

#include <memory>
#include <thread>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "platform/event.h"

class CProgressThread;

class CDlgLearnIRCode : public wxDialog {
public:
    explicit CDlgLearnIRCode(wxWindow* parent);
    // Waits for a worker that is still running.
    ~CDlgLearnIRCode() override;
    CDlgLearnIRCode(const CDlgLearnIRCode&) = delete;
    CDlgLearnIRCode& operator=(const CDlgLearnIRCode&) = delete;

    // Resets the done event, starts the wait job and runs the window until
    // the event is seen: wxID_OK then, wxID_CANCEL when the job could not
    // be started.
    int ShowModal() override;
    // Whether a worker of the wait is still held (started and not deleted).
    bool HoldsWorker() const { return m_worker != nullptr; }

private:
    void OnPoll(wxTimerEvent& event);
    void EndWait();

    izav::CManualResetEvent m_done; // private to this window and its job
    std::unique_ptr<CProgressThread> m_worker;
    std::thread m_thread;
    wxTimer m_poll;
};
