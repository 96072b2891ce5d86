// What the communicators use of the device link library RIV4100: the
// identity queries of the connected remote, the search for a remote on the
// network, the transfer of a configuration file each way, the last error
// text and the transfer progress.
//
// The shell installs the implementation over the library's C exports
// (editor/shell/device_link_riv4100.cpp); tests install a scripted fake.
// Nothing else of the editor includes the library's header
// (devicelink/riv4100.h): what a window needs of it is here. The
// answers come from a network peer: an implementation hands them over as
// complete texts, cut at the library's buffer size and never longer. All
// texts, the paths and file names too, are 8-bit text in the system code
// page, as the library takes and returns them: the communicators convert.
//
// Every operation but GetProgress runs on the thread of the job that
// transfers (one job at a time: the progress dialog is modal, and the
// library serves one call at a time). GetProgress is also called from the
// user-interface thread while a transfer runs.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/scoped_install.h"

namespace izav {

// The maker's number in the boot answer of the remotes this editor serves
// (the library's RIV4100_OEM_NUMBER; device_link.cpp checks they agree).
inline constexpr char kDeviceOemNumber[] = "41001";

// An extender's host name as the editor keeps it: at most this many bytes.
inline constexpr std::size_t kMaxHubboHostName = 17;

// What the extender choice answered: 0 (the library's HUBBO_SELECT_OK) with
// the chosen extender's host name, else the library's code and no name.
struct HubboChoice {
    int result = -1;
    std::string hostName;
    bool Chosen() const { return result == 0; }
};

} // namespace izav

class IDeviceLink {
public:
    virtual ~IDeviceLink() = default;

    // The boot answer of the connected remote ("ACK", a line feed, the boot
    // version and "OEM " with the maker's number); nothing when the query
    // failed. `connection` is the settings value "Connection".
    virtual std::optional<std::string> GetBootInformation(int connection) = 0;
    // The product answer ("ACK", a line feed and the model name); nothing
    // when the query failed.
    virtual std::optional<std::string> GetProductInformation(int connection) = 0;
    // The text of the library's last failure.
    virtual std::string GetLastError() = 0;
    virtual int GetBatteryLevel(int connection) = 0;
    // Searches for remotes and lets the user choose one; 1 when one was chosen.
    virtual int Broadcast(int ignored) = 0;
    // Sends the file to the chosen remote under `name`; 1 on success.
    virtual int DownloadCF(const std::string& path, const std::string& ignored,
                           const std::string& name) = 0;
    // Fetches the chosen remote's configuration into `path`; 1 on success.
    // `name` receives the remote's name of the file (also after a failure).
    virtual int UploadCF(const std::string& path, const std::string& ignored,
                         std::string& name) = 0;
    // The transfer's progress, 0..100.
    virtual int GetProgress() = 0;
    // Searches for network IR extenders and lets the user choose one (on the
    // user-interface thread). Without a library nothing is chosen.
    virtual izav::HubboChoice SelectHubbo() { return {}; }
};

namespace izav {

// The device link in force. Before one is installed, a link on which every
// query fails and every transfer is refused.
IDeviceLink& DeviceLink();
// Installs `link` (not owned; nullptr restores the refusing link) and
// returns the previous one.
IDeviceLink* SetDeviceLink(IDeviceLink* link);
using CScopedDeviceLink = CScopedInstall<IDeviceLink, &SetDeviceLink>;

} // namespace izav
