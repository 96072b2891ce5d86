// The main frame's opening of configurations: New, Open, the recent files,
// dropped files and the one gate every configuration file passes.
#include <filesystem>

#include <wx/docview.h>
#include <wx/mdi.h>

#include "editor/documents/commands.h"
#include "editor/documents/doc_files.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/settings_names.h"
#include "editor/docview/command_ids.h"
#include "editor/docview/wx_document.h"
#include "editor/files/factory.h"
#include "editor/files/file_error.h"
#include "editor/model/trace_log.h"
#include "editor/shell/dlg_custom_file.h"
#include "editor/shell/main_frame.h"
#include "editor/shell/open_rules.h"
#include "editor/shell/status_bar_position.h"
#include "editor/views/child_frame.h"
#include "editor/views/tree/tree_view.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"
#include "platform/registry.h"
#include "platform/string_table.h"
#include "platform/ui_text.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUntitledName = "Untitled.viz";

// The same file, however it was named: the documents keep the names they
// were opened under, the request may come with another spelling of it.
bool SamePath(const std::string& a, const std::string& b) {
    if (a == b)
        return true;
    if (a.empty() || b.empty())
        return false;
    std::error_code ea, eb;
    const fs::path ca = fs::weakly_canonical(fs::path(a), ea);
    const fs::path cb = fs::weakly_canonical(fs::path(b), eb);
    return !ea && !eb && ca == cb;
}

wxWindow* FrameOf(wxDocument* document) {
    for (wxView* view : document->GetViewsVector())
        if (wxWindow* frame = view->GetFrame())
            return frame;
    return nullptr;
}

// Sets a flag for the length of one scope.
class CMarkScope {
public:
    explicit CMarkScope(bool& mark) : m_mark(mark) { m_mark = true; }
    ~CMarkScope() { m_mark = false; }
    CMarkScope(const CMarkScope&) = delete;
    CMarkScope& operator=(const CMarkScope&) = delete;

private:
    bool& m_mark;
};

} // namespace

void CMainFrame::OnFrameCommand(int command) {
    if (command == ID_FILE_NEW_DOC)
        OnFileNew();
    else if (command == ID_FILE_OPEN_DOC)
        OnFileOpen();
    else if (command >= ID_FILE_MRU_FIRST && command <= ID_FILE_MRU_LAST)
        OnRecentFileSelect(command);
}

wxDocument* CMainFrame::OpenNewDocument(const std::string& typeName) {
    if (!m_docManager)
        return nullptr;
    for (wxDocTemplate* t : m_docManager->GetTemplatesVector()) {
        if (t->GetDocumentName().utf8_string() != typeName)
            continue;
        wxDocument* document = t->CreateDocument(wxString(), wxDOC_NEW);
        if (!document)
            return nullptr;
        if (!document->OnNewDocument()) {
            document->DeleteAllViews();
            return nullptr;
        }
        return document;
    }
    return nullptr;
}

void CMainFrame::OnFileNew() {
    IZAV_TRACE_FN("CMainFrame::OnFileNew");
    m_welcomeAllowed = false;
    SelectNewFile();
}

void CMainFrame::OnFileOpen() {
    IZAV_TRACE_FN("CMainFrame::OnFileOpen");
    m_welcomeAllowed = false;
    IApplication* app = izav::App();
    const std::string filter = std::string(kVizFileFilter) + "All Files (*.*)|*.*||";
    CDlgCustomFileDialog dialog(true, app ? app->GetExtension() : std::string(kVizExtension),
                                std::string(), wxFD_OPEN | wxFD_FILE_MUST_EXIST, filter, this,
                                CDlgCustomFileDialog::kOpenConfiguration);
    // The setting holds the last file chosen; the dialog starts in its folder.
    fs::path initial(izav::settings::ReadFileOpenPath());
    std::error_code ec;
    if (!initial.empty() && !fs::is_directory(initial, ec))
        initial = initial.parent_path();
    if (!initial.empty())
        dialog.SetDirectory(wxString::FromUTF8(initial.string()));
    if (dialog.ShowModal() != wxID_OK)
        return;
    const std::string path = dialog.GetPath().utf8_string();
    if (path.empty())
        return;
    izav::settings::WriteFileOpenPath(path);
    OpenFileByPath(path);
}

void CMainFrame::OnRecentFileSelect(int commandId) {
    IApplication* app = izav::App();
    const std::string path = app ? app->GetRecentFile(commandId) : std::string();
    if (path.empty())
        return;
    m_welcomeAllowed = false;
    // The mark is cleared after every request, whatever it found.
    CMarkScope mark(m_recentFileMark);
    OpenFileByPath(path);
}

bool CMainFrame::OpenRecoveredFile(const std::string& path) {
    m_welcomeAllowed = false;
    // The next document saved takes the mark over and asks for a name.
    m_saveAsMark = true;
    const size_t before = m_docManager ? m_docManager->GetDocumentsVector().size() : 0;
    const bool opened = OpenFile(path, true, false, false, std::string());
    if (!opened) {
        m_saveAsMark = false; // no recovered document to hand it to
        return false;
    }
    // The recovered document keeps the file until it is saved or closed.
    if (m_docManager && m_docManager->GetDocumentsVector().size() > before)
        if (CDocRIV4100* doc =
                izav::CWxDocRIV4100::DocOf(m_docManager->GetDocumentsVector().back()))
            doc->KeepRecoveryCopy(path);
    return true;
}

void CMainFrame::OnDropFiles(const std::vector<std::string>& files) {
    // Only the first of the dropped files is opened.
    if (!files.empty())
        OpenFileByPath(files.front());
}

void CMainFrame::OpenFileByPath(const std::string& path) {
    IZAV_TRACE_FN("CMainFrame::OpenFileByPath");
    IApplication* app = izav::App();
    bool activated = false;
    if (m_docManager) {
        for (wxDocument* d : m_docManager->GetDocumentsVector()) {
            CDocRIV4100* doc = izav::CWxDocRIV4100::DocOf(d);
            if (!doc || !SamePath(doc->GetFileName(), path))
                continue;
            wxWindow* window = FrameOf(d);
            if (!window)
                continue;
            if (m_recentFileMark) {
                m_recentFileMark = false;
                if (auto* child = dynamic_cast<wxMDIChildFrame*>(window))
                    child->Activate();
                window->Raise();
                activated = true;
                continue;
            }
            // Message boxes take model text: the path (UTF-8) is converted.
            const auto question = izav::CMessageText::Formatted(izav::IDS_REVERT_QUESTION,
                                                                izav::PathInModelText(path));
            if (izav::Notifier().MessageBox(question, izav::MsgButtons::YesNo,
                                            izav::MsgIcon::Question) != izav::MsgAnswer::Yes)
                return;
            // The old window stays until the file has loaded again: a failed
            // reload leaves the user with what was open before.
            window->Hide();
            const bool reopened = OpenFile(path, false, false, false, std::string());
            if (!reopened) {
                if (app)
                    app->RemoveFromRecentFileList(path);
                window->Show();
                return;
            }
            doc->SetModified(false);
            m_docManager->CloseDocument(d, true);
            return;
        }
    }
    if (activated)
        return;
    if (!OpenFile(path, false, false, false, std::string()) && app)
        app->RemoveFromRecentFileList(path);
}

void CMainFrame::FocusConfiguration(const CDocBase& configuration) {
    if (!m_docManager)
        return;
    for (wxDocument* d : m_docManager->GetDocumentsVector()) {
        if (static_cast<const CDocBase*>(izav::CWxDocRIV4100::DocOf(d)) != &configuration)
            continue;
        auto* child = dynamic_cast<CFrameBase*>(FrameOf(d));
        if (!child)
            return;
        Raise();
        child->Activate();
        if (wxWindow* tree = child->GetTreeView())
            tree->SetFocus();
        else
            child->SetFocus();
        return;
    }
}

bool CMainFrame::LoadIntoNewDocument(const std::string& path, bool imported, bool saveAsRequired,
                                     CDocBase** loaded) {
    wxDocument* document = OpenNewDocument(kDocTypeNameRIV4100);
    CDocRIV4100* doc = izav::CWxDocRIV4100::DocOf(document);
    if (!doc)
        return false;
    doc->SetSaveAsRequired(saveAsRequired);
    // Names the document, sets the read-only-file flag from whether the
    // user may write the file, runs the load job and shows IDS_LOAD_FAILED on failure.
    if (!izav::OpenConfigurationFile(*doc, path, imported))
        return false;
    *loaded = doc;
    return true;
}

bool CMainFrame::OpenFile(const std::string& path, bool asUntitled, bool saveAsRequired,
                          bool useGivenName, const std::string& givenName) {
    IZAV_TRACE_FN("CMainFrame::OpenFile");
    CMarkScope loading(m_loading);
    if (m_statusBar)
        m_statusBar->Refresh();

    // The archive is read once for its type and version.
    izav::ClearLoadFailure();
    const CFactory::DocumentKind kind = CFactory().GetDocumentKind(path);
    const int type = kind.type;

    // The Properties sheet shows the selection of the document that is
    // being replaced; it comes back with the new one's.
    const bool reopenProperties = GetModeless(Modeless::Properties) != nullptr;
    if (reopenProperties)
        CloseModeless(Modeless::Properties);
    bool reopen = reopenProperties;
    CDocBase* doc = nullptr; // the configuration opened, once it is
    struct Reopen {
        CMainFrame& frame;
        bool& reopen;
        CDocBase*& opened;
        ~Reopen() {
            if (!reopen || frame.GetModeless(Modeless::Properties))
                return;
            frame.OnViewProperties();
            // A window manager gives the sheet, shown anew, the keyboard; the
            // user opened a configuration, and the next key is its window's.
            if (opened)
                frame.FocusConfiguration(*opened);
        }
    } reopenAtEnd{*this, reopen, doc};

    const int major = kind.major, minor = kind.minor;

    bool imported = false;
    switch (izav::ClassifyOpen(type, major, minor)) {
    case izav::OpenGate::Invalid: {
        const auto text = izav::CMessageText::Composed(
            m_recentFileMark ? izav::FormatPathText(izav::LoadString(izav::IDS_INVALID_PATH),
                                                    izav::PathInModelText(path))
                             : izav::LoadFailedText(path));
        izav::Notifier().MessageBox(text, izav::MsgButtons::OK, izav::MsgIcon::Warning,
                                    izav::kInvalidPathCaption);
        reopen = false;
        return false;
    }
    case izav::OpenGate::RefuseNewer:
        izav::Notifier().MessageBox(izav::CMessageText::Composed(izav::FormatVersionText(
                                        izav::LoadString(izav::IDS_NEWER_MAJOR), major, minor)),
                                    izav::MsgButtons::OK, izav::MsgIcon::Error);
        return false;
    case izav::OpenGate::AskNewerMinor:
        if (izav::Notifier().MessageBox(izav::CMessageText::Composed(izav::FormatVersionText(
                                            izav::LoadString(izav::IDS_NEWER_MINOR), major, minor)),
                                        izav::MsgButtons::YesNo,
                                        izav::MsgIcon::Question) != izav::MsgAnswer::Yes) {
            reopen = false;
            return false;
        }
        break;
    case izav::OpenGate::Load:
        break;
    case izav::OpenGate::LoadImported:
        imported = true;
        break;
    case izav::OpenGate::RefuseImportedNewer:
        // Said, not swallowed: the user asked for the file and gets nothing.
        izav::Notifier().MessageBox(izav::IDS_LOAD_FAILED, izav::MsgButtons::OK,
                                    izav::MsgIcon::Warning);
        return false;
    case izav::OpenGate::RefuseType5:
        izav::Notifier().MessageBox(izav::IDS_TYPE5_FILE, izav::MsgButtons::OK,
                                    izav::MsgIcon::Warning, izav::kType5Caption);
        return false;
    case izav::OpenGate::Unsupported:
        izav::Notifier().MessageBox(izav::IDS_NOT_SUPPORTED);
        reopen = false;
        return false;
    }

    if (!LoadIntoNewDocument(path, imported, saveAsRequired, &doc))
        return false;

    SetStatusText(izav::UiText::FromCodePage(izav::LoadString(izav::IDS_READY)));
    if (m_importTempMark) {
        // A converted import: the file goes once it is open; the document
        // keeps its name only and must be saved somewhere of the user's.
        doc->SetFileName(fs::path(path).filename().string());
        doc->SetModified(true);
        doc->SetUntitled(true);
        return true;
    }
    if (!imported && useGivenName) {
        doc->SetFileName(givenName);
        doc->SetModified(true);
    } else if (asUntitled) {
        doc->SetFileName(kUntitledName);
        doc->SetModified(!imported);
    } else if (IApplication* app = izav::App()) {
        app->AddToRecentFileList(doc->GetFileName());
    }
    doc->SetUntitled(false);
    return true;
}
