// The geometry of the remote's pages: their size, where an item may stand on
// one and where a new item finds room. Rectangles and places are in page
// coordinates (0,0 is the page's top left corner), zoomed or real as each
// function says.
#pragma once

#include <vector>

#include "editor/model/geometry.h"
#include "editor/model/values.h"

class CFolderPage;
class CWidget;
class CWidgetFrame;

namespace izav::geometry {

// The remote's screen: a page is 468 high, 582 wide beside the tools bar and
// 628 wide without it.
inline constexpr int kPageHeight = 468;
inline constexpr int kPageWidthWithTools = 582;
inline constexpr int kPageWidthWithoutTools = 628;

constexpr int PageWidth(bool toolsBar) {
    return toolsBar ? kPageWidthWithTools : kPageWidthWithoutTools;
}

// The overlap rule: an item may stand where its rectangle shares at least one
// pixel with the page (`page` wide and high); an edge that only touches the
// page's does not count. An item may reach past the page's edge.
bool StandsOnPage(const CRect& item, const CDimension& page);
// The rule for an item of `page` moved by (dx, dy) zoomed pixels, or with
// the zoomed size `size` at its place, against the page's zoomed size.
bool MayMove(const CFolderPage& page, const CWidget& item, int dx, int dy);
bool MayResize(const CFolderPage& page, const CWidget& item, const CDimension& size);

// Where the layout view inserts a `width` by `height` item, in zoomed
// coordinates: the first place, row by row from the last insert (or the
// top), that keeps at least one pixel away from every item in the page's
// list (a frame found there too); (-1, -1) when none is.
CPoint FindFreePlace(const CFolderPage& page, int width, int height);

// Where the watch-device check (before a save, an export or a download)
// puts a new item, in real coordinates: the first place on a grid of 4 from the top left where it
// overlaps no item, touching edges allowed and a frame in the list skipped
// (its members count); the top left corner when the page is full. It
// differs from FindFreePlace on purpose: the check adds its item to a
// document that may have no layout, whose real size is all there is (a page
// without one is 468 high and as wide as the item), and a full page still
// takes the item where the user will see it.
CPoint FreePlaceOnPage(const CFolderPage& page, int width, int height);

// The Tab order of a page: its free items and its groups (each by its first
// member in the page's list) from top to bottom, left to right, by zoomed
// position (a group by the corner of its members' zoomed union); items at
// the same place keep the page's order. O(n log n) in the page's items.
std::vector<CWidget*> TabOrder(const CFolderPage& page);
// The page's items in that order, each group's members together in the
// page's order where the group stands: the order a template page keeps.
std::vector<CWidget*> PositionOrder(const CFolderPage& page);

} // namespace izav::geometry
