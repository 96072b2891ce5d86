// The enable and check rules of the main window's own commands.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "editor/documents/view_services.h"
#include "editor/docview/command_ids.h"
#include "editor/shell/bitmap_resources.h"
#include "editor/shell/command_table.h"
#include "editor/shell/frame_rules.h"
#include "platform/image.h"
#include "support/case_names.h"

namespace {

// One row: the command and the window state go in, and enabled and checked are the expected
// answer. The name identifies the row in a failure.
struct RuleCase {
    const char* name;
    int command;
    CFrameUiState state;
    bool enabled, checked;
};

// Starts from the default state and applies one change, so a row names only the fields that matter
// to it. The parameter is a plain function pointer, so the lambdas passed in can't capture
// anything.
CFrameUiState With(void (*change)(CFrameUiState&)) {
    CFrameUiState s;
    change(s);
    return s;
}

class FrameRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(FrameRules, GiveTheStateOfTheCommand) {
    const RuleCase& c = GetParam();
    const auto state = FrameCommandState(c.command, c.state);
    // An empty answer means that these rules don't decide the command. It has to be ruled out
    // before the fields are read.
    ASSERT_TRUE(state.has_value()) << c.name;
    EXPECT_EQ(state->enabled, c.enabled) << c.name;
    EXPECT_EQ(state->checked, c.checked) << c.name;
}

// The last two values of each row are enabled and checked, and they are independent. In the first
// row gridSnap is true and showGrid false, which gives false, true: the command is greyed but
// keeps its check. The last row passes the default state and expects a check, so the status bar
// counts as shown by default.
INSTANTIATE_TEST_SUITE_P(
    Table, FrameRules,
    ::testing::Values(
        RuleCase{"snap with the grid off: disabled, check kept", ID_LAYOUT_SNAP_GRID,
                 With([](CFrameUiState& s) { s.gridSnap = true; }), false, true},
        RuleCase{"snap with the grid on", ID_LAYOUT_SNAP_GRID,
                 With([](CFrameUiState& s) { s.showGrid = s.gridSnap = true; }), true, true},
        RuleCase{"grid checked while shown", ID_TOOLS_GRID,
                 With([](CFrameUiState& s) { s.showGrid = true; }), true, true},
        RuleCase{"border unchecked while hidden", ID_TOOLS_BORDER, CFrameUiState{}, true, false},
        RuleCase{"properties on the system item without advanced mode", ID_VIEW_PROPERTIES,
                 With([](CFrameUiState& s) {
                     // The sheet is available here, yet the command stays disabled, because the
                     // system item also needs advancedMode.
                     s.selectionKind = SEL_TREE_SYSTEM_PAGE;
                     s.propertiesAvailable = true;
                 }),
                 false, false},
        RuleCase{"properties on the system item in advanced mode", ID_VIEW_PROPERTIES,
                 With([](CFrameUiState& s) {
                     // With advancedMode added the command is enabled. It stays unchecked because
                     // propertiesOpen is still false.
                     s.selectionKind = SEL_TREE_SYSTEM_PAGE;
                     s.propertiesAvailable = s.advancedMode = true;
                 }),
                 true, false},
        RuleCase{"properties on a page, open", ID_VIEW_PROPERTIES, With([](CFrameUiState& s) {
                     // An ordinary page doesn't need advancedMode. The check follows
                     // propertiesOpen.
                     s.selectionKind = SEL_TREE_PAGE;
                     s.propertiesAvailable = s.propertiesOpen = true;
                 }),
                 true, true},
        RuleCase{"properties while the sheet is not built", ID_VIEW_PROPERTIES, CFrameUiState{},
                 false, false},
        RuleCase{"gallery open", ID_TOOLS_GALLERY,
                 With([](CFrameUiState& s) { s.galleryAvailable = s.galleryOpen = true; }), true,
                 true},
        RuleCase{"grid and border dialog of the document menu", ID_OPTIONS_GRID_BORDER_DOC,
                 With([](CFrameUiState& s) { s.gridBorderAvailable = s.gridBorderOpen = true; }),
                 true, true},
        RuleCase{"exit", ID_FILE_EXIT, CFrameUiState{}, true, false},
        RuleCase{"about", ID_APP_ABOUT, CFrameUiState{}, true, false},
        RuleCase{"status bar shown", ID_VIEW_STATUS_BAR, CFrameUiState{}, true, true}),
    izav::test::CaseName);

TEST(FrameRules, CommandsOfLaterWindowsStayDisabled) {
    CFrameUiState all;
    // These flags enable commands in the table above. They are set here to show that they don't
    // enable the ones below.
    all.showGrid = all.advancedMode = true;
    for (int id : {ID_FILE_NEW_DOC, ID_FILE_OPEN_DOC, ID_WINDOW_CASCADE}) {
        const auto state = FrameCommandState(id, all);
        // Disabled is an answer too: the state is present with enabled false, unlike the command
        // at the end of this test, for which there is no state at all.
        ASSERT_TRUE(state.has_value()) << id;
        EXPECT_FALSE(state->enabled) << id;
    }
    // The gallery transfer and the ways in from outside work whatever else is open.
    for (int id : {ID_FILE_GALLERY_EXPORT, ID_FILE_GALLERY_IMPORT, ID_FILE_IMPORT_ZEV,
                   ID_FILE_UPLOAD, ID_IMPORT_MMC})
        EXPECT_TRUE(FrameCommandState(id, CFrameUiState{})->enabled) << id;
    // The configuration windows' commands are theirs to decide.
    EXPECT_FALSE(FrameCommandState(ID_EDIT_CUT_DOC, all).has_value());
}

TEST(CommandTable, MenuTextsTakeTheirKeysFromTheKeyTables) {
    // The second argument selects the menu and with it the key table, so one command can have a
    // different text and key in each: Ctrl+G here, Ctrl+L in the next line.
    EXPECT_EQ(MenuText(ID_TOOLS_GALLERY, IDR_MAINFRAME), "&Gallery\tCtrl+G");
    EXPECT_EQ(MenuText(ID_TOOLS_GALLERY, IDR_RIV4100TYPE), "Ga&llery\tCtrl+L");
    EXPECT_EQ(MenuText(ID_VIEW_PROPERTIES, IDR_MAINFRAME), "P&roperties\tAlt+Enter");
    EXPECT_EQ(MenuText(ID_LAYOUT_BRING_TO_FRONT, IDR_RIV4100TYPE), "&Bring to Front\tShift+PgUp");
    // No key is assigned here, so no tab is added. The doubled ampersand shows as a literal one,
    // while a single one marks the mnemonic letter.
    EXPECT_EQ(MenuText(ID_OPTIONS_GRID_BORDER, IDR_MAINFRAME), "Grid && Border Settings...");
    EXPECT_EQ(MenuText(ID_OPTIONS_GRID_BORDER, IDR_RIV4100TYPE), "");
    EXPECT_EQ(MenuText(ID_TOOLS_GRID, IDR_MAINFRAME), "");
    EXPECT_EQ(ToolTipText(ID_ZOOM_IN), "Zoom In");
    EXPECT_EQ(PromptText(ID_ZOOM_IN), "Zoom In a Page");
}

// A command's key lives in its key table only: no menu text carries one of
// its own, and every menu shows the key its window's table gives it (the
// first, where the table holds several).
TEST(CommandTable, EveryMenuTextShowsTheKeyOfItsKeyTableAndNoOther) {
    for (const CCommandSpec& c : CommandTable()) {
        // Pairs each menu with the field holding its text, so that both menus go through the same
        // checks.
        for (const auto& [menu, text] :
             {std::pair{IDR_MAINFRAME, c.text128}, std::pair{IDR_RIV4100TYPE, c.text137}}) {
            // A null text means the command has no entry for this menu. It must be skipped before
            // a std::string is built from it.
            if (!text)
                continue;
            // The tab separates a menu label from its key, so a tab in the stored text would mean
            // a key written by hand.
            EXPECT_EQ(std::string(text).find('\t'), std::string::npos)
                << c.id << ": a key written beside the key table: " << text;
            std::string keys;
            // A command without an entry in the key tables leaves keys empty, and its menu text is
            // then expected without a key.
            if (const izav::CCommandIdEntry* e = izav::FindCommandIdEntry(c.id))
                keys = menu == IDR_RIV4100TYPE ? e->documentKeys : e->frameKeys;
            // Keeps the first of several keys: "A|B" becomes "A". Without a '|' find returns npos,
            // and substr then keeps the whole string.
            keys = keys.substr(0, keys.find('|'));
            // The expected text is built here independently of MenuText: "&Gallery" with the key
            // Ctrl+G must give "&Gallery\tCtrl+G".
            EXPECT_EQ(MenuText(c.id, menu), keys.empty() ? text : text + ("\t" + keys)) << c.id;
        }
    }
}

TEST(CommandTable, ToolbarsHoldTheirButtonsInOrder) {
    // A 0 is no command but a gap between groups of buttons, and it counts as an entry of the
    // list, so its position is compared too.
    const std::vector<int> main = {ID_FILE_NEW_DOC,
                                   ID_FILE_OPEN_DOC,
                                   0,
                                   ID_FILE_UPLOAD,
                                   0,
                                   ID_IMPORT_MMC,
                                   0,
                                   ID_VIEW_PROPERTIES,
                                   0,
                                   ID_HELP_CONTENTS};
    EXPECT_EQ(ToolbarButtons(IDR_MAINFRAME), main);
    EXPECT_EQ(ToolbarButtons(IDR_OBJECT_TOOLBOX),
              (std::vector<int>{ID_INSERT_BUTTON, ID_INSERT_PANEL}));
    EXPECT_EQ(ToolbarButtons(IDR_LAYOUT_TOOLBOX).size(), 16u);
    EXPECT_EQ(ToolbarButtons(IDR_RIV4100TYPE).size(), 27u);
    // An unknown toolbar id gives an empty list, so callers can loop over the result without a
    // check.
    EXPECT_TRUE(ToolbarButtons(999).empty());
    // Every button is a command of the table.
    for (int bar : {IDR_MAINFRAME, IDR_RIV4100TYPE, IDR_OBJECT_TOOLBOX, IDR_LAYOUT_TOOLBOX})
        for (int id : ToolbarButtons(bar))
            EXPECT_TRUE(id == 0 || FindCommand(id)) << id;
}

} // namespace

namespace {

TEST(BitmapResources, DefaultButtonBitmapsAreSixtyByThirtySix) {
    izav::CBitmapResources resources;
    for (int id : {462, 464}) {
        const auto bytes = resources.GetBitmapResource(id);
        // Asserted, because the bytes are dereferenced for decoding just below.
        ASSERT_TRUE(bytes.has_value()) << id;
        izav::Image image;
        // The bytes must decode as a BMP before the size can be checked, since a failed decode
        // would leave no image to measure.
        ASSERT_TRUE(izav::DecodeBmp(*bytes, image).ok) << id;
        EXPECT_EQ(image.GetWidth(), 60);
        EXPECT_EQ(image.GetHeight(), 36);
    }
    // Pressed and released differ.
    EXPECT_NE(*resources.GetBitmapResource(462), *resources.GetBitmapResource(464));
    // An id without a bitmap gives an empty optional, so a caller has to test the result before
    // using the bytes.
    EXPECT_FALSE(resources.GetBitmapResource(275).has_value());
}

} // namespace
