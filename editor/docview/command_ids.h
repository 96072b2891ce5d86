// The one table between the program's command ids and what the toolkit's
// menus, toolbars and accelerators carry. The commands keep the numbers the
// documents and handlers know (commands.h and the shell's ids below); seven
// file and edit commands and the recent files travel under wx's stock ids
// instead, so that the document manager, the GTK stock labels and icons and
// the file history treat them as their own. Every window converts at its
// edge with WxIdOfCommand / CommandOfWxId and never compares a wx id with a
// command number.
#pragma once

#include <span>
#include <vector>

#include <wx/accel.h>

#include "editor/documents/commands.h"

// The commands of the main frame, the child frame and the views (the
// documents' own are in commands.h).
enum ShellCommandId : int {
    ID_FILE_IMPORT_ZEV = 32771,
    ID_FILE_NEW_DOC = 32772,
    ID_FILE_OPEN_DOC = 32773,
    ID_FILE_UPLOAD = 32776,
    ID_ZOOM_IN = 32780,
    ID_EDIT_MOVEUP = 32788,
    ID_EDIT_MOVEDOWN = 32789,
    ID_VIEW_PROPERTIES = 32790,
    ID_HELP_CONTENTS = 32799,
    ID_SHOW_WELCOME = 32800, // posted by the splash window
    ID_ZOOM_OUT = 32807,
    ID_FILE_EXIT = 32809,
    ID_TOOLS_GALLERY = 32816,
    ID_TOOLS_GRID = 32838,
    ID_TOOLS_BORDER = 32839,
    ID_OPTIONS_GRID_BORDER = 32842, // menu of the main frame
    ID_FILE_GALLERY_EXPORT = 32856,
    ID_FILE_GALLERY_IMPORT = 32857,
    ID_EDIT_SELECT_NEXT = 32858,
    ID_EDIT_SELECT_PREV = 32859,
    ID_INSERT_NEW_PANEL = 32861,        // context menu
    ID_INSERT_NEW_BUTTON = 32863,       // context menu
    ID_OPTIONS_GRID_BORDER_DOC = 32868, // menu of the configuration window
    ID_EDIT_SELECT_ALL = 32874,
    ID_VIEW_OPEN_ALLPAGES = 32882,
    ID_VIEW_ZOOM50 = 32892,
    ID_VIEW_ZOOM100 = 32893,
    ID_VIEW_ZOOM200 = 32894,
    ID_VIEW_ZOOM300 = 32895,
    ID_VIEW_ZOOM400 = 32896,
    ID_VIEW_OPENPAGE_TREE = 32903,   // the tree's Open Page
    ID_EDIT_DEVICE_HIDESHOW = 32915, // tree context menu
    ID_VIEW_LAYOUT_TOOLBOX = 32916,
    ID_VIEW_OBJECT_TOOLBOX = 32917,
    ID_LAYOUT_SNAP_GRID = 32923,
    ID_CONTEXTMENUDEVICE_EXPAND = 32924, // tree context menu
    ID_CONTEXTMENUSYSTEM_EXPAND = 32926, // tree context menu
    ID_INSERT_NEW_PAGE = 32927,          // context menu
    ID_IMPORT_MMC = 32931,
    ID_TOOLS_ADVANCED_MODE = 32934,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_WINDOW_TILE_VERT = 57652,
    ID_APP_ABOUT = 57664,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};

namespace izav {

// The two accelerator tables: the main frame's while no configuration window
// is open, the configuration window's while one is.
enum class KeyTable { Frame, Document };

struct CCommandIdEntry {
    int command;              // the program's command id
    int wxId;                 // what menu items, tools and accelerators carry
    const char* frameKeys;    // keys in the main frame's table, "" none
    const char* documentKeys; // keys in the configuration window's table, "" none
    // Keys are written as wxAcceleratorEntry::FromString reads them ("Ctrl+N",
    // "Shift+PageUp"); one command may have several, separated by "|".
};

// Every command a menu, toolbar, accelerator or context menu sends, in id order.
std::span<const CCommandIdEntry> CommandIdTable();
// The entry of a program command; null when the table does not know it.
const CCommandIdEntry* FindCommandIdEntry(int command);

// The id a menu item or tool of `command` carries: a stock id for New,
// Open, Save, Save As, Close, Undo, Redo and the first nine recent files,
// otherwise the command moved into the range of ids that menus accept.
int WxIdOfCommand(int command);
// The inverse: the program command of a wx id (the id itself when no entry
// maps it).
int CommandOfWxId(int wxId);

// The recent-file command of an entry (0 first), 0 past the last.
int RecentFileCommand(int index);

// The accelerator entries of a table, with wx ids; keys that wx cannot read
// are left out (the table's test checks that there are none).
std::vector<wxAcceleratorEntry> MakeAcceleratorEntries(KeyTable table);

} // namespace izav
