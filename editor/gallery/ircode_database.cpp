/*
 * Runs fixed SQL on the IR code database to list device types, brands, code sets and functions,
 * and to turn a chosen combination into external ids and back. Each public function hands a
 * statement, its values and a row reader to List or First; First takes the front row of List, and
 * List gets its statement from Prepare. The calls share the connection and its m_queryOnly flag.
 * In the tables, DEVICE_BRAND pairs a device type with a brand, CODESET_BRAND ties a code set to
 * that pair, and FUNCTION_CODESET ties functions to that tie.
 */
#include "editor/gallery/ircode_database.h"

#include "editor/gallery/odbc_connection.h"
#include "editor/model/trace_log.h"

using izav::db::CStatement;
using izav::db::QueryRows;
using izav::db::Value;

namespace izav::ircode {

namespace {

// The link tables are joined in every filter; the code-set translations
// join only the five tables they name, so a code set without functions
// still translates. Names sort without regard to case whatever the
// database's own columns say (the installation's file need not be ours).
constexpr const char* kDevices =
    "SELECT DEV_ID, DEV_VUV_ID, DEV_NAME FROM DEVICES ORDER BY DEV_NAME COLLATE NOCASE ASC";
// The brand is reached through its DEVICE_BRAND row, so a brand linked to several device types
// shows up under each with a different DEVBR_ID. SQLite's NOCASE folds the ASCII letters only;
// accented letters sort by their bytes.
constexpr const char* kBrands =
    "SELECT BR_ID, BR_VUV_ID, BR_NAME, DEVBR_ID, DEVBR_DEV_ID, DEVBR_BR_ID "
    "FROM BRANDS, DEVICE_BRAND WHERE DEVBR_DEV_ID = ? AND DEVBR_BR_ID = BR_ID "
    "ORDER BY BR_NAME COLLATE NOCASE ASC";
// The order of the selected columns is a contract with ReadCodeSets, which fetches them by number.
// A column added in the middle shifts every number after it.
constexpr const char* kCodeSets =
    "SELECT CDS_ID, CDS_NAME, CDS_VUV_ID, CSBR_CDS_ID, CSBR_DEVBR_ID, CSBR_ID, DEVBR_BR_ID, "
    "DEVBR_DEV_ID, DEVBR_ID FROM CODESET_BRAND, DEVICE_BRAND, CODESETS "
    "WHERE DEVBR_DEV_ID = ? AND DEVBR_BR_ID = ? AND DEVBR_ID = CSBR_DEVBR_ID AND "
    "CSBR_CDS_ID = CDS_ID";
// Functions hang on the CODESET_BRAND row and not on the code set itself. If row 7 ties code set 3
// to the chosen pair and row 9 ties it to another, only functions with FUNCDS_CSBR_ID 7 are
// listed.
constexpr const char* kFunctions =
    "SELECT CSBR_ID, CSBR_DEVBR_ID, CSBR_CDS_ID, DEVBR_ID, DEVBR_DEV_ID, DEVBR_BR_ID, "
    "FUNCDS_CSBR_ID, FUNCDS_FUN_ID, FUN_ID, FUN_VUV_ID, FUN_NAME "
    "FROM CODESET_BRAND, DEVICE_BRAND, FUNCTION_CODESET, FUNCTIONS "
    "WHERE DEVBR_DEV_ID = ? AND DEVBR_BR_ID = ? AND DEVBR_ID = CSBR_DEVBR_ID AND CSBR_CDS_ID = ? "
    "AND CSBR_ID = FUNCDS_CSBR_ID AND FUNCDS_FUN_ID = FUN_ID ORDER BY FUN_NAME COLLATE NOCASE ASC";
// The values bound here are internal ids. DEVICES, BRANDS, CODESETS and FUNCTIONS are joined just
// to fetch the external id of each, so a link whose target row is missing gives no result.
constexpr const char* kExternalOfFunction =
    "SELECT DEV_VUV_ID, BR_VUV_ID, CDS_VUV_ID, FUN_VUV_ID "
    "FROM BRANDS, CODESET_BRAND, CODESETS, DEVICE_BRAND, DEVICES, FUNCTION_CODESET, FUNCTIONS "
    "WHERE DEVBR_DEV_ID = ? AND DEVBR_BR_ID = ? AND DEVBR_ID = CSBR_DEVBR_ID AND CSBR_CDS_ID = ? "
    "AND CSBR_ID = FUNCDS_CSBR_ID AND FUNCDS_FUN_ID = ? AND DEVBR_DEV_ID = DEV_ID AND "
    "DEVBR_BR_ID = BR_ID AND CSBR_CDS_ID = CDS_ID AND FUNCDS_FUN_ID = FUN_ID LIMIT 1";
constexpr const char* kExternalOfCodeSet =
    "SELECT DEV_VUV_ID, BR_VUV_ID, CDS_VUV_ID "
    "FROM BRANDS, CODESET_BRAND, CODESETS, DEVICE_BRAND, DEVICES "
    "WHERE DEVBR_DEV_ID = ? AND DEVBR_BR_ID = ? AND DEVBR_ID = CSBR_DEVBR_ID AND CSBR_CDS_ID = ? "
    "AND DEVBR_DEV_ID = DEV_ID AND DEVBR_BR_ID = BR_ID AND CSBR_CDS_ID = CDS_ID LIMIT 1";
// The four external ids are looked up together with their links. Ids that exist one by one but are
// not linked to each other therefore find no row.
constexpr const char* kInternalOfFunction =
    "SELECT DEV_ID, BR_ID, CDS_ID, FUN_ID, FUN_NAME "
    "FROM BRANDS, CODESET_BRAND, CODESETS, DEVICE_BRAND, DEVICES, FUNCTION_CODESET, FUNCTIONS "
    "WHERE DEV_VUV_ID = ? AND BR_VUV_ID = ? AND CDS_VUV_ID = ? AND FUN_VUV_ID = ? AND "
    "DEV_ID = DEVBR_DEV_ID AND BR_ID = DEVBR_BR_ID AND CSBR_DEVBR_ID = DEVBR_ID AND "
    "CSBR_CDS_ID = CDS_ID AND CSBR_ID = FUNCDS_CSBR_ID AND FUN_ID = FUNCDS_FUN_ID LIMIT 1";
constexpr const char* kInternalOfCodeSet =
    "SELECT DEV_ID, BR_ID, CDS_ID FROM BRANDS, CODESET_BRAND, CODESETS, DEVICE_BRAND, DEVICES "
    "WHERE DEV_VUV_ID = ? AND BR_VUV_ID = ? AND CDS_VUV_ID = ? AND DEV_ID = DEVBR_DEV_ID AND "
    "BR_ID = DEVBR_BR_ID AND CSBR_DEVBR_ID = DEVBR_ID AND CSBR_CDS_ID = CDS_ID LIMIT 1";

// The statement of `sql` on the IR code connection, which only ever reads.
CStatement* Prepare(ICodeDatabase* db, const char* sql) {
    COdbcConnection* c = Odbc(db);
    if (!c)
        return nullptr;
    // query_only is a SQLite setting of the connection, so one successful run is enough and the
    // flag skips it afterwards. The flag takes the answer of Execute, so a false answer makes the
    // next query try again.
    if (!c->m_queryOnly)
        c->m_queryOnly = c->Execute("PRAGMA query_only = 1");
    return c->Statement(sql);
}

// Reads all rows of `sql` into a vector, with `read` turning the current row into one Row. A
// missing connection, a missing statement, a failed query and a query without matches all end as
// an empty vector, so a caller cannot tell them apart.
template <typename Row, typename Reader>
std::vector<Row> List(ICodeDatabase* db, const char* sql, std::initializer_list<Value> values,
                      Reader read) {
    CStatement* s = Prepare(db, sql);
    if (!s)
        return {};
    return QueryRows<Row>(*s, values, read).value_or(std::vector<Row>());
}

// The statements passed here end in LIMIT 1, so List builds at most one row. An empty list becomes
// nullopt, whatever the reason it is empty.
template <typename Reader>
std::optional<CRecSetZOR120_VUVRow> First(ICodeDatabase* db, const char* sql,
                                          std::initializer_list<Value> values, Reader read) {
    std::vector<CRecSetZOR120_VUVRow> rows = List<CRecSetZOR120_VUVRow>(db, sql, values, read);
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

} // namespace

std::vector<CRecSetZOR120Devices> ReadDeviceTypes(ICodeDatabase* db) {
    IZAV_TRACE_FN("ReadDeviceTypes");
    // Columns count from 1 in the order of the SELECT. The braces fill the row by position, so the
    // SELECT, this list and the row type must change together.
    return List<CRecSetZOR120Devices>(db, kDevices, {}, [](CStatement& s) {
        return CRecSetZOR120Devices{s.GetInt(1), s.GetInt(2), s.GetText(3)};
    });
}

std::vector<CRecSetZOR120Brands> ReadBrands(ICodeDatabase* db, int device) {
    IZAV_TRACE_FN("ReadBrands");
    // Columns 1 to 3 are the brand, 4 to 6 the DEVICE_BRAND row that links it to the device type.
    return List<CRecSetZOR120Brands>(db, kBrands, {device}, [](CStatement& s) {
        return CRecSetZOR120Brands{s.GetInt(1), s.GetInt(2), s.GetText(3),
                                   s.GetInt(4), s.GetInt(5), s.GetInt(6)};
    });
}

std::vector<CRecSetZOR120Codesets> ReadCodeSets(ICodeDatabase* db, int device, int brand) {
    IZAV_TRACE_FN("ReadCodeSets");
    // Values are bound to the question marks in the order given. Both are plain ints, so swapping
    // device and brand would still compile and look up the wrong pair.
    return List<CRecSetZOR120Codesets>(db, kCodeSets, {device, brand}, [](CStatement& s) {
        CRecSetZOR120Codesets r;
        r.CDS_ID = s.GetInt(1);
        r.CDS_NAME = s.GetText(2);
        r.CDS_VUV_ID = s.GetInt(3);
        r.CSBR_CDS_ID = s.GetInt(4);
        r.CSBR_DEVBR_ID = s.GetInt(5);
        r.CSBR_ID = s.GetInt(6);
        r.DEVBR_BR_ID = s.GetInt(7);
        r.DEVBR_DEV_ID = s.GetInt(8);
        r.DEVBR_ID = s.GetInt(9);
        return r;
    });
}

std::vector<CRecSetZOR120Functions> ReadFunctions(ICodeDatabase* db, int device, int brand,
                                                  int codeSet) {
    IZAV_TRACE_FN("ReadFunctions");
    // The code set goes third because its question mark follows those of the device type and the
    // brand in kFunctions.
    return List<CRecSetZOR120Functions>(db, kFunctions, {device, brand, codeSet},
                                        [](CStatement& s) {
                                            CRecSetZOR120Functions r;
                                            r.CSBR_ID = s.GetInt(1);
                                            r.CSBR_DEVBR_ID = s.GetInt(2);
                                            r.CSBR_CDS_ID = s.GetInt(3);
                                            r.DEVBR_ID = s.GetInt(4);
                                            r.DEVBR_DEV_ID = s.GetInt(5);
                                            r.DEVBR_BR_ID = s.GetInt(6);
                                            r.FUNCDS_CSBR_ID = s.GetInt(7);
                                            r.FUNCDS_FUN_ID = s.GetInt(8);
                                            r.FUN_ID = s.GetInt(9);
                                            r.FUN_VUV_ID = s.GetInt(10);
                                            r.FUN_NAME = s.GetText(11);
                                            return r;
                                        });
}

std::optional<CRecSetZOR120_VUVRow> ExternalIdsOfFunction(ICodeDatabase* db, int device, int brand,
                                                          int codeSet, int function) {
    IZAV_TRACE_FN("ExternalIdsOfFunction");
    // The four internal ids select one linked combination. The reader fills just the external
    // members; the internal ones and the name keep what the row type starts with.
    return First(db, kExternalOfFunction, {device, brand, codeSet, function}, [](CStatement& s) {
        CRecSetZOR120_VUVRow r;
        r.DEV_VUV_ID = s.GetInt(1);
        r.BR_VUV_ID = s.GetInt(2);
        r.CDS_VUV_ID = s.GetInt(3);
        r.FUN_VUV_ID = s.GetInt(4);
        return r;
    });
}

std::optional<CRecSetZOR120_VUVRow> ExternalIdsOfCodeSet(ICodeDatabase* db, int device, int brand,
                                                         int codeSet) {
    IZAV_TRACE_FN("ExternalIdsOfCodeSet");
    // Without a function in the query, FUN_VUV_ID is not filled, so callers should not read it
    // from this result.
    return First(db, kExternalOfCodeSet, {device, brand, codeSet}, [](CStatement& s) {
        CRecSetZOR120_VUVRow r;
        r.DEV_VUV_ID = s.GetInt(1);
        r.BR_VUV_ID = s.GetInt(2);
        r.CDS_VUV_ID = s.GetInt(3);
        return r;
    });
}

std::optional<CRecSetZOR120_VUVRow> InternalIdsOfFunction(ICodeDatabase* db, int device, int brand,
                                                          int codeSet, int function) {
    IZAV_TRACE_FN("InternalIdsOfFunction");
    // Takes external ids in the parameters that ExternalIdsOfFunction takes internal ones in; the
    // types are the same, so the compiler cannot catch a mix-up. The name comes along as column 5,
    // which saves a second query for it.
    return First(db, kInternalOfFunction, {device, brand, codeSet, function}, [](CStatement& s) {
        CRecSetZOR120_VUVRow r;
        r.DEV_ID = s.GetInt(1);
        r.BR_ID = s.GetInt(2);
        r.CDS_ID = s.GetInt(3);
        r.FUN_ID = s.GetInt(4);
        r.FUN_NAME = s.GetText(5);
        return r;
    });
}

std::optional<CRecSetZOR120_VUVRow> InternalIdsOfCodeSet(ICodeDatabase* db, int device, int brand,
                                                         int codeSet) {
    IZAV_TRACE_FN("InternalIdsOfCodeSet");
    // Fills the three internal ids and leaves FUN_ID and FUN_NAME untouched. The result can feed
    // ReadFunctions, which expects internal ids.
    return First(db, kInternalOfCodeSet, {device, brand, codeSet}, [](CStatement& s) {
        CRecSetZOR120_VUVRow r;
        r.DEV_ID = s.GetInt(1);
        r.BR_ID = s.GetInt(2);
        r.CDS_ID = s.GetInt(3);
        return r;
    });
}

} // namespace izav::ircode
