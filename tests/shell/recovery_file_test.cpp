// The recovery offer at start: which file is offered, and what each answer
// does with the RECOVERY folder and with the run's end.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "editor/shell/recovery_file.h"
#include "platform/app_paths.h"
#include "support/scripted_notifier.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using izav::MsgAnswer;
using izav::RecoveryChoice;

namespace {

struct RecoveryCase {
    const char* label;
    MsgAnswer answer;
    bool window; // a main window to reopen the file in
    bool opens;  // the reopening succeeds
    RecoveryChoice choice;
    bool emptied; // RECOVERY holds nothing afterwards
    bool kept;    // the file survives this run's end
};

class RecoveryOffer : public ::testing::TestWithParam<RecoveryCase> {
protected:
    izav::test::TempHome home;
    izav::test::ScriptedNotifier notifier;
    izav::CScopedNotifier install{&notifier};
};

TEST_P(RecoveryOffer, AsksOnceAndKeepsWhatWasNotReopened) {
    const RecoveryCase& c = GetParam();
    const fs::path folder = izav::WorkingFolder("RECOVERY");
    std::ofstream(folder / "recovery.viz") << "x";
    std::ofstream(folder / "b.viz") << "x";
    notifier.Answer(c.answer);
    std::optional<std::string> asked;
    std::function<bool(const std::string&)> reopen;
    if (c.window)
        reopen = [&](const std::string& path) {
            asked = path;
            return c.opens;
        };

    const RecoveryChoice choice = izav::OfferRecoveryFile(folder, reopen);
    EXPECT_EQ(choice, c.choice);
    ASSERT_EQ(notifier.History().size(), 1u);
    EXPECT_EQ(notifier.History()[0].text,
              "A temporarily version of the configuration file was stored.\n\nDo you want to "
              "recover this configuration file?");
    EXPECT_EQ(notifier.History()[0].buttons, izav::MsgButtons::YesNoCancel);
    EXPECT_EQ(notifier.History()[0].icon, izav::MsgIcon::Warning);
    // Only the first by name is offered.
    if (c.answer == MsgAnswer::Yes && c.window) {
        EXPECT_EQ(asked, (folder / "b.viz").string());
    }
    EXPECT_EQ(fs::is_empty(folder), c.emptied);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(izav::KeepsRecoveryFile(choice), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Shell, RecoveryOffer,
    ::testing::Values(
        // Reopened, the file stays for its document to release (saved or
        // closed); a crash before then finds it again.
        RecoveryCase{"yes", MsgAnswer::Yes, true, true, RecoveryChoice::Reopened, false, false},
        RecoveryCase{"yes_failing", MsgAnswer::Yes, true, false, RecoveryChoice::ReopenFailed,
                     false, true},
        RecoveryCase{"yes_no_window", MsgAnswer::Yes, false, false,
                     RecoveryChoice::AcceptedNoWindow, false, true},
        RecoveryCase{"no", MsgAnswer::No, true, true, RecoveryChoice::Discarded, true, false},
        RecoveryCase{"cancel", MsgAnswer::Cancel, true, true, RecoveryChoice::Kept, false, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(RecoveryFile, OnlyARegularVizFileDirectlyInTheFolderCounts) {
    izav::test::TempHome home;
    const fs::path folder = izav::WorkingFolder("RECOVERY");
    EXPECT_TRUE(izav::FindRecoveryFile(folder).empty());
    EXPECT_TRUE(izav::FindRecoveryFile(home.Home() / "missing").empty());

    fs::create_directories(folder / "a.viz"); // a folder
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "sub" / "deep.viz") << "x"; // not directly in it
    std::ofstream(folder / "0.txt") << "x";
    std::ofstream(home.Root() / "outside.viz") << "x";
    fs::create_symlink(home.Root() / "outside.viz", folder / "0link.viz");
    EXPECT_TRUE(izav::FindRecoveryFile(folder).empty());

    // The extension in any case, as the file system of the original had it.
    std::ofstream(folder / "z.VIZ") << "x";
    EXPECT_EQ(izav::FindRecoveryFile(folder), folder / "z.VIZ");
    std::ofstream(folder / "m.viz") << "x";
    EXPECT_EQ(izav::FindRecoveryFile(folder), folder / "m.viz");
}

// RECOVERY made a link to the user's folder: nothing there is offered (a
// recovered document would remove its copy), nothing there is touched, and
// the next recovery copy goes into a real folder in its place.
TEST(RecoveryFile, AFolderThatIsALinkOffersNothingAndLosesNothing) {
    izav::test::TempHome home;
    izav::test::ScriptedNotifier notifier;
    izav::CScopedNotifier install{&notifier};
    const fs::path outside = home.Root() / "configurations";
    fs::create_directories(outside);
    std::ofstream(outside / "mine.viz") << "the user's file";
    ASSERT_EQ(izav::ApplicationFolder(), home.Home());
    const fs::path link = home.Home() / "RECOVERY";
    fs::create_directory_symlink(outside, link);

    EXPECT_TRUE(izav::FindRecoveryFile(link).empty());
    EXPECT_EQ(izav::OfferRecoveryFile(link, [](const std::string&) { return true; }),
              RecoveryChoice::NoFile);
    EXPECT_TRUE(notifier.History().empty());
    EXPECT_EQ(izav::WorkingFolder("RECOVERY"), link);
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(outside / "mine.viz"));
}

TEST(RecoveryFile, NothingToOfferAsksNothing) {
    izav::test::TempHome home;
    izav::test::ScriptedNotifier notifier;
    izav::CScopedNotifier install{&notifier};
    bool called = false;
    EXPECT_EQ(izav::OfferRecoveryFile(izav::WorkingFolder("RECOVERY"),
                                      [&](const std::string&) { return called = true; }),
              RecoveryChoice::NoFile);
    EXPECT_TRUE(notifier.History().empty());
    EXPECT_FALSE(called);
}

} // namespace
