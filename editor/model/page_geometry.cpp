#include "editor/model/page_geometry.h"

#include <algorithm>

#include "editor/model/folder_page.h"
#include "editor/model/model_codes.h"
#include "editor/model/widget.h"

namespace izav::geometry {

namespace {

CRect RectOf(const CPoint& at, const CDimension& size) {
    return CRect{at.x, at.y, at.x + size.GetWidth(), at.y + size.GetHeight()};
}

} // namespace

bool StandsOnPage(const CRect& item, const CDimension& page) {
    return std::max(item.left, 0) < std::min(item.right, page.GetWidth()) &&
           std::max(item.top, 0) < std::min(item.bottom, page.GetHeight());
}

bool MayMove(const CFolderPage& page, const CWidget& item, int dx, int dy) {
    const CPoint at = item.GetPosition(true);
    return StandsOnPage(RectOf(CPoint{at.x + dx, at.y + dy}, item.GetDimension(true)),
                        page.GetDimension(true));
}

bool MayResize(const CFolderPage& page, const CWidget& item, const CDimension& size) {
    return StandsOnPage(RectOf(item.GetPosition(true), size), page.GetDimension(true));
}

CPoint FindFreePlace(const CFolderPage& page, int w, int h) {
    const CPoint none{-1, -1};
    const CDimension size = page.GetDimension(true);
    const int W = size.GetWidth();
    const int H = size.GetHeight();
    const CRect last = page.GetLastInsertRect();
    // A search never starts above the page's first row (a paste marks the
    // last insert with -1).
    for (int y = std::max(0, last.bottom); y + h <= H; ++y) {
        int x = y == 0 ? std::max(0, last.right) : 0;
        while (x + w <= W) {
            if (page.GetNrOfWidgets() == 0)
                return CPoint{x, y};
            int next = -1;
            for (int i = 0; i < page.GetNrOfWidgets() && next < 0; ++i) {
                const CWidget* item = page.GetWidget(i);
                if (!item)
                    continue;
                const CPoint p = item->GetPosition(true);
                const CDimension d = item->GetDimension(true);
                const bool apart =
                    x + w < p.x || x > p.x + d.GetWidth() || y + h < p.y || y > p.y + d.GetHeight();
                if (!apart)
                    next = p.x + d.GetWidth() + 1;
            }
            if (next < 0)
                return CPoint{x, y};
            // Always forward, also past an item with a damaged negative size.
            x = std::max(x + 1, next);
        }
    }
    return none;
}

CPoint FreePlaceOnPage(const CFolderPage& page, int width, int height) {
    constexpr int kStep = 4;
    const CDimension size = page.GetDimension(false);
    const int pageWidth = size.GetWidth() > 0 ? size.GetWidth() : width;
    const int pageHeight = size.GetHeight() > 0 ? size.GetHeight() : kPageHeight;
    auto isFree = [&](int x, int y) {
        for (int i = 0; i < page.GetNrOfWidgets(); ++i) {
            const CWidget* item = page.GetWidget(i);
            if (!item || item->GetWidgetType() == WIDGET_FRAME)
                continue;
            const CPoint at = item->GetPosition(false);
            const CDimension d = item->GetDimension(false);
            if (x < at.x + d.GetWidth() && at.x < x + width && y < at.y + d.GetHeight() &&
                at.y < y + height)
                return false;
        }
        return true;
    };
    for (int y = 0; y + height <= pageHeight; y += kStep)
        for (int x = 0; x + width <= pageWidth; x += kStep)
            if (isFree(x, y))
                return CPoint(x, y);
    return CPoint(0, 0);
}

} // namespace izav::geometry
