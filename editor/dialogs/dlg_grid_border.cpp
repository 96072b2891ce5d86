/*
 * Keeps three text fields, the numbers in m_values and the stored settings in step. A table ties a
 * field to its control id, its read and write functions, its upper limit and its report code, so
 * one handler serves all three. A text change is parsed, checked against the limit, then stored
 * and reported; a number out of range gives way to the stored one. Losing focus refills the fields
 * from m_values. Both ways of closing store the window's corner, and the constructor moves the
 * window back there, clamped to a display.
 */
#include "editor/dialogs/dlg_grid_border.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "editor/documents/settings_names.h"
#include "editor/docview/window_title.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"
#include "platform/registry.h"

namespace izav::dialogs {

namespace {

// The limit max is inclusive and the lower bound is 0 for all fields. Code 1 is taken by closing,
// so a rule must not use it.
struct FieldRule {
    int id;
    std::uint32_t (*read)();
    bool (*write)(std::uint32_t);
    int max;
    int code;
};

// Indexed by Field, so the rows must stay in the order Columns, Rows, Margin.
constexpr std::array<FieldRule, 3> kRules = {{
    {1017, settings::ReadGridColumns, settings::WriteGridColumns, 45, 2},
    {1018, settings::ReadGridRows, settings::WriteGridRows, 45, 3},
    {1083, settings::ReadBorderMargin, settings::WriteBorderMargin, 40, 4},
}};

// A whole number written in the field, or nothing.
std::optional<long> FieldNumber(const wxString& text) {
    long value = 0;
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    // ToLong fails on trailing characters, so "12a" yields nothing, while "-3" parses and is left
    // to the range check in OnChange.
    if (trimmed.empty() || !trimmed.ToLong(&value))
        return std::nullopt;
    return value;
}

int StoredInt(const FieldRule& rule) {
    return static_cast<int>(rule.read());
}

} // namespace

CDlgGridBorderSettings::CDlgGridBorderSettings(wxWindow* parent, std::function<void(int)> report)
    : wxDialog(parent, wxID_ANY, "Grid & Border settings", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW),
      m_report(std::move(report)) {
    const int gap = FromDIP(6);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto addRow = [&](wxStaticBoxSizer* box, const char* prompt, Field field, const char* unit) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, prompt, wxDefaultPosition,
                                  FromDIP(wxSize(60, -1))),
                 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
        m_fields[field] = new wxTextCtrl(box->GetStaticBox(), kRules[field].id, wxString(),
                                         wxDefaultPosition, FromDIP(wxSize(50, -1)));
        row->Add(m_fields[field], 0, wxALIGN_CENTER_VERTICAL);
        if (unit)
            row->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, unit), 0,
                     wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
        box->Add(row, 0, wxALL, FromDIP(4));
    };
    auto* grid = new wxStaticBoxSizer(wxVERTICAL, this, "Grid");
    addRow(grid, "Columns:", Columns, nullptr);
    addRow(grid, "Rows:", Rows, nullptr);
    top->Add(grid, 0, wxEXPAND | wxALL, FromDIP(8));
    auto* border = new wxStaticBoxSizer(wxVERTICAL, this, "Border");
    addRow(border, "Margin:", Margin, "pixels");
    top->Add(border, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));
    SetSizerAndFit(top);
    // The fields alone make a window too narrow for "Grid & Border settings".
    izav::FitTitle(*this);

    for (int f = 0; f < 3; ++f) {
        m_values[f] = StoredInt(kRules[f]);
        const Field field = static_cast<Field>(f);
        m_fields[f]->Bind(wxEVT_TEXT, [this, field](wxCommandEvent&) { OnChange(field); });
        m_fields[f]->Bind(wxEVT_KILL_FOCUS, &CDlgGridBorderSettings::OnKillFocus, this);
    }
    // The fields were created empty; m_values must be read from the settings before this call.
    ShowMembers();
    // Needs the final window size for clamping, so it follows SetSizerAndFit.
    RestorePosition();

    // Enter and Esc do nothing here; only the caption's close button closes.
    Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if (key == WXK_ESCAPE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
            return;
        event.Skip();
    });
    // These empty handlers consume the OK and Cancel commands, which wxDialog would otherwise
    // answer by closing.
    Bind(
        wxEVT_BUTTON, [](wxCommandEvent&) {}, wxID_OK);
    Bind(
        wxEVT_BUTTON, [](wxCommandEvent&) {}, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CDlgGridBorderSettings::OnClose, this);
}

void CDlgGridBorderSettings::ShowMembers() {
    // ChangeValue: a refill is no edit and sends no change of its own.
    for (int f = 0; f < 3; ++f)
        m_fields[f]->ChangeValue(wxString::Format("%d", m_values[f]));
}

void CDlgGridBorderSettings::OnChange(Field field) {
    const FieldRule& rule = kRules[field];
    const std::optional<long> number = FieldNumber(m_fields[field]->GetValue());
    // A field without a whole number stores nothing; leaving it puts the
    // stored number back.
    if (!number)
        return;
    // Runs at each keystroke. Typing 46 into Columns first stores and reports 4, then 46 exceeds
    // 45 and is refused. Negative numbers fail here too, so the casts below see only 0 to max.
    if (*number >= 0 && *number <= rule.max) {
        m_values[field] = static_cast<int>(*number);
        rule.write(static_cast<uint32_t>(*number));
        if (m_report)
            m_report(rule.code);
        return;
    }
    izav::Notifier().MessageBox(
        izav::CMessageText::Formatted(izav::IDS_NOT_AN_INTEGER, std::to_string(rule.max)),
        izav::MsgButtons::OK, izav::MsgIcon::Warning);
    // The stored number replaces the refused one before the report, so the owner hears the code
    // when field and setting agree again.
    m_values[field] = StoredInt(rule);
    ShowMembers();
    if (m_report)
        m_report(rule.code);
    m_fields[field]->SetFocus();
}

CDlgGridBorderSettings::~CDlgGridBorderSettings() {
    for (wxTextCtrl* field : m_fields)
        if (field)
            field->Unbind(wxEVT_KILL_FOCUS, &CDlgGridBorderSettings::OnKillFocus, this);
}

// A field left empty or half typed returns to its last number: clear a 20, leave, and 20 is back.
// Skip lets the control do its own focus handling.
void CDlgGridBorderSettings::OnKillFocus(wxFocusEvent& event) {
    ShowMembers();
    event.Skip();
}

// The position is read while the window still exists, and the owner is told before Destroy.
void CDlgGridBorderSettings::OnClose(wxCloseEvent&) {
    SavePosition();
    if (m_report)
        m_report(1);
    Destroy();
}

// Unlike OnClose, this sends no report, since the request came from the owner itself.
int CDlgGridBorderSettings::OwnMessageHandler(int code) {
    if (code == 1) {
        SavePosition();
        Destroy();
    }
    return 1;
}

void CDlgGridBorderSettings::SavePosition() {
    const wxPoint at = GetPosition();
    // A negative coordinate wraps and survives the round trip: -100 is stored as 4294967196 and
    // cast back to -100 in RestorePosition.
    settings::WriteGridBorderPlace({static_cast<uint32_t>(at.x), static_cast<uint32_t>(at.y)});
}

void CDlgGridBorderSettings::RestorePosition() {
    // Stored as DWORDs: a corner left of or above the primary display is negative.
    const settings::StoredPlace place = settings::ReadGridBorderPlace();
    const wxPoint stored(static_cast<int32_t>(place.x), static_cast<int32_t>(place.y));
    Move(ClampToDisplay(stored, GetSize()));
}

wxPoint CDlgGridBorderSettings::ClampToDisplay(const wxPoint& stored, const wxSize& size) {
    const int index = wxDisplay::GetFromPoint(stored);
    const wxRect area =
        wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
    if (index == wxNOT_FOUND)
        return area.GetTopLeft();
    // Keep the whole window on that display where it fits.
    wxPoint at = stored;
    // GetRight is the last pixel inside, hence the + 1: on an area 0 to 1919 a window 200 wide may
    // start at 1720 at most. If the window is larger than the area, the outer max wins and its
    // top-left corner stays visible.
    at.x = std::max(area.x, std::min(at.x, area.GetRight() - size.x + 1));
    at.y = std::max(area.y, std::min(at.y, area.GetBottom() - size.y + 1));
    return at;
}

} // namespace izav::dialogs
