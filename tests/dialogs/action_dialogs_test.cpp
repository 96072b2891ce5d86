// The beep and delay rules as tables, the dialogs' OK checks on the real
// dialogs (never shown), and the live formatting of typed IR codes.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>

#include "editor/dialogs/action_values.h"
#include "editor/dialogs/dlg_add_beep.h"
#include "platform/registry.h"
#include "support/gui/gui_environment.h"
#include "support/scripted_notifier.h"
#include "support/temp_home.h"

namespace {

using namespace izav::actions;

// Both sliders run against their values, and the value is rounded down to its step. Position 1234
// gives 8000 - 1234 = 6766 and so 6700 Hz; volume position 50 gives 127 - 50 = 77 and so 42, the
// steps being 42 apart. Positions beyond the ends, such as -5 and 9999, take the value at that
// end.
TEST(ActionValues, SlidersSnapDownToTheirSteps) {
    const struct {
        int position, hertz;
    } frequencies[] = {{0, 8000}, {7800, 200}, {7750, 200}, {1234, 6700}, {-5, 8000}, {9999, 200}};
    for (const auto& c : frequencies) {
        EXPECT_EQ(FrequencyFromSlider(c.position), c.hertz) << c.position;
        // Going back gives the snapped position, not the one put in: 1234 becomes 6700 Hz and then
        // 1300.
        EXPECT_EQ(SliderFromFrequency(FrequencyFromSlider(c.position)), 8000 - c.hertz);
    }
    const struct { int position, volume; } volumes[] = {{0, 126}, {127, 0}, {50, 42}, {43, 84}};
    for (const auto& c : volumes)
        EXPECT_EQ(VolumeFromSlider(c.position), c.volume) << c.position;
}

TEST(ActionValues, BoundsAreWholeTenthsAndHertz) {
    for (int hz : {199, 8001, -1})
        EXPECT_FALSE(FrequencyAccepted(hz)) << hz;
    // Both bounds belong to the range.
    for (int hz : {200, 8000, 500})
        EXPECT_TRUE(FrequencyAccepted(hz)) << hz;
    // The values lie just outside 0.1 and 32. The accepted list below includes 0.65, so a value
    // inside the range need not be a whole tenth.
    for (double s : {0.09, 32.1, 0.0, -1.0})
        EXPECT_FALSE(SecondsAccepted(s)) << s;
    // 0.1 as a float is a little more than 0.1, 32 exactly 32.
    for (double s : {0.1, 32.0, static_cast<double>(0.1f), 0.65})
        EXPECT_TRUE(SecondsAccepted(s)) << s;
}

TEST(ActionValues, NumbersAreReadAndWrittenInTheCForm) {
    // A comma counts as a decimal point and text after the number is ignored, so "1,5 sec" gives
    // 1.5. An empty text, one without a number and a zero all fall back to 0.5.
    const struct {
        const char* text;
        double start;
    } delays[] = {{"", 0.5},      {"1,5 sec", 1.5},   {"abc", 0.5}, {"0.5 sec", 0.5},
                  {"0 sec", 0.5}, {"  2.0 sec", 2.0}, {".5", 0.5}};
    for (const auto& c : delays)
        EXPECT_DOUBLE_EQ(DelayStart(c.text), c.start) << c.text;
    double v = 0;
    // Blanks around the number and a comma are fine here too, but ReadNumber is stricter than
    // DelayStart: anything else after the number, as in "12a", refuses the whole text.
    EXPECT_TRUE(ReadNumber(" 1,25 ", v));
    EXPECT_DOUBLE_EQ(v, 1.25);
    EXPECT_FALSE(ReadNumber("12a", v));
    EXPECT_FALSE(ReadNumber("", v));
    EXPECT_EQ(DelaySetting(0.5), "0.5 sec");
    // Number fields show a float as it is; only item texts round to a tenth.
    const struct {
        double value;
        const char* text;
    } fields[] = {{0.6, "0.6"},  {6.5f * 0.1, "0.65"}, {1.25f, "1.25"},
                  {0.1f, "0.1"}, {32.0, "32"},         {0.5, "0.5"}};
    for (const auto& c : fields)
        EXPECT_EQ(FormatField(c.value), c.text) << c.value;
    // The units differ: the delay is given in seconds, the beep's duration in tenths of a second,
    // so 6.0 reads as 0.6 sec.
    EXPECT_EQ(DelayItemText(0.5f), "Delay 0.5 sec");
    EXPECT_EQ(BeepItemText(6.0f), "Beep: 0.6 sec");
    EXPECT_EQ(IRCodeItemText("Power"), "IR Code    - Power");
    EXPECT_EQ(LinkHardkeyItemText("Home", "Mute"), "Link to Home - Mute");
}

TEST(ActionValues, IRTextIsGroupedInFoursWithTheCaretOnItsDigit) {
    const struct {
        const char* text;
        // The caret is kept by the number of digits before it, not by its position. Twelve digits
        // before it become 12 + 2 blanks = 14, and five become 5 + 1 = 6. With exactly eight it
        // stays at 9, the end of the second group, and does not jump over the blank that follows.
        long caret;
        bool accepted;
        const char* shown;
        long shownCaret;
    } cases[] = {
        {"0000006d0022", 12, true, "0000 006D 0022", 14},
        {"0000", 4, true, "0000", 4},
        {"00000", 5, true, "0000 0", 6},
        {"", 0, true, "", 0},
        {"0000 00", 0, true, "0000 00", 0}, // caret at the start stays there
        {"0000 0X00", 7, false, "", 0},     // refused: the caller keeps its text
        {"G", 1, false, "", 0},
        {"00\t00 \n0a", 3, true, "0000 0A", 2},       // blanks and control characters go
        {"0000 0000 ff", 9, true, "0000 0000 FF", 9}, // typed at the end of a group
        {"00a00 0000", 3, true, "00A0 0000 0", 3},    // typed in the middle
    };
    for (const auto& c : cases) {
        const FormattedIR out = FormatIRText(c.text, c.caret);
        EXPECT_EQ(out.accepted, c.accepted) << c.text;
        // A refused text has no result to compare; text and caret are only meaningful when
        // accepted is true.
        if (!c.accepted)
            continue;
        EXPECT_EQ(out.text, c.shown) << c.text;
        EXPECT_EQ(out.caret, c.shownCaret) << c.text;
    }
}

// Calls the dialogs' handlers directly on real dialogs that are never shown. The notifier collects
// the message texts in place of message boxes, so no test waits for an answer.
class ActionDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        izav::CRegistryStore::Instance().CreateKey(CRegistry::GetSettingsKey());
    }
    izav::test::TempHome home;
    izav::test::ScriptedNotifier notifier;
};

TEST_F(ActionDialogs, BeepOKChecksFrequencyAndDuration) {
    const struct {
        const char* hertz;
        const char* seconds;
        bool closes;
        const char* message;
    } cases[] = {
        {"150", "0.6", false,
         "The given frequency is not correct.\nPlease Enter between 200 and 8000"},
        {"8001", "0.6", false,
         "The given frequency is not correct.\nPlease Enter between 200 and 8000"},
        {"8000", "32", true, nullptr},
        {"200", "0.1", true, nullptr},
        {"500", "32.1", false,
         "The given duration is Invalid!\nPlease Enter a value Between 0.1 and 32.0"},
        {"500", "0.09", false,
         "The given duration is Invalid!\nPlease Enter a value Between 0.1 and 32.0"},
        {"5x0", "0.6", false, nullptr}, // unreadable: shown again, no message
    };
    for (const auto& c : cases) {
        CDlgAddBeep dialog;
        // ChangeValue sends no text event, so OnOK alone has to read and judge the fields.
        dialog.FrequencyEdit()->ChangeValue(c.hertz);
        dialog.DurationEdit()->ChangeValue(c.seconds);
        // The list keeps growing over the cases of this loop, so each case compares with its size
        // from just before OnOK.
        const size_t shown = notifier.Texts().size();
        EXPECT_EQ(dialog.OnOK(), c.closes) << c.hertz << " " << c.seconds;
        // There are three outcomes: closed without a message, refused with one, and refused
        // silently when a field is no number.
        if (c.message) {
            ASSERT_EQ(notifier.Texts().size(), shown + 1);
            EXPECT_EQ(notifier.Texts().back(), c.message);
        } else {
            EXPECT_EQ(notifier.Texts().size(), shown);
        }
    }
    CDlgAddBeep dialog;
    dialog.FrequencyEdit()->ChangeValue("500");
    dialog.DurationEdit()->ChangeValue("0.65");
    ASSERT_TRUE(dialog.OnOK());
    // The field holds seconds, but the dialog gives and takes tenths: 0.65 typed comes back as
    // 6.5.
    EXPECT_FLOAT_EQ(dialog.GetDuration(), 6.5f);
    dialog.SetDuration(6.5f);
    EXPECT_FLOAT_EQ(dialog.GetDuration(), 6.5f);
}

TEST_F(ActionDialogs, BeepSlidersSnapAndShowTheirValues) {
    CDlgAddBeep dialog;
    dialog.FrequencySlider()->SetValue(1234);
    // Setting a slider's value from code sends no scroll event, so the handler is called by hand.
    dialog.OnVScroll(dialog.FrequencySlider());
    EXPECT_EQ(dialog.GetFrequency(), 6700);
    // The slider itself moves to the snapped place, 8000 - 6700 = 1300, so that it agrees with the
    // number in the field.
    EXPECT_EQ(dialog.FrequencySlider()->GetValue(), 1300);
    EXPECT_EQ(dialog.FrequencyEdit()->GetValue(), "6700");
    dialog.VolumeSlider()->SetValue(50);
    dialog.OnVScroll(dialog.VolumeSlider());
    // Position 50 means 127 - 50 = 77, which snaps down to 42; the slider then moves to 85.
    EXPECT_EQ(dialog.GetVolume(), 42);
    EXPECT_EQ(dialog.VolumeSlider()->GetValue(), 127 - 42);
}

TEST_F(ActionDialogs, DelayStartsFromTheSettingAndRefusesOutOfRange) {
    // Saved before the dialog is made, which takes its starting value from it.
    CRegistry().SaveRegistryText("Action Delay", "1,5 sec");
    {
        CDlgAddDelay dialog;
        EXPECT_FLOAT_EQ(dialog.GetDelay(), 1.5f);
        // Each of these is a number outside the range, so it gives one message and puts 1.5 back
        // into the field.
        for (const char* bad : {"0", "40", "32.1"}) {
            dialog.DelayEdit()->ChangeValue(bad);
            EXPECT_FALSE(dialog.OnOK()) << bad;
            EXPECT_EQ(dialog.DelayEdit()->GetValue(), "1.5") << "the stored delay is shown again";
        }
        EXPECT_EQ(notifier.Texts().size(), 3u);
        // Not a number: refused like the others, but the count of messages stays at 3.
        dialog.DelayEdit()->ChangeValue("abc");
        EXPECT_FALSE(dialog.OnOK());
        EXPECT_EQ(notifier.Texts().size(), 3u);
        dialog.DelayEdit()->ChangeValue("32");
        EXPECT_TRUE(dialog.OnOK());
        EXPECT_FLOAT_EQ(dialog.GetDelay(), 32.0f);
    }
    // With an empty setting a new dialog starts from the fallback of 0.5.
    CRegistry().SaveRegistryText("Action Delay", "");
    CDlgAddDelay fresh;
    EXPECT_FLOAT_EQ(fresh.GetDelay(), 0.5f);
}

// Enter in a field takes the default button; Escape is the dialog's cancel.
TEST_F(ActionDialogs, EnterTakesOKInTheBeepAndDelayDialogs) {
    CDlgAddBeep beep;
    CDlgAddDelay delay;
    for (wxDialog* dialog : {static_cast<wxDialog*>(&beep), static_cast<wxDialog*>(&delay)}) {
        // The cast gives null when there is no default item or when it is not a button, which the
        // next check reports before the pointer is used.
        auto* button = wxDynamicCast(dialog->GetDefaultItem(), wxButton);
        ASSERT_NE(button, nullptr) << dialog->GetTitle();
        EXPECT_EQ(button->GetId(), wxID_OK) << dialog->GetTitle();
        // wxID_ANY is the wxWidgets default, under which Escape presses the button with
        // wxID_CANCEL. That holds only if such a button exists, hence the check after it.
        EXPECT_EQ(dialog->GetEscapeId(), wxID_ANY) << "Escape closes with Cancel";
        EXPECT_NE(dialog->FindWindow(wxID_CANCEL), nullptr);
    }
}

} // namespace
