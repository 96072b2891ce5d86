// Real gallery and import databases for one test: a private application
// folder and settings file, a private ODBCINI that registers
// VEVARUD_EDIT_GALLERY, VEVARUD_EDIT_IMPORT and RIV4100DAT on SQLite files
// below it, and an application whose three connections are real
// CCeDatabase objects. Test rows are written straight into the files (test
// SQL), never through the code under test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "editor/gallery/ce_database.h"
#include "support/documents/fake_services.h"
#include "support/temp_home.h"

namespace izav::test {

class GalleryFixture {
public:
    GalleryFixture();
    ~GalleryFixture();
    GalleryFixture(const GalleryFixture&) = delete;
    GalleryFixture& operator=(const GalleryFixture&) = delete;

    // The schemas and seed files of the source tree.
    static std::filesystem::path InstallFolder();
    static bool DriverInstalled();

    const std::filesystem::path& AppFolder() const { return m_home.Home(); }
    const std::filesystem::path& OdbcIni() const { return m_ini; }
    // Makes unixODBC read the ini files again (after they were written
    // behind its back, or ODBCINI changed).
    static void FlushOdbcIniCache();
    std::filesystem::path GalleryFile() const { return AppFolder() / "Gallery" / "gallery.db"; }
    std::filesystem::path ImportFile() const { return AppFolder() / "Import" / "gallery.db"; }
    std::filesystem::path GalleryBitmaps() const { return AppFolder() / "Gallery" / "Bitmaps"; }
    std::filesystem::path ImportBitmaps() const { return AppFolder() / "Import" / "Bitmaps"; }

    // Writes the ODBCINI with the three sources (Driver=SQLite3).
    void RegisterSources();
    // Makes a database with the gallery layout and then `sql` (test SQL).
    static bool MakeGalleryFile(const std::filesystem::path& file,
                                const std::vector<std::string>& sql);
    // The gallery with GENERAL (0, -1, `version`) and `sql`.
    bool MakeGallery(const std::vector<std::string>& sql = {}, int version = 1);
    bool MakeImport(const std::vector<std::string>& sql = {}, int version = 1);
    // The IR code database (RIV4100DAT) with the installed layout and then `sql`.
    bool MakeIrCodes(const std::vector<std::string>& sql);
    // Runs test SQL on a database file; false at the first failure.
    static bool Exec(const std::filesystem::path& file, const std::vector<std::string>& sql);
    // One integer of a test query (-999 when none).
    static int QueryInt(const std::filesystem::path& file, const std::string& sql);
    // Every row of a test query, values as text ("NULL" for none); false
    // when the file is missing or the query fails.
    static bool QueryRows(const std::filesystem::path& file, const std::string& sql,
                          std::vector<std::vector<std::string>>& rows);
    // A small file in Import/Bitmaps (or Gallery/Bitmaps).
    void PutImportPicture(const std::string& name, const std::string& bytes = "picture");
    void PutGalleryPicture(const std::string& name, const std::string& bytes = "old picture");
    // The names of the files in Gallery/Bitmaps, sorted.
    std::vector<std::string> GalleryPictures() const;

    FakeApplication app;
    CCeDatabase gallery, import, ircode;

private:
    TempHome m_home;
    std::filesystem::path m_ini;
    std::string m_oldIni;
    bool m_hadIni = false;
};

} // namespace izav::test
