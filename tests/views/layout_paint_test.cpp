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
