#include "support/gui/modal_driver.h"

#include "support/gui/gui_environment.h"

#include <algorithm>
#include <chrono>
#include <typeinfo>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

namespace izav::test {
namespace {

std::string ClassOf(wxDialog* dialog) {
    if (dynamic_cast<wxMessageDialogBase*>(dialog))
        return "wxMessageDialog";
    if (dynamic_cast<wxFileDialogBase*>(dialog))
        return "wxFileDialog";
    // The program's dialogs carry their wx class name or their C++ name.
    const wxClassInfo* info = dialog->GetClassInfo();
    if (info && wxString(info->GetClassName()) != "wxDialog")
        return wxString(info->GetClassName()).ToStdString();
    return typeid(*dialog).name();
}

int g_drivers = 0;

} // namespace

// Registered before any driver, so it is asked first: without a driver a
// message box or file dialog would wait for a user forever. The program's
// own dialogs pass: a test drives them from a timer.
class CUnexpectedModalGuard : public wxModalDialogHook {
    int Enter(wxDialog* dialog) override {
        if (g_drivers > 0)
            return wxID_NONE;
        if (!dynamic_cast<wxMessageDialogBase*>(dialog) && !dynamic_cast<wxFileDialogBase*>(dialog))
            return wxID_NONE;
        ADD_FAILURE() << "a modal window came while no CModalDriver was in force: "
                      << ClassOf(dialog) << " \"" << dialog->GetTitle().utf8_string() << "\"";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// The guard stays registered as long as wx lasts and is never destroyed
// after it. Its pointer is kept where the leak checker sees it to the end:
// an optimised build drops a local static that nothing reads.
wxModalDialogHook* g_unexpectedModalGuard = nullptr;

void InstallUnexpectedModalGuard() {
    if (g_unexpectedModalGuard)
        return;
    g_unexpectedModalGuard = new CUnexpectedModalGuard;
    g_unexpectedModalGuard->Register();
}

CModalDriver::CModalDriver() {
    ++g_drivers;
    Register();
}

CModalDriver::~CModalDriver() {
    Unregister();
    --g_drivers;
    EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " scripted window(s) never came";
}

CModalDriver& CModalDriver::AnswerMessage(int answer) {
    m_steps.push_back({[answer](wxDialog* d) {
        EXPECT_NE(dynamic_cast<wxMessageDialogBase*>(d), nullptr) << "expected a message box";
        return answer;
    }});
    return *this;
}

CModalDriver& CModalDriver::ChooseFile(const std::filesystem::path& path) {
    // GTK's dialog takes a path only while it is shown: let it come up, give
    // it the path and end it with OK from inside its loop.
    m_steps.push_back({[path](wxDialog* d) {
        auto* file = dynamic_cast<wxFileDialogBase*>(d);
        EXPECT_NE(file, nullptr) << "expected a file dialog";
        if (!file)
            return int(wxID_CANCEL);
        wxTheApp->CallAfter([d, file, path] {
            const wxString wanted = wxString::FromUTF8(path.string());
            file->SetPath(wanted);
            // A dialog of several files answers only through GetPaths.
            const auto chosen = [file] {
                if (!file->HasFlag(wxFD_MULTIPLE))
                    return file->GetPath();
                wxArrayString paths;
                file->GetPaths(paths);
                return paths.empty() ? wxString() : paths[0];
            };
            // The chooser reads its folder in the background and may put
            // its own choice back meanwhile (more so on a busy machine):
            // the path is given again until it holds.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!PumpUntil([&] { return chosen() == wanted; }, std::chrono::milliseconds(300)) &&
                   std::chrono::steady_clock::now() < until)
                file->SetPath(wanted);
            d->EndModal(wxID_OK);
        });
        return int(wxID_NONE);
    }});
    return *this;
}

CModalDriver& CModalDriver::CancelFile() {
    m_steps.push_back({[](wxDialog* d) {
        EXPECT_NE(dynamic_cast<wxFileDialogBase*>(d), nullptr) << "expected a file dialog";
        return int(wxID_CANCEL);
    }});
    return *this;
}

CModalDriver& CModalDriver::Drive(std::function<void(wxDialog*)> act) {
    m_steps.push_back({[act = std::move(act)](wxDialog* d) {
        // Runs once the modal loop has started.
        wxTheApp->CallAfter([act, d] { act(d); });
        return int(wxID_NONE);
    }});
    return *this;
}

CModalDriver& CModalDriver::Watch(std::function<void(wxDialog*)> look) {
    m_steps.push_back({[look = std::move(look)](wxDialog* d) {
        look(d);
        return int(wxID_NONE);
    }});
    return *this;
}

int CModalDriver::Enter(wxDialog* dialog) {
    // GTK's file dialog passes the hook twice on its way up; it is one window.
    if (std::find(m_running.begin(), m_running.end(), dialog) != m_running.end()) {
        m_running.push_back(dialog);
        return wxID_NONE;
    }
    CShownModal shown{ClassOf(dialog), dialog->GetTitle().utf8_string(), {}};
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
        // The text as written: without the break chances a long path gets.
        wxString message = box->GetMessage();
        message.Replace(wxString(wxUniChar(0x200B)), wxString());
        shown.message = message.utf8_string();
        if (shown.title.empty())
            shown.title = box->GetTitle().utf8_string();
    }
    m_shown.push_back(shown);
    if (m_steps.empty()) {
        ADD_FAILURE() << "unexpected modal window " << shown.className << " \"" << shown.title
                      << "\": " << shown.message;
        return wxID_CANCEL;
    }
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    const int answer = step.answer(dialog);
    if (answer == wxID_NONE)
        m_running.push_back(dialog);
    return answer;
}

void CModalDriver::Exit(wxDialog* dialog) {
    auto it = std::find(m_running.rbegin(), m_running.rend(), dialog);
    if (it != m_running.rend())
        m_running.erase(std::next(it).base());
}

} // namespace izav::test
