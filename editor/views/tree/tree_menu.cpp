// The tree's pop-up menus: the system, device and page pop-ups of menu 154,
// prepared by hand for the item they are shown for (removals, grays,
// checks, texts).
#include <initializer_list>
#include <memory>

#include <wx/menu.h>

#include "editor/documents/commands.h"
#include "editor/docview/command_ids.h"
#include "editor/views/context_menu.h"
#include "editor/views/tree/tree_view.h"

namespace {

// A command the menu does not hold is passed over without an error, here and in the three helpers
// below, so one call can serve menus with different entries.
void Gray(wxMenu& menu, int command, bool gray) {
    if (wxMenuItem* item = menu.FindItem(izav::WxIdOfCommand(command)))
        item->Enable(!gray);
}

void Check(wxMenu& menu, int command, bool check) {
    // wxWidgets allows Check only on a checkable item, hence the second condition.
    if (wxMenuItem* item = menu.FindItem(izav::WxIdOfCommand(command)); item && item->IsCheckable())
        item->Check(check);
}

void Remove(wxMenu& menu, int command) {
    if (wxMenuItem* item = menu.FindItem(izav::WxIdOfCommand(command)))
        menu.Destroy(item);
}

void ExpandText(wxMenu& menu, int command, bool expanded) {
    if (wxMenuItem* item = menu.FindItem(izav::WxIdOfCommand(command)))
        item->SetItemLabel(expanded ? "Collapse" : "Expand");
}

} // namespace

// Loads the pop-up for a selection kind and fits it to the facts. The caller owns the menu and
// must expect null, both for a kind without a pop-up and when loading fails.
std::unique_ptr<wxMenu> BuildTreeContextMenu(int kind, const CTreeMenuFacts& facts) {
    std::unique_ptr<wxMenu> menu;
    switch (kind) {
    case SEL_TREE_ROOT:
        menu = izav::views::LoadContextMenu(izav::views::CONTEXTMENU_SYSTEM);
        if (!menu)
            return nullptr;
        ExpandText(*menu, ID_CONTEXTMENUSYSTEM_EXPAND, facts.expanded);
        break;
    case SEL_TREE_DEVICE:
    case SEL_TREE_HOME_DEVICE:
        menu = izav::views::LoadContextMenu(izav::views::CONTEXTMENU_DEVICE);
        if (!menu)
            return nullptr;
        ExpandText(*menu, ID_CONTEXTMENUDEVICE_EXPAND, facts.expanded);
        Gray(*menu, ID_EDIT_PASTE_DOC, !facts.clipboardHoldsFolder);
        // A separator has no command to be found by, so it is taken by its position. Position 9
        // counts in the full menu, so this must run before the removals below shift the entries.
        if (kind == SEL_TREE_HOME_DEVICE) {
            // The home device is neither moved, hidden, cut, copied nor deleted.
            menu->Destroy(menu->FindItemByPosition(9)); // the separator after "Delete"
            for (int command : std::initializer_list<int>{ID_EDIT_MOVEUP, ID_EDIT_MOVEDOWN,
                                                          ID_EDIT_DEVICE_HIDESHOW, ID_EDIT_CUT_DOC,
                                                          ID_EDIT_COPY_DOC, ID_EDIT_DELETE_DOC})
                Remove(*menu, command);
        } else {
            // A template device keeps the hide entry in view but cannot use it.
            Gray(*menu, ID_EDIT_DEVICE_HIDESHOW, facts.deviceTemplate);
            Check(*menu, ID_EDIT_DEVICE_HIDESHOW, facts.deviceHidden);
            Gray(*menu, ID_EDIT_MOVEUP, facts.firstInList);
            Gray(*menu, ID_EDIT_MOVEDOWN, facts.lastInList);
        }
        break;
    case SEL_TREE_PAGE:
    case SEL_TREE_HOME_PAGE:
        menu = izav::views::LoadContextMenu(izav::views::CONTEXTMENU_PAGE);
        if (!menu)
            return nullptr;
        // Pasting needs a folder on the clipboard; the two move entries go gray at the ends of the
        // list.
        Gray(*menu, ID_EDIT_PASTE_DOC, !facts.clipboardHoldsFolder);
        Gray(*menu, ID_EDIT_MOVEUP, facts.firstInList);
        Gray(*menu, ID_EDIT_MOVEDOWN, facts.lastInList);
        break;
    default:
        return nullptr;
    }
    // Reached by the system, device and page menus alike, as the failing cases have already
    // returned.
    Check(*menu, ID_VIEW_PROPERTIES, facts.sheetOpen);
    return menu;
}
