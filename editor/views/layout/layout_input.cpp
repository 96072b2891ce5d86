// The layout view's keys and its command gate: the arrows move the
// selection by one real unit, Tab walks it, Ctrl+A selects the page's items,
// the context menu of the selection kind is built and shown, and every
// command (menu, pop-up, toolbar, key) passes the one enable rule before it
// runs. The mouse (layout_mouse.h), the clipboard (layout_clipboard.h) and the
// arranging commands (layout_arrange.h) are controllers of their own.
#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/defs.h>
#include <wx/menu.h>
#include <wx/window.h>

#include "editor/documents/clipboard.h"
#include "editor/documents/commands.h"
#include "editor/documents/commit.h"
#include "editor/documents/doc_base.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/property_services.h"
#include "editor/documents/shell_services.h"
#include "editor/documents/undo_element.h"
#include "editor/docview/command_ids.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/model/widget_status_field.h"
#include "editor/views/context_menu.h"
#include "editor/views/items/view_page.h"
#include "editor/views/items/view_widget.h"
#include "editor/views/layout/scroll_view_riv4100.h"
#include "editor/views/selection/ce_selection.h"
#include "editor/views/selection/selection_pages.h"
#include "platform/notifier.h"

using izav::App;
using izav::MsgAnswer;
using izav::MsgButtons;
using izav::MsgIcon;
using izav::Notifier;

using izav::views::SelectedItems;
using izav::views::SingleItem;

// Hands the request to the main frame. Without an application or a main frame nothing happens, and
// OwnCommandRule grays the command in that same case.
void CScrollViewRIV4100::OnViewProperties() {
    IApplication* app = App();
    if (IMainFrame* frame = app ? app->GetMainFrame() : nullptr)
        frame->OnViewProperties();
}

// Returns true when the key is taken, not when it achieved something: an arrow counts as handled
// even if MoveSelection refuses the move. The modifiers are compared for equality, so Shift+Left
// or Ctrl+Shift+C matches no branch and goes back to the caller as false.
bool CScrollViewRIV4100::OnKeyDown(int keyCode, int modifiers) {
    if (!Doc())
        return false;
    if (modifiers == wxMOD_NONE) {
        switch (keyCode) {
        case WXK_LEFT:
            MoveSelection(-1, 0);
            return true;
        case WXK_RIGHT:
            MoveSelection(1, 0);
            return true;
        case WXK_UP:
            MoveSelection(0, -1);
            return true;
        case WXK_DOWN:
            MoveSelection(0, 1);
            return true;
        case WXK_DELETE:
            DoCommand(ID_EDIT_DELETE_DOC);
            return true;
        case WXK_PAGEUP:
        case WXK_PAGEDOWN:
            // Scrolls by one client height and clamps at the top: at y 100 with a height of 600,
            // Page Up gives max(0, -500) = 0. No lower end is applied here. The key is consumed
            // even when there is no canvas.
            if (m_canvas) {
                const CPoint at = m_canvas->GetScrollPosition();
                const int step = m_canvas->ClientSize().y;
                m_canvas->ScrollToPosition(
                    at.x, std::max(0, at.y + (keyCode == WXK_PAGEUP ? -step : step)));
                OnScrollBy();
            }
            return true;
        default:
            return false;
        }
    }
    if (modifiers == wxMOD_ALT && (keyCode == WXK_RETURN || keyCode == WXK_NUMPAD_ENTER)) {
        DoCommand(ID_VIEW_PROPERTIES);
        return true;
    }
    // The cases are capital letters because wxWidgets reports letter keys in key-down events as
    // capitals, whether or not Shift is held.
    if (modifiers == wxMOD_CONTROL) {
        switch (keyCode) {
        case 'C':
            DoCommand(ID_EDIT_COPY_DOC);
            return true;
        case 'X':
            DoCommand(ID_EDIT_CUT_DOC);
            return true;
        case 'V':
            DoCommand(ID_EDIT_PASTE_DOC);
            return true;
        case 'A':
            DoCommand(ID_EDIT_SELECT_ALL);
            return true;
        default:
            return false;
        }
    }
    return false;
}

// Moves the whole selection or nothing. A first loop tests each item's target place and leaves on
// the first refusal; after that the undo entry is filled, the items are moved, the entry is pushed
// and the view is updated. dx and dy are real units, not pixels.
bool CScrollViewRIV4100::MoveSelection(int dx, int dy) {
    IZAV_TRACE_FN("CScrollViewRIV4100::MoveSelection");
    CCeSelection* selection = izav::views::TheSelection();
    // The selection object is shared between documents, so it must belong to this view's document
    // before its items are touched.
    if (!selection || !Doc() || selection->GetDocument() != Doc() || m_modelLent)
        return false;
    const int kind = selection->GetSelection();
    const std::vector<CWidget*> items = SelectedItems(*selection);
    if (items.empty())
        return false;
    // One real unit on the screen: a pixel at half size, else the zoom's whole part.
    const float z = Zoom();
    // Truncating 0.5 would give a step of 0, and the test below would then check the place the
    // item already has. Hence the separate case: zoom 0.5 tests 1 pixel, zoom 1 tests 1, zoom 3
    // tests 3.
    const int s = z == 0.5f ? 1 : static_cast<int>(std::trunc(z));
    for (CWidget* item : items) {
        const CViewWidget* drawn = FindViewWidget(item);
        // The cast gives null for an item whose parent is not a page. An item that is not drawn,
        // or whose page has no view here, stops the move for all the others too.
        const CViewPage* pageView =
            FindPageView(dynamic_cast<const CFolderPage*>(item->GetParentFolder()));
        if (!drawn || !pageView)
            return false;
        const CRect r = drawn->GetScrnCoordinates();
        // The test works in screen pixels on the top left corner: at zoom 2, the left arrow checks
        // an item standing at 40 for the place 38.
        if (!IsPositionAllowed(pageView, drawn, r.left + dx * s, r.top + dy * s))
            return false; // nothing moves, nothing is recorded
    }

    const bool isGroup = kind == SEL_GROUP && selection->GetWidgetFrame();
    // The code chosen here and the branch that fills the entry below must agree, since each kind
    // stores its position through setters of its own. A new kind needs a change in both places.
    const int undoCode = kind == SEL_BUTTON         ? UNDO_BUTTON_POSITION
                         : kind == SEL_PANEL        ? UNDO_PANEL_POSITION
                         : kind == SEL_STATUS_FIELD ? UNDO_STATUSFIELD_POSITION
                         : isGroup                  ? UNDO_FRAME_POSITION
                                                    : UNDO_SELECTION_POSITION;
    // The entry has to be filled before the items move: it takes the positions they have now,
    // which are what an undo must bring back. Filling it after the loop below would record the new
    // places instead.
    CCommit commit(*Doc());
    CUndoRedoElement& entry = commit.Modify(undoCode);
    const CPoint at = items[0]->GetPosition(false);
    if (kind == SEL_BUTTON) {
        entry.SetWidgetButton(selection->GetWidgetButton());
        entry.SetButtonPosition(at.x, at.y);
    } else if (kind == SEL_PANEL) {
        entry.SetWidgetPanel(selection->GetWidgetPanel());
        entry.SetPanelPosition(at.x, at.y);
    } else if (kind == SEL_STATUS_FIELD) {
        entry.SetWidgetStatusField(selection->GetWidgetStatusField());
        entry.SetStatusFieldPosition(at.x, at.y);
    } else if (isGroup) {
        entry.SetWidgetFrame(selection->GetWidgetFrame());
        entry.SetFrameWidgetPositions(*selection->GetWidgetFrame());
    } else {
        entry.SetFolderPage(selection->GetFolderPage());
        // The items go into the entry first, because SetSelectionPositions takes no arguments and
        // can work only from what the entry already holds.
        entry.SetSelection(items, {});
        entry.SetSelectionPositions();
    }
    // Called here for the places the items are about to leave, and again at the end for the places
    // they have taken. Dropping the first call could leave the old image on the screen.
    InvalidateSelectedWidgets();
    for (CWidget* item : items) {
        const CPoint at = item->GetPosition(false);
        // The stored position changes by dx and dy themselves, not by dx * s: at zoom 3 the item
        // moves 3 pixels on the screen but 1 unit in the model. The zoomed coordinates are derived
        // from the stored ones, so they are recalculated right after.
        item->SetPosition(at.x + dx, at.y + dy, false);
        item->RecalculateZoomedCoord();
    }
    if (kind == SEL_GROUP)
        selection->GetWidgetFrame()->RecalculateFrameCoord();
    commit.Push();
    // The open sheet shows the new position (a status field has no page of it).
    if (kind != SEL_STATUS_FIELD)
        if (IPropertiesSheet* sheet = izav::PropertiesSheet())
            for (size_t i = 0; i < items.size(); ++i)
                sheet->Refresh(REFRESH_POSITION);
    // The view updates itself directly. This hint's rule has the reach Places, so OnUpdate
    // repositions the items on the selected page and asks for no whole repaint. The null first
    // argument is a parameter OnUpdate does not use.
    OnUpdate(nullptr, CUpdateHint{HINT_SELECTION_POSITION, nullptr, items[0]});
    InvalidateSelectedWidgets();
    return true;
}

namespace {

// Casting a null pointer yields null, so a missing item counts as not selectable; OnEditSelectAll
// relies on this when it walks the page.
bool IsSelectable(const CWidget* item) {
    return dynamic_cast<const CWidgetButton*>(item) || dynamic_cast<const CWidgetPanel*>(item);
}

} // namespace

// Both the enable rule and the command itself ask this method, so the menu state and the action
// cannot disagree. A null result means there is nothing to select.
CFolderPage* CScrollViewRIV4100::PageForSelectAll() const {
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || !Doc() || selection->GetDocument() != Doc() || m_modelLent)
        return nullptr;
    // Not for a caption or a close box.
    const int kind = selection->GetSelection();
    if (kind != SEL_BUTTON && kind != SEL_PANEL && kind != SEL_STATUS_FIELD && kind != SEL_PAGE &&
        kind != SEL_SYSTEM_PAGE && kind != SEL_GROUP && kind != SEL_SEVERAL &&
        kind != SEL_DEVICE_TEMPLATE_PAGE && kind != SEL_PAGE_TEMPLATE_PAGE)
        return nullptr;
    CFolderPage* page = selection->GetFolderPage();
    if (!page || !FindPageView(page))
        return nullptr;
    // One button or panel is enough. A page without either returns null, which grays the command.
    for (int i = 0; i < page->GetNrOfWidgets(); ++i)
        if (IsSelectable(page->GetWidget(i)))
            return page;
    return nullptr;
}

// The old selection is invalidated and cleared before the new one is marked, and the new one is
// invalidated at the end, so items that lose their mark are redrawn as well as those that gain it.
void CScrollViewRIV4100::OnEditSelectAll() {
    CFolderPage* page = PageForSelectAll();
    if (!page)
        return;
    InvalidateSelectedWidgets();
    UnselectAllWidgets();
    izav::views::AddToSelectionPage(m_selectionPage, nullptr);
    // Must be reset before the loop, which sets the anchor only while it is null; a leftover value
    // would keep an item of the previous selection as anchor.
    m_lastSelected = nullptr;
    for (int i = 0; i < page->GetNrOfWidgets(); ++i)
        if (CWidget* item = page->GetWidget(i); IsSelectable(item)) {
            // A free item joins the multiple selection (what Group gathers);
            // a group member stays in its group.
            if (item->IsGrouped() != GROUP_FRAME_MEMBER)
                item->SetGrouped(GROUP_MULTI_SELECTION);
            item->SetSelection(true);
            izav::views::AddToSelectionPage(m_selectionPage, item);
            if (!m_lastSelected)
                m_lastSelected = item; // the page's first item anchors a group
        }
    // The kind is SEL_SEVERAL even if the page has a single selectable item. The selection needs
    // no null check here, because PageForSelectAll returns a page only when there is one.
    izav::views::TheSelection()->SetSelection(SEL_SEVERAL, Doc());
    if (CDragDropData* transfer = izav::views::TransferObject())
        izav::views::FillSelectionPage(transfer->GetSelectionPage(), page);
    InvalidateSelectedWidgets();
}

// --- Context menu and the rules it shares with the menus, toolbar and keys ---

namespace {

bool IsSystemPage(const CFolderPage* page) {
    return page && page->GetFolderType() == FOLDER_SYSTEM_PAGE;
}

bool IsOverviewTemplatePage(const CFolderPage* page) {
    return page && (page->GetFolderType() == FOLDER_DEVICE_OVERVIEW_TEMPLATE ||
                    page->GetFolderType() == FOLDER_PAGE_OVERVIEW_TEMPLATE);
}

// The items of the system page that the editor keeps in place: every status
// field, the system buttons (types up to 16) and the system panels (7 to 9).
bool IsBuiltInWidget(const CWidget* widget) {
    // The page is not checked here. Callers combine this test with IsSystemPage, because the same
    // types on an ordinary page are not held in place. At the limits, button type 16 is built in
    // and 17 is not; panel types 7 and 9 are, 6 and 10 are not.
    if (dynamic_cast<const CWidgetStatusField*>(widget))
        return true;
    if (auto* button = dynamic_cast<const CWidgetButton*>(widget))
        return button->GetButtonType() <= 16;
    if (auto* panel = dynamic_cast<const CWidgetPanel*>(widget))
        return panel->GetPanelType() >= 7 && panel->GetPanelType() <= 9;
    return false;
}

// An empty list gives false, so an empty selection refuses nothing by this test.
bool AnyBuiltIn(const std::vector<CWidget*>& items) {
    return std::any_of(items.begin(), items.end(), IsBuiltInWidget);
}

// A group of the system page whose third member is the play status field
// cannot be taken apart.
bool IsFixedSystemGroup(const CWidgetFrame* frame, const CFolderPage* page) {
    // The member count is checked before the third member is fetched by index 2. A smaller group,
    // or one on another page, is never fixed.
    if (!frame || !IsSystemPage(page) || frame->GetNrOfWidgets() < 3)
        return false;
    auto* field = dynamic_cast<const CWidgetStatusField*>(frame->GetWidget(2));
    return field && field->GetStatusFieldType() == STATUS_ACTION_PLAY;
}

// Runs parallel to the levels in ZoomCommandOf: the same index must mean the same zoom in both, so
// a new level goes into both arrays and into the loop's limit.
constexpr int kZoomCommands[] = {ID_VIEW_ZOOM50, ID_VIEW_ZOOM100, ID_VIEW_ZOOM200, ID_VIEW_ZOOM300,
                                 ID_VIEW_ZOOM400};

// Comparing floats for equality works because these levels are exact in binary. Zoom 2.0 matches
// index 2 and gives ID_VIEW_ZOOM200; a zoom between the levels gives 0, which PopupOnlyGrayed
// takes as nothing to gray.
int ZoomCommandOf(float zoom) {
    const float levels[] = {0.5f, 1.0f, 2.0f, 3.0f, 4.0f};
    for (int i = 0; i < 5; ++i)
        if (zoom == levels[i])
            return kZoomCommands[i];
    return 0;
}

} // namespace

// A value in the result settles the question, an empty one leaves it open. The selection checks in
// the middle can only refuse: a command they let pass goes on to the arranging rules and then to
// the base class, which may still refuse it.
std::optional<bool> CScrollViewRIV4100::OwnCommandRule(int command,
                                                       std::optional<bool>* checked) const {
    // Comes first so that a gray of the open pop-up wins over any rule below. The list is filled
    // just while OnContextMenu shows its menu.
    if (std::find(m_popupGrayed.begin(), m_popupGrayed.end(), command) != m_popupGrayed.end())
        return false;
    if (command == ID_EDIT_SELECT_ALL)
        return PageForSelectAll() != nullptr;
    if (command == ID_INSERT_NEW_PAGE)
        return PageForNewPage() != nullptr;
    if (command == ID_VIEW_PROPERTIES) {
        IApplication* app = App();
        IMainFrame* frame = app ? app->GetMainFrame() : nullptr;
        // The item is checked while a properties sheet exists. The caller may pass no place for
        // the check state, and without a frame it is left untouched.
        if (checked && frame)
            *checked = frame->GetPropertiesSheet() != nullptr;
        return frame != nullptr;
    }
    // What the pop-ups gray, the menu bar, the toolbar and the keys refuse too.
    CCeSelection* selection = izav::views::TheSelection();
    // With a selection in another document these refusals are skipped, and the later rules decide
    // alone.
    if (selection && Doc() && selection->GetDocument() == Doc()) {
        const int kind = selection->GetSelection();
        const CFolderPage* page = selection->GetFolderPage();
        const bool layoutItems = kind == SEL_BUTTON || kind == SEL_PANEL ||
                                 kind == SEL_STATUS_FIELD || kind == SEL_GROUP ||
                                 kind == SEL_SEVERAL;
        switch (command) {
        case ID_EDIT_CUT_DOC:
        case ID_EDIT_COPY_DOC:
            // A single built-in item refuses the command for the whole selection: five free
            // buttons and one status field on the system page cannot be cut or copied together.
            if (layoutItems && IsSystemPage(page) && AnyBuiltIn(SelectedItems(*selection)))
                return false;
            break;
        case ID_EDIT_LABEL:
            if ((kind == SEL_BUTTON || kind == SEL_PANEL) && IsSystemPage(page) &&
                AnyBuiltIn(SelectedItems(*selection)))
                return false;
            break;
        case ID_EDIT_PASTE_DOC: {
            // A group never goes onto an overview template page.
            IApplication* app = App();
            if (layoutItems && IsOverviewTemplatePage(page) && app &&
                app->GetClipboardType() == CB_FRAME)
                return false;
            break;
        }
        case ID_LAYOUT_UNGROUP:
            if (kind == SEL_GROUP && IsFixedSystemGroup(selection->GetWidgetFrame(), page))
                return false;
            break;
        default:
            break;
        }
    }
    // The arranging commands answer for themselves; an empty optional means the command is not
    // theirs and the base class is asked.
    if (std::optional<bool> rule = m_arrange.ArrangeCommandRule(command))
        return rule;
    return CScrollViewBase::OwnCommandRule(command, checked);
}

// The kind picks a menu resource, which is then trimmed and relabeled, and after that enabled item
// by item. That order matters: the enabling pass reads the command from each item's id, so ids
// must be final by then. Returns null for a kind without a pop-up; otherwise the caller owns the
// menu.
std::unique_ptr<wxMenu> CScrollViewRIV4100::BuildContextMenu(int kind) {
    using namespace izav::views;
    CCeSelection* selection = TheSelection();
    if (!selection || !Doc())
        return nullptr;
    CFolderPage* page = selection->GetFolderPage();
    int index = -1;
    switch (kind) {
    case SEL_BUTTON:
    case SEL_PANEL:
    case SEL_STATUS_FIELD:
        index = CONTEXTMENU_OBJECT;
        break;
    case SEL_PAGE: {
        // Not for the system page (the root's sub-folder 2).
        CFolder* root = Doc()->GetFolder(0);
        if (!page || !root || (root->GetNrOfFolders() > 2 && root->GetFolder(2) == page))
            return nullptr;
        index = CONTEXTMENU_VIEW_PAGE;
        break;
    }
    case SEL_DEVICE_TEMPLATE_PAGE:
    case SEL_PAGE_TEMPLATE_PAGE:
        index = CONTEXTMENU_VIEW_PAGE;
        break;
    case SEL_GROUP:
    case SEL_SEVERAL:
        index = CONTEXTMENU_MULTIPLE_OBJECTS;
        break;
    default:
        return nullptr;
    }
    std::unique_ptr<wxMenu> menu = LoadContextMenu(index);
    if (!menu)
        return nullptr;
    const bool templatePage = IsOverviewTemplatePage(page);
    if ((kind == SEL_BUTTON || kind == SEL_STATUS_FIELD) && templatePage)
        DeleteContextMenuItem(*menu, ID_EDIT_LABEL);
    // Template pages load the same menu as ordinary pages, so the commands that do not apply to
    // them are taken out.
    if (kind == SEL_DEVICE_TEMPLATE_PAGE || kind == SEL_PAGE_TEMPLATE_PAGE)
        for (int command :
             std::initializer_list<int>{ID_INSERT_NEW_PAGE, ID_EDIT_CUT_DOC, ID_EDIT_COPY_DOC,
                                        ID_EDIT_DELETE_DOC, ID_EDIT_LABEL})
            DeleteContextMenuItem(*menu, command);
    // The Group entry becomes Ungroup for a group that can be taken apart. The id is changed along
    // with the label, so that the enabling pass below and a click both act on the new command. A
    // fixed system group keeps the entry as loaded.
    if (kind == SEL_GROUP && !IsFixedSystemGroup(selection->GetWidgetFrame(), page))
        if (wxMenuItem* group = FindContextMenuItem(*menu, ID_LAYOUT_GROUP)) {
            group->SetId(izav::WxIdOfCommand(ID_LAYOUT_UNGROUP));
            group->SetItemLabel("Ungroup");
        }
    // Every item as the one rule has it (the shown pop-up's update events
    // ask the same rule).
    std::vector<wxMenuItem*> items;
    // Flattens one level of submenus. An item that opens a submenu is not put in the list itself,
    // so its own state stays as loaded.
    for (int c = 0; c < static_cast<int>(menu->GetMenuItemCount()); ++c) {
        wxMenuItem* item = menu->FindItemByPosition(c);
        if (wxMenu* sub = item->GetSubMenu())
            for (wxMenuItem* inner : sub->GetMenuItems())
                items.push_back(inner);
        else
            items.push_back(item);
    }
    for (wxMenuItem* item : items) {
        if (item->IsSeparator())
            continue;
        // Declared inside the loop so that a check state from one item cannot carry over to the
        // next.
        std::optional<bool> check;
        const int command = ContextMenuCommand(*item);
        // A command that no rule answers for is grayed.
        item->Enable(IsCommandEnabled(command, &check).value_or(false));
        if (check && item->IsCheckable())
            item->Check(*check);
    }
    // Has to follow the pass above, which would otherwise enable these items again: m_popupGrayed
    // is still empty while OnContextMenu has the menu built.
    for (int command : PopupOnlyGrayed(kind))
        if (wxMenuItem* item = FindContextMenuItem(*menu, command))
            item->Enable(false);
    // A template page's pop-up marks the zoom it is shown at.
    if (kind == SEL_DEVICE_TEMPLATE_PAGE || kind == SEL_PAGE_TEMPLATE_PAGE)
        if (wxMenuItem* item = FindContextMenuItem(*menu, ZoomCommandOf(Doc()->GetZoomFactor()));
            item && item->IsCheckable())
            item->Check(true);
    return menu;
}

// Used twice for one pop-up: BuildContextMenu grays the built items with it, and OnContextMenu
// keeps it as m_popupGrayed while the menu is open. For a page at zoom 1.0 it holds
// ID_VIEW_ZOOM100; at a zoom outside the table it is empty.
std::vector<int> CScrollViewRIV4100::PopupOnlyGrayed(int kind) const {
    // The page's pop-up offers no zoom to the zoom it is at.
    if (kind == SEL_PAGE && Doc())
        if (const int current = ZoomCommandOf(Doc()->GetZoomFactor()))
            return {current};
    return {};
}

// The click first settles the selection, and the menu is then built for the kind that results.
// Without a menu for that kind the click still has changed the selection.
void CScrollViewRIV4100::OnContextMenu(const CPoint& clientPoint) {
    IZAV_TRACE_FN("CScrollViewRIV4100::OnContextMenu");
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || !Doc())
        return;
    if (selection->GetSelection() != SEL_SEVERAL) {
        // Outside a multiple selection the right click goes through the left button's handler
        // first, so the menu belongs to what lies under the pointer.
        OnLButtonDown(0, clientPoint);
    } else if (SetSelection(clientPoint.x, clientPoint.y) != SEL_PAGE) {
        // A right click keeps a multiple selection unless it hits the bare page.
        selection->SetSelection(SEL_SEVERAL, Doc());
    }
    // Read only now, because both branches above can change the kind.
    const int kind = selection->GetSelection();
    std::unique_ptr<wxMenu> menu = BuildContextMenu(kind);
    auto* window = dynamic_cast<wxWindow*>(m_canvas);
    if (!menu || !window)
        return;
    // The shown pop-up's update events ask the same rule, with its own grays.
    m_popupGrayed = PopupOnlyGrayed(kind);
    // PopupMenu returns when the user has dismissed the menu. The menu object must live until
    // then, and clearing the grays straight after keeps them from reaching the menu bar, toolbar
    // and keys.
    window->PopupMenu(menu.get(), wxPoint(clientPoint.x, clientPoint.y));
    m_popupGrayed.clear();
}

// True means the command was taken, even if its handler found nothing to do. The arranging
// controller is asked first, and what nobody here takes goes to the base class.
bool CScrollViewRIV4100::RunOwnCommand(int command) {
    if (m_arrange.RunArrangeCommand(command))
        return true;
    if (command == ID_EDIT_SELECT_ALL) {
        OnEditSelectAll();
        return true;
    }
    if (command == ID_INSERT_NEW_PAGE) {
        OnInsertNewPage();
        return true;
    }
    if (command == ID_VIEW_PROPERTIES) {
        OnViewProperties();
        return true;
    }
    CCeSelection* selection = izav::views::TheSelection();
    const int kind = selection ? selection->GetSelection() : SEL_NONE;
    // Tree selections keep the document's own handling.
    const bool layoutKind = kind > SEL_NONE && kind < SEL_TREE_PAGE;
    switch (command) {
    case ID_EDIT_COPY_DOC:
        // Leaves the switch without handling the command, so with a tree selection, or none at
        // all, it reaches the base class below. The other clipboard cases do the same.
        if (!layoutKind)
            break;
        m_clipboard.OnEditCopy();
        return true;
    case ID_EDIT_CUT_DOC:
        if (!layoutKind)
            break;
        m_clipboard.OnEditCut();
        return true;
    case ID_EDIT_DELETE_DOC:
        if (!layoutKind)
            break;
        m_clipboard.OnEditDelete();
        return true;
    case ID_EDIT_PASTE_DOC:
        if (!layoutKind)
            break;
        m_clipboard.OnEditPaste();
        return true;
    default:
        break;
    }
    return CScrollViewBase::RunOwnCommand(command);
}
