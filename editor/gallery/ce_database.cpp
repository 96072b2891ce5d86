#include "editor/gallery/ce_database.h"

#include <odbcinst.h>

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <system_error>

#include "editor/gallery/connect_texts.h"
#include "editor/gallery/odbc_connection.h"
#include "editor/model/trace_log.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"
#include "platform/string_table.h"

namespace {

// Reads one value of a data source from the current user's ODBC data
// sources only (a source registered for all users does not count).
std::string ReadUserDsnValue(const std::string& dsn, const char* key) {
    UWORD previous = ODBC_BOTH_DSN;
    SQLGetConfigMode(&previous);
    SQLSetConfigMode(ODBC_USER_DSN);
    char buffer[512] = {};
    SQLGetPrivateProfileString(dsn.c_str(), key, "", buffer, sizeof(buffer), "odbc.ini");
    SQLSetConfigMode(previous);
    buffer[sizeof(buffer) - 1] = '\0';
    return buffer;
}

// What the user cannot do while the source's database cannot be read.
std::string WhatFailsWithout(const std::string& dsn) {
    if (::strcasecmp(dsn.c_str(), izav::kGalleryDsn) == 0)
        return izav::LoadString(izav::IDS_GALLERY_DB_FAILS);
    if (::strcasecmp(dsn.c_str(), izav::kImportDsn) == 0)
        return izav::LoadString(izav::IDS_IMPORT_DB_FAILS);
    if (::strcasecmp(dsn.c_str(), izav::kIrCodeDsn) == 0)
        return izav::LoadString(izav::IDS_IRCODE_DB_FAILS);
    return izav::LoadString(izav::IDS_OTHER_DB_FAILS);
}

// Why `file` is no database file on disk; empty when it is one.
std::string WhyNotOnDisk(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return std::strerror(errno);
    if (S_ISDIR(st.st_mode))
        return "It is a folder";
    if (!S_ISREG(st.st_mode))
        return "It is not a regular file";
    return std::string();
}

// 61449 with the file (when the source names one), the reason and what the
// user cannot do without the database.
std::string OpenFailureText(const std::string& dsn, const std::string& file,
                            const std::string& reason) {
    return izav::LoadString(izav::IDS_DATABASE_OPEN_FAILED) + "\n" +
           (file.empty() ? reason : file + ": " + reason) + ".\n" + WhatFailsWithout(dsn) + ".";
}

} // namespace

namespace izav {

std::string DatabaseOpenFailure(const std::string& connectText) {
    CCeDatabase database;
    const std::string dsn = CCeDatabase::ParseDSN(connectText);
    if (dsn.empty())
        return std::string();
    database.SetDSN(dsn);
    if (!database.ReadDSNDataFromRegistry())
        return OpenFailureText(dsn, std::string(),
                               izav::FormatString(izav::IDS_DSN_NOT_SET_UP, dsn));
    const std::string file =
        (std::filesystem::path(database.GetDatabaseDirectory()) / database.GetDatabaseName())
            .string();
    const std::string reason = WhyNotOnDisk(file);
    return reason.empty() ? std::string() : OpenFailureText(dsn, file, reason);
}

} // namespace izav

CCeDatabase::CCeDatabase() = default;

CCeDatabase::~CCeDatabase() {
    IZAV_TRACE_FN("CCeDatabase::~CCeDatabase");
    m_connection.reset();
}

std::string CCeDatabase::ParseDSN(const std::string& connectText) {
    const auto pairs = izav::ParseConnectText(connectText);
    const auto it = pairs.find("DSN");
    return it == pairs.end() ? std::string() : it->second;
}

ICodeDatabase* CCeDatabase::OpenDatabase(const std::string& connectText) {
    IZAV_TRACE_FN("CCeDatabase::OpenDatabase");
    CloseDatabase();
    const std::string dsn = ParseDSN(connectText);
    if (dsn.empty())
        return nullptr;
    SetDSN(dsn);
    // A source or file that is not there is the caller's to tell (see
    // izav::DatabaseOpenFailure): many open on demand, at every look-up.
    if (!IsDBOnDisk())
        return nullptr;
    const std::string file = (std::filesystem::path(m_directory) / m_name).string();
    std::string reason;
    // Whatever the driver does, the caller gets a connection or none.
    try {
        m_connection = COdbcConnection::Connect(connectText, &reason);
    } catch (const std::exception& e) {
        IZAV_TRACE(TRACE_ERROR, std::string("CCeDatabase::OpenDatabase: ") + e.what());
        m_connection.reset();
        reason = e.what();
    }
    if (!m_connection) {
        const std::string text = OpenFailureText(dsn, file, reason);
        IZAV_TRACE(TRACE_ERROR, "CCeDatabase::OpenDatabase: " + text);
        // The same refusal is told once, until an open succeeds.
        if (text != m_toldFailure)
            izav::Notifier().MessageBox(izav::CMessageText::Composed(text), izav::MsgButtons::OK,
                                        izav::MsgIcon::Error);
        m_toldFailure = text;
        return nullptr;
    }
    m_toldFailure.clear();
    m_connection->SetUserFacingName(file, WhatFailsWithout(dsn));
    return m_connection.get();
}

void CCeDatabase::CloseDatabase() {
    IZAV_TRACE_FN("CCeDatabase::CloseDatabase");
    m_connection.reset();
}

ICodeDatabase* CCeDatabase::GetDatabase() {
    return m_connection.get();
}

bool CCeDatabase::ReadDSNDataFromRegistry() {
    IZAV_TRACE_FN("CCeDatabase::ReadDSNDataFromRegistry");
    if (m_dsn.empty())
        return false;
    // The SQLite driver names the file "Database"; other drivers say "DBQ".
    std::string path = ReadUserDsnValue(m_dsn, "Database");
    if (path.empty())
        path = ReadUserDsnValue(m_dsn, "DBQ");
    if (path.empty())
        return false;
    const size_t slash = path.find_last_of("/\\");
    m_directory = slash == std::string::npos ? std::string() : path.substr(0, slash);
    m_name = slash == std::string::npos ? path : path.substr(slash + 1);
    m_dsnDataRead = true;
    return true;
}

bool CCeDatabase::IsDBOnDisk() {
    IZAV_TRACE_FN("CCeDatabase::IsDBOnDisk");
    return ReadDSNDataFromRegistry() &&
           WhyNotOnDisk(std::filesystem::path(m_directory) / m_name).empty();
}
