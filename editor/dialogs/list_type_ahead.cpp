#include "editor/dialogs/list_type_ahead.h"

#include <memory>

#include <wx/listbox.h>

namespace izav::dialogs {

const wxString& CTypeAhead::Type(wxUniChar c, Clock::time_point now) {
    if (m_prefix.empty() || now - m_last > kPause)
        m_prefix.clear();
    m_prefix += c;
    m_last = now;
    return m_prefix;
}

bool CTypeAhead::Repeats() const {
    if (m_prefix.length() < 2)
        return false;
    const wxString first(m_prefix[0]);
    for (size_t i = 1; i < m_prefix.length(); ++i)
        if (wxString(m_prefix[i]).CmpNoCase(first) != 0)
            return false;
    return true;
}

int FindPrefix(const wxItemContainerImmutable& list, const wxString& prefix, int from) {
    const int count = static_cast<int>(list.GetCount());
    if (count == 0 || prefix.empty())
        return wxNOT_FOUND;
    if (from < 0 || from >= count)
        from = 0;
    for (int i = 0; i < count; ++i) {
        const int at = (from + i) % count;
        if (list.GetString(static_cast<unsigned>(at)).Left(prefix.length()).CmpNoCase(prefix) == 0)
            return at;
    }
    return wxNOT_FOUND;
}

void AttachTypeAhead(wxListBox* list, std::function<CTypeAhead::Clock::time_point()> now) {
    if (!now)
        now = [] { return CTypeAhead::Clock::now(); };
    auto typed = std::make_shared<CTypeAhead>();
    list->Bind(wxEVT_CHAR, [list, typed, now](wxKeyEvent& event) {
        const wxChar c = event.GetUnicodeKey();
        const bool plain = !event.HasModifiers() || event.GetModifiers() == wxMOD_SHIFT;
        // A space alone keeps its meaning to the list; inside a name it is a letter.
        const bool letter = c > WXK_SPACE || (c == WXK_SPACE && !typed->Prefix().empty());
        if (c == WXK_NONE || !plain || !letter || c == WXK_DELETE) {
            event.Skip();
            return;
        }
        const wxString& prefix = typed->Type(c, now());
        if (prefix == wxString(wxUniChar(WXK_SPACE))) {
            // A pause, then a space: not a letter after all.
            typed->Reset();
            event.Skip();
            return;
        }
        const int current = list->GetSelection();
        // A new letter (or the same one again) looks further on; a longer
        // prefix may still be the entry already chosen.
        const bool step = prefix.length() == 1 || typed->Repeats();
        const int found = FindPrefix(*list, typed->Repeats() ? wxString(prefix[0]) : prefix,
                                     current == wxNOT_FOUND ? 0 : current + (step ? 1 : 0));
        if (found == wxNOT_FOUND || found == current)
            return;
        list->SetSelection(found);
        list->EnsureVisible(found);
        wxCommandEvent chosen(wxEVT_LISTBOX, list->GetId());
        chosen.SetEventObject(list);
        chosen.SetInt(found);
        chosen.SetString(list->GetString(static_cast<unsigned>(found)));
        list->ProcessWindowEvent(chosen);
    });
}

} // namespace izav::dialogs
