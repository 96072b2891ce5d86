// Whether a list's screen picture shows an entry's picture where the list
// places it: the centre pixel of the placed (scaled) picture, within 24 per
// channel of the picture's own centre.
#pragma once

#include <cstdlib>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/image.h>

#include "editor/gallery/ui/gallery_controls.h"
#include "support/gui/pixels.h"

inline ::testing::AssertionResult ShowsPictureIn(const wxImage& shot, const wxBitmap& picture,
                                                 const wxRect& area) {
    const wxRect where = izav::gallery::ui::OutputBitmap(area, picture.GetSize(), area.x);
    const wxImage expected = picture.ConvertToImage().Scale(where.width, where.height);
    const int cx = where.width / 2, cy = where.height / 2;
    const wxColour want(expected.GetRed(cx, cy), expected.GetGreen(cx, cy),
                        expected.GetBlue(cx, cy));
    const wxColour got = izav::test::PixelAt(shot, where.x + cx, where.y + cy);
    if (std::abs(got.Red() - want.Red()) > 24 || std::abs(got.Green() - want.Green()) > 24 ||
        std::abs(got.Blue() - want.Blue()) > 24)
        return ::testing::AssertionFailure() << "shown " << got.GetAsString(wxC2S_CSS_SYNTAX)
                                             << ", picture " << want.GetAsString(wxC2S_CSS_SYNTAX);
    return ::testing::AssertionSuccess();
}
