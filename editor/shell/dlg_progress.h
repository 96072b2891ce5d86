// The progress window of the background jobs: a modal dialog with the job's
// caption, an activity animation for the transfers, the progress text, a
// progress bar shown only while the value is above 0, and a Cancel button for
// the two loads. It drives a CJobRunner from a 500 ms timer; Escape and the
// close request do nothing. CProgressDialogHost makes it the window that the
// documents' starters get from izav::RunProgressJob.
#pragma once

#include <memory>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "editor/documents/job_runner.h"

class wxActivityIndicator;
class wxButton;
class wxGauge;
class wxStaticText;

class CDlgProgress : public wxDialog {
public:
    enum {
        IDC_PROGRESS_BAR = 1007,
        IDC_PROGRESS_TEXT = 1016,
        IDC_ANIMATION = 1019,
        IDC_PROGRESS_CANCEL = 1058
    };

    // A window with its own runner (the shell's starters fill it through
    // GetJob), or around a starter's runner.
    explicit CDlgProgress(wxWindow* parent = nullptr);
    CDlgProgress(CJobRunner& job, wxWindow* parent);
    ~CDlgProgress() override;

    CJobRunner& GetJob() { return *m_job; }

    // Starts the job and shows the window until the job has ended:
    // kProgressOK or kProgressCancel. A job that cannot start answers Cancel
    // without showing the window.
    int DoModal();

private:
    void Build(wxWindow* parent);
    void OnTimer(wxTimerEvent& event);
    void OnProgressCancel(wxCommandEvent& event);
    void OnCancel(); // Escape and the close request: ignored
    void ShowProgress();
    void Tick();

    std::unique_ptr<CJobRunner> m_ownJob;
    CJobRunner* m_job;
    wxTimer m_timer;
    wxActivityIndicator* m_animation = nullptr;
    wxStaticText* m_text = nullptr;
    wxGauge* m_bar = nullptr;
    wxButton* m_cancel = nullptr;
};

// Shows CDlgProgress for every job that a starter runs; installs itself
// while it lives.
class CProgressDialogHost : public izav::IProgressHost {
public:
    explicit CProgressDialogHost(wxWindow* parent = nullptr);
    ~CProgressDialogHost() override;
    int RunModal(CJobRunner& job) override;

private:
    wxWindow* m_parent;
    izav::CScopedProgressHost m_install{this};
};
