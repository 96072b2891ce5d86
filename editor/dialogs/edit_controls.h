// Two edit controls of the property pages and the small dialogs.
//
// CEditNoUndo: Enter moves the focus to the next control; Ctrl+Z and Ctrl+Y
// run the program's Undo and Redo (queued to the main window, so they run
// after the key) instead of the control's own undo.
//
// CEditAlphaNum: lets letters, digits and the space through; other printable
// characters beep and are dropped. Control keys (backspace, Ctrl+C/V/X/A,
// arrows, Tab) pass, so a paste can bring other characters: whoever takes
// the text checks it again with IsAlphaNumText.
#pragma once

#include <wx/textctrl.h>

namespace izav::dialogs {

class CEditNoUndo : public wxTextCtrl {
public:
    CEditNoUndo() { BindKeys(); }
    CEditNoUndo(wxWindow* parent, wxWindowID id, const wxString& value = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0);

private:
    void BindKeys();
    void OnChar(wxKeyEvent& event);
};

class CEditAlphaNum : public wxTextCtrl {
public:
    CEditAlphaNum() { BindKeys(); }
    CEditAlphaNum(wxWindow* parent, wxWindowID id, const wxString& value = wxString(),
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = 0);

    // True when every character is a letter or digit of ASCII, or a space.
    static bool IsAlphaNumText(const wxString& text);
    // True when a typed character may go in (a character or a control key).
    static bool AcceptsKey(int unicodeKey);

private:
    void BindKeys();
    void OnChar(wxKeyEvent& event);
};

} // namespace izav::dialogs
