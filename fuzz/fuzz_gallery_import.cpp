// A gallery export file whose database is the input, imported into a small
// gallery through the real ODBC connections, merged and then in place of the
// gallery. The export's pictures and the gallery's own are fixed; the
// gallery is made afresh for every input.
#include <filesystem>
#include <system_error>

#include "editor/files/compression.h"
#include "editor/gallery/gallery_transfer.h"
#include "fuzz/fuzz_folder.h"
#include "support/gallery/gallery_fixture.h"
#include "support/scripted_notifier.h"

namespace fs = std::filesystem;
using izav::test::GalleryFixture;

namespace {

struct Setup {
    // First: the fixture's own folder and sources then lie inside it.
    const fs::path& root = izav::fuzz::PrivateFolder();
    GalleryFixture gallery;
    fs::path pristine, source, archive;
    Setup() {
        gallery.RegisterSources();
        if (!gallery.MakeGallery({"INSERT INTO CATEGORIES VALUES (10, 'Icons')",
                                  "INSERT INTO GRP_CAT VALUES (1, 0, 10)",
                                  "INSERT INTO BITMAPS VALUES (20, 'old.bmp')",
                                  "INSERT INTO CAT_BMP VALUES (1, 10, 20)"}))
            izav::fuzz::Fail("cannot make the gallery");
        pristine = root / "gallery.db";
        izav::fuzz::CopyFile(gallery.GalleryFile(), pristine);
        source = root / "export";
        archive = root / "in.gef";
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    std::error_code ec;
    fs::remove_all(setup.source, ec);
    fs::create_directories(setup.source / "Bitmaps");
    izav::fuzz::WriteBytes(setup.source / "gallery.db", data, size);
    for (const char* name : {"a.bmp", "b.png"}) {
        static const uint8_t kPicture[] = {'p', 'i', 'c'};
        izav::fuzz::WriteBytes(setup.source / "Bitmaps" / name, kPicture, sizeof kPicture);
    }
    fs::remove(setup.archive, ec);
    if (!izav::ExportGalleryFolder(setup.source, setup.archive))
        izav::fuzz::Fail("cannot pack the export file");
    izav::test::ScriptedNotifier notifier;
    for (bool replace : {false, true}) {
        izav::fuzz::CopyFile(setup.pristine, setup.gallery.GalleryFile());
        fs::remove_all(setup.gallery.GalleryBitmaps(), ec);
        fs::create_directories(setup.gallery.GalleryBitmaps());
        setup.gallery.PutGalleryPicture("old.bmp");
        izav::ImportGalleryArchive(&setup.gallery.app, setup.gallery.AppFolder(), setup.archive,
                                   replace);
    }
    return 0;
}
