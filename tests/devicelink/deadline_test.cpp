// Transfers against a remote that drips its answers or its data one byte at
// a time: each dialogue step ends by its deadline and the data phase by its
// minimum rate, with the time-out text and the old file kept.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "devicelink/messages.h"
#include "support/case_names.h"
#include "support/devicelink/fake_remote.h"
#include "support/devicelink/link_files.h"
#include "support/devicelink/link_test_env.h"

using namespace izav::test;
namespace msg = riv4100::msg;

namespace {

// A receive time-out of 1 s and a remote dripping a byte every 20 ms: each
// answer would take seconds, each gap is far shorter than the time-out.
constexpr int kTimeoutMs = 1000;
// Past its deadline a call ends at once; this leaves room for a loaded machine.
constexpr long long kLatestEndMs = 3 * kTimeoutMs;

struct DripCase {
    bool upload;
    RemoteStep step;
};
void PrintTo(const DripCase& c, std::ostream* os) {
    static const char* names[] = {"GetInfo",       "CanDownload", "CanUpload",  "GetFilename",
                                  "StartDownload", "StartUpload", "Terminator", "Close"};
    *os << (c.upload ? "upload " : "download ") << names[static_cast<int>(c.step)];
}

class DrippingRemote : public ::testing::TestWithParam<DripCase> {
protected:
    void SetUp() override {
        RIV4100_SetVIZSupport(3, 1, 0, 0, 3, 1);
        env.SetDword("ReceiveTimeoutMs", kTimeoutMs);
        // The stream below drips at 50 bytes/s, below this rate.
        env.SetDword("MinDataRate", 200);
    }
    LinkTestEnv env;
};

} // namespace

TEST_P(DrippingRemote, EndsByItsDeadlineWithTheTimeOutText) {
    const DripCase c = GetParam();
    RemoteScript script;
    script.dripAt = c.step;
    script.dripMs = 20;
    script.uploadStream = RemoteScript::MakeUploadStream(PatternBytes(300), 300);
    // The answer of the dripped step is long enough to outlast its deadline
    // (GET_INFO's and the data are so already).
    const std::string longLine = std::string(600, 'x') + "\r\n";
    switch (c.step) {
    case RemoteStep::CanDownload:
        script.canDownload = longLine;
        break;
    case RemoteStep::CanUpload:
        script.canUpload = longLine;
        break;
    case RemoteStep::GetFilename:
        script.filenameAnswer = "FILENAME:0600:" + longLine;
        break;
    case RemoteStep::Terminator:
        script.terminatorAck = longLine;
        break;
    case RemoteStep::Close:
        script.closeAck = longLine;
        break;
    default:
        break;
    }
    FakeRemote remote(script);
    env.UseRemote(remote.Port());
    const auto folder = env.Home().Root() / "files";
    std::filesystem::create_directories(folder);
    const auto file = folder / "configedit.viz";
    WriteFileText(file, "old configuration");

    const auto start = std::chrono::steady_clock::now();
    char name[RIV4100_NAME_SIZE];
    const int result = c.upload ? RIV4100_UploadCF(file.c_str(), "", name)
                                : RIV4100_DownloadCF(file.c_str(), "", "conf.viz");
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();

    EXPECT_EQ(result, 0);
    EXPECT_EQ(LinkLastError(), msg::kTimedOut);
    EXPECT_LT(ms, kLatestEndMs);
    EXPECT_EQ(ReadFileText(file), "old configuration");
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"configedit.viz"});
    EXPECT_TRUE(remote.WaitSessions(1));
}

INSTANTIATE_TEST_SUITE_P(Steps, DrippingRemote,
                         ::testing::Values(DripCase{false, RemoteStep::GetInfo},
                                           DripCase{false, RemoteStep::CanDownload},
                                           DripCase{false, RemoteStep::Terminator},
                                           DripCase{false, RemoteStep::Close},
                                           DripCase{true, RemoteStep::GetInfo},
                                           DripCase{true, RemoteStep::CanUpload},
                                           DripCase{true, RemoteStep::GetFilename},
                                           DripCase{true, RemoteStep::StartUpload},
                                           DripCase{true, RemoteStep::Terminator}),
                         izav::test::CaseName);

// A remote as slow as the minimum rate allows still delivers.
TEST(DrippingRemoteFastEnough, DataAboveTheMinimumRateArrives) {
    LinkTestEnv env;
    RIV4100_SetVIZSupport(3, 1, 0, 0, 3, 1);
    env.SetDword("ReceiveTimeoutMs", kTimeoutMs);
    env.SetDword("MinDataRate", 10);
    RemoteScript script;
    script.dripAt = RemoteStep::StartUpload;
    script.dripMs = 5;
    const std::string data = PatternBytes(300);
    script.uploadStream = RemoteScript::MakeUploadStream(data, 100);
    FakeRemote remote(script);
    env.UseRemote(remote.Port());
    const auto file = env.Home().Root() / "configedit.viz";
    char name[RIV4100_NAME_SIZE];
    ASSERT_EQ(RIV4100_UploadCF(file.c_str(), "", name), 1) << LinkLastError();
    EXPECT_EQ(ReadFileText(file), data);
}

// A remote that takes the download's data slower than the minimum rate: the
// send ends by the data phase's deadline, although every wait for room in
// the connection is shorter than the receive time-out.
TEST(SlowReadingRemote, DownloadEndsByTheDataDeadline) {
    LinkTestEnv env;
    RIV4100_SetVIZSupport(3, 1, 0, 0, 3, 1);
    constexpr int kSlowTimeoutMs = 2000;
    env.SetDword("ReceiveTimeoutMs", kSlowTimeoutMs);
    env.SetDword("MinDataRate", 16u << 20);
    RemoteScript script;
    script.chunkReadPauseMs = 1; // below 1 MiB/s
    script.keepData = false;
    FakeRemote remote(script);
    env.UseRemote(remote.Port());
    // Far more than the connection's buffers hold; it may take 2.75 s.
    const auto file = env.Home().Root() / "big.viz";
    WriteFileText(file, PatternBytes(12u << 20));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RIV4100_DownloadCF(file.c_str(), "", "big.viz"), 0);
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    EXPECT_EQ(LinkLastError(), msg::kTimedOut);
    EXPECT_LT(ms, 3 * kSlowTimeoutMs);
}
