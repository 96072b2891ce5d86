// The code-set record set over the seven IR code database tables (20
// columns), with the stored-function filter as bound statement parameters.
#pragma once

#include <sql.h>

#include <array>
#include <string>

#include "editor/documents/code_database.h"

class CRecSetZOR120_VUV : public ICodeSetRecordSet {
public:
    explicit CRecSetZOR120_VUV(SQLHDBC connection);
    ~CRecSetZOR120_VUV() override;
    CRecSetZOR120_VUV(const CRecSetZOR120_VUV&) = delete;
    CRecSetZOR120_VUV& operator=(const CRecSetZOR120_VUV&) = delete;

    void SetStoredFunctionFilter(int device, int brand, int codeSet, int function) override;
    bool Open() override;
    bool IsEOF() const override { return m_eof; }
    std::string GetFunName() const override { return m_funName; }
    void Close() override;

private:
    SQLHDBC m_dbc;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    std::array<SQLINTEGER, 4> m_params{};
    bool m_filterSet = false;
    bool m_eof = true;
    std::string m_funName;
};
