// The Tab key walks each page of the Properties window, and the IR code
// dialogs, in the order their fields stand on the screen: the notebook's
// tabs first, then the page's fields (tests/support/gui/tab_order.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

// Before any wx header: wx defines UNICODE, which would make the fixture's
// ODBC calls the wide ones.
#include "support/gallery/ir_code_db_fixture.h"

#include "editor/gallery/ce_database.h"
#include "editor/model/folder.h"
#include "editor/model/folder_device.h"
#include "editor/properties/action_pages.h"
#include "editor/properties/device_pages.h"
#include "editor/properties/dlg_add_ircode.h"
#include "platform/registry.h"
#include "support/case_names.h"
#include "support/gui/tab_order.h"
#include "support/properties/sheet_fixture.h"

namespace {

using izav::test::SheetFixture;

// The sheet over a real IR code database: the device's lists are filled,
// and the IR code dialogs offer its functions.
struct IRFixture : SheetFixture {
    izav::test::IrCodeDbFixture db;
    CCeDatabase database;

    IRFixture() {
        EXPECT_TRUE(db.Create({{5, "Power"}, {6, "Vol +"}, {7, "Mute"}}));
        sheetApp.openDatabase = [this](const std::string& connect) {
            return database.OpenDatabase(connect);
        };
        sheetApp.closeDatabase = [this] { database.CloseDatabase(); };
    }
    CPropPgeButtonActions& ButtonPage() {
        return Page<CPropPgeButtonActions>(CPropShtProperties::PAGE_BUTTON_ACTIONS);
    }
    void ShowActions() {
        SelectButton(button, page);
        sheet->SetActiveTab(TAB_BUTTON_ACTIONS);
        izav::test::PumpUntilIdle();
    }
};

// The sheet on one of its pages: what is selected, then the page's tab.
struct SheetCase {
    const char* name;
    std::function<void(SheetFixture&)> select;
    const char* tab;
};

class SheetTabOrder : public ::testing::TestWithParam<SheetCase> {};

TEST_P(SheetTabOrder, FollowsTheFieldsOnTheScreen) {
    IZAV_REQUIRE_GUI();
    ASSERT_TRUE(izav::test::IrCodeDbFixture::DriverInstalled())
        << "scripts/install-deps installs it";
    IRFixture f;
    GetParam().select(f);
    const std::vector<std::string> tabs = f.Tabs();
    const auto tab = std::find(tabs.begin(), tabs.end(), GetParam().tab);
    ASSERT_NE(tab, tabs.end()) << GetParam().tab;
    f.sheet->GetNotebook()->SetSelection(static_cast<size_t>(tab - tabs.begin()));
    izav::test::PumpUntilIdle();
    // Where the keyboard starts is the page's own choice (the field the
    // user works in, unless another window is active): only the order counts.
    izav::test::ExpectTabWalksTheStops(*f.sheet, izav::test::TabStart::Anywhere());
}

void Button(SheetFixture& f) {
    f.SelectButton(f.button, f.page);
}
void Panel(SheetFixture& f) {
    f.Selection().GetCtrlPanel().SetWidgetPanel(f.panel);
    f.Selection().GetCtrlPage().SetFolderPage(f.page);
    f.Select(SEL_PANEL);
}
void Page(SheetFixture& f) {
    f.Selection().GetCtrlPage().SetFolderPage(f.page);
    f.Select(SEL_TREE_PAGE);
}
void Device(SheetFixture& f) {
    CFolderSet::AddHardkeysRIV4100(f.device);
    f.Selection().GetCtrlDevice().SetFolderDevice(dynamic_cast<CFolderDevice*>(f.device));
    f.Select(SEL_TREE_DEVICE);
}
// A device whose signals go by radio: the extender's fields are on.
void RadioDevice(SheetFixture& f) {
    Device(f);
    auto& page = f.Page<CPropPgeHUBBO>(CPropShtProperties::PAGE_HUBBO);
    page.RfEnabled()->SetValue(true);
    page.OnRFEnable();
}
// The configuration's pages with the system page's (advanced mode).
void Root(SheetFixture& f) {
    CRegistry().SaveRegistryValue("Advanced Mode", 1);
    for (int type : {11, 12, 6})
        f.AddPage(f.doc->GetFolder(0), 582, 468, type);
    f.Selection().GetCtrlHome().SetFolderHome(dynamic_cast<CFolderHome*>(f.doc->GetFolder(0)));
    f.Select(SEL_TREE_ROOT);
}
void Nothing(SheetFixture& f) {
    f.Selection().UnSelectAll();
}

const SheetCase kSheetCases[] = {
    {"ButtonActions", Button, "Actions"},
    {"ButtonLabel", Button, "Label"},
    {"ButtonBitmap", Button, "Appearance"},
    {"ButtonColors", Button, "Colors"},
    {"ButtonDimensions", Button, "Dimensions"},
    {"PanelLabel", Panel, "Label"},
    {"PanelBitmap", Panel, "Appearance"},
    {"PanelColors", Panel, "Colors"},
    {"PanelDimensions", Panel, "Dimensions"},
    {"PageLabel", Page, "Label"},
    {"DeviceLabel", Device, "Label"},
    {"DeviceSettings", Device, "Settings"},
    {"DeviceHardButtons", Device, "Hard buttons"},
    {"DeviceRF", Device, "RF"},
    {"DeviceByRadio", RadioDevice, "RF"},
    {"RootGeneral", Root, "General"},
    {"RootSettings", Root, "Settings"},
    {"RootSystemPage", Root, "System Page"},
    {"NoProperties", Nothing, "No Properties"},
};

INSTANTIATE_TEST_SUITE_P(Pages, SheetTabOrder, ::testing::ValuesIn(kSheetCases),
                         izav::test::CaseName);

} // namespace

namespace {

struct IRCase {
    const char* name;
    const char* title;
    std::function<void(IRFixture&)> show;
    izav::test::TabStart start = izav::test::TabStart::First();
};

class IRDialogTabOrder : public ::testing::TestWithParam<IRCase> {};

TEST_P(IRDialogTabOrder, FollowsTheFieldsOnTheScreen) {
    IZAV_REQUIRE_GUI();
    ASSERT_TRUE(izav::test::IrCodeDbFixture::DriverInstalled())
        << "scripts/install-deps installs it";
    IRFixture f;
    f.ShowActions();
    izav::test::ExpectModalTabWalksTheStops([&] { GetParam().show(f); }, GetParam().title,
                                            GetParam().start);
}

constexpr const char* kRC5Text = "5000 0000 0000 0001 0005 0023";

const IRCase kIRCases[] = {
    {"AddFromTheDatabase", "Add IR Code", [](IRFixture& f) { f.ButtonPage().OnAddircode(); }},
    {"OpenALearnedCode", "Add IR Code",
     [](IRFixture& f) {
         CCode code;
         ASSERT_EQ(izav::dialogs::IRTextToSIF(kRC5Text, code), izav::dialogs::IRConversion::Ok);
         auto learned = std::make_unique<CActionIRCode>();
         learned->SetActionType(ACTION_IRCODE);
         learned->SetIRCodeType(IRCODE_LEARNED);
         learned->SetCode(code);
         learned->SetIRCodeName("Tuner");
         f.button->AddAction(std::move(learned));
         f.ShowActions();
         auto& page = f.ButtonPage();
         page.Tree()->SelectItem(page.FindItem(0));
         page.OnDblclkActions();
     },
     // The code's name: no function is chosen, and the function list would
     // choose its first row as it took the keyboard.
     izav::test::TabStart::Field(1045)},
    {"EditTheText", "Edit IR Code",
     [](IRFixture&) {
         CDlgEditIRCode edit;
         edit.SetText(kRC5Text);
         edit.ShowModal();
     }},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, IRDialogTabOrder, ::testing::ValuesIn(kIRCases),
                         izav::test::CaseName);

} // namespace
