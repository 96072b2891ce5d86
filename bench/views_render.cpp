// A full render of a page of 200 buttons with bitmaps and labels at 200 %,
// against a floor measured in the same run: 200 blits of the same
// pre-scaled bitmaps and the 200 labels, shaped before the run, drawn into a
// memory DC of the page's size. The render may cost at most twice the floor; a run above that is
// reported as an error. Needs a display (make bench runs it under Xvfb).
#include <benchmark/benchmark.h>

#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/fontutil.h>
#include <wx/graphics.h>

#include "bench/floor_timing.h"
#include "editor/views/drawing/view_bitmap.h"
#include "editor/views/drawing/view_drawing.h"
#include "editor/views/items/view_page.h"
#include "support/views/layout_fixture.h"
#include "support/views/views_fixture.h"

namespace {

// The floors' labels: each line shaped before the run in the label face, as
// the graphics context shapes what it draws, and placed where the render
// centres it. A floor draws them with Pango alone, none of the editor's
// label code (nor its kept shapes) in its time.
cairo_t* ContextOf(wxDC& dc) {
    return static_cast<cairo_t*>(dc.GetGraphicsContext()->GetNativeContext());
}

class PreShapedLabels {
public:
    PreShapedLabels() = default;
    PreShapedLabels(const PreShapedLabels&) = delete;
    PreShapedLabels& operator=(const PreShapedLabels&) = delete;
    ~PreShapedLabels() {
        for (Label& label : m_labels)
            g_object_unref(label.layout);
    }

    // `text` shaped at `points` on `dc`'s context, centred in `box` (the
    // button in the picture's pixels).
    void Add(wxDC& dc, const std::string& text, double points, const CRect& box, COLORREF colour) {
        cairo_t* cr = ContextOf(dc);
        const wxFont& font = izav::views::FaceFont(points);
        Label label;
        label.box = box;
        label.colour = izav::views::ColourFromRef(colour);
        label.layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(label.layout, font.GetNativeFontInfo()->description);
        // utf8_str() may hand back the string's own converted copy, so the
        // string must outlive the buffer.
        const wxString line(text);
        const wxScopedCharBuffer utf8 = line.utf8_str();
        pango_layout_set_text(label.layout, utf8.data(), static_cast<int>(utf8.length()));
        font.GTKSetPangoAttrs(label.layout);
        int w = 0, h = 0;
        pango_layout_get_pixel_size(label.layout, &w, &h);
        label.x = (box.left + box.right - w) / 2;
        label.y = (box.top + box.bottom - h) / 2;
        m_labels.push_back(label);
    }

    // The label `i`, clipped at its button, as every label is.
    void Draw(cairo_t* cr, std::size_t i) const {
        const Label& label = m_labels[i];
        cairo_save(cr);
        cairo_rectangle(cr, label.box.left, label.box.top, label.box.Width(), label.box.Height());
        cairo_clip(cr);
        cairo_set_source_rgb(cr, label.colour.Red() / 255.0, label.colour.Green() / 255.0,
                             label.colour.Blue() / 255.0);
        cairo_move_to(cr, label.x, label.y);
        pango_cairo_show_layout(cr, label.layout);
        cairo_restore(cr);
    }
    const CRect& Box(std::size_t i) const { return m_labels[i].box; }
    std::size_t Size() const { return m_labels.size(); }

private:
    struct Label {
        PangoLayout* layout = nullptr;
        CRect box;
        int x = 0, y = 0;
        wxColour colour;
    };
    std::vector<Label> m_labels;
};

constexpr int kButtons = 200;
constexpr float kZoom = 2.0f;

struct RenderFixture {
    std::unique_ptr<izav::test::ViewsFixture> f;
    std::unique_ptr<wxBitmap> target;

    RenderFixture() {
        if (!izav::test::StartWx())
            return;
        f = std::make_unique<izav::test::ViewsFixture>(kZoom);
        std::vector<std::uint32_t> pixels(40 * 30);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xffffff;
        const int index = f->AddBitmapFile("button.bmp", izav::test::MakeBmp(40, 30, 24, pixels));
        for (int i = 0; i < kButtons; ++i) {
            CWidgetButton* b = f->AddButton((i % 14) * 41, (i / 14) * 31, 40, 30);
            b->SetBitmap(BUTTON_ACTIVE_RELEASED, index, CDimension(30, 40));
            b->SetLabel("Button " + std::to_string(i));
            b->SetFontSize(10);
        }
        f->OpenView();
        const CRect r = f->view->GetScrnCoordinates();
        target = std::make_unique<wxBitmap>(r.right + 2, r.bottom + 2, 24);
        Render(); // the device bitmaps are made once
        // The floor's pictures: the same scaled bitmaps, taken once.
        wxMemoryDC dc(*target);
        const double points = izav::views::LabelPointSize(10, izav::EffectiveZoom(kZoom));
        for (int i = 0; i < f->view->GetNrOfWidgets(); ++i) {
            auto* item = static_cast<CViewButton*>(f->view->GetWidget(i));
            const CRect at = item->GetScrnCoordinates();
            CCeBitmap* bitmap = f->doc->GetBitmap(item->GetWidgetButton()->GetBitmap(0));
            izav::views::CWxDeviceBitmap* device = izav::views::CWxDeviceBitmap::For(*bitmap);
            pictures.push_back(*device->Stretched(40, 30, at.Width(), at.Height()));
            labels.Add(dc, item->GetWidgetButton()->GetLabel(), points, at,
                       item->GetWidgetButton()->GetColorText(BUTTON_ACTIVE_RELEASED));
        }
    }

    void Render() {
        wxMemoryDC dc(*target);
        f->view->SetRepaint(true);
        f->view->Draw(dc);
    }

    // What any render of the same page must at least do.
    void Floor() {
        wxMemoryDC dc(*target);
        cairo_t* cr = ContextOf(dc);
        for (std::size_t i = 0; i < labels.Size(); ++i) {
            const CRect& r = labels.Box(i);
            dc.DrawBitmap(pictures[i], r.left, r.top, false);
            labels.Draw(cr, i);
        }
    }

    std::vector<wxBitmap> pictures;
    PreShapedLabels labels;
};

RenderFixture& Fixture() {
    static RenderFixture fixture;
    return fixture;
}

void BM_RenderPage200Buttons(benchmark::State& state) {
    RenderFixture& fx = Fixture();
    if (!fx.f) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state)
        fx.Render();
    // The floor and the render once more, in turns, for the ratio.
    izav::bench::CheckAgainstFloor(
        state, [&] { fx.Render(); }, [] {}, [&] { fx.Floor(); }, [] {}, 200, 2.0,
        "the render costs more than twice the floor");
}
BENCHMARK(BM_RenderPage200Buttons)->Unit(benchmark::kMillisecond);

void BM_Floor200BlitsAndLabels(benchmark::State& state) {
    RenderFixture& fx = Fixture();
    if (!fx.f) {
        state.SkipWithError("no display");
        return;
    }
    fx.Floor();
    for (auto _ : state)
        fx.Floor();
}
BENCHMARK(BM_Floor200BlitsAndLabels)->Unit(benchmark::kMillisecond);

} // namespace

// A whole render of a page of 5,000 labelled buttons, and Select All with
// an arrow-key move on it (with the render the move asks for), against a
// floor measured in turns in the same run: the page's body and the same
// 5,000 rectangles filled, and the same labels drawn (clipped at their
// buttons) from Pango layouts
// shaped before the run, into a picture of the page's size, and the picture
// copied to where it is shown, as the page view's is. Each may cost at
// most twice the floor; a run above that is reported as an error. The page
// is drawn into a picture that shows all of it: a window that shows a share
// of a page renders only that share (bench/views_page_open.cpp).
namespace {

constexpr int kManyButtons = 5000;
constexpr int kManyColumns = 100;

struct ManyFixture {
    std::unique_ptr<izav::test::LayoutFixture> f;
    CFolderPage* page = nullptr;
    CViewPage* view = nullptr;
    // The floor draws into a picture of the page's size, as the render
    // draws into the page view's own, and both copy their picture to
    // `shown`, a window that shows the whole page (a page view renders only
    // what the drawing shows).
    wxBitmap target;
    wxBitmap shown;
    // The floor's labels, shaped once, and each button's face colour.
    PreShapedLabels labels;
    std::vector<wxColour> faces;

    ManyFixture() {
        if (!izav::test::StartWx())
            return;
        f = std::make_unique<izav::test::LayoutFixture>(1.0f, 1200);
        CFolder* device = f->AddDevice(0, 0, 0);
        page =
            f->AddPage(device, kManyColumns * 48 + 100, (kManyButtons / kManyColumns) * 32 + 100);
        for (int i = 0; i < kManyButtons; ++i) {
            CWidgetButton* b = f->AddItem(page, 50 + (i % kManyColumns) * 48,
                                          50 + (i / kManyColumns) * 32, 40, 30);
            b->SetLabel("Button " + std::to_string(i));
            b->SetFontSize(10);
        }
        f->view->OpenPage(page, true);
        view = f->PageView(page);
        // The first button selected as a click on it selects it.
        const CRect first = f->view->RecalculateRect(view->GetWidget(0)->GetScrnCoordinates());
        f->view->SetSelection(first.left + 2, first.top + 2);
        const CRect area = view->GetBufferRect();
        target.Create(area.Width(), area.Height(), 24);
        shown.Create(area.Width(), area.Height(), 24);
        Render();
        wxMemoryDC dc(target);
        const double points = izav::views::LabelPointSize(10, 1.0f);
        for (int i = 0; i < view->GetNrOfWidgets(); ++i) {
            auto* item = static_cast<CViewButton*>(view->GetWidget(i));
            const CRect r = item->GetScrnCoordinates();
            labels.Add(dc, item->GetWidgetButton()->GetLabel(), points,
                       CRect{r.left - area.left, r.top - area.top, r.right - area.left,
                             r.bottom - area.top},
                       item->GetWidgetButton()->GetColorText(BUTTON_ACTIVE_RELEASED));
            faces.push_back(izav::views::ColourFromRef(
                item->GetWidgetButton()->GetColor(BUTTON_ACTIVE_RELEASED)));
        }
    }
    ManyFixture(const ManyFixture&) = delete;
    ManyFixture& operator=(const ManyFixture&) = delete;

    void Render() {
        wxMemoryDC dc(shown);
        const CRect area = view->GetBufferRect();
        dc.SetDeviceOrigin(-area.left, -area.top);
        view->Draw(dc);
    }
    void WholeRender() {
        view->SetRepaint(true);
        Render();
    }

    void SelectAllAndMove() {
        f->view->OnEditSelectAll();
        f->view->OnKeyDown(WXK_RIGHT, wxMOD_NONE);
        Render();
    }
    void UndoMove() {
        f->doc->OnEditUndo();
        Render();
    }

    void Floor() {
        Draw();
        // Shown as the page view's picture is: copied to the window stand-in.
        wxMemoryDC dc(shown);
        dc.DrawBitmap(target, 0, 0, false);
    }
    void Draw() {
        wxMemoryDC dc(target);
        const CRect area = view->GetBufferRect();
        const CRect body = view->GetScrnCoordinates();
        const auto at = [&](const CRect& r) {
            return CRect{r.left - area.left, r.top - area.top, r.right - area.left,
                         r.bottom - area.top};
        };
        // The rectangles filled by cairo itself, as the labels are drawn by
        // Pango: no device context's pens and brushes in the floor's time.
        cairo_t* cr = ContextOf(dc);
        const auto fill = [cr](const CRect& r, const wxColour& colour) {
            cairo_set_source_rgb(cr, colour.Red() / 255.0, colour.Green() / 255.0,
                                 colour.Blue() / 255.0);
            cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
            cairo_fill(cr);
        };
        fill(at(body), *wxWHITE);
        for (std::size_t i = 0; i < labels.Size(); ++i) {
            fill(labels.Box(i), faces[i]);
            labels.Draw(cr, i);
        }
    }
};

ManyFixture& Many() {
    static ManyFixture fixture;
    return fixture;
}

void BM_RenderPage5000LabelledButtons(benchmark::State& state) {
    ManyFixture& fx = Many();
    if (!fx.f) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state)
        fx.WholeRender();
    izav::bench::CheckAgainstFloor(
        state, [&] { fx.WholeRender(); }, [] {}, [&] { fx.Floor(); }, [] {}, 15, 2.0,
        "the whole render costs more than twice the pre-shaped floor");
}
BENCHMARK(BM_RenderPage5000LabelledButtons)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SelectAllAndArrow5000Buttons(benchmark::State& state) {
    ManyFixture& fx = Many();
    if (!fx.f) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        fx.SelectAllAndMove();
        state.PauseTiming();
        fx.UndoMove();
        state.ResumeTiming();
    }
    izav::bench::CheckAgainstFloor(
        state, [&] { fx.SelectAllAndMove(); }, [&] { fx.UndoMove(); }, [&] { fx.Floor(); }, [] {},
        15, 2.0, "Select All and an arrow cost more than twice the pre-shaped floor");
}
BENCHMARK(BM_SelectAllAndArrow5000Buttons)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FloorPreShaped5000Buttons(benchmark::State& state) {
    ManyFixture& fx = Many();
    if (!fx.f) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state)
        fx.Floor();
}
BENCHMARK(BM_FloorPreShaped5000Buttons)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
