#include "support/gui/pixels.h"

#include <chrono>
#include <cstdlib>
#include <sstream>

#include <dlfcn.h>

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/graphics.h>
#include <wx/window.h>

#include "support/gui/gui_environment.h"

namespace izav::test {

namespace {

// The few GTK 3 and cairo calls the harness needs beyond wx, looked up in
// the libraries wx has loaded (the build has wx's headers, not theirs).
template <class Function> Function Lookup(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_DEFAULT, name));
}

// GDK keeps one cairo surface for the root window, and cairo keeps what it
// last read from a surface until told that someone else drew on it. The X
// server draws the screen, so before every read cairo is told: else every
// read after the first returns the first one's picture.
void ForgetLastRead(const wxScreenDC& screen) {
    using GetTarget = void* (*)(void* cairo);
    using MarkDirty = void (*)(void* surface);
    static const auto getTarget = Lookup<GetTarget>("cairo_get_target");
    static const auto markDirty = Lookup<MarkDirty>("cairo_surface_mark_dirty");
    wxGraphicsContext* gc = screen.GetGraphicsContext();
    void* cairo = gc ? gc->GetNativeContext() : nullptr;
    if (getTarget && markDirty && cairo)
        if (void* surface = getTarget(cairo))
            markDirty(surface);
}

// Pumps events until the window's frame clock has ended a whole cycle
// (layout, then paint) begun after this call: GTK sizes and places the
// windows created or moved since the last cycle only there. A tick callback
// counts the cycles; the second tick comes after the first one's paint.
void WaitForFrameCycle(wxWindow* top) {
    using TickCallback = int (*)(void* widget, void* clock, void* data);
    using AddTick = unsigned (*)(void* widget, TickCallback, void* data, void (*)(void*));
    using RemoveTick = void (*)(void* widget, unsigned id);
    static const auto addTick = Lookup<AddTick>("gtk_widget_add_tick_callback");
    static const auto removeTick = Lookup<RemoveTick>("gtk_widget_remove_tick_callback");
    void* widget = top ? top->GetHandle() : nullptr;
    if (!addTick || !removeTick || !widget || !top->IsShownOnScreen())
        return;
    int ticks = 0;
    const TickCallback count = [](void*, void*, void* data) {
        return ++*static_cast<int*>(data) < 2 ? 1 : 0; // 0 removes the callback
    };
    const unsigned id = addTick(widget, count, &ticks, nullptr);
    if (!PumpUntil([&] { return ticks >= 2; }, std::chrono::seconds(5)))
        removeTick(widget, id);
}

} // namespace

wxImage ReadScreen(const wxRect& area) {
    if (!CGuiEnvironment::IsStarted() || area.width <= 0 || area.height <= 0)
        return {};
    wxScreenDC screen;
    ForgetLastRead(screen);
    wxBitmap shot(area.GetSize());
    {
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    return shot.ConvertToImage();
}

wxImage CaptureWindow(wxWindow* window) {
    if (!CGuiEnvironment::IsStarted() || !window)
        return {};
    // Without a window manager the last window mapped lies on top; bring
    // this one up so that nothing left over covers it.
    wxWindow* top = wxGetTopLevelParent(window);
    if (top)
        top->Raise();
    PumpUntilIdle();
    WaitForFrameCycle(top);
    // Whatever is still to be drawn is drawn now, before the read.
    window->Refresh();
    window->Update();
    PumpUntilIdle();
    const wxSize size = window->GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return {};
    // Read back from the screen: GTK 3 draws a window only in its own paint
    // cycle, so the screen is the one place that holds what it drew.
    return ReadScreen(wxRect(window->ClientToScreen(wxPoint(0, 0)), size));
}

wxImage ImageOf(const wxBitmap& bitmap) {
    return bitmap.IsOk() ? bitmap.ConvertToImage() : wxImage();
}

CPixelDiff ComparePixels(const wxImage& actual, const wxImage& expected, int tolerance) {
    CPixelDiff diff;
    if (!actual.IsOk() || !expected.IsOk() || actual.GetSize() != expected.GetSize()) {
        diff.sizesDiffer = true;
        return diff;
    }
    const unsigned char* a = actual.GetData();
    const unsigned char* e = expected.GetData();
    const int w = actual.GetWidth(), h = actual.GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = (static_cast<size_t>(y) * w + x) * 3;
            if (std::abs(a[i] - e[i]) > tolerance || std::abs(a[i + 1] - e[i + 1]) > tolerance ||
                std::abs(a[i + 2] - e[i + 2]) > tolerance) {
                if (diff.differing++ == 0)
                    diff.first = {x, y};
            }
        }
    return diff;
}

std::string CPixelDiff::Describe() const {
    std::ostringstream s;
    if (sizesDiffer)
        s << "the images differ in size";
    else
        s << differing << " pixel(s) differ, the first at (" << first.x << ", " << first.y << ")";
    return s.str();
}

wxColour PixelAt(const wxImage& image, int x, int y) {
    if (!image.IsOk() || x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
        return *wxBLACK;
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

std::filesystem::path SaveImage(const wxImage& image, const std::string& name) {
    const auto file = ScreenshotFolder() / (name + ".png");
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (image.IsOk())
        image.SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG);
    return file;
}

} // namespace izav::test
