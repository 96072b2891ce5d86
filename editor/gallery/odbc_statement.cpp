/*
 * Runs one prepared ODBC statement: it binds values, executes, steps through rows and reads
 * columns, converting text between the program's code page and the database's UTF-8. The order is
 * Execute, Fetch until false with the columns read in between, then CloseCursor. The driver keeps
 * pointers to the bound values, so their buffers are members and not locals. Failures in
 * preparing, binding, running and fetching go through Fail, which keeps the driver's text and
 * passes it to the owning connection.
 */
#include "editor/gallery/odbc_statement.h"

#include <strings.h>

#include <sqlext.h>

#include "editor/gallery/odbc_connection.h"
#include "editor/model/trace_log.h"
#include "platform/codepage.h"

namespace izav::db {

namespace {

// SQL_NO_DATA is no success here, so Execute and Fetch test for it before they call this.
bool Ok(SQLRETURN r) {
    return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO;
}

} // namespace

std::string CutText(std::string text, std::size_t maxChars) {
    // Model text has one byte per character, so a cut never splits one.
    if (text.size() > maxChars)
        text.resize(maxChars);
    return text;
}

CStatement::CStatement(SQLHDBC connection, const std::string& sql, COdbcConnection* owner)
    : m_owner(owner), m_sqlHead(sql.substr(0, 60)) {
    // Leading blanks are skipped and case is ignored, so "  select 1" counts as reading. A query
    // that starts with WITH counts as one that may write, which at worst makes the change stamp
    // move without need.
    const std::size_t start = sql.find_first_not_of(" \t\r\n");
    const std::string head = start == std::string::npos ? std::string() : sql.substr(start, 6);
    m_reads =
        strncasecmp(head.c_str(), "SELECT", 6) == 0 || strncasecmp(head.c_str(), "PRAGMA", 6) == 0;
    if (connection == SQL_NULL_HDBC || !Ok(SQLAllocHandle(SQL_HANDLE_STMT, connection, &m_stmt))) {
        m_stmt = SQL_NULL_HSTMT;
        return;
    }
    std::string text = sql;
    if (!Ok(SQLPrepare(m_stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS))) {
        // Fail reads the diagnostic from the handle, so it comes before the handle is freed. The
        // null handle then makes IsPrepared false and Execute refuse.
        Fail("prepare");
        SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
        m_stmt = SQL_NULL_HSTMT;
    }
}

CStatement::~CStatement() {
    if (m_stmt != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
}

// Returns false so that callers can end with it. NoteFailure may show a message box, so this can
// block until the user answers.
bool CStatement::Fail(const char* what) {
    m_error = OdbcDiagnostic(SQL_HANDLE_STMT, m_stmt);
    IZAV_TRACE(TRACE_ERROR,
               std::string("Statement ") + what + " failed (" + m_sqlHead + "...): " + m_error);
    if (m_owner)
        m_owner->NoteFailure(m_error);
    return false;
}

bool CStatement::Execute(std::initializer_list<Value> values) {
    return Execute(std::vector<Value>(values));
}

bool CStatement::Execute(const std::vector<Value>& values) {
    if (m_stmt == SQL_NULL_HSTMT)
        return false;
    CloseCursor();
    m_error.clear();
    // A database just found locked is not waited for again in the same
    // piece of work.
    if (m_owner && m_owner->RefusesStatements()) {
        m_error = "database is locked";
        return false;
    }
    // The driver reads the bound addresses only at SQLExecute, so each buffer gets its full size
    // before the loop; growing one later would leave earlier bindings pointing at freed memory.
    m_values = values;
    const std::size_t n = m_values.size();
    m_utf8.assign(n, std::string());
    m_ints.assign(n, 0);
    m_indicators.assign(n, 0);
    // Drops the bindings of the last run, which still point into the old buffers.
    SQLFreeStmt(m_stmt, SQL_RESET_PARAMS);
    for (std::size_t i = 0; i < n; ++i) {
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        SQLRETURN r = SQL_SUCCESS;
        Value& v = m_values[i];
        // The integer type is only a carrier here: the SQL_NULL_DATA indicator makes the value
        // NULL.
        if (std::holds_alternative<std::monostate>(v)) {
            m_indicators[i] = SQL_NULL_DATA;
            r = SQLBindParameter(m_stmt, number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                 &m_ints[i], 0, &m_indicators[i]);
        } else if (const int* iv = std::get_if<int>(&v)) {
            m_ints[i] = *iv;
            r = SQLBindParameter(m_stmt, number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                 &m_ints[i], 0, nullptr);
        } else if (double* dv = std::get_if<double>(&v)) {
            r = SQLBindParameter(m_stmt, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                                 dv, 0, nullptr);
        } else {
            // The indicator leaves out the terminator and the sizes include it: "abc" gives 3 and
            // 4.
            m_utf8[i] = CodePageToUtf8(std::get<std::string>(v));
            m_indicators[i] = static_cast<SQLLEN>(m_utf8[i].size());
            r = SQLBindParameter(m_stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                 m_utf8[i].size() + 1, 0, m_utf8[i].data(),
                                 static_cast<SQLLEN>(m_utf8[i].size() + 1), &m_indicators[i]);
        }
        if (!Ok(r))
            return Fail("bind");
    }
    // Whether or not it lands, a statement that may write makes what was
    // read before stale (COdbcConnection::ChangeStamp).
    if (!m_reads && m_owner)
        m_owner->NoteChange();
    const SQLRETURN r = SQLExecute(m_stmt);
    if (r == SQL_NO_DATA) { // a change that touched no row
        m_cursorOpen = true;
        return true;
    }
    if (!Ok(r))
        return Fail("execute");
    m_cursorOpen = true;
    return true;
}

// False means the end or an error; an error leaves the driver's text in GetError, which Execute
// had cleared.
bool CStatement::Fetch() {
    if (!m_cursorOpen)
        return false;
    const SQLRETURN r = SQLFetch(m_stmt);
    if (r == SQL_NO_DATA)
        return false;
    if (!Ok(r))
        return Fail("fetch");
    return true;
}

// Drops the result but keeps the statement prepared and its parameters bound, and may be called
// again without effect.
void CStatement::CloseCursor() {
    if (m_cursorOpen && m_stmt != SQL_NULL_HSTMT)
        SQLFreeStmt(m_stmt, SQL_CLOSE);
    m_cursorOpen = false;
}

long CStatement::RowCount() {
    SQLLEN count = 0;
    if (m_stmt == SQL_NULL_HSTMT || !Ok(SQLRowCount(m_stmt, &count)))
        return 0;
    return static_cast<long>(count);
}

// A failed read gives nothing, just as NULL does, and is not traced.
std::optional<int> CStatement::GetOptionalInt(SQLUSMALLINT column) {
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    if (!Ok(SQLGetData(m_stmt, column, SQL_C_SLONG, &value, sizeof(value), &indicator)) ||
        indicator == SQL_NULL_DATA)
        return std::nullopt;
    return static_cast<int>(value);
}

int CStatement::GetInt(SQLUSMALLINT column, int null) {
    return GetOptionalInt(column).value_or(null);
}

double CStatement::GetDouble(SQLUSMALLINT column, double null) {
    double value = 0;
    SQLLEN indicator = 0;
    if (!Ok(SQLGetData(m_stmt, column, SQL_C_DOUBLE, &value, sizeof(value), &indicator)) ||
        indicator == SQL_NULL_DATA)
        return null;
    return value;
}

std::string CStatement::GetText(SQLUSMALLINT column, std::size_t maxChars) {
    // Read the whole UTF-8 value, then convert and cut: cutting the bytes
    // first could split a character.
    std::string utf8;
    char buffer[1024];
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN r =
            SQLGetData(m_stmt, column, SQL_C_CHAR, buffer, sizeof(buffer), &indicator);
        if (r == SQL_NO_DATA || !Ok(r) || indicator == SQL_NULL_DATA)
            break;
        // A long value comes in pieces, each with a terminator, so the buffer carries 1023 bytes
        // of text. The indicator tells what was left before the call: a text of 1500 bytes reports
        // 1500, then 477.
        const std::size_t got = (indicator == SQL_NO_TOTAL || indicator >= SQLLEN(sizeof(buffer)))
                                    ? sizeof(buffer) - 1
                                    : static_cast<std::size_t>(indicator);
        utf8.append(buffer, got);
        // Anything but SQL_SUCCESS here means that more is waiting. A UTF-8 character takes at
        // most four bytes, so for 255 characters the bound of 4 * 255 + 8 = 1028 bytes is enough.
        if (r == SQL_SUCCESS)
            break;
        // A text far beyond any limit is not read to its end.
        if (utf8.size() > 4 * maxChars + 8)
            break;
    }
    return CutText(Utf8ToCodePage(utf8, '?'), maxChars);
}

} // namespace izav::db
