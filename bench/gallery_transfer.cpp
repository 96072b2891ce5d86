// Export and import of a whole gallery: 2,000 pictures of 100 KB (200 MB)
// beside the database file, packed into a .gef and unpacked again, against
// `zip -3 -r` plus `unzip` of the same folder in the same run, the two in
// turns. The editor's pair should stay within 1.5 times the tools' pair (a
// run above that is reported as an error), with a peak memory that does not
// grow with the gallery (the counters report the resident peak).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <unistd.h>

#include "bench/floor_timing.h"
#include "editor/files/compression.h"
#include "editor/gallery/gallery_transfer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPictures = 2000;
constexpr std::size_t kPictureBytes = 100 * 1024;

// Picture-like bytes: smooth rows with a little noise, so that deflate has
// about as much to do as with real bitmaps.
void WritePicture(const fs::path& file, unsigned seed) {
    std::minstd_rand noise(seed);
    std::vector<char> bytes(kPictureBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(((i % 256) + seed + (noise() % 8)) & 0xff);
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

struct GalleryFolder {
    fs::path root =
        fs::temp_directory_path() / ("izav-bench-gallery-transfer-" + std::to_string(::getpid()));
    fs::path gallery = root / "Gallery";

    GalleryFolder() {
        fs::remove_all(root);
        fs::create_directories(gallery / "Bitmaps");
        WritePicture(gallery / "Gallery.db", 7);
        for (int i = 0; i < kPictures; ++i)
            WritePicture(gallery / "Bitmaps" / ("picture" + std::to_string(i) + ".bmp"),
                         static_cast<unsigned>(i));
        // The 200 MB just written reach the disk before anything is timed:
        // else their writeback weighs on whichever side runs first.
        ::sync();
    }
    ~GalleryFolder() { fs::remove_all(root); }
};

// The tools' pair and the editor's, each writing into `out` (emptied
// first); false when a step failed.
bool ToolsPair(const GalleryFolder& f, const fs::path& archive, const fs::path& out) {
    const std::string zip = "cd '" + f.gallery.string() + "' && zip -q -3 -r '" + archive.string() +
                            "' . && unzip -q -o '" + archive.string() + "' -d '" + out.string() +
                            "'";
    return std::system(zip.c_str()) == 0;
}

bool EditorPair(const GalleryFolder& f, const fs::path& archive, const fs::path& out) {
    return izav::ExportGalleryFolder(f.gallery, archive) &&
           izav::CCompression().Extract(archive, out);
}

// What a pair left, gone and on the disk, untimed, so that each side starts
// with no other side's writeback pending.
void Clear(const fs::path& archive, const fs::path& out) {
    fs::remove(archive);
    fs::remove_all(out);
    ::sync();
}

GalleryFolder& Folder() {
    static GalleryFolder folder;
    return folder;
}

void ReportPeak(benchmark::State& state) {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

// Each pair alone (the folder it writes emptied inside the timed loop).
void BM_ZipAndUnzipTools(benchmark::State& state) {
    GalleryFolder& f = Folder();
    const fs::path archive = f.root / "tools.zip";
    const fs::path out = f.root / "tools-out";
    for (auto _ : state) {
        fs::remove(archive);
        fs::remove_all(out);
        if (!ToolsPair(f, archive, out)) {
            state.SkipWithError("zip or unzip failed");
            break;
        }
    }
    fs::remove(archive);
    fs::remove_all(out);
}

void BM_ExportAndImport(benchmark::State& state) {
    GalleryFolder& f = Folder();
    const fs::path archive = f.root / "Gallery.gef";
    const fs::path out = f.root / "Import";
    for (auto _ : state) {
        fs::remove_all(out);
        if (!EditorPair(f, archive, out)) {
            state.SkipWithError("export or import failed");
            break;
        }
    }
    ReportPeak(state);
    fs::remove(archive);
    fs::remove_all(out);
}

// The two pairs in turns, each from a folder and a disk left clear: the
// ratio the goal counts.
void BM_ExportAndImportAgainstTools(benchmark::State& state) {
    GalleryFolder& f = Folder();
    const fs::path archive = f.root / "Gallery.gef", out = f.root / "Import";
    const fs::path toolsArchive = f.root / "tools.zip", toolsOut = f.root / "tools-out";
    bool ok = true;
    Clear(archive, out);
    for (auto _ : state)
        izav::bench::CheckAgainstFloor(
            state, [&] { ok = EditorPair(f, archive, out) && ok; }, [&] { Clear(archive, out); },
            [&] { ok = ToolsPair(f, toolsArchive, toolsOut) && ok; },
            [&] { Clear(toolsArchive, toolsOut); }, 2, 1.5,
            "export and import cost more than 1.5 times zip and unzip of the same folder");
    // The tools run in child processes, whose processor time this process's
    // clock does not count: that ratio would say nothing.
    state.counters.erase("cpu_ratio");
    if (!ok)
        state.SkipWithError("an export, an import, zip or unzip failed");
    ReportPeak(state);
}

BENCHMARK(BM_ZipAndUnzipTools)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExportAndImport)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExportAndImportAgainstTools)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
