// Uploads (remote to PC) against the fake remote on loopback: the target
// file is replaced only by a complete upload.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "devicelink/messages.h"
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

// Each case starts with a target file that has known contents, so a replaced file and a kept one
// can be told apart. Run performs one upload against a new remote, and Session reads the first
// session of that remote, so it is usable only after Run.
class Upload : public ::testing::Test {
protected:
    void SetUp() override {
        RIV4100_SetVIZSupport(3, 1, 0, 0, 3, 1);
        m_folder = env.Home().Root() / "upload";
        std::filesystem::create_directories(m_folder);
        m_target = m_folder / "configedit.viz";
        WriteFileText(m_target, "old configuration");
    }
    int Run(RemoteScript script) {
        m_remote = std::make_unique<FakeRemote>(std::move(script));
        env.UseRemote(m_remote->Port());
        // Filled with 'x', so that a case expecting an empty name proves the library wrote the
        // terminator itself, on failure as well.
        std::memset(m_name, 'x', sizeof m_name);
        const int r = RIV4100_UploadCF(m_target.c_str(), "", m_name);
        // The upload can return before the remote has recorded its session; without this wait
        // Session() might find none.
        EXPECT_TRUE(m_remote->WaitSessions(1));
        return r;
    }
    RemoteSession Session() { return m_remote->Sessions().at(0); }
    // Looks at the contents and at the folder: a failed upload must leave the old text and also
    // remove its temporary file.
    void ExpectOldFileKept() {
        EXPECT_EQ(ReadFileText(m_target), "old configuration");
        EXPECT_EQ(FolderEntries(m_folder), Steps{"configedit.viz"});
    }

    LinkTestEnv env;
    std::unique_ptr<FakeRemote> m_remote;
    std::filesystem::path m_folder, m_target;
    char m_name[RIV4100_NAME_SIZE];
};

TEST_F(Upload, ReplacesTheTargetAndReturnsTheName) {
    const std::string data = PatternBytes(5000);
    RemoteScript script;
    script.uploadStream = RemoteScript::MakeUploadStream(data, 2000);
    ASSERT_EQ(Run(script), 1) << LinkLastError();
    EXPECT_EQ(ReadFileText(m_target), data);
    EXPECT_STREQ(m_name, "remote.viz");
    // GET_FILENAME comes before START_UPLOAD, so a refused name stops the upload before any data
    // flows. The "0" is what the library sends once the stream is complete, ahead of CLOSE.
    EXPECT_EQ(Session().commands,
              (Steps{"GET_INFO", "CAN_UPLOAD", "GET_FILENAME", "START_UPLOAD", "0", "CLOSE"}));
    EXPECT_EQ(FolderEntries(m_folder), Steps{"configedit.viz"});
    // A complete upload stores the address of its remote, the same setting a later search offers
    // as the last address.
    EXPECT_EQ(env.Text("VevarudIpAddress"), "127.0.0.1");
}

TEST_F(Upload, TheNewFileKeepsTheOldFilesPermissions) {
    namespace fs = std::filesystem;
    // Mode 0640 differs from common defaults such as 0600 and 0644, so a match below means that
    // the mode was carried over from the old file.
    fs::permissions(m_target,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(Run({}), 1) << LinkLastError();
    EXPECT_EQ(ReadFileText(m_target), "remote configuration");
    EXPECT_EQ(fs::status(m_target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(Upload, EmptyChunksAreSkipped) {
    RemoteScript script;
    // Reads as 3:abc, 0:, 0:, 3:def, 0: and then 0 with a line end. A zero before a colon is an
    // empty chunk and the stream goes on; a zero before the line end closes it. The file becomes
    // "abcdef".
    script.uploadStream = "3:abc0:0:3:def0:0\r\n";
    ASSERT_EQ(Run(script), 1) << LinkLastError();
    EXPECT_EQ(ReadFileText(m_target), "abcdef");
}

TEST_F(Upload, Protocol10HasNoName) {
    RemoteScript script;
    script.info = RemoteScript::InfoText(80, 3, 0, 3, 1, 1, 0);
    ASSERT_EQ(Run(script), 1) << LinkLastError();
    EXPECT_STREQ(m_name, "");
    // Under protocol 1.0 GET_FILENAME is not sent at all. The caller gets an empty name, and the
    // data still arrives.
    EXPECT_EQ(Session().commands, (Steps{"GET_INFO", "CAN_UPLOAD", "START_UPLOAD", "0", "CLOSE"}));
}

// The sizes into which the remote cuts its answers and its upload stream; 0 leaves them uncut.
struct PieceCase {
    size_t answerPiece, streamPiece;
};
void PrintTo(const PieceCase& c, std::ostream* os) {
    *os << "pieces " << c.answerPiece << "/" << c.streamPiece;
}
class UploadPieces : public Upload, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(UploadPieces, SplitAndCoalescedSegmentsGiveTheSameFile) {
    const std::string data = PatternBytes(3000);
    RemoteScript script;
    script.answerPiece = GetParam().answerPiece;
    env.SetDword("ReceiveTimeoutMs", kPiecesTimeoutMs);
    script.uploadPiece = GetParam().streamPiece;
    script.uploadStream = RemoteScript::MakeUploadStream(data, 700);
    ASSERT_EQ(Run(script), 1) << LinkLastError();
    EXPECT_EQ(ReadFileText(m_target), data);
    EXPECT_STREQ(m_name, "remote.viz");
}
// Every chunk carries a header in front of its data, so pieces of 701 or 64 bytes do not line up
// with chunks of 700. Headers and data get split at shifting places, and the reader has to
// continue from a half-received one. An answer piece of 1 does the same to the answers, byte by
// byte.
INSTANTIATE_TEST_SUITE_P(Segments, UploadPieces,
                         ::testing::Values(PieceCase{0, 0}, PieceCase{1, 0}, PieceCase{3, 7},
                                           PieceCase{0, 701}, PieceCase{0, 64}),
                         izav::test::CaseName);

struct HostileCase {
    const char* stream;
    const char* message;
};
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::string(c.stream));
}
class UploadHostile : public Upload, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(UploadHostile, FailsAndKeepsTheOldFile) {
    RemoteScript script;
    script.uploadStream = GetParam().stream;
    // The remote hangs up after the stream, so a reader that wants more sees the end of the
    // connection at once instead of waiting for the time-out.
    script.closeAfterUploadStream = true;
    EXPECT_EQ(Run(script), 0);
    EXPECT_EQ(LinkLastError(), GetParam().message);
    ExpectOldFileKept();
}
// In this table kDataClosed stands for a connection that ends inside a chunk: "10:abc" brings 3 of
// 10 bytes. "3:abc" ends after a whole chunk, where the next length is due, and gives
// kDataStopped. So do a length that is negative or too large, such as 65536, a character that is
// no digit, and an end other than a single 0 with its line end.
INSTANTIATE_TEST_SUITE_P(Headers, UploadHostile,
                         ::testing::Values(HostileCase{"12345678:", msg::kDataStopped},
                                           HostileCase{"-5:abc0\r\n", msg::kDataStopped},
                                           HostileCase{"9999999:", msg::kDataStopped},
                                           HostileCase{"65536:", msg::kDataStopped},
                                           HostileCase{"3:abcx:", msg::kDataStopped},
                                           HostileCase{"3:abc00\r\n", msg::kDataStopped},
                                           HostileCase{"3:abc\r\n", msg::kDataStopped},
                                           HostileCase{"10:abc", msg::kDataClosed},
                                           HostileCase{"3:abc", msg::kDataStopped}),
                         izav::test::CaseName);

TEST_F(Upload, TotalAboveVizMaxSizeIsRefused) {
    env.SetDword("VIZMaxSize", 100);
    RemoteScript script;
    // Each chunk is at most 50 bytes and passes by itself; the running total is what breaks the
    // limit, when 50 + 50 + 1 makes 101.
    script.uploadStream = RemoteScript::MakeUploadStream(PatternBytes(101), 50);
    EXPECT_EQ(Run(script), 0);
    // Said as what it is: too large, not a remote that stopped.
    EXPECT_EQ(LinkLastError(), "The configuration on the Vevarud is too large: the editor accepts "
                               "at most 100 bytes (the setting VIZMaxSize). Nothing was kept.");
    ExpectOldFileKept();
    // A limit one byte above 3 MB is reported as 4 MB: the message rounds up, so it does not name
    // less than the editor accepts. The stream is one byte longer than the limit.
    env.SetDword("VIZMaxSize", 3 * 1024 * 1024 + 1);
    script.uploadStream = RemoteScript::MakeUploadStream(PatternBytes(3 * 1024 * 1024 + 2));
    EXPECT_EQ(Run(script), 0);
    EXPECT_NE(LinkLastError().find("at most 4 MB "), std::string::npos) << LinkLastError();
}

// The remote's answer to GET_FILENAME, the result the upload must have, and the name the caller
// must get.
struct UploadNameCase {
    const char* answer;
    int result;
    const char* name;
};
void PrintTo(const UploadNameCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::string(c.answer));
}
class UploadName : public Upload, public ::testing::WithParamInterface<UploadNameCase> {};

TEST_P(UploadName, NameMustLieWithinTheAnswerAndIsStripped) {
    RemoteScript script;
    script.filenameAnswer = GetParam().answer;
    EXPECT_EQ(Run(script), GetParam().result) << LinkLastError();
    EXPECT_STREQ(m_name, GetParam().name);
    if (GetParam().result == 1) {
        EXPECT_EQ(ReadFileText(m_target), "remote configuration");
        EXPECT_EQ(FolderEntries(m_folder), Steps{"configedit.viz"});
        // Taken literally, "../x" would lead out of the upload folder to this path. The name is
        // only handed back; the data goes to the target the caller gave.
        EXPECT_FALSE(std::filesystem::exists(env.Home().Root() / "x"));
    } else {
        EXPECT_EQ(LinkLastError(), msg::kUploadRefused);
        // Even after an unusable name the session ends in order, with CLOSE.
        EXPECT_EQ(Session().commands.back(), "CLOSE");
        ExpectOldFileKept();
    }
}
// The four digits give the length of the name in bytes: 0005 takes "a.viz" and leaves the line end
// out, and 0004 takes "../x", of which the part after the last slash remains. A length of 0 is
// accepted as an empty name. A length beyond the answer (50 against the 5 letters of "short"), a
// character that is no digit, or another keyword makes the upload fail.
INSTANTIATE_TEST_SUITE_P(Answers, UploadName,
                         ::testing::Values(UploadNameCase{"FILENAME:0004:../x", 1, "x"},
                                           UploadNameCase{"FILENAME:0005:a.viz\r\n", 1, "a.viz"},
                                           UploadNameCase{"FILENAME:0000:", 1, ""},
                                           UploadNameCase{"FILENAME:0009:/tmp/evil", 1, "evil"},
                                           UploadNameCase{"FILENAME:0050:short", 0, ""},
                                           UploadNameCase{"FILENAME:9999:short", 0, ""},
                                           UploadNameCase{"FILENAME:00x5:a.viz", 0, ""},
                                           UploadNameCase{"NAME:0005:a.viz", 0, ""}),
                         izav::test::CaseName);

// A refusal of GET_FILENAME that comes in pieces keeps its message: its rest
// is not read as the answer to CLOSE.
TEST_F(Upload, FilenameRefusalInPiecesKeepsItsMessage) {
    RemoteScript script;
    script.filenameAnswer = "NO\r\n";
    script.answerPiece = 1;
    env.SetDword("ReceiveTimeoutMs", kPiecesTimeoutMs);
    EXPECT_EQ(Run(script), 0);
    EXPECT_EQ(LinkLastError(), msg::kUploadRefused);
    EXPECT_EQ(Session().commands.back(), "CLOSE");
    ExpectOldFileKept();
}

struct UploadStepCase {
    RemoteStep step;
    // SIZE_MAX means that the stream is not cut and the remote closes at the given step. With any
    // other value the stream breaks off after that many bytes, and step serves only to label the
    // case.
    size_t sendLimit;
    int result;
    const char* message;
};
void PrintTo(const UploadStepCase& c, std::ostream* os) {
    *os << "step " << static_cast<int>(c.step) << " limit "
        << (c.sendLimit == SIZE_MAX ? -1 : static_cast<long>(c.sendLimit));
}
class UploadBreaks : public Upload, public ::testing::WithParamInterface<UploadStepCase> {};

TEST_P(UploadBreaks, EachStepFailsWithItsMessage) {
    const auto c = GetParam();
    RemoteScript script;
    if (c.sendLimit != SIZE_MAX)
        script.uploadSendLimit = c.sendLimit;
    else
        script.closeAt = c.step;
    EXPECT_EQ(Run(script), c.result);
    EXPECT_EQ(LinkLastError(), c.message);
    if (c.result == 0)
        ExpectOldFileKept();
    else
        EXPECT_EQ(ReadFileText(m_target), "remote configuration");
}
// The two rows with a limit break the same step at different depths: after 2 bytes the first
// length is not complete, which gives kDataStopped, while 8 bytes reach into the data and give
// kDataClosed. A break at the terminator, when all data has arrived, still keeps the old file. In
// the last row the upload succeeds and leaves a message all the same.
INSTANTIATE_TEST_SUITE_P(
    Steps, UploadBreaks,
    ::testing::Values(UploadStepCase{RemoteStep::GetInfo, SIZE_MAX, 0, msg::kInfoClosed},
                      UploadStepCase{RemoteStep::CanUpload, SIZE_MAX, 0, msg::kAnswerClosed},
                      UploadStepCase{RemoteStep::GetFilename, SIZE_MAX, 0, msg::kAnswerClosed},
                      UploadStepCase{RemoteStep::StartUpload, SIZE_MAX, 0, msg::kDataStopped},
                      UploadStepCase{RemoteStep::StartUpload, 8, 0, msg::kDataClosed},
                      UploadStepCase{RemoteStep::StartUpload, 2, 0, msg::kDataStopped},
                      UploadStepCase{RemoteStep::Terminator, SIZE_MAX, 0, msg::kTerminatorClosed},
                      // The upload's own close handshake does not decide its result.
                      UploadStepCase{RemoteStep::Close, SIZE_MAX, 1, msg::kCloseClosed}),
    izav::test::CaseName);

TEST_F(Upload, SilentRemoteTimesOut) {
    RemoteScript script;
    // The connection stays open without an answer, so the receive time-out has to end the wait;
    // its message differs from that of a closed connection.
    script.silentAt = RemoteStep::GetFilename;
    EXPECT_EQ(Run(script), 0);
    EXPECT_EQ(LinkLastError(), msg::kTimedOut);
    ExpectOldFileKept();
}

TEST_F(Upload, RefusalKeepsTheOldFile) {
    RemoteScript script;
    script.canUpload = "NO\r\n";
    EXPECT_EQ(Run(script), 0);
    EXPECT_EQ(LinkLastError(), msg::kUploadRefused);
    // After the refusal neither the name nor the data is requested, but CLOSE is still sent.
    EXPECT_EQ(Session().commands, (Steps{"GET_INFO", "CAN_UPLOAD", "CLOSE"}));
    ExpectOldFileKept();
}

TEST_F(Upload, TargetInAMissingFolderFailsBeforeData) {
    RemoteScript script;
    m_remote = std::make_unique<FakeRemote>(script);
    env.UseRemote(m_remote->Port());
    // Run always uploads to m_target, so this case calls the library itself with a folder that
    // does not exist. The temporary file is created beside the target, which is why its message is
    // the one that appears.
    const auto target = env.Home().Root() / "nowhere" / "c.viz";
    EXPECT_EQ(RIV4100_UploadCF(target.c_str(), "", m_name), 0);
    EXPECT_EQ(LinkLastError(), msg::kTempFile);
}

// Paths reach the library in the code page; the file here has the UTF-8 name.
TEST_F(Upload, CodePagePathNamesTheUtf8File) {
    // The accented letter is the single byte E9 in the code page and the two bytes C3 A9 in UTF-8.
    // The length 0008 in the answer counts code page bytes: three letters, E9 and ".viz".
    const std::filesystem::path target = m_folder / "Caf\xC3\xA9.viz";
    const std::string codePagePath = (m_folder / "Caf\xE9.viz").string();
    RemoteScript script;
    script.filenameAnswer = "FILENAME:0008:Caf\xE9.viz";
    script.uploadStream = RemoteScript::MakeUploadStream("data");
    m_remote = std::make_unique<FakeRemote>(script);
    env.UseRemote(m_remote->Port());
    ASSERT_EQ(RIV4100_UploadCF(codePagePath.c_str(), "", m_name), 1) << LinkLastError();
    EXPECT_TRUE(m_remote->WaitSessions(1));
    EXPECT_STREQ(m_name, "Caf\xE9.viz"); // the remote's bytes, for the caller to convert
    EXPECT_EQ(ReadFileText(target), "data");
    EXPECT_EQ(FolderEntries(m_folder), (Steps{"Caf\xC3\xA9.viz", "configedit.viz"}));
}

// An upload killed mid-stream leaves its temporary file; the next upload into
// that folder removes it, and only files of that kind: not a user's file
// of a similar name, not a folder, not the file of an upload still running.
TEST_F(Upload, TheNextUploadRemovesTheFilesOfAKilledOne) {
    RemoteScript stuck;
    stuck.silentAt = RemoteStep::StartUpload;
    auto first = std::make_unique<FakeRemote>(stuck);
    env.UseRemote(first->Port());
    // The child must not time out and tidy up by itself. The loop below waits at most 2000 times 5
    // ms, about 10 seconds, which is well under these 20.
    env.SetDword("ReceiveTimeoutMs", 20000);
    // The upload runs in a process of its own because SIGKILL allows no cleanup, which is the
    // state to be tested. _exit keeps a child that does return from running the exit handlers it
    // inherited from the test program.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(RIV4100_UploadCF(m_target.c_str(), "", m_name));
    // The child is killed once its temporary file is there.
    auto temporaries = [&] {
        Steps found;
        for (const auto& e : FolderEntries(m_folder))
            if (e.rfind("tmpUploadedConfiguration-", 0) == 0)
                found.push_back(e);
        return found;
    };
    for (int i = 0; i < 2000 && temporaries().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Proves that the killed upload did leave a file; otherwise the final comparison could pass
    // without anything having been removed.
    ASSERT_EQ(temporaries().size(), 1u);
    first.reset();

    // Left alone: names of another form, a folder, a file another upload holds.
    WriteFileText(m_folder / "tmpUploadedConfiguration-mine.zip", "user");
    // Each name is spared for its own reason: "mine" has four characters where the others have
    // six, this one goes on after ".zip", and the next two are folders.
    WriteFileText(m_folder / "tmpUploadedConfiguration-ABCDEF.zip.keep", "user");
    std::filesystem::create_directory(m_folder / "tmpUploadedConfiguration-folder.zip");
    std::filesystem::create_directory(m_folder / "tmpUploadedConfiguration-Fo1der.zip");
    const auto held = m_folder / "tmpUploadedConfiguration-Held42.zip";
    WriteFileText(held, "running");
    // A flock lock belongs to the open file description, so one taken through this descriptor
    // conflicts with an attempt through another open, even within one process. That lets the test
    // play the part of a running upload.
    const int heldFd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(heldFd, LOCK_EX), 0);

    env.SetDword("ReceiveTimeoutMs", 400);
    ASSERT_EQ(Run({}), 1) << LinkLastError();
    ::close(heldFd);
    EXPECT_EQ(ReadFileText(m_target), "remote configuration");
    // The name the killed child left is missing, and the five others remain. Held42 was locked
    // while the upload ran, and closing the descriptor afterwards does not remove it. The list is
    // in byte order, capitals before small letters.
    EXPECT_EQ(temporaries(),
              (Steps{"tmpUploadedConfiguration-ABCDEF.zip.keep",
                     "tmpUploadedConfiguration-Fo1der.zip", "tmpUploadedConfiguration-Held42.zip",
                     "tmpUploadedConfiguration-folder.zip", "tmpUploadedConfiguration-mine.zip"}));
}
