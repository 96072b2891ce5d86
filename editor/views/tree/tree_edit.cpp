// The tree's editing commands: devices and pages inserted, pasted, copied,
// cut, deleted, hidden, moved up and down and opened, each change recorded
// as one history entry of the document and mirrored in the items without
// rebuilding the tree.
#include <memory>
#include <string>

#include <wx/menu.h>

#include "editor/documents/clipboard.h"
#include "editor/documents/commands.h"
#include "editor/documents/commit.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/property_services.h"
#include "editor/documents/settings_names.h"
#include "editor/documents/undo_element.h"
#include "editor/docview/command_ids.h"
#include "editor/docview/wx_text.h"
#include "editor/model/page_geometry.h"
#include "editor/model/trace_log.h"
#include "editor/views/tree/tree_items.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"

using izav::WxFromText;
using namespace izav::views::tree;

namespace {

// Groups ordinary and home pages, which share the rules for moving, opening and inserting. System
// pages and templates are kinds of their own and do not pass.
bool IsPageKind(int kind) {
    return kind == SEL_TREE_PAGE || kind == SEL_TREE_HOME_PAGE;
}

// Null when there is no application object, so the callers test the result before they copy, paste
// or prepare a menu.
CClipboard* EditorClipboard() {
    IApplication* app = izav::App();
    return app ? app->GetEditorClipboard() : nullptr;
}

// A removed device or page lives on in its history entry only until the
// history lets it go: no controller may keep naming it or anything on it.
void ForgetInSelection(CFolder& folder) {
    // Called between the detach and the hand-over to the history entry, while the caller still
    // owns the folder and its contents can be walked.
    CCeSelection* s = Selection();
    if (!s)
        return;
    // One match is enough, so the checks only gather a flag. The addresses are compared as plain
    // pointers and nothing is called through what the selection holds.
    bool named = false;
    auto check = [&](const void* object) {
        named = named || s->GetWidgetButton() == object || s->GetWidgetPanel() == object ||
                s->GetWidgetStatusField() == object || s->GetWidgetFrame() == object ||
                s->GetFolderPage() == object || s->GetFolderDevice() == object;
    };
    auto checkPage = [&](CFolderPage& page) {
        check(&page);
        for (int i = 0; i < page.GetNrOfWidgets(); ++i)
            check(page.GetWidget(i));
        for (int i = 0; i < page.GetNrOfWidgetFrames(); ++i)
            check(page.GetWidgetFrame(i));
    };
    // The folder may be a page or a device. A page is caught by the cast below with its widgets
    // and frames, and for a device the loop goes through its pages in the same way.
    check(&folder);
    if (auto* page = dynamic_cast<CFolderPage*>(&folder))
        checkPage(*page);
    for (int i = 0; i < folder.GetNrOfFolders(); ++i)
        if (auto* page = dynamic_cast<CFolderPage*>(folder.GetFolder(i)))
            checkPage(*page);
    // The whole selection is dropped, not just the matching entry, so no half of it stays behind
    // pointing at a neighbour of the removed object.
    if (named)
        s->UnSelectAll();
}

// The links questions: Yes goes on.
bool AskYes(izav::StringId messageId) {
    // Any answer other than Yes counts as a refusal, so the callers must ask before they change
    // anything.
    return izav::Notifier().MessageBox(messageId, izav::MsgButtons::YesNo,
                                       izav::MsgIcon::Warning) == izav::MsgAnswer::Yes;
}

// Looks through the document's top folders and stops at the first watch device. PlaceDevice asks
// before it adds the new device, so that device cannot count itself.
bool IsWatchDeviceInDocument(const CDocRIV4100& doc) {
    for (int i = 0; i < doc.GetNrOfFolders(); ++i)
        if (auto* d = dynamic_cast<const CFolderDevice*>(doc.GetFolder(i));
            d && d->GetWatchDevice())
            return true;
    return false;
}

} // namespace

// --- New folders -----------------------------------------------------------

std::unique_ptr<CFolderPage> CTreeViewRIV4100::MakeNewPage(bool home) const {
    // The page belongs to the caller until a device takes it. It has its document, type and size
    // by then, but no parent and no item in the tree.
    CDocRIV4100* doc = GetDocument();
    auto page = std::make_unique<CFolderPage>();
    page->SetFolderName(home ? "Home Page" : "New Page");
    page->SetFolderType(home ? FOLDER_HOME_PAGE : FOLDER_PAGE);
    page->SetDocument(doc);
    page->SetPosition(0, 0);
    // The width follows the document, since its layout decides how wide a page is. Without a
    // document the fixed width stands in, and the height is the same either way.
    page->SetDimension(doc ? doc->GetPageWidth() : izav::geometry::kPageWidthWithoutTools,
                       izav::geometry::kPageHeight, false);
    return page;
}

std::unique_ptr<CFolderDevice> CTreeViewRIV4100::MakeNewDevice() const {
    CDocRIV4100* doc = GetDocument();
    auto device = std::make_unique<CFolderDevice>();
    device->SetFolderType(FOLDER_DEVICE);
    device->SetFolderName("New Device");
    device->SetDocument(doc);
    device->SetPosition(0, 0);
    device->SetDimension(doc ? doc->GetPageWidth() : izav::geometry::kPageWidthWithoutTools,
                         izav::geometry::kPageHeight, false);
    return device;
}

// Fills one history element but does not push it: the caller does that when its own work is done.
// For a page, the device is its parent and the index counts within that device; for a device, the
// page is null and the index counts within the document. An addition leaves the last two arguments
// at their defaults, while a deletion hands over the detached folder and the links removed with
// it.
void CTreeViewRIV4100::RecordFolder(CCommit& commit, int code, CFolderDevice* device,
                                    CFolderPage* page, int index, std::unique_ptr<CFolder> kept,
                                    CRemovedAliases removedLinks) {
    CUndoRedoElement& element = commit.Modify(code);
    element.SetFolderDevice(device);
    element.SetFolderPage(page);
    element.SetFolderIndex(index);
    // A removed folder stays in the entry as it is; the entry takes its
    // outgoing aliases out of the link counts.
    if (kept)
        element.KeepFolder(std::move(kept), &commit.Document());
    element.KeepRemovedLinks(std::move(removedLinks));
}

// --- Insert Device ---------------------------------------------------------

CFolderDevice* CTreeViewRIV4100::InsertDevice(std::unique_ptr<CFolderDevice> device) {
    // The selected item decides the place. The root puts the device after the root's next sibling,
    // a device puts it right after itself, and the list, system page and unused items refuse it.
    // Other items, such as a page, and an empty selection append it at the end. A null device asks
    // for a new default one.
    IZAV_TRACE_FN("CTreeViewRIV4100::InsertDevice");
    const wxTreeItemId selected = GetSelection();
    if (!selected.IsOk())
        return AddNewDeviceAtEnd(std::move(device));
    const int image = GetImage(selected);
    if (IsRootImage(image)) {
        // The root and the devices are siblings in the tree. The new device goes behind the item
        // after the root: when that item has index 1, the device lands at 2.
        const wxTreeItemId anchor = GetNextSibling(selected);
        if (!anchor.IsOk())
            return nullptr;
        return AddNewDeviceAtEnd(anchor, std::move(device), static_cast<int>(GetIndex(anchor)));
    }
    if (IsDeviceImage(image) || image == TREE_IMG_HOME_DEVICE)
        return AddNewDeviceAtEnd(selected, std::move(device), static_cast<int>(GetIndex(selected)));
    if (image == TREE_IMG_LIST || image == TREE_IMG_SYSTEM_PAGE || image == TREE_IMG_UNUSED)
        return nullptr;
    return AddNewDeviceAtEnd(std::move(device));
}

CFolderDevice* CTreeViewRIV4100::AddNewDeviceAtEnd(const wxTreeItemId& anchor,
                                                   std::unique_ptr<CFolderDevice> device,
                                                   int index) {
    IZAV_TRACE_FN("CTreeViewRIV4100::AddNewDeviceAtEnd");
    // The anchor's index must name its folder: a stale index would have the
    // folder set pad the document with empty slots up to it.
    if (!anchor.IsOk() || index < 0 || !TopFolderOf(anchor))
        return nullptr;
    // The folder index and the anchor item describe the same place, so the document and the tree
    // stay in step: behind an anchor with index 3 the device becomes folder 4.
    return PlaceDevice(std::move(device), anchor, index + 1);
}

CFolderDevice* CTreeViewRIV4100::AddNewDeviceAtEnd(std::unique_ptr<CFolderDevice> device) {
    IZAV_TRACE_FN("CTreeViewRIV4100::AddNewDeviceAtEnd");
    // An invalid anchor together with -1 stands for appending. PlaceDevice then takes the index
    // from what the document returns.
    return PlaceDevice(std::move(device), {}, -1);
}

// Both paths (after an item, appended) keep the one-watch-device rule and
// give the item the device's real images.
CFolderDevice* CTreeViewRIV4100::PlaceDevice(std::unique_ptr<CFolderDevice> device,
                                             const wxTreeItemId& anchor, int at) {
    // The order matters here: the document takes the device first, the item is made with the index
    // it really got, and the history entry is written last. A refusal by the document therefore
    // leaves neither an item nor an entry behind.
    CDocRIV4100* doc = GetDocument();
    if (!doc)
        return nullptr;
    if (!device)
        device = MakeNewDevice();
    // A second watch device is not refused but loses its flag, as when a copy of the watch device
    // is pasted beside it. This comes before DeviceImage reads the device, so the item gets the
    // matching icon.
    if (device->GetWatchDevice() && IsWatchDeviceInDocument(*doc))
        device->SetWatchDevice(false);
    // Ownership moves to the document below; this pointer is what the item, the history entry and
    // the caller go on using.
    CFolderDevice* raw = device.get();
    // An index equal to the count is still allowed and puts the device at the end: with 4 folders,
    // 4 passes and 5 is refused, because it would leave a gap.
    if (at > doc->GetNrOfFolders())
        return nullptr;
    // Both ways of adding end in one test: AddFolder gives the index or a negative number, and a
    // failed insertion is turned into -1.
    if (at < 0)
        at = doc->AddFolder(std::move(device));
    else if (!doc->InserFolderAt(at, std::move(device)))
        at = -1;
    if (at < 0)
        return nullptr; // refused: the tree and the history stay as they were
    const wxTreeItemId item = AddDeviceItem(*raw, at, DeviceImage(*raw), anchor);
    CCommit commit(*doc);
    RecordFolder(commit, UNDO_DEVICE_ADD, raw, nullptr, at);
    commit.Push();
    if (item.IsOk())
        SelectItem(item);
    ResetData();
    return raw;
}

// --- Insert Page -----------------------------------------------------------

CFolderPage* CTreeViewRIV4100::InsertPage(std::unique_ptr<CFolderPage> page) {
    // Unlike InsertDevice, this needs a selection, since a page must have a device to go to. A
    // page or properties item puts the new page right behind itself; a device puts a given page
    // first and a newly made one last. Null comes back when nothing was inserted.
    IZAV_TRACE_FN("CTreeViewRIV4100::InsertPage");
    const wxTreeItemId selected = GetSelection();
    if (!selected.IsOk())
        return nullptr;
    const int image = GetImage(selected);
    if (IsDeviceImage(image) || image == TREE_IMG_HOME_DEVICE) {
        if (!page)
            return AddNewPageAtEnd(selected, nullptr);
        // A page handed in, as by a paste, goes to the front, behind the properties item. On a
        // device with pages 0 to 2 it becomes page 0, while a new page made for the same selection
        // becomes page 3.
        wxTreeItemIdValue cookie;
        const wxTreeItemId properties = GetFirstChild(selected, cookie);
        return properties.IsOk() ? AddNewPageAtEnd(properties, std::move(page), -1) : nullptr;
    }
    if (IsPageImage(image))
        return AddNewPageAtEnd(selected, std::move(page), static_cast<int>(GetIndex(selected)));
    if (image == TREE_IMG_PROPERTIES) {
        const wxTreeItemId parent = GetItemParent(selected);
        // The tree's root item is not asked for its image; -1 matches none of the kinds below.
        // Template devices are not among those kinds, so their properties item takes no page.
        const int parentImage = parent.IsOk() && parent != GetRootItem() ? GetImage(parent) : -1;
        if (parentImage == TREE_IMG_DEVICE || parentImage == TREE_IMG_HIDDEN_DEVICE ||
            parentImage == TREE_IMG_WATCH_DEVICE || parentImage == TREE_IMG_HOME_DEVICE ||
            parentImage == TREE_IMG_HIDDEN_WATCH_DEVICE)
            return AddNewPageAtEnd(selected, std::move(page), -1);
    }
    return nullptr;
}

// Appends to the device the item stands for. The other overload puts the page behind a given
// sibling item instead, and a null page means a new default one in both.
CFolderPage* CTreeViewRIV4100::AddNewPageAtEnd(const wxTreeItemId& deviceItem,
                                               std::unique_ptr<CFolderPage> page) {
    IZAV_TRACE_FN("CTreeViewRIV4100::AddNewPageAtEnd");
    CDocRIV4100* doc = GetDocument();
    auto* device = dynamic_cast<CFolderDevice*>(TopFolderOf(deviceItem));
    if (!doc || !device)
        return nullptr;
    // The device decides what kind of page this becomes, both for the defaults of a new page and
    // for the type set after the insertion.
    const bool home = device->GetFolderType() == FOLDER_HOME_DEVICE;
    if (!page)
        page = MakeNewPage(home);
    CFolderPage* raw = page.get();
    // The device owns the page from here on. A negative index means it was not taken, and the
    // method leaves before the tree or the history hears of it.
    const int index = device->AddFolder(std::move(page));
    if (index < 0)
        return nullptr;
    // A page handed in may come from the other kind of device: an ordinary page pasted into the
    // home device turns into a home page here. The type is set before the item is made from the
    // page.
    raw->SetFolderType(home ? FOLDER_HOME_PAGE : FOLDER_PAGE);
    const wxTreeItemId item = AddPageItem(deviceItem, *raw, index);
    Expand(deviceItem);
    if (item.IsOk())
        SelectItem(item);
    CCommit commit(*doc);
    RecordFolder(commit, UNDO_PAGE_ADD, device, raw, index);
    commit.Push();
    return raw;
}

// The item given is a sibling, either the device's properties item with index -1 or a page item
// with that page's own index. The device is found through the item's parent.
CFolderPage* CTreeViewRIV4100::AddNewPageAtEnd(const wxTreeItemId& after,
                                               std::unique_ptr<CFolderPage> page, int index) {
    IZAV_TRACE_FN("CTreeViewRIV4100::AddNewPageAtEnd");
    CDocRIV4100* doc = GetDocument();
    if (!doc || !after.IsOk())
        return nullptr;
    const wxTreeItemId parent = GetItemParent(after);
    auto* device = dynamic_cast<CFolderDevice*>(TopFolderOf(parent));
    // -1 puts it first; any other index must name the after item's page.
    if (!device || index < -1 || index >= device->GetNrOfFolders() ||
        (index >= 0 && GetIndex(after) != index))
        return nullptr;
    const bool home = device->GetFolderType() == FOLDER_HOME_DEVICE;
    if (!page)
        page = MakeNewPage(home);
    CFolderPage* raw = page.get();
    // The page goes one behind the given index: -1 from the properties item gives 0, the first
    // page, and 2 gives 3. The item is placed behind the same sibling, so the two orders agree.
    const int at = index + 1;
    if (!device->InserFolderAt(at, std::move(page)))
        return nullptr;
    raw->SetFolderType(home ? FOLDER_HOME_PAGE : FOLDER_PAGE);
    const wxTreeItemId item = AddPageItem(parent, *raw, at, after);
    Expand(parent);
    if (item.IsOk())
        SelectItem(item);
    CCommit commit(*doc);
    RecordFolder(commit, UNDO_PAGE_ADD, device, raw, at);
    commit.Push();
    ResetData();
    return raw;
}

// Puts a new default page behind the page that two indices name, without using the tree's
// selection. A negative page index finds no item and gives null.
CFolderPage* CTreeViewRIV4100::InsertPageForLayout(int deviceIndex, int pageIndex) {
    IZAV_TRACE_FN("CTreeViewRIV4100::InsertPageForLayout");
    const wxTreeItemId deviceItem = TopItemAt(deviceIndex);
    // The device's first child is its properties item; its pages follow.
    const wxTreeItemId pageItem =
        pageIndex >= 0 ? ChildAt(deviceItem, pageIndex + 1) : wxTreeItemId();
    // Page 2 is child 3 of its device item, because the properties item comes first. Both items
    // must also carry the indices asked for; if tree and document disagreed, the folder and its
    // item would end up in different places.
    if (!pageItem.IsOk() || GetIndex(deviceItem) != deviceIndex || GetIndex(pageItem) != pageIndex)
        return nullptr;
    return AddNewPageAtEnd(pageItem, nullptr, pageIndex);
}

// --- Clipboard -------------------------------------------------------------

bool CTreeViewRIV4100::OnEditCopy() {
    // Works on the selected item and takes devices and pages alone. OnEditCut calls it too, with
    // m_cutInProgress set, and then the question about links is asked here. The tests come before
    // the clipboard is touched, so a refusal keeps its earlier content.
    IZAV_TRACE_FN("CTreeViewRIV4100::OnEditCopy");
    CDocRIV4100* doc = GetDocument();
    CClipboard* clipboard = EditorClipboard();
    const wxTreeItemId item = GetSelection();
    if (!doc || !clipboard || !item.IsOk())
        return false;
    const int image = GetImage(item);
    auto* device = IsDeviceImage(image) ? dynamic_cast<CFolderDevice*>(TopFolderOf(item)) : nullptr;
    auto* page = IsPageImage(image) ? dynamic_cast<CFolderPage*>(SubFolderOf(item)) : nullptr;
    CFolder* folder = device ? static_cast<CFolder*>(device) : page;
    if (!folder)
        return false;
    // A cut removes the links to what it takes: the user may say No first.
    if (m_cutInProgress && folder->IsLinked() > 0 &&
        !AskYes(device ? izav::IDS_DEVICE_LINKED : izav::IDS_PAGE_LINKED)) {
        // The cleared flag tells OnEditCut that the user said No, and that nothing may be deleted.
        m_cutInProgress = false;
        return false;
    }
    // The type is what OnEditPaste looks at to choose between asking for a device and asking for a
    // page, so it has to match the folder set below.
    clipboard->SetClipboardType(device ? CB_DEVICE : CB_PAGE);
    if (device)
        clipboard->SetFolderDevice(doc, device);
    else
        clipboard->SetFolderPage(doc, page);
    return true;
}

// A copy followed by a delete. While the flag is set, the delete does not repeat the link question
// that the copy has already asked. If the delete is then refused, the result is false, though the
// item is already on the clipboard.
bool CTreeViewRIV4100::OnEditCut() {
    IZAV_TRACE_FN("CTreeViewRIV4100::OnEditCut");
    m_cutInProgress = true;
    m_cutCompleted = false;
    if (!OnEditCopy() || !m_cutInProgress) {
        m_cutInProgress = false;
        return false;
    }
    // Completed only when the item went: a refused delete (the last home
    // page) is no cut, so a drag to another configuration stays a refusal
    // instead of turning into a copy.
    const bool removed = OnEditDelete();
    // Cleared whether or not the item went; left set, the next plain delete would remove linked
    // items without asking.
    m_cutInProgress = false;
    m_cutCompleted = removed;
    return removed;
}

// The clipboard hands over a folder made for this document, and the selected item decides where it
// goes, by the same rules as for an insertion. False means that nothing was added.
bool CTreeViewRIV4100::OnEditPaste() {
    IZAV_TRACE_FN("CTreeViewRIV4100::OnEditPaste");
    CDocRIV4100* doc = GetDocument();
    CClipboard* clipboard = EditorClipboard();
    if (!doc || !clipboard)
        return false;
    switch (clipboard->GetClipboardType()) {
    case CB_DEVICE: {
        std::unique_ptr<CFolderDevice> made = clipboard->GetFolderDevice(doc);
        if (!made)
            return false;
        CFolderDevice* device = InsertDevice(std::move(made));
        if (!device)
            return false;
        // Hard keys follow once the device has its place in the document. A device that was
        // refused leaves by the return above, without them.
        clipboard->PasteHardkeys(doc, device);
        return true;
    }
    case CB_PAGE: {
        std::unique_ptr<CFolderPage> made = clipboard->GetFolderPage(doc);
        return made && InsertPage(std::move(made)) != nullptr;
    }
    default:
        return false;
    }
}

// --- Delete ----------------------------------------------------------------

bool CTreeViewRIV4100::IsPropertiesSheetOpen() const {
    IMainFrame* main = MainWindow();
    return main && main->GetPropertiesSheet();
}

// True only when the item really went, which OnEditCut relies on. The kind of item chooses the
// way: devices and pages have their own methods, and other items are left alone.
bool CTreeViewRIV4100::OnEditDelete() {
    IZAV_TRACE_FN("CTreeViewRIV4100::OnEditDelete");
    CDocRIV4100* doc = GetDocument();
    const wxTreeItemId item = GetSelection();
    if (!doc || !item.IsOk())
        return false;
    // The sheet closes while its selection goes and opens again on the
    // same tab afterwards.
    IMainFrame* main = MainWindow();
    // Stays -1 when the sheet was closed, and then no tab is activated later.
    int tab = -1;
    const bool sheetWasOpen = main && main->GetPropertiesSheet();
    if (sheetWasOpen) {
        tab = main->GetPropertiesSheet()->GetActiveTab();
        // The same command opens and closes the sheet. Here it closes it, and the call further
        // down opens it again.
        main->OnViewProperties();
    }
    bool removed = false;
    const int image = GetImage(item);
    if (IsDeviceImage(image)) {
        removed = DeleteDevice(item);
    } else if (image == TREE_IMG_PAGE || image == TREE_IMG_HIDDEN_PAGE) {
        removed = DeletePage(item);
    } else if (image == TREE_IMG_HOME_PAGE) {
        // The home device must keep one page. With a single page left the user gets a message and
        // the result stays false; with two or more the page goes like an ordinary one.
        CFolder* home = TopFolderOf(GetItemParent(item));
        if (home && home->GetNrOfFolders() == 1)
            izav::Notifier().MessageBox(izav::IDS_LAST_HOME_PAGE, izav::MsgButtons::OK,
                                        izav::MsgIcon::Error);
        else
            removed = DeletePage(item);
    }
    ResetData();
    // The sheet is tested again because the command is a toggle: if the sheet were open by now,
    // calling it would close it.
    if (sheetWasOpen && main && !main->GetPropertiesSheet()) {
        main->OnViewProperties();
        if (IPropertiesSheet* sheet = main->GetPropertiesSheet(); sheet && tab >= 0)
            sheet->SetActiveTab(tab);
        // A window manager gives the sheet, shown anew, the keyboard: the
        // user did not ask for it there, and the next key is the tree's.
        if (wxWindow* top = wxGetTopLevelParent(this))
            top->Raise();
    }
    SetFocus();
    return removed;
}

// The steps depend on each other: the question first, then the links and open pages while the
// device still stands in the document, then the detach, the history entry and the item. The
// document index comes from the item.
bool CTreeViewRIV4100::DeleteDevice(const wxTreeItemId& item) {
    CDocRIV4100* doc = GetDocument();
    const int b = static_cast<int>(GetIndex(item));
    auto* device = dynamic_cast<CFolderDevice*>(TopFolderOf(item));
    // Index 0 is the root: never a device to remove.
    if (!device || b < 1)
        return false;
    // A cut has asked this already, in OnEditCopy. A No leaves before anything is changed.
    if (device->IsLinked() > 0 && !m_cutInProgress && !AskYes(izav::IDS_DEVICE_LINKED))
        return false;
    // The links go with it; the history entry keeps them for the Undo.
    CRemovedAliases removed;
    device->ClearLinks(&removed);
    // The layout closes the device's pages before the detach, so that no open page belongs to a
    // device outside the document.
    if (ILayoutView* layout = doc->GetLayoutView())
        for (int i = 0; i < device->GetNrOfFolders(); ++i)
            layout->ClosePage(dynamic_cast<CFolderPage*>(device->GetFolder(i)));
    // Ownership goes from the document to this pointer and on into the history entry. The raw
    // device pointer stays usable because the object itself lives on there.
    std::unique_ptr<CFolder> detached = doc->DetachFolder(b);
    if (!detached)
        return false;
    ForgetInSelection(*detached);
    CCommit commit(*doc);
    RecordFolder(commit, UNDO_DEVICE_DELETE, device, nullptr, b, std::move(detached),
                 std::move(removed));
    // The neighbour is chosen before the item is deleted, as a deleted item has no siblings to
    // ask. The following one is preferred, and the one before is taken at the end of the list.
    const wxTreeItemId next =
        GetNextSibling(item).IsOk() ? GetNextSibling(item) : GetPrevSibling(item);
    Delete(item);
    ResetData();
    commit.Push();
    // The device to show: the one after, or the one before the last; its
    // item makes it the selection.
    if (next.IsOk())
        SelectItem(next);
    return true;
}

// The same course as DeleteDevice, within one device: the parent item gives the device and the
// item's index gives the page. When either is missing nothing happens and the result is false.
bool CTreeViewRIV4100::DeletePage(const wxTreeItemId& item) {
    CDocRIV4100* doc = GetDocument();
    const wxTreeItemId parent = GetItemParent(item);
    auto* device = dynamic_cast<CFolderDevice*>(TopFolderOf(parent));
    const int d = static_cast<int>(GetIndex(item));
    auto* page = device && d >= 0 ? dynamic_cast<CFolderPage*>(device->GetFolder(d)) : nullptr;
    if (!page)
        return false;
    if (page->IsLinked() > 0 && !m_cutInProgress && !AskYes(izav::IDS_PAGE_LINKED))
        return false;
    CRemovedAliases removed;
    // The device is passed along because the page is cleared as part of it. This runs before the
    // detach, and the links taken away are gathered for the history entry.
    page->ClearLinks(device, &removed);
    if (ILayoutView* layout = doc->GetLayoutView())
        layout->ClosePage(page);
    std::unique_ptr<CFolder> detached = device->DetachFolder(d);
    if (!detached)
        return false;
    ForgetInSelection(*detached);
    CCommit commit(*doc);
    RecordFolder(commit, UNDO_PAGE_DELETE, device, page, d, std::move(detached),
                 std::move(removed));
    // The count is already one lower here. Deleting page 2 of 3 leaves 2 pages, so 2 >= 2 and the
    // device gets selected. Deleting page 0 gives 0 >= 2, which is false, and child 1, the page
    // that moved up, is selected.
    const bool wasLast = d >= device->GetNrOfFolders();
    Delete(item);
    ResetData();
    commit.Push();
    // The device itself after its last page, else the page that took the
    // deleted one's place (the device when no item stands there).
    // Selecting the item makes it the selection (kind and controllers).
    const wxTreeItemId next = wasLast ? wxTreeItemId() : ChildAt(parent, d + 1);
    SelectItem(next.IsOk() ? next : parent);
    return true;
}

// --- Show/Hide Device ------------------------------------------------------

void CTreeViewRIV4100::OnEditDeviceHideshow() {
    // Turns the hidden state around for ordinary devices; the home device has another folder type
    // and is left alone. The tree and an open sheet are brought up to date before the entry is
    // pushed.
    IZAV_TRACE_FN("CTreeViewRIV4100::OnEditDeviceHideshow");
    CDocRIV4100* doc = GetDocument();
    auto* device = dynamic_cast<CFolderDevice*>(TopFolderOf(GetSelection()));
    if (!doc || !device || device->GetFolderType() != FOLDER_DEVICE)
        return;
    // State and name are read before the change: the entry stores the old state, and the new name
    // is made from the old one.
    const bool was = device->IsHidden();
    const std::string name = device->GetFolderName();
    CCommit commit(*doc);
    CUndoRedoElement& element = commit.Modify(UNDO_DEVICE_SHOWHIDE);
    element.SetFolderDevice(device);
    element.SetFolderDeviceShowHide(was);
    // A hidden device named "[Lamp]" becomes "Lamp" again, while one whose name was changed to
    // have no brackets keeps it. The length is tested first because an empty name has no first or
    // last character.
    if (was) {
        device->SetHidden(false);
        // Only a real "[...]" loses its brackets.
        if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
            device->SetFolderName(CFolder::RemoveHiddenFolderName(name));
    } else {
        device->SetHidden(true);
        device->SetFolderName(CFolder::SetHiddenFolderName(name));
    }
    // The tree updates its own item by calling its update handler directly, first for the hidden
    // state and then for the label.
    OnUpdate(nullptr, CUpdateHint{HINT_DEVICE_SHOWHIDE, device});
    OnUpdate(nullptr, CUpdateHint{HINT_SELECTION_LABEL, device});
    if (IMainFrame* main = MainWindow())
        if (IPropertiesSheet* sheet = main->GetPropertiesSheet())
            sheet->Refresh(REFRESH_DEVICE_SETTINGS_PAGE);
    commit.Push();
}

// --- Move Up / Move Down ---------------------------------------------------

bool CTreeViewRIV4100::MoveTarget(int& deviceIndex, int& pageIndex) const {
    // Turns the selection into indices for MoveRule and Move. A page index of -1 means that the
    // device itself is to move. The results count only when true is returned, and a selection
    // belonging to another document is turned down. The home device is not accepted as a target,
    // though its pages are.
    CDocRIV4100* doc = GetDocument();
    CCeSelection* selection = Selection();
    if (!doc || !selection || selection->GetDocument() != doc)
        return false;
    const int kind = selection->GetSelection();
    CFolder* device = nullptr;
    pageIndex = -1;
    if (IsPageKind(kind)) {
        // The page's own device: the device controller may still hold the
        // device of an earlier selection.
        CFolderPage* page = selection->GetFolderPage();
        device = page ? page->GetParentFolder() : nullptr;
        if (!device)
            return false;
        // The page is looked up in its parent rather than trusted to an item index, so the result
        // is its present place.
        pageIndex = device->FindSubFolder(page);
        if (pageIndex < 0)
            return false;
    } else if (kind == SEL_TREE_DEVICE) {
        device = selection->GetFolderDevice();
    } else {
        return false;
    }
    deviceIndex = doc->FindSubFolder(device);
    return deviceIndex >= 0;
}

// Gives a definite yes or no; without something to move the answer is no.
std::optional<bool> CTreeViewRIV4100::MoveRule(bool up) const {
    int deviceIndex = -1, pageIndex = -1;
    if (!MoveTarget(deviceIndex, pageIndex))
        return false;
    CDocRIV4100* doc = GetDocument();
    if (pageIndex >= 0) {
        // Pages may take any place in their device. With 3 pages, 1 and 2 can go up and 0 and 1
        // can go down.
        const int last = doc->GetFolder(deviceIndex)->GetNrOfFolders() - 1;
        return up ? pageIndex > 0 : pageIndex < last;
    }
    // Devices that can move start at index 2; the places before it are fixed. With 5 folders, 3
    // and 4 can go up and 2 and 3 can go down, so nothing is swapped into places 0 or 1.
    return up ? deviceIndex > 2 : deviceIndex >= 2 && deviceIndex < doc->GetNrOfFolders() - 1;
}

// Does not ask MoveRule itself; DoTreeCommand does that before the command gets here. What counts
// is whether the folder's index has changed after the swap.
void CTreeViewRIV4100::Move(bool up) {
    CDocRIV4100* doc = GetDocument();
    int deviceIndex = -1, pageIndex = -1;
    if (!MoveTarget(deviceIndex, pageIndex))
        return;
    CFolder* device = doc->GetFolder(deviceIndex);
    // The folder is remembered by its address, since after the swap its old index names the
    // neighbour.
    CFolder* moved = pageIndex >= 0 ? device->GetFolder(pageIndex) : device;
    const TreeItemHandle selected = HandleOf(GetSelection());
    if (up)
        SwapWithPrevItem(deviceIndex, pageIndex);
    else
        SwapWithNextItem(deviceIndex, pageIndex);
    // Recorded only when something moved: the entry's undo swaps again.
    const int now = pageIndex >= 0 ? device->FindSubFolder(moved) : doc->FindSubFolder(moved);
    if (now == (pageIndex >= 0 ? pageIndex : deviceIndex))
        return;
    CCommit commit(*doc);
    CUndoRedoElement& element = commit.Modify(up ? UNDO_TREE_MOVEUP : UNDO_TREE_MOVEDOWN);
    // The entry holds the indices from before the swap, together with the handle of the item that
    // was selected then.
    element.SetIndex(deviceIndex, pageIndex);
    element.SetTreeItem(selected);
    commit.Push();
}

void CTreeViewRIV4100::OnEditMoveup() {
    IZAV_TRACE_FN("CTreeViewRIV4100::OnEditMoveup");
    Move(true);
}

void CTreeViewRIV4100::OnEditMovedown() {
    IZAV_TRACE_FN("CTreeViewRIV4100::OnEditMovedown");
    Move(false);
}

// --- Opening, expanding, the sheet, the layout's insertions ----------------

void CTreeViewRIV4100::OnViewOpenpage() {
    // Works on the page the selection names, and does nothing without a layout view, a selection
    // or a page.
    CDocRIV4100* doc = GetDocument();
    CCeSelection* selection = Selection();
    ILayoutView* layout = doc ? doc->GetLayoutView() : nullptr;
    if (!layout || !selection)
        return;
    CFolderPage* page = selection->GetFolderPage();
    if (!page)
        return;
    layout->OpenPage(page, true);
    // Opening the page says the user works on it now: the commands that act
    // on the open page (Insert > Button, Insert > Panel) act on it.
    SelectPage(*selection, page);
}

void CTreeViewRIV4100::OnViewOpenAllpages() {
    CDocRIV4100* doc = GetDocument();
    CCeSelection* selection = Selection();
    ILayoutView* layout = doc ? doc->GetLayoutView() : nullptr;
    CFolderDevice* device = selection ? selection->GetFolderDevice() : nullptr;
    if (!layout || !device)
        return;
    // Pages that are open already are passed over, so that they are not opened a second time.
    for (int i = 0; i < device->GetNrOfFolders(); ++i)
        if (auto* page = dynamic_cast<CFolderPage*>(device->GetFolder(i));
            page && !layout->IsPageOpen(page))
            layout->OpenPage(page, true);
}

// Serves both expand commands of the pop-ups. It toggles, so an expanded item is collapsed, and an
// item without children is left alone.
void CTreeViewRIV4100::OnContextmenudeviceExpand() {
    const wxTreeItemId item = GetSelection();
    if (item.IsOk() && ItemHasChildren(item))
        Toggle(item);
}

void CTreeViewRIV4100::OnViewProperties() {
    if (IMainFrame* main = MainWindow())
        main->OnViewProperties();
}

// The layout view opens the selected page and inserts there.
void CTreeViewRIV4100::OnInsertButton() {
    if (CDocRIV4100* doc = GetDocument(); doc && doc->GetLayoutView())
        doc->GetLayoutView()->InsertWidgetFromTree(SEL_BUTTON);
}

void CTreeViewRIV4100::OnInsertPanel() {
    if (CDocRIV4100* doc = GetDocument(); doc && doc->GetLayoutView())
        doc->GetLayoutView()->InsertWidgetFromTree(SEL_PANEL);
}

// Null asks for a new default device; a paste hands in a finished one through the same method.
void CTreeViewRIV4100::OnInsertDevice() {
    InsertDevice(nullptr);
}

void CTreeViewRIV4100::OnInsertPage() {
    InsertPage(nullptr);
}

// --- Rules and dispatch ----------------------------------------------------

bool CTreeViewRIV4100::WantsCommand(int command) const {
    // Says which commands the tree answers for when menus are updated and keys are pressed.
    // DoTreeCommand carries out more than these, such as ID_VIEW_PROPERTIES, so a false here means
    // that another handler may set the state, not that the command is unknown.
    switch (command) {
    case ID_EDIT_MOVEUP:
    case ID_EDIT_MOVEDOWN:
    case ID_INSERT_DEVICE:
    case ID_INSERT_PAGE:
    case ID_VIEW_OPEN_ALLPAGES:
    case ID_VIEW_OPENPAGE_TREE:
    case ID_VIEW_OPENPAGE:
    case ID_EDIT_DEVICE_HIDESHOW:
    case ID_CONTEXTMENUDEVICE_EXPAND:
    case ID_CONTEXTMENUSYSTEM_EXPAND:
        return true;
    case ID_EDIT_CUT_DOC:
    case ID_EDIT_COPY_DOC:
    case ID_EDIT_PASTE_DOC:
    case ID_EDIT_DELETE_DOC: {
        // Tree selections of this document; the layout view keeps its own.
        CCeSelection* selection = Selection();
        return selection && selection->GetDocument() == GetDocument() &&
               IsTreeSelectionKind(selection->GetSelection());
    }
    default:
        return false;
    }
}

std::optional<bool> CTreeViewRIV4100::TreeCommandRule(int command, std::string* text,
                                                      bool* checked) const {
    // There are three answers: true enables, false disables, and an empty value means there is no
    // rule here. Text and checked may be null, as when DoTreeCommand asks about the state alone.
    CDocRIV4100* doc = GetDocument();
    if (!doc)
        return std::nullopt;
    CCeSelection* selection = Selection();
    // A selection in another document counts as none. The kind is then SEL_NONE, and the cases
    // below do not reach for that document's pages or devices.
    const bool ours = selection && selection->GetDocument() == doc;
    const int kind = ours ? selection->GetSelection() : SEL_NONE;
    ILayoutView* layout = doc->GetLayoutView();
    switch (command) {
    case ID_EDIT_MOVEUP:
        return MoveRule(true);
    case ID_EDIT_MOVEDOWN:
        return MoveRule(false);
    case ID_VIEW_OPENPAGE_TREE: {
        CFolderPage* page = ours ? selection->GetFolderPage() : nullptr;
        // A page that is open already needs no opening, so the command is off for it. Of the rest,
        // ordinary and home pages qualify outright, and system pages and templates only in
        // advanced mode.
        if (!page || !layout || layout->IsPageOpen(page))
            return false;
        if (IsPageKind(kind))
            return true;
        return (kind == SEL_TREE_SYSTEM_PAGE || kind == SEL_TREE_DEVICE_TEMPLATE ||
                kind == SEL_TREE_PAGE_TEMPLATE) &&
               izav::settings::ReadAdvancedMode();
    }
    case ID_VIEW_OPEN_ALLPAGES: {
        CFolderDevice* device = ours ? selection->GetFolderDevice() : nullptr;
        if ((kind != SEL_TREE_DEVICE && kind != SEL_TREE_HOME_DEVICE) || !device || !layout)
            return false;
        // One closed page is enough to enable the command. A device without pages, or with all of
        // them open, runs through the loop to false.
        for (int i = 0; i < device->GetNrOfFolders(); ++i)
            if (auto* page = dynamic_cast<CFolderPage*>(device->GetFolder(i));
                page && !layout->IsPageOpen(page))
                return true;
        return false;
    }
    case ID_EDIT_DEVICE_HIDESHOW: {
        // The text is set even though the command is off; otherwise the menu could go on showing
        // "Show Device" from an earlier selection.
        if (kind != SEL_TREE_DEVICE) {
            if (text)
                *text = "Hide Device";
            return false;
        }
        // The selection needs no test here: the kind can be SEL_TREE_DEVICE only when a selection
        // of this document exists.
        CFolderDevice* device = selection->GetFolderDevice();
        if (!device)
            return false;
        if (device->IsDeviceTemplate()) {
            if (text)
                *text = "Hide Device";
            return false;
        }
        if (text)
            *text = device->IsHidden() ? "Show Device" : "Hide Device";
        if (checked)
            *checked = device->IsHidden();
        return true;
    }
    case ID_CONTEXTMENUDEVICE_EXPAND:
    case ID_CONTEXTMENUSYSTEM_EXPAND:
        return GetSelection().IsOk();
    case ID_INSERT_NEW_BUTTON:
    case ID_INSERT_NEW_PANEL:
        return IsPageKind(kind) && layout != nullptr;
    case ID_VIEW_PROPERTIES:
        return MainWindow() != nullptr;
    default:
        // The document's rules: the clipboard commands and the insertions.
        return doc->OnUpdateCommand(command);
    }
}

// True means that the command ends here, carried out or refused, and false lets the caller pass it
// on. The same rule is asked as for the menus, so a shortcut cannot do what a greyed entry would
// not.
bool CTreeViewRIV4100::DoTreeCommand(int command) {
    const std::optional<bool> enabled = TreeCommandRule(command);
    // Only a definite no stops the command. An empty answer goes on to the switch, where the
    // handlers test for the document themselves.
    if (enabled && !*enabled)
        return true; // refused: the command is ours, and does nothing
    switch (command) {
    case ID_EDIT_CUT_DOC:
        OnEditCut();
        return true;
    case ID_EDIT_COPY_DOC:
        OnEditCopy();
        return true;
    case ID_EDIT_PASTE_DOC:
        OnEditPaste();
        return true;
    case ID_EDIT_DELETE_DOC:
        OnEditDelete();
        return true;
    case ID_EDIT_MOVEUP:
        OnEditMoveup();
        return true;
    case ID_EDIT_MOVEDOWN:
        OnEditMovedown();
        return true;
    case ID_INSERT_DEVICE:
        OnInsertDevice();
        return true;
    case ID_INSERT_PAGE:
        OnInsertPage();
        return true;
    case ID_VIEW_OPEN_ALLPAGES:
        OnViewOpenAllpages();
        return true;
    case ID_VIEW_OPENPAGE_TREE:
    case ID_VIEW_OPENPAGE: // the View menu's and the page pop-up's Open Page
        OnViewOpenpage();
        return true;
    case ID_EDIT_DEVICE_HIDESHOW:
        OnEditDeviceHideshow();
        return true;
    case ID_CONTEXTMENUDEVICE_EXPAND:
    case ID_CONTEXTMENUSYSTEM_EXPAND:
        OnContextmenudeviceExpand();
        return true;
    case ID_VIEW_PROPERTIES:
        OnViewProperties();
        return true;
    case ID_INSERT_NEW_BUTTON:
        OnInsertButton();
        return true;
    case ID_INSERT_NEW_PANEL:
        OnInsertPanel();
        return true;
    default:
        // Label and Device Settings of the pop-ups are the document's.
        if (CDocRIV4100* doc = GetDocument(); doc && enabled)
            return doc->OnCommand(command);
        return false;
    }
}

void CTreeViewRIV4100::OnMenuEvent(wxCommandEvent& event) {
    // Skipping hands the event on to the next handler, as wxWidgets expects for a command that was
    // not dealt with.
    if (!DoTreeCommand(izav::CommandOfWxId(event.GetId())))
        event.Skip();
}

void CTreeViewRIV4100::OnUpdateUiEvent(wxUpdateUIEvent& event) {
    // A pop-up shows what was prepared for it.
    if (m_inPopup)
        return;
    const int command = izav::CommandOfWxId(event.GetId());
    // Commands of other views are skipped before the rule is asked, because its default case would
    // answer for them from the document's rules.
    if (!WantsCommand(command)) {
        event.Skip();
        return;
    }
    std::string text;
    bool checked = false;
    const std::optional<bool> enabled = TreeCommandRule(command, &text, &checked);
    if (!enabled) {
        event.Skip();
        return;
    }
    event.Enable(*enabled);
    // Just the hide and show command fills in a text; for the others the entry keeps its label.
    if (!text.empty())
        event.SetText(WxFromText(text));
}

// --- Keys and buttons ------------------------------------------------------

bool CTreeViewRIV4100::OnKeyDown(int keyCode, bool control) {
    // True means the key is used up. That holds for Ctrl+Up on a first page too: nothing moves,
    // and the caret stays where it is.
    if (control && (keyCode == WXK_UP || keyCode == WXK_DOWN || keyCode == WXK_NUMPAD_UP ||
                    keyCode == WXK_NUMPAD_DOWN)) {
        // Ahead of the tree's own keys, which would move the caret instead.
        const bool up = keyCode == WXK_UP || keyCode == WXK_NUMPAD_UP;
        DoTreeCommand(up ? ID_EDIT_MOVEUP : ID_EDIT_MOVEDOWN);
        return true;
    }
    // Zero stands for no clipboard command. Delete counts only without Ctrl, and the letters only
    // with it.
    int clipboardCommand = 0;
    if (keyCode == WXK_DELETE && !control)
        clipboardCommand = ID_EDIT_DELETE_DOC;
    else if (control && keyCode == 'X')
        clipboardCommand = ID_EDIT_CUT_DOC;
    else if (control && keyCode == 'C')
        clipboardCommand = ID_EDIT_COPY_DOC;
    else if (control && keyCode == 'V')
        clipboardCommand = ID_EDIT_PASTE_DOC;
    // With the selection in the layout view or in another document these keys are not the tree's,
    // and they fall through unused.
    if (clipboardCommand && WantsCommand(clipboardCommand)) {
        DoTreeCommand(clipboardCommand);
        return true;
    }
    // Enter opens the page of the selected item. The method still returns false afterwards, so the
    // tree's own handling of the key goes ahead.
    if (keyCode == WXK_RETURN || keyCode == WXK_NUMPAD_ENTER) {
        const wxTreeItemId item = GetSelection();
        const int image = GetImage(item);
        if (IsPageImage(image) || image == TREE_IMG_SYSTEM_PAGE_ADVANCED ||
            image == TREE_IMG_DEVICE_TEMPLATE_ADVANCED ||
            image == TREE_IMG_PAGE_TEMPLATE_ADVANCED) {
            CDocRIV4100* doc = GetDocument();
            if (auto* page = dynamic_cast<CFolderPage*>(SubFolderOf(item)); page && doc)
                if (ILayoutView* layout = doc->GetLayoutView())
                    layout->OpenPage(page, true);
        }
    }
    return false;
}

void CTreeViewRIV4100::OnKeyDownEvent(wxKeyEvent& event) {
    if (!OnKeyDown(event.GetKeyCode(), event.ControlDown()))
        event.Skip();
    // Opening a page or running a command may have moved the keyboard elsewhere; it comes back to
    // the tree for the next key.
    SetFocus();
}

// Selects the item under the pointer and prepares a possible drag. The context menu and the end of
// an untaken drag come through here as well, so it must not rely on a mouse event.
void CTreeViewRIV4100::OnLButtonDown(const wxPoint& point, bool control) {
    int flags = 0;
    const wxTreeItemId hit = HitTest(point, flags);
    // Earlier drag state goes first, with its highlight, so a press on empty ground leaves nothing
    // armed.
    TreeDragState().Clear();
    // The hit must be on the icon, the label or the state icon. A press on the expand button or
    // beside the text finds an item too, but does not select it.
    const bool onItem =
        hit.IsOk() && (flags & (wxTREE_HITTEST_ONITEMICON | wxTREE_HITTEST_ONITEMLABEL |
                                wxTREE_HITTEST_ONITEMSTATEICON)) != 0;
    if (onItem) {
        // With the sheet closed the same item is selected anew, so that it
        // becomes the selection again.
        if (!IsPropertiesSheetOpen())
            UnselectAll();
        SelectItem(hit);
        CCeSelection* selection = Selection();
        const int kind = selection ? selection->GetSelection() : SEL_NONE;
        // The kind is read after SelectItem, which makes the item the current selection. Pages,
        // home pages and ordinary devices can be dragged; the home device and the root cannot.
        if (kind == SEL_TREE_PAGE || kind == SEL_TREE_DEVICE || kind == SEL_TREE_HOME_PAGE) {
            CTreeDragState& drag = TreeDragState();
            drag.sourceTree = this;
            drag.sourceItem = HandleOf(hit);
            drag.sourceKind = static_cast<SelectionKind>(kind);
            drag.sourceDocument = GetDocument();
            // This merely allows a drag. OnBeginDragEvent starts it once the pointer has moved far
            // enough, and the copy flag is renewed from the Ctrl key over each accepted target.
            drag.armed = true;
            drag.copy = control;
        }
    }
    // The keyboard stays where the user clicked: the Properties sheet only
    // follows the choice, and takes the keys when asked to (Label ..., a
    // click into it), or the next keys would rename the item.
    SetFocus();
}

void CTreeViewRIV4100::OnLeftDownEvent(wxMouseEvent& event) {
    OnLButtonDown(event.GetPosition(), event.ControlDown());
    // The tree control still needs the press for its own work, such as noticing the start of a
    // drag.
    event.Skip();
}

// Builds the menu without showing it; OnRightDownEvent does that. Null means there is nothing to
// show, as on empty ground.
std::unique_ptr<wxMenu> CTreeViewRIV4100::PrepareContextMenu(const wxPoint& point) {
    OnLButtonDown(point, false);
    int flags = 0;
    const wxTreeItemId hit = HitTest(point, flags);
    if (!hit.IsOk())
        return nullptr;
    // The press above selects only on an icon or label. This call also covers a click elsewhere in
    // the row, so the menu belongs to the item under the pointer.
    SelectItem(hit);
    CCeSelection* selection = Selection();
    CDocRIV4100* doc = GetDocument();
    if (!selection || !doc)
        return nullptr;
    const int kind = selection->GetSelection();
    CTreeMenuFacts facts;
    facts.sheetOpen = IsPropertiesSheetOpen();
    facts.expanded = IsExpanded(hit);
    if (CClipboard* clipboard = EditorClipboard())
        facts.clipboardHoldsFolder =
            clipboard->GetClipboardType() == CB_DEVICE || clipboard->GetClipboardType() == CB_PAGE;
    if (kind == SEL_TREE_DEVICE) {
        if (CFolderDevice* device = selection->GetFolderDevice()) {
            facts.deviceTemplate = device->IsDeviceTemplate();
            facts.deviceHidden = device->IsHidden();
            const int index = doc->FindSubFolder(device);
            // The limits match MoveRule: index 2 is the first device that can move, and with 6
            // folders 5 is the last. A single such device is first and last at once.
            facts.firstInList = index == 2;
            facts.lastInList = index == doc->GetNrOfFolders() - 1;
        }
    } else if (IsPageKind(kind)) {
        CFolderPage* page = selection->GetFolderPage();
        CFolder* device = page ? page->GetParentFolder() : nullptr;
        if (device) {
            // For a page the place counts within its own device and starts at 0, home pages
            // included.
            const int index = device->FindSubFolder(page);
            facts.firstInList = index == 0;
            facts.lastInList = index == device->GetNrOfFolders() - 1;
        }
    }
    return BuildTreeContextMenu(kind, facts);
}

void CTreeViewRIV4100::OnRightDownEvent(wxMouseEvent& event) {
    std::unique_ptr<wxMenu> menu = PrepareContextMenu(event.GetPosition());
    if (!menu)
        return;
    // PopupMenu returns only after the menu has closed. Until then the flag keeps OnUpdateUiEvent
    // from changing the prepared entries, and the pointer above keeps the menu alive, as the call
    // does not take it over.
    m_inPopup = true;
    PopupMenu(menu.get(), event.GetPosition());
    m_inPopup = false;
}
