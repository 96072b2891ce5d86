/*
 * Wraps the toolkit's file dialog so that a chosen path is checked and, for opening, completed
 * before the caller gets it. ShowModal runs the base dialog, passes its path to CheckChoice and
 * stores an accepted result in m_chosen, which GetPath then returns. An empty result from
 * CheckChoice means refusal and leads to a warning and another round.
 */
#include "editor/shell/dlg_custom_file.h"

#include <cctype>
#include <filesystem>
#include <strings.h>

#include "editor/model/trace_log.h"
#include "editor/shell/shell_services_wx.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"

namespace fs = std::filesystem;

namespace izav {

// A dot before the last slash belongs to a folder: "old.zev/plant" has its dot at 3 and its slash
// at 7, so it does not count as an import file. Both kinds of slash are looked for.
bool IsImportFileName(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    return ::strcasecmp(path.c_str() + dot + 1, "zev") == 0;
}

} // namespace izav

// The open and save flags are stripped from `style`, so `open` alone decides which of them is set,
// whatever the caller passed.
CDlgCustomFileDialog::CDlgCustomFileDialog(bool open, const std::string& defaultExtension,
                                           const std::string& fileName, long style,
                                           const std::string& filter, wxWindow* parent, int kind)
    : wxFileDialog(parent, open ? wxString("Open") : wxString("Save As"), wxString(),
                   wxString::FromUTF8(fileName), wxString::FromUTF8(izav::MakeWxFileFilter(filter)),
                   (style & ~(wxFD_OPEN | wxFD_SAVE)) | (open ? wxFD_OPEN : wxFD_SAVE)),
      m_kind(kind), m_open(open), m_defaultExtension(defaultExtension) {}

std::string CDlgCustomFileDialog::CheckChoice(const std::string& path) const {
    if (path.empty())
        return {};
    std::string chosen = path;
    std::error_code ec;
    const fs::path p(path);
    if (m_open && !m_defaultExtension.empty() && !p.has_extension() && !fs::exists(p, ec)) {
        // The name as typed, completed as the dialog of the original did.
        std::string lower = m_defaultExtension;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // With "VIZ", a typed "plant" is looked up as "plant.VIZ" and then as "plant.viz"; when
        // neither exists the path stays as typed.
        for (const std::string& ext : {m_defaultExtension, lower}) {
            const fs::path completed = p.string() + "." + ext;
            if (fs::exists(completed, ec)) {
                chosen = completed.string();
                break;
            }
        }
    }
    if (m_kind == kImportOlder && !izav::IsImportFileName(chosen))
        return {};
    return chosen;
}

int CDlgCustomFileDialog::ShowModal() {
    IZAV_TRACE_FN("CDlgCustomFileDialog::OnFileNameOK");
    for (;;) {
        // A choice left from an earlier run would otherwise still be returned by GetPath after
        // Cancel.
        m_chosen.clear();
        const int result = wxFileDialog::ShowModal();
        if (result != wxID_OK)
            return result;
        const std::string path = wxFileDialog::GetPath().utf8_string();
        const std::string chosen = CheckChoice(path);
        if (!chosen.empty()) {
            m_chosen = wxString::FromUTF8(chosen);
            return wxID_OK;
        }
        izav::Notifier().MessageBox(izav::IDS_IMPORT_REFUSED, izav::MsgButtons::OK,
                                    izav::MsgIcon::Warning);
        // Again, in the folder the refused file lies in.
        SetDirectory(wxString::FromUTF8(fs::path(path).parent_path().string()));
        SetFilename(wxString());
    }
}

wxString CDlgCustomFileDialog::GetPath() const {
    return m_chosen.empty() ? wxFileDialog::GetPath() : m_chosen;
}
