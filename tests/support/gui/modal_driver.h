// Answers the modal windows a test provokes (message boxes, file dialogs,
// the program's own dialogs) from a script, and records each one. While a
// CModalDriver lives, every modal window goes through it: the next scripted
// step either answers at once (the window is never shown) or lets the window
// run and acts on it from inside its modal loop. A window that comes when no
// step is left fails the test and is answered with Cancel.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <wx/modalhook.h>

class wxDialog;

namespace izav::test {

struct CShownModal {
    std::string className; // wxMessageDialog, wxFileDialog, the program's class
    std::string title;     // UTF-8
    std::string message;   // a message box's text, UTF-8
};

class CModalDriver : public wxModalDialogHook {
public:
    CModalDriver();
    ~CModalDriver() override;
    CModalDriver(const CModalDriver&) = delete;
    CModalDriver& operator=(const CModalDriver&) = delete;

    // The next message box is answered with `answer` (wxID_YES, wxID_NO,
    // wxID_CANCEL, wxID_OK).
    CModalDriver& AnswerMessage(int answer);
    // The next file dialog chooses `path` (OK).
    CModalDriver& ChooseFile(const std::filesystem::path& path);
    // The next file dialog is cancelled.
    CModalDriver& CancelFile();
    // The next modal window is shown; `act` runs inside its modal loop once it
    // is up and must end it (EndModal).
    CModalDriver& Drive(std::function<void(wxDialog*)> act);

    // The next modal window is shown and left to end by itself; `look` runs
    // as it comes up, before its loop starts (to read what it shows first).
    CModalDriver& Watch(std::function<void(wxDialog*)> look);

    const std::vector<CShownModal>& Shown() const { return m_shown; }
    // Scripted steps not used yet.
    size_t Pending() const { return m_steps.size(); }
    // Forgets them: for a step whose window may or may not come (a random
    // walk of the program's commands).
    void DropPending() { m_steps.clear(); }

private:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

    struct Step {
        std::function<int(wxDialog*)> answer; // wxID_NONE: show it
    };
    std::deque<Step> m_steps;
    std::vector<CShownModal> m_shown;
    std::vector<wxDialog*> m_running; // shown and not yet ended
};

// Fails the test and answers Cancel for a message box or file dialog that
// comes while no CModalDriver lives (the GUI environment installs it once).
void InstallUnexpectedModalGuard();

} // namespace izav::test
