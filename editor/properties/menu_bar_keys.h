// The menus of a menu bar opened from the keyboard of another window.
#pragma once

#include <wx/menu.h>
#include <wx/window.h>

namespace izav::properties {

// The menu of `bar` whose title's mnemonic (the letter after '&') is `key`,
// compared without case; nullptr when no visible title has it.
wxMenu* MenuOfMnemonic(const wxMenuBar& bar, int key);

// Whether a shown, enabled control inside `window` has `key` as its
// mnemonic: the window's own letter goes before a menu's.
bool HoldsMnemonic(const wxWindow& window, int key);

// Opens `menu`, a menu of a shown menu bar, as its mnemonic does there: the
// bar takes the keyboard and the menu pops up with its first item selected,
// so that the arrows, Return and Escape then work in it. False where the
// menu is not on a bar or cannot be opened now.
bool OpenFromKeyboard(wxMenu& menu);

} // namespace izav::properties
