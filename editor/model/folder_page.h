// A page: one screen of the remote. It owns its items in drawing order (index
// 0 at the back) and the frames that group some of them. The members of a
// frame are items of the page, owned by the page, and sit at consecutive
// indexes in the frame's own member order; the z-order operations keep that
// and refuse (with a level-0 trace) to act when it does not hold.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "editor/model/folder.h"
#include "editor/model/widget.h"

class CFolderDevice;
class CWidgetFrame;

class CFolderPage : public CFolder {
public:
    CFolderPage();
    // Forgets the aliases naming it, deletes its items, then its frames, then
    // runs the CFolder part.
    ~CFolderPage() override;

    // Items.
    int GetNrOfWidgets() const { return m_widgets.GetNrOfWidgets(); }
    CWidget* GetWidget(int index) const { return m_widgets.GetWidget(index); }
    // Gives the item the page's document and the page as parent, appends it
    // (front of the z-order) and returns its index; -1 for null.
    int AddWidget(std::unique_ptr<CWidget> widget);
    // The same, inserting at the index (at or past the end grows the list with
    // empty slots); false for null or a negative index.
    bool InsertWidgetAt(int index, std::unique_ptr<CWidget> widget);
    // Exchanges the item at an existing index with `widget` (null empties the
    // slot); `widget` receives the previous item. False out of range.
    bool SetWidget(int index, std::unique_ptr<CWidget>& widget);
    // Restores a drawing order: slot k takes order[k] where that is not null
    // and keeps its item otherwise. Refused (false, level-0 trace, nothing
    // changed) unless the result holds exactly the page's current items, each
    // once.
    bool SetWidgetSet(const CWidgetRefs& order);
    CWidgetSet& GetWidgetSet() { return m_widgets; }
    const CWidgetSet& GetWidgetSet() const { return m_widgets; }
    // The last slot holding the item; -1 when absent.
    int GetWidgetIndex(const CWidget* widget) const { return m_widgets.GetWidgetIndex(widget); }
    // Deletes the item and closes the gap; false out of range.
    bool RemoveWidget(int index);
    // Removes the slot and hands the item back; null out of range.
    std::unique_ptr<CWidget> DetachWidget(int index);
    std::unique_ptr<CWidget> RemoveWidgetElement(int index) { return DetachWidget(index); }
    // Takes out those of `widgets` the page holds as if one after another in
    // the order given, each with the index it had as it left (where Undo puts
    // it back, the last to leave first), in one pass over the items.
    std::vector<std::pair<std::unique_ptr<CWidget>, int>>
    DetachWidgets(const std::vector<CWidget*>& widgets);
    // Puts the items back as inserting them one after the other at their
    // indexes would (each clamped to the list as it is then; null items are
    // skipped), in one pass over the items: the inverse of DetachWidgets with
    // its result reversed.
    void InsertWidgetsAt(std::vector<std::pair<std::unique_ptr<CWidget>, int>> widgets);
    // Empties the item list and hands every item back.
    std::vector<std::unique_ptr<CWidget>> DetachAllWidgets();
    // Deletes all items, then all frames.
    void RemoveAllWidgets();

    // Frames. The page owns its frames; their members stay page items.
    int GetNrOfWidgetFrames() const { return static_cast<int>(m_frames.size()); }
    // Null out of range.
    CWidgetFrame* GetWidgetFrame(int index) const;
    // Makes the page the frame's parent and appends it; -1 for null.
    int AddWidgetFrame(std::unique_ptr<CWidgetFrame> frame);
    // The same at a place in the list (clamped to it; a negative index
    // appends), so that a frame put back goes where it was. The index it
    // got; -1 for null.
    int InsertWidgetFrameAt(int index, std::unique_ptr<CWidgetFrame> frame);
    // The frame's place in the list; -1 when it is not this page's.
    int GetWidgetFrameIndex(const CWidgetFrame* frame) const;
    // The first frame whose members include the item; null when none.
    CWidgetFrame* FindIndex(const CWidget* widget) const;
    // Ungroups: every member gets group state 1 and the frame leaves the list;
    // the caller receives it (null when the frame is not this page's).
    std::unique_ptr<CWidgetFrame> DeleteFromGroup(CWidgetFrame* frame);
    // Removes the frame slot and hands the frame back; null out of range.
    std::unique_ptr<CWidgetFrame> DeleteWidgetFrame(int index);
    // Deletes every frame (their members, owned by the page, stay).
    void RemoveAllWidgetSets();

    // Z-order.
    // Bring to front: the first slot holding the item moves to the last index.
    void SetLastWidget(CWidget* widget);
    // Send to back: the item moves to index 0; nothing when it is absent.
    void SetFirstWidget(CWidget* widget);
    // One step forward, moving whole frames: the item (or its frame's block)
    // goes right after `next` (or after next's frame's block). Refused, with
    // nothing changed, when either is missing, both are in one frame, or a
    // frame's members are not consecutive in member order.
    bool MoveWidgetForward(CWidget* widget, CWidget* next);

    int GetMaxNrOfWidgets() const { return m_maxNrOfWidgets; }
    void SetMaxNrOfWidgets(int count) { m_maxNrOfWidgets = count; }
    int GetMaxSizeKB() const { return m_maxSizeKB; }
    void SetMaxSizeKB(int size) { m_maxSizeKB = size; }
    void SetHidden(bool hidden) { m_hidden = hidden; }
    bool IsHidden() const { return m_hidden; }
    bool HasLinks() const { return m_hasLinks; }
    void SetHasLinks(bool hasLinks) { m_hasLinks = hasLinks; }

    // Where the layout view's search for a free place starts; empty when the
    // page is made and whenever one of its items is positioned.
    CRect GetLastInsertRect() const { return m_lastInsertRect; }
    void SetLastInsertRect(const CRect& rect) { m_lastInsertRect = rect; }
    void EmptyLastInsertRect() { m_lastInsertRect.SetRectEmpty(); }

    // Every item: state 1 becomes 0 (frame members keep 2), selection cleared.
    void ResetAllWidgetsToUnSelectedState();

    // The top folder of the document whose sub-folders hold this page; null
    // without a document or when none does (a page held by the history or the
    // clipboard). This hides CFolder::GetParentFolder, the stored parent,
    // which GetHoldingFolder also answers.
    CFolder* GetParentFolder() const;
    CFolder* GetHoldingFolder() const { return CFolder::GetParentFolder(); }

    // Before the page is deleted or detached: removes every alias of the live
    // configuration that names this page or one of its buttons; with
    // `removed` they are handed over instead of deleted.
    void ClearLinks(CFolderDevice* device, CRemovedAliases* removed = nullptr);

private:
    CWidgetSet m_widgets{this};
    int m_maxSizeKB = 0;
    int m_maxNrOfWidgets = 0;
    bool m_hidden = false;
    std::vector<std::unique_ptr<CWidgetFrame>> m_frames;
    bool m_hasLinks = false;
    CRect m_lastInsertRect;
};
