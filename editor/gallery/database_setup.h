// The first-run set-up of the editor's databases: what is missing of the
// gallery (Gallery/gallery.db with its starter content and pictures,
// Gallery/Bitmaps) and of the IR code database (Database/riv4100dat.db with
// the project's small sample) is made from the schemas and seed files
// installed with the program. Nothing that exists is ever changed: not a
// database, not a picture. The three data sources are the editor's own, in
// its application folder (EditorOdbcIni), named by ODBCINI for its process:
// they always name this folder's databases, and the user's ~/.odbc.ini,
// which other programs share, is left alone but for the sections earlier
// versions appended there, taken out when each holds exactly what they
// wrote (one that holds anything of the user's stays whole).
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

class COdbcConnection;

namespace izav {

// `installFolder` holds gallery.sql, gallery-starter.sql, ircode.sql and
// ircode-sample.sql; the databases go below `appFolder`. True when every
// database and data source is in place afterwards; ODBCINI names the
// editor's data source file afterwards either way.
bool SetUpDatabases(const std::filesystem::path& installFolder,
                    const std::filesystem::path& appFolder);
bool SetUpDatabases(const std::filesystem::path& installFolder);

// The editor's own ODBC data source file: "odbc.ini" in the application
// folder, rewritten by every SetUpDatabases.
std::filesystem::path EditorOdbcIni(const std::filesystem::path& appFolder);

// unixODBC keeps what it read of the ini files for a while, whatever file
// ODBCINI names now; a data source written into the file by hand is seen only
// after this. It writes nothing but a scratch file of its own, removed again.
void ForgetOdbcIniCache();

// Makes a SQLite database file at `target` from the SQL statements of
// `scripts`, in a temporary file beside it that is renamed into place only
// when complete; `finish`, when given, runs last on the new database and can
// refuse it. True when `target` exists afterwards; an existing one is left
// alone.
bool MakeDatabaseFile(const std::filesystem::path& target,
                      const std::vector<std::filesystem::path>& scripts,
                      const std::function<bool(COdbcConnection&)>& finish = {});

// Draws the starter gallery's picture of bitmap `id` (a small PNG); false
// for an id that has none or when the file cannot be written.
bool DrawStarterPicture(int id, const std::filesystem::path& file);

} // namespace izav
