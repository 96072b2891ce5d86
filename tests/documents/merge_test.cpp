#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/documents/commands.h"
#include "editor/documents/doc_files.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/download_files.h"
#include "editor/files/archive_comment.h"
#include "editor/files/compression.h"
#include "editor/model/action.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/hardkey.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_panel.h"
#include "editor/model/widget_status_field.h"
#include "platform/message_ids.h"
#include "platform/registry.h"
#include "platform/string_table.h"
#include "support/documents/doc_fixture.h"
#include "support/documents/fake_bitmap_resources.h"
#include "support/scripted_notifier.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using izav::test::DocFixture;
using izav::test::FakeResources;
using izav::test::ScriptedNotifier;

namespace {

// The bitmap resources the merged file's items show; the open document
// shows kShared too.
constexpr int kShared = 100;
constexpr int kOwn = 101;
constexpr int kPanel = 102;
constexpr int kField0 = 103;
constexpr int kField1 = 104;

template <typename Folder> Folder* AddFolderTo(CFolder* parent, int type, const std::string& name) {
    auto folder = std::make_unique<Folder>();
    folder->SetFolderType(type);
    folder->SetFolderName(name);
    folder->SetDimension(628, 468, false);
    Folder* raw = folder.get();
    parent->AddFolder(std::move(folder));
    return raw;
}

CWidgetButton* AddButton(CDocRIV4100& doc, CFolderPage* page, const std::string& label,
                         int resource) {
    auto button = std::make_unique<CWidgetButton>();
    button->SetDocument(&doc);
    button->SetWidgetType(WIDGET_BUTTON);
    button->SetButtonType(21);
    button->SetLabel(label);
    const int bitmap = doc.SetBitmap(resource);
    button->SetBitmap(0, bitmap, doc.GetBitmapDimension(bitmap));
    button->SetPosition(10, 10, false);
    CWidgetButton* raw = button.get();
    page->AddWidget(std::move(button));
    return raw;
}

// A device of the document: type, name, watch flag.
CFolderDevice* AddDevice(CDocRIV4100& doc, int type, const std::string& name, bool watch) {
    auto device = std::make_unique<CFolderDevice>();
    device->SetFolderType(type);
    device->SetFolderName(name);
    device->SetWatchDevice(watch);
    device->SetDimension(582, 468, false);
    CFolderDevice* raw = device.get();
    doc.AddFolder(std::move(device));
    return raw;
}

// The file to merge: a root with its system page, a home device ("Remote
// home") with a home page, a watch device "Lounge" with two pages and a
// device "TV" with one page. Its items show kShared (twice), kOwn and a
// panel; a button of the home page jumps to TV's page.
void WriteMergeFile(const fs::path& file) {
    CDocRIV4100 source;
    source.SetFileName(file.string());
    auto root = std::make_unique<CFolderHome>();
    root->SetFolderType(FOLDER_ROOT);
    root->SetFolderName("Vevarud");
    CFolderHome* rootRaw = root.get();
    source.AddFolder(std::move(root));
    AddFolderTo<CFolderPage>(rootRaw, FOLDER_SYSTEM_PAGE, "System page");

    CFolderDevice* home = AddDevice(source, FOLDER_HOME_DEVICE, "Remote home", false);
    auto* homePage = AddFolderTo<CFolderPage>(home, FOLDER_HOME_PAGE, "Home Page");
    CFolderDevice* lounge = AddDevice(source, FOLDER_DEVICE, "Lounge", true);
    auto* loungeOne = AddFolderTo<CFolderPage>(lounge, FOLDER_PAGE, "Lounge 1");
    AddFolderTo<CFolderPage>(lounge, FOLDER_PAGE, "Lounge 2");
    CFolderDevice* tv = AddDevice(source, FOLDER_DEVICE, "TV", false);
    auto* tvPage = AddFolderTo<CFolderPage>(tv, FOLDER_PAGE, "TV 1");
    source.GetFolder(0)->SetDocumentDeep(&source);
    for (int i = 1; i < source.GetNrOfFolders(); ++i)
        source.GetFolder(i)->SetDocumentDeep(&source);

    CWidgetButton* jump = AddButton(source, homePage, "to TV", kShared);
    auto alias = std::make_unique<CActionAlias>();
    alias->SetActionType(ACTION_ALIAS);
    alias->SetAliasType(ALIAS_JUMP);
    alias->SetFolderDevice(tv);
    alias->SetFolderPage(tvPage);
    jump->AddAction(std::move(alias));
    AddButton(source, loungeOne, "1", kShared);
    AddButton(source, tvPage, "own", kOwn);

    auto panel = std::make_unique<CWidgetPanel>();
    panel->SetDocument(&source);
    panel->SetWidgetType(WIDGET_PANEL);
    const int panelBitmap = source.SetBitmap(kPanel);
    panel->SetBitmap(panelBitmap, source.GetBitmapDimension(panelBitmap));
    tvPage->AddWidget(std::move(panel));

    ASSERT_TRUE(izav::WriteConfigurationFile(source, file));
}

// The resource a bitmap of the document was made from (the fake resources
// differ in width and colour), found by comparing with a fresh store.
int ResourceOf(CDocRIV4100& doc, int index) {
    const CCeBitmap* bitmap = doc.GetBitmap(index);
    if (!bitmap)
        return -1;
    for (int resource : {kShared, kOwn, kPanel, kField0, kField1}) {
        CBitmapSet probe;
        const int i = probe.AddBitmap(resource);
        if (CCeBitmap::SameDib(*probe.GetBitmap(i), *bitmap))
            return resource;
    }
    return 0;
}

class MergeTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.NewDocument();
        ASSERT_TRUE(izav::CRegistryStore::Instance().CreateKey(CRegistry::GetSettingsKey()));
        AddDevice(doc(), FOLDER_DEVICE, "Own watch", true);
        auto* page = dynamic_cast<CFolderPage*>(doc().GetFolder(1)->GetFolder(0));
        ownButton = AddButton(doc(), page, "own", kShared);
        doc().SetModified(false);
        dir = izav::test::MakeTempDir("merge");
        file = dir / "other.viz";
        WriteMergeFile(file);
        f.app.log.Clear();
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(file, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    CDocRIV4100& doc() { return *f.doc; }
    CFolderDevice* Top(int i) { return dynamic_cast<CFolderDevice*>(doc().GetFolder(i)); }
    CFolderPage* PageOf(int device, int page) {
        return dynamic_cast<CFolderPage*>(doc().GetFolder(device)->GetFolder(page));
    }

    DocFixture f;
    FakeResources resources;
    ScriptedNotifier notifier;
    CWidgetButton* ownButton = nullptr;
    fs::path dir, file;
};

TEST_F(MergeTest, TheDevicesAreAppendedAsOrdinaryDevices) {
    ASSERT_TRUE(doc().MergeFile(file));

    ASSERT_EQ(doc().GetNrOfFolders(), 6);
    for (int i = 0; i < doc().GetNrOfFolders(); ++i)
        ASSERT_NE(doc().GetFolder(i), nullptr) << i;
    const std::vector<std::string> names = {"Remote home", "Lounge", "TV"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Top(3 + i)->GetFolderName(), names[static_cast<size_t>(i)]);
        EXPECT_EQ(Top(3 + i)->GetFolderType(), FOLDER_DEVICE);
        EXPECT_FALSE(Top(3 + i)->GetWatchDevice());
        for (int p = 0; p < Top(3 + i)->GetNrOfFolders(); ++p)
            EXPECT_EQ(PageOf(3 + i, p)->GetFolderType(), FOLDER_PAGE);
    }
    EXPECT_EQ(PageOf(3, 0)->GetFolderName(), "Home Page");
    EXPECT_EQ(Top(4)->GetNrOfFolders(), 2);
    // The open document keeps its own home and watch device.
    EXPECT_EQ(Top(1)->GetFolderType(), FOLDER_HOME_DEVICE);
    EXPECT_TRUE(Top(2)->GetWatchDevice());
    EXPECT_TRUE(doc().GetModified());
    EXPECT_TRUE(f.app.log.Contains("PopulateTree"));
    EXPECT_TRUE(notifier.History().empty());
}

TEST_F(MergeTest, EverythingMovedAnswersToTheOpenDocument) {
    ASSERT_TRUE(doc().MergeFile(file));
    IModelOwner* owner = f.doc.get();
    for (int d = 3; d < doc().GetNrOfFolders(); ++d) {
        CFolderDevice* device = Top(d);
        EXPECT_EQ(device->GetDocument(), owner);
        for (int k = 0; k < device->GetNrOfHardkeys(); ++k) {
            EXPECT_EQ(device->GetHardkey(k)->GetDocument(), owner);
            for (int a = 0; a < device->GetHardkey(k)->GetNrOfActions(); ++a)
                EXPECT_EQ(device->GetHardkey(k)->GetAction(a)->GetDocument(), owner);
        }
        for (int p = 0; p < device->GetNrOfFolders(); ++p) {
            CFolderPage* page = PageOf(d, p);
            EXPECT_EQ(page->GetDocument(), owner);
            for (int w = 0; w < page->GetNrOfWidgets(); ++w) {
                CWidget* item = page->GetWidget(w);
                EXPECT_EQ(item->GetDocument(), owner);
                EXPECT_EQ(item->GetBitmapStore(), doc().GetBitmapSet());
                if (auto* b = dynamic_cast<CWidgetButton*>(item)) {
                    for (int a = 0; a < b->GetNrOfActions(); ++a) {
                        EXPECT_EQ(b->GetAction(a)->GetDocument(), owner);
                    }
                }
            }
        }
    }
    // The jump still names the moved TV page.
    auto* jump = dynamic_cast<CWidgetButton*>(PageOf(3, 0)->GetWidget(0));
    ASSERT_NE(jump, nullptr);
    ASSERT_EQ(jump->GetNrOfActions(), 1);
    auto* alias = dynamic_cast<CActionAlias*>(jump->GetAction(0));
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->GetFolderPage(), PageOf(5, 0));
    // Deleting the moved devices later touches nothing freed (sanitizers).
    while (doc().GetNrOfFolders() > 3)
        doc().RemoveFolder(doc().GetNrOfFolders() - 1);
}

TEST_F(MergeTest, BitmapsAreSharedWithTheRightCounts) {
    const int shared = ownButton->GetBitmap(0);
    const int before = doc().GetNrOfBitmaps();
    ASSERT_TRUE(doc().MergeFile(file));

    auto* jump = dynamic_cast<CWidgetButton*>(PageOf(3, 0)->GetWidget(0));
    auto* one = dynamic_cast<CWidgetButton*>(PageOf(4, 0)->GetWidget(0));
    ASSERT_TRUE(jump && one);
    EXPECT_EQ(jump->GetBitmap(0), shared);
    EXPECT_EQ(one->GetBitmap(0), shared);
    EXPECT_EQ(doc().GetBitmap(shared)->GetRef(), 3); // the open document's button and two more

    CFolderPage* tv = PageOf(5, 0);
    auto* own = dynamic_cast<CWidgetButton*>(tv->GetWidget(0));
    auto* panel = dynamic_cast<CWidgetPanel*>(tv->GetWidget(1));
    ASSERT_TRUE(own && panel);
    EXPECT_EQ(ResourceOf(doc(), own->GetBitmap(0)), kOwn);
    EXPECT_EQ(ResourceOf(doc(), panel->GetPanelBitmap()), kPanel);
    // Two new images, each counted once.
    EXPECT_EQ(doc().GetNrOfBitmaps(), before + 2);
    for (int i = before; i < doc().GetNrOfBitmaps(); ++i)
        EXPECT_EQ(doc().GetBitmap(i)->GetRef(), 1) << i;
    EXPECT_EQ(panel->GetDimension(false).GetWidth(), FakeResources::WidthOf(kPanel));

    // Removing a merged item releases its own reference only.
    tv->RemoveWidget(0);
    EXPECT_EQ(doc().GetBitmap(shared)->GetRef(), 3);
    EXPECT_EQ(doc().GetBitmap(before), nullptr);
}

TEST_F(MergeTest, TheMergedGeometryFollowsTheOpenDocumentsZoom) {
    ASSERT_TRUE(doc().SetZoomFactor(2.0f));
    ASSERT_TRUE(doc().MergeFile(file));

    CFolderPage* tv = PageOf(5, 0);
    EXPECT_EQ(tv->GetDimension(true).GetWidth(), 2 * tv->GetDimension(false).GetWidth());
    for (int w = 0; w < tv->GetNrOfWidgets(); ++w) {
        const CWidget* item = tv->GetWidget(w);
        const CDimension real = item->GetDimension(false);
        const CDimension zoomed = item->GetDimension(true);
        EXPECT_EQ(zoomed.GetWidth(), 2 * real.GetWidth()) << w;
        EXPECT_EQ(zoomed.GetHeight(), 2 * real.GetHeight()) << w;
        EXPECT_EQ(item->GetPosition(true).x, 2 * item->GetPosition(false).x) << w;
        EXPECT_EQ(item->GetPosition(true).y, 2 * item->GetPosition(false).y) << w;
    }
}

TEST_F(MergeTest, StatusFieldBitmapsArePointedAtTheOpenDocumentToo) {
    // Configuration files carry no status fields on device pages; a document
    // made in memory does.
    CDocRIV4100 other;
    CFolderDevice* device = AddDevice(other, FOLDER_DEVICE, "Clock", false);
    auto* page = AddFolderTo<CFolderPage>(device, FOLDER_PAGE, "Clock 1");
    page->SetDocument(&other);
    AddButton(other, page, "pad", kOwn); // takes index 0 of the other store
    auto field = std::make_unique<CWidgetStatusField>();
    field->SetDocument(&other);
    field->SetWidgetType(WIDGET_STATUSFIELD);
    field->SetStatusFieldType(12);
    const int f0 = other.SetBitmap(kField0);
    const int f1 = other.SetBitmap(kField1);
    field->SetBitmap(0, f0, other.GetBitmapDimension(f0));
    field->SetBitmap(1, f1, other.GetBitmapDimension(f0));
    CWidgetStatusField* raw = field.get();
    page->AddWidget(std::move(field));

    doc().MergeDevicesFrom(other);

    ASSERT_EQ(doc().GetNrOfFolders(), 4);
    EXPECT_EQ(ResourceOf(doc(), raw->GetBitmap(0)), kField0);
    EXPECT_EQ(ResourceOf(doc(), raw->GetBitmap(1)), kField1);
    EXPECT_EQ(raw->GetBitmap(2), -1);
    EXPECT_EQ(raw->GetBitmapStore(), doc().GetBitmapSet());
    EXPECT_EQ(other.GetNrOfFolders(), 1); // the emptied slot
    EXPECT_EQ(other.GetFolder(0), nullptr);
}

TEST_F(MergeTest, AReadOnlyFileIsMergedAndStaysReadOnly) {
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const fs::perms before = fs::status(file).permissions();
    ASSERT_TRUE(doc().MergeFile(file));
    EXPECT_EQ(fs::status(file).permissions(), before);
}

TEST_F(MergeTest, TheCommandAsksForTheFileAndRemembersIt) {
    f.app.fileDialogs.answers = {file.string()};
    EXPECT_TRUE(doc().OnCommand(ID_FILE_MERGE));
    EXPECT_TRUE(f.app.log.Contains("AskOpen Merge File with Active Configuration | "));
    EXPECT_EQ(CRegistry().GetRegistryText("File Open Path"), file.string());
    EXPECT_EQ(doc().GetNrOfFolders(), 6);
}

TEST_F(MergeTest, CancelMergesNothing) {
    doc().OnFileMerge();
    EXPECT_EQ(doc().GetNrOfFolders(), 3);
    EXPECT_FALSE(doc().GetModified());
}

struct RefusedFile {
    const char* name;
    int type, major, minor; // the archive comment; type -1: not an archive
    int message;
};

class MergeRefusalTest : public MergeTest, public ::testing::WithParamInterface<RefusedFile> {};

TEST_P(MergeRefusalTest, IsRefusedBeforeAnythingIsRead) {
    const RefusedFile& c = GetParam();
    fs::path refused = dir / (std::string(c.name) + ".viz");
    if (c.type < 0) {
        std::ofstream(refused) << "not an archive";
    } else {
        const fs::path content = dir / "content";
        fs::create_directories(content);
        std::ofstream(content / "ConfigEdit.xml") << "<ConfigurationFile/>";
        ASSERT_TRUE(izav::CCompression().Compress(
            content, refused, izav::MakeArchiveComment(c.type, c.major, c.minor)));
    }
    fs::permissions(refused, fs::perms::owner_read);
    const fs::perms before = fs::status(refused).permissions();

    EXPECT_FALSE(doc().MergeFile(refused));

    const auto shown = notifier.History();
    ASSERT_EQ(shown.size(), 1u);
    std::string expected = izav::LoadString(c.message);
    if (c.message == izav::IDS_MERGE_NEWER_FORMAT) {
        expected.replace(expected.find("%d"), 2, std::to_string(c.major));
        expected.replace(expected.find("%d"), 2, std::to_string(c.minor));
    }
    EXPECT_EQ(shown[0].text, expected);
    EXPECT_EQ(shown[0].icon, izav::MsgIcon::Error);
    EXPECT_EQ(doc().GetNrOfFolders(), 3);
    EXPECT_FALSE(doc().GetModified());
    EXPECT_EQ(fs::status(refused).permissions(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, MergeRefusalTest,
    ::testing::Values(RefusedFile{"NotAnArchive", -1, 0, 0, izav::IDS_MERGE_WRONG_TYPE},
                      RefusedFile{"Imported", 100, 2, 0, izav::IDS_MERGE_WRONG_TYPE},
                      RefusedFile{"NewerMajor", 4, 4, 2, izav::IDS_MERGE_NEWER_FORMAT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MergeTest, ANewerMinorVersionIsMergedWithoutAWord) {
    const fs::path content = dir / "unpacked";
    ASSERT_TRUE(izav::CCompression().Extract(file, content));
    const fs::path newer = dir / "newer.viz";
    ASSERT_TRUE(izav::CCompression().Compress(content, newer, izav::MakeArchiveComment(4, 3, 200)));
    EXPECT_TRUE(doc().MergeFile(newer));
    EXPECT_TRUE(notifier.History().empty());
    EXPECT_EQ(doc().GetNrOfFolders(), 6);
}

TEST_F(MergeTest, ADamagedFileLeavesTheDocumentAsItWas) {
    const fs::path content = dir / "broken";
    fs::create_directories(content);
    std::ofstream(content / "ConfigEdit.xml") << "<ConfigurationFile><Modules";
    const fs::path broken = dir / "broken.viz";
    ASSERT_TRUE(
        izav::CCompression().Compress(content, broken, izav::MakeArchiveComment(4, 3, 100)));
    EXPECT_FALSE(doc().MergeFile(broken));
    // The reader does not report a document it cannot parse: the merge does, once.
    const auto shown = notifier.History();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, izav::LoadString(izav::IDS_LOAD_FAILED));
    EXPECT_EQ(shown[0].icon, izav::MsgIcon::Error);
    EXPECT_EQ(doc().GetNrOfFolders(), 3);
    EXPECT_FALSE(doc().GetModified());
    EXPECT_EQ(doc().GetBitmap(ownButton->GetBitmap(0))->GetRef(), 1);
}

TEST_F(MergeTest, AFileWhoseNameTheDocumentCannotHoldIsRefusedWithOneMessage) {
    // Linux paths may be longer than a document's file name.
    const fs::path deep = dir / std::string(150, 'a') / std::string(150, 'b');
    fs::create_directories(deep);
    const fs::path far = deep / "other.viz";
    fs::copy_file(file, far);
    ASSERT_GT(far.string().size(), 260u);

    EXPECT_FALSE(doc().MergeFile(far));
    const auto shown = notifier.History();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, izav::LoadString(izav::IDS_LOAD_FAILED));
    EXPECT_EQ(doc().GetNrOfFolders(), 3);
    EXPECT_FALSE(doc().GetModified());
}

// The file the user chose was changed before or while it was read (another
// program saved over it): what was read is merged only when read again at
// the user's word, and then it is the file as it is now.
TEST_F(MergeTest, ASourceChangedSinceItWasChosenIsReadAgainOnlyAtTheUsersWord) {
    for (const izav::MsgAnswer answer : {izav::MsgAnswer::No, izav::MsgAnswer::Yes}) {
        SCOPED_TRACE(answer == izav::MsgAnswer::Yes ? "Yes" : "No");
        const std::optional<izav::FileIdentity> chosen = izav::ReadFileIdentity(file);
        const fs::path other = dir / "replacement.viz";
        WriteMergeFile(other);
        fs::rename(other, file);
        notifier.Clear();
        notifier.Answer(answer);

        EXPECT_EQ(doc().MergeFile(file, chosen), answer == izav::MsgAnswer::Yes);
        EXPECT_EQ(notifier.Texts(), std::vector<std::string>{izav::MessageWith(
                                        izav::IDS_MERGE_SOURCE_CHANGED, file.string())});
        EXPECT_EQ(doc().GetNrOfFolders(), answer == izav::MsgAnswer::Yes ? 6 : 3);
        EXPECT_EQ(doc().GetModified(), answer == izav::MsgAnswer::Yes);
    }
    // Read as chosen: merged without a question.
    notifier.Clear();
    EXPECT_TRUE(doc().MergeFile(file, izav::ReadFileIdentity(file)));
    EXPECT_TRUE(notifier.History().empty());
}

// Replaced by a file of another kind after it was chosen: the user hears
// that it changed, not that the file chosen cannot be merged.
TEST_F(MergeTest, ASourceReplacedAfterItWasChosenIsNotBlamedOnTheFileChosen) {
    const std::optional<izav::FileIdentity> chosen = izav::ReadFileIdentity(file);
    std::ofstream(dir / "notes.txt") << "not a configuration";
    fs::rename(dir / "notes.txt", file);
    notifier.Answer(izav::MsgAnswer::No);
    EXPECT_FALSE(doc().MergeFile(file, chosen));
    EXPECT_EQ(notifier.Texts(), std::vector<std::string>{izav::MessageWith(
                                    izav::IDS_MERGE_SOURCE_CHANGED, file.string())});
    EXPECT_EQ(doc().GetNrOfFolders(), 3);
}

} // namespace
