// A bounded random-mutation run over ConfigEdit.xml inputs, of both dialects:
// every mutant of a seed document that uses every record kind (the VIZ
// document, and the translated configurations of tests/data/import) is
// parsed and, when it parses, read and assembled into a fresh document.
// Nothing may crash, hang, leak or touch freed memory (run under the
// sanitizers), and every tree that comes out is destroyed cleanly.
//
// A run reads a fixed number of mutants from a fixed seed, so it covers the
// same ground every time; IZAV_FUZZ_RUNS and IZAV_FUZZ_SEED change them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <span>
#include <sstream>

#include "editor/files/import_reader.h"
#include "editor/files/viz_reader.h"
#include "editor/model/model.h"
#include "support/files/fake_config_document.h"
#include "support/files/viz_fixture.h"
#include "support/scripted_notifier.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using namespace izav;
using namespace izav::test;
using namespace izav::test::viz;

namespace viz_reader_fuzz_test {
namespace {

// Bitmaps, actions, labels and items stand ahead of the pages and modules that name them, but
// actions 5 to 7 point forward to modules further down, so the reader meets references in both
// directions. Ids have to stay consistent when a record is added, because the mutations are meant
// to break links that were whole before.
std::string SeedDocument() {
    const std::string actions =
        Action(1, "0A07", "<duration>100</duration>") +
        Action(2, "0A09", "<frequency>2000</frequency><volume>100</volume><duration>5</duration>") +
        Action(3, "0D30", "<duration>1;20</duration><code>f</code><code>a0</code>") +
        Action(4, "0D31", "<duration>0;3</duration>") +
        Action(5, "0D0A", Ref("moduleptr", 2) + Ref("pageptr", 2)) +
        Action(6, "0D05", Ref("moduleptr", 1) + Ref("pageptr", 1) + Ref("buttonptr", 2)) +
        Action(7, "0D06", Ref("moduleptr", 1) + Ref("keyid", 2)) +
        Action(8, "0D33", Ref("extdata", 8) + "<duration>1;4</duration>");
    // Label 2 uses the character code form and spells Vol+, next to two plain labels, so both
    // label encodings are present.
    return Doc(
        "\t\t<Bitmaps>\n" + Bitmap(1, ".\\Bitmaps\\Bitmap_id1.bmp") +
        Bitmap(2, ".\\Bitmaps\\Bitmap_id2.bmp") + "\t\t</Bitmaps>\n" + actions +
        ActionList(1, {1, 2, 3, 4, 5}) + ActionList(2, {6, 7, 8}) + ActionList(3, {1}) +
        Label(1, "Home") + LabelCodes(2, {86, 111, 108, 43}) + Label(3, "TV") +
        Button(2, 2, Ref("bitmap_normal", 1) + Ref("bitmap_pressed", 2) + Ref("actionlist", 1)) +
        Panel(3, 2, Ref("bitmap_normal", 2)) +
        Button(1, 0, "<gid>401</gid>\n" + Ref("actionlist", 3), "398c") +
        Button(4, 0, Ref("actionlist", 3), "3908") + Page(1, 2, {2, 3}, 3) + Page(3, 0, {}) +
        "<ExtendedData><extdata id=\"9\"><udp_trxcodesetid>2328</udp_trxcodesetid>"
        "<hubbo_hostname>hub</hubbo_hostname></extdata></ExtendedData>\n" +
        Module(1, "8004", 1, 1, Ref("key", 1) + Ref("key", 4)) +
        Button(5, 3, Ref("actionlist", 2)) + Page(2, 0, {5}) +
        Module(2, "8008", 3, 2, "<Hidden>true</Hidden>" + Ref("extdata", 9)) +
        "\t\t<SegHeaders>\n\t\t\t<segheader id=\"0\">\n\t\t\t\t<version>v1</version>\n"
        "\t\t\t\t<toolsenable>0</toolsenable>\n\t\t\t</segheader>\n\t\t</SegHeaders>\n"
        "\t\t<Settings><settings id=\"0\"><lcdtimeout>a</lcdtimeout>"
        "<lcdbacklighttimeout>4</lcdbacklighttimeout></settings></Settings>\n"
        "\t\t<CFRoots><cfroot id=\"0\"><Optimization_type>1</Optimization_type>"
        "<threshold_size>3</threshold_size></cfroot></CFRoots>\n");
}

// Pieces a mutation may splice in: names the reader knows, hostile numbers
// and bits of markup.
const char* const kTokens[] = {
    "<item id=\"1\"/>",
    "<next id=\"1\"/>",
    "<next id=\"2\"/>",
    "<firstpage id=\"1\"/>",
    "<key id=\"2\"/>",
    "id=\"0\"",
    "id=\"-1\"",
    "id=\"2147483647\"",
    "id=\"99999999999\"",
    "<type>F000</type>",
    "<type>8004</type>",
    "<type>8010</type>",
    "<type>3909</type>",
    "<!-- x -->",
    "</Items>",
    "<Items>",
    "<Pages>",
    "</Pages>",
    "<Modules>",
    "</Modules>",
    "<![CDATA[x]]>",
    "&amp;",
    "&#233;",
    "\xE9",
    "..\\..\\x.bmp",
    "/dev/zero",
    "C:\\x.bmp",
    "<toolsenable>0</toolsenable>",
    "<extended_char>1234</extended_char>",
    "<code>fffffffff</code>",
    "<duration>;</duration>",
};

// The same for the translated dialect.
const char* const kImportTokens[] = {
    "<Item id=\"15\"/>",
    "<Item id=\"17\"/>",
    "<Next id=\"3\"/>",
    "<Next id=\"2\"/>",
    "<FirstPage id=\"3\"/>",
    "<Key id=\"1\"/>",
    "<ActionList id=\"2\"/>",
    "<Home id=\"1\"/>",
    "<Device id=\"2\"/>",
    "<ButtonRef id=\"11\"/>",
    "<ModuleRef id=\"9\"/>",
    "<Delay>1</Delay>",
    "<Beep>1 2 3</Beep>",
    "<PANEL/>",
    "<FRAME><Item id=\"10\"/></FRAME>",
    "<BUTTON/>",
    "<Bitmap id=\"1\"/>",
    "<Code>99 1 2</Code>",
    "<Code>2 ff 1ff</Code>",
    "\\x00",
    "\\x4",
    "id=\"0\"",
    "id=\"-1\"",
    "id=\"99999999999\"",
    "<!-- x -->",
    "</Items>",
    "<Roots>",
    "</Roots>",
    "Version=\"2\"",
    "..\\..\\x.bmp",
    "/dev/zero",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ 12",
};

// Applies one to four random byte-level edits to its own copy of the text. The result need not be
// well-formed, and it can equal the input, since some edits turn out to change nothing.
std::string Mutate(std::string s, std::mt19937& rng,
                   std::span<const char* const> tokens = kTokens) {
    // Gives an index from 0 to n - 1. n must be at least 1, because 0 - 1 wraps round to the
    // largest size_t. The standard fixes the output of mt19937 but not how the distribution maps
    // it, so the same seed may give other mutants under another standard library.
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    const int steps = 1 + static_cast<int>(pick(4));
    // Dropping a run can empty the string, and pick(s.size()) would then break its precondition,
    // hence the second condition.
    for (int i = 0; i < steps && !s.empty(); ++i) {
        const size_t at = pick(s.size());
        switch (pick(6)) {
        case 0: // flip a byte
            // One flipped bit is enough to turn markup round: '<' is 0x3C, and with bit 1 flipped
            // it is 0x3E, '>'.
            s[at] = static_cast<char>(s[at] ^ (1 << pick(8)));
            break;
        case 1: // drop a run
            // erase stops at the end of the string, so a run that is too long needs no check;
            // substr below does the same.
            s.erase(at, 1 + pick(64));
            break;
        case 2: // copy a run elsewhere (repeats records, sections, references)
        {
            // The run is copied out first, so that the insertion does not read from the string it
            // is changing.
            const std::string run = s.substr(at, 1 + pick(400));
            s.insert(pick(s.size()), run);
            break;
        }
        case 3:
            s.insert(at, tokens[pick(tokens.size())]);
            break;
        case 4: // change a digit
            // On any other byte the step passes without a change.
            if (s[at] >= '0' && s[at] <= '9')
                s[at] = static_cast<char>('0' + pick(10));
            break;
        default: // swap two runs
        {
            const size_t b = pick(s.size());
            // The length is cut so that neither run passes the end of the string.
            const size_t len =
                std::min<size_t>(1 + pick(200), std::min(s.size() - at, s.size() - b));
            // Swaps only runs that do not overlap. With at = 10 and b = 14 a length of 4 is
            // swapped, while a length of 6 would reach into the other run and is skipped.
            if (at + len <= b || b + len <= at) {
                for (size_t k = 0; k < len; ++k)
                    std::swap(s[at + k], s[b + k]);
            }
            break;
        }
        }
    }
    return s;
}

// Mutations of the tree itself, so that the result is well-formed and the
// reader (not just the parser) sees it: copy, move or drop an element, or
// give an attribute or a text a hostile value.
std::string MutateTree(const std::string& text, std::mt19937& rng) {
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    pugi::xml_document doc;
    // Comments are kept so that they survive into the mutant. Text that does not parse is handed
    // back unchanged.
    if (!doc.load_string(text.c_str(), pugi::parse_default | pugi::parse_comments))
        return text;
    std::vector<pugi::xml_node> nodes;
    // Lists the elements in document order without recursion: down to the first child if there is
    // one, otherwise up until a node has a next sibling. Climbing past the document node gives a
    // null node and ends the walk. Comments and text are walked over but not listed.
    auto collect = [&] {
        nodes.clear();
        for (pugi::xml_node n = doc.first_child(); n;) {
            if (n.type() == pugi::node_element)
                nodes.push_back(n);
            if (n.first_child()) {
                n = n.first_child();
                continue;
            }
            while (n && !n.next_sibling())
                n = n.parent();
            if (n)
                n = n.next_sibling();
        }
    };
    // Also true when both are the same node, so an element is never copied into itself or into its
    // own subtree.
    auto inside = [](pugi::xml_node node, pugi::xml_node ancestor) {
        for (; node; node = node.parent()) {
            if (node == ancestor)
                return true;
        }
        return false;
    };
    collect();
    static const char* const kValues[] = {
        "0",    "1",     "2",    "3",    "-1",   "2147483647", "99999999999", "F000", "f000",
        "8004", "8008",  "8010", "3101", "3181", "398a",       "390c",        "0D05", "0D06",
        "0D0A", "..\\x", "",     "1;2",  "true", "TRUE",       "zz"};
    const int steps = 1 + static_cast<int>(pick(5));
    for (int i = 0; i < steps && nodes.size() > 1; ++i) {
        // Index 0 is the first element of the document, and it is left out here so that the root
        // is neither dropped nor doubled. It may still receive a copy, since other is drawn from
        // the whole list.
        pugi::xml_node n = nodes[1 + pick(nodes.size() - 1)];
        pugi::xml_node other = nodes[pick(nodes.size())];
        switch (pick(5)) {
        case 0:
            // Copies made here or in the next case are not in nodes until the list is collected
            // again.
            if (!inside(other, n))
                other.append_copy(n);
            break;
        case 1:
            n.parent().insert_copy_after(n, n);
            break;
        case 2:
            if (pugi::xml_attribute a = n.first_attribute())
                a.set_value(kValues[pick(std::size(kValues))]);
            break;
        case 3:
            // Replaces the first text child or adds one; child elements stay, so a container can
            // end up with stray text among its records.
            n.text().set(kValues[pick(std::size(kValues))]);
            break;
        default:
            n.parent().remove_child(n);
            // Removing an element frees its whole subtree, and nodes may still hold handles into
            // it. The list has to be rebuilt before the next step picks from it.
            collect();
        }
    }
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

// Mutants per run: about six seconds each in the sanitizer build.
constexpr int kDocumentRuns = 9000;
// IZAV_FUZZ_RUNS, when set, replaces this count and kDocumentRuns alike.
constexpr int kTranslatedRuns = 8000;

// Reads through atof, so 1e4 works as a run count, and text that is not a number counts as 0
// rather than as the fallback. Callers cast the result, so it has to fit their type.
double EnvNumber(const char* name, double fallback) {
    const char* v = std::getenv(name);
    return v ? std::atof(v) : fallback;
}

// The link counts and bitmap uses a loaded tree must show: each target
// counted once for every complete alias the tree holds (the rule the model
// lowers counts by), and each stored bitmap used exactly as often as items
// show it. Empty when they match, else what differs.
std::string CheckCounts(FakeConfigDocument& doc) {
    // Keyed by address. An alias and the walk below may reach an object through different pointer
    // types, and both must convert to the same address for the counts to meet.
    std::map<const void*, int> expected, actual;
    // Bitmap index to the number of places that show it.
    std::map<int, int> uses;
    auto aliases = [&](const CActionSet& set) {
        for (int i = 0; i < set.GetNrOfActions(); ++i) {
            const CActionAlias* a = AsAlias(set.GetAction(i));
            if (!a)
                continue;
            // Stays empty for an incomplete alias: a jump with a device but no page adds nothing,
            // not even to the device. A complete button alias adds one each to its device, page
            // and button.
            std::vector<const void*> targets;
            if (a->GetAliasType() == ALIAS_JUMP && a->GetFolderDevice() && a->GetFolderPage())
                targets = {a->GetFolderDevice(), a->GetFolderPage()};
            else if (a->GetAliasType() == ALIAS_BUTTON && a->GetFolderDevice() &&
                     a->GetFolderPage() && a->GetWidgetButton())
                targets = {a->GetFolderDevice(), a->GetFolderPage(), a->GetWidgetButton()};
            else if (a->GetAliasType() == ALIAS_HARDKEY && a->GetFolderDevice() && a->GetHardkey())
                targets = {a->GetFolderDevice(), a->GetHardkey()};
            for (const void* t : targets)
                ++expected[t];
        }
    };
    CFolderSet* top = doc.GetTopFolders();
    for (int f = 0; f < top->GetNrOfFolders(); ++f) {
        CFolder* folder = top->GetFolder(f);
        if (!folder)
            continue;
        // IsLinked is compared as a number here, not as a yes or no.
        actual[folder] = folder->IsLinked();
        // Action sets are found in three places: on device folders, hardkeys and buttons. Skipping
        // one would leave its aliases out of expected and make correct counts look too high.
        if (auto* device = dynamic_cast<CFolderDevice*>(folder))
            aliases(device->GetActionSet());
        for (int k = 0; k < folder->GetNrOfHardkeys(); ++k) {
            CHardkey* key = folder->GetHardkey(k);
            actual[key] = key->IsLinked();
            aliases(key->GetActionSet());
        }
        for (int p = 0; p < folder->GetNrOfFolders(); ++p) {
            auto* page = dynamic_cast<CFolderPage*>(folder->GetFolder(p));
            if (!page)
                continue;
            actual[page] = page->IsLinked();
            for (int w = 0; w < page->GetNrOfWidgets(); ++w) {
                CWidget* item = page->GetWidget(w);
                if (auto* button = dynamic_cast<CWidgetButton*>(item)) {
                    actual[button] = button->IsLinked();
                    aliases(button->GetActionSet());
                    // Each state counts by itself, so a button that shows bitmap 0 in two states
                    // makes two uses.
                    for (int st = 0; st < 4; ++st)
                        ++uses[button->GetBitmap(st)];
                } else if (auto* panel = dynamic_cast<CWidgetPanel*>(item)) {
                    ++uses[panel->GetPanelBitmap()];
                } else if (auto* field = dynamic_cast<CWidgetStatusField*>(item)) {
                    for (int st = 0; st < CWidgetStatusField::kNrOfStates; ++st)
                        ++uses[field->GetBitmap(st)];
                }
            }
        }
    }
    // Goes over the objects found rather than the alias targets, so an object that no alias names
    // is tested too and must have a count of 0.
    for (const auto& [target, count] : actual) {
        const auto it = expected.find(target);
        if (count != (it == expected.end() ? 0 : it->second))
            return "link count " + std::to_string(count) + " where " +
                   std::to_string(it == expected.end() ? 0 : it->second) + " aliases name it";
    }
    // -1 is no index into the bitmap set, so it is taken out of the tally.
    uses.erase(-1);
    // Covers stored bitmaps that nothing shows as well; those must have no references.
    for (int index = 0; index < doc.GetBitmapSet()->GetNrOfBitmaps(); ++index) {
        const int refs = doc.BitmapRefs(index);
        const int used = uses.count(index) ? uses[index] : 0;
        if (refs != used)
            return "bitmap " + std::to_string(index) + " has " + std::to_string(refs) +
                   " references and " + std::to_string(used) + " uses";
    }
    return {};
}

// Binary mode keeps line ends and high bytes as they are in the file. A file that cannot be opened
// gives an empty string.
std::string ReadImportFixture(const char* name) {
    std::ifstream in(fs::path(IZAV_TEST_DATA) / "import" / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(VizReaderFuzz, MutatedDocumentsNeverCrashOrPlaceTwice) {
    TempHome home;
    ScriptedNotifier notifier;
    const fs::path folder = MakeTempDir("fuzz");
    fs::create_directories(folder / "Bitmaps");
    // The names match the two bitmap records of the seed. Each stream is a temporary that closes
    // at the end of its statement, so the file is complete before a reader opens it.
    std::ofstream(folder / "Bitmaps" / "Bitmap_id1.bmp", std::ios::binary) << TinyBmp(6, 4, 1);
    std::ofstream(folder / "Bitmaps" / "Bitmap_id2.bmp", std::ios::binary) << TinyBmp(3, 5, 2);

    const std::string seed = SeedDocument();
    // One generator serves the whole run, so a mutant depends on all draws before it and cannot be
    // made again from its run number alone.
    std::mt19937 rng(static_cast<unsigned>(EnvNumber("IZAV_FUZZ_SEED", 20261218)));
    const int total = static_cast<int>(EnvNumber("IZAV_FUZZ_RUNS", kDocumentRuns));
    int runs = 0, parsed = 0, loaded = 0;
    std::string input = seed;
    while (runs < total) {
        // Mostly mutate the seed; sometimes keep mutating the last mutant.
        const std::string& base = runs % 4 == 0 ? input : seed;
        // Even runs edit bytes and odd runs edit the tree. Only runs 0, 4, 8 and so on build on
        // the last input, which from run 4 onwards is the tree mutant of the run before, so
        // changes stack at most two deep. base may refer to input itself; the new text is complete
        // before it is assigned.
        input = runs % 2 ? MutateTree(base, rng) : Mutate(base, rng);
        ++runs;
        pugi::xml_document xml;
        if (!XmlLoadText(xml, input, "fuzz"))
            continue;
        ++parsed;
        // Declared ahead of progress and the reader, which holds on to both, so that the reader is
        // destroyed first and the document after it.
        FakeConfigDocument doc;
        std::atomic<float> progress{0.0f};
        CVizReader reader(doc, folder, {&progress, nullptr, nullptr});
        // Refusing a mutant is a valid outcome. The document is then destroyed with whatever it
        // holds, which the sanitizers watch as well.
        if (reader.Read(xml) == CVizReader::Result::Loaded) {
            ++loaded;
            ASSERT_FLOAT_EQ(progress.load(), 90.0f);
            // Must come before the next line, which dereferences folder 1; a failed ASSERT leaves
            // the test at once.
            ASSERT_GE(doc.GetTopFolders()->GetNrOfFolders(), 2);
            ASSERT_EQ(doc.GetTopFolders()->GetFolder(1)->GetFolderType(), FOLDER_HOME_DEVICE);
            const std::string counts = CheckCounts(doc);
            // Prints the mutant itself, which is what is needed to repeat the failure.
            ASSERT_EQ(counts, "") << input;
        }
    }
    fs::remove_all(folder);
    RecordProperty("runs", runs);
    std::cout << "fuzz: " << runs << " inputs, " << parsed << " parsed, " << loaded << " loaded\n";
    // Without these two a run in which each input was turned away would pass without testing the
    // reader. A very small IZAV_FUZZ_RUNS can fail here for that reason.
    EXPECT_GT(parsed, 0);
    EXPECT_GT(loaded, 0);
}

TEST(VizReaderFuzz, MutatedTranslatedConfigurationsNeverCrashOrPlaceTwice) {
    TempHome home;
    ScriptedNotifier notifier;
    const fs::path folder = MakeTempDir("fuzz");
    fs::create_directories(folder / "Bitmaps");
    std::ofstream(folder / "Bitmaps" / "Bitmap_id1.bmp", std::ios::binary) << TinyBmp(6, 4, 1);
    std::ofstream(folder / "Bitmaps" / "Bitmap_id2.bmp", std::ios::binary) << TinyBmp(3, 5, 2);

    const std::string seeds[] = {ReadImportFixture("translated_v0.xml"),
                                 ReadImportFixture("translated_v2.xml")};
    // Catches a wrong test data path before the loop starts.
    ASSERT_FALSE(seeds[0].empty());
    std::mt19937 rng(static_cast<unsigned>(EnvNumber("IZAV_FUZZ_SEED", 20261218)));
    const int total = static_cast<int>(EnvNumber("IZAV_FUZZ_RUNS", kTranslatedRuns));
    int runs = 0, parsed = 0, loaded = 0;
    std::string input = seeds[0];
    while (runs < total) {
        // Every third run takes the second fixture, unless the line below picks the last input
        // instead: runs 3, 6 and 9 start from it, while run 12 goes on from run 11.
        const std::string& seed = seeds[runs % 3 == 0 ? 1 : 0];
        const std::string& base = runs % 4 == 0 ? input : seed;
        // The byte edits need the tokens of this dialect; the tree edits share one list of values
        // with the other test.
        input = runs % 2 ? MutateTree(base, rng) : Mutate(base, rng, kImportTokens);
        ++runs;
        pugi::xml_document xml;
        if (!XmlLoadText(xml, input, "fuzz"))
            continue;
        ++parsed;
        FakeConfigDocument doc;
        std::atomic<float> progress{0.0f};
        CImportReader reader(doc, folder, {&progress, nullptr, nullptr});
        if (reader.Read(xml) == CImportReader::Result::Loaded) {
            ++loaded;
            ASSERT_FLOAT_EQ(progress.load(), 90.0f);
            ASSERT_GE(doc.GetTopFolders()->GetNrOfFolders(), 2);
            // This dialect's test also pins the root folder at index 0, ahead of the home device.
            ASSERT_EQ(doc.GetTopFolders()->GetFolder(0)->GetFolderType(), FOLDER_ROOT);
            ASSERT_EQ(doc.GetTopFolders()->GetFolder(1)->GetFolderType(), FOLDER_HOME_DEVICE);
            const std::string counts = CheckCounts(doc);
            ASSERT_EQ(counts, "") << input;
        }
    }
    fs::remove_all(folder);
    RecordProperty("runs", runs);
    std::cout << "fuzz: " << runs << " inputs, " << parsed << " parsed, " << loaded << " loaded\n";
    EXPECT_GT(parsed, 0);
    EXPECT_GT(loaded, 0);
}

// If this fails, the fault lies in the fixture, the reader or CheckCounts and not in a mutation,
// so look here first when the run above reports counts.
TEST(VizReaderFuzz, TranslatedFixtureCountsMatchItsAliasesAndItems) {
    // The check the mutation run applies, on the unmutated fixture.
    TempHome home;
    const fs::path folder = MakeTempDir("fuzz");
    fs::create_directories(folder / "Bitmaps");
    std::ofstream(folder / "Bitmaps" / "Bitmap_id1.bmp", std::ios::binary) << TinyBmp(6, 4, 1);
    std::ofstream(folder / "Bitmaps" / "Bitmap_id2.bmp", std::ios::binary) << TinyBmp(3, 5, 2);
    pugi::xml_document xml;
    ASSERT_TRUE(XmlLoadText(xml, ReadImportFixture("translated_v0.xml"), "fixture"));
    FakeConfigDocument doc;
    CImportReader reader(doc, folder);
    ASSERT_EQ(reader.Read(xml), CImportReader::Result::Loaded);
    EXPECT_EQ(CheckCounts(doc), "");
    fs::remove_all(folder);
}

} // namespace viz_reader_fuzz_test
