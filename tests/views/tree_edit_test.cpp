// Editing in the tree: insertions, pastes, deletions, hiding and moves, each
// one history entry that Undo and Redo take back and forth with the model,
// its link counts and the tree's items; the link questions; the rules of
// Move Up and Down and their keys; the pop-up menus; drags inside one
// configuration and between two; the layout view's Insert New Page.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/menu.h>

#include "editor/documents/clipboard.h"
#include "editor/documents/commands.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/docview/command_ids.h"
#include "editor/docview/drag_manager.h"
#include "editor/model/action.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/links.h"
#include "editor/model/widget_button.h"
#include "editor/views/tree/tree_view.h"
#include "support/documents/history_checks.h"
#include "support/documents/saved_order.h"
#include "support/gui/gui_environment.h"
#include "support/scripted_notifier.h"
#include "support/views/layout_fixture.h"
#include "support/views/tree_dump.h"
#include "support/views/views_fixture.h"

namespace {

using izav::MsgAnswer;
using izav::test::PumpUntilIdle;
using V = std::vector<std::string>;
using App = izav::test::ViewsApplication;

// One configuration in its tree: the root, the home device, TV with Main
// and Extra, Radio with Tuner, DVD with Disc.
struct Config {
    // The config only borrows the log. It comes first because the initializer of `layout` below
    // reads it, and members are initialized in the order of their declaration.
    izav::test::CallLog& log;
    // The function turns a page into the name the fake view gets for it; a null page reads
    // "(none)", so naming one never dereferences it.
    izav::test::FakeLayoutView layout{
        log, [](const CFolderPage* p) { return p ? p->GetFolderName() : std::string("(none)"); }};
    // Declared after `layout`, which the document holds as a view. The destructor body resets the
    // document while the members are still alive, so the view it was given outlives it.
    std::unique_ptr<CDocRIV4100> doc = std::make_unique<CDocRIV4100>();
    // The frame and its child tree are plain pointers because wxWidgets owns windows: destroying
    // the frame deletes the tree with it. Neither may be deleted here or held in a smart pointer.
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "tree", wxDefaultPosition, wxSize(260, 420));
    CTreeViewRIV4100* tree = new CTreeViewRIV4100(frame);

    // The devices go straight into the document, past the tree's commands, so the history starts
    // with no entries and tests can count from 0. The tree learns its document first but gets its
    // initial update only after the devices are in, so it fills itself from the finished model in
    // one go.
    explicit Config(izav::test::CallLog& callLog) : log(callLog) {
        doc->SetDocTemplateName(kDocTypeNameRIV4100);
        doc->AddView(&layout);
        tree->SetDocument(doc.get());
        doc->OnNewDocument();
        AddDevice("TV", {"Main", "Extra"});
        AddDevice("Radio", {"Tuner"});
        AddDevice("DVD", {"Disc"});
        // The set-up itself must not count as an edit: several tests expect `GetModified()` to be
        // false until a command succeeds.
        doc->SetModified(false);
        tree->OnInitialUpdate();
        // Tests press on items at their bounding rectangles, and wxTreeCtrl has none for an item
        // inside a collapsed parent.
        tree->ExpandAll();
    }
    // `Destroy()` on a top-level window only queues the deletion for idle time. Pumping events
    // here makes the frame and the tree really go while the document still exists; with the
    // document reset first, the tree would be left holding a pointer to a deleted one.
    ~Config() {
        frame->Destroy();
        PumpUntilIdle();
        doc.reset();
    }
    // A copy would share the raw frame pointer, and both destructors would destroy the same
    // window.
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // Adds a device with its pages at the end of the document, without a history entry. The raw
    // pointer is taken before the move and stays usable after it, since the document then owns the
    // same object. The tree isn't told: once it is filled, a caller has to run `PopulateTree()` as
    // DragFixture does.
    CFolderDevice* AddDevice(const std::string& name, const std::vector<std::string>& pages) {
        auto device = std::make_unique<CFolderDevice>();
        device->SetFolderType(FOLDER_DEVICE);
        device->SetFolderName(name);
        CFolderDevice* raw = device.get();
        doc->AddFolder(std::move(device));
        for (const std::string& p : pages) {
            auto page = std::make_unique<CFolderPage>();
            page->SetFolderType(FOLDER_PAGE);
            page->SetFolderName(p);
            raw->AddFolder(std::move(page));
        }
        return raw;
    }
    // Finds the first top folder of that name, so with two devices called "TV" the earlier one
    // wins. A hidden device is found only under its bracketed name, "[TV]". The result is null
    // when no folder has the name or when the one that has it is no device.
    CFolderDevice* Device(const std::string& name) const {
        for (int i = 0; i < doc->GetNrOfFolders(); ++i)
            if (doc->GetFolder(i)->GetFolderName() == name)
                return dynamic_cast<CFolderDevice*>(doc->GetFolder(i));
        return nullptr;
    }
    // The device has to exist, because its pointer is used unchecked. A test that renames or hides
    // a device must ask for the new name.
    CFolderPage* Page(const std::string& device, int index) const {
        return dynamic_cast<CFolderPage*>(Device(device)->GetFolder(index));
    }
    // The page owns the button. The returned pointer serves as a jump's owner or a link's target
    // and is good as long as the page, in the model or in the history, keeps the button.
    CWidgetButton* AddButton(CFolderPage* page, const std::string& label) {
        auto button = std::make_unique<CWidgetButton>();
        button->SetWidgetType(WIDGET_BUTTON);
        button->SetLabel(label);
        button->SetDimension(30, 20, false);
        CWidgetButton* raw = button.get();
        page->AddWidget(std::move(button));
        return raw;
    }
    // A counted jump from `owner` to the page, as the action pages make one.
    void AddJump(CWidgetButton* owner, CFolderDevice* device, CFolderPage* page) {
        auto alias = std::make_unique<CActionAlias>();
        alias->SetActionType(ACTION_ALIAS);
        alias->SetAliasType(ALIAS_JUMP);
        alias->SetFolderDevice(device);
        alias->SetFolderPage(page);
        alias->SetDocument(doc.get());
        // Building the alias by hand means raising the counts by hand too, one on the device and
        // one on the page. `Links()` compares the counts with the aliases in the model, so leaving
        // one out would show up as a broken invariant in every later check.
        device->IncreaseLink();
        page->IncreaseLink();
        owner->AddAction(std::move(alias));
    }

    // A counted link from `owner` to a button, as the action pages make one.
    void AddLink(CWidgetButton* owner, CFolderDevice* device, CFolderPage* page,
                 CWidgetButton* target) {
        auto alias = std::make_unique<CActionAlias>();
        alias->SetActionType(ACTION_ALIAS);
        alias->SetAliasType(ALIAS_BUTTON);
        alias->SetFolderDevice(device);
        alias->SetFolderPage(page);
        alias->SetWidgetButton(target);
        alias->SetDocument(doc.get());
        device->IncreaseLink();
        page->IncreaseLink();
        // A link to a button counts in three places: device, page and the button itself. One jump
        // and one link to the same page therefore leave the device at 2 but the button at 1.
        target->IncreaseLink();
        owner->AddAction(std::move(alias));
    }

    std::vector<std::string> Dump() const { return izav::test::DumpTree(*tree); }
    // Searches from the root by exact text. Once a paste has made two items with the same text,
    // use `Find` with the right parent, as the home device paste does to reach the "Tuner" that is
    // still under "Radio".
    wxTreeItemId Item(const std::string& text) const { return Find(tree->GetRootItem(), text); }
    wxTreeItemId Find(const wxTreeItemId& parent, const std::string& text) const {
        return izav::test::FindTreeItem(*tree, parent, text);
    }
    void Select(const std::string& text) {
        const wxTreeItemId item = Item(text);
        // A fatal assertion leaves only this helper, not the test that called it. After a misspelt
        // text the test goes on with the old selection, so look at this failure first.
        ASSERT_TRUE(item.IsOk()) << text;
        // Naming the base class calls its `SelectItem` directly, whatever a derived class declares
        // or overrides under that name.
        tree->CTreeViewBase::SelectItem(item);
    }
    // The list includes the two fixed entries: "Vevarud" at index 0 and "Home" at 1. The first
    // ordinary device, "TV", is therefore at index 2.
    V TopNames() const {
        V names;
        for (int i = 0; i < doc->GetNrOfFolders(); ++i)
            names.push_back(doc->GetFolder(i)->GetFolderName());
        return names;
    }
    // A device that isn't found gives an empty list, just like a device without pages. An expected
    // `V{}` alone doesn't prove that the device is still there.
    V PageNames(const std::string& device) const {
        V names;
        CFolderDevice* d = Device(device);
        for (int i = 0; d && i < d->GetNrOfFolders(); ++i)
            names.push_back(d->GetFolder(i)->GetFolderName());
        return names;
    }
    // The argument false selects the side of the history where a command's new entry appears,
    // which is the side Undo takes from.
    int Entries() const { return doc->GetUndoRedo().GetNrOfElements(false); }
    std::string Snapshot() const { return izav::test::ModelSnapshot(*doc); }
    // Returns the violations as text, empty when all counts match. Comparing with `V{}` instead of
    // asking for a bool makes a failure print what is wrong.
    V Links() const { return izav::test::CheckLinkInvariant(*doc); }
};

struct TreeEditFixture {
    // The order of these members matters: `a` logs into `app.log`, so it is built after the
    // application and destroyed before it.
    izav::test::TempHome home;
    izav::test::ViewsApplication app;
    izav::test::ScriptedNotifier notifier;
    Config a{app.log};

    TreeEditFixture() {
        izav::test::SetSetting("Advanced Mode", 0);
        // Building the configuration has already logged calls. Clearing them lets a test look only
        // at what its own steps cause.
        app.log.Clear();
    }
};

class TreeEdit : public ::testing::Test {
protected:
    // This runs before the test body, and the fixtures are locals of the bodies, so no window is
    // made before the check. It also lets the table tests build a new fixture for each case, with
    // no state carried over from the one before.
    void SetUp() override { IZAV_REQUIRE_GUI(); }
};

// The command changes the model and the tree; Undo brings back both as they
// were, Redo both as the command left them; the link counts hold throughout.
void ExpectOneUndoableStep(Config& c, const std::function<void()>& command,
                           const std::function<void()>& check = {}) {
    // The snapshots are taken after the caller has selected its item, so that selection isn't part
    // of the measured step. `command` may do several things, such as copy, select and paste, as
    // long as they leave exactly one history entry.
    const std::string model0 = c.Snapshot();
    const V tree0 = c.Dump();
    const int entries = c.Entries();
    command();
    if (check)
        check();
    // Taken after `check`, so `check` must leave the model, the tree and the history as it found
    // them. `LastDrop` keeps to this by putting the entry it takes out back again.
    const std::string model1 = c.Snapshot();
    const V tree1 = c.Dump();
    // Without this a command that did nothing would pass the comparisons below, since all four
    // snapshots would be equal.
    EXPECT_NE(model1, model0);
    EXPECT_EQ(c.Entries(), entries + 1);
    EXPECT_TRUE(c.doc->GetModified());
    EXPECT_EQ(c.Links(), V{});
    c.doc->OnEditUndo();
    EXPECT_EQ(c.Snapshot(), model0);
    EXPECT_EQ(c.Dump(), tree0);
    EXPECT_EQ(c.Links(), V{});
    // The helper ends in the redone state. Callers build on that: one more Undo after it goes back
    // to the start.
    c.doc->OnEditRedo();
    EXPECT_EQ(c.Snapshot(), model1);
    EXPECT_EQ(c.Dump(), tree1);
    EXPECT_EQ(c.Links(), V{});
}

TEST_F(TreeEdit, EachCommandIsOneStepThatUndoAndRedoTakeBackAndForth) {
    struct Case {
        const char* name;
        const char* select;
        std::function<void(Config&, App&)> run;
        std::function<void(Config&, App&)> check;
    };
    // Insertions are placed by what is selected. For a device: the root puts it after the home
    // device, a device right after itself, a page at the end. For a page: a device puts it at the
    // end, a page right after itself, a properties item in front of the first page. Pasting a page
    // onto a device differs from inserting one there: it lands in front.
    const Case cases[] = {
        {"insert device with the root selected", "Vevarud",
         [](Config& c, App& app) { c.tree->DoTreeCommand(ID_INSERT_DEVICE); },
         [](Config& c, App& app) {
             EXPECT_EQ(c.TopNames(), (V{"Vevarud", "Home", "New Device", "TV", "Radio", "DVD"}));
             EXPECT_EQ(c.tree->GetItemText(c.tree->GetSelection()), "New Device");
             // Index 0 is "Vevarud" and 1 is "Home", so 2 is the first place a new device can
             // take.
             EXPECT_EQ(c.tree->GetIndex(c.tree->GetSelection()), 2);
         }},
        {"insert device with a device selected", "Radio",
         [](Config& c, App& app) { c.tree->DoTreeCommand(ID_INSERT_DEVICE); },
         [](Config& c, App& app) {
             // "Radio" is at index 3, so the new device takes 4 and "DVD" moves from 4 to 5.
             EXPECT_EQ(c.TopNames(), (V{"Vevarud", "Home", "TV", "Radio", "New Device", "DVD"}));
         }},
        {"insert device with a page selected appends", "Main",
         [](Config& c, App& app) { c.tree->DoTreeCommand(ID_INSERT_DEVICE); },
         [](Config& c, App& app) { EXPECT_EQ(c.TopNames().back(), "New Device"); }},
        {"insert page with a device selected appends", "TV",
         [](Config& c, App& app) { c.tree->DoTreeCommand(ID_INSERT_PAGE); },
         [](Config& c, App& app) {
             EXPECT_EQ(c.PageNames("TV"), (V{"Main", "Extra", "New Page"}));
             EXPECT_EQ(c.Page("TV", 2)->GetFolderType(), FOLDER_PAGE);
             EXPECT_EQ(c.Page("TV", 2)->GetDimension(false).GetHeight(), 468);
             EXPECT_EQ(c.Page("TV", 2)->GetDimension(false).GetWidth(), c.doc->GetPageWidth());
         }},
        {"insert page with the home device selected", "Home",
         [](Config& c, App& app) { c.tree->DoTreeCommand(ID_INSERT_PAGE); },
         [](Config& c, App& app) {
             // A page inserted into the home device gets the same name as the existing one. The
             // checks below therefore use its index and type, not its text.
             EXPECT_EQ(c.PageNames("Home"), (V{"Home Page", "Home Page"}));
             EXPECT_EQ(c.Page("Home", 1)->GetFolderType(), FOLDER_HOME_PAGE);
             EXPECT_EQ(c.tree->GetImage(c.tree->GetSelection()), TREE_IMG_HOME_PAGE);
         }},
        {"insert page with a page selected", "Main",
         [](Config& c, App& app) { c.tree->DoTreeCommand(ID_INSERT_PAGE); },
         [](Config& c, App& app) {
             EXPECT_EQ(c.PageNames("TV"), (V{"Main", "New Page", "Extra"}));
         }},
        {"insert page with a device's properties item", "TV Properties",
         [](Config& c, App& app) { c.tree->DoTreeCommand(ID_INSERT_PAGE); },
         [](Config& c, App& app) {
             EXPECT_EQ(c.PageNames("TV"), (V{"New Page", "Main", "Extra"}));
         }},
        {"paste a page into the home device", "Home",
         [](Config& c, App& app) {
             // The copy needs its own selection, so the one made by the table is given up and then
             // restored. The paste goes by the selection at the moment of the command.
             c.Select("Tuner");
             c.tree->OnEditCopy();
             c.Select("Home");
             c.tree->DoTreeCommand(ID_EDIT_PASTE_DOC);
         },
         [](Config& c, App& app) {
             EXPECT_EQ(c.PageNames("Home"), (V{"Tuner", "Home Page"}));
             // The page's type follows the device it lands in, not the one it came from: an
             // ordinary page becomes a home page here, and the next case goes the other way.
             EXPECT_EQ(c.Page("Home", 0)->GetFolderType(), FOLDER_HOME_PAGE);
             // Two items read "Tuner" now, so the search starts at "Radio". The source has to keep
             // its ordinary page image; only the copy changes its kind.
             EXPECT_EQ(c.tree->GetImage(c.Find(c.Item("Radio"), "Tuner")),
                       TREE_IMG_PAGE); // the source
             EXPECT_EQ(c.tree->GetImage(c.tree->GetSelection()), TREE_IMG_HOME_PAGE);
         }},
        {"paste a home page into a device", "Disc",
         [](Config& c, App& app) {
             c.Select("Home Page");
             c.tree->OnEditCopy();
             c.Select("Disc");
             c.tree->DoTreeCommand(ID_EDIT_PASTE_DOC);
         },
         [](Config& c, App& app) {
             EXPECT_EQ(c.PageNames("DVD"), (V{"Disc", "Home Page"}));
             EXPECT_EQ(c.Page("DVD", 1)->GetFolderType(), FOLDER_PAGE);
             EXPECT_EQ(c.tree->GetImage(c.tree->GetSelection()), TREE_IMG_PAGE);
         }},
        {"paste a device after a device", "TV",
         [](Config& c, App& app) {
             // Copying leaves "TV" selected, so the paste lands right after it at index 3. Both
             // devices have the same name, and the list of names can't tell which one is new.
             c.tree->OnEditCopy();
             c.tree->DoTreeCommand(ID_EDIT_PASTE_DOC);
         },
         [](Config& c, App& app) {
             EXPECT_EQ(c.TopNames(), (V{"Vevarud", "Home", "TV", "TV", "Radio", "DVD"}));
         }},
        {"delete a page selects its successor", "Main",
         [](Config& c, App& app) { c.tree->DoTreeCommand(ID_EDIT_DELETE_DOC); },
         [](Config& c, App& app) {
             // "Extra" moves up from index 1 to 0 and takes the selection. The tree's caret and
             // the application's selection are checked separately, because both have to stop
             // pointing at the deleted page.
             EXPECT_EQ(c.PageNames("TV"), (V{"Extra"}));
             EXPECT_EQ(c.tree->GetItemText(c.tree->GetSelection()), "Extra");
             EXPECT_EQ(app.views.GetSelection(), SEL_TREE_PAGE);
             EXPECT_EQ(app.views.GetFolderPage(), c.Page("TV", 0));
         }},
        {"delete the last page selects the device", "Extra",
         [](Config& c, App& app) { c.tree->DoTreeCommand(ID_EDIT_DELETE_DOC); },
         [](Config& c, App& app) {
             // "Extra" has no successor, so the selection goes up to the device, not back to
             // "Main".
             EXPECT_EQ(c.PageNames("TV"), (V{"Main"}));
             EXPECT_EQ(c.tree->GetItemText(c.tree->GetSelection()), "TV");
             EXPECT_EQ(app.views.GetSelection(), SEL_TREE_DEVICE);
             EXPECT_EQ(app.views.GetFolderDevice(), c.Device("TV"));
         }},
        {"delete a device", "Radio",
         [](Config& c, App& app) { c.tree->DoTreeCommand(ID_EDIT_DELETE_DOC); },
         [](Config& c, App& app) {
             EXPECT_EQ(c.TopNames(), (V{"Vevarud", "Home", "TV", "DVD"}));
             EXPECT_EQ(c.tree->GetItemText(c.tree->GetSelection()), "DVD");
         }},
        {"cut a page", "Tuner", [](Config& c, App& app) { EXPECT_TRUE(c.tree->OnEditCut()); },
         [](Config& c, App& app) {
             EXPECT_EQ(c.PageNames("Radio"), V{});
             EXPECT_EQ(app.clipboard.GetClipboardType(), CB_PAGE);
         }},
        {"hide TV", "TV",
         [](Config& c, App& app) { c.tree->DoTreeCommand(ID_EDIT_DEVICE_HIDESHOW); },
         [](Config& c, App& app) {
             // Hiding puts the name in brackets, so the device is looked up as "[TV]" from here
             // on. The text of its properties item stays "TV Properties".
             EXPECT_EQ(c.Device("[TV]")->IsHidden(), true);
             EXPECT_EQ(c.tree->GetImage(c.Item("[TV]")), TREE_IMG_HIDDEN_DEVICE);
             EXPECT_TRUE(c.Item("TV Properties").IsOk());
         }},
        {"move a page up", "Extra",
         [](Config& c, App& app) { c.tree->DoTreeCommand(ID_EDIT_MOVEUP); },
         [](Config& c, App& app) {
             EXPECT_EQ(c.PageNames("TV"), (V{"Extra", "Main"}));
         }},
        {"move a device down", "TV",
         [](Config& c, App& app) { c.tree->DoTreeCommand(ID_EDIT_MOVEDOWN); },
         [](Config& c, App& app) {
             EXPECT_EQ(c.TopNames(), (V{"Vevarud", "Home", "Radio", "TV", "DVD"}));
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TreeEditFixture f;
        // A precondition of the step, done outside the helper so that only the command itself lies
        // between the two snapshots.
        f.a.Select(k.select);
        ExpectOneUndoableStep(
            f.a, [&] { k.run(f.a, f.app); }, [&] { k.check(f.a, f.app); });
    }
}

TEST_F(TreeEdit, APastedWatchDeviceKeepsItsFlagOnlyWhileTheConfigurationHasNone) {
    struct Case {
        const char* select;
        bool otherWatch;
        bool watchAfter;
        int image;
    };
    // Next to a device and appended (a page selected): the same rule and
    // the device's real image on both paths.
    const Case cases[] = {
        {"Radio", true, false, TREE_IMG_DEVICE},
        {"Tuner", true, false, TREE_IMG_DEVICE},
        {"Tuner", false, true, TREE_IMG_WATCH_DEVICE},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.select) + (k.otherWatch ? " with another" : " alone"));
        TreeEditFixture f;
        Config& c = f.a;
        CFolderDevice* tv = c.Device("TV");
        // The flag is set only for the copy, so the clipboard holds a watch device. Afterwards the
        // original's flag is set as the case wants it, which decides whether the configuration
        // already has a watch device when the paste comes.
        tv->SetWatchDevice(true);
        c.Select("TV");
        ASSERT_TRUE(c.tree->OnEditCopy());
        tv->SetWatchDevice(k.otherWatch);
        c.Select(k.select);
        ASSERT_TRUE(c.tree->OnEditPaste());
        const wxTreeItemId pasted = c.tree->GetSelection();
        // Goes from the pasted item back to its folder. Looking it up by name would return the
        // original, which is also called "TV" and comes first.
        auto* device = dynamic_cast<CFolderDevice*>(c.tree->TopFolderOf(pasted));
        ASSERT_NE(device, nullptr);
        EXPECT_NE(device, tv);
        EXPECT_EQ(device->GetWatchDevice(), k.watchAfter);
        EXPECT_EQ(c.tree->GetImage(pasted), k.image);
        EXPECT_EQ(c.Links(), V{});
    }
}

TEST_F(TreeEdit, LinkedFoldersAskBeforeTheyGoAndNoLeavesEverythingAsItWas) {
    struct Case {
        const char* select;
        bool cut;
        const char* question;
    };
    const Case cases[] = {
        {"Extra", false, "page"},
        {"Extra", true, "page"},
        {"TV", false, "device"},
        {"TV", true, "device"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.select) + (k.cut ? " cut" : " deleted"));
        TreeEditFixture f;
        Config& c = f.a;
        // The jump from "Radio" counts on the device "TV" as well as on its page "Extra", so
        // deleting either one finds a link and has to ask.
        c.AddJump(c.AddButton(c.Page("Radio", 0), "Go"), c.Device("TV"), c.Page("TV", 1));
        const std::string model = c.Snapshot();
        const V tree = c.Dump();
        c.Select(k.select);
        f.notifier.Answer(MsgAnswer::No);
        c.tree->DoTreeCommand(k.cut ? ID_EDIT_CUT_DOC : ID_EDIT_DELETE_DOC);
        ASSERT_EQ(f.notifier.Texts().size(), 1u);
        EXPECT_NE(f.notifier.Texts()[0].find(std::string("linked to this ") + k.question),
                  std::string::npos);
        // After No, four things must be untouched: the model, the tree's items, the history and
        // the modified flag. A deletion that started before the question would show in one of
        // them.
        EXPECT_EQ(c.Snapshot(), model);
        EXPECT_EQ(c.Dump(), tree);
        EXPECT_EQ(c.Entries(), 0);
        EXPECT_FALSE(c.doc->GetModified());

        // Yes: one question (a cut asks in its copy, its delete asks nothing),
        // the links go, and Undo brings the folder and its links back.
        f.notifier.Clear();
        f.notifier.Answer(MsgAnswer::Yes);
        c.tree->DoTreeCommand(k.cut ? ID_EDIT_CUT_DOC : ID_EDIT_DELETE_DOC);
        EXPECT_EQ(f.notifier.Texts().size(), 1u);
        EXPECT_EQ(c.Links(), V{});
        EXPECT_EQ(c.Page("Radio", 0)->GetWidget(0)->IsLinked(), 0);
        // Kept to compare with the redo below, which must remove the same links along with the
        // folder.
        const std::string removed = c.Snapshot();
        c.doc->OnEditUndo();
        EXPECT_EQ(c.Links(), V{});
        EXPECT_EQ(c.Dump(), tree);
        EXPECT_EQ(c.Snapshot(), model);
        // The folder alone isn't enough: the count on the device has to be back at 1, as the jump
        // in "Radio" points to it again.
        EXPECT_EQ(c.Device("TV")->IsLinked(), 1);
        // Redo takes them out again (it asks once more), Undo gives them back.
        f.notifier.AnswerAlways(MsgAnswer::Yes);
        c.doc->OnEditRedo();
        EXPECT_EQ(c.Snapshot(), removed);
        c.doc->OnEditUndo();
        EXPECT_EQ(c.Snapshot(), model);
        EXPECT_EQ(c.Links(), V{});
    }
}

TEST_F(TreeEdit, NoControllerKeepsNamingWhatADeleteTookAway) {
    // "Main" holds the button itself; "TV" takes it along one level further up. Both deletions
    // must make the selection let go of it.
    for (const char* select : {"Main", "TV"}) {
        SCOPED_TRACE(select);
        TreeEditFixture f;
        Config& c = f.a;
        CWidgetButton* button = c.AddButton(c.Page("TV", 0), "Power");
        // The button clicked in the layout view, then the tree item.
        f.app.views.GetCtrlButton().SetWidgetButton(button);
        f.app.views.SetSelection(SEL_BUTTON, c.doc.get());
        c.Select(select);
        // Choosing a tree item doesn't clear the button remembered from the layout view. This
        // checks the starting point: a pointer into the page that is about to be deleted.
        ASSERT_EQ(f.app.views.GetWidgetButton(), button);
        ASSERT_TRUE(c.tree->OnEditDelete());
        EXPECT_NE(f.app.views.GetWidgetButton(), button);
        // The history lets the folder go: nothing names it any more.
        c.doc->GetUndoRedo().RemoveAllElements(false);
        EXPECT_NE(f.app.views.GetSelection(), SEL_BUTTON);
    }
}

TEST_F(TreeEdit, TheLastHomePageStaysAndItsCutIsNoCut) {
    TreeEditFixture f;
    Config& c = f.a;
    const std::string model = c.Snapshot();
    c.Select("Home Page");
    c.tree->DoTreeCommand(ID_EDIT_DELETE_DOC);
    EXPECT_EQ(f.notifier.Texts(),
              V{"You cannot delete this page. Vevarud should have at least one home page."});
    EXPECT_EQ(f.notifier.History()[0].icon, izav::MsgIcon::Error);
    // The false result matters to callers: a drag to another configuration is a cut followed by a
    // paste, and a refused cut must not be followed by the paste.
    EXPECT_FALSE(c.tree->OnEditCut());
    EXPECT_EQ(c.Snapshot(), model);
    EXPECT_EQ(c.Entries(), 0);
}

TEST_F(TreeEdit, DeleteClosesTheOpenPagesAndTheSheetAndReopensItOnItsTab) {
    TreeEditFixture f;
    Config& c = f.a;
    f.app.frame.OpenSheet(true);
    f.app.frame.Sheet().activeTab = 6;
    c.Select("TV");
    f.app.log.Clear();
    EXPECT_TRUE(c.tree->OnEditDelete());
    // The order is the point: the sheet is toggled shut before the pages of the device close,
    // opened again when they are gone, and only then set back to tab 6.
    const V expected{"OnViewProperties", "ClosePage Main", "ClosePage Extra", "OnViewProperties",
                     "SetActiveTab 6"};
    // Keeps only the three kinds of call in question, in the order they came, so other logged
    // calls don't disturb the comparison. `rfind(text, 0) == 0` tests whether a line starts with
    // the text.
    V seen;
    for (const std::string& line : f.app.log.calls)
        if (line == "OnViewProperties" || line.rfind("ClosePage", 0) == 0 ||
            line.rfind("SetActiveTab", 0) == 0)
            seen.push_back(line);
    EXPECT_EQ(seen, expected);
    EXPECT_NE(f.app.frame.GetPropertiesSheet(), nullptr);
}

// The open sheet follows a choice in the tree but takes no keys: the next
// keys are the tree's, not a new name for the item.
TEST_F(TreeEdit, AChoiceInTheTreeKeepsTheKeyboardWithTheSheetOpen) {
    TreeEditFixture f;
    Config& c = f.a;
    wxGetTopLevelParent(c.tree)->Show();
    // A window manager gives the new window its size in its own time.
    ASSERT_TRUE(izav::test::PumpUntil(
        [&] { return c.tree->IsShownOnScreen() && c.tree->GetClientSize().y > 100; }));
    // Presses a few pixels inside the item's text and returns how often the sheet was told to take
    // the focus. The log is cleared just before the press, so each result counts that press alone.
    const auto press = [&](const std::string& text) {
        wxRect rect;
        c.tree->GetBoundingRect(c.Item(text), rect, true);
        f.app.log.Clear();
        c.tree->OnLButtonDown(rect.GetLeftTop() + wxPoint(3, 3), false);
        return std::count(f.app.log.calls.begin(), f.app.log.calls.end(), "FocusActivePage");
    };
    EXPECT_EQ(press("TV"), 0); // no sheet open
    f.app.frame.OpenSheet(true);
    EXPECT_EQ(press("DVD"), 0);
    EXPECT_EQ(c.tree->GetItemText(c.tree->GetSelection()), "DVD");
    // Pressing the item that is already selected changes no selection, so it is checked on its
    // own; the focus must stay with the tree here too.
    EXPECT_EQ(press("DVD"), 0); // the same item again
}

TEST_F(TreeEdit, AnInsertionTheDocumentRefusesLeavesTreeAndHistoryAlone) {
    TreeEditFixture f;
    Config& c = f.a;
    const std::string model = c.Snapshot();
    const V tree = c.Dump();
    // Item data gone stale: the document refuses the index.
    c.tree->SetIndex(c.Item("DVD"), 40);
    c.tree->SetIndex(c.Item("Disc"), 40);
    V stale = c.Dump();
    c.Select("DVD");
    c.tree->DoTreeCommand(ID_INSERT_DEVICE);
    c.Select("Disc");
    c.tree->DoTreeCommand(ID_INSERT_PAGE);
    EXPECT_EQ(c.Snapshot(), model);
    // Compared with the dump taken after the indexes were spoilt: a refused insertion must not
    // leave an item in the tree that has no folder in the model.
    EXPECT_EQ(c.Dump(), stale);
    EXPECT_EQ(c.Entries(), 0);
    EXPECT_FALSE(c.doc->GetModified());
    // Numbers the items from the model again, after which the tree equals the dump from before the
    // stale indexes.
    c.tree->ResetData();
    EXPECT_EQ(c.Dump(), tree);
}

TEST_F(TreeEdit, MovesStopAtTheEndsWhateverAsksForThem) {
    TreeEditFixture f;
    Config& c = f.a;
    struct Case {
        const char* select;
        bool up, down;
    };
    const Case cases[] = {
        {"TV", false, true},   // the first device after the home device
        {"DVD", true, false},  // the last top folder
        {"Main", false, true}, // the first page
        {"Extra", true, false},    {"Home", false, false},
        {"Vevarud", false, false}, {"Home Page", false, false}, // the only home page
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.select);
        c.Select(k.select);
        // The rule returns an optional. Comparing it with a filled one also fails when the tree
        // gives no answer at all, not only when the answer is wrong.
        EXPECT_EQ(c.tree->TreeCommandRule(ID_EDIT_MOVEUP), std::optional<bool>(k.up));
        EXPECT_EQ(c.tree->TreeCommandRule(ID_EDIT_MOVEDOWN), std::optional<bool>(k.down));
        const std::string model = c.Snapshot();
        // The key is taken before the tree's own Ctrl+Up, and obeys the rule.
        if (!k.up) {
            // True means the key is used up even though nothing moves. Passed on, it would reach
            // the tree control, which has its own Ctrl+Up.
            EXPECT_TRUE(c.tree->OnKeyDown(WXK_UP, true));
            EXPECT_EQ(c.Snapshot(), model);
        }
        if (!k.down) {
            EXPECT_TRUE(c.tree->OnKeyDown(WXK_DOWN, true));
            EXPECT_EQ(c.Snapshot(), model);
        }
    }
    // Only the refused directions were pressed in the loop, so there must be no entry from any of
    // the seven items.
    EXPECT_EQ(c.Entries(), 0);
    // A page of Radio selected after TV: the page's own device moves it.
    c.Select("TV");
    c.Select("Extra");
    EXPECT_TRUE(c.tree->OnKeyDown(WXK_UP, true));
    // The pages swap and the top folders keep their order, although a device was selected just
    // before: the move goes by the current selection.
    EXPECT_EQ(c.PageNames("TV"), (V{"Extra", "Main"}));
    EXPECT_EQ(c.TopNames(), (V{"Vevarud", "Home", "TV", "Radio", "DVD"}));
}

TEST_F(TreeEdit, ShowHideNamesItsStateAndStripsOnlyRealBrackets) {
    TreeEditFixture f;
    Config& c = f.a;
    std::string text;
    c.Select("Main");
    // On a page the command is disabled, but the text is still filled in, so a menu never shows an
    // empty label.
    EXPECT_EQ(c.tree->TreeCommandRule(ID_EDIT_DEVICE_HIDESHOW, &text), std::optional<bool>(false));
    EXPECT_EQ(text, "Hide Device");
    c.Select("TV");
    EXPECT_EQ(c.tree->TreeCommandRule(ID_EDIT_DEVICE_HIDESHOW, &text), std::optional<bool>(true));
    EXPECT_EQ(text, "Hide Device");
    c.tree->DoTreeCommand(ID_EDIT_DEVICE_HIDESHOW);
    EXPECT_EQ(c.tree->TreeCommandRule(ID_EDIT_DEVICE_HIDESHOW, &text), std::optional<bool>(true));
    EXPECT_EQ(text, "Show Device");
    c.tree->DoTreeCommand(ID_EDIT_DEVICE_HIDESHOW);
    EXPECT_EQ(c.Device("TV")->IsHidden(), false);

    // A hidden device whose name lost its brackets keeps its name when shown.
    CFolderDevice* radio = c.Device("Radio");
    // Setting the flag directly skips the renaming that the command does, which leaves a hidden
    // device without brackets. Showing it must not cut off the first and last letters and leave
    // "adi".
    radio->SetHidden(true);
    c.Select("Radio");
    c.tree->DoTreeCommand(ID_EDIT_DEVICE_HIDESHOW);
    EXPECT_EQ(radio->GetFolderName(), "Radio");
    EXPECT_FALSE(radio->IsHidden());

    // A device template can't be hidden: the command is off while the text still goes by the
    // hidden state.
    radio->SetDeviceTemplate(true);
    EXPECT_EQ(c.tree->TreeCommandRule(ID_EDIT_DEVICE_HIDESHOW, &text), std::optional<bool>(false));
    EXPECT_EQ(text, "Hide Device");
}

TEST_F(TreeEdit, OpenPageAndOpenAllPagesOpenWhatIsNotOpenYet) {
    TreeEditFixture f;
    Config& c = f.a;
    c.Select("TV");
    EXPECT_EQ(c.tree->TreeCommandRule(ID_VIEW_OPEN_ALLPAGES), std::optional<bool>(true));
    c.tree->DoTreeCommand(ID_VIEW_OPEN_ALLPAGES);
    EXPECT_TRUE(f.app.log.Contains("OpenPage Main show=1"));
    EXPECT_TRUE(f.app.log.Contains("OpenPage Extra show=1"));
    // Both pages are open now, so the command has nothing left to do and turns itself off. The
    // rule looks at which pages are open, not at whether the command was used.
    EXPECT_EQ(c.tree->TreeCommandRule(ID_VIEW_OPEN_ALLPAGES), std::optional<bool>(false));
    c.Select("Tuner");
    EXPECT_EQ(c.tree->TreeCommandRule(ID_VIEW_OPENPAGE_TREE), std::optional<bool>(true));
    EXPECT_FALSE(c.tree->OnKeyDown(WXK_RETURN, false)); // Enter opens and goes on to the tree
    EXPECT_TRUE(f.app.log.Contains("OpenPage Tuner show=1"));
    EXPECT_EQ(c.tree->TreeCommandRule(ID_VIEW_OPENPAGE_TREE), std::optional<bool>(false));
    c.Select("Main");
    EXPECT_EQ(c.tree->TreeCommandRule(ID_VIEW_OPENPAGE_TREE), std::optional<bool>(false));

    // Insert New Button and Panel reaching the tree go to the layout view's
    // insertion on the selected page; with a device selected they do nothing.
    f.app.log.Clear();
    c.tree->DoTreeCommand(ID_INSERT_NEW_BUTTON);
    c.tree->DoTreeCommand(ID_INSERT_NEW_PANEL);
    c.Select("TV");
    c.tree->DoTreeCommand(ID_INSERT_NEW_BUTTON);
    // The button command was sent twice but must be logged once: "Main" was selected the first
    // time, and the device "TV" the second.
    EXPECT_EQ(f.app.log.Count("InsertWidgetFromTree 2"), 1);
    EXPECT_EQ(f.app.log.Count("InsertWidgetFromTree 3"), 1);
}

// The menu as "text[ -][ x]" per item: grayed, checked; "--" a separator.
V MenuLines(const wxMenu& menu) {
    V lines;
    for (size_t i = 0; i < menu.GetMenuItemCount(); ++i) {
        const wxMenuItem* item = menu.FindItemByPosition(i);
        if (item->IsSeparator()) {
            lines.push_back("--");
            continue;
        }
        // `GetItemLabelText` strips the mnemonic marks and the accelerator from the label, so the
        // expected lines hold plain words.
        std::string line = item->GetItemLabelText().utf8_string();
        // The gray mark comes before the check mark, so an item with both would read "text - x".
        // Expected lines must keep this order.
        if (!item->IsEnabled())
            line += " -";
        if (item->IsCheckable() && item->IsChecked())
            line += " x";
        lines.push_back(line);
    }
    return lines;
}

TEST_F(TreeEdit, ThePopUpsPerKindCarryTheirRemovalsGraysAndChecks) {
    // The default facts describe a closed sheet, a collapsed item and a clipboard without a
    // folder, so "Paste" is gray and nothing is checked.
    CTreeMenuFacts plain;
    CTreeMenuFacts marked;
    marked.sheetOpen = true;
    marked.expanded = true;
    marked.clipboardHoldsFolder = true;
    marked.deviceHidden = true;
    marked.firstInList = true;
    // Starts from the plain facts and changes two. Each grays its own item: the template "Hide
    // Device", the last place "Move Down in List".
    CTreeMenuFacts atEnd = plain;
    atEnd.deviceTemplate = true;
    atEnd.lastInList = true;
    struct Case {
        int kind;
        CTreeMenuFacts facts;
        V lines;
    };
    // The facts are the same for several kinds, so the table also shows which ones a kind ignores.
    // The home device has no Cut, Copy, Delete, moves or Hide, and being hidden or first in the
    // list therefore leaves no trace in its menu.
    const Case cases[] = {
        {SEL_TREE_ROOT, plain, {"Expand", "--", "Properties"}},
        {SEL_TREE_ROOT, marked, {"Collapse", "--", "Properties x"}},
        {SEL_TREE_DEVICE,
         plain,
         {"Expand", "--", "Insert New Device", "Insert New Page", "--", "Cut", "Copy", "Paste -",
          "Delete", "--", "Move Up in List", "Move Down in List", "--", "Hide Device",
          "Device Settings ...", "--", "Label ...", "Properties"}},
        {SEL_TREE_DEVICE,
         marked,
         {"Collapse", "--", "Insert New Device", "Insert New Page", "--", "Cut", "Copy", "Paste",
          "Delete", "--", "Move Up in List -", "Move Down in List", "--", "Hide Device x",
          "Device Settings ...", "--", "Label ...", "Properties x"}},
        {SEL_TREE_DEVICE,
         atEnd,
         {"Expand", "--", "Insert New Device", "Insert New Page", "--", "Cut", "Copy", "Paste -",
          "Delete", "--", "Move Up in List", "Move Down in List -", "--", "Hide Device -",
          "Device Settings ...", "--", "Label ...", "Properties"}},
        {SEL_TREE_HOME_DEVICE,
         marked,
         {"Collapse", "--", "Insert New Device", "Insert New Page", "--", "Paste", "--",
          "Device Settings ...", "--", "Label ...", "Properties x"}},
        {SEL_TREE_PAGE,
         plain,
         {"Open Page", "Insert New Page", "--", "Cut", "Copy", "Paste -", "Delete", "--",
          "Move Up in List", "Move Down in List", "--", "Label ...", "Properties"}},
        {SEL_TREE_HOME_PAGE,
         marked,
         {"Open Page", "Insert New Page", "--", "Cut", "Copy", "Paste", "Delete", "--",
          "Move Up in List -", "Move Down in List", "--", "Label ...", "Properties x"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        std::unique_ptr<wxMenu> menu = BuildTreeContextMenu(k.kind, k.facts);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(MenuLines(*menu), k.lines);
    }
    // These kinds have no pop-up. The builder returns null, not an empty menu, and callers have to
    // check for it.
    for (int kind : {SEL_TREE_PROPERTIES, SEL_TREE_SYSTEM_PAGE, SEL_TREE_DEVICE_TEMPLATE, SEL_NONE})
        EXPECT_EQ(BuildTreeContextMenu(kind, plain), nullptr) << kind;
}

TEST_F(TreeEdit, ARightClickSelectsTheItemUnderThePointerAndPreparesItsPopUp) {
    TreeEditFixture f;
    Config& c = f.a;
    ASSERT_TRUE(izav::test::ShowOnScreen(c.frame));
    // Starts from another item, so the selection checked below can only come from the right click.
    c.Select("Vevarud");
    wxRect rect;
    ASSERT_TRUE(c.tree->GetBoundingRect(c.Item("Extra"), rect, true));
    std::unique_ptr<wxMenu> menu = c.tree->PrepareContextMenu(rect.GetLeftTop() + wxPoint(3, 3));
    EXPECT_EQ(c.tree->GetSelection(), c.Item("Extra"));
    EXPECT_EQ(f.app.views.GetSelection(), SEL_TREE_PAGE);
    ASSERT_NE(menu, nullptr);
    // Position 9 counts the separators: 0 Open Page, 1 Insert New Page, 2 a separator, 3 to 6 Cut
    // to Delete, 7 a separator, 8 Move Up, 9 Move Down.
    EXPECT_EQ(MenuLines(*menu)[9], "Move Down in List -"); // Extra is TV's last page
    // The left press armed the drag with the page.
    EXPECT_TRUE(TreeDragState().armed);
    EXPECT_EQ(TreeDragState().sourceKind, SEL_TREE_PAGE);
    // The drag state is shared by all trees and outlives this fixture. Left armed, it would reach
    // the next test with a source that is gone.
    TreeDragState().Clear();

    // Below the last item: nothing to select, no menu.
    const wxSize size = c.tree->GetClientSize();
    // Two pixels above the lower edge. This needs the items to end higher up, so a taller tree or
    // more items would put the point on an item.
    EXPECT_EQ(c.tree->PrepareContextMenu(wxPoint(size.x / 2, size.y - 2)), nullptr);
}

// A press on the source item (which arms the drag), the drag-over of the
// target tree at the target item and the drop there.
bool Drag(Config& from, const wxTreeItemId& source, Config& to, const wxTreeItemId& target,
          bool ctrl = false) {
    wxRect rect;
    // Fails for an item that has no rectangle, for example one inside a collapsed parent. A false
    // result can therefore mean that the drag never began, not only that the target refused it.
    if (!from.tree->GetBoundingRect(source, rect, true))
        return false;
    from.tree->OnLButtonDown(rect.GetLeftTop() + wxPoint(3, 3), ctrl);
    // The drag-over must come before the drop, because accepting the target is what records the
    // target tree in the drag state. A refused drag returns here and stays armed, so callers that
    // go on have to clear the state.
    if (!TreeDragState().armed || !to.tree->OnDragOver(target, ctrl))
        return false;
    // True says that the drop was carried through to the tree, not that anything changed. It is
    // also true for a page dropped where it already is and for the last home page, which stays.
    return to.tree->OnDrop();
}

// The indexes of the newest history entry of a drop.
std::vector<int> LastDrop(Config& c) {
    // Returns the type and two indexes of the newest entry, or nothing when there is none. The
    // indexes describe the way back: the first is where the folder is now, the second the one it
    // must be dropped below to return. For a page entry the device index is read but not returned.
    CUndoRedo& history = c.doc->GetUndoRedo();
    // This takes the entry out of the history. It must be added again below, or the next Undo
    // would miss the step being tested.
    std::unique_ptr<CUndoRedoElement> e = history.GetElement(false);
    if (!e)
        return {};
    int device = -1, from = -1, to = -1;
    if (e->GetElementType() == UNDO_TREE_DROP_PAGE)
        e->GetTreeDropPageIndexes(device, from, to);
    else
        e->GetTreeDropDeviceIndexes(from, to);
    // For a type other than the two drops, such as a page moved to another device, only the first
    // value is meant to be used.
    std::vector<int> answer{e->GetElementType(), from, to};
    history.AddElement(std::move(e), false, true);
    return answer;
}

struct DragFixture : TreeEditFixture {
    // Two more devices make seven top folders, "Sat" at index 5 and "Game" at 6. They are added
    // behind the tree's back, so it is filled and expanded again. The frame is made taller so that
    // the items have room on screen for the presses.
    DragFixture() {
        a.AddDevice("Sat", {"Sky"});
        a.AddDevice("Game", {"Play"});
        a.tree->PopulateTree();
        a.tree->ExpandAll();
        a.frame->SetSize(260, 900);
        EXPECT_TRUE(izav::test::ShowOnScreen(a.frame));
    }
    // Runs before the trees are destroyed, so a drag left armed by a failed or refused step
    // doesn't keep pointing at one of them.
    ~DragFixture() { TreeDragState().Clear(); }
};

// A second configuration shown beside the first.
struct TwoConfigsFixture : DragFixture {
    // Has the same devices as the first but without "Sat" and "Game", and logs into the same log.
    Config b{app.log};
    TwoConfigsFixture() {
        b.frame->SetPosition(wxPoint(400, 0));
        EXPECT_TRUE(izav::test::ShowOnScreen(b.frame));
    }
};

// The tree's Hide Device renames the item of the device it hides, and a
// label hint the item of the selected device: with the selection naming
// another device than the caret's, that device's name never lands on the
// caret's item, and the items renumbered after a device inserted before
// them (matched by their texts) still name their folders.
TEST_F(TreeEdit, HideDeviceRenamesItsOwnItemWhateverTheSelection) {
    TreeEditFixture f;
    Config& a = f.a;
    auto topItems = [&a] {
        // Writes each item as its text and index, and `topFolders` does the same from the model,
        // "[TV] 2" for example. Equal lists mean that no item carries another device's name or
        // number.
        V texts;
        for (wxTreeItemId i = a.tree->FirstTopItem(); i.IsOk(); i = a.tree->GetNextSibling(i))
            texts.push_back(a.tree->GetItemText(i).utf8_string() + " " +
                            std::to_string(a.tree->GetIndex(i)));
        return texts;
    };
    auto topFolders = [&a] {
        V texts;
        for (int i = 0; i < a.doc->GetNrOfFolders(); ++i)
            texts.push_back(a.doc->GetFolder(i)->GetFolderName() + " " + std::to_string(i));
        return texts;
    };
    a.Select("TV");
    CCeSelection& s = f.app.views;
    // Sets the two apart on purpose: the caret stays on "TV" while the application's selection
    // names "DVD". Taking the name from the selection would write "DVD" on the item of "TV".
    s.GetCtrlDevice().SetFolderDevice(a.Device("DVD"));
    s.SetSelection(SEL_TREE_DEVICE, a.doc.get());
    a.tree->DoTreeCommand(ID_EDIT_DEVICE_HIDESHOW);
    ASSERT_TRUE(a.Device("[TV]") && a.Device("[TV]")->IsHidden());
    EXPECT_EQ(topItems(), topFolders());
    // The label hint also goes by the selection, which still names "DVD"; the caret's item must
    // keep "[TV]".
    a.doc->UpdateAllViews(nullptr, CUpdateHint{HINT_SELECTION_LABEL});
    EXPECT_EQ(topItems(), topFolders());
    a.Select("Home");
    // With "Home" selected the new device goes in at index 2, so every device after it moves up by
    // one and its item must be renumbered.
    a.tree->DoTreeCommand(ID_INSERT_DEVICE);
    EXPECT_EQ(topItems(), topFolders());
}

TEST_F(TreeEdit, DevicesDroppedInTheirTreeLandRightBelowTheTarget) {
    struct Case {
        const char* source;
        const char* target;
        V order;
        std::vector<int> entry;
    };
    // The entries read as Undo's move. "Game" goes from 6 to 4, and {4, 6} says: take 4, drop it
    // below 6, which is "Sat" by then. "TV" goes from 2 to 5, and {5, 1} says: take 5, drop it
    // below 1, "Home", which puts it back at 2.
    const Case cases[] = {
        {"Game",
         "Radio",
         {"Vevarud", "Home", "TV", "Radio", "Game", "DVD", "Sat"},
         {UNDO_TREE_DROP_DEVICE, 4, 6}},
        {"TV",
         "Sat",
         {"Vevarud", "Home", "Radio", "DVD", "Sat", "TV", "Game"},
         {UNDO_TREE_DROP_DEVICE, 5, 1}},
        {"DVD",
         "Vevarud",
         {"Vevarud", "Home", "DVD", "TV", "Radio", "Sat", "Game"},
         {UNDO_TREE_DROP_DEVICE, 2, 4}},
        {"Sat",
         "Home",
         {"Vevarud", "Home", "Sat", "TV", "Radio", "DVD", "Game"},
         {UNDO_TREE_DROP_DEVICE, 2, 5}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.source) + " onto " + k.target);
        DragFixture f;
        Config& c = f.a;
        const V before = c.TopNames();
        ExpectOneUndoableStep(
            c, [&] { EXPECT_TRUE(Drag(c, c.Item(k.source), c, c.Item(k.target))); },
            [&] {
                EXPECT_EQ(c.TopNames(), k.order);
                EXPECT_EQ(LastDrop(c), k.entry);
                EXPECT_EQ(c.tree->GetItemText(c.tree->GetSelection()).utf8_string(), k.source);
            });
        // The helper ended after its Redo, so this Undo returns to the order before the drop.
        c.doc->OnEditUndo();
        EXPECT_EQ(c.TopNames(), before);
    }
}

TEST_F(TreeEdit, DroppedOnAWatchDeviceADeviceMovesAndKeepsTheLinksToIt) {
    DragFixture f;
    Config& c = f.a;
    c.Device("Sat")->SetWatchDevice(true);
    // The flag was set on the model only. Filling the tree again brings its items in line with it,
    // and they must be expanded once more to be pressed.
    c.tree->PopulateTree();
    c.tree->ExpandAll();
    PumpUntilIdle();
    c.AddJump(c.AddButton(c.Page("Game", 0), "Go"), c.Device("TV"), c.Page("TV", 0));
    ASSERT_TRUE(Drag(c, c.Item("TV"), c, c.Item("Sat")));
    EXPECT_EQ(c.TopNames(), (V{"Vevarud", "Home", "Radio", "DVD", "Sat", "TV", "Game"}));
    EXPECT_EQ(c.Entries(), 1);
    EXPECT_EQ(LastDrop(c)[0], UNDO_TREE_DROP_DEVICE);
    // The jump still counts on "TV" and no question came up: moving a device inside its
    // configuration must not pass through a deletion, which would ask and drop the links.
    EXPECT_EQ(c.Device("TV")->IsLinked(), 1);
    EXPECT_TRUE(f.notifier.Texts().empty());
}

TEST_F(TreeEdit, PagesDroppedInTheirDeviceMoveAndANoMoveRecordsNothing) {
    DragFixture f;
    Config& c = f.a;
    // "Main" is at index 0 and "Extra" right below it at 1, so the drop is accepted but changes
    // nothing. It must not leave an empty step for Undo or mark the document as changed.
    ASSERT_TRUE(Drag(c, c.Item("Extra"), c, c.Item("Main"))); // already below it
    EXPECT_EQ(c.PageNames("TV"), (V{"Main", "Extra"}));
    EXPECT_EQ(c.Entries(), 0);
    EXPECT_FALSE(c.doc->GetModified());
    ExpectOneUndoableStep(
        c, [&] { EXPECT_TRUE(Drag(c, c.Item("Main"), c, c.Item("Extra"))); },
        [&] {
            EXPECT_EQ(c.PageNames("TV"), (V{"Extra", "Main"}));
            // "Main" is now at index 1, and -1 stands for the place before the first page:
            // dropping it below -1 brings it back to index 0.
            EXPECT_EQ(LastDrop(c), (std::vector<int>{UNDO_TREE_DROP_PAGE, 1, -1}));
        });

    // A home page onto the home device goes to the front.
    c.Select("Home");
    c.tree->DoTreeCommand(ID_INSERT_PAGE);
    // Both home pages have the same name, so the new one is renamed to be found by its text. Item
    // and folder are renamed by hand, both, or the tree and the model would disagree.
    c.tree->SetItemText(c.tree->GetSelection(), "Second");
    c.Page("Home", 1)->SetFolderName("Second");
    ExpectOneUndoableStep(
        c, [&] { EXPECT_TRUE(Drag(c, c.Item("Second"), c, c.Item("Home"))); },
        [&] {
            EXPECT_EQ(c.PageNames("Home"), (V{"Second", "Home Page"}));
        });
}

// A page dragged onto another device of its configuration is moved, not
// removed: it is the same page in the same file, so every jump to it and
// every link to its buttons stays (naming its new device), nothing is asked,
// and one Undo or Redo moves it back or again, asking nothing either. The
// saved file shows it: the pages, their items and every link's target.
TEST_F(TreeEdit, APageDraggedOntoAnotherDeviceKeepsEveryLinkToItAndAsksNothing) {
    struct Case {
        const char* target;
        V tv;
        V sat;
    };
    const Case cases[] = {
        {"Sat", {"Main"}, {"Extra", "Sky"}}, // onto a device: its first page
        {"Sky", {"Main"}, {"Sky", "Extra"}}, // onto a page: right after it
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.target);
        DragFixture f;
        Config& c = f.a;
        CWidgetButton* picture = c.AddButton(c.Page("TV", 1), "Picture");
        CWidgetButton* go = c.AddButton(c.Page("Radio", 0), "Go");
        c.AddJump(go, c.Device("TV"), c.Page("TV", 1));
        c.AddLink(c.AddButton(c.Page("Game", 0), "Press"), c.Device("TV"), c.Page("TV", 1),
                  picture);
        // The buttons and links were added outside the commands. Resetting the flag makes sure
        // that a modified document after the step is the drag's doing.
        c.doc->SetModified(false);
        const std::filesystem::path file = f.home.Root() / "moved.viz";
        const std::string before = izav::test::SavedOrder(*c.doc, file);
        // Checks the starting point in the saved text. The trailing dash stands where a link to a
        // button has the button's name, as "Picture" has below.
        ASSERT_NE(before.find("link Go -> 'TV' 'Extra' -"), std::string::npos) << before;
        ExpectOneUndoableStep(
            c, [&] { EXPECT_TRUE(Drag(c, c.Item("Extra"), c, c.Item(k.target))); },
            [&] {
                EXPECT_EQ(c.PageNames("TV"), k.tv);
                EXPECT_EQ(c.PageNames("Sat"), k.sat);
                // The jump and the button link move their counts together: "TV" goes from 2 to 0
                // and "Sat" from 0 to 2. The count on the button stays 1, since it moved along
                // with its page.
                EXPECT_EQ(c.Device("TV")->IsLinked(), 0);
                EXPECT_EQ(c.Device("Sat")->IsLinked(), 2);
                EXPECT_EQ(picture->IsLinked(), 1);
            });
        EXPECT_TRUE(f.notifier.Texts().empty());
        const std::string moved = izav::test::SavedOrder(*c.doc, file);
        EXPECT_NE(moved.find("link Go -> 'Sat' 'Extra' -"), std::string::npos) << moved;
        EXPECT_NE(moved.find("link Press -> 'Sat' 'Extra' Picture"), std::string::npos) << moved;
        // The helper left the move redone, and `moved` was saved in that state. The steps from
        // here go back, forward and back again, and compare the saved text each time, which also
        // covers the order of the items and the link targets.
        c.doc->OnEditUndo();
        EXPECT_EQ(izav::test::SavedOrder(*c.doc, file), before);
        c.doc->OnEditRedo();
        EXPECT_EQ(izav::test::SavedOrder(*c.doc, file), moved);
        c.doc->OnEditUndo();
        EXPECT_EQ(izav::test::SavedOrder(*c.doc, file), before);
        EXPECT_TRUE(f.notifier.Texts().empty());
        EXPECT_EQ(c.Links(), V{});
    }
}

// A copy of a jump in the clipboard names the moved page through its new
// device too: pasted after the move, it jumps there and counts there.
TEST_F(TreeEdit, AJumpCopiedBeforeAPageMovePastesToThePagesNewDevice) {
    DragFixture f;
    Config& c = f.a;
    CWidgetButton* go = c.AddButton(c.Page("Radio", 0), "Go");
    c.AddJump(go, c.Device("TV"), c.Page("TV", 1));
    // A clipboard of the test's own, filled before the drag, so its copy of the jump was made
    // while the page still belonged to "TV".
    CClipboard clipboard;
    clipboard.SetClipboardType(CB_BUTTON);
    clipboard.SetWidgetButton(c.doc.get(), go);
    ASSERT_TRUE(Drag(c, c.Item("Extra"), c, c.Item("Sat")));
    std::unique_ptr<CWidgetButton> pasted = clipboard.GetWidgetButton(c.doc.get());
    ASSERT_NE(pasted, nullptr);
    ASSERT_EQ(pasted->GetActionSet().GetNrOfActions(), 1);
    const CActionAlias* jump = izav::AsAlias(pasted->GetActionSet().GetAction(0));
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->GetFolderDevice(), c.Device("Sat"));
    // Dropped onto a device, the page becomes its first, so it is now at index 0 of "Sat". The
    // copied jump has to name the same page with the new device, not with the one it was copied
    // with.
    EXPECT_EQ(jump->GetFolderPage(), c.Page("Sat", 0));
    c.Page("Radio", 0)->AddWidget(std::move(pasted));
    // One from the original button in "Radio" and one from the pasted copy, now that the copy is
    // in the model as well.
    EXPECT_EQ(c.Device("Sat")->IsLinked(), 2);
    EXPECT_EQ(c.Links(), V{});
}

// Pages dragged at random between the devices of one configuration, with
// jumps and links into them: the link counts hold after every drop, Undo
// goes back to the start step by step and Redo forward to the end.
TEST_F(TreeEdit, RandomPageDragsKeepTheLinksAndUndoToTheStart) {
    DragFixture f;
    Config& c = f.a;
    CWidgetButton* picture = c.AddButton(c.Page("TV", 1), "Picture");
    c.AddJump(c.AddButton(c.Page("Radio", 0), "Go"), c.Device("TV"), c.Page("TV", 1));
    c.AddLink(c.AddButton(c.Page("Game", 0), "Press"), c.Device("TV"), c.Page("TV", 1), picture);
    c.AddJump(c.AddButton(c.Page("Home", 0), "Sky"), c.Device("Sat"), c.Page("Sat", 0));
    // The first seven names are the pages and the rest are devices. A source is drawn from the
    // first seven only, a target from all thirteen.
    const V names = {"Main", "Extra", "Tuner", "Disc", "Sky",  "Play", "Home Page",
                     "TV",   "Radio", "DVD",   "Sat",  "Game", "Home"};
    // The two lists run side by side, with the start at index 0 and one more element for each
    // recorded step.
    std::vector<std::string> models{c.Snapshot()};
    std::vector<V> trees{c.Dump()};
    // With a fixed seed `std::mt19937` gives the same numbers on every platform, so a failure can
    // be repeated, and the trace above names the step and its two items.
    std::mt19937 random(7);
    int moves = 0;
    for (int step = 0; step < 40; ++step) {
        const std::string source = names[random() % 7];
        const std::string target = names[random() % names.size()];
        SCOPED_TRACE(std::to_string(step) + ": " + source + " onto " + target);
        const int entries = c.Entries();
        Drag(c, c.Item(source), c, c.Item(target));
        // The result of the drag is ignored, because refused drags and drops without effect are
        // part of the mix. A refused one stays armed and must not leak into the next step.
        TreeDragState().Clear();
        ASSERT_EQ(c.Links(), V{});
        // No new entry means that nothing moved, so there is no state to remember. Storing one
        // would shift the lists against the history.
        if (c.Entries() == entries)
            continue;
        ASSERT_EQ(c.Entries(), entries + 1);
        // Adds 1 for a move to another device. Drops within a device have another type and count
        // only as steps.
        moves += LastDrop(c)[0] == UNDO_TREE_MOVE_PAGE;
        models.push_back(c.Snapshot());
        trees.push_back(c.Dump());
    }
    // Guards the test itself: with too few recorded steps the two loops below would prove very
    // little.
    ASSERT_GT(models.size(), 10u);
    // The decrement inside the condition makes the body run from size - 2 down to 0. With 12
    // states there are 11 undos, and `i` goes from 10 to 0, each time naming the state just
    // reached.
    for (size_t i = models.size() - 1; i-- > 0;) {
        c.doc->OnEditUndo();
        ASSERT_EQ(c.Snapshot(), models[i]) << "undo to " << i;
        ASSERT_EQ(c.Dump(), trees[i]) << "undo to " << i;
        ASSERT_EQ(c.Links(), V{});
    }
    for (size_t i = 1; i < models.size(); ++i) {
        c.doc->OnEditRedo();
        ASSERT_EQ(c.Snapshot(), models[i]) << "redo to " << i;
        ASSERT_EQ(c.Dump(), trees[i]) << "redo to " << i;
    }
    EXPECT_GT(moves, 5) << "moves to other devices";
    // Nothing is asked; the only message is the home device's refusal to
    // give up its last page.
    for (const std::string& text : f.notifier.Texts())
        EXPECT_EQ(text, "You cannot delete this page. Vevarud should have at least one home page.");
}

// Between two configurations the page does leave its own: the move asks
// before it removes the links to it.
TEST_F(TreeEdit, APageDraggedIntoAnotherConfigurationAsksAboutItsLinks) {
    TwoConfigsFixture f;
    Config& a = f.a;
    a.AddJump(a.AddButton(a.Page("Radio", 0), "Go"), a.Device("TV"), a.Page("TV", 1));
    f.notifier.AnswerAlways(MsgAnswer::No);
    const std::string model = a.Snapshot();
    // True although the answer was No: the drop was delivered, and the refusal came inside it.
    // What counts is that neither configuration has changed and that there was only one question.
    EXPECT_TRUE(Drag(a, a.Item("Extra"), f.b, f.b.Item("Radio")));
    EXPECT_EQ(f.notifier.Texts().size(), 1u);
    EXPECT_EQ(a.Snapshot(), model);
    EXPECT_EQ(f.b.PageNames("Radio"), V{"Tuner"});
}

// A home page dragged onto another device moves as well; the home device
// keeps its last page.
TEST_F(TreeEdit, AHomePageDraggedOntoADeviceBecomesAnOrdinaryPageThere) {
    DragFixture f;
    Config& c = f.a;
    c.Select("Home");
    c.tree->DoTreeCommand(ID_INSERT_PAGE);
    c.Page("Home", 1)->SetFolderName("Second");
    c.tree->SetItemText(c.tree->GetSelection(), "Second");
    ExpectOneUndoableStep(
        c, [&] { EXPECT_TRUE(Drag(c, c.Item("Second"), c, c.Item("Radio"))); },
        [&] {
            EXPECT_EQ(c.PageNames("Home"), V{"Home Page"});
            EXPECT_EQ(c.PageNames("Radio"), (V{"Second", "Tuner"}));
            // The page turns into an ordinary one in its new device, and the Undo below has to
            // give it back its home page type together with its place.
            EXPECT_EQ(c.Page("Radio", 0)->GetFolderType(), FOLDER_PAGE);
        });
    c.doc->OnEditUndo();
    EXPECT_EQ(c.Page("Home", 1)->GetFolderType(), FOLDER_HOME_PAGE);
}

TEST_F(TreeEdit, TheDragOverRefusesWhatCannotBeDroppedThere) {
    DragFixture f;
    Config& c = f.a;
    struct Case {
        const char* source;
        const char* target;
        bool accepted;
    };
    // A device is refused on itself, its own page and its own properties item, and a page on the
    // root. The root and the home device can't be dragged at all. A device on the root is
    // accepted, since it then lands right after the home device.
    const Case cases[] = {
        {"TV", "TV", false},        {"TV", "Main", false},       {"TV", "TV Properties", false},
        {"Main", "Vevarud", false}, {"Main", "Tuner", true},     {"Main", "Radio", true},
        {"Main", "Home", true},     {"Home Page", "Disc", true}, {"TV", "Vevarud", true},
        {"Vevarud", "TV", false},   {"Home", "TV", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.source) + " over " + k.target);
        wxRect rect;
        ASSERT_TRUE(c.tree->GetBoundingRect(c.Item(k.source), rect, true));
        c.tree->OnLButtonDown(rect.GetLeftTop() + wxPoint(3, 3), false);
        EXPECT_EQ(c.tree->OnDragOver(c.Item(k.target), false), k.accepted);
        // The target tree is recorded only when the drag-over accepts, so a drop after a refusal
        // finds no target.
        EXPECT_EQ(TreeDragState().targetTree == c.tree, k.accepted);
        TreeDragState().Clear();
    }
}

TEST_F(TreeEdit, TheLastHomePageDraggedOntoADeviceStaysAndNothingIsPasted) {
    DragFixture f;
    Config& c = f.a;
    const std::string model = c.Snapshot();
    // The drop arrives and the refusal comes from the move itself, hence true here, with one
    // message and nothing changed in either device.
    EXPECT_TRUE(Drag(c, c.Item("Home Page"), c, c.Item("Radio")));
    EXPECT_EQ(f.notifier.Texts(),
              V{"You cannot delete this page. Vevarud should have at least one home page."});
    EXPECT_EQ(c.Snapshot(), model);
    EXPECT_EQ(c.Entries(), 0);
}

TEST_F(TreeEdit, DragsToAnotherConfigurationCopyWithCtrlAndElseMove) {
    TwoConfigsFixture f;
    Config& a = f.a;
    Config& b = f.b;

    // Ctrl: a copy there, the source unchanged.
    const std::string source = a.Snapshot();
    // The target is looked up below "DVD" in the second tree. The Ctrl state goes to both the
    // press and the drag-over, and it turns the move into a copy.
    ASSERT_TRUE(Drag(a, a.Item("Tuner"), b, b.Find(b.Item("DVD"), "Disc"), true));
    EXPECT_EQ(a.Snapshot(), source);
    EXPECT_EQ(a.Entries(), 0);
    EXPECT_EQ(b.PageNames("DVD"), (V{"Disc", "Tuner"}));
    EXPECT_EQ(b.Entries(), 1);

    // A move: cut in the first, pasted in the second; each document's Undo
    // takes back its own half.
    ASSERT_TRUE(Drag(a, a.Item("Sky"), b, b.Item("TV")));
    EXPECT_EQ(a.PageNames("Sat"), V{});
    EXPECT_EQ(b.PageNames("TV"), (V{"Sky", "Main", "Extra"}));
    // The move is split into one entry for each document: the first has its cut, the second its
    // paste on top of the earlier copy, which makes two. Undoing one half leaves the other in
    // place.
    EXPECT_EQ(a.Entries(), 1);
    EXPECT_EQ(b.Entries(), 2);
    a.doc->OnEditUndo();
    EXPECT_EQ(a.PageNames("Sat"), V{"Sky"});
    b.doc->OnEditUndo();
    EXPECT_EQ(b.PageNames("TV"), (V{"Main", "Extra"}));
    EXPECT_EQ(a.Links(), V{});
    EXPECT_EQ(b.Links(), V{});

    // A refused cut there (the last home page) pastes nothing here.
    const std::string target = b.Snapshot();
    EXPECT_TRUE(Drag(a, a.Item("Home Page"), b, b.Item("Radio")));
    EXPECT_EQ(b.Snapshot(), target);

    // The other configuration goes: its drag goes with it.
    wxRect rect;
    ASSERT_TRUE(b.tree->GetBoundingRect(b.Item("Main"), rect, true));
    b.tree->OnLButtonDown(rect.GetLeftTop() + wxPoint(3, 3), false);
    ASSERT_TRUE(TreeDragState().armed);
    // The source of the armed drag belongs to this document, so the drag must end with it. A later
    // drop on the remaining tree then has nothing to drop and returns false.
    TreeDragState().OnDocumentDestroyed(b.doc.get());
    EXPECT_FALSE(TreeDragState().armed);
    EXPECT_FALSE(a.tree->OnDrop());
}

TEST_F(TreeEdit, TheDragManagerCarriesATreeDragToTheTreeUnderThePointer) {
    TwoConfigsFixture f;
    Config& a = f.a;
    Config& b = f.b;
    izav::CDragManager& manager = izav::CDragManager::Get();
    // Stands for the window below the pointer. The finder captures it by reference, so assigning
    // it moves the pointer to another tree without a real mouse.
    wxWindow* under = nullptr;
    // The pointer is the test's, whatever way the test ends.
    struct PointerOfTheTest {
        izav::CDragManager& manager;
        PointerOfTheTest(izav::CDragManager& m, wxWindow*& under) : manager(m) {
            // The manager is shared by the whole program, so its settings are changed only while
            // this object lives. Its destructor also runs when a failed assertion leaves the test
            // early, and because it is declared after the fixture, it cancels a running drag while
            // the trees still exist.
            manager.SetCaptureEnabled(false);
            manager.SetWindowFinder([&under](const wxPoint&) { return under; });
        }
        ~PointerOfTheTest() {
            manager.Cancel();
            manager.SetWindowFinder({});
            manager.SetCaptureEnabled(true);
        }
    } pointer{manager, under};
    // Returns a screen point a few pixels inside the item's text. The drag manager works in screen
    // coordinates, while the tree's own press takes client ones, hence the conversion back at each
    // `OnLButtonDown`.
    auto centre = [](Config& c, const std::string& text) {
        wxRect rect;
        c.tree->GetBoundingRect(c.Item(text), rect, true);
        return c.tree->ClientToScreen(rect.GetLeftTop() + wxPoint(3, 3));
    };

    // Radio onto Sat in its own tree: a move.
    a.tree->OnLButtonDown(a.tree->ScreenToClient(centre(a, "Radio")), false);
    ASSERT_TRUE(manager.Start(a.tree, a.tree));
    under = a.tree;
    manager.MoveTo(centre(a, "Sat"), 0);
    EXPECT_EQ(manager.GetCurrentEffect(), izav::DragEffect::Move);
    manager.Release(centre(a, "Sat"), 0);
    EXPECT_EQ(a.TopNames(), (V{"Vevarud", "Home", "TV", "DVD", "Sat", "Radio", "Game"}));
    EXPECT_FALSE(TreeDragState().armed);

    // Over the other configuration's page with Ctrl: a copy; over its
    // properties item nothing, and a release there drops nothing.
    a.tree->OnLButtonDown(a.tree->ScreenToClient(centre(a, "Play")), true);
    ASSERT_TRUE(manager.Start(a.tree, a.tree));
    under = b.tree;
    manager.MoveTo(centre(b, "TV Properties"), wxMOD_CONTROL);
    // The first target refuses and the second accepts within the same drag, so the effect must be
    // worked out again at each move and not stick.
    EXPECT_EQ(manager.GetCurrentEffect(), izav::DragEffect::None);
    manager.MoveTo(centre(b, "Main"), wxMOD_CONTROL);
    EXPECT_EQ(manager.GetCurrentEffect(), izav::DragEffect::Copy);
    manager.Release(centre(b, "Main"), wxMOD_CONTROL);
    EXPECT_EQ(b.PageNames("TV"), (V{"Main", "Play", "Extra"}));
    // A copy leaves the page in its source device as well.
    EXPECT_EQ(a.PageNames("Game"), V{"Play"});

    a.tree->OnLButtonDown(a.tree->ScreenToClient(centre(a, "Tuner")), false);
    ASSERT_TRUE(manager.Start(a.tree, a.tree));
    // The pointer is still over the second tree, as `under` hasn't changed since the copy. The
    // release comes over an item that takes no page, so the source stays whole and the drag is
    // over.
    manager.MoveTo(centre(b, "TV Properties"), 0);
    manager.Release(centre(b, "TV Properties"), 0);
    EXPECT_EQ(a.PageNames("Radio"), V{"Tuner"});
    EXPECT_FALSE(TreeDragState().armed);

    // A drag no tree takes ends as a press where it was let go.
    a.tree->OnLButtonDown(a.tree->ScreenToClient(centre(a, "Tuner")), false);
    ASSERT_TRUE(manager.Start(a.tree, a.tree));
    under = a.tree;
    manager.MoveTo(centre(a, "TV Properties"), 0);
    EXPECT_EQ(manager.GetCurrentEffect(), izav::DragEffect::None);
    manager.Release(centre(a, "TV Properties"), 0);
    // The press on "Tuner" started the drag; letting go where nothing accepts it selects the item
    // below the pointer instead.
    EXPECT_EQ(a.tree->GetSelection(), a.Item("TV Properties"));
    EXPECT_FALSE(TreeDragState().armed);
}

TEST_F(TreeEdit, InsertNewPageOfTheLayoutViewAddsAPageRightAfterTheCurrentOne) {
    izav::test::LayoutFixture f;
    izav::test::ScriptedNotifier notifier;
    f.doc->RemoveView(&f.tree);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tree");
    auto* tree = new CTreeViewRIV4100(frame);
    tree->SetDocument(f.doc.get());
    CFolder* device = f.AddDevice(2, 200, 100);
    tree->PopulateTree();
    // Makes the document look through its views again. The check after it makes sure that it found
    // the real tree, on which the layout view's command depends.
    f.doc->SetViewPointers();
    ASSERT_EQ(f.doc->GetTreeView(), tree);
    CUndoRedo& history = f.doc->GetUndoRedo();

    struct Case {
        CFolder* device;
        int current;
        const char* name;
        int type;
    };
    const Case cases[] = {
        {device, 0, "New Page", FOLDER_PAGE},
        {f.Home(), 0, "Home Page", FOLDER_HOME_PAGE},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto* current = dynamic_cast<CFolderPage*>(k.device->GetFolder(k.current));
        // The command works from the current page, and opening a page makes it the current one.
        f.view->OpenPage(current, true);
        const int pages = k.device->GetNrOfFolders();
        const int entries = history.GetNrOfElements(false);
        EXPECT_EQ(f.view->IsCommandEnabled(ID_INSERT_NEW_PAGE), std::optional<bool>(true));
        EXPECT_TRUE(f.view->DoCommand(ID_INSERT_NEW_PAGE));
        ASSERT_EQ(k.device->GetNrOfFolders(), pages + 1);
        // The new page is expected directly behind the current one, in an ordinary device and in
        // the home device alike; name and type follow the device.
        auto* made = dynamic_cast<CFolderPage*>(k.device->GetFolder(k.current + 1));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetFolderName(), k.name);
        EXPECT_EQ(made->GetFolderType(), k.type);
        EXPECT_EQ(tree->GetItemText(tree->GetSelection()).utf8_string(), k.name);
        EXPECT_EQ(tree->GetIndex(tree->GetSelection()), k.current + 1);
        EXPECT_NE(f.view->IsPageOpen(made), nullptr);
        // The tree shows the new page as selected, but the application's selection is the layout
        // view's kind, `SEL_PAGE`, and not `SEL_TREE_PAGE`: the command came from the layout view.
        EXPECT_EQ(f.Selection().GetSelection(), SEL_PAGE);
        EXPECT_EQ(f.Selection().GetFolderPage(), made);
        EXPECT_EQ(history.GetNrOfElements(false), entries + 1);
        EXPECT_EQ(izav::test::CheckLinkInvariant(*f.doc), V{});
        f.doc->OnEditUndo();
        EXPECT_EQ(k.device->GetNrOfFolders(), pages);
        // Compares the pointer, not the name: Undo must leave the very same page object at its old
        // index.
        EXPECT_EQ(k.device->GetFolder(k.current), current);
    }
    // The root's pages are not the tree's to add to: no current page, no command.
    f.view->CloseAllPages();
    EXPECT_EQ(f.view->IsCommandEnabled(ID_INSERT_NEW_PAGE), std::optional<bool>(false));
    // The tree holds a pointer to the fixture's document. Destroying the frame and pumping the
    // queue deletes the tree now, before the fixture and its document go at the end of the test.
    frame->Destroy();
    PumpUntilIdle();
}

} // namespace
