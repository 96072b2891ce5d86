// The help book and the context help: every page is in the contents, every
// link and picture of a page is in the book, every topic the program opens
// has its page, and F1 outside the main window opens the topic of the window
// it was pressed in.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <wx/fs_zip.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpdata.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/notebook.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "editor/dialogs/dlg_add_beep.h"
#include "editor/docview/help_topics.h"
#include "editor/properties/device_pages.h"
#include "editor/properties/prop_sheet.h"
#include "editor/shell/help_context.h"
#include "shell_env.h"
#include "support/gui/gui_environment.h"
#include "support/shell/main_frame_fixture.h"

namespace fs = std::filesystem;
using izav::test::ReadFile;

namespace {

const fs::path kBookSource = fs::path(IZAV_SOURCE_DIR) / "install" / "help";
const fs::path kBuiltBook = fs::path(IZAV_BUILD_DIR) / "share" / "DuvorudIzav" / "DuvorudIzav.htb";

// Every match of the first group of `pattern` in `text`.
std::vector<std::string> All(const std::string& text, const std::string& pattern) {
    std::vector<std::string> found;
    const std::regex re(pattern, std::regex::icase);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
         ++it)
        found.push_back((*it)[1].str());
    return found;
}

// The pages of a sitemap file (contents or index), and the id each one has.
struct Sitemap {
    std::vector<std::string> pages;
    std::map<int, std::string> ids;
};
Sitemap ReadSitemap(const fs::path& file) {
    Sitemap map;
    for (const std::string& object : All(ReadFile(file), "<OBJECT([^]*?)</OBJECT>")) {
        const auto local = All(object, R"(name="Local" value="([^"]*)\")");
        if (local.empty())
            continue;
        map.pages.push_back(local[0]);
        for (const std::string& id : All(object, R"(name="ID" value="([0-9]+)\")"))
            EXPECT_TRUE(map.ids.emplace(std::stoi(id), local[0]).second) << "id " << id << " twice";
    }
    return map;
}

std::set<std::string> Files(const std::string& extension, const fs::path& folder) {
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == extension)
            files.insert(fs::relative(entry.path(), kBookSource).generic_string());
    return files;
}

TEST(HelpBook, EveryPageIsListedInTheProjectAndLinkedFromTheContents) {
    const std::set<std::string> pages = Files(".html", kBookSource);
    ASSERT_GT(pages.size(), 20u);
    const Sitemap contents = ReadSitemap(kBookSource / "contents.hhc");
    const std::set<std::string> linked(contents.pages.begin(), contents.pages.end());
    const std::string project = ReadFile(kBookSource / "DuvorudIzav.hhp");
    const std::string files = project.substr(project.find("[FILES]"));
    for (const std::string& page : pages) {
        EXPECT_TRUE(linked.count(page)) << page << " is not in the contents";
        EXPECT_NE(files.find("\n" + page + "\n"), std::string::npos) << page << " not in [FILES]";
    }
    for (const std::string& page : linked)
        EXPECT_TRUE(pages.count(page)) << "the contents name a missing " << page;
    for (const std::string& page : ReadSitemap(kBookSource / "index.hhk").pages)
        EXPECT_TRUE(pages.count(page)) << "the index names a missing " << page;
}

TEST(HelpBook, EveryLinkAndPictureResolvesAndEveryPictureIsSmallAndUsed) {
    std::set<std::string> used;
    for (const std::string& page : Files(".html", kBookSource)) {
        const std::string text = ReadFile(kBookSource / page);
        EXPECT_NE(text.find("<title>"), std::string::npos) << page;
        for (std::string link : All(text, R"(href="([^"]*)\")")) {
            link = link.substr(0, link.find('#'));
            EXPECT_TRUE(fs::is_regular_file(kBookSource / link)) << page << " links to " << link;
        }
        for (const std::string& image : All(text, R"(<img src="([^"]*)\")")) {
            EXPECT_TRUE(fs::is_regular_file(kBookSource / image)) << page << " shows " << image;
            used.insert(image);
        }
    }
    for (const std::string& image : Files(".png", kBookSource / "images")) {
        EXPECT_TRUE(used.count(image)) << image << " is shown by no page";
        EXPECT_LT(fs::file_size(kBookSource / image), 100u * 1024) << image;
    }
}

// The book as the program reads it: each topic the program opens finds its
// page through the book's own map.
TEST(HelpBook, EveryTopicTheProgramOpensHasItsPageInTheBuiltBook) {
    IZAV_REQUIRE_GUI();
    const Sitemap contents = ReadSitemap(kBookSource / "contents.hhc");
    // The book is a zip archive, as the main window reads it.
    static const bool zipKnown = (wxFileSystem::AddHandler(new wxZipFSHandler), true);
    (void)zipKnown;
    wxHtmlHelpController help;
    ASSERT_TRUE(help.AddBook(wxFileName(kBuiltBook.string()), false));
    for (const izav::HelpTopicId id : izav::kHelpTopics) {
        ASSERT_TRUE(contents.ids.count(id)) << "topic " << id << " is not in the contents";
        const wxString page = help.GetHelpData()->FindPageById(id);
        EXPECT_TRUE(page.EndsWith(":" + contents.ids.at(id))) << "topic " << id << ": " << page;
    }
    EXPECT_EQ(contents.ids.at(izav::HID_WATCH_DEVICE), "watch_device.html");
    EXPECT_NE(ReadFile(kBookSource / "watch_device.html").find("<h1>The Watch Device</h1>"),
              std::string::npos);
}

// F1 finds the topic of the window it was pressed in, or of the nearest
// window around it; a notebook answers with the page it shows.
TEST(HelpContext, TheTopicIsTheNearestWindowsAndANotebooksShownPage) {
    IZAV_REQUIRE_GUI();
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "help");
    auto* book = new wxNotebook(dialog, wxID_ANY);
    auto* first = new wxPanel(book);
    auto* second = new wxPanel(book);
    book->AddPage(first, "first");
    book->AddPage(second, "second");
    auto* field = new wxTextCtrl(first, wxID_ANY);
    izav::SetHelpTopic(first, izav::HID_PROP_LABEL);
    izav::SetHelpTopic(second, izav::HID_PROP_COLORS);

    EXPECT_EQ(izav::HelpTopicAt(field), izav::HID_PROP_LABEL);
    EXPECT_EQ(izav::HelpTopicAt(book), izav::HID_PROP_LABEL);
    book->SetSelection(1);
    EXPECT_EQ(izav::HelpTopicAt(book), izav::HID_PROP_COLORS);
    EXPECT_EQ(izav::HelpTopicAt(dialog), izav::HID_NONE);
    izav::SetHelpTopic(dialog, izav::HID_PROPERTIES);
    EXPECT_EQ(izav::HelpTopicAt(dialog), izav::HID_PROPERTIES);

    // A dialog the editor shows is known by its kind.
    auto* delay = new CDlgAddDelay(dialog);
    EXPECT_EQ(izav::HelpTopicAt(delay->DelayEdit()), izav::HID_BEEPS_DELAYS);

    // A destroyed window's topic goes with it; its children's end first.
    const wxWindow* gone = first;
    field->Destroy();
    EXPECT_EQ(izav::GetHelpTopic(gone), izav::HID_PROP_LABEL);
    dialog->Destroy();
    izav::test::PumpUntilIdle();
    EXPECT_EQ(izav::GetHelpTopic(gone), izav::HID_NONE);
}

class ContextHelp : public ::testing::Test, protected izav::test::CMainFrameFixture {
protected:
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        ::setenv("DUVORUDIZAV_SHARE", kBuiltBook.parent_path().c_str(), 1);
        StartFrame();
    }
    void TearDown() override {
        for (wxWindow* w : wxTopLevelWindows)
            if (dynamic_cast<wxHtmlHelpFrame*>(w))
                w->Destroy();
        StopFrame();
        ::unsetenv("DUVORUDIZAV_SHARE");
    }
    // F1 as the toolkit delivers it: a key event to the focused control.
    static void PressF1(wxWindow* in) {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_F1;
        key.SetEventObject(in);
        in->GetEventHandler()->ProcessEvent(key);
        izav::test::PumpUntilIdle();
    }
    static wxHtmlHelpFrame* HelpFrame() {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* f = dynamic_cast<wxHtmlHelpFrame*>(w); f && f->IsShown())
                return f;
        return nullptr;
    }
};

TEST_F(ContextHelp, F1InAModelessWindowOpensItsTopicAndInTheMainWindowLeavesItToTheHelpCommand) {
    std::vector<std::pair<izav::HelpTopicId, wxWindow*>> shown;
    izav::CHelpKeyFilter keys([&](izav::HelpTopicId id, wxWindow* from) {
        shown.emplace_back(id, from);
        m_frame->ShowHelpTopic(id, from);
    });
    auto* window = new wxDialog(m_frame, wxID_ANY, "settings");
    auto* field = new wxTextCtrl(window, wxID_ANY);
    izav::SetHelpTopic(window, izav::HID_WATCH_DEVICE);
    window->Show();
    izav::test::PumpUntilIdle();

    PressF1(m_frame);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(HelpFrame(), nullptr);

    PressF1(field);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, izav::HID_WATCH_DEVICE);
    wxHtmlHelpFrame* help = HelpFrame();
    ASSERT_NE(help, nullptr);
    const wxString page = help->GetHelpWindow()->GetHtmlWindow()->GetOpenedPage();
    EXPECT_TRUE(page.EndsWith("watch_device.html")) << page;
    window->Destroy();
}

// Help > Contents: choosing an item of the contents tree shows its page, at
// whatever depth it is; the window opens big enough to read, centred on the
// main window, its contents pane as wide as the longest title.
TEST_F(ContextHelp, ChoosingAContentsItemShowsItsPageAndTheWindowOpensReadable) {
    m_frame->OnHelpContents();
    izav::test::PumpUntilIdle();
    wxHtmlHelpFrame* help = HelpFrame();
    ASSERT_NE(help, nullptr);
    wxHtmlHelpWindow* window = help->GetHelpWindow();
    wxTreeCtrl* tree = window->GetTreeCtrl();
    ASSERT_NE(tree, nullptr);
    // The main window's enable rules must not reach the help window's controls.
    EXPECT_TRUE(tree->IsEnabled());
    tree->ExpandAll();
    std::map<std::string, wxTreeItemId> items;
    int widest = 0;
    std::function<void(wxTreeItemId, int)> walk = [&](wxTreeItemId item, int depth) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree->GetFirstChild(item, cookie); c.IsOk();
             c = tree->GetNextChild(item, cookie)) {
            items[tree->GetItemText(c).utf8_string()] = c;
            widest = std::max(widest, tree->GetTextExtent(tree->GetItemText(c)).x +
                                          depth * int(tree->GetIndent()));
            walk(c, depth + 1);
        }
    };
    walk(tree->GetRootItem(), 1);
    struct Case {
        const char* title;
        const char* page;
    };
    for (const Case& c :
         {Case{"The Properties window", "properties.html"}, Case{"The gallery", "gallery.html"},
          Case{"Inserting devices, pages, buttons and panels", "inserting.html"},
          Case{"Overview", "index.html"}}) {
        ASSERT_TRUE(items.count(c.title)) << c.title;
        tree->SelectItem(items[c.title]);
        izav::test::PumpUntilIdle();
        EXPECT_TRUE(tree->IsEnabled());
        const wxString page = window->GetHtmlWindow()->GetOpenedPage();
        EXPECT_TRUE(page.EndsWith(c.page)) << c.title << ": " << page;
    }

    // Its size and place hold once the window manager has placed it.
    EXPECT_TRUE(izav::test::PumpUntilHeld(help));
    const wxSize size = help->GetSize();
    EXPECT_GE(size.x, 880);
    EXPECT_GE(size.y, 620);
    const wxPoint centre = help->GetRect().GetPosition() + size / 2;
    const wxPoint mainCentre = m_frame->GetRect().GetPosition() + m_frame->GetSize() / 2;
    EXPECT_LE(std::abs(centre.x - mainCentre.x), 40) << centre.x << " " << mainCentre.x;
    EXPECT_LE(std::abs(centre.y - mainCentre.y), 40) << centre.y << " " << mainCentre.y;
    EXPECT_GE(window->GetSplitterWindow()->GetSashPosition(), widest);
    EXPECT_LE(window->GetSplitterWindow()->GetSashPosition(), size.x / 2);
}

// The pages of the Properties window, each by its kind; on the device's
// Settings page the watch-device box sends the user to "The Watch Device".
TEST_F(ContextHelp, EachPropertiesPageHasItsTopic) {
    auto* sheet = new CPropShtProperties(m_frame, m_frame);
    auto page = [sheet](CPropShtProperties::Page which) { return sheet->GetPage(which); };
    struct Case {
        CPropShtProperties::Page page;
        izav::HelpTopicId id;
    };
    for (const Case& c :
         {Case{CPropShtProperties::PAGE_BUTTON_ACTIONS, izav::HID_PROP_ACTIONS},
          Case{CPropShtProperties::PAGE_HARDKEYS, izav::HID_HARD_BUTTONS},
          Case{CPropShtProperties::PAGE_LABEL, izav::HID_PROP_LABEL},
          Case{CPropShtProperties::PAGE_PANEL_BITMAP, izav::HID_PROP_APPEARANCE},
          Case{CPropShtProperties::PAGE_BUTTON_COLOR, izav::HID_PROP_COLORS},
          Case{CPropShtProperties::PAGE_BUTTON_DIMENSION, izav::HID_PROP_DIMENSIONS},
          Case{CPropShtProperties::PAGE_GENERAL, izav::HID_PROP_GENERAL},
          Case{CPropShtProperties::PAGE_DEVICE_SETTINGS, izav::HID_DEVICES},
          Case{CPropShtProperties::PAGE_HUBBO, izav::HID_RF},
          Case{CPropShtProperties::PAGE_SETTINGS, izav::HID_PROP_SETTINGS},
          Case{CPropShtProperties::PAGE_SYSTEM, izav::HID_PROP_SETTINGS}})
        EXPECT_EQ(izav::HelpTopicAt(page(c.page)), c.id) << c.page;
    auto* settings =
        dynamic_cast<CPropPgeDeviceSettings*>(page(CPropShtProperties::PAGE_DEVICE_SETTINGS));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(izav::HelpTopicAt(settings->WatchBox()), izav::HID_WATCH_DEVICE);
    EXPECT_EQ(izav::HelpTopicAt(settings->Devices()), izav::HID_DEVICES);
    sheet->Destroy();
    izav::test::PumpUntilIdle();
}

} // namespace
