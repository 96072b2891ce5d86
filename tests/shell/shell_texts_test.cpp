// The shell's own words: the string table's messages, the menu texts of
// both menus and the keys of both key tables, each written out here as the
// user sees it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include <wx/accel.h>

#include "editor/shell/command_table.h"
#include "platform/string_table.h"

namespace {

// One entry of the string table: the number it is loaded by and the exact text expected, line
// breaks and placeholders included.
struct StringCase {
    int id;
    const char* text;
};

// Holds no state and only fixes the parameter type. Its instances run under the prefix "Table/",
// apart from the plain ShellStrings tests further down.
class ShellStrings : public ::testing::TestWithParam<StringCase> {};

// Compares the text as stored, before anything is filled in, so "%s" stands in the expected text
// too. The number is added to the message to tell which entry failed.
TEST_P(ShellStrings, ReadAsTheUserIsShown) {
    EXPECT_EQ(izav::LoadString(GetParam().id), GetParam().text) << GetParam().id;
}

// The last argument names each test after its number, as in ReadAsTheUserIsShown/61448. Test names
// must be unique, so a number can stand in this list only once.
INSTANTIATE_TEST_SUITE_P(
    Table, ShellStrings,
    ::testing::Values(
        StringCase{57344, "DuvorudIzav"}, StringCase{57345, "Ready"},
        StringCase{61446, "Could not load information from the registry.\nThe application is not "
                          "installed properly!\nPlease re-install the application."},
        StringCase{61448, "Do you want to save the changes you made to %s?"},
        StringCase{61449, "Could not open the database."},
        StringCase{61456, "Could not load the configuration file."},
        StringCase{61458, "Could not initialize the application's path"},
        StringCase{61459, "Initialization of OLE failed!"},
        StringCase{61463, "The connection is not set-up correctly.\nPlease set-up the connection."},
        StringCase{61467, "This file type cannot be opened by this editor."},
        StringCase{61474, "Your gallery database has been successfully exported!"},
        StringCase{61475, "Your gallery database could not be exported!"},
        StringCase{61476, "Data has been successfully imported into the Gallery!"},
        StringCase{61477, "Gallery import failed!"},
        StringCase{61478, "This file cannot be imported with this version of the editor!"},
        StringCase{61484, "                                         "},
        StringCase{61485,
                   "The Configuration name or path is invalid.Try these suggestions:\n* Check the "
                   "file permissions for the configuration file or drive.\n* Use the Open dialog "
                   "box to locate the configuration file.\n(%s)"},
        StringCase{61491,
                   "Vevarud Edit will now import a Zazadi ZEV file. \nBecause of differences "
                   "between Zazadi and Vevarud, some information may not be imported correctly. "
                   "You may experience that frame information is lost, database IR codes for "
                   "CD/CDR and DVD/DVDR are incorrectly translated, complex IR codes may be "
                   "incorrect, hidden pages are not hidden anymore and Zazadi hard button actions "
                   "are lost.\n"}),
    [](const auto& info) { return std::to_string(info.param.id); });

// States the width as a number, since the row of blanks in the table above is hard to count by
// eye. Whoever changes the width has to change both.
TEST(ShellStrings, PositionPaneIsFortyOneBlanksWide) {
    EXPECT_EQ(izav::LoadString(61484), std::string(41, ' '));
}

// Both messages open with the same sentence, kept in `lead` with its two %d still unfilled. The
// checks look at fixed parts only, so the wording around them can change without breaking the
// test.
TEST(ShellStrings, NewerFormatTextsKeepTheirFixedSentences) {
    // The sentence with the maker's web address in between is ours to word.
    const std::string lead = "You are trying to open an Vevarud Configuration File (format %d.%d) "
                             "that is more advanced than this version of DuvorudIzav.";
    // 61492 is the question: its beginning and its closing "Continue to open?" are fixed, and what
    // lies between them is free.
    const std::string& ask = izav::LoadString(61492);
    EXPECT_TRUE(ask.starts_with(lead + " Some features may not be recognised properly and may be "
                                       "lost when saving."))
        << ask;
    EXPECT_TRUE(ask.ends_with("Continue to open?")) << ask;
    // 61493 is the refusal: it shares the lead but goes on to the upgrade, and whatever follows
    // that sentence is not checked.
    const std::string& refuse = izav::LoadString(61493);
    EXPECT_TRUE(refuse.starts_with(lead + " To open this file, you will have to upgrade your "
                                          "DuvorudIzav."))
        << refuse;
}

// The menu texts as the menus show them, "\t" and the key from the window's
// key table included (Exit and the Tab commands show none: their keys are
// the window's own, in no table).
struct MenuCase {
    int id;
    const char* text128; // null: not in the menu without a configuration window
    const char* text137; // null: not in the configuration window's menu
};

class ShellMenuTexts : public ::testing::TestWithParam<MenuCase> {};

// Checks each command twice: whether the table has a text for each menu, and what MenuText() makes
// of it with the key added. The same command can differ between the menus, as 32816 does with
// Ctrl+G in one and Ctrl+L in the other.
TEST_P(ShellMenuTexts, StandAsTheMenusShowThem) {
    const MenuCase& c = GetParam();
    const CCommandSpec* command = FindCommand(c.id);
    // Has to stop the test here, because the lines below read through the pointer.
    ASSERT_NE(command, nullptr) << c.id;
    // A command absent from a menu must have a null text, not an empty one. The MenuText() checks
    // below could not tell these apart, as they expect "" for an absent command.
    EXPECT_EQ(command->text128 == nullptr, c.text128 == nullptr) << c.id;
    EXPECT_EQ(command->text137 == nullptr, c.text137 == nullptr) << c.id;
    // IDR_MAINFRAME goes with text128 and IDR_RIV4100TYPE with text137; swapping them would
    // compare each menu with the other's texts.
    EXPECT_EQ(MenuText(c.id, IDR_MAINFRAME), c.text128 ? c.text128 : "") << c.id;
    EXPECT_EQ(MenuText(c.id, IDR_RIV4100TYPE), c.text137 ? c.text137 : "") << c.id;
}

// The tests are named after the command numbers, so each number may appear once, with both menus
// in the same case. A doubled && is how a menu text writes a visible ampersand, while a single one
// marks the access key.
INSTANTIATE_TEST_SUITE_P(
    Table, ShellMenuTexts,
    ::testing::Values(
        MenuCase{32772, "&New Configuration\tCtrl+N", "&New Configuration\tCtrl+N"},
        MenuCase{32773, "&Open Configuration ...\tCtrl+O", "&Open Configuration ...\tCtrl+O"},
        MenuCase{32771, "&Import ZEV...", "&Import ZEV..."},
        MenuCase{32776, "U&pload from Vevarud\tCtrl+P", "U&pload from Vevarud\tCtrl+P"},
        MenuCase{32931, "Import &from MMC\tCtrl+F", "Import &from MMC\tCtrl+F"},
        MenuCase{32856, "Export Gallery...", "Expo&rt Gallery ..."},
        MenuCase{32857, "Import Gallery...", "Import Gallery ..."},
        MenuCase{32809, "E&xit", "E&xit"},
        MenuCase{32790, "P&roperties\tAlt+Enter", "&Properties\tAlt+Enter"},
        MenuCase{32816, "&Gallery\tCtrl+G", "Ga&llery\tCtrl+L"},
        MenuCase{32842, "Grid && Border Settings...", nullptr},
        MenuCase{32868, nullptr, "&Grid and Border Settings ..."},
        MenuCase{32838, nullptr, "&Grid"}, MenuCase{32839, nullptr, "&Borders"},
        MenuCase{32923, nullptr, "&Snap-to-Grid"},
        MenuCase{32799, "&DuvorudIzav Help\tF1", "&DuvorudIzav Help\tF1"},
        MenuCase{57664, "&About DuvorudIzav...", "&About DuvorudIzav..."},
        MenuCase{59392, "&Toolbar", "&Toolbar"}, MenuCase{59393, "&Status Bar", "&Status Bar"},
        MenuCase{32892, nullptr, "&50%\tCtrl+0"}, MenuCase{32893, nullptr, "&100%\tCtrl+1"},
        MenuCase{32894, nullptr, "&200%\tCtrl+2"}, MenuCase{32895, nullptr, "&300%\tCtrl+3"},
        MenuCase{32896, nullptr, "&400%\tCtrl+4"}, MenuCase{32858, nullptr, "Select Ne&xt Item"},
        MenuCase{32859, nullptr, "Select Previous &Item"},
        MenuCase{32874, nullptr, "Select &All Items\tCtrl+A"}),
    [](const auto& info) { return std::to_string(info.param.id); });

// The keys of a table as "flags:key" -> the command they send.
std::map<std::pair<int, int>, int> KeysOf(izav::KeyTable table) {
    // The entries carry wx ids, so CommandOfWxId() turns them back into the command numbers used
    // in this file. If a table held the same flags and key twice, the later entry would replace
    // the earlier one here.
    std::map<std::pair<int, int>, int> keys;
    for (const wxAcceleratorEntry& e : izav::MakeAcceleratorEntries(table))
        keys[{e.GetFlags(), e.GetKeyCode()}] = izav::CommandOfWxId(e.GetCommand());
    return keys;
}

// Compares whole maps, so an added key fails the test just as a missing or redirected one does.
TEST(ShellKeys, TheMainWindowsTableHoldsItsSevenKeys) {
    const std::map<std::pair<int, int>, int> expected = {
        {{wxACCEL_CTRL, 'N'}, 32772},     {{wxACCEL_CTRL, 'O'}, 32773},
        {{wxACCEL_CTRL, 'P'}, 32776},     {{wxACCEL_CTRL, 'F'}, 32931},
        {{wxACCEL_CTRL, 'G'}, 32816},     {{wxACCEL_ALT, WXK_RETURN}, 32790},
        {{wxACCEL_NORMAL, WXK_F1}, 32799}};
    // Alt+F4 is the window's own close: it is in no table, so closing the
    // window records the open windows as they are, unlike Exit.
    EXPECT_EQ(KeysOf(izav::KeyTable::Frame), expected);
}

// Ctrl+G sends 32840 here, where the main window's table sends 32816 with it, and 32816 moves to
// Ctrl+L. Unlike the test above, this one looks up the listed keys one by one, so the table may
// hold others besides them.
TEST(ShellKeys, TheConfigurationWindowMovesTheGalleryToCtrlL) {
    const auto keys = KeysOf(izav::KeyTable::Document);
    const std::map<std::pair<int, int>, int> expected = {
        {{wxACCEL_CTRL, 'N'}, 32772},       {{wxACCEL_CTRL, 'O'}, 32773},
        {{wxACCEL_CTRL, 'P'}, 32776},       {{wxACCEL_CTRL, 'F'}, 32931},
        {{wxACCEL_CTRL, 'L'}, 32816},       {{wxACCEL_CTRL, 'G'}, 32840},
        {{wxACCEL_ALT, WXK_RETURN}, 32790}, {{wxACCEL_NORMAL, WXK_F1}, 32799}};
    for (const auto& [key, command] : expected) {
        const auto it = keys.find(key);
        // Stops before the iterator is read, since a key that was not found leaves it at the end
        // of the map.
        ASSERT_NE(it, keys.end()) << command;
        EXPECT_EQ(it->second, command);
    }
    // Commands that must not be sent by any key of this table, whichever key it is. Their menu
    // texts above accordingly show no key after a tab.
    const std::set<int> noKey = {32809, 32771, 32856, 32857, 32842, 32868};
    for (const auto& [key, command] : keys)
        EXPECT_FALSE(noKey.count(command)) << command;
}

} // namespace
