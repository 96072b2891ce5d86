// Page items. CWidget is the common base of buttons, panels, status fields and
// frames: real and zoomed geometry, the per-state bitmap and colour accessors
// that the kinds override (the base serves state 0 only), selection and group
// state, and the link count of an alias target. CWidgetSet owns the items of
// a page in drawing order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "editor/model/geometry.h"
#include "editor/model/links.h"
#include "editor/model/model_codes.h"
#include "editor/model/values.h"

class IModelOwner;
class CBitmapSet;
class CFolderPage;
class CWidgetSet;

// A 32-bit colour value as the files carry it.
using COLORREF = std::uint32_t;

class CWidget {
public:
    CWidget();
    virtual ~CWidget(); // forgets aliases naming it, releases its state-0 bitmap
    CWidget(const CWidget&) = delete;
    // Copies type, real dimension and position, font size, colours, bitmap
    // index, tab stop, selected flag, group state, link count, GID and the
    // transparent colour index; not the transparency, the zoomed values, the
    // document or the parents. Used by the history to copy a frame.
    CWidget& operator=(const CWidget& other);

    int GetWidgetType() const { return m_widgetType; }
    // Accepts 0..4.
    bool SetWidgetType(int type);

    CDimension GetDimension(bool zoomed) const { return zoomed ? m_zoomedDimension : m_dimension; }
    // Sets one copy and derives the other with the document's zoom factor.
    void SetDimension(const CDimension& dimension, bool zoomed);
    void SetDimension(int width, int height, bool zoomed);
    CPoint GetPosition(bool zoomed) const;
    // Sets one copy and derives the other; empties the last-insert rectangle
    // of the page that holds the item.
    void SetPosition(const CPoint& point, bool zoomed);
    void SetPosition(int x, int y, bool zoomed);
    // (zoomed x, zoomed y, zoomed x + zoomed width, zoomed y + zoomed height).
    CRect GetZoomedRect() const;
    // Derives the zoomed position and dimension again from the real ones.
    void RecalculateZoomedCoord();
    // The zoom factor used (the document's; 0 without one, which counts as 1).
    float GetZoomFactor() const;

    bool GetTabStop() const { return m_tabStop; }
    int GetFontSize() const { return m_fontSize; }
    // A negative size is refused.
    bool SetFontSize(int size);
    bool IsSelected() const { return m_selected; }
    // The holding set keeps its selected items in a list of their own.
    void SetSelection(bool selected);
    int IsGrouped() const { return m_groupState; }
    // The holding set lists the items marked as part of a multiple selection.
    void SetGrouped(int state);
    int GetTransparency() const { return m_transparency; }
    void SetTransparency(int mode) { m_transparency = mode; }
    int GetTransparentColorIndex() const { return m_transparentColorIndex; }
    void SetTransparentColorIndex(int index) { m_transparentColorIndex = index; }
    int GetGID() const { return m_gid; }
    void SetGID(int gid) { m_gid = gid; }

    IModelOwner* GetDocument() const { return m_document; }
    // Also records the document's bitmap store as the one this item's bitmap
    // indexes refer to.
    virtual void SetDocument(IModelOwner* document);
    // The stored parent page (set by the page's adding operations; it is not
    // cleared when the item leaves the page).
    CFolderPage* GetParentFolder() const { return m_parentFolder; }
    // The page whose item list holds this item now; null while none does.
    // Never stale, unlike the stored parent.
    CFolderPage* GetHoldingPage() const;
    void SetParentFolder(CFolderPage* page) { m_parentFolder = page; }
    CWidget* GetParentWidget() const { return nullptr; }

    // Child widgets: no operation fills them.
    int GetNrOfWidgets() const { return 0; }
    CWidget* GetWidget(int index) const { return nullptr; }

    int IncreaseLink() { return ++m_linkCount; }
    int DecreaseLink() { return --m_linkCount; }
    int IsLinked() const { return m_linkCount; }
    CAliasLinkList& GetAliasLinks() { return m_aliasLinks; }

    // Per-state accessors; the base serves state 0 only.
    virtual int GetBitmap(int state) const;
    // State 0: stores the index and the dimension as the real dimension (the
    // zoomed one follows); other states false.
    virtual bool SetBitmap(int state, int bitmap, const CDimension& dimension);
    virtual COLORREF GetColorText(int state) const;
    virtual bool SetColorText(int state, COLORREF colour);
    virtual COLORREF GetColor(int state) const;
    virtual bool SetColor(int state, COLORREF colour);

    // Releases the bitmap indexes this item holds in its document's store and
    // sets each released field to -1, so nothing is released twice. Nothing
    // is released when the indexes refer to another store than the
    // document's (an item kept by the history with its own store).
    virtual void RemoveBitmaps();

    // The store the bitmap indexes refer to. SetDocument sets it to the
    // document's store; whoever re-points the indexes to another store (the
    // history, the clipboard) sets it to that store.
    CBitmapSet* GetBitmapStore() const { return m_bitmapStore; }
    void SetBitmapStore(CBitmapSet* store) { m_bitmapStore = store; }

    // The set holding this item, null while none does. Kept by CWidgetSet.
    CWidgetSet* GetHolderSet() const { return m_holder; }

protected:
    // The place or size changed: the holding set logs it for the views.
    void NoteGeometryChanged();
    // Releases one index into the document's store when the item's indexes
    // refer to it; sets the field to -1 either way.
    void ReleaseBitmap(int& field);
    int m_bitmap = -1;

private:
    friend class CWidgetSet;
    CAliasLinkList m_aliasLinks;
    int m_widgetType = -1;
    CDimension m_dimension;
    int m_x = 0;
    int m_y = 0;
    CDimension m_zoomedDimension;
    int m_zoomedX = 0;
    int m_zoomedY = 0;
    int m_fontSize = -1;
    COLORREF m_colorText = 0;
    COLORREF m_color = 0;
    int m_transparentColorIndex = -1;
    int m_transparency = 0;
    bool m_tabStop = true;
    bool m_selected = false;
    // The item's place in its holding set's list of selected items, or -1.
    int m_selectedAt = -1;
    // The same in the list of items selected or marked, or -1.
    int m_markedAt = -1;
    int m_groupState = GROUP_FREE;
    int m_linkCount = 0;
    int m_gid = -1;
    IModelOwner* m_document = nullptr;
    CBitmapSet* m_bitmapStore = nullptr;
    CFolderPage* m_parentFolder = nullptr;
    CWidgetSet* m_holder = nullptr;
};

// A non-owning list of items: a snapshot of a page's drawing order, or a
// frame's members. Holding it never deletes anything.
class CWidgetRefs {
public:
    CWidgetRefs() = default;
    explicit CWidgetRefs(std::vector<CWidget*> widgets) : m_widgets(std::move(widgets)) {}

    int GetNrOfWidgets() const { return static_cast<int>(m_widgets.size()); }
    CWidget* GetWidget(int index) const;
    // Appends; -1 for null.
    int AddWidget(CWidget* widget);
    // Index at or past the end grows the list with empty slots.
    bool InsertElement(int index, CWidget* widget);
    // Replaces (null empties) the reference at an index inside the list.
    bool SetWidget(int index, CWidget* widget);
    bool SetWidgetToNULL(int index) { return SetWidget(index, nullptr); }
    bool DeleteWidget(int index); // removes the slot, closes the gap
    void DetachAllWidgets() { m_widgets.clear(); }
    // The last slot that holds the widget; -1 when none does.
    int GetWidgetIndex(const CWidget* widget) const;
    bool Contains(const CWidget* widget) const { return GetWidgetIndex(widget) >= 0; }
    // Makes this list hold the same references as `set`, in order.
    void CopyWidgets(const CWidgetSet& set);
    const std::vector<CWidget*>& Items() const { return m_widgets; }

private:
    std::vector<CWidget*> m_widgets;
};

// Owns its items; the order is the drawing order (index 0 at the back). Slots
// may be empty after InsertElement past the end or SetWidgetToNULL; every
// walk skips them.
class CWidgetSet {
public:
    explicit CWidgetSet(CFolderPage* ownerPage = nullptr) : m_ownerPage(ownerPage) {}
    ~CWidgetSet();
    CWidgetSet(const CWidgetSet&) = delete; // owning: snapshot with CWidgetRefs
    CWidgetSet& operator=(const CWidgetSet&) = delete;

    int GetNrOfWidgets() const { return static_cast<int>(m_widgets.size()); }
    // Null outside 0..count-1 and for an empty slot.
    CWidget* GetWidget(int index) const;
    // Takes ownership, appends and returns the index; -1 for null.
    int AddWidget(std::unique_ptr<CWidget> widget);
    // Inserts at the index; an index at or past the end grows the array with
    // empty slots before it. False for null or a negative index.
    bool InsertElement(int index, std::unique_ptr<CWidget> widget);
    // Exchanges: for a non-null widget and an index inside the array the set
    // takes it and `widget` receives the previous occupant; else false.
    bool SetWidget(int index, std::unique_ptr<CWidget>& widget);
    // Empties the slot and hands the item back; null out of range.
    std::unique_ptr<CWidget> SetWidgetToNULL(int index);
    // Deletes the item and closes the gap; false out of range.
    bool RemoveWidget(int index);
    // Removes the slot and hands the item back (the gap closes); null out of
    // range. RemoveElement is the same operation (checked here too).
    std::unique_ptr<CWidget> DeleteWidget(int index);
    std::unique_ptr<CWidget> RemoveElement(int index) { return DeleteWidget(index); }
    void RemoveAllWidgets();
    // Empties the set and hands every item back, empty slots included as null.
    std::vector<std::unique_ptr<CWidget>> DetachAllWidgets();
    // The last slot holding the widget; -1 when none does.
    int GetWidgetIndex(const CWidget* widget) const;
    // The slots holding those of `items` the set holds, in the set's order:
    // one pass over the slots that reads no item, so that a page's selection
    // is found in its drawing order without a walk of all its items.
    std::vector<int> IndicesOf(const std::vector<CWidget*>& items) const;
    // Takes out the items at `indices` (ascending, each inside the array) in
    // one pass, closing the gaps, and hands them back in that order.
    std::vector<std::unique_ptr<CWidget>> DeleteWidgets(const std::vector<int>& indices);
    // Inserts the items as InsertElement one after the other at their
    // indexes would, each index clamped to the list as it is then (null
    // items skipped), in one pass over the slots.
    void InsertWidgets(std::vector<std::pair<std::unique_ptr<CWidget>, int>> widgets);
    // Exchanges two slots; false when either index is out of range.
    bool SwapWidgets(int a, int b);
    // Moves the item at `from` to `to` (both inside the array), shifting the
    // ones between.
    bool MoveWidget(int from, int to);
    // Non-owning snapshot of the drawing order.
    CWidgetRefs CopyWidgets() const;
    // Reorders the items to `order`, which must hold exactly the same items
    // (a permutation, empty slots included); false and unchanged otherwise.
    bool Reorder(const std::vector<CWidget*>& order);
    // Moves the items at `slots` (ascending, each inside the array) next to
    // each other in their order, to start at `start` among the others
    // (0 to the count of the others), in one pass that reads no item: what
    // grouping does to its members. False and unchanged otherwise.
    bool GatherSlots(const std::vector<int>& slots, int start);
    // The reverse: the run of as many items as `slots` names, from `start`,
    // goes back to those slots, the others filling the rest in their order.
    bool ScatterRun(int start, const std::vector<int>& slots);

    CFolderPage* GetOwnerPage() const { return m_ownerPage; }

    // The held items whose place or size changed, in the order they changed,
    // so that whoever draws them places only those again, not the page. A
    // reader keeps the count of changes it has read (ChangesMade). The log
    // keeps no more than a few times the set's size: a reader that fell
    // behind its start places every item. Entries are only compared, never
    // followed: an item may have gone since.
    std::uint64_t ChangesMade() const { return m_changesCut + m_changed.size(); }
    // The items changed since `seen` was ChangesMade(); false when they are
    // no longer all known (or `seen` is not one of this set's counts).
    bool ChangedSince(std::uint64_t seen, std::vector<const CWidget*>& changed) const;
    void NoteChanged(const CWidget* widget);

    // The held items that are selected, in no particular order: whoever
    // looks for the selection finds it without a walk of the page.
    const std::vector<CWidget*>& SelectedItems() const { return m_selectedItems; }
    // The same in the set's drawing order (IndicesOf), for what keeps it: a
    // copy, a delete, the drag's selection.
    std::vector<CWidget*> SelectedInOrder() const;
    // The held items that are selected or marked as part of a multiple
    // selection, in no particular order: what clearing the selection touches.
    const std::vector<CWidget*>& MarkedItems() const { return m_markedItems; }

    // Where the list itself changed (items added, removed or reordered), so
    // that whoever keeps a list in step looks only at what changed. A reader
    // keeps the count of list changes it has read (ListChangesMade); like
    // the change log above, the record keeps a few times the set's size.
    std::uint64_t ListChangesMade() const { return m_listChangesCut + m_listChanges.size(); }
    // The first `head` and the last `tail` slots hold what they held when
    // `seen` was ListChangesMade() (the tail perhaps moved as a whole);
    // false when the changes since are no longer all known.
    bool UnchangedEndsSince(std::uint64_t seen, int& head, int& tail) const;

private:
    friend class CWidget;
    void NoteSelected(CWidget* widget);
    void NoteMarked(CWidget* widget);
    // A change of the list that left the first `head` and the last `tail`
    // slots as they were.
    void NoteListChanged(int head, int tail);
    // Takes `order`, the list with the items at `slots` and the run from
    // `start` exchanged (GatherSlots, ScatterRun), recording where it changed.
    void TakeOrder(std::vector<std::unique_ptr<CWidget>> order, const std::vector<int>& slots,
                   int start);
    // Whether `slots` are ascending and inside the array, and a run of as
    // many from `start` among the others fits.
    bool FitsRun(const std::vector<int>& slots, int start) const;
    // GatherSlots (`gather`) or ScatterRun.
    bool MoveRun(const std::vector<int>& slots, int start, bool gather);
    void Hold(CWidget* widget);
    void Release(CWidget* widget);

    std::vector<std::unique_ptr<CWidget>> m_widgets;
    CFolderPage* m_ownerPage;
    std::vector<const CWidget*> m_changed;
    std::uint64_t m_changesCut = 0; // the changes no longer in m_changed
    std::vector<CWidget*> m_selectedItems;
    std::vector<CWidget*> m_markedItems;
    struct ListChange {
        int head, tail;
    };
    std::vector<ListChange> m_listChanges;
    std::uint64_t m_listChangesCut = 0; // the list changes no longer recorded
};
