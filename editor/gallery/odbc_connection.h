// An open unixODBC connection (environment and connection handles), owned by
// a CCeDatabase. It keeps the prepared statements run on it, one per SQL
// text, so a statement is prepared once and then only bound and run.
#pragma once

#include <sql.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "editor/documents/code_database.h"
#include "editor/gallery/odbc_statement.h"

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

    // The prepared statement of `sql` (prepared on first use); null when the
    // driver refuses the text.
    izav::db::CStatement* Statement(const std::string& sql);
    // Runs a statement that gives no rows; false when it failed.
    bool Execute(const std::string& sql, std::initializer_list<izav::db::Value> values = {});

    // A transaction: everything run between Begin and Commit lands together
    // or, after Rollback, not at all. Begin while one is open is refused.
    bool Begin();
    bool Commit();
    void Rollback();
    bool InTransaction() const { return m_inTransaction; }

    // Work flags of this connection, kept by the layers above (for example
    // that the import database was checked).
    bool m_queryOnly = false;
    bool m_checkedAsImport = false;

private:
    COdbcConnection() = default;
    bool EndTransaction(SQLSMALLINT completion);

    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    bool m_connected = false;
    bool m_inTransaction = false;
    std::map<std::string, std::unique_ptr<izav::db::CStatement>> m_statements;
};

// The diagnostic text of the last call on a handle (state and message), for
// the trace log.
std::string OdbcDiagnostic(SQLSMALLINT handleType, SQLHANDLE handle);

// The ODBC connection behind an application connection; null for none (or
// for a stand-in that is not one).
COdbcConnection* Odbc(ICodeDatabase* database);
