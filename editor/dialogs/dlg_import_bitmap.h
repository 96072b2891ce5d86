// The file dialog that imports pictures (BMP, JPEG, PNG) with a preview of
// the file under the cursor. The property pages open it for one file, the
// gallery for several. Only the names' extensions are looked at.
#pragma once

#include <string>
#include <vector>

#include <wx/filedlg.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

namespace izav::dialogs {

// The text after the last '.', compared without case.
bool IsBitmapName(const std::string& path);
bool IsJpgName(const std::string& path);
bool IsPngName(const std::string& path);
// One of the three kinds.
bool IsImportablePicture(const std::string& path);

// The size a w x h picture is shown at in a W x H area: its own when it
// fits, else scaled down keeping its proportions (truncated).
wxSize PreviewSize(wxSize picture, wxSize area);

// The picture the preview shows for a file (UTF-8 path) in an area of that
// size: a JPEG decoded at the smallest reduction that still covers the
// area, other kinds whole. Not ok when the file cannot be read.
wxImage LoadPreviewPicture(const std::string& path, wxSize area);

// The names sorted by their whole path without regard to case; equal names
// keep their order.
std::vector<std::string> SortFileNamesOnName(std::vector<std::string> names);

class CDlgImportBitmap : public wxFileDialog {
public:
    CDlgImportBitmap(wxWindow* parent, const wxString& defaultFile, const wxString& filter,
                     bool multiple);

    // Runs the dialog; on OK every chosen name must be a picture, else the
    // warning "It is not possible to import the selected file(s)" comes and
    // the dialog runs again. wxID_OK or wxID_CANCEL.
    int ShowModal() override;

    // The chosen path names (UTF-8), sorted, valid after wxID_OK.
    const std::vector<std::string>& GetFileNames() const { return m_fileNames; }

private:
    std::vector<std::string> m_fileNames;
};

} // namespace izav::dialogs
