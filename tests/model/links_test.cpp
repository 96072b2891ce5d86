/*
 * Tests the links that alias actions hold to devices, pages, buttons and hard keys. An alias
 * raises the counts of the targets its type uses, and the targets keep back references to it.
 * ClearLinks searches the document's configuration and removes aliases naming the target, which
 * lowers the counts again. If a target is destroyed while an alias outside the configuration still
 * names it, the back reference sets the alias's pointer to null.
 */
#include <gtest/gtest.h>

#include "editor/model/model.h"
#include "support/case_names.h"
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
public:
    // The document owns the whole tree, and the pointers below only refer into it. They are public
    // because the lambdas of the removal table reach them through a Links reference.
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
        // P2 has to be the second page, because tests detach it as index 1.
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

// A jump counts on device and page, a button alias also on the button, a hard-key alias on device
// and key. So D gets 1 + 1 + 1 = 3 and P gets 1 + 1 = 2. Removing the actions takes back the same
// amounts.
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

// Clearing a page must also remove aliases to its buttons, since they name the page too. The jump
// to Q is there to show that other aliases stay.
TEST_F(Links, PageLinkedOnlyThroughItsButtonsIsClearedByTheButtons) {
    AddCountedAlias(*c, ALIAS_BUTTON, D, P, b);
    AddCountedAlias(*c, ALIAS_JUMP, E, Q); // not about P
    P->ClearLinks(D);
    ASSERT_EQ(c->GetNrOfActions(), 1);
    EXPECT_EQ(izav::AsAlias(c->GetAction(0))->GetFolderPage(), Q);
    EXPECT_EQ(P->IsLinked(), 0);
    EXPECT_EQ(Q->IsLinked(), 1);
}

// The search starts from the document, so an object without one returns with nothing removed, even
// when D is passed in.
TEST_F(Links, WithoutDocumentNothingIsWalked) {
    AddCountedAlias(*c, ALIAS_JUMP, D, P);
    CFolderPage loose;
    loose.ClearLinks(D);
    CFolderDevice looseDevice;
    looseDevice.ClearLinks();
    EXPECT_EQ(c->GetNrOfActions(), 1);
}

// The page decides the match, not the pair of device and page, so passing E still finds the alias
// that names D. The count falls on D, the device the alias names, not on Q's real owner.
TEST_F(Links, AStaleDeviceInTheAliasIsStillFound) {
    // The alias names page Q with device D (stale: Q belongs to E).
    AddCountedAlias(*b, ALIAS_JUMP, D, Q);
    Q->ClearLinks(E);
    EXPECT_EQ(b->GetNrOfActions(), 0);
    EXPECT_EQ(Q->IsLinked(), 0);
    EXPECT_EQ(D->IsLinked(), 0);
}

// The alias still names D after P2 has moved to E. Clearing E must therefore look for its pages as
// well as for E itself, or this jump would stay behind.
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
    // Once detached, the button is out of reach of the search, so its alias survives ClearLinks.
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
    // The alias has already stopped counting, so destroying it must not lower D a second time.
    keptButton.reset();
    EXPECT_EQ(D->IsLinked(), 0);
}

TEST_F(Links, LosingATargetItsTypeDoesNotCountOnKeepsTheCounts) {
    // A jump that still carries a button, and a hard-key alias that still
    // carries a page (left from an earlier type: a null target cannot clear
    // them). Neither counts on that extra target.
    CActionAlias* jump = AddCountedAlias(*c, ALIAS_JUMP, D, P);
    jump->SetWidgetButton(b);
    CActionAlias* key = AddCountedAlias(*c, ALIAS_HARDKEY, E, nullptr, nullptr, E->GetHardkey(0));
    key->SetFolderPage(P2);
    ASSERT_EQ(b->IsLinked(), 0);
    ASSERT_EQ(P2->IsLinked(), 0);

    // Losing a target the type does not count on must leave the other counts alone, unlike the
    // loss of a jump's page. If the counts were dropped here, removing the actions later would
    // lower them twice.
    P->RemoveWidget(P->GetWidgetIndex(b)); // the button goes: nothing names it
    D->DetachFolder(D->FindSubFolder(P2)).reset();
    EXPECT_EQ(D->IsLinked(), 1);
    EXPECT_EQ(P->IsLinked(), 1);
    EXPECT_EQ(E->IsLinked(), 1);
    EXPECT_EQ(E->GetHardkey(0)->IsLinked(), 1);

    c->RemoveAllActions();
    EXPECT_EQ(D->IsLinked(), 0);
    EXPECT_EQ(P->IsLinked(), 0);
    EXPECT_EQ(E->IsLinked(), 0);
    EXPECT_EQ(E->GetHardkey(0)->IsLinked(), 0);
}

TEST_F(Links, BackReferencesFollowTheTargets) {
    CActionAlias* alias = AddCountedAlias(*c, ALIAS_JUMP, D, P);
    EXPECT_EQ(P->GetAliasLinks().Size(), 1);
    // Changing the page must move the back reference at once. If P kept it, destroying P would
    // touch an alias that no longer names it.
    alias->SetFolderPage(P2);
    EXPECT_EQ(P->GetAliasLinks().Size(), 0);
    EXPECT_EQ(P2->GetAliasLinks().Size(), 1);
    c->RemoveAllActions();
    EXPECT_TRUE(P2->GetAliasLinks().IsEmpty());
    EXPECT_TRUE(D->GetAliasLinks().IsEmpty());
}

// The answer follows the chain of holders up to the given document. Detaching page Q breaks the
// chain above the alias, and adding it again restores it without touching the alias.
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

// The removal cases as a table: what links are made, which ClearLinks runs,
// how many actions survive where, and the counts afterwards.
struct RemovalCase {
    const char* what;
    void (*link)(Links&);
    void (*clear)(Links&);
    int (*survivors)(Links&);
    int expectedSurvivors;
    int expectedDeviceCount; // D
    int expectedPageCount;   // P
};
class LinkRemoval : public Links, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(LinkRemoval, RemovesExactlyTheAliasesNamingTheTarget) {
    // This c hides the fixture's button c inside the test; the table reaches the button as t.c.
    const auto& c = GetParam();
    c.link(*this);
    c.clear(*this);
    EXPECT_EQ(c.survivors(*this), c.expectedSurvivors) << c.what;
    EXPECT_EQ(D->IsLinked(), c.expectedDeviceCount) << c.what;
    EXPECT_EQ(P->IsLinked(), c.expectedPageCount) << c.what;
}

// The last row shows that sharing device and page is not enough: a jump to P does not name button
// b, so b's ClearLinks leaves it and the counts stay 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkRemoval,
    ::testing::Values(RemovalCase{"two jumps in a row to P are both removed",
                                  [](Links& t) {
                                      // The two jumps stand next to each other because a loop that
                                      // steps on after a removal would skip the second. The plain
                                      // actions around them must survive, which gives 2.
                                      t.c->AddAction(izav::test::MakePlainAction(0));
                                      AddCountedAlias(*t.c, ALIAS_JUMP, t.D, t.P);
                                      AddCountedAlias(*t.c, ALIAS_JUMP, t.D, t.P);
                                      t.c->AddAction(izav::test::MakePlainAction(1));
                                  },
                                  [](Links& t) { t.P->ClearLinks(t.D); },
                                  [](Links& t) { return t.c->GetNrOfActions(); }, 2, 0, 0},
                      RemovalCase{"a hard-key alias among another device's actions",
                                  [](Links& t) {
                                      // Here the alias sits among a device's own actions, not on a
                                      // button, so the search must cover those lists too.
                                      AddCountedAlias(*t.E, ALIAS_HARDKEY, t.D, nullptr, nullptr,
                                                      t.D->GetHardkey(2));
                                      t.E->AddAction(izav::test::MakePlainAction(0));
                                  },
                                  [](Links& t) { t.D->ClearLinks(); },
                                  [](Links& t) { return t.E->GetNrOfActions(); }, 1, 0, 0},
                      RemovalCase{"a clipboard alias without document changes no count",
                                  [](Links& t) {
                                      // The counts are raised by hand to 1 so that a wrong
                                      // decrease would show. An alias without a document neither
                                      // adds to them when its targets are set nor subtracts when
                                      // it is destroyed.
                                      t.D->IncreaseLink();
                                      t.P->IncreaseLink();
                                      auto clip = std::make_unique<CActionAlias>();
                                      clip->SetActionType(ACTION_ALIAS);
                                      clip->SetAliasType(ALIAS_JUMP);
                                      clip->SetFolderDevice(t.D);
                                      clip->SetFolderPage(t.P);
                                      clip.reset();
                                  },
                                  [](Links&) {}, [](Links&) { return 0; }, 0, 1, 1},
                      RemovalCase{"a button alias to b from a device, a key and a button",
                                  [](Links& t) {
                                      AddCountedAlias(*t.E->GetHardkey(0), ALIAS_BUTTON, t.D, t.P,
                                                      t.b);
                                      AddCountedAlias(*t.c, ALIAS_BUTTON, t.D, t.P, t.b);
                                      // D's own actions are searched as well, so an alias held by
                                      // the target's own device goes too. D falls from 3 to 0.
                                      AddCountedAlias(*t.D, ALIAS_BUTTON, t.D, t.P, t.b);
                                  },
                                  [](Links& t) { t.b->ClearLinks(t.D, t.P); },
                                  [](Links& t) {
                                      return t.E->GetHardkey(0)->GetNrOfActions() +
                                             t.c->GetNrOfActions() + t.D->GetNrOfActions();
                                  },
                                  0, 0, 0},
                      RemovalCase{"a button with count 0 removes nothing",
                                  [](Links& t) { AddCountedAlias(*t.c, ALIAS_JUMP, t.D, t.P); },
                                  [](Links& t) { t.b->ClearLinks(t.D, t.P); },
                                  [](Links& t) { return t.c->GetNrOfActions(); }, 1, 1, 1}),
    izav::test::CaseName);
