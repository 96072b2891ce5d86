// The two small dialogs of the action pages that ask for a beep (frequency,
// volume, duration) and for a delay. They never touch the model: the pages
// fill them before editing and read them after OK.
#pragma once

#include <wx/dialog.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

class CDlgAddBeep : public wxDialog {
public:
    explicit CDlgAddBeep(wxWindow* parent = nullptr);

    int GetFrequency() const { return m_frequency; }
    void SetFrequency(int hertz) { m_frequency = hertz; }
    int GetVolume() const { return m_volume; }
    void SetVolume(int volume) { m_volume = volume; }
    // The duration in tenths of a second (fractions kept).
    float GetDuration() const { return static_cast<float>(m_duration * 10.0); }
    void SetDuration(float tenths) { m_duration = tenths * 0.1; }

    int ShowModal() override;

    wxSlider* FrequencySlider() const { return m_frequencySlider; }
    wxSlider* VolumeSlider() const { return m_volumeSlider; }
    wxTextCtrl* FrequencyEdit() const { return m_frequencyEdit; }
    wxTextCtrl* DurationEdit() const { return m_durationEdit; }

    // A slider moved (either one): its value snaps and both edits are shown.
    void OnVScroll(wxSlider* slider);
    // OK: the values are checked; false while the dialog stays.
    bool OnOK();

private:
    void Show_();
    bool Read();

    wxSlider* m_frequencySlider;
    wxTextCtrl* m_frequencyEdit;
    wxSlider* m_volumeSlider;
    wxTextCtrl* m_durationEdit;
    int m_volume = 84;
    int m_frequency = 500;
    double m_duration = 0.6; // seconds
};

class CDlgAddDelay : public wxDialog {
public:
    explicit CDlgAddDelay(wxWindow* parent = nullptr);

    float GetDelay() const { return static_cast<float>(m_delay); }
    void SetDelay(float seconds) { m_delay = seconds; }

    int ShowModal() override;
    wxTextCtrl* DelayEdit() const { return m_edit; }
    bool OnOK();

private:
    void FromSetting();
    wxTextCtrl* m_edit;
    double m_delay = 0.5;
};
