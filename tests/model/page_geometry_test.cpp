// The remote's page geometry: the overlap rule that keeps an item on its
// page, and the two free-place searches (the layout view's, zoomed, with a
// one-pixel gap; the download's, real, on a grid of 4).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editor/model/model.h"
#include "editor/model/page_geometry.h"
#include "support/model/fake_model_owner.h"

using izav::test::FakeModelOwner;

namespace {

struct Item {
    int x, y, w, h;
    bool frame = false;
};

// A page of `w` by `h` (real) at the zoom of `owner`, holding `items`.
struct Page {
    FakeModelOwner owner;
    CFolderPage page;

    Page(int w, int h, float zoom, const std::vector<Item>& items) {
        owner.zoom = zoom;
        page.SetDocument(&owner);
        page.SetDimension(w, h, false);
        for (const Item& i : items) {
            std::unique_ptr<CWidget> item;
            if (i.frame)
                item = std::make_unique<CWidgetFrame>();
            else
                item = std::make_unique<CWidgetPanel>();
            page.AddWidget(std::move(item));
            CWidget* added = page.GetWidget(page.GetNrOfWidgets() - 1);
            added->SetPosition(i.x, i.y, false);
            added->SetDimension(i.w, i.h, false);
        }
    }
};

struct OverlapCase {
    const char* what;
    CRect item;
    bool stands;
};

TEST(PageGeometry, AnItemStandsOnItsPageWhileItSharesAPixelWithIt) {
    const CDimension page(468, 628);
    for (const OverlapCase& c : {
             OverlapCase{"inside", {10, 10, 70, 46}, true},
             OverlapCase{"the whole page", {0, 0, 628, 468}, true},
             OverlapCase{"one pixel in at the right", {627, 10, 687, 46}, true},
             OverlapCase{"touching the right edge", {628, 10, 688, 46}, false},
             OverlapCase{"one pixel in at the bottom", {10, 467, 70, 503}, true},
             OverlapCase{"touching the bottom edge", {10, 468, 70, 504}, false},
             OverlapCase{"one pixel in at the left", {-59, 10, 1, 46}, true},
             OverlapCase{"touching the left edge", {-60, 10, 0, 46}, false},
             OverlapCase{"touching the top edge", {10, -36, 70, 0}, false},
             OverlapCase{"larger than the page", {-10, -10, 700, 500}, true},
             OverlapCase{"empty", {10, 10, 10, 46}, false},
         })
        EXPECT_EQ(izav::geometry::StandsOnPage(c.item, page), c.stands) << c.what;
}

TEST(PageGeometry, MovesAndSizesAreHeldAgainstThePageAtItsZoom) {
    // At zoom 2 the 100 by 50 page is 200 by 100 on the screen.
    Page p(100, 50, 2.0f, {{10, 10, 20, 10}});
    const CWidget& item = *p.page.GetWidget(0); // zoomed at 20,20, 40 by 20
    EXPECT_TRUE(izav::geometry::MayMove(p.page, item, 139, 0));
    EXPECT_FALSE(izav::geometry::MayMove(p.page, item, 180, 0)) << "touches the right edge";
    EXPECT_FALSE(izav::geometry::MayMove(p.page, item, 0, -40)) << "touches the top edge";
    EXPECT_TRUE(izav::geometry::MayResize(p.page, item, CDimension(500, 500)));
    EXPECT_FALSE(izav::geometry::MayResize(p.page, item, CDimension(0, 40))) << "no height";
}

struct FreeCase {
    const char* what;
    std::vector<Item> items;
    CRect lastInsert;
    CPoint layout;   // FindFreePlace, zoomed
    CPoint download; // FreePlaceOnPage, real
};

TEST(PageGeometry, FreePlaceForANewItem) {
    const CRect none{};
    for (const FreeCase& c : {
             FreeCase{"empty page", {}, none, {0, 0}, {0, 0}},
             // The layout view keeps a pixel's gap; the download lets
             // edges touch and steps by 4.
             FreeCase{"one item at the corner", {{0, 0, 30, 18}}, none, {61, 0}, {32, 0}},
             FreeCase{"after the last insert", {}, {0, 0, 40, 0}, {40, 0}, {0, 0}},
             FreeCase{"below the last insert", {}, {0, 0, 10, 20}, {0, 20}, {0, 0}},
             // A group frame over free room: the layout view keeps away from
             // it, the download looks only at its members.
             FreeCase{"a frame", {{0, 0, 100, 50, true}}, none, {-1, -1}, {0, 0}},
             FreeCase{"full page", {{0, 0, 100, 50}}, none, {-1, -1}, {0, 0}},
         }) {
        Page p(100, 50, 2.0f, c.items);
        p.page.SetLastInsertRect(c.lastInsert);
        // A 30 by 18 item: 60 by 36 zoomed.
        EXPECT_EQ(izav::geometry::FindFreePlace(p.page, 60, 36), c.layout) << c.what;
        EXPECT_EQ(izav::geometry::FreePlaceOnPage(p.page, 30, 18), c.download) << c.what;
    }
}

} // namespace
