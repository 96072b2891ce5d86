/*
 * Lets the user pick a new configuration, an existing file or an import, and leaves the answer in
 * m_result, m_path and m_importTemporary for the caller. Each choice pairs a radio button with a
 * list; m_choice names the current pair, and Choose and OnListFocus keep button, selection and
 * m_choice in step. OK goes through OnOK to one of the three Take methods, which returns false to
 * keep the dialog open.
 */
#include "editor/shell/dlg_welcome.h"

#include <cctype>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>

#include "editor/documents/commands.h"
#include "editor/documents/settings_names.h"
#include "editor/documents/shell_services.h"
#include "editor/docview/command_ids.h"
#include "editor/model/trace_log.h"
#include "editor/shell/dlg_custom_file.h"
#include "editor/shell/import_rules.h"
#include "editor/shell/main_frame.h"
#include "platform/registry.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kImportFilter = "Vevarud Configuration File(*.viz)|*.zev|||";
constexpr char kImportTitle[] = "Import zev";
// Both values are positions in m_images and follow the order of the Add calls in LoadIcons: the
// folder goes in first and gets 0, the file second and gets 1.
constexpr int kImageMoreFiles = 0; // icon 147
constexpr int kImageFile = 1;      // icon 303
constexpr int kColumnWidth = 600;

// The folder a file dialog starts in for a setting that holds a file's path.
std::string FolderOf(const std::string& path) {
    if (path.empty())
        return {};
    // The error_code overload keeps is_directory from throwing for a path that cannot be reached;
    // it answers false and the parent is used. /data/a.viz gives /data, an existing directory
    // gives itself, and a bare a.viz gives an empty string, for which AskFileToOpen sets no
    // folder.
    std::error_code ec;
    const fs::path p(path);
    return fs::is_directory(p, ec) ? path : p.parent_path().string();
}

wxString Wx(const std::string& utf8) {
    return wxString::FromUTF8(utf8);
}

} // namespace

std::optional<std::string> izav::AskFileToOpen(wxWindow* parent, int kind, const std::string& title,
                                               const std::string& lastPath) {
    IApplication* app = izav::App();
    const bool import = kind == CDlgCustomFileDialog::kImportOlder;
    const std::string extension = app ? app->GetExtension() : std::string(kVizExtension);
    const std::string filter =
        import ? std::string(kImportFilter)
               : (app ? app->GetFilter() : std::string(kVizFileFilter) + "All Files (*.*)|*.*||");
    CDlgCustomFileDialog dialog(true, extension, import ? "*.zev" : "",
                                wxFD_OPEN | wxFD_FILE_MUST_EXIST, filter, parent, kind);
    dialog.SetTitle(Wx(title));
    if (const std::string folder = FolderOf(lastPath); !folder.empty())
        dialog.SetDirectory(Wx(folder));
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    const std::string path = dialog.GetPath().utf8_string();
    if (path.empty())
        return std::nullopt;
    return path;
}

CDlgRIV4100Welcome::CDlgRIV4100Welcome(CMainFrame* frame, CRegistry& registry,
                                       fs::path applicationFolder)
    : wxDialog(nullptr, wxID_ANY, "Welcome", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      m_frame(frame), m_registry(registry), m_applicationFolder(std::move(applicationFolder)) {
    // Build comes first: OnInitDialog fills the lists made there and sets a focus whose event goes
    // to the handlers bound there.
    Build();
    OnInitDialog();
}

CDlgRIV4100Welcome::~CDlgRIV4100Welcome() {
    // m_images is a member and dies before the base class destructor deletes the lists, which are
    // child windows. Without this step they would hold a pointer to a dead image list in between.
    for (wxListView* list : {m_listCreate, m_listOpen, m_listImport})
        if (list)
            list->SetImageList(nullptr, wxIMAGE_LIST_SMALL);
}

void CDlgRIV4100Welcome::Build() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Configuration file");
    wxWindow* parent = box->GetStaticBox();

    const auto row = [&](int radioId, const char* label, int listId, const wxArtID& art,
                         long radioStyle, wxRadioButton** radio, wxListView** list) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(new wxStaticBitmap(parent, wxID_ANY,
                                     wxArtProvider::GetBitmap(art, wxART_OTHER, wxSize(32, 32))),
                  0, wxALIGN_TOP | wxRIGHT, 8);
        auto* column = new wxBoxSizer(wxVERTICAL);
        *radio =
            new wxRadioButton(parent, radioId, label, wxDefaultPosition, wxDefaultSize, radioStyle);
        column->Add(*radio, 0, wxBOTTOM, 4);
        *list = new wxListView(parent, listId, wxDefaultPosition, wxSize(kColumnWidth + 24, 84),
                               wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_NO_HEADER | wxBORDER_SUNKEN);
        column->Add(*list, 1, wxEXPAND);
        line->Add(column, 1, wxEXPAND);
        box->Add(line, 1, wxEXPAND | wxALL, 6);
    };
    // wxRB_GROUP starts the group and the two later buttons, made with style 0, join it by
    // creation order. If another row is put first, the flag must move to it.
    row(IDC_RADIO_CREATE, "&Create a new configuration file:", IDC_LIST_CREATE, wxART_NEW,
        wxRB_GROUP, &m_radioCreate, &m_listCreate);
    row(IDC_RADIO_OPEN, "&Open an existing configuration file:", IDC_LIST_OPEN, wxART_FILE_OPEN, 0,
        &m_radioOpen, &m_listOpen);
    row(IDC_RADIO_IMPORT, "&Import an existing configuration file:", IDC_LIST_IMPORT,
        wxART_FILE_OPEN, 0, &m_radioImport, &m_listImport);
    top->Add(box, 1, wxEXPAND | wxALL, 10);

    m_check = new wxCheckBox(this, IDC_CHECK_STARTUP,
                             "Show this &dialog at start-up of the application.");
    top->Add(m_check, 0, wxLEFT | wxRIGHT, 12);
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(top);
    CentreOnScreen();

    // Takes the place of wxDialog's own OK handling, which would close the window at once; OnOK
    // closes it only for a completed choice. Cancel has no handler here and keeps the toolkit's
    // behaviour.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    m_radioCreate->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnCreate(); });
    m_radioOpen->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnOpen(); });
    m_radioImport->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnImport(); });
    const std::pair<wxListView*, int> lists[] = {
        {m_listOpen, kChoiceOpen}, {m_listImport, kChoiceImport}, {m_listCreate, kChoiceCreate}};
    for (const auto& [list, choice] : lists) {
        // A lambda in C++17 may not capture a structured binding, hence the plain copy.
        const int value = choice;
        list->Bind(wxEVT_SET_FOCUS, [this, value](wxFocusEvent& event) {
            event.Skip();
            OnListFocus(value);
        });
        // A double click reads the controls and acts as OK.
        list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnOK(); });
    }
    Bind(wxEVT_CHAR_HOOK, &CDlgRIV4100Welcome::OnCharHook, this);
    m_listOpen->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        OnOpenListKillFocus();
    });
}

void CDlgRIV4100Welcome::LoadIcons() {
    const wxSize size(16, 16);
    m_images.Add(wxArtProvider::GetBitmap(wxART_FOLDER_OPEN, wxART_LIST, size));
    m_images.Add(wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_LIST, size));
    // SetImageList leaves the ownership with the dialog; AssignImageList would have each list
    // delete the shared object.
    for (wxListView* list : {m_listCreate, m_listOpen, m_listImport})
        list->SetImageList(&m_images, wxIMAGE_LIST_SMALL);
}

void CDlgRIV4100Welcome::OnInitDialog() {
    IZAV_TRACE_FN("CDlgRIV4100Welcome::OnInitDialog");
    LoadIcons();
    for (wxListView* list : {m_listCreate, m_listOpen, m_listImport})
        list->InsertColumn(0, "Items", wxLIST_FORMAT_LEFT, kColumnWidth);

    m_listCreate->InsertItem(0, "Vevarud", kImageFile);

    // Row 0 is the browsing entry in this list and in the import list. TakeOpen and TakeImport
    // tell it by its index, so the paths must start at row 1.
    m_listOpen->InsertItem(0, kMoreFiles, kImageMoreFiles);
    // Asks for five recent files. An empty slot leaves no blank row, since each path goes in at
    // the current count: if only the first and third slots are filled, they become rows 1 and 2.
    if (IApplication* app = izav::App())
        for (int id = ID_FILE_MRU_FIRST; id <= ID_FILE_MRU_FIRST + 4; ++id)
            if (const std::string path = app->GetRecentFile(id); !path.empty())
                m_listOpen->InsertItem(m_listOpen->GetItemCount(), Wx(path), kImageFile);

    m_listImport->InsertItem(0, kMoreFiles, kImageMoreFiles);
    for (const std::string& path : izav::ReadImportFileList(m_registry))
        if (!path.empty())
            m_listImport->InsertItem(m_listImport->GetItemCount(), Wx(path), kImageFile);

    // The choice and its row are set before SetFocus, so that the focus event finds both in place
    // and OnListFocus need not go through Choose. A stored value outside 0 to 2 gets no list and
    // no selection; OnOK then keeps the dialog open until a choice is made.
    m_choice = static_cast<int>(izav::settings::ReadWelcomeChoice());
    if (wxListView* list = GetList(m_choice)) {
        SelectItem(list, 0, true);
        list->SetFocus();
    }
    m_showAtStartup = izav::settings::ReadWelcome() ? 1 : 0;
    UpdateData(false);
}

wxListView* CDlgRIV4100Welcome::GetList(int choice) const {
    switch (choice) {
    case kChoiceOpen:
        return m_listOpen;
    case kChoiceImport:
        return m_listImport;
    case kChoiceCreate:
        return m_listCreate;
    default:
        return nullptr;
    }
}

wxRadioButton* CDlgRIV4100Welcome::GetRadio(int choice) const {
    switch (choice) {
    case kChoiceOpen:
        return m_radioOpen;
    case kChoiceImport:
        return m_radioImport;
    case kChoiceCreate:
        return m_radioCreate;
    default:
        return nullptr;
    }
}

// True reads the check box into m_showAtStartup; false writes the check box and the radio button
// of m_choice. Setting a radio button in code raises no wxEVT_RADIOBUTTON, so this does not loop
// back into Choose.
void CDlgRIV4100Welcome::UpdateData(bool save) {
    // The choice follows the buttons through their handlers and the lists'
    // focus; a toolkit group always has one button on, even while the
    // remembered choice names none.
    if (save) {
        m_showAtStartup = m_check->GetValue() ? 1 : 0;
        return;
    }
    m_check->SetValue(m_showAtStartup == 1);
    if (wxRadioButton* radio = GetRadio(m_choice))
        radio->SetValue(true);
}

void CDlgRIV4100Welcome::SelectItem(wxListView* list, long item, bool select) {
    if (item < 0 || item >= list->GetItemCount())
        return;
    list->Select(item, select);
    if (select)
        list->Focus(item);
}

void CDlgRIV4100Welcome::OnCreate() {
    Choose(kChoiceCreate, true);
}

void CDlgRIV4100Welcome::OnOpen() {
    Choose(kChoiceOpen, true);
}

void CDlgRIV4100Welcome::OnImport() {
    Choose(kChoiceImport, true);
}

// The choice must be one of the Choice values, since GetList's answer is used unchecked below.
// Example: row 3 of the Open list is remembered and Create is picked, so row 3 is cleared; picking
// Open again finds no selection there and selects row 3 again.
void CDlgRIV4100Welcome::Choose(int choice, bool focus) {
    // Reads the check box first, or the UpdateData(false) at the end would put an older state over
    // the user's click.
    UpdateData(true);
    m_listCreate->Enable();
    SelectItem(m_listCreate, 0, choice == kChoiceCreate);
    if (choice == kChoiceOpen) {
        if (const long selected = m_listOpen->GetFirstSelected(); selected != -1)
            m_rememberedOpen = selected;
        SelectItem(m_listOpen, m_rememberedOpen, true);
    } else {
        SelectItem(m_listOpen, m_rememberedOpen, false);
    }
    SelectItem(m_listImport, 0, choice == kChoiceImport);
    // The focus event may arrive while m_choice still holds the old value; OnListFocus then calls
    // Choose with focus false, which ends the chain.
    if (focus)
        GetList(choice)->SetFocus();
    m_choice = choice;
    UpdateData(false);
}

void CDlgRIV4100Welcome::OnListFocus(int choice) {
    // A list reached by the keyboard (Tab) or a click is the choice with its
    // entry chosen, as its radio button would make it: Enter then confirms it.
    if (GetList(choice)->GetFirstSelected() == -1 || choice != m_choice) {
        Choose(choice, false);
        return;
    }
    m_choice = choice;
    UpdateData(false);
}

void CDlgRIV4100Welcome::OnCharHook(wxKeyEvent& event) {
    // The radio buttons' mnemonics take their row as a click does: the
    // toolkit alone would only move the focus onto the button.
    if (event.GetModifiers() == wxMOD_ALT) {
        int choice = -1;
        switch (std::toupper(event.GetKeyCode())) {
        case 'C':
            choice = kChoiceCreate;
            break;
        case 'O':
            choice = kChoiceOpen;
            break;
        case 'I':
            choice = kChoiceImport;
            break;
        default:
            break;
        }
        if (choice != -1) {
            Choose(choice, true);
            return;
        }
    }
    // Keys not taken above go on to the dialog and the focused control; without Skip, Tab, Enter
    // and Escape would stop here.
    event.Skip();
}

// Keeps the row selected when the focus leaves the list; Choose clears and later reselects by this
// index. With no selection the earlier index stays.
void CDlgRIV4100Welcome::OnOpenListKillFocus() {
    if (const long selected = m_listOpen->GetFirstSelected(); selected != -1)
        m_rememberedOpen = selected;
}

void CDlgRIV4100Welcome::OnOK() {
    IZAV_TRACE_FN("CDlgRIV4100Welcome::OnOK");
    UpdateData(true);
    // Drops the answer of an earlier OK, so that a cancelled attempt leaves no old path or import
    // mark. The -1 stays for open and import; TakeCreate changes it.
    m_result = -1;
    m_path.clear();
    m_importTemporary = false;
    // Written on every OK, also when nothing is chosen.
    izav::settings::WriteWelcome(m_showAtStartup == 1);

    bool chosen = false;
    switch (m_choice) {
    case kChoiceOpen:
        chosen = TakeOpen();
        break;
    case kChoiceImport:
        chosen = TakeImport();
        break;
    case kChoiceCreate:
        chosen = TakeCreate();
        break;
    default:
        break;
    }
    if (!chosen)
        return;
    // Reached only with a completed choice, so cancelling the file dialog leaves the stored choice
    // as it was.
    izav::settings::WriteWelcomeChoice(static_cast<uint32_t>(m_choice));
    // EndModal is valid only while ShowModal runs; a direct call of OnOK just records the return
    // code.
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

bool CDlgRIV4100Welcome::TakeOpen() {
    const long item = m_listOpen->GetFirstSelected();
    if (item == -1)
        return false;
    if (item != 0) {
        if (m_frame)
            m_frame->SetRecentFileMark(true);
        m_path = m_listOpen->GetItemText(item).utf8_string();
        return true;
    }
    const std::optional<std::string> chosen = izav::AskFileToOpen(
        this, CDlgCustomFileDialog::kOpenConfiguration, "Open", izav::settings::ReadFileOpenPath());
    if (!chosen)
        return false; // the welcome dialog stays with its state
    izav::settings::WriteFileOpenPath(*chosen);
    m_path = *chosen;
    return true;
}

bool CDlgRIV4100Welcome::TakeImport() {
    const long item = m_listImport->GetFirstSelected();
    if (item == -1)
        return false;
    std::string source;
    // Every import of this editor is made for the one family it edits unless
    // the last configuration window said otherwise.
    int kind = izav::ImportKindFromSetting(izav::settings::ReadLastDocumentType());
    if (item == 0) {
        const std::optional<std::string> chosen =
            izav::AskFileToOpen(this, CDlgCustomFileDialog::kImportOlder, kImportTitle,
                                m_registry.GetImportFilePath(izav::ImportFileValueName(1)));
        if (!chosen)
            return false;
        source = *chosen;
        kind = 1; // the filter's one entry
    } else {
        source = m_listImport->GetItemText(item).utf8_string();
    }
    const fs::path target = izav::ImportTargetPath(m_applicationFolder, source);
    izav::AddToImportFileList(m_registry, source);
    if (m_frame) {
        // The conversion takes the target first and the source second; both are strings, so
        // swapping them would still compile.
        m_frame->SetImportKind(kind);
        m_frame->ConvertZEVToVIZ(target.string(), source);
    }
    // The mark belongs to m_path: the caller deletes the file named there, so it must be the
    // converted target and never the source.
    m_importTemporary = true;
    m_path = target.string();
    return true;
}

bool CDlgRIV4100Welcome::TakeCreate() {
    if (m_listCreate->GetFirstSelected() == -1)
        return false;
    // m_path stays empty here; the result alone tells the caller what was chosen.
    m_result = kResultCreate;
    if (IApplication* app = izav::App())
        app->SetNewConfiguration();
    return true;
}
