/*
 * Holds the bounds, copying and text rules of the remote-wide settings records. Indexed reads
 * outside an array give a fallback and indexed writes there are dropped without an error. The
 * time-out setters check nothing; ClampTimeOuts brings both values into range together, because
 * the backlight's upper bound depends on the LCD's value.
 */
#include "editor/model/records.h"

#include <algorithm>

#include "editor/model/trace_log.h"

// ---- ZODRoot ----

int ZODRoot::GetValue(int index) const {
    return index >= 0 && index < 4 ? m_values[index] : 0;
}

void ZODRoot::SetValue(int index, int value) {
    if (index >= 0 && index < 4)
        m_values[index] = value;
}

// ---- ZODSettings ----

ZODSettings::ZODSettings(const ZODSettings& other) {
    *this = other;
}

// Copies member by member, and the copy constructor runs through here too, so a new member must be
// added to this list or copies miss it.
ZODSettings& ZODSettings::operator=(const ZODSettings& other) {
    IZAV_TRACE_FN("ZODSettings::operator =");
    if (this == &other)
        return *this;
    std::copy(std::begin(other.m_flags), std::end(other.m_flags), std::begin(m_flags));
    std::copy(std::begin(other.m_values), std::end(other.m_values), std::begin(m_values));
    for (int i = 0; i < 3; ++i)
        m_beeps[i] = other.m_beeps[i];
    return *this;
}

bool ZODSettings::IsValidLCDTimeOut(int seconds) {
    return seconds >= kMinLCDTimeOut && seconds <= kMaxLCDTimeOut;
}

bool ZODSettings::IsValidBackLightTimeOut(int seconds, int lcdSeconds) {
    return seconds >= kMinBackLightTimeOut && seconds <= kMaxBackLightTimeOut &&
           seconds <= lcdSeconds;
}

bool ZODSettings::ClampTimeOuts() {
    IZAV_TRACE_FN("ZODSettings::ClampTimeOuts");
    // LCD goes first because its result is the backlight's upper bound: 200 and 150 become 120 and
    // 120, while 2 and 5 become 3 and 3.
    const int lcd = std::clamp(GetLCDTimeOut(), kMinLCDTimeOut, kMaxLCDTimeOut);
    const int backlight = std::clamp(GetBackLightTimeOut(), kMinBackLightTimeOut, lcd);
    const bool unchanged = lcd == GetLCDTimeOut() && backlight == GetBackLightTimeOut();
    SetLCDTimeOut(lcd);
    SetBackLightTimeOut(backlight);
    return unchanged;
}

std::uint8_t ZODSettings::GetFlag(int index) const {
    return index >= 0 && index < 5 ? m_flags[index] : 0;
}

void ZODSettings::SetFlag(int index, std::uint8_t value) {
    if (index >= 0 && index < 5)
        m_flags[index] = value;
}

int ZODSettings::GetValue(int index) const {
    return index >= 0 && index < 6 ? m_values[index] : 0;
}

// Slots 0 and 5 are the LCD and backlight time-outs, so a write here can put them out of range.
void ZODSettings::SetValue(int index, int value) {
    if (index >= 0 && index < 6)
        m_values[index] = value;
}

// Returns a reference, so a bad index falls back to beep 0.
const CActionBeep& ZODSettings::GetBeep(int index) const {
    return m_beeps[index >= 0 && index < 3 ? index : 0];
}

void ZODSettings::SetBeep(int index, const CActionBeep& beep) {
    if (index >= 0 && index < 3)
        m_beeps[index] = beep;
}

// ---- ZODSegHeader ----

ZODSegHeader::ZODSegHeader() : m_created(std::time(nullptr)) {
    IZAV_TRACE_FN("ZODSegHeader::ZODSegHeader");
}

std::string ZODSegHeader::GetVersionStringEscaped() const {
    IZAV_TRACE_FN("ZODSegHeader::GetVersionStringEscaped");
    std::string escaped;
    escaped.reserve(m_version.size());
    // Going character by character keeps an inserted entity from being escaped again.
    for (const char c : m_version) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// A stored index of 9 gives 4 here, but the field itself stays 9.
int ZODSegHeader::GetCheckedThresholdIndex() const {
    return IsValidThresholdIndex(m_thresholdIndex) ? m_thresholdIndex : 4;
}
