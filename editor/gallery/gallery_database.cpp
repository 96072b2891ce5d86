/*
 * Reads and writes the gallery tables through an ODBC connection, with free functions that keep no
 * state of their own. A read hands a fixed SQL text and a row reader to List, First or RowsOfIds,
 * which run it and build plain records; the readers address columns by number, so a text and its
 * reader must change together. Changes go through Run as parameterised statements. No function
 * here starts a transaction, so a caller that needs several changes to stand or fall together has
 * to provide one. A read that fails looks like one that found nothing, while a failed change gives
 * false.
 */
#include "editor/gallery/gallery_database.h"

#include <charconv>
#include <system_error>

#include "editor/gallery/odbc_connection.h"

using izav::db::CStatement;
using izav::db::QueryRows;
using izav::db::Value;

// Maps a state number to its bitmap field: 0 and 1 are active released and pressed, 2 and 3
// inactive released and pressed. Released comes first here, whereas the SQL columns put pressed
// first, so a state cannot serve as a column offset. Another state gives -1, the same answer as a
// state without a bitmap.
int CRecSetGalButtons::GetBitmapId(int state) const {
    switch (state) {
    case 0:
        return BUT_BMP_ACT_RELEASED;
    case 1:
        return BUT_BMP_ACT_PRESSED;
    case 2:
        return BUT_BMP_IACT_RELEASED;
    case 3:
        return BUT_BMP_IACT_PRESSED;
    default:
        return -1;
    }
}

// Uses the same numbering as GetBitmapId, and the two switches must stay in step or a bitmap would
// be written to one state and read back from another. A state outside 0 to 3 changes nothing and
// is not reported.
void CRecSetGalButtons::SetBitmapId(int state, int id) {
    switch (state) {
    case 0:
        BUT_BMP_ACT_RELEASED = id;
        break;
    case 1:
        BUT_BMP_ACT_PRESSED = id;
        break;
    case 2:
        BUT_BMP_IACT_RELEASED = id;
        break;
    case 3:
        BUT_BMP_IACT_PRESSED = id;
        break;
    default:
        break;
    }
}

namespace izav::gallery {

namespace {

// The 19 button columns in the order of CRecSetGalButtons.
#define IZAV_BUTTON_COLUMNS                                                                        \
    "BUT_BMP_ACT_PRESSED, BUT_BMP_ACT_RELEASED, BUT_BMP_IACT_PRESSED, BUT_BMP_IACT_RELEASED, "     \
    "BUT_CLR_ACT_BACK_PRESSED, BUT_CLR_ACT_BACK_RELEASED, BUT_CLR_IACT_BACK_PRESSED, "             \
    "BUT_CLR_IACT_BACK_RELEASED, BUT_CLR_ACT_TEXT_PRESSED, BUT_CLR_ACT_TEXT_RELEASED, "            \
    "BUT_CLR_IACT_TEXT_PRESSED, BUT_CLR_IACT_TEXT_RELEASED, BUT_FONTSIZE, BUT_FUNCTION_ID, "       \
    "BUT_GID, BUT_HEIGHT, BUT_ID, BUT_LABEL, BUT_WIDTH"
// These eight columns serve both ReadActionColumns and InsertAction. A change of order here has to
// be made in both, because the values are matched by position alone.
#define IZAV_ACTION_COLUMNS                                                                        \
    "ACT_DURATION_TYPE, ACT_FREQUENCY, ACT_ID, ACT_IRCODE_TYPE, ACT_ORDERNR, ACT_TYPE, "           \
    "ACT_DURATION, ACT_VOLUME"
// Five columns: the bitmap's two start at offset 1 and the CAT_BMP three at offset 3, so whatever
// a query appends starts at 6.
#define IZAV_BITMAP_COLUMNS "BMP_ID, BMP_FILENAME, CBM_ID, CBM_CAT_ID, CBM_BMP_ID"

// NewId takes the numeric value of IdTable as the index, so the texts must stand in the order of
// that enum. MAX over an empty table is NULL, which COALESCE turns into 0 as the first id; with a
// highest id of 41 the result is 42. Gaps left by deleted rows lower down are not filled.
constexpr const char* kNewId[] = {
    "SELECT COALESCE(MAX(CAT_ID) + 1, 0) FROM CATEGORIES",
    "SELECT COALESCE(MAX(GC_ID) + 1, 0) FROM GRP_CAT",
    "SELECT COALESCE(MAX(BMP_ID) + 1, 0) FROM BITMAPS",
    "SELECT COALESCE(MAX(CBM_ID) + 1, 0) FROM CAT_BMP",
    "SELECT COALESCE(MAX(BUT_ID) + 1, 0) FROM BUTTONS",
    "SELECT COALESCE(MAX(CBU_ID) + 1, 0) FROM CAT_BUT",
    "SELECT COALESCE(MAX(ACT_ID) + 1, 0) FROM ACTIONS",
    "SELECT COALESCE(MAX(BUT_ACT_ID) + 1, 0) FROM BUT_ACT",
    "SELECT COALESCE(MAX(ACO_ID) + 1, 0) FROM ACT_COD",
    "SELECT COALESCE(MAX(COD_ID) + 1, 0) FROM CODES",
};

// The settings live in the single row with GEN_ID 0, the one SetDefaultButton updates or creates.
constexpr const char* kGeneral =
    "SELECT GEN_ID, GEN_DEFAULT_BUTTON_ID, GEN_DB_VERSION FROM GENERAL WHERE GEN_ID = 0 LIMIT 1";
// The link columns come as GC_CAT_ID, GC_GRP_ID, GC_ID, the reverse of what ReadGrpCatColumns
// expects, so ReadCategories assigns them one by one.
constexpr const char* kCategories =
    "SELECT CAT_ID, CAT_NAME, GC_CAT_ID, GC_GRP_ID, GC_ID FROM CATEGORIES, GRP_CAT "
    "WHERE GC_GRP_ID = ? AND CAT_ID = GC_CAT_ID";
// NOCASE in SQLite folds only the ASCII letters: "Lamps" finds "LAMPS", but names that differ in
// the case of an accented letter count as different. The group condition lets the same name exist
// in both groups.
constexpr const char* kFindCategory =
    "SELECT CAT_ID, CAT_NAME, GC_ID, GC_GRP_ID, GC_CAT_ID FROM CATEGORIES, GRP_CAT "
    "WHERE GC_GRP_ID = ? AND GC_CAT_ID = CAT_ID AND CAT_NAME = ? COLLATE NOCASE LIMIT 1";
// Follows the filing of a bitmap, not the bitmap itself: one filed in two categories of group 0
// comes twice, and one filed in none of them does not come at all.
constexpr const char* kAllBitmaps =
    "SELECT " IZAV_BITMAP_COLUMNS ", GC_ID, GC_GRP_ID, GC_CAT_ID FROM BITMAPS, CAT_BMP, GRP_CAT "
    "WHERE CBM_BMP_ID = BMP_ID AND CBM_CAT_ID = GC_CAT_ID AND GC_GRP_ID = 0";
constexpr const char* kCategoryBitmaps =
    "SELECT " IZAV_BITMAP_COLUMNS " FROM BITMAPS, CAT_BMP WHERE CBM_CAT_ID = ? AND "
    "CBM_BMP_ID = BMP_ID";
// The file names alone, from the same tables and conditions as the two
// above (the same rows in the same order): a list of pictures reads no more,
// and a driver that keeps each row's values costs by the column.
constexpr const char* kAllBitmapNames =
    "SELECT BMP_FILENAME FROM BITMAPS, CAT_BMP, GRP_CAT "
    "WHERE CBM_BMP_ID = BMP_ID AND CBM_CAT_ID = GC_CAT_ID AND GC_GRP_ID = 0";
// Has to keep the conditions of kCategoryBitmaps, as kAllBitmapNames has to keep those of
// kAllBitmaps; a condition added to only one of a pair would make the name list and the full list
// disagree.
constexpr const char* kCategoryBitmapNames =
    "SELECT BMP_FILENAME FROM BITMAPS, CAT_BMP WHERE CBM_CAT_ID = ? AND CBM_BMP_ID = BMP_ID";
// Needs a GRP_CAT row for the category as well, so a category that belongs to no group gives no
// rows here although kCategoryBitmaps would list its bitmaps.
constexpr const char* kCategoryBitmapsWithGroup =
    "SELECT " IZAV_BITMAP_COLUMNS ", GC_ID, GC_GRP_ID, GC_CAT_ID FROM BITMAPS, CAT_BMP, GRP_CAT "
    "WHERE BMP_ID = CBM_BMP_ID AND CBM_CAT_ID = GC_CAT_ID AND GC_CAT_ID = ?";
constexpr const char* kBitmap = "SELECT BMP_ID, BMP_FILENAME FROM BITMAPS WHERE BMP_ID = ? LIMIT 1";
// DISTINCT is needed because one picture often serves several states or buttons and would
// otherwise come once for each. The join with CAT_BUT leaves out buttons filed in no category. The
// text ends inside its WHERE clause so that a further AND can be appended.
#define IZAV_BUTTON_BITMAPS                                                                        \
    "SELECT DISTINCT BMP_ID, BMP_FILENAME FROM BITMAPS, BUTTONS, CAT_BUT WHERE BUT_ID = "          \
    "CBU_BUT_ID AND BMP_ID IN (BUT_BMP_ACT_RELEASED, BUT_BMP_ACT_PRESSED, "                        \
    "BUT_BMP_IACT_RELEASED, BUT_BMP_IACT_PRESSED)"
constexpr const char* kAllButtonBitmaps = IZAV_BUTTON_BITMAPS;
constexpr const char* kCategoryButtonBitmaps = IZAV_BUTTON_BITMAPS " AND CBU_CAT_ID = ?";
// In the order of ReadButtons, as one text ("4,17,9"): a row each would
// cost the driver more than the query (about 5 ms for 10,000). The plan of
// every button must not take the index of CBU_BUT_ID, which would give them
// in the order of their ids.
#define IZAV_BUTTON_IDS "SELECT group_concat(CBU_BUT_ID) FROM BUTTONS, CAT_BUT"
// NOT INDEXED stands directly after the last table of the macro and so applies to CAT_BUT. Adding
// a table to the macro's FROM list would move it to that table and could change the order of the
// ids.
constexpr const char* kAllButtonIds = IZAV_BUTTON_IDS " NOT INDEXED WHERE BUT_ID = CBU_BUT_ID";
constexpr const char* kCategoryButtonIds =
    IZAV_BUTTON_IDS " WHERE BUT_ID = CBU_BUT_ID AND CBU_CAT_ID = ?";
// The longest text of ids read: 16 MiB, beyond a million buttons.
constexpr std::size_t kMaxIdsText = std::size_t{16} << 20;
// The number of places must equal kButtonsAtOnce, since RowsOfIds binds exactly that many values.
// A fixed number lets one statement text serve every shorter list.
#define IZAV_32_PLACES                                                                             \
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "   \
    "?, ?"
// An IN list sets no order and does not repeat rows: the ids 9, 4, 4 give at most two buttons, in
// whatever order the database finds them. Match the result to the request by BUT_ID, not by
// position.
constexpr const char* kButtonsOf =
    "SELECT " IZAV_BUTTON_COLUMNS " FROM BUTTONS WHERE BUT_ID IN (" IZAV_32_PLACES ")";
constexpr const char* kButtonBitmapsOf =
    "SELECT DISTINCT BMP_ID, BMP_FILENAME FROM BITMAPS, BUTTONS WHERE BUT_ID IN (" IZAV_32_PLACES
    ") AND BMP_ID IN (BUT_BMP_ACT_RELEASED, BUT_BMP_ACT_PRESSED, BUT_BMP_IACT_RELEASED, "
    "BUT_BMP_IACT_PRESSED)";
constexpr const char* kBitmapByName =
    "SELECT BMP_ID, BMP_FILENAME FROM BITMAPS WHERE BMP_FILENAME = ? LIMIT 1";
// Sorting by name keeps the bitmaps of a category together, with the bitmap id as the second key.
// Two categories whose names differ only in ASCII case compare as equal, so their rows can be
// mixed.
constexpr const char* kGroupBitmaps =
    "SELECT " IZAV_BITMAP_COLUMNS ", CAT_ID, CAT_NAME, GC_ID, GC_GRP_ID, GC_CAT_ID "
    "FROM BITMAPS, CAT_BMP, CATEGORIES, GRP_CAT WHERE GC_GRP_ID = 0 AND GC_CAT_ID = CAT_ID AND "
    "CBM_CAT_ID = CAT_ID AND CBM_BMP_ID = BMP_ID "
    "ORDER BY CAT_NAME COLLATE NOCASE ASC, CBM_BMP_ID ASC";
// The 19 button columns are followed by four of CAT_BUT from 20, two of CATEGORIES from 24 and
// three of GRP_CAT from 26; ReadGroupButtons relies on these offsets. The text ends in its WHERE
// clause, so an ORDER BY can follow directly.
#define IZAV_GROUP_BUTTONS                                                                         \
    "SELECT " IZAV_BUTTON_COLUMNS ", CBU_ID, CBU_CAT_ID, CBU_BUT_ID, CBU_ORDERNR, CAT_ID, "        \
    "CAT_NAME, GC_ID, GC_GRP_ID, GC_CAT_ID FROM BUTTONS, CAT_BUT, CATEGORIES, GRP_CAT "            \
    "WHERE BUT_ID = CBU_BUT_ID AND CBU_CAT_ID = CAT_ID AND CAT_ID = GC_CAT_ID AND GC_GRP_ID = 1"
constexpr const char* kGroupButtons = IZAV_GROUP_BUTTONS;
constexpr const char* kGroupButtonsSorted =
    IZAV_GROUP_BUTTONS " ORDER BY CAT_NAME COLLATE NOCASE ASC, CBU_BUT_ID ASC";
constexpr const char* kButton =
    "SELECT " IZAV_BUTTON_COLUMNS " FROM BUTTONS WHERE BUT_ID = ? LIMIT 1";
// CBU_BUT_ID comes first and CBU_ID third here, while IZAV_GROUP_BUTTONS has them the other way
// round. The CAT_BUT part of the two readers is therefore not interchangeable.
#define IZAV_BUTTONS_CAT_BUT                                                                       \
    "SELECT " IZAV_BUTTON_COLUMNS ", CBU_BUT_ID, CBU_CAT_ID, CBU_ID, CBU_ORDERNR "                 \
    "FROM BUTTONS, CAT_BUT WHERE BUT_ID = CBU_BUT_ID"
constexpr const char* kAllButtons = IZAV_BUTTONS_CAT_BUT;
constexpr const char* kCategoryButtons = IZAV_BUTTONS_CAT_BUT " AND CBU_CAT_ID = ?";
// BUT_ACT is joined in so that each row carries the link's own id besides the action. The eight
// action columns put BA_ACT_ID at 9.
#define IZAV_BUTTON_ACTIONS                                                                        \
    "SELECT " IZAV_ACTION_COLUMNS ", BA_ACT_ID, BA_BUT_ID, BUT_ACT_ID FROM ACTIONS, BUT_ACT "      \
    "WHERE ACT_ID = BA_ACT_ID AND BA_BUT_ID = ?"
constexpr const char* kButtonActions = IZAV_BUTTON_ACTIONS;
constexpr const char* kButtonActionsSorted = IZAV_BUTTON_ACTIONS " ORDER BY ACT_ORDERNR ASC";
// The inner join drops a link whose code row no longer exists, so the result can be shorter than
// the ACT_COD rows of the action.
#define IZAV_ACTION_CODES                                                                          \
    "SELECT ACO_ACT_ID, ACO_COD_ID, ACO_ID, ACO_ORDERNR, COD_CODE, COD_ID FROM ACT_COD, CODES "    \
    "WHERE ACO_ACT_ID = ? AND ACO_COD_ID = COD_ID"
constexpr const char* kActionCodes = IZAV_ACTION_CODES;
constexpr const char* kActionCodesSorted = IZAV_ACTION_CODES " ORDER BY ACO_ORDERNR ASC";
// Has a column order of its own, not that of IZAV_BUTTON_COLUMNS, so ReadButtonColumns must not be
// used on it. The join gives no row when the stored default id matches no button, as after
// DeleteButtonRow has set it to -1.
constexpr const char* kDefaultButton =
    "SELECT BUT_ID, BUT_LABEL, BUT_BMP_ACT_PRESSED, BUT_BMP_ACT_RELEASED, BUT_BMP_IACT_PRESSED, "
    "BUT_BMP_IACT_RELEASED, BUT_FONTSIZE, BUT_WIDTH, BUT_HEIGHT, BUT_CLR_ACT_TEXT_PRESSED, "
    "BUT_CLR_ACT_TEXT_RELEASED, BUT_CLR_IACT_TEXT_PRESSED, BUT_CLR_IACT_TEXT_RELEASED, "
    "BUT_CLR_ACT_BACK_PRESSED, BUT_CLR_ACT_BACK_RELEASED, BUT_CLR_IACT_BACK_PRESSED, "
    "BUT_CLR_IACT_BACK_RELEASED, BUT_GID, BUT_FUNCTION_ID, GEN_DEFAULT_BUTTON_ID "
    "FROM BUTTONS, GENERAL WHERE BUT_ID = GEN_DEFAULT_BUTTON_ID AND GEN_ID = 0 LIMIT 1";

// Reads the 19 columns of IZAV_BUTTON_COLUMNS starting at `first`. Called with 1, it takes columns
// 1 to 19, so the columns a query adds begin at 20.
CRecSetGalButtons ReadButtonColumns(CStatement& s, SQLUSMALLINT first) {
    CRecSetGalButtons b;
    // The pointers stand in the order of the SQL columns, which lets one loop fill them. The
    // loop's default values depend on these positions too: 0 to 3 are the bitmap ids, 13 is
    // BUT_FUNCTION_ID and 14 is BUT_GID. Inserting a column means shifting those numbers and the
    // bound of 17.
    int* ints[] = {&b.BUT_BMP_ACT_PRESSED,
                   &b.BUT_BMP_ACT_RELEASED,
                   &b.BUT_BMP_IACT_PRESSED,
                   &b.BUT_BMP_IACT_RELEASED,
                   &b.BUT_CLR_ACT_BACK_PRESSED,
                   &b.BUT_CLR_ACT_BACK_RELEASED,
                   &b.BUT_CLR_IACT_BACK_PRESSED,
                   &b.BUT_CLR_IACT_BACK_RELEASED,
                   &b.BUT_CLR_ACT_TEXT_PRESSED,
                   &b.BUT_CLR_ACT_TEXT_RELEASED,
                   &b.BUT_CLR_IACT_TEXT_PRESSED,
                   &b.BUT_CLR_IACT_TEXT_RELEASED,
                   &b.BUT_FONTSIZE,
                   &b.BUT_FUNCTION_ID,
                   &b.BUT_GID,
                   &b.BUT_HEIGHT,
                   &b.BUT_ID};
    // A missing bitmap id means "no bitmap"; a missing number reads as 0.
    for (int i = 0; i < 17; ++i)
        *ints[i] =
            s.GetInt(static_cast<SQLUSMALLINT>(first + i), i < 4 || i == 13 || i == 14 ? -1 : 0);
    // The label is text and cannot go through the integer loop; the width follows it only because
    // the columns are in alphabetical order after the bitmaps and colours.
    b.BUT_LABEL = s.GetText(first + 17);
    b.BUT_WIDTH = s.GetInt(first + 18, 0);
    return b;
}

// A missing order number or duration reads as 0, so such an action still has a usable place and
// length; the other columns take the default of GetInt or GetDouble.
CRecSetGalActions ReadActionColumns(CStatement& s, SQLUSMALLINT first) {
    CRecSetGalActions a;
    a.ACT_DURATION_TYPE = s.GetInt(first);
    a.ACT_FREQUENCY = s.GetInt(first + 1);
    a.ACT_ID = s.GetInt(first + 2);
    a.ACT_IRCODE_TYPE = s.GetInt(first + 3);
    a.ACT_ORDERNR = s.GetInt(first + 4, 0);
    a.ACT_TYPE = s.GetInt(first + 5);
    a.ACT_DURATION = s.GetDouble(first + 6, 0);
    a.ACT_VOLUME = s.GetDouble(first + 7);
    return a;
}

CRecSetGalBitmaps ReadBitmapColumns(CStatement& s, SQLUSMALLINT first) {
    // Braced initialisers are evaluated from left to right, so the columns are read in rising
    // order; the arguments of an ordinary function call would not promise that.
    return CRecSetGalBitmaps{s.GetInt(first), s.GetText(first + 1)};
}

CRecSetGalCatBmp ReadCatBmpColumns(CStatement& s, SQLUSMALLINT first) {
    // Expects CBM_ID, CBM_CAT_ID, CBM_BMP_ID, the order in which IZAV_BITMAP_COLUMNS ends.
    return CRecSetGalCatBmp{s.GetInt(first), s.GetInt(first + 1), s.GetInt(first + 2)};
}

// GC_ID, GC_GRP_ID, GC_CAT_ID from `first`.
CRecSetGalGrpCat ReadGrpCatColumns(CStatement& s, SQLUSMALLINT first) {
    return CRecSetGalGrpCat{s.GetInt(first), s.GetInt(first + 1), s.GetInt(first + 2)};
}

// Runs a query and turns each row into a Row with `read`. A null connection, a statement that
// cannot be had and a failed query all give an empty list, so a caller cannot tell a failure from
// an empty table. The statement belongs to the connection and is not freed here.
template <typename Row, typename Reader>
std::vector<Row> List(COdbcConnection* c, const char* sql, std::initializer_list<Value> values,
                      Reader read) {
    CStatement* s = c ? c->Statement(sql) : nullptr;
    if (!s)
        return {};
    return QueryRows<Row>(*s, values, read).value_or(std::vector<Row>());
}

// Collects the whole result before it takes the first row, so it suits only texts that yield at
// most one; the ones used with it end in LIMIT 1 or are a single aggregate.
template <typename Row, typename Reader>
std::optional<Row> First(COdbcConnection* c, const char* sql, std::initializer_list<Value> values,
                         Reader read) {
    std::vector<Row> rows = List<Row>(c, sql, values, read);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

// Tests the connection first, so a change on a null connection fails with false instead of being
// attempted.
bool Run(COdbcConnection* c, const char* sql, std::initializer_list<Value> values) {
    return c && c->Execute(sql, values);
}

// Passes an absent number on as an empty Value, not as 0 or -1. With GetOptionalInt on the reading
// side, a button without an order number can be copied and stay without one.
Value Optional(const std::optional<int>& v) {
    return v ? Value(*v) : Value();
}

} // namespace

// Gives the next free id, or -1 when the query fails; 0 is a valid id, so test for a negative
// result. Nothing is reserved: two calls without an insert between them return the same number, so
// insert the row first or count on from the first answer.
int NewId(COdbcConnection* c, IdTable table) {
    const auto id = First<int>(c, kNewId[static_cast<int>(table)], {},
                               [](CStatement& s) { return s.GetInt(1, 0); });
    return id.value_or(-1);
}

// This and the nine functions after it only choose the table; the rule and the -1 on failure are
// those of NewId.
int GetNewCategoryId(COdbcConnection* c) {
    return NewId(c, IdTable::Categories);
}
int GetNewGrpCatId(COdbcConnection* c) {
    return NewId(c, IdTable::GrpCat);
}
int GetNewBitmapId(COdbcConnection* c) {
    return NewId(c, IdTable::Bitmaps);
}
int GetNewCatBmpId(COdbcConnection* c) {
    return NewId(c, IdTable::CatBmp);
}
int GetNewButtonId(COdbcConnection* c) {
    return NewId(c, IdTable::Buttons);
}
int GetNewCatButId(COdbcConnection* c) {
    return NewId(c, IdTable::CatBut);
}
int GetNewActionId(COdbcConnection* c) {
    return NewId(c, IdTable::Actions);
}
int GetNewButActID(COdbcConnection* c) {
    return NewId(c, IdTable::ButAct);
}
int GetNewActCodId(COdbcConnection* c) {
    return NewId(c, IdTable::ActCod);
}
int GetNewCodeId(COdbcConnection* c) {
    return NewId(c, IdTable::Codes);
}

// Empty when there is no settings row, which SetDefaultButton uses to decide between insert and
// update. A version that is NULL reads as 0.
std::optional<CRecSetGalGeneral> ReadGeneral(COdbcConnection* c) {
    return First<CRecSetGalGeneral>(c, kGeneral, {}, [](CStatement& s) {
        return CRecSetGalGeneral{s.GetInt(1, 0), s.GetInt(2), s.GetInt(3, 0)};
    });
}

std::vector<CRecSetGalJoinCategoriesGrpCat> ReadCategories(COdbcConnection* c, int group) {
    return List<CRecSetGalJoinCategoriesGrpCat>(c, kCategories, {group}, [](CStatement& s) {
        CRecSetGalJoinCategoriesGrpCat r;
        r.category = {s.GetInt(1), s.GetText(2)};
        // GC_CAT_ID comes first in kCategories; reading these three with ReadGrpCatColumns would
        // swap the category id and the link id.
        r.grpCat.GC_CAT_ID = s.GetInt(3);
        r.grpCat.GC_GRP_ID = s.GetInt(4);
        r.grpCat.GC_ID = s.GetInt(5);
        return r;
    });
}

// Answers whether the group already has a category of that name. The CAT_NAME returned is the
// stored spelling, which may differ in case from `name`.
std::optional<CRecSetImpGalJoinCatGrp> FindCategory(COdbcConnection* c, int group,
                                                    const std::string& name) {
    return First<CRecSetImpGalJoinCatGrp>(c, kFindCategory, {group, name}, [](CStatement& s) {
        return CRecSetImpGalJoinCatGrp{{s.GetInt(1), s.GetText(2)}, ReadGrpCatColumns(s, 3)};
    });
}

std::vector<CRecSetGalJoinBitmapsCatBmpGrpCat> ReadAllBitmaps(COdbcConnection* c) {
    return List<CRecSetGalJoinBitmapsCatBmpGrpCat>(c, kAllBitmaps, {}, [](CStatement& s) {
        return CRecSetGalJoinBitmapsCatBmpGrpCat{ReadBitmapColumns(s, 1), ReadCatBmpColumns(s, 3),
                                                 ReadGrpCatColumns(s, 6)};
    });
}

std::vector<CRecSetGalJoinBitmapsCatBmp> ReadCategoryBitmaps(COdbcConnection* c, int category) {
    return List<CRecSetGalJoinBitmapsCatBmp>(c, kCategoryBitmaps, {category}, [](CStatement& s) {
        return CRecSetGalJoinBitmapsCatBmp{ReadBitmapColumns(s, 1), ReadCatBmpColumns(s, 3)};
    });
}

std::vector<std::string> ReadAllBitmapNames(COdbcConnection* c) {
    return List<std::string>(c, kAllBitmapNames, {}, [](CStatement& s) { return s.GetText(1); });
}

std::vector<std::string> ReadCategoryBitmapNames(COdbcConnection* c, int category) {
    return List<std::string>(c, kCategoryBitmapNames, {category},
                             [](CStatement& s) { return s.GetText(1); });
}

std::vector<CRecSetGalJoinBitmapsCatBmpGrpCat> ReadCategoryBitmapsWithGroup(COdbcConnection* c,
                                                                            int category) {
    return List<CRecSetGalJoinBitmapsCatBmpGrpCat>(
        c, kCategoryBitmapsWithGroup, {category}, [](CStatement& s) {
            return CRecSetGalJoinBitmapsCatBmpGrpCat{
                ReadBitmapColumns(s, 1), ReadCatBmpColumns(s, 3), ReadGrpCatColumns(s, 6)};
        });
}

// Looks the bitmap up by id alone, so it also finds one that is filed in no category.
std::optional<CRecSetGalBitmaps> ReadBitmap(COdbcConnection* c, int bitmap) {
    return First<CRecSetGalBitmaps>(c, kBitmap, {bitmap},
                                    [](CStatement& s) { return ReadBitmapColumns(s, 1); });
}

std::vector<CRecSetGalBitmaps> ReadButtonBitmaps(COdbcConnection* c, std::optional<int> category) {
    auto read = [](CStatement& s) { return ReadBitmapColumns(s, 1); };
    // Tests whether a category was given, not its value. Ids start at 0, so category 0 must still
    // select the filtered query.
    if (category)
        return List<CRecSetGalBitmaps>(c, kCategoryButtonBitmaps, {*category}, read);
    return List<CRecSetGalBitmaps>(c, kAllButtonBitmaps, {}, read);
}

// Fetches the ids as one comma-separated text and splits it here. The order of the text is kept,
// and a button filed in two categories appears twice when no category is given. No result or an
// empty text gives an empty list.
std::vector<int> ReadButtonIds(COdbcConnection* c, std::optional<int> category) {
    auto read = [](CStatement& s) { return s.GetText(1, kMaxIdsText); };
    const std::optional<std::string> text =
        category ? First<std::string>(c, kCategoryButtonIds, {*category}, read)
                 : First<std::string>(c, kAllButtonIds, {}, read);
    std::vector<int> ids;
    if (!text)
        return ids;
    const char* at = text->data();
    const char* const end = at + text->size();
    // For "4,17,9" the first pass reads 4 and stops at the comma, so `at` moves to the 1 of 17;
    // the third pass reads 9 up to the end, and the loop finishes.
    while (at < end) {
        int id = 0;
        const auto [next, error] = std::from_chars(at, end, id);
        // Something that is no number, or one too large for int, ends the parsing; the ids read
        // before it are kept.
        if (error != std::errc())
            break;
        ids.push_back(id);
        // Only a comma leads on to another number. Any other character sends `at` to the end, so
        // the loop cannot stay on one spot.
        at = next < end && *next == ',' ? next + 1 : end;
    }
    return ids;
}

namespace {

// The rows of a statement with kButtonsAtOnce places run with `ids`, the
// places left over given an id no row has.
template <typename Row, typename Reader>
std::vector<Row> RowsOfIds(COdbcConnection* c, const char* sql, const std::vector<int>& ids,
                           Reader read) {
    // More ids than places are refused with an empty result. Without this test the resize below
    // would silently cut the list and the caller would miss buttons.
    CStatement* s = c && ids.size() <= kButtonsAtOnce ? c->Statement(sql) : nullptr;
    if (!s)
        return {};
    std::vector<Value> values(ids.begin(), ids.end());
    // Fills up the fixed places, since each one needs a value. With ids 4 and 17 the statement
    // runs with 4, 17 and then -1 throughout; -1 matches nothing because new ids start at 0. An
    // empty list is therefore valid and finds no rows.
    values.resize(kButtonsAtOnce, Value(-1));
    std::vector<Row> rows;
    if (!s->Execute(values))
        return rows;
    while (s->Fetch())
        rows.push_back(read(*s));
    // An ODBC statement cannot be executed again while its cursor is open, and this one stays with
    // the connection for the next batch of ids.
    s->CloseCursor();
    return rows;
}

} // namespace

// Loads up to kButtonsAtOnce buttons in one query, typically a slice of what ReadButtonIds
// returned. Ids without a row are left out, so the result may be shorter than `ids`.
std::vector<CRecSetGalButtons> ReadButtonsOf(COdbcConnection* c, const std::vector<int>& ids) {
    return RowsOfIds<CRecSetGalButtons>(c, kButtonsOf, ids,
                                        [](CStatement& s) { return ReadButtonColumns(s, 1); });
}

// Gives the pictures for the same slice of ids as ReadButtonsOf, each bitmap once even if several
// of the buttons share it.
std::vector<CRecSetGalBitmaps> ReadButtonBitmapsOf(COdbcConnection* c,
                                                   const std::vector<int>& ids) {
    return RowsOfIds<CRecSetGalBitmaps>(c, kButtonBitmapsOf, ids,
                                        [](CStatement& s) { return ReadBitmapColumns(s, 1); });
}

// Names need not be unique in the table as far as this query is concerned: with several matches it
// returns one of them, without a defined choice.
std::optional<CRecSetGalBitmaps> ReadBitmapByName(COdbcConnection* c, const std::string& name) {
    return First<CRecSetGalBitmaps>(c, kBitmapByName, {name},
                                    [](CStatement& s) { return ReadBitmapColumns(s, 1); });
}

std::vector<CRecSetImpGalJoinGrpCatBmp> ReadGroupBitmaps(COdbcConnection* c) {
    return List<CRecSetImpGalJoinGrpCatBmp>(c, kGroupBitmaps, {}, [](CStatement& s) {
        return CRecSetImpGalJoinGrpCatBmp{ReadBitmapColumns(s, 1),
                                          ReadCatBmpColumns(s, 3),
                                          {s.GetInt(6), s.GetText(7)},
                                          ReadGrpCatColumns(s, 8)};
    });
}

// `sorted` changes only the order, by category name and then button id; both texts select the same
// rows with the same columns, so one reader serves both.
std::vector<CRecSetImpGalJoinButCategoriesGrp> ReadGroupButtons(COdbcConnection* c, bool sorted) {
    return List<CRecSetImpGalJoinButCategoriesGrp>(c, sorted ? kGroupButtonsSorted : kGroupButtons,
                                                   {}, [](CStatement& s) {
                                                       CRecSetImpGalJoinButCategoriesGrp r;
                                                       r.button = ReadButtonColumns(s, 1);
                                                       r.catBut.CBU_ID = s.GetInt(20);
                                                       r.catBut.CBU_CAT_ID = s.GetInt(21);
                                                       r.catBut.CBU_BUT_ID = s.GetInt(22);
                                                       // Kept optional so that a missing order number
                                                       // remains distinct from a real 0.
                                                       r.catBut.CBU_ORDERNR = s.GetOptionalInt(23);
                                                       r.category = {s.GetInt(24), s.GetText(25)};
                                                       r.grpCat = ReadGrpCatColumns(s, 26);
                                                       return r;
                                                   });
}

std::optional<CRecSetGalButtons> ReadButton(COdbcConnection* c, int button) {
    return First<CRecSetGalButtons>(c, kButton, {button},
                                    [](CStatement& s) { return ReadButtonColumns(s, 1); });
}

// Without a category it returns one row per filing, so a button in two categories comes twice with
// different CAT_BUT parts.
std::vector<CRecSetGalJoinButtonsCatBut> ReadButtons(COdbcConnection* c,
                                                     std::optional<int> category) {
    auto read = [](CStatement& s) {
        CRecSetGalJoinButtonsCatBut r;
        r.button = ReadButtonColumns(s, 1);
        // Column 20 is the button id here, whereas in ReadGroupButtons it is the link id.
        r.catBut.CBU_BUT_ID = s.GetInt(20);
        r.catBut.CBU_CAT_ID = s.GetInt(21);
        r.catBut.CBU_ID = s.GetInt(22);
        r.catBut.CBU_ORDERNR = s.GetOptionalInt(23);
        return r;
    };
    if (category)
        return List<CRecSetGalJoinButtonsCatBut>(c, kCategoryButtons, {*category}, read);
    return List<CRecSetGalJoinButtonsCatBut>(c, kAllButtons, {}, read);
}

// Sort when the actions are to be run or copied in sequence; without `sorted` the order is
// whatever the database gives.
std::vector<CRecSetGalJoinButActActions> ReadButtonActions(COdbcConnection* c, int button,
                                                           bool sorted) {
    return List<CRecSetGalJoinButActActions>(c, sorted ? kButtonActionsSorted : kButtonActions,
                                             {button}, [](CStatement& s) {
                                                 CRecSetGalJoinButActActions r;
                                                 r.action = ReadActionColumns(s, 1);
                                                 r.butAct.BA_ACT_ID = s.GetInt(9);
                                                 r.butAct.BA_BUT_ID = s.GetInt(10);
                                                 r.butAct.BUT_ACT_ID = s.GetInt(11);
                                                 return r;
                                             });
}

// Returns the links of one action together with their code values. A missing order number or code
// value reads as 0.
std::vector<CRecSetGalJoinCodesActCod> ReadActionCodes(COdbcConnection* c, int action,
                                                       bool sorted) {
    return List<CRecSetGalJoinCodesActCod>(c, sorted ? kActionCodesSorted : kActionCodes, {action},
                                           [](CStatement& s) {
                                               CRecSetGalJoinCodesActCod r;
                                               r.actCod.ACO_ACT_ID = s.GetInt(1);
                                               r.actCod.ACO_COD_ID = s.GetInt(2);
                                               r.actCod.ACO_ID = s.GetInt(3);
                                               r.actCod.ACO_ORDERNR = s.GetInt(4, 0);
                                               r.code.COD_CODE = s.GetInt(5, 0);
                                               r.code.COD_ID = s.GetInt(6);
                                               return r;
                                           });
}

// Assigns every field by hand to follow kDefaultButton. Colours, font size and dimensions that are
// missing read as 0, as they do in ReadButtonColumns.
std::optional<CRecSetGalJoinDefaultButton> ReadDefaultButton(COdbcConnection* c) {
    return First<CRecSetGalJoinDefaultButton>(c, kDefaultButton, {}, [](CStatement& s) {
        CRecSetGalJoinDefaultButton r;
        CRecSetGalButtons& b = r.button;
        b.BUT_ID = s.GetInt(1);
        b.BUT_LABEL = s.GetText(2);
        b.BUT_BMP_ACT_PRESSED = s.GetInt(3);
        b.BUT_BMP_ACT_RELEASED = s.GetInt(4);
        b.BUT_BMP_IACT_PRESSED = s.GetInt(5);
        b.BUT_BMP_IACT_RELEASED = s.GetInt(6);
        b.BUT_FONTSIZE = s.GetInt(7, 0);
        b.BUT_WIDTH = s.GetInt(8, 0);
        b.BUT_HEIGHT = s.GetInt(9, 0);
        b.BUT_CLR_ACT_TEXT_PRESSED = s.GetInt(10, 0);
        b.BUT_CLR_ACT_TEXT_RELEASED = s.GetInt(11, 0);
        b.BUT_CLR_IACT_TEXT_PRESSED = s.GetInt(12, 0);
        b.BUT_CLR_IACT_TEXT_RELEASED = s.GetInt(13, 0);
        b.BUT_CLR_ACT_BACK_PRESSED = s.GetInt(14, 0);
        b.BUT_CLR_ACT_BACK_RELEASED = s.GetInt(15, 0);
        b.BUT_CLR_IACT_BACK_PRESSED = s.GetInt(16, 0);
        b.BUT_CLR_IACT_BACK_RELEASED = s.GetInt(17, 0);
        b.BUT_GID = s.GetInt(18);
        b.BUT_FUNCTION_ID = s.GetInt(19);
        r.GEN_DEFAULT_BUTTON_ID = s.GetInt(20);
        return r;
    });
}

// Adds the category row alone. It stays invisible to ReadCategories and FindCategory until
// InsertGrpCat has linked it to a group.
bool InsertCategory(COdbcConnection* c, const CRecSetGalCategories& r) {
    return Run(c, "INSERT INTO CATEGORIES (CAT_ID, CAT_NAME) VALUES (?, ?)",
               {r.CAT_ID, db::CutText(r.CAT_NAME)});
}

bool InsertGrpCat(COdbcConnection* c, const CRecSetGalGrpCat& r) {
    return Run(c, "INSERT INTO GRP_CAT (GC_ID, GC_GRP_ID, GC_CAT_ID) VALUES (?, ?, ?)",
               {r.GC_ID, r.GC_GRP_ID, r.GC_CAT_ID});
}

// Stores the row only; the picture file is not touched here, and the category lists show the
// bitmap only after InsertCatBmp.
bool InsertBitmap(COdbcConnection* c, const CRecSetGalBitmaps& r) {
    return Run(c, "INSERT INTO BITMAPS (BMP_ID, BMP_FILENAME) VALUES (?, ?)",
               {r.BMP_ID, db::CutText(r.BMP_FILENAME)});
}

bool InsertCatBmp(COdbcConnection* c, const CRecSetGalCatBmp& r) {
    return Run(c, "INSERT INTO CAT_BMP (CBM_ID, CBM_CAT_ID, CBM_BMP_ID) VALUES (?, ?, ?)",
               {r.CBM_ID, r.CBM_CAT_ID, r.CBM_BMP_ID});
}

bool InsertCatBut(COdbcConnection* c, const CRecSetGalCatBut& r) {
    return Run(c,
               "INSERT INTO CAT_BUT (CBU_ID, CBU_BUT_ID, CBU_CAT_ID, CBU_ORDERNR) "
               "VALUES (?, ?, ?, ?)",
               {r.CBU_ID, r.CBU_BUT_ID, r.CBU_CAT_ID, Optional(r.CBU_ORDERNR)});
}

// The 19 values must follow IZAV_BUTTON_COLUMNS exactly. Most are integers, so two of them
// exchanged would be accepted by the database and show up only as wrong colours or bitmaps.
bool InsertButton(COdbcConnection* c, const CRecSetGalButtons& b) {
    return Run(c,
               "INSERT INTO BUTTONS (" IZAV_BUTTON_COLUMNS ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
               "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {b.BUT_BMP_ACT_PRESSED, b.BUT_BMP_ACT_RELEASED, b.BUT_BMP_IACT_PRESSED,
                b.BUT_BMP_IACT_RELEASED, b.BUT_CLR_ACT_BACK_PRESSED, b.BUT_CLR_ACT_BACK_RELEASED,
                b.BUT_CLR_IACT_BACK_PRESSED, b.BUT_CLR_IACT_BACK_RELEASED,
                b.BUT_CLR_ACT_TEXT_PRESSED, b.BUT_CLR_ACT_TEXT_RELEASED,
                b.BUT_CLR_IACT_TEXT_PRESSED, b.BUT_CLR_IACT_TEXT_RELEASED, b.BUT_FONTSIZE,
                b.BUT_FUNCTION_ID, b.BUT_GID, b.BUT_HEIGHT, b.BUT_ID, db::CutText(b.BUT_LABEL),
                b.BUT_WIDTH});
}

bool InsertButAct(COdbcConnection* c, const CRecSetGalButAct& r) {
    return Run(c, "INSERT INTO BUT_ACT (BUT_ACT_ID, BA_BUT_ID, BA_ACT_ID) VALUES (?, ?, ?)",
               {r.BUT_ACT_ID, r.BA_BUT_ID, r.BA_ACT_ID});
}

bool InsertAction(COdbcConnection* c, const CRecSetGalActions& a) {
    return Run(c, "INSERT INTO ACTIONS (" IZAV_ACTION_COLUMNS ") VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               {a.ACT_DURATION_TYPE, a.ACT_FREQUENCY, a.ACT_ID, a.ACT_IRCODE_TYPE, a.ACT_ORDERNR,
                a.ACT_TYPE, a.ACT_DURATION, a.ACT_VOLUME});
}

bool InsertActCod(COdbcConnection* c, const CRecSetGalActCod& r) {
    return Run(c,
               "INSERT INTO ACT_COD (ACO_ID, ACO_ACT_ID, ACO_COD_ID, ACO_ORDERNR) "
               "VALUES (?, ?, ?, ?)",
               {r.ACO_ID, r.ACO_ACT_ID, r.ACO_COD_ID, r.ACO_ORDERNR});
}

// Accepts codes from 0 to 255, the range of one byte. Anything else, such as 256 or -1, returns
// false before the database is reached, which a caller sees just like a failed insert.
bool InsertCode(COdbcConnection* c, const CRecSetGalCodes& r) {
    if (r.COD_CODE < 0 || r.COD_CODE > 255)
        return false;
    return Run(c, "INSERT INTO CODES (COD_ID, COD_CODE) VALUES (?, ?)", {r.COD_ID, r.COD_CODE});
}

// Creates the settings row with id 0 and version 1 if there is none; otherwise only the button id
// changes and the stored version is kept. Whether `button` exists is not checked.
bool SetDefaultButton(COdbcConnection* c, int button) {
    if (!ReadGeneral(c))
        return Run(c,
                   "INSERT INTO GENERAL (GEN_ID, GEN_DEFAULT_BUTTON_ID, GEN_DB_VERSION) "
                   "VALUES (0, ?, 1)",
                   {button});
    return Run(c, "UPDATE GENERAL SET GEN_DEFAULT_BUTTON_ID = ? WHERE GEN_ID = 0", {button});
}

// Does not look for another category of that name, so a caller that wants names unique within a
// group has to ask FindCategory first.
bool RenameCategory(COdbcConnection* c, int category, const std::string& name) {
    return Run(c, "UPDATE CATEGORIES SET CAT_NAME = ? WHERE CAT_ID = ?",
               {db::CutText(name), category});
}

// Changes only the link in `fromCategory`; if the bitmap is filed in other categories too, those
// links stay.
bool MoveBitmap(COdbcConnection* c, int bitmap, int fromCategory, int toCategory) {
    return Run(c, "UPDATE CAT_BMP SET CBM_CAT_ID = ? WHERE CBM_BMP_ID = ? AND CBM_CAT_ID = ?",
               {toCategory, bitmap, fromCategory});
}

// Unlike MoveBitmap it takes no source category and redirects every CAT_BUT row of the button.
bool MoveButton(COdbcConnection* c, int button, int toCategory) {
    return Run(c, "UPDATE CAT_BUT SET CBU_CAT_ID = ? WHERE CBU_BUT_ID = ?", {toCategory, button});
}

// Removes the links before the bitmap so that no link is left pointing at a missing row. The &&
// stops at the first failure, and what was deleted until then stays deleted unless the caller
// rolls back. Button states that still name this bitmap are not reset.
bool DeleteBitmapRow(COdbcConnection* c, int bitmap) {
    return Run(c, "DELETE FROM CAT_BMP WHERE CBM_BMP_ID = ?", {bitmap}) &&
           Run(c, "DELETE FROM BITMAPS WHERE BMP_ID = ?", {bitmap});
}

// Takes the category and its links to bitmaps, buttons and groups. The bitmaps and buttons
// themselves remain, so a caller that wants them gone must read their ids first, while the links
// still exist.
bool DeleteCategoryRow(COdbcConnection* c, int category) {
    return Run(c, "DELETE FROM CAT_BMP WHERE CBM_CAT_ID = ?", {category}) &&
           Run(c, "DELETE FROM CAT_BUT WHERE CBU_CAT_ID = ?", {category}) &&
           Run(c, "DELETE FROM GRP_CAT WHERE GC_CAT_ID = ?", {category}) &&
           Run(c, "DELETE FROM CATEGORIES WHERE CAT_ID = ?", {category});
}

bool DeleteCatBmpOfCategory(COdbcConnection* c, int category) {
    return Run(c, "DELETE FROM CAT_BMP WHERE CBM_CAT_ID = ?", {category});
}

bool DeleteCatButOfCategory(COdbcConnection* c, int category) {
    return Run(c, "DELETE FROM CAT_BUT WHERE CBU_CAT_ID = ?", {category});
}

bool DeleteGrpCatOfGroup(COdbcConnection* c, int group) {
    return Run(c, "DELETE FROM GRP_CAT WHERE GC_GRP_ID = ?", {group});
}

// Finds the categories through GRP_CAT in each of the first three statements, so the GRP_CAT rows
// must go last. Deleted earlier, they would leave the subqueries empty and the categories behind
// with no group.
bool DeleteCategoriesOfGroup(COdbcConnection* c, int group) {
    return Run(c,
               "DELETE FROM CAT_BMP WHERE CBM_CAT_ID IN "
               "(SELECT GC_CAT_ID FROM GRP_CAT WHERE GC_GRP_ID = ?)",
               {group}) &&
           Run(c,
               "DELETE FROM CAT_BUT WHERE CBU_CAT_ID IN "
               "(SELECT GC_CAT_ID FROM GRP_CAT WHERE GC_GRP_ID = ?)",
               {group}) &&
           Run(c,
               "DELETE FROM CATEGORIES WHERE CAT_ID IN "
               "(SELECT GC_CAT_ID FROM GRP_CAT WHERE GC_GRP_ID = ?)",
               {group}) &&
           DeleteGrpCatOfGroup(c, group);
}

// Sets the default button to -1 if it was this one, so the settings do not keep the id of a
// deleted button, which NewId could later hand out again. The button's actions are left alone;
// they go through DeleteAction and DeleteButActOfButton.
bool DeleteButtonRow(COdbcConnection* c, int button) {
    return Run(c, "DELETE FROM CAT_BUT WHERE CBU_BUT_ID = ?", {button}) &&
           Run(c, "UPDATE GENERAL SET GEN_DEFAULT_BUTTON_ID = -1 WHERE GEN_DEFAULT_BUTTON_ID = ?",
               {button}) &&
           Run(c, "DELETE FROM BUTTONS WHERE BUT_ID = ?", {button});
}

bool DeleteCode(COdbcConnection* c, int code) {
    return Run(c, "DELETE FROM CODES WHERE COD_ID = ?", {code});
}

// Must run before DeleteActCodOfAction, because the ACT_COD rows are the only way to find which
// codes belong to the action.
bool DeleteCodesOfAction(COdbcConnection* c, int action) {
    return Run(c,
               "DELETE FROM CODES WHERE COD_ID IN "
               "(SELECT ACO_COD_ID FROM ACT_COD WHERE ACO_ACT_ID = ?)",
               {action});
}

bool DeleteActCodOfAction(COdbcConnection* c, int action) {
    return Run(c, "DELETE FROM ACT_COD WHERE ACO_ACT_ID = ?", {action});
}

// Removes the action and its links to buttons, but not its codes or ACT_COD rows. For a full
// removal call DeleteCodesOfAction, then DeleteActCodOfAction, then this.
bool DeleteAction(COdbcConnection* c, int action) {
    return Run(c, "DELETE FROM BUT_ACT WHERE BA_ACT_ID = ?", {action}) &&
           Run(c, "DELETE FROM ACTIONS WHERE ACT_ID = ?", {action});
}

// Once these links are gone, ReadButtonActions no longer finds the button's actions, so read them
// before this call if they are to be deleted too.
bool DeleteButActOfButton(COdbcConnection* c, int button) {
    return Run(c, "DELETE FROM BUT_ACT WHERE BA_BUT_ID = ?", {button});
}

} // namespace izav::gallery
