// What a window or bitmap shows, as pixels a test can compare: a window's
// client area as it is on the screen, a bitmap's content, and a comparison
// that says how many pixels differ and where the first one is.
#pragma once

#include <filesystem>
#include <string>

#include <wx/colour.h>
#include <wx/image.h>

class wxBitmap;
class wxWindow;

namespace izav::test {

// The client area of a shown window as drawn on the screen, after pending
// paints have run; an empty image when there is no display.
wxImage CaptureWindow(wxWindow* window);
// The screen's pixels in `area` (screen coordinates) as the display holds
// them now; an empty image when there is no display.
wxImage ReadScreen(const wxRect& area);
wxImage ImageOf(const wxBitmap& bitmap);

struct CPixelDiff {
    int differing = 0;        // pixels off by more than the tolerance
    wxPoint first{-1, -1};    // the first of them, row by row
    bool sizesDiffer = false; // the images are not the same size
    std::string Describe() const;
    bool Same() const { return !sizesDiffer && differing == 0; }
};

// Compares channel by channel; a pixel differs when one channel is off by
// more than `tolerance`.
CPixelDiff ComparePixels(const wxImage& actual, const wxImage& expected, int tolerance = 0);

// The colour at (x, y); black outside the image.
wxColour PixelAt(const wxImage& image, int x, int y);

// Saves the image as PNG into the screenshot folder under `name` (for a
// test to show what it compared); the file's path.
std::filesystem::path SaveImage(const wxImage& image, const std::string& name);

} // namespace izav::test
