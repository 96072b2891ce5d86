// The committed ZEV fixtures: the generator still writes them byte for byte,
// and each loads into the configuration that zev_builder.h describes, with
// the records of its version's layout.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_home.h"
#include "support/translator/zev_builder.h"
#include "support/translator/zev_load.h"
#include "translator/config/krf_action_list.h"
#include "translator/config/krf_bitmap.h"
#include "translator/config/krf_doc.h"
#include "translator/config/krf_ircode.h"
#include "translator/config/krf_module.h"
#include "translator/config/krf_widgets.h"
#include "translator/config/translate_app.h"
#include "translator/config/trx_api.h"

namespace {

using namespace izav::test::zev;
namespace fs = std::filesystem;

// Checks the committed fixture of each version in two steps: its bytes must equal what the
// generator writes now, and loading it must give the expected document. The version word is the
// parameter, and Layout::Of(version) tells which fields and limits the expectations follow. The
// load test walks the three module chains in order and keeps pointers from earlier parts, because
// much of what it checks is which objects are shared and which are made anew. A last test sends
// the same files through the exported conversion.
class ZevFixtureFile : public ::testing::TestWithParam<uint32_t> {};

TEST_P(ZevFixtureFile, IsWhatTheGeneratorWrites) {
    const fs::path committed = fs::path(IZAV_TEST_DATA) / "zev" / ZevFixtureName(GetParam());
    // Stops with the path in the message when the file is missing, before any bytes are compared.
    ASSERT_TRUE(fs::exists(committed)) << committed;
    EXPECT_EQ(ReadFileBytes(committed), ZevFixture(GetParam()))
        << "regenerate with: zevgen tests/data/zev";
}

template <class T> std::vector<T*> Actions(CKRFActionList* list) {
    std::vector<T*> out;
    for (int i = 0; list && i < list->Count(); ++i)
        out.push_back(static_cast<T*>(list->At(i)));
    return out;
}

TEST_P(ZevFixtureFile, LoadsIntoTheConfiguration) {
    const uint32_t version = GetParam();
    // Expected values that depend on the version come from this layout, so one test body serves
    // them all.
    const Layout l = Layout::Of(version);
    CKRFDoc doc;
    std::string error;
    ASSERT_TRUE(LoadZevBytes(
        doc, ReadFileBytes(fs::path(IZAV_TEST_DATA) / "zev" / ZevFixtureName(version)), &error))
        << error;
    // The model chosen by the file stays current; the writers read it.
    auto& app = TranslateApp();
    ASSERT_EQ(app.ModelVersionWord(), version);
    EXPECT_EQ(app.FileModelRow(), 0);

    EXPECT_TRUE(doc.IsLoaded());
    EXPECT_EQ(doc.Name(), "Fixture config");
    EXPECT_EQ(doc.VersionWord(), version);
    EXPECT_TRUE(doc.HeaderFlag1());
    EXPECT_FALSE(doc.IsReadOnly());
    EXPECT_TRUE(doc.HomePageFlag());
    // A negative offset in the layout marks a field that the version does not store; the document
    // then answers 0.
    EXPECT_EQ(doc.RfChannel(), l.channel >= 0 ? 3 : 0);
    EXPECT_EQ(doc.IsFamilyA01B01(), version == 0x00000A01 || version == 0x00000B01);
    // One module for each chain: the one marked as not built does not count.
    ASSERT_EQ(doc.ModuleCount(), 3);

    // --- chain 0: the home module and its two pages
    CKRFModule* home = doc.FirstModule(0);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->Name(), "Home");
    EXPECT_FALSE(home->IsTemplate());
    ASSERT_NE(home->Bitmap(0), nullptr);
    EXPECT_EQ(home->Bitmap(0)->Width(), 40);
    EXPECT_EQ(home->Bitmap(1), nullptr);
    // A list with no entries is still an object, unlike the keys without a list further down,
    // which give null.
    ASSERT_NE(home->ActionList(), nullptr);
    EXPECT_EQ(home->ActionList()->Count(), 0);
    ASSERT_NE(home->KeyActionList(0), nullptr);
    EXPECT_EQ(home->KeyActionList(0)->At(0)->Type(), ACTION_BEEP);
    // Only the first and the last key have lists. The keys between them give null, and so does the
    // index one past the last, so asking beyond the version's key count is allowed.
    for (int k = 1; k < l.keys - 1; ++k)
        EXPECT_EQ(home->KeyActionList(k), nullptr) << k;
    ASSERT_NE(home->KeyActionList(l.keys - 1), nullptr);
    EXPECT_EQ(home->KeyActionList(l.keys), nullptr);
    EXPECT_EQ(home->KeyLabel(0), "K0");
    EXPECT_EQ(home->KeyLabel(1), "K1");
    // The labels of keys 7 and 8 are there for one version only; the others answer with an empty
    // string.
    EXPECT_EQ(home->KeyLabel(7), version == 0x00060301 ? "K7" : "");
    EXPECT_EQ(home->KeyLabel(8), version == 0x00060301 ? "K8" : "");
    EXPECT_EQ(home->RfExtender(), 0);

    ASSERT_EQ(home->PageCount(), 2);
    CKRFPanel* pageHome = home->Pages()[0];
    CKRFPanel* pageSecond = home->Pages()[1];
    EXPECT_EQ(pageHome->PageName(), "home");
    EXPECT_FALSE(pageHome->IsHidden());
    EXPECT_EQ(pageSecond->PageName(), "second");
    EXPECT_TRUE(pageSecond->IsHidden());
    EXPECT_EQ(pageHome->Module(), home);
    EXPECT_EQ(pageHome->Width(), 240);
    EXPECT_EQ(pageHome->Height(), l.screenHeight);

    ASSERT_EQ(pageHome->ChildCount(), 2);
    int32_t x = 0, y = 0;
    // The cast is unchecked, so the Kind assertion has to come before anything that only a button
    // has. ChildAt also reports the position, since that belongs to the placement and not to the
    // widget.
    auto* play = static_cast<CKRFButton*>(pageHome->ChildAt(0, &x, &y));
    ASSERT_EQ(play->Kind(), CB_BUTTON);
    EXPECT_EQ(std::pair(x, y), std::pair(10, 20));
    auto* group = static_cast<CKRFFrame*>(pageHome->ChildAt(1, &x, &y));
    ASSERT_EQ(group->Kind(), CB_FRAME);
    EXPECT_EQ(std::pair(x, y), std::pair(0, 100));
    ASSERT_EQ(pageSecond->ChildCount(), 1);
    EXPECT_EQ(pageSecond->ChildAt(0), play) << "a button placed twice is one button";

    // --- button "Play": sizes fit its bitmaps; colours in the version's form
    EXPECT_EQ(play->Label(), "Play");
    EXPECT_EQ(play->SecondText(), "more");
    EXPECT_EQ(play->FontSizeCode(), 2);
    EXPECT_EQ(play->Bitmap(0, 0), nullptr);
    EXPECT_EQ(play->Bitmap(1, 0), home->Bitmap(0)) << "bitmaps are shared by position";
    ASSERT_NE(play->Bitmap(1, 1), nullptr);
    EXPECT_EQ(std::pair(play->Width(), play->Height()), std::pair(10, 2));
    const uint32_t colour[4][4] = {
        {10, 20, 30, 40}, {215, 0, 86, 172}, {1, 2, 3, 4}, {200, 201, 202, 203}};
    const uint32_t grey[4][4] = {{3, 2, 1, 0}, {0, 1, 2, 3}, {1, 1, 2, 2}, {3, 3, 0, 0}};
    // The two bits of s are the first two arguments of Colour: s = 2 asks for Colour(1, 0, e) and
    // expects the third row of the table.
    for (int s = 0; s < 4; ++s)
        for (int e = 0; e < 4; ++e)
            EXPECT_EQ(play->Colour(s >> 1, s & 1, e), l.colourRecords ? colour[s][e] : grey[s][e])
                << "state " << s << " entry " << e;

    // --- list A: IR code, delay, beep and the next-page jump
    CKRFActionList* listA = play->ActionList();
    ASSERT_NE(listA, nullptr);
    // The next-page jump is an entry of its own in the older family, which makes four; the other
    // versions keep it as the list's jump target and have three entries.
    ASSERT_EQ(listA->Count(), l.olderFamily ? 4 : 3);
    auto* code = static_cast<CKRFActionIRCode*>(listA->At(0));
    ASSERT_EQ(code->Type(), ACTION_IRCODE);
    EXPECT_EQ(code->Text(1), "RC5 0 1");
    // Versions without database ids report zeros, while the code's text and words are there in all
    // of them.
    EXPECT_EQ(code->BrandId(), l.databaseIds ? 0x0102 : 0);
    EXPECT_EQ(code->CodeSetId(), l.databaseIds ? 0x0304 : 0);
    EXPECT_EQ(code->DeviceId(), l.databaseIds ? 5 : 0);
    EXPECT_EQ(code->FunctionId(), l.databaseIds ? 6 : 0);
    EXPECT_EQ(code->Word(0), 0x5000);
    EXPECT_EQ(code->Word(5), 1);
    ASSERT_EQ(listA->At(1)->Type(), ACTION_DELAY);
    EXPECT_EQ(static_cast<CKRFActionDelay*>(listA->At(1))->Delay(), 1000u);
    auto* beep = static_cast<CKRFActionBeep*>(listA->At(2));
    ASSERT_EQ(beep->Type(), ACTION_BEEP);
    EXPECT_EQ(beep->Frequency(), 1000u);
    EXPECT_EQ(beep->Volume(), 128u);
    if (l.olderFamily) {
        ASSERT_EQ(listA->At(3)->Type(), ACTION_JUMP);
        EXPECT_EQ(static_cast<CKRFActionJump*>(listA->At(3))->Target().kind,
                  KRFJumpTarget::kNextPage);
        // The jump must turn up in one place only, or a writer going through both the entries and
        // the target would give it twice.
        EXPECT_FALSE(listA->JumpTarget().IsSet());
    } else {
        EXPECT_EQ(listA->JumpTarget().kind, KRFJumpTarget::kNextPage);
    }
    // The last key refers to the same stored list as the button "Play". The list object differs,
    // yet its first entry is the same IR code object.
    CKRFActionList* lastKey = home->KeyActionList(l.keys - 1);
    EXPECT_NE(lastKey, listA) << "every reference reads a new action list";
    EXPECT_EQ(lastKey->At(0), code) << "IR codes are shared by position";

    // --- frame "Group": the entry at position 0 and the marked one are skipped
    EXPECT_EQ(group->FrameText(), "Group");
    EXPECT_EQ(group->FontSizeCode(), 6);
    EXPECT_EQ(std::pair(group->Width(), group->Height()), std::pair(100, 50));
    for (int e = 0; e < 4; ++e)
        EXPECT_EQ(group->Colour(e), static_cast<uint32_t>(e));
    ASSERT_EQ(group->ChildCount(), 1);
    auto* stop = static_cast<CKRFButton*>(group->ChildAt(0, &x, &y));
    EXPECT_EQ(std::pair(x, y), std::pair(5, 6));
    EXPECT_EQ(stop->Label(), "Stop");
    EXPECT_EQ(stop->FontSizeCode(), 6);
    EXPECT_EQ(std::pair(stop->Width(), stop->Height()), std::pair(40, 20));

    // --- chain 1: TV, first built through list B's alias
    CKRFModule* tv = doc.FirstModule(1);
    ASSERT_NE(tv, nullptr);
    EXPECT_EQ(tv->Name(), "TV");
    EXPECT_TRUE(tv->GetFlag(CKRFModule::kFlag2));
    EXPECT_TRUE(tv->GetFlag(CKRFModule::kFlag3));
    EXPECT_FALSE(tv->IsTemplate());
    EXPECT_FALSE(tv->IsReadOnly());
    EXPECT_EQ(tv->RfExtender(), l.extender >= 0 ? 3 : 0);
    ASSERT_EQ(tv->PageCount(), 1);
    EXPECT_EQ(tv->Pages()[0]->PageName(), "tv");
    // The same button as in the frame "Group", now at 30, 40 instead of 5, 6: placing it again
    // makes no copy.
    EXPECT_EQ(tv->Pages()[0]->ChildAt(0, &x, &y), stop);
    EXPECT_EQ(std::pair(x, y), std::pair(30, 40));

    // --- list B: alias, key alias, device alias, timer, jump to page "second"
    CKRFActionList* listB = stop->ActionList();
    ASSERT_NE(listB, nullptr);
    ASSERT_EQ(listB->Count(), 5);
    EXPECT_EQ(listB->At(0), code);
    auto* alias = static_cast<CKRFActionAlias*>(listB->At(1));
    ASSERT_EQ(alias->Type(), ACTION_BUTTONALIAS);
    EXPECT_EQ(alias->TargetButton(), play);
    auto* keyAlias = static_cast<CKRFActionAlias*>(listB->At(2));
    ASSERT_EQ(keyAlias->Type(), ACTION_KEYALIAS);
    // This closes a circle: the page of TV holds "Stop", whose list names TV. The alias has to end
    // up pointing at the one TV module and not at a second copy of it.
    EXPECT_EQ(keyAlias->TargetModule(), tv);
    EXPECT_EQ(keyAlias->KeyNumber(), 3);
    auto* deviceAlias = static_cast<CKRFActionAlias*>(listB->At(3));
    ASSERT_EQ(deviceAlias->Type(), ACTION_DEVICEALIAS);
    EXPECT_EQ(deviceAlias->TargetModule(), tv);
    auto* timer = static_cast<CKRFActionTimer*>(listB->At(4));
    ASSERT_EQ(timer->Type(), ACTION_TIMER);
    EXPECT_EQ(timer->Start().days, 0x80);
    EXPECT_EQ(timer->Start().minutes, 480);
    EXPECT_EQ(timer->Stop().days, 0x1F);
    EXPECT_EQ(timer->Stop().minutes, 1020);
    ASSERT_NE(timer->Start().action, nullptr);
    // The action must be known to exist before its type is read, and the type checked before the
    // beep's own members are used.
    auto* startBeep = static_cast<CKRFActionBeep*>(timer->Start().action);
    ASSERT_EQ(startBeep->Type(), ACTION_BEEP);
    EXPECT_EQ(startBeep->Frequency(), 4000u);
    EXPECT_EQ(startBeep->Duration(), 100u);
    EXPECT_EQ(startBeep->Volume(), 100u);
    // The stop action is the shared IR code and not a copy, so the timer counts as one more user
    // of it.
    EXPECT_EQ(timer->Stop().action, code);
    // A jump to a named page is the list's target in every version, so the five entries above need
    // no case for the older family, unlike the next-page jump of list A.
    EXPECT_EQ(listB->JumpTarget(), KRFJumpTarget::Page(pageSecond));
    EXPECT_NE(tv->KeyActionList(1), listB);
    // Two copies each of lists A and B, each B with its timer.
    EXPECT_EQ(code->UseCount(), 6);

    // --- chain 2: the module marked not built is left out; its next one read
    CKRFModule* system = doc.FirstModule(2);
    // Finding "System" at the head of the chain shows that the skipped module's link was still
    // followed.
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->Name(), "System");
    EXPECT_TRUE(system->IsReadOnly());
    EXPECT_EQ(system->GetFlag(CKRFModule::kFlag4), l.databaseIds);
    EXPECT_EQ(system->PageCount(), 0);

    // The document is still in scope here, so its contents are deleted by hand before the bitmaps
    // are counted.
    doc.DeleteContents();
    EXPECT_EQ(app.RegisteredBitmapCount(), 0u) << "every bitmap goes with the document";
}

// Test names may hold only letters, digits and underscores, so just the first nine characters of
// the file name are used; they have to differ between versions.
INSTANTIATE_TEST_SUITE_P(Versions, ZevFixtureFile, ::testing::ValuesIn(kVersions),
                         [](const auto& info) { return ZevFixtureName(info.param).substr(0, 9); });

} // namespace

namespace {

// Every version's fixture translates: the XML file and its bitmap folder
// beside it, and the success message.
TEST(ZevFixtureConversion, EveryFixtureTranslates) {
    for (uint32_t version : kVersions) {
        const fs::path zev = fs::path(IZAV_TEST_DATA) / "zev" / ZevFixtureName(version);
        // A new directory for each version: a bitmap folder left by the version before would
        // otherwise hide a missing one.
        const fs::path dir = izav::test::MakeTempDir("trx");
        const std::string xml = (dir / "out.xml").string();
        EXPECT_EQ(TRX_ZEV2XML_V_2_0(zev.c_str(), xml.c_str(), "LZK1700"), 1) << std::hex << version;
        char* message = TRX_GetLastError();
        // Checked before the comparison, because a null message should stop the test here.
        ASSERT_NE(message, nullptr);
        EXPECT_STREQ(message, "Error 000: Success");
        // The message belongs to the caller until it is given back, so each conversion in the loop
        // frees its own.
        TRX_FreeString(message);
        EXPECT_TRUE(fs::exists(xml));
        EXPECT_TRUE(fs::is_directory(dir / "Bitmaps"));
        // Removed inside the loop, as each round makes another directory.
        fs::remove_all(dir);
    }
}

} // namespace
