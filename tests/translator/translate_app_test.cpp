// The application object: job state, model table, ids and colours.
#include "translator/config/translate_app.h"

#include <gtest/gtest.h>

#include "support/case_names.h"
#include "translator/config/trx_strings.h"

namespace {

// Version words found in the model table. The tests share the one object TranslateApp() returns
// and its state outlives a test, so a test that depends on the model selects it first.
constexpr uint32_t kGreyVersion = 0x00020001;   // row 6, LK1400
constexpr uint32_t kColourVersion = 0x00000B01; // row 1, VB480

TEST(TranslateAppProgress, StoresOnlyValuesFrom0To100) {
    auto& app = TranslateApp();
    // Starting at 50 tells a rejected value from a clamped one: 101 has to leave 50, where
    // clamping would give 100.
    app.SetProgress(50);
    app.SetProgress(101);
    EXPECT_EQ(app.GetProgress(), 50);
    app.SetProgress(-1);
    EXPECT_EQ(app.GetProgress(), 50);
    app.SetProgress(100);
    EXPECT_EQ(app.GetProgress(), 100);
    app.SetProgress(0);
    EXPECT_EQ(app.GetProgress(), 0);
}

TEST(TranslateAppText, LastErrorIsTheNumberedMessage) {
    auto& app = TranslateApp();
    app.SetLastErrorId(IDS_TRX_WRONG_MAGIC);
    EXPECT_EQ(app.GetLastErrorText(), "Error 007: Magic-id of file is wrong!");
    // An id without a message gives an empty text; the text of the id set before must not show
    // through.
    app.SetLastErrorId(12345); // no such message
    EXPECT_EQ(app.GetLastErrorText(), "");
    app.SetJobName("Load ZEV");
    EXPECT_EQ(app.GetJobName(), "Load ZEV");
}

struct SelectCase {
    uint32_t version;
    bool known;
    int row;
    const char* name;
};
class TranslateAppSelect : public ::testing::TestWithParam<SelectCase> {};

TEST_P(TranslateAppSelect, FindsTheFirstRowOfTheVersionWord) {
    const auto c = GetParam();
    auto& app = TranslateApp();
    // Row 6 is the baseline. No known version below lies in it, so a successful selection moves
    // both rows, while the unknown 0x00060401 leaves both at 6.
    ASSERT_TRUE(app.SelectModel(kGreyVersion));
    EXPECT_EQ(app.IsVersionKnown(c.version), c.known);
    EXPECT_EQ(app.SelectModel(c.version), c.known);
    EXPECT_EQ(app.FileModelRow(), c.known ? c.row : 6);
    EXPECT_EQ(app.CurrentModelRow(), c.row);
    EXPECT_STREQ(ZEVModelTable[app.CurrentModelRow()].name, c.name);
}
INSTANTIATE_TEST_SUITE_P(Versions, TranslateAppSelect,
                         ::testing::Values(SelectCase{0x00000001, true, 3, "VB260i"}, // never row 4
                                           SelectCase{0x00060201, true, 9, "HNX-7"}, // never row 10
                                           SelectCase{0x00000B01, true, 1, "VB480"},
                                           SelectCase{0x00000A01, true, 2, "VB330"},
                                           SelectCase{0x00080001, true, 5, "VB260-old"},
                                           SelectCase{0x00060001, true, 7, "LZK1400"},
                                           SelectCase{0x00060301, true, 8, "LZK2900"},
                                           SelectCase{0x00060401, false, 6, "LK1400"}),
                         izav::test::CaseName);

TEST(TranslateAppSelect, VersionZeroResetsTheFileRow) {
    auto& app = TranslateApp();
    app.SelectModel(kColourVersion);
    // Version 0 clears the file row alone. The current row stays 1 from the call before, hence the
    // colour model and the height of 270.
    app.SelectModel(0);
    EXPECT_EQ(app.FileModelRow(), 0);
    EXPECT_FALSE(app.IsFileModelKnown());
    EXPECT_FALSE(app.IsFileColourModel());
    EXPECT_FALSE(app.IsFileGreyModel());
    EXPECT_TRUE(app.IsColourModel());
    EXPECT_EQ(app.ScreenHeight(), 270);
}

TEST(TranslateAppModel, CurrentModelQueries) {
    auto& app = TranslateApp();
    // Selects row 3. Its second version word equals kGreyVersion, yet selecting kGreyVersion gives
    // the later row 6: the search does not match on the second word.
    app.SelectModel(0x00000001);
    EXPECT_EQ(app.ModelId(), 5);
    EXPECT_EQ(app.KeysPerDevice(), 8);
    EXPECT_EQ(app.FirstKeyNameId(), 57362);
    EXPECT_EQ(app.ModelVersionWord(), 0x00000001u);
    EXPECT_EQ(app.ModelSecondVersionWord(), 0x00020001u);
    EXPECT_TRUE(app.IsOlderFamily());
    EXPECT_EQ(app.ScreenHeight(), 219);
    EXPECT_FALSE(app.IsColourModel());
    EXPECT_TRUE(app.IsFileGreyModel());
}

TEST(TranslateAppModel, HardKeyNamesOfTheOlderModels) {
    auto& app = TranslateApp();
    app.SelectModel(0x00060001);
    const char* names[] = {"Left", "Right", "Vol-", "Vol+", "Chan-", "Chan+", "Mute", "Light"};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(app.HardKeyName(k), names[k]) << k;
    // An index outside 0 to 7 and a model without key names both give an empty text, so the text
    // does not tell them apart.
    EXPECT_EQ(app.HardKeyName(8), "");
    EXPECT_EQ(app.HardKeyName(-1), "");
    app.SelectModel(0x00060301); // no key names
    EXPECT_EQ(app.HardKeyName(0), "");
}

TEST(TranslateAppModel, NotSupportedRowIsNoColourModel) {
    // Needs an object of its own: the shared one may hold a model from an earlier test, and
    // version 0 does not bring its current row back to 0.
    CKRFTranslateApp fresh;
    EXPECT_EQ(fresh.CurrentModelRow(), 0);
    EXPECT_FALSE(fresh.IsColourModel());
    EXPECT_EQ(fresh.ColorToGrey(3, 16), 15);
}

TEST(TranslateAppIds, ResetStartsAtOne) {
    auto& app = TranslateApp();
    // Moves the counter on, so that the 1 below has to come from the reset.
    app.NextId();
    app.ResetIds();
    EXPECT_EQ(app.NextId(), 1u);
    EXPECT_EQ(app.NextId(), 2u);
}

struct PaletteCase {
    int index;
    ZEVRgb rgb;
};
class ZEVPalette : public ::testing::TestWithParam<PaletteCase> {};
TEST_P(ZEVPalette, Entry) {
    EXPECT_EQ(ZEVPaletteRgb[GetParam().index], GetParam().rgb);
}
// Up to 215 the index is red + 6 * green + 36 * blue in steps of 51: 86 is 2 + 12 + 72, so 102
// three times, and 180 is 5 * 36, pure blue. Entries 234 and 236 are equal, so a colour need not
// identify one index.
INSTANTIATE_TEST_SUITE_P(
    Spots, ZEVPalette,
    ::testing::Values(PaletteCase{0, {0, 0, 0}}, PaletteCase{86, {102, 102, 102}},
                      PaletteCase{172, {204, 204, 204}}, PaletteCase{180, {0, 0, 255}},
                      PaletteCase{215, {255, 255, 255}}, PaletteCase{216, {192, 208, 240}},
                      PaletteCase{222, {32, 64, 192}}, PaletteCase{234, {144, 128, 144}},
                      PaletteCase{236, {144, 128, 144}}, PaletteCase{239, {128, 96, 128}},
                      PaletteCase{240, {255, 255, 255}}, PaletteCase{241, {240, 240, 240}},
                      PaletteCase{255, {16, 16, 16}}),
    izav::test::CaseName);

TEST(TranslateAppColours, DevicePaletteAndGreyLevels) {
    const auto& app = TranslateApp();
    // Red is the lowest byte, so blue 255 reads 0x00FF0000. Grey words carry 0x02 in the top byte
    // and level * 85 in the others: 2 * 85 is 0xAA.
    EXPECT_EQ(app.DevicePalette()[180], 0x00FF0000u);
    EXPECT_EQ(app.DevicePalette()[1], 0x00000033u);
    EXPECT_EQ(app.GreyLevels()[2], 0x02AAAAAAu);
    EXPECT_FALSE(app.IsPaletteDevice());
    EXPECT_EQ(kZEVMaxFontCode, 6);
}

struct ColourCase {
    bool colourModel;
    int index;
    int levels;
    int grey;
};
class TranslateAppGrey : public ::testing::TestWithParam<ColourCase> {};
TEST_P(TranslateAppGrey, ColorToGrey) {
    const auto c = GetParam();
    auto& app = TranslateApp();
    app.SelectModel(c.colourModel ? kColourVersion : kGreyVersion);
    EXPECT_EQ(app.ColorToGrey(c.index, c.levels), c.grey);
}
// On a grey model, indexes 0 to 3 spread over the levels: 2 of 16 levels gives 2 * 15 / 3 = 10. On
// a colour model the palette colour is scaled: 86 is 102, so 102 * 15 / 255 = 6, and 102 * 3 / 255
// = 1.2 gives 1. Indexes outside 0 to 255 give 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranslateAppGrey,
    ::testing::Values(
        ColourCase{false, 0, 16, 0}, ColourCase{false, 1, 16, 5}, ColourCase{false, 2, 16, 10},
        ColourCase{false, 3, 16, 15}, ColourCase{false, 4, 16, 0}, ColourCase{false, 215, 4, 3},
        ColourCase{true, 0, 16, 0}, ColourCase{true, 215, 16, 15}, ColourCase{true, 86, 16, 6},
        ColourCase{true, 86, 4, 1}, ColourCase{true, 172, 4, 2}, ColourCase{true, 215, 4, 3},
        // Beyond the 216 cube colours: the tints and greys.
        ColourCase{true, 230, 16, 1}, ColourCase{true, 240, 16, 15}, ColourCase{true, 255, 16, 1},
        ColourCase{true, 255, 4, 0}, ColourCase{true, 256, 16, 0}, ColourCase{true, -1, 4, 0}),
    izav::test::CaseName);

struct IndexCase {
    bool colourModel;
    uint32_t colour;
    int index;
};
class TranslateAppIndex : public ::testing::TestWithParam<IndexCase> {};
TEST_P(TranslateAppIndex, ColorToIndex) {
    const auto c = GetParam();
    auto& app = TranslateApp();
    app.SelectModel(c.colourModel ? kColourVersion : kGreyVersion);
    EXPECT_EQ(app.ColorToIndex(c.colour), c.index);
}
// Grey words translate to the cube's grey diagonal on a colour model: levels 0 to 3 become 0, 86,
// 172 and 215. A colour without an entry gives 0, the same result as black.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranslateAppIndex,
    ::testing::Values(IndexCase{false, 0x02AAAAAA, 2}, IndexCase{false, 0x02FFFFFF, 3},
                      IndexCase{false, 0x00FF0000, 0}, IndexCase{true, 0x02000000, 0},
                      IndexCase{true, 0x02555555, 86}, IndexCase{true, 0x02AAAAAA, 172},
                      IndexCase{true, 0x02FFFFFF, 215}, IndexCase{true, 0x00FF0000, 180},
                      IndexCase{true, 0x00123456, 0}),
    izav::test::CaseName);

} // namespace
