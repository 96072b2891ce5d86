#include "editor/gallery/ce_database.h"

#include <odbcinst.h>

#include <strings.h>

#include <filesystem>
#include <system_error>

#include "editor/gallery/connect_texts.h"
#include "editor/gallery/odbc_connection.h"
#include "editor/model/trace_log.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"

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
        return "The gallery can neither show nor keep buttons and bitmaps";
    if (::strcasecmp(dsn.c_str(), izav::kImportDsn) == 0)
        return "The gallery cannot be imported from it";
    if (::strcasecmp(dsn.c_str(), izav::kIrCodeDsn) == 0)
        return "IR codes cannot be chosen from the database";
    return "Its contents cannot be used";
}

} // namespace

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
    if (!IsDBOnDisk())
        return nullptr;
    // Whatever the driver does, the caller gets a connection or none.
    try {
        m_connection = COdbcConnection::Connect(connectText);
    } catch (const std::exception& e) {
        IZAV_TRACE(TRACE_ERROR, std::string("CCeDatabase::OpenDatabase: ") + e.what());
        m_connection.reset();
    }
    if (!m_connection) {
        izav::Notifier().MessageBox(izav::IDS_DATABASE_OPEN_FAILED, izav::MsgButtons::OK);
        return nullptr;
    }
    m_connection->SetUserFacingName((std::filesystem::path(m_directory) / m_name).string(),
                                    WhatFailsWithout(dsn));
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
    if (!ReadDSNDataFromRegistry())
        return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(m_directory) / m_name, ec);
}
