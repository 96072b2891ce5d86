/*
 * Finds network extenders by a UDP request and lets the user pick one. CDlgSelectHubbo::DoModal
 * reads the settings and calls DiscoverHubbos, which opens the listening socket, has SendDiscover
 * send the request from a second socket, and then has CollectAnnounces gather the answers.
 * ParseAnnounce turns each accepted datagram into a record. A failing step's HUBBO_DISCOVERY code
 * travels back up to DoModal, which shows the same message for a failure as for an empty result.
 */
#include "devicelink/hubbo_discovery.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>

#include "devicelink/messages.h"
#include "devicelink/ui_callbacks.h"

namespace riv4100 {
namespace {

constexpr std::string_view kAnnounce = "ANNOUNCE LDXP/";
constexpr size_t kMaxAnnounce = 2048;

// Cuts the value to maxChars and to N - 1, whichever is less, and zeroes the field first, so the
// text is ended by a null and no old characters remain behind a shorter one.
template <size_t N> void CopyField(char (&field)[N], std::string_view value, size_t maxChars) {
    const size_t n = std::min(value.size(), std::min(maxChars, N - 1));
    std::memset(field, 0, N);
    std::memcpy(field, value.data(), n);
}

// strtol needs a null-terminated text, which a view into the datagram is not, hence the copy.
// Digits followed by other text still count: "80x" gives 80, while "70000", "-1" and "x" give 0.
int32_t ParsePort(std::string_view value) {
    const std::string digits(value.substr(0, 99));
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(digits.c_str(), &end, 10);
    if (end == digits.c_str() || errno == ERANGE || n < 0 || n > 65535)
        return 0;
    return static_cast<int32_t>(n);
}

} // namespace

// Clears the whole record, so nothing of an earlier announcement survives; the sender's address is
// carried across in a local copy. When a key comes twice, the later line wins.
void ParseAnnounce(std::string_view datagram, HubboInfo* h) {
    char sender[sizeof h->senderAddress];
    std::memcpy(sender, h->senderAddress, sizeof sender);
    std::memset(h, 0, sizeof *h);
    std::memcpy(h->senderAddress, sender, sizeof sender);
    while (!datagram.empty()) {
        const size_t brk = datagram.find_first_of("\r\n");
        const std::string_view line = datagram.substr(0, brk);
        // Takes off the line but not its break; the loop below then drops all CR and LF characters
        // in a row, so "\r\n", "\n" and blank lines are handled alike.
        datagram.remove_prefix(brk == std::string_view::npos ? datagram.size() : brk);
        while (!datagram.empty() && (datagram.front() == '\r' || datagram.front() == '\n'))
            datagram.remove_prefix(1);
        // Matches the key at the start of the line, with exact case and blanks. A line shorter
        // than the key simply fails to match, since substr cuts at the end.
        auto value = [&](std::string_view key, std::string_view* v) {
            if (line.substr(0, key.size()) != key)
                return false;
            *v = line.substr(key.size());
            return true;
        };
        std::string_view v;
        if (value(kAnnounce, &v))
            CopyField(h->version, v, 29);
        else if (value("device-type: ", &v))
            CopyField(h->deviceType, v, 29);
        else if (value("device-mac: ", &v))
            CopyField(h->macAddress, v, 17);
        else if (value("device-ip: ", &v))
            CopyField(h->ipAddress, v, 15);
        else if (value("device-hostname: ", &v))
            CopyField(h->hostName, v, 16);
        else if (value("app-bridge-port: ", &v))
            h->bridgePort = ParsePort(v);
        else if (value("app-admin-port: ", &v))
            h->adminPort = ParsePort(v);
    }
}

// Sends from a socket of its own on a port the system picks; the answers go to the listener's port
// instead, so this socket is not read.
int SendDiscover(const CLinkSettings& settings, int ttl) {
    CSocket s = OpenUdp();
    if (!s.Valid())
        return HUBBO_DISCOVERY_SOCKET;
    in_addr any{};
    any.s_addr = htonl(INADDR_ANY);
    const sockaddr_in local = MakeEndpoint(any, 0);
    if (::bind(s.Fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return HUBBO_DISCOVERY_BIND;
    // A multicast time-to-live limits how many routers the request may pass.
    if (::setsockopt(s.Fd(), IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0)
        return HUBBO_DISCOVERY_TTL;
    // An empty or unreadable interface setting leaves the choice to the system, and a refused
    // option does not stop the request.
    in_addr iface{};
    if (ParseIpv4(settings.multicastInterface, &iface))
        ::setsockopt(s.Fd(), IPPROTO_IP, IP_MULTICAST_IF, &iface, sizeof iface);
    in_addr group{};
    if (!ParseIpv4(settings.extenderGroup, &group))
        return HUBBO_DISCOVERY_SEND;
    static constexpr char kDiscover[] = "DISCOVER LDXP/1.0\n";
    const sockaddr_in to = MakeEndpoint(group, settings.extenderPort);
    // The array's closing null is not sent: 18 of the 19 bytes go out, and any other count is
    // reported as a failed send.
    const ssize_t n = ::sendto(s.Fd(), kDiscover, sizeof kDiscover - 1, MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return n == static_cast<ssize_t>(sizeof kDiscover - 1) ? HUBBO_DISCOVERY_OK
                                                           : HUBBO_DISCOVERY_SEND;
}

int CollectAnnounces(int listener, int waitMs, std::vector<HubboInfo>* records) {
    // Each announcement restarts the wait, but a sender that never stops
    // cannot keep the discovery going for more than three waits.
    const long long hardDeadline = NowMs() + 3LL * waitMs;
    char buf[kMaxAnnounce];
    for (;;) {
        const long long left = hardDeadline - NowMs();
        if (left <= 0)
            return HUBBO_DISCOVERY_OK;
        // Waits for the shorter of one full wait and the time left. With waitMs 3000 the limit is
        // 9000 ms, so after an announcement at 8000 ms the next wait lasts at most 1000 ms.
        const int w = WaitReadable(listener, static_cast<int>(std::min<long long>(waitMs, left)));
        if (w < 0)
            return HUBBO_DISCOVERY_WAIT;
        if (w == 0)
            return HUBBO_DISCOVERY_OK;
        sockaddr_in from;
        bool truncated = false;
        const ssize_t n = ReceiveDatagram(listener, buf, sizeof buf, &from, &truncated);
        if (n < 0) {
            // These errors mean that no datagram could be read this time, not that the socket
            // failed. The loop goes back to the deadline check, so repeated ones cannot hold it
            // forever.
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return HUBBO_DISCOVERY_RECEIVE;
        }
        const std::string_view text(buf, static_cast<size_t>(n));
        // A cut-off datagram could carry half a value, and other traffic may reach the port. Both
        // are skipped without ending the collection, though they restart the wait like an
        // announcement.
        if (truncated || text.substr(0, kAnnounce.size()) != kAnnounce)
            continue;
        HubboInfo h{};
        // Has to come before ParseAnnounce, which keeps this field and clears the rest; the
        // duplicate check below needs it.
        CopyField(h.senderAddress, FormatIpv4(from.sin_addr), 15);
        ParseAnnounce(text, &h);
        // Extenders are told apart by their MAC address; one that gives none
        // by the address it sends from.
        const bool known = std::any_of(records->begin(), records->end(), [&](const HubboInfo& r) {
            return h.macAddress[0]
                       ? std::strcmp(r.macAddress, h.macAddress) == 0
                       : !r.macAddress[0] && std::strcmp(r.senderAddress, h.senderAddress) == 0;
        });
        // Once 64 records are held, further extenders are dropped, but datagrams are still read
        // until the wait ends.
        if (!known && records->size() < CDlgSelectHubbo::kMaxRecords)
            records->push_back(h);
    }
}

int DiscoverHubbos(const CLinkSettings& settings, int waitMs, int ttl,
                   std::vector<HubboInfo>* records) {
    CSocket listener = OpenUdp();
    if (!listener.Valid())
        return HUBBO_DISCOVERY_SOCKET;
    // Has to be set before bind, where it takes effect. It allows the port to be bound even if
    // another socket that also set the option holds it.
    const int one = 1;
    ::setsockopt(listener.Fd(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    in_addr any{};
    any.s_addr = htonl(INADDR_ANY);
    const sockaddr_in local = MakeEndpoint(any, settings.extenderReplyPort);
    if (::bind(listener.Fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return HUBBO_DISCOVERY_BIND;
    if (const int r = SendDiscover(settings, ttl); r != HUBBO_DISCOVERY_OK)
        return r;
    return CollectAnnounces(listener.Fd(), waitMs, records);
}

// The arguments must keep the order of the placeholders in kHubboDetails. Fields as ParseAnnounce
// fills them (16, 15 and 17 characters) give at most 91 characters, well within the buffer;
// anything longer would be cut.
std::string CDlgSelectHubbo::Details(const HubboInfo& h) {
    char text[256];
    std::snprintf(text, sizeof text, msg::kHubboDetails, h.hostName, h.ipAddress, h.macAddress);
    return text;
}

int CDlgSelectHubbo::DoModal(HubboInfo* record) {
    m_records.clear();
    m_selected = -1;
    const CLinkSettings settings = CLinkSettings::Read();
    const int r = DiscoverHubbos(settings, settings.extenderWaitMs, 5, &m_records);
    // After an error the records gathered so far are not offered either, and the caller's record
    // stays untouched.
    if (r != HUBBO_DISCOVERY_OK || m_records.empty()) {
        ShowMessage(msg::kNoHubbo);
        return HUBBO_SELECT_NONE;
    }
    const RIV4100_UiCallbacks ui = GetUiCallbacks();
    int result = HUBBO_SELECT_OK;
    if (!ui.chooseExtender) {
        m_selected = 0;
    } else {
        std::vector<std::string> details;
        for (const HubboInfo& h : m_records)
            details.push_back(Details(h));
        // The pointers are taken only after details is complete: a growing vector moves its
        // strings, which would leave earlier pointers dangling.
        std::vector<const char*> detailPtrs;
        for (const std::string& d : details)
            detailPtrs.push_back(d.c_str());
        int selected = 0; // the first entry starts selected
        result = ui.chooseExtender(ui.context, m_records.data(), detailPtrs.data(),
                                   static_cast<int>(m_records.size()), &selected) == 1
                     ? HUBBO_SELECT_OK
                     : HUBBO_SELECT_CANCEL;
        // The index comes back from the callback, so it is checked before it is used on m_records.
        if (selected >= 0 && selected < static_cast<int>(m_records.size()))
            m_selected = selected;
    }
    // The record of the selection shown last is handed back after Cancel too.
    if (m_selected >= 0)
        *record = m_records[static_cast<size_t>(m_selected)];
    m_records.clear();
    return result;
}

} // namespace riv4100
