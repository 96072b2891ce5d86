// Room for a window's title: a window narrower than its title has the title
// cut in the window manager's title bar (a short message under a long
// caption, a small settings window).
#pragma once

#include <wx/string.h>

class wxTopLevelWindow;
class wxWindow;

namespace izav {

// The width of a title bar that shows `title` whole beside its buttons, for
// a window on the display of `window` (the title bar's font is the window
// manager's: taken as the window's font in bold).
int TitleBarWidth(const wxWindow& window, const wxString& title);

// Widens the window (its minimum size too) to TitleBarWidth of its title.
void FitTitle(wxTopLevelWindow& window);

} // namespace izav
