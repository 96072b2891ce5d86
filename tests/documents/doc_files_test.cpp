// Saving and loading a network document: the Save and Save As rules (when
// the file dialog is asked, the name it proposes, the extension, the refused
// names, the setting "File Save Path"), the real result of the save, a save
// -> open round trip through the jobs, a failing open, the recovery copy and
// the dummy delays.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>

#include <filesystem>
#include <fstream>

#include "editor/documents/doc_files.h"
#include "editor/documents/job_runner.h"
#include "editor/model/action.h"
#include "editor/model/folder_device.h"
#include "editor/model/hardkey.h"
#include "editor/model/model_codes.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_panel.h"
#include "platform/app_paths.h"
#include "platform/file_write.h"
#include "platform/registry.h"
#include "support/case_names.h"
#include "support/commit_support.h"
#include "support/documents/doc_fixture.h"
#include "support/documents/fake_jobs.h"
#include "support/file_times.h"
#include "support/scripted_notifier.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;

namespace {

CWidgetButton* AddButton(CFolderPage* page, const std::string& label) {
    auto button = std::make_unique<CWidgetButton>();
    button->SetWidgetType(WIDGET_BUTTON);
    button->SetLabel(label);
    button->SetFontSize(10);
    CWidgetButton* raw = button.get();
    page->AddWidget(std::move(button));
    raw->SetPosition(10, 20, false);
    raw->SetDimension(60, 36, false);
    return raw;
}

std::unique_ptr<CActionBeep> Beep() {
    auto beep = std::make_unique<CActionBeep>();
    beep->SetActionType(ACTION_BEEP);
    return beep;
}

CFolderPage* HomePage(CDocRIV4100& doc) {
    return dynamic_cast<CFolderPage*>(doc.GetFolder(1)->GetFolder(0));
}

struct FilesFixture : ::testing::Test {
    izav::test::DocFixture fx;
    izav::test::ScriptedNotifier notifier;
    CRegistry settings;

    FilesFixture() {
        // The installed settings key.
        izav::CRegistryStore::Instance().WriteText(CRegistry::GetSettingsKey(), "Log Level", "0",
                                                   true);
        fx.NewDocument();
    }
    CDocRIV4100& doc() { return *fx.doc; }
    fs::path Root() const { return fx.home.Root(); }
    void AnswerSaveAs(const fs::path& path) { fx.app.fileDialogs.answers.push_back(path.string()); }
    int Asked() const {
        int n = 0;
        for (const auto& line : fx.app.log.calls)
            n += line.rfind("AskSave ", 0) == 0;
        return n;
    }
};

struct NameCase {
    const char* typed;
    const char* stored;
};

class SaveAsName : public FilesFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(SaveAsName, TheExtensionIsAppendedUnlessTheNameEndsInIt) {
    const fs::path typed = Root() / GetParam().typed;
    AnswerSaveAs(typed);
    doc().SetModified(true);
    ASSERT_TRUE(doc().SaveFile(true));
    EXPECT_EQ(doc().GetFileName(), (Root() / GetParam().stored).string());
    EXPECT_TRUE(fs::exists(Root() / GetParam().stored));
    EXPECT_FALSE(doc().GetModified());
    EXPECT_FALSE(doc().IsUntitled());
    // The setting keeps the name as the dialog gave it.
    EXPECT_EQ(settings.GetRegistryText("File Save Path"), typed.string());
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SaveAsName,
    ::testing::Values(NameCase{"abc", "abc.VIZ"}, NameCase{"abc.viz", "abc.viz"},
                      NameCase{"abc.VIZ", "abc.VIZ"}, NameCase{"abc.Viz", "abc.Viz"},
                      NameCase{"fooviz", "fooviz"}, NameCase{"notes.txt", "notes.txt.VIZ"},
                      NameCase{"Den room", "Den room.VIZ"}),
    izav::test::CaseName);

TEST_F(FilesFixture, ANameWithGreaterThanIsRefusedAndNothingIsWritten) {
    const fs::path typed = Root() / "a>b";
    AnswerSaveAs(typed);
    doc().SetModified(true);
    EXPECT_FALSE(doc().SaveFile(true));
    ASSERT_EQ(notifier.History().size(), 1u);
    EXPECT_EQ(notifier.History()[0].text, typed.string() + ".VIZ\nThe above file name is invalid.");
    EXPECT_EQ(notifier.History()[0].caption, "Save As");
    EXPECT_EQ(notifier.History()[0].icon, izav::MsgIcon::Warning);
    EXPECT_FALSE(fs::exists(Root() / "a>b.VIZ"));
    EXPECT_TRUE(doc().GetModified());
    EXPECT_TRUE(doc().IsUntitled());
}

TEST_F(FilesFixture, TheDialogProposesUnnamedInTheLastSaveFolder) {
    settings.SaveRegistryText("File Save Path", "/home/user/configs/Den.viz");
    EXPECT_FALSE(doc().SaveFile(false)); // the fake dialog is cancelled
    EXPECT_TRUE(fx.app.log.Contains("AskSave Save As | /home/user/configs | Unnamed1"));
}

TEST_F(FilesFixture, ACancelledDialogChangesNothing) {
    doc().SetModified(true);
    const std::string name = doc().GetFileName();
    EXPECT_FALSE(doc().SaveFile(true));
    EXPECT_EQ(doc().GetFileName(), name);
    EXPECT_TRUE(doc().GetModified());
    EXPECT_TRUE(doc().IsUntitled());
}

TEST_F(FilesFixture, SaveOfAnUnmodifiedDocumentDoesNothing) {
    doc().OnFileSave();
    EXPECT_TRUE(fx.app.log.calls.empty());
}

TEST_F(FilesFixture, SaveOfAModifiedDocumentAsksNamesWritesAndListsIt) {
    AnswerSaveAs(Root() / "Den");
    doc().SetModified(true);
    doc().OnFileSave();
    const std::string file = (Root() / "Den.VIZ").string();
    EXPECT_EQ(fx.app.log.calls,
              (std::vector<std::string>{"Status Saving...", "AskSave Save As |  | Unnamed1",
                                        "AddToRecent " + file, "Status Ready"}));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(doc().GetTitle(), "Vevarud - [Den.VIZ]");
}

TEST_F(FilesFixture, ASavedDocumentIsSavedAgainWithoutAsking) {
    AnswerSaveAs(Root() / "Den.viz");
    ASSERT_TRUE(doc().SaveFile(false));
    doc().SetModified(true);
    EXPECT_TRUE(doc().SaveFile(false));
    EXPECT_EQ(Asked(), 1);
    EXPECT_TRUE(notifier.History().empty());
    // A file deleted meanwhile is a change: asked about, not the file dialog.
    fs::remove(Root() / "Den.viz");
    doc().SetModified(true);
    notifier.Answer(izav::MsgAnswer::Yes);
    EXPECT_TRUE(doc().SaveFile(false));
    EXPECT_EQ(Asked(), 1);
    EXPECT_EQ(notifier.Texts(),
              std::vector<std::string>{izav::FileGoneText((Root() / "Den.viz").string())});
    EXPECT_TRUE(fs::exists(Root() / "Den.viz"));
    // Save As always asks.
    EXPECT_FALSE(doc().SaveFile(true));
    EXPECT_EQ(Asked(), 2);
}

TEST_F(FilesFixture, AReadOnlySourceOrTheRecoveryFileOrAnUnwritablePlaceAsksForAName) {
    doc().SetFileName((Root() / "ro.viz").string());
    doc().SetUntitled(false);
    doc().SetReadOnlyFile(true);
    EXPECT_FALSE(doc().SaveFile(false));
    EXPECT_EQ(Asked(), 1);

    doc().SetReadOnlyFile(false);
    fx.app.frame.SetRecoveryOpened(true);
    EXPECT_FALSE(doc().SaveFile(false));
    EXPECT_EQ(Asked(), 2);
    EXPECT_FALSE(fx.app.frame.IsRecoveryOpened());

    // The flag holds until a name is chosen.
    EXPECT_FALSE(doc().SaveFile(false));
    EXPECT_EQ(Asked(), 3);
    AnswerSaveAs(Root() / "chosen.viz");
    EXPECT_TRUE(doc().SaveFile(false));
    EXPECT_FALSE(doc().IsSaveAsRequired());
    EXPECT_TRUE(doc().SaveFile(false));
    EXPECT_EQ(Asked(), 4);

    doc().SetFileName((Root() / "no such folder" / "x.viz").string());
    EXPECT_FALSE(doc().SaveFile(false));
    EXPECT_EQ(Asked(), 5);
}

// Ctrl+S where the file may not be saved: the user is told why before the
// file dialog asks for another name.
TEST_F(FilesFixture, SavingIntoAReadOnlyFolderSaysWhyBeforeAskingForAName) {
    const fs::path folder = Root() / "read-only";
    fs::create_directory(folder);
    AnswerSaveAs(folder / "doc.viz");
    ASSERT_TRUE(doc().SaveFile(true));
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    AnswerSaveAs(Root() / "elsewhere.viz");
    doc().SetModified(true);
    bool saved = false;
    {
        izav::test::CScopedUnprivileged asUser;
        saved = doc().SaveFile(false);
    }
    fs::permissions(folder, fs::perms::owner_all);

    EXPECT_TRUE(saved);
    ASSERT_EQ(notifier.History().size(), 1u);
    EXPECT_EQ(notifier.History()[0].text,
              "The folder " + folder.string() +
                  " may not be written (Permission denied).\nPlease choose another name or "
                  "folder for the configuration.");
    EXPECT_EQ(notifier.History()[0].icon, izav::MsgIcon::Warning);
    EXPECT_EQ(Asked(), 2);
    EXPECT_TRUE(fs::exists(Root() / "elsewhere.viz"));
    EXPECT_EQ(doc().GetFileName(), (Root() / "elsewhere.viz").string());
}

TEST_F(FilesFixture, AFailingSaveReturnsFalseAndKeepsTheDocumentModified) {
    AnswerSaveAs(Root() / "missing" / "x.viz");
    doc().SetModified(true);
    EXPECT_FALSE(doc().SaveFile(true));
    EXPECT_TRUE(doc().GetModified());
    EXPECT_TRUE(doc().IsUntitled());
    EXPECT_EQ(doc().GetFileName(), "Untitled1");
    EXPECT_EQ(notifier.History().size(), 1u); // the writer's file error

    doc().OnFileSave(); // the next Save asks again
    EXPECT_EQ(Asked(), 2);
    EXPECT_FALSE(fx.app.log.Contains("AddToRecent " + (Root() / "missing" / "x.viz").string()));
}

// A save packs straight into the user's file: the working folder DATA plays
// no part, so a link there (which the editor never follows) does not stop it,
// and the save neither replaces that link nor touches what it leads to.
TEST_F(FilesFixture, ASaveDoesNotDependOnTheWorkingFolder) {
    const fs::path data = izav::WorkingFolder("DATA");
    const fs::path elsewhere = izav::test::MakeTempDir("data-elsewhere");
    std::ofstream(elsewhere / "keep.txt") << "precious";
    fs::remove_all(data);
    fs::create_directory_symlink(elsewhere, data);
    const fs::path target = Root() / "x.viz";
    AnswerSaveAs(target);
    doc().SetModified(true);

    EXPECT_TRUE(doc().SaveFile(true));
    EXPECT_TRUE(notifier.History().empty()) << notifier.Texts().front();
    EXPECT_FALSE(doc().GetModified());
    EXPECT_TRUE(fs::is_regular_file(target));
    EXPECT_TRUE(fs::is_symlink(data));
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), {}), 1);
    fs::remove(data);
    fs::remove_all(elsewhere);
}

TEST_F(FilesFixture, SaveGivesActionlessButtonsAndHomeKeysADelay) {
    CWidgetButton* bare = AddButton(HomePage(doc()), "bare");
    CWidgetButton* busy = AddButton(HomePage(doc()), "busy");
    busy->AddAction(Beep());
    AnswerSaveAs(Root() / "d.viz");
    ASSERT_TRUE(doc().SaveFile(true));
    ASSERT_EQ(bare->GetNrOfActions(), 1);
    auto* delay = dynamic_cast<CActionDelay*>(bare->GetAction(0));
    ASSERT_NE(delay, nullptr);
    EXPECT_FLOAT_EQ(delay->GetDelay(), 0.1f);
    EXPECT_EQ(busy->GetNrOfActions(), 1);
    CFolder* home = doc().GetFolder(1);
    for (int k = 0; k < home->GetNrOfHardkeys(); ++k)
        EXPECT_EQ(home->GetHardkey(k)->GetNrOfActions(), 1) << k;
}

TEST_F(FilesFixture, DummyDelaysLeaveOtherDevicesKeysAndPanelsAndTheModifiedFlag) {
    auto device = std::make_unique<CFolderDevice>();
    device->SetFolderType(FOLDER_DEVICE);
    device->SetFolderName("TV");
    CFolderDevice* tv = device.get();
    doc().AddFolder(std::move(device));
    auto panel = std::make_unique<CWidgetPanel>();
    panel->SetWidgetType(WIDGET_PANEL);
    HomePage(doc())->AddWidget(std::move(panel));
    doc().AddDummyDelayAction();
    EXPECT_FALSE(doc().GetModified());
    for (int k = 0; k < tv->GetNrOfHardkeys(); ++k)
        EXPECT_EQ(tv->GetHardkey(k)->GetNrOfActions(), 0) << k;
    doc().AddDummyDelayAction(); // a second run adds nothing
    CFolder* home = doc().GetFolder(1);
    for (int k = 0; k < home->GetNrOfHardkeys(); ++k)
        EXPECT_EQ(home->GetHardkey(k)->GetNrOfActions(), 1) << k;
}

// A second network document with its own views, as the shell makes one for
// an opened file.
struct OpenedDocument {
    explicit OpenedDocument(izav::test::CallLog& log)
        : layout(log, izav::test::PageNameOf), tree(log) {
        doc.SetDocTemplateName(kDocTypeNameRIV4100);
        doc.AddView(&layout);
        doc.AddView(&tree);
        doc.SetViewPointers();
    }
    izav::test::FakeLayoutView layout;
    izav::test::FakeTreeView tree;
    CDocRIV4100 doc;
};

// The bytes of the file `file` leads to; none for a folder.
std::string ReadAll(const fs::path& file) {
    if (!fs::is_regular_file(file))
        return {};
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What another program does to the file while it is open: put another file
// in its place, write into it, write into it bytes of the same size and put
// the old time back (cp -p, rsync -t, unzip), or delete it; or what leaves
// its bytes as they were (a chmod, a chown, a backup's hard link, touch -r,
// an extended attribute, a restore that keeps the time); a delete and
// re-create of the same bytes at another time; or put a folder, or a link
// to another file, in its place.
enum class Change {
    None,
    Replaced,
    RewrittenInPlace,
    RewrittenKeepingTheTime,
    Deleted,
    RenamedAway,
    ModeChanged,
    OwnerSet,
    HardLinked,
    TouchedBack,
    AttributeSet,
    CopiedOverKeepingTheTime,
    RecreatedWithTheSameBytes,
    RestoredKeepingTheTime,
    MadeAFolder,
    LinkedToAnother
};

// The other configuration a link put in the file's place leads to, and
// the file's second name a hard link gives it.
fs::path OtherFileBeside(const fs::path& file) {
    return file.parent_path() / "other.viz";
}
fs::path BackupOf(const fs::path& file) {
    return file.parent_path() / "backup" / file.filename();
}

void ChangeFile(const fs::path& file, Change change) {
    // What changes the status-change time alone must change it.
    izav::test::PassStatusChangeTimeOf(file);
    const std::string bytes = ReadAll(file);
    if (change == Change::ModeChanged) {
        fs::permissions(file, fs::perms::owner_exec, fs::perm_options::add);
        fs::permissions(file, fs::perms::owner_exec, fs::perm_options::remove);
    } else if (change == Change::OwnerSet) {
        ASSERT_EQ(::chown(file.c_str(), ::getuid(), ::getgid()), 0);
    } else if (change == Change::HardLinked) {
        fs::create_directory(BackupOf(file).parent_path());
        fs::create_hard_link(file, BackupOf(file));
    } else if (change == Change::TouchedBack) {
        ASSERT_TRUE(izav::test::RewriteKeepingTheTime(file, bytes));
    } else if (change == Change::AttributeSet) {
        if (::setxattr(file.c_str(), "user.backup", "1", 1, 0) != 0)
            GTEST_SKIP() << "no extended attributes here";
    } else if (change == Change::CopiedOverKeepingTheTime) {
        // cp -p of another file of the same size and time over it.
        const fs::path other = file.string() + ".other";
        std::ofstream(other, std::ios::binary) << std::string(bytes.size(), 'x');
        fs::last_write_time(other, fs::last_write_time(file));
        fs::copy_file(other, file, fs::copy_options::overwrite_existing);
        fs::last_write_time(file, fs::last_write_time(other));
        fs::remove(other);
    } else if (change == Change::RecreatedWithTheSameBytes ||
               change == Change::RestoredKeepingTheTime) {
        // As a tar or a backup restore makes it again, with its time or not.
        const auto time = fs::last_write_time(file);
        fs::remove(file);
        std::ofstream(file, std::ios::binary) << bytes;
        if (change == Change::RestoredKeepingTheTime)
            fs::last_write_time(file, time);
        else
            fs::last_write_time(file, time + std::chrono::seconds(1));
    } else if (change == Change::MadeAFolder) {
        fs::remove(file);
        fs::create_directory(file);
    } else if (change == Change::LinkedToAnother) {
        std::ofstream(OtherFileBeside(file)) << "the other configuration";
        fs::remove(file);
        fs::create_symlink(OtherFileBeside(file).filename(), file);
    } else if (change == Change::Replaced) {
        const fs::path other = file.string() + ".other";
        std::ofstream(other) << "the other program's configuration";
        fs::rename(other, file);
    } else if (change == Change::RewrittenInPlace) {
        std::ofstream(file, std::ios::trunc) << "the other program's configuration";
    } else if (change == Change::RewrittenKeepingTheTime) {
        const std::string bytes(static_cast<std::size_t>(fs::file_size(file)), 'x');
        ASSERT_TRUE(izav::test::RewriteKeepingTheTime(file, bytes));
    } else if (change == Change::Deleted) {
        fs::remove(file);
    } else if (change == Change::RenamedAway) {
        fs::rename(file, file.string() + ".moved");
    }
}

// The temporary files a save left in `folder`.
std::vector<std::string> TemporariesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(izav::kReplacementMark) != std::string::npos)
            names.push_back(entry.path().filename().string());
    return names;
}

struct ChangedCase {
    Change change;
    izav::MsgAnswer answer;
    bool asked;
    bool replaced;              // the user's file holds this configuration afterwards
    bool savedAsOther;          // and this one went under the name the dialog gave
    bool duringTheSave = false; // the change comes after the save's first look
};

void PrintTo(const ChangedCase& c, std::ostream* os) {
    static const char* const kChanges[] = {"unchanged",
                                           "replaced",
                                           "rewritten",
                                           "rewritten keeping the time",
                                           "deleted",
                                           "renamed away",
                                           "mode changed",
                                           "owner set",
                                           "hard linked",
                                           "touched back",
                                           "attribute set",
                                           "copied over keeping the time",
                                           "re-created with the same bytes",
                                           "restored keeping the time",
                                           "made a folder",
                                           "linked to another"};
    static const char* const kAnswers[] = {"OK",    "Cancel", "Yes",    "No",
                                           "Retry", "Abort",  "Ignore", "Save As"};
    *os << kChanges[static_cast<int>(c.change)] << ", " << kAnswers[static_cast<int>(c.answer)]
        << (c.duringTheSave ? ", during the save" : "");
}

class FileChangedOnDisk : public FilesFixture, public ::testing::WithParamInterface<ChangedCase> {};

// Opened, changed by another program, edited and saved: the other program's
// file goes only at the user's word; No keeps it and saves under another name.
TEST_P(FileChangedOnDisk, IsReplacedOnlyAtTheUsersWord) {
    const ChangedCase c = GetParam();
    const fs::path file = Root() / "doc.viz";
    AnswerSaveAs(file);
    ASSERT_TRUE(doc().SaveFile(true));
    OpenedDocument opened(fx.app.log);
    ASSERT_TRUE(izav::OpenConfigurationFile(opened.doc, file.string(), false));
    izav::test::DuringTheJob during;
    izav::CScopedProgressHost host(&during);
    std::string before;
    const auto change = [&] {
        ChangeFile(file, c.change);
        before = ReadAll(file);
    };
    if (c.duringTheSave)
        during.action = change;
    else
        change();
    if (IsSkipped())
        return;
    notifier.Clear();
    notifier.Answer(c.answer);
    AnswerSaveAs(Root() / "mine.viz");
    opened.doc.SetModified(true);

    const bool saved = opened.doc.SaveFile(false);

    const bool gone = c.change == Change::Deleted || c.change == Change::RenamedAway;
    EXPECT_EQ(saved, c.replaced || c.savedAsOther);
    std::vector<std::pair<std::string, izav::MsgButtons>> told;
    for (const auto& shown : notifier.History())
        told.emplace_back(shown.text, shown.buttons);
    std::vector<std::pair<std::string, izav::MsgButtons>> expected;
    if (c.asked && c.change == Change::MadeAFolder)
        expected.emplace_back(izav::FileNowFolderText(file.string()),
                              izav::MsgButtons::SaveAsCancel);
    else if (c.asked && c.change == Change::LinkedToAnother)
        expected.emplace_back(izav::FileNowLinkText(file.string(), OtherFileBeside(file).string()),
                              izav::MsgButtons::YesNoCancel);
    else if (c.asked)
        expected.emplace_back(gone ? izav::FileGoneText(file.string())
                                   : izav::FileChangedText(file.string()),
                              izav::MsgButtons::YesNoCancel);
    // The hard link's other name keeps the old file, and the user is told.
    if (c.change == Change::HardLinked) {
        expected.emplace_back(izav::HardLinksKeepOldText(file.string()), izav::MsgButtons::OK);
        EXPECT_EQ(ReadAll(BackupOf(file)), before);
        EXPECT_FALSE(fs::equivalent(file, BackupOf(file)));
    }
    EXPECT_EQ(told, expected);
    // A configuration file is a ZIP archive; the other program's is not.
    EXPECT_EQ(ReadAll(file).rfind("PK", 0) == 0, c.replaced);
    // Through a link put in its place the file written is the one named.
    if (c.change == Change::LinkedToAnother) {
        EXPECT_TRUE(fs::is_symlink(file));
        EXPECT_EQ(ReadAll(OtherFileBeside(file)).rfind("PK", 0) == 0, c.replaced);
    }
    if (c.change == Change::MadeAFolder) {
        EXPECT_TRUE(fs::is_directory(file));
    }
    if (!c.replaced) {
        EXPECT_EQ(fs::exists(file), !gone);
        EXPECT_EQ(ReadAll(file), before);
    }
    // What the user moved away is never touched.
    if (c.change == Change::RenamedAway) {
        EXPECT_EQ(ReadAll(file.string() + ".moved").rfind("PK", 0), 0u);
    }
    EXPECT_EQ(TemporariesIn(Root()), std::vector<std::string>{});
    EXPECT_EQ(fs::exists(Root() / "mine.viz"), c.savedAsOther);
    EXPECT_EQ(opened.doc.GetFileName(),
              (Root() / (c.savedAsOther ? "mine.viz" : "doc.viz")).string());
    EXPECT_EQ(opened.doc.GetModified(), !saved);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FileChangedOnDisk,
    ::testing::Values(
        ChangedCase{Change::None, izav::MsgAnswer::Cancel, false, true, false},
        ChangedCase{Change::Replaced, izav::MsgAnswer::Yes, true, true, false},
        ChangedCase{Change::Replaced, izav::MsgAnswer::No, true, false, true},
        ChangedCase{Change::Replaced, izav::MsgAnswer::Cancel, true, false, false},
        ChangedCase{Change::RewrittenInPlace, izav::MsgAnswer::Yes, true, true, false},
        ChangedCase{Change::RewrittenInPlace, izav::MsgAnswer::Cancel, true, false, false},
        ChangedCase{Change::RewrittenKeepingTheTime, izav::MsgAnswer::Yes, true, true, false},
        ChangedCase{Change::RewrittenKeepingTheTime, izav::MsgAnswer::Cancel, true, false, false},
        ChangedCase{Change::Deleted, izav::MsgAnswer::Yes, true, true, false},
        ChangedCase{Change::Deleted, izav::MsgAnswer::No, true, false, true},
        ChangedCase{Change::Deleted, izav::MsgAnswer::Cancel, true, false, false},
        ChangedCase{Change::RenamedAway, izav::MsgAnswer::Yes, true, true, false},
        ChangedCase{Change::RenamedAway, izav::MsgAnswer::No, true, false, true}));

// What leaves the file's bytes and time as they were is not asked about:
// the save replaces the file (a hard link's other name keeps the old one,
// and the user is told so). Other bytes of the same size and time, and the
// same bytes at another time (written by another program, as far as the
// save can tell), are asked about.
// A folder in the file's place is said to be one, with Save As; a link to
// another file is asked about naming that file.
INSTANTIATE_TEST_SUITE_P(
    WhatOtherProgramsDo, FileChangedOnDisk,
    ::testing::Values(
        ChangedCase{Change::ModeChanged, izav::MsgAnswer::Cancel, false, true, false},
        ChangedCase{Change::OwnerSet, izav::MsgAnswer::Cancel, false, true, false},
        ChangedCase{Change::HardLinked, izav::MsgAnswer::Cancel, false, true, false},
        ChangedCase{Change::TouchedBack, izav::MsgAnswer::Cancel, false, true, false},
        ChangedCase{Change::AttributeSet, izav::MsgAnswer::Cancel, false, true, false},
        ChangedCase{Change::RestoredKeepingTheTime, izav::MsgAnswer::Cancel, false, true, false},
        ChangedCase{Change::RecreatedWithTheSameBytes, izav::MsgAnswer::Yes, true, true, false},
        ChangedCase{Change::CopiedOverKeepingTheTime, izav::MsgAnswer::Yes, true, true, false},
        ChangedCase{Change::CopiedOverKeepingTheTime, izav::MsgAnswer::Cancel, true, false, false},
        ChangedCase{Change::MadeAFolder, izav::MsgAnswer::SaveAs, true, false, true},
        ChangedCase{Change::MadeAFolder, izav::MsgAnswer::Cancel, true, false, false},
        ChangedCase{Change::LinkedToAnother, izav::MsgAnswer::Yes, true, true, false},
        ChangedCase{Change::LinkedToAnother, izav::MsgAnswer::No, true, false, true},
        ChangedCase{Change::LinkedToAnother, izav::MsgAnswer::Cancel, true, false, false}));

// Another program changes the file after the save's first look at it, while
// the configuration is being written: found at the rename, the file is
// replaced only at the user's word, as a change found before; what left its
// bytes and time (a chmod, a backup's hard link) is not asked about there
// either.
INSTANTIATE_TEST_SUITE_P(
    DuringTheSave, FileChangedOnDisk,
    ::testing::Values(
        ChangedCase{Change::Replaced, izav::MsgAnswer::Yes, true, true, false, true},
        ChangedCase{Change::Replaced, izav::MsgAnswer::No, true, false, true, true},
        ChangedCase{Change::Replaced, izav::MsgAnswer::Cancel, true, false, false, true},
        ChangedCase{Change::RewrittenKeepingTheTime, izav::MsgAnswer::Cancel, true, false, false,
                    true},
        ChangedCase{Change::Deleted, izav::MsgAnswer::Yes, true, true, false, true},
        ChangedCase{Change::Deleted, izav::MsgAnswer::Cancel, true, false, false, true},
        ChangedCase{Change::RenamedAway, izav::MsgAnswer::Cancel, true, false, false, true},
        ChangedCase{Change::MadeAFolder, izav::MsgAnswer::SaveAs, true, false, true, true},
        ChangedCase{Change::MadeAFolder, izav::MsgAnswer::Cancel, true, false, false, true},
        ChangedCase{Change::ModeChanged, izav::MsgAnswer::Cancel, false, true, false, true},
        ChangedCase{Change::HardLinked, izav::MsgAnswer::Cancel, false, true, false, true},
        ChangedCase{Change::TouchedBack, izav::MsgAnswer::Cancel, false, true, false, true}));

// Two editors with one saved file open in both.
struct TwoEditors : FilesFixture {
    const fs::path file = Root() / "shared.viz";
    OpenedDocument first{fx.app.log}, second{fx.app.log};

    void SetUp() override {
        AnswerSaveAs(file);
        ASSERT_TRUE(doc().SaveFile(true));
        ASSERT_TRUE(izav::OpenConfigurationFile(first.doc, file.string(), false));
        ASSERT_TRUE(izav::OpenConfigurationFile(second.doc, file.string(), false));
        notifier.Clear();
    }
};

// Two editors save one file at the same moment: both looked at it before
// either wrote; the one that comes second finds the first one's file at its
// rename and asks, and nothing of the first one's save is lost.
TEST_F(TwoEditors, OfTwoSavesOfOneFileAtOnceTheSecondAsks) {
    first.doc.SetModified(true);
    second.doc.SetModified(true);
    izav::test::DuringTheJob during;
    izav::CScopedProgressHost host(&during);
    bool secondSaved = false;
    during.action = [&] { secondSaved = second.doc.SaveFile(false); };

    EXPECT_FALSE(first.doc.SaveFile(false)); // the question is cancelled
    EXPECT_TRUE(secondSaved);
    EXPECT_EQ(notifier.Texts(), std::vector<std::string>{izav::FileChangedText(file.string())});
    EXPECT_FALSE(second.doc.ChangedSinceRemembered(file.string())); // the second one's file
    EXPECT_TRUE(first.doc.GetModified());
    EXPECT_FALSE(second.doc.GetModified());
    EXPECT_EQ(TemporariesIn(Root()), std::vector<std::string>{});
}

// Two editors with the same file open: the second save is told that the
// first one has replaced the file, and each save makes its own file the one
// the next save compares with.
TEST_F(TwoEditors, TheSecondOfTwoEditorsSavingOneFileIsAsked) {
    first.doc.SetModified(true);
    ASSERT_TRUE(first.doc.SaveFile(false));
    EXPECT_TRUE(notifier.History().empty());

    second.doc.SetModified(true);
    EXPECT_FALSE(second.doc.SaveFile(false)); // the question is cancelled
    EXPECT_EQ(notifier.Texts(),
              std::vector<std::string>{
                  file.string() +
                  " has been changed by another program since this configuration was opened or "
                  "last saved.\nDo you want to replace it with this configuration?\n\nChoose No "
                  "to keep that file and save this configuration under another name."});

    first.doc.SetModified(true);
    EXPECT_TRUE(first.doc.SaveFile(false)); // its own last save: nothing to ask
    EXPECT_EQ(notifier.History().size(), 1u);
}

// A configuration opened through a symbolic link is saved through it: the
// link stays and the file it leads to is replaced, with nothing asked.
TEST_F(FilesFixture, ALinkThereAtTheOpenIsSavedThroughWithoutAsking) {
    const fs::path real = Root() / "real.viz";
    const fs::path link = Root() / "link.viz";
    AnswerSaveAs(real);
    ASSERT_TRUE(doc().SaveFile(true));
    fs::create_symlink(real.filename(), link);
    OpenedDocument opened(fx.app.log);
    ASSERT_TRUE(izav::OpenConfigurationFile(opened.doc, link.string(), false));
    notifier.Clear();
    std::ofstream(real, std::ios::app) << "?"; // so that the save shows
    izav::test::PassStatusChangeTimeOf(real);
    opened.doc.RememberFileIdentity(link.string());
    opened.doc.SetModified(true);

    EXPECT_TRUE(opened.doc.SaveFile(false));
    EXPECT_TRUE(notifier.History().empty());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(ReadAll(real).back(), '?');
    EXPECT_EQ(TemporariesIn(Root()), std::vector<std::string>{});
}

// The user is told once per file that a hard link's other names keep the
// old file: a backup that links the file again before the next save is not
// told about again.
TEST_F(FilesFixture, AFilesOtherNamesAreToldOfOnce) {
    const fs::path file = Root() / "linked.viz";
    AnswerSaveAs(file);
    ASSERT_TRUE(doc().SaveFile(true));
    for (const int round : {1, 2}) {
        fs::create_directory(Root() / std::to_string(round));
        fs::create_hard_link(file, Root() / std::to_string(round) / "linked.viz");
        doc().RememberFileIdentity(file.string());
        notifier.Clear();
        doc().SetModified(true);
        EXPECT_TRUE(doc().SaveFile(false));
        EXPECT_EQ(notifier.Texts(),
                  round == 1 ? std::vector<std::string>{izav::HardLinksKeepOldText(file.string())}
                             : std::vector<std::string>{})
            << "round " << round;
        EXPECT_FALSE(fs::equivalent(file, Root() / std::to_string(round) / "linked.viz"));
    }
    // A file with no other name says nothing.
    notifier.Clear();
    doc().SetModified(true);
    AnswerSaveAs(Root() / "single.viz");
    EXPECT_TRUE(doc().SaveFile(true));
    EXPECT_TRUE(notifier.History().empty());
}

// Answers the question about a locked file as the user does once the other
// program is done: it lets the lock go, then says Retry (or the answer given).
struct LockedFileUser : izav::INotifier {
    int lockFd = -1;
    std::vector<izav::MsgAnswer> answers;
    std::vector<std::string> shown;
    using izav::INotifier::MessageBox;
    izav::MsgAnswer MessageBox(const izav::CMessageText& text, izav::MsgButtons buttons,
                               izav::MsgIcon, const std::string&) override {
        shown.push_back(text.Text());
        EXPECT_EQ(buttons, izav::MsgButtons::RetrySaveAsCancel);
        const izav::MsgAnswer answer = answers.empty() ? izav::MsgAnswer::Cancel : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        if (answers.empty() && lockFd >= 0) {
            ::close(lockFd);
            lockFd = -1;
        }
        return answer;
    }
};

struct LockedCase {
    const char* name;
    std::vector<izav::MsgAnswer> answers;
    bool saved;        // into the locked file, once it was let go
    bool savedAsOther; // under the name the dialog gave
};

void PrintTo(const LockedCase& c, std::ostream* os) {
    *os << c.name;
}

class LockedFile : public FilesFixture, public ::testing::WithParamInterface<LockedCase> {};

// Another program keeps the file locked through the save's wait: nothing is
// written over it, and the user is told so and may try again (as often as
// needed), save under another name, or cancel.
TEST_P(LockedFile, IsNotWrittenAndTheUserChoosesWhatNext) {
    const LockedCase c = GetParam();
    const fs::path file = Root() / "locked.viz";
    AnswerSaveAs(file);
    ASSERT_TRUE(doc().SaveFile(true));
    const std::string before = ReadAll(file);
    const izav::test::CScopedCommitSupport shortWait({.lockWait = std::chrono::milliseconds(20)});
    LockedFileUser user;
    user.answers = c.answers;
    user.lockFd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(user.lockFd, 0);
    ASSERT_EQ(::flock(user.lockFd, LOCK_EX), 0);
    const izav::CScopedNotifier install(&user);
    AnswerSaveAs(Root() / "mine.viz");
    std::ofstream(file, std::ios::app) << "?"; // the other program's write
    doc().RememberFileIdentity(file.string());
    doc().SetModified(true);

    const bool saved = doc().SaveFile(false);
    if (user.lockFd >= 0)
        ::close(user.lockFd);

    EXPECT_EQ(saved, c.saved || c.savedAsOther);
    EXPECT_EQ(user.shown,
              std::vector<std::string>(c.answers.size(), izav::FileLockedText(file.string())));
    EXPECT_EQ(ReadAll(file) == before + "?", !c.saved);
    EXPECT_EQ(fs::exists(Root() / "mine.viz"), c.savedAsOther);
    EXPECT_EQ(doc().GetFileName(),
              (Root() / (c.savedAsOther ? "mine.viz" : "locked.viz")).string());
    EXPECT_EQ(doc().GetModified(), !saved);
    EXPECT_EQ(TemporariesIn(Root()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LockedFile,
    ::testing::Values(LockedCase{"Cancel", {izav::MsgAnswer::Cancel}, false, false},
                      LockedCase{"SaveAs", {izav::MsgAnswer::SaveAs}, false, true},
                      LockedCase{"RetryOnceLetGo", {izav::MsgAnswer::Retry}, true, false},
                      LockedCase{"RetryWhileLockedThenCancel",
                                 {izav::MsgAnswer::Retry, izav::MsgAnswer::Cancel},
                                 false,
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesFixture, SaveThenOpenGivesTheSameConfigurationOwnedByTheNewDocument) {
    auto device = std::make_unique<CFolderDevice>();
    device->SetFolderType(FOLDER_DEVICE);
    device->SetFolderName("Living room");
    device->SetDimension(582, 468, false);
    CFolderDevice* living = device.get();
    doc().AddFolder(std::move(device));
    auto page = std::make_unique<CFolderPage>();
    page->SetFolderType(FOLDER_PAGE);
    page->SetFolderName("Main");
    page->SetDimension(582, 468, false);
    CFolderPage* main = page.get();
    living->AddFolder(std::move(page));
    AddButton(main, "Play")->AddAction(Beep());
    AddButton(main, "Stop");
    AddButton(HomePage(doc()), "Lights");
    doc().SetModified(true);
    AnswerSaveAs(Root() / "round");
    ASSERT_TRUE(doc().SaveFile(false));
    const fs::path file = Root() / "round.VIZ";

    OpenedDocument opened(fx.app.log);
    fx.app.log.Clear();
    ASSERT_TRUE(izav::OpenConfigurationFile(opened.doc, file.string(), false));
    EXPECT_TRUE(notifier.History().empty());
    EXPECT_TRUE(fx.app.log.Contains("PopulateTree"));
    EXPECT_FALSE(opened.doc.GetModified());
    EXPECT_FALSE(opened.doc.IsUntitled());
    EXPECT_EQ(opened.doc.GetProgressText(), "Opening round.VIZ...");
    EXPECT_TRUE(fs::is_empty(izav::WorkingFolder("DATA")));

    CDocRIV4100& again = opened.doc;
    ASSERT_EQ(again.GetNrOfFolders(), 3);
    CFolder* device2 = again.GetFolder(2);
    EXPECT_EQ(device2->GetFolderName(), "Living room");
    ASSERT_EQ(device2->GetNrOfFolders(), 1);
    auto* main2 = dynamic_cast<CFolderPage*>(device2->GetFolder(0));
    ASSERT_NE(main2, nullptr);
    EXPECT_EQ(main2->GetFolderName(), "Main");
    ASSERT_EQ(main2->GetNrOfWidgets(), 2);
    auto* play = dynamic_cast<CWidgetButton*>(main2->GetWidget(0));
    auto* stop = dynamic_cast<CWidgetButton*>(main2->GetWidget(1));
    ASSERT_TRUE(play && stop);
    EXPECT_EQ(play->GetLabel(), "Play");
    EXPECT_EQ(stop->GetLabel(), "Stop");
    EXPECT_NE(dynamic_cast<CActionBeep*>(play->GetAction(0)), nullptr);
    EXPECT_NE(dynamic_cast<CActionDelay*>(stop->GetAction(0)), nullptr); // the save's dummy
    EXPECT_EQ(dynamic_cast<CWidgetButton*>(HomePage(again)->GetWidget(0))->GetLabel(), "Lights");

    // Every object answers to the opened document, not to anything of the load.
    const IModelOwner* owner = &again;
    for (int f = 0; f < again.GetNrOfFolders(); ++f) {
        CFolder* top = again.GetFolder(f);
        EXPECT_EQ(top->GetDocument(), owner);
        for (int k = 0; k < top->GetNrOfHardkeys(); ++k)
            EXPECT_EQ(top->GetHardkey(k)->GetDocument(), owner);
        for (int p = 0; p < top->GetNrOfFolders(); ++p) {
            CFolder* sub = top->GetFolder(p);
            EXPECT_EQ(sub->GetDocument(), owner);
            if (auto* pg = dynamic_cast<CFolderPage*>(sub)) {
                for (int w = 0; w < pg->GetNrOfWidgets(); ++w)
                    EXPECT_EQ(pg->GetWidget(w)->GetDocument(), owner);
            }
        }
    }
    EXPECT_EQ(play->GetAction(0)->GetDocument(), owner);
}

TEST_F(FilesFixture, AFileThatDoesNotLoadIsReportedAndItsDocumentClosedWithoutAsking) {
    const fs::path file = Root() / "broken.viz";
    std::ofstream(file) << "this is not an archive";
    OpenedDocument opened(fx.app.log);
    opened.doc.SetModified(true);
    fx.app.log.Clear();
    EXPECT_FALSE(izav::OpenConfigurationFile(opened.doc, file.string(), false));
    ASSERT_FALSE(notifier.Texts().empty());
    EXPECT_EQ(notifier.Texts().back(),
              "Could not load the configuration file.\n\n" + file.string() +
                  ":\nit is not a readable ZIP archive (Not a zip archive).");
    for (const auto& text : notifier.Texts())
        EXPECT_EQ(text.find("Do you want to save"), std::string::npos) << text;
    EXPECT_EQ(fx.app.log.Count("PostCloseFrame"), 1);
    EXPECT_FALSE(opened.doc.GetModified());
}

TEST_F(FilesFixture, AMissingFileIsReportedAndItsDocumentClosed) {
    OpenedDocument opened(fx.app.log);
    fx.app.log.Clear();
    const fs::path gone = Root() / "gone.viz";
    EXPECT_FALSE(izav::OpenConfigurationFile(opened.doc, gone.string(), false));
    EXPECT_EQ(notifier.Texts().back(), "Could not load the configuration file.\n\n" +
                                           gone.string() + ":\n" + gone.string() +
                                           " was not found.");
    EXPECT_EQ(fx.app.log.Count("PostCloseFrame"), 1);
    EXPECT_EQ(opened.doc.GetProgressValue(PT_LOAD), 0); // no reader is left behind
}

TEST_F(FilesFixture, AnImportedFileLoadsThroughTheImportReader) {
    const fs::path file = Root() / "imported.viz";
    std::ofstream(file) << "x";
    OpenedDocument opened(fx.app.log);
    EXPECT_FALSE(izav::OpenConfigurationFile(opened.doc, file.string(), true));
    EXPECT_EQ(notifier.Texts().back().rfind(
                  "Could not load the configuration file.\n\n" + file.string() + ":\n", 0),
              0u)
        << notifier.Texts().back();

    // The imported load runs the import reader and shows its texts.
    auto load = std::make_shared<izav::test::FakeLoad>();
    load->progress = 55.0f;
    izav::SetImportReaderMaker(
        [load] { return std::make_unique<izav::test::FakeLoadReader>(load); });
    OpenedDocument second(fx.app.log);
    EXPECT_TRUE(izav::OpenConfigurationFile(second.doc, file.string(), true));
    EXPECT_EQ(load->loads.load(), 1);
    EXPECT_EQ(load->progress.load(), 0.0f); // reset before the load
    EXPECT_EQ(second.doc.GetProgressText(), "Opening imported.viz...");
    izav::SetImportReaderMaker(nullptr);
}

// A save killed mid-way leaves its temporary beside the file; opening a file
// of that folder removes such files as a save there would: this program's
// names over what it writes only, none that a running save holds or wrote in
// the last minutes. The user's own hidden files stay, however alike.
TEST_F(FilesFixture, OpeningAFileRemovesWhatKilledSavesLeftInItsFolder) {
    AnswerSaveAs(Root() / "den.viz");
    ASSERT_TRUE(doc().SaveFile(true));
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::minutes(3);
    const auto leave = [&](const std::string& name, const std::string& bytes, bool old) {
        std::ofstream(Root() / name, std::ios::binary) << bytes;
        if (old)
            fs::last_write_time(Root() / name, longAgo);
    };
    const std::string part = "PK\x03\x04 part of an archive";
    const std::vector<std::string> stale = {".den.viz~DuvorudIzav.Ab12Cd",
                                            ".den.viz~DuvorudIzav.Ab12Cd.x9Y8z7",
                                            ".other.VIZ~DuvorudIzav.QwErTy"};
    const std::vector<std::string> spared = {".den.viz~DuvorudIzav.Fresh1",
                                             ".den.viz~DuvorudIzav.Held12",
                                             ".den.viz.Ab12Cd",
                                             ".den.viz.bak",
                                             ".remote.viz.backup",
                                             "den.viz~DuvorudIzav.Ab12Cd",
                                             ".den.txt~DuvorudIzav.Ab12Cd"};
    for (const std::string& name : stale)
        leave(name, part, true);
    for (const std::string& name : spared)
        leave(name, part, name != ".den.viz~DuvorudIzav.Fresh1");
    leave(".den.viz~DuvorudIzav.Mine12", "x\n", true); // named so by the user
    fs::create_directory(Root() / ".den.viz~DuvorudIzav.Folder");
    const int held = ::open((Root() / ".den.viz~DuvorudIzav.Held12").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0); // a save that is running

    OpenedDocument opened(fx.app.log);
    ASSERT_TRUE(izav::OpenConfigurationFile(opened.doc, (Root() / "den.viz").string(), false));
    for (const std::string& name : stale)
        EXPECT_FALSE(fs::exists(Root() / name)) << name;
    for (const std::string& name : spared)
        EXPECT_TRUE(fs::exists(Root() / name)) << name;
    EXPECT_EQ(ReadAll(Root() / ".den.viz~DuvorudIzav.Mine12"), "x\n");
    EXPECT_TRUE(fs::is_directory(Root() / ".den.viz~DuvorudIzav.Folder"));
    ::close(held);
}

TEST_F(FilesFixture, OpeningNeverChangesTheFilesPermissions) {
    AnswerSaveAs(Root() / "perm.viz");
    ASSERT_TRUE(doc().SaveFile(true));
    const fs::path file = Root() / "perm.viz";
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
    const fs::perms before = fs::status(file).permissions();
    OpenedDocument opened(fx.app.log);
    ASSERT_TRUE(izav::OpenConfigurationFile(opened.doc, file.string(), false));
    EXPECT_EQ(fs::status(file).permissions(), before);
    if (::geteuid() != 0) { // root may write anything
        EXPECT_TRUE(opened.doc.IsReadOnlyFile());
    }
    fs::permissions(file, fs::perms::owner_all);
}

TEST_F(FilesFixture, TheRecoveryCopyReplacesTheOldOneOnlyWhenComplete) {
    const fs::path first = Root() / "first.viz";
    const fs::path second = Root() / "second.viz";
    std::ofstream(first) << "first";
    std::ofstream(second) << "second";
    const fs::path recovery = izav::WorkingFolder("RECOVERY") / "recovery.viz";
    auto read = [&] {
        std::ifstream in(recovery);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_TRUE(CDocRIV4100::CreateRecoveryFile(first));
    EXPECT_EQ(read(), "first");
    EXPECT_TRUE(CDocRIV4100::CreateRecoveryFile(second));
    EXPECT_EQ(read(), "second");
    EXPECT_FALSE(CDocRIV4100::CreateRecoveryFile(Root() / "gone.viz"));
    EXPECT_EQ(read(), "second");
    EXPECT_EQ(std::distance(fs::directory_iterator(recovery.parent_path()), {}), 1);
}

TEST_F(FilesFixture, ARecoveredDocumentKeepsItsCopyUntilSavedOrClosed) {
    const fs::path recovery = izav::WorkingFolder("RECOVERY") / "recovery.viz";
    std::ofstream(Root() / "download.viz") << "written for a download";

    // Saved: the copy goes once the user's file holds what was recovered.
    ASSERT_TRUE(CDocRIV4100::CreateRecoveryFile(Root() / "download.viz"));
    doc().KeepRecoveryCopy(recovery);
    doc().SetModified(true);
    AnswerSaveAs(Root() / "missing" / "x.viz");
    EXPECT_FALSE(doc().SaveFile(true));
    EXPECT_TRUE(fs::exists(recovery)); // a failed save keeps it
    AnswerSaveAs(Root() / "saved.viz");
    ASSERT_TRUE(doc().SaveFile(true));
    EXPECT_FALSE(fs::exists(recovery));

    // Closed: the copy goes with the document, unless a newer copy (another
    // download's) has taken its place.
    for (const bool replaced : {false, true}) {
        ASSERT_TRUE(CDocRIV4100::CreateRecoveryFile(Root() / "download.viz"));
        auto recovered = std::make_unique<CDocRIV4100>();
        recovered->KeepRecoveryCopy(recovery);
        if (replaced) {
            ASSERT_TRUE(CDocRIV4100::CreateRecoveryFile(Root() / "download.viz"));
        }
        EXPECT_TRUE(fs::exists(recovery));
        recovered.reset();
        EXPECT_EQ(fs::exists(recovery), replaced) << replaced;
    }
}

TEST_F(FilesFixture, ProgressKindsOtherThanTheJobsAnswerZero) {
    for (int kind : {int{PT_IMPORT}, int{PT_WAIT}, 4, 6, -1})
        EXPECT_EQ(doc().GetProgressValue(kind), 0) << kind;
}

} // namespace
