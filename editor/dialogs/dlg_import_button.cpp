/*
 * Lets the user pick one button out of the documents handed in. A choice in the list sets
 * m_document and rebuilds the tree of its devices, pages and buttons; a selection in the tree then
 * sets m_button. OK is enabled only while m_button is set, and every rebuild clears both. List
 * entries and tree items carry plain pointers into the documents, so these must stay alive and
 * unchanged while the dialog is in use.
 */
#include "editor/dialogs/dlg_import_button.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include "editor/dialogs/dlg_label.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/docview/wx_text.h"
#include "editor/model/folder_page.h"
#include "editor/model/model_codes.h"
#include "editor/model/widget_button.h"

namespace izav::dialogs {

namespace {

// Image indexes of the tree.
enum : int { kImageDevice = 1, kImagePage = 2, kImageButton = 3, kImageHomeDevice = 7 };

// The tree deletes this record together with its item; the button it points to is not owned.
struct CButtonData : wxTreeItemData {
    explicit CButtonData(CWidgetButton* b) : button(b) {}
    CWidgetButton* button;
};

// Attached to the list entry itself, so the document is found whatever position the sorted list
// gives its name.
struct CDocumentData : wxClientData {
    explicit CDocumentData(CDocBase* d) : document(d) {}
    CDocBase* document;
};

} // namespace

CDlgImportButton::CDlgImportButton(wxWindow* parent, std::vector<CDocBase*> documents)
    : wxDialog(parent, wxID_ANY, "Import button", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_documents(std::move(documents)), m_images(16, 16, false, 8) {
    // Monitor, device, page, button, disabled button, round button, disabled
    // round button, home device: the toolkit's nearest pictures.
    const wxArtID art[8] = {wxART_HARDDISK,   wxART_EXECUTABLE_FILE, wxART_REPORT_VIEW,
                            wxART_TICK_MARK,  wxART_CROSS_MARK,      wxART_TICK_MARK,
                            wxART_CROSS_MARK, wxART_GO_HOME};
    // Each Add takes the next index, so the order of the array must match the kImage constants: 1
    // device, 2 page, 3 button, 7 home device.
    for (const wxArtID& id : art)
        m_images.Add(wxArtProvider::GetBitmap(id, wxART_OTHER, wxSize(16, 16)));
    m_font = wxFont(wxFontInfo(10).FaceName(RemoteFontFace()));

    const int gap = FromDIP(8);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Configuration file:"), 0, wxLEFT | wxRIGHT | wxTOP,
             gap);
    m_combo = new wxChoice(this, 1103, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_SORT);
    top->Add(m_combo, 0, wxEXPAND | wxALL, gap);
    m_tree = new wxTreeCtrl(this, 1106, wxDefaultPosition, FromDIP(wxSize(300, 380)),
                            wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE);
    m_tree->SetFont(m_font);
    // SetImageList leaves ownership with the dialog; AssignImageList would make the tree delete a
    // member.
    m_tree->SetImageList(&m_images);
    top->Add(m_tree, 1, wxEXPAND | wxLEFT | wxRIGHT, gap);
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    m_ok = ok;
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, gap);
    SetSizerAndFit(top);

    // The names, sorted without regard to case (the list keeps this order).
    std::vector<CDocBase*> sorted = m_documents;
    // Documents with equal names keep the order in which they were passed in.
    std::stable_sort(sorted.begin(), sorted.end(), [](CDocBase* a, CDocBase* b) {
        return wxString(WxFromText(a->GetFileName())).CmpNoCase(WxFromText(b->GetFileName())) < 0;
    });
    for (CDocBase* document : sorted)
        m_combo->Append(WxFromText(document->GetFileName()), new CDocumentData(document));
    // SetSelection sends no choice event, which is why the handler is called directly below to
    // fill the tree.
    if (m_combo->GetCount() > 0)
        m_combo->SetSelection(0);
    m_combo->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelchangeConfigFile(); });
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &CDlgImportButton::OnSelchangedTree, this);
    OnSelchangeConfigFile();
    // Filling the tree may raise a selection event, so the dialog is put back to nothing chosen
    // before it is shown.
    m_ok->Enable(false);
    m_button = nullptr;
}

// With an empty list m_document becomes null and the tree stays empty. The static_cast holds
// because every entry was appended with a CDocumentData.
void CDlgImportButton::OnSelchangeConfigFile() {
    const int selected = m_combo->GetSelection();
    m_document = selected == wxNOT_FOUND
                     ? nullptr
                     : static_cast<CDocumentData*>(m_combo->GetClientObject(selected))->document;
    PopulateTree();
}

void CDlgImportButton::PopulateTree() {
    m_tree->Freeze();
    m_tree->DeleteAllItems();
    // The old button may belong to the document just left, so it is dropped after the old items
    // are deleted and before new ones are added.
    m_button = nullptr;
    m_ok->Enable(false);
    const wxTreeItemId root = m_tree->AddRoot(wxString());
    // A null document or one of another class fails this cast and shows no items.
    if (dynamic_cast<CDocRIV4100*>(m_document)) {
        for (int f = 0; f < m_document->GetNrOfFolders(); ++f) {
            CFolder* device = m_document->GetFolder(f);
            if (!device)
                continue;
            // Picks the page type that belongs to the device type: an ordinary device lists only
            // FOLDER_PAGE, a home device only FOLDER_HOME_PAGE. Other folders are skipped with all
            // they contain.
            const int type = device->GetFolderType();
            int pageType = 0, image = 0;
            if (type == FOLDER_DEVICE)
                pageType = FOLDER_PAGE, image = kImageDevice;
            else if (type == FOLDER_HOME_DEVICE)
                pageType = FOLDER_HOME_PAGE, image = kImageHomeDevice;
            else
                continue;
            const wxTreeItemId deviceItem =
                m_tree->AppendItem(root, WxFromText(device->GetFolderName()), image, image);
            for (int p = 0; p < device->GetNrOfFolders(); ++p) {
                auto* page = dynamic_cast<CFolderPage*>(device->GetFolder(p));
                if (!page || page->GetFolderType() != pageType)
                    continue;
                // Added before its widgets are looked at, so a page without a fitting button still
                // appears.
                const wxTreeItemId pageItem = m_tree->AppendItem(
                    deviceItem, WxFromText(page->GetFolderName()), kImagePage, kImagePage);
                for (int w = 0; w < page->GetNrOfWidgets(); ++w) {
                    auto* button = dynamic_cast<CWidgetButton*>(page->GetWidget(w));
                    // Both the class and the type code 0 must fit; other widgets are left out of
                    // the tree.
                    if (!button || button->GetWidgetType() != 0)
                        continue;
                    m_tree->AppendItem(pageItem, WxFromText(button->GetLabel()), kImageButton,
                                       kImageButton, new CButtonData(button));
                }
            }
        }
    }
    // Ends the Freeze above; the loops leave only by continue, so it is always reached.
    m_tree->Thaw();
}

// Only button items carry data, so selecting a device or page, or an invalid item, clears m_button
// and turns OK off.
void CDlgImportButton::OnSelchangedTree(wxTreeEvent& event) {
    const wxTreeItemId item = event.GetItem();
    m_button = nullptr;
    if (item.IsOk() && m_tree->GetItemImage(item) == kImageButton)
        if (auto* data = dynamic_cast<CButtonData*>(m_tree->GetItemData(item)))
            m_button = data->button;
    m_ok->Enable(m_button != nullptr);
}

} // namespace izav::dialogs
