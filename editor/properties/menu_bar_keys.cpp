#include "editor/properties/menu_bar_keys.h"

#include <gtk/gtk.h>

#include <wx/menuitem.h>
#include <wx/window.h>

namespace izav::properties {

namespace {

// Whether the label's mnemonic (the letter after '&') is `wanted`, an upper
// case letter; "&&" is a plain '&', not a mnemonic.
bool HasMnemonic(const wxString& label, wxUniChar wanted) {
    for (size_t at = 0; at + 1 < label.length(); ++at) {
        if (label[at] != '&')
            continue;
        if (label[at + 1] == '&') {
            ++at;
            continue;
        }
        return wxToupper(label[at + 1]) == wanted;
    }
    return false;
}

} // namespace

wxMenu* MenuOfMnemonic(const wxMenuBar& bar, int key) {
    if (key <= 0 || key > 0x7f)
        return nullptr;
    const wxUniChar wanted = wxToupper(key);
    for (size_t i = 0; i < bar.GetMenuCount(); ++i)
        if (bar.IsEnabledTop(i) && HasMnemonic(bar.GetMenuLabel(i), wanted))
            return bar.GetMenu(i);
    return nullptr;
}

bool HoldsMnemonic(const wxWindow& window, int key) {
    if (key <= 0 || key > 0x7f)
        return false;
    const wxUniChar wanted = wxToupper(key);
    for (const wxWindow* child : window.GetChildren()) {
        if (child->IsTopLevel() || !child->IsShownOnScreen() || !child->IsEnabled())
            continue;
        if (HasMnemonic(child->GetLabel(), wanted) || HoldsMnemonic(*child, key))
            return true;
    }
    return false;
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
