// The recent-file list as the application keeps it (four places) and as
// the File menus show it.
#include <gtest/gtest.h>

#include <wx/filehistory.h>
#include <wx/menu.h>

#include "editor/documents/commands.h"
#include "editor/shell/command_table.h"
#include "editor/shell/recent_menu.h"
#include "support/gui/gui_environment.h"

namespace {

TEST(RecentFiles, CommandIdsNameTheirPlaces) {
    // Has four places but gets three entries, so the test can tell an empty place from an id
    // outside the list.
    wxFileHistory history(4, wxID_FILE1);
    // Added last to first, so that /a is the first entry.
    for (const char* p : {"/c.viz", "/b.viz", "/a.viz"})
        history.AddFileToHistory(p);
    struct Case {
        int id;
        const char* path;
    };
    // With three entries the ids at +0 and +2 give /a.viz and /c.viz. The one before the first,
    // the empty fourth place at +3 and +4 beyond the list all give an empty string.
    for (const Case c : {Case{ID_FILE_MRU_FIRST - 1, ""}, Case{ID_FILE_MRU_FIRST, "/a.viz"},
                         Case{ID_FILE_MRU_FIRST + 2, "/c.viz"}, Case{ID_FILE_MRU_FIRST + 3, ""},
                         Case{ID_FILE_MRU_FIRST + 4, ""}})
        EXPECT_EQ(izav::RecentFileEntry(history, c.id), c.path) << c.id;
}

TEST(RecentFiles, RemovalNeedsTheExactPath) {
    wxFileHistory history(4, wxID_FILE1);
    for (const char* p : {"/b.viz", "/a.viz"})
        history.AddFileToHistory(p);
    // Differs only in case from an entry, which makes it another file on Linux.
    EXPECT_FALSE(izav::RemoveRecentFileEntry(history, "/A.viz"));
    EXPECT_FALSE(izav::RemoveRecentFileEntry(history, ""));
    EXPECT_EQ(history.GetCount(), 2u);
    EXPECT_TRUE(izav::RemoveRecentFileEntry(history, "/a.viz"));
    // The entry behind the removed one moves up to the first id.
    ASSERT_EQ(history.GetCount(), 1u);
    EXPECT_EQ(izav::RecentFileEntry(history, ID_FILE_MRU_FIRST), "/b.viz");
}

std::vector<std::string> Texts(wxMenu* menu) {
    std::vector<std::string> texts;
    for (wxMenuItem* item : menu->GetMenuItems())
        texts.push_back(item->IsSeparator() ? "-" : item->GetItemLabel().utf8_string());
    return texts;
}

TEST(RecentFiles, StandBeforeExitAndAreReplacedWhole) {
    IZAV_REQUIRE_GUI();
    wxMenu* file = nullptr;
    // The bar owns its menus, so file is a plain pointer into it and lives as long as bar does.
    std::unique_ptr<wxMenuBar> bar(BuildMenuBar(IDR_MAINFRAME, &file));
    ASSERT_NE(file, nullptr);
    const std::vector<std::string> plain = Texts(file);
    izav::FillRecentFileMenu(file, {"/a.viz", "/x & y.viz"});
    // Everything but the last item, Exit, which is added again after the recent entries and their
    // separator.
    std::vector<std::string> expected(plain.begin(), plain.end() - 1);
    for (const char* t : {"&1 /a.viz", "&2 /x && y.viz", "-"})
        expected.push_back(t);
    expected.push_back(plain.back());
    EXPECT_EQ(Texts(file), expected);
    // The first recent entry takes the position that Exit had in the plain menu.
    EXPECT_EQ(file->FindItemByPosition(plain.size() - 1)->GetId(), wxID_FILE1);

    izav::FillRecentFileMenu(file, {"/b.viz"});
    EXPECT_EQ(Texts(file)[plain.size() - 1], "&1 /b.viz");
    // One entry and one separator more than the plain menu: filling again replaces the two old
    // entries instead of adding to them.
    EXPECT_EQ(Texts(file).size(), plain.size() + 2);
    // An empty list takes the separator away too, so the menu is exactly as it was built.
    izav::FillRecentFileMenu(file, {});
    EXPECT_EQ(Texts(file), plain);
}

} // namespace
