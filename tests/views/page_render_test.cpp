// Pixels of a rendered page view: body, frame, corner mark, border, grid,
// caption, item fills and outlines, bitmaps.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/views/views_fixture.h"

namespace {

using izav::test::ViewsFixture;

class PageRender : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(izav::test::StartWx()); }
};

TEST_F(PageRender, Snapshot) {
    ViewsFixture f;
    izav::test::SetSetting("Show Grid", 1);
    izav::test::SetSetting("Show Border", 1);
    f.AddButton(10, 10, 80, 30, 0x00ff00)->SetLabel("Hello");
    f.page->GetWidget(0)->SetFontSize(12);
    f.page->GetWidget(0)->SetColorText(0, 0x000000);
    f.AddButton(100, 10, 80, 30, 0xff0000)->SetSelection(true);
    f.OpenView();
    wxImage image = f.Render();
    if (const char* out = std::getenv("IZAV_VIEWS_SNAPSHOT"))
        image.SaveFile(out, wxBITMAP_TYPE_PNG);
}

} // namespace
