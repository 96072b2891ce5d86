// Dragging devices and pages in the tree: onto another item of the same
// configuration a move (by swaps, or of the page to another device with
// everything that names it; one history entry), onto another
// configuration's tree a cut there and a paste here, with Ctrl a copy. The
// drag carries nothing but the process-wide drag state; the drag manager
// follows the pointer and hands the drag-over and the drop to the tree
// under it.
#include "editor/documents/commit.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/page_move.h"
#include "editor/model/trace_log.h"
#include "editor/views/tree/tree_items.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"

using namespace izav::views::tree;

SelectionKind TreeDropKind(int image) {
    switch (image) {
    case TREE_IMG_ROOT:
    case TREE_IMG_PROTECTED_ROOT:
        return SEL_TREE_ROOT;
    case TREE_IMG_DEVICE:
    case TREE_IMG_HIDDEN_DEVICE:
    case TREE_IMG_TEMPLATE_DEVICE:
    case TREE_IMG_WATCH_DEVICE:
    case TREE_IMG_HIDDEN_WATCH_DEVICE:
        return SEL_TREE_DEVICE;
    case TREE_IMG_PAGE:
    case TREE_IMG_HIDDEN_PAGE:
        return SEL_TREE_PAGE;
    case TREE_IMG_HOME_DEVICE:
        return SEL_TREE_HOME_DEVICE;
    case TREE_IMG_HOME_PAGE:
        return SEL_TREE_HOME_PAGE;
    default:
        return SEL_NONE;
    }
}

bool TreeDropAccepted(SelectionKind sourceKind, SelectionKind targetKind) {
    switch (sourceKind) {
    case SEL_TREE_PAGE:
    case SEL_TREE_HOME_PAGE:
        return targetKind == SEL_TREE_PAGE || targetKind == SEL_TREE_DEVICE ||
               targetKind == SEL_TREE_HOME_DEVICE || targetKind == SEL_TREE_HOME_PAGE;
    case SEL_TREE_DEVICE:
        return targetKind == SEL_TREE_DEVICE || targetKind == SEL_TREE_ROOT ||
               targetKind == SEL_TREE_HOME_DEVICE;
    default:
        return false;
    }
}

CTreeDragState& TreeDragState() {
    static CTreeDragState state;
    return state;
}

void CTreeDragState::Clear() {
    if (targetTree)
        targetTree->OnDragLeave();
    *this = CTreeDragState{};
}

void CTreeDragState::OnDocumentDestroyed(const CDocBase* document) {
    if (document &&
        (sourceDocument == document || (targetTree && targetTree->GetBaseDocument() == document)))
        Clear();
}

void CTreeDragState::OnTreeDestroyed(const CTreeViewRIV4100* tree) {
    if (tree == targetTree) {
        targetTree = nullptr; // its highlight goes with it
        dropTarget = kNoTreeItem;
    }
    if (tree == sourceTree)
        Clear();
}

// --- The target's side -----------------------------------------------------

void CTreeViewRIV4100::OnDragLeave() {
    CTreeDragState& drag = TreeDragState();
    if (drag.targetTree != this)
        return;
    const wxTreeItemId old = ItemOf(drag.dropTarget);
    if (old.IsOk())
        SetItemDropHighlight(old, false);
    drag.targetTree = nullptr;
    drag.dropTarget = kNoTreeItem;
}

bool CTreeViewRIV4100::OnDragOver(const wxTreeItemId& item, bool control) {
    CTreeDragState& drag = TreeDragState();
    if (!drag.armed || !item.IsOk() || !GetDocument())
        return false;
    if (drag.targetTree && (drag.targetTree != this || ItemOf(drag.dropTarget) != item))
        drag.targetTree->OnDragLeave();
    const SelectionKind kind = TreeDropKind(GetImage(item));
    const bool self = drag.sourceTree == this && ItemOf(drag.sourceItem) == item;
    if (self || !TreeDropAccepted(drag.sourceKind, kind))
        return false;
    SetItemDropHighlight(item, true);
    drag.targetTree = this;
    drag.dropTarget = HandleOf(item);
    drag.copy = control;
    return true;
}

bool CTreeViewRIV4100::OnDrop() {
    IZAV_TRACE_FN("CTreeViewRIV4100::OnDrop");
    CTreeDragState& drag = TreeDragState();
    if (!drag.armed)
        return false;
    const wxTreeItemId target = drag.targetTree == this ? ItemOf(drag.dropTarget) : wxTreeItemId();
    CTreeViewRIV4100* sourceTree = drag.sourceTree;
    const TreeItemHandle sourceHandle = drag.sourceItem;
    const SelectionKind sourceKind = drag.sourceKind;
    const bool copy = drag.copy;
    const bool sameDocument = drag.sourceDocument == GetDocument();
    drag.Clear();
    const wxTreeItemId source = sourceTree ? sourceTree->ItemOf(sourceHandle) : wxTreeItemId();
    if (!target.IsOk() || !source.IsOk())
        return true;
    if (!copy && sameDocument) {
        MoveDroppedItem(source, target, sourceKind, TreeDropKind(GetImage(target)));
    } else if (!copy) {
        if (sourceTree->CutOrCopyDragSource(true)) {
            CTreeViewBase::SelectItem(target);
            OnEditPaste();
        }
    } else {
        sourceTree->CTreeViewBase::SelectItem(source);
        if (sourceTree->OnEditCopy()) {
            CTreeViewBase::SelectItem(target);
            OnEditPaste();
        }
    }
    SetFocus();
    return true;
}

bool CTreeViewRIV4100::CutOrCopyDragSource(bool cut) {
    const wxTreeItemId source = ItemOf(TreeDragState().sourceItem);
    if (source.IsOk())
        CTreeViewBase::SelectItem(source);
    if (cut)
        return OnEditCut();
    OnEditCopy();
    return true;
}

void CTreeViewRIV4100::MoveDroppedItem(const wxTreeItemId& source, const wxTreeItemId& target,
                                       SelectionKind sourceKind, SelectionKind targetKind) {
    IZAV_TRACE_FN("CTreeViewRIV4100::MoveDroppedItem");
    const int a = static_cast<int>(GetIndex(source));
    const int b = static_cast<int>(GetIndex(target));
    const wxTreeItemId sourceParent = GetItemParent(source);
    const int sourceDevice = static_cast<int>(GetIndex(sourceParent));
    if (sourceKind == SEL_TREE_DEVICE &&
        (targetKind == SEL_TREE_DEVICE || targetKind == SEL_TREE_ROOT ||
         targetKind == SEL_TREE_HOME_DEVICE)) {
        MoveDevice(a, b == 0 ? 1 : b, true);
        return;
    }
    if (sourceKind == SEL_TREE_PAGE && targetKind == SEL_TREE_PAGE &&
        GetItemParent(target) == sourceParent) {
        MovePage(sourceDevice, a, b, true);
        return;
    }
    if (sourceKind == SEL_TREE_HOME_PAGE && targetKind == SEL_TREE_HOME_PAGE) {
        MovePage(sourceDevice, a, b, true);
        return;
    }
    if (sourceKind == SEL_TREE_HOME_PAGE && targetKind == SEL_TREE_HOME_DEVICE) {
        MovePage(sourceDevice, a, -1, true);
        return;
    }
    if (sourceKind == SEL_TREE_PAGE || sourceKind == SEL_TREE_HOME_PAGE) {
        MovePageElsewhere(source, target, targetKind);
        return;
    }
    // The cut and the paste are one move: one history entry.
    CDocRIV4100* doc = GetDocument();
    if (!doc)
        return;
    CHistoryGroup move(*doc);
    CTreeViewBase::SelectItem(source);
    if (OnEditCut()) {
        // The cut may have renumbered the items, not removed the target.
        if (target.IsOk())
            CTreeViewBase::SelectItem(target);
        OnEditPaste();
    }
}

void CTreeViewRIV4100::MovePageElsewhere(const wxTreeItemId& source, const wxTreeItemId& target,
                                         SelectionKind targetKind) {
    IZAV_TRACE_FN("CTreeViewRIV4100::MovePageElsewhere");
    CDocRIV4100* doc = GetDocument();
    if (!doc)
        return;
    const int from = static_cast<int>(GetIndex(source));
    const int fromDevice = static_cast<int>(GetIndex(GetItemParent(source)));
    // Dropped on a page: right after it; on a device: its first page (where
    // a paste puts it).
    const bool ontoPage = targetKind == SEL_TREE_PAGE || targetKind == SEL_TREE_HOME_PAGE;
    const wxTreeItemId deviceItem = ontoPage ? GetItemParent(target) : target;
    const int toDevice = static_cast<int>(GetIndex(deviceItem));
    const int to = ontoPage ? static_cast<int>(GetIndex(target)) + 1 : 0;
    CFolder* device = doc->GetFolder(fromDevice);
    if (!device || !doc->GetFolder(toDevice))
        return;
    if (toDevice == fromDevice) {
        // Its own device: to the front.
        MovePage(fromDevice, from, -1, true);
        return;
    }
    // The home device keeps a page, as its Delete does.
    if (device->GetFolderType() == FOLDER_HOME_DEVICE && device->GetNrOfFolders() == 1) {
        izav::Notifier().MessageBox(izav::IDS_LAST_HOME_PAGE, izav::MsgButtons::OK,
                                    izav::MsgIcon::Error);
        return;
    }
    CCommit commit(*doc);
    CUndoRedoElement& entry = commit.Modify(UNDO_TREE_MOVE_PAGE);
    const int at = izav::MovePageToDevice(*doc, fromDevice, from, toDevice, to);
    if (at < 0)
        return;
    izav::RecordPageMove(entry, *doc, fromDevice, from, toDevice, at);
    commit.Push();
    // The moved page is the selection, at its new place.
    const wxTreeItemId moved = ChildAt(TopItemAt(toDevice), at + 1);
    if (moved.IsOk())
        CTreeViewBase::SelectItem(moved);
}

// --- The drag manager ------------------------------------------------------

void CTreeViewRIV4100::OnBeginDragEvent(wxTreeEvent& event) {
    // The tree waited for the drag threshold itself: the drag starts at once.
    const CTreeDragState& drag = TreeDragState();
    if (drag.armed && drag.sourceTree == this && !izav::CDragManager::Get().IsDragging())
        izav::CDragManager::Get().Start(this, this);
    event.Veto(); // the tree's own dragging stays off
}

izav::DragEffect CTreeViewRIV4100::OnDragOver(const wxPoint& client, int modifiers) {
    int flags = 0;
    const wxTreeItemId item = HitTest(client, flags);
    const bool control = (modifiers & wxMOD_CONTROL) != 0;
    if (!OnDragOver(item, control)) {
        OnDragLeave();
        return izav::DragEffect::None;
    }
    return control ? izav::DragEffect::Copy : izav::DragEffect::Move;
}

izav::DragEffect CTreeViewRIV4100::OnDrop(const wxPoint&, izav::DragEffect, int) {
    const bool copy = TreeDragState().copy;
    if (!OnDrop())
        return izav::DragEffect::None;
    return copy ? izav::DragEffect::Copy : izav::DragEffect::Move;
}

void CTreeViewRIV4100::OnDragEnd(const izav::DragEnd& end) {
    CTreeDragState& drag = TreeDragState();
    // A drag no tree took (still armed) ends as a press where the pointer
    // is; then nothing stays armed.
    if (drag.sourceTree == this && drag.armed && end.started && end.screen != wxDefaultPosition)
        OnLButtonDown(ScreenToClient(end.screen), false);
    if (drag.sourceTree == this)
        drag.Clear();
}
