/*
 * Plays the device's end of a loopback TCP connection and answers an editor's commands as a
 * RemoteScript dictates, including silence, slow answers and early closes. The constructor binds a
 * free port and starts a thread; Serve accepts connections there and runs them one after another
 * through RunSession. Each session reads through a Conn, which buffers the stream, and switches
 * between command lines and length-prefixed chunks. What it saw goes into a RemoteSession, added
 * to a mutex-guarded list only after the socket is closed. Tests wait on that list with
 * WaitSessions and copy it with Sessions.
 */
#include "support/devicelink/fake_remote.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace izav::test {
namespace {

constexpr int kPeerWaitMs = 5000; // the longest the fake waits for the editor

// The fake's side of the stream: a buffer over blocking reads with poll.
class Conn {
public:
    // The descriptor is borrowed: RunSession closes it, after setting its linger option where
    // needed.
    explicit Conn(int fd) : m_fd(fd) {}
    // False when the editor closed, the connection broke or it stayed silent.
    bool Need(size_t n, int waitMs = kPeerWaitMs) {
        // Drops the taken bytes once they make up half the buffer, so long streams neither grow it
        // without end nor move the rest on every read.
        if (m_off > 0 && m_off >= m_buf.size() / 2) {
            m_buf.erase(0, m_off);
            m_off = 0;
        }
        // From here n is a size of the whole buffer: with 10 bytes taken and 4 wanted, reading
        // goes on until it holds 14.
        n += m_off;
        while (m_buf.size() < n) {
            pollfd p{m_fd, POLLIN, 0};
            // The wait applies to each poll, so an editor that keeps sending a little can hold
            // this call longer than waitMs.
            if (::poll(&p, 1, waitMs) <= 0)
                return false;
            char tmp[65536];
            const ssize_t r = ::recv(m_fd, tmp, sizeof tmp, 0);
            if (r <= 0) {
                // Only an orderly close counts as closed; a reset or a timeout returns false with
                // m_closed unchanged.
                m_closed = r == 0;
                return false;
            }
            m_buf.append(tmp, static_cast<size_t>(r));
        }
        return true;
    }
    // Returns fewer than n bytes if fewer are buffered, so callers call Need first.
    std::string Take(size_t n) {
        std::string s = m_buf.substr(m_off, n);
        m_off += s.size();
        return s;
    }
    void Skip(size_t n) { m_off = std::min(m_buf.size(), m_off + n); }
    // The view dies with the next Need or Drip, which may shift or reallocate the buffer.
    std::string_view Buf() const { return std::string_view(m_buf).substr(m_off); }
    // A line up to CR LF (not included); false when none comes.
    bool Line(std::string* line) {
        for (;;) {
            // The offset counts from the first untaken byte: for "GET_INFO\r\n" it is 8, so 10
            // bytes are taken and 8 kept.
            const size_t e = Buf().find("\r\n");
            if (e != std::string::npos) {
                *line = Take(e + 2).substr(0, e);
                return true;
            }
            if (Buf().size() > 4096 || !Need(Buf().size() + 1))
                return false;
        }
    }
    // One byte every `ms` until all is sent or the editor has gone.
    bool Drip(const std::string& s, int ms, const std::atomic<bool>& stop) {
        for (char c : s) {
            if (stop || ::send(m_fd, &c, 1, MSG_NOSIGNAL) != 1)
                return false;
            // The poll doubles as the pause between bytes and ends early when the editor sends
            // something.
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, ms) > 0) {
                // The editor said something (or left): stop when it left.
                char tmp[4096];
                const ssize_t r = ::recv(m_fd, tmp, sizeof tmp, MSG_DONTWAIT);
                if (r == 0) {
                    m_closed = true;
                    return false;
                }
                if (r > 0)
                    m_buf.append(tmp, static_cast<size_t>(r));
                else if (errno != EAGAIN && errno != EWOULDBLOCK)
                    return false;
                // The poll returned at once, so the pause is made here; input read meanwhile stays
                // buffered for later commands.
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            }
        }
        return true;
    }
    // A piece of 0 sends everything in one call; 10 bytes with a piece of 4 go as 4, 4 and 2, with
    // a pause between them.
    bool Send(const std::string& s, size_t piece) {
        size_t off = 0;
        while (off < s.size()) {
            const size_t n = piece ? std::min(piece, s.size() - off) : s.size() - off;
            if (::send(m_fd, s.data() + off, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n))
                return false;
            off += n;
            if (piece && off < s.size())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // Waits until the editor leaves (or the wait runs out).
    void WaitForClose() {
        // Asks for one byte more than is held, then discards everything, so each arrival starts
        // the wait afresh.
        while (Need(Buf().size() + 1, kPeerWaitMs))
            Skip(Buf().size());
    }
    bool Closed() const { return m_closed; }

private:
    int m_fd;
    std::string m_buf;
    size_t m_off = 0; // bytes of m_buf already taken
    bool m_closed = false;
};

} // namespace

std::string RemoteScript::InfoText(int battery, int fromMajor, int fromMinor, int toMajor,
                                   int toMinor, int protoMajor, int protoMinor) {
    return "hostname:fake;ip_address:127.0.0.1;battery_level:" + std::to_string(battery) +
           ";viz_support_from_major:" + std::to_string(fromMajor) +
           ";viz_support_from_minor:" + std::to_string(fromMinor) +
           ";viz_support_to_major:" + std::to_string(toMajor) +
           ";viz_support_to_minor:" + std::to_string(toMinor) +
           ";protocol_version_major:" + std::to_string(protoMajor) +
           ";protocol_version_minor:" + std::to_string(protoMinor) + "\r\n";
}

// Frames data as length, colon and bytes: "abcde" with a chunk of 2 gives "2:ab2:cd1:e0\r\n". The
// chunk must be above 0, or off never advances.
std::string RemoteScript::MakeUploadStream(const std::string& data, size_t chunk) {
    std::string s;
    for (size_t off = 0; off < data.size(); off += chunk) {
        const std::string piece = data.substr(off, chunk);
        s += std::to_string(piece.size()) + ":" + piece;
    }
    return s + "0\r\n";
}

FakeRemote::FakeRemote(RemoteScript script) : m_script(std::move(script)) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_script.chunkReadPauseMs > 0) {
        const int small = 4096; // taken over by every accepted connection
        ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(m_listen, 8) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("fake remote: cannot listen on 127.0.0.1");
    // The bind asked for port 0, so the port the kernel chose is read back before the thread
    // starts.
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

FakeRemote::~FakeRemote() {
    m_stop = true;
    // Joining before the close keeps Serve from polling a closed descriptor; a running session is
    // waited for.
    m_thread.join();
    ::close(m_listen);
}

// Counts finished sessions, not accepted connections; false means the time ran out first.
bool FakeRemote::WaitSessions(size_t n, int timeoutMs) {
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [&] { return m_sessions.size() >= n; });
}

std::vector<RemoteSession> FakeRemote::Sessions() {
    std::lock_guard lock(m_mutex);
    return m_sessions;
}

void FakeRemote::Serve() {
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        // The short timeout lets the loop notice m_stop while no one connects.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ++m_connections;
        RunSession(fd);
    }
}

void FakeRemote::RunSession(int fd) {
    const RemoteScript& sc = m_script;
    RemoteSession rec;
    Conn c(fd);
    bool resetAtEnd = false;
    // Answers a step as scripted; false when the session is over.
    auto act = [&](RemoteStep step, const std::string& answer) {
        // Closing wins over silence, and silence over dripping, when a script names the same step
        // for several.
        if (sc.closeAt == step)
            return false;
        if (sc.silentAt == step) {
            c.WaitForClose();
            return false;
        }
        if (sc.dripAt == step)
            return c.Drip(answer, sc.dripMs, m_stop);
        return c.Send(answer, sc.answerPiece);
    };
    bool inData = false;
    size_t dataBytes = 0;
    for (bool go = true; go && !m_stop;) {
        if (inData) {
            // Chunk header: digits and ':', or the end marker "0\r\n".
            if (!c.Need(2))
                break;
            // Must be tested before the length is parsed, since the marker has no colon.
            if (c.Buf()[0] == '0' && c.Buf()[1] == '\r') {
                if (!c.Need(3))
                    break;
                c.Take(3);
                rec.commands.push_back("0");
                inData = false;
                go = act(RemoteStep::Terminator, sc.terminatorAck);
                continue;
            }
            size_t colon;
            // Gives up on a header once 16 bytes are buffered without a colon; the session then
            // ends.
            while ((colon = c.Buf().find(':')) == std::string::npos && c.Buf().size() < 16)
                if (!c.Need(c.Buf().size() + 1))
                    break;
            if (colon == std::string::npos)
                break;
            const size_t n = std::stoul(c.Take(colon + 1));
            rec.chunkSizes.push_back(n);
            if (!c.Need(n))
                break;
            dataBytes += n;
            if (sc.chunkReadPauseMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(sc.chunkReadPauseMs));
            if (sc.keepData)
                rec.data += c.Buf().substr(0, n);
            c.Skip(n);
            // Checked after whole chunks: with a limit of 1000 and chunks of 600, the session ends
            // at 1200 bytes.
            if (dataBytes >= sc.closeAfterDataBytes) {
                resetAtEnd = true;
                break;
            }
            continue;
        }
        if (!c.Need(1))
            break;
        if (c.Buf()[0] == 'F') {
            // FILENAME:%04d:%s has no line end; its length field tells its end.
            if (!c.Need(14))
                break;
            // The length sits at offsets 9 to 12 of a 14-byte header: "FILENAME:0005:a.bin" gives
            // 5, so 19 bytes are taken. Nothing is answered.
            const size_t n = std::stoul(std::string(c.Buf().substr(9, 4)));
            if (!c.Need(14 + n))
                break;
            rec.commands.push_back(c.Take(14 + n));
            continue;
        }
        std::string cmd;
        if (!c.Line(&cmd))
            break;
        rec.commands.push_back(cmd);
        if (cmd == "GET_INFO")
            go = act(RemoteStep::GetInfo, sc.info);
        else if (cmd == "CAN_DOWNLD")
            go = act(RemoteStep::CanDownload, sc.canDownload);
        else if (cmd == "CAN_UPLOAD")
            go = act(RemoteStep::CanUpload, sc.canUpload);
        else if (cmd == "GET_FILENAME")
            go = act(RemoteStep::GetFilename, sc.filenameAnswer);
        else if (cmd == "START_DOWNLOAD") {
            // The empty answer sends nothing but still lets the script close or fall silent at
            // this step.
            go = act(RemoteStep::StartDownload, "");
            inData = true;
        } else if (cmd == "START_UPLOAD") {
            // A limit below the stream's size cuts it short, and the size comparison below then
            // ends the session mid-transfer.
            const std::string stream = sc.uploadStream.substr(0, sc.uploadSendLimit);
            go = act(RemoteStep::StartUpload, "") &&
                 (sc.dripAt == RemoteStep::StartUpload ? c.Drip(stream, sc.dripMs, m_stop)
                                                       : c.Send(stream, sc.uploadPiece)) &&
                 stream.size() == sc.uploadStream.size() && !sc.closeAfterUploadStream;
        } else if (cmd == "0")
            go = act(RemoteStep::Terminator, sc.terminatorAck);
        else if (cmd == "CLOSE") {
            go = act(RemoteStep::Close, sc.closeAck);
            if (go)
                c.WaitForClose();
            go = false;
        }
    }
    if (!resetAtEnd && c.Buf().empty() && !c.Closed())
        c.Need(1, 50); // lets a closing editor be seen
    rec.endedByEditor = c.Closed();
    if (resetAtEnd) {
        // Lingering for zero seconds makes close send a reset instead of an orderly end.
        const linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    ::close(fd);
    {
        std::lock_guard lock(m_mutex);
        m_sessions.push_back(std::move(rec));
    }
    m_cv.notify_all();
}

} // namespace izav::test
