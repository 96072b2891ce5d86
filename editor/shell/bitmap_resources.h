// The program's built-in bitmaps that the documents load by number: the
// default button bitmaps 462 (pressed) and 464 (released), 60 by 36 pixels,
// which stand in for a button image that cannot be read, and the new panel's
// picture 269, 119 by 119, which gives a new panel its size. They are drawn once
// in memory and handed out as BMP files.
#pragma once

#include <map>

#include "editor/model/image_services.h"

namespace izav {

class CBitmapResources : public IBitmapResources {
public:
    enum { IDB_PANEL = 269, IDB_BUTTON_PRESSED = 462, IDB_BUTTON_RELEASED = 464 };

    CBitmapResources();
    std::optional<std::vector<std::uint8_t>> GetBitmapResource(int resourceId) const override;

private:
    std::map<int, std::vector<std::uint8_t>> m_files;
};

} // namespace izav
