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
    // the DSN key of the connect text. Null without one; null with message
    // IDS_DATABASE_OPEN_FAILED followed by the file, the reason and what does
    // not work without it when the source is not set up, its file is missing
    // or no file, or the driver refuses the open. The same failure is told
    // once, until an open succeeds.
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
    std::string m_toldFailure; // the open failure told last, until an open succeeds
    std::unique_ptr<COdbcConnection> m_connection;

    void TellOpenFailure(const std::string& dsn, const std::string& file,
                         const std::string& reason);
};
