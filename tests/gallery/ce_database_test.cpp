/*
 * Exercises opening, querying and closing the IR code database through CCeDatabase, and the
 * parsing of its connect texts. A fixture registers the data source, and the file exists only once
 * Create has run, so each test chooses which state it opens. Look-ups go through the pointer
 * OpenDatabase returned, while the CCeDatabase is still in scope. The parsing cases need neither
 * driver nor file.
 */
#include "editor/gallery/ce_database.h"

#include <gtest/gtest.h>

#include <climits>

#include "support/case_names.h"
#include "support/gallery/ir_code_db_fixture.h"
#include "support/scripted_notifier.h"

using izav::test::IrCodeDbFixture;
using izav::test::ScriptedNotifier;

namespace {

constexpr const char* kConnect = "ODBC;UID=Admin;PWD=k2Rw7Tq8;DSN=RIV4100DAT";

std::string Lookup(ICodeDatabase* db, int device, int brand, int codeSet, int function) {
    std::unique_ptr<ICodeSetRecordSet> records = db->CreateCodeSetRecordSet();
    records->SetStoredFunctionFilter(device, brand, codeSet, function);
    EXPECT_TRUE(records->Open());
    const std::string name = records->IsEOF() ? "<none>" : records->GetFunName();
    records->Close();
    return name;
}

class CeDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(IrCodeDbFixture::DriverInstalled()) << "scripts/install-deps installs it";
    }
    ScriptedNotifier prompt;
};

TEST_F(CeDatabaseTest, FindsAStoredFunctionByItsExternalNumbers) {
    IrCodeDbFixture fixture;
    ASSERT_TRUE(fixture.Create({{5, "Power"}, {6, "Mute"}}));
    CCeDatabase database;
    ICodeDatabase* db = database.OpenDatabase(kConnect);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(database.GetDSN(), "RIV4100DAT");
    EXPECT_EQ(database.GetDatabaseName(), "ircodes.db");
    EXPECT_EQ(Lookup(db, 13, 347, 9000, 5), "Power");
    EXPECT_EQ(Lookup(db, 13, 347, 9000, 6), "Mute");
    EXPECT_EQ(Lookup(db, 13, 347, 9000, 7), "<none>"); // the code set lacks it
    EXPECT_EQ(Lookup(db, 14, 347, 9000, 5), "<none>"); // another device's code set
    EXPECT_TRUE(prompt.History().empty());
}

TEST_F(CeDatabaseTest, NumbersAreBoundNotSpliced) {
    IrCodeDbFixture fixture;
    ASSERT_TRUE(fixture.Create({{5, "Power"}}));
    CCeDatabase database;
    ICodeDatabase* db = database.OpenDatabase(kConnect);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(Lookup(db, INT_MIN, INT_MAX, -1, 0), "<none>");
}

TEST_F(CeDatabaseTest, AMissingDatabaseFileIsNotOpenedAndNotReported) {
    IrCodeDbFixture fixture; // registered, file never made
    CCeDatabase database;
    EXPECT_EQ(database.OpenDatabase(kConnect), nullptr);
    EXPECT_EQ(database.GetDatabase(), nullptr);
    EXPECT_TRUE(prompt.History().empty());
    // SQLite by default creates a missing file on opening it, so a failed attempt must not leave
    // an empty database behind.
    EXPECT_FALSE(std::filesystem::exists(fixture.File()));
}

TEST_F(CeDatabaseTest, AnUnregisteredSourceOrNoDsnOpensNothing) {
    IrCodeDbFixture fixture;
    ASSERT_TRUE(fixture.Create({{5, "Power"}}));
    CCeDatabase database;
    EXPECT_EQ(database.OpenDatabase("ODBC;UID=Admin;PWD=x;DSN=OTHER"), nullptr);
    EXPECT_EQ(database.OpenDatabase("ODBC;UID=Admin;PWD=x"), nullptr);
    EXPECT_TRUE(prompt.History().empty());
}

TEST_F(CeDatabaseTest, OpeningAgainClosesTheFirstConnection) {
    IrCodeDbFixture fixture;
    ASSERT_TRUE(fixture.Create({{5, "Power"}}));
    CCeDatabase database;
    ASSERT_NE(database.OpenDatabase(kConnect), nullptr);
    ICodeDatabase* second = database.OpenDatabase(kConnect);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(database.GetDatabase(), second);
    database.CloseDatabase();
    EXPECT_EQ(database.GetDatabase(), nullptr);
    // Closing with nothing open must do no harm.
    database.CloseDatabase();
}

struct DsnCase {
    const char* connect;
    const char* dsn;
};
class CeDatabaseDsn : public ::testing::TestWithParam<DsnCase> {};

// The key counts only at the start of a part, in either case and with blanks around it: XDSN is
// passed over, and in "PWD=a DSN=b" the rest belongs to PWD, giving "". Braces keep a semicolon
// inside the value, and the first of two DSN parts wins.
TEST_P(CeDatabaseDsn, TakesTheTextAfterDsnUpToTheNextSemicolon) {
    EXPECT_EQ(CCeDatabase::ParseDSN(GetParam().connect), GetParam().dsn);
}
INSTANTIATE_TEST_SUITE_P(
    Texts, CeDatabaseDsn,
    ::testing::Values(DsnCase{"ODBC;UID=Admin;PWD=p;DSN=RIV4100DAT", "RIV4100DAT"},
                      DsnCase{"ODBC;DSN=A;UID=Admin", "A"}, DsnCase{"DSN=", ""},
                      DsnCase{"ODBC;UID=x", ""}, DsnCase{"odbc;dsn=lower;uid=x", "lower"},
                      DsnCase{" Dsn = Spaced ;PWD=p", "Spaced"},
                      DsnCase{"ODBC;XDSN=wrong;DSN=right", "right"},
                      DsnCase{"PWD=a DSN=b;UID=x", ""}, DsnCase{"DSN={a;b};UID=x", "a;b"},
                      DsnCase{"DSN=first;DSN=second", "first"}),
    izav::test::CaseName);

} // namespace
