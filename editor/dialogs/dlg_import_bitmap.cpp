#include "editor/dialogs/dlg_import_bitmap.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/imagjpeg.h>
#include <wx/imagpng.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/image.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"

namespace izav::dialogs {

namespace {

wxString Extension(const std::string& path) {
    const wxString name = wxString::FromUTF8(path);
    const int dot = name.Find('.', true);
    return dot == wxNOT_FOUND ? name : name.Mid(static_cast<size_t>(dot) + 1);
}

// The preview beside the file list: the picture under the cursor, scaled
// into the area and centred, or the text "No Bitmap" / "No JPG".
class CPreview : public wxPanel {
public:
    explicit CPreview(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        // The file dialog gives its extra control the size it was made with.
        SetSize(FromDIP(wxSize(240, 180)));
        SetMinSize(GetSize());
        Bind(wxEVT_PAINT, &CPreview::OnPaint, this);
        // GTK's dialog tells its extra control of a new selection or filter
        // by an update event; idle time is the other chance to look.
        Bind(wxEVT_IDLE, [this](wxIdleEvent&) { Follow(); });
        Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent&) { Follow(); });
    }

private:
    void Follow() {
        auto* dialog = dynamic_cast<wxFileDialog*>(wxGetTopLevelParent(this));
        // Before the dialog is up GTK has no filter to name (and wx asserts
        // on asking).
        if (!dialog || !dialog->IsShown())
            return;
        const wxString file = dialog->GetCurrentlySelectedFilename();
        int filter = dialog->GetCurrentlySelectedFilterIndex();
        if (filter == wxNOT_FOUND)
            filter = m_filter;
        if (file == m_file && filter == m_filter)
            return;
        m_file = file;
        m_filter = filter;
        m_image = wxImage();
        m_shown = wxBitmap();
        const std::string path = file.utf8_string();
        if (!file.empty() && IsImportablePicture(path))
            m_image = LoadPreviewPicture(path, GetClientSize());
        Refresh();
    }
    void OnPaint(wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(this);
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
        const wxSize area = GetClientSize();
        if (!m_image.IsOk()) {
            const wxString text = m_filter <= 0 ? "No Bitmap" : "No JPG";
            const wxSize ext = dc.GetTextExtent(text);
            dc.DrawText(text, (area.x - ext.x) / 2, (area.y - ext.y) / 2);
            return;
        }
        const wxSize size = PreviewSize(m_image.GetSize(), area);
        if (size.x <= 0 || size.y <= 0)
            return;
        // Scaled once per picture and area, not at every paint.
        if (!m_shown.IsOk() || m_shown.GetSize() != size)
            m_shown = wxBitmap(size == m_image.GetSize()
                                   ? m_image
                                   : m_image.Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH));
        dc.DrawBitmap(m_shown, area.x / 2 - size.x / 2, area.y / 2 - size.y / 2, true);
    }

    wxString m_file;
    int m_filter = -1;
    wxImage m_image;
    wxBitmap m_shown;
};

wxWindow* MakePreview(wxWindow* parent) {
    return new CPreview(parent);
}

} // namespace

bool IsBitmapName(const std::string& path) {
    return Extension(path).CmpNoCase("BMP") == 0;
}

bool IsJpgName(const std::string& path) {
    const wxString ext = Extension(path);
    return ext.CmpNoCase("JPG") == 0 || ext.CmpNoCase("JPEG") == 0;
}

bool IsPngName(const std::string& path) {
    return Extension(path).CmpNoCase("PNG") == 0;
}

bool IsImportablePicture(const std::string& path) {
    return IsBitmapName(path) || IsJpgName(path) || IsPngName(path);
}

wxImage LoadPreviewPicture(const std::string& path, wxSize area) {
    if (IsJpgName(path)) {
        // A photograph of many megapixels is decoded at a fraction of its
        // size, which is all the preview shows of it.
        std::vector<std::uint8_t> bytes;
        izav::Image decoded;
        if (!izav::ReadFileBytes(std::filesystem::u8path(path), bytes) ||
            !izav::DecodeJpegToFit(bytes, area.x, area.y, decoded))
            return {};
        const int w = decoded.GetWidth(), h = decoded.GetHeight();
        wxImage image(w, h, false);
        for (int y = 0; y < h; ++y)
            std::memcpy(image.GetData() + std::size_t(y) * w * 3, decoded.Row(y),
                        std::size_t(w) * 3);
        return image;
    }
    wxLogNull quiet; // a damaged file shows the text
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(path)) || !image.IsOk())
        return {};
    return image;
}

wxSize PreviewSize(wxSize picture, wxSize area) {
    const long long w = picture.x, h = picture.y, W = area.x, H = area.y;
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return wxSize(0, 0);
    if (w <= W && h <= H)
        return picture;
    // h / H > w / W, without rounding.
    if (h * W > w * H)
        return wxSize(static_cast<int>(w * H / h), static_cast<int>(H));
    return wxSize(static_cast<int>(W), static_cast<int>(h * W / w));
}

std::vector<std::string> SortFileNamesOnName(std::vector<std::string> names) {
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return wxString::FromUTF8(a).CmpNoCase(wxString::FromUTF8(b)) < 0;
    });
    return names;
}

CDlgImportBitmap::CDlgImportBitmap(wxWindow* parent, const wxString& defaultFile,
                                   const wxString& filter, bool multiple)
    : wxFileDialog(parent, wxFileSelectorPromptStr, wxString(), defaultFile, filter,
                   wxFD_OPEN | wxFD_FILE_MUST_EXIST | (multiple ? wxFD_MULTIPLE : 0)) {
    // The preview reads JPEG and PNG files as well.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    SetExtraControlCreator(&MakePreview);
}

int CDlgImportBitmap::ShowModal() {
    for (;;) {
        const int answer = wxFileDialog::ShowModal();
        if (answer != wxID_OK)
            return answer;
        wxArrayString paths;
        if (HasFlag(wxFD_MULTIPLE))
            GetPaths(paths);
        else if (!GetPath().empty())
            paths.Add(GetPath());
        std::vector<std::string> names;
        for (const wxString& p : paths)
            names.push_back(p.utf8_string());
        const bool allPictures =
            !names.empty() && std::all_of(names.begin(), names.end(), IsImportablePicture);
        if (allPictures) {
            m_fileNames = SortFileNamesOnName(std::move(names));
            return wxID_OK;
        }
        izav::Notifier().MessageBox(izav::IDS_IMPORT_FILES_REFUSED, izav::MsgButtons::OK,
                                    izav::MsgIcon::Warning);
    }
}

} // namespace izav::dialogs
