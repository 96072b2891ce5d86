/*
 * Carries out the layout view's arranging commands on the current selection: insert, centre,
 * group, ungroup and drawing order. A command id enters through RunArrangeCommand, and its handler
 * checks that the selection belongs to this view's document and that the model is not lent to a
 * job. The handler then changes the model, fills an undo entry in a commit and pushes it, and
 * brings the drawn items, the selection and mostly the tab order into line through the view.
 * Drawing order is the order of the page's item list, and the helpers for it treat a group as one
 * block so that its members stay together.
 */
#include "editor/views/layout/layout_arrange.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "editor/documents/commands.h"
#include "editor/documents/commit.h"
#include "editor/documents/doc_base.h"
#include "editor/documents/settings_names.h"
#include "editor/documents/shell_services.h"
#include "editor/documents/undo_element.h"
#include "editor/docview/command_ids.h"
#include "editor/model/folder_page.h"
#include "editor/model/image_services.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/views/items/view_page.h"
#include "editor/views/items/view_widget.h"
#include "editor/views/layout/scroll_view_riv4100.h"
#include "editor/views/selection/ce_selection.h"
#include "editor/views/selection/selection_pages.h"
#include "platform/image.h"

using izav::App;

namespace {

constexpr int kPressedBitmap = 462;  // the built-in button, state 1
constexpr int kReleasedBitmap = 464; // the built-in button, state 0 (60 x 36)
constexpr int kPanelBitmap = 269;    // gives a new panel its size (119 x 119)
// Replaces whatever font size the application's default button brings; the built-in button uses
// the size from the settings instead.
constexpr int kGalleryFontSize = 8;
// A COLORREF holds blue in its high byte and red in its low one. These three are greys, so the
// order does not show, but it would for another colour.
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kGrey = 0xAAAAAA;

// Pages of these two kinds get new buttons with an empty label and refuse grouping. A null page is
// not one of them.
bool IsOverviewTemplate(const CFolderPage* page) {
    return page && (page->GetFolderType() == FOLDER_DEVICE_OVERVIEW_TEMPLATE ||
                    page->GetFolderType() == FOLDER_PAGE_OVERVIEW_TEMPLATE);
}

// The selection kinds on which a new item may be inserted.
bool InsertKind(int kind) {
    // The ranges rely on the order of the selection kinds: one added between two ends of a range
    // becomes a kind that allows inserting.
    return (kind >= SEL_BUTTON && kind <= SEL_CAPTION) ||
           (kind >= SEL_GROUP && kind <= SEL_PAGE_TEMPLATE_PAGE) || kind == SEL_TREE_PAGE ||
           kind == SEL_TREE_SYSTEM_PAGE || kind == SEL_TREE_HOME_PAGE;
}

// The size of a built-in picture, read without putting it into any store;
// nullopt when it cannot be read.
std::optional<CDimension> ResourceSize(int resourceId) {
    const IBitmapResources* resources = BitmapResources();
    if (!resources)
        return std::nullopt;
    const auto bytes = resources->GetBitmapResource(resourceId);
    izav::Image image;
    // A picture without a positive width and height counts as unreadable, so a caller can use the
    // result as a size without checking it again.
    if (!bytes || !izav::DecodeBmp(*bytes, image).ok || image.GetWidth() <= 0 ||
        image.GetHeight() <= 0)
        return std::nullopt;
    // Height goes first. The panel's picture is square, so swapping the two would not show there.
    return CDimension{image.GetHeight(), image.GetWidth()};
}

// The built-in new button: "New" on the program's own grey plate.
std::unique_ptr<CWidgetButton> BuiltInButton(CDocBase& document, const CFolderPage& page,
                                             int fontSize) {
    auto button = std::make_unique<CWidgetButton>();
    button->SetDocument(&document);
    button->SetPosition(0, 0, false);
    button->SetLabel(IsOverviewTemplate(&page) ? "" : "New");
    button->SetButtonType(BUTTON_TYPE_ORDINARY);
    button->SetWidgetType(WIDGET_BUTTON);
    button->SetDimension(10, 10, false);
    button->SetFontSize(fontSize);
    // A picture that cannot be loaded is left out.
    if (const int pressed = document.SetBitmap(kPressedBitmap); pressed >= 0)
        button->SetBitmap(BUTTON_ACTIVE_PRESSED, pressed, document.GetBitmapDimension(pressed));
    // The colours are set whether or not the picture could be loaded, because an item whose bitmap
    // index is -1 is filled with its colour when drawn.
    button->SetColor(BUTTON_ACTIVE_PRESSED, kBlack);
    button->SetColorText(BUTTON_ACTIVE_PRESSED, kWhite);
    if (const int released = document.SetBitmap(kReleasedBitmap); released >= 0)
        button->SetBitmap(BUTTON_ACTIVE_RELEASED, released, document.GetBitmapDimension(released));
    button->SetColor(BUTTON_ACTIVE_RELEASED, kGrey);
    button->SetColorText(BUTTON_ACTIVE_RELEASED, kBlack);
    return button;
}

// A run of consecutive page indexes that moves as one: a free item, or the
// whole block of a group.
struct Block {
    int first = -1;
    int count = 0;
    // Exclusive, so it is also the index of the next item: a block at 2 with 3 items ends at 5.
    int End() const { return first + count; }
};

// The block of the item at `index`: its group's members when they stand
// consecutive in member order, else the item alone.
Block BlockAt(const CFolderPage& page, int index) {
    const CWidget* item = page.GetWidget(index);
    const CWidgetFrame* frame = item ? page.FindIndex(item) : nullptr;
    if (!frame || frame->GetNrOfMembers() == 0)
        return Block{index, 1};
    // Members at 4, 5 and 6 in member order give the block 4 with count 3. Members at 4, 6 and 5,
    // or one that is not on the page, give the asked item alone, so a move cannot carry along
    // items that do not belong to the group.
    const int first = page.GetWidgetIndex(frame->GetMember(0));
    for (int m = 0; m < frame->GetNrOfMembers(); ++m)
        if (first < 0 || page.GetWidgetIndex(frame->GetMember(m)) != first + m)
            return Block{index, 1};
    return Block{first, frame->GetNrOfMembers()};
}

std::vector<CWidget*> PageOrder(const CFolderPage& page) {
    std::vector<CWidget*> order;
    // Empty slots are copied as null; ApplyZOrder looks for them and then refuses the change.
    for (int i = 0; i < page.GetNrOfWidgets(); ++i)
        order.push_back(page.GetWidget(i));
    return order;
}

// `order` with the run [from.first, from.End()) moved so that it starts
// where index `to` of the remaining items is.
std::vector<CWidget*> MovedRun(std::vector<CWidget*> order, Block from, int to) {
    const auto begin = order.begin() + from.first;
    // Copied before the erase, which makes the iterators into the run invalid. The run must lie
    // inside the list, as this is not checked.
    std::vector<CWidget*> run(begin, begin + from.count);
    order.erase(begin, begin + from.count);
    // The target counts the items left after the run is taken out. For A B C D E with the run B C
    // and target 2, A D E remain and the result is A D B C E. The clamp lets a caller pass the
    // full page count to mean the end.
    to = std::clamp(to, 0, static_cast<int>(order.size()));
    order.insert(order.begin() + to, run.begin(), run.end());
    return order;
}

} // namespace

// --- Insert ---

CViewPage* CLayoutArrange::InsertTarget() const {
    // Gives the page view a new item goes to, or null when inserting is not allowed now: no
    // selection, a selection in another document, a lent model, or a kind of selection that takes
    // no new item.
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || !m_view.Doc() || m_view.m_modelLent ||
        selection->GetDocument() != m_view.Doc() || !InsertKind(selection->GetSelection()))
        return nullptr;
    CFolderPage* page = selection->GetFolderPage();
    // The view comes from the selection and may not be open any more, so it is checked against the
    // open page views before it is asked for its page. The order of these tests must stay.
    CViewPage* pageView = selection->GetCtrlPage().GetViewPage();
    if (!page || !m_view.IsViewPageOpen(pageView) || pageView->GetFolderPage() != page)
        return nullptr;
    return pageView;
}

void CLayoutArrange::SelectInserted(CWidget* item, CViewPage* pageView, int index) {
    // Selecting looks up the drawn item by its model item, so the caller must have brought the
    // page view up to date before calling this.
    SelectNewItem(item, pageView);
    auto* button = dynamic_cast<CWidgetButton*>(item);
    auto* panel = dynamic_cast<CWidgetPanel*>(item);
    CCommit commit(*m_view.Doc());
    CUndoRedoElement& entry = commit.Modify(button ? UNDO_BUTTON_ADD : panel ? UNDO_PANEL_ADD : 0);
    if (button)
        entry.SetWidgetButton(button);
    else if (panel)
        entry.SetWidgetPanel(panel);
    entry.SetFolderPage(pageView->GetFolderPage());
    // The index is the slot the page gave the new item; with the page it tells the history entry
    // where the item stands.
    entry.SetWidgetIndex(index);
    // The entry is a reference obtained from the commit, so it is filled completely before the
    // push.
    commit.Push();
    m_view.SetActivePageView(false);
    m_view.RebuildTabOrder();
}

void CLayoutArrange::SelectNewItem(CWidget* item, CViewPage* pageView) {
    CCeSelection* selection = izav::views::TheSelection();
    CFolderPage* page = pageView->GetFolderPage();
    // Old selection marks go, in the view and on the page, before the new item is marked. Done
    // afterwards, this would unselect the new item too.
    m_view.UnselectAllWidgets();
    page->ResetAllWidgetsToUnSelectedState();
    izav::views::AddToSelectionPage(m_view.m_selectionPage, nullptr);
    selection->GetCtrlPage().SetFolderPage(page);
    selection->GetCtrlPage().SetViewPage(pageView);
    if (auto* button = dynamic_cast<CWidgetButton*>(item)) {
        selection->GetCtrlButton().SetWidgetButton(button);
        selection->GetCtrlButton().SetViewButton(
            dynamic_cast<CViewButton*>(m_view.FindViewButton(button)));
        selection->SetSelection(SEL_BUTTON, m_view.Doc());
    } else if (auto* panel = dynamic_cast<CWidgetPanel*>(item)) {
        selection->GetCtrlPanel().SetWidgetPanel(panel);
        selection->GetCtrlPanel().SetViewPanel(
            dynamic_cast<CViewPanel*>(m_view.FindViewPanel(panel)));
        selection->SetSelection(SEL_PANEL, m_view.Doc());
    }
    item->SetSelection(true);
    // A single selected item also carries this state, because OnLayOutGroup gathers just those
    // selected items that have it.
    item->SetGrouped(GROUP_MULTI_SELECTION);
    izav::views::AddToSelectionPage(m_view.m_selectionPage, item);
    // The last selected item is the anchor of a later grouping: it decides where the block of
    // members goes.
    m_view.m_lastSelected = item;
}

void CLayoutArrange::OnInsertButton() {
    IZAV_TRACE(TRACE_COMMAND, "CLayoutArrange::OnInsertButton");
    const int fontSize = static_cast<int>(izav::settings::ReadLabelFontSize());
    CViewPage* pageView = InsertTarget();
    if (!pageView)
        return;
    CFolderPage* page = pageView->GetFolderPage();

    std::unique_ptr<CWidgetButton> button;
    // Both the application and its default button may be missing; the built-in button is the
    // fallback.
    if (IApplication* app = App())
        button = app->GetDefaultButton(m_view.Doc());
    if (button) {
        // The default button comes with its own settings, so type, document and font size are set
        // again to suit a new item on this page.
        button->SetButtonType(BUTTON_TYPE_ORDINARY);
        button->SetWidgetType(WIDGET_BUTTON);
        button->SetDocument(m_view.Doc());
        button->SetFontSize(kGalleryFontSize);
    } else {
        button = BuiltInButton(*m_view.Doc(), *page, fontSize);
    }
    // The zoomed size is needed next for the search, so it is worked out first.
    button->RecalculateZoomedCoord();
    const CDimension zoomed = button->GetDimension(true);
    const CPoint place = m_view.FindFreePlace(page, zoomed.GetWidth(), zoomed.GetHeight());
    // Holds the new item's right edge and its top edge, not its bottom: an item 60 wide placed at
    // (20, 30) gives 80 and 30.
    page->SetLastInsertRect(CRect{0, 0, place.x + zoomed.GetWidth(), place.y});

    // The page takes ownership in the next line, so the item is reached through this plain pointer
    // from here on.
    CWidgetButton* raw = button.get();
    const int index = page->AddWidget(std::move(button));
    // The page refused the item. No history entry has been made yet, so there is none to take
    // back.
    if (index < 0)
        return;
    if (place.x < 0 || place.y < 0)
        raw->SetPosition(0, 0, false); // a full page: on top at the corner
    else
        raw->SetPosition(place.x, place.y, true);
    // Needed for a default button, which may bring a label of its own; the built-in one is already
    // blank on such a page.
    if (IsOverviewTemplate(page))
        raw->SetLabel("");
    // Adds and places the drawn item before SelectInserted, which looks for it.
    pageView->AddFinalWidget();
    pageView->RepositionFinalWidget();
    SelectInserted(raw, pageView, index);
}

void CLayoutArrange::OnInsertPanel() {
    IZAV_TRACE(TRACE_COMMAND, "CLayoutArrange::OnInsertPanel");
    const int fontSize = static_cast<int>(izav::settings::ReadLabelFontSize());
    CViewPage* pageView = InsertTarget();
    if (!pageView)
        return;
    CFolderPage* page = pageView->GetFolderPage();

    auto panel = std::make_unique<CWidgetPanel>();
    panel->SetDocument(m_view.Doc());
    panel->SetPosition(0, 0, false);
    panel->SetLabel("New");
    panel->SetWidgetType(WIDGET_PANEL);
    // This size stays when the built-in picture cannot be read below.
    panel->SetDimension(10, 10, false);
    panel->SetFontSize(fontSize);
    // The built-in panel picture only lends its size: the panel itself has
    // no picture, so none is put into the document's store.
    if (const std::optional<CDimension> size = ResourceSize(kPanelBitmap))
        panel->SetDimension(*size, false);
    // Comes after the final size is known, so that the zoomed size follows it.
    panel->RecalculateZoomedCoord();
    panel->SetColor(kWhite);
    panel->SetColorText(kBlack);

    CWidgetPanel* raw = panel.get();
    const int index = page->AddWidget(std::move(panel));
    if (index < 0)
        return;
    raw->SetPosition(0, 0, false); // always the corner: no free place is searched
    // Gives the panel its drawn item, which SelectInserted then looks up.
    m_view.Rebuild(pageView, true);
    SelectInserted(raw, pageView, index);
}

void CLayoutArrange::InsertWidgetFromTree(int kind) {
    IZAV_TRACE(TRACE_COMMAND, "CLayoutArrange::InsertWidgetFromTree");
    CCeSelection* selection = izav::views::TheSelection();
    CFolderPage* page = selection ? selection->GetFolderPage() : nullptr;
    // Any kind other than a button or a panel does nothing, and the page is not opened for it.
    if (!page || !m_view.Doc() || m_view.m_modelLent || (kind != SEL_BUTTON && kind != SEL_PANEL))
        return;
    m_view.OpenPage(page, true);
    CViewPage* view = m_view.FindPageView(page);
    if (!view)
        return;
    // InsertTarget reads the page view from the selection, so it must be set before the insert
    // handler runs. The handler still makes its own tests and may insert nothing.
    selection->GetCtrlPage().SetViewPage(view);
    m_view.m_currentPageView = view;
    if (kind == SEL_BUTTON)
        OnInsertButton();
    else
        OnInsertPanel();
}

// --- Centre ---

void CLayoutArrange::OnToolsCenterHorz() {
    IZAV_TRACE(TRACE_COMMAND, "CLayoutArrange::OnToolsCenterHorz");
    CCeSelection* selection = izav::views::TheSelection();
    // Without a selection the kind is SEL_NONE, which matches none of the cases. A multiple
    // selection that is not a group is not centred either.
    const int kind = selection ? selection->GetSelection() : SEL_NONE;
    if (kind == SEL_BUTTON)
        CenterWidget(true);
    else if (kind == SEL_PANEL)
        CenterWidget(true);
    else if (kind == SEL_GROUP)
        CenterFrame(true);
}

void CLayoutArrange::OnToolsCenterVert() {
    IZAV_TRACE(TRACE_COMMAND, "CLayoutArrange::OnToolsCenterVert");
    CCeSelection* selection = izav::views::TheSelection();
    // The same choice as for the horizontal command, but the false passed on moves the item along
    // y and leaves x alone.
    const int kind = selection ? selection->GetSelection() : SEL_NONE;
    if (kind == SEL_BUTTON)
        CenterWidget(false);
    else if (kind == SEL_PANEL)
        CenterWidget(false);
    else if (kind == SEL_GROUP)
        CenterFrame(false);
}

bool CLayoutArrange::CenterWidget(bool horizontal) {
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || !m_view.Doc() || m_view.m_modelLent ||
        selection->GetDocument() != m_view.Doc())
        return false;
    const int kind = selection->GetSelection();
    CWidget* widget = kind == SEL_BUTTON  ? static_cast<CWidget*>(selection->GetWidgetButton())
                      : kind == SEL_PANEL ? static_cast<CWidget*>(selection->GetWidgetPanel())
                                          : nullptr;
    CFolderPage* page = widget ? widget->GetParentFolder() : nullptr;
    // The item must be drawn and its page open; an item selected on a closed page is not moved.
    if (!widget || !page || !m_view.FindViewWidget(widget) || !m_view.FindPageView(page))
        return false;
    const CDimension pageSize = page->GetDimension(true);
    const CDimension size = widget->GetDimension(true);
    const CPoint at = widget->GetPosition(true);
    // One axis is replaced and the other keeps its value. Sizes and positions here are zoomed: on
    // a page 800 wide an item 61 wide goes to 400 - 30 = 370, both halves being truncated
    // separately.
    CPoint to = at;
    if (horizontal)
        to.x = pageSize.GetWidth() / 2 - size.GetWidth() / 2;
    else
        to.y = pageSize.GetHeight() / 2 - size.GetHeight() / 2;
    // An item already centred leaves no history entry.
    if (to == at)
        return false;

    // The entry keeps the unzoomed position, and it has to be read before SetPosition changes it.
    const CPoint real = widget->GetPosition(false);
    CCommit commit(*m_view.Doc());
    CUndoRedoElement& entry =
        commit.Modify(kind == SEL_BUTTON ? UNDO_BUTTON_POSITION : UNDO_PANEL_POSITION);
    if (kind == SEL_BUTTON) {
        entry.SetWidgetButton(selection->GetWidgetButton());
        entry.SetButtonPosition(real.x, real.y);
    } else {
        entry.SetWidgetPanel(selection->GetWidgetPanel());
        entry.SetPanelPosition(real.x, real.y);
    }
    // Called before and after the move, so that both the old and the new place are repainted.
    m_view.InvalidateSelectedWidgets();
    widget->SetPosition(to.x, to.y, true);
    commit.Hint(CUpdateHint{HINT_SELECTION_POSITION, nullptr, widget}).Push();
    m_view.InvalidateSelectedWidgets();
    return true;
}

bool CLayoutArrange::CenterFrame(bool horizontal) {
    IZAV_TRACE(TRACE_COMMAND, "CLayoutArrange::CenterFrame");
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || !m_view.Doc() || m_view.m_modelLent ||
        selection->GetDocument() != m_view.Doc())
        return false;
    CWidgetFrame* frame = selection->GetWidgetFrame();
    CFolderPage* page = frame ? dynamic_cast<CFolderPage*>(frame->GetParentFolder()) : nullptr;
    CViewPage* pageView = m_view.FindPageView(page);
    if (!frame || !pageView || frame->GetNrOfMembers() == 0)
        return false;
    // The frame's own coordinates are brought up to date before its members are measured and again
    // after they have moved.
    frame->RecalculateFrameCoord();
    CRect united;
    // The group's area is taken from the drawn items in layout coordinates; a member without one
    // does not count towards it, though it is moved with the others.
    for (int m = 0; m < frame->GetNrOfMembers(); ++m)
        if (const CViewWidget* drawn = m_view.FindViewWidget(frame->GetMember(m)))
            united = CRect::Union(united, drawn->GetScrnCoordinates());
    const CRect body = pageView->GetScrnCoordinates();
    const CDimension pageSize = page->GetDimension(true);
    // One distance for the whole group, so its members keep their places relative to each other.
    // With the page at 100 and 800 wide, a group from 150 to 350 gives (100 + 400 - 100) - 150 =
    // 250 and ends up from 400 to 600. A group exactly as wide as the page's view, or as high for
    // the vertical case, keeps d = 0.
    int d = 0;
    if (horizontal && united.Width() != body.Width())
        d = (body.left + pageSize.GetWidth() / 2 - united.Width() / 2) - united.left;
    else if (!horizontal && united.Height() != body.Height())
        d = (body.top + pageSize.GetHeight() / 2 - united.Height() / 2) - united.top;
    if (d == 0)
        return false; // nothing moved: nothing recorded, the document stays as it was

    CCommit commit(*m_view.Doc());
    CUndoRedoElement& entry = commit.Modify(UNDO_FRAME_POSITION);
    entry.SetWidgetFrame(frame);
    // Must come before the loop below, which overwrites the positions the Undo needs.
    entry.SetFrameWidgetPositions(*frame);
    for (int m = 0; m < frame->GetNrOfMembers(); ++m)
        if (CWidget* member = frame->GetMember(m)) {
            // The distance was measured on screen, so it is added to the zoomed position, not the
            // real one.
            const CPoint at = member->GetPosition(true);
            member->SetPosition(horizontal ? at.x + d : at.x, horizontal ? at.y : at.y + d, true);
        }
    // Only where the members and the group's outline were and are is
    // rendered again.
    pageView->RepositionWidgets();
    // The group's drawn rectangle is updated after its members have been repositioned.
    if (CViewFrame* frameView = m_view.FindViewFrame(frame))
        frameView->UpdateScrnCoordinates();
    frame->RecalculateFrameCoord();
    commit.Push();
    return true;
}

// --- Group ---

void CLayoutArrange::OnLayOutGroup() {
    IZAV_TRACE(TRACE_COMMAND, "CLayoutArrange::OnLayOutGroup");
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || !m_view.Doc() || m_view.m_modelLent ||
        selection->GetDocument() != m_view.Doc())
        return;
    CFolderPage* page = selection->GetFolderPage();
    CViewPage* pageView = m_view.FindPageView(page);
    if (!page || !pageView)
        return;
    // When the last selected item is not on this page, the selected item with the highest index
    // takes its role, which is the one drawn last. If nothing is selected, the anchor below stays
    // negative and the command ends.
    if (page->GetWidgetIndex(m_view.m_lastSelected) < 0)
        for (int i = page->GetNrOfWidgets() - 1; i >= 0; --i)
            if (CWidget* item = page->GetWidget(i); item && item->IsSelected()) {
                m_view.m_lastSelected = item;
                break;
            }
    const int anchor = page->GetWidgetIndex(m_view.m_lastSelected);
    // The items of the multiple selection, in page order, and their slots.
    std::vector<CWidget*> members;
    // Runs parallel to the members and is ascending, since the page is walked from its first slot
    // to its last.
    std::vector<int> slots;
    for (int i = 0; i < page->GetNrOfWidgets(); ++i)
        if (CWidget* item = page->GetWidget(i);
            item && item->IsSelected() && item->IsGrouped() == GROUP_MULTI_SELECTION) {
            members.push_back(item);
            slots.push_back(i);
        }
    // A group needs at least two members, and overview templates take none. The active page view
    // is still refreshed on this way out.
    if (IsOverviewTemplate(page) || anchor < 0 || members.size() < 2) {
        m_view.SetActivePageView(false);
        return;
    }

    // The block takes the anchor's place: it starts where the anchor stands,
    // less the members before it, and every member goes back in (clamped),
    // so the page keeps each item exactly once.
    int before = static_cast<int>(members.size()) - 1;
    // Counts the members before the anchor. The last one needs no test, as its index is the
    // starting value, which also serves when the anchor is not among the members.
    for (int j = 0; j + 1 < static_cast<int>(members.size()); ++j)
        if (members[j] == m_view.m_lastSelected) {
            before = j;
            break;
        }
    const int count = page->GetNrOfWidgets();
    // For A B C D E with A, C and E selected and C selected last, the anchor is 2 with one member
    // before it, so the block starts at 1 and the page becomes B A C E D. With E last it starts at
    // 2: B D A C E.
    const int start = std::clamp(anchor - before, 0, count - static_cast<int>(members.size()));
    // The entry keeps where the members were, for the Undo: the page's
    // order is its drawing order, and the file keeps it.
    CCommit commit(*m_view.Doc());
    CUndoRedoElement& entry = commit.Modify(UNDO_FRAME_GROUP);
    if (!page->GetWidgetSet().GatherSlots(slots, start))
        return; // nothing is changed
    // The slots are moved into the entry, so they cannot be used after this line. The start and
    // the number of members passed on in them describe the gathering that was just done.
    entry.SetGatheredSlots(std::move(slots), start, count);

    auto frame = std::make_unique<CWidgetFrame>();
    CWidgetFrame* raw = frame.get();
    for (CWidget* member : members) {
        // From now on DrawFace leaves out the member's own outline, as the frame draws one for the
        // group.
        member->SetGrouped(GROUP_FRAME_MEMBER);
        // Members are added in page order and now stand in consecutive slots, which is what
        // BlockAt needs to move the group as one block.
        raw->AddWidget(member);
    }
    page->AddWidgetFrame(std::move(frame));

    entry.SetFolderPage(page);
    if (auto* button = dynamic_cast<CWidgetButton*>(members.front()))
        entry.SetWidgetButton(button);
    else if (auto* panel = dynamic_cast<CWidgetPanel*>(members.front()))
        entry.SetWidgetPanel(panel);

    // The drawn frame does not exist until the page view is rebuilt, so the lookup comes after it.
    m_view.Rebuild(pageView, true);
    CViewFrame* frameView = m_view.FindViewFrame(raw);
    selection->GetCtrlPage().SetFolderPage(page);
    selection->GetCtrlPage().SetViewPage(pageView);
    selection->GetCtrlFrame().SetWidgetFrame(raw);
    selection->GetCtrlFrame().SetViewFrame(frameView);
    selection->SetSelection(SEL_GROUP, m_view.Doc());
    if (frameView)
        frameView->UpdateScrnCoordinates();
    raw->RecalculateFrameCoord();
    // The selection is now the group, so no single item remains as the anchor.
    m_view.m_lastSelected = nullptr;
    commit.Push();
    m_view.RebuildTabOrder();
    m_view.SetActivePageView(false);
}

void CLayoutArrange::OnLayoutUngroup() {
    IZAV_TRACE(TRACE_COMMAND, "CLayoutArrange::OnLayoutUngroup");
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || !m_view.Doc() || m_view.m_modelLent ||
        selection->GetDocument() != m_view.Doc() || selection->GetSelection() != SEL_GROUP)
        return;
    CWidgetFrame* frame = selection->GetWidgetFrame();
    CFolderPage* page = frame ? dynamic_cast<CFolderPage*>(frame->GetParentFolder()) : nullptr;
    CViewPage* pageView = m_view.FindPageView(page);
    if (!frame || !pageView || frame->GetNrOfMembers() == 0)
        return;
    CViewFrame* frameView = m_view.FindViewFrame(frame);
    // Copied, because the frame leaves the page and is handed to the history entry while the
    // members are still needed for the new selection.
    const std::vector<CWidget*> members = frame->GetMembers().Items();

    // The frame leaves the page (its members get group state 1) and the
    // history entry keeps it; its members stay where they are.
    selection->GetCtrlFrame().SetWidgetFrame(nullptr);
    selection->GetCtrlFrame().SetViewFrame(nullptr);
    // Read while the frame is still in the page's list, since its place could not be found
    // afterwards.
    const int frameIndex = page->GetWidgetFrameIndex(frame);
    std::unique_ptr<CWidgetFrame> taken = page->DeleteFromGroup(frame);
    if (!taken)
        return;
    CCommit commit(*m_view.Doc());
    CUndoRedoElement& entry = commit.Modify(UNDO_FRAME_UNGROUP);
    entry.SetFolderPage(page);
    entry.SetFrameIndex(frameIndex); // its place in the page's list comes back
    // Ownership goes from the page to the history entry, so the frame outlives the ungrouping and
    // an Undo has it to put back.
    entry.KeepFrame(std::move(taken));
    // The drawn group goes with it.
    std::unique_ptr<CViewFrame> droppedView = pageView->UnGroupFrame(frameView);
    // The page view has released the drawn frame, and it is destroyed here, before the selection
    // is filled again.
    droppedView.reset();

    izav::views::AddToSelectionPage(m_view.m_selectionPage, nullptr);
    for (CWidget* member : members)
        if (member) {
            member->SetSelection(true);
            izav::views::AddToSelectionPage(m_view.m_selectionPage, member);
        }
    // The list is not empty, because a frame without members was turned away above. The first
    // member gives the selection its button or panel.
    CWidget* first = members.front();
    if (auto* button = dynamic_cast<CWidgetButton*>(first)) {
        selection->GetCtrlButton().SetWidgetButton(button);
        selection->GetCtrlButton().SetViewButton(
            dynamic_cast<CViewButton*>(m_view.FindViewButton(button)));
    } else if (auto* panel = dynamic_cast<CWidgetPanel*>(first)) {
        selection->GetCtrlPanel().SetWidgetPanel(panel);
        selection->GetCtrlPanel().SetViewPanel(
            dynamic_cast<CViewPanel*>(m_view.FindViewPanel(panel)));
    }
    selection->SetSelection(SEL_SEVERAL, m_view.Doc());
    // The last member becomes the anchor for a Group command that may follow.
    m_view.m_lastSelected = members.back();
    commit.Push();
    m_view.RebuildTabOrder();
}

// --- Z-order ---

void CLayoutArrange::FillUndoForZOrder(CFolderPage* page) {
    IZAV_TRACE(TRACE_FUNCTION, "CLayoutArrange::FillUndoForZOrder");
    if (!m_view.Doc() || !page)
        return;
    // Records and pushes the page's order as it stands now, so it has to be called before the new
    // order is set.
    CCommit commit(*m_view.Doc());
    CUndoRedoElement& entry = commit.Modify(UNDO_ZORDER);
    entry.SetFolderPage(page);
    entry.SetWidgetSet(page->GetWidgetSet());
    commit.Push();
}

namespace {

// The selected item that stands for the selection's block (a group's first
// member) and that block; a null page when the selection has none.
struct ZSelection {
    CFolderPage* page = nullptr;
    Block block;
};

ZSelection SelectedBlock(const CCeSelection& selection) {
    CWidget* item = nullptr;
    // A selection of several loose items falls to the default and gives no block, so the four
    // order commands do nothing with it.
    switch (selection.GetSelection()) {
    case SEL_BUTTON:
        item = selection.GetWidgetButton();
        break;
    case SEL_PANEL:
        item = selection.GetWidgetPanel();
        break;
    case SEL_GROUP:
        // The first member stands for the group; BlockAt finds the rest from it.
        if (const CWidgetFrame* frame = selection.GetWidgetFrame())
            item = frame->GetMember(0);
        break;
    default:
        break;
    }
    CFolderPage* page = item ? item->GetParentFolder() : nullptr;
    const int index = page ? page->GetWidgetIndex(item) : -1;
    if (index < 0)
        return {};
    // A group member moves with its whole group, so groups stay together.
    return ZSelection{page, BlockAt(*page, index)};
}

} // namespace

bool CLayoutArrange::ApplyZOrder(CFolderPage* page, const std::vector<CWidget*>& order) {
    // The page must not be null; the callers have checked it. An order that changes nothing is
    // turned away before a history entry is made.
    const std::vector<CWidget*> current = PageOrder(*page);
    // A damaged page (an empty slot) is left as it is.
    if (order == current || std::count(current.begin(), current.end(), nullptr) > 0)
        return false;
    // The old order is recorded first, as the next line replaces it.
    FillUndoForZOrder(page);
    page->SetWidgetSet(CWidgetRefs{order});
    CViewPage* pageView = m_view.FindPageView(page);
    m_view.Rebuild(pageView, false);
    // The rebuild may leave the selection with drawn items from before it, so they are looked up
    // again by their model items.
    RefillSelectionViews();
    if (pageView)
        m_view.InvalidateRect(m_view.RecalculateRect(pageView->GetScrnCoordinates()), false);
    m_view.RebuildTabOrder();
    return true;
}

void CLayoutArrange::RefillSelectionViews() {
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection)
        return;
    // The three tests are independent, since the selection can hold a button, a panel and a frame
    // at once; whichever is set gets its current drawn item.
    if (CWidgetButton* button = selection->GetWidgetButton())
        selection->GetCtrlButton().SetViewButton(
            dynamic_cast<CViewButton*>(m_view.FindViewButton(button)));
    if (CWidgetPanel* panel = selection->GetWidgetPanel())
        selection->GetCtrlPanel().SetViewPanel(
            dynamic_cast<CViewPanel*>(m_view.FindViewPanel(panel)));
    if (CWidgetFrame* frame = selection->GetWidgetFrame())
        selection->GetCtrlFrame().SetViewFrame(m_view.FindViewFrame(frame));
}

void CLayoutArrange::OnLayoutBringToFront() {
    IZAV_TRACE(TRACE_FUNCTION, "CLayoutArrange::OnLayoutBringToFront");
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || !m_view.Doc() || m_view.m_modelLent ||
        selection->GetDocument() != m_view.Doc())
        return;
    const ZSelection s = SelectedBlock(*selection);
    if (!s.page)
        return;
    // Already in front when the block's last item is the page's last.
    if (s.block.End() == s.page->GetNrOfWidgets())
        return;
    // The full count lies past the end once the block is taken out, and MovedRun clamps it: with 6
    // items and a block of 2, the target 6 becomes 4.
    ApplyZOrder(s.page, MovedRun(PageOrder(*s.page), s.block, s.page->GetNrOfWidgets()));
}

void CLayoutArrange::OnLayoutSendToBack() {
    IZAV_TRACE(TRACE_FUNCTION, "CLayoutArrange::OnLayoutSendToBack");
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || !m_view.Doc() || m_view.m_modelLent ||
        selection->GetDocument() != m_view.Doc())
        return;
    const ZSelection s = SelectedBlock(*selection);
    // A block that starts at 0 is already at the back.
    if (!s.page || s.block.first == 0)
        return;
    ApplyZOrder(s.page, MovedRun(PageOrder(*s.page), s.block, 0));
}

void CLayoutArrange::OnLayoutBringForward() {
    IZAV_TRACE(TRACE_FUNCTION, "CLayoutArrange::OnLayoutBringForward");
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || !m_view.Doc() || m_view.m_modelLent ||
        selection->GetDocument() != m_view.Doc())
        return;
    const ZSelection s = SelectedBlock(*selection);
    if (!s.page || s.block.End() >= s.page->GetNrOfWidgets())
        return;
    // One step: past the next item, or past the next group's whole block.
    const Block next = BlockAt(*s.page, s.block.End());
    // A neighbouring block that would reach back into the moved one is not taken whole; just the
    // single next item is passed.
    const Block ahead = next.first < s.block.End() ? Block{s.block.End(), 1} : next;
    // The block's own size is taken off because MovedRun counts without it. For A B C D E F with
    // the block B C and D E grouped ahead, the target is 5 - 2 = 3 and the result A D E B C F.
    ApplyZOrder(s.page, MovedRun(PageOrder(*s.page), s.block, ahead.End() - s.block.count));
}

void CLayoutArrange::OnLayoutSendBackward() {
    IZAV_TRACE(TRACE_FUNCTION, "CLayoutArrange::OnLayoutSendBackward");
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || !m_view.Doc() || m_view.m_modelLent ||
        selection->GetDocument() != m_view.Doc())
        return;
    const ZSelection s = SelectedBlock(*selection);
    if (!s.page || s.block.first <= 0)
        return;
    // One step: behind the item before, or behind that item's whole group.
    const Block previous = BlockAt(*s.page, s.block.first - 1);
    // The mirror of the test in OnLayoutBringForward: a block that reaches past the item before is
    // cut down to that one item.
    const Block behind = previous.End() > s.block.first ? Block{s.block.first - 1, 1} : previous;
    // No correction is needed here, as the target lies before the block: D at 3 with B C grouped
    // at 1 goes to 1, giving A D B C.
    ApplyZOrder(s.page, MovedRun(PageOrder(*s.page), s.block, behind.first));
}

// --- The command gate ---

std::optional<bool> CLayoutArrange::ArrangeCommandRule(int command) const {
    // A value decides whether the command is enabled; nullopt leaves the question to the document,
    // and is also the answer for a command that is not handled here.
    switch (command) {
    case ID_INSERT_NEW_BUTTON:
    case ID_INSERT_NEW_PANEL:
        // The context menu's entries follow the Insert menu's rules.
        if (m_view.m_modelLent)
            return false;
        if (!m_view.Doc())
            return std::nullopt;
        // The context menu's id is translated to the Insert menu's, so both entries are enabled
        // and disabled together.
        return m_view.Doc()->OnUpdateCommand(command == ID_INSERT_NEW_BUTTON ? ID_INSERT_BUTTON
                                                                             : ID_INSERT_PANEL);
    case ID_INSERT_BUTTON:
    case ID_INSERT_PANEL:
    case ID_LAYOUT_CENTER_VERTICAL:
    case ID_LAYOUT_CENTER_HORIZONTAL:
    case ID_LAYOUT_GROUP:
    case ID_LAYOUT_UNGROUP:
    case ID_LAYOUT_BRING_TO_FRONT:
    case ID_LAYOUT_BRING_FORWARD:
    case ID_LAYOUT_SEND_BACKWARD:
    case ID_LAYOUT_SEND_TO_BACK:
        if (m_view.m_modelLent)
            return false;    // a job holds the model
        return std::nullopt; // the document's rule
    default:
        return std::nullopt;
    }
}

bool CLayoutArrange::RunArrangeCommand(int command) {
    // True means the command belongs here, not that it changed something: a handler that finds no
    // suitable selection returns quietly and the command still counts as handled.
    switch (command) {
    case ID_INSERT_BUTTON:
    case ID_INSERT_NEW_BUTTON:
        OnInsertButton();
        return true;
    case ID_INSERT_PANEL:
    case ID_INSERT_NEW_PANEL:
        OnInsertPanel();
        return true;
    case ID_LAYOUT_CENTER_VERTICAL:
        OnToolsCenterVert();
        return true;
    case ID_LAYOUT_CENTER_HORIZONTAL:
        OnToolsCenterHorz();
        return true;
    case ID_LAYOUT_GROUP:
        OnLayOutGroup();
        return true;
    case ID_LAYOUT_UNGROUP:
        OnLayoutUngroup();
        return true;
    case ID_LAYOUT_BRING_TO_FRONT:
        OnLayoutBringToFront();
        return true;
    case ID_LAYOUT_BRING_FORWARD:
        OnLayoutBringForward();
        return true;
    case ID_LAYOUT_SEND_BACKWARD:
        OnLayoutSendBackward();
        return true;
    case ID_LAYOUT_SEND_TO_BACK:
        OnLayoutSendToBack();
        return true;
    default:
        return false;
    }
}
