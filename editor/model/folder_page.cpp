/*
 * Manages the items and frames of a page. Items enter through methods that first set their
 * document and parent folder, then go into m_widgets, which owns them; m_frames owns the frames,
 * which only refer to items. That split sets the order of work: a frame has to drop its reference
 * before the item is deleted. The z-order code builds a complete new pointer order and hands it to
 * Reorder, which accepts or refuses it as a whole. The bulk detach and insert methods form a pair
 * that lets a removal be played back.
 */
#include "editor/model/folder_page.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "editor/model/folder_device.h"
#include "editor/model/model_owner.h"
#include "editor/model/owned_index.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"

CFolderPage::CFolderPage() {
    IZAV_TRACE_FN("CFolderPage::CFolderPage");
}

CFolderPage::~CFolderPage() {
    IZAV_TRACE_FN("CFolderPage::~CFolderPage");
    ForgetAliases();
    RemoveAllWidgets();
}

// ---- items ----

int CFolderPage::AddWidget(std::unique_ptr<CWidget> widget) {
    IZAV_TRACE_FN("CFolderPage::AddWidget");
    if (!widget)
        return -1;
    widget->SetDocument(GetDocument());
    widget->SetParentFolder(this);
    return m_widgets.AddWidget(std::move(widget));
}

bool CFolderPage::InsertWidgetAt(int index, std::unique_ptr<CWidget> widget) {
    IZAV_TRACE_FN("CFolderPage::InsertWidgetAt");
    if (!widget || index < 0)
        return false;
    widget->SetDocument(GetDocument());
    widget->SetParentFolder(this);
    return m_widgets.InsertElement(index, std::move(widget));
}

bool CFolderPage::SetWidget(int index, std::unique_ptr<CWidget>& widget) {
    IZAV_TRACE_FN("CFolderPage::SetWidget");
    if (index < 0 || index >= GetNrOfWidgets())
        return false;
    // Null needs its own path because the code below dereferences the item. The slot itself stays,
    // so later items keep their indexes, and the caller's pointer ends up with the former item
    // just as in an exchange.
    if (!widget) {
        widget = m_widgets.SetWidgetToNULL(index);
        return true;
    }
    widget->SetDocument(GetDocument());
    widget->SetParentFolder(this);
    return m_widgets.SetWidget(index, widget);
}

bool CFolderPage::SetWidgetSet(const CWidgetRefs& order) {
    IZAV_TRACE_FN("CFolderPage::SetWidgetSet");
    std::vector<CWidget*> result;
    result.reserve(static_cast<size_t>(GetNrOfWidgets()));
    // For a page A, B, C, the order C, null, A gives C, B, A and is accepted. The order C, null,
    // null gives C, B, C, which doubles C and loses A, so Reorder refuses it.
    for (int k = 0; k < GetNrOfWidgets(); ++k) {
        CWidget* given = order.GetWidget(k);
        result.push_back(given ? given : m_widgets.GetWidget(k));
    }
    if (!m_widgets.Reorder(result)) {
        IZAV_TRACE(TRACE_ERROR,
                   "CFolderPage::SetWidgetSet: the order is not a permutation of the page");
        return false;
    }
    // Document and parent are written only once Reorder has accepted, so that a refused order
    // leaves foreign items named in it untouched.
    for (CWidget* widget : result) {
        if (!widget)
            continue;
        widget->SetDocument(GetDocument());
        widget->SetParentFolder(this);
    }
    return true;
}

bool CFolderPage::RemoveWidget(int index) {
    IZAV_TRACE_FN("CFolderPage::RemoveWidget");
    // The pointer is taken while the slot still exists, because frames look up their members by
    // pointer. An empty slot gives null: no frame is visited then, but the slot is still removed.
    CWidget* widget = m_widgets.GetWidget(index);
    if (index < 0 || index >= GetNrOfWidgets())
        return false;
    // A deleted item must not stay behind as a frame member.
    if (widget)
        for (auto& frame : m_frames)
            if (frame)
                frame->ForgetMember(widget);
    return m_widgets.RemoveWidget(index);
}

std::unique_ptr<CWidget> CFolderPage::DetachWidget(int index) {
    IZAV_TRACE_FN("CFolderPage::DetachWidget");
    // Makes no ForgetMember call, unlike RemoveWidget: the item lives on with the caller, and a
    // frame that refers to it is not told here.
    return m_widgets.DeleteWidget(index);
}

void CFolderPage::InsertWidgetsAt(std::vector<std::pair<std::unique_ptr<CWidget>, int>> widgets) {
    IZAV_TRACE_FN("CFolderPage::InsertWidgetsAt");
    // The owner data has to be set before the call below, which moves the whole list away. Null
    // entries are passed on as they are.
    for (auto& [widget, index] : widgets)
        if (widget) {
            widget->SetDocument(GetDocument());
            widget->SetParentFolder(this);
        }
    m_widgets.InsertWidgets(std::move(widgets));
}

std::vector<std::pair<std::unique_ptr<CWidget>, int>>
CFolderPage::DetachWidgets(const std::vector<CWidget*>& widgets) {
    IZAV_TRACE_FN("CFolderPage::DetachWidgets");
    // The arithmetic below needs these slots in ascending order without repeats: only then is an
    // item's rank the number of emptied slots in front of it. For a page A, B, C, D and the
    // request C, A, D the slots are 0, 2, 3, and the ranks are A 0, C 1, D 2.
    const std::vector<int> slots = m_widgets.IndicesOf(widgets);
    // Each held item's rank among the slots that empty.
    std::unordered_map<const CWidget*, size_t> rank;
    rank.reserve(slots.size());
    for (size_t r = 0; r < slots.size(); ++r)
        rank.emplace(m_widgets.GetWidget(slots[r]), r);
    // An item leaves at its slot less the items before it that left earlier,
    // counted in a Fenwick tree over the ranks.
    std::vector<int> left(slots.size() + 1, 0);
    std::vector<std::pair<size_t, int>> leaving; // rank, index as it leaves
    leaving.reserve(slots.size());
    for (const CWidget* widget : widgets) {
        const auto it = rank.find(widget);
        if (it == rank.end())
            continue; // not held, or named before
        // The rank is copied out first because the erase invalidates the iterator. Erasing the
        // entry is what makes a second mention of the same item fall through the test above, so no
        // item is taken twice.
        const size_t r = it->second;
        rank.erase(it);
        int before = 0;
        // The tree counts from 1, so rank r sits at position r + 1 and this sum over positions 1
        // to r covers just the lower ranks. The expression i & (~i + 1) isolates the lowest set
        // bit, 2 for i = 6; the query steps down by it and the update steps up.
        for (size_t i = r; i > 0; i -= i & (~i + 1))
            before += left[i];
        for (size_t i = r + 1; i < left.size(); i += i & (~i + 1))
            ++left[i];
        // Continuing the example, C leaves at 2 and A at 0. D has slot 3 with two items gone
        // before it, so it leaves at 1. Played back in reverse, D at 1, A at 0 and C at 2 restore
        // A, B, C, D.
        leaving.emplace_back(r, slots[r] - before);
    }
    // The items are removed only now, since the rank map was filled by reading the slots. Entry r
    // of the result belongs to slots[r], while the list handed back follows the order of the
    // request.
    std::vector<std::unique_ptr<CWidget>> taken = m_widgets.DeleteWidgets(slots);
    std::vector<std::pair<std::unique_ptr<CWidget>, int>> result;
    result.reserve(leaving.size());
    for (const auto& [r, index] : leaving)
        result.emplace_back(std::move(taken[r]), index);
    return result;
}

std::vector<std::unique_ptr<CWidget>> CFolderPage::DetachAllWidgets() {
    IZAV_TRACE_FN("CFolderPage::DetachAllWidgets");
    return m_widgets.DetachAllWidgets();
}

void CFolderPage::RemoveAllWidgets() {
    IZAV_TRACE_FN("CFolderPage::RemoveAllWidgets");
    // Frames first lose their references, so no frame ever points at a freed
    // member, then the items go, then the frames.
    for (auto& frame : m_frames)
        if (frame)
            frame->DetachAllMembers();
    m_widgets.RemoveAllWidgets();
    RemoveAllWidgetSets();
}

// ---- frames ----

CWidgetFrame* CFolderPage::GetWidgetFrame(int index) const {
    if (index < 0 || index >= GetNrOfWidgetFrames())
        return nullptr;
    return m_frames[static_cast<size_t>(index)].get();
}

int CFolderPage::AddWidgetFrame(std::unique_ptr<CWidgetFrame> frame) {
    IZAV_TRACE_FN("CFolderPage::AddWidgetFrame");
    if (!frame)
        return -1;
    frame->SetParentFolder(this);
    m_frames.push_back(std::move(frame));
    return GetNrOfWidgetFrames() - 1;
}

int CFolderPage::InsertWidgetFrameAt(int index, std::unique_ptr<CWidgetFrame> frame) {
    IZAV_TRACE_FN("CFolderPage::InsertWidgetFrameAt");
    if (!frame)
        return -1;
    // With 3 frames, both -1 and 7 become 3 and append; 3 itself is a valid place, the end of the
    // list.
    if (index < 0 || index > GetNrOfWidgetFrames())
        index = GetNrOfWidgetFrames();
    frame->SetParentFolder(this);
    m_frames.insert(m_frames.begin() + index, std::move(frame));
    return index;
}

int CFolderPage::GetWidgetFrameIndex(const CWidgetFrame* frame) const {
    return izav::model::IndexOfOwned(m_frames, frame);
}

CWidgetFrame* CFolderPage::FindIndex(const CWidget* widget) const {
    IZAV_TRACE_FN("CFolderPage::FindIndex");
    if (!widget)
        return nullptr;
    for (const auto& frame : m_frames)
        if (frame && frame->IsMember(widget))
            return frame.get();
    return nullptr;
}

std::unique_ptr<CWidgetFrame> CFolderPage::DeleteFromGroup(CWidgetFrame* frame) {
    IZAV_TRACE_FN("CFolderPage::DeleteFromGroup");
    // The pointer is only compared until it is found in this page's list, so a frame of another
    // page is turned away before its members are touched.
    auto it = std::find_if(m_frames.begin(), m_frames.end(),
                           [frame](const auto& f) { return f && f.get() == frame; });
    if (!frame || it == m_frames.end())
        return nullptr;
    for (int i = 0; i < frame->GetNrOfMembers(); ++i)
        if (CWidget* member = frame->GetMember(i))
            member->SetGrouped(GROUP_MULTI_SELECTION);
    // Ownership moves out before the erase, which would otherwise destroy the frame along with its
    // slot. DeleteWidgetFrame does the same but leaves the group state of the members as it is.
    auto taken = std::move(*it);
    m_frames.erase(it);
    return taken;
}

std::unique_ptr<CWidgetFrame> CFolderPage::DeleteWidgetFrame(int index) {
    IZAV_TRACE_FN("CFolderPage::DeleteWidgetFrame");
    if (index < 0 || index >= GetNrOfWidgetFrames())
        return nullptr;
    auto it = m_frames.begin() + index;
    auto taken = std::move(*it);
    m_frames.erase(it);
    return taken;
}

void CFolderPage::RemoveAllWidgetSets() {
    IZAV_TRACE_FN("CFolderPage::RemoveAllWidgetSets");
    // The list is moved to a local first, so the page already shows no frames while they are being
    // destroyed one by one.
    auto frames = std::move(m_frames);
    m_frames.clear();
    for (auto& frame : frames) {
        if (frame)
            frame->DetachAllMembers();
        frame.reset();
    }
}

// ---- z-order ----

void CFolderPage::SetLastWidget(CWidget* widget) {
    IZAV_TRACE_FN("CFolderPage::SetLastWidget");
    int first = -1;
    // Searches from the back of the page for the first slot, whereas GetWidgetIndex reports the
    // last one; the two differ only if an item sits in several slots. The null test keeps a null
    // argument from matching an empty slot.
    for (int i = 0; i < GetNrOfWidgets(); ++i)
        if (widget && m_widgets.GetWidget(i) == widget) {
            first = i;
            break;
        }
    if (first < 0)
        return;
    m_widgets.MoveWidget(first, GetNrOfWidgets() - 1);
}

void CFolderPage::SetFirstWidget(CWidget* widget) {
    IZAV_TRACE_FN("CFolderPage::SetFirstWidget");
    const int index = m_widgets.GetWidgetIndex(widget);
    if (index < 0)
        return;
    m_widgets.MoveWidget(index, 0);
}

namespace {

// The page indexes of a frame's members, in member order, when they are
// consecutive in that order; empty otherwise.
std::vector<int> BlockOf(const CWidgetSet& widgets, const CWidgetFrame& frame) {
    // Members at 4, 5, 6 give that block; members at 4, 6 or at 5, 4 give an empty one. A frame
    // without members gives an empty one too, so callers can treat empty as a reason to refuse.
    std::vector<int> block;
    for (int m = 0; m < frame.GetNrOfMembers(); ++m) {
        const CWidget* member = frame.GetMember(m);
        const int index = member ? widgets.GetWidgetIndex(member) : -1;
        if (index < 0 || (!block.empty() && index != block.back() + 1))
            return {};
        block.push_back(index);
    }
    return block;
}

} // namespace

bool CFolderPage::MoveWidgetForward(CWidget* widget, CWidget* next) {
    IZAV_TRACE_FN("CFolderPage::MoveWidgetForward");
    const int widgetIndex = GetWidgetIndex(widget);
    const int nextIndex = GetWidgetIndex(next);
    if (widgetIndex < 0 || nextIndex < 0 || widget == next)
        return false;
    CWidgetFrame* widgetFrame = FindIndex(widget);
    CWidgetFrame* nextFrame = FindIndex(next);
    // Two ungrouped items both have a null frame, which must not count as sharing one; hence the
    // test for null first.
    if (widgetFrame && widgetFrame == nextFrame)
        return false;

    // The block that moves, and the one it goes behind, as index ranges.
    int moveFirst = widgetIndex, moveCount = 1;
    if (widgetFrame) {
        const std::vector<int> block = BlockOf(m_widgets, *widgetFrame);
        // The moving range starts at the item's own index, so the item has to be the first member.
        // Led by a later one, the range would run past the frame's block.
        if (block.empty() || block.front() != widgetIndex) {
            IZAV_TRACE(TRACE_ERROR, "CFolderPage::MoveWidgetForward: frame members not "
                                    "consecutive or not led by the item; nothing moved");
            return false;
        }
        moveCount = static_cast<int>(block.size());
    }
    int afterLast = nextIndex;
    if (nextFrame) {
        const std::vector<int> block = BlockOf(m_widgets, *nextFrame);
        if (block.empty()) {
            IZAV_TRACE(TRACE_ERROR, "CFolderPage::MoveWidgetForward: frame members not "
                                    "consecutive; nothing moved");
            return false;
        }
        afterLast = block.back();
    }
    // An anchor inside the moving block would be erased with it; the search below would then end
    // at end(), and inserting at at + 1 would be out of bounds.
    if (afterLast >= moveFirst && afterLast < moveFirst + moveCount)
        return false;

    // Take the moving block out and put it back right after the other one,
    // by identity, so nothing is lost or doubled.
    std::vector<CWidget*> order = m_widgets.CopyWidgets().Items();
    // The anchor is kept as a pointer because the erase shifts indexes. In A, B, C, D, E with
    // frames A-B and C-D, moving A behind C makes D the anchor at index 3. After the erase D is at
    // index 1, and the result is C, D, A, B, E.
    CWidget* anchor = order[static_cast<size_t>(afterLast)];
    std::vector<CWidget*> moving(order.begin() + moveFirst, order.begin() + moveFirst + moveCount);
    order.erase(order.begin() + moveFirst, order.begin() + moveFirst + moveCount);
    auto at = std::find(order.begin(), order.end(), anchor);
    order.insert(at + 1, moving.begin(), moving.end());
    return m_widgets.Reorder(order);
}

// ---- other ----

void CFolderPage::ResetAllWidgetsToUnSelectedState() {
    IZAV_TRACE_FN("CFolderPage::ResetAllWidgetsToUnSelectedState");
    // Only the items selected or marked have anything to clear: the others
    // are free or group members already. The list changes as they are
    // cleared, so a copy is walked.
    const std::vector<CWidget*> marked = GetWidgetSet().MarkedItems();
    for (CWidget* widget : marked) {
        // A frame member keeps its group state, as resetting it would contradict the frame that
        // still lists it; it loses only its selection.
        if (widget->IsGrouped() != GROUP_FRAME_MEMBER)
            widget->SetGrouped(GROUP_FREE);
        widget->SetSelection(false);
    }
}

CFolder* CFolderPage::GetParentFolder() const {
    IZAV_TRACE_FN("CFolderPage::GetParentFolder");
    IModelOwner* document = GetDocument();
    CFolderSet* top = document ? document->GetTopFolders() : nullptr;
    if (!top)
        return nullptr;
    // Looks just one level down, at the direct sub-folders of each top folder, and searches anew
    // at each call, so the answer follows the document's present structure.
    for (int i = 0; i < top->GetNrOfFolders(); ++i) {
        CFolder* folder = top->GetFolder(i);
        if (folder && folder->FindSubFolder(this) >= 0)
            return folder;
    }
    return nullptr;
}

void CFolderPage::ClearLinks(CFolderDevice* device, CRemovedAliases* removed) {
    IZAV_TRACE_FN("CFolderPage::ClearLinks");
    if (!GetDocument())
        return;
    // Every button that an alias names is cleared, even when this page's
    // count says otherwise: a miscount must not leave an alias behind.
    for (int i = 0; i < GetNrOfWidgets(); ++i) {
        // The cast gives null for an empty slot as well as for an item that is not a button, so
        // one test covers both.
        auto* button = dynamic_cast<CWidgetButton*>(GetWidget(i));
        if (button && (button->IsLinked() > 0 || !button->GetAliasLinks().IsEmpty()))
            button->ClearLinks(device, this, removed);
    }
    // Jumps to this page, and links to buttons that named this page while
    // they sat on it.
    if (!GetAliasLinks().IsEmpty())
        izav::RemoveLiveAliases(GetAliasLinks(), izav::LinkRole::Page, GetDocument(), removed);
}
