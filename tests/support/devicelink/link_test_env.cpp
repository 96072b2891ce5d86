/*
 * Prepares the settings and the dialog answers for a device link test. LinkTestEnv writes loopback
 * addresses and short waits into the settings store, and its setters let a test change single
 * values afterwards. ScriptedLinkUi registers the static callbacks below with itself as context;
 * each casts that context back, records what it was shown and takes its answer from the script.
 * Both destructors clear the callbacks, so none is left pointing at a dead object.
 */
#include "support/devicelink/link_test_env.h"

#include <cstring>

#include "devicelink/riv4100_app.h"
#include "devicelink/vevarud_session.h"
#include "platform/registry.h"

namespace izav::test {

namespace {
std::string Key() {
    return CRegistry::GetUnversionedKey();
}
} // namespace

LinkTestEnv::LinkTestEnv() {
    if (!TempHome::Current())
        m_own.emplace();
    // Read after the emplace, so it covers both cases: a home the test already had, or the one
    // owned here.
    m_home = TempHome::Current();
    auto& store = CRegistryStore::Instance();
    store.WriteText(Key(), "SearchGroup", "127.0.0.1", true);
    store.WriteText(Key(), "ExtenderGroup", "127.0.0.1", true);
    SetDword("ReplyPort", 0);
    SetDword("SearchPort", 9); // unused unless a test sets its fake's port
    SetDword("ExtenderPort", 9);
    SetDword("SearchRounds", 2);
    SetDword("SearchIntervalMs", 100);
    SetDword("ReceiveTimeoutMs", 400);
    SetDword("ExtenderWaitMs", 300);
    SetDword("VIZMaxSize", 32u * 1024 * 1024);
}

LinkTestEnv::~LinkTestEnv() {
    RIV4100_SetUiCallbacks(nullptr);
}

void LinkTestEnv::SetDword(const std::string& name, uint32_t value) {
    CRegistryStore::Instance().WriteDword(Key(), name, value, true);
}

void LinkTestEnv::SetText(const std::string& name, const std::string& text) {
    CRegistryStore::Instance().WriteText(Key(), name, text, true);
}

void LinkTestEnv::Remove(const std::string& name) {
    // The store has no delete: a text value of the wrong kind reads as missing
    // for a DWORD.
    CRegistryStore::Instance().WriteText(Key(), name, "", true);
}

// A missing value and an empty one both give an empty string. The raw value is cut at its first
// NUL, so the bytes "ab\0" read as "ab".
std::string LinkTestEnv::Text(const std::string& name) {
    const auto raw = CRegistryStore::Instance().ReadRaw(Key(), name);
    if (!raw)
        return {};
    std::string t = *raw;
    if (const auto z = t.find('\0'); z != std::string::npos)
        t.resize(z);
    return t;
}

// The port goes through the settings but the address goes straight into the session, so both must
// be set to reach the fake.
void LinkTestEnv::UseRemote(int port) {
    SetDword("TransferPort", static_cast<uint32_t>(port));
    riv4100::TheSession().SetIpAddress("127.0.0.1");
}

namespace {

int ChooseRemote(void* ctx, const RIV4100_RemoteChoice* choice, char* address, int size) {
    auto* ui = static_cast<ScriptedLinkUi*>(ctx);
    ui->remoteChoices++;
    // Only the latest choice is kept, while remoteChoices counts them all.
    ui->entries.clear();
    ui->senders.clear();
    for (int i = 0; i < choice->count; ++i) {
        ui->entries.push_back(choice->remotes[i].entry);
        ui->senders.push_back(choice->remotes[i].sender);
    }
    ui->lastAddress = choice->lastAddress;
    // The answer is copied before pop_front destroys the element. A script that has run out acts
    // like "" and cancels.
    std::string answer = ui->remoteAnswers.empty() ? "" : ui->remoteAnswers.front();
    if (!ui->remoteAnswers.empty())
        ui->remoteAnswers.pop_front();
    if (answer.empty())
        return 0;
    // The index counts from 0: with two remotes "#1" takes the second, and "#2" gives an empty
    // address but still returns 1.
    if (answer[0] == '#') {
        const int n = std::stoi(answer.substr(1));
        answer = n < choice->count ? choice->remotes[n].address : "";
    }
    std::strncpy(address, answer.c_str(), static_cast<size_t>(size) - 1);
    return 1;
}

int AskYesNo(void* ctx, const char* text) {
    auto* ui = static_cast<ScriptedLinkUi*>(ctx);
    ui->questions.push_back(text);
    // The emptiness test comes first because front() on an empty deque is undefined.
    const bool yes = !ui->yesNoAnswers.empty() && ui->yesNoAnswers.front();
    if (!ui->yesNoAnswers.empty())
        ui->yesNoAnswers.pop_front();
    return yes ? 1 : 0;
}

int ChooseExtender(void* ctx, const HubboInfo* records, const char* const* details, int count,
                   int* selected) {
    auto* ui = static_cast<ScriptedLinkUi*>(ctx);
    // These lists grow over successive calls, unlike those of ChooseRemote. The selection is
    // written even when the scripted answer is Cancel.
    for (int i = 0; i < count; ++i) {
        ui->extenderHosts.push_back(records[i].hostName);
        ui->extenderDetails.push_back(details[i]);
    }
    *selected = ui->extenderSelect;
    return ui->extenderAnswer;
}

void ShowMessage(void* ctx, const char* text) {
    static_cast<ScriptedLinkUi*>(ctx)->messages.push_back(text);
}

} // namespace

ScriptedLinkUi::ScriptedLinkUi() {
    const RIV4100_UiCallbacks cb{this, ChooseRemote, AskYesNo, ChooseExtender, ShowMessage};
    RIV4100_SetUiCallbacks(&cb);
}

ScriptedLinkUi::~ScriptedLinkUi() {
    RIV4100_SetUiCallbacks(nullptr);
}

} // namespace izav::test
