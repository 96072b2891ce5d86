// The gallery's default button made into a model button on real SQLite
// databases: what it takes from its row, its pictures and its actions, and
// that the gallery connection is left as it was found.
#include "editor/gallery/default_button.h"

#include <gtest/gtest.h>

#include "editor/documents/doc_riv4100.h"
#include "editor/gallery/connect_texts.h"
#include "editor/model/action.h"
#include "editor/model/model_codes.h"
#include "editor/model/widget_button.h"
#include "support/gallery/gallery_fixture.h"
#include "support/image_fixtures.h"
#include "support/scripted_notifier.h"

namespace fs = std::filesystem;
using izav::test::GalleryFixture;

namespace {

// Builds one small gallery that the tests share in form: SetUp fills it, SetDefault picks the
// button, and Get asks for the model button. Button 30 has no pictures but five actions, while
// button 31 has two pictures and no actions, so size, pictures and actions can be checked apart.
class DefaultButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GalleryFixture::DriverInstalled());
        fx.RegisterSources();
        // Both link tables are out of order on purpose of the checks below. Action 40 has code 51
        // at place 1, 50 at place 0 and 52 at place 2, so its bytes must come out as 7, 255, 0.
        ASSERT_TRUE(fx.MakeGallery({
            "INSERT INTO BITMAPS VALUES (20, 'face.bmp'), (21, '../x.bmp')",
            "INSERT INTO BUTTONS (BUT_ID, BUT_LABEL, BUT_BMP_ACT_RELEASED, BUT_BMP_ACT_PRESSED, "
            "BUT_BMP_IACT_RELEASED, BUT_BMP_IACT_PRESSED, BUT_CLR_ACT_BACK_RELEASED, "
            "BUT_CLR_ACT_TEXT_PRESSED, BUT_FONTSIZE, BUT_WIDTH, BUT_HEIGHT, BUT_GID, "
            "BUT_FUNCTION_ID) VALUES (30, 'Play', -1, -1, -1, -1, 255, 65280, 10, 60, 30, 5, 7), "
            "(31, 'Face', 20, 21, -1, -1, 0, 0, 8, 60, 30, -1, -1)",
            // Play: two learned codes, a beep, a jump and a delay, stored out of order.
            "INSERT INTO ACTIONS VALUES (40, 0, 0, 12.7, 1, -1, 2, -1), "
            "(41, 0, 1, 3, 1, -1, 2, -1), (42, 2, 2, 5.9, -1, 2000, -1, 50), "
            "(43, 1, 3, 0, -1, -1, -1, -1), (44, 3, 4, 1.5, -1, -1, -1, -1)",
            "INSERT INTO BUT_ACT VALUES (1, 30, 44), (2, 30, 41), (3, 30, 40), (4, 30, 42), "
            "(5, 30, 43)",
            "INSERT INTO CODES VALUES (50, 7), (51, 255), (52, 0), (53, 9)",
            "INSERT INTO ACT_COD VALUES (1, 40, 51, 1), (2, 40, 50, 0), (3, 41, 53, 0), "
            "(4, 40, 52, 2)",
        }));
        fs::create_directories(fx.GalleryBitmaps());
        // The picture is 4 by 3 pixels (hence 12 colour values), unlike the 60 by 30 in button
        // 31's row, so the size of the finished button tells which of the two was used.
        izav::test::WriteBytes(
            fx.GalleryBitmaps() / "face.bmp",
            izav::test::MakeBmp(4, 3, 24, std::vector<std::uint32_t>(12, 0xFF0000)));
        izav::test::WriteBytes(fx.AppFolder() / "x.bmp",
                               izav::test::MakeBmp(2, 2, 24, std::vector<std::uint32_t>(4, 0)));
    }
    // Must return void, because ASSERT_TRUE leaves the function with a plain return. Passing -1
    // means that there is no default button.
    void SetDefault(int button) {
        ASSERT_TRUE(GalleryFixture::Exec(
            fx.GalleryFile(),
            {"UPDATE GENERAL SET GEN_DEFAULT_BUTTON_ID = " + std::to_string(button)}));
    }
    std::unique_ptr<CWidgetButton> Get(bool actions) {
        return izav::GetDefaultButton(&fx.app, &doc, fx.AppFolder(), actions);
    }

    // Members are built in this order and destroyed in reverse, so the notifier is there before
    // the gallery fixture and outlives both it and the document.
    izav::test::ScriptedNotifier prompt;
    GalleryFixture fx;
    CDocRIV4100 doc;
};

TEST_F(DefaultButtonTest, TakesTheRowAndOnlyWithActionsItsActions) {
    SetDefault(30);
    std::unique_ptr<CWidgetButton> plain = Get(false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetLabel(), "Play");
    // All four picture columns of button 30 are -1, so nothing overrides the size in the row.
    EXPECT_EQ(plain->GetDimension(false).GetWidth(), 60);
    EXPECT_EQ(plain->GetDimension(false).GetHeight(), 30);
    // Index 0 matches the active released column and index 1 the active pressed one.
    EXPECT_EQ(plain->GetColor(0), 255u);
    EXPECT_EQ(plain->GetColorText(1), 65280u);
    EXPECT_EQ(plain->GetGID(), 5);
    EXPECT_EQ(plain->GetNrOfActions(), 0);

    std::unique_ptr<CWidgetButton> full = Get(true);
    ASSERT_NE(full, nullptr);
    // Five actions are linked to the button; leaving out action 43, of type 1, makes four, and the
    // delay moves up to index 3.
    ASSERT_EQ(full->GetNrOfActions(), 4) << "the jump stays behind";
    const int types[] = {ACTION_IRCODE, ACTION_IRCODE, ACTION_BEEP, ACTION_DELAY};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(full->GetAction(i)->GetActionType(), types[i]) << i;
    auto* first = dynamic_cast<CActionIRCode*>(full->GetAction(0));
    auto* second = dynamic_cast<CActionIRCode*>(full->GetAction(1));
    ASSERT_TRUE(first && second);
    const CCode a = first->GetCode(), b = second->GetCode();
    ASSERT_EQ(a.GetNrOfCodeElements(), 3);
    EXPECT_EQ(a.GetCodeElement(0), 7);
    EXPECT_EQ(a.GetCodeElement(1), 255);
    // A zero byte is an ordinary code element and does not end the code.
    EXPECT_EQ(a.GetCodeElement(2), 0);
    ASSERT_EQ(b.GetNrOfCodeElements(), 1) << "each code holds only its own bytes";
    EXPECT_EQ(b.GetCodeElement(0), 9);
}

TEST_F(DefaultButtonTest, AStateZeroPictureSetsTheSizeAndAPathNameIsRefused) {
    SetDefault(31);
    std::unique_ptr<CWidgetButton> button = Get(false);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetDimension(false).GetWidth(), 4);
    EXPECT_EQ(button->GetDimension(false).GetHeight(), 3);
    EXPECT_NE(button->GetBitmap(0), -1);
    // The refused picture costs only its own state: the button is still made and state 0 keeps its
    // picture.
    EXPECT_EQ(button->GetBitmap(1), -1) << "../x.bmp is not a gallery picture";
}

TEST_F(DefaultButtonTest, NoDefaultButtonOrNoDocumentGivesNull) {
    SetDefault(-1);
    EXPECT_EQ(Get(true), nullptr);
    EXPECT_EQ(izav::GetDefaultButton(&fx.app, nullptr, fx.AppFolder(), true), nullptr);
}

TEST_F(DefaultButtonTest, TheConnectionIsLeftAsItWasFound) {
    SetDefault(30);
    ASSERT_EQ(fx.app.GetDatabaseGallery(), nullptr);
    EXPECT_NE(Get(false), nullptr);
    EXPECT_EQ(fx.app.GetDatabaseGallery(), nullptr) << "closed again";
    ASSERT_NE(fx.app.OpenDatabaseGallery(izav::GalleryConnectText()), nullptr);
    // The pointer is kept so that the check after Get can tell that the same connection is still
    // in place.
    ICodeDatabase* open = fx.app.GetDatabaseGallery();
    EXPECT_NE(Get(false), nullptr);
    EXPECT_EQ(fx.app.GetDatabaseGallery(), open) << "left open";
    // The test opened this connection itself, and Get leaves an open one alone, so closing it
    // falls to the test.
    fx.app.CloseDatabaseGallery();
}

} // namespace
