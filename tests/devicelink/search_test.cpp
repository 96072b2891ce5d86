// The search for remotes and the choice of one, against fake remotes on
// loopback (unicast to 127.0.0.1, or multicast kept on the loopback interface).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <unistd.h>

#include "devicelink/messages.h"
#include "devicelink/riv4100_app.h"
#include "devicelink/vevarud_session.h"
#include "support/devicelink/fake_remote.h"
#include "support/devicelink/fake_udp_peers.h"
#include "support/devicelink/link_files.h"
#include "support/devicelink/link_test_env.h"
#include "support/require.h"

using namespace izav::test;
namespace msg = riv4100::msg;
using Texts = std::vector<std::string>;

namespace {

// Builds a reply as key:value pairs joined by semicolons. A negative battery leaves that key out
// altogether instead of sending a negative number.
std::string Reply(const std::string& host, const std::string& address, int battery = 80) {
    std::string r = "hostname:" + host + ";ip_address:" + address;
    if (battery >= 0)
        r += ";battery_level:" + std::to_string(battery);
    return r + ";device_type:t;version:1.6.0";
}

std::string Target() {
    return riv4100::TheSession().GetTargetAddress();
}

} // namespace

class Search : public ::testing::Test {
protected:
    // Must run before RIV4100_Broadcast, because it points SearchPort at the port of the new
    // remote. An empty list gives a remote that is there but does not reply.
    void Answering(Texts replies, bool flood = false) {
        FakeSearchRemote::Options o;
        o.replies = std::move(replies);
        o.flood = flood;
        remote = std::make_unique<FakeSearchRemote>(o);
        env.SetDword("SearchPort", static_cast<uint32_t>(remote->Port()));
    }
    LinkTestEnv env;
    std::unique_ptr<FakeSearchRemote> remote;
};

TEST_F(Search, RemotesAnsweringEveryRoundAreListedOnceInOrder) {
    ScriptedLinkUi ui;
    // "#1" picks the list entry with index 1, the second one. Text without "#" counts as a typed
    // address, and an empty string cancels the dialog.
    ui.remoteAnswers = {"#1"};
    Answering({Reply("fake1", "127.0.0.1"), Reply("fake2", "127.0.0.2")});
    EXPECT_EQ(RIV4100_Broadcast(20000), 1);
    // Two search rounds went out and each remote replied to both, yet the list below holds every
    // remote once.
    EXPECT_EQ(remote->Pings(), 2);
    EXPECT_EQ(ui.entries, (Texts{"fake1, 127.0.0.1", "fake2, 127.0.0.2"}));
    EXPECT_EQ(ui.senders, (Texts{"127.0.0.1", "127.0.0.1"}));
    EXPECT_EQ(Target(), "127.0.0.2");
    EXPECT_EQ(riv4100::TheSession().GetBatteryLevel(), 80);
}

TEST_F(Search, MulticastOnTheLoopbackInterface) {
    // The last part is 1 + pid % 250 and so lies between 1 and 250; process 1003 gets 4. Test
    // processes that run side by side therefore seldom share a group and hear each other's
    // searches.
    const std::string group = "239.255.77." + std::to_string(1 + ::getpid() % 250);
    FakeSearchRemote::Options o;
    o.group = group;
    o.replies = {Reply("m1", "127.0.0.1")};
    FakeSearchRemote first(o);
    // The second remote takes the port the first one got, since a single datagram to the group and
    // port has to reach both.
    o.port = first.Port();
    o.replies = {Reply("m2", "127.0.0.1")};
    FakeSearchRemote second(o);
    if (!first.Joined() || !second.Joined())
        IZAV_SKIP_OR_FAIL("no multicast on the loopback interface");
    env.SetText("SearchGroup", group);
    env.SetText("MulticastInterface", "127.0.0.1");
    env.SetDword("SearchPort", static_cast<uint32_t>(first.Port()));
    ScriptedLinkUi ui;
    ui.remoteAnswers = {"#0"};
    EXPECT_EQ(RIV4100_Broadcast(20000), 1);
    // Two separate remotes may reply in either order, so the entries are sorted before they are
    // compared.
    std::sort(ui.entries.begin(), ui.entries.end());
    EXPECT_EQ(ui.entries, (Texts{"m1, 127.0.0.1", "m2, 127.0.0.1"}));
}

TEST_F(Search, FirstOfSeveralAddressesIsTheTarget) {
    ScriptedLinkUi ui;
    ui.remoteAnswers = {"#0"};
    Answering({Reply("fake1", "10.0.0.5,192.168.1.7")});
    EXPECT_EQ(RIV4100_Broadcast(20000), 1);
    EXPECT_EQ(ui.entries, Texts{"fake1, 10.0.0.5"});
    EXPECT_EQ(Target(), "10.0.0.5");
}

// A reply of a remote's own making: its keys in another order, a line end.
TEST_F(Search, ReplyInAnyKeyOrderWithALineEnd) {
    ScriptedLinkUi ui;
    ui.remoteAnswers = {"#0"};
    Answering({"version:1.6.2;device_type:RIV4100;battery_level:55;"
               "ip_address:127.0.0.7,10.0.0.1;hostname:living\r\n"});
    EXPECT_EQ(RIV4100_Broadcast(20000), 1);
    EXPECT_EQ(ui.entries, Texts{"living, 127.0.0.7"});
    EXPECT_EQ(Target(), "127.0.0.7");
    EXPECT_EQ(riv4100::TheSession().GetBatteryLevel(), 55);
}

TEST_F(Search, ReplyWithoutBatterySetsMinusOne) {
    ScriptedLinkUi ui;
    ui.remoteAnswers = {"127.0.0.1"};
    Answering({Reply("fake1", "127.0.0.1", -1)});
    // Starts from 50 because a fresh session already reads -1; without this the check could not
    // tell a level that was reset from one that was never touched.
    SetBatteryLevelOfSelectedVevarud(50);
    EXPECT_EQ(RIV4100_Broadcast(20000), 1);
    EXPECT_EQ(riv4100::TheSession().GetBatteryLevel(), -1);
}

TEST_F(Search, TypedAddressMatchingNoReplySetsOnlyTheTarget) {
    ScriptedLinkUi ui;
    ui.remoteAnswers = {"127.0.0.9"};
    Answering({Reply("fake1", "127.0.0.1")});
    // No reply belongs to the typed address, so there is no battery level to take over and the 50
    // has to stay. In the case above the typed address matches a reply, and the level follows that
    // reply.
    SetBatteryLevelOfSelectedVevarud(50);
    EXPECT_EQ(RIV4100_Broadcast(20000), 1);
    EXPECT_EQ(Target(), "127.0.0.9");
    EXPECT_EQ(riv4100::TheSession().GetBatteryLevel(), 50);
}

TEST_F(Search, NoReplyStillOffersTheDialog) {
    ScriptedLinkUi ui;
    ui.remoteAnswers = {"127.0.0.1"};
    Answering({});
    EXPECT_EQ(RIV4100_Broadcast(20000), 1);
    EXPECT_EQ(ui.remoteChoices, 1);
    EXPECT_TRUE(ui.entries.empty());
    // The call succeeds through the typed address, but the message of the empty search remains. A
    // text in the last error does not mean that the latest call failed.
    EXPECT_EQ(LinkLastError(), msg::kNoneFound);
    EXPECT_EQ(Target(), "127.0.0.1");
}

TEST_F(Search, CancelFailsAndClearsTheTarget) {
    ScriptedLinkUi ui;
    ui.remoteAnswers = {""};
    // An earlier target is set first, to prove that a cancelled search removes it; otherwise a
    // later transfer could go to a remote the user did not confirm.
    riv4100::TheSession().SetIpAddress("127.0.0.1");
    Answering({Reply("fake1", "127.0.0.1")});
    EXPECT_EQ(RIV4100_Broadcast(20000), 0);
    EXPECT_EQ(LinkLastError(), msg::kSearchCancelled);
    EXPECT_EQ(Target(), "");
}

TEST_F(Search, AddressThatNamesNoRemoteIsNoChoice) {
    // Each text fails in its own way: the all-zero address, a part above 255, a host name, and
    // three parts instead of four. The dialog was answered, yet the call fails and no target is
    // set.
    for (const char* typed : {"0.0.0.0", "300.1.1.1", "host", "1.2.3"}) {
        ScriptedLinkUi ui;
        ui.remoteAnswers = {typed};
        Answering({});
        EXPECT_EQ(RIV4100_Broadcast(20000), 0) << typed;
        EXPECT_EQ(Target(), "") << typed;
    }
}

TEST_F(Search, LastSuccessfulAddressIsOffered) {
    env.SetText("VevarudIpAddress", "10.1.2.3");
    ScriptedLinkUi ui;
    ui.remoteAnswers = {""};
    Answering({});
    RIV4100_Broadcast(20000);
    EXPECT_EQ(ui.lastAddress, "10.1.2.3");
}

TEST_F(Search, WithoutDialogTheLastAddressElseTheFirstRemoteIsTaken) {
    Answering({Reply("a", "127.0.0.3"), Reply("b", "127.0.0.4")});
    EXPECT_EQ(RIV4100_Broadcast(20000), 1);
    EXPECT_EQ(Target(), "127.0.0.3");
    env.SetText("VevarudIpAddress", "127.0.0.4");
    EXPECT_EQ(RIV4100_Broadcast(20000), 1);
    EXPECT_EQ(Target(), "127.0.0.4");
}

TEST_F(Search, WithoutDialogMalformedRepliesBeforeAValidOneAreSkipped) {
    // Three replies that cannot serve as a target: one without keys, one whose address does not
    // parse, and one with 0.0.0.0. None of them may count as the first remote.
    Answering({"garbage", "hostname:x;ip_address:not an address", "hostname:z;ip_address:0.0.0.0",
               Reply("good", "127.0.0.5")});
    EXPECT_EQ(RIV4100_Broadcast(20000), 1) << LinkLastError();
    EXPECT_EQ(Target(), "127.0.0.5");
    EXPECT_EQ(riv4100::TheSession().GetBatteryLevel(), 80);
}

TEST_F(Search, WithoutDialogAndWithoutRemoteNothingIsChosen) {
    Answering({});
    EXPECT_EQ(RIV4100_Broadcast(20000), 0);
    EXPECT_EQ(LinkLastError(), msg::kNoneFound);
}

TEST_F(Search, OversizeAndEmptyDatagramsAreDropped) {
    ScriptedLinkUi ui;
    ui.remoteAnswers = {""};
    // The host name of 1100 letters makes the datagram too large. It is dropped whole and not cut,
    // so no shortened entry appears in the list.
    Answering({"", Reply(std::string(1100, 'h'), "127.0.0.1"), Reply("ok", "127.0.0.1")});
    RIV4100_Broadcast(20000);
    EXPECT_EQ(ui.entries, Texts{"ok, 127.0.0.1"});
}

TEST_F(Search, FloodingRemoteIsBoundedInTime) {
    ScriptedLinkUi ui;
    ui.remoteAnswers = {""};
    Answering({Reply("flood", "127.0.0.1")}, true);
    const auto start = std::chrono::steady_clock::now();
    RIV4100_Broadcast(20000);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_EQ(ui.entries, Texts{"flood, 127.0.0.1"});
}

TEST_F(Search, UnusableGroupFailsToSend) {
    env.SetText("SearchGroup", "not an address");
    ScriptedLinkUi ui;
    ui.remoteAnswers = {""};
    EXPECT_EQ(RIV4100_Broadcast(20000), 0);
    // A search that could not be sent still brings up the dialog, once, so that an address can be
    // typed.
    EXPECT_EQ(ui.remoteChoices, 1);
}

TEST_F(Search, OneOperationAtATime) {
    // The dialog's callback calling back into the library must not deadlock.
    struct Ctx {
        // Starts at -1 so that the 0 checked later proves the callback ran and its inner call came
        // back.
        int inner = -1;
        std::string error;
    } ctx;
    RIV4100_UiCallbacks cb{};
    cb.context = &ctx;
    // A lambda without captures converts to the C function pointer, so the state has to travel
    // through the context argument. The error is read inside the callback, before the outer call
    // goes on and can store a message of its own.
    cb.chooseRemote = [](void* c, const RIV4100_RemoteChoice*, char*, int) {
        static_cast<Ctx*>(c)->inner = RIV4100_Broadcast(20000);
        static_cast<Ctx*>(c)->error = LinkLastError();
        return 0;
    };
    RIV4100_SetUiCallbacks(&cb);
    Answering({});
    EXPECT_EQ(RIV4100_Broadcast(20000), 0);
    EXPECT_EQ(ctx.inner, 0);
    EXPECT_EQ(ctx.error, msg::kBusy);
}

TEST_F(Search, FailedSearchMessageOutlivesALaterSuccess) {
    ScriptedLinkUi ui;
    ui.remoteAnswers = {""};
    Answering({});
    EXPECT_EQ(RIV4100_Broadcast(20000), 0);
    FakeRemote transfer;
    env.UseRemote(transfer.Port());
    RIV4100_SetVIZSupport(3, 1, 0, 0, 3, 1);
    const auto file = env.Home().Root() / "f.viz";
    WriteFileText(file, "x");
    EXPECT_EQ(RIV4100_DownloadCF(file.c_str(), "", "f.viz"), 1);
    // The successful download leaves the message of the cancelled search in place: success does
    // not clear the last error, so callers have to check the return value first.
    EXPECT_EQ(LinkLastError(), msg::kSearchCancelled);
}
