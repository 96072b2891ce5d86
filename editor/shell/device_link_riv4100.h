// The device link of the editor: the communicators' interface over the C
// exports of the RIV4100 library, which the program links. The shell
// installs it once at start-up (InstallDeviceLinkRIV4100) and removes it
// before it ends.
#pragma once

#include <string>

#include "editor/documents/device_link.h"

struct HubboInfo;

namespace izav {

class CDeviceLinkRIV4100 : public IDeviceLink {
public:
    std::optional<std::string> GetBootInformation(int connection) override;
    std::optional<std::string> GetProductInformation(int connection) override;
    std::string GetLastError() override;
    int GetBatteryLevel(int connection) override;
    int Broadcast(int ignored) override;
    int DownloadCF(const std::string& path, const std::string& ignored,
                   const std::string& name) override;
    int UploadCF(const std::string& path, const std::string& ignored, std::string& name) override;
    int GetProgress() override;
    HubboChoice SelectHubbo() override;
};

// The host name of a discovery record: at most kMaxHubboHostName bytes from
// the record's field, stopping at the first NUL (the field need not hold one).
std::string HostNameOfRecord(const HubboInfo& record);

// Tells the library the configuration format this editor writes
// (editorMajor.editorMinor) and the range of formats it reads.
void SetVizSupportRIV4100(int editorMajor, int editorMinor, int fromMajor, int fromMinor,
                          int toMajor, int toMinor);

// Installs the process's one CDeviceLinkRIV4100 until the answer goes.
[[nodiscard]] CScopedDeviceLink InstallDeviceLinkRIV4100();

} // namespace izav
