// Editing in the tree: insertions, pastes, deletions, hiding and moves, each
// one history entry that Undo and Redo take back and forth with the model,
// its link counts and the tree's items; the link questions; the rules of
// Move Up and Down and their keys; the pop-up menus; drags inside one
// configuration and between two; the layout view's Insert New Page.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/menu.h>

#include "editor/documents/clipboard.h"
#include "editor/documents/commands.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/docview/command_ids.h"
#include "editor/model/action.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/links.h"
#include "editor/model/widget_button.h"
#include "editor/views/tree_view.h"
#include "support/documents/history_checks.h"
#include "support/gui/gui_environment.h"
#include "support/scripted_notifier.h"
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
    izav::test::CallLog& log;
    izav::test::FakeLayoutView layout{
        log, [](const CFolderPage* p) { return p ? p->GetFolderName() : std::string("(none)"); }};
    std::unique_ptr<CDocRIV4100> doc = std::make_unique<CDocRIV4100>();
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "tree", wxDefaultPosition, wxSize(260, 420));
    CTreeViewRIV4100* tree = new CTreeViewRIV4100(frame);

    explicit Config(izav::test::CallLog& callLog) : log(callLog) {
        doc->SetDocTemplateName(kDocTypeNameRIV4100);
        doc->AddView(&layout);
        tree->SetDocument(doc.get());
        doc->OnNewDocument();
        AddDevice("TV", {"Main", "Extra"});
        AddDevice("Radio", {"Tuner"});
        AddDevice("DVD", {"Disc"});
        doc->SetModified(false);
        tree->OnInitialUpdate();
        tree->ExpandAll();
    }
    ~Config() {
        frame->Destroy();
        PumpUntilIdle();
        doc.reset();
    }
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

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
    CFolderDevice* Device(const std::string& name) const {
        for (int i = 0; i < doc->GetNrOfFolders(); ++i)
            if (doc->GetFolder(i)->GetFolderName() == name)
                return dynamic_cast<CFolderDevice*>(doc->GetFolder(i));
        return nullptr;
    }
    CFolderPage* Page(const std::string& device, int index) const {
        return dynamic_cast<CFolderPage*>(Device(device)->GetFolder(index));
    }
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
        device->IncreaseLink();
        page->IncreaseLink();
        owner->AddAction(std::move(alias));
    }

    std::vector<std::string> Dump() const { return izav::test::DumpTree(*tree); }
    wxTreeItemId Item(const std::string& text) const { return Find(tree->GetRootItem(), text); }
    wxTreeItemId Find(const wxTreeItemId& parent, const std::string& text) const {
        return izav::test::FindTreeItem(*tree, parent, text);
    }
    void Select(const std::string& text) {
        const wxTreeItemId item = Item(text);
        ASSERT_TRUE(item.IsOk()) << text;
        tree->CTreeViewBase::SelectItem(item);
    }
    V TopNames() const {
        V names;
        for (int i = 0; i < doc->GetNrOfFolders(); ++i)
            names.push_back(doc->GetFolder(i)->GetFolderName());
        return names;
    }
    V PageNames(const std::string& device) const {
        V names;
        CFolderDevice* d = Device(device);
        for (int i = 0; d && i < d->GetNrOfFolders(); ++i)
            names.push_back(d->GetFolder(i)->GetFolderName());
        return names;
    }
    int Entries() const { return doc->GetUndoRedo().GetNrOfElements(false); }
    std::string Snapshot() const { return izav::test::ModelSnapshot(*doc); }
    V Links() const { return izav::test::CheckLinkInvariant(*doc); }
};

struct TreeEditFixture {
    izav::test::TempHome home;
    izav::test::ViewsApplication app;
    izav::test::ScriptedNotifier notifier;
    Config a{app.log};

    TreeEditFixture() {
        izav::test::SetSetting("Advanced Mode", 0);
        app.log.Clear();
    }
};

class TreeEdit : public ::testing::Test {
protected:
    void SetUp() override { IZAV_REQUIRE_GUI(); }
};

// The command changes the model and the tree; Undo brings back both as they
// were, Redo both as the command left them; the link counts hold throughout.
void ExpectOneUndoableStep(Config& c, const std::function<void()>& command,
                           const std::function<void()>& check = {}) {
    const std::string model0 = c.Snapshot();
    const V tree0 = c.Dump();
    const int entries = c.Entries();
    command();
    if (check)
        check();
    const std::string model1 = c.Snapshot();
    const V tree1 = c.Dump();
    EXPECT_NE(model1, model0);
    EXPECT_EQ(c.Entries(), entries + 1);
    EXPECT_TRUE(c.doc->GetModified());
    EXPECT_EQ(c.Links(), V{});
    c.doc->OnEditUndo();
    EXPECT_EQ(c.Snapshot(), model0);
    EXPECT_EQ(c.Dump(), tree0);
    EXPECT_EQ(c.Links(), V{});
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
    const Case cases[] = {
        {"insert device with the root selected", "Vevarud",
         [](Config& c, App& app) { c.tree->DoTreeCommand(ID_INSERT_DEVICE); },
         [](Config& c, App& app) {
             EXPECT_EQ(c.TopNames(), (V{"Vevarud", "Home", "New Device", "TV", "Radio", "DVD"}));
             EXPECT_EQ(c.tree->GetItemText(c.tree->GetSelection()), "New Device");
             EXPECT_EQ(c.tree->GetIndex(c.tree->GetSelection()), 2);
         }},
        {"insert device with a device selected", "Radio",
         [](Config& c, App& app) { c.tree->DoTreeCommand(ID_INSERT_DEVICE); },
         [](Config& c, App& app) {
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
             c.Select("Tuner");
             c.tree->OnEditCopy();
             c.Select("Home");
             c.tree->DoTreeCommand(ID_EDIT_PASTE_DOC);
         },
         [](Config& c, App& app) {
             EXPECT_EQ(c.PageNames("Home"), (V{"Tuner", "Home Page"}));
             EXPECT_EQ(c.Page("Home", 0)->GetFolderType(), FOLDER_HOME_PAGE);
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
             c.tree->OnEditCopy();
             c.tree->DoTreeCommand(ID_EDIT_PASTE_DOC);
         },
         [](Config& c, App& app) {
             EXPECT_EQ(c.TopNames(), (V{"Vevarud", "Home", "TV", "TV", "Radio", "DVD"}));
         }},
        {"delete a page selects its successor", "Main",
         [](Config& c, App& app) { c.tree->DoTreeCommand(ID_EDIT_DELETE_DOC); },
         [](Config& c, App& app) {
             EXPECT_EQ(c.PageNames("TV"), (V{"Extra"}));
             EXPECT_EQ(c.tree->GetItemText(c.tree->GetSelection()), "Extra");
             EXPECT_EQ(app.views.GetSelection(), SEL_TREE_PAGE);
             EXPECT_EQ(app.views.GetFolderPage(), c.Page("TV", 0));
         }},
        {"delete the last page selects the device", "Extra",
         [](Config& c, App& app) { c.tree->DoTreeCommand(ID_EDIT_DELETE_DOC); },
         [](Config& c, App& app) {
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
        f.a.Select(k.select);
        ExpectOneUndoableStep(
            f.a, [&] { k.run(f.a, f.app); }, [&] { k.check(f.a, f.app); });
    }
}

} // namespace
