// The device link's choice of a remote, shown by the editor's window while
// the library runs on a worker thread (as in the download and upload jobs).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <wx/wx.h>

#include "devicelink/riv4100.h"
#include "editor/shell/device_link_ui.h"
#include "platform/registry.h"
#include "support/gui/gui_environment.h"
#include "support/temp_home.h"

namespace {

sockaddr_in Loopback() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int BoundSocket(int type) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback();
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
}

int PortOf(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

// A remote that answers the search on 127.0.0.1 and notes a transfer connection.
class TinyRemote {
public:
    TinyRemote() : m_udp(BoundSocket(SOCK_DGRAM)), m_tcp(BoundSocket(SOCK_STREAM)) {
        ::listen(m_tcp, 1);
        m_thread = std::thread([this] { Run(); });
    }
    ~TinyRemote() {
        m_stop = true;
        m_thread.join();
        ::close(m_udp);
        ::close(m_tcp);
    }
    int SearchPort() const { return PortOf(m_udp); }
    int TransferPort() const { return PortOf(m_tcp); }
    std::atomic<bool> connected{false};

private:
    void Run() {
        const std::string reply = "hostname:gui-remote;ip_address:127.0.0.1;battery_level:90";
        while (!m_stop) {
            pollfd p[2] = {{m_udp, POLLIN, 0}, {m_tcp, POLLIN, 0}};
            if (::poll(p, 2, 20) <= 0)
                continue;
            if (p[0].revents & POLLIN) {
                char buf[64];
                sockaddr_in from{};
                socklen_t len = sizeof from;
                if (::recvfrom(m_udp, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from),
                               &len) == 6)
                    ::sendto(m_udp, reply.data(), reply.size(), 0,
                             reinterpret_cast<sockaddr*>(&from), len);
            }
            if (p[1].revents & POLLIN) {
                const int fd = ::accept(m_tcp, nullptr, nullptr);
                connected = fd >= 0;
                ::close(fd);
            }
        }
    }
    int m_udp, m_tcp;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

TEST(DeviceLinkUi, RemoteChoiceFromAWorkerThreadReachesTheWorker) {
    IZAV_REQUIRE_GUI();
    izav::test::TempHome home;
    TinyRemote remote;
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
    const std::string file = (home.Root() / "c.viz").string();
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
    bool okEnabledBefore = true, okEnabledAfter = false;
    wxTimer poll, guard;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* d = dynamic_cast<wxDialog*>(w);
            if (!d || d->GetName() != "LookingForVevaruds" || !d->IsModal())
                continue;
            auto* list = dynamic_cast<wxListBox*>(d->FindWindow(3000));
            auto* ok = d->FindWindow(wxID_OK);
            ASSERT_TRUE(list && ok);
            for (unsigned i = 0; i < list->GetCount(); ++i)
                listed.push_back(list->GetString(i).ToStdString());
            // An empty address field names no remote.
            auto* target = dynamic_cast<wxTextCtrl*>(d->FindWindow(3004));
            ASSERT_TRUE(target);
            target->SetValue("");
            okEnabledBefore = ok->IsEnabled();
            list->SetSelection(0);
            wxCommandEvent select(wxEVT_LISTBOX, list->GetId());
            select.SetEventObject(list);
            select.SetInt(0);
            list->GetEventHandler()->ProcessEvent(select);
            okEnabledAfter = ok->IsEnabled();
            wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
            click.SetEventObject(ok);
            ok->GetEventHandler()->ProcessEvent(click);
            poll.Stop();
            return;
        }
    });
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal())
                d->EndModal(wxID_CANCEL);
    });
    poll.Start(50);
    guard.StartOnce(15000);
    wxTheApp->OnRun();
    worker.join();
    poll.Stop();
    guard.Stop();
    izav::CDeviceLinkUi::Uninstall();

    EXPECT_EQ(result, 1);
    EXPECT_EQ(listed, std::vector<std::string>{"gui-remote, 127.0.0.1"});
    EXPECT_FALSE(okEnabledBefore);
    EXPECT_TRUE(okEnabledAfter);
    EXPECT_TRUE(remote.connected);
}
