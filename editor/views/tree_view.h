// The device/page tree of a configuration window: one item for the root,
// one per device and for the home device, their pages below them, each
// group headed by a properties item. Items carry folder indexes (never
// folder pointers) and are told apart by their image; every lookup goes
// through the indexes, and each is bounds-checked, so a stale index finds
// nothing. Items handed out as TreeItemHandle are checked when they come
// back: a handle of an item that has gone selects nothing.
#pragma once

#include <atomic>
#include <functional>
#include <unordered_map>

#include <wx/font.h>
#include <wx/imaglist.h>
#include <wx/treectrl.h>

#include "editor/documents/doc_base.h"
#include "editor/documents/view_services.h"

class CDocRIV4100;
class CFolderDevice;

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
    wxTreeItemId m_lastClicked;

private:
    class ItemData;
    friend class ItemData;
    TreeItemHandle m_nextHandle = 1;
    std::unordered_map<TreeItemHandle, wxTreeItemId> m_handles;
};

// The tree of a Vevarud configuration.
class CTreeViewRIV4100 : public CTreeViewBase, public ITreeView, public IDocView {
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

    // The fill progress of the last PopulateTree, 0..10.
    static double FillProgress();

private:
    void OnSelChangedEvent(wxTreeEvent& event);
    void OnActivatedEvent(wxTreeEvent& event);
    void OnFocusEvent(wxFocusEvent& event);
    void OnLeftDownEvent(wxMouseEvent& event);

    // Adds a top-level item for a device (after `previous`, or at `position`)
    // with its properties item and pages.
    wxTreeItemId AddDeviceItem(CFolderDevice& device, int index, int image,
                               const wxTreeItemId& previous, int position = -1);
    wxTreeItemId AddPageItem(const wxTreeItemId& parent, const CFolderPage& page, int index,
                             const wxTreeItemId& previous = wxTreeItemId(), int position = -1);
    void Swap(int deviceIndex, int pageIndex, bool withPrevious);
    void SwapDevice(int deviceIndex, bool withPrevious);
    void SwapPage(int deviceIndex, int pageIndex, bool withPrevious);
    void RecordDrop(int code, int device, int from, int to);
    void OnSelectionLabel();
    // The item of a device hint: the object's item, or the caret item
    // (its parent for a properties item) with the device controller's device.
    std::pair<CFolderDevice*, wxTreeItemId> DeviceOfHint(const CUpdateHint& hint) const;
    void Modified();

    std::function<void()> m_clearWidgetFlags;
    static std::atomic<double> s_fillProgress;
};
