// The gallery's statements on a real database: the new-id rule, every kind
// of column kept exactly, names that compare without case, and deletes that
// leave no link behind.
#include "editor/gallery/gallery_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "editor/gallery/odbc_connection.h"
#include "editor/gallery/odbc_statement.h"
#include "support/gallery/gallery_fixture.h"
#include "support/scripted_notifier.h"

namespace gal = izav::gallery;
using gal::IdTable;
using izav::test::GalleryFixture;

namespace {

// Open builds a gallery file, adds a test's own SQL and connects to it; the tests then call the
// gal functions on c and check the result through the same functions or through Count. The fixture
// never deletes c, which it gets from fx.gallery.
class GalleryDatabaseTest : public ::testing::Test {
protected:
    // Has to come first in a test, because c is null until it has run. The sources are registered
    // before OpenDatabase, which finds the file by its DSN.
    void Open(const std::vector<std::string>& sql = {}) {
        ASSERT_TRUE(GalleryFixture::DriverInstalled()) << "scripts/install-deps installs it";
        fx.RegisterSources();
        ASSERT_TRUE(fx.MakeGallery(sql));
        c = Odbc(fx.gallery.OpenDatabase("DSN=VEVARUD_EDIT_GALLERY"));
        ASSERT_NE(c, nullptr);
    }
    // Goes to the file by its path and not through c, so a check does not depend on the connection
    // being tested.
    int Count(const std::string& sql) { return GalleryFixture::QueryInt(fx.GalleryFile(), sql); }

    izav::test::ScriptedNotifier prompt;
    GalleryFixture fx;
    COdbcConnection* c = nullptr;
};

TEST_F(GalleryDatabaseTest, NewIdIsTheHighestPlusOne) {
    Open({"INSERT INTO CATEGORIES VALUES (0, 'a'), (5, 'b')"});
    // The highest id is 5, so the next is 6 and the gap from 1 to 4 is not filled. CODES has no
    // rows and starts at 0.
    EXPECT_EQ(gal::NewId(c, IdTable::Categories), 6);
    EXPECT_EQ(gal::NewId(c, IdTable::Codes), 0);
    ASSERT_TRUE(c->Execute("DELETE FROM CATEGORIES WHERE CAT_ID = 5"));
    EXPECT_EQ(gal::GetNewCategoryId(c), 1); // the deleted id comes again
    // Without a connection the answer is -1, which cannot be taken for a new id, as those start at
    // 0.
    EXPECT_EQ(gal::NewId(nullptr, IdTable::Categories), -1);
}

TEST_F(GalleryDatabaseTest, EachIdNameCountsItsOwnTable) {
    // The ten tables get the ids 1 to 10, one row each, so the next ids are 2 to 11 and all
    // differ. A function that looked at another table would give a wrong number.
    Open({"INSERT INTO CATEGORIES VALUES (1, 'a')", "INSERT INTO GRP_CAT VALUES (2, 0, 1)",
          "INSERT INTO BITMAPS VALUES (3, 'bmp3.bmp')", "INSERT INTO CAT_BMP VALUES (4, 1, 3)",
          "INSERT INTO BUTTONS (BUT_ID) VALUES (5)", "INSERT INTO CAT_BUT VALUES (6, 5, 1, 0)",
          "INSERT INTO ACTIONS (ACT_ID, ACT_TYPE, ACT_ORDERNR) VALUES (7, 3, 0)",
          "INSERT INTO BUT_ACT VALUES (8, 5, 7)", "INSERT INTO ACT_COD VALUES (9, 7, 10, 0)",
          "INSERT INTO CODES VALUES (10, 1)"});
    EXPECT_EQ(
        (std::vector<int>{gal::GetNewCategoryId(c), gal::GetNewGrpCatId(c), gal::GetNewBitmapId(c),
                          gal::GetNewCatBmpId(c), gal::GetNewButtonId(c), gal::GetNewCatButId(c),
                          gal::GetNewActionId(c), gal::GetNewButActID(c), gal::GetNewActCodId(c),
                          gal::GetNewCodeId(c)}),
        (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

// The 700 names use i * 389 % 700, which gives each number once because 389 and 700 share no
// factor: id 7 gives 2723 % 700 = 623. The links are inserted from the highest id down, so neither
// names nor links lie in id order.
TEST_F(GalleryDatabaseTest, APicturesListReadsTheNamesOfTheFullRowsInTheirOrder) {
    // More rows than one block of a fetch; names out of the ids' order, one
    // of them beyond ASCII and one as long as a name may be.
    Open({"INSERT INTO CATEGORIES VALUES (1, 'a'), (2, 'b')",
          "INSERT INTO GRP_CAT VALUES (1, 0, 1), (2, 0, 2)",
          "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 699) "
          "INSERT INTO BITMAPS SELECT i, 'bmp' || ((i * 389) % 700) || '.png' FROM n",
          "UPDATE BITMAPS SET BMP_FILENAME = 'B\xc3\xa4r.png' WHERE BMP_ID = 300",
          "UPDATE BITMAPS SET BMP_FILENAME = printf('%.255c', 'w') WHERE BMP_ID = 301",
          "INSERT INTO CAT_BMP SELECT BMP_ID, 1 + BMP_ID % 2, BMP_ID FROM BITMAPS ORDER BY "
          "BMP_ID DESC"});
    // The empty optional stands for the whole gallery, the 1 for category 1. The full rows are the
    // yardstick: the short list must have the same names in the same order.
    for (const std::optional<int> category : {std::optional<int>(), std::optional<int>(1)}) {
        std::vector<std::string> names;
        if (category)
            for (const auto& row : gal::ReadCategoryBitmaps(c, *category))
                names.push_back(row.bitmap.BMP_FILENAME);
        else
            for (const auto& row : gal::ReadAllBitmaps(c))
                names.push_back(row.bitmap.BMP_FILENAME);
        // The links use 1 + BMP_ID % 2, so the 350 even ids fall into category 1. The fixed sizes
        // also keep two empty lists from passing as equal.
        EXPECT_EQ(names.size(), category ? 350u : 700u);
        EXPECT_EQ(category ? gal::ReadCategoryBitmapNames(c, *category)
                           : gal::ReadAllBitmapNames(c),
                  names);
    }
    // Row 300 was stored with the UTF-8 bytes C3 A4, which must come back as the single byte E4.
    const auto all = gal::ReadAllBitmapNames(c);
    EXPECT_NE(std::find(all.begin(), all.end(), "B\xe4r.png"), all.end()) << "in the code page";
    // Row 301 holds 255 times 'w', so this is found only if kMaxText is 255 and the name arrives
    // uncut.
    EXPECT_NE(std::find(all.begin(), all.end(), std::string(izav::db::kMaxText, 'w')), all.end());
    // The statement reads single rows again afterwards.
    EXPECT_EQ(gal::ReadBitmap(c, 7)->BMP_FILENAME, "bmp623.png");
    EXPECT_TRUE(gal::ReadCategoryBitmapNames(c, 9).empty());
    EXPECT_TRUE(gal::ReadAllBitmapNames(nullptr).empty());
}

TEST_F(GalleryDatabaseTest, ColumnsRoundTrip) {
    Open();
    // The quotes, the semicolon and the dashes must be stored as plain text. The first part has 32
    // characters, and 32 + 223 = 255 fills the column exactly.
    const std::string label = "O'Brien'); DROP TABLE BUTTONS;--" + std::string(223, 'x');
    ASSERT_EQ(label.size(), 255u);
    CRecSetGalButtons b;
    b.BUT_ID = 3;
    // Six characters more than fit: 261 go in and the first 255 are expected back.
    b.BUT_LABEL = label + "beyond";
    b.BUT_BMP_ACT_RELEASED = -1;
    b.BUT_BMP_ACT_PRESSED = 2147483647;
    b.BUT_BMP_IACT_RELEASED = 0;
    b.BUT_BMP_IACT_PRESSED = 4;
    // Written as a subtraction because 2147483648 does not fit an int, and the minus sign would be
    // applied only after the number is read.
    b.BUT_CLR_ACT_BACK_RELEASED = -2147483647 - 1;
    b.BUT_CLR_IACT_TEXT_PRESSED = 0x00FFFFFF;
    b.BUT_FONTSIZE = 8;
    b.BUT_WIDTH = 640;
    b.BUT_HEIGHT = 1;
    b.BUT_GID = -1;
    b.BUT_FUNCTION_ID = 77;
    ASSERT_TRUE(gal::InsertButton(c, b));
    const auto read = gal::ReadButton(c, 3);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->BUT_LABEL, label); // cut to 255
    EXPECT_EQ(read->BUT_BMP_ACT_RELEASED, -1);
    EXPECT_EQ(read->BUT_BMP_ACT_PRESSED, 2147483647);
    // Index 3 means the inactive pressed picture: 4 was put into BUT_BMP_IACT_PRESSED and into no
    // other bitmap field.
    EXPECT_EQ(read->GetBitmapId(3), 4);
    EXPECT_EQ(read->BUT_CLR_ACT_BACK_RELEASED, -2147483647 - 1);
    EXPECT_EQ(read->BUT_CLR_IACT_TEXT_PRESSED, 0x00FFFFFF);
    EXPECT_EQ(read->BUT_FUNCTION_ID, 77);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM BUTTONS"), 1);

    CRecSetGalActions a;
    a.ACT_ID = 1;
    a.ACT_TYPE = 2;
    a.ACT_DURATION = 2.5;
    a.ACT_VOLUME = 0.125;
    a.ACT_FREQUENCY = 4000;
    ASSERT_TRUE(gal::InsertAction(c, a));
    // Links button 3 to action 1, which ReadButtonActions needs to find the action from the
    // button.
    ASSERT_TRUE(gal::InsertButAct(c, {0, 3, 1}));
    ASSERT_TRUE(gal::InsertCode(c, {0, 255}));
    ASSERT_TRUE(gal::InsertCode(c, {1, 0}));
    // The two inserts before took 255 and 0, the ends of the range; 256 is refused and leaves no
    // code row 2.
    EXPECT_FALSE(gal::InsertCode(c, {2, 256}));
    // The last value is the order. Code row 0, holding 255, gets place 1 and code row 1, holding
    // 0, gets place 0, so the codes are read back as 0, 255, against the order of their ids.
    ASSERT_TRUE(gal::InsertActCod(c, {0, 1, 0, 1}));
    ASSERT_TRUE(gal::InsertActCod(c, {1, 1, 1, 0}));
    const auto actions = gal::ReadButtonActions(c, 3, true);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_DOUBLE_EQ(actions[0].action.ACT_DURATION, 2.5);
    EXPECT_DOUBLE_EQ(actions[0].action.ACT_VOLUME, 0.125);
    // This field was never set on a, so the -1 has to come from the record's own default.
    EXPECT_EQ(actions[0].action.ACT_IRCODE_TYPE, -1);
    const auto codes = gal::ReadActionCodes(c, 1, true);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0].code.COD_CODE, 0);
    EXPECT_EQ(codes[1].code.COD_CODE, 255);

    // Model text beyond ASCII goes in and comes out unchanged.
    ASSERT_TRUE(gal::InsertCategory(c, {0, "Caf\xE9 \x80"}));
    // ReadCategories lists by group, so the category shows up only after this link puts it into
    // group 1.
    ASSERT_TRUE(gal::InsertGrpCat(c, {0, 1, 0}));
    EXPECT_EQ(gal::ReadCategories(c, 1).at(0).category.CAT_NAME, "Caf\xE9 \x80");
}

TEST_F(GalleryDatabaseTest, CategoryNamesCompareWithoutCase) {
    Open({"INSERT INTO CATEGORIES VALUES (0, 'Icons'), (1, 'icons')",
          "INSERT INTO GRP_CAT VALUES (0, 0, 0), (1, 1, 1)"});
    // The two names differ only in case, so it is the group that decides which category is found:
    // 0 in group 0, 1 in group 1.
    const auto found = gal::FindCategory(c, 0, "ICONS");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->category.CAT_ID, 0);
    EXPECT_EQ(gal::FindCategory(c, 1, "iCoNs")->category.CAT_ID, 1);
    // The whole name has to match: a beginning is not enough, and text that looks like SQL is
    // compared as a name.
    EXPECT_FALSE(gal::FindCategory(c, 0, "Icon"));
    EXPECT_FALSE(gal::FindCategory(c, 0, "' OR 1=1 --"));
}

TEST_F(GalleryDatabaseTest, DeletedRowsLoseEveryLink) {
    // Bitmap 2 is linked in both categories, and buttons 4 and 9 both sit in category 1. Row 0 of
    // GENERAL names button 4 as the default, row 1 names button 9.
    Open({"DELETE FROM GENERAL", "INSERT INTO GENERAL VALUES (0, 4, 1), (1, 9, 1)",
          "INSERT INTO CATEGORIES VALUES (0, 'a'), (1, 'b')",
          "INSERT INTO GRP_CAT VALUES (0, 0, 0), (1, 1, 1)", "INSERT INTO BITMAPS VALUES (2, 'x')",
          "INSERT INTO CAT_BMP VALUES (0, 0, 2), (1, 1, 2)",
          "INSERT INTO BUTTONS (BUT_ID) VALUES (4), (9)",
          "INSERT INTO CAT_BUT VALUES (0, 4, 1, 0), (1, 9, 1, 0)"});
    // Only row 0 of GENERAL counts.
    const auto def = gal::ReadDefaultButton(c);
    ASSERT_TRUE(def);
    EXPECT_EQ(def->button.BUT_ID, 4);

    ASSERT_TRUE(gal::DeleteBitmapRow(c, 2));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CAT_BMP"), 0);
    ASSERT_TRUE(gal::DeleteButtonRow(c, 4));
    // Deleting the default button also resets the setting to -1, so GENERAL does not point to a
    // missing row and the next read finds no default.
    EXPECT_EQ(Count("SELECT GEN_DEFAULT_BUTTON_ID FROM GENERAL WHERE GEN_ID = 0"), -1);
    EXPECT_FALSE(gal::ReadDefaultButton(c));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CAT_BUT WHERE CBU_BUT_ID = 4"), 0);
    // Takes the link of button 9 and the group link of category 1 with it; the group link of
    // category 0 stays. Button 9 itself survives, so it can still become the default below.
    ASSERT_TRUE(gal::DeleteCategoryRow(c, 1));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CAT_BUT"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM GRP_CAT"), 1);
    ASSERT_TRUE(gal::SetDefaultButton(c, 9));
    EXPECT_EQ(gal::ReadDefaultButton(c)->GEN_DEFAULT_BUTTON_ID, 9);
}

TEST_F(GalleryDatabaseTest, ARolledBackTransactionLeavesNothing) {
    Open();
    ASSERT_TRUE(c->Begin());
    // Transactions do not nest. The refused call leaves the first one open, and the rollback below
    // still undoes its insert.
    EXPECT_FALSE(c->Begin());
    ASSERT_TRUE(gal::InsertCategory(c, {0, "gone"}));
    // Inside the transaction the connection sees its own row 0, so the next id is 1; after the
    // rollback it is 0 again.
    EXPECT_EQ(gal::NewId(c, IdTable::Categories), 1);
    c->Rollback();
    EXPECT_EQ(gal::NewId(c, IdTable::Categories), 0);
    ASSERT_TRUE(c->Begin());
    ASSERT_TRUE(gal::InsertCategory(c, {0, "kept"}));
    ASSERT_TRUE(c->Commit());
    // Counted from the file after the commit: "kept" is there and "gone" is not.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CATEGORIES"), 1);
}

} // namespace
