// What an edit repaints in the layout view: an arrow-key move, its Undo and
// a label change repaint only the places they changed, the picture after
// them is the one a whole repaint draws, and a label's measured layout
// follows its text, font size, zoom and item size.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "editor/documents/undo_element.h"
#include "editor/docview/command_ids.h"
#include "editor/views/drawing/shaped_line.h"
#include "editor/views/drawing/view_drawing.h"
#include "editor/views/layout/layout_canvas.h"
#include "support/gui/gui_environment.h"
#include "support/gui/pixels.h"
#include "support/views/layout_fixture.h"

namespace {

using izav::test::LayoutFixture;

class LayoutPaint : public ::testing::Test {
protected:
    void SetUp() override { IZAV_REQUIRE_GUI(); }
};

CRect Outlined(const CRect& r) {
    return CRect{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
}

bool Meets(const CRect& a, const CRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const CRect& inner, const CRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// A page of labelled buttons in rows, two of them grouped; the first button
// selected.
struct PaintFixture : LayoutFixture {
    CFolderPage* page = nullptr;
    std::vector<CWidgetButton*> buttons;

    PaintFixture() : LayoutFixture(1.0f, 700) {
        page = AddPage(AddDevice(0, 0, 0), 240, 320);
        for (int i = 0; i < 12; ++i) {
            CWidgetButton* b = AddItem(page, 10 + (i % 4) * 56, 10 + (i / 4) * 40, 50, 34);
            b->SetLabel(i % 3 == 0 ? "Wide label here" : "B" + std::to_string(i));
            b->SetFontSize(i % 5 + 1);
            buttons.push_back(b);
        }
        Group(page, {buttons[9], buttons[10]});
        view->OpenPage(page, true);
    }
    CViewPage* View() const { return PageView(page); }
    CRect ClientOf(const CWidget* item) const {
        return view->RecalculateRect(Outlined(view->FindViewWidget(item)->GetScrnCoordinates()));
    }
    void Select(const CWidget* item) {
        const CRect r = ClientOf(item);
        view->SetSelection(r.left + 3, r.top + 3);
    }
    // The page's picture as it is now, and as a whole repaint draws it.
    std::pair<wxImage, wxImage> PictureAndWholeRepaint() {
        wxBitmap target(700, 800, 24);
        wxMemoryDC dc(target);
        View()->Draw(dc);
        const wxImage now = View()->GetBuffer().ConvertToImage();
        View()->SetRepaint(true);
        View()->Draw(dc);
        return {now, View()->GetBuffer().ConvertToImage()};
    }
};

// An arrow-key move, its Undo and Redo, and a label change repaint only
// the item's old and new place: a far item is neither invalidated nor part
// of the picture rendered again, and the page is not repainted whole.
TEST_F(LayoutPaint, AnEditInvalidatesOnlyWhatItChanged) {
    PaintFixture f;
    f.PictureAndWholeRepaint();
    CWidgetButton* moved = f.buttons[1];
    const CRect far = f.ClientOf(f.buttons[11]);
    f.Select(moved);
    f.PictureAndWholeRepaint();
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Step> steps = {
        {"move", [&] { f.view->OnKeyDown(WXK_RIGHT, wxMOD_NONE); }},
        {"undo", [&] { f.doc->OnEditUndo(); }},
        {"redo", [&] { f.doc->OnEditRedo(); }},
        // A label edit as the label dialog stores it, and its Undo.
        {"label",
         [&] {
             auto entry = std::make_unique<CUndoRedoElement>();
             entry->SetElementType(UNDO_BUTTON_LABEL);
             entry->SetDocBase(f.doc.get());
             entry->SetWidgetButton(moved);
             entry->SetButtonLabel(moved->GetLabel());
             moved->SetLabel("Changed");
             f.doc->GetUndoRedo().AddElement(std::move(entry), false, false);
             f.doc->UpdateAllViews(nullptr, CUpdateHint{HINT_SELECTION_LABEL, nullptr, moved});
         }},
        {"label undo", [&] { f.doc->OnEditUndo(); }},
    };
    for (const Step& s : steps) {
        const CRect before = f.ClientOf(moved);
        f.canvas.log.clear();
        s.run();
        const CRect after = f.ClientOf(moved);
        const CRect both = CRect::Union(before, after);
        ASSERT_FALSE(f.canvas.log.empty()) << s.what;
        for (const auto& i : f.canvas.log) {
            EXPECT_FALSE(i.whole) << s.what;
            EXPECT_TRUE(Inside(i.rect, both)) << s.what;
            EXPECT_FALSE(Meets(i.rect, far)) << s.what;
        }
        EXPECT_FALSE(f.View()->NeedsRepaint()) << s.what;
        EXPECT_TRUE(f.View()->NeedsRender()) << s.what;
        const auto [now, whole] = f.PictureAndWholeRepaint();
        const auto diff = izav::test::ComparePixels(now, whole, 0);
        EXPECT_TRUE(diff.Same()) << s.what << ": " << diff.Describe();
    }
}

// Whatever the selection's outlines do as the selection moves from item to
// item (a click, Tab, a group, the bare page), the picture is the one a
// whole repaint draws.
TEST_F(LayoutPaint, SelectionChangesLeaveThePictureAWholeRepaintDraws) {
    PaintFixture f;
    f.PictureAndWholeRepaint();
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Step> steps = {
        {"click", [&] { f.Select(f.buttons[4]); }},
        {"another click", [&] { f.Select(f.buttons[7]); }},
        {"tab", [&] { f.view->DoCommand(ID_EDIT_SELECT_NEXT); }},
        {"tab again", [&] { f.view->DoCommand(ID_EDIT_SELECT_NEXT); }},
        {"shift+tab", [&] { f.view->DoCommand(ID_EDIT_SELECT_PREV); }},
        {"group", [&] { f.Select(f.buttons[10]); }},
        {"button after group", [&] { f.Select(f.buttons[0]); }},
        {"bare page",
         [&] {
             const CRect body = f.view->RecalculateRect(f.View()->GetScrnCoordinates());
             f.view->SetSelection(body.right - 3, body.bottom - 3);
         }},
    };
    for (const Step& s : steps) {
        s.run();
        const auto [now, whole] = f.PictureAndWholeRepaint();
        const auto diff = izav::test::ComparePixels(now, whole, 0);
        EXPECT_TRUE(diff.Same()) << s.what << ": " << diff.Describe();
    }
}

// A move of a group member repaints the group's old and new outline too.
TEST_F(LayoutPaint, AGroupMovedRepaintsItsOutline) {
    PaintFixture f;
    f.Select(f.buttons[9]);
    ASSERT_EQ(f.Selection().GetSelection(), SEL_GROUP);
    f.PictureAndWholeRepaint();
    for (int key : {WXK_DOWN, WXK_LEFT}) {
        EXPECT_TRUE(f.view->OnKeyDown(key, wxMOD_NONE));
        const auto [now, whole] = f.PictureAndWholeRepaint();
        const auto diff = izav::test::ComparePixels(now, whole, 0);
        EXPECT_TRUE(diff.Same()) << key << ": " << diff.Describe();
    }
    f.doc->OnEditUndo();
    const auto [now, whole] = f.PictureAndWholeRepaint();
    EXPECT_TRUE(izav::test::ComparePixels(now, whole, 0).Same());
}

// The shown window after a move and its Undo shows what a whole repaint of
// the window draws.
TEST_F(LayoutPaint, TheShownWindowAfterAMoveEqualsAWholeRepaint) {
    PaintFixture f;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "paint", wxPoint(0, 0), wxSize(700, 600));
    auto* canvas = new CLayoutCanvas(frame, f.view.get());
    frame->Show();
    ASSERT_TRUE(izav::test::PumpUntil([&] { return canvas->IsShownOnScreen(); }));
    // Under a window manager the frame is sized after it is shown; the
    // canvas fills it only then.
    ASSERT_TRUE(izav::test::PumpUntil(
        [&] { return canvas->GetSize() == frame->GetClientSize() && canvas->GetSize().x > 100; }));
    izav::test::PumpUntilIdle();
    f.Select(f.buttons[5]);
    izav::test::PumpUntilIdle();
    const wxSize size = canvas->GetClientSize();
    for (int step = 0; step < 3; ++step) {
        if (step < 2)
            f.view->OnKeyDown(step == 0 ? WXK_RIGHT : WXK_UP, wxMOD_NONE);
        else
            f.doc->OnEditUndo();
        canvas->Update();
        izav::test::PumpUntil([&] { return !f.View()->NeedsRender(); });
        const wxImage shown = izav::test::CaptureWindow(canvas);
        for (int i = 0; i < f.view->GetNrOfFolders(); ++i)
            f.view->GetPageView(i)->SetRepaint(true);
        wxBitmap whole(size.x, size.y, 24);
        {
            wxMemoryDC dc(whole);
            canvas->DoPrepareDC(dc);
            canvas->PaintInto(dc, true);
        }
        const auto diff = izav::test::ComparePixels(shown, whole.ConvertToImage(), 0);
        EXPECT_TRUE(diff.Same()) << "step " << step << ": " << diff.Describe() << ", saved as "
                                 << izav::test::SaveImage(shown, "LayoutPaint.shown");
    }
    canvas->DetachView();
    frame->Destroy();
    izav::test::PumpUntilIdle();
}

// A label is drawn as wxDC::DrawLabel centres it, after each change of its
// text, font size, zoom or item size: its shaped layout is not kept past a
// change of the text, font size or zoom, and is kept past anything else.
TEST_F(LayoutPaint, TheLabelLayoutFollowsTextFontZoomAndSize) {
    PaintFixture f;
    CWidgetButton* button = f.buttons[2];
    auto* item = dynamic_cast<CViewButton*>(f.view->FindViewWidget(button));
    ASSERT_NE(item, nullptr);
    item->SetScrnCoordinates(10, 10, 60, 44);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool reshapes;
    };
    const std::vector<Case> cases = {
        {"first", [] {}, true},
        {"text", [&] { button->SetLabel("WWWWWWWWWW wide"); }, true},
        {"font size", [&] { button->SetFontSize(18); }, true},
        {"zoom", [&] { f.doc->SetZoomFactor(2.0f); }, true},
        {"size", [&] { item->SetScrnCoordinates(10, 10, 140, 70); }, false},
        {"text again", [&] { button->SetLabel("i"); }, true},
    };
    for (const Case& c : cases) {
        c.change();
        const CRect r = item->GetScrnCoordinates();
        const wxRect box(r.left, r.top, r.Width(), r.Height());
        auto draw = [&](bool own) {
            wxBitmap bitmap(200, 100, 24);
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            if (own) {
                item->DrawLabel(dc);
            } else {
                const float zoom = f.doc->GetZoomFactor();
                dc.SetFont(izav::views::FaceFont(
                    izav::views::LabelPointSize(button->GetFontSize(), zoom)));
                dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
                dc.SetTextForeground(
                    izav::views::ColourFromRef(button->GetColorText(BUTTON_ACTIVE_RELEASED)));
                wxDCClipper clip(dc, box);
                dc.DrawLabel(wxString::FromUTF8(button->GetLabel()), box, wxALIGN_CENTER);
            }
            dc.SelectObject(wxNullBitmap);
            return bitmap.ConvertToImage();
        };
        // Twice, so that the second paint uses what the first shaped: only
        // a change of the text, font size or zoom shapes the label again.
        for (int paint = 0; paint < 2; ++paint) {
            const long long shapedBefore = izav::views::CShapedLine::Shapings();
            const wxImage own = draw(true);
            const long long shaped = izav::views::CShapedLine::Shapings() - shapedBefore;
            EXPECT_EQ(shaped, paint == 0 && c.reshapes ? 1 : 0) << c.what << " paint " << paint;
            const auto diff = izav::test::ComparePixels(own, draw(false), 0);
            EXPECT_TRUE(diff.Same()) << c.what << " paint " << paint << ": " << diff.Describe();
        }
    }
}

// A whole render of a page shapes its labels once: a second one shapes none.
TEST_F(LayoutPaint, AWholeRenderAgainShapesNoLabel) {
    PaintFixture f;
    wxBitmap target(700, 800, 24);
    wxMemoryDC dc(target);
    f.View()->Draw(dc);
    const long long before = izav::views::CShapedLine::Shapings();
    f.View()->SetRepaint(true);
    f.View()->Draw(dc);
    EXPECT_EQ(izav::views::CShapedLine::Shapings(), before);
}

// A page of 120 labelled buttons in rows, with the grid and the border
// shown.
struct ManyButtons {
    LayoutFixture f{1.0f, 700};
    CFolderPage* page = nullptr;
    std::vector<CWidgetButton*> buttons;
    CViewPage* view = nullptr;

    ManyButtons() {
        for (const auto& [name, value] :
             {std::pair{"Show Grid", 1}, std::pair{"Grid on top", 1}, std::pair{"Show Border", 1}})
            izav::test::SetSetting(name, value);
        page = f.AddPage(f.AddDevice(0, 0, 0), 560, 520);
        for (int i = 0; i < 120; ++i) {
            CWidgetButton* b = f.AddItem(page, 10 + (i % 10) * 52, 30 + (i / 10) * 40, 44, 32);
            b->SetLabel("Button " + std::to_string(i));
            b->SetFontSize(10);
            buttons.push_back(b);
        }
        f.view->OpenPage(page, true);
        view = f.PageView(page);
        PictureAndWhole();
    }
    CPoint Client(const CWidget* item) const {
        const CRect r = f.view->RecalculateRect(f.view->FindViewWidget(item)->GetScrnCoordinates());
        return CPoint{r.left + 3, r.top + 3};
    }
    std::pair<wxImage, wxImage> PictureAndWhole() {
        wxBitmap target(700, 800, 24);
        wxMemoryDC dc(target);
        view->Draw(dc);
        const wxImage now = view->GetBuffer().ConvertToImage();
        view->SetRepaint(true);
        view->Draw(dc);
        return std::pair{now, view->GetBuffer().ConvertToImage()};
    }

    struct Step {
        const char* what;
        std::function<void()> run;
        bool partial;
    };
    // Each step renders only the parts it changed when `partial` (it does
    // not fall back to rendering the whole page), and the picture after it
    // is the one a whole repaint draws.
    void Check(const std::vector<Step>& steps, const char* saveAs) {
        for (const Step& s : steps) {
            s.run();
            if (s.partial) {
                EXPECT_FALSE(view->NeedsRepaint()) << s.what;
                EXPECT_TRUE(view->NeedsRender()) << s.what;
            }
            const auto [now, whole] = PictureAndWhole();
            const auto diff = izav::test::ComparePixels(now, whole, 0);
            EXPECT_TRUE(diff.Same()) << s.what << ": " << diff.Describe() << ", saved as "
                                     << izav::test::SaveImage(now, saveAs);
        }
    }
};

// 30 of the 120 buttons selected: each edit of the 30, the grouping's
// centring and the ungrouping render only the parts they changed and paint
// them as a whole repaint does.
TEST_F(LayoutPaint, AnEditOfManyItemsRendersOnlyTheirPartsAndPaintsThemRight) {
    ManyButtons m;
    LayoutFixture& f = m.f;
    // The first three rows: a click on the first, Shift+click on the 30th.
    f.view->OnLButtonDown(MK_LBUTTON, m.Client(m.buttons[0]));
    f.view->OnLButtonDown(MK_LBUTTON | MK_SHIFT, m.Client(m.buttons[29]));
    ASSERT_EQ(f.Selection().GetSelection(), SEL_SEVERAL);
    ASSERT_EQ(std::count_if(m.buttons.begin(), m.buttons.end(),
                            [](const CWidget* b) { return b->IsSelected(); }),
              30);
    m.PictureAndWhole();
    m.Check({{"right", [&] { f.view->OnKeyDown(WXK_RIGHT, wxMOD_NONE); }, true},
             {"down", [&] { f.view->OnKeyDown(WXK_DOWN, wxMOD_NONE); }, true},
             {"undo", [&] { f.doc->OnEditUndo(); }, true},
             {"redo", [&] { f.doc->OnEditRedo(); }, true},
             {"group", [&] { f.view->Arrange().OnLayOutGroup(); }, false},
             {"centre the group", [&] { f.view->Arrange().OnToolsCenterVert(); }, true},
             {"undo the centre", [&] { f.doc->OnEditUndo(); }, true},
             {"group moved", [&] { f.view->OnKeyDown(WXK_LEFT, wxMOD_NONE); }, true},
             {"ungroup", [&] { f.view->Arrange().OnLayoutUngroup(); }, true},
             {"undo the ungroup", [&] { f.doc->OnEditUndo(); }, false}},
            "LayoutPaint.manyItems");
}

// One of the 120 buttons selected: its move, Undo and Redo, a paste of a
// copy, the deletion of that copy and its Undo, a click on it again and its
// centring render only the parts they changed and paint them as a whole
// repaint does.
TEST_F(LayoutPaint, AnEditOfOneItemRendersOnlyItsPartsAndPaintsThemRight) {
    ManyButtons m;
    LayoutFixture& f = m.f;
    f.view->OnLButtonDown(MK_LBUTTON, m.Client(m.buttons[12]));
    ASSERT_EQ(f.Selection().GetSelection(), SEL_BUTTON);
    m.PictureAndWhole();
    m.Check({{"right", [&] { f.view->OnKeyDown(WXK_RIGHT, wxMOD_NONE); }, true},
             {"undo", [&] { f.doc->OnEditUndo(); }, true},
             {"redo", [&] { f.doc->OnEditRedo(); }, true},
             {"paste",
              [&] {
                  f.view->Clipboard().OnEditCopy();
                  f.view->Clipboard().OnEditPaste();
              },
              true},
             {"delete the copy", [&] { f.view->OnKeyDown(WXK_DELETE, wxMOD_NONE); }, true},
             {"undo the delete", [&] { f.doc->OnEditUndo(); }, true},
             {"undo the paste", [&] { f.doc->OnEditUndo(); }, true},
             {"click", [&] { f.view->OnLButtonDown(MK_LBUTTON, m.Client(m.buttons[12])); }, true},
             {"centre", [&] { f.view->Arrange().OnToolsCenterVert(); }, true},
             {"undo the centre", [&] { f.doc->OnEditUndo(); }, true},
             // Moved until it reaches under the next button, whose outline
             // is then drawn and taken away over it.
             {"moved under the next",
              [&] {
                  const auto place = [&](const CWidget* b) {
                      return f.view->FindViewWidget(b)->GetScrnCoordinates();
                  };
                  for (int i = 0; i < 60 && place(m.buttons[12]).right <= place(m.buttons[13]).left;
                       ++i)
                      f.view->OnKeyDown(WXK_RIGHT, wxMOD_NONE);
              },
              true},
             {"click a far one", [&] { f.view->OnLButtonDown(MK_LBUTTON, m.Client(m.buttons[0])); },
              true},
             {"click the next", [&] { f.view->OnLButtonDown(MK_LBUTTON, m.Client(m.buttons[13])); },
              true},
             {"click the far one",
              [&] { f.view->OnLButtonDown(MK_LBUTTON, m.Client(m.buttons[0])); }, true}},
            "LayoutPaint.oneItem");
}

// Dots filled in one fill, or through a kept mask, paint exactly the pixels
// and colour each dot filled alone paints, over any background, also the
// second time a mask is used and for two shapes of the same size.
TEST_F(LayoutPaint, DotsInOneFillOrThroughAMaskPaintWhatEachDotPaints) {
    auto background = [](wxDC& dc) {
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; x += 8)
                izav::views::FillPixels(dc, CRect{x, y, x + 8, y + 1},
                                        wxColour(static_cast<unsigned char>(x * 3),
                                                 static_cast<unsigned char>(y * 4), 77));
    };
    struct Case {
        const char* what;
        izav::views::PixelShape shape;
        int width, height, from;
    };
    const std::vector<Case> cases = {
        {"outline", {7, 41, 31, 0}, 41, 31, 0},
        {"outline again", {7, 41, 31, 0}, 41, 31, 0},
        {"outline cut at the top", {7, 41, 31, 6}, 41, 31, 5},
        {"small outline", {7, 3, 2, 0}, 3, 2, 0},
    };
    for (const Case& c : cases) {
        auto dots = [&c] {
            std::vector<CRect> out;
            const int w = c.width, h = c.height;
            izav::views::PatternLineRects(0, c.from, 0, h, 1, izav::views::kDotOn,
                                          izav::views::kDotOff, out);
            izav::views::PatternLineRects(w, h, 0, h, 1, izav::views::kDotOn, izav::views::kDotOff,
                                          out);
            izav::views::PatternLineRects(w, c.from, w, h, 1, izav::views::kDotOn,
                                          izav::views::kDotOff, out);
            if (c.from == 0)
                izav::views::PatternLineRects(0, 0, w, 0, 1, izav::views::kDotOn,
                                              izav::views::kDotOff, out);
            return out;
        };
        const wxColour grey(125, 125, 125);
        auto paint = [&](int how) {
            wxBitmap bitmap(80, 60, 24);
            wxMemoryDC dc(bitmap);
            background(dc);
            std::vector<CRect> rects = dots();
            for (CRect& r : rects)
                r = CRect{r.left + 9, r.top + 7, r.right + 9, r.bottom + 7};
            if (how == 0)
                for (const CRect& r : rects)
                    izav::views::FillPixels(dc, r, grey);
            else if (how == 1)
                izav::views::FillPixelRects(dc, rects, grey);
            else
                izav::views::FillPixelShape(dc, c.shape, 9, 7, dots, grey);
            dc.SelectObject(wxNullBitmap);
            return bitmap.ConvertToImage();
        };
        const wxImage each = paint(0);
        for (int how : {1, 2}) {
            const auto diff = izav::test::ComparePixels(paint(how), each, 0);
            EXPECT_TRUE(diff.Same()) << c.what << " way " << how << ": " << diff.Describe();
        }
    }
}

} // namespace

// A page far larger than a window: 20 columns and 30 rows of labelled
// buttons (two of them, across the first window's right edge, grouped), with
// the grid and the border shown.
struct LargePage {
    LayoutFixture f{1.0f, 700};
    CFolderPage* page = nullptr;
    std::vector<CWidgetButton*> buttons;
    CViewPage* view = nullptr;
    static constexpr int kColumns = 20, kRows = 30;

    LargePage() {
        for (const auto& [name, value] :
             {std::pair{"Show Grid", 1}, std::pair{"Grid on top", 0}, std::pair{"Show Border", 1}})
            izav::test::SetSetting(name, value);
        page = f.AddPage(f.AddDevice(0, 0, 0), kColumns * 70 + 20, kRows * 40 + 20);
        for (int i = 0; i < kColumns * kRows; ++i) {
            CWidgetButton* b =
                f.AddItem(page, 10 + (i % kColumns) * 70, 10 + (i / kColumns) * 40, 60, 34);
            b->SetLabel("Button " + std::to_string(i));
            b->SetFontSize(10);
            b->SetColor(BUTTON_ACTIVE_RELEASED, 0x5ab428u + static_cast<COLORREF>(i % 200));
            b->SetColorText(BUTTON_ACTIVE_RELEASED, 0xfafafau);
            buttons.push_back(b);
        }
        f.Group(page, {buttons[5], buttons[6]});
        f.view->OpenPage(page, true);
        view = f.PageView(page);
    }
    CPoint Client(const CWidget* item) const {
        const CRect r = f.view->RecalculateRect(f.view->FindViewWidget(item)->GetScrnCoordinates());
        return CPoint{r.left + 3, r.top + 3};
    }
    // The page's picture as a whole render draws it now.
    wxImage WholeRender() {
        view->SetRepaint(true);
        DrawAll();
        return view->GetBuffer().ConvertToImage();
    }
    // A drawing that shows all of the page.
    void DrawAll() {
        const CRect area = view->GetBufferRect();
        wxBitmap target(area.right, area.bottom, 24);
        wxMemoryDC dc(target);
        view->Draw(dc);
    }
    // A drawing that shows what a window of 400 x 300 scrolled to (x, y) shows.
    void DrawWindowAt(int x, int y) {
        wxBitmap target(400, 300, 24);
        wxMemoryDC dc(target);
        dc.SetDeviceOrigin(-x, -y);
        view->Draw(dc);
    }
};

// A drawing that shows a window's share of a large page renders that share
// only (its labels alone are shaped, the rest waits); one that shows all of
// it renders what waits. Pieces rendered as the window moves over the page,
// with edits of items shown and not shown between, make up the picture a
// whole render draws.
TEST_F(LayoutPaint, AWindowOnALargePageRendersWhatItShowsAndPiecesMakeTheWhole) {
    LargePage p;
    LayoutFixture& f = p.f;
    const long long first = izav::views::CShapedLine::Shapings();
    p.DrawWindowAt(0, 0);
    const long long shaped = izav::views::CShapedLine::Shapings() - first;
    EXPECT_GT(shaped, 0);
    EXPECT_LT(shaped, static_cast<long long>(p.buttons.size()) / 4);
    EXPECT_FALSE(p.view->UnshownParts().IsEmpty());
    // The group across the window's edge selected, and a far button moved
    // where no window has shown it.
    f.view->OnLButtonDown(MK_LBUTTON, p.Client(p.buttons[5]));
    p.DrawWindowAt(0, 0);
    struct Step {
        const char* what;
        std::function<void()> edit;
        int x, y;
    };
    const std::vector<Step> steps = {
        {"right", [] {}, 130, 0},
        {"down", [] {}, 130, 290},
        {"a far button moved unshown",
         [&] {
             f.view->OnLButtonDown(MK_LBUTTON, p.Client(p.buttons.back()));
             for (int i = 0; i < 3; ++i)
                 f.view->OnKeyDown(WXK_LEFT, wxMOD_NONE);
         },
         610, 290},
        {"a shown button centred out of the window",
         [&] {
             f.view->OnLButtonDown(MK_LBUTTON, p.Client(p.buttons[2 * LargePage::kColumns + 10]));
             f.view->Arrange().OnToolsCenterVert();
         },
         610, 650},
        {"back to the start", [] {}, 0, 0},
    };
    for (const Step& s : steps) {
        s.edit();
        p.DrawWindowAt(s.x, s.y);
        EXPECT_FALSE(p.view->UnshownParts().IsEmpty()) << s.what;
    }
    p.DrawAll();
    EXPECT_TRUE(p.view->UnshownParts().IsEmpty());
    const wxImage pieces = p.view->GetBuffer().ConvertToImage();
    const long long before = izav::views::CShapedLine::Shapings();
    const auto diff = izav::test::ComparePixels(pieces, p.WholeRender(), 0);
    EXPECT_TRUE(diff.Same()) << diff.Describe() << ", saved as "
                             << izav::test::SaveImage(pieces, "LayoutPaint.pieces");
    // Every label was shaped by the pieces: the whole render shapes none.
    EXPECT_EQ(izav::views::CShapedLine::Shapings(), before);
}

// A page that a window shows whole is rendered whole at once, nothing left
// to wait.
TEST_F(LayoutPaint, APageTheWindowShowsWholeLeavesNothingToWait) {
    ManyButtons m;
    m.view->SetRepaint(true);
    wxBitmap target(700, 800, 24);
    wxMemoryDC dc(target);
    m.view->Draw(dc);
    EXPECT_TRUE(m.view->UnshownParts().IsEmpty());
    EXPECT_FALSE(m.view->NeedsRender());
}

// The window scrolled over a large page, with edits between, shows after
// each scroll what it shows once the page is rendered whole. Each step
// starts from the page opened anew where the last one ended (a picture of
// which only the window's share is rendered; the rest holds nothing yet).
TEST_F(LayoutPaint, TheShownWindowAfterAScrollEqualsAWholeRender) {
    LargePage p;
    LayoutFixture& f = p.f;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "scroll", wxPoint(0, 0), wxSize(520, 420));
    auto* canvas = new CLayoutCanvas(frame, f.view.get());
    ASSERT_TRUE(izav::test::ShowOnScreen(frame));
    ASSERT_TRUE(izav::test::PumpUntil([&] { return canvas->GetSize().x > 100; }));
    izav::test::PumpUntilIdle();
    const wxSize size = canvas->GetClientSize();
    // The scroll bars lie over the window's right and bottom edges.
    constexpr int kScrollBars = 16;
    const wxRect inside(0, 0, size.x - kScrollBars, size.y - kScrollBars);
    const auto paint = [&] {
        f.view->OnScrollBy();
        canvas->Update();
        izav::test::PumpUntil([&] { return !p.view->NeedsRender(); });
        izav::test::PumpUntilIdle();
    };
    // Each step scrolls (to `away` first when there is one), edits, and
    // scrolls to (x, y) (or not, for -1).
    struct Step {
        const char* what;
        wxPoint away;
        std::function<void()> edit;
        int x, y;
    };
    const wxPoint none(-1, -1);
    const std::vector<Step> steps = {
        {"right", none, [] {}, 130, 0},
        {"the group moved while scrolled away", wxPoint(130, 600),
         [&] {
             f.view->OnLButtonDown(MK_LBUTTON, p.Client(p.buttons[5]));
             f.view->OnKeyDown(WXK_RIGHT, wxMOD_NONE);
             f.view->OnKeyDown(WXK_DOWN, wxMOD_NONE);
         },
         130, 0},
        {"down", none, [] {}, 130, 290},
        {"a far button moved unshown", none,
         [&] {
             f.view->OnLButtonDown(MK_LBUTTON, p.Client(p.buttons.back()));
             f.view->OnKeyDown(WXK_UP, wxMOD_NONE);
         },
         5000, 5000},
        {"by the wheel", none, [&] { f.view->OnMouseWheel(170); }, -1, -1},
        {"a shown button centred out of the window", none,
         [&] {
             f.view->OnLButtonDown(MK_LBUTTON, p.Client(p.buttons.back()));
             f.view->Arrange().OnToolsCenterVert();
         },
         -1, -1},
        {"back to the start", none, [] {}, 0, 0},
    };
    for (const Step& s : steps) {
        if (s.away != none) {
            canvas->ScrollToPosition(s.away.x, s.away.y);
            paint();
        }
        s.edit();
        paint();
        if (s.x >= 0) {
            canvas->ScrollToPosition(s.x, s.y);
            paint();
        }
        const wxImage shown = izav::test::CaptureWindow(canvas).GetSubImage(inside);
        EXPECT_FALSE(p.view->UnshownParts().IsEmpty()) << s.what;
        // The page rendered whole, and the window painted from it as its
        // paint does.
        const CRect area = p.view->GetBufferRect();
        p.view->SetRepaint(true);
        {
            wxBitmap page(area.right, area.bottom, 24);
            wxMemoryDC dc(page);
            p.view->Draw(dc);
        }
        wxBitmap whole(size.x, size.y, 24);
        {
            wxMemoryDC dc(whole);
            canvas->DoPrepareDC(dc);
            canvas->PaintInto(dc, true);
        }
        const auto diff =
            izav::test::ComparePixels(shown, whole.ConvertToImage().GetSubImage(inside));
        EXPECT_TRUE(diff.Same()) << s.what << ": " << diff.Describe() << ", saved as "
                                 << izav::test::SaveImage(shown, "LayoutPaint.scrolled");
        // The page opened anew where the window is.
        const wxPoint at = canvas->CalcUnscrolledPosition(wxPoint(0, 0));
        f.view->ClosePage(p.page);
        f.view->OpenPage(p.page, true);
        p.view = f.PageView(p.page);
        canvas->ScrollToPosition(at.x, at.y);
        paint();
    }
    canvas->DetachView();
    frame->Destroy();
    izav::test::PumpUntilIdle();
}
