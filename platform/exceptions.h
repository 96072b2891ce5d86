// Exceptions that stand in for the class library's file, archive and database
// exceptions. They are thrown only where file, archive or database work is
// done and caught there; nothing else in the editor throws.
#pragma once

#include <stdexcept>
#include <string>

// A file could not be opened, read, written or removed.
class CFileException : public std::runtime_error {
public:
    enum Cause { generic = 1, fileNotFound, badPath, accessDenied, diskFull, endOfFile };
    CFileException(Cause cause, std::string fileName, const std::string& what)
        : std::runtime_error(what), m_cause(cause), m_fileName(std::move(fileName)) {}
    Cause GetCause() const { return m_cause; }
    const std::string& GetFileName() const { return m_fileName; }

private:
    Cause m_cause;
    std::string m_fileName;
};

// An archive (ZIP) could not be read or written: damaged, truncated, unsafe entry.
class CArchiveException : public std::runtime_error {
public:
    CArchiveException(std::string fileName, const std::string& what)
        : std::runtime_error(what), m_fileName(std::move(fileName)) {}
    const std::string& GetFileName() const { return m_fileName; }

private:
    std::string m_fileName;
};

// A database call failed; the text is the driver's diagnostic.
class CDBException : public std::runtime_error {
public:
    CDBException(std::string state, const std::string& what)
        : std::runtime_error(what), m_state(std::move(state)) {}
    const std::string& GetSqlState() const { return m_state; }

private:
    std::string m_state;
};
