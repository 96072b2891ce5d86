#include <gtest/gtest.h>

#include "editor/model/model.h"
#include "support/model/config_builder.h"
#include "support/model/fake_model_owner.h"

using izav::test::AddButton;
using izav::test::AddCountedAlias;
using izav::test::AddDevice;
using izav::test::AddPage;
using izav::test::FakeModelOwner;

namespace {

// Two devices D and E, each with two pages and two buttons per page.
class Links : public ::testing::Test {
protected:
    FakeModelOwner doc;
    CFolderDevice* D = nullptr;
    CFolderDevice* E = nullptr;
    CFolderPage* P = nullptr;   // D's first page
    CFolderPage* P2 = nullptr;  // D's second page
    CFolderPage* Q = nullptr;   // E's first page
    CWidgetButton* b = nullptr; // on P
    CWidgetButton* c = nullptr; // on Q

    void SetUp() override {
        D = AddDevice(doc, "D");
        E = AddDevice(doc, "E");
        P = AddPage(*D, "P");
        P2 = AddPage(*D, "P2");
        Q = AddPage(*E, "Q");
        AddPage(*E, "Q2");
        b = AddButton(*P);
        AddButton(*P2);
        c = AddButton(*Q);
        AddButton(*Q);
    }
};

} // namespace

TEST_F(Links, CreatorsRaiseTheCountsOfTheTable) {
    AddCountedAlias(*c, ALIAS_JUMP, D, P);
    AddCountedAlias(*c, ALIAS_BUTTON, D, P, b);
    AddCountedAlias(*c, ALIAS_HARDKEY, D, nullptr, nullptr, D->GetHardkey(0));
    EXPECT_EQ(D->IsLinked(), 3);
    EXPECT_EQ(P->IsLinked(), 2);
    EXPECT_EQ(b->IsLinked(), 1);
    EXPECT_EQ(D->GetHardkey(0)->IsLinked(), 1);
    c->RemoveAllActions();
    EXPECT_EQ(D->IsLinked(), 0);
    EXPECT_EQ(P->IsLinked(), 0);
    EXPECT_EQ(b->IsLinked(), 0);
    EXPECT_EQ(D->GetHardkey(0)->IsLinked(), 0);
}

TEST_F(Links, TwoJumpsInARowAreBothRemoved) {
    c->AddAction(izav::test::MakePlainAction(0));
    AddCountedAlias(*c, ALIAS_JUMP, D, P);
    AddCountedAlias(*c, ALIAS_JUMP, D, P);
    c->AddAction(izav::test::MakePlainAction(1));
    P->ClearLinks(D);
    EXPECT_EQ(c->GetNrOfActions(), 2);
    EXPECT_EQ(izav::AsAlias(c->GetAction(0)), nullptr);
    EXPECT_EQ(izav::AsAlias(c->GetAction(1)), nullptr);
    EXPECT_EQ(P->IsLinked(), 0);
    EXPECT_EQ(D->IsLinked(), 0);
}

TEST_F(Links, HardkeyAliasAmongAnotherDevicesActionsIsRemoved) {
    CHardkey* key = D->GetHardkey(2);
    AddCountedAlias(*E, ALIAS_HARDKEY, D, nullptr, nullptr, key);
    E->AddAction(izav::test::MakePlainAction(0));
    D->ClearLinks();
    EXPECT_EQ(E->GetNrOfActions(), 1);
    EXPECT_EQ(key->IsLinked(), 0);
    EXPECT_EQ(D->IsLinked(), 0);
}

TEST_F(Links, AliasesInHardkeysAndButtonsAreFoundEverywhere) {
    AddCountedAlias(*E->GetHardkey(0), ALIAS_BUTTON, D, P, b);
    AddCountedAlias(*c, ALIAS_BUTTON, D, P, b);
    AddCountedAlias(*D, ALIAS_BUTTON, D, P, b);
    b->ClearLinks(D, P);
    EXPECT_EQ(E->GetHardkey(0)->GetNrOfActions(), 0);
    EXPECT_EQ(c->GetNrOfActions(), 0);
    EXPECT_EQ(D->GetNrOfActions(), 0);
    EXPECT_EQ(b->IsLinked(), 0);
    EXPECT_EQ(P->IsLinked(), 0);
    EXPECT_EQ(D->IsLinked(), 0);
}

TEST_F(Links, ClipboardAliasWithoutDocumentChangesNoCount) {
    D->IncreaseLink();
    P->IncreaseLink();
    {
        CActionAlias clip;
        clip.SetActionType(ACTION_ALIAS);
        clip.SetAliasType(ALIAS_JUMP);
        clip.SetFolderDevice(D);
        clip.SetFolderPage(P);
    }
    EXPECT_EQ(D->IsLinked(), 1);
    EXPECT_EQ(P->IsLinked(), 1);
}

TEST_F(Links, ButtonWithCountZeroChangesNothing) {
    // An unrelated jump elsewhere must survive.
    AddCountedAlias(*c, ALIAS_JUMP, D, P);
    b->ClearLinks(D, P);
    EXPECT_EQ(c->GetNrOfActions(), 1);
    EXPECT_EQ(P->IsLinked(), 1);
}

TEST_F(Links, PageLinkedOnlyThroughItsButtonsIsClearedByTheButtons) {
    AddCountedAlias(*c, ALIAS_BUTTON, D, P, b);
    AddCountedAlias(*c, ALIAS_JUMP, E, Q); // not about P
    P->ClearLinks(D);
    ASSERT_EQ(c->GetNrOfActions(), 1);
    EXPECT_EQ(izav::AsAlias(c->GetAction(0))->GetFolderPage(), Q);
    EXPECT_EQ(P->IsLinked(), 0);
    EXPECT_EQ(Q->IsLinked(), 1);
}

TEST_F(Links, WithoutDocumentNothingIsWalked) {
    AddCountedAlias(*c, ALIAS_JUMP, D, P);
    CFolderPage loose;
    loose.ClearLinks(D);
    CFolderDevice looseDevice;
    looseDevice.ClearLinks();
    EXPECT_EQ(c->GetNrOfActions(), 1);
}

TEST_F(Links, AStaleDeviceInTheAliasIsStillFound) {
    // The alias names page Q with device D (stale: Q belongs to E).
    AddCountedAlias(*b, ALIAS_JUMP, D, Q);
    Q->ClearLinks(E);
    EXPECT_EQ(b->GetNrOfActions(), 0);
    EXPECT_EQ(Q->IsLinked(), 0);
    EXPECT_EQ(D->IsLinked(), 0);
}

TEST_F(Links, AMovedPageIsClearedWithItsNewDevice) {
    AddCountedAlias(*c, ALIAS_JUMP, D, P2);
    auto moved = D->DetachFolder(1);
    E->AddFolder(std::move(moved));
    E->ClearLinks();
    EXPECT_EQ(c->GetNrOfActions(), 0);
}

TEST_F(Links, AliasesHeldOutsideTheConfigurationAreNotRemovedButForgetTheTarget) {
    // A button kept by the history (detached) with a jump into P2.
    CWidgetButton* kept = AddButton(*Q);
    AddCountedAlias(*kept, ALIAS_JUMP, D, P2);
    auto keptButton = Q->DetachWidget(Q->GetWidgetIndex(kept));
    P2->ClearLinks(D);
    ASSERT_EQ(kept->GetNrOfActions(), 1);
    CActionAlias* alias = izav::AsAlias(kept->GetAction(0));
    EXPECT_EQ(alias->GetFolderPage(), P2);
    // Deleting the page anyway leaves the kept alias without a target, never
    // pointing at freed memory.
    D->DetachFolder(1).reset();
    EXPECT_EQ(alias->GetFolderPage(), nullptr);
    EXPECT_EQ(alias->GetFolderDevice(), D);
    EXPECT_EQ(D->IsLinked(), 0) << "the alias stopped counting when its page went";
    keptButton.reset();
    EXPECT_EQ(D->IsLinked(), 0);
}

TEST_F(Links, BackReferencesFollowTheTargets) {
    CActionAlias* alias = AddCountedAlias(*c, ALIAS_JUMP, D, P);
    EXPECT_EQ(P->GetAliasLinks().Size(), 1);
    alias->SetFolderPage(P2);
    EXPECT_EQ(P->GetAliasLinks().Size(), 0);
    EXPECT_EQ(P2->GetAliasLinks().Size(), 1);
    c->RemoveAllActions();
    EXPECT_TRUE(P2->GetAliasLinks().IsEmpty());
    EXPECT_TRUE(D->GetAliasLinks().IsEmpty());
}

TEST_F(Links, InConfigurationFollowsTheHolders) {
    CActionAlias* alias = AddCountedAlias(*c, ALIAS_JUMP, D, P);
    EXPECT_TRUE(izav::IsInConfiguration(alias, &doc));
    FakeModelOwner other;
    EXPECT_FALSE(izav::IsInConfiguration(alias, &other));
    auto page = E->DetachFolder(0);
    EXPECT_FALSE(izav::IsInConfiguration(alias, &doc));
    E->AddFolder(std::move(page));
    EXPECT_TRUE(izav::IsInConfiguration(alias, &doc));
}
