#include "shell_env.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/socket.h>
#include <wx/wx.h>

extern char** environ;

namespace izav::test {
namespace {

bool g_started = false;
wxEventLoop* g_loop = nullptr;

class ShellTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

class ShellGuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            return;
        wxApp::SetInstance(new ShellTestApp);
        static int argc = 1;
        static char name[] = "test_shell";
        static char* argv[] = {name, nullptr};
        if (!wxEntryStart(argc, argv))
            return;
        wxTheApp->CallOnInit();
        wxInitAllImageHandlers();
        wxSocketBase::Initialize();
        g_loop = new wxEventLoop;
        wxEventLoopBase::SetActive(g_loop);
        g_started = true;
    }
    void TearDown() override {
        if (!g_started)
            return;
        PumpUntilIdle();
        wxEventLoopBase::SetActive(nullptr);
        delete g_loop;
        g_loop = nullptr;
        wxEntryCleanup();
        g_started = false;
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ShellGuiEnvironment);

} // namespace

bool IsGuiStarted() {
    return g_started;
}

void PumpUntilIdle() {
    if (!g_started)
        return;
    for (int round = 0; round < 50; ++round) {
        bool more = false;
        while (g_loop->Pending()) {
            g_loop->Dispatch();
            more = true;
        }
        wxTheApp->ProcessPendingEvents();
        if (wxTheApp->ProcessIdle())
            more = true;
        if (!more && !g_loop->Pending() && !wxTheApp->HasPendingEvents())
            return;
    }
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return done();
        if (g_started) {
            PumpUntilIdle();
            g_loop->DispatchTimeout(20); // waits for the next event, at most 20 ms
        } else {
            ::usleep(20000);
        }
    }
    return true;
}

std::filesystem::path EditorProgram() {
    return std::filesystem::path(IZAV_BUILD_DIR) / "bin" / "DuvorudIzav";
}

ChildResult RunEditor(const std::map<std::string, std::string>& env,
                      std::chrono::milliseconds limit) {
    ChildResult result;
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        const auto eq = kv.find('=');
        if (eq != std::string::npos)
            all[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (const auto& [k, v] : env) {
        if (v.empty())
            all.erase(k);
        else
            all[k] = v;
    }
    std::vector<std::string> strings;
    for (const auto& [k, v] : all)
        strings.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& s : strings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    char errorsTemplate[] = "/tmp/izav-shell-stderr-XXXXXX";
    const int errFd = ::mkstemp(errorsTemplate);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (errFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    const std::string program = EditorProgram().string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        if (errFd >= 0)
            ::close(errFd);
        ::unlink(errorsTemplate);
        return result;
    }
    int status = 0;
    const bool ended = PumpUntil(
        [&] {
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            return r == pid;
        },
        limit);
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    } else {
        result.exited = WIFEXITED(status);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (errFd >= 0) {
        ::close(errFd);
        std::ifstream in(errorsTemplate);
        std::stringstream ss;
        ss << in.rdbuf();
        result.errors = ss.str();
    }
    ::unlink(errorsTemplate);
    return result;
}

} // namespace izav::test
