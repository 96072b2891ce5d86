/*
 * Moves items of the layout between their pages, the editor clipboard and the undo history. The
 * edit commands start from the shared selection and go on only when it belongs to this view's
 * document. A removal works out what leaves the page, asks about incoming links, and only then
 * clears those links, detaches the items and hands them to a history entry as their new owner. A
 * paste runs the other way: copies are made for this document, the page becomes their owner, and
 * the entry only refers to them. In both directions the model is changed before the commit is
 * pushed with its hint. Selecting comes after the push, because the hint rebuilds the drawn items
 * and drops the selection.
 */
#include "editor/views/layout/layout_clipboard.h"

#include <algorithm>
#include <vector>

#include "editor/documents/clipboard.h"
#include "editor/documents/commit.h"
#include "editor/documents/doc_base.h"
#include "editor/documents/shell_services.h"
#include "editor/documents/undo_element.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/model/widget_status_field.h"
#include "editor/views/items/view_page.h"
#include "editor/views/layout/scroll_view_riv4100.h"
#include "editor/views/selection/ce_selection.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"

using izav::App;
using izav::MsgAnswer;
using izav::MsgButtons;
using izav::MsgIcon;
using izav::Notifier;

namespace izav::views {
// The one button or panel the selection names.
CWidget* SingleItem(const CCeSelection& selection) {
    // A group or several items give null here, which is how SelectedItems knows to go on to its
    // other cases. A status field is returned too, although DeleteWidget takes only buttons and
    // panels.
    switch (selection.GetSelection()) {
    case SEL_BUTTON:
        return selection.GetWidgetButton();
    case SEL_PANEL:
        return selection.GetWidgetPanel();
    case SEL_STATUS_FIELD:
        return selection.GetWidgetStatusField();
    default:
        return nullptr;
    }
}

// The items a move or a removal acts on: the one item, a group's members or
// every selected item of the current page.
std::vector<CWidget*> SelectedItems(const CCeSelection& selection) {
    std::vector<CWidget*> items;
    if (CWidget* one = SingleItem(selection)) {
        items.push_back(one);
        return items;
    }
    // Null members are left out, so callers can use the pointers without a test. A group selection
    // without a frame gives an empty list.
    if (selection.GetSelection() == SEL_GROUP) {
        if (const CWidgetFrame* frame = selection.GetWidgetFrame())
            for (int i = 0; i < frame->GetNrOfWidgets(); ++i)
                if (CWidget* member = frame->GetWidget(i))
                    items.push_back(member);
        return items;
    }
    // The page is walked by index, so the result follows the page's own item order and not the
    // order in which the items were selected.
    if (selection.GetSelection() == SEL_SEVERAL)
        if (const CFolderPage* page = selection.GetFolderPage())
            for (int i = 0; i < page->GetNrOfWidgets(); ++i)
                if (CWidget* item = page->GetWidget(i); item && item->IsSelected())
                    items.push_back(item);
    return items;
}

} // namespace izav::views

namespace {

// Null when there is no application object; copy and paste both test for it and then do nothing.
CClipboard* EditorClipboard() {
    IApplication* app = App();
    return app ? app->GetEditorClipboard() : nullptr;
}

} // namespace

using izav::views::SingleItem;

bool CLayoutClipboard::CopySelectionToClipboard() {
    CCeSelection* selection = izav::views::TheSelection();
    CClipboard* clipboard = EditorClipboard();
    // The selection is shared by the views, so it may belong to another document; copying then
    // would hand the clipboard items that m_view.Doc() does not own.
    if (!selection || !clipboard || !m_view.Doc() || selection->GetDocument() != m_view.Doc())
        return false;
    switch (selection->GetSelection()) {
    case SEL_BUTTON:
        // The item is tested before the type is set, here and in the other cases, so a selection
        // without its object leaves the clipboard's former content in place.
        if (!selection->GetWidgetButton())
            return false;
        clipboard->SetClipboardType(CB_BUTTON);
        clipboard->SetWidgetButton(m_view.Doc(), selection->GetWidgetButton());
        return true;
    case SEL_PANEL:
        if (!selection->GetWidgetPanel())
            return false;
        clipboard->SetClipboardType(CB_PANEL);
        clipboard->SetWidgetPanel(m_view.Doc(), selection->GetWidgetPanel());
        return true;
    case SEL_GROUP:
        if (!selection->GetWidgetFrame())
            return false;
        clipboard->SetClipboardType(CB_FRAME);
        clipboard->SetWidgetFrame(m_view.Doc(), selection->GetWidgetFrame());
        return true;
    case SEL_SEVERAL:
        if (!selection->GetFolderPage())
            return false;
        clipboard->SetClipboardType(CB_SELECTION);
        // The page is passed instead of a list of items; the clipboard picks the selected ones
        // from it.
        clipboard->SetSelectedWidgets(m_view.Doc(), selection->GetFolderPage());
        return true;
    default:
        return false;
    }
}

// Whatever can refuse the removal (no document, no page, an item of another kind, a No to the
// question) comes before the first change, so false means that page, links and history are as they
// were.
bool CLayoutClipboard::DeleteWidget(CWidget* widget) {
    IZAV_TRACE_FN("CLayoutClipboard::DeleteWidget");
    if (!m_view.Doc() || !widget)
        return false;
    auto* page = dynamic_cast<CFolderPage*>(widget->GetParentFolder());
    if (!page)
        return false;
    // Read while the item is still on its page. The same number detaches it below and goes into
    // the history entry as the place to put it back.
    const int index = page->GetWidgetIndex(widget);
    if (index < 0)
        return false;
    auto* button = dynamic_cast<CWidgetButton*>(widget);
    auto* panel = dynamic_cast<CWidgetPanel*>(widget);
    if (!button && !panel)
        return false;
    // Only a button is asked about. For a panel this is false, so neither the question nor the
    // clearing of links below takes place.
    const bool linked = button && button->IsLinked() > 0;
    if (linked && Notifier().MessageBox(izav::IDS_BUTTON_LINKED, MsgButtons::YesNo,
                                        MsgIcon::Warning) != MsgAnswer::Yes)
        return false;
    m_view.ForgetRemovedItem();
    // Links that name the button are taken out (the history entry keeps
    // them for the Undo); its own aliases leave the counts as the entry
    // takes it over.
    CRemovedAliases removed;
    if (linked)
        button->ClearLinks(dynamic_cast<CFolderDevice*>(page->GetParentFolder()), page, &removed);
    // A group refers to its members by pointer, so the item must leave its groups before the
    // history entry takes it over. The loop ends because ForgetMember takes the item out of the
    // frame that FindIndex has just found.
    while (CWidgetFrame* frame = page->FindIndex(widget))
        frame->ForgetMember(widget);
    CCommit commit(*m_view.Doc());
    CUndoRedoElement& entry = commit.Modify(button ? UNDO_BUTTON_DELETE : UNDO_PANEL_DELETE);
    // DetachWidget passes the ownership from the page to the entry. The item lives on there, so
    // the pointer stays usable although the page no longer lists it.
    entry.KeepWidget(page->DetachWidget(index), m_view.Doc());
    entry.KeepRemovedLinks(std::move(removed));
    entry.SetFolderPage(page);
    entry.SetWidgetIndex(index);
    commit.Hint(CUpdateHint{button ? HINT_BUTTON_REMOVED : HINT_PANEL_REMOVED, page, nullptr})
        .Push();
    // The page rebuild above dropped the selection; the page is selected.
    m_view.SelectPage(page);
    return true;
}

namespace {

// Panels and null entries fail the cast and do not count. One linked button is enough, so the user
// gets a single question for a whole group or selection.
bool AnyLinked(const std::vector<CWidget*>& items) {
    for (const CWidget* item : items)
        if (dynamic_cast<const CWidgetButton*>(item) && item->IsLinked() > 0)
            return true;
    return false;
}

// The links that name the items, taken out for the history entry.
CRemovedAliases ClearIncomingLinks(const std::vector<CWidget*>& items, CFolderPage* page) {
    // The links of all the buttons go into one list, because the one history entry that records
    // the removal has to bring them all back.
    CRemovedAliases removed;
    auto* device = dynamic_cast<CFolderDevice*>(page->GetParentFolder());
    for (CWidget* item : items)
        if (auto* button = dynamic_cast<CWidgetButton*>(item); button && button->IsLinked() > 0)
            button->ClearLinks(device, page, &removed);
    return removed;
}

} // namespace

// Takes the frame off the page first and its members after it, all into one entry. Up to the
// question nothing has changed, so a No leaves the group whole.
bool CLayoutClipboard::DeleteFrame(CWidgetFrame* frame) {
    IZAV_TRACE_FN("CLayoutClipboard::DeleteFrame");
    auto* page = frame ? dynamic_cast<CFolderPage*>(frame->GetParentFolder()) : nullptr;
    if (!m_view.Doc() || !page || page->GetWidgetFrameIndex(frame) < 0)
        return false;
    // This is a copy of the list: DetachAllMembers empties the frame further down, and the last
    // loop still needs the members.
    const std::vector<CWidget*> members = frame->GetMembers().Items();
    // A group's members are asked about as a single button is.
    if (AnyLinked(members) && Notifier().MessageBox(izav::IDS_BUTTON_LINKED, MsgButtons::YesNo,
                                                    MsgIcon::Warning) != MsgAnswer::Yes)
        return false;
    m_view.ForgetRemovedItem();
    CRemovedAliases removed = ClearIncomingLinks(members, page);
    // Has to be read before DeleteFromGroup, after which the page no longer lists the frame.
    const int frameIndex = page->GetWidgetFrameIndex(frame);
    std::unique_ptr<CWidgetFrame> taken = page->DeleteFromGroup(frame);
    if (!taken)
        return false;
    CCommit commit(*m_view.Doc());
    CUndoRedoElement& entry = commit.Modify(UNDO_FRAME_DELETE);
    entry.SetFrameIndex(frameIndex);
    entry.KeepRemovedLinks(std::move(removed));
    entry.SetFolderPage(page);
    // Needs all members still on the page. With members at 1 and 3, detaching the first would move
    // the other to 2, and a wrong place would be recorded.
    entry.SetFrameWidgetIndexes(*taken, *page);
    taken->DetachAllMembers();
    entry.KeepFrame(std::move(taken));
    for (CWidget* member : members) {
        // Looked up anew for each member, since each detached item moves the later ones one place
        // forward. A member that is not on the page is passed over.
        const int index = member ? page->GetWidgetIndex(member) : -1;
        if (index >= 0)
            entry.KeepFrameMember(page->DetachWidget(index), m_view.Doc());
    }
    commit.Hint(CUpdateHint{HINT_FRAME_CHANGED, page, nullptr}).Push();
    m_view.SelectPage(page);
    return true;
}

// The selected items are first widened to whole groups, then asked about, then removed into one
// entry: groups first, items after them.
bool CLayoutClipboard::DeleteSelection(CFolderPage* page) {
    IZAV_TRACE_FN("CLayoutClipboard::DeleteSelection");
    if (!m_view.Doc() || !page)
        return false;
    std::vector<CWidget*> widgets = page->GetWidgetSet().SelectedInOrder();
    if (widgets.empty())
        return false;
    // Every group with a selected member leaves whole.
    std::vector<CWidgetFrame*> frames;
    // Example: the page holds A, B and C, B and C form a group and only B is selected. The list
    // starts as B and becomes B, C, and the frame is noted for removal; A stays.
    for (int i = 0; i < page->GetNrOfWidgetFrames(); ++i) {
        CWidgetFrame* frame = page->GetWidgetFrame(i);
        if (!frame)
            continue;
        bool touched = false;
        for (CWidget* member : frame->GetMembers().Items())
            touched = touched || (member && member->IsSelected());
        if (!touched)
            continue;
        frames.push_back(frame);
        // The search keeps a member that is already listed from being added twice, which would
        // detach it twice.
        for (CWidget* member : frame->GetMembers().Items())
            if (member && std::find(widgets.begin(), widgets.end(), member) == widgets.end())
                widgets.push_back(member);
    }
    // Asked only after the groups were added, so links to a member that was not itself selected
    // count as well.
    if (AnyLinked(widgets) && Notifier().MessageBox(izav::IDS_BUTTON_LINKED, MsgButtons::YesNo,
                                                    MsgIcon::Warning) != MsgAnswer::Yes)
        return false;
    m_view.ForgetRemovedItem();
    CRemovedAliases removed = ClearIncomingLinks(widgets, page);
    CCommit commit(*m_view.Doc());
    CUndoRedoElement& entry = commit.Modify(UNDO_SELECTION_DELETE);
    entry.KeepRemovedLinks(std::move(removed));
    entry.SetFolderPage(page);
    // Each with its place as it leaves, so that Undo puts every item back
    // at its place in the drawing order (which the file keeps) and every
    // group at its place in the page's list.
    for (CWidgetFrame* frame : frames)
        if (const int i = page->GetWidgetFrameIndex(frame); i >= 0)
            entry.KeepSelectionFrame(page->DeleteWidgetFrame(i), i);
    // The frames have left the page by now, so no group on it names an item that is being
    // detached. Each returned pair holds the item and the index it had as it left.
    for (auto& [widget, index] : page->DetachWidgets(widgets))
        entry.KeepSelectionWidget(std::move(widget), m_view.Doc(), index);
    commit.Hint(CUpdateHint{HINT_SELECTION_CHANGED, page, nullptr}).Push();
    m_view.SelectPage(page);
    return true;
}

void CLayoutClipboard::OnEditCopy() {
    CopySelectionToClipboard();
}

void CLayoutClipboard::OnEditDelete() {
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || selection->GetDocument() != m_view.Doc())
        return;
    // The results are not used: a refused removal has changed nothing, so nothing has to be undone
    // here.
    switch (selection->GetSelection()) {
    case SEL_BUTTON:
    case SEL_PANEL:
        DeleteWidget(SingleItem(*selection));
        break;
    case SEL_GROUP:
        DeleteFrame(selection->GetWidgetFrame());
        break;
    case SEL_SEVERAL:
        DeleteSelection(selection->GetFolderPage());
        break;
    default:
        break;
    }
}

void CLayoutClipboard::OnEditCut() {
    // The copy stays in the clipboard even when the removal is refused.
    if (CopySelectionToClipboard())
        OnEditDelete();
}

void CLayoutClipboard::OnEditPaste() {
    IZAV_TRACE_FN("CLayoutClipboard::OnEditPaste");
    CCeSelection* selection = izav::views::TheSelection();
    CClipboard* clipboard = EditorClipboard();
    if (!selection || !clipboard || !m_view.Doc() || selection->GetDocument() != m_view.Doc())
        return;
    CFolderPage* page = selection->GetFolderPage();
    if (!page)
        return;
    std::unique_ptr<CWidget> item;
    int entryType = 0;
    int hint = 0;
    // Single items are made here and recorded below the switch. Groups and selections consist of
    // several objects and push their own entry, so they return at once.
    switch (clipboard->GetClipboardType()) {
    case CB_BUTTON:
    case CB_GALLERY_BUTTON:
        item = clipboard->GetWidgetButton(m_view.Doc());
        entryType = UNDO_BUTTON_ADD;
        hint = HINT_BUTTON_INSERTED;
        break;
    case CB_PANEL:
        item = clipboard->GetWidgetPanel(m_view.Doc());
        entryType = UNDO_PANEL_ADD;
        hint = HINT_PANEL_INSERTED;
        break;
    case CB_FRAME:
        PasteFrame(*clipboard, page);
        return;
    case CB_SELECTION:
        PasteSelection(*clipboard, page);
        return;
    default:
        return;
    }
    if (!item)
        return;
    // The page takes the ownership in the next line, so the plain pointer is kept for the steps
    // after it.
    CWidget* raw = item.get();
    const int index = page->AddWidget(std::move(item));
    // Without a place on the page there is nothing to record, so neither an entry nor a hint is
    // pushed.
    if (index < 0)
        return;
    raw->RecalculateZoomedCoord();
    CCommit commit(*m_view.Doc());
    CUndoRedoElement& entry = commit.Modify(entryType);
    if (entryType == UNDO_BUTTON_ADD)
        entry.SetWidgetButton(dynamic_cast<CWidgetButton*>(raw));
    else
        entry.SetWidgetPanel(dynamic_cast<CWidgetPanel*>(raw));
    entry.SetFolderPage(page);
    entry.SetWidgetIndex(index);
    commit.Hint(CUpdateHint{hint, page, nullptr}).Push();
    // The copy is what the user works on next (it lies on the original when
    // pasted into the same page): it alone is selected.
    // (The insert hint has rebuilt the page's drawn items and dropped the
    // selection.)
    CViewPage* pageView = m_view.FindPageView(page);
    // The page need not be open in this view; the paste is then complete without selecting
    // anything.
    if (m_view.IsViewPageOpen(pageView)) {
        m_view.Arrange().SelectNewItem(raw, pageView);
        m_view.SetActivePageView(false);
        m_view.RebuildTabOrder();
        m_view.InvalidateSelectedWidgets();
    }
}

// The page becomes the owner of the members and of the frame; the frame itself only refers to the
// members. The elements of `members` are null afterwards, so a caller that needs the items must
// note their pointers before the call.
CWidgetFrame* CLayoutClipboard::PutFrameOnPage(CFolderPage& page,
                                               std::unique_ptr<CWidgetFrame> frame,
                                               std::vector<std::unique_ptr<CWidget>>& members,
                                               bool clearLinks) {
    auto* device = dynamic_cast<CFolderDevice*>(page.GetParentFolder());
    CWidgetFrame* raw = frame.get();
    for (auto& member : members) {
        if (!member)
            continue;
        CWidget* m = member.get();
        m->SetGrouped(GROUP_FRAME_MEMBER);
        page.AddWidget(std::move(member));
        m->RecalculateZoomedCoord();
        // Done after the button was added to the page. No list for the removed links is passed
        // here, so they are not kept for an Undo.
        if (auto* button = dynamic_cast<CWidgetButton*>(m); button && clearLinks)
            button->ClearLinks(device, &page);
        raw->AddWidget(m);
    }
    // The frame's rectangle comes from its members, so it is calculated after the last one has
    // been added.
    raw->RecalculateFrameCoord();
    page.AddWidgetFrame(std::move(frame));
    return raw;
}

void CLayoutClipboard::PasteFrame(CClipboard& clipboard, CFolderPage* page) {
    std::unique_ptr<CWidgetFrame> frame = clipboard.GetWidgetFrame(m_view.Doc());
    if (!frame)
        return;
    // The copied frame owns its members until this call; they are released so that the page can
    // take them over. A group without members is not put on the page.
    std::vector<std::unique_ptr<CWidget>> members = frame->ReleaseOwnedMembers();
    if (members.empty())
        return;
    CWidgetFrame* raw = PutFrameOnPage(*page, std::move(frame), members, false);
    CCommit commit(*m_view.Doc());
    CUndoRedoElement& entry = commit.Modify(UNDO_FRAME_ADD);
    entry.SetFolderPage(page);
    entry.SetWidgetFrame(raw);
    commit.Hint(CUpdateHint{HINT_FRAME_CHANGED, page, nullptr}).Push();
}

// The copy is filled by the clipboard in the Out direction, from the clipboard to this document. A
// null source fails both casts and gives null, just as an item of another kind does.
std::unique_ptr<CWidget> CLayoutClipboard::CopyHeldWidget(CClipboard& clipboard,
                                                          const CWidget* source) {
    if (auto* button = dynamic_cast<const CWidgetButton*>(source)) {
        auto b = std::make_unique<CWidgetButton>();
        clipboard.CopyWidgetButton(button, b.get(), m_view.Doc(), CClipboard::Direction::Out);
        return b;
    }
    if (auto* panel = dynamic_cast<const CWidgetPanel*>(source)) {
        auto p = std::make_unique<CWidgetPanel>();
        clipboard.CopyWidgetPanel(panel, p.get(), m_view.Doc(), CClipboard::Direction::Out);
        return p;
    }
    return nullptr;
}

void CLayoutClipboard::PasteSelection(CClipboard& clipboard, CFolderPage* page) {
    // Asks about links only when pasting into another document.
    const CFolderPage* held = clipboard.GetPageForPaste(m_view.Doc());
    if (!held)
        return;
    // The two lists run in parallel: added[i] is the copy of sources[i]. An item that cannot be
    // copied is left out of both, so with held items 0, 1 and 2, and 1 not copyable, index 1
    // stands for item 2.
    std::vector<CWidget*> added;
    std::vector<const CWidget*> sources;
    for (int i = 0; i < held->GetNrOfWidgets(); ++i) {
        const CWidget* source = held->GetWidget(i);
        std::unique_ptr<CWidget> copy = CopyHeldWidget(clipboard, source);
        if (!copy)
            continue;
        CWidget* raw = copy.get();
        page->AddWidget(std::move(copy));
        // Only the membership in a group is carried over; any other mark of the source becomes
        // free. The membership must stay, since RecordAddedSelection rebuilds the groups over
        // these copies.
        raw->SetGrouped(source->IsGrouped() == GROUP_FRAME_MEMBER ? GROUP_FRAME_MEMBER
                                                                  : GROUP_FREE);
        raw->RecalculateZoomedCoord();
        added.push_back(raw);
        sources.push_back(source);
    }
    if (!added.empty())
        RecordAddedSelection(page, *held, sources, added);
}

void CLayoutClipboard::RecordAddedSelection(CFolderPage* page, const CFolderPage& held,
                                            const std::vector<const CWidget*>& sources,
                                            const std::vector<CWidget*>& added) {
    // The groups among them, rebuilt over the new items.
    std::vector<CWidgetFrame*> frames;
    for (int f = 0; f < held.GetNrOfWidgetFrames(); ++f) {
        const CWidgetFrame* source = held.GetWidgetFrame(f);
        if (!source)
            continue;
        auto frame = std::make_unique<CWidgetFrame>();
        // Translates each held member into its copy through the parallel lists. If a group names
        // held item 2 and sources[1] is that item, added[1] joins the new group. Members that were
        // not copied are simply missing.
        for (const CWidget* member : source->GetMembers().Items())
            for (size_t i = 0; i < sources.size() && i < added.size(); ++i)
                if (sources[i] == member)
                    frame->AddWidget(added[i]);
        // None of the group's members was copied, so no empty frame is put on the page.
        if (frame->GetNrOfMembers() == 0)
            continue;
        frame->RecalculateFrameCoord();
        frames.push_back(frame.get());
        page->AddWidgetFrame(std::move(frame));
    }
    // Items and groups must all be on the page by now, because this one entry covers them
    // together.
    CCommit commit(*m_view.Doc());
    CUndoRedoElement& entry = commit.Modify(UNDO_SELECTION_ADD);
    entry.SetFolderPage(page);
    entry.SetSelection(added, frames);
    commit.Hint(CUpdateHint{HINT_SELECTION_CHANGED, page, nullptr}).Push();
}
