// The upload from the remote through the real device link library against
// the fake remote on loopback, with the real main window, configuration
// windows and jobs: a long remote name names the document, a short one gives
// "Untitled.viz", another product is told "not connected", and the working
// folders end empty every time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <wx/docview.h>

#include "devicelink/riv4100.h"
#include "editor/documents/commands.h"
#include "editor/documents/communicator.h"
#include "editor/docview/wx_document.h"
#include "editor/shell/device_link_riv4100.h"
#include "editor/shell/main_frame.h"
#include "editor/views/child_frame.h"
#include "platform/app_paths.h"
#include "platform/registry.h"
#include "support/devicelink/fake_remote.h"
#include "support/devicelink/link_test_env.h"
#include "support/gui/gui_environment.h"
#include "support/scripted_notifier.h"
#include "support/shell/main_frame_fixture.h"

namespace fs = std::filesystem;
using izav::test::PumpUntilIdle;

namespace {

// The program's link; the network search is taken as done (the test has
// pointed the transfer at the fake remote), and the product answer can be
// another family's.
class TestLink : public izav::CDeviceLinkRIV4100 {
public:
    int Broadcast(int) override { return 1; }
    std::optional<std::string> GetProductInformation(int connection) override {
        if (!product.empty())
            return product;
        return CDeviceLinkRIV4100::GetProductInformation(connection);
    }
    std::string product;

private:
    izav::CScopedDeviceLink m_install{this};
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string FilenameAnswer(const std::string& name) {
    const std::string length = std::to_string(name.size());
    return "FILENAME:" + std::string(4 - length.size(), '0') + length + ":" + name;
}

class Upload : public ::testing::Test, protected izav::test::CMainFrameFixture {
protected:
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        StartFrame();
        ASSERT_TRUE(m_registry.SaveRegistryValue("Connection", 1));
        RIV4100_SetVIZSupport(3, 1, 0, 0, 3, 1);
        m_configuration = SavedConfiguration();
    }
    void TearDown() override { StopFrame(); }

    // The bytes of a configuration the editor saved itself.
    std::string SavedConfiguration() {
        const fs::path path = m_env.Home().Root() / "saved.viz";
        SaveNewConfiguration(path);
        return ReadAll(path);
    }
    // Fetches the saved configuration from the fake remote under `name`.
    void UploadNamed(const std::string& name) {
        izav::test::RemoteScript script;
        script.filenameAnswer = FilenameAnswer(name);
        script.uploadStream = izav::test::RemoteScript::MakeUploadStream(m_configuration);
        izav::test::FakeRemote remote(script);
        m_env.UseRemote(remote.Port());
        m_frame->OnFileUpload();
        PumpUntilIdle();
    }
    void ExpectFoldersEmpty() {
        for (const char* name : {"DATA_UPLOAD", "DATA"}) {
            const fs::path folder = m_env.Home().Home() / izav::WorkingFolderName(name);
            EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder)) << name;
        }
    }

    izav::test::LinkTestEnv m_env;
    izav::test::ScriptedNotifier m_notifier;
    TestLink m_link;
    std::string m_configuration;
};

TEST_F(Upload, ALongRemoteNameNamesTheModifiedDocument) {
    UploadNamed("Haus5");
    ASSERT_EQ(Documents().size(), 1u) << ::testing::PrintToString(m_notifier.Texts());
    CDocRIV4100* doc = Documents()[0];
    EXPECT_EQ(doc->GetFileName(), "Haus5");
    EXPECT_TRUE(doc->GetModified());
    EXPECT_TRUE(doc->IsSaveAsRequired());
    EXPECT_TRUE(m_app.recent.empty());
    EXPECT_FALSE(m_frame->IsWelcomeAllowed());
    EXPECT_EQ(m_frame->GetConnectedPID(), "RIV4100");
    ExpectFoldersEmpty();
}

TEST_F(Upload, AShortRemoteNameGivesUntitled) {
    UploadNamed("Haus");
    ASSERT_EQ(Documents().size(), 1u) << ::testing::PrintToString(m_notifier.Texts());
    EXPECT_EQ(Documents()[0]->GetFileName(), "Untitled.viz");
    EXPECT_TRUE(Documents()[0]->IsSaveAsRequired());
    ExpectFoldersEmpty();
}

TEST_F(Upload, AnotherProductIsNotConnected) {
    m_link.product = "MQ310";
    izav::test::FakeRemote remote;
    m_env.UseRemote(remote.Port());
    m_frame->OnFileUpload();
    PumpUntilIdle();
    EXPECT_TRUE(Documents().empty());
    const auto shown = m_notifier.History();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Uploading");
    EXPECT_TRUE(shown[0].text.starts_with("The remote control is not connected to your computer."));
    EXPECT_EQ(remote.Sessions().size(), 0u);
    EXPECT_EQ(m_frame->GetProgressValue(), 0);
    ExpectFoldersEmpty();
}

// The remote's configuration is larger than the editor accepts: the user is
// told so (not that the remote stopped), nothing is opened or left behind.
TEST_F(Upload, AConfigurationAboveTheSizeLimitIsSaidToBeTooLarge) {
    m_env.SetDword("VIZMaxSize", 100);
    UploadNamed("Haus5");
    EXPECT_TRUE(Documents().empty());
    ASSERT_EQ(m_notifier.Texts().size(), 1u);
    EXPECT_TRUE(m_notifier.Texts()[0].starts_with("The configuration on the Vevarud is too large"))
        << m_notifier.Texts()[0];
    ExpectFoldersEmpty();
}

} // namespace
