// Small pieces the action dialogs and pages share: 16 x 16 pictures for the
// action lists and the target trees (a coloured tile with a letter per
// kind), and the OK handling of a dialog that checks before it closes.
#pragma once

#include <functional>

#include <wx/dialog.h>
#include <wx/imaglist.h>
#include <wx/sizer.h>

namespace izav::dialogs {

struct ActionIcon {
    unsigned long colour; // 0xRRGGBB
    char letter;
};

// An image list of the given tiles, in order.
wxImageList* MakeIconList(std::initializer_list<ActionIcon> icons);

// The row of OK and Cancel at the foot of a dialog.
wxSizer* OkCancelRow(wxDialog* dialog);

// OK ends the dialog with wxID_OK when `check` answers true.
void BindCheckedOK(wxDialog* dialog, std::function<bool()> check);

} // namespace izav::dialogs
