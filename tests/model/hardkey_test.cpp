/*
 * Tests hard keys, the set that owns them and the CheckFunctionID rule they share with buttons.
 * Setters and sets report refusal by false, -1 or null. The last test gives a button and a key the
 * same list of actions and expects the same function id from both, so a change to the rule has to
 * be made for both classes.
 */
#include <gtest/gtest.h>

#include "editor/model/model.h"
#include "support/case_names.h"
#include "support/model/config_builder.h"
#include "support/model/fake_model_owner.h"

// A new key has type -1, but the setter refuses -1, so a type once set cannot be unset this way.
// Programmable is a separate flag: setting HARDKEY_FIRM does not turn it on.
TEST(Hardkey, TypeSetterRefusesOtherCodes) {
    CHardkey key;
    EXPECT_EQ(key.GetHardkeyType(), -1);
    EXPECT_TRUE(key.SetHardkeyType(HARDKEY_FIRM));
    EXPECT_FALSE(key.SetHardkeyType(2));
    EXPECT_FALSE(key.SetHardkeyType(-1));
    EXPECT_EQ(key.GetHardkeyType(), HARDKEY_FIRM);
    EXPECT_FALSE(key.IsProgrammable());
    key.SetProgramable(true);
    EXPECT_TRUE(key.IsProgrammable());
}

TEST(Hardkey, AddActionGivesTheKeysDocument) {
    izav::test::FakeModelOwner doc;
    CHardkey key;
    key.SetDocument(&doc);
    EXPECT_EQ(key.AddAction(nullptr), -1);
    EXPECT_EQ(key.AddAction(izav::test::MakePlainAction(0)), 0);
    EXPECT_EQ(key.GetAction(0)->GetDocument(), &doc);
    EXPECT_EQ(key.GetAction(1), nullptr);
    EXPECT_FALSE(key.RemoveAction(1));
    EXPECT_TRUE(key.RemoveAction(0));
}

// SetHardkey replaces and does not append, so with one key index 1 is refused and the caller keeps
// its key. On success the two are exchanged, which leaves the old key alive in the caller's
// pointer.
TEST(HardkeySet, SetAtTheCountIsRefused) {
    CHardkeySet set;
    set.AddHardkey(std::make_unique<CHardkey>());
    auto key = std::make_unique<CHardkey>();
    EXPECT_FALSE(set.SetHardkey(1, key));
    ASSERT_TRUE(key);
    std::unique_ptr<CHardkey> none;
    EXPECT_FALSE(set.SetHardkey(0, none));
    CHardkey* old = set.GetHardkey(0);
    EXPECT_TRUE(set.SetHardkey(0, key));
    EXPECT_EQ(key.get(), old);
    EXPECT_EQ(set.GetHardkey(-1), nullptr);
    EXPECT_EQ(set.AddHardkey(nullptr), -1);
}

// CheckFunctionID of buttons and hard keys: kept only with a database IR code.
enum class Kind { Beep, Learned, Database, Specific, Alias };
struct FunctionCase {
    std::vector<Kind> actions;
    int expected;
};
class CheckFunctionID : public ::testing::TestWithParam<FunctionCase> {};

std::unique_ptr<CAction> MakeKind(Kind kind) {
    switch (kind) {
    case Kind::Beep:
        return izav::test::MakePlainAction(1);
    case Kind::Alias: {
        auto alias = std::make_unique<CActionAlias>();
        alias->SetActionType(ACTION_ALIAS);
        return alias;
    }
    // Learned, Database and Specific share this branch and differ in the code type. A new Kind
    // without a case of its own would land here as IRCODE_SPECIFIC.
    default: {
        auto ir = std::make_unique<CActionIRCode>();
        ir->SetActionType(ACTION_IRCODE);
        ir->SetIRCodeType(kind == Kind::Learned    ? IRCODE_LEARNED
                          : kind == Kind::Database ? IRCODE_NORMAL
                                                   : IRCODE_SPECIFIC);
        return ir;
    }
    }
}

TEST_P(CheckFunctionID, ForButtonsAndHardkeys) {
    const auto c = GetParam();
    CWidgetButton button;
    CHardkey key;
    button.SetFunctionID(CFunctionID(77));
    key.SetFunctionID(CFunctionID(77));
    // AddAction takes ownership, so the button and the key each need their own object.
    for (Kind kind : c.actions) {
        button.AddAction(MakeKind(kind));
        key.AddAction(MakeKind(kind));
    }
    button.CheckFunctionID();
    key.CheckFunctionID();
    EXPECT_EQ(button.GetFunctionID().GetFunctionId(), c.expected);
    EXPECT_EQ(key.GetFunctionID().GetFunctionId(), c.expected);
}
// One database code is enough, wherever it stands: Beep followed by Database keeps 77. An empty
// list resets the id to -1.
INSTANTIATE_TEST_SUITE_P(Lists, CheckFunctionID,
                         ::testing::Values(FunctionCase{{}, -1}, FunctionCase{{Kind::Learned}, -1},
                                           FunctionCase{{Kind::Beep, Kind::Learned}, -1},
                                           FunctionCase{{Kind::Specific, Kind::Alias}, -1},
                                           FunctionCase{{Kind::Database}, 77},
                                           FunctionCase{{Kind::Beep, Kind::Database}, 77}),
                         izav::test::CaseName);
