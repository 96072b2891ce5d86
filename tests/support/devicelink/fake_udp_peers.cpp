/*
 * Runs UDP peers on loopback sockets, each answering from a worker thread of its own. A
 * constructor binds the socket, reads back the port the kernel gave and only then starts the
 * thread, so Run finds these members set. The loops wait in Receive for short spells and look at
 * m_stop between them, which is what lets a destructor join. The search peer replies to whoever
 * sent the PING, while the extender sends to a fixed port taken from its options.
 */
#include "support/devicelink/fake_udp_peers.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace izav::test {
namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    return a;
}

int BoundPort(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

// Waits at most 20 ms for a datagram; its size, or -1.
ssize_t Receive(int fd, char* buf, size_t size, sockaddr_in* from) {
    pollfd p{fd, POLLIN, 0};
    // A time-out and a poll error both give -1. The short wait bounds how long a destructor waits
    // for an idle loop to notice m_stop.
    if (::poll(&p, 1, 20) <= 0)
        return -1;
    socklen_t len = sizeof *from;
    return ::recvfrom(fd, buf, size, 0, reinterpret_cast<sockaddr*>(from), &len);
}

} // namespace

// Binding to port 0 makes the kernel pick a port. The socket is closed before the return, so the
// number is not reserved and another socket can take it before the caller does.
int FreeUdpPort() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const int port = BoundPort(fd);
    ::close(fd);
    return port;
}

FakeSearchRemote::FakeSearchRemote(Options options) : m_options(std::move(options)) {
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(m_options.port);
    if (!m_options.group.empty()) {
        const int one = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        ::inet_pton(AF_INET, m_options.group.c_str(), &a.sin_addr);
    }
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        throw std::runtime_error("fake search remote: cannot bind");
    m_port = BoundPort(m_fd);
    if (!m_options.group.empty()) {
        ip_mreq mreq{};
        ::inet_pton(AF_INET, m_options.group.c_str(), &mreq.imr_multiaddr);
        mreq.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
        // A failed join does not throw. The result is kept for Joined(), so a test can tell
        // whether multicast works on this machine.
        m_joined = ::setsockopt(m_fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &mreq, sizeof mreq) == 0;
    }
    m_thread = std::thread([this] { Run(); });
}

FakeSearchRemote::~FakeSearchRemote() {
    // The order matters: the socket is closed only after the join, since Run uses the descriptor
    // until it returns.
    m_stop = true;
    m_thread.join();
    ::close(m_fd);
}

void FakeSearchRemote::Run() {
    char buf[2048];
    sockaddr_in peer{};
    bool flooding = false;
    while (!m_stop) {
        sockaddr_in from{};
        // Once flooding has begun nothing more is read, so m_pings stays at its value from that
        // moment.
        const ssize_t n = flooding ? -1 : Receive(m_fd, buf, sizeof buf, &from);
        if (n == 6 && std::string(buf, 6) == "PING\r\n") {
            ++m_pings;
            // Kept outside the loop's own `from`, which is cleared on each pass, because the flood
            // goes on sending to this address.
            peer = from;
            for (const std::string& r : m_options.replies)
                ::sendto(m_fd, r.data(), r.size(), 0, reinterpret_cast<sockaddr*>(&peer),
                         sizeof peer);
            flooding = m_options.flood;
        }
        if (flooding) {
            // MSG_DONTWAIT drops a datagram when the send buffer is full instead of blocking, so
            // m_stop is still seen.
            for (const std::string& r : m_options.replies)
                ::sendto(m_fd, r.data(), r.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&peer),
                         sizeof peer);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
}

std::string FakeExtender::Announcement(const std::string& host, const std::string& mac,
                                       const std::string& lineEnd) {
    return "ANNOUNCE LDXP/1.0" + lineEnd + "device-type: ext" + lineEnd + "device-ip: 127.0.0.1" +
           lineEnd + "device-mac: " + mac + lineEnd + "device-hostname: " + host + lineEnd +
           "app-bridge-port: 4998" + lineEnd + "app-admin-port: 80" + lineEnd;
}

FakeExtender::FakeExtender(Options options) : m_options(std::move(options)) {
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(0);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        throw std::runtime_error("fake extender: cannot bind");
    m_port = BoundPort(m_fd);
    m_thread = std::thread([this] { Run(); });
}

FakeExtender::~FakeExtender() {
    m_stop = true;
    m_thread.join();
    ::close(m_fd);
}

std::vector<std::string> FakeExtender::Requests() {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void FakeExtender::Run() {
    char buf[2048];
    const sockaddr_in to = Loopback(m_options.replyPort);
    bool flooding = false;
    while (!m_stop) {
        sockaddr_in from{};
        const ssize_t n = Receive(m_fd, buf, sizeof buf, &from);
        if (n > 0) {
            {
                // The request is recorded before the announcements go out, so a test that has
                // received one already finds the request in Requests().
                std::lock_guard lock(m_mutex);
                m_requests.emplace_back(buf, static_cast<size_t>(n));
            }
            for (const std::string& s : m_options.announcements)
                ::sendto(m_fd, s.data(), s.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                         sizeof to);
            // Unlike the search peer, this one keeps receiving while it floods. A repeat goes out
            // when Receive returns nothing, so its 20 ms wait sets the pace.
            flooding = m_options.flood;
        } else if (flooding) {
            for (const std::string& s : m_options.announcements)
                ::sendto(m_fd, s.data(), s.size(), MSG_DONTWAIT,
                         reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
    }
}

} // namespace izav::test
