// Loading the reference configuration (a home device and 100 devices x 20
// pages x 30 buttons, 5 actions each, 500 distinct 120 x 80 bitmaps) from a
// VIZ file, against the floor set by the libraries underneath: libzip
// reading every entry into memory plus a bare pugixml parse of its
// ConfigEdit.xml. Each side runs alone in a fresh process of this program
// (as a user's load starts in an editor that has loaded nothing yet), the
// two in turns, and times its own work; the ratio of their medians is what
// counts: at most 1.15 for the reference configuration, at most 2 for the
// same with 5,000 distinct bitmaps. Beside the wall-time ratio the
// processor-time ratio is reported (cpu_ratio: the load's worker threads
// against the one-thread floor); run under `taskset -c 0,1` it shows what a
// two-core machine gets. The load's peak memory is measured above a fresh
// baseline, beside the floor's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>
#include <zip.h>

#include "bench/floor_timing.h"
#include "bench/fresh_child.h"
#include "bench/load_document.h"
#include "bench/peak_memory.h"
#include "editor/files/archive_comment.h"
#include "editor/files/compression.h"
#include "editor/files/config_document.h"
#include "editor/files/viz_reader.h"
#include "editor/files/xml_reading.h"
#include "editor/model/bitmap_set.h"
#include "editor/model/model.h"

namespace fs = std::filesystem;
using izav::bench::BenchDocument;
using izav::bench::FreshBaselineMiB;
using izav::bench::PeakRssMiB;
using izav::bench::StatusMiB;

namespace {

constexpr int kDevices = 100, kPages = 20, kButtons = 30, kBitmaps = 500, kManyBitmaps = 5000;

std::string Bmp(int width, int height, int seed) {
    const int row = (width * 3 + 3) & ~3;
    std::string b(54 + row * height, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    b[26] = 1, b[28] = 24;
    put32(34, static_cast<uint32_t>(row * height));
    // Every seed gives a picture of its own (the load shares pictures of the
    // same bytes): the first pixel alone differs for the first 2^24 seeds.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t i = static_cast<uint32_t>(y * width + x);
            const uint32_t v = static_cast<uint32_t>(seed) * 2654435761u + i * 40503u;
            const size_t at = 54 + static_cast<size_t>(y * row + x * 3);
            for (int c = 0; c < 3; ++c)
                b[at + c] = static_cast<char>((v >> (8 * c)) & 0xFF);
        }
    return b;
}

// ConfigEdit.xml laid out as the writer writes it.
std::string MakeDocument(int bitmaps) {
    std::string x;
    x.reserve(size_t{160} << 20);
    x += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--written by DuvorudIzav-->\n"
         "<ConfigurationFile>\n\t\t<Bitmaps>\n";
    for (int b = 1; b <= bitmaps; ++b) {
        x += "\t\t\t<bitmap id=\"" + std::to_string(b) +
             "\">\n\t\t\t\t<type>1800</type>\n\t\t\t\t<data>.\\Bitmaps\\Bitmap_id" +
             std::to_string(b) + ".bmp</data>\n\t\t\t</bitmap>\n";
    }
    x += "\t\t</Bitmaps>\n\n";
    int page = 1, item = 1, label = 1, action = 1, list = 1;
    auto ref = [](const char* name, int id) {
        return std::string("\t\t\t\t<") + name + " id=\"" + std::to_string(id) + "\"/>\n";
    };
    auto addLabel = [&](const std::string& text) {
        x += "\t\t<Labels>\n\t\t\t<label id=\"" + std::to_string(label) +
             "\">\n\t\t\t\t<type>15</type>\n\t\t\t\t<chars>" + text +
             "</chars>\n\t\t\t</label>\n\t\t</Labels>\n";
        return label++;
    };
    for (int m = 1; m <= kDevices + 1; ++m) {
        x += "<!--  Start of Module -->\n";
        const int pages = m == 1 ? 1 : kPages;
        const int buttons = m == 1 ? 0 : kButtons;
        const int firstPage = page;
        for (int p = 0; p < pages; ++p) {
            std::string refs;
            for (int b = 0; b < buttons; ++b) {
                const int text = addLabel("B" + std::to_string(b));
                std::string actions;
                for (int a = 0; a < 5; ++a) {
                    static const char* const kActions[] = {
                        "<type>0A07</type>\n\t\t\t\t<!-- Action Delay! -->\n"
                        "\t\t\t\t<duration>100</duration>\n",
                        "<type>0A09</type>\n\t\t\t\t<!-- Action Beep! -->\n"
                        "\t\t\t\t<frequency>1000</frequency>\n\t\t\t\t<volume>0</volume>\n"
                        "\t\t\t\t<duration>5</duration>\n",
                        "<type>0D31</type>\n\t\t\t\t<!-- Action Normal IR! -->\n"
                        "\t\t\t\t<duration>0;0</duration>\n"};
                    x += "\t\t<Actions>\n\t\t\t<action id=\"" + std::to_string(action) +
                         "\">\n\t\t\t\t" + kActions[a % 3] + "\t\t\t</action>\n\t\t</Actions>\n";
                    actions += "\t\t\t<action id=\"" + std::to_string(action++) + "\"/>\n";
                }
                x += "\t\t<ActionLists>\n\t\t\t<actionlist id=\"" + std::to_string(list) + "\">\n" +
                     actions + "\t\t\t</actionlist>\n\t\t</ActionLists>\n";
                const int bitmap = 1 + (item % bitmaps);
                x += "\t\t<Items>\n\t\t\t<item id=\"" + std::to_string(item) +
                     "\">\n\t\t\t\t<type>3101</type>\n"
                     "\t\t\t\t<color_txt_normal_RGB>0 0 0</color_txt_normal_RGB>\n"
                     "\t\t\t\t<color_txt_pressed_RGB>255 255 255</color_txt_pressed_RGB>\n"
                     "\t\t\t\t<color_normal_RGB>10 20 30</color_normal_RGB>\n"
                     "\t\t\t\t<color_pressed_RGB>30 20 10</color_pressed_RGB>\n" +
                     ref("bitmap_normal", bitmap) +
                     "\t\t\t\t<font>12</font>\n\t\t\t\t<position_x>" +
                     std::to_string((b % 6) * 40) + "</position_x>\n\t\t\t\t<position_y>" +
                     std::to_string((b / 6) * 20) +
                     "</position_y>\n\t\t\t\t<dimension_width>40</dimension_width>\n"
                     "\t\t\t\t<dimension_height>20</dimension_height>\n" +
                     ref("label", text) + ref("actionlist", list++) +
                     "\t\t\t</item>\n\t\t</Items>\n";
                refs += ref("item", item++);
            }
            const int name = addLabel("Page" + std::to_string(p));
            x += "\t\t<Pages>\n\t\t\t<page id=\"" + std::to_string(page) +
                 "\">\n\t\t\t\t<type>4101</type>\n" + ref("name", name) + refs +
                 (p + 1 < pages ? ref("next", page + 1) : std::string()) +
                 "\t\t\t</page>\n\t\t</Pages>\n\n";
            ++page;
        }
        const int name = addLabel(m == 1 ? "Home" : "Device" + std::to_string(m));
        x += "\t\t<Modules>\n\t\t\t<module id=\"" + std::to_string(m) + "\">\n\t\t\t\t<type>" +
             (m == 1 ? "8004" : "8008") +
             "</type>\n\t\t\t\t<position_x>0</position_x>\n\t\t\t\t<position_y>0</position_y>\n"
             "\t\t\t\t<dimension_width>582</dimension_width>\n"
             "\t\t\t\t<dimension_height>468</dimension_height>\n" +
             ref("name", name) + ref("firstpage", firstPage) +
             (m <= kDevices ? ref("next", m + 1) : std::string()) +
             "\t\t\t</module>\n\t\t</Modules>\n<!--  End of Module -->\n\n";
    }
    x += "</ConfigurationFile>\n";
    return x;
}

struct Fixture {
    fs::path root, archive;
    std::string xml;
    explicit Fixture(int bitmaps = kBitmaps) {
        char tmpl[] = "/tmp/izav-bench-viz-XXXXXX";
        root = ::mkdtemp(tmpl);
        ::setenv("DUVORUDIZAV_HOME", (root / "app").c_str(), 1);
        const fs::path src = root / "src";
        fs::create_directories(src / "Bitmaps");
        xml = MakeDocument(bitmaps);
        std::ofstream(src / "ConfigEdit.xml", std::ios::binary) << xml;
        for (int b = 1; b <= bitmaps; ++b) {
            std::ofstream(src / "Bitmaps" / ("Bitmap_id" + std::to_string(b) + ".bmp"),
                          std::ios::binary)
                << Bmp(120, 80, b);
        }
        archive = root / "reference.viz";
        izav::CCompression().Compress(src, archive, izav::MakeArchiveComment(CONFIG_DOC_RIV4100));
        fs::remove_all(src);
    }
    ~Fixture() { fs::remove_all(root); }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

Fixture& ManyBitmaps() {
    static Fixture f(kManyBitmaps);
    return f;
}

std::unique_ptr<BenchDocument> Load(const fs::path& archive) {
    std::atomic<float> progress{0.0f};
    std::atomic<bool> noCancel{false};
    auto doc = std::make_unique<BenchDocument>();
    doc->m_file = archive;
    if (!izav::LoadVizArchitecture(doc.get(), {&progress, &noCancel, nullptr}))
        return nullptr;
    return doc;
}

// The floor: libzip reads every entry of the archive into memory and
// pugixml parses ConfigEdit.xml in place, nothing else.
bool LibzipAndBareParse(const fs::path& archive) {
    int code = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    if (!za)
        return false;
    // Each entry's buffer as new[] leaves it: a vector would set every byte
    // to zero first, a pass over the archive's whole size that the reading
    // overwrites and that no load needs.
    std::vector<std::unique_ptr<char[]>> entries;
    size_t documentSize = 0;
    size_t document = SIZE_MAX;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_file_t* zf = zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) == 0
                             ? zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0)
                             : nullptr;
        if (!zf)
            break;
        const std::unique_ptr<char[]>& bytes = entries.emplace_back(new char[st.size]);
        const zip_int64_t n = zip_fread(zf, bytes.get(), st.size);
        zip_fclose(zf);
        if (n != static_cast<zip_int64_t>(st.size))
            break;
        if (std::strcmp(st.name, "ConfigEdit.xml") == 0) {
            document = entries.size() - 1;
            documentSize = st.size;
        }
    }
    zip_discard(za);
    if (entries.size() != static_cast<size_t>(count) || document == SIZE_MAX)
        return false;
    pugi::xml_document doc;
    return static_cast<bool>(doc.load_buffer_inplace(entries[document].get(), documentSize,
                                                     pugi::parse_default | pugi::parse_comments));
}

// What a process started for one side of the ratio does, before the
// benchmarks: the side its environment names, on the archive it names.
int RunSideAlone(const std::string& side) {
    const char* archive = std::getenv("IZAV_BENCH_ARCHIVE");
    if (!archive)
        return 2;
    std::unique_ptr<BenchDocument> loaded;
    return izav::bench::TimeHere([&] {
        return side == "load" ? static_cast<bool>(loaded = Load(archive))
                              : LibzipAndBareParse(archive);
    });
}

izav::bench::AloneTimes TimeAlone(const Fixture& f, const char* side) {
    return izav::bench::TimeAlone(
        {std::string("IZAV_BENCH_CHILD=") + side, "IZAV_BENCH_ARCHIVE=" + f.archive.string()},
        f.root / "times");
}

// The load and the floor, each alone in a fresh process, in turns; the
// ratio of their medians against `limit`.
void LoadAgainstTheFloor(benchmark::State& state, Fixture& f, double limit, const char* failure) {
    constexpr int kTurns = 5;
    std::vector<double> loadWall, loadCpu, floorWall, floorCpu;
    bool ok = true;
    for (auto _ : state) {
        for (int turn = 0; turn < kTurns; ++turn) {
            const izav::bench::AloneTimes floor = TimeAlone(f, "floor");
            const izav::bench::AloneTimes load = TimeAlone(f, "load");
            ok = ok && floor.ok && load.ok;
            floorWall.push_back(floor.wall);
            floorCpu.push_back(floor.cpu);
            loadWall.push_back(load.wall);
            loadCpu.push_back(load.cpu);
        }
    }
    state.counters["xml_MiB"] = static_cast<double>(f.xml.size()) / (1024.0 * 1024.0);
    if (!ok) {
        state.SkipWithError("the load, libzip or pugixml could not read the archive");
        return;
    }
    using izav::bench::Median;
    state.counters["floor_cpu_us"] = Median(floorCpu) * 1e6;
    state.counters["load_us"] = Median(loadWall) * 1e6;
    izav::bench::ReportAgainstFloor(state, Median(loadWall), Median(loadCpu), Median(floorWall),
                                    Median(floorCpu), limit, failure);
}

// The load's peak and the floor's, each above a fresh baseline.
void LoadPeak(benchmark::State& state, Fixture& f) {
    double loadPeak = 0.0, floorPeak = 0.0;
    for (auto _ : state) {
        std::unique_ptr<BenchDocument> loaded;
        loadPeak = izav::bench::PeakAbove([&] { loaded = Load(f.archive); });
        if (!loaded)
            state.SkipWithError("load failed");
        loaded.reset();
        floorPeak = izav::bench::PeakAbove([&] { LibzipAndBareParse(f.archive); });
    }
    state.counters["load_peak_MiB"] = loadPeak;
    state.counters["floor_peak_MiB"] = floorPeak;
}

void BM_LoadAgainstLibzipAndPugixml(benchmark::State& state) {
    LoadAgainstTheFloor(state, Shared(), 1.15,
                        "the load costs more than 1.15 times libzip and pugixml");
}
BENCHMARK(BM_LoadAgainstLibzipAndPugixml)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadOf5000BitmapsAgainstLibzipAndPugixml(benchmark::State& state) {
    LoadAgainstTheFloor(state, ManyBitmaps(), 2.0,
                        "the load of 5,000 bitmaps costs more than 2 times libzip and pugixml");
}
BENCHMARK(BM_LoadOf5000BitmapsAgainstLibzipAndPugixml)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_LoadPeak(benchmark::State& state) {
    LoadPeak(state, Shared());
}
BENCHMARK(BM_LoadPeak)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadOf5000BitmapsPeak(benchmark::State& state) {
    LoadPeak(state, ManyBitmaps());
}
BENCHMARK(BM_LoadOf5000BitmapsPeak)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadVizArchitecture(benchmark::State& state) {
    Fixture& f = Shared();
    std::atomic<float> progress{0.0f};
    std::atomic<bool> noCancel{false};
    double loadPeak = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = FreshBaselineMiB();
        state.ResumeTiming();
        auto doc = std::make_unique<BenchDocument>();
        doc->m_file = f.archive;
        if (!izav::LoadVizArchitecture(doc.get(), {&progress, &noCancel, nullptr}))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(doc->GetTopFolders()->GetNrOfFolders());
        state.PauseTiming();
        loadPeak = std::max(loadPeak, StatusMiB("VmHWM:") - before);
        doc.reset();
        state.ResumeTiming();
    }
    // The process's peak includes the fixture (the document text is held
    // for the floor's parse); the load's own peak is what it adds.
    state.counters["peak_rss_MiB"] = PeakRssMiB();
    state.counters["load_peak_MiB"] = loadPeak;
    state.counters["xml_MiB"] = static_cast<double>(f.xml.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LoadVizArchitecture)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: unpack the archive to nowhere and parse the XML, nothing else.
void BM_UnzipAndBareParse(benchmark::State& state) {
    Fixture& f = Shared();
    const std::string command = "unzip -p '" + f.archive.string() + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("unzip failed");
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(f.xml.data(), f.xml.size(),
                                                 pugi::parse_default | pugi::parse_comments));
    }
}
BENCHMARK(BM_UnzipAndBareParse)->Unit(benchmark::kMillisecond)->Iterations(3);

// Where the load's time goes: inflating the archive's entries one at a time
// (StepReadEntries) and reading ConfigEdit.xml into the model a slice at a
// time with the bitmaps decoded from their entries (StepRead). StepParse is
// the whole-document parse the load falls back on for a file that the slices
// can't read exactly.
void BM_StepReadEntries(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        izav::CArchiveReader archive;
        if (!archive.Open(f.archive, {}))
            state.SkipWithError("the archive was refused");
        archive.ReadTheRest();
    }
}
BENCHMARK(BM_StepReadEntries)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StepParse(benchmark::State& state) {
    Fixture& f = Shared();
    const fs::path file = f.root / "ConfigEdit.xml";
    std::ofstream(file, std::ios::binary) << f.xml;
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(izav::XmlLoadFile(doc, file));
    }
    fs::remove(file);
}
BENCHMARK(BM_StepParse)->Unit(benchmark::kMillisecond)->Iterations(3);

// Parsing and walking ConfigEdit.xml a slice at a time and assembling the
// tree, as the load does once the archive is open.
void BM_StepRead(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        izav::CArchiveReader archive;
        if (!archive.Open(f.archive, {}))
            state.SkipWithError("the archive was refused");
        const int entry = archive.Find("ConfigEdit.xml");
        const std::unique_ptr<izav::CArchiveReader::Stream> stream = archive.OpenEntry(entry);
        state.ResumeTiming();
        auto doc = std::make_unique<BenchDocument>();
        izav::CVizReader reader(*doc, izav::ConfigurationFiles(archive));
        benchmark::DoNotOptimize(reader.ReadInSlices(
            [&](char* data, std::size_t size) { return stream->Read(data, size); },
            archive.SizeOf(entry)));
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StepRead)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// A process started for one side of a ratio does that side alone; any other
// runs the benchmarks.
int main(int argc, char** argv) {
    if (const char* side = std::getenv("IZAV_BENCH_CHILD"))
        return RunSideAlone(side);
    return izav::bench::RunBenchmarks(argc, argv);
}
