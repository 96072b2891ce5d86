#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/documents/commands.h"
#include "editor/documents/doc_files.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/job_runner.h"
#include "editor/files/factory.h"
#include "editor/model/action.h"
#include "editor/model/folder_page.h"
#include "editor/model/widget_button.h"
#include "platform/notifier.h"
#include "support/documents/doc_fixture.h"
#include "support/documents/fake_bitmap_resources.h"
#include "support/documents/fake_jobs.h"
#include "support/scripted_notifier.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using izav::test::DocFixture;
using izav::test::FakeResources;
using izav::test::ScriptedNotifier;

namespace {

class MmcExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.NewDocument();
        doc().SetModified(true);
        card = izav::test::MakeTempDir("card");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(card, ec);
    }
    CDocRIV4100& doc() { return *f.doc; }
    // The dialog answers OK with this target.
    void Choose(const fs::path& target) { f.app.mmcTarget = target.string(); }
    // The card file "VIZ/living.viz" this document was exported to, without a
    // question.
    fs::path ExportedOnce() {
        const fs::path target = card / "VIZ" / "living.viz";
        fs::create_directories(target.parent_path());
        Choose(target);
        doc().OnExportMmc();
        EXPECT_TRUE(notifier.History().empty());
        return target;
    }
    // Another editor's export put in place of `target`.
    static void Overwrite(const fs::path& target) {
        const fs::path other = target.parent_path() / "other.tmp";
        std::ofstream(other) << "another editor's export";
        fs::rename(other, target);
    }

    DocFixture f;
    FakeResources resources;
    ScriptedNotifier notifier;
    fs::path card;
};

TEST_F(MmcExportTest, AnExistingCardFolderIsWrittenIntoAsItIs) {
    const fs::path folder = card / "Vevarud" / "VIZ";
    fs::create_directories(folder);
    Choose(folder / "living.viz");
    EXPECT_TRUE(doc().OnCommand(ID_EXPORT_MMC));

    EXPECT_EQ(CFactory().GetDocumentType(folder / "living.viz"), 4);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_TRUE(notifier.History().empty());
    EXPECT_EQ(doc().GetFileName(), (folder / "living.viz").string());
    EXPECT_FALSE(doc().GetModified());
    EXPECT_FALSE(doc().IsUntitled());
    EXPECT_EQ(f.app.log.calls.front(), "Status Exporting to MMC...");
    EXPECT_EQ(f.app.log.calls.back(), "Status Ready");
}

TEST_F(MmcExportTest, TheMissingLevelIsCreated) {
    fs::create_directories(card / "Vevarud");
    Choose(card / "Vevarud" / "VIZ" / "living.viz");
    doc().OnExportMmc();
    EXPECT_TRUE(fs::is_directory(card / "Vevarud" / "VIZ"));
    EXPECT_EQ(CFactory().GetDocumentType(card / "Vevarud" / "VIZ" / "living.viz"), 4);
    EXPECT_TRUE(notifier.History().empty());
}

TEST_F(MmcExportTest, ANameWithoutExtensionGetsTheUpperCaseOne) {
    fs::create_directories(card / "VIZ");
    Choose(card / "VIZ" / "living");
    doc().OnExportMmc();
    EXPECT_TRUE(fs::exists(card / "VIZ" / "living.VIZ"));
    EXPECT_EQ(doc().GetFileName(), (card / "VIZ" / "living.VIZ").string());
}

TEST_F(MmcExportTest, ANameEndingInTheExtensionStaysAsTyped) {
    fs::create_directories(card / "VIZ");
    Choose(card / "VIZ" / "living.Viz");
    doc().OnExportMmc();
    EXPECT_TRUE(fs::exists(card / "VIZ" / "living.Viz"));
}

struct RefusalCase {
    const char* name;
    const char* expectedEnd; // the message's text after the path it names
};

class MmcExportRefusalTest : public MmcExportTest,
                             public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(MmcExportRefusalTest, RefusesWithOneWarningAndKeepsTheDocument) {
    const std::string kind = GetParam().name;
    fs::path target;
    std::string named; // the path the message names
    if (kind == "InvalidName") {
        target = card / "VIZ" / "a>b.viz";
        named = target.string();
    } else if (kind == "NotADirectory") {
        std::ofstream(card / "VIZ") << "a file in the folder's place";
        target = card / "VIZ" / "living.viz";
        named = (card / "VIZ").string();
    } else { // CannotCreate: a file stands where an upper level must go
        std::ofstream(card / "Vevarud") << "a file";
        target = card / "Vevarud" / "VIZ" / "living.viz";
        named = (card / "Vevarud" / "VIZ").string();
    }
    const std::string before = doc().GetFileName();
    Choose(target);
    doc().OnExportMmc();

    const auto shown = notifier.History();
    ASSERT_EQ(shown.size(), 1u);
    const std::string expected =
        kind == "CannotCreate" ? "Failed to create " + named : named + GetParam().expectedEnd;
    EXPECT_EQ(shown[0].text, expected);
    EXPECT_EQ(shown[0].caption, "Export to MMC");
    EXPECT_EQ(shown[0].icon, izav::MsgIcon::Warning);
    EXPECT_EQ(doc().GetFileName(), before);
    EXPECT_TRUE(doc().GetModified());
    EXPECT_EQ(f.app.log.calls.back(), "Status Ready");
}

INSTANTIATE_TEST_SUITE_P(Targets, MmcExportRefusalTest,
                         ::testing::Values(RefusalCase{"InvalidName",
                                                       "\nThe above file name is invalid."},
                                           RefusalCase{"NotADirectory", " is not a directory"},
                                           RefusalCase{"CannotCreate", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MmcExportTest, AFailedSaveKeepsTheDocumentAsItWas) {
    // A folder in the file's place: the writer cannot put the file there.
    fs::create_directories(card / "VIZ" / "living.viz" / "inside");
    const std::string before = doc().GetFileName();
    Choose(card / "VIZ" / "living.viz");
    doc().OnExportMmc();
    EXPECT_FALSE(notifier.History().empty()); // the writer's own report
    EXPECT_EQ(doc().GetFileName(), before);
    EXPECT_TRUE(doc().IsUntitled());
    EXPECT_TRUE(doc().GetModified());
    EXPECT_TRUE(fs::is_directory(card / "VIZ" / "living.viz" / "inside"));
}

TEST_F(MmcExportTest, CancelWritesNothing) {
    Choose(card / "living.viz");
    f.app.mmcAnswer = false;
    doc().OnExportMmc();
    EXPECT_TRUE(fs::is_empty(card));
    EXPECT_TRUE(doc().GetModified());
    EXPECT_EQ(f.app.log.calls.back(), "Status Ready");
}

TEST_F(MmcExportTest, TheProposedNameIsUnnamedForAnUntitledDocument) {
    Choose(card / "x.viz");
    f.app.mmcAnswer = false;
    doc().OnExportMmc();
    EXPECT_TRUE(f.app.log.Contains("MmcSetFileName Unnamed1"));
}

TEST_F(MmcExportTest, TheRecoveryFlagAsksForANameOnTheNextSave) {
    f.app.frame.SetRecoveryOpened(true);
    Choose(card / "x.viz");
    f.app.mmcAnswer = false;
    doc().OnExportMmc();
    EXPECT_TRUE(doc().IsSaveAsRequired());
    EXPECT_FALSE(f.app.frame.IsRecoveryOpened());
}

TEST_F(MmcExportTest, ExportedButtonsCarryTheirDelays) {
    auto* page = dynamic_cast<CFolderPage*>(doc().GetFolder(1)->GetFolder(0));
    auto button = std::make_unique<CWidgetButton>();
    button->SetWidgetType(WIDGET_BUTTON);
    button->SetButtonType(21);
    CWidgetButton* raw = button.get();
    page->AddWidget(std::move(button));
    fs::create_directories(card / "VIZ");
    Choose(card / "VIZ" / "a.viz");
    doc().OnExportMmc();
    ASSERT_EQ(raw->GetNrOfActions(), 1);
    EXPECT_EQ(raw->GetAction(0)->GetActionType(), ACTION_DELAY);
}

// What the export added is its one edit: Undo takes the delay back.
TEST_F(MmcExportTest, TheExportsDelaysAreAnEditUndoTakesBack) {
    auto* page = dynamic_cast<CFolderPage*>(doc().GetFolder(1)->GetFolder(0));
    auto button = std::make_unique<CWidgetButton>();
    button->SetWidgetType(WIDGET_BUTTON);
    CWidgetButton* raw = button.get();
    page->AddWidget(std::move(button));
    const int entries = doc().GetUndoRedo().GetNrOfElements(false);
    fs::create_directories(card / "VIZ");
    Choose(card / "VIZ" / "a.viz");
    doc().OnExportMmc();
    ASSERT_EQ(raw->GetNrOfActions(), 1);
    EXPECT_FALSE(doc().GetModified());
    EXPECT_EQ(doc().GetUndoRedo().GetNrOfElements(false), entries + 1);
    doc().OnEditUndo();
    EXPECT_EQ(raw->GetNrOfActions(), 0);
    EXPECT_TRUE(doc().GetModified());
}

// The card's file this document was exported to was written since by
// another editor: an export over it asks first; No keeps it and shows the
// export dialog again, Cancel writes nothing.
TEST_F(MmcExportTest, ACardFileChangedSinceTheLastExportIsReplacedOnlyAtTheUsersWord) {
    const fs::path target = ExportedOnce();
    auto overwrite = [&] { Overwrite(target); };
    auto dialogs = [&] { return f.app.log.Count("CreateMmcExportDialog"); };

    overwrite();
    notifier.Answer(izav::MsgAnswer::No);
    notifier.Answer(izav::MsgAnswer::Cancel);
    doc().SetModified(true);
    const int before = dialogs();
    doc().OnExportMmc();
    const std::string asked = izav::FileChangedText(target.string());
    ASSERT_EQ(notifier.Texts(), (std::vector<std::string>{asked, asked}));
    EXPECT_EQ(notifier.History()[0].caption, "Export to MMC");
    EXPECT_EQ(dialogs() - before, 2);                 // No showed the dialog again
    EXPECT_NE(CFactory().GetDocumentType(target), 4); // the other editor's file stays
    EXPECT_TRUE(doc().GetModified());

    notifier.Clear();
    notifier.Answer(izav::MsgAnswer::Yes);
    doc().OnExportMmc();
    EXPECT_EQ(notifier.Texts(), std::vector<std::string>{asked});
    EXPECT_EQ(CFactory().GetDocumentType(target), 4);
    EXPECT_FALSE(doc().GetModified());

    // Its own export is what the next one compares with.
    notifier.Clear();
    doc().OnExportMmc();
    EXPECT_TRUE(notifier.History().empty());
}

// Another editor exports to the card's file while this export writes it:
// found at the rename, the file is replaced only at the user's word, as a
// change found before the export.
TEST_F(MmcExportTest, ACardFileReplacedDuringTheExportIsReplacedOnlyAtTheUsersWord) {
    const fs::path target = ExportedOnce();
    izav::test::DuringTheJob during;
    izav::CScopedProgressHost host(&during);
    auto overwrite = [&] { Overwrite(target); };
    const std::string asked = izav::FileChangedText(target.string());

    notifier.Answer(izav::MsgAnswer::Cancel);
    during.action = overwrite;
    doc().SetModified(true);
    doc().OnExportMmc();
    EXPECT_EQ(notifier.Texts(), std::vector<std::string>{asked});
    EXPECT_EQ(notifier.History()[0].caption, "Export to MMC");
    EXPECT_NE(CFactory().GetDocumentType(target), 4); // the other editor's file stays
    EXPECT_TRUE(doc().GetModified());

    // Yes to the file as it is before the export, and again to the one put
    // there while it ran: this export replaces it.
    notifier.Clear();
    notifier.Answer(izav::MsgAnswer::Yes);
    notifier.Answer(izav::MsgAnswer::Yes);
    during.action = overwrite;
    doc().OnExportMmc();
    EXPECT_EQ(notifier.Texts(), (std::vector<std::string>{asked, asked}));
    EXPECT_EQ(CFactory().GetDocumentType(target), 4);
    EXPECT_FALSE(doc().GetModified());
    EXPECT_FALSE(fs::exists(target.parent_path() / "other.tmp"));
}

} // namespace
