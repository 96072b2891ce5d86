// The application's connections: which data source states open, what the
// user is told when the driver refuses, and that no password leaks.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "editor/documents/settings_names.h"
#include "editor/gallery/ce_database.h"
#include "editor/gallery/connect_texts.h"
#include "editor/model/trace_log.h"
#include "platform/registry.h"
#include "support/case_names.h"
#include "support/gallery/gallery_fixture.h"
#include "support/scripted_notifier.h"

namespace fs = std::filesystem;
using izav::test::GalleryFixture;

namespace {

struct SourceCase {
    const char* name;
    const char* entry; // the data source's lines; %s is the database file
    // Tells "noFile" from "file", whose entries are the same text.
    bool makeFile;
    bool opens;
};

class SourceStates : public ::testing::TestWithParam<SourceCase> {};

// Each case writes one data source entry, makes the file or not, and opens the gallery's connect
// text. A source that cannot open is a quiet nullptr; the refused driver in the next test is what
// produces a message.
TEST_P(SourceStates, OnlyARegisteredExistingFileOpensAndNoneIsReported) {
    ASSERT_TRUE(GalleryFixture::DriverInstalled());
    const SourceCase c = GetParam();
    izav::test::ScriptedNotifier prompt;
    GalleryFixture fx;
    std::string entry = c.entry;
    // Entries without a %s, such as "empty", are written as they stand; the 2 is the length of the
    // mark.
    if (const size_t at = entry.find("%s"); at != std::string::npos)
        entry.replace(at, 2, fx.GalleryFile().string());
    // The temporary stream closes at the end of the statement, so the entry is on disk before
    // OpenDatabase looks for it.
    std::ofstream(fx.OdbcIni()) << entry;
    if (c.makeFile) {
        ASSERT_TRUE(fx.MakeGallery());
    }
    CCeDatabase db;
    EXPECT_EQ(db.OpenDatabase(izav::GalleryConnectText()) != nullptr, c.opens);
    // IsDBOnDisk has to agree with the result of the open in all the states.
    EXPECT_EQ(db.IsDBOnDisk(), c.opens);
    EXPECT_TRUE(prompt.History().empty());
}
INSTANTIATE_TEST_SUITE_P(
    States, SourceStates,
    ::testing::Values(
        SourceCase{"none", "[OTHER]\nDriver=SQLite3\nDatabase=%s\n", true, false},
        SourceCase{"noDatabase", "[VEVARUD_EDIT_GALLERY]\nDriver=SQLite3\n", true, false},
        SourceCase{"empty", "[VEVARUD_EDIT_GALLERY]\nDriver=SQLite3\nDatabase=\n", true, false},
        SourceCase{"noFile", "[VEVARUD_EDIT_GALLERY]\nDriver=SQLite3\nDatabase=%s\n", false, false},
        SourceCase{"file", "[VEVARUD_EDIT_GALLERY]\nDriver=SQLite3\nDatabase=%s\n", true, true},
        SourceCase{"dbq", "[VEVARUD_EDIT_GALLERY]\nDriver=SQLite3\nDBQ=%s\n", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The database file exists and its source is registered, so the only thing left to fail is loading
// the driver library. The password in the connect text is a distinctive word that can be searched
// for in both the message and the trace.
TEST(Connection, ARefusedDriverShowsOneMessageThrowsNothingAndTracesNoPassword) {
    izav::test::ScriptedNotifier prompt;
    GalleryFixture fx;
    ASSERT_TRUE(fx.MakeGallery());
    // A source name of its own: the driver manager keeps what it read of a
    // source for a while, and the other tests' gallery source has a driver.
    std::ofstream(fx.OdbcIni()) << "[IZAV_REFUSED_DRIVER]\nDriver=/nonexistent/libnodriver.so\n"
                                << "Database=" << fx.GalleryFile().string() << "\n";
    GalleryFixture::FlushOdbcIniCache();
    const fs::path log = fx.AppFolder() / "trace.log";
    ASSERT_TRUE(GetTraceLog().Open(log, TRACE_FREQUENT));
    CCeDatabase db;
    EXPECT_EQ(db.OpenDatabase("ODBC;UID=Admin;PWD=Sekrit4242;DSN=IZAV_REFUSED_DRIVER"), nullptr);
    EXPECT_EQ(db.GetDatabase(), nullptr);
    // Closed before the file is read back below, and so that the shared log does not stay open for
    // later tests.
    GetTraceLog().Close();
    // The message names the file and the driver's reason.
    const auto texts = prompt.Texts();
    // Fatal, because the checks below index texts[0].
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(
        texts[0].rfind("Could not open the database.\n" + fx.GalleryFile().string() + ": ", 0), 0u)
        << texts[0];
    // The library's name comes from the driver manager's reason, which shows that the reason
    // follows the file name.
    EXPECT_NE(texts[0].find("libnodriver.so"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[0].find("Sekrit4242"), std::string::npos);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    // Shows that the open was traced at all; without this an empty log would pass the password
    // check.
    EXPECT_NE(text.str().find("CCeDatabase::OpenDatabase"), std::string::npos);
    EXPECT_EQ(text.str().find("Sekrit4242"), std::string::npos);
}

TEST(Connection, AFailedOpenAfterAGoodOneLeavesNone) {
    izav::test::ScriptedNotifier prompt;
    GalleryFixture fx;
    fx.RegisterSources();
    ASSERT_TRUE(fx.MakeGallery());
    CCeDatabase db;
    ASSERT_NE(db.OpenDatabase(izav::GalleryConnectText()), nullptr);
    // The second open fails, yet it must still drop the gallery connection: keeping it would let a
    // caller go on working in the gallery while believing it had the import database.
    EXPECT_EQ(db.OpenDatabase(izav::ImportConnectText()), nullptr); // no import file
    EXPECT_EQ(db.GetDatabase(), nullptr);
    EXPECT_TRUE(prompt.History().empty());
}

struct PasswordCase {
    // Unset and empty are separate cases, though both lead to the default password.
    const char* setting; // nullptr: not set
    const char* password;
};
class GalleryPassword : public ::testing::TestWithParam<PasswordCase> {};

// A setting with any other character is dropped whole, not trimmed. PWD stands before DSN in the
// text and ParseDSN takes the first DSN, so "x;DSN=RIV4100DAT" used as it is would open another
// source. The gallery and import texts share the one setting and differ only in their source.
TEST_P(GalleryPassword, ComesFromTheSettingWhenItIsLettersAndDigits) {
    izav::test::TempHome home;
    ASSERT_TRUE(izav::CRegistryStore::Instance().CreateKey(CRegistry::GetSettingsKey()));
    CRegistry registry;
    if (GetParam().setting)
        registry.SaveRegistryText(izav::settings::kGalleryPassword, GetParam().setting);
    const std::string password = GetParam().password;
    EXPECT_EQ(izav::GalleryConnectText(),
              "ODBC;UID=Admin;PWD=" + password + ";DSN=VEVARUD_EDIT_GALLERY");
    EXPECT_EQ(izav::ImportConnectText(),
              "ODBC;UID=Admin;PWD=" + password + ";DSN=VEVARUD_EDIT_IMPORT");
}
INSTANTIATE_TEST_SUITE_P(Settings, GalleryPassword,
                         ::testing::Values(PasswordCase{nullptr, "A9C1E7720F5D"},
                                           PasswordCase{"", "A9C1E7720F5D"},
                                           PasswordCase{"Zz09", "Zz09"},
                                           PasswordCase{"x;DSN=RIV4100DAT", "A9C1E7720F5D"},
                                           PasswordCase{"a b", "A9C1E7720F5D"}),
                         izav::test::CaseName);

} // namespace
