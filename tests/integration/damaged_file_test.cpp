// A saved configuration file damaged as a disk or a transfer damages it,
// opened and merged: every load succeeds or fails cleanly, leaves the
// working folder empty, and what loads saves again.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/app_paths.h"
#include "platform/message_ids.h"
#include "platform/string_table.h"
#include "support/case_names.h"
#include "support/integration/network_configuration.h"

using namespace izav::test;
using namespace izav::test::e2e;

TEST_F(NetworkDocumentEndToEnd, DamagedFileLoadsOrFailsCleanly) {
    ASSERT_NO_FATAL_FAILURE(BuildConfiguration());
    const fs::path file = f.home.Root() / "Living room.viz";
    ASSERT_NO_FATAL_FAILURE(Save(file));
    const std::string saved = ReadFileBytes(file);
    ASSERT_GT(saved.size(), 200u);

    std::vector<std::pair<std::string, std::string>> damaged;
    for (size_t k = 0; k < 24; ++k) {
        const size_t at = k * (saved.size() - 1) / 23;
        std::string bytes = saved;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
        damaged.emplace_back("byte " + std::to_string(at) + " flipped", bytes);
    }
    for (size_t length : {size_t{0}, size_t{1}, size_t{4}, size_t{30}, saved.size() / 3,
                          saved.size() / 2, saved.size() - 22, saved.size() - 1})
        damaged.emplace_back("cut at " + std::to_string(length), saved.substr(0, length));

    // Damage the archive's checks would catch is put inside ConfigEdit.xml
    // of a sound archive instead: numbers changed, bytes flipped.
    const std::string xml = ConfigEditXml(file);
    auto repacked = [&](const std::function<void(std::string&)>& damage) {
        std::string changed = xml;
        damage(changed);
        return Repacked(file, changed);
    };
    std::vector<size_t> digits;
    for (size_t i = 0; i < xml.size(); ++i)
        if (xml[i] >= '0' && xml[i] <= '9')
            digits.push_back(i);
    for (size_t k = 0; k < 40; ++k) {
        const size_t at = digits[k * (digits.size() - 1) / 39];
        for (const char digit : {'0', '9'})
            damaged.emplace_back("digit " + std::to_string(at) + " set to " + digit,
                                 repacked([&](std::string& x) { x[at] = digit; }));
        const size_t flip = k * (xml.size() - 1) / 39;
        damaged.emplace_back("xml byte " + std::to_string(flip) + " flipped",
                             repacked([&](std::string& x) { x[flip] ^= 0x20; }));
    }

    const fs::path bad = f.home.Root() / "damaged.viz";
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        WriteFileBytes(bad, bytes);
        notifier.Clear();
        bool loaded = false;
        auto opened = Open(bad, &loaded);
        if (loaded) {
            // What loads can be saved again, and that file loads.
            const fs::path resaved = f.home.Root() / "resaved.viz";
            f.app.fileDialogs.answers = {resaved.string()};
            EXPECT_TRUE(opened->doc->SaveFile(true));
            bool reloaded = false;
            Open(resaved, &reloaded);
            EXPECT_TRUE(reloaded);
        } else {
            // The one text, the file's name and what was found wrong with it.
            const std::string text = notifier.Texts().back();
            EXPECT_EQ(
                text.rfind(izav::LoadString(izav::IDS_LOAD_FAILED) + "\n\n" + bad.string() + ":\n",
                           0),
                0u)
                << text;
        }
        EXPECT_TRUE(fs::is_empty(izav::WorkingFolder("DATA")));

        // Merged into an open configuration, it adds what it could read, or
        // nothing; the open configuration stays whole.
        OpenedDocument target(f.app.log);
        ASSERT_TRUE(target.doc->OnNewDocument());
        const bool merged = target.doc->MergeFile(bad);
        EXPECT_EQ(target.doc->GetNrOfFolders() > 2,
                  merged && loaded && opened->doc->GetNrOfFolders() > 1);
        ASSERT_NE(target.doc->GetFolder(1), nullptr);
        EXPECT_EQ(target.doc->GetFolder(1)->GetFolderType(), FOLDER_HOME_DEVICE);
        EXPECT_TRUE(fs::is_empty(izav::WorkingFolder("DATA")));
    }
}

namespace {

// An alias of the file whose target record is gone: the alias action and
// the targets that remain.
struct PartialAliasCase {
    const char* actionType;
    const char* targetField;
};
void PrintTo(const PartialAliasCase& c, std::ostream* os) {
    *os << c.actionType << " without " << c.targetField;
}
class PartialAlias : public NetworkDocumentEndToEnd,
                     public ::testing::WithParamInterface<PartialAliasCase> {};

} // namespace

TEST_P(PartialAlias, LeavesNoCountThatNoAliasLowers) {
    const PartialAliasCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(BuildConfiguration());
    const fs::path file = f.home.Root() / "Living room.viz";
    ASSERT_NO_FATAL_FAILURE(Save(file));

    pugi::xml_document xml;
    const std::string text = ConfigEditXml(file);
    ASSERT_TRUE(xml.load_buffer(text.data(), text.size()));
    const std::string query = std::string("//action[type='") + c.actionType + "']";
    pugi::xml_node target = xml.select_node(query.c_str()).node().child(c.targetField);
    ASSERT_TRUE(target);
    target.attribute("id").set_value(999);
    std::ostringstream changed;
    xml.save(changed);
    const fs::path partial = f.home.Root() / "partial.viz";
    WriteFileBytes(partial, Repacked(file, changed.str()));

    auto opened = Open(partial);
    EXPECT_EQ(CheckLinkInvariant(*opened->doc), std::vector<std::string>{});
    // The configuration goes on being edited: the buttons holding the
    // aliases are deleted, and then nothing may stay linked.
    CFolder* tv = opened->doc->GetFolder(2);
    ASSERT_NE(tv, nullptr);
    for (int p = 0; p < tv->GetNrOfFolders(); ++p)
        if (auto* page = dynamic_cast<CFolderPage*>(tv->GetFolder(p)))
            while (page->GetNrOfWidgets() > 0)
                page->RemoveWidget(0);
    std::vector<std::string> linked;
    for (int t = 0; t < opened->doc->GetNrOfFolders(); ++t) {
        const CFolder* top = opened->doc->GetFolder(t);
        if (top && top->IsLinked())
            linked.push_back(top->GetFolderName());
        for (int p = 0; top && p < top->GetNrOfFolders(); ++p)
            if (top->GetFolder(p)->IsLinked())
                linked.push_back(top->GetFolder(p)->GetFolderName());
    }
    EXPECT_EQ(linked, std::vector<std::string>{});
}
INSTANTIATE_TEST_SUITE_P(Targets, PartialAlias,
                         ::testing::Values(PartialAliasCase{"0D05", "buttonptr"},
                                           PartialAliasCase{"0D0A", "pageptr"},
                                           PartialAliasCase{"0D06", "keyid"}),
                         izav::test::CaseName);
