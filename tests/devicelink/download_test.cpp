// Downloads (PC to remote) against the fake remote on loopback.
#include <gtest/gtest.h>

#include "devicelink/messages.h"
#include "devicelink/riv4100_app.h"
#include "devicelink/vevarud_session.h"
#include "support/case_names.h"
#include "support/devicelink/fake_remote.h"
#include "support/devicelink/link_files.h"
#include "support/devicelink/link_test_env.h"

using namespace izav::test;
namespace msg = riv4100::msg;
using Steps = std::vector<std::string>;

// An answer in single bytes with pauses takes long: it must still come
// within its step's deadline, the receive time-out.
constexpr uint32_t kPiecesTimeoutMs = 5000;

// Run builds a new fake remote and a new source file each time, so a test may call it repeatedly;
// Session and the connection count then speak of the latest run alone.
class Download : public ::testing::Test {
protected:
    void SetUp() override { RIV4100_SetVIZSupport(3, 1, 0, 0, 3, 1); }
    // Downloads `size` pattern bytes announced as `name` to a fake run by `script`.
    int Run(RemoteScript script, size_t size = 10, const std::string& name = "conf.viz") {
        // The remote comes first because its port is known only once it exists, and the
        // environment must point there before the call.
        m_remote = std::make_unique<FakeRemote>(std::move(script));
        env.UseRemote(m_remote->Port());
        m_file = env.Home().Root() / "source.viz";
        WriteFileText(m_file, PatternBytes(size));
        const int r = RIV4100_DownloadCF(m_file.c_str(), "", name.c_str());
        // A call refused on the PC side never connects, so there is no session to wait for. After
        // a connection the wait lets the fake finish its session before a test reads the records.
        if (m_remote->Connections() > 0) {
            EXPECT_TRUE(m_remote->WaitSessions(1));
        }
        return r;
    }
    // Answers an empty session when none was recorded, so that a test fails on its comparisons
    // instead of indexing an empty list.
    RemoteSession Session() {
        auto s = m_remote->Sessions();
        return s.empty() ? RemoteSession{} : s[0];
    }

    LinkTestEnv env;
    // Declared after env, so it is destroyed before the environment it was used with.
    std::unique_ptr<FakeRemote> m_remote;
    std::filesystem::path m_file;
};

// The chunks are listed in sending order and include the short one that ends the data.
struct ChunkCase {
    size_t size;
    std::vector<size_t> chunks;
};
void PrintTo(const ChunkCase& c, std::ostream* os) {
    *os << c.size << " bytes";
}
class DownloadChunks : public Download, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(DownloadChunks, SendsKilobyteChunksEndingShort) {
    const auto c = GetParam();
    // The name has four characters, too few for a FILENAME command, which keeps the expected
    // command list the same for each size.
    ASSERT_EQ(Run({}, c.size, "conf"), 1) << LinkLastError();
    const RemoteSession s = Session();
    EXPECT_EQ(s.chunkSizes, c.chunks);
    EXPECT_EQ(s.data, PatternBytes(c.size));
    EXPECT_EQ(s.commands, (Steps{"GET_INFO", "CAN_DOWNLD", "START_DOWNLOAD", "0", "CLOSE"}));
    EXPECT_TRUE(s.endedByEditor);
    EXPECT_EQ(env.Text("VevarudIpAddress"), "127.0.0.1");
}
// A chunk below 1024 bytes marks the end, so an exact multiple needs an empty one after it: 2048
// bytes go as 1024, 1024, 0, and 2049 as 1024, 1024, 1. An empty file still sends one chunk of 0.
INSTANTIATE_TEST_SUITE_P(Sizes, DownloadChunks,
                         ::testing::Values(ChunkCase{0, {0}}, ChunkCase{1023, {1023}},
                                           ChunkCase{1024, {1024, 0}},
                                           ChunkCase{2048, {1024, 1024, 0}},
                                           ChunkCase{2049, {1024, 1024, 1}}),
                         izav::test::CaseName);

struct DownloadNameCase {
    const char* name;
    int protoMajor, protoMinor;
    const char* filenameCommand; // "" when none is sent
};
void PrintTo(const DownloadNameCase& c, std::ostream* os) {
    *os << c.name << " protocol " << c.protoMajor << "." << c.protoMinor;
}
class DownloadName : public Download, public ::testing::WithParamInterface<DownloadNameCase> {};

TEST_P(DownloadName, FilenameOnlyForLongNamesFromProtocol11) {
    const auto c = GetParam();
    RemoteScript script;
    script.info = RemoteScript::InfoText(80, 3, 0, 3, 1, c.protoMajor, c.protoMinor);
    ASSERT_EQ(Run(script, 5, c.name), 1) << LinkLastError();
    // The list is built in dialogue order: FILENAME, when sent, comes after the CAN_DOWNLD
    // exchange and before START_DOWNLOAD.
    Steps expected{"GET_INFO", "CAN_DOWNLD"};
    if (*c.filenameCommand)
        expected.push_back(c.filenameCommand);
    expected.insert(expected.end(), {"START_DOWNLOAD", "0", "CLOSE"});
    EXPECT_EQ(Session().commands, expected);
}
// Two conditions must hold: more than four characters and at least protocol 1.1. "b.vz" has four
// and is not announced under any of the three protocols; "a.viz" has five and is announced from
// 1.1. Protocol 2.0 counts as later than 1.1 although its minor number is smaller. The four digits
// carry the name's length, here 0005.
INSTANTIATE_TEST_SUITE_P(Rule, DownloadName,
                         ::testing::Values(DownloadNameCase{"b.vz", 1, 0, ""},
                                           DownloadNameCase{"b.vz", 1, 1, ""},
                                           DownloadNameCase{"b.vz", 2, 0, ""},
                                           DownloadNameCase{"a.viz", 1, 0, ""},
                                           DownloadNameCase{"a.viz", 1, 1, "FILENAME:0005:a.viz"},
                                           DownloadNameCase{"a.viz", 2, 0, "FILENAME:0005:a.viz"}),
                         izav::test::CaseName);

// Near misses of a consent count as a refusal just like "NO": a missing line end, small letters,
// or an extra byte after the line. The first must end as a refusal, not as a time-out.
// START_DOWNLOAD is never sent, but CLOSE still is.
TEST_F(Download, RefusalsEndWithTheCloseHandshake) {
    for (const char* answer : {"YES", "yes\r\n", "NO\r\n", "YES\r\nX"}) {
        RemoteScript script;
        script.canDownload = answer;
        EXPECT_EQ(Run(script), 0) << answer;
        EXPECT_EQ(LinkLastError(), msg::kDownloadRefused) << answer;
        EXPECT_EQ(Session().commands, (Steps{"GET_INFO", "CAN_DOWNLD", "CLOSE"})) << answer;
    }
}

TEST_F(Download, AnswersSplitIntoSingleBytesAreAccepted) {
    RemoteScript script;
    script.answerPiece = 1;
    env.SetDword("ReceiveTimeoutMs", kPiecesTimeoutMs);
    // The 3000 bytes span several chunks, so the comparison of the data also covers a transfer of
    // more than one chunk.
    EXPECT_EQ(Run(script, 3000), 1) << LinkLastError();
    EXPECT_EQ(Session().data, PatternBytes(3000));
}

// A refusal that arrives in pieces is still the refusal: its rest must not
// be taken for the answer to CLOSE.
TEST_F(Download, RefusalSplitIntoSingleBytesKeepsItsMessage) {
    RemoteScript script;
    script.canDownload = "NO\r\n";
    script.answerPiece = 1;
    env.SetDword("ReceiveTimeoutMs", kPiecesTimeoutMs);
    EXPECT_EQ(Run(script), 0);
    EXPECT_EQ(LinkLastError(), msg::kDownloadRefused);
    EXPECT_EQ(Session().commands, (Steps{"GET_INFO", "CAN_DOWNLD", "CLOSE"}));
}

TEST_F(Download, InfoWithoutLineEndIsAccepted) {
    RemoteScript script;
    // Besides the line end, this text lacks viz_support_from_minor and the protocol version, so
    // their absence must not fail the download either.
    script.info = "hostname:x;battery_level:50;viz_support_from_major:3;viz_support_to_major:3;"
                  "viz_support_to_minor:1";
    EXPECT_EQ(Run(script), 1) << LinkLastError();
}

struct DownloadStepCase {
    RemoteStep step;
    bool silent;
    const char* message;
};
void PrintTo(const DownloadStepCase& c, std::ostream* os) {
    *os << (c.silent ? "silent at step " : "close at step ") << static_cast<int>(c.step);
}
class DownloadBreaks : public Download, public ::testing::WithParamInterface<DownloadStepCase> {};

TEST_P(DownloadBreaks, EachStepFailsWithItsMessage) {
    const auto c = GetParam();
    // Each case sets just one of the two script fields: silentAt for a remote that stops answering
    // at the step, closeAt for one that hangs up there.
    RemoteScript script;
    (c.silent ? script.silentAt : script.closeAt) = c.step;
    EXPECT_EQ(Run(script), 0);
    EXPECT_EQ(LinkLastError(), c.message);
}
// Hanging up has a message of its own for each of the four steps, which tells where the dialogue
// broke. Silence gives the one time-out text at all of them.
INSTANTIATE_TEST_SUITE_P(
    Steps, DownloadBreaks,
    ::testing::Values(DownloadStepCase{RemoteStep::GetInfo, false, msg::kInfoClosed},
                      DownloadStepCase{RemoteStep::CanDownload, false, msg::kAnswerClosed},
                      DownloadStepCase{RemoteStep::Terminator, false, msg::kTerminatorClosed},
                      DownloadStepCase{RemoteStep::Close, false, msg::kCloseClosed},
                      DownloadStepCase{RemoteStep::GetInfo, true, msg::kTimedOut},
                      DownloadStepCase{RemoteStep::CanDownload, true, msg::kTimedOut},
                      DownloadStepCase{RemoteStep::Terminator, true, msg::kTimedOut},
                      DownloadStepCase{RemoteStep::Close, true, msg::kTimedOut}),
    izav::test::CaseName);

TEST_F(Download, WrongTerminatorAnswer) {
    RemoteScript script;
    script.terminatorAck = "TERMINATOR_NAK\r\n";
    EXPECT_EQ(Run(script), 0);
    EXPECT_EQ(LinkLastError(), msg::kTerminatorWrong);
    // The failure at the terminator does not cut the dialogue short: CLOSE must still be the last
    // command the remote sees.
    EXPECT_EQ(Session().commands.back(), "CLOSE");
}

// The fake listens on its own port, so a transfer that followed the ports set here would not reach
// it. Success shows that they have no say in where the call connects.
TEST_F(Download, PortExportsDoNotMoveTheTransfer) {
    SetDownloadPort(7);
    SetUploadPort(7);
    EXPECT_EQ(Run({}), 1) << LinkLastError();
}

TEST_F(Download, WrongCloseAnswer) {
    RemoteScript script;
    // A well-formed line with the wrong word. The data has been sent and acknowledged by now, yet
    // the call must still report failure.
    script.closeAck = "ACK\r\n";
    EXPECT_EQ(Run(script), 0);
    EXPECT_EQ(LinkLastError(), msg::kCloseWrong);
}

TEST_F(Download, RemoteResettingDuringTheDataFailsWithoutSignal) {
    RemoteScript script;
    // The remote leaves after the first 1024 of 8 MiB, so plenty of data is still to be sent when
    // the connection breaks. On POSIX systems such a write can raise SIGPIPE, which by default
    // ends the process; reaching the checks below is therefore part of the test.
    script.closeAfterDataBytes = 1024;
    EXPECT_EQ(Run(script, 8 * 1024 * 1024), 0);
    EXPECT_EQ(LinkLastError(), msg::kSendViz);
}

TEST_F(Download, WrongInfoAnswers) {
    // Covers texts too short to hold a field, a different first key together with a battery number
    // that overflows, and the right key in capitals. In contrast to a refused CAN_DOWNLD, nothing
    // follows GET_INFO here, not even CLOSE.
    for (const char* info : {"xx", "ho", "hello:1;battery_level:99999999999", "HOSTNAME:x"}) {
        RemoteScript script;
        script.info = info;
        EXPECT_EQ(Run(script), 0);
        EXPECT_EQ(LinkLastError(), msg::kInfoWrong) << info;
        EXPECT_EQ(Session().commands, Steps{"GET_INFO"});
    }
}

TEST_F(Download, PcSideChecksComeBeforeAnyConnection) {
    // The limit is inclusive: 101 bytes are refused under a limit of 100, while exactly 100 bytes
    // pass further down.
    env.SetDword("VIZMaxSize", 100);
    EXPECT_EQ(Run({}, 101), 0);
    EXPECT_EQ(LinkLastError(), msg::kTooLarge);
    // Run made a new remote for this call, so the count is not blurred by earlier runs.
    EXPECT_EQ(m_remote->Connections(), 0);

    EXPECT_EQ(Run({}, 100), 1) << LinkLastError();

    // A missing limit is an error of its own and does not mean unlimited size: even a single byte
    // is refused.
    env.Remove("VIZMaxSize");
    EXPECT_EQ(Run({}, 1), 0);
    EXPECT_EQ(LinkLastError(), msg::kRegistry);
    EXPECT_EQ(m_remote->Connections(), 0);

    // Restores the limit so that the failures below come from the missing file and the long name,
    // not from the absent setting.
    env.SetDword("VIZMaxSize", 100);
    EXPECT_EQ(RIV4100_DownloadCF((env.Home().Root() / "missing.viz").c_str(), "", "n"), 0);
    EXPECT_EQ(LinkLastError(), msg::kOpenViz);
    EXPECT_EQ(Run({}, 1, std::string(498, 'n')), 0);
    EXPECT_EQ(LinkLastError(), msg::kInitiate);
    EXPECT_EQ(m_remote->Connections(), 0);
}

TEST_F(Download, NoRemoteListening) {
    int port;
    {
        // The inner scope destroys the fake at once, which leaves a port number that was just in
        // use and now has no listener.
        FakeRemote gone;
        port = gone.Port();
    }
    env.UseRemote(port);
    const auto file = env.Home().Root() / "f.viz";
    WriteFileText(file, "x");
    EXPECT_EQ(RIV4100_DownloadCF(file.c_str(), "", "f.viz"), 0);
    EXPECT_EQ(LinkLastError(), msg::kConnect);
}

TEST_F(Download, WithoutATargetNoConnectionIsTried) {
    FakeRemote remote;
    env.UseRemote(remote.Port());
    const auto file = env.Home().Root() / "f.viz";
    WriteFileText(file, "x");
    // The target is replaced after UseRemote, so the value under test is in force when the call
    // starts. The fake keeps listening only so that its count can show that no connection was
    // made.
    for (const char* target : {"", "0.0.0.0", "not an address"}) {
        riv4100::TheSession().SetIpAddress(target);
        EXPECT_EQ(RIV4100_DownloadCF(file.c_str(), "", "f.viz"), 0);
        EXPECT_EQ(LinkLastError(), msg::kConnect);
    }
    EXPECT_EQ(remote.Connections(), 0);
}

TEST_F(Download, TimeOutTextOnlyForTheCallThatTimedOut) {
    RemoteScript script;
    script.silentAt = RemoteStep::GetInfo;
    EXPECT_EQ(Run(script), 0);
    EXPECT_EQ(LinkLastError(), msg::kTimedOut);
    // This call fails on the PC side, before any network step. A time-out remembered from the call
    // above would show up here as kTimedOut.
    EXPECT_EQ(RIV4100_DownloadCF((env.Home().Root() / "missing.viz").c_str(), "", "n"), 0);
    EXPECT_EQ(LinkLastError(), msg::kOpenViz);
}

// The compatibility checks of GET_INFO, in both directions.
struct CheckCase {
    bool upload;
    // Handed to RIV4100_SetVIZSupport in this order.
    int support[6];
    int battery, fromMajor, fromMinor, toMajor, toMinor;
    bool answerYes;
    int result;
    const char* message;  // "" on success
    const char* question; // part of the question asked, "" when none
};
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << (c.upload ? "upload" : "download") << " battery " << c.battery << " range "
        << c.fromMajor << "." << c.fromMinor << "-" << c.toMajor << "." << c.toMinor
        << (c.answerYes ? " yes" : " no");
}
class CheckInfo : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckInfo, DecidesAndAsks) {
    const auto c = GetParam();
    LinkTestEnv env;
    ScriptedLinkUi ui;
    // An answer is ready even for cases that expect no question, so a needless question is caught
    // by the empty list below and not by a missing answer.
    ui.yesNoAnswers = {c.answerYes};
    RIV4100_SetVIZSupport(c.support[0], c.support[1], c.support[2], c.support[3], c.support[4],
                          c.support[5]);
    RemoteScript script;
    script.info =
        RemoteScript::InfoText(c.battery, c.fromMajor, c.fromMinor, c.toMajor, c.toMinor, 1, 1);
    FakeRemote remote(script);
    env.UseRemote(remote.Port());
    const auto file = env.Home().Root() / "f.viz";
    // For a download this is the file sent; for an upload it is an existing file at the target
    // path.
    WriteFileText(file, "data");
    char name[RIV4100_NAME_SIZE];
    const int r = c.upload ? RIV4100_UploadCF(file.c_str(), "", name)
                           : RIV4100_DownloadCF(file.c_str(), "", "f.viz");
    EXPECT_EQ(r, c.result);
    if (*c.message) {
        EXPECT_EQ(LinkLastError(), c.message);
    }
    if (*c.question) {
        // An ASSERT, because the next line reads the first question and must not run on an empty
        // list.
        ASSERT_EQ(ui.questions.size(), 1u);
        EXPECT_NE(ui.questions[0].find(c.question), std::string::npos) << ui.questions[0];
    } else {
        EXPECT_TRUE(ui.questions.empty());
    }
}
// Battery 20 passes and 19 fails, in both directions. For a download of format 3.1, a remote
// ending at 3.0 leads to a question, while ranges of another major number, 2.0-2.5 and 4.0-4.0,
// end in kUpgrade without one, although the case would answer yes. For an upload the remote's
// upper end decides: 3.1 passes quietly, while 3.2 and 4.2 ask with different wording. The last
// case, with the third support number at 1, asks about the remote's lower end 0.7 as an older
// format.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckInfo,
    ::testing::Values(
        CheckCase{false, {3, 1, 0, 0, 3, 1}, 80, 3, 0, 3, 1, false, 1, "", ""},
        CheckCase{false, {3, 1, 0, 0, 3, 1}, 20, 3, 0, 3, 1, false, 1, "", ""},
        CheckCase{false, {3, 1, 0, 0, 3, 1}, 19, 3, 0, 3, 1, false, 0, msg::kBattery, ""},
        CheckCase{true, {3, 1, 0, 0, 3, 1}, 19, 3, 0, 3, 1, false, 0, msg::kBattery, ""},
        CheckCase{false,
                  {3, 1, 0, 0, 3, 1},
                  80,
                  3,
                  0,
                  3,
                  0,
                  true,
                  1,
                  "",
                  "download an VIZ format 3.1, which is a newer"},
        CheckCase{false,
                  {3, 1, 0, 0, 3, 1},
                  80,
                  3,
                  0,
                  3,
                  0,
                  false,
                  0,
                  msg::kDownloadCancelled,
                  "download an VIZ format 3.1"},
        CheckCase{false, {3, 1, 0, 0, 3, 1}, 80, 2, 0, 2, 5, true, 0, msg::kUpgrade, ""},
        CheckCase{false, {3, 1, 0, 0, 3, 1}, 80, 4, 0, 4, 0, true, 0, msg::kUpgrade, ""},
        CheckCase{true, {3, 1, 0, 0, 3, 1}, 80, 3, 0, 3, 1, false, 1, "", ""},
        CheckCase{true,
                  {3, 1, 0, 0, 3, 1},
                  80,
                  3,
                  0,
                  3,
                  2,
                  false,
                  0,
                  msg::kUploadCancelled,
                  "upload an VIZ format 3.2, which is a newer format than this version"},
        CheckCase{true, {3, 1, 0, 0, 3, 1}, 80, 3, 0, 3, 2, true, 1, "", "Continue?"},
        CheckCase{true,
                  {3, 1, 0, 0, 3, 1},
                  80,
                  3,
                  0,
                  4,
                  2,
                  false,
                  0,
                  msg::kUploadCancelled,
                  "open an VIZ format 4.2, which is a newer"},
        CheckCase{true,
                  {3, 1, 1, 0, 3, 1},
                  80,
                  0,
                  7,
                  3,
                  1,
                  true,
                  1,
                  "",
                  "open an VIZ format 0.7, which is an older"}),
    izav::test::CaseName);

// Lets a test give the info answer as raw text, with fields left out. No ScriptedLinkUi is created
// here, so no callbacks answer a question. Start must run before the transfer call, since it makes
// both the remote and the file.
class CheckInfoText : public ::testing::Test {
protected:
    // A remote answering `info`, and a file to send.
    void Start(const std::string& info) {
        RemoteScript script;
        script.info = info;
        remote = std::make_unique<FakeRemote>(script);
        env.UseRemote(remote->Port());
        RIV4100_SetVIZSupport(3, 1, 0, 0, 3, 1);
        file = env.Home().Root() / "f.viz";
        WriteFileText(file, "data");
    }
    LinkTestEnv env;
    std::unique_ptr<FakeRemote> remote;
    std::filesystem::path file;
};

TEST_F(CheckInfoText, MissingBatteryFailsBothWays) {
    // Without battery_level the number reads as 0, which is below the 20 needed, so the call fails
    // just as with a low battery.
    Start("hostname:x;viz_support_from_major:3;viz_support_to_major:3;viz_support_to_minor:1\r\n");
    EXPECT_EQ(RIV4100_DownloadCF(file.c_str(), "", "f.viz"), 0);
    EXPECT_EQ(LinkLastError(), msg::kBattery);
    char name[RIV4100_NAME_SIZE];
    EXPECT_EQ(RIV4100_UploadCF(file.c_str(), "", name), 0);
    EXPECT_EQ(LinkLastError(), msg::kBattery);
    // The failed upload must leave the existing target file as it was.
    EXPECT_EQ(ReadFileText(file), "data");
}

TEST_F(CheckInfoText, WithoutCallbacksQuestionsAnswerNo) {
    // The remote's range ends at 3.0 while the PC has 3.1, the combination that asks a question in
    // the CheckInfo table. With nobody to answer, the transfer is cancelled instead of going
    // ahead.
    Start(RemoteScript::InfoText(80, 3, 0, 3, 0, 1, 1));
    EXPECT_EQ(RIV4100_DownloadCF(file.c_str(), "", "f.viz"), 0);
    EXPECT_EQ(LinkLastError(), msg::kDownloadCancelled);
}

// The path comes in the code page and opens the UTF-8 file; the name goes
// on the wire byte for byte.
TEST_F(Download, CodePagePathOpensTheUtf8FileAndTheNameGoesAsGiven) {
    // C3 A9 is the UTF-8 form of the letter that Western code pages such as Windows-1252 hold as
    // the single byte E9.
    const std::filesystem::path file = env.Home().Root() / "Caf\xC3\xA9.viz";
    WriteFileText(file, "configuration");
    const std::string codePagePath = (env.Home().Root() / "Caf\xE9.viz").string();
    // Run does not fit here: it would write and open the file under one and the same path, while
    // this test needs two spellings of it.
    m_remote = std::make_unique<FakeRemote>();
    env.UseRemote(m_remote->Port());
    ASSERT_EQ(RIV4100_DownloadCF(codePagePath.c_str(), "", "Caf\xE9.viz"), 1) << LinkLastError();
    ASSERT_TRUE(m_remote->WaitSessions(1));
    // Index 2 follows GET_INFO and CAN_DOWNLD. The length 0008 counts the code-page bytes; the
    // UTF-8 form would have nine.
    EXPECT_EQ(Session().commands.at(2), "FILENAME:0008:Caf\xE9.viz");
    EXPECT_EQ(Session().data, "configuration");
}
