// The export of a network document to a memory card: the card's
// configuration folder and the file name come from the export dialog; the
// document makes sure the folder exists and saves itself there.
#include <filesystem>
#include <system_error>

#include "editor/documents/doc_files.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/shell_services.h"
#include "editor/model/trace_log.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"
#include "platform/string_table.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kExportCaption = "Export to MMC";

void Warn(const izav::CMessageText& text) {
    izav::Notifier().MessageBox(text, izav::MsgButtons::OK, izav::MsgIcon::Warning, kExportCaption);
}

// The target folder exists as a folder afterwards, or the one message is shown.
bool MakeTargetFolder(const std::string& folderText) {
    const fs::path folder(folderText);
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    if (fs::exists(status)) {
        if (fs::is_directory(status))
            return true;
        Warn(izav::CMessageText::Formatted(izav::IDS_NOT_A_FOLDER, folderText));
        return false;
    }
    // Each missing level, from the top; a level that exists counts as made.
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        IZAV_TRACE(TRACE_ERROR, "ERROR: OnExportMmc: " + folderText + ": " + ec.message());
        Warn(izav::CMessageText::Formatted(izav::IDS_CREATE_FAILED, folderText));
        return false;
    }
    return true;
}

} // namespace

void CDocRIV4100::OnExportMmc() {
    IZAV_TRACE_FN("CDocRIV4100::OnExportMmc");
    IMainFrame* frame = izav::MainFrame();
    IApplication* app = izav::App();
    if (!frame || !app)
        return;
    frame->SetStatusText("Exporting to MMC...");
    auto ready = [] {
        if (IMainFrame* f = izav::MainFrame())
            f->SetStatusText(izav::UiText::FromCodePage(izav::LoadString(izav::IDS_READY)));
    };
    if (frame->IsRecoveryOpened()) {
        SetSaveAsRequired(true);
        frame->ClearRecoveryOpened();
    }

    std::string target;
    bool changedAtRename = false;
    for (;;) {
        if (!changedAtRename) {
            std::unique_ptr<IMmcExportDialog> dialog = app->CreateMmcExportDialog();
            if (!dialog) {
                ready();
                return;
            }
            dialog->SetFileName(izav::ProposedSaveName(GetFileName()));
            if (!dialog->DoModal()) {
                ready();
                return;
            }

            SetReadOnlyFile(false);
            target = izav::WithExtension(dialog->GetTargetPath(), app->GetExtension());
            if (target.find('>') != std::string::npos) {
                Warn(izav::CMessageText::Formatted(izav::IDS_FILE_NAME_INVALID, target));
                ready();
                return;
            }
            const size_t cut = target.find_last_of("/\\");
            const std::string folder =
                cut == std::string::npos ? std::string() : target.substr(0, cut);
            if (!folder.empty() && !MakeTargetFolder(folder)) {
                ready();
                return;
            }
        }
        // The card's file that this document was written to has been changed
        // since (another editor exported to it), or while this export wrote
        // it: replaced only at the user's word.
        const izav::MsgAnswer answer =
            AskAboutChangedTarget(target, changedAtRename, kExportCaption);
        changedAtRename = false;
        if (answer == izav::MsgAnswer::No || answer == izav::MsgAnswer::SaveAs)
            continue; // that file stays, the export asks for another name
        if (answer != izav::MsgAnswer::OK && answer != izav::MsgAnswer::Yes) {
            ready();
            return;
        }

        // The document is named by the file on the card once that file can
        // be written there, and keeps that name only when it was.
        const std::string previousName = GetFileName();
        const bool previousUntitled = IsUntitled();
        if (!SetFileName(target)) {
            Warn(izav::CMessageText::Formatted(izav::IDS_FILE_NAME_INVALID, target));
            ready();
            return;
        }
        WarnSystemPagesNotKept();
        PrepareForWrite();
        const SaveJobResult result = RunSaveJob();
        if (result == SaveJobResult::Saved) {
            RememberFileIdentity(target);
            SetModified(false);
            SetUntitled(false);
            break;
        }
        if (!previousName.empty())
            SetFileName(previousName);
        SetUntitled(previousUntitled);
        if (result == SaveJobResult::Failed) {
            IZAV_TRACE(TRACE_ERROR, "ERROR: OnExportMmc: the file was not written");
            break;
        }
        changedAtRename = true;
    }
    ready();
}
