// The code-set record set of the documents' function-name lookup: the
// stored-function query over the seven IR code database tables, its four
// external numbers bound as statement parameters.
#pragma once

#include <optional>
#include <string>

#include "editor/documents/code_database.h"
#include "editor/gallery/ircode_rows.h"

class COdbcConnection;

class CRecSetZOR120_VUV : public ICodeSetRecordSet {
public:
    explicit CRecSetZOR120_VUV(COdbcConnection* connection) : m_connection(connection) {}

    void SetStoredFunctionFilter(int device, int brand, int codeSet, int function) override;
    bool Open() override;
    bool IsEOF() const override { return !m_row; }
    std::string GetFunName() const override { return m_row ? m_row->FUN_NAME : std::string(); }
    void Close() override { m_row.reset(); }

    // The current row (internal ids and the function's name), if any.
    const std::optional<CRecSetZOR120_VUVRow>& GetRow() const { return m_row; }

private:
    COdbcConnection* m_connection;
    int m_params[4] = {};
    bool m_filterSet = false;
    std::optional<CRecSetZOR120_VUVRow> m_row;
};
