/*
 * Answers one lookup: the filter stores four numbers, and Open runs the query with them and keeps
 * the row found, if any, until Close or the next Open.
 */
#include "editor/gallery/recset_zor120_vuv.h"

#include "editor/gallery/ircode_database.h"
#include "editor/gallery/odbc_connection.h"
#include "editor/model/trace_log.h"

void CRecSetZOR120_VUV::SetStoredFunctionFilter(int device, int brand, int codeSet, int function) {
    m_params[0] = device;
    m_params[1] = brand;
    m_params[2] = codeSet;
    m_params[3] = function;
    m_filterSet = true;
}

bool CRecSetZOR120_VUV::Open() {
    IZAV_TRACE_FN("CRecSetZOR120_VUV::Open");
    // The earlier row goes first, so IsEOF is true when no query runs.
    Close();
    // Without a filter there is no question to answer: no row.
    if (!m_connection || !m_filterSet)
        return m_connection != nullptr;
    m_row = izav::ircode::InternalIdsOfFunction(m_connection, m_params[0], m_params[1], m_params[2],
                                                m_params[3]);
    return true;
}
