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
#include "editor/views/layout/hint_rules.h"
#include "editor/views/selection/ce_selection.h"

namespace {

template <typename T> bool IsExactly(const auto* object) {
    return object && typeid(*object) == typeid(T);
}

using izav::views::HintPage;
using izav::views::HintReach;
using izav::views::HintRule;

// clang-format off
constexpr HintRule kHintRules[] = {
    // code                       selected page  its object's page    reach
    {HINT_NONE,                   false,         HintPage::None,      HintReach::Page},
    {HINT_SELECTION_BITMAP,       true,          HintPage::None,      HintReach::Page},
    {HINT_SELECTION_LABEL,        true,          HintPage::None,      HintReach::Face},
    {HINT_SELECTION_POSITION,     true,          HintPage::None,      HintReach::Places},
    {HINT_SELECTION_DIMENSION,    true,          HintPage::None,      HintReach::Places},
    {HINT_SELECTION_COLOR,        true,          HintPage::None,      HintReach::Face},
    {HINT_DEVICE_SHOWHIDE,        true,          HintPage::None,      HintReach::Page},
    {HINT_DEVICE_TEMPLATE,        true,          HintPage::None,      HintReach::Page},
    {HINT_FILE_PROTECTED,         true,          HintPage::None,      HintReach::Page},
    {HINT_PAGE_SHOWHIDE,          true,          HintPage::None,      HintReach::Page},
    {HINT_WATCH_DEVICE,           true,          HintPage::None,      HintReach::Page},
    {HINT_BORDER,                 false,         HintPage::None,      HintReach::Page},
    {HINT_GRID,                   false,         HintPage::None,      HintReach::Page},
    {HINT_BUTTON_REMOVED,         false,         HintPage::OfButton,  HintReach::Items},
    {HINT_BUTTON_INSERTED,        false,         HintPage::OfButton,  HintReach::Items},
    {HINT_STATUSFIELD_REMOVED,    false,         HintPage::OfButton,  HintReach::Items},
    {HINT_STATUSFIELD_INSERTED,   false,         HintPage::OfButton,  HintReach::Items},
    {HINT_BUTTON_CHANGED,         false,         HintPage::OfButton,  HintReach::Face},
    {HINT_BUTTON_POSITION,        false,         HintPage::OfButton,  HintReach::Places},
    {HINT_STATUSFIELD_POSITION,   false,         HintPage::OfButton,  HintReach::Places},
    {HINT_BUTTON_DIMENSION,       false,         HintPage::OfButton,  HintReach::Places},
    {HINT_BUTTON_COLORS,          false,         HintPage::OfButton,  HintReach::Face},
    {HINT_BUTTON_BITMAP,          false,         HintPage::OfButton,  HintReach::Page},
    {HINT_BUTTON_TRANSPARENCY,    false,         HintPage::OfButton,  HintReach::Page},
    {HINT_PANEL_REMOVED,          false,         HintPage::OfPanel,   HintReach::Items},
    {HINT_PANEL_INSERTED,         false,         HintPage::OfPanel,   HintReach::Items},
    {HINT_PANEL_LABEL,            false,         HintPage::OfPanel,   HintReach::Face},
    {HINT_PANEL_POSITION,         false,         HintPage::OfPanel,   HintReach::Places},
    {HINT_PANEL_DIMENSION,        false,         HintPage::OfPanel,   HintReach::Places},
    {HINT_PANEL_COLORS,           false,         HintPage::OfPanel,   HintReach::Face},
    {HINT_PANEL_BITMAP,           false,         HintPage::OfPanel,   HintReach::Page},
    {HINT_PANEL_TRANSPARENCY,     false,         HintPage::OfPanel,   HintReach::Page},
    {HINT_FRAME_CHANGED,          false,         HintPage::OfFrame,   HintReach::Items},
    {HINT_FRAME_POSITION,         false,         HintPage::OfFrame,   HintReach::Places},
    {HINT_SELECTION_MOVED,        false,         HintPage::OfFolder,  HintReach::Places},
    {HINT_SELECTION_CHANGED,      false,         HintPage::OfFolder,  HintReach::Items},
    {HINT_PAGE_CHANGED,           false,         HintPage::OfFolder,  HintReach::Page},
    {HINT_PAGE_REMOVED,           false,         HintPage::OfFolder,  HintReach::Page},
    {HINT_PAGE_INSERTED,          false,         HintPage::OfFolder,  HintReach::Page},
    {HINT_DEVICE_CHANGED,         false,         HintPage::None,      HintReach::Page},
    {HINT_DEVICE_REMOVED,         false,         HintPage::None,      HintReach::Page},
    {HINT_DEVICE_INSERTED,        false,         HintPage::None,      HintReach::Page},
    {HINT_DEVICE_RF,              false,         HintPage::None,      HintReach::Page},
    {HINT_DEVICE_ACTIONS,         false,         HintPage::None,      HintReach::Page},
    {HINT_ZORDER,                 false,         HintPage::None,      HintReach::Items},
};
// clang-format on

// A code without a row reaches nothing and repaints whole.
constexpr HintRule kNoRule{-1, false, HintPage::None, HintReach::Page};

const HintRule& RuleOf(int code) {
    const HintRule* rule = izav::views::FindHintRule(code);
    return rule ? *rule : kNoRule;
}

// Items came, went, were grouped or drawn in another order: the page view's
// items are brought in line with its page.
bool ChangesTheItems(int code) {
    return RuleOf(code).reach == HintReach::Items;
}

// What the hint changed on its page, its object considered: the face of an
// item only when it names the item alone.
HintReach ReachOf(const CUpdateHint& hint) {
    switch (RuleOf(hint.code).reach) {
    case HintReach::Items:
    case HintReach::Places:
        return HintReach::Places;
    case HintReach::Face:
        return hint.widget && !hint.folder ? HintReach::Face : HintReach::Page;
    case HintReach::Page:
        break;
    }
    return HintReach::Page;
}

} // namespace

const HintRule* izav::views::FindHintRule(int code) {
    for (const HintRule& rule : kHintRules)
        if (rule.code == code)
            return &rule;
    return nullptr;
}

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
    switch (RuleOf(code).page) {
    case HintPage::OfButton:
        return pageOr(IsExactly<CWidgetButton>(widget));
    case HintPage::OfPanel:
        return pageOr(IsExactly<CWidgetPanel>(widget));
    case HintPage::OfFrame:
        return pageOr(IsExactly<CWidgetFrame>(widget));
    case HintPage::OfFolder:
        return pageOr(false);
    case HintPage::None:
        break;
    }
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
    if (RuleOf(code).selectedPage && selection) {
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
