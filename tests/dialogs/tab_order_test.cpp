// The Tab key walks every dialog's fields in the order they stand on the
// screen (tests/support/gui/tab_order.h), and the keyboard starts in the
// first of them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <wx/wx.h>

#include "editor/dialogs/dlg_add_beep.h"
#include "editor/dialogs/dlg_create_jump.h"
#include "editor/dialogs/dlg_grid_border.h"
#include "editor/dialogs/dlg_import_gallery.h"
#include "support/gui/gui_environment.h"
#include "support/gui/tab_order.h"

namespace {

// Holds a function that makes the dialog, not the dialog itself, so that no window is created
// while the tests are being registered.
struct DialogCase {
    const char* name;
    std::function<std::unique_ptr<wxDialog>()> make;
};

class TabOrder : public ::testing::TestWithParam<DialogCase> {};

TEST_P(TabOrder, FollowsTheFieldsOnTheScreen) {
    IZAV_REQUIRE_GUI();
    // The dialog is made only after the check for a GUI, and the test owns it, so it is deleted
    // when the test ends.
    std::unique_ptr<wxDialog> dialog = GetParam().make();
    izav::test::ExpectTabWalksTheStops(*dialog);
}

// Serves the dialogs that can be built from a parent window alone. The lambda captures nothing;
// the dialog's type is fixed by the template argument.
template <typename Dialog> DialogCase Case(const char* name) {
    return {name, [] { return std::unique_ptr<wxDialog>(new Dialog(nullptr)); }};
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, TabOrder,
    ::testing::Values(Case<CDlgAddBeep>("AddBeep"), Case<CDlgAddDelay>("AddDelay"),
                      Case<CDlgCreateJump>("CreateJump"), Case<CDlgCreateLink>("CreateLink"),
                      Case<izav::dialogs::CDlgImportGallery>("ImportGallery"),
                      DialogCase{"GridBorder",
                                 [] {
                                     // This constructor also wants a callback, so Case cannot
                                     // build it and the entry is written out. The callback does
                                     // nothing, as only the order of the fields is tested.
                                     return std::unique_ptr<wxDialog>(
                                         new izav::dialogs::CDlgGridBorderSettings(nullptr,
                                                                                   [](int) {}));
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
