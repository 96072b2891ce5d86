// The splash window, the welcome dialog and the import of an older file
// under Xvfb, with the real main window, configuration windows and jobs: the
// dialog's start for each remembered choice, what OK hands back for each
// list, the settings it writes, the conversion through a recording
// translator, and the welcome step that runs once, with or without the
// picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/docview.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/uiaction.h>

#include "editor/documents/commands.h"
#include "editor/documents/translator_services.h"
#include "editor/docview/wx_document.h"
#include "editor/files/compression.h"
#include "editor/shell/dlg_mmc.h"
#include "editor/shell/dlg_welcome.h"
#include "editor/shell/import_rules.h"
#include "editor/shell/main_frame.h"
#include "editor/shell/shell_services_wx.h"
#include "editor/shell/wnd_splash.h"
#include "editor/views/child_frame.h"
#include "platform/image.h"
#include "platform/message_ids.h"
#include "platform/registry.h"
#include "platform/string_table.h"
#include "support/case_names.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_driver.h"
#include "support/gui/pixels.h"
#include "support/scripted_notifier.h"
#include "support/shell/main_frame_fixture.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using izav::test::PumpUntil;
using izav::test::PumpUntilIdle;

namespace {

// Reads in binary so that the bytes pass through unchanged. A file that can't be opened gives an
// empty string, not a failure.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Returns void because the ASSERT macros need it. A failed assertion leaves only this function, so
// the calling translator still goes on and returns true, but the test is marked as failed.
void WriteBmp(const fs::path& path, int w, int h) {
    izav::Image image;
    ASSERT_TRUE(image.Allocate(w, h, 24));
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(izav::EncodeBmp(image, file).ok);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
}

// Writes the translated document of tests/data/import with its bitmaps, as
// the translator library would, and records what it was asked.
class RecordingTranslator : public ITranslator {
public:
    // The call is recorded before the success check, so a refused import shows up in calls too.
    // Only the file name of the target is kept, which makes the record independent of the folder
    // the import works in: "/b/third.zev > ConfigEdit.xml as LZK1700". The source is never opened,
    // so tests can name files that don't exist.
    bool ZEV2XML(const std::string& source, const std::string& target,
                 const std::string& product) override {
        calls.push_back(source + " > " + fs::path(target).filename().string() + " as " + product);
        if (!succeed)
            return false;
        // The temporary stream is closed at the end of the statement, so the XML is complete on
        // disk before the caller goes on to read it.
        std::ofstream(target, std::ios::binary)
            << ReadAll(fs::path(IZAV_TEST_DATA) / "import" / "translated_v2.xml");
        // The bitmaps go into a Bitmaps folder beside the XML, which WriteBmp creates. Their sizes
        // differ from each other, 6x4 and 3x5.
        WriteBmp(fs::path(target).parent_path() / "Bitmaps" / "Bitmap_id1.bmp", 6, 4);
        WriteBmp(fs::path(target).parent_path() / "Bitmaps" / "Bitmap_id2.bmp", 3, 5);
        return true;
    }
    int GetProgress() override { return 0; }
    std::string GetLastError() override { return succeed ? "" : "The file is not a ZEV file."; }
    std::vector<std::string> calls;
    // Read at each call, so a test may clear it after the object is built. It also decides whether
    // GetLastError has a reason to give.
    bool succeed = true;

private:
    // The tests never hand the translator to the dialog or the frame; the import reaches it
    // through this member. Being declared last, it is built after calls and succeed and destroyed
    // before them.
    izav::CScopedTranslator m_install{this};
};

// Each test gets a running main frame, two recent files and an import list with a gap. Tests
// either build the dialog with Dialog() and call its handlers directly, without showing it, or let
// the frame show it and work it through a CModalDriver callback that runs inside the modal loop.
class Welcome : public ::testing::Test, protected izav::test::CMainFrameFixture {
protected:
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        StartFrame();
        m_app.recent = {"/r/one.viz", "/r/two.viz"};
        m_registry.SaveImportFilePath("Import File1", "/a/old.zev");
        // The gap is deliberate: the dialog must skip an empty slot, so /b/third.zev from slot 3
        // stands in row 2 of the import list, right after "More Files..." and /a/old.zev.
        m_registry.SaveImportFilePath("Import File2", "");
        m_registry.SaveImportFilePath("Import File3", "/b/third.zev");
    }
    void TearDown() override {
        // Both splash settings are static and would outlive the test, so they are put back before
        // the frame stops.
        CWndSplash::SetPictureMissing(false);
        CWndSplash::EnableSplashScreen(false);
        StopFrame();
    }

    // The choice has to be stored before the dialog is built, since the constructed dialog already
    // shows the selection that belongs to it. A value such as 7, which matches no list, stands for
    // nothing remembered.
    std::unique_ptr<CDlgRIV4100Welcome> Dialog(int choice) {
        m_registry.SaveRegistryValue("VevarudWelcome", static_cast<uint32_t>(choice));
        return std::make_unique<CDlgRIV4100Welcome>(m_frame, m_registry, m_home.Home());
    }
    // Returns the first column's text in row order, so an index in the result is also the row
    // number to pass to Select.
    static std::vector<std::string> Items(wxListView* list) {
        std::vector<std::string> items;
        for (long i = 0; i < list->GetItemCount(); ++i)
            items.push_back(list->GetItemText(i).utf8_string());
        return items;
    }

    // Home() is the folder the dialog gets for its converted files. Root() takes the files a test
    // makes up as the user's own, which keeps the two apart.
    izav::test::TempHome m_home;
    izav::test::ScriptedNotifier m_notifier;
};

struct StartCase {
    int choice;
    int selectedList; // -1: none
};

// Takes the parameter through WithParamInterface because Welcome already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class WelcomeStart : public Welcome, public ::testing::WithParamInterface<StartCase> {};

TEST_P(WelcomeStart, SelectsTheFirstItemOfTheRememberedList) {
    const StartCase c = GetParam();
    auto dialog = Dialog(c.choice);
    EXPECT_EQ(dialog->GetTitle(), "Welcome");
    EXPECT_EQ(Items(dialog->GetList(CDlgRIV4100Welcome::kChoiceCreate)),
              std::vector<std::string>{"Vevarud"});
    // "More Files..." takes row 0, so the recent files start at row 1. The tests below that select
    // row 2 of this list mean /r/two.viz.
    EXPECT_EQ(Items(dialog->GetList(CDlgRIV4100Welcome::kChoiceOpen)),
              (std::vector<std::string>{"More Files...", "/r/one.viz", "/r/two.viz"}));
    // The empty second slot is skipped; the order stays.
    EXPECT_EQ(Items(dialog->GetList(CDlgRIV4100Welcome::kChoiceImport)),
              (std::vector<std::string>{"More Files...", "/a/old.zev", "/b/third.zev"}));
    // The list numbers are the same as the remembered choices: 0 open, 1 import, 2 create. For
    // choice 1, list 1 must report row 0 and the other two -1; for choice 7 all three report -1.
    for (int list : {0, 1, 2}) {
        const long selected = dialog->GetList(list)->GetFirstSelected();
        EXPECT_EQ(selected, list == c.selectedList ? 0 : -1) << "list " << list;
        // With nothing remembered, only the lists are compared; the state of the radio buttons is
        // left open.
        if (c.selectedList != -1) {
            EXPECT_EQ(dialog->GetRadio(list)->GetValue(), list == c.selectedList) << list;
        }
    }
    wxListItem column;
    // GetColumn fills in only the fields named by the mask, so both text and width must be asked
    // for before they are compared.
    column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
    ASSERT_TRUE(dialog->GetList(0)->GetColumn(0, column));
    EXPECT_EQ(column.GetText(), "Items");
    EXPECT_EQ(column.GetWidth(), 600);
}

INSTANTIATE_TEST_SUITE_P(Choices, WelcomeStart,
                         ::testing::Values(StartCase{0, 0}, StartCase{1, 1}, StartCase{2, 2},
                                           StartCase{7, -1}),
                         izav::test::CaseName);

TEST_F(Welcome, OkOnARecentFileHandsItBack) {
    auto dialog = Dialog(0);
    // Row 0 was selected when the dialog was built. It is cleared first so that row 2 is the only
    // selection when OnOK looks for one.
    dialog->GetList(0)->Select(0, false);
    dialog->GetList(0)->Select(2);
    dialog->OnOK();
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    // A result of -1 means that the answer is a file, to be read from GetPath. Creating a new
    // configuration gives kResultCreate instead.
    EXPECT_EQ(dialog->GetResult(), -1);
    EXPECT_EQ(dialog->GetPath(), "/r/two.viz");
    EXPECT_FALSE(dialog->IsImportTemporary());
    EXPECT_EQ(m_registry.GetRegistryValue("VevarudWelcome"), 0u);
}

// Choice 0 starts on row 0, "More Files...", so OnOK opens a file dialog at once. The driver gives
// its answers in the order they were queued: the first OnOK is cancelled and must leave the stored
// path alone, the second gets the file and stores it.
TEST_F(Welcome, MoreFilesAsksAndRemembersTheFile) {
    m_registry.SaveRegistryText("File Open Path", "/last/place.viz");
    const fs::path picked = m_home.Root() / "picked.viz";
    std::ofstream(picked) << "x";
    auto dialog = Dialog(0);
    izav::test::CModalDriver driver;
    // Cancel in the file dialog keeps the welcome dialog open.
    driver.CancelFile().ChooseFile(picked);
    dialog->OnOK();
    EXPECT_NE(dialog->GetReturnCode(), wxID_OK);
    EXPECT_EQ(m_registry.GetRegistryText("File Open Path"), "/last/place.viz");

    dialog->OnOK();
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog->GetPath(), picked.string());
    EXPECT_EQ(m_registry.GetRegistryText("File Open Path"), picked.string());
    // The size is asserted before the first entry is read. Two entries show that each OnOK brought
    // up its own file dialog.
    ASSERT_EQ(driver.Shown().size(), 2u);
    EXPECT_EQ(driver.Shown()[0].title, "Open");
}

TEST_F(Welcome, CreateGivesFourAndTheNewDocumentFlag) {
    auto dialog = Dialog(2);
    dialog->OnOK();
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog->GetResult(), CDlgRIV4100Welcome::kResultCreate);
    // Besides the result, the choice leaves a flag in the application object. The new document
    // clears it later, as TheWelcomeStepCreatesWhatTheDialogChose checks.
    EXPECT_TRUE(m_app.newConfiguration);
    EXPECT_EQ(m_registry.GetRegistryValue("VevarudWelcome"), 2u);
}

TEST_F(Welcome, NothingSelectedStaysOpenWithTheCheckBoxWritten) {
    m_registry.SaveRegistryValue("Welcome", 1);
    auto dialog = Dialog(7);
    EXPECT_TRUE(dialog->GetStartupCheck()->GetValue());
    dialog->GetStartupCheck()->SetValue(false);
    // OnOK writes the startup check box even though it finds no selected row and stays open. The
    // remembered choice is not touched and remains 7.
    dialog->OnOK();
    EXPECT_NE(dialog->GetReturnCode(), wxID_OK);
    EXPECT_EQ(m_registry.GetRegistryValue("Welcome"), 0u);
    EXPECT_EQ(m_registry.GetRegistryValue("VevarudWelcome"), 7u);
    // The radio buttons follow the lists and move the selection.
    dialog->OnCreate();
    EXPECT_EQ(dialog->GetList(2)->GetFirstSelected(), 0);
    dialog->OnOpen();
    EXPECT_EQ(dialog->GetList(2)->GetFirstSelected(), -1);
    EXPECT_EQ(dialog->GetList(0)->GetFirstSelected(), 0);
    dialog->GetList(0)->Select(0, false);
    dialog->GetList(0)->Select(2);
    // The row is noted while list 0 still has it, because OnImport then clears that selection. The
    // second OnOpen therefore comes back to row 2, where the first one took row 0. The handler is
    // called by hand since the dialog is never shown.
    dialog->OnOpenListKillFocus();
    EXPECT_EQ(dialog->GetRememberedOpenEntry(), 2);
    dialog->OnImport();
    EXPECT_EQ(dialog->GetList(0)->GetFirstSelected(), -1);
    EXPECT_EQ(dialog->GetList(1)->GetFirstSelected(), 0);
    dialog->OnOpen();
    EXPECT_EQ(dialog->GetList(0)->GetFirstSelected(), 2);
    // The link also works the other way: a list that gets the focus sets its radio button and the
    // current choice.
    dialog->OnListFocus(CDlgRIV4100Welcome::kChoiceCreate);
    EXPECT_TRUE(dialog->GetRadio(2)->GetValue());
    EXPECT_EQ(dialog->GetChoice(), 2);
}

TEST_F(Welcome, CancelWritesNothingAndOpensNothing) {
    m_registry.SaveRegistryValue("Welcome", 1);
    m_registry.SaveRegistryValue("VevarudWelcome", 2);
    izav::test::CModalDriver driver;
    driver.Drive([](wxDialog* d) { d->EndModal(wxID_CANCEL); });
    m_frame->SelectNewFile();
    // Nothing pending proves that the dialog really came up and was cancelled. Without this the
    // unchanged values below would also pass if no dialog had been shown.
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(m_registry.GetRegistryValue("Welcome"), 1u);
    EXPECT_EQ(m_registry.GetRegistryValue("VevarudWelcome"), 2u);
    EXPECT_TRUE(Documents().empty());
}

TEST_F(Welcome, AnImportEntryIsConvertedIntoTheApplicationFolder) {
    RecordingTranslator translator;
    m_registry.SaveRegistryValue("VEVARUD_LastDocumentType", 0); // missing counts as 1
    auto dialog = Dialog(1);
    dialog->GetList(1)->Select(0, false);
    dialog->GetList(1)->Select(2); // /b/third.zev
    dialog->OnOK();
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    // The target takes the stem of the source and the new extension, in the folder passed to the
    // dialog: /b/third.zev becomes third.viz there.
    const fs::path target = m_home.Home() / "third.viz";
    EXPECT_EQ(dialog->GetPath(), target.string());
    EXPECT_TRUE(dialog->IsImportTemporary());
    EXPECT_EQ(translator.calls,
              std::vector<std::string>{"/b/third.zev > ConfigEdit.xml as LZK1700"});
    // The imported file moves to the front and the gap closes up: old, empty, third becomes third,
    // old, empty, empty. The list comes back with four entries although the fixture filled only
    // three slots.
    EXPECT_EQ(izav::ReadImportFileList(m_registry),
              (std::vector<std::string>{"/b/third.zev", "/a/old.zev", "", ""}));
    ASSERT_TRUE(fs::is_regular_file(target));
    izav::CCompression compression;
    // The converted file is an archive, and its global comment carries the type and version lines.
    EXPECT_EQ(compression.GetGlobalComment(target), "Type:100\nVersion:002.000\n");
    ASSERT_FALSE(m_notifier.History().empty());
    EXPECT_EQ(m_notifier.History()[0].icon, izav::MsgIcon::Information);
    EXPECT_TRUE(m_notifier.History()[0].text.starts_with("Vevarud Edit will now import a Zazadi"));
}

TEST_F(Welcome, TheImportOpensUnderItsStemAndTheFileGoes) {
    RecordingTranslator translator;
    // This is the very path that the import of /a/old.zev converts to, so the import must cope
    // with a file already lying there.
    const fs::path stale = m_home.Home() / "old.viz";
    std::ofstream(stale) << "left over from a crash";
    m_registry.SaveRegistryValue("VevarudWelcome", 1);
    izav::test::CModalDriver driver;
    driver.Drive([](wxDialog* d) {
        auto* welcome = static_cast<CDlgRIV4100Welcome*>(d);
        welcome->GetList(1)->Select(0, false);
        welcome->GetList(1)->Select(1); // /a/old.zev
        welcome->OnOK();
    });
    m_frame->OnFileNew();
    PumpUntilIdle();
    ASSERT_EQ(Documents().size(), 1u);
    CDocRIV4100* doc = Documents()[0];
    // The document has only the bare name, without a folder, and counts as modified and untitled.
    // The converted file was just a step on the way: it is gone afterwards and the recent list is
    // unchanged.
    EXPECT_EQ(doc->GetFileName(), "old.viz");
    EXPECT_TRUE(doc->GetModified());
    EXPECT_TRUE(doc->IsUntitled());
    EXPECT_TRUE(m_app.recent == (std::vector<std::string>{"/r/one.viz", "/r/two.viz"}));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(m_frame->IsWelcomeAllowed());
}

TEST_F(Welcome, AFailedImportSaysWhyAndLeavesNothing) {
    RecordingTranslator translator;
    // The conversion now returns false before writing anything, and its GetLastError text is what
    // the user must see.
    translator.succeed = false;
    const fs::path stale = m_home.Home() / "old.viz";
    std::ofstream(stale) << "left over from a crash";
    const fs::path source = m_home.Root() / "old.zev";
    std::ofstream(source) << "x";
    izav::test::CModalDriver driver;
    driver.ChooseFile(source);
    m_frame->OnFileImportZEV();
    PumpUntilIdle();
    EXPECT_TRUE(Documents().empty());
    EXPECT_FALSE(fs::exists(stale));
    ASSERT_EQ(driver.Shown().size(), 1u);
    EXPECT_EQ(driver.Shown()[0].title, "Import zev");
    const auto texts = m_notifier.Texts();
    ASSERT_EQ(texts.size(), 2u);
    // Two messages are expected, and the second is the translator's reason, passed on word for
    // word.
    EXPECT_EQ(texts[1], "The file is not a ZEV file.");
    // The working folder must exist and hold nothing; is_empty throws for a path that isn't there.
    EXPECT_TRUE(fs::is_empty(m_home.Home() / "DATA"));
}

TEST_F(Welcome, TheSplashIgnoresInputAndStartsTheWelcomeStepOnce) {
    int offers = 0;
    // The welcome step calls this offer, so the counter tells how often the step really ran.
    // Returning false lets the step go on as if nothing was recovered.
    m_frame->SetRecoveryOffer([&] {
        ++offers;
        return false;
    });
    CWndSplash::EnableSplashScreen(true);
    CWndSplash::ShowSplashScreen(m_frame);
    CWndSplash* splash = CWndSplash::GetSplashScreen();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->GetSize(), wxSize(CWndSplash::kWidth, CWndSplash::kHeight));
    CWndSplash::ShowSplashScreen(m_frame); // one at a time
    EXPECT_EQ(CWndSplash::GetSplashScreen(), splash);

    // Keys and clicks reach the window and pass; the picture stays.
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(splash->GetSplashWindow());
    splash->GetSplashWindow()->GetEventHandler()->ProcessEvent(key);
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetEventObject(splash->GetSplashWindow());
    splash->GetSplashWindow()->GetEventHandler()->ProcessEvent(click);
    // Event_Skip tells wxWidgets to process the event as usual, so the splash swallows no input
    // meant for other windows.
    EXPECT_EQ(splash->FilterEvent(key), wxEventFilter::Event_Skip);
    PumpUntilIdle();
    EXPECT_EQ(CWndSplash::GetSplashScreen(), splash);
    EXPECT_FALSE(m_frame->IsWelcomeStepDone());

    // Its own time ends it; the welcome step follows once. What it covered
    // is the main window's again.
    const wxColour picture =
        izav::test::PixelAt(izav::test::ImageOf(CWndSplash::LoadSplashBitmap()),
                            CWndSplash::kWidth / 2, CWndSplash::kHeight / 2);
    // Asks for the rectangle on each call, so a window that moves while it is being placed is
    // still sampled in its middle. It may be called only while the splash exists.
    const auto middleShown = [splash] {
        const wxRect at = splash->GetScreenRect();
        return izav::test::PixelAt(izav::test::ReadScreen(at), at.width / 2, at.height / 2);
    };
    ASSERT_TRUE(PumpUntil([&] { return middleShown() == picture; }));
    // Copied now because the splash pointer can't be used after the next wait. The 20 seconds
    // there are only an upper limit for the splash to end by itself.
    const wxRect covered = splash->GetScreenRect();
    ASSERT_TRUE(PumpUntil([] { return CWndSplash::GetSplashScreen() == nullptr; },
                          std::chrono::seconds(20)));
    PumpUntilIdle();
    EXPECT_NE(
        izav::test::PixelAt(izav::test::ReadScreen(covered), covered.width / 2, covered.height / 2),
        picture);
    ASSERT_TRUE(PumpUntil([&] { return m_frame->IsWelcomeStepDone(); }));
    // Asks for the step twice more, once posted and once called directly. The offer count must
    // still be 1 afterwards.
    m_frame->PostWelcomeStep();
    m_frame->OnShowWelcome();
    PumpUntilIdle();
    EXPECT_EQ(offers, 1);
    EXPECT_TRUE(m_frame->IsToolboxShown(342));
}

// The two ways to end up without a splash window: switched off, or switched on with no picture to
// show.
struct NoSplashCase {
    const char* label;
    bool enabled;
    bool pictureMissing;
};

class WelcomeWithoutSplash : public Welcome, public ::testing::WithParamInterface<NoSplashCase> {};

TEST_P(WelcomeWithoutSplash, TheWelcomeStepRunsAllTheSame) {
    int offers = 0;
    m_frame->SetRecoveryOffer([&] {
        ++offers;
        return false;
    });
    CWndSplash::EnableSplashScreen(GetParam().enabled);
    CWndSplash::SetPictureMissing(GetParam().pictureMissing);
    // No window appears, yet this call must still set off the welcome step; the test never starts
    // it itself. Both switches have to be set before it.
    CWndSplash::ShowSplashScreen(m_frame);
    EXPECT_EQ(CWndSplash::GetSplashScreen(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return m_frame->IsWelcomeStepDone(); }));
    EXPECT_EQ(offers, 1);
}

INSTANTIATE_TEST_SUITE_P(Starts, WelcomeWithoutSplash,
                         ::testing::Values(NoSplashCase{"Disabled", false, false},
                                           NoSplashCase{"NoPicture", true, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(Welcome, TheWelcomeStepShowsTheDialogOnlyWhenAsked) {
    // "Welcome" 0: no dialog (the modal guard would fail the test).
    m_registry.SaveRegistryValue("Welcome", 0);
    m_frame->OnShowWelcome();
    EXPECT_TRUE(m_frame->IsWelcomeStepDone());
}

TEST_F(Welcome, TheWelcomeStepCreatesWhatTheDialogChose) {
    m_registry.SaveRegistryValue("Welcome", 1);
    m_registry.SaveRegistryValue("VevarudWelcome", 2);
    izav::test::CModalDriver driver;
    // The remembered choice 2 has already selected the create list, so a plain OnOK is enough to
    // confirm it.
    driver.Drive([](wxDialog* d) { static_cast<CDlgRIV4100Welcome*>(d)->OnOK(); });
    m_frame->OnShowWelcome();
    PumpUntilIdle();
    EXPECT_EQ(driver.Pending(), 0u);
    ASSERT_EQ(Documents().size(), 1u);
    EXPECT_FALSE(m_app.newConfiguration); // the new document took it
    EXPECT_FALSE(Documents()[0]->GetModified()) << "nothing is unsaved before the first edit";
}

} // namespace

namespace {

TEST_F(Welcome, ADoubleClickActsAsOk) {
    auto dialog = Dialog(2);
    // This is the event a list control sends for a double click or Enter on a row. It goes through
    // the list's own handler, so the dialog must be wired to it; OnOK is not called here.
    wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, CDlgRIV4100Welcome::IDC_LIST_CREATE);
    event.SetEventObject(dialog->GetList(CDlgRIV4100Welcome::kChoiceCreate));
    dialog->GetList(CDlgRIV4100Welcome::kChoiceCreate)->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog->GetResult(), CDlgRIV4100Welcome::kResultCreate);
}

// The import through the translator library's own exports.
class RealImport : public Welcome {
protected:
    // Declared before m_install, which holds its address, so it is built first and destroyed last.
    izav::CTrxTranslator m_translator;
    izav::CScopedTranslator m_install{&m_translator};
};

TEST_F(RealImport, AnOlderFileOpensAsAnUntitledCopy) {
    const fs::path source = fs::path(IZAV_TEST_DATA) / "zev" / "v00080001.zev";
    izav::test::CModalDriver driver;
    driver.ChooseFile(source);
    m_frame->OnFileImportZEV();
    PumpUntilIdle();
    ASSERT_EQ(Documents().size(), 1u) << ::testing::PrintToString(m_notifier.Texts());
    EXPECT_EQ(Documents()[0]->GetFileName(), "v00080001.viz");
    EXPECT_TRUE(Documents()[0]->GetModified());
    // The name in the document is that of the converted file, which must no longer exist once the
    // document is open.
    EXPECT_FALSE(fs::exists(m_home.Home() / "v00080001.viz"));
    // The chosen source goes to the head of the import list, ahead of the two files from the
    // fixture.
    EXPECT_EQ(izav::ReadImportFileList(m_registry)[0], source.string());
}

TEST_F(RealImport, ADamagedFileGivesTheTranslatorsReasonAndLeavesNothing) {
    const fs::path source = m_home.Root() / "broken.zev";
    std::ofstream(source) << "this is not a configuration of the older kind";
    izav::test::CModalDriver driver;
    driver.ChooseFile(source);
    m_frame->OnFileImportZEV();
    PumpUntilIdle();
    EXPECT_TRUE(Documents().empty());
    const auto texts = m_notifier.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_FALSE(texts[1].empty());
    // The second message must be the translator's own reason, neither empty nor the general load
    // failure text.
    EXPECT_NE(texts[1], izav::LoadString(izav::IDS_LOAD_FAILED));
    EXPECT_FALSE(fs::exists(m_home.Home() / "broken.viz"));
    EXPECT_TRUE(fs::is_empty(m_home.Home() / "DATA"));
}

} // namespace

namespace {

TEST_F(Welcome, NoDialogAtStartForFilesOfTheCommandLine) {
    m_registry.SaveRegistryValue("Welcome", 1);
    // The modal guard fails the test for a dialog that comes.
    m_frame->SetCommandLineFiles(true);
    m_frame->OnShowWelcome();
    EXPECT_TRUE(m_frame->IsWelcomeStepDone());
}

TEST_F(Welcome, NoDialogAtStartOnceTheUserChoseSomething) {
    m_registry.SaveRegistryValue("Welcome", 1);
    izav::test::CModalDriver driver;
    // Even a cancelled file dialog counts as a choice by the user. No answer is queued for a
    // welcome dialog, so one that came up would fail the test.
    driver.CancelFile();
    m_frame->OnFileOpen();
    m_frame->OnShowWelcome();
    EXPECT_TRUE(m_frame->IsWelcomeStepDone());
}

TEST_F(Welcome, ARecentFileThatIsOpenIsActivatedNotReverted) {
    const fs::path path = m_home.Root() / "open.viz";
    SaveNewConfiguration(path);
    m_frame->OpenFileByPath(path.string());
    PumpUntilIdle();
    ASSERT_EQ(Documents().size(), 1u);
    CDocRIV4100* first = Documents()[0];
    // Set before the dialog is built, which puts the open file in row 1, behind "More Files...".
    m_app.recent = {path.string()};
    m_registry.SaveRegistryValue("VevarudWelcome", 0);
    izav::test::CModalDriver driver;
    driver.Drive([](wxDialog* d) {
        auto* welcome = static_cast<CDlgRIV4100Welcome*>(d);
        welcome->GetList(0)->Select(0, false);
        welcome->GetList(0)->Select(1);
        welcome->OnOK();
    });
    m_frame->OnFileNew();
    PumpUntilIdle();
    EXPECT_TRUE(m_notifier.History().empty()); // no revert question
    ASSERT_EQ(Documents().size(), 1u);
    // The same pointer shows that the open document was kept and not closed and loaded again.
    EXPECT_EQ(Documents()[0], first);

    // The mark was for that request only: the same file opened again asks.
    m_notifier.Answer(izav::MsgAnswer::No);
    m_frame->OpenFileByPath(path.string());
    EXPECT_EQ(m_notifier.History().size(), 1u);
}

TEST_F(Welcome, ImportFromACardOpensTheChosenFile) {
    const fs::path card = m_home.Root() / "card";
    fs::create_directories(card / "Vevarud" / "VIZ");
    SaveNewConfiguration(card / "Vevarud" / "VIZ" / "Kitchen.viz");
    ::setenv("DUVORUDIZAV_CARDS", card.string().c_str(), 1);
    izav::test::CModalDriver driver;
    driver.Drive([&](wxDialog* d) {
        auto* dialog = static_cast<CDlgMmcImport*>(d);
        const auto& drives = dialog->GetDrives();
        // The card is looked up by its root because the machine running the test may list other
        // drives. Choosing it fills the file list, where Kitchen.viz, the only file, is row 0.
        for (size_t i = 0; i < drives.size(); ++i)
            if (drives[i].root == card.string())
                dialog->OnDriveChosen(static_cast<int>(i));
        dialog->GetFileList()->SetSelection(0);
        // Setting a list box selection from code sends no event, so the handler is called by hand
        // before OnOK.
        dialog->OnFileSelected();
        dialog->OnOK();
    });
    // The environment variable must be set for the whole of this call and is removed right after
    // it, since it belongs to the process and later tests would find the card too.
    m_frame->OnImportMmc();
    ::unsetenv("DUVORUDIZAV_CARDS");
    PumpUntilIdle();
    ASSERT_EQ(Documents().size(), 1u);
    // Unlike an imported older file, this one is opened where it lies, so the document carries its
    // full path on the card.
    EXPECT_EQ(Documents()[0]->GetFileName(), (card / "Vevarud" / "VIZ" / "Kitchen.viz").string());
}

// --- The keyboard ---

// A key a user presses in the shown dialog (Alt with a letter, Tab, Enter,
// an arrow), sent through the display as the keyboard sends it.
struct KeyStroke {
    // Either a plain character such as 'c' or a WXK_ code; modifiers holds wxMOD_ flags, with 0
    // for none.
    int key;
    int modifiers;
};

// One run through the dialog: the list it starts in, the keys pressed and the expected outcome.
// For result 4 the path is not looked at.
struct KeyCase {
    const char* label;
    int start; // the remembered choice
    std::vector<KeyStroke> keys;
    int result;                // what the dialog hands back
    const char* path;          // for result -1; a bare name: the import's target
    bool asksForAFile = false; // "More Files..." is confirmed: the file dialog picks `path`
};

class WelcomeKeys : public Welcome, public ::testing::WithParamInterface<KeyCase> {};

// Each mnemonic takes its row (radio button, list, its item) although the
// toolkit gives OK and Cancel the same letters, Tab moves to the next list
// with an item chosen, and Enter confirms: the dialog ends from the keyboard
// alone.
TEST_P(WelcomeKeys, TheKeyboardAloneChoosesAndConfirms) {
    const KeyCase c = GetParam();
    // The import cases name /a/old.zev, which need not exist, because this translator doesn't read
    // its source.
    RecordingTranslator translator;
    m_registry.SaveRegistryValue("Welcome", 1);
    m_registry.SaveRegistryValue("VevarudWelcome", static_cast<uint32_t>(c.start));
    CDlgRIV4100Welcome dialog(m_frame, m_registry, m_home.Home());
    const fs::path picked = m_home.Root() / "picked.viz";
    std::ofstream(picked) << "x";
    izav::test::CModalDriver driver;
    // Must be queued before ShowModal, which blocks until the dialog ends; the callback runs
    // inside its loop.
    driver.Drive([&c](wxDialog* d) {
        // Simulated keys go to whatever window has the keyboard on the display, so none may be
        // sent before the focus is inside this dialog.
        ASSERT_TRUE(PumpUntil([d] {
            return wxWindow::FindFocus() && wxGetTopLevelParent(wxWindow::FindFocus()) == d;
        })) << "the dialog has no keyboard focus";
        wxUIActionSimulator keys;
        for (const KeyStroke& k : c.keys) {
            keys.Char(k.key, k.modifiers);
            // Each key has to take effect before the next. In Alt+O, Down, the arrow must find the
            // focus already in the open list.
            PumpUntilIdle();
        }
        // A dialog the keys did not end is cancelled (and the test fails).
        if (!PumpUntil([d] { return !d->IsModal(); }, std::chrono::seconds(3)))
            d->EndModal(wxID_CANCEL);
    });
    // Queued second, because the file dialog opens on top of the welcome dialog once Enter
    // confirms "More Files...".
    if (c.asksForAFile)
        driver.ChooseFile(picked);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.GetResult(), c.result);
    if (c.result == -1) {
        const fs::path path(c.path);
        // Three expectations: the picked file if a file dialog was answered, the path itself if it
        // has a folder, such as /r/one.viz, and otherwise the name inside the home folder, so
        // "old.viz" stands for the converted copy there.
        EXPECT_EQ(dialog.GetPath(), c.asksForAFile           ? picked.string()
                                    : path.has_parent_path() ? c.path
                                                             : (m_home.Home() / path).string());
    }
}

// A list entered by Tab or mnemonic starts on row 0 here, so each Down moves one row past "More
// Files...". From Create, Tab and two Downs reach row 2, /r/two.viz; Tab and Enter alone confirm
// row 0 and ask for a file. In the import list one Down reaches /a/old.zev.
INSTANTIATE_TEST_SUITE_P(
    Keys, WelcomeKeys,
    ::testing::Values(
        KeyCase{"AltCThenEnterCreates", 0, {{'c', wxMOD_ALT}, {WXK_RETURN, 0}}, 4, ""},
        KeyCase{"AltOThenDownOpensARecentFile",
                2,
                {{'o', wxMOD_ALT}, {WXK_DOWN, 0}, {WXK_RETURN, 0}},
                -1,
                "/r/one.viz"},
        KeyCase{"TabFromCreateChoosesTheOpenList",
                2,
                {{WXK_TAB, 0}, {WXK_DOWN, 0}, {WXK_DOWN, 0}, {WXK_RETURN, 0}},
                -1,
                "/r/two.viz"},
        KeyCase{"TabFromOpenThenEnterChoosesImport",
                0,
                {{WXK_DOWN, 0}, {WXK_TAB, 0}, {WXK_DOWN, 0}, {WXK_RETURN, 0}},
                -1,
                "old.viz"},
        KeyCase{
            "TabFromCreateThenEnterAsksForAFile", 2, {{WXK_TAB, 0}, {WXK_RETURN, 0}}, -1, "", true},
        KeyCase{"AltCFromImportThenEnterCreates", 1, {{'c', wxMOD_ALT}, {WXK_RETURN, 0}}, 4, ""},
        KeyCase{"AltIThenDownImports",
                0,
                {{'i', wxMOD_ALT}, {WXK_DOWN, 0}, {WXK_RETURN, 0}},
                -1,
                "old.viz"},
        KeyCase{"EnterOnTheRememberedCreate", 2, {{WXK_RETURN, 0}}, 4, ""}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
