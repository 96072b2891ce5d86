/*
 * Checks IsCommandEnabled, which takes a command id and a CCommandUiState and answers with an
 * optional bool. The helpers start from a default state and layer fields on top of each other, so
 * a case states only what matters to it. A table pairs states with commands and expected answers,
 * and one parameterized body runs through it. The answer has three forms, true, false and no
 * value; the table covers the first two, and the separate tests at the end cover the third and the
 * commands that stay on for each kind tried.
 */
#include "editor/documents/command_update.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "editor/documents/commands.h"

namespace {

// Every other field keeps its default, so a state made here has no page selected. The case "paste
// on caption without page" relies on that: kind 7 with CB_PANEL is refused here, while the same
// pair through OnPage is accepted.
CCommandUiState Kind(int kind, int clipboard = CB_EMPTY) {
    CCommandUiState s;
    s.selectionKind = kind;
    s.clipboardType = clipboard;
    return s;
}

// Adds a selected page, by default with a view. Arguments can only be left off from the right, so
// a case that wants view to be false has to spell out a clipboard value too; those cases pass -1,
// and they test insert commands, not Paste.
CCommandUiState OnPage(int kind, int clipboard = CB_EMPTY, bool view = true) {
    CCommandUiState s = Kind(kind, clipboard);
    s.pageSelected = true;
    s.pageViewSelected = view;
    // The ordinary page type of this table. Edit label on kind 2 is on with 5 and off with 11 or
    // 12, and Group is on with 5 and off with 12.
    s.selectedPageType = 5;
    return s;
}

// The page keeps its view, so a refusal can only come from the system page flag. With kind 7 and
// CB_PANEL, Paste is on through OnPage and off through this helper, and the flag is the one
// difference.
CCommandUiState OnSystemPage(int kind, int clipboard = CB_EMPTY) {
    CCommandUiState s = OnPage(kind, clipboard);
    s.selectedPageIsSystemPage = true;
    return s;
}

// Replaces the type that OnPage has just set and leaves the rest alone, so OnTemplatePage(2, 11)
// differs from OnPage(2) in the page type only.
CCommandUiState OnTemplatePage(int kind, int type) {
    CCommandUiState s = OnPage(kind);
    s.selectedPageType = type;
    return s;
}

// Builds a state in which Group is on when multi is 2 and frameMember is false. The other group
// cases each break one condition: one widget instead of two, a frame member in the selection, page
// type 12, no page view, or a selection kind from the tree. A new condition for grouping has to be
// met here as well, or the positive case turns off.
CCommandUiState Grouping(int multi, bool frameMember, int pageType = 5) {
    CCommandUiState s = OnPage(2);
    s.selectedPageType = pageType;
    s.pageHasWidgets = true;
    // The number of selected widgets has its own field and is not derived from selectionKind,
    // which stays 2 here even for three widgets.
    s.selectedInMultipleSelection = multi;
    s.selectedFrameMember = frameMember;
    return s;
}

// Filled by position in the table, so the order of the fields must not change without the rows.
// The label serves both as failure text and, once converted, as the test's name, so it has to be
// unique.
struct EnableCase {
    const char* what;
    int command;
    CCommandUiState state;
    // A plain bool, because each row expects a definite answer; commands without one are tested
    // outside the table.
    bool enabled;
};
class CommandEnable : public ::testing::TestWithParam<EnableCase> {};

// Runs once per row.
TEST_P(CommandEnable, FollowsTheSelectionKindAndTheClipboard) {
    const EnableCase& c = GetParam();
    const std::optional<bool> enabled = IsCommandEnabled(c.command, c.state);
    // Has to be an ASSERT: the next line dereferences the optional, which is undefined when it is
    // empty. It also keeps "no answer" apart from a wrong answer in the failure output.
    ASSERT_TRUE(enabled.has_value()) << c.what;
    EXPECT_EQ(*enabled, c.enabled) << c.what;
}

// Neighbouring rows often differ in a single field, which shows what decides the answer. Kind 105
// accepts both CB_PAGE and CB_DEVICE, but with homeFolderSelected set it accepts only CB_DEVICE of
// the two, as kind 104 does. Paste depends on the kind and the clipboard together: CB_FRAME is
// accepted on kind 5 and refused on kind 13. The lambdas inside rows set fields that the helpers
// have no parameter for.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandEnable,
    ::testing::Values(
        EnableCase{"insert device, tree page", ID_INSERT_DEVICE, Kind(101), true},
        EnableCase{"insert device, page template", ID_INSERT_DEVICE, Kind(110), true},
        EnableCase{"insert device, layout button", ID_INSERT_DEVICE, Kind(2), false},
        EnableCase{"insert device, nothing", ID_INSERT_DEVICE, Kind(0), false},
        EnableCase{"insert page, device", ID_INSERT_PAGE, Kind(103), true},
        EnableCase{"insert page, home page", ID_INSERT_PAGE, Kind(108), true},
        EnableCase{"insert page, root", ID_INSERT_PAGE, Kind(104), false},
        EnableCase{"insert page, device properties", ID_INSERT_PAGE, Kind(105), true},
        EnableCase{"insert page, root properties",
                   ID_INSERT_PAGE, [] { auto s = Kind(105); s.homeFolderSelected = true; return s; }(),
                   false},
        EnableCase{"insert button, page with view", ID_INSERT_BUTTON, OnPage(5), true},
        EnableCase{"insert button, page without view", ID_INSERT_BUTTON, OnPage(5, -1, false),
                   false},
        EnableCase{"insert panel, template page", ID_INSERT_PANEL, OnPage(13), true},
        EnableCase{"insert button, caption", ID_INSERT_BUTTON, OnPage(7, -1, false), true},
        EnableCase{"insert button, system page caption", ID_INSERT_BUTTON, OnSystemPage(7),
                   false},
        EnableCase{"insert button, status field", ID_INSERT_BUTTON, OnPage(4), false},
        EnableCase{"insert button, open page of the tree", ID_INSERT_BUTTON, OnPage(101), true},
        EnableCase{"insert panel, open home page of the tree", ID_INSERT_PANEL, OnPage(108), true},
        EnableCase{"insert button, closed page of the tree", ID_INSERT_BUTTON,
                   OnPage(101, -1, false), false},
        EnableCase{"insert panel, system page of the tree", ID_INSERT_PANEL, OnSystemPage(102),
                   false},
        EnableCase{"insert actions, button", ID_INSERT_ACTIONS, Kind(2), true},
        EnableCase{"insert actions, group", ID_INSERT_ACTIONS, Kind(10), false},
        EnableCase{"copy, several", ID_EDIT_COPY_DOC, Kind(11), true},
        EnableCase{"cut, home page", ID_EDIT_CUT_DOC, Kind(108), true},
        EnableCase{"delete, status field", ID_EDIT_DELETE_DOC, Kind(4), false},
        EnableCase{"delete, home device", ID_EDIT_DELETE_DOC, Kind(107), false},
        EnableCase{"paste button on button", ID_EDIT_PASTE_DOC, Kind(2, CB_BUTTON), true},
        EnableCase{"paste frame on page", ID_EDIT_PASTE_DOC, Kind(5, CB_FRAME), true},
        EnableCase{"paste device on button", ID_EDIT_PASTE_DOC, Kind(2, CB_DEVICE), false},
        EnableCase{"paste frame on template", ID_EDIT_PASTE_DOC, Kind(13, CB_FRAME), false},
        EnableCase{"paste selection on template", ID_EDIT_PASTE_DOC, Kind(14, CB_SELECTION),
                   true},
        EnableCase{"paste panel on caption", ID_EDIT_PASTE_DOC, OnPage(7, CB_PANEL), true},
        EnableCase{"paste panel on system caption", ID_EDIT_PASTE_DOC,
                   OnSystemPage(7, CB_PANEL), false},
        EnableCase{"paste on caption without page", ID_EDIT_PASTE_DOC, Kind(7, CB_PANEL), false},
        // The tree pastes devices and pages; Paste is off with anything else.
        EnableCase{"paste on tree page, empty", ID_EDIT_PASTE_DOC, Kind(101, CB_EMPTY), false},
        EnableCase{"paste on tree page, gallery", ID_EDIT_PASTE_DOC,
                   Kind(101, CB_GALLERY_BITMAP), false},
        EnableCase{"paste on tree page, page", ID_EDIT_PASTE_DOC, Kind(101, CB_PAGE), true},
        EnableCase{"paste on tree page, device", ID_EDIT_PASTE_DOC, Kind(101, CB_DEVICE), true},
        EnableCase{"paste on home page, button", ID_EDIT_PASTE_DOC, Kind(108, CB_BUTTON), false},
        EnableCase{"paste on home page, page", ID_EDIT_PASTE_DOC, Kind(108, CB_PAGE), true},
        EnableCase{"paste on device, page", ID_EDIT_PASTE_DOC, Kind(103, CB_PAGE), true},
        EnableCase{"paste on device, device", ID_EDIT_PASTE_DOC, Kind(103, CB_DEVICE), true},
        EnableCase{"paste on device, button", ID_EDIT_PASTE_DOC, Kind(103, CB_BUTTON), false},
        EnableCase{"paste on device, empty", ID_EDIT_PASTE_DOC, Kind(103, CB_EMPTY), false},
        EnableCase{"paste on device, panel", ID_EDIT_PASTE_DOC, Kind(103, CB_PANEL), false},
        EnableCase{"paste on properties, empty", ID_EDIT_PASTE_DOC, Kind(105, CB_EMPTY), false},
        EnableCase{"paste on properties, page", ID_EDIT_PASTE_DOC, Kind(105, CB_PAGE), true},
        EnableCase{"paste on root properties, page",
                   ID_EDIT_PASTE_DOC, [] { auto s = Kind(105, CB_PAGE); s.homeFolderSelected = true; return s; }(),
                   false},
        EnableCase{"paste on root properties, device",
                   ID_EDIT_PASTE_DOC, [] { auto s = Kind(105, CB_DEVICE); s.homeFolderSelected = true; return s; }(),
                   true},
        EnableCase{"paste on root, device", ID_EDIT_PASTE_DOC, Kind(104, CB_DEVICE), true},
        EnableCase{"paste on root, page", ID_EDIT_PASTE_DOC, Kind(104, CB_PAGE), false},
        EnableCase{"paste on template item, device", ID_EDIT_PASTE_DOC, Kind(109, CB_DEVICE),
                   true},
        EnableCase{"paste on home device, page", ID_EDIT_PASTE_DOC, Kind(107, CB_PAGE), true},
        EnableCase{"paste on home device, button", ID_EDIT_PASTE_DOC, Kind(107, CB_BUTTON),
                   false},
        EnableCase{"paste on system page", ID_EDIT_PASTE_DOC, Kind(6, CB_BUTTON), false},
        EnableCase{"paste on close box", ID_EDIT_PASTE_DOC, Kind(8, CB_BUTTON), false},
        EnableCase{"paste on tree system page", ID_EDIT_PASTE_DOC, Kind(102, CB_DEVICE), false},
        EnableCase{"edit label, button", ID_EDIT_LABEL, OnPage(2), true},
        EnableCase{"edit label, button on device template", ID_EDIT_LABEL, OnTemplatePage(2, 11),
                   false},
        EnableCase{"edit label, button on page template", ID_EDIT_LABEL, OnTemplatePage(2, 12),
                   false},
        EnableCase{"edit label, page", ID_EDIT_LABEL, Kind(5), true},
        EnableCase{"edit label, home device", ID_EDIT_LABEL, Kind(107), true},
        EnableCase{"edit label, root", ID_EDIT_LABEL, Kind(104), false},
        EnableCase{"device ids, device", ID_EDIT_DEVICE_IDS, Kind(103), true},
        EnableCase{"device ids, home device", ID_EDIT_DEVICE_IDS, Kind(107), false},
        EnableCase{"device settings, home device", ID_EDIT_DEVICE_SETTING, Kind(107), true},
        EnableCase{"device settings, page", ID_EDIT_DEVICE_SETTING, Kind(101), false},
        EnableCase{"open page, template item", ID_VIEW_OPENPAGE, Kind(109), true},
        EnableCase{"open page, device", ID_VIEW_OPENPAGE, Kind(103), false},
        EnableCase{"close all pages, one open",
                   ID_VIEW_CLOSEALLPAGES,
                   [] { CCommandUiState s; s.hasLayoutView = true; s.openPageViews = 1; return s; }(),
                   true},
        EnableCase{"close all pages, none open",
                   ID_VIEW_CLOSEALLPAGES,
                   [] { CCommandUiState s; s.hasLayoutView = true; return s; }(), false},
        EnableCase{"group, two selected", ID_LAYOUT_GROUP, Grouping(2, false), true},
        EnableCase{"group, one selected", ID_LAYOUT_GROUP, Grouping(1, false), false},
        EnableCase{"group, a frame member selected", ID_LAYOUT_GROUP, Grouping(3, true), false},
        EnableCase{"group, on a template page", ID_LAYOUT_GROUP, Grouping(2, false, 12), false},
        EnableCase{"group, without page view",
                   ID_LAYOUT_GROUP, [] { auto s = Grouping(2, false); s.pageViewSelected = false; return s; }(),
                   false},
        EnableCase{"group, tree page", ID_LAYOUT_GROUP,
                   [] { auto s = Grouping(2, false); s.selectionKind = 101; return s; }(), false},
        EnableCase{"ungroup, group", ID_LAYOUT_UNGROUP, Kind(10), true},
        EnableCase{"ungroup, several", ID_LAYOUT_UNGROUP, Kind(11), false},
        EnableCase{"bring forward, panel", ID_LAYOUT_BRING_FORWARD, Kind(3), true},
        EnableCase{"bring to front, several", ID_LAYOUT_BRING_TO_FRONT, Kind(11), false},
        EnableCase{"send backward, group", ID_LAYOUT_SEND_BACKWARD, Kind(10), true},
        EnableCase{"send to back, status field", ID_LAYOUT_SEND_TO_BACK, Kind(4), false},
        EnableCase{"centre horizontally, button", ID_LAYOUT_CENTER_HORIZONTAL, Kind(2), true},
        EnableCase{"centre vertically, page", ID_LAYOUT_CENTER_VERTICAL, Kind(5), false}),
    [](const ::testing::TestParamInfo<EnableCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names and refuses
        // duplicates. Each other character becomes one underscore, so "cut, home page" turns into
        // "cut__home_page". Two labels that differ only in punctuation would therefore collide.
        std::string name;
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can hold.
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Without hasLayoutView the answer is no value, not false. Once the flag is set, the table expects
// true with one open page view and false with none, so a caller can tell "off" from "not decided
// here".
TEST(CommandEnable, CloseAllPagesIsLeftAloneWithoutALayoutView) {
    EXPECT_EQ(IsCommandEnabled(ID_VIEW_CLOSEALLPAGES, CCommandUiState{}), std::nullopt);
}

// Tries five commands with four selection kinds, twenty pairs in all. Comparing with an optional
// that holds true makes both false and a missing answer fail.
TEST(CommandEnable, TheConfigurationsOwnCommandsAreOpenWhateverIsSelected) {
    // Nobody else answers for them: the main frame would gray them.
    for (int command :
         {ID_DOWNLOAD, ID_EXPORT_MMC, ID_FILE_MERGE, ID_VIEW_COLLAPSEALL, ID_VIEW_EXPANDALL})
        for (int kind : {0, 2, 5, 101})
            EXPECT_EQ(IsCommandEnabled(command, Kind(kind)), std::optional<bool>(true))
                << command << " with kind " << kind;
}

// Kind 2 turns other commands on, yet these come back without a value. Answering false instead
// would claim a decision about commands that the function does not handle.
TEST(CommandEnable, OtherCommandsAreNotTheTablesBusiness) {
    EXPECT_EQ(IsCommandEnabled(ID_FILE_SAVE_DOC, Kind(2)), std::nullopt);
    EXPECT_EQ(IsCommandEnabled(ID_EDIT_UNDO_DOC, Kind(2)), std::nullopt);
    // The id is a plain int, so any number can be passed in; one that is not handled gets no value
    // instead of an error.
    EXPECT_EQ(IsCommandEnabled(12345, Kind(2)), std::nullopt);
}

} // namespace
