// The layout view's mouse, key and clipboard handling: a click selects, a
// Ctrl-click adds to the selection of the same page, the arrows move the
// selection by one real unit, Delete, Cut, Copy and Paste go through the
// editor clipboard. Every edit is one history entry, pushed only after the
// change happened.
#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/defs.h>

#include "editor/documents/clipboard.h"
#include "editor/documents/commands.h"
#include "editor/documents/doc_base.h"
#include "editor/documents/shell_services.h"
#include "editor/documents/undo_element.h"
#include "editor/docview/command_ids.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/views/ce_selection.h"
#include "editor/views/scroll_view_riv4100.h"
#include "editor/views/selection_pages.h"
#include "editor/views/view_page.h"
#include "editor/views/view_widget.h"
#include "platform/notifier.h"

using izav::App;
using izav::MsgAnswer;
using izav::MsgButtons;
using izav::MsgIcon;
using izav::Notifier;

namespace {

constexpr int kLinksQuestion = 61452;

CClipboard* EditorClipboard() {
    IApplication* app = App();
    return app ? app->GetEditorClipboard() : nullptr;
}

bool IsItemKind(int kind) {
    return kind == SEL_BUTTON || kind == SEL_PANEL;
}

// The one button or panel the selection names.
CWidget* SingleItem(const CCeSelection& selection) {
    switch (selection.GetSelection()) {
    case SEL_BUTTON:
        return selection.GetWidgetButton();
    case SEL_PANEL:
        return selection.GetWidgetPanel();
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
    if (selection.GetSelection() == SEL_GROUP) {
        if (const CWidgetFrame* frame = selection.GetWidgetFrame())
            for (int i = 0; i < frame->GetNrOfWidgets(); ++i)
                if (CWidget* member = frame->GetWidget(i))
                    items.push_back(member);
        return items;
    }
    if (selection.GetSelection() == SEL_SEVERAL)
        if (const CFolderPage* page = selection.GetFolderPage())
            for (int i = 0; i < page->GetNrOfWidgets(); ++i)
                if (CWidget* item = page->GetWidget(i); item && item->IsSelected())
                    items.push_back(item);
    return items;
}

int SelectedCount(const CFolderPage* page) {
    int count = 0;
    if (page)
        for (int i = 0; i < page->GetNrOfWidgets(); ++i)
            if (const CWidget* item = page->GetWidget(i); item && item->IsSelected())
                ++count;
    return count;
}

} // namespace

void CScrollViewRIV4100::OnLButtonDown(int x, int y, bool extend) {
    IZAV_TRACE_FN("CScrollViewRIV4100::OnLButtonDown");
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || !Doc() || m_modelLent)
        return;
    if (m_canvas)
        m_canvas->TakeFocus();
    const int oldKind = selection->GetSelection();
    CFolderPage* oldPage = selection->GetFolderPage();
    const bool hadItems = selection->GetDocument() == Doc() &&
                          (IsItemKind(oldKind) || oldKind == SEL_GROUP || oldKind == SEL_SEVERAL);

    InvalidateSelectedWidgets();
    const int kind = SetSelection(x, y);
    CFolderPage* page = selection->GetFolderPage();
    std::vector<CWidget*> hit;
    if (IsItemKind(kind) || kind == SEL_GROUP)
        hit = SelectedItems(*selection);
    // Ctrl on another page (or on no item) acts as a plain click.
    const bool adding = extend && hadItems && !hit.empty() && page == oldPage;
    const bool wasSelected = !hit.empty() && hit.front()->IsSelected();
    if (!adding) {
        UnselectAllWidgets();
        izav::views::AddToSelectionPage(m_selectionPage, nullptr);
    }
    for (CWidget* item : hit) {
        item->SetSelection(true);
        izav::views::AddToSelectionPage(m_selectionPage, item);
    }
    if (!hit.empty())
        m_lastSelected = hit.back();
    if (adding && SelectedCount(page) > 1)
        selection->SetSelection(SEL_SEVERAL, Doc());
    InvalidateSelectedWidgets();
    SetActivePageView(false);
    StartDrag(kKeyLeft | (extend ? kKeyCtrl : 0), x, y, selection->GetSelection(), wasSelected);
}

void CScrollViewRIV4100::OnLButtonDblClk(int x, int y) {
    OnLButtonDown(x, y, false);
    CCeSelection* selection = izav::views::TheSelection();
    IApplication* app = App();
    if (!selection || selection->GetSelection() == SEL_NONE || !app)
        return;
    if (IMainFrame* frame = app->GetMainFrame())
        frame->OnViewProperties();
}

bool CScrollViewRIV4100::OnKeyDown(int keyCode, int modifiers) {
    if (!Doc())
        return false;
    if (modifiers == wxMOD_NONE) {
        switch (keyCode) {
        case WXK_LEFT:
            MoveSelection(-1, 0);
            return true;
        case WXK_RIGHT:
            MoveSelection(1, 0);
            return true;
        case WXK_UP:
            MoveSelection(0, -1);
            return true;
        case WXK_DOWN:
            MoveSelection(0, 1);
            return true;
        case WXK_DELETE:
            DoCommand(ID_EDIT_DELETE_DOC);
            return true;
        case WXK_PAGEUP:
        case WXK_PAGEDOWN:
            if (m_canvas) {
                const CPoint at = m_canvas->GetScrollPosition();
                const int step = m_canvas->ClientSize().y;
                m_canvas->ScrollToPosition(
                    at.x, std::max(0, at.y + (keyCode == WXK_PAGEUP ? -step : step)));
                OnScrollBy();
            }
            return true;
        default:
            return false;
        }
    }
    if (modifiers == wxMOD_CONTROL) {
        switch (keyCode) {
        case 'C':
            DoCommand(ID_EDIT_COPY_DOC);
            return true;
        case 'X':
            DoCommand(ID_EDIT_CUT_DOC);
            return true;
        case 'V':
            DoCommand(ID_EDIT_PASTE_DOC);
            return true;
        case 'A':
            DoCommand(ID_EDIT_SELECT_ALL);
            return true;
        default:
            return false;
        }
    }
    return false;
}

bool CScrollViewRIV4100::MoveSelection(int dx, int dy) {
    IZAV_TRACE_FN("CScrollViewRIV4100::MoveSelection");
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || !Doc() || selection->GetDocument() != Doc() || m_modelLent)
        return false;
    const int kind = selection->GetSelection();
    const std::vector<CWidget*> items = SelectedItems(*selection);
    if (items.empty())
        return false;
    // One real unit on the screen: a pixel at half size, else the zoom's whole part.
    const float z = Zoom();
    const int s = z == 0.5f ? 1 : static_cast<int>(std::trunc(z));
    for (CWidget* item : items) {
        const CViewWidget* drawn = FindViewWidget(item);
        const CViewPage* pageView =
            FindPageView(dynamic_cast<const CFolderPage*>(item->GetParentFolder()));
        if (!drawn || !pageView)
            return false;
        const CRect r = drawn->GetScrnCoordinates();
        if (!IsPositionAllowed(pageView, drawn, r.left + dx * s, r.top + dy * s))
            return false; // nothing moves, nothing is recorded
    }

    auto entry = std::make_unique<CUndoRedoElement>();
    entry->SetDocBase(Doc());
    if (kind == SEL_BUTTON) {
        const CPoint at = items[0]->GetPosition(false);
        entry->SetElementType(UNDO_BUTTON_POSITION);
        entry->SetWidgetButton(selection->GetWidgetButton());
        entry->SetButtonPosition(at.x, at.y);
    } else if (kind == SEL_PANEL) {
        const CPoint at = items[0]->GetPosition(false);
        entry->SetElementType(UNDO_PANEL_POSITION);
        entry->SetWidgetPanel(selection->GetWidgetPanel());
        entry->SetPanelPosition(at.x, at.y);
    } else if (kind == SEL_GROUP && selection->GetWidgetFrame()) {
        entry->SetElementType(UNDO_FRAME_POSITION);
        entry->SetWidgetFrame(selection->GetWidgetFrame());
        entry->SetFrameWidgetPositions(*selection->GetWidgetFrame());
    } else {
        entry->SetElementType(UNDO_SELECTION_POSITION);
        entry->SetFolderPage(selection->GetFolderPage());
        entry->SetSelection(items, {});
        entry->SetSelectionPositions();
    }
    InvalidateSelectedWidgets();
    for (CWidget* item : items) {
        const CPoint at = item->GetPosition(false);
        item->SetPosition(at.x + dx, at.y + dy, false);
        item->RecalculateZoomedCoord();
    }
    if (kind == SEL_GROUP)
        selection->GetWidgetFrame()->RecalculateFrameCoord();
    Doc()->GetUndoRedo().AddElement(std::move(entry), false, false);
    OnUpdate(nullptr, CUpdateHint{HINT_SELECTION_POSITION, nullptr, items[0]});
    InvalidateSelectedWidgets();
    Doc()->SetModified(true);
    return true;
}

bool CScrollViewRIV4100::CopySelectionToClipboard() {
    CCeSelection* selection = izav::views::TheSelection();
    CClipboard* clipboard = EditorClipboard();
    if (!selection || !clipboard || !Doc() || selection->GetDocument() != Doc())
        return false;
    switch (selection->GetSelection()) {
    case SEL_BUTTON:
        if (!selection->GetWidgetButton())
            return false;
        clipboard->SetClipboardType(CB_BUTTON);
        clipboard->SetWidgetButton(Doc(), selection->GetWidgetButton());
        return true;
    case SEL_PANEL:
        if (!selection->GetWidgetPanel())
            return false;
        clipboard->SetClipboardType(CB_PANEL);
        clipboard->SetWidgetPanel(Doc(), selection->GetWidgetPanel());
        return true;
    case SEL_GROUP:
        if (!selection->GetWidgetFrame())
            return false;
        clipboard->SetClipboardType(CB_FRAME);
        clipboard->SetWidgetFrame(Doc(), selection->GetWidgetFrame());
        return true;
    case SEL_SEVERAL:
        if (!selection->GetFolderPage())
            return false;
        clipboard->SetClipboardType(CB_SELECTION);
        clipboard->SetSelectedWidgets(Doc(), selection->GetFolderPage());
        return true;
    default:
        return false;
    }
}

void CScrollViewRIV4100::ForgetRemovedItem() {
    UnselectAllWidgets();
    izav::views::AddToSelectionPage(m_selectionPage, nullptr);
    m_lastSelected = nullptr;
    m_remembered = nullptr;
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection)
        return;
    selection->GetCtrlButton().SetWidgetButton(nullptr);
    selection->GetCtrlButton().SetViewButton(nullptr);
    selection->GetCtrlPanel().SetWidgetPanel(nullptr);
    selection->GetCtrlPanel().SetViewPanel(nullptr);
    selection->GetCtrlFrame().SetWidgetFrame(nullptr);
    selection->GetCtrlFrame().SetViewFrame(nullptr);
}

void CScrollViewRIV4100::SelectPage(CFolderPage* page) {
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection)
        return;
    selection->GetCtrlPage().SetFolderPage(page);
    selection->GetCtrlPage().SetViewPage(FindPageView(page));
    selection->SetSelection(
        page ? izav::views::PageSelectionKind(izav::views::PageViewKindOf(page->GetFolderType()))
             : SEL_NONE,
        page ? Doc() : nullptr);
}

bool CScrollViewRIV4100::DeleteWidget(CWidget* widget) {
    IZAV_TRACE_FN("CScrollViewRIV4100::DeleteWidget");
    if (!Doc() || !widget)
        return false;
    auto* page = dynamic_cast<CFolderPage*>(widget->GetParentFolder());
    if (!page)
        return false;
    const int index = page->GetWidgetIndex(widget);
    if (index < 0)
        return false;
    auto* button = dynamic_cast<CWidgetButton*>(widget);
    auto* panel = dynamic_cast<CWidgetPanel*>(widget);
    if (!button && !panel)
        return false;
    const bool linked = button && button->IsLinked() > 0;
    if (linked && Notifier().MessageBox(kLinksQuestion, MsgButtons::YesNo, MsgIcon::Warning) !=
                      MsgAnswer::Yes)
        return false;
    ForgetRemovedItem();
    // Links that name the button are cleared; its own aliases leave the
    // counts as the history entry takes it over.
    if (linked)
        button->ClearLinks(dynamic_cast<CFolderDevice*>(page->GetParentFolder()), page);
    while (CWidgetFrame* frame = page->FindIndex(widget))
        frame->ForgetMember(widget);
    auto entry = std::make_unique<CUndoRedoElement>();
    entry->SetElementType(button ? UNDO_BUTTON_DELETE : UNDO_PANEL_DELETE);
    entry->KeepWidget(page->DetachWidget(index), Doc());
    entry->SetFolderPage(page);
    entry->SetWidgetIndex(index);
    entry->SetDocBase(Doc());
    Doc()->GetUndoRedo().AddElement(std::move(entry), false, false);
    Doc()->UpdateAllViews(
        nullptr, CUpdateHint{button ? HINT_BUTTON_REMOVED : HINT_PANEL_REMOVED, page, nullptr});
    // The page rebuild above dropped the selection; the page is selected.
    SelectPage(page);
    Doc()->SetModified(true);
    return true;
}

namespace {

bool AnyLinked(const std::vector<CWidget*>& items) {
    for (const CWidget* item : items)
        if (dynamic_cast<const CWidgetButton*>(item) && item->IsLinked() > 0)
            return true;
    return false;
}

void ClearIncomingLinks(const std::vector<CWidget*>& items, CFolderPage* page) {
    auto* device = dynamic_cast<CFolderDevice*>(page->GetParentFolder());
    for (CWidget* item : items)
        if (auto* button = dynamic_cast<CWidgetButton*>(item); button && button->IsLinked() > 0)
            button->ClearLinks(device, page);
}

int FrameIndex(const CFolderPage& page, const CWidgetFrame* frame) {
    for (int i = 0; i < page.GetNrOfWidgetFrames(); ++i)
        if (page.GetWidgetFrame(i) == frame)
            return i;
    return -1;
}

} // namespace

bool CScrollViewRIV4100::DeleteFrame(CWidgetFrame* frame) {
    IZAV_TRACE_FN("CScrollViewRIV4100::DeleteFrame");
    auto* page = frame ? dynamic_cast<CFolderPage*>(frame->GetParentFolder()) : nullptr;
    if (!Doc() || !page || FrameIndex(*page, frame) < 0)
        return false;
    const std::vector<CWidget*> members = frame->GetMembers().Items();
    // A group's members are asked about as a single button is.
    if (AnyLinked(members) && Notifier().MessageBox(kLinksQuestion, MsgButtons::YesNo,
                                                    MsgIcon::Warning) != MsgAnswer::Yes)
        return false;
    ForgetRemovedItem();
    ClearIncomingLinks(members, page);
    std::unique_ptr<CWidgetFrame> taken = page->DeleteFromGroup(frame);
    if (!taken)
        return false;
    auto entry = std::make_unique<CUndoRedoElement>();
    entry->SetElementType(UNDO_FRAME_DELETE);
    entry->SetFolderPage(page);
    entry->SetFrameWidgetIndexes(*taken, *page);
    entry->SetDocBase(Doc());
    taken->DetachAllMembers();
    entry->KeepFrame(std::move(taken));
    for (CWidget* member : members) {
        const int index = member ? page->GetWidgetIndex(member) : -1;
        if (index >= 0)
            entry->KeepFrameMember(page->DetachWidget(index), Doc());
    }
    Doc()->GetUndoRedo().AddElement(std::move(entry), false, false);
    Doc()->UpdateAllViews(nullptr, CUpdateHint{HINT_FRAME_CHANGED, page, nullptr});
    SelectPage(page);
    Doc()->SetModified(true);
    return true;
}

bool CScrollViewRIV4100::DeleteSelection(CFolderPage* page) {
    IZAV_TRACE_FN("CScrollViewRIV4100::DeleteSelection");
    if (!Doc() || !page)
        return false;
    std::vector<CWidget*> widgets;
    for (int i = 0; i < page->GetNrOfWidgets(); ++i)
        if (CWidget* item = page->GetWidget(i); item && item->IsSelected())
            widgets.push_back(item);
    if (widgets.empty())
        return false;
    // Every group with a selected member leaves whole.
    std::vector<CWidgetFrame*> frames;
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
        for (CWidget* member : frame->GetMembers().Items())
            if (member && std::find(widgets.begin(), widgets.end(), member) == widgets.end())
                widgets.push_back(member);
    }
    if (AnyLinked(widgets) && Notifier().MessageBox(kLinksQuestion, MsgButtons::YesNo,
                                                    MsgIcon::Warning) != MsgAnswer::Yes)
        return false;
    ForgetRemovedItem();
    ClearIncomingLinks(widgets, page);
    auto entry = std::make_unique<CUndoRedoElement>();
    entry->SetElementType(UNDO_SELECTION_DELETE);
    entry->SetFolderPage(page);
    entry->SetDocBase(Doc());
    for (CWidgetFrame* frame : frames)
        if (const int i = FrameIndex(*page, frame); i >= 0)
            entry->KeepSelectionFrame(page->DeleteWidgetFrame(i));
    for (CWidget* widget : widgets)
        if (const int index = page->GetWidgetIndex(widget); index >= 0)
            entry->KeepSelectionWidget(page->DetachWidget(index), Doc());
    Doc()->GetUndoRedo().AddElement(std::move(entry), false, false);
    Doc()->UpdateAllViews(nullptr, CUpdateHint{HINT_SELECTION_CHANGED, page, nullptr});
    SelectPage(page);
    Doc()->SetModified(true);
    return true;
}

void CScrollViewRIV4100::OnEditCopy() {
    CopySelectionToClipboard();
}

void CScrollViewRIV4100::OnEditDelete() {
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || selection->GetDocument() != Doc())
        return;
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

void CScrollViewRIV4100::OnEditCut() {
    // The copy stays in the clipboard even when the removal is refused.
    if (CopySelectionToClipboard())
        OnEditDelete();
}

void CScrollViewRIV4100::OnEditPaste() {
    IZAV_TRACE_FN("CScrollViewRIV4100::OnEditPaste");
    CCeSelection* selection = izav::views::TheSelection();
    CClipboard* clipboard = EditorClipboard();
    if (!selection || !clipboard || !Doc() || selection->GetDocument() != Doc())
        return;
    CFolderPage* page = selection->GetFolderPage();
    if (!page)
        return;
    std::unique_ptr<CWidget> item;
    int entryType = 0;
    int hint = 0;
    switch (clipboard->GetClipboardType()) {
    case CB_BUTTON:
    case CB_GALLERY_BUTTON:
        item = clipboard->GetWidgetButton(Doc());
        entryType = UNDO_BUTTON_ADD;
        hint = HINT_BUTTON_INSERTED;
        break;
    case CB_PANEL:
        item = clipboard->GetWidgetPanel(Doc());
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
    CWidget* raw = item.get();
    const int index = page->AddWidget(std::move(item));
    if (index < 0)
        return;
    raw->RecalculateZoomedCoord();
    auto entry = std::make_unique<CUndoRedoElement>();
    entry->SetElementType(entryType);
    if (entryType == UNDO_BUTTON_ADD)
        entry->SetWidgetButton(dynamic_cast<CWidgetButton*>(raw));
    else
        entry->SetWidgetPanel(dynamic_cast<CWidgetPanel*>(raw));
    entry->SetFolderPage(page);
    entry->SetWidgetIndex(index);
    entry->SetDocBase(Doc());
    Doc()->GetUndoRedo().AddElement(std::move(entry), false, false);
    Doc()->UpdateAllViews(nullptr, CUpdateHint{hint, page, nullptr});
    Doc()->SetModified(true);
}

void CScrollViewRIV4100::PasteFrame(CClipboard& clipboard, CFolderPage* page) {
    std::unique_ptr<CWidgetFrame> frame = clipboard.GetWidgetFrame(Doc());
    if (!frame)
        return;
    std::vector<std::unique_ptr<CWidget>> members = frame->ReleaseOwnedMembers();
    if (members.empty())
        return;
    CWidgetFrame* raw = frame.get();
    for (auto& member : members) {
        if (!member)
            continue;
        CWidget* m = member.get();
        m->SetGrouped(GROUP_FRAME_MEMBER);
        page->AddWidget(std::move(member));
        m->RecalculateZoomedCoord();
        raw->AddWidget(m);
    }
    raw->RecalculateFrameCoord();
    page->AddWidgetFrame(std::move(frame));
    auto entry = std::make_unique<CUndoRedoElement>();
    entry->SetElementType(UNDO_FRAME_ADD);
    entry->SetFolderPage(page);
    entry->SetWidgetFrame(raw);
    entry->SetDocBase(Doc());
    Doc()->GetUndoRedo().AddElement(std::move(entry), false, false);
    Doc()->UpdateAllViews(nullptr, CUpdateHint{HINT_FRAME_CHANGED, page, nullptr});
    Doc()->SetModified(true);
}

void CScrollViewRIV4100::PasteSelection(CClipboard& clipboard, CFolderPage* page) {
    // Asks about links only when pasting into another document.
    const CFolderPage* held = clipboard.GetPageForPaste(Doc());
    if (!held)
        return;
    std::vector<CWidget*> added;
    std::vector<std::pair<const CWidget*, CWidget*>> copies;
    for (int i = 0; i < held->GetNrOfWidgets(); ++i) {
        const CWidget* source = held->GetWidget(i);
        std::unique_ptr<CWidget> copy;
        if (auto* button = dynamic_cast<const CWidgetButton*>(source)) {
            auto b = std::make_unique<CWidgetButton>();
            clipboard.CopyWidgetButton(button, b.get(), Doc(), CClipboard::Direction::Out);
            copy = std::move(b);
        } else if (auto* panel = dynamic_cast<const CWidgetPanel*>(source)) {
            auto p = std::make_unique<CWidgetPanel>();
            clipboard.CopyWidgetPanel(panel, p.get(), Doc(), CClipboard::Direction::Out);
            copy = std::move(p);
        }
        if (!copy)
            continue;
        CWidget* raw = copy.get();
        page->AddWidget(std::move(copy));
        raw->SetGrouped(source->IsGrouped() == GROUP_FRAME_MEMBER ? GROUP_FRAME_MEMBER
                                                                  : GROUP_FREE);
        raw->RecalculateZoomedCoord();
        added.push_back(raw);
        copies.emplace_back(source, raw);
    }
    if (added.empty())
        return;
    // The groups among them, rebuilt over the new items.
    std::vector<CWidgetFrame*> frames;
    for (int f = 0; f < held->GetNrOfWidgetFrames(); ++f) {
        const CWidgetFrame* source = held->GetWidgetFrame(f);
        if (!source)
            continue;
        auto frame = std::make_unique<CWidgetFrame>();
        for (const CWidget* member : source->GetMembers().Items())
            for (const auto& [from, to] : copies)
                if (from == member)
                    frame->AddWidget(to);
        if (frame->GetNrOfMembers() == 0)
            continue;
        frame->RecalculateFrameCoord();
        frames.push_back(frame.get());
        page->AddWidgetFrame(std::move(frame));
    }
    auto entry = std::make_unique<CUndoRedoElement>();
    entry->SetElementType(UNDO_SELECTION_ADD);
    entry->SetFolderPage(page);
    entry->SetDocBase(Doc());
    entry->SetSelection(added, frames);
    Doc()->GetUndoRedo().AddElement(std::move(entry), false, false);
    Doc()->UpdateAllViews(nullptr, CUpdateHint{HINT_SELECTION_CHANGED, page, nullptr});
    Doc()->SetModified(true);
}

namespace {

bool IsSelectable(const CWidget* item) {
    return dynamic_cast<const CWidgetButton*>(item) || dynamic_cast<const CWidgetPanel*>(item);
}

} // namespace

CFolderPage* CScrollViewRIV4100::PageForSelectAll() const {
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || !Doc() || selection->GetDocument() != Doc() || m_modelLent)
        return nullptr;
    const int kind = selection->GetSelection();
    if (kind <= SEL_NONE || kind >= SEL_TREE_PAGE)
        return nullptr;
    CFolderPage* page = selection->GetFolderPage();
    if (!page || !FindPageView(page))
        return nullptr;
    for (int i = 0; i < page->GetNrOfWidgets(); ++i)
        if (IsSelectable(page->GetWidget(i)))
            return page;
    return nullptr;
}

void CScrollViewRIV4100::OnEditSelectAll() {
    CFolderPage* page = PageForSelectAll();
    if (!page)
        return;
    InvalidateSelectedWidgets();
    UnselectAllWidgets();
    izav::views::AddToSelectionPage(m_selectionPage, nullptr);
    for (int i = 0; i < page->GetNrOfWidgets(); ++i)
        if (CWidget* item = page->GetWidget(i); IsSelectable(item)) {
            item->SetSelection(true);
            izav::views::AddToSelectionPage(m_selectionPage, item);
            m_lastSelected = item;
        }
    izav::views::TheSelection()->SetSelection(SEL_SEVERAL, Doc());
    InvalidateSelectedWidgets();
}

std::optional<bool> CScrollViewRIV4100::OwnCommandRule(int command,
                                                       std::optional<bool>* checked) const {
    if (command == ID_EDIT_SELECT_ALL)
        return PageForSelectAll() != nullptr;
    return CScrollViewBase::OwnCommandRule(command, checked);
}

bool CScrollViewRIV4100::RunOwnCommand(int command) {
    if (command == ID_EDIT_SELECT_ALL) {
        OnEditSelectAll();
        return true;
    }
    CCeSelection* selection = izav::views::TheSelection();
    const int kind = selection ? selection->GetSelection() : SEL_NONE;
    // Tree selections keep the document's own handling.
    const bool layoutKind = kind > SEL_NONE && kind < SEL_TREE_PAGE;
    switch (command) {
    case ID_EDIT_COPY_DOC:
        if (!layoutKind)
            break;
        OnEditCopy();
        return true;
    case ID_EDIT_CUT_DOC:
        if (!layoutKind)
            break;
        OnEditCut();
        return true;
    case ID_EDIT_DELETE_DOC:
        if (!layoutKind)
            break;
        OnEditDelete();
        return true;
    case ID_EDIT_PASTE_DOC:
        if (!layoutKind)
            break;
        OnEditPaste();
        return true;
    default:
        break;
    }
    return CScrollViewBase::RunOwnCommand(command);
}
