// The history steps of pages, devices and the configuration's settings, and
// of the zoom, the z-order and the tree moves.
#include <algorithm>

#include "editor/documents/doc_riv4100.h"
#include "editor/documents/history_engine.h"
#include "editor/documents/page_move.h"
#include "editor/documents/property_services.h"
#include "editor/documents/shell_services.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/hardkey.h"
#include "platform/message_ids.h"

namespace izav {

namespace {

// Null for a document of another type and for one without a tree view, so callers must check the
// result.
ITreeView* TreeOf(CDocBase& doc) {
    auto* network = dynamic_cast<CDocRIV4100*>(&doc);
    return network ? network->GetTreeView() : nullptr;
}

void ResetTree(CDocBase& doc) {
    if (ITreeView* tree = TreeOf(doc))
        tree->ResetData();
}

// The name shows the hidden state: "[name]" while hidden. Only a change of
// the state rewrites it, so brackets are never added or taken off twice.
void ApplyHidden(CFolder& folder, bool wasHidden, bool hidden) {
    if (wasHidden == hidden)
        return;
    // When a folder is shown again, the brackets come off only if both are there, so a plain "TV"
    // stays "TV". The size test also keeps front() and back() away from an empty name.
    const std::string name = folder.GetFolderName();
    if (hidden)
        folder.SetFolderName(CFolder::SetHiddenFolderName(name));
    else if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        folder.SetFolderName(CFolder::RemoveHiddenFolderName(name));
}

} // namespace

// Undoes an added page or redoes a deleted one. The order is fixed: check, ask, clear the links,
// drop the selection, tell the views, and only then detach the page into the counter-entry, which
// owns it from there on.
void CHistoryStep::RemovePage(CUndoRedoElement& e) {
    CFolderPage* page = e.GetFolderPage();
    CFolderDevice* device = e.GetFolderDevice();
    const int index = e.GetFolderIndex();
    // The index and the pointer must agree. If the page is no longer at that place, nothing is
    // detached and nothing is pushed, and the entry is discarded with the step.
    if (!page || !device || device->GetFolder(index) != page)
        return;
    const bool linked = page->IsLinked() > 0;
    // Asked before the first change, because PutBack restores only the entry.
    if (linked && !AskYes(izav::IDS_PAGE_LINKED)) {
        PutBack();
        return;
    }
    // Collects what ClearLinks takes out, so that the counter-entry can give those links back when
    // the page returns.
    CRemovedAliases removed;
    if (linked)
        page->ClearLinks(device, &removed);
    ForgetInSelection(page);
    // The selection may show a widget of the page and not the page itself, so each widget is
    // checked as well.
    for (int i = 0; i < page->GetNrOfWidgets(); ++i)
        ForgetInSelection(page->GetWidget(i));
    Hint(HINT_PAGE_REMOVED, page); // while the page is still in its device
    CUndoRedoElement& c = Counter(UNDO_PAGE_DELETE);
    c.KeepFolder(device->DetachFolder(index), &m_doc);
    c.KeepRemovedLinks(std::move(removed));
    c.SetFolderDevice(device);
    c.SetFolderIndex(index);
    c.SetDocBase(&m_doc);
    Push();
    ResetTree(m_doc);
    Modified();
}

// The counterpart of RemovePage: the page's own links are counted again, the page goes into its
// device, and then the links that its removal had cleared are restored, at a time when the page is
// back in place.
void CHistoryStep::ReAddPage(CUndoRedoElement& e) {
    CFolderDevice* device = e.GetFolderDevice();
    if (!device)
        return;
    std::unique_ptr<CFolder> folder = TakeFolder(e, e.GetFolderPage());
    auto* page = dynamic_cast<CFolderPage*>(folder.get());
    if (!page)
        return;
    RestoreOutgoingLinks(*page, &m_doc);
    // A kept index beyond the end appends: index 5 in a device with 3 folders becomes 3.
    const int index = std::clamp(e.GetFolderIndex(), 0, device->GetNrOfFolders());
    device->InserFolderAt(index, std::move(folder));
    e.RestoreRemovedLinks(&m_doc);
    // The counter-entry gets the index after clamping, because RemovePage acts only if it finds
    // the page at exactly that index. The raw page pointer stays valid after the move, which
    // transferred the ownership and not the object.
    CUndoRedoElement& c = Counter(UNDO_PAGE_ADD);
    c.SetFolderDevice(device);
    c.SetFolderPage(page);
    c.SetFolderIndex(index);
    Push();
    Hint(HINT_PAGE_INSERTED, page);
    ResetTree(m_doc);
    Modified();
}

// Works like RemovePage, one level up: the device leaves the document with its pages inside, and
// the counter-entry keeps the whole of it.
void CHistoryStep::RemoveDevice(CUndoRedoElement& e) {
    CFolderDevice* device = e.GetFolderDevice();
    const int index = e.GetFolderIndex();
    // Index 0 is the root folder, which must stay, so an index below 1 is refused along with a
    // device that is no longer at its place.
    if (!device || index < 1 || m_doc.GetFolder(index) != device)
        return;
    const bool linked = device->IsLinked() > 0;
    if (linked && !AskYes(izav::IDS_DEVICE_LINKED)) {
        PutBack();
        return;
    }
    CRemovedAliases removed;
    if (linked)
        device->ClearLinks(&removed);
    ForgetInSelection(device);
    // The selection may show the device, a page or a widget in it, so all three levels are checked
    // before the device is detached. A folder that is not a page gives null here, which
    // ForgetInSelection ignores and the inner loop tests for.
    for (int p = 0; p < device->GetNrOfFolders(); ++p) {
        auto* page = dynamic_cast<CFolderPage*>(device->GetFolder(p));
        ForgetInSelection(page);
        for (int i = 0; page && i < page->GetNrOfWidgets(); ++i)
            ForgetInSelection(page->GetWidget(i));
    }
    Hint(HINT_DEVICE_REMOVED, device);
    CUndoRedoElement& c = Counter(UNDO_DEVICE_DELETE);
    c.KeepFolder(m_doc.DetachFolder(index), &m_doc);
    c.KeepRemovedLinks(std::move(removed));
    c.SetFolderIndex(index);
    c.SetDocBase(&m_doc);
    Push();
    ResetTree(m_doc);
    Modified();
}

void CHistoryStep::ReAddDevice(CUndoRedoElement& e) {
    std::unique_ptr<CFolder> folder = TakeFolder(e, e.GetFolderDevice());
    auto* device = dynamic_cast<CFolderDevice*>(folder.get());
    if (!device)
        return;
    // The links going out from the device are counted again before it is inserted; those that
    // pointed to it follow below, once it is in the document.
    RestoreOutgoingLinks(*device, &m_doc);
    // After the root, never before it; a stale index leaves no empty slots.
    const int count = m_doc.GetNrOfFolders();
    // With 4 folders the range is 1 to 4, so a kept 0 becomes 1 and a kept 9 becomes 4. In an
    // empty document std::min lowers the bottom to 0, since std::clamp must not get a lower bound
    // above the upper one.
    const int index = std::clamp(e.GetFolderIndex(), std::min(1, count), count);
    // The device comes back with its own keys: no second set of default keys.
    m_doc.InserFolderAt(index, std::move(folder), true);
    e.RestoreRemovedLinks(&m_doc);
    CUndoRedoElement& c = Counter(UNDO_DEVICE_ADD);
    c.SetFolderDevice(device);
    c.SetFolderIndex(index);
    Push();
    Hint(HINT_DEVICE_INSERTED, device);
    ResetTree(m_doc);
    Modified();
}

// Exchanges the present name with the kept one. The present name must reach the counter-entry
// before SetFolderName replaces it; the counter-entry has the same code, so the other command
// comes back through here.
void CHistoryStep::FolderName(CUndoRedoElement& e) {
    const bool isPage = e.GetElementType() == UNDO_PAGE_NAME;
    // The casts give both branches the type CFolder*; a page pointer and a device pointer have no
    // common type in a conditional expression.
    CFolder* folder = isPage ? static_cast<CFolder*>(e.GetFolderPage())
                             : static_cast<CFolder*>(e.GetFolderDevice());
    if (!folder)
        return;
    CUndoRedoElement& c = Counter(e.GetElementType());
    if (isPage) {
        c.SetFolderPage(e.GetFolderPage());
        c.SetFolderPageName(folder->GetFolderName());
        folder->SetFolderName(e.GetFolderPageName());
        Hint(HINT_PAGE_CHANGED, folder);
    } else {
        c.SetFolderDevice(e.GetFolderDevice());
        c.SetFolderDeviceName(folder->GetFolderName());
        folder->SetFolderName(e.GetFolderDeviceName());
        Hint(HINT_DEVICE_CHANGED, folder);
    }
    Modified();
    Sheet(REFRESH_LABEL_PAGE, TAB_LABEL);
    Push();
}

void CHistoryStep::FolderHidden(CUndoRedoElement& e) {
    const bool isPage = e.GetElementType() == UNDO_PAGE_SHOWHIDE;
    // A counter-entry that is set up but not pushed, as on the null returns below, is discarded by
    // the step's destructor.
    CUndoRedoElement& c = Counter(e.GetElementType());
    if (isPage) {
        CFolderPage* page = e.GetFolderPage();
        if (!page)
            return;
        // The former state is read before SetHidden, for two uses: the counter-entry keeps it, and
        // ApplyHidden compares it with the new state to decide whether the name has to change.
        const bool was = page->IsHidden();
        const bool hidden = e.GetFolderPageShowHide();
        c.SetFolderPage(page);
        c.SetFolderPageShowHide(was);
        page->SetHidden(hidden);
        ApplyHidden(*page, was, hidden);
        Hint(HINT_PAGE_SHOWHIDE, page);
        Hint(HINT_PAGE_CHANGED, page);
        Modified();
    } else {
        CFolderDevice* device = e.GetFolderDevice();
        if (!device)
            return;
        const bool was = device->IsHidden();
        const bool hidden = e.GetFolderDeviceShowHide();
        c.SetFolderDevice(device);
        c.SetFolderDeviceShowHide(was);
        device->SetHidden(hidden);
        ApplyHidden(*device, was, hidden);
        Hint(HINT_DEVICE_SHOWHIDE, device);
        Hint(HINT_DEVICE_CHANGED, device);
        Modified();
        Sheet(REFRESH_DEVICE_SETTINGS_PAGE, TAB_DEVICE_SETTINGS);
    }
    Push();
}

void CHistoryStep::DeviceTemplate(CUndoRedoElement& e) {
    CFolderDevice* device = e.GetFolderDevice();
    if (!device)
        return;
    CUndoRedoElement& c = Counter(UNDO_DEVICE_TEMPLATE);
    c.SetFolderDevice(device);
    c.SetDeviceTemplate(device->GetDeviceTemplate());
    // Flips the present value and does not read the one kept in the entry. This holds as long as
    // entries run strictly in stack order: Undo turns true into false, and Redo turns it back into
    // true.
    device->SetDeviceTemplate(!device->GetDeviceTemplate());
    Hint(HINT_DEVICE_TEMPLATE, device);
    Modified();
    Sheet(REFRESH_DEVICE_SETTINGS_PAGE, TAB_DEVICE_SETTINGS);
    Push();
}

void CHistoryStep::FileProtected(CUndoRedoElement& e) {
    CDocRIV4100* network = Network();
    if (!network)
        return;
    CUndoRedoElement& c = Counter(UNDO_FILE_PROTECTED);
    c.SetFolderDevice(e.GetFolderDevice());
    // The entry keeps no former value for this; the step flips the flag, and flipping it again
    // reverses it. The entry's device serves only the hint.
    network->SetProtected(!network->IsProtected());
    Hint(HINT_FILE_PROTECTED, e.GetFolderDevice());
    Modified();
    Sheet(REFRESH_GENERAL_PAGE, TAB_GENERAL);
    Push();
}

// Handles two codes: the segment header for UNDO_DEVICE_VERSION and the two timeouts otherwise.
// The header and the settings are edited as local copies, so a change takes effect only when the
// copy is set back into the properties.
void CHistoryStep::SystemProperties(CUndoRedoElement& e) {
    CDocRIV4100* network = Network();
    if (!network)
        return;
    CSysPropsZOR120& props = network->GetSystemProperties();
    CUndoRedoElement& c = Counter(e.GetElementType());
    if (e.GetElementType() == UNDO_DEVICE_VERSION) {
        ZODSegHeader header = props.GetZODSegHeader();
        // An entry keeps either the whole header or just the version string. The counter-entry is
        // filled in the same form, so the opposite command takes the same branch.
        if (e.HasCFSegHeader()) {
            // The whole header comes back; page widths follow the tools status.
            c.SetCFSegHeader(header);
            const int tools = header.GetToolsRadioStatus();
            props.SetZODSegHeader(e.GetCFSegHeader());
            if (tools != e.GetCFSegHeader().GetToolsRadioStatus())
                network->ApplyToolsStatus(e.GetCFSegHeader().GetToolsRadioStatus());
        } else {
            c.SetCFSegHeaderVersionString(header.GetVersionString());
            header.SetVersionString(e.GetCFSegHeaderVersionString());
            props.SetZODSegHeader(header);
        }
        Modified();
        Sheet(REFRESH_GENERAL_PAGE, TAB_GENERAL);
    } else {
        ZODSettings settings = props.GetZODSettings();
        // Both timeouts are exchanged together, so an entry with this code has to hold both, even
        // if the edit changed only one.
        c.SetCFSettingLCDTimeout(settings.GetLCDTimeOut());
        c.SetCFSettingLCDBacklightTimeout(settings.GetBackLightTimeOut());
        settings.SetBackLightTimeOut(e.GetCFSettingLCDBacklightTimeout());
        settings.SetLCDTimeOut(e.GetCFSettingLCDTimeout());
        props.SetZODSettings(settings);
        Modified();
        Sheet(REFRESH_SETTINGS_PAGE, TAB_DEVICE_SETTINGS);
    }
    Push();
}

// Exchanges the device's radio data with the kept data. An entry holds either the whole extended
// data or only the channel and extender ids, and its counter-entry gets the same form.
void CHistoryStep::DeviceRF(CUndoRedoElement& e) {
    CFolderDevice* device = e.GetFolderDevice();
    if (!device)
        return;
    CUndoRedoElement& c = Counter(UNDO_DEVICE_RF);
    c.SetFolderDevice(device);
    const CExtendedData now = device->GetExtendedData();
    // Starting from the present data lets the short form replace the channel and the extender and
    // leave everything else as it is.
    CExtendedData data = now;
    if (e.HasDeviceExtendedData()) {
        data = e.GetDeviceExtendedData();
        c.SetDeviceExtendedData(now);
    } else {
        c.SetDeviceRF(now.GetChannelId().GetChannelID(), now.GetExtenderId().GetExtenderID());
        int channel = -1, extender = -1;
        e.GetDeviceRF(channel, extender);
        CChannelID channelId;
        channelId.SetChannelID(channel);
        CExtenderID extenderId;
        extenderId.SetExtenderID(extender);
        data.SetChannelId(channelId);
        data.SetExtenderId(extenderId);
    }
    device->SetExtendedData(data);
    Hint(HINT_DEVICE_RF, device);
    Modified();
    // Both pages show parts of the data; the one whose part changed comes up.
    const bool ids = data.GetDeviceId() != now.GetDeviceId() ||
                     data.GetBrandId() != now.GetBrandId() ||
                     data.GetCodeSetId() != now.GetCodeSetId();
    // The short form leaves the three ids as they were, so it brings up TAB_RF. The whole form
    // brings up TAB_DEVICE_SETTINGS when one of them differs.
    Sheet(REFRESH_RF_PAGE, ids ? TAB_DEVICE_SETTINGS : TAB_RF);
    Push();
}

// Exchanges the device's action list, its hard keys and, where the entry kept one, its code set
// with what the entry holds. For each list the links are released before it leaves the device and
// restored after the kept one has come in; another order would count links for actions that are
// not in the document.
void CHistoryStep::DeviceActions(CUndoRedoElement& e) {
    CFolderDevice* device = e.GetFolderDevice();
    if (!device)
        return;
    CUndoRedoElement& c = Counter(UNDO_DEVICE_ACTIONS);
    c.SetFolderDevice(device);
    // The device's present list (out of the link counts) goes to the
    // counter-entry, the kept one into the device (counting again); each
    // action has one holder throughout.
    ReleaseOutgoingLinks(device->GetActionSet());
    c.GetDeviceCopy().AssignActions(*device);
    device->AssignActions(e.GetDeviceCopy());
    RestoreOutgoingLinks(device->GetActionSet(), device->GetDocument());
    // The hard keys the entry kept, key by key (an entry without them leaves
    // the keys alone).
    CFolderDevice& kept = e.GetDeviceCopy();
    // An entry without hard keys gives 0, which skips the loop and later selects the button
    // actions tab instead of the hard keys tab.
    const int keys = std::min(kept.GetNrOfHardkeys(), device->GetNrOfHardkeys());
    for (int k = 0; k < keys; ++k) {
        CHardkey* live = device->GetHardkey(k);
        CHardkey* copy = kept.GetHardkey(k);
        // A key is added to the counter-entry on every pass, even when one side is null. Key k of
        // the counter-entry therefore always belongs to key k of the device.
        auto counter = std::make_unique<CHardkey>();
        if (live && copy) {
            ReleaseOutgoingLinks(live->GetActionSet());
            // Two swaps move three lists. With P in the live key, K in the kept copy and N in the
            // new key, the first swap puts P into the counter-entry's key and N into the live one;
            // the second puts K into the live key and leaves N in the copy.
            counter->GetActionSet().SwapActions(live->GetActionSet());
            counter->SetFunctionID(live->GetFunctionID());
            counter->SetGID(live->GetGID());
            live->GetActionSet().SwapActions(copy->GetActionSet());
            live->SetFunctionID(copy->GetFunctionID());
            live->SetGID(copy->GetGID());
            RestoreOutgoingLinks(live->GetActionSet(), device->GetDocument());
        }
        c.GetDeviceCopy().GetHardkeySet().AddHardkey(std::move(counter));
    }
    // Has to come before Push, because it still writes to the counter-entry.
    KeptCodeSet(e, c, device);
    Hint(HINT_DEVICE_ACTIONS, device);
    Modified();
    Sheet(REFRESH_BUTTON_ACTIONS_PAGE, keys > 0 ? TAB_HARDKEYS : TAB_BUTTON_ACTIONS);
    Push();
}

void CHistoryStep::KeptCodeSet(CUndoRedoElement& e, CUndoRedoElement& c, CFolderDevice* device) {
    if (!device || !e.HasDeviceExtendedData())
        return;
    c.SetFolderDevice(device);
    // The present data is kept before the next line overwrites it. An entry without extended data
    // has returned above, and the device's code set stays.
    c.SetDeviceExtendedData(device->GetExtendedData());
    device->SetExtendedData(e.GetDeviceExtendedData());
}

// Flips the watch flag of the two devices named by index. Flipping is its own inverse, so the
// counter-entry keeps the indexes in the same order: with former 2 and next 4, Undo sets device 2
// and clears device 4, and Redo flips both again.
void CHistoryStep::WatchDevice(CUndoRedoElement& e) {
    int former = -1, next = -1;
    e.GetWatchDeviceIndexes(former, next);
    CUndoRedoElement& c = Counter(UNDO_WATCH_DEVICE);
    c.SetWatchDeviceIndexes(former, next);
    // Starts after the root. An index of -1 matches no folder, so an entry that names one device
    // flips just that one.
    for (int i = 1; i < m_doc.GetNrOfFolders(); ++i) {
        if (i != former && i != next)
            continue;
        if (auto* device = dynamic_cast<CFolderDevice*>(m_doc.GetFolder(i))) {
            device->SetWatchDevice(!device->GetWatchDevice());
            Hint(HINT_WATCH_DEVICE, device);
        }
    }
    Modified();
    Sheet(REFRESH_DEVICE_SETTINGS_PAGE, TAB_DEVICE_SETTINGS);
    Push();
}

void CHistoryStep::Zoom(CUndoRedoElement& e) {
    CUndoRedoElement& c = Counter(UNDO_ZOOM);
    c.SetDocBase(&m_doc);
    // The present factor must be kept before the document's zoom changes. The step does not call
    // Modified, as Run leaves zoom steps out of the history state.
    c.SetZoomFactor(m_doc.GetZoomFactor());
    // The document's zoom is its own: it changes also when no page is open
    // to show it (a tree edit may have closed the one that was).
    const float factor = e.GetZoomFactor();
    if (factor >= 0.5f && factor <= 4.0f)
        m_doc.SetZoomFactor(factor);
    if (ILayoutView* layout = m_doc.GetLayoutView()) {
        for (int i = 0; i < layout->GetNrOfFolders(); ++i)
            if (IPageView* view = layout->GetFolder(i))
                layout->ZoomPage(factor, view->GetFolderPage());
        // The page at index 2 of the root folder is zoomed in addition to the pages the layout
        // lists, if it is there.
        if (CFolder* root = m_doc.GetFolder(0))
            if (auto* system = dynamic_cast<CFolderPage*>(root->GetFolder(2)))
                layout->ZoomPage(factor, system);
        layout->RefreshLayout();
    }
    Push();
}

void CHistoryStep::ZOrder(CUndoRedoElement& e) {
    CFolderPage* page = e.GetFolderPage();
    if (!page)
        return;
    CUndoRedoElement& c = Counter(UNDO_ZORDER);
    c.SetFolderPage(page);
    // The present order goes to the counter-entry before the kept one replaces it.
    c.SetWidgetSet(page->GetWidgetSet());
    page->SetWidgetSet(e.GetWidgetSet()); // refused unless it holds exactly the page's items
    Hint(HINT_ZORDER, page);
    Modified();
    Push();
}

void CHistoryStep::TreeSwap(CUndoRedoElement& e) {
    ITreeView* tree = TreeOf(m_doc);
    if (!tree)
        return;
    const int code = e.GetElementType();
    int device = 0, page = -1;
    e.GetIndex(device, page);
    CUndoRedoElement& c = Counter(code);
    // A swap by position is its own inverse: exchanging places 3 and 2 twice restores the first
    // order. The counter-entry therefore repeats the code and the indexes, and Undo and Redo make
    // the same call.
    c.SetIndex(device, page);
    c.SetTreeItem(e.GetTreeItem());
    if (code == UNDO_TREE_MOVEUP)
        tree->SwapWithPrevItem(device, page);
    else
        tree->SwapWithNextItem(device, page);
    if (e.GetTreeItem() != kNoTreeItem)
        tree->SelectItem(e.GetTreeItem());
    Push();
}

void CHistoryStep::TreeDrop(CUndoRedoElement& e) {
    ITreeView* tree = TreeOf(m_doc);
    if (!tree)
        return;
    const int code = e.GetElementType();
    // The -1 values mark indexes the entry did not supply; the range test below rejects them,
    // apart from a page's target, where -1 has a meaning.
    int device = -1, from = -1, to = -1;
    if (code == UNDO_TREE_DROP_PAGE)
        e.GetTreeDropPageIndexes(device, from, to);
    else
        e.GetTreeDropDeviceIndexes(from, to);
    // A page's target -1 is the front of its device (a page that was first).
    const int lowest = code == UNDO_TREE_DROP_PAGE ? -1 : 0;
    if (from < 0 || to < lowest || (code == UNDO_TREE_DROP_PAGE && device < 0))
        return; // nothing kept to move
    // The move that takes it back: from o to n is reversed by (n, o - 1)
    // when o < n, else by (n + 1, o).
    const int backFrom = from < to ? to : to + 1;
    const int backTo = from < to ? from - 1 : from;
    CUndoRedoElement& c = Counter(code);
    if (code == UNDO_TREE_DROP_PAGE) {
        c.SetTreeDropPageIndexes(device, backFrom, backTo);
        tree->MovePage(device, from, to, false);
    } else {
        c.SetTreeDropDeviceIndexes(backFrom, backTo);
        tree->MoveDevice(from, to, false);
    }
    Modified();
    Push();
}

// Moves a page between devices by index. The pointer is compared first, so an entry whose indexes
// no longer lead to its page changes nothing and pushes nothing.
void CHistoryStep::PageToDevice(CUndoRedoElement& e) {
    int fromDevice = -1, fromIndex = -1, toDevice = -1, toIndex = -1;
    e.GetPageMoveIndexes(fromDevice, fromIndex, toDevice, toIndex);
    // The page must still be where the entry says; it keeps every link, so
    // nothing is asked.
    CFolder* from = m_doc.GetFolder(fromDevice);
    if (!e.GetFolderPage() || !from || from->GetFolder(fromIndex) != e.GetFolderPage())
        return;
    // Returns the index where the page landed, or a negative value when it was not moved; the
    // entry is then dropped without a counter-entry.
    const int at = MovePageToDevice(m_doc, fromDevice, fromIndex, toDevice, toIndex);
    if (at < 0)
        return;
    // Records the place the page really took, not the one asked for, because the reverse step
    // checks that the page is at the recorded index.
    RecordPageMove(Counter(UNDO_TREE_MOVE_PAGE), m_doc, fromDevice, fromIndex, toDevice, at);
    Modified();
    Push();
}

} // namespace izav
