// The command id table: one wx id per command and back, stock ids where the
// toolkit expects them, and keys that wx reads and that do not clash within
// one accelerator table.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include <wx/defs.h>

#include "editor/docview/command_ids.h"
#include "support/case_names.h"

using izav::CommandIdTable;
using izav::CommandOfWxId;
using izav::WxIdOfCommand;

// Each row is checked both ways, since a one-way check would miss two commands sharing a wx id.
// The set catches that directly: insert reports false in `second` when the id is already there.
TEST(CommandIds, EveryCommandRoundTripsThroughItsWxId) {
    std::set<int> wxIds;
    for (const auto& e : CommandIdTable()) {
        EXPECT_TRUE(wxIds.insert(e.wxId).second) << "wx id used twice: " << e.wxId;
        EXPECT_EQ(WxIdOfCommand(e.command), e.wxId);
        EXPECT_EQ(CommandOfWxId(e.wxId), e.command) << e.command;
        // Menus take ids below 0x7fff only; ours stay clear of wx's own.
        EXPECT_LT(e.wxId, 0x7fff) << e.command;
        // Ids inside the stock range are allowed as they are. One outside it must lie above
        // wxID_HIGHEST, so a negative id such as wxID_ANY fails here although it passes the 0x7fff
        // limit.
        if (e.wxId < wxID_LOWEST || e.wxId > wxID_HIGHEST) {
            EXPECT_GT(e.wxId, wxID_HIGHEST) << e.command;
        }
    }
}

struct StockCase {
    int command;
    int wxId;
};
class StockIds : public ::testing::TestWithParam<StockCase> {};

TEST_P(StockIds, TravelUnderTheToolkitsId) {
    EXPECT_EQ(WxIdOfCommand(GetParam().command), GetParam().wxId);
    EXPECT_EQ(CommandOfWxId(GetParam().wxId), GetParam().command);
}
// wx has nine recent file ids, so entries 0 to 8 use wxID_FILE1 to wxID_FILE9. From the tenth on
// the wx id is the command less 26768: 57625 becomes 30857 and 57631 becomes 30863. The same
// offset takes 32840 to 6072 and 59393 to 32625, still below 0x7fff (32767).
INSTANTIATE_TEST_SUITE_P(
    Table, StockIds,
    ::testing::Values(
        StockCase{ID_FILE_NEW_DOC, wxID_NEW}, StockCase{ID_FILE_OPEN_DOC, wxID_OPEN},
        StockCase{ID_FILE_SAVE_DOC, wxID_SAVE}, StockCase{ID_FILE_SAVEAS_DOC, wxID_SAVEAS},
        StockCase{ID_FILE_CLOSE_DOC, wxID_CLOSE}, StockCase{ID_EDIT_UNDO_DOC, wxID_UNDO},
        StockCase{ID_EDIT_REDO_DOC, wxID_REDO}, StockCase{ID_FILE_MRU_FIRST, wxID_FILE1},
        StockCase{ID_FILE_MRU_FIRST + 8, wxID_FILE9},
        StockCase{ID_FILE_MRU_FIRST + 9, 57625 - 26768}, StockCase{ID_FILE_MRU_LAST, 57631 - 26768},
        StockCase{ID_LAYOUT_GROUP, 32840 - 26768}, StockCase{ID_VIEW_STATUS_BAR, 59393 - 26768}),
    izav::test::CaseName);

// An id without a table entry comes back as it went in, so callers get no error value and must use
// FindCommandIdEntry to tell. Recent files have 16 slots, 0 to 15; an index past them gives 0.
TEST(CommandIds, UnknownIdsPassThroughUnchanged) {
    EXPECT_EQ(WxIdOfCommand(12345), 12345);
    EXPECT_EQ(CommandOfWxId(wxID_ANY), wxID_ANY);
    EXPECT_EQ(izav::FindCommandIdEntry(12345), nullptr);
    EXPECT_EQ(izav::RecentFileCommand(0), 57616);
    EXPECT_EQ(izav::RecentFileCommand(15), 57631);
    EXPECT_EQ(izav::RecentFileCommand(16), 0);
}

TEST(CommandIds, EveryKeyIsReadAndNoKeyServesTwoCommandsInOneTable) {
    for (auto table : {izav::KeyTable::Frame, izav::KeyTable::Document}) {
        size_t written = 0;
        for (const auto& e : CommandIdTable()) {
            std::string keys = table == izav::KeyTable::Frame ? e.frameKeys : e.documentKeys;
            // Alternative keys are parted by '|', so a string with one bar counts as two keys. An
            // empty string must be skipped, or it would count as one.
            if (!keys.empty())
                written += 1 + std::count(keys.begin(), keys.end(), '|');
        }
        const auto entries = izav::MakeAcceleratorEntries(table);
        EXPECT_EQ(entries.size(), written) << "a key that wx cannot read";
        // The map starts afresh for each table, so one key may serve different commands in the
        // two. On a clash emplace keeps the first entry, which lets the message name both
        // commands.
        std::map<std::pair<int, int>, int> seen;
        for (const auto& a : entries) {
            auto [it, fresh] =
                seen.emplace(std::make_pair(a.GetFlags(), a.GetKeyCode()), a.GetCommand());
            EXPECT_TRUE(fresh) << "key given to " << it->second << " and " << a.GetCommand();
        }
    }
}

TEST(CommandIds, TheTwoTablesDifferOnlyWhereTheWindowsDo) {
    // Ctrl+G opens the Gallery from the main frame and groups in a
    // configuration window, which opens the Gallery with Ctrl+L.
    auto find = [](izav::KeyTable table, int flags, int key) {
        for (const auto& a : izav::MakeAcceleratorEntries(table))
            if (a.GetFlags() == flags && a.GetKeyCode() == key)
                return a.GetCommand();
        // 0 stands for a key the table does not have, as with Ctrl+Z in the frame's table below.
        return 0;
    };
    EXPECT_EQ(find(izav::KeyTable::Frame, wxACCEL_CTRL, 'G'), WxIdOfCommand(ID_TOOLS_GALLERY));
    EXPECT_EQ(find(izav::KeyTable::Document, wxACCEL_CTRL, 'G'), WxIdOfCommand(ID_LAYOUT_GROUP));
    EXPECT_EQ(find(izav::KeyTable::Document, wxACCEL_CTRL, 'L'), WxIdOfCommand(ID_TOOLS_GALLERY));
    EXPECT_EQ(find(izav::KeyTable::Document, wxACCEL_CTRL, 'Z'), wxID_UNDO);
    EXPECT_EQ(find(izav::KeyTable::Frame, wxACCEL_CTRL, 'Z'), 0);
    EXPECT_EQ(find(izav::KeyTable::Document, wxACCEL_CTRL, WXK_NUMPAD2),
              WxIdOfCommand(ID_VIEW_ZOOM200));
    EXPECT_EQ(find(izav::KeyTable::Document, wxACCEL_SHIFT, WXK_PAGEUP),
              WxIdOfCommand(ID_LAYOUT_BRING_TO_FRONT));
    EXPECT_EQ(find(izav::KeyTable::Frame, wxACCEL_ALT, WXK_RETURN),
              WxIdOfCommand(ID_VIEW_PROPERTIES));
}
