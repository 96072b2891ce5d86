// The button page's work on a real gallery: a button stored from a
// configuration comes back whole from the list's rebuild, moves keep the
// button, deletes take everything of it, the default button, the action
// list's texts and the preview's geometry.
#include "editor/gallery/button_page_logic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "editor/gallery/gallery_database.h"
#include "editor/gallery/odbc_connection.h"
#include "editor/model/action.h"
#include "editor/model/bitmap_set.h"
#include "editor/model/model_codes.h"
#include "editor/model/widget_button.h"
#include "support/gallery/gallery_fixture.h"
#include "support/image_fixtures.h"
#include "support/scripted_notifier.h"

namespace gal = izav::gallery;
using izav::MsgAnswer;
using izav::test::GalleryFixture;

namespace {

// Button categories A (1) and B (2) in group 1.
const std::vector<std::string> kButtonCategories = {
    "INSERT INTO CATEGORIES VALUES (1, 'A'), (2, 'B')",
    "INSERT INTO GRP_CAT VALUES (1, 1, 1), (2, 1, 2)"};

// Holds the gallery under test and, apart from it, a picture store that plays the part of a
// configuration. Open has to run before logic is used. MakeButton needs it too, because its
// pictures are written to the fixture's folder.
class ButtonPageLogicTest : public ::testing::Test {
protected:
    void Open(std::vector<std::string> sql = kButtonCategories) {
        ASSERT_TRUE(GalleryFixture::DriverInstalled());
        fx.RegisterSources();
        ASSERT_TRUE(fx.MakeGallery(sql));
        std::filesystem::create_directories(fx.GalleryBitmaps());
        c = Odbc(fx.gallery.OpenDatabase("DSN=VEVARUD_EDIT_GALLERY"));
        ASSERT_NE(c, nullptr);
        logic.emplace(c, fx.GalleryBitmaps());
    }
    int Count(const std::string& sql) { return GalleryFixture::QueryInt(fx.GalleryFile(), sql); }

    // A picture of one colour in the test's own store.
    int Picture(int width, int height, std::uint32_t colour) {
        // The counter gives each picture a file name of its own, so a later picture does not
        // overwrite an earlier one.
        const auto file = fx.AppFolder() / ("pic" + std::to_string(pictureCount++) + ".bmp");
        izav::test::WriteBytes(
            file, izav::test::MakeBmp(width, height, 24,
                                      std::vector<std::uint32_t>(width * height, colour)));
        return source.AddBitmap(file);
    }

    // A configuration's button with three pictures, colours per state and
    // every kind of action.
    std::unique_ptr<CWidgetButton> MakeButton() {
        auto b = std::make_unique<CWidgetButton>();
        b->SetButtonType(BUTTON_TYPE_ORDINARY);
        // The button refers to its pictures by their numbers in this store, so the store must
        // outlive the button. It is a member of the fixture, while the buttons live inside a test.
        b->SetBitmapStore(&source);
        // This size differs from the 30 by 20 pictures on purpose of the check: after the rebuild
        // it shows whether the size came from here or from the picture.
        b->SetDimension(90, 90, false);
        b->SetLabel("Power");
        b->SetFontSize(12);
        b->SetGID(4);
        b->SetFunctionID(CFunctionID(77));
        // Each state gets its own value, 0x100000 to 0x400000 for the background and 0x000100 to
        // 0x000400 for the text, so states or colours that are mixed up show in the comparison.
        for (int state = 0; state < 4; ++state) {
            b->SetColor(state, 0x100000 * (state + 1));
            b->SetColorText(state, 0x000100 * (state + 1));
        }
        const int pics[3] = {Picture(30, 20, 0xff0000), Picture(30, 20, 0x00ff00),
                             Picture(30, 20, 0x0000ff)};
        for (int state = 0; state < 3; ++state) {
            const BitmapDimension d = source.GetDimension(pics[state]);
            // CDimension takes the height first and then the width, so a 30 by 20 picture is
            // CDimension(20, 30).
            b->SetBitmap(state, pics[state], CDimension(d.GetHeight(), d.GetWidth()));
        }
        auto beep = std::make_unique<CActionBeep>();
        beep->SetActionType(ACTION_BEEP);
        beep->SetDuration(15);
        beep->SetFrequency(440);
        beep->SetVolume(0.5f);
        b->AddAction(std::move(beep));
        auto alias = std::make_unique<CActionAlias>();
        alias->SetActionType(ACTION_ALIAS);
        b->AddAction(std::move(alias));
        auto delay = std::make_unique<CActionDelay>();
        delay->SetActionType(ACTION_DELAY);
        delay->SetDelay(2.0f);
        b->AddAction(std::move(delay));
        // The three codes differ in type and in length and have 3 + 2 + 1 = 6 bytes together. The
        // counts of CODES rows in the tests rest on that sum.
        const std::pair<int, std::vector<std::uint8_t>> codes[] = {
            {IRCODE_LEARNED, {1, 2, 3}}, {IRCODE_NORMAL, {4, 5}}, {IRCODE_OTHER, {9}}};
        for (const auto& [type, bytes] : codes) {
            auto ir = std::make_unique<CActionIRCode>();
            ir->SetActionType(ACTION_IRCODE);
            ir->SetIRCodeType(type);
            ir->SetDuraration(3);
            ir->SetDurationType(1);
            CCode code;
            for (auto byte : bytes)
                code.AddCodeElement(byte);
            ir->SetCode(code);
            b->AddAction(std::move(ir));
        }
        return b;
    }

    izav::test::ScriptedNotifier prompt;
    GalleryFixture fx;
    COdbcConnection* c = nullptr;
    std::optional<gal::CButtonPageLogic> logic;
    CBitmapSet source;
    int pictureCount = 0;
};

TEST_F(ButtonPageLogicTest, AStoredButtonComesBackFromTheListsRebuild) {
    Open();
    const auto original = MakeButton();
    // No store is passed, so the pictures come from the one set on the button itself. The answer
    // is false although the button is stored: a button from a configuration is copied and not
    // moved.
    EXPECT_FALSE(logic->DragButton(1, original.get(), nullptr, -1));
    // Only the two active pictures are stored.
    EXPECT_EQ(fx.GalleryPictures().size(), 2u);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM BITMAPS"), 2);

    // The rebuilt buttons point at this set, as the check of GetBitmapStore shows, so it has to
    // live as long as they do.
    CBitmapSet pictures;
    const auto buttons = logic->Buttons(1, pictures);
    ASSERT_EQ(buttons.size(), 1u);
    const CWidgetButton& b = *buttons[0].button;
    EXPECT_EQ(b.GetLabel(), "Power");
    EXPECT_EQ(b.GetFontSize(), 12);
    EXPECT_EQ(b.GetGID(), 4);
    EXPECT_EQ(b.GetFunctionID().GetFunctionId(), 77);
    EXPECT_EQ(b.GetButtonType(), BUTTON_TYPE_ORDINARY);
    // The state-0 picture gives the size.
    EXPECT_EQ(b.GetDimension(false), CDimension(20, 30));
    for (int state = 0; state < 4; ++state) {
        EXPECT_EQ(b.GetColor(state), COLORREF(0x100000 * (state + 1))) << state;
        EXPECT_EQ(b.GetColorText(state), COLORREF(0x000100 * (state + 1))) << state;
    }
    EXPECT_GE(b.GetBitmap(0), 0);
    EXPECT_GE(b.GetBitmap(1), 0);
    // MakeButton gave state 2 a picture, but it was not stored, so the rebuilt button has none
    // there.
    EXPECT_EQ(b.GetBitmap(2), -1);
    EXPECT_EQ(b.GetBitmapStore(), &pictures);
    ASSERT_NE(pictures.GetBitmap(b.GetBitmap(1)), nullptr);

    // The alias is dropped; every code keeps its bytes in order; type 3 comes back as 0.
    ASSERT_EQ(b.GetNrOfActions(), 5);
    const auto* beep = dynamic_cast<const CActionBeep*>(b.GetAction(0));
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->GetDuration(), 15.0f);
    EXPECT_EQ(beep->GetFrequency(), 440);
    EXPECT_EQ(beep->GetVolume(), 0.5f);
    const auto* delay = dynamic_cast<const CActionDelay*>(b.GetAction(1));
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay->GetDelay(), 2.0f);
    const std::pair<int, std::vector<std::uint8_t>> codes[] = {
        {IRCODE_LEARNED, {1, 2, 3}}, {IRCODE_NORMAL, {4, 5}}, {IRCODE_NORMAL, {9}}};
    for (int i = 0; i < 3; ++i) {
        const auto* ir = dynamic_cast<const CActionIRCode*>(b.GetAction(2 + i));
        ASSERT_NE(ir, nullptr);
        EXPECT_EQ(ir->GetIRCodeType(), codes[i].first) << i;
        EXPECT_EQ(ir->GetCode().Bytes(), codes[i].second) << i;
        EXPECT_EQ(ir->GetDuration(), 3);
        EXPECT_EQ(ir->GetDurationType(), 1);
    }
    // The second number goes by the kind of action (0 beep, 1 delay, 2 code) and the third is the
    // action's index in the button. The beep's duration counts tenths of a second, so 15 is shown
    // as 1.5 sec.
    const std::vector<gal::ActionListItem> lines = {{"Beep: 1.5 sec", 0, 0},
                                                    {"Delay 2.0 sec", 1, 1},
                                                    {"Learned IR Code", 2, 2},
                                                    {"IR Code", 2, 3},
                                                    {"IR Code", 2, 4}};
    EXPECT_EQ(gal::ActionListItems(b), lines);

    // A copy of the list's button into B makes new ids for everything.
    EXPECT_FALSE(logic->DragButton(2, &b, &pictures, -1));
    // Nothing is shared between the two buttons, so each count doubles: 2 x 2 pictures, 2 x 5
    // actions and, with one CODES row per byte, 2 x 6 codes.
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT BUT_ID) FROM BUTTONS"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM BITMAPS"), 4);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ACTIONS"), 10);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CODES"), 12);
    CBitmapSet again;
    const auto copied = logic->Buttons(2, again);
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_NE(copied[0].id, buttons[0].id);
    EXPECT_EQ(gal::ActionListItems(*copied[0].button), lines);
}

TEST_F(ButtonPageLogicTest, AFailedPictureSaveAddsNoRowAndTheButtonStillLands) {
    Open();
    const auto original = MakeButton();
    // Removing the folder alone might not be enough, as a save could create it again. A file of
    // the same name also blocks that.
    std::filesystem::remove_all(fx.GalleryBitmaps());
    // A file where the folder should be: nothing can be written there.
    izav::test::WriteBytes(fx.GalleryBitmaps(), std::vector<std::uint8_t>{1});
    logic->DragButton(1, original.get(), nullptr, -1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM BITMAPS"), 0);
    // -1 stands for no picture, so the stored button does not point at a bitmap row that was not
    // added.
    EXPECT_EQ(Count("SELECT BUT_BMP_ACT_RELEASED FROM BUTTONS"), -1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM BUTTONS"), 1);
}

TEST_F(ButtonPageLogicTest, AMoveKeepsTheButtonAndADeleteTakesEverythingOfIt) {
    Open();
    // The temporary button lives until the end of this statement, which is long enough because the
    // gallery keeps its own rows and files.
    logic->DragButton(1, MakeButton().get(), nullptr, -1);
    // There is a single button in the gallery, so the query without a condition gives its id.
    const int id = Count("SELECT BUT_ID FROM BUTTONS");
    EXPECT_FALSE(logic->DragButton(2, nullptr, nullptr, 99)); // no such gallery button
    // A null button together with an id means a button already in the gallery. It is moved: the
    // link changes category and the id stays, as the checks below show.
    EXPECT_TRUE(logic->DragButton(2, nullptr, nullptr, id));
    CBitmapSet pictures;
    EXPECT_TRUE(logic->Buttons(1, pictures).empty());
    ASSERT_EQ(logic->Buttons(2, pictures).size(), 1u);
    EXPECT_EQ(logic->Buttons(2, pictures)[0].id, id);

    // The copy in category 1 has its own pictures, actions and codes. The deletion below must
    // leave it whole.
    EXPECT_TRUE(logic->CopyGalleryButton(1, id));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM BUTTONS"), 2);
    EXPECT_EQ(logic->Buttons(std::nullopt, pictures).size(), 2u);

    prompt.Answer(MsgAnswer::No);
    EXPECT_FALSE(logic->DeleteCategory(2));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM BUTTONS"), 2);
    prompt.Answer(MsgAnswer::Yes);
    EXPECT_TRUE(logic->DeleteCategory(2));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CATEGORIES"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM BUTTONS"), 1);
    // Before the deletion there were two buttons with 4 pictures, 10 actions and 12 code bytes.
    // The half that is left belongs to the copy, and the link tables BUT_ACT and ACT_COD shrink in
    // step, so no link points at a row that is gone.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM BITMAPS"), 2);
    EXPECT_EQ(fx.GalleryPictures().size(), 2u);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ACTIONS"), 5);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM BUT_ACT"), 5);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CODES"), 6);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ACT_COD"), 6);
    EXPECT_FALSE(logic->DeleteButton(id)); // already gone
}

TEST_F(ButtonPageLogicTest, SetAsDefaultMakesRowZeroAndThePreviewReadsIt) {
    auto sql = kButtonCategories;
    // With GENERAL empty there is no row to update, so SetAsDefault has to create row 0 itself.
    // Until then there is no default button and so no preview.
    sql.push_back("DELETE FROM GENERAL");
    Open(sql);
    EXPECT_FALSE(logic->ReadDefaultPreview());
    logic->DragButton(1, MakeButton().get(), nullptr, -1);
    const int id = Count("SELECT BUT_ID FROM BUTTONS");
    EXPECT_TRUE(logic->SetAsDefault(id));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM GENERAL WHERE GEN_ID = 0 AND GEN_DB_VERSION = 1 AND "
                    "GEN_DEFAULT_BUTTON_ID = " +
                    std::to_string(id)),
              1);
    const auto preview = logic->ReadDefaultPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->label, "Power");
    // The size is that of the state 0 picture, 30 by 20, and not the 90 by 90 set in MakeButton.
    // The two colours are also those of state 0.
    EXPECT_EQ(preview->width, 30);
    EXPECT_EQ(preview->height, 20);
    EXPECT_EQ(preview->fontSize, 12);
    EXPECT_EQ(preview->backColour, 0x100000);
    EXPECT_EQ(preview->textColour, 0x000100);
    EXPECT_TRUE(std::filesystem::exists(preview->picture));
}

// Buttons filed in an order that is not that of their ids (CAT_BUT row r
// files button (r * 7) % 40 in category A or B by turns), one link to a
// button that is gone, one button twice in A; button b shows bitmaps 2b and
// 2b + 1, and bitmap 1 has a name that leaves the gallery's folder.
std::vector<std::string> FiledAnyhow() {
    std::vector<std::string> sql = kButtonCategories;
    // This prefix makes a table n with the numbers 0 to 39, and each INSERT below turns it into 40
    // rows. The blank at its end keeps the joined statements apart.
    const std::string n =
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 39) ";
    sql.push_back(n + "INSERT INTO BITMAPS SELECT i, 'p' || i || '.png' FROM n");
    // Button 39 shows bitmaps 78 and 79, so 80 bitmaps are needed: 0 to 39 above and 40 to 79
    // here.
    sql.push_back(n + "INSERT INTO BITMAPS SELECT 40 + i, 'p' || (40 + i) || '.png' FROM n");
    // Bitmap 1 is the pressed picture of button 0, since 2 * 0 + 1 = 1.
    sql.push_back("UPDATE BITMAPS SET BMP_FILENAME = '../out.png' WHERE BMP_ID = 1");
    sql.push_back(n + "INSERT INTO BUTTONS (BUT_ID, BUT_LABEL, BUT_BMP_ACT_RELEASED, "
                      "BUT_BMP_ACT_PRESSED, BUT_WIDTH, BUT_HEIGHT) "
                      "SELECT i, 'B' || i, 2 * i, 2 * i + 1, 40, 40 FROM n");
    // 7 and 40 have no common factor, so (i * 7) % 40 gives each button exactly once. Even rows go
    // to category 1 and odd ones to 2: row 1 files button 7 in B and row 2 files button 14 in A.
    sql.push_back(n + "INSERT INTO CAT_BUT SELECT i, (i * 7) % 40, 1 + i % 2, 0 FROM n");
    // Button 99 has no row in BUTTONS. Button 14 is already in A through row 2, so row 41 is its
    // second link there.
    sql.push_back("INSERT INTO CAT_BUT VALUES (40, 99, 1, 0), (41, 14, 1, 0)");
    return sql;
}

TEST_F(ButtonPageLogicTest, EntriesComeInTheOrderOfTheFacesAndFacesOfReadsTheSameFaces) {
    Open(FiledAnyhow());
    // Runs over category A, category B and, with the empty optional, the whole gallery.
    for (const std::optional<int> category :
         {std::optional<int>(1), std::optional<int>(2), std::optional<int>()}) {
        const std::vector<gal::GalleryButtonFace> faces = logic->Faces(category);
        const std::vector<gal::GalleryButtonEntry> entries = logic->Entries(category);
        ASSERT_EQ(entries.size(), faces.size());
        for (std::size_t i = 0; i < faces.size(); ++i) {
            EXPECT_EQ(entries[i].id, faces[i].id) << "entry " << i;
            EXPECT_EQ(entries[i].face, nullptr) << "faces are read when shown";
        }
        // FacesOf gives each button's face as Faces does, a block at a time.
        for (std::size_t first = 0; first < entries.size(); first += gal::kButtonsAtOnce) {
            // Collects the ids of one block without repeats, because button 14 has two entries in
            // A and its face is needed once. The last block may be shorter, hence the std::min.
            std::vector<int> ids;
            for (std::size_t i = first; i < std::min(first + gal::kButtonsAtOnce, entries.size());
                 ++i)
                if (std::find(ids.begin(), ids.end(), entries[i].id) == ids.end())
                    ids.push_back(entries[i].id);
            for (const gal::GalleryButtonFace& face : logic->FacesOf(ids)) {
                // Faces are matched by id and not by position, so the test does not depend on the
                // order in which FacesOf answers.
                const auto same = std::find_if(faces.begin(), faces.end(),
                                               [&](const auto& f) { return f.id == face.id; });
                ASSERT_NE(same, faces.end());
                EXPECT_EQ(face.row.BUT_LABEL, same->row.BUT_LABEL);
                EXPECT_EQ(face.pictures, same->pictures) << "button " << face.id;
            }
        }
    }
    const std::vector<gal::GalleryButtonEntry> a = logic->Entries(1);
    // A has 22 links: 20 from the even rows and two added by hand. The link to button 99 gives no
    // entry, which leaves 21.
    ASSERT_EQ(a.size(), 21u) << "20 of every other row and the second link of button 14";
    EXPECT_EQ(a[0].id, 0);
    EXPECT_EQ(a[1].id, 14) << "in the order they were filed, not of their ids";
    // Row 41 was filed last, so the second link of button 14 closes the list. Over the whole
    // gallery 42 links give 41 entries.
    EXPECT_EQ(a.back().id, 14);
    EXPECT_EQ(logic->Entries(std::nullopt).size(), 41u) << "no entry for the gone button";
}

TEST_F(ButtonPageLogicTest, FacesOfReadsOnlyWhatItIsAskedForAndRefusesTooMany) {
    Open(FiledAnyhow());
    const std::vector<gal::GalleryButtonFace> faces = logic->FacesOf({3, 99, 0});
    ASSERT_EQ(faces.size(), 2u) << "none for the gone button";
    for (const gal::GalleryButtonFace& face : faces) {
        // The order of the answer is left open, so either id may come first.
        EXPECT_TRUE(face.id == 0 || face.id == 3);
        // Button b shows bitmap 2b in state 0, so button 3 must give p6.png in the gallery's
        // folder.
        const std::string want =
            (fx.GalleryBitmaps() / ("p" + std::to_string(2 * face.id) + ".png")).string();
        EXPECT_EQ(face.pictures[0], want);
        EXPECT_EQ(face.pictures[2], "") << "a state without a picture";
    }
    const auto zero = std::find_if(faces.begin(), faces.end(), [](auto& f) { return f.id == 0; });
    ASSERT_NE(zero, faces.end());
    EXPECT_EQ(zero->pictures[1], "") << "a name that leaves the folder gives no file";
    // One id above the limit makes FacesOf refuse the whole request instead of answering the first
    // part of it. After pop_back the ids are 0 to kButtonsAtOnce - 1, and each must exist for the
    // size check to hold, so the limit may not pass the 40 buttons of FiledAnyhow without more
    // rows there.
    std::vector<int> tooMany(gal::kButtonsAtOnce + 1);
    std::iota(tooMany.begin(), tooMany.end(), 0);
    EXPECT_TRUE(logic->FacesOf(tooMany).empty());
    tooMany.pop_back();
    EXPECT_EQ(logic->FacesOf(tooMany).size(), gal::kButtonsAtOnce);
    EXPECT_TRUE(logic->FacesOf({}).empty());
}

TEST(ButtonPreviewLayout, ScalesDownNeverUpAndCentres) {
    // The scale is the larger of w / areaW and h / areaH, but at least 1, and sizes are divided by
    // it. For 100 by 150 in 100 by 50 it is 3: the width is 33, the height 50, x is (100 - 33) / 2
    // = 33 in whole pixels, and font 12 becomes 4, that is 40 tenths.
    struct Case {
        int areaW, areaH, w, h, font;
        bool drawn;
        double scale;
        int x, y, width, height, tenths;
    } cases[] = {
        {100, 50, 40, 20, 10, true, 1.0, 30, 15, 40, 20, 100}, // fits: own size
        {100, 50, 200, 50, 10, true, 2.0, 0, 12, 100, 25, 50}, // twice too wide
        {100, 50, 100, 150, 12, true, 3.0, 33, 0, 33, 50, 40}, // three times too high
        {100, 50, 150, 75, 9, true, 1.5, 0, 0, 100, 50, 60},   // 1.5 each way
        {0, 50, 40, 20, 10, false, 0, 0, 0, 0, 0, 0},          // no area
        {100, 0, 40, 20, 10, false, 0, 0, 0, 0, 0, 0},
        {100, 50, 0, 20, 10, false, 0, 0, 0, 0, 0, 0}, // no button size
    };
    for (const Case& t : cases) {
        // The area starts at (10, 20) and not at the origin. The table holds positions inside the
        // area, so the checks add 10 and 20, and a layout that forgot the offset would fail.
        const auto got = gal::LayoutPreview(10, 20, t.areaW, t.areaH, t.w, t.h, t.font);
        // An area or a button without width or height gives no layout, and then there are no
        // numbers to compare.
        ASSERT_EQ(got.has_value(), t.drawn) << t.w << "x" << t.h;
        if (!got)
            continue;
        EXPECT_DOUBLE_EQ(got->scale, t.scale) << t.w << "x" << t.h;
        EXPECT_EQ(got->x, 10 + t.x) << t.w << "x" << t.h;
        EXPECT_EQ(got->y, 20 + t.y) << t.w << "x" << t.h;
        EXPECT_EQ(got->width, t.width) << t.w << "x" << t.h;
        EXPECT_EQ(got->height, t.height) << t.w << "x" << t.h;
        EXPECT_EQ(got->fontTenths, t.tenths) << t.w << "x" << t.h;
    }
}

} // namespace
