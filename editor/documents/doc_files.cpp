// Saving and loading a network document: the Save and Save As commands with
// their file-name rules, the load jobs' work, the jobs' progress query and
// the recovery copy.
#include "editor/documents/doc_files.h"
#include "editor/documents/settings_names.h"
#include "platform/message_ids.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <future>
#include <system_error>

#include "editor/documents/doc_config_adapter.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/job_runner.h"
#include "editor/documents/load_reader.h"
#include "editor/documents/shell_services.h"
#include "editor/files/compression.h"
#include "editor/files/factory_riv4100.h"
#include "editor/files/file_error.h"
#include "editor/model/folder_page.h"
#include "editor/model/trace_log.h"
#include "platform/app_paths.h"
#include "platform/file_write.h"
#include "platform/notifier.h"
#include "platform/registry.h"
#include "platform/string_table.h"
#include "platform/ui_text.h"

namespace fs = std::filesystem;

namespace {

// How often a save goes again without asking when the file it was to
// replace changed during the save only as a chmod or a hard link change it.
constexpr int kQuietRetriesAtRename = 3;

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
    if (text.size() < tail.size())
        return false;
    return std::equal(tail.begin(), tail.end(), text.end() - static_cast<long>(tail.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

// Why saving under `file` would fail for lack of permission, in a sentence;
// empty when it may be saved there. The file itself must be writable (a
// read-only file is never written over), and so must the folder the new file
// is built in (the one of the file its links lead to). Checked with the
// rights the writes will have.
std::string WhyNotWritable(const std::string& file) {
    std::error_code ec;
    fs::path path(file);
    const bool exists = fs::exists(path, ec);
    if (exists) {
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
            return "The file " + izav::PathInModelText(file) + " may not be written (" +
                   std::strerror(errno) + ").";
        if (const fs::path real = fs::canonical(path, ec); !ec)
            path = real;
    }
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0)
        return {};
    const int error = errno;
    if (error == ENOENT)
        return "The folder " + izav::PathInModelText(folder.string()) + " does not exist.";
    return "The folder " + izav::PathInModelText(folder.string()) + " may not be written (" +
           std::strerror(error) + ").";
}

bool MayWriteExisting(const std::string& file) {
    return ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0;
}

void RefuseName(const std::string& path) {
    izav::Notifier().MessageBox(
        izav::CMessageText::Formatted(izav::IDS_FILE_NAME_INVALID, izav::PathInModelText(path)),
        izav::MsgButtons::OK, izav::MsgIcon::Warning, "Save As");
}

} // namespace

namespace izav {

std::string MessageWith(int stringId, const std::string& value) {
    std::string text = LoadString(stringId);
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

std::string FileChangedText(const std::string& path) {
    return MessageWith(IDS_FILE_CHANGED, PathInModelText(path));
}

std::string FileGoneText(const std::string& path) {
    return MessageWith(IDS_FILE_GONE, PathInModelText(path));
}

std::string FileNowFolderText(const std::string& path) {
    return MessageWith(IDS_FILE_NOW_FOLDER, PathInModelText(path));
}

std::string FileNowLinkText(const std::string& path, const std::string& linked) {
    return FormatStrings(IDS_FILE_NOW_LINK, {PathInModelText(path), PathInModelText(linked)});
}

std::string FileLockedText(const std::string& path) {
    return MessageWith(IDS_FILE_LOCKED, PathInModelText(path));
}

std::string HardLinksKeepOldText(const std::string& path) {
    return MessageWith(IDS_HARD_LINKS_KEEP_OLD, PathInModelText(path));
}

std::string FileNamePart(const std::string& path) {
    const size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string ProposedSaveName(const std::string& path) {
    static const std::string from = "Untitled";
    static const std::string to = "Unnamed";
    std::string name = FileNamePart(path);
    for (size_t at = name.find(from); at != std::string::npos; at = name.find(from, at + to.size()))
        name.replace(at, from.size(), to);
    return name;
}

std::string WithExtension(const std::string& path, const std::string& extension) {
    return EndsWithNoCase(path, extension) ? path : path + "." + extension;
}

bool OpenConfigurationFile(CDocRIV4100& document, const std::string& path, bool imported) {
    IZAV_TRACE_FN("OpenConfigurationFile");
    bool loaded = false;
    bool cancelled = false;
    ClearLoadFailure();
    if (document.SetFileName(path)) {
        // A folder the user only opens from is cleared of killed saves too.
        RemoveKilledSaveFiles(path);
        document.SetReadOnlyFile(!MayWriteExisting(path));
        // Noted before the read: a change while it is read counts as one.
        document.RememberFileIdentity(path, true);
        CJobRunner job;
        job.SetProgressType(imported ? PROG_LOAD_IMPORTED_ZEV : PROG_LOAD);
        job.SetDocument(&document);
        loaded = RunProgressJob(job) == kProgressOK;
        cancelled = job.IsCancelRequested();
        // Taken beside the read, so that what the file held when it was
        // read is known before anything else can change it.
        document.AwaitFileDigest();
    }
    if (loaded) {
        document.SetUntitled(false);
        document.SetModified(false);
        return true;
    }
    // The file and, when the readers found it, why.
    Notifier().MessageBox(CMessageText::Composed(LoadFailedText(path)));
    if (!cancelled) {
        // Nothing of the file may be saved over it: close without asking.
        document.SetModified(false);
        document.OnFileClose();
    }
    return false;
}

} // namespace izav

void CDocRIV4100::OnFileSave() {
    IZAV_TRACE_FN("CDocRIV4100::OnFileSave");
    // Missing watch buttons make a document to save. They are added once the
    // save goes ahead (once the user has answered), so that a save the user
    // cancels leaves no edit behind.
    IMainFrame* frame = izav::MainFrame();
    if ((!GetModified() && !WatchDeviceButtonsMissing()) || !frame)
        return;
    frame->SetStatusText("Saving...");
    if (SaveFile(false))
        if (IApplication* app = izav::App())
            app->AddToRecentFileList(GetFileName());
    frame->SetStatusText(izav::UiText::FromCodePage(izav::LoadString(izav::IDS_READY)));
}

void CDocRIV4100::OnFileSaveas() {
    IZAV_TRACE_FN("CDocRIV4100::OnFileSaveas");
    IMainFrame* frame = izav::MainFrame();
    if (!frame)
        return;
    frame->SetStatusText("Saving...");
    if (SaveFile(true))
        if (IApplication* app = izav::App())
            app->AddToRecentFileList(GetFileName());
    frame->SetStatusText(izav::UiText::FromCodePage(izav::LoadString(izav::IDS_READY)));
}

void CDocRIV4100::StartSave() {
    OnFileSave();
}

bool CDocRIV4100::AskSaveFileName(bool saveAs) {
    IApplication* app = izav::App();
    IFileDialogs* dialogs = app ? app->GetFileDialogs() : nullptr;
    if (!dialogs)
        return false;
    const std::string proposed = izav::ProposedSaveName(GetFileName());
    std::string folder = izav::settings::ReadFileSavePath();
    const size_t cut = folder.find_last_of("/\\");
    folder = cut == std::string::npos ? std::string() : folder.substr(0, cut);

    const std::optional<std::string> chosen =
        dialogs->AskSaveFileName("Save As", folder, proposed, app->GetFilter());
    if (!chosen)
        return false;
    SetReadOnlyFile(false);
    const std::string path = izav::WithExtension(*chosen, app->GetExtension());
    izav::settings::WriteFileSavePath(*chosen);
    if (path.find('>') != std::string::npos) {
        RefuseName(path);
        return false;
    }
    // The only filter is the configuration filter, so the chosen name is
    // always taken; a name the document cannot hold is refused rather than
    // saving over the old file.
    if (!SetFileName(path)) {
        RefuseName(path);
        return false;
    }
    if (!saveAs)
        SetSaveAsRequired(false);
    return true;
}

bool CDocRIV4100::SaveFile(bool saveAs) {
    IZAV_TRACE_FN("CDocRIV4100::SaveFile");
    if (IMainFrame* frame = izav::MainFrame(); frame && frame->IsRecoveryOpened()) {
        SetSaveAsRequired(true);
        frame->ClearRecoveryOpened();
    }
    bool ask = saveAs || IsUntitled() || IsSaveAsRequired();
    if (!ask) {
        // The file dialog alone would not tell the user why it came up.
        const std::string why = WhyNotWritable(GetFileName());
        if (!why.empty())
            izav::Notifier().MessageBox(
                izav::CMessageText::Composed(izav::MessageWith(izav::IDS_CANNOT_SAVE_THERE, why)),
                izav::MsgButtons::OK, izav::MsgIcon::Warning);
        ask = IsReadOnlyFile() || !why.empty();
    }
    const std::string previousName = GetFileName();
    bool changedAtRename = false;
    bool otherNames = false;
    int quietRetries = 0;
    for (;;) {
        if (ask && !AskSaveFileName(saveAs))
            return false;
        const izav::MsgAnswer answer = AskAboutChangedTarget(GetFileName(), changedAtRename);
        changedAtRename = false;
        if (answer == izav::MsgAnswer::OK || answer == izav::MsgAnswer::Yes) {
            WarnSystemPagesNotKept();
            PrepareForWrite();
            otherNames = HasOtherNames(GetFileName());
            const SaveJobResult result = RunSaveJob();
            if (result == SaveJobResult::Saved)
                break;
            if (result == SaveJobResult::Failed) {
                IZAV_TRACE(TRACE_ERROR, "ERROR: CDocRIV4100::SaveFile: the file was not written");
                // Nothing was written under the new name: keep the one the
                // document had, so the next Save asks again rather than aim
                // at the failed name.
                if (GetFileName() != previousName)
                    SetFileName(previousName);
                return false;
            }
            ask = false;
            if (result == SaveJobResult::TargetLocked) {
                // Going on without the lock could replace what the other
                // program is writing: the user says when to try again.
                const izav::MsgAnswer again = izav::Notifier().MessageBox(
                    izav::CMessageText::Composed(izav::FileLockedText(GetFileName())),
                    izav::MsgButtons::RetrySaveAsCancel, izav::MsgIcon::Warning);
                if (again == izav::MsgAnswer::Retry)
                    continue;
                if (GetFileName() != previousName)
                    SetFileName(previousName);
                if (again != izav::MsgAnswer::SaveAs)
                    return false;
                ask = true;
                continue;
            }
            // Another program changed the file while this one was written:
            // the same question, about the file as it is now. A change that
            // left the bytes last read or written (a backup's hard link, a
            // chmod) asks nothing, unless it keeps coming back.
            changedAtRename =
                ChangedSinceRemembered(GetFileName()) || ++quietRetries > kQuietRetriesAtRename;
            continue;
        }
        if (GetFileName() != previousName)
            SetFileName(previousName);
        if (answer != izav::MsgAnswer::No && answer != izav::MsgAnswer::SaveAs)
            return false;
        // Both files are kept: this configuration goes under another name.
        ask = true;
    }
    RememberFileIdentity(GetFileName());
    SetModified(false);
    SetUntitled(false);
    ReleaseRecoveryCopy(); // what was recovered is in the user's file now
    // The save put a new file under this name; a hard link's other names
    // (a snapshot backup's, a user's second name) still lead to the old one.
    if (otherNames && m_hardLinksToldFor != GetFileName()) {
        m_hardLinksToldFor = GetFileName();
        izav::Notifier().MessageBox(
            izav::CMessageText::Composed(izav::HardLinksKeepOldText(GetFileName())),
            izav::MsgButtons::OK, izav::MsgIcon::Information);
    }
    return true;
}

CDocRIV4100::SaveJobResult CDocRIV4100::RunSaveJob() {
    // What the file is now, the user having been asked about any change:
    // what the new file may replace at the rename, and nothing else.
    m_saveTarget = izav::ReadFileIdentity(GetFileName());
    CJobRunner job;
    job.SetProgressType(PROG_SAVE);
    job.SetDocument(this);
    const bool saved = izav::RunProgressJob(job) == kProgressOK;
    m_saveTarget.reset();
    if (saved)
        return SaveJobResult::Saved;
    if (SaveMetLockedTarget())
        return SaveJobResult::TargetLocked;
    return SaveMetChangedTarget() ? SaveJobResult::TargetChanged : SaveJobResult::Failed;
}

void CDocRIV4100::RememberFileIdentity(const std::string& file, bool besideRead) {
    m_rememberedFile = file;
    m_rememberedIdentity = izav::ReadFileIdentity(file);
    m_rememberedDigest = {};
    m_rememberedPlace = izav::ReplacedFile(file).lexically_normal();
    if (!m_rememberedIdentity)
        return;
    // Digesting a large file costs more than all else an open does before
    // its read, so beside a read it runs at the same time. The bytes it
    // digests are the ones noted only while the identity, status-change
    // time included, is still the one noted when it ends.
    auto digest = [file, noted = *m_rememberedIdentity]() -> std::optional<izav::ContentDigest> {
        const std::optional<izav::FileState> state = izav::ReadFileState(file);
        if (!state || !state->regular || state->identity != noted)
            return std::nullopt;
        return state->digest;
    };
    if (besideRead) {
        try {
            m_rememberedDigest = std::async(std::launch::async, digest).share();
            return;
        } catch (const std::system_error&) {
            // No thread to be had: digested here and now.
        }
    }
    std::promise<std::optional<izav::ContentDigest>> now;
    now.set_value(digest());
    m_rememberedDigest = now.get_future().share();
}

std::optional<izav::ContentDigest> CDocRIV4100::RememberedDigest() const {
    return m_rememberedDigest.valid() ? m_rememberedDigest.get() : std::nullopt;
}

bool CDocRIV4100::ChangedSinceRemembered(const std::string& target) const {
    if (target.empty() || target != m_rememberedFile)
        return false;
    // A file that is gone is a change too: the user may have moved it on
    // purpose, and a save would put the configuration back where it was.
    const std::optional<izav::FileIdentity> now = izav::ReadFileIdentity(target);
    if (now == m_rememberedIdentity)
        return false;
    if (!now || !m_rememberedIdentity || now->size != m_rememberedIdentity->size ||
        now->modifiedNs != m_rememberedIdentity->modifiedNs)
        return true;
    const std::optional<izav::ContentDigest> digest = RememberedDigest();
    if (!digest)
        return true;
    // What changes a file's identity and not its bytes or time (a chmod, a
    // backup's hard link, a time put back, a restore that keeps the time)
    // loses nothing when it is replaced; a rewrite that kept the size and
    // put its old time back (cp -p, rsync -t, unzip) does.
    const std::optional<izav::FileState> state = izav::ReadFileState(target);
    return !state || !state->regular || state->digest != digest;
}

bool CDocRIV4100::HasOtherNames(const std::string& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1;
}

izav::MsgAnswer CDocRIV4100::AskAboutChangedTarget(const std::string& target, bool atRename,
                                                   const std::string& caption) const {
    std::error_code ec;
    // Neither Yes nor a wait makes a folder a file: only another name helps.
    if (fs::is_directory(target, ec))
        return izav::Notifier().MessageBox(
            izav::CMessageText::Composed(izav::FileNowFolderText(target)),
            izav::MsgButtons::SaveAsCancel, izav::MsgIcon::Warning, caption);
    // A link put in the file's place leads a save to another file: the
    // question names that one, whatever it holds.
    if (!target.empty() && target == m_rememberedFile &&
        fs::is_symlink(fs::symlink_status(target, ec))) {
        const fs::path place = izav::ReplacedFile(target).lexically_normal();
        if (!place.empty() && place != m_rememberedPlace)
            return izav::Notifier().MessageBox(
                izav::CMessageText::Composed(izav::FileNowLinkText(target, place.string())),
                izav::MsgButtons::YesNoCancel, izav::MsgIcon::Warning, caption);
    }
    if (!atRename && !ChangedSinceRemembered(target))
        return izav::MsgAnswer::OK;
    const bool gone =
        target == m_rememberedFile && m_rememberedIdentity && !izav::ReadFileIdentity(target);
    const auto text = izav::CMessageText::Composed(gone ? izav::FileGoneText(target)
                                                        : izav::FileChangedText(target));
    return izav::Notifier().MessageBox(text, izav::MsgButtons::YesNoCancel, izav::MsgIcon::Warning,
                                       caption);
}

void CDocRIV4100::KeepRecoveryCopy(const fs::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    m_recoveryCopy = file;
    m_recoveryDevice = st.st_dev;
    m_recoveryInode = st.st_ino;
}

void CDocRIV4100::ReleaseRecoveryCopy() {
    if (m_recoveryCopy.empty())
        return;
    struct stat st {};
    if (::lstat(m_recoveryCopy.c_str(), &st) == 0 && st.st_dev == m_recoveryDevice &&
        st.st_ino == m_recoveryInode)
        ::unlink(m_recoveryCopy.c_str());
    m_recoveryCopy.clear();
}

bool CDocRIV4100::LoadFile(ILoadReader& reader) {
    IZAV_TRACE_FN("CDocRIV4100::LoadFile");
    return LoadWith(reader);
}

bool CDocRIV4100::LoadImportedFile(ILoadReader& reader) {
    IZAV_TRACE_FN("CDocRIV4100::LoadImportedFile");
    reader.ResetProgressValue();
    return LoadWith(reader);
}

bool CDocRIV4100::LoadWith(ILoadReader& reader) {
    bool loaded = false;
    ITreeView* tree = m_treeView;
    if (izav::MainFrame()) {
        // The file's name is a path's (UTF-8), not model text.
        const izav::UiText name = izav::UiText::FromUtf8(izav::FileNamePart(GetFileName()));
        SetProgressText("Loading " + name + "...");
        // The tree's fill value is safe to reset from here: the load need
        // not wait until the window (still coming up) serves the worker.
        if (tree)
            tree->ResetProgressValue();
        m_loadReader.store(&reader);
        try {
            CDocConfigAdapter config(*this);
            loaded = reader.LoadArchitecture(&config);
        } catch (const CFileException& e) {
            izav::ReportFileException(e);
        } catch (const std::exception& e) {
            IZAV_TRACE(TRACE_ERROR, std::string("ERROR: the load failed: ") + e.what());
        }
        m_loadReader.store(nullptr);
        if (loaded) {
            SetProgressText("Opening " + name + "...");
            izav::RunOnJobUiThread([tree] {
                if (tree)
                    tree->PopulateTree();
            });
        }
    }
    izav::RunOnJobUiThread([tree] {
        if (tree)
            tree->SelectFirstRootItem();
    });
    return loaded;
}

int CDocRIV4100::GetProgressValue(int kind) const {
    // Past the reader's 90 the tree view's filling makes the rest.
    auto withTree = [this](float value) {
        int progress = static_cast<int>(value);
        if (progress == 90 && m_treeView)
            progress = std::min(100, 90 + m_treeView->GetProgressValue());
        return progress;
    };
    const ILoadReader* reader = m_loadReader.load();
    switch (kind) {
    case PT_LOAD:
        return withTree(reader ? reader->GetProgressValue() : CFactoryRIV4100::GetProgressValue());
    case PT_SAVE:
        return static_cast<int>(CFactoryRIV4100::GetProgressValue());
    case PT_LOAD_IMPORTED:
        return withTree(reader ? reader->GetProgressValue() : 0.0f);
    default:
        return 0;
    }
}

bool CDocRIV4100::CreateRecoveryFile(const fs::path& file) {
    IZAV_TRACE_FN("CDocRIV4100::CreateRecoveryFile");
    const fs::path folder = izav::WorkingFolder("RECOVERY");
    if (folder.empty()) {
        IZAV_TRACE(TRACE_ERROR, "ERROR: the folder RECOVERY cannot be made");
        return false;
    }
    if (!izav::CopyFileAtomically(file, folder / "recovery.viz")) {
        const std::error_code ec(errno, std::generic_category());
        IZAV_TRACE(TRACE_ERROR,
                   "ERROR: the recovery copy of " + file.string() + " failed: " + ec.message());
        return false;
    }
    return true;
}
