// What the shell's tests share: one wx application for the whole test
// program (started once, as the program does), a pump that runs what is
// pending for the user-interface thread, and a way to start the real editor
// program as a child process with its own environment.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace izav::test {

bool IsGuiStarted();
void PumpUntilIdle();
// Pumps until `done` answers true or `limit` has passed; the last answer.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(20));

struct ChildResult {
    bool exited = false; // false: still running at the limit (then killed)
    int status = -1;     // the exit code
    std::string errors;  // what it wrote to standard error
};

// Runs the built editor with the environment changed by `env` (an empty
// value removes the variable), pumping the wx events while it runs.
ChildResult RunEditor(const std::map<std::string, std::string>& env,
                      std::chrono::milliseconds limit = std::chrono::seconds(30));

std::filesystem::path EditorProgram();

} // namespace izav::test

#define IZAV_REQUIRE_SHELL_GUI()                                                                   \
    do {                                                                                           \
        if (!::izav::test::IsGuiStarted())                                                         \
            GTEST_SKIP() << "no display";                                                          \
    } while (0)
