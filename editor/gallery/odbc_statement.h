// Prepared statements on an open COdbcConnection. Every value a statement
// needs is bound as a parameter in the order of its '?'; no SQL text is ever
// built from a value. Results are fetched whole into rows before the caller
// sees them, so a caller may delete from the tables it walks; a query that
// wants one row says LIMIT 1 in its text.
//
// Text crosses this layer as model text (8-bit, system code page); the
// database keeps UTF-8. A fetched text the code page cannot hold keeps its
// '?' form, and one longer than its limit is cut to whole characters.
#pragma once

#include <sql.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class COdbcConnection;

namespace izav::db {

// One bound value: SQL NULL, a 32-bit integer, a double or model text.
using Value = std::variant<std::monostate, int, double, std::string>;

// Texts are bound and read as at most this many characters.
inline constexpr std::size_t kMaxText = 255;

// One prepared statement. It lives on its connection (see
// COdbcConnection::Statement) and is reused with new values.
class CStatement {
public:
    // `owner`, when given, hears of every failure (see COdbcConnection::NoteFailure).
    CStatement(SQLHDBC connection, const std::string& sql, COdbcConnection* owner = nullptr);
    ~CStatement();
    CStatement(const CStatement&) = delete; // owns its statement handle
    CStatement& operator=(const CStatement&) = delete;

    bool IsPrepared() const { return m_stmt != SQL_NULL_HSTMT; }

    // Binds `values` to the '?' in order and runs the statement. False (with
    // the driver's text traced) when it could not be run.
    bool Execute(std::initializer_list<Value> values);
    bool Execute(const std::vector<Value>& values);
    // The next row of the result; false at its end or on an error.
    bool Fetch();
    // Ends the current result.
    void CloseCursor();
    // The rows the last Execute changed (inserts, updates, deletes).
    long RowCount();

    // Columns of the current row, from 1. NULL reads as `null`.
    int GetInt(SQLUSMALLINT column, int null = -1);
    double GetDouble(SQLUSMALLINT column, double null = -1.0);
    std::optional<int> GetOptionalInt(SQLUSMALLINT column);
    std::string GetText(SQLUSMALLINT column, std::size_t maxChars = kMaxText);

    // The driver's text of the last failure.
    const std::string& GetError() const { return m_error; }

private:
    bool Fail(const char* what);

    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    COdbcConnection* m_owner = nullptr;
    std::string m_sqlHead; // the start of the text, for the trace
    bool m_reads = false;  // a SELECT or PRAGMA: running it changes nothing
    std::string m_error;
    // Parameter buffers; they stay put until the next Execute.
    std::vector<Value> m_values;
    std::vector<std::string> m_utf8;
    std::vector<SQLINTEGER> m_ints;
    std::vector<SQLLEN> m_indicators;
    bool m_cursorOpen = false;
};

// Reads every row of a statement run with `values` through `read`; nothing
// when the statement could not be run.
template <typename Row, typename Reader>
std::optional<std::vector<Row>> QueryRows(CStatement& statement,
                                          std::initializer_list<Value> values, Reader read) {
    if (!statement.Execute(values))
        return std::nullopt;
    std::vector<Row> rows;
    while (statement.Fetch())
        rows.push_back(read(statement));
    statement.CloseCursor();
    return rows;
}

// Model text cut to `maxChars` characters (bytes of the code page).
std::string CutText(std::string text, std::size_t maxChars = kMaxText);

} // namespace izav::db
