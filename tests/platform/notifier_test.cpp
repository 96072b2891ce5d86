#include <gtest/gtest.h>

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

TEST(Notifier, ScriptedAnswersThenCancelling) {
    test::ScriptedNotifier n;
    n.Answer(MsgAnswer::Yes);
    EXPECT_EQ(Notifier().MessageBox(61452, MsgButtons::YesNo, MsgIcon::Warning), MsgAnswer::Yes);
    EXPECT_EQ(Notifier().MessageBox("second", MsgButtons::YesNoCancel), MsgAnswer::Cancel);
    ASSERT_EQ(n.Texts().size(), 2u);
    EXPECT_EQ(n.Texts()[0], LoadString(61452));
    EXPECT_EQ(n.History()[0].icon, MsgIcon::Warning);
}
