// An open unixODBC connection (environment and connection handles), owned by
// a CCeDatabase. It keeps the prepared statements run on it, one per SQL
// text, so a statement is prepared once and then only bound and run.
#pragma once

#include <sql.h>

#include <chrono>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "editor/documents/code_database.h"
#include "editor/gallery/odbc_statement.h"

class COdbcConnection : public ICodeDatabase {
public:
    COdbcConnection(const COdbcConnection&) = delete;
    COdbcConnection& operator=(const COdbcConnection&) = delete;
    ~COdbcConnection() override;

    // Connects with the connect text without its "ODBC;" prefix; null when
    // the driver refuses, and then `failure` (when given) holds the driver's
    // reason, without the password. The text is not kept.
    static std::unique_ptr<COdbcConnection> Connect(const std::string& connectText,
                                                    std::string* failure = nullptr);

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

    // How long the driver waits for a database another program has locked,
    // each time it needs the lock (a first statement may need it twice).
    // Its own default is 100 s, all of it on the thread that asked, most
    // often the user-interface thread.
    static constexpr int kBusyTimeoutMs = 1000;

    // Names the database file and what cannot be done without it, for the
    // user's messages; a connection without a name reports nothing.
    void SetUserFacingName(const std::string& file, const std::string& whatFails);
    // What tells whether the database changed since an earlier answer: the
    // count of this connection's statements that may write, with the
    // database's own count of what other connections committed (SQLite's
    // data_version). Nothing when the database cannot tell; equal stamps
    // of one connection mean nothing was written in between.
    struct ChangeStamp {
        long long others = 0;
        unsigned long long own = 0;
        bool operator==(const ChangeStamp&) const = default;
    };
    std::optional<ChangeStamp> GetChangeStamp();
    // Called by a statement that may write, before it runs.
    void NoteChange() { ++m_changes; }

    // Called by a statement that failed, with the driver's text. A database
    // that stays locked or is damaged is told to the user, once for a run
    // of failing statements; after a locked one, the statements of the
    // same run do not wait again: they fail at once while the lock stays.
    void NoteFailure(const std::string& diagnostic);
    // True while statements fail at once (see NoteFailure).
    bool RefusesStatements() const;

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
    unsigned long long m_changes = 0;
    std::string m_file, m_whatFails;
    // Until then a failure of the kind is not told again.
    std::chrono::steady_clock::time_point m_busyQuietUntil{}, m_damageQuietUntil{};
    std::map<std::string, std::unique_ptr<izav::db::CStatement>> m_statements;
};

// The diagnostic text of the last call on a handle (state and message), for
// the trace log.
std::string OdbcDiagnostic(SQLSMALLINT handleType, SQLHANDLE handle);

// The ODBC connection behind an application connection; null for none (or
// for a stand-in that is not one).
COdbcConnection* Odbc(ICodeDatabase* database);
