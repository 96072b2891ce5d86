// The configuration a run left in the RECOVERY folder (the copy written for
// a download or an emulation, which a normal exit removes): found, offered
// with the one question, reopened or let go.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace izav {

// The first "*.viz" file (the extension in any case) directly in `folder`,
// by name; folders, links and special files do not count. Empty when there
// is none, and for a `folder` that is itself a link.
std::filesystem::path FindRecoveryFile(const std::filesystem::path& folder);

enum class RecoveryChoice {
    NoFile,           // nothing to offer; nothing asked
    Kept,             // Cancel: the file waits for the next start
    Discarded,        // No: the folder was emptied
    Reopened,         // Yes, and the file opened: it stays until its document is saved or closed
    ReopenFailed,     // Yes, but the file did not open: it stays
    AcceptedNoWindow, // Yes while there is no main window to open it in: it stays
};

// Offers the recovery file of `folder` (the warning question, Yes, No and
// Cancel). `reopen` opens the file as an untitled configuration and answers
// whether it did; null while there is no main window.
RecoveryChoice OfferRecoveryFile(const std::filesystem::path& folder,
                                 const std::function<bool(const std::string&)>& reopen);

// Whether the file must survive this run's end: whenever it was offered but
// neither reopened nor let go.
inline bool KeepsRecoveryFile(RecoveryChoice choice) {
    return choice == RecoveryChoice::Kept || choice == RecoveryChoice::ReopenFailed ||
           choice == RecoveryChoice::AcceptedNoWindow;
}

} // namespace izav
