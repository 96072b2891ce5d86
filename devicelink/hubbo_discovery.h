// Discovery of network IR extenders ("Hubbos") over LDXP: a UDP request
// "DISCOVER LDXP/1.0\n" to the group, then announcements that the extenders
// send to port 21845 of the requester. CDlgSelectHubbo is the choice of one
// extender; its window is drawn by the program through
// RIV4100_UiCallbacks::chooseExtender.
#pragma once

#include <string_view>
#include <vector>

#include "devicelink/link_settings.h"
#include "devicelink/net_socket.h"
#include "devicelink/riv4100.h"

namespace riv4100 {

// Fills a record's texts and ports from one announcement (senderAddress is
// left as it is). Fields whose line is missing are empty or 0.
void ParseAnnounce(std::string_view datagram, HubboInfo* record);

// Sends the request; 0 or HUBBO_DISCOVERY_SOCKET / _BIND / _TTL / _SEND.
int SendDiscover(const CLinkSettings& settings, int ttl);

// Collects announcements on `listener` until none came for `waitMs` (and at
// most three times that in all, however many arrive). 0, or
// HUBBO_DISCOVERY_WAIT / _RECEIVE with the records gathered so far.
int CollectAnnounces(int listener, int waitMs, std::vector<HubboInfo>* records);

// The whole discovery: the listener is bound before the request goes out,
// so that a quick answer is not lost.
int DiscoverHubbos(const CLinkSettings& settings, int waitMs, int ttl,
                   std::vector<HubboInfo>* records);

class CDlgSelectHubbo {
public:
    // Runs the discovery and the choice; copies the chosen record into
    // `record` and returns a HubboSelectResult.
    int DoModal(HubboInfo* record);

    // "Hubbo name: ...\n\rIP address: ...\n\rMAC address: ...\n\r"
    static std::string Details(const HubboInfo& h);

    static constexpr size_t kMaxRecords = 64;

private:
    std::vector<HubboInfo> m_records;
    int m_selected = -1;
};

} // namespace riv4100
