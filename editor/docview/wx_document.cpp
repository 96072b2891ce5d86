#include "editor/docview/wx_document.h"

#include <optional>

#include <wx/app.h>
#include <wx/window.h>

#include "editor/documents/doc_files.h"
#include "editor/documents/shell_services.h"
#include "editor/docview/command_ids.h"
#include "editor/model/trace_log.h"

namespace izav {

// The wx document's place in the editor document's view list: it shows
// title changes on the frames and closes the wx document when the editor
// document asks its frame to close. It is registered first, so that the
// document's close commands reach it before any real view.
class CWxDocRIV4100::TitleView : public IDocView {
public:
    explicit TitleView(CWxDocRIV4100& owner) : m_owner(owner) {}
    CWxDocRIV4100& Owner() { return m_owner; }

    void OnUpdate(IDocView*, const CUpdateHint&) override {}
    void OnTitleChanged(const izav::UiText&) override { m_owner.ShowTitle(); }

    // The question has been settled by the document: close every view and
    // the document itself, once the current command has returned. A
    // document deleted before then (a failed open) takes the call with it.
    bool PostCloseFrame() override {
        CWxDocRIV4100& owner = m_owner;
        owner.CallAfter([&owner] {
            owner.GetDoc().SetModified(false);
            if (wxDocManager* manager = owner.GetDocumentManager())
                manager->CloseDocument(&owner, true);
        });
        return true;
    }

private:
    CWxDocRIV4100& m_owner;
};

wxIMPLEMENT_DYNAMIC_CLASS(CWxDocRIV4100, wxDocument);

CWxDocRIV4100::CWxDocRIV4100()
    : m_doc(std::make_unique<CDocRIV4100>()), m_titleView(std::make_unique<TitleView>(*this)) {
    m_titleRegistration = m_doc->RegisterView(m_titleView.get());
    m_doc->SetDocTemplateName(kDocTypeNameRIV4100);
    Bind(wxEVT_MENU, &CWxDocRIV4100::OnMenuCommand, this);
    Bind(wxEVT_UPDATE_UI, &CWxDocRIV4100::OnUpdateCommand, this);
}

CWxDocRIV4100::~CWxDocRIV4100() {
    IZAV_TRACE_FN("CWxDocRIV4100::~CWxDocRIV4100");
    // The document goes while the wx document is still whole: whatever it
    // tells its views on the way out finds them gone, not half destroyed.
    m_titleRegistration.Reset();
    m_doc.reset();
}

CDocRIV4100* CWxDocRIV4100::DocOf(wxDocument* document) {
    auto* own = wxDynamicCast(document, CWxDocRIV4100);
    return own ? own->m_doc.get() : nullptr;
}

CWxDocRIV4100* CWxDocRIV4100::Of(const CDocBase* document) {
    if (!document)
        return nullptr;
    for (IDocView* view : document->GetViews())
        if (auto* title = dynamic_cast<TitleView*>(view))
            return &title->Owner();
    return nullptr;
}

void CWxDocRIV4100::ShowTitle() {
    const wxString title = wxString::FromUTF8(m_doc->GetTitle().Utf8());
    wxDocument::SetTitle(title);
    for (wxView* view : GetViewsVector())
        if (wxWindow* frame = view->GetFrame())
            frame->SetLabel(title);
}

bool CWxDocRIV4100::OnCreate(const wxString& path, long flags) {
    if (wxDocTemplate* t = GetDocumentTemplate())
        m_doc->SetDocTemplateName(t->GetDocumentName().utf8_string());
    return wxDocument::OnCreate(path, flags);
}

bool CWxDocRIV4100::OnNewDocument() {
    // Not wx's: the number comes from the main frame's untitled counter.
    SetDocumentSaved(false);
    if (!m_doc->OnNewDocument())
        return false;
    ShowTitle();
    return true;
}

bool CWxDocRIV4100::OnOpenDocument(const wxString& file) {
    // The load job shows its progress and, on failure, its message; the
    // document then closes itself.
    SetDocumentSaved(true);
    return OpenConfigurationFile(*m_doc, file.utf8_string(), false);
}

bool CWxDocRIV4100::Save() {
    m_doc->OnFileSave();
    return !m_doc->GetModified();
}

bool CWxDocRIV4100::SaveAs() {
    m_doc->OnFileSaveas();
    return !m_doc->GetModified();
}

bool CWxDocRIV4100::OnSaveModified() {
    return m_doc->OnFileCloseFromFrame();
}

bool CWxDocRIV4100::IsModified() const {
    return m_doc->GetModified();
}

void CWxDocRIV4100::Modify(bool modified) {
    if (modified != m_doc->GetModified())
        m_doc->SetModified(modified);
}

wxString CWxDocRIV4100::GetUserReadableName() const {
    return wxString::FromUTF8(m_doc->GetTitle().Utf8());
}

void CWxDocRIV4100::OnMenuCommand(wxCommandEvent& event) {
    const int command = CommandOfWxId(event.GetId());
    // A disabled command is not carried out, whether a menu, a key, a tool
    // or a context menu sent it.
    const std::optional<bool> enabled = m_doc->OnUpdateCommand(command);
    if (enabled && !*enabled)
        return;
    if (!m_doc->OnCommand(command))
        event.Skip(); // the views' and the frame's commands
}

void CWxDocRIV4100::OnUpdateCommand(wxUpdateUIEvent& event) {
    const std::optional<bool> enabled = m_doc->OnUpdateCommand(CommandOfWxId(event.GetId()));
    if (enabled)
        event.Enable(*enabled);
    else
        event.Skip();
}

// ---- the manager ----

wxBEGIN_EVENT_TABLE(CDocManagerRIV4100, wxDocManager)
    EVT_MENU(wxID_NEW, CDocManagerRIV4100::OnFrameCommand)
        EVT_MENU(wxID_OPEN, CDocManagerRIV4100::OnFrameCommand)
            EVT_MENU_RANGE(wxID_FILE1, wxID_FILE9, CDocManagerRIV4100::OnFrameCommand)
                wxEND_EVENT_TABLE()

                    CDocManagerRIV4100::CDocManagerRIV4100() = default;

void CDocManagerRIV4100::OnFrameCommand(wxCommandEvent& event) {
    if (m_frameCommands)
        m_frameCommands(CommandOfWxId(event.GetId()));
    else
        event.Skip();
}

std::vector<CDocRIV4100*> CDocManagerRIV4100::GetEditorDocuments() {
    std::vector<CDocRIV4100*> documents;
    for (wxDocument* d : GetDocumentsVector())
        if (CDocRIV4100* doc = CWxDocRIV4100::DocOf(d))
            documents.push_back(doc);
    return documents;
}

CDocTemplateRIV4100::CDocTemplateRIV4100(wxDocManager* manager, wxClassInfo* viewClass)
    : wxDocTemplate(manager, "Vevarud Configuration Files", "*.viz", "", "viz", kDocTypeNameRIV4100,
                    "Vevarud View", CLASSINFO(CWxDocRIV4100), viewClass) {}

} // namespace izav
