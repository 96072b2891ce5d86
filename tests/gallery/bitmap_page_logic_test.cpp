// The bitmap page's work on a real gallery: new categories, deletes that
// keep shared pictures, moves between categories, imports that decode
// first, the label filter and the drop decision.
#include "editor/gallery/bitmap_page_logic.h"

#include <gtest/gtest.h>

#include <fstream>

#include "editor/gallery/odbc_connection.h"
#include "support/gallery/gallery_fixture.h"
#include "support/image_fixtures.h"
#include "support/scripted_notifier.h"

namespace gal = izav::gallery;
using izav::MsgAnswer;
using izav::test::GalleryFixture;

namespace {

// Open has to run first in each test, since c is null and logic is empty until then. Members are
// destroyed in reverse order, so logic goes before the fixture that its connection came from.
class BitmapPageLogicTest : public ::testing::Test {
protected:
    // The data source is registered and the gallery built from the given statements before the
    // gallery is opened by its source name. The ASSERT macros return from the function they stand
    // in, which is why this returns void and why a failure here ends Open but not the calling
    // test.
    void Open(const std::vector<std::string>& sql = {}) {
        ASSERT_TRUE(GalleryFixture::DriverInstalled());
        fx.RegisterSources();
        ASSERT_TRUE(fx.MakeGallery(sql));
        std::filesystem::create_directories(fx.GalleryBitmaps());
        c = Odbc(fx.gallery.OpenDatabase("DSN=VEVARUD_EDIT_GALLERY"));
        ASSERT_NE(c, nullptr);
        logic.emplace(c, fx.GalleryBitmaps());
    }
    // The query gets the path of the gallery file and not c, so the counts check what has reached
    // the file and not what the page's own connection answers.
    int Count(const std::string& sql) { return GalleryFixture::QueryInt(fx.GalleryFile(), sql); }

    izav::test::ScriptedNotifier prompt;
    GalleryFixture fx;
    COdbcConnection* c = nullptr;
    std::optional<gal::CBitmapPageLogic> logic;
};

// Two bitmap categories A (1) and B (2); picture 10 only in A, 11 in A and B.
const std::vector<std::string> kTwoCategories = {
    "INSERT INTO CATEGORIES VALUES (1, 'A'), (2, 'B')",
    "INSERT INTO GRP_CAT VALUES (1, 0, 1), (2, 0, 2)",
    "INSERT INTO BITMAPS VALUES (10, 'bmp10.bmp'), (11, 'bmp11.bmp')",
    "INSERT INTO CAT_BMP VALUES (1, 1, 10), (2, 1, 11), (3, 2, 11)"};

TEST_F(BitmapPageLogicTest, KeptNamesAreReadOnceUntilTheGalleryChanges) {
    Open(kTwoCategories);
    gal::CKeptBitmapNames kept;
    using Names = std::vector<std::string>;
    EXPECT_EQ(kept.Bitmaps(c, 1), (Names{"bmp10.bmp", "bmp11.bmp"}));
    // Without a category there is one name per link, so bmp11.bmp comes twice, once for A and once
    // for B.
    EXPECT_EQ(kept.Bitmaps(c, std::nullopt), (Names{"bmp10.bmp", "bmp11.bmp", "bmp11.bmp"}));
    EXPECT_EQ(kept.Bitmaps(c, 2), (Names{"bmp11.bmp"}));
    // One read for each of the three lists asked for so far: category 1, no category, and category
    // 2. The lists are kept side by side, so asking for one does not push out another.
    EXPECT_EQ(kept.Reads(), 3);
    EXPECT_EQ(kept.Bitmaps(c, 1), (Names{"bmp10.bmp", "bmp11.bmp"}));
    EXPECT_EQ(kept.Bitmaps(c, std::nullopt).size(), 3u);
    EXPECT_EQ(kept.Reads(), 3) << "nothing changed: nothing read again";

    // A move by this program (through the same connection).
    EXPECT_TRUE(logic->DragBitmap(2, "bmp10.bmp", false, 1));
    EXPECT_EQ(kept.Bitmaps(c, 2), (Names{"bmp10.bmp", "bmp11.bmp"}));
    EXPECT_EQ(kept.Bitmaps(c, 1), (Names{"bmp11.bmp"}));
    // The move made both lists stale, and each was read once more when asked for: 3 + 2 = 5.
    EXPECT_EQ(kept.Reads(), 5);
    // A write that failed makes them stale too (it may have done part of its work).
    EXPECT_FALSE(c->Execute("INSERT INTO CAT_BMP VALUES (1, 1, 10)")); // the id is taken
    kept.Bitmaps(c, 1);
    EXPECT_EQ(kept.Reads(), 6);

    // Another program's commit.
    ASSERT_TRUE(
        GalleryFixture::Exec(fx.GalleryFile(), {"UPDATE BITMAPS SET BMP_FILENAME = 'bmp12.bmp' "
                                                "WHERE BMP_ID = 11"}));
    // This change did not come through c, so the kept names must also notice commits made by
    // others. Watching the writes of the own connection would not be enough and would still give
    // bmp11.bmp here.
    EXPECT_EQ(kept.Bitmaps(c, 1), (Names{"bmp12.bmp"}));
    EXPECT_EQ(kept.Reads(), 7);
    EXPECT_TRUE(kept.Bitmaps(nullptr, 1).empty()) << "without a connection: none";
}

TEST_F(BitmapPageLogicTest, NewCategoryRefusesALeadingSpaceAndFindsAnExistingName) {
    Open(kTwoCategories);
    // A leading space marks the page's own entry " All", which stands for every category. A stored
    // category of that form could be mistaken for it.
    EXPECT_EQ(logic->NewCategory(" All").kind, gal::CBitmapPageLogic::NewCategoryResult::Refused);
    EXPECT_EQ(logic->NewCategory("").kind, gal::CBitmapPageLogic::NewCategoryResult::Refused);
    // Names are compared without regard to case: "b" finds B and gives its id 2 instead of adding
    // a second category.
    const auto existing = logic->NewCategory("b");
    EXPECT_EQ(existing.kind, gal::CBitmapPageLogic::NewCategoryResult::Existing);
    EXPECT_EQ(existing.id, 2);
    const auto added = logic->NewCategory("Logos");
    ASSERT_EQ(added.kind, gal::CBitmapPageLogic::NewCategoryResult::Added);
    // The ids in use are 1 and 2, so the new category gets 3. It also needs its GRP_CAT row in
    // group 0, the group kTwoCategories files its bitmap categories under.
    EXPECT_EQ(added.id, 3);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM GRP_CAT WHERE GC_GRP_ID = 0 AND GC_CAT_ID = 3"), 1);
    EXPECT_EQ(logic->Categories().size(), 3u);
    EXPECT_FALSE(logic->RenameCategory(3, "a")); // the name is taken
    EXPECT_TRUE(logic->RenameCategory(3, "Icons"));
}

TEST_F(BitmapPageLogicTest, DeletingACategoryKeepsAPictureAnotherCategoryHolds) {
    Open(kTwoCategories);
    fx.PutGalleryPicture("bmp10.bmp");
    fx.PutGalleryPicture("bmp11.bmp");
    // The answer is queued before the call that asks. After No nothing may have changed, so both
    // categories are still counted.
    prompt.Answer(MsgAnswer::No);
    EXPECT_FALSE(logic->DeleteCategory(1));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CATEGORIES"), 2);
    prompt.Answer(MsgAnswer::Yes);
    EXPECT_TRUE(logic->DeleteCategory(1));
    // Picture 10 was linked to category 1 alone, so its row and file go with the category. Picture
    // 11 still has its link to B and keeps both. Of the three links just that one is left.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM BITMAPS WHERE BMP_ID = 10"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM BITMAPS WHERE BMP_ID = 11"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CAT_BMP"), 1);
    EXPECT_EQ(fx.GalleryPictures(), std::vector<std::string>{"bmp11.bmp"});
    EXPECT_EQ(logic->Bitmaps(2), std::vector<std::string>{"bmp11.bmp"});
}

TEST_F(BitmapPageLogicTest, DeleteBitmapAsksThenRemovesRowsLinksAndFile) {
    Open(kTwoCategories);
    fx.PutGalleryPicture("bmp11.bmp");
    EXPECT_FALSE(logic->DeleteBitmap("bmp11.bmp")); // no answer is No
    prompt.Answer(MsgAnswer::Yes);
    EXPECT_TRUE(logic->DeleteBitmap("bmp11.bmp"));
    // Picture 11 was filed in A and in B; deleting the picture itself removes both links, unlike
    // deleting one of its categories.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CAT_BMP WHERE CBM_BMP_ID = 11"), 0);
    EXPECT_TRUE(fx.GalleryPictures().empty());
    prompt.Answer(MsgAnswer::Yes);
    // Even with Yes queued, a name that is not in the gallery gives false.
    EXPECT_FALSE(logic->DeleteBitmap("nothing.bmp"));
}

TEST_F(BitmapPageLogicTest, MovesRefileOnlyTheShownCategorysLink) {
    Open(kTwoCategories);
    ASSERT_TRUE(logic->NewCategory("C").kind == gal::CBitmapPageLogic::NewCategoryResult::Added);
    // Shown category B: only the B link of 11 goes to C.
    EXPECT_TRUE(logic->DragBitmap(3, "bmp11.bmp", false, 2));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CAT_BMP WHERE CBM_BMP_ID = 11 AND CBM_CAT_ID = 1"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CAT_BMP WHERE CBM_BMP_ID = 11 AND CBM_CAT_ID = 3"), 1);
    // Onto a category that holds it: nothing.
    EXPECT_FALSE(logic->DragBitmap(1, "bmp11.bmp", false, 3));
    EXPECT_FALSE(logic->DragBitmap(1, "bmp10.bmp", false, 1));
    // Both refused moves left the links alone: 10 in A, 11 in A and 11 in C.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CAT_BMP"), 3);
    // Under " All" every link moves.
    EXPECT_TRUE(logic->DragBitmap(2, "bmp10.bmp", false, std::nullopt));
    // B lost picture 11 to C in the first move, so the picture that arrives now is the one name in
    // its list.
    EXPECT_EQ(logic->Bitmaps(2), std::vector<std::string>{"bmp10.bmp"});
    EXPECT_FALSE(logic->DragBitmap(2, "none.bmp", false, std::nullopt));
}

TEST_F(BitmapPageLogicTest, CopyMakesANewPictureAndAnswersFalse) {
    Open(kTwoCategories);
    fx.PutGalleryPicture("bmp10.bmp", "bytes");
    // False does not mean failure here: the copy is made, as the next checks show. It gets id 12,
    // one above the highest id 11, and its file is named after that id.
    EXPECT_FALSE(logic->DragBitmap(2, "bmp10.bmp", true, 1));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CAT_BMP WHERE CBM_CAT_ID = 2 AND CBM_BMP_ID = 12"), 1);
    EXPECT_EQ(fx.GalleryPictures(), (std::vector<std::string>{"bmp10.bmp", "bmp12.bmp"}));
}

TEST_F(BitmapPageLogicTest, ImportTakesSortedFilesAndRefusesWhatDoesNotDecode) {
    Open(kTwoCategories);
    const auto dir = fx.AppFolder() / "in";
    std::filesystem::create_directories(dir);
    using izav::test::WriteBytes;
    WriteBytes(dir / "c.BMP",
               izav::test::MakeBmp(4, 3, 24, std::vector<std::uint32_t>(12, 0x336699)));
    // The name says PNG but the content is plain text, so this file shows that the content is
    // decoded and the extension alone is not believed.
    std::ofstream(dir / "b.png") << "not a picture";
    WriteBytes(dir / "a.png",
               izav::test::MakePng(5, 5, std::vector<std::uint32_t>(25, 0xFF112233), false));
    std::ofstream(dir / "d.gif") << "GIF89a";
    const auto added =
        logic->Import({dir / "c.BMP", dir / "d.gif", dir / "b.png", dir / "a.png"}, 2);
    // Sorted by name the files are a.png, b.png, c.BMP and d.gif. a.png becomes 12, b.png fails to
    // decode and uses up no id, c.BMP becomes 13 with its extension in small letters, and d.gif is
    // refused.
    EXPECT_EQ(added, (std::vector<std::string>{"bmp12.png", "bmp13.bmp"}));
    EXPECT_EQ(logic->Bitmaps(2), (std::vector<std::string>{"bmp11.bmp", "bmp12.png", "bmp13.bmp"}));
    // bmp11.bmp is missing here although category 2 lists it: the test stored its row but put no
    // file in the folder.
    EXPECT_EQ(fx.GalleryPictures(), (std::vector<std::string>{"bmp12.png", "bmp13.bmp"}));
}

TEST(CategoryLabel, KeepsLettersDigitsAndSpaces) {
    EXPECT_EQ(gal::FilterCategoryLabel("My-Logos_2!"), "MyLogos2");
    EXPECT_EQ(gal::FilterCategoryLabel("a b"), "a b");
    // Letters outside ASCII are dropped, so a label made of nothing else comes out empty.
    EXPECT_EQ(gal::FilterCategoryLabel("äö"), "");
}

TEST(DropDecision, Table) {
    using gal::DragContent;
    using gal::DropEffect;
    // The fields before want are the input of the decision. fromGallery stands last with a default
    // so that rows can leave it out when it is false.
    struct Case {
        bool bitmapPage;
        DragContent content;
        bool ctrl, inSource, overItem;
        const char* item;
        DropEffect want;
        bool fromGallery = false;
    };
    // The bitmap page takes gallery bitmaps and nothing else, and the button page takes buttons
    // and no bitmaps. A drop outside an item, back in its source or on " All" is None. Ctrl turns
    // a Move into a Copy. A plain Button is copied with or without Ctrl, but with fromGallery set
    // it follows the rule for gallery buttons and moves.
    const Case cases[] = {
        {true, DragContent::GalleryBitmap, false, false, true, "A", DropEffect::Move},
        {true, DragContent::GalleryBitmap, true, false, true, "A", DropEffect::Copy},
        {true, DragContent::GalleryBitmap, false, true, true, "A", DropEffect::None},
        {true, DragContent::GalleryBitmap, false, false, false, "", DropEffect::None},
        {true, DragContent::GalleryBitmap, false, false, true, " All", DropEffect::None},
        {true, DragContent::Button, false, false, true, "A", DropEffect::None},
        {false, DragContent::Button, false, false, true, "A", DropEffect::Copy},
        {false, DragContent::Button, true, false, true, "A", DropEffect::Copy},
        {false, DragContent::GalleryButton, false, false, true, "A", DropEffect::Move},
        {false, DragContent::GalleryButton, true, false, true, "A", DropEffect::Copy},
        {false, DragContent::GalleryBitmap, false, false, true, "A", DropEffect::None},
        {false, DragContent::Other, true, false, true, "A", DropEffect::None},
        // A button of the gallery's own list (a gallery id, no layout view).
        {false, DragContent::Button, false, false, true, "A", DropEffect::Move, true},
        {false, DragContent::Button, true, false, true, "A", DropEffect::Copy, true},
        {false, DragContent::Button, false, false, true, " All", DropEffect::None, true},
        {true, DragContent::Button, false, false, true, "A", DropEffect::None, true},
    };
    for (const auto& k : cases) {
        // The query is filled by position and has several bool fields, so two swapped values would
        // still compile. Keep this order in step with DropQuery.
        gal::DropQuery q{k.bitmapPage, k.content, k.ctrl,       k.inSource,
                         k.overItem,   k.item,    k.fromGallery};
        EXPECT_EQ(gal::DecideDrop(q), k.want) << k.bitmapPage << " " << int(k.content) << " "
                                              << k.ctrl << " " << k.inSource << " " << k.item;
    }
}

} // namespace
