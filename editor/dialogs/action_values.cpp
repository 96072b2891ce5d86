/*
 * Holds the arithmetic and text rules behind the action dialogs as free functions with no shared
 * state. Both public readers go through ReadAt and both number formats through FormatC, which rest
 * on std::from_chars and std::to_chars and so ignore the locale. The slider functions come in
 * pairs: a position becomes a value, and the value gives the position where the slider should
 * rest. FormatIRText rebuilds a hex text from its digits alone.
 */
#include "editor/dialogs/action_values.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace izav::actions {

int FrequencyFromSlider(int position) {
    // Position 0 is the high end, hence the subtraction: 1234 gives 6766, and the integer division
    // cuts it to 6700.
    const int hertz = kMaxFrequency - std::clamp(position, 0, kFrequencySliderMax);
    return std::max(kMinFrequency, hertz / 100 * 100);
}

int SliderFromFrequency(int hertz) {
    return kMaxFrequency - std::clamp(hertz, kMinFrequency, kMaxFrequency);
}

int VolumeFromSlider(int position) {
    const int volume = kVolumeSliderMax - std::clamp(position, 0, kVolumeSliderMax);
    // Position 0 gives 127 / 42 * 42 = 126, for which SliderFromVolume answers 1, so a slider put
    // at the very top settles at 1.
    return volume / kVolumeStep * kVolumeStep;
}

int SliderFromVolume(int volume) {
    return kVolumeSliderMax - std::clamp(volume, 0, kVolumeSliderMax);
}

bool FrequencyAccepted(int hertz) {
    return hertz >= kMinFrequency && hertz <= kMaxFrequency;
}

bool SecondsAccepted(double seconds) {
    if (!std::isfinite(seconds))
        return false;
    const double tenths = seconds * 10.0;
    constexpr double kSlack = 1e-4;
    // The slack applies to tenths and nothing is rounded: 0.65 s gives 6.5 and passes, 0.099999 s
    // gives 0.99999 and still passes, 0.09 s gives 0.9 and fails.
    return tenths >= 1.0 - kSlack && tenths <= 320.0 + kSlack;
}

namespace {

// Reads [sign] digits [('.'|',') digits] from `text` at `pos`; the end of what
// was read goes to `pos`.
bool ReadAt(const std::string& text, size_t& pos, double& value) {
    // `number` is a copy in the form std::from_chars accepts, which knows neither a leading '+'
    // nor a decimal comma.
    std::string number;
    size_t i = pos;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        if (text[i] == '-')
            number += '-';
        ++i;
    }
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        number += text[i++];
        digits = true;
    }
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        size_t j = i + 1;
        std::string fraction;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
            fraction += text[j++];
        // A separator counts only next to a digit: "5," becomes 5.0 and ".5" is read, while a lone
        // "." is left unread and the call fails.
        if (!fraction.empty() || digits) {
            number += '.';
            number += fraction.empty() ? "0" : fraction;
            digits = digits || !fraction.empty();
            i = j;
        }
    }
    if (!digits)
        return false;
    double read = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), read);
    // A number too large for a double fails here, before `value` or `pos` is touched.
    if (result.ec != std::errc())
        return false;
    value = read;
    pos = i;
    return true;
}

size_t SkipBlanks(const std::string& text, size_t pos) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    return pos;
}

} // namespace

bool ReadLeadingNumber(const std::string& text, double& value) {
    size_t pos = SkipBlanks(text, 0);
    return ReadAt(text, pos, value);
}

bool ReadNumber(const std::string& text, double& value) {
    size_t pos = SkipBlanks(text, 0);
    double read = 0;
    // "1.5 sec" fails here because text is left over after the number, though ReadLeadingNumber
    // takes 1.5 from it.
    if (!ReadAt(text, pos, read) || SkipBlanks(text, pos) != text.size())
        return false;
    value = read;
    return true;
}

namespace {

std::string FormatC(double value, std::chars_format format, int precision, const char* fallback) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    if (result.ec != std::errc())
        return fallback;
    return std::string(buffer, result.ptr);
}

} // namespace

std::string FormatTenths(double value) {
    return FormatC(value, std::chars_format::fixed, 1, "0.0");
}

std::string FormatField(double value) {
    return FormatC(value, std::chars_format::general, 6, "0");
}

double DelayStart(const std::string& actionDelay) {
    double value = 0;
    if (!ReadLeadingNumber(actionDelay, value) || value == 0 || !std::isfinite(value))
        return 0.5;
    return value;
}

std::string DelaySetting(double seconds) {
    return FormatTenths(seconds) + " sec";
}

std::string BeepItemText(double tenths) {
    return "Beep: " + FormatTenths(tenths * 0.1) + " sec";
}

std::string DelayItemText(double seconds) {
    return "Delay " + FormatTenths(seconds) + " sec";
}

std::string IRCodeItemText(const std::string& functionName) {
    return "IR Code    - " + functionName;
}

std::string JumpItemText(const std::string& device, const std::string& page) {
    return "Jump to " + device + " - " + page;
}

std::string LinkButtonItemText(const std::string& device, const std::string& page,
                               const std::string& button) {
    return "Link to " + device + " - " + page + " - " + button;
}

std::string LinkHardkeyItemText(const std::string& device, const std::string& hardkey) {
    return "Link to " + device + " - " + hardkey;
}

FormattedIR FormatIRText(const std::string& text, long caret) {
    FormattedIR out;
    std::string digits;
    long digitsBeforeCaret = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c < 32)
            continue;
        // A refused text comes back empty with caret 0, so the caller must test `accepted` first.
        if (!std::isxdigit(c))
            return out;
        digits += static_cast<char>(std::toupper(c));
        if (static_cast<long>(i) < caret)
            ++digitsBeforeCaret;
    }
    // Signed: an empty text has no group at all.
    const long length = static_cast<long>(digits.size());
    for (long i = 0; i < length; ++i) {
        if (i > 0 && i % 4 == 0)
            out.text += ' ';
        out.text += digits[static_cast<size_t>(i)];
    }
    out.accepted = true;
    // A blank stands before the digit that follows a full group: for "12345" with the caret at 5,
    // 5 + 4 / 4 = 6, the end of "1234 5". With four digits before it, 4 + 3 / 4 = 4 keeps the
    // caret ahead of the blank.
    out.caret = digitsBeforeCaret > 0 ? digitsBeforeCaret + (digitsBeforeCaret - 1) / 4 : 0;
    return out;
}

} // namespace izav::actions
