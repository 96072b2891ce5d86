// Opening configurations through the main window under Xvfb, with real
// files, real configuration windows and the load job: the title and the
// recent list after an open, the revert question for a file that is open,
// the recent list activating its window, a missing recent file, and only
// the first of several dropped files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/docmdi.h>
#include <wx/docview.h>

#include "editor/documents/commands.h"
#include "editor/docview/wx_document.h"
#include "editor/files/compression.h"
#include "editor/shell/main_frame.h"
#include "editor/shell/recent_menu.h"
#include "editor/shell/status_bar_position.h"
#include "editor/views/child_frame.h"
#include "platform/registry.h"
#include "platform/ui_text.h"
#include "support/documents/fake_services.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_driver.h"
#include "support/gui/pixels.h"
#include "support/scripted_notifier.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using izav::MsgAnswer;
using izav::test::PumpUntilIdle;

namespace {

// The application as the opening sees it: the real main window and a
// recent-file list kept in a vector, newest first.
class OpenApplication : public izav::test::FakeApplication {
public:
    // Null until SetUp has created the window, and null again from TearDown on.
    IMainFrame* GetMainFrame() override { return main; }
    // Erasing first keeps a path from standing in the list twice: with {a, b}, adding b gives {b,
    // a}. The menus are refreshed after the list has changed, so they show the new order.
    void AddToRecentFileList(const std::string& path) override {
        std::erase(recent, path);
        recent.insert(recent.begin(), path);
        if (main)
            main->RefreshRecentFileMenus();
    }
    std::string GetRecentFile(int commandId) override {
        // The id's distance from ID_FILE_MRU_FIRST is the index, so the id one above it gives
        // recent[1]. An id below it makes a negative number, which turns into a very large size_t
        // and fails the bound check like an index past the end.
        const size_t i = static_cast<size_t>(commandId - ID_FILE_MRU_FIRST);
        return i < recent.size() ? recent[i] : std::string();
    }
    // Compares the path as text, so another spelling of the same file stays in the list.
    void RemoveFromRecentFileList(const std::string& path) override {
        std::erase(recent, path);
        if (main)
            main->RefreshRecentFileMenus();
    }
    // Not owned. The fixture sets it after the frame is created and clears it before the frame is
    // destroyed.
    CMainFrame* main = nullptr;
    std::vector<std::string> recent;
};

// Runs the real manager, template and main window, with files in a temporary home. Message boxes
// and the save dialog get their answers from queues, so a test must queue each answer before the
// call that will ask.
class OpenFiles : public ::testing::Test {
protected:
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        ASSERT_TRUE(izav::CRegistryStore::Instance().CreateKey(CRegistry::GetSettingsKey()));
        m_manager = std::make_unique<izav::CDocManagerRIV4100>();
        // No pointer is kept here: a wxDocTemplate enters itself in the manager it is given, and
        // the manager deletes it.
        new izav::CDocTemplateRIV4100(m_manager.get(), CLASSINFO(CVevarudView));
        // A wxWidgets frame is ended through Destroy, never by delete, hence the raw pointer.
        m_frame = new CMainFrame(m_manager.get(), m_registry);
        ASSERT_TRUE(m_frame->Create());
        // Set only after Create has succeeded, so that a change of the recent list refreshes the
        // menus of a finished window.
        m_app.main = m_frame;
        m_frame->Show();
        PumpUntilIdle();
    }
    // Takes things down against the order of SetUp: documents, then the frame, then the manager
    // that both refer to. It also runs when SetUp stopped early, so the manager and the frame may
    // still be null.
    void TearDown() override {
        if (m_manager) {
            // A document still marked as modified would ask whether to save it, and no answer is
            // queued for that. DocOf may give null, which is skipped.
            for (wxDocument* d : m_manager->GetDocumentsVector())
                if (auto* doc = izav::CWxDocRIV4100::DocOf(d))
                    doc->SetModified(false);
            m_manager->CloseDocuments(true);
            PumpUntilIdle();
        }
        m_app.main = nullptr;
        if (m_frame)
            m_frame->Destroy();
        // Destroy on a frame only schedules the deletion. Pumping lets it happen while the manager
        // still exists.
        PumpUntilIdle();
        m_manager.reset();
    }

    // A configuration saved by the editor itself under `name`.
    fs::path SavedConfiguration(const std::string& name) {
        wxDocument* d = m_frame->OpenNewDocument(kDocTypeNameRIV4100);
        // An EXPECT and not an ASSERT, because gtest's fatal checks can only stand in functions
        // returning void.
        EXPECT_NE(d, nullptr);
        CDocRIV4100* doc = izav::CWxDocRIV4100::DocOf(d);
        const fs::path path = m_home.Root() / name;
        // Queued for the file dialog that SaveFile opens to ask for the name.
        m_app.fileDialogs.answers = {path.string()};
        EXPECT_TRUE(doc->SaveFile(true));
        doc->SetModified(false);
        m_manager->CloseDocument(d, true);
        PumpUntilIdle();
        // Throws away entries made while the file was being saved, so a test finds only its own
        // opens in the list. A test that needs several files must therefore save them all before
        // it opens the first.
        m_app.recent.clear();
        return path;
    }
    // Asks the manager anew each time. A pointer taken from an earlier result no longer holds once
    // that document is closed.
    std::vector<CDocRIV4100*> Documents() { return m_manager->GetEditorDocuments(); }

    izav::test::TempHome m_home;
    CRegistry m_registry;
    OpenApplication m_app;
    izav::test::ScriptedNotifier m_notifier;
    // Has to be declared after m_notifier, whose address it takes: members are destroyed in
    // reverse order, so the notifier outlives its installation.
    izav::CScopedNotifier m_notifierInstall{&m_notifier};
    std::unique_ptr<izav::CDocManagerRIV4100> m_manager;
    CMainFrame* m_frame = nullptr;
};

TEST_F(OpenFiles, AnOpenGivesTheTitleAndARecentEntryAndAgainAsksToRevert) {
    const fs::path path = SavedConfiguration("Wohnzimmer.viz");
    m_frame->OpenFileByPath(path.string());
    PumpUntilIdle();
    ASSERT_EQ(Documents().size(), 1u);
    // Searches for the name instead of comparing, so the title may hold more than the file name.
    EXPECT_NE(Documents()[0]->GetTitle().Utf8().find("Wohnzimmer.viz"), std::string::npos);
    EXPECT_EQ(m_app.recent, std::vector<std::string>{path.string()});
    // The load job is over once the events are pumped, and the window must not stay in its loading
    // state.
    EXPECT_FALSE(m_frame->IsLoading());
    if (std::getenv("DUVORUDIZAV_SHOTS")) {
        // The picture, and the file beside it for trying the program by hand.
        const fs::path shot =
            izav::test::SaveImage(izav::test::CaptureWindow(m_frame), "opened-configuration");
        fs::copy_file(path, shot.parent_path() / path.filename(),
                      fs::copy_options::overwrite_existing);
    }

    // Again, under another spelling of the same path: No keeps the window.
    CDocRIV4100* first = Documents()[0];
    m_notifier.Answer(MsgAnswer::No);
    // The added "." makes a different string for the same file. The open document must be
    // recognised all the same, while the question repeats the path as it was given.
    m_frame->OpenFileByPath((path.parent_path() / "." / path.filename()).string());
    PumpUntilIdle();
    ASSERT_EQ(m_notifier.History().size(), 1u);
    EXPECT_EQ(m_notifier.History()[0].text,
              "Do you want to revert to the saved " +
                  (path.parent_path() / "." / path.filename()).string() + "?");
    ASSERT_EQ(Documents().size(), 1u);
    // The same pointer shows that the document was kept, not closed and loaded again.
    EXPECT_EQ(Documents()[0], first);

    // Yes: the file is loaded again and the old window goes.
    m_notifier.Answer(MsgAnswer::Yes);
    m_frame->OpenFileByPath(path.string());
    PumpUntilIdle();
    ASSERT_EQ(Documents().size(), 1u);
    // Still one document, but another object: the file was read again instead of the old window
    // being reused.
    EXPECT_NE(Documents()[0], first);
    EXPECT_EQ(Documents()[0]->GetFileName(), path.string());
}

TEST_F(OpenFiles, TheRecentListActivatesAnOpenWindowAndDropsAMissingFile) {
    const fs::path path = SavedConfiguration("a.viz");
    m_frame->OpenFileByPath(path.string());
    PumpUntilIdle();
    ASSERT_EQ(Documents().size(), 1u);
    // The first id stands for recent[0], the file that is open. Through the recent list it is only
    // brought to the front, where OpenFileByPath would ask to revert.
    m_frame->OnRecentFileSelect(ID_FILE_MRU_FIRST);
    PumpUntilIdle();
    EXPECT_TRUE(m_notifier.History().empty()); // activated, not asked
    EXPECT_EQ(Documents().size(), 1u);

    // A name beyond ASCII: the message (model text) names it in the code
    // page, not as the path's UTF-8 bytes read as code-page characters.
    const std::string missing = (m_home.Root() / "gone K\u00fcche.viz").string();
    // Put straight into the vector at the front, so the first id now means the missing file and
    // the existing one moves to second place.
    m_app.recent.insert(m_app.recent.begin(), missing);
    m_frame->OnRecentFileSelect(ID_FILE_MRU_FIRST);
    PumpUntilIdle();
    ASSERT_EQ(m_notifier.History().size(), 1u);
    EXPECT_EQ(m_notifier.History()[0].caption, "Invalid Path");
    EXPECT_TRUE(m_notifier.History()[0].text.ends_with("(" + izav::PathInModelText(missing) + ")"));
    // Converting the message back from the code page must give the umlaut again. It would not if
    // the UTF-8 bytes had gone into the text unchanged.
    EXPECT_NE(
        izav::UiText::FromCodePage(m_notifier.History()[0].text).Utf8().find("gone K\u00fcche.viz"),
        std::string::npos);
    // Only the missing file has left the list; the entry of the open one stays.
    EXPECT_EQ(m_app.recent, std::vector<std::string>{path.string()});
    EXPECT_EQ(Documents().size(), 1u);
}

TEST_F(OpenFiles, FileOpenRemembersTheFileAndCancelOpensNothing) {
    const fs::path path = SavedConfiguration("chosen.viz");
    // Answers the file dialog from within its modal loop, so the reaction has to be set before
    // OnFileOpen, which returns only when the dialog is done.
    izav::test::CModalDriver driver;
    driver.CancelFile();
    m_frame->OnFileOpen();
    PumpUntilIdle();
    EXPECT_TRUE(Documents().empty());
    driver.ChooseFile(path);
    m_frame->OnFileOpen();
    PumpUntilIdle();
    ASSERT_EQ(Documents().size(), 1u);
    // The whole path is remembered under this name, including the file name, not just the folder.
    EXPECT_EQ(m_registry.GetRegistryText("File Open Path"), path.string());
    EXPECT_FALSE(m_frame->IsWelcomeAllowed());
}

TEST_F(OpenFiles, OnlyTheFirstOfThreeDroppedFilesOpens) {
    const fs::path a = SavedConfiguration("a.viz");
    const fs::path b = SavedConfiguration("b.viz");
    // The third file does not exist, and the history stays empty below. The files after the first
    // are thus left alone, not tried and refused.
    m_frame->OnDropFiles({a.string(), b.string(), (m_home.Root() / "c.viz").string()});
    PumpUntilIdle();
    ASSERT_EQ(Documents().size(), 1u);
    EXPECT_EQ(Documents()[0]->GetFileName(), a.string());
    EXPECT_TRUE(m_notifier.History().empty());
}

TEST_F(OpenFiles, AFileOfAnotherKindIsRefusedWithNoDocument) {
    const fs::path text = m_home.Root() / "note.viz";
    // The name has the right ending but the content is no archive, so the refusal must come from
    // reading the file.
    std::ofstream(text) << "not an archive";
    m_frame->OpenFileByPath(text.string());
    PumpUntilIdle();
    EXPECT_TRUE(Documents().empty());
    ASSERT_EQ(m_notifier.History().size(), 1u);
    EXPECT_EQ(m_notifier.History()[0].text,
              "Could not load the configuration file.\n\n" + text.string() +
                  ":\nit is not a readable ZIP archive (Not a zip archive).");
    EXPECT_EQ(m_notifier.History()[0].caption, "Invalid Path");
}

// Each fault of an opened file keeps the one text and adds the file's name
// and what the readers found wrong with it.
TEST_F(OpenFiles, AFileThatDoesNotOpenIsNamedWithWhatIsWrongWithIt) {
    const fs::path content = m_home.Root() / "content";
    fs::create_directories(content);
    // Type 4 with version 3.100 is the combination the gate lets load without a question, so the
    // faults below are found in the content and not in the version.
    const std::string comment = "Type:004\nVersion:003.100\n";
    // Empties the folder first, so that no ConfigEdit.xml of an earlier fault gets into the
    // archive. An empty xml means an archive without that file; other.txt then keeps it from
    // having no entry at all.
    const auto pack = [&](const fs::path& file, const std::string& xml) {
        fs::remove_all(content);
        fs::create_directories(content);
        if (!xml.empty())
            std::ofstream(content / "ConfigEdit.xml") << xml;
        else
            std::ofstream(content / "other.txt") << "x";
        izav::CCompression().Compress(content, file, comment);
    };
    // make writes the broken file at the path it is given. reason leaves out the closing full
    // stop, which the comparison adds.
    struct Fault {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::string reason;
    };
    const std::vector<Fault> faults = {
        {"empty.viz", [](const fs::path& f) { std::ofstream{f}; }, "the file is empty"},
        {"text.viz", [](const fs::path& f) { std::ofstream(f) << "not an archive"; },
         "it is not a readable ZIP archive (Not a zip archive)"},
        {"cut.viz",
         [&](const fs::path& f) {
             // A ZIP archive keeps its directory at the end, so cutting the file in half loses it.
             // That is why this case gives the same reason as plain text. The spaces only give the
             // XML some length.
             pack(f, std::string(4000, ' ') + "<ConfigurationFile/>");
             fs::resize_file(f, fs::file_size(f) / 2);
         },
         "it is not a readable ZIP archive (Not a zip archive)"},
        {"nocomment.viz",
         [&](const fs::path& f) {
             // Goes round pack, which puts the comment on every archive it makes. The folder may
             // still hold files of the fault before; ConfigEdit.xml is overwritten.
             std::ofstream(content / "ConfigEdit.xml") << "<ConfigurationFile/>";
             izav::CCompression().Compress(content, f, "");
         },
         "the archive has no comment naming its kind"},
        {"noxml.viz", [&](const fs::path& f) { pack(f, ""); },
         "the archive holds no ConfigEdit.xml"},
        {"cutxml.viz", [&](const fs::path& f) { pack(f, "<ConfigurationFile>\n<Modules>"); },
         "ConfigEdit.xml is no well-formed XML: Start-end tags mismatch on line 2, position 9"},
        {"other.viz", [&](const fs::path& f) { pack(f, "<Something/>"); },
         "ConfigEdit.xml holds no ConfigurationFile element"},
    };
    for (const Fault& fault : faults) {
        const fs::path file = m_home.Root() / fault.name;
        fault.make(file);
        // Forgets the messages of the fault before, so the text compared below can only come from
        // this file.
        m_notifier.Clear();
        m_frame->OpenFileByPath(file.string());
        PumpUntilIdle();
        EXPECT_TRUE(Documents().empty()) << fault.name;
        // Fatal, since back() on an empty history is undefined. The other checks let the loop go
        // on to the next fault.
        ASSERT_FALSE(m_notifier.History().empty()) << fault.name;
        EXPECT_EQ(m_notifier.History().back().text, "Could not load the configuration file.\n\n" +
                                                        file.string() + ":\n" + fault.reason + ".")
            << fault.name;
    }
}

TEST_F(OpenFiles, AFailedOpenLeavesTheMessagePaneIdle) {
    // The status bar's clock ticks while the refusal is on the screen.
    struct TickingNotifier : izav::test::ScriptedNotifier {
        // Null until the test sets it; without a bar the notifier behaves like its base.
        CStatusBarPosition* bar = nullptr;
        using ScriptedNotifier::MessageBox;
        // Refreshes the panes before it answers, which is the moment when a real message box would
        // be open and the timer still running.
        MsgAnswer MessageBox(const izav::CMessageText& text, izav::MsgButtons buttons,
                             izav::MsgIcon icon, const std::string& caption) override {
            if (bar)
                bar->RefreshPanes();
            return ScriptedNotifier::MessageBox(text, buttons, icon, caption);
        }
    } ticking;
    CStatusBarPosition* bar = m_frame->GetStatusBarPosition();
    ASSERT_NE(bar, nullptr);
    ticking.bar = bar;
    const fs::path text = m_home.Root() / "note.viz";
    std::ofstream(text) << "not an archive";
    m_frame->OpenFileByPath(text.string());
    // Checked without pumping first: this refusal has already been shown when OpenFileByPath
    // returns.
    ASSERT_EQ(ticking.Texts().size(), 1u);
    // rfind with position 0 only looks at the start of the text, so the reason that follows is
    // left out of the comparison.
    EXPECT_EQ(ticking.Texts()[0].rfind("Could not load the configuration file.", 0), 0u);
    bar->RefreshPanes(); // the next tick
    // Neither the load nor the refusal may leave its text in the pane once the clock ticks again.
    EXPECT_EQ(bar->GetStatusText(CStatusBarPosition::kPaneMessage), "Ready");
}

TEST_F(OpenFiles, AConvertedFileOfANewerFormatIsRefusedWith61456) {
    const fs::path content = m_home.Root() / "content";
    fs::create_directories(content);
    std::ofstream(content / "ConfigEdit.xml") << "<Root/>";
    const fs::path path = m_home.Root() / "newer.viz";
    izav::CCompression zip;
    // Type 100 marks the converted file and 4.0 lies above the current 3.100, the pair that the
    // gate answers with RefuseImportedNewer. The message is the bare text, without file name or
    // reason, unlike the faults above.
    ASSERT_TRUE(zip.Compress(content, path, "Type:100\nVersion:004.000\n"));
    m_frame->OpenFileByPath(path.string());
    PumpUntilIdle();
    EXPECT_TRUE(Documents().empty());
    ASSERT_EQ(m_notifier.History().size(), 1u);
    EXPECT_EQ(m_notifier.History()[0].text, "Could not load the configuration file.");
    EXPECT_EQ(m_notifier.History()[0].icon, izav::MsgIcon::Warning);
}

TEST_F(OpenFiles, TheRecoveredFileOpensUntitledModifiedAndOffTheRecentList) {
    // An ordinary saved file serves as the recovery file; what sets it apart is being opened
    // through OpenRecoveredFile.
    const fs::path path = SavedConfiguration("recovery.viz");
    ASSERT_FALSE(m_frame->IsRecoveryOpened());
    ASSERT_TRUE(m_frame->OpenRecoveredFile(path.string()));
    PumpUntilIdle();
    ASSERT_EQ(Documents().size(), 1u);
    // The document does not take over the path it was read from, so a plain save cannot go to the
    // recovery file unnoticed.
    EXPECT_EQ(Documents()[0]->GetFileName(), "Untitled.viz");
    EXPECT_TRUE(Documents()[0]->GetModified());
    EXPECT_TRUE(m_app.recent.empty());
    EXPECT_TRUE(m_frame->IsRecoveryOpened()); // the next save asks for a name
    EXPECT_FALSE(m_frame->IsWelcomeAllowed());
    // The file outlives the opening (a second crash finds it) and goes when
    // the user closes its document.
    EXPECT_TRUE(fs::exists(path));
    // Without this, closing would ask whether to save the recovered document.
    Documents()[0]->SetModified(false);
    m_manager->CloseDocuments(true);
    PumpUntilIdle();
    EXPECT_TRUE(Documents().empty());
    EXPECT_FALSE(fs::exists(path));

    // A recovery file that does not open leaves no mark behind.
    m_frame->ClearRecoveryOpened();
    // The mark was cleared just before, so finding it unset afterwards shows that the failed
    // opening did not set it.
    EXPECT_FALSE(m_frame->OpenRecoveredFile((m_home.Root() / "gone.viz").string()));
    EXPECT_FALSE(m_frame->IsRecoveryOpened());
}

// The texts of a File menu from its first recent entry to Exit.
std::vector<std::string> TailOfFileMenu(wxMenuBar* bar) {
    std::vector<std::string> texts;
    if (!bar || bar->GetMenuCount() == 0)
        return texts;
    wxMenu* file = bar->GetMenu(0);
    bool inRecent = false;
    for (wxMenuItem* item : file->GetMenuItems()) {
        // Once the first recent entry is met, inRecent stays true, so everything after it is
        // taken, separators as "-". A menu without recent entries gives an empty result even
        // though it has an Exit.
        inRecent = inRecent || item->GetId() == wxID_FILE1;
        if (inRecent)
            texts.push_back(item->IsSeparator() ? "-" : item->GetItemLabel().utf8_string());
    }
    return texts;
}

// Goes from the document to its wxWidgets counterpart and takes the first view whose frame is an
// MDI child. Null means that the configuration has no window.
wxMDIChildFrame* FrameOf(CDocRIV4100* doc) {
    izav::CWxDocRIV4100* wxdoc = izav::CWxDocRIV4100::Of(doc);
    if (!wxdoc)
        return nullptr;
    for (wxView* view : wxdoc->GetViewsVector())
        if (auto* frame = dynamic_cast<wxMDIChildFrame*>(view->GetFrame()))
            return frame;
    return nullptr;
}

TEST_F(OpenFiles, AConfigurationWindowBringsItsMenuWithTheRecentFilesBeforeExit) {
    const fs::path a = SavedConfiguration("a.viz");
    // The ampersand is there for the menu labels, where a single one would mark a mnemonic.
    const fs::path b = SavedConfiguration("b&c.viz");
    EXPECT_TRUE(TailOfFileMenu(m_frame->GetMenuBar()).empty());
    m_frame->OpenFileByPath(a.string());
    m_frame->OpenFileByPath(b.string());
    PumpUntilIdle();
    ASSERT_EQ(Documents().size(), 2u);
    // b was opened last and so stands first. Its label comes from RecentFileLabel, which doubles
    // the ampersand; the entry of a is written out to pin the format.
    const std::vector<std::string> tail = {izav::RecentFileLabel(0, b.string()), "&2 " + a.string(),
                                           "-", "E&xit"};
    EXPECT_EQ(TailOfFileMenu(m_frame->GetMenuBar()), tail);
    EXPECT_NE(tail[0].find("b&&c.viz"), std::string::npos); // no mnemonic from the name

    // Each window has menu 137, with Edit and the same entries.
    wxMDIChildFrame* frameA = FrameOf(Documents()[0]);
    wxMDIChildFrame* frameB = FrameOf(Documents()[1]);
    ASSERT_NE(frameA, nullptr);
    ASSERT_NE(frameB, nullptr);
    for (wxMDIChildFrame* frame : {frameA, frameB}) {
        ASSERT_NE(frame->GetMenuBar(), nullptr);
        EXPECT_NE(frame->GetMenuBar()->FindMenu("Edit"), wxNOT_FOUND);
        EXPECT_NE(frame->GetMenuBar()->FindMenu("Layout"), wxNOT_FOUND);
        EXPECT_EQ(TailOfFileMenu(frame->GetMenuBar()), tail);
    }
    EXPECT_EQ(m_frame->GetMenuBar()->FindMenu("Edit"), wxNOT_FOUND);
    // The active window's menu is the one shown.
    EXPECT_TRUE(izav::test::PumpUntil([&] {
        // Exactly one of the three menu bars may be visible, and b was opened last. The condition
        // is polled because the bars may change over only after some events.
        return !m_frame->GetMenuBar()->IsShown() && frameB->GetMenuBar()->IsShown() &&
               !frameA->GetMenuBar()->IsShown();
    }));

    // Its recent entry activates the other window, as the main menu's does.
    wxCommandEvent pick(wxEVT_MENU, wxID_FILE1 + 1);
    // The event starts at b's frame and carries the second recent entry, which is a, so choosing
    // it has to move the activation from one window to the other.
    pick.SetEventObject(frameB);
    frameB->ProcessWindowEvent(pick);
    PumpUntilIdle();
    EXPECT_TRUE(m_notifier.History().empty());
    EXPECT_EQ(Documents().size(), 2u);
    EXPECT_EQ(m_frame->GetActiveChild(), frameA);

    // A file leaving the list leaves every menu.
    m_app.RemoveFromRecentFileList(a.string());
    // Three lines remain of four: the entry of b, the separator and Exit.
    EXPECT_EQ(TailOfFileMenu(frameA->GetMenuBar()).size(), 3u);
    EXPECT_EQ(TailOfFileMenu(m_frame->GetMenuBar()).size(), 3u);

    // With the windows gone the main window's own menu comes back.
    for (CDocRIV4100* doc : Documents())
        doc->SetModified(false);
    // The marks were cleared above, so that closing asks nothing and the menu bar is the only
    // thing left to wait for.
    m_manager->CloseDocuments(true);
    EXPECT_TRUE(izav::test::PumpUntil([&] { return m_frame->GetMenuBar()->IsShown(); }));
}

TEST_F(OpenFiles, CancelInTheSecondOfThreeWindowsKeepsItAndTheThird) {
    std::vector<fs::path> paths;
    for (const char* name : {"one.viz", "two.viz", "three.viz"})
        paths.push_back(SavedConfiguration(name));
    for (const fs::path& p : paths)
        m_frame->OpenFileByPath(p.string());
    PumpUntilIdle();
    ASSERT_EQ(Documents().size(), 3u);
    // All three are modified, so each would ask when it is closed. The number of questions then
    // tells how far the closing went.
    for (CDocRIV4100* doc : Documents())
        doc->SetModified(true);
    m_notifier.Answer(MsgAnswer::No);     // one: closed without saving
    m_notifier.Answer(MsgAnswer::Cancel); // two: closing stops here

    // False reports that the closing was stopped. The first window is gone by then and does not
    // come back.
    EXPECT_FALSE(m_frame->CloseMainFrame());
    PumpUntilIdle();
    EXPECT_EQ(m_notifier.History().size(), 2u); // three was not asked
    ASSERT_EQ(Documents().size(), 2u);
    EXPECT_EQ(Documents()[0]->GetFileName(), paths[1].string());
    EXPECT_EQ(Documents()[1]->GetFileName(), paths[2].string());
    for (CDocRIV4100* doc : Documents()) {
        // The cancel must leave no trace of closing: the two documents keep their changes, are not
        // marked as closing and still have their windows.
        EXPECT_TRUE(doc->GetModified());
        EXPECT_FALSE(doc->IsClosing());
        EXPECT_NE(FrameOf(doc), nullptr);
    }
    EXPECT_TRUE(m_frame->IsShown());
    // What was not saved is still on the disk as it was.
    EXPECT_TRUE(fs::is_regular_file(paths[0]));
}

} // namespace
