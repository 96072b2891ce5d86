// What the documents use of the editor views: the application's one
// selection with its controllers, the page layout view with its page views,
// the device/page tree view, and the views attached to a document. The GUI
// implements these with its real views; tests implement them with recording
// fakes. Nothing here owns a model object: every pointer refers to an object
// that the document (or the history, or the clipboard) owns.
#pragma once

#include <cstdint>
#include <string>

#include "editor/model/geometry.h"
#include "platform/ui_text.h"

class CDocBase;
class CFolder;
class CFolderDevice;
class CFolderHome;
class CFolderPage;
class CWidget;
class CWidgetButton;
class CWidgetFrame;
class CWidgetPanel;
class CWidgetStatusField;

// The kind of the current selection as ISelection::GetSelection answers it.
enum SelectionKind : int {
    SEL_NONE = 0,
    SEL_BUTTON = 2,
    SEL_PANEL = 3,
    SEL_STATUS_FIELD = 4,
    SEL_PAGE = 5,
    SEL_SYSTEM_PAGE = 6,
    SEL_CAPTION = 7,
    SEL_CLOSE_BOX = 8,
    SEL_GROUP = 10,
    SEL_SEVERAL = 11,
    SEL_DEVICE_TEMPLATE_PAGE = 13,
    SEL_PAGE_TEMPLATE_PAGE = 14,
    SEL_OTHER_PAGE = 15,
    SEL_TREE_PAGE = 101,
    SEL_TREE_SYSTEM_PAGE = 102,
    SEL_TREE_DEVICE = 103,
    SEL_TREE_ROOT = 104,
    SEL_TREE_PROPERTIES = 105,
    SEL_TREE_HOME_DEVICE = 107,
    SEL_TREE_HOME_PAGE = 108,
    SEL_TREE_DEVICE_TEMPLATE = 109,
    SEL_TREE_PAGE_TEMPLATE = 110,
};

// A kind the tree sets (101 to 110), as against the layout's.
constexpr bool IsTreeSelectionKind(int kind) {
    return kind >= SEL_TREE_PAGE && kind <= SEL_TREE_PAGE_TEMPLATE;
}

// The codes a document's UpdateAllViews passes to its views, each with the
// model object it names (or none). 102 to 106 come from the Properties
// sheet, 201 and 202 from the grid and border settings, the others mostly
// from the history. HINT_NONE is a general refresh (initial update, a new
// page); HINT_SELECTION_LABEL says the selected item's label was edited.
// clang-format off
#define IZAV_UPDATE_HINTS(X) \
    X(HINT_NONE, 0) \
    X(HINT_SELECTION_BITMAP, 102) \
    X(HINT_SELECTION_LABEL, 103) \
    X(HINT_SELECTION_POSITION, 104) \
    X(HINT_SELECTION_DIMENSION, 105) \
    X(HINT_SELECTION_COLOR, 106) \
    X(HINT_DEVICE_SHOWHIDE, 107) \
    X(HINT_DEVICE_TEMPLATE, 108) \
    X(HINT_FILE_PROTECTED, 109) \
    X(HINT_PAGE_SHOWHIDE, 110) \
    X(HINT_WATCH_DEVICE, 111) \
    X(HINT_BORDER, 201) \
    X(HINT_GRID, 202) \
    X(HINT_BUTTON_REMOVED, 301) \
    X(HINT_BUTTON_INSERTED, 302) \
    X(HINT_STATUSFIELD_REMOVED, 303) \
    X(HINT_STATUSFIELD_INSERTED, 304) \
    X(HINT_BUTTON_CHANGED, 305) \
    X(HINT_BUTTON_POSITION, 306) \
    X(HINT_STATUSFIELD_POSITION, 307) \
    X(HINT_BUTTON_DIMENSION, 308) \
    X(HINT_BUTTON_COLORS, 309) \
    X(HINT_BUTTON_BITMAP, 310) \
    X(HINT_BUTTON_TRANSPARENCY, 311) \
    X(HINT_PANEL_REMOVED, 401) \
    X(HINT_PANEL_INSERTED, 402) \
    X(HINT_PANEL_LABEL, 403) \
    X(HINT_PANEL_POSITION, 404) \
    X(HINT_PANEL_DIMENSION, 405) \
    X(HINT_PANEL_COLORS, 406) \
    X(HINT_PANEL_BITMAP, 407) \
    X(HINT_PANEL_TRANSPARENCY, 408) \
    X(HINT_FRAME_CHANGED, 501) \
    X(HINT_FRAME_POSITION, 503) \
    X(HINT_SELECTION_MOVED, 551) \
    X(HINT_SELECTION_CHANGED, 552) \
    X(HINT_PAGE_CHANGED, 601) \
    X(HINT_PAGE_REMOVED, 602) \
    X(HINT_PAGE_INSERTED, 603) \
    X(HINT_DEVICE_CHANGED, 701) \
    X(HINT_DEVICE_REMOVED, 702) \
    X(HINT_DEVICE_INSERTED, 703) \
    X(HINT_DEVICE_RF, 704) \
    X(HINT_DEVICE_ACTIONS, 705) \
    X(HINT_ZORDER, 800)
// clang-format on

enum DocUpdateHint : int {
#define IZAV_HINT_ENUMERATOR(name, value) name = value,
    IZAV_UPDATE_HINTS(IZAV_HINT_ENUMERATOR)
#undef IZAV_HINT_ENUMERATOR
};

// Every code above, so that whoever reacts to hints can be checked against
// all of them.
inline constexpr int kAllUpdateHints[] = {
#define IZAV_HINT_VALUE(name, value) value,
    IZAV_UPDATE_HINTS(IZAV_HINT_VALUE)
#undef IZAV_HINT_VALUE
};

// An update hint as the history sends it: the code and the model object it
// names (one of the two pointers, or none).
struct CUpdateHint {
    int code = 0;
    CFolder* folder = nullptr;
    CWidget* widget = nullptr;
};

// A tree item as the history keeps it. The tree view hands these out and
// checks them when they come back: a stale handle selects nothing.
using TreeItemHandle = std::uint64_t;
constexpr TreeItemHandle kNoTreeItem = 0;

// The application's single current selection and its controllers.
class ISelection {
public:
    virtual ~ISelection() = default;

    virtual int GetSelection() const = 0;
    // Kind 0 with no document clears the selection; an open Properties sheet follows it.
    virtual void SetSelection(int kind, CDocBase* document) = 0;
    virtual CDocBase* GetDocument() const = 0;
    virtual void UnSelectAll() = 0;

    // The model objects the controllers hold (null when they hold none).
    virtual CWidgetButton* GetWidgetButton() const = 0;           // CCtrlButton
    virtual CWidgetPanel* GetWidgetPanel() const = 0;             // CCtrlPanel
    virtual CWidgetStatusField* GetWidgetStatusField() const = 0; // CCtrlStatusField
    virtual CWidgetFrame* GetWidgetFrame() const = 0;             // CCtrlFrame
    virtual CFolderPage* GetFolderPage() const = 0;               // CCtrlPage
    virtual CFolderDevice* GetFolderDevice() const = 0;           // CCtrlDevice
    virtual CFolder* GetFolderHome() const = 0;                   // CCtrlHome: the root folder
    // True when the page controller also holds the selected page's view.
    virtual bool HasViewPage() const = 0;

    // The label dialogs of the selected button or panel (CCtrlButton::Label,
    // CCtrlPanel::Label): true when a label was stored.
    virtual bool LabelButton() = 0;
    virtual bool LabelPanel() = 0;

    // CCtrlFrame::SetWidgetFrame / SetViewFrame with none: forgets a dissolved group.
    virtual void ForgetFrame() = 0;

    // A document is going: no controller may keep naming one of its objects,
    // whatever the current selection's document is.
    virtual void OnDocumentDestroyed(const CDocBase* document) {}
};

// One open page of the layout view (CViewPage / CViewFolder).
class IPageView {
public:
    virtual ~IPageView() = default;
    virtual CFolderPage* GetFolderPage() const = 0;
    virtual void AddAllWidgets() = 0;             // rebuilds the item views from the model page
    virtual void RepositionWidgets() = 0;         // recomputes their screen rectangles
    virtual CRect GetScrnCoordinates() const = 0; // in layout coordinates
    virtual void Invalidate() = 0;                // repaints the whole page view
    virtual void InvalidateTitle() = 0;           // repaints its top fifth (the page title)
};

// The page layout view (CScrollViewBase / CScrollViewRIV4100).
class ILayoutView {
public:
    virtual ~ILayoutView() = default;

    // Nothing for a null page or a factor outside 0.5..4.0; otherwise stores
    // the factor in the document and recomputes the page's zoomed geometry.
    virtual void ZoomPage(float factor, CFolderPage* page) = 0;
    virtual int GetNrOfFolders() const = 0;
    virtual IPageView* GetFolder(int index) const = 0; // null out of range
    virtual IPageView* FindViewPage(const CFolderPage* page) const = 0;
    virtual CRect RecalculateRect(const CRect& layoutRect) const = 0;
    virtual void RefreshLayout() = 0;

    virtual void OpenPage(CFolderPage* page, bool show) = 0;
    virtual IPageView* IsPageOpen(const CFolderPage* page) const = 0;
    virtual void ClosePage(CFolderPage* page) = 0;
    virtual void CloseAllPages() = 0;

    // A free place for a new item of that zoomed size, in zoomed coordinates.
    virtual CPoint FindFreePlace(CFolderPage* page, int width, int height) = 0;
    // The tree's Insert New Button (kind 2) or Insert New Panel (kind 3) on
    // its selected page; nothing where the view cannot insert.
    virtual void InsertWidgetFromTree(int kind) {}
};

// The device/page tree view (CTreeViewRIV4100 / CTreeViewBase).
class ITreeView {
public:
    virtual ~ITreeView() = default;

    virtual void PopulateTree() = 0;
    virtual void PopulateHome() = 0;
    // Makes the tree's selected item the selection again (its window came
    // back to the front); false when no item is selected.
    virtual bool ReselectItem() { return false; }
    virtual void ResetData() = 0; // texts and folder indexes, without rebuilding

    // The fill's progress: reset by a load job's worker, read by the
    // progress window; both are safe from any thread.
    virtual void ResetProgressValue() = 0;
    virtual int GetProgressValue() const = 0;

    // Appends a new page to a top folder of the document and shows it; the
    // new page, or null when none was made.
    virtual CFolderPage* AddNewPageAtEnd(CFolder* device) = 0;
    // A new page right after the page at `pageIndex` of the top folder at
    // `deviceIndex`, its item selected (the layout view's Insert New Page);
    // null when none was made.
    virtual CFolderPage* InsertPageForLayout(int deviceIndex, int pageIndex) { return nullptr; }

    // Position of a device (and page, -1 for the device itself).
    virtual void SwapWithPrevItem(int deviceIndex, int pageIndex) = 0;
    virtual void SwapWithNextItem(int deviceIndex, int pageIndex) = 0;
    virtual void MoveDevice(int oldPosition, int newPosition, bool record) = 0;
    virtual void MovePage(int deviceIndex, int oldPosition, int newPosition, bool record) = 0;

    virtual void ExpandAll() = 0;
    virtual void CollapseAll() = 0;
    // Makes a kept item the tree's current item; false (and nothing) when stale.
    virtual bool SelectItem(TreeItemHandle item) = 0;
    // Makes the first root item the current item (after a load).
    virtual void SelectFirstRootItem() {}
    // Leaves no item current (a click in the layout took the selection);
    // the selection itself is not told.
    virtual void ClearSelectedItem() {}
};

// A view attached to a document (the class library's view list).
class IDocView {
public:
    virtual ~IDocView() = default;

    // What the view is, for CDocRIV4100::SetViewPointers.
    virtual ILayoutView* AsLayoutView() { return nullptr; }
    virtual ITreeView* AsTreeView() { return nullptr; }

    virtual void OnUpdate(IDocView* sender, const CUpdateHint& hint) = 0;
    // The document's title changed (the frame shows it; window text).
    virtual void OnTitleChanged(const izav::UiText& title) {}
    // A job (load, save, download) owns the document's model from `true`
    // until `false`, both told on the user-interface thread: meanwhile the
    // view neither paints from the model nor refreshes the Properties sheet
    // from it, and repaints once the job has ended.
    virtual void OnJobOwnsModel(bool owned) {}

    // Asks the view's frame window to close; false when the view has no frame.
    virtual bool PostCloseFrame() = 0;
};
