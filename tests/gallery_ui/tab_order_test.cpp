// The Tab key walks each page of the gallery window, as the modeless window
// and as the picker, in the order the fields stand on the screen: the
// notebook's tabs first, then the page's fields (tests/support/gui/tab_order.h).
#include <gtest/gtest.h>

#include <wx/wx.h>

#include "editor/documents/shell_services.h"
#include "editor/gallery/database_setup.h"
#include "editor/gallery/ui/gallery_sheet.h"
#include "support/case_names.h"
#include "support/gallery/gallery_fixture.h"
#include "support/gui/gui_environment.h"
#include "support/gui/tab_order.h"
#include "support/scripted_notifier.h"

using izav::test::GalleryFixture;

namespace {

struct GalleryCase {
    const char* name;
    int tab;
    bool picker;
};

class GalleryTabOrder : public ::testing::TestWithParam<GalleryCase> {
protected:
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        ASSERT_TRUE(GalleryFixture::DriverInstalled());
        ASSERT_TRUE(izav::SetUpDatabases(GalleryFixture::InstallFolder(), fx.AppFolder()));
    }
    izav::test::ScriptedNotifier prompt;
    GalleryFixture fx;
    izav::CScopedApp scopedApp{&fx.app};
};

TEST_P(GalleryTabOrder, FollowsTheFieldsOnTheScreen) {
    const GalleryCase c = GetParam();
    if (c.picker) {
        CPropShtGallery picker("Gallery", nullptr);
        picker.ShowTab(c.tab, true);
        izav::test::ExpectModalTabWalksTheStops([&] { picker.DoModal(); }, "Gallery");
        return;
    }
    auto* sheet = new CPropShtGallery("Gallery", nullptr);
    sheet->Create(nullptr);
    sheet->Notebook()->SetSelection(static_cast<size_t>(c.tab));
    izav::test::ExpectTabWalksTheStops(*sheet);
    sheet->Destroy();
    izav::test::PumpUntilIdle();
}

const GalleryCase kCases[] = {
    {"Bitmaps", 0, false},
    {"Buttons", 1, false},
    {"BitmapPicker", 0, true},
    {"ButtonPicker", 1, true},
};

INSTANTIATE_TEST_SUITE_P(Pages, GalleryTabOrder, ::testing::ValuesIn(kCases), izav::test::CaseName);

} // namespace
