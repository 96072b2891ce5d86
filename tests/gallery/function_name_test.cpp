// The document's function-name lookup against a real IR code database: a
// SQLite file through the SQLite ODBC driver, opened the way the
// application opens it.
#include <gtest/gtest.h>

#include "editor/documents/doc_riv4100.h"
#include "editor/gallery/ce_database.h"
#include "support/documents/fake_services.h"
#include "support/gallery/ir_code_db_fixture.h"
#include "support/scripted_notifier.h"
#include "support/temp_home.h"

using izav::test::FakeApplication;
using izav::test::IrCodeDbFixture;

namespace {

// A lookup in CDocRIV4100 asks the fake application for a database, and that request ends in the
// fixture's own CCeDatabase. Members are destroyed in reverse order, so database goes first, while
// the temporary home still exists.
class FunctionNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(IrCodeDbFixture::DriverInstalled()) << "scripts/install-deps installs it";
        // The lambda keeps a pointer to this fixture, so it must not be called once the fixture is
        // gone.
        app.openDatabase = [this](const std::string& connect) {
            return database.OpenDatabase(connect);
        };
        app.database = nullptr;
    }
    // Packs three plain numbers into their id classes. The function id is not part of the key and
    // goes to GetFunctionName separately.
    CExtendedData Data(int device, int brand, int codeSet) {
        CExtendedData data;
        CDeviceID d;
        d.SetDeviceId(device);
        CBrandID b;
        b.SetBrandId(brand);
        CCodeSetID c;
        c.SetCodeSetId(codeSet);
        data.SetDeviceId(d);
        data.SetBrandId(b);
        data.SetCodeSetId(c);
        return data;
    }

    izav::test::TempHome home;
    izav::test::ScriptedNotifier prompt;
    FakeApplication app;
    CCeDatabase database;
};

TEST_F(FunctionNameTest, AStoredFunctionGivesItsName) {
    IrCodeDbFixture fixture;
    ASSERT_TRUE(fixture.Create({{5, "Power"}, {6, "Vol +"}}));
    CDocRIV4100 doc;
    EXPECT_EQ(doc.GetFunctionName(Data(13, 347, 9000), 5), "Power");
    EXPECT_EQ(doc.GetFunctionName(Data(13, 347, 9000), 6), "Vol +");
    // The whole text is compared, so a change in the order or spelling of its parts fails here.
    EXPECT_EQ(app.lastConnectText, "ODBC;UID=Admin;PWD=k2Rw7Tq8;DSN=RIV4100DAT");
    EXPECT_TRUE(prompt.History().empty());
}

TEST_F(FunctionNameTest, NoMatchingRowGivesAnEmptyName) {
    IrCodeDbFixture fixture;
    ASSERT_TRUE(fixture.Create({{5, "Power"}}));
    CDocRIV4100 doc;
    // Function 99 is not stored. In the next call device 14 differs from the 13 that matched
    // above, and then -1 stands in all four places.
    EXPECT_EQ(doc.GetFunctionName(Data(13, 347, 9000), 99), "");
    EXPECT_EQ(doc.GetFunctionName(Data(14, 347, 9000), 5), "");
    EXPECT_EQ(doc.GetFunctionName(Data(-1, -1, -1), -1), "");
}

TEST_F(FunctionNameTest, AMissingDatabaseGivesAnEmptyNameWithoutAMessage) {
    IrCodeDbFixture fixture; // the data source names a file that does not exist
    CDocRIV4100 doc;
    EXPECT_EQ(doc.GetFunctionName(Data(13, 347, 9000), 5), "");
    EXPECT_TRUE(prompt.History().empty());
}

} // namespace
