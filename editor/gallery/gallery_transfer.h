// Moving a whole gallery between machines: the gallery folder (the database
// file and its Bitmaps folder) packed into a gallery export file (.gef, a ZIP
// archive with the comment "V_1_0_0_0"), and such a file unpacked into the
// folder Import and merged into the gallery or put in its place.
#pragma once

#include <filesystem>
#include <string_view>

class IApplication;

namespace izav {

inline constexpr const char* kGalleryExportComment = "V_1_0_0_0";

// An export file this editor reads: its comment begins with "V_1", letter
// case ignored.
bool IsImportableGalleryComment(std::string_view comment);

// The archive's comment; empty when the file is no archive or cannot be read.
std::string ReadGalleryComment(const std::filesystem::path& archive);

// Packs `galleryFolder` (its files and those of its first-level folders) into
// `archive`, written beside it and renamed into place, so a failure keeps an
// old file. False on any failure.
bool ExportGalleryFolder(const std::filesystem::path& galleryFolder,
                         const std::filesystem::path& archive);

// Makes every file below `folder` writable by its owner.
void MakeFilesWritable(const std::filesystem::path& folder);

enum class GalleryImportResult {
    Imported,      // bitmaps (and buttons, when they may be) are in the gallery
    ExtractFailed, // the archive could not be unpacked
    NoDatabase,    // the import or the gallery database did not open
    Failed,        // the factory refused a part
};

// Unpacks `archive` into <appFolder>/Import (emptied first), opens the import
// database and the gallery through `app` and imports the bitmaps and, when
// the gallery may take them, the buttons; `replace` empties the gallery's
// groups first. Closes what it opened; Import is emptied again at the end.
GalleryImportResult ImportGalleryArchive(IApplication* app, const std::filesystem::path& appFolder,
                                         const std::filesystem::path& archive, bool replace);

} // namespace izav
