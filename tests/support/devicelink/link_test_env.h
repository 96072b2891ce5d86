// The set-up of a device link test: a private settings file whose network
// values point at 127.0.0.1 and the test's own ports, with short time-outs,
// and scripted answers for the library's dialogs. Inside a test that already
// made a TempHome the values go into that one's settings file.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devicelink/riv4100.h"
#include "support/temp_home.h"

namespace izav::test {

class LinkTestEnv {
public:
    LinkTestEnv();
    ~LinkTestEnv();

    void SetDword(const std::string& name, uint32_t value);
    void SetText(const std::string& name, const std::string& text);
    void Remove(const std::string& name); // a DWORD value then reads as missing
    std::string Text(const std::string& name);

    // The transfer goes to 127.0.0.1:port.
    void UseRemote(int port);
    const TempHome& Home() const { return *m_home; }

private:
    std::optional<TempHome> m_own;
    const TempHome* m_home;
};

// Answers the library's questions from a script and records what it was
// shown. Installs its callbacks while it lives.
class ScriptedLinkUi {
public:
    ScriptedLinkUi();
    ~ScriptedLinkUi();

    // chooseRemote: "" cancels; "#n" takes the n-th listed remote; anything
    // else is typed into the address field.
    std::deque<std::string> remoteAnswers;
    std::deque<bool> yesNoAnswers; // then No
    int extenderAnswer = 1;        // 1 OK, 0 Cancel
    int extenderSelect = 0;        // the index shown selected last

    std::vector<std::string> entries; // list entries of the last remote choice
    std::vector<std::string> senders;
    std::string lastAddress;
    std::vector<std::string> questions;
    std::vector<std::string> messages;
    std::vector<std::string> extenderHosts;
    std::vector<std::string> extenderDetails;
    int remoteChoices = 0;

private:
    std::mutex m_mutex;
};

} // namespace izav::test
