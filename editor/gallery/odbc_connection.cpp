/*
 * Keeps one unixODBC connection to an SQLite database, caches a prepared statement per SQL text
 * and turns driver failures into messages for the user. Connect allocates the environment, then
 * the connection handle, then connects; the destructor undoes this in reverse. Statements report
 * back through NoteFailure, which sets the quiet deadlines that RefusesStatements reads before the
 * next statement runs. Begin switches autocommit off, and EndTransaction, shared by Commit and
 * Rollback, switches it on again.
 */
#include "editor/gallery/odbc_connection.h"

#include <sqlext.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "editor/gallery/connect_texts.h"
#include "editor/gallery/recset_zor120_vuv.h"
#include "editor/model/trace_log.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"

namespace {

// SQL_NO_DATA is not among the successes, so OdbcDiagnostic returns an empty text when a handle
// has no diagnostic record.
bool Ok(SQLRETURN r) {
    return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO;
}

// True when another connection holds a lock that keeps readers out of the
// database file now. Asked straight of SQLite, without a busy wait.
bool IsLockedNow(const std::string& file) {
    sqlite3* db = nullptr;
    bool locked = false;
    // Opening alone takes no lock, so a small read of sqlite_master follows. A file that cannot be
    // opened counts as not locked; the statement itself then meets the real error.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        const int rc =
            sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        locked = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
    }
    // SQLite can hand back a handle even when the open failed, so both paths close it; closing a
    // null one does nothing.
    sqlite3_close(db);
    return locked;
}

// Connect texts hold a password: overwrite every copy before it is freed.
void Wipe(std::vector<SQLCHAR>& buffer) {
    // Writes through a volatile pointer must be carried out, while a plain fill of a buffer about
    // to be freed may be optimised away.
    volatile SQLCHAR* p = buffer.data();
    for (size_t i = 0; i < buffer.size(); ++i)
        p[i] = 0;
}

} // namespace

// Reads the first diagnostic record only, as "state message". It must run before any other call on
// the handle, which would replace the record. A message longer than the buffer arrives cut, with
// SQL_SUCCESS_WITH_INFO, which Ok accepts.
std::string OdbcDiagnostic(SQLSMALLINT handleType, SQLHANDLE handle) {
    SQLCHAR state[6] = {};
    SQLCHAR message[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!Ok(SQLGetDiagRec(handleType, handle, 1, state, &native, message, sizeof(message),
                          &length)))
        return std::string();
    return std::string(reinterpret_cast<const char*>(state)) + " " +
           std::string(reinterpret_cast<const char*>(message));
}

COdbcConnection::~COdbcConnection() {
    m_statements.clear(); // statement handles go before their connection
    // SQLDisconnect is refused while a transaction is open, so the transaction ends first. The
    // statement map is already empty here, so EndTransaction finds no cursor to close.
    if (m_inTransaction)
        Rollback();
    if (m_connected)
        SQLDisconnect(m_dbc);
    if (m_dbc != SQL_NULL_HDBC)
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    if (m_env != SQL_NULL_HENV)
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
}

std::unique_ptr<COdbcConnection> COdbcConnection::Connect(const std::string& connectText,
                                                          std::string* failure) {
    IZAV_TRACE_FN("COdbcConnection::Connect");
    std::unique_ptr<COdbcConnection> c(new COdbcConnection);
    // Every early return drops `c`, whose destructor frees just the handles allocated so far,
    // because the others still hold their null values.
    if (!Ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &c->m_env)))
        return nullptr;
    // ODBC wants its version declared on the environment before a connection handle is allocated
    // from it.
    SQLSetEnvAttr(c->m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!Ok(SQLAllocHandle(SQL_HANDLE_DBC, c->m_env, &c->m_dbc)))
        return nullptr;

    // The class library's "ODBC;" prefix is not part of the driver's syntax.
    std::string text = connectText;
    if (text.size() >= 5 && strncasecmp(text.c_str(), "ODBC;", 5) == 0)
        text.erase(0, 5);
    // The wait for a locked database is bounded, whatever the data source
    // says (the connect text's value wins over the source's).
    if (izav::ParseConnectText(text).count("TIMEOUT") == 0) {
        // "DSN=x" becomes "DSN=x;Timeout=1000", while "DSN=x;" gets no second semicolon.
        if (!text.empty() && text.back() != ';')
            text += ';';
        text += "Timeout=" + std::to_string(kBusyTimeoutMs);
    }
    std::vector<SQLCHAR> in(text.begin(), text.end());
    in.push_back(0);
    std::fill(text.begin(), text.end(), '\0');
    std::vector<SQLCHAR> out(1024, 0);
    SQLSMALLINT outLength = 0;
    // Without a window and with SQL_DRIVER_NOPROMPT the driver fails rather than asking for
    // missing details. The completed text it writes to `out` is not used, but it may repeat the
    // password, so it is wiped like the input.
    const SQLRETURN r =
        SQLDriverConnect(c->m_dbc, nullptr, in.data(), SQL_NTS, out.data(),
                         static_cast<SQLSMALLINT>(out.size()), &outLength, SQL_DRIVER_NOPROMPT);
    Wipe(in);
    Wipe(out);
    if (!Ok(r)) {
        // A driver may quote the connect text in its message: no password
        // reaches the trace log.
        std::string diagnostic = OdbcDiagnostic(SQL_HANDLE_DBC, c->m_dbc);
        auto pairs = izav::ParseConnectText(connectText);
        for (const char* key : {"PWD", "PASSWORD"}) {
            // Looking up a key the connect text lacks adds an empty entry; the loop skips it,
            // since an empty text would be found at every position.
            const std::string& secret = pairs[key];
            for (size_t at; !secret.empty() && (at = diagnostic.find(secret)) != std::string::npos;)
                diagnostic.replace(at, secret.size(), "***");
            std::fill(pairs[key].begin(), pairs[key].end(), '\0');
        }
        IZAV_TRACE(TRACE_ERROR, "COdbcConnection::Connect failed: " + diagnostic);
        if (failure)
            *failure = diagnostic.empty() ? "the driver gave no reason" : diagnostic;
        return nullptr;
    }
    // Set last, so the destructor calls SQLDisconnect only for a connection the driver accepted.
    c->m_connected = true;
    return c;
}

// The record set keeps a plain pointer to this connection and must not be opened after the
// connection is gone.
std::unique_ptr<ICodeSetRecordSet> COdbcConnection::CreateCodeSetRecordSet() {
    return std::make_unique<CRecSetZOR120_VUV>(this);
}

namespace {

enum class FailureKind { Other, Busy, Damaged };

// Tells the kind from SQLite's wording inside the driver's text, in lower case: "HY000 Database is
// locked" gives Busy, and a text with none of the phrases gives Other.
FailureKind KindOf(std::string diagnostic) {
    std::transform(diagnostic.begin(), diagnostic.end(), diagnostic.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* busy : {"database is locked", "database table is locked", "database is busy"})
        if (diagnostic.find(busy) != std::string::npos)
            return FailureKind::Busy;
    for (const char* damaged :
         {"file is not a database", "disk image is malformed", "file is encrypted", "corrupt"})
        if (diagnostic.find(damaged) != std::string::npos)
            return FailureKind::Damaged;
    return FailureKind::Other;
}

} // namespace

void COdbcConnection::SetUserFacingName(const std::string& file, const std::string& whatFails) {
    m_file = file;
    m_whatFails = whatFails;
}

// The deadline is tested first, so the file is opened only during a quiet time.
bool COdbcConnection::RefusesStatements() const {
    // Within a run that found the database locked, a statement runs only
    // once the lock is gone; a look at the file tells without waiting.
    return std::chrono::steady_clock::now() < m_busyQuietUntil && IsLockedNow(m_file);
}

void COdbcConnection::NoteFailure(const std::string& diagnostic) {
    const FailureKind kind = KindOf(diagnostic);
    if (kind == FailureKind::Other || m_file.empty())
        return;
    // Each kind has its own deadline, so a message about a lock does not hold back one about
    // damage. After an answer at 0 ms, a failure of the same kind at 600 ms stays silent and one
    // at 1200 ms is told again.
    auto& quietUntil = kind == FailureKind::Busy ? m_busyQuietUntil : m_damageQuietUntil;
    if (std::chrono::steady_clock::now() < quietUntil)
        return;
    const izav::CMessageText text =
        kind == FailureKind::Busy
            ? izav::CMessageText::Formatted(izav::IDS_DATABASE_BUSY, m_file)
            : izav::CMessageText::Formatted(izav::IDS_DATABASE_DAMAGED, {m_file, m_whatFails});
    IZAV_TRACE(TRACE_ERROR, "COdbcConnection: " + text.Text());
    izav::Notifier().MessageBox(text, izav::MsgButtons::OK,
                                kind == FailureKind::Busy ? izav::MsgIcon::Warning
                                                          : izav::MsgIcon::Error);
    // Counted from the answer: the statements left of the same piece of work
    // neither wait again nor ask again.
    quietUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
}

// The map owns the statement, and the same text gives the same object: asking for it again ends
// the result an earlier caller may still be reading. Null also comes back while a known lock
// lasts.
izav::db::CStatement* COdbcConnection::Statement(const std::string& sql) {
    if (RefusesStatements())
        return nullptr;
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        auto made = std::make_unique<izav::db::CStatement>(m_dbc, sql, this);
        // A statement that failed to prepare is not cached, so the next call tries the text again.
        if (!made->IsPrepared())
            return nullptr;
        it = m_statements.emplace(sql, std::move(made)).first;
    }
    it->second->CloseCursor();
    return it->second.get();
}

std::optional<COdbcConnection::ChangeStamp> COdbcConnection::GetChangeStamp() {
    izav::db::CStatement* s = Statement("PRAGMA data_version");
    if (!s || !s->Execute({}) || !s->Fetch())
        return std::nullopt;
    const std::optional<int> version = s->GetOptionalInt(1);
    s->CloseCursor();
    if (!version)
        return std::nullopt;
    return ChangeStamp{*version, m_changes};
}

bool COdbcConnection::Execute(const std::string& sql,
                              std::initializer_list<izav::db::Value> values) {
    izav::db::CStatement* statement = Statement(sql);
    if (!statement || !statement->Execute(values))
        return false;
    statement->CloseCursor();
    return true;
}

bool COdbcConnection::Begin() {
    if (m_inTransaction || !m_connected)
        return false;
    // ODBC has no call to begin a transaction: with autocommit off, the next statement starts one,
    // which lasts until SQLEndTran.
    if (!Ok(SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT,
                              reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0))) {
        IZAV_TRACE(TRACE_ERROR,
                   "COdbcConnection::Begin failed: " + OdbcDiagnostic(SQL_HANDLE_DBC, m_dbc));
        return false;
    }
    m_inTransaction = true;
    return true;
}

bool COdbcConnection::EndTransaction(SQLSMALLINT completion) {
    if (!m_inTransaction)
        return false;
    // Results still open end here, so a caller in the middle of one gets false from its next
    // Fetch.
    for (auto& [sql, statement] : m_statements)
        statement->CloseCursor();
    const bool ended = Ok(SQLEndTran(SQL_HANDLE_DBC, m_dbc, completion));
    if (!ended) {
        // Read before the rollback below, which would replace the diagnostic on the same handle.
        const std::string diagnostic = OdbcDiagnostic(SQL_HANDLE_DBC, m_dbc);
        IZAV_TRACE(TRACE_ERROR, "COdbcConnection::EndTransaction failed: " + diagnostic);
        NoteFailure(diagnostic);
        // A commit that did not land must not land later, when autocommit
        // comes back on.
        if (completion == SQL_COMMIT)
            SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
    }
    // Done whether or not the end succeeded, so a new Begin is possible after a failed commit; the
    // caller learns of the failure from the result.
    SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                      0);
    m_inTransaction = false;
    return ended;
}

bool COdbcConnection::Commit() {
    return EndTransaction(SQL_COMMIT);
}

void COdbcConnection::Rollback() {
    EndTransaction(SQL_ROLLBACK);
}

COdbcConnection* Odbc(ICodeDatabase* database) {
    return dynamic_cast<COdbcConnection*>(database);
}
