/*
 * Works out what is selected on a folder page. FillSelectionPage gathers the selected widgets and
 * groups into a scratch page, AddToSelectionPage adds to or empties such a page, and the two
 * queries classify the selection without changing it.
 */
#include "editor/views/selection/selection_pages.h"

#include <algorithm>
#include <vector>

#include "editor/documents/drag_drop_data.h"
#include "editor/model/folder_page.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_frame.h"

namespace izav::views {

void AddToSelectionPage(CSelectionPage& selection, CWidget* widget) {
    IZAV_TRACE_FN("CScrollViewRIV4100::AddToSelectionPage");
    if (!widget) {
        selection.RemoveAll();
        return;
    }
    selection.AddWidget(widget);
}

void FillSelectionPage(CSelectionPage& scratch, const CFolderPage* current) {
    IZAV_TRACE_FN("CScrollViewRIV4100::FillSelectionPage");
    // Emptied before the null check, so a missing page leaves an empty scratch page and not the
    // previous content.
    scratch.RemoveAll();
    if (!current)
        return;
    for (CWidget* widget : current->GetWidgetSet().SelectedInOrder())
        scratch.AddWidget(widget);
    for (int f = 0; f < current->GetNrOfWidgetFrames(); ++f) {
        CWidgetFrame* frame = current->GetWidgetFrame(f);
        if (!frame)
            continue;
        for (int m = 0; m < frame->GetNrOfWidgets(); ++m) {
            const CWidget* member = frame->GetWidget(m);
            if (member && member->IsSelected()) {
                scratch.AddWidgetFrame(frame);
                // One selected member is enough to add the group, and stopping here adds it only
                // once.
                break;
            }
        }
    }
}

bool IsMultipleSelection(const CFolderPage* current) {
    IZAV_TRACE_FN("CScrollViewRIV4100::IsMultipleSelection");
    if (!current)
        return false;
    int selected = 0, selectedMembers = 0, selectedGroups = 0;
    for (const CWidget* widget : current->GetWidgetSet().SelectedItems()) {
        ++selected;
        if (widget->IsGrouped() == GROUP_FRAME_MEMBER)
            ++selectedMembers;
    }
    for (int f = 0; f < current->GetNrOfWidgetFrames(); ++f) {
        const CWidgetFrame* frame = current->GetWidgetFrame(f);
        const CWidget* first = frame ? frame->GetWidget(0) : nullptr;
        if (first && first->IsSelected())
            ++selectedGroups;
    }
    // Members of a single group count as one selection: three selected members give 3 selected, 3
    // members, 1 group, so false. Adding a plain widget gives 4 against 3, so true. Two fully
    // selected groups are true through the group count.
    return (selected > 1 && selectedMembers < selected) || selectedGroups > 1;
}

bool SelectionHoldsGroupMember(const CFolderPage* current) {
    IZAV_TRACE_FN("CScrollViewRIV4100::SelectionHoldsGroupMember");
    if (!current)
        return false;
    // An empty selection gives false.
    const std::vector<CWidget*>& selected = current->GetWidgetSet().SelectedItems();
    return std::any_of(selected.begin(), selected.end(), [](const CWidget* widget) {
        return widget->IsGrouped() == GROUP_FRAME_MEMBER;
    });
}

} // namespace izav::views
