// The IR code database's lists and translations on a small real database:
// two device types sharing a brand, a code set reachable through two
// device-type-and-brand pairs, and a code set without functions.
#include "editor/gallery/ircode_database.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "editor/gallery/odbc_connection.h"
#include "editor/gallery/recset_zor120_vuv.h"
#include "support/files/trace_capture.h"
#include "support/gallery/gallery_fixture.h"
#include "support/scripted_notifier.h"

namespace ir = izav::ircode;
using izav::test::GalleryFixture;

namespace {

// SetUp creates the database file from the installed schema plus a few rows, then opens it the way
// the application does. The tests hand db to the ir functions, which answer with lists or optional
// records; the fixture never deletes db itself.
class IrCodeDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GalleryFixture::DriverInstalled()) << "scripts/install-deps installs it";
        fx.RegisterSources();
        std::ifstream schema(GalleryFixture::InstallFolder() / "ircode.sql");
        std::string text((std::istreambuf_iterator<char>(schema)),
                         std::istreambuf_iterator<char>());
        std::vector<std::string> sql;
        // Cuts the schema at its semicolons and drops whatever follows the last one. Comments are
        // still in the text at this point, so neither a comment nor a value in the schema may
        // contain a semicolon.
        for (size_t at = 0, end; (end = text.find(';', at)) != std::string::npos; at = end + 1)
            sql.push_back(text.substr(at, end - at));
        // Erases from "--" to the end of the line and keeps the line break, so the statement after
        // it stays whole. In a last line without a break the erase runs to the end of the text.
        for (std::string& s : sql) // drop the comment lines
            while (s.find("--") != std::string::npos)
                s.erase(s.find("--"), s.find('\n', s.find("--")) - s.find("--"));
        // 300 characters in 600 bytes, longer than the 255 characters a name may have.
        std::string accents;
        for (int i = 0; i < 300; ++i)
            accents += "\xC3\xA9"; // é in UTF-8
        // Pair 10 is TV with Zeta, 11 TV with alpha, 12 VCR with Zeta. Code set S1 hangs on all
        // three, through the links 20, 23 and 21; S2 hangs on pair 10 through link 22. Functions
        // belong to such a link and not to the code set: 20 has power and Mute, 21 has Vol +, 23
        // has the two special names, and 22 has none.
        sql.insert(
            sql.end(),
            {
                "INSERT INTO DEVICES VALUES (1, 101, 'TV'), (2, 102, 'VCR'), (3, 103, 'Amp')",
                "INSERT INTO BRANDS VALUES (1, 301, 'Zeta'), (2, 302, 'alpha')",
                "INSERT INTO DEVICE_BRAND VALUES (10, 1, 1), (11, 1, 2), (12, 2, 1)",
                "INSERT INTO CODESETS VALUES (1, 9001, 'S1'), (2, 9002, 'S2')",
                "INSERT INTO CODESET_BRAND VALUES (20, 10, 1), (21, 12, 1), (22, 10, 2), (23, 11, "
                "1)",
                "INSERT INTO FUNCTIONS VALUES (1, 1, 'power'), (2, 2, 'Mute'), (3, 3, 'Vol +'), "
                "(4, 4, '\xE6\x97\xA5\xE6\x9C\xAC'), (5, 5, '" +
                    accents + "')",
                "INSERT INTO FUNCTION_CODESET VALUES (20, 1), (20, 2), (21, 3), (23, 4), (23, 5)",
            });
        // The rows go in through the file before the connection is opened, since that connection
        // refuses to write.
        ASSERT_TRUE(GalleryFixture::Exec(fx.AppFolder() / "Database" / "riv4100dat.db", sql));
        db = fx.ircode.OpenDatabase("ODBC;UID=Admin;PWD=k2Rw7Tq8;DSN=RIV4100DAT");
        ASSERT_NE(db, nullptr);
    }
    // Picks one text out of each row, in the order of the list. The row types differ from query to
    // query, so both the list and the picking function are template parameters.
    template <typename Rows, typename Name>
    static std::vector<std::string> Names(const Rows& rows, Name name) {
        std::vector<std::string> out;
        for (const auto& r : rows)
            out.push_back(name(r));
        return out;
    }
    using V = std::vector<std::string>;

    izav::test::ScriptedNotifier prompt;
    GalleryFixture fx;
    ICodeDatabase* db = nullptr;
};

TEST_F(IrCodeDatabaseTest, ListsFollowTheLinkTablesAndTheirSorts) {
    EXPECT_EQ(Names(ir::ReadDeviceTypes(db), [](auto& r) { return r.DEV_NAME; }),
              (V{"Amp", "TV", "VCR"}));
    // A brand of two device types is listed for each, never across them;
    // names sort without regard to case.
    EXPECT_EQ(Names(ir::ReadBrands(db, 1), [](auto& r) { return r.BR_NAME; }),
              (V{"alpha", "Zeta"}));
    // VCR has the single pair 12, so only Zeta is listed; Amp, device 3, has no pair and gives an
    // empty list.
    EXPECT_EQ(Names(ir::ReadBrands(db, 2), [](auto& r) { return r.BR_NAME; }), (V{"Zeta"}));
    EXPECT_TRUE(ir::ReadBrands(db, 3).empty());
    const auto sets = ir::ReadCodeSets(db, 1, 1);
    ASSERT_EQ(sets.size(), 2u);
    // The row also carries the pair it was found through, here 10 for TV with Zeta.
    EXPECT_EQ(sets[0].CSBR_DEVBR_ID, 10);
    EXPECT_EQ(Names(ir::ReadCodeSets(db, 2, 1), [](auto& r) { return r.CDS_NAME; }), (V{"S1"}));
    EXPECT_EQ(Names(ir::ReadFunctions(db, 1, 1, 1), [](auto& r) { return r.FUN_NAME; }),
              (V{"Mute", "power"}));
    // The same code set under VCR lists another function, because the query goes through link 21
    // and not 20.
    EXPECT_EQ(Names(ir::ReadFunctions(db, 2, 1, 1), [](auto& r) { return r.FUN_NAME; }),
              (V{"Vol +"}));
    // S2 is linked to TV with Zeta, but its link 22 has no functions.
    EXPECT_TRUE(ir::ReadFunctions(db, 1, 1, 2).empty());
}

TEST_F(IrCodeDatabaseTest, TranslationsRoundTrip) {
    // Device 1 and brand 1 give pair 10, with code set 1 that gives link 20, and function 2 hangs
    // on it. The external ids of these four rows come back.
    const auto external = ir::ExternalIdsOfFunction(db, 1, 1, 1, 2);
    ASSERT_TRUE(external);
    EXPECT_EQ(external->DEV_VUV_ID, 101);
    EXPECT_EQ(external->BR_VUV_ID, 301);
    EXPECT_EQ(external->CDS_VUV_ID, 9001);
    EXPECT_EQ(external->FUN_VUV_ID, 2);
    // The way back starts from the external ids and must end at the same four internal ones.
    const auto internal = ir::InternalIdsOfFunction(db, 101, 301, 9001, 2);
    ASSERT_TRUE(internal);
    EXPECT_EQ(
        (std::vector<int>{internal->DEV_ID, internal->BR_ID, internal->CDS_ID, internal->FUN_ID}),
        (std::vector<int>{1, 1, 1, 2}));
    EXPECT_EQ(internal->FUN_NAME, "Mute");
    // The second device type reaches the same code set through its own pair.
    const auto vcr = ir::InternalIdsOfFunction(db, 102, 301, 9001, 3);
    ASSERT_TRUE(vcr);
    EXPECT_EQ(vcr->DEV_ID, 2);
    EXPECT_FALSE(ir::InternalIdsOfFunction(db, 102, 301, 9001, 2)); // not that pair's function
}

TEST_F(IrCodeDatabaseTest, ACodeSetWithoutFunctionsStillTranslates) {
    // The code set queries do not ask for a function, so S2 is found although its link 22 has
    // none. The function queries at the end fail on that same link.
    const auto external = ir::ExternalIdsOfCodeSet(db, 1, 1, 2);
    ASSERT_TRUE(external);
    EXPECT_EQ(external->CDS_VUV_ID, 9002);
    const auto internal = ir::InternalIdsOfCodeSet(db, 101, 301, 9002);
    ASSERT_TRUE(internal);
    EXPECT_EQ(internal->CDS_ID, 2);
    EXPECT_FALSE(ir::InternalIdsOfFunction(db, 101, 301, 9002, 1));
    EXPECT_FALSE(ir::ExternalIdsOfFunction(db, 1, 1, 2, 1));
}

TEST_F(IrCodeDatabaseTest, NamesOutsideTheCodePageKeepTheirQuestionMarks) {
    CRecSetZOR120_VUV records(Odbc(db));
    // Brand 302 leads through pair 11 and link 23 to function 4, a name of two characters that
    // take three bytes each in UTF-8.
    records.SetStoredFunctionFilter(101, 302, 9001, 4);
    ASSERT_TRUE(records.Open());
    ASSERT_FALSE(records.IsEOF());
    // One question mark stands for each character, not for each byte; by bytes there would be six.
    EXPECT_EQ(records.GetFunName(), "??");
    // Cut to 255 characters, each a whole one.
    records.SetStoredFunctionFilter(101, 302, 9001, 5);
    // The same record set is opened again, now with the filter for function 5.
    ASSERT_TRUE(records.Open());
    // The limit counts characters after conversion: 255 of the 300 remain, each a single byte. A
    // cut at 255 bytes of UTF-8 would have split the last one.
    EXPECT_EQ(records.GetFunName(), std::string(255, '\xE9'));
}

TEST_F(IrCodeDatabaseTest, TheConnectionOnlyReadsAndNoConnectionAnswersNothing) {
    // Shows first that the connection works, so the refusal below is not just a dead connection.
    ASSERT_FALSE(ir::ReadDeviceTypes(db).empty());
    EXPECT_FALSE(Odbc(db)->Execute("DELETE FROM DEVICES"));
    // All three device types are still there after the refused DELETE.
    EXPECT_EQ(ir::ReadDeviceTypes(db).size(), 3u);
    // A null connection gives empty lists and empty optionals, and no message reaches the user.
    EXPECT_TRUE(ir::ReadDeviceTypes(nullptr).empty());
    EXPECT_TRUE(ir::ReadBrands(nullptr, 1).empty());
    EXPECT_TRUE(ir::ReadCodeSets(nullptr, 1, 1).empty());
    EXPECT_TRUE(ir::ReadFunctions(nullptr, 1, 1, 1).empty());
    EXPECT_FALSE(ir::ExternalIdsOfFunction(nullptr, 1, 1, 1, 2));
    EXPECT_FALSE(ir::InternalIdsOfCodeSet(nullptr, 101, 301, 9002));
    EXPECT_TRUE(prompt.History().empty());
}

// Each query writes its own name into the trace log, so that a trace tells
// which question was asked of the database.
TEST_F(IrCodeDatabaseTest, EachQueryTracesItsOwnName) {
    // Pairs each query with the name it must leave in the trace. The arguments match stored rows,
    // so a query does not end early for want of a result.
    const struct {
        const char* name;
        std::function<void()> call;
    } queries[] = {
        {"ReadDeviceTypes", [&] { ir::ReadDeviceTypes(db); }},
        {"ReadBrands", [&] { ir::ReadBrands(db, 1); }},
        {"ReadCodeSets", [&] { ir::ReadCodeSets(db, 1, 1); }},
        {"ReadFunctions", [&] { ir::ReadFunctions(db, 1, 1, 1); }},
        {"ExternalIdsOfFunction", [&] { ir::ExternalIdsOfFunction(db, 1, 1, 1, 2); }},
        {"ExternalIdsOfCodeSet", [&] { ir::ExternalIdsOfCodeSet(db, 1, 1, 2); }},
        {"InternalIdsOfFunction", [&] { ir::InternalIdsOfFunction(db, 101, 301, 9001, 2); }},
        {"InternalIdsOfCodeSet", [&] { ir::InternalIdsOfCodeSet(db, 101, 301, 9002); }},
    };
    for (const auto& query : queries) {
        // A new capture for each query, gone at the end of the round, so its lines belong to that
        // one call.
        izav::test::TraceCapture trace(TRACE_FUNCTION);
        query.call();
        EXPECT_EQ(trace.Lines(), V{query.name});
    }
    izav::test::TraceCapture trace(TRACE_FUNCTION);
    CRecSetZOR120_VUV records(Odbc(db));
    records.SetStoredFunctionFilter(101, 301, 9001, 2);
    ASSERT_TRUE(records.Open());
    // Opening the record set runs InternalIdsOfFunction underneath, so two names appear, the outer
    // one first.
    EXPECT_EQ(trace.Lines(), (V{"CRecSetZOR120_VUV::Open", "InternalIdsOfFunction"}));
}

// The installation's database need not be ours: made by another tool, with
// its own column types and order, extra columns, no case rule of its own
// and an id column in the function links. The lists still sort by name
// without regard to case, as the choosers show them.
TEST(IrCodeDatabaseOfAnotherTool, ListsSortWithoutCaseAndJoinAsLaidOut) {
    ASSERT_TRUE(GalleryFixture::DriverInstalled()) << "scripts/install-deps installs it";
    izav::test::ScriptedNotifier prompt;
    GalleryFixture fx;
    fx.RegisterSources();
    // CODESET_BRAND has its code set before its pair here, the reverse of the installed schema, so
    // the queries must go by column name. The function ids differ inside and outside, such as 2
    // and 12 for Mute, which the fixture's rows above do not show.
    ASSERT_TRUE(GalleryFixture::Exec(
        fx.AppFolder() / "Database" / "riv4100dat.db",
        {
            "CREATE TABLE DEVICES (DEV_NAME VARCHAR(255), DEV_VUV_ID LONG, DEV_ID LONG, "
            "DEV_NOTE VARCHAR(50))",
            "CREATE TABLE BRANDS (BR_ID LONG, BR_NAME VARCHAR(255), BR_VUV_ID LONG)",
            "CREATE TABLE CODESETS (CDS_VUV_ID LONG, CDS_ID LONG, CDS_NAME VARCHAR(255))",
            "CREATE TABLE FUNCTIONS (FUN_ID LONG, FUN_VUV_ID LONG, FUN_NAME VARCHAR(255))",
            "CREATE TABLE DEVICE_BRAND (DEVBR_BR_ID LONG, DEVBR_DEV_ID LONG, DEVBR_ID LONG)",
            "CREATE TABLE CODESET_BRAND (CSBR_ID LONG, CSBR_CDS_ID LONG, CSBR_DEVBR_ID LONG)",
            "CREATE TABLE FUNCTION_CODESET (FUNCDS_ID LONG, FUNCDS_FUN_ID LONG, "
            "FUNCDS_CSBR_ID LONG)",
            "INSERT INTO DEVICES VALUES ('vcr', 102, 2, NULL), ('TV', 101, 1, 'x'), "
            "('amp', 103, 3, NULL)",
            "INSERT INTO BRANDS VALUES (1, 'Zeta', 301), (2, 'alpha', 302), (3, 'Beta', 303)",
            "INSERT INTO CODESETS VALUES (9001, 1, 'S1')",
            "INSERT INTO FUNCTIONS VALUES (1, 11, 'power'), (2, 12, 'Mute'), (3, 13, 'input')",
            "INSERT INTO DEVICE_BRAND VALUES (1, 1, 10), (2, 1, 11), (3, 1, 12), (1, 2, 13)",
            "INSERT INTO CODESET_BRAND VALUES (20, 1, 10)",
            "INSERT INTO FUNCTION_CODESET VALUES (1, 1, 20), (2, 2, 20), (3, 3, 20)",
        }));
    ICodeDatabase* db = fx.ircode.OpenDatabase("ODBC;UID=Admin;PWD=k2Rw7Tq8;DSN=RIV4100DAT");
    ASSERT_NE(db, nullptr);
    using V = std::vector<std::string>;
    V devices, brands, functions;
    for (const auto& r : ir::ReadDeviceTypes(db))
        devices.push_back(r.DEV_NAME);
    for (const auto& r : ir::ReadBrands(db, 1))
        brands.push_back(r.BR_NAME);
    for (const auto& r : ir::ReadFunctions(db, 1, 1, 1))
        functions.push_back(r.FUN_NAME);
    // A plain byte comparison would put capitals first and give TV, amp, vcr.
    EXPECT_EQ(devices, (V{"amp", "TV", "vcr"}));
    EXPECT_EQ(brands, (V{"alpha", "Beta", "Zeta"}));
    EXPECT_EQ(functions, (V{"input", "Mute", "power"}));
    // The external function id 12 must lead to the internal id 2. Mixing up the two columns would
    // find nothing, as no function has the internal id 12.
    const auto internal = ir::InternalIdsOfFunction(db, 101, 301, 9001, 12);
    ASSERT_TRUE(internal);
    EXPECT_EQ(
        (std::vector<int>{internal->DEV_ID, internal->BR_ID, internal->CDS_ID, internal->FUN_ID}),
        (std::vector<int>{1, 1, 1, 2}));
    EXPECT_EQ(internal->FUN_NAME, "Mute");
    // Brand 1 and device 1 give pair 10, whose link 20 holds code set 1.
    const auto external = ir::ExternalIdsOfCodeSet(db, 1, 1, 1);
    ASSERT_TRUE(external);
    EXPECT_EQ(external->CDS_VUV_ID, 9001);
}

} // namespace
