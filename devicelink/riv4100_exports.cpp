// The library's exported functions.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "devicelink/hubbo_discovery.h"
#include "devicelink/messages.h"
#include "devicelink/riv4100.h"
#include "devicelink/riv4100_app.h"
#include "devicelink/ui_callbacks.h"
#include "devicelink/vevarud_session.h"

using namespace riv4100;

namespace {

std::mutex g_selectedMutex;
std::string g_selectedAddress; // set by the choice dialog; nothing reads it

// Turns a null argument into an empty text, since a std::string must not be built from null.
std::string Text(const char* s) {
    return s ? s : "";
}

// Cuts the text to fit and always terminates it: size 4 turns "abcdef" into "abc". A size of 0
// must return early, because size - 1 would wrap round to a huge count.
void CopyOut(const std::string& text, char* buffer, size_t size) {
    if (!buffer || size == 0)
        return;
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// Runs one operation under the library's operation lock; when another
// operation holds it, `busy` gives the result.
template <typename Fn, typename Busy> auto RunExclusive(Fn fn, Busy busy) -> decltype(fn()) {
    // The lock lasts until fn has returned. std::mutex is not recursive, so fn must not call
    // another export that goes through RunExclusive on the same thread.
    std::unique_lock lock(TheApp().OperationMutex(), std::try_to_lock);
    if (!lock.owns_lock())
        return busy();
    return fn();
}

int Busy() {
    // Fail returns false; the comma operator replaces it with the int 0 the exports return.
    return Fail(msg::kBusy), 0;
}

} // namespace

extern "C" {

void RIV4100_SetUiCallbacks(const RIV4100_UiCallbacks* callbacks) {
    SetUiCallbacks(callbacks);
}

int RIV4100_SetVIZSupport(int a, int b, int c, int d, int e, int f) {
    TheSession().SetVIZSupport({a, b, c, d, e, f});
    return 1;
}

int RIV4100_Broadcast(int) {
    return RunExclusive([] { return TheSession().Search() ? 1 : 0; }, Busy);
}

int RIV4100_DownloadCF(const char* path, const char* ignored, const char* name) {
    const std::string p = Text(path), i = Text(ignored), n = Text(name);
    return RunExclusive([&] { return TheSession().DownloadFile(p, i, n) ? 1 : 0; }, Busy);
}

int RIV4100_UploadCFn(const char* path, const char* ignored, char* name, size_t nameSize) {
    const std::string p = Text(path), i = Text(ignored);
    // Filled by the session and copied out whatever the result. When another operation is running
    // it stays empty, so the caller's buffer receives "" and not stale bytes.
    std::string remoteName;
    const int r =
        RunExclusive([&] { return TheSession().UploadFile(p, i, &remoteName) ? 1 : 0; }, Busy);
    CopyOut(remoteName, name, nameSize);
    return r;
}

int RIV4100_UploadCF(const char* path, const char* ignored, char* name) {
    // The size is assumed, not checked: the caller's buffer must really hold RIV4100_NAME_SIZE
    // bytes. Callers with a smaller one need RIV4100_UploadCFn.
    return RIV4100_UploadCFn(path, ignored, name, RIV4100_NAME_SIZE);
}

void RIV4100_GetLastErrorN(char* buffer, size_t size) {
    CopyOut(TheApp().GetErrorText(), buffer, size);
}

void RIV4100_GetLastError(char* buffer) {
    RIV4100_GetLastErrorN(buffer, RIV4100_LAST_ERROR_SIZE);
}

// A constant: a level given to SetBatteryLevelOfSelectedVevarud does not change this answer.
int RIV4100_GetBatteryLevel(int) {
    return 5;
}

int RIV4100_GetBootInformation(int, char* buffer, int) {
    // sizeof a string literal counts its terminator, so the text is copied whole. The caller's
    // buffer needs 24 bytes: 23 characters and the zero.
    CopyOut(RIV4100_BOOT_ANSWER, buffer, sizeof RIV4100_BOOT_ANSWER);
    return 1;
}

int RIV4100_GetProductInformation(int, char* buffer, int) {
    // Needs 12 bytes in the caller's buffer, terminator included.
    CopyOut(RIV4100_PRODUCT_ANSWER, buffer, sizeof RIV4100_PRODUCT_ANSWER);
    return 1;
}

int RIV4100_GetProgress(void) {
    return 0;
}
void RIV4100_GetJobName(void) {}

int RIV4100_SelectHubbo(HubboInfo* record) {
    if (!record)
        return HUBBO_SELECT_NONE;
    // A busy library answers HUBBO_SELECT_NONE here and, unlike Busy(), leaves the last error text
    // as it was.
    return RunExclusive(
        [record] {
            CDlgSelectHubbo dialog;
            return dialog.DoModal(record);
        },
        [] { return static_cast<int>(HUBBO_SELECT_NONE); });
}

int RIV4100_DiscoverHubbo(HubboInfo** list, int* count, int seconds, int ttl) {
    if (!list || !count)
        return HUBBO_DISCOVERY_SOCKET;
    *list = nullptr;
    return RunExclusive(
        [&] {
            std::vector<HubboInfo> records;
            // The clamp also keeps the product within int: at most 3600 * 1000 = 3,600,000 ms, and
            // a negative number of seconds becomes 0.
            const int waitMs = std::clamp(seconds, 0, 3600) * 1000;
            const int r = DiscoverHubbos(CLinkSettings::Read(), waitMs, ttl, &records);
            // A failed wait or receive still hands over the records found so far; other failures
            // return with *list null.
            if (r != HUBBO_DISCOVERY_OK && r != HUBBO_DISCOVERY_WAIT &&
                r != HUBBO_DISCOVERY_RECEIVE)
                return r;
            // Allocated with malloc because the caller releases it with free(). An empty result
            // skips this, since malloc(0) may return a non-null pointer.
            if (!records.empty()) {
                *list = static_cast<HubboInfo*>(std::malloc(records.size() * sizeof(HubboInfo)));
                if (!*list)
                    return static_cast<int>(HUBBO_DISCOVERY_MEMORY);
                std::memcpy(*list, records.data(), records.size() * sizeof(HubboInfo));
            }
            *count = static_cast<int>(records.size());
            return r;
        },
        [] { return static_cast<int>(HUBBO_DISCOVERY_SOCKET); });
}

void SetIpAddressOfSelectedVevarud(const char* text) {
    // This setter does not take the operation lock, so the text has a mutex of its own.
    std::lock_guard lock(g_selectedMutex);
    g_selectedAddress = Text(text);
}

void SetVersionInfoOfSelectedVevarud(const char* text) {
    TheSession().SetVersion(Text(text));
}
void SetDeviceTypeOfSelectedVevarud(const char* text) {
    TheSession().SetDeviceType(Text(text));
}

int SetBatteryLevelOfSelectedVevarud(int level) {
    TheSession().SetBatteryLevel(level);
    return level;
}

int GetDownloadPort(void) {
    // The flag picks the port: false for download, true for upload.
    return TheSession().GetPort(false);
}
int GetUploadPort(void) {
    return TheSession().GetPort(true);
}

int SetDownloadPort(int port) {
    TheSession().SetPort(false, port);
    // Returns the argument itself, not a value read back from the session.
    return port;
}

int SetUploadPort(int port) {
    TheSession().SetPort(true, port);
    return port;
}

int RIV4100_SendCommand(...) {
    return 0;
}
int RIV4100_SendCommandEx(...) {
    return 0;
}
int RIV4100_DownloadCFext(...) {
    return 0;
}
int RIV4100_UploadCFext(...) {
    return 0;
}
int RIV4100_DownloadMOText(...) {
    return 0;
}
int RIV4100_GetApplicationInformation(...) {
    return 0;
}
int RIV4100_GetCFinformation(...) {
    return 0;
}
int RIV4100_DownloadMOT(const char*) {
    return 0;
}
int RIV4100_DownloadMOTCF(const char*) {
    return 0;
}
int RIV4100_RepairMOT(const char*) {
    return 0;
}
int RIV4100_RepairMOTCF(const char*) {
    return 0;
}

} // extern "C"
