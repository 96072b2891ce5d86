// A drop-down list drawn by wx rather than the toolkit: the toolkit's own
// takes a time that grows with the square of its entries (seconds for
// 2,000), this one a time that grows with them. It offers only its entries
// (read-only) and, unlike its base, has one GetStringSelection: the chosen
// entry's text.
#pragma once

#include <wx/odcombo.h>

namespace izav::dialogs {

class CDropDownList : public wxOwnerDrawnComboBox {
public:
    CDropDownList(wxWindow* parent, wxWindowID id, const wxSize& size)
        : wxOwnerDrawnComboBox(parent, id, wxString(), wxDefaultPosition, size, 0, nullptr,
                               wxCB_READONLY) {}

    // Both bases' (the entry's text here, not a part of the shown text).
    wxString GetStringSelection() const override {
        return wxItemContainerImmutable::GetStringSelection();
    }
};

} // namespace izav::dialogs
