// The statements of the gallery database (and of a gallery import, which has
// the same tables): the reads of every record set, the writes and deletes,
// and the new-id rule. Every value is bound; results come back whole. Each
// function takes the open connection and answers nothing, false or -1 when
// there is none or the statement fails (the driver's text is traced).
//
// Deletes keep the links whole: a deleted row loses every link row naming
// it, and a deleted default button leaves the gallery without one (-1).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/gallery/gallery_rows.h"

class COdbcConnection;

namespace izav::gallery {

// The ten tables with a new-id rule.
enum class IdTable {
    Categories,
    GrpCat,
    Bitmaps,
    CatBmp,
    Buttons,
    CatBut,
    Actions,
    ButAct,
    ActCod,
    Codes
};

// A new id: the highest id of the table plus one, 0 for an empty table, -1
// without a connection or when the query fails.
int NewId(COdbcConnection* c, IdTable table);

// The names the gallery's pages use; each needs the open gallery connection.
int GetNewCategoryId(COdbcConnection* c);
int GetNewGrpCatId(COdbcConnection* c);
int GetNewBitmapId(COdbcConnection* c);
int GetNewCatBmpId(COdbcConnection* c);
int GetNewButtonId(COdbcConnection* c);
int GetNewCatButId(COdbcConnection* c);
int GetNewActionId(COdbcConnection* c);
int GetNewButActID(COdbcConnection* c);
int GetNewActCodId(COdbcConnection* c);
int GetNewCodeId(COdbcConnection* c);

// --- Reads -------------------------------------------------------------

// The GENERAL row 0.
std::optional<CRecSetGalGeneral> ReadGeneral(COdbcConnection* c);
// The categories of a group.
std::vector<CRecSetGalJoinCategoriesGrpCat> ReadCategories(COdbcConnection* c, int group);
// The category of a group with this name (names compare without case).
std::optional<CRecSetImpGalJoinCatGrp> FindCategory(COdbcConnection* c, int group,
                                                    const std::string& name);
// The bitmaps of every bitmap category (" All").
std::vector<CRecSetGalJoinBitmapsCatBmpGrpCat> ReadAllBitmaps(COdbcConnection* c);
// The bitmaps filed in one category.
std::vector<CRecSetGalJoinBitmapsCatBmp> ReadCategoryBitmaps(COdbcConnection* c, int category);
// Only the file names of the two above, in their order: what a list of the
// pictures needs, read without the other columns (a category may hold
// thousands).
std::vector<std::string> ReadAllBitmapNames(COdbcConnection* c);
std::vector<std::string> ReadCategoryBitmapNames(COdbcConnection* c, int category);
// The bitmaps of one category with its group row (to delete the category).
std::vector<CRecSetGalJoinBitmapsCatBmpGrpCat> ReadCategoryBitmapsWithGroup(COdbcConnection* c,
                                                                            int category);
std::optional<CRecSetGalBitmaps> ReadBitmap(COdbcConnection* c, int bitmap);
// The bitmaps that the buttons of one category (of every category when
// `category` is empty) show in any of their four states, each once, in one
// query: a list of the buttons needs them all, and a query per state would
// cost in proportion to the buttons many times over.
std::vector<CRecSetGalBitmaps> ReadButtonBitmaps(COdbcConnection* c, std::optional<int> category);
// Only the BUT_ID of the buttons ReadButtons gives, in the same order: what
// a list of them needs before it shows any.
std::vector<int> ReadButtonIds(COdbcConnection* c, std::optional<int> category);
// At most kButtonsAtOnce ids of buttons, each asked for once: their rows,
// and the bitmaps they show in any state (each once); in no order.
constexpr std::size_t kButtonsAtOnce = 32;
std::vector<CRecSetGalButtons> ReadButtonsOf(COdbcConnection* c, const std::vector<int>& ids);
std::vector<CRecSetGalBitmaps> ReadButtonBitmapsOf(COdbcConnection* c, const std::vector<int>& ids);
// The bitmap with exactly this file name.
std::optional<CRecSetGalBitmaps> ReadBitmapByName(COdbcConnection* c, const std::string& name);
// The bitmaps of the bitmap group, by category name (without case) then
// bitmap id.
std::vector<CRecSetImpGalJoinGrpCatBmp> ReadGroupBitmaps(COdbcConnection* c);
// The buttons of the button group; `sorted` orders them by category name
// (without case) then button id, else they come in the database's order.
std::vector<CRecSetImpGalJoinButCategoriesGrp> ReadGroupButtons(COdbcConnection* c, bool sorted);
std::optional<CRecSetGalButtons> ReadButton(COdbcConnection* c, int button);
// The buttons of one category, or of all when `category` is empty.
std::vector<CRecSetGalJoinButtonsCatBut> ReadButtons(COdbcConnection* c,
                                                     std::optional<int> category);
// The actions of a button; `sorted` orders them by ACT_ORDERNR.
std::vector<CRecSetGalJoinButActActions> ReadButtonActions(COdbcConnection* c, int button,
                                                           bool sorted);
// The bytes of an action; `sorted` orders them by ACO_ORDERNR.
std::vector<CRecSetGalJoinCodesActCod> ReadActionCodes(COdbcConnection* c, int action, bool sorted);
// The default button (the button GENERAL row 0 names).
std::optional<CRecSetGalJoinDefaultButton> ReadDefaultButton(COdbcConnection* c);

// --- Writes ------------------------------------------------------------

bool InsertCategory(COdbcConnection* c, const CRecSetGalCategories& row);
bool InsertGrpCat(COdbcConnection* c, const CRecSetGalGrpCat& row);
bool InsertBitmap(COdbcConnection* c, const CRecSetGalBitmaps& row);
bool InsertCatBmp(COdbcConnection* c, const CRecSetGalCatBmp& row);
bool InsertCatBut(COdbcConnection* c, const CRecSetGalCatBut& row);
bool InsertButton(COdbcConnection* c, const CRecSetGalButtons& row);
bool InsertButAct(COdbcConnection* c, const CRecSetGalButAct& row);
bool InsertAction(COdbcConnection* c, const CRecSetGalActions& row);
bool InsertActCod(COdbcConnection* c, const CRecSetGalActCod& row);
bool InsertCode(COdbcConnection* c, const CRecSetGalCodes& row);
// Sets GEN_DEFAULT_BUTTON_ID of row 0, adding the row (version 1) when missing.
bool SetDefaultButton(COdbcConnection* c, int button);
bool RenameCategory(COdbcConnection* c, int category, const std::string& name);
// Refiles a bitmap from one category into another (its other links stay).
bool MoveBitmap(COdbcConnection* c, int bitmap, int fromCategory, int toCategory);
bool MoveButton(COdbcConnection* c, int button, int toCategory);

// --- Deletes -----------------------------------------------------------

// A bitmap row and its CAT_BMP links.
bool DeleteBitmapRow(COdbcConnection* c, int bitmap);
// A category row with its GRP_CAT, CAT_BMP and CAT_BUT links.
bool DeleteCategoryRow(COdbcConnection* c, int category);
bool DeleteCatBmpOfCategory(COdbcConnection* c, int category);
bool DeleteCatButOfCategory(COdbcConnection* c, int category);
// Every GRP_CAT row of a group.
bool DeleteGrpCatOfGroup(COdbcConnection* c, int group);
// The categories of a group that hold nothing any more, and their links.
bool DeleteCategoriesOfGroup(COdbcConnection* c, int group);
// A button row with its CAT_BUT links; when it was the default, GENERAL
// names none (-1).
bool DeleteButtonRow(COdbcConnection* c, int button);
bool DeleteCode(COdbcConnection* c, int code);
// The CODES rows of an action's bytes (its ACT_COD rows stay).
bool DeleteCodesOfAction(COdbcConnection* c, int action);
bool DeleteActCodOfAction(COdbcConnection* c, int action);
bool DeleteAction(COdbcConnection* c, int action);
bool DeleteButActOfButton(COdbcConnection* c, int button);

} // namespace izav::gallery
