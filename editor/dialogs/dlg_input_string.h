// A one-line input dialog with a caption, a prompt and a length limit; the
// field takes letters, digits and spaces. The gallery asks for new category
// names with it.
#pragma once

#include <string>

#include <wx/dialog.h>

namespace izav::dialogs {

class CEditAlphaNum;

// OK may be pressed: at least one and fewer than `maxChars` characters, no
// leading space, only letters, digits and spaces.
bool IsInputStringAcceptable(const wxString& text, int maxChars);

class CDlgInputString : public wxDialog {
public:
    explicit CDlgInputString(wxWindow* parent = nullptr);

    void SetDlgHeader(const std::string& caption) { m_caption = caption; }
    void SetLabel(const std::string& prompt) { m_prompt = prompt; }
    std::string GetInputString() const { return m_input; }
    void SetInputString(const std::string& text) { m_input = text; }
    void SetStringMaxChar(int maxChars) { m_maxChars = maxChars; }
    int GetStringMaxChar() const { return m_maxChars; }

    // Runs the dialog; wxID_OK or wxID_CANCEL.
    int ShowModal() override;

    CEditAlphaNum* GetEdit() const { return m_edit; }
    wxWindow* GetOkButton() const { return m_ok; }

private:
    void Build();
    void OnChangeEditInput();
    void OnOK(wxCommandEvent& event);

    std::string m_input;  // UTF-8 (the field takes ASCII only)
    std::string m_prompt; // UTF-8
    std::string m_caption = "Enter new value";
    int m_maxChars = 255;
    bool m_built = false;
    CEditAlphaNum* m_edit = nullptr;
    wxWindow* m_prompter = nullptr;
    wxWindow* m_ok = nullptr;
};

} // namespace izav::dialogs
