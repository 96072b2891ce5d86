// Every test program runs in a private home: whatever a test writes to the
// user's folders, settings or data sources lands in the temporary folder.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/app_paths.h"
#include "platform/registry.h"

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool Below(const fs::path& inner, const fs::path& outer) {
    const fs::path rel = inner.lexically_normal().lexically_relative(outer.lexically_normal());
    return !rel.empty() && *rel.begin() != "..";
}

// The private home is a fresh folder of its own in the temporary folder.
fs::path PrivateRoot() {
    const fs::path home = Env("HOME");
    return home.parent_path();
}

} // namespace

TEST(PrivateHome, HomeIsAFreshTemporaryFolderNotTheAccountsHome) {
    const fs::path home = Env("HOME");
    ASSERT_FALSE(home.empty());
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    EXPECT_NE(fs::weakly_canonical(home), fs::weakly_canonical(account->pw_dir));
    EXPECT_TRUE(Below(home, fs::temp_directory_path())) << home;
    EXPECT_EQ(PrivateRoot().filename().string().rfind("izav-test-", 0), 0u) << home;
    EXPECT_TRUE(fs::is_directory(home));
}

TEST(PrivateHome, EveryFolderAndFileOfTheUserLiesInIt) {
    const fs::path root = PrivateRoot();
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
          "XDG_RUNTIME_DIR", "DUVORUDIZAV_REGISTRY", "ODBCINI", "DUVORUDIZAV_HOME"})
        EXPECT_TRUE(Below(Env(name), root)) << name << "=" << Env(name);
    // What the program itself derives from them.
    EXPECT_TRUE(Below(izav::CRegistryStore::Instance().GetFile(), root));
    EXPECT_TRUE(Below(izav::ApplicationFolder(), root));
}
