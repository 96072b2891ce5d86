// A device link for tests: answers from its fields, records every call as a
// line ("Broadcast 20000", "DownloadCF <path>|<ignored>|<name>") and installs
// itself while it lives. Paths and names are code-page text, as the
// library's. By default it is the library's happy path: a remote
// of the family, a full battery, a remote chosen and every transfer done.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devicelink/riv4100.h"
#include "editor/documents/device_link.h"
#include "platform/codepage.h"

namespace izav::test {

class FakeDeviceLink : public IDeviceLink {
public:
    FakeDeviceLink() = default;
    FakeDeviceLink(const FakeDeviceLink&) = delete;
    FakeDeviceLink& operator=(const FakeDeviceLink&) = delete;

    std::optional<std::string> GetBootInformation(int connection) override {
        Record("GetBootInformation " + std::to_string(connection));
        return boot;
    }
    std::optional<std::string> GetProductInformation(int connection) override {
        Record("GetProductInformation " + std::to_string(connection));
        return product;
    }
    std::string GetLastError() override {
        Record("GetLastError");
        return lastError;
    }
    int GetBatteryLevel(int connection) override {
        Record("GetBatteryLevel " + std::to_string(connection));
        return battery;
    }
    int Broadcast(int value) override {
        Record("Broadcast " + std::to_string(value));
        return broadcast;
    }
    int DownloadCF(const std::string& path, const std::string& ignored,
                   const std::string& name) override {
        Record("DownloadCF " + path + "|" + ignored + "|" + name);
        sentFileExisted = std::filesystem::exists(izav::CodePageToUtf8(path));
        if (onDownload)
            onDownload(path);
        return download;
    }
    int UploadCF(const std::string& path, const std::string& ignored, std::string& name) override {
        Record("UploadCF " + path + "|" + ignored);
        name = uploadName;
        if (upload == 1 && !uploadContent.empty())
            std::ofstream(std::filesystem::path(izav::CodePageToUtf8(path)), std::ios::binary)
                << uploadContent;
        return upload;
    }
    int GetProgress() override { return progress.load(); }

    std::vector<std::string> Calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // Calls other than the identity and error queries: the ones that touch
    // the network or the remote.
    int CallsNamed(const std::string& prefix) const {
        int n = 0;
        for (const std::string& c : Calls())
            n += c.rfind(prefix, 0) == 0;
        return n;
    }

    std::optional<std::string> boot = std::string(RIV4100_BOOT_ANSWER);
    std::optional<std::string> product = std::string(RIV4100_PRODUCT_ANSWER);
    std::string lastError = "Error 0001: no remote";
    int battery = 5;
    int broadcast = 1;
    int download = 1;
    int upload = 1;
    std::string uploadName = "living room.viz";
    std::string uploadContent;
    std::atomic<int> progress{0};
    bool sentFileExisted = false;
    std::function<void(const std::string&)> onDownload;

private:
    void Record(std::string line) {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(line));
    }
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
    izav::CScopedDeviceLink m_install{this};
};

} // namespace izav::test
