/*
 * Exercises the exported functions without a remote: fixed answers, stubs, port and battery
 * setters, and the bounded copies of the last error. Results are read back through the exports
 * themselves or through riv4100::TheSession() and riv4100::TheApp(), which hold the state behind
 * them. That state belongs to the process, so expected start values such as an empty error, port 0
 * and battery -1 depend on the reset that runs before each case.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "devicelink/riv4100.h"
#include "devicelink/riv4100_app.h"
#include "devicelink/vevarud_session.h"
#include "support/devicelink/link_test_env.h"

using izav::test::LinkTestEnv;

namespace {
std::string LastError() {
    char buf[RIV4100_LAST_ERROR_SIZE];
    // Filled with 'x' so that the string ends where the library wrote its terminator, not at a
    // zero byte that happened to lie in the buffer.
    std::memset(buf, 'x', sizeof buf);
    RIV4100_GetLastError(buf);
    return buf;
}
} // namespace

TEST(Exports, LastErrorIsEmptyBeforeAnyFailure) {
    EXPECT_EQ(LastError(), "");
}

TEST(Exports, FixedAnswersCarryTheDeviceIdentity) {
    char buf[256] = {};
    EXPECT_EQ(RIV4100_GetBootInformation(-1, buf, 1), 1);
    EXPECT_NE(std::string(buf).find("OEM " RIV4100_OEM_NUMBER), std::string::npos);
    EXPECT_EQ(std::string(buf, 4), "ACK\n");
    EXPECT_EQ(RIV4100_GetProductInformation(-1, buf), 1);
    EXPECT_STREQ(buf, "ACK\nRIV4100");
    EXPECT_EQ(RIV4100_GetBatteryLevel(), 5);
    EXPECT_EQ(RIV4100_GetProgress(), 0);
}

TEST(Exports, StubsAnswerZeroAndLeaveTheLastError) {
    LinkTestEnv env;
    env.Remove("VIZMaxSize");
    // A failing download supplies a message first. Starting from an empty error, a stub that
    // cleared it would go unnoticed.
    EXPECT_EQ(RIV4100_DownloadCF(IZAV_TEST_DATA "/../CMakeLists.txt", "", "a.viz"), 0);
    const std::string before = LastError();
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(RIV4100_SendCommand(1, "x", 2), 0);
    EXPECT_EQ(RIV4100_SendCommandEx(), 0);
    EXPECT_EQ(RIV4100_DownloadCFext("a", "b"), 0);
    EXPECT_EQ(RIV4100_UploadCFext(), 0);
    EXPECT_EQ(RIV4100_DownloadMOText(), 0);
    EXPECT_EQ(RIV4100_GetApplicationInformation(0, nullptr), 0);
    EXPECT_EQ(RIV4100_GetCFinformation(), 0);
    EXPECT_EQ(RIV4100_DownloadMOT("x"), 0);
    EXPECT_EQ(RIV4100_DownloadMOTCF("x"), 0);
    EXPECT_EQ(RIV4100_RepairMOT("x"), 0);
    EXPECT_EQ(RIV4100_RepairMOTCF("x"), 0);
    RIV4100_GetJobName();
    EXPECT_EQ(LastError(), before);
}

TEST(Exports, PortsReadZeroUntilSet) {
    EXPECT_EQ(GetDownloadPort(), 0);
    EXPECT_EQ(GetUploadPort(), 0);
    EXPECT_EQ(SetDownloadPort(1234), 1234);
    EXPECT_EQ(SetUploadPort(4321), 4321);
    EXPECT_EQ(GetDownloadPort(), 1234);
    EXPECT_EQ(GetUploadPort(), 4321);
}

TEST(Exports, SelectedRemoteSetters) {
    EXPECT_EQ(riv4100::TheSession().GetBatteryLevel(), -1);
    EXPECT_EQ(SetBatteryLevelOfSelectedVevarud(77), 77);
    EXPECT_EQ(riv4100::TheSession().GetBatteryLevel(), 77);
    SetIpAddressOfSelectedVevarud("10.0.0.1");
    SetDeviceTypeOfSelectedVevarud(nullptr);
    SetVersionInfoOfSelectedVevarud("1.6");
}

TEST(Exports, LastErrorCopiesAreBounded) {
    riv4100::TheApp().SetErrorText(std::string(500, 'e'));
    char small[8];
    RIV4100_GetLastErrorN(small, sizeof small);
    EXPECT_STREQ(small, "eeeeeee");
    // The 16 spare bytes let a copy that runs slightly too long show up as a wrong strlen instead
    // of overwriting the stack.
    char buf[RIV4100_LAST_ERROR_SIZE + 16];
    std::memset(buf, 'x', sizeof buf);
    RIV4100_GetLastError(buf);
    EXPECT_EQ(std::strlen(buf), RIV4100_LAST_ERROR_SIZE - 1u);
}

TEST(Exports, SetVIZSupportStoresTheFormats) {
    EXPECT_EQ(RIV4100_SetVIZSupport(3, 1, 0, 0, 3, 1), 1);
    const auto s = riv4100::TheSession().GetVIZSupport();
    EXPECT_EQ(s.editorMajor, 3);
    EXPECT_EQ(s.editorMinor, 1);
    EXPECT_EQ(s.toMajor, 3);
    EXPECT_EQ(s.toMinor, 1);
}
