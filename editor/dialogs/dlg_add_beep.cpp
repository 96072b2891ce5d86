/*
 * Runs two modal dialogs that keep their values in members and use the controls for showing and
 * typing. ShowModal copies the members into the controls, so the setters have to be called before
 * it. In the beep dialog a slider move first takes in the typed texts, then snaps the moved value
 * and rewrites both edits; OK reads the edits and checks the ranges. The delay dialog has one
 * field and falls back to the stored setting when its text is refused.
 */
#include "editor/dialogs/dlg_add_beep.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "editor/dialogs/action_icons.h"
#include "editor/dialogs/action_values.h"
#include "editor/documents/settings_names.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"
#include "platform/registry.h"

using namespace izav::actions;

namespace {

std::string Text(const wxTextCtrl* edit) {
    return edit->GetValue().utf8_string();
}

} // namespace

// --- Beep ---

CDlgAddBeep::CDlgAddBeep(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Add Beep") {
    auto* groups = new wxBoxSizer(wxHORIZONTAL);

    auto* frequency = new wxStaticBoxSizer(wxVERTICAL, this, "Frequency");
    wxWindow* fb = frequency->GetStaticBox();
    frequency->Add(new wxStaticText(fb, wxID_ANY, "High"), 0, wxALIGN_CENTER);
    // Position 0 lies at the top of a vertical slider, under "High", so positions run against the
    // frequency: 0 stands for 8000 Hz and 7800 for 200 Hz.
    m_frequencySlider = new wxSlider(fb, 1061, 0, 0, kFrequencySliderMax, wxDefaultPosition,
                                     wxSize(-1, 130), wxSL_VERTICAL | wxSL_AUTOTICKS);
    m_frequencySlider->SetTickFreq(1000);
    m_frequencySlider->SetLineSize(1000);
    frequency->Add(m_frequencySlider, 1, wxALIGN_CENTER);
    frequency->Add(new wxStaticText(fb, wxID_ANY, "Low"), 0, wxALIGN_CENTER);
    auto* hz = new wxBoxSizer(wxHORIZONTAL);
    m_frequencyEdit = new wxTextCtrl(fb, 1064, "", wxDefaultPosition, wxSize(60, -1));
    hz->Add(m_frequencyEdit, 0, wxRIGHT, 4);
    hz->Add(new wxStaticText(fb, wxID_ANY, "Hz"), 0, wxALIGN_CENTER_VERTICAL);
    frequency->Add(hz, 0, wxALL, 4);
    frequency->SetMinSize(wxSize(110, -1));
    groups->Add(frequency, 0, wxEXPAND | wxALL, 6);

    auto* volume = new wxStaticBoxSizer(wxVERTICAL, this, "Volume");
    wxWindow* vb = volume->GetStaticBox();
    volume->Add(new wxStaticText(vb, wxID_ANY, "Max"), 0, wxALIGN_CENTER);
    m_volumeSlider = new wxSlider(vb, 1065, 0, 0, kVolumeSliderMax, wxDefaultPosition,
                                  wxSize(-1, 130), wxSL_VERTICAL | wxSL_AUTOTICKS);
    m_volumeSlider->SetTickFreq(kVolumeStep);
    m_volumeSlider->SetLineSize(kVolumeStep);
    m_volumeSlider->SetPageSize(kVolumeStep);
    volume->Add(m_volumeSlider, 1, wxALIGN_CENTER);
    volume->Add(new wxStaticText(vb, wxID_ANY, "Min"), 0, wxALIGN_CENTER);
    volume->SetMinSize(wxSize(80, -1));
    groups->Add(volume, 0, wxEXPAND | wxALL, 6);

    auto* duration = new wxStaticBoxSizer(wxVERTICAL, this, "Duration");
    wxWindow* db = duration->GetStaticBox();
    auto* sec = new wxBoxSizer(wxHORIZONTAL);
    m_durationEdit = new wxTextCtrl(db, 1000, "", wxDefaultPosition, wxSize(60, -1));
    sec->Add(m_durationEdit, 0, wxRIGHT, 4);
    sec->Add(new wxStaticText(db, wxID_ANY, "sec"), 0, wxALIGN_CENTER_VERTICAL);
    duration->Add(sec, 0, wxALL, 4);
    groups->Add(duration, 0, wxALL, 6);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(groups, 1, wxEXPAND);
    sizer->Add(izav::dialogs::OkCancelRow(this), 0, wxEXPAND | wxALL, 4);
    SetSizerAndFit(sizer);

    m_frequencySlider->Bind(wxEVT_SLIDER,
                            [this](wxCommandEvent&) { OnVScroll(m_frequencySlider); });
    m_volumeSlider->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { OnVScroll(m_volumeSlider); });
    izav::dialogs::BindCheckedOK(this, [this] { return OnOK(); });
    // The keyboard starts in the first field, where Tab then goes on in the
    // order of the groups: frequency, volume, duration, OK, Cancel.
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
        // Skip lets wxDialog's own handling of this event run as well.
        event.Skip();
        m_frequencySlider->SetFocus();
    });
}

int CDlgAddBeep::ShowModal() {
    // With the defaults, 500 Hz puts the slider at 7500 and volume 84 puts the other at 43. A
    // frequency off the 100 Hz grid keeps its exact place until a slider move snaps it.
    m_frequencySlider->SetValue(SliderFromFrequency(m_frequency));
    m_volumeSlider->SetValue(SliderFromVolume(m_volume));
    Show_();
    return wxDialog::ShowModal();
}

void CDlgAddBeep::Show_() {
    m_frequencyEdit->ChangeValue(std::to_string(m_frequency));
    m_durationEdit->ChangeValue(FormatField(m_duration));
}

bool CDlgAddBeep::Read() {
    double hertz = 0, seconds = 0;
    // Both texts must parse before either member is written, so a failed call leaves the old pair
    // whole.
    if (!ReadNumber(Text(m_frequencyEdit), hertz) || !ReadNumber(Text(m_durationEdit), seconds))
        return false;
    // Casting a double outside the range of int is undefined, so such values stop here. The cast
    // then drops fractions: 440.7 becomes 440.
    if (hertz < -1e9 || hertz > 1e9)
        return false;
    m_frequency = static_cast<int>(hertz);
    m_duration = seconds;
    return true;
}

void CDlgAddBeep::OnVScroll(wxSlider* slider) {
    // Typed but unconfirmed texts are taken in first, because Show_ below rewrites both edits.
    // When one of them cannot be read, the result is ignored and the edits are filled from the
    // members as they stand.
    Read();
    if (slider == m_frequencySlider) {
        m_frequency = FrequencyFromSlider(slider->GetValue());
        // Dragged to 7333, the slider gives 667 Hz, cut to 600, and is moved on to 7400.
        slider->SetValue(SliderFromFrequency(m_frequency));
    } else if (slider == m_volumeSlider) {
        m_volume = VolumeFromSlider(slider->GetValue());
        slider->SetValue(SliderFromVolume(m_volume));
    }
    Show_();
}

bool CDlgAddBeep::OnOK() {
    // Unreadable text brings no message: the edits go back to the values still held in the
    // members.
    if (!Read()) {
        Show_();
        return false;
    }
    // Read has already stored the value that fails here, so the getters are to be trusted only
    // after wxID_OK.
    if (!FrequencyAccepted(m_frequency)) {
        izav::Notifier().MessageBox(izav::IDS_WRONG_FREQUENCY, izav::MsgButtons::OK,
                                    izav::MsgIcon::Warning);
        m_frequencyEdit->SetFocus();
        return false;
    }
    if (!SecondsAccepted(m_duration)) {
        izav::Notifier().MessageBox(izav::IDS_WRONG_DURATION, izav::MsgButtons::OK,
                                    izav::MsgIcon::Warning);
        m_durationEdit->SetFocus();
        return false;
    }
    return true;
}

// --- Delay ---

CDlgAddDelay::CDlgAddDelay(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Add Delay") {
    // This gives the start value for a new delay; a SetDelay before ShowModal replaces it.
    FromSetting();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "Delay:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_edit = new wxTextCtrl(this, 1001, "", wxDefaultPosition, wxSize(70, -1));
    row->Add(m_edit, 0, wxRIGHT, 4);
    row->Add(new wxStaticText(this, wxID_ANY, "sec"), 0, wxALIGN_CENTER_VERTICAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(row, 0, wxALL, 12);
    sizer->Add(izav::dialogs::OkCancelRow(this), 0, wxEXPAND | wxALL, 4);
    SetSizerAndFit(sizer);
    izav::dialogs::BindCheckedOK(this, [this] { return OnOK(); });
}

void CDlgAddDelay::FromSetting() {
    m_delay = DelayStart(izav::settings::ReadActionDelay());
}

int CDlgAddDelay::ShowModal() {
    m_edit->ChangeValue(FormatField(m_delay));
    return wxDialog::ShowModal();
}

bool CDlgAddDelay::OnOK() {
    double seconds = 0;
    if (!ReadNumber(m_edit->GetValue().utf8_string(), seconds)) {
        // Unreadable text is replaced without a message, by the delay from the setting and not by
        // an earlier SetDelay value.
        FromSetting();
        m_edit->ChangeValue(FormatField(m_delay));
        return false;
    }
    if (SecondsAccepted(seconds)) {
        // The typed number stays in a local until it passes the range check, so a refused one does
        // not reach m_delay.
        m_delay = seconds;
        return true;
    }
    izav::Notifier().MessageBox(izav::IDS_WRONG_DURATION, izav::MsgButtons::OK,
                                izav::MsgIcon::Warning);
    FromSetting();
    m_edit->ChangeValue(FormatField(m_delay));
    m_edit->SetFocus();
    return false;
}
