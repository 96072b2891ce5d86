// The drawn page of an open page (CViewPage) and the drawn group of items
// (CViewFrame). A page view owns the drawn items of its page's buttons,
// panels and status fields and one frame view per group; it knows where its
// body, caption and close box lie; it renders the page into a bitmap of its
// own (only what a drawing shows of it) when its repaint flag is set or a
// part of it waits, and copies that bitmap otherwise; it
// computes the grid points that dragged items snap to; and it keeps the
// page's items in Tab order (references only). UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/region.h>

#include "editor/documents/view_services.h"
#include "editor/model/widget.h"
#include "editor/views/items/view_folder.h"
#include "editor/views/items/view_widget.h"

class CFolderPage;
class CWidgetFrame;
class IViewCanvas;

// The drawn group: its members are drawn items that the page view owns; its
// rectangle is their union, recomputed whenever it is painted.
class CViewFrame : public CViewWidget {
public:
    CViewFrame();
    int GetNrOfWidgets() const { return m_members.GetNrOfWidgets(); }
    CViewWidget* GetWidget(int index) const { return m_members.GetWidget(index); }
    // The member list (references only); setting replaces it, deleting nothing.
    void SetViewWidgetSet(const CViewWidgetRefs& members) { m_members = members; }
    CViewWidgetRefs& GetViewWidgetSet() { return m_members; }
    const CViewWidgetRefs& GetViewWidgetSet() const { return m_members; }
    void SetWidgetFrame(CWidgetFrame* frame) { m_frame = frame; }
    CWidgetFrame* GetWidgetFrame() const { return m_frame; }

    // The union of the members' rectangles, from the empty rectangle.
    void UpdateScrnCoordinates();
    // The members' rectangles together with the outline a selected group
    // gets; worked out again only once an item took another place or a
    // member list changed, so that each member of a large group asking for
    // its group's area does not cost a walk of the group.
    const CRect& Area() const;
    // The outline around all members when the group's first member is
    // selected, then the members.
    void Draw(wxDC& dc) override;
    // The same where only the layout rectangles `parts` are drawn (null for
    // all): the members that reach into one of them alone.
    void DrawWithin(wxDC& dc, const std::vector<CRect>* parts);
    void DrawAllWidgets(wxDC& dc);

private:
    CViewWidgetRefs m_members;
    CWidgetFrame* m_frame = nullptr;
    mutable CRect m_area;
    mutable bool m_areaKnown = false;
    mutable std::uint64_t m_areaPlaces = 0;  // the place changes it was worked out at
    mutable std::uint64_t m_areaMembers = 0; // and the member list changes
};

class CViewPage : public CViewFolder, public IPageView {
public:
    static constexpr int kMinCaptionHeight = 14;
    // A page whose bitmap would be larger than this is not drawn.
    static constexpr int kMaxBufferSide = 8192;
    static constexpr long long kMaxBufferPixels = 16ll * 1024 * 1024;
    // Grid settings beyond this are taken as this many.
    static constexpr int kMaxGridDivisions = 200;

    CViewPage();
    // Lets go of every reference into it (selection, transfer object), then
    // deletes its item and frame views.
    ~CViewPage() override;

    void SetFolderPage(CFolderPage* page) { m_page = page; }
    CFolderPage* GetFolderPage() const override { return m_page; }
    CRect GetScrnCoordinates() const override { return CViewFolder::GetScrnCoordinates(); }

    // The window this page is shown in (not owned); null draws nowhere.
    void SetCanvas(IViewCanvas* canvas) { m_canvas = canvas; }
    IViewCanvas* GetCanvas() const { return m_canvas; }

    // --- Item views ---
    int GetNrOfWidgets() const { return m_items.GetNrOfWidgets(); }
    // Sets the repaint flag, takes the item, appends it; -1 for null.
    int AddWidget(std::unique_ptr<CViewWidget> widget);
    CViewWidget* GetWidget(int index) const { return m_items.GetWidget(index); }
    // Sets the repaint flag and deletes the item (it also leaves any frame
    // view); false out of range.
    bool RemoveWidget(int index);
    // Deletes every item view, empties the Tab order, deletes the frame views.
    void RemoveAllWidgets();
    // Rebuilds item and frame views from the model page; the selection's
    // drawn items are the new ones afterwards.
    void AddAllWidgets() override;
    // Brings the item views in line with the model page after items came,
    // went or were grouped: the view of an item still there is kept (with
    // the label it measured), a view is made only for a new item, and only
    // where items came or went is rendered again (the whole picture when
    // the items that stay changed their order).
    void SyncWidgets();
    // The first item view that shows `model`, or null; found through an
    // index made again only after items came or went, so that finding the
    // views of an edit's items does not cost a search of the page each.
    CViewWidget* FindItemView(const CWidget* model) const;
    // An item view of this page took another place.
    void NoteItemPlaced(CViewWidget& item);
    // Each slot's item outline, one pixel wider (empty for an empty slot), so
    // that the items a render or a click reaches are found in one pass over
    // a table rather than a visit to each item; made again after the item
    // list changed, kept up as items move.
    const std::vector<CRect>& ItemPlaces() const;
    // The item view of the model page's last item; its index, 0 when the
    // page has no items, -1 when the item is of no drawn kind.
    int AddFinalWidget();
    // Places every item where its model item stands; an item that moved or
    // changed size has its old and its new area repainted (InvalidateArea).
    // Only the items the page's log names as changed since the last call
    // are looked at, unless the page moved or views came without a place.
    void RepositionWidgets() override;
    void RepositionFinalWidget();

    // --- Frame views ---
    int GetNrOfViewFrames() const { return static_cast<int>(m_frames.size()); }
    // Sets the repaint flag, takes the frame view, appends it; -1 for null.
    int AddViewFrame(std::unique_ptr<CViewFrame> frame);
    // Null out of range.
    CViewFrame* GetViewFrameSet(int index) const;
    // The first frame view whose members hold the item, or null; found
    // through an index made again only after a member list or the list of
    // frame views changed.
    CViewFrame* FindIndex(const CViewWidget* item) const;
    // Renders the group's area again and hands the frame view over; null
    // when it is not ours.
    std::unique_ptr<CViewFrame> UnGroupFrame(CViewFrame* frame);
    void RemoveAllWidgetSets();
    // True when the item's model item is a group member.
    static bool IsFrameMember(const CViewWidget* item);

    // --- Drawing ---
    // Renders what waits to be rendered of the part of the picture that the
    // device context shows (its clipping box: a paint's damaged part of the
    // window), then copies the page's picture (caption and body) to it. The
    // rest of a whole render, and the waiting parts outside what is shown,
    // are rendered when a later Draw shows them: a window that shows a
    // tenth of a large page renders a tenth of it.
    void Draw(wxDC& dc) override;
    void DrawCaption(wxDC& dc);
    // The caption's text: the device's name, " - ", the page's name (a
    // hidden page's without its brackets).
    std::string CaptionText() const;
    // The items in drawing order; with `part`, only those whose area (the
    // item or its group with the outline) meets that layout rectangle.
    void DrawAllWidgets(wxDC& dc, const CRect* part = nullptr);
    void DrawBorder(wxDC& dc, const CRect& page);
    // Works the grid points out for the page's rectangle `page` and draws them.
    void DrawGrid(wxDC& dc, const CRect& page);
    // The whole picture is rendered again at the next Draw.
    void SetRepaint(bool repaint) { m_repaint = repaint; }
    bool NeedsRepaint() const { return m_repaint; }
    // The rendered picture (caption and body), valid after a Draw.
    const wxBitmap& GetBuffer() const { return m_buffer; }
    // The layout rectangle the buffer covers for the current rectangle.
    CRect GetBufferRect() const;

    // IPageView: the repaint flag, and the page and caption repainted; the
    // caption and the top fifth of the page only.
    void Invalidate() override;
    void InvalidateTitle() override;
    // Only this layout rectangle of the picture is rendered again at the next
    // Draw (unless the whole is), and the window repaints it.
    void InvalidateArea(const CRect& layoutRect);
    // The area of the item: its rectangle with the selection outline around
    // it, or its group's when it is a group member.
    CRect ItemArea(const CViewWidget& item) const;
    void InvalidateItem(const CViewWidget& item) { InvalidateArea(ItemArea(item)); }
    // True while a part or the whole of the picture waits to be rendered.
    bool NeedsRender() const { return m_repaint || !m_dirty.empty(); }
    // The layout rectangles of the picture that wait until a Draw shows
    // them (not rendered since the last whole render asked for them, or
    // damaged while no Draw showed them).
    const wxRegion& UnshownParts() const { return m_unshown; }
    // The parts that wait to be rendered (a part that overlaps or adjoins
    // one of the last ones is taken into it when that costs no more pixels).
    const std::vector<CRect>& DirtyParts() const { return m_dirty; }
    // More parts than this, or than a quarter of the page's items when that
    // is more, render the whole picture instead: each part costs about what
    // a few items cost, so an edit of many items on a small page renders
    // the page and one of a few items on a large page renders only them.
    static constexpr size_t kMinDirtyParts = 64;
    size_t MaxDirtyParts() const;

    // --- Grid ---
    void CalculateGridPoints(int left, int top, int right, int bottom);
    const std::vector<CPoint>& GetGridPoints() const { return m_gridPoints; }
    CPoint GetNearestGridPoint(const CPoint& point) const;

    // --- Caption and close box ---
    CRect GetRectCaption() const { return m_rectCaption; }
    void SetRectCaption(const CRect& rect) { m_rectCaption = rect; }
    int GetCaptionHeight() const { return m_captionHeight; }
    void SetCaptionHeight(int height);
    CRect GetRectClose() const { return m_rectClose; }
    void SetRectClose(const CRect& rect) { m_rectClose = rect; }
    CRect GetRectBorder() const { return m_rectBorder; }

    // --- Tab order (references to the model page's items) ---
    // Worked out from the model page when the Tab key first asks after an
    // edit, not at every edit: its cost then grows with the page, not with
    // what the edit changed.
    CWidget* GetTabOrderWidget(int index) const;
    int GetNrOfTabOrderWidgets() const;
    // Something on the page may have moved, come or gone.
    void InvalidateTabOrder() { m_tabOrderStale = true; }
    // Sets the order by hand until the next invalidation (a stale list in tests).
    void ClearTabOrder() {
        m_tabOrder.DetachAllWidgets();
        m_tabOrderStale = false;
    }
    void AddToTabOrder(CWidget* widget) { m_tabOrder.AddWidget(widget); }

private:
    std::unique_ptr<CViewWidget> MakeItemView(CWidget* widget);
    // The frame views of the model page's frames over the item views there.
    void AddFrameViews();
    void PositionItem(CViewWidget& item) const;
    // The same within the page's rectangle `page`, asked once for all items.
    void PositionItem(CViewWidget& item, const CRect& page) const;
    // True while a moved item's old and new area are rendered again alone.
    bool TracksPlaces() const;
    float Zoom() const;
    CRect BorderRect(const CRect& page) const;
    // What a render reads from the settings, once per Draw.
    struct RenderSettings {
        bool grid = false;
        std::uint32_t gridOnTop = 0;
        bool border = false;
    };
    // The whole picture, or only what lies in `parts` (the device context is
    // clipped to them) with the items `order` names, in drawing order.
    void Render(wxDC& dc, const RenderSettings& settings, const std::vector<CRect>* parts,
                const std::vector<int>* order);
    // The items (or groups, at their first member's index) whose area meets
    // one of the parts, in drawing order, found in one pass over the items.
    std::vector<int> ItemsMeeting(const std::vector<CRect>& parts) const;
    void DrawItems(wxDC& dc, const std::vector<int>& order, const std::vector<CRect>& parts);
    void DrawGridPoints(wxDC& dc, const std::vector<CRect>* parts);
    // The caption's rectangle, above the body (the top of the picture).
    CRect CaptionRect() const;
    // The close box's rectangle, and in `painted` where its picture is
    // drawn (which reaches a row into the body).
    CRect PlaceCloseBox(CRect& painted) const;
    // What drawing the caption paints of the picture.
    CRect CaptionReach() const;
    // The caption's text and whether the page is the active one, as the
    // caption shows them.
    std::string CaptionKey() const;
    void InvalidateLayout(const CRect& layoutRect);
    // Records that the views stand for the item list as it is, when each
    // slot has its view (then an index of one is an index of the other).
    void NoteInStep();

    CViewWidgetSet m_items;
    CFolderPage* m_page = nullptr;
    CRect m_rectCaption;
    CRect m_rectClose;
    CRect m_rectBorder;
    int m_captionHeight = 16;
    // What the buffer's caption says (its text and whether it is active).
    std::string m_captionDrawn;
    std::vector<CPoint> m_gridPoints;
    std::vector<std::unique_ptr<CViewFrame>> m_frames;
    bool m_repaint = true;
    // The parts to render again, and the layout rectangle the picture was
    // last rendered for (a page that moved is rendered whole).
    std::vector<CRect> m_dirty;
    CRect m_renderedArea;
    wxRegion m_unshown;
    wxBitmap m_buffer;
    // What the items were last placed for: the page's item set, the count
    // of its changes read then, and the page's rectangle.
    bool m_placeAll = true;
    const CWidgetSet* m_placedSet = nullptr;
    std::uint64_t m_placedSeen = 0;
    CRect m_placedFor;
    mutable std::unordered_map<const CWidget*, CViewWidget*> m_viewOf;
    mutable bool m_viewOfStale = true;
    // The views of the items the last SyncWidgets let go, by the item they
    // showed (compared, never followed), kept until the next one: an item
    // that comes back (the Undo of a delete) gets its view again, with its
    // label shaped already, not one made anew.
    std::unordered_map<const CWidget*, std::unique_ptr<CViewWidget>> m_spare;
    mutable std::vector<CRect> m_places;
    mutable std::uint64_t m_placesFor = ~std::uint64_t{0}; // the list's changes they were made at
    // The item list's count of list changes when the views were last made
    // in step with it, one view per slot; null while they are not known to be.
    const CWidgetSet* m_syncedSet = nullptr;
    std::uint64_t m_syncedChanges = 0;
    mutable CWidgetRefs m_tabOrder;
    mutable bool m_tabOrderStale = true;
    IViewCanvas* m_canvas = nullptr;
    // Each member's frame view, and what it was made at: the changes of
    // the member lists and of this page's list of frame views.
    void NoteFramesChanged() { ++m_framesChanges; }
    mutable std::unordered_map<const CViewWidget*, CViewFrame*> m_frameOf;
    mutable bool m_frameOfKnown = false;
    mutable std::uint64_t m_frameOfMembers = 0;
    mutable std::uint64_t m_frameOfFrames = 0;
    std::uint64_t m_framesChanges = 0;
};
