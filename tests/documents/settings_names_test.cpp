/*
 * Checks the settings accessors against the registry, each test in a temporary home of its own.
 * The switch readers run through one parameterized test that stores values under the raw name and
 * watches what the reader answers. The writers are checked the other way round, by calling them
 * and reading the raw names back. A last test covers a place that is stored before a settings key
 * exists.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <string>

#include "editor/documents/settings_names.h"
#include "platform/registry.h"
#include "support/temp_home.h"

namespace settings = izav::settings;
using izav::test::TempHome;

namespace {

struct SwitchCase {
    const char* name;
    // A std::function, because most readers are plain functions while the gallery one needs a
    // lambda to bind its window.
    std::function<bool()> read;
    bool onAtTwo; // the advanced mode is on for any value but 0, the others only at 1
};

class SettingsSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(SettingsSwitch, ReadsItsOwnRuleAndStartsOff) {
    TempHome home;
    ASSERT_TRUE(izav::CRegistryStore::Instance().CreateKey(CRegistry::GetSettingsKey()));
    const SwitchCase& c = GetParam();
    EXPECT_FALSE(c.read()); // missing
    ASSERT_TRUE(CRegistry().SaveRegistryValue(c.name, 1));
    EXPECT_TRUE(c.read());
    ASSERT_TRUE(CRegistry().SaveRegistryValue(c.name, 2));
    // The value 2 tells the two rules apart: a reader testing for non-zero answers true, one
    // testing for 1 answers false.
    EXPECT_EQ(c.read(), c.onAtTwo);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SettingsSwitch,
    ::testing::Values(SwitchCase{"Advanced Mode", settings::ReadAdvancedMode, true},
                      SwitchCase{"Show Grid", settings::ReadShowGrid, false},
                      SwitchCase{"Show Border", settings::ReadShowBorder, false},
                      SwitchCase{"Grid Snap", settings::ReadGridSnap, false},
                      SwitchCase{"Welcome", settings::ReadWelcome, false},
                      SwitchCase{
                          "Gallery open on start",
                          [] { return settings::ReadOpenOnStart(settings::StartWindow::Gallery); },
                          false}),
    [](const auto& info) {
        // GoogleTest does not accept spaces in test names, so "Show Grid" becomes "ShowGrid". The
        // cast to unsigned char is needed because isalnum is undefined for negative values.
        std::string name;
        for (char ch : std::string(info.param.name))
            if (std::isalnum(static_cast<unsigned char>(ch)))
                name += ch;
        return name;
    });

TEST(SettingsNames, WritersStoreUnderTheNamesTheEditorHasAlwaysUsed) {
    TempHome home;
    ASSERT_TRUE(izav::CRegistryStore::Instance().CreateKey(CRegistry::GetSettingsKey()));
    EXPECT_TRUE(settings::WriteAdvancedMode(true));
    EXPECT_TRUE(settings::WriteOpenOnStart(settings::StartWindow::GridBorder, true));
    EXPECT_TRUE(settings::WriteLabelFontSize(14));
    EXPECT_TRUE(settings::WriteGalleryPlace({12, 34}));
    CRegistry registry;
    // Read by literal name and not through the settings readers: if a writer and its reader were
    // renamed together, they would still agree, but values already stored would be lost.
    EXPECT_EQ(registry.GetRegistryValue("Advanced Mode"), 1u);
    EXPECT_EQ(registry.GetRegistryValue("GridBorder open on start"), 1u);
    EXPECT_EQ(registry.GetRegistryValue("Label-Font Size"), 14u);
    EXPECT_EQ(registry.GetRegistryValue("Gallery_X"), 12u);
    EXPECT_EQ(registry.GetRegistryValue("Gallery_Y"), 34u);
}

TEST(SettingsNames, ThePropertiesPlaceIsKeptWithoutASettingsKey) {
    TempHome home; // a first run: no settings key yet
    EXPECT_TRUE(settings::WritePropertiesPlace({5, 6}));
    const settings::StoredPlace place = settings::ReadPropertiesPlace();
    EXPECT_EQ(place.x, 5u);
    EXPECT_EQ(place.y, 6u);
}

} // namespace
