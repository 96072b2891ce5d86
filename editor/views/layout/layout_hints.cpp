// The layout view's side of the document's update hints: which open page
// view a hint names, and what it repaints or rebuilds there (the whole page,
// only where items stand, or the face of the one item it names).
#include "editor/views/layout/scroll_view_riv4100.h"

#include <typeinfo>

#include "editor/model/folder_page.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/views/items/view_page.h"
#include "editor/views/selection/ce_selection.h"

namespace {

template <typename T> bool IsExactly(const auto* object) {
    return object && typeid(*object) == typeid(T);
}

// What a hint changed on its page: anything (the page's picture is rendered
// again whole), only where items stand (the page view repaints where each
// one was and is as it repositions them), or only the face of the one item
// it names.
enum class HintReach { Page, Places, Face };

// Items came, went, were grouped or drawn in another order: the page view's
// items are brought in line with its page.
bool ChangesTheItems(int code) {
    switch (code) {
    case HINT_BUTTON_REMOVED:
    case HINT_BUTTON_INSERTED:
    case HINT_STATUSFIELD_REMOVED:
    case HINT_STATUSFIELD_INSERTED:
    case HINT_PANEL_REMOVED:
    case HINT_PANEL_INSERTED:
    case HINT_FRAME_CHANGED:
    case HINT_SELECTION_CHANGED:
    case HINT_ZORDER:
        return true;
    default:
        return false;
    }
}

HintReach ReachOf(const CUpdateHint& hint) {
    // Their page view renders again where they were and are (the whole
    // picture when the order changed).
    if (ChangesTheItems(hint.code))
        return HintReach::Places;
    switch (hint.code) {
    case HINT_SELECTION_POSITION:
    case HINT_SELECTION_DIMENSION:
    case HINT_BUTTON_POSITION:
    case HINT_STATUSFIELD_POSITION:
    case HINT_BUTTON_DIMENSION:
    case HINT_PANEL_POSITION:
    case HINT_PANEL_DIMENSION:
    case HINT_FRAME_POSITION:
    case HINT_SELECTION_MOVED:
        return HintReach::Places;
    case HINT_SELECTION_LABEL:
    case HINT_SELECTION_COLOR:
    case HINT_BUTTON_CHANGED:
    case HINT_BUTTON_COLORS:
    case HINT_PANEL_LABEL:
    case HINT_PANEL_COLORS:
        return hint.widget && !hint.folder ? HintReach::Face : HintReach::Page;
    default:
        return HintReach::Page;
    }
}

} // namespace

CViewPage* CScrollViewRIV4100::PageViewOfHintObject(const CUpdateHint& hint) const {
    const int code = hint.code;
    const CFolder* folder = hint.folder;
    const CWidget* widget = hint.widget;
    auto pageOr = [&](bool widgetMatches) -> CViewPage* {
        if (widgetMatches)
            return FindPageView(widget->GetParentFolder());
        if (IsExactly<CFolderPage>(folder))
            return FindPageView(static_cast<const CFolderPage*>(folder));
        return nullptr;
    };
    if (code >= 300 && code <= 399)
        return pageOr(IsExactly<CWidgetButton>(widget));
    if (code >= 400 && code <= 499)
        return pageOr(IsExactly<CWidgetPanel>(widget));
    if (code >= 500 && code <= 549)
        return pageOr(IsExactly<CWidgetFrame>(widget));
    if (code >= 550 && code <= 699)
        return pageOr(false);
    return nullptr;
}

void CScrollViewRIV4100::Rebuild(CViewPage* view, bool removeSelection) {
    if (!view)
        return;
    if (removeSelection)
        RemoveSelection(view);
    // Only the views of the items that came or went change, and only their
    // places are rendered again.
    view->SyncWidgets();
    view->RepositionWidgets();
}

void CScrollViewRIV4100::OnUpdate(IDocView*, const CUpdateHint& hint) {
    IZAV_TRACE(TRACE_FREQUENT, "CScrollViewRIV4100::OnUpdate");
    CCeSelection* selection = izav::views::TheSelection();
    const int kind = selection ? selection->GetSelection() : SEL_NONE;
    const int code = hint.code;
    CViewPage* R = nullptr;
    const HintReach reach = ReachOf(hint);
    // The face of the hint's item is rendered again where it stands now.
    const CViewWidget* face = reach == HintReach::Face ? FindViewWidget(hint.widget) : nullptr;
    const bool partial = reach == HintReach::Places || face;
    // The page this hint's own step places; the arrangement below leaves it.
    const CViewPage* placed = nullptr;
    if (face && face->GetViewPage() && IsViewPageOpen(face->GetViewPage()))
        face->GetViewPage()->InvalidateItem(*face);

    // 1. The selected page for the selection hints.
    if (code >= 100 && code <= 199 && selection) {
        if (kind == SEL_BUTTON || kind == SEL_PANEL || kind == SEL_STATUS_FIELD ||
            kind == SEL_PAGE || kind == SEL_CAPTION) {
            CViewPage* selected = selection->GetCtrlPage().GetViewPage();
            R = IsViewPageOpen(selected) ? selected : nullptr;
        } else if (kind == SEL_TREE_PAGE || kind == SEL_TREE_HOME_PAGE) {
            // The tree puts the page it selects into the page controller.
            R = FindPageView(selection->GetFolderPage());
        }
        if (R && !partial)
            R->SetRepaint(true);
    }
    // 2. The page of the hint's object.
    if (hint.folder || hint.widget) {
        if (CViewPage* found = PageViewOfHintObject(hint)) {
            R = found;
            if (!partial)
                R->SetRepaint(true);
        }
    }
    // 3. The code's own action.
    if (ChangesTheItems(code)) {
        const auto* page = IsExactly<CFolderPage>(hint.folder)
                               ? static_cast<const CFolderPage*>(hint.folder)
                               : nullptr;
        R = FindPageView(page);
        Rebuild(R, code != HINT_ZORDER);
        placed = R;
    }
    switch (code) {
    case HINT_SELECTION_POSITION:
        if (selection && (kind == SEL_BUTTON || kind == SEL_PANEL || kind == SEL_STATUS_FIELD ||
                          kind == SEL_GROUP || kind == SEL_SEVERAL)) {
            CViewPage* selected = selection->GetCtrlPage().GetViewPage();
            R = IsViewPageOpen(selected) ? selected : nullptr;
            if (R) {
                R->RepositionWidgets();
                placed = R;
            }
        }
        break;
    case HINT_BORDER:
    case HINT_GRID:
        for (int i = 0; i < GetNrOfFolders(); ++i)
            if (CViewPage* view = GetPageView(i))
                view->SetRepaint(true);
        InvalidateAll(false);
        break;
    case HINT_FRAME_POSITION:
    case HINT_SELECTION_MOVED:
        if (R) {
            R->RepositionWidgets();
            placed = R;
        }
        break;
    case HINT_PAGE_REMOVED:
        if (IsExactly<CFolderPage>(hint.folder)) {
            auto* page = const_cast<CFolderPage*>(static_cast<const CFolderPage*>(hint.folder));
            if (R && R->GetFolderPage() == page)
                R = nullptr;
            placed = nullptr;
            ClosePage(page);
        }
        break;
    case HINT_DEVICE_REMOVED:
        if (hint.folder) {
            for (int i = 0; i < hint.folder->GetNrOfFolders(); ++i) {
                auto* page = dynamic_cast<CFolderPage*>(hint.folder->GetFolder(i));
                if (!page)
                    continue;
                if (R && R->GetFolderPage() == page)
                    R = nullptr;
                placed = nullptr;
                ClosePage(page);
            }
        }
        break;
    default:
        break;
    }
    // A group dissolved under the selection (an Undo of the grouping) leaves
    // its members marked: they become the selection, as an ungrouping makes
    // them, and the commands act on what is drawn.
    if (code == HINT_FRAME_CHANGED && selection && selection->GetDocument() == Doc() &&
        selection->GetSelection() == SEL_GROUP && !selection->GetWidgetFrame())
        SelectMarkedWidgets(selection->GetFolderPage());
    // A device's name stands in the caption of each of its open pages.
    const CFolder* renamed = nullptr;
    if (code == HINT_DEVICE_CHANGED)
        renamed = hint.folder;
    else if (code == HINT_SELECTION_LABEL)
        renamed = hint.folder && !IsExactly<CFolderPage>(hint.folder) ? hint.folder
                  : selection && (kind == SEL_TREE_DEVICE || kind == SEL_TREE_HOME_DEVICE)
                      ? selection->GetFolderDevice()
                      : nullptr;
    if (renamed)
        for (int i = 0; i < GetNrOfFolders(); ++i)
            if (CViewPage* view = GetPageView(i);
                view && view->GetFolderPage() &&
                view->GetFolderPage()->GetParentFolder() == renamed) {
                view->SetRepaint(true);
                InvalidateRect(RecalculateRect(view->GetBufferRect()), false);
            }
    // 4. Tab order and arrangement; the page placed above is not placed twice.
    RebuildTabOrder();
    RepositionPages(placed);
    // 5. The page to repaint, when it is still open.
    // After a hint that changed items only, their areas are invalidated
    // already; a whole repaint asked for before still repaints the whole page.
    if (R && IsViewPageOpen(R) && (!partial || R->NeedsRepaint())) {
        R->SetRepaint(true);
        InvalidateRect(RecalculateRect(R->GetScrnCoordinates()), false);
    }
}
