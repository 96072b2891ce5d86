// Extender discovery (LDXP) against a fake extender on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "devicelink/hubbo_discovery.h"
#include "support/case_names.h"
#include "support/devicelink/fake_udp_peers.h"
#include "support/devicelink/link_test_env.h"

using namespace izav::test;
using riv4100::ParseAnnounce;

// One datagram and the record that ParseAnnounce must make of it; "" or 0 stands for a field the
// datagram does not set.
struct AnnounceCase {
    std::string datagram;
    const char* version;
    const char* type;
    const char* mac;
    const char* ip;
    const char* host;
    int bridge, admin;
};
// GoogleTest finds this overload by argument-dependent lookup and then describes a case by the
// quoted start of its datagram, not by the raw bytes of the struct.
void PrintTo(const AnnounceCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.datagram.substr(0, 40));
}
class Announce : public ::testing::TestWithParam<AnnounceCase> {};

TEST_P(Announce, FillsTheRecord) {
    const auto c = GetParam();
    // Zeroed first, because the checks expect "" or 0 in the fields that the parser leaves alone.
    HubboInfo h{};
    std::strcpy(h.senderAddress, "1.2.3.4");
    ParseAnnounce(c.datagram, &h);
    EXPECT_STREQ(h.version, c.version);
    EXPECT_STREQ(h.deviceType, c.type);
    EXPECT_STREQ(h.macAddress, c.mac);
    EXPECT_STREQ(h.ipAddress, c.ip);
    EXPECT_STREQ(h.hostName, c.host);
    EXPECT_EQ(h.bridgePort, c.bridge);
    EXPECT_EQ(h.adminPort, c.admin);
    EXPECT_STREQ(h.senderAddress, "1.2.3.4");
}
// The rows cover the line ends CR LF, LF and CR; keys that stand before the ANNOUNCE line; a
// repeated key, where the last value wins ("b" over "a"); values cut to fit their field, as the
// host name of 20 letters that keeps 16; ports that are no number or too large, which give 0; and
// key lines with a leading space or without a space after the colon, which are ignored.
INSTANTIATE_TEST_SUITE_P(
    Datagrams, Announce,
    ::testing::Values(
        AnnounceCase{FakeExtender::Announcement("hub", "m1", "\r\n"), "1.0", "ext", "m1",
                     "127.0.0.1", "hub", 4998, 80},
        AnnounceCase{FakeExtender::Announcement("hub", "m1", "\n"), "1.0", "ext", "m1", "127.0.0.1",
                     "hub", 4998, 80},
        AnnounceCase{FakeExtender::Announcement("hub", "m1", "\r"), "1.0", "ext", "m1", "127.0.0.1",
                     "hub", 4998, 80},
        AnnounceCase{"app-bridge-port: 4998\n\r\ndevice-hostname: h\rANNOUNCE LDXP/2.1", "2.1", "",
                     "", "", "h", 4998, 0},
        AnnounceCase{"ANNOUNCE LDXP/1.0\ndevice-hostname: a\ndevice-hostname: b", "1.0", "", "", "",
                     "b", 0, 0},
        AnnounceCase{"ANNOUNCE LDXP/1.0\ndevice-hostname: abcdefghijklmnopqrst", "1.0", "", "", "",
                     "abcdefghijklmnop", 0, 0},
        AnnounceCase{"ANNOUNCE LDXP/" + std::string(40, 'v'), "vvvvvvvvvvvvvvvvvvvvvvvvvvvvv", "",
                     "", "", "", 0, 0},
        AnnounceCase{"ANNOUNCE LDXP/1\napp-bridge-port: abc\napp-admin-port: 99999999999", "1", "",
                     "", "", "", 0, 0},
        AnnounceCase{"ANNOUNCE LDXP/1\n device-hostname: x\ndevice-hostname:y", "1", "", "", "", "",
                     0, 0}),
    izav::test::CaseName);

class Discovery : public ::testing::Test {
protected:
    // Must run before a discovery, since it writes both port settings. The reply port is picked
    // first because the library and the fake extender have to agree on it; ExtenderPort can follow
    // only once the extender exists and knows its own port.
    void Extender(std::vector<std::string> announcements, bool flood = false) {
        const int replyPort = FreeUdpPort();
        env.SetDword("ExtenderReplyPort", static_cast<uint32_t>(replyPort));
        FakeExtender::Options o;
        o.announcements = std::move(announcements);
        o.replyPort = replyPort;
        o.flood = flood;
        extender = std::make_unique<FakeExtender>(o);
        env.SetDword("ExtenderPort", static_cast<uint32_t>(extender->Port()));
    }
    // The caller owns the returned list, so the records are copied into a vector and the list is
    // freed here. If the call sets neither argument, list stays null and count -1, which gives an
    // empty vector.
    std::vector<HubboInfo> Discover(int seconds = 1, int* result = nullptr) {
        HubboInfo* list = nullptr;
        int count = -1;
        const int r = RIV4100_DiscoverHubbo(&list, &count, seconds, 1);
        if (result)
            *result = r;
        std::vector<HubboInfo> out(list, list + (count > 0 ? count : 0));
        std::free(list);
        return out;
    }
    // Declared before the extender and so destroyed after it: the fake peer stops while the
    // settings of the environment are still in place.
    LinkTestEnv env;
    std::unique_ptr<FakeExtender> extender;
};

TEST_F(Discovery, ReturnsTheAnnouncedRecord) {
    Extender({FakeExtender::Announcement("hub-1", "02:00:00:00:00:01")});
    int r = -1;
    const auto records = Discover(1, &r);
    EXPECT_EQ(r, HUBBO_DISCOVERY_OK);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_STREQ(records[0].hostName, "hub-1");
    EXPECT_STREQ(records[0].macAddress, "02:00:00:00:00:01");
    EXPECT_STREQ(records[0].senderAddress, "127.0.0.1");
    EXPECT_EQ(records[0].bridgePort, 4998);
    EXPECT_EQ(extender->Requests(), std::vector<std::string>{"DISCOVER LDXP/1.0\n"});
}

TEST_F(Discovery, SameMacOnceFirstKeptOtherDatagramsIgnored) {
    // Four datagrams give two records: "second" repeats the MAC address "m" of "first" and is
    // dropped, and the HELLO line is no announcement. The order of arrival is kept.
    Extender({FakeExtender::Announcement("first", "m"), "HELLO LDXP/1.0\n",
              FakeExtender::Announcement("second", "m"), FakeExtender::Announcement("third", "n")});
    const auto records = Discover();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_STREQ(records[0].hostName, "first");
    EXPECT_STREQ(records[1].hostName, "third");
}

TEST_F(Discovery, MissingOutArgumentsAreRefused) {
    int count = 0;
    HubboInfo* list = nullptr;
    EXPECT_NE(RIV4100_DiscoverHubbo(nullptr, &count, 1, 1), HUBBO_DISCOVERY_OK);
    EXPECT_NE(RIV4100_DiscoverHubbo(&list, nullptr, 1, 1), HUBBO_DISCOVERY_OK);
    EXPECT_EQ(RIV4100_SelectHubbo(nullptr), HUBBO_SELECT_NONE);
}

TEST_F(Discovery, NoExtenderGivesAnEmptyList) {
    // Silence is not an error. The result is still HUBBO_DISCOVERY_OK, so a caller has to look at
    // the count to learn that nothing was found.
    Extender({});
    int r = -1;
    EXPECT_TRUE(Discover(1, &r).empty());
    EXPECT_EQ(r, HUBBO_DISCOVERY_OK);
}

TEST_F(Discovery, FloodingExtenderIsBoundedInTime) {
    // The clock must end the search, not a pause in the traffic: a search of 1 second may take up
    // to 4.5 here. However often the announcement arrives, its one MAC address gives one record.
    Extender({FakeExtender::Announcement("f", "m")}, true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Discover(1).size(), 1u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4500));
}

TEST_F(Discovery, SelectWithoutExtenderShowsTheMessageAndLeavesTheRecord) {
    ScriptedLinkUi ui;
    Extender({});
    HubboInfo h;
    // A byte pattern instead of zeros, so that a record which was cleared without a selection
    // would be noticed.
    std::memset(&h, 0x5a, sizeof h);
    EXPECT_EQ(RIV4100_SelectHubbo(&h), HUBBO_SELECT_NONE);
    ASSERT_EQ(ui.messages.size(), 1u);
    // rfind from position 0 can match only at the start, which makes this a prefix test; the rest
    // of the message is free to change.
    EXPECT_EQ(ui.messages[0].rfind("No Hubbos could currently be detected", 0), 0u);
    EXPECT_EQ(h.hostName[0], 0x5a);
}

TEST_F(Discovery, SelectOkAndCancelHandBackTheSelection) {
    Extender({FakeExtender::Announcement("a", "m1"), FakeExtender::Announcement("b", "m2")});
    ScriptedLinkUi ui;
    // The index counts from 0, so 1 picks "b", the second extender announced.
    ui.extenderSelect = 1;
    HubboInfo h{};
    EXPECT_EQ(RIV4100_SelectHubbo(&h), HUBBO_SELECT_OK);
    EXPECT_STREQ(h.hostName, "b");
    EXPECT_EQ(ui.extenderHosts, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ui.extenderDetails[1],
              "Hubbo name: b\n\rIP address: 127.0.0.1\n\rMAC address: m2\n\r");

    // Cancel still fills the record with the entry that was selected, here "a". Callers must go by
    // the return value and not by whether the record has contents.
    ui.extenderAnswer = 0;
    ui.extenderSelect = 0;
    HubboInfo c{};
    EXPECT_EQ(RIV4100_SelectHubbo(&c), HUBBO_SELECT_CANCEL);
    EXPECT_STREQ(c.hostName, "a");
}

TEST_F(Discovery, SelectWithoutDialogTakesTheFirst) {
    Extender({FakeExtender::Announcement("a", "m1"), FakeExtender::Announcement("b", "m2")});
    // With no ScriptedLinkUi in this test there is no dialog to ask, and the first record takes
    // the place of a choice.
    HubboInfo h{};
    EXPECT_EQ(RIV4100_SelectHubbo(&h), HUBBO_SELECT_OK);
    EXPECT_STREQ(h.hostName, "a");
}
