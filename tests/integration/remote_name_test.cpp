// File names between the editor and a remote: the editor's names are UTF-8,
// the device link library and the remote speak the code page. A download and
// an upload through the communicator and the library's exports, against the
// fake remote, put code-page bytes on the wire and store UTF-8 names here.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "devicelink/riv4100.h"
#include "editor/documents/communicator.h"
#include "editor/documents/device_link.h"
#include "platform/registry.h"
#include "support/devicelink/fake_remote.h"
#include "support/devicelink/link_files.h"
#include "support/devicelink/link_test_env.h"
#include "support/scripted_notifier.h"

namespace fs = std::filesystem;
using namespace izav::test;

namespace {

// The editor's link over the library's exports, as the program installs it;
// the search is taken as done (the test has chosen the fake remote).
class LibraryLink : public IDeviceLink {
public:
    // Has to be written out, because declaring the copy constructor, even as deleted, takes away
    // the implicit default one.
    LibraryLink() = default;
    // m_install is given the address of this very object, so a copy is ruled out.
    LibraryLink(const LibraryLink&) = delete;
    LibraryLink& operator=(const LibraryLink&) = delete;

    std::optional<std::string> GetBootInformation(int connection) override {
        std::array<char, 257> buffer{};
        // A zero from the library becomes an empty optional, which keeps a failed query apart from
        // an empty answer.
        if (!RIV4100_GetBootInformation(-1, buffer.data(), connection))
            return std::nullopt;
        return std::string(buffer.data());
    }
    std::optional<std::string> GetProductInformation(int connection) override {
        std::array<char, 257> buffer{};
        if (!RIV4100_GetProductInformation(-1, buffer.data(), connection))
            return std::nullopt;
        return std::string(buffer.data());
    }
    std::string GetLastError() override { return LinkLastError(); }
    int GetBatteryLevel(int connection) override { return RIV4100_GetBatteryLevel(connection); }
    int Broadcast(int) override { return 1; }
    int DownloadCF(const std::string& path, const std::string& ignored,
                   const std::string& name) override {
        // The name is passed on byte for byte. Nothing is converted here, so the tests see what
        // the communicator and the library make of it.
        return RIV4100_DownloadCF(path.c_str(), ignored.c_str(), name.c_str());
    }
    int UploadCF(const std::string& path, const std::string& ignored, std::string& name) override {
        // One byte longer than the size the library is told, and zeroed, so the text stays
        // terminated even if the name fills the whole size.
        std::array<char, RIV4100_NAME_SIZE + 1> buffer{};
        const int r =
            RIV4100_UploadCFn(path.c_str(), ignored.c_str(), buffer.data(), RIV4100_NAME_SIZE);
        // Set on failure too; the name is then empty if the library wrote nothing.
        name = buffer.data();
        return r;
    }
    int GetProgress() override { return RIV4100_GetProgress(); }

private:
    // Having a LibraryLink in scope is enough to put it in use: the communicators in these tests
    // are never handed a link themselves.
    izav::CScopedDeviceLink m_install{this};
};

// The two forms may differ in length: the Accent name takes 9 bytes in UTF-8 and 8 on the wire.
struct NameCase {
    const char* label;
    std::string utf8; // the name here
    std::string wire; // its bytes on the wire
};

// GoogleTest finds this by its argument type and names the case by its label in messages.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.label;
}

class RemoteNameTest : public ::testing::TestWithParam<NameCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(izav::CRegistryStore::Instance().CreateKey(CRegistry::GetSettingsKey()));
        ASSERT_TRUE(CRegistry().SaveRegistryValue("Connection", 1));
        RIV4100_SetVIZSupport(3, 1, 0, 0, 3, 1);
    }

    // Members are destroyed in reverse order, so the link goes before the notifier and the
    // environment it was used with.
    LinkTestEnv env;
    ScriptedNotifier notifier;
    LibraryLink link;
};

TEST_P(RemoteNameTest, DownloadSendsTheNameInTheCodePage) {
    const NameCase& c = GetParam();
    // The communicator sends the file at this fixed place, so it has to exist before DownloadCF.
    WriteFileText(CCommunicatorRIV4100::DownloadFile(), "configuration");
    FakeRemote remote;
    env.UseRemote(remote.Port());
    CCommunicatorRIV4100 communicator;
    communicator.SetName(c.utf8);
    ASSERT_TRUE(communicator.DownloadCF()) << LinkLastError();
    ASSERT_TRUE(remote.WaitSessions(1));
    const RemoteSession session = remote.Sessions().at(0);
    const std::string length = std::to_string(c.wire.size());
    // The length has four digits, padded with zeros, and counts wire bytes: the Accent name must
    // announce 0008, where counting its UTF-8 form would give 0009.
    EXPECT_EQ(session.commands.at(2),
              "FILENAME:" + std::string(4 - length.size(), '0') + length + ":" + c.wire);
    EXPECT_EQ(session.data, "configuration");
    EXPECT_TRUE(notifier.Texts().empty());
}

TEST_P(RemoteNameTest, UploadGivesTheRemoteNameInUtf8) {
    const NameCase& c = GetParam();
    RemoteScript script;
    const std::string length = std::to_string(c.wire.size());
    // The same form as in the download, now spoken by the remote, with the length again taken from
    // the code-page bytes.
    script.filenameAnswer =
        "FILENAME:" + std::string(4 - length.size(), '0') + length + ":" + c.wire;
    script.uploadStream = RemoteScript::MakeUploadStream("remote configuration");
    FakeRemote remote(script);
    env.UseRemote(remote.Port());
    CCommunicatorRIV4100 communicator;
    std::string name;
    ASSERT_TRUE(communicator.UploadCF(name)) << LinkLastError();
    EXPECT_EQ(name, c.utf8);
    EXPECT_EQ(ReadFileText(CCommunicatorRIV4100::UploadFile()), "remote configuration");

    // The name makes a file here under its own characters.
    const fs::path stored = env.Home().Root() / fs::path(name);
    // Written under the name that came back and looked up under the expected one, so the two must
    // lead to the same file.
    WriteFileText(stored, "x");
    EXPECT_TRUE(fs::exists(env.Home().Root() / c.utf8));
}

// The euro sign is 80 in Windows-1252 but has no place in Latin-1, so that case tells the two
// apart. In the Umlauts case the letters b and e are written as escapes because a hex escape would
// otherwise swallow them as further digits.
INSTANTIATE_TEST_SUITE_P(Names, RemoteNameTest,
                         ::testing::Values(NameCase{"Ascii", "Living room.viz", "Living room.viz"},
                                           NameCase{"Accent", "Caf\xC3\xA9.viz", "Caf\xE9.viz"},
                                           NameCase{"Euro", "\xE2\x82\xAC uro.viz", "\x80 uro.viz"},
                                           NameCase{"Umlauts", "\xC3\x84rger \xC3\xBC\x62\x65r.viz",
                                                    "\xC4rger \xFC\x62\x65r.viz"}),
                         [](const auto& info) { return std::string(info.param.label); });

// Stands outside the fixture, as it has no wire form to compare with, and so does its own setup.
TEST(RemoteNameRefusal, NameOutsideTheCodePageIsNotSent) {
    LinkTestEnv env;
    ASSERT_TRUE(izav::CRegistryStore::Instance().CreateKey(CRegistry::GetSettingsKey()));
    ASSERT_TRUE(CRegistry().SaveRegistryValue("Connection", 1));
    ScriptedNotifier notifier;
    LibraryLink link;
    WriteFileText(CCommunicatorRIV4100::DownloadFile(), "configuration");
    FakeRemote remote;
    env.UseRemote(remote.Port());
    CCommunicatorRIV4100 communicator;
    // Two Japanese characters in UTF-8, which the Western code page cannot express.
    communicator.SetName("\xE6\x97\xA5\xE6\x9C\xAC.viz");
    EXPECT_FALSE(communicator.DownloadCF());
    // A remote is listening and the link points at it, so an empty list means the refusal came
    // before any session.
    EXPECT_TRUE(remote.Sessions().empty());
    ASSERT_EQ(notifier.Texts().size(), 1u);
    // Only part of the message is looked for, leaving the rest of its wording free.
    EXPECT_NE(notifier.Texts()[0].find("cannot be sent to the remote"), std::string::npos);
}

} // namespace
