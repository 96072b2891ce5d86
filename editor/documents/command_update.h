// The enable rules of the network document's commands: a pure function of
// what is selected, what the editor clipboard holds and a few facts about the
// selected page, so that the table can be read and tested on its own.
#pragma once

#include <optional>

struct CCommandUiState {
    int selectionKind = 0;         // SelectionKind
    int clipboardType = -1;        // ClipboardType
    bool pageSelected = false;     // the page controller holds a page
    bool pageViewSelected = false; // ... and its page view
    int selectedPageType = -1;     // folder type of that page, -1 none
    bool selectedPageIsSystemPage = false;
    bool homeFolderSelected = false; // the home controller holds the root
    bool hasLayoutView = false;
    int openPageViews = 0;
    bool pageHasWidgets = false;
    int selectedInMultipleSelection = 0; // selected items of the page in group state 1
    bool selectedFrameMember = false;    // a selected item of the page is in a frame
};

// Whether the command is enabled; no value when the document does not update
// it (it is not one of the document's commands, or, for Close All Pages, the
// document has no layout view).
std::optional<bool> IsCommandEnabled(int commandId, const CCommandUiState& state);
