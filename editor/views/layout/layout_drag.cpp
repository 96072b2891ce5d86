// The layout view's drags: the drag start of a press on an item, and the
// drop side (the outline over the pages, the placement tests, and what a
// drop does to the pages of one or two documents).
//
// The drag runs on the editor's own drag manager (drag_manager.h): the view
// that started it is the source, the canvas under the pointer the target.
// Everything the drop needs is in the transfer object. The outline is drawn
// at paint time from a picture built once per drag; a move only refreshes
// the strips the old outline leaves uncovered and the new rectangle.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/utils.h>

#include "editor/documents/clipboard.h"
#include "editor/documents/commands.h"
#include "editor/documents/commit.h"
#include "editor/documents/doc_base.h"
#include "editor/documents/property_services.h"
#include "editor/documents/settings_names.h"
#include "editor/documents/shell_services.h"
#include "editor/documents/undo_element.h"
#include "editor/docview/drag_manager.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/views/drawing/view_bitmap.h"
#include "editor/views/drawing/view_drawing.h"
#include "editor/views/items/view_page.h"
#include "editor/views/items/view_widget.h"
#include "editor/views/layout/layout_mouse.h"
#include "editor/views/layout/scroll_view_riv4100.h"
#include "editor/views/selection/ce_selection.h"
#include "editor/views/selection/selection_pages.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"
#include "platform/registry.h"

using izav::DragEffect;
using izav::MsgAnswer;
using izav::MsgButtons;
using izav::MsgIcon;
using izav::Notifier;

namespace {

// Selection kinds from here on name items of the tree.
constexpr int kFirstTreeKind = 100;

constexpr const char* kMoveLinksCaption = "Moving and Copying an Object";

// The view that started the drag in progress (the drop may remove the
// dragged items from a page of another view), and the view the pointer is
// over (the only one that paints the outline).
CScrollViewRIV4100* g_sourceView = nullptr;
// A plain pointer like the one above: it is set by OnDragOver and must be cleared on leaving, on
// the drop, at the end of the drag and when its view goes.
CScrollViewRIV4100* g_overlayView = nullptr;
// The real position of the grabbed member of a group at the drag start:
// the dropped members keep their real offsets from it.
CPoint g_anchorReal;
// False when a single item is dragged, since StartDrag names an anchor only for a group or several
// items. PlaceGroup then measures from the first held member.
bool g_hasAnchor = false;
// When set, this is asked instead of the keyboard; an empty function means the real Alt key.
std::function<bool()> g_altKey;

bool AltHeld() {
    return g_altKey ? g_altKey() : wxGetKeyState(WXK_ALT);
}

// The picture of the dragged item or group, made once per drag.
class CDragPicture : public IDragSurface {
public:
    wxBitmap bitmap;
};

// Null until the first move of a drag has built the picture; the drawing methods take that as the
// sign to build it.
CDragPicture* Picture(CDragDropData& transfer) {
    return dynamic_cast<CDragPicture*>(transfer.GetDrawingSurface());
}

// Rectangles that only touch do not intersect: with 0 to 10 and 10 to 20, the larger left edge 10
// is not below the smaller right edge 10. An empty rectangle intersects nothing.
bool Intersects(const CRect& a, const CRect& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// Shared edges count as inside, so an item exactly as large as its page still fits on it.
bool Contains(const CRect& outer, const CRect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The right and bottom edges are outside: in a rectangle from 0 to 10 the point 9 is held and 10
// is not. Two neighbours that share an edge therefore never both hold the same point.
bool Holds(const CRect& r, const CPoint& p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Puts the top left corner at x, y and keeps the size; the two numbers are a place and not a
// distance.
CRect Moved(const CRect& r, int x, int y) {
    return CRect{x, y, x + r.Width(), y + r.Height()};
}

// An empty rectangle adds nothing. DrawDraggedGroup relies on this: it starts from an empty one,
// which would otherwise pull the bounds to the origin.
CRect Union(const CRect& a, const CRect& b) {
    if (a.IsRectEmpty())
        return b;
    if (b.IsRectEmpty())
        return a;
    return CRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
}

// Null for a missing page view, which is the case for a drag from the gallery, as well as for a
// page without a document of this kind.
CDocBase* DocumentOf(const CViewPage* view) {
    const CFolderPage* page = view ? view->GetFolderPage() : nullptr;
    return page ? dynamic_cast<CDocBase*>(page->GetDocument()) : nullptr;
}

// Cuts towards zero on both sides: 2.7 gives 2 and -2.7 gives -2.
int TruncTo(float v) {
    return static_cast<int>(std::trunc(v));
}

// A zoomed page position on the zoom grid: the zoomed value of the real
// unit it stands for.
int OnZoomGrid(int value, float zoom) {
    // Example at zoom 2: the position 15 stands for the real unit 7, whose zoomed value is 14, so
    // 14 is returned. A zoom of zero or less returns the value as it is, which avoids the
    // division.
    if (zoom <= 0.0f)
        return value;
    return TruncTo(static_cast<float>(TruncTo(static_cast<float>(value) / zoom)) * zoom);
}

void RefreshSheet() {
    if (IPropertiesSheet* sheet = izav::PropertiesSheet())
        sheet->Refresh(REFRESH_DIMENSION_PAGES);
}

// The drawn items of the dragged widgets, wherever they are drawn.
void SetItemsHidden(CViewPage* view, const std::vector<CWidget*>& widgets, bool hidden) {
    if (!view)
        return;
    // Found through the page's index: the cost follows the dragged items.
    for (const CWidget* widget : widgets) {
        CViewWidget* item = view->FindItemView(widget);
        // Items already in the wanted state are passed over. This method is called on each mouse
        // move, so without the test the same places would be rendered again and again.
        if (!item || item->IsHidden() == hidden)
            continue;
        item->SetHidden(hidden);
        // Only the item's place is rendered again.
        view->InvalidateItem(*item);
    }
}

// Goes through the whole page and not through a list of dragged items, so it needs neither the
// selection nor the scratch page, which may have changed since the drag began.
void ShowAllItems(CViewPage* view) {
    if (!view)
        return;
    for (int i = 0; i < view->GetNrOfWidgets(); ++i)
        if (CViewWidget* item = view->GetWidget(i); item && item->IsHidden()) {
            item->SetHidden(false);
            view->InvalidateItem(*item);
        }
}

// The device picture of a stored bitmap, stretched to the size.
const wxBitmap* StretchedPicture(CCeBitmap* bitmap, int width, int height) {
    // Null means that there is no picture to show; the callers then draw a plain area or an
    // outline instead.
    if (!bitmap || width <= 0 || height <= 0)
        return nullptr;
    izav::views::CWxDeviceBitmap* device = izav::views::CWxDeviceBitmap::For(*bitmap);
    if (!device)
        return nullptr;
    return device->Stretched(device->GetWidth(), device->GetHeight(), width, height);
}

// Up to four nested three-dimensional frames inside `r` (the mark of a
// drag that hands over its actions).
void DrawActionFrames(wxDC& dc, const CRect& r) {
    const wxColour light(200, 60, 60), dark(120, 20, 30);
    // Stops the frames from crossing in a small item: at 5 by 20 pixels the limit is 2, so only
    // the insets 0 and 1 are drawn.
    const int most = std::min(r.Width(), r.Height()) / 2;
    for (int inset = 0; inset < 4 && inset < most; ++inset) {
        const CRect f{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
        izav::views::FillPixels(dc, CRect{f.left, f.top, f.right, f.top + 1}, light);
        izav::views::FillPixels(dc, CRect{f.left, f.top, f.left + 1, f.bottom}, light);
        // Drawn after the light edges, so the dark colour wins in the two corners that both share.
        izav::views::FillPixels(dc, CRect{f.left, f.bottom - 1, f.right, f.bottom}, dark);
        izav::views::FillPixels(dc, CRect{f.right - 1, f.top, f.right, f.bottom}, dark);
    }
}

std::vector<CWidget*> MembersOf(const CWidgetFrame* frame) {
    return frame ? frame->GetMembers().Items() : std::vector<CWidget*>{};
}

// Copies the pointers out of the scratch page. The widgets are the ones on the source page, so
// changing one of them changes the real item.
std::vector<CWidget*> ScratchWidgets(const CDragDropData& transfer) {
    std::vector<CWidget*> widgets;
    const CSelectionPage& scratch = transfer.GetSelectionPage();
    for (int i = 0; i < scratch.GetNrOfWidgets(); ++i)
        if (CWidget* w = scratch.GetWidget(i))
            widgets.push_back(w);
    return widgets;
}

} // namespace

namespace izav::views {

// Finds what has to be erased after a move. From 0,0,10,10 to 3,2,13,12 it gives the left strip
// 0,0,3,10 and the top strip 0,0,10,2, which overlap in the corner. Between outlines of equal size
// a move uncovers at most one side in each direction, so one strip per direction is enough.
std::vector<CRect> UncoveredStrips(const CRect& old, const CRect& now) {
    std::vector<CRect> strips;
    if (old.IsRectEmpty())
        return strips;
    // Nothing of the old outline is covered by the new one, so all of it has to be erased.
    if (!Intersects(old, now)) {
        strips.push_back(old);
        return strips;
    }
    if (now.left > old.left)
        strips.push_back(CRect{old.left, old.top, now.left, old.bottom});
    else if (now.right < old.right)
        strips.push_back(CRect{now.right, old.top, old.right, old.bottom});
    if (now.top > old.top)
        strips.push_back(CRect{old.left, old.top, old.right, now.top});
    else if (now.bottom < old.bottom)
        strips.push_back(CRect{old.left, now.bottom, old.right, old.bottom});
    return strips;
}

} // namespace izav::views

// --- Drag start ---------------------------------------------------------

void CLayoutMouse::ForgetDrag() {
    // A drag of this view ends while the view is still whole (the pointer
    // may be over one of its own pages), without telling it.
    izav::CDragManager::Get().Forget(static_cast<izav::IDragSource*>(&m_view));
    // Each pointer is cleared only when it names this view; another view's drag keeps its own.
    if (g_sourceView == &m_view)
        g_sourceView = nullptr;
    if (g_overlayView == &m_view)
        g_overlayView = nullptr;
}

// Fills the transfer object with all that the drop side reads, then arms the drag manager for this
// press. True means armed, not dragging yet. Its counterpart is OnDragEnd, which takes back what
// is set here.
bool CLayoutMouse::StartDrag(int keyFlags, int x, int y, int hitKind, bool wasSelected) {
    IZAV_TRACE_FN("CLayoutMouse::StartDrag");
    CCeSelection* selection = izav::views::TheSelection();
    CDragDropData* transfer = izav::views::TransferObject();
    m_lastDropEffect = 0;
    if (!selection || !transfer || !m_view.Doc() || m_view.m_modelLent)
        return false;
    if (hitKind != SEL_BUTTON && hitKind != SEL_PANEL && hitKind != SEL_GROUP &&
        hitKind != SEL_SEVERAL)
        return false;
    // A press armed earlier and never released here gives way to this one.
    if (izav::CDragManager::Get().IsArmed())
        izav::CDragManager::Get().Cancel();
    CFolderPage* page = selection->GetFolderPage();
    // The page must be open in this view, because the grabbed item is looked up among the view's
    // drawn items.
    CViewPage* pageView = selection->GetCtrlPage().GetViewPage();
    if (!page || !m_view.IsViewPageOpen(pageView))
        return false;

    // Nothing of an earlier drag is carried into this one.
    transfer->SetTargetPageView(nullptr);
    // The drawing methods build a picture only when there is none, so one left from an earlier
    // drag would be shown for the new item.
    transfer->ReleaseDrawingSurface();
    transfer->SetDropped(false);
    transfer->SetSourceHidden(false);
    transfer->SetAnchorItem(nullptr);
    transfer->EmptyDrawnRect();

    const bool ctrl = (keyFlags & kKeyCtrl) != 0;
    const bool system = page->GetFolderType() == FOLDER_SYSTEM_PAGE;
    // Ctrl makes a copy except on a system page, where the drag stays a move. With Ctrl and Shift
    // on another page both `copy` and `actions` are true; on a system page only `actions` is.
    const bool copy = ctrl && !system;
    const bool actions = ctrl && (keyFlags & kKeyShift) != 0;
    // The press comes in window coordinates, while the drawn items have theirs on the scrolled
    // layout, so the point is converted before it is compared.
    const CPoint at = m_view.RecalculatePoint(x, y);
    CClipboard& clip = transfer->GetClipboard();
    CViewWidget* grabbed = nullptr;

    switch (hitKind) {
    case SEL_BUTTON: {
        CWidgetButton* button = selection->GetWidgetButton();
        grabbed = m_view.FindViewButton(button);
        if (!button || !grabbed)
            return false;
        clip.SetClipboardType(CB_BUTTON);
        // The drag has a clipboard of its own in the transfer object, so starting one leaves the
        // editor clipboard alone.
        clip.SetWidgetButton(m_view.Doc(), button);
        transfer->SetHighlight(actions);
        break;
    }
    case SEL_PANEL: {
        CWidgetPanel* panel = selection->GetWidgetPanel();
        grabbed = m_view.FindViewPanel(panel);
        if (!panel || !grabbed)
            return false;
        clip.SetClipboardType(CB_PANEL);
        clip.SetWidgetPanel(m_view.Doc(), panel);
        // A panel has no actions to hand over, so the mark is off whatever keys are held.
        transfer->SetHighlight(false);
        break;
    }
    case SEL_GROUP: {
        CWidgetFrame* frame = selection->GetWidgetFrame();
        if (!frame)
            return false;
        // The loop does not stop at the first hit: where members overlap, the last one under the
        // pointer becomes the anchor.
        for (CWidget* member : MembersOf(frame))
            if (CViewWidget* item = m_view.FindViewWidget(member);
                item && Holds(item->GetScrnCoordinates(), at)) {
                grabbed = item;
                transfer->SetAnchorItem(member);
            }
        if (!grabbed)
            return false;
        clip.SetClipboardType(CB_FRAME);
        clip.SetWidgetFrame(m_view.Doc(), frame);
        transfer->SetHighlight(actions);
        break;
    }
    case SEL_SEVERAL: {
        // Lists the selected items on the scratch page. The hiding, the outline and the drop work
        // from that list instead of asking the page again.
        izav::views::FillSelectionPage(transfer->GetSelectionPage(), page);
        for (CWidget* widget : ScratchWidgets(*transfer))
            if (CViewWidget* item = m_view.FindViewWidget(widget);
                item && Holds(item->GetScrnCoordinates(), at)) {
                grabbed = item;
                transfer->SetAnchorItem(widget);
            }
        if (!grabbed)
            return false;
        clip.SetClipboardType(CB_SELECTION);
        clip.SetSelectedWidgets(m_view.Doc(), page);
        transfer->SetHighlight(actions);
        break;
    }
    }
    // The position is noted as a value now, because a move to another page takes the items off
    // before the copies are placed, and the anchor is needed after that.
    g_hasAnchor = transfer->GetAnchorItem() != nullptr;
    if (g_hasAnchor)
        g_anchorReal = transfer->GetAnchorItem()->GetPosition(false);
    const CRect client = m_view.RecalculateRect(grabbed->GetScrnCoordinates());
    // The distance from the pointer to the item's top left corner, zero or negative for a press on
    // the item. An item at 100 pressed at 112 gives -12, and pointer plus offset is the corner
    // from then on.
    transfer->SetDragOffset(client.left - x, client.top - y);
    transfer->SetCopy(copy);
    transfer->SetSourcePageView(pageView);
    m_previousKeyFlags = keyFlags;
    // Kept for OnDragEnd, which passes the press on to AfterDrag whether or not a drag came of it.
    m_pendingDrag = PendingDrag{hitKind, x, y, wasSelected};
    g_sourceView = &m_view;
    wxWindow* window = m_view.m_canvas ? m_view.m_canvas->GetWindow() : nullptr;
    // Without a real window (a test canvas) nothing is armed: the press
    // counts as released at once, and the transfer object stays filled for
    // a caller that drives the drop side itself.
    if (!window || !izav::CDragManager::Get().Arm(window, wxPoint(x, y), &m_view)) {
        m_pendingDrag = PendingDrag{};
        return false;
    }
    return true;
}

void CLayoutMouse::OnDragEnd(const izav::DragEnd&) {
    IZAV_TRACE_FN("CLayoutMouse::OnDragEnd");
    CDragDropData* transfer = izav::views::TransferObject();
    // Copied and reset before AfterDrag runs, so whatever that call leads to finds no pending
    // press.
    const PendingDrag drag = m_pendingDrag;
    m_pendingDrag = PendingDrag{};
    if (g_sourceView == &m_view)
        g_sourceView = nullptr;
    if (g_overlayView == &m_view)
        g_overlayView = nullptr;
    // What the press leaves behind (a release on a member of several
    // selected items without a drop here narrows the selection).
    if (drag.kind != 0)
        AfterDrag(CPoint{drag.x, drag.y}, drag.kind, drag.wasSelected);
    m_lastDropEffect = 0;
    if (!transfer)
        return;
    // Without a drop the items are still on their page but hidden, so they are shown again. After
    // a drop the methods that placed the items have dealt with this.
    if (!transfer->IsDropped() && transfer->IsSourceHidden()) {
        auto* source = dynamic_cast<CViewPage*>(transfer->GetSourcePageView());
        if (m_view.IsViewPageOpen(source))
            ShowAllItems(source);
    }
    // The target page view and the picture belong to this drag only.
    transfer->SetSourceHidden(false);
    transfer->SetTargetPageView(nullptr);
    transfer->ReleaseDrawingSurface();
    transfer->EmptyDrawnRect();
}

// --- Drag over ----------------------------------------------------------

namespace {

// The outline a single dragged item has now: the held item's rectangle,
// at the document's zoom when it comes from the gallery.
CRect HeldRect(const CDragDropData& transfer, float zoom) {
    // Example: a gallery item 40 wide at zoom 1.5 gives a rectangle 60 wide. Only the size is
    // scaled; the callers replace the position through Moved.
    CRect r = transfer.GetClipboard().GetWidgetRect();
    if (!transfer.GetSourcePageView()) {
        r.right = r.left + TruncTo(static_cast<float>(r.Width()) * zoom);
        r.bottom = r.top + TruncTo(static_cast<float>(r.Height()) * zoom);
    }
    return r;
}

// Both settings have to be on: with the grid hidden, nothing snaps.
bool SnapIsOn() {
    return izav::settings::ReadGridSnap() && izav::settings::ReadShowGrid();
}

} // namespace

// The member's distance from the grabbed one, in pixels of this view. Without a member or an
// anchor, `previous` comes back unchanged; the callers pass the same variable through their whole
// loop. The transfer object must exist, which they test first.
CPoint CLayoutMouse::MemberOffset(const CWidget* member, const CWidget* anchor,
                                  CPoint& previous) const {
    if (!member || !anchor)
        return previous;
    const CViewPage* source =
        dynamic_cast<const CViewPage*>(izav::views::TransferObject()->GetSourcePageView());
    const CDocBase* from = DocumentOf(source);
    if (!from || from == m_view.Doc()) {
        // Both positions are zoomed alike within one document, so their difference can be used
        // directly.
        const CPoint m = member->GetPosition(true), a = anchor->GetPosition(true);
        previous = CPoint{m.x - a.x, m.y - a.y};
    } else {
        // From a document at another zoom: the real offset at this zoom.
        const CPoint m = member->GetPosition(false), a = anchor->GetPosition(false);
        // Example: 30 real units apart at this view's zoom of 1.5 gives 45 pixels, whatever the
        // zoom of the source document is.
        previous = CPoint{TruncTo(static_cast<float>(m.x - a.x) * m_view.Zoom()),
                          TruncTo(static_cast<float>(m.y - a.y) * m_view.Zoom())};
    }
    return previous;
}

// Gives only the size, at the origin; the callers put the rectangle in its place. An item from
// another document is scaled from its real size with this view's zoom.
CRect CLayoutMouse::MemberRect(const CWidget* member) const {
    const CViewPage* source =
        dynamic_cast<const CViewPage*>(izav::views::TransferObject()->GetSourcePageView());
    const CDocBase* from = DocumentOf(source);
    CDimension size = member->GetDimension(true);
    if (from && from != m_view.Doc()) {
        const CDimension real = member->GetDimension(false);
        // The height is passed first here and the width second.
        size = CDimension(TruncTo(static_cast<float>(real.GetHeight()) * m_view.Zoom()),
                          TruncTo(static_cast<float>(real.GetWidth()) * m_view.Zoom()));
    }
    return CRect{0, 0, size.GetWidth(), size.GetHeight()};
}

// A group's members come from the live selection, several items from the scratch page. A single
// item gives an empty list, as it is drawn and tested from the clipboard's rectangle.
std::vector<CWidget*> CLayoutMouse::DraggedMembers() const {
    CDragDropData* transfer = izav::views::TransferObject();
    CCeSelection* selection = izav::views::TheSelection();
    if (!transfer || !selection)
        return {};
    switch (transfer->GetClipboard().GetClipboardType()) {
    case CB_FRAME:
        return MembersOf(selection->GetWidgetFrame());
    case CB_SELECTION:
        return ScratchWidgets(*transfer);
    default:
        return {};
    }
}

// Runs on each move over this view: it takes over the outline, snaps the point, draws the outline,
// hides the dragged items of a move and then tests the place. The outline follows the pointer even
// where the answer is None.
DragEffect CLayoutMouse::OnDragOver(int x, int y) {
    IZAV_TRACE(TRACE_FREQUENT, "CLayoutMouse::OnDragOver");
    CDragDropData* transfer = izav::views::TransferObject();
    CCeSelection* selection = izav::views::TheSelection();
    if (!transfer || !selection || !m_view.Doc() || m_view.m_modelLent)
        return DragEffect::None;
    // A tree item's drag is the trees' own.
    if (selection->GetSelection() >= kFirstTreeKind)
        return DragEffect::None;
    // The drawn rectangle is in the coordinates of one window, so the former view has to erase its
    // outline and empty the rectangle before this one draws its own.
    if (g_overlayView != &m_view) {
        if (g_overlayView)
            g_overlayView->OnDragLeave();
        g_overlayView = &m_view;
    }
    CClipboard& clip = transfer->GetClipboard();
    const int type = clip.GetClipboardType();
    CPoint point{x, y};
    if (SnapIsOn()) {
        const CRect r = clip.GetWidgetRect();
        // With snapping on, the item is centred on the pointer: a width of 41 gives an offset of
        // -20. The middle of the item and not its corner then lies on the grid point.
        transfer->SetDragOffset(-(r.Width() / 2), -(r.Height() / 2));
        if (const std::optional<CPoint> snapped = GetSnappedPoint(point))
            point = *snapped;
    }
    const DragEffect accepted = transfer->IsCopy() ? DragEffect::Copy : DragEffect::Move;
    switch (type) {
    case CB_BUTTON:
    case CB_PANEL:
        transfer->SetSourceHidden(true);
        DrawDraggedWidget(point);
        if (!transfer->IsCopy()) {
            // The selection is tested because a drag can also come from the gallery; there is then
            // no item on a page to hide.
            if (selection->GetSelection() == SEL_BUTTON)
                HideButton();
            else if (selection->GetSelection() == SEL_PANEL)
                HidePanel();
        }
        // A single item may be dropped as soon as it overlaps a page. The members of a group are
        // tested more strictly below: each has to lie wholly on a page.
        return IsDropOverPage(point) ? accepted : DragEffect::None;
    case CB_FRAME:
    case CB_SELECTION: {
        DrawDraggedGroup(point);
        transfer->SetSourceHidden(true);
        if (!transfer->IsCopy()) {
            if (type == CB_FRAME)
                HideFrame();
            else
                HideSelectedWidgets();
        }
        // Called only for the target page view that it sets; the members decide about the answer.
        if (type == CB_SELECTION)
            IsDropOverPage(point);
        const std::vector<CWidget*> members = DraggedMembers();
        CPoint offset;
        for (CWidget* member : members) {
            if (type == CB_FRAME)
                member->SetSelection(true);
            MemberOffset(member, transfer->GetAnchorItem(), offset);
            // The first member that does not fit refuses the drop for all of them.
            if (!IsMemberDropAllowed(CPoint{point.x + offset.x, point.y + offset.y}, member))
                return DragEffect::None;
        }
        return accepted;
    }
    default:
        return DragEffect::None;
    }
}

// The result is again a window point. No value means that the item does not lie wholly on a page
// or that the page has no grid points; the caller then goes on with the unsnapped point.
std::optional<CPoint> CLayoutMouse::GetSnappedPoint(const CPoint& point) const {
    const CViewPage* view = IsDropAllowed(point);
    if (!view || view->GetGridPoints().empty())
        return std::nullopt;
    const CPoint layout = m_view.RecalculatePoint(point.x, point.y);
    const CPoint grid = view->GetNearestGridPoint(layout);
    // Grid points are layout positions, so the scrolling is taken off again: a grid point at 240
    // with the view scrolled by 100 is at 140 in the window.
    const CPoint scroll = m_view.m_canvas ? m_view.m_canvas->GetScrollPosition() : CPoint{};
    return CPoint{grid.x - scroll.x, grid.y - scroll.y};
}

bool CLayoutMouse::IsDropOverPage(const CPoint& point) {
    IZAV_TRACE(TRACE_FREQUENT, "CLayoutMouse::IsDropOverPage");
    CDragDropData* transfer = izav::views::TransferObject();
    if (!transfer)
        return false;
    const CPoint at = m_view.RecalculatePoint(point.x, point.y);
    const CPoint offset = transfer->GetDragOffset();
    // The outline's place in layout coordinates: the converted pointer plus the offset to the
    // item's corner.
    const CRect r = Moved(HeldRect(*transfer, m_view.Zoom()), at.x + offset.x, at.y + offset.y);
    for (int i = 0; i < m_view.GetNrOfFolders(); ++i)
        if (CViewPage* view = m_view.GetPageView(i);
            view && Intersects(view->GetScrnCoordinates(), r)) {
            // Besides answering, this notes the page for the drop. The first page that overlaps
            // wins, in the order of the view's folders; a false result leaves the earlier target
            // as it was.
            transfer->SetTargetPageView(view);
            return true;
        }
    return false;
}

bool CLayoutMouse::IsMemberDropAllowed(const CPoint& point, const CWidget* member) {
    IZAV_TRACE(TRACE_FREQUENT, "CLayoutMouse::IsMemberDropAllowed");
    CDragDropData* transfer = izav::views::TransferObject();
    if (!transfer || !member)
        return false;
    const CPoint at = m_view.RecalculatePoint(point.x, point.y);
    const CPoint offset = transfer->GetDragOffset();
    // The point already holds the member's distance from the grabbed item, so only the common drag
    // offset is added here.
    const CRect r = Moved(MemberRect(member), at.x + offset.x, at.y + offset.y);
    for (int i = 0; i < m_view.GetNrOfFolders(); ++i)
        if (CViewPage* view = m_view.GetPageView(i);
            view && Contains(view->GetScrnCoordinates(), r)) {
            // Noted for each member that fits, so after a whole pass it is the page of the member
            // tested last.
            transfer->SetTargetPageView(view);
            return true;
        }
    return false;
}

// The strict test for a single item. Unlike the two tests above it leaves the transfer object
// alone, so GetSnappedPoint can ask without choosing a target.
const CViewPage* CLayoutMouse::IsDropAllowed(const CPoint& point) const {
    CDragDropData* transfer = izav::views::TransferObject();
    if (!transfer)
        return nullptr;
    const CPoint at = m_view.RecalculatePoint(point.x, point.y);
    const CPoint offset = transfer->GetDragOffset();
    const CRect r = Moved(HeldRect(*transfer, m_view.Zoom()), at.x + offset.x, at.y + offset.y);
    for (int i = 0; i < m_view.GetNrOfFolders(); ++i)
        if (const CViewPage* view = m_view.GetPageView(i);
            view && Contains(view->GetScrnCoordinates(), r))
            return view;
    return nullptr;
}

// --- The outline --------------------------------------------------------

void CLayoutMouse::MoveOutline(const CRect& now, bool sourceOutside) {
    CDragDropData* transfer = izav::views::TransferObject();
    const CRect old = transfer->GetDrawnRect();
    // With snapping on, many moves end at the same grid point; those cost no repaint.
    if (now == old)
        return;
    if (old.IsRectEmpty()) {
        // The first drawing: the pages need no erase under it unless the
        // outline starts outside the page it came from.
        m_view.SetSkipErase(sourceOutside);
    } else if (m_view.m_canvas) {
        for (const CRect& strip : izav::views::UncoveredStrips(old, now))
            m_view.m_canvas->InvalidateRect(strip, true);
    }
    // No erase is asked for, as the picture is drawn without a mask and covers this rectangle
    // completely.
    if (m_view.m_canvas)
        m_view.m_canvas->InvalidateRect(now, false);
    // The rectangle is more than a note for the next move: DrawDragOverlay paints at it and
    // DropPosition takes the landing place from it.
    transfer->SetDrawnRect(now);
}

void CLayoutMouse::DrawDraggedWidget(const CPoint& point) {
    IZAV_TRACE(TRACE_FREQUENT, "CLayoutMouse::DrawDraggedWidget");
    CDragDropData* transfer = izav::views::TransferObject();
    if (!transfer)
        return;
    const CPoint offset = transfer->GetDragOffset();
    const CRect held = HeldRect(*transfer, m_view.Zoom());
    const CRect now = Moved(held, point.x + offset.x, point.y + offset.y);
    auto* source = dynamic_cast<CViewPage*>(transfer->GetSourcePageView());
    // The page's rectangle is converted to window coordinates first, because the outline is in
    // those.
    const bool outside = !m_view.IsViewPageOpen(source) ||
                         !Contains(m_view.RecalculateRect(source->GetScrnCoordinates()), now);
    if (!Picture(*transfer)) {
        auto picture = std::make_unique<CDragPicture>();
        // A bitmap needs at least one pixel each way, so an item that shrinks to nothing at a
        // small zoom still gets a picture.
        const int w = std::max(1, held.Width()), h = std::max(1, held.Height());
        picture->bitmap.Create(w, h, 24);
        wxMemoryDC dc(picture->bitmap);
        CClipboard& clip = transfer->GetClipboard();
        const wxBitmap* face = StretchedPicture(clip.GetWidgetCeBitmap(), w, h);
        if (face) {
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.DrawBitmap(*face, 0, 0, false);
            // The action frames are drawn only over a picture; an item without one is shown as a
            // plain area in its colour.
            if (transfer->IsHighlight())
                DrawActionFrames(dc, CRect{0, 0, w, h});
        } else {
            izav::views::FillPixels(dc, CRect{0, 0, w, h},
                                    izav::views::ColourFromRef(clip.GetWidgetColor()));
        }
        // A bitmap must be released from its memory DC before it can be drawn through another one,
        // as DrawDragOverlay does.
        dc.SelectObject(wxNullBitmap);
        transfer->SetDrawingSurface(std::move(picture));
    }
    MoveOutline(now, outside);
}

void CLayoutMouse::DrawDraggedFrame(const CPoint& point) {
    DrawDraggedGroup(point);
}

void CLayoutMouse::DrawDraggedSelection(const CPoint& point) {
    DrawDraggedGroup(point);
}

// Used for a group and for several items alike: the members' rectangles are placed around the
// pointer, their bounds become the outline, and one picture holds them all.
void CLayoutMouse::DrawDraggedGroup(const CPoint& point) {
    CDragDropData* transfer = izav::views::TransferObject();
    if (!transfer)
        return;
    const std::vector<CWidget*> members = DraggedMembers();
    const CPoint grab = transfer->GetDragOffset();
    std::vector<CRect> rects;
    CRect all;
    CPoint offset;
    for (CWidget* member : members) {
        MemberOffset(member, transfer->GetAnchorItem(), offset);
        const CRect r =
            Moved(MemberRect(member), point.x + grab.x + offset.x, point.y + grab.y + offset.y);
        rects.push_back(r);
        // The rectangles are kept in the members' order, so rects[i] belongs to members[i] when
        // the picture is drawn below.
        all = Union(all, r);
    }
    if (all.IsRectEmpty())
        return;
    if (!Picture(*transfer)) {
        auto picture = std::make_unique<CDragPicture>();
        picture->bitmap.Create(std::max(1, all.Width()), std::max(1, all.Height()), 24);
        wxMemoryDC dc(picture->bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        for (size_t i = 0; i < members.size(); ++i) {
            // Moves the member from window coordinates into the picture: with the bounds starting
            // at 120, a member at 150 is drawn at 30.
            const CRect r{rects[i].left - all.left, rects[i].top - all.top,
                          rects[i].right - all.left, rects[i].bottom - all.top};
            CCeBitmap* bitmap = GetSourceWidgetBitmap(members[i]);
            if (const wxBitmap* face = StretchedPicture(bitmap, r.Width(), r.Height())) {
                dc.DrawBitmap(*face, r.left, r.top, false);
            } else {
                // A member without a picture of its own is shown as an empty black frame on the
                // white ground.
                dc.SetPen(*wxBLACK_PEN);
                dc.SetBrush(*wxTRANSPARENT_BRUSH);
                dc.DrawRectangle(r.left, r.top, r.Width(), r.Height());
            }
        }
        dc.SelectObject(wxNullBitmap);
        transfer->SetDrawingSurface(std::move(picture));
    }
    MoveOutline(all, true);
}

// The number is an index into the store of the document the item came from, so that document is
// asked and not this view's. A drag from the gallery has no source page and gives null.
CCeBitmap* CLayoutMouse::GetSourceWidgetBitmap(const CWidget* widget) const {
    CDragDropData* transfer = izav::views::TransferObject();
    if (!transfer || !widget)
        return nullptr;
    CDocBase* document = DocumentOf(dynamic_cast<const CViewPage*>(transfer->GetSourcePageView()));
    const int index = widget->GetBitmap(0);
    if (!document || index < 0)
        return nullptr;
    return document->GetBitmap(index);
}

const izav::Image* CLayoutMouse::GetSourceWidgetImage(const CWidget* widget) const {
    CCeBitmap* bitmap = GetSourceWidgetBitmap(widget);
    return bitmap ? bitmap->GetImage() : nullptr;
}

void CLayoutMouse::DrawDragOverlay(wxDC& dc) {
    CDragDropData* transfer = izav::views::TransferObject();
    // Other views may be painted during the drag as well; only the one under the pointer draws the
    // outline.
    if (g_overlayView != &m_view || !transfer)
        return;
    const CDragPicture* picture = Picture(*transfer);
    const CRect r = transfer->GetDrawnRect();
    if (!picture || !picture->bitmap.IsOk() || r.IsRectEmpty())
        return;
    const CPoint scroll = m_view.m_canvas ? m_view.m_canvas->GetScrollPosition() : CPoint{};
    // The drawn rectangle is in window coordinates and the dc draws in layout ones, so the
    // scrolling is added: 50 in the window with 200 scrolled is drawn at 250.
    dc.DrawBitmap(picture->bitmap, r.left + scroll.x, r.top + scroll.y, false);
}

// --- Hiding the dragged items ---------------------------------------------

void CLayoutMouse::HideButton() {
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || selection->GetSelection() != SEL_BUTTON)
        return;
    CViewButton* item = selection->GetCtrlButton().GetViewButton();
    // Called on each move but works only on the first; after that the item is hidden already.
    if (!item || item->IsHidden())
        return;
    SetItemsHidden(item->GetViewPage(), {selection->GetWidgetButton()}, true);
    // An empty rectangle takes the selection tracker away, which would otherwise stay around the
    // place of the hidden item. MoveWidgetInPage and DropWidget bring it back through
    // UpdateTracker.
    m_view.m_tracker.SetRectTracker(CRect{});
}

void CLayoutMouse::HidePanel() {
    CCeSelection* selection = izav::views::TheSelection();
    if (!selection || selection->GetSelection() != SEL_PANEL)
        return;
    CViewPanel* item = selection->GetCtrlPanel().GetViewPanel();
    if (!item || item->IsHidden())
        return;
    SetItemsHidden(item->GetViewPage(), {selection->GetWidgetPanel()}, true);
    m_view.m_tracker.SetRectTracker(CRect{});
}

void CLayoutMouse::HideFrame() {
    CCeSelection* selection = izav::views::TheSelection();
    CDragDropData* transfer = izav::views::TransferObject();
    if (!selection || !transfer || selection->GetSelection() != SEL_GROUP)
        return;
    // The page view comes from the transfer object, because the pointer may be over another view
    // than the one that shows the group.
    SetItemsHidden(dynamic_cast<CViewPage*>(transfer->GetSourcePageView()),
                   MembersOf(selection->GetWidgetFrame()), true);
}

void CLayoutMouse::HideSelectedWidgets() {
    CCeSelection* selection = izav::views::TheSelection();
    CDragDropData* transfer = izav::views::TransferObject();
    if (!selection || !transfer || selection->GetSelection() != SEL_SEVERAL)
        return;
    SetItemsHidden(dynamic_cast<CViewPage*>(transfer->GetSourcePageView()),
                   ScratchWidgets(*transfer), true);
}

void CLayoutMouse::OnDragLeave() {
    IZAV_TRACE(TRACE_FUNCTION, "CLayoutMouse::OnDragLeave");
    CDragDropData* transfer = izav::views::TransferObject();
    if (g_overlayView == &m_view)
        g_overlayView = nullptr;
    if (!transfer)
        return;
    // Only the outline goes. The dragged items stay hidden on their page, since the drag may come
    // back or go on in another window.
    if (m_view.m_canvas && !transfer->GetDrawnRect().IsRectEmpty())
        m_view.m_canvas->InvalidateRect(transfer->GetDrawnRect(), true);
    // The outline was in this window's coordinates; another window starts
    // its own.
    transfer->EmptyDrawnRect();
}

// --- The drop -------------------------------------------------------------

void CLayoutMouse::SetAltKeyReader(std::function<bool()> reader) {
    g_altKey = std::move(reader);
}

// Taken from the outline and not from the pointer, so a snapped item lands where it was shown. An
// outline at 135 over a page at 40 gives 95, which becomes 94 at zoom 2. The drawn rectangle must
// still be set when this is called.
CPoint CLayoutMouse::DropPosition(const CViewPage* target) const {
    CDragDropData* transfer = izav::views::TransferObject();
    const CRect outline = transfer->GetDrawnRect();
    const CRect page = m_view.RecalculateRect(target->GetScrnCoordinates());
    // Rounded where the item lands on its page, whatever the scrolling.
    return CPoint{OnZoomGrid(outline.left - page.left, m_view.Zoom()),
                  OnZoomGrid(outline.top - page.top, m_view.Zoom())};
}

// True also when only a part of the item lies beyond the page. An item that is not drawn in this
// view gives false.
bool CLayoutMouse::IsOutside(const CWidget* widget, const CViewPage* target) const {
    const CViewWidget* item = m_view.FindViewWidget(widget);
    return item && target && !Contains(target->GetScrnCoordinates(), item->GetScrnCoordinates());
}

// Asks about links where needed, lets DispatchDrop change the pages and then tidies up the
// selection and the view. A No to the links question skips only the dispatch and still runs the
// common end; a refused removal returns early. True is returned only when something was really
// dropped.
bool CLayoutMouse::OnDrop(DragEffect effect, int x, int y) {
    IZAV_TRACE(TRACE_FUNCTION, "CLayoutMouse::OnDrop");
    CDragDropData* transfer = izav::views::TransferObject();
    CCeSelection* selection = izav::views::TheSelection();
    if (!transfer || !selection)
        return false;
    // Cleared before anything is repainted, so the paints that follow no longer draw the outline.
    if (g_overlayView == &m_view)
        g_overlayView = nullptr;
    CClipboard& clip = transfer->GetClipboard();
    auto* source = dynamic_cast<CViewPage*>(transfer->GetSourcePageView());
    CDocBase* sourceDocument = DocumentOf(source);
    auto* target = dynamic_cast<CViewPage*>(transfer->GetTargetPageView());
    // The page view was noted on an earlier move. If this view no longer has it open, the drop
    // goes on without a target and changes no page.
    if (!m_view.IsViewPageOpen(target))
        target = nullptr;
    CDocBase* targetDocument = DocumentOf(target);
    // The pages render again only where the drop changes them: the places
    // of the items that move, come, go or show again (the outline is drawn
    // over the pages, not into them).
    if (m_view.m_canvas && !transfer->GetDrawnRect().IsRectEmpty())
        m_view.m_canvas->InvalidateRect(transfer->GetDrawnRect(), true);

    bool refused = false;
    // Asked only when the items carry actions and land in another document. Handing over actions
    // on purpose, or only the pictures with Alt held, needs no question.
    if (clip.IsActionsPresent() && sourceDocument != targetDocument && !transfer->IsHighlight() &&
        !AltHeld() &&
        Notifier().MessageBox(izav::IDS_MOVE_LINKS, MsgButtons::YesNo, MsgIcon::Warning,
                              kMoveLinksCaption) != MsgAnswer::Yes) {
        refused = true;
        ShowAllItems(source);
    }
    // Keeps OnDragEnd from showing the page's items again; from here on the drop takes care of
    // them.
    transfer->SetSourceHidden(false);

    bool outside = false;
    if (!refused && m_view.Doc() && target) {
        if (DispatchDrop(x, y, source, target, outside) == DropRun::Aborted) {
            // The removal was refused: the dragged items stay where they were.
            ShowAllItems(source);
            m_view.SetSkipErase(true);
            return false;
        }
        if (source && source->GetFolderPage())
            source->GetFolderPage()->EmptyLastInsertRect();
    }

    // The common end.
    clip.SetClipboardType(CB_EMPTY);
    m_lastDropEffect = static_cast<int>(effect);
    m_previousKeyFlags = 0;
    // Read after the dispatch, because the drop itself may have changed or emptied the selection.
    const int kind = selection->GetSelection();
    if (target) {
        m_view.m_currentPageView = target;
        if (kind == SEL_BUTTON || kind == SEL_PANEL || kind == SEL_GROUP)
            m_view.RebuildTabOrder();
        selection->GetCtrlPage().SetFolderPage(target->GetFolderPage());
        selection->GetCtrlPage().SetViewPage(target);
        // Whatever the drop left selected elsewhere, the page it went to is
        // the selection's page now.
        if (selection->GetDocument() != m_view.Doc() ||
            (kind != SEL_BUTTON && kind != SEL_PANEL && kind != SEL_GROUP && kind != SEL_SEVERAL))
            m_view.SelectPage(target->GetFolderPage());
        m_view.SetActivePageView(false);
    }
    if (m_view.m_canvas)
        m_view.m_canvas->TakeFocus();
    if (!source)
        m_view.SetSkipErase(false);
    // An item that sticks out over the edge of its page has its page repainted whole, with an
    // erase.
    if (outside && target) {
        m_view.SetSkipErase(false);
        m_view.InvalidateRect(m_view.RecalculateRect(target->GetScrnCoordinates()), true);
    }
    m_view.ReleaseDragImage();
    // The flag is set by the methods that place the items, and only once they have succeeded.
    return !refused && transfer->IsDropped();
}

// Chooses between three ways: a move within the page shifts the items themselves, a copy within
// the page inserts copies, and a drop on another page inserts copies and, for a move, takes the
// originals off first.
CLayoutMouse::DropRun CLayoutMouse::DispatchDrop(int x, int y, CViewPage* source, CViewPage* target,
                                                 bool& outside) {
    CDragDropData* transfer = izav::views::TransferObject();
    CCeSelection* selection = izav::views::TheSelection();
    const int type = transfer->GetClipboard().GetClipboardType();
    const int kind = selection->GetSelection();
    const bool copy = transfer->IsCopy();
    if (target == source) {
        if (!copy) {
            if (kind == SEL_BUTTON || kind == SEL_PANEL)
                MoveWidgetInPage(target, outside);
            else if (kind == SEL_GROUP || kind == SEL_SEVERAL)
                MoveGroupInPage(x, y, target);
            return DropRun::Done;
        }
        if (type == CB_BUTTON || type == CB_PANEL)
            DropWidget(target, true, true, outside);
        else if (type == CB_FRAME)
            InsertFrame(x, y, target, false);
        else if (type == CB_SELECTION)
            InsertSelection(x, y, target);
        return DropRun::Done;
    }
    // False for a drag from the gallery, which has no source page and so no document.
    const bool sameDocument = DocumentOf(source) == m_view.Doc();
    // A move to another page of the same configuration takes the items off
    // and puts copies on: one user action, one history entry.
    std::optional<CHistoryGroup> move;
    // The group lives until the method returns, so the entry of the removal and the entry of the
    // insertion both fall into it. A move between documents opens none, since each document has a
    // history of its own.
    if (!copy && source && sameDocument && m_view.Doc())
        move.emplace(*m_view.Doc());
    // The removal comes first because it can still be refused when other buttons link to the
    // items. Nothing has been inserted by then, so the drop can simply stop.
    if (!copy && source && !RemoveDragged(source))
        return DropRun::Aborted;
    // The new item is selected only when it stays in its document; otherwise OnDrop selects the
    // target page instead.
    if (type == CB_BUTTON || type == CB_PANEL)
        DropWidget(target, false, sameDocument, outside);
    else if (type == CB_FRAME)
        InsertDroppedFrame(x, y);
    else if (type == CB_SELECTION)
        InsertDroppedSelection(x, y);
    return DropRun::Done;
}

bool CLayoutMouse::RemoveDragged(CViewPage* source) {
    CCeSelection* selection = izav::views::TheSelection();
    CDragDropData* transfer = izav::views::TransferObject();
    // The items leave through the view that shows the page they came from,
    // into that document's history.
    CScrollViewRIV4100* owner = g_sourceView ? g_sourceView : &m_view;
    // The source page may have been closed during the drag; without its view the items cannot be
    // taken off, and the move stops.
    if (!owner->IsViewPageOpen(source))
        return false;
    switch (selection->GetSelection()) {
    case SEL_BUTTON:
    case SEL_PANEL: {
        CWidget* widget = selection->GetSelection() == SEL_BUTTON
                              ? static_cast<CWidget*>(selection->GetWidgetButton())
                              : static_cast<CWidget*>(selection->GetWidgetPanel());
        if (!owner->Clipboard().DeleteWidget(widget))
            return false;
        break;
    }
    case SEL_GROUP:
        if (!owner->Clipboard().DeleteFrame(selection->GetWidgetFrame()))
            return false;
        break;
    case SEL_SEVERAL: {
        // Nothing leaves its page unless the copies can be put in.
        const CFolderPage* held = transfer->GetClipboard().GetHeldPage();
        if (!held || held->GetNrOfWidgets() == 0)
            return false;
        if (!owner->Clipboard().DeleteSelection(source->GetFolderPage()))
            return false;
        // The listed items now live in the history entry only.
        transfer->GetSelectionPage().RemoveAll();
        break;
    }
    // No item is selected, so there is nothing to take off and the insertion may go on.
    default:
        return true;
    }
    // The selection still names items that have left their page, so it is emptied before the
    // insertion looks at it.
    selection->UnSelectAll();
    m_view.UnselectAllWidgets();
    return true;
}

// Moves the item itself: it keeps its identity, its links and its place in the page's order. No
// hint goes with the commit, so the drawn item is repositioned and shown again here.
void CLayoutMouse::MoveWidgetInPage(CViewPage* target, bool& outside) {
    CCeSelection* selection = izav::views::TheSelection();
    CDragDropData* transfer = izav::views::TransferObject();
    const bool isButton = selection->GetSelection() == SEL_BUTTON;
    CWidget* widget = isButton ? static_cast<CWidget*>(selection->GetWidgetButton())
                               : static_cast<CWidget*>(selection->GetWidgetPanel());
    CViewWidget* item = m_view.FindViewWidget(widget);
    CFolderPage* page = target->GetFolderPage();
    if (!widget || !item || !page)
        return;
    CCommit commit(*m_view.Doc());
    CUndoRedoElement& entry = commit.Modify(isButton ? UNDO_BUTTON_POSITION : UNDO_PANEL_POSITION);
    // The old place in real units has to be read before SetPosition, since the entry keeps it for
    // the Undo.
    const CPoint old = widget->GetPosition(false);
    if (isButton) {
        entry.SetWidgetButton(selection->GetWidgetButton());
        entry.SetButtonPosition(old.x, old.y);
    } else {
        entry.SetWidgetPanel(selection->GetWidgetPanel());
        entry.SetPanelPosition(old.x, old.y);
    }
    entry.SetFolderPage(page);
    entry.SetWidgetIndex(page->GetWidgetIndex(widget));
    // The position is a zoomed one, as `true` says; RecalculateZoomedCoord then brings the item's
    // zoomed values into line with it.
    widget->SetPosition(DropPosition(target), true);
    widget->RecalculateZoomedCoord();
    widget->SetSelection(true);
    widget->SetGrouped(GROUP_MULTI_SELECTION);
    m_view.m_lastSelected = widget;
    target->RepositionWidgets();
    item->SetHidden(false);
    outside = IsOutside(widget, target);
    m_view.SetSkipErase(true);
    transfer->SetDropped(true);
    commit.Push();
    // The tracker was emptied when the drag hid the item, so it is put around the new place.
    m_view.UpdateTracker();
    RefreshSheet();
}

// Makes a copy from the drag's clipboard and either puts it on the page as a new item or, with Alt
// or the action mark, hands its pictures or actions to the item under it. The second way adds
// nothing to the page.
void CLayoutMouse::DropWidget(CViewPage* target, bool samePage, bool selectIt, bool& outside) {
    CCeSelection* selection = izav::views::TheSelection();
    CDragDropData* transfer = izav::views::TransferObject();
    CClipboard& clip = transfer->GetClipboard();
    CFolderPage* page = target->GetFolderPage();
    const bool isButton = clip.GetClipboardType() == CB_BUTTON;
    if (!page)
        return;
    // A copy of a button inside its page takes the editor clipboard's place.
    if (samePage && isButton)
        if (IApplication* app = izav::App(); app && app->GetEditorClipboard())
            app->GetEditorClipboard()->SetClipboardType(CB_EMPTY);
    // The item selected so far loses its marks, since the copy is to be the selected one. After a
    // move to another page the selection is empty and this is skipped.
    if (CWidget* was = isButton ? static_cast<CWidget*>(selection->GetWidgetButton())
                                : static_cast<CWidget*>(selection->GetWidgetPanel())) {
        was->SetSelection(false);
        was->SetGrouped(GROUP_FREE);
    }
    std::unique_ptr<CWidget> made;
    if (isButton)
        made = clip.GetWidgetButton(m_view.Doc());
    else
        made = clip.GetWidgetPanel(m_view.Doc());
    // No copy could be made; for a drag from a page, the target page is only repainted, without an
    // erase.
    if (!made) {
        if (transfer->GetSourcePageView()) {
            m_view.SetSkipErase(true);
            m_view.InvalidateRect(m_view.RecalculateRect(target->GetScrnCoordinates()), false);
        }
        return;
    }
    const int folderType = page->GetFolderType();
    // On these two kinds of page a dropped button starts without its label.
    if (isButton && (folderType == FOLDER_DEVICE_OVERVIEW_TEMPLATE ||
                     folderType == FOLDER_PAGE_OVERVIEW_TEMPLATE))
        static_cast<CWidgetButton*>(made.get())->SetLabel("");
    made->SetPosition(DropPosition(target), true);
    made->RecalculateZoomedCoord();

    const bool actions = isButton && transfer->IsHighlight();
    // The action mark goes before Alt: with both, the actions are handed over and the pictures
    // stay.
    const bool bitmaps = !actions && AltHeld();
    if (bitmaps || actions) {
        // The dropped copy only hands its bitmaps or actions over; without a
        // receiver under it nothing changes.
        CWidget* receiver = FindDropTargetWidget(isButton ? DropOnto::Button : DropOnto::Panel);
        // Null when a panel or nothing lies there. Actions need a button as receiver, while
        // pictures may also go to a panel.
        auto* receiverButton = dynamic_cast<CWidgetButton*>(receiver);
        if (bitmaps && receiver) {
            ApplyDroppedBitmaps(made.get(), receiver);
            target->RepositionWidgets();
            transfer->SetDropped(true);
        } else if (actions && receiverButton && receiver->GetWidgetType() == WIDGET_BUTTON) {
            auto* dropped = static_cast<CWidgetButton*>(made.get());
            CCommit commit(*m_view.Doc());
            CUndoRedoElement& entry = commit.Modify(UNDO_BUTTON_ACTIONS);
            entry.SetWidgetButton(receiverButton);
            entry.SetFolderPage(page);
            // The receiver is copied into the entry before any of its values change, so the Undo
            // has the whole former button.
            entry.CreateCopyWidgetButton(*receiverButton);
            entry.SetFunctionID(receiverButton->GetFunctionID());
            entry.SetGID(receiverButton->GetGID());
            // The receiver's own actions leave the link counts; the dropped
            // ones were counted when the copy was made and stay counted.
            izav::ReleaseOutgoingLinks(receiverButton->GetActionSet());
            // After the swap the temporary copy holds the receiver's former actions and takes them
            // along when it goes at the end of this method.
            receiverButton->GetActionSet().SwapActions(dropped->GetActionSet());
            receiverButton->SetFunctionID(dropped->GetFunctionID());
            receiverButton->SetGID(dropped->GetGID());
            commit.Push();
            transfer->SetDropped(true);
            RefreshSheet();
        }
        // The temporary copy lets go of the pictures it took in the store.
        made->RemoveBitmaps();
        return;
    }

    CWidget* raw = made.get();
    // The position was set before this, so the page gets the item at its final place. On a
    // negative index nothing is recorded and the drop does not count as done.
    const int index = page->AddWidget(std::move(made));
    if (index < 0)
        return;
    raw->RecalculateZoomedCoord();
    // The insert hint rebuilds the page's drawn items before the new one is
    // selected among them.
    CCommit commit(*m_view.Doc());
    CUndoRedoElement& entry = commit.Modify(isButton ? UNDO_BUTTON_ADD : UNDO_PANEL_ADD);
    if (isButton)
        entry.SetWidgetButton(static_cast<CWidgetButton*>(raw));
    else
        entry.SetWidgetPanel(static_cast<CWidgetPanel*>(raw));
    entry.SetFolderPage(page);
    entry.SetWidgetIndex(index);
    entry.SetKeepObjects(!samePage);
    commit.Hint(CUpdateHint{isButton ? HINT_BUTTON_INSERTED : HINT_PANEL_INSERTED, page, nullptr})
        .Push();
    // Must follow the push: the test looks up the drawn item, which exists only after the insert
    // hint has rebuilt the page.
    outside = IsOutside(raw, target);
    if (selectIt) {
        raw->SetSelection(true);
        raw->SetGrouped(GROUP_MULTI_SELECTION);
        // The selection gets the model item and its drawn one together, so the drawn one has to
        // come from the rebuilt page too.
        CViewWidget* item = m_view.FindViewWidget(raw);
        if (isButton) {
            selection->GetCtrlButton().SetWidgetButton(static_cast<CWidgetButton*>(raw));
            selection->GetCtrlButton().SetViewButton(dynamic_cast<CViewButton*>(item));
        } else {
            selection->GetCtrlPanel().SetWidgetPanel(static_cast<CWidgetPanel*>(raw));
            selection->GetCtrlPanel().SetViewPanel(dynamic_cast<CViewPanel*>(item));
        }
        selection->GetCtrlPage().SetFolderPage(page);
        selection->GetCtrlPage().SetViewPage(target);
        selection->SetSelection(isButton ? SEL_BUTTON : SEL_PANEL, m_view.Doc());
        m_view.m_lastSelected = raw;
        m_view.UpdateTracker();
    }
    transfer->SetDropped(true);
}

// Looks for the item under the top left corner of the outline, not under the pointer. Null when no
// button or panel lies there or the target page is not open.
CWidget* CLayoutMouse::FindDropTargetWidget(DropOnto kind) const {
    CDragDropData* transfer = izav::views::TransferObject();
    CCeSelection* selection = izav::views::TheSelection();
    auto* target = transfer ? dynamic_cast<CViewPage*>(transfer->GetTargetPageView()) : nullptr;
    if (!target || !m_view.IsViewPageOpen(target))
        return nullptr;
    const CPoint at = DropPosition(target);
    const CRect page = target->GetScrnCoordinates();
    // The dragged item is left out of the search; a short drag would otherwise find the item
    // itself as the receiver.
    const CViewWidget* dragged = nullptr;
    if (selection)
        dragged = kind == DropOnto::Button
                      ? static_cast<const CViewWidget*>(selection->GetCtrlButton().GetViewButton())
                      : selection->GetCtrlPanel().GetViewPanel();
    // Goes backwards through the drawing order, so where items overlap the one drawn on top is
    // found first.
    for (int i = target->GetNrOfWidgets() - 1; i >= 0; --i) {
        const CViewWidget* item = target->GetWidget(i);
        if (!item || item == dragged)
            continue;
        if (!dynamic_cast<const CViewButton*>(item) && !dynamic_cast<const CViewPanel*>(item))
            continue;
        const CRect r = item->GetScrnCoordinates();
        // Made relative to the page, because DropPosition gives its point that way.
        const CRect relative{r.left - page.left, r.top - page.top, r.right - page.left,
                             r.bottom - page.top};
        if (Holds(relative, at))
            return item->GetModelWidget();
    }
    return nullptr;
}

// The receiver takes over the pictures and the transparency, while its old pictures, size and
// transparency go into the entry first. Its position and actions stay.
void CLayoutMouse::ApplyDroppedBitmaps(CWidget* dropped, CWidget* receiver) {
    CDocBase* doc = m_view.Doc();
    if (!doc || !dropped || !receiver)
        return;
    auto* fromButton = dynamic_cast<CWidgetButton*>(dropped);
    auto* toButton = dynamic_cast<CWidgetButton*>(receiver);
    auto* toPanel = dynamic_cast<CWidgetPanel*>(receiver);
    if (!toButton && !toPanel)
        return;
    // Only from button to button are all states taken over; when a panel is involved on either
    // side, just the first picture is.
    const int states = toButton && fromButton ? CUndoRedoElement::kNrOfButtonStates : 1;
    CCommit commit(*doc);
    CUndoRedoElement& entry = commit.Modify(!toButton    ? UNDO_PANEL_BITMAP
                                            : fromButton ? UNDO_BUTTON_BITMAPS
                                                         : UNDO_BUTTON_BITMAP_RELEASED);
    // The receiver's own values have to be read here, as the next line overwrites them.
    entry.SetTransparentIndex(receiver->GetTransparency(), receiver->GetTransparentColorIndex());
    receiver->SetTransparency(dropped->GetTransparency());
    const CDimension droppedSize = dropped->GetDimension(false);
    // A state takes the dropped picture (one more use of it in the store)
    // and lets go of its own.
    auto take = [&](int state, int index) {
        CCeBitmap* bitmap = doc->GetBitmap(index);
        // SetBitmap counts one more use and gives the number to keep. A missing picture gives -1,
        // and the size of the dropped item is then used instead of the picture's.
        const int now = bitmap ? doc->SetBitmap(bitmap) : -1;
        const CDimension size = now >= 0 ? doc->GetBitmapDimension(now) : droppedSize;
        const int old = receiver->GetBitmap(state);
        if (toPanel)
            toPanel->SetBitmap(now, size);
        else
            toButton->SetBitmap(state, now, size);
        // Released only after the new picture was taken. If both are the same picture, its count
        // goes up before it goes down and does not reach zero in between.
        if (old >= 0)
            doc->RemoveBitmap(old);
    };
    if (toButton) {
        entry.SetWidgetButton(toButton);
        entry.SetButtonDimension(toButton->GetDimension(false));
        // All former pictures are noted before the first one is replaced, because `take` lets go
        // of them in the store.
        for (int state = 0; state < states; ++state)
            entry.SetButtonBitmap(state, doc->GetBitmap(toButton->GetBitmap(state)));
        // Goes from the last state down to 0, so the size that comes with the first state's
        // picture is the last one the button is given.
        for (int state = states - 1; state >= 0; --state)
            take(state, dropped->GetBitmap(state));
    } else {
        entry.SetWidgetPanel(toPanel);
        entry.SetPanelDimension(toPanel->GetDimension(false));
        entry.SetPanelBitmap(doc->GetBitmap(toPanel->GetBitmap()));
        take(0, dropped->GetBitmap(0));
    }
    receiver->RecalculateZoomedCoord();
    commit
        .Hint(CUpdateHint{toButton ? HINT_BUTTON_CHANGED : HINT_PANEL_BITMAP,
                          receiver->GetParentFolder(), receiver})
        .Push();
    if (auto* target = dynamic_cast<CViewPage*>(izav::views::TransferObject()->GetTargetPageView());
        m_view.IsViewPageOpen(target))
        m_view.InvalidateRect(m_view.RecalculateRect(target->GetScrnCoordinates()), false);
}

// --- Groups -----------------------------------------------------------------

void CLayoutMouse::PlaceGroup(int x, int y, const CViewPage* target,
                              const std::vector<CWidget*>& placed,
                              const std::vector<const CWidget*>& held) {
    CDragDropData* transfer = izav::views::TransferObject();
    // The lists belong together by index: held[i] tells where placed[i] stood. With lists of
    // different lengths the offsets would go to the wrong items, so nothing is placed.
    if (placed.empty() || placed.size() != held.size())
        return;
    const CPoint grab = transfer->GetDragOffset();
    const CRect page = m_view.RecalculateRect(target->GetScrnCoordinates());
    // A zoom of zero or less counts as 1, since the next two lines divide by it.
    const float z = m_view.Zoom() > 0.0f ? m_view.Zoom() : 1.0f;
    // The grabbed member's place on the page in real units; every member
    // keeps its real offset from it, whatever the two documents' zooms.
    const int ax = TruncTo(static_cast<float>(OnZoomGrid(x + grab.x - page.left, z)) / z);
    const int ay = TruncTo(static_cast<float>(OnZoomGrid(y + grab.y - page.top, z)) / z);
    const CPoint anchor = g_hasAnchor ? g_anchorReal : held[0]->GetPosition(false);
    // In a move within the page both lists name the same widgets, so the old positions are read
    // here before the second loop overwrites them.
    std::vector<CPoint> offsets;
    for (const CWidget* h : held) {
        const CPoint p = h->GetPosition(false);
        offsets.push_back(CPoint{p.x - anchor.x, p.y - anchor.y});
    }
    for (size_t i = 0; i < placed.size(); ++i) {
        // `false` says that these are real units, so the zoomed values have to be worked out
        // afterwards.
        placed[i]->SetPosition(ax + offsets[i].x, ay + offsets[i].y, false);
        placed[i]->RecalculateZoomedCoord();
        placed[i]->SetSelection(true);
    }
}

// Moves the members themselves and records their former places. As no hint goes with the commit,
// the frames and the drawn items are brought up to date here, before the push.
void CLayoutMouse::MoveGroupInPage(int x, int y, CViewPage* target) {
    CCeSelection* selection = izav::views::TheSelection();
    CDragDropData* transfer = izav::views::TransferObject();
    CFolderPage* page = target->GetFolderPage();
    const bool isFrame = selection->GetSelection() == SEL_GROUP;
    CWidgetFrame* frame = isFrame ? selection->GetWidgetFrame() : nullptr;
    if (!page || (isFrame && (!frame || !m_view.FindViewFrame(frame))))
        return;
    const std::vector<CWidget*> widgets = isFrame ? MembersOf(frame) : ScratchWidgets(*transfer);
    if (widgets.empty())
        return;
    CCommit commit(*m_view.Doc());
    CUndoRedoElement& entry =
        commit.Modify(isFrame ? UNDO_FRAME_POSITION : UNDO_SELECTION_POSITION);
    if (isFrame) {
        entry.SetWidgetFrame(frame);
        // Like the positions of several items below, these must be noted before PlaceGroup
        // overwrites them.
        entry.SetFrameWidgetPositions(*frame);
    } else {
        entry.SetFolderPage(page);
        entry.SetSelection(widgets, {});
        entry.SetSelectionPositions();
    }
    PlaceGroup(x, y, target, widgets, std::vector<const CWidget*>(widgets.begin(), widgets.end()));
    // The selected items may be members of several groups, so the rectangles of all frames of the
    // page are worked out again.
    for (int i = 0; i < page->GetNrOfWidgetFrames(); ++i)
        if (CWidgetFrame* f = page->GetWidgetFrame(i))
            f->RecalculateFrameCoord();
    SetItemsHidden(target, widgets, false);
    target->RepositionWidgets();
    m_view.RecalculateFrameRects(target);
    transfer->SetDropped(true);
    commit.Push();
    RefreshSheet();
}

void CLayoutMouse::InsertDroppedFrame(int x, int y) {
    // Used when the group comes from another page. The links of the copied buttons are cleared in
    // that case, while a copy within the page keeps them.
    auto* target = dynamic_cast<CViewPage*>(izav::views::TransferObject()->GetTargetPageView());
    if (m_view.IsViewPageOpen(target))
        InsertFrame(x, y, target, true);
}

void CLayoutMouse::InsertDroppedSelection(int x, int y) {
    auto* target = dynamic_cast<CViewPage*>(izav::views::TransferObject()->GetTargetPageView());
    if (m_view.IsViewPageOpen(target))
        InsertSelection(x, y, target);
}

// Makes the group's copy for this document, places its members, hands all of it to the page and
// records one entry. Up to PlaceGroup the target page's list is untouched, so the early returns
// leave it without a half-made group.
void CLayoutMouse::InsertFrame(int x, int y, CViewPage* target, bool clearLinks) {
    CCeSelection* selection = izav::views::TheSelection();
    CDragDropData* transfer = izav::views::TransferObject();
    CClipboard& clip = transfer->GetClipboard();
    CFolderPage* page = target->GetFolderPage();
    const CWidgetFrame* held = clip.GetHeldFrame();
    if (!page || !held)
        return;
    m_view.UnselectAllWidgets();
    for (CWidget* member : MembersOf(selection->GetWidgetFrame()))
        member->SetSelection(false);
    // The clipboard's own members still have the positions from the start of the drag; the offsets
    // within the group are taken from them.
    const std::vector<CWidget*> heldMembers = held->GetMembers().Items();
    std::unique_ptr<CWidgetFrame> frame = clip.GetWidgetFrame(m_view.Doc());
    if (!frame)
        return;
    std::vector<std::unique_ptr<CWidget>> members = frame->ReleaseOwnedMembers();
    std::vector<CWidget*> placed;
    std::vector<const CWidget*> from;
    // The copy has its members in the order of the held frame, so they are paired by index. A
    // member that was not copied drops out of both lists.
    for (size_t i = 0; i < members.size() && i < heldMembers.size(); ++i) {
        if (!members[i])
            continue;
        placed.push_back(members[i].get());
        from.push_back(heldMembers[i]);
    }
    if (placed.empty())
        return;
    // Has to come before PutFrameOnPage, which works out the frame's rectangle from the members'
    // positions and leaves `members` with null pointers.
    PlaceGroup(x, y, target, placed, from);
    CWidgetFrame* raw =
        m_view.Clipboard().PutFrameOnPage(*page, std::move(frame), members, clearLinks);
    CCommit commit(*m_view.Doc());
    CUndoRedoElement& entry = commit.Modify(UNDO_FRAME_ADD);
    entry.SetFolderPage(page);
    entry.SetWidgetFrame(raw);
    // The indexes exist only now that the members are on the page.
    entry.SetFrameWidgetIndexes(*raw, *page);
    entry.SetKeepObjects(clearLinks);
    commit.Hint(CUpdateHint{HINT_FRAME_CHANGED, page, nullptr}).Push();
    // Selected once more after the push, because the hint's rebuild dropped the selection that
    // PlaceGroup had set.
    for (CWidget* m : placed)
        m->SetSelection(true);
    clip.SetClipboardType(CB_EMPTY);
    transfer->SetDropped(true);
    m_view.InvalidateRect(m_view.RecalculateRect(target->GetScrnCoordinates()), false);
    RefreshSheet();
}

// The counterpart of InsertFrame for several items: copies are made, placed and added, then the
// groups among them are rebuilt and everything is recorded as one entry.
void CLayoutMouse::InsertSelection(int x, int y, CViewPage* target) {
    CDragDropData* transfer = izav::views::TransferObject();
    CClipboard& clip = transfer->GetClipboard();
    CFolderPage* page = target->GetFolderPage();
    // The drop asked about links once already: the held page is taken as it is.
    const CFolderPage* held = clip.GetHeldPage();
    if (!page || !held)
        return;
    m_view.UnselectAllWidgets();
    page->ResetAllWidgetsToUnSelectedState();
    // The originals lose their selection so that only the copies are left selected. After a move
    // to another page the list is empty, as RemoveDragged has cleared it.
    for (CWidget* widget : ScratchWidgets(*transfer)) {
        widget->SetSelection(false);
        // A member of a group keeps its mark, since its group stays on the page.
        if (widget->IsGrouped() != GROUP_FRAME_MEMBER)
            widget->SetGrouped(GROUP_FREE);
    }
    std::vector<std::unique_ptr<CWidget>> copies;
    std::vector<CWidget*> placed;
    std::vector<const CWidget*> from;
    for (int i = 0; i < held->GetNrOfWidgets(); ++i) {
        const CWidget* source = held->GetWidget(i);
        std::unique_ptr<CWidget> copy = m_view.Clipboard().CopyHeldWidget(clip, source);
        if (!copy)
            continue;
        copy->SetGrouped(source->IsGrouped() == GROUP_FRAME_MEMBER ? GROUP_FRAME_MEMBER
                                                                   : GROUP_MULTI_SELECTION);
        // `placed`, `from` and `copies` grow together, so one index means the same item in all
        // three.
        placed.push_back(copy.get());
        from.push_back(source);
        copies.push_back(std::move(copy));
    }
    if (placed.empty())
        return;
    PlaceGroup(x, y, target, placed, from);
    // Moving the owner leaves the object where it is, so the pointers in `placed` stay good after
    // the page has taken the copies.
    for (auto& copy : copies) {
        CWidget* raw = copy.get();
        page->AddWidget(std::move(copy));
        raw->RecalculateZoomedCoord();
    }
    // Needs the copies on the page, and the two lists in step, to find the new members of each
    // group.
    m_view.Clipboard().RecordAddedSelection(page, *held, from, placed);
    // As in InsertFrame, the selection is set again because the push inside RecordAddedSelection
    // has dropped it.
    for (CWidget* widget : placed)
        widget->SetSelection(true);
    clip.SetClipboardType(CB_EMPTY);
    transfer->SetDropped(true);
    m_view.InvalidateRect(m_view.RecalculateRect(target->GetScrnCoordinates()), false);
    RefreshSheet();
}
