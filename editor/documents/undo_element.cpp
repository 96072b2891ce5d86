/*
 * Keeps what one step of the history needs: copied values, references to live objects, and removed
 * objects together with their bitmaps. Keeping a widget or folder drops the link counts it holds
 * on others and moves its bitmaps from the document's store into the entry's own; taking it moves
 * the bitmaps back and hands over ownership. RestoreOutgoingLinks has to follow a take, since only
 * it sets the document and raises the counts again. An entry can be made of parts, which the
 * searches go through recursively before or after the entry's own members.
 */
#include "editor/documents/undo_element.h"

#include <algorithm>

#include "editor/documents/doc_base.h"
#include "editor/model/hardkey.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/model/widget_status_field.h"

namespace {

// Guards the per-state arrays, which are indexed directly once this has passed.
bool ValidState(int state) {
    return state >= 0 && state < CUndoRedoElement::kNrOfButtonStates;
}

// The bitmap fields of a widget as (get, set) over its states: a button's
// four states, a panel's one bitmap, a status field's eight states.
int NrOfBitmapStates(const CWidget& widget) {
    if (dynamic_cast<const CWidgetButton*>(&widget))
        return CUndoRedoElement::kNrOfButtonStates;
    if (dynamic_cast<const CWidgetPanel*>(&widget))
        return 1;
    if (dynamic_cast<const CWidgetStatusField*>(&widget))
        return CWidgetStatusField::kNrOfStates;
    // Any other kind of widget has no bitmap to move, so loops over its states do nothing.
    return 0;
}

int BitmapOf(const CWidget& widget, int state) {
    // A panel has a single bitmap with its own getter, so `state` plays no part for it.
    if (auto* panel = dynamic_cast<const CWidgetPanel*>(&widget))
        return panel->GetPanelBitmap();
    return widget.GetBitmap(state);
}

// Sets the index only: the real dimension stays what it is.
void SetBitmapOf(CWidget& widget, int state, int index) {
    // The setters take a dimension together with the index, so the present one is read first and
    // handed back unchanged.
    const CDimension real = widget.GetDimension(false);
    if (auto* panel = dynamic_cast<CWidgetPanel*>(&widget))
        panel->SetBitmap(index, real);
    else
        widget.SetBitmap(state, index, real);
}

// Moves the widget's bitmaps from one store into another: a copy is added to
// `to` (shared with an identical one), the reference in `from` is dropped.
// A bitmap the target store refuses leaves the state without a bitmap.
void MoveBitmaps(CWidget& widget, CBitmapSet& from, CBitmapSet& to) {
    for (int state = 0; state < NrOfBitmapStates(widget); ++state) {
        const int index = BitmapOf(widget, state);
        if (index < 0)
            continue;
        // The copy is added before the reference in `from` is dropped, because that drop may free
        // the bitmap the pointer names. A bitmap at index 3 of `from` that lands at index 0 of
        // `to` leaves the state with 0.
        const CCeBitmap* bitmap = from.GetBitmap(index);
        const int moved = bitmap ? to.AddBitmap(bitmap) : -1;
        from.RemoveBitmap(index);
        SetBitmapOf(widget, state, moved);
    }
    // An index means something only together with its store, so the store is switched along with
    // the indexes.
    widget.SetBitmapStore(&to);
}

// Visits a page's own widgets first, then the sub-folders at every depth. `fn` must not add or
// remove widgets, since the loop runs by index.
template <class Fn> void ForEachWidget(CFolder& folder, Fn&& fn) {
    if (auto* page = dynamic_cast<CFolderPage*>(&folder)) {
        for (int i = 0; i < page->GetNrOfWidgets(); ++i)
            if (CWidget* widget = page->GetWidget(i))
                fn(*widget);
    }
    for (int i = 0; i < folder.GetNrOfFolders(); ++i)
        if (CFolder* sub = folder.GetFolder(i))
            ForEachWidget(*sub, fn);
}

// Gathers the addresses of a whole subtree: the folder, its hard keys, a page's widgets and
// frames, then the sub-folders. The set is for comparing addresses only.
void CollectFolder(const CFolder& folder, std::unordered_set<const void*>& out) {
    out.insert(&folder);
    for (int i = 0; i < folder.GetNrOfHardkeys(); ++i)
        if (const CHardkey* key = folder.GetHardkey(i))
            out.insert(key);
    if (auto* page = dynamic_cast<const CFolderPage*>(&folder)) {
        for (int i = 0; i < page->GetNrOfWidgets(); ++i)
            if (const CWidget* widget = page->GetWidget(i))
                out.insert(widget);
        for (int i = 0; i < page->GetNrOfWidgetFrames(); ++i)
            out.insert(page->GetWidgetFrame(i));
    }
    for (int i = 0; i < folder.GetNrOfFolders(); ++i)
        if (const CFolder* sub = folder.GetFolder(i))
            CollectFolder(*sub, out);
}

} // namespace

CUndoRedoElement::CUndoRedoElement() = default;

CUndoRedoElement::~CUndoRedoElement() {
    // Kept objects go first (their indexes name the own store), then the
    // rest in reverse declaration order.
    m_parts.clear();
    m_removedLinks.clear();
    m_keptFrames.clear(); // before the members they name
    m_keptSelection.clear();
    m_ownedFrame.reset();
    m_ownedFolder.reset();
    m_ownedWidget.reset();
    m_order.DetachAllWidgets();
}

bool CUndoRedoElement::RefersTo(const void* object) const {
    if (!object)
        return false;
    if (NamesAny(std::unordered_set<const void*>{object}))
        return true;
    // NamesAny does not look inside a kept folder. A button on a page of a kept device is found
    // only here, by collecting all that the entry owns, and that walk is spared when it owns
    // nothing.
    if (OwnsKeptObject()) {
        std::unordered_set<const void*> owned;
        CollectOwned(owned);
        return owned.count(object) > 0;
    }
    return false;
}

// Takes a set, so that many objects can be tested in one pass over the entry. Widgets kept by
// KeepSelectionWidget are found through m_selection, which that method makes name them.
bool CUndoRedoElement::NamesAny(const std::unordered_set<const void*>& objects) const {
    for (const void* ref :
         {static_cast<const void*>(m_button), static_cast<const void*>(m_statusField),
          static_cast<const void*>(m_panel), static_cast<const void*>(m_frame),
          static_cast<const void*>(m_page), static_cast<const void*>(m_device)})
        if (ref && objects.count(ref))
            return true;
    for (CWidget* widget : m_order.Items())
        if (widget && objects.count(widget))
            return true;
    for (const void* ref : m_selection)
        if (ref && objects.count(ref))
            return true;
    for (const void* ref : m_selectionFrames)
        if (ref && objects.count(ref))
            return true;
    // RestoreRemovedLinks writes through the owner pointer, so an entry that holds a removed alias
    // counts as naming the alias's owner.
    for (const CRemovedAlias& link : m_removedLinks)
        if (link.owner && objects.count(link.owner))
            return true;
    for (const auto& part : m_parts)
        if (part->NamesAny(objects))
            return true;
    // A dissolved frame kept here names members that live elsewhere.
    if (m_ownedFrame && !m_ownedFrame->OwnsMembers())
        for (CWidget* member : m_ownedFrame->GetMembers().Items())
            if (member && objects.count(member))
                return true;
    return false;
}

bool CUndoRedoElement::OwnsKeptObject() const {
    if (m_ownedWidget || m_ownedFolder || m_ownedFrame || KeepsSelection())
        return true;
    return std::any_of(m_parts.begin(), m_parts.end(),
                       [](const auto& part) { return part->OwnsKeptObject(); });
}

// A null part is dropped here because the loops over m_parts call through each pointer without a
// test.
void CUndoRedoElement::AddPart(std::unique_ptr<CUndoRedoElement> part) {
    if (part)
        m_parts.push_back(std::move(part));
}

// Hands the parts back last first: after adding A, B and C, the calls give C, B, A and then null,
// which ends a caller's loop.
std::unique_ptr<CUndoRedoElement> CUndoRedoElement::TakeLastPart() {
    if (m_parts.empty())
        return nullptr;
    std::unique_ptr<CUndoRedoElement> part = std::move(m_parts.back());
    m_parts.pop_back();
    return part;
}

// Adds to `out` without clearing it, so that the parts and the entry itself gather into one set.
void CUndoRedoElement::CollectOwned(std::unordered_set<const void*>& out) const {
    for (const auto& part : m_parts)
        part->CollectOwned(out);
    if (m_ownedWidget)
        out.insert(m_ownedWidget.get());
    if (m_ownedFolder)
        CollectFolder(*m_ownedFolder, out);
    for (const auto& widget : m_keptSelection)
        out.insert(widget.get());
    for (const auto& frame : m_keptFrames)
        out.insert(frame.get());
    if (m_ownedFrame) {
        out.insert(m_ownedFrame.get());
        // Members count as owned only while the frame holds them. Those of a dissolved frame live
        // elsewhere, and NamesAny reports them as references.
        if (m_ownedFrame->OwnsMembers())
            for (CWidget* member : m_ownedFrame->GetMembers().Items())
                if (member)
                    out.insert(member);
    }
}

void CUndoRedoElement::SetButtonColors(bool text, int state, COLORREF colour) {
    if (!ValidState(state))
        return;
    (text ? m_textColors : m_backColors)[static_cast<size_t>(state)] = colour;
}

// The 0 for a state out of range is also the value of black, so the result can't tell a caller
// that the state was wrong.
COLORREF CUndoRedoElement::GetButtonColors(bool text, int state) const {
    if (!ValidState(state))
        return 0;
    return (text ? m_textColors : m_backColors)[static_cast<size_t>(state)];
}

// Stores a copy of the bitmap for one state in the entry's own store; null empties the state.
void CUndoRedoElement::SetButtonBitmap(int state, const CCeBitmap* bitmap) {
    IZAV_TRACE_FN("CUndoRedoElement::SetButtonBitmap");
    if (!ValidState(state))
        return;
    int& slot = m_bitmapIndexes[static_cast<size_t>(state)];
    if (!bitmap) {
        if (slot >= 0)
            m_bitmaps.RemoveBitmap(slot);
        slot = -1;
        return;
    }
    // The new bitmap is added before the old reference is dropped. A refusal then leaves the state
    // as it was, and setting the same bitmap again takes its count from 1 to 2 and back to 1,
    // never through 0.
    const int index = m_bitmaps.AddBitmap(bitmap);
    if (index < 0)
        return; // refused: the state keeps what it had
    if (slot >= 0)
        m_bitmaps.RemoveBitmap(slot);
    slot = index;
}

// The bitmap belongs to the entry's store, so the pointer should not be kept past the next change
// of this state.
const CCeBitmap* CUndoRedoElement::GetButtonBitmap(int state) const {
    if (!ValidState(state))
        return nullptr;
    return m_bitmaps.GetBitmap(m_bitmapIndexes[static_cast<size_t>(state)]);
}

// Clones the actions, so that later edits of the device do not reach the copy. Both lists are
// emptied first, which lets a second call replace the first one's result.
void CUndoRedoElement::SetDeviceActions(const CFolderDevice& device) {
    IZAV_TRACE_FN("CUndoRedoElement::SetDeviceActions");
    m_deviceCopy.RemoveAllActions();
    for (int i = 0; i < device.GetNrOfActions(); ++i)
        if (const CAction* action = device.GetAction(i))
            m_deviceCopy.GetActionSet().AddAction(izav::CloneAction(*action));
    m_deviceCopy.SetFunctionID(device.GetFunctionID());
    m_deviceCopy.SetGID(device.GetGID());
    // The hard keys' lists too, in key order: what the hard-key page edits.
    m_deviceCopy.RemoveAllHardkeys();
    for (int k = 0; k < device.GetNrOfHardkeys(); ++k) {
        // A key missing in the device still gets an empty one in the copy, so that index k means
        // the same key in both. With keys at 0 and 2 and none at 1, the copy holds three.
        auto copy = std::make_unique<CHardkey>();
        if (const CHardkey* key = device.GetHardkey(k)) {
            for (int i = 0; i < key->GetNrOfActions(); ++i)
                if (const CAction* action = key->GetAction(i))
                    copy->GetActionSet().AddAction(izav::CloneAction(*action));
            copy->SetFunctionID(key->GetFunctionID());
            copy->SetGID(key->GetGID());
        }
        m_deviceCopy.GetHardkeySet().AddHardkey(std::move(copy));
    }
}

// Copies only the button's actions, replacing those of an earlier call; colours and bitmaps have
// their own setters.
void CUndoRedoElement::CreateCopyWidgetButton(const CWidgetButton& button) {
    IZAV_TRACE_FN("CUndoRedoElement::CreateCopyWidgetButton");
    m_actions.RemoveAllActions();
    // Every kind as it is: a beep keeps the fraction of its tenths.
    for (int i = 0; i < button.GetNrOfActions(); ++i) {
        CAction* action = button.GetAction(i);
        if (!action)
            continue;
        switch (action->GetActionType()) {
        case ACTION_IRCODE:
        case ACTION_ALIAS:
        case ACTION_DELAY:
        case ACTION_BEEP:
            m_actions.AddAction(izav::CloneAction(*action));
            break;
        // An action of another kind is left out and the later ones move up, so an index into the
        // copy need not match the button's.
        default:
            break;
        }
    }
}

// Adds to m_positions without clearing it, and SetSelectionPositions fills the same list: slot i
// is member i only if the list was empty before. A missing member gets a default point so that the
// later slots stay in step.
void CUndoRedoElement::SetFrameWidgetPositions(const CWidgetFrame& frame) {
    for (int i = 0; i < frame.GetNrOfMembers(); ++i) {
        const CWidget* member = frame.GetMember(i);
        m_positions.push_back(member ? member->GetPosition(false) : CPoint{});
    }
}

// Records each member's place in the page's drawing order, so it must run while the members are
// still on the page. Members at page indexes 4 and 7 give {4, 7}; a missing one gives -1 and keeps
// its slot.
void CUndoRedoElement::SetFrameWidgetIndexes(const CWidgetFrame& frame, const CFolderPage& page) {
    m_widgetIndexes.clear();
    for (int i = 0; i < frame.GetNrOfMembers(); ++i) {
        const CWidget* member = frame.GetMember(i);
        m_widgetIndexes.push_back(member ? page.GetWidgetIndex(member) : -1);
    }
}

// An index out of range gives the same default point as a missing member, so callers have to go by
// the member count.
CPoint CUndoRedoElement::GetFrameWidgetPosition(int index) const {
    if (index < 0 || index >= static_cast<int>(m_positions.size()))
        return CPoint{};
    return m_positions[static_cast<size_t>(index)];
}

int CUndoRedoElement::GetFrameWidgetIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(m_widgetIndexes.size()))
        return -1;
    return m_widgetIndexes[static_cast<size_t>(index)];
}

// At most one of the three is expected to be set; if more are, the button wins over the panel and
// the panel over the status field. Null when the entry names no widget.
CWidget* CUndoRedoElement::GetWidget() const {
    if (m_button)
        return m_button;
    if (m_panel)
        return m_panel;
    return m_statusField;
}

// Cuts a widget loose from its document: link counts and document pointer first, then the bitmaps,
// so that the entry's store is the last one set. Without a document there is no store to move
// from, and only the store pointer changes.
void CUndoRedoElement::Detach(CWidget& widget, CDocBase* document) {
    izav::ReleaseOutgoingLinks(widget);
    if (document)
        MoveBitmaps(widget, *document->GetBitmapSet(), m_bitmaps);
    else
        widget.SetBitmapStore(&m_bitmaps);
}

// Takes ownership of a widget already removed from its page. The typed pointer set here stays
// after TakeWidget, so the entry goes on naming the widget once it has left. There is one such
// slot: keeping a second widget destroys the first.
void CUndoRedoElement::KeepWidget(std::unique_ptr<CWidget> widget, CDocBase* document) {
    IZAV_TRACE_FN("CUndoRedoElement::KeepWidget");
    if (!widget)
        return;
    CWidget* raw = widget.get();
    Detach(*raw, document);
    if (auto* button = dynamic_cast<CWidgetButton*>(raw))
        m_button = button;
    else if (auto* panel = dynamic_cast<CWidgetPanel*>(raw))
        m_panel = panel;
    else if (auto* field = dynamic_cast<CWidgetStatusField*>(raw))
        m_statusField = field;
    m_ownedWidget = std::move(widget);
}

void CUndoRedoElement::KeepFolder(std::unique_ptr<CFolder> folder, CDocBase* document) {
    IZAV_TRACE_FN("CUndoRedoElement::KeepFolder");
    if (!folder)
        return;
    CFolder* raw = folder.get();
    // Covers the whole subtree, while the bitmaps below need a walk of their own because each
    // widget carries its own indexes.
    izav::ReleaseOutgoingLinks(*raw);
    ForEachWidget(*raw, [&](CWidget& widget) {
        if (document)
            MoveBitmaps(widget, *document->GetBitmapSet(), m_bitmaps);
        else
            widget.SetBitmapStore(&m_bitmaps);
    });
    if (auto* device = dynamic_cast<CFolderDevice*>(raw))
        m_device = device;
    else if (auto* page = dynamic_cast<CFolderPage*>(raw))
        m_page = page;
    m_ownedFolder = std::move(folder);
}

// Keeps the frame alone, without touching links or bitmaps. It has to run before KeepFrameMember,
// which adds to the frame kept here.
void CUndoRedoElement::KeepFrame(std::unique_ptr<CWidgetFrame> frame) {
    IZAV_TRACE_FN("CUndoRedoElement::KeepFrame");
    if (!frame)
        return;
    m_frame = frame.get();
    m_ownedFrame = std::move(frame);
}

void CUndoRedoElement::KeepFrameMember(std::unique_ptr<CWidget> member, CDocBase* document) {
    // The member came by value, so returning here destroys it.
    if (!member || !m_ownedFrame)
        return;
    CWidget* raw = member.get();
    Detach(*raw, document);
    m_ownedFrame->AddOwnedWidget(std::move(member));
}

// Gives the frame back, and through `members` the widgets it owned, in the frame's order and with
// their bitmaps already in the document's store. For a dissolved frame that owns no members the
// vector is left alone.
std::unique_ptr<CWidgetFrame>
CUndoRedoElement::TakeFrame(CDocBase* document, std::vector<std::unique_ptr<CWidget>>* members) {
    IZAV_TRACE_FN("CUndoRedoElement::TakeFrame");
    if (!m_ownedFrame || !document)
        return nullptr;
    if (m_ownedFrame->OwnsMembers()) {
        std::vector<std::unique_ptr<CWidget>> owned = m_ownedFrame->ReleaseOwnedMembers();
        for (auto& member : owned) {
            if (!member)
                continue;
            MoveBitmaps(*member, m_bitmaps, *document->GetBitmapSet());
            if (members)
                members->push_back(std::move(member));
        }
    }
    // The move empties m_ownedFrame, so a second call answers null, while m_frame still names the
    // frame.
    return std::move(m_ownedFrame);
}

// Null when nothing is kept or no document is given; in the second case the widget stays kept. The
// result still has no document and no counted links.
std::unique_ptr<CWidget> CUndoRedoElement::TakeWidget(CDocBase* document) {
    IZAV_TRACE_FN("CUndoRedoElement::TakeWidget");
    if (!m_ownedWidget || !document)
        return nullptr;
    MoveBitmaps(*m_ownedWidget, m_bitmaps, *document->GetBitmapSet());
    return std::move(m_ownedWidget);
}

std::unique_ptr<CFolder> CUndoRedoElement::TakeFolder(CDocBase* document) {
    IZAV_TRACE_FN("CUndoRedoElement::TakeFolder");
    if (!m_ownedFolder || !document)
        return nullptr;
    // The bitmaps of every widget in the subtree have to return, as the entry's store goes away
    // with the entry.
    ForEachWidget(*m_ownedFolder, [&](CWidget& widget) {
        MoveBitmaps(widget, m_bitmaps, *document->GetBitmapSet());
    });
    return std::move(m_ownedFolder);
}

// Looks for the widget in the parts, then among the kept selection, then in the single slot. Null
// means that it is not kept here, which lets a caller go on to the next place. `object` is only
// compared, never read.
std::unique_ptr<CWidget> CUndoRedoElement::TakeKeptWidget(const CWidget* object,
                                                          CDocBase* document) {
    if (!object || !document)
        return nullptr;
    // Each part has a bitmap store of its own, so the part that holds the widget must do the move
    // itself.
    for (auto& part : m_parts)
        if (auto widget = part->TakeKeptWidget(object, document))
            return widget;
    for (auto it = m_keptSelection.begin(); it != m_keptSelection.end(); ++it) {
        if (it->get() != object)
            continue;
        std::unique_ptr<CWidget> widget = std::move(*it);
        m_keptSelection.erase(it);
        MoveBitmaps(*widget, m_bitmaps, *document->GetBitmapSet());
        return widget;
    }
    if (m_ownedWidget.get() != object)
        return nullptr;
    return TakeWidget(document);
}

void CUndoRedoElement::SetSelection(const std::vector<CWidget*>& widgets,
                                    const std::vector<CWidgetFrame*>& frames) {
    m_selection = widgets;
    // Marks where the caller's references end; KeepSelectionWidget may append others behind them.
    m_selectionGiven = m_selection.size();
    m_selectionFrames = frames;
}

// Needs SetSelection first. Slot i then belongs to selected widget i, provided that m_positions
// was empty.
void CUndoRedoElement::SetSelectionPositions() {
    for (const CWidget* widget : m_selection)
        m_positions.push_back(widget ? widget->GetPosition(false) : CPoint{});
}

// Takes over one widget of a selection. `index` is its former place on the page, and a negative
// value records none.
void CUndoRedoElement::KeepSelectionWidget(std::unique_ptr<CWidget> widget, CDocBase* document,
                                           int index) {
    if (!widget)
        return;
    // The address serves as the key. It stays the same when ownership moves into m_keptSelection
    // below.
    if (index >= 0)
        m_keptIndexes.emplace_back(widget.get(), index);
    Detach(*widget, document);
    // Only the references SetSelection gave can name it already (those added
    // here name items kept here, each once); they usually come in the order
    // the items are kept, so the search starts where the kept items reached.
    const auto given = m_selection.begin() + static_cast<std::ptrdiff_t>(m_selectionGiven);
    // Take A, B, C as given and B kept first: the search starts at A and finds B. A comes next,
    // with the search starting at B, so it is missed up to C. The minimum keeps the start within
    // the given references once more widgets are kept than were given.
    const auto from = m_selection.begin() + static_cast<std::ptrdiff_t>(
                                                std::min(m_keptSelection.size(), m_selectionGiven));
    // The second search covers the part before the start, where A of that example is found;
    // without it A would be named twice. A widget D that is in neither part is appended.
    if (std::find(from, given, widget.get()) == given &&
        std::find(m_selection.begin(), from, widget.get()) == from)
        m_selection.push_back(widget.get());
    // Moved last, since the lines above still read the address from `widget`, and the list's size
    // sets where the next search starts.
    m_keptSelection.push_back(std::move(widget));
}

// The recorded page index of a kept widget, or -1. The list is not emptied by the take methods, so
// the index can still be asked for after the widget has been handed over.
int CUndoRedoElement::GetKeptIndex(const CWidget* widget) const {
    // Asked in the order the items were kept, mostly: the search starts
    // after the last one found and wraps round.
    const size_t count = m_keptIndexes.size();
    for (size_t k = 0; k < count; ++k) {
        // With 4 entries and a start of 3 the order is 3, 0, 1, 2. The remainder also brings a
        // start equal to the count back to 0, and an empty list never reaches this division.
        const size_t at = (m_keptIndexNext + k) % count;
        if (m_keptIndexes[at].first == widget) {
            m_keptIndexNext = at + 1;
            return m_keptIndexes[at].second;
        }
    }
    return -1;
}

// Unlike a widget, a frame has no links or bitmaps to move here. It is added to the selected
// frames unless it is among them already.
void CUndoRedoElement::KeepSelectionFrame(std::unique_ptr<CWidgetFrame> frame, int index) {
    if (!frame)
        return;
    if (index >= 0)
        m_keptFrameIndexes.emplace_back(frame.get(), index);
    if (std::find(m_selectionFrames.begin(), m_selectionFrames.end(), frame.get()) ==
        m_selectionFrames.end())
        m_selectionFrames.push_back(frame.get());
    m_keptFrames.push_back(std::move(frame));
}

// Answers -1 both for a frame not kept here and for one kept without an index.
int CUndoRedoElement::GetKeptFrameIndex(const CWidgetFrame* frame) const {
    for (const auto& [kept, index] : m_keptFrameIndexes)
        if (kept == frame)
            return index;
    return -1;
}

// Hands over all kept widgets that the selection names, and all kept frames. Both vectors are
// appended to, not cleared.
void CUndoRedoElement::TakeSelection(CDocBase* document,
                                     std::vector<std::unique_ptr<CWidget>>& widgets,
                                     std::vector<std::unique_ptr<CWidgetFrame>>& frames) {
    if (!document)
        return;
    // In selection order, whatever order they were kept in.
    if (!m_parts.empty()) {
        // The widgets may be spread over the parts, so each reference is looked up through all of
        // them.
        for (CWidget* ref : m_selection)
            if (auto widget = TakeKeptWidget(ref, document))
                widgets.push_back(std::move(widget));
    } else {
        // The kept items usually come in selection order: each is looked
        // for after the last one found, wrapping round, and the slots they
        // leave are closed once at the end, not once per item.
        const size_t count = m_keptSelection.size();
        size_t next = 0;
        for (CWidget* ref : m_selection) {
            bool found = false;
            // The test of `ref` matters: slots already taken hold null, and a null reference would
            // match one of them. For kept A, B, C and selection B, A, C, B is found at 1, A after
            // trying 2 and 0, and C after trying the emptied slot 1 and then 2.
            for (size_t k = 0; ref && !found && k < count; ++k) {
                const size_t at = (next + k) % count;
                if (m_keptSelection[at].get() != ref)
                    continue;
                std::unique_ptr<CWidget> widget = std::move(m_keptSelection[at]);
                MoveBitmaps(*widget, m_bitmaps, *document->GetBitmapSet());
                widgets.push_back(std::move(widget));
                next = at + 1;
                found = true;
            }
            // Reaches a widget held in the single slot. The loop has ruled out m_keptSelection, so
            // this call erases nothing from it and `count` stays right.
            if (!found)
                if (auto widget = TakeKeptWidget(ref, document))
                    widgets.push_back(std::move(widget));
        }
        // Closes the emptied slots. Kept widgets that the selection does not name remain with the
        // entry.
        std::erase(m_keptSelection, nullptr);
    }
    // Frames come back in the order they were kept, not in selection order.
    for (auto& frame : m_keptFrames)
        frames.push_back(std::move(frame));
    m_keptFrames.clear();
}

// Finds only a folder kept in its own right, not a sub-folder inside a kept one.
std::unique_ptr<CFolder> CUndoRedoElement::TakeKeptFolder(const CFolder* object,
                                                          CDocBase* document) {
    if (!object)
        return nullptr;
    for (auto& part : m_parts)
        if (auto folder = part->TakeKeptFolder(object, document))
            return folder;
    if (m_ownedFolder.get() != object)
        return nullptr;
    return TakeFolder(document);
}

// Appends in the order of removal, which RestoreRemovedLinks relies on. A link without an alias or
// an owner could not be put back and is dropped.
void CUndoRedoElement::KeepRemovedLinks(CRemovedAliases removed) {
    for (CRemovedAlias& link : removed)
        if (link.alias && link.owner)
            m_removedLinks.push_back(std::move(link));
}

void CUndoRedoElement::RestoreRemovedLinks(IModelOwner* document) {
    IZAV_TRACE_FN("CUndoRedoElement::RestoreRemovedLinks");
    // Goes backwards so that each index meets the list as it was at that removal. If X and then Y
    // were taken from index 0 of X, Y, Z, putting back Y and then X gives X, Y, Z again; forwards
    // it would give Y, X, Z.
    for (auto it = m_removedLinks.rbegin(); it != m_removedLinks.rend(); ++it) {
        CActionSet* set = nullptr;
        // The owner is an untyped pointer and ownerKind alone tells what it is. The casts are
        // unchecked, so the kind must be right and the owner still alive.
        switch (it->ownerKind) {
        case CActionSet::OwnerKind::Button:
            set = &static_cast<CWidgetButton*>(it->owner)->GetActionSet();
            break;
        case CActionSet::OwnerKind::Hardkey:
            set = &static_cast<CHardkey*>(it->owner)->GetActionSet();
            break;
        case CActionSet::OwnerKind::Device:
            set = &static_cast<CFolderDevice*>(it->owner)->GetActionSet();
            break;
        case CActionSet::OwnerKind::None:
            break;
        }
        if (!set || !it->alias)
            continue;
        // The index is held to the list's present length: 5 in a list of 3 becomes 3, which
        // appends.
        set->InsertAction(std::min(it->index, set->GetNrOfActions()), std::move(it->alias));
        izav::RestoreOutgoingLinks(*set, document); // counts the alias that came back
    }
    // Every alias has been moved out or skipped by now, so a second call does nothing.
    m_removedLinks.clear();
}

// ---- Link counts of what an object holds ----

namespace izav {

namespace {

// Raises the counts of an alias's targets, all or none: if one that its type needs is missing, no
// count changes. A jump counts page and device, a button alias the button as well, and a hard-key
// alias only key and device.
void RaiseCounts(CActionAlias& alias) {
    CFolderPage* page = alias.GetFolderPage();
    CFolderDevice* device = alias.GetFolderDevice();
    switch (alias.GetAliasType()) {
    case ALIAS_JUMP:
        if (page && device) {
            page->IncreaseLink();
            device->IncreaseLink();
        }
        break;
    case ALIAS_BUTTON:
        if (CWidgetButton* button = alias.GetWidgetButton(); button && page && device) {
            button->IncreaseLink();
            page->IncreaseLink();
            device->IncreaseLink();
        }
        break;
    case ALIAS_HARDKEY:
        if (CHardkey* key = alias.GetHardkey(); key && device) {
            key->IncreaseLink();
            device->IncreaseLink();
        }
        break;
    default:
        break;
    }
}

} // namespace

void ReleaseOutgoingLinks(CActionSet& actions) {
    for (int i = 0; i < actions.GetNrOfActions(); ++i) {
        CAction* action = actions.GetAction(i);
        if (!action)
            continue;
        if (CActionAlias* alias = AsAlias(action))
            alias->ClearLinks(); // nothing for an alias that was not counted
        // The null document doubles as the mark for "not counted", which RestoreOutgoingLinks
        // reads.
        action->SetDocument(nullptr);
    }
}

void RestoreOutgoingLinks(CActionSet& actions, IModelOwner* document) {
    for (int i = 0; i < actions.GetNrOfActions(); ++i) {
        CAction* action = actions.GetAction(i);
        if (!action)
            continue;
        // Read before SetDocument overwrites it. In a list of two aliases where only the second
        // has just come back, the first still has its document and is passed over, so its targets
        // are not counted twice.
        const bool wasCounted = action->GetDocument() != nullptr;
        action->SetDocument(document);
        // Without a document the links stay uncounted, so a later call with one still raises them.
        if (CActionAlias* alias = AsAlias(action); alias && document && !wasCounted)
            RaiseCounts(*alias);
    }
}

// Of the widgets only buttons have an action list released here; the others just lose their
// document.
void ReleaseOutgoingLinks(CWidget& widget) {
    if (auto* button = dynamic_cast<CWidgetButton*>(&widget))
        ReleaseOutgoingLinks(button->GetActionSet());
    widget.SetDocument(nullptr);
}

void RestoreOutgoingLinks(CWidget& widget, IModelOwner* document) {
    // Remembered because setting the document can change the widget's store; with a null document
    // the old one is put back below.
    CBitmapSet* store = widget.GetBitmapStore();
    if (auto* button = dynamic_cast<CWidgetButton*>(&widget))
        RestoreOutgoingLinks(button->GetActionSet(), document);
    widget.SetDocument(document);
    // The indexes were moved into the document's store before this call.
    if (!document)
        widget.SetBitmapStore(store);
    // The zoom may have changed while the widget was away, so its zoomed coordinates are worked
    // out again from the real ones.
    widget.RecalculateZoomedCoord();
}

// The counts are released list by list first, while the tree still has its document.
void ReleaseOutgoingLinks(CFolder& folder) {
    ForEachActionSet(folder, [](CActionSet& set) { ReleaseOutgoingLinks(set); });
    folder.SetDocumentDeep(nullptr);
}

void RestoreOutgoingLinks(CFolder& folder, IModelOwner* document) {
    // Must come before SetDocumentDeep: the counting goes by each action's document still being
    // null, which setting the whole tree's document first could hide.
    ForEachActionSet(folder, [&](CActionSet& set) { RestoreOutgoingLinks(set, document); });
    folder.SetDocumentDeep(document);
    ForEachWidget(folder, [](CWidget& widget) { widget.RecalculateZoomedCoord(); });
}

} // namespace izav
