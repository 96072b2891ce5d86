/*
 * Tests the folder classes of the editor model: accepted types, default hard keys, zoomed sizes
 * and ownership when folders enter or leave a set. Trees are built under doc.top of a
 * FakeModelOwner and read back through raw pointers while the set owns the objects. A folder needs
 * its document and type before AddFolder, because the default keys are decided at that moment.
 * Refusals show as -1, false or null.
 */
#include <gtest/gtest.h>

#include "editor/model/model.h"
#include "support/case_names.h"
#include "support/model/config_builder.h"
#include "support/model/fake_model_owner.h"

using izav::test::FakeModelOwner;

struct TypeCase {
    int type;
    bool accepted;
};
class FolderTypes : public ::testing::TestWithParam<TypeCase> {};

// Starting from FOLDER_PAGE gives a known old value, so a setter that stored the code first and
// checked it afterwards would fail here.
TEST_P(FolderTypes, RefusedTypeKeepsTheOldOne) {
    const auto c = GetParam();
    CFolder folder;
    ASSERT_TRUE(folder.SetFolderType(FOLDER_PAGE));
    EXPECT_EQ(folder.SetFolderType(c.type), c.accepted);
    EXPECT_EQ(folder.GetFolderType(), c.accepted ? c.type : FOLDER_PAGE);
}
// The valid codes are not one plain range: 8 is refused although 7 and 9 are accepted, so checking
// a lower and upper bound is not enough. -1 is refused too, although a new device reports it, so
// this setter cannot put a type back to unset.
INSTANTIATE_TEST_SUITE_P(Codes, FolderTypes,
                         ::testing::Values(TypeCase{0, true}, TypeCase{1, true}, TypeCase{2, true},
                                           TypeCase{3, true}, TypeCase{4, true}, TypeCase{6, true},
                                           TypeCase{7, true}, TypeCase{9, true}, TypeCase{10, true},
                                           TypeCase{11, true}, TypeCase{12, true},
                                           TypeCase{13, true}, TypeCase{8, false},
                                           TypeCase{14, false}, TypeCase{-1, false},
                                           TypeCase{100, false}),
                         izav::test::CaseName);

TEST(Folder, InitialValues) {
    CFolderDevice device;
    EXPECT_EQ(device.GetFolderType(), -1);
    EXPECT_EQ(device.GetDimension(false), CDimension());
    EXPECT_EQ(device.GetDimension(true), CDimension());
    EXPECT_EQ(device.GetGID(), -1);
    EXPECT_EQ(device.GetFunctionID().GetFunctionId(), -1);
    EXPECT_FALSE(device.IsHidden());
    EXPECT_FALSE(device.IsDeviceTemplate());
    EXPECT_FALSE(device.GetWatchDevice());
    EXPECT_EQ(device.IsLinked(), 0);
    EXPECT_EQ(device.GetDocument(), nullptr);
}

// Which folders receive the five default keys.
struct KeyRuleCase {
    const char* what;
    int type;
    bool hasDocument;
    bool network;
    bool noDefaultFlag;
    bool typeSetAfterAdding;
    int expectedKeys;
};
class DefaultHardkeys : public ::testing::TestWithParam<KeyRuleCase> {};

// The five keys need all of these together: a device or home device type, a document, its network
// flag true and the no-default flag false. The rows after the first two each break one condition.
// In the last row the type arrives after AddFolder, and the keys are not added later.
TEST_P(DefaultHardkeys, OnlyDevicesOfTheNetworkFamilyGetThem) {
    const auto c = GetParam();
    FakeModelOwner doc;
    doc.network = c.network;
    auto folder = std::make_unique<CFolderDevice>();
    if (!c.typeSetAfterAdding)
        folder->SetFolderType(c.type);
    // The set does not supply the document in time: a folder that arrives without one gets 0 keys,
    // even in the document's own set.
    if (c.hasDocument)
        folder->SetDocument(&doc);
    // The unique_ptr is null after the move, so the address is taken first.
    CFolderDevice* raw = folder.get();
    doc.top.AddFolder(std::move(folder), c.noDefaultFlag);
    if (c.typeSetAfterAdding)
        raw->SetFolderType(c.type);
    EXPECT_EQ(raw->GetNrOfHardkeys(), c.expectedKeys) << c.what;
}
INSTANTIATE_TEST_SUITE_P(
    Rule, DefaultHardkeys,
    ::testing::Values(KeyRuleCase{"device", FOLDER_DEVICE, true, true, false, false, 5},
                      KeyRuleCase{"home device", FOLDER_HOME_DEVICE, true, true, false, false, 5},
                      KeyRuleCase{"root", FOLDER_ROOT, true, true, false, false, 0},
                      KeyRuleCase{"page type", FOLDER_PAGE, true, true, false, false, 0},
                      KeyRuleCase{"no document", FOLDER_DEVICE, false, true, false, false, 0},
                      KeyRuleCase{"derived document", FOLDER_DEVICE, true, false, false, false, 0},
                      KeyRuleCase{"no-default flag", FOLDER_DEVICE, true, true, true, false, 0},
                      KeyRuleCase{"type set later", FOLDER_DEVICE, true, true, false, true, 0}),
    izav::test::CaseName);

// The ids run up from 14600 with the index, so Mute at index 4 has 14604. Reordering the keys
// would give a name another id.
TEST(DefaultHardkeys, TheFiveKeysInOrder) {
    FakeModelOwner doc;
    CFolderDevice* device = izav::test::AddDevice(doc, "TV");
    const char* names[] = {"Volume +", "Volume -", "Channel +", "Channel -", "Mute"};
    ASSERT_EQ(device->GetNrOfHardkeys(), 5);
    for (int i = 0; i < 5; ++i) {
        const CHardkey* key = device->GetHardkey(i);
        EXPECT_EQ(key->GetHardkeyName(), names[i]);
        EXPECT_EQ(key->GetHardkeyID(), 14600 + i);
        EXPECT_EQ(key->GetHardkeyType(), HARDKEY_HARD);
        EXPECT_TRUE(key->IsProgrammable());
        EXPECT_EQ(key->GetHardkeyLabel(), "");
        EXPECT_EQ(key->GetGID(), -1);
        EXPECT_EQ(key->GetFunctionID().GetFunctionId(), -1);
        EXPECT_EQ(key->GetNrOfActions(), 0);
        EXPECT_EQ(key->GetDocument(), &doc);
    }
}

// InsertElement does not run the default-key rule, so a device whose keys were removed comes back
// without them. The keys must be removed first, as AddDevice had already given it five.
TEST(DefaultHardkeys, InsertElementAfterDetachAddsNone) {
    FakeModelOwner doc;
    izav::test::AddDevice(doc, "TV");
    auto device = doc.top.DetachFolder(0);
    ASSERT_TRUE(device);
    device->RemoveAllHardkeys();
    ASSERT_TRUE(doc.top.InsertElement(0, std::move(device)));
    EXPECT_EQ(doc.top.GetFolder(0)->GetNrOfHardkeys(), 0);
    ASSERT_TRUE(doc.top.InserFolderAt(1, izav::test::MakeDevice("Dvd")));
    EXPECT_EQ(doc.top.GetFolder(1)->GetNrOfHardkeys(), 0) << "no document yet: no keys";
}

// The type and document checks are not in AddHardkeysRIV4100 itself: called directly, it gives
// five keys to a page without a document. The caller has to decide whether the folder should have
// them. Null is ignored.
TEST(DefaultHardkeys, AddHardkeysRIV4100IgnoresTheType) {
    CFolderPage page;
    CFolderSet::AddHardkeysRIV4100(&page);
    CFolderSet::AddHardkeysRIV4100(nullptr);
    EXPECT_EQ(page.GetNrOfHardkeys(), 5);
}

// The flag zoomed tells which side width and height describe. CDimension takes the height first:
// width 33 and height 100 give CDimension(100, 33).
struct FolderZoomCase {
    float factor;
    bool zoomed;
    int width, height;
    CDimension real, zoomed_;
};
class FolderZoom : public ::testing::TestWithParam<FolderZoomCase> {};
TEST_P(FolderZoom, DimensionFollowsTheDocumentFactor) {
    const auto c = GetParam();
    FakeModelOwner doc;
    doc.zoom = c.factor;
    CFolderPage page;
    // The factor comes from the document, so this must precede SetDimension.
    page.SetDocument(&doc);
    page.SetDimension(c.width, c.height, c.zoomed);
    EXPECT_EQ(page.GetDimension(false), c.real);
    EXPECT_EQ(page.GetDimension(true), c.zoomed_);
}
// The side passed in is kept as given and the other is derived by truncation. At 1.5 a zoomed
// width of 49 gives real 32 (49 / 1.5 = 32.67); zooming 32 again would give 48, yet the zoomed
// width stays 49. Factor 0 counts as no zoom, which avoids a division by 0.
INSTANTIATE_TEST_SUITE_P(
    Factors, FolderZoom,
    ::testing::Values(
        FolderZoomCase{1.5f, false, 33, 100, CDimension(100, 33), CDimension(150, 49)},
        FolderZoomCase{1.5f, true, 49, 31, CDimension(20, 32), CDimension(31, 49)},
        FolderZoomCase{0.5f, false, 101, 51, CDimension(51, 101), CDimension(25, 50)},
        FolderZoomCase{1.1f, true, 110, 110, CDimension(100, 100), CDimension(110, 110)},
        FolderZoomCase{0.0f, true, 628, 480, CDimension(480, 628), CDimension(480, 628)}),
    izav::test::CaseName);

TEST(FolderZoom, WithoutDocumentZoomedIsCopiedToReal) {
    CFolderPage page;
    page.SetDimension(CDimension(480, 582), true);
    EXPECT_EQ(page.GetDimension(false), CDimension(480, 582));
}

struct HiddenCase {
    const char* in;
    const char* out;
};
class HiddenNames : public ::testing::TestWithParam<HiddenCase> {};
// The brackets are not checked: "X" loses its one character although it has none. Callers should
// pass only enclosed names, or real letters are cut.
TEST_P(HiddenNames, RemoveCutsFirstAndLastCharacter) {
    EXPECT_EQ(CFolder::RemoveHiddenFolderName(GetParam().in), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(Names, HiddenNames,
                         ::testing::Values(HiddenCase{"[Hall]", "Hall"}, HiddenCase{"X", ""},
                                           HiddenCase{"", ""}, HiddenCase{"[]", ""}),
                         izav::test::CaseName);

TEST(HiddenNames, SetEncloses) {
    EXPECT_EQ(CFolder::SetHiddenFolderName("Hall"), "[Hall]");
}

// AddFolder passes on the device's document and records the holder, so the page needs no
// SetDocument call of its own. Index 0 is a valid result, which is why failure is -1.
TEST(FolderTree, AddGivesDocumentAndParent) {
    FakeModelOwner doc;
    CFolderDevice* device = izav::test::AddDevice(doc, "TV");
    EXPECT_EQ(device->AddFolder(nullptr), -1);
    CFolderPage* page = izav::test::AddPage(*device, "P1");
    EXPECT_EQ(page->GetDocument(), &doc);
    EXPECT_EQ(page->GetHoldingFolder(), device);
    EXPECT_EQ(page->GetParentFolder(), device);
    EXPECT_EQ(page->GetNrOfHardkeys(), 0);
    EXPECT_EQ(device->FindSubFolder(page), 0);
    EXPECT_EQ(device->FindSubFolder(nullptr), -1);
    EXPECT_FALSE(device->InserFolderAt(0, nullptr));
    EXPECT_FALSE(device->InserFolderAt(-1, izav::test::MakePage("x")));
}

// A page that is not in the device yields the number of folders, here 2, while null yields -1.
// Compare the result with the count before using it as an index; a test for -1 alone would take 2
// for a position.
TEST(FolderTree, GetFolderIndexOfAnotherDevicesPageIsTheCount) {
    FakeModelOwner doc;
    CFolderDevice* tv = izav::test::AddDevice(doc, "TV");
    CFolderDevice* dvd = izav::test::AddDevice(doc, "DVD");
    izav::test::AddPage(*tv, "P1");
    izav::test::AddPage(*tv, "P2");
    CFolderPage* other = izav::test::AddPage(*dvd, "Q1");
    EXPECT_EQ(tv->GetFolderIndex(other), 2);
    EXPECT_EQ(tv->GetFolderIndex(nullptr), -1);
    EXPECT_EQ(tv->GetFolderIndex(dynamic_cast<CFolderPage*>(tv->GetFolder(1))), 1);
}

// Detaching clears the holder and hands ownership to the caller. The device is then empty, so a
// second DetachFolder(0) returns null.
TEST(FolderTree, DetachedPageHasNoParentInTheDocument) {
    FakeModelOwner doc;
    CFolderDevice* tv = izav::test::AddDevice(doc, "TV");
    izav::test::AddPage(*tv, "P1");
    auto page = tv->DetachFolder(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(static_cast<CFolderPage*>(page.get())->GetParentFolder(), nullptr);
    EXPECT_EQ(page->GetHolderSet(), nullptr);
    EXPECT_FALSE(tv->DetachFolder(0));
}

// Inserting at 3 into an empty set makes 4 slots, with 0 to 2 null. GetNrOfFolders counts slots,
// so a loop over the set must check GetFolder for null.
TEST(FolderSet, InsertPastTheEndLeavesEmptySlotsThatWalksSkip) {
    FakeModelOwner doc;
    ASSERT_TRUE(doc.top.InsertElement(3, izav::test::MakeDevice("TV")));
    EXPECT_EQ(doc.top.GetNrOfFolders(), 4);
    EXPECT_EQ(doc.top.GetFolder(0), nullptr);
    EXPECT_NE(doc.top.GetFolder(3), nullptr);
    EXPECT_FALSE(doc.top.InsertElement(-1, izav::test::MakeDevice("x")));
    EXPECT_FALSE(doc.top.InsertElement(0, nullptr));
    // The parent walk of a page steps over the empty slots.
    CFolderPage* page = izav::test::AddPage(*doc.top.GetFolder(3), "P");
    // GetParentFolder searches the document's folders, so the page needs a document to find its
    // device.
    page->SetDocument(&doc);
    EXPECT_EQ(page->GetParentFolder(), doc.top.GetFolder(3));
}

// SetFolder swaps through the reference: on success the caller's pointer holds the previous
// folder, on refusal it keeps its own.
TEST(FolderSet, SetFolderExchangesAndRefusesOutOfRange) {
    CFolderSet set;
    set.AddFolder(izav::test::MakeDevice("A"));
    std::unique_ptr<CFolder> b = izav::test::MakeDevice("B");
    std::unique_ptr<CFolder> none;
    EXPECT_FALSE(set.SetFolder(0, none));
    EXPECT_FALSE(set.SetFolder(1, b));
    ASSERT_TRUE(b);
    ASSERT_TRUE(set.SetFolder(0, b));
    EXPECT_EQ(b->GetFolderName(), "A");
    EXPECT_EQ(set.GetFolder(0)->GetFolderName(), "B");
    // SetFolderToNULL hands out the folder but keeps the slot, so the count stays 1. RemoveFolder
    // takes away the slot itself, even a null one, and then index 0 is out of range.
    auto emptied = set.SetFolderToNULL(0);
    EXPECT_EQ(emptied->GetFolderName(), "B");
    EXPECT_EQ(set.GetNrOfFolders(), 1);
    EXPECT_EQ(set.GetFolder(0), nullptr);
    EXPECT_FALSE(set.SetFolderToNULL(1));
    EXPECT_TRUE(set.RemoveFolder(0));
    EXPECT_FALSE(set.RemoveFolder(0));
}

// The action object moves over and is not cloned: the same pointer turns up in the other device.
// Its holder must change with it, or it would still name the set it left. Calling with the roles
// reversed brings the action back.
TEST(FolderDevice, AssignActionsExchangesActionsFunctionAndGid) {
    CFolderDevice live, copy;
    live.AddAction(izav::test::MakePlainAction(0));
    live.SetGID(7);
    live.SetFunctionID(CFunctionID(42));
    CAction* action = live.GetAction(0);
    copy.AssignActions(live);
    EXPECT_EQ(copy.GetNrOfActions(), 1);
    EXPECT_EQ(copy.GetAction(0), action);
    EXPECT_EQ(copy.GetGID(), 7);
    EXPECT_EQ(copy.GetFunctionID().GetFunctionId(), 42);
    EXPECT_EQ(live.GetNrOfActions(), 0);
    EXPECT_EQ(action->GetHolderSet(), &copy.GetActionSet());
    live.AssignActions(copy);
    EXPECT_EQ(live.GetAction(0), action);
}

TEST(FolderDevice, ActionOperationsRefuseBadInput) {
    FakeModelOwner doc;
    CFolderDevice device;
    device.SetDocument(&doc);
    EXPECT_EQ(device.AddAction(nullptr), -1);
    EXPECT_EQ(device.AddAction(izav::test::MakePlainAction(0)), 0);
    EXPECT_EQ(device.GetAction(0)->GetDocument(), &doc);
    EXPECT_EQ(device.GetAction(1), nullptr);
    std::unique_ptr<CAction> none;
    EXPECT_FALSE(device.SetAction(0, none));
    auto other = izav::test::MakePlainAction(1);
    EXPECT_FALSE(device.SetAction(1, other));
    EXPECT_TRUE(device.RemoveAction(0));
    EXPECT_FALSE(device.RemoveAction(0));
}

// The tree is built without a document, so adding had none to pass on. SetDocumentDeep must then
// reach the device's actions and keys, its pages, their widgets and the widgets' actions; a level
// left out would keep a null document.
TEST(FolderTree, SetDocumentDeepReachesEveryObject) {
    FakeModelOwner doc;
    auto device = izav::test::MakeDevice("Loose");
    CFolderSet::AddHardkeysRIV4100(device.get());
    device->AddAction(izav::test::MakePlainAction(0));
    CFolderPage* page = izav::test::AddPage(*device, "P");
    CWidgetButton* button = izav::test::AddButton(*page);
    button->AddAction(izav::test::MakePlainAction(1));
    ASSERT_EQ(button->GetDocument(), nullptr);
    device->SetDocumentDeep(&doc);
    EXPECT_EQ(device->GetDocument(), &doc);
    EXPECT_EQ(device->GetAction(0)->GetDocument(), &doc);
    EXPECT_EQ(device->GetHardkey(4)->GetDocument(), &doc);
    EXPECT_EQ(page->GetDocument(), &doc);
    EXPECT_EQ(button->GetDocument(), &doc);
    EXPECT_EQ(button->GetAction(0)->GetDocument(), &doc);
    EXPECT_EQ(button->GetBitmapStore(), doc.GetBitmapSet());
}
