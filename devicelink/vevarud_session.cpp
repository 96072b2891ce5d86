/*
 * Holds the session's shared state under one mutex and finds remotes on the LAN. Search opens and
 * binds a UDP socket, CollectReplies pings the multicast group in rounds and gathers distinct
 * answers through DrainReplies, and the dialog then offers them to the user. Each getter and
 * setter locks for a single access, so values read by separate calls need not belong together.
 */
#include "devicelink/vevarud_session.h"

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>

#include "devicelink/messages.h"
#include "devicelink/riv4100_app.h"

namespace riv4100 {

// Returns the fields under the mutex to their initial values; m_dialog is left as it is.
void CVevarudSession::Reset() {
    std::lock_guard lock(m_mutex);
    m_targetAddress.clear();
    m_deviceType.clear();
    m_version.clear();
    m_batteryLevel = -1;
    m_downloadPort = m_uploadPort = 0;
    m_support = {};
}

void CVevarudSession::SetIpAddress(const std::string& address) {
    std::lock_guard lock(m_mutex);
    m_targetAddress = address;
}

std::string CVevarudSession::GetTargetAddress() const {
    std::lock_guard lock(m_mutex);
    return m_targetAddress;
}

void CVevarudSession::SetVIZSupport(const VizSupport& support) {
    std::lock_guard lock(m_mutex);
    m_support = support;
}

VizSupport CVevarudSession::GetVIZSupport() const {
    std::lock_guard lock(m_mutex);
    return m_support;
}

void CVevarudSession::SetDeviceType(const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_deviceType = text;
}

void CVevarudSession::SetVersion(const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_version = text;
}

void CVevarudSession::SetBatteryLevel(int level) {
    std::lock_guard lock(m_mutex);
    m_batteryLevel = level;
}

int CVevarudSession::GetBatteryLevel() const {
    std::lock_guard lock(m_mutex);
    return m_batteryLevel;
}

int CVevarudSession::GetPort(bool upload) const {
    std::lock_guard lock(m_mutex);
    return upload ? m_uploadPort : m_downloadPort;
}

void CVevarudSession::SetPort(bool upload, int port) {
    std::lock_guard lock(m_mutex);
    (upload ? m_uploadPort : m_downloadPort) = port;
}

namespace {

// Reads every datagram waiting now: false when a read failed for another
// reason than an empty queue (the collection then ends).
bool DrainReplies(int fd, std::vector<SearchReply>* replies, size_t maxReads) {
    char buf[CVevarudSession::kMaxDatagram];
    // The cap hands control back even when datagrams keep coming; an interrupted or skipped read
    // uses up a turn too.
    for (size_t i = 0; i < maxReads; ++i) {
        sockaddr_in from;
        bool truncated = false;
        const ssize_t n = ReceiveDatagram(fd, buf, sizeof buf, &from, &truncated);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        // A datagram larger than a reply can be is no reply; an empty one is skipped.
        if (truncated || n == 0)
            continue;
        std::string text(buf, static_cast<size_t>(n));
        // Replies are compared by text alone: a repeat from a later round is dropped, and so is
        // the same text from another address.
        const bool known = std::any_of(replies->begin(), replies->end(),
                                       [&](const SearchReply& r) { return r.text == text; });
        // Once kMaxReplies texts are held, new ones are still read but discarded, so the queue
        // drains while the list stays bounded.
        if (!known && replies->size() < CVevarudSession::kMaxReplies)
            replies->push_back({std::move(text), FormatIpv4(from.sin_addr)});
    }
    return true;
}

} // namespace

void CVevarudSession::CollectReplies(int fd, const sockaddr_in& group,
                                     const CLinkSettings& settings,
                                     std::vector<SearchReply>* replies) {
    // sizeof counts the closing null, so 6 of these 7 bytes are sent.
    static constexpr char kPing[] = "PING\r\n";
    for (int round = 0; round < settings.searchRounds; ++round) {
        ssize_t sent;
        do
            sent = ::sendto(fd, kPing, sizeof kPing - 1, MSG_NOSIGNAL,
                            reinterpret_cast<const sockaddr*>(&group), sizeof group);
        while (sent < 0 && errno == EINTR);
        // Ends the collection, but replies from earlier rounds stay in the list.
        if (sent != static_cast<ssize_t>(sizeof kPing - 1)) {
            TheApp().SetErrorText(msg::kSearchSend);
            return;
        }
        // Replies are taken while the round's time runs, so that a busy
        // network cannot overflow the socket; the round ends on time however
        // many arrive.
        const long long deadline = NowMs() + settings.searchIntervalMs;
        // The wait shrinks on each pass: with an interval of 1000 ms and a reply after 300, the
        // next wait is at most 700.
        for (long long left; (left = deadline - NowMs()) > 0;) {
            const int w = WaitReadable(fd, static_cast<int>(left));
            if (w < 0)
                return;
            // At most 64 reads pass between two looks at the clock.
            if (w > 0 && !DrainReplies(fd, replies, 64))
                return;
        }
        // Takes what is still queued when the time is up, also when the interval is zero and the
        // loop above never ran.
        if (!DrainReplies(fd, replies, kMaxReplies))
            return;
    }
}

bool CVevarudSession::Search() {
    const CLinkSettings settings = CLinkSettings::Read();
    CSocket s = OpenUdp();
    if (!s.Valid())
        return Fail(msg::kSocketInit);
    // Multicast has a default TTL of 1, which no router forwards.
    const int ttl = 32;
    ::setsockopt(s.Fd(), IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    // The request leaves on the configured interface, or the one the system
    // routes multicast through; the socket itself listens on every address.
    in_addr iface{};
    if (ParseIpv4(settings.multicastInterface, &iface))
        ::setsockopt(s.Fd(), IPPROTO_IP, IP_MULTICAST_IF, &iface, sizeof iface);
    in_addr any{};
    any.s_addr = htonl(INADDR_ANY);
    // The ping leaves from this same socket, so replyPort is also its source port.
    const sockaddr_in local = MakeEndpoint(any, settings.replyPort);
    if (::bind(s.Fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return Fail(msg::kSocketBind);

    std::vector<SearchReply> replies;
    in_addr groupAddress{};
    if (ParseIpv4(settings.searchGroup, &groupAddress))
        CollectReplies(s.Fd(), MakeEndpoint(groupAddress, settings.searchPort), settings, &replies);
    else
        TheApp().SetErrorText(msg::kSearchSend);
    // Frees replyPort before the dialog waits for the user.
    s.Close();

    // An empty list is no early exit: the dialog still runs.
    if (replies.empty())
        TheApp().SetErrorText(msg::kNoneFound);
    m_dialog.ClearTarget();
    m_dialog.SetReplies(std::move(replies));
    // m_mutex is not held here, so SetIpAddress can take it while the dialog is open.
    switch (m_dialog.DoModal()) {
    case CDlgFindVevarud::Outcome::Chosen:
        return true;
    case CDlgFindVevarud::Outcome::Cancelled:
        return Fail(msg::kSearchCancelled);
    case CDlgFindVevarud::Outcome::NoChoice:
        break;
    }
    return Fail(msg::kNoneFound);
}

} // namespace riv4100
