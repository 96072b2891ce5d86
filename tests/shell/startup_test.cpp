// The real editor program started under Xvfb with a private home, settings
// file and runtime folder: what a missing settings key does with and without
// the installed defaults, what a normal start shows, a configuration given on
// the command line, and a second start that finds the first one running.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include <sys/resource.h>
#include <sys/stat.h>

#include <wx/ipc.h>
#include <wx/snglinst.h>
#include <wx/socket.h>

#include "editor/shell/desktop_registration.h"
#include "editor/shell/single_instance.h"
#include "platform/message_ids.h"
#include "platform/registry.h"
#include "platform/string_table.h"
#include "shell_env.h"
#include "support/files/viz_fixture.h"
#include "support/gui/gui_environment.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using izav::test::ReadFile;
using izav::test::RunEditor;

namespace {

// Fresh places for one start; nothing but the runtime folder exists yet.
struct StartPlaces {
    StartPlaces() : root(izav::test::MakeTempDir("shell-start")) {
        fs::create_directories(root / "run");
        ::chmod((root / "run").c_str(), 0700);
        fs::create_directories(root / "noshare");
    }
    ~StartPlaces() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::map<std::string, std::string> Env(bool withDefaults) const {
        return {{"DUVORUDIZAV_HOME", (root / "home").string()},
                {"DUVORUDIZAV_REGISTRY", (root / "cfg" / "registry.ini").string()},
                {"XDG_RUNTIME_DIR", (root / "run").string()},
                {"XDG_DATA_HOME", (root / "data").string()},
                {"DUVORUDIZAV_SHARE",
                 withDefaults ? (fs::path(IZAV_BUILD_DIR) / "share" / "DuvorudIzav").string()
                              : (root / "noshare").string()},
                {"DUVORUDIZAV_BATCH", "1"},
                {"ODBCINI", (root / "odbc.ini").string()},
                {"DUVORUDIZAV_START_REPORT", (root / "report").string()}};
    }
    // The settings key with "Log Level", as an installation leaves it.
    void InstallKey(uint32_t logLevel) const {
        izav::CRegistryStore store(root / "cfg" / "registry.ini");
        ASSERT_TRUE(store.CreateKey(CRegistry::GetSettingsKey()));
        ASSERT_TRUE(store.WriteDword(CRegistry::GetSettingsKey(), "Log Level", logLevel));
    }
    std::map<std::string, std::string> Report() const {
        std::map<std::string, std::string> values;
        std::istringstream in(ReadFile(root / "report"));
        for (std::string line; std::getline(in, line);)
            if (const auto eq = line.find('='); eq != std::string::npos)
                values[line.substr(0, eq)] = line.substr(eq + 1);
        return values;
    }
    fs::path root;
};

TEST(EditorStart, MissingKeyWithoutDefaultsStopsWith61446AndCreatesNothing) {
    IZAV_REQUIRE_GUI();
    StartPlaces places;
    const auto result = RunEditor(places.Env(false));
    ASSERT_TRUE(result.exited);
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.errors.find(izav::LoadString(izav::IDS_REGISTRY_FAILED)), std::string::npos)
        << result.errors;
    EXPECT_FALSE(fs::exists(places.root / "home"));
    EXPECT_FALSE(fs::exists(places.root / "cfg"));
    EXPECT_FALSE(fs::exists(places.root / "report"));
}

TEST(EditorStart, MissingKeyTakesTheInstalledDefaultsAndStarts) {
    IZAV_REQUIRE_GUI();
    StartPlaces places;
    const auto result = RunEditor(places.Env(true));
    ASSERT_TRUE(result.exited) << result.errors;
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(places.Report()["maximized"], "1");
    izav::CRegistryStore store(places.root / "cfg" / "registry.ini");
    EXPECT_TRUE(store.KeyExists(CRegistry::GetSettingsKey()));
    // The defaults' values arrived with the key, and the databases with their data sources.
    EXPECT_TRUE(store.ReadRaw(CRegistry::GetSettingsKey(), "Connection").has_value());
    EXPECT_TRUE(fs::exists(places.root / "home" / "Gallery" / "gallery.db"));
    // The data sources are the editor's own; the user's file is not written.
    EXPECT_NE(ReadFile(places.root / "home" / "odbc.ini").find("VEVARUD_EDIT_GALLERY"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(places.root / "odbc.ini"));
}

// A key without values (or without some of them), from whatever cause:
// every start adds the installed defaults' values the file lacks and keeps
// every value the user has.
TEST(EditorStart, AKeyWithoutValuesGetsTheMissingDefaultsAndKeepsTheUsers) {
    IZAV_REQUIRE_GUI();
    StartPlaces places;
    const std::string key = CRegistry::GetSettingsKey();
    {
        izav::CRegistryStore store(places.root / "cfg" / "registry.ini");
        ASSERT_TRUE(store.CreateKey(key));
        ASSERT_TRUE(store.WriteDword(key, "Connection", 2));
        ASSERT_TRUE(store.WriteText(key, "RIV4100DAT Password", "mine"));
    }
    const auto result = RunEditor(places.Env(true));
    ASSERT_TRUE(result.exited) << result.errors;
    EXPECT_EQ(result.status, 0) << result.errors;

    izav::CRegistryStore store(places.root / "cfg" / "registry.ini");
    auto dword = [&](const char* name) {
        const auto raw = store.ReadRaw(key, name);
        return raw ? std::optional<uint32_t>(izav::RawToDword(*raw)) : std::nullopt;
    };
    // The user's own values, as they were.
    EXPECT_EQ(dword("Connection"), 2u);
    EXPECT_EQ(store.ReadRaw(key, "RIV4100DAT Password"), std::string("mine", 5));
    // The ones the file lacked, from the installed defaults.
    EXPECT_EQ(dword("Welcome"), 1u);
    EXPECT_EQ(dword("Label-Font Size"), 8u);
    EXPECT_EQ(dword("Log Level"), 0u);
    EXPECT_EQ(store.ReadRaw(key, "VEVARUD_EDIT_GALLERY Password"), std::string("A9C1E7720F5D", 13));
    EXPECT_EQ(dword("VIZMaxSize").value_or(0), 0u); // not of this key
    EXPECT_TRUE(store.ReadRaw(CRegistry::GetUnversionedKey(), "VIZMaxSize").has_value());
}

// A settings file the program cannot read or write is no fault of the
// installation: the program starts on the installed defaults, says which
// file failed and why, and leaves the file as it is.
TEST(EditorStart, UnusableSettingsFileStartsOnTheDefaultsAndSaysSo) {
    IZAV_REQUIRE_GUI();
    struct Case {
        const char* label;
        void (*make)(const fs::path& file);
        const char* why;
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); },
         "could not be read (it is a folder)"},
        {"a FIFO",
         [](const fs::path& f) {
             fs::create_directories(f.parent_path());
             ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
         },
         "could not be read (it is not a regular file)"},
        {"22 MB",
         [](const fs::path& f) {
             fs::create_directories(f.parent_path());
             std::ofstream(f) << "[Software]\n" << std::string(22u << 20, ';') << "\n";
         },
         "could not be read (it is larger than"},
        {"a read-only settings folder",
         [](const fs::path& f) {
             fs::create_directories(f.parent_path());
             fs::permissions(f.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
         },
         ::geteuid() == 0 ? nullptr : "could not be written (Permission denied)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (!c.why)
            continue; // root writes into any folder
        StartPlaces places;
        const fs::path file = places.root / "cfg" / "registry.ini";
        c.make(file);
        const auto type = fs::symlink_status(file).type();
        const auto size = fs::is_regular_file(file) ? fs::file_size(file) : 0;
        const auto result = RunEditor(places.Env(true));
        ASSERT_TRUE(result.exited) << result.errors;
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(result.errors.find(izav::LoadString(izav::IDS_REGISTRY_FAILED)),
                  std::string::npos)
            << result.errors;
        EXPECT_NE(result.errors.find("The settings file " + file.string() + " " + c.why),
                  std::string::npos)
            << result.errors;
        EXPECT_EQ(places.Report()["maximized"], "1");
        EXPECT_EQ(fs::symlink_status(file).type(), type);
        if (type == fs::file_type::regular) {
            EXPECT_EQ(fs::file_size(file), size);
        }
        fs::permissions(file.parent_path(), fs::perms::owner_all);
    }
}

TEST(EditorStart, PresentKeyStartsMaximisedWithTheLogAtItsLevel) {
    IZAV_REQUIRE_GUI();
    StartPlaces places;
    places.InstallKey(40);
    const auto result = RunEditor(places.Env(false));
    ASSERT_TRUE(result.exited) << result.errors;
    EXPECT_EQ(result.status, 0) << result.errors;
    auto report = places.Report();
    EXPECT_EQ(report["maximized"], "1");
    EXPECT_EQ(report["loglevel"], "40");
    EXPECT_EQ(report["log"], "1");
    const std::string log = ReadFile(places.root / "home" / "DuvorudIzav.log");
    EXPECT_NE(log.find("CConfigEditApp::InitFilters"), std::string::npos);
    EXPECT_NE(log.find("CMainFrame::OnCreate"), std::string::npos);
}

TEST(EditorStart, LogLevelMissingWritesOnlyErrorLines) {
    IZAV_REQUIRE_GUI();
    StartPlaces places;
    {
        izav::CRegistryStore store(places.root / "cfg" / "registry.ini");
        ASSERT_TRUE(store.CreateKey(CRegistry::GetSettingsKey()));
    }
    const auto result = RunEditor(places.Env(false));
    ASSERT_TRUE(result.exited) << result.errors;
    EXPECT_EQ(places.Report()["loglevel"], "0");
    ASSERT_TRUE(fs::exists(places.root / "home" / "DuvorudIzav.log"));
    EXPECT_EQ(ReadFile(places.root / "home" / "DuvorudIzav.log").find("CMainFrame"),
              std::string::npos);
}

// A start with a configuration of one page on the command line, as a
// desktop's "open with" makes it.
fs::path OnePageConfiguration(const StartPlaces& places) {
    const fs::path file = places.root / "Wohnzimmer.viz";
    namespace viz = izav::test::viz;
    viz::MakeViz(file, viz::Doc(viz::Label(1, "Home") + viz::Label(2, "Main") +
                                viz::Page(1, 2, {}) + viz::Module(1, "8004", 1, 1)));
    return file;
}

struct CommandLineStart {
    CommandLineStart() {
        places.InstallKey(0);
        file = OnePageConfiguration(places);
        result = RunEditor(places.Env(false), {file.string()});
    }
    StartPlaces places;
    fs::path file;
    izav::test::ChildResult result;
};

// What a desktop's "open with" does: the file is open by the time the start
// reports, and the report names it.
TEST(EditorStart, AConfigurationOnTheCommandLineIsOpenWhenTheStartReports) {
    IZAV_REQUIRE_GUI();
    const CommandLineStart start;
    ASSERT_TRUE(start.result.exited) << start.result.errors;
    EXPECT_EQ(start.result.status, 0) << start.result.errors;
    EXPECT_EQ(start.places.Report()["document"], start.file.string()) << start.result.errors;
}

// The configuration window opened during the start, before the main window
// is laid out, is never smaller than its tree's and layout's scroll bars:
// GTK says nothing on the way (it warns of a window sized below its minimum).
TEST(EditorStart, AConfigurationOnTheCommandLineOpensWithoutAToolkitComplaint) {
    IZAV_REQUIRE_GUI();
    const CommandLineStart start;
    ASSERT_TRUE(start.result.exited) << start.result.errors;
    ASSERT_EQ(start.places.Report()["document"], start.file.string()) << start.result.errors;
    EXPECT_EQ(izav::test::ToolkitComplaints(start.result.errors), "");
}

// The starts a desktop makes, on a display of their own under a window
// manager: the manager frames the main window before it shows it, and the
// program lays the window out in between.
class EditorStartUnderAWindowManager : public ::testing::Test {
protected:
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        if (m_display.Name().empty())
            IZAV_SKIP_OR_FAIL(m_display.Failure());
    }
    std::map<std::string, std::string> Env(const StartPlaces& places, bool watched) const {
        auto env = places.Env(false);
        env["DISPLAY"] = m_display.Name();
        env["XAUTHORITY"] = "";
        // A start a user watches: the picture first, the file after it.
        if (watched)
            env["DUVORUDIZAV_BATCH"] = "";
        return env;
    }
    izav::test::CManagedDisplay m_display;
};

TEST_F(EditorStartUnderAWindowManager,
       AConfigurationOnTheCommandLineOpensWithoutAToolkitComplaint) {
    StartPlaces places;
    places.InstallKey(0);
    const fs::path file = OnePageConfiguration(places);
    for (const bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "a watched start" : "a start nobody watches");
        const auto result = RunEditor(Env(places, watched), {file.string()});
        ASSERT_TRUE(result.exited) << result.errors;
        EXPECT_EQ(result.status, 0) << result.errors;
        auto report = places.Report();
        EXPECT_EQ(report["document"], file.string()) << result.errors;
        EXPECT_EQ(report["maximized"], "1");
        EXPECT_EQ(izav::test::ToolkitComplaints(result.errors), "");
    }
}

// The second start finds the window layout the first one saved; the
// configuration opens into an area the layout had hidden.
TEST_F(EditorStartUnderAWindowManager,
       ASavedWindowLayoutOpensTheConfigurationWithoutAToolkitComplaint) {
    StartPlaces places;
    places.InstallKey(0);
    const fs::path file = OnePageConfiguration(places);
    const auto first = RunEditor(Env(places, false), {file.string()});
    ASSERT_TRUE(first.exited) << first.errors;
    ASSERT_NE(ReadFile(places.root / "cfg" / "registry.ini").find("Perspective="),
              std::string::npos);
    const auto second = RunEditor(Env(places, true), {file.string()});
    ASSERT_TRUE(second.exited) << second.errors;
    EXPECT_EQ(second.status, 0) << second.errors;
    EXPECT_EQ(places.Report()["document"], file.string()) << second.errors;
    EXPECT_EQ(izav::test::ToolkitComplaints(second.errors), "");
}

TEST_F(EditorStartUnderAWindowManager, AStartWithoutAFileSaysNothingOfTheToolkit) {
    StartPlaces places;
    places.InstallKey(0);
    const auto result = RunEditor(Env(places, false));
    ASSERT_TRUE(result.exited) << result.errors;
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(places.Report()["maximized"], "1");
    EXPECT_EQ(izav::test::ToolkitComplaints(result.errors), "");
}

// A run that asks nobody (no welcome step's question) leaves the recovery
// file an earlier run left for the next start, and empties the other
// working folders.
TEST(EditorStart, AnEarlierRunsRecoveryFileNobodyWasAskedAboutOutlivesTheRun) {
    IZAV_REQUIRE_GUI();
    StartPlaces places;
    places.InstallKey(0);
    const fs::path home = places.root / "home";
    for (const char* folder : {"RECOVERY", "DATA"}) {
        fs::create_directories(home / folder);
        ::chmod((home / folder).c_str(), 0700);
    }
    ::chmod(home.c_str(), 0700);
    std::ofstream(home / "RECOVERY" / "recovery.viz") << "left by a run that crashed";
    std::ofstream(home / "DATA" / "work.xml") << "stale";
    const auto result = RunEditor(places.Env(false));
    ASSERT_TRUE(result.exited) << result.errors;
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(ReadFile(home / "RECOVERY" / "recovery.viz"), "left by a run that crashed");
    EXPECT_FALSE(fs::exists(home / "DATA" / "work.xml"));
}

// A start under a file-size limit its first files pass (the databases made
// from the installed schemas): those writes fail like a full disk and the
// editor runs on, where the limit's signal used to end it (exit 153).
TEST(EditorStart, AFileSizeLimitFailsTheWritesPastItAndNeverEndsTheEditor) {
    IZAV_REQUIRE_GUI();
    StartPlaces places;
    places.InstallKey(0);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 16 * 1024;
    izav::test::ChildResult result;
    {
        // The limit is the child's: it is set only while the child starts,
        // which gets the signal's default action from this process.
        const auto action = std::signal(SIGXFSZ, SIG_DFL);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        izav::test::CRunningEditor editor(places.Env(true));
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, action);
        ASSERT_TRUE(editor.IsStarted());
        result = editor.Wait();
    }
    ASSERT_TRUE(result.exited) << result.errors;
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(places.Report()["maximized"], "1");
}

// The first instance, played by the test: it holds the lock and listens.
class FirstInstance : public wxServer {
public:
    class Connection : public wxConnection {
    public:
        explicit Connection(FirstInstance& owner) : m_owner(owner) {}
        bool OnExec(const wxString& topic, const wxString& data) override {
            m_owner.requests.push_back((topic + ":" + data).ToStdString());
            return true;
        }

    private:
        FirstInstance& m_owner;
    };
    wxConnectionBase* OnAcceptConnection(const wxString& topic) override {
        return new Connection(*this);
    }
    std::vector<std::string> requests;
};

TEST(EditorStart, SecondStartSendsRaiseExitsZeroAndLeavesTheHomeAlone) {
    IZAV_REQUIRE_GUI();
    StartPlaces places;
    places.InstallKey(50);
    fs::create_directories(places.root / "home" / "DATA");
    std::ofstream(places.root / "home" / "DATA" / "work.xml") << "kept";
    const std::string settingsBefore = ReadFile(places.root / "cfg" / "registry.ini");

    const fs::path folder = places.root / "run" / "duvorudizav";
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    wxSocketBase::Initialize();
    wxSingleInstanceChecker lock;
    ASSERT_TRUE(lock.Create(izav::kInstanceName, folder.string()));
    ASSERT_FALSE(lock.IsAnotherRunning());
    FirstInstance first;
    ASSERT_TRUE(first.Create((folder / izav::kIpcSocketName).string()));

    const auto result = RunEditor(places.Env(false));
    ASSERT_TRUE(result.exited) << result.errors;
    EXPECT_EQ(result.status, 0) << result.errors;
    izav::test::PumpUntil([&] { return !first.requests.empty(); });
    ASSERT_EQ(first.requests.size(), 1u);
    EXPECT_EQ(first.requests[0], "raise:raise");

    EXPECT_EQ(ReadFile(places.root / "home" / "DATA" / "work.xml"), "kept");
    EXPECT_FALSE(fs::exists(places.root / "home" / "DuvorudIzav.log"));
    EXPECT_FALSE(fs::exists(places.root / "report"));
    EXPECT_EQ(ReadFile(places.root / "cfg" / "registry.ini"), settingsBefore);
}

// A file manager's "open with" starts the program with the file: the second
// start hands it to the first, then asks it to come forward.
TEST(EditorStart, SecondStartWithAFileHandsTheFileToTheFirst) {
    IZAV_REQUIRE_GUI();
    StartPlaces places;
    places.InstallKey(0);
    const fs::path file = places.root / "my remote.viz";
    std::ofstream(file) << "x";
    const fs::path folder = places.root / "run" / "duvorudizav";
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    wxSocketBase::Initialize();
    wxSingleInstanceChecker lock;
    ASSERT_TRUE(lock.Create(izav::kInstanceName, folder.string()));
    FirstInstance first;
    ASSERT_TRUE(first.Create((folder / izav::kIpcSocketName).string()));

    const auto result = RunEditor(places.Env(false), {file.string()});
    ASSERT_TRUE(result.exited) << result.errors;
    EXPECT_EQ(result.status, 0) << result.errors;
    izav::test::PumpUntil([&] { return first.requests.size() >= 2; });
    EXPECT_EQ(first.requests, (std::vector<std::string>{"open:" + file.string(), "raise:raise"}));
}

// The build tree's program, as every test starts it, leaves the desktop
// alone: the user asks for it with `make register`.
TEST(EditorStart, AStartFromTheBuildTreeLeavesTheDesktopAlone) {
    IZAV_REQUIRE_GUI();
    StartPlaces places;
    places.InstallKey(0);
    ASSERT_TRUE(izav::IsBuildTreeProgram(izav::test::EditorProgram()));
    const auto result = RunEditor(places.Env(false));
    ASSERT_TRUE(result.exited) << result.errors;
    EXPECT_EQ(result.status, 0) << result.errors;
    const fs::path data = places.root / "data";
    EXPECT_FALSE(fs::exists(data / izav::kDesktopEntryPath));
    EXPECT_FALSE(fs::exists(data / izav::kMimePackagePath));
    EXPECT_FALSE(fs::exists(data / izav::kIconPath));
}

TEST(EditorStart, FirstStartHearsTheSecondAndComesForward) {
    IZAV_REQUIRE_GUI();
    StartPlaces places;
    places.InstallKey(20);
    auto env = places.Env(false);
    env["DUVORUDIZAV_START_REPORT"] = ""; // the first one stays up
    izav::test::CRunningEditor first(env);
    ASSERT_TRUE(first.IsStarted());
    const fs::path socket = places.root / "run" / "duvorudizav" / izav::kIpcSocketName;
    const fs::path log = places.root / "home" / "DuvorudIzav.log";
    ASSERT_TRUE(izav::test::PumpUntil(
        [&] { return ReadFile(log).find("InitInstance: started") != std::string::npos; }));
    EXPECT_TRUE(fs::exists(socket));

    const auto second = RunEditor(env);
    ASSERT_TRUE(second.exited) << second.errors;
    EXPECT_EQ(second.status, 0) << second.errors;
    EXPECT_TRUE(izav::test::PumpUntil(
        [&] { return ReadFile(log).find("raise requested") != std::string::npos; }));
}

} // namespace
