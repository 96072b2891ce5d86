// The editor's file dialog: which names an import accepts, the default
// extension of a typed name, and the dialog coming again after a refused
// choice (a real file dialog under Xvfb, answered by the modal driver).
#include <gtest/gtest.h>

#include <fstream>

#include "editor/shell/dlg_custom_file.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_driver.h"
#include "support/scripted_notifier.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kImportFilter = "Vevarud Configuration File(*.viz)|*.zev|||";
// Pairs of label and pattern separated by '|' and closed by "||", the form MFC uses for filters.
// This one holds two pairs, the second letting any file through.
constexpr const char* kOpenFilter =
    "Vevarud Configuration Files (*.viz)|*.viz|All Files (*.*)|*.*||";

TEST(ImportFileName, OnlyAZevExtensionInAnyCase) {
    struct Case {
        const char* path;
        bool accepted;
    };
    // Only the last extension of the file name counts: "/a/a.b.zev" passes and "/a/old.zev.txt"
    // does not. In "/a.zev/old" the extension belongs to the folder, and "/a/oldzev" lacks the
    // dot.
    for (const Case c :
         {Case{"/a/old.zev", true}, Case{"/a/OLD.ZEV", true}, Case{"/a/old.Zev", true},
          Case{"/a/a.b.zev", true}, Case{"/a/old.txt", false}, Case{"/a/old", false},
          Case{"/a/old.zev.txt", false}, Case{"/a.zev/old", false}, Case{"/a/oldzev", false},
          Case{"", false}})
        EXPECT_EQ(izav::IsImportFileName(c.path), c.accepted) << c.path;
}

class CustomFileDialog : public ::testing::Test {
protected:
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        // Each file holds just the letter x, so a choice is accepted or refused by its name and
        // not by its content. The upper-case VIZ matches the default extension the tests pass,
        // which matters where file names are case-sensitive.
        for (const char* name : {"old.zev", "old.txt", "Wohnzimmer.VIZ"})
            std::ofstream(m_home.Root() / name) << "x";
    }
    izav::test::TempHome m_home;
    izav::test::ScriptedNotifier m_notifier;
    // Declared after the notifier it points to, so it is destroyed first and never outlives it.
    izav::CScopedNotifier m_install{&m_notifier};
};

TEST_F(CustomFileDialog, ATypedNameTakesTheDefaultExtensionWhenThatFileExists) {
    CDlgCustomFileDialog open(true, "VIZ", "", wxFD_OPEN, kOpenFilter, nullptr,
                              CDlgCustomFileDialog::kOpenConfiguration);
    const fs::path root = m_home.Root();
    // CheckChoice is called directly, with no dialog on screen. "Wohnzimmer" does not exist but
    // "Wohnzimmer.VIZ" does, so the completed path comes back.
    EXPECT_EQ(open.CheckChoice((root / "Wohnzimmer").string()), (root / "Wohnzimmer.VIZ").string());
    EXPECT_EQ(open.CheckChoice((root / "old.txt").string()), (root / "old.txt").string());
    // Nothing to complete it with: the name stays as typed.
    EXPECT_EQ(open.CheckChoice((root / "nothing").string()), (root / "nothing").string());

    CDlgCustomFileDialog import(true, "VIZ", "*.zev", wxFD_OPEN, kImportFilter, nullptr,
                                CDlgCustomFileDialog::kImportOlder);
    // The file exists, so its extension is what refuses it. The same path passed unchanged above
    // under kOpenConfiguration.
    EXPECT_EQ(import.CheckChoice((root / "old.txt").string()), "");
    EXPECT_EQ(import.CheckChoice((root / "old.zev").string()), (root / "old.zev").string());
}

TEST_F(CustomFileDialog, ARefusedImportWarnsAndComesAgainUntilAGoodChoice) {
    CDlgCustomFileDialog dialog(true, "VIZ", "*.zev", wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                                kImportFilter, nullptr, CDlgCustomFileDialog::kImportOlder);
    {
        izav::test::CModalDriver driver;
        // The answers are used in order, one for each time the dialog appears: first the file to
        // be refused, then the good one.
        driver.ChooseFile(m_home.Root() / "old.txt").ChooseFile(m_home.Root() / "old.zev");
        // One call covers both appearances, because the dialog repeats inside ShowModal and
        // returns only after an accepted choice or a cancel.
        EXPECT_EQ(dialog.ShowModal(), wxID_OK);
        EXPECT_EQ(driver.Shown().size(), 2u);
    }
    EXPECT_EQ(dialog.GetPath().utf8_string(), (m_home.Root() / "old.zev").string());
    // Only the refused choice warns. The count is asserted because the entry at index 0 is read
    // next.
    ASSERT_EQ(m_notifier.History().size(), 1u);
    EXPECT_EQ(m_notifier.History()[0].text,
              "Could not Import this File.\nThis is not a valid Configuration file, or its "
              "format is not currently supported");
    EXPECT_EQ(m_notifier.History()[0].icon, izav::MsgIcon::Warning);

    // Cancel after a refusal ends the dialog with Cancel.
    m_notifier.Clear();
    // The first driver's scope has ended, so this one alone answers. The same dialog object is run
    // a second time.
    izav::test::CModalDriver driver;
    driver.ChooseFile(m_home.Root() / "old.txt").CancelFile();
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    // The history was cleared before this run, so the one entry is the new refusal and the cancel
    // added none.
    EXPECT_EQ(m_notifier.History().size(), 1u);
}

TEST_F(CustomFileDialog, AnOpenTakesAnyFile) {
    CDlgCustomFileDialog dialog(true, "VIZ", "", wxFD_OPEN | wxFD_FILE_MUST_EXIST, kOpenFilter,
                                nullptr, CDlgCustomFileDialog::kOpenConfiguration);
    izav::test::CModalDriver driver;
    // The import refuses this very file, so the mode given to the constructor decides, not the
    // file.
    driver.ChooseFile(m_home.Root() / "old.txt");
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.GetPath().utf8_string(), (m_home.Root() / "old.txt").string());
    EXPECT_TRUE(m_notifier.History().empty());
}

} // namespace
