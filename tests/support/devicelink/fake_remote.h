// A fake remote for the device link tests, written from the wire form of the
// transfer protocol: it listens on 127.0.0.1, answers GET_INFO, CAN_DOWNLD,
// CAN_UPLOAD, GET_FILENAME, receives a download, sends an upload and does
// the terminator and close handshakes. A script makes it misbehave: wrong
// answers, a close or silence at any step, answers split in pieces, hostile
// chunk streams. Every wait of the fake is bounded.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace izav::test {

enum class RemoteStep {
    GetInfo,
    CanDownload,
    CanUpload,
    GetFilename,
    StartDownload,
    StartUpload,
    Terminator,
    Close
};

// What the fake answers. The defaults make a well-behaved remote with
// protocol 1.1 reading formats 3.0 to 3.1.
struct RemoteScript {
    std::string info = InfoText(80, 3, 0, 3, 1, 1, 1);
    std::string canDownload = "YES\r\n";
    std::string canUpload = "YES\r\n";
    std::string filenameAnswer = "FILENAME:0010:remote.viz";
    std::string uploadStream = MakeUploadStream("remote configuration");
    std::string terminatorAck = "TERMINATOR_ACK\r\n";
    std::string closeAck = "ACK_CLOSE\r\n";

    std::optional<RemoteStep> closeAt;     // close instead of answering
    std::optional<RemoteStep> silentAt;    // never answer, wait for the editor to leave
    size_t closeAfterDataBytes = SIZE_MAX; // download: reset the connection after this much data
    size_t uploadSendLimit = SIZE_MAX;     // upload: send this much of the stream, then close
    bool closeAfterUploadStream = false;   // upload: close once the stream is sent
    bool keepData = true;                  // record the download data (off for benchmarks)
    size_t answerPiece = 0; // > 0: answers go out in pieces of this size, with pauses
    size_t uploadPiece = 0; // > 0: the upload stream goes out in pieces of this size
    // A dripping remote: at this step (StartUpload: the upload stream) the
    // answer goes out one byte every dripMs, until it is sent or the editor
    // leaves.
    std::optional<RemoteStep> dripAt;
    int dripMs = 20;
    // > 0: a slow reader of the download, with a small receive buffer,
    // pausing this long after each chunk.
    int chunkReadPauseMs = 0;

    static std::string InfoText(int battery, int fromMajor, int fromMinor, int toMajor, int toMinor,
                                int protoMajor, int protoMinor);
    // "n:<n bytes>" per chunk, then the end marker "0\r\n".
    static std::string MakeUploadStream(const std::string& data, size_t chunk = 1024);
};

// What the fake saw on one connection.
struct RemoteSession {
    std::vector<std::string> commands; // each command line without CR LF; FILENAME whole
    std::vector<size_t> chunkSizes;    // download chunk headers, the end marker not included
    std::string data;                  // download data
    bool endedByEditor = false;        // the editor closed the connection
};

class FakeRemote {
public:
    explicit FakeRemote(RemoteScript script = {});
    ~FakeRemote();
    FakeRemote(const FakeRemote&) = delete;
    FakeRemote& operator=(const FakeRemote&) = delete;

    int Port() const { return m_port; }
    // Waits (bounded) until `n` connections have ended; false on time-out.
    bool WaitSessions(size_t n, int timeoutMs = 10000);
    std::vector<RemoteSession> Sessions();
    int Connections() const { return m_connections.load(); }

private:
    void Serve();
    void RunSession(int fd);

    RemoteScript m_script;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<RemoteSession> m_sessions;
    std::thread m_thread;
};

} // namespace izav::test
