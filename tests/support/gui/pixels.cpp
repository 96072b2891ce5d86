#include "support/gui/pixels.h"

#include <cstdlib>
#include <sstream>

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/window.h>

#include "support/gui/gui_environment.h"

namespace izav::test {

wxImage CaptureWindow(wxWindow* window) {
    if (!CGuiEnvironment::IsStarted() || !window)
        return {};
    // Without a window manager the last window mapped lies on top; bring
    // this one up so that nothing left over covers it.
    if (wxWindow* top = wxGetTopLevelParent(window))
        top->Raise();
    window->Refresh();
    window->Update();
    PumpUntilIdle();
    const wxSize size = window->GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return {};
    // Read back from the screen: GTK 3 draws a window only in its own paint
    // cycle, so the screen is the one place that holds what it drew.
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
    wxScreenDC screen;
    wxBitmap shot(size);
    {
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, size.x, size.y, &screen, origin.x, origin.y);
    }
    return shot.ConvertToImage();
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
