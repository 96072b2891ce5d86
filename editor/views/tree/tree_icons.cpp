/*
 * Decodes the PNG pictures built into the program for the tree's image list, one on each call, and
 * answers an empty bitmap for data that will not load.
 */
#include "editor/views/tree/tree_icons.h"

#include <cstdint>
#include <vector>

#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>

namespace izav::views {

namespace {

const std::vector<std::uint8_t> kIconFiles[] = {
#include "tree_icons.inc"
};

} // namespace

wxBitmap TreeIcon(int index) {
    if (index < 0 || index >= kNrOfTreeIcons || index >= static_cast<int>(std::size(kIconFiles)))
        return {};
    const std::vector<std::uint8_t>& file = kIconFiles[index];
    wxMemoryInputStream in(file.data(), file.size());
    // LoadFile needs a PNG handler; the test keeps repeated calls from registering another.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    if (!image.LoadFile(in, wxBITMAP_TYPE_PNG))
        return {};
    return wxBitmap(image);
}

} // namespace izav::views
