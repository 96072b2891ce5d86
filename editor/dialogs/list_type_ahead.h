// Finding an entry of a long list by typing its first letters, as users
// expect of one: the letters typed in quick succession make a prefix, and
// the first entry that begins with it (without regard to case) is selected.
// The same letter typed again steps to the next entry beginning with it; a
// pause starts a new prefix.
#pragma once

#include <chrono>
#include <functional>

#include <wx/ctrlsub.h>
#include <wx/string.h>

class wxListBox;

namespace izav::dialogs {

class CDropDownList;
class CNameList;

// The typed prefix, apart from any window.
class CTypeAhead {
public:
    using Clock = std::chrono::steady_clock;
    // Keys further apart than this start a new prefix.
    static constexpr std::chrono::milliseconds kPause{1000};

    // A typed character at `now`; the prefix it makes.
    const wxString& Type(wxUniChar c, Clock::time_point now);
    const wxString& Prefix() const { return m_prefix; }
    // One letter typed again and again: step through the entries beginning with it.
    bool Repeats() const;
    void Reset() { m_prefix.clear(); }

private:
    wxString m_prefix;
    Clock::time_point m_last{};
};

// The first entry, from `from` on and round to the start, whose text
// begins with `prefix` without regard to case; wxNOT_FOUND when none does.
int FindPrefix(const wxItemContainerImmutable& list, const wxString& prefix, int from);

// Gives a list box or a name list type-ahead: each printable character typed
// selects the entry found, scrolls it into view and tells the list's handlers
// as a click does (wxEVT_LISTBOX).
// Other keys go on to the list. `now` tells the time of a key (the clock's
// own time unless given).
void AttachTypeAhead(wxListBox* list, std::function<CTypeAhead::Clock::time_point()> now = {});
void AttachTypeAhead(CNameList* list, std::function<CTypeAhead::Clock::time_point()> now = {});
// The same for a closed drop-down list, which tells its handlers as a choice
// from its entries does (wxEVT_COMBOBOX); keys typed into its open list are
// the list's own.
void AttachTypeAhead(CDropDownList* list, std::function<CTypeAhead::Clock::time_point()> now = {});

} // namespace izav::dialogs
