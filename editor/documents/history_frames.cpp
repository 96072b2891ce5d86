// The history steps of frames (widget groups): grouping and ungrouping,
// removing a frame with its members and putting it back, moving it.
#include <algorithm>
#include <vector>

#include "editor/documents/doc_riv4100.h"
#include "editor/documents/history_engine.h"
#include "editor/documents/property_services.h"
#include "editor/documents/shell_services.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "platform/message_ids.h"

namespace izav {

namespace {

bool AnyLinkedButton(const std::vector<CWidget*>& items) {
    return std::any_of(items.begin(), items.end(), [](const CWidget* item) {
        return dynamic_cast<const CWidgetButton*>(item) && item->IsLinked() > 0;
    });
}

// The links to the items of `page` that leave it, as a delete removes them;
// handed to the counter-entry for its Undo.
CRemovedAliases ClearIncomingLinks(const std::vector<CWidget*>& items, CFolderPage& page) {
    CRemovedAliases removed;
    auto* device = dynamic_cast<CFolderDevice*>(page.GetParentFolder());
    for (CWidget* item : items)
        if (auto* button = dynamic_cast<CWidgetButton*>(item);
            button && page.GetWidgetIndex(button) >= 0 && button->IsLinked() > 0)
            button->ClearLinks(device, &page, &removed);
    return removed;
}

} // namespace

void CHistoryStep::Regroup(CUndoRedoElement& e) {
    CFolderPage* page = e.GetFolderPage();
    if (!e.GetWidgetFrame() || !page)
        return;
    try {
        // The dissolved frame itself comes back, not a new one: entries made
        // while it was a group (its moves) name it.
        std::unique_ptr<CWidgetFrame> frame = e.TakeFrame(&m_doc, nullptr);
        if (!frame)
            return;
        // Only members still on the page join the group again.
        const std::vector<CWidget*> members = frame->GetMembers().Items();
        for (CWidget* member : members)
            if (member && page->GetWidgetIndex(member) < 0)
                frame->ForgetMember(member);
        for (CWidget* member : frame->GetMembers().Items())
            if (member)
                member->SetGrouped(GROUP_FRAME_MEMBER);
        CWidget* first = frame->GetMember(0);
        frame->RecalculateFrameCoord();
        CUndoRedoElement& c = Counter(UNDO_FRAME_GROUP);
        // Grouping put the members next to each other: the order it made
        // comes back, and the counter-entry keeps the one it replaces.
        // (SetWidgetSet refuses an order that is not exactly the page's items.)
        if (!e.GetGatheredSlots().empty()) {
            if (page->GetNrOfWidgets() == e.GetGatheredCount() &&
                page->GetWidgetSet().GatherSlots(e.GetGatheredSlots(), e.GetGatheredStart()))
                c.SetGatheredSlots(e.GetGatheredSlots(), e.GetGatheredStart(),
                                   e.GetGatheredCount());
        } else if (e.GetWidgetSet().GetNrOfWidgets() > 0) {
            c.SetWidgetSet(page->GetWidgetSet());
            page->SetWidgetSet(e.GetWidgetSet());
        }
        page->InsertWidgetFrameAt(e.GetFrameIndex(), std::move(frame));
        c.SetFolderPage(page);
        if (auto* button = dynamic_cast<CWidgetButton*>(first))
            c.SetWidgetButton(button);
        else if (auto* panel = dynamic_cast<CWidgetPanel*>(first))
            c.SetWidgetPanel(panel);
        Push();
    } catch (...) {
        Hint(HINT_FRAME_CHANGED, page);
        Modified();
        throw;
    }
    Hint(HINT_FRAME_CHANGED, page);
    Modified();
}

void CHistoryStep::Ungroup(CUndoRedoElement& e) {
    CFolderPage* page = e.GetFolderPage();
    if (!page)
        return;
    CWidget* member = e.GetWidgetButton() ? static_cast<CWidget*>(e.GetWidgetButton())
                                          : static_cast<CWidget*>(e.GetWidgetPanel());
    CWidgetFrame* found = member ? page->FindIndex(member) : nullptr;
    if (!found)
        return;
    if (ISelection* selection = Selection(); selection && selection->GetWidgetFrame() == found)
        selection->ForgetFrame();
    // The counter-entry keeps the dissolved frame, so that its Undo brings
    // back the very object that other entries name, at its place in the
    // page's list of frames.
    const int frameIndex = page->GetWidgetFrameIndex(found);
    std::unique_ptr<CWidgetFrame> taken = page->DeleteFromGroup(found);
    if (!taken)
        return;
    CUndoRedoElement& c = Counter(UNDO_FRAME_UNGROUP);
    c.SetFolderPage(page);
    c.SetFrameIndex(frameIndex);
    c.KeepFrame(std::move(taken));
    // The items go back to the order they had before the grouping put the
    // members next to each other (the page's order is its drawing order):
    // the members' run goes back to their slots, on the page as it was.
    if (!e.GetGatheredSlots().empty()) {
        if (page->GetNrOfWidgets() == e.GetGatheredCount() &&
            page->GetWidgetSet().ScatterRun(e.GetGatheredStart(), e.GetGatheredSlots()))
            c.SetGatheredSlots(e.GetGatheredSlots(), e.GetGatheredStart(), e.GetGatheredCount());
    } else if (e.GetWidgetSet().GetNrOfWidgets() > 0) {
        c.SetWidgetSet(page->GetWidgetSet());
        page->SetWidgetSet(e.GetWidgetSet()); // refused unless it holds exactly the page's items
    }
    Push();
    Hint(HINT_FRAME_CHANGED, page);
    Modified();
}

void CHistoryStep::RemoveFrame(CUndoRedoElement& e) {
    CFolderPage* page = e.GetFolderPage();
    CWidgetFrame* frame = e.GetWidgetFrame();
    if (!page || !frame)
        return;
    // Compared by address before anything is read from it.
    bool onPage = false;
    for (int i = 0; i < page->GetNrOfWidgetFrames(); ++i)
        onPage = onPage || page->GetWidgetFrame(i) == frame;
    if (!onPage)
        return;
    const std::vector<CWidget*> linkedCheck = frame->GetMembers().Items();
    if (AnyLinkedButton(linkedCheck) && !AskYes(izav::IDS_BUTTON_LINKED)) {
        PutBack();
        return;
    }
    CRemovedAliases removed = ClearIncomingLinks(linkedCheck, *page);
    const int frameIndex = page->GetWidgetFrameIndex(frame);
    std::unique_ptr<CWidgetFrame> taken = page->DeleteFromGroup(frame);
    if (!taken)
        return; // not a frame of this page
    CUndoRedoElement& c = Counter(UNDO_FRAME_DELETE);
    c.SetFrameIndex(frameIndex);
    c.KeepRemovedLinks(std::move(removed));
    c.SetFolderPage(page);
    c.SetFrameWidgetIndexes(*taken, *page);
    c.SetDocBase(&m_doc);
    const std::vector<CWidget*> members = taken->GetMembers().Items();
    taken->DetachAllMembers();
    c.KeepFrame(std::move(taken));
    if (ISelection* selection = Selection(); selection && selection->GetWidgetFrame() == frame)
        selection->UnSelectAll();
    for (CWidget* member : members) {
        const int index = member ? page->GetWidgetIndex(member) : -1;
        if (index < 0)
            continue;
        ForgetInSelection(member);
        c.KeepFrameMember(page->DetachWidget(index), &m_doc);
    }
    Push();
    Hint(HINT_FRAME_CHANGED, page);
    Modified();
}

void CHistoryStep::ReAddFrame(CUndoRedoElement& e) {
    CFolderPage* page = e.GetFolderPage();
    if (!page || !e.KeepsFrame())
        return;
    std::vector<std::unique_ptr<CWidget>> members;
    std::unique_ptr<CWidgetFrame> frame = e.TakeFrame(&m_doc, &members);
    if (!frame)
        return;
    CWidgetFrame* raw = frame.get();
    // The kept indexes are the members' places on the page before they left.
    // Filled lowest place first, each insertion lands where it was; in member
    // order (which need not be page order) an earlier insertion would push a
    // later member's neighbours along.
    std::vector<size_t> byPlace(members.size());
    for (size_t i = 0; i < members.size(); ++i)
        byPlace[i] = i;
    std::stable_sort(byPlace.begin(), byPlace.end(), [&e](size_t a, size_t b) {
        const int ia = e.GetFrameWidgetIndex(static_cast<int>(a));
        const int ib = e.GetFrameWidgetIndex(static_cast<int>(b));
        // A member without a kept index goes on top rather than being lost.
        return ib < 0 ? ia >= 0 : ia >= 0 && ia < ib;
    });
    std::vector<CWidget*> order(members.size());
    for (size_t i = 0; i < members.size(); ++i)
        order[i] = members[i].get();
    for (size_t i : byPlace) {
        CWidget* member = members[i].get();
        RestoreOutgoingLinks(*member, &m_doc);
        member->SetGrouped(GROUP_FRAME_MEMBER);
        const int kept = e.GetFrameWidgetIndex(static_cast<int>(i));
        if (kept < 0)
            page->AddWidget(std::move(members[i]));
        else
            page->InsertWidgetAt(std::min(kept, page->GetNrOfWidgets()), std::move(members[i]));
    }
    for (CWidget* member : order)
        raw->AddWidget(member);
    raw->RecalculateFrameCoord();
    page->InsertWidgetFrameAt(e.GetFrameIndex(), std::move(frame));
    e.RestoreRemovedLinks(&m_doc);
    CUndoRedoElement& c = Counter(UNDO_FRAME_ADD);
    c.SetFolderPage(page);
    c.SetWidgetFrame(raw);
    Push();
    Hint(HINT_FRAME_CHANGED, page);
    Modified();
}

void CHistoryStep::FramePosition(CUndoRedoElement& e) {
    CWidgetFrame* frame = e.GetWidgetFrame();
    if (!frame)
        return;
    CUndoRedoElement& c = Counter(UNDO_FRAME_POSITION);
    c.SetWidgetFrame(frame);
    c.SetFrameWidgetPositions(*frame);
    Push();
    for (int i = 0; i < frame->GetNrOfMembers(); ++i)
        if (CWidget* member = frame->GetMember(i))
            member->SetPosition(e.GetFrameWidgetPosition(i), false);
    frame->RecalculateFrameCoord();
    if (IsUndo())
        Hint(HINT_FRAME_POSITION, frame->GetParentFolder());
    else
        Hint(HINT_FRAME_POSITION, frame);
    Modified();
}

} // namespace izav

namespace izav {

void CHistoryStep::RefreshSystemPageSheet(const CFolderPage* page) {
    // The system page's items are switched on its page of the sheet.
    if (const CDocRIV4100* network = Network(); network && network->GetSystemPage() == page)
        Sheet(REFRESH_SYSTEM_PAGE, TAB_SYSTEM);
}

void CHistoryStep::RemoveSelection(CUndoRedoElement& e) {
    CFolderPage* page = e.GetFolderPage();
    if (!page)
        return;
    if (AnyLinkedButton(e.GetSelectionWidgets()) && !AskYes(izav::IDS_BUTTON_LINKED)) {
        PutBack();
        return;
    }
    CUndoRedoElement& c = Counter(UNDO_SELECTION_DELETE);
    c.SetFolderPage(page);
    c.SetDocBase(&m_doc);
    c.KeepRemovedLinks(ClearIncomingLinks(e.GetSelectionWidgets(), *page));
    // The frames first: they name the widgets that leave with them.
    for (CWidgetFrame* frame : e.GetSelectionFrames()) {
        for (int i = 0; i < page->GetNrOfWidgetFrames(); ++i) {
            if (page->GetWidgetFrame(i) != frame)
                continue;
            if (ISelection* selection = Selection();
                selection && selection->GetWidgetFrame() == frame)
                selection->UnSelectAll();
            c.KeepSelectionFrame(page->DeleteWidgetFrame(i), i);
            break;
        }
    }
    const std::vector<CWidget*>& widgets = e.GetSelectionWidgets();
    for (CWidget* widget : widgets)
        if (widget && widget->GetHolderSet() == &page->GetWidgetSet())
            ForgetInSelection(widget);
    for (auto& [widget, index] : page->DetachWidgets(widgets))
        c.KeepSelectionWidget(std::move(widget), &m_doc, index);
    Push();
    Hint(HINT_SELECTION_CHANGED, page);
    Modified();
    RefreshSystemPageSheet(page);
}

void CHistoryStep::ReAddSelection(CUndoRedoElement& e) {
    CFolderPage* page = e.GetFolderPage();
    if (!page)
        return;
    std::vector<std::unique_ptr<CWidget>> widgets;
    std::vector<std::unique_ptr<CWidgetFrame>> frames;
    if (e.KeepsSelection()) {
        e.TakeSelection(&m_doc, widgets, frames);
    } else {
        // A drag move's entry only refers to what the drop's entry keeps.
        for (CWidget* ref : e.GetSelectionWidgets())
            if (auto widget = m_history.TakeKeptWidget(ref, &m_doc))
                widgets.push_back(std::move(widget));
    }
    CUndoRedoElement& c = Counter(UNDO_SELECTION_ADD);
    c.SetFolderPage(page);
    c.SetDocBase(&m_doc);
    // Widgets whose places are known go back there, the last to leave
    // first, all in one pass over the page; the others on top of the z-order.
    std::vector<int> places;
    for (const auto& widget : widgets)
        places.push_back(e.GetKeptIndex(widget.get()));
    std::vector<CWidget*> added(widgets.size());
    std::vector<std::pair<std::unique_ptr<CWidget>, int>> placed;
    for (size_t k = widgets.size(); k-- > 0;) {
        if (places[k] < 0)
            continue;
        added[k] = widgets[k].get();
        RestoreOutgoingLinks(*added[k], &m_doc);
        placed.emplace_back(std::move(widgets[k]), places[k]);
    }
    page->InsertWidgetsAt(std::move(placed));
    for (size_t k = 0; k < widgets.size(); ++k) {
        if (places[k] >= 0)
            continue;
        added[k] = widgets[k].get();
        RestoreOutgoingLinks(*added[k], &m_doc);
        page->AddWidget(std::move(widgets[k])); // top of the z-order
    }
    // The frames likewise: those whose places are known the last to leave
    // first, then the others at the end of the page's list.
    std::vector<CWidgetFrame*> regrouped(frames.size());
    std::vector<int> framePlaces;
    for (const auto& frame : frames)
        framePlaces.push_back(e.GetKeptFrameIndex(frame.get()));
    const auto putBack = [&](size_t k) {
        for (CWidget* member : frames[k]->GetMembers().Items())
            if (member)
                member->SetGrouped(GROUP_FRAME_MEMBER);
        frames[k]->RecalculateFrameCoord();
        regrouped[k] = frames[k].get();
        page->InsertWidgetFrameAt(framePlaces[k], std::move(frames[k]));
    };
    for (size_t k = frames.size(); k-- > 0;)
        if (framePlaces[k] >= 0)
            putBack(k);
    for (size_t k = 0; k < frames.size(); ++k)
        if (framePlaces[k] < 0)
            putBack(k);
    e.RestoreRemovedLinks(&m_doc);
    c.SetSelection(added, regrouped);
    Push();
    Hint(HINT_SELECTION_CHANGED, page);
    Modified();
    RefreshSystemPageSheet(page);
}

void CHistoryStep::SelectionPosition(CUndoRedoElement& e) {
    CFolderPage* page = e.GetFolderPage();
    if (!page)
        return;
    CUndoRedoElement& c = Counter(UNDO_SELECTION_POSITION);
    c.SetFolderPage(page);
    c.SetDocBase(&m_doc);
    c.SetSelection(e.GetSelectionWidgets(), e.GetSelectionFrames());
    c.SetSelectionPositions();
    Push();
    const std::vector<CWidget*>& widgets = e.GetSelectionWidgets();
    for (size_t i = 0; i < widgets.size(); ++i)
        if (widgets[i])
            widgets[i]->SetPosition(e.GetSelectionPosition(static_cast<int>(i)), false);
    Hint(HINT_SELECTION_MOVED, page);
    Modified();
}

} // namespace izav
