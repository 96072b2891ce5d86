// The device side of stored bitmaps: made once and kept with the bitmap,
// the stretched copies kept per size, a changed picture made again, and a
// source part reaching past the picture stretching only the picture.
#include <gtest/gtest.h>

#include "editor/views/drawing/view_bitmap.h"
#include "support/gui/gui_environment.h"
#include "support/views/views_fixture.h"

namespace {

using izav::test::ViewsFixture;
using izav::views::CWxDeviceBitmap;

class DeviceBitmap : public ::testing::Test {
protected:
    void SetUp() override { IZAV_REQUIRE_GUI(); }
};

TEST_F(DeviceBitmap, MadeOnceAndStretchedCopiesKeptPerSize) {
    ViewsFixture f;
    const int index = f.AddBitmapFile(
        "b.bmp", izav::test::MakeBmp(2, 2, 24, {0x000000, 0xffffff, 0xffffff, 0x000000}));
    CCeBitmap* bitmap = f.doc->GetBitmap(index);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetBitmap(), nullptr) << "nothing is made before it is drawn";
    // The first call makes the device bitmap and stores it in the CCeBitmap; later calls hand back
    // the same object, so the test compares addresses.
    CWxDeviceBitmap* device = CWxDeviceBitmap::For(*bitmap);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(bitmap->GetBitmap(), device);
    EXPECT_EQ(CWxDeviceBitmap::For(*bitmap), device);
    EXPECT_EQ(device->GetWidth(), 2);
    // The arguments are the width and height of the source part, then those of the copy.
    const wxBitmap* twice = device->Stretched(2, 2, 4, 4);
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice->GetWidth(), 4);
    EXPECT_EQ(device->Stretched(2, 2, 4, 4), twice) << "kept for the size";
    EXPECT_NE(device->Stretched(2, 2, 8, 8), twice);
    // A source part without width gives no copy, and the caller has to expect a null pointer.
    EXPECT_EQ(device->Stretched(0, 2, 4, 4), nullptr);
}

TEST_F(DeviceBitmap, AChangedPictureIsMadeAgain) {
    ViewsFixture f;
    const int index = f.AddBitmapFile("b.bmp", izav::test::MakeBmp(2, 2, 24, {0, 0, 0, 0}));
    CCeBitmap* bitmap = f.doc->GetBitmap(index);
    // Makes the device bitmap of the 2 pixel wide picture first, so that there is an old one which
    // the new picture has to replace.
    CWxDeviceBitmap::For(*bitmap);
    const std::filesystem::path other = f.home.Root() / "c.bmp";
    izav::test::WriteBytes(other,
                           izav::test::MakeBmp(3, 3, 24, std::vector<std::uint32_t>(9, 0xff)));
    ASSERT_TRUE(bitmap->SetBitmap(other));
    CWxDeviceBitmap* device = CWxDeviceBitmap::For(*bitmap);
    ASSERT_NE(device, nullptr);
    // A width of 2 here would mean that the old device bitmap was still in use.
    EXPECT_EQ(device->GetWidth(), 3);
}

TEST_F(DeviceBitmap, ASourcePastThePictureStretchesOnlyThePicture) {
    ViewsFixture f(2.0f);
    const int index = f.AddBitmapFile(
        "small.bmp", izav::test::MakeBmp(2, 2, 24, std::vector<std::uint32_t>(4, 0x00ff00)));
    // The fill, the picture and the white page have three different colours, so one pixel tells
    // which of them was drawn.
    CWidgetButton* b = f.AddButton(10, 10, 2, 2, 0x0000ff);
    b->SetBitmap(BUTTON_ACTIVE_RELEASED, index, CDimension(2, 2));
    // At scale 2 the button is 12 pixels wide and its 2 by 2 picture covers 4 by 4. Offset 3 is
    // thus the picture's last pixel and offset 4 the first beyond it.
    b->SetDimension(6, 6, false); // larger than its picture
    f.OpenView();
    const wxImage image = f.Render();
    const CRect r = f.view->GetWidget(0)->GetScrnCoordinates();
    ASSERT_EQ(r.Width(), 12);
    EXPECT_EQ(ViewsFixture::Pixel(image, r.left + 3, r.top + 3), 0x00ff00u);
    EXPECT_EQ(ViewsFixture::Pixel(image, r.left + 4, r.top + 4), 0xffffffu)
        << "beyond the picture the page shows, neither fill nor garbage";
}

} // namespace
