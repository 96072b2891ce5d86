// Scenario 3: an older binary ZEV file brought in through File > Import the
// way a user does it (the file dialog, the warning, the conversion under its
// progress window), checked against what the file holds, saved as VIZ and
// reopened. And a damaged ZEV: one message, no window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <wx/listctrl.h>
#include <wx/wx.h>

#include "e2e_fixture.h"
#include "e2e_steps.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/docview/command_ids.h"
#include "editor/files/archive_comment.h"
#include "editor/files/factory.h"
#include "editor/model/action.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_panel.h"
#include "editor/properties/prop_pages.h"
#include "editor/properties/prop_sheet.h"
#include "editor/shell/dlg_custom_file.h"
#include "editor/shell/dlg_welcome.h"
#include "editor/shell/import_rules.h"
#include "editor/views/child_frame.h"
#include "editor/views/items/view_page.h"
#include "editor/views/layout/scroll_view_base.h"
#include "editor/views/tree/tree_view.h"
#include "platform/app_paths.h"
#include "platform/message_ids.h"
#include "platform/registry.h"
#include "platform/string_table.h"
#include "support/documents/history_checks.h"
#include "support/files/viz_fixture.h"
#include "support/gui/gui_environment.h"
#include "support/translator/zev_builder.h"

namespace fs = std::filesystem;

using namespace izav::test;

namespace {

void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

size_t CountShown(const CModalDriver& modals, const std::string& className, size_t from = 0) {
    size_t n = 0;
    for (size_t i = from; i < modals.Shown().size(); ++i)
        n += modals.Shown()[i].className == className;
    return n;
}

// What a conversion leaves where the program keeps its own files: the packed
// import goes once it is open, the working folder is emptied.
std::vector<std::string> ImportLeftovers() {
    std::vector<std::string> left;
    std::error_code ec;
    const fs::path app = izav::ApplicationFolder();
    for (const auto& entry : fs::directory_iterator(app, ec))
        if (entry.path().extension() == ".viz")
            left.push_back(entry.path().filename().string());
    const fs::path data = app / "Data";
    if (fs::is_directory(data, ec))
        for (const auto& entry : fs::directory_iterator(data, ec))
            left.push_back("Data/" + entry.path().filename().string());
    return left;
}

CFolderPage* PageOf(CDocRIV4100& doc, int folder, int page) {
    CFolder* f = doc.GetFolder(folder);
    return f ? dynamic_cast<CFolderPage*>(f->GetFolder(page)) : nullptr;
}

std::string LabelOf(CFolderPage& page, int index) {
    CWidget* w = page.GetWidget(index);
    if (auto* button = dynamic_cast<CWidgetButton*>(w))
        return button->GetLabel();
    if (auto* panel = dynamic_cast<CWidgetPanel*>(w))
        return panel->GetLabel();
    return "?";
}

// The generated fixture (tests/support/translator/zev_builder.h). With its
// header's home-page flag cleared the file's home module is the home device
// with its pages "home" and "second". With the flag as the committed
// fixtures have it (the home-page rule), the translator writes "home" into
// its "System" module, which the editor makes the root, leaves "second" out,
// and the editor brings "home" back to the home device. Either way "TV" is
// the first device with its page "tv", the "Off" module is not built, and
// "System" follows TV.
zev::Fixture ImportFixture(bool homePageRule = false) {
    zev::Fixture fixture = zev::BuildFixture(0x00060001);
    if (!homePageRule)
        fixture.bytes[fixture.at["header"] + 3] &= ~4u; // attributes, big-endian
    return fixture;
}

void ExpectFixtureContent(CDocRIV4100& doc, bool homePageRule = false) {
    ASSERT_EQ(doc.GetNrOfFolders(), 4);
    EXPECT_EQ(doc.GetFolder(0)->GetFolderType(), FOLDER_ROOT);
    // Nothing the user could see lies under the root, which no VIZ keeps.
    EXPECT_EQ(doc.GetFolder(0)->GetNrOfFolders(), 0);
    EXPECT_EQ(doc.GetFolder(1)->GetFolderType(), FOLDER_HOME_DEVICE);
    EXPECT_EQ(doc.GetFolder(1)->GetFolderName(), "Home");
    EXPECT_EQ(doc.GetFolder(2)->GetFolderName(), "TV");
    EXPECT_EQ(doc.GetFolder(3)->GetFolderName(), "System");
    ASSERT_EQ(doc.GetFolder(1)->GetNrOfFolders(), homePageRule ? 1 : 2);
    ASSERT_EQ(doc.GetFolder(2)->GetNrOfFolders(), 1);
    EXPECT_EQ(doc.GetFolder(3)->GetNrOfFolders(), 0);

    // "Play" at 10,20 and the frame "Group" at 0,100 with "Stop" in it; the
    // screen's top margin comes on top of the file's places.
    CFolderPage* home = PageOf(doc, 1, 0);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->GetFolderName(), "home");
    EXPECT_EQ(home->GetFolderType(), FOLDER_HOME_PAGE);
    ASSERT_EQ(home->GetNrOfWidgets(), 3);
    EXPECT_EQ(LabelOf(*home, 0), "Play");
    EXPECT_EQ(LabelOf(*home, 1), "Group");
    EXPECT_EQ(LabelOf(*home, 2), "Stop");
    EXPECT_EQ(home->GetWidget(0)->GetPosition(false).x, 10);
    EXPECT_EQ(home->GetWidget(0)->GetPosition(false).y, 71);
    EXPECT_EQ(home->GetWidget(1)->GetPosition(false).y, 151);

    CFolderPage* second = homePageRule ? nullptr : PageOf(doc, 1, 1);
    if (!homePageRule) {
        ASSERT_NE(second, nullptr);
        // Hidden in the file: its name in brackets, as a hidden device's.
        EXPECT_EQ(second->GetFolderName(), "[second]");
        ASSERT_EQ(second->GetNrOfWidgets(), 1);
        EXPECT_EQ(LabelOf(*second, 0), "Play");
    }

    CFolderPage* tv = PageOf(doc, 2, 0);
    ASSERT_NE(tv, nullptr);
    EXPECT_EQ(tv->GetFolderName(), "tv");
    ASSERT_EQ(tv->GetNrOfWidgets(), 1);
    EXPECT_EQ(LabelOf(*tv, 0), "Stop");
    EXPECT_EQ(tv->GetWidget(0)->GetPosition(false).x, 30);
    EXPECT_EQ(tv->GetWidget(0)->GetPosition(false).y, 91);

    // Both places of "Stop" alias "Play" on the home device and jump to
    // "second" (a page the rule leaves out, and the jump with it); the frame
    // holds its member.
    auto* play = dynamic_cast<CWidgetButton*>(home->GetWidget(0));
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->IsLinked(), 2);
    EXPECT_EQ(home->IsLinked(), 2);
    EXPECT_EQ(doc.GetFolder(0)->IsLinked(), 0);
    if (second) {
        EXPECT_EQ(second->IsLinked(), 2);
    }
    auto* stop = dynamic_cast<CWidgetButton*>(tv->GetWidget(0));
    ASSERT_NE(stop, nullptr);
    ASSERT_EQ(stop->GetNrOfActions(), homePageRule ? 3 : 4);
    const auto* alias = dynamic_cast<const CActionAlias*>(stop->GetAction(1));
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->GetWidgetButton(), play);
    EXPECT_EQ(alias->GetFolderDevice(), doc.GetFolder(1));
    EXPECT_TRUE(CheckLinkInvariant(doc).empty());
}

// The model as a VIZ file keeps it: the root folder is not written (an
// import's root is the file's system module, with hard keys a new root has
// not), and a page record has no hidden flag.
std::string WhatAVizKeeps(const std::string& snapshot) {
    std::istringstream in(snapshot);
    std::string out, line;
    bool root = false;
    while (std::getline(in, line)) {
        if (line.rfind("top ", 0) == 0)
            root = line.find("' type 0 ") != std::string::npos;
        if (root)
            continue;
        if (line.rfind("  page '", 0) == 0)
            if (const size_t at = line.rfind("' hidden 1 "); at != std::string::npos)
                line.replace(at, 11, "' hidden 0 ");
        out += line + "\n";
    }
    return out;
}

// Selects the root of the tree and opens the Properties window on it.
CPropShtProperties* OpenRootProperties(CTreeViewRIV4100& tree) {
    wxTreeItemIdValue cookie;
    const wxTreeItemId top = tree.GetFirstChild(tree.GetRootItem(), cookie);
    if (!top.IsOk())
        return nullptr;
    tree.SelectItem(top);
    izav::test::PumpUntilIdle();
    return OpenProperties();
}

// Save As `file` through the file dialog, then close it and File > Open it
// again: the reopened document, or null when a step did not end.
CDocRIV4100* SaveAsAndReopen(CModalDriver& modals, CDocRIV4100& doc, const fs::path& file) {
    modals.ChooseFile(file).Watch([](wxDialog*) {});
    E2eSession::Send(ID_FILE_SAVEAS_DOC);
    if (!PumpUntil([&] { return !doc.GetModified(); }))
        return nullptr;
    E2eSession::Send(ID_FILE_CLOSE_DOC);
    if (!E2eSession::Documents().empty())
        return nullptr;
    modals.ChooseFile(file).Watch([](wxDialog*) {});
    E2eSession::Send(ID_FILE_OPEN_DOC);
    if (!PumpUntil([] { return !E2eSession::Documents().empty(); }))
        return nullptr;
    PumpUntil([&] { return modals.Pending() == 0; });
    return E2eSession::Documents().size() == 1 ? E2eSession::Documents().front() : nullptr;
}

// File > Import of `zev`: the file dialog chooses it, the warning is
// confirmed, the conversion and the opening run under their progress windows.
void ImportThroughTheMenu(CModalDriver& modals, const fs::path& zev) {
    modals.ChooseFile(zev).AnswerMessage(wxID_OK).Watch([](wxDialog*) {});
    modals.Watch([](wxDialog*) {}); // the opening's progress
    E2eSession::Send(ID_FILE_IMPORT_ZEV);
    ASSERT_TRUE(PumpUntil([] { return !E2eSession::Documents().empty(); }));
    PumpUntil([&] { return modals.Pending() == 0; });
}

// File > Import as a user goes through it: the file dialog chooses the file,
// the warning is read and confirmed, the conversion and then the opening run
// under their progress windows. Then Save As VIZ, close, and File > Open.
void ImportSaveAsAndReopen(CModalDriver& modals, bool homePageRule) {
    const std::string scenario = homePageRule ? "s3-home-rule" : "s3";
    const fs::path folder = E2eSession::Workspace(homePageRule ? "scenario3-rule" : "scenario3");
    const fs::path zev = folder / "fixture.zev";
    WriteBytes(zev, ImportFixture(homePageRule).bytes);
    const fs::path file = folder / "imported.viz";
    ASSERT_TRUE(E2eSession::Enabled(ID_FILE_IMPORT_ZEV));

    ImportThroughTheMenu(modals, zev);
    ASSERT_EQ(E2eSession::Documents().size(), 1u);
    ASSERT_EQ(modals.Shown().size(), 4u);
    EXPECT_EQ(modals.Shown()[0].className, "wxFileDialog");
    EXPECT_EQ(modals.Shown()[1].className, "wxMessageDialog");
    EXPECT_EQ(modals.Shown()[1].message, izav::LoadString(izav::IDS_IMPORT_WARNING));
    EXPECT_EQ(CountShown(modals, "wxMessageDialog"), 1u);
    CDocRIV4100* doc = E2eSession::Documents().front();
    EXPECT_TRUE(ImportLeftovers().empty()) << ImportLeftovers().front();
    // The welcome dialog offers it first among the files imported last.
    EXPECT_EQ(CRegistry().GetImportFilePath(izav::ImportFileValueName(1)), zev.string());

    // A configuration window with the file's devices and pages in its tree;
    // the import must be saved somewhere of the user's.
    CFrameBase* child = E2eSession::ChildOf(doc);
    ASSERT_NE(child, nullptr);
    CTreeViewRIV4100& tree = *child->GetTreeView();
    for (const char* item : {"Home", "home", "TV", "tv", "System"})
        EXPECT_TRUE(FindItem(tree, tree.GetRootItem(), item).IsOk()) << item;
    EXPECT_EQ(FindItem(tree, tree.GetRootItem(), "[second]").IsOk(), !homePageRule);
    EXPECT_FALSE(FindItem(tree, tree.GetRootItem(), "Off").IsOk());
    EXPECT_FALSE(FindItem(tree, tree.GetRootItem(), "Home Page").IsOk());
    // The old home page is the home device's.
    const wxTreeItemId homeDevice = FindItem(tree, tree.GetRootItem(), "Home");
    ASSERT_TRUE(homeDevice.IsOk());
    EXPECT_TRUE(FindItem(tree, homeDevice, "home").IsOk());
    EXPECT_TRUE(doc->GetModified());
    EXPECT_TRUE(doc->IsUntitled());
    EXPECT_FALSE(doc->GetUndoRedo().CanUndo());
    ExpectFixtureContent(*doc, homePageRule);
    E2eSession::Shot(scenario, "imported");

    // A page of the import opened in the layout, as the user looks at it.
    SelectInTree(tree, "home");
    E2eSession::Send(ID_VIEW_OPENPAGE);
    ASSERT_NE(child->GetLayoutView()->GetCurrentPageView(), nullptr);
    E2eSession::Shot(scenario, "page-open");

    // Save As VIZ through the file dialog and the progress window.
    modals.ChooseFile(file).Watch([](wxDialog*) {});
    E2eSession::Send(ID_FILE_SAVEAS_DOC);
    ASSERT_TRUE(PumpUntil([&] { return !doc->GetModified(); }));
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_FALSE(doc->IsUntitled());
    EXPECT_EQ(doc->GetFileName(), file.string());
    // A configuration of the editor's own, no longer typed as an import.
    CFactory factory;
    EXPECT_EQ(factory.GetDocumentType(file), CONFIG_DOC_RIV4100);
    EXPECT_EQ(factory.GetDocumentVersionMajor(file), 3);
    EXPECT_EQ(factory.GetDocumentVersionMinor(file), 100);
    // Saving gives every button and key without actions its dummy delay.
    const std::string saved = ModelSnapshot(*doc);
    E2eSession::Shot(scenario, "saved");

    E2eSession::Send(ID_FILE_CLOSE_DOC);
    ASSERT_TRUE(E2eSession::Documents().empty());
    E2eSession::Shot(scenario, "closed");

    // File > Open, the saved file chosen: equal to what was saved.
    modals.ChooseFile(file).Watch([](wxDialog*) {});
    E2eSession::Send(ID_FILE_OPEN_DOC);
    ASSERT_TRUE(PumpUntil([] { return !E2eSession::Documents().empty(); }));
    PumpUntil([&] { return modals.Pending() == 0; });
    ASSERT_EQ(E2eSession::Documents().size(), 1u);
    CDocRIV4100* reopened = E2eSession::Documents().front();
    EXPECT_NE(E2eSession::ChildOf(reopened), nullptr);
    EXPECT_EQ(WhatAVizKeeps(ModelSnapshot(*reopened)), WhatAVizKeeps(saved));
    EXPECT_FALSE(reopened->GetModified());
    EXPECT_FALSE(reopened->GetUndoRedo().CanUndo());
    ExpectFixtureContent(*reopened, homePageRule);
    E2eSession::Shot(scenario, "reopened");
}

TEST_F(E2e, ZevImportedSavedAsVizAndReopenedEqual) {
    ImportSaveAsAndReopen(m_modals, false);
}

// Under the home-page rule the old home page arrives in the file's system
// module; it must be in the tree under the home device, and in the saved file.
TEST_F(E2e, ZevUnderTheHomePageRuleKeepsItsHomePage) {
    ImportSaveAsAndReopen(m_modals, true);
}

// A hidden page of the file ("second" of the home device, one of its two
// pages): the tree, the page's caption and the label page show one name,
// and an edit, its undo, Save As and reopening keep it.
TEST_F(E2e, ImportedHiddenPageKeepsItsNameThroughEditUndoAndSaving) {
    const fs::path folder = E2eSession::Workspace("scenario3-hidden");
    const fs::path zev = folder / "hidden.zev";
    WriteBytes(zev, ImportFixture().bytes);
    ImportThroughTheMenu(m_modals, zev);
    ASSERT_EQ(E2eSession::Documents().size(), 1u);
    CDocRIV4100* doc = E2eSession::Documents().front();
    CFolderPage* second = PageOf(*doc, 1, 1);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->IsHidden());
    EXPECT_EQ(second->GetFolderName(), "[second]");
    CFrameBase* child = E2eSession::ChildOf(doc);
    ASSERT_NE(child, nullptr);
    CTreeViewRIV4100& tree = *child->GetTreeView();
    ASSERT_TRUE(FindItem(tree, tree.GetRootItem(), "[second]").IsOk());

    // Every page open, the hidden one last: its caption names it as it is.
    for (const char* name : {"home", "tv", "[second]"}) {
        SelectInTree(tree, name);
        E2eSession::Send(ID_VIEW_OPENPAGE);
    }
    CViewPage* view = child->GetLayoutView()->GetCurrentPageView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetFolderPage(), second);
    EXPECT_EQ(view->CaptionText(), "Home - second");
    E2eSession::Shot("s3-hidden", "page-open");

    // The label page shows the name without brackets; a character typed and
    // taken away again leaves the name as it was, and so does each undo.
    SelectInTree(tree, "[second]");
    CPropShtProperties* sheet = OpenProperties();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->GetSelection(), SET_HOME_PAGE);
    ShowTab(*sheet, CPropShtProperties::PAGE_LABEL);
    auto* label = dynamic_cast<CPropPgeLabel*>(sheet->GetPage(CPropShtProperties::PAGE_LABEL));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->LabelEdit()->GetValue(), "second");
    Type(label->LabelEdit(), "seconds");
    EXPECT_EQ(second->GetFolderName(), "[seconds]");
    EXPECT_EQ(view->CaptionText(), "Home - seconds");
    Type(label->LabelEdit(), "second");
    EXPECT_EQ(second->GetFolderName(), "[second]");
    EXPECT_TRUE(FindItem(tree, tree.GetRootItem(), "[second]").IsOk());
    CloseProperties();
    E2eSession::Send(ID_EDIT_UNDO_DOC);
    EXPECT_EQ(second->GetFolderName(), "[seconds]");
    E2eSession::Send(ID_EDIT_UNDO_DOC);
    EXPECT_EQ(second->GetFolderName(), "[second]");
    EXPECT_EQ(view->CaptionText(), "Home - second");
    EXPECT_TRUE(second->IsHidden());

    // A VIZ file keeps the name, not the hidden mark.
    CDocRIV4100* again = SaveAsAndReopen(m_modals, *doc, folder / "hidden.viz");
    ASSERT_NE(again, nullptr);
    CFolderPage* reopened = PageOf(*again, 1, 1);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetFolderName(), "[second]");
}

// The second road in: File > New's welcome dialog, its list of the files
// imported last, the entry chosen and OK. The conversion runs under the
// dialog (the warning, the progress), the converted file opens after it.
TEST_F(E2e, ZevImportedFromTheWelcomeDialogsList) {
    const fs::path folder = E2eSession::Workspace("scenario3-welcome");
    const fs::path zev = folder / "listed.zev";
    WriteBytes(zev, ImportFixture().bytes);
    CRegistry registry;
    izav::AddToImportFileList(registry, zev.string());

    bool listed = false;
    m_modals.Drive([&](wxDialog* d) {
        auto* welcome = dynamic_cast<CDlgRIV4100Welcome*>(d);
        wxListView* list = welcome ? welcome->GetList(CDlgRIV4100Welcome::kChoiceImport) : nullptr;
        listed =
            list && list->GetItemCount() >= 2 && list->GetItemText(1).utf8_string() == zev.string();
        if (!listed) {
            d->EndModal(wxID_CANCEL);
            return;
        }
        welcome->OnImport();
        list->Select(0, false);
        list->Select(1);
        welcome->OnOK();
    });
    m_modals.AnswerMessage(wxID_OK).Watch([](wxDialog*) {}).Watch([](wxDialog*) {});
    E2eSession::Send(ID_FILE_NEW_DOC);
    PumpUntil([&] { return m_modals.Pending() == 0; });
    ASSERT_TRUE(listed);
    ASSERT_EQ(E2eSession::Documents().size(), 1u);
    ASSERT_EQ(m_modals.Shown().size(), 4u);
    EXPECT_EQ(m_modals.Shown()[1].message, izav::LoadString(izav::IDS_IMPORT_WARNING));
    EXPECT_EQ(CountShown(m_modals, "wxMessageDialog"), 1u);
    CDocRIV4100* doc = E2eSession::Documents().front();
    EXPECT_NE(E2eSession::ChildOf(doc), nullptr);
    EXPECT_TRUE(doc->GetModified());
    EXPECT_TRUE(doc->IsUntitled());
    EXPECT_FALSE(doc->GetUndoRedo().CanUndo());
    ExpectFixtureContent(*doc);
    EXPECT_TRUE(ImportLeftovers().empty()) << ImportLeftovers().front();
    EXPECT_EQ(registry.GetImportFilePath(izav::ImportFileValueName(1)), zev.string());
    E2eSession::Shot("s3-welcome", "imported");
}

// A damaged ZEV chosen: the warning, the conversion's progress, then one
// message with the translator's reason; no window, nothing left behind.
TEST_F(E2e, DamagedZevGivesOneMessageAndNoWindow) {
    const fs::path folder = E2eSession::Workspace("scenario3-damaged");
    const std::vector<uint8_t> good = ImportFixture().bytes;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const std::string text = "this is no configuration";
    const std::vector<Case> cases = {
        {"cut", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 3)},
        {"text", std::vector<uint8_t>(text.begin(), text.end())},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path zev = folder / (std::string(c.name) + ".zev");
        WriteBytes(zev, c.bytes);
        const size_t before = m_modals.Shown().size();
        m_modals.ChooseFile(zev)
            .AnswerMessage(wxID_OK)
            .Watch([](wxDialog*) {})
            .AnswerMessage(wxID_OK);
        E2eSession::Send(ID_FILE_IMPORT_ZEV);
        PumpUntil([&] { return m_modals.Pending() == 0; });
        EXPECT_EQ(m_modals.Pending(), 0u);
        EXPECT_TRUE(E2eSession::Documents().empty());
        ASSERT_EQ(m_modals.Shown().size(), before + 4);
        // The warning before the conversion, one message after it.
        EXPECT_EQ(CountShown(m_modals, "wxMessageDialog", before), 2u);
        const CShownModal& failure = m_modals.Shown().back();
        EXPECT_EQ(failure.className, "wxMessageDialog");
        EXPECT_EQ(failure.message.rfind("Error ", 0), 0u) << failure.message;
        EXPECT_TRUE(ImportLeftovers().empty()) << ImportLeftovers().front();
        E2eSession::Shot("s3-damaged", c.name);
    }

    // A file that is no ZEV is refused in the file dialog itself, which comes
    // again until the user cancels it.
    const fs::path other = folder / "notes.txt";
    WriteBytes(other, good);
    const size_t before = m_modals.Shown().size();
    m_modals.ChooseFile(other).AnswerMessage(wxID_OK).CancelFile();
    E2eSession::Send(ID_FILE_IMPORT_ZEV);
    PumpUntil([&] { return m_modals.Pending() == 0; });
    EXPECT_TRUE(E2eSession::Documents().empty());
    ASSERT_EQ(m_modals.Shown().size(), before + 3);
    EXPECT_EQ(m_modals.Shown()[before + 1].message, izav::LoadString(izav::IDS_IMPORT_REFUSED));
    EXPECT_EQ(m_modals.Shown()[before + 2].className, "wxFileDialog");
    EXPECT_TRUE(ImportLeftovers().empty()) << ImportLeftovers().front();
}

} // namespace

// The root of an imported configuration has the System Properties of any
// configuration: its time-outs can be seen and changed.
TEST_F(E2e, ImportedConfigurationsRootShowsItsSystemProperties) {
    const fs::path folder = E2eSession::Workspace("scenario3-root");
    const fs::path zev = folder / "root.zev";
    WriteBytes(zev, ImportFixture().bytes);
    ImportThroughTheMenu(m_modals, zev);
    ASSERT_EQ(E2eSession::Documents().size(), 1u);
    CDocRIV4100* doc = E2eSession::Documents().front();
    CFrameBase* child = E2eSession::ChildOf(doc);
    ASSERT_NE(child, nullptr);
    CTreeViewRIV4100& tree = *child->GetTreeView();
    CPropShtProperties* sheet = OpenRootProperties(tree);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetSelection(), SET_HOME);
    CloseProperties();
}

// An imported configuration whose system module brings the system pages (two
// overview templates, then the system page, then the old home page): in
// advanced mode the tree shows the system page under the root, and the
// Properties window opened on it shows its System Page tab.
TEST_F(E2e, AnImportedSystemPageShowsItsTabInAdvancedMode) {
    CRegistry().SaveRegistryValue("Advanced Mode", 1);
    const fs::path file = E2eSession::Workspace("system-pages") / "system.viz";
    viz::MakeViz(file, viz::SystemPagesImportXml(), {}, CONFIG_DOC_IMPORTED_ZEV);
    // File > Open with the file chosen; the load runs under its progress window.
    m_modals.ChooseFile(file).Watch([](wxDialog*) {});
    E2eSession::Send(ID_FILE_OPEN_DOC);
    PumpUntil([&] { return !E2eSession::Documents().empty() && m_modals.Pending() == 0; });
    ASSERT_EQ(E2eSession::Documents().size(), 1u);
    CDocRIV4100* doc = E2eSession::Documents().front();
    ASSERT_NE(doc->GetSystemPage(), nullptr);
    CFrameBase* child = E2eSession::ChildOf(doc);
    ASSERT_NE(child, nullptr);
    CTreeViewRIV4100& tree = *child->GetTreeView();
    ASSERT_TRUE(FindItem(tree, tree.GetRootItem(), "home").IsOk());
    SelectInTree(tree, "System");
    CPropShtProperties* sheet = OpenProperties();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->GetPage(CPropShtProperties::PAGE_SYSTEM)->IsInserted());
    CloseProperties();
    doc->SetModified(false);
    CRegistry().SaveRegistryValue("Advanced Mode", 0);
}

namespace {

// An older file whose system list is one module, "Macros", with four pages
// (a button on each), beside a home module and the device "TV" with a page
// each.
std::vector<uint8_t> SystemListZev() {
    zev::ZevBuilder b(0x00060001);
    const uint32_t play = b.AddButton({40, 20, 0, b.AddString("Play"), 0, 3, {}, {}});
    const uint32_t homePage = b.AddPanel({0, b.AddString("start"), false, {{10, 10, play, 1}}});
    const uint32_t tvPage = b.AddPanel({0, b.AddString("tv"), false, {{20, 20, play, 1}}});
    uint32_t next = 0;
    for (int n = 4; n >= 1; --n) {
        const std::string name = "Macro " + std::to_string(n);
        const uint32_t button = b.AddButton({40, 20, 0, b.AddString(name), 0, 3, {}, {}});
        next = b.AddPanel(
            {next, b.AddString("macros " + std::to_string(n)), false, {{5, 5, button, 1}}});
    }
    zev::ModuleRecord home, tv, macros;
    home.name = b.AddString("Home");
    home.firstPanel = homePage;
    tv.name = b.AddString("TV");
    tv.firstPanel = tvPage;
    macros.name = b.AddString("Macros");
    macros.firstPanel = next;
    b.SetChain(0, b.AddModule(home));
    b.SetChain(1, b.AddModule(tv));
    b.SetChain(2, b.AddModule(macros));
    b.SetHeaderRecord(b.AddHeaderRecord(0));
    return b.Bytes();
}

} // namespace

// The translator writes an older file's system list as ordinary modules after
// the devices, and its own "System" module (the editor's root) holds the home
// keys only. So the list's pages come in as a device of their own, all of them
// kept by the saved file, and no root page is there to warn about: in advanced
// mode the root's System Properties have no System Page tab.
TEST_F(E2e, AnOlderFilesSystemListArrivesAsADeviceThatSavingKeeps) {
    CRegistry().SaveRegistryValue("Advanced Mode", 1);
    const fs::path folder = E2eSession::Workspace("system-list");
    const fs::path zev = folder / "macros.zev";
    WriteBytes(zev, SystemListZev());
    ImportThroughTheMenu(m_modals, zev);
    ASSERT_EQ(E2eSession::Documents().size(), 1u);
    CDocRIV4100* doc = E2eSession::Documents().front();

    const auto expectTree = [](CDocRIV4100& d) {
        ASSERT_EQ(d.GetNrOfFolders(), 4);
        EXPECT_EQ(d.GetFolder(0)->GetFolderType(), FOLDER_ROOT);
        EXPECT_EQ(d.GetFolder(0)->GetNrOfFolders(), 0);
        EXPECT_EQ(d.GetSystemPage(), nullptr);
        EXPECT_EQ(d.GetFolder(2)->GetFolderName(), "TV");
        CFolder* macros = d.GetFolder(3);
        EXPECT_EQ(macros->GetFolderName(), "Macros");
        EXPECT_EQ(macros->GetFolderType(), FOLDER_DEVICE);
        ASSERT_EQ(macros->GetNrOfFolders(), 4);
        for (int n = 0; n < 4; ++n) {
            CFolderPage* page = PageOf(d, 3, n);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->GetFolderName(), "macros " + std::to_string(n + 1));
            EXPECT_EQ(page->GetFolderType(), FOLDER_PAGE);
            ASSERT_EQ(page->GetNrOfWidgets(), 1);
            EXPECT_EQ(LabelOf(*page, 0), "Macro " + std::to_string(n + 1));
        }
    };
    expectTree(*doc);

    CFrameBase* child = E2eSession::ChildOf(doc);
    ASSERT_NE(child, nullptr);
    CTreeViewRIV4100& tree = *child->GetTreeView();
    const wxTreeItemId macros = FindItem(tree, tree.GetRootItem(), "Macros");
    ASSERT_TRUE(macros.IsOk());
    EXPECT_TRUE(FindItem(tree, macros, "macros 4").IsOk());
    CPropShtProperties* sheet = OpenRootProperties(tree);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->GetPage(CPropShtProperties::PAGE_GENERAL)->IsInserted());
    EXPECT_TRUE(sheet->GetPage(CPropShtProperties::PAGE_SETTINGS)->IsInserted());
    EXPECT_FALSE(sheet->GetPage(CPropShtProperties::PAGE_SYSTEM)->IsInserted());
    CloseProperties();

    // The first save has nothing to warn about, and the file keeps every page.
    const size_t before = m_modals.Shown().size();
    CDocRIV4100* reopened = SaveAsAndReopen(m_modals, *doc, folder / "macros.viz");
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(CountShown(m_modals, "wxMessageDialog", before), 0u);
    expectTree(*reopened);
    CRegistry().SaveRegistryValue("Advanced Mode", 0);
}
