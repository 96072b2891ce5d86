/*
 * Builds configurations in memory, saves each to a VIZ file, loads the file into a second document
 * and checks that the two folder trees match. A shared fixture owns the temporary home, a notifier
 * that records messages, and the written and read documents. Its round-trip helper does the save
 * and load with separate factories. Other tests cover saving to a required target, keeping JPEG
 * bytes unchanged, and a large configuration. The last one first strips from the written tree what
 * the format can't hold, which has to happen after the save and before the comparison.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "editor/files/factory_riv4100.h"
#include "editor/model/model.h"
#include "platform/app_paths.h"
#include "support/files/fake_config_document.h"
#include "support/files/tree_compare.h"
#include "support/files/viz_fixture.h"
#include "support/files/writer_document.h"
#include "support/files/zip_fixture.h"
#include "support/image_fixtures.h"
#include "support/model/config_builder.h"
#include "support/scripted_notifier.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using namespace izav;
using namespace izav::test;

namespace viz_round_trip_test {
namespace {

// Bitmaps described by their size and how many items share them; panel
// types left out (no file stores them).
TreeDescription Describe(FakeConfigDocument& doc) {
    // The callback keeps a reference to the document, so the document must outlive the
    // description. A bitmap 30 wide and 20 high with two references reads "30x20 refs 2", so a
    // wrong share count fails the comparison just as a wrong size does.
    return {[&doc](int index) {
                const BitmapDimension d = doc.GetBitmapSet()->GetDimension(index);
                return std::to_string(d.width) + "x" + std::to_string(d.height) + " refs " +
                       std::to_string(doc.BitmapRefs(index));
            },
            false};
}

// Returns the index the bitmap set gives the new file. The stream is a temporary that closes at
// the end of its statement, so the bytes are on disk before AddBitmap is given the path.
int AddBitmapFile(FakeConfigDocument& doc, const fs::path& file, int w, int h, int shade) {
    std::ofstream(file, std::ios::binary)
        << izav::test::viz::TinyBmp(w, h, static_cast<unsigned char>(shade));
    return doc.GetBitmapSet()->AddBitmap(file, false);
}

template <class T> std::unique_ptr<T> Typed(int type) {
    auto a = std::make_unique<T>();
    a->SetActionType(type);
    return a;
}

// Members are constructed in the order declared, so the temporary home exists before the notifier
// and both documents and is removed after them.
class VizRoundTrip : public ::testing::Test {
protected:
    TempHome home;
    ScriptedNotifier notifier;
    FakeConfigDocument written;
    FakeConfigDocument read;

    // Saves the written document packed and loads it into the read one. Callers fill in the
    // written document first and compare the trees afterwards.
    void RoundTrip() {
        const fs::path file = home.Root() / "round.viz";
        // Neither the packed save nor the load writes into the working folder.
        const auto working = test::ListTree(WorkingFolder("DATA"));
        CFactoryRIV4100 writer;
        ASSERT_TRUE(writer.SaveArchitecture(&written, true, file));
        // LoadArchitecture takes only the document, so the path has to be set on it beforehand.
        read.SetFileName(file);
        // A fresh factory does the load, so nothing the writer still holds in its own members can
        // stand in for data absent from the file.
        CFactoryRIV4100 reader;
        ASSERT_TRUE(reader.LoadArchitecture(&read));
        EXPECT_FLOAT_EQ(CFactoryRIV4100::GetProgressValue(), 90.0f);
        EXPECT_EQ(test::ListTree(WorkingFolder("DATA")), working);
        EXPECT_TRUE(notifier.Texts().empty());
    }

    CFolderHome* AddRoot() {
        auto root = std::make_unique<CFolderHome>();
        root->SetFolderType(FOLDER_ROOT);
        root->SetFolderName("Vevarud");
        // The raw pointer is taken before the move, because the document owns the folder from the
        // next statement on and root is then empty.
        CFolderHome* raw = root.get();
        written.AddFolder(std::move(root), false);
        return raw;
    }
    CFolderPage* AddPage(CFolderDevice* device, const std::string& name, int type) {
        CFolderPage* page = izav::test::AddPage(*device, name, type);
        // The page size isn't stored per page, so a page with any other size would come back
        // different and fail the comparison.
        page->SetDimension(582, 468, false);
        return page;
    }
    CWidgetButton* AddButton(CFolderPage* page, const std::string& label, int x, int y) {
        CWidgetButton* b = izav::test::AddButton(*page, x, y);
        b->SetLabel(label);
        b->SetFontSize(12);
        // The three low bytes differ from one another, so a swapped byte order gives a different
        // value.
        b->SetColor(0, 0x00332211);
        b->SetColorText(1, 0x00010203);
        return b;
    }
};

} // namespace

// A writer told what its target must still be holds the next save to it
// only: a later save of the same writer replaces what is there then.
TEST_F(VizRoundTrip, ARequiredTargetHoldsForTheNextSaveOnly) {
    AddRoot();
    CFolderDevice* homeDevice = izav::test::AddDevice(written, "Home", FOLDER_HOME_DEVICE);
    AddPage(homeDevice, "Home Page", FOLDER_HOME_PAGE);
    const fs::path file = home.Root() / "once.viz";
    CFactoryRIV4100 writer;
    writer.RequireTarget(std::nullopt); // no file there yet
    ASSERT_TRUE(writer.SaveArchitecture(&written, true, file));
    EXPECT_FALSE(writer.TargetChanged());
    // The first save has created the file by now. If the requirement that no file exists were
    // still in force, this save would find its target changed.
    EXPECT_TRUE(writer.SaveArchitecture(&written, true, file));
    EXPECT_FALSE(writer.TargetChanged());
    EXPECT_TRUE(notifier.Texts().empty());
}

// Covers the item kinds in one small tree: buttons, a panel, several action types, aliases,
// hardkeys, device flags and the system properties.
TEST_F(VizRoundTrip, SmallConfigurationGivesAnEqualTree) {
    AddRoot();
    CFolderDevice* homeDevice = izav::test::AddDevice(written, "Home", FOLDER_HOME_DEVICE);
    homeDevice->SetPosition(1, 2);
    CFolderPage* homePage = AddPage(homeDevice, "Home Page", FOLDER_HOME_PAGE);
    // Both bitmaps have the same size but different shades, 10 and 200, so their contents differ.
    // The live count of 2 at the end needs them to stay two separate bitmaps.
    const int released = AddBitmapFile(written, home.Root() / "a.bmp", 30, 20, 10);
    const int pressed = AddBitmapFile(written, home.Root() / "b.bmp", 30, 20, 200);

    CWidgetButton* play = AddButton(homePage, "Play", 10, 20);
    // The height comes first in this CDimension: the bitmap is 30 wide and 20 high.
    play->SetBitmap(0, released, CDimension(20, 30));
    play->SetBitmap(1, pressed, CDimension(20, 30));
    auto delay = Typed<CActionDelay>(ACTION_DELAY);
    delay->SetDelay(0.1f);
    play->AddAction(std::move(delay));
    auto learned = Typed<CActionIRCode>(ACTION_IRCODE);
    learned->SetIRCodeType(IRCODE_LEARNED);
    learned->SetDurationType(1);
    learned->SetDuraration(20);
    CCode code;
    // One byte is above 0x7f and the last is zero, so sign extension or stopping at a zero byte
    // would alter the code.
    for (uint8_t byte : {0x0f, 0xa0, 0x00})
        code.AddCodeElement(byte);
    learned->SetCode(code);
    play->AddAction(std::move(learned));
    auto beep = Typed<CActionBeep>(ACTION_BEEP);
    beep->SetFrequency(2000);
    beep->SetDuration(5);
    beep->SetVolume(100.0f);
    play->AddAction(std::move(beep));
    play->SetFunctionID(CFunctionID(0x2a));

    auto panel = std::make_unique<CWidgetPanel>();
    panel->SetWidgetType(WIDGET_PANEL);
    panel->SetLabel("Now & then");
    panel->SetFontSize(10);
    panel->SetPosition(100, 200, false);
    panel->SetColor(0x00050607);
    // The panel is the second user of this bitmap, after the button, so its reference count is
    // raised by hand. Describe puts that count in the compared text.
    written.GetBitmapSet()->GetBitmap(released)->IncreaseRef();
    panel->SetBitmap(released, CDimension(20, 30));
    homePage->AddWidget(std::move(panel));

    auto keyDelay = Typed<CActionDelay>(ACTION_DELAY);
    keyDelay->SetDelay(0.5f);
    homeDevice->GetHardkey(0)->AddAction(std::move(keyDelay));
    // The GID goes on a different key from the action above, since the file drops the actions of a
    // key that has a GID. Index 4 is the last of the five keys that the file keeps.
    homeDevice->GetHardkey(4)->SetGID(0x401);

    CFolderDevice* tv = izav::test::AddDevice(written, "TV");
    tv->SetPosition(3, 4);
    tv->SetHidden(true);
    tv->SetWatchDevice(true);
    CExtendedData ext;
    ext.SetSignalType(1);
    ext.SetHostName("hub-1");
    tv->SetExtendedData(ext);
    CFolderPage* tvPage = AddPage(tv, "TV Page", FOLDER_PAGE);
    AddPage(tv, "Second", FOLDER_PAGE);
    CWidgetButton* back = AddButton(tvPage, "Home", 0, 0);
    // The three aliases point back into the Home device: to a page, to a button on that page, and
    // to a hardkey, which has no page or button. The targets must exist before this point.
    AddCountedAlias(*back, ALIAS_JUMP, homeDevice, homePage);
    AddCountedAlias(*back, ALIAS_BUTTON, homeDevice, homePage, play);
    AddCountedAlias(*back, ALIAS_HARDKEY, homeDevice, nullptr, nullptr, homeDevice->GetHardkey(1));
    auto database = Typed<CActionIRCode>(ACTION_IRCODE);
    database->SetIRCodeType(IRCODE_NORMAL);
    database->SetDuraration(3);
    back->AddAction(std::move(database));
    back->SetFunctionID(CFunctionID(0));

    ZODSegHeader header;
    // The ampersand and angle brackets have a special meaning in markup, so the text comes back
    // unchanged only if they survive both writing and reading.
    header.SetVersionString("Living room & <den>");
    header.SetSliderPos(1);
    header.SetSliderPosn(6);
    written.GetSystemProperties().SetZODSegHeader(header);
    ZODSettings settings;
    settings.SetLCDTimeOut(30);
    settings.SetBackLightTimeOut(8);
    written.GetSystemProperties().SetZODSettings(settings);

    RoundTrip();
    EXPECT_TRUE(TreesEqual(*written.GetTopFolders(), *read.GetTopFolders(), Describe(written),
                           Describe(read)));
    const ZODSegHeader h = read.GetSystemProperties().GetZODSegHeader();
    EXPECT_EQ(h.GetVersionString(), "Living room & <den>");
    EXPECT_EQ(h.GetSliderPos(), 1);
    EXPECT_EQ(h.GetSliderPosn(), 6);
    EXPECT_EQ(read.GetSystemProperties().GetZODSettings().GetLCDTimeOut(), 30);
    EXPECT_EQ(read.GetSystemProperties().GetZODSettings().GetBackLightTimeOut(), 8);
    EXPECT_EQ(read.LiveBitmaps(), 2);
}

// JPEG compression is lossy, so decoding and encoding again can't be relied on to give the same
// bytes. Byte equality therefore checks that the source data is carried through, both in a direct
// save and after a packed round trip.
TEST_F(VizRoundTrip, AJpegBitmapIsWrittenBackAsTheFileItWasReadFrom) {
    std::vector<std::uint32_t> pixels;
    // Each pixel packs three values, masked to 8 bits, into one number. For x = 10 and y = 5 they
    // are 445 & 0xFF = 189, 150 and 95, which gives 0xBD965F.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            pixels.push_back(std::uint32_t((x * 41 + y * 7) & 0xFF) << 16 |
                             std::uint32_t((x * y * 3) & 0xFF) << 8 |
                             std::uint32_t((y * 19) & 0xFF));
    const auto original = MakeJpeg(32, 24, pixels, 60);
    const fs::path source = home.Root() / "user.jpg";
    WriteBytes(source, original);
    const fs::path saved = WorkingFolder("DATA") / "Bitmaps" / "Jpg_id1.jpg";

    AddRoot();
    CFolderDevice* device = izav::test::AddDevice(written, "Home", FOLDER_HOME_DEVICE);
    CFolderPage* page = AddPage(device, "Home Page", FOLDER_HOME_PAGE);
    const int photo = written.GetBitmapSet()->AddBitmap(source, false);
    // Stops the test before a negative index could reach SetBitmap.
    ASSERT_GE(photo, 0);
    AddButton(page, "Photo", 10, 20)->SetBitmap(0, photo, CDimension(24, 32));
    ZODSegHeader header;
    header.SetOptimisationType(0); // the JPEG flag alone decides
    written.GetSystemProperties().SetZODSegHeader(header);

    CFactoryRIV4100 first;
    // With false and no path, the save goes unpacked into the working folder, where the saved path
    // points.
    ASSERT_TRUE(first.SaveArchitecture(&written, false, std::nullopt));
    EXPECT_EQ(ReadBytes(saved), original);

    // The working folder already holds files from the save above, which is why the helper compares
    // listings taken before and after instead of expecting an empty folder.
    RoundTrip();
    ASSERT_EQ(read.LiveBitmaps(), 1);
    CFactoryRIV4100 again;
    ASSERT_TRUE(again.SaveArchitecture(&read, false, std::nullopt));
    EXPECT_EQ(ReadBytes(saved), original);
}

TEST_F(VizRoundTrip, LargeConfigurationGivesAnEqualTree) {
    BuildConfiguration(written, {100, 20, 30, 5});
    CFolderSet& top = *written.GetTopFolders();
    // What the format stores by design: the root's own name, page sizes from
    // the tools setting, and font sizes that are set.
    top.GetFolder(0)->SetFolderName("Vevarud");
    // Starts at 1 because folder 0 is the root, which has no pages to adjust.
    for (int d = 1; d < top.GetNrOfFolders(); ++d) {
        CFolder* device = top.GetFolder(d);
        for (int p = 0; p < device->GetNrOfFolders(); ++p) {
            auto* page = static_cast<CFolderPage*>(device->GetFolder(p));
            page->SetDimension(582, 468, false);
            for (int w = 0; w < page->GetNrOfWidgets(); ++w)
                page->GetWidget(w)->SetFontSize(12);
        }
    }
    RoundTrip();
    EXPECT_EQ(read.GetTopFolders()->GetNrOfFolders(), 102);
    EXPECT_TRUE(TreesEqual(top, *read.GetTopFolders()));
}

// What a VIZ file can't carry, taken out of a configuration so that it can be
// compared with what a load gives back: status fields, keys other than the
// five default ones, the actions and function ID of anything with a GID, and
// unset font sizes (read back as 0).
void NormaliseForFile(CFolderSet& top) {
    // Edits the given tree in place, so it must run only once the tree has been saved.
    for (int d = 1; d < top.GetNrOfFolders(); ++d) {
        CFolder* device = top.GetFolder(d);
        // Removing index 5 moves the later keys down, so the same index is used each time: with
        // seven keys, two passes leave five.
        while (device->GetNrOfHardkeys() > 5)
            device->GetHardkeySet().DetachHardkey(5);
        for (int k = 0; k < device->GetNrOfHardkeys(); ++k) {
            CHardkey* key = device->GetHardkey(k);
            // A GID of -1 means none is set, and such a key keeps its actions and function ID.
            if (key->GetGID() != -1) {
                key->RemoveAllActions();
                key->SetFunctionID(CFunctionID());
            }
        }
        for (int p = 0; p < device->GetNrOfFolders(); ++p) {
            auto* page = static_cast<CFolderPage*>(device->GetFolder(p));
            // Walks from the end because detaching shifts the widgets after it. With three
            // widgets, removing index 1 moves the last one into its place, and that one has
            // already been handled.
            for (int w = page->GetNrOfWidgets() - 1; w >= 0; --w) {
                CWidget* item = page->GetWidget(w);
                if (!dynamic_cast<CWidgetButton*>(item) && !dynamic_cast<CWidgetPanel*>(item)) {
                    page->DetachWidget(w);
                    // The item must not be used once it is detached, so the rest of the loop body
                    // is skipped.
                    continue;
                }
                if (item->GetFontSize() < 0)
                    item->SetFontSize(0);
                if (auto* b = dynamic_cast<CWidgetButton*>(item); b && b->GetGID() != -1) {
                    b->RemoveAllActions();
                    b->SetFunctionID(CFunctionID());
                }
            }
        }
    }
}

TEST(VizRoundTripGolden, GoldenConfigurationGivesTheSameTreeLessWhatTheFormatDrops) {
    TempHome home;
    ScriptedNotifier notifier;
    WriterDocument written;
    WriteTestBmp(home.Root() / "golden.bmp", 1);
    BuildGoldenConfiguration(written, home.Root() / "golden.bmp");
    const fs::path file = home.Root() / "golden.viz";
    CFactoryRIV4100 writer;
    // A fixed clock keeps the saved output independent of the time of the run.
    writer.SetClock(FixedClock);
    ASSERT_TRUE(writer.SaveArchitecture(&written, true, file));

    FakeConfigDocument read;
    read.SetFileName(file);
    CFactoryRIV4100 reader;
    ASSERT_TRUE(reader.LoadArchitecture(&read));
    NormaliseForFile(*written.GetTopFolders());
    // Guards the comparison below, since two empty or nearly empty trees would also count as
    // equal.
    EXPECT_GT(DescribeTree(*read.GetTopFolders()).size(), 40u);
    EXPECT_TRUE(TreesEqual(*written.GetTopFolders(), *read.GetTopFolders(), Describe(written),
                           Describe(read)));
    EXPECT_EQ(read.GetSystemProperties().GetZODSegHeader().GetVersionString(),
              "Living room & <den>");
    // No unpacked save runs in this test, so the folder must be completely empty after the packed
    // save and the load.
    EXPECT_TRUE(fs::is_empty(WorkingFolder("DATA")));
}

} // namespace viz_round_trip_test
