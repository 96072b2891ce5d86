/*
 * Asks for one line of text and enables OK only while IsInputStringAcceptable passes it. The
 * caller sets caption, prompt, limit and starting text first; ShowModal builds the controls on its
 * first run and loads the settings into them on each run. Each edit is copied to m_input, also
 * when the dialog is then cancelled, so the result of ShowModal tells whether the text counts.
 */
#include "editor/dialogs/dlg_input_string.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "editor/dialogs/edit_controls.h"

namespace izav::dialogs {

bool IsInputStringAcceptable(const wxString& text, int maxChars) {
    const int length = static_cast<int>(text.length());
    // The limit is exclusive: with maxChars 5, four characters pass and five do not. The length is
    // tested first, so text[0] is read only when there is one.
    return length >= 1 && length < maxChars && text[0] != ' ' &&
           CEditAlphaNum::IsAlphaNumText(text);
}

CDlgInputString::CDlgInputString(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Enter new value") {}

void CDlgInputString::Build() {
    m_built = true;
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_prompter = new wxStaticText(this, 1002, wxString());
    top->Add(m_prompter, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(10));
    m_edit = new CEditAlphaNum(this, 1001, wxString(), wxDefaultPosition, wxSize(FromDIP(260), -1));
    top->Add(m_edit, 0, wxEXPAND | wxALL, FromDIP(10));
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    m_ok = ok;
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(10));
    SetSizerAndFit(top);
    m_edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnChangeEditInput(); });
    Bind(wxEVT_BUTTON, &CDlgInputString::OnOK, this, wxID_OK);
}

int CDlgInputString::ShowModal() {
    if (!m_built)
        Build();
    SetTitle(wxString::FromUTF8(m_caption));
    static_cast<wxStaticText*>(m_prompter)->SetLabel(wxString::FromUTF8(m_prompt));
    m_edit->SetMaxLength(static_cast<unsigned long>(std::max(m_maxChars, 0)));
    m_edit->ChangeValue(wxString::FromUTF8(m_input));
    // ChangeValue sends no wxEVT_TEXT, so the handler is called by hand to set the state of OK for
    // the starting text.
    OnChangeEditInput();
    m_edit->SelectAll();
    m_edit->SetFocus();
    // The prompt may be longer than in the run before, so the window is sized again.
    Fit();
    CentreOnParent();
    return wxDialog::ShowModal();
}

void CDlgInputString::OnChangeEditInput() {
    m_input = m_edit->GetValue().utf8_string();
    m_ok->Enable(IsInputStringAcceptable(m_edit->GetValue(), m_maxChars));
}

void CDlgInputString::OnOK(wxCommandEvent&) {
    // A paste can bring what the keys refuse: the rule is checked once more.
    if (!IsInputStringAcceptable(m_edit->GetValue(), m_maxChars)) {
        m_ok->Enable(false);
        return;
    }
    m_input = m_edit->GetValue().utf8_string();
    EndModal(wxID_OK);
}

} // namespace izav::dialogs
