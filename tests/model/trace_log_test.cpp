/*
 * Exercises the trace log against real files: which levels are written, how a line looks, and what
 * happens when the file cannot be opened or several threads write at once. The file tests share a
 * fixture that gives each run its own folder; they open a log, write, and read the file back as
 * raw bytes. The level is stored even when Open fails, and the macro test relies on that to check
 * filtering without a file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "editor/model/trace_log.h"
#include "support/case_names.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends as they are on disk, so the tests can count them. A file that cannot
// be opened yields an empty string and no error.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class TraceLogFile : public ::testing::Test {
protected:
    fs::path dir = izav::test::MakeTempDir("trace");
    // Built from dir, so it has to be declared after it: members are initialised in the order of
    // declaration. The file does not exist until a test opens a log on it.
    fs::path file = dir / "DuvorudIzav.log";
    void TearDown() override { fs::remove_all(dir); }
};

} // namespace

struct LevelCase {
    int configured;
    int line;
    bool written;
};
class TraceLevels : public TraceLogFile, public ::testing::WithParamInterface<LevelCase> {};

// A line is written when its level is not above the configured one: 40 lets 40 through and stops
// 41. With -1 configured, even level 0 is stopped.
TEST_P(TraceLevels, WrittenOnlyUpToTheConfiguredLevel) {
    const auto c = GetParam();
    CTraceLog log;
    ASSERT_TRUE(log.Open(file, c.configured));
    log.Write("CFolder::AddFolder", c.line);
    log.Close();
    EXPECT_EQ(!ReadAll(file).empty(), c.written);
}
INSTANTIATE_TEST_SUITE_P(Table, TraceLevels,
                         ::testing::Values(LevelCase{0, 0, true}, LevelCase{0, 5, false},
                                           LevelCase{40, 40, true}, LevelCase{40, 41, false},
                                           LevelCase{50, 10, true}, LevelCase{-1, 0, false}),
                         izav::test::CaseName);

TEST_F(TraceLogFile, LineFormatIsDayFirstWithOneLineFeed) {
    CTraceLog log;
    ASSERT_TRUE(log.Open(file, TRACE_FUNCTION));
    log.Write("CFolder::AddFolder", TRACE_FUNCTION);
    // The log is still open here, so Write has to get the line into the file by itself and not
    // leave it for Close.
    const std::string text = ReadAll(file);
    const std::regex line(R"(^(\d\d)/(\d\d)/(\d{4}) \d\d:\d\d:\d\d - CFolder::AddFolder\n$)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text, m, line)) << text;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    EXPECT_EQ(std::stoi(m[3]), tm.tm_year + 1900);
    // Matching the second group with the month is what shows that the day comes first. tm_mon
    // counts from 0 and tm_year from 1900, hence the additions.
    EXPECT_EQ(std::stoi(m[2]), tm.tm_mon + 1);
}

// Carriage return and line feed are written as a backslash and a letter, other control characters
// as \x and two hex digits. The one line feed counted is therefore the log's own, and the dated
// text inside the message stays part of the same line.
TEST_F(TraceLogFile, ControlCharactersCannotForgeLines) {
    CTraceLog log;
    ASSERT_TRUE(log.Open(file, 0));
    log.Write("Bitmap ADDED: a\r\n01/01/2000 00:00:00 - forged\x01", 0);
    const std::string text = ReadAll(file);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_NE(text.find("a\\r\\n01/01/2000 00:00:00 - forged\\x01\n"), std::string::npos);
    // A format directive is text like any other.
    log.Write("%s%n%d", 0);
    EXPECT_NE(ReadAll(file).find(" - %s%n%d\n"), std::string::npos);
}

TEST_F(TraceLogFile, OpenTruncatesTheEarlierRun) {
    {
        // Leaving the block destroys the first log before the second one opens the same path.
        CTraceLog first;
        ASSERT_TRUE(first.Open(file, 0));
        first.Write("first run", 0);
    }
    CTraceLog second;
    ASSERT_TRUE(second.Open(file, 0));
    second.Write("second run", 0);
    const std::string text = ReadAll(file);
    EXPECT_EQ(text.find("first run"), std::string::npos);
    EXPECT_NE(text.find("second run"), std::string::npos);
}

// Open does not create missing folders, and it refuses a symbolic link even where its target could
// be written. The target still reading "keep" shows that it was not truncated through the link
// before the refusal.
TEST_F(TraceLogFile, UnwritablePathOrLinkFailsOpenAndWritesAreSilent) {
    CTraceLog log;
    EXPECT_FALSE(log.Open(dir / "no" / "such" / "folder.log", 40));
    EXPECT_EQ(log.GetLevel(), 40); // the level is kept
    log.Write("dropped", 0);

    const fs::path target = dir / "target.txt";
    std::ofstream(target) << "keep";
    fs::create_symlink(target, file);
    EXPECT_FALSE(log.Open(file, 0));
    EXPECT_EQ(ReadAll(target), "keep");
}

// Lines from different threads may interleave in any order, but a line may not be split or lost,
// and one thread's lines must stay in sequence.
TEST_F(TraceLogFile, ConcurrentWritersKeepEveryLineWhole) {
    CTraceLog log;
    ASSERT_TRUE(log.Open(file, 0));
    constexpr int kThreads = 4, kLines = 10000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < kLines; ++i)
                log.Write("thread " + std::to_string(t) + " line " + std::to_string(i), 0);
        });
    // The threads hold a reference to the log, so they have to be joined before it is closed or
    // destroyed.
    for (auto& th : threads)
        th.join();
    log.Close();

    std::ifstream in(file);
    std::string line;
    std::vector<int> next(kThreads, 0);
    // The thread number is matched as a single digit, which holds while kThreads is at most 10.
    const std::regex shape(R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d - thread (\d) line (\d+)$)");
    int count = 0;
    while (std::getline(in, line)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
        const int t = std::stoi(m[1]);
        EXPECT_EQ(std::stoi(m[2]), next[t]++); // each thread's lines in its own order
        ++count;
    }
    // Catches dropped lines at the end of a thread's run, which the per-thread sequence check
    // would not notice.
    EXPECT_EQ(count, kThreads * kLines);
}

TEST(TraceLogName, ReplacesOrAppendsTheExtension) {
    EXPECT_EQ(TraceLogFileName("/usr/bin/DuvorudIzav"), "DuvorudIzav.log");
    EXPECT_EQ(TraceLogFileName("C:/Program/DuvorudIzav.exe"), "DuvorudIzav.log");
}

// The log behind GetTraceLog is shared by the whole process, and this test leaves it at level 0
// with no file. The macro tests the level before it evaluates its text argument, so a suppressed
// call costs no string building. With the level passed, the argument is evaluated once, even
// though no file is open.
TEST(TraceMacro, BuildsNoTextWhenSuppressed) {
    int built = 0;
    auto text = [&] {
        ++built;
        return std::string("x");
    };
    GetTraceLog().Open("/nonexistent-dir/x.log", 0);
    IZAV_TRACE(TRACE_FUNCTION, text());
    EXPECT_EQ(built, 0);
    IZAV_TRACE(TRACE_ERROR, text());
    EXPECT_EQ(built, 1);
}
