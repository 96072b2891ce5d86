// The toolkit's doc/view classes around the editor's own document. wx keeps
// the list of open documents, the templates, the active view, the child
// frames and the routing of menu commands; CDocRIV4100 keeps everything
// else. CWxDocRIV4100 is a thin wxDocument that owns one CDocRIV4100 and
// forwards to it the modified flag, the title (with its untitled number and
// " *" mark), Save, Save As, the close question and every command the
// document handles or enables; it has no wxCommandProcessor, so the one
// history is the document's own, and a closing document asks "save
// changes?" once, through the document. CDocManagerRIV4100 hands New, Open
// and the recent files to the main frame's handlers instead of opening files
// itself.
#pragma once

#include <functional>
#include <memory>

#include <wx/docview.h>

#include "editor/documents/doc_riv4100.h"

namespace izav {

class CWxDocRIV4100 : public wxDocument {
public:
    CWxDocRIV4100();
    ~CWxDocRIV4100() override;

    CDocRIV4100& GetDoc() { return *m_doc; }
    const CDocRIV4100& GetDoc() const { return *m_doc; }

    // The editor document of a wx document; null for another kind or null.
    static CDocRIV4100* DocOf(wxDocument* document);
    // The wx document that owns `document`; null when none does.
    static CWxDocRIV4100* Of(const CDocBase* document);

    // Shows the document's title (UTF-8, with the modified mark) on the frame
    // of every view.
    void ShowTitle();

    // --- wxDocument, forwarded to the document ---
    bool OnCreate(const wxString& path, long flags) override;
    bool OnNewDocument() override;
    // Loads the file through the load job (with its progress window).
    bool OnOpenDocument(const wxString& file) override;
    bool Save() override;
    bool SaveAs() override;
    // The close question: the document's own (IDS_SAVE_CHANGES), asked at most once per
    // close however many views close.
    bool OnSaveModified() override;
    bool IsModified() const override;
    void Modify(bool modified) override;
    wxString GetUserReadableName() const override;
    bool Revert() override { return false; }
    wxCommandProcessor* OnCreateCommandProcessor() override { return nullptr; }

private:
    class TitleView;
    void OnMenuCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);

    std::unique_ptr<CDocRIV4100> m_doc;
    std::unique_ptr<TitleView> m_titleView;
    CViewRegistration m_titleRegistration;

    wxDECLARE_DYNAMIC_CLASS(CWxDocRIV4100);
};

// The document manager of the editor. New, Open and the recent files are the
// main frame's commands (they read the archive comment, ask about files
// that are open, run the load job): with a handler set they go there under
// the program's command ids; without one wx does what it does by default.
class CDocManagerRIV4100 : public wxDocManager {
public:
    CDocManagerRIV4100();

    using FrameCommands = std::function<void(int command)>;
    void SetFrameCommands(FrameCommands handler) { m_frameCommands = std::move(handler); }

    // The editor documents of every template, in opening order.
    std::vector<CDocRIV4100*> GetEditorDocuments();

private:
    void OnFrameCommand(wxCommandEvent& event);
    FrameCommands m_frameCommands;
    wxDECLARE_EVENT_TABLE();
};

// The template of the configuration document ("Vevarud", *.viz) with the
// view class the editor shows it in.
class CDocTemplateRIV4100 : public wxDocTemplate {
public:
    CDocTemplateRIV4100(wxDocManager* manager, wxClassInfo* viewClass);
};

} // namespace izav
