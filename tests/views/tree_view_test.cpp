// The device/page tree: what a document shows, the images and texts of
// hidden, watch and template devices, the fill progress, the reactions to
// update hints, the search for a folder's item, the selection a click
// makes, double-clicks, the swaps and moves with their history entries, and
// handles that have gone stale.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "editor/documents/doc_riv4100.h"
#include "editor/documents/undo_element.h"
#include "editor/model/folder.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/views/tree/tree_icons.h"
#include "editor/views/tree/tree_view.h"
#include "support/gui/gui_environment.h"
#include "support/views/tree_dump.h"
#include "support/views/views_fixture.h"

namespace {

using izav::test::PumpUntilIdle;

// Members are built in the order they stand: layout takes app.log by reference, so app has to come
// before it. The frame and tree are raw pointers because wx owns them: the tree is a child of the
// frame and is deleted with it.
struct TreeFixture {
    izav::test::TempHome home;
    izav::test::ViewsApplication app;
    izav::test::FakeLayoutView layout{app.log, [](const CFolderPage* p) {
                                          return p ? p->GetFolderName() : std::string("(none)");
                                      }};
    std::unique_ptr<CDocRIV4100> doc = std::make_unique<CDocRIV4100>();
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "tree");
    CTreeViewRIV4100* tree = new CTreeViewRIV4100(frame);

    // The tree gets its document before OnNewDocument fills that document. The modified flag and
    // the log are cleared afterwards, so that a test sees only the changes and calls it causes
    // itself.
    TreeFixture() {
        doc->SetDocTemplateName(kDocTypeNameRIV4100);
        doc->AddView(&layout);
        tree->SetDocument(doc.get());
        doc->OnNewDocument();
        doc->SetModified(false);
        tree->OnInitialUpdate();
        app.log.Clear();
    }
    // Destroy on a frame only queues the deletion. Pumping the events lets the frame and its tree
    // go while the document still exists; only then is the document released.
    ~TreeFixture() {
        frame->Destroy();
        PumpUntilIdle();
        doc.reset();
    }
    TreeFixture(const TreeFixture&) = delete;
    TreeFixture& operator=(const TreeFixture&) = delete;

    // Adds to the document without sending a hint, so a test calls PopulateTree before it looks
    // for the items. A new document already holds the root at 0 and Home at 1, so the first device
    // added gets index 2. With two pages, "TV" gets "TV P0" and "TV P1". The returned pointer
    // stays owned by the document.
    CFolderDevice* AddDevice(const std::string& name, int pages = 1) {
        auto device = std::make_unique<CFolderDevice>();
        device->SetFolderType(2);
        device->SetFolderName(name);
        CFolderDevice* raw = device.get();
        doc->AddFolder(std::move(device));
        for (int i = 0; i < pages; ++i)
            AddPage(raw, name + " P" + std::to_string(i));
        return raw;
    }
    // Type 7 is what a page in the home device has, 5 what it has in other devices; the tests of
    // moved and new pages below check the same pair. The raw pointer is taken before the move,
    // which leaves the unique_ptr empty.
    CFolderPage* AddPage(CFolder* device, const std::string& name) {
        auto page = std::make_unique<CFolderPage>();
        page->SetFolderType(device->GetFolderType() == 10 ? 7 : 5);
        page->SetFolderName(name);
        CFolderPage* raw = page.get();
        device->AddFolder(std::move(page));
        return raw;
    }

    // The root's templates and system page (0, 1, 2), as a loaded file has them.
    void AddRootFolders() {
        CFolder* root = doc->GetFolder(0);
        // The order counts: System has to be the third, since the search test fetches it from the
        // root at index 2.
        const std::pair<int, const char*> subs[] = {{11, "Devices"}, {12, "Pages"}, {6, "System"}};
        for (auto [type, name] : subs) {
            auto page = std::make_unique<CFolderPage>();
            page->SetFolderType(type);
            page->SetFolderName(name);
            root->AddFolder(std::move(page));
        }
    }

    std::vector<std::string> Dump() const { return izav::test::DumpTree(*tree); }
    // Gives an item that is not IsOk when no item has the text; the tests use this to show that an
    // item has gone.
    wxTreeItemId Item(const std::string& text) const { return Find(tree->GetRootItem(), text); }
    wxTreeItemId Find(const wxTreeItemId& parent, const std::string& text) const {
        return izav::test::FindTreeItem(*tree, parent, text);
    }
    // Read from the document, not from the tree, so that a test can hold the two against each
    // other.
    std::vector<std::string> TopNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < doc->GetNrOfFolders(); ++i)
            names.push_back(doc->GetFolder(i)->GetFolderName());
        return names;
    }
};

class TreeView : public ::testing::Test {
protected:
    // Runs before the test body, whose TreeFixture creates a frame as soon as it is built.
    void SetUp() override { IZAV_REQUIRE_GUI(); }
};

TEST_F(TreeView, ANewDocumentShowsRootHomeDeviceAndHomePageWithTheRootSelected) {
    TreeFixture f;
    // Each line is the item's text, indented by its level, then its image and its folder index.
    // "Home 12 1" is image 12 at index 1, since Home is the second top folder; its page starts
    // again at index 0.
    EXPECT_EQ(f.Dump(), (std::vector<std::string>{
                            "Vevarud 0 0",
                            "  Vevarud Properties 3 0",
                            "Home 12 1",
                            "  Home Properties 3 0",
                            "  Home Page 13 0",
                        }));
    EXPECT_EQ(f.tree->GetItemText(f.tree->GetSelection()), "Vevarud");
    EXPECT_EQ(f.app.views.GetSelection(), SEL_TREE_ROOT);
    // GetFolderHome means the root folder at index 0 here, not the device named Home at index 1.
    EXPECT_EQ(f.app.views.GetFolderHome(), f.doc->GetFolder(0));
}

TEST_F(TreeView, DeviceImagesAndPropertiesTextsComeFromOneRule) {
    TreeFixture f;
    struct Case {
        const char* name;
        bool hidden, watch, isTemplate;
        int image;
        const char* properties;
    };
    // The flags are hidden, watch and template, in that order. Hidden wins over template, as [TV]
    // and [HT] both get image 5, while hidden and watch together have an image of their own, 19.
    // The brackets around a hidden device's name are left out of its properties text. The percent
    // signs in the last name must come through as they are, which fails if the name is ever used
    // as a format string.
    const Case cases[] = {
        {"[TV]", true, false, false, 5, "TV Properties"},
        {"[W]", true, true, false, 19, "W Properties"},
        {"Watch", false, true, false, 9, "Watch Properties"},
        {"Tpl", false, false, true, 6, "Tpl Properties"},
        {"[HT]", true, false, true, 5, "HT Properties"},
        {"50% off %s %d", false, false, false, 1, "50% off %s %d Properties"},
    };
    for (const Case& c : cases) {
        CFolderDevice* d = f.AddDevice(c.name);
        d->SetHidden(c.hidden);
        d->SetWatchDevice(c.watch);
        d->SetDeviceTemplate(c.isTemplate);
    }
    // One fill after all the flags are set: this test checks the images the fill chooses, while
    // the hints that change an image later have their own test.
    f.tree->PopulateTree();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxTreeItemId item = f.Item(c.name);
        ASSERT_TRUE(item.IsOk());
        EXPECT_EQ(f.tree->GetImage(item), c.image);
        wxTreeItemIdValue cookie;
        // The properties item is a device's first child, ahead of its pages.
        EXPECT_EQ(f.tree->GetItemText(f.tree->GetFirstChild(item, cookie)).utf8_string(),
                  c.properties);
    }
}

TEST_F(TreeView, FillProgressStaysZeroForOneTopFolderAndEndsAtTenForFour) {
    TreeFixture f;
    f.AddDevice("A");
    f.AddDevice("B");
    f.tree->ResetProgressValue();
    f.tree->PopulateTree();
    // The four are the root, Home, A and B.
    EXPECT_EQ(f.doc->GetNrOfFolders(), 4);
    EXPECT_EQ(f.tree->GetProgressValue(), 10);

    // Removes from the back until the root at index 0 is the one folder left.
    while (f.doc->GetNrOfFolders() > 1)
        f.doc->RemoveFolder(f.doc->GetNrOfFolders() - 1);
    // There is no ResetProgressValue before this fill, so the 0 below also shows that the 10 left
    // by the first fill is not carried over.
    f.tree->PopulateTree();
    EXPECT_EQ(f.tree->GetProgressValue(), 0);
}

TEST_F(TreeView, APageInsertedAtIndexZeroStandsRightBelowThePropertiesItem) {
    TreeFixture f;
    CFolderDevice* d = f.AddDevice("TV", 2);
    f.tree->PopulateTree();
    auto page = std::make_unique<CFolderPage>();
    page->SetFolderType(5);
    page->SetFolderName("First");
    page->SetDocument(f.doc.get());
    CFolderPage* raw = page.get();
    d->InserFolderAt(0, std::move(page));
    // The hint is sent once the page is in its device, so that the tree can find the place where
    // its item belongs.
    f.doc->UpdateAllViews(nullptr, CUpdateHint{HINT_PAGE_INSERTED, raw});
    f.tree->ResetData();
    const wxTreeItemId device = f.Item("TV");
    // ChildAt counts the properties item as child 0, so the page with index i is child i + 1. The
    // new page is child 1 with index 0, and TV P0 moves on from index 0 to 1.
    EXPECT_EQ(f.tree->GetItemText(f.tree->ChildAt(device, 1)), "First");
    EXPECT_EQ(f.tree->GetIndex(f.tree->ChildAt(device, 1)), 0);
    EXPECT_EQ(f.tree->GetItemText(f.tree->ChildAt(device, 2)), "TV P0");
    EXPECT_EQ(f.tree->GetIndex(f.tree->ChildAt(device, 2)), 1);
}

TEST_F(TreeView, APageThatCameIntoTheHomeDeviceBecomesAHomePage) {
    TreeFixture f;
    CFolder* homeDevice = f.doc->GetFolder(1);
    auto page = std::make_unique<CFolderPage>();
    page->SetFolderType(5);
    page->SetFolderName("Moved");
    CFolderPage* raw = page.get();
    homeDevice->AddFolder(std::move(page));
    // Set once more after the page was added, so that the 7 expected below can only come from
    // ResetData.
    raw->SetFolderType(5);
    f.tree->ResetData();
    EXPECT_EQ(raw->GetFolderType(), 7);
}

TEST_F(TreeView, FindItemReachesPagesThroughTheirDeviceButNotBelowAProtectedRoot) {
    TreeFixture f;
    CFolderDevice* d = f.AddDevice("TV", 3);
    f.tree->PopulateTree();
    // The page is reached by way of its device's item, which is why the stale device index further
    // down also hides the page.
    EXPECT_EQ(f.tree->FindItem(d->GetFolder(2), {}, nullptr), f.Item("TV P2"));
    f.AddRootFolders();
    f.tree->PopulateTree();
    EXPECT_EQ(f.tree->GetImage(f.Item("Devices")), TREE_IMG_DEVICE_TEMPLATE);
    EXPECT_EQ(f.tree->GetImage(f.Item("Pages")), TREE_IMG_PAGE_TEMPLATE);
    CFolder* system = f.doc->GetFolder(0)->GetFolder(2);
    EXPECT_EQ(f.tree->GetIndex(f.Item("System")), 2);
    EXPECT_FALSE(f.tree->FindItem(system, {}, nullptr).IsOk()); // image 10 is not searched

    // An item whose index went stale finds nothing rather than another folder.
    f.tree->SetIndex(f.Item("TV"), 99);
    // No top folder has index 99, so the item no longer leads to TV, and the page below it cannot
    // be reached although its own item is unchanged.
    EXPECT_FALSE(f.tree->FindItem(d->GetFolder(2), {}, nullptr).IsOk());
    // Gives the TV item its real index back, so that the checks after it do not run on the 99.
    f.tree->ResetData();

    f.doc->SetProtected(true);
    f.doc->UpdateAllViews(nullptr, CUpdateHint{HINT_FILE_PROTECTED});
    EXPECT_EQ(f.tree->GetImage(f.tree->FirstTopItem()), TREE_IMG_PROTECTED_ROOT);
    // Protection hides the root from the search but not the devices beside it, as the next line
    // shows.
    EXPECT_FALSE(f.tree->FindItem(f.doc->GetFolder(0), {}, nullptr).IsOk());
    EXPECT_EQ(f.tree->FindItem(d, {}, nullptr), f.Item("TV"));
}

TEST_F(TreeView, ClicksSelectByImage) {
    TreeFixture f;
    CFolderDevice* d = f.AddDevice("TV", 1);
    f.tree->PopulateTree();
    CCeSelection& s = f.app.views;

    // SelectItem stands in for a click: wx raises the selection event for a call from the program
    // too.
    f.tree->SelectItem(f.Item("Vevarud Properties"));
    EXPECT_EQ(s.GetSelection(), SEL_TREE_PROPERTIES);
    EXPECT_EQ(s.GetFolderHome(), f.doc->GetFolder(0));
    // The root's properties item belongs to no device, so none may be stored.
    EXPECT_EQ(s.GetFolderDevice(), nullptr);

    f.tree->SelectItem(f.Item("TV"));
    EXPECT_EQ(s.GetSelection(), SEL_TREE_DEVICE);
    EXPECT_EQ(s.GetFolderDevice(), d);

    f.tree->SelectItem(f.Item("TV P0"));
    EXPECT_EQ(s.GetSelection(), SEL_TREE_PAGE);
    EXPECT_EQ(s.GetFolderPage(), d->GetFolder(0));

    f.tree->SelectItem(f.Item("Home"));
    EXPECT_EQ(s.GetSelection(), SEL_TREE_HOME_DEVICE);
    f.tree->SelectItem(f.Item("Home Page"));
    EXPECT_EQ(s.GetSelection(), SEL_TREE_HOME_PAGE);
    EXPECT_EQ(s.GetFolderPage(), f.doc->GetFolder(1)->GetFolder(0));

    // A stale index on a home page sets no kind and stores no page.
    f.tree->SelectItem(f.Item("TV"));
    // Home has a single page, so index 7 leads to none. TV was selected just before, and both its
    // kind and its folder have to remain.
    f.tree->SetIndex(f.Item("Home Page"), 7);
    f.tree->SelectItem(f.Item("Home Page"));
    EXPECT_EQ(s.GetSelection(), SEL_TREE_DEVICE);
    EXPECT_EQ(s.GetFolderDevice(), d);

    // A device's properties item selects that device whatever its image:
    // a template's, too, not the device chosen before.
    CFolderDevice* tpl = f.AddDevice("Tpl", 1);
    tpl->SetDeviceTemplate(true);
    f.tree->PopulateTree();
    // TV is selected first so that a leftover would show: if the click on the template's
    // properties item stored no device, GetFolderDevice would still give TV.
    f.tree->SelectItem(f.Item("TV"));
    f.tree->SelectItem(f.Item("Tpl Properties"));
    EXPECT_EQ(s.GetSelection(), SEL_TREE_PROPERTIES);
    EXPECT_EQ(s.GetFolderDevice(), tpl);
}

TEST_F(TreeView, DoubleClickOpensPagesAndTheSystemPageOnlyInAdvancedMode) {
    TreeFixture f;
    f.tree->SelectItem(f.Item("Home Page"));
    f.tree->OnDblclk();
    EXPECT_TRUE(f.app.log.Contains("OpenPage Home Page show=1"));

    f.AddRootFolders();
    f.tree->PopulateTree();
    const std::string name = "System";
    // Drops the entry made by opening the home page above, which the count below would otherwise
    // include.
    f.app.log.Clear();
    f.tree->SelectItem(f.Item(name));
    f.tree->OnDblclk();
    // Counts calls by their prefix, since rfind with position 0 matches only at the start. An
    // opening of some other page by mistake would be caught as well.
    EXPECT_EQ(std::count_if(f.app.log.calls.begin(), f.app.log.calls.end(),
                            [](const std::string& c) { return c.rfind("OpenPage", 0) == 0; }),
              0);

    izav::test::SetSetting("Advanced Mode", 1);
    // The setting alone is not enough for the test: the root's part is filled again, and the
    // System item then has its advanced image and opens on a double-click.
    f.tree->PopulateHome();
    EXPECT_EQ(f.tree->GetImage(f.Item(name)), TREE_IMG_SYSTEM_PAGE_ADVANCED);
    f.tree->SelectItem(f.Item(name));
    f.tree->OnDblclk();
    EXPECT_TRUE(f.app.log.Contains("OpenPage " + name + " show=1"));
}

// Each step changes the folder first and then sends the hint, because the hint carries the folder
// and not the new value: the tree reads name and flags from the folder itself.
TEST_F(TreeView, HintsRenameAndReimageItems) {
    TreeFixture f;
    CFolderDevice* d = f.AddDevice("TV", 1);
    f.tree->PopulateTree();
    auto* page = static_cast<CFolderPage*>(d->GetFolder(0));

    d->SetHidden(true);
    d->SetDeviceTemplate(true);
    f.doc->UpdateAllViews(nullptr, CUpdateHint{HINT_DEVICE_TEMPLATE, d});
    EXPECT_EQ(f.tree->GetImage(f.Item("TV")), TREE_IMG_HIDDEN_DEVICE);
    // Only the hidden flag is taken back. The template flag set above still holds, so the item
    // shows the template image and not that of a plain device.
    d->SetHidden(false);
    f.doc->UpdateAllViews(nullptr, CUpdateHint{HINT_DEVICE_SHOWHIDE, d});
    EXPECT_EQ(f.tree->GetImage(f.Item("TV")), TREE_IMG_TEMPLATE_DEVICE);

    page->SetHidden(true);
    f.doc->UpdateAllViews(nullptr, CUpdateHint{HINT_PAGE_SHOWHIDE, page});
    EXPECT_EQ(f.tree->GetImage(f.Item("TV P0")), TREE_IMG_HIDDEN_PAGE);

    page->SetFolderName("Renamed");
    f.doc->UpdateAllViews(nullptr, CUpdateHint{HINT_PAGE_CHANGED, page});
    EXPECT_TRUE(f.Item("Renamed").IsOk());

    d->SetFolderName("Radio");
    f.doc->UpdateAllViews(nullptr, CUpdateHint{HINT_DEVICE_CHANGED, d});
    EXPECT_TRUE(f.Item("Radio").IsOk());
    // A device's name stands in two items, its own and the properties item below it, and one hint
    // has to change both.
    EXPECT_TRUE(f.Item("Radio Properties").IsOk());

    // The label edit of a page selected in the layout view (kind 5).
    f.app.views.GetCtrlPage().SetFolderPage(page);
    f.app.views.SetSelection(SEL_PAGE, f.doc.get());
    page->SetFolderName("Again");
    // This hint names no folder, so the page to rename has to come from the selection set above.
    f.doc->UpdateAllViews(nullptr, CUpdateHint{HINT_SELECTION_LABEL});
    EXPECT_TRUE(f.Item("Again").IsOk());

    // The label edit of a watch device chosen by its properties item.
    d->SetDeviceTemplate(false);
    d->SetWatchDevice(true);
    f.doc->UpdateAllViews(nullptr, CUpdateHint{HINT_WATCH_DEVICE, d});
    // The caret is on the properties item, yet the rename has to reach the device item above it
    // too.
    f.tree->SelectItem(f.Item("Radio Properties"));
    ASSERT_EQ(f.app.views.GetSelection(), SEL_TREE_PROPERTIES);
    d->SetFolderName("Tuner");
    f.doc->UpdateAllViews(nullptr, CUpdateHint{HINT_SELECTION_LABEL});
    EXPECT_TRUE(f.Item("Tuner").IsOk());
    EXPECT_TRUE(f.Item("Tuner Properties").IsOk());
    // A label hint that names its device renames that device's item, not
    // the caret's.
    f.tree->SelectItem(f.Item("Home"));
    d->SetFolderName("[Tuner]");
    d->SetHidden(true);
    f.doc->UpdateAllViews(nullptr, CUpdateHint{HINT_SELECTION_LABEL, d});
    EXPECT_TRUE(f.Item("[Tuner]").IsOk());
    // The device is hidden and its name has brackets, so the item shows "[Tuner]" and its
    // properties item the bare name.
    EXPECT_TRUE(f.Item("Tuner Properties").IsOk());
    EXPECT_TRUE(f.Item("Home").IsOk());
    d->SetFolderName("Radio");
    d->SetHidden(false);
    f.doc->UpdateAllViews(nullptr, CUpdateHint{HINT_DEVICE_CHANGED, d});

    // The device is still in the document at this point: the hint alone takes its item away.
    f.doc->UpdateAllViews(nullptr, CUpdateHint{HINT_DEVICE_REMOVED, d});
    EXPECT_FALSE(f.Item("Radio").IsOk());
}

TEST_F(TreeView, ARemovedPageComesBackWithUndoAndGoesWithRedo) {
    TreeFixture f;
    CFolderDevice* d = f.AddDevice("TV", 3);
    f.tree->PopulateTree();
    CFolder* page = d->GetFolder(1);
    // Taken while the item exists, to show later that the handle does not reach another item once
    // this one is gone.
    const TreeItemHandle handle = f.tree->HandleOf(f.Item("TV P1"));
    ASSERT_NE(handle, kNoTreeItem);

    // What Delete does: the item goes while the page is still in its device,
    // then the page is detached into its history entry.
    f.doc->UpdateAllViews(nullptr, CUpdateHint{HINT_PAGE_REMOVED, page});
    auto entry = std::make_unique<CUndoRedoElement>();
    entry->SetElementType(UNDO_PAGE_DELETE);
    entry->SetFolderPage(static_cast<CFolderPage*>(page));
    entry->SetFolderDevice(d);
    // The place the page had in its device; undo puts it back there and not at the end.
    entry->SetFolderIndex(1);
    entry->SetDocBase(f.doc.get());
    // The entry takes over the detached page, so the plain pointer given to SetFolderPage above
    // stays good while the entry lives.
    entry->KeepFolder(d->DetachFolder(1), f.doc.get());
    f.doc->GetUndoRedo().AddElement(std::move(entry), false, false);
    f.tree->ResetData();
    EXPECT_FALSE(f.Item("TV P1").IsOk());
    EXPECT_FALSE(f.tree->SelectItem(handle)); // the item went with the page

    f.doc->OnEditUndo();
    const wxTreeItemId back = f.Item("TV P1");
    ASSERT_TRUE(back.IsOk());
    // Index 1 is child 2, because the properties item is child 0. TV P2 goes back up to index 2,
    // and the redo below brings it down to 1 again.
    EXPECT_EQ(f.tree->ChildAt(f.Item("TV"), 2), back);
    EXPECT_EQ(f.tree->GetIndex(back), 1);
    EXPECT_EQ(f.tree->GetIndex(f.Item("TV P2")), 2);

    f.doc->OnEditRedo();
    EXPECT_FALSE(f.Item("TV P1").IsOk());
    EXPECT_EQ(f.tree->GetIndex(f.Item("TV P2")), 1);
}

TEST_F(TreeView, AHandleFromBeforeAPopulateSelectsNothing) {
    TreeFixture f;
    const TreeItemHandle handle = f.tree->HandleOf(f.Item("Home Page"));
    EXPECT_TRUE(f.tree->SelectItem(handle));
    // The fill makes a new item with the same text, and the old handle must not select that one.
    f.tree->PopulateTree();
    EXPECT_FALSE(f.tree->SelectItem(handle));
    EXPECT_FALSE(f.tree->SelectItem(kNoTreeItem));
    EXPECT_FALSE(f.tree->SelectItem(TreeItemHandle{0xffffffffu}));
}

TEST_F(TreeView, DevicesAndPagesMoveBySwapsAndTheMoveIsUndone) {
    TreeFixture f;
    for (const char* name : {"A", "B", "C", "D", "E"})
        f.AddDevice(name, 1);
    f.tree->PopulateTree();
    using V = std::vector<std::string>;
    // Device at index 6 dropped on the one at 3: it lands at 4.
    f.tree->MoveDevice(6, 3, true);
    EXPECT_EQ(f.TopNames(), (V{"Vevarud", "Home", "A", "B", "E", "C", "D"}));
    EXPECT_EQ(f.tree->GetSelection(), f.Item("E"));
    // Both sides have to agree after the swaps: the item at each place shows the document's name
    // for it and carries that place as its index.
    for (int i = 0; i < f.doc->GetNrOfFolders(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.tree->GetItemText(f.tree->TopItemAt(i)).utf8_string(), f.TopNames()[i]);
        EXPECT_EQ(f.tree->GetIndex(f.tree->TopItemAt(i)), i);
    }
    // The page item has to travel with its device's item.
    EXPECT_EQ(f.tree->GetItemText(f.tree->ChildAt(f.Item("E"), 1)), "E P0");
    f.doc->OnEditUndo();
    EXPECT_EQ(f.TopNames(), (V{"Vevarud", "Home", "A", "B", "C", "D", "E"}));
    f.doc->OnEditRedo();
    EXPECT_EQ(f.TopNames(), (V{"Vevarud", "Home", "A", "B", "E", "C", "D"}));

    CFolderDevice* tv = f.AddDevice("TV", 4);
    f.tree->PopulateTree();
    const int tvIndex = f.doc->FindSubFolder(tv);
    // As with the device above, the page lands one place after the target: -1 gives place 0. Page
    // 3 gets there and the other three move down by one.
    f.tree->MovePage(tvIndex, 3, -1, true); // to the front
    // Reads the document anew at each call, so the same lambda serves before and after the undo.
    auto pages = [&] {
        V names;
        for (int i = 0; i < tv->GetNrOfFolders(); ++i)
            names.push_back(tv->GetFolder(i)->GetFolderName());
        return names;
    };
    EXPECT_EQ(pages(), (V{"TV P3", "TV P0", "TV P1", "TV P2"}));
    const wxTreeItemId tvItem = f.Item("TV");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.tree->GetItemText(f.tree->ChildAt(tvItem, i + 1)).utf8_string(), pages()[i]);
        EXPECT_EQ(f.tree->GetIndex(f.tree->ChildAt(tvItem, i + 1)), i);
    }
    // One undo takes back the whole move, not just one of its swaps.
    f.doc->OnEditUndo();
    EXPECT_EQ(pages(), (V{"TV P0", "TV P1", "TV P2", "TV P3"}));

    // The root never leaves index 0, and nothing moves past the ends.
    f.tree->SwapWithPrevItem(1, -1);
    f.tree->SwapWithNextItem(f.doc->GetNrOfFolders() - 1, -1);
    f.tree->SwapWithPrevItem(tvIndex, 0);
    EXPECT_EQ(f.TopNames()[0], "Vevarud");
    EXPECT_EQ(f.TopNames()[1], "Home");
    EXPECT_EQ(pages()[0], "TV P0");
}

TEST_F(TreeView, ANewPageAtTheEndIsRecordedAndSelected) {
    TreeFixture f;
    CFolderDevice* d = f.AddDevice("TV", 1);
    f.tree->PopulateTree();
    CFolderPage* page = f.tree->AddNewPageAtEnd(d);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetFolderName(), "New Page");
    EXPECT_EQ(page->GetFolderType(), 5);
    EXPECT_EQ(f.tree->GetSelection(), f.Item("New Page"));
    EXPECT_TRUE(f.doc->GetModified());
    // The history entry comes from AddNewPageAtEnd itself; the test records nothing of its own.
    f.doc->OnEditUndo();
    EXPECT_EQ(d->GetNrOfFolders(), 1);
    EXPECT_FALSE(f.Item("New Page").IsOk());

    // The same call on the home device gives the page another name and type, so the device decides
    // both.
    CFolderPage* home = f.tree->AddNewPageAtEnd(f.doc->GetFolder(1));
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->GetFolderName(), "Home Page");
    EXPECT_EQ(home->GetFolderType(), 7);
    // Asks for the selected item and not for the text, since two items are now called "Home Page".
    EXPECT_EQ(f.tree->GetImage(f.tree->GetSelection()), TREE_IMG_HOME_PAGE);
}

TEST_F(TreeView, TheIconsAreTwentySixteenBySixteenPictures) {
    for (int i = 0; i < izav::views::kNrOfTreeIcons; ++i) {
        const wxBitmap icon = izav::views::TreeIcon(i);
        ASSERT_TRUE(icon.IsOk()) << i;
        EXPECT_EQ(icon.GetWidth(), 16);
        EXPECT_EQ(icon.GetHeight(), 16);
    }
    // Twenty icons have the indexes 0 to 19, so 20 is the first one past them. The number is
    // written out on purpose of the count: adding an icon makes this check fail.
    EXPECT_FALSE(izav::views::TreeIcon(20).IsOk());
}

} // namespace
