// Whole trees destroyed in every order that the document and the history
// produce; run under AddressSanitizer these prove there is no leak, double
// delete or use of a freed alias target.
#include <gtest/gtest.h>

#include "editor/model/model.h"
#include "support/model/config_builder.h"
#include "support/model/fake_model_owner.h"

using izav::test::AddButton;
using izav::test::AddCountedAlias;
using izav::test::AddDevice;
using izav::test::AddPage;
using izav::test::FakeModelOwner;

TEST(Teardown, CrossLinkedPagesAndDevices) {
    FakeModelOwner doc;
    izav::test::BuildConfiguration(doc, {3, 3, 4, 2});
    CFolderDevice* d0 = izav::test::DeviceAt(doc, 0);
    CFolderDevice* d1 = izav::test::DeviceAt(doc, 1);
    auto* p0 = dynamic_cast<CFolderPage*>(d0->GetFolder(0));
    auto* p1 = dynamic_cast<CFolderPage*>(d0->GetFolder(1));
    auto* q0 = dynamic_cast<CFolderPage*>(d1->GetFolder(0));
    auto* b0 = dynamic_cast<CWidgetButton*>(p0->GetWidget(0));
    auto* b1 = dynamic_cast<CWidgetButton*>(p1->GetWidget(0));
    auto* c0 = dynamic_cast<CWidgetButton*>(q0->GetWidget(0));
    // P0 jumps to P1, P1 to P0, devices link to each other's buttons and keys,
    // and an alias names the very button that holds it.
    AddCountedAlias(*b0, ALIAS_JUMP, d0, p1);
    AddCountedAlias(*b1, ALIAS_JUMP, d0, p0);
    AddCountedAlias(*c0, ALIAS_BUTTON, d0, p0, b0);
    AddCountedAlias(*b0, ALIAS_BUTTON, d1, q0, c0);
    AddCountedAlias(*d0, ALIAS_HARDKEY, d1, nullptr, nullptr, d1->GetHardkey(0));
    AddCountedAlias(*d1->GetHardkey(1), ALIAS_HARDKEY, d0, nullptr, nullptr, d0->GetHardkey(4));
    AddCountedAlias(*b1, ALIAS_BUTTON, d0, p1, b1);
    // Frames over page items, destroyed with the page.
    auto frame = std::make_unique<CWidgetFrame>();
    frame->AddWidget(p0->GetWidget(1));
    frame->AddWidget(p0->GetWidget(2));
    p0->AddWidgetFrame(std::move(frame));
    doc.top.RemoveAllFolders();
    EXPECT_EQ(doc.top.GetNrOfFolders(), 0);
}

TEST(Teardown, AKeptDeviceWhoseAliasTargetWasDeletedLater) {
    FakeModelOwner doc;
    CFolderDevice* tv = AddDevice(doc, "TV");
    CFolderDevice* dvd = AddDevice(doc, "DVD");
    CFolderPage* tvPage = AddPage(*tv, "TV1");
    CFolderPage* dvdPage = AddPage(*dvd, "DVD1");
    CWidgetButton* onTv = AddButton(*tvPage);
    CWidgetButton* onDvd = AddButton(*dvdPage);
    AddCountedAlias(*onTv, ALIAS_BUTTON, dvd, dvdPage, onDvd);
    AddCountedAlias(*onTv, ALIAS_HARDKEY, dvd, nullptr, nullptr, dvd->GetHardkey(0));

    // The user deletes TV: its links are cleared and the history keeps it.
    tv->ClearLinks();
    std::unique_ptr<CFolder> keptTv = doc.top.DetachFolder(doc.top.FindFolder(tv));
    // Later DVD is deleted and discarded for good.
    dvd->ClearLinks();
    doc.top.RemoveFolder(doc.top.FindFolder(dvd));
    // The kept TV's aliases no longer point at DVD; discarding it is clean.
    ASSERT_EQ(onTv->GetNrOfActions(), 2);
    EXPECT_EQ(izav::AsAlias(onTv->GetAction(0))->GetFolderDevice(), nullptr);
    EXPECT_EQ(izav::AsAlias(onTv->GetAction(1))->GetHardkey(), nullptr);
    keptTv.reset();
}

TEST(Teardown, DocumentClosingWithoutClearingAnything) {
    auto doc = std::make_unique<FakeModelOwner>();
    izav::test::BuildConfiguration(*doc, {4, 2, 3, 1});
    for (int d = 0; d < 4; ++d) {
        CFolderDevice* from = izav::test::DeviceAt(*doc, d);
        CFolderDevice* to = izav::test::DeviceAt(*doc, 3 - d);
        auto* fromPage = dynamic_cast<CFolderPage*>(from->GetFolder(0));
        auto* toPage = dynamic_cast<CFolderPage*>(to->GetFolder(1));
        auto* button = dynamic_cast<CWidgetButton*>(fromPage->GetWidget(0));
        AddCountedAlias(*button, ALIAS_JUMP, to, toPage);
        AddCountedAlias(*from, ALIAS_BUTTON, to, toPage,
                        dynamic_cast<CWidgetButton*>(toPage->GetWidget(2)));
    }
    doc.reset();
}

TEST(Teardown, HistoryDiscardsAPageAndAButtonItKept) {
    FakeModelOwner doc;
    CFolderDevice* tv = AddDevice(doc, "TV");
    CFolderPage* p = AddPage(*tv, "P");
    CFolderPage* q = AddPage(*tv, "Q");
    CWidgetButton* b = AddButton(*p);
    CWidgetButton* onQ = AddButton(*q);
    AddCountedAlias(*onQ, ALIAS_BUTTON, tv, p, b);
    AddCountedAlias(*b, ALIAS_JUMP, tv, q);
    // Delete button b (kept), then page q (kept), then discard both.
    b->ClearLinks(tv, p);
    auto keptButton = p->DetachWidget(p->GetWidgetIndex(b));
    q->ClearLinks(tv);
    auto keptPage = tv->DetachFolder(tv->FindSubFolder(q));
    EXPECT_EQ(tv->IsLinked(), 1) << "the kept button's jump still counts";
    keptPage.reset();
    keptButton.reset();
    EXPECT_EQ(tv->IsLinked(), 0);
}
