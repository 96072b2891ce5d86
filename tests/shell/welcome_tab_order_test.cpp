// The Tab key walks the Welcome dialog in the order its fields stand on the
// screen (tests/support/gui/tab_order.h). The keyboard starts in the list
// of the choice made last time, so that Enter takes it again; with none
// remembered, in the first field. A list that takes the keyboard chooses its
// row's radio button, so Tab passes the radio buttons by.
#include <gtest/gtest.h>

#include <wx/wx.h>

#include "editor/shell/dlg_welcome.h"
#include "support/case_names.h"
#include "support/gui/gui_environment.h"
#include "support/gui/tab_order.h"
#include "support/scripted_notifier.h"
#include "support/shell/main_frame_fixture.h"
#include "support/temp_home.h"

namespace {

struct WelcomeCase {
    const char* name;
    int choice; // remembered from last time
    int startId;
};

class WelcomeTabOrder : public ::testing::TestWithParam<WelcomeCase>,
                        protected izav::test::CMainFrameFixture {
protected:
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        StartFrame();
        m_app.recent = {"/r/one.viz", "/r/two.viz"};
        m_registry.SaveImportFilePath("Import File1", "/a/old.zev");
    }
    void TearDown() override { StopFrame(); }
    izav::test::TempHome m_home;
    izav::test::ScriptedNotifier m_notifier;
};

TEST_P(WelcomeTabOrder, FollowsTheFieldsOnTheScreen) {
    m_registry.SaveRegistryValue("VevarudWelcome", static_cast<uint32_t>(GetParam().choice));
    CDlgRIV4100Welcome dialog(m_frame, m_registry, m_home.Home());
    izav::test::ExpectModalTabWalksTheStops([&] { dialog.ShowModal(); }, "Welcome",
                                            izav::test::TabStart::Field(GetParam().startId));
}

const WelcomeCase kCases[] = {
    {"Open", CDlgRIV4100Welcome::kChoiceOpen, CDlgRIV4100Welcome::IDC_LIST_OPEN},
    {"Import", CDlgRIV4100Welcome::kChoiceImport, CDlgRIV4100Welcome::IDC_LIST_IMPORT},
    {"Create", CDlgRIV4100Welcome::kChoiceCreate, CDlgRIV4100Welcome::IDC_LIST_CREATE},
    {"None", 7, CDlgRIV4100Welcome::IDC_RADIO_CREATE},
};

INSTANTIATE_TEST_SUITE_P(Choices, WelcomeTabOrder, ::testing::ValuesIn(kCases),
                         izav::test::CaseName);

} // namespace
