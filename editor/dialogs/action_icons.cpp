/*
 * Draws the 16 x 16 tiles of an image list in memory and supplies the foot and the OK handling of
 * a dialog. A dialog puts the row from OkCancelRow into its sizer and hands its own check to
 * BindCheckedOK. The two are tied together through the id wxID_OK alone.
 */
#include "editor/dialogs/action_icons.h"

#include <wx/button.h>
#include <wx/dcmemory.h>

namespace izav::dialogs {

wxImageList* MakeIconList(std::initializer_list<ActionIcon> icons) {
    auto* list = new wxImageList(16, 16, true, static_cast<int>(icons.size()));
    for (const ActionIcon& icon : icons) {
        wxBitmap bitmap(16, 16, 24);
        {
            // This block ends the memory DC before Add below: a bitmap still selected into a DC
            // must not be used elsewhere.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            const wxColour colour((icon.colour >> 16) & 0xff, (icon.colour >> 8) & 0xff,
                                  icon.colour & 0xff);
            dc.SetBrush(wxBrush(colour));
            dc.SetPen(wxPen(colour.ChangeLightness(60)));
            dc.DrawRoundedRectangle(1, 1, 14, 14, 3);
            if (icon.letter) {
                wxFont font(wxFontInfo(8).Bold());
                dc.SetFont(font);
                dc.SetTextForeground(*wxWHITE);
                const wxString text(icon.letter);
                const wxSize extent = dc.GetTextExtent(text);
                dc.DrawText(text, (16 - extent.x) / 2, (16 - extent.y) / 2);
            }
        }
        // White is the mask colour, so the corners outside the rounded tile come out transparent.
        list->Add(bitmap, *wxWHITE);
    }
    return list;
}

wxSizer* OkCancelRow(wxDialog* dialog) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    // OK is the default button: Enter in a field takes it, as in every
    // other dialog of the program.
    auto* ok = new wxButton(dialog, wxID_OK, "OK");
    ok->SetDefault();
    row->Add(ok, 0, wxALL, 4);
    row->Add(new wxButton(dialog, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
    return row;
}

void BindCheckedOK(wxDialog* dialog, std::function<bool()> check) {
    // The handler does not skip the event, so wxDialog's own OK handling does not close the dialog
    // when `check` answers false.
    dialog->Bind(
        wxEVT_BUTTON,
        [dialog, check](wxCommandEvent&) {
            if (check())
                dialog->EndModal(wxID_OK);
        },
        wxID_OK);
}

} // namespace izav::dialogs
