// The application's services on working folders and the recovery file.
#include "editor/model/trace_log.h"
#include "editor/shell/config_edit_app.h"
#include "editor/shell/main_frame.h"
#include "editor/shell/recovery_file.h"
#include "platform/app_paths.h"

void CConfigEditApp::CleanUpDir(const std::filesystem::path& folder) {
    IZAV_TRACE_FN("CConfigEditApp::CleanUpDir");
    // Clearing the attributes has to come first, since a read-only file could otherwise withstand
    // the emptying.
    SetFileAttributes(folder, 0);
    izav::CleanUpDir(folder);
}

void CConfigEditApp::SetFileAttributes(const std::filesystem::path& folder, unsigned attributes) {
    IZAV_TRACE_FN("CConfigEditApp::SetFileAttributes");
    izav::SetFileAttributes(folder, attributes);
}

bool CConfigEditApp::OpenRecoveryFile() {
    IZAV_TRACE_FN("CConfigEditApp::OpenRecoveryFile");
    // What this run wrote there itself is no left-over, whenever the welcome
    // step comes.
    if (m_applicationPath.empty() || !m_recoveryLeftOver)
        return false;
    // Stays empty while there is no main window, so the offer runs with nothing to call.
    std::function<bool(const std::string&)> reopen;
    if (CMainFrame* frame = m_frame)
        reopen = [frame](const std::string& path) { return frame->OpenRecoveredFile(path); };
    const izav::RecoveryChoice choice =
        izav::OfferRecoveryFile(m_applicationPath / izav::WorkingFolderName("RECOVERY"), reopen);
    // Nothing was offered, so m_recoveryOffered stays false and KeepsRecoveryAtExit goes on
    // answering true for the left-over.
    if (choice == izav::RecoveryChoice::NoFile)
        return false;
    // From here on m_keepRecovery alone decides whether the exit spares RECOVERY.
    SetRecoveryOffered();
    // Only ever raised here: another choice does not undo an earlier SetKeepRecovery(true).
    if (izav::KeepsRecoveryFile(choice))
        m_keepRecovery = true;
    return choice == izav::RecoveryChoice::Reopened ||
           choice == izav::RecoveryChoice::AcceptedNoWindow;
}
