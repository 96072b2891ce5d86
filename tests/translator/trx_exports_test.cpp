// The TRX_ exports: results, texts and state after each kind of call.
#include "translator/config/trx_api.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/document_limits.h"
#include "support/case_names.h"
#include "support/temp_home.h"
#include "translator/config/krf_xml_v2.h"
#include "translator/config/translate_app.h"
#include "translator/config/trx_products.h"
#include "translator/config/trx_strings.h"

namespace {

namespace fs = std::filesystem;

// Takes the text an export hands out and releases it the library's way.
std::string Take(char* text) {
    // A marker in place of null lets a comparison tell "no text" from an empty text, and keeps
    // std::string from being built from a null pointer.
    if (!text)
        return "<NULL>";
    // The copy has to come before the release, since the buffer is gone after TRX_FreeString.
    std::string s(text);
    TRX_FreeString(text);
    return s;
}

// Gives each test a folder of its own, but does not reset the application object behind the
// exports. Last error, job name, progress and model rows carry over from test to test, so tests
// set the state they compare against.
class TrxExports : public ::testing::Test {
protected:
    void SetUp() override { m_dir = izav::test::MakeTempDir("trx"); }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string PathIn(const std::string& name) const { return (m_dir / name).string(); }
    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::string path = PathIn(name);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // when its path is returned. An empty vector still creates the file, with length 0.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // A file header up to the version word at offset 36.
    static std::vector<uint8_t> Header(uint32_t magic, uint32_t version) {
        std::vector<uint8_t> b(32, 0);
        // Writes both words with the high byte first, the magic at offset 32 and the version at
        // 36: 0x00060401 becomes 00 06 04 01. The zeros after them bring the header to 64 bytes.
        for (uint32_t w : {magic, version})
            for (int i = 3; i >= 0; --i)
                b.push_back(static_cast<uint8_t>(w >> (8 * i)));
        b.resize(64, 0);
        return b;
    }
    // The state a failed conversion has to leave: the error text stays readable, while the job
    // name is null again and the progress is back at 0.
    void ExpectIdleAfterFailure(const char* error) {
        EXPECT_EQ(Take(TRX_GetLastError()), error);
        EXPECT_EQ(Take(TRX_GetJobName()), "<NULL>");
        EXPECT_EQ(TRX_GetProgress(), 0);
    }

    fs::path m_dir;
};

constexpr const char* kFailed = "Error 011: Conversion Failed";
constexpr const char* kCannotOpen = "Error 002: Could not open the given ZEV file!";

enum class Export { kV1, kV2, kV3 };
// Lets one parameterised test run the same call through the three exports. The V_1_0 export takes
// no product, so the argument has no effect there.
unsigned char RunExport(Export e, const char* zev, const char* xml,
                        const char* product = "LZK1700") {
    switch (e) {
    case Export::kV1:
        return TRX_ZEV2XML_V_1_0(zev, xml);
    case Export::kV2:
        return TRX_ZEV2XML_V_2_0(zev, xml, product);
    case Export::kV3:
        return TRX_ZEV2XML_V_3_0(zev, xml, product);
    }
    // Neither the 0 of a failure nor the 1 of a success, so a value without a case above fails
    // either expectation.
    return 2;
}

struct EmptyCase {
    Export which;
    const char* zev;
    const char* xml;
};
class TrxEmptyPath : public TrxExports, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(TrxEmptyPath, FailsAtOnceWithConversionFailed) {
    const auto c = GetParam();
    // Puts a different message in place first, so that the expected text has to come from this
    // call and not from an earlier failure.
    TranslateApp().SetLastErrorId(IDS_TRX_SUCCESS);
    EXPECT_EQ(RunExport(c.which, c.zev, c.xml), 0);
    ExpectIdleAfterFailure(kFailed);
}
// One empty path is enough to fail, whichever of the two it is, and null paths are treated like
// empty ones.
INSTANTIATE_TEST_SUITE_P(
    Paths, TrxEmptyPath,
    ::testing::Values(EmptyCase{Export::kV1, "", "out.xml"}, EmptyCase{Export::kV1, "in.zev", ""},
                      EmptyCase{Export::kV2, "", "out.xml"}, EmptyCase{Export::kV2, "in.zev", ""},
                      EmptyCase{Export::kV2, nullptr, nullptr},
                      EmptyCase{Export::kV3, "", "out.xml"}, EmptyCase{Export::kV3, "in.zev", ""}),
    izav::test::CaseName);

class TrxMissingFile : public TrxExports, public ::testing::WithParamInterface<Export> {};

// A path that is given but leads nowhere has its own message, unlike an empty path. The XML file
// must not appear, not even empty.
TEST_P(TrxMissingFile, ReportsThatTheFileCannotBeOpened) {
    EXPECT_EQ(RunExport(GetParam(), PathIn("missing.zev").c_str(), PathIn("out.xml").c_str()), 0);
    ExpectIdleAfterFailure(kCannotOpen);
    EXPECT_FALSE(fs::exists(PathIn("out.xml")));
}
INSTANTIATE_TEST_SUITE_P(Exports, TrxMissingFile,
                         ::testing::Values(Export::kV1, Export::kV2, Export::kV3),
                         izav::test::CaseName);

// On Linux a folder can be opened for reading without an error, so a successful open alone does
// not prove that there is a file to convert.
TEST_F(TrxExports, AFolderIsNoFileToOpen) {
    EXPECT_EQ(RunExport(Export::kV2, m_dir.c_str(), PathIn("out.xml").c_str()), 0);
    ExpectIdleAfterFailure(kCannotOpen);
}

struct RefusedFileCase {
    const char* what;
    std::vector<uint8_t> bytes;
};
class TrxRefusedFile : public TrxExports, public ::testing::WithParamInterface<RefusedFileCase> {};

// Files refused before any record is read set no message of their own.
TEST_P(TrxRefusedFile, EndsAsConversionFailed) {
    const std::string zev = WriteFile("in.zev", GetParam().bytes);
    EXPECT_EQ(TRX_ZEV2XML_V_2_0(zev.c_str(), PathIn("out.xml").c_str(), "LZK1700"), 0);
    ExpectIdleAfterFailure(kFailed);
    EXPECT_FALSE(fs::exists(PathIn("out.xml")));
}
// The cut file has 38 bytes and ends in the middle of the version word, which takes bytes 36 to
// 39. The unknown version is a complete word, 0x00060401, with nothing after it. In the last case
// the magic is zero too, yet the result is the general message and not the one for a wrong magic.
INSTANTIATE_TEST_SUITE_P(
    Files, TrxRefusedFile,
    ::testing::Values(RefusedFileCase{"empty", {}},
                      RefusedFileCase{"cut in the version word", std::vector<uint8_t>(38, 0)},
                      RefusedFileCase{
                          "unknown version",
                          [] {
                              std::vector<uint8_t> b(32, 0);
                              b.insert(b.end(), {0x4B, 0x52, 0x46, 0x00, 0x00, 0x06, 0x04, 0x01});
                              return b;
                          }()},
                      RefusedFileCase{"version 0", std::vector<uint8_t>(64, 0)}),
    izav::test::CaseName);

TEST_F(TrxExports, ProgressAndJobNameAreIdleAfterARefusedFile) {
    const std::string zev = WriteFile("in.zev", Header(0x4B524600, 0x00060401));
    TRX_ZEV2XML_V_3_0(zev.c_str(), PathIn("out.xml").c_str(), "VB520");
    ExpectIdleAfterFailure(kFailed);
}

TEST_F(TrxExports, UnknownVersionLeavesTheCurrentModel) {
    // Sets both rows to 1, so the two expectations below show different effects: the current row
    // is kept, but the file row ends at 0. SelectModel called directly with an unknown version
    // leaves the file row as it was, so the reset belongs to the conversion.
    TranslateApp().SelectModel(0x00000B01);
    const std::string zev = WriteFile("in.zev", Header(0x4B524600, 0x00060401));
    TRX_ZEV2XML_V_2_0(zev.c_str(), PathIn("out.xml").c_str(), "LZK1700");
    EXPECT_EQ(TranslateApp().CurrentModelRow(), 1);
    EXPECT_EQ(TranslateApp().FileModelRow(), 0);
}

TEST_F(TrxExports, XmlToZevDoesNothing) {
    // Any message would do here; it only has to be one that the call would visibly replace if it
    // touched the last error. Null arguments are accepted as well.
    TranslateApp().SetLastErrorId(IDS_TRX_OPEN_ZEV);
    EXPECT_EQ(TRX_XML2ZEV("a.xml", "b.zev"), 0);
    EXPECT_EQ(TRX_XML2ZEV(nullptr, nullptr), 0);
    EXPECT_EQ(Take(TRX_GetLastError()), kCannotOpen);
    EXPECT_FALSE(fs::exists("b.zev"));
}

// Without an error the export returns null, not an empty text. Otherwise each call allocates a new
// buffer that the caller owns, so both are released separately, and releasing null is allowed.
TEST_F(TrxExports, TextsAreNewCopiesOrNull) {
    TranslateApp().ClearLastError();
    EXPECT_EQ(TRX_GetLastError(), nullptr);
    TranslateApp().SetLastErrorId(IDS_TRX_SUCCESS);
    char* a = TRX_GetLastError();
    char* b = TRX_GetLastError();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_STREQ(a, "Error 000: Success");
    TRX_FreeString(a);
    TRX_FreeString(b);
    TRX_FreeString(nullptr);
}

TEST_F(TrxExports, ASecondConversionWhileOneRunsIsRefused) {
    auto& app = TranslateApp();
    // The lock has to stay in a named variable: the job counts as running for as long as it is
    // held, here until the test ends.
    const auto running = app.TryBeginJob(); // stands for a conversion on another thread
    ASSERT_TRUE(running.owns_lock());
    app.SetProgress(40);
    app.SetJobName("Load ZEV");
    app.ClearLastError();
    // The refused call must leave the running job's progress, name and error untouched. It
    // therefore sets no message either, and the caller learns of the refusal from the 0 alone.
    EXPECT_EQ(TRX_ZEV2XML_V_2_0(PathIn("missing.zev").c_str(), PathIn("o.xml").c_str(), "MQ310"),
              0);
    EXPECT_EQ(TRX_GetProgress(), 40);
    EXPECT_EQ(Take(TRX_GetJobName()), "Load ZEV");
    EXPECT_EQ(TRX_GetLastError(), nullptr);
}

// The progress dialog polls from its own thread while conversions run.
TEST_F(TrxExports, ProgressPolledFromAnotherThreadStaysInRange) {
    // A header with a known version but no content gets further than a missing file. Alternating
    // the two sends the job state through different paths; whether the calls succeed does not
    // matter here.
    const std::string known = WriteFile("known.zev", Header(0x4B524600, 0x00020001));
    const std::string missing = PathIn("missing.zev");
    const std::string xml = PathIn("out.xml");
    std::atomic<bool> done{false};
    std::atomic<int> outOfRange{0};
    // The poller counts bad values in an atomic, and the check is made after the join. Nothing
    // between here and the join may leave the test early, because destroying a std::thread that is
    // still joinable ends the program.
    std::thread poller([&] {
        while (!done.load()) {
            const int32_t p = TRX_GetProgress();
            if (p < 0 || p > 100)
                ++outOfRange;
            // Each poll receives copies of its own and has to release them; null, the usual answer
            // between jobs, goes through TRX_FreeString as well.
            TRX_FreeString(TRX_GetJobName());
            TRX_FreeString(TRX_GetLastError());
        }
    });
    for (int i = 0; i < 200; ++i) {
        TRX_ZEV2XML_V_2_0((i % 2 ? known : missing).c_str(), xml.c_str(), "LZK1700");
        // Runs through 0 to 100 and starts again at 0 for i = 101, so the poller also meets values
        // written between conversions.
        TranslateApp().SetProgress(i % 101);
    }
    // Has to come before the join, since the poller loops until it sees the flag.
    done = true;
    poller.join();
    EXPECT_EQ(outOfRange.load(), 0);
}

constexpr const char* kTooLarge =
    "Error 012: The converted configuration would be larger than the editor can open!";

// What a conversion left in the folder besides its source file.
std::vector<std::string> LeftIn(const fs::path& dir, const std::string& source) {
    std::vector<std::string> names;
    // Walks subfolders too and lists folders as entries, so an empty result means that not even an
    // empty bitmap folder remains.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.path().filename() != source)
            names.push_back(fs::relative(e.path(), dir).string());
    return names;
}

// Files that place shared records many times over (found by fuzzing): a
// result larger than the editor opens is refused before it is written, with
// its own message and nothing left behind; the others are translated within
// the limit.
struct AmplifiedCase {
    const char* file;
    Export which;
    bool refused;
};
class TrxAmplified : public TrxExports, public ::testing::WithParamInterface<AmplifiedCase> {};
TEST_P(TrxAmplified, IsRefusedOrStaysWithinTheEditorsLimit) {
    const AmplifiedCase c = GetParam();
    const fs::path source = m_dir / c.file;
    // Works on a copy, so that whatever the conversion writes beside its source lands in the
    // temporary folder and shows up in LeftIn.
    fs::copy_file(fs::path(IZAV_TEST_DATA) / "translator" / "hostile" / c.file, source);
    const std::string xml = PathIn("out.xml");
    const unsigned char result = RunExport(c.which, source.c_str(), xml.c_str());
    if (c.refused) {
        EXPECT_EQ(result, 0);
        ExpectIdleAfterFailure(kTooLarge);
        EXPECT_EQ(LeftIn(m_dir, c.file), std::vector<std::string>{});
    } else {
        ASSERT_EQ(result, 1);
        EXPECT_EQ(Take(TRX_GetLastError()), "Error 000: Success");
        EXPECT_LE(fs::file_size(xml), izav::kMaxConfigDocumentBytes);
        // The least an item costs, by which a file is refused beforehand,
        // is no more than its items take.
        if (c.which != Export::kV1) {
            std::ifstream in(xml, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            uint64_t items = 0;
            // The space after the tag name keeps longer names that begin the same way out of the
            // count.
            for (size_t at = text.find("<ITEM "); at != std::string::npos;
                 at = text.find("<ITEM ", at + 1))
                ++items;
            const auto dialect = c.which == Export::kV3 ? KRFXmlV2Job::kV3 : KRFXmlV2Job::kV2;
            // Guards the next check, which a document with hardly any items would pass whatever
            // the minimum is.
            EXPECT_GT(items, 10000u);
            // If the minimum were larger than what an item really takes, the check made beforehand
            // could refuse a file whose result fits.
            EXPECT_LE(items * KRFXmlV2Job::MinItemBytes(dialect), text.size());
        }
    }
}
INSTANTIATE_TEST_SUITE_P(
    Files, TrxAmplified,
    ::testing::Values(AmplifiedCase{"amp-15x255x255.zev", Export::kV2, true},
                      AmplifiedCase{"amp-15x255x255.zev", Export::kV3, true},
                      // Frames have no form in V_1_0: what they hold is not written.
                      AmplifiedCase{"amp-15x255x255.zev", Export::kV1, false},
                      AmplifiedCase{"amp-1x255x255.zev", Export::kV2, false},
                      AmplifiedCase{"amp-1x255x255.zev", Export::kV3, false},
                      AmplifiedCase{"zev-amplification-1055B.zev", Export::kV2, false},
                      AmplifiedCase{"zev-amplification-1055B.zev", Export::kV3, false}),
    izav::test::CaseName);

// The XML file replaces the file it is given the way every saved file does:
// through a link to the file the link leads to, which keeps its permissions.
class TrxReplacesThroughALink : public TrxExports, public ::testing::WithParamInterface<Export> {};
TEST_P(TrxReplacesThroughALink, KeepsTheLinkAndTheFilesMode) {
    const fs::path source = m_dir / "in.zev";
    fs::copy_file(fs::path(IZAV_TEST_DATA) / "zev" / "v00060301.zev", source);
    WriteFile("kept.xml", {'o', 'l', 'd'});
    // Owner read and write alone differs from the mode a new file usually gets, so a replacement
    // that lost the old permissions would show.
    fs::permissions(PathIn("kept.xml"), fs::perms::owner_read | fs::perms::owner_write);
    // The target is relative and resolves against the folder of the link, so it leads to the
    // kept.xml beside it.
    fs::create_symlink("kept.xml", PathIn("out.xml"));
    ASSERT_EQ(RunExport(GetParam(), source.c_str(), PathIn("out.xml").c_str(), "MQ310"), 1);
    // symlink_status looks at the link itself. If the link had been replaced by a plain file,
    // kept.xml would still hold its old text and the next check would fail too.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(PathIn("out.xml"))));
    std::ifstream in(PathIn("kept.xml"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A search from the end limited to position 0 is a test for the beginning of the text.
    EXPECT_EQ(text.rfind("<?xml", 0), 0u);
    EXPECT_EQ(fs::status(PathIn("kept.xml")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}
INSTANTIATE_TEST_SUITE_P(Exports, TrxReplacesThroughALink,
                         ::testing::Values(Export::kV1, Export::kV2, Export::kV3),
                         izav::test::CaseName);

// A document that grows past the limit while it is written (its items alone
// do not show it beforehand) fails as it passes the limit, in every dialect:
// no XML file, no bitmaps, no temporary files.
class TrxGrowsPastTheLimit : public TrxExports, public ::testing::WithParamInterface<Export> {};
TEST_P(TrxGrowsPastTheLimit, FailsWithNothingWritten) {
    const fs::path source = m_dir / "in.zev";
    fs::copy_file(fs::path(IZAV_TEST_DATA) / "zev" / "v00060301.zev", source);
    // MaxOutputBytes hands out a reference to one shared value. It is put back before the first
    // expectation, because later conversions would otherwise fail at 4096 bytes; the result waits
    // in a variable until then.
    const uint64_t kept = KRFXmlV2Job::MaxOutputBytes();
    KRFXmlV2Job::MaxOutputBytes() = 4096;
    const unsigned char result =
        RunExport(GetParam(), source.c_str(), PathIn("out.xml").c_str(), "MQ310");
    KRFXmlV2Job::MaxOutputBytes() = kept;
    EXPECT_EQ(result, 0);
    ExpectIdleAfterFailure(kTooLarge);
    EXPECT_EQ(LeftIn(m_dir, "in.zev"), std::vector<std::string>{});
    // The same file within the limit converts.
    EXPECT_EQ(RunExport(GetParam(), source.c_str(), PathIn("out.xml").c_str(), "MQ310"), 1);
}
INSTANTIATE_TEST_SUITE_P(Exports, TrxGrowsPastTheLimit,
                         ::testing::Values(Export::kV1, Export::kV2, Export::kV3),
                         izav::test::CaseName);

} // namespace

namespace {

// An index of -1 means that the dialect does not know the name. The first product has index 0, so
// a caller has to test for a negative value, not for zero.
struct ProductCase {
    const char* name;
    int v2, v3;
};
class TrxProducts : public ::testing::TestWithParam<ProductCase> {};
TEST_P(TrxProducts, IndexPerDialect) {
    EXPECT_EQ(TRXProductIndexV2(GetParam().name), GetParam().v2);
    EXPECT_EQ(TRXProductIndexV3(GetParam().name), GetParam().v3);
}
// The dialects number their products separately, and a name may exist in just one of them. Names
// have to match exactly: lower case or a trailing space gives -1, as do an empty name and null.
INSTANTIATE_TEST_SUITE_P(Names, TrxProducts,
                         ::testing::Values(ProductCase{"LZK1700", 0, 0}, ProductCase{"MQ310", 1, 1},
                                           ProductCase{"VB370", 4, -1},
                                           ProductCase{"LZK3600", -1, 2},
                                           ProductCase{"MQ440", -1, 3}, ProductCase{"VB520", -1, 5},
                                           ProductCase{"lzk1700", -1, -1},
                                           ProductCase{"LZK1700 ", -1, -1}, ProductCase{"", -1, -1},
                                           ProductCase{nullptr, -1, -1}),
                         izav::test::CaseName);

} // namespace
