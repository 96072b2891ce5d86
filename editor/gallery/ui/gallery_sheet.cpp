#include "editor/gallery/ui/gallery_sheet.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "editor/dialogs/dlg_import_bitmap.h"
#include "editor/dialogs/dlg_input_string.h"
#include "editor/documents/shell_services.h"
#include "editor/gallery/connect_texts.h"
#include "editor/gallery/gallery_database.h"
#include "editor/gallery/odbc_connection.h"
#include "editor/gallery/ui/gallery_controls.h"
#include "editor/model/trace_log.h"
#include "platform/app_paths.h"
#include "platform/registry.h"

namespace gal = izav::gallery;

namespace {

// The sheets share the application's gallery connection: the first one
// that finds it closed opens it, and the last sheet closes it, so a picker
// closing over the modeless sheet leaves the connection open.
int g_sheetsHolding = 0;
bool g_openedBySheets = false;

int ToInt(uint32_t value) {
    return static_cast<int>(value);
}

} // namespace

// --- Page base -------------------------------------------------------------

CPropPgeGal::CPropPgeGal(wxWindow* parent, const wxString& caption)
    : wxPanel(parent, wxID_ANY), m_caption(caption) {}

bool CPropPgeGal::DeleteCategory(int) {
    return false;
}
bool CPropPgeGal::RenameCategory(int, const std::string&) {
    return false;
}
bool CPropPgeGal::IsBitmapPage() const {
    return false;
}
bool CPropPgeGal::IsButtonPage() const {
    return false;
}

// --- Bitmap page -----------------------------------------------------------

CPropPgeGalBitmap::CPropPgeGalBitmap(wxWindow* parent, CPropShtGallery* sheet)
    : CPropPgeGal(parent, "Bitmaps"), m_sheet(sheet) {
    SetDlgOwner(sheet);
    auto* cats = new wxStaticBoxSizer(wxVERTICAL, this, "Categories");
    m_tree = new CTreeCtrlCategories(cats->GetStaticBox(), IDC_TREE);
    cats->Add(m_tree, 1, wxEXPAND | wxALL, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_new = new wxButton(cats->GetStaticBox(), IDC_NEW, "New category...");
    m_import = new wxButton(cats->GetStaticBox(), IDC_IMPORT, "Import...");
    buttons->Add(m_new, 0, wxRIGHT, 4);
    buttons->Add(m_import, 0);
    cats->Add(buttons, 0, wxALL, 4);
    auto* bitmaps = new wxStaticBoxSizer(wxVERTICAL, this, "Bitmaps");
    m_list = new CListBoxODBitmaps(bitmaps->GetStaticBox(), IDC_LIST);
    bitmaps->Add(m_list, 1, wxEXPAND | wxALL, 4);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(cats, 0, wxEXPAND | wxALL, 6);
    row->Add(bitmaps, 1, wxEXPAND | wxALL, 6);
    SetSizer(row);
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) { OnSelchangedCategories(); });
    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnSelchangeListBitmaps(); });
    m_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) {
        OnSelchangeListBitmaps();
        if (m_sheet && m_sheet->IsModalSheet())
            m_sheet->Choose();
    });
    m_new->Bind(wxEVT_BUTTON, &CPropPgeGalBitmap::OnNewCat, this);
    m_import->Bind(wxEVT_BUTTON, &CPropPgeGalBitmap::OnImport, this);
    // Import needs a real category; the selection decides.
    m_import->Disable();
}

gal::CBitmapPageLogic CPropPgeGalBitmap::Logic() const {
    return gal::CBitmapPageLogic(m_sheet ? m_sheet->Connection() : nullptr,
                                 CPropShtGallery::GetPathBitmaps());
}

void CPropPgeGalBitmap::OnInitDialog() {
    IZAV_TRACE(TRACE_FUNCTION, "CPropPgeGalBitmap::OnInitDialog");
    m_tree->SetParentView(this);
    m_list->SetParentView(this);
    m_list->SetDlgOwner(m_sheet);
    m_tree->Initialize();
    m_tree->AddItem(" All", -1);
    for (const auto& c : Logic().Categories())
        m_tree->AddItem(c.name, c.id);
}

bool CPropPgeGalBitmap::ShowsAll() const {
    const wxTreeItemId item = m_tree->GetSelection();
    return item.IsOk() && gal::IsAllItem(m_tree->GetText(item));
}

std::optional<int> CPropPgeGalBitmap::ShownCategory() const {
    const wxTreeItemId item = m_tree->GetSelection();
    if (!item.IsOk() || gal::IsAllItem(m_tree->GetText(item)))
        return std::nullopt;
    return m_tree->GetCategory(item);
}

void CPropPgeGalBitmap::OnSelchangedCategories() {
    IZAV_TRACE(TRACE_FREQUENT, "CPropPgeGalBitmap::OnSelchangedCategories");
    m_list->ResetContent();
    if (m_sheet)
        m_sheet->SetFullPathBitmap("");
    const wxTreeItemId item = m_tree->GetSelection();
    if (!item.IsOk()) {
        m_import->Disable();
        return;
    }
    const bool all = ShowsAll();
    m_import->Enable(!all);
    const auto folder = CPropShtGallery::GetPathBitmaps();
    m_list->Freeze();
    for (const auto& name : Logic().Bitmaps(all ? std::nullopt : ShownCategory())) {
        const int entry = m_list->AddEntry(name);
        m_list->SetItemBitmap(entry, (folder / name).string());
    }
    m_list->Thaw();
}

void CPropPgeGalBitmap::OnSelchangeListBitmaps() {
    IZAV_TRACE(TRACE_COMMAND, "CPropPgeGalBitmap::OnSelchangeListBitmaps");
    const int selected = m_list->GetSelection();
    if (!m_sheet)
        return;
    m_sheet->SetFullPathBitmap(
        selected == wxNOT_FOUND
            ? std::string()
            : (CPropShtGallery::GetPathBitmaps() / m_list->GetText(selected)).string());
}

void CPropPgeGalBitmap::NewCategory(const std::string& name) {
    const auto result = Logic().NewCategory(name);
    wxTreeItemId item;
    if (result.kind == gal::CBitmapPageLogic::NewCategoryResult::Added)
        item = m_tree->AddItem(name, result.id);
    else if (result.kind == gal::CBitmapPageLogic::NewCategoryResult::Existing)
        for (const auto& it : m_tree->Items())
            if (m_tree->GetCategory(it) == result.id)
                item = it;
    if (item.IsOk()) {
        m_tree->SelectItem(item);
        m_tree->EnsureVisible(item);
    }
}

void CPropPgeGalBitmap::ImportFiles(const std::vector<std::filesystem::path>& files) {
    const auto category = ShownCategory();
    if (!category)
        return;
    const auto folder = CPropShtGallery::GetPathBitmaps();
    for (const auto& name : Logic().Import(files, *category)) {
        const int entry = m_list->AddEntry(name);
        m_list->SetItemBitmap(entry, (folder / name).string());
    }
}

void CPropPgeGalBitmap::OnNewCat(wxCommandEvent&) {
    IZAV_TRACE(TRACE_COMMAND, "CPropPgeGalBitmap::OnNewCat");
    izav::dialogs::CDlgInputString ask(this);
    ask.SetLabel("Enter new category");
    ask.SetDlgHeader("Add category");
    if (ask.ShowModal() == wxID_OK)
        NewCategory(ask.GetInputString());
}

void CPropPgeGalBitmap::OnImport(wxCommandEvent&) {
    IZAV_TRACE(TRACE_COMMAND, "CPropPgeGalBitmap::OnImport");
    if (!ShownCategory())
        return;
    izav::dialogs::CDlgImportBitmap files(
        this, wxString(), "Bitmaps (*.bmp)|*.bmp;*.BMP|PNG Files (*.png)|*.png;*.PNG", true);
    if (files.ShowModal() != wxID_OK)
        return;
    std::vector<std::filesystem::path> chosen;
    for (const auto& name : files.GetFileNames())
        chosen.push_back(std::filesystem::u8path(name));
    ImportFiles(chosen);
}

bool CPropPgeGalBitmap::DeleteCategory(int category) {
    return Logic().DeleteCategory(category);
}

bool CPropPgeGalBitmap::RenameCategory(int category, const std::string& name) {
    return Logic().RenameCategory(category, name);
}

bool CPropPgeGalBitmap::DeleteBitmap(const std::string& fileName) {
    return Logic().DeleteBitmap(fileName);
}

bool CPropPgeGalBitmap::DeleteBitmap(int bitmap) {
    return Logic().DeleteBitmap(bitmap);
}

bool CPropPgeGalBitmap::DragBitmap(int category, const std::string& fileName, bool copy) {
    return Logic().DragBitmap(category, fileName, copy, ShownCategory());
}

// --- Button page -----------------------------------------------------------

CPropPgeGalButton::CPropPgeGalButton(wxWindow* parent, CPropShtGallery* sheet)
    : CPropPgeGal(parent, "Buttons"), m_sheet(sheet) {
    SetDlgOwner(sheet);
    auto* cats = new wxStaticBoxSizer(wxVERTICAL, this, "Categories");
    m_tree = new CTreeCtrlCategories(cats->GetStaticBox(), 1086);
    cats->Add(m_tree, 1, wxEXPAND | wxALL, 4);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(cats, 0, wxEXPAND | wxALL, 6);
    SetSizer(row);
}

void CPropPgeGalButton::OnInitDialog() {
    IZAV_TRACE(TRACE_FUNCTION, "CPropPgeGalButton::OnInitDialog");
    m_tree->SetParentView(this);
    m_tree->Initialize();
    m_tree->AddItem(" All", -1);
    COdbcConnection* c = m_sheet ? m_sheet->Connection() : nullptr;
    if (!c)
        return;
    for (const auto& row : gal::ReadCategories(c, gal::kButtonGroup))
        m_tree->AddItem(row.category.CAT_NAME, row.category.CAT_ID);
}

bool CPropPgeGalButton::RenameCategory(int category, const std::string& name) {
    COdbcConnection* c = m_sheet ? m_sheet->Connection() : nullptr;
    if (!c || name.empty() || gal::IsAllItem(name))
        return false;
    const auto existing = gal::FindCategory(c, gal::kButtonGroup, name);
    if (existing && existing->category.CAT_ID != category)
        return false;
    return gal::RenameCategory(c, category, name);
}

// --- Sheet -----------------------------------------------------------------

CPropShtGallery::CPropShtGallery(const wxString& caption, wxWindow* parent, int firstPage)
    : m_parentWindow(parent), m_caption(caption), m_firstPage(firstPage) {
    IZAV_TRACE(TRACE_FUNCTION, "CPropShtGallery::CPropShtGallery");
    IApplication* app = izav::App();
    ICodeDatabase* db = app ? app->GetDatabaseGallery() : nullptr;
    if (!Odbc(db) && app) {
        db = app->OpenDatabaseGallery(izav::GalleryConnectText());
        if (Odbc(db))
            g_openedBySheets = true;
    }
    if (Odbc(db)) {
        m_holdsConnection = true;
        ++g_sheetsHolding;
    } else {
        IZAV_TRACE(TRACE_ERROR,
                   "CPropShtGallery::CPropShtGallery UINT -> Error openining Database");
    }
}

CPropShtGallery::~CPropShtGallery() {
    IZAV_TRACE(TRACE_FUNCTION, "CPropShtGallery::~CPropShtGallery");
    if (m_holdsConnection && --g_sheetsHolding == 0 && g_openedBySheets) {
        g_openedBySheets = false;
        if (IApplication* app = izav::App())
            app->CloseDatabaseGallery();
    }
}

COdbcConnection* CPropShtGallery::Connection() const {
    IApplication* app = izav::App();
    return m_holdsConnection && app ? Odbc(app->GetDatabaseGallery()) : nullptr;
}

std::filesystem::path CPropShtGallery::GetPathBitmaps() {
    return izav::ApplicationFolder() / "Gallery" / "Bitmaps";
}

int CPropShtGallery::ShowTab(int tab, bool exclusive) {
    if (exclusive)
        m_showBitmapPage = m_showButtonPage = false;
    if (tab == 0)
        m_showBitmapPage = true;
    else if (tab == 1)
        m_showButtonPage = true;
    else
        return tab - 1;
    return 0;
}

void CPropShtGallery::Build() {
    wxDialog::Create(m_parentWindow, wxID_ANY, m_caption, wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    m_book = new wxNotebook(this, wxID_ANY);
    if (m_showBitmapPage) {
        m_bitmapPage = new CPropPgeGalBitmap(m_book, this);
        m_book->AddPage(m_bitmapPage, m_bitmapPage->Caption());
    }
    if (m_showButtonPage) {
        m_buttonPage = new CPropPgeGalButton(m_book, this);
        m_book->AddPage(m_buttonPage, m_buttonPage->Caption());
    }
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_book, 1, wxEXPAND | wxALL, 6);
    if (m_modal) {
        auto* buttons = new wxStdDialogButtonSizer();
        buttons->AddButton(new wxButton(this, wxID_OK));
        buttons->AddButton(new wxButton(this, wxID_CANCEL));
        buttons->Realize();
        top->Add(buttons, 0, wxEXPAND | wxALL, 6);
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { Choose(); }, wxID_OK);
    }
    SetSizerAndFit(top);
    SetSize(wxSize(620, 460));
    Bind(wxEVT_CLOSE_WINDOW, &CPropShtGallery::OnClose, this);
    Bind(wxEVT_MOVE, &CPropShtGallery::OnMove, this);
    Bind(wxEVT_CHAR_HOOK, &CPropShtGallery::OnCharHook, this);
    OnInitDialog();
}

bool CPropShtGallery::Create(wxWindow* parent, long) {
    IZAV_TRACE(TRACE_FUNCTION, "CPropShtGallery::Create");
    m_parentWindow = parent;
    m_showBitmapPage = m_showButtonPage = true;
    Build();
    return true;
}

int CPropShtGallery::DoModal() {
    IZAV_TRACE(TRACE_FUNCTION, "CPropShtGallery::DoModal");
    m_modal = true;
    Build();
    const int result = ShowModal();
    return result == wxID_OK && !m_fullPath.empty() ? result : wxID_CANCEL;
}

void CPropShtGallery::Choose() {
    if (!IsModal())
        return;
    SaveSelection();
    EndModal(m_fullPath.empty() ? wxID_CANCEL : wxID_OK);
}

void CPropShtGallery::OnInitDialog() {
    IZAV_TRACE(TRACE_FUNCTION, "CPropShtGallery::OnInitDialog");
    if (m_bitmapPage)
        m_bitmapPage->OnInitDialog();
    if (m_buttonPage)
        m_buttonPage->OnInitDialog();
    RestorePosition();
    RestoreSelection();
    m_initialised = true;
}

void CPropShtGallery::SavePosition() {
    const wxRect r = GetRect();
    CRegistry reg;
    reg.SaveRegistryValue("Gallery_X", static_cast<uint32_t>(r.x));
    reg.SaveRegistryValue("Gallery_Y", static_cast<uint32_t>(r.y));
}

void CPropShtGallery::RestorePosition() {
    CRegistry reg;
    const wxPoint at(ToInt(reg.GetRegistryValue("Gallery_X")),
                     ToInt(reg.GetRegistryValue("Gallery_Y")));
    // A place off every screen (a display since removed) is not taken.
    if (wxDisplay::GetFromPoint(at) != wxNOT_FOUND)
        Move(at);
    Raise();
}

void CPropShtGallery::SaveSelection() {
    CRegistry reg;
    const int tab = m_book ? m_book->GetSelection() : wxNOT_FOUND;
    reg.SaveRegistryValue("Gallery_LastSelectedTab", static_cast<uint32_t>(tab));
    auto* page =
        m_book && tab != wxNOT_FOUND ? dynamic_cast<CPropPgeGal*>(m_book->GetPage(tab)) : nullptr;
    std::string name;
    if (page && page->Tree())
        name = page->Tree()->GetText(page->Tree()->GetSelection());
    reg.SaveRegistryText("Gallery_LastSelectedIndex", name);
    if (!page)
        reg.SaveRegistryValue("Gallery_LastIncludeActions", static_cast<uint32_t>(-1));
    else if (page == m_buttonPage)
        reg.SaveRegistryValue("Gallery_LastIncludeActions",
                              static_cast<uint32_t>(m_buttonPage->GetIncludeActions()));
}

void CPropShtGallery::RestoreSelection() {
    if (!m_book || m_book->GetPageCount() == 0)
        return;
    CRegistry reg;
    int tab = ToInt(reg.GetRegistryValue("Gallery_LastSelectedTab"));
    const std::string name = reg.GetRegistryText("Gallery_LastSelectedIndex");
    const int include = ToInt(reg.GetRegistryValue("Gallery_LastIncludeActions"));
    if (tab < 0 || tab >= static_cast<int>(m_book->GetPageCount()))
        tab = 0;
    m_book->SetSelection(tab);
    auto* page = dynamic_cast<CPropPgeGal*>(m_book->GetPage(tab));
    if (page && page->Tree()) {
        CTreeCtrlCategories* tree = page->Tree();
        wxTreeItemId item = tree->FindItem(name);
        const auto items = tree->Items();
        if (!item.IsOk() && !items.empty())
            item = items.front();
        if (item.IsOk())
            tree->SelectItem(item);
    }
    if (page == m_buttonPage && m_buttonPage)
        m_buttonPage->SetIncludeActions(include);
}

int CPropShtGallery::OwnMessageHandler(int code) {
    if (code == 1) {
        SavePosition();
        Destroy();
    }
    return 1;
}

void CPropShtGallery::OnMove(wxMoveEvent& event) {
    event.Skip();
    if (m_initialised)
        SavePosition();
}

void CPropShtGallery::OnClose(wxCloseEvent&) {
    IZAV_TRACE(TRACE_FUNCTION, "CPropShtGallery::OnClose");
    SaveSelection();
    if (IsModal()) {
        EndModal(wxID_CANCEL);
        return;
    }
    SavePosition();
    if (IMainFrame* frame = izav::MainFrame(); frame && m_parentWindow)
        frame->OnModelessGallery(1);
    Destroy();
}

void CPropShtGallery::OnCharHook(wxKeyEvent& event) {
    // Enter and Escape end a label edit rather than the window.
    const int key = event.GetKeyCode();
    if (m_editing && (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_ESCAPE)) {
        m_editing->EndEditLabel(m_editing->GetFocusedItem(), key == WXK_ESCAPE);
        m_editing = nullptr;
        return;
    }
    if (!IsModal() && (key == WXK_RETURN || key == WXK_ESCAPE))
        return; // the modeless window has no default button to press
    event.Skip();
}
