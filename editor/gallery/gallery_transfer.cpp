/*
 * Packs a gallery folder into an archive, reads an archive's comment, and brings an archive's
 * content into the gallery. An import runs in a fixed order: empty the Import folder, extract,
 * make the files writable, open the import database and then the gallery, let the factory take
 * bitmaps before buttons, close, and empty the folder again. Exceptions from the archive class end
 * here as an empty string, false or ExtractFailed.
 */
#include "editor/gallery/gallery_transfer.h"

#include <cctype>
#include <exception>
#include <system_error>

#include "editor/documents/shell_services.h"
#include "editor/files/compression.h"
#include "editor/gallery/connect_texts.h"
#include "editor/gallery/factory_gallery.h"
#include "editor/model/trace_log.h"
#include "platform/app_paths.h"

namespace fs = std::filesystem;

namespace izav {

bool IsImportableGalleryComment(std::string_view comment) {
    // The size test comes first so that the three indexes stay in range. "v_1" and "V_12" pass,
    // "V_2_0" and "V_" do not.
    return comment.size() >= 3 && std::toupper(static_cast<unsigned char>(comment[0])) == 'V' &&
           comment[1] == '_' && comment[2] == '1';
}

std::string ReadGalleryComment(const fs::path& archive) {
    try {
        CCompression zip;
        return zip.GetGlobalComment(archive);
    } catch (const std::exception&) {
        return {};
    }
}

bool ExportGalleryFolder(const fs::path& galleryFolder, const fs::path& archive) {
    std::error_code ec;
    if (!fs::is_directory(galleryFolder, ec))
        return false;
    try {
        CCompression zip;
        return zip.Compress(galleryFolder, archive, kGalleryExportComment);
    } catch (const std::exception& e) {
        IZAV_TRACE(0, std::string("ExportGalleryFolder: ") + e.what());
        return false;
    }
}

void MakeFilesWritable(const fs::path& folder) {
    std::error_code ec;
    // An error of the walk lands in ec and ends the loop, while a file's own error goes to a
    // separate code and the walk goes on. Links are skipped because fs::permissions would follow
    // them and change their target.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ignored;
        if (it->is_regular_file(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::add, ignored);
    }
}

GalleryImportResult ImportGalleryArchive(IApplication* app, const fs::path& appFolder,
                                         const fs::path& archive, bool replace) {
    const fs::path import = appFolder / "Import";
    std::error_code ec;
    fs::create_directories(import, ec);
    // Leftovers of an earlier import must not mix with this one.
    CleanUpDir(import);
    bool extracted = false;
    try {
        CCompression zip;
        extracted = zip.Extract(archive, import);
    } catch (const std::exception& e) {
        IZAV_TRACE(0, std::string("ImportGalleryArchive: ") + e.what());
    }
    if (!extracted) {
        CleanUpDir(import);
        return GalleryImportResult::ExtractFailed;
    }
    MakeFilesWritable(import);

    GalleryImportResult result = GalleryImportResult::NoDatabase;
    // NoDatabase stands until both databases are open. The nesting closes the import database even
    // when the gallery did not open.
    if (app && app->OpenDatabaseImport(ImportConnectText())) {
        if (app->OpenDatabaseGallery(GalleryConnectText())) {
            CFactoryGallery factory(app, appFolder);
            bool ok = factory.ImportBitmapsInGalleryDB(replace);
            // Buttons that may not be imported leave ok true, so bitmaps alone still count as
            // Imported.
            if (ok && factory.CanImportButtons())
                ok = factory.ImportButtonsInGalleryDB(replace);
            result = ok ? GalleryImportResult::Imported : GalleryImportResult::Failed;
            app->CloseDatabaseGallery();
        }
        app->CloseDatabaseImport();
    }
    CleanUpDir(import);
    return result;
}

} // namespace izav
