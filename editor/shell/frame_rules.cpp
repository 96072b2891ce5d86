/*
 * Turns a command ID and a snapshot of the window's state into the enabled and checked flags for
 * that command. A single switch decides, so an answer is only as current as the CFrameUiState the
 * caller filled in.
 */
#include "editor/shell/frame_rules.h"

#include "editor/documents/view_services.h"
#include "editor/shell/command_table.h"

std::optional<CCommandState> FrameCommandState(int id, const CFrameUiState& s) {
    switch (id) {
    case ID_FILE_EXIT:
    case ID_APP_ABOUT:
        return CCommandState{true, false};
    case ID_HELP_CONTENTS:
        return CCommandState{s.helpAvailable, false};
    case ID_VIEW_TOOLBAR:
        return CCommandState{true, s.toolbarShown};
    case ID_VIEW_STATUS_BAR:
        return CCommandState{true, s.statusBarShown};
    case ID_TOOLS_GRID:
        return CCommandState{true, s.showGrid};
    case ID_TOOLS_BORDER:
        return CCommandState{true, s.showBorder};
    case ID_LAYOUT_SNAP_GRID:
        // Snapping only means something while the grid is shown; the check
        // mark keeps telling the stored choice.
        return CCommandState{s.showGrid, s.gridSnap};
    case ID_VIEW_PROPERTIES: {
        // Only a system page outside advanced mode is locked: SEL_TREE_SYSTEM_PAGE with
        // advancedMode false disables the command, while advancedMode true leaves it to
        // propertiesAvailable. The check mark still follows propertiesOpen.
        const bool systemItemLocked = s.selectionKind == SEL_TREE_SYSTEM_PAGE && !s.advancedMode;
        return CCommandState{s.propertiesAvailable && !systemItemLocked, s.propertiesOpen};
    }
    case ID_TOOLS_GALLERY:
        return CCommandState{s.galleryAvailable, s.galleryOpen};
    case ID_OPTIONS_GRID_BORDER:
    case ID_OPTIONS_GRID_BORDER_DOC:
        return CCommandState{s.gridBorderAvailable, s.gridBorderOpen};
    case ID_TOOLS_ADVANCED_MODE:
        return CCommandState{true, s.advancedMode};
    case ID_FILE_GALLERY_EXPORT:
    case ID_FILE_GALLERY_IMPORT:
        return CCommandState{true, false};
    case ID_FILE_NEW_DOC:
    case ID_FILE_OPEN_DOC:
        // The check flag is left out and takes its default, false.
        return CCommandState{s.newAvailable};
    case ID_FILE_IMPORT_ZEV:
    case ID_FILE_UPLOAD:
    case ID_IMPORT_MMC:
    case ID_SHOW_WELCOME:
        return CCommandState{true, false};
    // The configuration windows are tabs: there is nothing to arrange.
    case ID_WINDOW_CASCADE:
    case ID_WINDOW_TILE_HORZ:
    case ID_WINDOW_TILE_VERT:
        return CCommandState{false, false};
    // No value differs from a disabled state: it leaves the decision to others, where {false,
    // false} would answer for them.
    default:
        return std::nullopt;
    }
}
