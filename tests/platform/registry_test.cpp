/*
 * Checks the settings store that lives in a file, first through stores opened directly on a
 * temporary file and later through the process-wide instance and the CRegistry wrapper. The
 * RegistryStore cases write through the fixture's store and often read through a second store on
 * the same file, which shows what really reached the disk. The cases on the process-wide instance
 * depend on the temporary home or the environment variable being set before they touch it, because
 * the instance follows the file configured at that moment.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>

#include "platform/registry.h"
#include "platform/registry_ini.h"
#include "support/temp_home.h"

using namespace izav;
namespace fs = std::filesystem;

// Members are built in the order declared: the home has to exist before the store takes its path
// from it. Each test gets a new fixture, so no registry file exists at the start.
class RegistryStore : public ::testing::Test {
protected:
    test::TempHome home;
    CRegistryStore store{home.Registry()};
    const std::string key = CRegistry::GetSettingsKey();
};

TEST_F(RegistryStore, MissingKeyRefusesWritesAndReadsNothing) {
    EXPECT_FALSE(store.KeyExists(key));
    EXPECT_FALSE(store.WriteDword(key, "Connection", 1));
    EXPECT_FALSE(store.ReadRaw(key, "Connection").has_value());
    // Everything above runs before the key exists, so it shows that a write never creates a key by
    // itself. This one call must also make the unversioned key exist.
    EXPECT_TRUE(store.CreateKey(key));
    EXPECT_TRUE(store.KeyExists(key));
    EXPECT_TRUE(store.KeyExists(CRegistry::GetUnversionedKey()));
}

TEST_F(RegistryStore, ValuesRoundTripAndSurviveReopen) {
    ASSERT_TRUE(store.CreateKey(key));
    // The largest DWORD catches a signed conversion on the way. The text below holds a byte that
    // is not valid UTF-8 and ends like the file's own number notation, yet must come back as text.
    ASSERT_TRUE(store.WriteDword(key, "Log Level", 0xFFFFFFFFu));
    ASSERT_TRUE(store.WriteText(key, "File Save Path", "C:\\caf\xE9 $HOME dword:1"));
    ASSERT_TRUE(store.WriteText(key, "Empty", ""));

    CRegistryStore again(home.Registry());
    bool isDword = false;
    EXPECT_EQ(RawToDword(*again.ReadRaw(key, "Log Level", &isDword)), 0xFFFFFFFFu);
    EXPECT_TRUE(isDword);
    // Raw text carries its terminating null, so the expectation appends one, and the value named
    // Empty reads back as a single null byte instead of as nothing. isDword is still true from the
    // read above, so the call has to clear it.
    EXPECT_EQ(*again.ReadRaw(key, "File Save Path", &isDword),
              std::string("C:\\caf\xE9 $HOME dword:1") + '\0');
    EXPECT_FALSE(isDword);
    EXPECT_EQ(*again.ReadRaw(key, "Empty"), std::string(1, '\0'));
}

TEST_F(RegistryStore, SeesChangesMadeByAnotherWriter) {
    ASSERT_TRUE(store.CreateKey(key));
    CRegistryStore other(home.Registry());
    ASSERT_TRUE(other.WriteDword(key, "Connection", 3));
    // The first store was used before the other one wrote, so answering from what it already held
    // would miss the 3.
    EXPECT_EQ(RawToDword(*store.ReadRaw(key, "Connection")), 3u);
}

TEST_F(RegistryStore, ImportsOnlyMissingDefaults) {
    ASSERT_TRUE(store.CreateKey(key));
    ASSERT_TRUE(store.WriteDword(key, "Connection", 7));
    const auto defaults = home.Root() / "defaults.ini";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // import opens the file.
    std::ofstream(defaults) << "[Software/Direruv Electronics/DuvorudIzav/1, 0, 0, 0/Settings]\n"
                               "Connection=dword:00000001\nWelcome=dword:00000001\n";
    ASSERT_TRUE(store.ImportMissing(defaults));
    EXPECT_EQ(RawToDword(*store.ReadRaw(key, "Connection")), 7u);
    EXPECT_EQ(RawToDword(*store.ReadRaw(key, "Welcome")), 1u);
    EXPECT_FALSE(store.ImportMissing(home.Root() / "nothing.ini"));

    // The import runs at every start: a file that lacks nothing stays as it is.
    struct stat before {
    }, after{};
    ASSERT_EQ(::stat(home.Registry().c_str(), &before), 0);
    ASSERT_TRUE(store.ImportMissing(defaults));
    ASSERT_EQ(::stat(home.Registry().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino); // a write replaces the file
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// Found by fuzzing: defaults that hold a value before their first group,
// merged into the store of a file that does not exist yet, crashed.
TEST_F(RegistryStore, DefaultsWithAValueBeforeAnyGroupImportIntoAMissingFile) {
    ASSERT_FALSE(fs::exists(home.Registry()));
    // No CreateKey comes first: the import has to make both the file and the key.
    ASSERT_TRUE(store.ImportMissing(fs::path(IZAV_TEST_DATA) / "platform" / "root-value.ini"));
    EXPECT_EQ(RawToDword(*store.ReadRaw(key, "Welcome")), 1u);
    CRegistryIni ini;
    ini.Set("", "Root", "1");
    ASSERT_NE(ini.Find("", "Root"), nullptr);
    EXPECT_EQ(*ini.Find("", "Root"), "1");
}

TEST_F(RegistryStore, ManyThreadsWriteWithoutLoss) {
    ASSERT_TRUE(store.CreateKey(key));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i)
                store.WriteDword(key, "T" + std::to_string(t), static_cast<uint32_t>(i));
        });
    for (auto& th : threads)
        th.join();
    // Each thread owns one value and counts it from 0 to 24. If one thread's write dropped
    // another's, a value here would be missing or below 24.
    CRegistryStore again(home.Registry());
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(RawToDword(*again.ReadRaw(key, "T" + std::to_string(t))), 24u);
}

TEST(RawToDword, FormsTheNumberFromUpToFourBytes) {
    // The first byte is the lowest: 01 02 gives 0x0201, and 61 62 00 gives 0x006261. The lengths
    // are passed explicitly because the texts hold nulls.
    EXPECT_EQ(RawToDword(std::string("\x01\x02\x00\x00", 4)), 0x0201u);
    EXPECT_EQ(RawToDword(std::string("ab\0", 3)), 0x006261u);
    EXPECT_EQ(RawToDword("abcd" + std::string(1, '\0')), 0u); // five bytes
}

// Cases of one test program share a process: each settings file of its own
// is the one the process-wide store uses, and nothing read from the last one
// is left over.
TEST(RegistryInstance, FollowsEachCaseSettingsFile) {
    fs::path first;
    {
        test::TempHome home;
        first = home.Registry();
        // The last argument lets the write succeed although this key was never created.
        ASSERT_TRUE(CRegistryStore::Instance().WriteDword("Software\\T", "V", 7, true));
        EXPECT_EQ(CRegistryStore::Instance().GetFile(), first);
    }
    {
        test::TempHome home;
        EXPECT_NE(home.Registry(), first);
        EXPECT_EQ(CRegistryStore::Instance().GetFile(), home.Registry());
        EXPECT_FALSE(CRegistryStore::Instance().KeyExists("Software\\T"));
        EXPECT_FALSE(fs::exists(home.Registry())); // reading makes no file
    }
    // A change of the environment alone is followed too.
    const fs::path dir = test::MakeTempDir("reg");
    const fs::path file = dir / "other.ini";
    const char* old = std::getenv("DUVORUDIZAV_REGISTRY");
    // Copied, because the setenv below may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    ::setenv("DUVORUDIZAV_REGISTRY", file.c_str(), 1);
    EXPECT_TRUE(CRegistryStore::Instance().WriteDword("Software\\T", "V", 8, true));
    EXPECT_TRUE(fs::exists(file));
    if (old)
        ::setenv("DUVORUDIZAV_REGISTRY", saved.c_str(), 1);
    else
        ::unsetenv("DUVORUDIZAV_REGISTRY");
    fs::remove_all(dir);
}

TEST(RegistrySettingsKey, KeyPathAndTexts) {
    test::TempHome home;
    EXPECT_EQ(CRegistry::GetSettingsKey(),
              "Software\\Direruv Electronics\\DuvorudIzav\\1, 0, 0, 0\\Settings");
    CRegistryStore& store = CRegistryStore::Instance();
    CRegistry reg;
    ASSERT_FALSE(store.KeyExists(CRegistry::GetSettingsKey()));
    EXPECT_FALSE(reg.InitRegistry());
    EXPECT_EQ(reg.GetRegistryValue("Connection"), 0u);
    EXPECT_FALSE(reg.SaveRegistryValue("Connection", 1)); // the editor never creates the key
    ASSERT_TRUE(store.CreateKey(CRegistry::GetSettingsKey()));
    EXPECT_TRUE(reg.InitRegistry());

    // Missing values read as 0 and empty.
    EXPECT_EQ(reg.GetRegistryValue("No Such Value"), 0u);
    EXPECT_EQ(reg.GetRegistryText("No Such Value"), "");

    EXPECT_TRUE(reg.SaveRegistryValue("Connection", 2));
    EXPECT_EQ(reg.GetRegistryValue("Connection"), 2u);

    // Texts of any length read back whole: 255, 256, 300 and a long path.
    for (size_t length : {255u, 256u, 300u, 4096u}) {
        const std::string text(length, 'x');
        EXPECT_TRUE(reg.SaveRegistryText("File Open Path", text));
        EXPECT_EQ(reg.GetRegistryText("File Open Path"), text) << length;
    }
    EXPECT_TRUE(reg.SaveImportFilePath("Import File1", std::string(300, 'y')));
    EXPECT_EQ(reg.GetImportFilePath("Import File1"), std::string(300, 'y'));

    // A DWORD read of a short text is the number formed by its bytes.
    EXPECT_TRUE(reg.SaveRegistryText("Short", "ab"));
    // "ab" is stored with its null as 61 62 00, which reads as 0x6261. "1234" takes five bytes
    // with its null, too many for a DWORD, so it reads as 0.
    EXPECT_EQ(reg.GetRegistryValue("Short"), 0x6261u);
    EXPECT_TRUE(reg.SaveRegistryText("Long", "1234"));
    EXPECT_EQ(reg.GetRegistryValue("Long"), 0u);

    EXPECT_EQ(reg.GetToolBarStateKey(), "1, 0, 0, 0\\Settings\\ToolbarState");
}
