// Export and import of a whole gallery: 2,000 pictures of 100 KB (200 MB)
// beside the database file, packed into a .gef and unpacked again, against
// `zip -3 -r` plus `unzip` of the same folder in the same run. The editor's
// pair should stay within 1.5 times the tools' pair, with a peak memory that
// does not grow with the gallery (the counters report the resident peak).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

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
    fs::path root = fs::temp_directory_path() / "izav-bench-gallery-transfer";
    fs::path gallery = root / "Gallery";

    GalleryFolder() {
        fs::remove_all(root);
        fs::create_directories(gallery / "Bitmaps");
        WritePicture(gallery / "Gallery.db", 7);
        for (int i = 0; i < kPictures; ++i)
            WritePicture(gallery / "Bitmaps" / ("picture" + std::to_string(i) + ".bmp"),
                         static_cast<unsigned>(i));
    }
    ~GalleryFolder() { fs::remove_all(root); }
};

GalleryFolder& Folder() {
    static GalleryFolder folder;
    return folder;
}

void ReportPeak(benchmark::State& state) {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_ZipAndUnzipTools(benchmark::State& state) {
    GalleryFolder& f = Folder();
    const fs::path archive = f.root / "tools.zip";
    const fs::path out = f.root / "tools-out";
    const std::string zip = "cd '" + f.gallery.string() + "' && zip -q -3 -r '" + archive.string() +
                            "' . && unzip -q -o '" + archive.string() + "' -d '" + out.string() +
                            "'";
    for (auto _ : state) {
        fs::remove(archive);
        fs::remove_all(out);
        if (std::system(zip.c_str()) != 0) {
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
        if (!izav::ExportGalleryFolder(f.gallery, archive)) {
            state.SkipWithError("export failed");
            break;
        }
        izav::CCompression unpack;
        if (!unpack.Extract(archive, out)) {
            state.SkipWithError("import failed");
            break;
        }
    }
    ReportPeak(state);
    fs::remove(archive);
    fs::remove_all(out);
}

BENCHMARK(BM_ZipAndUnzipTools)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExportAndImport)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
