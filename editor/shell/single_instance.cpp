#include "editor/shell/single_instance.h"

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
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
        return false;
    return true;
}

bool MakePrivateFolder(const fs::path& dir) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return IsPrivateFolder(dir);
}

class CInstanceConnection : public wxConnection {
public:
    explicit CInstanceConnection(std::function<void()> onRaise) : m_onRaise(std::move(onRaise)) {}

    bool OnExec(const wxString& topic, const wxString& data) override {
        if (topic != kIpcTopicRaise || data != kIpcTopicRaise)
            return false;
        IZAV_TRACE(TRACE_STARTUP, "CheckOtherInstance: raise requested");
        if (wxTheApp && m_onRaise)
            wxTheApp->CallAfter(m_onRaise);
        return true;
    }

private:
    std::function<void()> m_onRaise;
};

} // namespace

class CInstanceServer : public wxServer {
public:
    explicit CInstanceServer(std::function<void()> onRaise) : m_onRaise(std::move(onRaise)) {}

    wxConnectionBase* OnAcceptConnection(const wxString& topic) override {
        // Only the requests of a later start; anything else is turned away.
        if (topic != kIpcTopicRaise)
            return nullptr;
        return new CInstanceConnection(m_onRaise);
    }

private:
    std::function<void()> m_onRaise;
};

fs::path InstanceFolder() {
    fs::path base;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && run[0] == '/')
        base = run;
    else
        base = fs::path("/tmp");
    const fs::path dir = base == "/tmp" ? base / ("duvorudizav-" + std::to_string(::getuid()))
                                        : base / "duvorudizav";
    return MakePrivateFolder(dir) ? dir : fs::path();
}

CSingleInstance::CSingleInstance() : m_folder(InstanceFolder()) {}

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
    if (!m_checker) {
        m_checker = std::make_unique<wxSingleInstanceChecker>();
        if (!m_checker->Create(kInstanceName, wxString::FromUTF8(m_folder.string()))) {
            m_checker.reset();
            return false;
        }
    }
    return m_checker->IsAnotherRunning();
}

bool CSingleInstance::SendRaise() {
    if (m_folder.empty())
        return false;
    wxClient client;
    std::unique_ptr<wxConnectionBase> connection(client.MakeConnection(
        "localhost", wxString::FromUTF8((m_folder / kIpcSocketName).string()), kIpcTopicRaise));
    if (!connection)
        return false;
    const bool told = connection->Execute(kIpcTopicRaise);
    connection->Disconnect();
    return told;
}

bool CSingleInstance::StartServer(std::function<void()> onRaise) {
    if (m_folder.empty() || !m_checker || m_checker->IsAnotherRunning())
        return false;
    // We hold the lock, so a socket left there is a dead start's.
    const fs::path socket = m_folder / kIpcSocketName;
    std::error_code ec;
    fs::remove(socket, ec);
    auto server = std::make_unique<CInstanceServer>(std::move(onRaise));
    if (!server->Create(wxString::FromUTF8(socket.string())))
        return false;
    ::chmod(socket.c_str(), 0600);
    m_server = std::move(server);
    return true;
}

} // namespace izav
