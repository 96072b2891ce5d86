/*
 * Runs the gallery window, a notebook dialog with a bitmap page and a button page, each pairing a
 * category tree with a list of that category's entries. The sheet's constructor takes a share in
 * the application's gallery connection, ShowTab picks the pages, and Create or DoModal builds
 * them, fills the trees and restores the last place and selection. Selecting a category refills
 * the list, and database work goes through a logic object made for each call over the sheet's
 * current connection. The bitmap page leaves the selected file's path in the sheet, and a modal
 * run ends with OK only if that path is not empty. The last tab, category, window place and action
 * list option are kept in the settings between runs.
 */
#include "editor/gallery/ui/gallery_sheet.h"

#include <strings.h>

#include <array>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/imaglist.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/treectrl.h>

#include "editor/dialogs/dlg_import_bitmap.h"
#include "editor/dialogs/dlg_import_button.h"
#include "editor/dialogs/dlg_input_string.h"
#include "editor/documents/settings_names.h"
#include "editor/documents/shell_services.h"
#include "editor/gallery/ce_database.h"
#include "editor/gallery/connect_texts.h"
#include "editor/gallery/gallery_database.h"
#include "editor/gallery/odbc_connection.h"
#include "editor/gallery/ui/gallery_controls.h"
#include "editor/model/ce_bitmap.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/views/drawing/view_drawing.h"
#include "platform/app_paths.h"
#include "platform/notifier.h"
#include "platform/registry.h"

namespace gal = izav::gallery;
namespace ui = izav::gallery::ui;

namespace {

// The sheets share the application's gallery connection: the first one
// that finds it closed opens it, and the last sheet closes it, so a picker
// closing over the modeless sheet leaves the connection open.
int g_sheetsHolding = 0;
// Stays false when the connection was already open before the first sheet came; the last sheet
// then leaves it open.
bool g_openedBySheets = false;

// The settings hold unsigned numbers, so a -1 written as 4294967295 comes back as -1 here and the
// range tests of the readers can catch it.
int ToInt(uint32_t value) {
    return static_cast<int>(value);
}

} // namespace

// --- Page base -------------------------------------------------------------

CPropPgeGal::CPropPgeGal(wxWindow* parent, const wxString& caption)
    : wxPanel(parent, wxID_ANY), m_caption(caption) {}

// The defaults refuse: a page that does not override these reports that nothing was deleted or
// renamed.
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

// Gives no value in three cases: the page has no tree, nothing is selected, or "All" is selected.
// Importing takes that as "no category to put it in", while the lists take it as "no filter", so a
// caller that must tell "All" from "nothing selected" has to check the selection itself.
std::optional<int> CPropPgeGal::ShownCategory() const {
    if (!Tree())
        return std::nullopt;
    const wxTreeItemId item = Tree()->GetSelection();
    if (!item.IsOk() || gal::IsAllItem(Tree()->GetText(item)))
        return std::nullopt;
    return Tree()->GetCategory(item);
}

// Selects the category the logic just added, or the one that already had the name. Any other
// result leaves the item invalid and the selection as it was. Selecting raises the tree's
// selection event, which is what refills the page's list.
void CPropPgeGal::ShowNewCategory(const gal::CBitmapPageLogic::NewCategoryResult& result,
                                  const std::string& name) {
    CTreeCtrlCategories* tree = Tree();
    if (!tree)
        return;
    wxTreeItemId item;
    if (result.kind == gal::CBitmapPageLogic::NewCategoryResult::Added)
        item = tree->AddItem(name, result.id);
    else if (result.kind == gal::CBitmapPageLogic::NewCategoryResult::Existing)
        for (const auto& it : tree->Items())
            if (tree->GetCategory(it) == result.id)
                item = it;
    if (item.IsOk()) {
        tree->SelectItem(item);
        tree->EnsureVisible(item);
    }
}

// Cancel gives no value, which is not the same as OK with an empty text: the text is not checked
// here and goes on to the logic as typed.
std::optional<std::string> CPropPgeGal::AskNewCategory() {
    izav::dialogs::CDlgInputString ask(this);
    ask.SetLabel("Enter new category");
    ask.SetDlgHeader("Add category");
    if (ask.ShowModal() != wxID_OK)
        return std::nullopt;
    return ask.GetInputString();
}

// --- Bitmap page -----------------------------------------------------------

CPropPgeGalBitmap::CPropPgeGalBitmap(wxWindow* parent, CPropShtGallery* sheet)
    : CPropPgeGal(parent, "Bitmaps"), m_sheet(sheet) {
    SetDlgOwner(sheet);
    auto* cats = new wxStaticBoxSizer(wxVERTICAL, this, "Categories");
    // wxWidgets expects controls laid out by a static box sizer to be children of its box, not of
    // the page.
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
    // The path is stored before Choose runs, because Choose ends the dialog as cancelled while the
    // path is empty. In the modeless window a double click only selects.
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

// Built anew for each call, so it works on the connection the sheet has at that moment; the
// pointer is null when the sheet holds none.
gal::CBitmapPageLogic CPropPgeGalBitmap::Logic() const {
    return gal::CBitmapPageLogic(m_sheet ? m_sheet->Connection() : nullptr,
                                 CPropShtGallery::GetPathBitmaps());
}

// Called by the sheet once the pages exist, not by wxWidgets. It fills the tree only; the list
// stays empty until RestoreSelection or the user selects a category.
void CPropPgeGalBitmap::OnInitDialog() {
    IZAV_TRACE(TRACE_FUNCTION, "CPropPgeGalBitmap::OnInitDialog");
    m_tree->SetParentView(this);
    m_list->SetParentView(this);
    m_list->SetDlgOwner(m_sheet);
    m_tree->Initialize();
    // The item is recognised by its text through gal::IsAllItem, not by its id of -1, so a changed
    // text must still be one that function accepts.
    m_tree->AddItem(" All", -1);
    for (const auto& c : Logic().Categories())
        m_tree->AddItem(c.name, c.id);
}

// False when nothing is selected, so it is not simply the opposite of having a ShownCategory.
bool CPropPgeGalBitmap::ShowsAll() const {
    const wxTreeItemId item = m_tree->GetSelection();
    return item.IsOk() && gal::IsAllItem(m_tree->GetText(item));
}

// Empties the list and the sheet's path together: a path left from the previous category would
// otherwise still be returned by a modal OK although its row is gone.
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
    // An empty selection has been ruled out above, so from here on a missing category can only
    // mean "All" and the query lists every bitmap.
    const bool all = ShowsAll();
    m_import->Enable(!all);
    const auto folder = CPropShtGallery::GetPathBitmaps();
    // Only the rows shown are decoded, when they are drawn.
    m_list->AddEntries(m_names.Bitmaps(m_sheet ? m_sheet->Connection() : nullptr,
                                       all ? std::nullopt : ShownCategory()),
                       folder);
}

// Keeps the sheet's path in step with the list; no selected row gives an empty path, which turns a
// modal OK into a cancel.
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
    ShowNewCategory(Logic().NewCategory(name), name);
}

// Does nothing under "All" or without a selection, since each file needs a category to go into.
// The entries that Import returns are appended to the rows already shown, so the list is not read
// again.
void CPropPgeGalBitmap::ImportFiles(const std::vector<std::filesystem::path>& files) {
    const auto category = ShownCategory();
    if (!category)
        return;
    const auto folder = CPropShtGallery::GetPathBitmaps();
    m_list->AddEntries(Logic().Import(files, *category), folder);
}

void CPropPgeGalBitmap::OnNewCat(wxCommandEvent&) {
    IZAV_TRACE(TRACE_COMMAND, "CPropPgeGalBitmap::OnNewCat");
    if (const auto name = AskNewCategory())
        NewCategory(*name);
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
    // The dialog's names are read as UTF-8; on Windows the plain path constructor would take them
    // in the ANSI code page and spoil names with other letters.
    for (const auto& name : files.GetFileNames())
        chosen.push_back(std::filesystem::u8path(name));
    ImportFiles(chosen);
}

// This and the calls below only report the logic's result; the tree and the list on the page are
// not touched here.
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

// Hands over the category on show as well as the target one; it has no value while "All" is shown.
bool CPropPgeGalBitmap::DragBitmap(int category, const std::string& fileName, bool copy) {
    return Logic().DragBitmap(category, fileName, copy, ShownCategory());
}

// --- Button page -----------------------------------------------------------

namespace {

// The action list's pictures: beep, delay, IR code, and two spare marks,
// 16 by 16.
wxBitmap ActionPicture(int which) {
    static const wxColour fills[] = {
        {220, 60, 60}, {60, 140, 220}, {40, 160, 70}, {200, 160, 40}, {140, 80, 180}};
    wxBitmap picture(16, 16);
    wxMemoryDC dc(picture);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetBrush(wxBrush(fills[which]));
    // A lightness below 100 darkens, so the outline is a darker shade of the fill.
    dc.SetPen(wxPen(fills[which].ChangeLightness(60)));
    switch (which) {
    case 0: // a loudspeaker
        dc.DrawRectangle(2, 5, 4, 6);
        // The temporary array lives until the end of the full expression, so the pointer stays
        // valid for the whole DrawPolygon call.
        dc.DrawPolygon(
            3, std::array<wxPoint, 3>{wxPoint(6, 5), wxPoint(12, 1), wxPoint(12, 15)}.data());
        break;
    case 1: // a clock
        dc.DrawCircle(8, 8, 7);
        dc.DrawLine(8, 8, 8, 3);
        dc.DrawLine(8, 8, 12, 8);
        break;
    default: // a remote's beam
        dc.DrawRectangle(1, 5, 7, 6);
        dc.DrawLine(9, 4, 15, 1);
        dc.DrawLine(9, 8, 15, 8);
        dc.DrawLine(9, 12, 15, 15);
        break;
    }
    // The bitmap must be released from the memory DC before it is handed on; wxWidgets does not
    // allow its use elsewhere while it is selected.
    dc.SelectObject(wxNullBitmap);
    return picture;
}

// An action list item's action index in the button.
class ActionIndex : public wxTreeItemData {
public:
    // A wxTreeCtrl owns the data given to its items and deletes it with them, so RefreshActionList
    // allocates one per line and never frees it.
    explicit ActionIndex(int i) : index(i) {}
    int index;
};

// The window the default button is drawn in; the page does the drawing.
class CPreviewArea : public wxWindow {
public:
    CPreviewArea(wxWindow* parent, CPropPgeGalButton* page)
        : wxWindow(parent, CPropPgeGalButton::IDC_PREVIEW, wxDefaultPosition, wxSize(200, 90)),
          m_page(page) {
        // With this style the system does not erase the background first, which avoids flicker,
        // but the paint handler then has to clear the whole area itself.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
            dc.Clear();
            m_page->DrawPreview(dc, GetClientRect());
        });
    }

private:
    // Not owned: the page is an ancestor of this window.
    CPropPgeGalButton* m_page;
};

} // namespace

CPropPgeGalButton::CPropPgeGalButton(wxWindow* parent, CPropShtGallery* sheet)
    : CPropPgeGal(parent, "Buttons"), m_sheet(sheet) {
    SetDlgOwner(sheet);
    auto* cats = new wxStaticBoxSizer(wxVERTICAL, this, "Categories");
    m_tree = new CTreeCtrlCategories(cats->GetStaticBox(), IDC_TREE);
    cats->Add(m_tree, 1, wxEXPAND | wxALL, 4);
    m_new = new wxButton(cats->GetStaticBox(), IDC_NEW, "New category...");
    m_import = new wxButton(cats->GetStaticBox(), IDC_IMPORT, "Import...");
    auto* catButtons = new wxBoxSizer(wxHORIZONTAL);
    catButtons->Add(m_new, 0, wxRIGHT, 4);
    catButtons->Add(m_import, 0);
    cats->Add(catButtons, 0, wxALL, 4);

    auto* buttons = new wxStaticBoxSizer(wxVERTICAL, this, "Buttons");
    m_list = new CListBoxODButtons(buttons->GetStaticBox(), IDC_LIST);
    // A row's whole button (actions, pictures) is read when it is chosen or dragged.
    m_list->SetButtonMaker([this](const gal::GalleryButtonFace& face, CBitmapSet& store) {
        return Logic().Button(face, store);
    });
    m_list->SetFaceReader([this](const std::vector<int>& ids) { return Logic().FacesOf(ids); });
    buttons->Add(m_list, 1, wxEXPAND | wxALL, 4);
    m_default = new wxButton(buttons->GetStaticBox(), IDC_DEFAULT, "Set as Default");
    buttons->Add(m_default, 0, wxALL, 4);
    // Kept for the layout of the original window; they do nothing.
    auto* duplicate = new wxButton(buttons->GetStaticBox(), IDC_DUPLICATE, "Duplicate");
    auto* properties = new wxButton(buttons->GetStaticBox(), IDC_PROPERTIES, "Properties ...");
    duplicate->Hide();
    properties->Hide();

    auto* actions = new wxStaticBoxSizer(wxVERTICAL, this, "Action List");
    // The hidden root makes the tree look like a flat list with pictures; a root item must still
    // exist before lines can be appended.
    m_actions =
        new wxTreeCtrl(actions->GetStaticBox(), IDC_ACTIONS, wxDefaultPosition, wxSize(170, 160),
                       wxTR_HIDE_ROOT | wxTR_NO_LINES | wxTR_SINGLE | wxBORDER_SUNKEN);
    actions->Add(m_actions, 1, wxEXPAND | wxALL, 4);
    m_include = new wxCheckBox(actions->GetStaticBox(), IDC_INCLUDE, "Include action list");
    actions->Add(m_include, 0, wxALL, 4);
    auto* preview = new wxStaticBoxSizer(wxVERTICAL, this, "Default button");
    m_preview = new CPreviewArea(preview->GetStaticBox(), this);
    preview->Add(m_preview, 1, wxEXPAND | wxALL, 4);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(actions, 1, wxEXPAND | wxBOTTOM, 6);
    right->Add(preview, 0, wxEXPAND);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(cats, 0, wxEXPAND | wxALL, 6);
    row->Add(buttons, 1, wxEXPAND | wxALL, 6);
    row->Add(right, 0, wxEXPAND | wxALL, 6);
    SetSizer(row);

    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) { OnSelchangedCategories(); });
    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnSelchangeListButtons(); });
    m_new->Bind(wxEVT_BUTTON, &CPropPgeGalButton::OnNewCat, this);
    m_import->Bind(wxEVT_BUTTON, &CPropPgeGalButton::OnImport, this);
    m_default->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSetAsDefault(); });
    m_include->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnIncludeActionList(); });
    // Both start disabled: Import until a real category is selected, the preview until a button is
    // selected in the list.
    m_import->Disable();
    m_preview->Disable();
}

CPropPgeGalButton::~CPropPgeGalButton() = default;

gal::CButtonPageLogic CPropPgeGalButton::Logic() const {
    return gal::CButtonPageLogic(m_sheet ? m_sheet->Connection() : nullptr,
                                 CPropShtGallery::GetPathBitmaps());
}

void CPropPgeGalButton::OnInitDialog() {
    IZAV_TRACE(TRACE_FUNCTION, "CPropPgeGalButton::OnInitDialog");
    // The five pictures are added in order, so a line's image number is the number given to
    // ActionPicture.
    auto* images = new wxImageList(16, 16, true, 5);
    for (int i = 0; i < 5; ++i)
        images->Add(ActionPicture(i));
    // AssignImageList passes ownership to the tree, which deletes the list; SetImageList would
    // leave that to the page.
    m_actions->AssignImageList(images);
    m_actions->DeleteAllItems();
    m_actions->AddRoot("");
    m_tree->SetParentView(this);
    m_list->SetParentView(this);
    m_list->SetDlgOwner(m_sheet);
    m_list->SetButtonMaker([this](const gal::GalleryButtonFace& face, CBitmapSet& store) {
        return Logic().Button(face, store);
    });
    m_list->SetFaceReader([this](const std::vector<int>& ids) { return Logic().FacesOf(ids); });
    m_tree->Initialize();
    m_tree->AddItem(" All", -1);
    // Any stored number but 1 counts as off here, including the -1 that SaveSelection writes when
    // no page is open.
    SetIncludeActions(ToInt(izav::settings::ReadGalleryIncludeActions()) == 1 ? 1 : 0);
    for (const auto& c : Logic().Categories())
        m_tree->AddItem(c.name, c.id);
    ShowDefaultButton();
}

// Keeps the number as given, while the box is ticked for 1 alone. Setting the box from code raises
// no checkbox event, so nothing is written back to the settings.
void CPropPgeGalButton::SetIncludeActions(int value) {
    m_includeActions = value;
    if (m_include)
        m_include->SetValue(value == 1);
}

// Written at once, so the choice does not depend on how the window is closed later.
void CPropPgeGalButton::OnIncludeActionList() {
    IZAV_TRACE(TRACE_COMMAND, "CPropPgeGalButton::OnIncludeActionList");
    m_includeActions = m_include->GetValue() ? 1 : 0;
    izav::settings::WriteGalleryIncludeActions(static_cast<uint32_t>(m_includeActions));
}

// Refills the list for the tree's selection. Without one it leaves the list empty and Import
// disabled; under "All" the category has no value, so every button is asked for and Import is
// disabled too.
void CPropPgeGalButton::RefreshButtonListBox() {
    IZAV_TRACE(TRACE_FUNCTION, "CPropPgeGalButton::RefreshButtonListBox");
    m_list->RemoveAllButtons();
    const wxTreeItemId item = m_tree->GetSelection();
    if (!item.IsOk()) {
        m_import->Disable();
        RefreshActionList();
        return;
    }
    const std::optional<int> category = ShownCategory();
    m_import->Enable(category.has_value());
    // Ids only: the list reads the faces and decodes the pictures of the rows it shows.
    m_list->AddButtons(m_faces.Get(
        m_sheet ? m_sheet->Connection() : nullptr, category,
        [](COdbcConnection* c, std::optional<int> which) {
            return gal::CButtonPageLogic(c, CPropShtGallery::GetPathBitmaps()).Entries(which);
        }));
    // Emptying the list can drop the selected row, so the action lines and the preview's state are
    // brought up to date after it.
    RefreshActionList();
}

// Relies on GetButton giving null when no row is selected (index -1): the action list is then
// emptied and the preview disabled. Otherwise it gets one line per item that gal::ActionListItems
// makes from the button.
void CPropPgeGalButton::RefreshActionList() {
    const int selected = m_list->GetSelection();
    const CWidgetButton* button = m_list->GetButton(selected);
    m_preview->Enable(button != nullptr);
    m_actions->DeleteAllItems();
    // DeleteAllItems removes the hidden root as well, so it is added again even when no lines
    // follow.
    const wxTreeItemId root = m_actions->AddRoot("");
    if (!button)
        return;
    for (const gal::ActionListItem& line : gal::ActionListItems(*button))
        m_actions->AppendItem(root, wxString::FromUTF8(line.text), line.image, -1,
                              new ActionIndex(line.index));
}

void CPropPgeGalButton::NewCategory(const std::string& name) {
    ShowNewCategory(Logic().NewCategory(name), name);
}

void CPropPgeGalButton::OnNewCat(wxCommandEvent&) {
    IZAV_TRACE(TRACE_COMMAND, "CPropPgeGalButton::OnNewCat");
    if (const auto name = AskNewCategory())
        NewCategory(*name);
}

// An import takes the same path as a drop on the shown category, with -1 in place of a gallery id,
// and so also refreshes the list.
void CPropPgeGalButton::ImportButton(const CWidgetButton* button) {
    const std::optional<int> category = ShownCategory();
    if (category && button)
        DragButton(*category, button, -1);
}

void CPropPgeGalButton::OnImport(wxCommandEvent&) {
    IZAV_TRACE(TRACE_COMMAND, "CPropPgeGalButton::OnImport");
    if (!ShownCategory())
        return;
    izav::dialogs::CDlgImportButton dialog(this, CPropShtGallery::OpenDocuments());
    // The button pointer comes from the dialog, so the import is finished while the dialog still
    // exists.
    if (dialog.ShowModal() == wxID_OK)
        ImportButton(dialog.GetSelectedButton());
}

void CPropPgeGalButton::OnSetAsDefault() {
    IZAV_TRACE(TRACE_COMMAND, "CPropPgeGalButton::OnSetAsDefault");
    const int selected = m_list->GetSelection();
    if (selected == wxNOT_FOUND)
        return;
    // The default is stored by the button's id and then read back, so the preview shows what the
    // database holds rather than the list's copy.
    Logic().SetAsDefault(m_list->GetButtonId(selected));
    ShowDefaultButton();
}

// Reads the default button and decodes its picture once, so that painting needs neither the
// database nor the file. Must be called again after any change that can affect the default.
void CPropPgeGalButton::ShowDefaultButton() {
    IZAV_TRACE(TRACE_FUNCTION, "CPropPgeGalButton::ShowDefaultButton");
    m_defaultButton = Logic().ReadDefaultPreview();
    // Dropped before loading: if the new picture is missing or fails to load, the pointer stays
    // null and DrawPreview fills the button with its back colour instead of showing the old
    // picture.
    m_defaultPicture.reset();
    if (m_defaultButton && !m_defaultButton->picture.empty()) {
        auto picture = std::make_unique<CCeBitmap>();
        const std::string ext = CCeBitmap::GetFileExtension(m_defaultButton->picture);
        // The extension is compared without regard to case, so "PNG" and "png" both go to LoadPNG
        // and any other goes to SetBitmap.
        const bool png = strcasecmp(ext.c_str(), "png") == 0;
        if (png ? picture->LoadPNG(m_defaultButton->picture, false)
                : picture->SetBitmap(m_defaultButton->picture))
            m_defaultPicture = std::move(picture);
    }
    m_preview->Refresh();
}

// Draws in layers: the picture or a plain fill, then the label on top. Nothing is drawn without a
// default button or when LayoutPreview finds no place for it.
void CPropPgeGalButton::DrawPreview(wxDC& dc, const wxRect& area) const {
    if (!m_defaultButton)
        return;
    const gal::DefaultPreview& b = *m_defaultButton;
    const auto place =
        gal::LayoutPreview(area.x, area.y, area.width, area.height, b.width, b.height, b.fontSize);
    if (!place)
        return;
    const wxRect to(place->x, place->y, place->width, place->height);
    // The picture keeps its own size, divided by the button's scale, and is set at the button's
    // top left corner rather than stretched over it. At a scale of 2, a picture of 75 by 60 is
    // drawn as 37 by 30, the fraction being cut off.
    if (m_defaultPicture) {
        // A picture larger than the area shrinks with the button.
        ui::DrawPicture(
            dc, ui::BitmapOf(m_defaultPicture.get()),
            wxRect(
                to.GetTopLeft(),
                wxSize(static_cast<int>(m_defaultPicture->GetDimension().GetWidth() / place->scale),
                       static_cast<int>(m_defaultPicture->GetDimension().GetHeight() /
                                        place->scale))));
    } else {
        const wxColour back = izav::views::ColourFromRef(static_cast<COLORREF>(b.backColour));
        dc.SetBrush(wxBrush(back));
        // A pen in the fill colour hides the outline that DrawRectangle would otherwise draw.
        dc.SetPen(wxPen(back));
        dc.DrawRectangle(to);
    }
    if (b.label.empty())
        return;
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(izav::views::ColourFromRef(static_cast<COLORREF>(b.textColour)));
    // The size comes in tenths: 85 gives 8.5. A button scaled down so far that this reaches 0 gets
    // 0.1, so the font is never asked for with a size of zero.
    dc.SetFont(izav::views::FaceFont(std::max(1, place->fontTenths) / 10.0));
    // A label wider than the button stays inside it, as on the page.
    wxDCClipper clip(dc, to);
    dc.DrawLabel(wxString::FromUTF8(b.label), to, wxALIGN_CENTER);
}

// The action list is refreshed only after a successful delete, since the button it described may
// have gone with the category.
bool CPropPgeGalButton::DeleteCategory(int category) {
    const bool deleted = Logic().DeleteCategory(category);
    if (deleted)
        RefreshActionList();
    return deleted;
}

bool CPropPgeGalButton::RenameCategory(int category, const std::string& name) {
    return Logic().RenameCategory(category, name);
}

bool CPropPgeGalButton::DeleteButton(int button) {
    const bool deleted = Logic().DeleteButton(button);
    ShowDefaultButton(); // the default may have been this button
    return deleted;
}

// The list is refilled whether or not the move succeeded. That empties it first, so a button
// pointer taken from the list should not be used after this call.
bool CPropPgeGalButton::DragButton(int category, const CWidgetButton* button, int galleryId) {
    const bool moved = Logic().DragButton(category, button, &m_list->Store(), galleryId);
    RefreshButtonListBox();
    return moved;
}

// --- Sheet -----------------------------------------------------------------

CPropShtGallery::CPropShtGallery(const wxString& caption, wxWindow* parent, int firstPage)
    : m_parentWindow(parent), m_caption(caption), m_firstPage(firstPage) {
    IZAV_TRACE(TRACE_FUNCTION, "CPropShtGallery::CPropShtGallery");
    IApplication* app = izav::App();
    ICodeDatabase* db = app ? app->GetDatabaseGallery() : nullptr;
    // Opens the connection only if no usable one is there; one opened by someone else is shared
    // and g_openedBySheets is left alone.
    if (!Odbc(db) && app) {
        db = app->OpenDatabaseGallery(izav::GalleryConnectText());
        if (Odbc(db))
            g_openedBySheets = true;
    }
    // Only a sheet that got a connection is counted, and m_holdsConnection remembers it so that
    // the destructor takes back just what was added.
    if (Odbc(db)) {
        m_holdsConnection = true;
        ++g_sheetsHolding;
    } else {
        IZAV_TRACE(TRACE_ERROR,
                   "CPropShtGallery::CPropShtGallery UINT -> Error openining Database");
        // Without its database the window shows only "All": the user is
        // told which file is missing and why (a driver's refusal was told
        // by the open itself).
        if (const std::string why = izav::DatabaseOpenFailure(izav::GalleryConnectText());
            app && !why.empty())
            izav::Notifier().MessageBox(izav::CMessageText::Composed(why), izav::MsgButtons::OK,
                                        izav::MsgIcon::Error);
    }
}

// Gives up this sheet's share. If the gallery opens the connection the count is 1; a picker over
// it makes 2; closing the picker gives 1 and nothing happens; closing the gallery gives 0 and the
// connection is closed. A sheet that never got a connection does not lower the count.
CPropShtGallery::~CPropShtGallery() {
    IZAV_TRACE(TRACE_FUNCTION, "CPropShtGallery::~CPropShtGallery");
    if (m_holdsConnection && --g_sheetsHolding == 0 && g_openedBySheets) {
        g_openedBySheets = false;
        if (IApplication* app = izav::App())
            app->CloseDatabaseGallery();
    }
}

// Asked of the application on each call and not stored, so no pointer is kept here that could
// outlive a closed database.
COdbcConnection* CPropShtGallery::Connection() const {
    IApplication* app = izav::App();
    return m_holdsConnection && app ? Odbc(app->GetDatabaseGallery()) : nullptr;
}

std::filesystem::path CPropShtGallery::GetPathBitmaps() {
    return izav::ApplicationFolder() / "Gallery" / "Bitmaps";
}

// Marks a page for the next Build; it has no effect on a window already built. Tabs 0 and 1 are
// taken and return 0, any other number returns itself less one, so 3 gives 2. With exclusive set,
// both marks are cleared first, even if the number then matches no page.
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

// Creates the actual window, so the page marks, m_modal and the parent must be set before. The
// bitmap page goes in first; if only the button page is marked, it has notebook index 0, although
// ShowTab knows it as 1.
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
        // The handler does not skip the event, so the dialog's own OK handling does not run and
        // Choose alone decides the result.
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { Choose(); }, wxID_OK);
    }
    SetSizerAndFit(top);
    SetSize(wxSize(620, 460));
    Bind(wxEVT_CLOSE_WINDOW, &CPropShtGallery::OnClose, this);
    Bind(wxEVT_MOVE, &CPropShtGallery::OnMove, this);
    Bind(wxEVT_CHAR_HOOK, &CPropShtGallery::OnCharHook, this);
    // Comes last because it needs the finished pages, and is called directly rather than through a
    // wxWidgets event.
    OnInitDialog();
}

// Always builds both pages, whatever ShowTab marked before, and leaves showing the window to the
// caller.
bool CPropShtGallery::Create(wxWindow* parent, long) {
    IZAV_TRACE(TRACE_FUNCTION, "CPropShtGallery::Create");
    m_parentWindow = parent;
    m_showBitmapPage = m_showButtonPage = true;
    Build();
    return true;
}

int CPropShtGallery::DoModal() {
    IZAV_TRACE(TRACE_FUNCTION, "CPropShtGallery::DoModal");
    // Set before Build, which adds the OK and Cancel buttons only to a modal sheet.
    m_modal = true;
    Build();
    const int result = ShowModal();
    return result == wxID_OK && !m_fullPath.empty() ? result : wxID_CANCEL;
}

// Ignored in the modeless window, as EndModal is only valid while a modal loop runs. The selection
// is saved first, while the sheet is still open.
void CPropShtGallery::Choose() {
    if (!IsModal())
        return;
    SaveSelection();
    EndModal(m_fullPath.empty() ? wxID_CANCEL : wxID_OK);
}

// The trees are filled before RestoreSelection looks for the stored category in them. The flag is
// set last so that moves made while the window is being set up are not saved by OnMove.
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
    // Coordinates can be negative on a screen left of or above the main one; -8 is stored as
    // 4294967288 and ToInt turns it back into -8.
    izav::settings::WriteGalleryPlace({static_cast<uint32_t>(r.x), static_cast<uint32_t>(r.y)});
}

void CPropShtGallery::RestorePosition() {
    const izav::settings::StoredPlace stored = izav::settings::ReadGalleryPlace();
    const wxPoint at(ToInt(stored.x), ToInt(stored.y));
    // A place off every screen (a display since removed) is not taken.
    if (wxDisplay::GetFromPoint(at) != wxNOT_FOUND)
        Move(at);
    Raise();
}

// Stores the notebook index and the text of the selected category, so a later run finds the
// category by name. Without a page the tab is stored as -1 and so is the action list option; with
// the bitmap page in front, the stored option is left as it was.
void CPropShtGallery::SaveSelection() {
    const int tab = m_book ? m_book->GetSelection() : wxNOT_FOUND;
    izav::settings::WriteGalleryTab(static_cast<uint32_t>(tab));
    auto* page =
        m_book && tab != wxNOT_FOUND ? dynamic_cast<CPropPgeGal*>(m_book->GetPage(tab)) : nullptr;
    std::string name;
    if (page && page->Tree())
        name = page->Tree()->GetText(page->Tree()->GetSelection());
    izav::settings::WriteGalleryIndex(name);
    if (!page)
        izav::settings::WriteGalleryIncludeActions(static_cast<uint32_t>(-1));
    else if (page == m_buttonPage)
        izav::settings::WriteGalleryIncludeActions(
            static_cast<uint32_t>(m_buttonPage->GetIncludeActions()));
}

// Puts back what SaveSelection stored, as far as it still fits this window.
void CPropShtGallery::RestoreSelection() {
    if (!m_book || m_book->GetPageCount() == 0)
        return;
    int tab = ToInt(izav::settings::ReadGalleryTab());
    const std::string name = izav::settings::ReadGalleryIndex();
    const int include = ToInt(izav::settings::ReadGalleryIncludeActions());
    // The stored index may come from a sheet with more pages: a 1 saved with both pages open
    // becomes 0 in a picker with one page, and so does a stored -1.
    if (tab < 0 || tab >= static_cast<int>(m_book->GetPageCount()))
        tab = 0;
    m_book->SetSelection(tab);
    auto* page = dynamic_cast<CPropPgeGal*>(m_book->GetPage(tab));
    if (page && page->Tree()) {
        CTreeCtrlCategories* tree = page->Tree();
        wxTreeItemId item = tree->FindItem(name);
        const auto items = tree->Items();
        // A category that was renamed or deleted since, or an empty name, falls back to the tree's
        // first item, so the page does not open with an empty selection.
        if (!item.IsOk() && !items.empty())
            item = items.front();
        // Selecting raises the same event as a click, and that fills the page's list for the first
        // time.
        if (item.IsOk())
            tree->SelectItem(item);
    }
    // Without a button page m_buttonPage is null and could equal a null page, hence the second
    // test.
    if (page == m_buttonPage && m_buttonPage)
        m_buttonPage->SetIncludeActions(include);
}

// A static inside a function is made on first use, so setting the source does not depend on the
// order in which globals are initialised.
static std::function<std::vector<CDocBase*>()>& OpenDocumentsSource() {
    static std::function<std::vector<CDocBase*>()> source;
    return source;
}

void CPropShtGallery::SetOpenDocuments(std::function<std::vector<CDocBase*>()> source) {
    OpenDocumentsSource() = std::move(source);
}

// With no source set the import dialog simply gets an empty list of documents.
std::vector<CDocBase*> CPropShtGallery::OpenDocuments() {
    return OpenDocumentsSource() ? OpenDocumentsSource()() : std::vector<CDocBase*>();
}

// Only code 1 does anything; every code returns 1. Unlike OnClose, this does not tell the main
// frame, as the request comes from there.
int CPropShtGallery::OwnMessageHandler(int code) {
    if (code == 1) {
        // The main frame closes the window: what the user chose is kept too.
        SaveSelection();
        SavePosition();
        Destroy();
    }
    return 1;
}

// Skipped so that the normal move handling still runs. Once the window is set up, each move is
// stored, so the place is kept however the sheet is closed.
void CPropShtGallery::OnMove(wxMoveEvent& event) {
    event.Skip();
    if (m_initialised)
        SavePosition();
}

// A modal sheet only ends its loop and is left to its caller to destroy. The modeless one saves
// its place, tells the main frame if it has a parent, and then destroys itself; the selection is
// saved first in both cases, because it is read from the live controls.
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
        // The second argument discards the edit: true for Escape, false for Enter, which keeps the
        // new text.
        m_editing->EndEditLabel(m_editing->GetFocusedItem(), key == WXK_ESCAPE);
        m_editing = nullptr;
        return;
    }
    if (!IsModal() && (key == WXK_RETURN || key == WXK_ESCAPE))
        return; // the modeless window has no default button to press
    event.Skip();
}
