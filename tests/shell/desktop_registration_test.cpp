// The user's desktop entry, MIME package and icon that every start brings up
// to date: made valid in a fresh data folder with the databases refreshed,
// left alone (no refresh) when they already point at the program, rewritten
// when the program moved, and taken away where an installed entry already
// starts the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include "editor/shell/desktop_registration.h"
#include "shell_env.h"
#include "support/case_names.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using izav::test::ReadFile;

namespace {

// desktop-file-validate's verdict on `file`, with what it said.
::testing::AssertionResult ValidEntry(const fs::path& file) {
    const std::string command = "desktop-file-validate '" + file.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return ::testing::AssertionFailure() << "desktop-file-validate not started";
    std::string said;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        said += buffer;
    const int status = ::pclose(pipe);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && said.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "status " << status << ": " << said;
}

// A data folder, a system folder and a program file of one test.
struct Places {
    Places() : root(izav::test::MakeTempDir("desktop")) {
        fs::create_directories(system);
        fs::create_directories(program.parent_path());
        MakeProgram(program);
    }
    ~Places() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    static void MakeProgram(const fs::path& file) {
        std::ofstream(file) << "#!/bin/sh\n";
        fs::permissions(file, fs::perms::owner_all);
    }
    // The program of a build tree in the clone `clone` (a folder of root).
    fs::path MakeBuildTreeProgram(const std::string& clone) {
        const fs::path tree = root / clone / "build";
        const fs::path file = tree / "bin" / "DuvorudIzav";
        fs::create_directories(file.parent_path());
        MakeProgram(file);
        std::ofstream(tree / "CMakeCache.txt") << "";
        return file;
    }
    // Runs the tools for real and keeps their names.
    izav::DesktopRegistration Register(const fs::path& which,
                                       izav::DesktopWrite write = izav::DesktopWrite::AtStart) {
        return izav::RegisterDesktop(
            data, {system}, which,
            [this](const auto& command) {
                tools.push_back(command.front());
                izav::RunDesktopTool(command);
            },
            write);
    }
    izav::DesktopRegistration Register() { return Register(program); }
    fs::path root;
    fs::path data = root / "data";
    fs::path system = root / "system";
    fs::path program = root / "opt" / "bin" / "DuvorudIzav";
    std::vector<std::string> tools;
};

// What a registration that took our entry, MIME package and icon away
// reports and leaves: none of the three, and the two databases refreshed.
void ExpectOursTakenAway(const Places& p, const izav::DesktopRegistration& changed) {
    EXPECT_TRUE(changed.entry && changed.mimePackage && changed.icon);
    EXPECT_FALSE(fs::exists(p.data / izav::kDesktopEntryPath));
    EXPECT_FALSE(fs::exists(p.data / izav::kMimePackagePath));
    EXPECT_FALSE(fs::exists(p.data / izav::kIconPath));
    EXPECT_EQ(p.tools,
              (std::vector<std::string>{"update-desktop-database", "update-mime-database"}));
}

TEST(DesktopRegistration, AFreshDataFolderGetsAValidEntryTheMimeTypeAndTheIcon) {
    Places p;
    const auto changed = p.Register();
    EXPECT_TRUE(changed.entry && changed.mimePackage && changed.icon);

    const fs::path entry = p.data / izav::kDesktopEntryPath;
    EXPECT_TRUE(ValidEntry(entry));
    EXPECT_TRUE(izav::DesktopEntryStarts(ReadFile(entry), p.program));
    EXPECT_NE(ReadFile(entry).find("MimeType=application/x-vevarud-configuration;"),
              std::string::npos);
    EXPECT_EQ(ReadFile(p.data / izav::kMimePackagePath), izav::ShippedMimePackage());
    EXPECT_EQ(ReadFile(p.data / izav::kIconPath), izav::ShippedIcon());
    // The refreshed databases: .viz is the configuration type, and its
    // handler is this entry.
    EXPECT_EQ(p.tools,
              (std::vector<std::string>{"update-desktop-database", "update-mime-database"}));
    EXPECT_NE(
        ReadFile(p.data / "mime" / "globs2").find("application/x-vevarud-configuration:*.viz"),
        std::string::npos);
    EXPECT_NE(ReadFile(p.data / "applications" / "mimeinfo.cache")
                  .find("application/x-vevarud-configuration=DuvorudIzav.desktop;"),
              std::string::npos);
}

TEST(DesktopRegistration, ASecondStartChangesNothingAndRefreshesNothing) {
    Places p;
    p.Register();
    const auto written = fs::last_write_time(p.data / izav::kDesktopEntryPath);
    p.tools.clear();
    EXPECT_FALSE(p.Register().Changed());
    EXPECT_TRUE(p.tools.empty());
    EXPECT_EQ(fs::last_write_time(p.data / izav::kDesktopEntryPath), written);
}

TEST(DesktopRegistration, AMovedProgramRewritesOnlyTheEntry) {
    Places p;
    p.Register();
    const fs::path moved = p.root / "elsewhere" / "DuvorudIzav";
    fs::create_directories(moved.parent_path());
    Places::MakeProgram(moved);
    p.tools.clear();
    const auto changed = p.Register(moved);
    EXPECT_TRUE(changed.entry);
    EXPECT_FALSE(changed.mimePackage || changed.icon);
    EXPECT_EQ(p.tools, std::vector<std::string>{"update-desktop-database"});
    const std::string entry = ReadFile(p.data / izav::kDesktopEntryPath);
    EXPECT_TRUE(izav::DesktopEntryStarts(entry, moved));
    EXPECT_FALSE(izav::DesktopEntryStarts(entry, p.program));
}

TEST(DesktopRegistration, AnIconCacheOfTheUsersIsRefreshedWithTheIcon) {
    Places p;
    fs::create_directories(p.data / "icons" / "hicolor");
    std::ofstream(p.data / "icons" / "hicolor" / "icon-theme.cache") << "";
    p.Register();
    EXPECT_EQ(p.tools.back(), "gtk-update-icon-cache");
}

// Installed under the system's data folders, found on PATH: the user's
// copies a start of the build tree made go again; the user's own entry stays.
TEST(DesktopRegistration, AnInstalledEntryThatStartsTheProgramNeedsNoUserCopy) {
    Places p;
    p.Register();
    fs::create_directories(p.system / "applications");
    fs::create_directories(p.system / "mime" / "packages");
    std::ofstream(p.system / izav::kDesktopEntryPath) << izav::ShippedDesktopEntry();
    std::ofstream(p.system / izav::kMimePackagePath) << izav::ShippedMimePackage();
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (p.program.parent_path().string() + ":" + path).c_str(), 1);
    p.tools.clear();
    const auto changed = p.Register();
    ::setenv("PATH", path.c_str(), 1);
    ExpectOursTakenAway(p, changed);

    // An entry the user wrote is theirs.
    std::ofstream(p.data / izav::kDesktopEntryPath) << "[Desktop Entry]\nExec=mine %F\n";
    ::setenv("PATH", (p.program.parent_path().string() + ":" + path).c_str(), 1);
    EXPECT_FALSE(p.Register().Changed());
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(ReadFile(p.data / izav::kDesktopEntryPath), "[Desktop Entry]\nExec=mine %F\n");
}

// A build tree's program (its folder's parent holds CMakeCache.txt) may be
// deleted with its clone: a start of it registers nothing; `make register`
// asks for it.
TEST(DesktopRegistration, AStartFromABuildTreeWritesNothingUnlessAsked) {
    Places p;
    const fs::path program = p.MakeBuildTreeProgram("clone");
    EXPECT_TRUE(izav::IsBuildTreeProgram(program));
    EXPECT_FALSE(izav::IsBuildTreeProgram(p.program));

    EXPECT_FALSE(p.Register(program).Changed());
    EXPECT_FALSE(fs::exists(p.data));
    EXPECT_TRUE(p.tools.empty());

    EXPECT_TRUE(p.Register(program, izav::DesktopWrite::Asked).entry);
    EXPECT_TRUE(izav::DesktopEntryStarts(ReadFile(p.data / izav::kDesktopEntryPath), program));
    // Its later starts keep what the user asked for.
    EXPECT_FALSE(p.Register(program).Changed());
}

// The clone deleted: the next start of any copy of the program takes away
// the entry that would open .viz files with nothing, and our MIME type and
// icon with it; an entry the user wrote stays, whatever it starts.
TEST(DesktopRegistration, AnEntryOfOursWhoseProgramIsGoneIsTakenAway) {
    Places p;
    const fs::path gone = p.MakeBuildTreeProgram("clone");
    p.Register(gone, izav::DesktopWrite::Asked);
    fs::remove_all(p.root / "clone");

    const fs::path other = p.MakeBuildTreeProgram("other");
    p.tools.clear();
    ExpectOursTakenAway(p, p.Register(other));

    const std::string mine = "[Desktop Entry]\nExec=/nowhere/DuvorudIzav %F\n";
    std::ofstream(p.data / izav::kDesktopEntryPath) << mine;
    EXPECT_FALSE(p.Register(other).Changed());
    EXPECT_EQ(ReadFile(p.data / izav::kDesktopEntryPath), mine);
}

// What a registration the user asked for tells: the entry written, an
// installed entry that already starts the program, or an entry that could
// not be written (its folder's name taken by a file), which is no success.
TEST(DesktopRegistration, AnAskedRegistrationTellsWhatCameOfIt) {
    Places written;
    const fs::path program = written.MakeBuildTreeProgram("clone");
    const auto asked = [program](Places& p) {
        return izav::RegisterDesktopAsked(p.data, {p.system}, program,
                                          [](const std::vector<std::string>&) {});
    };
    EXPECT_EQ(asked(written), izav::AskedRegistration::Written);
    EXPECT_TRUE(
        izav::DesktopEntryStarts(ReadFile(written.data / izav::kDesktopEntryPath), program));

    Places installed;
    fs::create_directories(installed.system / "applications");
    fs::create_directories(installed.system / "mime" / "packages");
    std::ofstream(installed.system / izav::kDesktopEntryPath)
        << "[Desktop Entry]\nExec=" << izav::DesktopExecValue(program) << " %F\n";
    std::ofstream(installed.system / izav::kMimePackagePath) << izav::ShippedMimePackage();
    EXPECT_EQ(asked(installed), izav::AskedRegistration::Installed);
    EXPECT_FALSE(fs::exists(installed.data / izav::kDesktopEntryPath));

    Places blocked;
    fs::create_directories(blocked.data);
    std::ofstream(blocked.data / "applications") << "not a folder";
    EXPECT_EQ(asked(blocked), izav::AskedRegistration::NotWritten);
}

// `make register` with the package installed: the build tree's program
// opens .viz files for this user, as the tool says; the installed program's
// starts, and another copy's, leave that entry alone while the build tree is
// there; once it is gone, the next start takes the entry away and the
// package's serves again.
TEST(DesktopRegistration, ARegistrationAskedForBesideAPackageHoldsWhileItsProgramIsThere) {
    Places p;
    fs::create_directories(p.system / "applications");
    fs::create_directories(p.system / "mime" / "packages");
    std::ofstream(p.system / izav::kDesktopEntryPath)
        << "[Desktop Entry]\nExec=" << izav::DesktopExecValue(p.program) << " %F\n";
    std::ofstream(p.system / izav::kMimePackagePath) << izav::ShippedMimePackage();
    const fs::path tree = p.MakeBuildTreeProgram("clone");
    EXPECT_EQ(izav::RegisterDesktopAsked(p.data, {p.system}, tree,
                                         [](const std::vector<std::string>&) {}),
              izav::AskedRegistration::WrittenOverInstalled);
    EXPECT_EQ(izav::InstalledEntry({p.system}), p.system / izav::kDesktopEntryPath);
    const fs::path entry = p.data / izav::kDesktopEntryPath;
    const std::string asked = ReadFile(entry);
    EXPECT_TRUE(izav::DesktopEntryStarts(asked, tree));
    EXPECT_TRUE(ValidEntry(entry));

    const fs::path copy = p.root / "elsewhere" / "DuvorudIzav";
    fs::create_directories(copy.parent_path());
    Places::MakeProgram(copy);
    for (const fs::path& started : {p.program, copy, tree}) {
        SCOPED_TRACE(started.string());
        EXPECT_FALSE(p.Register(started).Changed());
        EXPECT_EQ(ReadFile(entry), asked);
    }

    fs::remove_all(p.root / "clone");
    p.tools.clear();
    ExpectOursTakenAway(p, p.Register(p.program));
}

// Without a package, the entry `make register` wrote holds against a start
// of another copy too; asked for that copy, the entry is the copy's, and a
// start of the build tree leaves it so.
TEST(DesktopRegistration, OnlyAnEntryAskedForHoldsAgainstAnotherCopysStart) {
    Places p;
    const fs::path tree = p.MakeBuildTreeProgram("clone");
    const fs::path entry = p.data / izav::kDesktopEntryPath;
    p.Register(tree, izav::DesktopWrite::Asked);
    EXPECT_FALSE(p.Register(p.program).Changed());
    EXPECT_TRUE(izav::DesktopEntryStarts(ReadFile(entry), tree));
    // Asked for the copy: it is the copy's now, and stays asked for.
    EXPECT_TRUE(p.Register(p.program, izav::DesktopWrite::Asked).entry);
    EXPECT_FALSE(p.Register(p.program).Changed());
    EXPECT_FALSE(p.Register(tree).Changed());
    EXPECT_TRUE(izav::DesktopEntryStarts(ReadFile(entry), p.program));
}

// Program folders with the characters an entry's command must quote or
// escape: the entry stays valid and still names that very file.
class DesktopExecPath : public ::testing::TestWithParam<const char*> {};

TEST_P(DesktopExecPath, TheEntryIsValidAndStartsThatFile) {
    Places p;
    const fs::path program = p.root / GetParam() / "DuvorudIzav";
    fs::create_directories(program.parent_path());
    Places::MakeProgram(program);
    p.Register(program);
    const fs::path entry = p.data / izav::kDesktopEntryPath;
    EXPECT_TRUE(ValidEntry(entry)) << ReadFile(entry);
    EXPECT_TRUE(izav::DesktopEntryStarts(ReadFile(entry), program)) << ReadFile(entry);
}
INSTANTIATE_TEST_SUITE_P(Folders, DesktopExecPath,
                         ::testing::Values("plain", "with space", "dollar$HOME", "quote\"d",
                                           "back\\slash", "100%", "tick`s", "semi;colon"),
                         izav::test::CaseName);

TEST(DesktopRegistration, AProgramPathNoEntryCanHoldWritesNothing) {
    Places p;
    const fs::path program = p.root / "line\nbreak" / "DuvorudIzav";
    fs::create_directories(program.parent_path());
    Places::MakeProgram(program);
    EXPECT_FALSE(p.Register(program).Changed());
    EXPECT_FALSE(fs::exists(p.data));
    EXPECT_TRUE(p.tools.empty());
}

TEST(DesktopRegistration, NoDataFolderKnownWritesNothing) {
    EXPECT_FALSE(izav::RegisterDesktop({}, {}, "/bin/sh", [](const auto&) { FAIL(); }).Changed());
    EXPECT_FALSE(
        izav::RegisterDesktop("relative", {}, "/bin/sh", [](const auto&) { FAIL(); }).Changed());
}

} // namespace
