// The menus and toolbars of the main window: every command a menu or
// toolbar button sends, with its menu texts (menu 128, shown while no
// configuration window is open, and menu 137, shown while one is) and where
// it sits on the toolbars. Both menu bars and every toolbar are built from
// it; the keys and the toolkit ids come from the command id table
// (command_ids.h), so a command looks and behaves the same wherever it is
// issued from.
#pragma once

#include <string>
#include <vector>

#include "editor/shell/command_ids.h"

class wxBitmapBundle;
class wxMenuBar;

// The resource numbers of the menus and toolbars.
enum MainResourceId : int {
    IDR_MAINFRAME = 128,   // menu, toolbar and keys without a configuration window
    IDR_RIV4100TYPE = 137, // the same while a configuration window is open
    IDR_OBJECT_TOOLBOX = 341,
    IDR_LAYOUT_TOOLBOX = 342,
};

struct CCommandSpec {
    int id;
    const char* text128; // menu text in menu 128, "\t" before the key; null: not there
    const char* text137; // the same in menu 137
    const char* prompt;  // status bar prompt, then "\n" and the tooltip
};

// Every command of the table, in no particular order.
const std::vector<CCommandSpec>& CommandTable();
// The entry of a command; null when the table does not hold it.
const CCommandSpec* FindCommand(int id);

// The buttons of a toolbar resource (128, 137, 341, 342) from left to right;
// 0 stands for a separator. Empty for any other number.
const std::vector<int>& ToolbarButtons(int toolbarId);

// The commands whose menu items carry their toolbar image (CommandImage);
// a checkable one among them shows its check mark instead.
const std::vector<int>& MenuIconCommands();

// The text a menu shows for a command in menu 128 or 137, followed by its
// key in that menu's key table; empty when the menu does not hold the command.
std::string MenuText(int id, int menuId);
// The tooltip and the status bar prompt of a command.
std::string ToolTipText(int id);
std::string PromptText(int id);

// The image of a command on a toolbar; a generated one when the desktop's
// theme has none for it.
wxBitmapBundle CommandImage(int id);

// Builds menu 128 or 137. Menu 137 holds the configuration windows'
// commands too; the window that handles them decides their state.
// `fileMenu` receives the File menu (for the recent-file list).
wxMenuBar* BuildMenuBar(int menuId, class wxMenu** fileMenu = nullptr);
