// The Tab key walks the dialogs that build or fill their fields as they are
// shown in the order the fields stand on the screen, from the first of them:
// each is walked inside its own ShowModal (tests/support/gui/tab_order.h).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <wx/wx.h>

#include "editor/dialogs/dlg_import_button.h"
#include "editor/dialogs/dlg_input_string.h"
#include "editor/dialogs/dlg_label.h"
#include "editor/documents/doc_riv4100.h"
#include "support/case_names.h"
#include "support/gui/gui_environment.h"
#include "support/gui/tab_order.h"
#include "support/model/config_builder.h"

namespace {

struct ModalCase {
    const char* name;
    const char* title;
    std::function<void()> show;
};

class ModalTabOrder : public ::testing::TestWithParam<ModalCase> {};

TEST_P(ModalTabOrder, FollowsTheFieldsOnTheScreen) {
    IZAV_REQUIRE_GUI();
    izav::test::ExpectModalTabWalksTheStops(GetParam().show, GetParam().title);
}

const ModalCase kCases[] = {
    {"Label", "Label",
     [] {
         izav::dialogs::CDlgLabel dialog;
         dialog.SetLabelText("Play");
         dialog.ShowModal();
     }},
    {"InputString", "New category",
     [] {
         izav::dialogs::CDlgInputString dialog;
         dialog.SetDlgHeader("New category");
         dialog.SetLabel("Name of the category:");
         dialog.SetInputString("Lights");
         dialog.ShowModal();
     }},
    {"ImportButton", "Import button",
     [] {
         CDocRIV4100 living;
         living.SetFileName("living.viz");
         CFolderPage* main = izav::test::AddPage(*izav::test::AddDevice(living, "TV"), "Main");
         izav::test::AddButton(*main)->SetLabel("Play");
         izav::dialogs::CDlgImportButton dialog(nullptr, {&living});
         dialog.ShowModal();
     }},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, ModalTabOrder, ::testing::ValuesIn(kCases), izav::test::CaseName);

} // namespace
