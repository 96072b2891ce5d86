// The device link's choice of a remote, shown by the editor's window while
// the library runs on a worker thread (as in the download and upload jobs).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <wx/wx.h>

#include "devicelink/riv4100.h"
#include "devicelink/ui_callbacks.h"
#include "editor/shell/device_link_ui.h"
#include "platform/registry.h"
#include "support/devicelink/fake_udp_peers.h"
#include "support/gui/gui_environment.h"
#include "support/scripted_notifier.h"
#include "support/temp_home.h"

namespace {

// Drives the device link's windows through real wxWidgets events while a library call blocks on a
// worker thread. Fake peers on loopback answer the searches, and settings written before the call
// point the library at their ports. The main thread runs the event loop, where a timer looks for
// the modal window, reads or operates its controls and ends it; the worker then gets its result
// and queues the end of the loop. Values noted by the timer are checked only after the loop has
// ended and the worker is joined. The last test calls the installed callbacks directly, without a
// worker.
sockaddr_in Loopback() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Loopback() leaves the port at zero, so the kernel picks a free one and tests do not compete for
// a fixed number; PortOf() finds out which. The caller owns the descriptor and closes it.
int BoundSocket(int type) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback();
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
}

// The kernel reports the port in network byte order, while the settings need it as an ordinary
// number, hence ntohs.
int PortOf(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

// A remote that answers the search on 127.0.0.1 and notes a transfer connection.
class TinyRemote {
public:
    // Each string is sent as one datagram for each search received. An empty list makes a remote
    // that hears the search and stays silent.
    explicit TinyRemote(std::vector<std::string> replies =
                            {"hostname:gui-remote;ip_address:127.0.0.1;battery_level:90"})
        : m_replies(std::move(replies)), m_udp(BoundSocket(SOCK_DGRAM)),
          m_tcp(BoundSocket(SOCK_STREAM)) {
        ::listen(m_tcp, 1);
        // The thread starts in the constructor's body, when the sockets and the flags that Run()
        // uses are all initialised. The listen call comes before it, so a connection that arrives
        // early waits in the backlog.
        m_thread = std::thread([this] { Run(); });
    }
    // The order matters: the flag ends the loop, the join waits for it, and only then are the
    // descriptors closed. Closing them earlier would take them away from a poll or accept still
    // using them.
    ~TinyRemote() {
        m_stop = true;
        m_thread.join();
        ::close(m_udp);
        ::close(m_tcp);
    }
    int SearchPort() const { return PortOf(m_udp); }
    int TransferPort() const { return PortOf(m_tcp); }
    // Set on the remote's own thread and read by the test, hence atomic.
    std::atomic<bool> connected{false};

private:
    void Run() {
        while (!m_stop) {
            pollfd p[2] = {{m_udp, POLLIN, 0}, {m_tcp, POLLIN, 0}};
            // The 20 ms limit bounds how long the destructor waits, because m_stop is looked at
            // once per round. A timeout (0) and an error (-1) both go back to that check.
            if (::poll(p, 2, 20) <= 0)
                continue;
            if (p[0].revents & POLLIN) {
                char buf[64];
                sockaddr_in from{};
                socklen_t len = sizeof from;
                // Only a datagram of exactly six bytes counts as a search; anything else is
                // dropped without a reply. The replies go to the address the search came from, so
                // the remote needs no reply port of its own.
                if (::recvfrom(m_udp, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from),
                               &len) == 6)
                    for (const std::string& reply : m_replies)
                        ::sendto(m_udp, reply.data(), reply.size(), 0,
                                 reinterpret_cast<sockaddr*>(&from), len);
            }
            if (p[1].revents & POLLIN) {
                const int fd = ::accept(m_tcp, nullptr, nullptr);
                // Accepting is all the test needs to know, so the connection is closed at once and
                // no transfer data is exchanged.
                connected = fd >= 0;
                ::close(fd);
            }
        }
    }
    std::vector<std::string> m_replies;
    int m_udp, m_tcp;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Call it after the TempHome is made and before the library runs. The two ports are read from the
// live sockets, so the remote must already exist and must outlive the library call.
void PointLinkAt(const TinyRemote& remote) {
    auto& store = izav::CRegistryStore::Instance();
    const std::string key = CRegistry::GetUnversionedKey();
    store.WriteText(key, "SearchGroup", "127.0.0.1", true);
    store.WriteDword(key, "SearchPort", static_cast<uint32_t>(remote.SearchPort()), true);
    store.WriteDword(key, "ReplyPort", 0, true);
    store.WriteDword(key, "SearchRounds", 1, true);
    store.WriteDword(key, "SearchIntervalMs", 100, true);
    store.WriteDword(key, "TransferPort", static_cast<uint32_t>(remote.TransferPort()), true);
    store.WriteDword(key, "ReceiveTimeoutMs", 500, true);
    store.WriteDword(key, "VIZMaxSize", 1000, true);
}

// Runs the event loop, `poll` every 50 ms, until the worker ends it; a window
// left open after 15 s is cancelled so that the test cannot hang.
void RunUiUntilTheWorkerEnds(wxTimer& poll) {
    wxTimer guard;
    // Ending the modal window lets the blocked library call return, and the worker can then end
    // the loop. The guard does not stop the loop itself.
    guard.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal())
                d->EndModal(wxID_CANCEL);
    });
    poll.Start(50);
    guard.StartOnce(15000);
    // Returns once the exit queued by the worker has been handled. The timers are stopped straight
    // after, because the handler of `poll` refers to local variables of the test.
    wxTheApp->OnRun();
    poll.Stop();
    guard.Stop();
}

// Runs `work` on a worker thread, as the download and upload jobs call the
// library, while the event loop runs with `poll`.
template <typename Work> void RunOnAWorker(Work work, wxTimer& poll) {
    std::thread worker([&] {
        work();
        // The exit is queued to the main thread instead of being called from the worker. A worker
        // that finishes before the loop has started is covered too, since the queued call waits
        // for the loop.
        wxTheApp->CallAfter([] { wxTheApp->ExitMainLoop(); });
    });
    RunUiUntilTheWorkerEnds(poll);
    // The join must follow the loop: joining first would block the thread that has to run the
    // window the worker is waiting for.
    worker.join();
}

// The modal window of that name once it is on the screen, else null.
wxDialog* ShownModal(const wxString& name) {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(w);
            d && d->GetName() == name && d->IsModal() && d->IsShown())
            return d;
    return nullptr;
}

std::vector<std::string> Entries(const wxListBox& list) {
    std::vector<std::string> entries;
    for (unsigned i = 0; i < list.GetCount(); ++i)
        entries.push_back(list.GetString(i).ToStdString());
    return entries;
}

} // namespace

TEST(DeviceLinkUi, RemoteChoiceFromAWorkerThreadReachesTheWorker) {
    IZAV_REQUIRE_GUI();
    izav::test::TempHome home;
    TinyRemote remote;
    PointLinkAt(remote);
    const std::string file = (home.Root() / "c.viz").string();
    // The transfer after the choice needs a real file to send, so one is written before the worker
    // starts.
    FILE* f = std::fopen(file.c_str(), "wb");
    std::fputs("viz", f);
    std::fclose(f);

    izav::CDeviceLinkUi::Install();

    std::atomic<int> result{-1};
    std::thread worker([&] {
        result = RIV4100_Broadcast(20000);
        // The chosen target is where the transfer goes.
        RIV4100_DownloadCF(file.c_str(), "", "c.viz");
        wxTheApp->CallAfter([] { wxTheApp->ExitMainLoop(); });
    });

    std::vector<std::string> listed;
    // Both flags start at the opposite of what is expected, so the test fails if the timer never
    // reaches the window.
    bool okEnabledBefore = true, okEnabledAfter = false;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* d = dynamic_cast<wxDialog*>(w);
            if (!d || d->GetName() != "LookingForVevaruds" || !d->IsModal())
                continue;
            auto* list = dynamic_cast<wxListBox*>(d->FindWindow(3000));
            auto* ok = d->FindWindow(wxID_OK);
            // A failed check returns from this handler only; the timer ticks on and the guard
            // finally closes the window.
            ASSERT_TRUE(list && ok);
            for (unsigned i = 0; i < list->GetCount(); ++i)
                listed.push_back(list->GetString(i).ToStdString());
            // An empty address field names no remote.
            auto* target = dynamic_cast<wxTextCtrl*>(d->FindWindow(3004));
            ASSERT_TRUE(target);
            // With the field emptied first, the state of OK before and after the selection shows
            // the effect of the selection alone.
            target->SetValue("");
            okEnabledBefore = ok->IsEnabled();
            list->SetSelection(0);
            // SetSelection() changes the row without sending an event, so the event a user's click
            // would cause is built by hand to make the window react.
            wxCommandEvent select(wxEVT_LISTBOX, list->GetId());
            select.SetEventObject(list);
            select.SetInt(0);
            list->GetEventHandler()->ProcessEvent(select);
            okEnabledAfter = ok->IsEnabled();
            wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
            click.SetEventObject(ok);
            ok->GetEventHandler()->ProcessEvent(click);
            // Without the stop, a further tick that still found the window would append the
            // entries to `listed` a second time and break the comparison with one entry.
            poll.Stop();
            return;
        }
    });
    RunUiUntilTheWorkerEnds(poll);
    worker.join();
    izav::CDeviceLinkUi::Uninstall();

    EXPECT_EQ(result, 1);
    EXPECT_EQ(listed, std::vector<std::string>{"gui-remote, 127.0.0.1"});
    EXPECT_FALSE(okEnabledBefore);
    EXPECT_TRUE(okEnabledAfter);
    EXPECT_TRUE(remote.connected);
}

// A host that answers the search with rubbish must not stand in the window
// as the chosen remote: the window opens with nothing chosen, OK off, and
// shows the rubbish without its control characters.
TEST(DeviceLinkUi, RemoteChoiceOpensWithNothingChosen) {
    IZAV_REQUIRE_GUI();
    izav::test::TempHome home;
    // The first reply has no hostname field, an address whose first part, 999, is out of range,
    // and control characters near its start and at its end. The second is a proper remote, so the
    // list must hold both.
    TinyRemote remote({"\xff\x01junk;ip_address:999.1.1.1\x02",
                       "hostname:gui-remote;ip_address:127.0.0.1;battery_level:90"});
    PointLinkAt(remote);
    izav::CDeviceLinkUi::Install();

    std::vector<std::string> listed;
    // -2 is neither a row nor wxNOT_FOUND (-1), so a selection that was never read cannot pass for
    // "nothing chosen".
    int selection = -2, shownTicks = 0;
    std::string field = "unread";
    bool okEnabled = true;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // The counter grows only on ticks that find the window, so the controls are read on the
        // fourth such tick, about 150 ms after the first.
        wxDialog* d = ShownModal("LookingForVevaruds");
        // Give the window a few rounds of events to settle its focus.
        if (!d || ++shownTicks < 4)
            return;
        auto* list = dynamic_cast<wxListBox*>(d->FindWindow(3000));
        auto* target = dynamic_cast<wxTextCtrl*>(d->FindWindow(3004));
        auto* ok = d->FindWindow(wxID_OK);
        ASSERT_TRUE(list && target && ok);
        listed = Entries(*list);
        selection = list->GetSelection();
        field = target->GetValue().ToStdString();
        okEnabled = ok->IsEnabled();
        d->EndModal(wxID_CANCEL);
        poll.Stop();
    });
    // A plain int is enough: the worker writes it, and it is read only after RunOnAWorker() has
    // joined the worker.
    int result = -1;
    RunOnAWorker([&] { result = RIV4100_Broadcast(20000); }, poll);
    izav::CDeviceLinkUi::Uninstall();

    EXPECT_EQ(result, 0); // Cancel
    // Fatal, because the next checks index both entries.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1], "gui-remote, 127.0.0.1");
    EXPECT_EQ(listed[0].find_first_of(std::string("\x01\x02", 2)), std::string::npos) << listed[0];
    EXPECT_EQ(selection, wxNOT_FOUND);
    EXPECT_EQ(field, "");
    EXPECT_FALSE(okEnabled);
}

// With no remote on the network the window still opens (an address can be
// typed) and says that none was found, under the empty list; a window with
// remotes in its list says nothing of the kind.
TEST(DeviceLinkUi, RemoteChoiceSaysWhenNoRemoteAnswered) {
    IZAV_REQUIRE_GUI();
    struct Case {
        const char* name;
        std::vector<std::string> replies;
        bool saysNoneFound;
    };
    const Case cases[] = {
        {"silent network", {}, true},
        {"one remote", {"hostname:gui-remote;ip_address:127.0.0.1;battery_level:90"}, false},
    };
    // Each case gets its own home, remote and installed link, so neither settings nor replies
    // carry over from one to the next.
    for (const Case& c : cases) {
        izav::test::TempHome home;
        TinyRemote remote(c.replies);
        PointLinkAt(remote);
        izav::CDeviceLinkUi::Install();
        bool shown = false, listed = false;
        std::string said;
        wxTimer poll;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            wxDialog* d = ShownModal("LookingForVevaruds");
            if (!d)
                return;
            shown = true;
            auto* list = dynamic_cast<wxListBox*>(d->FindWindow(3000));
            listed = list && list->GetCount() > 0;
            // The label counts only while it is shown. If it is hidden or absent, `said` stays
            // empty, which is what the case with a remote expects.
            if (auto* none = dynamic_cast<wxStaticText*>(d->FindWindow(3001));
                none && none->IsShown())
                said = none->GetLabel().ToStdString();
            d->EndModal(wxID_CANCEL);
            poll.Stop();
        });
        RunOnAWorker([&] { RIV4100_Broadcast(20000); }, poll);
        izav::CDeviceLinkUi::Uninstall();
        EXPECT_TRUE(shown) << c.name;
        EXPECT_EQ(listed, !c.saysNoneFound) << c.name;
        // rfind with position 0 can match only at the start, so this tests a prefix and leaves the
        // rest of the message free.
        if (c.saysNoneFound)
            EXPECT_EQ(said.rfind("No Vevarud was found", 0), 0u) << c.name << ": " << said;
        else
            EXPECT_EQ(said, "") << c.name;
    }
}

// The extender window shows each extender's details whole: none of their
// lines is wrapped or cut, and a host name's control characters show as '?'.
// The remote of the last successful transfer is offered chosen: its entry
// selected, its address in the field, OK on.
TEST(DeviceLinkUi, RemoteChoiceOffersTheLastRemoteChosen) {
    IZAV_REQUIRE_GUI();
    izav::test::TempHome home;
    TinyRemote remote;
    PointLinkAt(remote);
    // The address is the one the running remote answers from, so the test also covers a last
    // remote that is found again by the search.
    izav::CRegistryStore::Instance().WriteText(CRegistry::GetUnversionedKey(), "VevarudIpAddress",
                                               "127.0.0.1", true);
    izav::CDeviceLinkUi::Install();
    int found = -2, last = -2, shownTicks = 0;
    std::string field = "unread";
    bool okEnabled = false;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxDialog* d = ShownModal("LookingForVevaruds");
        if (!d || ++shownTicks < 4)
            return;
        auto* foundList = dynamic_cast<wxListBox*>(d->FindWindow(3000));
        auto* lastList = dynamic_cast<wxListBox*>(d->FindWindow(3003));
        auto* target = dynamic_cast<wxTextCtrl*>(d->FindWindow(3004));
        auto* ok = d->FindWindow(wxID_OK);
        ASSERT_TRUE(foundList && lastList && target && ok);
        found = foundList->GetSelection();
        last = lastList->GetSelection();
        field = target->GetValue().ToStdString();
        okEnabled = ok->IsEnabled();
        d->EndModal(wxID_CANCEL);
        poll.Stop();
    });
    int result = -1;
    RunOnAWorker([&] { result = RIV4100_Broadcast(20000); }, poll);
    izav::CDeviceLinkUi::Uninstall();
    EXPECT_EQ(result, 0); // Cancel
    // The choice stands in one list only: row 0 of the last remotes is selected, while the found
    // list has no selection even though the same address answered.
    EXPECT_EQ(found, wxNOT_FOUND);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(field, "127.0.0.1");
    EXPECT_TRUE(okEnabled);
}

TEST(DeviceLinkUi, ExtenderChoiceShowsTheDetailsWhole) {
    IZAV_REQUIRE_GUI();
    izav::test::TempHome home;
    using izav::test::FakeExtender;
    // The same port goes to the fake extender and into ExtenderReplyPort below; if the two
    // differed, the announcements would go where the library does not listen.
    const int replyPort = izav::test::FreeUdpPort();
    // The second name is written as two literals because b, a and d are hexadecimal digits, which
    // the escape \x01 would otherwise swallow.
    FakeExtender extender({{FakeExtender::Announcement("hub-living-room1", "02:00:00:00:00:01"),
                            FakeExtender::Announcement("\x01"
                                                       "bad",
                                                       "02:00:00:00:00:02")},
                           replyPort});
    auto& store = izav::CRegistryStore::Instance();
    const std::string key = CRegistry::GetUnversionedKey();
    store.WriteText(key, "ExtenderGroup", "127.0.0.1", true);
    store.WriteDword(key, "ExtenderPort", static_cast<uint32_t>(extender.Port()), true);
    store.WriteDword(key, "ExtenderReplyPort", static_cast<uint32_t>(replyPort), true);
    store.WriteDword(key, "ExtenderWaitMs", 300, true);
    izav::CDeviceLinkUi::Install();

    std::vector<std::string> listed, cut;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxDialog* d = ShownModal("Hubbo");
        if (!d)
            return;
        auto* list = dynamic_cast<wxListBox*>(d->FindWindow(3008));
        auto* detail = dynamic_cast<wxStaticText*>(d->FindWindow(3009));
        ASSERT_TRUE(list && detail);
        listed = Entries(*list);
        const wxString text = detail->GetLabel();
        const wxArrayString lines = wxSplit(text, '\n');
        EXPECT_GE(lines.size(), 3u) << text;
        // Each line is measured in the label's own font against the label's width. A wider one is
        // kept in `cut`, so that the failure message can show it.
        for (const wxString& line : lines)
            if (detail->GetTextExtent(line).x > detail->GetSize().x)
                cut.push_back(line.ToStdString());
        // Width alone would miss lines cut off at the bottom, so the label must also have room for
        // three lines of text.
        EXPECT_LE(3 * detail->GetCharHeight(), detail->GetSize().y);
        d->EndModal(wxID_CANCEL);
        poll.Stop();
    });
    int result = -1;
    RunOnAWorker(
        [&] {
            HubboInfo record{};
            result = RIV4100_SelectHubbo(&record);
        },
        poll);
    izav::CDeviceLinkUi::Uninstall();

    EXPECT_EQ(result, 9); // Cancel
    EXPECT_EQ(listed, (std::vector<std::string>{"hub-living-room1", "?bad"}));
    EXPECT_TRUE(cut.empty()) << (cut.empty() ? "" : cut.front());
}

// The library's question and message are the program's own boxes: the
// notifier shows them (with the program's title), line ends made plain.
TEST(DeviceLinkUi, QuestionAndMessageGoThroughTheNotifier) {
    IZAV_REQUIRE_GUI();
    izav::test::ScriptedNotifier notifier;
    // Declared after the notifier it points to, so it is destroyed first and the installed pointer
    // does not outlive its object.
    izav::CScopedNotifier install(&notifier);
    izav::CDeviceLinkUi::Install();
    const RIV4100_UiCallbacks ui = riv4100::GetUiCallbacks();
    ASSERT_NE(ui.askYesNo, nullptr);
    ASSERT_NE(ui.showMessage, nullptr);
    // The answers are queued in the order of the questions: Yes gives 1 for the first, No gives 0
    // for the second.
    notifier.Answer(izav::MsgAnswer::Yes);
    notifier.Answer(izav::MsgAnswer::No);
    EXPECT_EQ(ui.askYesNo(nullptr, "Replace the file?\n\rIt is older."), 1);
    EXPECT_EQ(ui.askYesNo(nullptr, "Again?"), 0);
    ui.showMessage(nullptr, "No Hubbo found.\r\nTry again.");
    izav::CDeviceLinkUi::Uninstall();

    const auto shown = notifier.History();
    ASSERT_EQ(shown.size(), 3u);
    // Both orders of the line end, "\n\r" here and "\r\n" in the message, must become a single
    // "\n" and not two.
    EXPECT_EQ(shown[0].text, "Replace the file?\nIt is older.");
    EXPECT_EQ(shown[0].buttons, izav::MsgButtons::YesNo);
    EXPECT_EQ(shown[0].icon, izav::MsgIcon::Warning);
    EXPECT_EQ(shown[2].text, "No Hubbo found.\nTry again.");
    EXPECT_EQ(shown[2].buttons, izav::MsgButtons::OK);
    EXPECT_EQ(shown[2].icon, izav::MsgIcon::Information);
}
