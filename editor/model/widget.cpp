/*
 * Keeps a page's items in an owning, ordered list and holds each item's geometry both real and
 * zoomed. CWidgetSet owns its items, while CWidgetRefs lists pointers it does not own. An item
 * points back to the set that holds it and reports through that pointer, so the set can keep its
 * lists of selected and marked items and a log of geometry changes. Changes to the list itself go
 * into a second log, as the number of slots left untouched at either end. A reader of either log
 * remembers a position, asks what came since, and must start over when the log has been cut.
 */
#include "editor/model/widget.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "editor/model/folder_page.h"
#include "editor/model/model_owner.h"
#include "editor/model/trace_log.h"

// ---- CWidget ----

CWidget::CWidget() {
    IZAV_TRACE_FN("CWidget::CWidget");
}

CWidget::~CWidget() {
    IZAV_TRACE_FN("CWidget::~CWidget");
    m_aliasLinks.ForgetAll();
    // The document must still be alive if the item holds a bitmap, as the index is given back
    // through it.
    ReleaseBitmap(m_bitmap);
}

// The zoomed place and size, the document and the holder are not copied, so RecalculateZoomedCoord
// has to follow to bring the zoomed values in step.
CWidget& CWidget::operator=(const CWidget& other) {
    IZAV_TRACE_FN("CWidget::operator =");
    if (this == &other)
        return *this;
    m_widgetType = other.m_widgetType;
    m_dimension = other.m_dimension;
    m_x = other.m_x;
    m_y = other.m_y;
    m_fontSize = other.m_fontSize;
    m_colorText = other.m_colorText;
    m_color = other.m_color;
    m_bitmap = other.m_bitmap;
    m_tabStop = other.m_tabStop;
    // Goes through the setters, not by plain assignment, because the holding set's lists have to
    // follow these two fields.
    SetSelection(other.m_selected);
    SetGrouped(other.m_groupState);
    m_linkCount = other.m_linkCount;
    m_gid = other.m_gid;
    m_transparentColorIndex = other.m_transparentColorIndex;
    NoteGeometryChanged();
    return *this;
}

bool CWidget::SetWidgetType(int type) {
    IZAV_TRACE_FN("CWidget::SetWidgetType");
    if (type < WIDGET_BUTTON || type > WIDGET_FRAME)
        return false;
    m_widgetType = type;
    return true;
}

// 0 stands for no document and is passed to the zoom functions as it is.
float CWidget::GetZoomFactor() const {
    return m_document ? m_document->GetZoomFactor() : 0.0f;
}

// Keeps the given size exactly and derives the other one, so any rounding falls on the derived
// side only.
void CWidget::SetDimension(const CDimension& dimension, bool zoomed) {
    IZAV_TRACE_FN("CWidget::SetDimension");
    const float factor = GetZoomFactor();
    m_dimension = zoomed ? izav::ZoomOut(dimension, factor) : dimension;
    m_zoomedDimension = zoomed ? dimension : izav::ZoomIn(dimension, factor);
    NoteGeometryChanged();
}

void CWidget::SetDimension(int width, int height, bool zoomed) {
    SetDimension(CDimension(height, width), zoomed);
}

CPoint CWidget::GetPosition(bool zoomed) const {
    return zoomed ? CPoint{m_zoomedX, m_zoomedY} : CPoint{m_x, m_y};
}

void CWidget::SetPosition(const CPoint& point, bool zoomed) {
    SetPosition(point.x, point.y, zoomed);
}

void CWidget::SetPosition(int x, int y, bool zoomed) {
    IZAV_TRACE_FN("CWidget::SetPosition");
    const float factor = GetZoomFactor();
    if (zoomed) {
        m_zoomedX = x;
        m_zoomedY = y;
        m_x = izav::ZoomOut(x, factor);
        m_y = izav::ZoomOut(y, factor);
    } else {
        m_x = x;
        m_y = y;
        m_zoomedX = izav::ZoomIn(x, factor);
        m_zoomedY = izav::ZoomIn(y, factor);
    }
    // The search for a free place goes on from the last insert; once an item has moved, that
    // starting point no longer holds.
    if (CFolderPage* page = GetHoldingPage())
        page->EmptyLastInsertRect();
    NoteGeometryChanged();
}

// The flag is stored before the set is told, since NoteSelected and NoteMarked read it. A selected
// item belongs in both lists.
void CWidget::SetSelection(bool selected) {
    if (m_selected == selected)
        return;
    m_selected = selected;
    if (m_holder) {
        m_holder->NoteSelected(this);
        m_holder->NoteMarked(this);
    }
}

// Only the marked list depends on the group state, and there only GROUP_MULTI_SELECTION counts.
void CWidget::SetGrouped(int state) {
    if (m_groupState == state)
        return;
    m_groupState = state;
    if (m_holder)
        m_holder->NoteMarked(this);
}

void CWidget::NoteGeometryChanged() {
    if (m_holder)
        m_holder->NoteChanged(this);
}

CFolderPage* CWidget::GetHoldingPage() const {
    return m_holder ? m_holder->GetOwnerPage() : nullptr;
}

// Right and bottom are place plus size: x 10 and width 50 give a right edge of 60, the first
// column the item does not cover.
CRect CWidget::GetZoomedRect() const {
    return CRect{m_zoomedX, m_zoomedY, izav::AddClamped(m_zoomedX, m_zoomedDimension.GetWidth()),
                 izav::AddClamped(m_zoomedY, m_zoomedDimension.GetHeight())};
}

// Starts from the real values, so repeated zooming piles up no rounding errors. It has to run when
// the document's factor changes.
void CWidget::RecalculateZoomedCoord() {
    IZAV_TRACE_FN("CWidget::RecalculateZoomedCoord");
    const float factor = GetZoomFactor();
    m_zoomedX = izav::ZoomIn(m_x, factor);
    m_zoomedY = izav::ZoomIn(m_y, factor);
    m_zoomedDimension = izav::ZoomIn(m_dimension, factor);
    NoteGeometryChanged();
}

bool CWidget::SetFontSize(int size) {
    IZAV_TRACE_FN("CWidget::SetFontSize");
    if (size < 0)
        return false;
    m_fontSize = size;
    return true;
}

// Also notes which bitmap store the item's index belongs to; ReleaseBitmap compares it with the
// store the document has by then.
void CWidget::SetDocument(IModelOwner* document) {
    IZAV_TRACE_FN("CWidget::SetDocument");
    m_document = document;
    m_bitmapStore = document ? document->GetBitmapSet() : nullptr;
}

int CWidget::GetBitmap(int state) const {
    return state == 0 ? m_bitmap : -1;
}

// Only state 0 is accepted. The former index is overwritten, not given back, so RemoveBitmaps has
// to come first if the store should drop it.
bool CWidget::SetBitmap(int state, int bitmap, const CDimension& dimension) {
    IZAV_TRACE_FN("CWidget::SetBitmap");
    if (state != 0)
        return false;
    m_bitmap = bitmap;
    // The zoomed copy follows, so the two never disagree.
    SetDimension(dimension, false);
    return true;
}

// 0 is also black as a COLORREF, so the result does not tell a bad state from black text.
COLORREF CWidget::GetColorText(int state) const {
    return state == 0 ? m_colorText : 0;
}

bool CWidget::SetColorText(int state, COLORREF colour) {
    if (state != 0)
        return false;
    m_colorText = colour;
    return true;
}

COLORREF CWidget::GetColor(int state) const {
    return state == 0 ? m_color : 0;
}

bool CWidget::SetColor(int state, COLORREF colour) {
    if (state != 0)
        return false;
    m_color = colour;
    return true;
}

void CWidget::RemoveBitmaps() {
    IZAV_TRACE_FN("CWidget::RemoveBitmaps");
    ReleaseBitmap(m_bitmap);
}

void CWidget::ReleaseBitmap(int& field) {
    if (field == -1)
        return;
    const int index = field;
    // Cleared before the store is asked, so a second call finds nothing to give back.
    field = -1;
    if (!m_document)
        return;
    // The document may have another store by now, where the same number could name a different
    // bitmap; the index is then only forgotten.
    if (m_document->GetBitmapSet() != m_bitmapStore) {
        IZAV_TRACE(TRACE_FUNCTION, "CWidget::ReleaseBitmap: index of another store kept");
        return;
    }
    m_document->RemoveBitmap(index);
}

// ---- CWidgetRefs ----

CWidget* CWidgetRefs::GetWidget(int index) const {
    if (index < 0 || index >= GetNrOfWidgets())
        return nullptr;
    return m_widgets[static_cast<size_t>(index)];
}

int CWidgetRefs::AddWidget(CWidget* widget) {
    if (!widget)
        return -1;
    m_widgets.push_back(widget);
    return GetNrOfWidgets() - 1;
}

// An index past the end pads with nulls: index 5 in a list of 2 fills slots 2 to 4 and gives a
// count of 6. A null widget is accepted here, though AddWidget refuses it.
bool CWidgetRefs::InsertElement(int index, CWidget* widget) {
    if (index < 0)
        return false;
    if (index >= GetNrOfWidgets()) {
        m_widgets.resize(static_cast<size_t>(index), nullptr);
        m_widgets.push_back(widget);
    } else {
        m_widgets.insert(m_widgets.begin() + index, widget);
    }
    return true;
}

bool CWidgetRefs::SetWidget(int index, CWidget* widget) {
    if (index < 0 || index >= GetNrOfWidgets())
        return false;
    m_widgets[static_cast<size_t>(index)] = widget;
    return true;
}

bool CWidgetRefs::DeleteWidget(int index) {
    if (index < 0 || index >= GetNrOfWidgets())
        return false;
    m_widgets.erase(m_widgets.begin() + index);
    return true;
}

// Searches from the end, so a widget listed twice gives its last index. Null gives -1 even when
// the list has null slots.
int CWidgetRefs::GetWidgetIndex(const CWidget* widget) const {
    if (!widget)
        return -1;
    for (int i = GetNrOfWidgets() - 1; i >= 0; --i)
        if (m_widgets[static_cast<size_t>(i)] == widget)
            return i;
    return -1;
}

// Empty slots are copied as nulls, so an index means the same in both lists. The pointers go stale
// once the set destroys an item.
void CWidgetRefs::CopyWidgets(const CWidgetSet& set) {
    IZAV_TRACE_FN("CWidgetRefs::CopyWidgets");
    m_widgets.clear();
    m_widgets.reserve(static_cast<size_t>(set.GetNrOfWidgets()));
    for (int i = 0; i < set.GetNrOfWidgets(); ++i)
        m_widgets.push_back(set.GetWidget(i));
}

// ---- CWidgetSet ----

CWidgetSet::~CWidgetSet() {
    RemoveAllWidgets();
}

// Adds one entry for each report, so an item may appear several times. 10 items allow 64 entries
// before the cut, 100 items allow 400.
void CWidgetSet::NoteChanged(const CWidget* widget) {
    // Cut once it outgrows the set: an edit of every item (a zoom) is read
    // as "place them all", and memory stays in proportion to the page.
    if (m_changed.size() >= std::max<size_t>(64, 4 * m_widgets.size())) {
        m_changesCut += m_changed.size();
        m_changed.clear();
    }
    m_changed.push_back(widget);
}

// `seen` is a running count that includes the entries already cut: with 64 cut, 70 starts at entry
// 6. False means the details are lost and the caller must treat each item as changed. Entries stay
// when an item leaves the set, so compare a pointer with the held items before following it.
bool CWidgetSet::ChangedSince(std::uint64_t seen, std::vector<const CWidget*>& changed) const {
    if (seen < m_changesCut || seen > ChangesMade())
        return false;
    changed.assign(m_changed.begin() + static_cast<std::ptrdiff_t>(seen - m_changesCut),
                   m_changed.end());
    return true;
}

namespace {

// Lists or unlists `widget` in `list` as `wanted` says, keeping its place
// there in `at`; the last one listed takes the place of one that leaves.
void KeepListed(std::vector<CWidget*>& list, CWidget* widget, int CWidget::*at, bool wanted) {
    const bool listed = widget->*at >= 0;
    if (wanted == listed)
        return;
    if (!listed) {
        widget->*at = static_cast<int>(list.size());
        list.push_back(widget);
        return;
    }
    const auto place = static_cast<size_t>(widget->*at);
    // Moving the last entry down makes removal cheap but gives up the order, which SelectedInOrder
    // restores. Removing A from A B C leaves C B, and C's place becomes 0.
    list[place] = list.back();
    list[place]->*at = static_cast<int>(place);
    list.pop_back();
    // Comes last because the leaving item may itself be the last entry, whose place was just
    // rewritten above.
    widget->*at = -1;
}

} // namespace

void CWidgetSet::NoteSelected(CWidget* widget) {
    KeepListed(m_selectedItems, widget, &CWidget::m_selectedAt, widget->m_selected);
}

// Either reason is enough to be listed, so the item leaves only when neither holds any more.
void CWidgetSet::NoteMarked(CWidget* widget) {
    KeepListed(m_markedItems, widget, &CWidget::m_markedAt,
               widget->m_selected || widget->m_groupState == GROUP_MULTI_SELECTION);
}

// Lists an item at once if it arrives selected or marked. Its two places must be -1, as Release
// leaves them, or KeepListed takes it for listed already.
void CWidgetSet::Hold(CWidget* widget) {
    if (!widget)
        return;
    widget->m_holder = this;
    NoteSelected(widget);
    NoteMarked(widget);
}

// Ignores an item that another set holds. Both lists drop the item whatever its flags say; the
// flags stay, so a later Hold lists it again.
void CWidgetSet::Release(CWidget* widget) {
    if (!widget || widget->m_holder != this)
        return;
    KeepListed(m_selectedItems, widget, &CWidget::m_selectedAt, false);
    KeepListed(m_markedItems, widget, &CWidget::m_markedAt, false);
    widget->m_holder = nullptr;
}

// `head` and `tail` count the slots at the front and back that keep their content: an insert at 1
// into 4 items notes 1 and 3.
void CWidgetSet::NoteListChanged(int head, int tail) {
    if (m_listChanges.size() >= std::max<size_t>(64, 4 * m_widgets.size())) {
        m_listChangesCut += m_listChanges.size();
        m_listChanges.clear();
    }
    m_listChanges.push_back(ListChange{std::max(head, 0), std::max(tail, 0)});
}

// Each end is kept only as far as the smallest count noted. With 10 items, an insert at 3 notes 3
// and 7, a removal at 8 then notes 8 and 2, and the result is head 3 and tail 2.
bool CWidgetSet::UnchangedEndsSince(std::uint64_t seen, int& head, int& tail) const {
    if (seen < m_listChangesCut || seen > ListChangesMade())
        return false;
    // With no change since `seen`, head stays the whole list and the cut below brings tail to 0.
    head = tail = GetNrOfWidgets();
    for (auto it = m_listChanges.begin() + static_cast<std::ptrdiff_t>(seen - m_listChangesCut);
         it != m_listChanges.end(); ++it) {
        head = std::min(head, it->head);
        tail = std::min(tail, it->tail);
    }
    // What was kept at both ends cannot overlap in the list as it is.
    tail = std::min(tail, GetNrOfWidgets() - head);
    return true;
}

// Null means either a bad index or an empty slot, such as SetWidgetToNULL leaves.
CWidget* CWidgetSet::GetWidget(int index) const {
    if (index < 0 || index >= GetNrOfWidgets())
        return nullptr;
    return m_widgets[static_cast<size_t>(index)].get();
}

int CWidgetSet::AddWidget(std::unique_ptr<CWidget> widget) {
    IZAV_TRACE_FN("CWidgetSet::AddWidget");
    if (!widget)
        return -1;
    Hold(widget.get());
    // Noted while the count is still the old one, which is the number of slots in front of the new
    // item.
    NoteListChanged(GetNrOfWidgets(), 0);
    m_widgets.push_back(std::move(widget));
    return GetNrOfWidgets() - 1;
}

bool CWidgetSet::InsertElement(int index, std::unique_ptr<CWidget> widget) {
    IZAV_TRACE_FN("CWidgetSet::InsertElement");
    if (!widget || index < 0)
        return false;
    Hold(widget.get());
    const int count = GetNrOfWidgets();
    NoteListChanged(std::min(index, count), index >= count ? 0 : count - index);
    if (index >= count) {
        // Empty slots fill the gap, so code that walks the list has to expect nulls.
        m_widgets.resize(static_cast<size_t>(index));
        m_widgets.push_back(std::move(widget));
    } else {
        m_widgets.insert(m_widgets.begin() + index, std::move(widget));
    }
    return true;
}

// On success the caller's pointer owns the former item, which may be null; on failure it still
// owns the new one.
bool CWidgetSet::SetWidget(int index, std::unique_ptr<CWidget>& widget) {
    IZAV_TRACE_FN("CWidgetSet::SetWidget");
    if (!widget || index < 0 || index >= GetNrOfWidgets())
        return false;
    auto& slot = m_widgets[static_cast<size_t>(index)];
    NoteListChanged(index, GetNrOfWidgets() - index - 1);
    Release(slot.get());
    Hold(widget.get());
    std::swap(slot, widget);
    return true;
}

// Leaves the slot in place, so the other items keep their indexes; DeleteWidget closes the gap
// instead.
std::unique_ptr<CWidget> CWidgetSet::SetWidgetToNULL(int index) {
    IZAV_TRACE_FN("CWidgetSet::SetWidgetToNULL");
    if (index < 0 || index >= GetNrOfWidgets())
        return nullptr;
    NoteListChanged(index, GetNrOfWidgets() - index - 1);
    auto taken = std::move(m_widgets[static_cast<size_t>(index)]);
    Release(taken.get());
    return taken;
}

bool CWidgetSet::RemoveWidget(int index) {
    IZAV_TRACE_FN("CWidgetSet::RemoveWidget");
    if (index < 0 || index >= GetNrOfWidgets())
        return false;
    DeleteWidget(index).reset();
    return true;
}

std::unique_ptr<CWidget> CWidgetSet::DeleteWidget(int index) {
    IZAV_TRACE_FN("CWidgetSet::DeleteWidget");
    if (index < 0 || index >= GetNrOfWidgets())
        return nullptr;
    NoteListChanged(index, GetNrOfWidgets() - index - 1);
    auto it = m_widgets.begin() + index;
    auto taken = std::move(*it);
    m_widgets.erase(it);
    Release(taken.get());
    return taken;
}

void CWidgetSet::RemoveAllWidgets() {
    IZAV_TRACE_FN("CWidgetSet::RemoveAllWidgets");
    NoteListChanged(0, 0);
    // The list is emptied before the first item is destroyed, and each item is released first, so
    // nothing reached from a destructor finds a dying item in the set.
    auto widgets = std::move(m_widgets);
    m_widgets.clear();
    for (auto& widget : widgets) {
        Release(widget.get());
        widget.reset();
    }
}

// Hands over empty slots too, so indexes in the result match the former list.
std::vector<std::unique_ptr<CWidget>> CWidgetSet::DetachAllWidgets() {
    IZAV_TRACE_FN("CWidgetSet::DetachAllWidgets");
    NoteListChanged(0, 0);
    auto widgets = std::move(m_widgets);
    m_widgets.clear();
    for (auto& widget : widgets)
        Release(widget.get());
    return widgets;
}

int CWidgetSet::GetWidgetIndex(const CWidget* widget) const {
    if (!widget)
        return -1;
    for (int i = GetNrOfWidgets() - 1; i >= 0; --i)
        if (m_widgets[static_cast<size_t>(i)].get() == widget)
            return i;
    return -1;
}

// Returns ascending indexes, the order DeleteWidgets needs. A repeated item gives one index; nulls
// and items not held here give none.
std::vector<int> CWidgetSet::IndicesOf(const std::vector<CWidget*>& items) const {
    std::vector<int> indices;
    if (items.empty())
        return indices;
    // The wanted items in a small open-addressed table: most slots hold none
    // of them, and a miss costs a multiply and a load or two.
    const size_t size = std::bit_ceil(std::max<size_t>(16, 2 * items.size()));
    // The top bits of the product pick the slot: 20 items give a table of 64 and a shift of 58,
    // which leaves 6 bits.
    const int shift = 64 - std::countr_zero(size);
    const auto home = [shift](const CWidget* w) {
        return static_cast<size_t>(
            (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(w)) *
             0x9E3779B97F4A7C15ULL) >>
            shift);
    };
    // At most half the slots get filled, so each probe ends at an empty one; the mask wraps it
    // round the end.
    std::vector<const CWidget*> table(size, nullptr);
    for (const CWidget* w : items) {
        if (!w)
            continue;
        size_t at = home(w);
        while (table[at] && table[at] != w)
            at = (at + 1) & (size - 1);
        table[at] = w;
    }
    for (size_t i = 0; i < m_widgets.size(); ++i) {
        const CWidget* held = m_widgets[i].get();
        if (!held)
            continue;
        for (size_t at = home(held); table[at]; at = (at + 1) & (size - 1))
            if (table[at] == held) {
                indices.push_back(static_cast<int>(i));
                break;
            }
    }
    return indices;
}

std::vector<CWidget*> CWidgetSet::SelectedInOrder() const {
    std::vector<CWidget*> items;
    for (const int i : IndicesOf(m_selectedItems))
        items.push_back(GetWidget(i));
    return items;
}

// `indices` must be ascending, in range and without repeats, which is not checked here. With 1 and
// 3 out of A B C D E, B and D are taken and A C E close up in a single pass.
std::vector<std::unique_ptr<CWidget>> CWidgetSet::DeleteWidgets(const std::vector<int>& indices) {
    IZAV_TRACE_FN("CWidgetSet::DeleteWidgets");
    std::vector<std::unique_ptr<CWidget>> taken;
    if (indices.empty())
        return taken;
    const int count = GetNrOfWidgets();
    NoteListChanged(indices.front(), count - indices.back() - 1);
    taken.reserve(indices.size());
    size_t kept = static_cast<size_t>(indices.front()), next = 0;
    for (size_t i = kept; i < m_widgets.size(); ++i) {
        if (next < indices.size() && static_cast<size_t>(indices[next]) == i) {
            ++next;
            taken.push_back(std::move(m_widgets[i]));
            Release(taken.back().get());
        } else {
            m_widgets[kept++] = std::move(m_widgets[i]);
        }
    }
    m_widgets.resize(kept);
    return taken;
}

// Gives the same list as inserting the items one after another, without shifting it each time. X
// at 1 and then Y at 1 into A B C must give A Y X B C: working backwards, Y gets slot 1, then X
// gets slot 2, the free slot with one free slot before it.
void CWidgetSet::InsertWidgets(std::vector<std::pair<std::unique_ptr<CWidget>, int>> widgets) {
    IZAV_TRACE_FN("CWidgetSet::InsertWidgets");
    // Must come first: further down, an empty incoming slot means that a held item goes there.
    std::erase_if(widgets, [](const auto& placed) { return !placed.first; });
    if (widgets.empty())
        return;
    const size_t count = m_widgets.size();
    const size_t length = count + widgets.size();
    // Each index as the list stands when that item comes.
    std::vector<size_t> at(widgets.size());
    // The list has grown by k items when item k comes, so with 3 held, an index of 9 for the
    // second item becomes 4.
    for (size_t k = 0; k < widgets.size(); ++k)
        at[k] = static_cast<size_t>(
            std::clamp<long long>(widgets[k].second, 0, static_cast<long long>(count + k)));
    // The last to come keeps its index; each one before it takes the slot
    // that is that many free slots in, once the later ones have theirs
    // (a Fenwick tree over the free slots finds it).
    std::vector<int> tree(length + 1, 0);
    for (size_t i = 1; i <= length; ++i) {
        ++tree[i];
        // i & (~i + 1) is the lowest set bit of i, and adding it leads to the next node that
        // covers i (6 leads to 8), so one pass builds the whole tree.
        if (const size_t up = i + (i & (~i + 1)); up <= length)
            tree[up] += tree[i];
    }
    size_t top = 1;
    while (top * 2 <= length)
        top *= 2;
    std::vector<size_t> slot(widgets.size());
    for (size_t k = widgets.size(); k-- > 0;) {
        // The free slot with exactly at[k] free slots before it.
        size_t pos = 0, left = at[k];
        // Tries smaller and smaller steps. For X above, with slot 1 taken and `left` at 1, node 4
        // holds 3 and is refused, node 2 holds 1 and is taken, node 3 holds 1 with nothing left,
        // so pos ends at 2.
        for (size_t step = top; step > 0; step /= 2)
            if (pos + step <= length && static_cast<size_t>(tree[pos + step]) <= left) {
                pos += step;
                left -= static_cast<size_t>(tree[pos]);
            }
        slot[k] = pos; // slot pos (0-based) is tree index pos + 1
        for (size_t i = pos + 1; i <= length; i += i & (~i + 1))
            --tree[i];
    }
    std::vector<std::unique_ptr<CWidget>> incoming(length);
    size_t first = length, last = 0;
    for (size_t k = 0; k < widgets.size(); ++k) {
        Hold(widgets[k].first.get());
        incoming[slot[k]] = std::move(widgets[k].first);
        first = std::min(first, slot[k]);
        last = std::max(last, slot[k]);
    }
    NoteListChanged(static_cast<int>(first), static_cast<int>(length - last - 1));
    // The items that stay fill the other slots in their order.
    std::vector<std::unique_ptr<CWidget>> result(length);
    size_t from = 0;
    // Exactly `count` slots have no newcomer, so `from` stays inside the old list.
    for (size_t i = 0; i < length; ++i)
        result[i] = incoming[i] ? std::move(incoming[i]) : std::move(m_widgets[from++]);
    m_widgets = std::move(result);
}

void CWidgetSet::TakeOrder(std::vector<std::unique_ptr<CWidget>> order,
                           const std::vector<int>& slots, int start) {
    // Before the run and the first slot, and after both, nothing moved.
    const int count = GetNrOfWidgets();
    const int run = static_cast<int>(slots.size());
    const int head = slots.empty() ? count : std::min(start, slots.front());
    const int tail = slots.empty() ? 0 : count - std::max(start + run, slots.back() + 1);
    // For slots 1 and 4 and a run from 2 in six items, both ends are 1. The count is still right
    // because MoveRun empties the old slots without erasing them.
    NoteListChanged(head, tail);
    m_widgets = std::move(order);
}

// Slots must be in range and strictly ascending, and the run must end within the list; MoveRun's
// array accesses rely on it.
bool CWidgetSet::FitsRun(const std::vector<int>& slots, int start) const {
    const int count = GetNrOfWidgets();
    for (size_t k = 0; k < slots.size(); ++k)
        if (slots[k] < 0 || slots[k] >= count || (k > 0 && slots[k] <= slots[k - 1]))
            return false;
    return start >= 0 && start <= count - static_cast<int>(slots.size());
}

// One mapping serves both directions. Gathering slots 1 and 4 of A B C D E F into a run at 2 gives
// A C B E D F, and scattering with the same arguments restores the first order. A refused call
// changes nothing.
bool CWidgetSet::MoveRun(const std::vector<int>& slots, int start, bool gather) {
    if (!FitsRun(slots, start))
        return false;
    // Slot i of the scattered list is slot `at` of the gathered one.
    std::vector<std::unique_ptr<CWidget>> order(m_widgets.size());
    const auto begin = static_cast<size_t>(start);
    size_t next = 0, other = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        size_t at;
        if (next < slots.size() && static_cast<size_t>(slots[next]) == i) {
            at = begin + next++;
        } else {
            // Items outside the run jump over its place once; in the example `other` goes from 2
            // to 4.
            if (other == begin)
                other += slots.size(); // the run's place
            at = other++;
        }
        if (gather)
            order[at] = std::move(m_widgets[i]);
        else
            order[i] = std::move(m_widgets[at]);
    }
    TakeOrder(std::move(order), slots, start);
    return true;
}

bool CWidgetSet::GatherSlots(const std::vector<int>& slots, int start) {
    IZAV_TRACE_FN("CWidgetSet::GatherSlots");
    return MoveRun(slots, start, true);
}

bool CWidgetSet::ScatterRun(int start, const std::vector<int>& slots) {
    IZAV_TRACE_FN("CWidgetSet::ScatterRun");
    return MoveRun(slots, start, false);
}

bool CWidgetSet::SwapWidgets(int a, int b) {
    if (a < 0 || b < 0 || a >= GetNrOfWidgets() || b >= GetNrOfWidgets())
        return false;
    NoteListChanged(std::min(a, b), GetNrOfWidgets() - std::max(a, b) - 1);
    std::swap(m_widgets[static_cast<size_t>(a)], m_widgets[static_cast<size_t>(b)]);
    return true;
}

// `to` is the index the item has afterwards: moving 1 to 3 turns A B C D E into A C D B E.
bool CWidgetSet::MoveWidget(int from, int to) {
    if (from < 0 || to < 0 || from >= GetNrOfWidgets() || to >= GetNrOfWidgets())
        return false;
    NoteListChanged(std::min(from, to), GetNrOfWidgets() - std::max(from, to) - 1);
    auto first = m_widgets.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else if (from > to)
        std::rotate(first + to, first + from, first + from + 1);
    return true;
}

CWidgetRefs CWidgetSet::CopyWidgets() const {
    CWidgetRefs refs;
    refs.CopyWidgets(*this);
    return refs;
}

// Makes its checks before it moves an item: `order` must name each held item once and contain as
// many nulls as there are empty slots. Otherwise it returns false and the list stays as it was.
bool CWidgetSet::Reorder(const std::vector<CWidget*>& order) {
    IZAV_TRACE_FN("CWidgetSet::Reorder");
    if (order.size() != m_widgets.size())
        return false;
    std::unordered_map<CWidget*, size_t> where;
    where.reserve(m_widgets.size());
    size_t nulls = 0;
    for (size_t i = 0; i < m_widgets.size(); ++i) {
        if (!m_widgets[i]) {
            ++nulls;
            continue;
        }
        if (!where.emplace(m_widgets[i].get(), i).second)
            return false;
    }
    size_t orderNulls = 0;
    std::vector<bool> used(m_widgets.size(), false);
    for (CWidget* widget : order) {
        if (!widget) {
            ++orderNulls;
            continue;
        }
        auto it = where.find(widget);
        if (it == where.end() || used[it->second])
            return false;
        used[it->second] = true;
    }
    if (orderNulls != nulls)
        return false;
    std::vector<std::unique_ptr<CWidget>> reordered(m_widgets.size());
    // What stays at both ends, for those who keep a list in step.
    const size_t count = m_widgets.size();
    // Measured before the moves below empty the old slots. Stopping tail at count - head keeps an
    // unchanged list from being counted twice.
    size_t head = 0, tail = 0;
    while (head < count && order[head] == m_widgets[head].get())
        ++head;
    while (tail < count - head && order[count - 1 - tail] == m_widgets[count - 1 - tail].get())
        ++tail;
    NoteListChanged(static_cast<int>(head), static_cast<int>(tail));
    // The checks above guarantee that each lookup finds its item; a null entry leaves its new slot
    // empty.
    for (size_t k = 0; k < order.size(); ++k)
        if (order[k])
            reordered[k] = std::move(m_widgets[where[order[k]]]);
    m_widgets = std::move(reordered);
    return true;
}
