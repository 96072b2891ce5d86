// A tiny IR code database for one test: a SQLite file reached through the
// SQLite ODBC driver, registered as the current user's data source
// "RIV4100DAT" in a private ODBCINI file. The tables are made and filled
// through ODBC itself, so the test needs nothing but the driver.
#pragma once

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_home.h"

namespace izav::test {

inline constexpr const char* kSqliteOdbcDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

class IrCodeDbFixture {
public:
    // Registers the data source; the database file is made by Create().
    explicit IrCodeDbFixture(const std::string& dsn = "RIV4100DAT")
        : m_dir(MakeTempDir("ircodedb")), m_dsn(dsn) {
        m_file = m_dir / "ircodes.db";
        m_ini = m_dir / "odbc.ini";
        std::ofstream(m_ini) << "[" << dsn << "]\nDriver=" << kSqliteOdbcDriver
                             << "\nDatabase=" << m_file.string() << "\n";
        if (const char* old = std::getenv("ODBCINI")) {
            m_hadIni = true;
            m_oldIni = old;
        }
        setenv("ODBCINI", m_ini.c_str(), 1);
        FlushOdbcIniCache();
    }
    ~IrCodeDbFixture() {
        if (m_hadIni)
            setenv("ODBCINI", m_oldIni.c_str(), 1);
        else
            unsetenv("ODBCINI");
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    IrCodeDbFixture(const IrCodeDbFixture&) = delete;
    IrCodeDbFixture& operator=(const IrCodeDbFixture&) = delete;

    // unixODBC keeps what it read of the ini files; a write through it drops
    // that, so the next connect reads this test's file (deleting a section
    // that does not exist writes nothing).
    static void FlushOdbcIniCache() {
        SQLWritePrivateProfileString("izav-no-such-section", nullptr, nullptr, "odbc.ini");
    }

    const std::filesystem::path& File() const { return m_file; }
    static bool DriverInstalled() { return std::filesystem::exists(kSqliteOdbcDriver); }

    // Makes the seven tables with one device type (external 13), brand (347),
    // code set (9000) and the functions given as (external id, name).
    bool Create(const std::vector<std::pair<int, std::string>>& functions) {
        std::vector<std::string> sql = {
            "CREATE TABLE DEVICES (DEV_ID INTEGER, DEV_VUV_ID INTEGER, DEV_NAME TEXT)",
            "CREATE TABLE BRANDS (BR_ID INTEGER, BR_VUV_ID INTEGER, BR_NAME TEXT)",
            "CREATE TABLE CODESETS (CDS_ID INTEGER, CDS_VUV_ID INTEGER, CDS_NAME TEXT)",
            "CREATE TABLE FUNCTIONS (FUN_ID INTEGER, FUN_VUV_ID INTEGER, FUN_NAME TEXT)",
            "CREATE TABLE DEVICE_BRAND (DEVBR_ID INTEGER, DEVBR_DEV_ID INTEGER, DEVBR_BR_ID "
            "INTEGER)",
            "CREATE TABLE CODESET_BRAND (CSBR_ID INTEGER, CSBR_DEVBR_ID INTEGER, CSBR_CDS_ID "
            "INTEGER)",
            "CREATE TABLE FUNCTION_CODESET (FUNCDS_CSBR_ID INTEGER, FUNCDS_FUN_ID INTEGER)",
            "INSERT INTO DEVICES VALUES (1, 13, 'TV')",
            "INSERT INTO DEVICES VALUES (2, 14, 'VCR')",
            "INSERT INTO BRANDS VALUES (7, 347, 'Brand')",
            "INSERT INTO CODESETS VALUES (30, 9000, 'Set')",
            "INSERT INTO DEVICE_BRAND VALUES (100, 1, 7)",
            "INSERT INTO DEVICE_BRAND VALUES (101, 2, 7)",
            "INSERT INTO CODESET_BRAND VALUES (200, 100, 30)",
            "INSERT INTO CODESET_BRAND VALUES (201, 101, 30)",
        };
        int id = 500;
        for (const auto& [external, name] : functions) {
            ++id;
            sql.push_back("INSERT INTO FUNCTIONS VALUES (" + std::to_string(id) + ", " +
                          std::to_string(external) + ", '" + name + "')");
            sql.push_back("INSERT INTO FUNCTION_CODESET VALUES (200, " + std::to_string(id) + ")");
        }
        return Execute(sql);
    }

    // Runs the statements through ODBC, in order; false at the first failure.
    bool Execute(const std::vector<std::string>& statements) {
        SQLHENV env = SQL_NULL_HENV;
        SQLHDBC dbc = SQL_NULL_HDBC;
        bool ok = SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env));
        ok = ok && SQL_SUCCEEDED(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION,
                                               reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
        ok = ok && SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc));
        std::string connect = "DSN=" + m_dsn;
        ok = ok && SQL_SUCCEEDED(
                       SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(connect.data()),
                                        SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
        const bool connected = ok;
        for (const std::string& s : statements) {
            if (!ok)
                break;
            SQLHSTMT stmt = SQL_NULL_HSTMT;
            ok = SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt));
            std::string text = s;
            ok = ok && SQL_SUCCEEDED(
                           SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS));
            if (stmt != SQL_NULL_HSTMT)
                SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        }
        if (connected)
            SQLDisconnect(dbc);
        if (dbc != SQL_NULL_HDBC)
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (env != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, env);
        return ok;
    }

private:
    std::filesystem::path m_dir, m_file, m_ini;
    std::string m_dsn;
    bool m_hadIni = false;
    std::string m_oldIni;
};

} // namespace izav::test
