// The memory-card dialogs: pick a configuration file from a card's folder
// "\Vevarud\VIZ" (CDlgMmcImport), or choose the card and the file name for
// an export (CDlgMmcExport). Both list the removable drives, the card's
// configuration files in name order, and lines that say why there are none.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "editor/documents/shell_services.h"
#include "editor/shell/removable_media.h"

class wxButton;
class wxChoice;
class wxListBox;
class wxTextCtrl;

// What the two dialogs share: the drive list, the folder, the file list.
class CDlgMmcBase : public wxDialog {
public:
    enum {
        IDC_FILE_LIST = 1003,
        IDC_FOLDER = 1118,
        IDC_DRIVE = 1120,
        IDC_FILE_NAME = 1122,
        IDC_REFRESH = 1123,
    };
    static constexpr const char* kFolderText = "\\Vevarud\\VIZ";
    static constexpr const char* kNoVizText = "  No VIZ found in directory \\Vevarud\\VIZ";
    static constexpr const char* kNoVolumeText = "  No valid filesystem or no volume present";

    int GetSelectedDrive() const { return m_selectedDrive; }
    const std::vector<izav::CRemovableDrive>& GetDrives() const { return m_drives; }
    wxChoice* GetDriveList() const { return m_driveList; }
    wxListBox* GetFileList() const { return m_fileList; }
    wxButton* GetOkButton() const { return m_ok; }

    // The handlers, public for the tests that drive them.
    void OnRefresh();
    void OnDriveChosen(int position);
    void OnFileSelected();
    virtual void OnOK() = 0;

protected:
    CDlgMmcBase(wxWindow* parent, const char* caption, const char* okLabel, bool withName,
                std::unique_ptr<izav::IRemovableMedia> media);
    void InitDrives();
    // Ends the modal run with OK (outside one, only the answer is set).
    void Finish();
    void FillDriveList();
    void SelectDrive(int drive);
    void RefreshFileList();
    // The card folder of the selected drive; empty without one.
    std::filesystem::path SelectedFolder() const;
    bool IsExport() const { return m_nameEdit != nullptr; }
    virtual void OnFileChosen(const std::string& name) = 0;

    wxTextCtrl* m_nameEdit = nullptr; // export only

private:
    std::unique_ptr<izav::IRemovableMedia> m_media;
    std::vector<izav::CRemovableDrive> m_drives;
    int m_selectedDrive = -1;
    wxChoice* m_driveList = nullptr;
    wxTextCtrl* m_folder = nullptr;
    wxListBox* m_fileList = nullptr;
    wxButton* m_ok = nullptr;
};

class CDlgMmcImport : public CDlgMmcBase {
public:
    enum { IDD = 491 };
    explicit CDlgMmcImport(wxWindow* parent, std::unique_ptr<izav::IRemovableMedia> media = {});
    // The card folder followed by the chosen name; empty when none was chosen.
    std::string GetFilePath() const;
    void OnOK() override;

private:
    void OnFileChosen(const std::string& name) override { m_fileName = name; }
    std::string m_fileName;
};

class CDlgMmcExport : public CDlgMmcBase {
public:
    enum { IDD = 494 };
    explicit CDlgMmcExport(wxWindow* parent, std::unique_ptr<izav::IRemovableMedia> media = {});
    // Presets the name; shown (and checked) when the dialog starts.
    void SetFileName(const std::string& name);
    const std::string& GetFileName() const { return m_fileName; }
    std::string GetTargetPath() const;
    void OnOK() override;
    // The file name edit changed.
    void OnNameChanged();
    wxTextCtrl* GetNameEdit() const { return m_nameEdit; }

private:
    void OnFileChosen(const std::string& name) override;
    std::string m_fileName; // the last accepted name
};

// The export dialog as the documents ask for it.
class CMmcExportDialogWx : public IMmcExportDialog {
public:
    explicit CMmcExportDialogWx(wxWindow* parent) : m_dialog(parent) {}
    void SetFileName(const std::string& name) override { m_dialog.SetFileName(name); }
    bool DoModal() override { return m_dialog.ShowModal() == wxID_OK; }
    std::string GetTargetPath() const override { return m_dialog.GetTargetPath(); }

private:
    CDlgMmcExport m_dialog;
};
