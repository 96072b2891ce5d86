// The device link library RIV4100: finds remotes and network IR extenders on
// the LAN and moves a configuration file to or from a remote. Plain C
// exports; texts are zero-terminated 8-bit strings in the system code page
// (Windows-1252), file paths too: the library opens a path by its UTF-8 form
// and puts a file name on the wire as the bytes it is given. Results are 1 for
// success and 0 for failure (the extender exports return codes); the reason
// of a failure is read with RIV4100_GetLastError.
//
// Every operation runs on the caller's thread. The dialogs the library needs
// (choice of a remote, the format questions, choice of an extender) are not
// drawn here: the program installs RIV4100_UiCallbacks, which show them on its
// user-interface thread. Without callbacks the library decides by itself
// (see RIV4100_SetUiCallbacks).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/c_export.h"

// Device identity: the program compares parts of the boot and product
// answers with these texts, so both sides take them from here.
#define RIV4100_OEM_NUMBER "41001"
#define RIV4100_PRODUCT_NAME "RIV4100"
#define RIV4100_BOOT_ANSWER "ACK\nBOOT 1.60 OEM " RIV4100_OEM_NUMBER
#define RIV4100_PRODUCT_ANSWER "ACK\n" RIV4100_PRODUCT_NAME

// Buffer sizes the caller provides.
#define RIV4100_LAST_ERROR_SIZE 256 // every message fits, with its terminator
#define RIV4100_NAME_SIZE 1011      // the remote's file name of RIV4100_UploadCF

#ifdef __cplusplus
extern "C" {
#define RIV4100_DEFAULT(v) = v
#else
#define RIV4100_DEFAULT(v)
#endif

// One discovered network IR extender: a fixed 136-byte record. Texts are
// zero-terminated within their field.
typedef struct HubboInfo {
    char version[30];    // after "ANNOUNCE LDXP/", at most 29 characters
    char deviceType[30]; // at most 29 characters
    char macAddress[18]; // at most 17 characters
    char ipAddress[16];  // at most 15 characters
    char hostName[18];   // at most 16 characters, the last byte spare
    int32_t bridgePort;
    int32_t adminPort;
    char senderAddress[16]; // dotted address the announcement came from
} HubboInfo;

// Results of RIV4100_DiscoverHubbo.
enum HubboDiscoveryResult {
    HUBBO_DISCOVERY_OK = 0,
    HUBBO_DISCOVERY_SOCKET = 10,
    HUBBO_DISCOVERY_BIND = 11,
    HUBBO_DISCOVERY_TTL = 13,
    HUBBO_DISCOVERY_SEND = 14,
    HUBBO_DISCOVERY_WAIT = 15,
    HUBBO_DISCOVERY_RECEIVE = 16,
    HUBBO_DISCOVERY_MEMORY = 17
};

// Results of RIV4100_SelectHubbo.
enum HubboSelectResult { HUBBO_SELECT_OK = 0, HUBBO_SELECT_NONE = 8, HUBBO_SELECT_CANCEL = 9 };

// One remote that answered the search, as the choice dialog lists it.
typedef struct RIV4100_FoundRemote {
    const char* reply;   // the remote's text, "key:value;..."
    const char* entry;   // list entry: "<host>, <address>"
    const char* address; // the first address of "ip_address" (put into the address field)
    const char* sender;  // dotted address the reply came from; differs from address
                         // when a host answers for another one
} RIV4100_FoundRemote;

// What the dialog "Looking for Vevaruds" shows.
typedef struct RIV4100_RemoteChoice {
    const RIV4100_FoundRemote* remotes; // in the order of their first answer
    int count;
    const char* lastAddress; // "Last Successful Communication", "" when none
    const char* adviceText;
} RIV4100_RemoteChoice;

// Callbacks through which the library asks the user. Each may be called on
// any thread (the thread that called the export); an implementation that
// owns windows must hand the question to its user-interface thread and wait.
// A null member gives the built-in answer of that question.
typedef struct RIV4100_UiCallbacks {
    void* context; // passed back to every callback
    // Shows the choice of a remote. OK: writes the dotted IPv4 target address
    // (the address field) into `address` and returns 1. Cancel: returns 0.
    int (*chooseRemote)(void* context, const RIV4100_RemoteChoice* choice, char* address,
                        int addressSize);
    // A Yes/No question with the exclamation icon; 1 for Yes.
    int (*askYesNo)(void* context, const char* text);
    // Shows the choice of an extender ("Hubbo"): the host names, the first one
    // selected, and details[i] for the selected record. Returns 1 for OK and 0
    // for Cancel, and writes the index of the record shown selected last
    // (-1 when none) into *selected.
    int (*chooseExtender)(void* context, const HubboInfo* records, const char* const* details,
                          int count, int* selected);
    // An information message box.
    void (*showMessage)(void* context, const char* text);
} RIV4100_UiCallbacks;

// Installs the callbacks (copied); null removes them. Without callbacks the
// search takes the remote whose address is the last successful one, else the
// first remote that answered; a question answers No; the extender choice
// takes the first extender found; messages are not shown.
IZAV_C_EXPORT void RIV4100_SetUiCallbacks(const RIV4100_UiCallbacks* callbacks);

IZAV_C_EXPORT int RIV4100_SetVIZSupport(int editorMajor, int editorMinor, int fromMajor,
                                        int fromMinor, int toMajor, int toMinor);
IZAV_C_EXPORT int RIV4100_Broadcast(int ignored);
IZAV_C_EXPORT int RIV4100_DownloadCF(const char* path, const char* ignored, const char* name);
// `name` receives the remote's file name (at most RIV4100_NAME_SIZE bytes
// with the terminator), also after a failure.
IZAV_C_EXPORT int RIV4100_UploadCF(const char* path, const char* ignored, char* name);
// The same with the size of the caller's name buffer (the name is cut to fit).
IZAV_C_EXPORT int RIV4100_UploadCFn(const char* path, const char* ignored, char* name,
                                    size_t nameSize);
// Copies the last error text (at most RIV4100_LAST_ERROR_SIZE bytes).
IZAV_C_EXPORT void RIV4100_GetLastError(char* buffer);
IZAV_C_EXPORT void RIV4100_GetLastErrorN(char* buffer, size_t size);

// Fixed answers. The trailing ints are ignored; callers that pass a
// connection value may do so.
IZAV_C_EXPORT int RIV4100_GetBatteryLevel(int ignored RIV4100_DEFAULT(0));
IZAV_C_EXPORT int RIV4100_GetBootInformation(int ignored, char* buffer,
                                             int ignored2 RIV4100_DEFAULT(0));
IZAV_C_EXPORT int RIV4100_GetProductInformation(int ignored, char* buffer,
                                                int ignored2 RIV4100_DEFAULT(0));
IZAV_C_EXPORT int RIV4100_GetProgress(void);
IZAV_C_EXPORT void RIV4100_GetJobName(void);

IZAV_C_EXPORT int RIV4100_SelectHubbo(HubboInfo* record);
// On HUBBO_DISCOVERY_OK the caller owns *list (release it with free(); null
// when *count is 0). On HUBBO_DISCOVERY_WAIT and _RECEIVE *list and *count
// hold the records gathered before the failure.
IZAV_C_EXPORT int RIV4100_DiscoverHubbo(HubboInfo** list, int* count, int seconds, int ttl);

IZAV_C_EXPORT void SetIpAddressOfSelectedVevarud(const char* text);
IZAV_C_EXPORT void SetVersionInfoOfSelectedVevarud(const char* text);
IZAV_C_EXPORT void SetDeviceTypeOfSelectedVevarud(const char* text);
IZAV_C_EXPORT int SetBatteryLevelOfSelectedVevarud(int level);
IZAV_C_EXPORT int GetDownloadPort(void);
IZAV_C_EXPORT int GetUploadPort(void);
IZAV_C_EXPORT int SetDownloadPort(int port);
IZAV_C_EXPORT int SetUploadPort(int port);

// Operations of the wider device interface that this library does not carry
// out: they answer 0 whatever their arguments.
#ifdef __cplusplus
#define RIV4100_ANY_ARGS ...
#else
#define RIV4100_ANY_ARGS
#endif
IZAV_C_EXPORT int RIV4100_SendCommand(RIV4100_ANY_ARGS);
IZAV_C_EXPORT int RIV4100_SendCommandEx(RIV4100_ANY_ARGS);
IZAV_C_EXPORT int RIV4100_DownloadCFext(RIV4100_ANY_ARGS);
IZAV_C_EXPORT int RIV4100_UploadCFext(RIV4100_ANY_ARGS);
IZAV_C_EXPORT int RIV4100_DownloadMOText(RIV4100_ANY_ARGS);
IZAV_C_EXPORT int RIV4100_GetApplicationInformation(RIV4100_ANY_ARGS);
IZAV_C_EXPORT int RIV4100_GetCFinformation(RIV4100_ANY_ARGS);
IZAV_C_EXPORT int RIV4100_DownloadMOT(const char* text);
IZAV_C_EXPORT int RIV4100_DownloadMOTCF(const char* text);
IZAV_C_EXPORT int RIV4100_RepairMOT(const char* text);
IZAV_C_EXPORT int RIV4100_RepairMOTCF(const char* text);

#ifdef __cplusplus
} // extern "C"
static_assert(sizeof(HubboInfo) == 136, "HubboInfo crosses the library boundary");
static_assert(offsetof(HubboInfo, deviceType) == 30);
static_assert(offsetof(HubboInfo, macAddress) == 60);
static_assert(offsetof(HubboInfo, ipAddress) == 78);
static_assert(offsetof(HubboInfo, hostName) == 94);
static_assert(offsetof(HubboInfo, bridgePort) == 112);
static_assert(offsetof(HubboInfo, adminPort) == 116);
static_assert(offsetof(HubboInfo, senderAddress) == 120);
#endif
