// The Tab key walks the device link's windows (the choice of a remote, the
// choice of an extender) in the order their fields stand on the screen
// (tests/support/gui/tab_order.h). They are shown through the callbacks the
// program installs for the library, as the library calls them.
#include <gtest/gtest.h>

#include <functional>

#include <wx/wx.h>

#include "devicelink/riv4100.h"
#include "devicelink/ui_callbacks.h"
#include "editor/shell/device_link_ui.h"
#include "support/case_names.h"
#include "support/gui/gui_environment.h"
#include "support/gui/tab_order.h"

namespace {

const RIV4100_FoundRemote kRemotes[] = {
    {"hostname:hall;ip_address:127.0.0.2", "hall, 127.0.0.2", "127.0.0.2", "127.0.0.2"},
    {"hostname:den;ip_address:127.0.0.3", "den, 127.0.0.3", "127.0.0.3", "127.0.0.3"},
};

void ChooseRemote(const char* lastAddress) {
    const RIV4100_RemoteChoice choice{kRemotes, 2, lastAddress, "Choose the remote to talk to."};
    char address[32] = {};
    riv4100::GetUiCallbacks().chooseRemote(nullptr, &choice, address, sizeof address);
}

void ChooseExtender() {
    HubboInfo records[2] = {};
    std::snprintf(records[0].hostName, sizeof records[0].hostName, "hub-hall");
    std::snprintf(records[1].hostName, sizeof records[1].hostName, "hub-den");
    const char* const details[] = {"Hubbo name: hub-hall", "Hubbo name: hub-den"};
    int selected = -1;
    riv4100::GetUiCallbacks().chooseExtender(nullptr, records, details, 2, &selected);
}

struct LinkCase {
    const char* name;
    const char* title;
    std::function<void()> show;
    izav::test::TabStart start;
};

class DeviceLinkTabOrder : public ::testing::TestWithParam<LinkCase> {};

TEST_P(DeviceLinkTabOrder, FollowsTheFieldsOnTheScreen) {
    IZAV_REQUIRE_GUI();
    izav::CDeviceLinkUi::Install();
    izav::test::ExpectModalTabWalksTheStops(GetParam().show, GetParam().title, GetParam().start);
    izav::CDeviceLinkUi::Uninstall();
}

// The choice of a remote starts in its address field: GTK chooses the first
// row of a list without a choice as the list takes the keyboard, and the
// window opens with no remote chosen (or with the last one in the field).
constexpr int kTargetField = 3004;

const LinkCase kCases[] = {
    {"RemoteWithoutALastOne", "Looking for Vevaruds", [] { ChooseRemote(""); },
     izav::test::TabStart::Field(kTargetField)},
    {"RemoteWithTheLastOne", "Looking for Vevaruds", [] { ChooseRemote("127.0.0.3"); },
     izav::test::TabStart::Field(kTargetField)},
    {"Extender", "Hubbo", ChooseExtender, izav::test::TabStart::First()},
};

INSTANTIATE_TEST_SUITE_P(Windows, DeviceLinkTabOrder, ::testing::ValuesIn(kCases),
                         izav::test::CaseName);

} // namespace
