// Scenarios of the remote on the network: the open configuration downloaded
// to a fake remote on loopback and uploaded back through the program's own
// commands and windows (the search, the choice of a remote, the progress
// window), and a remote that drops the connection in the middle of a
// download or an upload. Each ends with the model, the history, the bytes on
// the wire and the working folders checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/listbox.h>
#include <wx/wx.h>

#include "e2e_fixture.h"
#include "e2e_steps.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/undo_redo.h"
#include "editor/docview/command_ids.h"
#include "editor/model/folder_page.h"
#include "editor/shell/config_edit_app.h"
#include "editor/shell/main_frame.h"
#include "editor/views/child_frame.h"
#include "editor/views/tree/tree_view.h"
#include "platform/app_paths.h"
#include "platform/registry.h"
#include "support/devicelink/fake_remote.h"
#include "support/devicelink/fake_udp_peers.h"
#include "support/devicelink/link_files.h"
#include "support/documents/history_checks.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_driver.h"
#include "support/gui/pixels.h"

namespace fs = std::filesystem;

using namespace izav::test;

namespace {

// The ids of the list and the address field of "Looking for Vevaruds".
constexpr int kFoundListId = 3000;
constexpr int kTargetFieldId = 3004;

// The working folders a transfer uses under the application folder.
const char* const kWorkingFolders[] = {"DATA", "DATA_DOWNLOAD", "DATA_UPLOAD", "SIMULATOR"};

std::string SearchReply() {
    return "hostname:fake-remote;ip_address:127.0.0.1;battery_level:80;device_type:t;"
           "version:1.6.0";
}

std::string FilenameAnswer(const std::string& name) {
    char head[32];
    std::snprintf(head, sizeof head, "FILENAME:%04zu:", name.size());
    return head + name;
}

// The network as the editor sees it in these scenarios: a remote on
// 127.0.0.1 that answers the search, and the transfer port of the fake
// remote in force. The time-outs are generous (the scenarios also run under
// the sanitizer on a busy machine); the search takes its rounds in full, so
// they stay short.
class LoopbackNetwork {
public:
    LoopbackNetwork() : m_search(FakeSearchRemote::Options{{SearchReply()}, false, {}, 0}) {
        auto& store = izav::CRegistryStore::Instance();
        const std::string key = CRegistry::GetUnversionedKey();
        store.WriteText(key, "SearchGroup", "127.0.0.1", true);
        Dword("SearchPort", static_cast<uint32_t>(m_search.Port()));
        Dword("ReplyPort", 0);
        Dword("SearchRounds", 3);
        Dword("SearchIntervalMs", 500);
        Dword("ReceiveTimeoutMs", 30000);
        Dword("VIZMaxSize", 32u * 1024 * 1024);
        // The remote is set up as connected in the options.
        CRegistry().SaveRegistryValue("Connection", 1);
    }
    void UseRemote(const FakeRemote& remote) {
        Dword("TransferPort", static_cast<uint32_t>(remote.Port()));
    }
    int Pings() const { return m_search.Pings(); }

private:
    static void Dword(const char* name, uint32_t value) {
        izav::CRegistryStore::Instance().WriteDword(CRegistry::GetUnversionedKey(), name, value,
                                                    true);
    }
    FakeSearchRemote m_search;
};

// A message box is GTK's own dialog, which ends only through its response
// (EndModal cannot end it): a test that meets one where it expected another
// window fails, and does not hang on it.
void EndMessageBox(wxDialog* box) {
    constexpr int kGtkResponseCancel = -6;
    using Respond = void (*)(void* dialog, int response);
    // GTK's own, loaded with the toolkit.
    static const auto respond =
        reinterpret_cast<Respond>(::dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    if (respond)
        respond(box->GetHandle(), kGtkResponseCancel);
}

// "Looking for Vevaruds" answered as a user does it: the first remote found
// picked in the list (which fills the address field), then OK. A window with
// nothing found is cancelled, and the test fails.
std::function<void(wxDialog*)> ChooseFirstRemote(const std::string& scenario) {
    return [scenario](wxDialog* d) {
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(d)) {
            ADD_FAILURE() << "a message in place of the choice: "
                          << box->GetMessage().utf8_string();
            EndMessageBox(d);
            return;
        }
        EXPECT_EQ(d->GetTitle().utf8_string(), "Looking for Vevaruds");
        auto* found = dynamic_cast<wxListBox*>(d->FindWindow(kFoundListId));
        auto* target = dynamic_cast<wxTextCtrl*>(d->FindWindow(kTargetFieldId));
        wxWindow* ok = d->FindWindow(wxID_OK);
        if (!found || !target || !ok || found->GetCount() == 0) {
            ADD_FAILURE() << "no remote to choose";
            d->EndModal(wxID_CANCEL);
            return;
        }
        EXPECT_EQ(found->GetString(0).utf8_string(), "fake-remote, 127.0.0.1");
        found->SetSelection(0);
        wxCommandEvent select(wxEVT_LISTBOX, found->GetId());
        select.SetEventObject(found);
        select.SetInt(0);
        found->ProcessWindowEvent(select);
        EXPECT_EQ(target->GetValue(), "127.0.0.1");
        // The picture only: a moment's pumping lets GTK draw the window.
        PumpUntil([] { return false; }, std::chrono::milliseconds(300));
        SaveImage(CaptureWindow(d), "e2e-" + scenario + "-remote-choice");
        if (!ok->IsEnabled()) {
            ADD_FAILURE() << "OK stays greyed with an address in the field";
            d->EndModal(wxID_CANCEL);
            return;
        }
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(ok);
        ok->ProcessWindowEvent(click);
    };
}

bool IsProgressWindow(const CShownModal& shown) {
    return shown.className.find("CDlgProgress") != std::string::npos;
}

// The dialogs still on the screen (none once a command has ended).
std::vector<std::string> DialogsLeft() {
    std::vector<std::string> left;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsShown())
            left.push_back(d->GetTitle().utf8_string());
    return left;
}

// How a transfer command ends as the user sees it.
enum class Ending {
    Message, // a message box, answered with OK
    Load,    // the fetched configuration loads under its own progress window
};

// A transfer command as the user gives it, its windows answered: the
// progress window, the choice of the remote, then its ending. Checks that
// the progress window came first and that no window stays; answers the
// windows that came, in order.
std::vector<CShownModal> Transfer(CModalDriver& modals, int command, const std::string& scenario,
                                  Ending ending) {
    const size_t before = modals.Shown().size();
    modals.Watch([](wxDialog*) {}).Drive(ChooseFirstRemote(scenario));
    if (ending == Ending::Message)
        modals.AnswerMessage(wxID_OK);
    else
        modals.Watch([](wxDialog*) {});
    E2eSession::Send(command);
    PumpUntil([&] { return modals.Pending() == 0 && DialogsLeft().empty(); });
    EXPECT_EQ(modals.Pending(), 0u);
    EXPECT_EQ(DialogsLeft(), std::vector<std::string>{});
    const std::vector<CShownModal> shown(modals.Shown().begin() + static_cast<long>(before),
                                         modals.Shown().end());
    EXPECT_TRUE(!shown.empty() && IsProgressWindow(shown.front()));
    return shown;
}

size_t MessagesIn(const std::vector<CShownModal>& shown) {
    return static_cast<size_t>(std::count_if(shown.begin(), shown.end(), [](const CShownModal& m) {
        return m.className == "wxMessageDialog";
    }));
}

// A transfer that fails after the choice of the remote: exactly one
// message, the library's reason as it tells it. Answers the message.
std::string FailingTransfer(CModalDriver& modals, int command, const std::string& scenario) {
    const auto shown = Transfer(modals, command, scenario, Ending::Message);
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(MessagesIn(shown), 1u);
    const std::string message = shown.empty() ? std::string() : shown.back().message;
    EXPECT_EQ(message, LinkLastError());
    return message;
}

void ExpectWorkingFoldersEmpty() {
    for (const char* name : kWorkingFolders) {
        const fs::path folder = izav::ApplicationFolder() / izav::WorkingFolderName(name);
        std::error_code ec;
        EXPECT_TRUE(!fs::exists(folder, ec) || fs::is_empty(folder, ec))
            << name << " holds " << fs::directory_iterator(folder, ec)->path();
    }
}

// What a user can see of a document's state: its model, whether it is
// modified, and how far its history reaches.
struct DocumentState {
    std::string model;
    bool modified;
    bool canUndo, canRedo;
    bool operator==(const DocumentState&) const = default;
};

DocumentState StateOf(CDocRIV4100& doc) {
    return {ModelSnapshot(doc), doc.GetModified(), doc.GetUndoRedo().CanUndo(),
            doc.GetUndoRedo().CanRedo()};
}

// A configuration with a device and a page of its own, saved once under
// `file` (saving gives its buttons and keys without actions their dummy
// delay, as a download would).
CDocRIV4100* SavedConfiguration(CModalDriver& modals, const fs::path& file) {
    CDocRIV4100* doc = NewConfigurationWithDevicePage(modals);
    if (!doc)
        return nullptr;
    modals.ChooseFile(file).Watch([](wxDialog*) {});
    E2eSession::Send(ID_FILE_SAVEAS_DOC);
    PumpUntil([&] { return !doc->GetModified(); });
    return doc->GetModified() ? nullptr : doc;
}

// A scenario with the remote on the network.
class E2eRemote : public E2e {
protected:
    void SetUp() override {
        E2e::SetUp();
        m_network.emplace();
    }
    std::optional<LoopbackNetwork> m_network;
};

// Scenario 4: the open configuration downloaded to the remote and uploaded
// back, through Download and Upload with their windows.
TEST_F(E2eRemote, DownloadToTheRemoteAndUploadBack) {
    const fs::path folder = E2eSession::Workspace("scenario4");
    CDocRIV4100* doc = SavedConfiguration(m_modals, folder / "living room.viz");
    ASSERT_NE(doc, nullptr);
    E2eSession::Shot("s4", "saved");
    ASSERT_TRUE(E2eSession::Enabled(ID_DOWNLOAD));

    // Download: the progress window, the choice of the remote, "Download Ok".
    std::string received;
    {
        FakeRemote remote;
        m_network->UseRemote(remote);
        const auto shown = Transfer(m_modals, ID_DOWNLOAD, "s4-download", Ending::Message);
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[2].message, "Download Ok");
        EXPECT_EQ(MessagesIn(shown), 1u);
        EXPECT_GE(m_network->Pings(), 1);

        ASSERT_TRUE(remote.WaitSessions(1, 60000));
        const auto sessions = remote.Sessions();
        ASSERT_EQ(sessions.size(), 1u);
        const RemoteSession& session = sessions[0];
        received = session.data;
        EXPECT_TRUE(session.endedByEditor);
        EXPECT_NE(std::find(session.commands.begin(), session.commands.end(),
                            FilenameAnswer("living room.viz")),
                  session.commands.end());
        // Whole chunks, the last one short.
        ASSERT_FALSE(session.chunkSizes.empty());
        for (size_t i = 0; i + 1 < session.chunkSizes.size(); ++i)
            EXPECT_EQ(session.chunkSizes[i], 1024u) << i;
        EXPECT_LT(session.chunkSizes.back(), 1024u);
    }
    // What the remote got is the configuration as the download saved it:
    // the copy it keeps for recovery, and the model as it is now.
    EXPECT_EQ(received, ReadAll(izav::WorkingFolder("RECOVERY") / "recovery.viz"));
    ASSERT_GT(received.size(), 0u);
    EXPECT_FALSE(doc->GetModified());
    ExpectWorkingFoldersEmpty();
    // The copy this download keeps is no earlier run's left-over: the
    // recovery offer (the welcome step's, whenever it comes) asks nothing.
    EXPECT_FALSE(E2eSession::App().OpenRecoveryFile());
    // A normal end removes it: it is for a run that does not get there.
    EXPECT_FALSE(E2eSession::App().KeepsRecoveryAtExit());
    const std::string sent = ModelSnapshot(*doc);
    E2eSession::Shot("s4", "downloaded");

    // Upload: the remote sends the same bytes back under its name.
    {
        RemoteScript script;
        script.filenameAnswer = FilenameAnswer("living room.viz");
        script.uploadStream = RemoteScript::MakeUploadStream(received);
        FakeRemote remote(script);
        m_network->UseRemote(remote);
        // The fetched file loads under a progress window of its own.
        const auto shown = Transfer(m_modals, ID_FILE_UPLOAD, "s4-upload", Ending::Load);
        EXPECT_EQ(shown.size(), 3u);
        EXPECT_EQ(MessagesIn(shown), 0u);
        ASSERT_TRUE(remote.WaitSessions(1, 60000));
        EXPECT_TRUE(remote.Sessions().at(0).endedByEditor);
    }
    ASSERT_EQ(E2eSession::Documents().size(), 2u);
    CDocRIV4100* uploaded = E2eSession::Documents().back();
    EXPECT_EQ(ModelSnapshot(*uploaded), sent);
    EXPECT_TRUE(CheckLinkInvariant(*uploaded).empty());
    EXPECT_EQ(uploaded->GetFileName(), "living room.viz");
    // Fetched, not yet saved anywhere.
    EXPECT_TRUE(uploaded->GetModified());
    EXPECT_TRUE(uploaded->IsSaveAsRequired());
    EXPECT_NE(E2eSession::ChildOf(uploaded), nullptr);
    ExpectWorkingFoldersEmpty();
    E2eSession::Shot("s4", "uploaded");
}

// Scenario 6, the remote's part: the connection dropped in the middle of the
// download's data gives one message, and the document, its history and the
// working folders stay as they were.
TEST_F(E2eRemote, RemoteDroppingMidDownloadGivesOneMessageAndKeepsTheDocument) {
    const fs::path folder = E2eSession::Workspace("scenario6-remote");
    const fs::path file = folder / "den.viz";
    CDocRIV4100* doc = SavedConfiguration(m_modals, file);
    ASSERT_NE(doc, nullptr);
    // An edit after the save: the document is modified and has a history.
    CFrameBase* child = E2eSession::ChildOf(doc);
    ASSERT_NE(child, nullptr);
    SelectInTree(*child->GetTreeView(), "New Device");
    E2eSession::Send(ID_INSERT_PAGE);
    const DocumentState before = StateOf(*doc);
    ASSERT_TRUE(before.modified);
    ASSERT_TRUE(before.canUndo);
    const std::string onDisk = ReadAll(file);
    ASSERT_GT(onDisk.size(), 1024u); // the remote drops after the first chunk
    E2eSession::Shot("s6r", "edited");

    RemoteScript script;
    script.closeAfterDataBytes = 1024;
    FakeRemote remote(script);
    m_network->UseRemote(remote);
    EXPECT_NE(FailingTransfer(m_modals, ID_DOWNLOAD, "s6r"), "Download Ok");
    ASSERT_TRUE(remote.WaitSessions(1, 60000));
    EXPECT_EQ(remote.Sessions().at(0).data.size(), 1024u);
    E2eSession::Shot("s6r", "dropped");

    EXPECT_EQ(StateOf(*doc), before);
    EXPECT_EQ(ReadAll(file), onDisk);
    EXPECT_EQ(E2eSession::Documents().size(), 1u);
    ExpectWorkingFoldersEmpty();
    // The history still works on the document as it was.
    E2eSession::Send(ID_EDIT_UNDO_DOC);
    EXPECT_EQ(Device(*doc, 2)->GetNrOfFolders(), 1);
}

// The same remote dropping the connection in the middle of an upload: one
// message, no new window, nothing of the half-received file left.
TEST_F(E2eRemote, RemoteDroppingMidUploadGivesOneMessageAndNoWindow) {
    const fs::path folder = E2eSession::Workspace("scenario6-upload");
    CDocRIV4100* doc = SavedConfiguration(m_modals, folder / "hall.viz");
    ASSERT_NE(doc, nullptr);
    const DocumentState before = StateOf(*doc);
    const std::string configuration = ReadAll(folder / "hall.viz");

    RemoteScript script;
    script.filenameAnswer = FilenameAnswer("hall.viz");
    script.uploadStream = RemoteScript::MakeUploadStream(configuration);
    script.uploadSendLimit = script.uploadStream.size() / 2;
    FakeRemote remote(script);
    m_network->UseRemote(remote);
    FailingTransfer(m_modals, ID_FILE_UPLOAD, "s6u");
    ASSERT_TRUE(remote.WaitSessions(1, 60000));
    E2eSession::Shot("s6u", "dropped");

    ASSERT_EQ(E2eSession::Documents().size(), 1u);
    EXPECT_EQ(StateOf(*doc), before);
    ExpectWorkingFoldersEmpty();
}

} // namespace
