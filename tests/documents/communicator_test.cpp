/*
 * Runs the communicators against a fake device link with scripted answers and a notifier that
 * records the messages shown. A download checks the connection setting, the maker in the boot
 * answer, the product answer and the battery, then searches and transfers; the first failure ends
 * it with one message. An upload shares the connection and maker checks, tests its target folder
 * and cleans the name the remote sends. Names are UTF-8 in the editor and single-byte on the link.
 * The link is never handed over: constructing a FakeDeviceLink is enough for the communicators to
 * use it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "editor/documents/communicator.h"
#include "editor/documents/doc_riv4100.h"
#include "platform/message_ids.h"
#include "platform/registry.h"
#include "platform/string_table.h"
#include "support/case_names.h"
#include "support/documents/fake_device_link.h"
#include "support/documents/fake_services.h"
#include "support/scripted_notifier.h"
#include "support/temp_home.h"
#include "support/unprivileged.h"

using izav::test::FakeDeviceLink;
using izav::test::ScriptedNotifier;
using izav::test::TempHome;

namespace {

// The settings value "Connection" (the installation writes it).
void SetConnection(int value) {
    // A failed ASSERT leaves only this function; the calling test carries on without the setting.
    ASSERT_TRUE(izav::CRegistryStore::Instance().CreateKey(CRegistry::GetSettingsKey()));
    // The cast stores -3 as 4294967293, and the ConnectionNegative case expects that to count as
    // not set up.
    ASSERT_TRUE(CRegistry().SaveRegistryValue("Connection", static_cast<uint32_t>(value)));
}

// Rows that expect this very text show that the link's own error is passed on unchanged.
const std::string kLastError = "Error 0042: the remote did not answer";

// One scripted device link and what the download must make of it.
struct DownloadCase {
    // Also the test's name, so letters, digits and underscores only. The test body compares it
    // with "TransferFails", so renaming that row means changing the body too.
    const char* name;
    std::optional<int> connection; // nothing: the setting is missing
    // No value makes the query itself fail, while an empty string is an answer without content.
    // BootFails and BootEmpty cover both and expect the same message.
    std::optional<std::string> boot;
    std::optional<std::string> product;
    // Decides between two messages when the product query fails: OldFirmware and ProductFails
    // differ only in this text.
    std::string lastError;
    int battery;
    int broadcast;
    int download;
    bool result;
    std::string message; // the one message shown; empty for none
    bool linkCalled;     // whether any query reached the device link
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the same one as
// DownloadCase. Failures then show the row's name instead of raw bytes.
void PrintTo(const DownloadCase& c, std::ostream* os) {
    *os << c.name;
}

// Expected messages come from the string table by id, so rewording a message there does not break
// these tests.
std::string Text(int id) {
    return izav::LoadString(id);
}

// The two answers that pass. A row that spoils one keeps the other, so only one check can be the
// cause.
const std::string kBoot = RIV4100_BOOT_ANSWER;
const std::string kProduct = RIV4100_PRODUCT_ANSWER;

std::vector<DownloadCase> DownloadCases() {
    // Each row after Success breaks one step. OemCutShort sends 4100, a mere beginning of the
    // number wanted. ProductMq310First contains RIV4100 too, but MQ310 comes first and decides.
    // ProductGarbage gives its length, 5, because the string holds a zero byte at which a plain
    // literal would end.
    return {
        {"Success", 1, kBoot, kProduct, kLastError, 5, 1, 1, true, "", true},
        {"ConnectionMissing", std::nullopt, kBoot, kProduct, kLastError, 5, 1, 1, false,
         Text(izav::IDS_CONNECTION_NOT_SET_UP), false},
        {"ConnectionZero", 0, kBoot, kProduct, kLastError, 5, 1, 1, false,
         Text(izav::IDS_CONNECTION_NOT_SET_UP), false},
        {"ConnectionNegative", -3, kBoot, kProduct, kLastError, 5, 1, 1, false,
         Text(izav::IDS_CONNECTION_NOT_SET_UP), false},
        {"SecondOem", 1, "ACK\nBOOT 1.60 OEM 42001", kProduct, kLastError, 5, 1, 1, false,
         Text(izav::IDS_DOWNLOAD_WRONG_OEM), true},
        {"OtherOem", 1, "ACK\nBOOT 1.60 OEM 12345", kProduct, kLastError, 5, 1, 1, false,
         Text(izav::IDS_DOWNLOAD_WRONG_OEM), true},
        {"OemCutShort", 1, "ACK\nBOOT OEM 4100", kProduct, kLastError, 5, 1, 1, false,
         Text(izav::IDS_DOWNLOAD_WRONG_OEM), true},
        {"BootFails", 1, std::nullopt, kProduct, kLastError, 5, 1, 1, false,
         Text(izav::IDS_DOWNLOAD_WRONG_OEM), true},
        {"BootEmpty", 1, "", kProduct, kLastError, 5, 1, 1, false,
         Text(izav::IDS_DOWNLOAD_WRONG_OEM), true},
        {"OldFirmware", 1, kBoot, std::nullopt, "Error 0080: firmware", 5, 1, 1, false,
         Text(izav::IDS_OLD_FIRMWARE), true},
        {"ProductFails", 1, kBoot, std::nullopt, kLastError, 5, 1, 1, false,
         Text(izav::IDS_WRONG_PRODUCT), true},
        {"ProductMq310First", 1, kBoot, "ACK\nMQ310 RIV4100", kLastError, 5, 1, 1, false,
         Text(izav::IDS_WRONG_PRODUCT), true},
        {"ProductShort", 1, kBoot, "AC", kLastError, 5, 1, 1, false, Text(izav::IDS_WRONG_PRODUCT),
         true},
        {"ProductGarbage", 1, kBoot, std::string("\x01\xff\x00zz", 5), kLastError, 5, 1, 1, false,
         Text(izav::IDS_WRONG_PRODUCT), true},
        {"BatteryLow", 1, kBoot, kProduct, kLastError, 0, 1, 1, false, Text(izav::IDS_BATTERY_LOW),
         true},
        {"BroadcastCancelled", 1, kBoot, kProduct, kLastError, 5, 0, 1, false, kLastError, true},
        {"TransferFails", 1, kBoot, kProduct, kLastError, 5, 1, 0, false, kLastError, true},
    };
}

// Scripts the link from the row before each test. The home is declared first, so it exists before
// SetUp writes the setting and outlives the notifier and the link.
class CommunicatorDownloadTest : public ::testing::TestWithParam<DownloadCase> {
protected:
    void SetUp() override {
        const DownloadCase& c = GetParam();
        // ConnectionMissing writes nothing at all, which is a different state from a stored 0,
        // although both lead to the same message.
        if (c.connection)
            SetConnection(*c.connection);
        link.boot = c.boot;
        link.product = c.product;
        link.lastError = c.lastError;
        link.battery = c.battery;
        link.broadcast = c.broadcast;
        link.download = c.download;
    }
    TempHome home;
    ScriptedNotifier notifier;
    FakeDeviceLink link;
};

// One body serves success and failure alike: an empty expected message means that nothing may be
// shown.
TEST_P(CommunicatorDownloadTest, ShowsOneMessagePerFailure) {
    const DownloadCase& c = GetParam();
    CDocRIV4100 doc;
    CCommunicatorRIV4100 communicator;
    communicator.SetDocument(&doc);
    communicator.SetName("kitchen.viz");

    EXPECT_EQ(communicator.DownloadCF(), c.result);

    const auto shown = notifier.History();
    if (c.message.empty()) {
        EXPECT_TRUE(shown.empty());
    } else {
        // Stops the test when the count is wrong, since the next lines read the first element.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.message);
        // The firmware note is a plain OK box; every other failure an error box.
        EXPECT_EQ(shown[0].icon, c.message == Text(izav::IDS_OLD_FIRMWARE) ? izav::MsgIcon::None
                                                                           : izav::MsgIcon::Error);
    }
    // Only the rows with an unusable connection setting expect an untouched link, so that check
    // has to come before the first query.
    EXPECT_EQ(!link.Calls().empty(), c.linkCalled);
    // Nothing is sent unless every check passed, and only after the search.
    const bool sent = c.result || std::string(c.name) == "TransferFails";
    // TransferFails is picked out by name because its message is the same as that of
    // BroadcastCancelled, where nothing is sent.
    EXPECT_EQ(link.CallsNamed("DownloadCF"), sent ? 1 : 0);
    if (c.result) {
        EXPECT_EQ(doc.GetProgressText(), "Downloading...");
        // The recorded call ends with the name given to SetName; the field between the two bars is
        // empty.
        EXPECT_EQ(link.Calls().back(),
                  "DownloadCF " + CCommunicatorRIV4100::DownloadFile().string() + "||kitchen.viz");
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, CommunicatorDownloadTest, ::testing::ValuesIn(DownloadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Uses connection 3 where other tests use 1, so a fixed number in the code would show. Neither a
// document nor a name is set, so the download also has to work without them, and the last recorded
// call then ends in two bars.
TEST(CommunicatorTest, ChecksRunInOrderAndPassTheConnection) {
    TempHome home;
    ScriptedNotifier notifier;
    FakeDeviceLink link;
    SetConnection(3);
    CCommunicatorRIV4100 communicator;
    ASSERT_TRUE(communicator.DownloadCF());
    const std::vector<std::string> expected = {
        "GetBootInformation 3", "GetProductInformation 3", "GetBatteryLevel 3", "Broadcast 20000",
        "DownloadCF " + CCommunicatorRIV4100::DownloadFile().string() + "||"};
    EXPECT_EQ(link.Calls(), expected);
}

// 42001 is a maker that GetConnectedOEM can read, yet the upload refuses it and has its own text
// for that. The name starts as "old" so that the check can see it being cleared on failure.
TEST(CommunicatorTest, UploadRefusesAnotherMakerWithItsOwnMessage) {
    TempHome home;
    ScriptedNotifier notifier;
    FakeDeviceLink link;
    SetConnection(1);
    link.boot = "ACK\nBOOT 1.60 OEM 42001";
    CCommunicatorRIV4100 communicator;
    std::string name = "old";
    EXPECT_FALSE(communicator.UploadCF(name));
    EXPECT_EQ(notifier.Texts(), std::vector<std::string>{Text(izav::IDS_UPLOAD_WRONG_OEM)});
    EXPECT_EQ(link.CallsNamed("UploadCF"), 0);
    EXPECT_EQ(name, "");
}

// The name loses its folders up to the last slash and then the control byte 0x01, while the space
// inside stays: "../../etc/\x01living room.viz" becomes "living room.viz". With a main frame and
// no document set, the progress text goes to the frame.
TEST(CommunicatorTest, UploadFetchesIntoTheUploadFileAndCleansTheName) {
    TempHome home;
    ScriptedNotifier notifier;
    FakeDeviceLink link;
    izav::test::CallLog log;
    izav::test::FakeMainFrame frame(log);
    SetConnection(1);
    link.uploadName = "../../etc/\x01living room.viz";
    CCommunicatorRIV4100 communicator;
    communicator.SetMainFrame(&frame);
    std::string name;
    ASSERT_TRUE(communicator.UploadCF(name));
    EXPECT_EQ(name, "living room.viz");
    EXPECT_EQ(frame.GetProgressText(), "Uploading...");
    EXPECT_EQ(link.Calls().back(), "UploadCF " + CCommunicatorRIV4100::UploadFile().string() + "|");
    EXPECT_TRUE(notifier.History().empty());
}

// The folder the configuration is fetched into may not be written: that is
// what the user is told, before the remote is asked for anything (the
// library could only say "please verify that there is enough disk space").
TEST(CommunicatorTest, AnUploadIntoAReadOnlyFolderSaysSoBeforeAskingTheRemote) {
    TempHome home;
    ScriptedNotifier notifier;
    FakeDeviceLink link;
    SetConnection(1);
    const std::filesystem::path folder = CCommunicatorRIV4100::UploadFile().parent_path();
    // Reading and entering stay possible and only writing is taken away, so the failure is the one
    // the message names.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_exec);
    {
        // Permission bits do not hold back root, so the attempt has to run without such rights.
        // The block ends this before the permissions are put back.
        izav::test::CScopedUnprivileged asUser;
        CCommunicatorRIV4100 communicator;
        std::string name;
        EXPECT_FALSE(communicator.UploadCF(name));
    }
    // Has to happen before the temporary home goes away, since files cannot be removed from a
    // folder without write permission.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_EQ(notifier.Texts(),
              std::vector<std::string>{"The configuration cannot be fetched from the Vevarud: the "
                                       "folder " +
                                       folder.string() +
                                       " may not be written (Permission denied).\nNothing was "
                                       "asked of the Vevarud."});
    EXPECT_TRUE(link.Calls().empty());
}

// The link's other answers keep their defaults, so the run gets as far as the transfer, and the
// text shown is the link's own error.
TEST(CommunicatorTest, UploadFailureShowsTheLastError) {
    TempHome home;
    ScriptedNotifier notifier;
    FakeDeviceLink link;
    SetConnection(1);
    link.upload = 0;
    CCommunicatorRIV4100 communicator;
    std::string name;
    EXPECT_FALSE(communicator.UploadCF(name));
    EXPECT_EQ(notifier.Texts(), std::vector<std::string>{link.lastError});
}

// Each call asks the link again, so changing the boot answer changes the result. Without a
// connection setting the result is empty and no query is sent. A line end after the number is left
// out, and a marker with nothing behind it also gives an empty string.
TEST(CommunicatorTest, ConnectedOemKnowsBothMakers) {
    TempHome home;
    FakeDeviceLink link;
    CCommunicator communicator;
    EXPECT_EQ(communicator.GetConnectedOEM(), "");
    EXPECT_TRUE(link.Calls().empty());
    SetConnection(1);
    EXPECT_EQ(communicator.GetConnectedOEM(), CCommunicator::kFamilyOEM);
    link.boot = "ACK\nBOOT 2.0 OEM 42001\r\n";
    EXPECT_EQ(communicator.GetConnectedOEM(), "42001");
    link.boot = "ACK\nOEM ";
    EXPECT_EQ(communicator.GetConnectedOEM(), "");
}

struct PidCase {
    const char* answer;
    const char* model;
};

// The quotes keep the empty answer visible in the output.
void PrintTo(const PidCase& c, std::ostream* os) {
    *os << '"' << c.answer << '"';
}

class ProductAnswerTest : public ::testing::TestWithParam<PidCase> {};

TEST_P(ProductAnswerTest, NamesTheModel) {
    EXPECT_EQ(CCommunicator::ModelOfProductAnswer(GetParam().answer), GetParam().model);
}

// The beginning of a name is enough and the full model comes back: "ZOR" gives ZOR120 and "MQ2"
// gives MQ220. Both kinds of line end after ACK are accepted. When two models appear, the one
// right after ACK counts. Anything unknown or too short gives an empty string.
INSTANTIATE_TEST_SUITE_P(
    Answers, ProductAnswerTest,
    ::testing::Values(PidCase{"ACK\r\nZOR120\r\n", "ZOR120"}, PidCase{"ACK\r\nZOR\r\n", "ZOR120"},
                      PidCase{"ACK\r\nMQ2\r\n", "MQ220"}, PidCase{"ACK\nRIV4100", "RIV4100"},
                      PidCase{"ACK\r\nMQ310 RIV4100\r\n", "MQ310"},
                      PidCase{"ACK\r\nLZK1700\r\n", "LZK1700"}, PidCase{"ACK\r\nVB180", "VB180"},
                      // Too short to hold a name: no prefix is compared.
                      PidCase{"", ""}, PidCase{"A", ""}, PidCase{"ACK\r\n", ""},
                      PidCase{"ACK\r\nZ", ""}, PidCase{"ACK\r\nZ\r", ""},
                      PidCase{"ACK\r\nXYZ123\r\n", ""}, PidCase{"garbage without a name", ""}),
    izav::test::CaseName);

// The number has to follow "OEM" and one space. Digits behind it are not looked at, so 4100123
// matches 41001, while 4100 ends too early and "OEM41001" lacks the space.
TEST(CommunicatorTest, OemNumberMustFollowTheMarkerWhole) {
    EXPECT_TRUE(CCommunicator::IsValidOEMID("ACK\nOEM 41001", "41001"));
    EXPECT_TRUE(CCommunicator::IsValidOEMID("OEM 4100123", "41001"));
    EXPECT_FALSE(CCommunicator::IsValidOEMID("OEM 4100", "41001"));
    EXPECT_FALSE(CCommunicator::IsValidOEMID("OEM41001", "41001"));
    EXPECT_FALSE(CCommunicator::IsValidOEMID("", "41001"));
}

// The value is read from the link and not kept in the communicator, so freshly made objects of
// both classes report it.
TEST(CommunicatorTest, ProgressComesFromTheLink) {
    FakeDeviceLink link;
    link.progress = 42;
    EXPECT_EQ(CCommunicatorRIV4100().GetProgress(), 42);
    EXPECT_EQ(CCommunicatorMQ310().GetProgress(), 42);
}

// The connection is set, so the run passes that check and fails at the boot query. A missing link
// therefore ends with the same message as a boot query that fails.
TEST(CommunicatorTest, WithoutALinkNothingIsSent) {
    TempHome home;
    ScriptedNotifier notifier;
    SetConnection(1);
    EXPECT_FALSE(CCommunicatorRIV4100().DownloadCF());
    EXPECT_EQ(notifier.Texts(), std::vector<std::string>{Text(izav::IDS_DOWNLOAD_WRONG_OEM)});
}

// Both slash and backslash count as separators, and only what follows the last one is kept. If
// nothing usable remains, as with ".." or "x/", the result is empty. Longer names are cut to 255
// bytes.
TEST(PlainRemoteFileNameTest, KeepsOnlyAPlainName) {
    EXPECT_EQ(izav::PlainRemoteFileName("a.viz"), "a.viz");
    EXPECT_EQ(izav::PlainRemoteFileName("C:\\dir\\b.viz"), "b.viz");
    EXPECT_EQ(izav::PlainRemoteFileName(".."), "");
    EXPECT_EQ(izav::PlainRemoteFileName("x/"), "");
    EXPECT_EQ(izav::PlainRemoteFileName(std::string(400, 'n')).size(), 255u);
}

TEST(PlainRemoteFileNameTest, KeepsWholeUtf8Characters) {
    EXPECT_EQ(izav::PlainRemoteFileName("Caf\xC3\xA9.viz"), "Caf\xC3\xA9.viz");
    // C1 controls (undefined code-page bytes) go as C0 ones do.
    EXPECT_EQ(izav::PlainRemoteFileName("a\xC2\x81\xC2\x9D\xC2\xA0.viz"), "a\xC2\xA0.viz");
    // 254 bytes and a two-byte character: the character does not fit and goes whole.
    const std::string name = std::string(254, 'n') + "\xC3\xA9";
    EXPECT_EQ(izav::PlainRemoteFileName(name), std::string(254, 'n'));
    // Here 253 bytes and the two-byte character make exactly 255, so the character stays and only
    // the x is cut.
    EXPECT_EQ(izav::PlainRemoteFileName(std::string(253, 'n') + "\xC3\xA9x"),
              std::string(253, 'n') + "\xC3\xA9");
}

// Each character becomes one byte, as in Windows-1252: C3 A9 turns into E9, and the three bytes of
// the euro sign turn into 80.
TEST(CommunicatorTest, DownloadSendsTheNameInTheCodePage) {
    TempHome home;
    ScriptedNotifier notifier;
    FakeDeviceLink link;
    SetConnection(1);
    CCommunicatorRIV4100 communicator;
    communicator.SetName("Caf\xC3\xA9 \xE2\x82\xAC.viz");
    ASSERT_TRUE(communicator.DownloadCF());
    EXPECT_EQ(link.Calls().back(),
              "DownloadCF " + CCommunicatorRIV4100::DownloadFile().string() + "||Caf\xE9 \x80.viz");
}

// The four Cyrillic letters take eight bytes but show as four question marks, one per character.
// The name is checked before the first query, so the link sees no calls at all.
TEST(CommunicatorTest, DownloadRefusesANameOutsideTheCodePage) {
    TempHome home;
    ScriptedNotifier notifier;
    FakeDeviceLink link;
    SetConnection(1);
    CCommunicatorRIV4100 communicator;
    communicator.SetName("\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE.viz");
    EXPECT_FALSE(communicator.DownloadCF());
    ASSERT_EQ(notifier.Texts().size(), 1u);
    EXPECT_EQ(notifier.Texts()[0], "The file name \"????.viz\" has characters that cannot be sent "
                                   "to the remote. Use only Western European letters, digits and "
                                   "signs.");
    EXPECT_TRUE(link.Calls().empty());
}

// The reverse of the download's conversion: C4 becomes C3 84, and 80 becomes the three bytes of
// the euro sign. Read as Latin-1, 80 would be a C1 control, which the name cleaning removes.
TEST(CommunicatorTest, UploadNameComesBackInUtf8) {
    TempHome home;
    ScriptedNotifier notifier;
    FakeDeviceLink link;
    SetConnection(1);
    link.uploadName = "\xC4rger \x80.viz";
    CCommunicatorRIV4100 communicator;
    std::string name;
    ASSERT_TRUE(communicator.UploadCF(name));
    EXPECT_EQ(name, "\xC3\x84rger \xE2\x82\xAC.viz");
}

} // namespace
