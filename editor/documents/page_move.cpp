/*
 * Carries one page object from one device to another, hands its aliases and their link counts
 * over, and keeps the views informed. Every check comes before the first view update, so a refused
 * move leaves the document untouched. RecordPageMove depends on the finished move, because it
 * looks the page up at its new place.
 */
#include "editor/documents/page_move.h"

#include <algorithm>

#include "editor/documents/doc_riv4100.h"
#include "editor/documents/undo_element.h"
#include "editor/model/action.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/trace_log.h"

namespace izav {

namespace {

// Every alias naming the page through `from` names it through `to`; a
// counted one moves its count on the device along.
void RetargetAliases(CFolderPage& page, CFolderDevice& from, CFolderDevice& to) {
    for (CActionAlias* alias : page.GetAliasLinks().Aliases()) {
        if (!alias || alias->GetFolderPage() != &page || alias->GetFolderDevice() != &from)
            continue;
        // Decided before the alias is changed, and used for both devices, so one count leaves
        // `from` exactly when one arrives at `to`.
        const bool counted =
            alias->GetDocument() && alias->IsComplete() &&
            (alias->GetAliasType() == ALIAS_JUMP || alias->GetAliasType() == ALIAS_BUTTON);
        alias->SetFolderDevice(&to);
        if (counted) {
            from.DecreaseLink();
            to.IncreaseLink();
        }
    }
}

} // namespace

int MovePageToDevice(CDocBase& document, int fromDevice, int fromIndex, int toDevice, int toIndex) {
    IZAV_TRACE_FN("izav::MovePageToDevice");
    auto* from = dynamic_cast<CFolderDevice*>(document.GetFolder(fromDevice));
    auto* to = dynamic_cast<CFolderDevice*>(document.GetFolder(toDevice));
    if (!from || !to || from == to)
        return -1;
    auto* page = dynamic_cast<CFolderPage*>(from->GetFolder(fromIndex));
    if (!page)
        return -1;
    // The views let go of the page (its item, its open view) while it is
    // still where they know it.
    document.UpdateAllViews(nullptr, CUpdateHint{HINT_PAGE_REMOVED, page, nullptr});
    // Ownership passes through `detached` into `to`; the raw `page` pointer stays valid because
    // the object itself is never copied.
    std::unique_ptr<CFolder> detached = from->DetachFolder(fromIndex);
    // With 3 pages in `to`, a `toIndex` of 9 gives 3 (appended) and -1 gives 0.
    const int at = std::clamp(toIndex, 0, to->GetNrOfFolders());
    to->InserFolderAt(at, std::move(detached));
    const bool home = to->GetFolderType() == FOLDER_HOME_DEVICE;
    // A page of another type keeps that type in either device.
    if (page->GetFolderType() == FOLDER_PAGE || page->GetFolderType() == FOLDER_HOME_PAGE)
        page->SetFolderType(home ? FOLDER_HOME_PAGE : FOLDER_PAGE);
    RetargetAliases(*page, *from, *to);
    document.UpdateAllViews(nullptr, CUpdateHint{HINT_PAGE_INSERTED, page, nullptr});
    if (auto* network = dynamic_cast<CDocRIV4100*>(&document))
        if (ITreeView* tree = network->GetTreeView())
            tree->ResetData();
    return at;
}

// `at` must be the index MovePageToDevice returned, not the one requested, since clamping may have
// changed it.
void RecordPageMove(CUndoRedoElement& entry, CDocBase& document, int fromDevice, int fromIndex,
                    int toDevice, int at) {
    CFolder* device = document.GetFolder(toDevice);
    entry.SetFolderPage(device ? dynamic_cast<CFolderPage*>(device->GetFolder(at)) : nullptr);
    entry.SetPageMoveIndexes(toDevice, at, fromDevice, fromIndex);
}

} // namespace izav
