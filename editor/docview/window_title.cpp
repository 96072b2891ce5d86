/*
 * Measures a title in the window's own font made bold, adds 96 device-independent pixels for the
 * bar's buttons and margins, and widens a window that is narrower than that.
 */
#include "editor/docview/window_title.h"

#include <algorithm>

#include <wx/font.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace izav {

int TitleBarWidth(const wxWindow& window, const wxString& title) {
    if (title.empty())
        return 0;
    wxFont font = window.GetFont();
    font.MakeBold();
    int width = 0, height = 0;
    window.GetTextExtent(title, &width, &height, nullptr, nullptr, &font);
    // The close box and the menu button, with the bar's margins.
    return width + window.FromDIP(96);
}

void FitTitle(wxTopLevelWindow& window) {
    const int wanted = TitleBarWidth(window, window.GetTitle());
    const wxSize size = window.GetSize();
    if (wanted <= size.x)
        return;
    // Raising the minimum keeps a later resize from cutting the title again.
    window.SetMinSize(wxSize(wanted, window.GetMinSize().y));
    window.SetSize(wxSize(wanted, size.y));
}

} // namespace izav
