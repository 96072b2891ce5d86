/*
 * Puts wx file dialogs and the translator library's C functions behind interfaces that speak
 * std::string. Both dialogs take UTF-8 text, pass the application's filter through
 * MakeWxFileFilter and return the chosen path as UTF-8, or no value when the user cancels. The
 * translator class keeps no state of its own: its methods go straight to the library's functions,
 * with the error text copied into a string on the way.
 */
#include "editor/shell/shell_services_wx.h"

#include <cctype>
#include <vector>

#include <wx/filedlg.h>

#include "editor/docview/wx_text.h"
#include "translator/config/trx_api.h"

namespace izav {
namespace {

// Empty parts are kept, so n separators give n + 1 parts and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at = text.find(separator); at != std::string::npos;
         from = at + 1, at = text.find(separator, from))
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

// The cast to unsigned char matters: tolower and toupper are undefined for negative values, which
// the bytes of UTF-8 text can be where char is signed.
std::string WithCase(std::string text, int (*change)(int)) {
    for (char& c : text)
        c = static_cast<char>(change(static_cast<unsigned char>(c)));
    return text;
}

// The pattern as written comes first and repeats are dropped: "*.viz" gives "*.viz;*.VIZ", and
// "*.Viz" gives "*.Viz;*.viz;*.VIZ".
std::string BothCases(const std::string& patterns) {
    std::vector<std::string> out;
    auto add = [&](const std::string& p) {
        for (const std::string& have : out)
            if (have == p)
                return;
        out.push_back(p);
    };
    for (const std::string& p : Split(patterns, ';')) {
        // "*.*" is every file in the filters' own sense; GTK would show only
        // names with a dot in them.
        if (p == "*.*") {
            add("*");
            continue;
        }
        add(p);
        add(WithCase(p, ::tolower));
        add(WithCase(p, ::toupper));
    }
    std::string joined;
    for (const std::string& p : out)
        joined += (joined.empty() ? "" : ";") + p;
    return joined;
}

} // namespace

std::string MakeWxFileFilter(const std::string& filter) {
    std::vector<std::string> parts = Split(filter, '|');
    // The closing '|' leaves empty parts at the end, which are no description or pattern.
    // "Cards|*.viz|" splits into three parts, loses the last and becomes "Cards|*.viz;*.VIZ".
    while (!parts.empty() && parts.back().empty())
        parts.pop_back();
    std::string out;
    // Parts are taken in pairs; a last description without a pattern is dropped, and an empty
    // filter stays empty.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (!out.empty())
            out += '|';
        out += parts[i] + '|' + BothCases(parts[i + 1]);
    }
    return out;
}

std::optional<std::string> CWxFileDialogs::AskSaveFileName(const UiText& title,
                                                           const std::string& initialFolder,
                                                           const std::string& proposedName,
                                                           const std::string& filter) {
    wxFileDialog dialog(m_parent, wxString::FromUTF8(title.Utf8()),
                        wxString::FromUTF8(initialFolder), wxString::FromUTF8(proposedName),
                        WxFromText(MakeWxFileFilter(filter)), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // ShowModal returns only after the user has answered. The overwrite prompt belongs to the
    // dialog, so an existing file's path comes back only after the user agreed to replace it.
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return std::string(dialog.GetPath().utf8_str());
}

std::optional<std::string> CWxFileDialogs::AskOpenFileName(const UiText& title,
                                                           const std::string& initialFolder,
                                                           const std::string& filter) {
    wxFileDialog dialog(m_parent, wxString::FromUTF8(title.Utf8()),
                        wxString::FromUTF8(initialFolder), "", WxFromText(MakeWxFileFilter(filter)),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return std::string(dialog.GetPath().utf8_str());
}

bool CTrxTranslator::ZEV2XML(const std::string& source, const std::string& target,
                             const std::string& product) {
    // Any result other than 0 counts as success.
    return TRX_ZEV2XML_V_2_0(source.c_str(), target.c_str(), product.c_str()) != 0;
}

int CTrxTranslator::GetProgress() {
    return TRX_GetProgress();
}

std::string CTrxTranslator::GetLastError() {
    char* text = TRX_GetLastError();
    // The text must be copied before TRX_FreeString takes the pointer back. The null test is
    // needed because a std::string cannot be built from a null pointer.
    std::string copy = text ? text : "";
    TRX_FreeString(text);
    return copy;
}

} // namespace izav
