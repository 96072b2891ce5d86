// The grid and border tool window: the numbers of grid columns and rows and
// the border margin that the page views draw. Every accepted change is
// stored at once and reported to the owner (2 columns, 3 rows, 4 margin),
// which repaints the documents; closing by the user stores the position and
// reports 1. Enter and Esc leave it open.
#pragma once

#include <array>
#include <functional>

#include <wx/dialog.h>

class wxTextCtrl;

namespace izav::dialogs {

class CDlgGridBorderSettings : public wxDialog {
public:
    enum Field { Columns, Rows, Margin };
    // `report` takes the codes for the owner.
    CDlgGridBorderSettings(wxWindow* parent, std::function<void(int code)> report);
    // Unbinds the fields' focus handler: GTK sends the last focus-out while
    // the window is torn down, when this part of it is already gone.
    ~CDlgGridBorderSettings() override;

    // The owner's request: code 1 stores the position and closes; other codes
    // are ignored. Answers 1.
    int OwnMessageHandler(int code);
    // Who hears the codes (the owner, set once it knows the window).
    void SetReporter(std::function<void(int code)> report) { m_report = std::move(report); }

    wxTextCtrl* GetField(Field field) const { return m_fields[field]; }

    // Where a stored top-left corner is put: on the display that holds it,
    // else the primary display's work area origin.
    static wxPoint ClampToDisplay(const wxPoint& stored, const wxSize& size);

private:
    void OnChange(Field field);
    void OnKillFocus(wxFocusEvent& event);
    void OnClose(wxCloseEvent& event);
    void SavePosition();
    void RestorePosition();
    void ShowMembers();

    std::function<void(int)> m_report;
    std::array<wxTextCtrl*, 3> m_fields{};
    std::array<int, 3> m_values{}; // columns, rows, margin
};

} // namespace izav::dialogs
