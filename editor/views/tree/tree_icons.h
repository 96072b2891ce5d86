// The 20 pictures of the device/page tree, 16 x 16, in image-list order.
#pragma once

#include <wx/bitmap.h>

namespace izav::views {

inline constexpr int kNrOfTreeIcons = 20;

// The picture at an index of the image list; an empty bitmap out of range.
wxBitmap TreeIcon(int index);

} // namespace izav::views
