/*
 * Lets a list be searched by typing. CTypeAhead turns keys and their times into a prefix,
 * FindPrefix looks it up, and Attach joins the two in a character handler that selects the entry
 * and sends the list's choice event. The AttachTypeAhead overloads supply the event type and, for
 * lists that scroll, the way to show the entry.
 */
#include "editor/dialogs/list_type_ahead.h"

#include <memory>

#include <wx/listbox.h>

#include "editor/dialogs/drop_down_list.h"
#include "editor/dialogs/name_list.h"

namespace izav::dialogs {

const wxString& CTypeAhead::Type(wxUniChar c, Clock::time_point now) {
    // The pause is measured from the previous key, not the first: keys at 0, 900 and 1800 ms make
    // one prefix of three letters.
    if (m_prefix.empty() || now - m_last > kPause)
        m_prefix.clear();
    m_prefix += c;
    m_last = now;
    return m_prefix;
}

bool CTypeAhead::Repeats() const {
    if (m_prefix.length() < 2)
        return false;
    // Compared without case, so "aA" repeats, while "aab" does not.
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
    // Attach passes current + 1, which is one past the end when the last entry is chosen; the
    // search then starts at the top.
    if (from < 0 || from >= count)
        from = 0;
    for (int i = 0; i < count; ++i) {
        // Visits each entry once: with 5 entries and from 3 the order is 3, 4, 0, 1, 2.
        const int at = (from + i) % count;
        if (list.GetString(static_cast<unsigned>(at)).Left(prefix.length()).CmpNoCase(prefix) == 0)
            return at;
    }
    return wxNOT_FOUND;
}

namespace {

// Type-ahead on `window`, whose entries are `items`: a choice is shown with
// `show` and told as `notify`.
void Attach(wxWindow* window, wxItemContainerImmutable* items, wxEventType notify,
            std::function<void(int)> show, std::function<CTypeAhead::Clock::time_point()> now) {
    if (!now)
        now = [] { return CTypeAhead::Clock::now(); };
    // The handler's captures are constant, so the changing prefix is kept behind a pointer. Each
    // window gets its own, which lives as long as the handler.
    auto typed = std::make_shared<CTypeAhead>();
    window->Bind(wxEVT_CHAR, [window, items, notify, show, typed, now](wxKeyEvent& event) {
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
        const int current = items->GetSelection();
        // A new letter (or the same one again) looks further on; a longer
        // prefix may still be the entry already chosen.
        const bool step = prefix.length() == 1 || typed->Repeats();
        // With entry 4 chosen, "b" and "bb" both look for "b" from 5 on, while "be" starts at 4
        // and so keeps that entry if it still matches.
        const int found = FindPrefix(*items, typed->Repeats() ? wxString(prefix[0]) : prefix,
                                     current == wxNOT_FOUND ? 0 : current + (step ? 1 : 0));
        // The key is used up even when nothing changes, and it stays in the prefix until a pause.
        if (found == wxNOT_FOUND || found == current)
            return;
        items->SetSelection(found);
        if (show)
            show(found);
        // SetSelection tells no handlers, so the event is made here with the index and text a
        // user's choice would carry.
        wxCommandEvent chosen(notify, window->GetId());
        chosen.SetEventObject(window);
        chosen.SetInt(found);
        chosen.SetString(items->GetString(static_cast<unsigned>(found)));
        window->ProcessWindowEvent(chosen);
    });
}

} // namespace

void AttachTypeAhead(wxListBox* list, std::function<CTypeAhead::Clock::time_point()> now) {
    Attach(
        list, list, wxEVT_LISTBOX, [list](int at) { list->EnsureVisible(at); }, std::move(now));
}

void AttachTypeAhead(CNameList* list, std::function<CTypeAhead::Clock::time_point()> now) {
    Attach(
        list, list, wxEVT_LISTBOX, [list](int at) { list->EnsureVisible(at); }, std::move(now));
}

void AttachTypeAhead(CDropDownList* list, std::function<CTypeAhead::Clock::time_point()> now) {
    // With an empty show function, Attach leaves out the scrolling, which a closed list does not
    // need.
    Attach(list, list, wxEVT_COMBOBOX, {}, std::move(now));
}

} // namespace izav::dialogs
