// A bounded random-mutation run of the whole import road: each mutant of a
// version's fixture that loads is written as V_2_0 XML, and that document
// with its bitmaps is read by the import reader into a fresh document.
// Nothing may crash or hang; a written document must parse and name only
// bitmap files that exist beside it.
//
// A run takes a fixed number of mutants from a fixed seed, so it covers the
// same ground every time; IZAV_FUZZ_RUNS and IZAV_FUZZ_SEED change them.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>

#include "editor/files/import_reader.h"
#include "support/files/fake_config_document.h"
#include "support/temp_home.h"
#include "support/translator/zev_builder.h"
#include "translator/config/krf_doc.h"
#include "translator/config/translate_app.h"

namespace {

namespace fs = std::filesystem;
using namespace izav::test::zev;

double EnvNumber(const char* name, double fallback) {
    const char* v = std::getenv(name);
    return v ? std::atof(v) : fallback;
}

std::vector<uint8_t> Mutate(const Fixture& seed, std::mt19937& rng) {
    std::vector<uint8_t> s = seed.bytes;
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    for (int i = 0, steps = 1 + static_cast<int>(pick(3)); i < steps; ++i) {
        const size_t at = 64 + pick(s.size() - 68);
        switch (pick(4)) {
        case 0:
            s[at] ^= static_cast<uint8_t>(1 << pick(8));
            break;
        case 1: { // a word naming another record
            const uint32_t v = seed.recordStarts[pick(seed.recordStarts.size())];
            for (int b = 0; b < 4; ++b)
                s[at + static_cast<size_t>(b)] = static_cast<uint8_t>(v >> (24 - 8 * b));
            break;
        }
        case 2:
            s[at] = pick(2) ? 0xFF : 0x00;
            break;
        default: // a 32-bit delay or count at its limit
            for (int b = 0; b < 4; ++b)
                s[at + static_cast<size_t>(b)] = 0xFF;
        }
    }
    return s;
}

TEST(ZevImportFuzz, MutantsTranslateAndImportCleanly) {
    std::vector<Fixture> seeds;
    for (uint32_t v : kVersions)
        seeds.push_back(BuildFixture(v));
    const fs::path dir = izav::test::MakeTempDir("zevimportfuzz");
    std::mt19937 rng(static_cast<unsigned>(EnvNumber("IZAV_FUZZ_SEED", 20261219)));
    // About four seconds in the sanitizer build (the files are made durable).
    const int total = static_cast<int>(EnvNumber("IZAV_FUZZ_RUNS", 1200));
    int runs = 0, written = 0;
    while (runs < total) {
        const Fixture& seed = seeds[static_cast<size_t>(runs) % seeds.size()];
        const std::vector<uint8_t> input = Mutate(seed, rng);
        ++runs;
        const fs::path work = dir / std::to_string(runs);
        fs::create_directories(work);
        const fs::path zev = work / "in.zev";
        std::ofstream(zev, std::ios::binary)
            .write(reinterpret_cast<const char*>(input.data()),
                   static_cast<std::streamsize>(input.size()));
        CKRFDoc doc;
        if (doc.LoadZEV(zev) && doc.WriteXmlV2(work / "ConfigEdit.xml", runs % 2 ? 0 : 4)) {
            ++written;
            pugi::xml_document xml;
            ASSERT_TRUE(xml.load_file((work / "ConfigEdit.xml").c_str())) << "run " << runs;
            for (const auto& name : xml.select_nodes("//FileName")) {
                std::string text = name.node().text().get();
                std::replace(text.begin(), text.end(), '\\', '/');
                EXPECT_TRUE(fs::exists(work / text)) << "run " << runs << " " << text;
            }
            izav::test::FakeConfigDocument imported;
            izav::CImportReader reader(imported, work);
            reader.Read(xml);
        }
        doc.DeleteContents();
        fs::remove_all(work);
        ASSERT_FALSE(::testing::Test::HasFailure()) << "run " << runs;
    }
    fs::remove_all(dir);
    std::cout << "import fuzz: " << runs << " inputs, " << written << " written and read\n";
    EXPECT_GT(written, 0);
}

} // namespace
