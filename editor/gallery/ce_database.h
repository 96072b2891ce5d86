// One ODBC connection of the application (the IR code database, the gallery
// or the gallery import), opened from a connect text "ODBC;UID=...;PWD=...;
// DSN=...". Before it opens a data source it looks the source up among the
// current user's ODBC data sources and checks that its database file
// exists; a source whose file is missing is simply not opened. The connect
// text carries a password: it is never traced or kept after the open.
#pragma once

#include <memory>
#include <string>

#include "editor/documents/code_database.h"

class COdbcConnection;

class CCeDatabase {
public:
    CCeDatabase();
    ~CCeDatabase();
    CCeDatabase(const CCeDatabase&) = delete; // owns its connection
    CCeDatabase& operator=(const CCeDatabase&) = delete;

    // Closes an open connection first, then opens the data source named by
    // the DSN key of the connect text. Null without one, when the source or its
    // file is missing (no message: izav::DatabaseOpenFailure says why), or
    // when the driver refuses the open (message IDS_DATABASE_OPEN_FAILED with
    // the file, the driver's reason and what does not work without it; the
    // same refusal is told once, until an open succeeds).
    ICodeDatabase* OpenDatabase(const std::string& connectText);
    void CloseDatabase();
    ICodeDatabase* GetDatabase();

    const std::string& GetDSN() const { return m_dsn; }
    void SetDSN(const std::string& dsn) { m_dsn = dsn; }
    const std::string& GetDatabaseDirectory() const { return m_directory; }
    const std::string& GetDatabaseName() const { return m_name; }

    // Reads the data source's database path ("Database", or "DBQ") from the
    // current user's ODBC data sources; false when it has none.
    bool ReadDSNDataFromRegistry();
    // True when the data source's database file exists.
    bool IsDBOnDisk();

    // The data source name of a connect text: the value of its DSN key (keys
    // in any case); empty when there is none.
    static std::string ParseDSN(const std::string& connectText);

private:
    std::string m_dsn;
    std::string m_directory;
    std::string m_name;
    bool m_dsnDataRead = false;
    std::string m_toldFailure; // the refusal told last, until an open succeeds
    std::unique_ptr<COdbcConnection> m_connection;
};

namespace izav {

// Why the data source of `connectText` cannot be opened before the driver is
// asked, for the user: 61449 ("Could not open the database.") with the file
// and the reason ("No such file or directory", "It is a folder", or that the
// source is not set up) and what does not work without it. Empty when the
// file is there (a refusal of the driver is told by OpenDatabase).
std::string DatabaseOpenFailure(const std::string& connectText);

} // namespace izav
