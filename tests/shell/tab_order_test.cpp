// The Tab key walks the shell's dialogs in the order their fields stand on
// the screen (tests/support/gui/tab_order.h), from the first of them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <wx/wx.h>

#include "editor/shell/dlg_about.h"
#include "support/gui/gui_environment.h"
#include "support/gui/tab_order.h"

namespace {

struct DialogCase {
    const char* name;
    std::function<std::unique_ptr<wxDialog>()> make;
};

class ShellTabOrder : public ::testing::TestWithParam<DialogCase> {};

TEST_P(ShellTabOrder, FollowsTheFieldsOnTheScreen) {
    IZAV_REQUIRE_GUI();
    std::unique_ptr<wxDialog> dialog = GetParam().make();
    izav::test::ExpectTabOrderFollowsTheScreen(*dialog);
}

template <typename Dialog> DialogCase Case(const char* name) {
    return {name, [] { return std::unique_ptr<wxDialog>(new Dialog(nullptr)); }};
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ShellTabOrder, ::testing::Values(Case<CDlgAbout>("About")),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
