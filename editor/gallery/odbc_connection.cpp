#include "editor/gallery/odbc_connection.h"

#include <sqlext.h>

#include <cstring>
#include <vector>

#include "editor/gallery/recset_zor120_vuv.h"
#include "editor/model/trace_log.h"

namespace {

bool Ok(SQLRETURN r) {
    return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO;
}

// Connect texts hold a password: overwrite every copy before it is freed.
void Wipe(std::vector<SQLCHAR>& buffer) {
    volatile SQLCHAR* p = buffer.data();
    for (size_t i = 0; i < buffer.size(); ++i)
        p[i] = 0;
}

} // namespace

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
    if (m_connected)
        SQLDisconnect(m_dbc);
    if (m_dbc != SQL_NULL_HDBC)
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    if (m_env != SQL_NULL_HENV)
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
}

std::unique_ptr<COdbcConnection> COdbcConnection::Connect(const std::string& connectText) {
    IZAV_TRACE_FN("COdbcConnection::Connect");
    std::unique_ptr<COdbcConnection> c(new COdbcConnection);
    if (!Ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &c->m_env)))
        return nullptr;
    SQLSetEnvAttr(c->m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!Ok(SQLAllocHandle(SQL_HANDLE_DBC, c->m_env, &c->m_dbc)))
        return nullptr;

    // The class library's "ODBC;" prefix is not part of the driver's syntax.
    std::string text = connectText;
    if (text.size() >= 5 && strncasecmp(text.c_str(), "ODBC;", 5) == 0)
        text.erase(0, 5);
    std::vector<SQLCHAR> in(text.begin(), text.end());
    in.push_back(0);
    std::fill(text.begin(), text.end(), '\0');
    std::vector<SQLCHAR> out(1024, 0);
    SQLSMALLINT outLength = 0;
    const SQLRETURN r =
        SQLDriverConnect(c->m_dbc, nullptr, in.data(), SQL_NTS, out.data(),
                         static_cast<SQLSMALLINT>(out.size()), &outLength, SQL_DRIVER_NOPROMPT);
    Wipe(in);
    Wipe(out);
    if (!Ok(r)) {
        IZAV_TRACE(TRACE_ERROR,
                   "COdbcConnection::Connect failed: " + OdbcDiagnostic(SQL_HANDLE_DBC, c->m_dbc));
        return nullptr;
    }
    c->m_connected = true;
    return c;
}

std::unique_ptr<ICodeSetRecordSet> COdbcConnection::CreateCodeSetRecordSet() {
    return std::make_unique<CRecSetZOR120_VUV>(m_dbc);
}
