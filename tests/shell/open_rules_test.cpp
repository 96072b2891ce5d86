// The gate every configuration file passes on its type and format version,
// and the version and path texts it shows.
#include <gtest/gtest.h>

#include "editor/shell/open_rules.h"
#include "platform/message_ids.h"
#include "platform/string_table.h"

using izav::OpenGate;

namespace {

// One row of the gate's table. label becomes part of the test name, so it must be unique and use
// only letters, digits and underscores. A type or version of -1 stands for one that is absent.
struct GateCase {
    const char* label;
    int type, major, minor;
    OpenGate gate;
};

class OpenGateTable : public ::testing::TestWithParam<GateCase> {};

TEST_P(OpenGateTable, GivesTheOutcome) {
    const GateCase& c = GetParam();
    EXPECT_EQ(izav::ClassifyOpen(c.type, c.major, c.minor), c.gate);
}

INSTANTIATE_TEST_SUITE_P(
    Shell, OpenGateTable,
    ::testing::Values(GateCase{"current", 4, 3, 100, OpenGate::Load},
                      GateCase{"newer_minor", 4, 3, 101, OpenGate::AskNewerMinor},
                      GateCase{"newer_major", 4, 4, 0, OpenGate::RefuseNewer},
                      GateCase{"no_version", 4, -1, -1, OpenGate::Load},
                      GateCase{"older_major_any_minor", 4, 2, 999, OpenGate::Load},
                      GateCase{"imported", 100, 2, 0, OpenGate::LoadImported},
                      // A converted file of a newer format is refused with IDS_LOAD_FAILED.
                      GateCase{"imported_newer", 100, 4, 0, OpenGate::RefuseImportedNewer},
                      GateCase{"older_family", 5, 1, 0, OpenGate::RefuseType5},
                      GateCase{"foreign", 7, 3, 100, OpenGate::Unsupported},
                      GateCase{"no_type", -1, -1, -1, OpenGate::Invalid}),
    [](const auto& info) { return std::string(info.param.label); });

// Real texts from the string table are filled, so a changed placeholder in one of them shows up
// here.
TEST(OpenTexts, VersionsAndPathAreFilledIn) {
    EXPECT_NE(
        izav::FormatVersionText(izav::LoadString(izav::IDS_NEWER_MAJOR), 4, 0).find("(format 4.0)"),
        std::string::npos);
    EXPECT_NE(izav::FormatVersionText(izav::LoadString(izav::IDS_NEWER_MINOR), 3, 101)
                  .find("(format 3.101)"),
              std::string::npos);
    // The path itself contains "%s". It must come out unchanged, which shows that the inserted
    // path is not treated as a format again.
    const std::string invalid =
        izav::FormatPathText(izav::LoadString(izav::IDS_INVALID_PATH), "/tmp/a%s.viz");
    EXPECT_TRUE(invalid.ends_with("\n(/tmp/a%s.viz)")) << invalid;
    EXPECT_EQ(izav::LoadString(izav::IDS_NOT_SUPPORTED),
              "This file type cannot be opened by this editor.");
}

TEST(CommandLine, FilesAreMadeAbsoluteAndOptionsSkipped) {
    // Relative names are joined to the working folder and tidied: "../c.viz" in /home/u/d becomes
    // /home/u/c.viz. "-x" and the empty argument drop out, and the order of the rest is kept.
    EXPECT_EQ(izav::CommandLineFiles({"a.viz", "-x", "", "/abs/b.viz", "../c.viz"}, "/home/u/d"),
              (std::vector<std::string>{"/home/u/d/a.viz", "/abs/b.viz", "/home/u/c.viz"}));
    EXPECT_TRUE(izav::CommandLineFiles({}, "/").empty());
}

} // namespace
