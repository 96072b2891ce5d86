// One editor per user. The first start holds the lock
// "DuvorudIzav_TRX_Instance" and listens on the socket "ipc", both in the
// user's private folder $XDG_RUNTIME_DIR/duvorudizav (mode 0700); a second
// start finds the lock taken, asks the first to come to the front ("raise")
// and ends.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/ipc.h>

class wxSingleInstanceChecker;

namespace izav {

inline constexpr const char* kInstanceName = "DuvorudIzav_TRX_Instance";
inline constexpr const char* kIpcSocketName = "ipc";
inline constexpr const char* kIpcTopicRaise = "raise";
inline constexpr const char* kIpcTopicOpen = "open";

// Whether a later start's "open" request may be carried out: an absolute
// path of at most PATH_MAX characters naming an existing regular file.
bool IsAcceptableOpenRequest(const std::string& path);

// The private folder, created with mode 0700 when missing. Empty when it
// cannot be made or is not the user's own (another owner, wider rights that
// cannot be narrowed, or a symbolic link).
std::filesystem::path InstanceFolder();

class CInstanceServer;

class CSingleInstance {
public:
    CSingleInstance();
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // True when another start holds the lock. Without a private folder every
    // start counts as the first.
    bool IsAnotherRunning();

    // A second start: asks the first to come to the front; true when it was told.
    bool SendRaise();
    // A second start with files: hands them (absolute paths) to the first;
    // true when every one was taken.
    bool SendOpen(const std::vector<std::string>& files);

    // The first start: listens for the requests of later starts. `onRaise`
    // runs on the user-interface thread.
    bool StartServer(std::function<void()> onRaise,
                     std::function<void(const std::string&)> onOpen = nullptr);

private:
    // A connection to the first start's server on `topic`; null when none.
    std::unique_ptr<wxConnectionBase> Connect(wxClient& client, const char* topic);

    std::filesystem::path m_folder;
    std::unique_ptr<wxSingleInstanceChecker> m_checker;
    std::unique_ptr<CInstanceServer> m_server;
};

} // namespace izav
