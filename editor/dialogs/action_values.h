// The numbers and texts of the action dialogs and pages, free of any window:
// the beep and delay rules, the item texts of an action list and the live
// formatting of an IR code typed as hex words. Numbers are written and read
// in the C form ('.' as the decimal point) whatever the user's locale is.
#pragma once

#include <string>

namespace izav::actions {

// --- Beep dialog ---
constexpr int kMinFrequency = 200;
constexpr int kMaxFrequency = 8000;
constexpr int kFrequencySliderMax = 7800;
constexpr int kVolumeSliderMax = 127;
constexpr int kVolumeStep = 42;

// The frequency a slider position stands for: 8000 minus the position, cut
// down to a multiple of 100, never below 200.
int FrequencyFromSlider(int position);
int SliderFromFrequency(int hertz);
// The volume a slider position stands for: 127 minus the position, cut down
// to a multiple of 42 (0, 42, 84 or 126).
int VolumeFromSlider(int position);
int SliderFromVolume(int volume);

bool FrequencyAccepted(int hertz);
// 0.1 to 32 seconds, compared in whole tenths (0.1 as a float is not 0.1).
bool SecondsAccepted(double seconds);

// --- Reading and writing numbers ---
// The number at the start of `text` (blanks before it skipped, ',' taken as
// the decimal point); false when there is none.
bool ReadLeadingNumber(const std::string& text, double& value);
// The whole text as one number (blanks around it allowed); false otherwise.
bool ReadNumber(const std::string& text, double& value);
// "%.1f" in the C form.
std::string FormatTenths(double value);
// A value of a dialog's number field: the shortest form at float precision
// ("%g" with six digits, C form), so that a value confirmed unchanged reads
// back as it was (0.65 stays 0.65, not 0.7).
std::string FormatField(double value);

// --- Delay dialog ---
// The start value of a new delay from the "Action Delay" text: its leading
// number, or 0.5 when that reads as 0 or is missing.
double DelayStart(const std::string& actionDelay);
// What the pages store as "Action Delay" after a delay: "0.5 sec".
std::string DelaySetting(double seconds);

// --- Item texts of the action lists ---
std::string BeepItemText(double tenths);                     // "Beep: %2.1f sec"
std::string DelayItemText(double seconds);                   // "Delay %1.1f sec"
std::string IRCodeItemText(const std::string& functionName); // "IR Code    - %s"
std::string JumpItemText(const std::string& device, const std::string& page);
std::string LinkButtonItemText(const std::string& device, const std::string& page,
                               const std::string& button);
std::string LinkHardkeyItemText(const std::string& device, const std::string& hardkey);
inline constexpr const char* kLearnedIRCode = "Learned IR Code";

// --- IR code text in hex words ---
struct FormattedIR {
    bool accepted = false; // false: a character other than 0-9, A-F (any case)
    std::string text;      // upper case, a blank after each group of four
    long caret = 0;
};
// Formats the text of the edit after a change, the caret given in the new
// text. The caret follows the count of hex digits before it. A refused text
// leaves the caller's text and caret as they were.
FormattedIR FormatIRText(const std::string& text, long caret);

} // namespace izav::actions
