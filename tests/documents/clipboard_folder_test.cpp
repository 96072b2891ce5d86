/*
 * Checks that whole pages and whole devices survive the trip through CClipboard, both back into
 * their own document and into another one. A copy goes in with SetFolderPage or SetFolderDevice,
 * can be looked at through the GetHeld getters, and comes out as a new object built for the
 * document passed to GetFolderPage or GetFolderDevice. Hard keys take a second step: the pasted
 * device must first be added to its document and then be passed to PasteHardkeys. Link counts and
 * bitmap reference counts are shared by the copies in a document, so many tests end by comparing
 * them.
 */
#include <gtest/gtest.h>

#include "editor/documents/clipboard.h"
#include "support/case_names.h"
#include "support/documents/clipboard_fixture.h"

using izav::test::AddButton;
using izav::test::AddCountedAlias;
using izav::test::AddPage;
using izav::test::ClipboardDocs;
using izav::test::LinkCountCheck;

namespace {

constexpr int kBitmap = 310;

// A page "Keys" of the device with a status field below two framed buttons,
// one of them with a bitmap.
struct DeviceFixture : ClipboardDocs {
    CFolderDevice* tv = Device(*a);
    CFolderPage* keys = AddPage(*tv, "Keys");
    CWidgetButton* one = nullptr;
    CWidgetButton* two = nullptr;

    // The page ends up with three widgets and a frame of three members. The status field does not
    // survive a copy, so the tests expect two of each afterwards.
    DeviceFixture() {
        auto status = std::make_unique<CWidgetStatusField>();
        keys->AddWidget(std::move(status));
        one = AddBitmapButton(*a, *keys, kBitmap, "one");
        two = AddButton(*keys, 60, 0);
        two->SetLabel("two");
        auto frame = std::make_unique<CWidgetFrame>();
        // Index 0 is the status field because it was added to the page before the two buttons;
        // adding a button first would frame the wrong widget.
        frame->AddWidget(keys->GetWidget(0)); // the status field
        frame->AddWidget(one);
        frame->AddWidget(two);
        keys->AddWidgetFrame(std::move(frame));
        // These settings are read back after the copy: hidden, 33 and 77 in the page test, GID 5
        // and function ID 9 in the device test.
        keys->SetHidden(true);
        keys->SetMaxNrOfWidgets(33);
        keys->SetMaxSizeKB(77);
        tv->SetGID(5);
        tv->SetFunctionID(CFunctionID(9));
    }
};

// Dropping the status field shifts the indexes: button "one" is widget 1 of the source page but
// widget 0 of the held page. The frame must follow that shift, so its members are compared by
// pointer with the held page's own widgets, not merely counted.
TEST(ClipboardPage, KeepsButtonsAndPanelsWithTheFramesOverTheCopiedMembers) {
    DeviceFixture f;
    CClipboard clipboard;
    clipboard.SetClipboardType(CB_PAGE);
    clipboard.SetFolderPage(f.a.get(), f.keys);
    const CFolderPage* held = clipboard.GetHeldPage();
    EXPECT_EQ(held->GetFolderName(), "Keys");
    ASSERT_EQ(held->GetNrOfWidgets(), 2);
    ASSERT_EQ(held->GetNrOfWidgetFrames(), 1);
    const CWidgetFrame* frame = held->GetWidgetFrame(0);
    ASSERT_EQ(frame->GetNrOfMembers(), 2);
    EXPECT_EQ(frame->GetMember(0), held->GetWidget(0));
    EXPECT_EQ(frame->GetMember(1), held->GetWidget(1));
    EXPECT_EQ(held->GetWidget(0)->IsGrouped(), GROUP_FRAME_MEMBER);
    EXPECT_EQ(held->GetWidget(1)->IsGrouped(), GROUP_FRAME_MEMBER);
    EXPECT_TRUE(held->IsHidden());
    EXPECT_EQ(held->GetMaxNrOfWidgets(), 33);
    EXPECT_EQ(held->GetMaxSizeKB(), 77);

    auto page = clipboard.GetFolderPage(f.b.get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetDocument(), f.b.get());
    EXPECT_TRUE(page->IsHidden());
    EXPECT_EQ(page->GetMaxNrOfWidgets(), 33);
    EXPECT_EQ(page->GetMaxSizeKB(), 77);
    ASSERT_EQ(page->GetNrOfWidgets(), 2);
    EXPECT_EQ(page->GetWidget(0)->GetDocument(), f.b.get());
    EXPECT_EQ(page->GetWidgetFrame(0)->GetNrOfMembers(), 2);
    EXPECT_FALSE(page->GetWidgetFrame(0)->GetFrameCoord().IsRectEmpty());
    // The index in the pasted button counts in the target document's store, so looking it up there
    // shows that the picture came along and the index was translated.
    EXPECT_NE(f.b->GetBitmap(page->GetWidget(0)->GetBitmap(0)), nullptr);
}

TEST(ClipboardDevice, CopiesPagesKeysAndDeviceFields) {
    DeviceFixture f;
    CExtendedData data;
    data.SetSignalType(1);
    data.SetHostName("extender-1");
    f.tv->SetExtendedData(data);
    f.tv->SetDeviceTemplate(true);
    f.tv->GetHardkey(2)->SetHardkeyLabel("Ch+");

    CClipboard clipboard;
    clipboard.SetClipboardType(CB_DEVICE);
    clipboard.SetFolderDevice(f.a.get(), f.tv);
    const CFolderDevice* held = clipboard.GetHeldDevice();
    EXPECT_EQ(held->GetFolderName(), "TV");
    // The third folder is the page "Keys" added by the fixture, which is why it is fetched below
    // as folder 2.
    EXPECT_EQ(held->GetNrOfFolders(), 3);
    EXPECT_EQ(held->GetNrOfHardkeys(), 5);
    EXPECT_EQ(held->GetHardkey(2)->GetHardkeyLabel(), "Ch+");
    EXPECT_EQ(held->GetDocument(), nullptr);

    auto device = clipboard.GetFolderDevice(f.b.get());
    ASSERT_NE(device, nullptr);
    // The held device has five hard keys but the pasted one starts with none. They appear when the
    // device is added to a document, and PasteHardkeys then fills them.
    EXPECT_EQ(device->GetNrOfHardkeys(), 0);
    EXPECT_EQ(device->GetNrOfFolders(), 3);
    EXPECT_EQ(device->GetExtendedData(), data);
    EXPECT_TRUE(device->IsDeviceTemplate());
    EXPECT_EQ(device->GetGID(), 5);
    EXPECT_EQ(device->GetFunctionID(), CFunctionID(9));
    auto* keys = dynamic_cast<CFolderPage*>(device->GetFolder(2));
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->GetNrOfWidgets(), 2);
    EXPECT_EQ(keys->GetWidget(0)->GetDocument(), f.b.get());
}

// Keys are matched by ID, not by position. The extra key with ID 999 has no counterpart among the
// five default keys, so its label must not turn up on any of them.
TEST(ClipboardDevice, TheDefaultKeysOfThePastedDeviceTakeTheCopiedKeysByID) {
    DeviceFixture f;
    CHardkey* mute = f.tv->GetHardkey(4);
    ASSERT_EQ(mute->GetHardkeyID(), HARDKEY_ID_MUTE);
    mute->SetHardkeyLabel("Silence");
    mute->SetGID(0x77);
    mute->SetFunctionID(CFunctionID(12));
    mute->AddAction(izav::test::MakePlainAction(1));
    auto odd = std::make_unique<CHardkey>();
    odd->SetHardkeyID(999);
    odd->SetHardkeyLabel("Odd");
    f.tv->AddHardkey(std::move(odd));

    CClipboard clipboard;
    clipboard.SetFolderDevice(f.a.get(), f.tv);
    auto pasted = clipboard.GetFolderDevice(f.b.get());
    // The plain pointer is taken first because the unique_ptr is empty once it has been moved into
    // the document.
    CFolderDevice* device = pasted.get();
    f.b->AddFolder(std::move(pasted)); // the five default keys
    ASSERT_EQ(device->GetNrOfHardkeys(), 5);
    // The target key gets an action of its own before the paste. PasteHardkeys appends, so this
    // delay stays at index 0 and the copied beep lands at index 1.
    device->GetHardkey(4)->AddAction(izav::test::MakePlainAction(0));
    clipboard.PasteHardkeys(f.b.get(), device);

    const CHardkey* key = device->GetHardkey(4);
    EXPECT_EQ(key->GetHardkeyLabel(), "Silence");
    EXPECT_EQ(key->GetGID(), 0x77);
    EXPECT_EQ(key->GetFunctionID(), CFunctionID(12));
    ASSERT_EQ(key->GetNrOfActions(), 2);
    EXPECT_EQ(key->GetAction(0)->GetActionType(), ACTION_DELAY); // its own stays first
    EXPECT_EQ(key->GetAction(1)->GetActionType(), ACTION_BEEP);
    EXPECT_EQ(key->GetAction(1)->GetDocument(), f.b.get());
    for (int i = 0; i < device->GetNrOfHardkeys(); ++i)
        EXPECT_NE(device->GetHardkey(i)->GetHardkeyLabel(), "Odd");
}

// One paste target with the number of actions expected on the pasted device, then the link counts
// expected on the source page and the source device once the paste is in its document.
struct DeviceJumpCase {
    bool intoSource;
    int jumps;
    int pageCount;
    int deviceCount;
};
class ClipboardDeviceJump : public ::testing::TestWithParam<DeviceJumpCase> {};

TEST_P(ClipboardDeviceJump, DeviceActionsJumpToTheSourceDevicesPageOnlyInItsDocument) {
    const DeviceJumpCase c = GetParam();
    DeviceFixture f;
    CFolderPage* main = ClipboardDocs::Page(*f.a, 0);
    AddCountedAlias(*f.tv, ALIAS_JUMP, f.tv, main);
    CClipboard clipboard;
    clipboard.SetFolderDevice(f.a.get(), f.tv);

    CDocBase& into = c.intoSource ? static_cast<CDocBase&>(*f.a) : *f.b;
    auto pasted = clipboard.GetFolderDevice(&into);
    ASSERT_EQ(pasted->GetNrOfActions(), c.jumps);
    if (c.jumps) {
        // The kept jump still leads to the original page, not to the copy of that page inside the
        // pasted device.
        EXPECT_EQ(izav::AsAlias(pasted->GetAction(0))->GetFolderPage(), main);
    }
    into.AddFolder(std::move(pasted));
    EXPECT_EQ(main->IsLinked(), c.pageCount);
    EXPECT_EQ(f.tv->IsLinked(), c.deviceCount);
    EXPECT_EQ(LinkCountCheck::Run(*f.a), "");
    EXPECT_EQ(LinkCountCheck::Run(*f.b), "");
}
// The source's own jump counts one on the page and one on the device. A paste into the source adds
// a second jump, giving 2 and 2; a paste elsewhere drops it, leaving 1 and 1.
INSTANTIATE_TEST_SUITE_P(Documents, ClipboardDeviceJump,
                         ::testing::Values(DeviceJumpCase{true, 1, 2, 2},
                                           DeviceJumpCase{false, 0, 1, 1}),
                         izav::test::CaseName);

TEST(ClipboardDevice, TwoPastesGiveIndependentTreesSharingTheirBitmaps) {
    DeviceFixture f;
    CClipboard clipboard;
    clipboard.SetFolderDevice(f.a.get(), f.tv);
    auto first = clipboard.GetFolderDevice(f.b.get());
    auto second = clipboard.GetFolderDevice(f.b.get());
    auto* p1 = dynamic_cast<CFolderPage*>(first->GetFolder(2));
    auto* p2 = dynamic_cast<CFolderPage*>(second->GetFolder(2));
    ASSERT_TRUE(p1 && p2);
    EXPECT_NE(p1->GetWidget(0), p2->GetWidget(0));
    const int index = p1->GetWidget(0)->GetBitmap(0);
    EXPECT_EQ(index, p2->GetWidget(0)->GetBitmap(0));
    // Two pasted buttons use one stored bitmap, so its count is 2. Destroying the second tree
    // below takes one reference away and leaves 1 for the tree the document now owns.
    EXPECT_EQ(f.b->GetBitmap(index)->GetRef(), 2);
    f.b->AddFolder(std::move(first));
    second.reset();
    EXPECT_EQ(f.b->GetBitmap(index)->GetRef(), 1);
    // The clipboard and the source go; the pasted tree stays whole.
    f.a.reset();
    EXPECT_EQ(clipboard.GetHeldDevice()->GetNrOfFolders(), 3);
    EXPECT_EQ(LinkCountCheck::Run(*f.b), "");
}

// Whether the target already has a watch device, and whether the pasted device may then keep its
// own flag.
struct WatchCase {
    bool targetHasWatchDevice;
    bool pastedWatch;
};
class ClipboardWatchDevice : public ::testing::TestWithParam<WatchCase> {};

TEST_P(ClipboardWatchDevice, APastedWatchDeviceStaysTheOnlyOne) {
    DeviceFixture f;
    f.tv->SetWatchDevice(true);
    ClipboardDocs::Device(*f.b)->SetWatchDevice(GetParam().targetHasWatchDevice);
    CClipboard clipboard;
    clipboard.SetFolderDevice(f.a.get(), f.tv);
    // The held copy keeps the flag in both cases; it is decided at paste time, when the target is
    // known.
    EXPECT_TRUE(clipboard.GetHeldDevice()->GetWatchDevice());
    EXPECT_EQ(clipboard.GetFolderDevice(f.b.get())->GetWatchDevice(), GetParam().pastedWatch);
}
INSTANTIATE_TEST_SUITE_P(Targets, ClipboardWatchDevice,
                         ::testing::Values(WatchCase{true, false}, WatchCase{false, true}),
                         izav::test::CaseName);

// The null copies name the other document on purpose: GetDocBase must still give the first one, so
// a null source may not even change the remembered document. The hard key calls with a null
// argument just have to return.
TEST(ClipboardDevice, NullSourcesLeaveTheHeldDeviceAndPage) {
    DeviceFixture f;
    CClipboard clipboard;
    clipboard.SetFolderDevice(f.a.get(), f.tv);
    clipboard.SetFolderPage(f.a.get(), f.keys);
    clipboard.SetFolderDevice(f.b.get(), nullptr);
    clipboard.SetFolderPage(f.b.get(), nullptr);
    clipboard.CopyHardkeys(nullptr);
    clipboard.PasteHardkeys(nullptr, f.tv);
    clipboard.PasteHardkeys(f.a.get(), nullptr);
    EXPECT_EQ(clipboard.GetHeldDevice()->GetFolderName(), "TV");
    EXPECT_EQ(clipboard.GetHeldPage()->GetFolderName(), "Keys");
    EXPECT_EQ(clipboard.GetDocBase(), f.a.get());
}

} // namespace

namespace {

// A device whose pages carry bitmap buttons linking to each other, to a
// page and to a hard key, copied and pasted back and forth: after every
// step both documents' link counts and bitmap counts match their trees.
TEST(ClipboardConsistency, CopyAndPasteKeepLinkAndBitmapCountsWhole) {
    DeviceFixture f;
    CFolderPage* main = ClipboardDocs::Page(*f.a, 0);
    CWidgetButton* linked = ClipboardDocs::AddBitmapButton(*f.a, *main, kBitmap, "linked");
    // These four aliases all lead into the fixture's device, so its link count is 4 before any
    // paste. Pastes into the same document keep their aliases and must push it higher, as checked
    // after the loop.
    AddCountedAlias(*linked, ALIAS_BUTTON, f.tv, f.keys, f.one);
    AddCountedAlias(*linked, ALIAS_HARDKEY, f.tv, nullptr, nullptr, f.tv->GetHardkey(1));
    AddCountedAlias(*f.one, ALIAS_JUMP, f.tv, main);
    AddCountedAlias(*f.tv->GetHardkey(0), ALIAS_JUMP, f.tv, f.keys);
    const auto check = [&] {
        EXPECT_EQ(LinkCountCheck::Run(*f.a), "");
        EXPECT_EQ(LinkCountCheck::Run(*f.b), "");
        EXPECT_EQ(izav::test::BitmapCountCheck(*f.a), "");
        EXPECT_EQ(izav::test::BitmapCountCheck(*f.b), "");
    };
    check();

    CClipboard clipboard;
    clipboard.SetFolderDevice(f.a.get(), f.tv);
    // The source document comes up twice, so the last paste meets links left by the first one.
    for (CDocBase* into : {static_cast<CDocBase*>(f.a.get()), static_cast<CDocBase*>(f.b.get()),
                           static_cast<CDocBase*>(f.a.get())}) {
        auto device = clipboard.GetFolderDevice(into);
        CFolderDevice* raw = device.get();
        into->AddFolder(std::move(device));
        clipboard.PasteHardkeys(into, raw);
        check();
    }
    EXPECT_GT(f.tv->IsLinked(), 4);

    // Copy a pasted page back into the first document, then take the first
    // pasted device out of it for good.
    auto* pastedInB = ClipboardDocs::Device(*f.b, 1);
    clipboard.SetFolderPage(f.b.get(), dynamic_cast<CFolderPage*>(pastedInB->GetFolder(0)));
    ClipboardDocs::Device(*f.a)->AddFolder(clipboard.GetFolderPage(f.a.get()));
    check();
    CFolderDevice* firstPaste = ClipboardDocs::Device(*f.a, 1);
    // The links are cleared before the device is taken out, because the next check expects the
    // counts on targets that stay behind to be free of links from the removed tree.
    firstPaste->ClearLinks();
    f.a->RemoveFolder(f.a->FindSubFolder(firstPaste));
    check();
    // The clipboard's latest copy came from this document. Its end must not disturb the counts in
    // the first one.
    f.b.reset();

    EXPECT_EQ(LinkCountCheck::Run(*f.a), "");
    EXPECT_EQ(izav::test::BitmapCountCheck(*f.a), "");
}

} // namespace
