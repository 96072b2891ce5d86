/*
 * Passes the editor's device link calls on to the C functions of the RIV4100 library and turns
 * their fixed character buffers into strings. The link object adds no state of its own: a call
 * that returns text fills a zeroed local buffer, and numeric results go back unchanged.
 * InstallDeviceLinkRIV4100 puts one shared object behind a CScopedDeviceLink.
 */
#include "editor/shell/device_link_riv4100.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "devicelink/riv4100.h"

namespace izav {
namespace {

// The answer buffers the library fills: 256 bytes as it documents them, one
// more kept zero, so that an answer that fills its buffer still ends.
constexpr std::size_t kAnswerSize = 256;
using AnswerBuffer = std::array<char, kAnswerSize + 1>;

// The scan stops at 256 bytes, so an answer of 256 characters without a NUL comes back whole, and
// a buffer left zero gives an empty string.
std::string TextOf(const AnswerBuffer& buffer) {
    return std::string(buffer.data(), ::strnlen(buffer.data(), kAnswerSize));
}

} // namespace

std::optional<std::string> CDeviceLinkRIV4100::GetBootInformation(int connection) {
    AnswerBuffer buffer{};
    if (!RIV4100_GetBootInformation(-1, buffer.data(), connection))
        return std::nullopt;
    return TextOf(buffer);
}

std::optional<std::string> CDeviceLinkRIV4100::GetProductInformation(int connection) {
    AnswerBuffer buffer{};
    if (!RIV4100_GetProductInformation(-1, buffer.data(), connection))
        return std::nullopt;
    return TextOf(buffer);
}

std::string CDeviceLinkRIV4100::GetLastError() {
    AnswerBuffer buffer{};
    // The size given is 256, not the array's 257, which keeps the last byte out of the library's
    // reach.
    RIV4100_GetLastErrorN(buffer.data(), kAnswerSize);
    return TextOf(buffer);
}

int CDeviceLinkRIV4100::GetBatteryLevel(int connection) {
    return RIV4100_GetBatteryLevel(connection);
}

int CDeviceLinkRIV4100::Broadcast(int ignored) {
    return RIV4100_Broadcast(ignored);
}

int CDeviceLinkRIV4100::DownloadCF(const std::string& path, const std::string& ignored,
                                   const std::string& name) {
    return RIV4100_DownloadCF(path.c_str(), ignored.c_str(), name.c_str());
}

int CDeviceLinkRIV4100::UploadCF(const std::string& path, const std::string& ignored,
                                 std::string& name) {
    std::array<char, RIV4100_NAME_SIZE + 1> buffer{};
    const int result =
        RIV4100_UploadCFn(path.c_str(), ignored.c_str(), buffer.data(), RIV4100_NAME_SIZE);
    // Assigned whatever the result is, so the caller's earlier name is replaced after a failed
    // upload too.
    name.assign(buffer.data(), ::strnlen(buffer.data(), RIV4100_NAME_SIZE));
    return result;
}

int CDeviceLinkRIV4100::GetProgress() {
    return RIV4100_GetProgress();
}

HubboChoice CDeviceLinkRIV4100::SelectHubbo() {
    HubboInfo record;
    std::memset(&record, 0, sizeof record);
    HubboChoice choice;
    choice.result = RIV4100_SelectHubbo(&record);
    if (choice.Chosen())
        choice.hostName = HostNameOfRecord(record);
    return choice;
}

std::string HostNameOfRecord(const HubboInfo& record) {
    // The smaller of the two sizes bounds both the search and the copy: a NUL at index 5 gives
    // five characters, no NUL within the limit gives exactly limit characters.
    const std::size_t limit = std::min(sizeof record.hostName, kMaxHubboHostName);
    const char* field = record.hostName;
    const void* end = std::memchr(field, '\0', limit);
    return std::string(field, end ? static_cast<const char*>(end) - field : limit);
}

void SetVizSupportRIV4100(int editorMajor, int editorMinor, int fromMajor, int fromMinor,
                          int toMajor, int toMinor) {
    RIV4100_SetVIZSupport(editorMajor, editorMinor, fromMajor, fromMinor, toMajor, toMinor);
}

CScopedDeviceLink InstallDeviceLinkRIV4100() {
    // Static, so the pointer held by the returned guard stays valid after this function ends.
    static CDeviceLinkRIV4100 link;
    return CScopedDeviceLink(&link);
}

} // namespace izav
