// The transfer's bytes on the wire, against a remote that is nothing but a
// transcript: each step waits for exactly the bytes the editor must send and
// answers with bytes written out by hand, in pieces when a step says so.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "devicelink/link_settings.h"
#include "devicelink/messages.h"
#include "support/case_names.h"
#include "support/devicelink/link_files.h"
#include "support/devicelink/link_test_env.h"

using namespace izav::test;
namespace msg = riv4100::msg;

namespace {

// One exchange: what the editor must send, then what the remote answers
// (each piece a send of its own, a short pause between them).
struct WireStep {
    std::string expect;
    std::vector<std::string> answer;
};

// Limit in milliseconds on one silence, not on the session: each poll starts it anew. A test whose
// editor hangs therefore fails after about 5 s instead of blocking the run.
constexpr int kPeerWaitMs = 5000;

// Serves one connection on its own thread. The thread writes m_received and m_closed without a
// lock, so the test may read them only through Received() and EditorClosed(), which join the
// thread first.
class TranscriptRemote {
public:
    explicit TranscriptRemote(std::vector<WireStep> steps) : m_steps(std::move(steps)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays 0, so the kernel picks a free one and getsockname reads it back. A fixed
        // port could collide with another test running at the same time.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // The socket listens before the constructor returns, so an editor that connects at once is
        // queued by the kernel even if the thread has not reached accept4 yet.
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(m_listen, 1) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("transcript remote: cannot listen on 127.0.0.1");
        m_port = ntohs(a.sin_port);
        // Started last, because Serve() polls m_listen.
        m_thread = std::thread([this] { Serve(); });
    }
    // The join comes before the close, since Serve() may still be waiting on m_listen. With no
    // editor at all the wait ends after kPeerWaitMs.
    ~TranscriptRemote() {
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listen);
    }
    TranscriptRemote(const TranscriptRemote&) = delete; // owns a thread and a socket
    TranscriptRemote& operator=(const TranscriptRemote&) = delete;

    int Port() const { return m_port; }
    // Everything the editor sent until it closed; waits for the session's end.
    std::string Received() {
        // The test may have joined already: Received(), EditorClosed() and the destructor can
        // follow one another, and joining a thread twice would throw.
        if (m_thread.joinable())
            m_thread.join();
        return m_received;
    }
    bool EditorClosed() {
        // Called for its join only; m_closed is final once the thread has ended.
        Received();
        return m_closed;
    }

private:
    // Reads until `size` bytes have come; false when the editor closed or went silent.
    bool Need(int fd, size_t size) {
        // The size is a total since the connection began, not a count for this step, so bytes that
        // came early with a previous read count too.
        while (m_received.size() < size) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, kPeerWaitMs) <= 0)
                return false;
            char buf[65536];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) {
                // Only a recv of 0 is an orderly close. An error ends the reading as well but
                // leaves m_closed false, so EditorClosed() tells the two apart.
                m_closed = n == 0;
                return false;
            }
            m_received.append(buf, static_cast<size_t>(n));
        }
        return true;
    }
    void Serve() {
        pollfd p{m_listen, POLLIN, 0};
        // With no connection in time the thread just ends. m_received stays empty, and the test's
        // comparison fails rather than hangs.
        if (::poll(&p, 1, kPeerWaitMs) <= 0)
            return;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // Stream position up to which the editor must have sent. After GET_INFO and its line end
        // it is 10, after CAN_DOWNLD and its line end 10 + 12 = 22, and the second step compares
        // bytes 10 to 21.
        size_t expected = 0;
        // Leaving this loop early still leads to the final read below, so the bytes after a
        // mismatch are kept and show up in the failure text of Received().
        for (const WireStep& step : m_steps) {
            expected += step.expect.size();
            // A wrong byte ends the transcript: the remote stops answering.
            if (!Need(fd, expected) || m_received.compare(expected - step.expect.size(),
                                                          step.expect.size(), step.expect) != 0)
                break;
            // The pause makes it likely that the editor reads the pieces separately; sent back to
            // back, TCP could merge them. MSG_NOSIGNAL turns a send to an editor that has already
            // gone into an error instead of a SIGPIPE that would end the test program.
            for (size_t i = 0; i < step.answer.size(); ++i) {
                if (i > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(30));
                ::send(fd, step.answer[i].data(), step.answer[i].size(), MSG_NOSIGNAL);
            }
        }
        // Whatever else comes, up to the editor's close.
        while (!m_closed && Need(fd, m_received.size() + 1)) {
        }
        ::close(fd);
    }

    std::vector<WireStep> m_steps;
    int m_listen = -1;
    int m_port = 0;
    // All bytes of the session in one string, never cut between steps. Written by the thread, so
    // read it only after the join.
    std::string m_received;
    bool m_closed = false;
    std::thread m_thread;
};

// The whole stream the editor should send, for comparison with Received(). This also catches
// surplus bytes after the last step, which the step by step check does not look at.
std::string Joined(const std::vector<WireStep>& steps) {
    std::string all;
    for (const WireStep& s : steps)
        all += s.expect;
    return all;
}

// A remote with protocol 1.1 reading formats 3.0 to 3.1, as a remote writes it.
const std::string kInfo11 =
    "hostname:vevarud1;battery_level:80;viz_support_from_major:3;viz_support_from_minor:0;"
    "viz_support_to_major:3;viz_support_to_minor:1;protocol_version_major:1;"
    "protocol_version_minor:1\r\n";
// Differs from kInfo11 only in the protocol's minor number, so a difference in the traffic comes
// from the protocol version alone.
const std::string kInfo10 =
    "hostname:vevarud1;battery_level:80;viz_support_from_major:3;viz_support_from_minor:0;"
    "viz_support_to_major:3;viz_support_to_minor:1;protocol_version_major:1;"
    "protocol_version_minor:0\r\n";

// Runs one transfer per test against a fresh transcript. The steps serve twice: the remote follows
// them, and the test compares their joined text with what arrived.
class Wire : public ::testing::Test {
protected:
    void SetUp() override {
        RIV4100_SetVIZSupport(3, 1, 0, 0, 3, 1);
        // Answers in pieces must not outwait the pause allowed between them
        // on a loaded machine.
        env.SetDword("ReceiveTimeoutMs", 5000);
    }
    // Returns the transfer's result, 1 in the tests that expect success. The call blocks while the
    // remote's thread answers, so the remote must be listening and its port set in env beforehand.
    int Download(const std::vector<WireStep>& steps, const std::string& data,
                 const std::string& name) {
        remote = std::make_unique<TranscriptRemote>(steps);
        env.UseRemote(remote->Port());
        const auto file = env.Home().Root() / "configedit.viz";
        WriteFileText(file, data);
        return RIV4100_DownloadCF(file.c_str(), "", name.c_str());
    }
    int Upload(const std::vector<WireStep>& steps) {
        remote = std::make_unique<TranscriptRemote>(steps);
        env.UseRemote(remote->Port());
        target = env.Home().Root() / "uploaded.viz";
        // The target exists with other content, so the tests also see that an upload replaces it
        // completely.
        WriteFileText(target, "old configuration");
        // Fills the buffer without any terminator, so a name that is never written, or written
        // without its end, cannot pass the EXPECT_STREQ checks.
        std::fill(std::begin(name), std::end(name), 'x');
        return RIV4100_UploadCF(target.c_str(), "", name);
    }

    // Declared before remote and therefore destroyed after it: the remote's thread is joined while
    // the environment still exists.
    LinkTestEnv env;
    std::unique_ptr<TranscriptRemote> remote;
    std::filesystem::path target;
    char name[RIV4100_NAME_SIZE];
};

} // namespace

// The name goes out as a four-digit length and its bytes, here 0005 for "a.viz", with no line end
// before START_DOWNLOAD. The empty file still sends one empty chunk, "0:", and then the closing
// "0" with a line end.
TEST_F(Wire, DownloadOfAnEmptyFileWithItsName) {
    const std::vector<WireStep> steps = {
        {"GET_INFO\r\n", {kInfo11}},
        {"CAN_DOWNLD\r\n", {"YES\r\n"}},
        {"FILENAME:0005:a.vizSTART_DOWNLOAD\r\n0:0\r\n", {"TERMINATOR_ACK\r\n"}},
        {"CLOSE\r\n", {"ACK_CLOSE\r\n"}},
    };
    EXPECT_EQ(Download(steps, "", "a.viz"), 1) << LinkLastError();
    EXPECT_EQ(remote->Received(), Joined(steps));
    EXPECT_TRUE(remote->EditorClosed());
}

// The data goes in chunks of 1024. As 2048 is an exact multiple, an empty chunk "0:" follows the
// two full ones before the closing "0"; the three bytes in WireInfo end in a short chunk and need
// none. The name given to Download must not appear, because protocol 1.0 sends no FILENAME.
TEST_F(Wire, DownloadOf2048BytesWithProtocol10) {
    const std::string data = PatternBytes(2048);
    const std::vector<WireStep> steps = {
        {"GET_INFO\r\n", {kInfo10}},
        {"CAN_DOWNLD\r\n", {"YES\r\n"}},
        {"START_DOWNLOAD\r\n1024:" + data.substr(0, 1024) + "1024:" + data.substr(1024) +
             "0:" + "0\r\n",
         {"TERMINATOR_ACK\r\n"}},
        {"CLOSE\r\n", {"ACK_CLOSE\r\n"}},
    };
    EXPECT_EQ(Download(steps, data, "a.viz"), 1) << LinkLastError();
    EXPECT_EQ(remote->Received(), Joined(steps));
}

// GET_INFO answers of the remote's form: any order of the keys, a missing
// key reading as 0, with or without a line end, in pieces.
struct InfoFormCase {
    const char* label;
    // The pieces of one answer; several entries are sent with a pause between them.
    std::vector<std::string> info;
    bool filename; // protocol 1.1 or later: FILENAME goes out
};
// gtest calls this to show the parameter in its output; without it the struct would be printed as
// raw bytes.
void PrintTo(const InfoFormCase& c, std::ostream* os) {
    *os << c.label;
}
class WireInfo : public Wire, public ::testing::WithParamInterface<InfoFormCase> {};

TEST_P(WireInfo, IsUnderstood) {
    const auto& c = GetParam();
    // The length counts the name only: "ab.viz" has 6 characters, hence 0006. Without FILENAME the
    // step begins directly with START_DOWNLOAD.
    const std::string start = c.filename ? "FILENAME:0006:ab.viz" : "";
    const std::vector<WireStep> steps = {
        {"GET_INFO\r\n", c.info},
        {"CAN_DOWNLD\r\n", {"YES\r\n"}},
        {start + "START_DOWNLOAD\r\n3:abc0\r\n", {"TERMINATOR_ACK\r\n"}},
        {"CLOSE\r\n", {"ACK_CLOSE\r\n"}},
    };
    EXPECT_EQ(Download(steps, "abc", "ab.viz"), 1) << LinkLastError();
    EXPECT_EQ(remote->Received(), Joined(steps));
}
// The first answer has no line end at all, so the editor must go on to CAN_DOWNLD without one. A
// missing protocol reads as 0.0 and sends no name, while 2.0 does send it although its minor
// number is 0: the major number counts first. The last case cuts inside the key battery_level.
INSTANTIATE_TEST_SUITE_P(
    Forms, WireInfo,
    ::testing::Values(
        InfoFormCase{"reversed order, no line end",
                     {"hostname:v;protocol_version_minor:1;protocol_version_major:1;"
                      "viz_support_to_minor:1;viz_support_to_major:3;viz_support_from_minor:0;"
                      "viz_support_from_major:3;battery_level:20"},
                     true},
        InfoFormCase{"minors and protocol missing",
                     {"hostname:v;battery_level:50;viz_support_from_major:3;"
                      "viz_support_to_major:3;viz_support_to_minor:1\r\n"},
                     false},
        InfoFormCase{"other fields beside",
                     {"hostname:v;ip_address:10.0.0.5,192.168.1.7;device_type:RIV4100;version:1.7;"
                      "battery_level:99;viz_support_from_major:0;viz_support_to_major:3;"
                      "viz_support_to_minor:5;protocol_version_major:2;protocol_version_minor:0\n"},
                     true},
        InfoFormCase{"in pieces",
                     {"hostname:v;batt", "ery_level:80;viz_support_from_major:3;",
                      "viz_support_to_major:3;viz_support_to_minor:1;"
                      "protocol_version_major:1;protocol_version_minor:1\r\n"},
                     true}),
    izav::test::CaseName);

// The answer "3:abc0:00002:de0" reads as a chunk of 3, an empty chunk, a chunk of 2 with leading
// zeros, and the closing "0". So an empty chunk does not end the data; only the "0" with a line
// end instead of a colon does. The editor then sends the same terminator back and waits for its
// acknowledgement.
TEST_F(Wire, UploadWithProtocol11) {
    const std::vector<WireStep> steps = {
        {"GET_INFO\r\n", {kInfo11}},
        {"CAN_UPLOAD\r\n", {"YES\r\n"}},
        {"GET_FILENAME\r\n", {"FILENAME:0005:a.viz"}},
        {"START_UPLOAD\r\n", {"3:abc0:00002:de0\r\n"}},
        {"0\r\n", {"TERMINATOR_ACK\r\n"}},
        {"CLOSE\r\n", {"ACK_CLOSE\r\n"}},
    };
    ASSERT_EQ(Upload(steps), 1) << LinkLastError();
    EXPECT_EQ(remote->Received(), Joined(steps));
    EXPECT_EQ(ReadFileText(target), "abcde");
    EXPECT_STREQ(name, "a.viz");
}

// The chunk's size, its bytes and the terminator come as three sends, so the editor has to keep
// reading across the breaks.
TEST_F(Wire, UploadWithProtocol10AsksNoName) {
    const std::vector<WireStep> steps = {
        {"GET_INFO\r\n", {kInfo10}},
        {"CAN_UPLOAD\r\n", {"YES\r\n"}},
        {"START_UPLOAD\r\n", {"4:", "wxyz", "0\r\n"}},
        {"0\r\n", {"TERMINATOR_ACK\r\n"}},
        {"CLOSE\r\n", {"ACK_CLOSE\r\n"}},
    };
    ASSERT_EQ(Upload(steps), 1) << LinkLastError();
    EXPECT_EQ(remote->Received(), Joined(steps));
    EXPECT_EQ(ReadFileText(target), "wxyz");
    // The buffer held only 'x' before the call, so the empty name was really written.
    EXPECT_STREQ(name, "");
}

TEST_F(Wire, UploadChunkOfTheLargestSize) {
    // 65535 is the largest 16-bit number. With its "65535:" in front and the terminator behind,
    // the answer is 6 + 65535 + 3 = 65544 bytes long.
    const std::string data = PatternBytes(65535);
    const std::vector<WireStep> steps = {
        {"GET_INFO\r\n", {kInfo10}},
        {"CAN_UPLOAD\r\n", {"YES\r\n"}},
        {"START_UPLOAD\r\n", {"65535:" + data + "0\r\n"}},
        {"0\r\n", {"TERMINATOR_ACK\r\n"}},
        {"CLOSE\r\n", {"ACK_CLOSE\r\n"}},
    };
    ASSERT_EQ(Upload(steps), 1) << LinkLastError();
    EXPECT_EQ(ReadFileText(target), data);
}

// A remote that ends its GET_FILENAME answer with a line end, sent apart
// from the name: the line end is no part of the data that follows.
TEST_F(Wire, UploadNameWhoseLineEndComesApart) {
    // The line end follows the name after the 30 ms pause, when the editor may already have sent
    // START_UPLOAD. It can then stand directly before "3:abc", where a chunk size is expected, and
    // must be skipped there.
    const std::vector<WireStep> steps = {
        {"GET_INFO\r\n", {kInfo11}},
        {"CAN_UPLOAD\r\n", {"YES\r\n"}},
        {"GET_FILENAME\r\n", {"FILENAME:0005:a.viz", "\r\n"}},
        {"START_UPLOAD\r\n", {"3:abc0\r\n"}},
        {"0\r\n", {"TERMINATOR_ACK\r\n"}},
        {"CLOSE\r\n", {"ACK_CLOSE\r\n"}},
    };
    ASSERT_EQ(Upload(steps), 1) << LinkLastError();
    EXPECT_EQ(remote->Received(), Joined(steps));
    EXPECT_EQ(ReadFileText(target), "abc");
    EXPECT_STREQ(name, "a.viz");
}

// The numbers of the wire when the settings file names none.
TEST(WireDefaults, PortsGroupsAndTimes) {
    TempHome home;
    const riv4100::CLinkSettings s = riv4100::CLinkSettings::Read();
    EXPECT_EQ(s.searchGroup, "225.225.225.1");
    EXPECT_EQ(s.searchPort, 21945);
    EXPECT_EQ(s.replyPort, 21946);
    EXPECT_EQ(s.searchRounds, 5);
    EXPECT_EQ(s.searchIntervalMs, 2000);
    EXPECT_EQ(s.transferPort, 20002);
    // The Wire fixture sets ReceiveTimeoutMs to 5000 instead.
    EXPECT_EQ(s.receiveTimeoutMs, 90000);
    EXPECT_EQ(s.extenderGroup, "224.0.1.1");
    EXPECT_EQ(s.extenderPort, 21845);
    EXPECT_EQ(s.extenderReplyPort, 21845);
    EXPECT_EQ(s.extenderWaitMs, 3000);
}
