// The file dialog the editor opens configuration files with (kind 1) and
// picks older binary configuration files for import with (kind 3). The
// platform's dialog offers no hook for the chosen name, so the choice is
// checked once the dialog has ended: an import file that is not a ".zev"
// file is refused with a warning and the dialog comes again where the user
// was, until a good file is chosen or the dialog is cancelled.
#pragma once

#include <string>

#include <wx/filedlg.h>

namespace izav {

// Whether `path` names an older configuration file: the text after its
// last dot is "zev", in any case (files copied from old media come in
// capitals).
bool IsImportFileName(const std::string& path);

} // namespace izav

class CDlgCustomFileDialog : public wxFileDialog {
public:
    enum Kind : int { kOpenConfiguration = 1, kImportOlder = 3 };

    // `open` for an open dialog, else a save dialog; `defaultExtension`
    // ("VIZ") completes a typed name without one; `style` holds the
    // toolkit's wxFD_ flags; `filter` is the application's filter text
    // ("description|pattern|...||").
    CDlgCustomFileDialog(bool open, const std::string& defaultExtension,
                         const std::string& fileName, long style, const std::string& filter,
                         wxWindow* parent, int kind);

    int GetKind() const { return m_kind; }

    // The dialog until a choice passes the check of its kind, or Cancel.
    int ShowModal() override;
    // After OK, the checked choice.
    wxString GetPath() const override;

    // The choice as the dialog's kind checks it: the path to use, or empty
    // when it is refused. A name typed without an extension that does not
    // exist takes the default extension when that file exists.
    std::string CheckChoice(const std::string& path) const;

private:
    int m_kind;
    bool m_open;
    std::string m_defaultExtension;
    wxString m_chosen; // the checked choice of the last OK
};
