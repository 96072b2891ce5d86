/*
 * Builds a small modal question with Merge, Replace and Cancel, and turns the way it is closed
 * into one of the class's own answers. The constructor lays out the controls and binds the two
 * action buttons to EndModal with their answer; DoModal shows the window and maps the result.
 */
#include "editor/dialogs/dlg_import_gallery.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace izav::dialogs {

CDlgImportGallery::CDlgImportGallery(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Importing Gallery") {
    const int gap = FromDIP(10);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(
        new wxStaticBitmap(this, 214, wxArtProvider::GetBitmap(wxART_QUESTION, wxART_MESSAGE_BOX)),
        0, wxRIGHT, gap);
    body->Add(new wxStaticText(this, wxID_ANY,
                               "You are importing a gallery exported file to the editor.\n\n"
                               "Click 'Merge' to merge the new gallery with the existing one.\n"
                               "Click 'Replace' to replace the existing gallery with the new "
                               "gallery."),
              1);
    top->Add(body, 0, wxALL, gap);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* merge = new wxButton(this, wxID_ANY, "Merge");
    auto* replace = new wxButton(this, wxID_ANY, "Replace");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    merge->SetDefault();
    merge->SetFocus();
    row->Add(merge, 0, wxRIGHT, FromDIP(6));
    row->Add(replace, 0, wxRIGHT, FromDIP(6));
    row->Add(cancel, 0);
    top->Add(row, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    SetSizerAndFit(top);
    // Merge and Replace have automatic ids, which wxDialog does not act on, so they need handlers
    // of their own. Cancel has the stock id and is closed by wxDialog itself.
    merge->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(kMerge); });
    replace->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(kReplace); });
    SetEscapeId(wxID_CANCEL);
}

int CDlgImportGallery::DoModal() {
    CentreOnParent();
    const int answer = ShowModal();
    // A cancelled run ends with wxID_CANCEL, which is not the value of kCancel (2), so whatever is
    // not one of the two action answers becomes kCancel here.
    return answer == kMerge || answer == kReplace ? answer : kCancel;
}

} // namespace izav::dialogs
