#include "editor/dialogs/name_list.h"

#include <algorithm>

namespace izav::dialogs {

// The names behind the view; the view asks for the rows it draws.
class CNameList::CModel : public wxDataViewVirtualListModel {
public:
    const wxArrayString& Names() const { return m_names; }
    void SetNames(const wxArrayString& names) {
        m_names = names;
        Reset(static_cast<unsigned int>(m_names.size()));
    }
    void SetName(unsigned int row, const wxString& name) {
        m_names[row] = name;
        RowChanged(row);
    }

    unsigned int GetColumnCount() const override { return 1; }
    wxString GetColumnType(unsigned int) const override { return "string"; }
    void GetValueByRow(wxVariant& value, unsigned int row, unsigned int) const override {
        value = row < m_names.size() ? m_names[row] : wxString();
    }
    bool SetValueByRow(const wxVariant&, unsigned int, unsigned int) override { return false; }

private:
    wxArrayString m_names;
};

CNameList::CNameList(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxDataViewCtrl(parent, id, wxDefaultPosition, size, wxDV_NO_HEADER | wxDV_SINGLE),
      m_model(new CModel) {
    AssociateModel(m_model);
    m_model->DecRef(); // the view holds it now
    // A column of a fixed width: one sized to its text would measure every row.
    AppendTextColumn(wxString(), 0, wxDATAVIEW_CELL_INERT, std::max(size.x, 40));
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        if (wxDataViewColumn* column = GetColumn(0);
            column && GetClientSize().x > 0 && column->GetWidth() != GetClientSize().x)
            column->SetWidth(GetClientSize().x);
    });
    Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, [this](wxDataViewEvent& event) {
        event.Skip();
        const int row = GetSelection();
        if (m_choosing || row == wxNOT_FOUND)
            return;
        wxCommandEvent chosen(wxEVT_LISTBOX, GetId());
        chosen.SetEventObject(this);
        chosen.SetInt(row);
        chosen.SetString(GetString(static_cast<unsigned int>(row)));
        ProcessWindowEvent(chosen);
    });
}

CNameList::~CNameList() = default;

void CNameList::Set(const wxArrayString& names) {
    m_choosing = true;
    UnselectAll();
    m_model->SetNames(names);
    m_choosing = false;
}

void CNameList::Clear() {
    Set(wxArrayString());
}

unsigned int CNameList::GetCount() const {
    return static_cast<unsigned int>(m_model->Names().size());
}

wxString CNameList::GetString(unsigned int n) const {
    return n < GetCount() ? m_model->Names()[n] : wxString();
}

void CNameList::SetString(unsigned int n, const wxString& name) {
    if (n < GetCount())
        m_model->SetName(n, name);
}

void CNameList::SetSelection(int n) {
    m_choosing = true;
    if (n >= 0 && n < static_cast<int>(GetCount())) {
        const wxDataViewItem item = m_model->GetItem(static_cast<unsigned int>(n));
        // The keyboard goes on from the chosen row, not from where it was.
        SetCurrentItem(item);
        Select(item);
        EnsureVisible(n);
    } else {
        UnselectAll();
    }
    m_choosing = false;
}

int CNameList::GetSelection() const {
    const wxDataViewItem item = wxDataViewCtrl::GetSelection();
    return item.IsOk() ? static_cast<int>(m_model->GetRow(item)) : wxNOT_FOUND;
}

int CNameList::FindString(const wxString& name, bool caseSensitive) const {
    const wxArrayString& names = m_model->Names();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].IsSameAs(name, caseSensitive))
            return static_cast<int>(i);
    return wxNOT_FOUND;
}

void CNameList::EnsureVisible(int n) {
    if (n >= 0 && n < static_cast<int>(GetCount()))
        wxDataViewCtrl::EnsureVisible(m_model->GetItem(static_cast<unsigned int>(n)));
}

} // namespace izav::dialogs
