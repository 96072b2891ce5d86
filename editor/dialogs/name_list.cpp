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
    // The toolkit moves from the row its keyboard cursor is on, which a
    // choice by the program (or by typing) leaves where it was: the arrow
    // keys would jump back to it. They move from the chosen row here.
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        const int to = event.HasAnyModifiers() ? wxNOT_FOUND : RowAfterKey(event.GetKeyCode());
        if (to == wxNOT_FOUND) {
            event.Skip();
            return;
        }
        if (to != GetSelection())
            Choose(to);
    });
    Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, [this](wxDataViewEvent& event) {
        event.Skip();
        if (!m_choosing && GetSelection() != wxNOT_FOUND)
            Tell(GetSelection());
    });
}

int CNameList::RowAfterKey(int key) const {
    const int count = static_cast<int>(GetCount());
    if (count == 0)
        return wxNOT_FOUND;
    const int at = GetSelection();
    const wxRect top = GetItemRect(RowItem(0));
    const int page = std::max(1, top.height > 0 ? GetClientSize().y / top.height - 1 : 1);
    int to = wxNOT_FOUND;
    switch (key) {
    case WXK_UP:
    case WXK_NUMPAD_UP:
        to = at == wxNOT_FOUND ? 0 : at - 1;
        break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        to = at + 1; // from none: the top row
        break;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        to = at == wxNOT_FOUND ? 0 : at - page;
        break;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        to = at == wxNOT_FOUND ? 0 : at + page;
        break;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        to = 0;
        break;
    case WXK_END:
    case WXK_NUMPAD_END:
        to = count - 1;
        break;
    default:
        return wxNOT_FOUND;
    }
    return std::clamp(to, 0, count - 1);
}

void CNameList::Choose(int row) {
    SetSelection(row);
    Tell(row);
}

void CNameList::Tell(int row) {
    wxCommandEvent chosen(wxEVT_LISTBOX, GetId());
    chosen.SetEventObject(this);
    chosen.SetInt(row);
    chosen.SetString(GetString(static_cast<unsigned int>(row)));
    ProcessWindowEvent(chosen);
}

CNameList::~CNameList() = default;

void CNameList::Set(const wxArrayString& names) {
    m_choosing = true;
    UnselectAll();
    // The view scrolls to a row only at its next idle time: to the row it
    // was asked for now, before the rows go (the toolkit complains of a
    // scroll to a row that is gone).
    OnInternalIdle();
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
    if (const wxDataViewItem item = RowItem(n); item.IsOk()) {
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

wxDataViewItem CNameList::RowItem(int n) const {
    return n >= 0 && n < static_cast<int>(GetCount())
               ? m_model->GetItem(static_cast<unsigned int>(n))
               : wxDataViewItem();
}

void CNameList::EnsureVisible(int n) {
    if (const wxDataViewItem item = RowItem(n); item.IsOk())
        wxDataViewCtrl::EnsureVisible(item);
}

} // namespace izav::dialogs
