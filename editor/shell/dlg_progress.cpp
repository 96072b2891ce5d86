/*
 * Shows a modal window while a job runner loads, and returns the job's answer. DoModal starts the
 * job and then blocks in ShowModal; meanwhile Tick, called by the timer and by the runner's
 * wake-up, polls the job, refreshes the text and bar, and ends the modal loop once the job has
 * ended. The Cancel button merely asks the runner to stop, so the window remains until a later
 * poll reports the end.
 */
#include "editor/shell/dlg_progress.h"

#include <wx/activityindicator.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "editor/docview/wx_text.h"
#include "editor/model/trace_log.h"

namespace {

constexpr int kPollMs = 500;
constexpr int kCancelPollMs = 20; // while a cancelled load winds down

} // namespace

// m_job is taken from m_ownJob, so m_ownJob must be declared before it in the class.
CDlgProgress::CDlgProgress(wxWindow* parent)
    : m_ownJob(std::make_unique<CJobRunner>()), m_job(m_ownJob.get()) {
    Build(parent);
}

CDlgProgress::CDlgProgress(CJobRunner& job, wxWindow* parent) : m_job(&job) {
    Build(parent);
}

// The wake-up captures `this` and a borrowed runner can outlive the dialog, so it is removed here
// as well.
CDlgProgress::~CDlgProgress() {
    m_timer.Stop();
    m_job->SetWakeUp(nullptr);
}

void CDlgProgress::Build(wxWindow* parent) {
    // A caption bar without system menu or close box.
    Create(parent, wxID_ANY, "Loading the configuration", wxDefaultPosition, wxDefaultSize,
           wxCAPTION, "CDlgProgress");
    SetEscapeId(wxID_NONE);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_animation =
        new wxActivityIndicator(this, IDC_ANIMATION, wxDefaultPosition, FromDIP(wxSize(48, 48)));
    sizer->Add(m_animation, 0, wxALIGN_CENTER | wxTOP | wxLEFT | wxRIGHT, FromDIP(10));
    m_text =
        new wxStaticText(this, IDC_PROGRESS_TEXT, "", wxDefaultPosition, FromDIP(wxSize(330, -1)),
                         wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    sizer->Add(m_text, 0, wxEXPAND | wxALL, FromDIP(10));
    m_bar = new wxGauge(this, IDC_PROGRESS_BAR, 100, wxDefaultPosition, FromDIP(wxSize(330, 20)));
    sizer->Add(m_bar, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(10));
    m_cancel = new wxButton(this, IDC_PROGRESS_CANCEL, "Cancel");
    m_cancel->SetDefault();
    sizer->Add(m_cancel, 0, wxALIGN_CENTER | wxALL, FromDIP(10));
    SetSizerAndFit(sizer);
    m_bar->SetValue(0);
    // Hidden after the fit, so the window already has room for the bar when ShowProgress brings it
    // up.
    m_bar->Hide();

    m_timer.SetOwner(this);
    Bind(wxEVT_TIMER, &CDlgProgress::OnTimer, this);
    m_cancel->Bind(wxEVT_BUTTON, &CDlgProgress::OnProgressCancel, this);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (event.CanVeto()) {
            event.Veto();
            OnCancel();
        } else {
            event.Skip();
        }
    });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            OnCancel();
        else
            event.Skip();
    });
}

// The wake-up is set before Start, since the worker may need it at once. When Start returns false
// no window appears and the runner's answer is returned directly.
int CDlgProgress::DoModal() {
    IZAV_TRACE_FN("CDlgProgress::DoModal");
    // The worker's requests for the user-interface thread are served at once.
    m_job->SetWakeUp([this] { CallAfter(&CDlgProgress::Tick); });
    if (!m_job->Start()) {
        m_job->SetWakeUp(nullptr);
        return m_job->GetAnswer();
    }
    const CProgressJobInfo* info = m_job->GetJobInfo();
    SetTitle(info->caption);
    m_cancel->Show(info->cancel);
    m_cancel->Enable(info->cancel);
    if (info->clip != kClipNone) {
        m_animation->Show();
        m_animation->Start();
    } else {
        m_animation->Hide();
    }
    Layout();
    ShowProgress();
    m_timer.Start(kPollMs);
    CentreOnScreen();
    ShowModal();
    m_timer.Stop();
    m_job->SetWakeUp(nullptr);
    m_animation->Stop();
    return m_job->GetAnswer();
}

// A call queued by CallAfter can arrive after the modal loop has ended; the IsModal test then
// keeps Poll and EndModal from running.
void CDlgProgress::Tick() {
    if (!IsModal())
        return;
    if (m_job->Poll() == CJobRunner::State::Ended) {
        m_timer.Stop();
        EndModal(m_job->GetAnswer() == kProgressOK ? wxID_OK : wxID_CANCEL);
        return;
    }
    ShowProgress();
}

void CDlgProgress::OnTimer(wxTimerEvent&) {
    IZAV_TRACE(TRACE_FREQUENT, "CDlgProgress::OnTimer");
    Tick();
}

void CDlgProgress::ShowProgress() {
    const wxString text = wxString::FromUTF8(m_job->GetProgressText().Utf8());
    if (m_text->GetLabel() != text)
        m_text->SetLabel(text);
    const bool visible = m_job->IsBarVisible();
    if (m_bar->IsShown() != visible) {
        m_bar->Show(visible);
        Layout();
    }
    m_bar->SetValue(m_job->GetProgressValue());
}

void CDlgProgress::OnProgressCancel(wxCommandEvent&) {
    IZAV_TRACE(TRACE_FREQUENT, "CDlgProgress::OnProgressCancel");
    if (!m_job->RequestCancel())
        return;
    // The load stops at its next check; the window stays until it has.
    m_cancel->Disable();
    // Restarting the timer cuts the wait for the next timed poll from up to 500 ms to about 20 ms.
    m_timer.Start(kCancelPollMs);
}

// Esc and a close request that can be vetoed come here and change nothing, so the load runs on and
// the window stays.
void CDlgProgress::OnCancel() {
    IZAV_TRACE(TRACE_FREQUENT, "CDlgProgress::OnCancel");
}

CProgressDialogHost::CProgressDialogHost(wxWindow* parent) : m_parent(parent) {}

CProgressDialogHost::~CProgressDialogHost() = default;

// The dialog lives for this one call; its destructor detaches it from `job`, which remains the
// caller's.
int CProgressDialogHost::RunModal(CJobRunner& job) {
    CDlgProgress dialog(job, m_parent);
    return dialog.DoModal();
}
