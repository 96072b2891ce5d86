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

#include "support/gui/gui_environment.h"

extern char** environ;

namespace izav::test {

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
