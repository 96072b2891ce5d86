// The first-run set-up of the editor's databases: what is missing of the
// gallery (Gallery/gallery.db with its starter content and pictures,
// Gallery/Bitmaps) and of the IR code database (Database/riv4100dat.db with
// the project's small sample) is made from the schemas and seed files
// installed with the program, and the three data sources are registered for
// the user. Nothing that exists is ever changed: not a database, not a
// picture, not a data source the user (or an earlier run) registered.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

class COdbcConnection;

namespace izav {

// `installFolder` holds gallery.sql, gallery-starter.sql, ircode.sql and
// ircode-sample.sql; the databases go below `appFolder`. True when every
// database and data source is in place afterwards.
bool SetUpDatabases(const std::filesystem::path& installFolder,
                    const std::filesystem::path& appFolder);
bool SetUpDatabases(const std::filesystem::path& installFolder);

// The user's ODBC data source file: $ODBCINI when set, else ~/.odbc.ini.
std::filesystem::path UserOdbcIni();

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
