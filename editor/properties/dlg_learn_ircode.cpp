/*
 * Runs one wait job on a thread of its own and keeps a modal window up until a timer, firing every
 * 50 ms, finds the job's event set. ShowModal clears the event before the thread starts. OnPoll
 * then stops the timer, joins the thread through EndWait and ends the modal loop, so the worker is
 * freed on the user-interface thread.
 */
#include "editor/properties/dlg_learn_ircode.h"

#include <system_error>

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "editor/documents/job_runner.h"
#include "editor/model/trace_log.h"

namespace {

// How often the window looks at the done event.
constexpr int kPollMs = 50;

} // namespace

CDlgLearnIRCode::CDlgLearnIRCode(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Learn IR Code", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU),
      m_poll(this) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Please wait..."), 0, wxALL, FromDIP(16));
    SetSizerAndFit(sizer);
    Bind(wxEVT_TIMER, &CDlgLearnIRCode::OnPoll, this);
}

CDlgLearnIRCode::~CDlgLearnIRCode() {
    m_poll.Stop();
    EndWait();
}

int CDlgLearnIRCode::ShowModal() {
    IZAV_TRACE_FN("CDlgLearnIRCode::ShowModal");
    EndWait();
    m_done.Reset();
    m_worker = std::make_unique<CProgressThread>(nullptr);
    m_worker->SetKind(PT_WAIT);
    m_worker->SetLearnEvent(&m_done);
    try {
        // The thread borrows the worker by raw pointer, so m_worker must not be reset before the
        // join in EndWait.
        m_thread = std::thread([worker = m_worker.get()] { worker->Run(); });
    } catch (const std::system_error& e) {
        IZAV_TRACE(TRACE_ERROR, std::string("ERROR: CDlgLearnIRCode: no worker: ") + e.what());
        m_worker.reset();
        return wxID_CANCEL;
    }
    m_poll.Start(kPollMs);
    return wxDialog::ShowModal();
}

void CDlgLearnIRCode::OnPoll(wxTimerEvent&) {
    if (!m_done.IsSet())
        return;
    m_poll.Stop();
    EndWait();
    if (IsModal())
        EndModal(wxID_OK);
}

void CDlgLearnIRCode::EndWait() {
    // The worker's last act is to set the event; it ends at once after it.
    if (m_thread.joinable())
        m_thread.join();
    m_worker.reset();
}
