/*
 * Packs folders into zip archives, unpacks archives and reads their global comment, using real
 * files under a temporary root, then checks what is left on disk. The Compression fixture supplies
 * the source folder and a notifier; the table-driven groups after it, one for archives that must
 * be refused and one for single entry names, do without it. Outcomes arrive by routes that the
 * tests keep apart: a false return for bad archive content, an exception for file trouble or an
 * oversized comment, and a notifier message when unpacking meets a file error. Whole folder
 * listings are compared, so a stray temporary file fails a test too.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include "editor/files/compression.h"
#include "platform/exceptions.h"
#include "support/case_names.h"
#include "support/files/zip_fixture.h"
#include "support/scripted_notifier.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using namespace izav;
using izav::test::ReadFileBytes;
using izav::test::ReadZip;
using izav::test::WriteFileBytes;
using izav::test::WriteZip;
using izav::test::ZipEntryDef;

namespace {

// Each test gets a fresh root with an empty folder Data in it, which is the folder to pack.
// Archives mostly go into root, beside Data, so that they are not part of what is packed; the
// tests that put one inside Data do so on purpose.
class Compression : public ::testing::Test {
protected:
    void SetUp() override {
        root = test::MakeTempDir("zip");
        src = root / "Data";
        fs::create_directories(src);
    }
    // The error code overload keeps a failed removal from throwing out of the teardown and failing
    // a test that has already passed.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Keeps the order in which ReadZip lists the entries, so comparing the result with a vector
    // checks the order as well as the names.
    std::vector<std::string> EntryNames(const fs::path& archive) {
        std::vector<std::string> names;
        for (const auto& e : ReadZip(archive))
            names.push_back(e.name);
        return names;
    }
    fs::path root, src;
    test::ScriptedNotifier notifier;
};

// 25 bytes long: 9 for the type line and 16 for the version line, each with its line feed. The
// tests below use that 25 as a bare number, so a change of this text has to be carried over to
// them.
constexpr char kComment[] = "Type:004\nVersion:003.100\n";

} // namespace

// Of the five things put into the folder, three are packed: the file at the top and the two in the
// first-level folder. The file two levels down and the symbolic link are left out, and entry names
// join folder and file with a backslash.
TEST_F(Compression, PacksTheFolderAndItsFirstLevelWithDeflateAndComment) {
    fs::create_directories(src / "Bitmaps" / "deep");
    WriteFileBytes(src / "ConfigEdit.xml", std::string(2000, 'x'));
    WriteFileBytes(src / "Bitmaps" / "Bitmap_id2.bmp", "two");
    // Written after Bitmap_id2 but expected before it in the archive, so the entries of a folder
    // have to come out in name order, not in the order of creation.
    WriteFileBytes(src / "Bitmaps" / "Bitmap_id1.bmp", "one");
    WriteFileBytes(src / "Bitmaps" / "deep" / "x.bmp", "too deep");
    fs::create_symlink("/etc/passwd", src / "link");

    const fs::path archive = root / "out.viz";
    ASSERT_TRUE(CCompression().Compress(src, archive, kComment));

    const auto entries = ReadZip(archive);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "ConfigEdit.xml");
    EXPECT_EQ(entries[1].name, "Bitmaps\\Bitmap_id1.bmp");
    EXPECT_EQ(entries[2].name, "Bitmaps\\Bitmap_id2.bmp");
    EXPECT_EQ(entries[0].method, ZIP_CM_DEFLATE);
    EXPECT_EQ(entries[0].data, std::string(2000, 'x'));
    EXPECT_EQ(entries[2].data, "two");
    EXPECT_EQ(CCompression().GetGlobalComment(archive), kComment);
    // The comment is the last bytes of the file, unchanged.
    const std::string bytes = ReadFileBytes(archive);
    // An end record is followed directly by its comment, so the last 25 bytes are the comment with
    // both line feeds intact.
    EXPECT_EQ(bytes.substr(bytes.size() - 25), kComment);
}

// The target's name is compared without regard to case: a file that differs from it only in case
// is left out of the archive, yet stays on disk untouched, as the listing at the end shows.
TEST_F(Compression, LeavesOutTheArchiveInsideTheFolderWhateverItsCase) {
    WriteFileBytes(src / "ConfigEdit.xml", "<x/>");
    WriteFileBytes(src / "OUT.VIZ", "an older copy of the archive");
    const fs::path archive = src / "out.viz";
    ASSERT_TRUE(CCompression().Compress(src, archive, kComment));
    EXPECT_EQ(EntryNames(archive), std::vector<std::string>{"ConfigEdit.xml"});

    // Packing again into the now existing archive leaves it out as well.
    ASSERT_TRUE(CCompression().Compress(src, archive, kComment));
    EXPECT_EQ(EntryNames(archive), std::vector<std::string>{"ConfigEdit.xml"});
    EXPECT_EQ(test::ListTree(src),
              (std::vector<std::string>{"ConfigEdit.xml", "OUT.VIZ", "out.viz"}));
}

// The source holds 3 MiB, 2 MiB and 3 bytes in three files, plus an 8 MiB file under the archive's
// own name. Counting that one would make four files and break the total in each case, so the
// expected texts also prove that it is skipped.
TEST_F(Compression, AFolderPastTheReadingLimitsIsNamedBeforePacking) {
    fs::create_directories(src / "Bitmaps");
    WriteFileBytes(src / "ConfigEdit.xml", std::string(3 << 20, 'x'));
    WriteFileBytes(src / "Bitmaps" / "Bitmap_id1.bmp", std::string(2 << 20, 'b'));
    WriteFileBytes(src / "Bitmaps" / "Bitmap_id2.bmp", "two");
    const fs::path archive = src / "out.viz"; // left out of the count
    WriteFileBytes(archive, std::string(8 << 20, 'o'));
    struct Case {
        izav::ExtractLimits limits;
        const char* names;
    };
    // Each row goes past one limit and leaves the others wide enough: three files against 2, then
    // 3 MiB against 2 MiB for one file, then 5 MiB and 3 bytes against a total of 4 MiB. The last
    // is reported as 6 MB, so sizes are rounded up in the message.
    const Case cases[] = {
        {{2, 8 << 20, 8 << 20}, "3 files"},
        {{3, 2 << 20, 8 << 20}, "ConfigEdit.xml would take 3 MB"},
        {{3, 4 << 20, 4 << 20}, "its files would take 6 MB"},
    };
    for (const Case& c : cases) {
        const std::string why = izav::CCompression(c.limits).WhyNotExtractable(src, archive);
        EXPECT_NE(why.find(c.names), std::string::npos) << c.names << ": " << why;
    }
    // These limits equal the folder's count, largest file and total exactly, and an empty answer
    // means it can be extracted: the limits are inclusive. One byte less in the total, (5 << 20) +
    // 2, would be too little.
    EXPECT_EQ(izav::CCompression({3, 3 << 20, (5 << 20) + 3}).WhyNotExtractable(src, archive), "");
    EXPECT_EQ(izav::CCompression().WhyNotExtractable(src, archive), "");
}

TEST_F(Compression, EmptyFolderGivesAnArchiveWithOnlyTheComment) {
    const fs::path archive = root / "empty.viz";
    ASSERT_TRUE(CCompression().Compress(src, archive, kComment));
    ASSERT_TRUE(fs::exists(archive));
    // An archive without entries is just the 22 byte end record of the zip format followed by the
    // 25 byte comment.
    EXPECT_EQ(fs::file_size(archive), 22u + 25u);
    EXPECT_TRUE(ReadZip(archive).empty());
    EXPECT_EQ(CCompression().GetGlobalComment(archive), kComment);
    EXPECT_TRUE(CCompression().Extract(archive, root / "out"));
    // is_empty throws for a path that does not exist, so this also needs Extract to have created
    // the target folder although there was nothing to put in it.
    EXPECT_TRUE(fs::is_empty(root / "out"));
}

TEST_F(Compression, ReplacesAnExistingArchiveAndKeepsItsMode) {
    const fs::path archive = root / "a.viz";
    WriteFileBytes(archive, "old");
    ::chmod(archive.c_str(), 0640);
    WriteFileBytes(src / "ConfigEdit.xml", "new");
    ASSERT_TRUE(CCompression().Compress(src, archive, kComment));
    EXPECT_EQ(ReadZip(archive).at(0).data, "new");
    struct stat st {};
    ASSERT_EQ(::stat(archive.c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions. 0640 must survive
    // even though the archive's content is entirely new.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(test::ListTree(root),
              (std::vector<std::string>{"Data", "Data/ConfigEdit.xml", "a.viz"})); // no temp left
}

// The source has to be found missing before the target is replaced, otherwise an existing archive
// would be lost to a save that had nothing to pack.
TEST_F(Compression, MissingFolderRaisesAFileErrorAndKeepsTheTarget) {
    const fs::path archive = root / "a.viz";
    WriteFileBytes(archive, "precious");
    EXPECT_THROW(CCompression().Compress(root / "nope", archive, kComment), CFileException);
    EXPECT_EQ(ReadFileBytes(archive), "precious");
}

// Compress does not create the folder of its target. The source is valid here, so the exception
// can only come from the target's side.
TEST_F(Compression, MissingTargetFolderRaisesAFileError) {
    WriteFileBytes(src / "ConfigEdit.xml", "x");
    EXPECT_THROW(CCompression().Compress(src, root / "no" / "a.viz", kComment), CFileException);
}

TEST_F(Compression, WriteFailureLeavesTheOldArchiveByteIdentical) {
    const fs::path archive = root / "a.viz";
    WriteZip(archive, {{"ConfigEdit.xml", "old"}}, kComment);
    const std::string before = ReadFileBytes(archive);
    // A fixed seed gives the same noise on each run. Random bytes don't shrink under deflate, so
    // the 1 MiB file is bound to pass the 64 KiB limit below; a repetitive file could compress to
    // less than that and the save would succeed.
    std::mt19937 random(7);
    std::string noise(1 << 20, '\0');
    for (auto& c : noise)
        c = static_cast<char>(random());
    WriteFileBytes(src / "big.bin", noise);

    {
        // The inner block ends the limit before the checks that follow, so that it applies to the
        // packing alone.
        test::ScopedFileSizeLimit limit(64 << 10); // writes beyond 64 KiB fail
        EXPECT_THROW(CCompression().Compress(src, archive, kComment), CFileException);
    }

    EXPECT_TRUE(ReadFileBytes(archive) == before);
    EXPECT_EQ(test::ListTree(root), (std::vector<std::string>{"Data", "Data/big.bin", "a.viz"}));
}

TEST_F(Compression, AnArchiveSavedThroughALinkReplacesTheFileTheLinksLeadTo) {
    fs::create_directories(root / "real");
    fs::create_directories(root / "links");
    const fs::path real = root / "real" / "a.viz";
    WriteFileBytes(real, "old");
    // A relative link is resolved from the folder it lies in, so this one leads from links to
    // real/a.viz. Together with the absolute link on the next line it makes a chain of two, and
    // the save has to follow both to the end.
    fs::create_symlink("../real/a.viz", root / "links" / "a.viz");
    fs::create_symlink(root / "links" / "a.viz", root / "chain.viz");
    WriteFileBytes(src / "ConfigEdit.xml", "new");

    ASSERT_TRUE(CCompression().Compress(src, root / "chain.viz", kComment));
    EXPECT_TRUE(fs::is_symlink(root / "chain.viz"));
    EXPECT_TRUE(fs::is_symlink(root / "links" / "a.viz"));
    EXPECT_EQ(ReadZip(real).at(0).data, "new");
    // Built beside the real file, nothing left in either folder.
    for (const fs::path& folder : {root / "links", root / "real"}) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"a.viz"}) << folder;
    }
}

// What a killed save leaves: its own file, empty or a whole archive, and the
// library's file made of it, a part of an archive.
constexpr const char* kPartArchive = "PK\x03\x04\x14\x00part of an archive";

TEST_F(Compression, ASaveRemovesOnlyTheTemporariesKilledSavesLeftInItsFolder) {
    WriteFileBytes(src / "ConfigEdit.xml", "new");
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // The time is set after the content because writing the file sets its modification time to
    // now. Files left with old == false therefore count as fresh.
    const auto leave = [&](const fs::path& file, const std::string& bytes, bool old) {
        WriteFileBytes(file, bytes);
        if (old)
            fs::last_write_time(file, longAgo);
    };
    // One of each form that is cleaned up: an empty file, a partial archive with a second
    // six-character suffix, and an archive with nothing in it. The third belongs to another
    // archive with an upper-case extension, so the clean-up covers the folder, not just the name
    // being saved.
    const std::vector<std::pair<std::string, std::string>> stale = {
        {".a.viz~DuvorudIzav.Ab12Cd", ""},
        {".a.viz~DuvorudIzav.Ab12Cd.x9Y8z7", kPartArchive},
        {".other.VIZ~DuvorudIzav.QwErTy", "PK\x05\x06 an empty archive"}};
    for (const auto& [name, bytes] : stale)
        leave(root / name, bytes, true);
    // The user's own files, however like a temporary they look: other names,
    // and this program's name over what it never writes; and the user's
    // file that a commit killed while it had moved it aside.
    const std::vector<std::pair<std::string, std::string>> spared = {
        {".a.viz~DuvorudIzav-replaced.Ab12Cd", kPartArchive},
        {".a.viz~DuvorudIzav.Fresh1", ""},
        {".a.viz~DuvorudIzav.Mine12", "the user's notes"},
        {".a.viz~DuvorudIzav.abc12", ""},
        {"a.viz~DuvorudIzav.Ab12Cd", ""},
        {".a.txt~DuvorudIzav.Ab12Cd", ""},
        {".a.viz.Ab12Cd", kPartArchive},
        {".a.viz.backup", "x"},
        {".a.viz~Other.Ab12Cd", ""},
        {".a.viz", ""},
        {".viz~DuvorudIzav.Ab12Cd", ""}};
    for (const auto& [name, bytes] : spared)
        leave(root / name, bytes, name != ".a.viz~DuvorudIzav.Fresh1");
    fs::create_directory(root / ".b.viz~DuvorudIzav.Folder");
    // A save that is running (long): its file, locked, and its library's.
    const fs::path running = root / ".c.viz~DuvorudIzav.Run123";
    // Made old on purpose: name, content and age all say that it was left behind, and only the
    // lock taken next tells that its save is still running.
    leave(running, "", true);
    // An flock lock belongs to the open file description, so it also conflicts with another open
    // of the same file in this process. The descriptor has to stay open until the checks are done,
    // since closing it gives up the lock.
    const int lock = ::open(running.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    // The library's file carries the running file's full name plus a suffix of its own. It isn't
    // locked itself, so it must be spared because of the lock on the file it was derived from.
    const fs::path library = running.string() + ".Lib123";
    leave(library, kPartArchive, true);

    ASSERT_TRUE(CCompression().Compress(src, root / "a.viz", kComment));
    for (const auto& [name, bytes] : stale)
        EXPECT_FALSE(fs::exists(root / name)) << name;
    for (const auto& [name, bytes] : spared) {
        ASSERT_TRUE(fs::exists(root / name)) << name;
        EXPECT_EQ(ReadFileBytes(root / name), bytes) << name;
    }
    EXPECT_TRUE(fs::is_directory(root / ".b.viz~DuvorudIzav.Folder"));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(library));
    EXPECT_EQ(ReadZip(root / "a.viz").at(0).data, "new");
    ::close(lock);
}

// The temporary file of a save is named and filled as the clean-up knows
// it: killed before its rename, the next save removes it.
TEST_F(Compression, TheTemporaryOfAKilledSaveIsRemovedByTheNextSave) {
    WriteFileBytes(src / "ConfigEdit.xml", "new");
    CReplacementFile killed;
    ASSERT_TRUE(killed.Open(root / "a.viz"));
    const fs::path left = killed.Path();
    // Packs onto the temporary's own path, which leaves a complete archive there, the state of a
    // save just before its rename.
    ASSERT_TRUE(CCompression().Compress(src, left, kComment)); // as libzip had written it
    fs::last_write_time(left, fs::file_time_type::clock::now() - std::chrono::minutes(3));
    const fs::path partial = left.string() + ".Ab12Cd";
    // 40 bytes end inside the first local header, which takes 30 bytes plus the 14 of the name
    // ConfigEdit.xml, so this is the start of an archive and no more.
    WriteFileBytes(partial, ReadFileBytes(left).substr(0, 40));
    fs::last_write_time(partial, fs::file_time_type::clock::now() - std::chrono::minutes(3));

    // The return value counts the files removed: the temporary itself and the partial one named
    // after it.
    EXPECT_EQ(RemoveKilledSaveFiles(root / "a.viz"), 2u);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_FALSE(fs::exists(partial));
    killed.Abandon();
}

// The zip end record stores the comment's length in 16 bits, so 65535 bytes are the most it can
// hold and 70000 cannot be written. The error leaves no archive behind.
TEST_F(Compression, CommentLongerThanZipAllowsIsAnArchiveError) {
    EXPECT_THROW(CCompression().Compress(src, root / "a.viz", std::string(70000, 'c')),
                 CArchiveException);
    EXPECT_FALSE(fs::exists(root / "a.viz"));
}

// An empty string stands for three different things: a text file, an empty file and a proper
// archive without a comment. Only a path that isn't a readable regular file raises an exception.
TEST_F(Compression, GlobalCommentOfFilesThatAreNoArchive) {
    WriteFileBytes(root / "text.viz", "this is not a zip archive at all\n");
    WriteFileBytes(root / "zero.viz", "");
    WriteZip(root / "plain.viz", {{"a", "b"}});
    EXPECT_EQ(CCompression().GetGlobalComment(root / "text.viz"), "");
    EXPECT_EQ(CCompression().GetGlobalComment(root / "zero.viz"), "");
    EXPECT_EQ(CCompression().GetGlobalComment(root / "plain.viz"), "");
    EXPECT_THROW(CCompression().GetGlobalComment(root / "missing.viz"), CFileException);
    EXPECT_THROW(CCompression().GetGlobalComment(src), CFileException); // a folder
    // A plain blocking open of a FIFO for reading waits until some writer appears, so a reader
    // that didn't check the file type first would hang here instead of throwing.
    ASSERT_EQ(::mkfifo((root / "fifo.viz").c_str(), 0600), 0);
    EXPECT_THROW(CCompression().GetGlobalComment(root / "fifo.viz"), CFileException);
}

// Both separators lead into the same folder, a name ending in a slash makes a folder even with
// nothing in it, and a leading "./" is dropped.
TEST_F(Compression, ExtractsEveryEntryAndAcceptsBothSeparators) {
    WriteZip(root / "a.viz",
             {{"ConfigEdit.xml", "<x/>"},
              {"Bitmaps\\Bitmap_id1.bmp", "one", std::nullopt, false},
              {"Bitmaps/Jpg_id2.jpg", "two"},
              {"Empty/", ""},
              {"./dot.txt", "d"}},
             kComment);
    const fs::path out = root / "DATA";
    ASSERT_TRUE(CCompression().Extract(root / "a.viz", out));
    EXPECT_EQ(test::ListTree(out),
              (std::vector<std::string>{"Bitmaps", "Bitmaps/Bitmap_id1.bmp", "Bitmaps/Jpg_id2.jpg",
                                        "ConfigEdit.xml", "Empty", "dot.txt"}));
    EXPECT_EQ(ReadFileBytes(out / "Bitmaps" / "Bitmap_id1.bmp"), "one");
    EXPECT_TRUE(notifier.Texts().empty());
}

TEST_F(Compression, ExtractOverwritesFilesOfAnEarlierRun) {
    WriteZip(root / "a.viz", {{"ConfigEdit.xml", "new"}});
    const fs::path out = root / "DATA";
    fs::create_directories(out);
    // Longer than the new content, so a file that was overwritten without being cut to length
    // would still show the old tail.
    WriteFileBytes(out / "ConfigEdit.xml", "an old and longer text");
    ASSERT_TRUE(CCompression().Extract(root / "a.viz", out));
    EXPECT_EQ(ReadFileBytes(out / "ConfigEdit.xml"), "new");
}

TEST_F(Compression, DamagedThirdEntryKeepsTheFirstTwoAndFailsSilently) {
    const fs::path archive = root / "a.viz";
    WriteZip(archive, {{"one.txt", "first entry"},
                       {"two.txt", "second entry"},
                       {"three.txt", "THIRD-ENTRY-DATA"},
                       {"four.txt", "fourth entry"}});
    std::string bytes = ReadFileBytes(archive);
    // The text can be found in the raw archive only if the entry is stored without compression;
    // the assertion below guards that assumption.
    const size_t at = bytes.find("THIRD-ENTRY-DATA");
    ASSERT_NE(at, std::string::npos);
    // Turns the R of THIRD into r (0x52 to 0x72). The length stays the same, so the damage shows
    // up only when the data is checked against the CRC, after the two entries before it were
    // already written. The damaged entry must not stay on disk and the fourth is not reached.
    bytes[at + 3] ^= 0x20; // the CRC no longer matches
    WriteFileBytes(archive, bytes);

    const fs::path out = root / "DATA";
    EXPECT_FALSE(CCompression().Extract(archive, out));
    EXPECT_EQ(test::ListTree(out), (std::vector<std::string>{"one.txt", "two.txt"}));
    EXPECT_TRUE(notifier.Texts().empty());
}

// Content that is no archive gives false, while a file that cannot be opened raises an exception;
// callers have to handle both.
TEST_F(Compression, ExtractOfAFileThatIsNoArchive) {
    WriteFileBytes(root / "text.viz", "not a zip");
    EXPECT_FALSE(CCompression().Extract(root / "text.viz", root / "DATA"));
    EXPECT_THROW(CCompression().Extract(root / "missing.viz", root / "DATA"), CFileException);
}

TEST_F(Compression, ExtractNeverFollowsALinkInTheTargetFolder) {
    const fs::path out = root / "DATA";
    const fs::path outside = root / "outside";
    fs::create_directories(out);
    fs::create_directories(outside);
    fs::create_symlink(outside, out / "Bitmaps");
    // The link's target does not exist. Writing through it would create the file in the outside
    // folder, which the emptiness check below would notice. Each archive tries one of the two
    // links, so that one refusal cannot hide the other.
    fs::create_symlink(outside / "victim", out / "ConfigEdit.xml");
    WriteZip(root / "a.viz", {{"Bitmaps/b.bmp", "evil"}});
    EXPECT_FALSE(CCompression().Extract(root / "a.viz", out));
    WriteZip(root / "b.viz", {{"ConfigEdit.xml", "evil"}});
    EXPECT_FALSE(CCompression().Extract(root / "b.viz", out));
    EXPECT_TRUE(fs::is_empty(outside));
    // One message for each of the two extractions. Damaged or refused archives fail without a
    // message, as the other tests check.
    EXPECT_EQ(notifier.Texts().size(), 2u); // file errors are shown
}

// Hostile archives: each is refused and nothing at all is written.
struct HostileCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores.
    const char* label;
    std::vector<ZipEntryDef> entries;
    ExtractLimits limits;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.label;
}

class HostileArchive : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileArchive, IsRefusedWithNothingWritten) {
    const fs::path root = test::MakeTempDir("hostile");
    // The target lies two folders deep so that names climbing out of it, such as "../x", would
    // still land inside root, where the listing shows them: from a/b/DATA that one would give
    // a/b/x.
    const fs::path sandbox = root / "a" / "b";
    const fs::path out = sandbox / "DATA";
    fs::create_directories(out);
    WriteZip(root / "h.viz", GetParam().entries, kComment);
    test::ScriptedNotifier notifier;

    EXPECT_FALSE(CCompression(GetParam().limits).Extract(root / "h.viz", out));

    // Several cases have a harmless entry before the bad one. It must be missing as well, so the
    // whole archive has to be judged before the first file is written.
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_EQ(test::ListTree(root), (std::vector<std::string>{"a", "a/b", "a/b/DATA", "h.viz"}));
    EXPECT_TRUE(notifier.Texts().empty());
    EXPECT_FALSE(fs::exists("/tmp/izav-evil-x"));
    fs::remove_all(root);
}

ExtractLimits Limits(std::uint64_t entries, std::uint64_t entrySize, std::uint64_t total) {
    ExtractLimits l;
    l.maxEntries = entries;
    l.maxEntrySize = entrySize;
    l.maxTotalSize = total;
    return l;
}

std::vector<ZipEntryDef> ManyEntries(int n) {
    std::vector<ZipEntryDef> v;
    for (int i = 0; i < n; ++i)
        v.push_back({"f" + std::to_string(i), "x"});
    return v;
}

// The limit cases pass just one bound each: 6 entries against 5, 101 bytes against 100, and two
// entries of 60 bytes that fit singly but make 120 against a total of 100. The case
// symlink_then_write first makes a link to the parent folder and then names a file through it.
INSTANTIATE_TEST_SUITE_P(
    Names, HostileArchive,
    ::testing::Values(
        HostileCase{"dotdot", {{"ok.txt", "fine"}, {"../x", "evil"}}, {}},
        HostileCase{"absolute", {{"ok.txt", "fine"}, {"/tmp/izav-evil-x", "evil"}}, {}},
        HostileCase{"inner_dotdot", {{"a/../../x", "evil"}}, {}},
        HostileCase{"backslash_dotdot", {{"a\\..\\..\\x", "evil"}}, {}},
        HostileCase{"backslash_absolute", {{"\\x", "evil"}}, {}},
        HostileCase{"drive", {{"C:\\x", "evil"}}, {}},
        HostileCase{"empty_part", {{"a//x", "evil"}}, {}},
        HostileCase{"control_char", {{"a\nb", "evil"}}, {}},
        HostileCase{"symlink", {{"link", "/etc/passwd", S_IFLNK | 0777}}, {}},
        HostileCase{"symlink_then_write", {{"d", "..", S_IFLNK | 0777}, {"d/x", "evil"}}, {}},
        HostileCase{"fifo", {{"pipe", "", S_IFIFO | 0644}}, {}},
        HostileCase{"too_many_entries", ManyEntries(6), Limits(5, 1000, 1000)},
        HostileCase{"entry_too_large", {{"big", std::string(101, 'b')}}, Limits(10, 100, 1000)},
        HostileCase{"total_too_large",
                    {{"a", std::string(60, 'a')}, {"b", std::string(60, 'b')}},
                    Limits(10, 100, 100)}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(HostileArchiveFile, HugeDeclaredEntryCountIsRefused) {
    // An end record that claims 65535 entries with no directory behind it.
    const fs::path root = test::MakeTempDir("eocd");
    // The length is given because the record contains zero bytes, at which a plain C string would
    // end. Its 22 bytes are the signature, two disk numbers, two entry counts of 0xffff, the
    // directory's size and offset, and a comment length of zero.
    std::string eocd("PK\x05\x06\0\0\0\0\xff\xff\xff\xff\0\0\0\0\0\0\0\0\0\0", 22);
    WriteFileBytes(root / "h.viz", eocd);
    EXPECT_FALSE(CCompression().Extract(root / "h.viz", root / "DATA"));
    // The target folder may or may not have been created by then; what counts is that nothing is
    // in it.
    EXPECT_FALSE(fs::exists(root / "DATA") && !fs::is_empty(root / "DATA"));
    fs::remove_all(root);
}

struct EntryPathCase {
    const char* name;
    // The expected result of SafeEntryPath, where an empty string means that the name is refused.
    const char* safe;
};
void PrintTo(const EntryPathCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}
class EntryPath : public ::testing::TestWithParam<EntryPathCase> {};
TEST_P(EntryPath, IsNormalisedOrRefused) {
    EXPECT_EQ(SafeEntryPath(GetParam().name), GetParam().safe);
}
// A final slash is kept, since it marks a folder. Two dots are refused only as a whole part of the
// path, so "a..b" passes, while "a/.." fails although it would not leave the folder. Control
// characters, colons, empty parts and a leading separator of either kind are refused, as is a name
// with nothing left after dropping ".".
INSTANTIATE_TEST_SUITE_P(
    Table, EntryPath,
    ::testing::Values(EntryPathCase{"ConfigEdit.xml", "ConfigEdit.xml"},
                      EntryPathCase{"Bitmaps\\Bitmap_id1.bmp", "Bitmaps/Bitmap_id1.bmp"},
                      EntryPathCase{"./Bitmaps/./x", "Bitmaps/x"},
                      EntryPathCase{"Bitmaps/", "Bitmaps/"}, EntryPathCase{"a..b", "a..b"},
                      EntryPathCase{"", ""}, EntryPathCase{".", ""}, EntryPathCase{"./", ""},
                      EntryPathCase{"..", ""}, EntryPathCase{"a/..", ""}, EntryPathCase{"/a", ""},
                      EntryPathCase{"\\a", ""}, EntryPathCase{"c:x", ""}, EntryPathCase{"a//b", ""},
                      EntryPathCase{"a\x7f", ""}, EntryPathCase{"a\tb", ""}),
    izav::test::CaseName);
