// The rules of the ways in from outside a VIZ file: the import-file list,
// the import target and kind, the archive comment, the memory-card names
// and the name a fetched configuration takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/shell/import_rules.h"
#include "platform/registry.h"
#include "support/temp_home.h"

namespace {

using izav::ExportNameCheck;

// One row of the list test. The test reads before[0] to before[3], so a row needs at least four
// entries there, with "" for an unused slot. The result is compared whole, so its blank tail has
// to be written out too.
struct ImportListCase {
    // Becomes the last part of the test's name, so it must be unique within the suite and use only
    // letters and digits.
    const char* label;
    std::vector<std::string> before;
    std::string path;
    std::vector<std::string> after;
};

class ImportFileList : public ::testing::TestWithParam<ImportListCase> {};

TEST_P(ImportFileList, PutsThePathFirst) {
    const ImportListCase& c = GetParam();
    izav::test::TempHome home;
    // The settings key has to exist before values go into it. ASSERT ends the test here, so a
    // failed setup is not mistaken for a wrong order.
    ASSERT_TRUE(izav::CRegistryStore::Instance().CreateKey(CRegistry::GetSettingsKey()));
    CRegistry registry;
    // Value names count from 1 and the vector from 0: before[0] goes into slot 1, before[3] into
    // slot 4.
    for (int i = 0; i < 4; ++i)
        registry.SaveImportFilePath(izav::ImportFileValueName(i + 1), c.before[i]);
    izav::AddToImportFileList(registry, c.path);
    EXPECT_EQ(izav::ReadImportFileList(registry), c.after);
}

// A path already listed moves to the front and only the entries ahead of its old place shift down:
// "c" in a, b, c, d gives c, a, b, d. Paths differing in case are different entries, so "A" is
// added ahead of "a".
INSTANTIATE_TEST_SUITE_P(
    Entries, ImportFileList,
    ::testing::Values(
        ImportListCase{"NewPushesTheFourthOut", {"a", "b", "c", "d"}, "n", {"n", "a", "b", "c"}},
        ImportListCase{"SecondMovesUp", {"a", "b", "c", "d"}, "b", {"b", "a", "c", "d"}},
        ImportListCase{"ThirdMovesUp", {"a", "b", "c", "d"}, "c", {"c", "a", "b", "d"}},
        ImportListCase{"FourthMovesUp", {"a", "b", "c", "d"}, "d", {"d", "a", "b", "c"}},
        ImportListCase{"FirstStays", {"a", "b", "c", "d"}, "a", {"a", "b", "c", "d"}},
        ImportListCase{"CaseCounts", {"a", "b", "", ""}, "A", {"A", "a", "b", ""}},
        ImportListCase{
            "IntoAnEmptyList", {"", "", "", ""}, "/a/old.zev", {"/a/old.zev", "", "", ""}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ImportRules, TheTargetIsTheStemInTheApplicationFolder) {
    EXPECT_EQ(izav::ImportTargetPath("/app", "/a/old.zev"), std::filesystem::path("/app/old.viz"));
    // The ending is recognised in either case, while the stem keeps its own capitals.
    EXPECT_EQ(izav::ImportTargetPath("/app", "/a/OLD.ZEV"), std::filesystem::path("/app/OLD.viz"));
    // Not the name less four characters: a name without the ending keeps it whole.
    EXPECT_EQ(izav::ImportTargetPath("/app", "/a/ab"), std::filesystem::path("/app/ab.viz"));
    // Only the last ending is replaced; earlier dots belong to the stem.
    EXPECT_EQ(izav::ImportTargetPath("/app", "/a/my.old.zev"),
              std::filesystem::path("/app/my.old.viz"));
    // A path ending in a slash has no file name, so the fixed stem "Import" is used.
    EXPECT_EQ(izav::ImportTargetPath("/app", "/a/"), std::filesystem::path("/app/Import.viz"));
}

TEST(ImportRules, KindAndComment) {
    // A missing (0) or stray value is the one family this editor has.
    EXPECT_EQ(izav::ImportKindFromSetting(0), 1);
    EXPECT_EQ(izav::ImportKindFromSetting(1), 1);
    EXPECT_EQ(izav::ImportKindFromSetting(2), 2);
    EXPECT_EQ(izav::ImportKindFromSetting(77), 1);
    EXPECT_EQ(izav::ImportArchiveComment(1), "Type:100\nVersion:002.000\n");
    EXPECT_EQ(izav::ImportArchiveComment(2), "Type:005\nVersion:001.000\n");
    // Unlike ImportKindFromSetting, this does not turn 0 into 1. A raw setting has to pass through
    // that function first to get a comment.
    EXPECT_EQ(izav::ImportArchiveComment(0), "");
}

struct NameCase {
    const char* label;
    std::string name;
    ExportNameCheck check;
};

class ExportName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ExportName, FollowsTheRules) {
    EXPECT_EQ(izav::CheckExportName(GetParam().name), GetParam().check);
}

// The limit of 250 leaves out a .viz ending in either case: 247 + 4 = 251 is accepted, but 251 + 4
// = 255 is not, because 251 remain.
INSTANTIATE_TEST_SUITE_P(
    Names, ExportName,
    ::testing::Values(
        NameCase{"Plain", "Living room", ExportNameCheck::Accepted},
        NameCase{"Colon", "a:b", ExportNameCheck::InvalidCharacter},
        NameCase{"Backslash", "a\\b", ExportNameCheck::InvalidCharacter},
        NameCase{"Slash", "a/b", ExportNameCheck::InvalidCharacter},
        NameCase{"Star", "a*", ExportNameCheck::InvalidCharacter},
        NameCase{"Control", "a\tb", ExportNameCheck::InvalidCharacter},
        NameCase{"Len250", std::string(250, 'a'), ExportNameCheck::Accepted},
        NameCase{"Len251", std::string(251, 'a'), ExportNameCheck::TooLong},
        NameCase{"Len251Viz", std::string(247, 'a') + ".VIZ", ExportNameCheck::Accepted},
        NameCase{"Len254Viz", std::string(250, 'a') + ".viz", ExportNameCheck::Accepted},
        NameCase{"Len255Viz", std::string(251, 'a') + ".viz", ExportNameCheck::TooLong},
        // 250 characters of two bytes each are more than the card can name.
        NameCase{"Utf8Bytes",
                 [] {
                     std::string s;
                     // 200 rounds of two bytes make 400 bytes but only 200 characters, so this
                     // name fails only if bytes are counted.
                     for (int i = 0; i < 200; ++i)
                         s += "\xC3\xA9";
                     return s;
                 }(),
                 ExportNameCheck::TooLong},
        NameCase{"Utf8Short", "Caf\xC3\xA9", ExportNameCheck::Accepted}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ExportNameCompletion, AddsTheEndingUnlessItIsThere) {
    EXPECT_EQ(izav::CompleteExportName("abcd"), "abcd.viz");
    // Shorter than the ending itself, so a check of the last four characters has to cope with
    // fewer.
    EXPECT_EQ(izav::CompleteExportName("abc"), "abc.viz");
    EXPECT_EQ(izav::CompleteExportName("Home.VIZ"), "Home.VIZ");
    EXPECT_EQ(izav::CompleteExportName("Home.viz"), "Home.viz");
}

TEST(UploadName, LongerThanFourCharactersIsKept) {
    EXPECT_EQ(izav::UploadedDocumentName("abcde"), "abcde");
    // Exactly four characters is still too short and yields an empty name; five is the least that
    // is kept.
    EXPECT_EQ(izav::UploadedDocumentName("abcd"), "");
    EXPECT_EQ(izav::UploadedDocumentName(""), "");
    // A peer's name is a plain file name here.
    EXPECT_EQ(izav::UploadedDocumentName("../../etc/Home.viz"), "Home.viz");
    // The control character is dropped, not replaced, and the parts around it join up.
    EXPECT_EQ(izav::UploadedDocumentName("Ho\nme.viz"), "Home.viz");
}

} // namespace
