/*
 * Answers whether a command is enabled from the command id and the given state alone, so equal
 * input gives equal answers. A switch over the id settles the simple commands by looking the
 * selection kind up in a list, and hands Paste, Insert and Group to local rules that also weigh
 * the clipboard or the selected page. In those rules a selection kind that no list names ends as
 * disabled, while an id without a case ends as no value.
 */
#include "editor/documents/command_update.h"

#include <initializer_list>

#include "editor/documents/commands.h"
#include "editor/documents/view_services.h"

namespace {

bool In(int value, std::initializer_list<int> set) {
    for (int v : set)
        if (v == value)
            return true;
    return false;
}

// Folder types 11 and 12 rule out grouping and button labels; -1, meaning no page, passes this
// test.
bool IsOverviewTemplate(int folderType) {
    return folderType == 11 || folderType == 12;
}

// The selection kind picks the branch and the clipboard type decides within it. No branch lists
// CB_EMPTY, so an empty clipboard disables Paste for every kind.
bool PasteEnabled(const CCommandUiState& s) {
    const int kind = s.selectionKind;
    const int type = s.clipboardType;
    if (In(kind, {SEL_BUTTON, SEL_PANEL, SEL_PAGE, SEL_GROUP, SEL_SEVERAL}))
        return In(type, {CB_BUTTON, CB_PANEL, CB_FRAME, CB_SELECTION});
    // A held CB_FRAME is refused here, unlike for the kinds above.
    if (In(kind, {SEL_DEVICE_TEMPLATE_PAGE, SEL_PAGE_TEMPLATE_PAGE}))
        return In(type, {CB_BUTTON, CB_PANEL, CB_SELECTION});
    if (kind == SEL_CAPTION)
        return s.pageSelected && !s.selectedPageIsSystemPage &&
               In(type, {CB_BUTTON, CB_PANEL, CB_FRAME, CB_SELECTION});
    // The tree pastes devices and pages only: with anything else (or
    // nothing) in the clipboard its Paste would do nothing, as its own
    // context menu shows.
    if (In(kind, {SEL_TREE_PAGE, SEL_TREE_HOME_PAGE, SEL_TREE_DEVICE}))
        return In(type, {CB_DEVICE, CB_PAGE});
    // A held page is refused while the home folder is selected, the same exception that
    // ID_INSERT_PAGE makes.
    if (kind == SEL_TREE_PROPERTIES)
        return type == CB_DEVICE || (type == CB_PAGE && !s.homeFolderSelected);
    if (In(kind, {SEL_TREE_ROOT, 106, SEL_TREE_DEVICE_TEMPLATE, SEL_TREE_PAGE_TEMPLATE}))
        return type == CB_DEVICE;
    if (kind == SEL_TREE_HOME_DEVICE)
        return type == CB_DEVICE || type == CB_PAGE;
    return false;
}

bool InsertItemEnabled(const CCommandUiState& s) {
    const int kind = s.selectionKind;
    if (In(kind, {SEL_BUTTON, SEL_PANEL, SEL_PAGE, SEL_GROUP, SEL_SEVERAL, SEL_DEVICE_TEMPLATE_PAGE,
                  SEL_PAGE_TEMPLATE_PAGE}))
        return s.pageViewSelected;
    if (kind == SEL_CAPTION)
        return !s.selectedPageIsSystemPage;
    // A page of the tree that is open in the layout: opening it made it the
    // page the user works on.
    if (In(kind, {SEL_TREE_PAGE, SEL_TREE_HOME_PAGE}))
        return s.pageViewSelected && !s.selectedPageIsSystemPage;
    return false;
}

// Needs at least two selected items, none of them already in a frame. Two free buttons in the
// selected view of a page of type 3 pass; the same two on type 11, or with a frame member among
// the selection, give false.
bool GroupEnabled(const CCommandUiState& s) {
    if (!In(s.selectionKind, {SEL_BUTTON, SEL_PANEL, SEL_PAGE, SEL_GROUP, SEL_SEVERAL}))
        return false;
    return s.pageSelected && s.pageViewSelected && !IsOverviewTemplate(s.selectedPageType) &&
           s.pageHasWidgets && s.selectedInMultipleSelection > 1 && !s.selectedFrameMember;
}

} // namespace

// False and no value differ: ID_LAYOUT_UNGROUP on a button gives false, an id without a case gives
// no value, so a caller must test for a value before reading it.
std::optional<bool> IsCommandEnabled(int commandId, const CCommandUiState& s) {
    const int kind = s.selectionKind;
    switch (commandId) {
    // The configuration's own commands without a rule of their own: open to
    // the configuration whatever is selected.
    case ID_DOWNLOAD:
    case ID_EXPORT_MMC:
    case ID_FILE_MERGE:
    case ID_VIEW_COLLAPSEALL:
    case ID_VIEW_EXPANDALL:
        return true;
    case ID_INSERT_DEVICE:
        return IsTreeSelectionKind(kind);
    case ID_INSERT_PAGE:
        return In(kind,
                  {SEL_TREE_PAGE, SEL_TREE_DEVICE, SEL_TREE_HOME_DEVICE, SEL_TREE_HOME_PAGE}) ||
               (kind == SEL_TREE_PROPERTIES && !s.homeFolderSelected);
    case ID_INSERT_BUTTON:
    case ID_INSERT_PANEL:
        return InsertItemEnabled(s);
    case ID_INSERT_ACTIONS:
        return In(kind, {SEL_BUTTON, SEL_PANEL});
    case ID_EDIT_COPY_DOC:
    case ID_EDIT_CUT_DOC:
    case ID_EDIT_DELETE_DOC:
        return In(kind, {SEL_BUTTON, SEL_PANEL, SEL_GROUP, SEL_SEVERAL, SEL_TREE_PAGE,
                         SEL_TREE_DEVICE, SEL_TREE_HOME_PAGE});
    case ID_EDIT_PASTE_DOC:
        return PasteEnabled(s);
    case ID_EDIT_LABEL:
        // SEL_BUTTON has to be settled here, since the list below leaves it out.
        if (kind == SEL_BUTTON)
            return !IsOverviewTemplate(s.selectedPageType);
        return In(kind, {SEL_PANEL, SEL_PAGE, SEL_TREE_PAGE, SEL_TREE_DEVICE, SEL_TREE_HOME_DEVICE,
                         SEL_TREE_HOME_PAGE});
    case ID_EDIT_DEVICE_IDS:
        return kind == SEL_TREE_DEVICE;
    case ID_EDIT_DEVICE_SETTING:
        return In(kind, {SEL_TREE_DEVICE, SEL_TREE_HOME_DEVICE});
    case ID_VIEW_OPENPAGE:
        return In(kind, {SEL_TREE_PAGE, 106, SEL_TREE_HOME_PAGE, SEL_TREE_DEVICE_TEMPLATE,
                         SEL_TREE_PAGE_TEMPLATE});
    case ID_VIEW_CLOSEALLPAGES:
        if (!s.hasLayoutView)
            return std::nullopt;
        return s.openPageViews > 0;
    case ID_LAYOUT_GROUP:
        return GroupEnabled(s);
    case ID_LAYOUT_UNGROUP:
        return kind == SEL_GROUP;
    case ID_LAYOUT_BRING_FORWARD:
    case ID_LAYOUT_BRING_TO_FRONT:
    case ID_LAYOUT_SEND_BACKWARD:
    case ID_LAYOUT_SEND_TO_BACK:
    case ID_LAYOUT_CENTER_HORIZONTAL:
    case ID_LAYOUT_CENTER_VERTICAL:
        // SEL_SEVERAL is left out: a loose multiple selection must be grouped before these
        // commands open.
        return In(kind, {SEL_BUTTON, SEL_PANEL, SEL_GROUP});
    default:
        return std::nullopt;
    }
}
