// The device/page tree of a configuration window: one item for the root,
// one per device and for the home device, their pages below them, each
// group headed by a properties item. Items carry folder indexes (never
// folder pointers) and are told apart by their image; every lookup goes
// through the indexes, and each is bounds-checked, so a stale index finds
// nothing. Items handed out as TreeItemHandle are checked when they come
// back: a handle of an item that has gone selects nothing. The renumbering
// after an insertion or a removal (ResetData) matches items to folders by
// their texts, so an item's text follows its folder's name: a rename finds
// the item by its folder, never by the caret.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

#include <wx/font.h>
#include <wx/imaglist.h>
#include <wx/treectrl.h>

#include "editor/documents/doc_base.h"
#include "editor/documents/view_services.h"
#include "editor/docview/drag_manager.h"

class CCeSelection;
class CCommit;
class CDocRIV4100;
class CFolderDevice;
class CFolderPage;
class CTreeViewRIV4100;
class wxMenu;

// The image indexes of the tree's image list.
enum TreeImage : int {
    TREE_IMG_ROOT = 0,
    TREE_IMG_DEVICE = 1,
    TREE_IMG_PAGE = 2,
    TREE_IMG_PROPERTIES = 3,
    TREE_IMG_LIST = 4,
    TREE_IMG_HIDDEN_DEVICE = 5,
    TREE_IMG_TEMPLATE_DEVICE = 6,
    TREE_IMG_PROTECTED_ROOT = 7,
    TREE_IMG_HIDDEN_PAGE = 8,
    TREE_IMG_WATCH_DEVICE = 9,
    TREE_IMG_SYSTEM_PAGE = 10,
    TREE_IMG_SYSTEM_PAGE_ADVANCED = 11,
    TREE_IMG_HOME_DEVICE = 12,
    TREE_IMG_HOME_PAGE = 13,
    TREE_IMG_DEVICE_TEMPLATE = 14,
    TREE_IMG_DEVICE_TEMPLATE_ADVANCED = 15,
    TREE_IMG_PAGE_TEMPLATE = 16,
    TREE_IMG_PAGE_TEMPLATE_ADVANCED = 17,
    TREE_IMG_UNUSED = 18,
    TREE_IMG_HIDDEN_WATCH_DEVICE = 19,
};

// The image of a device item: hidden and watch 19, hidden 5, watch 9,
// template 6, else 1.
int DeviceImage(const CFolderDevice& device);
// The text of a device's properties item: the name without its brackets
// for a hidden device, then " Properties".
std::string PropertiesText(const CFolderDevice& device);

// The selection kind a drop target stands for, by its image; SEL_NONE for none.
// Watch devices (9, 19) are devices here as in the drag-over.
SelectionKind TreeDropKind(int image);
// Whether a drag of `sourceKind` may end on a target of `targetKind`.
bool TreeDropAccepted(SelectionKind sourceKind, SelectionKind targetKind);

// The one drag of tree items in the process: it can start in one
// configuration's tree and end in another's. Items are kept as handles,
// which their tree checks when they come back.
struct CTreeDragState {
    CTreeViewRIV4100* sourceTree = nullptr;
    TreeItemHandle sourceItem = kNoTreeItem;
    CTreeViewRIV4100* targetTree = nullptr; // the tree showing the drop highlight
    TreeItemHandle dropTarget = kNoTreeItem;
    SelectionKind sourceKind = SEL_NONE;
    CDocBase* sourceDocument = nullptr;
    bool armed = false;
    bool copy = false;

    // Disarms and forgets everything; the drop highlight goes.
    void Clear();
    // A document or a tree is going: nothing of it stays named here.
    void OnDocumentDestroyed(const CDocBase* document);
    void OnTreeDestroyed(const CTreeViewRIV4100* tree);
};
CTreeDragState& TreeDragState();

// What the tree's pop-up menus show besides their commands.
struct CTreeMenuFacts {
    bool sheetOpen = false;            // "Properties" checked
    bool expanded = false;             // "Expand" reads "Collapse"
    bool clipboardHoldsFolder = false; // "Paste" enabled
    bool deviceTemplate = false;       // "Hide Device" grayed
    bool deviceHidden = false;         // "Hide Device" checked
    bool firstInList = false;          // "Move Up in List" grayed
    bool lastInList = false;           // "Move Down in List" grayed
};
// The pop-up of a selection kind (system, device, home device, page and
// home page), prepared for showing; null for any other kind.
std::unique_ptr<wxMenu> BuildTreeContextMenu(int kind, const CTreeMenuFacts& facts);

// What any tree of a configuration needs: the images, the font, the item
// data with checked handles, the search for a folder's item, expand and
// collapse of whole branches.
class CTreeViewBase : public wxTreeCtrl {
public:
    explicit CTreeViewBase(wxWindow* parent, wxWindowID id = wxID_ANY);
    ~CTreeViewBase() override;

    void LoadTreeIcons();
    // Creates the tree font once; an existing font stays in use.
    void SelectFont(int points, const wxString& face);
    // Makes the item the caret item; with none, leaves the tree without selection.
    void SetSelection(const wxTreeItemId& item);
    void ExpandAll(const wxTreeItemId& item);
    void CollapseAll(const wxTreeItemId& item);
    wxTreeItemId FindItem(const CFolder* folder, const wxTreeItemId& parentItem,
                          const CFolder* parentFolder) const;
    wxTreeCtrl& GetTreeControl() { return *this; }

    CDocBase* GetBaseDocument() const { return m_registration.GetDocument(); }

    // Item data: the folder index, -1 for an item without one.
    long GetIndex(const wxTreeItemId& item) const;
    void SetIndex(const wxTreeItemId& item, long index);
    int GetImage(const wxTreeItemId& item) const;
    // The handle of an item, for the history to keep; the item of a handle
    // while it exists, else an invalid id.
    TreeItemHandle HandleOf(const wxTreeItemId& item) const;
    wxTreeItemId ItemOf(TreeItemHandle handle) const;

    wxTreeItemId FirstTopItem() const;
    // The top-level item at a position; invalid out of range.
    wxTreeItemId TopItemAt(int position) const;
    wxTreeItemId ChildAt(const wxTreeItemId& parent, int position) const;
    // The top folder or sub-folder an item's index names; null when gone.
    CFolder* TopFolderOf(const wxTreeItemId& item) const;
    CFolder* SubFolderOf(const wxTreeItemId& item) const; // through the parent item

protected:
    // Inserts (after `previous`, or appended when invalid; at `position`
    // when it is not negative) an item with its text, image and index.
    wxTreeItemId AddItem(const wxTreeItemId& parent, const std::string& text, int image, long index,
                         const wxTreeItemId& previous = wxTreeItemId(), int position = -1);
    void RemoveAllItems();
    // For the document's views list; the derived class decides what it is.
    CViewRegistration m_registration;
    wxImageList m_images;
    wxFont m_font;

private:
    class ItemData;
    friend class ItemData;
    TreeItemHandle m_nextHandle = 1;
    std::unordered_map<TreeItemHandle, wxTreeItemId> m_handles;
};

// The tree of a Vevarud configuration.
class CTreeViewRIV4100 : public CTreeViewBase,
                         public ITreeView,
                         public IDocView,
                         public izav::IDragSource,
                         public izav::IDropTarget {
public:
    explicit CTreeViewRIV4100(wxWindow* parent, wxWindowID id = wxID_ANY);
    ~CTreeViewRIV4100() override;

    // Attaches the view to the document (its views list) and fills it.
    void SetDocument(CDocRIV4100* document);
    CDocRIV4100* GetDocument() const;
    void OnInitialUpdate();

    // After a selection by the tree, the layout view clears the widget
    // selection of its open pages (the frame connects it).
    void SetClearWidgetFlags(std::function<void()> clear) { m_clearWidgetFlags = std::move(clear); }

    // --- ITreeView ---
    void PopulateTree() override;
    void PopulateHome() override;
    void ResetData() override;
    void ResetProgressValue() override;
    int GetProgressValue() const override;
    CFolderPage* AddNewPageAtEnd(CFolder* device) override;
    void SwapWithPrevItem(int deviceIndex, int pageIndex) override;
    void SwapWithNextItem(int deviceIndex, int pageIndex) override;
    void MoveDevice(int from, int to, bool record) override;
    void MovePage(int deviceIndex, int from, int to, bool record) override;
    void ExpandAll() override { CTreeViewBase::ExpandAll(wxTreeItemId()); }
    void CollapseAll() override { CTreeViewBase::CollapseAll(wxTreeItemId()); }
    bool SelectItem(TreeItemHandle item) override;
    void SelectFirstRootItem() override;
    void ClearSelectedItem() override { Unselect(); }
    bool ReselectItem() override;
    using CTreeViewBase::SelectItem;

    void PopulateDevWithPages(CFolder* device, const wxTreeItemId& deviceItem);

    // --- IDocView ---
    ITreeView* AsTreeView() override { return this; }
    void OnUpdate(IDocView* sender, const CUpdateHint& hint) override;
    bool PostCloseFrame() override;

    // The handlers (public for the tests, which drive them directly).
    void OnSelchanged();
    void OnDblclk();
    void OnSetFocusDone();

    // --- Editing commands ---
    // Whether the tree carries out the command (its own rule or, for the
    // document's commands, the document's); no value for a command the
    // tree does not handle. `text` receives a changed menu text.
    std::optional<bool> TreeCommandRule(int command, std::string* text = nullptr,
                                        bool* checked = nullptr) const;
    // Runs a command the tree handles when its rule allows it; false when
    // the tree does not handle it (or the rule refused it).
    bool DoTreeCommand(int command);
    // Whether a command of the configuration window goes to the tree: its
    // own commands, and the clipboard commands while a tree item is selected.
    bool WantsCommand(int command) const;

    // True when something was copied (a No to the link question of a cut
    // copies nothing).
    bool OnEditCopy();
    // The cut-completed answer: true only when the item was removed.
    bool OnEditCut();
    bool OnEditPaste();
    // True when a device or page was removed.
    bool OnEditDelete();
    void OnEditMoveup();
    void OnEditMovedown();
    void OnInsertDevice();
    void OnInsertPage();
    void OnViewOpenAllpages();
    void OnViewOpenpage();
    void OnEditDeviceHideshow();
    void OnContextmenudeviceExpand();
    void OnViewProperties();
    void OnInsertButton();
    void OnInsertPanel();

    // Insert a given device or page (a paste) or a new one relative to the
    // selected item; the inserted folder, null when none was.
    CFolderDevice* InsertDevice(std::unique_ptr<CFolderDevice> device);
    CFolderPage* InsertPage(std::unique_ptr<CFolderPage> page);
    // Appends a device (a new one without one).
    CFolderDevice* AddNewDeviceAtEnd(std::unique_ptr<CFolderDevice> device);
    // Inserts a device after the anchor item, whose folder is at `index`.
    CFolderDevice* AddNewDeviceAtEnd(const wxTreeItemId& anchor,
                                     std::unique_ptr<CFolderDevice> device, int index);
    // Appends a page to the device of the device item.
    CFolderPage* AddNewPageAtEnd(const wxTreeItemId& deviceItem, std::unique_ptr<CFolderPage> page);
    // Inserts a page at `index` + 1 of the after item's device, its item
    // after the after item.
    CFolderPage* AddNewPageAtEnd(const wxTreeItemId& after, std::unique_ptr<CFolderPage> page,
                                 int index);
    CFolderPage* InsertPageForLayout(int deviceIndex, int pageIndex) override;

    // Enter opens the page; Ctrl+Up and Ctrl+Down move before the tree's own
    // keys see them. True when the key was used.
    bool OnKeyDown(int keyCode, bool control);
    // The left-button steps at a client point: the selection, the drag arming.
    void OnLButtonDown(const wxPoint& point, bool control);
    // The right-button steps and the pop-up to show, unshown; null for none.
    std::unique_ptr<wxMenu> PrepareContextMenu(const wxPoint& point);

    // --- Drag and drop ---
    // The drag-over of this tree at an item: true when a drop is accepted.
    bool OnDragOver(const wxTreeItemId& item, bool control);
    // The drop on this tree at the last accepted target; false when there
    // was no armed drag.
    bool OnDrop();
    // --- The drag manager's side ---
    izav::DragEffect OnDragOver(const wxPoint& client, int modifiers) override;
    void OnDragLeave() override;
    izav::DragEffect OnDrop(const wxPoint& client, izav::DragEffect effect, int modifiers) override;
    void OnDragEnd(const izav::DragEnd& end) override;
    void MoveDroppedItem(const wxTreeItemId& source, const wxTreeItemId& target,
                         SelectionKind sourceKind, SelectionKind targetKind);
    bool CutOrCopyDragSource(bool cut);
    // A page dropped on another device of this configuration (or on a page
    // of one): moved there with everything that names it, one history entry.
    void MovePageElsewhere(const wxTreeItemId& source, const wxTreeItemId& target,
                           SelectionKind targetKind);

    // The fill progress of the last PopulateTree, 0..10.
    static double FillProgress();

private:
    // `page` as the selection's page, with its view in the layout while it
    // is open there: the commands that act on the open page act on it.
    void SelectPage(CCeSelection& selection, CFolderPage* page) const;
    void OnSelChangedEvent(wxTreeEvent& event);
    void OnActivatedEvent(wxTreeEvent& event);
    void OnFocusEvent(wxFocusEvent& event);
    void OnLeftDownEvent(wxMouseEvent& event);
    void OnRightDownEvent(wxMouseEvent& event);
    void OnKeyDownEvent(wxKeyEvent& event);
    void OnMenuEvent(wxCommandEvent& event);
    void OnUpdateUiEvent(wxUpdateUIEvent& event);
    void OnBeginDragEvent(wxTreeEvent& event);

    // The move rules of Move Up and Move Down.
    std::optional<bool> MoveRule(bool up) const;
    // The device and page a Move Up or Down acts on; false when none.
    bool MoveTarget(int& deviceIndex, int& pageIndex) const;
    void Move(bool up);
    bool DeleteDevice(const wxTreeItemId& item);
    bool DeletePage(const wxTreeItemId& item);
    std::unique_ptr<CFolderPage> MakeNewPage(bool home) const;
    std::unique_ptr<CFolderDevice> MakeNewDevice() const;
    // Inserts at `at` (appends for -1), its item after `anchor`.
    CFolderDevice* PlaceDevice(std::unique_ptr<CFolderDevice> device, const wxTreeItemId& anchor,
                               int at);
    // Stages the entry that takes a folder's insertion or removal back; a
    // removal's entry keeps the folder and the links the removal took out.
    void RecordFolder(CCommit& commit, int code, CFolderDevice* device, CFolderPage* page,
                      int index, std::unique_ptr<CFolder> kept = nullptr,
                      CRemovedAliases removedLinks = {});
    bool IsPropertiesSheetOpen() const;

    // Adds a top-level item for a device (after `previous`, or at `position`)
    // with its properties item and pages.
    wxTreeItemId AddDeviceItem(CFolderDevice& device, int index, int image,
                               const wxTreeItemId& previous, int position = -1);
    wxTreeItemId AddPageItem(const wxTreeItemId& parent, const CFolderPage& page, int index,
                             const wxTreeItemId& previous = wxTreeItemId(), int position = -1);
    void Swap(int deviceIndex, int pageIndex, bool withPrevious);
    void SwapDevice(int deviceIndex, bool withPrevious);
    void SwapPage(int deviceIndex, int pageIndex, bool withPrevious);
    void RecordDrop(CCommit& commit, int code, int device, int from, int to);
    void OnSelectionLabel();
    // The device's item and its properties item take the device's name.
    void RenameDeviceItem(const CFolderDevice& device);
    // The item of a device hint: the object's item, or the caret item
    // (its parent for a properties item) with the device controller's device.
    std::pair<CFolderDevice*, wxTreeItemId> DeviceOfHint(const CUpdateHint& hint) const;

    std::function<void()> m_clearWidgetFlags;
    bool m_cutInProgress = false;
    bool m_cutCompleted = false;
    izav::CDropTargetRegistration m_dropTarget{this, this};
    bool m_inPopup = false;
    static std::atomic<double> s_fillProgress;
};
