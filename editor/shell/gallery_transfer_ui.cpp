// The main window's gallery export and import commands and the dialogs the
// shell puts behind the views' and the frame's seams.
#include <wx/app.h>
#include <wx/busyinfo.h>
#include <wx/filedlg.h>
#include <wx/utils.h>

#include "editor/dialogs/dlg_grid_border.h"
#include "editor/dialogs/dlg_import_gallery.h"
#include "editor/dialogs/dlg_label.h"
#include "editor/documents/shell_services.h"
#include "editor/gallery/connect_texts.h"
#include "editor/gallery/gallery_transfer.h"
#include "editor/model/trace_log.h"
#include "editor/shell/main_frame.h"
#include "editor/shell/shell_services_wx.h"
#include "editor/views/label_dialog.h"
#include "platform/app_paths.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"
#include "platform/string_table.h"

namespace {

constexpr const char* kGefFilter = "Gallery Export Files (*.gef)|*.gef|All Files (*.*)|*.*";

// The label dialog behind the selection's Label operation.
class CLabelDialogAdapter : public ILabelDialog {
public:
    void SetLabel(const std::string& label) override { m_dialog.SetLabelText(label); }
    std::string GetLabel() const override { return m_dialog.GetLabelText(); }
    bool DoModal() override { return m_dialog.ShowModal() == wxID_OK; }

private:
    mutable izav::dialogs::CDlgLabel m_dialog{wxTheApp ? wxTheApp->GetTopWindow() : nullptr};
};

// An open Gallery sheet shows the database being replaced: it is closed
// around the command and opened again after it.
class CGallerySheetPause {
public:
    explicit CGallerySheetPause(CMainFrame& frame) : m_frame(frame) {
        m_wasOpen = m_frame.GetModeless(CMainFrame::Modeless::Gallery) != nullptr;
        if (m_wasOpen)
            m_frame.OnToolsGallery();
    }
    ~CGallerySheetPause() {
        if (m_wasOpen && !m_frame.GetModeless(CMainFrame::Modeless::Gallery))
            m_frame.OnToolsGallery();
    }

private:
    CMainFrame& m_frame;
    bool m_wasOpen = false;
};

} // namespace

namespace izav {

void InstallShellDialogs() {
    izav::views::SetLabelDialogFactory(
        [] { return std::unique_ptr<ILabelDialog>(new CLabelDialogAdapter()); });
    CMainFrame::SetModelessFactory(CMainFrame::Modeless::GridBorder, [](CMainFrame& owner) {
        auto* dialog = new izav::dialogs::CDlgGridBorderSettings(&owner, nullptr);
        wxWeakRef<wxWindow> self(dialog);
        CMainFrame* frame = &owner;
        // Codes go to the owner at once; code 1 from the owner closes it.
        dialog->SetReporter([frame, self](int code) {
            wxCommandEvent event(EVT_TRX_MODELESS_CODE);
            event.SetInt(code);
            event.SetEventObject(self.get());
            frame->ProcessWindowEvent(event);
        });
        dialog->Bind(EVT_TRX_MODELESS_CODE, [dialog](wxCommandEvent& event) {
            dialog->OwnMessageHandler(event.GetInt());
        });
        return static_cast<wxWindow*>(dialog);
    });
}

} // namespace izav

void CMainFrame::OnFileGalleryExport() {
    IZAV_TRACE(TRACE_COMMAND, "CMainFrame::OnFileGalleryExport");
    wxBusyCursor wait;
    IApplication* app = izav::App();
    if (!app)
        return;
    // The gallery must open. A connection the Gallery window holds already
    // shows that it does; closing it would leave the window working on none
    // (its changes not stored, though it shows them).
    if (!app->GetDatabaseGallery()) {
        if (!app->OpenDatabaseGallery(izav::GalleryConnectText()))
            return;
        app->CloseDatabaseGallery();
    }
    // Only the program's own gallery folder is packed, whatever the data
    // source's settings name.
    const std::filesystem::path folder = izav::ApplicationFolder() / "Gallery";

    wxFileDialog dialog(nullptr, wxFileSelectorPromptStr, wxString(), "Gallery.gef",
                        wxString::FromUTF8(izav::MakeWxFileFilter(kGefFilter)),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxBusyCursor waitAgain;
    SetStatusText("Exporting gallery database...");
    std::filesystem::path target(dialog.GetPath().utf8_string());
    if (target.extension().empty())
        target += ".gef";
    const bool ok = izav::ExportGalleryFolder(folder, target);
    izav::Notifier().MessageBox(ok ? izav::IDS_GALLERY_EXPORTED : izav::IDS_GALLERY_EXPORT_FAILED,
                                izav::MsgButtons::OK,
                                ok ? izav::MsgIcon::Information : izav::MsgIcon::Error);
    SetStatusText("Ready");
}

void CMainFrame::OnFileGalleryImport() {
    IZAV_TRACE(TRACE_COMMAND, "CMainFrame::OnFileGalleryImport");
    wxBusyCursor wait;
    wxFileDialog dialog(nullptr, wxFileSelectorPromptStr, wxString(), "Gallery.gef",
                        wxString::FromUTF8(izav::MakeWxFileFilter(kGefFilter)),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const std::filesystem::path archive(dialog.GetPath().utf8_string());
    if (!izav::IsImportableGalleryComment(izav::ReadGalleryComment(archive))) {
        izav::Notifier().MessageBox(izav::IDS_GALLERY_IMPORT_REFUSED, izav::MsgButtons::OK,
                                    izav::MsgIcon::Error);
        return;
    }
    const int answer = izav::dialogs::CDlgImportGallery(this).DoModal();
    if (answer != izav::dialogs::CDlgImportGallery::kMerge &&
        answer != izav::dialogs::CDlgImportGallery::kReplace)
        return;
    CGallerySheetPause pause(*this);
    wxBusyCursor waitAgain;
    SetStatusText("Importing gallery database...");
    const auto result =
        izav::ImportGalleryArchive(izav::App(), izav::ApplicationFolder(), archive,
                                   answer == izav::dialogs::CDlgImportGallery::kReplace);
    const bool ok = result == izav::GalleryImportResult::Imported;
    // Every failure says so; none ends silently.
    izav::Notifier().MessageBox(ok ? izav::IDS_GALLERY_IMPORTED : izav::IDS_GALLERY_IMPORT_FAILED,
                                izav::MsgButtons::OK,
                                ok ? izav::MsgIcon::Information : izav::MsgIcon::Error);
    SetStatusText("Ready");
}
