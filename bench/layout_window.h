// The layout view's benchmarks' window: the view's canvas in a frame of its
// own, shown, with its paint events counted, so that a step can wait until
// the window has painted what it changed. Needs a started wx application.
#pragma once

#include <chrono>

#include <wx/frame.h>

#include "editor/views/layout/layout_canvas.h"
#include "support/gui/pump_events.h"

namespace izav::bench {

struct LayoutWindow {
    wxFrame* frame = nullptr;
    CLayoutCanvas* canvas = nullptr;
    int paints = 0;

    // Shows `view` in a frame of `size` at the screen's top-left.
    void Show(CScrollViewBase* view, const char* title, const wxSize& size) {
        frame = new wxFrame(nullptr, wxID_ANY, title, wxPoint(0, 0), size);
        canvas = new CLayoutCanvas(frame, view);
        canvas->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
            ++paints;
            event.Skip();
        });
        frame->Show();
        izav::test::DispatchUntil([&] { return canvas->IsShownOnScreen(); },
                                  std::chrono::seconds(5));
    }
    // The view goes before its window.
    void Close() {
        if (!frame)
            return;
        canvas->DetachView();
        frame->Destroy();
        izav::test::DispatchUntilIdle();
        frame = nullptr;
    }
    // Asks the window to paint now and waits until its paint event has run
    // (or `limit` has passed).
    void Paint(std::chrono::milliseconds limit = std::chrono::seconds(2)) {
        const int before = paints;
        canvas->Update();
        if (paints == before)
            izav::test::DispatchUntil([&] { return paints != before; }, limit);
    }
};

} // namespace izav::bench
