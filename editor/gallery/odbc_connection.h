// An open unixODBC connection (environment and connection handles), owned by
// a CCeDatabase, on which record sets run their statements.
#pragma once

#include <sql.h>

#include <memory>
#include <string>

#include "editor/documents/code_database.h"

class COdbcConnection : public ICodeDatabase {
public:
    COdbcConnection(const COdbcConnection&) = delete;
    COdbcConnection& operator=(const COdbcConnection&) = delete;
    ~COdbcConnection() override;

    // Connects with the connect text without its "ODBC;" prefix; null when
    // the driver refuses. The text is not kept.
    static std::unique_ptr<COdbcConnection> Connect(const std::string& connectText);

    SQLHDBC GetHandle() const { return m_dbc; }

    std::unique_ptr<ICodeSetRecordSet> CreateCodeSetRecordSet() override;

private:
    COdbcConnection() = default;
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    bool m_connected = false;
};

// The diagnostic text of the last call on a handle (state and message), for
// the trace log.
std::string OdbcDiagnostic(SQLSMALLINT handleType, SQLHANDLE handle);
