/*
 * Translates between the program's command numbers and the ids that menus and accelerators carry,
 * using one table built at compile time. A row joins a command to its wx id and to its keys in the
 * two key tables; the lookups search the rows by command or by wx id, and MakeAcceleratorEntries
 * turns the key texts into accelerator entries. Numbers without a row pass through both
 * conversions unchanged. The rows must stay sorted by command, which a static_assert checks.
 */
#include "editor/docview/command_ids.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <wx/defs.h>
#include <wx/string.h>

namespace izav {
namespace {

// Recent files beyond the ninth have no stock id and keep their own number.
constexpr int kStockRecentFiles = wxID_FILE9 - wxID_FILE1 + 1;

// The toolkit takes menu ids only below 0x7fff, where the program's
// numbers (32771 and up) do not fit: those travel shifted down into the
// free range above wx's own ids (6003 for 32771, 32625 for 59393).
constexpr int kIdShift = 26768;
// The shift is one constant, so two different commands from 0x7fff up never get the same toolkit
// id.
constexpr int ToolkitId(int command) {
    return command >= 0x7fff ? command - kIdShift : command;
}
// These are the first and last commands of the sorted table, so whatever lies between them fits
// the range as well.
static_assert(ToolkitId(32771) > wxID_HIGHEST && ToolkitId(59393) < 0x7fff);

// For rows whose wx id or keys differ from the plain case: the gallery is Ctrl+G in the frame's
// table but Ctrl+L in the document's, where Ctrl+G groups.
constexpr CCommandIdEntry E(int command, int wxId, const char* frameKeys = "",
                            const char* documentKeys = "") {
    return {command, wxId, frameKeys, documentKeys};
}
// A command under its own number with the same keys in both tables.
constexpr CCommandIdEntry Same(int command, const char* keys = "") {
    return {command, ToolkitId(command), keys, keys};
}
// A command of the configuration window only.
constexpr CCommandIdEntry Doc(int command, const char* keys = "") {
    return {command, ToolkitId(command), "", keys};
}

// Sorted by command id (FindCommandIdEntry searches it).
constexpr auto kTable = std::to_array<CCommandIdEntry>({
    Same(ID_FILE_IMPORT_ZEV),
    E(ID_FILE_NEW_DOC, wxID_NEW, "Ctrl+N", "Ctrl+N"),
    E(ID_FILE_OPEN_DOC, wxID_OPEN, "Ctrl+O", "Ctrl+O"),
    E(ID_FILE_SAVE_DOC, wxID_SAVE, "", "Ctrl+S"),
    E(ID_FILE_SAVEAS_DOC, wxID_SAVEAS),
    Same(ID_FILE_UPLOAD, "Ctrl+P"),
    E(ID_FILE_CLOSE_DOC, wxID_CLOSE),
    Doc(ID_DOWNLOAD),
    Doc(ID_ZOOM_IN),
    E(ID_EDIT_UNDO_DOC, wxID_UNDO, "", "Ctrl+Z"),
    E(ID_EDIT_REDO_DOC, wxID_REDO, "", "Ctrl+Y"),
    Doc(ID_EDIT_CUT_DOC, "Ctrl+X"),
    Doc(ID_EDIT_COPY_DOC, "Ctrl+C"),
    Doc(ID_EDIT_PASTE_DOC, "Ctrl+V"),
    Doc(ID_EDIT_DELETE_DOC, "Delete"),
    Doc(ID_EDIT_MOVEUP, "Ctrl+Up"),
    Doc(ID_EDIT_MOVEDOWN, "Ctrl+Down"),
    Same(ID_VIEW_PROPERTIES, "Alt+Enter"),
    Doc(ID_EDIT_LABEL),
    Doc(ID_EDIT_DEVICE_IDS),
    Same(ID_HELP_CONTENTS, "F1"),
    Same(ID_SHOW_WELCOME),
    Doc(ID_VIEW_EXPANDALL),
    Doc(ID_VIEW_COLLAPSEALL),
    Doc(ID_VIEW_OPENPAGE),
    Doc(ID_VIEW_CLOSEALLPAGES),
    Doc(ID_INSERT_DEVICE),
    Doc(ID_INSERT_PAGE),
    Doc(ID_ZOOM_OUT),
    Doc(ID_INSERT_BUTTON),
    Same(ID_FILE_EXIT),
    E(ID_TOOLS_GALLERY, ToolkitId(ID_TOOLS_GALLERY), "Ctrl+G", "Ctrl+L"),
    Doc(ID_INSERT_ACTIONS),
    Doc(ID_LAYOUT_CENTER_VERTICAL),
    Doc(ID_LAYOUT_CENTER_HORIZONTAL),
    Doc(ID_TOOLS_GRID),
    Doc(ID_TOOLS_BORDER),
    Doc(ID_LAYOUT_GROUP, "Ctrl+G"),
    Doc(ID_LAYOUT_UNGROUP, "Ctrl+U"),
    Same(ID_OPTIONS_GRID_BORDER),
    Doc(ID_LAYOUT_BRING_FORWARD, "Shift+Up"),
    Doc(ID_LAYOUT_SEND_BACKWARD, "Shift+Down"),
    Same(ID_FILE_GALLERY_EXPORT),
    Same(ID_FILE_GALLERY_IMPORT),
    // Tab and Shift+Tab reach the layout view as keys: as accelerators they
    // would take focus navigation away from every dialog field.
    Doc(ID_EDIT_SELECT_NEXT),
    Doc(ID_EDIT_SELECT_PREV),
    Doc(ID_INSERT_NEW_PANEL),
    Doc(ID_INSERT_NEW_BUTTON),
    Doc(ID_OPTIONS_GRID_BORDER_DOC),
    Doc(ID_EDIT_SELECT_ALL, "Ctrl+A"),
    Doc(ID_VIEW_OPEN_ALLPAGES),
    Doc(ID_VIEW_ZOOM50, "Ctrl+0|Ctrl+KP_0"),
    Doc(ID_VIEW_ZOOM100, "Ctrl+1|Ctrl+KP_1"),
    Doc(ID_VIEW_ZOOM200, "Ctrl+2|Ctrl+KP_2"),
    Doc(ID_VIEW_ZOOM300, "Ctrl+3|Ctrl+KP_3"),
    Doc(ID_VIEW_ZOOM400, "Ctrl+4|Ctrl+KP_4"),
    Doc(ID_EDIT_DEVICE_SETTING),
    Doc(ID_VIEW_OPENPAGE_TREE),
    Doc(ID_LAYOUT_SEND_TO_BACK, "Shift+PgDn"),
    Doc(ID_INSERT_PANEL),
    Doc(ID_EDIT_DEVICE_HIDESHOW),
    Doc(ID_VIEW_LAYOUT_TOOLBOX),
    Doc(ID_VIEW_OBJECT_TOOLBOX),
    Doc(ID_LAYOUT_BRING_TO_FRONT, "Shift+PgUp"),
    Doc(ID_LAYOUT_SNAP_GRID),
    Doc(ID_CONTEXTMENUDEVICE_EXPAND),
    Doc(ID_CONTEXTMENUSYSTEM_EXPAND),
    Doc(ID_INSERT_NEW_PAGE),
    Doc(ID_FILE_MERGE),
    Same(ID_IMPORT_MMC, "Ctrl+F"),
    Doc(ID_EXPORT_MMC),
    Same(ID_TOOLS_ADVANCED_MODE),
    E(ID_FILE_MRU_FIRST + 0, wxID_FILE1),
    E(ID_FILE_MRU_FIRST + 1, wxID_FILE1 + 1),
    E(ID_FILE_MRU_FIRST + 2, wxID_FILE1 + 2),
    E(ID_FILE_MRU_FIRST + 3, wxID_FILE1 + 3),
    E(ID_FILE_MRU_FIRST + 4, wxID_FILE1 + 4),
    E(ID_FILE_MRU_FIRST + 5, wxID_FILE1 + 5),
    E(ID_FILE_MRU_FIRST + 6, wxID_FILE1 + 6),
    E(ID_FILE_MRU_FIRST + 7, wxID_FILE1 + 7),
    E(ID_FILE_MRU_FIRST + 8, wxID_FILE1 + 8),
    Same(ID_FILE_MRU_FIRST + 9),
    Same(ID_FILE_MRU_FIRST + 10),
    Same(ID_FILE_MRU_FIRST + 11),
    Same(ID_FILE_MRU_FIRST + 12),
    Same(ID_FILE_MRU_FIRST + 13),
    Same(ID_FILE_MRU_FIRST + 14),
    Same(ID_FILE_MRU_LAST),
    Same(ID_WINDOW_CASCADE),
    Same(ID_WINDOW_TILE_HORZ),
    Same(ID_WINDOW_TILE_VERT),
    Same(ID_APP_ABOUT),
    Same(ID_VIEW_TOOLBAR),
    Same(ID_VIEW_STATUS_BAR),
});

// The binary search relies on this order, so a misplaced row stops the build. Equal neighbours
// pass, and the search would then return the first of them.
static_assert(std::is_sorted(kTable.begin(), kTable.end(),
                             [](const auto& a, const auto& b) { return a.command < b.command; }));
// The recent-file rows are written out by hand, nine with stock ids and seven without; changing
// either count means editing those rows too.
static_assert(ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1 == 16 && kStockRecentFiles == 9);

} // namespace

std::span<const CCommandIdEntry> CommandIdTable() {
    return kTable;
}

const CCommandIdEntry* FindCommandIdEntry(int command) {
    // Finds the first row not below the command, which may belong to another one: 57653 lands on
    // the row of 57664, hence the comparison before returning it.
    auto it = std::lower_bound(kTable.begin(), kTable.end(), command,
                               [](const CCommandIdEntry& e, int c) { return e.command < c; });
    return it != kTable.end() && it->command == command ? &*it : nullptr;
}

int WxIdOfCommand(int command) {
    const CCommandIdEntry* e = FindCommandIdEntry(command);
    // An unknown command comes back without the shift, so a new one from 0x7fff up needs a row
    // before a menu can carry it.
    return e ? e->wxId : command;
}

int CommandOfWxId(int wxId) {
    if (wxId >= wxID_FILE1 && wxId <= wxID_FILE9)
        return ID_FILE_MRU_FIRST + (wxId - wxID_FILE1);
    // The table is ordered by command, not by wx id, so this has to be a linear search: 6003 leads
    // back to 32771.
    for (const CCommandIdEntry& e : kTable)
        if (e.wxId == wxId)
            return e.command;
    return wxId;
}

int RecentFileCommand(int index) {
    // Valid indexes are 0 to 15. A negative index gives 0 as well, which is no command.
    if (index < 0 || index > ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST)
        return 0;
    return ID_FILE_MRU_FIRST + index;
}

std::vector<wxAcceleratorEntry> MakeAcceleratorEntries(KeyTable table) {
    std::vector<wxAcceleratorEntry> entries;
    for (const CCommandIdEntry& e : kTable) {
        std::string_view keys = table == KeyTable::Frame ? e.frameKeys : e.documentKeys;
        while (!keys.empty()) {
            // Cuts one key off the front per pass. "Ctrl+0|Ctrl+KP_0" has its bar at 6, giving
            // "Ctrl+0" and leaving "Ctrl+KP_0"; the next pass finds no bar, takes the whole rest
            // and empties keys, which ends the loop.
            const auto bar = keys.find('|');
            const std::string_view one = keys.substr(0, bar);
            keys = bar == std::string_view::npos ? std::string_view() : keys.substr(bar + 1);
            // Serves only to parse the text; the entry that is kept is built from its flags and
            // key code together with the row's wx id.
            wxAcceleratorEntry entry;
            // FromString reads the part after a tab, as in a menu text.
            if (entry.FromString("x\t" + wxString(one.data(), one.size())))
                entries.emplace_back(entry.GetFlags(), entry.GetKeyCode(), e.wxId);
        }
    }
    return entries;
}

} // namespace izav
