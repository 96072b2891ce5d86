/*
 * Pins down the plain value records: what a new header or settings record holds, how numbers
 * outside a range are handled, and what happens to the contents when a record is copied. The
 * setters store whatever they are given, so range checks are separate steps:
 * GetCheckedThresholdIndex applies one on reading, and ClampTimeOuts corrects the stored time-outs
 * in place. The table-driven cases build a fresh record per row. The last tests pass records
 * through CSysPropsZOR120 and assign records to themselves.
 */
#include <gtest/gtest.h>

#include "editor/model/records.h"
#include "support/case_names.h"

// SliderPosn and SliderPos are two separate fields with different defaults, 4 and 0, so mixing
// them up shows here. The threshold index starts at 4 as well.
TEST(SegHeader, NewHeaderDefaults) {
    const ZODSegHeader header;
    EXPECT_EQ(header.GetSliderPosn(), 4);
    EXPECT_EQ(header.GetThresholdIndex(), 4);
    EXPECT_EQ(header.GetSliderPos(), 0);
    EXPECT_EQ(header.GetOptimisationType(), 0);
    EXPECT_EQ(header.GetToolsRadioStatus(), 1);
    EXPECT_EQ(header.GetVersionString(), "");
}

struct EscapeCase {
    const char* text;
    const char* escaped;
};
class VersionEscaping : public ::testing::TestWithParam<EscapeCase> {};
// The order of replacement matters: if the ampersand were replaced after the angle brackets, "<b>"
// would end as "&amp;lt;b&amp;gt;". Quotes pass through unchanged, so the result suits element
// text and not a quoted attribute. The stored string stays raw, which keeps a second escaping from
// building on the first.
TEST_P(VersionEscaping, OnlyAmpersandAndAngleBrackets) {
    ZODSegHeader header;
    header.SetVersionString(GetParam().text);
    EXPECT_EQ(header.GetVersionStringEscaped(), GetParam().escaped);
    EXPECT_EQ(header.GetVersionString(), GetParam().text) << "kept as typed";
}
INSTANTIATE_TEST_SUITE_P(Texts, VersionEscaping,
                         ::testing::Values(EscapeCase{"<b>&", "&lt;b&gt;&amp;"},
                                           EscapeCase{"say \"hi\" 'x'", "say \"hi\" 'x'"},
                                           EscapeCase{"", ""}, EscapeCase{"&&", "&amp;&amp;"}),
                         izav::test::CaseName);

struct ThresholdCase {
    int stored;
    int checked;
};
class ThresholdIndex : public ::testing::TestWithParam<ThresholdCase> {};
// The setter accepts a bad position and the checked getter replaces it on reading. 0 to 8 come
// back as stored; 9, -1 and 1000000 come back as 4, the same value a new header holds.
TEST_P(ThresholdIndex, OutOfRangeNeverIndexesATable) {
    ZODSegHeader header;
    header.SetSliderPosn(GetParam().stored);
    EXPECT_EQ(header.GetCheckedThresholdIndex(), GetParam().checked);
}
INSTANTIATE_TEST_SUITE_P(Values, ThresholdIndex,
                         ::testing::Values(ThresholdCase{0, 0}, ThresholdCase{8, 8},
                                           ThresholdCase{9, 4}, ThresholdCase{-1, 4},
                                           ThresholdCase{1000000, 4}),
                         izav::test::CaseName);

struct TimeOutCase {
    int lcd;
    int backlight;
    bool lcdValid;
    bool backlightValid;
    int clampedLcd;
    int clampedBacklight;
};
class TimeOuts : public ::testing::TestWithParam<TimeOutCase> {};
// The LCD time-out runs from 3 to 120, and the backlight time-out from 1 up to the LCD time-out.
// So {10, 11} keeps the 10 and lowers the 11 to 10, while {121, 0} becomes 120 and 1.
TEST_P(TimeOuts, RangesAndClamping) {
    const auto c = GetParam();
    EXPECT_EQ(ZODSettings::IsValidLCDTimeOut(c.lcd), c.lcdValid);
    EXPECT_EQ(ZODSettings::IsValidBackLightTimeOut(c.backlight, c.lcd), c.backlightValid);
    ZODSettings settings;
    settings.SetLCDTimeOut(c.lcd);
    settings.SetBackLightTimeOut(c.backlight);
    // The result tells whether both values were in range before clamping. With {2, 1} the
    // backlight passes against the unclamped 2, but the LCD value fails, so the call returns false
    // and leaves 3 and 1.
    EXPECT_EQ(settings.ClampTimeOuts(), c.lcdValid && c.backlightValid);
    EXPECT_EQ(settings.GetLCDTimeOut(), c.clampedLcd);
    EXPECT_EQ(settings.GetBackLightTimeOut(), c.clampedBacklight);
}
INSTANTIATE_TEST_SUITE_P(Values, TimeOuts,
                         ::testing::Values(TimeOutCase{10, 4, true, true, 10, 4},
                                           TimeOutCase{3, 3, true, true, 3, 3},
                                           TimeOutCase{120, 120, true, true, 120, 120},
                                           TimeOutCase{2, 1, false, true, 3, 1},
                                           TimeOutCase{121, 0, false, false, 120, 1},
                                           TimeOutCase{10, 11, true, false, 10, 10},
                                           TimeOutCase{0, 0, false, false, 3, 1}),
                         izav::test::CaseName);

// A new record holds 0 for both time-outs, which the range checks refuse, so it does not count as
// valid until values are set or clamped. GetValue(0) reads the same number as GetLCDTimeOut.
TEST(Settings, ConstructedZeroAndSettersCheckNothing) {
    ZODSettings settings;
    EXPECT_EQ(settings.GetLCDTimeOut(), 0);
    EXPECT_EQ(settings.GetBackLightTimeOut(), 0);
    settings.SetLCDTimeOut(1000);
    EXPECT_EQ(settings.GetLCDTimeOut(), 1000);
    EXPECT_EQ(settings.GetValue(0), 1000);
    EXPECT_EQ(settings.GetValue(6), 0);
    EXPECT_EQ(settings.GetFlag(5), 0);
}

// Getting the settings yields a separate record, nested beep included: changing the copy to 99
// leaves the stored 10. An edit takes effect when the record is set back.
TEST(SystemProperties, RecordsComeBackAsIndependentCopies) {
    CSysPropsZOR120 props;
    ZODSettings settings;
    settings.SetLCDTimeOut(10);
    settings.SetBackLightTimeOut(4);
    CActionBeep beep;
    beep.SetFrequency(880);
    settings.SetBeep(1, beep);
    props.SetZODSettings(settings);
    ZODSettings copy = props.GetZODSettings();
    EXPECT_EQ(copy.GetLCDTimeOut(), 10);
    EXPECT_EQ(copy.GetBackLightTimeOut(), 4);
    EXPECT_EQ(copy.GetBeep(1).GetFrequency(), 880);
    copy.SetLCDTimeOut(99);
    EXPECT_EQ(props.GetZODSettings().GetLCDTimeOut(), 10);

    ZODSegHeader header;
    header.SetVersionString("v1");
    props.SetZODSegHeader(header);
    EXPECT_EQ(props.GetZODSegHeader().GetVersionString(), "v1");
}

// The reference keeps compilers from warning about a plain self-assignment. An assignment that
// cleared its target before copying would lose the values here.
TEST(Records, SelfAssignmentKeepsEverything) {
    ZODSettings settings;
    settings.SetLCDTimeOut(10);
    ZODSettings& s = settings;
    settings = s;
    EXPECT_EQ(settings.GetLCDTimeOut(), 10);
    ZODSegHeader header;
    header.SetVersionString("x");
    ZODSegHeader& h = header;
    header = h;
    EXPECT_EQ(header.GetVersionString(), "x");
    ZODRoot root;
    root.SetValue(2, 5);
    ZODRoot& r = root;
    root = r;
    EXPECT_EQ(root.GetValue(2), 5);
}
