// The main window's one table of commands: every command a menu, toolbar
// button or key of the main window sends, with its menu texts (menu 128,
// shown while no configuration window is open, and menu 137, shown while one
// is), its key and where it sits on the toolbars. Both menu bars and every
// toolbar are built from it, so a command looks and behaves the same
// wherever it is issued from. The command ids are the system's own numbers
// and serve as the toolkit's ids unchanged.
#pragma once

#include <string>
#include <vector>

class wxBitmapBundle;
class wxMenuBar;

enum MainCommandId : int {
    ID_FILE_IMPORT_ZEV = 32771,
    ID_FILE_NEW_CONFIG = 32772,
    ID_FILE_OPEN_CONFIG = 32773,
    ID_FILE_UPLOAD = 32776,
    ID_VIEW_ZOOM_IN = 32780,
    ID_VIEW_PROPERTIES = 32790,
    ID_EDIT_MOVE_UP = 32788,
    ID_EDIT_MOVE_DOWN = 32789,
    ID_HELP_CONTENTS = 32799,
    ID_SHOW_WELCOME = 32800,
    ID_VIEW_ZOOM_OUT = 32807,
    ID_FILE_EXIT = 32809,
    ID_TOOLS_GALLERY = 32816,
    ID_TOOLS_GRID = 32838,
    ID_TOOLS_BORDER = 32839,
    ID_OPTIONS_GRIDBORDER = 32842,
    ID_FILE_GALLERY_EXPORT = 32856,
    ID_FILE_GALLERY_IMPORT = 32857,
    ID_OPTIONS_GRIDBORDER_DOC = 32868,
    ID_VIEW_LAYOUT_TOOLBOX = 32916,
    ID_VIEW_OBJECT_TOOLBOX = 32917,
    ID_LAYOUT_SNAPGRID = 32923,
    ID_IMPORT_MMC = 32931,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_WINDOW_TILE_VERT = 57652,
    ID_APP_ABOUT = 57664,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};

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

// The text a menu shows for a command in menu 128 or 137, with its key in the
// toolkit's notation ("Shift+Page Up" becomes "Shift+PgUp"); empty when the
// menu does not hold the command.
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
