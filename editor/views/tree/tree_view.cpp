/*
 * Shows a document's root, devices and pages as a tree and keeps items, folders and the
 * application's selection in step. An item stores only a number: a top-level item its folder's
 * index in the document, a page its index in the parent folder. PopulateTree builds the whole
 * tree, OnUpdate patches single items from hints, and the swaps change model and tree together
 * before ResetData renumbers the items. Choosing an item leads to OnSelchanged, which turns the
 * item's image into a selection kind and its folders. The fill progress is one value shared by all
 * instances.
 */
#include "editor/views/tree/tree_view.h"

#include <memory>
#include <string>

#include "editor/documents/commit.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/property_services.h"
#include "editor/documents/settings_names.h"
#include "editor/documents/shell_services.h"
#include "editor/documents/undo_element.h"
#include "editor/docview/wx_text.h"
#include "editor/model/folder.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/model_codes.h"
#include "editor/model/trace_log.h"
#include "editor/views/drawing/view_drawing.h"
#include "editor/views/items/view_page.h"
#include "editor/views/selection/ce_selection.h"
#include "editor/views/tree/tree_icons.h"
#include "editor/views/tree/tree_items.h"
#include "platform/registry.h"

using izav::WxFromText;

using namespace izav::views::tree;

namespace {

// The image of a sub-folder of the root; -1 for a type that gets no item.
int RootChildImage(int type, bool advanced) {
    // Advanced mode takes the picture that follows the plain one: a system page gets 10, or 11 in
    // advanced mode. Both callers test for -1 before they add an item.
    switch (type) {
    case FOLDER_SYSTEM_PAGE:
        return advanced ? 11 : 10;
    case FOLDER_DEVICE_OVERVIEW_TEMPLATE:
        return advanced ? 15 : 14;
    case FOLDER_PAGE_OVERVIEW_TEMPLATE:
        return advanced ? 17 : 16;
    default:
        return -1;
    }
}

} // namespace

// The first match wins. Hidden and watched together have a picture of their own, and the template
// picture shows only on a device that is neither, so a hidden template gets
// TREE_IMG_HIDDEN_DEVICE.
int DeviceImage(const CFolderDevice& device) {
    const bool hidden = device.IsHidden();
    const bool watch = device.GetWatchDevice();
    if (hidden && watch)
        return TREE_IMG_HIDDEN_WATCH_DEVICE;
    if (hidden)
        return TREE_IMG_HIDDEN_DEVICE;
    if (watch)
        return TREE_IMG_WATCH_DEVICE;
    if (device.IsDeviceTemplate())
        return TREE_IMG_TEMPLATE_DEVICE;
    return TREE_IMG_DEVICE;
}

// The text of a device's properties item. Brackets are treated as the hidden mark only when the
// device is hidden, so a visible device named "[A]" keeps them and gives "[A] Properties". The
// size test also keeps front and back off an empty name.
std::string PropertiesText(const CFolderDevice& device) {
    std::string name = device.GetFolderName();
    if (device.IsHidden() && name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = CFolder::RemoveHiddenFolderName(name);
    return name + " Properties";
}

// ---------------------------------------------------------------------------
// CTreeViewBase

// The data of an item: its folder index and its handle, which it takes out
// of the view's table when the item goes.
class CTreeViewBase::ItemData : public wxTreeItemData {
public:
    // The handle stays kNoTreeItem until AddItem knows the item's id and fills it in.
    ItemData(CTreeViewBase& view, long index) : m_view(view), m_index(index) {}
    // wxWidgets deletes the data along with its item, so Delete, DeleteChildren and DeleteAllItems
    // clear the handle table through this one place. The view's table must still exist whenever an
    // item goes.
    ~ItemData() override { m_view.m_handles.erase(m_handle); }
    CTreeViewBase& m_view;
    long m_index;
    TreeItemHandle m_handle = kNoTreeItem;
};

// The control's own root is hidden, and the document's root and devices stand side by side beneath
// it as top-level items. It carries no ItemData, so GetIndex gives -1 and HandleOf kNoTreeItem for
// it.
CTreeViewBase::CTreeViewBase(wxWindow* parent, wxWindowID id)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE |
                     wxBORDER_NONE),
      m_images(16, 16, false, 8) {
    AddRoot(wxString());
}

CTreeViewBase::~CTreeViewBase() {
    // The items go before the handle table they take themselves out of.
    DeleteAllItems();
}

// Fills the image list in index order, as the image numbers given to the items are positions in
// this list.
void CTreeViewBase::LoadTreeIcons() {
    m_images.RemoveAll();
    for (int i = 0; i < izav::views::kNrOfTreeIcons; ++i) {
        wxBitmap icon = izav::views::TreeIcon(i);
        // A blank picture stands in for one that did not load; leaving it out would shift the
        // later pictures down by one and give items the wrong image.
        if (!icon.IsOk())
            icon = wxBitmap(16, 16);
        m_images.Add(icon);
    }
}

// The first call decides the font; once m_font is valid, later calls change nothing.
void CTreeViewBase::SelectFont(int points, const wxString& face) {
    if (m_font.IsOk())
        return;
    m_font = wxFont(wxFontInfo(points).FaceName(face));
    SetFont(m_font);
}

// An invalid item is taken as a request to clear the selection, so callers need not test for it
// first.
void CTreeViewBase::SetSelection(const wxTreeItemId& item) {
    if (item.IsOk())
        SelectItem(item);
    else
        UnselectAll();
}

// With a valid start this opens that item and what lies below it; without one it goes through the
// top-level items in turn. Children are opened before their parent, and children without items of
// their own are not visited.
void CTreeViewBase::ExpandAll(const wxTreeItemId& start) {
    wxTreeItemId item = start.IsOk() ? start : FirstTopItem();
    for (; item.IsOk(); item = GetNextSibling(item)) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = GetFirstChild(item, cookie); c.IsOk(); c = GetNextChild(item, cookie))
            if (ItemHasChildren(c))
                ExpandAll(c);
        if (ItemHasChildren(item))
            Expand(item);
        if (start.IsOk())
            break; // a child's own siblings are walked by its parent's loop
    }
}

// Walks like ExpandAll. The inner branches fold before the outer one, so an item opened again
// later shows its children folded.
void CTreeViewBase::CollapseAll(const wxTreeItemId& start) {
    wxTreeItemId item = start.IsOk() ? start : FirstTopItem();
    for (; item.IsOk(); item = GetNextSibling(item)) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = GetFirstChild(item, cookie); c.IsOk(); c = GetNextChild(item, cookie))
            if (ItemHasChildren(c))
                CollapseAll(c);
        if (ItemHasChildren(item))
            Collapse(item);
        if (start.IsOk())
            break;
    }
}

// Finds an item by the folder itself, not by its text: the index stored in an item is looked up in
// the document, or in parentFolder for a page, and the pointer found there is compared with the
// one sought. The folder must therefore still stand in the model at the index its item carries.
// Without a valid parentItem the search starts at the top level, otherwise it covers that item's
// children.
wxTreeItemId CTreeViewBase::FindItem(const CFolder* folder, const wxTreeItemId& parentItem,
                                     const CFolder* parentFolder) const {
    auto* doc = GetBaseDocument();
    if (!doc || !folder)
        return {};
    wxTreeItemId item;
    wxTreeItemIdValue cookie;
    if (!parentItem.IsOk()) {
        // At the top level there is no parent folder to read page indexes against, so one passed
        // in by the caller is dropped.
        parentFolder = nullptr;
        item = FirstTopItem();
    } else {
        item = GetFirstChild(parentItem, cookie);
    }
    for (; item.IsOk();
         item = parentItem.IsOk() ? GetNextChild(parentItem, cookie) : GetNextSibling(item)) {
        const int image = GetImage(item);
        const long index = GetIndex(item);
        // These images carry an index into the document. When the folder there is not the one
        // sought, the search goes down into its children with that folder as their parent. A
        // properties item matches neither group of images and is passed over.
        if (image == TREE_IMG_ROOT || image == TREE_IMG_HOME_DEVICE || IsDeviceImage(image)) {
            CFolder* own = index >= 0 ? doc->GetFolder(static_cast<int>(index)) : nullptr;
            if (!own)
                continue;
            if (own == folder)
                return item;
            if (ItemHasChildren(item)) {
                const wxTreeItemId found = FindItem(folder, item, own);
                if (found.IsOk())
                    return found;
            }
        } else if (image == TREE_IMG_PAGE || image == TREE_IMG_LIST ||
                   image == TREE_IMG_HIDDEN_PAGE || image == TREE_IMG_HOME_PAGE ||
                   image == TREE_IMG_UNUSED) {
            // A page's index counts within its parent folder, so it means nothing without
            // parentFolder.
            if (parentFolder && index >= 0 &&
                parentFolder->GetFolder(static_cast<int>(index)) == folder)
                return item;
        }
    }
    return {};
}

// Gives -1 for an invalid item and for one without ItemData, such as the hidden root. Callers test
// for a negative value before they use the index on a folder.
long CTreeViewBase::GetIndex(const wxTreeItemId& item) const {
    if (!item.IsOk())
        return -1;
    auto* data = dynamic_cast<ItemData*>(GetItemData(item));
    return data ? data->m_index : -1;
}

void CTreeViewBase::SetIndex(const wxTreeItemId& item, long index) {
    if (!item.IsOk())
        return;
    if (auto* data = dynamic_cast<ItemData*>(GetItemData(item)))
        data->m_index = index;
}

// The -1 for an invalid item matches no tree image, which lets callers look up an item and test
// its image without checking the item first.
int CTreeViewBase::GetImage(const wxTreeItemId& item) const {
    return item.IsOk() ? GetItemImage(item) : -1;
}

// A handle names an item without holding on to it: it is a plain number that can outlive the item.
TreeItemHandle CTreeViewBase::HandleOf(const wxTreeItemId& item) const {
    if (!item.IsOk())
        return kNoTreeItem;
    auto* data = dynamic_cast<ItemData*>(GetItemData(item));
    return data ? data->m_handle : kNoTreeItem;
}

// The handle of a deleted item is no longer in the table and yields an invalid item, so a handle
// kept across changes to the tree is tested here, not by its holder.
wxTreeItemId CTreeViewBase::ItemOf(TreeItemHandle handle) const {
    const auto found = m_handles.find(handle);
    return found == m_handles.end() ? wxTreeItemId() : found->second;
}

wxTreeItemId CTreeViewBase::FirstTopItem() const {
    wxTreeItemIdValue cookie;
    return GetFirstChild(GetRootItem(), cookie);
}

wxTreeItemId CTreeViewBase::TopItemAt(int position) const {
    return ChildAt(GetRootItem(), position);
}

// Counts from 0 along the children. A position past the last child ends the loop with an invalid
// item, the same answer as for a negative position or an invalid parent. Under a device, position
// 0 is the properties item.
wxTreeItemId CTreeViewBase::ChildAt(const wxTreeItemId& parent, int position) const {
    if (!parent.IsOk() || position < 0)
        return {};
    wxTreeItemIdValue cookie;
    wxTreeItemId item = GetFirstChild(parent, cookie);
    for (int i = 0; item.IsOk() && i < position; ++i)
        item = GetNextChild(parent, cookie);
    return item;
}

// Reads the item's index against the document, which is right only for a top-level item. A page
// item passed here would give whatever folder has the page's number in the document; SubFolderOf
// is the one for pages.
CFolder* CTreeViewBase::TopFolderOf(const wxTreeItemId& item) const {
    auto* doc = GetBaseDocument();
    const long index = GetIndex(item);
    return doc && index >= 0 ? doc->GetFolder(static_cast<int>(index)) : nullptr;
}

// Goes by way of the parent item, whose index gives the folder in the document. For a top-level
// item the parent is the hidden root with index -1, so the result is null.
CFolder* CTreeViewBase::SubFolderOf(const wxTreeItemId& item) const {
    if (!item.IsOk())
        return nullptr;
    CFolder* parent = TopFolderOf(GetItemParent(item));
    const long index = GetIndex(item);
    return parent && index >= 0 ? parent->GetFolder(static_cast<int>(index)) : nullptr;
}

// A position of 0 or more decides the place first, then a valid previous item, and with neither
// the item goes to the end. An invalid parent means the top level. Once inserted, the data belongs
// to the tree control, which deletes it with the item.
wxTreeItemId CTreeViewBase::AddItem(const wxTreeItemId& parentIn, const std::string& text,
                                    int image, long index, const wxTreeItemId& previous,
                                    int position) {
    const wxTreeItemId parent = parentIn.IsOk() ? parentIn : GetRootItem();
    auto* data = new ItemData(*this, index);
    wxTreeItemId item;
    if (position >= 0)
        item =
            InsertItem(parent, static_cast<size_t>(position), WxFromText(text), image, image, data);
    else if (previous.IsOk())
        item = InsertItem(parent, previous, WxFromText(text), image, image, data);
    else
        item = AppendItem(parent, WxFromText(text), image, image, data);
    if (item.IsOk()) {
        // The number goes up with each item and is not given out again, so the handle of a deleted
        // item cannot come to mean a newer one.
        data->m_handle = m_nextHandle++;
        m_handles[data->m_handle] = item;
    }
    return item;
}

// DeleteAllItems takes the hidden root as well, and AddItem hangs the top-level items under it, so
// a new root has to follow at once.
void CTreeViewBase::RemoveAllItems() {
    DeleteAllItems();
    AddRoot(wxString());
}

// ---------------------------------------------------------------------------
// CTreeViewRIV4100

std::atomic<double> CTreeViewRIV4100::s_fillProgress{0.0};

// SetImageList does not hand the list over: m_images remains a member of the view and has to live
// as long as the control draws from it.
CTreeViewRIV4100::CTreeViewRIV4100(wxWindow* parent, wxWindowID id) : CTreeViewBase(parent, id) {
    LoadTreeIcons();
    SelectFont(10, izav::views::LabelFaceName());
    SetImageList(&m_images);
    Bind(wxEVT_TREE_SEL_CHANGED, &CTreeViewRIV4100::OnSelChangedEvent, this);
    Bind(wxEVT_TREE_ITEM_ACTIVATED, &CTreeViewRIV4100::OnActivatedEvent, this);
    Bind(wxEVT_SET_FOCUS, &CTreeViewRIV4100::OnFocusEvent, this);
    Bind(wxEVT_LEFT_DOWN, &CTreeViewRIV4100::OnLeftDownEvent, this);
    Bind(wxEVT_RIGHT_DOWN, &CTreeViewRIV4100::OnRightDownEvent, this);
    Bind(wxEVT_KEY_DOWN, &CTreeViewRIV4100::OnKeyDownEvent, this);
    Bind(wxEVT_MENU, &CTreeViewRIV4100::OnMenuEvent, this);
    Bind(wxEVT_UPDATE_UI, &CTreeViewRIV4100::OnUpdateUiEvent, this);
    Bind(wxEVT_TREE_BEGIN_DRAG, &CTreeViewRIV4100::OnBeginDragEvent, this);
}

CTreeViewRIV4100::~CTreeViewRIV4100() {
    // No selection notifications from the items going with the window.
    Unbind(wxEVT_TREE_SEL_CHANGED, &CTreeViewRIV4100::OnSelChangedEvent, this);
    // The drag state and the document's registration are both released here, before the base class
    // deletes the items.
    TreeDragState().OnTreeDestroyed(this);
    m_registration.Reset();
}

// The old registration ends first, so the former document no longer holds this view while its
// items are cleared. The items have to go in any case, as their indexes count in the former
// document.
void CTreeViewRIV4100::SetDocument(CDocRIV4100* document) {
    m_registration.Reset();
    RemoveAllItems();
    if (document)
        m_registration = document->RegisterView(this);
}

CDocRIV4100* CTreeViewRIV4100::GetDocument() const {
    return dynamic_cast<CDocRIV4100*>(GetBaseDocument());
}

void CTreeViewRIV4100::OnInitialUpdate() {
    IZAV_TRACE_FN("CTreeViewRIV4100::OnInitialUpdate");
    SetFont(m_font);
    // A window that comes up while a load job fills the document waits for
    // the job, which fills the tree when it is done: the model is the
    // worker's until then.
    if (CDocRIV4100* doc = GetDocument(); doc && doc->IsJobOwningModel())
        return;
    PopulateTree();
}

// Relaxed order is enough, because a reader takes only this number and draws no conclusion about
// other data from it.
double CTreeViewRIV4100::FillProgress() {
    return s_fillProgress.load(std::memory_order_relaxed);
}

void CTreeViewRIV4100::ResetProgressValue() {
    s_fillProgress.store(0.0, std::memory_order_relaxed);
}

// Drops the fraction: 2.5 is reported as 2.
int CTreeViewRIV4100::GetProgressValue() const {
    return static_cast<int>(FillProgress());
}

// Rebuilds the tree from the document, discarding the items there were and their handles. Screen
// updates are frozen meanwhile, so each way out after Freeze has to pass a Thaw.
void CTreeViewRIV4100::PopulateTree() {
    IZAV_TRACE_FN("CTreeViewRIV4100::PopulateTree");
    Freeze();
    RemoveAllItems();
    SetImageList(&m_images);
    CDocRIV4100* doc = GetDocument();
    if (!doc) {
        Thaw();
        return;
    }
    const int n = doc->GetNrOfFolders();
    s_fillProgress.store(0.0, std::memory_order_relaxed);
    // The whole fill is worth 10 progress units, shared evenly among the document's folders. With
    // 4 folders a step is 2.5, and the value goes 2.5, 5, 7.5, 10. With no folders the step is 0,
    // which avoids a division by zero.
    const double step = n > 0 ? 10.0 / n : 0.0;
    const bool advanced = izav::settings::ReadAdvancedMode();
    wxTreeItemId rootItem;
    wxTreeItemId lastDevice;
    for (int h = 0; h < n; ++h) {
        CFolder* folder = doc->GetFolder(h);
        if (!folder)
            continue;
        const int type = folder->GetFolderType();
        // Only the first root folder gets an item, placed at position 0 ahead of the devices. Its
        // properties item comes first among its children, followed by the sub-folders that
        // RootChildImage has a picture for.
        if (type == FOLDER_ROOT && !rootItem.IsOk()) {
            const int image = doc->IsProtected() ? TREE_IMG_PROTECTED_ROOT : TREE_IMG_ROOT;
            rootItem = AddItem(GetRootItem(), folder->GetFolderName(), image, h, {}, 0);
            AddItem(rootItem, folder->GetFolderName() + " Properties", TREE_IMG_PROPERTIES, 0);
            for (int i = 0; i < folder->GetNrOfFolders(); ++i) {
                CFolder* sub = folder->GetFolder(i);
                const int image2 = sub ? RootChildImage(sub->GetFolderType(), advanced) : -1;
                // The index kept is the place among all sub-folders of the root, counting those
                // that get no item.
                if (image2 >= 0)
                    AddItem(rootItem, sub->GetFolderName(), image2, i);
            }
        } else if (type == FOLDER_DEVICE || type == FOLDER_HOME_DEVICE) {
            if (auto* device = dynamic_cast<CFolderDevice*>(folder))
                lastDevice = AddDeviceItem(*device, h, TopDeviceImage(*device), {});
        }
        // The value is read and written back in two steps, which counts on one fill at a time. A
        // document with a single folder takes no step at all.
        if (n != 1)
            s_fillProgress.store(FillProgress() + step, std::memory_order_relaxed);
    }
    Thaw();
    // The selection is made once the items are in: the root when there is
    // one, else the last device.
    if (rootItem.IsOk())
        SelectItem(rootItem);
    else if (lastDevice.IsOk())
        SelectItem(lastDevice);
}

// Adds the complete branch of a device: its item, the properties item, then the pages. The
// properties item must come first, since ResetData, RenameDeviceItem, SwapPage and the insertion
// of a page at position 0 rely on it being the first child.
wxTreeItemId CTreeViewRIV4100::AddDeviceItem(CFolderDevice& device, int index, int image,
                                             const wxTreeItemId& previous, int position) {
    const wxTreeItemId item =
        AddItem(GetRootItem(), device.GetFolderName(), image, index, previous, position);
    if (!item.IsOk())
        return item;
    // The home device uses its name as it stands; the other devices go through PropertiesText,
    // which can take the hidden mark off.
    const std::string properties = device.GetFolderType() == FOLDER_HOME_DEVICE
                                       ? device.GetFolderName() + " Properties"
                                       : PropertiesText(device);
    AddItem(item, properties, TREE_IMG_PROPERTIES, 0);
    PopulateDevWithPages(&device, item);
    return item;
}

wxTreeItemId CTreeViewRIV4100::AddPageItem(const wxTreeItemId& parent, const CFolderPage& page,
                                           int index, const wxTreeItemId& previous, int position) {
    return AddItem(parent, page.GetFolderName(), PageImage(page), index, previous, position);
}

// Appends an item for each page of a suitable type. The stored index is the place among all
// sub-folders, so if the one at 1 is no page, the pages on either side keep 0 and 2 and are still
// found by GetFolder.
void CTreeViewRIV4100::PopulateDevWithPages(CFolder* device, const wxTreeItemId& deviceItem) {
    if (!device || !deviceItem.IsOk())
        return;
    for (int i = 0; i < device->GetNrOfFolders(); ++i) {
        auto* page = dynamic_cast<CFolderPage*>(device->GetFolder(i));
        if (!page)
            continue;
        const int type = page->GetFolderType();
        if (type == FOLDER_PAGE || type == FOLDER_SYSTEM_PAGE || type == FOLDER_HOME_PAGE)
            AddPageItem(deviceItem, *page, i);
    }
}

// Rebuilds only what lies under the root item, for instance to take up a changed advanced mode;
// the root item itself and the device branches stay as they are.
void CTreeViewRIV4100::PopulateHome() {
    IZAV_TRACE_FN("CTreeViewRIV4100::PopulateHome");
    CDocRIV4100* doc = GetDocument();
    wxTreeItemId rootItem;
    for (wxTreeItemId item = FirstTopItem(); item.IsOk(); item = GetNextSibling(item))
        if (GetImage(item) == TREE_IMG_ROOT || GetImage(item) == TREE_IMG_PROTECTED_ROOT) {
            rootItem = item;
            break;
        }
    if (!doc || !rootItem.IsOk())
        return;
    // The old children go before the root folder is looked up, so a document without one leaves
    // the root item empty.
    DeleteChildren(rootItem);
    CFolder* root = nullptr;
    for (int h = 0; h < doc->GetNrOfFolders() && !root; ++h)
        if (CFolder* f = doc->GetFolder(h); f && f->GetFolderType() == FOLDER_ROOT)
            root = f;
    if (!root)
        return;
    const bool advanced = izav::settings::ReadAdvancedMode();
    AddItem(rootItem, root->GetFolderName() + " Properties", TREE_IMG_PROPERTIES, 0);
    for (int i = 0; i < root->GetNrOfFolders(); ++i) {
        CFolder* sub = root->GetFolder(i);
        const int image = sub ? RootChildImage(sub->GetFolderType(), advanced) : -1;
        if (image >= 0)
            AddItem(rootItem, sub->GetFolderName(), image, i);
    }
}

// Writes the current model positions back into the items after folders have moved. It does not
// search: items and folders are walked side by side, and an index is set only where the item's
// text equals the folder's name. Each item must therefore already stand in model order and show
// the current name. Two pages of the same name do no harm, as each is compared only at its own
// place.
void CTreeViewRIV4100::ResetData() {
    CDocRIV4100* doc = GetDocument();
    if (!doc)
        return;
    wxTreeItemId current = FirstTopItem();
    for (int i = 0; i < doc->GetNrOfFolders(); ++i) {
        CFolder* folder = doc->GetFolder(i);
        // Folder types without a top-level item are passed over without moving on to the next
        // item, which keeps the two walks in step.
        if (!folder || !current.IsOk())
            continue;
        const int type = folder->GetFolderType();
        if (type != FOLDER_ROOT && type != FOLDER_DEVICE && type != FOLDER_HOME_DEVICE)
            continue;
        if (GetItemText(current) == WxFromText(folder->GetFolderName()))
            SetIndex(current, i);
        wxTreeItemIdValue cookie;
        wxTreeItemId child = GetFirstChild(current, cookie);
        if (child.IsOk())
            child = GetNextChild(current, cookie); // past the properties item
        for (int j = 0; j < folder->GetNrOfFolders(); ++j) {
            CFolder* sub = folder->GetFolder(j);
            if (sub && type == FOLDER_HOME_DEVICE && sub->GetFolderType() == FOLDER_PAGE)
                sub->SetFolderType(FOLDER_HOME_PAGE); // a page moved into the home device
            // Tested after the type change above, so pages moved into the home device become home
            // pages even when the items have run out.
            if (!child.IsOk())
                break;
            // A null sub-folder gets type -1 and cannot qualify, which keeps the name comparison
            // below from using it.
            const int subType = sub ? sub->GetFolderType() : -1;
            bool qualifies = false;
            if (type == FOLDER_ROOT)
                qualifies = subType == FOLDER_PAGE || subType == FOLDER_SYSTEM_PAGE ||
                            subType == FOLDER_DEVICE_OVERVIEW_TEMPLATE ||
                            subType == FOLDER_PAGE_OVERVIEW_TEMPLATE;
            else if (type == FOLDER_DEVICE)
                qualifies = subType == FOLDER_PAGE;
            else
                qualifies = subType == FOLDER_HOME_PAGE;
            if (qualifies && GetItemText(child) == WxFromText(sub->GetFolderName()))
                SetIndex(child, j);
            child = GetNextChild(current, cookie);
        }
        current = GetNextSibling(current);
    }
}

// Finds the item that stands for the device and passes it to the form that works on items. A
// folder that is no device gives null.
CFolderPage* CTreeViewRIV4100::AddNewPageAtEnd(CFolder* device) {
    auto* holder = dynamic_cast<CFolderDevice*>(device);
    if (!GetDocument() || !holder)
        return nullptr;
    return AddNewPageAtEnd(FindItem(holder, {}, nullptr), nullptr);
}

void CTreeViewRIV4100::SwapWithPrevItem(int deviceIndex, int pageIndex) {
    IZAV_TRACE_FN("CTreeViewRIV4100::SwapWithPrevItem");
    Swap(deviceIndex, pageIndex, true);
}

void CTreeViewRIV4100::SwapWithNextItem(int deviceIndex, int pageIndex) {
    IZAV_TRACE_FN("CTreeViewRIV4100::SwapWithNextItem");
    Swap(deviceIndex, pageIndex, false);
}

// The device form without a page at that index, else the page form.
void CTreeViewRIV4100::Swap(int deviceIndex, int pageIndex, bool withPrevious) {
    // MoveDevice passes -1 as the page index to get the device form.
    CDocRIV4100* doc = GetDocument();
    CFolder* device = doc ? doc->GetFolder(deviceIndex) : nullptr;
    if (device && pageIndex >= 0 && device->GetFolder(pageIndex))
        SwapPage(deviceIndex, pageIndex, withPrevious);
    else
        SwapDevice(deviceIndex, withPrevious);
}

// The device's own item is not recreated; its neighbour changes sides around it, so the device
// keeps its handle and its open or folded state. With the device at 3 and the previous neighbour
// at 2, the neighbour is detached, the device slides to 2, and the neighbour goes back in at 3.
void CTreeViewRIV4100::SwapDevice(int deviceIndex, bool withPrevious) {
    CDocRIV4100* doc = GetDocument();
    if (!doc)
        return;
    CFolder* device = doc->GetFolder(deviceIndex);
    // This takes the top-level items to stand at the same positions as their folders in the
    // document.
    const wxTreeItemId item = TopItemAt(deviceIndex);
    const int i = doc->FindSubFolder(device);
    // The root stays first: nothing is swapped with index 0.
    const int other = withPrevious ? i - 1 : i + 1;
    if (!device || !item.IsOk() || i < 1 || other < 1 || other >= doc->GetNrOfFolders())
        return;
    const wxTreeItemId otherItem = withPrevious ? GetPrevSibling(item) : GetNextSibling(item);
    if (!otherItem.IsOk())
        return;
    Freeze();
    // The neighbour's whole branch goes and is built anew from its folder by AddDeviceItem. In
    // between, the folder has no place in the document and is owned by moved.
    Delete(otherItem);
    std::unique_ptr<CFolder> moved = doc->DetachFolder(other);
    auto* otherDevice = dynamic_cast<CFolderDevice*>(moved.get());
    if (!otherDevice) {
        if (moved)
            doc->InserFolderAt(other, std::move(moved), true);
        Thaw();
        return;
    }
    // The device now stands at i - 1 (after a previous neighbour went) or at
    // i (after a following one went).
    const int deviceNow = withPrevious ? i - 1 : i;
    // This is the device's final index, set before the neighbour is back in the document. With the
    // device at 2 and the following neighbour at 3, it becomes 3 once the neighbour is inserted at
    // 2.
    SetIndex(item, withPrevious ? i - 1 : i + 1);
    if (withPrevious) {
        AddDeviceItem(*otherDevice, i, TopDeviceImage(*otherDevice), item);
        doc->InserFolderAt(i, std::move(moved), true);
    } else {
        // The neighbour now has to stand above the device, so it is added after the item before
        // the device, or at position 0 if there is none.
        const wxTreeItemId before = GetPrevSibling(item);
        if (before.IsOk())
            AddDeviceItem(*otherDevice, i, TopDeviceImage(*otherDevice), before);
        else
            AddDeviceItem(*otherDevice, i, TopDeviceImage(*otherDevice), {}, 0);
        doc->InserFolderAt(deviceNow, std::move(moved), true);
    }
    Thaw();
    // Comes after the folder is back in the document, because ResetData reads the new order from
    // there.
    ResetData();
    SelectItem(item);
}

// Works like SwapDevice, one level down: the page's item stays and the neighbouring page is taken
// out and put back on its other side. Unlike with devices, index 0 may take part.
void CTreeViewRIV4100::SwapPage(int deviceIndex, int pageIndex, bool withPrevious) {
    CDocRIV4100* doc = GetDocument();
    CFolder* device = doc ? doc->GetFolder(deviceIndex) : nullptr;
    const wxTreeItemId deviceItem = TopItemAt(deviceIndex);
    if (!device || !deviceItem.IsOk())
        return;
    CFolder* page = device->GetFolder(pageIndex);
    // One is added because the properties item is child 0, so the page at index 0 is child 1.
    const wxTreeItemId item = ChildAt(deviceItem, pageIndex + 1);
    const int i = device->FindSubFolder(page);
    const int other = withPrevious ? i - 1 : i + 1;
    if (!page || !item.IsOk() || i < 0 || other < 0 || other >= device->GetNrOfFolders())
        return;
    const wxTreeItemId otherItem = withPrevious ? GetPrevSibling(item) : GetNextSibling(item);
    // Never the properties item, which heads the pages.
    if (!otherItem.IsOk() || GetImage(otherItem) == TREE_IMG_PROPERTIES)
        return;
    Freeze();
    Delete(otherItem);
    std::unique_ptr<CFolder> moved = device->DetachFolder(other);
    auto* otherPage = dynamic_cast<CFolderPage*>(moved.get());
    if (!otherPage) {
        if (moved)
            device->InserFolderAt(other, std::move(moved));
        Thaw();
        return;
    }
    if (withPrevious) {
        SetIndex(item, i - 1);
        AddPageItem(deviceItem, *otherPage, i, item);
        device->InserFolderAt(i, std::move(moved));
    } else {
        SetIndex(item, i + 1);
        // The item before the page is at least the properties item, so a page at index 0 needs no
        // special case for its neighbour's place.
        AddPageItem(deviceItem, *otherPage, i, GetPrevSibling(item));
        device->InserFolderAt(i, std::move(moved));
    }
    Thaw();
    ResetData();
    SelectItem(item);
}

void CTreeViewRIV4100::RecordDrop(CCommit& commit, int code, int device, int from, int to) {
    CUndoRedoElement& element = commit.Modify(code);
    // What takes the move back: from o to n is reversed by (n, o - 1) when
    // o < n, else by (n + 1, o).
    const int backFrom = from < to ? to : to + 1;
    const int backTo = from < to ? from - 1 : from;
    if (code == UNDO_TREE_DROP_PAGE)
        element.SetTreeDropPageIndexes(device, backFrom, backTo);
    else
        element.SetTreeDropDeviceIndexes(backFrom, backTo);
}

// Moves a device so that it ends right below the one at the index to, by swapping it with one
// neighbour after another. The checks keep the root out of it: from starts at 1, while a to of 0
// means right below the root.
void CTreeViewRIV4100::MoveDevice(int from, int to, bool record) {
    IZAV_TRACE_FN("CTreeViewRIV4100::MoveDevice");
    CDocRIV4100* doc = GetDocument();
    if (!doc || from < 1 || from >= doc->GetNrOfFolders() || to < 0 || to >= doc->GetNrOfFolders())
        return;
    if (from == to + 1)
        return; // already right below the target: no move, no history entry
    // A step of the history replays the move unrecorded.
    CCommit commit(*doc);
    if (record)
        RecordDrop(commit, UNDO_TREE_DROP_DEVICE, -1, from, to);
    // From 2 to 4 the swaps run at 2 and 3 and the device ends at 4. From 5 to 2 they run at 5 and
    // 4 and it ends at 3, since the target itself keeps its place. The index k follows the device,
    // which has moved by one after each swap.
    if (from < to)
        for (int k = from; k < to; ++k)
            SwapWithNextItem(k, -1);
    else
        for (int k = from; k > to + 1; --k)
            SwapWithPrevItem(k, -1);
    if (record)
        commit.Push();
}

// The same move among the pages of one device. No root holds the first place here, so to may be
// -1, which puts the page at the top. RecordDrop needs that value too: the way back from a move of
// 0 to 2 is (2, -1).
void CTreeViewRIV4100::MovePage(int deviceIndex, int from, int to, bool record) {
    IZAV_TRACE_FN("CTreeViewRIV4100::MovePage");
    CDocRIV4100* doc = GetDocument();
    CFolder* device = doc ? doc->GetFolder(deviceIndex) : nullptr;
    if (!device || from < 0 || from >= device->GetNrOfFolders() || to < -1 ||
        to >= device->GetNrOfFolders())
        return;
    if (from == to + 1)
        return;
    // A step of the history replays the move unrecorded.
    CCommit commit(*doc);
    if (record)
        RecordDrop(commit, UNDO_TREE_DROP_PAGE, deviceIndex, from, to);
    // From 3 to 0 the swaps run at 3 and 2, and the page ends at 1, right below the target.
    if (from < to)
        for (int k = from; k < to; ++k)
            SwapWithNextItem(deviceIndex, k);
    else
        for (int k = from; k > to + 1; --k)
            SwapWithPrevItem(deviceIndex, k);
    if (record)
        commit.Push();
}

// Returns false, with the selection untouched, when the item behind the handle has gone.
bool CTreeViewRIV4100::SelectItem(TreeItemHandle handle) {
    const wxTreeItemId item = ItemOf(handle);
    if (!item.IsOk())
        return false;
    CTreeViewBase::SelectItem(item);
    return true;
}

// Looks for the root by its image, so it is found whether or not the document is protected.
void CTreeViewRIV4100::SelectFirstRootItem() {
    for (wxTreeItemId item = FirstTopItem(); item.IsOk(); item = GetNextSibling(item))
        if (GetImage(item) == TREE_IMG_ROOT || GetImage(item) == TREE_IMG_PROTECTED_ROOT) {
            CTreeViewBase::SelectItem(item);
            return;
        }
}

bool CTreeViewRIV4100::PostCloseFrame() {
    wxWindow* frame = wxGetTopLevelParent(this);
    if (!frame || frame == this)
        return false;
    // The close is queued, not made here, so the call that asked for it can return before the
    // frame and this view with it begin to go. Queuing it on the frame ties the request to the
    // frame's own lifetime.
    frame->GetEventHandler()->CallAfter([frame] { frame->Close(); });
    return true;
}

// --- Selection -------------------------------------------------------------

void CTreeViewRIV4100::SelectPage(CCeSelection& selection, CFolderPage* page) const {
    // The view page is set each time along with the folder, and to null if the page is not open in
    // the layout. Otherwise the view of the page selected before would remain beside the new
    // folder.
    selection.GetCtrlPage().SetFolderPage(page);
    const CDocRIV4100* doc = GetDocument();
    const ILayoutView* layout = doc ? doc->GetLayoutView() : nullptr;
    selection.GetCtrlPage().SetViewPage(
        layout && page ? dynamic_cast<CViewPage*>(layout->IsPageOpen(page)) : nullptr);
}

void CTreeViewRIV4100::OnSelChangedEvent(wxTreeEvent& event) {
    event.Skip();
    // With nothing selected the tree selects its root by itself at the next
    // idle time (after a press in the layout took its item away). The root
    // is hidden and nobody can choose it: that is no choice of the user's,
    // and the layout's selection stays.
    if (event.GetItem().IsOk() && event.GetItem() == GetRootItem())
        return;
    OnSelchanged();
}

// Turns the tree's current item into the application's selection. The image decides the kind, the
// index leads to the folder, and SetSelection comes last in each case so that the kind is not set
// before its folders.
void CTreeViewRIV4100::OnSelchanged() {
    CDocRIV4100* doc = GetDocument();
    CCeSelection* selection = Selection();
    if (!doc || !selection)
        return;
    const wxTreeItemId item = GetSelection();
    if (!item.IsOk()) {
        selection->UnSelectAll();
        return;
    }
    // The tree's own root, never shown, is where the toolkit puts the caret
    // when the tree gains the keyboard with no item selected: no item of the
    // user's, and the selection stays what it was.
    if (item == GetRootItem())
        return;
    const int image = GetImage(item);
    const wxTreeItemId parent = GetItemParent(item);
    // A top-level item gets -1 here, which the properties case and rootChild both take as having
    // no parent of use.
    const int parentImage = parent != GetRootItem() ? GetImage(parent) : -1;
    CFolder* root = doc->GetFolder(0);
    // The root's special pages are taken from fixed places in the folder at document index 0, not
    // from the item's own index: 0 for the device template, 1 for the page template, 2 for the
    // system page.
    auto rootChild = [&](int position, int kind) {
        if (parentImage != TREE_IMG_ROOT && parentImage != TREE_IMG_PROTECTED_ROOT)
            return;
        selection->GetCtrlHome().SetFolderHome(root);
        selection->GetCtrlDevice().SetFolderDevice(nullptr);
        selection->GetCtrlPage().SetFolderPage(
            dynamic_cast<CFolderPage*>(root ? root->GetFolder(position) : nullptr));
        selection->SetSelection(kind, doc);
    };
    switch (image) {
    case TREE_IMG_ROOT:
    case TREE_IMG_PROTECTED_ROOT:
        selection->GetCtrlHome().SetFolderHome(TopFolderOf(item));
        selection->SetSelection(SEL_TREE_ROOT, doc);
        break;
    case TREE_IMG_DEVICE:
    case TREE_IMG_HIDDEN_DEVICE:
    case TREE_IMG_TEMPLATE_DEVICE:
    case TREE_IMG_WATCH_DEVICE:
    case TREE_IMG_HIDDEN_WATCH_DEVICE:
        selection->GetCtrlDevice().SetFolderDevice(dynamic_cast<CFolderDevice*>(TopFolderOf(item)));
        selection->SetSelection(SEL_TREE_DEVICE, doc);
        break;
    case TREE_IMG_HOME_DEVICE:
        selection->GetCtrlDevice().SetFolderDevice(dynamic_cast<CFolderDevice*>(TopFolderOf(item)));
        selection->SetSelection(SEL_TREE_HOME_DEVICE, doc);
        break;
    case TREE_IMG_PAGE:
    case TREE_IMG_HIDDEN_PAGE:
        if (auto* page = dynamic_cast<CFolderPage*>(SubFolderOf(item)))
            SelectPage(*selection, page);
        selection->SetSelection(SEL_TREE_PAGE, doc);
        break;
    case TREE_IMG_HOME_PAGE: {
        // A home page that is not there (a stale index) sets no kind at all:
        // kind 108 with no page would leave every reader of it a null page.
        auto* page = dynamic_cast<CFolderPage*>(SubFolderOf(item));
        if (!page)
            break;
        SelectPage(*selection, page);
        selection->SetSelection(SEL_TREE_HOME_PAGE, doc);
        break;
    }
    case TREE_IMG_PROPERTIES:
        // One kind serves the properties items of the root and of the devices, so the folders have
        // to tell them apart: below the root the device is cleared, below a device the home folder
        // is. OnSelectionLabel relies on this when it renames only if there is a device.
        if (parentImage < 0)
            break;
        if (parentImage == TREE_IMG_ROOT || parentImage == TREE_IMG_PROTECTED_ROOT) {
            selection->GetCtrlHome().SetFolderHome(TopFolderOf(parent));
            selection->GetCtrlDevice().SetFolderDevice(nullptr);
        } else if (IsDeviceImage(parentImage) || parentImage == TREE_IMG_HOME_DEVICE) {
            selection->GetCtrlHome().SetFolderHome(nullptr);
            selection->GetCtrlDevice().SetFolderDevice(
                dynamic_cast<CFolderDevice*>(TopFolderOf(parent)));
        }
        selection->SetSelection(SEL_TREE_PROPERTIES, doc);
        break;
    case TREE_IMG_SYSTEM_PAGE:
    case TREE_IMG_SYSTEM_PAGE_ADVANCED:
        rootChild(2, SEL_TREE_SYSTEM_PAGE);
        break;
    case TREE_IMG_DEVICE_TEMPLATE:
    case TREE_IMG_DEVICE_TEMPLATE_ADVANCED:
        rootChild(0, SEL_TREE_DEVICE_TEMPLATE);
        break;
    case TREE_IMG_PAGE_TEMPLATE:
    case TREE_IMG_PAGE_TEMPLATE_ADVANCED:
        rootChild(1, SEL_TREE_PAGE_TEMPLATE);
        break;
    default:
        break;
    }
    // The layout's marks go once the tree's item is the selection: what is
    // drawn as selected is what the commands act on. An item that selects
    // nothing leaves the layout's selection drawn, as it stays the selection.
    if (m_clearWidgetFlags && selection->GetDocument() == doc &&
        IsTreeSelectionKind(selection->GetSelection()))
        m_clearWidgetFlags();
}

void CTreeViewRIV4100::OnActivatedEvent(wxTreeEvent& event) {
    // OnDblclk works on the selected item, so an activated item that is not yet selected is
    // selected first.
    if (event.GetItem().IsOk() && event.GetItem() != GetSelection())
        CTreeViewBase::SelectItem(event.GetItem());
    OnDblclk();
}

// Opens the page behind the item, or the properties sheet. The system page and the two templates
// open only under their advanced pictures; the plain ones fall through to the default and do
// nothing.
void CTreeViewRIV4100::OnDblclk() {
    CDocRIV4100* doc = GetDocument();
    const wxTreeItemId item = GetSelection();
    if (!doc || !item.IsOk())
        return;
    const int image = GetImage(item);
    switch (image) {
    case TREE_IMG_PAGE:
    case TREE_IMG_HIDDEN_PAGE:
    case TREE_IMG_HOME_PAGE:
    case TREE_IMG_SYSTEM_PAGE_ADVANCED:
    case TREE_IMG_DEVICE_TEMPLATE_ADVANCED:
    case TREE_IMG_PAGE_TEMPLATE_ADVANCED:
        if (auto* page = dynamic_cast<CFolderPage*>(SubFolderOf(item)))
            if (ILayoutView* layout = doc->GetLayoutView())
                layout->OpenPage(page, true);
        break;
    case TREE_IMG_PROPERTIES: {
        IApplication* app = izav::App();
        IMainFrame* main = app ? app->GetMainFrame() : nullptr;
        // With a sheet already open the command is not sent again.
        if (main && !main->GetPropertiesSheet())
            main->OnViewProperties();
        break;
    }
    default:
        break;
    }
}

void CTreeViewRIV4100::OnFocusEvent(wxFocusEvent& event) {
    event.Skip();
    // Put off until the focus change has been dealt with, so that OnSetFocusDone sees the
    // selection the tree has settled on.
    CallAfter([this] { OnSetFocusDone(); });
}

// Makes the tree's item the application's selection again and tells the caller whether that
// worked. False also covers a tree with no item chosen or with only its hidden root selected.
bool CTreeViewRIV4100::ReselectItem() {
    if (!GetSelection().IsOk() || GetSelection() == GetRootItem())
        return false;
    OnSelchanged();
    // An item that selects nothing (or a shown mark the tree no longer
    // counts) leaves the choice to the layout.
    CCeSelection* selection = Selection();
    return selection && selection->GetDocument() == GetDocument() &&
           selection->GetSelection() != SEL_NONE;
}

void CTreeViewRIV4100::OnSetFocusDone() {
    IApplication* app = izav::App();
    IMainFrame* main = app ? app->GetMainFrame() : nullptr;
    // While a properties sheet is open, gaining the focus leaves the selection alone.
    if (main && main->GetPropertiesSheet())
        return;
    const wxTreeItemId item = GetSelection();
    if (item.IsOk() && item != GetRootItem())
        OnSelchanged(); // the tree's item becomes the selection once more
}

// --- Update hints ----------------------------------------------------------

std::pair<CFolderDevice*, wxTreeItemId>
CTreeViewRIV4100::DeviceOfHint(const CUpdateHint& hint) const {
    // A device named by the hint is looked up by its folder, and a folder of another type gives
    // nothing. A hint without a folder means the selected device, and the item is then the tree's
    // current one, with a properties item standing for its parent.
    if (auto* device = dynamic_cast<CFolderDevice*>(hint.folder))
        return {device, FindItem(device, {}, nullptr)};
    if (hint.folder)
        return {nullptr, {}};
    CCeSelection* selection = Selection();
    wxTreeItemId item = GetSelection();
    if (item.IsOk() && GetImage(item) == TREE_IMG_PROPERTIES)
        item = GetItemParent(item);
    return {selection ? selection->GetFolderDevice() : nullptr, item};
}

// Renames the device's item and its properties item together. ResetData compares item texts with
// folder names, so an item left with an old name would not be renumbered.
void CTreeViewRIV4100::RenameDeviceItem(const CFolderDevice& device) {
    const wxTreeItemId item = FindItem(&device, {}, nullptr);
    if (!item.IsOk())
        return;
    SetItemText(item, WxFromText(device.GetFolderName()));
    wxTreeItemIdValue cookie;
    const wxTreeItemId first = GetFirstChild(item, cookie);
    if (first.IsOk())
        SetItemText(first, WxFromText(device.GetFolderType() == FOLDER_HOME_DEVICE
                                          ? device.GetFolderName() + " Properties"
                                          : PropertiesText(device)));
}

// The item renamed is the one of the selected folder, found by the folder:
// the caret may stand on another item (the layout or another window made
// the selection), whose text must not take this folder's name.
void CTreeViewRIV4100::OnSelectionLabel() {
    CCeSelection* selection = Selection();
    if (!selection)
        return;
    switch (selection->GetSelection()) {
    case SEL_TREE_PAGE:
    case SEL_TREE_HOME_PAGE:
    case SEL_PAGE:
    case SEL_CAPTION:
    case 12: {
        CFolderPage* page = selection->GetFolderPage();
        const wxTreeItemId item = page ? FindItem(page, {}, nullptr) : wxTreeItemId();
        // When no item is found the image is -1, so the page is not touched below, even if it is
        // null.
        const int image = GetImage(item);
        if (image == TREE_IMG_PAGE || image == TREE_IMG_HIDDEN_PAGE || image == TREE_IMG_HOME_PAGE)
            SetItemText(item, WxFromText(page->GetFolderName()));
        break;
    }
    case SEL_TREE_DEVICE:
    case SEL_TREE_HOME_DEVICE:
    case SEL_TREE_PROPERTIES: // a root's properties item names no device
        if (CFolderDevice* device = selection->GetFolderDevice())
            RenameDeviceItem(*device);
        break;
    default:
        break;
    }
}

// Applies a single change of the model to the items concerned, without a new fill. Hints that name
// a folder act on that folder's item wherever the selection is, and codes not listed are ignored.
void CTreeViewRIV4100::OnUpdate(IDocView* /*sender*/, const CUpdateHint& hint) {
    CDocRIV4100* doc = GetDocument();
    if (!doc)
        return;
    auto* page = dynamic_cast<CFolderPage*>(hint.folder);
    auto* device = dynamic_cast<CFolderDevice*>(hint.folder);
    switch (hint.code) {
    case HINT_SELECTION_LABEL:
        // A label hint that names its device renames that device's item,
        // wherever the caret stands: the item's text is what the indexes
        // are matched by when the items are renumbered.
        if (device)
            RenameDeviceItem(*device);
        else
            OnSelectionLabel();
        break;
    case HINT_DEVICE_SHOWHIDE:
    case HINT_DEVICE_TEMPLATE: {
        auto [target, item] = DeviceOfHint(hint);
        // The image test leaves the home device alone, as its picture does not belong to the
        // device images.
        if (target && item.IsOk() && IsDeviceImage(GetImage(item)))
            SetItemImage(item, DeviceImage(*target));
        break;
    }
    case HINT_FILE_PROTECTED: {
        const wxTreeItemId first = FirstTopItem();
        if (first.IsOk())
            SetItemImage(first, doc->IsProtected() ? TREE_IMG_PROTECTED_ROOT : TREE_IMG_ROOT);
        break;
    }
    case HINT_PAGE_SHOWHIDE: {
        wxTreeItemId item;
        CFolderPage* target = page;
        if (page) {
            item = FindItem(page, {}, nullptr);
        } else if (!hint.folder) {
            CCeSelection* selection = Selection();
            target = selection ? selection->GetFolderPage() : nullptr;
            item = GetSelection();
        }
        const int image = GetImage(item);
        // Home pages keep their picture whether hidden or not.
        if (target && (image == TREE_IMG_PAGE || image == TREE_IMG_HIDDEN_PAGE))
            SetItemImage(item, target->IsHidden() ? TREE_IMG_HIDDEN_PAGE : TREE_IMG_PAGE);
        break;
    }
    case HINT_WATCH_DEVICE:
        if (device) {
            const wxTreeItemId item = FindItem(device, {}, nullptr);
            if (item.IsOk() && IsDeviceImage(GetImage(item)))
                SetItemImage(item, DeviceImage(*device));
        }
        break;
    case HINT_PAGE_CHANGED:
        if (page) {
            const wxTreeItemId item = FindItem(page, {}, nullptr);
            if (item.IsOk())
                SetItemText(item, WxFromText(page->GetFolderName()));
        }
        break;
    case HINT_PAGE_REMOVED:
        if (page) {
            // The item is found through the model, so the hint has to arrive while the page is
            // still in its parent folder.
            const wxTreeItemId item = FindItem(page, {}, nullptr);
            if (item.IsOk())
                Delete(item);
        }
        break;
    case HINT_PAGE_INSERTED: {
        if (!page)
            break;
        CFolder* parent = page->GetParentFolder();
        const wxTreeItemId parentItem = parent ? FindItem(parent, {}, nullptr) : wxTreeItemId();
        if (!parentItem.IsOk())
            break;
        // The page must already be in its parent folder, as its place there decides where the item
        // goes. It is put after the item of the page before it, or at position 0 after the
        // properties item. If no such item is found, nothing is added.
        const int pos = parent->FindSubFolder(page);
        wxTreeItemId after;
        if (pos > 0) {
            after = FindItem(parent->GetFolder(pos - 1), parentItem, parent);
        } else if (pos == 0) {
            wxTreeItemIdValue cookie;
            after = GetFirstChild(parentItem, cookie);
        }
        if (after.IsOk())
            AddPageItem(parentItem, *page, pos, after);
        break;
    }
    case HINT_DEVICE_CHANGED:
        if (device)
            RenameDeviceItem(*device);
        break;
    case HINT_DEVICE_REMOVED:
        if (device) {
            // As with a page, the device must still be in the document at this point; deleting its
            // item takes the page items along.
            const wxTreeItemId item = FindItem(device, {}, nullptr);
            if (item.IsOk())
                Delete(item);
        }
        break;
    case HINT_DEVICE_INSERTED: {
        if (!device)
            break;
        // The device must already be in the document. At position 3 its item goes after that of
        // the folder at 2.
        const int pos = doc->FindSubFolder(device);
        if (pos > 1) {
            const wxTreeItemId after = FindItem(doc->GetFolder(pos - 1), {}, nullptr);
            if (after.IsOk())
                AddDeviceItem(*device, pos, TopDeviceImage(*device), after);
        } else if (pos == 1) {
            // At position 1 the item above is the root, which is taken by its place at the top,
            // because FindItem does not match the image of a protected root.
            const wxTreeItemId first = FirstTopItem();
            if (first.IsOk())
                AddDeviceItem(*device, pos, TopDeviceImage(*device), first);
        }
        break;
    }
    default:
        break;
    }
}
