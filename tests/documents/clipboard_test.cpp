/*
 * Checks CClipboard for buttons, panels, frames and selections. The Set calls copy an object in,
 * detach it from its document and put its bitmaps into the clipboard's own store; the Get calls
 * build a new object for a target document or bitmap store, translating the bitmap indexes on the
 * way. The remembered source document decides whether links are kept, so a document that is about
 * to go has to be reported with ForgetDocument first. Much of the checking is done on counts:
 * bitmap references in the stores and link counts on the targets of aliases.
 */
#include "editor/documents/clipboard.h"

#include <gtest/gtest.h>

#include "support/case_names.h"
#include "support/documents/clipboard_fixture.h"

using izav::test::AddButton;
using izav::test::AddCountedAlias;
using izav::test::ClipboardDocs;
using izav::test::LinkCountCheck;

namespace {

constexpr int kBitmap = 300;

// ---- Type ----

struct TypeCase {
    int type;
    bool accepted;
};
class ClipboardType : public ::testing::TestWithParam<TypeCase> {};

// CB_FRAME is set first so that a refused value can be told from an accepted one: after a refusal
// the getter must still give CB_FRAME.
TEST_P(ClipboardType, AcceptsMinusOneToTenAndKeepsTheTypeOtherwise) {
    CClipboard clipboard;
    ASSERT_TRUE(clipboard.SetClipboardType(CB_FRAME));
    EXPECT_EQ(clipboard.SetClipboardType(GetParam().type), GetParam().accepted);
    EXPECT_EQ(clipboard.GetClipboardType(), GetParam().accepted ? GetParam().type : CB_FRAME);
}
// Both ends of the range are tried on either side: -1 and 10 are accepted, -2 and 11 are refused.
INSTANTIATE_TEST_SUITE_P(Values, ClipboardType,
                         ::testing::Values(TypeCase{-1, true}, TypeCase{0, true},
                                           TypeCase{10, true}, TypeCase{6, true},
                                           TypeCase{11, false}, TypeCase{-2, false},
                                           TypeCase{100, false}),
                         izav::test::CaseName);

// All five held objects exist before the first copy. This does not last for the button and the
// panel: copying one of them removes the other, and its getter then returns null.
TEST(Clipboard, StartsEmptyWithOneOfEachHeldObject) {
    CClipboard clipboard;
    EXPECT_EQ(clipboard.GetClipboardType(), CB_EMPTY);
    EXPECT_NE(clipboard.GetHeldDevice(), nullptr);
    EXPECT_NE(clipboard.GetHeldPage(), nullptr);
    EXPECT_NE(clipboard.GetHeldButton(), nullptr);
    EXPECT_NE(clipboard.GetHeldPanel(), nullptr);
    EXPECT_NE(clipboard.GetHeldFrame(), nullptr);
    EXPECT_EQ(clipboard.GetBitmapSet().GetNrOfBitmaps(), 0);
    EXPECT_EQ(clipboard.GetDocBase(), nullptr);
    EXPECT_FALSE(clipboard.IsActionsPresent());
    EXPECT_EQ(clipboard.GetWidgetBitmap(), nullptr);
}

// ---- Buttons and their bitmaps ----

TEST(ClipboardButton, CopyIsADeepCopyThatBelongsToNoDocument) {
    // The source button gets values that differ from field to field, so a field that is skipped or
    // mixed up with another shows in the comparisons below.
    ClipboardDocs d;
    CFolderPage* main = ClipboardDocs::Page(*d.a, 0);
    CWidgetButton* button = ClipboardDocs::AddBitmapButton(*d.a, *main, kBitmap, "Play");
    button->SetColor(2, 0x123456);
    button->SetColorText(3, 0x654321);
    button->SetGID(0x416);
    button->SetFunctionID(CFunctionID(7));
    button->SetTransparency(2);
    button->SetFontSize(14);

    CClipboard clipboard;
    clipboard.SetClipboardType(CB_BUTTON);
    clipboard.SetWidgetButton(d.a.get(), button);

    const CWidgetButton* held = clipboard.GetHeldButton();
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, button);
    EXPECT_EQ(held->GetDocument(), nullptr);
    // Without a document the held button still has to resolve its bitmap indexes, so its store is
    // the clipboard's own set.
    EXPECT_EQ(held->GetBitmapStore(), &clipboard.GetBitmapSet());
    EXPECT_EQ(held->GetLabel(), "Play");
    EXPECT_EQ(held->GetColor(2), 0x123456u);
    EXPECT_EQ(held->GetColorText(3), 0x654321u);
    EXPECT_EQ(held->GetGID(), 0x416);
    EXPECT_EQ(held->GetFunctionID(), CFunctionID(7));
    EXPECT_EQ(held->GetFontSize(), 14);
    EXPECT_EQ(held->GetPosition(false), (CPoint{10, 20}));
    // CDimension takes the height first and the width second, the other way round from
    // SetDimension.
    EXPECT_EQ(held->GetDimension(false),
              CDimension(12, izav::test::FakeResources::WidthOf(kBitmap)));
    EXPECT_EQ(held->GetNrOfActions(), 1);
    EXPECT_EQ(held->GetAction(0)->GetDocument(), nullptr);
    // The transparency of the copied button is read from the clipboard itself here, not from the
    // held button.
    EXPECT_EQ(clipboard.GetTransparency(), 2);
    EXPECT_EQ(clipboard.GetDocBase(), d.a.get());
    // Two bitmaps in the clipboard's own store; the source's counts unchanged.
    EXPECT_EQ(clipboard.GetBitmapSet().GetNrOfBitmaps(), 2);
    EXPECT_NE(clipboard.GetWidgetCeBitmap(), nullptr);
    // The source bitmap keeps the single reference of the source button: holding a copy takes none
    // in the source store, so the clipboard owes that document nothing later.
    EXPECT_EQ(d.a->GetBitmap(button->GetBitmap(0))->GetRef(), 1);
}

// The first paste brings the two bitmaps into the target store and the second finds them there.
// The store therefore stays at two bitmaps, each with a count of 2, one per pasted button.
TEST(ClipboardButton, PastedIntoAnotherDocumentBringsItsBitmapsShared) {
    ClipboardDocs d;
    CWidgetButton* button =
        ClipboardDocs::AddBitmapButton(*d.a, *ClipboardDocs::Page(*d.a, 0), kBitmap, "Play");
    CClipboard clipboard;
    clipboard.SetWidgetButton(d.a.get(), button);

    auto first = clipboard.GetWidgetButton(d.b.get());
    auto second = clipboard.GetWidgetButton(d.b.get());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetDocument(), d.b.get());
    EXPECT_EQ(first->GetBitmapStore(), d.b->GetBitmapSet());
    EXPECT_EQ(d.b->GetNrOfBitmaps(), 2);
    EXPECT_EQ(first->GetBitmap(0), second->GetBitmap(0));
    EXPECT_EQ(d.b->GetBitmap(first->GetBitmap(0))->GetRef(), 2);
    EXPECT_EQ(d.b->GetBitmap(first->GetBitmap(1))->GetRef(), 2);
    EXPECT_EQ(first->GetLabel(), "Play");
    EXPECT_EQ(first->GetNrOfActions(), 1);
    EXPECT_EQ(first->GetAction(0)->GetDocument(), d.b.get());

    // Dropping a pasted copy gives its references back.
    first.reset();
    EXPECT_EQ(d.b->GetBitmap(second->GetBitmap(0))->GetRef(), 1);
    second.reset();
    // The count went from 2 to 1 to 0 as the two buttons were destroyed. With the last reference
    // gone the bitmap is released and its slot reads null.
    EXPECT_EQ(d.b->GetBitmap(0), nullptr);
    // The source store never moved.
    EXPECT_EQ(d.a->GetBitmap(button->GetBitmap(0))->GetRef(), 1);
}

// The document already holds both pictures, so the paste adds references instead of bitmaps: still
// two bitmaps, and a count of 2 for the original and the pasted button.
TEST(ClipboardButton, PastedIntoItsOwnDocumentSharesTheStoredBitmaps) {
    ClipboardDocs d;
    CFolderPage* main = ClipboardDocs::Page(*d.a, 0);
    CWidgetButton* button = ClipboardDocs::AddBitmapButton(*d.a, *main, kBitmap, "Play");
    CClipboard clipboard;
    clipboard.SetWidgetButton(d.a.get(), button);
    main->AddWidget(clipboard.GetWidgetButton(d.a.get()));
    EXPECT_EQ(d.a->GetNrOfBitmaps(), 2);
    EXPECT_EQ(d.a->GetBitmap(button->GetBitmap(0))->GetRef(), 2);
}

TEST(ClipboardButton, ASourceDocumentDestroyedAfterTheCopyLeavesTheClipboardWhole) {
    ClipboardDocs d;
    CFolderPage* main = ClipboardDocs::Page(*d.a, 0);
    CWidgetButton* button = ClipboardDocs::AddBitmapButton(*d.a, *main, kBitmap, "Play");
    // The button now has two actions, the delay that came with AddBitmapButton and this jump.
    AddCountedAlias(*button, ALIAS_JUMP, ClipboardDocs::Device(*d.a), ClipboardDocs::Page(*d.a, 1));
    CClipboard clipboard;
    clipboard.SetWidgetButton(d.a.get(), button);
    ASSERT_TRUE(clipboard.IsActionsPresent());

    // A cut: the button leaves its page and goes, then the whole document.
    main->RemoveWidget(main->GetWidgetIndex(button));
    // This has to come while the document still exists. The clipboard remembers a pointer to it,
    // which would dangle after the reset and could be compared with a later paste target.
    clipboard.ForgetDocument(d.a.get());
    d.a.reset();

    EXPECT_EQ(clipboard.GetDocBase(), nullptr);
    auto pasted = clipboard.GetWidgetButton(d.b.get());
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetLabel(), "Play");
    EXPECT_EQ(pasted->GetNrOfActions(), 1); // the delay; the jump is dropped
    EXPECT_EQ(pasted->GetAction(0)->GetActionType(), ACTION_DELAY);
    EXPECT_NE(d.b->GetBitmap(pasted->GetBitmap(0)), nullptr);
    ClipboardDocs::Page(*d.b, 0)->AddWidget(std::move(pasted));
    EXPECT_EQ(LinkCountCheck::Run(*d.b), "");
}

// A pasted button holds its reference in the target's store, not in the clipboard's, so the count
// is still 1 after the clipboard has gone.
TEST(ClipboardButton, DestroyingTheClipboardLeavesPastedCopiesAlive) {
    ClipboardDocs d;
    CWidgetButton* button =
        ClipboardDocs::AddBitmapButton(*d.a, *ClipboardDocs::Page(*d.a, 0), kBitmap, "Play");
    auto clipboard = std::make_unique<CClipboard>();
    clipboard->SetWidgetButton(d.a.get(), button);
    auto pasted = clipboard->GetWidgetButton(d.b.get());
    clipboard.reset();
    ASSERT_NE(d.b->GetBitmap(pasted->GetBitmap(0)), nullptr);
    EXPECT_EQ(d.b->GetBitmap(pasted->GetBitmap(0))->GetRef(), 1);
    EXPECT_EQ(pasted->GetLabel(), "Play");
}

// An index without a bitmap behind it must not travel on, since in another store the same number
// could mean some other picture. The held copy gets -1, the value for no bitmap, and nothing is
// stored.
TEST(ClipboardButton, AMissingSourceBitmapIsLeftOut) {
    ClipboardDocs d;
    CWidgetButton* button = AddButton(*ClipboardDocs::Page(*d.a, 0));
    button->SetBitmap(2, 57, CDimension()); // no such slot
    CClipboard clipboard;
    clipboard.SetWidgetButton(d.a.get(), button);
    EXPECT_EQ(clipboard.GetHeldButton()->GetBitmap(2), -1);
    EXPECT_EQ(clipboard.GetBitmapSet().GetNrOfBitmaps(), 0);
}

// This overload takes a bitmap store in place of a document. No source document is remembered, and
// the type CB_GALLERY_BUTTON turns into CB_BUTTON, so the copy can then be pasted like any other
// button.
TEST(ClipboardButton, TheGalleryFormTakesBitmapsFromTheGalleryStore) {
    ClipboardDocs d;
    CBitmapSet gallery;
    CWidgetButton galleryButton;
    galleryButton.SetLabel("Gallery");
    const int index = gallery.AddBitmap(kBitmap);
    galleryButton.SetBitmap(0, index, CDimension(12, 20));
    CClipboard clipboard;
    clipboard.SetClipboardType(CB_GALLERY_BUTTON);
    clipboard.SetWidgetButton(&gallery, &galleryButton);
    EXPECT_EQ(clipboard.GetClipboardType(), CB_BUTTON);
    EXPECT_EQ(clipboard.GetDocBase(), nullptr);
    EXPECT_EQ(clipboard.GetBitmapSet().GetNrOfBitmaps(), 1);
    // Index and count in the gallery are as before the copy; the clipboard made its own bitmap.
    EXPECT_EQ(gallery.GetBitmap(index)->GetRef(), 1);
    auto pasted = clipboard.GetWidgetButton(d.b.get());
    EXPECT_NE(d.b->GetBitmap(pasted->GetBitmap(0)), nullptr);
}

TEST(ClipboardButton, TheGalleryFormPastesIntoAStoreAndKeepsTheGalleryId) {
    ClipboardDocs d;
    CBitmapSet gallery;
    CWidgetButton galleryButton;
    galleryButton.SetLabel("Gallery");
    const int index = gallery.AddBitmap(kBitmap);
    ASSERT_GE(index, 0);
    galleryButton.SetBitmap(0, index, CDimension(12, 20));
    CClipboard clipboard;
    EXPECT_EQ(clipboard.GetOriginalID(), -1);
    // The cast chooses the overload for a store; a bare nullptr would fit the one for a document
    // just as well and not compile.
    EXPECT_EQ(clipboard.GetWidgetButton(static_cast<CBitmapSet*>(nullptr)), nullptr);
    clipboard.SetWidgetButton(&gallery, &galleryButton);
    clipboard.SetOriginalID(17);
    EXPECT_EQ(clipboard.GetOriginalID(), 17);

    CBitmapSet other;
    auto pasted = clipboard.GetWidgetButton(&other);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetLabel(), "Gallery");
    // A button pasted into a store has no document, and its indexes count in that store.
    EXPECT_EQ(pasted->GetDocument(), nullptr);
    EXPECT_EQ(pasted->GetBitmapStore(), &other);
    EXPECT_EQ(other.GetNrOfBitmaps(), 1);
    EXPECT_NE(other.GetBitmap(pasted->GetBitmap(0)), nullptr);
    // Slot 0 is the one the gallery button filled, so slot 1 stays at -1 through both copies.
    EXPECT_EQ(pasted->GetBitmap(1), -1);

    // Back into the gallery's own store the picture is shared, not doubled.
    auto again = clipboard.GetWidgetButton(&gallery);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(gallery.GetNrOfBitmaps(), 1);
    // The gallery still has its one bitmap, so the index translated back from the clipboard is the
    // one the button started with.
    EXPECT_EQ(again->GetBitmap(0), index);
    // A later paste into a document takes no picture into the store.
    auto intoDoc = clipboard.GetWidgetButton(d.b.get());
    EXPECT_EQ(other.GetNrOfBitmaps(), 1);
    EXPECT_NE(d.b->GetBitmap(intoDoc->GetBitmap(0)), nullptr);
}

// ---- Aliases on paste ----

enum class Into { Source, Other };
// One alias type and paste target, whether the alias survives, and the link counts then expected
// on the device, page, button and hard key it was given.
struct AliasCase {
    int aliasType;
    Into into;
    bool kept;
    int deviceCount, pageCount, buttonCount, keyCount; // after the paste
};

class ClipboardAlias : public ::testing::TestWithParam<AliasCase> {};

// An alias is kept when the paste goes to the document it came from and is dropped elsewhere. The
// link counts are compared after the pasted button has joined a page, so they cover the original
// alias and, where it is kept, the pasted one.
TEST_P(ClipboardAlias, IsKeptOnlyInItsOwnDocumentWithItsCountsRaised) {
    const AliasCase c = GetParam();
    ClipboardDocs d;
    CFolderDevice* tv = ClipboardDocs::Device(*d.a);
    CFolderPage* main = ClipboardDocs::Page(*d.a, 0);
    CFolderPage* extra = ClipboardDocs::Page(*d.a, 1);
    CWidgetButton* target = AddButton(*extra);
    CHardkey* key = tv->GetHardkey(0);
    CWidgetButton* button = AddButton(*main);
    // The alias is offered a device, page, button and hard key whatever its type. The type decides
    // which are counted: a jump counts the device and page, a button alias the button as well, a
    // hard key alias the device and the key.
    AddCountedAlias(*button, c.aliasType, tv, extra, target, key);
    ASSERT_EQ(LinkCountCheck::Run(*d.a), "");

    CClipboard clipboard;
    clipboard.SetWidgetButton(d.a.get(), button);
    EXPECT_TRUE(clipboard.IsActionsPresent());
    // Copying in counts nothing.
    EXPECT_EQ(tv->IsLinked(), 1);

    CDocBase& into = c.into == Into::Source ? *d.a : *d.b;
    auto pasted = clipboard.GetWidgetButton(&into);
    ASSERT_NE(pasted, nullptr);
    ASSERT_EQ(pasted->GetNrOfActions(), c.kept ? 1 : 0);
    if (c.kept) {
        const auto* alias = dynamic_cast<const CActionAlias*>(pasted->GetAction(0));
        ASSERT_NE(alias, nullptr);
        EXPECT_EQ(alias->GetAliasType(), c.aliasType);
        // The alias still points at the original device, since copying a button does not copy what
        // it links to.
        EXPECT_EQ(alias->GetFolderDevice(), tv);
    }
    ClipboardDocs::Page(into, 0)->AddWidget(std::move(pasted));
    EXPECT_EQ(tv->IsLinked(), c.deviceCount);
    EXPECT_EQ(extra->IsLinked(), c.pageCount);
    EXPECT_EQ(target->IsLinked(), c.buttonCount);
    EXPECT_EQ(key->IsLinked(), c.keyCount);
    EXPECT_EQ(LinkCountCheck::Run(*d.a), "");
    EXPECT_EQ(LinkCountCheck::Run(*d.b), "");
}
// Example: a button alias starts with 1 on device, page and button and 0 on the key. Pasted into
// the source it gives 2, 2, 2, 0; pasted into the other document it is dropped and the counts stay
// 1, 1, 1, 0.
INSTANTIATE_TEST_SUITE_P(Rules, ClipboardAlias,
                         ::testing::Values(AliasCase{ALIAS_JUMP, Into::Source, true, 2, 2, 0, 0},
                                           AliasCase{ALIAS_BUTTON, Into::Source, true, 2, 2, 2, 0},
                                           AliasCase{ALIAS_HARDKEY, Into::Source, true, 2, 0, 0, 2},
                                           AliasCase{ALIAS_JUMP, Into::Other, false, 1, 1, 0, 0},
                                           AliasCase{ALIAS_BUTTON, Into::Other, false, 1, 1, 1, 0},
                                           AliasCase{ALIAS_HARDKEY, Into::Other, false, 1, 0, 0,
                                                     1}),
                         izav::test::CaseName);

// Being back in the source document is not enough to keep a jump: its target must still be in the
// document's tree at the time of the paste.
TEST(ClipboardAlias, AJumpWhosePageWasTakenOutAfterTheCopyIsDropped) {
    ClipboardDocs d;
    CFolderDevice* tv = ClipboardDocs::Device(*d.a);
    CWidgetButton* button = AddButton(*ClipboardDocs::Page(*d.a, 0));
    AddCountedAlias(*button, ALIAS_JUMP, tv, ClipboardDocs::Page(*d.a, 1));
    CClipboard clipboard;
    clipboard.SetWidgetButton(d.a.get(), button);

    // Kept aside as the history does: alive, but no longer in the tree.
    std::unique_ptr<CFolder> extra = tv->DetachFolder(1);
    auto pasted = clipboard.GetWidgetButton(d.a.get());
    EXPECT_EQ(pasted->GetNrOfActions(), 0);
    // The remaining count on the page and on the device belongs to the original button, whose jump
    // is still there. The dropped copy must neither raise nor lower it.
    EXPECT_EQ(extra->IsLinked(), 1);
    EXPECT_EQ(tv->IsLinked(), 1);

    // Deleted for good: the held alias forgets it.
    extra.reset();
    pasted = clipboard.GetWidgetButton(d.a.get());
    EXPECT_EQ(pasted->GetNrOfActions(), 0);
}

TEST(ClipboardAlias, AHeldAliasIsNeverCountedSoDestroyingTheClipboardChangesNoCount) {
    ClipboardDocs d;
    CFolderDevice* tv = ClipboardDocs::Device(*d.a);
    CWidgetButton* button = AddButton(*ClipboardDocs::Page(*d.a, 0));
    AddCountedAlias(*button, ALIAS_JUMP, tv, ClipboardDocs::Page(*d.a, 1));
    {
        // The inner block destroys the clipboard before the counts are read.
        CClipboard clipboard;
        clipboard.SetWidgetButton(d.a.get(), button);
        // A null frame is thrown in as well; it must leave the counts alone too.
        clipboard.SetWidgetFrame(d.a.get(), nullptr);
    }
    // The single link is the source button's own. If the held alias were counted the copy would
    // raise this to 2, and if its destruction gave back a link it had not taken the count would
    // fall to 0.
    EXPECT_EQ(tv->IsLinked(), 1);
    EXPECT_EQ(LinkCountCheck::Run(*d.a), "");
}

TEST(ClipboardAlias, AnUntypedAliasAndAMistypedActionAreLeftOut) {
    ClipboardDocs d;
    CWidgetButton* button = AddButton(*ClipboardDocs::Page(*d.a, 0));
    auto untyped = std::make_unique<CActionAlias>();
    untyped->SetActionType(ACTION_ALIAS);
    // The device is set directly, not through AddCountedAlias, so nothing is counted for this
    // alias and the device must still read 0 at the end.
    untyped->SetFolderDevice(ClipboardDocs::Device(*d.a));
    button->AddAction(std::move(untyped));
    auto mistyped = std::make_unique<CActionDelay>();
    // The object is a delay but calls itself a beep, so its class and its action type disagree.
    mistyped->SetActionType(ACTION_BEEP);
    button->AddAction(std::move(mistyped));
    CClipboard clipboard;
    clipboard.SetWidgetButton(d.a.get(), button);
    // The two actions fall out at different stages: one is already missing from the held button,
    // the other goes when the paste is built.
    EXPECT_EQ(clipboard.GetHeldButton()->GetNrOfActions(), 1);
    EXPECT_EQ(clipboard.GetWidgetButton(d.a.get())->GetNrOfActions(), 0);
    EXPECT_EQ(ClipboardDocs::Device(*d.a)->IsLinked(), 0);
}

// ---- Panels ----

TEST(ClipboardPanel, APanelWithoutABitmapAfterOneWithLeavesNone) {
    ClipboardDocs d;
    CFolderPage* main = ClipboardDocs::Page(*d.a, 0);
    auto withBitmap = std::make_unique<CWidgetPanel>();
    // The document's store returns an index, and the panel carries that index together with the
    // size of the picture.
    const int index = d.a->SetBitmap(kBitmap);
    withBitmap->SetBitmap(index, d.a->GetBitmapDimension(index));
    CWidgetPanel* first = withBitmap.get();
    main->AddWidget(std::move(withBitmap));
    auto plain = std::make_unique<CWidgetPanel>();
    plain->SetDimension(50, 30, false);
    CWidgetPanel* second = plain.get();
    main->AddWidget(std::move(plain));

    CClipboard clipboard;
    clipboard.SetWidgetPanel(d.a.get(), first);
    // This 0 is an index in the clipboard's store, which was filled from its first slot.
    EXPECT_EQ(clipboard.GetHeldPanel()->GetPanelBitmap(), 0);
    clipboard.SetWidgetPanel(d.a.get(), second);
    // The second panel must not inherit the first one's picture: the index is -1, the slot is
    // empty again and the clipboard offers no bitmap.
    EXPECT_EQ(clipboard.GetHeldPanel()->GetPanelBitmap(), -1);
    EXPECT_EQ(clipboard.GetBitmapSet().GetBitmap(0), nullptr);
    EXPECT_EQ(clipboard.GetWidgetBitmap(), nullptr);
}

TEST(ClipboardPanel, ReplacesTheHeldButtonAndGivesTheRectangle) {
    ClipboardDocs d;
    // At zoom 2 the panel's real size of 50 by 30 gives the rectangle of 100 by 60 expected below.
    d.a->SetZoomFactor(2.0f);
    CFolderPage* main = ClipboardDocs::Page(*d.a, 0);
    auto panel = std::make_unique<CWidgetPanel>();
    panel->SetDocument(d.a.get());
    panel->SetDimension(50, 30, false);
    panel->SetColor(0xABCDEF);
    CWidgetPanel* raw = panel.get();
    main->AddWidget(std::move(panel));

    CClipboard clipboard;
    clipboard.SetClipboardType(CB_PANEL);
    clipboard.SetWidgetPanel(d.a.get(), raw);
    // The held button and the held panel replace each other, so after a panel copy the button
    // getter returns null and callers have to allow for that.
    EXPECT_EQ(clipboard.GetHeldButton(), nullptr);
    EXPECT_EQ(clipboard.GetWidgetRect(), (CRect{0, 0, 100, 60}));
    EXPECT_EQ(clipboard.GetWidgetColor(), 0xABCDEFu);
    EXPECT_FALSE(clipboard.IsActionsPresent());

    auto pasted = clipboard.GetWidgetPanel(d.b.get());
    // The real size is pasted, not the zoomed one. It was set as width 50 and height 30, and
    // CDimension names the height first.
    EXPECT_EQ(pasted->GetDimension(false), CDimension(30, 50));
    EXPECT_EQ(pasted->GetDocument(), d.b.get());
    // A button copy brings the button back and takes the panel away.
    clipboard.SetWidgetButton(d.a.get(), AddButton(*main));
    EXPECT_EQ(clipboard.GetHeldPanel(), nullptr);
    EXPECT_NE(clipboard.GetHeldButton(), nullptr);
    // The colour is looked up by the clipboard type, not by what was copied last. With the type at
    // CB_PANEL and no panel held, the answer is 0.
    EXPECT_EQ(clipboard.GetWidgetColor(), 0u); // the type is still CB_PANEL
}

TEST(ClipboardButton, RectangleFallsBackToTheRealSizeWhenTheZoomedOneIsZero) {
    CClipboard clipboard;
    CWidgetButton button;
    button.SetDimension(0, 0, true);
    button.SetDimension(0, 0, false);
    // The cast picks the overload for a document, and null is accepted there: these buttons belong
    // to none.
    clipboard.SetWidgetButton(static_cast<CDocBase*>(nullptr), &button);
    EXPECT_EQ(clipboard.GetWidgetRect(), (CRect{0, 0, 0, 0}));
    CWidgetButton sized;
    // The real size is the one set here, and the rectangle must come out as 40 by 20 from it.
    sized.SetDimension(40, 20, false);
    clipboard.SetWidgetButton(static_cast<CDocBase*>(nullptr), &sized);
    EXPECT_EQ(clipboard.GetWidgetRect(), (CRect{0, 0, 40, 20}));
}

// ---- Frames ----

TEST(ClipboardFrame, CopiesTheMembersIntoOwnedCopiesAndPastesNewOnes) {
    // One member has a bitmap and the other a jump, so a single frame shows both rules at work
    // when it is pasted into the other document.
    ClipboardDocs d;
    CFolderPage* main = ClipboardDocs::Page(*d.a, 0);
    CWidgetButton* one = ClipboardDocs::AddBitmapButton(*d.a, *main, kBitmap, "One");
    CWidgetButton* two = AddButton(*main, 50, 0);
    AddCountedAlias(*two, ALIAS_JUMP, ClipboardDocs::Device(*d.a), ClipboardDocs::Page(*d.a, 1));
    auto frame = std::make_unique<CWidgetFrame>();
    frame->AddWidget(one);
    frame->AddWidget(two);
    one->SetGrouped(GROUP_FRAME_MEMBER);
    two->SetGrouped(GROUP_FRAME_MEMBER);
    CWidgetFrame* source = frame.get();
    main->AddWidgetFrame(std::move(frame));

    CClipboard clipboard;
    clipboard.SetClipboardType(CB_FRAME);
    clipboard.SetWidgetFrame(d.a.get(), source);
    const CWidgetFrame* held = clipboard.GetHeldFrame();
    ASSERT_EQ(held->GetNrOfMembers(), 2);
    // On a page the frame merely points to widgets the page owns. The held frame has no page
    // behind it, so it has to own its member copies.
    EXPECT_TRUE(held->OwnsMembers());
    EXPECT_TRUE(held->HasLinks());
    EXPECT_TRUE(clipboard.IsActionsPresent());
    EXPECT_EQ(held->GetMember(0)->GetDocument(), nullptr);

    auto pasted = clipboard.GetWidgetFrame(d.b.get());
    ASSERT_EQ(pasted->GetNrOfMembers(), 2);
    // The pasted frame owns its members as well until they are released. The caller takes them
    // over here, and they are destroyed with this vector.
    auto members = pasted->ReleaseOwnedMembers();
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0]->IsGrouped(), GROUP_FRAME_MEMBER);
    // The jump of the second button leads into the source document and is therefore dropped in
    // this one.
    EXPECT_EQ(static_cast<CWidgetButton*>(members[1].get())->GetNrOfActions(), 0);
    EXPECT_EQ(d.b->GetBitmap(members[0]->GetBitmap(0))->GetRef(), 1);

    // The source frame and page go; the held copies stay.
    main->RemoveAllWidgets();
    EXPECT_EQ(clipboard.GetHeldFrame()->GetNrOfMembers(), 2);
    // The original members no longer exist, so this paste can be built from the held copies alone.
    auto again = clipboard.GetWidgetFrame(d.a.get());
    EXPECT_EQ(again->GetNrOfMembers(), 2);
}

// ---- Selections ----

struct SelectionFixture : ClipboardDocs {
    // Members are initialised in the order they are declared, so the page has to stand before the
    // buttons that are added to it.
    CFolderPage* main = Page(*a, 0);
    CWidgetButton* one = AddButton(*main, 0, 0);
    CWidgetButton* two = AddButton(*main, 50, 0);
    CWidgetButton* three = AddButton(*main, 100, 0);
    CWidgetButton* free = AddButton(*main, 0, 100);

    SelectionFixture() {
        auto frame = std::make_unique<CWidgetFrame>();
        // Three buttons share a frame and the fourth stays outside. The frame takes plain
        // pointers; the buttons still belong to the page.
        for (CWidgetButton* b : {one, two, three}) {
            frame->AddWidget(b);
            b->SetGrouped(GROUP_FRAME_MEMBER);
        }
        main->AddWidgetFrame(std::move(frame));
        one->SetLabel("one");
        three->SetLabel("three");
        free->SetLabel("free");
    }
};

// With "two" left unselected, the held page gets "one", "three" and "free" as widgets 0 to 2, and
// the frame is rebuilt around the first two. Its members must be the held copies, not the source
// buttons.
TEST(ClipboardSelection, TwoOfThreeFrameMembersGiveOneFrameOfTwo) {
    SelectionFixture f;
    f.one->SetSelection(true);
    f.three->SetSelection(true);
    f.free->SetSelection(true);
    CClipboard clipboard;
    clipboard.SetClipboardType(CB_SELECTION);
    clipboard.SetSelectedWidgets(f.a.get(), f.main);

    const CFolderPage* held = clipboard.GetHeldPage();
    ASSERT_EQ(held->GetNrOfWidgets(), 3);
    // The held page keeps a pointer to the source document although the widgets on it have none.
    // ForgetDocument therefore has to clear this pointer too.
    EXPECT_EQ(held->GetDocument(), f.a.get());
    ASSERT_EQ(held->GetNrOfWidgetFrames(), 1);
    const CWidgetFrame* frame = held->GetWidgetFrame(0);
    ASSERT_EQ(frame->GetNrOfMembers(), 2);
    EXPECT_EQ(frame->GetMember(0), held->GetWidget(0));
    EXPECT_EQ(frame->GetMember(1), held->GetWidget(1));
    EXPECT_EQ(static_cast<CWidgetButton*>(held->GetWidget(1))->GetLabel(), "three");
    EXPECT_EQ(held->GetWidget(0)->GetDocument(), nullptr);
    EXPECT_EQ(held->GetWidget(0)->GetBitmapStore(), &clipboard.GetBitmapSet());
    EXPECT_FALSE(held->HasLinks());
    // Nothing asked, even for another document.
    EXPECT_EQ(clipboard.GetPageForPaste(f.b.get()), held);
    // GetPageForPaste returned the held page itself, which stays the clipboard's property. As the
    // selection has no links, no message was shown.
    EXPECT_TRUE(f.notifier.History().empty());
}

// Paste target and the user's answer, then whether the question appears and whether a page is
// handed out.
struct QuestionCase {
    bool otherDocument;
    izav::MsgAnswer answer;
    bool asked;
    bool pasted;
};
class ClipboardSelectionLinks : public ::testing::TestWithParam<QuestionCase> {};

// The question is asked when two things meet: the held page has links and the target is another
// document. Answering no makes GetPageForPaste return null, which callers must take as a cancelled
// paste.
TEST_P(ClipboardSelectionLinks, AskBeforeDroppingLinksInAnotherDocument) {
    const QuestionCase c = GetParam();
    SelectionFixture f;
    AddCountedAlias(*f.two, ALIAS_JUMP, ClipboardDocs::Device(*f.a), ClipboardDocs::Page(*f.a, 1));
    f.two->SetSelection(true);
    f.free->SetSelection(true);
    CClipboard clipboard;
    clipboard.SetSelectedWidgets(f.a.get(), f.main);
    EXPECT_TRUE(clipboard.GetHeldPage()->HasLinks());
    EXPECT_TRUE(clipboard.IsActionsPresent());

    f.notifier.Answer(c.answer);
    CFolderPage* page = clipboard.GetPageForPaste(c.otherDocument ? f.b.get() : f.a.get());
    EXPECT_EQ(page != nullptr, c.pasted);
    const auto shown = f.notifier.History();
    ASSERT_EQ(shown.size(), c.asked ? 1u : 0u);
    if (c.asked) {
        EXPECT_EQ(shown[0].caption, "Moving and Copying an Object");
        // The text is compared character for character, including the blanks before the line
        // breaks.
        EXPECT_EQ(shown[0].text,
                  "The object you want to move or copy contains one or more   \nlinks and jumps.  "
                  "The links and jumps will be removed when you   \nmove or copy the selected "
                  "object to another configuration file. \n\nDo you want to continue?");
        EXPECT_EQ(shown[0].buttons, izav::MsgButtons::YesNo);
        EXPECT_EQ(shown[0].icon, izav::MsgIcon::Warning);
    }
}
// In the last case the answer No is ready but must not be used: the target is the source document,
// nothing is asked and the page is handed out.
INSTANTIATE_TEST_SUITE_P(Answers, ClipboardSelectionLinks,
                         ::testing::Values(QuestionCase{true, izav::MsgAnswer::No, true, false},
                                           QuestionCase{true, izav::MsgAnswer::Yes, true, true},
                                           QuestionCase{false, izav::MsgAnswer::No, false, true}),
                         izav::test::CaseName);

TEST(ClipboardSelection, PastingTheHeldItemsRebuildsThemInTheTarget) {
    SelectionFixture f;
    AddCountedAlias(*f.two, ALIAS_JUMP, ClipboardDocs::Device(*f.a), ClipboardDocs::Page(*f.a, 1));
    f.two->SetSelection(true);
    CClipboard clipboard;
    clipboard.SetSelectedWidgets(f.a.get(), f.main);
    // The target is the source document, so the link on the held button raises no question here.
    CFolderPage* held = clipboard.GetPageForPaste(f.a.get());
    ASSERT_NE(held, nullptr);
    // As the layout view does: copy each held item out into the page.
    auto copy = std::make_unique<CWidgetButton>();
    clipboard.CopyWidgetButton(static_cast<CWidgetButton*>(held->GetWidget(0)), copy.get(),
                               f.a.get(), CClipboard::Direction::Out);
    // Copying out into the source document keeps the jump.
    EXPECT_EQ(copy->GetNrOfActions(), 1);
    f.main->AddWidget(std::move(copy));
    EXPECT_EQ(LinkCountCheck::Run(*f.a), "");
    // One link comes from the original button and one from the copy that has just been added to
    // the page.
    EXPECT_EQ(ClipboardDocs::Page(*f.a, 1)->IsLinked(), 2);
}

// A null page counts as an empty selection and clears the held page, unlike a null page given to
// SetFolderPage, which leaves it as it was.
TEST(ClipboardSelection, ANullPageEmptiesTheHeldPage) {
    SelectionFixture f;
    f.one->SetSelection(true);
    CClipboard clipboard;
    clipboard.SetSelectedWidgets(f.a.get(), f.main);
    clipboard.SetSelectedWidgets(f.a.get(), nullptr);
    EXPECT_EQ(clipboard.GetHeldPage()->GetNrOfWidgets(), 0);
}

TEST(Clipboard, ForgettingTheSourceDocumentClearsEveryReferenceToIt) {
    SelectionFixture f;
    f.one->SetSelection(true);
    CClipboard clipboard;
    clipboard.SetSelectedWidgets(f.a.get(), f.main);
    // Forgetting a document that is not the source must change nothing.
    clipboard.ForgetDocument(f.b.get());
    EXPECT_EQ(clipboard.GetDocBase(), f.a.get());
    clipboard.ForgetDocument(f.a.get());
    EXPECT_EQ(clipboard.GetDocBase(), nullptr);
    EXPECT_EQ(clipboard.GetHeldPage()->GetDocument(), nullptr);
    // The document goes only after it has been forgotten. The held widget is the clipboard's own
    // copy and outlives it.
    f.a.reset();
    EXPECT_EQ(clipboard.GetHeldPage()->GetNrOfWidgets(), 1);
}

// The held objects share one bitmap store, and a new copy refills it. Old indexes in the held page
// would then show the pictures of the newly copied button, so they have to be set to -1.
TEST(Clipboard, ANewCopyStripsStaleIndexesFromTheOtherHeldObjects) {
    ClipboardDocs d;
    CFolderPage* main = ClipboardDocs::Page(*d.a, 0);
    CWidgetButton* button = ClipboardDocs::AddBitmapButton(*d.a, *main, kBitmap, "Play");
    button->SetSelection(true);
    CClipboard clipboard;
    clipboard.SetSelectedWidgets(d.a.get(), main);
    ASSERT_EQ(clipboard.GetHeldPage()->GetWidget(0)->GetBitmap(0), 0);
    CWidgetButton* other = ClipboardDocs::AddBitmapButton(*d.a, *main, kBitmap + 5, "Other");
    clipboard.SetWidgetButton(d.a.get(), other);
    EXPECT_EQ(clipboard.GetHeldPage()->GetWidget(0)->GetBitmap(0), -1);
    // Two bitmaps, not four: those of the new button are in the store and those of the earlier
    // selection are gone.
    EXPECT_EQ(clipboard.GetBitmapSet().GetNrOfBitmaps(), 2);
}

} // namespace
