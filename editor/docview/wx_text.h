// Model text (8-bit Windows-1252) as a window shows it.
#pragma once

#include <string>

#include <wx/string.h>

#include "platform/codepage.h"

namespace izav {

inline wxString WxFromText(const std::string& text) {
    return wxString::FromUTF8(CodePageToUtf8(text).c_str());
}

} // namespace izav
