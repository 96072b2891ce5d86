/*
 * Lets the first start of the editor hold a lock and listen on a socket, through which later
 * starts pass their requests. IsAnotherRunning has to be called before StartServer, since it
 * creates the checker that StartServer relies on. SendRaise and SendOpen connect as clients; the
 * server answers an accepted topic with a CInstanceConnection, whose OnExec queues the matching
 * callback on the application's event loop. With an empty m_folder there is no lock, no server and
 * no connection.
 */
#include "editor/shell/single_instance.h"

#include <climits>

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/ipc.h>
#include <wx/snglinst.h>

#include "editor/model/trace_log.h"

namespace fs = std::filesystem;

namespace izav {
namespace {

// The folder is ours alone: a directory (not a link) we own, reachable by nobody else.
bool IsPrivateFolder(const fs::path& dir) {
    // lstat looks at a link itself, so a link to a folder fails S_ISDIR where stat would have
    // followed it. A folder of mode 0755 has 0755 & 077 = 055 left for others and is narrowed to
    // 0700; if that fails, it is refused.
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
        return false;
    return true;
}

bool MakePrivateFolder(const fs::path& dir) {
    // A folder left by an earlier start is no failure, but it has to pass the same checks as a new
    // one.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return IsPrivateFolder(dir);
}

class CInstanceConnection : public wxConnection {
public:
    CInstanceConnection(std::function<void()> onRaise,
                        std::function<void(const std::string&)> onOpen)
        : m_onRaise(std::move(onRaise)), m_onOpen(std::move(onOpen)) {}

    bool OnExec(const wxString& topic, const wxString& data) override {
        if (topic == kIpcTopicOpen) {
            const std::string path = data.utf8_string();
            // Without an open callback every open request is refused. The path is checked here, on
            // the receiving side, whatever the sender did.
            if (!m_onOpen || !IsAcceptableOpenRequest(path)) {
                IZAV_TRACE(TRACE_ERROR, "ERROR: CheckOtherInstance: open request refused");
                return false;
            }
            IZAV_TRACE(TRACE_STARTUP, "CheckOtherInstance: open requested");
            if (wxTheApp)
                wxTheApp->CallAfter([open = m_onOpen, path] { open(path); });
            return true;
        }
        // A raise request carries the word both as topic and as data, just as SendRaise sends it.
        if (topic != kIpcTopicRaise || data != kIpcTopicRaise)
            return false;
        IZAV_TRACE(TRACE_STARTUP, "CheckOtherInstance: raise requested");
        if (wxTheApp && m_onRaise)
            wxTheApp->CallAfter(m_onRaise);
        return true;
    }

private:
    std::function<void()> m_onRaise;
    std::function<void(const std::string&)> m_onOpen;
};

} // namespace

bool IsAcceptableOpenRequest(const std::string& path) {
    // A zero byte inside the string would make system calls see a shorter path than the one given.
    // These tests run before the file system is asked; an error there counts as no, and a link to
    // a regular file is accepted.
    if (path.empty() || path.size() > PATH_MAX || path.front() != '/' ||
        path.find('\0') != std::string::npos)
        return false;
    std::error_code ec;
    return fs::is_regular_file(fs::path(path), ec);
}

class CInstanceServer : public wxServer {
public:
    CInstanceServer(std::function<void()> onRaise, std::function<void(const std::string&)> onOpen)
        : m_onRaise(std::move(onRaise)), m_onOpen(std::move(onOpen)) {}

    wxConnectionBase* OnAcceptConnection(const wxString& topic) override {
        // Only the requests of a later start; anything else is turned away.
        if (topic != kIpcTopicRaise && topic != kIpcTopicOpen)
            return nullptr;
        // The connection gets its own copies of both callbacks and so does not refer back to the
        // server.
        return new CInstanceConnection(m_onRaise, m_onOpen);
    }

private:
    std::function<void()> m_onRaise;
    std::function<void(const std::string&)> m_onOpen;
};

fs::path InstanceFolder() {
    fs::path base;
    // An unset or relative XDG_RUNTIME_DIR falls back to /tmp.
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && run[0] == '/')
        base = run;
    else
        base = fs::path("/tmp");
    // /tmp is shared by all users, so the user id goes into the name: user 1000 gets
    // "/tmp/duvorudizav-1000".
    const fs::path dir = base == "/tmp" ? base / ("duvorudizav-" + std::to_string(::getuid()))
                                        : base / "duvorudizav";
    return MakePrivateFolder(dir) ? dir : fs::path();
}

CSingleInstance::CSingleInstance() : m_folder(InstanceFolder()) {}

// The server goes first, so nobody listens on the socket when its file is removed. Only the holder
// of the lock removes it; a second start would otherwise take away the first one's socket. The
// lock itself is released after this body, when m_checker is destroyed.
CSingleInstance::~CSingleInstance() {
    m_server.reset();
    if (m_checker && !m_checker->IsAnotherRunning() && !m_folder.empty()) {
        std::error_code ec;
        fs::remove(m_folder / kIpcSocketName, ec);
    }
}

bool CSingleInstance::IsAnotherRunning() {
    if (m_folder.empty())
        return false;
    // The checker is made once and kept, because the lock lasts as long as it does. If it cannot
    // be created, this start counts as the first, yet StartServer will refuse without it.
    if (!m_checker) {
        m_checker = std::make_unique<wxSingleInstanceChecker>();
        if (!m_checker->Create(kInstanceName, wxString::FromUTF8(m_folder.string()))) {
            m_checker.reset();
            return false;
        }
    }
    return m_checker->IsAnotherRunning();
}

std::unique_ptr<wxConnectionBase> CSingleInstance::Connect(wxClient& client, const char* topic) {
    if (m_folder.empty())
        return nullptr;
    return std::unique_ptr<wxConnectionBase>(client.MakeConnection(
        "localhost", wxString::FromUTF8((m_folder / kIpcSocketName).string()), topic));
}

bool CSingleInstance::SendRaise() {
    wxClient client;
    std::unique_ptr<wxConnectionBase> connection = Connect(client, kIpcTopicRaise);
    if (!connection)
        return false;
    const bool told = connection->Execute(kIpcTopicRaise);
    connection->Disconnect();
    return told;
}

bool CSingleInstance::SendOpen(const std::vector<std::string>& files) {
    wxClient client;
    std::unique_ptr<wxConnectionBase> connection = Connect(client, kIpcTopicOpen);
    if (!connection)
        return false;
    bool all = true;
    // Execute stands left of && so that the remaining files are still sent after one has failed.
    // An empty list gives true once connected.
    for (const std::string& file : files)
        all = connection->Execute(wxString::FromUTF8(file)) && all;
    connection->Disconnect();
    return all;
}

bool CSingleInstance::StartServer(std::function<void()> onRaise,
                                  std::function<void(const std::string&)> onOpen) {
    if (m_folder.empty() || !m_checker || m_checker->IsAnotherRunning())
        return false;
    // We hold the lock, so a socket left there is a dead start's.
    const fs::path socket = m_folder / kIpcSocketName;
    std::error_code ec;
    fs::remove(socket, ec);
    // The server stays local until it listens; a failed Create destroys it and leaves m_server as
    // it was.
    auto server = std::make_unique<CInstanceServer>(std::move(onRaise), std::move(onOpen));
    if (!server->Create(wxString::FromUTF8(socket.string())))
        return false;
    ::chmod(socket.c_str(), 0600);
    m_server = std::move(server);
    return true;
}

} // namespace izav
