/*
 * Drives a document through the work done before a configuration is saved or sent: completing the
 * watch device's buttons, giving actionless buttons and home keys a short delay, and running the
 * download job against a fake link. The DownloadTest fixture starts from a new document with a
 * file name and a connection setting; the notifier records messages, the link records transfers
 * and the application log records view and status calls. Additions to the model are checked
 * through the undo history, where one run has to be one entry, and through text dumps taken before
 * and after. The download tests also check the working folders on disk, which have to be empty
 * again once the job ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/documents/commands.h"
#include "editor/documents/commit.h"
#include "editor/documents/communicator.h"
#include "editor/documents/doc_files.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/job_runner.h"
#include "editor/documents/progress_jobs.h"
#include "editor/documents/undo_element.h"
#include "editor/files/factory.h"
#include "editor/model/action.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/hardkey.h"
#include "editor/model/page_geometry.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_panel.h"
#include "platform/app_paths.h"
#include "platform/message_ids.h"
#include "platform/registry.h"
#include "platform/string_table.h"
#include "support/documents/doc_fixture.h"
#include "support/documents/fake_bitmap_resources.h"
#include "support/documents/fake_device_link.h"
#include "support/documents/history_checks.h"
#include "support/scripted_notifier.h"

namespace fs = std::filesystem;
using izav::test::DocFixture;
using izav::test::FakeDeviceLink;
using izav::test::FakeResources;
using izav::test::ScriptedNotifier;

namespace {

// The order matters as well as the content: tests compare whole lists with it, and START is looked
// up at index 10.
const std::vector<std::string> kAllLabels = {"1", "2", "3", "4",     "5",     "6",    "7",
                                             "8", "9", "0", "START", "ENTER", "DELAY"};

// Adds straight to the page, past the document's history, and gives the button no action. The page
// owns the button; the returned pointer is good as long as the page keeps it.
CWidgetButton* AddButton(CFolderPage* page, const std::string& label, int x = 0) {
    auto button = std::make_unique<CWidgetButton>();
    button->SetWidgetType(WIDGET_BUTTON);
    button->SetButtonType(21);
    button->SetLabel(label);
    button->SetDimension(10, 10, false);
    button->SetPosition(x, 0, false);
    CWidgetButton* raw = button.get();
    page->AddWidget(std::move(button));
    return raw;
}

// Follows the page's widget order and passes over widgets that are not buttons, so a comparison
// also checks the order in which buttons were added.
std::vector<std::string> LabelsOf(const CFolderPage* page) {
    std::vector<std::string> labels;
    for (int i = 0; i < page->GetNrOfWidgets(); ++i)
        if (const auto* b = dynamic_cast<const CWidgetButton*>(page->GetWidget(i)))
            labels.push_back(b->GetLabel());
    return labels;
}

// The comparison with 0.1f is exact, so the delay has to be stored as that very float and not as a
// computed value. Null gives false, because a dynamic_cast of null is null.
bool IsDummyDelay(const CAction* action) {
    const auto* delay = dynamic_cast<const CActionDelay*>(action);
    return delay && delay->GetActionType() == ACTION_DELAY && delay->GetDelay() == 0.1f;
}

// A missing folder counts as empty. It has to be tested first, since is_empty() throws for a path
// that does not exist.
bool IsEmptyFolder(const fs::path& folder) {
    return !fs::exists(folder) || fs::is_empty(folder);
}

// Shared ground for the tests: a new document, fakes for bitmaps, messages and the device link,
// and helpers that build devices and pages directly in the model.
class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.NewDocument();
        // Only a name; no file is written there. The download test expects its last part,
        // kitchen.viz, in the call to the link.
        doc().SetFileName("/home/user/configs/kitchen.viz");
        ASSERT_TRUE(izav::CRegistryStore::Instance().CreateKey(CRegistry::GetSettingsKey()));
        ASSERT_TRUE(CRegistry().SaveRegistryValue("Connection", 1));
    }
    CDocRIV4100& doc() { return *f.doc; }
    CFolderPage* HomePage() { return dynamic_cast<CFolderPage*>(doc().GetFolder(1)->GetFolder(0)); }
    // The device joins the document first and gets its pages afterwards through the raw pointer,
    // which stays valid because the move hands over ownership and not the object. Pages are
    // numbered from 1: AddDevice("TV", false, 1) makes "TV page 1".
    CFolderDevice* AddDevice(const std::string& name, bool watch, int pages) {
        auto device = std::make_unique<CFolderDevice>();
        device->SetFolderType(FOLDER_DEVICE);
        device->SetFolderName(name);
        device->SetWatchDevice(watch);
        CFolderDevice* raw = device.get();
        doc().AddFolder(std::move(device));
        for (int p = 0; p < pages; ++p) {
            auto page = std::make_unique<CFolderPage>();
            page->SetFolderType(FOLDER_PAGE);
            page->SetFolderName(name + " page " + std::to_string(p + 1));
            page->SetDimension(628, 468, false);
            raw->AddFolder(std::move(page));
        }
        return raw;
    }
    // Gives null when the folder at that index is not a page. The index has to exist.
    CFolderPage* PageOf(CFolderDevice* device, int index) {
        return dynamic_cast<CFolderPage*>(device->GetFolder(index));
    }

    DocFixture f;
    FakeResources resources;
    ScriptedNotifier notifier;
    FakeDeviceLink link;
};

// --- The watch-device check ---

TEST_F(DownloadTest, WithoutAWatchDeviceNothingIsShown) {
    // The device lacks the watch mark, so its empty page must be left alone, without a message or
    // a change.
    AddDevice("TV", false, 1);
    doc().CheckWatchDeviceButtons();
    EXPECT_TRUE(notifier.History().empty());
    EXPECT_FALSE(doc().GetModified());
}

TEST_F(DownloadTest, LabelsSpreadOverPagesInAnyCasePass) {
    CFolderDevice* watch = AddDevice("Watch", true, 2);
    for (int i = 0; i < 12; ++i)
        AddButton(PageOf(watch, 0), kAllLabels[static_cast<size_t>(i)], i * 12);
    // The thirteenth label stands on another page and in lower case. The check therefore has to
    // gather labels from all pages of the device and ignore case before it calls one missing.
    AddButton(PageOf(watch, 1), "delay");
    doc().CheckWatchDeviceButtons();
    EXPECT_TRUE(notifier.History().empty());
    EXPECT_FALSE(doc().GetModified());
    EXPECT_EQ(PageOf(watch, 0)->GetNrOfWidgets(), 12);
}

TEST_F(DownloadTest, AWatchDeviceWithoutPagesGetsOnePageAndAllButtons) {
    // With no page to put buttons on, the check has to make one first and then fill it in the
    // order of the labels.
    CFolderDevice* watch = AddDevice("Watch", true, 0);
    doc().CheckWatchDeviceButtons();

    ASSERT_EQ(watch->GetNrOfFolders(), 1);
    CFolderPage* page = PageOf(watch, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetFolderType(), FOLDER_PAGE);
    EXPECT_EQ(LabelsOf(page), kAllLabels);
    EXPECT_TRUE(doc().GetModified());
    EXPECT_EQ(notifier.Texts(),
              std::vector<std::string>{izav::LoadString(izav::IDS_WATCH_BUTTONS_MISSING)});
    // The tree learns of the page from the edit's hint; the layout is not asked.
    EXPECT_TRUE(f.app.log.Contains("Tree OnUpdate " + std::to_string(HINT_PAGE_INSERTED)));
    EXPECT_FALSE(f.app.log.Contains("AddNewPageAtEnd"));
    // One page and thirteen buttons make a single entry, so the user takes the whole addition back
    // with one Undo.
    EXPECT_EQ(doc().GetUndoRedo().GetNrOfElements(false), 1);
}

TEST_F(DownloadTest, OnlyTheMissingLabelsAreAddedToTheFirstPage) {
    // The present labels are on the second page, yet the missing ones go to the first. They arrive
    // as "0", "START", the order of the label list.
    CFolderDevice* watch = AddDevice("Watch", true, 2);
    for (const std::string& label : kAllLabels)
        if (label != "START" && label != "0")
            AddButton(PageOf(watch, 1), label);
    doc().CheckWatchDeviceButtons();
    EXPECT_EQ(LabelsOf(PageOf(watch, 0)), (std::vector<std::string>{"0", "START"}));
    EXPECT_EQ(notifier.History().size(), 1u);
}

// What one Save adds is one entry, also at the history's limit: it takes
// the place of the oldest entry only, and its Undo takes every button back.
TEST_F(DownloadTest, AtTheHistorysLimitTheAddedButtonsTakeOneEntry) {
    CFolderDevice* watch = AddDevice("Watch", true, 1);
    CUndoRedo& history = doc().GetUndoRedo();
    // Fills the history to its limit with numbered names, so that the entry left on top later
    // tells exactly which edits survived.
    for (int i = 0; i < history.GetMaxUndo(); ++i) {
        CCommit commit(doc());
        commit.Modify(UNDO_PAGE_NAME).SetFolderPageName("name " + std::to_string(i));
        commit.Push();
    }
    doc().CheckWatchDeviceButtons();
    EXPECT_EQ(LabelsOf(PageOf(watch, 0)), kAllLabels);
    ASSERT_EQ(history.GetNrOfElements(false), history.GetMaxUndo());
    // One Undo must empty the page again. Had each button taken its own entry, twelve would remain
    // and thirteen older edits would have been pushed out.
    doc().OnEditUndo();
    EXPECT_EQ(PageOf(watch, 0)->GetNrOfWidgets(), 0);
    // GetElement hands the entry over and so takes it out of the history. With a limit of N, the
    // Undo leaves N - 1 entries and this call N - 2, which the last line expects.
    std::unique_ptr<CUndoRedoElement> next = history.GetElement(false);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetFolderPageName(), "name " + std::to_string(history.GetMaxUndo() - 1));
    EXPECT_EQ(history.GetNrOfElements(false), history.GetMaxUndo() - 2);
}

TEST_F(DownloadTest, AWatchButtonIsBuiltAsTheFamilyDrawsIt) {
    // Sets a size of its own, so the 12 found on the button later must have come from the
    // registry.
    ASSERT_TRUE(CRegistry().SaveRegistryValue("Label-Font Size", 12));
    // The layout view's own free place is never asked: the page's geometry
    // decides, open or not.
    f.layout.freePlace = CPoint(100, 50);
    CFolderDevice* watch = AddDevice("Watch", true, 1);
    AddButton(PageOf(watch, 0), "other", 0);
    doc().InsertWatchDeviceButtons(PageOf(watch, 0), "ENTER");
    ASSERT_EQ(PageOf(watch, 0)->GetNrOfWidgets(), 2);
    const auto* b = dynamic_cast<const CWidgetButton*>(PageOf(watch, 0)->GetWidget(1));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetButtonType(), 21);
    EXPECT_EQ(b->GetLabel(), "ENTER");
    EXPECT_EQ(b->GetFontSize(), 12);
    EXPECT_EQ(b->GetTransparentColorIndex(), 15);
    EXPECT_EQ(b->GetTransparency(), 2);
    EXPECT_EQ(b->GetColor(BUTTON_ACTIVE_PRESSED), 0x000000u);
    EXPECT_EQ(b->GetColor(BUTTON_ACTIVE_RELEASED), 0xAAAAAAu);
    EXPECT_EQ(b->GetColorText(BUTTON_ACTIVE_PRESSED), 0x941100u);
    EXPECT_EQ(b->GetColorText(BUTTON_ACTIVE_RELEASED), 0x941100u);
    EXPECT_GE(b->GetBitmap(BUTTON_ACTIVE_PRESSED), 0);
    EXPECT_GE(b->GetBitmap(BUTTON_ACTIVE_RELEASED), 0);
    EXPECT_NE(b->GetBitmap(BUTTON_ACTIVE_PRESSED), b->GetBitmap(BUTTON_ACTIVE_RELEASED));
    // The button takes its size from the bitmap of the released state, 464, and not from the 10 by
    // 10 that the helper uses.
    EXPECT_EQ(b->GetDimension(false).GetWidth(), FakeResources::WidthOf(464));
    // Where the page's rule puts it beside the other button.
    CFolderPage beside;
    // Rebuilds the page as it was before the insertion and asks the geometry for a place of the
    // same size. Equal answers show that the button was given its final size before it was placed.
    beside.SetDimension(628, 468, false);
    AddButton(&beside, "other", 0);
    const CDimension size = b->GetDimension(false);
    EXPECT_EQ(b->GetPosition(false),
              izav::geometry::FreePlaceOnPage(beside, size.GetWidth(), size.GetHeight()));
    // The other button already stands at 0, 0, so that position would mean that the occupied space
    // was ignored.
    EXPECT_NE(b->GetPosition(false), CPoint(0, 0));
    // Pressed shows resource 462, released 464 (adding one again answers its index).
    EXPECT_EQ(b->GetBitmap(BUTTON_ACTIVE_PRESSED), doc().SetBitmap(462));
    EXPECT_EQ(b->GetBitmap(BUTTON_ACTIVE_RELEASED), doc().SetBitmap(464));
}

TEST_F(DownloadTest, AWatchButtonWhoseBitmapsAreMissingKeepsItsSize) {
    // With both bitmaps gone the index is -1 and there is no bitmap size to take, so the button
    // has to fall back on a width of 40.
    resources.missing[462] = true;
    resources.missing[464] = true;
    CFolderDevice* watch = AddDevice("Watch", true, 1);
    doc().InsertWatchDeviceButtons(PageOf(watch, 0), "1");
    const auto* b = dynamic_cast<const CWidgetButton*>(PageOf(watch, 0)->GetWidget(0));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetBitmap(BUTTON_ACTIVE_RELEASED), -1);
    EXPECT_EQ(b->GetDimension(false).GetWidth(), 40);
}

TEST(DownloadNoViewTest, WithoutViewsTheButtonsAreAddedThroughTheModel) {
    izav::test::TempHome home;
    FakeResources resources;
    ScriptedNotifier notifier;
    CDocRIV4100 doc;
    auto device = std::make_unique<CFolderDevice>();
    device->SetFolderType(FOLDER_DEVICE);
    device->SetWatchDevice(true);
    CFolderDevice* watch = device.get();
    // The device is the only folder and so sits at index 0. The check must find it there, without
    // relying on a root or a home device before it.
    doc.AddFolder(std::move(device));

    doc.CheckWatchDeviceButtons();

    ASSERT_EQ(watch->GetNrOfFolders(), 1);
    const auto* page = dynamic_cast<const CFolderPage*>(watch->GetFolder(0));
    EXPECT_EQ(LabelsOf(page), kAllLabels);
    EXPECT_EQ(notifier.History().size(), 1u);
    // Placed side by side on the page, none over another.
    for (int i = 0; i < page->GetNrOfWidgets(); ++i)
        for (int j = i + 1; j < page->GetNrOfWidgets(); ++j) {
            // Thirteen buttons give 13 * 12 / 2 = 78 pairs. Each pair has to differ in x or y.
            const CPoint a = page->GetWidget(i)->GetPosition(false);
            const CPoint b = page->GetWidget(j)->GetPosition(false);
            EXPECT_FALSE(a.x == b.x && a.y == b.y) << i << " " << j;
        }
    // A second check finds every button.
    notifier.Clear();
    // The check repeats without effect: the buttons it added itself satisfy it, so no second
    // message appears.
    doc.CheckWatchDeviceButtons();
    EXPECT_TRUE(notifier.History().empty());
}

TEST_F(DownloadTest, TheOpenPageViewIsToldOfTheAddedButtonsByTheEdit) {
    CFolderDevice* watch = AddDevice("Watch", true, 1);
    f.layout.OpenPage(PageOf(watch, 0), true);
    // Opening the page writes to the log too; clearing it leaves only what the check causes.
    f.app.log.Clear();
    doc().CheckWatchDeviceButtons();
    EXPECT_TRUE(f.app.log.Contains("Layout OnUpdate " + std::to_string(HINT_SELECTION_CHANGED)));
}

// What the check adds is one edit like any other: Undo takes exactly it
// back (not an older edit), Redo makes it again. Here the user had deleted
// START; the check puts a new one back; Undo takes the new one away, a
// second Undo brings the deleted one back.
class DownloadCheckHistory : public DownloadTest, public ::testing::WithParamInterface<int> {};

TEST_P(DownloadCheckHistory, WhatTheCheckAddsIsOneEditThatUndoTakesBack) {
    const int pages = GetParam();
    CFolderDevice* watch = AddDevice("Watch", true, pages);
    // Sets up the deleted START by hand: all thirteen buttons are added, then the one at index 10
    // is detached and given to an undo entry. With 0 pages this part is skipped and the check has
    // to make the page as well.
    if (pages == 1) {
        for (const std::string& label : kAllLabels)
            AddButton(PageOf(watch, 0), label);
        CFolderPage* page = PageOf(watch, 0);
        auto& del = doc().GetUndoRedo();
        auto entry = std::make_unique<CUndoRedoElement>();
        entry->SetElementType(UNDO_BUTTON_DELETE);
        const int start = 10; // "START"
        // The detached button moves into the entry, which keeps it alive until an Undo puts it
        // back. The page and index stored below tell where it belongs.
        entry->KeepWidget(page->DetachWidget(start), &doc());
        entry->SetFolderPage(page);
        entry->SetWidgetIndex(start);
        entry->SetDocBase(&doc());
        del.AddElement(std::move(entry), false, false);
    }
    const std::string before = izav::test::ModelSnapshot(doc());
    const int entries = doc().GetUndoRedo().GetNrOfElements(false);
    doc().CheckWatchDeviceButtons();
    const std::string after = izav::test::ModelSnapshot(doc());
    // Asserted, because the Undo and Redo comparisons would prove nothing if the check had changed
    // nothing.
    ASSERT_NE(after, before);
    EXPECT_EQ(doc().GetUndoRedo().GetNrOfElements(false), entries + 1);
    doc().OnEditUndo();
    EXPECT_EQ(izav::test::ModelSnapshot(doc()), before);
    doc().OnEditRedo();
    EXPECT_EQ(izav::test::ModelSnapshot(doc()), after);
    EXPECT_TRUE(izav::test::CheckLinkInvariant(doc()).empty());
    if (pages == 1) {
        // Starts from the redone state: the first Undo takes away the new START, the second
        // restores the deleted one at index 10, which gives the full list in its original order.
        doc().OnEditUndo();
        doc().OnEditUndo();
        EXPECT_EQ(LabelsOf(PageOf(watch, 0)), kAllLabels);
    }
}

// With a page whose START the user deleted, and with no page at all.
INSTANTIATE_TEST_SUITE_P(Pages, DownloadCheckHistory, ::testing::Values(1, 0));

TEST_F(DownloadTest, SaveRunsTheCheckAndSavesWhatItAdded) {
    const fs::path dir = izav::test::MakeTempDir("save");
    doc().SetFileName((dir / "watch.viz").string());
    // With a name and no untitled mark, the save goes straight to that file and no dialog has to
    // be answered.
    doc().SetUntitled(false);
    doc().SetModified(false);
    CFolderDevice* watch = AddDevice("Watch", true, 1);
    doc().OnCommand(ID_FILE_SAVE_DOC);
    EXPECT_EQ(PageOf(watch, 0)->GetNrOfWidgets(), 13);
    EXPECT_TRUE(fs::exists(dir / "watch.viz"));
    // The mark is clear although the check has just edited the document, because the buttons were
    // added before the file was written.
    EXPECT_FALSE(doc().GetModified());
    EXPECT_EQ(notifier.Texts(),
              std::vector<std::string>{izav::LoadString(izav::IDS_WATCH_BUTTONS_MISSING)});
    fs::remove_all(dir);
}

// A save the user does not let go ahead leaves no edit: the missing watch
// buttons are added only once the file dialog and the question about a file
// gone from disk have been answered, and then before the file is written.
enum class SaveWay { Save, SaveAs };
// One way through saving and its outcome. The field saved chooses which half of the expectations
// applies: buttons added and file written, or no trace at all.
struct WatchSaveCase {
    const char* name;
    SaveWay way;
    bool fileGone;            // another program deleted the saved file
    izav::MsgAnswer answer;   // to the question about it
    const char* dialogChoice; // the Save As dialog's file, or none (cancelled)
    bool saved;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages; without it the report would show the raw bytes of the struct.
void PrintTo(const WatchSaveCase& c, std::ostream* os) {
    *os << c.name;
}

class WatchButtonsAtSave : public DownloadTest,
                           public ::testing::WithParamInterface<WatchSaveCase> {};

TEST_P(WatchButtonsAtSave, AreAddedOnlyWhenTheSaveGoesAhead) {
    const WatchSaveCase c = GetParam();
    const fs::path dir = izav::test::MakeTempDir("watchsave");
    f.app.fileDialogs.answers.push_back((dir / "watch.viz").string());
    // A real first save makes the file the document's own, so that removing it afterwards raises
    // the question. It uses up the queued dialog answer.
    ASSERT_TRUE(doc().SaveFile(true));
    // Added after the first save; that save would otherwise have put the buttons in already.
    CFolderDevice* watch = AddDevice("Watch", true, 1); // made watch device by another means
    if (c.fileGone)
        fs::remove(dir / "watch.viz");
    if (c.dialogChoice)
        f.app.fileDialogs.answers.push_back((dir / c.dialogChoice).string());
    notifier.Clear();
    notifier.Answer(c.answer);
    // Taken after all preparation, so that a refused save can be compared with the exact state it
    // started from.
    const std::string before = izav::test::ModelSnapshot(doc());
    const int entries = doc().GetUndoRedo().GetNrOfElements(false);

    doc().OnCommand(c.way == SaveWay::Save ? ID_FILE_SAVE_DOC : ID_FILE_SAVEAS_DOC);

    // The order is part of the check: the question about the missing file comes first, and the
    // message about the buttons follows only if the save goes ahead.
    std::vector<std::string> expected;
    if (c.fileGone)
        expected.push_back(izav::FileGoneText((dir / "watch.viz").string()));
    if (c.saved) {
        expected.push_back(izav::LoadString(izav::IDS_WATCH_BUTTONS_MISSING));
        EXPECT_EQ(PageOf(watch, 0)->GetNrOfWidgets(), 13);
        EXPECT_EQ(doc().GetUndoRedo().GetNrOfElements(false), entries + 1);
        EXPECT_FALSE(doc().GetModified());
    } else {
        // A refused save must leave neither a changed model nor an entry in the history.
        EXPECT_EQ(izav::test::ModelSnapshot(doc()), before);
        EXPECT_EQ(doc().GetUndoRedo().GetNrOfElements(false), entries);
    }
    EXPECT_EQ(notifier.Texts(), expected);
    fs::remove_all(dir);
}

// In the cases that end without a save no file name is queued, so a file dialog comes back
// cancelled. The last case has its file in place and gets no question, only the message about the
// buttons.
INSTANTIATE_TEST_SUITE_P(
    Answers, WatchButtonsAtSave,
    ::testing::Values(
        WatchSaveCase{"goneCancel", SaveWay::Save, true, izav::MsgAnswer::Cancel, nullptr, false},
        WatchSaveCase{"goneNoThenNoName", SaveWay::Save, true, izav::MsgAnswer::No, nullptr, false},
        WatchSaveCase{"goneYes", SaveWay::Save, true, izav::MsgAnswer::Yes, nullptr, true},
        WatchSaveCase{"saveAsCancelled", SaveWay::SaveAs, false, izav::MsgAnswer::OK, nullptr,
                      false},
        WatchSaveCase{"saveAsChosen", SaveWay::SaveAs, false, izav::MsgAnswer::OK, "other.viz",
                      true},
        WatchSaveCase{"unchangedFile", SaveWay::Save, false, izav::MsgAnswer::OK, nullptr, true}),
    [](const ::testing::TestParamInfo<WatchSaveCase>& info) { return info.param.name; });

// --- The dummy delays ---

TEST_F(DownloadTest, DummyDelaysGoOnlyToActionlessButtonsAndHomeKeys) {
    // The cases side by side: a button without an action, one that already has a beep, one on an
    // ordinary device, and a panel, which is not a button and must be passed over.
    CWidgetButton* bare = AddButton(HomePage(), "bare");
    CWidgetButton* busy = AddButton(HomePage(), "busy", 20);
    auto beep = std::make_unique<CActionBeep>();
    beep->SetActionType(ACTION_BEEP);
    busy->AddAction(std::move(beep));
    CFolderDevice* tv = AddDevice("TV", false, 1);
    CWidgetButton* onDevice = AddButton(PageOf(tv, 0), "on device");
    auto panel = std::make_unique<CWidgetPanel>();
    panel->SetWidgetType(WIDGET_PANEL);
    HomePage()->AddWidget(std::move(panel));
    CFolder* home = doc().GetFolder(1);
    // Both devices need keys for the loops below to check anything; with none, the loops would
    // pass without a single comparison.
    ASSERT_GT(home->GetNrOfHardkeys(), 0);
    ASSERT_GT(tv->GetNrOfHardkeys(), 0);
    doc().SetModified(false);

    doc().AddDummyDelayAction();

    ASSERT_EQ(bare->GetNrOfActions(), 1);
    EXPECT_TRUE(IsDummyDelay(bare->GetAction(0)));
    // The new action must know its document, just as the ones a user adds through the editor's
    // model do.
    EXPECT_EQ(bare->GetAction(0)->GetDocument(), f.doc.get());
    ASSERT_EQ(busy->GetNrOfActions(), 1);
    EXPECT_EQ(busy->GetAction(0)->GetActionType(), ACTION_BEEP);
    ASSERT_EQ(onDevice->GetNrOfActions(), 1);
    EXPECT_TRUE(IsDummyDelay(onDevice->GetAction(0)));
    for (int k = 0; k < home->GetNrOfHardkeys(); ++k) {
        ASSERT_EQ(home->GetHardkey(k)->GetNrOfActions(), 1);
        EXPECT_TRUE(IsDummyDelay(home->GetHardkey(k)->GetAction(0)));
    }
    // Ordinary devices keep their keys empty although their buttons are filled: the rule for keys
    // applies to the home device alone.
    for (int k = 0; k < tv->GetNrOfHardkeys(); ++k)
        EXPECT_EQ(tv->GetHardkey(k)->GetNrOfActions(), 0);
    EXPECT_FALSE(doc().GetModified());

    // A second run adds nothing.
    doc().AddDummyDelayAction();
    // The first run's delay counts as an action, so the button is no longer empty and gets no
    // second one.
    EXPECT_EQ(bare->GetNrOfActions(), 1);
    EXPECT_EQ(home->GetHardkey(0)->GetNrOfActions(), 1);
}

// The delays are one edit: Undo takes them all back (no delay is left for
// an Undo of the edit that emptied a button to put an action beside), Redo
// makes them again, and a document showing its saved configuration still
// does.
TEST_F(DownloadTest, DummyDelaysAreOneEditThatUndoTakesBack) {
    CWidgetButton* bare = AddButton(HomePage(), "bare");
    CWidgetButton* onDevice = AddButton(PageOf(AddDevice("TV", false, 1), 0), "on device");
    CFolder* home = doc().GetFolder(1);
    ASSERT_GT(home->GetNrOfHardkeys(), 0);
    doc().SetModified(false);
    // DeepModelDump has to show actions, because they are all that differs between the two dumps.
    const std::string before = izav::test::DeepModelDump(doc());
    const int entries = doc().GetUndoRedo().GetNrOfElements(false);

    doc().AddDummyDelayAction();
    const std::string after = izav::test::DeepModelDump(doc());
    ASSERT_NE(after, before);
    // The delays on both pages and on the home device's keys share one entry.
    EXPECT_EQ(doc().GetUndoRedo().GetNrOfElements(false), entries + 1);
    EXPECT_FALSE(doc().GetModified());

    doc().OnEditUndo();
    EXPECT_EQ(izav::test::DeepModelDump(doc()), before);
    EXPECT_EQ(bare->GetNrOfActions(), 0);
    EXPECT_EQ(onDevice->GetNrOfActions(), 0);
    EXPECT_EQ(home->GetHardkey(0)->GetNrOfActions(), 0);
    doc().OnEditRedo();
    EXPECT_EQ(izav::test::DeepModelDump(doc()), after);
    EXPECT_FALSE(doc().GetModified());
    EXPECT_TRUE(izav::test::CheckLinkInvariant(doc()).empty());

    // Nothing left to fill: no edit at all.
    doc().AddDummyDelayAction();
    // An empty run must not leave an entry, or the next Undo would appear to do nothing.
    EXPECT_EQ(doc().GetUndoRedo().GetNrOfElements(false), entries + 1);
}

// A save's watch buttons and delays are one entry: one Undo takes both back.
TEST_F(DownloadTest, TheSavesWatchButtonsAndDelaysAreOneEdit) {
    const fs::path dir = izav::test::MakeTempDir("saveentry");
    doc().SetFileName((dir / "watch.viz").string());
    doc().SetUntitled(false);
    AddButton(HomePage(), "bare");
    AddDevice("Watch", true, 1);
    doc().SetModified(false);
    const std::string before = izav::test::DeepModelDump(doc());
    const int entries = doc().GetUndoRedo().GetNrOfElements(false);
    doc().OnCommand(ID_FILE_SAVE_DOC);
    ASSERT_TRUE(fs::exists(dir / "watch.viz"));
    EXPECT_EQ(doc().GetUndoRedo().GetNrOfElements(false), entries + 1);
    doc().OnEditUndo();
    EXPECT_EQ(izav::test::DeepModelDump(doc()), before);
    // After the Undo the document no longer matches the file just written, which holds the buttons
    // and delays, so it has to count as modified.
    EXPECT_TRUE(doc().GetModified());
    fs::remove_all(dir);
}

TEST(DownloadNoViewTest, DummyDelaysWithoutAHomeDevice) {
    izav::test::TempHome home;
    CDocRIV4100 doc;
    // Runs on less than a full tree, first without folders and then with the root alone; neither
    // may fail or add anything.
    doc.AddDummyDelayAction(); // no folders at all
    auto root = std::make_unique<CFolderHome>();
    root->SetFolderType(FOLDER_ROOT);
    doc.AddFolder(std::move(root));
    doc.AddDummyDelayAction();
    EXPECT_EQ(doc.GetNrOfFolders(), 1);
    // A device in the home device's place keeps its keys as they are.
    auto device = std::make_unique<CFolderDevice>();
    // The device stands at index 1, where the home device usually is, but has the type of an
    // ordinary one. Its keys stay empty, so the type decides and not the position.
    device->SetFolderType(FOLDER_DEVICE);
    CFolderDevice* raw = device.get();
    doc.AddFolder(std::move(device));
    ASSERT_GT(raw->GetNrOfHardkeys(), 0);
    doc.AddDummyDelayAction();
    for (int k = 0; k < raw->GetNrOfHardkeys(); ++k)
        EXPECT_EQ(raw->GetHardkey(k)->GetNrOfActions(), 0);
}

// --- The download job ---

TEST_F(DownloadTest, ASuccessfulDownloadSendsTheFileAndCleansUp) {
    CWidgetButton* bare = AddButton(HomePage(), "bare");
    std::string textAtTransfer;
    // The text is caught during the transfer, since the job may set others before and after it.
    link.onDownload = [&](const std::string&) { textAtTransfer = doc().GetProgressText().Utf8(); };
    // A leftover from an earlier run; the folder has to be empty at the end, so the clean-up
    // covers files the job did not make.
    std::ofstream(izav::WorkingFolder("DATA") / "stale.xml") << "old";
    doc().SetModified(false);

    doc().StartDownload();

    // The link notes this at the moment of the transfer. It cannot be checked afterwards, because
    // the working folders have been emptied by then.
    EXPECT_TRUE(link.sentFileExisted);
    EXPECT_EQ(link.Calls().back(),
              "DownloadCF " + CCommunicatorRIV4100::DownloadFile().string() + "||kitchen.viz");
    EXPECT_EQ(textAtTransfer, "Downloading...");
    const auto shown = notifier.History();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Download Ok");
    EXPECT_EQ(shown[0].caption, "Download");
    EXPECT_EQ(shown[0].icon, izav::MsgIcon::Information);
    EXPECT_TRUE(IsEmptyFolder(izav::WorkingFolder("DATA")));
    EXPECT_TRUE(IsEmptyFolder(izav::WorkingFolder("DATA_DOWNLOAD")));
    // StartDownload was called directly, so the job adds the delays itself and does not depend on
    // the command having done it.
    EXPECT_EQ(bare->GetNrOfActions(), 1);
    EXPECT_FALSE(doc().GetModified());
    // The configuration is written to a working file for the transfer, and the document must not
    // take over that file's name.
    EXPECT_EQ(doc().GetFileName(), "/home/user/configs/kitchen.viz");
}

TEST_F(DownloadTest, EveryDownloadReplacesTheRecoveryCopy) {
    const fs::path recovery = izav::WorkingFolder("RECOVERY");
    std::ofstream(recovery / "recovery.viz") << "an older copy";
    std::ofstream(recovery / "other.viz") << "left over";

    doc().StartDownload();

    ASSERT_TRUE(fs::exists(recovery / "recovery.viz"));
    // Reading the type through the factory shows that the old text was replaced by a real
    // configuration; the mere existence of the file would not.
    EXPECT_EQ(CFactory().GetDocumentType(recovery / "recovery.viz"), 4);
    EXPECT_FALSE(fs::exists(recovery / "other.viz"));
    EXPECT_EQ(std::distance(fs::directory_iterator(recovery), fs::directory_iterator()), 1);
    const auto firstSize = fs::file_size(recovery / "recovery.viz");

    // One more button changes the size of the saved configuration, so a different file size shows
    // that the second download wrote the copy anew.
    AddButton(HomePage(), "one more");
    doc().StartDownload();
    EXPECT_NE(fs::file_size(recovery / "recovery.viz"), firstSize);
}

// A working folder the download needs that was made a link becomes a real
// folder again: the download goes on, and what the link led to is untouched.
TEST_F(DownloadTest, AWorkingFolderThatIsALinkIsReplacedAndTheDownloadGoesOn) {
    const fs::path elsewhere = izav::test::MakeTempDir("data-elsewhere");
    std::ofstream(elsewhere / "keep.txt") << "precious";
    // Makes sure the application folder is the temporary one before the loop below removes folders
    // in it.
    ASSERT_EQ(izav::ApplicationFolder(), f.home.Home());
    for (const char* name : {"DATA", "DATA_DOWNLOAD", "RECOVERY"}) {
        const fs::path folder = f.home.Home() / izav::WorkingFolderName(name);
        // The real folder has to go first, since a link cannot be created where something already
        // exists.
        fs::remove_all(folder);
        fs::create_directory_symlink(elsewhere, folder);
    }

    doc().StartDownload();

    EXPECT_EQ(notifier.Texts(), std::vector<std::string>{"Download Ok"});
    EXPECT_EQ(link.CallsNamed("DownloadCF"), 1);
    for (const char* name : {"DATA", "DATA_DOWNLOAD", "RECOVERY"})
        EXPECT_FALSE(fs::is_symlink(f.home.Home() / izav::WorkingFolderName(name))) << name;
    EXPECT_TRUE(fs::exists(izav::WorkingFolder("RECOVERY") / "recovery.viz"));
    // The folder behind the links still holds just keep.txt: the job neither emptied it nor wrote
    // into it.
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), {}), 1);
    fs::remove_all(elsewhere);
}

// The download's working file has no folder to go to (a file of that name
// stands there): the folder is named, once, and nothing is written elsewhere.
TEST_F(DownloadTest, AWorkingFolderThatCannotBeMadeShowsOneFileError) {
    ASSERT_EQ(izav::ApplicationFolder(), f.home.Home());
    const fs::path folder = f.home.Home() / "DATA_DOWNLOAD";
    fs::remove_all(folder);
    // An ordinary file under the folder's name keeps the folder from being created.
    std::ofstream(folder) << "not a folder";

    doc().StartDownload();

    const auto shown = notifier.History();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              "An unexpected file error occurred while accessing " + folder.string() + ".");
    EXPECT_EQ(shown[0].icon, izav::MsgIcon::Warning);
    // The error has to end the job before the link is used at all.
    EXPECT_TRUE(link.Calls().empty());
    // The name is relative and so refers to the current directory, where a file would land if its
    // folder part came out empty.
    EXPECT_FALSE(fs::exists("configedit.viz"));
}

TEST_F(DownloadTest, AFailedTransferShowsOnlyTheLinkError) {
    // With this value the job ends before the transfer: the link's own error is the one message,
    // no "Download Ok" follows, and the working folders are emptied all the same.
    link.broadcast = 0;
    doc().StartDownload();
    EXPECT_EQ(notifier.Texts(), std::vector<std::string>{link.lastError});
    EXPECT_EQ(link.CallsNamed("DownloadCF"), 0);
    EXPECT_TRUE(IsEmptyFolder(izav::WorkingFolder("DATA")));
    EXPECT_TRUE(IsEmptyFolder(izav::WorkingFolder("DATA_DOWNLOAD")));
}

TEST_F(DownloadTest, ProgressTextsFollowTheSteps) {
    std::vector<std::string> texts;
    link.onDownload = [&](const std::string&) { texts.push_back(doc().GetProgressText().Utf8()); };
    link.progress = 37;
    // The document passes on the link's progress figure as it is, even before a download is
    // started.
    EXPECT_EQ(doc().GetProgressValue(), 37);
    doc().StartDownload();
    EXPECT_EQ(texts, std::vector<std::string>{"Downloading..."});
    // The last text set before the transfer names the search.
    link.broadcast = 0;
    // The job now stops ahead of the transfer, so the text of the search is the last one set and
    // can be read after the job has ended.
    doc().StartDownload();
    EXPECT_EQ(doc().GetProgressText(), "Looking for Vevarud's...");
}

// Stands in for the progress dialog: it notes the type of each job and runs it to its end before
// returning. A host that did not run the job would leave the download undone.
class RecordingHost : public izav::IProgressHost {
public:
    int RunModal(CJobRunner& job) override {
        codes.push_back(job.GetProgressType());
        return job.RunBlocking();
    }
    std::vector<int> codes;
};

TEST_F(DownloadTest, TheCommandRunsTheDownloadJobBetweenItsStatusTexts) {
    RecordingHost host;
    {
        // The inner block ends the host's installation before the checks, and the host is declared
        // outside it so that it outlives its registration.
        izav::CScopedProgressHost installed(&host);
        AddDevice("Watch", true, 0);
        EXPECT_TRUE(doc().OnCommand(ID_DOWNLOAD));
    }

    EXPECT_EQ(host.codes, std::vector<int>{PROG_DOWNLOAD});
    const auto& calls = f.app.log.calls;
    ASSERT_GE(calls.size(), 2u);
    // The first and last entries are compared and not the whole log, because the check's own view
    // updates fall between the two status texts.
    EXPECT_EQ(calls.front(), "Status Downloading...");
    EXPECT_EQ(calls.back(), "Status Ready");
    // The check ran before the job: its message comes first.
    const auto texts = notifier.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], izav::LoadString(izav::IDS_WATCH_BUTTONS_MISSING));
    EXPECT_EQ(texts[1], "Download Ok");
}

// The command adds the delays before the job, as one edit that Undo takes
// back; a document that showed its saved configuration still does.
TEST_F(DownloadTest, TheCommandsDelaysAreAnEditThatKeepsTheSavedMark) {
    CWidgetButton* bare = AddButton(HomePage(), "bare");
    doc().SetModified(false);
    const int entries = doc().GetUndoRedo().GetNrOfElements(false);
    EXPECT_TRUE(doc().OnCommand(ID_DOWNLOAD));
    ASSERT_EQ(bare->GetNrOfActions(), 1);
    EXPECT_FALSE(doc().GetModified());
    // The command and the job both see to the delays, yet only one entry appears: the job finds
    // every button already filled.
    EXPECT_EQ(doc().GetUndoRedo().GetNrOfElements(false), entries + 1);
    doc().OnEditUndo();
    EXPECT_EQ(bare->GetNrOfActions(), 0);
}

TEST_F(DownloadTest, TheCommandNeedsTheMainFrame) {
    // Without a main frame the command has to give up before it reaches the link.
    f.app.hasMainFrame = false;
    doc().OnDownload();
    EXPECT_TRUE(link.Calls().empty());
}

} // namespace
