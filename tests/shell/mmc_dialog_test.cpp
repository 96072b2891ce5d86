// The memory-card dialogs under Xvfb with fixture drives: the drive list,
// the file list and its placeholder lines, the Import and Export buttons,
// the export name edit's rules and the overwrite question.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "editor/shell/dlg_mmc.h"
#include "editor/shell/import_rules.h"
#include "platform/message_ids.h"
#include "platform/string_table.h"
#include "support/gui/gui_environment.h"
#include "support/gui/pixels.h"
#include "support/scripted_notifier.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using izav::MsgAnswer;

namespace {

// Serves the same drives on every List() call, as a copy, so a refresh of the dialog finds nothing
// new. Tests that need the set to change bring a class of their own.
class FixedMedia : public izav::IRemovableMedia {
public:
    explicit FixedMedia(std::vector<izav::CRemovableDrive> drives) : m_drives(std::move(drives)) {}
    std::vector<izav::CRemovableDrive> List() override { return m_drives; }

private:
    std::vector<izav::CRemovableDrive> m_drives;
};

// Each test gets a fresh folder tree holding a card with two files and an empty volume. Drives are
// described by hand and point into that tree, so the file lists come from real directories while
// no real drive is touched.
class MmcDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        m_root = izav::test::MakeTempDir("mmc");
        m_card = m_root / "card";
        m_empty = m_root / "empty";
        // The tests expect files to be listed from, and written to, Vevarud/VIZ below the root of
        // the drive. m_empty gets no such folder, which is what makes it the drive without files.
        fs::create_directories(m_card / "Vevarud" / "VIZ");
        fs::create_directories(m_empty);
        // b.viz is written before a.viz although the tests expect a.viz first, so the dialog has
        // to sort the names itself.
        for (const char* name : {"b.viz", "a.viz"})
            std::ofstream(m_card / "Vevarud" / "VIZ" / name) << "x";
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Ownership of the media object goes to the dialog it is passed to, so every dialog needs its
    // own call.
    std::unique_ptr<izav::IRemovableMedia> Media(std::vector<izav::CRemovableDrive> drives) {
        return std::make_unique<FixedMedia>(std::move(drives));
    }
    // The last value tells whether the drive holds a volume. Card and Empty have one and differ in
    // what lies on it; Reader has none, and so carries a device path in place of a folder.
    izav::CRemovableDrive Card() const { return {m_card.string(), "CARD", "vfat", true}; }
    izav::CRemovableDrive Empty() const { return {m_empty.string(), "", "exfat", true}; }
    izav::CRemovableDrive Reader() const { return {"/dev/sdc", "", "", false}; }

    // Returns the whole list from top to bottom as UTF-8, placeholder lines included, so one
    // comparison checks content, order and count together.
    std::vector<std::string> Lines(wxListBox* list) {
        std::vector<std::string> lines;
        for (unsigned i = 0; i < list->GetCount(); ++i)
            lines.push_back(list->GetString(i).utf8_string());
        return lines;
    }

    fs::path m_root, m_card, m_empty;
    izav::test::ScriptedNotifier m_notifier;
};

TEST_F(MmcDialogs, ImportListsTheCardAndTakesTheChosenFile) {
    // The constructor already picks the first drive and fills the file list: the checks up to the
    // button run without a call to OnDriveChosen.
    CDlgMmcImport dialog(nullptr, Media({Card(), Reader()}));
    EXPECT_EQ(dialog.GetTitle(), "Import from MMC");
    ASSERT_EQ(dialog.GetDriveList()->GetCount(), 2u);
    EXPECT_EQ(dialog.GetDriveList()->GetString(0).utf8_string(),
              "(" + m_card.string() + ") CARD [vfat]");
    // An empty label and an empty file system name drop out with their space and brackets, leaving
    // the path alone.
    EXPECT_EQ(dialog.GetDriveList()->GetString(1), "(/dev/sdc)");
    EXPECT_EQ(dialog.GetSelectedDrive(), 0);
    EXPECT_EQ(Lines(dialog.GetFileList()), (std::vector<std::string>{"a.viz", "b.viz"}));
    EXPECT_FALSE(dialog.GetOkButton()->IsEnabled());

    // wxListBox::SetSelection sends no event, so the handler has to be called by hand. Index 1 is
    // b.viz in the sorted list.
    dialog.GetFileList()->SetSelection(1);
    dialog.OnFileSelected();
    EXPECT_TRUE(dialog.GetOkButton()->IsEnabled());
    EXPECT_EQ(dialog.GetFilePath(), (m_card / "Vevarud" / "VIZ" / "b.viz").string());

    // The reader without a card: its lines alone, nothing to import.
    dialog.OnDriveChosen(1);
    EXPECT_EQ(Lines(dialog.GetFileList()),
              (std::vector<std::string>{" ", CDlgMmcBase::kNoVolumeText}));
    // The placeholder lines are ordinary list entries. Disabling the list keeps the user from
    // choosing one of them as if it were a file.
    EXPECT_FALSE(dialog.GetFileList()->IsEnabled());
    EXPECT_FALSE(dialog.GetOkButton()->IsEnabled());
}

TEST_F(MmcDialogs, PlaceholderLinesAndNoDrives) {
    // This drive has a volume but no Vevarud/VIZ folder, so the text differs from the one for a
    // reader without a card.
    CDlgMmcImport dialog(nullptr, Media({Empty()}));
    EXPECT_EQ(Lines(dialog.GetFileList()),
              (std::vector<std::string>{" ", CDlgMmcBase::kNoVizText}));
    EXPECT_FALSE(dialog.GetFileList()->IsEnabled());

    // With no drive at all the file list has no placeholder lines either, and the selection is -1
    // instead of an index.
    CDlgMmcExport none(nullptr, Media({}));
    EXPECT_EQ(none.GetSelectedDrive(), -1);
    EXPECT_TRUE(Lines(none.GetFileList()).empty());
    // Without a drive nothing can be written: no path in the working folder.
    none.OnRefresh();
    EXPECT_FALSE(none.GetOkButton()->IsEnabled());
    EXPECT_EQ(none.GetTargetPath(), "");
}

// GTK gives an empty combo box no keyboard: the empty drive list is shown
// disabled, so that the keyboard goes to the fields after it, and comes back
// with the first drive that Refresh finds.
TEST_F(MmcDialogs, AnEmptyDriveListIsDisabledUntilRefreshFindsADrive) {
    // Lets the test change what the next List() call returns while the dialog already owns the
    // object.
    class LaterMedia : public izav::IRemovableMedia {
    public:
        std::vector<izav::CRemovableDrive> List() override { return drives; }
        std::vector<izav::CRemovableDrive> drives;
    };
    auto media = std::make_unique<LaterMedia>();
    // Taken before the pointer is moved away, as media is null afterwards. The reference stays
    // good only as long as the dialog that owns the object.
    LaterMedia& later = *media;
    CDlgMmcImport dialog(nullptr, std::move(media));
    EXPECT_FALSE(dialog.GetDriveList()->IsEnabled());
    // Changing the vector tells the dialog nothing. It sees the card when OnRefresh asks for the
    // drives again.
    later.drives = {Card()};
    dialog.OnRefresh();
    EXPECT_TRUE(dialog.GetDriveList()->IsEnabled());
    EXPECT_EQ(Lines(dialog.GetFileList()), (std::vector<std::string>{"a.viz", "b.viz"}));
    // The way back matters too: a refresh that loses the last drive must disable the list again.
    later.drives.clear();
    dialog.OnRefresh();
    EXPECT_FALSE(dialog.GetDriveList()->IsEnabled());
}

TEST_F(MmcDialogs, ExportIsDisabledWithoutAVolume) {
    // The reader stands first, so it is the drive selected at the start and the missing volume
    // shows without any choice being made.
    CDlgMmcExport dialog(nullptr, Media({Reader(), Card()}));
    EXPECT_EQ(dialog.GetSelectedDrive(), 0);
    EXPECT_EQ(Lines(dialog.GetFileList()),
              (std::vector<std::string>{" ", CDlgMmcBase::kNoVolumeText}));
    EXPECT_FALSE(dialog.GetOkButton()->IsEnabled());
    dialog.OnDriveChosen(1);
    // Unlike Import, this button waits for no selected file: a drive with a volume is enough, and
    // no name has been set yet.
    EXPECT_TRUE(dialog.GetOkButton()->IsEnabled());
    // The dialog is put on the screen only when pictures are asked for; the checks above work on a
    // dialog that was never shown.
    if (std::getenv("DUVORUDIZAV_SHOTS")) {
        dialog.SetFileName("Living room");
        dialog.Show();
        izav::test::PumpUntilIdle();
        izav::test::SaveImage(izav::test::CaptureWindow(&dialog), "mmc-export");
    }
}

TEST_F(MmcDialogs, ExportNameRulesSetTheNameBack) {
    CDlgMmcExport dialog(nullptr, Media({Card()}));
    // Gives the edit an accepted name to fall back to. The refusals below must return to exactly
    // this one.
    dialog.SetFileName("Home");
    EXPECT_EQ(dialog.GetFileName(), "Home");

    // A colon is refused with its message and the edit shows the last name.
    dialog.GetNameEdit()->SetValue("Ho:me");
    // wxTextCtrl::SetValue sends a text event, so the rule runs inside that call and the old name
    // is back by the time it returns.
    EXPECT_EQ(dialog.GetNameEdit()->GetValue(), "Home");
    EXPECT_EQ(dialog.GetFileName(), "Home");
    // Exactly one message: putting the old name back must not set off the check a second time.
    ASSERT_EQ(m_notifier.History().size(), 1u);
    EXPECT_EQ(m_notifier.History()[0].text, izav::LoadString(izav::IDS_EXPORT_INVALID_NAME));
    EXPECT_EQ(m_notifier.History()[0].caption, "Export to MMC");

    dialog.GetNameEdit()->SetValue(std::string(251, 'a'));
    EXPECT_EQ(dialog.GetNameEdit()->GetValue(), "Home");
    EXPECT_EQ(m_notifier.History().back().text, izav::LoadString(izav::IDS_EXPORT_NAME_TOO_LONG));
    // 247 characters and ".VIZ" make 251, the same length as the name just refused, yet this one
    // passes. The limit therefore depends on whether the name already has its ending, which counts
    // in upper case too.
    const std::string longViz = std::string(247, 'a') + ".VIZ";
    dialog.GetNameEdit()->SetValue(longViz);
    EXPECT_EQ(dialog.GetFileName(), longViz);
    // Still the two messages of the refused names, so the long name was taken without a question.
    EXPECT_EQ(m_notifier.History().size(), 2u);

    // A file of the list becomes the name.
    dialog.GetFileList()->SetSelection(0);
    dialog.OnFileSelected();
    EXPECT_EQ(dialog.GetNameEdit()->GetValue(), "a.viz");
    EXPECT_EQ(dialog.GetFileName(), "a.viz");
}

// Each block uses a new dialog but all share one notifier. The first block leaves its history
// empty, which is why the second can expect a size of one.
TEST_F(MmcDialogs, ExportOkCompletesTheNameAndAsksBeforeOverwriting) {
    {
        CDlgMmcExport dialog(nullptr, Media({Card()}));
        dialog.SetFileName("abcd");
        // OnOK is called without a modal loop, so the outcome is read from the return code and not
        // from ShowModal.
        dialog.OnOK();
        EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
        EXPECT_EQ(dialog.GetFileName(), "abcd.viz");
        EXPECT_EQ(dialog.GetTargetPath(), (m_card / "Vevarud" / "VIZ" / "abcd.viz").string());
        EXPECT_TRUE(m_notifier.History().empty());
    }
    {
        CDlgMmcExport dialog(nullptr, Media({Card()}));
        dialog.SetFileName("a.viz");
        // The answer must be queued before OnOK, because the question is asked and answered within
        // that call.
        m_notifier.Answer(MsgAnswer::Cancel);
        dialog.OnOK();
        // Cancel leaves the dialog usable: the return code is not OK, and the next OnOK asks again
        // and can succeed with the same name.
        EXPECT_NE(dialog.GetReturnCode(), wxID_OK);
        ASSERT_EQ(m_notifier.History().size(), 1u);
        EXPECT_EQ(m_notifier.History()[0].text, izav::LoadString(izav::IDS_EXPORT_OVERWRITE));
        m_notifier.Answer(MsgAnswer::OK);
        dialog.OnOK();
        EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
        EXPECT_EQ(dialog.GetFileName(), "a.viz");
    }
    {
        CDlgMmcExport dialog(nullptr, Media({Card()}));
        // An ending in upper case counts as present, so the name does not become Home.VIZ.viz.
        dialog.SetFileName("Home.VIZ");
        dialog.OnOK();
        EXPECT_EQ(dialog.GetFileName(), "Home.VIZ");
    }
}

} // namespace
