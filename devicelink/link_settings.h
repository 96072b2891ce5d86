// The device link's values under the program's unversioned settings key
// (Software\Direruv Electronics\DuvorudIzav): the network endpoints and
// timings, VIZMaxSize and VevarudIpAddress. Each operation reads them anew,
// so a changed settings file takes effect at the next search or transfer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace riv4100 {

struct CLinkSettings {
    std::string searchGroup = "225.225.225.1"; // where PING goes (a unicast address works too)
    int searchPort = 21945;
    int replyPort = 21946; // local port of the search; 0: any
    int transferPort = 20002;
    std::string extenderGroup = "224.0.1.1"; // where DISCOVER goes
    int extenderPort = 21845;
    int extenderReplyPort = 21845;  // where announcements arrive; defaults to extenderPort
    std::string multicastInterface; // IPv4 address; empty: the system's default
    int searchRounds = 5;
    int searchIntervalMs = 2000;
    int receiveTimeoutMs = 90000; // every receive, send and connect
    int extenderWaitMs = 3000;    // the extender dialog's wait for announcements
    // The slowest data a transfer accepts, in bytes per second: the data
    // phase may last the receive time-out plus its bytes at this rate.
    int minDataRate = 4096;

    // The values of the settings file, each missing or unusable one at its default.
    static CLinkSettings Read();

    // How long to wait for the rest of an answer that arrived in pieces.
    int FragmentGapMs() const;
};

// VIZMaxSize (DWORD); nullopt when missing.
std::optional<uint32_t> ReadVizMaxSize();
// VevarudIpAddress, the last address a transfer reached; empty when none.
std::string ReadLastAddress();
// Writes VevarudIpAddress; false when the settings file cannot be written.
bool WriteLastAddress(const std::string& address);

} // namespace riv4100
