// Pixels of a rendered page view: body, frame, corner mark, border, grid,
// caption, item fills and outlines, bitmaps, and when the picture is made
// again. Coordinates are layout coordinates; the surface starts at (0, 0).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

#include "editor/documents/drag_drop_data.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_status_field.h"
#include "editor/views/drawing/view_drawing.h"
#include "editor/views/items/view_context.h"
#include "support/case_names.h"
#include "support/gui/gui_environment.h"
#include "support/views/views_fixture.h"

namespace {

using izav::test::SetSetting;
using izav::test::ViewsFixture;

// Pixel values as ViewsFixture::Pixel returns them, with red in the high byte: the PNG test reads
// a pure red channel from p >> 16. Colours given to a widget run the other way, since the label
// test sets 0x0000ff as text colour and then looks for red. 0x00ff00 reads the same in both
// orders, so it can serve as an item fill and be compared with kGreen directly.
constexpr std::uint32_t kWhite = 0xffffff, kBlack = 0x000000, kBlue = 0x0000ff, kRed = 0xff0000;
constexpr std::uint32_t kGreen = 0x00ff00, kMark = 0x396f93, kOutline = 0x7d7d7d;
constexpr std::uint32_t kInactive = 0x808080, kActive = 0x000080;

// Holds no ViewsFixture as a member, because gtest constructs a fixture's members before it calls
// SetUp, which would put the view ahead of the GUI check. Tests that need a view therefore build
// one as a local in their own body.
class PageRender : public ::testing::Test {
protected:
    void SetUp() override { IZAV_REQUIRE_GUI(); }
    // Saves the picture when IZAV_VIEWS_SNAPSHOT names a folder, to look at it.
    static void Keep(const wxImage& image, const char* name) {
        // wxWidgets needs its PNG handler registered before SaveFile can write this type. The name
        // becomes the file name, so two tests passing the same name would overwrite each other's
        // picture.
        if (const char* folder = std::getenv("IZAV_VIEWS_SNAPSHOT"))
            image.SaveFile(wxString(folder) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
    }
    // Compares exactly and scans the whole surface, caption and surroundings included. A test that
    // expects a fixed number therefore relies on nothing else in the picture using that colour;
    // blended pixels are not counted.
    static int Count(const wxImage& image, std::uint32_t colour) {
        int n = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                n += ViewsFixture::Pixel(image, x, y) == colour;
        return n;
    }
};

struct Probe {
    const char* what;
    int x, y; // relative to the page body's top-left (R.left, R.top)
    // A set flag makes the offset count from r.right or r.bottom instead. Those edges are
    // exclusive: offset 0 is the frame pixel just past the body, and -2 is still two pixels inside
    // it.
    bool fromRight, fromBottom;
    std::uint32_t colour;
};

TEST_F(PageRender, BodyFrameCornerMarkAndCaption) {
    ViewsFixture f;
    const wxImage image = f.Render();
    Keep(image, "plain");
    const CRect r = f.view->GetScrnCoordinates();
    const int W = f.doc->GetPageWidth();
    // The corner mark runs diagonally, one pixel right for one pixel up, from (W - 55, 468). The
    // probes step along it: step 1 is in the first dash, step 19 in the gap and step 25 in the
    // second dash. The caption probes match a 16 pixel caption: row -16 is its top edge, and row
    // -1 is both its bottom edge and the frame's top. Column -2 is outside because the buffer
    // starts one pixel left of the body.
    const Probe probes[] = {
        {"body", 5, 5, false, false, kWhite},
        {"body far corner", -2, -2, true, true, kWhite},
        {"frame left", -1, 100, false, false, kBlack},
        {"frame right", 0, 100, true, false, kBlack},
        {"frame bottom", 100, 0, false, true, kBlack},
        {"frame top (caption's bottom edge)", 100, -1, false, false, kBlack},
        {"outside the buffer", -2, 100, false, false, kWhite},
        {"corner mark start", W - 55, 468, false, false, kMark},
        {"corner mark, first dash", W - 54, 467, false, false, kMark},
        {"corner mark, first gap", W - 55 + 19, 468 - 19, false, false, kWhite},
        {"corner mark, second dash", W - 55 + 25, 468 - 25, false, false, kMark},
        {"caption band", 300, -8, false, false, kInactive},
        {"caption top edge", 300, -16, false, false, kBlack},
    };
    for (const Probe& p : probes) {
        const int x = (p.fromRight ? r.right : r.left) + p.x;
        const int y = (p.fromBottom ? r.bottom : r.top) + p.y;
        EXPECT_EQ(ViewsFixture::Pixel(image, x, y), p.colour) << p.what << " at " << x << "," << y;
    }
    // The caption text is drawn in white, and ends before the close box.
    int white = 0;
    // Rows -15 to -2 leave out the two black edge rows of the caption. The mask accepts a pixel
    // when all three channels are at least 0xc0, so slightly blended glyph pixels count too, while
    // the 0x808080 band gives 0x808080 and does not.
    for (int y = r.top - 15; y < r.top - 1; ++y)
        for (int x = r.left + 4; x < r.left + 100; ++x)
            white += (ViewsFixture::Pixel(image, x, y) & 0xc0c0c0) == 0xc0c0c0;
    EXPECT_GT(white, 20);
}

TEST_F(PageRender, ActiveCaptionIsTheSelectedPageView) {
    ViewsFixture f;
    // Selected before the first Render, so the picture is made with the view already active. The
    // point probed below is the one that BodyFrameCornerMarkAndCaption expects to be kInactive, so
    // the selection accounts for the difference.
    f.app.views.GetCtrlPage().SetViewPage(f.view.get());
    const wxImage image = f.Render();
    const CRect r = f.view->GetScrnCoordinates();
    EXPECT_EQ(ViewsFixture::Pixel(image, r.left + 300, r.top - 8), kActive);
}

TEST_F(PageRender, BorderLiesAtTheMarginInsideTheFrame) {
    ViewsFixture f;
    SetSetting("Show Border", 1);
    SetSetting("Border Margin", 10);
    const wxImage image = f.Render();
    const CRect r = f.view->GetScrnCoordinates();
    // R' is the page inflated by 1; the border is R' inset by the margin.
    const int left = r.left - 1 + 10, top = r.top - 1 + 10;
    // The page's right and bottom are exclusive, but the border line is drawn on the coordinates
    // of its rectangle. With a margin of 10, right is r.right - 9, and that very column must be
    // blue.
    const int right = r.right + 1 - 10, bottom = r.bottom + 1 - 10;
    EXPECT_EQ(f.view->GetRectBorder(), (CRect{left, top, right, bottom}));
    EXPECT_EQ(ViewsFixture::Pixel(image, left, 200), kBlue);
    // White on both sides of the left line proves that it is one pixel wide.
    EXPECT_EQ(ViewsFixture::Pixel(image, left - 1, 200), kWhite);
    EXPECT_EQ(ViewsFixture::Pixel(image, left + 1, 200), kWhite);
    EXPECT_EQ(ViewsFixture::Pixel(image, right, 200), kBlue);
    EXPECT_EQ(ViewsFixture::Pixel(image, 200, top), kBlue);
    EXPECT_EQ(ViewsFixture::Pixel(image, 200, bottom), kBlue);
}

// The settings are full integers rather than flags because the drawing tells 1 from other non-zero
// values. A "Show Grid" of 2 draws nothing, and a "Grid on top" of 2 matches neither the pass
// under the items (0) nor the one above them (1).
struct GridCase {
    const char* what;
    uint32_t showGrid, onTop, showBorder;
    bool drawn;
};

// gtest finds this through argument-dependent lookup, so it has to stay in the same namespace as
// GridCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const GridCase& c, std::ostream* os) {
    *os << c.what;
}

// PageRender already derives from ::testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base and make the class ambiguous.
class GridSettings : public PageRender, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridSettings, DotsAtTheComputedPoints) {
    const GridCase c = GetParam();
    ViewsFixture f;
    SetSetting("Show Grid", c.showGrid);
    SetSetting("Grid on top", c.onTop);
    SetSetting("Show Border", c.showBorder);
    const wxImage image = f.Render();
    // Red comes from the grid dots alone here, so a count of zero over the whole picture shows
    // that none was drawn. The stored points are not checked in this case.
    if (!c.drawn) {
        EXPECT_EQ(Count(image, kRed), 0);
        return;
    }
    const std::vector<CPoint>& points = f.view->GetGridPoints();
    // Fatal on a mismatch, because the checks below index up to points[3].
    ASSERT_EQ(points.size(), 12u); // 4 columns x 3 rows
    const CRect r = f.view->GetScrnCoordinates();
    // The grid is spread over the border rectangle when the border is shown, otherwise over the
    // page inflated by 1.
    const CRect area = c.showBorder == 1 ? f.view->GetRectBorder()
                                         : CRect{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    // Four columns leave five gaps and three rows leave four, so no dot falls on the edge of the
    // area. The step stays fractional and the sum is cut to an integer only at the end: a width of
    // 402 with left at 20 gives dx = 80.4 and a first column at 100.
    const float dx = static_cast<float>(area.Width()) / 5,
                dy = static_cast<float>(area.Height()) / 4;
    EXPECT_EQ(points[0],
              (CPoint{static_cast<int>(dx + area.left), static_cast<int>(dy + area.top)}));
    // Column by column.
    EXPECT_EQ(points[1].x, points[0].x);
    // With three rows to a column, index 3 is the first row of the second column.
    EXPECT_EQ(points[3].y, points[0].y);
    for (const CPoint& p : points)
        EXPECT_EQ(ViewsFixture::Pixel(image, p.x, p.y), kRed) << p.x << "," << p.y;
    // Together with the loop above, this shows that the 12 points are distinct and that there is
    // no red elsewhere.
    EXPECT_EQ(Count(image, kRed), 12); // one pixel each at 100 %
}

INSTANTIATE_TEST_SUITE_P(Table, GridSettings,
                         ::testing::Values(GridCase{"under the items", 1, 0, 0, true},
                                           GridCase{"on top", 1, 1, 0, true},
                                           GridCase{"inside the border", 1, 0, 1, true},
                                           GridCase{"Grid on top 2 draws none", 1, 2, 0, false},
                                           GridCase{"Show Grid 2 draws none", 2, 0, 0, false},
                                           GridCase{"grid off", 0, 0, 0, false}),
                         izav::test::CaseName);

TEST_F(PageRender, GridUnderOrOverAnItem) {
    ViewsFixture f;
    SetSetting("Show Grid", 1);
    SetSetting("Grid Columns", 1);
    SetSetting("Grid Rows", 1);
    // Rendered once without items to obtain the position of the single dot, which the button is
    // then centred on.
    f.Render();
    ASSERT_EQ(f.view->GetGridPoints().size(), 1u);
    const CPoint p = f.view->GetGridPoints()[0];
    const CRect r = f.view->GetScrnCoordinates();
    // Button positions are relative to the page and grid points to the surface, hence the
    // subtraction of r.left and r.top. Moving back by 10 puts the dot in the middle of the 20 x 20
    // button.
    f.AddButton(p.x - r.left - 10, p.y - r.top - 10, 20, 20, 0x00ff00);
    f.OpenView();
    EXPECT_EQ(ViewsFixture::Pixel(f.Render(), p.x, p.y), kGreen);
    SetSetting("Grid on top", 1);
    // A changed setting does not refresh the kept picture by itself. Without this call the second
    // Render would still show green.
    f.view->SetRepaint(true);
    EXPECT_EQ(ViewsFixture::Pixel(f.Render(), p.x, p.y), kRed);
}

TEST_F(PageRender, PictureChangesOnlyAfterTheRepaintFlagIsSet) {
    ViewsFixture f;
    EXPECT_EQ(Count(f.Render(), kRed), 0);
    // Drawing clears the flag, which is the precondition for the next check: the setting changes
    // while no repaint is pending.
    EXPECT_FALSE(f.view->NeedsRepaint());
    SetSetting("Show Grid", 1);
    EXPECT_EQ(Count(f.Render(), kRed), 0) << "the kept picture is copied";
    f.view->SetRepaint(true);
    // The default grid of 4 columns and 3 rows gives 12 one-pixel dots.
    EXPECT_EQ(Count(f.Render(), kRed), 12);
}

TEST_F(PageRender, BufferFollowsEverySizeChange) {
    ViewsFixture f;
    f.Render();
    const CRect r = f.view->GetScrnCoordinates();
    // One frame column on each side of the body adds 2 to the width. The height runs from the
    // caption's top row, r.top - 16, through the frame row at r.bottom, which makes the body
    // height plus 17.
    EXPECT_EQ(f.view->GetBuffer().GetWidth(), r.Width() + 2);
    EXPECT_EQ(f.view->GetBuffer().GetHeight(), r.bottom + 1 - (r.top - 16));
    // The test does not call SetRepaint here: the new size alone has to lead to a new buffer.
    f.view->SetScrnCoordinates(r.left, r.top, r.right, r.bottom - 100);
    const wxImage image = f.Render();
    EXPECT_EQ(f.view->GetBuffer().GetHeight(), r.bottom - 100 + 1 - (r.top - 16));
    // This row was body in the first picture, so black proves that the content was drawn again and
    // not just cropped.
    EXPECT_EQ(ViewsFixture::Pixel(image, r.left + 10, r.bottom - 100), kBlack)
        << "new bottom frame";
}

TEST_F(PageRender, APageTooLargeForABitmapDrawsNothing) {
    ViewsFixture f;
    f.view->SetScrnCoordinates(0, 20, 100000, 100000);
    wxBitmap target(50, 50, 24);
    wxMemoryDC dc(target);
    // Draw is called directly on a small target, so the test itself needs no surface of the page's
    // size.
    f.view->Draw(dc); // no crash, no allocation of 10^10 pixels
    EXPECT_FALSE(f.view->GetBuffer().IsOk());
    // The flag is cleared even though no picture could be made, so an oversized page does not stay
    // marked as waiting for a repaint.
    EXPECT_FALSE(f.view->NeedsRepaint());
}

// --- Items ---

struct OutlineCase {
    const char* what;
    bool selected, hidden, dragOver;
    // Expected results. The outline needs a selected item and no hidden drag source, and it
    // ignores the item's own hidden state. The fill depends on the hidden state alone, so a
    // selected hidden item shows an outline around nothing.
    bool outline, fill;
};

void PrintTo(const OutlineCase& c, std::ostream* os) {
    *os << c.what;
}

class ItemOutline : public PageRender, public ::testing::WithParamInterface<OutlineCase> {};

TEST_P(ItemOutline, OutlineAndFill) {
    const OutlineCase c = GetParam();
    ViewsFixture f;
    CDragDropData transfer;
    // The transfer object is shared state outside the fixture, and here it points at a local. The
    // previous pointer is put back right after Render, before any check runs and before the local
    // is destroyed, so later tests do not see a dangling pointer.
    CDragDropData* previous = izav::views::SetTransferObject(&transfer);
    transfer.SetSourceHidden(c.dragOver);
    CWidgetButton* b = f.AddButton(100, 100, 40, 20, 0x00ff00);
    b->SetSelection(c.selected);
    f.OpenView();
    // Selection is set on the model before OpenView, but hiding is set on the view's own item,
    // which is fetched after the view has been opened.
    f.view->GetWidget(0)->SetHidden(c.hidden);
    const wxImage image = f.Render();
    izav::views::SetTransferObject(previous);
    const CRect r = f.view->GetWidget(0)->GetScrnCoordinates();
    // The dots start at the top-left corner, one pixel outside the item.
    EXPECT_EQ(ViewsFixture::Pixel(image, r.left - 1, r.top - 1) == kOutline, c.outline);
    EXPECT_EQ(ViewsFixture::Pixel(image, r.left + 1, r.top - 1) == kOutline, c.outline);
    // Counted from the corner pixel at r.left - 1, offsets 0 and 2 belong to dots and offset 4 to
    // a gap. The gap is white with or without an outline, so this check does not depend on the
    // case.
    EXPECT_EQ(ViewsFixture::Pixel(image, r.left + 3, r.top - 1), kWhite) << "the gap between dots";
    // The item's right and bottom are exclusive, so this pixel is already diagonally outside it.
    EXPECT_EQ(ViewsFixture::Pixel(image, r.right, r.bottom) == kOutline, c.outline);
    EXPECT_EQ(ViewsFixture::Pixel(image, r.left + 5, r.top + 5) == kGreen, c.fill);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ItemOutline,
    ::testing::Values(OutlineCase{"plain", false, false, false, false, true},
                      OutlineCase{"selected", true, false, false, true, true},
                      OutlineCase{"selected and hidden", true, true, false, true, false},
                      OutlineCase{"hidden", false, true, false, false, false},
                      OutlineCase{"selected, drag over", true, false, true, false, true}),
    izav::test::CaseName);

TEST_F(PageRender, AGroupDrawsOneOutlineAroundItsMembers) {
    ViewsFixture f;
    CWidgetButton* a = f.AddButton(100, 100, 40, 20, 0x00ff00);
    CWidgetButton* b = f.AddButton(160, 130, 40, 20, 0x00ff00);
    // The frame gets plain pointers to buttons that were added to the page earlier, and the page
    // then takes over the frame itself. The buttons are also marked as frame members below, so the
    // model describes the group from both sides.
    auto frame = std::make_unique<CWidgetFrame>();
    frame->AddWidget(a);
    frame->AddWidget(b);
    f.page->AddWidgetFrame(std::move(frame));
    for (CWidgetButton* w : {a, b}) {
        w->SetGrouped(GROUP_FRAME_MEMBER);
        w->SetSelection(true);
    }
    f.OpenView();
    const wxImage image = f.Render();
    Keep(image, "group");
    const CRect ra = f.view->GetWidget(0)->GetScrnCoordinates();
    const CRect rb = f.view->GetWidget(1)->GetScrnCoordinates();
    // The members cover (100,100)-(140,120) and (160,130)-(200,150) on the page, so their union is
    // (100,100)-(200,150). Its outer corners are a's top-left and b's bottom-right.
    EXPECT_EQ(ViewsFixture::Pixel(image, ra.left - 1, ra.top - 1), kOutline)
        << "the union's corner";
    EXPECT_EQ(ViewsFixture::Pixel(image, rb.right, rb.bottom), kOutline) << "the union's corner";
    // This point and the next are the facing corners of the two members. They lie inside the union
    // and away from its edge, so grey there could only come from an outline around a single
    // member.
    EXPECT_EQ(ViewsFixture::Pixel(image, rb.left - 1, rb.top - 1), kWhite) << "no member outline";
    EXPECT_EQ(ViewsFixture::Pixel(image, ra.right, ra.bottom), kWhite) << "no member outline";
}

TEST_F(PageRender, AFillAndOutlineReachingAboveThePageStopAtItsTop) {
    ViewsFixture f;
    // At y = -6 with a height of 20, six rows lie above the page and fourteen on it.
    CWidgetButton* b = f.AddButton(100, -6, 40, 20, 0x00ff00);
    b->SetSelection(true);
    f.OpenView();
    CViewWidget* item = f.view->GetWidget(0);
    const CRect page = f.view->GetScrnCoordinates();
    // Drawn alone, so the caption does not cover what the item drew above the page.
    wxBitmap target(page.right + 10, page.bottom + 10, 24);
    {
        // The inner scope ends the memory DC, which releases the bitmap before ConvertToImage
        // reads it.
        wxMemoryDC dc(target);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        item->Draw(dc);
    }
    const wxImage image = target.ConvertToImage();
    const CRect r = item->GetScrnCoordinates();
    // The item's rectangle itself is not clipped; it keeps its full height and the limit applies
    // while drawing. The pixel checks below rely on this offset.
    ASSERT_EQ(r.top, page.top - 6);
    EXPECT_EQ(ViewsFixture::Pixel(image, r.left + 5, page.top), kGreen);
    EXPECT_EQ(ViewsFixture::Pixel(image, r.left + 5, page.top - 1), kWhite);
    EXPECT_EQ(ViewsFixture::Pixel(image, r.left + 5, r.top), kWhite);
    // The top side would lie on r.top - 1, seven rows above the page body, so it has to be missing
    // over the full width of the item.
    for (int x = r.left - 1; x <= r.right; ++x)
        EXPECT_NE(ViewsFixture::Pixel(image, x, r.top - 1), kOutline) << "no top side at " << x;
    // The sides begin on page.top - 1, the row of the frame's top line, one pixel higher than the
    // fill.
    EXPECT_EQ(ViewsFixture::Pixel(image, r.left - 1, page.top - 1), kOutline)
        << "sides from the top";
}

TEST_F(PageRender, CheckerAtZoomTwoGivesTwoPixelBlocks) {
    ViewsFixture f(2.0f);
    // A 2 x 2 checker, black at top-left.
    const int index = f.AddBitmapFile(
        "checker.bmp", izav::test::MakeBmp(2, 2, 24, {0x000000, 0xffffff, 0xffffff, 0x000000}));
    // Stops here if the file was not added, since the index is used to select the bitmap below.
    ASSERT_GE(index, 0);
    CWidgetButton* b = f.AddButton(10, 10, 2, 2);
    b->SetBitmap(BUTTON_ACTIVE_RELEASED, index, CDimension(2, 2));
    f.OpenView();
    const wxImage image = f.Render();
    const CRect r = f.view->GetWidget(0)->GetScrnCoordinates();
    ASSERT_EQ(r.Width(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Integer division maps two screen pixels to one source pixel: (3,0) gives 1 + 0, odd
            // and white, while (2,3) gives 1 + 1, even and black. Exact colours are expected, so
            // smoothing while scaling would fail the test.
            const bool black = (x / 2 + y / 2) % 2 == 0;
            EXPECT_EQ(ViewsFixture::Pixel(image, r.left + x, r.top + y), black ? kBlack : kWhite)
                << x << "," << y;
        }
}

TEST_F(PageRender, PngAlphaIsDrawnOverWhatLiesBelow) {
    ViewsFixture f;
    const int index = f.AddBitmapFile(
        "half.png", izav::test::MakePng(4, 4, std::vector<std::uint32_t>(16, 0x80ff0000), true));
    ASSERT_GE(index, 0);
    ASSERT_EQ(f.doc->GetBitmap(index)->GetKind(), BITMAP_KIND_PNG);
    CWidgetButton* b = f.AddButton(10, 10, 4, 4);
    b->SetBitmap(BUTTON_ACTIVE_RELEASED, index, CDimension(4, 4));
    f.OpenView();
    const wxImage image = f.Render();
    const CRect r = f.view->GetWidget(0)->GetScrnCoordinates();
    // The source is half-transparent red, 0x80 alpha over the white page. Red stays at 255, while
    // green and blue become 255 * (1 - 128/255) = 127. The tolerance of 3 leaves room for rounding
    // in the blend.
    const std::uint32_t p = ViewsFixture::Pixel(image, r.left + 1, r.top + 1);
    EXPECT_EQ(p >> 16, 0xffu);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xff), 127, 3);
    EXPECT_NEAR(static_cast<int>(p & 0xff), 127, 3);
}

TEST_F(PageRender, AnEmptyBitmapSlotPaintsNoFillButTheLabel) {
    ViewsFixture f;
    CWidgetButton* b = f.AddButton(100, 100, 80, 30, 0x00ff00);
    // An assigned index is enough to suppress the colour fill, even when no bitmap is stored
    // there. The button's green must therefore not appear, but its label must.
    b->SetBitmap(BUTTON_ACTIVE_RELEASED, 7, CDimension(30, 80)); // nothing stored at 7
    b->SetLabel("WWWW");
    b->SetFontSize(12);
    b->SetColorText(BUTTON_ACTIVE_RELEASED, 0x0000ff);
    f.OpenView();
    const wxImage image = f.Render();
    EXPECT_EQ(Count(image, kGreen), 0);
    // Counted by threshold rather than equality because glyph edges are blended with the
    // background and few pixels may be pure red.
    int red = 0;
    const CRect r = f.view->GetWidget(0)->GetScrnCoordinates();
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            red += (ViewsFixture::Pixel(image, x, y) >> 16) > 0xc0 &&
                   (ViewsFixture::Pixel(image, x, y) & 0xffff) < 0x4040;
    EXPECT_GT(red, 10);
}

TEST_F(PageRender, AStatusFieldShowsItsStateZeroBitmap) {
    ViewsFixture f;
    const int index = f.AddBitmapFile(
        "field.bmp", izav::test::MakeBmp(4, 4, 24, std::vector<std::uint32_t>(16, 0x00ff00)));
    auto field = std::make_unique<CWidgetStatusField>();
    field->SetWidgetType(WIDGET_STATUSFIELD);
    // Taken before the move, which leaves the unique_ptr empty. The page owns the field from then
    // on, so this pointer must not be deleted.
    CWidgetStatusField* raw = field.get();
    f.page->AddWidget(std::move(field));
    raw->SetBitmap(0, index, CDimension(4, 4));
    raw->SetPosition(30, 30, false);
    f.OpenView();
    const wxImage image = f.Render();
    const CRect r = f.view->GetWidget(0)->GetScrnCoordinates();
    EXPECT_EQ(ViewsFixture::Pixel(image, r.left + 1, r.top + 1), kGreen);
}

// --- Fonts and caption geometry ---

struct FontCase {
    int fontSize;
    float zoom;
    // The point size is not simply the font size: 14 maps to 13 and 18 to 17.5 at zoom 1. A size
    // in the table is then multiplied by the zoom, so 18 at zoom 3 gives 17.5 * 3 = 52.5 and 20 at
    // zoom 4 gives 19 * 4 = 76. A size without an entry gets the default, which is not scaled.
    double points;
};

void PrintTo(const FontCase& c, std::ostream* os) {
    *os << "size " << c.fontSize << " at " << c.zoom;
}

class LabelFont : public PageRender, public ::testing::WithParamInterface<FontCase> {};

TEST_P(LabelFont, FractionalPointSize) {
    const FontCase c = GetParam();
    const wxFont& font = izav::views::FaceFont(izav::views::LabelPointSize(c.fontSize, c.zoom));
    // Reads the fractional size, as an integer point size would lose the half in 17.5 and 52.5.
    EXPECT_DOUBLE_EQ(font.GetFractionalPointSize(), c.points) << c.fontSize << " at " << c.zoom;
}

INSTANTIATE_TEST_SUITE_P(Table, LabelFont,
                         ::testing::Values(FontCase{8, 0.5f, 4.0}, FontCase{20, 4.0f, 76.0},
                                           FontCase{8, 1.0f, 8.0}, FontCase{14, 1.0f, 13.0},
                                           FontCase{16, 1.0f, 15.0}, FontCase{18, 1.0f, 17.5},
                                           FontCase{18, 3.0f, 52.5}, FontCase{12, 1.5f, 18.0},
                                           // No entry: the default height, at any zoom.
                                           FontCase{9, 1.0f, izav::views::kDefaultLabelPoints},
                                           FontCase{9, 4.0f, izav::views::kDefaultLabelPoints},
                                           FontCase{21, 1.0f, izav::views::kDefaultLabelPoints},
                                           FontCase{-4, 1.0f, izav::views::kDefaultLabelPoints},
                                           FontCase{1000, 2.0f, izav::views::kDefaultLabelPoints}),
                         izav::test::CaseName);

TEST_F(PageRender, LabelFaceIsTheInstalledOne) {
    const wxString face = izav::views::LabelFaceName();
    EXPECT_TRUE(face == "ZazadiPico" || face == "DejaVu Sans") << face;
    // Fonts must really be built with the face that LabelFaceName reports.
    EXPECT_EQ(izav::views::FaceFont(8.0).GetFaceName(), face);
}

// Expected caption geometry for one zoom. The height is 16 times the zoom except at 0.5, where it
// is 14 instead of 8. The points are not proportional either: zoom 2 gives 13.6, not 16. The close
// box is a square of 14 times the zoom that ends at the page's right edge.
struct CaptionCase {
    float zoom;
    int height;
    double points;
    CRect close; // relative to (R.right, R.top)
};

void PrintTo(const CaptionCase& c, std::ostream* os) {
    *os << "zoom " << c.zoom;
}

class CaptionZoom : public PageRender, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(CaptionZoom, HeightFontAndCloseBox) {
    const CaptionCase c = GetParam();
    ViewsFixture f(c.zoom);
    EXPECT_EQ(f.view->GetCaptionHeight(), c.height);
    EXPECT_DOUBLE_EQ(izav::views::CaptionPointSize(c.zoom), c.points);
    f.Render();
    const CRect r = f.view->GetScrnCoordinates();
    const CRect close = f.view->GetRectClose();
    // Shifted so that the page's top-right corner becomes the origin, which keeps the table
    // independent of where the page lies on the surface.
    EXPECT_EQ((CRect{close.left - r.right, close.top - r.top, close.right - r.right,
                     close.bottom - r.top}),
              c.close);
    // One pixel wider than the body on each side, so the caption covers the frame columns as well.
    // Its bottom is exclusive: the last row is r.top - 1.
    EXPECT_EQ(f.view->GetRectCaption(), (CRect{r.left - 1, r.top - c.height, r.right + 1, r.top}));
}

INSTANTIATE_TEST_SUITE_P(Table, CaptionZoom,
                         ::testing::Values(CaptionCase{0.5f, 14, 4.0, {-7, -10, 0, -3}},
                                           CaptionCase{1.0f, 16, 8.0, {-14, -15, 0, -1}},
                                           CaptionCase{2.0f, 32, 13.6, {-28, -30, 0, -2}},
                                           CaptionCase{3.0f, 48, 24.0, {-42, -45, 0, -3}},
                                           CaptionCase{4.0f, 64, 29.6, {-56, -60, 0, -4}}),
                         izav::test::CaseName);

TEST_F(PageRender, HiddenPageCaptionShowsTheNameWithoutBrackets) {
    // Drawn text is compared with a caption of the plain name.
    ViewsFixture plain;
    const wxImage expected = plain.Render();
    ViewsFixture hidden;
    // The stored name is the hidden form of "Home Page". The comparison holds only if the plain
    // fixture's page has that same name by default.
    hidden.page->SetFolderName(CFolder::SetHiddenFolderName("Home Page"));
    hidden.page->SetHidden(true);
    hidden.OpenView();
    const wxImage image = hidden.Render();
    const CRect r = plain.view->GetScrnCoordinates();
    int differ = 0;
    // Covers the 16 caption rows at zoom 1. The rectangle of the plain view serves for both
    // pictures, so the two pages must lie at the same place.
    for (int y = r.top - 16; y < r.top; ++y)
        for (int x = r.left; x < r.right; ++x)
            differ += ViewsFixture::Pixel(image, x, y) != ViewsFixture::Pixel(expected, x, y);
    EXPECT_EQ(differ, 0);
}

} // namespace

namespace {

// Combines zoom, border, grid on top, a selected label button, a bitmap button and an overlong
// caption in one picture. The checks are few; the picture that Keep saves shows the rest.
TEST_F(PageRender, ZoomTwoPageWithEverything) {
    ViewsFixture f(2.0f);
    SetSetting("Show Grid", 1);
    SetSetting("Grid on top", 1);
    SetSetting("Show Border", 1);
    const int index = f.AddBitmapFile(
        "checker.bmp", izav::test::MakeBmp(2, 2, 24, {0x000000, 0xffff00, 0xffff00, 0x000000}));
    CWidgetButton* a = f.AddButton(10, 10, 80, 30, 0x00ff00);
    a->SetLabel("Play");
    a->SetFontSize(12);
    a->SetSelection(true);
    CWidgetButton* b = f.AddButton(100, 10, 2, 2);
    b->SetBitmap(BUTTON_ACTIVE_RELEASED, index, CDimension(2, 2));
    f.page->SetFolderName("A rather long page name that will not fit into the caption at all");
    f.OpenView();
    // f.view is read after OpenView, so the view selected here is the one that is rendered.
    f.app.views.GetCtrlPage().SetViewPage(f.view.get());
    const wxImage image = f.Render();
    Keep(image, "zoom2");
    const CRect r = f.view->GetScrnCoordinates();
    // Two pixels in from the left and three above the body, this point is in the caption band near
    // its lower corner. It must keep the active colour although the name is too long to fit.
    EXPECT_EQ(ViewsFixture::Pixel(image, r.left + 2, r.top - 3), kActive);
    EXPECT_EQ(f.view->GetWidget(0)->GetScrnCoordinates().Width(), 160);
}

} // namespace
