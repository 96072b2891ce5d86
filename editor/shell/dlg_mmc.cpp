/*
 * Runs the memory-card dialogs for import and export on one shared base with a drive list, a file
 * list and an OK button. Data flows from the media object into m_drives, from there into the rows
 * of the drive list, and through m_selectedDrive to the folder whose files are listed, so a drive
 * must be settled before RefreshFileList runs. A picked file reaches the derived class through
 * OnFileChosen, and its OnOK decides whether the dialog ends. The export also takes a typed name,
 * so its OK button needs a readable card but no selected file.
 */
#include "editor/shell/dlg_mmc.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "editor/model/trace_log.h"
#include "editor/shell/import_rules.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"

namespace fs = std::filesystem;

namespace {

wxString Wx(const std::string& utf8) {
    return wxString::FromUTF8(utf8);
}

void Warn(izav::StringId text) {
    izav::Notifier().MessageBox(text, izav::MsgButtons::OK, izav::MsgIcon::Warning,
                                izav::kExportCaption);
}

} // namespace

// The lists stay empty here; the derived constructors fill them through InitDrives. A null `media`
// is replaced by what MakeRemovableMedia returns.
CDlgMmcBase::CDlgMmcBase(wxWindow* parent, const char* caption, const char* okLabel, bool withName,
                         std::unique_ptr<izav::IRemovableMedia> media)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_media(media ? std::move(media) : izav::MakeRemovableMedia()) {
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxFlexGridSizer(2, wxSize(8, 6));
    left->AddGrowableCol(1);
    left->Add(new wxStaticText(this, wxID_ANY, "Drive"), 0, wxALIGN_CENTER_VERTICAL);
    m_driveList = new wxChoice(this, IDC_DRIVE, wxDefaultPosition, wxSize(320, -1));
    left->Add(m_driveList, 1, wxEXPAND);
    left->Add(new wxStaticText(this, wxID_ANY, "Directory"), 0, wxALIGN_CENTER_VERTICAL);
    m_folder = new wxTextCtrl(this, IDC_FOLDER, kFolderText);
    m_folder->Disable();
    left->Add(m_folder, 1, wxEXPAND);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(left, 0, wxEXPAND);
    // With wxLB_SORT a row's position need not match the order of appending, so OnFileSelected
    // reads the row's text and does not use an index into the names.
    m_fileList = new wxListBox(this, IDC_FILE_LIST, wxDefaultPosition, wxSize(-1, 180), 0, nullptr,
                               wxLB_SINGLE | wxLB_SORT);
    column->Add(m_fileList, 1, wxEXPAND | wxTOP, 8);
    if (withName) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(new wxStaticText(this, wxID_ANY, "File name:"), 0,
                  wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        m_nameEdit = new wxTextCtrl(this, IDC_FILE_NAME, "");
        line->Add(m_nameEdit, 1);
        column->Add(line, 0, wxEXPAND | wxTOP, 8);
    }
    top->Add(column, 1, wxEXPAND | wxALL, 10);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    m_ok = new wxButton(this, wxID_OK, okLabel);
    m_ok->SetDefault();
    m_ok->Disable();
    buttons->Add(m_ok, 0, wxEXPAND | wxBOTTOM, 6);
    buttons->Add(new wxButton(this, IDC_REFRESH, "Refresh"), 0, wxEXPAND | wxBOTTOM, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxEXPAND);
    top->Add(buttons, 0, wxALL, 10);
    SetSizerAndFit(top);
    CentreOnParent();

    // The handler does not skip the event, so wxDialog's own OK handling does not end the dialog;
    // Finish does. Cancel has no handler here and keeps wxDialog's behaviour.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnRefresh(); }, IDC_REFRESH);
    m_driveList->Bind(wxEVT_CHOICE,
                      [this](wxCommandEvent& event) { OnDriveChosen(event.GetSelection()); });
    m_fileList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnFileSelected(); });
    m_fileList->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) {
        if (m_ok->IsEnabled())
            OnOK();
    });
}

void CDlgMmcBase::Finish() {
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

// The reset to -1 makes FillDriveList choose drive 0 if there is one.
void CDlgMmcBase::InitDrives() {
    m_selectedDrive = -1;
    FillDriveList();
    SelectDrive(-1);
    RefreshFileList();
    // The keyboard starts in the first field that takes it. Left to GTK, it
    // starts on Refresh whenever the drive list is empty, although the file
    // list (and the export's name) stand before it.
    for (wxWindow* field : {static_cast<wxWindow*>(m_driveList), static_cast<wxWindow*>(m_fileList),
                            static_cast<wxWindow*>(m_nameEdit)})
        if (field && field->IsEnabled()) {
            field->SetFocus();
            break;
        }
}

// Each row carries its index in m_drives as client data, which SelectDrive and OnDriveChosen read
// back. An earlier selection is kept by index while it fits the new list: with 2 chosen and three
// drives found it stays 2, with two found it becomes 0.
void CDlgMmcBase::FillDriveList() {
    m_driveList->Clear();
    m_drives = m_media->List();
    for (size_t i = 0; i < m_drives.size(); ++i) {
        m_driveList->Append(Wx(izav::DriveEntryText(m_drives[i])),
                            reinterpret_cast<void*>(static_cast<intptr_t>(i)));
        if (m_selectedDrive == -1)
            m_selectedDrive = static_cast<int>(i);
    }
    // A drive that went away since the last look is no longer chosen.
    if (m_selectedDrive >= static_cast<int>(m_drives.size()))
        m_selectedDrive = m_drives.empty() ? -1 : 0;
    // GTK gives an empty combo box no keyboard, but wx would still hand it
    // the first focus, which then falls to a button past the fields; shown
    // disabled, the empty list is passed over as the user sees it.
    m_driveList->Enable(!m_drives.empty());
}

// -1 asks for the first row. Another number is looked up in the client data, and without a match
// both the row and m_selectedDrive stay as they were. SetSelection sends no choice event, so
// OnDriveChosen is not entered again.
void CDlgMmcBase::SelectDrive(int drive) {
    if (m_driveList->IsEmpty()) {
        m_selectedDrive = -1;
        return;
    }
    if (drive == -1) {
        m_driveList->SetSelection(0);
        m_selectedDrive =
            static_cast<int>(reinterpret_cast<intptr_t>(m_driveList->GetClientData(0)));
        return;
    }
    for (unsigned i = 0; i < m_driveList->GetCount(); ++i)
        if (reinterpret_cast<intptr_t>(m_driveList->GetClientData(i)) == drive) {
            m_driveList->SetSelection(static_cast<int>(i));
            m_selectedDrive = drive;
            return;
        }
}

fs::path CDlgMmcBase::SelectedFolder() const {
    if (m_selectedDrive < 0 || m_selectedDrive >= static_cast<int>(m_drives.size()))
        return {};
    return izav::CardVizFolder(m_drives[static_cast<size_t>(m_selectedDrive)].root);
}

// OK is disabled at the start of each call: an import needs a new selection to enable it, while an
// export gets it back as soon as the drive is readable, even with no files on the card.
void CDlgMmcBase::RefreshFileList() {
    m_fileList->Clear();
    m_ok->Disable();
    if (m_selectedDrive < 0 || m_selectedDrive >= static_cast<int>(m_drives.size()))
        return;
    const izav::CRemovableDrive& drive = m_drives[static_cast<size_t>(m_selectedDrive)];
    if (!drive.readable) {
        // The message rows are not files; disabling the list keeps them from being picked, and
        // OnFileSelected tests for that as well.
        m_fileList->Append(" ");
        m_fileList->Append(kNoVolumeText);
        m_fileList->Disable();
        return;
    }
    // Only a card that can be written to takes an export.
    if (IsExport())
        m_ok->Enable();
    const std::vector<std::string> names = izav::ListCardFiles(SelectedFolder());
    for (const std::string& name : names)
        m_fileList->Append(Wx(name));
    if (names.empty()) {
        m_fileList->Append(" ");
        m_fileList->Append(kNoVizText);
        m_fileList->Disable();
    } else {
        m_fileList->Enable();
    }
}

// Only the chosen drive's entry is updated, matched by its root and in place in m_drives. The
// vector keeps its length, so the indexes held by the other rows remain valid.
void CDlgMmcBase::OnDriveChosen(int position) {
    if (position < 0 || position >= static_cast<int>(m_driveList->GetCount()))
        return;
    const int drive =
        static_cast<int>(reinterpret_cast<intptr_t>(m_driveList->GetClientData(position)));
    // The volume is read anew: a card may have come or gone.
    const std::vector<izav::CRemovableDrive> now = m_media->List();
    if (drive >= 0 && drive < static_cast<int>(m_drives.size())) {
        izav::CRemovableDrive& known = m_drives[static_cast<size_t>(drive)];
        for (const izav::CRemovableDrive& d : now)
            if (d.root == known.root)
                known = d;
        m_driveList->SetString(static_cast<unsigned>(position), Wx(izav::DriveEntryText(known)));
    }
    m_selectedDrive = drive;
    SelectDrive(drive);
    RefreshFileList();
}

// The selection is saved first because FillDriveList may change it. With 2 saved and two drives
// found, 2 < 2 fails and -1 selects the first row.
void CDlgMmcBase::OnRefresh() {
    const int drive = m_selectedDrive;
    FillDriveList();
    SelectDrive(drive < static_cast<int>(m_drives.size()) ? drive : -1);
    RefreshFileList();
}

// Losing the selection disables OK for an import but not for an export, where the name may be
// typed.
void CDlgMmcBase::OnFileSelected() {
    const int selection = m_fileList->GetSelection();
    if (selection == wxNOT_FOUND || !m_fileList->IsEnabled()) {
        if (!IsExport())
            m_ok->Disable();
        return;
    }
    m_ok->Enable();
    OnFileChosen(m_fileList->GetString(static_cast<unsigned>(selection)).utf8_string());
}

// ---- Import ----

CDlgMmcImport::CDlgMmcImport(wxWindow* parent, std::unique_ptr<izav::IRemovableMedia> media)
    : CDlgMmcBase(parent, "Import from MMC", "Import", false, std::move(media)) {
    InitDrives();
}

std::string CDlgMmcImport::GetFilePath() const {
    const fs::path folder = SelectedFolder();
    if (folder.empty() || m_fileName.empty())
        return {};
    return (folder / m_fileName).string();
}

void CDlgMmcImport::OnOK() {
    if (!GetFilePath().empty())
        Finish();
}

// ---- Export ----

CDlgMmcExport::CDlgMmcExport(wxWindow* parent, std::unique_ptr<izav::IRemovableMedia> media)
    : CDlgMmcBase(parent, "Export to MMC", "Export", true, std::move(media)) {
    m_nameEdit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnNameChanged(); });
    InitDrives();
}

// ChangeValue sends no text event, so the check is called by hand and runs once.
void CDlgMmcExport::SetFileName(const std::string& name) {
    m_nameEdit->ChangeValue(Wx(name));
    OnNameChanged();
}

// m_fileName holds the last accepted text. If it is "plant" and the next key makes a name that
// CheckExportName refuses, a warning appears and the field returns to "plant"; with nothing
// accepted yet it returns to empty.
void CDlgMmcExport::OnNameChanged() {
    GetFileList()->SetSelection(wxNOT_FOUND);
    const std::string text = m_nameEdit->GetValue().utf8_string();
    switch (izav::CheckExportName(text)) {
    case izav::ExportNameCheck::Accepted:
        m_fileName = text;
        return;
    case izav::ExportNameCheck::InvalidCharacter:
        Warn(izav::IDS_EXPORT_INVALID_NAME);
        break;
    case izav::ExportNameCheck::TooLong:
        Warn(izav::IDS_EXPORT_NAME_TOO_LONG);
        break;
    }
    // Set back without a new change event.
    m_nameEdit->ChangeValue(Wx(m_fileName));
    m_nameEdit->SetInsertionPointEnd();
}

// ChangeValue keeps OnNameChanged from running, which would clear the list selection the user has
// just made.
void CDlgMmcExport::OnFileChosen(const std::string& name) {
    m_nameEdit->ChangeValue(Wx(name));
    if (izav::CheckExportName(name) == izav::ExportNameCheck::Accepted)
        m_fileName = name;
}

std::string CDlgMmcExport::GetTargetPath() const {
    const fs::path folder = SelectedFolder();
    if (folder.empty() || m_fileName.empty())
        return {};
    return (folder / m_fileName).string();
}

// The name is completed before the overwrite question, so that the file looked for is the one
// GetTargetPath will name afterwards. Declining leaves the dialog open with the completed name in
// the field.
void CDlgMmcExport::OnOK() {
    IZAV_TRACE_FN("CDlgMmcExport::OnOK");
    if (m_fileName.empty() || SelectedFolder().empty() || !GetOkButton()->IsEnabled())
        return;
    m_fileName = izav::CompleteExportName(m_fileName);
    m_nameEdit->ChangeValue(Wx(m_fileName));
    std::error_code ec;
    if (fs::exists(GetTargetPath(), ec) &&
        izav::Notifier().MessageBox(izav::IDS_EXPORT_OVERWRITE, izav::MsgButtons::OKCancel,
                                    izav::MsgIcon::Warning,
                                    izav::kExportCaption) != izav::MsgAnswer::OK)
        return;
    Finish();
}
