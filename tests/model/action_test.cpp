/*
 * Tests the editor's action objects and the sets that own them. Type setters report whether a code
 * was accepted, and copies, assignments and clones differ in what they carry over. A CActionSet
 * receives actions as unique_ptr, hands out plain pointers, and keeps an action's holder in step
 * with the set it sits in; its slots may be empty. The checked casts compare the stored kind code
 * with the real class, so an action with a wrong code is passed over.
 */
#include <gtest/gtest.h>

#include "editor/model/model.h"
#include "support/case_names.h"
#include "support/model/config_builder.h"
#include "support/model/fake_model_owner.h"

struct SetterCase {
    const char* what;
    int value;
    bool accepted;
};

class ActionTypes : public ::testing::TestWithParam<SetterCase> {};
// A new action has kind -1, so after a refused code the getter must still return -1.
TEST_P(ActionTypes, RefusedCodeKeepsTheOldOne) {
    const auto c = GetParam();
    CActionDelay action;
    EXPECT_EQ(action.GetActionType(), -1);
    EXPECT_EQ(action.SetActionType(c.value), c.accepted) << c.what;
    EXPECT_EQ(action.GetActionType(), c.accepted ? c.value : -1);
}
INSTANTIATE_TEST_SUITE_P(Codes, ActionTypes,
                         ::testing::Values(SetterCase{"ir", 0, true}, SetterCase{"delay", 3, true},
                                           SetterCase{"four", 4, false},
                                           SetterCase{"minus", -1, false}),
                         izav::test::CaseName);

class AliasTypes : public ::testing::TestWithParam<SetterCase> {};
TEST_P(AliasTypes, AcceptsZeroToTwo) {
    const auto c = GetParam();
    CActionAlias alias;
    EXPECT_EQ(alias.SetAliasType(c.value), c.accepted);
    EXPECT_EQ(alias.GetAliasType(), c.accepted ? c.value : -1);
}
INSTANTIATE_TEST_SUITE_P(Codes, AliasTypes,
                         ::testing::Values(SetterCase{"jump", 0, true}, SetterCase{"hk", 2, true},
                                           SetterCase{"three", 3, false},
                                           SetterCase{"minus", -1, false}),
                         izav::test::CaseName);

class IRCodeTypes : public ::testing::TestWithParam<SetterCase> {};
TEST_P(IRCodeTypes, AcceptsZeroToThree) {
    const auto c = GetParam();
    CActionIRCode ir;
    EXPECT_EQ(ir.SetIRCodeType(c.value), c.accepted);
    EXPECT_EQ(ir.GetIRCodeType(), c.accepted ? c.value : -1);
}
INSTANTIATE_TEST_SUITE_P(Codes, IRCodeTypes,
                         ::testing::Values(SetterCase{"normal", 0, true},
                                           SetterCase{"other", 3, true},
                                           SetterCase{"four", 4, false}),
                         izav::test::CaseName);

class DurationTypes : public ::testing::TestWithParam<SetterCase> {};
// The type is set to 1 first, so that a refusal can be told from a reset to 0.
TEST_P(DurationTypes, AcceptsZeroOrOne) {
    const auto c = GetParam();
    CActionIRCode ir;
    ASSERT_TRUE(ir.SetDurationType(1));
    EXPECT_EQ(ir.SetDurationType(c.value), c.accepted);
    EXPECT_EQ(ir.GetDurationType(), c.accepted ? c.value : 1);
}
INSTANTIATE_TEST_SUITE_P(Codes, DurationTypes,
                         ::testing::Values(SetterCase{"zero", 0, true}, SetterCase{"two", 2, false},
                                           SetterCase{"minus", -1, false}),
                         izav::test::CaseName);

// A negative duration is clamped to 0, whereas the type setters refuse a bad value and keep the
// old one.
TEST(IRCode, NegativeDurationIsStoredAsZero) {
    CActionIRCode ir;
    ir.SetDuraration(-5);
    EXPECT_EQ(ir.GetDuration(), 0);
    ir.SetDuraration(7);
    EXPECT_EQ(ir.GetDuration(), 7);
}

// The copy constructor takes over the payload fields but leaves the kind at -1 and the document
// null, so code that needs them in the copy has to set them itself.
TEST(IRCode, CopyHasNoTypeAndNoDocument) {
    izav::test::FakeModelOwner doc;
    CActionIRCode ir;
    ir.SetActionType(ACTION_IRCODE);
    ir.SetDocument(&doc);
    ir.SetIRCodeType(IRCODE_LEARNED);
    ir.SetDuraration(3);
    ir.SetDurationType(1);
    CCode code;
    code.AddCodeElement(0xAB);
    ir.SetCode(code);
    ir.SetIRCodeName("Learned IR Code");
    ir.SetFunctionID(CFunctionID(5));
    const CActionIRCode copy(ir);
    EXPECT_EQ(copy.GetActionType(), -1);
    EXPECT_EQ(copy.GetDocument(), nullptr);
    EXPECT_EQ(copy.GetIRCodeType(), IRCODE_LEARNED);
    EXPECT_EQ(copy.GetDuration(), 3);
    EXPECT_EQ(copy.GetDurationType(), 1);
    EXPECT_EQ(copy.GetCode(), code);
    EXPECT_EQ(copy.GetIRCodeName(), "Learned IR Code");
    EXPECT_EQ(copy.GetFunctionID().GetFunctionId(), 5);
}

TEST(Beep, IntegerDurationReadsBackAsFloat) {
    CActionBeep beep;
    beep.SetDuration(5);
    EXPECT_FLOAT_EQ(beep.GetDuration(), 5.0f);
    beep.SetDuration(2.5f);
    EXPECT_FLOAT_EQ(beep.GetDuration(), 2.5f);
    beep.SetDuration(0.1); // a double picks no ambiguous overload
    EXPECT_FLOAT_EQ(beep.GetDuration(), 0.1f);
}

// Assignment copies frequency, duration and volume but not the kind, which is why the target is
// given a different kind first.
TEST(Beep, AssignmentKeepsTheDestinationsType) {
    CActionBeep source, target;
    source.SetActionType(ACTION_BEEP);
    source.SetFrequency(440);
    source.SetDuration(3);
    source.SetVolume(0.5f);
    target.SetActionType(ACTION_DELAY);
    target = source;
    EXPECT_EQ(target.GetActionType(), ACTION_DELAY);
    EXPECT_EQ(target.GetFrequency(), 440);
    EXPECT_FLOAT_EQ(target.GetDuration(), 3.0f);
    EXPECT_FLOAT_EQ(target.GetVolume(), 0.5f);
}

// page and device are declared before alias, so they outlive it and its pointers stay valid. A
// null argument is ignored, which means these setters cannot clear a target; where there was no
// hardkey before, the pointer stays null and the id is -1.
TEST(Alias, NullTargetKeepsThePreviousOne) {
    CFolderPage page;
    CFolderDevice device;
    CActionAlias alias;
    alias.SetFolderPage(&page);
    alias.SetFolderPage(nullptr);
    alias.SetFolderDevice(&device);
    alias.SetFolderDevice(nullptr);
    alias.SetHardkey(nullptr);
    alias.SetWidgetButton(nullptr);
    EXPECT_EQ(alias.GetFolderPage(), &page);
    EXPECT_EQ(alias.GetFolderDevice(), &device);
    EXPECT_EQ(alias.GetHardkey(), nullptr);
    EXPECT_EQ(alias.GetHardkeyID(), -1);
}

TEST(ActionSet, RemovingTheOnlyActionDeletesItOnce) {
    CActionSet set;
    set.AddAction(izav::test::MakePlainAction(0));
    EXPECT_TRUE(set.RemoveAction(0));
    EXPECT_EQ(set.GetNrOfActions(), 0);
    EXPECT_FALSE(set.RemoveAction(0));
}

// SetAction exchanges: replacement goes in and comes back holding the old action, whose holder is
// reset to null because the set no longer owns it. SetActionToNULL returns the action and leaves
// an empty slot, so the count stays 2 and other indexes do not move.
TEST(ActionSet, SetAndSetToNullDropTheReferenceOnly) {
    CActionSet set;
    // A null action is answered with -1 and takes no slot, so the next two actions get indexes 0
    // and 1.
    EXPECT_EQ(set.AddAction(nullptr), -1);
    set.AddAction(izav::test::MakePlainAction(0));
    set.AddAction(izav::test::MakePlainAction(1));
    CAction* first = set.GetAction(0);
    std::unique_ptr<CAction> replacement = izav::test::MakePlainAction(2);
    ASSERT_TRUE(set.SetAction(0, replacement));
    EXPECT_EQ(replacement.get(), first);
    EXPECT_EQ(first->GetHolderSet(), nullptr);
    std::unique_ptr<CAction> none;
    EXPECT_FALSE(set.SetAction(0, none));
    EXPECT_FALSE(set.SetAction(2, replacement));
    auto emptied = set.SetActionToNULL(1);
    ASSERT_TRUE(emptied);
    EXPECT_EQ(set.GetNrOfActions(), 2);
    EXPECT_EQ(set.GetAction(1), nullptr);
    EXPECT_FALSE(set.SetActionToNULL(2));
    EXPECT_FALSE(set.SetActionToNULL(-1));
    // A walk over a set with an empty slot skips it.
    EXPECT_TRUE(izav::HasDatabaseIRCode(set));
}

// CopyActions gives plain pointers that own nothing. The swap moves the same object into b, so
// refs[0] stays valid, but its holder has to change to b or it would still name a.
TEST(ActionSet, SwapAndSnapshotNeverShareOwnership) {
    CActionSet a, b;
    a.AddAction(izav::test::MakePlainAction(0));
    const CActionRefs refs = a.CopyActions();
    a.SwapActions(b);
    EXPECT_EQ(a.GetNrOfActions(), 0);
    ASSERT_EQ(b.GetNrOfActions(), 1);
    EXPECT_EQ(b.GetAction(0), refs[0]);
    EXPECT_EQ(refs[0]->GetHolderSet(), &b);
}

// Casting by the code alone would treat a CActionDelay as a CActionIRCode, which is undefined
// behaviour. The cast therefore gives null when code and class disagree, and the search through
// the set finds nothing.
TEST(CheckedCasts, ACodeThatDisagreesWithTheClassIsSkipped) {
    CActionDelay delay;
    delay.SetActionType(ACTION_IRCODE); // lies about its kind
    EXPECT_EQ(izav::AsIRCode(&delay), nullptr);
    EXPECT_EQ(izav::AsAlias(nullptr), nullptr);
    CActionSet set;
    auto liar = std::make_unique<CActionDelay>();
    liar->SetActionType(ACTION_IRCODE);
    set.AddAction(std::move(liar));
    EXPECT_FALSE(izav::HasDatabaseIRCode(set));
}

// Unlike the plain copy of a CActionIRCode above, a clone keeps its kind, which AsAlias needs in
// order to accept it. The clone also registers its own link, so the page counts two: one for the
// original and one for the copy.
TEST(CloneAction, CopiesKindAndFieldsWithoutDocument) {
    izav::test::FakeModelOwner doc;
    CFolderDevice device;
    CFolderPage page;
    CActionAlias alias;
    alias.SetActionType(ACTION_ALIAS);
    alias.SetDocument(&doc);
    alias.SetAliasType(ALIAS_JUMP);
    alias.SetFolderDevice(&device);
    alias.SetFolderPage(&page);
    auto copy = izav::CloneAction(alias);
    CActionAlias* c = izav::AsAlias(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetDocument(), nullptr);
    EXPECT_EQ(c->GetFolderPage(), &page);
    EXPECT_EQ(page.GetAliasLinks().Size(), 2);
    // The source is a temporary that dies at the end of this statement, so the clone must be an
    // object of its own.
    auto beep = izav::CloneAction(*izav::test::MakePlainAction(1));
    EXPECT_NE(izav::AsBeep(beep.get()), nullptr);
}
