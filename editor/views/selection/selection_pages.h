// The layout view's operations on the current multiple selection, over the
// lists that name its items: the view's selection list (the order the user
// picked the items in) and the transfer object's scratch list (the selected
// items and groups of the current page, refilled whenever several items
// become selected). Both lists only refer to the items: nothing is deleted
// and nothing changes its page.
#pragma once

class CFolderPage;
class CSelectionPage;
class CWidget;

namespace izav::views {

// Appends a reference to the widget; with none, empties the list.
void AddToSelectionPage(CSelectionPage& selection, CWidget* widget);
// Refills the scratch list from the current page: its selected items in
// page order, then each group of which some member is selected.
void FillSelectionPage(CSelectionPage& scratch, const CFolderPage* current);
// True when the current page holds a selection of more than one thing: more
// than one selected item not all in groups, or more than one selected group
// (a group counts as selected by its first member).
bool IsMultipleSelection(const CFolderPage* current);
// True when a selected item of the current page is a group member.
bool SelectionHoldsGroupMember(const CFolderPage* current);

} // namespace izav::views
