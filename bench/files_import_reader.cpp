// Reading a large translated configuration (a home module and 100 devices x
// 20 pages x 30 buttons, each button with a label and an action list of 5
// actions, 50 lists shared by all) from its parsed XML document into a new
// document, against a bare walk of the same document tree: the ratio shows
// what the record readers, the copies of the action lists and the assembly
// cost over visiting every node.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <pugixml.hpp>

#include "editor/files/import_reader.h"
#include "editor/files/xml_reading.h"
#include "support/files/fake_config_document.h"

namespace {

// kDevices leaves out the home module, so loops and counts that cover every module use kDevices +
// 1.
constexpr int kDevices = 100, kPages = 20, kButtons = 30, kLists = 50, kActionsPerList = 5;

// An empty element that points to a record by its id: Ref("Item", 7) gives <Item id="7"/>. The
// name goes in unescaped, so it must be a valid XML name.
std::string Ref(const char* name, int id) {
    return "<" + std::string(name) + " id=\"" + std::to_string(id) + "\"/>";
}

// Each section grows in its own string because one loop makes items, pages and modules together,
// while the document holds them in separate blocks. Ids count from 1 within each section and run
// on across modules, so every reference names one record.
std::string TranslatedDocument() {
    std::string actions, lists, strings, items, pages, modules;
    for (int a = 1; a <= kLists * kActionsPerList; ++a) {
        actions +=
            "<ACTION id=\"" + std::to_string(a) + "\">" +
            (a % 2 ? "<Delay>100</Delay>"
                   : "<IRCODE><BASICIRCODE><Code>4 1A 2B 3C 4D</Code></BASICIRCODE></IRCODE>") +
            "</ACTION>\n";
    }
    // Lists take consecutive runs of actions without overlap: list 2 refers to actions 6 to 10,
    // and list 50 ends at action 250, the last one made.
    for (int l = 1; l <= kLists; ++l) {
        lists += "<ACTIONLIST id=\"" + std::to_string(l) + "\">";
        for (int a = 0; a < kActionsPerList; ++a)
            lists += Ref("Action", (l - 1) * kActionsPerList + a + 1);
        lists += "</ACTIONLIST>\n";
    }
    // The doubled backslash puts the four characters \x20 into the XML text, not a space. This one
    // string serves as the name of every page and module and the label of every button.
    strings = "<STRING id=\"1\"><Value>Power\\x20On</Value></STRING>\n";
    int item = 0, page = 0;
    for (int d = 1; d <= kDevices + 1; ++d) {
        // Taken before the page loop advances the counter: module d starts at page (d - 1) * 20 +
        // 1, so d = 3 gives 41.
        const int firstPage = page + 1;
        for (int p = 0; p < kPages; ++p) {
            ++page;
            pages += "<PAGE id=\"" + std::to_string(page) + "\">" + Ref("Name", 1);
            // Pages are chained by Next within their module only; the last one has no Next, which
            // keeps the chain from running into the following module's pages.
            if (p + 1 < kPages)
                pages += Ref("Next", page + 1);
            for (int b = 0; b < kButtons; ++b) {
                // Counted up before use, so item % kLists + 1 below stays within 1 to 50: item 49
                // takes list 50, item 50 list 1.
                ++item;
                items += "<ITEM id=\"" + std::to_string(item) + "\"><BUTTON><Position><PosXPosY>" +
                         std::to_string(b * 10) +
                         " 20</PosXPosY></Position><Dimension><WidthHeight>60 36</WidthHeight>"
                         "</Dimension><BGColor><RGB>1 2 3</RGB></BGColor>" +
                         Ref("Label", 1) + Ref("ActionList", item % kLists + 1) +
                         "</BUTTON></ITEM>\n";
                pages += Ref("Item", item);
            }
            pages += "</PAGE>\n";
        }
        // Ids are shifted by one because module 1 is the empty system module. Home (d = 1, id 2)
        // stands outside the device chain, which runs from id 3 to id 102, where Next ends.
        modules += "<MODULE id=\"" + std::to_string(d + 1) + "\">" + Ref("Name", 1) +
                   Ref("FirstPage", firstPage) +
                   (d > 1 && d <= kDevices ? Ref("Next", d + 2) : std::string()) + "</MODULE>\n";
    }
    return "<?xml version=\"1.0\"?>\n<ConfigurationFile Mode=\"STANDARD\">\n<Actions>" + actions +
           "</Actions>\n<ActionLists>" + lists + "</ActionLists>\n<Strings>" + strings +
           "</Strings>\n<Items>" + items + "</Items>\n<Pages>" + pages +
           "</Pages>\n<Modules><MODULE id=\"1\"/>" + modules +
           "</Modules>\n<Roots><ROOT id=\"1\"><UserCF>" + Ref("Home", 2) + Ref("Device", 3) +
           Ref("SystemModule", 1) + "</UserCF></ROOT></Roots>\n</ConfigurationFile>\n";
}

// The function statics build and parse the text once, on the first call; both benchmarks then read
// the same tree.
const pugi::xml_document& Parsed() {
    static pugi::xml_document doc;
    static const bool loaded = izav::XmlLoadText(doc, TranslatedDocument(), "bench");
    (void)loaded;
    return doc;
}

// Counts the node itself and everything below it, recursing once per level of depth; attributes
// are not visited.
size_t CountNodes(const pugi::xml_node& node) {
    size_t n = 1;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        n += CountNodes(child);
    return n;
}

void BM_ImportRead(benchmark::State& state) {
    // Fetched ahead of the loop so that generating and parsing the text stay out of the timing.
    const pugi::xml_document& xml = Parsed();
    std::unique_ptr<izav::test::FakeConfigDocument> doc;
    for (auto _ : state) {
        state.PauseTiming(); // the previous document's teardown is not the reader's
        doc = std::make_unique<izav::test::FakeConfigDocument>();
        state.ResumeTiming();
        izav::CImportReader reader(*doc, {});
        if (reader.Read(xml) != izav::CImportReader::Result::Loaded)
            state.SkipWithError("the document did not load");
        benchmark::DoNotOptimize(doc->GetTopFolders()->GetNrOfFolders());
    }
    state.counters["buttons"] = (kDevices + 1) * kPages * kButtons;
}
BENCHMARK(BM_ImportRead)->Unit(benchmark::kMillisecond);

void BM_BareTreeWalk(benchmark::State& state) {
    // The same tree as BM_ImportRead reads, so the two times can be divided directly.
    const pugi::xml_document& xml = Parsed();
    for (auto _ : state)
        benchmark::DoNotOptimize(CountNodes(xml));
}
BENCHMARK(BM_BareTreeWalk)->Unit(benchmark::kMillisecond);

} // namespace
