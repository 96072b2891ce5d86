// The welcome dialog: create a new configuration, open a recent or another
// file, or import an older binary file (converted here before the dialog
// ends). The main frame shows it at start and for New, then reads the result
// (4: create; -1: open GetPath()) and, for an import, deletes the converted
// file after opening it (IsImportTemporary).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <wx/dialog.h>
#include <wx/imaglist.h>

class CMainFrame;
class CRegistry;
class wxWindow;

namespace izav {
// The editor's file dialog for opening (kind 1) or picking an older file to
// import (kind 3), starting in the folder of `lastPath`; the checked choice,
// or nothing for Cancel.
std::optional<std::string> AskFileToOpen(wxWindow* parent, int kind, const std::string& title,
                                         const std::string& lastPath);
} // namespace izav
class wxCheckBox;
class wxKeyEvent;
class wxListEvent;
class wxListView;
class wxRadioButton;

class CDlgRIV4100Welcome : public wxDialog {
public:
    enum {
        IDD = 344,
        IDC_RADIO_CREATE = 1012,
        IDC_RADIO_OPEN = 1013,
        IDC_CHECK_STARTUP = 1014,
        IDC_LIST_CREATE = 1015,
        IDC_LIST_OPEN = 1016,
        IDC_LIST_IMPORT = 1017,
        IDC_RADIO_IMPORT = 1102,
    };
    enum Choice { kChoiceOpen = 0, kChoiceImport = 1, kChoiceCreate = 2 };
    static constexpr int kResultCreate = 4;
    static constexpr const char* kMoreFiles = "More Files...";

    // `frame` converts an import and receives the recent-file mark; the
    // dialog has no parent window.
    CDlgRIV4100Welcome(CMainFrame* frame, CRegistry& registry,
                       std::filesystem::path applicationFolder);
    // The lists let go of the shared image list, which goes before them.
    ~CDlgRIV4100Welcome() override;

    int GetResult() const { return m_result; }
    const std::string& GetPath() const { return m_path; }
    // The path is a converted import for the caller to delete after opening.
    bool IsImportTemporary() const { return m_importTemporary; }
    int GetChoice() const { return m_choice; }

    // The handlers, public for the tests that drive them.
    void OnOK();
    void OnCreate();
    void OnOpen();
    void OnImport();
    void OnListFocus(int choice);
    void OnOpenListKillFocus();
    wxListView* GetList(int choice) const;
    wxRadioButton* GetRadio(int choice) const;
    wxCheckBox* GetStartupCheck() const { return m_check; }
    int GetRememberedOpenEntry() const { return m_rememberedOpen; }

private:
    void OnInitDialog();
    void LoadIcons();
    void Build();
    void UpdateData(bool save);
    // What a radio button does: its list's entry chosen, the others' not;
    // the list takes the focus when `focus`.
    void Choose(int choice, bool focus);
    void OnCharHook(wxKeyEvent& event);
    void SelectItem(wxListView* list, long item, bool select);
    bool TakeOpen();
    bool TakeImport();
    bool TakeCreate();

    CMainFrame* m_frame;
    CRegistry& m_registry;
    std::filesystem::path m_applicationFolder;

    wxListView* m_listImport = nullptr;
    wxListView* m_listOpen = nullptr;
    wxListView* m_listCreate = nullptr;
    wxCheckBox* m_check = nullptr;
    wxRadioButton* m_radioOpen = nullptr;
    wxRadioButton* m_radioImport = nullptr;
    wxRadioButton* m_radioCreate = nullptr;
    wxImageList m_images{16, 16, true, 8};

    int m_showAtStartup = 0;
    int m_choice = -1;
    std::string m_path;
    int m_result = -1;
    long m_rememberedOpen = 0;
    bool m_importTemporary = false;
};
