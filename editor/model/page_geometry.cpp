#include "editor/model/page_geometry.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "editor/model/folder_page.h"
#include "editor/model/model_codes.h"
#include "editor/model/widget.h"
#include "editor/model/widget_frame.h"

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

namespace {

struct TabEntry {
    CWidget* item;
    CWidgetFrame* group;
    CPoint key;
};

// One entry per free item and per group, sorted as the Tab key walks them.
std::vector<TabEntry> TabEntries(const CFolderPage& page) {
    // Each member's group, the first frame that holds it as FindIndex finds it.
    std::unordered_map<const CWidget*, CWidgetFrame*> groupOf;
    for (int f = 0; f < page.GetNrOfWidgetFrames(); ++f)
        if (CWidgetFrame* frame = page.GetWidgetFrame(f))
            for (int m = 0; m < frame->GetNrOfWidgets(); ++m)
                if (const CWidget* member = frame->GetWidget(m))
                    groupOf.emplace(member, frame);
    std::unordered_set<const CWidgetFrame*> seen;
    std::vector<TabEntry> order;
    order.reserve(static_cast<size_t>(page.GetNrOfWidgets()));
    for (int i = 0; i < page.GetNrOfWidgets(); ++i) {
        CWidget* item = page.GetWidget(i);
        if (!item)
            continue;
        CWidgetFrame* group = nullptr;
        if (item->IsGrouped() == GROUP_FRAME_MEMBER)
            if (auto it = groupOf.find(item); it != groupOf.end())
                group = it->second;
        if (group && !seen.insert(group).second)
            continue; // the group is represented by its first member
        // The group's key is the corner of its members' zoomed union: the
        // stored group rectangle is sometimes in layout coordinates.
        CRect united;
        for (int m = 0; group && m < group->GetNrOfMembers(); ++m)
            if (const CWidget* member = group->GetMember(m))
                united = CRect::Union(united, member->GetZoomedRect());
        const CPoint key = group ? CPoint{united.left, united.top} : item->GetPosition(true);
        order.push_back(TabEntry{item, group, key});
    }
    std::stable_sort(order.begin(), order.end(), [](const TabEntry& a, const TabEntry& b) {
        return a.key.y < b.key.y || (a.key.y == b.key.y && a.key.x < b.key.x);
    });
    return order;
}

} // namespace

std::vector<CWidget*> TabOrder(const CFolderPage& page) {
    std::vector<CWidget*> items;
    for (const TabEntry& e : TabEntries(page))
        items.push_back(e.item);
    return items;
}

std::vector<CWidget*> PositionOrder(const CFolderPage& page) {
    const std::vector<TabEntry> order = TabEntries(page);
    // Each group's members in the page's order.
    std::unordered_map<const CWidgetFrame*, std::vector<CWidget*>> members;
    for (const TabEntry& e : order)
        if (e.group)
            members[e.group];
    std::unordered_map<const CWidget*, std::vector<const CWidgetFrame*>> groupsOf;
    for (const auto& [group, list] : members)
        for (int m = 0; m < group->GetNrOfMembers(); ++m)
            if (const CWidget* member = group->GetMember(m))
                if (auto& groups = groupsOf[member];
                    std::find(groups.begin(), groups.end(), group) == groups.end())
                    groups.push_back(group);
    for (int i = 0; i < page.GetNrOfWidgets() && !members.empty(); ++i)
        if (CWidget* item = page.GetWidget(i))
            if (auto it = groupsOf.find(item); it != groupsOf.end())
                for (const CWidgetFrame* group : it->second)
                    members[group].push_back(item);
    std::vector<CWidget*> items;
    for (const TabEntry& e : order) {
        if (!e.group) {
            items.push_back(e.item);
            continue;
        }
        const std::vector<CWidget*>& list = members[e.group];
        items.insert(items.end(), list.begin(), list.end());
    }
    return items;
}

} // namespace izav::geometry
