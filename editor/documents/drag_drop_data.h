// The application's drag-and-drop transfer object. Nothing travels through
// the platform's drag data: the drag source (a page of the layout view, or
// the gallery) fills this object, runs the platform's drag loop and reads
// back what the drop target reported; the drop targets read the content
// while the item moves over them and build the dropped objects with the
// paste operations of its own clipboard. The fields are the contract between
// those windows; the object itself holds no logic beyond keeping its
// references from outliving what they name.
//
// UI thread only; one drag at a time.
#pragma once

#include <memory>
#include <vector>

#include "editor/documents/clipboard.h"
#include "editor/model/geometry.h"
#include "editor/model/widget.h"

class CDocBase;
class CWidgetFrame;
class IModelOwner;
class IPageView;

// The items of the current multiple selection of one page, and the frames
// among them. It only refers to them: they belong to their own page, which
// stays their holder, so a listed item is never deleted or re-parented here.
class CSelectionPage {
public:
    CSelectionPage() = default;
    CSelectionPage(const CSelectionPage&) = delete; // a list of references of one selection
    CSelectionPage& operator=(const CSelectionPage&) = delete;

    int GetNrOfWidgets() const { return m_widgets.GetNrOfWidgets(); }
    CWidget* GetWidget(int index) const { return m_widgets.GetWidget(index); }
    // Appends a reference; -1 for null. The first item names the document
    // the list belongs to.
    int AddWidget(CWidget* widget);
    int GetWidgetIndex(const CWidget* widget) const { return m_widgets.GetWidgetIndex(widget); }
    bool Contains(const CWidget* widget) const { return m_widgets.Contains(widget); }
    const CWidgetRefs& GetWidgets() const { return m_widgets; }

    int GetNrOfWidgetFrames() const { return static_cast<int>(m_frames.size()); }
    // Null out of range.
    CWidgetFrame* GetWidgetFrame(int index) const;
    int AddWidgetFrame(CWidgetFrame* frame);

    // Drop references; nothing is deleted.
    void RemoveAllWidgets();
    void RemoveAllWidgetFrames() { m_frames.clear(); }
    void RemoveAll();

    // The document of the listed items (null while the list is empty).
    IModelOwner* GetDocument() const { return m_document; }

private:
    CWidgetRefs m_widgets;
    std::vector<CWidgetFrame*> m_frames;
    IModelOwner* m_document = nullptr;
};

// What the views keep to draw the dragged item (an offscreen surface); the
// object only holds it between drags and frees it when asked.
class IDragSurface {
public:
    virtual ~IDragSurface() = default;
};

class CDragDropData {
public:
    CDragDropData();
    // Lets go of every reference (the listed items live on in their pages),
    // then the clipboard's copies go.
    virtual ~CDragDropData();
    CDragDropData(const CDragDropData&) = delete; // the one transfer object
    CDragDropData& operator=(const CDragDropData&) = delete;

    // The screen rectangle the dragged item was last drawn in (the views
    // call it the last outline); emptied at drag start.
    CRect GetDrawnRect() const { return m_drawnRect; }
    void SetDrawnRect(const CRect& rect) { m_drawnRect = rect; }
    void EmptyDrawnRect() { m_drawnRect.SetRectEmpty(); }

    // The open page view the drop goes to, and the one the drag started from
    // (null for a drag from the gallery). Not owned.
    IPageView* GetTargetPageView() const { return m_targetPageView; }
    void SetTargetPageView(IPageView* view);
    IPageView* GetSourcePageView() const { return m_sourcePageView; }
    void SetSourcePageView(IPageView* view);

    // From the cursor to the dragged item's (or anchor's) top-left corner.
    CPoint GetDragOffset() const { return m_dragOffset; }
    void SetDragOffset(int x, int y) { m_dragOffset = CPoint{x, y}; }
    void SetDragOffset(const CPoint& offset) { m_dragOffset = offset; }

    // What is being dragged; the drop targets empty it after a drop.
    CClipboard& GetClipboard() { return m_clipboard; }
    const CClipboard& GetClipboard() const { return m_clipboard; }

    // Copy when true, move when false.
    bool IsCopy() const { return m_copy; }
    void SetCopy(bool copy) { m_copy = copy; }
    // Set by the drop target when it took the content.
    bool IsDropped() const { return m_dropped; }
    void SetDropped(bool dropped) { m_dropped = dropped; }
    // Set when the layout view hid the dragged items on their page during a
    // move (the views call it the drag-over flag).
    bool IsSourceHidden() const { return m_sourceHidden; }
    void SetSourceHidden(bool hidden) { m_sourceHidden = hidden; }
    // Shift and Ctrl held at the start of a button, frame or selection drag:
    // the dragged image gets a highlighted border (the views call it the
    // transfer-actions flag).
    bool IsHighlight() const { return m_highlight; }
    void SetHighlight(bool highlight) { m_highlight = highlight; }

    // The member under the cursor at the start of a frame or selection drag.
    // Not owned.
    CWidget* GetAnchorItem() const { return m_anchorItem; }
    void SetAnchorItem(CWidget* item);

    // The current multiple selection of the active page (references only).
    CSelectionPage& GetSelectionPage() { return m_selectionPage; }
    const CSelectionPage& GetSelectionPage() const { return m_selectionPage; }

    // The views' drawing surface, kept between drags; null until they made one.
    IDragSurface* GetDrawingSurface() const { return m_surface.get(); }
    void SetDrawingSurface(std::unique_ptr<IDragSurface> surface) {
        m_surface = std::move(surface);
    }
    void ReleaseDrawingSurface() { m_surface.reset(); }

    // A page view is closing: references to it are cleared.
    void OnPageViewClosing(const IPageView* view);
    // A document is going: the clipboard forgets it, and the page views,
    // anchor item and selection that belong to it are let go (without
    // looking at them, since they may already be gone).
    void OnDocumentDestroyed(const CDocBase* document);

private:
    CRect m_drawnRect;
    IPageView* m_targetPageView = nullptr;
    IModelOwner* m_targetDocument = nullptr;
    IPageView* m_sourcePageView = nullptr;
    IModelOwner* m_sourceDocument = nullptr;
    CPoint m_dragOffset;
    CClipboard m_clipboard;
    bool m_copy = false;
    bool m_dropped = false;
    bool m_sourceHidden = false;
    bool m_highlight = false;
    CWidget* m_anchorItem = nullptr;
    IModelOwner* m_anchorDocument = nullptr;
    CSelectionPage m_selectionPage;
    std::unique_ptr<IDragSurface> m_surface;
};
