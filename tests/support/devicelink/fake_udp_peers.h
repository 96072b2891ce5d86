// Fake UDP peers for the device link tests, on loopback only: remotes that
// answer the search's PING, and an extender that answers DISCOVER with its
// announcements.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace izav::test {

// A free UDP port of 127.0.0.1 at the time of the call.
int FreeUdpPort();

// Answers every "PING\r\n" with each of its reply texts, to the sender.
class FakeSearchRemote {
public:
    struct Options {
        std::vector<std::string> replies;
        bool flood = false; // after the first PING, sends replies without pause
        std::string group;  // a multicast group to join on 127.0.0.1 (empty: unicast)
        int port = 0;       // 0: any port of 127.0.0.1 (unicast only)
    };
    explicit FakeSearchRemote(Options options);
    ~FakeSearchRemote();
    FakeSearchRemote(const FakeSearchRemote&) = delete;
    FakeSearchRemote& operator=(const FakeSearchRemote&) = delete;

    int Port() const { return m_port; }
    int Pings() const { return m_pings.load(); }
    bool Joined() const { return m_joined; }

private:
    void Run();
    Options m_options;
    int m_fd = -1;
    int m_port = 0;
    bool m_joined = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_pings{0};
    std::thread m_thread;
};

// Receives DISCOVER on its own port and sends its announcements to
// 127.0.0.1:replyPort.
class FakeExtender {
public:
    struct Options {
        std::vector<std::string> announcements;
        int replyPort = 0;
        bool flood = false; // repeats the announcements every few milliseconds until stopped
    };
    explicit FakeExtender(Options options);
    ~FakeExtender();
    FakeExtender(const FakeExtender&) = delete;
    FakeExtender& operator=(const FakeExtender&) = delete;

    int Port() const { return m_port; }
    std::vector<std::string> Requests();

    static std::string Announcement(const std::string& host, const std::string& mac,
                                    const std::string& lineEnd = "\r\n");

private:
    void Run();
    Options m_options;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

} // namespace izav::test
