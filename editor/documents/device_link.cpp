/*
 * Holds the one link through which the rest of the editor reaches a remote, as a process-wide
 * atomic pointer that starts out null. While it is null, DeviceLink() hands out a built-in link
 * that refuses everything, so callers never test for a missing link. The static assertions stop
 * the build when the editor's copies of library constants drift apart.
 */
#include "editor/documents/device_link.h"

#include <atomic>
#include <string_view>

#include "devicelink/riv4100.h"

static_assert(std::string_view(izav::kDeviceOemNumber) == RIV4100_OEM_NUMBER,
              "the editor's OEM number is the device link library's");
static_assert(HUBBO_SELECT_OK == 0, "HubboChoice::Chosen reads the library's code");
static_assert(izav::kMaxHubboHostName < sizeof HubboInfo{}.hostName);

namespace {

// No library: nothing is connected and nothing can be sent.
class CNoDeviceLink : public IDeviceLink {
public:
    std::optional<std::string> GetBootInformation(int) override { return std::nullopt; }
    std::optional<std::string> GetProductInformation(int) override { return std::nullopt; }
    std::string GetLastError() override { return "The device link is not available."; }
    int GetBatteryLevel(int) override { return 0; }
    int Broadcast(int) override { return 0; }
    int DownloadCF(const std::string&, const std::string&, const std::string&) override {
        return 0;
    }
    int UploadCF(const std::string&, const std::string&, std::string& name) override {
        name.clear();
        return 0;
    }
    int GetProgress() override { return 0; }
};

CNoDeviceLink g_noLink;
std::atomic<IDeviceLink*> g_link{nullptr};

} // namespace

namespace izav {

IDeviceLink& DeviceLink() {
    // Loaded once, so that the null test and the returned reference see the same pointer even if
    // another thread exchanges it in between.
    IDeviceLink* link = g_link.load();
    return link ? *link : g_noLink;
}

IDeviceLink* SetDeviceLink(IDeviceLink* link) {
    return g_link.exchange(link);
}

} // namespace izav
