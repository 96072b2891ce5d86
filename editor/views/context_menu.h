// Context menu 154: six pop-ups compiled in from editor/res/menus. The tree
// shows the first three, the layout view the last three. A loaded pop-up is
// a fresh menu of its own whose items carry the wx ids of their commands
// (WxIdOfCommand), so that a chosen item reaches the same handlers and the
// same enable rule as the menu bar, the toolbar and the keys.
#pragma once

#include <memory>

class wxMenu;
class wxMenuItem;

namespace izav::views {

enum ContextMenuIndex : int {
    CONTEXTMENU_SYSTEM = 0,
    CONTEXTMENU_DEVICE = 1,
    CONTEXTMENU_PAGE = 2,
    CONTEXTMENU_OBJECT = 3,
    CONTEXTMENU_VIEW_PAGE = 4,
    CONTEXTMENU_MULTIPLE_OBJECTS = 5,
    CONTEXTMENU_COUNT = 6,
};

// The pop-up's own name ("Contextmenu Object"); empty past the last.
const char* ContextMenuName(int index);
// A new copy of the pop-up at that position; null when the index is out of
// range or the resource lacks it.
std::unique_ptr<wxMenu> LoadContextMenu(int index);
// The item of the program command, searched through the pop-ups inside too;
// null when the menu has none.
wxMenuItem* FindContextMenuItem(wxMenu& menu, int command);
// Removes and deletes the item of the command (wherever it sits); false when
// there was none.
bool DeleteContextMenuItem(wxMenu& menu, int command);
// The program command of an item (CommandOfWxId of its id).
int ContextMenuCommand(const wxMenuItem& item);

} // namespace izav::views
