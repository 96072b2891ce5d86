// CVevarudSession: the library's one session with the remotes. It searches
// the LAN for remotes (UDP), lets the user choose one, and moves a
// configuration file to or from it over the line-based TCP transfer
// protocol. Every step that fails sets the last error text and returns false.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "devicelink/dlg_find_vevarud.h"
#include "devicelink/link_settings.h"
#include "devicelink/net_socket.h"

namespace riv4100 {

enum class Direction { Download, Upload, Other };

// The configuration formats of the editor, set by RIV4100_SetVIZSupport.
struct VizSupport {
    int editorMajor = 0, editorMinor = 0;
    int fromMajor = 0, fromMinor = 0;
    int toMajor = 0, toMinor = 0;
};

// One transfer connection and its receive buffer. Each dialogue step (a
// command and its answer) must end by `deadline`, and the data phase by a
// deadline that grows with its bytes at the minimum data rate.
struct CLink {
    CSocket socket;
    CStreamReader reader{-1, 0};
    int timeoutMs = 0;
    int gapMs = 0;
    int minDataRate = 1;
    long long deadline = 0; // a NowMs() time; 0: none

    // The next step may take the receive time-out from now.
    void BeginStep() { deadline = NowMs() + timeoutMs; }
    // The data phase from `start` may take the receive time-out and `bytes` at the minimum rate.
    void AllowData(long long start, uint64_t bytes) {
        deadline = start + timeoutMs + static_cast<long long>(bytes * 1000 / minDataRate);
    }
    // A wait of at most `ms` that ends at the deadline.
    int Wait(int ms) const { return WaitBefore(ms, deadline); }
};

class CVevarudSession : public CVevarudTarget {
public:
    CVevarudSession() : m_dialog(*this) {}
    CVevarudSession(const CVevarudSession&) = delete;
    CVevarudSession& operator=(const CVevarudSession&) = delete;

    // Forgets the target, the remote's identity, the ports and the formats.
    void Reset();
    void SetIpAddress(const std::string& address) override;
    std::string GetTargetAddress() const;

    void SetVIZSupport(const VizSupport& support);
    VizSupport GetVIZSupport() const;
    void SetDeviceType(const std::string& text);
    void SetVersion(const std::string& text);
    void SetBatteryLevel(int level);
    int GetBatteryLevel() const;
    int GetPort(bool upload) const;
    void SetPort(bool upload, int port);

    // The search and the choice dialog; true when a target was chosen.
    bool Search();
    // Sends the file at `path` to the target, announcing `name`.
    bool DownloadFile(const std::string& path, const std::string& ignored, const std::string& name);
    // Fetches the target's file into `path`; `nameOut` gets the remote's name
    // for it (directories and control characters removed; empty when none).
    bool UploadFile(const std::string& path, const std::string& ignored, std::string* nameOut);

    // Inner steps.
    static void CollectReplies(int fd, const sockaddr_in& group, const CLinkSettings& settings,
                               std::vector<SearchReply>* replies);
    bool Connect(const CLinkSettings& settings, CLink* link);
    bool RequestInfo(CLink& link, Direction direction, int* protocolMajor, int* protocolMinor);
    bool CheckInfo(const std::string& answer, Direction direction, int* protocolMajor,
                   int* protocolMinor);
    void SaveDeviceAddress();
    bool SendTerminator(CLink& link);
    bool CloseLink(CLink& link);

    // The caps on what a peer may send.
    static constexpr size_t kMaxReplies = 256;
    static constexpr size_t kMaxDatagram = 1024;
    static constexpr size_t kMaxAnswer = 1024;
    static constexpr size_t kMaxDownloadName = 497;
    static constexpr size_t kMaxChunk = 65535;
    static constexpr uint32_t kDefaultMaxUpload = 32u * 1024 * 1024;

private:
    mutable std::mutex m_mutex; // guards the fields below
    std::string m_targetAddress;
    std::string m_deviceType, m_version;
    int m_batteryLevel = -1;
    int m_downloadPort = 0, m_uploadPort = 0;
    VizSupport m_support;

    CDlgFindVevarud m_dialog;
};

// Strips a file name received from a remote down to a bare name: no
// directories, no control characters, never "." or "..".
std::string SanitizeRemoteName(const std::string& name);

} // namespace riv4100
