#include <gtest/gtest.h>

#include <type_traits>

#include "platform/message_ids.h"
#include "platform/notifier.h"
#include "platform/string_table.h"
#include "support/scripted_notifier.h"

using namespace izav;

TEST(StringTable, TextsStandAsTheSystemShowsThem) {
    EXPECT_EQ(LoadString(57345), "Ready");
    EXPECT_EQ(LoadString(61456), "Could not load the configuration file.");
    EXPECT_EQ(LoadString(61446), "Could not load information from the registry.\nThe application "
                                 "is not installed properly!\nPlease re-install the application.");
    EXPECT_EQ(LoadString(1), "");
}

// The texts the editor's message boxes showed as literals, now in the
// table: word for word, and with the value put in where a text names one.
TEST(StringTable, FormerLiteralTextsKeepTheirWords) {
    EXPECT_EQ(LoadString(IDS_BAD_LCD_TIMEOUT),
              "The LCD time-out must be a whole number of seconds from 3 to 120.");
    EXPECT_EQ(LoadString(IDS_BAD_BACKLIGHT_TIMEOUT),
              "The backlight time-out must be a whole number of seconds from 1 to 120, and not "
              "above the LCD time-out.");
    EXPECT_EQ(LoadString(IDS_DELETE_CATEGORY), "Are you sure to delete this category");
    EXPECT_EQ(FormatString(IDS_NOT_A_BITMAP, "a%s.bmp"),
              "The file a%s.bmp could not be read as a bitmap.");
    EXPECT_EQ(FormatString(IDS_DOCUMENT_TOO_LARGE, "256"),
              "The configuration is too large to be saved: its document would exceed 256 MB, "
              "more than can be opened again. The file was not changed.");
    EXPECT_EQ(FormatString(IDS_DOWNLOAD_OK, "unused"), "Download Ok");
}

// A message box's text is a string id or a text composed at run time: a
// number, a character or a truth value does not pass for an id.
TEST(Notifier, OnlyAStringIdBecomesATextOfTheTable) {
    static_assert(std::is_convertible_v<StringId, CMessageText>);
    static_assert(std::is_convertible_v<decltype(IDS_DOWNLOAD_OK), CMessageText>);
    static_assert(!std::is_convertible_v<char, CMessageText>);
    static_assert(!std::is_convertible_v<bool, CMessageText>);
    static_assert(!std::is_convertible_v<int, CMessageText>);
    static_assert(!std::is_convertible_v<const char*, CMessageText>);
    static_assert(!std::is_convertible_v<std::string, CMessageText>);
    // An id still reads as its number (the table's order, a lookup).
    static_assert(std::is_convertible_v<StringId, int>);
    EXPECT_EQ(CMessageText(IDS_DOWNLOAD_OK).Text(), "Download Ok");
}

TEST(Notifier, ScriptedAnswersThenCancelling) {
    test::ScriptedNotifier n;
    n.Answer(MsgAnswer::Yes);
    EXPECT_EQ(Notifier().MessageBox(IDS_BUTTON_LINKED, MsgButtons::YesNo, MsgIcon::Warning),
              MsgAnswer::Yes);
    EXPECT_EQ(Notifier().MessageBox(CMessageText::Composed("second"), MsgButtons::YesNoCancel),
              MsgAnswer::Cancel);
    ASSERT_EQ(n.Texts().size(), 2u);
    EXPECT_EQ(n.Texts()[0], LoadString(61452));
    EXPECT_EQ(n.History()[0].icon, MsgIcon::Warning);
}
