// The editor's device link over the library's exports: the communicators see
// the library's own answers through it.
#include <gtest/gtest.h>

#include "devicelink/riv4100.h"
#include "devicelink/riv4100_app.h"
#include "editor/documents/communicator.h"
#include "editor/shell/device_link_riv4100.h"
#include "platform/registry.h"
#include "support/temp_home.h"

namespace {

// The settings value "Connection" (the installation writes it).
void SetConnection(int value) {
    // A fatal check leaves only the function it stands in, so a failure here ends this helper
    // while the calling test carries on.
    ASSERT_TRUE(izav::CRegistryStore::Instance().CreateKey(CRegistry::GetSettingsKey()));
    ASSERT_TRUE(CRegistry().SaveRegistryValue("Connection", static_cast<uint32_t>(value)));
}

class DeviceLinkRIV4100Test : public ::testing::Test {
protected:
    // Members are built in the order they are declared and destroyed in reverse, so the link is
    // held for the whole life of the temporary home.
    izav::CScopedDeviceLink link = izav::InstallDeviceLinkRIV4100();
    izav::test::TempHome home;
};

TEST_F(DeviceLinkRIV4100Test, PassesTheLibraryAnswersThrough) {
    IDeviceLink& link = izav::DeviceLink();
    EXPECT_EQ(link.GetBootInformation(1), std::string(RIV4100_BOOT_ANSWER));
    EXPECT_EQ(link.GetProductInformation(1), std::string(RIV4100_PRODUCT_ANSWER));
    EXPECT_EQ(link.GetBatteryLevel(1), 5);
    EXPECT_EQ(link.GetProgress(), 0);
}

TEST_F(DeviceLinkRIV4100Test, TheLibraryRemoteIsOneOfTheFamily) {
    // The setting is stored before the communicator is built, so it is in place whenever the
    // communicator reads it.
    SetConnection(1);
    CCommunicator communicator;
    EXPECT_EQ(communicator.GetConnectedOEM(), CCommunicator::kFamilyOEM);
    EXPECT_EQ(communicator.GetConnectedPID(), "RIV4100");
}

TEST_F(DeviceLinkRIV4100Test, TheErrorTextEndsInsideItsBuffer) {
    // Of 500 characters 255 come back, as from a 256-byte buffer with its terminator; "short" must
    // then replace the long text entirely.
    riv4100::TheApp().SetErrorText(std::string(500, 'e'));
    EXPECT_EQ(izav::DeviceLink().GetLastError(), std::string(255, 'e'));
    riv4100::TheApp().SetErrorText("short");
    EXPECT_EQ(izav::DeviceLink().GetLastError(), "short");
}

} // namespace
