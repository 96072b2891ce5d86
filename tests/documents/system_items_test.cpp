/*
 * Exercises inserting and removing the built-in items of the system page: buttons, panels and
 * status fields, each chosen by a number code. The fixture builds a document with system pages,
 * and the tests then look at the resulting widgets, the presence flags, the modified mark and the
 * calls logged by the fake application. Two parameterized suites hold the expected properties and
 * bitmaps for each code. The others cover refusals, zoom, and what a removal must clean up in
 * history, selection, frames and bitmaps. Closing tests cover the page icon change and the message
 * given on a first save.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "editor/documents/doc_riv4100.h"
#include "editor/model/image_services.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/model/widget_status_field.h"
#include "platform/message_ids.h"
#include "platform/registry.h"
#include "platform/string_table.h"
#include "support/documents/doc_fixture.h"
#include "support/documents/fake_bitmap_resources.h"
#include "support/scripted_notifier.h"

using izav::test::DocFixture;
using izav::test::FakeResources;

namespace {

// Gives each test a new document with system pages. The pointer to the system page is borrowed
// from that document and valid only as long as the fixture's document lives.
class SystemItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.NewDocument();
        system = f.AddSystemPages();
    }
    CDocRIV4100& Doc() { return *f.doc; }
    // A new item goes on top of the page, which is the highest index. The page must hold at least
    // one widget, or the index would be -1.
    CWidget* Last() { return system->GetWidget(system->GetNrOfWidgets() - 1); }
    // Picks the insert method by code range, as each one accepts only its own kind: 2 goes to the
    // buttons, 8 to the panels and 12 to the status fields.
    void Insert(int code) {
        if (code <= 2)
            Doc().InsertSystemButtons(code);
        else if (code <= 9)
            Doc().InsertSystemPanels(code);
        else
            Doc().InsertSystemItems(code);
    }
    // Collects the codes whose flag is set in ascending order, so results can be compared with a
    // sorted list whatever the order of insertion.
    std::vector<int> PresentFlags() {
        std::vector<int> set;
        for (int c = 0; c < CDocRIV4100::kNrOfSystemItemCodes; ++c)
            if (Doc().GetSystemItemPresent(c))
                set.push_back(c);
        return set;
    }

    DocFixture f;
    CFolderPage* system = nullptr;
};

TEST(SystemItemsWithoutSystemPage, EveryOperationDoesNothing) {
    DocFixture f;
    CDocRIV4100& doc = f.NewDocument();
    for (int code : {0, 1, 2})
        doc.InsertSystemButtons(code);
    doc.InsertSystemPanels(8);
    doc.InsertSystemItems(10);
    doc.RemoveSystemItem(10);
    // Both queries are asked for each code, since one reports on the items and the other on the
    // flags, and neither may fail without a system page.
    for (int code = 0; code < 16; ++code) {
        EXPECT_FALSE(doc.IsSystemItemPresent(code));
        EXPECT_FALSE(doc.GetSystemItemPresent(code));
    }
    EXPECT_TRUE(f.app.log.calls.empty());
    EXPECT_FALSE(doc.GetModified());
    EXPECT_EQ(doc.GetSystemPage(), nullptr);
}

struct ItemCase {
    int code;
    int gid;
    CPoint position;
    int transparency;
    int transparentIndex;
    // Null stands for an empty label. It is compared for status fields only, so for buttons and
    // panels it has no effect.
    const char* sample;
    int fontSize;
};
class SystemItemTable : public SystemItemsTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(SystemItemTable, InsertsTheItemOfTheTableOnTopOfThePage) {
    const ItemCase c = GetParam();
    Insert(c.code);
    ASSERT_EQ(system->GetNrOfWidgets(), 1);
    CWidget* item = Last();
    EXPECT_EQ(item->GetDocument(), &Doc());
    EXPECT_EQ(item->GetParentFolder(), system);
    EXPECT_EQ(item->GetGID(), c.gid);
    // The argument false asks for the place without zoom; the test at zoom two shows how the two
    // answers differ.
    EXPECT_EQ(item->GetPosition(false), c.position);
    EXPECT_EQ(item->GetTransparency(), c.transparency);
    EXPECT_EQ(item->GetTransparentColorIndex(), c.transparentIndex);
    EXPECT_EQ(item->GetFontSize(), c.fontSize);
    if (c.code <= 2) {
        auto* button = dynamic_cast<CWidgetButton*>(item);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetButtonType(), c.code);
        EXPECT_EQ(button->GetColor(0), 0xAAAAAAu);
        EXPECT_EQ(button->GetColorText(0), 0x000000u);
        EXPECT_EQ(button->GetColor(1), 0x000000u);
        EXPECT_EQ(button->GetColorText(1), 0xFFFFFFu);
        EXPECT_EQ(item->GetDimension(false), CDimension(10, 10)); // no bitmap resources
    } else if (c.code <= 9) {
        auto* panel = dynamic_cast<CWidgetPanel*>(item);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetPanelType(), c.code);
        EXPECT_EQ(panel->GetColor(), 0xAAAAAAu);
    } else {
        auto* field = dynamic_cast<CWidgetStatusField*>(item);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetStatusFieldType(), c.code);
        EXPECT_EQ(field->GetLabel(), c.sample ? c.sample : "");
        // Without bitmap resources a status field falls back to 5 by 5, whereas a button falls
        // back to 10 by 10.
        EXPECT_EQ(item->GetDimension(false), CDimension(5, 5));
    }
    EXPECT_TRUE(Doc().IsSystemItemPresent(c.code));
    EXPECT_TRUE(Doc().GetModified());
}
// The values follow the field order of ItemCase. Code 10, for example, must give a field with GID
// 256 at 73, 46, transparency 1, transparent index 15 and the label "12:00pm" in font size 8.
INSTANTIATE_TEST_SUITE_P(Codes, SystemItemTable,
                         ::testing::Values(ItemCase{0, 1046, {2, 10}, 1, 15, nullptr, 10},
                                           ItemCase{1, 1045, {204, 11}, 1, 15, nullptr, 10},
                                           ItemCase{2, 1282, {45, 13}, 0, 15, nullptr, 10},
                                           ItemCase{8, -1, {38, 6}, 0, 15, nullptr, 10},
                                           ItemCase{9, 1056, {2, 10}, 0, -1, nullptr, 10},
                                           ItemCase{10, 256, {73, 46}, 1, 15, "12:00pm", 8},
                                           ItemCase{11, 257, {9, 46}, 1, 15, "Sat Jan 01", 8},
                                           ItemCase{12, 259, {173, 7}, 0, 15, "1/1", 10},
                                           ItemCase{13, 260, {66, 7}, 0, 15, nullptr, 10},
                                           ItemCase{14, 258, {210, 46}, 0, 10, nullptr, 10},
                                           ItemCase{15, 263, {43, 0}, 0, 15, nullptr, 10}),
                         [](const auto& info) { return "Code" + std::to_string(info.param.code); });

// The bitmap resources of each item, in state order (released, then pressed
// or the further states).
struct BitmapCase {
    int code;
    std::vector<int> resources;
};
class SystemItemBitmaps : public SystemItemsTest, public ::testing::WithParamInterface<BitmapCase> {
protected:
    FakeResources resources; // every resource loads, each one its own picture
};

TEST_P(SystemItemBitmaps, EachStateShowsItsResource) {
    const BitmapCase c = GetParam();
    Insert(c.code);
    ASSERT_EQ(system->GetNrOfWidgets(), 1);
    CWidget* item = Last();
    std::vector<int> shown;
    if (auto* panel = dynamic_cast<CWidgetPanel*>(item))
        shown.push_back(panel->GetPanelBitmap());
    else
        for (int state = 0; state < static_cast<int>(c.resources.size()); ++state)
            shown.push_back(item->GetBitmap(state));
    // Adding a resource again answers the index of its stored picture.
    std::vector<int> expected;
    // This runs after the insert on purpose. If the item had stored another picture, the resource
    // would get a new index here and the lists would differ; comparing them in order also catches
    // two states that were swapped.
    for (int resource : c.resources)
        expected.push_back(Doc().SetBitmap(resource));
    EXPECT_EQ(shown, expected);
    if (c.code <= 9) { // the first bitmap's size, at zoom 1.0
        // The size comes from the first resource alone: for code 0 that is the width of 357, and
        // 409 has no say in it.
        EXPECT_EQ(item->GetDimension(false),
                  CDimension(12, FakeResources::WidthOf(c.resources[0])));
    }
}
INSTANTIATE_TEST_SUITE_P(Codes, SystemItemBitmaps,
                         ::testing::Values(BitmapCase{0, {357, 409}}, BitmapCase{1, {359, 408}},
                                           BitmapCase{2, {353, 411}}, BitmapCase{8, {412}},
                                           BitmapCase{9, {360}}, BitmapCase{10, {363, 414}},
                                           BitmapCase{11, {356, 415}}, BitmapCase{12, {361, 416}},
                                           BitmapCase{13, {358, 413}},
                                           BitmapCase{14, {354, 417, 418, 419, 420}},
                                           BitmapCase{15, {424, 425, 426}}),
                         [](const auto& info) { return "Code" + std::to_string(info.param.code); });

TEST_F(SystemItemsTest, InsertOpensThePageAndRepaintsWhatShowsIt) {
    f.layout.OpenPage(dynamic_cast<CFolderPage*>(f.doc->GetFolder(1)->GetFolder(0)), true);
    f.app.frame.OpenSheet(true);
    // Drops the calls logged while the setup opened the home page and the sheet, so the list below
    // holds just what the insert caused.
    f.app.log.Clear();
    Doc().InsertSystemItems(12);
    // The whole list is compared, so an extra, missing or reordered call fails the test. The page
    // has to be opened and its tab made active before its widgets are added, placed and painted.
    EXPECT_EQ(f.app.log.calls,
              (std::vector<std::string>{
                  "OpenPage System page show=1", "SetActiveTab 4", "InvalidateTitle Home Page",
                  "InvalidateTitle System page", "AddAllWidgets System page",
                  "RepositionWidgets System page", "Invalidate System page"}));
}

TEST(SystemItemsWithoutLayoutView, NothingIsInsertedOrRemoved) {
    // Like the merge's temporary document: system pages, but no views.
    izav::test::FakeApplication app;
    CDocRIV4100 doc;
    auto root = std::make_unique<CFolderHome>();
    for (int type : {11, 12, 6}) {
        auto page = std::make_unique<CFolderPage>();
        page->SetFolderType(type);
        root->AddFolder(std::move(page));
    }
    doc.AddFolder(std::move(root));
    // Makes sure a system page exists, so that the calls below do nothing for lack of a layout
    // view and not for the reason tested in EveryOperationDoesNothing.
    ASSERT_NE(doc.GetSystemPage(), nullptr);
    doc.InsertSystemItems(10);
    doc.RemoveSystemItem(10);
    EXPECT_EQ(doc.GetSystemPage()->GetNrOfWidgets(), 0);
    EXPECT_FALSE(doc.GetModified());
}

TEST_F(SystemItemsTest, ActivityAddsThreeItemsAndSetsOnlyItsFlag) {
    Doc().InsertSystemPanels(8);
    Doc().InsertSystemButtons(2);
    Doc().InsertSystemItems(15);
    EXPECT_EQ(system->GetNrOfWidgets(), 3);
    // Three items are on the page but one flag is set. GetSystemItemPresent therefore says nothing
    // about codes 8 and 2, although IsSystemItemPresent finds such items when they are inserted,
    // as SystemItemTable shows.
    EXPECT_EQ(PresentFlags(), std::vector<int>{15});
    for (int code : {8, 2, 15})
        Doc().RemoveSystemItem(code);
    EXPECT_EQ(system->GetNrOfWidgets(), 0);
    EXPECT_TRUE(PresentFlags().empty());
}

TEST_F(SystemItemsTest, TimeAddsTimeAndDate) {
    Doc().InsertSystemItems(10);
    Doc().InsertSystemItems(11);
    EXPECT_EQ(PresentFlags(), (std::vector<int>{10, 11}));
}

TEST_F(SystemItemsTest, AFullPageRefusesWithoutAMessage) {
    izav::test::ScriptedNotifier prompt;
    Doc().InsertSystemButtons(0);
    // The page already holds one button, so a maximum of 1 makes it full. The modified mark left
    // by that first insert is cleared next, or the refused insert could not be told from a
    // successful one.
    system->SetMaxNrOfWidgets(1);
    Doc().SetModified(false);
    Doc().InsertSystemButtons(1);
    EXPECT_EQ(system->GetNrOfWidgets(), 1);
    EXPECT_FALSE(Doc().GetSystemItemPresent(1));
    EXPECT_FALSE(Doc().GetModified());
    EXPECT_TRUE(prompt.History().empty());
}

TEST_F(SystemItemsTest, APageWithoutAMaximumTakesItems) {
    // A maximum of 0 means no limit; a plain comparison of count against maximum would refuse the
    // very first item.
    ASSERT_EQ(system->GetMaxNrOfWidgets(), 0);
    for (int code : {0, 1, 2})
        Doc().InsertSystemButtons(code);
    EXPECT_EQ(system->GetNrOfWidgets(), 3);
}

TEST_F(SystemItemsTest, OtherCodesDoNothing) {
    // Each method must turn down codes of another kind as well as codes past the end: 3 is no
    // button, 10 no panel, 9 no status field, and 16 is beyond the last code.
    Doc().InsertSystemButtons(3);
    Doc().InsertSystemPanels(10);
    Doc().InsertSystemItems(9);
    Doc().InsertSystemItems(16);
    EXPECT_EQ(system->GetNrOfWidgets(), 0);
    // The flag query has to check its range at both ends, because callers may pass codes that have
    // no flag.
    EXPECT_FALSE(Doc().GetSystemItemPresent(-1));
    EXPECT_FALSE(Doc().GetSystemItemPresent(16));
}

TEST_F(SystemItemsTest, RemoveTakesAdjacentItemsOfTheCodeAndKeepsTheOthers) {
    Doc().InsertSystemItems(10);
    // The second item of code 10 lies right behind the first. A loop that steps forward after each
    // removal would skip it, since the remaining widgets move down one index.
    Doc().InsertSystemItems(10);
    Doc().InsertSystemItems(12);
    Doc().InsertSystemItems(10);
    Doc().RemoveSystemItem(10);
    ASSERT_EQ(system->GetNrOfWidgets(), 1);
    EXPECT_EQ(dynamic_cast<CWidgetStatusField*>(system->GetWidget(0))->GetStatusFieldType(), 12);
    EXPECT_FALSE(Doc().IsSystemItemPresent(10));
    EXPECT_TRUE(Doc().IsSystemItemPresent(12));
    EXPECT_EQ(PresentFlags(), std::vector<int>{12});
}

TEST_F(SystemItemsTest, RemoveMatchesByTheKindsOwnType) {
    Doc().InsertSystemButtons(0); // a button of type 0 ...
    Doc().InsertSystemPanels(9);
    Doc().RemoveSystemItem(9); // ... is not a panel of type 9
    ASSERT_EQ(system->GetNrOfWidgets(), 1);
    EXPECT_NE(dynamic_cast<CWidgetButton*>(system->GetWidget(0)), nullptr);
    // Clears the mark set by the earlier inserts and removal, so that a false answer below proves
    // the last call changed nothing.
    Doc().SetModified(false);
    Doc().RemoveSystemItem(13); // nothing of that code: nothing changes
    EXPECT_FALSE(Doc().GetModified());
}

// A history entry that names one model object.
class NamingElement : public CUndoRedoElement {
public:
    explicit NamingElement(const void* object) : m_object(object) {}
    bool RefersTo(const void* object) const override { return object == m_object; }

private:
    // Compared as an address and never dereferenced, so the entry stays valid to ask after the
    // object has been destroyed.
    const void* m_object;
};

TEST_F(SystemItemsTest, RemoveLeavesNothingPointingAtTheItem) {
    Doc().InsertSystemButtons(1);
    Doc().InsertSystemButtons(0);
    CWidget* removed = Last();
    CWidget* kept = system->GetWidget(0);
    CUndoRedo& history = Doc().GetUndoRedo();
    history.AddElement(std::make_unique<NamingElement>(removed), false, false);
    history.AddElement(std::make_unique<NamingElement>(kept), false, false);
    // The redo entry is added last because an undo entry pushed with false as its last argument
    // empties the redo stack. The history now holds removed and kept for undo, and removed for
    // redo, so one entry must survive.
    history.AddElement(std::make_unique<NamingElement>(removed), true, false);
    // The removed button is also made the current selection; the removal has to clear that
    // pointer, or the selection would go on naming a destroyed widget.
    f.app.selection.button = dynamic_cast<CWidgetButton*>(removed);
    f.app.selection.SetSelection(SEL_BUTTON, &Doc());

    Doc().RemoveSystemItem(0);
    EXPECT_EQ(history.GetNrOfElements(false), 1);
    EXPECT_EQ(history.GetNrOfElements(true), 0);
    EXPECT_EQ(f.app.selection.GetWidgetButton(), nullptr);
    EXPECT_EQ(system->GetNrOfWidgets(), 1);
}

TEST_F(SystemItemsTest, RemovingAGroupedItemDissolvesItsFrame) {
    Doc().InsertSystemItems(10);
    Doc().InsertSystemItems(11);
    auto frame = std::make_unique<CWidgetFrame>();
    // The frame gets plain pointers, while the page goes on owning the widgets. With two members,
    // taking one away leaves a single widget, which is no group any more.
    for (int i = 0; i < 2; ++i) {
        system->GetWidget(i)->SetGrouped(GROUP_FRAME_MEMBER);
        frame->AddWidget(system->GetWidget(i));
    }
    system->AddWidgetFrame(std::move(frame));
    Doc().RemoveSystemItem(10);
    EXPECT_EQ(system->GetNrOfWidgetFrames(), 0);
    ASSERT_EQ(system->GetNrOfWidgets(), 1);
    // The survivor must lose its frame membership along with the frame, or it would still count as
    // part of a group that is gone.
    EXPECT_EQ(system->GetWidget(0)->IsGrouped(), GROUP_MULTI_SELECTION);
}

TEST_F(SystemItemsTest, AtZoomTwoTheRealPlaceAndSizeAreTheRemotesOwn) {
    FakeResources resources;
    // The zoom is set before the insert, so the item is created at zoom 2: its place 204, 11 has
    // to read 408, 22 when zoomed, and both sides of its size double.
    Doc().SetZoomFactor(2.0f);
    Doc().InsertSystemButtons(1);
    auto* button = dynamic_cast<CWidgetButton*>(Last());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetPosition(false), (CPoint{204, 11}));
    EXPECT_EQ(button->GetPosition(true), (CPoint{408, 22}));
    ASSERT_GE(button->GetBitmap(0), 0);
    ASSERT_GE(button->GetBitmap(1), 0);
    EXPECT_EQ(button->GetDimension(false), CDimension(12, FakeResources::WidthOf(359)));
    EXPECT_EQ(button->GetDimension(true), CDimension(24, 2 * FakeResources::WidthOf(359)));
}

TEST_F(SystemItemsTest, StatusFieldBitmapsFollowTheTableAndAMissingOneIsSkipped) {
    FakeResources resources;
    // Resource 418 is the third one of code 14, so state 2 stays at -1 while the later pictures
    // keep their own states and do not move up.
    resources.missing[418] = true;
    Doc().InsertSystemItems(14);
    auto* field = dynamic_cast<CWidgetStatusField*>(Last());
    ASSERT_NE(field, nullptr);
    EXPECT_GE(field->GetBitmap(0), 0);
    EXPECT_GE(field->GetBitmap(1), 0);
    EXPECT_EQ(field->GetBitmap(2), -1); // 418 could not be loaded
    EXPECT_GE(field->GetBitmap(3), 0);
    EXPECT_GE(field->GetBitmap(4), 0);
    EXPECT_EQ(field->GetBitmap(5), -1);
    EXPECT_EQ(field->GetDimension(false), CDimension(12, FakeResources::WidthOf(354)));

    // Counted before the removal, so the loop visits each index that was in use even if the count
    // goes down afterwards.
    const int bitmaps = Doc().GetNrOfBitmaps();
    Doc().RemoveSystemItem(14); // the item's bitmaps are released with it
    for (int i = 0; i < bitmaps; ++i)
        EXPECT_EQ(Doc().GetBitmap(i), nullptr) << i;
}

TEST_F(SystemItemsTest, ChangeSystemPageIconRebuildsHomeAndClosesTheSystemPages) {
    CFolder* root = Doc().GetFolder(0);
    auto* deviceTemplate = dynamic_cast<CFolderPage*>(root->GetFolder(0));
    auto* homePage = dynamic_cast<CFolderPage*>(Doc().GetFolder(1)->GetFolder(0));
    f.layout.OpenPage(deviceTemplate, true);
    f.layout.OpenPage(system, true);
    f.layout.OpenPage(homePage, true);
    f.app.log.Clear();
    Doc().ChangeSystemPageIcon();
    EXPECT_EQ(f.app.log.calls,
              (std::vector<std::string>{"PopulateHome", "ClosePage Device Template",
                                        "ClosePage System page"}));
    // Three pages were opened and two closed, which leaves the home page as the one still open.
    EXPECT_EQ(f.layout.GetNrOfFolders(), 1);
}

// No VIZ file keeps the root's pages: the first save of a configuration
// that holds them says so, once; later saves and configurations without
// them say nothing.
TEST(SystemPagesOnSave, TheFirstSaveTellsOnceThatTheFileDropsThem) {
    for (const bool withSystemPages : {true, false}) {
        SCOPED_TRACE(withSystemPages ? "with system pages" : "without");
        // Fixture and notifier are new in each round, so a message from the round with system
        // pages cannot show up in the other.
        DocFixture f;
        izav::test::ScriptedNotifier notifier;
        izav::CRegistryStore::Instance().WriteText(CRegistry::GetSettingsKey(), "Log Level", "0",
                                                   true);
        CDocRIV4100& doc = f.NewDocument();
        if (withSystemPages)
            f.AddSystemPages();
        for (const char* name : {"first.viz", "second.viz"}) {
            f.app.fileDialogs.answers.push_back((f.home.Root() / name).string());
            // Marked before each save, so the silence of the second one does not come from an
            // unmodified document.
            doc.SetModified(true);
            ASSERT_TRUE(doc.SaveFile(true));
        }
        // The texts of both saves are gathered before this comparison, so a single expected text
        // proves that the second save was silent.
        const std::vector<std::string> expected =
            withSystemPages ? std::vector{izav::LoadString(izav::IDS_SYSTEM_PAGES_NOT_KEPT)}
                            : std::vector<std::string>{};
        EXPECT_EQ(notifier.Texts(), expected);
    }
}

} // namespace
