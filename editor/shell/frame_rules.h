// The enable and check rules of the main window's own commands, as a pure
// function of the facts they read, so that every place a command comes from
// (menu, toolbar, key, a direct call) obeys the same answer.
#pragma once

#include <optional>

struct CFrameUiState {
    bool showGrid = false;   // "Show Grid" is 1
    bool showBorder = false; // "Show Border" is 1
    bool gridSnap = false;   // "Grid Snap" is 1
    int selectionKind = 0;   // SelectionKind
    bool advancedMode = false;
    bool propertiesOpen = false, galleryOpen = false, gridBorderOpen = false;
    // Whether the program holds the window a toggle opens.
    bool propertiesAvailable = false, galleryAvailable = false, gridBorderAvailable = false;
    bool toolbarShown = true, statusBarShown = true;
    bool helpAvailable = true;
    bool newAvailable = false; // a document template for File > New is registered
};

struct CCommandState {
    bool enabled = false;
    bool checked = false;
};

// The state of one of the main window's commands; no value for a command the
// main window does not decide (the configuration windows' commands).
std::optional<CCommandState> FrameCommandState(int id, const CFrameUiState& state);
