// The callbacks the program installed for the library's dialogs, and the
// answers the library gives by itself when a callback is missing.
#pragma once

#include <string>

#include "devicelink/riv4100.h"

namespace riv4100 {

void SetUiCallbacks(const RIV4100_UiCallbacks* callbacks);
// A copy of the installed callbacks (all null when none).
RIV4100_UiCallbacks GetUiCallbacks();

// A Yes/No question; No when no callback is installed.
bool AskYesNo(const std::string& text);
// An information message; dropped when no callback is installed.
void ShowMessage(const std::string& text);

} // namespace riv4100
