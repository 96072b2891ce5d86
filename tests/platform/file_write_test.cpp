#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/file_write.h"
#include "support/commit_support.h"
#include "support/file_times.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FileWriteTest : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir = izav::test::MakeTempDir("file_write");
};

// A file keeps its identity while nothing happens to it, through a link
// too; another file put in its place, a write into it (of the same size, at
// another time) or its removal each give another.
TEST_F(FileWriteTest, AFilesIdentityChangesWithEveryChangeOfTheFile) {
    const fs::path file = m_dir / "a.viz";
    std::ofstream(file) << "first";
    const auto first = izav::ReadFileIdentity(file);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size, 5u);
    EXPECT_EQ(izav::ReadFileIdentity(file), first);
    fs::create_symlink(file, m_dir / "link.viz");
    EXPECT_EQ(izav::ReadFileIdentity(m_dir / "link.viz"), first);

    std::ofstream(file, std::ios::trunc) << "other";
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::nanoseconds(1));
    const auto rewritten = izav::ReadFileIdentity(file);
    EXPECT_NE(rewritten, first);
    EXPECT_EQ(rewritten->inode, first->inode);

    std::ofstream(m_dir / "b.viz") << "other";
    fs::rename(m_dir / "b.viz", file);
    const auto replaced = izav::ReadFileIdentity(file);
    EXPECT_NE(replaced, rewritten);
    EXPECT_NE(replaced->inode, first->inode);

    fs::remove(file);
    EXPECT_FALSE(izav::ReadFileIdentity(file).has_value());
    EXPECT_FALSE(izav::ReadFileIdentity(m_dir / "link.viz").has_value());
}

// A rewrite of the same size that puts the old time back changes nothing
// but the status-change time, and that tells it.
TEST_F(FileWriteTest, ASameSizeRewriteWithItsTimePutBackIsAnotherIdentity) {
    const fs::path file = m_dir / "a.viz";
    std::ofstream(file) << "first";
    const auto first = izav::ReadFileIdentity(file);
    ASSERT_TRUE(izav::test::RewriteKeepingTheTime(file, "other"));
    const auto rewritten = izav::ReadFileIdentity(file);
    ASSERT_TRUE(rewritten.has_value());
    EXPECT_EQ(rewritten->inode, first->inode);
    EXPECT_EQ(rewritten->size, first->size);
    EXPECT_EQ(rewritten->modifiedNs, first->modifiedNs);
    EXPECT_NE(rewritten, first);
}

TEST_F(FileWriteTest, WriteAllWritesEveryByte) {
    const std::string bytes(1 << 20, 'x');
    const fs::path file = m_dir / "all.bin";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(izav::WriteAll(fd, bytes.data(), bytes.size()));
    ::close(fd);
    EXPECT_EQ(ReadAll(file), bytes);
}

TEST_F(FileWriteTest, WriteAllReportsAFailure) {
    const int fd = ::open((m_dir / "ro.bin").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    errno = 0;
    EXPECT_FALSE(izav::WriteAll(fd, "abc", 3));
    EXPECT_EQ(errno, EBADF);
    ::close(fd);
}

mode_t ModeOf(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::size_t EntriesIn(const fs::path& dir) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// What the file system offers a commit: all of it, or as overlayfs, vfat,
// exFAT and some network file systems do, no RENAME_EXCHANGE, and then
// perhaps no RENAME_NOREPLACE (a link instead) or no flock either.
struct CommitMode {
    const char* name;
    izav::CommitSupport support;
};

const CommitMode kCommitModes[] = {
    {"AllOffered", {}},
    {"NoExchange", {.exchange = false}},
    {"NoExchangeNoLocks", {.exchange = false, .locks = false}},
    {"LinkOnly", {.exchange = false, .noReplace = false}},
    {"LinkOnlyNoLocks", {.exchange = false, .noReplace = false, .locks = false}},
};

void PrintTo(const CommitMode& m, std::ostream* os) {
    *os << m.name;
}

class CommitModeTest : public FileWriteTest, public ::testing::WithParamInterface<CommitMode> {
protected:
    izav::test::CScopedCommitSupport m_support{GetParam().support};
};

TEST_F(FileWriteTest, ReplacementKeepsTheModeOfTheFileItReplaces) {
    const fs::path file = m_dir / "target.ini";
    { std::ofstream(file) << "old contents"; }
    ::chmod(file.c_str(), 0640);
    const std::string bytes = "new";
    ASSERT_TRUE(izav::ReplaceFileAtomically(file, bytes.data(), bytes.size(), 0600));
    EXPECT_EQ(ReadAll(file), bytes);
    EXPECT_EQ(ModeOf(file), 0640u);
    EXPECT_EQ(EntriesIn(m_dir), 1u);
}

TEST_F(FileWriteTest, AFirstFileGetsTheWritersModeUnderTheUmask) {
    const mode_t mask = izav::CurrentUmask();
    const fs::path file = m_dir / "first.bin";
    ASSERT_TRUE(izav::ReplaceFileAtomically(file, "abc", 3, 0666));
    EXPECT_EQ(ModeOf(file), 0666u & ~mask);
    const fs::path secret = m_dir / "secret.ini";
    ASSERT_TRUE(izav::ReplaceFileAtomically(secret, "abc", 3, 0600));
    EXPECT_EQ(ModeOf(secret), 0600u & ~mask);
}

TEST_F(FileWriteTest, ReplaceFileAtomicallyFailureLeavesNothingBehind) {
    // A folder where the file should go: the rename fails.
    const fs::path file = m_dir / "busy";
    fs::create_directory(file);
    fs::create_directory(file / "child");
    EXPECT_FALSE(izav::ReplaceFileAtomically(file, "abc", 3, 0600));
    EXPECT_NE(errno, 0);
    EXPECT_TRUE(fs::is_directory(file / "child"));
    EXPECT_EQ(EntriesIn(m_dir), 1u);
}

TEST_F(FileWriteTest, ReplaceFileAtomicallyInAMissingFolderFails) {
    errno = 0;
    EXPECT_FALSE(izav::ReplaceFileAtomically(m_dir / "none" / "f", "abc", 3, 0600));
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(FileWriteTest, AnUncommittedReplacementLeavesTheTargetAsItWas) {
    const fs::path file = m_dir / "kept.viz";
    { std::ofstream(file) << "old"; }
    {
        izav::CReplacementFile out;
        ASSERT_TRUE(out.Open(file));
        EXPECT_EQ(out.Path().parent_path(), m_dir);
        ASSERT_TRUE(out.Write("half", 4));
        EXPECT_EQ(EntriesIn(m_dir), 2u);
    }
    EXPECT_EQ(ReadAll(file), "old");
    EXPECT_EQ(EntriesIn(m_dir), 1u);
}

// A group puts nothing in place before its commit, then every file; a
// rename that fails on the way removes every file not yet placed and tells
// which targets were.
TEST_F(FileWriteTest, AGroupOfReplacementsIsPlacedTogetherOrTellsWhatWas) {
    { std::ofstream(m_dir / "a") << "old a"; }
    fs::create_directory(m_dir / "c");
    fs::create_directory(m_dir / "c" / "child"); // a rename over it fails
    izav::CReplacementFiles group;
    ASSERT_TRUE(group.Add(m_dir / "a", "new a", 5));
    ASSERT_TRUE(group.Add(m_dir / "b", "new b", 5));
    EXPECT_EQ(ReadAll(m_dir / "a"), "old a");
    EXPECT_FALSE(fs::exists(m_dir / "b"));
    ASSERT_TRUE(group.Add(m_dir / "c", "new c", 5));
    ASSERT_TRUE(group.Add(m_dir / "d", "new d", 5));
    EXPECT_EQ(EntriesIn(m_dir), 6u);

    errno = 0;
    EXPECT_FALSE(group.Commit());
    EXPECT_NE(errno, 0);

    EXPECT_EQ(group.Placed(), (std::vector<fs::path>{m_dir / "a", m_dir / "b"}));
    EXPECT_EQ(ReadAll(m_dir / "a"), "new a");
    EXPECT_EQ(ReadAll(m_dir / "b"), "new b");
    EXPECT_TRUE(fs::is_directory(m_dir / "c" / "child"));
    EXPECT_EQ(EntriesIn(m_dir), 3u); // a, b, c: no d, no temporaries

    ASSERT_TRUE(group.Add(m_dir / "d", "new d", 5));
    EXPECT_TRUE(group.Commit());
    EXPECT_EQ(group.Placed(), (std::vector<fs::path>{m_dir / "d"}));
    EXPECT_EQ(ReadAll(m_dir / "d"), "new d");
    group.Abandon();
    EXPECT_TRUE(group.Placed().empty());
}

TEST_F(FileWriteTest, AnAbandonedGroupLeavesEveryTargetAsItWas) {
    { std::ofstream(m_dir / "a") << "old a"; }
    {
        izav::CReplacementFiles group;
        ASSERT_TRUE(group.Add(m_dir / "a", "new a", 5));
        ASSERT_TRUE(group.Add(m_dir / "b", "new b", 5));
    }
    EXPECT_EQ(ReadAll(m_dir / "a"), "old a");
    EXPECT_EQ(EntriesIn(m_dir), 1u);
}

TEST_F(FileWriteTest, AFileReplacedByNameIsWhatIsCommitted) {
    // A library that writes by name may put its own file at Path(): the
    // commit takes that file, with the target's mode.
    const fs::path file = m_dir / "archive.zip";
    { std::ofstream(file) << "old"; }
    ::chmod(file.c_str(), 0604);
    izav::CReplacementFile out;
    ASSERT_TRUE(out.Open(file));
    ASSERT_TRUE(out.Write("stale", 5));
    const fs::path other = m_dir / "other";
    { std::ofstream(other) << "by name"; }
    ::chmod(other.c_str(), 0600);
    fs::rename(other, out.Path());
    ASSERT_TRUE(out.Commit());
    EXPECT_EQ(ReadAll(file), "by name");
    EXPECT_EQ(ModeOf(file), 0604u);
    EXPECT_EQ(EntriesIn(m_dir), 1u);
}

TEST_F(FileWriteTest, APatternNamesTheTemporaryFile) {
    const fs::path file = m_dir / "target.zip";
    izav::CReplacementFile out;
    ASSERT_TRUE(out.Open(file, 0666, "tmpUpload-XXXXXX.zip"));
    const std::string name = out.Path().filename().string();
    EXPECT_EQ(name.rfind("tmpUpload-", 0), 0u) << name;
    EXPECT_EQ(out.Path().extension(), ".zip");
    EXPECT_EQ(name.size(), std::string("tmpUpload-XXXXXX.zip").size());
    ASSERT_TRUE(out.Commit());
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(EntriesIn(m_dir), 1u);

    for (const char* bad : {"no-placeholder", "sub/XXXXXX"}) {
        izav::CReplacementFile refused;
        errno = 0;
        EXPECT_FALSE(refused.Open(file, 0666, bad)) << bad;
        EXPECT_EQ(errno, EINVAL) << bad;
    }
}

TEST_F(FileWriteTest, CopyFileAtomicallyCopiesAllOrNothing) {
    const fs::path source = m_dir / "source.viz";
    std::string bytes(3 << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 % 251);
    { std::ofstream(source, std::ios::binary) << bytes; }
    const fs::path target = m_dir / "copy.viz";
    ASSERT_TRUE(izav::CopyFileAtomically(source, target));
    EXPECT_EQ(ReadAll(target), bytes);

    for (const fs::path& bad : {m_dir / "gone.viz", m_dir}) {
        errno = 0;
        EXPECT_FALSE(izav::CopyFileAtomically(bad, target)) << bad;
        EXPECT_NE(errno, 0) << bad;
        EXPECT_EQ(ReadAll(target), bytes) << bad;
    }
    EXPECT_EQ(EntriesIn(m_dir), 2u);
}

TEST_F(FileWriteTest, AScratchFileIsWrittenInPlace) {
    const fs::path file = m_dir / "Bitmap_id1.bmp";
    { std::ofstream(file) << "a longer old content"; }
    ASSERT_TRUE(izav::WriteScratchFile(file, "new", 3));
    EXPECT_EQ(ReadAll(file), "new");
    EXPECT_EQ(EntriesIn(m_dir), 1u);
    errno = 0;
    EXPECT_FALSE(izav::WriteScratchFile(m_dir / "none" / "f", "abc", 3));
    EXPECT_EQ(errno, ENOENT);
}

// What another program does to a file between a save's look at it and the
// save's rename.
enum class Meddling { None, RenamedOver, RewrittenKeepingTheTime, Removed, Made };

struct RequiredCase {
    const char* name;
    bool fileBefore; // a file at the target when the save looked
    Meddling meddling;
    bool committed;
};

void PrintTo(const RequiredCase& c, std::ostream* os) {
    *os << c.name;
}

class RequiredTarget : public FileWriteTest,
                       public ::testing::WithParamInterface<std::tuple<RequiredCase, CommitMode>> {
protected:
    izav::test::CScopedCommitSupport m_support{std::get<1>(GetParam()).support};
};

// A commit that requires its target puts the new file in place only while
// the target is what was required: otherwise the target is left exactly as
// the other program left it, and no temporary file stays behind.
TEST_P(RequiredTarget, IsReplacedOnlyWhileItIsTheFileRequired) {
    const RequiredCase c = std::get<0>(GetParam());
    const fs::path file = m_dir / "big.viz";
    if (c.fileBefore)
        std::ofstream(file) << "as read";
    const std::optional<izav::FileIdentity> looked = izav::ReadFileIdentity(file);
    izav::CReplacementFile out;
    ASSERT_TRUE(out.Open(file));
    ASSERT_TRUE(out.Write("new", 3));
    out.RequireTarget(looked);
    switch (c.meddling) {
    case Meddling::None:
        break;
    case Meddling::RenamedOver:
        std::ofstream(m_dir / "theirs") << "theirs";
        fs::rename(m_dir / "theirs", file);
        break;
    case Meddling::RewrittenKeepingTheTime:
        ASSERT_TRUE(izav::test::RewriteKeepingTheTime(file, "theirs!"));
        break;
    case Meddling::Removed:
        fs::remove(file);
        break;
    case Meddling::Made:
        std::ofstream(file) << "theirs";
        break;
    }
    const std::string before = fs::exists(file) ? ReadAll(file) : "(none)";

    errno = 0;
    EXPECT_EQ(out.Commit(), c.committed);
    EXPECT_EQ(out.TargetChanged(), !c.committed);
    if (c.committed) {
        EXPECT_EQ(ReadAll(file), "new");
    } else {
        EXPECT_EQ(errno, ESTALE);
        EXPECT_EQ(fs::exists(file) ? ReadAll(file) : "(none)", before);
    }
    EXPECT_EQ(EntriesIn(m_dir), fs::exists(file) ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Meddlings, RequiredTarget,
    ::testing::Combine(
        ::testing::Values(RequiredCase{"Unchanged", true, Meddling::None, true},
                          RequiredCase{"RenamedOver", true, Meddling::RenamedOver, false},
                          RequiredCase{"SameSizeRewriteWithItsTimePutBack", true,
                                       Meddling::RewrittenKeepingTheTime, false},
                          RequiredCase{"DeletedOrRenamedAway", true, Meddling::Removed, false},
                          RequiredCase{"StillNoFile", false, Meddling::None, true},
                          RequiredCase{"AFileMadeWhereThereWasNone", false, Meddling::Made, false}),
        ::testing::ValuesIn(kCommitModes)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// A file system that offers neither RENAME_EXCHANGE nor RENAME_NOREPLACE nor
// link still takes a save over the file required, and refuses one over
// another program's file put there before the save's move.
TEST_F(FileWriteTest, WithoutExchangeNoReplaceOrLinkTheRequiredFileIsStillReplaced) {
    const izav::test::CScopedCommitSupport none(
        {.exchange = false, .noReplace = false, .link = false});
    const fs::path file = m_dir / "big.viz";
    std::ofstream(file) << "as read";
    for (const bool meddled : {false, true}) {
        izav::CReplacementFile out;
        ASSERT_TRUE(out.Open(file) && out.Write("saved", 5));
        out.RequireTarget(izav::ReadFileIdentity(file));
        if (meddled) {
            std::ofstream(m_dir / "theirs") << "theirs";
            fs::rename(m_dir / "theirs", file);
        }
        EXPECT_EQ(out.Commit(), !meddled);
        EXPECT_EQ(ReadAll(file), meddled ? "theirs" : "saved");
        EXPECT_EQ(EntriesIn(m_dir), 1u);
    }
}

// Two saves onto one file at the same moment (two editors on one file): of
// each pair exactly one replaces the file both read, the other finds it
// changed, whichever comes first.
TEST_P(CommitModeTest, OfTwoCommitsOntoOneFileAtOnceOneReplacesItTheOtherIsRefused) {
    const fs::path file = m_dir / "shared.viz";
    for (int round = 0; round < 200; ++round) {
        std::ofstream(file, std::ios::trunc) << "round " << round;
        const std::optional<izav::FileIdentity> read = izav::ReadFileIdentity(file);
        izav::CReplacementFile first, second;
        ASSERT_TRUE(first.Open(file) && first.Write("first", 5));
        ASSERT_TRUE(second.Open(file) && second.Write("second", 6));
        first.RequireTarget(read);
        second.RequireTarget(read);
        std::atomic<int> ready{0};
        bool firstDone = false, secondDone = false;
        const auto commit = [&](izav::CReplacementFile& out, bool& done) {
            ++ready;
            while (ready.load() < 2) {
            }
            done = out.Commit();
        };
        std::thread a(commit, std::ref(first), std::ref(firstDone));
        std::thread b(commit, std::ref(second), std::ref(secondDone));
        a.join();
        b.join();
        ASSERT_NE(firstDone, secondDone) << "round " << round;
        EXPECT_EQ(ReadAll(file), firstDone ? "first" : "second") << "round " << round;
        EXPECT_EQ(EntriesIn(m_dir), 1u) << "round " << round;
    }
}

// A program that keeps the target locked (for its own ends, as no commit
// does, or stopped in its own commit) holds a save back only for a while:
// the commit then fails and tells why, the target left as that program has
// it, rather than go on without the lock and replace what it may be putting
// there. Once the lock is gone, the same save goes through.
TEST_F(FileWriteTest, ATargetLockedByAnotherProgramThroughTheWaitIsLeftAndTold) {
    const izav::test::CScopedCommitSupport shortWait({.lockWait = std::chrono::milliseconds(50)});
    const fs::path file = m_dir / "locked.viz";
    std::ofstream(file) << "as read";
    const int theirs = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(theirs, 0);
    ASSERT_EQ(::flock(theirs, LOCK_EX), 0);
    const std::optional<izav::FileIdentity> read = izav::ReadFileIdentity(file);
    {
        izav::CReplacementFile out;
        ASSERT_TRUE(out.Open(file) && out.Write("saved", 5));
        out.RequireTarget(read);
        errno = 0;
        EXPECT_FALSE(out.Commit());
        EXPECT_EQ(errno, EWOULDBLOCK);
        EXPECT_TRUE(out.TargetLocked());
        EXPECT_FALSE(out.TargetChanged());
    }
    EXPECT_EQ(ReadAll(file), "as read");
    EXPECT_EQ(EntriesIn(m_dir), 1u);

    ::close(theirs);
    izav::CReplacementFile again;
    ASSERT_TRUE(again.Open(file) && again.Write("saved", 5));
    again.RequireTarget(read);
    EXPECT_TRUE(again.Commit());
    EXPECT_FALSE(again.TargetLocked());
    EXPECT_EQ(ReadAll(file), "saved");
    EXPECT_EQ(EntriesIn(m_dir), 1u);
}

// Another program renames its files over the target while saves commit onto
// it: a save that succeeds has replaced the file it required, never one of
// the other program's, which each stays at the target.
TEST_P(CommitModeTest, AFileRenamedOverDuringACommitIsNeverLost) {
    const fs::path file = m_dir / "big.viz";
    const fs::path keep = m_dir / "kept";
    fs::create_directory(keep);
    // How long a commit takes here: the other program's renames are spread
    // over it, round by round.
    std::ofstream(file) << "as read";
    const auto started = std::chrono::steady_clock::now();
    {
        izav::CReplacementFile out;
        ASSERT_TRUE(out.Open(file) && out.Write("saved", 5));
        out.RequireTarget(izav::ReadFileIdentity(file));
        ASSERT_TRUE(out.Commit());
    }
    const auto commitTime = std::chrono::steady_clock::now() - started;
    constexpr int kRounds = 600;
    for (int round = 0; round < kRounds; ++round) {
        std::ofstream(file, std::ios::trunc) << "as read";
        const std::optional<izav::FileIdentity> read = izav::ReadFileIdentity(file);
        izav::CReplacementFile out;
        ASSERT_TRUE(out.Open(file) && out.Write("saved", 5));
        out.RequireTarget(read);
        // Theirs, with a second name that shows whether it survived.
        const fs::path theirs = m_dir / "theirs";
        const fs::path theirsKept = keep / std::to_string(round);
        std::ofstream(theirs) << "theirs";
        fs::create_hard_link(theirs, theirsKept);
        std::atomic<bool> go{false};
        bool committed = false;
        std::thread saver([&] {
            while (!go.load()) {
            }
            committed = out.Commit();
        });
        // A little later each round, to meet the commit at every point of
        // its end, where it looks at the target and renames.
        const auto renameAt =
            std::chrono::steady_clock::now() + commitTime / 2 + commitTime * round / kRounds;
        go = true;
        while (std::chrono::steady_clock::now() < renameAt) {
        }
        fs::rename(theirs, file);
        saver.join();
        struct stat st {};
        ASSERT_EQ(::stat(theirsKept.c_str(), &st), 0);
        EXPECT_EQ(st.st_nlink, 2u) << "round " << round << ": their file was removed";
        // Theirs came last, whether the save went before it or was refused.
        EXPECT_EQ(ReadAll(file), "theirs") << "round " << round << (committed ? ", saved" : "");
        EXPECT_EQ(EntriesIn(m_dir), 2u) << "round " << round; // the target and the folder kept
    }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, CommitModeTest, ::testing::ValuesIn(kCommitModes),
                         [](const auto& info) { return std::string(info.param.name); });

std::string Hex(const izav::ContentDigest& digest) {
    static const char* const kDigits = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : digest) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

// The digest is SHA-256's, whatever pieces the bytes come in.
TEST(ContentDigest, IsTheSha256OfTheBytesInAnyPieces) {
    struct Case {
        std::string bytes;
        const char* sha256;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        izav::CContentDigester whole;
        whole.Add(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(Hex(whole.Finish()), c.sha256) << c.bytes.size() << " bytes";
        izav::CContentDigester pieces;
        for (std::size_t at = 0, step = 1; at < c.bytes.size(); at += step, step = step * 3 % 97)
            pieces.Add(c.bytes.data() + at, std::min(step, c.bytes.size() - at));
        EXPECT_EQ(Hex(pieces.Finish()), c.sha256) << c.bytes.size() << " bytes in pieces";
    }
}

// A file's state holds its identity and a digest of its bytes: what leaves
// the bytes alone changes the identity, not the digest; a rewrite of the
// same size with its time put back changes the digest. A folder has an
// identity and no digest; nothing is no state.
TEST_F(FileWriteTest, AFilesStateTellsItsBytesApartFromItsIdentity) {
    const fs::path file = m_dir / "a.viz";
    std::ofstream(file) << "first";
    const auto first = izav::ReadFileState(file);
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(first->digest.has_value());
    EXPECT_TRUE(first->regular);
    EXPECT_EQ(first->links, 1u);
    EXPECT_EQ(first->identity, izav::ReadFileIdentity(file));

    izav::test::PassStatusChangeTimeOf(file);
    fs::create_hard_link(file, m_dir / "backup.viz");
    const auto linked = izav::ReadFileState(file);
    EXPECT_NE(linked->identity, first->identity);
    EXPECT_EQ(linked->links, 2u);
    EXPECT_EQ(linked->digest, first->digest);

    ASSERT_TRUE(izav::test::RewriteKeepingTheTime(file, "other"));
    const auto rewritten = izav::ReadFileState(file);
    EXPECT_EQ(rewritten->identity.modifiedNs, first->identity.modifiedNs);
    EXPECT_NE(rewritten->digest, first->digest);

    fs::create_directory(m_dir / "folder");
    const auto folder = izav::ReadFileState(m_dir / "folder");
    ASSERT_TRUE(folder.has_value());
    EXPECT_TRUE(folder->folder);
    EXPECT_FALSE(folder->regular);
    EXPECT_FALSE(folder->digest.has_value());
    EXPECT_FALSE(izav::ReadFileState(m_dir / "none.viz").has_value());
}

} // namespace
