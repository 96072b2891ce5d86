/*
 * Checks that reading a configuration document in slices builds the same folder tree as parsing it
 * whole. A table of hand-made documents and a run of randomly damaged ones go through both reads,
 * and TreesEqual compares the results. The whole read, a pugixml parse followed by Read, is the
 * reference; ReadInSlices returns an empty optional when it leaves a document to that read. Each
 * read fills its own FakeConfigDocument, so one result cannot leak into another.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>

#include "editor/files/viz_reader.h"
#include "editor/files/xml_reading.h"
#include "editor/model/model.h"
#include "platform/app_paths.h"
#include "support/files/fake_config_document.h"
#include "support/files/tree_compare.h"
#include "support/files/viz_fixture.h"
#include "support/scripted_notifier.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using namespace izav;
using namespace izav::test;
using namespace izav::test::viz;

namespace viz_reader_slices_test {

namespace {

// A home device whose page holds `buttons` buttons, each with its label,
// padded with markup that a slice cut must not split.
std::string Body(int buttons, const std::string& padding) {
    // Labels 1 and 2 go to the module and the page, so button i takes label 100 + i: button 3
    // refers to label 103, whose text is B3. No button count can make the ids collide.
    std::string body = Label(1, "Home") + Label(2, "Main");
    std::vector<int> items;
    for (int i = 1; i <= buttons; ++i) {
        body += Label(100 + i, "B" + std::to_string(i)) + padding + Button(i, 100 + i);
        items.push_back(i);
    }
    return body + Page(1, 2, items) + Module(1, "8004", 1, 1);
}

// One document and the path its direct read must take. The name becomes the last part of the
// test's name, so it has to be unique in the table.
struct SliceCase {
    const char* name;
    std::string xml;
    bool slices; // read in slices, or left to the whole-document read
};

class VizSlices : public ::testing::TestWithParam<SliceCase> {
protected:
    TempHome home;
    ScriptedNotifier notifier;
};

} // namespace

// Whatever path the load takes (slices, or the whole document when the
// slices give up), the tree is the one the whole-document read gives.
TEST_P(VizSlices, LoadGivesTheTreeOfTheWholeDocumentRead) {
    // The same text fills three documents: expected through the whole read, loaded through an
    // archive, and direct through ReadInSlices alone.
    const std::string& xml = GetParam().xml;
    FakeConfigDocument expected;
    {
        // The parsed document dies with this block, so the comparisons below run on a tree that
        // has outlived its XML.
        pugi::xml_document parsed;
        ASSERT_TRUE(XmlLoadText(parsed, xml, "ConfigEdit.xml"));
        CVizReader reader(expected, home.Root() / "none");
        ASSERT_EQ(reader.Read(parsed), CVizReader::Result::Loaded);
    }
    FakeConfigDocument loaded;
    const fs::path file = home.Root() / "slices.viz";
    MakeViz(file, xml);
    loaded.SetFileName(file);
    std::atomic<float> progress{0.0f};
    std::atomic<bool> noCancel{false};
    // The null pointer stands where a cancel flag would go, so this load has no cancel request to
    // watch.
    ASSERT_TRUE(LoadVizArchitecture(&loaded, {&progress, &noCancel, nullptr}));
    EXPECT_TRUE(TreesEqual(*expected.GetTopFolders(), *loaded.GetTopFolders()));
    EXPECT_FLOAT_EQ(progress.load(), 90.0f);
    EXPECT_TRUE(fs::is_empty(WorkingFolder("DATA")));

    FakeConfigDocument direct;
    const fs::path xmlFile = home.Root() / "ConfigEdit.xml";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before ReadInSlices opens it. Binary mode keeps the bytes as given.
    std::ofstream(xmlFile, std::ios::binary) << xml;
    CVizReader reader(direct, home.Root());
    const std::optional<CVizReader::Result> result = reader.ReadInSlices(xmlFile);
    // Both paths give the same tree, so the checks above cannot tell which one ran. This one pins
    // the path for each document.
    ASSERT_EQ(result.has_value(), GetParam().slices);
    if (result) {
        EXPECT_EQ(*result, CVizReader::Result::Loaded);
        EXPECT_TRUE(TreesEqual(*expected.GetTopFolders(), *direct.GetTopFolders()));
    } else {
        // Giving up must leave the document empty, so that a whole read can start on it without
        // finding folders from the slices.
        EXPECT_EQ(direct.GetTopFolders()->GetNrOfFolders(), 0);
    }
}

// Where the markup stands decides the path: a processing instruction inside the root leaves the
// document to the whole read, while one after the root's end tag does not. A byte order mark keeps
// the slices; a Latin-1 declaration or a second root element gives them up.
INSTANTIATE_TEST_SUITE_P(
    Table, VizSlices,
    ::testing::Values(
        // Several slices; markup with '>' in comments, attribute values and
        // CDATA, and text directly in the root, at every possible cut.
        SliceCase{"manySlices",
                  Doc(Body(6000, "<!-- a > b -- c -->\n<Other a=\"x>'y\" b='\">'/>\n"
                                 "<![CDATA[ ]]> > text&amp;more\n<Empty></Empty>\n")),
                  true},
        SliceCase{"textBeforeTheEndTag", Doc(Body(3, "") + "trailing text >"), true},
        SliceCase{"processingInstruction", Doc(Body(3, "<?note x?>\n")), false},
        SliceCase{"latin1Declaration",
                  "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<ConfigurationFile>" +
                      Label(1, "Caf\xE9") + Page(1, 0, {}) + Module(1, "8004", 1, 1) +
                      "</ConfigurationFile>\n",
                  false},
        SliceCase{"byteOrderMark", "\xEF\xBB\xBF" + Doc(Body(3, "")), true},
        SliceCase{"secondRoot",
                  Doc(Body(2, "")) + "<ConfigurationFile>" + Label(7, "TV") + Page(9, 0, {}) +
                      Module(2, "8008", 7, 9) + "</ConfigurationFile>",
                  false},
        SliceCase{"commentsAfterTheRoot", Doc(Body(2, "")) + "<!-- end -->\n<?pi?>\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace viz_reader_slices_test

namespace viz_reader_slices_test {

namespace {

class VizSlicesMutated : public ::testing::Test {
protected:
    TempHome home;
    ScriptedNotifier notifier;
};

} // namespace

// Random damage to a document of two slices: whenever the slices read it,
// they read what the whole-document read does; a document that does not
// parse is never read in slices.
TEST_F(VizSlicesMutated, SlicesReadWhatTheWholeDocumentReadReadsOrGiveUp) {
    // A C string ends at its first NUL, so the table cannot carry one. The last slot only reserves
    // an index, which the loop turns into an inserted '\0'.
    static const char* const kSnippets[] = {"<",
                                            ">",
                                            "\"",
                                            "'",
                                            "/",
                                            "-->",
                                            "<!--",
                                            "<!-- x -->",
                                            "<![CDATA[>]]>",
                                            "<a/>",
                                            "</Labels>",
                                            "<Labels>",
                                            "<?pi?>",
                                            "<!DOCTYPE x>",
                                            "&amp;",
                                            "\xEF\xBB\xBF",
                                            " > ",
                                            "" /* a NUL byte */};
    const std::string base = Doc(Body(3000, "<!-- > -->\n"));
    // Guards the premise of the test: a shorter text might fit in one slice, and then no damage
    // would ever meet a cut.
    ASSERT_GT(base.size(), 600u * 1024u);
    // The fixed seed makes each run damage the same places, so a failing round can be repeated.
    std::mt19937 random(20261218);
    const fs::path xmlFile = home.Root() / "ConfigEdit.xml";
    int readInSlices = 0, leftWhole = 0;
    for (int round = 0; round < 60; ++round) {
        std::string xml = base;
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % xml.size();
            // The table has 18 entries, so pick runs from 0 to 18: 18 deletes a byte, 17 inserts
            // the NUL, and 0 to 16 insert that snippet.
            const size_t pick = random() % (std::size(kSnippets) + 1);
            if (pick == std::size(kSnippets))
                xml.erase(at, 1);
            else if (pick + 1 == std::size(kSnippets))
                xml.insert(at, 1, '\0');
            else
                xml.insert(at, kSnippets[pick]);
        }
        SCOPED_TRACE("round " + std::to_string(round));
        std::ofstream(xmlFile, std::ios::binary | std::ios::trunc) << xml;

        FakeConfigDocument whole;
        // Stays empty when the damaged text does not parse.
        std::optional<CVizReader::Result> expected;
        {
            pugi::xml_document parsed;
            if (XmlLoadFile(parsed, xmlFile)) {
                CVizReader reader(whole, home.Root());
                expected = reader.Read(parsed);
            }
        }
        FakeConfigDocument sliced;
        CVizReader reader(sliced, home.Root());
        const std::optional<CVizReader::Result> result = reader.ReadInSlices(xmlFile);
        // Giving up is allowed in any round, even for text that parses; only a completed slice
        // read is held against the reference.
        if (!result) {
            ++leftWhole;
            continue;
        }
        ++readInSlices;
        ASSERT_TRUE(expected.has_value());
        ASSERT_EQ(*result, *expected);
        EXPECT_TRUE(TreesEqual(*whole.GetTopFolders(), *sliced.GetTopFolders()));
    }
    // The damage leaves some documents readable in slices and not others.
    EXPECT_GT(readInSlices, 0);
    EXPECT_GT(leftWhole, 0);
}

} // namespace viz_reader_slices_test
