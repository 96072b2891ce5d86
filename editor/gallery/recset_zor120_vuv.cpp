#include "editor/gallery/recset_zor120_vuv.h"

#include <sqlext.h>

#include "editor/gallery/odbc_connection.h"
#include "editor/model/trace_log.h"
#include "platform/codepage.h"

namespace {

bool Ok(SQLRETURN r) {
    return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO;
}

// The record set's 20 columns over its seven tables; FUN_NAME is column 20.
constexpr const char* kSelect =
    "SELECT BR_ID, BR_VUV_ID, BR_NAME, CSBR_ID, CSBR_DEVBR_ID, CSBR_CDS_ID, CDS_ID, "
    "CDS_VUV_ID, CDS_NAME, DEVBR_ID, DEVBR_DEV_ID, DEVBR_BR_ID, DEV_ID, DEV_VUV_ID, "
    "DEV_NAME, FUNCDS_CSBR_ID, FUNCDS_FUN_ID, FUN_ID, FUN_VUV_ID, [FUN_NAME] "
    "FROM BRANDS, CODESET_BRAND, CODESETS, DEVICE_BRAND, DEVICES, FUNCTION_CODESET, FUNCTIONS";
constexpr SQLUSMALLINT kFunNameColumn = 20;

// The stored-function filter; the four numbers are bound, never formatted in.
constexpr const char* kStoredFunctionFilter =
    " WHERE DEV_VUV_ID = ? AND BR_VUV_ID = ? AND CDS_VUV_ID = ? AND FUN_VUV_ID = ? AND "
    "DEV_ID = DEVBR_DEV_ID AND BR_ID = DEVBR_BR_ID AND CSBR_DEVBR_ID = DEVBR_ID AND "
    "CSBR_CDS_ID = CDS_ID AND CSBR_ID = FUNCDS_CSBR_ID AND FUN_ID = FUNCDS_FUN_ID";

// Names are bound as at most 255 characters.
constexpr SQLLEN kNameCapacity = 256;

} // namespace

CRecSetZOR120_VUV::CRecSetZOR120_VUV(SQLHDBC connection) : m_dbc(connection) {}

CRecSetZOR120_VUV::~CRecSetZOR120_VUV() {
    Close();
}

void CRecSetZOR120_VUV::SetStoredFunctionFilter(int device, int brand, int codeSet, int function) {
    m_params = {device, brand, codeSet, function};
    m_filterSet = true;
}

bool CRecSetZOR120_VUV::Open() {
    IZAV_TRACE_FN("CRecSetZOR120_VUV::Open");
    Close();
    if (m_dbc == SQL_NULL_HDBC || !Ok(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt))) {
        m_stmt = SQL_NULL_HSTMT;
        return false;
    }
    std::string sql = kSelect;
    if (m_filterSet)
        sql += kStoredFunctionFilter;
    bool ok = Ok(SQLPrepare(m_stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS));
    for (SQLUSMALLINT i = 0; ok && m_filterSet && i < m_params.size(); ++i)
        ok = Ok(SQLBindParameter(m_stmt, i + 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                 &m_params[i], 0, nullptr));
    ok = ok && Ok(SQLExecute(m_stmt));
    if (!ok) {
        IZAV_TRACE(TRACE_ERROR,
                   "CRecSetZOR120_VUV::Open failed: " + OdbcDiagnostic(SQL_HANDLE_STMT, m_stmt));
        Close();
        return false;
    }
    const SQLRETURN fetched = SQLFetch(m_stmt);
    if (fetched == SQL_NO_DATA || !Ok(fetched)) {
        m_eof = true;
        return true;
    }
    m_eof = false;
    char name[kNameCapacity] = {};
    SQLLEN indicator = 0;
    if (Ok(SQLGetData(m_stmt, kFunNameColumn, SQL_C_CHAR, name, kNameCapacity, &indicator)) &&
        indicator != SQL_NULL_DATA) {
        name[kNameCapacity - 1] = '\0';
        // The database keeps UTF-8; model text is 8-bit.
        bool lossless = false;
        std::string converted = izav::Utf8ToCodePage(name, '?', &lossless);
        m_funName = lossless ? std::move(converted) : std::string(name);
    }
    return true;
}

void CRecSetZOR120_VUV::Close() {
    if (m_stmt != SQL_NULL_HSTMT) {
        SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
        m_stmt = SQL_NULL_HSTMT;
    }
    m_eof = true;
    m_funName.clear();
}
