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

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

namespace {

std::vector<std::string> ChildEnvironment(const std::map<std::string, std::string>& env) {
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
    return strings;
}

} // namespace

CRunningEditor::CRunningEditor(const std::map<std::string, std::string>& env,
                               const std::vector<std::string>& arguments) {
    std::vector<std::string> strings = ChildEnvironment(env);
    std::vector<char*> envp;
    for (auto& s : strings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    char errorsTemplate[] = "/tmp/izav-shell-stderr-XXXXXX";
    m_errFd = ::mkstemp(errorsTemplate);
    m_errorsFile = errorsTemplate;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (m_errFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, m_errFd, 2);
    const std::string program = EditorProgram().string();
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

CRunningEditor::~CRunningEditor() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_errFd >= 0)
        ::close(m_errFd);
    ::unlink(m_errorsFile.c_str());
}

ChildResult CRunningEditor::Wait(std::chrono::milliseconds limit) {
    ChildResult result;
    if (m_pid <= 0)
        return result;
    int status = 0;
    const bool ended =
        PumpUntil([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, limit);
    if (!ended) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
    } else {
        result.exited = WIFEXITED(status);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    m_pid = -1;
    std::ifstream in(m_errorsFile);
    std::stringstream ss;
    ss << in.rdbuf();
    result.errors = ss.str();
    return result;
}

ChildResult RunEditor(const std::map<std::string, std::string>& env,
                      const std::vector<std::string>& arguments, std::chrono::milliseconds limit) {
    CRunningEditor editor(env, arguments);
    return editor.Wait(limit);
}

} // namespace izav::test
