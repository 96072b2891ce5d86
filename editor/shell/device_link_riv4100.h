// The device link of the editor: the communicators' interface over the C
// exports of the RIV4100 library, which the program links. The shell
// installs it once at start-up (InstallDeviceLinkRIV4100) and removes it
// before it ends.
#pragma once

#include "editor/documents/device_link.h"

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
};

// Installs the process's one CDeviceLinkRIV4100 until the answer goes.
[[nodiscard]] CScopedDeviceLink InstallDeviceLinkRIV4100();

} // namespace izav
