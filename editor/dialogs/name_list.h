// A list of names to choose one from, for lists that may be very long (the
// functions of an IR code set). The toolkit's list view asks for the text of
// the rows it shows only, so filling and showing it cost about the same at
// a hundred names or a hundred thousand, where a list box copies and
// measures every row. To its callers it is a list box: the item container
// calls, and a choice by the user (a click, the arrow, page, Home and End
// keys, which move from the chosen row) told as wxEVT_LISTBOX with the row
// and its name; a choice made by the program is not told.
#pragma once

#include <wx/ctrlsub.h>
#include <wx/dataview.h>

namespace izav::dialogs {

class CNameList : public wxDataViewCtrl, public wxItemContainerImmutable {
public:
    CNameList(wxWindow* parent, wxWindowID id, const wxSize& size);
    ~CNameList() override;

    // The names to show, in their order, none chosen.
    void Set(const wxArrayString& names);
    void Clear();

    unsigned int GetCount() const override;
    wxString GetString(unsigned int n) const override;
    void SetString(unsigned int n, const wxString& name) override;
    // Chooses row `n` (wxNOT_FOUND: none), moves the keyboard's place to it
    // and scrolls it into view.
    void SetSelection(int n) override;
    int GetSelection() const override;
    int FindString(const wxString& name, bool caseSensitive = false) const override;
    // The view's item of row `n` (an invalid one for none).
    wxDataViewItem RowItem(int n) const;
    // Scrolls row `n` into view.
    void EnsureVisible(int n);
    using wxDataViewCtrl::EnsureVisible;

    // Both bases choose with Select: an item of the view, or a row.
    using wxDataViewCtrl::Select;
    using wxItemContainerImmutable::Select;

private:
    // The row a navigation key moves the choice to; wxNOT_FOUND for another key.
    int RowAfterKey(int key) const;
    // A choice by the user: made, and told.
    void Choose(int row);
    void Tell(int row);

    class CModel;
    CModel* m_model;         // the view holds a reference too
    bool m_choosing = false; // the program changes the choice
};

} // namespace izav::dialogs
