// What the documents use of the IR code database: the open connection and
// the code-set record set (CRecSetZOR120_VUV) that turns a stored device,
// brand, code set and function number into the function's name. The values
// are handed over as numbers and bound as statement parameters by the
// implementation; no caller ever passes SQL text.
#pragma once

#include <memory>
#include <string>

// The code-set record set over the IR code database tables.
class ICodeSetRecordSet {
public:
    virtual ~ICodeSetRecordSet() = default;

    // The filter of the stored-function query: the rows of the function with
    // these external numbers (device type, brand, code set, function).
    virtual void SetStoredFunctionFilter(int device, int brand, int codeSet, int function) = 0;
    // Runs the query; false when it could not be run.
    virtual bool Open() = 0;
    // True when there is no current row.
    virtual bool IsEOF() const = 0;
    // The column [FUN_NAME] of the current row (8-bit text).
    virtual std::string GetFunName() const = 0;
    virtual void Close() = 0;
};

// An open IR code database connection.
class ICodeDatabase {
public:
    virtual ~ICodeDatabase() = default;
    // A new record set on this connection (not yet open); null when none can be made.
    virtual std::unique_ptr<ICodeSetRecordSet> CreateCodeSetRecordSet() = 0;
};
