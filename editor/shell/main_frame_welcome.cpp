// The main frame's welcome step and the ways a configuration comes in from
// outside a VIZ file: the upload from the remote, the import of an older
// binary file and the import from a memory card.
#include <filesystem>
#include <system_error>

#include <wx/app.h>

#include "editor/documents/commands.h"
#include "editor/documents/communicator.h"
#include "editor/documents/job_runner.h"
#include "editor/documents/settings_names.h"
#include "editor/documents/translator_services.h"
#include "editor/docview/wx_document.h"
#include "editor/files/compression.h"
#include "editor/model/trace_log.h"
#include "editor/shell/command_table.h"
#include "editor/shell/dlg_custom_file.h"
#include "editor/shell/dlg_mmc.h"
#include "editor/shell/dlg_welcome.h"
#include "editor/shell/import_rules.h"
#include "editor/shell/main_frame.h"
#include "platform/app_paths.h"
#include "platform/exceptions.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"
#include "platform/registry.h"
#include "platform/string_table.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUploadCaption = "Uploading";
constexpr const char* kRemoteModel = "RIV4100";

void RemoveQuietly(const std::string& path) {
    std::error_code ec;
    if (!path.empty())
        fs::remove(path, ec);
}

} // namespace

// ---- The welcome step ----

void CMainFrame::PostWelcomeStep() {
    if (m_welcomePosted)
        return;
    m_welcomePosted = true;
    CallAfter([this] { OnShowWelcome(); });
}

void CMainFrame::SetRecoveryOffer(std::function<bool()> offer) {
    m_recoveryOffer = std::move(offer);
}

void CMainFrame::OnShowWelcome() {
    IZAV_TRACE_FN("CMainFrame::OnShowWelcome");
    if (m_welcomeDone || m_closing)
        return;
    m_welcomeDone = m_welcomePosted = true;
    // 1. A configuration an earlier run left behind comes first.
    if (m_recoveryOffer)
        m_recoveryOffer();
    // 2. The welcome dialog, unless the start brought its own files or the
    // user has already chosen something.
    if (!m_commandLineFiles && m_welcomeDialogEnabled && izav::settings::ReadWelcome() &&
        m_welcomeAllowed)
        SelectNewFile();
    // 3. The windows the last run left open.
    if (izav::settings::ReadOpenOnStart(izav::settings::StartWindow::GridBorder))
        OnOptionsGridBorder();
    if (izav::settings::ReadOpenOnStart(izav::settings::StartWindow::Gallery))
        OnToolsGallery();
    // 4. The layout toolbox, whatever came before.
    ShowToolbox(IDR_LAYOUT_TOOLBOX, true);
    m_aui.Update();
    // Files that wait for this step may open now.
    wxWakeUpIdle();
}

void CMainFrame::SelectNewFile() {
    IZAV_TRACE_FN("CMainFrame::SelectNewFile");
    CDlgRIV4100Welcome dialog(this, m_registry, izav::ApplicationFolder());
    const int answer = dialog.ShowModal();
    if (answer == wxID_OK) {
        if (dialog.GetResult() == CDlgRIV4100Welcome::kResultCreate) {
            OpenNewDocument(kDocTypeNameRIV4100);
        } else if (!dialog.GetPath().empty()) {
            if (dialog.IsImportTemporary())
                OpenImportedFile(dialog.GetPath());
            else
                OpenFileByPath(dialog.GetPath());
        }
    }
    // The mark the Open list set was for this one request.
    m_recentFileMark = false;
}

// ---- Import of an older binary file ----

void CMainFrame::OnFileImportZEV() {
    IZAV_TRACE_FN("CMainFrame::OnFileImportZEV");
    m_welcomeAllowed = false;
    const std::optional<std::string> source =
        izav::AskFileToOpen(this, CDlgCustomFileDialog::kImportOlder, "Import zev",
                            m_registry.GetImportFilePath(izav::ImportFileValueName(1)));
    if (!source)
        return;
    izav::AddToImportFileList(m_registry, *source);
    // The filter's one entry: a Vevarud configuration.
    m_importKind = 1;
    const fs::path target = izav::ImportTargetPath(izav::ApplicationFolder(), *source);
    ConvertZEVToVIZ(target.string(), *source);
    OpenImportedFile(target.string());
}

void CMainFrame::OpenImportedFile(const std::string& target) {
    std::error_code ec;
    // A failed conversion has left nothing to open and has said why.
    if (target.empty() || !fs::is_regular_file(target, ec))
        return;
    m_importTempMark = true;
    OpenFileByPath(target);
    m_importTempMark = false;
    RemoveQuietly(target);
}

void CMainFrame::ConvertZEVToVIZ(const std::string& target, const std::string& source) {
    IZAV_TRACE_FN("CMainFrame::ConvertZEVToVIZ");
    if (target.empty())
        return;
    izav::Notifier().MessageBox(izav::IDS_IMPORT_WARNING, izav::MsgButtons::OK,
                                izav::MsgIcon::Information);
    // A file of the same name from an earlier import must never be opened
    // in place of this one.
    RemoveQuietly(target);
    const fs::path work = izav::WorkingFolder("Data");
    if (work.empty() || !izav::CleanUpDir(work)) {
        izav::Notifier().MessageBox(izav::IDS_LOAD_FAILED, izav::MsgButtons::OK,
                                    izav::MsgIcon::Warning);
        return;
    }
    CJobRunner job;
    job.SetProgressType(PROG_IMPORT);
    job.SetImportSource(source);
    job.SetImportTarget((work / "ConfigEdit.xml").string());
    job.SetModelKind(m_importKind);
    if (izav::RunProgressJob(job) != kProgressOK) {
        ITranslator* translator = izav::Translator();
        const std::string reason = translator ? translator->GetLastError() : std::string();
        izav::Notifier().MessageBox(reason.empty() ? izav::CMessageText(izav::IDS_LOAD_FAILED)
                                                   : izav::CMessageText::Composed(reason),
                                    izav::MsgButtons::OK, izav::MsgIcon::Warning);
        izav::CleanUpDir(work);
        return;
    }
    try {
        izav::CCompression compression;
        if (!compression.Compress(work, target, izav::ImportArchiveComment(m_importKind)))
            RemoveQuietly(target);
    } catch (const std::exception& e) {
        IZAV_TRACE(TRACE_ERROR, std::string("ERROR: CMainFrame::ConvertZEVToVIZ: ") + e.what());
        RemoveQuietly(target);
        izav::Notifier().MessageBox(izav::IDS_LOAD_FAILED, izav::MsgButtons::OK,
                                    izav::MsgIcon::Warning);
    }
    izav::CleanUpDir(work);
}

// ---- Upload ----

void CMainFrame::OnFileUpload() {
    IZAV_TRACE_FN("CMainFrame::OnFileUpload");
    SetStatusText("Uploading...");
    m_welcomeAllowed = false;
    {
        std::lock_guard lock(m_textMutex);
        m_uploadTarget.clear();
        m_uploadedName.clear();
    }
    CJobRunner job;
    job.SetProgressType(PROG_UPLOAD);
    job.SetMainFrame(this);
    if (izav::RunProgressJob(job) == kProgressOK) {
        std::string target, name;
        {
            std::lock_guard lock(m_textMutex);
            target = m_uploadTarget;
            name = izav::UploadedDocumentName(m_uploadedName);
        }
        if (!name.empty())
            OpenFile(target, false, true, true, name);
        else
            OpenFile(target, true, true, false, std::string());
    }
    fs::path upload, work;
    {
        std::lock_guard lock(m_textMutex);
        upload = m_uploadFolder;
        work = m_workFolder;
    }
    if (!upload.empty())
        izav::CleanUpDir(upload);
    if (!work.empty())
        izav::CleanUpDir(work);
    SetStatusText(izav::UiText::FromCodePage(izav::LoadString(izav::IDS_READY)));
}

bool CMainFrame::OnStartUpload() {
    IZAV_TRACE_FN("CMainFrame::OnStartUpload");
    {
        const fs::path upload = izav::WorkingFolder("DATA_UPLOAD");
        const fs::path work = izav::WorkingFolder("DATA");
        std::lock_guard lock(m_textMutex);
        m_uploadFolder = upload;
        m_workFolder = work;
    }
    CCommunicator communicator;
    SetConnectedOEM(communicator.GetConnectedOEM());
    SetConnectedPID(communicator.GetConnectedPID());
    if (GetConnectedOEM() != CCommunicator::kFamilyOEM || GetConnectedPID() != kRemoteModel) {
        // The notifier shows it on the user-interface thread and waits.
        izav::Notifier().MessageBox(izav::IDS_NOT_CONNECTED, izav::MsgButtons::OK,
                                    izav::MsgIcon::Warning, kUploadCaption);
        return false;
    }
    SetProgressText("Looking for Vevarud's...");
    CCommunicatorRIV4100 remote;
    remote.SetMainFrame(this);
    std::string name;
    if (!remote.UploadCF(name))
        return false;
    std::lock_guard lock(m_textMutex);
    m_uploadTarget = CCommunicatorRIV4100::UploadFile().string();
    m_uploadedName = name;
    return true;
}

// ---- Memory cards ----

void CMainFrame::OnImportMmc() {
    IZAV_TRACE_FN("CMainFrame::OnImportMmc");
    CDlgMmcImport dialog(this);
    if (dialog.ShowModal() == wxID_OK && !dialog.GetFilePath().empty())
        OpenFileByPath(dialog.GetFilePath());
}
