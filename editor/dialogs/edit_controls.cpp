/*
 * Implements two text fields that filter their keys. BindKeys, called by each constructor, binds a
 * character handler that either deals with a key and stops it, or skips the event so that the
 * control handles it as usual.
 */
#include "editor/dialogs/edit_controls.h"

#include <wx/app.h>
#include <wx/utils.h>

#include "editor/docview/command_ids.h"

namespace izav::dialogs {

namespace {

constexpr int kCommandUndo = 32781;
constexpr int kCommandRedo = 32782;

void QueueToMainWindow(int command) {
    wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!main)
        return;
    // QueueEvent takes ownership of the event, so it is not deleted here.
    main->GetEventHandler()->QueueEvent(
        new wxCommandEvent(wxEVT_MENU, izav::WxIdOfCommand(command)));
}

} // namespace

// wxTE_PROCESS_ENTER is added to the caller's style because wxEVT_TEXT_ENTER, which BindKeys
// relies on, is not sent without it.
CEditNoUndo::CEditNoUndo(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                         const wxSize& size, long style)
    : wxTextCtrl(parent, id, value, pos, size, style | wxTE_PROCESS_ENTER) {
    BindKeys();
}

void CEditNoUndo::BindKeys() {
    Bind(wxEVT_CHAR, &CEditNoUndo::OnChar, this);
    // Single-line controls report Enter as its own event.
    Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Navigate(); });
}

void CEditNoUndo::OnChar(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        Navigate();
        return;
    }
    // Ctrl+letter arrives as the control character of the letter.
    if (key == 26 || (event.GetModifiers() == wxMOD_CONTROL && (key == 'Z' || key == 'z'))) {
        QueueToMainWindow(kCommandUndo);
        return;
    }
    // Y is the 25th letter and Z the 26th, hence the codes. Returning without Skip keeps the
    // control's own undo and redo from running.
    if (key == 25 || (event.GetModifiers() == wxMOD_CONTROL && (key == 'Y' || key == 'y'))) {
        QueueToMainWindow(kCommandRedo);
        return;
    }
    event.Skip();
}

CEditAlphaNum::CEditAlphaNum(wxWindow* parent, wxWindowID id, const wxString& value,
                             const wxPoint& pos, const wxSize& size, long style)
    : wxTextCtrl(parent, id, value, pos, size, style) {
    BindKeys();
}

void CEditAlphaNum::BindKeys() {
    Bind(wxEVT_CHAR, &CEditAlphaNum::OnChar, this);
}

bool CEditAlphaNum::AcceptsKey(int key) {
    if (key == WXK_NONE || key < 32 || key == WXK_DELETE)
        return true; // navigation and control keys
    return (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') ||
           key == ' ';
}

// An empty text passes, so a caller that needs some text tests for that itself. Control characters
// are refused although AcceptsKey passes them as keys: a tab (9) fails here.
bool CEditAlphaNum::IsAlphaNumText(const wxString& text) {
    for (wxUniChar c : text) {
        const wxUint32 v = c.GetValue();
        if (v < 32 || !AcceptsKey(static_cast<int>(v)))
            return false;
    }
    return true;
}

void CEditAlphaNum::OnChar(wxKeyEvent& event) {
    // Keys without a character, such as the arrows, give WXK_NONE and so pass.
    const int key = event.GetUnicodeKey();
    if (AcceptsKey(key == WXK_NONE ? WXK_NONE : key)) {
        event.Skip();
        return;
    }
    wxBell();
}

} // namespace izav::dialogs
