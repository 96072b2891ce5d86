/*
 * Wraps non-blocking IPv4 sockets so that waiting happens in poll() and not inside send, recv or
 * connect. WaitFor does that waiting: ConnectTcp and SendAll use it for writability, and
 * CStreamReader::Fill uses it through WaitReadable before each receive. Bytes that Fill appends
 * stay in the reader until Consume or ReadByte moves m_start past them. Outcomes travel back as
 * IoStatus, which keeps a time-out apart from other failures.
 */
#include "devicelink/net_socket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace riv4100 {

CSocket& CSocket::operator=(CSocket&& o) noexcept {
    // Without this test a self-assignment would close the descriptor it is meant to keep.
    if (this != &o) {
        Close();
        m_fd = o.m_fd;
        o.m_fd = -1;
    }
    return *this;
}

void CSocket::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    // A second Close, or the destructor, must not close a number the system may have reused.
    m_fd = -1;
}

CSocket OpenUdp() {
    return CSocket(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

bool ParseIpv4(const std::string& text, in_addr* out) {
    // inet_pton gives 0 for malformed text, so "192.168.1" is refused.
    return ::inet_pton(AF_INET, text.c_str(), out) == 1;
}

std::string FormatIpv4(in_addr address) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

sockaddr_in MakeEndpoint(in_addr address, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr = address;
    a.sin_port = htons(static_cast<uint16_t>(port));
    return a;
}

long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// With 1200 ms left and a time-out of 5000 the result is 1200; a passed deadline gives 0, which
// makes WaitFor poll once without blocking.
int WaitBefore(int timeoutMs, long long deadlineMs) {
    if (deadlineMs == 0)
        return timeoutMs;
    const long long left = deadlineMs - NowMs();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, timeoutMs));
}

namespace {

// Waits for `events` on fd, restarting after signals without extending the
// total wait: 1 ready, 0 time-out, -1 failure.
int WaitFor(int fd, short events, int timeoutMs) {
    // A negative time-out counts as 0 here, whereas poll() itself would wait forever.
    const long long deadline = NowMs() + (timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        pollfd p{fd, events, 0};
        const long long left = deadline - NowMs();
        const int r = ::poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
        // poll() also reports errors and hang-ups this way, so 1 means the next call will not
        // block, not that it will succeed.
        if (r > 0)
            return 1;
        if (r == 0)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

} // namespace

ssize_t ReceiveDatagram(int fd, char* buffer, size_t size, sockaddr_in* from, bool* truncated) {
    *from = sockaddr_in{};
    iovec iov{buffer, size};
    msghdr m{};
    m.msg_name = from;
    m.msg_namelen = sizeof *from;
    m.msg_iov = &iov;
    m.msg_iovlen = 1;
    // recvmsg is used because msg_flags reveals a cut datagram; the bytes that did not fit are
    // lost.
    const ssize_t n = ::recvmsg(fd, &m, 0);
    *truncated = n >= 0 && (m.msg_flags & MSG_TRUNC) != 0;
    return n;
}

int WaitReadable(int fd, int timeoutMs) {
    return WaitFor(fd, POLLIN, timeoutMs);
}

IoStatus ConnectTcp(const sockaddr_in& to, int timeoutMs, CSocket* out, bool* opened) {
    CSocket s(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    *opened = s.Valid();
    if (!s.Valid())
        return IoStatus::Failed;
    // The protocol's commands are short and each waits for an answer: send
    // them at once rather than after the delayed acknowledgement.
    const int one = 1;
    ::setsockopt(s.Fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(s.Fd(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        // An interrupted connect carries on in the background, so EINTR is waited out like
        // EINPROGRESS.
        if (errno != EINPROGRESS && errno != EINTR)
            return IoStatus::Failed;
        const int w = WaitFor(s.Fd(), POLLOUT, timeoutMs);
        if (w == 0)
            return IoStatus::TimedOut;
        // A refused connection makes the socket writable too; only SO_ERROR tells success from
        // failure.
        int err = 0;
        socklen_t len = sizeof err;
        if (w < 0 || ::getsockopt(s.Fd(), SOL_SOCKET, SO_ERROR, &err, &len) != 0)
            return IoStatus::Failed;
        if (err != 0)
            return err == ETIMEDOUT ? IoStatus::TimedOut : IoStatus::Failed;
    }
    *out = std::move(s);
    return IoStatus::Ok;
}

IoStatus SendAll(int fd, const void* data, size_t size, int timeoutMs, long long deadlineMs) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The time-out starts afresh for each wait, so only the deadline bounds a slow but
            // steady send.
            const int w = WaitFor(fd, POLLOUT, WaitBefore(timeoutMs, deadlineMs));
            if (w == 0)
                return IoStatus::TimedOut;
            if (w < 0)
                return IoStatus::Failed;
            continue;
        }
        return IoStatus::Failed;
    }
    return IoStatus::Ok;
}

// `maxBytes` must be above 0, since a zero-length receive returns 0 and would be taken for Closed.
// Views from Buffered() do not survive a call, as the buffer may move.
IoStatus CStreamReader::Fill(size_t maxBytes, int timeoutMs) {
    if (m_start > 0 && m_start == m_buffer.size())
        Clear();
    for (;;) {
        const int w = WaitReadable(m_fd, timeoutMs);
        if (w == 0)
            return IoStatus::TimedOut;
        if (w < 0)
            return IoStatus::Failed;
        const size_t old = m_buffer.size();
        m_buffer.resize(old + maxBytes);
        const ssize_t n = ::recv(m_fd, m_buffer.data() + old, maxBytes, 0);
        // Trims the space reserved for the receive to what arrived; earlier unread bytes stay,
        // even on failure.
        m_buffer.resize(old + (n > 0 ? static_cast<size_t>(n) : 0));
        if (n > 0)
            return IoStatus::Ok;
        if (n == 0)
            return IoStatus::Closed;
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
            continue;
        return IoStatus::Failed;
    }
}

void CStreamReader::Consume(size_t n) {
    m_start += std::min(n, Size());
    if (m_start == m_buffer.size())
        Clear();
}

IoStatus CStreamReader::ReadByte(char* c) {
    // A large fill lets the following calls read from memory.
    if (Size() == 0) {
        if (const IoStatus s = Fill(64 * 1024); s != IoStatus::Ok)
            return s;
    }
    *c = m_buffer[m_start];
    Consume(1);
    return IoStatus::Ok;
}

} // namespace riv4100
