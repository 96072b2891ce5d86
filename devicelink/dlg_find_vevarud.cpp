/*
 * Turns search replies into a list of remotes and settles which address the owner gets. SetReplies
 * stores the replies, and OnInitDialog derives an entry and an address from each, so the three
 * vectors share one index. DoModal then lets the callback choose, or chooses by itself when none
 * is installed. Both ways end in OnOK, which checks the address and passes it on, together with
 * the reply's details when a reply matches.
 */
#include "devicelink/dlg_find_vevarud.h"

#include <cstdlib>
#include <optional>

#include "devicelink/device_info.h"
#include "devicelink/link_settings.h"
#include "devicelink/messages.h"
#include "devicelink/net_socket.h"
#include "devicelink/ui_callbacks.h"
#include "platform/trace_hook.h"

namespace riv4100 {

std::string FirstAddress(const std::string& reply) {
    return GetListItem(GetInfoValue(reply, "ip_address"), 0);
}

void CDlgFindVevarud::ClearTarget() {
    m_owner.SetIpAddress("");
}

void CDlgFindVevarud::SetReplies(std::vector<SearchReply> replies) {
    m_replies = std::move(replies);
}

// Has to run again after SetReplies, or the entries and addresses still describe the earlier
// replies. DoModal does this itself.
void CDlgFindVevarud::OnInitDialog() {
    SetIpAddressOfSelectedVevarud("");
    m_entries.clear();
    m_addresses.clear();
    for (const SearchReply& r : m_replies) {
        m_addresses.push_back(FirstAddress(r.text));
        m_entries.push_back(GetInfoValue(r.text, "hostname") + ", " + m_addresses.back());
    }
    m_lastAddress = ReadLastAddress();
}

void CDlgFindVevarud::SelectReply(const SearchReply& reply) {
    const std::string address = FirstAddress(reply.text);
    SetIpAddressOfSelectedVevarud(address.c_str());
    SetDeviceTypeOfSelectedVevarud(GetInfoValue(reply.text, "device_type").c_str());
    SetVersionInfoOfSelectedVevarud(GetInfoValue(reply.text, "version").c_str());
    // The missing value is caught first because GetInfoNumber would turn it into 0, which reads as
    // an empty battery. Missing or too large for an int gives -1; "55" gives 55.
    const std::string battery = GetInfoValue(reply.text, "battery_level");
    SetBatteryLevelOfSelectedVevarud(
        battery.empty() ? -1 : GetInfoNumber(reply.text, "battery_level").value_or(-1));
    m_owner.SetIpAddress(address);
}

// Compares the addresses as text and returns the first match. The pointer refers into m_replies
// and is void once SetReplies replaces them.
const SearchReply* CDlgFindVevarud::SelectByAddress(const std::string& address) const {
    for (const SearchReply& r : m_replies)
        if (FirstAddress(r.text) == address)
            return &r;
    return nullptr;
}

bool CDlgFindVevarud::OnOK(const std::string& addressText) {
    // The address field holds four numbers; an empty field (0.0.0.0) names
    // no remote, so it cannot be a target.
    in_addr a{};
    if (!ParseIpv4(addressText, &a) || a.s_addr == 0)
        return false;
    // Formatting the parsed number gives the one spelling that is compared with the replies'
    // addresses.
    const std::string address = FormatIpv4(a);
    if (const SearchReply* r = SelectByAddress(address))
        SelectReply(*r);
    else
        m_owner.SetIpAddress(address);
    return true;
}

CDlgFindVevarud::Outcome CDlgFindVevarud::DoModal() {
    OnInitDialog();
    const RIV4100_UiCallbacks ui = GetUiCallbacks();
    if (!ui.chooseRemote) {
        // Any host of the network may answer a search: only a reply that
        // names a usable address counts, so that a malformed one cannot
        // stand in the way of a remote that answered properly.
        std::optional<size_t> pick;
        for (size_t i = 0; i < m_addresses.size(); ++i) {
            in_addr a{};
            if (!ParseIpv4(m_addresses[i], &a) || a.s_addr == 0) {
                izav::PlatformTrace("Search reply from " + m_replies[i].sender +
                                        " skipped: it names no usable address",
                                    20);
                continue;
            }
            if (!pick)
                pick = i;
            // The last successful address beats an earlier pick and ends the search. With usable
            // replies A, B, C and last address B, pick goes from 0 to 1.
            if (!m_lastAddress.empty() && m_addresses[i] == m_lastAddress) {
                pick = i;
                break;
            }
        }
        if (!pick)
            return Outcome::NoChoice;
        return OnOK(m_addresses[*pick]) ? Outcome::Chosen : Outcome::NoChoice;
    }
    // The records hold bare pointers into m_replies, m_entries and m_addresses, so these vectors
    // must not change until the callback returns.
    std::vector<RIV4100_FoundRemote> found;
    for (size_t i = 0; i < m_replies.size(); ++i)
        found.push_back({m_replies[i].text.c_str(), m_entries[i].c_str(), m_addresses[i].c_str(),
                         m_replies[i].sender.c_str()});
    const RIV4100_RemoteChoice choice{found.data(), static_cast<int>(found.size()),
                                      m_lastAddress.c_str(), msg::kAdvice};
    char address[64] = {};
    if (ui.chooseRemote(ui.context, &choice, address, sizeof address) != 1)
        return Outcome::Cancelled;
    // Ends the text even if the callback filled all 64 bytes.
    address[sizeof address - 1] = '\0';
    return OnOK(address) ? Outcome::Chosen : Outcome::NoChoice;
}

} // namespace riv4100
