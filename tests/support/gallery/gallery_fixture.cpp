/*
 * Builds real SQLite databases for gallery tests and reads them back over a separate ODBC
 * connection. The constructor points ODBCINI at a private file and ties the application's open and
 * close callbacks to the three database objects; RegisterSources then fills that file with the
 * data sources. The Make functions join an install script with test SQL and pass the result to
 * Exec, which reaches the file by path and so needs no registered source. The destructor closes
 * the databases and restores ODBCINI.
 */
#include "support/gallery/gallery_fixture.h"

#include "editor/gallery/database_setup.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace izav::test {

namespace {

// A test connection straight to a file, outside the code under test.
struct RawConnection {
    explicit RawConnection(const fs::path& file) {
        // Each step runs only if the one before succeeded, and the ODBC version has to be set
        // before a connection handle can be allocated. After a failure `ok` stays false, which
        // makes Exec and Rows return false.
        ok = SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)) &&
             SQL_SUCCEEDED(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION,
                                         reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) &&
             SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc));
        // Naming the driver and the file directly bypasses the data sources in ODBCINI.
        std::string connect = "DRIVER=SQLite3;Database=" + file.string();
        ok = ok && SQL_SUCCEEDED(
                       SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(connect.data()),
                                        SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
        connected = ok;
    }
    // ODBC wants this order: disconnect, free the connection, then free its environment.
    ~RawConnection() {
        if (connected)
            SQLDisconnect(dbc);
        if (dbc)
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (env)
            SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    bool Exec(const std::string& sql, int* result = nullptr) {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        bool done = ok && SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt));
        std::string text = sql;
        done = done &&
               SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS));
        // The result is the first column of the first row. No row or a NULL returns false, yet
        // `*result` is still overwritten, so callers must go by the return value.
        if (done && result) {
            SQLINTEGER value = 0;
            SQLLEN indicator = 0;
            done = SQL_SUCCEEDED(SQLFetch(stmt)) &&
                   SQL_SUCCEEDED(SQLGetData(stmt, 1, SQL_C_SLONG, &value, 0, &indicator)) &&
                   indicator != SQL_NULL_DATA;
            *result = value;
        }
        if (stmt)
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return done;
    }
    // Every row of a query, each value as text ("NULL" for none); false
    // when it could not run.
    bool Rows(const std::string& sql, std::vector<std::vector<std::string>>& rows) {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        std::string text = sql;
        SQLSMALLINT columns = 0;
        bool done =
            ok && SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt)) &&
            SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS)) &&
            SQL_SUCCEEDED(SQLNumResultCols(stmt, &columns));
        while (done && SQL_SUCCEEDED(SQLFetch(stmt))) {
            std::vector<std::string> row;
            // ODBC numbers result columns from 1.
            for (SQLSMALLINT c = 1; c <= columns; ++c) {
                // Room for 511 bytes and the terminator; a longer value arrives cut, which
                // SQL_SUCCEEDED still accepts.
                char value[512] = {};
                SQLLEN indicator = 0;
                done = done && SQL_SUCCEEDED(SQLGetData(stmt, c, SQL_C_CHAR, value, sizeof value,
                                                        &indicator));
                row.push_back(indicator == SQL_NULL_DATA ? "NULL" : value);
            }
            // Rows are appended, so whatever the caller's vector already held stays in front.
            rows.push_back(std::move(row));
        }
        if (stmt)
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return done;
    }
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool ok = false, connected = false;
};

// Splits a script at each ';' without knowing about quotes, so the scripts must keep ';' and "--"
// out of string literals. Text after the last ';' is dropped. For example, "A; -- x", a newline
// and "B;" give "A" and " B".
std::vector<std::string> Statements(const fs::path& script) {
    std::ifstream in(script);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> out;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            while (i < text.size() && text[i] != '\n')
                ++i;
            // The loop's own ++i now steps over the newline, so it leaves with the comment.
            continue;
        }
        if (text[i] == ';') {
            out.push_back(current);
            current.clear();
        } else {
            current += text[i];
        }
    }
    return out;
}

} // namespace

GalleryFixture::GalleryFixture() {
    m_ini = m_home.Root() / "odbc.ini";
    // The value is copied because setenv may invalidate the pointer; the flag tells an unset
    // variable from an empty one.
    if (const char* old = std::getenv("ODBCINI")) {
        m_hadIni = true;
        m_oldIni = old;
    }
    setenv("ODBCINI", m_ini.c_str(), 1);
    FlushOdbcIniCache();
    fs::create_directories(GalleryBitmaps());
    fs::create_directories(ImportBitmaps());
    app.openDatabaseGallery = [this](const std::string& t) { return gallery.OpenDatabase(t); };
    app.closeDatabaseGallery = [this] { gallery.CloseDatabase(); };
    app.openDatabaseImport = [this](const std::string& t) { return import.OpenDatabase(t); };
    app.closeDatabaseImport = [this] { import.CloseDatabase(); };
    app.openDatabase = [this](const std::string& t) { return ircode.OpenDatabase(t); };
    app.closeDatabase = [this] { ircode.CloseDatabase(); };
}

GalleryFixture::~GalleryFixture() {
    // m_home is declared after the database objects and so is destroyed before them; closing here
    // ends their connections while it still exists.
    gallery.CloseDatabase();
    import.CloseDatabase();
    ircode.CloseDatabase();
    if (m_hadIni)
        setenv("ODBCINI", m_oldIni.c_str(), 1);
    else
        unsetenv("ODBCINI");
}

fs::path GalleryFixture::InstallFolder() {
    return fs::path(IZAV_SOURCE_DIR) / "install";
}

bool GalleryFixture::DriverInstalled() {
    return fs::exists("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");
}

void GalleryFixture::RegisterSources() {
    {
        // The inner block closes the stream, so the text is in the file before the cache is
        // dropped.
        std::ofstream ini(m_ini);
        ini << "[VEVARUD_EDIT_GALLERY]\nDriver=SQLite3\nDatabase=" << GalleryFile().string()
            << "\n\n[VEVARUD_EDIT_IMPORT]\nDriver=SQLite3\nDatabase=" << ImportFile().string()
            << "\n\n[RIV4100DAT]\nDriver=SQLite3\nDatabase="
            << (AppFolder() / "Database" / "riv4100dat.db").string() << "\n";
    }
    FlushOdbcIniCache();
}

void GalleryFixture::FlushOdbcIniCache() {
    izav::ForgetOdbcIniCache();
}

bool GalleryFixture::MakeGalleryFile(const fs::path& file, const std::vector<std::string>& sql) {
    std::vector<std::string> all = Statements(InstallFolder() / "gallery.sql");
    all.insert(all.end(), sql.begin(), sql.end());
    return Exec(file, all);
}

bool GalleryFixture::MakeIrCodes(const std::vector<std::string>& sql) {
    std::vector<std::string> all = Statements(InstallFolder() / "ircode.sql");
    all.insert(all.end(), sql.begin(), sql.end());
    // Must stay the same path that RegisterSources writes for RIV4100DAT.
    return Exec(AppFolder() / "Database" / "riv4100dat.db", all);
}

bool GalleryFixture::MakeGallery(const std::vector<std::string>& sql, int version) {
    // MakeGalleryFile puts the schema in front, so GENERAL exists by the time this row goes in.
    // Version 1 gives VALUES (0, -1, 1).
    std::vector<std::string> all = {"INSERT INTO GENERAL VALUES (0, -1, " +
                                    std::to_string(version) + ")"};
    all.insert(all.end(), sql.begin(), sql.end());
    return MakeGalleryFile(GalleryFile(), all);
}

bool GalleryFixture::MakeImport(const std::vector<std::string>& sql, int version) {
    std::vector<std::string> all = {"INSERT INTO GENERAL VALUES (0, -1, " +
                                    std::to_string(version) + ")"};
    all.insert(all.end(), sql.begin(), sql.end());
    return MakeGalleryFile(ImportFile(), all);
}

bool GalleryFixture::Exec(const fs::path& file, const std::vector<std::string>& sql) {
    fs::create_directories(file.parent_path());
    RawConnection c(file);
    // One transaction: one sync of the file, not one per statement.
    if (!c.Exec("BEGIN"))
        return false;
    // Blank pieces left by splitting are skipped. An early return never reaches COMMIT, so SQLite
    // rolls everything back when the connection closes. The list must not hold its own BEGIN, as
    // SQLite refuses a nested one.
    for (const std::string& s : sql)
        if (s.find_first_not_of(" \r\n\t") != std::string::npos && !c.Exec(s))
            return false;
    return c.Exec("COMMIT");
}

int GalleryFixture::QueryInt(const fs::path& file, const std::string& sql) {
    RawConnection c(file);
    int value = -999;
    // Exec may have set `value` to 0 on failure, hence the explicit -999.
    if (!c.Exec(sql, &value))
        return -999;
    return value;
}

bool GalleryFixture::QueryRows(const fs::path& file, const std::string& sql,
                               std::vector<std::vector<std::string>>& rows) {
    // SQLite by default creates a missing file on opening, which would hide its absence and leave
    // a stray database behind.
    if (!fs::is_regular_file(file))
        return false;
    RawConnection c(file);
    return c.Rows(sql, rows);
}

void GalleryFixture::PutImportPicture(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written on return;
    // a file of the same name is replaced.
    std::ofstream(ImportBitmaps() / name, std::ios::binary) << bytes;
}

void GalleryFixture::PutGalleryPicture(const std::string& name, const std::string& bytes) {
    std::ofstream(GalleryBitmaps() / name, std::ios::binary) << bytes;
}

std::vector<std::string> GalleryFixture::GalleryPictures() const {
    std::vector<std::string> names;
    std::error_code ec;
    // With `ec` a missing folder gives an empty list instead of an exception. Directory order is
    // unspecified, hence the sort.
    for (const auto& entry : fs::directory_iterator(GalleryBitmaps(), ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace izav::test
