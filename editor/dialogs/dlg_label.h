// The label dialog: edits a button's or panel's label with an on-screen
// keyboard of four character sets shown in the remote's own font. The text
// is model text (code page); the caller stores it and tells the views.
#pragma once

#include <array>
#include <string>

#include <wx/dialog.h>
#include <wx/font.h>

#include "editor/dialogs/label_keyboard.h"

class wxButton;
class wxTextCtrl;
class wxToggleButton;

namespace izav::dialogs {

// The face the remote's characters are drawn in: "ZazadiPico" when it is
// installed, else a face every machine has.
const wxString& RemoteFontFace();

// The caption of one key (an ampersand doubled, so that it shows as one).
wxString KeyCaption(int mode, int key);

class CDlgLabel : public wxDialog {
public:
    explicit CDlgLabel(wxWindow* parent = nullptr);

    void SetLabelText(const std::string& label); // model text
    std::string GetLabelText() const;            // model text, valid after OK

    int ShowModal() override;

    int GetMode() const { return m_mode; }
    void SetMode(int mode);
    // Types the character of key `key` (0..47) of the current mode.
    void OnSymbol(int key);

    wxTextCtrl* GetEdit() const { return m_edit; }
    wxButton* GetKey(int key) const { return m_keys[key]; }
    wxToggleButton* GetModeButton(int mode) const { return m_modeButtons[mode]; }

private:
    void Build();

    std::string m_label; // model text
    int m_mode = 0;
    wxFont m_font;
    wxTextCtrl* m_edit = nullptr;
    std::array<wxToggleButton*, kKeyboardModes> m_modeButtons{};
    std::array<wxButton*, kKeyboardKeys> m_keys{};
};

} // namespace izav::dialogs
