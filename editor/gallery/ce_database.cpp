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
        return "The gallery can neither show nor keep buttons and bitmaps";
    if (::strcasecmp(dsn.c_str(), izav::kImportDsn) == 0)
        return "The gallery cannot be imported from it";
    if (::strcasecmp(dsn.c_str(), izav::kIrCodeDsn) == 0)
        return "IR codes cannot be chosen from the database";
    return "Its contents cannot be used";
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
    std::string reason;
    const bool named = ReadDSNDataFromRegistry();
    if (!named) {
        reason = "The data source " + dsn + " is not set up";
    } else if (reason = WhyNotOnDisk(std::filesystem::path(m_directory) / m_name); reason.empty()) {
        // Whatever the driver does, the caller gets a connection or none.
        try {
            m_connection = COdbcConnection::Connect(connectText, &reason);
        } catch (const std::exception& e) {
            IZAV_TRACE(TRACE_ERROR, std::string("CCeDatabase::OpenDatabase: ") + e.what());
            m_connection.reset();
            reason = e.what();
        }
    }
    const std::string shownName = (std::filesystem::path(m_directory) / m_name).string();
    if (!m_connection) {
        // The import database exists only while an import runs, which says
        // itself when an archive brought none.
        std::error_code ec;
        const bool importAbsent = ::strcasecmp(dsn.c_str(), izav::kImportDsn) == 0 && named &&
                                  !std::filesystem::exists(shownName, ec);
        if (!importAbsent)
            TellOpenFailure(dsn, named ? shownName : std::string(), reason);
        return nullptr;
    }
    m_toldFailure.clear();
    m_connection->SetUserFacingName(shownName, WhatFailsWithout(dsn));
    return m_connection.get();
}

// Callers open on demand, some at every look-up: the same failure is told
// once, until the database opens again.
void CCeDatabase::TellOpenFailure(const std::string& dsn, const std::string& file,
                                  const std::string& reason) {
    const std::string detail =
        (file.empty() ? reason : file + ": " + reason) + ".\n" + WhatFailsWithout(dsn) + ".";
    IZAV_TRACE(TRACE_ERROR, "CCeDatabase::OpenDatabase: " + dsn + ": " + detail);
    if (detail == m_toldFailure)
        return;
    m_toldFailure = detail;
    const std::string text = izav::LoadString(izav::IDS_DATABASE_OPEN_FAILED) + "\n" + detail;
    izav::Notifier().MessageBox(text, izav::MsgButtons::OK, izav::MsgIcon::Error);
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
