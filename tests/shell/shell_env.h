// The real editor program as a child process of a test, with its own
// environment, while the test's wx application keeps running (the harness
// of tests/support/gui).
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace izav::test {

struct ChildResult {
    bool exited = false; // false: still running at the limit (then killed)
    int status = -1;     // the exit code
    std::string errors;  // what it wrote to standard error
};

// The built editor, started with the environment changed by `env` (an
// empty value removes the variable) and the command line `arguments`; killed
// when it is still running at the end.
class CRunningEditor {
public:
    explicit CRunningEditor(const std::map<std::string, std::string>& env,
                            const std::vector<std::string>& arguments = {});
    ~CRunningEditor();
    CRunningEditor(const CRunningEditor&) = delete;
    CRunningEditor& operator=(const CRunningEditor&) = delete;

    bool IsStarted() const { return m_pid > 0; }
    // Waits for the end, pumping the wx events meanwhile.
    ChildResult Wait(std::chrono::milliseconds limit = std::chrono::seconds(30));

private:
    int m_pid = -1;
    int m_errFd = -1;
    std::string m_errorsFile;
};

// Runs the built editor with the environment changed by `env` (an empty
// value removes the variable), pumping the wx events while it runs.
ChildResult RunEditor(const std::map<std::string, std::string>& env,
                      const std::vector<std::string>& arguments = {},
                      std::chrono::milliseconds limit = std::chrono::seconds(30));

std::filesystem::path EditorProgram();

// A display of its own under a window manager (Xvfb with openbox), where
// the program a test starts meets what a desktop does with its windows:
// frames, windows shown later than asked, the focus given to new windows.
// Both go with the object.
class CManagedDisplay {
public:
    CManagedDisplay();
    ~CManagedDisplay();
    CManagedDisplay(const CManagedDisplay&) = delete;
    CManagedDisplay& operator=(const CManagedDisplay&) = delete;

    // The display's name (":N") once the manager runs on it; empty when
    // the server or the manager could not start, Failure() says why.
    const std::string& Name() const { return m_name; }
    const std::string& Failure() const { return m_failure; }

private:
    int m_server = -1;
    int m_manager = -1;
    std::string m_name;
    std::string m_failure;
    std::filesystem::path m_ready;
};

// The whole content of `file`; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);

} // namespace izav::test
