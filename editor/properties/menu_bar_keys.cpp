#include "editor/properties/menu_bar_keys.h"

#include <gtk/gtk.h>

#include <wx/menuitem.h>

namespace izav::properties {

wxMenu* MenuOfMnemonic(const wxMenuBar& bar, int key) {
    if (key <= 0 || key > 0x7f)
        return nullptr;
    const wxUniChar wanted = wxToupper(key);
    for (size_t i = 0; i < bar.GetMenuCount(); ++i) {
        if (!bar.IsEnabledTop(i))
            continue;
        const wxString title = bar.GetMenuLabel(i);
        // "&&" is a plain '&' in a title, not a mnemonic.
        for (size_t at = 0; at + 1 < title.length(); ++at) {
            if (title[at] != '&')
                continue;
            if (title[at + 1] == '&') {
                ++at;
                continue;
            }
            if (wxToupper(title[at + 1]) == wanted)
                return bar.GetMenu(i);
            break;
        }
    }
    return nullptr;
}

bool OpenFromKeyboard(wxMenu& menu) {
    // On GTK a menu of a bar hangs from its item in the bar (m_owner), whose
    // parent is the bar itself.
    GtkWidget* item = menu.m_owner;
    if (!item || !GTK_IS_MENU_ITEM(item) || !gtk_widget_is_drawable(item))
        return false;
    if (!GTK_IS_MENU_SHELL(gtk_widget_get_parent(item)))
        return false;
    // The item's mnemonic activation is what the bar's own Alt+letter does:
    // the bar in keyboard mode, its grab, the menu popped up and its first
    // item selected.
    return gtk_widget_mnemonic_activate(item, FALSE) != FALSE;
}

} // namespace izav::properties
