/*
 * Starts the editor, or a virtual display with a window manager, as child processes and makes sure
 * they are ended and reaped. Both ways build the child's environment from this process's own plus
 * the caller's changes, then spawn. Waiting goes through PumpUntil, so the test's wx events are
 * handled while a child runs. A process id of -1 stands for "no child" throughout, which lets the
 * clean-up run after a failed start or a finished wait. The editor's standard error goes to a
 * temporary file that is read back once the child has ended.
 */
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

// The map leaves one entry for each name: with DISPLAY=:0 inherited and ":5" in `env`, the child
// gets DISPLAY=:5 alone. An empty value drops the name, so a child cannot be given a variable that
// is set but empty.
std::vector<std::string> ChildEnvironment(const std::map<std::string, std::string>& env) {
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        // Split at the first '=', because a value may contain more of them.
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
    // envp points into the buffers of these strings, so the vector must stay unchanged and alive
    // until the spawn call returns.
    std::vector<std::string> strings = ChildEnvironment(env);
    std::vector<char*> envp;
    for (auto& s : strings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    // mkstemp writes the final name over the X's, so this has to be a writable array, and the name
    // is taken from it only afterwards.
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
    // posix_spawn returns an error number, not -1, so anything but 0 is a failure.
    if (::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

CRunningEditor::~CRunningEditor() {
    // After Wait() the id is -1 and no signal is sent; the number may belong to another process by
    // then.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_errFd >= 0)
        ::close(m_errFd);
    ::unlink(m_errorsFile.c_str());
}

// Gives a result once: a second call, or one after a failed start, returns the default with exited
// false and status -1.
ChildResult CRunningEditor::Wait(std::chrono::milliseconds limit) {
    ChildResult result;
    if (m_pid <= 0)
        return result;
    int status = 0;
    // With WNOHANG waitpid returns 0 while the child runs. The call that returns its id has also
    // reaped it and filled `status`.
    const bool ended =
        PumpUntil([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, limit);
    if (!ended) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
    } else {
        // A child ended by a signal also reads as exited false with status -1, just like one
        // killed at the limit.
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

namespace {

// Starts `argv` with `env` changed, the standard streams of this process
// but a descriptor `fd` given the child as descriptor `as` (-1: none); the
// process id, or -1.
int Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
          int fd = -1, int as = -1) {
    std::vector<std::string> strings = ChildEnvironment(env);
    std::vector<char*> envp;
    for (auto& s : strings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // What they say is theirs: the test's own output stays readable.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The actions run in the order they were added. The copy made by dup2 stays open across the
    // exec even when `fd` itself is marked close-on-exec.
    if (fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, fd, as);
    int pid = -1;
    if (::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void Stop(int& pid) {
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

// waitpid gives 0 only for a living child. One that has just ended is reaped here, and later calls
// get an error, so the answer stays false.
bool Runs(int pid) {
    return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0;
}

} // namespace

CManagedDisplay::CManagedDisplay() {
    // The server names its display on a pipe once it accepts clients.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        m_failure = "no pipe";
        return;
    }
    // Xvfb picks a free display itself and writes its number and a newline to descriptor 3, the
    // pipe's writing end.
    m_server =
        Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {},
              pipeFds[1], 3);
    ::close(pipeFds[1]);
    std::string number;
    ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    // Reads do not block, so a pass with nothing to read goes back to pumping. Digits add up over
    // the passes: '9', '9', newline gives "99".
    PumpUntil([&] {
        char c = 0;
        while (::read(pipeFds[0], &c, 1) == 1)
            if (c == '\n')
                return true;
            else
                number += c;
        return !Runs(m_server);
    });
    ::close(pipeFds[0]);
    if (m_server <= 0 || number.empty() || !Runs(m_server)) {
        m_failure = "Xvfb does not start";
        Stop(m_server);
        return;
    }
    const std::string name = ":" + number;
    // The manager is up once it has run its start-up command.
    char readyTemplate[] = "/tmp/izav-wm-ready-XXXXXX";
    const int readyFd = ::mkstemp(readyTemplate);
    if (readyFd >= 0)
        ::close(readyFd);
    m_ready = readyTemplate;
    // Only the unique name is wanted: the file must be gone before the manager starts, as its
    // reappearance is the sign that the start-up command has run.
    std::filesystem::remove(m_ready);
    m_manager = Spawn({"openbox", "--sm-disable", "--startup", "touch " + m_ready.string()},
                      {{"DISPLAY", name}});
    if (!PumpUntil([&] { return std::filesystem::exists(m_ready) || !Runs(m_manager); }) ||
        !Runs(m_manager)) {
        m_failure = "openbox does not start on " + name;
        Stop(m_manager);
        Stop(m_server);
        return;
    }
    // Set last, so that a name that is not empty means both processes came up.
    m_name = name;
}

CManagedDisplay::~CManagedDisplay() {
    // The manager is a client of the server, so it goes first, while its display still exists.
    Stop(m_manager);
    Stop(m_server);
    std::error_code ec;
    std::filesystem::remove(m_ready, ec);
}

ChildResult RunEditor(const std::map<std::string, std::string>& env,
                      const std::vector<std::string>& arguments, std::chrono::milliseconds limit) {
    CRunningEditor editor(env, arguments);
    return editor.Wait(limit);
}

} // namespace izav::test
