// Thin POSIX socket helpers of the device link: an owning descriptor, sends
// and receives that never wait longer than their time-out, and a buffered
// reader for the transfer stream. Nothing here raises SIGPIPE.
#pragma once

#include <cstddef>
#include <netinet/in.h>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace riv4100 {

// How a socket call ended. TimedOut only when this call ran out of time.
enum class IoStatus { Ok, Closed, Failed, TimedOut };

// Owns one descriptor; closes it when destroyed.
class CSocket {
public:
    CSocket() = default;
    explicit CSocket(int fd) : m_fd(fd) {}
    ~CSocket() { Close(); }
    CSocket(const CSocket&) = delete; // owning: move only
    CSocket& operator=(const CSocket&) = delete;
    CSocket(CSocket&& o) noexcept : m_fd(o.m_fd) { o.m_fd = -1; }
    CSocket& operator=(CSocket&& o) noexcept;

    int Fd() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    void Close();

private:
    int m_fd = -1;
};

// A UDP socket, non-blocking, close-on-exec; invalid on failure.
CSocket OpenUdp();

// Parses a dotted IPv4 address; false when it is not one.
bool ParseIpv4(const std::string& text, in_addr* out);
std::string FormatIpv4(in_addr address);
sockaddr_in MakeEndpoint(in_addr address, int port);

// Opens a TCP connection within `timeoutMs`. On Ok `out` holds the
// connected, non-blocking socket; `opened` tells whether a socket could be
// created at all (a failure before the connect attempt).
IoStatus ConnectTcp(const sockaddr_in& to, int timeoutMs, CSocket* out, bool* opened);

// Sends every byte, each wait for room bounded by `timeoutMs` and all of
// them by `deadlineMs` (a NowMs() time; 0: none).
IoStatus SendAll(int fd, const void* data, size_t size, int timeoutMs, long long deadlineMs = 0);
inline IoStatus SendAll(int fd, std::string_view text, int timeoutMs, long long deadlineMs = 0) {
    return SendAll(fd, text.data(), text.size(), timeoutMs, deadlineMs);
}

// Receives one datagram and its sender: its length, or -1 with errno set.
// `truncated` is set when the datagram was larger than `size`.
ssize_t ReceiveDatagram(int fd, char* buffer, size_t size, sockaddr_in* from, bool* truncated);

// Waits until `fd` is readable: 1 readable, 0 time-out, -1 failure.
int WaitReadable(int fd, int timeoutMs);

// Milliseconds of a steady clock, for deadlines.
long long NowMs();
// `timeoutMs`, or less when `deadlineMs` (0: none) comes sooner; 0 once it has passed.
int WaitBefore(int timeoutMs, long long deadlineMs);

// Receive buffer over a stream socket: every fill is one receive that waits
// at most the time-out it is given.
class CStreamReader {
public:
    CStreamReader(int fd, int timeoutMs) : m_fd(fd), m_timeoutMs(timeoutMs) {}

    // One receive of at most `maxBytes` appended to the buffer.
    IoStatus Fill(size_t maxBytes, int timeoutMs);
    IoStatus Fill(size_t maxBytes) { return Fill(maxBytes, m_timeoutMs); }

    std::string_view Buffered() const { return std::string_view(m_buffer).substr(m_start); }
    size_t Size() const { return m_buffer.size() - m_start; }
    void Consume(size_t n);
    void Clear() { m_buffer.clear(), m_start = 0; }

    // The next byte, filling when the buffer is empty.
    IoStatus ReadByte(char* c);

private:
    int m_fd;
    int m_timeoutMs;
    std::string m_buffer;
    size_t m_start = 0;
};

} // namespace riv4100
