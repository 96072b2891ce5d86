// The Tab key walks the shell's dialogs in the order their fields stand on
// the screen (tests/support/gui/tab_order.h), from the first of them: the
// memory-card dialogs with a card, with a reader that holds none and with
// no drive at all; the credits, which have no field, stay on OK.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <wx/wx.h>

#include "editor/shell/dlg_about.h"
#include "editor/shell/dlg_mmc.h"
#include "support/gui/gui_environment.h"
#include "support/gui/tab_order.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

namespace {

// The drives a memory-card dialog finds: a card with two configuration
// files (the file list is filled), a reader without a card (the list holds
// only the line that says so), or none at all (the drive list is empty).
enum class Drives { Card, Reader, None };

class FixedMedia : public izav::IRemovableMedia {
public:
    FixedMedia(Drives drives, const fs::path& card) : m_drives(drives), m_card(card) {}
    std::vector<izav::CRemovableDrive> List() override {
        switch (m_drives) {
        case Drives::Card:
            return {{m_card.string(), "CARD", "vfat", true}, {"/dev/sdc", "", "", false}};
        case Drives::Reader:
            return {{"/dev/sdc", "", "", false}};
        case Drives::None:
            break;
        }
        return {};
    }

private:
    Drives m_drives;
    fs::path m_card;
};

struct DialogCase {
    const char* name;
    std::function<std::unique_ptr<wxDialog>(const fs::path& card)> make;
};

class ShellTabOrder : public ::testing::TestWithParam<DialogCase> {
protected:
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        m_root = izav::test::MakeTempDir("tab-order");
        fs::create_directories(m_root / "Vevarud" / "VIZ");
        for (const char* name : {"b.viz", "a.viz"})
            std::ofstream(m_root / "Vevarud" / "VIZ" / name) << "x";
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path m_root;
};

TEST_P(ShellTabOrder, FollowsTheFieldsOnTheScreen) {
    std::unique_ptr<wxDialog> dialog = GetParam().make(m_root);
    izav::test::ExpectTabWalksTheStops(*dialog);
}

template <typename Dialog> DialogCase Case(const char* name) {
    return {name, [](const fs::path&) { return std::unique_ptr<wxDialog>(new Dialog(nullptr)); }};
}

template <typename Dialog> DialogCase CardCase(const char* name, Drives drives) {
    return {name, [drives](const fs::path& card) {
                return std::unique_ptr<wxDialog>(
                    new Dialog(nullptr, std::make_unique<FixedMedia>(drives, card)));
            }};
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, ShellTabOrder,
    ::testing::Values(Case<CDlgAbout>("About"), Case<CDlgDevelopers>("Developers"),
                      CardCase<CDlgMmcImport>("MmcImport", Drives::Card),
                      CardCase<CDlgMmcImport>("MmcImportReader", Drives::Reader),
                      CardCase<CDlgMmcImport>("MmcImportNoDrive", Drives::None),
                      CardCase<CDlgMmcExport>("MmcExport", Drives::Card),
                      CardCase<CDlgMmcExport>("MmcExportReader", Drives::Reader),
                      CardCase<CDlgMmcExport>("MmcExportNoDrive", Drives::None)),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
